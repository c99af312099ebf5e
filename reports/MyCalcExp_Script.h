#pragma once
// The script route of report formulas: the arithmetic and comparisons left
// after the calls were replaced by their values, evaluated as JavaScript in
// the sandbox of platform/script (only digits, the point, the four
// operations, brackets and comparisons pass; an engine of its own for each
// evaluation; a time limit).

#include <QString>
#include <QStringView>
#include <optional>

// The expression's number, rounded to 8 decimals; false when the sandbox
// refuses or fails, or the result is no finite number. A lone number (a call
// replaced by its value) is its own value without starting an engine.
bool ScriptEvalNumber(const QString& expression, double& value);

// The value the script gives an expression of numbers, the four operations,
// signs and brackets, worked out in doubles as the script works it out
// (infinite or NaN as the script's would be); nothing for any other text,
// which only the script can judge.
std::optional<double> PlainArithmeticNumber(QStringView expression);

// The expression's truth value; false when the sandbox refuses or fails.
bool ScriptEvalBoolean(const QString& expression, bool& value);

// A condition of a conditional formula as the script evaluates it: the
// comparisons ">", "<", ">=", "<=", "<>" and "=" (also "==" and "!=") in
// their JavaScript form, and, when the condition is one comparison of two
// sides, each side worked out by the own evaluator first, so that amounts
// compare to the cent (100.1+200.2=300.3 holds). False for any other run of
// comparison characters, or a side whose arithmetic fails (a division by
// zero).
bool ScriptCondition(const QString& condition, QString& script);
