#pragma once
// TfrmScZt: the read-only status and information of an account set.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmScZt : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmScZt(QWidget* parent = nullptr);
  ~TfrmScZt() override;

  bool HasAccountSets() const;
  void lstZTClick();
  void pnlZT_filterClick();

  QLabel* pnlZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QListWidget* lstZT = nullptr;
  QLabel* Panel2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void FormClose() override;
  void FillList();

  DbQuery m_sets;
  bool m_shown = false;
};
