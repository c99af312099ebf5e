// A demonstration run ended by a kill before each step that changes a file,
// in turn, from the journal it writes first, through the settings it
// changes and the set it creates, to the set's id recorded: the next start
// finds the settings as they were before the run and either no
// demonstration set or the one the run created, recorded, so that no later
// run tries to create it again.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "demo/DemoData.h"
#include "demo/DemoRunner.h"
#include "demo/DemoSafety.h"
#include "demo/DemoSet.h"
#include "foundation/AppClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "platform/os/CrashPoint.h"
#include "shell/StartUpChecks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

const int kMostSteps = 120;

void useInstallation(const QString& dir) {
  SetProgramDir(dir);
  InitExeDir();
  LoadDataRoot();
  InitDataSubDirs();
  DataRoot = dir + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
}

// What a run does that outlives it, in its order: the journal, two
// settings changed, the set created through the wizard's routine and its id
// recorded; the run ends without the window closing, so its settings wait
// in the journal too. args: the installation folder.
int demoRun(const QStringList& args) {
  useInstallation(args.value(0));
  DemoRunner runner(nullptr);
  if (!runner.settings().beginRun()) return 2;
  const QString ini = IniFileName();
  os::crashPoint("run.setting");
  if (!IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("1")))
    return 3;
  os::crashPoint("run.setting");
  if (!IniWriteString(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown"), QStringLiteral("1"))) return 3;
  runner.noteSetsBeforeCreation();
  if (CreateAccountSet(SeedSetInput(DemoSetName())).outcome != CreateOutcome::Created) return 4;
  runner.recordCreatedSet();
  runner.settings().endRun();
  return 0;
}

QStringList journals() {
  return QDir(ProgramDir()).entryList({QStringLiteral("cw.ini.demo*")}, QDir::Files | QDir::Hidden);
}

// The sets named as the demonstration set.
QList<int> namedDemoSets() {
  QList<int> ids;
  DbQuery q;
  if (OpenQuery(q, SystemDbFile, QStringLiteral("select id, mc from ztGL order by id")))
    for (q->first(); !q->eof(); q->next())
      if (q->fieldByName(QStringLiteral("mc")).asString() == DemoSetName())
        ids.append(int(q->fieldByName(QStringLiteral("id")).asInteger()));
  CloseQuery(q, true);
  return ids;
}

}  // namespace

class TstDemoCrashPoints : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  std::unique_ptr<ScriptedResponder> m_responder;
  QTemporaryDir m_pristineDir;  // outside the installation: no second one below it
  QString m_pristine;           // the installation before each run
  IniValues m_settings;

  void reset() {
    for (const QString& name : journals()) QFile::remove(ProgramDir() + QLatin1Char('/') + name);
    QDir(SysDataDir).removeRecursively();
    QVERIFY(CopyTree(m_pristine + QStringLiteral("/sysdata"), SysDataDir));
    QFile::remove(IniFileName());
    QVERIFY(QFile::copy(m_pristine + QStringLiteral("/cw.ini"), IniFileName()));
  }

  // The next start, as the program makes it.
  static bool startAgain() {
    StartUpHooks hooks;
    hooks.recoverDemonstration = RecoverInterruptedDemo;
    return RunStartUpChecks(hooks, QSize(1280, 800));
  }

 private Q_SLOTS:
  void initTestCase() {
    m_responder = std::make_unique<ScriptedResponder>();
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    useInstallation(m_install->dir());
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("0")));
    QVERIFY(IniDeleteKey(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown")));
    QVERIFY(!MakeSeedSet(QStringLiteral("我的账套")).isEmpty());
    m_settings = ReadIniValues(ini);
    QVERIFY(m_pristineDir.isValid());
    m_pristine = m_pristineDir.path();
    QVERIFY(CopyTree(SysDataDir, m_pristine + QStringLiteral("/sysdata")));
    QVERIFY(QFile::copy(ini, m_pristine + QStringLiteral("/cw.ini")));
  }

  void killedAtEveryStep() {
    const QStringList steps = KillAtEveryStep(
        QStringLiteral("run"), {m_install->dir()}, kMostSteps, [this] { reset(); },
        [this](const ChildEnd&, const QString& where) {
          QVERIFY2(startAgain(), qPrintable(where + QStringLiteral(": ") + m_responder->last()));
          QVERIFY2(journals().isEmpty(), qPrintable(where + QStringLiteral(": ") + journals().join(' ')));
          // Every setting as before the run; the run's record of its set aside.
          IniValues now = ReadIniValues(IniFileName());
          now.remove(QStringLiteral("demo\nsetid"));
          QVERIFY2(now == m_settings, qPrintable(where));
          // No set, or the run's own, recorded: a next run does not create it again.
          const QList<int> named = namedDemoSets();
          QVERIFY2(named.size() <= 1, qPrintable(where));
          QCOMPARE(RecordedDemoSetId(), named.isEmpty() ? 0 : named.first());
          QCOMPARE(ReadDemoSet(RecordedDemoSetId()).Found, !named.isEmpty());
        });
    // Each kind of step was passed: the journal, the settings, the set's
    // creation and the record of its id.
    for (const char* step : {"demo.journal", "run.setting", "commit", "demo.record"})
      QVERIFY2(steps.contains(QLatin1String(step)), qPrintable(steps.join(' ')));
    QVERIFY(m_responder->unexpected().isEmpty());
  }

  // A journal whose process still runs is not settled by another start: the
  // run's settings stay as the run has them until it puts them back itself.
  void aLiveRunIsLeftAlone() {
    reset();
    const QString ini = IniFileName();
    {
      DemoSettingsKeeper keeper;
      QVERIFY(keeper.beginRun());
      QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"),
                             QStringLiteral("1")));
      QVERIFY(keeper.beginSetCreation(AccountSetIds()));
      RecoverInterruptedDemo();
      QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
               QStringLiteral("1"));
      QVERIFY(!journals().isEmpty());
      keeper.endSetCreation();
      keeper.endRun();
      QVERIFY(keeper.restore());
      QVERIFY(journals().isEmpty());
      QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
               QStringLiteral("0"));
    }
    // A keeper that ends without putting back (its window never closed)
    // leaves the journal for the next start.
    {
      DemoSettingsKeeper keeper;
      QVERIFY(keeper.beginRun());
      QVERIFY(IniWriteString(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown"), QStringLiteral("1")));
      keeper.endRun();
    }
    QVERIFY(!journals().isEmpty());
    RecoverInterruptedDemo();
    QVERIFY(journals().isEmpty());
    QVERIFY(!IniValueExists(ini, QStringLiteral("PzSr"), QStringLiteral("TipShown")));
  }
};

int main(int argc, char** argv) {
  const QHash<QString, ChildRoutine> routines{{QStringLiteral("run"), &demoRun}};
  if (const int rc = RunIfChild(argc, argv, routines); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstDemoCrashPoints t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_demo_crashpoints.moc"
