#pragma once
// The files of an account set while it is being made, and what start-up does
// with those an interrupted creation or compaction left behind.
//
// Creation writes the set's row with dbname "tmp.mdb" first, builds and
// seeds the database (and the report workbook) under the temporary names
// below, syncs them, then names the files in the row and moves the files
// into place. While it runs it holds the creation mark of its id. So after a
// crash a row still holding "tmp.mdb" is a set that never was, and a named
// row whose file is missing but whose temporary file is there only lacks the
// final move.

#include <QString>

// "cw7.mdb" -> "cw7.mdb.creating".
QString CreationTempName(const QString& fileName);
// The path whose in-use mark a creation of the id holds while it runs.
QString CreationMarkPath(int id);

// fsync of a file or folder; false when it cannot be opened.
bool SyncPath(const QString& path);
// Renames from over the name to, never replacing a file there; the folder
// is synced after. False (from unchanged) when to exists or the rename fails.
[[nodiscard]] bool MoveIntoPlace(const QString& from, const QString& to);

// Start-up: in the system-data folder, removes the rows and temporary files
// of creations that were interrupted, finishes those that lacked only the
// final move, and removes copies of interrupted compactions. Creations and
// compactions running in another process are left alone. Silent; a failure
// leaves the rest for the next start.
void RecoverInterruptedWork();
