#pragma once
// The small operations SetUp rests on: the version a program carries, the
// desktop and applications folders, launchers, one cw.ini value, old ".xls"
// names, account-set databases and running programs. Widget-free.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/os/Processes.h"

namespace setup {

struct VersionNumbers {
  quint16 major = 0;
  quint16 minor = 0;
  quint16 release = 0;
  quint16 build = 0;
  // Compares all four numbers, major first.
  int compare(const VersionNumbers& other) const;
  // "3.96（4.2026）", as the version messages show it.
  QString text() const;
};

// "3.96.4.2026": four numbers of 0 to 65535; false for anything else.
bool ParseVersionNumbers(const QString& text, VersionNumbers* out);

// The version an installed program carries: its version file beside it
// ("<program>.version", laid down with it from the payload). 0.0.0.0 when
// there is none or it does not read as four numbers.
VersionNumbers GetFileVersionNumbers(const QString& programFile);
QString VersionFileOf(const QString& programFile);

// The folders launchers go into, from the environment as the desktop reads
// it: kind 1 the desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else
// ~/Desktop), kind 2 the user's applications folder
// ($XDG_DATA_HOME/applications, else ~/.local/share/applications). Empty for
// other kinds and when the home folder is unknown. No trailing "/".
QString GetSpecialFolder(int kind);
QString HomeFolder();

// Writes a desktop launcher (a .desktop file) to linkFile through a
// temporary file: Exec runs target in workingFolder, or, when openWith is
// set, the launcher is a link that opens target in the desktop's program
// for it. False when it could not be written.
bool CreateShortcut(const QString& target, const QString& workingFolder, const QString& name,
                    const QString& linkFile, bool openWith = false);
// The Exec value for running program (quoted as freedesktop desktop
// entries require).
QString DesktopExecValue(const QString& program);

// Sets key in section of an INI file, creating the file or the section when
// absent and keeping every other line as it was; written through a
// temporary file. False, with error set, when it could not be written.
[[nodiscard]] bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                                 const QString& value, QString* error = nullptr);

// Whether file is an Office Open XML workbook whatever its name says.
bool IsXlsxContent(const QString& file);
// Renames each file of folder named "*.xls" (lower case) whose content is
// really an .xlsx workbook to the same name plus "x", never over an existing
// file. The files that could not be renamed are added to failed.
void RenameXlsToXlsx(const QString& folder, QStringList* failed);
// RenameXlsToXlsx on the folder and its four data folders that exist.
void RenameXlsUnderFolders(const QString& folder, QStringList* failed);

// Whether folder or its sysdata/ holds an account-set database: a file
// cw<1-9>….mdb (the name's third character a digit 1 to 9).
bool HasAccountSetDatabases(const QString& folder);

// Whether one of processes is known by exeName, letter case ignored.
bool FindProc(const QString& exeName, const QList<os::ProcessInfo>& processes);
bool FindProc(const QString& exeName);

}  // namespace setup
