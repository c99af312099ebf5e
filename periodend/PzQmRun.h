#pragma once
// The period-end run without its window: which months a range covers, the
// rights and the password it needs, the checks that refuse a set, and the
// work of one month of one set. Each month is one transaction on the set's
// database: its automatic vouchers deleted and written again, its vouchers
// renumbered, its budget numbers, next year's openings after a December (a
// savepoint of its own) and the report workbook's figures all read and write
// through that one connection, so a failure or a killed process leaves the
// month as it was.
//
//   PeriodEndRun run(set, range, options, sinks);      // set from ztGL
//   if (!CheckPeriodEndRange(set, range, memo)) …      // refused: memo says why
//   if (run.Open()) for (const YearMonth& ym : PeriodEndMonths(range)) run.ProcessPeriodEndMonth(ym.year,
//   ym.month);

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "periodend/PeriodEndContext.h"

namespace jetdb {
class Connection;
class Dataset;
}  // namespace jetdb
class FormulaContext;

// The planner's statistics of the voucher lines (pzGL) made current when
// they are stale: none yet while there are lines, or at least twice as many
// lines as they counted. A month's statements then find their indexes on a
// set that has grown since its first months. Reads a bounded sample; true
// when it analysed. A failure (a file someone else is writing) leaves the
// statistics as they were.
bool RefreshLineStatistics(jetdb::Connection& db);

struct YearMonth {
  int year = 0;
  int month = 0;
  bool operator==(const YearMonth&) const = default;
};

// The months to process: start and end year and month. multiMonth: the end
// fields are shown ([RunParams] QM_multiMon is "1").
struct PeriodEndRange {
  int y1 = 0;
  int m1 = 0;
  int y2 = 0;
  int m2 = 0;
  bool multiMonth = false;
};

// The months of the range in order; empty when the end lies before the start.
QList<YearMonth> PeriodEndMonths(const PeriodEndRange& range);

// The rights items of group 50 a set needs for a range starting at (y1, m1)
// when its bookkeeping month is (jzYear, jzMonth), in the order they are
// asked: 68 and 67 when the start lies more than a month before it, 67 one
// month before, 66 at it or later.
QList<int> PeriodEndRightItems(int jzYear, int jzMonth, int y1, int m1);

// Whether the operator's password is asked again before the set is
// processed: a start in a year before the bookkeeping year, unless the
// bookkeeping month lies before June and the start month after June.
bool PeriodEndAsksPassword(int jzYear, int jzMonth, int y1, int m1);

// The set's facts as the run reads them from its ztGL row (the current row
// of the window's set list); the month fields are left for the run.
PeriodEndContext PeriodEndSetFromRow(jetdb::Dataset& sets, int* jzYear, int* jzMonth);

using MemoSink = std::function<void(const QString&)>;

// The set's own refusals, each written to the memo with its remedy: no
// database, a range over more than 3 years, an end before the start, a start
// before the set's start month or after its bookkeeping month, a password
// re-entry cancelled or wrong (asked masked through the message facade and
// checked against the operator's stored hash). True lets the set be
// processed; a missing report definition is then noted and the set goes on.
bool CheckPeriodEndRange(const PeriodEndContext& set, int jzYear, int jzMonth, const PeriodEndRange& range,
                         const MemoSink& memo);

// The memo lines on a missing or blank report definition.
QStringList ReportDefinitionWarning(const QString& fileName, bool blank);

// The window's instructions, one memo line each.
QStringList PeriodEndInstructions();

// What the run shows while it works.
struct PeriodEndSinks {
  MemoSink memo;
  // PrgBar2 and lblPrg2.
  std::function<void(int max)> progressRange;
  std::function<void()> progressStep;
  std::function<void(const QString&)> progressLabel;
  // The report fill's position on PrgBar2 (cells passed, column by column).
  std::function<void(int)> progressPosition;
  // The window repaints (after the steps of a month).
  std::function<void()> repaint;
  // Pending window messages let through, once at the start of each month.
  std::function<void()> letMessagesThrough;
};

struct PeriodEndOptions {
  bool renumber = false;   // chkSortPzh
  bool noReports = false;  // chkNotGenBB: the month's report workbook is deleted
};

class PeriodEndRun {
 public:
  // set: the facts of PeriodEndSetFromRow; the operator is the logged-in one.
  PeriodEndRun(PeriodEndContext set, const PeriodEndRange& range, const PeriodEndOptions& options,
               PeriodEndSinks sinks);
  ~PeriodEndRun();
  PeriodEndRun(const PeriodEndRun&) = delete;
  PeriodEndRun& operator=(const PeriodEndRun&) = delete;

  // Opens the set's database; false after a memo line when it cannot be opened.
  bool Open();

  // One month, in one transaction: the formula context, the automatic
  // vouchers, the renumbering on request, the budget numbers of a
  // government-rules set, next year's openings after December, the report
  // workbook (or its removal). True when the month is closed: written whole
  // and without a problem. False when it was left as it was (its automatic
  // vouchers, renumbering or budget numbers failed, or the commit did not
  // take), or when it was written but a step reported a problem and went on
  // (a definition refused or not generated, next year's openings or the
  // report workbook not written); monthWritten() tells the two apart.
  bool ProcessPeriodEndMonth(int year, int month);
  // The last month's work was committed.
  bool monthWritten() const { return m_written; }

  // Every formula module pointed at the month (full) or the caches read
  // again (reopen), so that formulas see the lines written since.
  void PrepareFormulaContext(bool full);

  const PeriodEndContext& context() const { return m_pe; }
  FormulaContext& formulas() { return *m_formulas; }
  QString definitionPath() const;
  QString monthReportPath(int year, int month) const;

  // The automatic vouchers of the month (GenerateAutoVouchers unless a test
  // hands in its own).
  std::function<bool(PeriodEndContext&)> generate;
  // Called at named points of the month's work; a test throws from it to
  // interrupt the write ("december" inside the December step, "commit"
  // before the month's commit).
  std::function<void(const char* point)> fault;

 private:
  void Memo(const QString& line) const;
  void Repaint() const;
  // True when the month's workbook was written (under its waiting name).
  bool GenerateReportWorkbook(int year, int month);
  // The formula context's caches closed (the year's ledger let go).
  void CloseFormulaCaches();
  // After the month's commit: the workbook in place of the month's earlier one.
  void InstallReportWorkbook(int year, int month);
  void FailPoint(const char* point) const;

  PeriodEndContext m_pe;
  PeriodEndRange m_range;
  PeriodEndOptions m_options;
  PeriodEndSinks m_sinks;
  std::unique_ptr<FormulaContext> m_formulas;
  bool m_written = false;
  QString m_waitingReport;
};
