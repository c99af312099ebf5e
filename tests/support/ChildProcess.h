#pragma once
// A test that needs a second process starts its own executable again to run
// one of its routines there, optionally ended (SIGKILL) at the n-th crash
// point (platform/os/CrashPoint.h) the routine passes:
//
//   int main(int argc, char** argv) {
//     if (const int rc = RunIfChild(argc, argv, {{"write", &writeRoutine}}); rc >= 0) return rc;
//     … QTest::qExec …
//   }
//   const ChildEnd end = RunChild("write", {path}, 3);  // killed before its third step
//
// Any multi-step write is checked this way: for n = 1, 2, … until the routine
// runs to its end, kill it at step n, then check what the next start finds
// (KillAtEveryStep, through one ChildRunner). A long routine whose files all
// lie in known folders is run once instead, copying those folders at every
// step (CheckEveryStepFromCopies).

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using ChildRoutine = std::function<int(const QStringList& args)>;

// In a process RunChild or StartChild started: runs the routine (with a
// QCoreApplication) and returns its exit code. -1 in any other process.
int RunIfChild(int argc, char** argv, const QHash<QString, ChildRoutine>& routines);

struct ChildEnd {
  bool crashed = false;  // ended at its crash point
  int exitCode = -1;     // when it ran to its end
  QString step;          // the crash point's name
  QString output;        // what it wrote to stdout
};

// Starts the routine in a child process; crashAt > 0 ends it at that crash point.
std::unique_ptr<QProcess> StartChild(const QString& routine, const QStringList& args, int crashAt = 0);
// Waits for the child to end.
ChildEnd FinishChild(QProcess& child);
ChildEnd RunChild(const QString& routine, const QStringList& args, int crashAt = 0);

// One child process, started once, that runs the routine again for each
// request in a process of its own forked from it: every run starts from the
// same freshly started process, as a new process would, without loading the
// program again.
class ChildRunner {
 public:
  ChildRunner(const QString& routine, const QStringList& args);
  ~ChildRunner();
  ChildRunner(const ChildRunner&) = delete;
  ChildRunner& operator=(const ChildRunner&) = delete;
  // Runs the routine once, ended at crash point crashAt when it is above 0.
  ChildEnd run(int crashAt);

 private:
  std::unique_ptr<QProcess> m_server;
};

// The loop above: the routine killed at its first crash point, then at its
// second, and so on until it runs to its end with exit code 0, at most most
// runs; reset() before each run, check(end, where) after it, where naming
// the run and its step. The steps it was killed at; the test fails when the
// routine crashed by itself, never ended or ended with another code.
template <typename Reset, typename Check>
QStringList KillAtEveryStep(const QString& routine, const QStringList& args, int most, const Reset& reset,
                            const Check& check) {
  QStringList steps;
  ChildRunner runner(routine, args);
  for (int at = 1; at <= most; ++at) {
    reset();
    const ChildEnd end = runner.run(at);
    const QString where = QStringLiteral("killed at %1 (%2)").arg(at).arg(end.step);
    if (end.crashed && end.step.isEmpty()) {
      QTest::qFail(qPrintable(routine + QStringLiteral(" crashed by itself: ") + end.output), __FILE__,
                   __LINE__);
      return steps;
    }
    if (end.crashed) steps << end.step;
    check(end, where);
    if (QTest::currentTestFailed()) return steps;
    if (end.crashed) continue;
    if (end.exitCode != 0)
      QTest::qFail(qPrintable(routine + QStringLiteral(" ended with ") + QString::number(end.exitCode)),
                   __FILE__, __LINE__);
    return steps;
  }
  QTest::qFail(qPrintable(routine + QStringLiteral(" never ran to its end")), __FILE__, __LINE__);
  return steps;
}

// A run of the routine in a child that, at each of its first most crash
// points, copies the folders as they stand (what a kill there would leave on
// disk: no write is half-way at a crash point, and the copies hold no lock)
// and goes on; at its end the folders are copied too. Copy n lies in
// <into>/<n>/<i> for the i-th folder, the step's name in <into>/<n>/step;
// the end's in <into>/end/<i>.
struct StepCopies {
  ChildEnd end;    // how the run ended
  int passed = 0;  // the crash points it passed
};
StepCopies RunCopyingAtEveryStep(const QString& routine, const QStringList& args, const QStringList& folders,
                                 int most, const QString& into);
// Puts the folders back as copy n ("1", "2" … or "end") holds them; false
// when a file could not be removed or copied.
bool RestoreStepCopy(const QStringList& folders, const QString& into, const QString& n);

// The coverage of KillAtEveryStep in one run of the routine, for a routine
// that changes files only below folders: reset() once, the routine run to
// its end while its folders are copied at every crash point, then each copy
// in turn put back in place of the folders, as a kill at that step would have
// left them, and check(end, where) run on it, and last the same on what the
// run left at its end. The steps copied; the test fails when the routine
// crashed, ended with another code than 0 or passed more than most crash
// points.
template <typename Reset, typename Check>
QStringList CheckEveryStepFromCopies(const QString& routine, const QStringList& args,
                                     const QStringList& folders, int most, const Reset& reset,
                                     const Check& check) {
  QStringList steps;
  QTemporaryDir into;
  if (!into.isValid()) {
    QTest::qFail("no folder for the copies", __FILE__, __LINE__);
    return steps;
  }
  reset();
  if (QTest::currentTestFailed()) return steps;
  const StepCopies run = RunCopyingAtEveryStep(routine, args, folders, most, into.path());
  if (run.end.crashed || run.end.exitCode != 0) {
    QTest::qFail(qPrintable(routine + QStringLiteral(" did not run to its end: ") + run.end.output), __FILE__,
                 __LINE__);
    return steps;
  }
  if (run.passed > most) {
    QTest::qFail(qPrintable(routine + QStringLiteral(" passed more than %1 crash points").arg(most)),
                 __FILE__, __LINE__);
    return steps;
  }
  for (int at = 1; at <= run.passed; ++at) {
    ChildEnd end;
    end.crashed = true;
    QFile stepFile(into.filePath(QStringLiteral("%1/step").arg(at)));
    if (stepFile.open(QIODevice::ReadOnly)) end.step = QString::fromUtf8(stepFile.readAll());
    const QString where = QStringLiteral("killed at %1 (%2)").arg(at).arg(end.step);
    if (end.step.isEmpty() || !RestoreStepCopy(folders, into.path(), QString::number(at))) {
      QTest::qFail(qPrintable(where + QStringLiteral(": the copy could not be put back")), __FILE__,
                   __LINE__);
      return steps;
    }
    steps << end.step;
    check(end, where);
    if (QTest::currentTestFailed()) return steps;
  }
  if (!RestoreStepCopy(folders, into.path(), QStringLiteral("end"))) {
    QTest::qFail("the end's copy could not be put back", __FILE__, __LINE__);
    return steps;
  }
  check(run.end, QStringLiteral("ran to its end"));
  return steps;
}
