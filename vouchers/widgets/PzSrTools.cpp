/*
 * Each tool entry point copies the entry window's database, period and header into that tool's
 * global inputs and clears its result flag. It fills the tool window's labels, runs it modally and
 * reads the result. While the window still exists, the entry window is reloaded when the result
 * asks for it, and the tool window is deleted. Since the globals are set before exec(), a dialog
 * closed without acting leaves the flag at false or 0. Deleting through the QPointer also nulls
 * it, and deleting a null one does nothing.
 */
#include "vouchers/widgets/PzSrTools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "foundation/MessageFacade.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/PzDelSome.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_DelSome.h"
#include "vouchers/widgets/MyPzSr_FrmOther.h"
#include "vouchers/widgets/MyPzSr_SortPzh.h"
#include "vouchers/widgets/MyPzSr_modiPzh.h"

namespace {

QString setName(TfrmPzSr* e) { return e->cmbZT->currentText().trimmed(); }

// Months are not zero-padded, so month 5 appears as .5.
QString periodLabel(TfrmPzSr* e) {
  return QStringLiteral("[启用年月:") + QString::number(e->StartYear) + QStringLiteral(".") +
         QString::number(e->StartMonth) + QStringLiteral(" 记账年月:") + QString::number(e->JzYear) +
         QStringLiteral(".") + QString::number(e->JzMonth) + QStringLiteral("]");
}

QString codeRule(TfrmPzSr* e) {
  // With no set list, or when the chosen set is not found, the code rule is empty; locating moves
  // the set list's cursor to the chosen set.
  if (!e->SetList || !LocateAccountSet(e->SetList, e->cmbZT->currentText())) return {};
  return e->SetList->fieldByName(QStringLiteral("kjgs")).asString();
}

// The entry window shows its header's voucher again.
void reshow(TfrmPzSr* e) { e->ReloadEntryCaches(false, false, true, true, true); }

}  // namespace

bool RunCopyVouchersFromElsewhere(TfrmPzSr* entry, int mode) {
  FrmOtherMode = mode;
  FrmOtherTargetDb = entry->SetDbName;
  FrmOtherTargetCodeRule = codeRule(entry);
  FrmOtherTargetStartYear = entry->StartYear;
  FrmOtherTargetStartMonth = entry->StartMonth;
  FrmOtherTargetBookYear = entry->JzYear;
  FrmOtherTargetBookMonth = entry->JzMonth;
  FrmOtherCopied = false;
  FrmOtherCopiedCount = 0;
  // This tool window is reused if it still exists; the other tools always delete theirs and build
  // a fresh one.
  if (!frmPzSr_FrmOther) frmPzSr_FrmOther = new TfrmPzSr_FrmOther;
  frmPzSr_FrmOther->lblZtmc_to->setText(setName(entry));
  frmPzSr_FrmOther->exec();
  const bool copied = FrmOtherCopied;
  if (copied) {
    // After a copy, the entry header moves to the dialog's target year, month and first number,
    // read before the window is deleted.
    entry->edtY->setText(frmPzSr_FrmOther->edtY_to->text().trimmed());
    entry->edtM->setText(frmPzSr_FrmOther->edtM_to->text().trimmed());
    entry->edtPzh->setText(frmPzSr_FrmOther->edtPzh1_frm->text().trimmed());
    entry->ReloadEntryCaches(false, true, true, true, true);
  }
  delete frmPzSr_FrmOther.data();
  return copied;
}

