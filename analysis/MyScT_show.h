#pragma once
// TfrmScT_show (动态丁字账): one month of one account set as a wall of small
// T-accounts, one per level-1 account of the month's summary: openings,
// the month's voucher lines (debits left, credits right, each with its
// voucher number), totals and the month-end balance, as ticked. The wall
// zooms, packs into columns or aligns its rows, marks one voucher's lines
// and amounts within a range, opens a voucher on a double click and exports
// to a workbook that keeps the T shapes.
//
//   auto* w = new TfrmScT_show;
//   if (w->HasAccountSets()) w->exec();

#include <QList>

#include "analysis/AnalysisWindow.h"
#include "analysis/TAccountLayout.h"

class QCheckBox;
class QGroupBox;
class QScrollArea;

class TfrmScT_show : public AnalysisWindow {
  Q_OBJECT
 public:
  explicit TfrmScT_show(QWidget* parent = nullptr);
  ~TfrmScT_show() override;

  QWidget* pnl_set = nullptr;
  QPushButton* btnOK = nullptr;
  QLineEdit* edtPzh = nullptr;
  UpDown* UpDownPzh = nullptr;
  QLineEdit* edtJE1 = nullptr;
  UpDown* UpDownJe1 = nullptr;
  QLineEdit* edtJE2 = nullptr;
  UpDown* UpDownJe2 = nullptr;
  QLineEdit* edtZoom = nullptr;
  UpDown* UpDownZoom = nullptr;
  QLineEdit* edtKMs = nullptr;
  UpDown* UpDownKMs = nullptr;
  QCheckBox* chkKms2Scr = nullptr;
  QCheckBox* chkKmHSame = nullptr;
  QCheckBox* chkNC = nullptr;
  QCheckBox* chkYC = nullptr;
  QCheckBox* chkPZ = nullptr;
  QCheckBox* chkYJ = nullptr;
  QCheckBox* chkLJ = nullptr;
  QCheckBox* chkYM = nullptr;
  QScrollArea* scrWall = nullptr;

  void cmbZTSelect() override;
  void btnOKClick();
  void btnToXLSClick() override;

  // The built T-accounts (gaStrGrd0, …), their places in layout pixels and
  // the layout and per-row count they were placed by.
  const QList<StringGrid*>& TAccounts() const { return m_grids; }
  const QList<TPlace>& Places() const { return m_places; }
  const TLayout& Layout() const { return m_layout; }
  int PerRow() const { return m_perRow; }
  // The designed height of the settings panel, from which the layout measures.
  static constexpr int PanelHeight = 100;

  // Whether a cell is marked: red (a voucher number), blue (an amount in range).
  bool VoucherMarked(const QString& text) const;
  bool AmountMarked(const QString& text) const;

 protected:
  void edtY1Exit() override;
  void edtM1Exit() override;
  void ClearGrid() override {}
  QWidget* nextPeriodField(QWidget*, bool) const override { return nullptr; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void FormClose() override;

 private:
  bool LoadTAccountData();
  void ComputeTLayout();
  void FillAndArrange();
  void RebuildTAccounts();
  void RelayoutTAccounts();
  void RepaintTAccounts();
  void FreeTAccounts();
  void TAccountDblClick(StringGrid* grid);
  void TAccountRightClick(StringGrid* grid, const QPoint& pos);
  TContent Content() const;
  void FieldExit(QLineEdit* field);

  QList<TSummaryRow> m_month, m_previous;
  QList<TLine> m_lines;
  int m_loadedYear = 0, m_loadedMonth = 0;
  QList<StringGrid*> m_grids;
  QList<QList<QStringList>> m_cells;
  QList<TPlace> m_places;
  TLayout m_layout;
  int m_perRow = 1;
  bool m_building = false, m_closing = false, m_freeing = false, m_checking = false;
  QWidget* m_wall = nullptr;
};

extern TfrmScT_show* frmScT_show;
