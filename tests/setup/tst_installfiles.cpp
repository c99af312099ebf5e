#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/AppClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/Workbook.h"
#include "setup/InstallFiles.h"
#include "setup/MySetupUtils.h"
#include "setup/SetupRun.h"
#include "shell/StartUpChecks.h"
#include "tests/setup/RecordingPrompts.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

using setup::SetupMode;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 7, 30));

QByteArray sha(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

setup::StartOutcome start(SetupMode mode, const QString& folder, bool ask = false, bool launchers = false,
                          const QList<os::ProcessInfo>& processes = {}) {
  setup::StartRequest r;
  r.mode = mode;
  r.folderText = folder;
  r.processes = processes;
  r.now = kNow;
  r.ask = ask;
  r.launchers = launchers;
  return setup::RunStart(BuiltPayload(), r);
}

// A laid-down installation, quietly.
bool layDown(const QString& folder) {
  RecordingPrompts p;
  return start(SetupMode::Install, folder).succeeded;
}

bool addAccountSet(const QString& folder, const QString& name = QStringLiteral("cw1.mdb")) {
  return QFile::copy(folder + QStringLiteral("sysdata/cwWrk.mdb"),
                     folder + QStringLiteral("sysdata/") + name);
}

// The program's own start-up checks on the folder, as the laid-down program
// runs them; the messages they showed.
QStringList startUpMessages(const QString& folder, bool* started) {
  SetProgramDir(QDir::cleanPath(folder));
  ScriptedResponder r;
  *started = RunStartUpChecks({}, QSize(1024, 768));
  SetProgramDir({});
  return r.shown();
}

// The whole tree, programs included, with their permissions.
bool copyAll(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  if (!QDir().mkpath(to)) return false;
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    const QString target = to + QDir(from).relativeFilePath(fi.filePath());
    if (fi.isDir() ? !QDir().mkpath(target) : !QFile::copy(fi.filePath(), target)) return false;
  }
  return true;
}

QString payloadSource(const QString& path) { return BuiltPayload().source(path); }

// The routine a child runs: an upgrade of the folder.
int upgradeRoutine(const QStringList& args) {
  RecordingPrompts p;
  return start(SetupMode::Upgrade, args.value(0)).succeeded ? 0 : 1;
}

}  // namespace

class TstInstallFiles : public QObject {
  Q_OBJECT
  QTemporaryDir m_tmp;
  QString m_home;

  QString fresh(const QString& name) {
    const QString f = m_tmp.path() + QStringLiteral("/") + name + QLatin1Char('/');
    QDir(f).removeRecursively();
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_home = m_tmp.path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", m_home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(!BuiltPayload().files.isEmpty());
  }

  // Installing into an empty folder writes every carried file and the
  // launchers, and the program's start-up accepts the folder.
  void installIntoEmptyFolder() {
    const QString folder = fresh(QStringLiteral("账本"));
    RecordingPrompts p;
    p.answers.enqueue(true);
    const setup::StartOutcome out = start(SetupMode::Install, folder, /*ask=*/true, /*launchers=*/true);
    QVERIFY(out.succeeded);
    QVERIFY(p.unexpected.isEmpty());
    QCOMPARE(p.shown.first(), QStringLiteral("要在你所选的文件夹里安装一个全新的澄川财务软件吗？"));
    for (const setup::PayloadFile& f : BuiltPayload().files) QCOMPARE(sha(folder + f.path), f.sha256);
    for (const char* sub : {"sysdata", "报表", "快捷报表", "其他"})
      QVERIFY(QFileInfo(folder + QString::fromUtf8(sub)).isDir());
    QVERIFY(QFileInfo(folder + QStringLiteral("ledgerly")).isExecutable());

    const QString launcher = QStringLiteral("/澄川财务_20261214_0907.desktop");
    const QString desktop = m_home + QStringLiteral("/Desktop");
    const QString menu = m_home + QStringLiteral("/.local/share/applications");
    QVERIFY(QFileInfo(menu + launcher).isFile());
    const QString entry = QString::fromUtf8(FileBytes(desktop + launcher));
    QVERIFY2(entry.contains(QStringLiteral("\nExec=\"") + folder + QStringLiteral("ledgerly\"\n")),
             qPrintable(entry));
    QVERIFY(entry.contains(QStringLiteral("\nPath=") + folder + QLatin1Char('\n')));
    QVERIFY(QFileInfo(desktop + launcher).isExecutable());
    QVERIFY(QFileInfo(desktop + QStringLiteral("/澄川财务软件操作流程.desktop")).isFile());
    QCOMPARE(p.last(),
             QStringLiteral(
                 "恭喜您！安装成功！\r\r●运行方法：双击电脑桌面的“澄川财务”图标，或\r\r　直接运行文件夹 ") +
                 folder +
                 QStringLiteral(" 中的 ledgerly \r\r●使用方法：请参见电脑桌面的“澄川财务软件操作流程”"));

    bool started = false;
    QCOMPARE(startUpMessages(folder, &started), QStringList());
    QVERIFY(started);
  }

