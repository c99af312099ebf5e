// Process checks and the security tools of cw.ini [exitExe].

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "foundation/MyIniFile.h"
#include "foundation/MyProcess.h"
#include "tests/support/InstallFixture.h"

namespace {

// A process running under a chosen executable name: a copy of sleep.
class FakeProcess {
 public:
  FakeProcess(const QTemporaryDir& dir, const QString& name) {
    const QString exe = dir.filePath(name);
    if (!QFile::exists(exe)) {
      QFile::copy(QStringLiteral("/bin/sleep"), exe);
      QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_proc.start(exe, {QStringLiteral("60")});
    m_proc.waitForStarted();
  }
  ~FakeProcess() {
    m_proc.kill();  // our own child, by its id
    m_proc.waitForFinished();
  }
  bool running() const { return m_proc.state() == QProcess::Running; }

 private:
  QProcess m_proc;
};

}  // namespace

class TstMyProcess : public QObject {
  Q_OBJECT
  QTemporaryDir m_bin;

  void setExitExe(const QStringList& pairs) {
    // exe1, pmp1, exe2, pmp2 … as given; the rest removed
    const QString ini = IniFileName();
    for (int n = 1; n <= 9; ++n) {
      QVERIFY(IniDeleteKey(ini, QStringLiteral("exitExe"), QStringLiteral("exe%1").arg(n)));
      QVERIFY(IniDeleteKey(ini, QStringLiteral("exitExe"), QStringLiteral("pmp%1").arg(n)));
    }
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
      const int n = i / 2 + 1;
      if (!pairs[i].isNull())
        QVERIFY(IniWriteString(ini, QStringLiteral("exitExe"), QStringLiteral("exe%1").arg(n), pairs[i]));
      if (!pairs[i + 1].isNull())
        QVERIFY(IniWriteString(ini, QStringLiteral("exitExe"), QStringLiteral("pmp%1").arg(n), pairs[i + 1]));
    }
  }

 private Q_SLOTS:
  void countsByNameIgnoringCase() {
    QVERIFY(m_bin.isValid());
    QCOMPARE(CountProcesses(QStringLiteral("ledgerly_probe.exe")), 0);
    {
      FakeProcess a(m_bin, QStringLiteral("ledgerly_probe.exe"));
      FakeProcess b(m_bin, QStringLiteral("ledgerly_probe.exe"));
      QVERIFY(a.running() && b.running());
      QCOMPARE(CountProcesses(QStringLiteral("LEDGERLY_PROBE.EXE")), 2);
      // They run for this user.
      for (const os::ProcessInfo& p : os::runningProcesses())
        if (p.names.contains(QStringLiteral("ledgerly_probe.exe"))) QCOMPARE(p.uid, os::currentUid());
      QVERIFY(IsProcessRunning(QStringLiteral("Ledgerly_Probe.exe")));
      // Nothing is ended by name.
      QVERIFY(!KillProcessByName(QStringLiteral("LEDGERLY_PROBE.EXE")));
      QVERIFY(a.running() && b.running());
    }
    QVERIFY(!IsProcessRunning(QStringLiteral("ledgerly_probe.exe")));
    QVERIFY(!IsProcessRunning(QString()));
  }

  void securityTools_data() {
    QTest::addColumn<QStringList>("exitExe");  // exe1, pmp1, exe2, pmp2 …
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("found");
    const QStringList shipped = {QStringLiteral("360Tray.exe"), QStringLiteral("360"),
                                 QStringLiteral("QQPCTray.exe"), QStringLiteral("电脑管家")};
    QTest::newRow("shipped list, 360 runs") << shipped << QStringList{QStringLiteral("360Tray.exe")} << "360";
    QTest::newRow("shipped list, 电脑管家 runs")
        << shipped << QStringList{QStringLiteral("QQPCTray.exe")} << "电脑管家";
    QTest::newRow("list order decides")
        << shipped << QStringList{QStringLiteral("QQPCTray.exe"), QStringLiteral("360Tray.exe")} << "360";
    // exe9 and pmp9 filled in
    QTest::newRow("nothing runs")
        << (shipped +
            QStringList{
                {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("x.exe"), QStringLiteral("X")})
        << QStringList() << "";
    QTest::newRow("the program itself never counts")
        << QStringList{{}, {}, {}, {}, QStringLiteral("ledgerly.exe"), QStringLiteral("本程序")}
        << QStringList{QStringLiteral("ledgerly.exe")} << "";
    QTest::newRow("display name defaults to the executable")
        << QStringList{{}, {}, {}, {}, {}, {}, QStringLiteral(" tool_probe.exe "), QString()}
        << QStringList{QStringLiteral("tool_probe.exe")} << "tool_probe.exe";
    QTest::newRow("built-in 360 when not listed")
        << QStringList() << QStringList{QStringLiteral("360Tray.exe")} << "360";
    QTest::newRow("built-in 电脑管家 when not listed")
        << QStringList() << QStringList{QStringLiteral("QQPCTray.exe")} << "电脑管家";
    QTest::newRow("listed under another display name")
        << QStringList{QStringLiteral("360tray.exe"), QStringLiteral("安全卫士")}
        << QStringList{QStringLiteral("360Tray.exe")} << "安全卫士";
  }
  void securityTools() {
    QFETCH(QStringList, exitExe);
    QFETCH(QStringList, running);
    QFETCH(QString, found);
    InstallFixture fx;
    QVERIFY(fx.isValid());
    setExitExe(exitExe);
    std::vector<std::unique_ptr<FakeProcess>> procs;
    for (const QString& name : running) procs.push_back(std::make_unique<FakeProcess>(m_bin, name));
    QCOMPARE(FindRunningSecurityTool(), found);
  }

  void listedAndKnown() {
    InstallFixture fx;
    QVERIFY(fx.isValid());
    QVERIFY(IsExitExeListed(QStringLiteral("360TRAY.EXE")));
    QVERIFY(!IsExitExeListed(QStringLiteral("notepad.exe")));
    FakeProcess tray(m_bin, QStringLiteral("360Tray.exe"));
    // Listed tools are reported by the list, not as built-in ones.
    QCOMPARE(KnownSecurityTool(), QString());
    QCOMPARE(FindListedRunningProcess(), QStringLiteral("360"));
  }
};

QTEST_GUILESS_MAIN(TstMyProcess)
#include "tst_myprocess.moc"
