#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "shell/StartUpChecks.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

const QStringList kSystemDatabases{QStringLiteral("cwSys.mdb"), QStringLiteral("cwFrm.mdb"),
                                   QStringLiteral("cwWrk.mdb")};

bool touch(const QString& path) {
  QFile f(path);
  return f.exists() || f.open(QIODevice::WriteOnly);
}

// The system databases as an installation ships them.
QString g_shipped;

bool shipped(const QString& path) {
  return QFile::exists(path) || QFile::copy(g_shipped + QFileInfo(path).fileName(), path);
}

// Makes <root>/sysdata hold exactly the named system databases.
void systemDatabases(const QString& root, const QStringList& present) {
  const QString dir = root + QStringLiteral("/sysdata/");
  QVERIFY(QDir().mkpath(dir));
  for (const QString& name : kSystemDatabases) {
    if (present.contains(name))
      QVERIFY(shipped(dir + name));
    else
      QFile::remove(dir + name);
  }
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

const QSize kScreen(1024, 768);

}  // namespace

class TstStartUpChecks : public QObject {
  Q_OBJECT
  QTemporaryDir m_shipped;

 private Q_SLOTS:
  void initTestCase() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    g_shipped = m_shipped.path() + QLatin1Char('/');
    for (const QString& name : kSystemDatabases)
      QVERIFY(QFile::copy(fx.path(QStringLiteral("sysdata/") + name), g_shipped + name));
  }

  void completeInstallationPasses() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    systemDatabases(fx.dir(), kSystemDatabases);
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({}, kScreen));
    QVERIFY(r.shown().isEmpty());
    const QString root = fx.dir() + QLatin1Char('/');
    QCOMPARE(ExeDir, root);
    QCOMPARE(DataRoot, root);
    QCOMPARE(SysDataDir, root + QStringLiteral("sysdata/"));
  }

  // Start-up clears what an interrupted compaction left.
  void leftoversAreCleared() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    const QString copy = fx.dir() + QStringLiteral("/sysdata/cwSys.mdb.compact-0badf00d");
    QVERIFY(QFile::copy(fx.dir() + QStringLiteral("/sysdata/cwSys.mdb"), copy));
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({}, kScreen));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(r.shown().isEmpty());
  }

  void missingIni() {
    InstallFixture fx;
    systemDatabases(fx.dir(), kSystemDatabases);
    QVERIFY(QFile::remove(fx.path(QStringLiteral("cw.ini"))));
    ScriptedResponder r;
    bool migrated = false;
    QVERIFY(!RunStartUpChecks({[&] { migrated = true; }, {}}, kScreen));
    QVERIFY(!migrated);
    const QString dir = fx.dir() + QLatin1Char('/');
    QCOMPARE(r.shown(),
             QStringList{
                 QStringLiteral("系统运行所必须的文件丢失，请确保：\n\n与 ") + dir +
                 QStringLiteral("ledgerly\n\n同在一个文件夹中有个  cw.ini 文件！\n\n"
                                "原因：可能是移动软件时没有完整移动 \n\n解决办法：\n\n"
                                "1)移动软件时应整体移动；\n\n2)用新版本重新升级一下即可自动恢复该文件。")});
  }

  void oddFolderName() {
    InstallFixture fx;
    const QString data = fx.dir() + QStringLiteral("/账(2024)");
    systemDatabases(data, kSystemDatabases);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("DATA"), QStringLiteral("DataRootDir"), data));
    ScriptedResponder r;
    bool migrated = false;
    QVERIFY(!RunStartUpChecks({[&] { migrated = true; }, {}}, kScreen));
    QVERIFY(!migrated);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(QStringLiteral("你把软件安装在以下的文件夹里：\n\n") + data +
                                QStringLiteral("/\n")));
    QVERIFY(r.last().contains(QStringLiteral("奇怪字符是  (\n")));
  }

  // A clone under folders the user did not name for the program (my-clone,
  // ledgerly-main, a home folder with a hyphen) starts; only the data root's
  // own name counts.
  void oddFoldersAboveTheDataRoot() {
    InstallFixture fx;
    const QString data = fx.dir() + QStringLiteral("/john-doe/my-clone (副本)/账本");
    systemDatabases(data, kSystemDatabases);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("DATA"), QStringLiteral("DataRootDir"), data));
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({}, kScreen));
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(DataRoot, data + QLatin1Char('/'));
    QCOMPARE(SysDataDir, data + QStringLiteral("/sysdata/"));
  }

  void systemDatabaseMessages_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("sysMissing");  // which message: cwSys.mdb, or cwFrm.mdb and cwWrk.mdb
    QTest::newRow("none") << QStringList{} << true;
    QTest::newRow("cwSys.mdb missing") << QStringList{"cwFrm.mdb", "cwWrk.mdb"} << true;
    QTest::newRow("cwWrk.mdb missing") << QStringList{"cwSys.mdb", "cwFrm.mdb"} << false;
    QTest::newRow("cwFrm.mdb missing") << QStringList{"cwSys.mdb", "cwWrk.mdb"} << false;
  }
  void systemDatabaseMessages() {
    QFETCH(QStringList, present);
    QFETCH(bool, sysMissing);
    InstallFixture fx;
    systemDatabases(fx.dir(), present);
    ScriptedResponder r;
    bool upgraded = false;
    QVERIFY(!RunStartUpChecks({{}, [&] { return upgraded = true; }}, kScreen));
    QVERIFY(!upgraded);
    const QString sys = fx.dir() + QStringLiteral("/sysdata/");
    const QString hint = QStringLiteral(
        "注：该问题很可能是由于不正确的移动软件位置所引起，\n\n"
        "　　移动软件位置时应文件夹整体移动！不能随意删减里面的文件！");
    const QString expected =
        sysMissing ? QString(QStringLiteral("严重错误！系统运行所必须的文件丢失！\n\n文件夹 ") + sys +
                             QStringLiteral(" 下：\n\n　　cwSys.mdb　丢失！无法运行！\n\n") + hint)
                   : QString(QStringLiteral("系统运行所必须的文件丢失，请确保：\n\n文件夹 ") + sys +
                             QStringLiteral(" 下存在以下全部文件：\n\n　　cwFrm.mdb、cwWrk.mdb\n\n") + hint +
                             QStringLiteral("\n\n解决办法：\n\n　　下载最新版本升级["
                                            "即便已经是最新也必须再升级]，可以自动补上丢失的文件。"));
    QCOMPARE(r.shown(), QStringList{expected});
  }

  // A folder a backup or a copy did not finish: a system database of 0
  // bytes or without its tables ends start-up with the file named; an
  // account set's damaged database is named and start-up goes on.
  void damagedSystemDatabases_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");  // "empty", or another file's name to put there
    QTest::addColumn<QString>("fault");
    QTest::newRow("cwSys.mdb of 0 bytes")
        << "cwSys.mdb"
        << "empty" << QStringLiteral("文件是空的（0 字节），可能是备份或复制没有完成");
    QTest::newRow("cwFrm.mdb of 0 bytes")
        << "cwFrm.mdb"
        << "empty" << QStringLiteral("文件是空的（0 字节），可能是备份或复制没有完成");
    QTest::newRow("cwWrk.mdb holding the system database")
        << "cwWrk.mdb"
        << "cwSys.mdb" << QStringLiteral("缺少数据表：kjkmGL、fzkmGL、yeGL、pzGL");
    QTest::newRow("cwSys.mdb holding the templates")
        << "cwSys.mdb"
        << "cwFrm.mdb" << QStringLiteral("缺少数据表：ztGL、urGL");
  }
  void damagedSystemDatabases() {
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, fault);
    InstallFixture fx;
    const QString sys = fx.dir() + QStringLiteral("/sysdata/");
    if (content == QLatin1String("empty")) {
      QVERIFY(writeBytes(sys + file, {}));
    } else {
      QVERIFY(QFile::remove(sys + file));
      QVERIFY(QFile::copy(g_shipped + content, sys + file));
    }
    ScriptedResponder r;
    bool upgraded = false;
    QVERIFY(!RunStartUpChecks({{}, [&] { return upgraded = true; }}, kScreen));
    QVERIFY(!upgraded);
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("严重错误！系统运行所必须的文件已损坏！\n\n文件夹 ") + sys +
                         QStringLiteral(" 下：\n\n　　") + file + QStringLiteral("　") + fault +
                         QStringLiteral("！无法运行！\n\n注：备份没有完成、或复制软件文件夹时中断，"
                                        "都可能造成这种情况；\n\n　　请换用一份完整的备份。")});
  }

  void damagedAccountSetsAreNamed() {
    InstallFixture fx;
    const QString sys = fx.dir() + QStringLiteral("/sysdata/");
    QVERIFY(QFile::copy(sys + QStringLiteral("cwWrk.mdb"), sys + QStringLiteral("cw1.mdb")));
    QVERIFY(writeBytes(sys + QStringLiteral("cw2.mdb"), {}));
    QVERIFY(QFile::copy(sys + QStringLiteral("cwFrm.mdb"), sys + QStringLiteral("cw3.mdb")));
    for (const char* row : {"1,'甲','cw1.mdb'", "2,'乙','cw2.mdb'", "3,'丙','cw3.mdb'", "4,'丁','cw4.mdb'"}) {
      QVERIFY(ExecSql(sys + QStringLiteral("cwSys.mdb"),
                      QStringLiteral("insert into ztGL (id,mc,dbname) values (") + QString::fromUtf8(row) +
                          QStringLiteral(")")));
    }
    ScriptedResponder r;
    bool upgraded = false;
    QVERIFY(RunStartUpChecks({{}, [&] { return upgraded = true; }}, kScreen));
    QVERIFY(upgraded);
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("以下账套的数据库文件不完整或已损坏，不能使用：\n\n"
                                        "【乙】cw2.mdb：文件是空的（0 字节），可能是备份或复制没有完成\n"
                                        "【丙】cw3.mdb：不是本软件的账套数据\n\n"
                                        "注：备份没有完成、或复制软件文件夹时中断，都可能造成这种情况；"
                                        "\n\n　　请换用一份完整的备份。")});
    QCOMPARE(QFileInfo(sys + QStringLiteral("cw2.mdb")).size(), 0);
  }

  void withoutSysdataTheDataRootIsSearched() {
    InstallFixture fx;
    QDir(fx.path(QStringLiteral("sysdata"))).removeRecursively();
    for (const QString& name : kSystemDatabases) QVERIFY(shipped(fx.path(name)));
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({}, kScreen));
    QCOMPARE(SysDataDir, DataRoot);
    QVERIFY(r.shown().isEmpty());
  }

  void otherLetterCaseIsAnotherFile() {
    InstallFixture fx;
    systemDatabases(fx.dir(), {QStringLiteral("cwFrm.mdb"), QStringLiteral("cwWrk.mdb")});
    QVERIFY(touch(fx.path(QStringLiteral("sysdata/CWSYS.MDB"))));
    ScriptedResponder r;
    QVERIFY(!RunStartUpChecks({}, kScreen));
    QVERIFY(r.last().contains(QStringLiteral("cwSys.mdb　丢失")));
  }

  // The migration runs before the data folders are resolved, so that the
  // folders it creates count.
  void migrationBeforeFolders() {
    InstallFixture fx;
    QDir(fx.path(QStringLiteral("sysdata"))).removeRecursively();
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({[&] { systemDatabases(fx.dir(), kSystemDatabases); }, {}}, kScreen));
    QCOMPARE(SysDataDir, fx.dir() + QStringLiteral("/sysdata/"));
    QVERIFY(r.shown().isEmpty());
  }

  void failedUpgradeWarnsAndGoesOn() {
    InstallFixture fx;
    systemDatabases(fx.dir(), kSystemDatabases);
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({{}, [] { return false; }}, kScreen));
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral("系统有误(可能是由不正确的升级导致的)，请完整升级到最新版本！\n\n"
                                        "以下仍将进入系统，但某些地方可能无法正确运行！")});
  }

  void nestedInstallation() {
    InstallFixture fx;
    systemDatabases(fx.dir(), kSystemDatabases);
    systemDatabases(fx.dir() + QStringLiteral("/备份"), {QStringLiteral("cwSys.mdb")});
    ScriptedResponder r;
    QVERIFY(!RunStartUpChecks({}, QSize(800, 600)));  // ends before the screen test
    const QString root = fx.dir() + QLatin1Char('/');
    QCOMPARE(r.shown(), QStringList{QStringLiteral("当前软件的数据位置　为：") + root +
                                    QStringLiteral("\r\r但其下又嵌套安装了一个：") + root +
                                    QStringLiteral("备份\r\r这是不允许的！请先去移开再运行本软件。")});
  }

  void smallScreenWarnsAndGoesOn() {
    InstallFixture fx;
    systemDatabases(fx.dir(), kSystemDatabases);
    ScriptedResponder r;
    QVERIFY(RunStartUpChecks({}, QSize(1000, 700)));
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral(
                 "你当前的屏幕分辨率为：1000 * 700\n该分辨率太小了、以至于无法完整显示各个界面！\n\n"
                 "请将屏幕分辨率设置为大于或等于：1024 * 768")});
  }

  void screenSize_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("qualifier");  // "-" when the screen is large enough
    QTest::newRow("both short") << QSize(1000, 700) << "";
    QTest::newRow("974 x 768 passes") << QSize(974, 768) << "-";
    QTest::newRow("973 x 768 narrow") << QSize(973, 768) << "（横向）";
    QTest::newRow("1024 x 717 low") << QSize(1024, 717) << "（纵向）";
    QTest::newRow("974 x 718 passes") << QSize(974, 718) << "-";
    QTest::newRow("1200 x 700 low") << QSize(1200, 700) << "（纵向）";
    QTest::newRow("900 x 800 narrow") << QSize(900, 800) << "（横向）";
  }
  void screenSize() {
    QFETCH(QSize, screen);
    QFETCH(QString, qualifier);
    const QString m = CheckScreenSize(screen.width(), screen.height());
    if (qualifier == QLatin1String("-")) {
      QVERIFY(m.isEmpty());
      return;
    }
    QVERIFY(m.contains(QStringLiteral("\n该分辨率") + qualifier + QStringLiteral("太小了")));
  }

  void accountSetCount_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::newRow("only the system databases") << kSystemDatabases << 0;
    QTest::newRow("other letter case counts") << (kSystemDatabases + QStringList{"cwsys.mdb"}) << 1;
    QTest::newRow("account sets") << (kSystemDatabases + QStringList{"cw1.mdb", "CW2.MDB", ".cw3.mdb"}) << 2;
    QTest::newRow("not matching") << QStringList{"cw1.ldb", "xcw1.mdb", "cwTmp.mdb.bak"} << 0;
    QTest::newRow("scratch copy counts") << QStringList{"cwTmp.mdb"} << 1;
  }
  void accountSetCount() {
    QFETCH(QStringList, files);
    QFETCH(int, count);
    InstallFixture fx;
    const QString dir = fx.dir() + QStringLiteral("/count/");
    QVERIFY(QDir().mkpath(dir));
    for (const QString& f : files) QVERIFY(touch(dir + f));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("cw9.mdb")));  // a folder is no database
    QCOMPARE(CountAccountSetDatabases(dir), count);
  }

  void noAccountSetNotice() {
    QCOMPARE(
        NoAccountSetNotice(),
        QStringLiteral("系统中没有账套，你可以：\r\r１、在【账套管理－－创建新账套】处创建一个账套；或\r\r"
                       "２、点击左下【看演示、学操作】，先学习如何操作本软件。"));
  }
};

QTEST_GUILESS_MAIN(TstStartUpChecks)
#include "tst_startupchecks.moc"
