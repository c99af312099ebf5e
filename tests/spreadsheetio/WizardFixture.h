#pragma once
// The wizard tests' shared pieces: the fixture sheets typed into workbooks,
// the expected voucher lines, the lines a set holds written the same way,
// and the settings the fixtures are booked with.

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "spreadsheetio/ImportXlsRun.h"
#include "tests/spreadsheetio/ImportFixture.h"

namespace wizardtest {

using importtest::u;

inline QString FixturePath(const QString& name) {
  return QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/spreadsheetio/wizard/") + name;
}

// One CSV line: fields split at commas outside double quotes.
inline QStringList CsvFields(const QString& line) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c == QLatin1Char('"')) {
      if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
        cur += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == QLatin1Char(',') && !quoted) {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

inline QStringList Lines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {u("<cannot read ") + path + u(">")};
  QStringList out;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString l = in.readLine();
    if (!l.trimmed().isEmpty()) out << l;
  }
  return out;
}

// The fixture sheet typed into a workbook at path.
inline bool WriteFixtureSheet(const QString& fixture, const QString& path) {
  QList<QStringList> rows;
  for (const QString& l : Lines(FixturePath(fixture))) rows << CsvFields(l);
  return importtest::WriteSheet(path, rows);
}

// The fixture sheet with the cell at row and column (from 1) holding the
// error value code instead.
inline bool WriteFixtureWithError(const QString& fixture, const QString& path, int row, int column,
                                  const QString& code) {
  QList<QStringList> rows;
  for (const QString& l : Lines(FixturePath(fixture))) rows << CsvFields(l);
  while (rows.size() < row) rows << QStringList();
  while (rows[row - 1].size() < column) rows[row - 1] << QString();
  rows[row - 1][column - 1] = code;
  return importtest::WriteSheetValues(path, rows);
}

// The wizard's refusal of a field read from a cell holding an error value.
inline QString ErrorCellRefusal(const QString& cell, const QString& code, int gridRow,
                                const QString& caption) {
  return u("单元格 ") + cell + u(" 是错误值“") + code + u("”，无法导入！\r\r它是[第二步]表格第") +
         QString::number(gridRow) + u("行的[") + caption + u("]。\r\r请改正电子表后，在[第一步]重新选择它。");
}

// Every voucher line of the month as the expected CSVs write them.
inline QStringList VoucherLines(const QString& db, int year = 2026, int month = 1) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db,
                 QStringLiteral(
                     "select p.pzh, p.XhinPzh, p.zy, p.kjdm, p.kjsx, f.mc as item, p.jfSL, p.jfDJ, p.jfJE, "
                     "p.dfSL, p.dfDJ, p.dfJE, p.bz, p.[day] from pzGL p left join fzkmGL f on f.id = "
                     "p.fzdm1 where p.[year] = ") +
                     QString::number(year) + QStringLiteral(" and p.[month] = ") + QString::number(month) +
                     QStringLiteral(" order by p.pzh, p.XhinPzh")))
    return {u("<query failed>")};
  for (q->first(); !q->eof(); q->next()) {
    QStringList c;
    for (int i = 0; i < 6; ++i) c << q->field(i).asString().trimmed();
    for (int i = 6; i < 12; ++i) c << QString::number(q->field(i).asFloat(), 'f', (i % 3 == 2) ? 2 : 4);
    c << q->field(12).asString();
    if (q->field(13).asInteger() != QDate(year, month, 1).daysInMonth())
      c << u("<day ") + q->field(13).asString() + u(">");
    out << c.join(QLatin1Char(','));
  }
  CloseQuery(q, true);
  return out;
}

// Maps every field to the sheet title given for its caption.
inline void MapTitles(const importxls::SheetCopy& sheet, int headerRow, QList<importxls::Mapping>& mapping,
                      const QHash<QString, QString>& titles) {
  const QList<importxls::Title> all = importxls::HeaderTitles(sheet, headerRow);
  for (int i = 0; i < mapping.size(); ++i)
    importxls::MapField(mapping, i, titles.value(mapping.at(i).caption), all);
}

}  // namespace wizardtest
