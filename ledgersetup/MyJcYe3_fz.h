#pragma once
// TfrmJcYe3_fz: opening balances of one leaf account with an attribute, one
// grid row per auxiliary item of its class, with a quantity (attributes 4
// and 14) or a foreign amount (a class with foreign-currency items) beside
// each amount. The opening-balance window sets the JcYe3Fz* values, shows
// this window modally and reloads its own grid when JcYe3FzSaved is true.

#include <QString>

#include "foundation/FormKit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class StringGrid;

class TfrmJcYe3_fz;
extern TfrmJcYe3_fz* frmJcYe3_fz;

// Set by the caller before showing.
extern QString JcYe3FzDbName;
extern QString JcYe3FzSetName;
extern int JcYe3FzYear;
extern int JcYe3FzMonth;
extern QString JcYe3FzAccountCode;
extern QString JcYe3FzAccountName;
extern QString JcYe3FzSide;  // "借" or "贷"
extern QString JcYe3FzAttrName;
extern QString JcYe3FzAttrText;
extern int JcYe3FzAttr;
// True once a save here (or a range fill for this account) wrote rows.
extern bool JcYe3FzSaved;

class TfrmJcYe3_fz : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcYe3_fz(QWidget* parent = nullptr);
  ~TfrmJcYe3_fz() override;

  // Set by the caller: "账套名称：" + the set's name, and its period label.
  QLabel* lblZT = nullptr;
  QLabel* lblYM = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void FormClose() override;

  QLabel* lblTitle = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClose = nullptr;
  bool m_shown = false;
};
