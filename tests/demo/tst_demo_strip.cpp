// While 凭证的输入 runs, the tutorial shrunk to its stop button stays whole on
// the screen and never lies over the subtitle bubble nor over the controls
// of the windows the run drives that the subtitles explain, at 1024 x 768 and
// at 1280 x 800: each size is a run of this program in a child process with
// a screen of that size. With LEDGERLY_SHOTS naming a folder, the screen is
// saved there while the subtitle about the date and number fields shows.
// At both sizes, too, every subtitle the scripts show fits its bubble: the
// text wrapped in the bubble's font and width is no taller than the room the
// bubble gives it; with LEDGERLY_SHOTS the tallest bubble is saved.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include "demo/DemoRunner.h"
#include "demo/DemoScripts.h"
#include "demo/MyDemo.h"
#include "demo/MyDemoMemo.h"
#include "foundation/AppTitle.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/MyScreenFit.h"
#include "tests/demo/DemoTestWindows.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// "1024x768": the screen size of the child run.
const char* const kScreenVariable = "LEDGERLY_DEMO_SCREEN";

bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

struct Explained {
  QString name;
  QRect rect;
};

// The controls of the windows open now that the voucher-entry
// demonstration points at and explains, and the control under the pointer.
QList<Explained> ExplainedControls(const DemoRunner* runner) {
  static const QList<std::pair<QString, QStringList>> named = {
      {QStringLiteral("TfrmPzSr"),
       {"cmbZT", "edtY", "edtM", "edtD", "edtPzh", "edtFjs", "lblJzYM", "lblTitle", "btnFirst", "btnLast",
        "btnAdd1", "btnAdd2", "btnSave", "btnCancel", "btnClose"}},
      {QStringLiteral("TfrmSelectKm2"), {"txtInput", "btnConfirm", "btnCancel"}},
      {QStringLiteral("TfrmSelect2"), {"txtInput", "btnConfirm", "btnCancel"}},
      {QStringLiteral("TfrmPzSr2"), {"edtSL", "edtDJ", "btnSave"}},
  };
  QList<Explained> out;
  for (const auto& [window, controls] : named) {
    QWidget* w = DemoRunner::FindWindow(window);
    if (!w) continue;
    for (const QString& name : controls) {
      const QWidget* c = w->findChild<QWidget*>(name);
      if (c && c->isVisible()) out << Explained{window + u'.' + name, GlobalRect(c)};
    }
  }
  // The grids' headers and rows (not the empty space below the last row).
  for (const QString& window :
       {QStringLiteral("TfrmPzSr"), QStringLiteral("TfrmSelectKm2"), QStringLiteral("TfrmSelect2")}) {
    QWidget* w = DemoRunner::FindWindow(window);
    const auto* grid = w ? w->findChild<QTableView*>(QStringLiteral("StringGrid1")) : nullptr;
    if (!grid || !grid->isVisible() || !grid->model()) continue;
    QRect r = GlobalRect(grid);
    const int rows = grid->model()->rowCount();
    if (rows > 0) {
      const int bottom = grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1);
      r.setBottom(qMin(r.bottom(), grid->viewport()->mapToGlobal(QPoint(0, bottom)).y()));
    }
    out << Explained{window + QStringLiteral(".StringGrid1"), r};
  }
  // The pointer's control, in the window on top where it points; in a
  // grid, the cell's row.
  QWidget* top = QApplication::activeModalWidget();
  if (top && top->frameGeometry().contains(runner->pointer())) {
    const QWidget* under = top->childAt(top->mapFromGlobal(runner->pointer()));
    const QTableView* grid = nullptr;
    for (const QWidget* p = under; p && p != top && !grid; p = p->parentWidget())
      grid = qobject_cast<const QTableView*>(p);
    if (grid) {
      const QPoint at = grid->viewport()->mapFromGlobal(runner->pointer());
      const int row = grid->rowAt(at.y());
      if (row >= 0)
        out << Explained{top->objectName() + QStringLiteral(" row under the pointer"),
                         QRect(grid->viewport()->mapToGlobal(QPoint(0, grid->rowViewportPosition(row))),
                               QSize(grid->viewport()->width(), grid->rowHeight(row)))};
    } else if (under) {
      out << Explained{top->objectName() + QStringLiteral(" under the pointer ") + under->objectName(),
                       GlobalRect(under)};
    }
  }
  return out;
}

