#pragma once
// TfrmPzJc_params: which optional checks the data check runs, kept in cw.ini
// [RunParams]; opens the user-defined checks.

#include <QList>

#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TfrmPzJc_params : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzJc_params(QWidget* parent = nullptr);

  QLabel* lblMemo = nullptr;
  // In the order of DataCheckOptions(), each named after its key.
  QList<QCheckBox*> boxes;
  QPushButton* btnMemo = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnZdy = nullptr;
  QPushButton* btnDefault = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnConfirmClick();
  void btnDefaultClick();
  void btnMemoClick();
  void btnZdyClick();

 private:
  void FormCreate();
  QStackedWidget* m_below = nullptr;  // the boxes under the clean-up box, or the explanation
};
