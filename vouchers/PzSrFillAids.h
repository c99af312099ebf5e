#pragma once
// The two fill aids of voucher entry without widgets: the batch fetch of
// account figures (figure kinds, formulas on a figure, saved fetch schemes)
// and the account allocation (shares by size, equal or by a typed basis).
// Both read the month's figures of every account and item from the saved
// query JDY_YM_Kmfz6 and turn picked rows into lines of the entry grid.

#include <QList>
#include <QString>
#include <QStringList>

#include "vouchers/PzSrLines.h"

namespace fillaids {

// One row of JDY_YM_Kmfz6: an account and auxiliary item of the month.
struct FigureRow {
  QString kjdm, kjkmmc, fzkmmc, fzdm1, fzkmsx, kjsx, kjlb, kjfx;
  double ncJE = 0, jfjeYJ = 0, dfjeYJ = 0, jfjeLJ = 0, dfjeLJ = 0, jeYE = 0;
  double ncSL = 0, jfslYJ = 0, dfslYJ = 0, jfslLJ = 0, dfslLJ = 0, slYE = 0;
};

// The month's rows in the query's order; false after the message.
bool ReadFigureRows(const QString& db, const QString& year, const QString& month, QList<FigureRow>* out);

// The figure kinds: ten for the batch fetch, eleven (with 月初余额) for the
// allocation. Kind 5 (月末余额) is the preset of both.
QStringList FigureKindCaptions(bool withMonthOpening);
constexpr int kMonthEndKind = 5;

struct Figure {
  double amount = 0;    // rounded to 2 decimals
  double quantity = 0;  // rounded to 4 decimals
};
Figure FigureOf(const FigureRow& row, int kind);

// A figure as a grid cell: a plain decimal text, empty for 0.
QString FigureText(double value, int decimals);
// The number in a cell's text (thousands separators allowed); 0 when none.
double CellValue(const QString& text);
// "借" for a debit-normal account, else "贷".
QString SideText(const QString& kjfx);
// The row's position as the grids number it: "0001".
QString RowLabel(int row);

// ---------------------------------------------------------------- formulas

// The formula with A standing for the source cell's figure: a run of A's
// (either case) is one A, and the figure goes in bracketed, so that a
// negative figure keeps its sign ("1000-A" with -500 is 1500). An empty
// source makes the expression "0".
QString FormulaExpression(const QString& formula, const QString& sourceText);

struct FormulaResult {
  QString text;   // plain decimal text, empty for 0 or an empty formula
  QString error;  // the evaluator's error text
};
FormulaResult EvaluateFetchFormula(const QString& formula, const QString& sourceText, int decimals);

// Keys the formula column accepts.
bool FormulaKeyAllowed(QChar key);
// Keys the manual basis column of the allocation accepts.
bool BasisKeyAllowed(QChar key);

// ---------------------------------------------------------------- schemes

constexpr int kFirstSchemeNumber = 126;
constexpr int kLastSchemeNumber = 255;
constexpr int kMaxSchemes = kLastSchemeNumber - kFirstSchemeNumber + 1;

struct FetchScheme {
  int bh = 0;
  QString mc;
  int kind = kMonthEndKind;  // pzModelMcGL.py
  int side = 1;              // pzModelMcGL.wb: 0 debit, 1 credit
};
struct SchemeLine {
  QString kjdm, fzdm1, formula;
};

// The highest of 255 down to 126 that no scheme uses; 0 when all are taken.
int NextSchemeNumber(const QList<int>& used);

// The schemes by name; false after the message.
bool ReadSchemes(const QString& db, QList<FetchScheme>* out);
bool ReadSchemeLines(const QString& db, int bh, QList<SchemeLine>* out);

enum class SchemeSave { Saved, EmptyName, Exists, Full, Failed };
// Stores a new scheme under the trimmed name (checked inside the write, as is
// the number), all rows in one transaction. Shows nothing; *error on Failed.
SchemeSave SaveScheme(const QString& db, const QString& name, int kind, int side,
                      const QList<SchemeLine>& lines, int* bh, QString* error);
[[nodiscard]] bool RenameScheme(const QString& db, int bh, const QString& name);
[[nodiscard]] bool DeleteScheme(const QString& db, int bh);

// ---------------------------------------------------------------- entry lines

// What a fill aid puts on one line of the entry grid.
struct EntryFill {
  QString zy, kmmc, fzmc, kjdm, kjsx, fzdm1, fzsx, kjlb, kjfx;
  bool debit = true;
  QString amount, quantity, price;
};
pzsr::Line EntryLine(const EntryFill& f);

// amount / quantity rounded to 4 decimals for a quantity account (4, 14) or
// a foreign-currency item with a quantity; else "0".
QString PriceText(const QString& amount, const QString& quantity, const QString& kjsx, const QString& fzsx);

// ---------------------------------------------------------------- allocation

enum class AllocMethod { BySize = 0, Equal = 1, Manual = 2 };

// The shares of the sources over the targets, summed per target, in cents.
// Every source's shares add up to it exactly: each target but the last gets
// its rounded share and the last the rest. Sources of 0 are skipped. False
// when the basis of the targets sums to 0 (by size or by typed basis).
bool Allocate(const QList<double>& sources, const QList<double>& bases, AllocMethod method,
              QList<qlonglong>* cents);
// Cents as a plain amount text ("-12.5", "0").
QString CentsText(qlonglong cents);

// The name up to and including its first blank (the whole name without one).
QString FirstNamePart(const QString& name);
// "科目分配(" + from + "→" + to + ")" with the first parts of the names.
QString AllocationEntryText(const QString& fromName, const QString& toName);

// Whether a row shows under the search text: code, account name or item
// name contains it (letter case ignored); an empty text shows every row.
bool RowMatchesSearch(const QString& kjdm, const QString& kjkmmc, const QString& fzkmmc, const QString& text);

// ---------------------------------------------------------------- sorting

// The order (indexes into texts) that sorts ascending: by value for a
// figure column (an empty cell counts 0), else by the GBK bytes of the
// text. Equal keys keep their order.
QList<int> SortOrder(const QStringList& texts, bool byValue);

}  // namespace fillaids
