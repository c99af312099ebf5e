#pragma once
// Number formats: the text a value shows under a format code such as
// "#,##0.00" or "yyyy-mm-dd", date serial numbers and decimal rounding.

#include <QColor>
#include <QDateTime>
#include <QString>

#include "platform/sheets/Value.h"

namespace sheets {

// The code of a built-in format id (0 "General", 4 "#,##0.00", 14 a date …);
// empty for ids without one.
QString builtinNumberFormat(int id);

// True when the code shows numbers as dates or times.
bool isDateTimeFormat(const QString& code);
// True when the code shows a date part (year, month or day).
bool hasDatePart(const QString& code);

// The text a value shows under the code. A colour named in the code's
// section goes to color (left untouched when the section names none). An
// infinite or undefined number (a file may hold "inf" or "nan") shows as
// "#NUM!" under every code.
QString formatValue(const Value& value, const QString& code, bool date1904 = false, QColor* color = nullptr);

// A number as text: at most 15 significant digits, no trailing zeros
// (50 for 50.00, 0.3 for 0.1 + 0.2).
QString numberText(double v);

// Rounds to decimals places (negative: to tens, hundreds …), halves away
// from zero, on the value's 15-digit decimal form, so 2.675 gives 2.68.
double roundDecimal(double v, int decimals);

// Date serial numbers of the 1900 system (serial 60 is the non-existent
// 29 February 1900) or of the 1904 system. A NaN result means no serial.
double dateToSerial(const QDate& date, bool date1904 = false);
double dateTimeToSerial(const QDateTime& dt, bool date1904 = false);
// An invalid date and time for a negative or too large serial.
QDateTime serialToDateTime(double serial, bool date1904 = false);

}  // namespace sheets
