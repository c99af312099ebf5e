#pragma once
// What the line detail dialog computes, without its widgets: the amount,
// quantity and price kept consistent after a field was left, the prices the
// function keys fetch, and the balance note above the fields.

#include <QString>
#include <array>

// The six line balances of the entry window's current line.
enum LineBalanceIndex {
  OpeningQuantity,
  OpeningPrice,
  OpeningAmount,
  BeforeQuantity,
  BeforePrice,
  BeforeAmount,
  LineBalanceCount
};
using LineBalanceSet = std::array<double, LineBalanceCount>;

// The three edits' texts, rewritten in place.
struct LineDetailFields {
  QString Amount;
  QString Quantity;
  QString Price;
};

// Changed: 1 the amount, 2 the quantity, 3 the price was left. Adjust: the
// adjustment box is checked (nothing is derived). Goods: a quantity account
// (attribute 4 or 14), whose quantities keep 4 decimals.
void RecalcLineDetail(LineDetailFields& Fields, int Changed, bool Adjust, bool Goods);

// A field's text as a number (0 when it is none).
double LineDetailNumber(const QString& Text);
// Plain number text: "7.5", "0", "-2".
QString LineDetailText(double Value);

// The price the function key fetches: 5 the month-opening price, 6 the price
// before this voucher, 7 the last saved rate (Foreign) or unit price.
double FetchLinePrice(int FunctionKey, const LineBalanceSet& Balances, bool Foreign, double LastUnitPrice,
                      double LastRate);

// "【本笔凭证之前的数量余额为：…】" (Goods) or the foreign-amount form.
QString BalanceBeforeText(bool Goods, double QuantityBefore);
// The quantity balance after this line is below 0: the line adds to the
// balance when the edited side is the account's normal side.
bool BalanceAfterNegative(double QuantityBefore, double Quantity, int NormalSide, bool IsCredit);