struct ShownSubtitle {
  int lines = 0;
  int chars = 0;
  QStringList texts;
  QString script;
  bool operator==(const ShownSubtitle& o) const {
    return lines == o.lines && chars == o.chars && texts == o.texts;
  }
};

// Steps through a script without the program's windows and notes every
// subtitle it shows. Every control is an empty list box; the passes walk
// both sides of the scripts' tests on windows and messages, and the grid
// cells read as each kind of voucher line (plain, with an item, goods).
class SubtitleRecorder : public DemoSteps {
 public:
  struct Aborted {};
  QList<ShownSubtitle> shown;

  void walk(const DemoScript& script, int number, bool windowsOpen, const QString& cellText) {
    m_script = script.name;
    m_cell = cellText;
    m_number = number;
    m_open = windowsOpen;
    m_work = DemoWork{};
    m_step = 0;
    // Loops that wait on the program end at the cap.
    for (int ticks = 0; ticks < 4000 && m_step < script.lastStep; ++ticks) {
      ++m_step;
      try {
        script.run(*this, m_step);
      } catch (const Aborted&) {
      }
    }
  }

  int number() const override { return m_number; }
  int step() const override { return m_step; }
  void gotoStep(int k) override { m_step = k; }
  void repeatStep() override {}
  DemoWork& work() override { return m_work; }
  const DemoSetInfo& demoSet() const override { return m_set; }
  void refreshDemoSet() override {}
  bool subtitlesOn() const override { return true; }
  void subtitle(int lines, int chars, const QStringList& texts) override {
    const ShownSubtitle s{lines, chars, texts, m_script};
    if (!shown.contains(s)) shown << s;
  }
  void hideSubtitle() override {}
  QWidget* control(const QString&, const QString&) override { return &m_control; }
  bool windowOpen(const QString&) const override { return m_open; }
  void pointerTo(const QString&, const QString&) override {}
  void click(const QString&, const QString&) override {}
  void choose(const QString&, const QString&, int) override {}
  void chooseDemoSet(const QString&, const QString&) override {}
  void chooseText(const QString&, const QString&, const QString&, bool) override {}
  void tickOnlyDemoSet(const QString&, const QString&) override {}
  void setText(const QString&, const QString&, const QString&) override {}
  QString text(const QString&, const QString&) override { return m_cell; }
  int chosenIndex(const QString&, const QString&) override { return -1; }
  bool enabled(const QString&, const QString&) override { return m_open; }
  void setFocus(const QString&, const QString&) override {}
  int rowCount(const QString&, const QString&) override { return 3; }
  int fixedRows(const QString&, const QString&) override { return 1; }
  void clickCell(const QString&, const QString&, int, int) override {}
  QString cell(const QString&, const QString&, int, int) override { return m_cell; }
  void setCell(const QString&, const QString&, int, int, const QString&) override {}
  void setCurrentCell(const QString&, const QString&, int, int) override {}
  void setTopRow(const QString&, const QString&, int) override {}
  int findRow(const QString&, const QString&, int, const QString&, int) override { return m_open ? 1 : -1; }
  void key(const QString&, const QString&, int) override {}
  void enter() override {}
  void enterOnMessage() override {}
  bool messageOpen() const override { return m_open; }
  void typeText(const QString&, const QString&, const QString&) override {}
  void typeIntoGrid(const QString&, const QString&, const QString&) override {}
  void waitForMessage() override {}
  void message(const QString&) override {}
  void closeWindow(const QString&) override {}
  int countOnDemoSet(const QString&) override { return m_open ? 1 : 0; }
  void noteSetsBeforeCreation() override {}
  void recordCreatedSet() override {}
  [[noreturn]] void abort(const QString&) override { throw Aborted{}; }

 private:
  QString m_script;
  QString m_cell;
  int m_number = 0;
  int m_step = 0;
  bool m_open = false;
  DemoWork m_work;
  DemoSetInfo m_set{true, true, 1, QStringLiteral("demo.mdb"), 2024, 1, 1, QStringLiteral("演示单位")};
  QListWidget m_control;
};

