// The number collision dialog, shown as the entry window shows it: its
// question and choices name the numbers involved, 确定 returns the chosen way
// only when one is chosen, and 放弃, Escape or the close box return 9.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/widgets/RadioGroup.h"
#include "tests/support/FindControl.h"
#include "tests/support/ScriptedResponder.h"
#include "vouchers/widgets/MyPzSr_2pzhs_chg.h"

namespace {

// Makes a fresh dialog for the numbers, as the entry window does, runs the
// script while it is up and returns what exec() returned.
int showDialog(int oldNo, int newNo, const std::function<void(TfrmPzSr_2pzhs_chg&)>& script) {
  delete frmPzSr_2pzhs_chg.data();
  TwoPzhYear = QStringLiteral("2026");
  TwoPzhMonth = QStringLiteral("3");
  TwoPzhOld = oldNo;
  TwoPzhNew = newNo;
  TwoPzhChoice = -1;
  frmPzSr_2pzhs_chg = new TfrmPzSr_2pzhs_chg;
  TfrmPzSr_2pzhs_chg* f = frmPzSr_2pzhs_chg;
  QTimer::singleShot(0, f, [f, script] {
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    script(*f);
    if (f->isVisible()) {  // the script did not close it
      QTest::qFail("the dialog is still open", __FILE__, __LINE__);
      f->reject();
    }
  });
  const int result = f->exec();
  delete frmPzSr_2pzhs_chg.data();
  return result;
}

// A key as the user types it, to whatever holds the focus.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY(w);
  QTest::keyClick(w, key, mods);
}

void choose(TfrmPzSr_2pzhs_chg& f, int index) {
  QRadioButton* b = f.rdoGrp1->button(index);
  QVERIFY(b);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

}  // namespace

class TstPzSr2PzhsChg : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void texts_data() {
    QTest::addColumn<int>("oldNo");
    QTest::addColumn<int>("newNo");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("merge");
    QTest::newRow("7 onto 3 leaves 8 empty")
        << 7 << 3 << QStringLiteral("你想把2026年3月的7号凭证改为3号，但3号凭证已经存在，请选择处理方式：")
        << QStringLiteral(
               "将7号插入3号之前，原3号及其后续凭证顺延[处理后，8号将为空号；对空号[删除本笔]可消去空号]")
        << QStringLiteral("将7号并入3号里");
    QTest::newRow("3 onto 7 leaves 3 empty")
        << 3 << 7 << QStringLiteral("你想把2026年3月的3号凭证改为7号，但7号凭证已经存在，请选择处理方式：")
        << QStringLiteral(
               "将3号插入7号之前，原7号及其后续凭证顺延[处理后，3号将为空号；对空号[删除本笔]可消去空号]")
        << QStringLiteral("将3号并入7号里");
  }
  void texts() {
    QFETCH(int, oldNo);
    QFETCH(int, newNo);
    QFETCH(QString, question);
    QFETCH(QString, insert);
    QFETCH(QString, merge);
    showDialog(oldNo, newNo, [&](TfrmPzSr_2pzhs_chg& f) {
      QCOMPARE(child<QLabel>(&f, "Panel1")->text(), question);
      QCOMPARE(f.rdoGrp1->items(), (QStringList{QStringLiteral("两号互换"), insert, merge}));
      QCOMPARE(f.rdoGrp1->itemIndex(), -1);
      QCOMPARE(child<QPushButton>(&f, "btnYes")->text(), QStringLiteral("确定&S"));
      QCOMPARE(child<QPushButton>(&f, "btnNO")->text(), QStringLiteral("放弃&Z"));
      QCOMPARE(TwoPzhChoice, 9);  // until a way is confirmed
      QTest::mouseClick(f.btnNO, Qt::LeftButton);
    });
  }

  void choice_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("swap") << 0;
    QTest::newRow("insert") << 1;
    QTest::newRow("merge") << 2;
  }
  void choice() {
    QFETCH(int, index);
    ScriptedResponder r;
    const int result = showDialog(7, 3, [&](TfrmPzSr_2pzhs_chg& f) {
      choose(f, index);
      QTest::mouseClick(f.btnYes, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(TwoPzhChoice, index);
    QVERIFY(r.shown().isEmpty());
  }

  void confirmWithoutChoice() {
    ScriptedResponder r;
    bool stillOpen = false;
    showDialog(7, 3, [&](TfrmPzSr_2pzhs_chg& f) {
      press(Qt::Key_S, Qt::AltModifier);
      // Alt+S shows the button's click before it acts.
      QTRY_COMPARE(r.shown(), QStringList{QStringLiteral("请选择一个处理方式！")});
      stillOpen = f.isVisible();
      // A way chosen afterwards is taken.
      choose(f, 2);
      QTest::mouseClick(f.btnYes, Qt::LeftButton);
    });
    QCOMPARE(r.shown(), QStringList{QStringLiteral("请选择一个处理方式！")});
    QVERIFY(stillOpen);
    QCOMPARE(TwoPzhChoice, 2);
  }

  void cancelled_data() {
    QTest::addColumn<int>("how");  // 0 放弃, 1 Alt+Z, 2 Escape, 3 close box
    QTest::newRow("放弃") << 0;
    QTest::newRow("Alt+Z") << 1;
    QTest::newRow("Escape") << 2;
    QTest::newRow("close box") << 3;
  }
  void cancelled() {
    QFETCH(int, how);
    ScriptedResponder r;
    const int result = showDialog(7, 3, [&](TfrmPzSr_2pzhs_chg& f) {
      choose(f, 0);  // chosen but not confirmed
      if (how == 0) QTest::mouseClick(f.btnNO, Qt::LeftButton);
      if (how == 1) {
        press(Qt::Key_Z, Qt::AltModifier);
        QTRY_VERIFY(!f.isVisible());
      }
      if (how == 2) press(Qt::Key_Escape);
      if (how == 3) f.close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(TwoPzhChoice, 9);
  }
};

QTEST_MAIN(TstPzSr2PzhsChg)
#include "tst_pzsr2pzhschg.moc"
