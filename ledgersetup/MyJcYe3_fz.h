#pragma once
// TfrmJcYe3_fz: opening balances of one leaf account with an attribute, one
// grid row per auxiliary item of its class, with a quantity (attributes 4
// and 14) or a foreign amount (a class with foreign-currency items) beside
// each amount. The opening-balance window sets the JcYe3Fz* values, shows
// this window modally and reloads its own grid when JcYe3FzSaved is true.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "ledgersetup/JcYe3FzItems.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class StringGrid;
class JcYe3FzDelegate;

class TfrmJcYe3_fz;
extern TfrmJcYe3_fz* frmJcYe3_fz;

// Set by the caller before showing.
extern QString JcYe3FzDbName;
extern QString JcYe3FzSetName;
extern int JcYe3FzYear;
extern int JcYe3FzMonth;
extern QString JcYe3FzAccountCode;
extern QString JcYe3FzAccountName;
extern QString JcYe3FzSide;  // "借" or "贷"
extern QString JcYe3FzAttrName;
extern QString JcYe3FzAttrText;
extern int JcYe3FzAttr;
// True once a save here (or a range fill for this account) wrote rows.
extern bool JcYe3FzSaved;

class TfrmJcYe3_fz : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcYe3_fz(QWidget* parent = nullptr);
  ~TfrmJcYe3_fz() override;

  // Set by the caller: "账套名称：" + the set's name, and its period label.
  QLabel* lblZT = nullptr;
  QLabel* lblYM = nullptr;

  // The handlers, also driven by tests.
  void btnSaveClick();
  void btnCheckClick();
  void btnToXLSClick();
  void btnFetchFrmXLSClick();
  bool CheckItemOpeningBalances();
  bool FormCloseQuery();
  void done(int result) override;

  JcYe3FzMode Mode() const { return m_mode; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class JcYe3FzDelegate;
  void FormShow() override;
  void FormClose() override;
  bool OpenItemOpeningQueries();
  void LayoutItemOpeningGrid();
  void ApplyItemColumnChoice();
  void ClearItemOpeningGrid();
  void FillItemOpeningGrid();
  double ItemRowDifference(int row, bool& quantity);
  void SumItemColumn(int col);
  void RefreshItemTotals(int col);
  void StringGrid1SetEditText(int col, int row);
  bool CellSelectable(int col, int row) const;
  // A key in the grid or its editor; true when it was consumed.
  bool GridKeyPress(QKeyEvent* event);
  // Moves after Enter, Tab, Left or Right by the column choice.
  void Navigate(int key);
  void OpenEditor(int col, int row);
  void OpenCalculator();
  void edtSearchChange();
  void MarkRow(int row);
  bool AnyMarked() const;
  bool ForeignRefused(int col, int row);
  void moveTo(int col, int row);
  int lastItemRow() const;
  JcYe3FzFigures rowFigures(int row) const;

  QLabel* lblTitle = nullptr;
  QLabel* lblMemo1 = nullptr;
  QLabel* lblCalc = nullptr;
  QLineEdit* edtSearch = nullptr;
  QCheckBox* chkLockToMC = nullptr;
  RadioGroup* rdoGrpDspSLJE = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnFetchFrmXLS = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnCheck = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;
  JcYe3FzDelegate* m_delegate = nullptr;

  DbQuery m_items;
  DbQuery m_rows;
  JcYe3FzMode m_mode = JcYe3FzMode::AmountOnly;
  bool m_filling = false;
  bool m_editing = false;
  bool m_reverting = false;
  int m_calcRow = -1;
};
