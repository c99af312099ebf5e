// Every window and control the scripts name exists under that name in the
// real windows, so a script never meets a control by luck.
#include <QTest>
#include <functional>
#include <memory>

#include "accountsets/MyParams.h"
#include "accountsets/MyQtXls.h"
#include "accountsets/MyZtAdd.h"
#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPrintZBSet.h"
#include "books/widgets/MyScJd2.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScPz2.h"
#include "books/widgets/MyScPz4.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "demo/DemoScripts.h"
#include "foundation/AppTitle.h"
#include "foundation/MyRights.h"
#include "ledgersetup/MyJcFz2S.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKm2S.h"
#include "ledgersetup/MyJcYe3.h"
#include "ledgersetup/MyJcYe3_fz.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "reports/widgets/MyQtBB.h"
#include "reports/widgets/MyScBb.h"
#include "shell/MyMain.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "spreadsheetio/MyExpFormat2.h"
#include "spreadsheetio/MyQtExp2.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"

namespace {

// The windows the scripts drive, as their tiles and buttons create them.
QWidget* create(const QString& windowClass) {
  static const QMap<QString, std::function<QWidget*()>> factories{
      {QStringLiteral("TfrmMain"), [] { return new TfrmMain; }},
      {QStringLiteral("TfrmZtAdd"), [] { return new TfrmZtAdd; }},
      {QStringLiteral("TfrmJcKjFz"), [] { return new TfrmJcKjFz; }},
      {QStringLiteral("TfrmJcKm2S"), [] { return new TfrmJcKm2S; }},
      {QStringLiteral("TfrmJcFz2S"), [] { return new TfrmJcFz2S; }},
      {QStringLiteral("TfrmJcYe3"), [] { return new TfrmJcYe3; }},
      {QStringLiteral("TfrmJcYe3_fz"), [] { return new TfrmJcYe3_fz; }},
      {QStringLiteral("TfrmPzSr"), [] { return new TfrmPzSr; }},
      {QStringLiteral("TfrmSelectKm2"), [] { return new TfrmSelectKm2; }},
      {QStringLiteral("TfrmSelect2"), [] { return new TfrmSelect2; }},
      {QStringLiteral("TfrmPzSr2"), [] { return new TfrmPzSr2; }},
      {QStringLiteral("TfrmPzJc"), [] { return new TfrmPzJc; }},
      {QStringLiteral("TfrmPzQm"), [] { return new TfrmPzQm; }},
      {QStringLiteral("TfrmQtExp2"), [] { return new TfrmQtExp2; }},
      {QStringLiteral("TfrmExpFormat2"), [] { return new TfrmExpFormat2; }},
      {QStringLiteral("TfrmParams"), [] { return new TfrmParams; }},
      {QStringLiteral("TfrmQtXls"), [] { return new TfrmQtXls; }},
      {QStringLiteral("TfrmScPz2"), [] { return new TfrmScPz2; }},
      {QStringLiteral("TfrmScPz4"), [] { return new TfrmScPz4; }},
      {QStringLiteral("TfrmScJd2"), [] { return new TfrmScJd2; }},
      {QStringLiteral("TfrmScJdy2"), [] { return new TfrmScJdy2; }},
      {QStringLiteral("TfrmScZz2"), [] { return new TfrmScZz2; }},
      {QStringLiteral("TfrmScMxAndFz"), [] { return new TfrmScMxAndFz; }},
      {QStringLiteral("TfrmScRjz2"), [] { return new TfrmScRjz2; }},
      {QStringLiteral("TfrmScBb"), [] { return new TfrmScBb; }},
      {QStringLiteral("TfrmQtBB"), [] { return new TfrmQtBB; }},
      {QStringLiteral("TfrmPrintZBSet"), [] { return new TfrmPrintZBSet; }},
      {QStringLiteral("TfrmPreviewZB_top"), [] { return new TfrmPreviewZB_top; }},
  };
  const auto f = factories.constFind(windowClass);
  return f == factories.cend() ? nullptr : (*f)();
}

}  // namespace

class TestDemoContract : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_fx;

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
    TfrmMain::RemovableDriveProbe = [](const QString&) { return false; };
    // One installation with a set, so that every window opens on one.
    m_fx = std::make_unique<InstallFixture>();
    QVERIFY(m_fx->isValid());
    StartOnInstallation(*m_fx);
    ScriptedResponder r;
    QVERIFY(!MakeSeedSet(QStringLiteral("我的账套")).isEmpty());
  }

  void cleanupTestCase() {
    TfrmMain::RemovableDriveProbe = nullptr;
    m_fx.reset();
  }

  void controlsExist_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    for (const DemoScript& s : DemoScripts())
      for (const DemoControlRef& c : s.controls)
        QTest::newRow(qPrintable(s.name + QLatin1Char(' ') + c.window + QLatin1Char('.') + c.control))
            << c.window << c.control;
  }
  void controlsExist() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    ScriptedResponder r;
    std::unique_ptr<QWidget> w(create(window));
    QVERIFY2(w, qPrintable(window));
    // The runner finds a window by the name of its window variable.
    if (window != QLatin1String("TfrmMain")) QCOMPARE(w->objectName(), QStringLiteral("frm") + window.mid(4));
    QVERIFY2(w->findChild<QWidget*>(control), qPrintable(window + QLatin1Char('.') + control));
  }
};

QTEST_MAIN(TestDemoContract)
#include "tst_democontract.moc"