// Every subtitle the bubble shows: each script's, walked for each
// demonstration that runs it (scripts speak by the demonstration's number)
// and once alone, and the tutorial's start notice.
QList<ShownSubtitle> EveryShownSubtitle() {
  SubtitleRecorder recorder;
  for (const DemoScript& script : DemoScripts()) {
    QList<int> numbers{0};
    for (const DemoProgram& program : DemoPrograms())
      if (program.phases.contains(script.name)) numbers << program.number;
    for (int number : numbers)
      for (bool open : {true, false})
        for (const char* cell : {"", "0", "4"})
          recorder.walk(script, number, open, QString::fromLatin1(cell));
  }
  // The tutorial's own notice as a run starts.
  recorder.shown << ShownSubtitle{7, 15, TfrmDemo::StartNotice(), QStringLiteral("TfrmDemo")};
  return recorder.shown;
}

QString Text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestDemoStrip : public QObject {
  Q_OBJECT

  DemoInstallation m_demo;

  // Clicks the list entry and lets the run go to its end (or its abort).
  static DemoRunner::State run(TfrmDemo* demo, const char* item) {
    auto* entry = demo->findChild<QPushButton*>(QLatin1String(item));
    if (!entry) return DemoRunner::State::Aborted;
    QTest::mouseClick(entry, Qt::LeftButton);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      const DemoRunner::State state = demo->Runner()->state();
      // Paused while the screen is saved.
      if (state == DemoRunner::State::Running || state == DemoRunner::State::Paused) return;
      if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
      }
      loop.quit();
    });
    poll.start();
    if (demo->Runner()->state() == DemoRunner::State::Running) loop.exec();
    return demo->Runner()->state();
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
  }

  void init() {
    m_demo.start();
    // As start-up fits the windows to the screen.
    LoadScreenFitSettings();
  }
  void cleanup() { m_demo.stop(); }

  void atBothScreenSizes_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x800") << QSize(1280, 800);
  }
  void atBothScreenSizes() {
    if (!Offscreen()) QSKIP("on a real screen the run has that screen's size");
    if (qEnvironmentVariableIsSet(kScreenVariable)) QSKIP("this is the run at one size");
    QFETCH(QSize, screen);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kScreenVariable),
               QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("voucherEntryKeepsClear"), QStringLiteral("subtitlesFitTheirBubble")});
    QVERIFY(child.waitForFinished(140000));
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed) qWarning("%s", child.readAll().constData());
    QVERIFY(passed);
  }

  void subtitlesFitTheirBubble() {
    if (Offscreen() && !qEnvironmentVariableIsSet(kScreenVariable))
      QSKIP("run at each screen size by atBothScreenSizes");
    const QList<ShownSubtitle> subtitles = EveryShownSubtitle();
    // The one seen cut off: its last line below the bubble.
    QVERIFY(subtitles.contains(ShownSubtitle{
        3, 11, {QStringLiteral("输入年、月、凭证号，等"), {}, QStringLiteral("每输完一个就回车")}, {}}));
    ScriptedResponder r;
    TfrmMain main;
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QVERIFY(QTest::qWaitForWindowExposed(demo));
    TfrmDemoMemo* bubble = demo->Bubble();
    auto* memo = bubble->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(memo);
    const QRect screen = demo->screen()->availableGeometry();
    const QString shots = qEnvironmentVariable("LEDGERLY_SHOTS");
    int tallest = 0;
    QStringList faults;
    for (const ShownSubtitle& s : subtitles) {
      demo->Runner()->subtitle(s.lines, s.chars, s.texts);
      QVERIFY(QTest::qWaitForWindowExposed(bubble));
      QCOMPARE(bubble->Lines(), s.texts);
      const int margin = qCeil(memo->document()->documentMargin());
      const QRect room = memo->viewport()->rect().adjusted(margin, margin, -margin, -margin);
      const QRect wrapped = QFontMetrics(memo->font())
                                .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap,
                                              s.texts.join(QLatin1Char('\n')));
      // As the memo itself lays the lines out.
      qreal laidOut = 0;
      for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        if (b.layout()) laidOut += b.layout()->boundingRect().height();
      const QString what = s.script + QStringLiteral(" %1×%2 「").arg(s.lines).arg(s.chars) +
                           s.texts.join(u'/') + QStringLiteral("」: ");
      if (wrapped.height() > room.height() || laidOut > room.height())
        faults << what + QStringLiteral("text %1 (laid out %2) high, room %3")
                             .arg(wrapped.height())
                             .arg(laidOut)
                             .arg(room.height());
      if (!bubble->rect().contains(memo->geometry()))
        faults << what + QStringLiteral("memo %1 outside the bubble").arg(Text(memo->geometry()));
      if (bubble->width() > screen.width() || bubble->height() > screen.height())
        faults << what + QStringLiteral("bubble larger than the screen");
      // The tallest bubble, to be looked at.
      if (!shots.isEmpty() && bubble->height() > tallest) {
        tallest = bubble->height();
        const QSize size = demo->screen()->geometry().size();
        if (!QDir().mkpath(shots) ||
            !bubble->grab().save(
                shots +
                QStringLiteral("/demo-bubble-tallest-%1x%2.png").arg(size.width()).arg(size.height())))
          faults << QStringLiteral("screenshot not saved");
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    demo->close();
  }

  void voucherEntryKeepsClear() {
    if (Offscreen() && !qEnvironmentVariableIsSet(kScreenVariable))
      QSKIP("run at each screen size by atBothScreenSizes");
    ScriptedResponder r;
    TfrmMain main;
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();
    QVERIFY(QTest::qWaitForWindowExposed(demo));
    // The set and its chart, quickly.
    TfrmDemo::TickIntervalOverride = 1;
    QCOMPARE(run(demo, "sTxtZTAdd"), DemoRunner::State::Idle);
    QCOMPARE(run(demo, "sTxtJc2Kms"), DemoRunner::State::Idle);

    // Each step seen as it stands when the next one is due.
    DemoRunner* runner = demo->Runner();
    TfrmDemoMemo* bubble = demo->Bubble();
    const QRect screen = demo->screen()->availableGeometry();
    const QString shots = qEnvironmentVariable("LEDGERLY_SHOTS");
    QStringList faults;
    int stepsInVoucherWindow = 0;
    bool datesExplained = false, shot = false;
    QMetaObject::Connection watch = connect(runner->timer(), &QTimer::timeout, this, [&] {
      if (runner->state() != DemoRunner::State::Running ||
          !DemoRunner::FindWindow(QStringLiteral("TfrmPzSr")))
        return;
      ++stepsInVoucherWindow;
      const QRect strip = demo->frameGeometry();
      const QString where = QStringLiteral("step %1, strip at %2: ").arg(runner->step()).arg(Text(strip));
      if (!screen.contains(strip)) faults << where + QStringLiteral("off the screen ") + Text(screen);
      if (bubble->isVisible() && strip.intersects(bubble->frameGeometry()))
        faults << where + QStringLiteral("over the bubble ") + Text(bubble->frameGeometry());
      for (const Explained& c : ExplainedControls(runner))
        if (strip.intersects(c.rect))
          faults << where + QStringLiteral("over ") + c.name + u' ' + Text(c.rect);
      const bool dates =
          bubble->isVisible() && bubble->Lines().contains(QStringLiteral("输入年、月、凭证号，等"));
      datesExplained = datesExplained || dates;
      if (dates && !shots.isEmpty() && !shot) {
        shot = true;
        runner->togglePause();
        QTest::qWait(300);
        const QSize size = demo->screen()->geometry().size();
        if (!QDir().mkpath(shots) ||
            !demo->screen()->grabWindow(0).save(
                shots + QStringLiteral("/demo-voucher-entry-%1x%2.png").arg(size.width()).arg(size.height())))
          faults << QStringLiteral("screenshot not saved");
        runner->togglePause();
      }
    });
    TfrmDemo::TickIntervalOverride = 15;
    const DemoRunner::State end = run(demo, "sTxtPzSr");
    disconnect(watch);
    TfrmDemo::TickIntervalOverride = 1;
    QVERIFY2(end == DemoRunner::State::Idle, qPrintable(r.shown().join(QStringLiteral(" | "))));
    QVERIFY(stepsInVoucherWindow > 100);
    QVERIFY(datesExplained);
    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 steps: ").arg(faults.size()).arg(stepsInVoucherWindow) +
                        faults.mid(0, 8).join(QStringLiteral("; "))));
    demo->close();
  }
};

// A child run gets a screen of the size it is given; the run that starts
// them needs none of its own.
int main(int argc, char* argv[]) {
  QTemporaryDir dir;
  const QStringList size = qEnvironmentVariable(kScreenVariable).split(u'x');
  if (size.size() == 2 && qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") &&
      dir.isValid()) {
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly)) {
      f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                             "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96}]}")
                  .arg(size.at(0).toInt())
                  .arg(size.at(1).toInt())
                  .toUtf8());
      f.close();
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    }
  }
  QApplication app(argc, argv);
  InstallAppStyle();  // the windows painted as the program paints them
  TestDemoStrip test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_demo_strip.moc"
