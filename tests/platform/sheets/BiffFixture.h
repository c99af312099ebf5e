#pragma once
// Builds a small binary .xls workbook (BIFF8 inside a compound file) for the
// reading tests: sheets of numbers, texts, dates and times, logical and error
// values, and formulas with their cached results.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <variant>

namespace biff {

struct Error {
  quint8 code;  // 0x07 #DIV/0!, 0x2A #N/A …
};

// The format a number is shown in: dates and times by built-in formats (14,
// 22, 21) and one format of the file's own (164, a date with the time).
enum class Shown { General, DateTime, Time, OwnDateTime };

struct Cell {
  int row;  // from 0
  int col;
  std::variant<double, QString, bool, Error> value;
  bool date = false;     // a number shown as a date
  bool formula = false;  // value is a formula's cached result
  Shown shown = Shown::General;
  // A number in the short form (RK) Excel uses where it can; neighbours in a
  // row go into one MULRK record.
  bool rk = false;
};

struct Sheet {
  QString name;
  QList<Cell> cells;
};

inline void put16(QByteArray& b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
inline void put32(QByteArray& b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
inline void putDouble(QByteArray& b, double v) {
  quint64 bits;
  memcpy(&bits, &v, 8);
  char c[8];
  qToLittleEndian(bits, c);
  b.append(c, 8);
}
inline void record(QByteArray& out, quint16 type, const QByteArray& body) {
  put16(out, type);
  put16(out, quint16(body.size()));
  out += body;
}
inline QByteArray utf16(const QString& s) {
  QByteArray b;
  for (QChar c : s) put16(b, c.unicode());
  return b;
}

inline QByteArray bof(quint16 kind) {
  QByteArray b;
  put16(b, 0x0600);
  put16(b, kind);
  put16(b, 0x0DBB);
  put16(b, 0x07CC);
  put32(b, 0);
  put32(b, 6);
  return b;
}

// Writes a record that may run on in CONTINUE records as Excel writes them:
// no body over 8224 bytes, a string's header never split, and characters
// that run on start the next record with a flag byte of their own.
class ContinuedRecord {
 public:
  explicit ContinuedRecord(quint16 type) : m_type(type) {}
  void raw(const QByteArray& b) {
    if (m_cur.size() + b.size() > kMax) next();
    m_cur += b;
  }
  void string(const QString& s) {
    bool wide = needsWide(s, 0);
    QByteArray head;
    put16(head, quint16(s.size()));
    head.append(char(wide ? 1 : 0));
    raw(head);
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (m_cur.size() + (wide ? 2 : 1) > kMax) {
        next();
        wide = needsWide(s, i);
        m_cur.append(char(wide ? 1 : 0));
      }
      if (wide)
        put16(m_cur, s[i].unicode());
      else
        m_cur.append(char(s[i].unicode()));
    }
  }
  void writeTo(QByteArray& out) {
    m_bodies << m_cur;
    for (qsizetype i = 0; i < m_bodies.size(); ++i) record(out, i == 0 ? m_type : 0x003C, m_bodies[i]);
  }

 private:
  static constexpr qsizetype kMax = 8224;
  static bool needsWide(const QString& s, qsizetype from) {
    for (qsizetype i = from; i < s.size(); ++i)
      if (s[i].unicode() > 0xFF) return true;
    return false;
  }
  void next() {
    m_bodies << m_cur;
    m_cur.clear();
  }
  quint16 m_type;
  QList<QByteArray> m_bodies;
  QByteArray m_cur;
};

// The short form of a number: a 30-bit integer, or one of hundredths, or the
// high 30 bits of the double; false when none holds it exactly.
inline bool rkOf(double v, quint32& rk) {
  for (int hundredths = 0; hundredths < 2; ++hundredths) {
    const double x = hundredths ? v * 100 : v;
    if (x == std::floor(x) && x >= -(1 << 29) && x < (1 << 29)) {
      rk = (quint32(qint32(x)) << 2) | 2u | quint32(hundredths);
      return true;
    }
  }
  quint64 bits;
  memcpy(&bits, &v, 8);
  if (bits & 0x3FFFFFFFFull) return false;
  rk = quint32(bits >> 32);
  return true;
}

inline int xfOf(const Cell& c) {
  if (c.date) return 16;
  switch (c.shown) {
    case Shown::DateTime:
      return 17;
    case Shown::Time:
      return 18;
    case Shown::OwnDateTime:
      return 19;
    default:
      return 15;
  }
}

// The file's own number format 164, 15 style formats and one cell format of
// the general format (index 15), then cell formats showing dates (16), date
// and time (17), times (18) and the own format (19).
inline void writeFormats(QByteArray& g) {
  QByteArray own;
  put16(own, 164);
  const QString code = QStringLiteral("yyyy\"年\"m\"月\"d\"日\" hh:mm");
  put16(own, quint16(code.size()));
  own.append(char(1));
  own += utf16(code);
  record(g, 0x041E, own);
  static const quint16 formats[] = {14, 22, 21, 164};
  for (int i = 0; i < 20; ++i) {
    QByteArray xf;
    put16(xf, 0);                              // font
    put16(xf, i >= 16 ? formats[i - 16] : 0);  // number format
    put16(xf, i < 15 ? 0xFFF5 : 0x0001);       // style or cell format
    put16(xf, 0x0020);
    put16(xf, 0);
    put32(xf, 0);
    put32(xf, 0);
    put16(xf, 0x20C0);
    record(g, 0x00E0, xf);
  }
}

inline QByteArray workbookStream(const QList<Sheet>& sheets, bool date1904 = false) {
  // shared strings
  QList<QString> strings;
  for (const Sheet& s : sheets)
    for (const Cell& c : s.cells)
      if (auto t = std::get_if<QString>(&c.value); t && !c.formula && !strings.contains(*t)) strings << *t;

  QList<QByteArray> sheetStreams;
  for (const Sheet& s : sheets) {
    QByteArray w;
    record(w, 0x0809, bof(0x0010));
    int rows = 0, cols = 0;
    for (const Cell& c : s.cells) {
      rows = std::max(rows, c.row + 1);
      cols = std::max(cols, c.col + 1);
    }
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows));
    put16(dim, 0);
    put16(dim, quint16(cols));
    put16(dim, 0);
    record(w, 0x0200, dim);
    for (qsizetype i = 0; i < s.cells.size(); ++i) {
      const Cell& c = s.cells[i];
      quint32 rk = 0;
      if (c.rk && !(std::holds_alternative<double>(c.value) && rkOf(std::get<double>(c.value), rk)))
        qFatal("no short form for the number of cell %d,%d", c.row, c.col);
      if (c.rk) {
        QByteArray b;
        put16(b, quint16(c.row));
        put16(b, quint16(c.col));
        qsizetype last = i;  // the run of short numbers that follow in the row
        quint32 next = 0;
        while (last + 1 < s.cells.size() && s.cells[last + 1].rk && s.cells[last + 1].row == c.row &&
               s.cells[last + 1].col == s.cells[last].col + 1 &&
               std::holds_alternative<double>(s.cells[last + 1].value) &&
               rkOf(std::get<double>(s.cells[last + 1].value), next))
          ++last;
        for (qsizetype k = i; k <= last; ++k) {
          rkOf(std::get<double>(s.cells[k].value), next);
          put16(b, quint16(xfOf(s.cells[k])));
          put32(b, next);
        }
        if (last == i) {
          record(w, 0x027E, b);
        } else {
          put16(b, quint16(s.cells[last].col));
          record(w, 0x00BD, b);
        }
        i = last;
        continue;
      }
      QByteArray b;
      put16(b, quint16(c.row));
      put16(b, quint16(c.col));
      put16(b, quint16(xfOf(c)));
      if (c.formula) {
        // cached result, flags, chain, then the formula =1 (one integer)
        const QString* text = std::get_if<QString>(&c.value);
        if (const double* d = std::get_if<double>(&c.value)) {
          putDouble(b, *d);
        } else {
          b.append(char(text ? 0 : std::holds_alternative<bool>(c.value) ? 1 : 2));
          b.append(char(0));
          if (const bool* f = std::get_if<bool>(&c.value))
            b.append(char(*f ? 1 : 0));
          else
            b.append(char(text ? 0 : std::get<Error>(c.value).code));
          b.append(QByteArray(3, '\0'));
          put16(b, 0xFFFF);
        }
        put16(b, 0);
        put32(b, 0);
        put16(b, 3);
        b.append(char(0x1E));
        put16(b, 1);
        record(w, 0x0006, b);
        if (text) {
          ContinuedRecord str(0x0207);
          str.string(*text);
          str.writeTo(w);
        }
      } else if (auto t = std::get_if<QString>(&c.value)) {
        put32(b, quint32(strings.indexOf(*t)));
        record(w, 0x00FD, b);
      } else if (const bool* f = std::get_if<bool>(&c.value)) {
        b.append(char(*f ? 1 : 0));
        b.append(char(0));
        record(w, 0x0205, b);
      } else if (const Error* e = std::get_if<Error>(&c.value)) {
        b.append(char(e->code));
        b.append(char(1));
        record(w, 0x0205, b);
      } else {
        putDouble(b, std::get<double>(c.value));
        record(w, 0x0203, b);
      }
    }
    record(w, 0x000A, {});
    sheetStreams << w;
  }

