#include "platform/db/JetValue.h"

#include <cmath>
#include <cstdlib>

#include "platform/os/Decimal15.h"

namespace jetdb {

QString numberText(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (v == 0) return QStringLiteral("0");
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(qlonglong(v));
  const decimal15::Digits d = decimal15::fromDouble(v);
  if (d.exponent >= 15 || std::fabs(v) < 1e-5) return decimal15::exponentText(d, false, 1);
  return decimal15::plainText(d);
}

QString valueText(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QString();
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return numberText(v.toDouble());
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

double roundHalfEven(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  // Powers of ten up to 10^22 are exact doubles, as pow gives them.
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double scale = decimals >= 0 && decimals <= 22 ? kTens[decimals] : std::pow(10.0, decimals);
  const double q = x * scale;
  if (std::fabs(q) >= 1e15) return x;  // nothing below the rounding point is held
  if (decimals >= 0 && decimals <= 15) {
    // Away from a half, the 15 significant digits round the same way as q
    // itself: no text. Both paths end in n / 10^decimals correctly rounded.
    const double a = std::fabs(q);
    const double whole = std::floor(a);
    const double frac = a - whole;
    if (std::fabs(frac - 0.5) > a * 1e-14) {
      const double out = (frac > 0.5 ? whole + 1 : whole) / scale;
      return std::signbit(x) ? -out : out;
    }
  }
  // On the 15 significant digits of q: 1.005 is 100.5 hundredths.
  decimal15::Digits r = decimal15::rounded(decimal15::fromDouble(q), 0, decimal15::Halves::ToEven);
  r.exponent -= decimals;
  const double out = decimal15::toDouble(r);
  return std::signbit(x) ? -std::fabs(out) : out;
}

bool parseNumber(const QString& text, double* out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  double d = 0;
  if (!decimal15::readNumber(t.toLatin1(), &d) || !std::isfinite(d)) return false;
  if (out) *out = d;
  return true;
}

double leadingNumber(const QString& text) {
  QByteArray s;
  for (QChar c : text) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
      continue;
    if (c.unicode() >= 0x80) break;
    s.append(char(c.unicode()));
  }
  if (s.startsWith("&H") || s.startsWith("&h")) return double(std::strtoll(s.constData() + 2, nullptr, 16));
  if (s.startsWith("&O") || s.startsWith("&o")) return double(std::strtoll(s.constData() + 2, nullptr, 8));
  // sign, digits, point, digits, exponent
  int i = 0;
  const int n = int(s.size());
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  const int digitsStart = i;
  while (i < n && std::isdigit(uchar(s[i]))) ++i;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(uchar(s[i]))) ++i;
  }
  if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == '.')) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    int k = i + 1;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < n && std::isdigit(uchar(s[k]))) {
      while (k < n && std::isdigit(uchar(s[k]))) ++k;
      s[i] = 'e';
      i = k;
    }
  }
  double out = 0;
  decimal15::readNumber(s.left(i), &out);
  return out;
}

bool toNumber(const QVariant& v, double* out) {
  if (v.isNull()) return false;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      *out = v.toDouble();
      return true;
    case QMetaType::Bool:
      *out = v.toBool() ? -1 : 0;
      return true;
    default:
      return parseNumber(v.toString(), out);
  }
}

}  // namespace jetdb
