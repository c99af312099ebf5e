// The import's sheet reader over workbooks from outside (and the invoice
// wizard's copy of the same sheet): opening, the
// sheet's size from the cells it holds, the heading scan, and every cell of
// the used rows read as the importers read them (texts, whole numbers,
// figures rounded to 2 and 4 places, blank, damaged and error cells; a
// number cell's text never in exponent form and read back as its value
// rounded), then the
// opening-balance import's ticks written back and the file saved. Input as
// for fuzz_xlsx: a whole file ("PK…") or the package's parts separated by
// lines "=====", the sheet first.

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/AmountText.h"
#include "platform/os/Decimal15.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ImportSheet.h"
#include "spreadsheetio/ImportXlsCore.h"
#include "tests/fuzz/FuzzXlsxParts.h"

using namespace sheets;
using namespace fuzzxlsx;

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz_importsheet_XXXXXX"));
  const QString path = dir.filePath(QStringLiteral("in.xlsx"));
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  if (input.startsWith("PK")) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(input);
    f.close();
  } else {
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() < 6) {
      const qsizetype at = input.indexOf("\n=====\n", from);
      parts << input.mid(from, at < 0 ? -1 : at - from);
      if (at < 0) break;
      from = at + 7;
    }
    for (qsizetype i = parts.size(); i < 6; ++i) parts << QByteArray(kDefaults[i]);
    if (!writeParts(path, parts)) return 0;
  }
  // The invoice wizard's copy of the sheet: its size rule, header titles and rows.
  {
    importxls::SheetCopy copy;
    QString error;
    if (copy.read(path, &error)) {
      const int header = 1 + int(size % 3);
      QList<importxls::Mapping> mapping = importxls::EmptyMapping(size % 2 ? 31 : 11);
      const QList<importxls::Title> titles = importxls::HeaderTitles(copy, header);
      for (int i = 0; i < mapping.size() && i < titles.size(); ++i)
        importxls::MapField(mapping, i, titles.at(i).text, titles);
      const QList<importxls::Row> rows = importxls::RowsFromSheet(copy, header, mapping);
      (void)importxls::GoodsList(rows);
      (void)importxls::CounterpartList(rows);
    }
  }
  importsheet::Sheet sheet;
  if (!sheet.open(path)) return 0;
  sheet.findHeadings(size % 2 == 0);
  (void)sheet.column(QStringLiteral("会计科目代码"));
  // The row cap bounds a sheet; a fuzz run reads the first rows of it.
  const int rows = std::min(sheet.rowCount(), 300);
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c <= sheet.columnCount(); ++c) {
      const QString t = sheet.text(r, c);
      // An error value is no blank and has no text; every other cell has no code.
      const QString code = sheet.errorCode(r, c);
      if (!code.isEmpty() && (!t.isEmpty() || sheet.isBlank(r, c) || sheet.errorNote(r, c).isEmpty()))
        std::abort();
      // A number cell's text is the number, never in exponent form: a
      // figure it gives is the value rounded as the figure rounds.
      const Value v = c >= 1 ? sheet.workbook().sheet(0)->value(r, c) : Value();
      if (v.isNumber() && t.contains(u'E')) std::abort();
      const bool date = t.contains(u':') || t.lastIndexOf(u'-') > 0;
      if (v.isNumber() && !date && std::fabs(v.toNumber()) < 1e12) {
        TextFigure read;
        if (!ReadFigureText(t, 2, &read)) std::abort();
        const QString want = decimal15::fixedText(
            decimal15::rounded(decimal15::fromDouble(v.toNumber()), 2, decimal15::Halves::AwayFromZero), 2);
        if (read.scaled != QString(want).remove(u'.').toLongLong()) std::abort();
      }
      (void)sheet.isBlank(r, c);
      (void)sheet.isDamaged(r, c);
      (void)sheet.whole(r, c);
      bool found = false;
      (void)importsheet::LeadingWhole(t, &found);
      TextFigure f;
      (void)ReadFigureText(t, 2, &f);
      (void)ReadFigureText(t, 4, &f);
      (void)importsheet::HeadingKey(t);
    }
  // Ticks patch the user's file: one input in eight.
  if (size == 0 || data[size / 2] % 8 != 0) return 0;
  if (Worksheet* ws = sheet.workbook().sheet(0)) ws->setValue(2, 1, Value::text(QStringLiteral("√")));
  (void)sheet.workbook().save();
  return 0;
}
