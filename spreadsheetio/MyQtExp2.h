#pragma once
// 导出全套证账表到 Excel: the ticked sets' vouchers, general ledger, detail
// and item ledgers, journals, report workbooks and covers of one year and a
// range of months, as print-ready workbooks in one folder. The run checks
// everything before it writes anything: a workbook of the run already in the
// folder stops it, a report copy that would replace a file is asked about.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "spreadsheetio/ExportRun.h"
#include "spreadsheetio/ExportSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class RadioGroup;
class FieldEdits;

class TfrmQtExp2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmQtExp2(QWidget* parent = nullptr);
  ~TfrmQtExp2() override;

  // Set while the guided demonstration drives the window: the run lets no
  // window messages through.
  static bool DemoRunning;
  // The settings of the last load, dialog or run.
  static ExportSettings Settings;

  QLabel* pnlZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QListWidget* chkLst = nullptr;
  QLabel* Panel1 = nullptr;
  QListWidget* lstYM0 = nullptr;
  QLabel* Panel6 = nullptr;
  QListWidget* lstYM1 = nullptr;
  QPushButton* btnALLYes = nullptr;
  QPushButton* btnALLNot = nullptr;
  QLabel* Panel5 = nullptr;
  QLineEdit* edtY = nullptr;
  QSpinBox* UpDownY = nullptr;
  QLineEdit* edtM1 = nullptr;
  QSpinBox* UpDownM1 = nullptr;
  QLineEdit* edtM2 = nullptr;
  QSpinBox* UpDownM2 = nullptr;
  QLabel* lblDir = nullptr;
  QPushButton* btnDir = nullptr;
  QCheckBox* chkPZ = nullptr;
  QCheckBox* chkZZ = nullptr;
  QCheckBox* chkZZ_YN = nullptr;
  RadioGroup* rdoGrpMode = nullptr;
  QCheckBox* chkMX1 = nullptr;
  QCheckBox* chkMx2 = nullptr;
  QCheckBox* chkMx3 = nullptr;
  QCheckBox* chkNotGdzcLjzj = nullptr;
  QCheckBox* chkRjz = nullptr;
  QCheckBox* chkBB = nullptr;
  QCheckBox* chkFM = nullptr;
  QPushButton* btnSetFormat = nullptr;
  QPushButton* btnMemo = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;
  QLabel* lblPrg1 = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QLabel* lblPrg2 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QLabel* lblPrg3 = nullptr;
  QProgressBar* prgBar3 = nullptr;
  QLabel* Panel3 = nullptr;

  bool HasAccountSets() const;

  void btnStartClick();
  void btnDirClick();
  void btnSetFormatClick();
  void btnMemoClick();
  void rdoGrpModeClick();
  void chkLstClickCheck(int row);
  void pnlZT_filterClick();
  void ShowSetPeriods();

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void ShowProgress(bool shown);
  ExportRequest Request() const;

  DbQuery m_sets;
  FieldEdits* m_fields = nullptr;
  bool m_syncing = false;
};

extern TfrmQtExp2* frmQtExp2;
