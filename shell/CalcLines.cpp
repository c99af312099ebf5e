#include "shell/CalcLines.h"

#include <cmath>

#include "foundation/MyArith.h"
#include "foundation/MyStrUtils.h"
#include "platform/os/Decimal15.h"

namespace {

bool readNumber(const QString& text, double* value) {
  return !text.isEmpty() && decimal15::readNumber(text.toLatin1(), value) && std::isfinite(*value);
}

bool isOperator(QChar c) {
  return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

}  // namespace

QString CalcLineResult(const QString& input, QString* errorText) {
  QString result, error;
  const bool ok = EvalArithmetic(input.trimmed(), result, error);
  if (!result.isEmpty() && isOperator(result.back())) result.chop(1);
  double value = 0;
  if (ok && readNumber(result, &value)) result = decimal15::plainText(RoundToDecimals(value, 4));
  if (errorText) *errorText = error;
  return result;
}

CalcSheet CalculateLines(const QStringList& inputs) {
  CalcSheet sheet;
  QString firstRefusal;
  QString expression;
  for (const QString& input : inputs) {
    QString error;
    const QString result = input.trimmed().isEmpty() ? QString() : CalcLineResult(input, &error);
    sheet.lineResults << result;
    if (firstRefusal.isEmpty()) firstRefusal = error;
    if (!result.isEmpty()) expression += result + QLatin1Char('+');
  }
  if (expression.endsWith(QLatin1Char('+'))) expression.chop(1);
  sheet.resultText = CalcLineResult(expression, &sheet.errorText);
  // Lines refused one by one may still add up, as "(1" and "2)" do; their
  // total is no answer either.
  if (sheet.errorText.isEmpty()) sheet.errorText = firstRefusal;
  return sheet;
}

bool CalcCharAllowed(int column, QChar ch) {
  static const QString inputChars = QStringLiteral("0123456789()*+-./&");
  static const QString resultChars = QStringLiteral("&(.");
  if (column == 1) return inputChars.contains(ch);
  if (column == 2) return resultChars.contains(ch);
  return false;
}

bool CalcTargetSends(int target) { return target < 3 || target == 9; }

QStringList CalcHelpLines(int target) {
  QStringList lines{QStringLiteral("1)最左侧每行可以是一个数字"),
                    QStringLiteral("　也可以是一个四则运算式"),
                    QStringLiteral("　回车或 ↓换行或增加一行"),
                    QStringLiteral("　举例（可以这么输入）："),
                    QStringLiteral("　5"),
                    QStringLiteral("　-2"),
                    QStringLiteral("　-2+1"),
                    QStringLiteral("　(600-10*2)*0.01"),
                    QString(),
                    QStringLiteral("2)ESC　隐去计算器，"),
                    QStringLiteral("　=　　再现计算器。")};
  if (CalcTargetSends(target))
    lines << QString() << QStringLiteral("3)Alt+S、 或") << QStringLiteral("　在最后一行为空时回车，")
          << QStringLiteral("　都可以将最终结果送回来处");
  return lines;
}

bool CalcRoundedTotal(const QString& total, int decimals, QString* text) {
  double value = 0;
  if (!readNumber(total.trimmed(), &value)) return false;
  const decimal15::Digits d =
      decimal15::rounded(decimal15::fromDouble(value), decimals, decimal15::Halves::ToEven);
  double v = decimal15::toDouble(d);
  if (v == 0) v = 0;  // no "-0"
  *text = decimal15::plainText(v);
  return true;
}
