#pragma once
// TfrmPzJc_zdy: 自定义检查. A set's rules for its vouchers (an account, with
// every account below it, not on one side or not negative on one side), up
// to 50, edited in a grid whose account and limit cells are chosen from
// lists laid over the cell.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QPushButton;
class StringGrid;

class TfrmPzJc_zdy : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzJc_zdy(QWidget* parent = nullptr);
  ~TfrmPzJc_zdy() override;

  static constexpr int kRuleRows = 50;

  QLabel* lblTitle = nullptr;
  QComboBox* cmbZT = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QComboBox* cmbKjkm = nullptr;
  QComboBox* cmbLimit = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

  void cmbZTSelect();
  void btnYesClick();
  // The chosen set's database file; empty without one.
  QString DbName() const { return m_dbName; }

 protected:
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void LoadRules();
  void SelectCell(int row, int column);
  void ListExit(QComboBox* list);
  void MoveRule(int from, int to);
  DbQuery m_sets;
  QString m_dbName;
  int m_pressedRow = 0;  // a rule row pressed by its number, to be dragged
};
