#include "platform/db/Transaction.h"

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/JetTokens.h"
#include "platform/db/SqliteStatement.h"

namespace jetdb {

Savepoint::Savepoint(Connection& db, const QString& name) : m_db(db), m_name(sql::quoteName(name)) {
  if (!db.isOpen()) throw Error(QStringLiteral("连接已关闭。"));
  execSqlite(db.handle(), QStringLiteral("SAVEPOINT ") + m_name);
  m_active = true;
}

Savepoint::~Savepoint() { rollback(); }

void Savepoint::release() {
  if (!m_active) throw Error(QStringLiteral("没有活动的事务。"));
  execSqlite(m_db.handle(), QStringLiteral("RELEASE ") + m_name);
  m_active = false;
}

void Savepoint::rollback() noexcept {
  if (!m_active) return;
  m_active = false;
  if (!m_db.isOpen()) return;
  // Fails harmlessly where SQLite has already undone the whole transaction.
  const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_name).toUtf8();
  sqlite3_exec(m_db.handle(), sql.constData(), nullptr, nullptr, nullptr);
}

Transaction::Transaction(Connection& db) : m_db(db) {
  if (db.inTransaction())
    m_savepoint.emplace(db, QStringLiteral("jet_transaction"));
  else
    db.beginTransaction();
  m_active = true;
}

Transaction::~Transaction() { rollback(); }

bool Transaction::isActive() const { return m_active; }

void Transaction::commit() {
  if (!m_active) throw Error(QStringLiteral("没有活动的事务。"));
  if (m_savepoint)
    m_savepoint->release();
  else
    m_db.commit();
  m_active = false;
}

void Transaction::rollback() noexcept {
  if (!m_active) return;
  m_active = false;
  if (m_savepoint) {
    m_savepoint->rollback();
    return;
  }
  if (m_db.inTransaction()) sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace jetdb
