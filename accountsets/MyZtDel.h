#pragma once
// TfrmZtDel: pauses, resumes or deletes an account set; F8 opens TfrmZtDel2,
// which hides sets from every list or shows them again.

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmZtDel2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZtDel2(QWidget* parent = nullptr);

  QLabel* lblMemo = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QPushButton* btnAllYes = nullptr;
  QPushButton* btnAllNot = nullptr;
  QPushButton* btnAllReverse = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void btnSaveClick();
  void tickAll(int how);  // 0 tick, 1 untick, 2 invert
};

class TfrmZtDel : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZtDel(QWidget* parent = nullptr);
  ~TfrmZtDel() override;

  bool HasAccountSets() const;
  void lstZTClick();
  void Button1Click();

  QLabel* lblZT = nullptr;
  QListWidget* lstZT = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QRadioButton* rdoPause = nullptr;
  QRadioButton* rdoReuse = nullptr;
  QRadioButton* rdoDel = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormClose() override;
  void FillList();
  void HideSets();
  void untickAll();

  DbQuery m_sets;
};
