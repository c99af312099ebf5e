// Build tool: makes the printable forms an installation ships (the export
// covers, the handy sheets) from their text sources in data/forms, and the
// copying note from its UTF-8 source as GBK text with CR LF line ends.
//
//   MakeFormWorkbooks <image folder> <form source.txt> ...
//   MakeFormWorkbooks --note <note source.txt> <note file>
//
// A form source, after its "#" header that names the published rules it
// follows:
//
//   [workbook sysdata/cover_pz1.xlsx]   a workbook, by its path in the image
//   [sheet 凭证封面]                     a sheet of it; every sheet prints on
//                                       one A4 page, centred across
//   landscape                           the page turned (portrait otherwise)
//   font = 宋体 | 11                    the sheet's font (before its cells)
//   width = B:H | 10                    column widths in characters
//   height = 4:20 | 24                  row heights in points
//   cell = B2:H2 | 记账凭证封面 | bold size=22 center
//                                       text in a cell or a merged range; "\n"
//                                       breaks a line. Words: bold, size=<n>,
//                                       left, center, right, top, wrap, grid
//                                       (thin lines round the range), under (a
//                                       line below it, to write on)
//   grid = B10:H20                      thin lines round and inside every cell
//   box = B3:H25 | medium               a frame round the range (thin, medium,
//                                       double)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "platform/os/Gbk.h"
#include "platform/sheets/Workbook.h"

namespace {

using sheets::BorderLine;
using sheets::CellRange;
using sheets::LineStyle;

struct Failure {
  QString why;
};

// Without the blanks and tabs around it; the full-width blanks that space a
// form's text stay.
QString stripped(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t' || text[first] == u'\r')) ++first;
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t' || text[last - 1] == u'\r'))
    --last;
  return text.mid(first, last - first);
}

CellRange range(const QString& text) {
  const CellRange r = CellRange::fromString(text.trimmed());
  if (!r.isValid() || r.wholeRows() || r.wholeColumns())
    throw Failure{QStringLiteral("not a range of cells: ") + text};
  return r;
}

// "B:H" or "B" for columns, "4:20" or "4" for rows.
std::pair<int, int> span(const QString& text, bool columns) {
  const CellRange r = CellRange::fromString(text.trimmed().contains(QLatin1Char(':'))
                                                ? text.trimmed()
                                                : text.trimmed() + QLatin1Char(':') + text.trimmed());
  if (columns && r.isValid() && r.wholeColumns()) return {r.left, r.right};
  if (!columns && r.isValid() && r.wholeRows()) return {r.top, r.bottom};
  throw Failure{(columns ? QStringLiteral("not columns: ") : QStringLiteral("not rows: ")) + text};
}

double number(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || v <= 0) throw Failure{QStringLiteral("not a size: ") + text};
  return v;
}

LineStyle lineStyle(const QString& word) {
  if (word == QStringLiteral("thin")) return LineStyle::Thin;
  if (word == QStringLiteral("medium")) return LineStyle::Medium;
  if (word == QStringLiteral("double")) return LineStyle::Double;
  throw Failure{QStringLiteral("unknown line: ") + word};
}

void writeCell(sheets::Worksheet* ws, const CellRange& r, const QString& text, const QStringList& words) {
  if (!r.isSingleCell() && !ws->merge(r)) throw Failure{QStringLiteral("cannot merge ") + r.toString()};
  QString shown = text;
  shown.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  if (!shown.isEmpty() && !ws->setValue(r.top, r.left, sheets::Value::text(shown)))
    throw Failure{QStringLiteral("cannot write ") + r.toString()};
  ws->setVerticalAlignment(r, sheets::VAlign::Center);
  if (shown.contains(QLatin1Char('\n'))) ws->setWrapText(r, true);
  const BorderLine thin{LineStyle::Thin, {}};
  for (const QString& w : words) {
    if (w == QStringLiteral("bold"))
      ws->setBold(r, true);
    else if (w.startsWith(QStringLiteral("size=")))
      ws->setFontSize(r, number(w.mid(5)));
    else if (w == QStringLiteral("left"))
      ws->setHorizontalAlignment(r, sheets::HAlign::Left);
    else if (w == QStringLiteral("center"))
      ws->setHorizontalAlignment(r, sheets::HAlign::Center);
    else if (w == QStringLiteral("right"))
      ws->setHorizontalAlignment(r, sheets::HAlign::Right);
    else if (w == QStringLiteral("top"))
      ws->setVerticalAlignment(r, sheets::VAlign::Top);
    else if (w == QStringLiteral("wrap"))
      ws->setWrapText(r, true);
    else if (w == QStringLiteral("grid"))
      ws->setBorder(r, sheets::BorderOutline, thin);
    else if (w == QStringLiteral("under"))
      ws->setBorder(r, sheets::BorderEdgeBottom, thin);
    else
      throw Failure{QStringLiteral("unknown word: ") + w};
  }
}

// One A4 page, whatever the sheet holds.
void pageSetUp(sheets::Worksheet* ws, bool landscape) {
  ws->setPaperSize(sheets::PaperA4);
  ws->setOrientation(landscape ? sheets::Orientation::Landscape : sheets::Orientation::Portrait);
  ws->setFitToPages(1, 1);
  ws->setCenterHorizontally(true);
  sheets::PageMargins m;
  m.left = m.right = 0.5;
  m.top = m.bottom = 0.6;
  ws->setMargins(m);
}

