#pragma once
// TfrmJcFz2FrmQtZT: copies the auxiliary items of another account set into
// the set the chart screen shows, optionally only those with a balance at
// the end of a month. Items the target already has are skipped; the copy is
// all or nothing (ledgersetup/FzCopyItems.h).

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmJcFz2FrmQtZT;
extern TfrmJcFz2FrmQtZT* frmJcFz2FrmQtZT;
extern QString CopyItemsTargetDbName;
extern QString CopyItemsSourceDbName;
// True once 确定 passed its checks; the chart screen then reloads its items.
extern bool CopyItemsDone;

class TfrmJcFz2FrmQtZT : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcFz2FrmQtZT(QWidget* parent = nullptr);
  ~TfrmJcFz2FrmQtZT() override;

  // The target set's name after "导入到：" (lblToZTMC).
  void SetTargetSetName(const QString& name);

  // The handlers, also driven by tests.
  void cmbZT_frmSelect();
  void btnYESClick();
  void btnCloseClick();
  // Leaving the year or month field; false when its check failed.
  bool edtYExit();
  bool edtMExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;

  QLabel* lblToZTMC = nullptr;
  QComboBox* cmbZT_frm = nullptr;
  QCheckBox* chkHaveYE_frm = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnClose = nullptr;

  DbQuery m_sets;
  bool m_checking = false;
};
