#pragma once
// What the export tests share: the books' set of
// tests/fixtures/accountsets/ledgerbooks.sql, a workbook's sheet read back as
// the lines of an expected file, and the sheet of an account by its B3 text.

#include <QFile>
#include <QStringList>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "spreadsheetio/ExportRun.h"

inline ExportSetInfo LedgerBooksExportSet() {
  ExportSetInfo s;
  s.dbName = QStringLiteral("cw1.mdb");
  s.name = QStringLiteral("测试账套");
  s.unitName = QStringLiteral("澄川市测试公司");
  s.beginYear = s.jzYear = QStringLiteral("2025");
  s.id = 1;
  return s;
}

// The lines of a file of tests/fixtures/<folder>/, blank lines left out.
inline QStringList FixtureLines(const QString& path) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/") + path);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + path};
  QStringList out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) out << line;
  return out;
}

// The first sheet whose B3 begins with head; nullptr when none does.
inline sheets::Worksheet* SheetOf(const sheets::Workbook& book, const QString& head) {
  for (int i = 0; i < book.sheetCount(); ++i)
    if (book.sheet(i)->valueText(3, 2).startsWith(head)) return book.sheet(i);
  return nullptr;
}

// Rows from first on as the lines of an expected file with titleLine: each
// title names the sheet column given for it in columns (0: not on the sheet,
// read as empty). A row ends the table when its column B is empty.
inline QStringList SheetLines(const sheets::Worksheet* ws, int first, const QString& titleLine,
                              const QHash<QString, int>& columns) {
  QStringList out{titleLine};
  const QStringList titles = titleLine.split(QLatin1Char(','));
  for (int r = first; !ws->valueText(r, 2).isEmpty(); ++r) {
    QStringList cells;
    for (const QString& t : titles) {
      const int c = columns.value(t, 0);
      cells << (c > 0 ? ws->valueText(r, c) : QString());
    }
    out << cells.join(QLatin1Char(','));
  }
  return out;
}
