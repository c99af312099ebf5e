#pragma once
// TfrmImportXLS: the wizard that turns a sales or purchase invoice list or a
// bank or cash statement into vouchers of one set, over five pages: 说明,
// 第一步 (category, workbook, header row, column mapping), 第二步 (entry
// model, grouping, an account per row), 第三步 (pairing counterparts and
// goods with items) and 第四步 (month, first number, entry text, start).
// What it checks, stores and writes lives in spreadsheetio/ImportXlsRun.h.
//
// The voucher window sets the unit variables (or, from below this layer,
// the window properties of the same names), copies its year and month into
// edtY and edtM, shows the wizard modally and reloads when
// ImportXlsGenerated is true.

#include <QString>
#include <functional>

#include "foundation/widgets/FormKit.h"
#include "spreadsheetio/ImportXlsRun.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class RadioGroup;
class StringGrid;

class TfrmImportXLS;
extern TfrmImportXLS* frmImportXLS;
extern QString ImportXlsDbName;
extern QString ImportXlsSetName;
extern QString ImportXlsUnitName;
extern int ImportXlsStartYear, ImportXlsStartMonth;
extern int ImportXlsBookYear, ImportXlsBookMonth;
extern bool ImportXlsGenerated;

class TfrmImportXLS : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmImportXLS(QWidget* parent = nullptr);
  ~TfrmImportXLS() override;

  // Handlers, also driven by tests through the controls.
  void btnXLSClick();
  void btnSaveSetOnlyClick();
  void btnGenPZClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormClose() override;
  void buildPages();
  void buildIntroPage();
  void buildWorkbookPage();
  void buildEntryPage();
  void buildEntryModels(QWidget* tab);
  void buildPairingPage();
  void buildGeneratePage();
  void connectPages();
  void rdoGrp_LBClick(int index);
  void readWorkbook(const QString& path);
  void edtHeader_rowChange();
  void StrGrd_col2fldSelectCell(int row, int column);
  void cmbXLSTitleChange(int index);
  void ShowAccountAttribute(QComboBox* list, QLabel* label);
  void cmb_FL_LB3x_kjkmSelect();
  void cmb_pz1genModeChange();
  void PageControl1Change(int index);
  void rdoGrp_FzLBClick(int index);

  void fillAccountList(QComboBox* list, const std::function<bool(const importxls::Account&)>& offered);
  void SelectAccountInCombo(QComboBox* list, const QString& code);
  void ClearRowGrid();
  void ClearPairingGrids();
  void LoadRowAccounts(bool withSaved);
  void showRows();
  void showPairings(StringGrid* grid, const QList<importxls::Pairing>& list);
  void restoreSettings();
  void chooseRowAccount(int row);
  void choosePairing(StringGrid* grid, int row);
  void rowGridEnter(int row);
  importxls::AccountChoice listChoice(QComboBox* list) const;
  importxls::Setup currentSetup() const;
  void goToPage(int index);

  int ImportCategory = 0;
  importxls::SheetCopy m_sheet;
  QList<importxls::Title> m_titles;
  QList<importxls::Mapping> m_mapping;
  QList<importxls::Row> m_rows;
  QList<importxls::Pairing> m_counterparts, m_goods;
  importxls::Chart m_chart;
  importxls::Items m_items;
  importxls::Stored m_stored;
  bool m_chartLoaded = false;
  bool m_headerWarned = false;
  bool m_inPageChange = false;
  int m_page = 0;

  QTabWidget* PageControl1 = nullptr;
  // 说明
  QLabel* lblZtmc = nullptr;
  QLabel* lblDwmc = nullptr;
  QLabel* lblYM = nullptr;
  QPlainTextEdit* Memo0 = nullptr;
  // 第一步
  RadioGroup* rdoGrp_LB = nullptr;
  QWidget* pnl_xlsName = nullptr;
  QPushButton* btnXLS = nullptr;
  QLabel* lblXLS = nullptr;
  QProgressBar* PrgBar3 = nullptr;
  QLineEdit* edtHeader_row = nullptr;
  QWidget* pnl_xlsOrg = nullptr;
  StringGrid* StrGrd_xlsOrg = nullptr;
  QWidget* pnl_col2fld = nullptr;
  StringGrid* StrGrd_col2fld = nullptr;
  QComboBox* cmbXLSTitle = nullptr;
  // 第二步
  QWidget* pnl_FL_LB1x = nullptr;
  QComboBox* cmb_FL_LB1x_JF_YS = nullptr;
  QComboBox* cmb_FL_LB1x_DF_SR = nullptr;
  QComboBox* cmb_FL_LB1x_DF_XX = nullptr;
  QLabel* lbl_FL_LB1x_JF_YS = nullptr;
  QLabel* lbl_FL_LB1x_DF_SR = nullptr;
  QLabel* lbl_FL_LB1x_DF_XX = nullptr;
  QLabel* lblOutputVat = nullptr;
  QWidget* pnl_FL_LB2x = nullptr;
  QComboBox* cmb_FL_LB2x_JF_JX = nullptr;
  QComboBox* cmb_FL_LB2x_DF_YF = nullptr;
  QLabel* lbl_FL_LB2x_JF_JX = nullptr;
  QLabel* lbl_FL_LB2x_DF_YF = nullptr;
  QWidget* pnl_FL_LB3x = nullptr;
  QComboBox* cmb_FL_LB3x_kjkm = nullptr;
  QLabel* lbl_FL_LB3x_kjsx = nullptr;
  QLabel* lbl_FL_LB3x_fzkm = nullptr;
  QComboBox* cmb_FL_LB3x_fzkm = nullptr;
  QWidget* pnl_pz1genMode = nullptr;
  QComboBox* cmb_pz1genMode = nullptr;
  QLabel* lbl_pz1genMode_Fld = nullptr;
  QComboBox* cmb_pz1genMode_Fld1 = nullptr;
  QComboBox* cmb_pz1genMode_Fld2 = nullptr;
  QWidget* pnl_row2km = nullptr;
  StringGrid* StrGrd_row2km = nullptr;
  // 第三步
  QWidget* pnl_fz1to1 = nullptr;
  RadioGroup* rdoGrp_FzLB = nullptr;
  QPlainTextEdit* Memo3 = nullptr;
  StringGrid* StrGrd_fz1to1_dw = nullptr;
  StringGrid* StrGrd_fz1to1_sw = nullptr;
  // 第四步
  QWidget* pnl_OK = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLineEdit* edtPzh_begin = nullptr;
  QLineEdit* edtFjs = nullptr;
  QLineEdit* edtZY = nullptr;
  QPlainTextEdit* Memo4_zy = nullptr;
  QCheckBox* chkDelOldPz = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QPushButton* btnSaveSetOnly = nullptr;
  QPushButton* btnGenPZ = nullptr;
  QPlainTextEdit* Memo4 = nullptr;
};