  // What an installation carries besides the program: the five export
  // covers and the handy sheets, each sheet one A4 page that prints whole,
  // and the copying note in GBK with CR LF line ends.
  void shippedFormsAndNote() {
    const QString folder = fresh(QStringLiteral("表单"));
    QVERIFY(layDown(folder));
    auto onePage = [](const sheets::Worksheet* ws) {
      const sheets::PageSetup page = ws->pageSetup();
      return page.paperSize == sheets::PaperA4 && page.fitToPage && page.fitToWidth == 1 &&
             page.fitToHeight == 1 && ws->printRange().isValid();
    };
    for (const char* name :
         {"cover_bb1.xlsx", "cover_pz1.xlsx", "cover_pz2.xlsx", "cover_zb1.xlsx", "cover_zb2.xlsx"}) {
      sheets::Workbook book;
      QVERIFY2(book.open(folder + QStringLiteral("sysdata/") + QString::fromLatin1(name)), name);
      QCOMPARE(book.sheetCount(), 1);
      QVERIFY2(onePage(book.sheet(0)), name);
    }
    sheets::Workbook handy;
    QVERIFY(handy.open(folder + QStringLiteral("其他/财务实用小表格.xlsx")));
    QStringList sheets;
    for (int i = 0; i < handy.sheetCount(); ++i) {
      sheets << handy.sheet(i)->name();
      QVERIFY2(onePage(handy.sheet(i)), qPrintable(handy.sheet(i)->name()));
    }
    QCOMPARE(sheets, QStringList({"费用报销单", "差旅费报销单", "借款单", "收款收据", "工资表", "现金盘点表",
                                  "银行存款余额调节表", "固定资产卡片"}));
    const QByteArray note = FileBytes(folder + QStringLiteral("如何将软件拷贝到Ｕ盘等地方使用？.txt"));
    QVERIFY(note.size() > 1000);
    QCOMPARE(note.count('\n'), note.count("\r\n"));
    QVERIFY(!note.contains("\n#"));
    const QString text = gbk::decode(note);
    QVERIFY(text.startsWith(QStringLiteral("如何将软件拷贝到Ｕ盘等地方使用？\r\n")));
    QVERIFY(text.contains(QStringLiteral("其他功能－－数据备份与恢复")));
    QVERIFY(!text.contains(QChar(0xFFFD)));
  }

  // Without a desktop to put launchers on, the message names none.
  void successNamesOnlyWhatExists() {
    const QString folder = fresh(QStringLiteral("无桌面"));
    qputenv("HOME", "");
    RecordingPrompts p;
    p.answers.enqueue(true);
    const bool ok = start(SetupMode::Install, folder, true, true).succeeded;
    qputenv("HOME", m_home.toUtf8());
    QVERIFY(ok);
    QCOMPARE(p.last(), QStringLiteral("恭喜您！安装成功！\r\r●运行方法：\r\r　直接运行文件夹 ") + folder +
                           QStringLiteral(" 中的 ledgerly "));
  }

