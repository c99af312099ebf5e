#pragma once
// A double as the decimal number its 15 significant digits show. Rounding,
// number text and reading numbers work on this form, so that 2.675 is 2.675
// and not the binary value just below it. Nothing here follows the process
// locale: the point is always ".", whatever LC_NUMERIC says.

#include <QByteArray>
#include <QString>

namespace decimal15 {

struct Digits {
  bool negative = false;
  QByteArray digits;  // significant digits without trailing zeros; "0" for zero
  int exponent = 0;   // value = d1.d2d3... x 10^exponent
};

// Value must be finite.
Digits fromDouble(double value);
// The decimal number read back as the nearest double (infinite beyond the range).
double toDouble(const Digits& d);
// Positional text without exponent: "-12.5", "0.0000025", "300000000000000000000".
QString plainText(const Digits& d);
inline QString plainText(double value) { return plainText(fromDouble(value)); }
// The same, rounded (halves away from zero) at maxDecimals places after the
// point, so that a tiny value stays a short text: 5.55111512312578E-17 with
// 20 gives "0.00000000000000005551", 4E-25 gives "0". Value must be finite.
QString plainText(double value, int maxDecimals);
// Exponent text "d.dddE-x": with plusSign "E+x"; the exponent has at least
// minExponentDigits digits ("1.5E-6"; "1.5E-06", "1E+20").
QString exponentText(const Digits& d, bool plusSign, int minExponentDigits);
// Exactly decimals fraction digits (none and no point for 0), at least one
// integer digit; d is cut, not rounded, at that place ("12.50", "0.00").
QString fixedText(const Digits& d, int decimals);

enum class Halves { AwayFromZero, ToEven };
// d rounded at decimals places after the point (negative: at tens, hundreds…).
Digits rounded(const Digits& d, int decimals, Halves halves);

// Text in C form (sign, digits, point, exponent) as the nearest double, as
// strtod reads it in the C locale (beyond the range: infinite or zero).
// False, and *out untouched, unless the whole text is a number.
bool readNumber(const QByteArray& text, double* out);

}  // namespace decimal15
