#pragma once
// What a fetch code of the formula language reads: which figure of which
// year and month, or which voucher sums of which months. The account
// functions, the auxiliary-item functions and the sequences share it.

#include "reports/FormulaContext.h"

// A figure of the balances of one year and month.
enum class BalanceFigure {
  Opening,       // year opening
  MonthDebit,    // the month's debits
  MonthCredit,   // the month's credits
  CumDebit,      // debits from January to the month
  CumCredit,     // credits from January to the month
  Balance,       // balance at the end of the month
  StartOpening,  // month opening of the set's opening row
};

struct FetchPlan {
  enum class Kind { Zero, Balances, VoucherSums };
  Kind kind = Kind::Zero;
  // Balances: the figure of (year, month). context: the dataset of the
  // context month, read with the cache (any period that cannot be read makes
  // the call fail).
  int year = 0;
  int month = 0;
  BalanceFigure figure = BalanceFigure::Balance;
  bool context = false;
  // VoucherSums: the debits or credits of months from..to of the year.
  int from = 0;
  int to = 0;
  bool debit = true;
};

enum class FetchTarget { Accounts, AuxItems };

// The plan of a fetch code below 100 with the month argument (already known
// to be at most 12 and at most the context month, and at least −11).
// Throws FormulaCallError for a code outside the table (code 61 is not
// offered for auxiliary items).
FetchPlan PlanFetch(const FormulaSettings& s, int code, int monthArgument, FetchTarget target);

// Fetch codes from 100: the code of the figure (1, 6, 7, 12 or 13) and the
// sign filter (1 keeps what is above 0, 2 what is below 0, 3 the negation of
// what is below 0); false for any other code.
bool SplitSignedCode(int code, int& base, int& sign);
double SignFiltered(double value, int sign);

// The integer a formula argument holds; text that is none counts as 0.
int FormulaInteger(const QString& argument);

// The first month of the quarter of month (1, 4, 7, 10).
int QuarterFirstMonth(int month);

// The fetch codes the sequences' amounts offer: 1 to 17, 32 to 35, 38, 39,
// 41 to 46, 51 to 56, 62, 63, and from 100 those of SplitSignedCode.
bool SequenceFetchCode(int code);
