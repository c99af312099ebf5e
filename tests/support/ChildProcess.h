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
// runs to its end, kill it at step n, then check what the next start finds.

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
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
