#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstring>

#include "platform/os/CrashPoint.h"

namespace {

const char* const kRoutineVar = "LEDGERLY_TEST_CHILD";
const char* const kServerVar = "LEDGERLY_TEST_CHILD_RUNNER";
const char* const kCrashAtVar = "LEDGERLY_TEST_CRASH_AT";
const char* const kStepPrefix = "crash point: ";
const char* const kCopyIntoVar = "LEDGERLY_TEST_COPY_INTO";
const char* const kCopyFoldersVar = "LEDGERLY_TEST_COPY_FOLDERS";
const char* const kCopyMostVar = "LEDGERLY_TEST_COPY_MOST";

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

// A folder with everything below it, links as links; false when anything
// could not be copied. A missing folder leaves no copy.
bool copyFolder(const QString& from, const QString& to) {
  if (!QFileInfo(from).isDir()) return true;
  if (!QDir().mkpath(to)) return false;
  const QFileInfoList entries =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& e : entries) {
    const QString target = to + QLatin1Char('/') + e.fileName();
    const bool copied = e.isSymLink() ? QFile::link(e.symLinkTarget(), target)
                        : e.isDir()   ? copyFolder(e.filePath(), target)
                                      : QFile::copy(e.filePath(), target);
    if (!copied) return false;
  }
  return true;
}

// Copying at the crash points (RunCopyingAtEveryStep), in the child.
QString g_copyInto;
QStringList g_copyFolders;
int g_copyMost = 0;
bool g_copyFailed = false;

void copyHook(const char* step) {
  if (++g_passed > g_copyMost || g_copyFailed) return;
  const QString at = g_copyInto + QLatin1Char('/') + QString::number(g_passed);
  for (qsizetype i = 0; i < g_copyFolders.size() && !g_copyFailed; ++i)
    g_copyFailed = !copyFolder(g_copyFolders[i], at + QLatin1Char('/') + QString::number(i));
  QFile name(at + QStringLiteral("/step"));
  if (g_copyFailed || !name.open(QIODevice::WriteOnly) || name.write(step) != qint64(std::strlen(step)))
    g_copyFailed = true;
}

// A run's stdout or stderr: a temporary file without a name, so that
// neither process has to remove it.
struct RunFile {
  int fd = -1;
  RunFile() {
    char name[] = "/tmp/ledgerly-childrun-XXXXXX";
    fd = ::mkstemp(name);
    if (fd >= 0) ::unlink(name);
  }
  ~RunFile() {
    if (fd >= 0) ::close(fd);
  }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  QByteArray text() const {
    QByteArray all;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, n);
    return all;
  }
};

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The runner: for each line on stdin (the crash point to end at) forks a
// process that runs the routine, its stdout and stderr in files, waits for
// it and answers "<crashed> <exit code> <step length> <output length>\n",
// the step and the output. In the forked process it returns true and the
// crash point to end at, so the run goes on as a started child's would.
bool serveRuns(int* crashAt) {
  char line[32];
  while (std::fgets(line, sizeof line, stdin)) {
    const int at = std::atoi(line);
    RunFile out, err;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out.fd, 1);
      ::dup2(err.fd, 2);
      *crashAt = at;
      return true;
    }
    int status = 0;
    bool crashed = true;
    int code = -1;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
      crashed = !WIFEXITED(status);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const QByteArray errText = err.text();
    const QByteArray output = out.text();
    QByteArray step;
    const qsizetype mark = errText.lastIndexOf(kStepPrefix);
    if (mark >= 0) {
      step = errText.mid(mark + qsizetype(std::strlen(kStepPrefix)));
      step = step.left(step.indexOf('\n'));
    }
    const QByteArray head = QByteArray::number(crashed ? 1 : 0) + ' ' + QByteArray::number(code) + ' ' +
                            QByteArray::number(step.size()) + ' ' + QByteArray::number(output.size()) + '\n';
    if (!writeAll(1, head + step + output)) return false;
  }
  return false;
}

}  // namespace

