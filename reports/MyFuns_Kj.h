#pragma once
// The elements of the account sequences (会计科目代码序列, 名称序列, 方向序列,
// 金额序列): one value of one account of the chart. A call that cannot be
// answered throws FormulaCallError.

#include <QString>

#include "reports/FormulaContext.h"

enum class AccountTextKind { Code = 1, Name = 2, Side = 3 };

// The account's code; its name after two blanks per level below the first;
// "借方" or "贷方" by its normal side. Empty for a code not in the chart.
QString AccountText(FormulaContext& ctx, const QString& code, AccountTextKind kind);

// The amount of the account (its sub-accounts summed) for a fetch code of
// the sequences and a month argument, as CW gives it; codes from 100 filter
// the account's total by its sign. Rounded to the cent.
double AccountSequenceAmount(FormulaContext& ctx, const QString& code, const QString& fetchCode,
                             const QString& month);
