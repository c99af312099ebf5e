#pragma once
// TfrmScNcYe2: the stored opening balances of an account set for one year,
// by level-1 account, by leaf account or by account and auxiliary item,
// with column totals on a click, export and the calculator. The opening-
// balance window opens it with its set's start year in edtY1 (disabled)
// and only its own set left in lstZT.

#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "ledgersetup/ScNcYe2Summary.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class StringGrid;

class TfrmScNcYe2;
extern TfrmScNcYe2* frmScNcYe2;

class TfrmScNcYe2 : public FormDialog {
  Q_OBJECT

 public:
  explicit TfrmScNcYe2(QWidget* parent = nullptr);
  ~TfrmScNcYe2() override;

  QListWidget* lstZT = nullptr;
  QLineEdit* edtY1 = nullptr;

  // The handlers, also driven by tests.
  void lstZTClick();
  void btnToXLSClick();
  void StringGrid1Click();
  const QString& DbName() const { return m_dbName; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow() override;
  void FormClose() override;
  void LayoutSummaryGrid();
  void ApplySummaryColumns();
  void OpenSummaryQuery();
  void ClearSummaryGrid();
  void FillSummaryGrid();
  void SumSummaryColumns();
  void edtY1Exit();
  void viewChosen(int view);
  void pnlZT_filterClick();
  void gridRightClick();
  // "=" shows the calculator (made here when there is none); true when used.
  bool CalcKey(QKeyEvent* event);
  int view() const;

  QLabel* lblTitle = nullptr;
  QGroupBox* Panel3 = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QRadioButton* rdoZZ = nullptr;
  QRadioButton* rdoMX = nullptr;
  QRadioButton* rdoFZ = nullptr;
  QCheckBox* chkDspALL = nullptr;
  QLabel* lblNote = nullptr;
  QLabel* lblSum = nullptr;
  QLabel* lblSlWb = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnClose = nullptr;

  DbQuery m_sets;
  DbQuery m_view;
  QString m_dbName;
  QString m_setName;
  int m_beginYear = 0;
  QString SummaryQueryName = QStringLiteral("YE_NC_Kmzz1");
  ScNcYe2Totals m_totals;
};
