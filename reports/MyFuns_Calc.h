#pragma once
// The report formula engine: a formula as a user writes it in a report cell
// (without its leading "?") or an automatic-voucher line, turned into a value
// text or an error text against a formula context (FormulaContext.h).
//
//   QString value, error;
//   if (!EvaluateFormula(ctx, QStringLiteral("cw(1001,6)+cw(1002,6)"), value, error)) … error …
//
// The steps: normalise, check the brackets and operator pairs, work out the
// plain arithmetic (calls are left alone), replace each call by its value
// (or evaluate a conditional cwif formula), and finish the arithmetic, in the
// script sandbox when the formula names the account, flow or item functions,
// else (and whenever the script fails) with the own four-operations
// evaluator. A text value (a name, a unit, a date formula) is never passed
// through arithmetic: a formula that yields one gives it as it is.
//
// Formulas come from workbooks, that is from outside: their length, the
// number of calls and of arguments are bounded, and the time of each step
// with them.

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/FormulaContext.h"

// The messages of the engine.
inline constexpr char kBracketsUnbalanced[] = "括号不匹配";
inline constexpr char kArithmeticFailed[] = "四则运算出现错误";
inline constexpr char kCallsFailed[] = "函数计算出现错误";
inline constexpr char kCallFailedValue[] = "函数计算出错！";
inline constexpr char kFormulaTooLong[] = "公式太长";

// Limits of a formula (after normalisation), its calls and their arguments.
inline constexpr int kMaxFormulaLength = 4000;
inline constexpr int kMaxFormulaCalls = 500;
inline constexpr int kMaxCallArguments = 200;

// The value of one call: nothing (an unknown name), a number or a text.
struct FormulaValue {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  QString text;

  static FormulaValue ofNumber(double v) { return {Kind::Number, v, {}}; }
  static FormulaValue ofText(const QString& t) { return {Kind::Text, 0, t}; }
  // The value text: a number in its general decimal form, a text as it is.
  QString valueText() const;
};

// A number as it goes into a formula's text for further arithmetic: plain
// decimals without exponent, a negative number in brackets so that
// "a-b" with b below zero stays a subtraction.
QString FormulaNumberText(double v);

// The whole pipeline. True with the value (possibly empty), false with the
// error text.
bool EvaluateFormula(FormulaContext& ctx, const QString& formula, QString& valueText, QString& errorText);

// The canonical form: blanks, line breaks and other control characters
// removed; full-width brackets, comma, quotes, operators, comparisons and
// digits in their half-width forms; "[" "{" and "]" "}" as brackets; a run
// of signs as one sign (an odd number of minus signs makes a minus); "**"
// and "//" as one operator.
QString NormalizeFormula(const QString& text);

// Bracket balance, the forbidden operator pairs and what may follow ")".
bool CheckFormulaSyntax(const QString& text, QString& errorText);

// Works out every bracketed or whole numeric part, leaving calls as they
// are; false on an arithmetic error (a division by zero).
bool EvalFormulaArithmetic(const QString& text, QString& result);

// Where the calls of a formula lie: from the start, each character that is
// a bracket, an operator, a point, a digit or (with skipComparisons) one of
// "<", "=", ">" is passed over; any other begins a call that runs up to and
// including the next ")" (or to the end).
struct FormulaCall {
  qsizetype start = 0;
  qsizetype length = 0;
};
QList<FormulaCall> ScanFormulaCalls(QStringView text, bool skipComparisons = true, int maxCalls = -1);

// The text with its calls replaced by their values. hasText tells that a
// text value went in; a call that failed makes the whole text
// "函数计算出错！" (a text). False for more calls than the limit, or when the
// values make the text longer than 20,000 characters.
struct Substituted {
  QString text;
  bool hasText = false;
};
bool SubstituteFunctionCalls(FormulaContext& ctx, const QString& text, Substituted& out);

// One call ("name(arg,arg,…)") to its value: the name upper-cased, the
// arguments split at "," with every quote dropped. An unknown name gives an
// empty value. False when the function fails or the call has more than 200
// arguments.
bool CallFormulaFunction(FormulaContext& ctx, const QString& callText, FormulaValue& value);

// The conditional form "cwif(condition,value-if-true,value-if-false)" as the
// whole formula: the condition's calls replaced and the condition evaluated
// in the script sandbox, then the chosen branch's calls replaced. Without
// exactly two separating commas the value is empty. False when the formula
// is not of this form or the condition cannot be evaluated.
bool EvaluateCwIf(FormulaContext& ctx, const QString& text, Substituted& out);
