#pragma once
// The machine's running processes, read from /proc.

#include <QList>
#include <QString>
#include <QStringList>

namespace os {

struct ProcessInfo {
  qint64 pid = 0;
  // The names the process is known by: the file name of its executable, of
  // its first argument (programs run through a compatibility layer keep
  // their Windows name there, e.g. "C:\Tools\360Tray.exe") and its command
  // name. Distinct, non-empty.
  QStringList names;
  // Full paths: the executable and, when it names one, the first argument.
  QStringList paths;
  // The user it runs for (its real user id); -1 when it cannot be read.
  qint64 uid = -1;
};

// Every process this user may see; reading a process that ends meanwhile is
// no error.
QList<ProcessInfo> runningProcesses();

// The file name of a path written with "/" or "\" separators.
QString baseName(const QString& path);

// This process's real user id, as ProcessInfo::uid gives it.
qint64 currentUid();

}  // namespace os
