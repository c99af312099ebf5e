#include "foundation/MyArith.h"

#include <cmath>

#include "platform/os/Decimal15.h"

namespace {

// Bracket groups that must keep their brackets are held in these while the
// evaluation goes on, so that they are not evaluated again.
constexpr QChar kOpenHeld = QLatin1Char('\n');
constexpr QChar kCloseHeld = QLatin1Char('\r');

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

// Length of the longest prefix of s that reads as a whole number (optional
// sign, digits with an optional decimal point, optional exponent); 0 when
// there is none.
qsizetype numberPrefix(QStringView s, bool allowSign) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (allowSign && i < n && isSign(s[i])) ++i;
  const qsizetype intStart = i;
  while (i < n && isDigit(s[i])) ++i;
  const qsizetype intDigits = i - intStart;
  if (i < n && s[i] == QLatin1Char('.')) {
    qsizetype j = i + 1;
    while (j < n && isDigit(s[j])) ++j;
    if (intDigits > 0 || j > i + 1) i = j;
  }
  if (i == intStart) return 0;
  qsizetype end = i;
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    if (j < n && isSign(s[j])) ++j;
    qsizetype k = j;
    while (k < n && isDigit(s[k])) ++k;
    if (k > j) end = k;
  }
  return end;
}

bool isNumber(QStringView s) { return !s.isEmpty() && numberPrefix(s, true) == s.size(); }

double toNumber(QStringView s, bool* ok) {
  if (!isNumber(s)) {
    *ok = false;
    return 0;
  }
  QString t = s.toString();
  if (t.endsWith(QLatin1Char('.'))) t.append(QLatin1Char('0'));
  return t.toDouble(ok);
}

// Start of the longest number (without a sign) that ends where before ends; -1 when none.
qsizetype leftOperandStart(QStringView before) {
  for (qsizetype k = 0; k < before.size(); ++k)
    if (numberPrefix(before.mid(k), false) == before.size() - k) return k;
  return -1;
}

QString valueText(double v) { return decimal15::plainText(v); }

// Joins prefix and a value that may carry a sign. When prefix ends with a
// sign of its own the two become one: two minus signs make a plus, so that
// 1-(-2) is 1+2 and 3*-2 after a minus is a plus.
QString joinSigned(QString prefix, const QString& value) {
  if (value.isEmpty() || !isSign(value[0]) || prefix.isEmpty() || !isSign(prefix.back()))
    return prefix + value;
  const bool minus = (prefix.back() == QLatin1Char('-')) != (value[0] == QLatin1Char('-'));
  prefix.chop(1);
  if (minus) return prefix + QLatin1Char('-') + value.mid(1);
  if (prefix.isEmpty()) return value.mid(1);
  return prefix + QLatin1Char('+') + value.mid(1);
}

// A segment of the addition pass counts as a number when it holds only
// blanks, "." and digits.
bool numericSegment(QStringView s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c != QLatin1Char(' ') && c != QLatin1Char('.') && !isDigit(c)) return false;
  return true;
}

}  // namespace

QString NormalizeArithmetic(const QString& expression) {
  QString s;
  s.reserve(expression.size());
  for (QChar c : expression) {
    switch (c.unicode()) {
      case ' ':
      case 0x3000:  // full-width blank
        continue;
      case '[':
      case '{':
      case 0xFF08:  // （
        c = QLatin1Char('(');
        break;
      case ']':
      case '}':
      case 0xFF09:  // ）
        c = QLatin1Char(')');
        break;
      case 0xFF0C:  // ，
        c = QLatin1Char(',');
        break;
      case 0x201C:  // “
      case 0x201D:  // ”
        c = QLatin1Char('"');
        break;
      case 0x2018:  // ‘
      case 0x2019:  // ’
        c = QLatin1Char('\'');
        break;
      case 0xFF0B:  // ＋
        c = QLatin1Char('+');
        break;
      case 0xFF0D:  // －
        c = QLatin1Char('-');
        break;
      case 0x00D7:  // ×
        c = QLatin1Char('*');
        break;
      default:
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
        break;
    }
    s.append(c);
  }

  // A run of signs is one sign: minus when it holds an odd number of minus signs.
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    if (!isSign(s[i])) {
      out.append(s[i++]);
      continue;
    }
    bool minus = false;
    for (; i < s.size() && isSign(s[i]); ++i)
      if (s[i] == QLatin1Char('-')) minus = !minus;
    out.append(minus ? QLatin1Char('-') : QLatin1Char('+'));
  }
  while (out.contains(QLatin1String("**"))) out.replace(QLatin1String("**"), QLatin1String("*"));
  while (out.contains(QLatin1String("//"))) out.replace(QLatin1String("//"), QLatin1String("/"));
  return out;
}

bool CheckArithmetic(const QString& expression, QString& errorText, QStringView afterClose) {
  if (expression.count(QLatin1Char('(')) != expression.count(QLatin1Char(')'))) {
    errorText = QStringLiteral("括号不匹配");
    return false;
  }
  static const char* const kIllegal[] = {"(*", "(/", "*)", "/)", "+)", "-)", "+*", "+/",
                                         "-*", "-/", "*+", "*-", "*/", "/+", "/-", "/*"};
  for (const char* pair : kIllegal) {
    if (expression.contains(QLatin1String(pair))) {
      errorText =
          QStringLiteral("非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  */  /+  /-  /*");
      return false;
    }
  }
  for (qsizetype i = 0; i + 1 < expression.size(); ++i) {
    if (expression[i] != QLatin1Char(')')) continue;
    const QChar next = expression[i + 1];
    if (!afterClose.contains(next)) {
      errorText = QStringLiteral("非法字串：\r)") + next;
      return false;
    }
  }
  return true;
}

