#pragma once
// TfrmJcKm2S: the account editor, a modal dialog that adds one account to the
// chart of accounts (kjkmGL) of an account set or changes one. The chart
// screen sets the module variables below, shows the dialog and reads
// JcKm2SSaved after it closed:
//
//   TfrmJcKm2S dlg(this);
//   JcKm2SMode = 0; JcKm2SDbName = db; JcKm2SSetName = name; JcKm2SCodeRule = rule;
//   JcKm2SIsGovernment = zdLX == 1; JcKm2SAccounts = accounts.get();
//   JcKm2SStartYear = year; JcKm2SStartMonth = month;
//   dlg.exec(); if (JcKm2SSaved) reload …
//
// For modify set JcKm2SOldValues from the selected row (ReadAccountFields)
// before showing; for a proposed sibling or child call FillProposal.
// The checks and the writes are in KmEditChecks.h, the moves of used
// accounts' rows in KmMigrate.h. Every place of a set that names an account
// code, and what each chart change does to it, is listed in
// reports/AccountPlaces.h; a new code is carried into them from here.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "foundation/widgets/FormKit.h"
#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmLevels.h"
#include "platform/db/Dataset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;

// A new code in place of OldCode: every table of the set that names the old
// code names the new one (reports/AccountPlaces.h, the chart follower's places
// through KmMigrate.h), inside the caller's transaction. Throws jetdb::Error.
void CarryRecodedAccount(jetdb::Connection& Db, const QString& OldCode, const QString& NewCode);

// 0 add, 2 modify.
extern int JcKm2SMode;
extern QString JcKm2SDbName;
extern QString JcKm2SSetName;
extern QString JcKm2SCodeRule;
// The set's zdLX is 1 (government accounting rules).
extern bool JcKm2SIsGovernment;
// The chart screen's open "select * from kjkmGL order by dm " (not owned);
// the editor reads and writes through it. When null the editor opens its own.
extern jetdb::Dataset* JcKm2SAccounts;
// Modify: the account as stored.
extern KmAccountFields JcKm2SOldValues;
// The values read back from the controls at the last 保存.
extern KmAccountFields JcKm2SNewValues;
// True from the start of every 保存, false after 退出.
extern bool JcKm2SSaved;
// The set's start year and month (ztGL.beginYear, beginMonth): the period
// whose balance rows take the chosen item when a used account gets an
// attribute.
extern int JcKm2SStartYear;
extern int JcKm2SStartMonth;

// The parent hand-over dialog's result: 0 refused, 1 failed, 2 moved.
extern int ParentHandOverResult;
// The take-over item dialog's result: the chosen item's id, "0" for none.
extern QString TakeOverItemId;
// The sibling dialog's result: the chosen sibling's code, empty when given up.
extern QString JoinedSiblingCode;

class TfrmJcKm2S : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcKm2S(QWidget* parent = nullptr);
  ~TfrmJcKm2S() override;

  // A proposed sibling or child: code, category (12..15 with the budget box),
  // side, money flag and attribute (13 and 14 with 折旧 or 原值).
  void FillProposal(const QString& Code, int Lb, int Fx, bool Hb, int Sx);

  void btnSaveClick();
  void btnCancelClick();

  // The level table of the last showing.
  const KmLevelTable& Levels() const { return m_levels; }

  QLabel* lblZtmc = nullptr;  // "账套名称： " + set name
  QLabel* lblKjgs = nullptr;  // "编码规则： " + code rule
  QLineEdit* edtKjdm = nullptr;
  QLineEdit* edtKmmc = nullptr;
  QLineEdit* edtBZ = nullptr;
  RadioGroup* rdoGrpLB = nullptr;
  QCheckBox* chkIsYskm = nullptr;
  RadioGroup* rdoGrpFX = nullptr;
  RadioGroup* rdoGrpHB = nullptr;
  RadioGroup* rdoGrpSX = nullptr;
  RadioGroup* rdoGrpSX2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void LoadFields(const KmAccountFields& Values);
  KmAccountFields ReadControls() const;
  void UpdateBudgetBox();
  void ShowFieldHelp(QWidget* field);
  void rdoGrpSXClick();
  bool SaveAdd();
  bool SaveModify();
  jetdb::Dataset& Accounts();

  KmLevelTable m_levels;
  std::unique_ptr<jetdb::Dataset> m_ownAccounts;
};

// The parent hand-over dialog: tells that the new account's parent was used
// and, on 确认, moves the parent's rows to the new account and adds it.
class TfrmJcKm2S_addNextKjdm : public FormDialog {
  Q_OBJECT

 public:
  // Db: the set's file as the account list reads it; AddChild adds the new
  // account in the same transaction.
  TfrmJcKm2S_addNextKjdm(QWidget* parent, jetdb::Connection* Db, const KmAccountFields& Child,
                         const KmAccountFields& Parent, std::function<void()> AddChild);

  void btnOKClick();
  void btnCancelClick();

  QLabel* lblTitle = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblWait = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  jetdb::Connection* m_db;
  KmAccountFields m_child;
  KmAccountFields m_parent;
  std::function<void()> m_addChild;
};

// The take-over item dialog: the item of the new attribute's class that takes
// over the rows of a used account that carry no item.
class TfrmJcKm2S_sel1FzID : public FormDialog {
  Q_OBJECT

 public:
  TfrmJcKm2S_sel1FzID(QWidget* parent, jetdb::Connection* Db, const QString& Code, const QString& Name,
                      int NewSx);

  void btnOKClick();
  void btnCancelClick();

  QLabel* lblTitle = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QComboBox* cmbFz = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  QStringList m_ids;
};

// A sibling a further sub-account may go beside, with the places naming it
// one by one (report cells, carry-forwards, fetch lists, budget lines).
struct SiblingChoice {
  QString code;
  QString name;
  QStringList places;
};

// The sibling dialog: a further sub-account under a parent whose
// sub-accounts are named one by one somewhere goes where the chosen sibling
// goes; the places of the one shown are listed. 确认 sets JoinedSiblingCode.
// Asked the same for an account given a new code under another parent
// (Recoded).
class TfrmJcKm2S_sibling : public FormDialog {
  Q_OBJECT

 public:
  TfrmJcKm2S_sibling(QWidget* parent, const KmAccountFields& Child, const QList<SiblingChoice>& Choices,
                     int Proposed, bool Recoded = false);

  void btnOKClick();
  void btnCancelClick();

  QLabel* lblTitle = nullptr;
  QComboBox* cmbSibling = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  QList<SiblingChoice> m_choices;
};
