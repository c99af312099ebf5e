#include "reports/MyCalcExp_Script.h"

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

}  // namespace

bool ScriptEvalNumber(const QString& expression, double& value) {
  // One number: the script would give it back as it is, so it is not asked.
  double plain = 0;
  if (PlainNumber(expression, plain)) {
    value = RoundToDecimals(plain, 8);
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
