#pragma once
// The month's automatic vouchers: the lines an earlier run wrote for the
// month (IsAuto) are deleted, then every due definition of the set
// (pzAutoMcGL2 with its detail lines and tax entries) writes one voucher (the
// amortisation class one per account and kind), numbered after the month's
// last manual voucher. Everything is written through the context's
// connection inside the run's transaction and reported in its memo.

#include "periodend/PeriodEndContext.h"

// False when a failure stopped the generation (the memo then holds
// "　▲错误：期末结转数据没有正确生成。" and its remedy); what was written
// before stays in the run's transaction. Per-definition problems (a head
// refused for an account missing from the chart or not a leaf, a voucher not
// generated) are memo lines, count in ctx.monthProblems and give true.
[[nodiscard]] bool GenerateAutoVouchers(PeriodEndContext& ctx);
