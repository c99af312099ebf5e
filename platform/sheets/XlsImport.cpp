// Reading the binary .xls format: the helper program reads the file (see
// platform/sheets/xls) and hands over sheet names and cell values, formula
// results as values. Cells under a date or time format get one of three
// date-time formats with the number kept whole; widths, heights and other
// formats of the file are not read.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <cstring>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/WorkbookData.h"
#include "platform/sheets/XlsReader.h"
#include "platform/sheets/xls/XlsPipe.h"

namespace sheets {

namespace {

constexpr int kMaxXlsSheets = 4096;
constexpr qint64 kMaxXlsFileBytes = qint64(1) << 30;

QString g_readerFolder;

std::uint16_t le16(const uchar* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const uchar* p) { return le16(p) | (std::uint32_t(le16(p + 2)) << 16); }
QString utf16(const uchar* p, qsizetype units) {
  QString s(units, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i) s[i] = QChar(le16(p + 2 * i));
  return s;
}

QString failureText(xls::Failure why) {
  switch (why) {
    case xls::Failure::NotWorkbook:
      return QStringLiteral("holds no workbook");
    case xls::Failure::Damaged:
      return QStringLiteral("is damaged");
    case xls::Failure::OldVersion:
      return QStringLiteral("is of an Excel version before 97, which is not read");
    case xls::Failure::Encrypted:
      return QStringLiteral("is protected by a password");
    case xls::Failure::OutOfMemory:
      return QStringLiteral("needs more memory to read than allowed");
    default:
      return QStringLiteral("cannot be read");
  }
}

// Whether a date-time code shows a time of day (hours, seconds or AM/PM).
bool hasTimePart(const QString& code) {
  bool quoted = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i);
      if (end < 0) return false;
      const QChar first = i + 1 < end ? code[i + 1].toLower() : QChar();
      if (first == u'h' || first == u'm' || first == u's') return true;
      i = end;
    } else if (c.toLower() == u'h' || c.toLower() == u's' ||
               code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ||
               code.mid(i, 5) == QStringLiteral("上午/下午")) {
      return true;
    }
  }
  return false;
}

}  // namespace

void setXlsReaderFolder(const QString& folder) { g_readerFolder = folder; }

QString xlsReaderProgram() {
  const QString folder = !g_readerFolder.isEmpty()      ? g_readerFolder
                         : QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QString();
  return folder + QStringLiteral("/ledgerly-xlsreader");
}

