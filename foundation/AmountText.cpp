#include "foundation/AmountText.h"

#include "foundation/MyStrUtils.h"
#include "platform/db/JetValue.h"
#include "platform/os/Decimal15.h"

QString FormatAmount(double value, int decimals, int width) {
  decimals = std::max(decimals, 0);
  QString s = decimal15::fixedText(decimal15::fromDouble(RoundToDecimals(value, decimals)), decimals);
  const bool negative = s.startsWith(QLatin1Char('-'));
  if (negative) s.remove(0, 1);
  const int point = s.indexOf(QLatin1Char('.'));
  for (int i = (point < 0 ? int(s.size()) : point) - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
  if (negative) s.prepend(QLatin1Char('-'));
  return s.rightJustified(width, QLatin1Char(' '));
}

QString FormatAmountText(const QString& text, int decimals, int width) {
  double v = 0;
  if (text.trimmed().isEmpty() || !jetdb::parseNumber(text, &v)) return text;
  return FormatAmount(v, decimals, width);
}
