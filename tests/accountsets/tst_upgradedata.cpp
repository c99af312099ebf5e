// The data upgrade on an installation whose set files are at an older data
// version: a set file built here with the tables and columns of an older
// layout, the passes and their markers, and the failures that must leave a
// set's file as it was.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "accountsets/MyUpgrade.h"
#include "accountsets/SystemDbSource.h"
#include "foundation/MyDataMigrate.h"
#include "foundation/MyIniFile.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Connection.h"
#include "shell/StartUpChecks.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString kOld = QStringLiteral("cw1.mdb");
const QString kNew = QStringLiteral("cw2.mdb");

QString ini() { return DataRoot + QStringLiteral("cw.ini"); }
QString iniValue(const char* key) {
  return IniReadString(ini(), QStringLiteral("general"), QLatin1String(key), "<none>");
}

// The template's tables as an older data version had them: no transfer
// tables of today, no import settings, none of the columns later versions
// added, and the transfer tables of old.
QStringList olderLayout() {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/db/cwWrk.sql"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<SourceStep> steps;
  QString error;
  if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &error)) return {};
  const QRegularExpression later(
      QStringLiteral("\\b(pzautoMcGL2|pzautoDyGL2|pzautoMcGL2_1|pzCheckGL|import_\\w+)\\b"));
  const QRegularExpression addedColumn(QStringLiteral("^\\s*(wbMC|f_\\w+|pzh2)\\s"));
  QStringList statements;
  for (const SourceStep& step : steps) {
    if (step.kind != SourceStep::Statement || !step.sql.trimmed().startsWith(QStringLiteral("CREATE")))
      continue;
    if (later.match(step.sql).hasMatch()) continue;
    QStringList lines = step.sql.split(QLatin1Char('\n'));
    lines.removeIf([&](const QString& l) { return addedColumn.match(l).hasMatch(); });
    statements
        << lines.join(QLatin1Char('\n')).replace(QRegularExpression(QStringLiteral(",\\s*\\)\\s*$")), ")");
  }
  statements
      << QStringLiteral(
             "CREATE TABLE pzjzMcGL (id counter PRIMARY KEY, xh short, bh short, zy text(60), "
             "toDM text(12), toFX text(2), bz text(10))")
      << QStringLiteral(
             "CREATE TABLE pzjzDyGL (id counter PRIMARY KEY, bh short, fromDM text(12), fromFX text(2))")
      << QStringLiteral("CREATE TABLE pzautoMcGL (id counter PRIMARY KEY, bh short)")
      << QStringLiteral(
             "INSERT INTO kjkmGL (dm, mc, lb, fx, jc, mj) VALUES ('1001', '库存现金', 0, 0, 1, True)")
      << QStringLiteral(
             "INSERT INTO kjkmGL (dm, mc, lb, fx, jc, mj) VALUES ('2001', '短期借款', 1, 1, 1, True)")
      << QStringLiteral("INSERT INTO fzkmGL (bh, mc) VALUES (7, '甲单位')")
      << QStringLiteral("INSERT INTO yeGL ([year],[month],kjdm,JE,ncJE) VALUES (2026,1,'1001',1000.5,1000.5)")
      << QStringLiteral("INSERT INTO yeGL ([year],[month],kjdm,JE,ncJE) VALUES (2026,1,'2001',1000.5,1000.5)")
      << QStringLiteral(
             "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE) VALUES "
             "(2026,1,5,1,1,'借款','1001',300.25)")
      << QStringLiteral(
             "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,dfJE) VALUES "
             "(2026,1,5,1,2,'借款','2001',300.25)")
      << QStringLiteral(
             "INSERT INTO pzjzMcGL (xh,bh,zy,toDM,toFX,bz) VALUES (1,1,'结转损益','3131','1',' 3 ')")
      << QStringLiteral("INSERT INTO pzjzMcGL (xh,bh,zy,toDM,toFX,bz) VALUES (2,2,'结转成本','4101','',NULL)")
      << QStringLiteral("INSERT INTO pzjzDyGL (bh,fromDM,fromFX) VALUES (1,'5101','0')")
      << QStringLiteral("INSERT INTO pzjzDyGL (bh,fromDM,fromFX) VALUES (2,'5401','x')");
  return statements;
}

