#pragma once
// The analytical tables' tests read the books' set (ledgerbooks.sql: started
// in April 2025, items of several classes, goods with quantities, and
// 应收账款 whose two leaves have different normal sides) and compare their
// rows with files worked out by hand in tests/fixtures/analysis/.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "analysis/AnalysisRows.h"
#include "analysis/CrossRows.h"
#include "analysis/TwelveMonthRows.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "tests/accountsets/TemplateSetFixture.h"

// The non-empty lines of an expected file.
inline QStringList ExpectedAnalysis(const QString& file) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/analysis/") + file);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + file};
  QStringList out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) out << line;
  return out;
}

// The balance rows of a month of the set, through the saved query.
inline QList<BalanceRow> MonthRows(const QString& db, const QString& query, int year, int month) {
  DbQuery q;
  QList<BalanceRow> rows;
  if (OpenQuery(q, db, QStringLiteral("select * from ") + query, false, QStringLiteral("0"),
                QStringLiteral("z"), QString::number(year), QString::number(month)))
    rows = ReadBalanceRows(*q);
  CloseQuery(q, true);
  return rows;
}

// The cross grid as lines: rows from 1, cells joined by ",".
inline QStringList CrossLines(const QList<QStringList>& grid) {
  QStringList out;
  for (int r = 1; r < grid.size(); ++r) out << grid[r].join(QLatin1Char(','));
  return out;
}

// The twelve-month rows as lines: for each data row and each filled block
// (a period in row 1 and any figure or a carried opening), the name, the
// period and the quantity and amount of opening, debits, credits and
// closing; the total row's line per block too.
inline QStringList TwelveLines(const QList<QStringList>& rows, const QList<int>& blocks,
                               const QList<YearMonth>& periods) {
  QStringList out;
  for (const QStringList& row : rows) {
    for (int b = 1; b <= 12; ++b) {
      if (blocks.value(b) == 0) continue;
      const int s = blocks[b];
      QStringList cells{row[1], QStringLiteral("%1-%2").arg(periods[b].year).arg(periods[b].month)};
      for (int g = 0; g < 4; ++g) cells << row[s + 3 * g] << row[s + 3 * g + 2];
      out << cells.join(QLatin1Char(','));
    }
  }
  return out;
}

// A copy of an exported workbook for the check in LibreOffice by hand
// (LEDGERLY_KEEP_ANALYSIS names the folder).
inline void KeepForCheck(const QString& file) {
  const QString keep = qEnvironmentVariable("LEDGERLY_KEEP_ANALYSIS");
  if (keep.isEmpty()) return;
  QDir().mkpath(keep);
  const QString target = QDir(keep).filePath(QFileInfo(file).fileName());
  QFile::remove(target);
  QFile::copy(file, target);
}

// An account's side stored as NULL while it lives (no account: nothing).
class SideNotSet {
 public:
  SideNotSet(const QString& db, const QString& code) : m_db(db), m_code(code) {
    if (!code.isEmpty()) {
      const QStringList fx =
          QueryRows(db, QStringLiteral("select fx from kjkmGL where dm = '%1'").arg(code), Columns("fx"));
      m_fx = fx.value(0);
      if (!ExecSql(db, QStringLiteral("update kjkmGL set fx = Null where dm = '%1'").arg(code)))
        qWarning("the side of %s was not emptied", qPrintable(code));
    }
  }
  ~SideNotSet() {
    if (!m_code.isEmpty() &&
        !ExecSql(m_db, QStringLiteral("update kjkmGL set fx = %1 where dm = '%2'").arg(m_fx, m_code)))
      qWarning("the side of %s was not put back", qPrintable(m_code));
  }

 private:
  QString m_db, m_code, m_fx;
};
