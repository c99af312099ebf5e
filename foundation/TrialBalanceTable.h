#pragma once
// The trial balance per level-1 account of an account-set file, worked out in
// one pass over the year's voucher lines instead of the chain of groupings
// and joins the saved queries spell it as (JDY_YM_Kmzz1 reads it):
//
//   SELECT * FROM trialBalanceYM
//     WHERE qKjdm1='0' AND qKjdm2='z' AND qYear=2024 AND qMonth=6
//
// gives, per level-1 account and normal side of its leaves, the rows and
// figures of the month-balance queries rolled up to that account: year,
// kjdm, mc, kjfx, month, ncYE0, jfYJ, dfYJ, jfLJ, dfLJ, YE, ncYE1, in the
// order of year, month, kjdm, kjfx. kjfx is 0 (debit) or 1 (credit): a leaf
// with any other side or none is on the credit-side row, as every reader
// counts it. All four conditions must be given.
//
// Every connection of every program that links this library carries the
// table (platform/db/TableFunction.h): it is added while the program starts.

namespace jetdb {
class TableCall;
}

// The rows of the table for the call's conditions: codes from, to, the year
// and the month.
void TrialBalanceTableRows(jetdb::TableCall& call);
