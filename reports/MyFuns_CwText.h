#pragma once
// Texts of the formula language: the unit and the people who sign, the
// period in words, the period's first and last days as spreadsheet date
// formulas, and account names. A call that cannot be answered throws
// FormulaCallError.

#include <QString>

#include "reports/FormulaContext.h"

// 年, 月, 日: the year, the month, the days of the month, each followed by its
// word unless the flag (trimmed) is "1".
QString YearText(const FormulaSettings& s, const QString& flag);
QString MonthText(const FormulaSettings& s, const QString& flag);
QString DayText(const FormulaSettings& s, const QString& flag);
// 年月: the month, moved back by the offset (0 to −11): "2007年5月.", with a
// flag other than "0" only "5月." while the year stays the same.
QString YearMonthText(const FormulaSettings& s, const QString& offset, const QString& flag);
// 年月日 "2007年5月31日.", 起止月 "2007年1月至5月", 季度 "2007年第2季度".
QString YearMonthDayText(const FormulaSettings& s);
QString MonthRangeText(const FormulaSettings& s);
QString QuarterText(const FormulaSettings& s);

enum class PeriodDay { MonthFirst, MonthLast, QuarterFirst, QuarterLast, YearFirst, YearLast };
// =TEXT(DATE(y,m,d),"format") for the day; format 1 "yyyy-mm-dd", 2
// "yyyy-m-d", 3 "yyyy.mm.dd", 4 "yyyy.m.d", 0 no format; a number outside 0
// to 4 counts as 1, a text that is no number makes the call fail.
QString PeriodDateFormula(const FormulaSettings& s, PeriodDay day, const QString& format);

// KM: the name of the account with exactly this code; mode "0" or empty its
// own name, "1" its first-level ancestor's, "2" its parent's, "3" every
// level's from the first joined by "－". A first-level account gives its own
// name whatever the mode; an unknown code or mode an empty text.
QString AccountNamePath(FormulaContext& ctx, const QString& code, const QString& mode);
