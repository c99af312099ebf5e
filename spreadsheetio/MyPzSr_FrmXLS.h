#pragma once
// TfrmPzSr_FrmXLS: the voucher import dialog. The voucher entry window sets
// the parameters below (or, from its own layer, the window properties of the
// same names), shows it and reloads when VoucherImportDone is true after.

#include <QPointer>

#include "spreadsheetio/ImportDialog.h"

class QLineEdit;
class FieldEdits;

extern QString VoucherImportDbName;
extern QString VoucherImportCodeRule;
extern int VoucherImportBeginYear, VoucherImportBeginMonth;
extern int VoucherImportBookYear, VoucherImportBookMonth;
extern bool VoucherImportDone;

class TfrmPzSr_FrmXLS : public ImportDialogBase {
  Q_OBJECT

 public:
  explicit TfrmPzSr_FrmXLS(QWidget* parent = nullptr);
  ~TfrmPzSr_FrmXLS() override;

  QLabel* Label2 = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM1 = nullptr;
  QLineEdit* edtM2 = nullptr;

  void btnYESClick();
  void btnFrmGSClick();

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void FormCreate();
  FieldEdits* m_edits = nullptr;
};

extern QPointer<TfrmPzSr_FrmXLS> frmPzSr_FrmXLS;
