// Text given for a figure (typed, pasted, a workbook cell holding text): the
// first byte picks the decimal places, the rest is the text. Cleaning and
// rounding take anything; a figure they accept reads back as a double that
// shows the digits they rounded it to, so nothing is changed on the way in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/AmountText.h"
#include "platform/os/Decimal15.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const int decimals = data[0] % 5;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QString cleaned, rounded;
  if (!CleanAmountText(text, &cleaned)) return 0;
  const bool keeps = RoundNumberText(cleaned, decimals, &rounded);
  if (keeps != NumberKeepsDigits(cleaned, decimals)) std::abort();
  if (!keeps || cleaned.isEmpty() || cleaned == QLatin1String("-") || cleaned == QLatin1String("+")) return 0;
  double value = 0;
  if (!decimal15::readNumber(rounded.toLatin1(), &value)) std::abort();
  if (decimal15::fixedText(decimal15::fromDouble(value), decimals) != rounded) std::abort();
  return 0;
}
