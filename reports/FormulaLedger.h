#pragma once
// The rows the report formula functions read from an account set: balances
// per account and per account and auxiliary item for one year and month (the
// template's balance queries), voucher sums per account (and item) and month
// over the years before, voucher sums per voucher and account for the flows,
// the chart with its money accounts, and the auxiliary items with where they
// were used. A LedgerSource hands them over; the
// one the program uses reads the account set's database through its saved
// queries, a test or a fuzz target may hand over rows of its own.

#include <QString>
#include <QStringList>
#include <limits>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"

// One account of JDY_YM_Kmmx1: its figures for the year and month, rounded
// to the cent.
struct AccountBalance {
  QString kjdm;
  double ncYE0 = 0;  // year opening
  double jfYJ = 0;   // the month's debits and credits
  double dfYJ = 0;
  double jfLJ = 0;  // debits and credits from January to the month
  double dfLJ = 0;
  double YE = 0;     // balance at the end of the month, on the normal side
  double ncYE1 = 0;  // month opening of the set's opening row
};

// The voucher lines of one account in one month, summed.
struct AccountMonthSum {
  int year = 0;
  int month = 0;
  QString kjdm;
  double jfjeHJ = 0;
  double dfjeHJ = 0;
};

// One account and auxiliary item of JDY_YM_Kmfz5 with the item's name.
struct ItemBalance {
  QString kjdm;
  qint64 fzdm1 = 0;
  QString fzkmmc;  // empty for rows without an item
  double ncSL = 0, ncJE = 0;
  double SL = 0, JE = 0;
  double jfslYJ = 0, jfjeYJ = 0, dfslYJ = 0, dfjeYJ = 0;
  double jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
  double slYE = 0, jeYE = 0;
  // The account's normal side and attribute in the chart (kjfx, kjsx);
  // kjfxNull when the chart lacks the code or gives it no side.
  int kjfx = 0;
  bool kjfxNull = true;
  int kjsx = 0;
};

// The voucher lines of one account and item in one month, summed (lines of
// accounts with an attribute only).
struct ItemMonthSum {
  int year = 0;
  int month = 0;
  QString kjdm;
  qint64 fzdm1 = 0;
  QString fzkmmc;
  double jfslHJ = 0, dfslHJ = 0, jfjeHJ = 0, dfjeHJ = 0;
};

// An account of the chart.
struct ChartAccount {
  QString dm;
  QString mc;       // the name of its own level
  int jc = 0;       // level, 1 = first
  int fx = 0;       // normal side, 0 debit
  bool mj = false;  // leaf
  int sx = 0;       // attribute
};

// The lines of one account in one voucher, summed (not rounded).
struct VoucherAccountSum {
  int year = 0;
  int month = 0;
  int pzh = 0;
  QString kjdm;
  double jfje1 = 0;
  double dfje1 = 0;
};

// Takes voucher sums one by one as a source reads them, for a reader that
// groups them itself instead of keeping a copy of every row.
class VoucherSumSink {
 public:
  virtual ~VoucherSumSink() = default;
  virtual void add(int year, int month, int pzh, const QString& kjdm, double jfje1, double dfje1) = 0;
};

// An auxiliary item of fzkmGL.
struct AuxItem {
  qint64 id = 0;
  int bh = 0;  // class
  QString mc;
  QString bz;
  QString dwmc;  // unit of goods
  QString py;
};

// An account and an item that an opening balance or a voucher line names
// together.
struct ItemUse {
  QString kjdm;
  qint64 fzdm1 = 0;
};

// The month, account and item a row of a year's ledger belongs to. A
// missing value is flagged, not guessed.
struct LedgerRowKey {
  QString kjdm;
  qint64 fzdm1 = 0;
  int month = 0;
  bool kjdmNull = false, fzdm1Null = false, monthNull = false;
};

// The voucher lines of one year summed per month, account and item, as one
// grouping of the database gives them (codes that differ only in letter
// case are one account there).
struct LedgerLineSum : LedgerRowKey {
  double jfSL = 0, jfJE = 0, dfSL = 0, dfJE = 0;
};

// One opening row of the year (yeGL); missing amounts count as 0.
struct LedgerOpening : LedgerRowKey {
  double ncSL = 0, ncJE = 0, SL = 0, JE = 0;
  double jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
};

// A chart account's normal side (sideNull when it has none) and attribute.
struct LedgerSide {
  QString dm;
  int fx = 0;
  bool sideNull = false;
  int sx = 0;
};

// The months of a whole year, as a last month read.
inline constexpr int kEveryMonth = std::numeric_limits<int>::max();

// What the balances of every month of one year and its month sums are
// worked out from in the program (reports/FormulaBalances.h): read once,
// instead of the balance queries once per month and table.
struct YearLedger {
  int year = 0;
  // The months read: up to this one and the missing ones (kEveryMonth: all).
  int throughMonth = kEveryMonth;
  std::vector<LedgerLineSum> lines;
  std::vector<LedgerOpening> openings;
  std::vector<LedgerSide> sides;
};