bool EvalMulDiv(const QString& expression, QString& resultText) {
  QString s = expression;
  for (qsizetype i = 1; i < s.size(); ++i) {
    const QChar op = s[i];
    if (op != QLatin1Char('*') && op != QLatin1Char('/')) continue;
    const QStringView before = QStringView(s).left(i);
    const qsizetype leftStart = leftOperandStart(before);
    if (leftStart < 0) break;
    const qsizetype rightLength = numberPrefix(QStringView(s).mid(i + 1), true);
    if (rightLength == 0) break;
    bool okLeft = false, okRight = false;
    const double left = toNumber(before.mid(leftStart), &okLeft);
    const double right = toNumber(QStringView(s).mid(i + 1, rightLength), &okRight);
    if (!okLeft || !okRight || (op == QLatin1Char('/') && right == 0)) {
      resultText = expression;
      return false;
    }
    const double v = op == QLatin1Char('*') ? left * right : left / right;
    if (!std::isfinite(v)) {
      resultText = expression;
      return false;
    }
    s = joinSigned(s.left(leftStart), valueText(v)) + s.mid(i + 1 + rightLength);
    i = 0;  // again from the start
  }
  resultText = s;
  return true;
}

QString EvalAddSub(const QString& expression, bool* failed) {
  QString s = expression;
  for (qsizetype i = 1; i < s.size(); ++i) {
    const QChar op = s[i];
    if (!isSign(op)) continue;
    qsizetype previous = i - 1;
    while (previous >= 0 && !isSign(s[previous])) --previous;
    const qsizetype leftStart = previous + 1;
    qsizetype rightEnd = i + 1;
    while (rightEnd < s.size() && !isSign(s[rightEnd])) ++rightEnd;
    const QStringView left = QStringView(s).mid(leftStart, i - leftStart);
    const QStringView right = QStringView(s).mid(i + 1, rightEnd - i - 1);
    if (previous < 0 && !(s[0] == QLatin1Char(' ') || s[0] == QLatin1Char('.') || isDigit(s[0]))) continue;
    if (!numericSegment(left) || !numericSegment(right)) continue;

    bool okLeft = false, okRight = false;
    double l = toNumber(left.trimmed(), &okLeft);
    const double r = toNumber(right.trimmed(), &okRight);
    if (!okLeft || !okRight) {
      if (failed) *failed = true;
      return s;
    }
    const bool negative = previous >= 0 && s[previous] == QLatin1Char('-');
    if (negative) l = -l;
    const double d = op == QLatin1Char('+') ? l + r : l - r;
    if (!std::isfinite(d)) {
      if (failed) *failed = true;
      return s;
    }
    QString prefix = s.left(negative ? previous : leftStart);
    QString value = valueText(d);
    if (!prefix.isEmpty()) {
      if (d == 0) {
        value.clear();
        if (!negative && prefix.endsWith(QLatin1Char('+'))) prefix.chop(1);
      } else if (d < 0 && !negative) {
        if (prefix.endsWith(QLatin1Char('+'))) prefix.chop(1);
      } else if (d > 0 && negative) {
        value.prepend(QLatin1Char('+'));
      }
    }
    s = prefix + value + s.mid(rightEnd);
    if (s.isEmpty()) s = QStringLiteral("0");
    i = 0;  // again from the start
  }
  return s;
}

QString EvalBrackets(const QString& expression, bool* failed) {
  QString s = expression;
  bool error = false;
  // Multiplication first, then addition; false on an arithmetic error.
  auto evaluate = [&error](const QString& text, QString& out) {
    if (!EvalMulDiv(text, out)) {
      error = true;
      return;
    }
    out = EvalAddSub(out, &error);
  };
  for (;;) {
    const qsizetype open = s.lastIndexOf(QLatin1Char('('));
    if (open < 0) {
      if (!s.contains(QLatin1Char(')'))) {
        QString out;
        evaluate(s, out);
        if (!error) s = out;
      }
      break;
    }
    const qsizetype close = s.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0 || close == open + 1) break;
    QString v;
    evaluate(s.mid(open + 1, close - open - 1), v);
    if (error) break;
    const bool afterName = open > 0 && !QStringLiteral("(*+-/").contains(s[open - 1]);
    if (!isNumber(v) || afterName) {
      s = s.left(open) + kOpenHeld + v + kCloseHeld + s.mid(close + 1);
    } else {
      s = joinSigned(s.left(open), v) + s.mid(close + 1);
    }
  }
  if (error && failed) *failed = true;
  s.replace(kOpenHeld, QLatin1Char('('));
  s.replace(kCloseHeld, QLatin1Char(')'));
  return s;
}

bool EvalArithmetic(const QString& expression, QString& resultText, QString& errorText) {
  resultText.clear();
  errorText.clear();
  const QString e = NormalizeArithmetic(expression);
  if (e.isEmpty()) return true;
  resultText = e;
  if (!CheckArithmetic(e, errorText)) return false;
  bool failed = false;
  const QString result = EvalBrackets(e, &failed);
  if (failed) {
    errorText = QStringLiteral("四则运算出现错误");
    return false;
  }
  resultText = result;
  return true;
}
