#include "foundation/AmountText.h"

#include <algorithm>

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
  // a value that rounds to zero shows no sign
  const bool zero = std::none_of(s.begin(), s.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  if (negative && !zero) s.prepend(QLatin1Char('-'));
  return s.rightJustified(width, QLatin1Char(' '));
}

QString FormatAmountText(const QString& text, int decimals, int width) {
  double v = 0;
  const QString t = text.trimmed();
  if (t.isEmpty() || !jetdb::parseNumber(t, &v)) return text;
  return FormatAmount(v, decimals, width);
}
