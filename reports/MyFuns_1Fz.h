#pragma once
// Amounts, quantities and unit prices of one auxiliary item under an account
// (辅助金额, 辅助数量, 辅助单价), for the fetch codes of the account functions,
// read from the balances and voucher sums per account and item.

#include <QString>

#include "reports/FetchCodes.h"

enum class AuxKind { Amount, Quantity, Price };

// The account is a code matched as a prefix (no list). The item counts when
// its name equals itemName or, with a non-empty prefix flag, begins with it.
// Amounts are rounded to the cent, quantities and prices to 4 decimals;
// codes from 100 filter the total by its sign. Throws FormulaCallError when
// the call cannot be answered.
double AuxItemAmount(FormulaContext& ctx, const QString& account, const QString& itemName,
                     const QString& fetchCode, const QString& month, const QString& prefixFlag, AuxKind kind);
