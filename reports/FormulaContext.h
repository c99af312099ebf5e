#pragma once
// The formula context: the account set and month that report formulas
// answer for, a few facts about the set, and the caches of ledger rows the
// formula functions read, so that a workbook of thousands of formulas costs a
// handful of queries.
//
//   FormulaContext ctx;                      // reads settings.dbName
//   ctx.SetContext(settings);                // from the set's ztGL row
//   ctx.OpenCwCache();
//   ctx.OpenAuxItemCache();
//   ctx.OpenCashFlowCache();                 // moneyAccounts() empty: no cash flows
//   EvaluateFormula(ctx, "cw(1001,6)+cw(1002,6)", value, error);   // MyFuns_Calc.h
//   ExpandAccountSequence(ctx, "会计科目名称序列()", values, 3000, count, error);
//   …
//   ctx.CloseAccountSequenceCache();
//   ctx.CloseAuxItemCache();
//   ctx.CloseCwCache();
//   ctx.CloseAuxSequenceCache();
//   ctx.CloseAuxSequence2Cache();
//   ctx.CloseCashFlowCache();
//
// Opening a cache reads the money accounts at once; every dataset (balances,
// voucher sums, the chart, the items) is read when a formula first needs it
// and kept until the cache is opened again or closed. The sequences read
// their amounts from the first two caches, so a context that expands
// sequences opens them.
// So each balance is read once per context, not once per cell, and every
// reopening (after vouchers were written) drops them all: a formula sees the
// ledger as it was when its datasets were read after the last opening.
// Where the source offers a year's ledger (the database does), the balances
// of every month of a year and the month sums come from one read of that
// year, worked out in the program (reports/FormulaBalances.h); a cache uses
// a year read after it was opened, whichever cache asked first.

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "reports/FormulaLedger.h"

class LedgerYearBalances;

namespace jetdb {
class Dataset;
}

struct FormulaSettings {
  QString dbName;  // the set's database (ztGL.dbname)
  int year = 0;    // the month being evaluated
  int month = 0;
  int rangeFrom = 1;  // m1 and m2, the month range; callers set 1 and the month
  int rangeTo = 0;
  int beginYear = 0;  // the set's start (ztGL.beginYear, beginMonth)
  int beginMonth = 0;
  QString unitName;  // ztGL.dwmc, TID, dwzg, dwkj
  QString taxNumber;
  QString unitHead;
  QString unitAccountant;
  bool government = false;  // ztGL.zdLX = 1
};

// The settings for one month from the current row of an account-set list
// (ztGL): its database, unit texts, start month and accounting system; the
// range runs from January to the month.
FormulaSettings FormulaSettingsFromAccountSet(jetdb::Dataset& sets, int year, int month);

// Thrown by a formula function whose call fails (the engine then writes
// "函数计算出错！" in its place).
class FormulaCallError : public std::exception {
 public:
  const char* what() const noexcept override { return "formula function failed"; }
};

// Rows of one dataset in the order of their codes, with the codes folded for
// prefix search. ok is false when the rows could not be read.
template <class Row>
struct CodeTable {
  bool ok = true;
  std::vector<Row> rows;
  std::vector<QString> keys;
};

// The voucher sums per voucher and account of one year that the cash and
// account flows walk: the rows of each voucher lie together, and the
// vouchers follow their month and number, whatever order the rows came in.
struct FlowRow {
  QString key;         // the account's code, folded
  size_t account = 0;  // the key's place in VoucherTable::accounts
  size_t voucher = 0;  // the voucher's place in VoucherTable::vouchers
  double debit = 0;
  double credit = 0;
  bool money = false;  // the account is one of the money accounts
  // In cents, this row's share of its voucher's money debits (drawn by its
  // credit) and of its money credits (drawn by its debit); the shares of a
  // voucher add up to its money movement exactly.
  qint64 inflowCents = 0;
  qint64 outflowCents = 0;
};
struct FlowVoucher {
  int month = 0;
  size_t begin = 0;  // its rows
  size_t end = 0;
  bool money = false;      // it has a row of a money account
  long double debits = 0;  // the debits of its rows, added in their order
};
// One account's rows of one month added up: its money shares, its debits
// and credits. The shares of many vouchers, each within 64 bits, are summed
// wider.
__extension__ using FlowCents = __int128;
struct AccountMonthFlow {
  int month = 0;
  FlowCents inflowCents = 0;
  FlowCents outflowCents = 0;
  long double debit = 0;
  long double credit = 0;
};
// The rows grouped by account once per table, so that a formula reads the
// sums of the accounts it names instead of walking every row.
struct VoucherTable {
  bool ok = true;
  std::vector<FlowRow> rows;
  std::vector<FlowVoucher> vouchers;
  std::vector<QString> accounts;                             // the rows' keys, sorted, each once
  std::vector<std::vector<size_t>> accountRows;              // per account its rows, in voucher order
  std::vector<std::vector<AccountMonthFlow>> accountMonths;  // per account its months, in order
};

