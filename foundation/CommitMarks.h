#pragma once
// A file that must change together with a set's transaction (the month's
// report workbook with the period end, the report definition with a chart
// change) is written beside its target under a waiting name that carries a
// token, and the same token goes into the set's database within that
// transaction. Only after the commit does the waiting file take the target's
// place; after a kill, a waiting file whose token is the database's belongs
// to a committed transaction and goes in place, any other is removed.
//
// The tokens live in the database's user_version, which nothing else uses:
// each kind of work has a field of its own there, so that one kind's mark
// never overwrites another's (a month waiting after a chart change
// committed, or the other way round, both settle right in any order).
//
//   in the transaction:  const int token = WriteCommitMark(db, kind, WaitingTokens(target, tag));
//                        write WaitingFilePath(target, token, tag)
//   after the commit:    atomicfile::replace(waiting, target)

#include <QList>
#include <QString>

namespace jetdb {
class Connection;
}

enum class CommitMarkKind {
  MonthReport,  // tokens 1 … 65535
  Definition,   // tokens 1 … 32767
};

// The kind's token as the database holds it now (0 when none was written);
// within an open transaction, as that transaction has it. Throws jetdb::Error.
int ReadCommitMark(jetdb::Connection& db, CommitMarkKind kind);
// The whole user_version, as an earlier version of the program wrote its
// month tokens. Throws jetdb::Error.
int ReadWholeCommitMarks(jetdb::Connection& db);

// Writes a new token for the kind, within the open transaction, keeping the
// other kinds' tokens: one other than the one there and than every token in
// taken (those of files still waiting). Throws jetdb::Error when it cannot.
int WriteCommitMark(jetdb::Connection& db, CommitMarkKind kind, const QList<int>& taken);

// ".<name>.<token>.<tag>" beside target.
QString WaitingFilePath(const QString& target, int token, const QString& tag);

struct WaitingFile {
  QString path;
  int token = 0;
};
// The files waiting for target under tag.
QList<WaitingFile> WaitingFilesOf(const QString& target, const QString& tag);
QList<int> WaitingTokens(const QString& target, const QString& tag);
