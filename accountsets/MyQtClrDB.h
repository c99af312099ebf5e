#pragma once
// TfrmQtClrDB: compacts the databases of the account sets the user ticks,
// passing over any set whose database is open.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TfrmQtClrDB;
extern TfrmQtClrDB* frmQtClrDB;

class TfrmQtClrDB : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmQtClrDB(QWidget* parent = nullptr);
  ~TfrmQtClrDB() override;

  bool HasAccountSets() const;
  void btnALLYesClick();
  void btnALLNotClick();
  void btnStartClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormClose() override;

  QLabel* Panel1 = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QPushButton* btnALLYes = nullptr;
  QPushButton* btnALLNot = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;
  DbQuery m_sets;
  bool m_shown = false;
};
