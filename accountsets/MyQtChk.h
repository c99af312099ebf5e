#pragma once
// TfrmQtChk: checks whether this computer can run the program and reports
// what is missing. It changes nothing outside the installation.

#include "foundation/widgets/FormKit.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmQtChk;
extern TfrmQtChk* frmQtChk;

class TfrmQtChk : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmQtChk(QWidget* parent = nullptr);

  void btnStartClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPlainTextEdit* Memo1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;
  bool m_shown = false;
};
