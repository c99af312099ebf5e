#pragma once
#include <QString>
#include <QStringList>

// Start-up's move of an older flat data layout into the four data folders.

// For each data folder missing below DataRoot (sysdata, 报表, 快捷报表, 其他,
// in that order): creates it and moves into it the data files of the older
// layout that lie in DataRoot. Only files of the installation's own kinds
// move (account-set and system databases with their lock files, report
// definitions and outputs, quick reports, the help file, the manual and
// workbooks); program files, libraries, cw.ini and folders stay. A folder
// that exists is left alone, so the move happens once per data root.
void MigrateDataFolders();

// The name patterns (letter case ignored) of the files that move into the
// folder of that name, in order of precedence; empty for another name.
QStringList MigratedFilePatterns(const QString& folder);