  void declinedQuestionWritesNothing() {
    const QString folder = fresh(QStringLiteral("不装"));
    RecordingPrompts p;
    p.answers.enqueue(false);
    QVERIFY(start(SetupMode::Install, folder, true).end == setup::StartEnd::Refused);
    QCOMPARE(p.last(), QStringLiteral("没有安装！"));
    QVERIFY(!QFileInfo::exists(folder));
  }

  // What a write cut short left in the installation folder (a temporary of
  // the program's own pattern) goes at SetUp's next run and at the program's
  // start; other files stay.
  void interruptedWritesRemoved() {
    const QString folder = fresh(QStringLiteral("残留"));
    QVERIFY(layDown(folder));
    const QStringList leftovers{QStringLiteral("help/.~index.html.1a2b3c4d.tmp"),
                                QStringLiteral(".~ledgerly.0f0f0f0f.tmp"),
                                QStringLiteral("sysdata/.~cover_pz1.xlsx.12345678.tmp")};
    const QStringList others{QStringLiteral("help/.~index.html.tmp"),
                             QStringLiteral("help/我的.1a2b3c4d.tmp"),
                             QStringLiteral("help/.~index.html.1A2B3C4D.tmp")};
    auto plant = [&](const QStringList& files) {
      for (const QString& f : files)
        if (!writeBytes(folder + f, "x")) return false;
      return true;
    };
    QVERIFY(plant(leftovers + others));
    QVERIFY(layDown(folder));
    for (const QString& f : leftovers) QVERIFY2(!QFileInfo::exists(folder + f), qPrintable(f));
    for (const QString& f : others) QVERIFY2(QFileInfo::exists(folder + f), qPrintable(f));

    QVERIFY(plant(leftovers));
    bool started = false;
    QCOMPARE(startUpMessages(folder, &started), QStringList());
    QVERIFY(started);
    for (const QString& f : leftovers) QVERIFY2(!QFileInfo::exists(folder + f), qPrintable(f));
    for (const QString& f : others) QVERIFY2(QFileInfo::exists(folder + f), qPrintable(f));
  }

  // A running copy of the program is refused before the folder is looked at;
  // nothing is ended.
  void runningProgramRefused() {
    const QString folder = fresh(QStringLiteral("运行中"));
    os::ProcessInfo running;
    running.pid = 4242;
    running.names = {QStringLiteral("LEDGERLY")};
    RecordingPrompts p;
    QVERIFY(start(SetupMode::Install, QStringLiteral("  ") + folder, false, false, {running}).end ==
            setup::StartEnd::Refused);
    QCOMPARE(p.shown,
             QStringList{QStringLiteral("请先退出正在运行的【澄川财务软件】，\n\n否则无法成功安装或升级")});
    QVERIFY(!QFileInfo::exists(folder));
  }