// Where the rows come from. Each read returns false when the rows cannot be
// had (the source has told the user why); the rows are then left empty.
class LedgerSource {
 public:
  virtual ~LedgerSource() = default;
  virtual bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) = 0;
  // Voucher sums of the years after afterYear up to toYear.
  virtual bool accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) = 0;
  virtual bool itemBalances(int year, int month, std::vector<ItemBalance>& rows) = 0;
  virtual bool itemMonthSums(int afterYear, int toYear, std::vector<ItemMonthSum>& rows) = 0;
  virtual bool chart(std::vector<ChartAccount>& rows) = 0;
  // The codes of the accounts with the money flag.
  virtual bool moneyAccounts(QStringList& codes) = 0;
  // Voucher sums of one year, of the months up to throughMonth (0: all), in
  // any order; an account may come in several rows of one voucher;
  // withoutBudget leaves out the accounts of the budget categories and codes
  // missing from the chart (sets under the government rules).
  virtual bool voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                                  std::vector<VoucherAccountSum>& rows) = 0;
  // The same of only the vouchers with a line of one of the accounts
  // (folded codes, the set's own: the chart's or its lines'); none without
  // accounts. This one reads every voucher and keeps those.
  virtual bool voucherAccountSumsWith(int year, int throughMonth, bool withoutBudget,
                                      const QStringList& accounts, std::vector<VoucherAccountSum>& rows);
  // The rows of voucherAccountSums (accounts null) or of
  // voucherAccountSumsWith (those accounts), handed to sink in the order
  // read; after a failure the rows handed over count for nothing. This one
  // reads them through those two.
  virtual bool eachVoucherAccountSum(int year, int throughMonth, bool withoutBudget,
                                     const QStringList* accounts, VoucherSumSink& sink);
  // Every item, by class and pinyin code.
  virtual bool auxItems(std::vector<AuxItem>& rows) = 0;
  // One year's ledger, from which the context works out that year's
  // balances and month sums itself. NotOffered (the default): the context
  // asks for each table above instead. Failed: after the source's message.
  enum class Offer { NotOffered, Read, Failed };
  virtual Offer yearLedger(int year, YearLedger& ledger) {
    (void)year;
    (void)ledger;
    return Offer::NotOffered;
  }
  // The same of the months up to throughMonth and the missing ones, when a
  // source can read less than the whole year (it may read more).
  virtual Offer yearLedgerThrough(int year, int throughMonth, YearLedger& ledger) {
    (void)throughMonth;
    return yearLedger(year, ledger);
  }
  // The voucher lines of one month of a year summed as yearLedger sums
  // them, for a reader that changed that month's lines alone. NotOffered
  // (the default): the year is read again whole.
  virtual Offer monthLedgerLines(int year, int month, std::vector<LedgerLineSum>& lines) {
    (void)year;
    (void)month;
    (void)lines;
    return Offer::NotOffered;
  }
  // The accounts and items of the opening balances and voucher lines of the
  // years after afterYear up to toYear (each pair once, items only).
  virtual bool itemUses(int afterYear, int toYear, std::vector<ItemUse>& rows) = 0;
};

// Reads an account set's database (a bare file name lies in SysDataDir)
// through the data layer, or through the connection given, which then sees
// what that connection wrote in its open transaction; a failure shows the
// data layer's message.
class DatabaseLedgerSource final : public LedgerSource {
 public:
  explicit DatabaseLedgerSource(const QString& dbName, jetdb::ConnectionPtr connection = {})
      : m_dbName(dbName), m_connection(std::move(connection)) {}
  bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) override;
  bool accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) override;
  bool itemBalances(int year, int month, std::vector<ItemBalance>& rows) override;
  bool itemMonthSums(int afterYear, int toYear, std::vector<ItemMonthSum>& rows) override;
  bool chart(std::vector<ChartAccount>& rows) override;
  bool moneyAccounts(QStringList& codes) override;
  bool voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                          std::vector<VoucherAccountSum>& rows) override;
  // Reads only those vouchers' lines.
  bool voucherAccountSumsWith(int year, int throughMonth, bool withoutBudget, const QStringList& accounts,
                              std::vector<VoucherAccountSum>& rows) override;
  // Steps the statement's rows straight to sink.
  bool eachVoucherAccountSum(int year, int throughMonth, bool withoutBudget, const QStringList* accounts,
                             VoucherSumSink& sink) override;
  bool auxItems(std::vector<AuxItem>& rows) override;
  bool itemUses(int afterYear, int toYear, std::vector<ItemUse>& rows) override;
  // Three plain reads: the year's lines grouped through the (year, month,
  // kjdm, fzdm1) index, its opening rows and the chart's sides.
  Offer yearLedger(int year, YearLedger& ledger) override;
  Offer yearLedgerThrough(int year, int throughMonth, YearLedger& ledger) override;
  // The year's grouped read over the month's range of the index.
  Offer monthLedgerLines(int year, int month, std::vector<LedgerLineSum>& lines) override;

 private:
  Offer readYearLedger(int year, int throughMonth, YearLedger& ledger);

  QString m_dbName;
  jetdb::ConnectionPtr m_connection;
};
