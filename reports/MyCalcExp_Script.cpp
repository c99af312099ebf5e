#include "reports/MyCalcExp_Script.h"

#include <charconv>
#include <cmath>

#include "foundation/MyStrUtils.h"
#include "platform/db/JetValue.h"
#include "platform/os/Decimal15.h"
#include "platform/script/ScriptSandbox.h"
#include "reports/MyFuns_Calc.h"

namespace {

const script::SandboxLimits& Limits() {
  static const script::SandboxLimits limits = [] {
    script::SandboxLimits l;
    l.allowedCharacters = QStringLiteral("0123456789.+-*/()<>=!");
    l.maxLength = 20000;
    l.timeLimitMs = 2000;
    return l;
  }();
  return limits;
}

bool IsComparison(QChar c) {
  return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!');
}

// A written comparison in its JavaScript form; empty for a run of comparison
// characters that is none of them.
QString ScriptOperator(const QString& op) {
  if (op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=") ||
      op == QLatin1String(">=") || op == QLatin1String("!="))
    return op;
  if (op == QLatin1String("<>")) return QStringLiteral("!=");
  if (op == QLatin1String("=") || op == QLatin1String("==")) return QStringLiteral("==");
  return {};
}

// A side's value as the own evaluator works it out; false when it fails or
// is no number.
bool SideNumber(const QString& side, QString& number) {
  QString reduced;
  if (!EvalFormulaArithmetic(side, reduced)) return false;
  double v = 0;
  if (!jetdb::parseNumber(reduced, &v)) return false;
  number = FormulaNumberText(v);
  return true;
}

// A number as a formula's text holds it after its calls were replaced: an
// optional minus, digits without a leading zero, optional decimals; a
// negative one may stand in brackets. Such a text is its own value.
bool PlainNumber(QStringView text, double& value) {
  if (text.size() > 2 && text.front() == QLatin1Char('(') && text.back() == QLatin1Char(')'))
    text = text.mid(1, text.size() - 2);
  qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  const qsizetype digits = i;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
  if (i == digits || (text[digits] == QLatin1Char('0') && i - digits > 1)) return false;
  if (i < text.size() && text[i] == QLatin1Char('.')) {
    const qsizetype fraction = ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
    if (i == fraction) return false;
  }
  return i == text.size() && decimal15::readNumber(text.toLatin1(), &value) && std::isfinite(value);
}

// The narrow shape of arithmetic whose value is known without the script:
// numbers, the four operations, signs and brackets. Each step is done in
// doubles in the script's order, so the value is the script's to the bit.
// Anything the script would read otherwise ("--", "**", "//" or "/*", a
// number with a leading zero, a number followed by a bracket) or refuse is
// left to the script.
class PlainArithmeticParser {
 public:
  explicit PlainArithmeticParser(QStringView text) : m_text(text) {}

  std::optional<double> run() {
    for (qsizetype i = 0; i + 1 < m_text.size(); ++i) {
      const char16_t a = m_text[i].unicode(), b = m_text[i + 1].unicode();
      if ((a == b && (a == '+' || a == '-' || a == '*' || a == '/')) || (a == '/' && b == '*')) return {};
    }
    double v = 0;
    if (!sum(v, 0) || m_pos != m_text.size()) return {};
    return v;
  }

 private:
  static constexpr int kMaxDepth = 64;  // deeper brackets go to the script

  bool at(char16_t c) const { return m_pos < m_text.size() && m_text[m_pos].unicode() == c; }

  bool sum(double& v, int depth) {
    if (!product(v, depth)) return false;
    while (at(u'+') || at(u'-')) {
      const bool plus = at(u'+');
      ++m_pos;
      double r = 0;
      if (!product(r, depth)) return false;
      v = plus ? v + r : v - r;
    }
    return true;
  }

  bool product(double& v, int depth) {
    if (!sign(v, depth)) return false;
    while (at(u'*') || at(u'/')) {
      const bool times = at(u'*');
      ++m_pos;
      double r = 0;
      if (!sign(r, depth)) return false;
      v = times ? v * r : v / r;
    }
    return true;
  }

