#pragma once
// What the period-end run hands to the steps of one month of one account
// set: the set's open database (the run's transaction for the month is on
// it, so every step writes and reads inside that one transaction), the set's
// facts, the month, the operator, and the run window's memo, inner progress
// bar and formula context. Widget-free: the window fills the sinks.
//
//   PeriodEndContext pe;
//   pe.db = connection;                    // inside jetdb::Transaction tx(*connection)
//   pe.dbName = …; pe.year = 2024; pe.month = 3; …
//   pe.memo = [&](const QString& line) { Memo1->appendPlainText(line); };
//   FormulaContext formulas(std::make_unique<DatabaseLedgerSource>(pe.dbName, pe.db));
//   pe.formulas = &formulas;               // set up by PrepareFormulaContext (full)
//   pe.reopenFormulaContext = [&] { … PrepareFormulaContext (reopen) … };
//   if (!GenerateAutoVouchers(pe)) …      // periodend/AutoVouchers.h
//
// The formula context must read through pe.db (DatabaseLedgerSource with the
// connection), else formulas do not see the lines written in the month's
// transaction.

#include <QSet>
#include <QString>
#include <functional>
#include <stdexcept>

#include "platform/db/Connection.h"
#include "reports/FormulaContext.h"

struct PeriodEndContext {
  // The set's database, open; the run owns the transaction on it. The steps
  // never begin or commit one themselves.
  jetdb::ConnectionPtr db;
  QString dbName;  // ztGL.dbname

  // The set's row of ztGL.
  int setId = 0;
  QString setName;  // mc
  QString dwmc;     // unit name
  QString TID;      // tax number
  QString dwzg;     // unit head (supervisor)
  QString dwkj;     // accountant
  QString dwjz;     // bookkeeper
  QString dwsh;     // reviewer
  int beginYear = 0;
  int beginMonth = 0;
  int zdLX = 0;  // 1: government accounting rules
  int zdbh = 0;  // the accounting system the set was made from (eMail), 0 unknown

  // The month being processed.
  int year = 0;
  int month = 0;

  // The logged-in operator, written as the preparer of generated lines.
  QString operatorName;

  // The run covers more than one month.
  bool severalMonths = false;
  // Definitions (bh) whose pause the run has told already: a paused
  // definition is mentioned once per run, not in every month.
  QSet<int> pausedTold;
  // Problems of the month that the memo reported while the rest of the
  // month went on (a definition refused or not generated, the report
  // workbook not written): the month is written but not counted as closed.
  int monthProblems = 0;

  // One line of the run's memo (Memo1).
  std::function<void(const QString&)> memo;
  // The inner progress bar and its label (PrgBar2, lblPrg2): a new range
  // from 0 to max at position 0, one step, the label's text.
  std::function<void(int max)> progressRange;
  std::function<void()> progressStep;
  std::function<void(const QString&)> progressLabel;

  // The run's formula context for the month, set up before the steps run.
  FormulaContext* formulas = nullptr;
  // PrepareFormulaContext in its reopen form: the caches read again, so that
  // formulas see the lines written since.
  std::function<void()> reopenFormulaContext;

  // The sinks, each doing nothing when not set.
  void Memo(const QString& line) const {
    if (memo) memo(line);
  }
  void ProgressRange(int max) const {
    if (progressRange) progressRange(max);
  }
  void ProgressStep() const {
    if (progressStep) progressStep();
  }
  void ProgressLabel(const QString& text) const {
    if (progressLabel) progressLabel(text);
  }
  void ReopenFormulaContext() const {
    if (reopenFormulaContext) reopenFormulaContext();
  }
  // The balances per account and item at the end of a month over the whole
  // chart (the rows of JDY_YM_Kmfz5), from the formula context: the steps
  // of the month and the report share one read of the year, and after a
  // voucher is written only the month is read again. Throws
  // FormulaCallError when they cannot be read (the data layer has said
  // why), std::logic_error when the context is not set up.
  const CodeTable<ItemBalance>& MonthEndBalances(int y, int m) const {
    if (!formulas || !formulas->auxItemCacheOpen())
      throw std::logic_error("the period end's formula context is not open");
    return formulas->itemBalances(y, m);
  }
  void NoteProblem() { ++monthProblems; }
};