// The auxiliary items by class and pinyin code, found by id.
struct AuxItemList {
  bool ok = true;
  std::vector<AuxItem> rows;
  QHash<qint64, size_t> byId;
  const AuxItem* find(qint64 id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : &rows[*it];
  }
};

class FormulaContext {
 public:
  // Reads the database that the settings name.
  FormulaContext();
  // Reads the rows that source hands over (tests, fuzzing).
  explicit FormulaContext(std::unique_ptr<LedgerSource> source);
  ~FormulaContext();
  FormulaContext(const FormulaContext&) = delete;
  FormulaContext& operator=(const FormulaContext&) = delete;

  // Sets the account set and month and closes every cache.
  void SetContext(const FormulaSettings& settings);
  const FormulaSettings& settings() const { return m_settings; }

  // Balances and voucher sums per account, the chart.
  void OpenCwCache();
  void CloseCwCache();
  // Balances and voucher sums per account and auxiliary item.
  void OpenAuxItemCache();
  void CloseAuxItemCache();
  // The three caches opened again (as OpenCwCache, OpenAuxItemCache and
  // OpenCashFlowCache), for a caller that since they were read changed only
  // the voucher lines of that month and the openings of later years: the
  // years read up to that one are kept, and that month's lines alone are
  // read again when a formula next needs the year.
  void ReopenAfterMonthChanged(int year, int month);
  bool cwCacheOpen() const { return m_cwOpen; }
  bool auxItemCacheOpen() const { return m_auxOpen; }
  // The money accounts (read at once) and the voucher sums of the flows.
  void OpenCashFlowCache();
  void CloseCashFlowCache();
  bool cashFlowCacheOpen() const { return m_cashOpen; }
  // The codes of the money accounts, trimmed, up to the first empty one.
  const QStringList& moneyAccounts() const { return m_moneyAccounts; }
  // The lists the sequences read: each sequence formula drops its list so
  // that it is read afresh. The account sequences read the chart, the
  // auxiliary sequences the items and where they were used.
  void CloseAccountSequenceCache();
  void CloseAuxSequenceCache();
  void CloseAuxSequence2Cache();

  // Whether formulas may take the script route (the sandboxed JavaScript
  // evaluation); without it the own evaluator finishes every formula and a
  // conditional formula fails.
  bool scriptRoute = true;

  // The datasets. A closed cache gives an empty table. A table whose rows
  // could not be read throws FormulaCallError, so every call that reads it
  // fails (and its cell shows the failure) instead of counting nothing.
  const CodeTable<AccountBalance>& accountBalances(int year, int month);
  // For the figures that come from the year's opening rows alone (the same
  // in every month's table of the year): a table of the year already read,
  // else the month's.
  const CodeTable<AccountBalance>& accountBalancesOfYear(int year, int month);
  // Voucher sums of the years Y−1 and Y.
  const CodeTable<AccountMonthSum>& accountMonthSums();
  const CodeTable<ItemBalance>& itemBalances(int year, int month);
  // Voucher sums of the years Y−1 and Y, lines of accounts with an attribute.
  const CodeTable<ItemMonthSum>& itemMonthSums();
  // The chart by code.
  const CodeTable<ChartAccount>& chart();
  // Voucher sums per voucher and account of the vouchers with a line of a
  // money account (the only ones that move money): this year's up to the
  // context month, or last year's whole year, without the budget accounts of
  // a government-rules set; empty while the cash-flow cache is closed.
  // Throws as above also when the money accounts could not be read.
  const VoucherTable& flowVouchers(bool lastYear);
  // The same of every voucher, for the account flows.
  const VoucherTable& accountFlowVouchers(bool lastYear);
  // The same of the vouchers with a line whose code begins with one of the
  // profit accounts (folded prefixes), with every account, budget accounts
  // included; each list read once.
  const VoucherTable& profitVouchers(bool lastYear, const QStringList& profits);
  // The voucher sums per account and month of the context year's months up
  // to throughMonth, from the year's ledger the balances cache reads (after
  // a fill, the year it read); false when the source offers no ledger, the
  // cache is closed or the year could not be read.
  bool yearMonthSums(int throughMonth, std::vector<AccountMonthSum>& rows);
  // accountMonthSums() while the cash-flow cache is open, for the flows:
  // this year's as far as its vouchers go, up to the context month (and
  // the missing months).
  const CodeTable<AccountMonthSum>& flowMonthSums();
  // Every auxiliary item.
  const AuxItemList& auxItems();
  // Where items were used in the window of years that ends with the context
  // year (1: this year, 2: this and last year); codes folded.
  const std::vector<ItemUse>& itemUses(int years);

