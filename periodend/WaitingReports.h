#pragma once
// The month's report workbook of a period end is put in place only once the
// month is committed: until then it waits beside the month's earlier one
// under a name of its own that carries a token, and the month's transaction
// writes the same token into the set's database (the month reports' field of
// its commit marks, foundation/CommitMarks.h). After a kill, the token tells
// whether the month the waiting workbook belongs to was committed.
//
//   const int token = MarkMonthCommit(db);                 // in the month's transaction
//   fill into WaitingReportPath(target, token); commit; atomicfile::replace(waiting, target)

#include <QString>
#include <QStringList>

namespace jetdb {
class Connection;
}

// ".报表_帐套1_202606.xlsx.<token>.periodend" beside target.
QString WaitingReportPath(const QString& target, int token);

// Writes a new token (above 0, other than the one there and than those of
// the workbooks still waiting) into the database's month-report mark,
// within the open transaction; throws jetdb::Error when it cannot.
int MarkMonthCommit(jetdb::Connection& db);

// What a killed run left waiting in the report folder is settled: the
// workbook of a month that was committed goes in place of the earlier one,
// that of a month that was not is removed. Left alone while any process has
// the set's database open (a run there settles its own). For one set (the
// run does this when it opens the set, with the report definition a chart
// change left waiting: reports/DefinitionCommit.h), or for every set of
// ztGL (start-up). A committed workbook or definition that cannot be put in
// place stays waiting for the next time: a line for each says which and why
// ("月报表文件 [file]：…", "报表定义文件 [file]：…"); nothing else is said.
QStringList SettleMonthReports(const QString& dbName, int setId);
QStringList SettleInterruptedMonthReports();

// Start-up: the definitions and month workbooks of every set, and a message
// naming what stays waiting, what that means and what to do.
void SettleInterruptedChanges();
QString WaitingFilesLeftMessage(const QStringList& left);
