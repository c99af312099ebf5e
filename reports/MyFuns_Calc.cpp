#include "reports/MyFuns_Calc.h"

#include <QHash>
#include <cmath>

#include "foundation/MyArith.h"
#include "platform/db/JetValue.h"
#include "platform/os/Decimal15.h"
#include "reports/MyCalcExp_Script.h"

namespace {

// While the arithmetic runs, each call is held as this character followed by
// one character for its number (a noncharacter: no formula holds it, and
// NormalizeFormula drops it).
constexpr QChar kCallMark = QChar(0xFDD0);
constexpr char16_t kCallNumberBase = 0x4E00;
constexpr int kMaxMarkedCalls = 20000;

// The longest text the calls' values may make of a formula (the arithmetic
// passes take time with the square of the length).
constexpr int kMaxSubstitutedLength = 20000;

bool IsNoncharacter(char16_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF; }

bool SkippedByScan(QChar c, bool skipComparisons) {
  switch (c.unicode()) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
      return true;
    case '<':
    case '=':
    case '>':
      return skipComparisons;
    default:
      return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  }
}

// The formula's final arithmetic goes to the script when it names the
// account, flow or auxiliary-item functions.
bool TakesScriptRoute(const QString& normalized) {
  static const char* const kWords[] = {"cw",   "LEDGERLY", "流动",     "流入",
                                       "流出", "辅助金额", "辅助单价", "辅助数量"};
  for (const char* w : kWords)
    if (normalized.contains(QString::fromUtf8(w), Qt::CaseInsensitive)) return true;
  return false;
}

// A result of the arithmetic: a number in its general form, anything else as
// it is; false for a number beyond what a double holds.
bool ArithmeticValue(const QString& text, QString& value) {
  double v = 0;
  if (decimal15::readNumber(text.trimmed().toLatin1(), &v) && !std::isfinite(v)) return false;
  value = jetdb::parseNumber(text, &v) ? FormulaValue::ofNumber(v).valueText() : text;
  return true;
}

bool IsOpenBracket(char16_t u) { return u == '(' || u == '[' || u == '{' || u == 0xFF08; }
bool IsCloseBracket(char16_t u) { return u == ')' || u == ']' || u == '}' || u == 0xFF09; }

// A character the call scanner passes over, in its half-width or full-width
// form (before the brackets, operators and digits are normalised).
bool SkippedBeforeNormalising(char16_t u) {
  if (IsOpenBracket(u) || IsCloseBracket(u) || u == ' ' || u == 0x3000) return true;
  if (u >= 0xFF10 && u <= 0xFF19) return true;  // full-width digits
  switch (u) {
    case 0xFF0B:  // ＋
    case 0xFF0D:  // －
    case 0x00D7:  // ×
    case 0xFF1C:  // ＜
    case 0xFF1D:  // ＝
    case 0xFF1E:  // ＞
      return true;
    default:
      return u < 0x80 && SkippedByScan(QChar(u), true);
  }
}

char16_t HalfWidthLetter(char16_t u) {
  if (u >= 0xFF21 && u <= 0xFF3A) return char16_t(u'A' + (u - 0xFF21));
  if (u >= 0xFF41 && u <= 0xFF5A) return char16_t(u'a' + (u - 0xFF41));
  return u;
}

// The formula without control characters, with the comparisons in their
// half-width forms and the full-width letters of names (everything outside a
// call's arguments, which may be item names) in theirs.
QString MappedFormula(const QString& text) {
  enum class Part { Outside, Name, Arguments } part = Part::Outside;
  QString s;
  s.reserve(text.size());
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || IsNoncharacter(u)) continue;
    if (u == 0xFF1E)  // ＞
      u = '>';
    else if (u == 0xFF1C)  // ＜
      u = '<';
    else if (u == 0xFF1D)  // ＝
      u = '=';
    switch (part) {
      case Part::Outside:
        if (!SkippedBeforeNormalising(u)) part = Part::Name;
        break;
      case Part::Name:
        if (IsOpenBracket(u)) part = Part::Arguments;
        if (IsCloseBracket(u)) part = Part::Outside;
        break;
      case Part::Arguments:
        if (IsCloseBracket(u)) part = Part::Outside;
        break;
    }
    s.append(QChar(part == Part::Arguments ? u : HalfWidthLetter(u)));
  }
  return s;
}

bool IsDivisionOrPower(QChar c) {
  return c == QChar(0x00F7) || c == QChar(0xFF0F) || c == QLatin1Char('^') || c == QChar(0xFF3E);
}

}  // namespace

