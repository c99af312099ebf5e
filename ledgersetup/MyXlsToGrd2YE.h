#pragma once
// TfrmXlsToGrd2YE: opening balances taken from a block of a workbook and
// written straight into yeGL for the set's start period. The opening-balance
// window opens it for accounts (mode 1), the item-balance window of one
// account for that account's items (mode 2). The caller sets the module
// variables, shows the window modally, frees it, and reloads its own grid
// when XlsToGrd2YEWritten is true. What is checked and written lives in
// ledgersetup/XlsRangeYe.h.

#include <QString>

#include "foundation/widgets/FormKit.h"
#include "ledgersetup/XlsRangeYe.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;
class SheetRangeGrid;

class TfrmXlsToGrd2YE;
extern TfrmXlsToGrd2YE* frmXlsToGrd2YE;
// Set by the caller before showing.
extern QString XlsToGrd2YEDbName;  // the account set's database file
extern int XlsToGrd2YEYear;        // the start year and month
extern int XlsToGrd2YEMonth;
extern int XlsToGrd2YEMode;              // 1 accounts, 2 items of one account
extern bool XlsToGrd2YEJanuary;          // the start month is January
extern bool XlsToGrd2YEQuantityAllowed;  // item mode with attribute 4 or 14
extern QString XlsToGrd2YEAccountCode;   // item mode
extern int XlsToGrd2YEAccountAttr;       // item mode
// Result of a showing: a fill wrote a balance or added an item.
extern bool XlsToGrd2YEWritten;

class TfrmXlsToGrd2YE : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmXlsToGrd2YE(QWidget* parent = nullptr);
  ~TfrmXlsToGrd2YE() override;

  // The handlers, also driven by tests.
  void btnOpenXLSClick();
  void btnReLoadClick();
  void btnFillClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormClose() override;
  void loadFile(const QString& path);
  void markSelection();
  void chkKj_FzClick();
  RangeYeParams params() const;

  QPushButton* btnOpenXLS = nullptr;
  QPushButton* btnReLoad = nullptr;
  QLabel* lblXLS = nullptr;
  SheetRangeGrid* StringGrid1 = nullptr;
  QLabel* lblSelect = nullptr;
  QLabel* lblHint = nullptr;
  QGroupBox* grpItems = nullptr;
  QCheckBox* chkKj_Fz = nullptr;
  QCheckBox* chkNC = nullptr;
  QCheckBox* chkJF = nullptr;
  QCheckBox* chkDF = nullptr;
  QCheckBox* chkYC = nullptr;
  RadioGroup* rdoGrpSL = nullptr;
  QCheckBox* chkAutoAddFz = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnFill = nullptr;
  QPushButton* btnClose = nullptr;

  RangeYeLookup m_lookup;
  bool m_fitted = false;
};
