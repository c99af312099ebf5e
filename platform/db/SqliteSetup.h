#pragma once
// Process-wide set-up of SQLite, done once before the first file opens: no
// memory statistics, and the file layer that marks the steps of a commit
// over several files as crash points (platform/os/CrashPoint.h).

namespace jetdb {

void configureSqlite();

}  // namespace jetdb
