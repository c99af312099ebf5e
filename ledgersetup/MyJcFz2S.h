#pragma once
// TfrmJcFz2S: adds auxiliary items of one class to an account set, several in
// a row, or changes one item. The chart-of-accounts screen sets the module
// variables below, shows it modally and reads JcFz2SSaved. F6 shows the
// account-attribute table (MyJcFz2DspKj.h).

#include <QList>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "ledgersetup/JcFz2SRules.h"

class RadioGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TfrmJcFz2DspKj;

class TfrmJcFz2S;
extern TfrmJcFz2S* frmJcFz2S;
// 0 add, 2 modify.
extern int JcFz2SMode;
extern QString JcFz2SDbName;
extern QString JcFz2SSetName;
// Modify: the item's id and its trimmed stored name.
extern qlonglong JcFz2SItemId;
extern QString JcFz2SOldName;
// The chart screen's open item list: additions are appended to it and a
// change is made to its current row. When null the editor writes through a
// dataset of its own.
extern jetdb::Dataset* JcKjFzItems;
// False at every showing, true after a save.
extern bool JcFz2SSaved;

class TfrmJcFz2S : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcFz2S(QWidget* parent = nullptr);
  ~TfrmJcFz2S() override;

  // The caller's preparation: the title ("增加辅助科目" or "修改辅助科目") and
  // the set name's label from JcFz2SSetName.
  void SetCaption(const QString& title);
  // Modify: selects the class of a stored bh (the group stays hidden) and
  // fills the fields and the currency choice.
  void LoadItem(int bh, const JcFz2SItem& item);

  // The class last used (its bh), -1 when none; the name last saved.
  int ChosenClassBh() const;
  const QString& SavedName() const { return m_savedName; }

  // The handlers, also driven by tests.
  void btnSaveClick();
  void btnCancelClick();
  void btnAddMoreClick();
  void btnAddExitClick();
  void rdoGrpLBClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void LayFields(bool clear);
  void SetEditing(bool editing);
  void ReadItem(JcFz2SItem& item) const;
  void ShowHelp(const QString& text);
  void ShowCurrencyName();
  bool PostItem(const JcFz2SItem& item, int bh);

  QLabel* lblZT = nullptr;
  QLabel* lblLB = nullptr;
  RadioGroup* rdoGrpLB = nullptr;
  QLabel* lblMC = nullptr;
  QLineEdit* edtMC = nullptr;
  QList<QLabel*> m_fieldLabels;  // JcFz2SFieldNames() order
  QList<QLineEdit*> m_fieldEdits;
  RadioGroup* rdoGrpWB = nullptr;
  QLabel* lblWB2 = nullptr;
  QLineEdit* edtWB2 = nullptr;
  QLabel* lblNote = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnAddMore = nullptr;
  QPushButton* btnAddExit = nullptr;

  TfrmJcFz2DspKj* m_table = nullptr;
  DbQuery m_ownItems;  // when the caller gave no item list
  bool m_addedMore = false;
  QString m_savedName;
};