int RunIfChild(int argc, char** argv, const QHash<QString, ChildRoutine>& routines) {
  const QString routine = qEnvironmentVariable(kRoutineVar);
  if (routine.isEmpty()) return -1;
  QCoreApplication app(argc, argv);
  g_crashAt = qEnvironmentVariableIntValue(kCrashAtVar);
  if (qEnvironmentVariableIsSet(kServerVar) && !serveRuns(&g_crashAt)) return 0;
  if (g_crashAt > 0) os::setCrashHook(&crashHook);
  g_copyInto = qEnvironmentVariable(kCopyIntoVar);
  if (!g_copyInto.isEmpty()) {
    g_copyFolders = qEnvironmentVariable(kCopyFoldersVar).split(QLatin1Char('\n'));
    g_copyMost = qEnvironmentVariableIntValue(kCopyMostVar);
    os::setCrashHook(&copyHook);
  }
  const auto it = routines.constFind(routine);
  if (it == routines.constEnd()) return 99;
  int rc = it.value()(app.arguments().mid(1));
  if (!g_copyInto.isEmpty()) {
    os::setCrashHook(nullptr);
    QFile passed(g_copyInto + QStringLiteral("/passed"));
    if (g_copyFailed || !passed.open(QIODevice::WriteOnly) || passed.write(QByteArray::number(g_passed)) <= 0)
      rc = 98;
  }
  std::fflush(stdout);
  return rc;
}

ChildRunner::ChildRunner(const QString& routine, const QStringList& args) : m_server(new QProcess) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kRoutineVar), routine);
  env.insert(QString::fromLatin1(kServerVar), QStringLiteral("1"));
  env.insert(QString::fromLatin1(kCrashAtVar), QStringLiteral("0"));
  m_server->setProcessEnvironment(env);
  m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_server->start(QCoreApplication::applicationFilePath(), args);
  m_server->waitForStarted();
}

ChildRunner::~ChildRunner() {
  m_server->closeWriteChannel();
  if (!m_server->waitForFinished(30000)) m_server->kill();
  m_server->waitForFinished();
}

ChildEnd ChildRunner::run(int crashAt) {
  ChildEnd end;
  end.crashed = true;
  m_server->write(QByteArray::number(crashAt) + '\n');
  m_server->waitForBytesWritten(30000);
  QByteArray got;
  const auto waitFor = [&](qsizetype n) {
    while (got.size() < n && m_server->state() == QProcess::Running) {
      if (m_server->bytesAvailable() == 0 && !m_server->waitForReadyRead(120000)) break;
      got += m_server->readAll();
    }
    got += m_server->readAll();
    return got.size() >= n;
  };
  qsizetype eol = -1;
  while ((eol = got.indexOf('\n')) < 0 && waitFor(got.size() + 1)) {
  }
  if (eol < 0) return end;  // the runner itself ended: reported as a crash without a step
  const QList<QByteArray> head = got.left(eol).split(' ');
  if (head.size() != 4) return end;
  const qsizetype stepSize = head[2].toLongLong(), outputSize = head[3].toLongLong();
  if (!waitFor(eol + 1 + stepSize + outputSize)) return end;
  end.crashed = head[0] == "1";
  end.exitCode = end.crashed ? -1 : head[1].toInt();
  end.step = QString::fromUtf8(got.mid(eol + 1, stepSize));
  end.output = QString::fromUtf8(got.mid(eol + 1 + stepSize, outputSize));
  return end;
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

StepCopies RunCopyingAtEveryStep(const QString& routine, const QStringList& args, const QStringList& folders,
                                 int most, const QString& into) {
  StepCopies run;
  for (const QString& f : folders)
    if (QDir::cleanPath(into).startsWith(QDir::cleanPath(f) + QLatin1Char('/'))) {
      run.end.crashed = true;
      run.end.output = QStringLiteral("the copies would lie in a folder they copy");
      return run;
    }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kRoutineVar), routine);
  env.insert(QString::fromLatin1(kCrashAtVar), QStringLiteral("0"));
  env.insert(QString::fromLatin1(kCopyIntoVar), into);
  env.insert(QString::fromLatin1(kCopyFoldersVar), folders.join(QLatin1Char('\n')));
  env.insert(QString::fromLatin1(kCopyMostVar), QString::number(most));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), args);
  child.waitForStarted();
  // A run copies its folders at every step: no limit but the test's own.
  child.waitForFinished(-1);
  run.end = FinishChild(child);
  QFile passed(into + QStringLiteral("/passed"));
  if (passed.open(QIODevice::ReadOnly)) run.passed = passed.readAll().toInt();
  for (qsizetype i = 0; i < folders.size(); ++i)
    if (!copyFolder(folders[i], into + QStringLiteral("/end/%1").arg(i))) {
      run.end.crashed = true;
      run.end.output = QStringLiteral("the end could not be copied");
    }
  return run;
}

bool RestoreStepCopy(const QStringList& folders, const QString& into, const QString& n) {
  for (qsizetype i = 0; i < folders.size(); ++i) {
    QDir folder(folders[i]);
    if (folder.exists() && !folder.removeRecursively()) return false;
    // A folder missing at the step is left missing.
    if (!copyFolder(into + QStringLiteral("/%1/%2").arg(n).arg(i), folders[i])) return false;
  }
  return true;
}