bool makeOlderFile(const QString& name) {
  const QString path = SysDataDir + name;
  QFile::remove(path);
  try {
    jetdb::Connection::create(path, AccountSetDbPassword());
    auto db = jetdb::Connection::open(path, AccountSetDbPassword());
    for (const QString& sql : olderLayout()) db->execute(sql);
  } catch (const jetdb::Error& e) {
    qWarning("%s", qPrintable(e.message()));
    return false;
  }
  return true;
}

QString value(const QString& db, const QString& sql) { return FirstValue(db, sql); }

double balance(const QString& kjdm) {
  DbQuery q;
  if (!OpenQuery(q, kOld, QStringLiteral("select jeYE from JDY_YM_Kmfz5 where kjdm=") + SqlQuoted(kjdm),
                 false, QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QStringLiteral("1"),
                 true))
    return -1;
  const double v = q->isEmpty() ? -2 : q->fieldByName(QStringLiteral("jeYE")).asFloat();
  CloseQuery(q, true);
  return v;
}

// A plain SQLite statement on a file, past the program's layer.
bool rawSql(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool hasField(const QString& db, const char* table, const char* field) {
  SelectDbPassword(db);
  auto c = jetdb::Connection::open(DbFilePath(db), DbPassword);
  return c->fieldNames(QLatin1String(table)).contains(QLatin1String(field), Qt::CaseInsensitive);
}

// Child routine; args: the data root. One set's upgrade, step by step.
int upgradeOldSet(const QStringList& args) {
  DataRoot = args.value(0);
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  return RebuildAccountSetDatabase(kOld) && CreateMissingTables(kOld) && WidenColumns(kOld) ? 0 : 1;
}

QStringList sysDataFiles() { return QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden); }

// The trial balance per level-1 account as templates shipped it before it
// read trialBalanceYM, and the query over it with its order written out.
const char* const kEarlierKmzz1 =
    "SELECT a.[year], left(a.kjdm,len(b.dm)) AS kjdm, b.mc, a.kjfx, a.[month], round(sum(a.ncje),2) AS "
    "ncYE0, round(sum(a.jfjeYJ),2) AS jfYJ, round(sum(a.dfjeYJ),2) AS dfYJ, round(sum(a.jfjeLJ),2) AS jfLJ, "
    "round(sum(a.dfjeLJ),2) AS dfLJ, round(sum(a.jeYE),2) AS YE, round(sum(a.je),2) AS ncYE1 FROM "
    "JDY_YM_Kmfz5 AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY a.[year], "
    "a.[month], left(a.kjdm,len(b.dm)), b.mc, kjfx ORDER BY a.[year], a.[month], left(a.kjdm,len(b.dm))";
const char* const kEarlierKmzz2 =
    "SELECT [year] AS 年, kjdm AS 科目代码, mc AS 科目名称, kjfx AS 余额方向, ncYE0 AS 年初余额, jfyj AS "
    "借方月计, dfyj AS 贷方月计, jflj AS 借方累计, dflj AS 贷方累计, ye AS 余额 FROM JDY_YM_Kmzz1 ORDER BY "
    "[year], kjdm";

QString queryText(const QString& db, const char* name) {
  return jetdb::Connection::open(SysDataDir + db, AccountSetDbPassword())->queryText(QLatin1String(name));
}

}  // namespace