bool RunModifyVoucherNumbers(TfrmPzSr* entry) {
  ModiPzhDb = entry->SetDbName;
  ModiPzhStartYear = entry->StartYear;
  ModiPzhStartMonth = entry->StartMonth;
  ModiPzhBookYear = entry->JzYear;
  ModiPzhBookMonth = entry->JzMonth;
  ModiPzhChanged = 0;
  delete frmPzSr_modiPzh.data();
  frmPzSr_modiPzh = new TfrmPzSr_modiPzh;
  frmPzSr_modiPzh->lblZTmc->setText(entry->cmbZT->currentText());
  frmPzSr_modiPzh->lblJzYM->setText(entry->lblJzYM->text());
  frmPzSr_modiPzh->edtY->setText(entry->edtY->text());
  frmPzSr_modiPzh->edtM->setText(entry->edtM->text());
  // The spinners take the trimmed header text; text that is not a number gives 0.
  frmPzSr_modiPzh->UpDownY->setPosition(entry->edtY->text().trimmed().toInt());
  frmPzSr_modiPzh->UpDownM->setPosition(entry->edtM->text().trimmed().toInt());
  frmPzSr_modiPzh->exec();
  // Only the value 1 counts as a change; any other value leaves the entry window as it is.
  const bool changed = ModiPzhChanged == 1;
  if (changed) reshow(entry);
  delete frmPzSr_modiPzh.data();
  return changed;
}

bool RunRenumberByDate(TfrmPzSr* entry) {
  SortPzhDb = entry->SetDbName;
  SortPzhDone = false;
  delete frmPzSr_SortPzh.data();
  frmPzSr_SortPzh = new TfrmPzSr_SortPzh;
  frmPzSr_SortPzh->lblZtmc->setText(setName(entry));
  frmPzSr_SortPzh->lblYM->setText(periodLabel(entry));
  frmPzSr_SortPzh->edtY->setText(entry->edtY->text());
  frmPzSr_SortPzh->edtM->setText(entry->edtM->text());
  frmPzSr_SortPzh->exec();
  const bool done = SortPzhDone;
  if (done) reshow(entry);
  delete frmPzSr_SortPzh.data();
  return done;
}

bool RunBatchDelete(TfrmPzSr* entry) {
  DelSomeDb = entry->SetDbName;
  DelSomeBookYear = entry->JzYear;
  DelSomeBookMonth = entry->JzMonth;
  DelSomeConfirmed = false;
  delete frmPzSr_DelSome.data();
  frmPzSr_DelSome = new TfrmPzSr_DelSome;
  frmPzSr_DelSome->lblZtmc->setText(setName(entry));
  frmPzSr_DelSome->lblYM->setText(periodLabel(entry));
  frmPzSr_DelSome->edtY->setText(entry->edtY->text());
  frmPzSr_DelSome->edtM->setText(entry->edtM->text());
  // Both number bounds start at 0, so the range must be entered in the dialog.
  frmPzSr_DelSome->edtPzh1->setText(QStringLiteral("0"));
  frmPzSr_DelSome->edtPzh2->setText(QStringLiteral("0"));
  frmPzSr_DelSome->exec();
  // An unconfirmed dialog returns before anything is deleted.
  if (!DelSomeConfirmed) {
    delete frmPzSr_DelSome.data();
    return false;
  }
  // The range is read from the dialog's fields before the dialog is deleted; a field that is not a
  // number becomes 0.
  const delsome::Range r{
      frmPzSr_DelSome->edtY->text().trimmed().toInt(), frmPzSr_DelSome->edtM->text().trimmed().toInt(),
      frmPzSr_DelSome->edtPzh1->text().trimmed().toInt(), frmPzSr_DelSome->edtPzh2->text().trimmed().toInt()};
  try {
    delsome::DeleteVouchers(entry->SetDbName, r);
  } catch (const jetdb::Error&) {
    ShowMessage(QStringLiteral("删除失败！"));
    delete frmPzSr_DelSome.data();
    return false;
  }
  ShowMessage(QStringLiteral("开始删除！"));
  // The reload runs after DeleteVouchers returns, so the entry window no longer shows deleted
  // vouchers.
  reshow(entry);
  delete frmPzSr_DelSome.data();
  ShowMessage(QStringLiteral("删除完成！"));
  return true;
}
