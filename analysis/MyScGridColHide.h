#pragma once
// TfrmScGridColHide: ticks the columns of a result grid that are not to be
// exported; a ticked column is hidden, an unticked one shown again unless it
// was hidden before the dialog opened.
//
//   ColHideGrid = grid;
//   frmScGridColHide->exec();

#include <QPointer>

#include "foundation/widgets/FormKit.h"

class QListWidget;
class QPushButton;
class StringGrid;

extern QPointer<StringGrid> ColHideGrid;

class TfrmScGridColHide : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmScGridColHide(QWidget* parent = nullptr);
  ~TfrmScGridColHide() override;

  QListWidget* chkLstColNO = nullptr;
  QPushButton* btnALLYes = nullptr;
  QPushButton* btnALLNot = nullptr;
  QPushButton* btnALLReverse = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnConfirmClick();

 protected:
  void FormShow() override;

 private:
  void tickAll(int how);  // 1 all, 0 none, -1 inverted
};

extern TfrmScGridColHide* frmScGridColHide;
