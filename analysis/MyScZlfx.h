#pragma once
// TfrmScZlfx (账龄分析): ages the open balances of one level-1 account per
// counterpart in three steps: the set, account, balance month, tolerance
// and age bands, which load each counterpart's balance with the lines that
// make it up; the write-off of lines that cancel each other, automatic or
// by hand; the table of the lines left, summed into the bands, with its
// drill-down to the ledger and its export. It writes nothing to the set.
//
//   auto* w = new TfrmScZlfx;
//   if (w->HasAccountSets()) w->exec();

#include <QList>

#include "analysis/AgingRows.h"
#include "books/LedgerRows.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class StringGrid;

class TfrmScZlfx : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmScZlfx(QWidget* parent = nullptr);
  ~TfrmScZlfx() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  // step 1
  QWidget* pnl_1 = nullptr;
  QComboBox* cmbZT = nullptr;
  QComboBox* cmbKjkm1 = nullptr;
  QLineEdit* edtY = nullptr;
  QLineEdit* edtM = nullptr;
  QLabel* lblBeginYM = nullptr;
  QLabel* lblKjkm_fxsx = nullptr;
  QLineEdit* edtErrV = nullptr;
  StringGrid* StrGrd_1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnConfirm = nullptr;
  // step 2
  QWidget* pnl_2 = nullptr;
  QPushButton* btnAutoHexiao = nullptr;
  QLabel* lbl_auto = nullptr;
  QLabel* lbl_hand = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  StringGrid* StrGrd_2_up = nullptr;
  StringGrid* StrGrd_2_down = nullptr;
  QLabel* lblHand1 = nullptr;
  QLabel* lblHand2 = nullptr;
  // step 3
  QWidget* pnl_3 = nullptr;
  QPushButton* btnFenxi = nullptr;
  QPushButton* btnToExcel = nullptr;
  QCheckBox* chkNeg = nullptr;
  StringGrid* StrGrd_3 = nullptr;

  // Whether the set list holds a set (the tile shows the window only then).
  bool HasAccountSets() const;
  bool Confirmed() const { return m_confirmed; }

  // Handlers, also driven by tests.
  void cmbZTSelect();
  void cmbKjkm1Select();
  void btnConfirmClick();
  void btnAutoHexiaoClick();
  void StrGrd_2_upDblClick(int row);
  void StrGrd_2_upMouseUp();
  void btnFenxiClick();
  void StrGrd_3DblClick();
  void btnToExcelClick();

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupBandGrid();
  void SetupWriteOffGrid(StringGrid* grid);
  void SetupAnalysisGrid();
  void ClearGrid(StringGrid* grid);
  void FillAgingAccountList();
  bool ComputeBandBounds();
  void FillWriteOffGrid(const AgingData& loaded);
  void PageControl1Change(int index);
  void ClearConfirmed() { m_confirmed = false; }
  void DropSelection();
  // Which of the upper grid's data rows are written off.
  QList<bool> UpperOff() const;
  // Appends a row to the lower grid (into its empty last row).
  void AppendWrittenOff(const QStringList& row);
  // After a write-off: the lower grid's balance column hidden, its rows renumbered.
  void FinishLowerGrid();
  void checkYear();
  void checkMonth();

  DbQuery m_sets;
  LedgerSet m_set;
  QList<LedgerAccount> m_level1;
  QString m_code, m_name;
  int m_side = 0, m_attribute = 0;
  int m_year = 0, m_month = 0;
  Units m_tolerance = 0;
  QList<AgingBand> m_bands;
  // The upper grid's data rows as loaded (the grid changes only their marks
  // and which are hidden), with their figures.
  QList<QStringList> m_rows;
  QList<AgingFigures> m_figures;
  bool m_confirmed = false;
  bool m_checking = false;
  // The manual selection: the counterpart (code|item id; empty when none),
  // its run's first and last grid rows and the selection's difference.
  QString m_selPair;
  int m_selFirst = -1, m_selLast = -1;
  Units m_selDiff = 0;
};

extern TfrmScZlfx* frmScZlfx;
