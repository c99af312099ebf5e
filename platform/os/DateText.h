#pragma once
// Dates in text. Every date that arrives as text (database values and
// parameters, #date# literals, workbook cells) is read by one parser, and
// every date kept as text has one form. Nothing here follows the process
// locale.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace datetext {

// The form a date and time is kept in as text: "2024-03-05 13:04:05".
inline constexpr char kStoredFormat[] = "yyyy-MM-dd HH:mm:ss";

// Day 0 of date serial numbers, 30 December 1899: serial 1 is the 31st, and
// the fraction of a serial is the time of day.
inline constexpr QDate kEpoch = QDate::fromJulianDay(2415019);

// A date and time read from text; invalid when the text is none of:
//   a date: year first "2024-03-05", "2024/3/5", "20240305", or month first
//           "3/5/2024" (as #date# literals write it);
//   a time: "13:04", "13:04:05", "13:04:05.250", "1:04 PM";
//   a date, a blank or "T", and a time ("2024-03-05T13:04:05Z": a zone is
//   passed over, the fields count as written).
// A time alone falls on the epoch day; a date alone at midnight. Blanks
// around the text are ignored.
QDateTime parse(QStringView text);

// dt in the stored form.
QString storedText(const QDateTime& dt);
// A date alone, at midnight, in the stored form.
QString storedText(const QDate& date);

// The date and time of a serial (days since kEpoch, to the millisecond);
// invalid for a serial that is not finite or outside the years QDate holds.
QDateTime fromSerial(double serial);

}  // namespace datetext
