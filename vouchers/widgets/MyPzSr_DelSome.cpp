/*
 * Collects a year, month and range of voucher numbers for batch deletion and reports the user's
 * final answer through DelSomeConfirmed; the deletion itself is not done here. The caller sets
 * DelSomeDb and the booking period before showing the dialog. FieldEdits checks each edit with the
 * same check functions and lays out the window. btnYESClick checks all four edits again, asks
 * delsome::PlanDelete what the range holds, tests every right the plan lists, warns about
 * automatic vouchers, and asks for a final Yes.
 */
#include "vouchers/widgets/MyPzSr_DelSome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"
#include "vouchers/PzDelSome.h"

QString DelSomeDb;
int DelSomeBookYear = 0, DelSomeBookMonth = 0;
bool DelSomeConfirmed = false;
QPointer<TfrmPzSr_DelSome> frmPzSr_DelSome;

namespace {

// The same four check functions serve FieldEdits when an edit is left and btnYESClick on
// confirmation, so both apply identical rules.
bool checkYear(const QString& t) { return CheckYearText(QStringLiteral("[ 年 ]"), t); }
bool checkMonth(const QString& t) { return CheckNumberRange(QStringLiteral("[ 月 ]"), t, 0, 12); }
bool checkFirst(const QString& t) { return CheckNumberRange(QStringLiteral("[ 起始凭证号 ]"), t, 0, -1); }
bool checkLast(const QString& t) { return CheckNumberRange(QStringLiteral("[ 结束凭证号 ]"), t, 0, -1); }

}  // namespace

TfrmPzSr_DelSome::TfrmPzSr_DelSome(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_DelSome"));
  setWindowTitle(QStringLiteral("批量删除凭证"));
  m_edits = new FieldEdits(this);
  lblZtmc = namedLabel(this, "lblZtmc");
  lblYM = namedLabel(this, "lblYM");
  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(60);
  edtM = namedEdit(this, "edtM", 2);
  edtM->setFixedWidth(40);
  edtPzh1 = namedEdit(this, "edtPzh1", 5);
  edtPzh1->setFixedWidth(60);
  edtPzh2 = namedEdit(this, "edtPzh2", 5);
  edtPzh2->setFixedWidth(60);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确认&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  m_edits->watch(edtY, true, checkYear);
  m_edits->watch(edtM, false, checkMonth);
  m_edits->watch(edtPzh1, false, checkFirst);
  m_edits->watch(edtPzh2, false, checkLast);
  m_edits->layOutMonthWindow(
      this, lblZtmc, lblYM, QStringLiteral("删除范围："),
      {{edtY, QStringLiteral("年")},
       {edtM, QStringLiteral("月")},
       {edtPzh1, QStringLiteral("至")},
       {edtPzh2, QStringLiteral("号凭证")}},
      btnYES, btnNO, [this] { btnYESClick(); }, [this] { btnNOClick(); });
  resize(560, 220);
  FitFormToScreen(this);
}

TfrmPzSr_DelSome::~TfrmPzSr_DelSome() = default;

void TfrmPzSr_DelSome::btnYESClick() {
  // Cleared first, so every early return below leaves the range unconfirmed.
  DelSomeConfirmed = false;
  // Each check stops the click and puts the cursor on the first edit that fails, in the order
  // year, month, first number, last number.
  if (!checkYear(edtY->text())) return edtY->setFocus();
  if (!checkMonth(edtM->text())) return edtM->setFocus();
  if (!checkFirst(edtPzh1->text())) return edtPzh1->setFocus();
  if (!checkLast(edtPzh2->text())) return edtPzh2->setFocus();
  delsome::Range r{edtY->text().trimmed().toInt(), edtM->text().trimmed().toInt(),
                   edtPzh1->text().trimmed().toInt(), edtPzh2->text().trimmed().toInt()};
  delsome::Plan plan;
  try {
    // The plan depends on the database, the booking period and the current operator; a database
    // error shows and keeps the dialog open.
    plan = delsome::PlanDelete(DelSomeDb, r, DelSomeBookYear, DelSomeBookMonth, OperatorName);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DelSomeDb);
    return;
  }
  // The range's own vouchers decide: own or another's, open or closed month.
  for (int right : plan.rights)
    if (!HasRight(50, right)) return;
  // The automatic-voucher notice only informs the user; deletion can still go ahead after it.
  if (plan.automatic)
    ShowMessage(QStringLiteral(
        "提醒：本号凭证为系统自动产生，即使需要重新结账，\n      即重做[期末处理]，也不必手工删除。\n\n      "
        "在运行[日常业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      "
        "同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。"));
  // The count shown is the number of vouchers the plan found in the range.
  if (!AskYesNo(QStringLiteral("将删除【") + QString::number(plan.vouchers) +
                QStringLiteral("】份凭证。\n\n") + QStringLiteral("删除后不可恢复！\n\n确实要删除吗？")))
    return;
  DelSomeConfirmed = true;
  // finish gets true only on this path, after the question was answered Yes.
  m_edits->finish(this, true);
}

void TfrmPzSr_DelSome::btnNOClick() {
  DelSomeConfirmed = false;
  // Cancel passes false, and DelSomeConfirmed stays false.
  m_edits->finish(this, false);
}
