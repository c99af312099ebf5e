// Every demonstration of the list, in the list's order and then all of them
// again, on the program's real message boxes: each runs to its end, however
// often it ran before and whatever the others left (a closed month, saved
// vouchers, an existing set), and the user's own set stays as it was.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "demo/DemoRunner.h"
#include "demo/DemoScripts.h"
#include "demo/DemoSet.h"
#include "demo/MyDemo.h"
#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/GuiResponder.h"
#include "shell/MyMain.h"
#include "tests/demo/DemoTestWindows.h"
#include "tests/support/InstallFixture.h"

namespace {

// The program's own message boxes, each text noted as it is shown.
class NotedBoxes final : public MessageResponder {
 public:
  QStringList shown;
  PromptAnswer respond(const PromptRequest& request) override {
    shown << request.text;
    return GuiMessageResponder()->respond(request);
  }
};

}  // namespace

class TestDemoRepeat : public QObject {
  Q_OBJECT

  DemoInstallation m_demo;

  // Clicks the list entry and lets the run go to its end (or its abort);
  // what a run leaves open is closed, and counted. A run that goes on for a
  // minute has lost its way (a wait with no message to come): it is stopped
  // and reported as running.
  static DemoRunner::State run(TfrmDemo* demo, const QString& item, int* leftOpen) {
    auto* entry = demo->findChild<QPushButton*>(item);
    if (!entry) return DemoRunner::State::Aborted;
    QTest::mouseClick(entry, Qt::LeftButton);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer clock;
    clock.start();
    bool lost = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (demo->Runner()->state() == DemoRunner::State::Running && clock.elapsed() > 60000) {
        lost = true;
        demo->Runner()->stop();
      }
      if (demo->Runner()->state() == DemoRunner::State::Running) return;
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++*leftOpen;
        modal->close();
        return;
      }
      loop.quit();
    });
    poll.start();
    if (demo->Runner()->state() == DemoRunner::State::Running) loop.exec();
    return lost ? DemoRunner::State::Running : demo->Runner()->state();
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
    TfrmDemo::TickIntervalOverride = 1;
  }

  void init() { m_demo.start(); }
  void cleanup() {
    SetMessageResponder(nullptr);
    m_demo.stop();
  }

  void everyItemTwiceInTheListsOrder() {
    NotedBoxes boxes;
    SetMessageResponder(&boxes);
    const QByteArray user = FileDigest(SysDataDir + m_demo.userDb);
    QVERIFY(!user.isEmpty());
    TfrmMain main;
    main.show();
    auto* demo = new TfrmDemo(QPoint(0, 0));
    demo->setAttribute(Qt::WA_DeleteOnClose);
    demo->show();

    for (int pass = 1; pass <= 2; ++pass) {
      for (const DemoProgram& program : DemoPrograms()) {
        const QString where = QStringLiteral("pass %1, %2").arg(pass).arg(program.caption.trimmed());
        boxes.shown.clear();
        int leftOpen = 0;
        QElapsedTimer clock;
        clock.start();
        const DemoRunner::State end = run(demo, program.item, &leftOpen);
        qInfo("%s: %lld ms", qPrintable(where), clock.elapsed());
        for (const QString& text : boxes.shown)
          QVERIFY2(!text.startsWith(QStringLiteral("演示过程中出现意外")),
                   qPrintable(where + QStringLiteral(": ") + text));
        QVERIFY2(end == DemoRunner::State::Idle, qPrintable(where));
        QVERIFY2(leftOpen == 0, qPrintable(where + QStringLiteral(": a window left open")));
        // The start needs of each item are met by the items before it.
        for (const QString& text : boxes.shown)
          QVERIFY2(!text.startsWith(QStringLiteral("系统中没有演示账套")) &&
                       !text.startsWith(QStringLiteral("演示账套中没有凭证")),
                   qPrintable(where + QStringLiteral(": ") + text));
      }
    }

    // The four vouchers of the data, entered anew and changed once since.
    const DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
    QVERIFY(set.Found);
    QCOMPARE(DemoColumn(set.DbName,
                        QStringLiteral("select pzh & '|' & count(*) & '|' & sum(jfJE) as v from pzGL where "
                                       "IsAuto = 0 group by pzh order by pzh")),
             QStringList({QStringLiteral("1|2|30111"), QStringLiteral("2|4|1250000"),
                          QStringLiteral("3|5|2008500"), QStringLiteral("4|2|5600")}));
    QCOMPARE(FileDigest(SysDataDir + m_demo.userDb), user);
    demo->close();
  }
};

QTEST_MAIN(TestDemoRepeat)
#include "tst_demo_repeat.moc"
