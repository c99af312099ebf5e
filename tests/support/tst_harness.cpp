#include <QFile>
#include <QTest>
#include <memory>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

class TstHarness : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void responderAnswersInOrder() {
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    r.answerPassword(QStringLiteral("abc"));
    r.answerPath(QStringLiteral("/tmp/x.xlsx"));
    r.answerCancel();

    ShowMessage(QStringLiteral("保存成功！"));
    QVERIFY(AskYesNo(QStringLiteral("q1")));
    QVERIFY(!AskYesNo(QStringLiteral("q2")));
    QString pw;
    QVERIFY(AskPassword(QStringLiteral("请输入密码"), pw));
    QCOMPARE(pw, QStringLiteral("abc"));
    QCOMPARE(ChooseSaveFile(QStringLiteral("另存为")), QStringLiteral("/tmp/x.xlsx"));
    QString t = QStringLiteral("keep");
    QVERIFY(!AskText(QStringLiteral("名称"), t));
    QCOMPARE(t, QStringLiteral("keep"));

    QCOMPARE(r.shown(),
             (QStringList{QStringLiteral("保存成功！"), QStringLiteral("q1"), QStringLiteral("q2"),
                          QStringLiteral("请输入密码"), QStringLiteral("另存为"), QStringLiteral("名称")}));
    QVERIFY(r.unexpected().isEmpty());
    QCOMPARE(r.pendingAnswers(), 0);
  }

  void titleDefaultsToApplicationTitle() {
    ScriptedResponder r;
    SetMessageTitle(QStringLiteral("澄川财务系统 V3.96.4"));
    ShowWarning(QStringLiteral("w"));
    QCOMPARE(r.requests().last().title, QStringLiteral("澄川财务系统 V3.96.4"));
    QCOMPARE(r.requests().last().kind, PromptKind::Warning);
    SetMessageTitle({});
  }

  void wrongKindIsUnexpected() {
    ScriptedResponder r;
    r.answerPassword(QStringLiteral("x"));
    // A Yes/No question meets a queued password: recorded and answered No.
    // The failure this raises is expected here, so it is caught by QEXPECT_FAIL.
    QEXPECT_FAIL("", "the scripted responder fails the test on an unexpected prompt", Continue);
    const bool yes = AskYesNo(QStringLiteral("删除吗？"));
    QVERIFY(!yes);
    QCOMPARE(r.unexpected(), QStringList{QStringLiteral("删除吗？")});
  }

  void todayAndProgramDirAreSettable() {
    {
      InstallFixture fx(QDate(2024, 2, 29));
      QVERIFY(fx.isValid());
      QCOMPARE(Today(), QDate(2024, 2, 29));
      QCOMPARE(ProgramDir(), fx.dir());
      QCOMPARE(Now().date(), QDate(2024, 2, 29));
    }
    QCOMPARE(Today(), QDate::currentDate());
    QVERIFY(ProgramDir() != QString());
  }

  // Replacing a fixture (new one made before the old one goes) keeps the new folder.
  void replacedFixtureKeepsTheNewFolder() {
    auto fx = std::make_unique<InstallFixture>(QDate(2024, 1, 31));
    fx = std::make_unique<InstallFixture>(QDate(2025, 3, 1));
    QCOMPARE(ProgramDir(), fx->dir());
    QCOMPARE(Today(), QDate(2025, 3, 1));
    fx.reset();
    QCOMPARE(Today(), QDate::currentDate());
  }
};

QTEST_MAIN(TstHarness)
#include "tst_harness.moc"
