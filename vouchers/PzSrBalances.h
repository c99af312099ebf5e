#pragma once
// The balances of a voucher line's account (or account and item) that the
// entry window shows under the grid: at the start of the voucher's month and
// before this voucher. The two source datasets are the window's: the month
// opening holds the balances of the line's account and is read again when
// the set, year, month or account changes; the earlier vouchers hold the
// whole month's sums before the voucher and are read again when the set,
// year, month or voucher number changes.

#include <QString>

#include "foundation/MyDBUtils.h"

namespace pzsr {

// Quantities and prices at 4 decimals, amounts at 2.
struct LineBalances {
  double openQuantity = 0, openPrice = 0, openAmount = 0;
  double beforeQuantity = 0, beforePrice = 0, beforeAmount = 0;
};

// Opens what the line of code in voucher number of the month needs and is
// not open for it yet: the month opening (JDY_YM_Kmfz5 of the period before
// the voucher's month, never before the start month, for the account alone)
// and the sums of the month's vouchers numbered below the voucher. key
// names what is open; an empty key opens both. False after the data layer's
// message, with key emptied.
[[nodiscard]] bool OpenBalanceSources(DbQuery& opening, DbQuery& earlier, QString& key, const QString& dbName,
                                      int beginYear, int beginMonth, int year, int month, int number,
                                      const QString& code);

// The balances of the code and item (0 none) on the account's normal side
// (0 debit, 1 credit). In the start month the month opening is the opening
// entered for the set (SL, JE), later the previous month's closing balance.
// Every value 0 without a balance row.
LineBalances ComputeLineBalances(jetdb::Dataset& opening, jetdb::Dataset& earlier, bool startMonth,
                                 const QString& code, qlonglong item, int side);

// Price of an amount and a quantity: 0 without quantity.
double UnitPrice(double amount, double quantity);

}  // namespace pzsr
