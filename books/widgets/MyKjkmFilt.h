#pragma once
// TfrmKjkmFilt (科目过滤): the trial balance's pick list of accounts. The
// caller fills ChkLstKjkm, shows the dialog modally and reads the ticks when
// KjkmFiltConfirmed; nothing ticked means every account.

#include "foundation/widgets/FormKit.h"

class QListWidget;
class QPushButton;

extern bool KjkmFiltConfirmed;

class TfrmKjkmFilt : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmKjkmFilt(QWidget* parent = nullptr);

  QListWidget* ChkLstKjkm = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

  // Fills the list (sorted), every entry unticked.
  void SetEntries(const QStringList& entries);
  QStringList TickedEntries() const;
};
