#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "foundation/AppTitle.h"
#include "foundation/MyRights.h"
#include "shell/StartUp.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

bool touch(const QString& path) {
  QFile f(path);
  return f.exists() || f.open(QIODevice::WriteOnly);
}

void completeInstallation(const InstallFixture& fx) {
  QVERIFY(QDir().mkpath(fx.path(QStringLiteral("sysdata"))));
  for (const char* name : {"cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb"})
    QVERIFY(touch(fx.path(QStringLiteral("sysdata/") + QLatin1String(name))));
}

}  // namespace

// The windows of start-up: created only after every check passed, the main
// window freed after a cancelled login, shown after a successful one.
class TstStartUp : public QObject {
  Q_OBJECT

  QPointer<QMainWindow> m_main;
  int m_created = 0;
  StartUpWindows windows(std::function<void()> login) {
    return {[this] {
              ++m_created;
              m_main = new QMainWindow;
              return m_main.data();
            },
            std::move(login)};
  }

 private Q_SLOTS:
  void init() {
    m_created = 0;
    OperatorName.clear();
  }

  void failedCheckCreatesNoWindow() {
    InstallFixture fx;  // no system databases
    QFile::remove(fx.path(QStringLiteral("sysdata/cwSys.mdb")));
    ScriptedResponder r;
    bool asked = false;
    QCOMPARE(RunLedgerly(*qApp, {}, windows([&] { asked = true; })), 1);
    QCOMPARE(m_created, 0);
    QVERIFY(!asked);
    QVERIFY(r.last().contains(QStringLiteral("cwSys.mdb　丢失！无法运行！")));
    QCOMPARE(ApplicationTitle(), QStringLiteral("澄川财务系统 V3.96.4"));
    // A display name would be appended by the window system to every caption,
    // which already begins with the title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
  }

  void cancelledLoginFreesTheMainWindow() {
    InstallFixture fx;
    completeInstallation(fx);
    ScriptedResponder r;
    QCOMPARE(RunLedgerly(*qApp, {}, windows([] {})), 0);
    QCOMPARE(m_created, 1);
    QVERIFY(m_main.isNull());
    for (const QString& s : r.shown()) QVERIFY(!s.startsWith(QStringLiteral("系统中没有账套")));
  }

  void loginShowsTheMainWindowAndTheNotice_data() {
    QTest::addColumn<bool>("withAccountSet");
    QTest::newRow("no account set") << false;
    QTest::newRow("one account set") << true;
  }
  void loginShowsTheMainWindowAndTheNotice() {
    QFETCH(bool, withAccountSet);
    InstallFixture fx;
    completeInstallation(fx);
    if (withAccountSet) QVERIFY(touch(fx.path(QStringLiteral("sysdata/cw1.mdb"))));
    ScriptedResponder r;
    bool visibleAfterLogin = true;
    const auto login = [&] {
      visibleAfterLogin = m_main && m_main->isVisible();
      OperatorName = QStringLiteral("管理员");
      // Closing the main window ends the message loop.
      QTimer::singleShot(0, qApp, [this] {
        if (m_main) m_main->close();
      });
    };
    QCOMPARE(RunLedgerly(*qApp, {}, windows(login)), 0);
    QVERIFY(!visibleAfterLogin);  // the main window shows only after the login
    QVERIFY(m_main.isNull());     // and is gone once the loop has ended
    bool notice = false;
    for (const QString& s : r.shown()) notice |= s.startsWith(QStringLiteral("系统中没有账套"));
    QCOMPARE(notice, !withAccountSet);
  }
};

QTEST_MAIN(TstStartUp)
#include "tst_startup.moc"
