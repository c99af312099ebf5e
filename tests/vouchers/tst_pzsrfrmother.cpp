// The copy window driven as a user drives it from the voucher entry window:
// the three modes with their panels and notes, the refusals of the
// confirmation, a move to the end of the month, a copy from another set, a
// copy from another installation's folder (only a plain set file inside its
// system-data folder, never the running installation itself), and the rights
// of a copy within the set.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/vouchers/VoucherToolsFixture.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_FrmOther.h"
#include "vouchers/widgets/PzSrTools.h"

using namespace tools;

namespace {

void typeInto(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->setFocus();
  QTest::keyClick(e, Qt::Key_End);
  while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Tab);
  QCoreApplication::processEvents();
}

// Source year, month, numbers; target year and month.
void fillRange(TfrmPzSr_FrmOther* f, const QStringList& v) {
  typeInto(f->edtY_frm, v[0]);
  typeInto(f->edtM_frm, v[1]);
  typeInto(f->edtPzh1_frm, v[2]);
  typeInto(f->edtPzh2_frm, v[3]);
  typeInto(f->edtY_to, v[4]);
  typeInto(f->edtM_to, v[5]);
}

void choosePolicy(TfrmPzSr_FrmOther* f, int index) {
  QRadioButton* b = f->rdoGrpEqu->button(index);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Picks a set in the source box with the keyboard.
void chooseSet(TfrmPzSr_FrmOther* f, const QString& name) {
  f->cmbZT_frm->setFocus();
  for (int i = 0; i < f->cmbZT_frm->count() + 1 && f->cmbZT_frm->currentText() != name; ++i)
    QTest::keyClick(f->cmbZT_frm, Qt::Key_Down);
}

QString rightsWithout(int id) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  for (int i = 0; i < RightsCatalogue().size(); ++i)
    if (RightsCatalogue()[i].id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

}  // namespace

class TstPzSrFrmOther : public QObject {
  Q_OBJECT

  std::unique_ptr<VoucherToolsFixture> m_fx;

  // Runs the tool of the mode from a shown entry window; script drives it.
  bool run(int mode, const std::function<void(TfrmPzSr_FrmOther*)>& script) {
    TfrmPzSr w;
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) return false;
    onModal<TfrmPzSr_FrmOther>(&w, [script](TfrmPzSr_FrmOther* f) {
      script(f);
      if (f->isVisible()) QTest::mouseClick(f->btnNO, Qt::LeftButton);
    });
    const bool copied = RunCopyVouchersFromElsewhere(&w, mode);
    m_entryPzh = w.edtPzh->text();
    m_entryMonth = w.edtM->text();
    return copied;
  }
  QString m_entryPzh, m_entryMonth;

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    m_fx = std::make_unique<VoucherToolsFixture>();
    QVERIFY(m_fx->isValid());
  }
  void init() {
    QVERIFY(m_fx->restore());
    OperatorRights.clear();
    OperatorName = u("张三");
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 7, 1, 2), {}, {}));
    QVERIFY(ExecSqlBatch(m_fx->source, Vouchers(2026, 3, 3, 9, 5, 7), {}, {}));
  }
  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_fx.reset(); }

  void panels_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("sets");
    QTest::addColumn<bool>("deleteOld");
    QTest::addColumn<QString>("firstNote");
    QTest::newRow("1") << 1 << u("从另一处的澄川财务中复制凭证") << true << true << false
                       << u("●要复制的凭证的【会计科目】");
    QTest::newRow("2") << 2 << u("从本处的另一账套中复制凭证") << false << true << false
                       << u("●要复制的凭证的【会计科目】");
    QTest::newRow("3") << 3 << u("从本账套中复制、移动凭证") << false << false << true
                       << u("●本功能既可用于复制凭证，");
  }
  void panels() {
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(bool, folder);
    QFETCH(bool, sets);
    QFETCH(bool, deleteOld);
    QFETCH(QString, firstNote);
    ScriptedResponder r;
    run(mode, [&](TfrmPzSr_FrmOther* f) {
      QVERIFY(f->windowTitle().endsWith(title));
      QCOMPARE(f->pnlDir_frm->isVisible(), folder);
      QCOMPARE(f->pnlZT_frm->isVisible(), sets);
      QCOMPARE(f->pnlDel_Old->isVisible(), deleteOld);
      QVERIFY(f->pnPzh_equ->isVisible());
      QCOMPARE(f->rdoGrpEqu->itemIndex(), 0);
      QCOMPARE(f->lblZtmc_to->text(), u("甲账套"));
      QCOMPARE(f->Memo1->toPlainText().split(QLatin1Char('\n')).first(), firstNote);
      if (mode == 2) QCOMPARE(f->cmbZT_frm->count(), 2);  // the current set is offered too
    });
    QVERIFY(r.shown().isEmpty());
  }

  void refusals_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("message");
    QTest::newRow("no source set") << 2 << QStringList{"2026", "3", "3", "9", "2026", "1"}
                                   << u("请选择一个正确的源账套！");
    QTest::newRow("empty edit") << 3 << QStringList{"2026", "3", "", "9", "2026", "1"}
                                << u("请输入正确的年、月、凭证号！");
    QTest::newRow("before the start") << 3 << QStringList{"2026", "3", "3", "9", "2025", "12"}
                                      << u("目标年月：2025.12\r\r不能早于【甲账套】启用年月：2026.1");
    QTest::newRow("nothing to copy") << 3 << QStringList{"2026", "5", "1", "9", "2026", "1"}
                                     << u("没有可复制的凭证！");
  }
  void refusals() {
    QFETCH(int, mode);
    QFETCH(QStringList, range);
    QFETCH(QString, message);
    ScriptedResponder r;
    QVERIFY(!run(mode, [&](TfrmPzSr_FrmOther* f) {
      fillRange(f, range);
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    }));
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 7));
  }

  // The leave checks of the edits.
  void fieldChecks() {
    ScriptedResponder r;
    run(3, [&](TfrmPzSr_FrmOther* f) {
      // A failed check takes the focus back to the edit.
      typeInto(f->edtM_frm, QStringLiteral("13"));
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->edtM_frm));
      typeInto(f->edtM_frm, QStringLiteral("3"));
      typeInto(f->edtPzh1_frm, QStringLiteral("0"));
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->edtPzh1_frm));
      typeInto(f->edtPzh1_frm, QStringLiteral("1"));
      typeInto(f->edtY_to, QStringLiteral("26"));
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->edtY_to));
      typeInto(f->edtY_to, QStringLiteral("2026"));
      // Letters and points do not get in.
      f->edtPzh2_frm->setFocus();
      QTest::keyClicks(f->edtPzh2_frm, QStringLiteral("a9."));
      QCOMPARE(f->edtPzh2_frm->text(), QStringLiteral("9"));
    });
    QCOMPARE(r.shown().size(), 3);
    QVERIFY(r.shown()[0].contains(u("[ 月 ]")));
    QVERIFY(r.shown()[1].contains(u("[ 起止凭证号 ]")));
    QVERIFY(r.shown()[2].contains(u("[ 年 ]")));
  }

  // The notes' recipe: colliding vouchers moved to the end of their month,
  // the entry window showing the first number of the range afterwards.
  void moveToTheEnd() {
    ScriptedResponder r;
    const QStringList balance = TrialBalance(m_fx->target, 2026, 1);
    QVERIFY(run(3, [&](TfrmPzSr_FrmOther* f) {
      fillRange(f, {"2026", "1", "2", "3", "2026", "1"});
      choosePolicy(f, 2);
      QTest::mouseClick(f->chkDelOld, Qt::LeftButton, {}, QPoint(6, f->chkDelOld->height() / 2));
      QVERIFY(f->chkDelOld->isChecked());
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
      QCOMPARE(FrmOtherCopiedCount, 2);
    }));
    QCOMPARE(r.shown(), QStringList{u("复制完毕！共复制【2】份凭证。")});
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1),
             (QStringList{"1x2", "4x2", "5x2", "6x2", "7x2", "8x2", "9x2"}));
    QCOMPARE(TrialBalance(m_fx->target, 2026, 1), balance);
    QCOMPARE(m_entryMonth, QStringLiteral("1"));
    QCOMPARE(m_entryPzh, QStringLiteral("2"));
  }

  // Another set of this installation, policy 1: 8 and 9 come over.
  void fromAnotherSet() {
    ScriptedResponder r;
    QVERIFY(run(2, [&](TfrmPzSr_FrmOther* f) {
      chooseSet(f, u("乙账套"));
      fillRange(f, {"2026", "3", "3", "9", "2026", "1"});
      choosePolicy(f, 1);
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    }));
    QCOMPARE(r.shown(), QStringList{u("复制完毕！共复制【2】份凭证。")});
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 9));
  }

  // Policy 0 names the first colliding number and copies nothing.
  void duplicateRefusal() {
    ScriptedResponder r;
    run(2, [&](TfrmPzSr_FrmOther* f) {
      chooseSet(f, u("乙账套"));
      fillRange(f, {"2026", "3", "3", "9", "2026", "1"});
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    });
    QCOMPARE(r.shown(),
             (QStringList{u("存在重号的凭证：3，全部凭证都没有被复制"), u("复制完毕！共复制【0】份凭证。")}));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 7));
  }

  // Another installation: its sysdata folder is found below the chosen one;
  // only plain set files inside it are taken; the running installation is refused
  // however its folder is named.
  void fromAnotherInstallation() {
    QTemporaryDir dir;
    const QString other = dir.path() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other + QStringLiteral("/sysdata")));
    QVERIFY(
        QFile::copy(SysDataDir + QStringLiteral("cwSys.mdb"), other + QStringLiteral("/sysdata/cwSys.mdb")));
    QVERIFY(QFile::copy(SysDataDir + m_fx->source, other + QStringLiteral("/sysdata/") + m_fx->source));
    QVERIFY(QFile::link(QDir(SysDataDir).absolutePath(), dir.path() + QStringLiteral("/alias")));
    {
      ScriptedResponder r;
      r.answerPath(dir.path() + QStringLiteral("/alias"));
      r.answerPath(dir.path());
      run(1, [&](TfrmPzSr_FrmOther* f) {
        QTest::mouseClick(f->btnDir_frm, Qt::LeftButton);
        QTest::mouseClick(f->btnDir_frm, Qt::LeftButton);
      });
      QCOMPARE(r.shown(), (QStringList{u("请选择："), u("不能从当前的澄川系统中复制！"), u("请选择："),
                                       u("所选的文件夹中没有澄川系统，无法复制！")}));
    }
    ScriptedResponder r;
    r.answerPath(other);
    QVERIFY(run(1, [&](TfrmPzSr_FrmOther* f) {
      QTest::mouseClick(f->btnDir_frm, Qt::LeftButton);
      QCOMPARE(f->lblDir_frm->text(), other + QLatin1Char('/'));
      QCOMPARE(f->cmbZT_frm->count(), 2);
      chooseSet(f, u("乙账套"));
      QCOMPARE(f->FrmOtherSourceDb, other + QStringLiteral("/sysdata/") + m_fx->source);
      fillRange(f, {"2026", "3", "3", "9", "2026", "2"});
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    }));
    QCOMPARE(r.shown().last(), u("复制完毕！共复制【7】份凭证。"));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 2), Range(3, 9));

    // A set row naming a file outside the plain form is not taken.
    QVERIFY(ExecSqlBatch(other + QStringLiteral("/sysdata/cwSys.mdb"),
                         {QStringLiteral("UPDATE ztGL SET dbname='../") + m_fx->source +
                          QStringLiteral("' WHERE mc=") + SqlQuoted(u("乙账套"))},
                         {}, {}));
    ScriptedResponder r2;
    r2.answerPath(other);
    run(1, [&](TfrmPzSr_FrmOther* f) {
      QTest::mouseClick(f->btnDir_frm, Qt::LeftButton);
      chooseSet(f, u("乙账套"));
      fillRange(f, {"2026", "3", "3", "9", "2026", "4"});
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    });
    QCOMPARE(r2.shown().last(), u("请选择一个正确的源账套！"));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 4), QStringList());
  }

  // Within the set a copy needs the add right of the target month and a move
  // the delete right of the source vouchers.
  void rightsWithinTheSet_data() {
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("move");
    QTest::newRow("add refused") << 52 << false;
    QTest::newRow("delete own refused") << 54 << true;
  }
  void rightsWithinTheSet() {
    QFETCH(int, refused);
    QFETCH(bool, move);
    OperatorRights = rightsWithout(refused);
    ScriptedResponder r;
    QVERIFY(!run(3, [&](TfrmPzSr_FrmOther* f) {
      fillRange(f, {"2026", "1", "2", "3", "2026", "2"});
      if (move) QTest::mouseClick(f->chkDelOld, Qt::LeftButton, {}, QPoint(6, f->chkDelOld->height() / 2));
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    }));
    OperatorRights.clear();
    QCOMPARE(r.shown(), QStringList{RightsRefusalMessage(rightsWithout(refused), 50, refused)});
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 2), QStringList());
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 7));
  }
};

QTEST_MAIN(TstPzSrFrmOther)
#include "tst_pzsrfrmother.moc"
