#pragma once
// TfrmPzSr_setQuick: ticks which shortcut items of the voucher entry window
// get a quick button and stores the choice as [PzSr] custom in cw.ini.

#include <QPointer>
#include <QString>

#include "foundation/widgets/FormKit.h"

class QListWidget;
class QPushButton;

class TfrmPzSr_setQuick : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmPzSr_setQuick(QWidget* parent = nullptr);

  QListWidget* chkLst1 = nullptr;
  QPushButton* btnYes = nullptr;

  // The entry window's [PzSr] custom value as it was read; set before showing.
  QString CustomText;

  void btnYesClick();

 protected:
  void FormShow() override;
};

// The window while it exists (the entry window keeps it until it closes).
extern QPointer<TfrmPzSr_setQuick> frmPzSr_setQuick;
