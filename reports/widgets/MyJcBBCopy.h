#pragma once
// TfrmJcBBCopy: 导入报表设计[定义]表. Replaces one set's report-definition
// workbook by an accounting system's template or by another set's definition
// of the same coding rule, after a confirmation and the operator's password.
// The replaced workbook is kept beside it under a dated name.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmJcBBCopy : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcBBCopy(QWidget* parent = nullptr);
  ~TfrmJcBBCopy() override;

  // Set by the opener: the target set's name and definition file, its
  // coding rule and the system it was made from.
  QLabel* lblToZTMC = nullptr;
  QLabel* lblKjzd = nullptr;
  QString ReportDefTargetFile;
  QString ReportDefTargetRule;

  QLabel* lblToZT = nullptr;
  QRadioButton* rdoFrmZD = nullptr;
  QComboBox* cmbFrmZD = nullptr;
  QRadioButton* rdoFrmZT = nullptr;
  QComboBox* cmbFrmZT = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnYES = nullptr;
  QPushButton* btnNO = nullptr;

  void cmbFrmZDSelect();
  void cmbFrmZTSelect();
  void rdoClick();
  void btnYESClick();

 protected:
  void FormClose() override;

 private:
  void FormCreate();

  DbQuery m_systems;
  DbQuery m_sets;
  QString m_zdRule, m_zdFile;  // the chosen system's coding rule and template
  QString m_ztRule, m_ztFile;  // the chosen set's coding rule and definition
};
