#pragma once
// The four operations with brackets, evaluated on text as users type it (the
// calculator's lines, the formulas of the batch fetch into a voucher). Each
// evaluated part is replaced by its value written as text; parts that are
// not plain numbers (names, references) stay, so a pure expression gives a
// number and anything else a partly simplified expression.
//
// Values are written back in plain decimal form with at most 15 significant
// digits and never in exponent form, so that the evaluator reads its own
// intermediate results back correctly.

#include <QString>

// Normalises, checks and evaluates. An empty expression gives true and an
// empty result. False when the check fails (its message in errorText) or the
// arithmetic fails, e.g. a division by zero ("四则运算出现错误"); resultText
// then holds the normalised expression.
bool EvalArithmetic(const QString& expression, QString& resultText, QString& errorText);

// Removes blanks, turns full-width brackets, operators and digits into their
// half-width forms, collapses a run of signs into one (two minus signs make a
// plus) and doubled "*" or "/" into one.
QString NormalizeArithmetic(const QString& expression);

// Bracket counts, illegal operator pairs and what may follow ")" (one of
// afterClose; report formulas also allow "," and the comparisons).
bool CheckArithmetic(const QString& expression, QString& errorText, QStringView afterClose = u")*+-/");

// Evaluates the innermost bracket groups first, then the rest. A group whose
// value is not a number, or that follows a name, keeps its brackets. When an
// arithmetic error stops the evaluation, *failed is set (when given) and the
// text reached so far is returned.
QString EvalBrackets(const QString& expression, bool* failed = nullptr);

// Evaluates "*" and "/" from left to right until an operand is not a number.
// False on an arithmetic error (division by zero, overflow), resultText then
// being the expression unchanged.
bool EvalMulDiv(const QString& expression, QString& resultText);

// Evaluates "+" and "-" between numbers from left to right and skips those
// next to anything else. *failed (when given) is set when a number cannot be
// read or the sum overflows; the text reached so far is returned.
QString EvalAddSub(const QString& expression, bool* failed = nullptr);
