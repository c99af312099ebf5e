#pragma once
// The balances of any month of one year and the year's month sums, worked
// out in the program from one read of the year (YearLedger) with the steps
// of the set's balance queries (JDY_YM_Kmfz5, JDY_YM_Kmmx1) and month sums:
// codes from "0" to "z" in the set's text order; an account's rows per item,
// one per opening row of the item (an item without one gets one row); the
// month's and the cumulative movements rounded per account and item, the
// cumulative ones with the openings' amounts from before the start; the
// balance on the account's normal side (a code the chart lacks, or without a
// side, is credit-normal); the account's figures summed over its items and
// rounded again. So a fill reads the year once instead of running those
// queries for every month and table it asks for.

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "reports/FormulaLedger.h"

class LedgerYearBalances {
 public:
  explicit LedgerYearBalances(YearLedger ledger);
  LedgerYearBalances(const LedgerYearBalances&) = delete;
  LedgerYearBalances& operator=(const LedgerYearBalances&) = delete;

  int year() const { return m_year; }
  // Whether the months read hold those up to throughMonth (kEveryMonth:
  // all); the balances of a later month and the month sums past the months
  // read would miss lines.
  bool holds(int throughMonth) const { return throughMonth <= m_throughMonth; }
  // JDY_YM_Kmmx1's rows of the month (0: the year's openings alone).
  void accountBalances(int month, std::vector<AccountBalance>& rows) const;
  // JDY_YM_Kmfz5's rows of the month with each item's name.
  void itemBalances(int month, const std::function<QString(qint64)>& itemName,
                    std::vector<ItemBalance>& rows) const;
  // The voucher sums per month and account of the year, every code, added
  // to rows in the order of month and code.
  void monthSums(std::vector<AccountMonthSum>& rows) const;
  // The month's lines in place of those read before (a month the months
  // read hold; another is left alone): for a reader that changed that
  // month alone, instead of reading the year again.
  void replaceMonth(int month, const std::vector<LedgerLineSum>& lines);

 private:
  struct Movement {
    int month = 0;
    double jfSL = 0, jfJE = 0, dfSL = 0, dfJE = 0;
  };
  // One account and item: its opening rows and its months' movements.
  struct Key {
    QString kjdm;
    bool fzdm1Null = false;
    qint64 fzdm1 = 0;
    bool opened = false;           // an opening row names it (any month)
    std::vector<size_t> openings;  // the opening rows that join it
    std::vector<Movement> months;  // ascending, months that are not missing
  };
  // One account (codes equal in the set's text order) and its items.
  struct Account {
    QByteArray code;  // UTF-8, for the set's text order
    QString kjdm;
    bool debitNormal = false;
    const LedgerSide* side = nullptr;             // in m_sides; null when the chart lacks the code
    std::map<std::pair<bool, qint64>, Key> keys;  // by item, a missing one first
  };
  struct MonthSum {
    bool monthNull = false;
    int month = 0;
    bool kjdmNull = false;
    QByteArray code;
    QString kjdm;
    double jfJE = 0, dfJE = 0;
  };

  // The rows of one account and item in the month, as JDY_YM_Kmfz5 gives
  // them (without the item's name).
  void keyRows(const Account& account, const Key& key, int month,
               const std::function<void(const ItemBalance&)>& f) const;

  // The account of a code in the balances' range, added in its place when
  // the months read held no line or opening of it.
  Account& accountOf(const QByteArray& code, const QString& kjdm);
  // The chart's row of a code, or null.
  const LedgerSide* sideOf(const QByteArray& code) const;
  // A month's line of an account and item, beside those of the month
  // already held.
  static void addMovement(Key& key, const LedgerLineSum& line);
  static Key& keyOf(Account& account, const LedgerRowKey& row);

  int m_year = 0;
  int m_throughMonth = kEveryMonth;
  std::vector<LedgerOpening> m_openings;
  std::vector<LedgerSide> m_chart;
  std::vector<std::pair<QByteArray, const LedgerSide*>> m_sides;  // in the set's text order
  std::vector<Account> m_accounts;  // in the set's text order, codes from "0" to "z"
  std::vector<MonthSum> m_monthSums;
};