  bool sign(double& v, int depth) {
    if (at(u'+') || at(u'-')) {
      const bool minus = at(u'-');
      ++m_pos;
      if (depth >= kMaxDepth || !sign(v, depth + 1)) return false;
      if (minus) v = -v;
      return true;
    }
    if (at(u'(')) {
      ++m_pos;
      if (depth >= kMaxDepth || !sum(v, depth + 1) || !at(u')')) return false;
      ++m_pos;
      return true;
    }
    return number(v);
  }

  // Digits with an optional point and decimals, or a point and decimals; a
  // leading zero only alone before the point.
  bool number(double& v) {
    const qsizetype start = m_pos;
    auto digits = [this] {
      const qsizetype from = m_pos;
      while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') ++m_pos;
      return m_pos - from;
    };
    const qsizetype whole = digits();
    if (whole > 1 && m_text[start] == u'0') return false;
    qsizetype decimals = 0;
    if (at(u'.')) {
      ++m_pos;
      decimals = digits();
    }
    if (whole == 0 && decimals == 0) return false;
    const QByteArray latin = m_text.mid(start, m_pos - start).toLatin1();
    // A literal beyond the doubles' range is left to the script.
    const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
    return ec == std::errc() && end == latin.constData() + latin.size();
  }

  QStringView m_text;
  qsizetype m_pos = 0;
};

}  // namespace

std::optional<double> PlainArithmeticNumber(QStringView expression) {
  return PlainArithmeticParser(expression).run();
}

bool ScriptEvalNumber(const QString& expression, double& value) {
  // One number: the script would give it back as it is, so it is not asked.
  double plain = 0;
  if (PlainNumber(expression, plain)) {
    value = RoundToDecimals(plain, 8);
    return true;
  }
  // Plain arithmetic: the value the script would give, without an engine.
  if (const std::optional<double> known = PlainArithmeticNumber(expression)) {
    if (!std::isfinite(*known)) return false;  // the script's Infinity or NaN is no number either
    value = RoundToDecimals(*known == 0 ? 0.0 : *known, 8);
    return true;
  }
  const script::SandboxResult r = script::evaluateSandboxed(expression, Limits());
  if (!r.ok) return false;
  double v = 0;
  if (!jetdb::parseNumber(r.text, &v) || !std::isfinite(v)) return false;
  value = RoundToDecimals(v, 8);
  return true;
}

bool ScriptEvalBoolean(const QString& expression, bool& value) {
  const script::SandboxResult r = script::evaluateSandboxed(expression, Limits());
  if (!r.ok) return false;
  value = r.boolean;
  return true;
}

bool ScriptCondition(const QString& condition, QString& script) {
  // The comparisons, rewritten; where the one comparison outside brackets is.
  QString out;
  int depth = 0, comparisons = 0;
  qsizetype opStart = -1, opEnd = -1;
  QString op;
  for (qsizetype i = 0; i < condition.size();) {
    const QChar c = condition[i];
    if (!IsComparison(c)) {
      if (c == QLatin1Char('(')) ++depth;
      if (c == QLatin1Char(')')) --depth;
      out.append(c);
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < condition.size() && IsComparison(condition[j])) ++j;
    const QString written = ScriptOperator(condition.mid(i, j - i));
    if (written.isEmpty()) return false;
    if (depth == 0) {
      ++comparisons;
      opStart = i;
      opEnd = j;
      op = written;
    }
    out.append(written);
    i = j;
  }
  script = out;
  if (comparisons != 1 || opStart == 0 || opEnd == condition.size()) return true;
  QString left, right;
  if (!SideNumber(condition.left(opStart), left) || !SideNumber(condition.mid(opEnd), right)) {
    // A side that is no plain arithmetic goes to the script as written; one
    // whose arithmetic fails makes the condition fail.
    QString ignored;
    if (!EvalFormulaArithmetic(condition.left(opStart), ignored) ||
        !EvalFormulaArithmetic(condition.mid(opEnd), ignored))
      return false;
    return true;
  }
  script = left + op + right;
  return true;
}
