#pragma once
// Faults the file routines meet as the file system gives them to a user
// without the rights, or on a full disk: a file that may not be read, a
// folder that takes no new file. A test sets them so that what must hold against those faults is
// checked whatever rights it runs with (root reads and writes anything).
// Paths compare as absolute, cleaned paths; nothing is set outside tests.

#include <QString>

namespace os::filefaults {

// A file that may not be read cannot be flushed either (the flush opens it
// for reading), so it cannot take another file's place.
void denyReading(const QString& file);
void denyNewFilesIn(const QString& folder);
// A folder whose disk is full: a new file there fails with ENOSPC.
void fillDisk(const QString& folder);
void clear();

// For the file routines: whether to fail as the file system does (errno is
// set to EACCES, or ENOSPC for a full disk, when true).
bool readingDenied(const QString& file);
bool newFilesDenied(const QString& folder);

}  // namespace os::filefaults
