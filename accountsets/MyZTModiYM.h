#pragma once
// TfrmZTModiYM: moves an account set's start month, re-keys its opening
// balances to it and sets its bookkeeping month.

#include "accountsets/ZtMaint.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmZTModiYM : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZTModiYM(QWidget* parent = nullptr);
  ~TfrmZTModiYM() override;

  bool HasAccountSets() const;
  void cmbZTSelect();
  bool edtNewYExit();
  bool edtNewMExit();
  void btnYESClick();
  void ShowPeriodNote(int Kind);

  QComboBox* cmbZT = nullptr;
  QLineEdit* edtOldY = nullptr;
  QLineEdit* edtOldM = nullptr;
  QLineEdit* edtNewY = nullptr;
  QLineEdit* edtNewM = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormClose() override;
  void setNewEditsEnabled(bool on);

  DbQuery m_sets;
  StartMonthChange m_change;
  bool m_chosen = false;
  bool m_checking = false;
};
