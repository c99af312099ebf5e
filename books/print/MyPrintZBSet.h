#pragma once
// TfrmPrintZBSet (账簿打印设置): the month range and page layout of the books
// to print, kept in cw.ini section [PrintZB]; the printer's own settings;
// the preview, from which the books print. A ledger window's print button:
//
//   if (!frmPrintZBSet) frmPrintZBSet = new TfrmPrintZBSet(this);  // once; freed with the caller
//   BookPrintDbName = dbname;  BookPrintUnitName = dwmc;  BookPrintSource = 2;
//   frmPrintZBSet->edtY->setText(year);
//   frmPrintZBSet->edtM1->setText(firstMonth);  frmPrintZBSet->edtM2->setText(lastMonth);
//   BookPrintCodes = …;  (the book lists of books/print/MyPrintZB2.h)
//   frmPrintZBSet->exec();

#include <QString>

#include "books/print/BookPrintSettings.h"
#include "books/print/PrintSettingsForm.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Set by the caller before showing.
extern QString BookPrintDbName;    // database file of the account set
extern QString BookPrintUnitName;  // unit name, printed after "单位："
extern int BookPrintSource;        // 1 general ledger, 2 detail, 3 auxiliary, 4 journal by item

class TfrmPrintZBSet;
extern TfrmPrintZBSet* frmPrintZBSet;

// The paper group's controls (Panel1, edtPaper … chkCenter_H) are members
// by the names the form gives them.
class TfrmPrintZBSet : public FormDialog, public PaperControls {
  Q_OBJECT

 public:
  explicit TfrmPrintZBSet(QWidget* parent = nullptr);
  ~TfrmPrintZBSet() override;

  // The range.
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM1 = nullptr;
  QLineEdit* edtM2 = nullptr;
  QLineEdit* edtLnsPerPg = nullptr;
  // Options.
  QCheckBox* chkAddTo12LJ = nullptr;
  QCheckBox* chkZZHz = nullptr;
  QCheckBox* chkPause = nullptr;
  // Font and columns.
  QComboBox* cmbFontName_ZB = nullptr;
  QLineEdit* edtColWidth_ZY_ZB = nullptr;
  QLineEdit* edtColWidth_SLWB_ZB = nullptr;
  QLineEdit* edtColWidth_JE_ZB = nullptr;
  QLineEdit* edtDotSL_ZB = nullptr;
  QLineEdit* edtDotDJ_ZB = nullptr;
  QComboBox* cmbZoom = nullptr;
  QLineEdit* edtRowHeight_enlarge_ZB = nullptr;
  QLabel* lblMemo = nullptr;
  // Buttons.
  QPushButton* btnOK = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnSavePara = nullptr;
  QPushButton* btnDefault = nullptr;

  void btnOKClick();
  void btnSaveParaClick();
  void btnDefaultClick();
  void btnHelpClick();

  // Loads the window's settings into the engine (Mode 1 starts a fresh
  // preview).
  void ApplyBookPrintSettings(int Mode);
  // The window's values as they stand.
  PrintZBValues CurrentValues() const;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void PutValues(const PrintZBValues& v);
  void ShowNotes();

  PrintEditChecks* m_checks = nullptr;
};
