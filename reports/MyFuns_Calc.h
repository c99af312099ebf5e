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
#include <functional>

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
// digits in their half-width forms, and full-width letters too outside a
// call's arguments (which may name an item as it is written); "[" "{" and
// "]" "}" as brackets; a run of signs as one sign (an odd number of minus
// signs makes a minus); "**" and "//" as one operator.
QString NormalizeFormula(const QString& text);

// Bracket balance, the forbidden operator pairs and what may follow ")".
bool CheckFormulaSyntax(const QString& text, QString& errorText);

// Whether a formula (as written) holds what the language has no operator
// for, outside a call's arguments: "÷", "／", "^", the script's exponent
// "**", a name run into a number ("1e3", "5%", "2cw(1001,6)"), or a comma
// after a number outside a conditional formula ("1,000"). Such a formula is refused
// ("四则运算出现错误"): read on, it would give another number than the one
// meant.
bool WritesForeignOperator(const QString& formula);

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

// Appends a call's value to a text being substituted: a number in its
// formula form, a text as it is (and marked), nothing for an empty value.
void AppendCallValue(Substituted& out, const FormulaValue& value);

// The value of a substituted text by the own evaluator: a text as it
// stands, else its arithmetic worked out. False on an arithmetic error, or
// when the text is too long for the arithmetic.
bool OwnArithmeticValue(const Substituted& s, QString& valueText);

// The conditional form "cwif(condition,value-if-true,value-if-false)" as the
// whole formula: the condition's calls replaced and the condition evaluated
// in the script sandbox, then the chosen branch's calls replaced. Without
// exactly two separating commas the value is empty. False when the formula
// is not of this form or the condition cannot be evaluated.
bool EvaluateCwIf(FormulaContext& ctx, const QString& text, Substituted& out);

// Sequences: a formula that yields one value per account of the chart or
// per auxiliary item, so that a report lists every customer with its
// balance without a formula per row.
//
//   QStringList values; int count = 0; QString error;
//   ExpandAuxSequence(ctx, "辅助科目金额序列(1122,6)", values, 3000, count, error);
//   // true and error empty: count values, one per item, in values
//
// Each call whose name holds "序列" is rewritten with its parameters and
// evaluated once per row with the row's account code or item id as its first
// argument; every other call is evaluated once for all rows. A row whose call
// fails is "函数计算出错！", one whose arithmetic fails "四则运算出现错误".
// False with the error text when maxCount is below 0, the formula does not
// pass the syntax check or its arithmetic fails before the expansion, or a
// code in its parameters is none (letters and digits only).

inline constexpr char kSequenceBadCall[] = "（传入错误！）";
inline constexpr char kSequenceArithmeticFailed[] = "（四则运算出现错误）";
inline constexpr char kSequenceTooFewArguments[] = "参数太少";
// What stands for the row's code or id in a sequence call.
inline constexpr char kSequenceMarker[] = "此处转为真实辅助ID";
// Calls of a sequence formula, and the rows the fillers take.
inline constexpr int kMaxSequenceCalls = 100;
inline constexpr int kMaxSequenceRows = 3000;

// Progress of an expansion: before the first row and after each one, with
// "↑　正在提取：" and the formula upper-cased.
using SequenceProgress = std::function<void(const QString& label, int done, int total)>;

// Account sequences (会计科目代码序列, 名称序列, 方向序列, 金额序列 with the
// parameters 过滤科目, 取数级别, 取数代号, 取数月份 written name=value): the
// accounts of the chart by code, below the filter account (itself left out)
// and of the level or higher; at most maxCount + 1. count 0 when none passes.
bool ExpandAccountSequence(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                           int& count, QString& errorText, const SequenceProgress& progress = {});

// Auxiliary sequences (辅助科目名称序列, 备注序列, 计量单位序列 with a class word,
// rows and account codes; 金额序列, 数量序列, 单价序列 with an account, a fetch
// code, rows and account codes; each also 横向): the items of the class used
// in the last two years under the accounts, by class and pinyin code. True
// with "参数太少" when arguments are missing; one empty value for a class
// that is not known or has no item used.
bool ExpandAuxSequence(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                       int& count, QString& errorText, const SequenceProgress& progress = {});

// Second auxiliary sequences (the same names with the suffix 2 and the
// parameters 过滤科目, 过滤行数, 过滤年份, 科目代码 or 取数科目, 取数代号,
// 取数月份 written name=value): the items of every class used in the last one
// or two years under the filter accounts; one empty value when none.
bool ExpandAuxSequence2(FormulaContext& ctx, const QString& formula, QStringList& results, int maxCount,
                        int& count, QString& errorText, const SequenceProgress& progress = {});
