#pragma once
// A floor's connection, set up as the program sets up its own: the Jet
// functions and text collation, the page cache and temporary store of
// jetdb::Connection. A floor on a connection set up worse (read-only with
// SQLite's default cache) would flatter the program.

#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "platform/db/JetFunctions.h"

inline sqlite3* OpenFloorConnection(const QString& path) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      jetdb::registerJetFunctions(h, nullptr) != SQLITE_OK ||
      sqlite3_exec(h, "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-16000", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
    std::abort();
  }
  return h;
}

// A statement that must run (a benchmark set's own preparation); the run
// ends on its failure.
inline void ExecOrAbort(sqlite3* h, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::abort();
  }
}
