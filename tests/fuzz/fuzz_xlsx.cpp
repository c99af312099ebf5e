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

using namespace sheets;

namespace {

const char* const kNames[] = {
    "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",       "xl/styles.xml",
    "xl/workbook.xml",          "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};

const char* const kDefaults[] = {
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)",
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>a</t></si></sst>)",
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="1"><xf/></cellXfs></styleSheet>)",
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)",
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)",
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)",
};

const char kRootRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

bool writeParts(const QString& path, const QList<QByteArray>& parts) {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  auto add = [&](const char* name, const QByteArray& data) {
    zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t at = zip_file_add(za, name, src, ZIP_FL_OVERWRITE);
    if (at < 0)
      zip_source_free(src);
    else
      zip_set_file_compression(za, zip_uint64_t(at), ZIP_CM_STORE,
                               0);  // packing is slow and beside the point
  };
  const QByteArray root(kRootRels);
  add("_rels/.rels", root);
  for (int i = 0; i < 6; ++i) add(kNames[i], parts[i]);
  return zip_close(za) == 0;  // the buffers must live until here
}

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
