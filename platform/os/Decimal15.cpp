#include "platform/os/Decimal15.h"

#include <locale.h>

#include <cstdlib>

namespace decimal15 {

namespace {

bool isZero(const Digits& d) { return d.digits == "0"; }

Digits zero() { return Digits{false, QByteArrayLiteral("0"), 0}; }

// strtod of the C locale, whatever locale the process runs in.
double strtodC(const char* text, char** end) {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  return strtod_l(text, end, c);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Digits fromDouble(double value) {
  // Qt's formatting ignores the C locale, which QCoreApplication sets from the environment.
  const QByteArray text = QByteArray::number(value, 'e', 14);  // d.ddddddddddddddde+XX
  Digits d;
  const char* p = text.constData();
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits.append(*p);
  d.exponent = *p == 'e' ? QByteArray(p + 1).toInt() : 0;
  while (d.digits.size() > 1 && d.digits.endsWith('0')) d.digits.chop(1);
  if (isZero(d)) d = zero();
  return d;
}

double toDouble(const Digits& d) {
  if (isZero(d)) return 0.0;
  QByteArray text;
  if (d.negative) text.append('-');
  text.append(d.digits.left(1));
  if (d.digits.size() > 1) text.append('.').append(d.digits.mid(1));
  text.append('e').append(QByteArray::number(d.exponent));
  return strtodC(text.constData(), nullptr);
}

QString plainText(const Digits& d) {
  if (isZero(d)) return QStringLiteral("0");
  const QString digits = QString::fromLatin1(d.digits);
  const int n = int(digits.size());
  const int point = d.exponent + 1;  // digits before the decimal point
  QString out;
  if (d.negative) out.append(QLatin1Char('-'));
  if (point <= 0) {
    out.append(QLatin1String("0.")).append(QString(-point, QLatin1Char('0'))).append(digits);
  } else if (point >= n) {
    out.append(digits).append(QString(point - n, QLatin1Char('0')));
  } else {
    out.append(digits.left(point)).append(QLatin1Char('.')).append(digits.mid(point));
  }
  return out;
}

QString plainText(double value, int maxDecimals) {
  return plainText(rounded(fromDouble(value), maxDecimals, Halves::AwayFromZero));
}

QString exponentText(const Digits& d, bool plusSign, int minExponentDigits) {
  QString out;
  if (d.negative) out.append(QLatin1Char('-'));
  out.append(QLatin1Char(d.digits[0]));
  if (d.digits.size() > 1) out.append(QLatin1Char('.')).append(QString::fromLatin1(d.digits.mid(1)));
  out.append(QLatin1Char('E'));
  const int e = isZero(d) ? 0 : d.exponent;
  if (e < 0)
    out.append(QLatin1Char('-'));
  else if (plusSign)
    out.append(QLatin1Char('+'));
  QString x = QString::number(e < 0 ? -qint64(e) : qint64(e));
  while (x.size() < minExponentDigits) x.prepend(QLatin1Char('0'));
  return out.append(x);
}

QString fixedText(const Digits& d, int decimals) {
  const int point = isZero(d) ? 1 : d.exponent + 1;  // digits before the point
  QByteArray all;  // the digits from the first integer place to the last fraction place
  if (point <= 0) {
    all = QByteArray(1 - point, '0') + d.digits;
  } else {
    all = d.digits;
    if (all.size() < point) all.append(QByteArray(point - all.size(), '0'));
  }
  const int intDigits = point <= 0 ? 1 : point;
  const qsizetype want = qsizetype(intDigits) + qMax(decimals, 0);
  if (all.size() < want) all.append(QByteArray(want - all.size(), '0'));
  all.truncate(want);
  QString out;
  bool nonZero = false;
  for (char c : all) nonZero = nonZero || c != '0';
  if (d.negative && nonZero) out.append(QLatin1Char('-'));
  out.append(QString::fromLatin1(all.left(intDigits)));
  if (decimals > 0) out.append(QLatin1Char('.')).append(QString::fromLatin1(all.mid(intDigits)));
  return out;
}

Digits rounded(const Digits& d, int decimals, Halves halves) {
  if (isZero(d)) return d;
  const qint64 keep = qint64(d.exponent) + 1 + decimals;  // significant digits that stay
  if (keep >= d.digits.size()) return d;
  if (keep < 0) return zero();
  const char next = d.digits[keep];
  bool up = next > '5' || (next == '5' && halves == Halves::AwayFromZero);
  if (next == '5' && halves == Halves::ToEven) {
    // Digits carry no trailing zeros: anything after the 5 makes it more than a half.
    const bool odd = keep > 0 && (d.digits[keep - 1] - '0') % 2 == 1;
    up = d.digits.size() > keep + 1 || odd;
  }
  Digits out{d.negative, d.digits.left(keep), d.exponent};
  if (up) {
    qsizetype i = out.digits.size() - 1;
    for (; i >= 0 && out.digits[i] == '9'; --i) out.digits[i] = '0';
    if (i >= 0) {
      out.digits[i] = char(out.digits[i] + 1);
    } else {
      out.digits.prepend('1');
      ++out.exponent;
    }
  }
  while (out.digits.size() > 1 && out.digits.endsWith('0')) out.digits.chop(1);
  if (out.digits.isEmpty() || out.digits == "0") return zero();
  return out;
}

bool readNumber(const QByteArray& text, double* out) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  qsizetype digits = 0;
  for (; i < n && isDigit(text[i]); ++i) ++digits;
  if (i < n && text[i] == '.')
    for (++i; i < n && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const qsizetype start = i;
    while (i < n && isDigit(text[i])) ++i;
    if (i == start) return false;
  }
  if (i != n) return false;
  *out = strtodC(text.constData(), nullptr);
  return true;
}

}  // namespace decimal15
