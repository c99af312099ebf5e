#include "foundation/SheetCellText.h"

#include <cmath>

#include "platform/os/Decimal15.h"
#include "platform/sheets/Worksheet.h"

namespace {

// The code of a cell whose value text is not readable.
QString UnreadableCode(const sheets::Worksheet& sheet, int row, int column) {
  if (!sheet.isCalculated(row, column)) return SheetCellNotCalculated();
  const QString code = sheet.value(row, column).textValue().trimmed();
  return code.isEmpty() ? QStringLiteral("#N/A") : code;
}

}  // namespace

QString SheetCellNotCalculated() { return QStringLiteral("未计算"); }

QString SheetCellError(const sheets::Worksheet& sheet, int row, int column) {
  return sheet.value(row, column).isError() ? UnreadableCode(sheet, row, column) : QString();
}

QString SheetCellText(const sheets::Worksheet& sheet, int row, int column, QString* error) {
  if (error) error->clear();
  bool readable = true;
  const QString text = sheet.valueText(row, column, &readable);
  if (!readable) {
    if (error) *error = UnreadableCode(sheet, row, column);
    return {};
  }
  // Only a number shown with an exponent needs its value read again; a
  // text cell holding "1E5" stays the text it is.
  if (!text.contains(QLatin1Char('E'))) return text;
  const sheets::Value v = sheet.value(row, column);
  if (!v.isNumber() || !std::isfinite(v.toNumber())) return text;
  return decimal15::plainText(v.toNumber(), kCellTextPlaces);
}

QString SheetCellCodeNote(const QString& cell, const QString& code, const QString& verb) {
  if (code == SheetCellNotCalculated())
    return cell + QStringLiteral(" 的公式没有计算结果，请在电子表格程序中打开并保存后再") + verb +
           QStringLiteral("！");
  return cell + QStringLiteral(" 是错误值“") + code + QStringLiteral("”，无法") + verb + QStringLiteral("！");
}
