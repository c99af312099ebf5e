// The backup window: its refusals of a target, a full backup of the program's
// own files and the four data folders with their sub-folders, a second backup into the same folder, and a
// file that cannot be read being named instead of success announced.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "accountsets/BackUpCopy.h"
#include "accountsets/MyBackUp.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyProcess.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

// Makes the parent folders first, so a path under a folder that does not exist yet (a year folder
// below ReportDir, say) can be written. It is true only when the file opens and every byte is
// written; a failed mkpath surfaces as the open failing.
bool writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened reads as "<missing>" rather than as empty bytes, so an absent file
// never compares equal to an expected empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A successful backup shows this message and nothing else; the cases compare the responder's whole
// list against it.
const QString kDone = QStringLiteral("备份结束！");

}  // namespace

// Each case gets a fresh installation from init(). m_outside belongs to the test object and lies
// outside every installation, so backup targets made there are never inside the data root.
class TstBackUp : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QTemporaryDir m_outside;

  // The order matters. The path answer is queued before btnToDir is clicked, so the folder
  // question gets the target. The responder is then cleared, so after btnStart it holds only what
  // the backup itself showed. The window is destroyed on return.
  void runBackUp(ScriptedResponder& r, const QString& target) {
    TfrmBackUp w;
    w.show();
    r.answerPath(target);
    QTest::mouseClick(child<QPushButton>(&w, "btnToDir"), Qt::LeftButton);
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
  }

 private Q_SLOTS:
  // The data sub-folders are made before the program starts on the installation. fullBackUp later
  // expects each of them to reappear in the target.
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    for (const QString& folder : DataSubFolderNames()) QVERIFY(QDir().mkpath(m_install->path(folder)));
    StartOnInstallation(*m_install);
  }
  // Drops the fake process list that runningPrograms installs, so it does not leak into the next
  // case, then removes the installation.
  void cleanup() {
    SetProcessLister({});
    m_install.reset();
  }

  // Target "<root>…" is resolved below DataRoot, "<root-sibling>" is a folder beside the
  // installation, "/" and "" are used as they are, and anything else goes below m_outside. An
  // empty message means the target is accepted; "<missing>" is expanded once the path is known.
  void refusals_data() {
    QTest::addColumn<QString>("target");  // below the test's outside folder; "<root>" the data root
    QTest::addColumn<int>("programs");
    QTest::addColumn<QString>("message");
    const QString inside =
        QStringLiteral("请不要将数据备份到澄川财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
    // The target is a valid folder, so only the count of running programs can cause this refusal.
    QTest::newRow("two programs") << "ok" << 2
                                  << QStringLiteral(
                                         "备份时，不能同时运行多个【澄川财务软件】，\n\n"
                                         "请退出其余的[澄川财务软件]，再备份。");
    QTest::newRow("none chosen") << "" << 1 << QStringLiteral("请选择一个要备份的目标文件夹！");
    // "gone/" is never created, so the path does not exist.
    QTest::newRow("missing") << "gone/" << 1 << "<missing>";
    QTest::newRow("the data root") << "<root>" << 1 << inside;
    QTest::newRow("inside the data root") << "<root>sysdata/" << 1 << inside;
    QTest::newRow("root of the disk") << "/" << 1
                                      << QStringLiteral(
                                             "请不要直接备份在某个盘符下【如：D:\\】\n\n"
                                             "而应该备份在一个具体的文件夹下【如：D:\\澄川财务\\】");
    // This folder's path is the installation's path followed by "x/", so it shares its beginning.
    // The case expects acceptance: sharing a text prefix must not count as being inside.
    QTest::newRow("sibling with the same beginning") << "<root-sibling>" << 1 << "";
    QTest::newRow("elsewhere") << "ok" << 1 << "";
  }
  void refusals() {
    QFETCH(QString, target);
    QFETCH(int, programs);
    QFETCH(QString, message);
    // Made on every case because "ok" has to exist for the cases that expect acceptance.
    QDir().mkpath(m_outside.filePath(QStringLiteral("ok")));
    const QString sibling = m_install->dir() + QStringLiteral("x/");
    QDir().mkpath(sibling);
    QString path;
    // mid(6) drops the six characters of "<root>"; for example "<root>sysdata/" becomes DataRoot +
    // "sysdata/".
    if (target == QLatin1String("<root-sibling>"))
      path = sibling;
    else if (target.startsWith(QLatin1String("<root>")))
      path = DataRoot + target.mid(6);
    else if (target == QLatin1String("/") || target.isEmpty())
      path = target;
    else
      path = m_outside.filePath(target);
    // Built here because the expected text starts with the resolved path.
    if (message == QLatin1String("<missing>"))
      message = path + QStringLiteral("\r\r该文件夹不存在，请重新选择一个要备份的文件夹！");
    QCOMPARE(CheckBackUpTarget(path, DataRoot, programs), message);
    // The sibling lies outside the installation folder, so resetting the installation would not
    // remove it.
    QDir(sibling).removeRecursively();
  }

  // Through the window: every data folder with its sub-folders, no lock
  // marks, the folder and time kept in cw.ini; a second backup overwrites
  // the data but keeps the cw.ini already there.
  void fullBackUp() {
    ScriptedResponder r;
    // Creates an account set the way the wizard does, so sysdata holds real databases to copy.
    QVERIFY(!MakeSeedSet(QStringLiteral("备份账套")).isEmpty());
    QVERIFY(writeFile(SysDataDir + QStringLiteral("cw99.ldb"), "lock"));
    // Placed in a year sub-folder to show that nested report folders are copied; in the target it
    // is found under "报表/2026/".
    QVERIFY(writeFile(ReportDir + QStringLiteral("2026/报表_帐套1_1.xlsx"), "report"));
    // Rewritten as "second" before the second backup, to show that data files are overwritten.
    QVERIFY(writeFile(OtherDir + QStringLiteral("note.txt"), "first"));
    const QString target = m_outside.filePath(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(target));
    // Read before the backup so the target's cw.ini can be compared with the source as it was.
    const QByteArray ini = readFile(DataRoot + QStringLiteral("cw.ini"));
    // The programs as an installation lays them down beside cw.ini.
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const char* program : {"ledgerly", "ledgerly-xlsreader"}) {
      const QString path = DataRoot + QLatin1String(program);
      QVERIFY(writeFile(path, program));
      QVERIFY(QFile::setPermissions(path, runnable));
    }
    // The second backup relies on this page existing, since it deletes the copied page and expects
    // it to come back.
    QVERIFY(QFileInfo(DataRoot + QStringLiteral("help/manual.html")).isFile());

    runBackUp(r, target);
    // The message list must hold exactly the success message.
    QCOMPARE(r.shown(), QStringList{kDone});
    r.clear();
    const QString to = target + QLatin1Char('/');
    QCOMPARE(readFile(to + QStringLiteral("cw.ini")), ini);
    // A copy started from the backup folder reads .xls files and shows its help.
    for (const char* program : {"ledgerly", "ledgerly-xlsreader"}) {
      QCOMPARE(readFile(to + QLatin1String(program)), QByteArray(program));
      QVERIFY2(QFileInfo(to + QLatin1String(program)).isExecutable(), program);
    }
    // index.html must be present so the listing compared next is not trivially empty. Both the
    // file list and every page's bytes must match.
    const QStringList help = QDir(DataRoot + QStringLiteral("help")).entryList(QDir::Files);
    QVERIFY(help.contains(QStringLiteral("index.html")));
    QCOMPARE(QDir(to + QStringLiteral("help")).entryList(QDir::Files), help);
    for (const QString& page : help)
      QCOMPARE(readFile(to + QStringLiteral("help/") + page),
               readFile(DataRoot + QStringLiteral("help/") + page));
    QCOMPARE(readFile(to + QStringLiteral("sysdata/cwSys.mdb")),
             readFile(SysDataDir + QStringLiteral("cwSys.mdb")));
    QCOMPARE(readFile(to + QStringLiteral("报表/2026/报表_帐套1_1.xlsx")), QByteArray("report"));
    QVERIFY(!QFileInfo::exists(to + QStringLiteral("sysdata/cw99.ldb")));
    for (const QString& folder : DataSubFolderNames())
      QVERIFY2(QFileInfo(to + folder).isDir(), qPrintable(folder));
    // The stored folder is the target with a trailing slash, exactly as in `to`.
    QCOMPARE(IniReadString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpDir"), {}), to);
    QVERIFY(!IniReadString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpTime"), {}).isEmpty());

    // Sets up the second backup. The target's cw.ini and reader are overwritten, one help page is
    // removed, and the source note changes. The expected result is that the first two stay "kept",
    // the page is restored and the note becomes "second".
    QVERIFY(writeFile(to + QStringLiteral("cw.ini"), "kept"));
    QVERIFY(writeFile(to + QStringLiteral("ledgerly-xlsreader"), "kept"));
    QVERIFY(QFile::remove(to + QStringLiteral("help/manual.html")));
    QVERIFY(writeFile(OtherDir + QStringLiteral("note.txt"), "second"));
    r.clear();
    {
      // The last folder is offered again.
      TfrmBackUp w;
      // A new window offers the stored folder and sets BackUpTarget from it, so Start works
      // without choosing a folder again.
      QCOMPARE(child<QLabel>(&w, "lblTo")->text(), to);
      QCOMPARE(BackUpTarget, to);
      // The window sits in its own block, so it is destroyed before the results are checked.
      QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
    }
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(readFile(to + QStringLiteral("cw.ini")), QByteArray("kept"));
    QCOMPARE(readFile(to + QStringLiteral("ledgerly-xlsreader")), QByteArray("kept"));
    QCOMPARE(readFile(to + QStringLiteral("help/manual.html")),
             readFile(DataRoot + QStringLiteral("help/manual.html")));
    QCOMPARE(readFile(to + QStringLiteral("其他/note.txt")), QByteArray("second"));
  }

  // Only copies of the program that keep their data here, for this user,
  // count: the window reads the process list the test hands in.
  void runningPrograms_data() {
    // "here" runs from ExeDir. "elsewhere" runs from an unrelated folder. "pointing here" runs
    // from a folder whose cw.ini names this DataRoot. A suffix "other user" changes the uid,
    // "probe" changes the program name, and "no path" leaves the path unknown.
    QTest::addColumn<QStringList>("running");  // where each copy runs from, see below
    QTest::addColumn<bool>("refused");
    QTest::newRow("this copy alone") << QStringList{"here"} << false;
    QTest::newRow("a second copy here") << QStringList{"here", "here"} << true;
    QTest::newRow("another installation") << QStringList{"here", "elsewhere"} << false;
    QTest::newRow("another installation on these data") << QStringList{"here", "pointing here"} << true;
    QTest::newRow("another user's copy here") << QStringList{"here", "here, other user"} << false;
    QTest::newRow("another program of that name's beginning") << QStringList{"here", "here, probe"} << false;
    QTest::newRow("a copy whose folder cannot be told") << QStringList{"here", "no path"} << false;
  }
  void runningPrograms() {
    QFETCH(QStringList, running);
    QFETCH(bool, refused);
    const QString elsewhere = m_outside.filePath(QStringLiteral("elsewhere/"));
    const QString pointing = m_outside.filePath(QStringLiteral("pointing/"));
    QVERIFY(QDir().mkpath(elsewhere) && QDir().mkpath(pointing));
    // This cw.ini ties the "pointing here" copy to the current data root, and that is why that
    // case is refused.
    QVERIFY(
        writeFile(pointing + QStringLiteral("cw.ini"), "[DATA]\nDataRootDir=" + DataRoot.toUtf8() + "\n"));
    QList<os::ProcessInfo> list;
    for (const QString& where : running) {
      os::ProcessInfo p;
      // Distinct ids, 1000 upward, one per listed copy.
      p.pid = 1000 + list.size();
      // Adding 1 to the current uid marks a copy as another user's.
      p.uid = os::currentUid() + (where.endsWith(QLatin1String("other user")) ? 1 : 0);
      const QString name = where.endsWith(QLatin1String("probe")) ? QStringLiteral("ledgerly_probe")
                                                                  : QStringLiteral("ledgerly");
      p.names << name;
      const QString folder = where.startsWith(QLatin1String("here"))   ? ExeDir
                             : where == QLatin1String("elsewhere")     ? elsewhere
                             : where == QLatin1String("pointing here") ? pointing
                                                                       : QString();
      // For "no path" the copy has a name but an empty path list.
      if (!folder.isEmpty()) p.paths << folder + name;
      list << p;
    }
    // The lambda holds its own copy of the list, so the list outlives this case's locals until
    // cleanup resets the lister.
    SetProcessLister([list] { return list; });
    const QString target = m_outside.filePath(QStringLiteral("bk3"));
    QVERIFY(QDir().mkpath(target));
    ScriptedResponder r;
    runBackUp(r, target);
    QCOMPARE(r.shown(), refused ? QStringList{QStringLiteral("备份时，不能同时运行多个【澄川财务软件】，\n\n"
                                                             "请退出其余的[澄川财务软件]，再备份。")}
                                : QStringList{kDone});
  }

  // A backup that meets an unreadable file must show a single failure message naming that file and
  // must not record the folder.
  void unreadableFileIsNamed() {
    ScriptedResponder r;
    // A link whose file has gone cannot be read, even by root.
    const QString locked = OtherDir + QStringLiteral("secret.txt");
    // QFile::link(target, link) makes secret.txt point at gone.txt, which is never created, so the
    // link cannot be followed.
    QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("gone.txt")), locked));
    const QString target = m_outside.filePath(QStringLiteral("bk2"));
    QVERIFY(QDir().mkpath(target));
    runBackUp(r, target);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(QStringLiteral("备份失败！")));
    QVERIFY(r.last().contains(locked));
    // init() gives a fresh installation, so an empty value means this failed backup stored
    // nothing.
    QCOMPARE(IniReadString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpDir"), {}), QString());
  }
};

QTEST_MAIN(TstBackUp)
#include "tst_backup.moc"
