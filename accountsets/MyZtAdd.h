#pragma once
// TfrmZtAdd: the four-page wizard that creates an account set. Page 1 takes
// the name and the start month, page 2 the unit's details, page 3 the
// accounting system (with its chart preview) and the coding rule, page 4
// creates the set (accountsets/ZtCreate.h) with a progress bar.

#include <QList>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class StringGrid;

class TfrmZtAdd : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmZtAdd(QWidget* parent = nullptr);
  ~TfrmZtAdd() override;

  // The handlers, also driven by tests.
  void ButtonA1Click();
  void ButtonB1Click();
  void ButtonB2Click();
  void ButtonC1Click();
  void ButtonC2Click();
  void ButtonD1Click();
  void ButtonD2Click();
  void ButtonD3Click();
  // Leaving a field; false when its check failed (the focus went back to it).
  bool EditA2Exit();
  bool EditA3Exit();
  bool EditC1Exit();
  void lstZDClick();
  void chkPause_zdClick();
  void StringGrid1DblClick();
  // The input check before creating; false after its message.
  bool CheckWizardInput();

  // The row of the selected system-list entry; -1 while none is selected.
  int SelectedSystemRow() const;

  // The report template of the chosen system; empty when none.
  const QString& ZtAddTemplateFile() const { return m_templateFile; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's sections.
  void BuildNamePage();
  void BuildUnitPage();
  void BuildSystemPage();
  void BuildConfirmPage();
  void LayOutAndConnect();
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void FillSystemList();
  void ShowHint(QWidget* field);
  // Enter, Down and Up between the fields of pages 1 and 2.
  bool FieldNavigation(QWidget* field, int key);
  void ClearPreview(int rows);
  // The number of accounts the system brings; -1 when they cannot be read.
  int FillPreview(int zdbh);
  void GoToPage(int page, QWidget* focus = nullptr);

  QTabWidget* PageControl1 = nullptr;
  // page 1
  QLineEdit* EditA1 = nullptr;
  QLineEdit* EditA2 = nullptr;
  QLineEdit* EditA3 = nullptr;
  QLabel* lblAHint = nullptr;
  QPushButton* ButtonA1 = nullptr;
  // page 2
  QLabel* lblBMemo = nullptr;
  QLineEdit* EditB1 = nullptr;
  QLineEdit* EditB2 = nullptr;
  QLineEdit* EditB3 = nullptr;
  QLineEdit* EditB4 = nullptr;
  QLineEdit* EditB5 = nullptr;
  QLineEdit* EditB6 = nullptr;
  QLabel* lblBHint = nullptr;
  QPushButton* ButtonB1 = nullptr;
  QPushButton* ButtonB2 = nullptr;
  // page 3
  QListWidget* lstZD = nullptr;
  QLineEdit* EditC1 = nullptr;
  QCheckBox* chkPause_zd = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPlainTextEdit* MemoC1 = nullptr;
  QLabel* lblC3Memo = nullptr;
  QPushButton* ButtonC1 = nullptr;
  QPushButton* ButtonC2 = nullptr;
  // page 4
  QProgressBar* prgBar1 = nullptr;
  QPushButton* ButtonD1 = nullptr;
  QPushButton* ButtonD2 = nullptr;
  QPushButton* ButtonD3 = nullptr;

  DbQuery m_sets;       // select * from ztGL
  DbQuery m_catalogue;  // the accounting systems
  DbQuery m_preview;    // the preview accounts
  QList<AccountingSystem> m_systems;
  QString m_templateFile;
  SpreadsheetAppPtr m_app;
  bool m_closed = false;
  bool m_checking = false;  // a field's check is showing its message
};
