// What start-up does with the leftovers of interrupted creations: rows that
// never got their files go with their temporary files, a set that lacked
// only the final move gets it, orphan temporary files go; complete sets and
// creations running now are left alone.

#include <QDir>
#include <QFile>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/LockFile.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

void write(const QString& name, const QByteArray& content) {
  QFile f(SysDataDir + name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
}

QByteArray read(const QString& name) {
  QFile f(SysDataDir + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QStringList setRows() {
  DbQuery q;
  QStringList rows;
  if (!OpenQuery(q, QStringLiteral("cwSys.mdb"), QStringLiteral("select id, dbname from ztGL order by id")))
    return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next())
    rows << q->fieldByName(QStringLiteral("id")).asString() + QLatin1Char('|') +
                q->fieldByName(QStringLiteral("dbname")).asString();
  CloseQuery(q, true);
  return rows;
}

void addRow(int id, const QString& dbname) {
  QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                  QStringLiteral("insert into ztGL (id, mc, dbname) values (%1, 'set%1', ").arg(id) +
                      SqlQuoted(dbname) + QLatin1Char(')')));
}

}  // namespace

class TstZtCreateFiles : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_install->useAsDataRoot();
  }
  void cleanup() {
    m_install.reset();
    SysDataDir.clear();
    DataRoot.clear();
  }

  void leftoversOfInterruptedCreations() {
    ScriptedResponder r;
    addRow(1, QStringLiteral("cw1.mdb"));  // complete
    write(QStringLiteral("cw1.mdb"), "set 1");
    addRow(2, QStringLiteral("tmp.mdb"));  // killed while its files were built
    write(QStringLiteral("cw2.mdb.creating"), "half");
    write(QStringLiteral("cw2.mdb.creating-journal"), "journal");
    write(QStringLiteral("报表定义_帐套2.xlsx.creating"), "wb");
    addRow(3, QStringLiteral("cw3.mdb"));  // killed before the final moves
    write(QStringLiteral("cw3.mdb.creating"), "set 3");
    write(QStringLiteral("报表定义_帐套3.xlsx.creating"), "wb 3");
    addRow(4, QStringLiteral("cw4.mdb"));  // a workbook of that name came first: it stays
    write(QStringLiteral("cw4.mdb"), "set 4");
    write(QStringLiteral("报表定义_帐套4.xlsx"), "older");
    write(QStringLiteral("报表定义_帐套4.xlsx.creating"), "wb 4");
    addRow(5, QStringLiteral("cw5.mdb"));                 // a set whose file is missing is no creation's
    write(QStringLiteral("cw9.mdb.creating"), "orphan");  // its row went before its file
    write(QStringLiteral("cw9.creating.ldb"), "");        // a mark nobody holds

    RecoverInterruptedWork();

    QCOMPARE(setRows(), (QStringList{"1|cw1.mdb", "3|cw3.mdb", "4|cw4.mdb", "5|cw5.mdb"}));
    QCOMPARE(read(QStringLiteral("cw1.mdb")), QByteArray("set 1"));
    QCOMPARE(read(QStringLiteral("cw3.mdb")), QByteArray("set 3"));
    QCOMPARE(read(QStringLiteral("报表定义_帐套3.xlsx")), QByteArray("wb 3"));
    QCOMPARE(read(QStringLiteral("报表定义_帐套4.xlsx")), QByteArray("older"));
    QVERIFY(!QFile::exists(SysDataDir + QStringLiteral("cw2.mdb")));
    QCOMPARE(QDir(SysDataDir).entryList({QStringLiteral("*creating*")}, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(r.shown().isEmpty());
  }

  // A creation running in another process holds its mark: nothing of it is
  // touched until it ends.
  void runningCreationIsLeftAlone() {
    addRow(2, QStringLiteral("tmp.mdb"));
    write(QStringLiteral("cw2.mdb.creating"), "building");
    QVERIFY(jetdb::acquireInUseMark(CreationMarkPath(2)));
    RecoverInterruptedWork();
    QCOMPARE(setRows(), QStringList{"2|tmp.mdb"});
    QVERIFY(QFile::exists(SysDataDir + QStringLiteral("cw2.mdb.creating")));
    jetdb::releaseInUseMark(CreationMarkPath(2));
    RecoverInterruptedWork();
    QCOMPARE(setRows(), QStringList());
    QVERIFY(!QFile::exists(SysDataDir + QStringLiteral("cw2.mdb.creating")));
  }

  void moveIntoPlaceNeverReplaces() {
    write(QStringLiteral("a"), "new");
    write(QStringLiteral("b"), "old");
    QVERIFY(!MoveIntoPlace(SysDataDir + QStringLiteral("a"), SysDataDir + QStringLiteral("b")));
    QCOMPARE(read(QStringLiteral("b")), QByteArray("old"));
    QCOMPARE(read(QStringLiteral("a")), QByteArray("new"));
    QVERIFY(MoveIntoPlace(SysDataDir + QStringLiteral("a"), SysDataDir + QStringLiteral("c")));
    QCOMPARE(read(QStringLiteral("c")), QByteArray("new"));
    QVERIFY(!QFile::exists(SysDataDir + QStringLiteral("a")));
  }
};

QTEST_MAIN(TstZtCreateFiles)
#include "tst_ztcreatefiles.moc"
