#include <QDir>
#include <QFile>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

bool touch(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly);
}

}  // namespace

class TstMyDataDirs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void characterSets() {
    QCOMPARE(OddChars().size(), 31);
    QCOMPARE(OddChars().count(QLatin1Char('*')), 2);
    QCOMPARE(FolderNameChars().size(), 29);
    QCOMPARE(FileNameChars().size(), 24);
    QString folder = OddChars();
    folder.remove(QLatin1Char('@')).remove(QLatin1Char('\\'));
    QCOMPARE(FolderNameChars(), folder);
  }

  void dataRootFromIni_data() {
    QTest::addColumn<QString>("value");         // DataRootDir; "<none>" leaves the key out
    QTest::addColumn<QString>("folder");        // folder to create below the installation, or empty
    QTest::addColumn<QString>("expectedRoot");  // below the installation; "" is the program folder
    QTest::addColumn<bool>("warned");
    QTest::newRow("no key") << "<none>"
                            << ""
                            << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
    QTest::newRow("blanks around, trailing separator added") << "  {fx}/Books  "
                                                             << "Books"
                                                             << "Books/" << false;
    QTest::newRow("trailing separator kept") << "{fx}/Books/"
                                             << "Books"
                                             << "Books/" << false;
    QTest::newRow("relative to the program folder") << "账册"
                                                    << "账册"
                                                    << "账册/" << false;
    QTest::newRow("missing folder") << "{fx}/gone"
                                    << ""
                                    << "" << true;
  }
  void dataRootFromIni() {
    QFETCH(QString, value);
    QFETCH(QString, folder);
    QFETCH(QString, expectedRoot);
    QFETCH(bool, warned);
    InstallFixture fx;
    QVERIFY(fx.isValid());
    ScriptedResponder r;
    const QString base = fx.dir() + QLatin1Char('/');
    if (!folder.isEmpty()) QVERIFY(QDir().mkpath(base + folder));
    value.replace(QStringLiteral("{fx}"), fx.dir());
    if (value != QStringLiteral("<none>"))
      QVERIFY(IniWriteString(IniFileName(), QStringLiteral("DATA"), QStringLiteral("DataRootDir"), value));
    InitExeDir();
    LoadDataRoot();
    QCOMPARE(ExeDir, base);
    QCOMPARE(DataRoot, base + expectedRoot);
    QCOMPARE(r.shown().size(), warned ? 1 : 0);
    if (warned) {
      const QString v = value.trimmed();
      QCOMPARE(
          r.last(),
          QStringLiteral("配置文件:") + base + QStringLiteral("cw.ini  内容有误！其中的：\n\n[DATA] \n") +
              QStringLiteral("DataRootDir=") + v + QStringLiteral("\n\n中的 ") + v +
              QStringLiteral("\n\n规定了澄川财务软件的主文件夹的位置，而该文件夹却不存在！\n\n系统将用 ") +
              base +
              QStringLiteral(
                  " 作为主文件夹\n\n注：如果主文件夹和程序 ledgerly 是在同一个位置，则上述两行可以没有"));
    }
  }

  void voucherTitle() {
    InstallFixture fx;
    VoucherTitle = QStringLiteral("x");
    LoadDataRoot();
    QCOMPARE(VoucherTitle, QStringLiteral("记  账  凭  证"));
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("pzsr"), QStringLiteral("title"),
                           QStringLiteral("记账凭证")));
    LoadDataRoot();
    QCOMPARE(VoucherTitle, QStringLiteral("记账凭证"));
  }

  void noIniKeepsProgramFolder() {
    InstallFixture fx;
    ScriptedResponder r;
    QVERIFY(QFile::remove(fx.path(QStringLiteral("cw.ini"))));
    VoucherTitle = QStringLiteral("记  账  凭  证");
    LoadDataRoot();
    QCOMPARE(DataRoot, fx.dir() + QLatin1Char('/'));
    QCOMPARE(VoucherTitle, QStringLiteral("记  账  凭  证"));
    QVERIFY(r.shown().isEmpty());
  }

  void subFolders() {
    InstallFixture fx;
    const QString root = fx.dir() + QStringLiteral("/Data/");
    DataRoot = root;
    QVERIFY(QDir().mkpath(root + QStringLiteral("sysdata")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("快捷报表")));
    QVERIFY(touch(root + QStringLiteral("报表")));  // a file, not a folder
    InitDataSubDirs();
    QCOMPARE(SysDataDir, root + QStringLiteral("sysdata/"));
    QCOMPARE(ReportDir, root);
    QCOMPARE(QuickReportDir, root + QStringLiteral("快捷报表/"));
    QCOMPARE(OtherDir, root);
  }

  void checkFolderName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");  // empty when accepted
    QTest::newRow("plain") << "/home/user/澄川财务/"
                           << "";
    QTest::newRow("hyphen") << "/srv/a-b/"
                            << "-";
    QTest::newRow("at sign allowed") << "/srv/a@b/"
                                     << "";
    QTest::newRow("backslash allowed") << "/srv/a\\b/"
                                       << "";
    QTest::newRow("separators are not tested") << "/a/b/c/"
                                               << "";
    QTest::newRow("first of the set wins") << "/x/(#)/"
                                           << "#";
    QTest::newRow("parenthesis") << "/x(1)/"
                                 << "(";
    QTest::newRow("apostrophe last in set") << "/it's/"
                                            << "'";
    QTest::newRow("space and dot allowed") << "/my books.v2/"
                                           << "";
    QTest::newRow("without a trailing separator") << "/srv/a-b"
                                                  << "-";
    // The folders above the data root are not the installation's.
    QTest::newRow("hyphen above") << "/home/john-doe/澄川财务/"
                                  << "";
    QTest::newRow("every odd folder above") << "/srv/my-clone/ledgerly-main (副本)/a#b/out/ledgerly/"
                                            << "";
  }
  void checkFolderName() {
    QFETCH(QString, path);
    QFETCH(QString, found);
    ScriptedResponder r;
    QCOMPARE(CheckFolderName(path), found.isEmpty());
    if (found.isEmpty()) {
      QVERIFY(r.shown().isEmpty());
      return;
    }
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.last(),
             QStringLiteral("你把软件安装在以下的文件夹里：\n\n") + path +
                 QStringLiteral(
                     "\n\n\n文件夹名称只允许包含：汉字、英文字母、数字，\n而不能包含以下奇怪的字符：\n\n") +
                 QStringLiteral("~#$%^&*()+-*/=,`\";!?[]<>{}|:'") +
                 QStringLiteral("\n\n\n但你的文件夹名称中有一个奇怪字符是  ") + found +
                 QStringLiteral("\n\n\n请先将你的文件夹名称中奇怪的字符删除后，再运行软件。\n　　不删除的话，"
                                "以后将产生错误！"));
  }

  void findDataFolder() {
    InstallFixture fx;
    const QString root = fx.dir() + QLatin1Char('/');
    QCOMPARE(FindDataFolder(root), QString());
    // A sub-folder with the databases but no second installation's layout.
    QVERIFY(QDir().mkpath(root + QStringLiteral("a/sysdata")));
    QVERIFY(touch(root + QStringLiteral("a/sysdata/cwFrm.mdb")));
    QVERIFY(touch(root + QStringLiteral("a/cwSys.mdb")));
    QCOMPARE(FindDataFolder(root), QString());
    QVERIFY(QDir().mkpath(root + QStringLiteral("旧版/sysdata")));
    QVERIFY(touch(root + QStringLiteral("旧版/sysdata/cwSys.mdb")));
    QCOMPARE(FindDataFolder(root), QStringLiteral("旧版"));
    QVERIFY(touch(root + QStringLiteral("a/sysdata/cwSys.mdb")));
    QCOMPARE(FindDataFolder(root), QStringLiteral("a"));
  }

  void findOddChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("opening before closing") << "a(b)"
                                            << "(";
    QTest::newRow("at sign") << "me@home"
                             << "@";
    QTest::newRow("backslash") << "a\\b"
                               << "\\";
    QTest::newRow("order of the set, not of the text") << "a'~"
                                                       << "~";
    QTest::newRow("none") << "abc"
                          << "";
    QTest::newRow("chinese") << "会计科目"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void findOddChar() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FindOddChar(text), expected);
  }

  void safeFileName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma and colon") << "a,b:c"
                                     << "a_b_c";
    QTest::newRow("slash") << "账套/2024"
                           << "账套_2024";
    QTest::newRow("whole set") << "`~!@#$%^&*()+-=/\\|?<>:;," << QString(24, QLatin1Char('_'));
    QTest::newRow("quote and control characters") << "a\"b\tc\nd"
                                                  << "a_b_c_d";
    QTest::newRow("parent folder") << ".."
                                   << "__";
    QTest::newRow("dots inside stay") << "报表.v1"
                                      << "报表.v1";
    QTest::newRow("chinese and blanks stay") << "澄川 公司（一）"
                                             << "澄川 公司（一）";
  }
  void safeFileName() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileName(text), expected);
  }
};

QTEST_GUILESS_MAIN(TstMyDataDirs)
#include "tst_mydatadirs.moc"
