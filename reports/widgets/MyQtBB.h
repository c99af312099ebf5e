#pragma once
// TfrmQtBB: 快捷会计报表. Keeps the user's quick-report workbooks in the
// quick-report folder (new, delete, rename, add from elsewhere, open for
// design) and fills the first sheet of one of them for a chosen account set
// and month into a copy in the report folder, which it then shows. Nothing
// else is changed: no carry-forward, no closing.

#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"
#include "reports/widgets/MyFuns_List.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class FieldEdits;
class UpDown;

class TfrmQtBB;
extern TfrmQtBB* frmQtBB;

class TfrmQtBB : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmQtBB(QWidget* parent = nullptr);
  ~TfrmQtBB() override;

  // Whether the set list holds a set (the tile shows the window only then).
  bool HasAccountSets() const;

  QLabel* lblTitle = nullptr;
  QLabel* pnlBB = nullptr;
  QListWidget* lstBB = nullptr;
  QPushButton* btnCreate = nullptr;
  QPushButton* btnDel = nullptr;
  QPushButton* btnRename = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDesign = nullptr;
  QPushButton* btnRun = nullptr;
  QPushButton* btnClose = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QLabel* lblBeginYM = nullptr;
  QLabel* lblJzYM = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  UpDown* UpDownY = nullptr;
  UpDown* UpDownM = nullptr;
  QProgressBar* prgBar1 = nullptr;
  QProgressBar* prgBar2 = nullptr;
  QLabel* lblPrgBar2 = nullptr;
  QPlainTextEdit* memDesign = nullptr;
  QPushButton* btnFormula = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblDir = nullptr;
  QLineEdit* memDir = nullptr;

  void btnCreateClick();
  void btnDelClick();
  void btnRenameClick();
  void btnAddClick();
  void btnDesignClick();
  void btnRunClick();
  void btnFormulaClick();
  void cmbZTSelect();
  void pnlZT_filterClick();
  // The reference list while it is open.
  TfrmFuns_List* formulaList() const { return m_formulas; }

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void ShowCount(bool shown);
  QString ChosenReport() const;
  bool CheckYear();
  bool CheckMonth();
  void ForgetSet();

  DbQuery m_sets;
  bool m_hasSets = false;
  FieldEdits* m_edits = nullptr;
  // The chosen set.
  int m_id = 0;
  QString m_dbName, m_setName, m_unitName, m_taxNumber, m_unitHead, m_unitAccountant;
  int m_beginYear = 0, m_beginMonth = 0, m_jzYear = 0, m_jzMonth = 0, m_zdLX = 0;
  SpreadsheetAppPtr m_app;
  QPointer<TfrmFuns_List> m_formulas;
};
