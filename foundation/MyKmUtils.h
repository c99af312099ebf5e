#pragma once
// Account attributes and auxiliary classes, the search-box filter, the level
// arithmetic of account codes under a coding rule, and (year, month) periods.
//
// Attributes (kjkmGL.sx, pzGL.kjsx): 0 none, 1 户头, 2 日记账, 3 实物,
// 4 实物加数量, 5 项目, 6 部门, 7 单位, 9 摊销或预提, 13 固定资产折旧,
// 14 固定资产原值. An auxiliary class (fzkmGL.bh) serves two attributes:
// 1 and 2 are class 1, 3 and 4 class 3, 13 and 14 class 13.

#include <QString>

// 3, 6, 9 or 12 for a month of the quarter; Default for any other value.
int QuarterEndMonth(int Month, int Default);

// Names for lists and grids; "(无)" (or empty when BlankForNone) for 0,
// "(非法)" for a value that is no attribute.
QString AuxClassName(int Class, bool BlankForNone);
QString AttributeName(int Attribute, bool BlankForNone);
int AuxClassOfAttribute(int Attribute);
// A condition on fzkmGL.bh selecting the items of the class (either
// attribute of a class selects the whole class); unknown values select bh 0.
QString AuxClassFilter(int Class);

// Mode 0: equal. Mode 1: equal once both are folded to their class. Other
// modes: Attr1 is 0, equal, or (3, 4), (1, 2), (2, 1); (4, 3) is refused.
bool AttributesCompatible(int Attr1, int Attr2, int Mode);

// Text for a dataset filter's like pattern that matches itself only: the
// wildcards % and * (and the bracket that escapes them) go in brackets.
// Quoting stays with QuoteSql.
QString LikeLiteral(const QString& Text);

// A dataset filter finding Text in up to four columns: values that begin with
// Text or contain it. Blank columns are left out; callers give the name
// column as Column4. Empty when Text is blank.
QString BuildSearchFilter(const QString& Column1, const QString& Column2, const QString& Column3,
                          const QString& Column4, const QString& Text);

// The coding rule holds one digit per level, the length of that level's part
// (4333: codes of 4, 7, 10 and 13 characters).
// The level whose cumulative length is the trimmed code's length; 0 if none.
int CodeLevel(const QString& CodeRule, const QString& Code);
// The length of the codes one level below Level; 0 below level 1, at or
// beyond the last level, or for an empty rule.
int ChildCodeLength(const QString& CodeRule, int Level);

// The length of the longest account code of the account set's database
// DbName; Default when the chart is empty or the file cannot be read.
int MaxAccountCodeLength(const QString& DbName, int Default);

// Periods are (year, month) pairs ordered by year, then month.
// The period before (Year, Month); with Clamp never before the floor.
void PreviousPeriod(int FloorYear, int FloorMonth, int Year, int Month, int& OutYear, int& OutMonth,
                    bool Clamp);
// Without AsDifference 1 when the first period is earlier, 0 when equal, -1
// when later; with it the months from the first period to the second.
int ComparePeriods(int Year1, int Month1, int Year2, int Month2, bool AsDifference);
// With Mode -1 the first period of a span of Months months ending with
// (Year, Month); other modes give Year and Month back.
int SpanStartYear(int Year, int Month, int Months, int Mode);
int SpanStartMonth(int Year, int Month, int Months, int Mode);