  // globals; the sheet positions are known once their length is
  auto globals = [&](const QList<quint32>& positions) {
    QByteArray g;
    record(g, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 1200);
    record(g, 0x0042, cp);
    QByteArray mode;
    put16(mode, date1904 ? 1 : 0);
    record(g, 0x0022, mode);
    writeFormats(g);
    for (int i = 0; i < sheets.size(); ++i) {
      QByteArray b;
      put32(b, positions.value(i));
      b.append(char(0));
      b.append(char(0));
      b.append(char(sheets[i].name.size()));
      b.append(char(1));
      b += utf16(sheets[i].name);
      record(g, 0x0085, b);
    }
    ContinuedRecord sst(0x00FC);
    QByteArray counts;
    put32(counts, quint32(strings.size()));
    put32(counts, quint32(strings.size()));
    sst.raw(counts);
    for (const QString& s : strings) sst.string(s);
    sst.writeTo(g);
    record(g, 0x000A, {});
    return g;
  };
  QList<quint32> positions;
  for (int i = 0; i < sheets.size(); ++i) positions << 0;
  QByteArray g = globals(positions);
  quint32 at = quint32(g.size());
  positions.clear();
  for (const QByteArray& w : sheetStreams) {
    positions << at;
    at += quint32(w.size());
  }
  QByteArray stream = globals(positions);
  for (const QByteArray& w : sheetStreams) stream += w;
  return stream;
}

