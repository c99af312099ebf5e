#pragma once
// Database files looked at from outside a connection: what a file holds
// (for files that come from elsewhere, before they are taken in), and the
// rollback journals a process ended in the middle of a transaction leaves
// beside its files.

#include <QString>
#include <QStringList>

namespace jetdb {

struct DatabaseProbe {
  bool exists = false;
  qint64 size = 0;
  bool readable = false;    // SQLite reads it (an empty file counts as an empty database)
  bool engineFile = false;  // this engine made it: it records a password hash
  QStringList tables;       // the program's tables, as the file names them
  bool hasTable(const QString& name) const { return tables.contains(name, Qt::CaseInsensitive); }
};

// Reads the file's catalogue without marking it in use and without its
// password. A journal left beside it is settled first, as any opening does.
DatabaseProbe probeDatabase(const QString& path);

// In folder: every rollback journal ("<file>-journal") and multi-file
// journal ("<file>-mj…") that no transaction of a running process holds is
// settled. A journal whose transaction did not commit is played back into
// its files (all of them, for a multi-file one), then removed; one whose
// transaction committed, or whose file is gone, is only removed. Files in
// use (in-use mark) are left alone. Silent.
void settleJournals(const QString& folder);

}  // namespace jetdb
