// The import's sheet reader over workbooks from outside: opening, the
// sheet's size from the cells it holds, the heading scan, and every cell of
// the used rows read as the importers read them (texts, whole numbers,
// figures rounded to 2 and 4 places, blank and damaged cells), then the
// opening-balance import's ticks written back and the file saved. Input as
// for fuzz_xlsx: a whole file ("PK…") or the package's parts separated by
// lines "=====", the sheet first.

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ImportSheet.h"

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

}  // namespace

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
  importsheet::Sheet sheet;
  if (!sheet.open(path)) return 0;
  sheet.findHeadings(size % 2 == 0);
  (void)sheet.column(QStringLiteral("会计科目代码"));
  // The row cap bounds a sheet; a fuzz run reads the first rows of it.
  const int rows = std::min(sheet.rowCount(), 300);
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c <= sheet.columnCount(); ++c) {
      const QString t = sheet.text(r, c);
      (void)sheet.isBlank(r, c);
      (void)sheet.isDamaged(r, c);
      (void)sheet.whole(r, c);
      bool found = false;
      (void)importsheet::LeadingWhole(t, &found);
      importsheet::Figure f;
      (void)importsheet::ReadFigure(t, 2, &f);
      (void)importsheet::ReadFigure(t, 4, &f);
      (void)importsheet::HeadingKey(t);
    }
  // Ticks patch the user's file: one input in eight.
  if (size == 0 || data[size / 2] % 8 != 0) return 0;
  if (Worksheet* ws = sheet.workbook().sheet(0)) ws->setValue(2, 1, Value::text(QStringLiteral("√")));
  (void)sheet.workbook().save();
  return 0;
}
