#pragma once
// The library of quick-report workbooks in the quick-report folder: which
// files it lists, the names a workbook may take, and the checks before a
// quick report is filled. Names come from the user (and from other folders):
// a name never leads out of the quick-report folder.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace sheets {
class Workbook;
}

inline constexpr char kQuickReportPrefix[] = "快捷表_";

// The workbooks of the folder: files matching "*.xls*" whose name contains
// "快捷表_", by name.
QStringList QuickReportNames(const QString& folder);

// A name entered for a new workbook or as a new name: trimmed, lower-cased,
// ".xlsx" appended unless it ends in ".xls" or ".xlsx".
QString QuickReportFileName(const QString& entered);

// Why the name may not be used, or an empty text: it must begin with
// "快捷表_" (letter case ignored), hold no "/", "\\" or "..", and neither be
// listed (trimmed, exactly) nor lie in the folder (letter case ignored).
QString QuickReportNameRefusal(const QString& name, const QStringList& listed, const QString& folder);

// The name a workbook taken from elsewhere gets: its file name lower-cased,
// with "快捷表_" in front unless it begins so.
QString AddedQuickReportName(const QString& chosenPath);

// Whether a file of that name lies in the folder, letter case ignored.
bool QuickReportFileExists(const QString& folder, const QString& name);

// Whether the set's chart has a money account (cash, bank); the cash-flow
// functions give 0 without one.
bool HasMoneyAccounts(const QString& dbName);

// A report formula's account code the chart does not have, with its cell.
// The quick-report workbooks are the installation's and shared by every set,
// so a code one set's chart lacks cannot be carried into them: the window
// names such cells after a fill; the period end names them in a set's
// definition.
struct GoneCodeCell {
  QString sheet;
  QString cell;  // "C20"
  QString code;
};
// The cells of the workbook (its first sheet only when firstSheetOnly) whose
// report formulas name a code that chart lacks, in sheet and cell order. A
// code under an account of the chart that has no sub-account at all (one the
// set may yet add, as the shipped statements name them) is not told, nor a
// run of digits of no chart code's length (a number). False with error when
// the workbook cannot be read; a missing file names nothing.
bool CellsNamingGoneCodes(const QString& file, bool firstSheetOnly, const QSet<QString>& chart,
                          QList<GoneCodeCell>* out, QString* error);
// The same for a workbook read already.
void CellsNamingGoneCodes(const sheets::Workbook& book, bool firstSheetOnly, const QSet<QString>& chart,
                          QList<GoneCodeCell>* out);
// The codes of a set's chart; false when its database cannot be read.
bool ChartCodes(const QString& dbName, QSet<QString>* codes);

// ---- What the window tells after a fill ----
//
// A quick report is filled for a set as that set's chart has it: its first
// sheet is taken through the set's record of chart changes
// (reports/AccountListChanges.h) before it is filled, and the filled copy is
// checked as the period end checks the month's statements
// (reports/StatementChecks.h). Whatever cannot be followed is told with a ▲
// before the user files anything.

class FormulaContext;
struct AccountListChange;
struct StatementMoney;

// The ▲ blocks about the first sheet as followed (before it is filled):
// cells naming a code the chart lacks, and further sub-accounts recorded
// that it reads on no line although it lists their siblings one by one.
QStringList QuickReportFollowFaults(const sheets::Workbook& followed, const QSet<QString>& chart,
                                    const QList<AccountListChange>& changes);
// The closing balance of the set's money accounts for the context's month
// (the cash-flow check's money where the workbook has no balance sheet);
// false when the set has none or it cannot be read.
bool QuickReportMoney(FormulaContext& ctx, StatementMoney* money);
// The ▲ block of the filled copy's statement differences: the set's
// database, the report month and the set's start give what the
// carry-forwards moved, taken from the fill's context where it is given
// with its caches still open. A copy or ledger that cannot be read is told.
QStringList QuickReportStatementFaults(const QString& filled, const QString& dbName, int year, int month,
                                       int beginYear, int beginMonth, const StatementMoney* money,
                                       FormulaContext* fill = nullptr);
