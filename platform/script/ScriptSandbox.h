#pragma once
// Evaluation of a short JavaScript expression that comes from outside (a
// workbook, a definition row): nothing of the expression reaches a file, the
// network, a process or the state of another evaluation.
//
//   script::SandboxLimits limits;                       // arithmetic and comparisons
//   const script::SandboxResult r = script::evaluateSandboxed("(2+3)*4>=20", limits);
//   if (r.ok && r.kind == script::ResultKind::Boolean) … r.boolean …
//
// Each call checks every character against the allow-list (and refuses the
// exponent operator "**") before anything runs, makes an engine of its own (a fresh global object) that it
// drops afterwards, runs the expression in strict mode (so "010" is refused, not read as octal) and
// interrupts it when it runs past the time limit.

#include <QString>

namespace script {

struct SandboxLimits {
  // Every character of the expression must be one of these. The default
  // allows numbers, the four operations, brackets, comparisons and the
  // logical operators, and no name: nothing can be looked up or assigned.
  QString allowedCharacters = QStringLiteral("0123456789.+-*/()<>=!&| ");
  int maxLength = 20000;   // characters
  int timeLimitMs = 2000;  // wall time of the evaluation
};

enum class ResultKind { Number, Boolean, Other };

struct SandboxResult {
  bool ok = false;
  ResultKind kind = ResultKind::Other;
  double number = 0;     // the value as a number (NaN for what is none)
  bool boolean = false;  // the value as a truth value
  QString text;          // the value as JavaScript writes it ("Infinity", "true", "12.5")
  QString error;         // why it failed: a refused character, a script error, the time limit
};

SandboxResult evaluateSandboxed(const QString& expression, const SandboxLimits& limits = {});

}  // namespace script
