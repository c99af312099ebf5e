#pragma once
// TfrmJcAutoPz_set: 期末自动生成凭证的设置【增加】/【修改】. One automatic
// voucher definition of the list's set: its class, summary, attachments,
// timing and interval, and the settings of its class (custom lines, sales
// cost, carry-forward, offset, and the tax entries, which are stored one at
// a time while the window stays open). The checks and the writing are
// periodend/AutoVoucherEdit.h; the tax page is MyJcAutoPz_setTax.cpp, the
// other class panels MyJcAutoPz_setLines.cpp.

#include <QString>

#include "foundation/widgets/FormKit.h"
#include "periodend/AutoVoucherEdit.h"

class FieldEdits;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class RadioGroup;
class StringGrid;

// Set before showing, read back after (the list's hand-over).
extern int AutoPzEditMode;        // 0 add, 2 change; on the tax page the entry in progress (-1 none)
extern int AutoPzEditBh;          // -1 for a new definition until its head is written
extern int AutoPzEditClass;       // 0 to 6; -1 while none is chosen
extern int AutoPzCodeWidth;       // width of the code part of the custom grid's accounts
extern bool AutoPzSaved;          // the list must reload
extern QString AutoPzTaxEntryId;  // the tax entry shown, "0" for none
extern bool AutoPzTaxSorting;     // tax entries were dragged and not yet saved

// Opens the editor for a new definition (新增) or for AutoPzCurrent (修改)
// of the set AutoPzDbName, modally; true when the list must reload.
bool ShowAutoPzEditor(QWidget* owner, bool isNew);

class TfrmJcAutoPz_set;
// What ShowAutoPzEditor does before showing: the hand-over variables, the
// title and set name, and for a change the stored class, summary,
// attachments and timing (the class then fixed).
void PrepareAutoPzEditor(TfrmJcAutoPz_set& w, bool isNew);

