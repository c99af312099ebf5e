#include "foundation/SheetCellText.h"

#include <cmath>

#include "platform/os/Decimal15.h"
#include "platform/sheets/Worksheet.h"

namespace {

QString ErrorCode(const sheets::Value& v) {
  const QString code = v.textValue().trimmed();
  return code.isEmpty() ? QStringLiteral("#N/A") : code;
}

}  // namespace

QString SheetCellError(const sheets::Worksheet& sheet, int row, int column) {
  const sheets::Value v = sheet.value(row, column);
  return v.isError() ? ErrorCode(v) : QString();
}

QString SheetCellText(const sheets::Worksheet& sheet, int row, int column, QString* error) {
  if (error) error->clear();
  bool readable = true;
  const QString text = sheet.valueText(row, column, &readable);
  if (!readable) {
    if (error) *error = ErrorCode(sheet.value(row, column));
    return {};
  }
  // Only a number shown with an exponent needs its value read again; a
  // text cell holding "1E5" stays the text it is.
  if (!text.contains(QLatin1Char('E'))) return text;
  const sheets::Value v = sheet.value(row, column);
  if (!v.isNumber() || !std::isfinite(v.toNumber())) return text;
  return decimal15::plainText(v.toNumber(), kCellTextPlaces);
}