bool WritesForeignOperator(const QString& formula) {
  // The script's exponent, before the normalising makes it one "*".
  QString plain = MappedFormula(formula);
  plain.remove(QLatin1Char(' '));
  plain.remove(QChar(0x3000));
  plain.replace(QChar(0x00D7), QLatin1Char('*'));
  if (plain.contains(QLatin1String("**"))) return true;

  const QString f = NormalizeArithmetic(plain);
  // Only a conditional formula separates its parts by commas; elsewhere a
  // comma after a number cuts it ("1,000" read as 1).
  const bool conditional = f.contains(QLatin1String("cwif("), Qt::CaseInsensitive);
  qsizetype pos = 0;
  for (const FormulaCall& call : ScanFormulaCalls(f, true, kMaxMarkedCalls)) {
    for (qsizetype i = pos; i < call.start; ++i)
      if (IsDivisionOrPower(f[i])) return true;
    // A name run into a number: an exponent ("1e3"), a percent, a typo.
    const bool afterNumber =
        call.start > 0 && (f[call.start - 1].isDigit() || f[call.start - 1] == QLatin1Char('.'));
    if (afterNumber && !(conditional && f[call.start] == QLatin1Char(','))) return true;
    const QStringView text = QStringView(f).mid(call.start, call.length);
    const qsizetype open = text.indexOf(u'(');
    for (QChar c : open < 0 ? text : text.left(open))
      if (IsDivisionOrPower(c)) return true;
    pos = call.start + call.length;
  }
  for (qsizetype i = pos; i < f.size(); ++i)
    if (IsDivisionOrPower(f[i])) return true;
  return false;
}

QString FormulaValue::valueText() const {
  switch (kind) {
    case Kind::Number:
      return jetdb::numberText(number == 0 ? 0.0 : number);
    case Kind::Text:
      return text;
    case Kind::Empty:
      break;
  }
  return {};
}

QString FormulaNumberText(double v) {
  if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
  const QString plain = decimal15::plainText(v);
  return v < 0 ? QLatin1Char('(') + plain + QLatin1Char(')') : plain;
}

QString NormalizeFormula(const QString& text) { return NormalizeArithmetic(MappedFormula(text)); }

bool CheckFormulaSyntax(const QString& text, QString& errorText) {
  return CheckArithmetic(text, errorText, u")*+,-/<=>");
}

QList<FormulaCall> ScanFormulaCalls(QStringView text, bool skipComparisons, int maxCalls) {
  QList<FormulaCall> calls;
  qsizetype i = 0;
  while (i < text.size()) {
    if (SkippedByScan(text[i], skipComparisons)) {
      ++i;
      continue;
    }
    const qsizetype close = text.indexOf(u')', i);
    const qsizetype end = close < 0 ? text.size() : close + 1;
    calls.append({i, end - i});
    if (maxCalls >= 0 && calls.size() > maxCalls) break;  // the caller sees one too many
    i = end;
  }
  return calls;
}

bool EvalFormulaArithmetic(const QString& text, QString& result) {
  if (text.contains(kCallMark)) return false;
  const QList<FormulaCall> calls = ScanFormulaCalls(text, true, kMaxMarkedCalls);
  if (calls.size() > kMaxMarkedCalls) return false;
  QString marked;
  marked.reserve(text.size());
  qsizetype pos = 0;
  for (int n = 0; n < calls.size(); ++n) {
    marked += QStringView(text).mid(pos, calls[n].start - pos);
    marked += kCallMark;
    marked += QChar(char16_t(kCallNumberBase + n));
    pos = calls[n].start + calls[n].length;
  }
  marked += QStringView(text).mid(pos);

  bool failed = false;
  const QString reduced = EvalBrackets(marked, &failed);
  if (failed) return false;

  result.clear();
  result.reserve(reduced.size());
  for (qsizetype i = 0; i < reduced.size(); ++i) {
    if (reduced[i] != kCallMark) {
      result += reduced[i];
      continue;
    }
    const int n = i + 1 < reduced.size() ? int(reduced[i + 1].unicode()) - kCallNumberBase : -1;
    if (n < 0 || n >= calls.size()) return false;
    result += QStringView(text).mid(calls[n].start, calls[n].length);
    ++i;
  }
  return true;
}