class TfrmJcAutoPz_set : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcAutoPz_set(QWidget* parent = nullptr);
  ~TfrmJcAutoPz_set() override;

  static constexpr int kCustomRows = 50;

  QLabel* lblTitle = nullptr;
  QLabel* lblZT = nullptr;
  RadioGroup* rdoGrpLB = nullptr;
  QPlainTextEdit* memLB = nullptr;
  QPushButton* btnStudyGS = nullptr;
  QPushButton* btn_6_memo = nullptr;
  QLineEdit* edtZY0 = nullptr;
  QLineEdit* edtFjs = nullptr;
  RadioGroup* rdoGrpWhen = nullptr;
  QComboBox* cmb_period = nullptr;
  QWidget* pnl_period = nullptr;
  QLineEdit* edt_Y1 = nullptr;
  QLineEdit* edt_M1 = nullptr;
  QLineEdit* edt_Y2 = nullptr;
  QLineEdit* edt_M2 = nullptr;
  QWidget* pnl_[7] = {};
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

  // class 0
  StringGrid* StrGrd_0_dy = nullptr;
  QComboBox* cmbKjkm = nullptr;
  QComboBox* cmbFzkm = nullptr;
  // class 1
  QComboBox* cmb_1_Km_sp = nullptr;
  QComboBox* cmb_1_Km_sr = nullptr;
  QComboBox* cmb_1_Km_cb = nullptr;
  QLabel* lbl_1_Km_sp_sx = nullptr;
  QLabel* lbl_1_Km_sr_sx = nullptr;
  QLabel* lbl_1_Km_cb_sx = nullptr;
  RadioGroup* rdoGrp_1_Km_dj = nullptr;
  // class 2
  QListWidget* chkLst_2_OUT = nullptr;
  QComboBox* cmb_2_IN = nullptr;
  QLabel* lbl_2_ToDm_sx = nullptr;
  RadioGroup* rdoGrp_2_FX2 = nullptr;
  RadioGroup* rdoGrp_2_ToUseYe = nullptr;
  RadioGroup* rdoGrp_2_ToBz = nullptr;
  QPlainTextEdit* mem_2_DspPZ = nullptr;
  // class 4
  QComboBox* cmb_4_fromKM = nullptr;
  QComboBox* cmb_4_toKM = nullptr;
  QLabel* lbl_4_fromSX = nullptr;
  QLabel* lbl_4_toSX = nullptr;
  RadioGroup* rdoGrp_4_gz = nullptr;
  // class 6
  StringGrid* StrGrd_6_mc2 = nullptr;
  QPushButton* btn_6_add = nullptr;
  QPushButton* btn_6_modi = nullptr;
  QPushButton* btn_6_del = nullptr;
  QPushButton* btn_6_Sort = nullptr;
  QWidget* pnl_6_entry = nullptr;  // the entry fields: ① to ④ and the pages
  QLineEdit* edt_6_zy1 = nullptr;
  QComboBox* cmb_6_FL_jf = nullptr;
  QComboBox* cmb_6_FL_df = nullptr;
  QComboBox* cmb_6_roundTo = nullptr;
  RadioGroup* rdoGrp_6_condi = nullptr;
  QTabWidget* pageCtrl_6 = nullptr;
  QWidget* tab_6_condi = nullptr;
  QWidget* tab_6_num = nullptr;
  QListWidget* chkLst_6_num_km = nullptr;
  QComboBox* cmb_6_num_fetchM = nullptr;
  QComboBox* cmb_6_num_neg = nullptr;
  QComboBox* cmb_6_num_calcM = nullptr;
  QWidget* pnl_6_num_calcM0 = nullptr;
  QWidget* pnl_6_num_calcM1 = nullptr;
  QWidget* pnl_6_num_calcM2 = nullptr;
  QLineEdit* edt_6_num_rate = nullptr;
  QLineEdit* edt_6_num_P1 = nullptr;
  QLineEdit* edt_6_num_P2 = nullptr;
  QLineEdit* edt_6_num_2_P1 = nullptr;
  QLineEdit* edt_6_num_2_P2 = nullptr;
  QLineEdit* edt_6_num_2_r1 = nullptr;
  QLineEdit* edt_6_num_2_r2 = nullptr;
  QLineEdit* edt_6_num_2_r3 = nullptr;
  QListWidget* chkLst_6_condi_km = nullptr;
  QComboBox* cmb_6_condi_fetchM = nullptr;
  QComboBox* cmb_6_condi_calcM = nullptr;
  QWidget* pnl_6_condi_P = nullptr;
  QLineEdit* edt_6_condi_P1 = nullptr;
  QLineEdit* edt_6_condi_P2 = nullptr;

  void rdoGrpLBClick();
  void cmb_periodChange();
  void btnSaveClick();
  void btnCancelClick();
  void StrGrd_6_mc2Click(int row);
  void btn_6_addClick();
  void btn_6_modiClick();
  void btn_6_delClick();
  void btn_6_SortClick();
  void StrGrd_6_mc2RowMoved(int from, int to);
  void rdoGrp_6_condiClick();
  void cmb_6_num_calcMChange();
  void cmb_6_condi_calcMChange();

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCommonControls();
  void BuildCustomPanel();
  void BuildSalesCostPanel();
  void BuildCarryForwardPanel();
  void BuildMemoPanels();
  void BuildOffsetPanel();
  void BuildTaxPanel();
  void LayOutControls();
  void ConnectEvents();
  void ConnectTaxEvents();

  // The set's chart and items, read once per window; false after the error.
  bool EnsureSetData();
  void FillPickers();
  void LoadDefinition();
  void ShowInterval();
  AutoPzHeadInput HeadInput() const;

  // class 0
  void CustomSelectCell(int row, int column);
  void CustomListExit(QComboBox* list);
  void CustomReloadItems(const QString& accountText);
  void MoveCustomRow(int from, int to);
  QList<AutoPzCustomRow> CustomRows() const;
  void LoadCustomLines(const QList<AutoVoucherDetail>& lines);
  // classes 1, 2, 4
  void ShowAttribute(QComboBox* picker, QLabel* label, const QString& prefix);
  void RefreshCarryForwardPreview();
  bool CheckAndFillClass(AutoPzDefinition& def);
  // class 6
  void TaxResetFields();
  void TaxShowFields(bool show, bool withCondition);
  void TaxLoadEntry();
  void TaxRefreshList(bool clearSelection);
  void TaxEnableList(bool on);
  bool TaxListEmpty() const;
  AutoPzTaxInput TaxInput() const;
  void SaveTax(AutoPzDefinition& def, AutoPzHeadInput& head);

  FieldEdits* m_fields = nullptr;
  QWidget* m_common = nullptr;
  QWidget* m_startFields = nullptr;
  QWidget* m_endFields = nullptr;
  QLabel* m_lblNumP2 = nullptr;
  QLabel* m_lblCondiP2 = nullptr;
  QWidget* m_segP2 = nullptr;
  QWidget* m_segR3 = nullptr;
  AutoPzSetData m_set;
  bool m_setRead = false;
  bool m_loaded = false;
  QList<AutoPzTaxRow> m_taxEntries;
  int m_listRow = 0;  // the custom row whose account or item list is open
  int m_taxRow = 0;   // the tax list's selected row, 0 for none
  int m_pressedRow = 0;
  StringGrid* m_pressedGrid = nullptr;
};
