#pragma once
// TfrmScJdy2Set (格式设置): the layout, title, decimals and zero-cell choice
// of a trial-balance preview or export. The trial balance keeps one instance
// while it is open, so the choices stay between uses; the format list is
// built again at every show from the flags below.
//
//   ScJdy2SetAuxMode = …; ScJdy2SetShowQty = …; ScJdy2SetAuxFirst = …;
//   dialog->exec();  if (ScJdy2SetConfirmed) … dialog->Options() …

#include "books/TrialBalanceRows.h"
#include "books/widgets/TrialBalanceExport.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class RadioGroup;

extern bool ScJdy2SetAuxMode;   // the trial balance shows items
extern bool ScJdy2SetShowQty;   // with their quantity columns
extern bool ScJdy2SetAuxFirst;  // sorted by item, then account
extern bool ScJdy2SetConfirmed;

class TfrmScJdy2Set : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmScJdy2Set(QWidget* parent = nullptr);

  QLineEdit* edtTitle = nullptr;
  RadioGroup* rdoGrpGS = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel1 = nullptr;
  RadioGroup* rdoGrpSW = nullptr;
  QLineEdit* edtDot_SL = nullptr;
  QLineEdit* edtDot_DJ = nullptr;
  QCheckBox* chkZero = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNO = nullptr;

  // The chosen layout (1 to 10) and what goes with it; year, month and unit
  // are the caller's.
  TrialExportOptions Options() const;
  void ShowFormatPreview();

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void btnYesClick();
  void btnNOClick();
  bool decimalsExit(QLineEdit* edit);
  bool m_checking = false;
};
