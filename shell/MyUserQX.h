#pragma once
// TfrmUserQX: the rights editor. One operator at a time, a tick per entry of
// the rights catalogue; saving writes the operator's rights string.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TfrmUserQX : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmUserQX(QWidget* owner = nullptr);
  ~TfrmUserQX() override;

  // The handlers, also driven by tests.
  void lstUserClick();
  void chkLstQXClickCheck();
  void btnSaveClick();
  void btnCloseClick();

 private:
  void FormCreate();
  void FormClose() override;

  QListWidget* lstUser = nullptr;
  QLabel* lblQX = nullptr;
  QListWidget* chkLstQX = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;

  DbQuery m_query;  // select * from urGL order by mc
  int m_selectedRecNo = 0;
  bool m_filling = false;  // ticks set by the program, not by the user
};
