// .xlsx files from outside: opening, reading every kind of cell, planning the
// print, changing a cell, saving and opening again. An input starting with
// "PK" is a whole file; any other input is the text of the package's parts
// (sheet, shared strings, styles, workbook, its relations, content types)
// separated by lines "=====", packed with the parts it leaves out.

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/SheetPrinter.h"
#include "tests/fuzz/FuzzXlsxParts.h"

using namespace sheets;
using namespace fuzzxlsx;

namespace {

void readAll(Workbook& wb) {
  for (int s = 0; s < std::min(wb.sheetCount(), 4); ++s) {
    Worksheet* ws = wb.sheet(s);
    const CellRange used = ws->usedRange();
    for (int r = used.top; r <= std::min(used.bottom, used.top + 40); ++r)
      for (int c = used.left; c <= std::min(used.right, used.left + 20); ++c) {
        (void)ws->displayText(r, c);
        (void)ws->valueText(r, c);
        (void)ws->isTextDamaged(r, c);
        (void)ws->formula(r, c);
        (void)ws->cellStyle(r, c);
      }
    (void)ws->mergedRanges();
    (void)ws->columnPixelWidth(1);
    (void)ws->rowHeight(1);
    (void)planPrint(*ws);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz_xlsx_XXXXXX"));
  const QString path = dir.filePath(QStringLiteral("in.xlsx"));
  const QString saved = dir.filePath(QStringLiteral("out.xlsx"));
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<QByteArray> parts;
  if (input.startsWith("PK")) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(input);
    f.close();
  } else {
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
  Workbook wb;
  if (!wb.open(path)) return 0;
  readAll(wb);
  if (Worksheet* ws = wb.sheet(0)) {
    ws->setNumber(1, 1, 2);
    ws->setFormula(2, 2, QStringLiteral("=A1+1"));
  }
  // Saving costs most of a run (packing the parts): one input in eight.
  if (size == 0 || data[size / 2] % 8 != 0) return 0;
  if (!wb.saveAs(saved)) return 0;
  Workbook again;
  if (again.open(saved)) readAll(again);
  return 0;
}
