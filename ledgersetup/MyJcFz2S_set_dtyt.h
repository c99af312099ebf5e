#pragma once
// TfrmJcFz2S_set_dtyt: the settings of a set's amortisation and accrual items
// (class 9) in one grid: value account, category, start, monthly amount,
// accrual total and the debit and credit accounts with their items. The chart
// screen opens it with the set's name in SetDtytSetName.

#include <QList>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "ledgersetup/DtytSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StringGrid;

class TfrmJcFz2S_set_dtyt;
extern TfrmJcFz2S_set_dtyt* frmJcFz2S_set_dtyt;
extern QString SetDtytSetName;

class TfrmJcFz2S_set_dtyt : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcFz2S_set_dtyt(QWidget* parent = nullptr);
  ~TfrmJcFz2S_set_dtyt() override;

  void cmbZTSelect();
  void btnSaveClick();
  void btnCancelClick();
  const QString& DbName() const { return m_dbName; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void LayoutDtytGrid();
  void ClearDtytGrid();
  void FillDtytGrid();
  void PaintGrid();
  QList<DtytRow> GridRows() const;
  void PutRows(const QList<DtytRow>& rows);
  bool IsItemRow(int row) const;
  void MarkRow(int row);
  bool GridKey(int key, const QString& text);
  bool EditorKey(QLineEdit* editor, QKeyEvent* key);
  bool GridMousePress(const QPoint& pos);
  void MoveAfterEnter(int row, int col);
  void ShowBalance(int row);
  void SetCellFlags(int row);
  void PickAccount(int col, int row);
  void PickItem(int col, int row);
  void ClearHidden(int col, int row);
  void ShowCategoryList(int row);
  void LeaveCategoryList();
  void lockChanged();

  QComboBox* cmbZT = nullptr;
  QCheckBox* chkLockToMC = nullptr;
  QLineEdit* edtSearch = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblF5 = nullptr;
  QLabel* lblSM1 = nullptr;
  QLabel* lblF6 = nullptr;
  QLabel* lblYM = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QComboBox* cmbLB = nullptr;
  StringGrid* StringGrid1 = nullptr;

  DbQuery m_sets;
  QString m_dbName;
  QString m_jzYear, m_jzMonth;
  int m_lastPickCol = -1;
  int m_lbRow = -1;
  QString m_cellBefore;  // the current cell's text when it became current
};
