#pragma once
// Process checks: whether programs of a given executable name run, and the
// desktop security tools that interfere with copying files and batch files,
// named in cw.ini [exitExe] exe1 … exe9 (display names pmp1 … pmp9) or
// built in. Executable names compare without regard to letter case.

#include <QList>
#include <QString>
#include <functional>

#include "platform/os/Processes.h"

// The process list every check below reads: the machine's, unless a test
// hands in its own (an empty lister restores the machine's).
using ProcessLister = std::function<QList<os::ProcessInfo>()>;
void SetProcessLister(ProcessLister lister);
QList<os::ProcessInfo> RunningProcesses();

// Number of running processes whose executable name equals exeName.
int CountProcesses(const QString& exeName);
// Number of running copies of the program (ProgramFileName()) that run for
// this user and keep their data in dataRoot: the installation folder each
// runs from tells, through its cw.ini, where its data root is. Other users'
// copies and other installations' do not count, nor a copy whose folder
// cannot be told.
int CountProgramProcesses(const QString& dataRoot);
bool IsProcessRunning(const QString& exeName);
// Never ends a process: the program stops no other program by name (the
// workbook engine runs inside the program). Always false, the outcome when
// nothing was ended.
bool KillProcessByName(const QString& exeName);
// Whether one of [exitExe] exe1 … exe9, trimmed, names exeName.
bool IsExitExeListed(const QString& exeName);
// The display text of the first listed program that runs (exe1 … exe9; the
// program itself never counts); empty when none runs.
QString FindListedRunningProcess();
// "360" when 360Tray.exe runs and the list does not name it; else "电脑管家"
// when QQPCTray.exe runs and the list does not name it; else empty.
QString KnownSecurityTool();
// FindListedRunningProcess, and when that is empty, KnownSecurityTool.
QString FindRunningSecurityTool();
