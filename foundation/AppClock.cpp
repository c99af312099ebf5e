#include "foundation/AppClock.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QDate g_today;
QString g_programDir;
}  // namespace

QDate Today() { return g_today.isValid() ? g_today : QDate::currentDate(); }

QDateTime Now() {
  const QDateTime now = QDateTime::currentDateTime();
  return g_today.isValid() ? QDateTime(g_today, now.time()) : now;
}

void SetToday(const QDate& date) { g_today = date; }

QString ProgramDir() {
  if (!g_programDir.isEmpty()) return g_programDir;
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void SetProgramDir(const QString& dir) { g_programDir = dir.isEmpty() ? QString() : QDir::cleanPath(dir); }