bool decodeXlsOutput(const QByteArray& out, XlsBook& book, QString* reason) {
  book = XlsBook();
  auto bad = [&](const QString& why) {
    book = XlsBook();
    if (reason) *reason = why;
    return false;
  };
  const auto* data = reinterpret_cast<const uchar*>(out.constData());
  if (out.size() < qsizetype(sizeof xls::kPipeMagic) ||
      std::memcmp(data, xls::kPipeMagic, sizeof xls::kPipeMagic) != 0)
    return bad(QStringLiteral("cannot be read (the reader gave no answer)"));
  const QString malformed = QStringLiteral("cannot be read (the reader's answer is malformed)");
  qsizetype at = sizeof xls::kPipeMagic;
  bool ended = false;
  while (at < out.size()) {
    if (ended || out.size() - at < 5) return bad(malformed);
    const char tag = char(data[at]);
    const std::uint32_t len = le32(data + at + 1);
    at += 5;
    if (len > xls::kMaxRecordBody || qsizetype(len) > out.size() - at) return bad(malformed);
    const uchar* b = data + at;
    at += qsizetype(len);
    switch (tag) {
      case 'D':
        if (len != 1 || b[0] > 1) return bad(malformed);
        book.date1904 = b[0] == 1;
        break;
      case 'F':
        if (len < 2 || len % 2) return bad(malformed);
        book.formats.insert(le16(b), utf16(b + 2, (len - 2) / 2));
        break;
      case 'T':
        if (len % 2 || !book.sheets.empty()) return bad(malformed);
        book.strings.push_back(utf16(b, len / 2));
        break;
      case 'S':
        if (len % 2 || len > 2 * 255) return bad(malformed);
        if (book.sheets.size() >= size_t(kMaxXlsSheets)) return bad(QStringLiteral("holds too many sheets"));
        book.sheets.push_back({utf16(b, len / 2), {}});
        break;
      case 'C': {
        if (book.sheets.empty() || len % xls::kCellBytes) return bad(malformed);
        std::vector<XlsCell>& cells = book.sheets.back().cells;
        for (std::uint32_t k = 0; k < len; k += xls::kCellBytes) {
          const uchar* p = b + k;
          XlsCell c;
          c.row = le16(p);
          c.col = le16(p + 2);
          c.kind = p[4];
          c.format = le16(p + 6);
          c.payload = le32(p + 8) | (std::uint64_t(le32(p + 12)) << 32);
          const bool ok = c.col <= 255 && p[5] == 0 &&
                          ((c.kind == std::uint8_t(xls::CellKind::Number)) ||
                           (c.kind == std::uint8_t(xls::CellKind::Text) && c.payload < book.strings.size()) ||
                           (c.kind == std::uint8_t(xls::CellKind::Boolean) &&
                            (c.payload == 0 || c.payload == 0x3FF0000000000000ull)) ||
                           (c.kind == std::uint8_t(xls::CellKind::Error) && c.payload <= 0xFF));
          if (!ok) return bad(malformed);
          cells.push_back(c);
        }
        break;
      }
      case 'E':
        if (len != 1 || b[0] == 0) return bad(malformed);
        return bad(failureText(xls::Failure(b[0])));
      case 'Z':
        if (len != 0) return bad(malformed);
        ended = true;
        break;
      default:
        return bad(malformed);
    }
  }
  if (!ended) return bad(malformed);
  return true;
}

bool readXlsFile(const QString& file, const XlsLimits& limits, XlsBook& book, QString* error) {
  auto failed = [&](const QString& message) {
    book = XlsBook();
    if (error) *error = message;
    return false;
  };
  const QFileInfo info(file);
  if (!info.isFile()) return failed(QStringLiteral("no such file: ") + file);
  if (info.size() > kMaxXlsFileBytes) return failed(QStringLiteral("the .xls file is too large: ") + file);
  const QString program = xlsReaderProgram();
  if (!QFileInfo(program).isExecutable())
    return failed(QStringLiteral("the .xls reader program is missing: ") + program);

  // What the helper may use: its own few megabytes and what the largest file
  // content can cost, many times over; output alike.
  const qint64 memory = limits.memoryBytes > 0 ? limits.memoryBytes : (qint64(512) << 20) + 32 * info.size();
  const qint64 maxOutput = 16 * info.size() + (qint64(1) << 20);
  const int seconds = std::max(1, limits.seconds);

  QProcess p;
  p.setProgram(program);
  p.setArguments({info.absoluteFilePath()});
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.setChildProcessModifier([memory, seconds] {
    rlimit r;
    r.rlim_cur = r.rlim_max = rlim_t(memory);
    setrlimit(RLIMIT_AS, &r);
    r.rlim_cur = rlim_t(seconds);
    r.rlim_max = rlim_t(seconds) + 1;
    setrlimit(RLIMIT_CPU, &r);
    r.rlim_cur = r.rlim_max = 0;
    setrlimit(RLIMIT_CORE, &r);
  });
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(10000))
    return failed(QStringLiteral("the .xls reader program cannot be started: ") + program);

  QByteArray out;
  const QDeadlineTimer deadline{std::chrono::seconds(seconds)};
  bool timedOut = false, tooMuch = false;
  while (p.state() != QProcess::NotRunning) {
    if (deadline.hasExpired()) {
      timedOut = true;
      break;
    }
    const int wait = int(std::min<qint64>(deadline.remainingTime(), 200));
    if (!p.waitForReadyRead(wait) && p.state() != QProcess::NotRunning) p.waitForFinished(wait);
    out += p.readAllStandardOutput();
    if (out.size() > maxOutput) {
      tooMuch = true;
      break;
    }
  }
  if (timedOut || tooMuch) {
    p.kill();
    p.waitForFinished(5000);
    if (timedOut) return failed(QStringLiteral("the .xls file takes too long to read: ") + file);
    return failed(QStringLiteral("the .xls file cannot be read (the reader's answer is too long): ") + file);
  }
  out += p.readAllStandardOutput();
  if (out.size() > maxOutput)
    return failed(QStringLiteral("the .xls file cannot be read (the reader's answer is too long): ") + file);

  QString reason;
  const bool decoded = decodeXlsOutput(out, book, &reason);
  if (p.exitStatus() != QProcess::NormalExit)  // a signal: a fault, or the CPU limit
    return failed(
        QStringLiteral("the .xls file cannot be read (the reader stopped, out of memory or time): ") + file);
  if (decoded && p.exitCode() == 0) return true;
  if (decoded) reason = QStringLiteral("cannot be read");
  return failed(QStringLiteral("the .xls file ") + reason + QStringLiteral(": ") + file);
}

