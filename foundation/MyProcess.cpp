#include "foundation/MyProcess.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"

namespace {

ProcessLister& lister() {
  static ProcessLister l;
  return l;
}

bool matches(const os::ProcessInfo& p, const QString& exeName) {
  for (const QString& n : p.names)
    if (n.compare(exeName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The names the program itself runs under.
bool isOwnName(const QString& exeName) {
  const QString lower = exeName.toLower();
  if (lower == QStringLiteral("ledgerly.exe") || lower == QStringLiteral("ledgerly")) return true;
  const QString self = QCoreApplication::instance()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                           : QString();
  return !self.isEmpty() && lower == self.toLower();
}

}  // namespace

void SetProcessLister(ProcessLister l) { lister() = std::move(l); }

QList<os::ProcessInfo> RunningProcesses() { return lister() ? lister()() : os::runningProcesses(); }

int CountProcesses(const QString& exeName) {
  if (exeName.trimmed().isEmpty()) return 0;
  int n = 0;
  for (const os::ProcessInfo& p : RunningProcesses())
    if (matches(p, exeName)) ++n;
  return n;
}

int CountProgramProcesses(const QString& dataRoot) {
  const QString ours = QFileInfo(dataRoot).canonicalFilePath();
  if (ours.isEmpty()) return 0;
  const qint64 uid = os::currentUid();
  int n = 0;
  for (const os::ProcessInfo& p : RunningProcesses()) {
    if (p.uid != uid || !matches(p, ProgramFileName()) || p.paths.isEmpty()) continue;
    const QString folder = QFileInfo(p.paths.first()).absolutePath();
    if (QFileInfo(DataRootOfInstallation(folder)).canonicalFilePath() == ours) ++n;
  }
  return n;
}

bool IsProcessRunning(const QString& exeName) { return CountProcesses(exeName) > 0; }

bool KillProcessByName(const QString& exeName) {
  Q_UNUSED(exeName);
  return false;
}

bool IsExitExeListed(const QString& exeName) {
  const QString file = IniFileName();
  const QString want = exeName.toLower();
  for (int n = 1; n <= 9; ++n) {
    const QString listed = IniReadString(file, QStringLiteral("exitExe"), QStringLiteral("exe%1").arg(n), {});
    if (listed.trimmed().toLower() == want) return true;
  }
  return false;
}

QString FindListedRunningProcess() {
  const QString file = IniFileName();
  for (int n = 1; n <= 9; ++n) {
    const QString exe =
        IniReadString(file, QStringLiteral("exitExe"), QStringLiteral("exe%1").arg(n), {}).trimmed();
    if (exe.isEmpty() || isOwnName(exe)) continue;
    QString display = IniReadString(file, QStringLiteral("exitExe"), QStringLiteral("pmp%1").arg(n), {});
    if (display.trimmed().isEmpty()) display = exe;
    if (IsProcessRunning(exe)) return display;
  }
  return {};
}

QString KnownSecurityTool() {
  if (IsProcessRunning(QStringLiteral("360Tray.exe")) && !IsExitExeListed(QStringLiteral("360tray.exe")))
    return QStringLiteral("360");
  if (IsProcessRunning(QStringLiteral("QQPCTray.exe")) && !IsExitExeListed(QStringLiteral("qqpctray.exe")))
    return QStringLiteral("电脑管家");
  return {};
}

QString FindRunningSecurityTool() {
  const QString listed = FindListedRunningProcess();
  return listed.isEmpty() ? KnownSecurityTool() : listed;
}
