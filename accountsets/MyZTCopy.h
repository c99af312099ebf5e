#pragma once
// TfrmZTCopy: makes a new account set from one of this installation (page
// 复制账套, whole or in part) or takes sets over from another installation
// folder (page 接收账套). What it writes is in accountsets/ZtCopy.h.

#include <QList>

#include "accountsets/ZtCopy.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TfrmZTCopy : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZTCopy(QWidget* parent = nullptr);
  ~TfrmZTCopy() override;

  // The handlers, also driven by tests.
  void cmbZTSelect();
  void rdoCopy1Click();
  void rdoCopy2Click();
  void chkKjkmClick();
  void chkCsyeClick();
  void chkFzkm_NoYeNoCopyClick();
  // Leaving a start field; false when its check failed (the focus went back).
  bool edtBeginY0Exit();
  bool edtBeginM0Exit();
  void btnCopyClick();
  void btnHelpClick();
  void btnOtherDirClick();
  void btnAcceptClick();
  void btnAllYesClick();
  void btnAllNoClick();
  // The input check before copying; false after its message.
  bool CheckCopyInput();

  QTabWidget* PageControl1 = nullptr;
  // page 复制账套
  QComboBox* cmbZT = nullptr;
  QLabel* lblBeginYM1 = nullptr;
  QLabel* lblJzYM1 = nullptr;
  QLineEdit* edtZtmc0 = nullptr;
  QRadioButton* rdoCopy1 = nullptr;
  QRadioButton* rdoCopy2 = nullptr;
  QWidget* Panel1 = nullptr;
  QCheckBox* chkBase = nullptr;
  QCheckBox* chkKjkm = nullptr;
  QCheckBox* chkFzkm = nullptr;
  QCheckBox* chkCsye = nullptr;
  QCheckBox* chkQmpz = nullptr;
  QCheckBox* chkBbsj = nullptr;
  QCheckBox* chkFzkm_NoYeNoCopy = nullptr;
  QWidget* Panel2 = nullptr;
  QLineEdit* edtBeginY0 = nullptr;
  QLineEdit* edtBeginM0 = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnClose = nullptr;
  // page 接收账套
  QLabel* lblCurDir = nullptr;
  QListWidget* lstCurZT = nullptr;
  QPushButton* btnOtherDir = nullptr;
  QLabel* lblOtherDir = nullptr;
  QWidget* pnlOtherZT = nullptr;
  QListWidget* chkLstOtherZT = nullptr;
  QPushButton* btnAllYes = nullptr;
  QPushButton* btnAllNo = nullptr;
  QPushButton* btnAccept = nullptr;
  QPushButton* btnClose2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's sections.
  void BuildCopyPage();
  void BuildReceivePage();
  void LayOutAndConnect();
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void showModeParts();

  DbQuery m_sets;   // this installation's sets, paused ones included
  DbQuery m_names;  // select * from ztGL, for the name check
  CopySource m_source;
  bool m_chosen = false;
  OtherInstallation m_other;
  QList<OtherSet> m_otherSets;
  bool m_closed = false;
  bool m_checking = false;  // a field's check is showing its message
};
