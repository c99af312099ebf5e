// The scoped transaction and savepoint: what they keep and what they undo.

#include <QTest>
#include <optional>
#include <stdexcept>

#include "DbFixture.h"
#include "platform/db/Transaction.h"

namespace {

void insert(jetdb::Connection& db, const QString& mc) {
  db.execute(QStringLiteral("INSERT INTO fzkmGL (bh, mc) VALUES (1, '%1')").arg(mc));
}

// The names in the table, as another connection sees them.
QStringList committed(const QString& path) {
  auto other = jetdb::Connection::open(path, dbfixture::kPassword);
  return dbfixture::query(other, QStringLiteral("SELECT mc FROM fzkmGL ORDER BY mc"));
}

}  // namespace

class TstTransaction : public QObject {
  Q_OBJECT
 private:
  std::optional<dbfixture::Files> m_files;

 private Q_SLOTS:
  void initTestCase() { m_files.emplace(false); }

  void commitKeepsEveryRow() {
    const QString path = m_files->copy(QStringLiteral("commit.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    {
      jetdb::Transaction tx(*db);
      QVERIFY(!tx.isSavepoint());
      insert(*db, QStringLiteral("a"));
      insert(*db, QStringLiteral("b"));
      tx.commit();
      QVERIFY(!tx.isActive());
      QVERIFY(!db->inTransaction());
    }
    QCOMPARE(committed(path), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  }

  // Every way out of the scope but commit() leaves the file as it was.
  void leavingWithoutCommitUndoes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("end of scope") << "scope";
    QTest::newRow("failed statement") << "statement";
    QTest::newRow("other exception") << "exception";
    QTest::newRow("explicit rollback") << "rollback";
  }
  void leavingWithoutCommitUndoes() {
    QFETCH(QString, how);
    const QString path = m_files->copy(QStringLiteral("undo.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    insert(*db, QStringLiteral("before"));
    try {
      jetdb::Transaction tx(*db);
      insert(*db, QStringLiteral("a"));
      insert(*db, QStringLiteral("b"));
      if (how == QLatin1String("statement"))
        db->execute(QStringLiteral("INSERT INTO noSuchTable (a) VALUES (1)"));
      if (how == QLatin1String("exception")) throw std::runtime_error("stop");
      if (how == QLatin1String("rollback")) {
        tx.rollback();
        QVERIFY(!db->inTransaction());
        QVERIFY_THROWS_EXCEPTION(jetdb::Error, tx.commit());
      }
    } catch (const std::exception&) {
      QVERIFY(how == QLatin1String("statement") || how == QLatin1String("exception"));
    }
    QVERIFY(!db->inTransaction());
    QCOMPARE(committed(path), QStringList({QStringLiteral("before")}));
    // The connection takes the next transaction as usual.
    jetdb::Transaction next(*db);
    insert(*db, QStringLiteral("after"));
    next.commit();
    QCOMPARE(committed(path), QStringList({QStringLiteral("after"), QStringLiteral("before")}));
  }

  // Inside an open transaction a guard is a savepoint: undoing it undoes its
  // own rows only, committing it hands them to the outer transaction.
  void nestedGuardIsASavepoint() {
    const QString path = m_files->copy(QStringLiteral("nested.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    jetdb::Transaction outer(*db);
    insert(*db, QStringLiteral("a"));
    {
      jetdb::Transaction inner(*db);
      QVERIFY(inner.isSavepoint());
      insert(*db, QStringLiteral("b"));
      {
        jetdb::Transaction innermost(*db);
        insert(*db, QStringLiteral("c"));
      }
      QCOMPARE(dbfixture::query(db, QStringLiteral("SELECT mc FROM fzkmGL ORDER BY mc")),
               QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }
    {
      jetdb::Transaction inner(*db);
      insert(*db, QStringLiteral("d"));
      inner.commit();
    }
    QVERIFY(db->inTransaction());
    QCOMPARE(dbfixture::query(db, QStringLiteral("SELECT mc FROM fzkmGL ORDER BY mc")),
             QStringList({QStringLiteral("a"), QStringLiteral("d")}));
    QVERIFY(committed(path).isEmpty());
    outer.commit();
    QCOMPARE(committed(path), QStringList({QStringLiteral("a"), QStringLiteral("d")}));
  }

  void outerRollbackTakesCommittedSavepoints() {
    const QString path = m_files->copy(QStringLiteral("outer.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    {
      jetdb::Transaction outer(*db);
      jetdb::Transaction inner(*db);
      insert(*db, QStringLiteral("a"));
      inner.commit();
    }
    QVERIFY(!db->inTransaction());
    QVERIFY(committed(path).isEmpty());
  }

  // A named savepoint begins a transaction of its own outside one.
  void savepointOutsideATransaction() {
    const QString path = m_files->copy(QStringLiteral("savepoint.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    {
      jetdb::Savepoint sp(*db, QStringLiteral("change"));
      QVERIFY(db->inTransaction());
      insert(*db, QStringLiteral("a"));
    }
    QVERIFY(!db->inTransaction());
    QVERIFY(committed(path).isEmpty());
    {
      jetdb::Savepoint sp(*db, QStringLiteral("change"));
      insert(*db, QStringLiteral("b"));
      sp.release();
      QVERIFY(!sp.isActive());
    }
    QCOMPARE(committed(path), QStringList({QStringLiteral("b")}));
  }

  // The connection is closed under an open guard: undoing is quiet.
  void closedConnection() {
    const QString path = m_files->copy(QStringLiteral("closed.mdb"));
    auto db = jetdb::Connection::open(path, dbfixture::kPassword);
    {
      jetdb::Transaction tx(*db);
      jetdb::Transaction inner(*db);
      insert(*db, QStringLiteral("a"));
      db->close();
    }
    QVERIFY(committed(path).isEmpty());
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, jetdb::Transaction{*db});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, (jetdb::Savepoint{*db, QStringLiteral("x")}));
  }
};

QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