// The stream in a compound file of 512-byte sectors: header, one sector of
// the allocation table, the stream (at least 4096 bytes so that it lives in
// ordinary sectors), one directory sector. small: the stream as it is, under
// 4096 bytes, in 64-byte pieces inside the root entry's stream (header, table,
// table of the pieces, directory, the root's stream).
// date1904: dates count from 1904. The stream must fit in 126 sectors.
inline QByteArray xlsFile(const QList<Sheet>& sheets, bool date1904 = false, bool small = false) {
  QByteArray stream = workbookStream(sheets, date1904);
  const quint32 endChain = 0xFFFFFFFE, freeSect = 0xFFFFFFFF, fatSect = 0xFFFFFFFD, noStream = 0xFFFFFFFF;
  const quint32 streamSize =
      small ? quint32(stream.size()) : quint32(std::max<qsizetype>(stream.size(), 4096));
  const quint32 pieces = (streamSize + 63) / 64;
  stream.append(QByteArray((small ? qsizetype(pieces) * 64 : qsizetype(streamSize)) - stream.size(), '\0'));
  const quint32 streamSectors = quint32(stream.size() + 511) / 512;
  stream.append(QByteArray(qsizetype(streamSectors * 512) - stream.size(), '\0'));
  // sectors: table, [table of pieces,] then stream and directory or directory and root stream
  const quint32 miniFatSector = small ? 1 : endChain;
  const quint32 firstStream = small ? 3 : 1, dirSector = small ? 2 : 1 + streamSectors;

  QByteArray header;
  header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header += QByteArray(16, '\0');
  put16(header, 0x003E);
  put16(header, 0x0003);
  put16(header, 0xFFFE);
  put16(header, 9);
  put16(header, 6);
  header += QByteArray(6, '\0');
  put32(header, 0);  // directory sectors (version 3: 0)
  put32(header, 1);  // allocation table sectors
  put32(header, dirSector);
  put32(header, 0);
  put32(header, 4096);
  put32(header, miniFatSector);
  put32(header, small ? 1 : 0);
  put32(header, endChain);  // no extra table sectors
  put32(header, 0);
  put32(header, 0);  // the table is sector 0
  for (int i = 1; i < 109; ++i) put32(header, freeSect);

  QByteArray fat;
  put32(fat, fatSect);
  if (small) {
    put32(fat, endChain);
    put32(fat, endChain);
  }
  for (quint32 s = 0; s < streamSectors; ++s)
    put32(fat, s + 1 < streamSectors ? firstStream + s + 1 : endChain);
  if (!small) put32(fat, endChain);
  while (fat.size() < 512) put32(fat, freeSect);

  QByteArray miniFat;
  for (quint32 s = 0; s < pieces; ++s) put32(miniFat, s + 1 < pieces ? s + 1 : endChain);
  while (miniFat.size() < 512) put32(miniFat, freeSect);

  auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e = utf16(name);
    put16(e, 0);
    const quint16 nameBytes = quint16(e.size());
    e.append(QByteArray(64 - e.size(), '\0'));
    put16(e, name.isEmpty() ? 0 : nameBytes);
    e.append(char(type));
    e.append(char(1));  // black
    put32(e, noStream);
    put32(e, noStream);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
  };
  QByteArray dir;
  dir += entry(QStringLiteral("Root Entry"), 5, 1, small ? firstStream : endChain, small ? pieces * 64 : 0);
  dir += entry(QStringLiteral("Workbook"), 2, noStream, small ? 0 : firstStream, streamSize);
  dir += entry(QString(), 0, noStream, 0, 0);
  dir += entry(QString(), 0, noStream, 0, 0);
  if (small) return QByteArray(header + fat + miniFat + dir + stream);
  return QByteArray(header + fat + stream + dir);
}

}  // namespace biff
