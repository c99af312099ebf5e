#pragma once
// TfrmZfkjzd_copy: copies the budget rules of another government-rules set
// into the set the rule editor shows, after keeping, partly or wholly
// deleting the present rules. The copy is all or nothing
// (vouchers/BudgetRules.h).

#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class RadioGroup;

// Set by the editor before showing: the current set's database file.
extern QString ZfkjzdCopyDbName;
// The chosen source: its database file (empty when unusable) and zdLX.
extern QString ZfkjzdCopySourceDb;
extern int ZfkjzdCopySourceZdLX;
// True when a copy was completed in this showing.
extern bool ZfkjzdCopyDone;

class TfrmZfkjzd_copy : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZfkjzd_copy(QWidget* parent = nullptr);
  ~TfrmZfkjzd_copy() override;

  QComboBox* cmbZT_frm = nullptr;
  QLabel* lblKjzd_frm = nullptr;
  RadioGroup* rdoGrpMode = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void cmbZT_frmSelect();
  void btnOKClick();
  void btnCancelClick();

 protected:
  void FormShow() override;

 private:
  DbQuery m_sets;
};

extern QPointer<TfrmZfkjzd_copy> frmZfkjzd_copy;
