#pragma once
// The lay-down of an installation: the folder tree, the files SetUp
// carries, the move of an older flat layout into the data folders, and the
// launchers. Every file is written through a temporary file renamed into
// place, so a run cut short leaves each file old or new, never torn, and
// the installation startable. Widget-free.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "setup/Payload.h"
#include "setup/SetupFolder.h"

namespace setup {

enum class WritePolicy {
  Always,          // the program, help, templates: replaced by every run
  WhenAbsent,      // what users change (cw.ini, quick reports): written once
  SystemDatabase,  // cwSys.mdb: only when the installation has none
};
WritePolicy PolicyFor(const QString& payloadPath);

struct InstallOptions {
  SetupMode mode = SetupMode::Install;
  QDateTime now;          // names the launcher and a kept system database
  bool launchers = true;  // in install mode
};

struct InstallResult {
  bool foldersMade = true;
  QStringList failed;          // files that could not be written, moved or removed
  QStringList launchers;       // launcher files written
  QString keptSystemDatabase;  // where a stale top-level cwSys.mdb was kept
  QString manualLauncher;      // the manual's launcher on the desktop, when written
};

// Lays the payload down in folder (absolute, ending in "/").
InstallResult InstallFiles(const Payload& payload, const QString& folder, const InstallOptions& options);

// The closing message: the folder message, the files not written, or
// success naming only what exists.
QString InstallMessage(const InstallResult& result, const QString& folder, SetupMode mode);

// The names of the launchers (desktop and applications folder).
QString LauncherFileName(const QDateTime& now);
inline constexpr const char* kProgramFile = "ledgerly";

}  // namespace setup
