#pragma once
// What the backup window checks and copies: the program's own files of the
// data root (never overwriting a copy already in the target) and the four
// data folders with everything below them (overwriting). Lock marks
// (".ldb") are never copied. Every file that could not be copied is named.

#include <QString>
#include <QStringList>
#include <functional>

// The refusal of a target, or empty when it may be used. runningPrograms is
// the number of running copies of the program; both folders end with "/".
QString CheckBackUpTarget(const QString& target, const QString& dataRoot, int runningPrograms);

// Files and folders below folder, at every depth; 0 when it does not exist.
int CountFolderEntries(const QString& folder);

// Called before each file is copied, with its name.
using BackUpProgress = std::function<void(const QString& fileName)>;

// Copies source into target (made with its parents when create), every
// sub-folder included. A missing target that is not to be made copies
// nothing. Files not copied are added to failed.
void CopyFolderFiles(const QString& source, const QString& target, bool create,
                     const BackUpProgress& progress, QStringList& failed);

// The program's own files a backup takes from dataRoot, relative to it: the
// program, its .xls reader, cw.ini and the files of the help folder.
QStringList BackUpProgramFiles(const QString& dataRoot);

// The whole backup of dataRoot into target; the files not copied.
QStringList RunBackUp(const QString& dataRoot, const QString& target, const BackUpProgress& progress);
