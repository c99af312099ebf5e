#pragma once
// TfrmJcBb: 报表设计. Opens a set's report-definition workbook (made empty
// when the set has none) for designing, the formula reference list, and the
// replacement of the definition from a system's template or another set.
// Resting the mouse on a topic label shows that topic's text.

#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"
#include "reports/widgets/MyFuns_List.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmJcBb : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmJcBb(QWidget* parent = nullptr);
  ~TfrmJcBb() override;

  bool HasAccountSets() const { return m_hasSets; }

  QLabel* lblTitle = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QPushButton* btnDesign = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnFormulaTable = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  // lblTotal, lblStep, lblUse1 … lblUse5, lblTest, lblOther with their bevels.
  QList<QLabel*> topicLabels;
  QList<QFrame*> topicBevels;

  void cmbZTSelect();
  void btnDesignClick();
  void btnCopyClick();
  void btnFormulaTableClick();
  void pnlZT_filterClick();
  // The definition workbook's path for the chosen set; empty without one.
  QString DefinitionPath() const;
  TfrmFuns_List* formulaList() const { return m_formulas; }

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void ShowTopic(int index, bool entered);

  DbQuery m_sets;
  bool m_hasSets = false;
  int m_id = 0;
  QString m_dbName, m_setName, m_eMail, m_rule, m_fileName;
  SpreadsheetAppPtr m_app;
  QPointer<TfrmFuns_List> m_formulas;
};
