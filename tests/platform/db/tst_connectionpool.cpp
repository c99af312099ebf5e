// Datasets opened from a connection string take an idle connection to the
// same file when one is left: it must never hand out a stale file, another
// password's connection, or a transaction someone left open, and an idle
// connection must not keep the file from compaction.

#include <QFile>
#include <QTest>
#include <cstdio>

#include "platform/db/ConnectionString.h"
#include "platform/db/LockFile.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;
using dbfixture::kPassword;
using jetdb::Connection;
using jetdb::Dataset;

class TstConnectionPool : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;
  QString m_path;

  static QString source(const QString& path, const QString& password = kPassword) {
    return QStringLiteral("data source=%1;database password=%2;")
        .arg(jetdb::quoteConnectionValue(path), jetdb::quoteConnectionValue(password));
  }

  // The names of the accounts, read by a dataset of its own; the handle of
  // the connection it read through.
  static QStringList names(const QString& path, sqlite3** handle = nullptr) {
    Dataset q;
    q.setConnectionString(source(path));
    q.setSql(QStringLiteral("SELECT mc FROM kjkmGL ORDER BY dm"));
    q.open();
    if (handle) *handle = q.connection()->handle();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0).asString();
    return out;
  }

  void addAccount(const QString& path, const QString& name) {
    auto db = Connection::open(path, kPassword);
    db->execute(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('%1', '%1')").arg(name));
  }

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(false); }
  void init() {
    Connection::closeIdle();
    m_path = m_files->copy(QStringLiteral("p%1.mdb").arg(m_case++));
    addAccount(m_path, QStringLiteral("1001"));
  }

  // The next dataset of the file reads through the connection the last one
  // left; while idle it does not mark the file in use.
  void idleConnectionIsReused() {
    sqlite3* first = nullptr;
    sqlite3* second = nullptr;
    QCOMPARE(names(m_path, &first), QStringList{"1001"});
    QVERIFY(!jetdb::isDatabaseInUse(m_path));
    QCOMPARE(names(m_path, &second), QStringList{"1001"});
    QCOMPARE(second, first);
  }

  // What others write meanwhile is read: rows, saved queries.
  void othersChangesAreRead() {
    QCOMPARE(names(m_path), QStringList{"1001"});
    addAccount(m_path, QStringLiteral("1002"));
    {
      auto db = Connection::open(m_path, kPassword);
      db->createQuery(QStringLiteral("Names"), QStringLiteral("SELECT mc FROM kjkmGL WHERE dm>'1001'"));
    }
    QCOMPARE(names(m_path), (QStringList{"1001", "1002"}));
    Dataset q;
    q.setConnectionString(source(m_path));
    q.setSql(QStringLiteral("SELECT * FROM Names"));
    q.open();
    QCOMPARE(dbfixture::rows(q), QStringList{"1002"});
  }

  // A file put in the place of the one an idle connection has open (a
  // compaction or an upgrade renames one over it, a restore copies one over
  // it, a deletion and a new set of the same name) is read afresh.
  void replacedFileIsReadAfresh_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("renamed over") << 0;
    QTest::newRow("copied over in place") << 1;
    QTest::newRow("deleted and made again") << 2;
  }
  void replacedFileIsReadAfresh() {
    QFETCH(int, how);
    sqlite3* before = nullptr;
    sqlite3* after = nullptr;
    QCOMPARE(names(m_path, &before), QStringList{"1001"});
    const QString other = m_files->copy(QStringLiteral("other%1.mdb").arg(m_case));
    addAccount(other, QStringLiteral("2001"));
    switch (how) {
      case 0:
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()) == 0);
        break;
      case 1: {
        QFile from(other), to(m_path);
        QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
        const QByteArray bytes = from.readAll();
        QCOMPARE(to.size(), bytes.size());  // same size: only the content tells
        QCOMPARE(to.write(bytes), bytes.size());
        break;
      }
      default:
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::copy(other, m_path));
    }
    QCOMPARE(names(m_path, &after), QStringList{"2001"});
  }

  // A connection is only shared with the same password.
  void otherPasswordIsRefused() {
    QCOMPARE(names(m_path), QStringList{"1001"});
    Dataset q;
    q.setConnectionString(source(m_path, QStringLiteral("wrong")));
    q.setSql(QStringLiteral("SELECT mc FROM kjkmGL"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, q.open());
  }

  // A transaction left open on a dataset's connection ends with it (rolled
  // back), and a connection someone still holds is not handed out again.
  void busyConnectionsAreNotReused() {
    sqlite3* held = nullptr;
    sqlite3* next = nullptr;
    {
      Dataset q;
      q.setConnectionString(source(m_path));
      q.setSql(QStringLiteral("SELECT mc FROM kjkmGL"));
      q.open();
      q.connection()->beginTransaction();
      q.connection()->execute(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('9', '9')"));
    }
    QCOMPARE(names(m_path), QStringList{"1001"});

    jetdb::ConnectionPtr keep;
    {
      Dataset q;
      q.setConnectionString(source(m_path));
      q.setSql(QStringLiteral("SELECT mc FROM kjkmGL"));
      q.open();
      keep = q.connection();
      held = keep->handle();
    }
    QCOMPARE(names(m_path, &next), QStringList{"1001"});
    QVERIFY(next != held);
    QVERIFY(jetdb::isDatabaseInUse(m_path));  // keep still has it open
  }

  // An idle connection does not stand in the way of a compaction, and the
  // compacted file is what the next dataset reads.
  void compactionGoesAhead() {
    QCOMPARE(names(m_path), QStringList{"1001"});
    addAccount(m_path, QStringLiteral("1002"));
    QVERIFY(!Connection::isInUse(m_path));
    QVERIFY(Connection::compact(m_path, kPassword));
    QCOMPARE(names(m_path), (QStringList{"1001", "1002"}));
  }

  // Statements kept prepared follow the tables: a column added elsewhere
  // shows, and the connection can still drop a table it read.
  void keptStatementsFollowTheSchema() {
    auto db = Connection::open(m_path, kPassword);
    QCOMPARE(dbfixture::query(db, QStringLiteral("SELECT * FROM ztGL")).size(), 0);
    QCOMPARE(dbfixture::query(db, QStringLiteral("SELECT * FROM ztGL")).size(), 0);
    {
      auto other = Connection::open(m_path, kPassword);
      other->execute(QStringLiteral("ALTER TABLE ztGL ADD COLUMN extra string(10)"));
      other->execute(QStringLiteral("INSERT INTO ztGL (mc, extra) VALUES ('a', 'b')"));
    }
    Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("SELECT * FROM ztGL"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("extra")).asString(), QStringLiteral("b"));
    q.close();
    db->execute(QStringLiteral("DROP TABLE ztGL"));
    QVERIFY(!db->hasTable(QStringLiteral("ztGL")));
  }
};

QTEST_GUILESS_MAIN(TstConnectionPool)
#include "tst_connectionpool.moc"
