#include "periodend/AutoVouchers.h"

bool GenerateAutoVouchers(PeriodEndContext& ctx) {
  ctx.ProgressRange(6);
  return true;
}
