#pragma once
// TfrmJcYe3: the opening balances of an account set for its start period,
// one grid row per account of the chart. Figures are typed on leaf accounts
// without attribute; the totals, the identity of each row, the full check
// and the save come from ledgersetup/OpeningBalances.h.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

class TfrmJcYe3 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcYe3(QWidget* parent = nullptr);
  ~TfrmJcYe3() override;

  // Whether the set list holds a set.
  bool HasAccountSets() const;

  void cmbZTSelect();
  void pnlZT_filterClick();
  void edtSearchChange();
  void btnToXLSClick();
  void btnFrmGSClick();
  void btnFrmXLSClick();
  void btnFetchFrmXLSClick();
  void btnDispClick();
  void btnB_SClick();
  void btnCheckClick();
  void btnSaveClick();
  bool CheckOpeningBalances();
  // The row's identity after an edit of an amount cell.
  void StringGrid1SetEditText(int ACol, int ARow, const QString& Value);

  QLabel* lblTitle = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QLabel* lblYM = nullptr;
  QLabel* lblSearch = nullptr;
  QLineEdit* edtSearch = nullptr;
  QLabel* lblCalc = nullptr;
  QLabel* lblMemo1 = nullptr;
  QLabel* lblF5 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnFrmGS = nullptr;
  QPushButton* btnFrmXLS = nullptr;
  QPushButton* btnFetchFrmXLS = nullptr;
  QPushButton* btnDisp = nullptr;
  QPushButton* btnB_S = nullptr;
  QPushButton* btnCheck = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  // Asks before a window with unsaved rows closes, whichever way it closes.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  friend class OpeningAmountDelegate;
  void FormCreate();
  void FormShow() override;
  void ClearCurrentSet();
  bool NeedSet();
  void OpenOpeningQueries();
  void LayoutOpeningGrid();
  void ClearOpeningGrid();
  void FillOpeningGrid();
  void Reload();
  // True when the key was handled here and goes no further.
  bool StringGrid1KeyDown(QKeyEvent* event, QLineEdit* editor);
  bool StringGrid1KeyPress(QKeyEvent* event, QLineEdit* editor);
  void EnterMove(QLineEdit* editor);
  void OpenCalculator();
  void ShowItemWindow(int row);
  QString RowText(int row) const;
  void MarkRow(int row);
  bool CanClose();

  DbQuery m_sets;
  DbQuery m_accounts;
  DbQuery m_sums;
  QString m_dbName;
  QString m_setName;
  int m_year = 0;
  int m_month = 0;
  bool m_filling = false;
  bool m_editing = false;
  int m_calcRow = -1;
};
