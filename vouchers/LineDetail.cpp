#include "vouchers/LineDetail.h"

#include <cmath>

#include "foundation/MyStrUtils.h"
#include "platform/os/Decimal15.h"

namespace {

// Thousands separated, Decimals places: the "%12.4n" of the balance note.
QString GroupedText(double Value, int Decimals) {
  const QString fixed =
      decimal15::fixedText(decimal15::fromDouble(RoundToDecimals(Value, Decimals)), Decimals);
  const bool negative = fixed.startsWith(u'-');
  const QString digits = negative ? fixed.mid(1) : fixed;
  const int point = int(digits.indexOf(u'.'));
  QString whole = point < 0 ? digits : digits.left(point);
  for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, u',');
  return (negative ? QStringLiteral("-") : QString()) + whole + (point < 0 ? QString() : digits.mid(point));
}

}  // namespace

double LineDetailNumber(const QString& Text) {
  const QString t = Text.trimmed();
  if (t.isEmpty()) return 0;
  for (const QChar c : t)
    if (c.unicode() > 0x7f) return 0;
  double v = 0;
  if (!decimal15::readNumber(t.toLatin1(), &v) || !std::isfinite(v)) return 0;
  return v;
}

QString LineDetailText(double Value) {
  if (Value == 0 || !std::isfinite(Value)) return QStringLiteral("0");
  return decimal15::plainText(Value);
}

void RecalcLineDetail(LineDetailFields& Fields, int Changed, bool Adjust, bool Goods) {
  for (QString* text : {&Fields.Amount, &Fields.Quantity, &Fields.Price})
    if (text->trimmed().isEmpty()) *text = QStringLiteral("0");
  double a = RoundToDecimals(LineDetailNumber(Fields.Amount), 2);
  double q = RoundToDecimals(LineDetailNumber(Fields.Quantity), 4);
  double p = RoundToDecimals(LineDetailNumber(Fields.Price), 4);
  if (Adjust) return;

  if (q != 0 && p != 0 && a == 0) a = RoundToDecimals(q * p, 2);
  if ((Changed == 1 || Changed == 2) && q != 0) p = RoundToDecimals(a / q, 4);
  if (Changed == 3 && p != 0) {
    // A price typed within a cent of amount / quantity keeps the quantity.
    const bool agrees = q != 0 && RoundToDecimals(std::fabs(RoundToDecimals(a / q, 4) - p), 4) <= 0.01;
    if (!agrees) q = RoundToDecimals(a / p, Goods ? 4 : 2);
  }
  Fields.Amount = LineDetailText(a);
  Fields.Quantity = LineDetailText(q);
  Fields.Price = LineDetailText(p);
}

double FetchLinePrice(int FunctionKey, const LineBalanceSet& Balances, bool Foreign, double LastUnitPrice,
                      double LastRate) {
  switch (FunctionKey) {
    case 5:
      return Balances[OpeningPrice];
    case 6:
      return Balances[BeforePrice];
    case 7:
      return Foreign ? LastRate : LastUnitPrice;
    default:
      return 0;
  }
}

QString BalanceBeforeText(bool Goods, double QuantityBefore) {
  return (Goods ? QStringLiteral("【本笔凭证之前的数量余额为：")
                : QStringLiteral("【本笔凭证之前的外币余额为：")) +
         GroupedText(QuantityBefore, 4) + QStringLiteral("】");
}

bool BalanceAfterNegative(double QuantityBefore, double Quantity, int NormalSide, bool IsCredit) {
  const bool adds = (NormalSide == 0 && !IsCredit) || (NormalSide == 1 && IsCredit);
  const double after = RoundToDecimals(adds ? QuantityBefore + Quantity : QuantityBefore - Quantity, 4);
  return after < 0;
}
