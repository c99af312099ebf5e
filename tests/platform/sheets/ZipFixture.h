/*
 * Builds and unpacks zip packages on disk, so the workbook tests can give a reader a crafted file
 * and look inside what a writer produced. bookParts assembles the smallest part list of a
 * spreadsheet package around sheet XML made by sheetXml. writeZip stores such a list as an
 * archive, and readZip turns an archive back into the same list of names and bytes, which partOf
 * and hasPart search. Parts keep their list order in both directions.
 */
#pragma once
// Writes and reads zip packages for the workbook tests.

#include <zip.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using ZipParts = QList<QPair<QString, QByteArray>>;

// stored: a part written without compression, so a test can damage its bytes.
inline bool writeZip(const QString& path, const ZipParts& parts, const QString& stored = {}) {
  int err = 0;
  // ZIP_TRUNCATE empties any archive already at path, so parts from an earlier run never remain.
  zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  for (const auto& [name, data] : parts) {
    // The last argument of zip_source_buffer gives libzip ownership of the buffer, which it frees
    // with the source. Each part therefore gets its own heap copy rather than pointing into the
    // QByteArray.
    void* copy = malloc(size_t(data.size()) + 1);
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    // When zip_file_add fails, the source stays with the caller, so it is freed here. zip_discard
    // then drops the half-built archive without writing anything.
    if (idx < 0) {
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
    // Only the part whose name equals stored is switched to ZIP_CM_STORE. Every other part keeps
    // libzip's default compression.
    if (name == stored) zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
  }
  // Nothing reaches the disk until zip_close runs; a nonzero result means the file was not
  // written.
  return zip_close(za) == 0;
}

// The parts in package order, unpacked.
inline ZipParts readZip(const QString& path) {
  ZipParts out;
  int err = 0;
  zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
  // A file that cannot be opened gives an empty list, and the test then sees a package with no
  // parts.
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    // st.size is the unpacked length, so the buffer holds the whole part after zip_fread.
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out.append({QString::fromUtf8(st.name), data});
  }
  // zip_discard closes the read-only archive without writing to it.
  zip_discard(za);
  return out;
}

// Returns the first part with that name, or an empty array when there is none. An empty part gives
// the same result, so hasPart is the way to tell the two cases apart.
inline QByteArray partOf(const ZipParts& parts, const QString& name) {
  for (const auto& p : parts)
    if (p.first == name) return p.second;
  return {};
}

inline bool hasPart(const ZipParts& parts, const QString& name) {
  for (const auto& p : parts)
    if (p.first == name) return true;
  return false;
}

// A package of one workbook whose sheets are given as their XML (named
// "Sheet1", "Sheet2" … unless names says otherwise), with shared strings
// when strings is not empty and no style part.
inline ZipParts bookParts(const QList<QByteArray>& sheets, const QByteArray& strings = {},
                          const QStringList& names = {}) {
  // The content-types, workbook and relationship texts are left open here. The loop appends one
  // entry per sheet to each, and they are closed after it.
  QByteArray types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
  QByteArray book =
      R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  QByteArray rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  ZipParts parts;
  for (int i = 0; i < sheets.size(); ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    // Sheet i gets sheetId and relationship rId i+1. A missing name falls back to SheetN, so the
    // names {"Data"} with two sheets give Data and Sheet2.
    const QByteArray name = i < names.size() ? names[i].toUtf8() : "Sheet" + n;
    types +=
        R"(<Override PartName="/xl/worksheets/sheet)" + n +
        R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    book += R"(<sheet name=")" + name + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    rels +=
        R"(<Relationship Id="rId)" + n +
        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
        n + R"(.xml"/>)";
    parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i]});
  }
  if (!strings.isEmpty()) {
    types +=
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    // The shared-strings relationship uses the fixed id rId99, kept apart from the sheet ids.
    rels +=
        R"(<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    parts.append({QStringLiteral("xl/sharedStrings.xml"), strings});
  }
  types += "</Types>";
  book += "</sheets></workbook>";
  rels += "</Relationships>";
  // Prepending in reverse gives this final order: [Content_Types].xml, _rels/.rels,
  // xl/workbook.xml, xl/_rels/workbook.xml.rels, then the sheets and the shared strings.
  parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
  parts.prepend({QStringLiteral("xl/workbook.xml"), book});
  parts.prepend(
      {QStringLiteral("_rels/.rels"),
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"});
  parts.prepend({QStringLiteral("[Content_Types].xml"), types});
  return parts;
}

// A worksheet part around the given rows.
inline QByteArray sheetXml(const QByteArray& rows, const QByteArray& before = {},
                           const QByteArray& after = {}) {
  // before and after are placed inside worksheet, on either side of sheetData, for elements the
  // schema puts ahead of or behind it.
  return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         before + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}
