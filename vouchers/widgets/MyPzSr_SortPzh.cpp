/*
 * Takes a year and month, checks them and has RenumberVouchers renumber that month in the set
 * named by SortPzhDb. FieldEdits watches the two fields with the check functions below, lays out
 * the window and closes it through finish with the result. SortPzhDone is set to true after the
 * renumbering call returns without a jetdb::Error. It is set to false when the user leaves through
 * 退出.
 */
#include "vouchers/widgets/MyPzSr_SortPzh.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyPzhRenumber.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"

QString SortPzhDb;
bool SortPzhDone = false;
QPointer<TfrmPzSr_SortPzh> frmPzSr_SortPzh;

namespace {

// These checks are shared: the field watchers set in the constructor use them, and btnYesClick
// runs them again on the current text before it does anything.
bool checkYear(const QString& t) { return CheckYearText(QStringLiteral(" 年 "), t); }
bool checkMonth(const QString& t) { return CheckNumberRange(QStringLiteral(" 月份 "), t, 1, 12); }

}  // namespace

TfrmPzSr_SortPzh::TfrmPzSr_SortPzh(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_SortPzh"));
  setWindowTitle(QStringLiteral("按凭证日期重排凭证号"));
  m_edits = new FieldEdits(this);
  lblZtmc = namedLabel(this, "lblZtmc");
  lblYM = namedLabel(this, "lblYM");
  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(60);
  edtM = namedEdit(this, "edtM", 2);
  edtM->setFixedWidth(40);
  btnYes = namedButton(this, "btnYes", QStringLiteral("确认&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  m_edits->watch(edtY, true, checkYear);
  m_edits->watch(edtM, false, checkMonth);
  m_edits->layOutMonthWindow(
      this, lblZtmc, lblYM, QStringLiteral("排序月份："),
      {{edtY, QStringLiteral("年")}, {edtM, QStringLiteral("月")}}, btnYes, btnNO, [this] { btnYesClick(); },
      [this] { btnNOClick(); });
  resize(460, 220);
  FitFormToScreen(this);
}

TfrmPzSr_SortPzh::~TfrmPzSr_SortPzh() = default;

void TfrmPzSr_SortPzh::btnYesClick() {
  // A failed check only puts the focus back in that field. setFocus returns void, so the return
  // statement ends the method there.
  if (!checkYear(edtY->text())) return edtY->setFocus();
  if (!checkMonth(edtM->text())) return edtM->setFocus();
  const QString y = edtY->text().trimmed(), m = edtM->text().trimmed();
  try {
    // The success message shows only when RenumberVouchers returns true. A false return still goes
    // on, sets SortPzhDone and closes the dialog. Only a jetdb::Error keeps the dialog open
    // without setting the flag.
    if (RenumberVouchers(SortPzhDb, y.toInt(), m.toInt(), true))
      ShowMessage(y + QStringLiteral("年") + m + QStringLiteral("月份的凭证号已经重排。"));
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SortPzhDb);
    return;
  }
  SortPzhDone = true;
  m_edits->finish(this, true);
}

void TfrmPzSr_SortPzh::btnNOClick() {
  SortPzhDone = false;
  m_edits->finish(this, false);
}
