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

// The data upgrade's scratch copy of the template ("cwTmp.mdb" in the
// system-data folder); removed with its journal, false when one stays.
QString UpgradeScratchPath();
bool RemoveUpgradeScratch();

// Start-up: in the system-data folder, removes the rows and temporary files
// of creations that were interrupted, finishes those that lacked only the
// final move, removes copies of interrupted compactions and the upgrade's
// scratch copy, and settles the journals of transactions cut short (those
// over two files too: the start-month change, the upgrade). Work running in
// another process is left alone. Silent; a failure leaves the rest for the
// next start.
void RecoverInterruptedWork();

// Start-up, before anything is read: removes the temporary files of file
// writes cut short (a killed backup leaves full-size ones in the folder it
// copied to, from which the program may start; a killed workbook save one
// beside the workbook) in the program folder and its help/, in the data
// root and below the four data folders, and in the folders cw.ini notes the
// last backup and month-report export went to. Temporaries a running write
// holds stay.
void RemoveInterruptedFileWrites();
