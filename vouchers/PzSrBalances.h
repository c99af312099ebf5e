#pragma once
// The balances of a voucher line's account (or account and item) that the
// entry window shows under the grid: at the start of the voucher's month and
// before this voucher. The two source datasets are kept and read again only
// when the set, year, month or voucher number changes.

#include <QString>

#include "foundation/MyDBUtils.h"

namespace pzsr {

// Quantities and prices at 4 decimals, amounts at 2.
struct LineBalances {
  double openQuantity = 0, openPrice = 0, openAmount = 0;
  double beforeQuantity = 0, beforePrice = 0, beforeAmount = 0;
};

// The account of the line as the account cache has it.
struct LineAccount {
  int side = 0;  // fx: 0 debit, 1 credit
  int attribute = 0;
  bool money = false;  // hb
};

class LineBalanceCache {
 public:
  // Reopens both datasets unless the key is the one they were opened for;
  // false after the data layer's message.
  bool ensure(const QString& dbName, int beginYear, int beginMonth, int year, int month, int number);
  void clear();
  bool isKey(const QString& dbName, int year, int month, int number) const;

  // The balances of the code and item (0 none) for a voucher of the key's
  // month; every value 0 without a balance row.
  LineBalances compute(const QString& code, qlonglong item, int side) const;

 private:
  DbQuery m_opening, m_before;
  QString m_db;
  int m_year = 0, m_month = 0, m_number = 0;
  bool m_startMonth = false;
  bool m_valid = false;
};

// Price of an amount and a quantity: 0 without quantity.
double UnitPrice(double amount, double quantity);
// "%12.2n": thousands separators and 2 decimals, trimmed.
QString AmountText(double value);

}  // namespace pzsr
