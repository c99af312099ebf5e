// Files and connections: passwords, the in-use mark, missing, foreign and
// locked files, transactions, copies into another file, column widening and
// compaction.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QTest>

#include "platform/db/DatabaseFiles.h"
#include "platform/db/LockFile.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;
using jetdb::Connection;

class TstConnection : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

  QString fresh() { return m_files->copy(QStringLiteral("c%1.mdb").arg(m_case++)); }
  // The query planner's statistics a file holds for a table (empty: none).
  static QStringList statistics(const QString& path, const QString& table) {
    sqlite3* h = nullptr;
    QStringList out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(h, "SELECT stat FROM sqlite_stat1 WHERE tbl = ?", -1, &st, nullptr) ==
          SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
          out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return out;
  }
  static QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

 private Q_SLOTS:
  void initTestCase() {
    m_files = std::make_unique<Files>(false);
    Connection::setBusyTimeout(200);
  }

  // A file opens only with its own password.
  void passwords() {
    const QString path = fresh();
    QVERIFY(Connection::open(path, dbfixture::kPassword)->isOpen());
    try {
      Connection::open(path, QStringLiteral("5864047793"));
      QFAIL("opened with another password");
    } catch (const jetdb::Error& e) {
      QCOMPARE(e.message(), QStringLiteral("不是有效的密码。"));
    }
    // A database the engine did not make has no password.
    const QString plain = m_files->dir() + QStringLiteral("/plain.db");
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(plain).constData(), &raw);
    sqlite3_exec(raw, "create table t (a)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    QVERIFY(Connection::open(plain, QStringLiteral("anything"))->isOpen());
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::create(path, QStringLiteral("x")));
  }

  // Bad files give an error, never a crash, and are left as they were.
  void badFiles() {
    auto expectError = [](const QString& path, const QString& text) {
      try {
        Connection::open(path, dbfixture::kPassword);
        QFAIL("opened");
      } catch (const jetdb::Error& e) {
        QVERIFY2(e.message().contains(text), qPrintable(e.message()));
      }
    };
    expectError(m_files->dir() + QStringLiteral("/missing.mdb"), QStringLiteral("找不到文件"));
    QVERIFY(!QFile::exists(m_files->dir() + QStringLiteral("/missing.mdb")));
    const QString text = m_files->dir() + QStringLiteral("/text.mdb");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    expectError(text, QStringLiteral("无法识别的数据库格式"));
    QCOMPARE(QFileInfo(text).size(), 4096);
    // Another program writes the file and holds it locked.
    const QString locked = fresh();
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(locked).constData(), &raw);
    QCOMPARE(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    expectError(locked, QStringLiteral("锁定"));
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    QVERIFY(Connection::open(locked, dbfixture::kPassword)->isOpen());
  }

  // A name whose letter case differs from the file's still finds it.
  void letterCaseOfTheName() {
    const QString path = fresh();
    const QString other =
        QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).fileName().toUpper();
    auto db = Connection::open(other, dbfixture::kPassword);
    QCOMPARE(db->path(), path);
    QVERIFY(db->openedWith(other, dbfixture::kPassword));
    QVERIFY(!db->openedWith(other, QStringLiteral("x")));
  }

  // "<name>.ldb" marks the file while any connection has it open; a mark left
  // by a process that ended is not taken for use.
  void inUseMark() {
    const QString path = fresh();
    const QString ldb = jetdb::lockFilePath(path);
    QVERIFY(ldb.endsWith(QLatin1String(".ldb")) && !ldb.contains(QLatin1String(".mdb")));
    QVERIFY(!Connection::isInUse(path));
    {
      auto a = Connection::open(path, dbfixture::kPassword);
      QVERIFY(QFile::exists(ldb));
      {
        auto b = Connection::open(path, dbfixture::kPassword);
        QVERIFY(Connection::isInUse(path));
      }
      QVERIFY(QFile::exists(ldb));
      QVERIFY(Connection::isInUse(path));
    }
    QVERIFY(!QFile::exists(ldb));
    // leftover of a crashed process: a mark nobody holds
    QFile leftover(ldb);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QVERIFY(!Connection::isInUse(path));
    QVERIFY(!QFile::exists(ldb));
    // another process holding its mark
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    const int fd = ::open(QFile::encodeName(ldb).constData(), O_RDONLY);
    QCOMPARE(flock(fd, LOCK_SH), 0);
    QVERIFY(Connection::isInUse(path));
    ::close(fd);
    QVERIFY(!Connection::isInUse(path));
  }

  // One file per database: the journal is the rollback journal, never a log.
  void singleFile() {
    const QString path = fresh();
    auto db = Connection::open(path, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from pragma_journal_mode()")),
             QStringList{"delete"});
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from pragma_synchronous()")), QStringList{"2"});
    db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
  }

  // An attached file joins the transaction: a rollback keeps both, a
  // commit both; it is marked in use while attached; its own password is
  // required and a refused attach leaves no mark; names are plain.
  void attachedFile() {
    const QString main = fresh(), other = fresh();
    auto db = Connection::open(main, dbfixture::kPassword);
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->attach(other, QStringLiteral("wrong"), QStringLiteral("o")));
    QVERIFY(!Connection::isInUse(other));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->attach(other, dbfixture::kPassword, QStringLiteral("o; drop")));
    db->attach(other, dbfixture::kPassword, QStringLiteral("o"));
    QVERIFY(Connection::isInUse(other));
    const auto both = [&](const char* sql) {
      db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
      QCOMPARE(sqlite3_exec(db->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    db->beginTransaction();
    both("insert into o.kjkmGL (dm) values ('2')");
    db->rollback();
    db->beginTransaction();
    both("insert into o.kjkmGL (dm) values ('3')");
    db->commit();
    db->detach(QStringLiteral("o"));
    QVERIFY(!Connection::isInUse(other));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select dm from kjkmGL")), QStringList{"1"});
    auto o = Connection::open(other, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(o, QStringLiteral("select dm from kjkmGL")), QStringList{"3"});
  }

  // The limits of the tables reach the user in the engine's words, naming
  // the field.
  void limitsInWords_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("text past its width") << QStringLiteral("insert into kjkmGL (dm, mc) values ('9', '") +
                                                QString(51, QChar(u'名')) + QStringLiteral("')")
                                         << QStringLiteral("字段 [mc] 的内容太长，最多只能有 50 个字符。");
    QTest::newRow("number out of its range") << QStringLiteral("insert into pzGL (pzh) values (40000)")
                                             << QStringLiteral("字段 [pzh] 的数值超出了允许的范围。");
    QTest::newRow("a key taken") << QStringLiteral("insert into kjkmGL (dm) values ('1')")
                                 << QStringLiteral("字段 [dm] 的值与已有的记录重复，不能保存。");
  }
  void limitsInWords() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    auto db = Connection::open(fresh(), dbfixture::kPassword);
    db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
    try {
      db->execute(sql);
      QFAIL("written");
    } catch (const jetdb::Error& e) {
      QCOMPARE(e.message(), message);
    }
  }

  // Journals a process ending in a transaction left: each file is brought
  // back to before the transaction and nothing stays beside it; a
  // multi-file journal goes once no journal it names is left, and not while
  // a file it names is in use.
  void journalsLeftBehind() {
    const QString main = fresh(), other = fresh();
    const QString cut = m_files->dir() + QStringLiteral("/cut");
    QVERIFY(QDir().mkpath(cut));
    {
      auto db = Connection::open(main, dbfixture::kPassword);
      db->attach(other, dbfixture::kPassword, QStringLiteral("o"));
      db->beginTransaction();
      db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
      QCOMPARE(
          sqlite3_exec(db->handle(), "insert into o.kjkmGL (dm) values ('2')", nullptr, nullptr, nullptr),
          SQLITE_OK);
      // The files as a kill in the middle of the transaction leaves them.
      for (const QString& f :
           QStringList{main, main + QStringLiteral("-journal"), other, other + QStringLiteral("-journal")})
        QVERIFY2(QFile::copy(f, cut + QLatin1Char('/') + QFileInfo(f).fileName()), qPrintable(f));
      db->rollback();
    }
    const QString a = cut + QLatin1Char('/') + QFileInfo(main).fileName();
    const QString b = cut + QLatin1Char('/') + QFileInfo(other).fileName();
    const auto put = [](const QString& path, const QByteArray& bytes) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray names = QFile::encodeName(a + QStringLiteral("-journal")) + '\0' +
                             QFile::encodeName(b + QStringLiteral("-journal")) + '\0';
    QVERIFY(put(a + QStringLiteral("-mj0123459AB"), names));
    QVERIFY(put(cut + QStringLiteral("/gone.mdb-journal"), "stale"));
    // While a file it names is in use, the multi-file journal and that file's journal stay.
    {
      auto held = Connection::open(b, dbfixture::kPassword);
      jetdb::settleJournals(cut);
      QVERIFY(QFile::exists(a + QStringLiteral("-mj0123459AB")));
    }
    jetdb::settleJournals(cut);
    QCOMPARE(filesIn(cut), (QStringList{QFileInfo(a).fileName(), QFileInfo(b).fileName()}));
    for (const QString& f : {a, b}) {
      auto db = Connection::open(f, dbfixture::kPassword);
      QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*) from kjkmGL")), QStringList{"0"});
    }
  }

  void transactions() {
    auto db = Connection::open(fresh(), dbfixture::kPassword);
    db->beginTransaction();
    QVERIFY(db->inTransaction());
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->beginTransaction());
    db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
    db->rollback();
    QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*) from kjkmGL")), QStringList{"0"});
    // two files, one transaction each, both kept
    auto other = Connection::open(fresh(), dbfixture::kPassword);
    db->beginTransaction();
    other->beginTransaction();
    db->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')"));
    other->execute(QStringLiteral("insert into kjkmGL (dm) values ('2')"));
    other->commit();
    db->commit();
    QCOMPARE(dbfixture::query(other, QStringLiteral("select dm from kjkmGL")), QStringList{"2"});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->commit());
  }

  // SELECT * INTO [;database=…;pwd=…].t FROM t copies the table with its key,
  // counter, widths and indexes into the other file, or nothing at all.
  void selectIntoAnotherFile() {
    auto db = Connection::open(fresh(), dbfixture::kPassword);
    for (int i = 1; i <= 3; ++i)
      db->execute(QStringLiteral("insert into kjkmGL (dm, mc) values ('%1', 'm%1')").arg(i));
    db->execute(QStringLiteral("delete from kjkmGL where dm='3'"));
    const QString target = fresh();
    auto t = Connection::open(target, dbfixture::kPassword);
    t->execute(QStringLiteral("drop table kjkmGL"));
    const QString sql = QStringLiteral("select * into [;database=%1;pwd=%2].kjkmGL from kjkmGL");
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(sql.arg(target, QStringLiteral("wrong"))));
    QVERIFY(!t->hasTable(QStringLiteral("kjkmGL")));
    db->execute(sql.arg(target, dbfixture::kPassword));
    QCOMPARE(dbfixture::query(t, QStringLiteral("select id, dm, mc from kjkmGL")),
             (QStringList{"1|1|m1", "2|2|m2"}));
    t->execute(QStringLiteral("insert into kjkmGL (dm) values ('9')"));
    QCOMPARE(dbfixture::query(t, QStringLiteral("select max(id) from kjkmGL")), QStringList{"3"});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             t->execute(QStringLiteral("insert into kjkmGL (dm) values ('1')")));
    QVERIFY_THROWS_EXCEPTION(
        jetdb::Error,
        t->execute(QStringLiteral("insert into kjkmGL (dm) values ('%1')").arg(QString(21, 'x'))));
    // the table is there now: a second copy is refused
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(sql.arg(target, dbfixture::kPassword)));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(sql.arg(m_files->dir() + QStringLiteral("/none.mdb"),
                                                               dbfixture::kPassword)));
    // within one file, under a new name
    db->execute(QStringLiteral("select * into kmBackup from kjkmGL where dm='2'"));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select dm from kmBackup")), QStringList{"2"});
  }

  // ALTER COLUMN widens a text column that is really narrower, keeping rows,
  // indexes and the counter; anything else is left as it is.
  void alterColumn() {
    auto db = Connection::open(fresh(), dbfixture::kPassword);
    db->execute(QStringLiteral("insert into ztGL (mc, kjgs) values ('a', '4222')"));
    db->execute(QStringLiteral("insert into ztGL (mc, kjgs) values ('b', '42')"));
    db->execute(QStringLiteral("delete from ztGL where mc='b'"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(QStringLiteral("update ztGL set kjgs='42222222'")));
    db->execute(QStringLiteral("ALTER TABLE ztGL ALTER COLUMN kjgs string(8)"));
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("select id,mc,dbname,bbMode,kjGS from ztGL"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, q.open());  // bbMode is not a column of this table
    q.setSql(QStringLiteral("select id,mc,dbname,kjGS from ztGL"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("kjgs")).size(), 8);
    QCOMPARE(q.fieldByName(QStringLiteral("kjgs")).asString(), QStringLiteral("4222"));
    db->execute(QStringLiteral("update ztGL set kjgs='42222222'"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(QStringLiteral("insert into ztGL (mc) values ('A')")));
    db->execute(QStringLiteral("insert into ztGL (mc) values ('c')"));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select id from ztGL where mc='c'")), QStringList{"3"});
    db->execute(QStringLiteral("ALTER TABLE ztGL ALTER COLUMN kjgs string(4)"));  // narrower: left alone
    QCOMPARE(dbfixture::query(db, QStringLiteral("select kjgs from ztGL where mc='a'")),
             QStringList{"42222222"});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->execute(QStringLiteral("ALTER TABLE ztGL ALTER COLUMN nosuch string(4)")));
  }

  // Tables, fields and saved queries of a file.
  void schema() {
    auto db = Connection::open(fresh(), dbfixture::kPassword);
    QCOMPARE(db->tableNames(), (QStringList{"fzkmGL", "kjkmGL", "pzGL", "yeGL", "ztGL"}));
    QVERIFY(db->tableNames(true).contains(QStringLiteral("jet_queries")));
    QVERIFY(db->hasTable(QStringLiteral("PZGL")));
    QCOMPARE(db->fieldNames(QStringLiteral("fzkmgl")),
             (QStringList{"ID", "bh", "mc", "sx", "flMC", "pause", "dwmc", "bz"}));
    db->execute(
        QStringLiteral("create procedure q (myYear short) as select kjdm from pzGL where year=myYear"));
    db->execute(QStringLiteral("create view v as select dm from kjkmGL"));
    QCOMPARE(db->queryNames(), (QStringList{"q", "v"}));
    QCOMPARE(db->plainQueryNames(), QStringList{"v"});
    QCOMPARE(db->fieldNames(QStringLiteral("q")), QStringList{"kjdm"});
  }

  // A connection that changed rows leaves, when it closes, the planner's
  // statistics of the tables its queries read; one that only read leaves
  // the file as it was.
  void statisticsOnClose() {
    const QString path = fresh();
    auto count = [](const jetdb::ConnectionPtr& db) {
      return dbfixture::query(db, QStringLiteral("select count(*) from pzGL where kjdm='1001'"));
    };
    {
      auto db = Connection::open(path, dbfixture::kPassword);
      db->beginTransaction();
      for (int i = 0; i < 30; ++i)
        db->execute(QStringLiteral("insert into pzGL (zy, kjdm) values ('x', '%1')").arg(1001 + i % 3));
      db->commit();
    }
    const QByteArray written = [&] {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
      auto db = Connection::open(path, dbfixture::kPassword);
      QCOMPARE(count(db), QStringList{"10"});
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), written);
    f.close();
    QVERIFY(statistics(path, QStringLiteral("pzGL")).isEmpty());
    {
      auto db = Connection::open(path, dbfixture::kPassword);
      db->execute(QStringLiteral("insert into pzGL (zy, kjdm) values ('x', '1001')"));
      QCOMPARE(count(db), QStringList{"11"});
    }
    QCOMPARE(statistics(path, QStringLiteral("pzGL")), QStringList{"31 11"});
  }

  // Compaction: the rows stay, the file shrinks, no copy is left behind; a
  // file in use or a wrong password leaves it untouched.
  void compact() {
    const QString path = fresh();
    {
      auto db = Connection::open(path, dbfixture::kPassword);
      db->beginTransaction();
      for (int i = 0; i < 2000; ++i)
        db->execute(
            QStringLiteral("insert into pzGL (zy, kjdm) values ('%1', '1001')").arg(QString(100, 'x')));
      db->commit();
      db->execute(QStringLiteral("delete from pzGL where id > 10"));
    }
    // Group rights of a shared folder survive the swap.
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup | QFileDevice::ReadUser | QFileDevice::WriteUser;
    QVERIFY(QFile::setPermissions(path, rights));
    const qint64 before = QFileInfo(path).size();
    const QStringList filesBefore = filesIn(m_files->dir());
    {
      auto open = Connection::open(path, dbfixture::kPassword);
      QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::compact(path, dbfixture::kPassword));
    }
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::compact(path, QStringLiteral("wrong")));
    QCOMPARE(QFileInfo(path).size(), before);
    {
      // The statistics come with the compacted file, whatever it had before.
      sqlite3* h = nullptr;
      QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
               SQLITE_OK);
      sqlite3_exec(h, "DELETE FROM sqlite_stat1", nullptr, nullptr, nullptr);
      sqlite3_close_v2(h);
    }
    QVERIFY(statistics(path, QStringLiteral("pzGL")).isEmpty());
    QVERIFY(Connection::compact(path, dbfixture::kPassword));
    QVERIFY(QFileInfo(path).size() < before);
    QCOMPARE(statistics(path, QStringLiteral("pzGL")), QStringList{"10 10"});
    QCOMPARE(QFile::permissions(path), rights);
    QCOMPARE(filesIn(m_files->dir()), filesBefore);
    auto db = Connection::open(path, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*), max(id) from pzGL")),
             QStringList{"10|10"});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::compact(m_files->dir() + QStringLiteral("/none.mdb"),
                                                               dbfixture::kPassword));
  }

  // A copy taken while the file is open holds what was committed, opens with
  // the same password, and never overwrites or half-writes a file.
  void copyTo() {
    const QString path = fresh();
    const QString copy = m_files->dir() + QStringLiteral("/copy.mdb");
    auto db = Connection::open(path, dbfixture::kPassword);
    db->execute(QStringLiteral("insert into pzGL (zy, kjdm) values ('a', '1001')"));
    db->beginTransaction();
    db->execute(QStringLiteral("insert into pzGL (zy, kjdm) values ('b', '1002')"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->copyTo(copy));
    QVERIFY(!QFileInfo::exists(copy));
    db->rollback();
    db->copyTo(copy);
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->copyTo(copy));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->copyTo(m_files->dir() + QStringLiteral("/none/copy.mdb")));
    QVERIFY(!QFileInfo::exists(m_files->dir() + QStringLiteral("/none/copy.mdb")));
    auto other = Connection::open(copy, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(other, QStringLiteral("select zy, kjdm from pzGL")), QStringList{"a|1001"});
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::open(copy, QStringLiteral("wrong")));
  }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
