#pragma once
// The balances of a voucher line's account (or account and item) that the
// entry window shows under the grid: at the start of the voucher's month and
// before this voucher. The two source datasets are the window's: the month
// opening is read again only when the set, year or month changes, the
// earlier vouchers also when the voucher number changes.

#include <QString>

#include "foundation/MyDBUtils.h"

namespace pzsr {

// Quantities and prices at 4 decimals, amounts at 2.
struct LineBalances {
  double openQuantity = 0, openPrice = 0, openAmount = 0;
  double beforeQuantity = 0, beforePrice = 0, beforeAmount = 0;
};

// The key the two datasets were opened for; it begins with the month's key
// and '|'.
QString BalanceSourcesKey(const QString& dbName, int year, int month, int number);
QString BalanceMonthKey(const QString& dbName, int year, int month);

// Opens the month-opening balances (JDY_YM_Kmfz5 of the period before the
// voucher's month, never before the start month) and the sums of the
// month's vouchers numbered below the voucher; false after the data layer's
// message. Without openingToo the opening stays as it is: it holds the
// whole set's balances, which other vouchers of the same month leave alone.
[[nodiscard]] bool OpenBalanceSources(DbQuery& opening, DbQuery& earlier, const QString& dbName,
                                      int beginYear, int beginMonth, int year, int month, int number,
                                      bool openingToo = true);

// The balances of the code and item (0 none) on the account's normal side
// (0 debit, 1 credit). In the start month the month opening is the opening
// entered for the set (SL, JE), later the previous month's closing balance.
// Every value 0 without a balance row.
LineBalances ComputeLineBalances(jetdb::Dataset& opening, jetdb::Dataset& earlier, bool startMonth,
                                 const QString& code, qlonglong item, int side);

// Price of an amount and a quantity: 0 without quantity.
double UnitPrice(double amount, double quantity);

}  // namespace pzsr