bool SubstituteFunctionCalls(FormulaContext& ctx, const QString& text, Substituted& out) {
  out = {};
  const QList<FormulaCall> calls = ScanFormulaCalls(text, true, kMaxFormulaCalls);
  if (calls.size() > kMaxFormulaCalls) return false;
  QHash<QString, FormulaValue> known;  // a call written twice is worked out once
  qsizetype pos = 0;
  for (const FormulaCall& call : calls) {
    out.text += QStringView(text).mid(pos, call.start - pos);
    const QString callText = text.mid(call.start, call.length);
    const QString key = callText.toUpper();
    auto it = known.find(key);
    if (it == known.end()) {
      FormulaValue v;
      if (!CallFormulaFunction(ctx, callText, v)) {
        out.text = QString::fromUtf8(kCallFailedValue);
        out.hasText = true;
        return true;
      }
      it = known.insert(key, v);
    }
    AppendCallValue(out, *it);
    if (out.text.size() > kMaxSubstitutedLength) return false;
    pos = call.start + call.length;
  }
  out.text += QStringView(text).mid(pos);
  return out.text.size() <= kMaxSubstitutedLength;
}

void AppendCallValue(Substituted& out, const FormulaValue& value) {
  switch (value.kind) {
    case FormulaValue::Kind::Number:
      out.text += FormulaNumberText(value.number);
      break;
    case FormulaValue::Kind::Text:
      out.text += value.text;
      out.hasText = true;
      break;
    case FormulaValue::Kind::Empty:
      break;
  }
}

bool OwnArithmeticValue(const Substituted& s, QString& valueText) {
  if (s.hasText) {  // names, units, dates and the failure text stay as they are
    valueText = s.text;
    return true;
  }
  QString result;
  if (s.text.size() > kMaxSubstitutedLength || !EvalFormulaArithmetic(s.text, result)) return false;
  return ArithmeticValue(result, valueText);
}

bool EvaluateCwIf(FormulaContext& ctx, const QString& text, Substituted& out) {
  out = {};
  if (!text.startsWith(QLatin1String("cwif("), Qt::CaseInsensitive) || !text.endsWith(QLatin1Char(')')))
    return false;
  // The separating commas: those outside a bracketed part (one level: any
  // ")" closes it).
  QList<qsizetype> commas;
  bool open = false;
  for (qsizetype i = 5; i < text.size() - 1; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('('))
      open = true;
    else if (c == QLatin1Char(')'))
      open = false;
    else if (c == QLatin1Char(',') && !open)
      commas << i;
  }
  if (commas.size() != 2) return true;  // an empty value

  Substituted condition;
  if (!SubstituteFunctionCalls(ctx, text.mid(5, commas[0] - 5), condition) || condition.hasText) return false;
  QString script;
  bool holds = false;
  if (!ctx.scriptRoute || !ScriptCondition(condition.text, script) || !ScriptEvalBoolean(script, holds))
    return false;
  const QString branch = holds ? text.mid(commas[0] + 1, commas[1] - commas[0] - 1)
                               : text.mid(commas[1] + 1, text.size() - 2 - commas[1]);
  return SubstituteFunctionCalls(ctx, branch, out);
}

bool EvaluateFormula(FormulaContext& ctx, const QString& formula, QString& valueText, QString& errorText) {
  valueText.clear();
  errorText.clear();
  const QString f = NormalizeFormula(formula);
  if (f.isEmpty()) return true;
  if (f.size() > kMaxFormulaLength) {
    errorText = QString::fromUtf8(kFormulaTooLong);
    return false;
  }
  if (!CheckFormulaSyntax(f, errorText)) return false;
  if (WritesForeignOperator(formula)) {
    errorText = QString::fromUtf8(kArithmeticFailed);
    return false;
  }
  QString reduced;
  if (!EvalFormulaArithmetic(f, reduced)) {
    errorText = QString::fromUtf8(kArithmeticFailed);
    return false;
  }

  Substituted s;
  const bool ok = reduced.contains(QLatin1String("cwif("), Qt::CaseInsensitive)
                      ? EvaluateCwIf(ctx, reduced, s)
                      : SubstituteFunctionCalls(ctx, reduced, s);
  if (!ok) {
    errorText = QString::fromUtf8(kCallsFailed);
    return false;
  }
  double v = 0;
  if (!s.hasText && ctx.scriptRoute && TakesScriptRoute(f) && ScriptEvalNumber(s.text, v)) {
    valueText = FormulaValue::ofNumber(v).valueText();
    return true;
  }
  if (!OwnArithmeticValue(s, valueText)) {
    errorText = QString::fromUtf8(kArithmeticFailed);
    return false;
  }
  return true;
}
