#pragma once
// The library of quick-report workbooks in the quick-report folder: which
// files it lists, the names a workbook may take, and the checks before a
// quick report is filled. Names come from the user (and from other folders):
// a name never leads out of the quick-report folder.

#include <QString>
#include <QStringList>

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
