#pragma once
// The in-use mark of a database file: "<name>.ldb" beside it while any
// connection of any process has the file open. Every holder keeps a shared
// lock on the mark; the last one to close removes it. A mark that nobody
// holds a lock on was left by a process that ended without closing, and is
// not taken for use. Work that must have the file alone (compaction) holds
// the mark exclusively; a connection opened meanwhile waits for it.

#include <QString>

namespace jetdb {

// "cw3.mdb" -> "cw3.ldb" (".mdb" in any letter case), else name + ".ldb".
QString lockFilePath(const QString& databasePath);

// Marks the file as in use by this process (counted per file). Waits up to
// waitMs while another holds it exclusively; false when it is still held
// then. A folder where no mark can be written leaves the file unmarked.
bool acquireInUseMark(const QString& databasePath, int waitMs = 0);
void releaseInUseMark(const QString& databasePath);

// Takes the mark for this process alone; false at once when any connection
// of this or another process holds it. Released by releaseInUseMark.
bool acquireExclusiveMark(const QString& databasePath);

// Whether a connection of this or another process has the file open. A mark
// left behind by an ended process is removed.
bool isDatabaseInUse(const QString& databasePath);

}  // namespace jetdb