class TstUpgradeData : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;
  QTemporaryDir m_saved;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<MaintFixture>(QStringList{s("旧账套"), s("新账套")});
    QVERIFY(m_fx->isValid());
  }
  void init() {
    if (QLatin1String(QTest::currentTestFunction()) == QLatin1String("codingRules")) return;
    QVERIFY(m_fx->restore());
    QVERIFY(makeOlderFile(kOld));
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET bbMode=82, kjgs='4333' WHERE id=1")));
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET bbMode=95, kjgs='4222' WHERE id=2")));
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("upgrade"), QStringLiteral("1")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  // Every pass runs once: the older file gets today's tables, columns and
  // saved queries with its own rows, its old transfer vouchers become
  // automatic vouchers, and the markers say so.
  void upgradesAnOlderSet() {
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET bbMode=82 WHERE id=2")));
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join('|')));
    QCOMPARE(iniValue("upgrade"), QStringLiteral("<none>"));
    QCOMPARE(iniValue("ver"), QStringLiteral("95"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL order by id")),
             QStringLiteral("95"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select count(*) from ztGL where bbMode=95")),
             QStringLiteral("2"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select kjgs from ztGL where id=1")),
             QStringLiteral("433333"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select kjgs from ztGL where id=2")),
             QStringLiteral("42222222"));
    QVERIFY(!QFile::exists(SysDataDir + QStringLiteral("cwTmp.mdb")));

    // The rows, and the balances they make, are those of before.
    QCOMPARE(value(kOld, QStringLiteral("select count(*) from kjkmGL")), QStringLiteral("2"));
    QCOMPARE(value(kOld, QStringLiteral("select sum(JE) from yeGL")), QStringLiteral("2001"));
    QCOMPARE(value(kOld, QStringLiteral("select sum(jfJE) - sum(dfJE) from pzGL")), QStringLiteral("0"));
    QCOMPARE(value(kOld, QStringLiteral("select mc from fzkmGL")), s("甲单位"));
    QCOMPARE(balance(QStringLiteral("1001")), 1300.75);
    QCOMPARE(balance(QStringLiteral("2001")), 1300.75);
    // Columns and tables of today.
    QVERIFY(hasField(kOld, "pzGL", "pzh2"));
    QVERIFY(hasField(kOld, "fzkmGL", "wbMC"));
    QVERIFY(hasField(kOld, "fzkmGL", "f_y1"));
    QVERIFY(hasField(kOld, "fzkmGL", "f_tmp"));
    for (const char* table : {"pzCheckGL", "pzautoMcGL2_1", "import_row2kmGL", "pz2pzKmGL"})
      QVERIFY2(MdbHasTable(kOld, QLatin1String(table), 0), table);
    for (const char* gone : {"pzjzMcGL", "pzjzDyGL", "pzautoMcGL"})
      QVERIFY2(!MdbHasTable(kOld, QLatin1String(gone), 2), gone);
    QVERIFY(MdbHasTable(kOld, QStringLiteral("jdy_ym_kmfz5"), 1));
    // The transfer vouchers, as automatic vouchers of category "2".
    QCOMPARE(value(kOld, QStringLiteral("select count(*) from pzautoMcGL2 where LB='2'")),
             QStringLiteral("2"));
    QCOMPARE(
        value(kOld, QStringLiteral("select zy0 & '|' & iWhen & '|' & toKjdm & '|' & toKjfx from pzautoMcGL2 "
                                   "where bh=1")),
        s("结转损益|3|3131|1"));
    QCOMPARE(value(kOld, QStringLiteral("select iWhen & '|' & toKjfx from pzautoMcGL2 where bh=2")),
             QStringLiteral("0|0"));
    QCOMPARE(value(kOld, QStringLiteral("select fromKjdm & '|' & fromKjfx from pzautoDyGL2 where bh=2")),
             QStringLiteral("5401|0"));
    // The set made today keeps its rows.
    QCOMPARE(value(kNew, QStringLiteral("select count(*) from kjkmGL")).toInt() > 100, true);
  }

  // Tables an older version did not have yet come from today's template,
  // with the template's rows, instead of going missing.
  void tablesTheOldFileLacks() {
    QVERIFY(ExecSqlBatch(kOld,
                         {QStringLiteral("drop table pz2pzMcGL"), QStringLiteral("drop table pz2pzDyGL"),
                          QStringLiteral("drop table bbmcGL"), QStringLiteral("drop table pzmodelMcGL")},
                         {}, {}));
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join('|')));
    for (const char* table : {"pz2pzMcGL", "pz2pzDyGL", "bbmcGL", "pzmodelMcGL"}) {
      QVERIFY2(MdbHasTable(kOld, QLatin1String(table), 0), table);
      const QString sql = QStringLiteral("select count(*) from ") + QLatin1String(table);
      QCOMPARE(value(kOld, sql), value(WorkTemplateDbFile, sql));
    }
    QCOMPARE(value(kOld, QStringLiteral("select count(*) from kjkmGL")), QStringLiteral("2"));
    QCOMPARE(balance(QStringLiteral("1001")), 1300.75);
  }

  // With ver=95 and no switch nothing runs, whatever the sets' bbMode.
  void upToDateDoesNothing() {
    QVERIFY(IniDeleteKey(ini(), QStringLiteral("general"), QStringLiteral("upgrade")));
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("95")));
    const QByteArray before = FileDigest(SysDataDir + kOld);
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QCOMPARE(FileDigest(SysDataDir + kOld), before);
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=1")), QStringLiteral("82"));
  }

  // A set made before this version holds the trial balance query of its
  // template: at every start, and in the upgrade that skips it, a query that
  // still holds a text a template shipped takes today's; one the user
  // changed stays.
  void earlierShippedQueries_data() {
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("replaced");
    const QString earlier = QString::fromUtf8(kEarlierKmzz1);
    QTest::newRow("as shipped, at a start") << false << earlier << true;
    QTest::newRow("as shipped, in the upgrade") << true << earlier << true;
    QTest::newRow("as shipped, other line breaks")
        << false << QString(earlier).replace(QStringLiteral(" FROM "), QStringLiteral("\r\nFROM  ")) + "\n"
        << true;
    QTest::newRow("rounded otherwise by the user")
        << false
        << QString(earlier).replace(QStringLiteral("round(sum(a.jeYE),2)"),
                                    QStringLiteral("round(sum(a.jeYE),0)"))
        << false;
    QTest::newRow("an account left out by the user")
        << true
        << QString(earlier).replace(QStringLiteral("b.jc=1 and"),
                                    QStringLiteral("b.jc=1 and a.kjdm<>'1001' and"))
        << false;
  }
  void earlierShippedQueries() {
    QFETCH(bool, upgrade);
    QFETCH(QString, held);
    QFETCH(bool, replaced);
    if (!upgrade) {
      QVERIFY(IniDeleteKey(ini(), QStringLiteral("general"), QStringLiteral("upgrade")));
      QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("95")));
    }
    {
      auto db = jetdb::Connection::open(SysDataDir + kNew, AccountSetDbPassword());
      db->createQuery(QStringLiteral("JDY_YM_Kmzz1"), held);
      db->createQuery(QStringLiteral("JDY_YM_Kmzz2"), QString::fromUtf8(kEarlierKmzz2));
    }
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join('|')));
    const QString today = queryText(WorkTemplateDbFile, "JDY_YM_Kmzz1");
    QVERIFY(today.contains(QStringLiteral("trialBalanceYM")));
    QCOMPARE(queryText(kNew, "JDY_YM_Kmzz1"), replaced ? today : held);
    QCOMPARE(queryText(kNew, "JDY_YM_Kmzz2"), queryText(WorkTemplateDbFile, "JDY_YM_Kmzz2"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=2")), QStringLiteral("95"));
  }

  // Sets at 95 are skipped unless the switch is "9".
  void theSwitch_data() {
    QTest::addColumn<QString>("upgrade");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("1 skips sets at 95") << "1" << false;
    QTest::newRow("9 takes every set") << "9" << true;
  }
  void theSwitch() {
    QFETCH(QString, upgrade);
    QFETCH(bool, rebuilt);
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET bbMode=95")));
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("82")));
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("upgrade"), upgrade));
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QCOMPARE(hasField(kOld, "pzGL", "pzh2"), rebuilt);
    QCOMPARE(iniValue("upgrade"), QStringLiteral("<none>"));
    QCOMPARE(iniValue("ver"), QStringLiteral("95"));
  }

  // A set whose file cannot be carried over keeps its file byte for byte,
  // is not marked, and ver stays so that the next start tries again.
  void failuresKeepTheFile_data() {
    QTest::addColumn<int>(
        "fault");  // 0 not a database, 1 in use, 2 empty, 3 the engine's file without tables
    QTest::newRow("not a database") << 0;
    QTest::newRow("in use") << 1;
    // What a cut-short copy leaves is not made into an empty set.
    QTest::newRow("0 bytes") << 2;
    QTest::newRow("without tables") << 3;
  }
  void failuresKeepTheFile() {
    QFETCH(int, fault);
    const QString path = SysDataDir + kOld;
    std::shared_ptr<jetdb::Connection> held;
    if (fault == 0 || fault == 2) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QByteArray(fault == 0 ? 4096 : 0, 'x'));
    } else if (fault == 3) {
      QVERIFY(QFile::remove(path));
      jetdb::Connection::create(path, AccountSetDbPassword());
    } else {
      held = jetdb::Connection::open(path, AccountSetDbPassword());
    }
    const QByteArray before = FileDigest(path);
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("82")));
    ScriptedResponder r;
    QVERIFY(!UpgradeData());
    QVERIFY(r.shown().contains(s("账套【旧账套】升级失败！")));
    QCOMPARE(FileDigest(path), before);
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=1")), QStringLiteral("82"));
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=2")), QStringLiteral("95"));
    QCOMPARE(iniValue("ver"), QStringLiteral("82"));
    QCOMPARE(iniValue("upgrade"), QStringLiteral("<none>"));
    QVERIFY(!QFile::exists(SysDataDir + QStringLiteral("cwTmp.mdb")));
  }

  // The mark that records a set as upgraded must take: one the system
  // database refuses, or one that leaves the row as it was, leaves ver for
  // the next start to try again.
  void markThatDoesNotTake_data() {
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("refused") << QByteArray("RAISE(ABORT, 'refused')");
    QTest::newRow("left as it was") << QByteArray("RAISE(IGNORE)");
  }
  void markThatDoesNotTake() {
    QFETCH(QByteArray, action);
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("82")));
    const QByteArray trigger =
        "CREATE TRIGGER keepVersion BEFORE UPDATE OF bbMode ON ztGL BEGIN SELECT " + action + "; END";
    QVERIFY(rawSql(SysDataDir + SystemDbFile, trigger.constData()));
    ScriptedResponder r;
    QVERIFY(!UpgradeData());
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=1")), QStringLiteral("82"));
    QCOMPARE(iniValue("ver"), QStringLiteral("82"));
    QCOMPARE(iniValue("upgrade"), QStringLiteral("<none>"));
    QVERIFY(rawSql(SysDataDir + SystemDbFile, "DROP TRIGGER keepVersion"));
  }

  // The columns the upgrade adds to ztGL must be there afterwards: a system
  // database that takes no change (another program writes it) fails the
  // upgrade, with the database error, instead of passing over it.
  void systemColumnsMustBeAdded() {
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("DELETE * FROM ztGL")));
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("ALTER TABLE ztGL DROP COLUMN TID")));
    QVERIFY(!hasField(SystemDbFile, "ztGL", "TID"));
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(SysDataDir + SystemDbFile).constData(), &writer), SQLITE_OK);
    QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    jetdb::Connection::setBusyTimeout(100);
    ScriptedResponder r;
    const bool upgraded = UpgradeData();
    jetdb::Connection::setBusyTimeout(10000);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    QVERIFY(!upgraded);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(s("●错误信息：")));
    QVERIFY(r.last().endsWith(DbFilePath(SystemDbFile)));
    QCOMPARE(iniValue("upgrade"), QStringLiteral("1"));
    // Once the file takes changes again, the column comes.
    r.clear();
    QVERIFY(UpgradeData());
    QVERIFY(hasField(SystemDbFile, "ztGL", "TID"));
  }

  // Killed at any step of a set's upgrade (the copy of its tables into the
  // fresh template is a transaction over two files), the next start finds
  // the set with all its rows, in the old layout or the new, and no journal,
  // scratch copy or in-use mark beside it.
  void killedUpgradeLeavesNothingBehind() {
    const QString saved = m_saved.filePath(kOld);
    QFile::remove(saved);
    QVERIFY(QFile::copy(SysDataDir + kOld, saved));
    const QStringList files = sysDataFiles();
    const QStringList steps = CheckEveryStepFromCopies(
        QStringLiteral("upgrade"), {DataRoot}, {DataRoot}, 400,
        [&saved] {
          QFile::remove(SysDataDir + kOld);
          QVERIFY(QFile::copy(saved, SysDataDir + kOld));
        },
        [&files](const ChildEnd& end, const QString& where) {
          if (end.crashed) RecoverInterruptedWork();
          QVERIFY2(sysDataFiles() == files, qPrintable(where + QLatin1Char(' ') + sysDataFiles().join(' ')));
          QCOMPARE(value(kOld, QStringLiteral("select count(*) from kjkmGL")), QStringLiteral("2"));
          QCOMPARE(value(kOld, QStringLiteral("select sum(JE) from yeGL")), QStringLiteral("2001"));
          QCOMPARE(value(kOld, QStringLiteral("select count(*) & '|' & sum(jfJE) from pzGL")),
                   QStringLiteral("2|300.25"));
        });
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(hasField(kOld, "pzGL", "pzh2"));
    QVERIFY2(
        steps.contains(QStringLiteral("journal.super")) && steps.contains(QStringLiteral("journal.commit")),
        qPrintable(steps.join(' ')));
  }

  void templateWithoutImportTables() {
    QVERIFY(ExecSql(WorkTemplateDbFile, QStringLiteral("drop table import_row2kmGL")));
    const QByteArray before = FileDigest(SysDataDir + kOld);
    ScriptedResponder r;
    QVERIFY(!UpgradeData());
    QVERIFY(r.last().startsWith(s("您的系统数据[cwWrk.mdb]不正确")));
    QCOMPARE(FileDigest(SysDataDir + kOld), before);
    QCOMPARE(iniValue("upgrade"), QStringLiteral("1"));
  }

  void noSets() {
    QVERIFY(ExecSql(SystemDbFile, QStringLiteral("DELETE * FROM ztGL")));
    QVERIFY(IniWriteString(ini(), QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("82")));
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QCOMPARE(iniValue("upgrade"), QStringLiteral("<none>"));
    QCOMPARE(iniValue("ver"), QStringLiteral("82"));
  }

  // A missing file passes every routine.
  void missingFilePasses() {
    QVERIFY(QFile::remove(SysDataDir + kOld));
    ScriptedResponder r;
    QVERIFY(UpgradeData());
    QCOMPARE(value(SystemDbFile, QStringLiteral("select bbMode from ztGL where id=1")), QStringLiteral("95"));
  }

  // Start-up upgrades the sets once; the next start leaves them alone.
  void startUpUpgradesOnce() {
    const StartUpHooks hooks{MigrateDataFolders, UpgradeData};
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks(hooks, QSize(1024, 768)));
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join('|')));
    QVERIFY(hasField(kOld, "pzGL", "pzh2"));
    const QByteArray after = FileDigest(SysDataDir + kOld);
    QVERIFY(RunStartUpChecks(hooks, QSize(1024, 768)));
    QCOMPARE(FileDigest(SysDataDir + kOld), after);
    QCOMPARE(balance(QStringLiteral("1001")), 1300.75);
  }

  // The second pass alone: a file that already has today's automatic-voucher
  // tables only loses the old transfer tables.
  void oldTablesBesideNewOnes() {
    const QString path = SysDataDir + kOld;
    auto db = jetdb::Connection::open(path, AccountSetDbPassword());
    db->execute(
        QStringLiteral("create table pzautoMcGL2 (id counter, xh short, bh short, LB text(20), zy0 "
                       "text(120), iWhen short, toKjdm text(20), toKjfx short)"));
    db.reset();
    QVERIFY(CreateMissingTables(kOld));
    QCOMPARE(value(kOld, QStringLiteral("select count(*) from pzautoMcGL2")), QStringLiteral("0"));
    for (const char* gone : {"pzjzMcGL", "pzjzDyGL", "pzautoMcGL"})
      QVERIFY2(!MdbHasTable(kOld, QLatin1String(gone), 0), gone);
    QVERIFY(MdbHasTable(kOld, QStringLiteral("pzautoDyGL2"), 0));
    QVERIFY(MdbHasTable(kOld, QStringLiteral("import_fz_1to1GL"), 0));
  }

  void codingRules_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("wide");
    for (const auto& [a, b] :
         {std::pair{"4222", "42222222"}, std::pair{"42222", "42222222"}, std::pair{"4333", "433333"},
          std::pair{"32222", "32222222"}, std::pair{"33333", "333333"}, std::pair{"4222222", "4222222"}})
      QTest::newRow(a) << QString::fromLatin1(a) << QString::fromLatin1(b);
  }
  void codingRules() {
    QFETCH(QString, rule);
    QFETCH(QString, wide);
    QCOMPARE(WidenedCodingRule(rule), wide);
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("upgrade"), &upgradeOldSet}}); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  TstUpgradeData t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_upgradedata.moc"
