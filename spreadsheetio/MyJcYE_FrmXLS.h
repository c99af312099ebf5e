#pragma once
// TfrmJcYE_FrmXLS: the opening-balance import dialog. The opening-balance
// window hands over the set (as window properties named as the parameters
// below), shows it, and reloads its grid when BalanceImportDone is true.

#include <QPointer>

#include "spreadsheetio/ImportDialog.h"

extern QString BalanceImportDbName;
extern QString BalanceImportCodeRule;
extern int BalanceImportBeginYear, BalanceImportBeginMonth;
extern bool BalanceImportDone;

class TfrmJcYE_FrmXLS : public ImportDialogBase {
  Q_OBJECT

 public:
  explicit TfrmJcYE_FrmXLS(QWidget* parent = nullptr);
  ~TfrmJcYE_FrmXLS() override;

  QLabel* lblPrgBarMemo1 = nullptr;
  QLabel* lblPrgBarMemo2 = nullptr;

  void btnYESClick();
  void btnFrmGSClick();

 protected:
  void FormShow() override;

 private:
  void FormCreate();
};

extern QPointer<TfrmJcYE_FrmXLS> frmJcYE_FrmXLS;
