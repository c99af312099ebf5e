#pragma once
// Transactions held for a scope. Each one begins when it is made and is
// undone when it goes out of scope before commit() (an exception, an early
// return); undoing never throws.
//
//   jetdb::Transaction tx(*db);
//   db->execute("DELETE * FROM pzGL WHERE …");
//   db->execute("INSERT INTO pzGL …");
//   tx.commit();
//
// A Transaction made while the connection is already inside one becomes a
// savepoint of that transaction: commit() keeps its writes for the outer
// transaction to commit, and going out of scope undoes only its own writes.

#include <QString>
#include <optional>

namespace jetdb {

class Connection;

// SAVEPOINT name … RELEASE name. Outside a transaction it begins one (a
// deferred one, as SQLite does), which release() commits.
class Savepoint {
 public:
  // name: a plain SQL name. Throws Error when the savepoint cannot be made.
  Savepoint(Connection& db, const QString& name);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  // Keeps the writes since the savepoint. Throws Error when that fails; the
  // writes are then undone when the savepoint goes out of scope.
  void release();
  // Undoes the writes since the savepoint now.
  void rollback() noexcept;
  bool isActive() const { return m_active; }

 private:
  Connection& m_db;
  QString m_name;
  bool m_active = false;
};

class Transaction {
 public:
  // BEGIN IMMEDIATE, or a savepoint when a transaction is already open.
  // Throws Error when the connection is closed or the file cannot be locked.
  explicit Transaction(Connection& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the writes permanent (a savepoint's: part of the outer
  // transaction). Throws Error when that fails; the writes are then undone
  // when the transaction goes out of scope.
  void commit();
  // Undoes the writes now.
  void rollback() noexcept;
  bool isActive() const;
  bool isSavepoint() const { return m_savepoint.has_value(); }

 private:
  Connection& m_db;
  std::optional<Savepoint> m_savepoint;  // nested in an open transaction
  bool m_active = false;
};

}  // namespace jetdb
