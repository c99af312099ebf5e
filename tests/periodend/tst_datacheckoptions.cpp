// The data check's options: cw.ini [RunParams] keys, "0" ticked, and the
// window that shows and saves them.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "periodend/DataCheckParams.h"
#include "periodend/widgets/MyPzJc_params.h"
#include "periodend/widgets/MyPzJc_zdy.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QByteArray iniBytes() {
  QFile f(IniFileName());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tickedBoxes(const TfrmPzJc_params& w) {
  QStringList out;
  for (QCheckBox* b : w.boxes)
    if (b->isChecked()) out << b->objectName();
  return out;
}

void toggle(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }

const QStringList kDefaults = {"chkCheckZT_dwmc",      "chkCheckKjkm_LbFx", "chkCheckAutoPZ_kjkm",
                               "chkCheckAutoPZ_order", "chkCheckJDY_ye0",   "chkCheckJDY_jdph",
                               "chkCheckPZ_SZ_fx",     "chkCheckPZ_zy",     "chkCheckPZ_MultiJD",
                               "chkCheckFZ_SameLB"};

}  // namespace

class TstDataCheckOptions : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
  }
  void cleanup() { m_install.reset(); }

  // A cw.ini without the keys opens with the default selection; 默认选择
  // then 退出 leaves the file as it was.
  void freshDefaults() {
    ScriptedResponder r;
    const QByteArray before = iniBytes();
    TfrmPzJc_params w;
    w.show();
    QCOMPARE(w.boxes.size(), 19);
    QCOMPARE(tickedBoxes(w), kDefaults);
    toggle(w.boxes.at(0));
    toggle(w.boxes.at(12));
    QVERIFY(tickedBoxes(w) != kDefaults);
    click(&w, "btnDefault");
    QCOMPARE(tickedBoxes(w), kDefaults);
    toggle(w.boxes.at(3));
    click(&w, "btnCancel");
    QVERIFY(!w.isVisible());
    QCOMPARE(iniBytes(), before);
    QVERIFY(r.shown().isEmpty());
  }

  // 保存 writes every key; the clean-up is armed once, with its warning.
  void saveWritesEveryKey() {
    ScriptedResponder r;
    {
      TfrmPzJc_params w;
      w.show();
      toggle(w.findChild<QCheckBox*>(s("chkCheck_Clean")));
      toggle(w.findChild<QCheckBox*>(s("chkCheckPZ_zy")));
      toggle(w.findChild<QCheckBox*>(s("chkCheckFZ_dw")));
      click(&w, "btnConfirm");
      QVERIFY(!w.isVisible());
    }
    QCOMPARE(r.shown(),
             QStringList{s("提示：\r\r为安全起见，[清理因改变科目属性引起的数据不一致问题] \r\r"
                           "该选项只生效一次，当实际运行凭证检查后失效，\r\r需要时须再次勾选并保存！")});
    for (const DataCheckOption& o : DataCheckOptions()) {
      const bool on = (kDefaults.contains(o.box) && o.box != s("chkCheckPZ_zy")) ||
                      o.box == s("chkCheck_Clean") || o.box == s("chkCheckFZ_dw");
      QCOMPARE(IniReadString(IniFileName(), s("RunParams"), o.key, s("absent")), on ? s("0") : s("1"));
    }
    // the run writes "1" back after its clean-up: the box opens unticked
    QVERIFY(IniWriteString(IniFileName(), s("RunParams"), s("Check_Clean"), s("1")));
    TfrmPzJc_params again;
    QVERIFY(!again.findChild<QCheckBox*>(s("chkCheck_Clean"))->isChecked());
    QVERIFY(again.findChild<QCheckBox*>(s("chkCheckFZ_dw"))->isChecked());
    QVERIFY(!again.findChild<QCheckBox*>(s("chkCheckPZ_zy"))->isChecked());
  }

  // Stages test "0", but the business-logic check and the clean-up test "1":
  // a value of neither kind turns those two on and the others off.
  void stageSemantics_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");  // empty: key absent
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent, default 0") << s("CheckPZ_zy") << QString() << true << true;
    QTest::newRow("absent, default 1") << s("CheckJDY_Nega") << QString() << false << false;
    QTest::newRow("0") << s("CheckPZ_zy") << s("0") << true << true;
    QTest::newRow("1") << s("CheckPZ_zy") << s("1") << false << false;
    QTest::newRow("other value") << s("CheckPZ_zy") << s("2") << false << false;
    QTest::newRow("logic absent") << s("CheckPZ_Logic") << QString() << false << false;
    QTest::newRow("logic 0") << s("CheckPZ_Logic") << s("0") << true << true;
    QTest::newRow("logic other value") << s("CheckPZ_Logic") << s("x") << false << true;
    QTest::newRow("clean-up other value") << s("Check_Clean") << s("2") << false << true;
    QTest::newRow("clean-up 1") << s("Check_Clean") << s("1") << false << false;
  }
  void stageSemantics() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, ticked);
    QFETCH(bool, on);
    if (!value.isEmpty()) QVERIFY(IniWriteString(IniFileName(), s("RunParams"), key, value));
    QCOMPARE(DataCheckOptionTicked(key), ticked);
    QCOMPARE(DataCheckOptionOn(key), on);
  }

  // 说明 shows the explanation over the boxes below the clean-up; 收起 hides it.
  void explanation() {
    TfrmPzJc_params w;
    w.show();
    QVERIFY(!w.Memo1->isVisible());
    QVERIFY(w.findChild<QCheckBox*>(s("chkCheckPZ_zy"))->isVisible());
    click(&w, "btnMemo");
    QVERIFY(w.Memo1->isVisible());
    QVERIFY(!w.findChild<QCheckBox*>(s("chkCheckPZ_zy"))->isVisible());
    QCOMPARE(w.btnMemo->text(), s("收起"));
    QVERIFY(w.Memo1->toPlainText().contains(s("　该选项每次需要时勾选并保存、且每次只能处理一个账套！")));
    click(&w, "btnMemo");
    QVERIFY(!w.Memo1->isVisible());
    QCOMPARE(w.btnMemo->text(), s("说明"));
  }

  void opensUserChecks() {
    ScriptedResponder r;
    TfrmPzJc_params w;
    w.show();
    bool opened = false;
    onModal<TfrmPzJc_zdy>(&w, [&](TfrmPzJc_zdy* rules) {
      opened = true;
      click(rules, "btnNo");
    });
    click(&w, "btnZdy");
    QVERIFY(opened);
  }
};

QTEST_MAIN(TstDataCheckOptions)
#include "tst_datacheckoptions.moc"
