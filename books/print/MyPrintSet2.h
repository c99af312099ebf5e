#pragma once
// TfrmPrintSet2 (凭证打印设置): the voucher print range and layout, kept in
// cw.ini section [PrintPZ]; preview, the printer's own settings, or the
// choice to print. A caller (voucher entry, the voucher list):
//
//   if (!frmPrintSet2) frmPrintSet2 = new TfrmPrintSet2(this);   // once; freed with the caller
//   VoucherPrintSetKind = zdLX;  VoucherPrintDbName = dbname;
//   VoucherPrintUnitName = dwmc;  VoucherPrintSetName = cmbZT->currentText();
//   frmPrintSet2->edtY->setText(year);   frmPrintSet2->edtM->setText(month);
//   frmPrintSet2->edtPzh1->setText(no);  frmPrintSet2->edtPzh2->setText(no);
//   frmPrintSet2->exec();
//   if (VoucherPrintAction == 2) { PrintVouchers(2); CloseVoucherPrintQueries(); }

#include <QString>

#include "books/print/MyPrintPZ2.h"
#include "books/print/MyPrintUtils.h"
#include "books/print/PrintSettingsForm.h"
#include "books/print/VoucherPrintSettings.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Set by the caller before showing.
extern int VoucherPrintSetKind;       // ztGL.zdLX; 1 offers the budget number
extern QString VoucherPrintDbName;    // database file of the account set
extern QString VoucherPrintUnitName;  // unit name printed on the vouchers
extern QString VoucherPrintSetName;   // the account set's name as the caller shows it
// Result: 2 打印&D, 1 after a preview, 0 退出&Z.
extern int VoucherPrintAction;

class TfrmPrintSet2;
extern TfrmPrintSet2* frmPrintSet2;

// The paper group's controls (Panel1, edtPaper … chkCenter_H) are members
// by the names the form gives them.
class TfrmPrintSet2 : public FormDialog, public PaperControls {
  Q_OBJECT

 public:
  explicit TfrmPrintSet2(QWidget* parent = nullptr);
  ~TfrmPrintSet2() override;

  // The range.
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLineEdit* edtPzh1 = nullptr;
  QLineEdit* edtPzh2 = nullptr;
  QLineEdit* edtShtsPerPg = nullptr;
  QLineEdit* edtLnsPerSht = nullptr;
  // Options.
  QCheckBox* chkPause = nullptr;
  QCheckBox* chkFzkm = nullptr;
  QCheckBox* chkMerge = nullptr;
  QCheckBox* chkKjdm = nullptr;
  QCheckBox* chkSLWB = nullptr;
  QCheckBox* chkGridLine = nullptr;
  QCheckBox* chkPzh2 = nullptr;
  QLabel* lblCheckMemo = nullptr;
  // Columns and font.
  QLineEdit* edtColWidth_ZY_PZ = nullptr;
  QLineEdit* edtColWidth_kjmc_PZ = nullptr;
  QLineEdit* edtColWidth_fzmc_PZ = nullptr;
  QLineEdit* edtColWidth_kjdm_PZ = nullptr;
  QLineEdit* edtColWidth_SLWB_PZ = nullptr;
  QLineEdit* edtColWidth_JE_PZ = nullptr;
  QLineEdit* edtDotSL_PZ = nullptr;
  QComboBox* cmbFontName_PZ = nullptr;
  QComboBox* cmbZoom = nullptr;
  QLineEdit* edtRowHeight_enlarge_PZ = nullptr;
  QLabel* lblMemo = nullptr;
  // Buttons.
  QPushButton* btnPrint = nullptr;
  QPushButton* btnNO = nullptr;
  QPushButton* btnSavePara = nullptr;
  QPushButton* btnDefault = nullptr;
  QPushButton* btnPreview = nullptr;
  QPushButton* btnHow2Set = nullptr;

  void btnPrintClick();
  void btnPreviewClick();
  void btnNOClick();
  void btnSaveParaClick();
  void btnDefaultClick();
  void btnPrnAttrClick();
  void btnHow2SetClick();

  // Loads the dialog's settings and range into the engine (Mode 1 preview,
  // 2 print); Mode 1 also starts a fresh preview.
  void ApplyVoucherPrintSettings(int Mode);
  // The dialog's values as they stand.
  PrintPZValues CurrentValues() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void FormClose() override;

 private:
  void FormShow();
  void PutValues(const PrintPZValues& v);
  bool RangeOk() const;
  void UpdateCheckMemo();

  PrintEditChecks* m_checks = nullptr;
};