bool WorkbookData::openXls(const QString& file) {
  XlsBook book;
  if (!readXlsFile(file, XlsLimits(), book, &error)) return false;
  if (book.sheets.empty()) {
    error = QStringLiteral("the .xls file holds no sheets: ") + file;
    return false;
  }
  createNew(0);
  StyleChange dateChange, timeChange, dateTimeChange;
  dateChange.numberFormat = QStringLiteral("yyyy-mm-dd");
  timeChange.numberFormat = QStringLiteral("hh:mm:ss");
  dateTimeChange.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
  // The date-time style each number format of the file gets (0: none).
  QHash<int, int> styleOf;
  auto styleFor = [&](int id) {
    auto it = styleOf.constFind(id);
    if (it != styleOf.constEnd()) return *it;
    const QString code = book.formats.value(id, builtinNumberFormat(id));
    int style = 0;
    if (!code.isEmpty() && isDateTimeFormat(code)) {
      const bool date = hasDatePart(code), time = hasTimePart(code);
      style = styles.derive(0, date && time ? dateTimeChange : date ? dateChange : timeChange);
    }
    styleOf.insert(id, style);
    return style;
  };
  // A 1904 file counts its dates from 1904; the engine counts from 1900.
  const double dateShift = book.date1904 ? 1462 : 0;

  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const XlsSheet& sheet = book.sheets[i];
    insertSheet(int(i), sheet.name);
    SheetModel* m = sheets[i]->model.get();
    for (const XlsCell& c : sheet.cells) {
      Value value;
      int style = 0;
      switch (xls::CellKind(c.kind)) {
        case xls::CellKind::Number: {
          double v;
          std::memcpy(&v, &c.payload, 8);
          if (!std::isfinite(v)) {
            value = Value::error(QStringLiteral("#NUM!"));
            break;
          }
          style = styleFor(c.format);
          value = Value::number(style ? v + dateShift : v);
          break;
        }
        case xls::CellKind::Text:
          if (book.strings[c.payload].isEmpty()) continue;
          value = Value::text(book.strings[c.payload]);
          break;
        case xls::CellKind::Boolean:
          value = Value::boolean(c.payload != 0);
          break;
        case xls::CellKind::Error:
          value = Value::error(QString::fromLatin1(xls::errorText(std::uint32_t(c.payload))));
          break;
      }
      Row& row = m->rows[int(c.row) + 1];
      const int col = int(c.col) + 1;
      if (!row.find(col)) ++m->cellCount;
      Cell& cell = row.obtain(col, 0);
      cell.value = value;
      cell.style = style;
    }
    book.sheets[i].cells = {};
  }
  active = 0;
  activeChanged = true;
  modified = false;
  format = FileFormat::Xls;
  return true;
}

}  // namespace sheets
