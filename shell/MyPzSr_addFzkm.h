#pragma once
// TfrmPzSr_addFzkm: adds an auxiliary item of one class, or corrects one,
// without leaving voucher entry. The item picker (shell/MySelect2.h) opens it
// from its 增加 button ready to add one item; it grows to a list of the
// class's items with buttons to add and modify. Items are not deleted here.
//
//   AddItemDbName = Select2DbName;
//   AddItemClassText = Select2Param1;
//   AddItemState = 1;
//   TfrmPzSr_addFzkm(this).exec();

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class StringGrid;

// Set by the picker before showing.
extern QString AddItemDbName;
extern QString AddItemClassText;  // the class (or an attribute of it) as text
extern int AddItemState;          // 0 browse, 1 add, 3 modify
// Derived on showing.
extern int AddItemClass;
extern QString AddItemClassName;

class TfrmPzSr_addFzkm : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_addFzkm(QWidget* parent = nullptr);
  ~TfrmPzSr_addFzkm() override;

  void btnYESClick();
  void btnNOClick();
  void btnAddClick();
  void btnModiClick();
  void btnMoreClick();
  void btnFilterClick();
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FormClose() override;
  void SetState(int state);
  void LoadItems(const QString& selectName = {});
  void FillGrid(const QString& selectName);
  void ShowList(int above);
  void FitHeight();
  void ClearInput();
  void rdoGrpIsWBClick();

  QPushButton* btnExit = nullptr;
  QPushButton* btnMore = nullptr;
  QLabel* lblTitle = nullptr;
  QGroupBox* pnlInput = nullptr;
  QLineEdit* edtMC = nullptr;
  QLineEdit* edtBZ = nullptr;
  QLabel* lblUnit = nullptr;
  QLineEdit* edtUnit = nullptr;
  QGroupBox* rdoGrpIsWB = nullptr;
  QRadioButton* rdoNo = nullptr;
  QRadioButton* rdoYes = nullptr;
  QLabel* lblWBMC = nullptr;
  QLineEdit* edtWBMC = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;
  QWidget* pnlList = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnDel = nullptr;
  QLineEdit* edtFilter = nullptr;
  QPushButton* btnFilter = nullptr;

  DbQuery m_items;  // the items of the class
  int m_id = 0;     // the item being modified
  QPoint m_openedAt;
  bool m_grown = false;
  bool m_shown = false;
  bool m_placed = false;
};