  // Sets, operators and settings survive an upgrade; the program's files
  // are replaced.
  void upgradeKeepsSetsOperatorsAndSettings() {
    const QString folder = fresh(QStringLiteral("升级"));
    QVERIFY(layDown(folder));
    bool started = false;
    startUpMessages(folder, &started);
    QVERIFY(started);
    // The set made as the program makes it, with one voucher, and an operator.
    SetProgramDir(QDir::cleanPath(folder));
    const QString set = MakeSeedSet(QStringLiteral("测试单位"));
    QVERIFY(!set.isEmpty());
    {
      ScriptedResponder r;
      QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                      QStringLiteral("insert into urGL (bh, mc, xh) values ('07', '张会计', '7')")));
      QVERIFY(ExecSqlBatch(
          set,
          {QStringLiteral(
               "insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
               "values (2026, 1, 5, 1, 1, '提现', '1001', 1234.56, 0, '张会计')"),
           QStringLiteral(
               "insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
               "values (2026, 1, 5, 1, 2, '提现', '1002', 0, 1234.56, '张会计')")},
          QString(), QString()));
    }
    SetProgramDir({});
    const QString ini = folder + QStringLiteral("cw.ini");
    QVERIFY(setup::WriteIniValue(ini, QStringLiteral("PzSr"), QStringLiteral("Title"),
                                 QStringLiteral("记账凭证（甲）")));
    QVERIFY(setup::WriteIniValue(ini, QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                                 QStringLiteral("0")));
    QVERIFY(writeBytes(folder + QStringLiteral("help/index.html"), "changed"));
    QVERIFY(writeBytes(folder + QStringLiteral("快捷报表/快捷表_各账套通用测试表.xlsx"), "the user's own"));
    const QByteArray sysBefore = sha(folder + QStringLiteral("sysdata/cwSys.mdb"));
    const QByteArray setBefore = sha(folder + QStringLiteral("sysdata/") + set);

    const QStringList desktopBefore = QDir(m_home + QStringLiteral("/Desktop")).entryList(QDir::Files);
    RecordingPrompts p;
    QVERIFY(start(SetupMode::Upgrade, folder, false, /*launchers=*/true).succeeded);
    QCOMPARE(p.shown, QStringList{QStringLiteral("恭喜您！升级成功！\r\r●运行方法：\r\r　直接运行文件夹 ") +
                                  folder + QStringLiteral(" 中的 ledgerly ")});
    QCOMPARE(sha(folder + QStringLiteral("sysdata/cwSys.mdb")), sysBefore);
    QCOMPARE(sha(folder + QStringLiteral("sysdata/") + set), setBefore);
    QCOMPARE(sha(folder + QStringLiteral("help/index.html")),
             sha(payloadSource(QStringLiteral("help/index.html"))));
    QCOMPARE(FileBytes(folder + QStringLiteral("快捷报表/快捷表_各账套通用测试表.xlsx")),
             QByteArray("the user's own"));
    QCOMPARE(IniReadString(ini, QStringLiteral("PzSr"), QStringLiteral("Title"), QString()),
             QStringLiteral("记账凭证（甲）"));
    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"), QString()),
             QStringLiteral("1"));
    QCOMPARE(IniReadString(ini, QStringLiteral("exitExe"), QStringLiteral("pmp2"), QString()),
             QStringLiteral("电脑管家"));
    // An upgrade makes no launcher.
    QCOMPARE(QDir(m_home + QStringLiteral("/Desktop")).entryList(QDir::Files), desktopBefore);

    QCOMPARE(startUpMessages(folder, &started), QStringList());
    QVERIFY(started);
    SetProgramDir(QDir::cleanPath(folder));
    QCOMPARE(QueryRecordCount(QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from urGL where bh = '07' and mc = '张会计'")),
             1);
    QCOMPARE(QueryRecordCount(QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from ztGL where dbname = 'cw1.mdb'")),
             1);
    SetProgramDir({});
  }

  void downgradeRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("installed");  // empty: no version file
    QTest::addColumn<bool>("refused");
    for (const int mode : {int(SetupMode::Install), int(SetupMode::Upgrade)}) {
      const char* m = mode == int(SetupMode::Install) ? "install" : "upgrade";
      QTest::addRow("%s, build above", m) << mode << "3.96.4.2027" << true;
      QTest::addRow("%s, release above", m) << mode << "3.96.5.0" << true;
      QTest::addRow("%s, minor above", m) << mode << "3.97.0.0" << true;
      QTest::addRow("%s, major above", m) << mode << "4.0.0.0" << true;
      QTest::addRow("%s, equal", m) << mode << "3.96.4.2026" << false;
      QTest::addRow("%s, build below", m) << mode << "3.96.4.2025" << false;
      QTest::addRow("%s, older", m) << mode << "3.95.9.9999" << false;
      QTest::addRow("%s, no version", m) << mode << "" << false;
    }
  }
  void downgradeRefused() {
    QFETCH(int, mode);
    QFETCH(QString, installed);
    QFETCH(bool, refused);
    const QString folder = fresh(QStringLiteral("版本"));
    QVERIFY(layDown(folder));
    // Installing goes ahead only over an installation without sets.
    if (SetupMode(mode) == SetupMode::Upgrade) QVERIFY(addAccountSet(folder));
    QVERIFY(writeBytes(folder + QStringLiteral("ledgerly"), "the installed program"));
    QFile::remove(folder + QStringLiteral("ledgerly.version"));
    if (!installed.isEmpty())
      QVERIFY(writeBytes(folder + QStringLiteral("ledgerly.version"), installed.toUtf8() + '\n'));
    RecordingPrompts p;
    const setup::StartOutcome out = start(SetupMode(mode), folder);
    QCOMPARE(out.end == setup::StartEnd::Refused, refused);
    QCOMPARE(FileBytes(folder + QStringLiteral("ledgerly")) == "the installed program", refused);
    if (refused) {
      setup::VersionNumbers v;
      QVERIFY(setup::ParseVersionNumbers(installed, &v));
      QCOMPARE(
          p.shown,
          QStringList{
              QStringLiteral("你所选择的文件夹里的财务软件版本号是：") + v.text() +
              (SetupMode(mode) == SetupMode::Upgrade ? QStringLiteral("\n\n本次用来升级的版本号是：")
                                                     : QStringLiteral("\n\n本次用来安装的版本号是：")) +
              QStringLiteral("3.96（4.2026）\n\n原有的版本号更高！故不允许降级！否则可能破坏财务数据。")});
    }
  }

  // A top-level system database beside a live one in sysdata/ is a stale
  // copy: it is kept under a dated name and the live one stays.
  void staleSystemDatabaseKept() {
    const QString folder = fresh(QStringLiteral("旧库"));
    QVERIFY(layDown(folder));
    QVERIFY(addAccountSet(folder));
    const QByteArray live = sha(folder + QStringLiteral("sysdata/cwSys.mdb"));
    QVERIFY(writeBytes(folder + QStringLiteral("cwSys.mdb"), "an old copy"));
    RecordingPrompts p;
    QVERIFY(start(SetupMode::Upgrade, folder).succeeded);
    QCOMPARE(sha(folder + QStringLiteral("sysdata/cwSys.mdb")), live);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("cwSys.mdb")));
    QCOMPARE(FileBytes(folder + QStringLiteral("sysdata/旧cwSys_20261214_090730.mdb")),
             QByteArray("an old copy"));
    bool started = false;
    QCOMPARE(startUpMessages(folder, &started), QStringList());
    QVERIFY(started);
  }

  // The older flat layout: the program's own files go to their folders, on
  // free names only; every other file stays where it was.
  void oldFlatLayout() {
    const QString folder = fresh(QStringLiteral("平铺"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(payloadSource(QStringLiteral("sysdata/cwSys.mdb")),
                        folder + QStringLiteral("cwSys.mdb")));
    QVERIFY(
        QFile::copy(payloadSource(QStringLiteral("sysdata/cwWrk.mdb")), folder + QStringLiteral("cw1.mdb")));
    QVERIFY(
        QFile::copy(payloadSource(QStringLiteral("sysdata/cwWrk.mdb")), folder + QStringLiteral("cw2.mdb")));
    QVERIFY(writeBytes(folder + QStringLiteral("sysdata/cw2.mdb"), "already there"));
    const QStringList files{QStringLiteral("cw1.ldb"),
                            QStringLiteral("报表定义_帐套1.xlsx"),
                            QStringLiteral("报表_帐套1_202301.xlsx"),
                            QStringLiteral("快捷表_x.xlsx"),
                            QStringLiteral("readme.TXT"),
                            QStringLiteral("发票.xlsx"),
                            QStringLiteral("tarnwick.chm"),
                            QStringLiteral("bbdy_zd1.xlsx"),
                            QStringLiteral("cwFrm.mdb")};
    for (const QString& f : files) QVERIFY(writeBytes(folder + f, f.toUtf8()));
    const QByteArray set1 = sha(folder + QStringLiteral("cw1.mdb"));
    RecordingPrompts p;
    QVERIFY(start(SetupMode::Upgrade, folder).succeeded);
    QCOMPARE(sha(folder + QStringLiteral("sysdata/cw1.mdb")), set1);
    QCOMPARE(sha(folder + QStringLiteral("sysdata/cwSys.mdb")),
             sha(payloadSource(QStringLiteral("sysdata/cwSys.mdb"))));
    QCOMPARE(FileBytes(folder + QStringLiteral("sysdata/cw1.ldb")), QByteArray("cw1.ldb"));
    QCOMPARE(FileBytes(folder + QStringLiteral("sysdata/报表定义_帐套1.xlsx")),
             QByteArray("报表定义_帐套1.xlsx"));
    QCOMPARE(FileBytes(folder + QStringLiteral("报表/报表_帐套1_202301.xlsx")),
             QByteArray("报表_帐套1_202301.xlsx"));
    QCOMPARE(FileBytes(folder + QStringLiteral("快捷报表/快捷表_x.xlsx")), QByteArray("快捷表_x.xlsx"));
    // Not the program's: left alone, letter case and all.
    QCOMPARE(FileBytes(folder + QStringLiteral("readme.TXT")), QByteArray("readme.TXT"));
    QCOMPARE(FileBytes(folder + QStringLiteral("发票.xlsx")), QByteArray("发票.xlsx"));
    // 其他/ holds only what the payload carries there.
    QCOMPARE(QDir(folder + QStringLiteral("其他")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("财务实用小表格.xlsx")});
    // A set whose name is taken below stays where it is, and so does the other.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("cw2.mdb")));
    QCOMPARE(FileBytes(folder + QStringLiteral("sysdata/cw2.mdb")), QByteArray("already there"));
    // The old copies of shipped files are gone.
    for (const char* gone : {"tarnwick.chm", "bbdy_zd1.xlsx", "cwFrm.mdb", "cwSys.mdb", "cw1.mdb", "cw1.ldb"})
      QVERIFY2(!QFileInfo::exists(folder + QString::fromUtf8(gone)), gone);
  }

  // Only a workbook whose content is really .xlsx is renamed to .xlsx.
  void xlsRenamedOnlyWhenXlsx() {
    const QString folder = fresh(QStringLiteral("改名"));
    QVERIFY(layDown(folder));
    QVERIFY(addAccountSet(folder));
    const QString xlsx = payloadSource(QStringLiteral("sysdata/bbdy_zd1.xlsx"));
    QVERIFY(QFile::copy(xlsx, folder + QStringLiteral("报表/月报.xls")));
    QVERIFY(QFile::copy(xlsx, folder + QStringLiteral("其他/Old.XLS")));
    QVERIFY(writeBytes(folder + QStringLiteral("其他/binary.xls"),
                       QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    QVERIFY(QFile::copy(xlsx, folder + QStringLiteral("taken.xls")));
    QVERIFY(writeBytes(folder + QStringLiteral("taken.xlsx"), "mine"));
    RecordingPrompts p;
    QVERIFY(start(SetupMode::Upgrade, folder).succeeded);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("报表/月报.xlsx")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("报表/月报.xls")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("其他/Old.XLS")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("其他/binary.xls")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("其他/binary.xlsx")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("taken.xls")));
    QCOMPARE(FileBytes(folder + QStringLiteral("taken.xlsx")), QByteArray("mine"));
  }

  // A file that cannot be written is named, and no success is claimed.
  void unwritableFileReported() {
    const QString folder = fresh(QStringLiteral("写不了"));
    QVERIFY(layDown(folder));
    QVERIFY(addAccountSet(folder));
    // A folder in a file's place cannot be replaced by it, whoever runs.
    const QString blocked = folder + QStringLiteral("sysdata/cwFrm.mdb");
    QVERIFY(QFile::remove(blocked));
    QVERIFY(writeBytes(blocked + QStringLiteral("/inside"), "x"));
    RecordingPrompts p;
    const setup::StartOutcome out = start(SetupMode::Upgrade, folder);
    QVERIFY(out.end == setup::StartEnd::Finished);
    QVERIFY(!out.succeeded);
    QCOMPARE(p.shown.size(), 1);
    QVERIFY2(p.last().startsWith(QStringLiteral("升级没有完成！以下文件无法写入：\r\r　") + blocked +
                                 QLatin1Char('\r')),
             qPrintable(p.last()));
    QVERIFY(!p.last().contains(QStringLiteral("升级成功")));
  }

  void foldersThatCannotBeMade() {
    const QString base = fresh(QStringLiteral("文件"));
    QVERIFY(writeBytes(base.chopped(1), "a file, not a folder"));
    RecordingPrompts p;
    p.answers.enqueue(true);
    const setup::StartOutcome out = start(SetupMode::Install, base + QStringLiteral("账本"), true);
    QVERIFY(!out.succeeded);
    QCOMPARE(p.last(), QStringLiteral(
                           "文件夹无法建立！\r\r系统没有被安装。\r\r请检查您所输入或选择的文件夹是否正确。"));
    QFile::remove(base.chopped(1));
  }

  // Killed at any step, an upgrade leaves an installation the program
  // starts from, every file old or new, the sets untouched; run to its end
  // it leaves the new files.
  void killedUpgradeLeavesOldInstallationStartable() {
    const QString old = fresh(QStringLiteral("原样"));
    QVERIFY(layDown(old));
    QVERIFY(addAccountSet(old));
    QVERIFY(writeBytes(old + QStringLiteral("ledgerly"), "the old program"));
    QVERIFY(writeBytes(old + QStringLiteral("ledgerly.version"), "3.90.0.1\n"));
    QVERIFY(writeBytes(old + QStringLiteral("help/manual.html"), "the old manual"));
    QVERIFY(writeBytes(old + QStringLiteral("报表_帐套1_202301.xlsx"), "a month's report"));
    QVERIFY(writeBytes(old + QStringLiteral("cw.ini"),
                       FileBytes(old + QStringLiteral("cw.ini")).replace("XLS_WPS=1", "XLS_WPS=0")));
    const QByteArray set = sha(old + QStringLiteral("sysdata/cw1.mdb"));
    const QString folder = fresh(QStringLiteral("升级中"));
    const QStringList changing{QStringLiteral("ledgerly"), QStringLiteral("ledgerly.version"),
                               QStringLiteral("help/manual.html")};

    const QStringList steps = KillAtEveryStep(
        QStringLiteral("upgrade"), {folder}, 60,
        [&] {
          QDir(folder).removeRecursively();
          QVERIFY(copyAll(old, folder));
        },
        [&](const ChildEnd& end, const QString& where) {
          bool started = false;
          const QStringList shown = startUpMessages(folder, &started);
          QVERIFY2(started && shown.isEmpty(),
                   qPrintable(where + QStringLiteral(": ") + shown.join(QLatin1Char('|'))));
          QVERIFY2(sha(folder + QStringLiteral("sysdata/cw1.mdb")) == set, qPrintable(where));
          for (const QString& f : changing) {
            const QByteArray now = sha(folder + f);
            QVERIFY2(now == sha(old + f) || now == sha(payloadSource(f)),
                     qPrintable(where + QLatin1Char(' ') + f));
            if (!end.crashed)
              QVERIFY2(now == sha(payloadSource(f)), qPrintable(where + QLatin1Char(' ') + f));
          }
          const bool moved = QFileInfo::exists(folder + QStringLiteral("报表/报表_帐套1_202301.xlsx"));
          QVERIFY2(moved != QFileInfo::exists(folder + QStringLiteral("报表_帐套1_202301.xlsx")),
                   qPrintable(where));
          const QString wps = IniReadString(folder + QStringLiteral("cw.ini"), QStringLiteral("RunParams"),
                                            QStringLiteral("XLS_WPS"), QString());
          QVERIFY2(wps == QStringLiteral("0") || wps == QStringLiteral("1"), qPrintable(where));
          if (!end.crashed) QCOMPARE(wps, QStringLiteral("1"));
        });
    QVERIFY(steps.contains(QStringLiteral("copy.replace")));
    QVERIFY(steps.contains(QStringLiteral("setup.move")));
    QVERIFY(steps.contains(QStringLiteral("setup.ini")));
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("upgrade"), &upgradeRoutine}}); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  TstInstallFiles t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_installfiles.moc"
