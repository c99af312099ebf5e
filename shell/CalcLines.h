#pragma once
// What the calculator computes, without its window: each line's result, the
// total, the characters its two columns take, the help lines and the values
// it sends.

#include <QString>
#include <QStringList>

// The lines evaluated.
struct CalcSheet {
  QStringList lineResults;  // per line: its result, or the normalised input when refused
  QString resultText;       // the total
  // Why the total cannot be sent: the evaluator's refusal of the total or,
  // when the total passes, of the first refused line.
  QString errorText;
};

// One line (a number or a four-operations expression): its result with a
// trailing operator dropped, rounded to 4 decimals; the normalised input
// when the evaluator refuses it, with its reason in *errorText. Empty for an
// empty line.
QString CalcLineResult(const QString& input, QString* errorText = nullptr);

// Every line's result and the total of the non-empty results.
CalcSheet CalculateLines(const QStringList& inputs);

// Whether a typed character is taken: the input column takes digits,
// brackets, the four operators, "." and "&"; the result column only "&",
// "(" and ".". Other columns take nothing.
bool CalcCharAllowed(int column, QChar ch);

// Targets with a send: the voucher grid (0), the line dialog's quantity (1)
// and amount (2), and the caller's own (9).
bool CalcTargetSends(int target);

// The help memo's lines; the send hint only for targets that send.
QStringList CalcHelpLines(int target);

// The total rounded to decimals places, a half to the even neighbour, as
// plain number text; false when the total is not a number.
bool CalcRoundedTotal(const QString& total, int decimals, QString* text);
