#pragma once
// The shipped report templates read from their text files, and a statement
// sheet's amounts by label, shared by the template tests and the year-close
// tests that check a filled balance sheet. LEDGERLY_SOURCE_DIR names the
// source tree.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportTemplates.h"

namespace templatesheets {

inline QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every template file of data/reports; a file that does not parse is warned.
inline TemplateSource Sources() {
  TemplateSource source;
  const QDir dir(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/reports"));
  for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    QString error;
    if (!ParseTemplateSource(readText(dir.filePath(f)), source, &error))
      qWarning("%s: %s", qPrintable(f), qPrintable(error));
  }
  return source;
}

// The amounts of a statement sheet without line numbers, by label (blanks
// in front dropped) and the header of the amount column on the label's side:
// label|header → value. A side starts at the header that names it.
inline QMap<QString, double> LabelledAmounts(sheets::Worksheet* ws, const QStringList& sides) {
  QMap<QString, double> out;
  const sheets::CellRange used = ws->usedRange();
  for (int c = 1; c <= used.right; ++c) {
    if (!sides.contains(ws->valueText(4, c))) continue;
    for (int a = c + 1; a <= used.right && !sides.contains(ws->valueText(4, a)); ++a)
      for (int r = 5; r <= used.bottom; ++r) {
        QString label = ws->valueText(r, c);
        while (label.startsWith(QChar(0x3000))) label.remove(0, 1);
        if (!label.isEmpty()) out[label + u'|' + ws->valueText(4, a)] = ws->value(r, a).toNumber();
      }
  }
  return out;
}

// The amounts of a filled statement sheet of a workbook file (the first
// sheet when sheet is empty) by "label|header", its sides at the headers
// 资产, 负债… and 项目; empty when the file or sheet does not read.
inline QMap<QString, double> StatementAmounts(const QString& file, const QString& sheet = {}) {
  sheets::Workbook book;
  if (!book.open(file)) return {};
  sheets::Worksheet* ws = sheet.isEmpty() ? book.sheet(0) : book.sheet(sheet);
  if (!ws) return {};
  QStringList sides;
  for (int c = 1; c <= ws->usedRange().right; ++c) {
    const QString h = ws->valueText(4, c);
    if (h == QString::fromUtf8("资产") || h.startsWith(QString::fromUtf8("负债")) ||
        h == QString::fromUtf8("项目"))
      sides << h;
  }
  return LabelledAmounts(ws, sides);
}

}  // namespace templatesheets
