#pragma once
// TfrmPzSr_FrmOther: copies a range of vouchers of one month into a month of
// the entry window's account set, from a set of another installation (mode 1),
// another set of this installation (mode 2) or the set itself, where the
// vouchers may also be moved (mode 3). The copy is vouchers/PzCopyVouchers.h.
//
//   FrmOtherMode = 3; FrmOtherTargetDb = …; … FrmOtherCopied = false;
//   frmPzSr_FrmOther = new TfrmPzSr_FrmOther;
//   frmPzSr_FrmOther->lblZtmc_to->setText(setName);
//   frmPzSr_FrmOther->exec();
//   if (FrmOtherCopied) … edtY_to, edtM_to, edtPzh1_frm …

#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class RadioGroup;
class FieldEdits;

extern int FrmOtherMode;  // 1, 2 or 3
extern QString FrmOtherTargetDb;
extern QString FrmOtherTargetCodeRule;
extern int FrmOtherTargetStartYear, FrmOtherTargetStartMonth;
extern int FrmOtherTargetBookYear, FrmOtherTargetBookMonth;
// Results: set after a finished copy (the caller clears it), and the number
// of vouchers of the last run.
extern bool FrmOtherCopied;
extern int FrmOtherCopiedCount;

class TfrmPzSr_FrmOther : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_FrmOther(QWidget* parent = nullptr);
  ~TfrmPzSr_FrmOther() override;

  QFrame* pnlDir_frm = nullptr;
  QLabel* lblDir_frm = nullptr;
  QPushButton* btnDir_frm = nullptr;
  QFrame* pnlZT_frm = nullptr;
  QComboBox* cmbZT_frm = nullptr;
  QFrame* pnlYMPzh_frm = nullptr;
  QLineEdit* edtY_frm = nullptr;
  QLineEdit* edtM_frm = nullptr;
  QLineEdit* edtPzh1_frm = nullptr;
  QLineEdit* edtPzh2_frm = nullptr;
  QFrame* pnlYMPzh_to = nullptr;
  QLineEdit* edtY_to = nullptr;
  QLineEdit* edtM_to = nullptr;
  QLabel* lblZtmc_to = nullptr;
  QFrame* pnPzh_equ = nullptr;
  RadioGroup* rdoGrpEqu = nullptr;
  QFrame* pnlDel_Old = nullptr;
  QCheckBox* chkDelOld = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  // Working values.
  QString FrmOtherSourceDb;
  QString FrmOtherSourceCodeRule;
  QString OtherSysDataDir;  // mode 1, with a trailing "/"

  void btnDir_frmClick();
  void cmbZT_frmSelect();
  void btnYESClick();
  void btnNOClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void FormClose() override;

 private:
  void FormCreate();
  void FormShow();
  void step(int n = 1);

  DbQuery m_sets;
  FieldEdits* m_edits = nullptr;
};

extern QPointer<TfrmPzSr_FrmOther> frmPzSr_FrmOther;
