#pragma once
// Amounts, quantities and unit prices of one auxiliary item under an account
// (辅助金额, 辅助数量, 辅助单价), for the fetch codes of the account functions,
// read from the balances and voucher sums per account and item.

#include <QString>
#include <functional>

#include "reports/FetchCodes.h"

enum class AuxKind { Amount, Quantity, Price };

// The account is a code matched as a prefix (no list). The item counts when
// its name equals itemName or, with a non-empty prefix flag, begins with it.
// Amounts are rounded to the cent, quantities and prices to 4 decimals;
// codes from 100 filter the total by its sign. Throws FormulaCallError when
// the call cannot be answered.
double AuxItemAmount(FormulaContext& ctx, const QString& account, const QString& itemName,
                     const QString& fetchCode, const QString& month, const QString& prefixFlag, AuxKind kind);

// Which item rows count, by the item's id and name.
using ItemMatch = std::function<bool(qint64 id, const QString& name)>;

// The same for the rows of the accounts that begin with one of the prefixes
// (an empty prefix: every account) and the items that match, with the fetch
// code and month argument as numbers.
double AuxAmount(FormulaContext& ctx, const QStringList& prefixes, int fetchCode, int month, AuxKind kind,
                 const ItemMatch& matches);
