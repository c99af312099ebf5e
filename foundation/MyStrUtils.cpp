#include "foundation/MyStrUtils.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/os/Decimal15.h"
#include "platform/os/Gbk.h"

namespace {

// One character of the text: UTF-16 units it takes and GBK bytes it gives.
// A character outside the BMP is one '?' in GBK, as the conversion writes it.
struct CharSpan {
  int units;
  int bytes;
};

CharSpan charAt(const QString& text, qsizetype i) {
  const QChar ch = text[i];
  if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) return {2, 1};
  return {1, gbk::charBytes(ch)};
}

int gbkLength(const QString& text) {
  int bytes = 0;
  for (qsizetype i = 0; i < text.size();) {
    const CharSpan c = charAt(text, i);
    bytes += c.bytes;
    i += c.units;
  }
  return bytes;
}

}  // namespace

QString Mid(const QString& text, int start, int count) {
  if (count < 1) return {};
  if (start < 1) start = 1;
  // Bytes start .. last (1-based, inclusive); long long keeps start + count from overflowing.
  const long long last = static_cast<long long>(start) + count - 1;
  qsizetype from = -1, to = -1;
  long long pos = 1;  // byte position of the current character
  for (qsizetype i = 0; i < text.size();) {
    const CharSpan c = charAt(text, i);
    const long long end = pos + c.bytes - 1;
    if (pos > last) break;
    if (pos >= start && end <= last) {
      if (from < 0) from = i;
      to = i + c.units;
    }
    pos = end + 1;
    i += c.units;
  }
  return from < 0 ? QString() : text.mid(from, to - from);
}

QString Left(const QString& text, int count) { return Mid(text, 1, count); }

QString Right(const QString& text, int count) {
  if (count < 1) return {};
  const int length = gbkLength(text);
  if (count >= length) return text;
  return Mid(text, length - count + 1, count);
}

double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // |INT_MIN| does not fit an int; far more decimals than a double holds change nothing.
  const int places = decimals == INT_MIN ? 400 : std::min(std::abs(decimals), 400);
  return decimal15::toDouble(
      decimal15::rounded(decimal15::fromDouble(value), places, decimal15::Halves::AwayFromZero));
}