 private:
  std::unique_ptr<LedgerSource> m_ownSource;
  LedgerSource* m_source = nullptr;  // m_ownSource, or the database of the settings
  std::unique_ptr<LedgerSource> m_database;
  FormulaSettings m_settings;
  bool m_cwOpen = false;
  bool m_auxOpen = false;

  // The years read (whole, or up to a month), for the caches opened before
  // each was read.
  struct LedgerYear {
    std::shared_ptr<LedgerYearBalances> balances;  // null when the read failed
    quint64 readAt = 0;
    std::set<int> changedMonths;  // to read again before it is used
  };
  std::map<int, LedgerYear> m_ledgerYears;
  bool m_ledgerOffered = true;  // until the source says it is not
  quint64 m_clock = 0;          // counts openings and reads
  quint64 m_cwOpenedAt = 0, m_auxOpenedAt = 0, m_cashOpenedAt = 0;
  // The year's ledger, of its months up to throughMonth at least
  // (kEveryMonth: all), for a cache opened at openedAt: nullptr when the
  // source does not offer one, or with *failed set when it could not be read.
  const LedgerYearBalances* ledgerYear(int year, int throughMonth, quint64 openedAt, bool* failed);
  // Every account's month sums of the years Y−1 and Y (of Y up to
  // thisYearThrough) through the ledger; false when the source offers
  // none, *ok false (no rows) when a year could not be read.
  bool ledgerMonthSums(quint64 openedAt, int thisYearThrough, std::vector<AccountMonthSum>& rows, bool* ok);
  void dropLedgerYearsWhenClosed();

  std::map<std::pair<int, int>, CodeTable<AccountBalance>> m_accountBalances;
  std::unique_ptr<CodeTable<AccountMonthSum>> m_accountMonthSums;
  std::unique_ptr<CodeTable<AccountMonthSum>> m_flowMonthSums;
  std::unique_ptr<CodeTable<ChartAccount>> m_chart;
  std::map<std::pair<int, int>, CodeTable<ItemBalance>> m_itemBalances;
  std::unique_ptr<CodeTable<ItemMonthSum>> m_itemMonthSums;
  bool m_cashOpen = false;
  bool m_moneyAccountsRead = true;
  QStringList m_moneyAccounts;
  std::unique_ptr<VoucherTable> m_flowVouchers[2];  // this year, last year
  std::unique_ptr<VoucherTable> m_allVouchers[2];
  std::map<QStringList, std::unique_ptr<VoucherTable>> m_profitVouchers[2];
  std::unique_ptr<AuxItemList> m_auxItems;
  std::map<int, std::vector<ItemUse>> m_itemUses;
  std::set<int> m_itemUsesFailed;
};

// The account argument of a formula function: the codes a leaf account's
// code may begin with (folded, without a trailing "*", none the prefix of
// another). Empty when the argument is empty or "*": nothing matches.
// Throws FormulaCallError for a code that holds anything but ASCII letters
// and digits (codes never reach SQL or a filter, but a code that cannot be
// one is a mistake the user should see), and for a list when lists are not
// allowed or it holds more than 100 codes. Lists join codes with "或".
QStringList AccountPrefixes(const QString& argument, bool allowList);

// Whether the text is an account code of a formula: ASCII letters and
// digits only.
bool IsAccountCode(const QString& code);

// Calls f(row) for each row whose code begins with one of the prefixes, each
// row once.
template <class Row, class F>
void ForEachMatchingRow(const CodeTable<Row>& table, const QStringList& prefixes, F f) {
  for (const QString& p : prefixes) {
    auto it = std::lower_bound(table.keys.begin(), table.keys.end(), p);
    for (; it != table.keys.end() && it->startsWith(p); ++it) f(table.rows[size_t(it - table.keys.begin())]);
  }
}
