#pragma once
// TfrmBackUp: copies the installation's data (program file, cw.ini and the
// four data folders) into a folder the user chooses. A backup is restored
// by running the program from the backup folder.

#include <QString>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmBackUp;
extern TfrmBackUp* frmBackUp;
// The chosen target folder, with a trailing "/".
extern QString BackUpTarget;

class TfrmBackUp : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmBackUp(QWidget* parent = nullptr);

  void btnToDirClick();
  void btnStartClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();

  QLabel* lblFrom = nullptr;
  QPushButton* btnToDir = nullptr;
  QLabel* lblOldMemo = nullptr;
  QLabel* lblTo = nullptr;
  QLabel* lblToTime = nullptr;
  QLabel* lbl360 = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnExit = nullptr;
  QLabel* lblCurFile = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  bool m_shown = false;
};
