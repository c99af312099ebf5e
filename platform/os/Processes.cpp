#include "platform/os/Processes.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

QString baseName(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return cut < 0 ? path : path.mid(cut + 1);
}

namespace {

QByteArray readSmall(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(64 * 1024);
}

void addUnique(QStringList& list, const QString& s) {
  if (!s.isEmpty() && !list.contains(s)) list << s;
}

// The real user id of the "Uid:" line of /proc/<pid>/status.
qint64 realUid(const QByteArray& status) {
  for (const QByteArray& line : status.split('\n')) {
    if (!line.startsWith("Uid:")) continue;
    const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
    bool ok = false;
    const qint64 uid = ids.value(0).toLongLong(&ok);
    return ok ? uid : -1;
  }
  return -1;
}

}  // namespace

QList<ProcessInfo> runningProcesses() {
  QList<ProcessInfo> out;
  const QDir proc(QStringLiteral("/proc"));
  const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& e : entries) {
    bool ok = false;
    const qint64 pid = e.toLongLong(&ok);
    if (!ok) continue;
    const QString dir = QStringLiteral("/proc/") + e;
    ProcessInfo p;
    p.pid = pid;
    QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    if (exe.endsWith(QStringLiteral(" (deleted)"))) exe.chop(10);
    const QByteArray cmdline = readSmall(dir + QStringLiteral("/cmdline"));
    const QString argv0 = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
    QString comm = QString::fromLocal8Bit(readSmall(dir + QStringLiteral("/comm"))).trimmed();
    if (exe.isEmpty() && argv0.isEmpty() && comm.isEmpty()) continue;  // gone meanwhile
    addUnique(p.names, baseName(exe));
    addUnique(p.names, baseName(argv0));
    addUnique(p.names, comm);
    addUnique(p.paths, exe);
    if (argv0.contains(u'/') || argv0.contains(u'\\')) addUnique(p.paths, argv0);
    p.uid = realUid(readSmall(dir + QStringLiteral("/status")));
    out << p;
  }
  return out;
}

qint64 currentUid() { return qint64(::getuid()); }

}  // namespace os
