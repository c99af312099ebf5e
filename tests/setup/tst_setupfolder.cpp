/*
 * Tests setup::CheckInstallFolder and setup::DefaultInstallFolder against a made-up home folder.
 * initTestCase has to run first: it points HOME at a folder inside a temporary directory, unsets
 * the XDG config and data variables, and plants an installation under the home, marked by an empty
 * sysdata/cwSys.mdb. Each data row gives a mode and the typed text, then the folder that should
 * come back and the start of the expected refusal. Every "<h>" in a row is replaced with that home
 * before the call and before the comparison.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "setup/SetupFolder.h"

using setup::SetupMode;

// The folder as typed, after the checks of 开始: what it becomes and which
// refusal it meets. "<h>" stands for the home folder of the test.
class TstSetupFolder : public QObject {
  Q_OBJECT
  QTemporaryDir m_home;
  // Path of the made-up home, set once in initTestCase; the tables' "<h>" becomes this text.
  QString m_h;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_home.isValid());
    // A home whose own name the program takes (the temporary folder's has a "-").
    m_h = m_home.path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(m_h));
    // HOME is set and the XDG variables removed before any test slot runs, so no setting inherited
    // from the caller's session reaches the folder checks or the default folder.
    qputenv("HOME", m_h.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    // An installation in the home folder, for the nesting cases.
    QVERIFY(QDir().mkpath(m_h + QStringLiteral("/旧账/sysdata")));
    // The file is only created, never written. Its presence under 旧账/sysdata is what the rows
    // about installations inside another installation depend on.
    QFile f(m_h + QStringLiteral("/旧账/sysdata/cwSys.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

  void normalised_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal");  // start of the message, empty when it passes
    // Modes travel through the int column and are cast back to SetupMode in normalised().
    const int i = int(SetupMode::Install);
    const int u = int(SetupMode::Upgrade);
    QTest::newRow("trimmed, ended with /") << i << "  <h>/澄川财务 \t"
                                           << "<h>/澄川财务/"
                                           << "";
    QTest::newRow("letter case kept") << i << "<h>/MyBooks/Ledger"
                                      << "<h>/MyBooks/Ledger/"
                                      << "";
    QTest::newRow("~ is the home folder") << i << "~/账本"
                                          << "<h>/账本/"
                                          << "";
    QTest::newRow("cleaned") << i << "<h>/a/../账本//"
                             << "<h>/账本/"
                             << "";
    // A last part named sysdata, in any letter case, is replaced by its parent before the other
    // checks run.
    QTest::newRow("sysdata stands for its parent") << u << "<h>/Books/SysData"
                                                   << "<h>/Books/"
                                                   << "";
    QTest::newRow("empty") << i << "   "
                           << ""
                           << "文件夹为空，请选择或输入文件夹名称";
    // Rows refused before normalisation (relative, control character) come back exactly as typed,
    // with no slash added.
    QTest::newRow("relative") << i << "账本/2024"
                              << "账本/2024"
                              << "文件夹要从根文件夹写起";
    // The literal is split so that "b" is not read as a further hex digit of the \x01 escape.
    QTest::newRow("control character") << i
                                       << "<h>/a\x01"
                                          "b"
                                       << "<h>/a\x01"
                                          "b"
                                       << "文件夹名称中不能有控制字符";
    QTest::newRow("root, install") << i << "/"
                                   << "/"
                                   << "请不要直接安装在根文件夹下";
    // The root is refused only when installing; an upgrade accepts it.
    QTest::newRow("root, upgrade") << u << "/"
                                   << "/"
                                   << "";
    QTest::newRow("home, install") << i << "<h>"
                                   << "<h>/"
                                   << "请不要直接安装在用户的主文件夹";
    // "<h>/sysdata" first folds to "<h>/" and is then refused as the home folder itself.
    QTest::newRow("home via sysdata") << i << "<h>/sysdata"
                                      << "<h>/"
                                      << "请不要直接安装在用户的主文件夹";
    QTest::newRow("home, upgrade") << u << "<h>/"
                                   << "<h>/"
                                   << "";
    QTest::newRow("desktop") << i << "<h>/Desktop"
                             << "<h>/Desktop/"
                             << "请不要安装在电脑的桌面";
    // A folder named 桌面 counts as the desktop even outside the home folder, and a typed trailing
    // slash is kept.
    QTest::newRow("桌面") << i << "/data/桌面/"
                          << "/data/桌面/"
                          << "请不要安装在电脑的桌面";
    // Only the desktop itself is refused; a folder below it passes.
    QTest::newRow("below the desktop") << i << "<h>/Desktop/账务"
                                       << "<h>/Desktop/账务/"
                                       << "";
    // The refusal quotes the normalised folder, trailing slash included, so "<h>" is replaced in
    // the expected message too.
    QTest::newRow("inside an installation, install")
        << i << "<h>/旧账/报表"
        << "<h>/旧账/报表/"
        << "你所选的文件夹：【<h>/旧账/报表/】\n位于另一个澄川财务软件";
    QTest::newRow("inside an installation, upgrade") << u << "<h>/旧账/其他/x"
                                                     << "<h>/旧账/其他/x/"
                                                     << "你所选的文件夹：【<h>/旧账/其他/x/】\n位于另一个";
    // Typing the sysdata folder of an existing installation folds to that installation, which an
    // upgrade accepts.
    QTest::newRow("the installation itself") << u << "<h>/旧账/sysdata/"
                                             << "<h>/旧账/"
                                             << "";
    QTest::newRow("odd character in the name") << i << "<h>/账(2024)"
                                               << "<h>/账(2024)/"
                                               << "文件夹名称只允许包含";
    // Only the last name is checked for odd characters; a "-" in a parent folder passes.
    QTest::newRow("odd character above it") << i << "<h>/a-b/账本"
                                            << "<h>/a-b/账本/"
                                            << "";
    QTest::newRow("odd character, upgrade") << u << "<h>/账;1"
                                            << "<h>/账;1/"
                                            << "文件夹名称只允许包含";
  }
  // An empty expected refusal requires c.refusal to be empty. Any other expected refusal is
  // compared as a prefix only, and the actual message is printed when it does not match.
  void normalised() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    const setup::FolderCheck c =
        setup::CheckInstallFolder(typed.replace(QStringLiteral("<h>"), m_h), SetupMode(mode));
    QCOMPARE(c.folder, folder.replace(QStringLiteral("<h>"), m_h));
    refusal.replace(QStringLiteral("<h>"), m_h);
    if (refusal.isEmpty())
      QCOMPARE(c.refusal, QString());
    else
      QVERIFY2(c.refusal.startsWith(refusal), qPrintable(c.refusal));
  }

  // The desktop the user's desktop settings name counts as the desktop.
  void desktopFromUserDirs() {
    // Writes a user-dirs.dirs under $HOME/.config, the only config place left now that
    // XDG_CONFIG_HOME is unset. It names $HOME/桌面台 as the desktop, and the test expects that
    // folder to be refused as one.
    QVERIFY(QDir().mkpath(m_h + QStringLiteral("/.config")));
    QFile f(m_h + QStringLiteral("/.config/user-dirs.dirs"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "$HOME" is written literally; the refusal at the check below shows that it is read as the
    // home folder.
    f.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面台\"\n");
    f.close();
    const setup::FolderCheck c =
        setup::CheckInstallFolder(m_h + QStringLiteral("/桌面台"), SetupMode::Install);
    QVERIFY(c.refusal.startsWith(QStringLiteral("请不要安装在电脑的桌面")));
    // Removing the file keeps this desktop setting from reaching later slots.
    QVERIFY(QFile::remove(f.fileName()));
  }

  // The default is the home folder followed by a fixed folder name, with the same trailing slash
  // as a normalised folder.
  void defaultFolderIsBelowHome() {
    QCOMPARE(setup::DefaultInstallFolder(), m_h + QStringLiteral("/澄川财务/"));
  }
};

// QTEST_GUILESS_MAIN creates only a core application, since no widgets are involved.
QTEST_GUILESS_MAIN(TstSetupFolder)
#include "tst_setupfolder.moc"
