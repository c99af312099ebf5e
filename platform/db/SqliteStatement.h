#pragma once
// A prepared SQLite statement that finalizes itself; errors become jetdb::Error.

#include <sqlite3.h>

#include <QString>
#include <QVariant>

#include "platform/db/JetError.h"

namespace jetdb {

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context = {});
// SQLite's message for a broken limit of a table (a text longer than its
// column, a number out of its column's range, a duplicate key, a missing
// value) in the engine's own words; any other message as it is.
QString constraintMessage(const QString& message);

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, const QString& sql) { prepare(db, sql); }
  ~SqliteStatement() { finalize(); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement(SqliteStatement&& o) noexcept : m_db(o.m_db), m_stmt(o.m_stmt) { o.m_stmt = nullptr; }

  // Prepares exactly one statement: text after it is refused.
  void prepare(sqlite3* db, const QString& sql);
  void finalize() {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
  }
  // True while a row is ready.
  bool step();
  void reset() { sqlite3_reset(m_stmt); }
  void bind(int index, const QVariant& v);  // 1-based
  void bindText(int index, const QString& s);

  // Takes over a statement prepared elsewhere; gives the statement up
  // without finalizing it.
  void adopt(sqlite3* db, sqlite3_stmt* st) {
    finalize();
    m_db = db;
    m_stmt = st;
  }
  sqlite3_stmt* release() {
    sqlite3_stmt* st = m_stmt;
    m_stmt = nullptr;
    return st;
  }

  sqlite3_stmt* handle() const { return m_stmt; }
  int columnCount() const { return sqlite3_column_count(m_stmt); }
  QVariant value(int col) const;
  QString text(int col) const;
  qlonglong integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
};

// Runs SQL with no result rows and no parameters.
void execSqlite(sqlite3* db, const QString& sql);

}  // namespace jetdb
