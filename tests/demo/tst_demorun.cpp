// The demonstrations run headless on a fresh installation that holds a
// user's own set: the set-building steps build the demonstration set of the
// demonstration data, and the user's set stays byte for byte as it was.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <memory>

#include "accountsets/MyZtAdd.h"
#include "demo/DemoData.h"
#include "demo/DemoRunner.h"
#include "demo/DemoSet.h"
#include "demo/MyDemo.h"
#include "demo/MyDemoMemo.h"
#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/GuiResponder.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/SharedPickers.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcYe3.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "shell/MyMain.h"
#include "shell/TileWindows.h"
#include "tests/demo/DemoTestWindows.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

QString one(const QString& db, const QString& sql) {
  DbQuery q;
  QString value;
  if (OpenQuery(q, db, sql) && !q->eof()) value = q->fieldByName(QStringLiteral("v")).asString().trimmed();
  CloseQuery(q, true);
  return value;
}

}  // namespace

class TestDemoRun : public QObject {
  Q_OBJECT

  DemoInstallation m_demo;
  static inline bool s_rightsWhileLeftOpen = true;

  // Clicks the list entry and lets the run go to its end (or its abort).
  static DemoRunner::State run(TfrmDemo* demo, const char* item) {
    auto* entry = demo->findChild<QPushButton*>(QLatin1String(item));
    if (!entry) return DemoRunner::State::Aborted;
    QTest::mouseClick(entry, Qt::LeftButton);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (demo->Runner()->state() == DemoRunner::State::Running) return;
      // An aborted run leaves its windows open for the user, with the
      // operator's own rights: closed here.
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (OperatorRights != QString(RightsCatalogueSize, QLatin1Char('0'))) s_rightsWhileLeftOpen = false;
        modal->close();
        return;
      }
      loop.quit();
    });
    poll.start();
    if (demo->Runner()->state() == DemoRunner::State::Running) loop.exec();
    return demo->Runner()->state();
  }

  static QString setFile(const QString& db) { return SysDataDir + db; }

  // The demonstration set holds the demonstration data.
  static void checkDemoSetData(const DemoSetInfo& set) {
    // The accounts' attributes.
    for (const DemoAccountAttributeEntry& e : DemoAccountAttribute())
      QCOMPARE(one(set.DbName, QStringLiteral("select sx as v from kjkmGL where dm='%1'").arg(e.account)),
               QString::number(e.attribute));
    // The ten items, each once, in its class.
    for (const DemoAuxItemEntry& e : DemoAuxItem()) {
      const QStringList classes =
          DemoColumn(set.DbName, QStringLiteral("select bh as v from fzkmGL where mc='%1'").arg(e.name));
      QCOMPARE(classes.size(), 1);
      const QStringList expected = e.itemClass == 0   ? QStringList{QStringLiteral("1"), QStringLiteral("2")}
                                   : e.itemClass == 1 ? QStringList{QStringLiteral("3"), QStringLiteral("4")}
                                                      : QStringList{QStringLiteral("7")};
      QVERIFY2(expected.contains(classes.first()), qPrintable(e.name + classes.first()));
    }
    // The opening balances of the start month (the wizard's proposal, December
    // 2026): 5000000 on the bank's first holder in its sub-window (the holders
    // sorted by name) and on paid-in capital, year opening and month opening alike.
    const QString bank =
        one(set.DbName, QStringLiteral("select id as v from fzkmGL where mc='工行柳岸分理处'"));
    QCOMPARE(DemoColumn(set.DbName,
                        QStringLiteral(
                            "select kjdm & '|' & fzdm1 & '|' & ncJE & '|' & JE & '|' & jfjeLJ & "
                            "'|' & dfjeLJ & '|' & year & '|' & month as v from yeGL where (year=2026) and "
                            "(month=12) order by kjdm")),
             QStringList({QStringLiteral("1002|%1|5000000|5000000|0|0|2026|12").arg(bank),
                          QStringLiteral("3001|0|5000000|5000000|0|0|2026|12")}));
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
    TfrmDemo::TickIntervalOverride = 1;
  }

  void init() { m_demo.start(); }
  void cleanup() { m_demo.stop(); }

  // The whole process on a fresh installation: the set-building phases build
  // the set, the run ends by itself, the user's set is untouched, and the
  // settings the run changed go back when the window closes.
  void fullProcessBuildsTheSet() {
    const QString ini = IniFileName();
    // As a fresh installation has it.
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("0")));
    const QByteArray before = FileDigest(setFile(m_demo.userDb));
    QVERIFY(!before.isEmpty());
    const QString rights = OperatorRights;

    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    for (const QString& text : r.shown())
      QVERIFY2(!text.startsWith(QStringLiteral("演示过程中出现意外")), qPrintable(text));
    QVERIFY(r.unexpected().isEmpty());
    QCOMPARE(OperatorRights, rights);
    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
             QStringLiteral("1"));

    // The set: recorded by id, named and officered as the data says.
    const int id = RecordedDemoSetId();
    QVERIFY(id > 0);
    const DemoSetInfo set = ReadDemoSet(id);
    QVERIFY(set.Found);
    QVERIFY(set.DbName != m_demo.userDb);
    QCOMPARE(one(SystemDbFile, QStringLiteral("select mc as v from ztGL where id=%1").arg(id)),
             DemoSetName());
    QCOMPARE(one(SystemDbFile, QStringLiteral("select dwmc as v from ztGL where id=%1").arg(id)),
             DemoDefaultUnitName());

    checkDemoSetData(set);
    if (QTest::currentTestFailed()) return;

    // The user's set, byte for byte.
    QCOMPARE(FileDigest(setFile(m_demo.userDb)), before);

    demo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
             QStringLiteral("0"));
    QCOMPARE(RecordedDemoSetId(), id);
    QVERIFY(!TfrmMain::DemoRunning);
  }

  // On an installation that holds the set, the whole process again creates
  // no second set, saves no attribute, adds no item and changes no figure.
  void secondRunAddsNothing() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    const int id = RecordedDemoSetId();
    const DemoSetInfo set = ReadDemoSet(id);
    QVERIFY(set.Found);
    const QString items = QStringLiteral("select id & '|' & mc & '|' & bh as v from fzkmGL order by id");
    const QString accounts = QStringLiteral("select dm & '|' & sx as v from kjkmGL order by dm");
    const QString balances = QStringLiteral(
        "select kjdm & '|' & fzdm1 & '|' & ncJE & '|' & JE as v from yeGL where (year=2026) and (month=12) "
        "order by kjdm");
    const QStringList itemsBefore = DemoColumn(set.DbName, items),
                      accountsBefore = DemoColumn(set.DbName, accounts),
                      balancesBefore = DemoColumn(set.DbName, balances);
    const int sets = AccountSetIds().size();
    // A voucher line left in each set: the whole process wipes the
    // demonstration set's, never the user's.
    const QString line = QStringLiteral(
        "insert into pzGL (year, month, day, pzh, XhInPzh, zy, kjdm, jfJE, dfJE) values (2026, 1, 5, 1, 1, "
        "'旧凭证', '1001', 10, 0)");
    QVERIFY(ExecSql(set.DbName, line));
    QVERIFY(ExecSql(m_demo.userDb, line));
    const QByteArray user = FileDigest(setFile(m_demo.userDb));
    r.clear();
    // The start month was closed by the first run's period end: each of the
    // four vouchers' saves asks first.
    for (int i = 0; i < 4; ++i) r.answerYes();

    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    QCOMPARE(AccountSetIds().size(), sets);
    QCOMPARE(RecordedDemoSetId(), id);
    QCOMPARE(DemoColumn(set.DbName, items), itemsBefore);
    QCOMPARE(DemoColumn(set.DbName, accounts), accountsBefore);
    QCOMPARE(DemoColumn(set.DbName, balances), balancesBefore);
    QCOMPARE(QueryRecordCount(set.DbName, QStringLiteral("select id from pzGL where zy='旧凭证'")), 0);
    QCOMPARE(QueryRecordCount(m_demo.userDb, QStringLiteral("select id from pzGL")), 1);
    // Only the four vouchers are saved again.
    QCOMPARE(r.shown().count(QStringLiteral("保存成功！")), 4);
    for (const QString& text : r.shown()) {
      if (text == QStringLiteral("保存成功！")) continue;
      QVERIFY2(!text.startsWith(QStringLiteral("修改成功")) && !text.startsWith(QStringLiteral("保存成功")) &&
                   !text.startsWith(QStringLiteral("创建完成")) &&
                   !text.startsWith(QStringLiteral("演示过程中出现意外")),
               qPrintable(text));
    }
    QCOMPARE(FileDigest(setFile(m_demo.userDb)), user);
    demo->close();
  }

  // A set the user named as the demonstration set is not the demonstration's:
  // the account steps do not start, and the whole process stops when the
  // wizard refuses the name rather than go on without a set of its own.
  void userSetOfTheSameName() {
    ScriptedResponder r;
    const QString own = MakeSeedSet(DemoSetName());
    QVERIFY(!own.isEmpty());
    const QByteArray before = FileDigest(setFile(own));
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();

    QCOMPARE(run(demo, "sTxtJc2Kms"), DemoRunner::State::Idle);
    QVERIFY(r.last().startsWith(QStringLiteral("系统中没有演示账套，请先演示：")));
    QCOMPARE(demo->size(), demo->SavedBounds().size());

    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Aborted);
    QVERIFY(r.last().startsWith(QStringLiteral("演示过程中出现意外！")));
    QVERIFY2(r.last().endsWith(QStringLiteral("（TfrmZtAdd.ButtonD2：演示账套）")), qPrintable(r.last()));
    QCOMPARE(RecordedDemoSetId(), 0);
    QVERIFY(s_rightsWhileLeftOpen);
    QCOMPARE(FileDigest(setFile(own)), before);
    QCOMPARE(FileDigest(setFile(m_demo.userDb)).isEmpty(), false);
    demo->close();
  }

  // With the program's own message boxes: a tick that opens a window (the
  // wizard, the chart, the editors) or whose click shows a message returns
  // only after later ticks, run inside them, have gone on and pressed Enter.
  void stepsRunInsideModalWindowsAndMessageBoxes() {
    SetMessageResponder(GuiMessageResponder());
    const QByteArray before = FileDigest(setFile(m_demo.userDb));
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtTotal2"), DemoRunner::State::Idle);
    QVERIFY(!QApplication::activeModalWidget());
    const DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
    QVERIFY(set.Found);
    QCOMPARE(
        one(SystemDbFile, QStringLiteral("select dwzg & '|' & dwkj & '|' & dwsh & '|' & dwjz as v from ztGL "
                                         "where id=%1")
                              .arg(set.Id)),
        QStringLiteral("韦主管|葛会计|严审核|鲁记账"));
    checkDemoSetData(set);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(FileDigest(setFile(m_demo.userDb)), before);
    demo->close();
    SetMessageResponder(nullptr);
  }

  // A window the script expects that does not open stops the run, naming
  // it; rights hold between the steps.
  void missingWindowAbortsWithItsName() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QCOMPARE(run(demo, "sTxtZTAdd"), DemoRunner::State::Idle);
    SetTileWindow(QStringLiteral("TfrmJcYe3"), TileWindow{});
    const QString rights = OperatorRights;
    QCOMPARE(run(demo, "sTxtJcYE"), DemoRunner::State::Aborted);
    QVERIFY2(r.last().endsWith(QStringLiteral("（TfrmJcYe3.cmbZT）")) ||
                 r.last().endsWith(QStringLiteral("（TfrmJcYe3）")),
             qPrintable(r.last()));
    QCOMPARE(OperatorRights, rights);
    // The window stays small until the stop button; then the list again.
    QVERIFY(demo->width() < demo->SavedBounds().width());
    QTest::mouseClick(demo->findChild<QPushButton*>(QStringLiteral("sTxtStop")), Qt::LeftButton);
    QCOMPARE(demo->size(), demo->SavedBounds().size());
    demo->close();
  }

  // The overview moves over the groups of the main window only; between its
  // steps the operator's rights are the operator's.
  void overviewVisitsTheGroups() {
    ScriptedResponder r;
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    const QString rights = OperatorRights;
    const Qt::CursorShape cursor = main.cursor().shape();
    int suspendedBetweenSteps = 0;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      if (OperatorRights != rights) ++suspendedBetweenSteps;
    });
    watch.start();
    QCOMPARE(run(demo, "sTxtTotal1"), DemoRunner::State::Idle);
    watch.stop();
    QCOMPARE(suspendedBetweenSteps, 0);
    QCOMPARE(main.CurrentGroup(), 5);  // 输出：增强, the last group it passed
    QCOMPARE(main.cursor().shape(), cursor);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(demo->size(), demo->SavedBounds().size());
    demo->close();
  }

  // Escape on the bubble pauses and resumes; the stop button first ends the
  // run, then closes the window, which puts the settings back and clears
  // the running flags.
  void pauseStopAndClose() {
    ScriptedResponder r;
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("0")));
    TfrmMain main;
    main.show();
    QPointer<TfrmDemo> demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QVERIFY(TfrmPzSr::DemoRunning);
    QVERIFY(PzQmDemoRunning && PzJcDemoRunning);
    TfrmDemo::TickIntervalOverride = 3600 * 1000;  // no step comes during this test
    QTest::mouseClick(demo->findChild<QPushButton*>(QStringLiteral("sTxtTotal1")), Qt::LeftButton);
    TfrmDemo::TickIntervalOverride = 1;
    QCOMPARE(demo->Runner()->state(), DemoRunner::State::Running);
    QVERIFY(demo->width() < demo->SavedBounds().width());
    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
             QStringLiteral("1"));

    QTest::keyClick(demo->Bubble(), Qt::Key_Escape);
    QCOMPARE(demo->Runner()->state(), DemoRunner::State::Paused);
    QVERIFY(!demo->Runner()->timer()->isActive());
    QTest::keyClick(demo->Bubble(), Qt::Key_Escape);
    QCOMPARE(demo->Runner()->state(), DemoRunner::State::Running);
    QVERIFY(demo->Runner()->timer()->isActive());

    auto* stop = demo->findChild<QPushButton*>(QStringLiteral("sTxtStop"));
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(demo->Runner()->state(), DemoRunner::State::Idle);
    QCOMPARE(demo->size(), demo->SavedBounds().size());
    QTest::mouseClick(stop, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(demo.isNull());
    QCOMPARE(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
             QStringLiteral("0"));
    QVERIFY(!TfrmPzSr::DemoRunning);
    QVERIFY(!PzQmDemoRunning && !PzJcDemoRunning);
    QVERIFY(!TfrmMain::DemoRunning);
  }

  // During a run the shrunk window stays whole on the screen and above the
  // other windows, so its stop button is in sight, also with the main
  // window at the screen's top; the stop button brings the list back where
  // the user left it. With LEDGERLY_SHOTS naming a folder, the screen is
  // saved there during the run.
  void stopButtonInSight() {
    ScriptedResponder r;
    TfrmMain main;
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* demo = new TfrmDemo(QPoint(40, 60));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QVERIFY(QTest::qWaitForWindowExposed(demo));
    demo->move(70, 90);  // where the user puts it
    QTRY_COMPARE(demo->pos(), QPoint(70, 90));
    const QRect full = demo->frameGeometry();
    TfrmDemo::TickIntervalOverride = 3600 * 1000;  // no step comes during this test
    QTest::mouseClick(demo->findChild<QPushButton*>(QStringLiteral("sTxtTotal1")), Qt::LeftButton);
    TfrmDemo::TickIntervalOverride = 1;
    QVERIFY(QTest::qWaitForWindowExposed(demo));
    QVERIFY(demo->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* stop = demo->findChild<QPushButton*>(QStringLiteral("sTxtStop"));
    QVERIFY(stop->isVisible());
    QCOMPARE(demo->size(), QSize(stop->width() + 5, stop->height() + 30));
    const QRect screen = demo->screen()->availableGeometry();
    QVERIFY2(screen.contains(demo->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(demo->frameGeometry().x())
                                                                    .arg(demo->frameGeometry().y())
                                                                    .arg(demo->width())
                                                                    .arg(demo->height())));
    QVERIFY(demo->rect().contains(stop->geometry()));
    if (const QString shots = qEnvironmentVariable("LEDGERLY_SHOTS"); !shots.isEmpty()) {
      QVERIFY(QDir().mkpath(shots));
      QTest::qWait(200);
      const QSize size = demo->screen()->geometry().size();
      QVERIFY(demo->screen()->grabWindow(0).save(
          shots + QStringLiteral("/demo-run-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!demo->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTRY_COMPARE(demo->frameGeometry(), full);

    // Above the windows the run opens: the set wizard, on screen.
    if (const QString shots = qEnvironmentVariable("LEDGERLY_SHOTS"); !shots.isEmpty()) {
      bool saved = false;
      QTimer watch;
      watch.setInterval(0);
      connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* wizard = DemoRunner::FindWindow(QStringLiteral("TfrmZtAdd"));
        if (saved || !wizard) return;
        saved = true;
        QTest::qWait(200);
        const QSize size = demo->screen()->geometry().size();
        saved = demo->screen()->grabWindow(0).save(
            shots + QStringLiteral("/demo-wizard-%1x%2.png").arg(size.width()).arg(size.height()));
      });
      watch.start();
      QCOMPARE(run(demo, "sTxtZTAdd"), DemoRunner::State::Idle);
      QVERIFY(saved);
    }
    demo->close();
  }

  // The speed sets the durations and the warning; subtitles off slow the
  // demonstration to 7, on again to 20.
  void speedAndSubtitles() {
    TfrmMain main;
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    auto* bar = demo->findChild<QSlider*>(QStringLiteral("TrackBar1"));
    auto* tooFast = demo->findChild<QLabel*>(QStringLiteral("lblSpeedTooFast"));
    auto* total2 = demo->findChild<QLabel*>(QStringLiteral("lblTotal2"));
    auto* words = demo->findChild<QCheckBox*>(QStringLiteral("chkDspWords"));
    QVERIFY(bar && tooFast && total2 && words);
    QCOMPARE(bar->value(), 20);
    QCOMPARE(total2->text(), QStringLiteral("49 分 20 秒"));
    QVERIFY(tooFast->isHidden());
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(bar->value(), 1);
    QVERIFY(!tooFast->isHidden());
    QCOMPARE(total2->text(), QStringLiteral(" 2 分 28 秒"));
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), 3);
    QVERIFY(tooFast->isHidden());
    QTest::mouseClick(words, Qt::LeftButton, {}, QPoint(8, words->height() / 2));
    QVERIFY(!words->isChecked());
    QCOMPARE(bar->value(), 7);
    QCOMPARE(total2->text(), QStringLiteral("17 分 16 秒"));
    QVERIFY(!demo->Runner()->subtitlesOn());
    QTest::mouseClick(words, Qt::LeftButton, {}, QPoint(8, words->height() / 2));
    QCOMPARE(bar->value(), 20);
    QVERIFY(demo->Runner()->subtitlesOn());
    demo->close();
  }

  // Before a run over ticked sets, only the demonstration set stays ticked;
  // a set list without it stops the run instead of choosing another.
  void onlyTheDemonstrationSetIsChosen() {
    ScriptedResponder r;
    const QList<int> before = AccountSetIds();
    QVERIFY(!MakeSeedSet(DemoSetName()).isEmpty());
    const int ours = NewDemoSetId(before);
    QVERIFY(ours > 0);
    QVERIFY(!MakeSeedSet(QStringLiteral("第三账套")).isEmpty());

    // A window of the data check as its set list shows: every set ticked.
    QDialog window;
    window.setObjectName(QStringLiteral("frmPzJc"));
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("chkLst"));
    auto* combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("cmbZT"));
    DbQuery sets;
    QVERIFY(FillAccountSetCheckList(sets, list, false));
    QVERIFY(FillAccountSetCombo(sets, combo, false));
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
    window.show();

    DemoRunner runner(nullptr);
    runner.start(*FindDemoProgram(1), 3600 * 1000);
    runner.setDemoSet(ReadDemoSet(ours));
    runner.tickOnlyDemoSet(QStringLiteral("TfrmPzJc"), QStringLiteral("chkLst"));
    QStringList ticked;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) ticked << list->item(i)->text();
    QCOMPARE(ticked, QStringList{DemoSetName()});
    int selected = 0;
    connect(combo, &QComboBox::activated, this, [&] { ++selected; });
    runner.chooseDemoSet(QStringLiteral("TfrmPzJc"), QStringLiteral("cmbZT"));
    QCOMPARE(combo->currentText(), DemoSetName());
    QCOMPARE(selected, 1);

    // The list no longer holds it (paused, say): nothing is chosen.
    combo->removeItem(combo->currentIndex());
    combo->setCurrentIndex(0);
    bool stopped = false;
    try {
      runner.chooseDemoSet(QStringLiteral("TfrmPzJc"), QStringLiteral("cmbZT"));
    } catch (...) {
      stopped = true;
    }
    QVERIFY(stopped);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(selected, 1);
    CloseQuery(sets, true);
    runner.stop();
  }
};

QTEST_MAIN(TestDemoRun)
#include "tst_demorun.moc"
