// A chart change over many lines shows how far it has come: the progress
// window comes up over the chart window, modal, and is drawn before the
// change begins and again at each step, for a sub-account added under a
// used account (its lines taken over month by month), an attribute set on a
// used account (each statement over its rows) and a used only child deleted
// (its lines back to the parent). What the window system sends meanwhile to
// keep the windows drawn gets through, timers do not. A failure halfway
// leaves every line where it was and no new account.

#include <sqlite3.h>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "shell/MyProgress.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// What the windows showed while a chart change ran: the progress bar's value
// each time it was drawn, and whether the window was modal then; whether a
// window shown once the bar had stepped (the window system exposes a window
// a while after it is mapped) was drawn before the change ended; the shots
// of a timer while the progress window was up.
class ChangeWatch : public QObject {
 public:
  QList<int> values;
  int maximum = -1;
  bool modal = true;
  bool probeShown = false;
  bool probeDrawn = false;
  int timerShots = 0;

  ChangeWatch() {
    qApp->installEventFilter(this);
    m_probe.setObjectName(QStringLiteral("probe"));
    m_probe.resize(80, 40);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { timerShots += frmProgress ? 1 : 0; });
    m_timer.start();
  }
  ~ChangeWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == frmProgress && frmProgress)
      connect(frmProgress->pBar1, &QProgressBar::valueChanged, this, [this](int value) {
        if (value == 1 && !probeShown) {
          probeShown = true;
          m_probe.show();
        }
      });
    if (event->type() == QEvent::Paint && watched == &m_probe && frmProgress) probeDrawn = true;
    if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("pBar1")) {
      auto* bar = static_cast<QProgressBar*>(watched);
      if (bar->window()->objectName() == QLatin1String("frmProgress")) {
        if (values.isEmpty() || values.last() != bar->value()) values << bar->value();
        maximum = bar->maximum();
        modal = modal && bar->window()->isModal() && QApplication::activeModalWidget() == bar->window();
      }
    }
    return false;
  }

 private:
  QWidget m_probe;
  QTimer m_timer;
};

}  // namespace

class TstHandOverProgress : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  QString count(const QString& where) {
    return periodsteps::column(m_db, s("select count(*) as v from pzGL where ") + where).join(u' ');
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    OperatorName = s("张会计");
    OperatorRights.clear();
    // 4,096 lines of entertainment in each of January to March.
    QStringList fixture;
    for (int month = 1; month <= 3; ++month)
      fixture << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) VALUES "
                   "(2026,%1,10,1,1,'招待客户','5602008',1,0,False)")
                     .arg(month);
    QVERIFY(ExecSqlBatch(m_db, fixture, {}, s("fixture failed")));
    for (int i = 0; i < 12; ++i)
      QVERIFY(ExecSql(m_db, s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                              "SELECT [year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto FROM pzGL "
                              "WHERE kjdm='5602008'")));
    QCOMPARE(count(s("kjdm='5602008'")), QStringLiteral("12288"));
  }
  void cleanup() {
    m_install.reset();
    QVERIFY(!frmProgress);
  }

  // 增加下级 under the used account, 确认 on the hand-over: the progress
  // window is drawn modal with its bar at every month, and every line moves.
  void progressShownAndStepped() {
    ScriptedResponder r;
    QString code;
    {
      ChangeWatch paints;
      code = chartsteps::addChild(QStringLiteral("5602008"), s("招待甲"));
      QCOMPARE(paints.maximum, 3);
      QCOMPARE(paints.values, (QList<int>{0, 1, 2, 3}));
      QVERIFY(paints.modal);
      QVERIFY(paints.probeShown);
      QVERIFY(paints.probeDrawn);
      QCOMPARE(paints.timerShots, 0);
    }
    QCOMPARE(code, QStringLiteral("5602008001"));
    QCOMPARE(r.shown(), QStringList{s("增加成功！")});
    QCOMPARE(count(s("kjdm='5602008'")), QStringLiteral("0"));
    QCOMPARE(count(s("kjdm='5602008001'")), QStringLiteral("12288"));
  }

  // 设置属性 单位 on the used account: the rows without an item take the one
  // chosen, a statement at a time over the rows with the window drawn.
  void attributeChangeShowsProgress() {
    QVERIFY(ExecSql(m_db, s("INSERT INTO fzkmGL (bh, mc, py, wb) VALUES (7, '甲公司', 'jgs', 'lwc')")));
    ScriptedResponder r;
    {
      ChangeWatch paints;
      chartsteps::setAttribute(QStringLiteral("5602008"), 7);
      QCOMPARE(paints.maximum, 5);
      QCOMPARE(paints.values, (QList<int>{0, 1, 2, 3, 4, 5}));
      QVERIFY(paints.modal);
      QVERIFY(paints.probeShown);
      QVERIFY(paints.probeDrawn);
      QCOMPARE(paints.timerShots, 0);
    }
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.shown().at(0).startsWith(s("修改成功！")), qPrintable(r.shown().at(0)));
    QCOMPARE(count(s("kjdm='5602008' and kjsx=7 and fzdm1=(select id from fzkmGL where mc='甲公司')")),
             QStringLiteral("12288"));
  }

  // The used only child deleted: its lines go back to the parent with the
  // window drawn before they move.
  void onlyChildDeletionShowsProgress() {
    {
      ScriptedResponder r;
      QCOMPARE(chartsteps::addChild(QStringLiteral("5602008"), s("招待甲")), QStringLiteral("5602008001"));
    }
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();  // the carry-forwards naming it name the parent again
    {
      ChangeWatch paints;
      chartsteps::deleteAccount(QStringLiteral("5602008001"));
      QCOMPARE(paints.values, QList<int>{0});
      QVERIFY(paints.modal);
      QCOMPARE(paints.timerShots, 0);
    }
    QCOMPARE(r.shown().last(), s("删除成功！"));
    QCOMPARE(count(s("kjdm='5602008'")), QStringLiteral("12288"));
    QCOMPARE(count(s("kjdm='5602008001'")), QStringLiteral("0"));
  }

  // The change fails at March's lines, after two months were stepped:
  // nothing moved, no sub-account, the failure said and no success.
  void failureHalfwayMovesNothing() {
    {
      const jetdb::ConnectionPtr db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      QCOMPARE(sqlite3_exec(db->handle(),
                            "CREATE TRIGGER stop_march BEFORE UPDATE OF kjdm ON pzGL WHEN old.month = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
    }
    jetdb::Connection::closeIdle();
    ScriptedResponder r;
    ChangeWatch paints;
    chartsteps::addChild(QStringLiteral("5602008"), s("招待甲"));
    QCOMPARE(r.shown().size(), 2);
    QVERIFY2(r.shown().at(0).startsWith(s("更新失败！原因如下：")), qPrintable(r.shown().at(0)));
    QCOMPARE(r.shown().at(1), s("没有修改！"));
    QCOMPARE(paints.values, (QList<int>{0, 1, 2}));
    QCOMPARE(count(s("kjdm='5602008'")), QStringLiteral("12288"));
    QCOMPARE(count(s("kjdm='5602008001'")), QStringLiteral("0"));
    QCOMPARE(periodsteps::column(m_db, s("select count(*) as v from kjkmGL where dm='5602008001'")),
             QStringList{QStringLiteral("0")});
  }
};

QTEST_MAIN(TstHandOverProgress)
#include "tst_handoverprogress.moc"
