#include "foundation/AmountText.h"

#include <algorithm>

#include "foundation/MessageFacade.h"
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

namespace {

// The plain form of a character of a typed or pasted number; a null
// character for one that is dropped.
QChar plainChar(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QChar(char16_t(u'0' + (u - 0xFF10)));  // full-width digits
  switch (u) {
    case 0xFF0E:  // ．
      return QLatin1Char('.');
    case 0xFF0D:  // －
    case 0x2212:  // minus sign
      return QLatin1Char('-');
    case 0xFF0B:  // ＋
      return QLatin1Char('+');
    case u',':
    case 0xFF0C:  // ，
    case 0x200B:  // zero-width space
    case 0xFEFF:  // byte-order mark
      return QChar();
    default:
      break;
  }
  if (c.isSpace()) return QChar();
  return c;
}

bool isPlainNumber(const QString& t) {
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  int digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9')
      ++digits;
    else if (t[i] == u'.' && points == 0)
      ++points;
    else
      return false;
  }
  return digits > 0;
}

}  // namespace

bool CleanAmountText(const QString& text, QString* cleaned) {
  QString t;
  t.reserve(text.size());
  for (const QChar ch : text) {
    const QChar p = plainChar(ch);
    if (!p.isNull()) t.append(p);
  }
  *cleaned = t;
  if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+")) return true;
  return isPlainNumber(t);
}

bool RoundNumberText(const QString& plain, int decimals, QString* rounded) {
  if (!isPlainNumber(plain)) {
    *rounded = plain;
    return plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String("+");
  }
  decimals = std::max(decimals, 0);
  QString t = plain;
  const bool negative = t.startsWith(u'-');
  if (negative || t.startsWith(u'+')) t.remove(0, 1);
  const qsizetype point = t.indexOf(u'.');
  QString whole = point < 0 ? t : t.left(point);
  if (whole.isEmpty()) whole = QStringLiteral("0");
  const QString fraction = point < 0 ? QString() : t.mid(point + 1);
  // The places kept, rounded at the last one (a half away from zero) on the
  // digits as written, not on a binary value near them.
  const bool up = fraction.size() > decimals && fraction.at(decimals) >= u'5';
  QString digits = whole + fraction.left(decimals).leftJustified(decimals, u'0');
  if (up) {
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i) digits[i] = u'0';
    if (i < 0)
      digits.prepend(u'1');
    else
      digits[i] = QChar(char16_t(digits[i].unicode() + 1));
  }
  qsizetype first = 0;
  while (first < digits.size() - decimals - 1 && digits[first] == u'0') ++first;
  digits = digits.mid(first);
  QString out = decimals > 0 ? digits.left(digits.size() - decimals) + u'.' + digits.right(decimals) : digits;
  const bool zero = std::none_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
  if (negative && !zero) out.prepend(u'-');
  *rounded = out;
  // Every place down to the last decimal counts, so that all figures up to
  // the limit keep their last place, in sums too.
  qsizetype significant = digits.size();
  for (qsizetype i = 0; i < digits.size() && digits[i] == u'0'; ++i) --significant;
  return significant <= 15;
}

bool NumberKeepsDigits(const QString& plain, int decimals) {
  QString rounded;
  return RoundNumberText(plain, decimals, &rounded);
}

QString AmountLimitNote(int decimals) {
  if (decimals == 2)
    return QStringLiteral(
        "金额最多 13 位整数、2 位小数（不超过 9,999,999,999,999.99），更大的金额无法精确到分。");
  return QStringLiteral("数值最多 %1 位整数、%2 位小数，更大的数值无法精确保存。")
      .arg(15 - decimals)
      .arg(decimals);
}

bool AcceptFigureText(const QString& text, int decimals, bool typing, QString* cleaned) {
  QString plain;
  bool ok = CleanAmountText(text, &plain);
  QString whole = plain;
  if (!ok && typing && (plain.endsWith(u'.') || plain.endsWith(u'-'))) {
    whole.chop(1);
    ok = CleanAmountText(whole, &whole);
  }
  if (ok && NumberKeepsDigits(whole, decimals)) {
    *cleaned = plain;
    return true;
  }
  ShowMessage(QStringLiteral("所输入的数值为非法数值,请检查!") +
              (ok ? QStringLiteral("\n\n") + AmountLimitNote(decimals) : QString()));
  return false;
}

bool RefuseFigureKey(const QString& text, int selStart, int selLength, QChar& key, int decimals) {
  if (!key.isDigit()) return false;
  const QString after = text.left(selStart) + key + text.mid(selStart + selLength);
  QString cleaned;
  if (!CleanAmountText(after, &cleaned) || NumberKeepsDigits(cleaned, decimals)) return false;
  key = QChar();
  ShowMessage(QStringLiteral("所输入的数值为非法数值,请检查!") + QStringLiteral("\n\n") +
              AmountLimitNote(decimals));
  return true;
}

namespace {

// A plain figure ("-1234.5": digits, at most decimals places) read on its
// digits, as the general road below reads it; false leaves it to that road.
bool readPlainFigure(const QString& text, int decimals, TextFigure* out) {
  static constexpr qint64 kTens[5] = {1, 10, 100, 1000, 10000};
  if (decimals < 0 || decimals > 4) return false;
  const qsizetype n = text.size();
  qsizetype i = 0;
  const bool negative = n > 0 && text.at(0) == QLatin1Char('-');
  if (negative) ++i;
  const qint64 limit = qint64(1000000000000000) / kTens[decimals];  // 15 significant digits
  qint64 whole = 0;
  const qsizetype wholeFrom = i;
  for (; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
    whole = whole * 10 + (text.at(i).unicode() - '0');
    if (whole >= limit) return false;
  }
  if (i == wholeFrom) return false;
  qint64 fraction = 0;
  int places = 0;
  if (i < n) {
    if (text.at(i) != QLatin1Char('.')) return false;
    for (++i; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
      if (++places > decimals) return false;
      fraction = fraction * 10 + (text.at(i).unicode() - '0');
    }
    if (i < n || places == 0) return false;
  }
  const qint64 units = whole * kTens[decimals] + fraction * kTens[decimals - places];
  out->scaled = negative ? -units : units;
  // units is exact in a double, and one division rounds as reading the text does.
  out->value = units == 0 ? 0.0 : double(out->scaled) / double(kTens[decimals]);
  return true;
}

}  // namespace

bool ReadFigureText(const QString& text, int decimals, TextFigure* out) {
  *out = TextFigure{};
  if (text.isEmpty()) return true;
  if (readPlainFigure(text, decimals, out)) return true;
  *out = TextFigure{};
  QString plain, rounded;
  if (!CleanAmountText(text, &plain)) return false;
  if (!RoundNumberText(plain, decimals, &rounded)) return false;
  if (rounded.isEmpty() || rounded == QLatin1String("-") || rounded == QLatin1String("+")) return true;
  // The rounded text has exactly decimals places (or none): scale on its digits.
  const bool negative = rounded.startsWith(QLatin1Char('-'));
  QString digits = negative || rounded.startsWith(QLatin1Char('+')) ? rounded.mid(1) : rounded;
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  QString whole = dot < 0 ? digits : digits.left(dot);
  QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
  frac = frac.leftJustified(decimals, QLatin1Char('0'), true);
  bool ok = false;
  const qint64 scaled = QString(whole + frac).toLongLong(&ok);
  if (!ok) return false;
  out->scaled = negative ? -scaled : scaled;
  out->value = rounded.toDouble();
  return true;
}
