// Files taken for account-set databases (received, or found where the
// program starts from a backup folder): what a cut-short copy or another
// program leaves is told apart from a set.

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/SetFileCheck.h"
#include "platform/db/Connection.h"

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A plain SQLite file, not made by the engine, holding the statements' tables.
bool foreignFile(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool engineFile(const QString& path, const QStringList& statements) {
  try {
    jetdb::Connection::create(path, QStringLiteral("pw"));
    auto c = jetdb::Connection::open(path, QStringLiteral("pw"));
    for (const QString& s : statements) c->execute(s);
  } catch (const jetdb::Error& e) {
    qWarning("%s", qPrintable(e.message()));
    return false;
  }
  return true;
}

const QStringList kSetTables{QStringLiteral("create table kjkmGL (ID counter, dm string(20))"),
                             QStringLiteral("create table fzkmGL (ID counter, mc string(50))"),
                             QStringLiteral("create table yeGL (ID counter, kjdm string(20))"),
                             QStringLiteral("create table pzGL (ID counter, kjdm string(20))")};

}  // namespace

class TstSetFileCheck : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

 private Q_SLOTS:
  void faults_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");  // empty: a set
    QTest::newRow("a set") << "set"
                           << "";
    QTest::newRow("a set with further tables") << "set+"
                                               << "";
    QTest::newRow("missing") << "missing" << QString::fromUtf8("文件不存在");
    QTest::newRow("0 bytes") << "empty"
                             << QString::fromUtf8("文件是空的（0 字节），可能是备份或复制没有完成");
    QTest::newRow("not a database") << "garbage" << QString::fromUtf8("不是数据库文件，或文件已经损坏");
    QTest::newRow("a database without tables")
        << "tableless" << QString::fromUtf8("数据库里没有任何数据表，可能是备份或复制没有完成");
    QTest::newRow("the engine's file without tables")
        << "engine-empty" << QString::fromUtf8("数据库里没有任何数据表，可能是备份或复制没有完成");
    QTest::newRow("another program's database") << "foreign" << QString::fromUtf8("不是本软件的数据文件");
    QTest::newRow("another program's tables under the set's names")
        << "foreign-set" << QString::fromUtf8("不是本软件的数据文件");
    QTest::newRow("the engine's file of other tables")
        << "other" << QString::fromUtf8("不是本软件的账套数据");
    QTest::newRow("a set missing a table") << "partial" << QString::fromUtf8("缺少数据表：pzGL");
  }
  void faults() {
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    const QString path = m_dir.filePath(kind + QStringLiteral(".mdb"));
    if (kind == QLatin1String("set")) QVERIFY(engineFile(path, kSetTables));
    if (kind == QLatin1String("set+"))
      QVERIFY(engineFile(path, kSetTables + QStringList{QStringLiteral("create table flGL (ID counter)")}));
    if (kind == QLatin1String("empty")) QVERIFY(writeBytes(path, {}));
    if (kind == QLatin1String("garbage")) QVERIFY(writeBytes(path, QByteArray(4096, 'x')));
    if (kind == QLatin1String("tableless")) QVERIFY(foreignFile(path, "PRAGMA user_version=1"));
    if (kind == QLatin1String("engine-empty")) QVERIFY(engineFile(path, {}));
    if (kind == QLatin1String("foreign")) QVERIFY(foreignFile(path, "create table notes (a text, b int)"));
    if (kind == QLatin1String("foreign-set"))
      QVERIFY(foreignFile(path,
                          "create table kjkmGL (a); create table fzkmGL (a); create table yeGL (a); "
                          "create table pzGL (a)"));
    if (kind == QLatin1String("other"))
      QVERIFY(engineFile(path, {QStringLiteral("create table ztGL (ID counter, mc string(40))")}));
    if (kind == QLatin1String("partial")) QVERIFY(engineFile(path, kSetTables.mid(0, 3)));
    QCOMPARE(AccountSetFileFault(path), fault);
  }

  // The check leaves the file as it was.
  void checkingChangesNothing() {
    const QString path = m_dir.filePath(QStringLiteral("untouched.mdb"));
    QVERIFY(writeBytes(path, {}));
    QVERIFY(!AccountSetFileFault(path).isEmpty());
    QCOMPARE(QFileInfo(path).size(), 0);
  }
};

QTEST_MAIN(TstSetFileCheck)
#include "tst_setfilecheck.moc"
