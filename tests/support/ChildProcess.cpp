#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstring>

#include "platform/os/CrashPoint.h"

namespace {

const char* const kRoutineVar = "LEDGERLY_TEST_CHILD";
const char* const kCrashAtVar = "LEDGERLY_TEST_CRASH_AT";
const char* const kStepPrefix = "crash point: ";

int g_crashAt = 0;
int g_passed = 0;

void crashHook(const char* step) {
  if (++g_passed < g_crashAt) return;
  // Only async-signal-safe calls from here: the process ends as a kill ends it.
  const char* prefix = kStepPrefix;
  (void)!::write(2, prefix, std::strlen(prefix));
  (void)!::write(2, step, std::strlen(step));
  (void)!::write(2, "\n", 1);
  ::kill(::getpid(), SIGKILL);
}

}  // namespace

int RunIfChild(int argc, char** argv, const QHash<QString, ChildRoutine>& routines) {
  const QString routine = qEnvironmentVariable(kRoutineVar);
  if (routine.isEmpty()) return -1;
  QCoreApplication app(argc, argv);
  g_crashAt = qEnvironmentVariableIntValue(kCrashAtVar);
  if (g_crashAt > 0) os::setCrashHook(&crashHook);
  const auto it = routines.constFind(routine);
  if (it == routines.constEnd()) return 99;
  const int rc = it.value()(app.arguments().mid(1));
  std::fflush(stdout);
  return rc;
}

std::unique_ptr<QProcess> StartChild(const QString& routine, const QStringList& args, int crashAt) {
  auto child = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kRoutineVar), routine);
  env.insert(QString::fromLatin1(kCrashAtVar), QString::number(crashAt));
  child->setProcessEnvironment(env);
  child->start(QCoreApplication::applicationFilePath(), args);
  child->waitForStarted();
  return child;
}

ChildEnd FinishChild(QProcess& child) {
  child.waitForFinished(120000);
  ChildEnd end;
  const QString err = QString::fromUtf8(child.readAllStandardError());
  end.output = QString::fromUtf8(child.readAllStandardOutput());
  const qsizetype at = err.lastIndexOf(QLatin1String(kStepPrefix));
  if (at >= 0) end.step = err.mid(at + qsizetype(std::strlen(kStepPrefix))).section(QLatin1Char('\n'), 0, 0);
  end.crashed = child.exitStatus() == QProcess::CrashExit;
  if (!end.crashed) end.exitCode = child.exitCode();
  return end;
}

ChildEnd RunChild(const QString& routine, const QStringList& args, int crashAt) {
  return FinishChild(*StartChild(routine, args, crashAt));
}
