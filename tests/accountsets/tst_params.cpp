// The run-parameter dialog: what a cw.ini without [RunParams] shows, a round
// trip of every [RunParams] key through the file, cancelling (screen changes
// stay, run parameters do not), and the font colour and font name keys.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "accountsets/MyParams.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/RadioGroup.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

const QStringList kKeys{"XLS_WPS", "AutoAddPZ",    "AutoBalance",  "PZOrder",   "ShowMultiJD",
                        "IME_chn", "IME_SelectKJ", "IME_SelectFZ", "IME_force", "QM_multiMon"};

QString runParam(const QString& key) {
  return IniReadString(IniFileName(), QStringLiteral("RunParams"), key, QStringLiteral("<none>"));
}
QString screenKey(const char* key) {
  return IniReadString(IniFileName(), QStringLiteral("Screen"), QLatin1String(key), QStringLiteral("<none>"));
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

struct Shown {
  bool excel, autoAdd, autoBalance, entryOrder, multiJD, force, multiMonth;
  int kj, fz;
};

Shown shown(TfrmParams& w) {
  return {
      child<QRadioButton>(&w, "rdoXLS")->isChecked(),      child<QCheckBox>(&w, "chkAutoAddPZ")->isChecked(),
      child<QCheckBox>(&w, "chkAutoBalance")->isChecked(), child<QCheckBox>(&w, "chkPZOrder")->isChecked(),
      child<QCheckBox>(&w, "chkShowMultiJD")->isChecked(), child<QCheckBox>(&w, "chkIME_force")->isChecked(),
      child<QCheckBox>(&w, "chkQM_multimon")->isChecked(), child<RadioGroup>(&w, "rdoGrpKJ_IME")->itemIndex(),
      child<RadioGroup>(&w, "rdoGrpFZ_IME")->itemIndex()};
}

}  // namespace

class TstParams : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    for (const QString& k : kKeys) QVERIFY(IniDeleteKey(IniFileName(), QStringLiteral("RunParams"), k));
  }
  void cleanup() {
    SetColourChooser(nullptr);
    m_install.reset();
  }

  void withoutRunParams() {
    TfrmParams w;
    w.show();
    const Shown s = shown(w);
    QVERIFY(s.excel);
    QVERIFY(!child<QRadioButton>(&w, "rdoWPS")->isChecked());
    QVERIFY(s.entryOrder);
    QVERIFY(s.multiJD);
    QVERIFY(!s.autoAdd && !s.autoBalance && !s.force && !s.multiMonth);
    QCOMPARE(s.kj, 0);
    QCOMPARE(s.fz, 0);
  }

  void roundTrip() {
    {
      TfrmParams w;
      w.show();
      click(child<QRadioButton>(&w, "rdoWPS"));
      for (const char* box : {"chkAutoAddPZ", "chkAutoBalance", "chkPZOrder", "chkShowMultiJD",
                              "chkIME_force", "chkQM_multimon"})
        click(child<QCheckBox>(&w, box));
      click(child<RadioGroup>(&w, "rdoGrpFZ_IME")->button(1));
      QTest::mouseClick(child<QPushButton>(&w, "btnConfirm"), Qt::LeftButton);
      QVERIFY(!w.isVisible());
    }
    const QStringList expected{"1", "1", "1", "1", "1", "0", "0", "1", "1", "1"};
    for (int i = 0; i < kKeys.size(); ++i) QCOMPARE(runParam(kKeys[i]), expected[i]);
    TfrmParams again;
    again.show();
    const Shown s = shown(again);
    QVERIFY(!s.excel && s.autoAdd && s.autoBalance && !s.entryOrder && !s.multiJD && s.force && s.multiMonth);
    QCOMPARE(s.kj, 0);
    QCOMPARE(s.fz, 1);
  }

  // Screen keys are written at once and stay when the dialog is left
  // without saving; the run parameters are not written then.
  void cancelKeepsScreenOnly() {
    TfrmParams w;
    w.show();
    click(child<QCheckBox>(&w, "chkAutoAddPZ"));
    click(child<QCheckBox>(&w, "chkFontBold"));
    QCOMPARE(screenKey("FontBold"), QStringLiteral("1"));
    // The default font stays named as such after the refit.
    QCOMPARE(screenKey("FontName"), QStringLiteral("默认"));
    QTest::mouseClick(child<QPushButton>(&w, "btnCancel"), Qt::LeftButton);
    QCOMPARE(runParam(QStringLiteral("AutoAddPZ")), QStringLiteral("<none>"));
    QCOMPARE(screenKey("FontBold"), QStringLiteral("1"));
  }

  void zoomBarRewritesTimes() {
    TfrmParams w;
    w.show();
    auto* fit = child<QCheckBox>(&w, "chkFit2Screen");
    if (!fit->isChecked()) click(fit);
    auto* bar = child<QScrollBar>(&w, "SrlBarTimes");
    const int start = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() / 2));  // its left arrow
    QCOMPARE(screenKey("Times"), QString::number(start - 1));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() / 2));  // its left arrow
    QCOMPARE(screenKey("Times"), QString::number(start - 2));
  }

  void fontColour_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("caption");
    QTest::newRow("red") << true << "255" << QStringLiteral("已选色");
    QTest::newRow("cancelled") << false << "0" << QStringLiteral("默认");
  }
  void fontColour() {
    QFETCH(bool, chosen);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("Screen"), QStringLiteral("FontColor"),
                           QStringLiteral("65280")));
    SetColourChooser([chosen](const QColor&) -> std::optional<QColor> {
      if (chosen) return QColor(255, 0, 0);
      return std::nullopt;
    });
    TfrmParams w;
    w.show();
    auto* panel = child<QPushButton>(&w, "pnlFontColor");
    QCOMPARE(panel->text(), QStringLiteral("已选色"));
    QTest::mouseClick(panel, Qt::LeftButton);
    QTEST(screenKey("FontColor"), "stored");
    QTEST(panel->text(), "caption");
  }
};

QTEST_MAIN(TstParams)
#include "tst_params.moc"