class Builder {
 public:
  explicit Builder(QDir image) : m_image(std::move(image)) {}

  void line(const QString& raw) {
    const QString text = stripped(raw);
    if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) return;
    if (text.startsWith(QStringLiteral("[workbook ")) && text.endsWith(QLatin1Char(']'))) {
      finish();
      m_path = text.mid(10, text.size() - 11).trimmed();
      m_book = std::make_unique<sheets::Workbook>(1);
      return;
    }
    if (text.startsWith(QStringLiteral("[sheet ")) && text.endsWith(QLatin1Char(']'))) {
      if (!m_book) throw Failure{QStringLiteral("a sheet outside a workbook")};
      const QString name = text.mid(7, text.size() - 8).trimmed();
      if (m_sheet) {
        m_sheet = m_book->insertSheet(m_book->sheetCount(), name);
      } else {
        m_sheet = m_book->sheet(0);
        if (!m_book->renameSheet(0, name)) m_sheet = nullptr;
      }
      if (!m_sheet || m_sheet->name() != name) throw Failure{QStringLiteral("bad sheet name: ") + name};
      pageSetUp(m_sheet, false);
      return;
    }
    if (!m_sheet) throw Failure{QStringLiteral("outside a sheet")};
    if (text == QStringLiteral("landscape")) {
      pageSetUp(m_sheet, true);
      return;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) throw Failure{QStringLiteral("not understood")};
    const QString key = text.left(eq).trimmed();
    const QStringList parts = text.mid(eq + 1).split(QLatin1Char('|'));
    auto part = [&](int i) { return parts.value(i).trimmed(); };
    if (key == QStringLiteral("font")) {
      // Whole columns, before the cells: the cells written later take it.
      m_sheet->setFontName(CellRange::columns(1, 30), part(0));
      m_sheet->setFontSize(CellRange::columns(1, 30), number(part(1)));
    } else if (key == QStringLiteral("width")) {
      const auto [first, last] = span(part(0), true);
      m_sheet->setColumnWidth(first, last, number(part(1)));
    } else if (key == QStringLiteral("height")) {
      const auto [first, last] = span(part(0), false);
      m_sheet->setRowHeight(first, last, number(part(1)));
    } else if (key == QStringLiteral("cell")) {
      if (parts.size() < 2) throw Failure{QStringLiteral("a cell without text")};
      writeCell(m_sheet, range(part(0)), stripped(parts.value(1)),
                part(2).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    } else if (key == QStringLiteral("grid")) {
      m_sheet->setBorder(range(part(0)), sheets::BorderAll, BorderLine{LineStyle::Thin, {}});
    } else if (key == QStringLiteral("box")) {
      m_sheet->setBorder(range(part(0)), sheets::BorderOutline,
                         BorderLine{lineStyle(part(1).isEmpty() ? QStringLiteral("thin") : part(1)), {}});
    } else {
      throw Failure{QStringLiteral("unknown key: ") + key};
    }
  }

  void finish() {
    if (!m_book) return;
    if (!m_sheet) throw Failure{m_path + QStringLiteral(": no sheet")};
    m_book->setActiveSheet(0);
    const QString target = m_image.filePath(m_path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !m_book->saveAs(target))
      throw Failure{m_path + QStringLiteral(": ") + m_book->errorString()};
    m_book.reset();
    m_sheet = nullptr;
  }

 private:
  QDir m_image;
  QString m_path;
  std::unique_ptr<sheets::Workbook> m_book;
  sheets::Worksheet* m_sheet = nullptr;
};

QString readText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw Failure{f.errorString()};
  return QString::fromUtf8(f.readAll());
}

// The note without its "#" header, as GBK text with CR LF line ends.
void makeNote(const QString& source, const QString& target) {
  QStringList lines = readText(source).split(QLatin1Char('\n'));
  while (!lines.isEmpty() &&
         (lines.first().startsWith(QLatin1Char('#')) || stripped(lines.first()).isEmpty()))
    lines.removeFirst();
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  for (QString& l : lines) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (gbk::decode(gbk::encode(l)) != l) throw Failure{QStringLiteral("not GBK: ") + l};
  }
  const QByteArray bytes = gbk::encode(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  QFile out(target);
  if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
      !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    throw Failure{out.errorString()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QStringLiteral("--note")) {
    try {
      makeNote(args[2], args[3]);
    } catch (const Failure& f) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(args[2]), qPrintable(f.why));
      return 1;
    }
    return 0;
  }
  if (args.size() < 3) {
    std::fprintf(stderr,
                 "usage: MakeFormWorkbooks <image folder> <source.txt> ...\n"
                 "       MakeFormWorkbooks --note <source.txt> <note file>\n");
    return 2;
  }
  for (const QString& file : args.mid(2)) {
    Builder b{QDir(args[1])};
    int lineNo = 0;
    try {
      for (const QString& l : readText(file).split(QLatin1Char('\n'))) {
        ++lineNo;
        b.line(l);
      }
      b.finish();
    } catch (const Failure& f) {
      std::fprintf(stderr, "%s:%d: %s\n", qPrintable(file), lineNo, qPrintable(f.why));
      return 1;
    }
  }
  return 0;
}
