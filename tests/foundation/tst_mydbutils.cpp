// The program's data access routines: file paths and passwords by role,
// queries kept or reopened, statements, batches in one transaction, table
// and field checks, row counts and compaction, with their messages.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

class TstMyDbUtils : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_master;  // an account-set file to copy
  int m_case = 0;

  QString freshSet() {
    const QString name = QStringLiteral("cw%1.mdb").arg(++m_case);
    QFile::remove(SysDataDir + name);
    QFile::copy(m_master, SysDataDir + name);
    return name;
  }

  static QString errorText(const QString& reason, const QString& name) {
    return QStringLiteral("●错误信息：\n\n") + reason + QStringLiteral("\n\n●财务数据所在位置：\n\n") + name;
  }

 private Q_SLOTS:
  void initTestCase() {
    SysDataDir = m_dir.path() + QStringLiteral("/sysdata/");
    QDir().mkpath(SysDataDir);
    m_master = m_dir.path() + QStringLiteral("/master.mdb");
    jetdb::Connection::create(m_master, AccountSetDbPassword());
    auto db = jetdb::Connection::open(m_master, AccountSetDbPassword());
    db->execute(QStringLiteral(
        "create table pzGL (ID counter, [year] short, [month] short, pzh short, kjdm string(20), "
        "jfJE double default 0)"));
    db->execute(
        QStringLiteral("create table yeGL (ID counter, [year] short, kjdm string(20), JE double default 0)"));
    for (int i = 1; i <= 3; ++i) {
      db->execute(
          QStringLiteral("insert into pzGL ([year],[month],pzh,kjdm,jfJE) values (2024,3,%1,'1001',%1)")
              .arg(i));
      db->execute(
          QStringLiteral("insert into pzGL ([year],[month],pzh,kjdm,jfJE) values (2023,3,%1,'1001',%1)")
              .arg(i));
    }
    db->execute(QStringLiteral(
        "create procedure q1 (myYear short) as select pzh from pzGL where year=myYear order by pzh"));
    db->execute(QStringLiteral(
        "create procedure q3 (myKjdm1 text, myKjdm2 text, myYear short) as select pzh from pzGL "
        "where (kjdm>=myKjdm1) and (kjdm<=myKjdm2) and (year=myYear) order by pzh"));
    db->execute(QStringLiteral("create view all0 as select pzh, year from pzGL order by year, pzh"));
    jetdb::Connection::create(SysDataDir + QStringLiteral("cwSys.mdb"), SystemDbPassword());
  }

  void dbFilePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare name") << QStringLiteral("CW12.MDB") << 0 << SysDataDir + QStringLiteral("CW12.MDB");
    QTest::newRow("full path") << QStringLiteral("/d/x/a.mdb") << 0 << QStringLiteral("/d/x/a.mdb");
    QTest::newRow("mode 1 keeps a bare name")
        << QStringLiteral("CW12.MDB") << 1 << QStringLiteral("CW12.MDB");
    QTest::newRow("holds the folder in other case") << SysDataDir.toUpper() + QStringLiteral("cw1.mdb") << 0
                                                    << SysDataDir.toUpper() + QStringLiteral("cw1.mdb");
  }
  void dbFilePath() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(DbFilePath(name, mode), expected);
  }

  void selectDbPassword_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("system") << QStringLiteral("/data/sysdata/cwsys.mdb") << QStringLiteral("5864047793");
    QTest::newRow("system, any case, blanks")
        << QStringLiteral(" CWSys.MDB ") << QStringLiteral("5864047793");
    QTest::newRow("templates") << QStringLiteral("/data/sysdata/cwfrm.mdb") << QStringLiteral("9471586042");
    QTest::newRow("work template") << QStringLiteral("cwwrk.mdb") << QStringLiteral("4759604726");
    QTest::newRow("account set") << QStringLiteral("/data/sysdata/cw3.mdb") << QStringLiteral("4759604726");
  }
  void selectDbPassword() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    SelectDbPassword(name);
    QCOMPARE(DbPassword, expected);
  }

  // The passwords are settings: start-up may set others.
  void rolePasswordsAreSettings() {
    SetDbRolePasswords(QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("a"));
    SelectDbPassword(QStringLiteral("cwSys.mdb"));
    const QString system = DbPassword;
    SelectDbPassword(QStringLiteral("cw1.mdb"));
    const QString set = DbPassword;
    SetDbRolePasswords(QStringLiteral("5864047793"), QStringLiteral("9471586042"),
                       QStringLiteral("4759604726"));
    QCOMPARE(system, QStringLiteral("s"));
    QCOMPARE(set, QStringLiteral("a"));
  }

  // cw.ini may set any of the three; a missing key keeps the shipped value.
  void rolePasswordsComeFromIni() {
    InstallFixture fx;
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("DB"), QStringLiteral("SetPassword"),
                           QStringLiteral("x1")));
    LoadDbRolePasswords();
    const QString set = AccountSetDbPassword(), system = SystemDbPassword();
    QVERIFY(IniDeleteKey(IniFileName(), QStringLiteral("DB"), QStringLiteral("SetPassword")));
    LoadDbRolePasswords();
    QCOMPARE(set, QStringLiteral("x1"));
    QCOMPARE(system, QStringLiteral("5864047793"));
    QCOMPARE(AccountSetDbPassword(), QStringLiteral("4759604726"));
  }

  // A query is kept when the SQL (any letter case), the file and the values
  // of the parameters it takes are unchanged; its record stays where it was.
  void openQueryKeepsOrReopens_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("kept");
    const QString q1 = QStringLiteral("select * from q1");
    QTest::newRow("same SQL in other case, same P1")
        << q1 << QStringList{"2024"} << q1.toUpper() << QStringList{"2024"} << true;
    QTest::newRow("another P1") << q1 << QStringList{"2024"} << q1 << QStringList{"2023"} << false;
    QTest::newRow("one parameter, P2 given")
        << q1 << QStringList{"2024"} << q1 << QStringList{"2024", "x"} << false;
    QTest::newRow("no parameters, only P4 given")
        << QStringLiteral("select * from all0") << QStringList() << QStringLiteral("select * from all0")
        << QStringList{"", "", "", "x"} << true;
    QTest::newRow("no parameters, P1 given")
        << QStringLiteral("select * from all0") << QStringList() << QStringLiteral("select * from all0")
        << QStringList{"x"} << false;
    QTest::newRow("three parameters, another P4")
        << QStringLiteral("select * from q3") << QStringList{"0", "z", "2024"}
        << QStringLiteral("select * from q3") << QStringList{"0", "z", "2024", "9"} << true;
    QTest::newRow("three parameters, another P3")
        << QStringLiteral("select * from q3") << QStringList{"0", "z", "2024"}
        << QStringLiteral("select * from q3") << QStringList{"0", "z", "2023"} << false;
    QTest::newRow("other SQL") << q1 << QStringList{"2024"} << q1 + QStringLiteral(" ") << QStringList{"2024"}
                               << false;
  }
  void openQueryKeepsOrReopens() {
    QFETCH(QString, sql);
    QFETCH(QStringList, first);
    QFETCH(QString, again);
    QFETCH(QStringList, second);
    QFETCH(bool, kept);
    ScriptedResponder responder;
    const QString file = freshSet();
    DbQuery q;
    first.resize(4);
    second.resize(4);
    QVERIFY(OpenQuery(q, file, sql, false, first[0], first[1], first[2], first[3]));
    q->next();
    QCOMPARE(q->recNo(), 2);
    jetdb::Dataset* before = q.get();
    QVERIFY(OpenQuery(q, file, again, false, second[0], second[1], second[2], second[3]));
    QCOMPARE(q.get(), before);  // the same variable's object
    QCOMPARE(q->recNo(), kept ? 2 : 1);
    QVERIFY(responder.shown().isEmpty());
    // FreeFirst always opens anew
    QVERIFY(OpenQuery(q, file, again, false, second[0], second[1], second[2], second[3], true));
    QCOMPARE(q->recNo(), 1);
    // another file: reopened
    QVERIFY(OpenQuery(q, freshSet(), sql, false, first[0], first[1], first[2], first[3]));
    QCOMPARE(q->recNo(), 1);
  }

  // A query that cannot open shows the error with the data file, returns
  // false, and stays (closed) in the variable.
  void openQueryFails() {
    ScriptedResponder responder;
    const QString file = freshSet();
    DbQuery q;
    QVERIFY(!OpenQuery(q, file, QStringLiteral("select * from nosuch")));
    QVERIFY(q && !q->isOpen());
    QCOMPARE(responder.shown(),
             QStringList{errorText(QStringLiteral("no such table: nosuch"), SysDataDir + file)});
    responder.clear();
    QVERIFY(!OpenQuery(q, QStringLiteral("cw999.mdb"), QStringLiteral("select * from pzGL")));
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().startsWith(QStringLiteral("●错误信息：\n\n找不到文件")));
    QVERIFY(responder.last().endsWith(SysDataDir + QStringLiteral("cw999.mdb")));
    CloseQuery(q, false);
    QVERIFY(q);
    CloseQuery(q, true);
    QVERIFY(!q);
  }

  // A data folder whose name holds ";", "=" or quotes is taken whole.
  void dataFolderWithSeparators_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("semicolon, then a key") << QStringLiteral("a;data source=b");
    QTest::newRow("quotes") << QStringLiteral("\"q\" 'r'");
  }
  void dataFolderWithSeparators() {
    QFETCH(QString, folder);
    ScriptedResponder responder;
    const QString saved = SysDataDir;
    SysDataDir = m_dir.path() + QLatin1Char('/') + folder + QLatin1Char('/');
    QVERIFY(QDir().mkpath(SysDataDir));
    QFile::remove(SysDataDir + QStringLiteral("cw1.mdb"));
    QVERIFY(QFile::copy(m_master, SysDataDir + QStringLiteral("cw1.mdb")));
    DbQuery q;
    const bool opened = OpenQuery(q, QStringLiteral("cw1.mdb"), QStringLiteral("select * from pzGL"));
    const int rows = opened ? q->recordCount() : -1;
    CloseQuery(q, true);
    SysDataDir = saved;
    QVERIFY2(opened, qPrintable(responder.last()));
    QCOMPARE(rows, 6);
  }

  // A wrong password for the file's role fails to open with the message.
  void wrongPassword() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QFile::rename(SysDataDir + file, SysDataDir + QStringLiteral("cwFrm.mdb"));
    DbConnection c;
    QVERIFY(!OpenDbConnection(c, QStringLiteral("cwFrm.mdb")));
    QCOMPARE(responder.shown(), QStringList{errorText(QStringLiteral("不是有效的密码。"),
                                                      SysDataDir + QStringLiteral("cwFrm.mdb"))});
    QFile::remove(SysDataDir + QStringLiteral("cwFrm.mdb"));
    QVERIFY(OpenDbConnection(c, QStringLiteral("cwSys.mdb")));
    CloseDbConnection(c, false);
    QVERIFY(c && !c->isOpen());
  }

  void execSql() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QVERIFY(ExecSql(file, QStringLiteral("DELETE * FROM pzGL WHERE year=2023")));
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL")), 3);
    QVERIFY(responder.shown().isEmpty());
    // One way to fail: a statement error and a file that cannot be opened
    // both show the database error and give false; nothing throws.
    QVERIFY(!ExecSql(file, QStringLiteral("DELETE * FROM nosuch")));
    QCOMPARE(responder.shown(),
             QStringList{errorText(QStringLiteral("no such table: nosuch"), SysDataDir + file)});
    QVERIFY(!ExecSql(QStringLiteral("cw998.mdb"), QStringLiteral("DELETE * FROM pzGL")));
    QCOMPARE(responder.shown().size(), 2);
    QVERIFY(responder.shown().at(1).endsWith(SysDataDir + QStringLiteral("cw998.mdb")));
    // ExecSqlOn leaves its connection open in the variable, after a failed
    // statement too.
    DbConnection c;
    QVERIFY(!ExecSqlOn(c, file, QStringLiteral("update nosuch set pzh=1")));
    QCOMPARE(responder.shown().size(), 3);
    QVERIFY(c && c->isOpen());
    QVERIFY(ExecSqlOn(c, file, QStringLiteral("update pzGL set pzh=pzh+10")));
    QVERIFY(c->isOpen());
    QVERIFY(jetdb::Connection::isInUse(SysDataDir + file));
    CloseDbConnection(c, true);
    QVERIFY(!jetdb::Connection::isInUse(SysDataDir + file));
  }

  // Every statement or none; only the caller's messages show.
  void execSqlBatch() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QVERIFY(!ExecSqlBatch(file,
                          {QStringLiteral("DELETE * FROM pzGL"), QStringLiteral("DELETE * FROM nosuch")},
                          QStringLiteral("成功"), QStringLiteral("更新失败！")));
    QCOMPARE(responder.shown(), QStringList{"更新失败！"});
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL")), 6);
    responder.clear();
    QVERIFY(ExecSqlBatch(file, {QStringLiteral("  "), QString()}, QString(), QStringLiteral("失败")));
    QVERIFY(!ExecSqlBatch(file, {}, QStringLiteral("成功"), QStringLiteral("失败")));
    QVERIFY(responder.shown().isEmpty());
    QVERIFY(ExecSqlBatch(file,
                         {QStringLiteral("DELETE * FROM pzGL WHERE year=2023"), QStringLiteral(""),
                          QStringLiteral("UPDATE pzGL SET jfJE=jfJE*2")},
                         QStringLiteral("成功"), QStringLiteral("失败")));
    QCOMPARE(responder.shown(), QStringList{"成功"});
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL where jfJE>=2")), 3);
    responder.clear();
    QVERIFY(!ExecSqlBatch(QStringLiteral("cw997.mdb"), {QStringLiteral("DELETE * FROM pzGL")}, QString(),
                          QStringLiteral("失败")));
    QCOMPARE(responder.shown().size(), 2);
    QCOMPARE(responder.last(), QStringLiteral("失败"));
  }

  void execCommand() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QVERIFY(ExecCommand(file, QStringLiteral("DELETE * FROM pzGL WHERE year=2023"), 0));
    QVERIFY(ExecCommand(file, QStringLiteral("q1"), 2, QStringLiteral("2024")));
    QVERIFY(ExecCommand(file, QStringLiteral("pzGL"), 1));
    QVERIFY(!ExecCommand(file, QStringLiteral("q1"), 2));  // its parameter has no value
    QVERIFY(!ExecCommand(file, QStringLiteral("DELETE FROM nosuch"), 0));
    QVERIFY(!ExecCommand(QStringLiteral("cw996.mdb"), QStringLiteral("DELETE * FROM pzGL"), 0));
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL")), 3);
  }

  void tableAndFieldExist() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QVERIFY(TableExists(file, QStringLiteral("PZGL")));
    QVERIFY(TableExists(file, QStringLiteral("sqlite_master")));
    QVERIFY(TableExists(file, QStringLiteral("all0")));
    QVERIFY(!TableExists(file, QStringLiteral("q1")));
    QVERIFY(!TableExists(file, QStringLiteral("kjkmGL")));
    DbConnection c;
    QVERIFY(TableExistsOn(c, file, QStringLiteral("yegl")));
    QVERIFY(c->isOpen());
    QVERIFY(FieldExists(c, file, QStringLiteral("pzgl"), QStringLiteral("JFJE")));
    QVERIFY(!FieldExists(c, file, QStringLiteral("pzgl"), QStringLiteral("dfJE")));
    QVERIFY(responder.shown().isEmpty());
    QVERIFY(!FieldExists(c, QStringLiteral("cw995.mdb"), QStringLiteral("pzGL"), QStringLiteral("id")));
    QCOMPARE(responder.shown().size(), 1);
  }

  void queryRecordCount() {
    ScriptedResponder responder;
    const QString file = freshSet();
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL where year=2024")), 3);
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from nosuch")), 0);
    QCOMPARE(responder.shown().size(), 1);
  }

  void compactDatabase() {
    ScriptedResponder responder;
    const QString file = freshSet();
    const QString name = SysDataDir + file;
    QVERIFY(CompactDatabase(file, true));
    QCOMPARE(responder.shown(),
             QStringList{QStringLiteral("数据库<") + name + QStringLiteral(">压缩修复成功！")});
    QVERIFY(!QFile::exists(name + QStringLiteral(".bak")));
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL")), 6);
    responder.clear();
    QVERIFY(!CompactDatabase(QStringLiteral("cw994.mdb"), true));
    const QString missing = SysDataDir + QStringLiteral("cw994.mdb");
    QCOMPARE(responder.shown(),
             (QStringList{QStringLiteral("要压缩的文件<") + missing + QStringLiteral(">不存在！"),
                          QStringLiteral("数据库<") + missing + QStringLiteral(">压缩修复失败！")}));
    responder.clear();
    QVERIFY(!CompactDatabase(QStringLiteral("cw994.mdb"), false));
    QVERIFY(responder.shown().isEmpty());
    DbConnection open;
    QVERIFY(OpenDbConnection(open, file));
    // The engine refuses a file in use: false after the failure message.
    QVERIFY(!CompactDatabase(file, true));
    QCOMPARE(responder.shown(),
             QStringList{QStringLiteral("数据库<") + name + QStringLiteral(">压缩修复失败！")});
    responder.clear();
    QVERIFY(!CompactDatabase(file, false));
    QVERIFY(responder.shown().isEmpty());
  }

  void safeSqlText() {
    QCOMPARE(SqlQuoted(QStringLiteral("It's")), QStringLiteral("'It''s'"));
    QCOMPARE(SqlQuoted(QString()), QStringLiteral("''"));
    QString out;
    QVERIFY(SqlNumberText(QStringLiteral(" 2024 "), out));
    QCOMPARE(out, QStringLiteral("2024"));
    QVERIFY(SqlNumberText(QStringLiteral("-3.50"), out));
    QCOMPARE(out, QStringLiteral("-3.5"));
    QVERIFY(!SqlNumberText(QStringLiteral("1) or (1=1"), out));
    QVERIFY(!SqlNumberText(QString(), out));
    QCOMPARE(SqlNumber(0.1 + 0.2), QStringLiteral("0.3"));
    QCOMPARE(SqlName(QStringLiteral("科目代码")), QStringLiteral("[科目代码]"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, SqlName(QStringLiteral("a] from x; --")));
    // a quoted value is data, whatever it holds
    ScriptedResponder responder;
    const QString file = freshSet();
    const QString hostile = QStringLiteral("x'); DELETE * FROM pzGL; --");
    QVERIFY(ExecSql(file,
                    QStringLiteral("insert into yeGL (kjdm) values (%1)").arg(SqlQuoted(hostile.left(20)))));
    QCOMPARE(QueryRecordCount(
                 file, QStringLiteral("select * from yeGL where kjdm=%1").arg(SqlQuoted(hostile.left(20)))),
             1);
    QCOMPARE(QueryRecordCount(file, QStringLiteral("select * from pzGL")), 6);
  }
};

QTEST_MAIN(TstMyDbUtils)
#include "tst_mydbutils.moc"
