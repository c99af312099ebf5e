#pragma once
// TfrmZfkjzd_setYSFL_je: picks the amount source of one budget line of a
// budget rule: the financial accounts of the rule whose amounts make up the
// budget line's amount. The rule editor fills the caption and the list.

#include <QPointer>

#include "foundation/widgets/FormKit.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// True after 确定&S, false after 取消&Z.
extern bool ZfkjzdJeConfirmed;

class TfrmZfkjzd_setYSFL_je : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZfkjzd_setYSFL_je(QWidget* parent = nullptr);

  QLabel* lblCaption = nullptr;
  QListWidget* chkLstJE = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  // Replaces the list by unticked items.
  void SetItems(const QStringList& items);
  // The ticked items, in list order.
  QStringList TickedItems() const;

  void btnOKClick();
  void btnCancelClick();
};
