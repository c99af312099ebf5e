#pragma once
// TfrmPzSr_FetchData: every account and item of the set with one figure of
// one month; the picked rows (optionally through a formula on the figure)
// go into the voucher being entered, all on one side. Picks with their
// formulas can be kept as named fetch schemes.
//
//   RunFetchData(this);   // 批量提取科目及其数据、并填入凭证 (adding or modifying)
//
// Also here: what the grids of the two fill aids share (drawing, the one
// typed column, sorting by a column).

#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>

#include "foundation/widgets/FormKit.h"
#include "vouchers/PzSrFillAids.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class UpDown;
class RadioGroup;
class StringGrid;
class TfrmPzSr;

// The database file of the set whose figures the window lists.
extern QString FetchDataDb;

void RunFetchData(TfrmPzSr* entry);

// After a fill aid closed: the cursor on the entry grid's last line, credit
// column, and the line's hint, information and balances shown again.
void AfterFillAid(TfrmPzSr* entry);

// Sorts the data rows ascending by the column: by value for a figure
// column, else by text. Whole rows move.
void SortFillAidGrid(StringGrid* grid, int column, bool byValue);

// Draws a fill aid's grid: figures with thousands separators, picked rows
// money green, and gives the one typed column an editor whose keys the
// window filters first.
class FillAidDelegate : public QStyledItemDelegate {
 public:
  explicit FillAidDelegate(StringGrid* grid);

  QHash<int, int> figureDecimals;  // figure columns and their decimals
  int markColumn = 10;             // "*" when the row is picked
  int editColumn = 7;              // the only column that takes typing
  int highlightColumn = -1;        // sky blue on picked rows and in the title
  QList<int> errorColumns;         // red when errorColumn holds a text
  int errorColumn = -1;
  // A key typed into editColumn of row; true drops it.
  std::function<bool(QChar key, int row)> refuseKey;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // The grid's own key events before an editor opens; true drops the key.
  bool filterGridKey(QKeyEvent* key);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StringGrid* m_grid;
};

class TfrmPzSr_FetchData : public FormDialog {
  Q_OBJECT
 public:
  TfrmPzSr_FetchData(TfrmPzSr* entry, QWidget* parent = nullptr);
  ~TfrmPzSr_FetchData() override;

  // Grid columns.
  enum {
    ColNo = 0,
    ColKjdm = 1,
    ColKmmc = 2,
    ColFzmc = 3,
    ColFx = 4,
    ColSl = 5,
    ColJe = 6,
    ColFormula = 7,
    ColSl2 = 8,
    ColJe2 = 9,
    ColMark = 10,
    ColError = 11,
    ColFzdm1 = 12,
    ColFzsx = 13,
    ColKjsx = 14,
    ColKjlb = 15,
    ColKjfx = 16,
    ColCount = 17
  };

  QLineEdit* edtY = nullptr;
  UpDown* UpDownY = nullptr;
  QLineEdit* edtM = nullptr;
  UpDown* UpDownM = nullptr;
  QComboBox* cmbDataLB = nullptr;
  RadioGroup* rdoGrpFX = nullptr;
  QCheckBox* chkCalc = nullptr;
  QLabel* lblGS = nullptr;
  QLabel* lblHint = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QCheckBox* chkDspOnlySel = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnWrite2PZ = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnHelp = nullptr;
  QFrame* pnl_item = nullptr;
  QLabel* lblItemCaption = nullptr;
  QPlainTextEdit* memItem = nullptr;
  QListWidget* lstMC = nullptr;
  QPushButton* btnRename = nullptr;
  QPushButton* btnDel = nullptr;

  bool schemePanelExpanded() const { return m_expanded; }
  void SetSchemePanel(bool expanded);

  void FillFetchGrid();
  void EvaluateFetchRow(int row);
  void chkCalcClick();
  void chkDspOnlySelClick();
  void btnSaveClick();
  void btnWrite2PZClick();
  void lstMCDblClick();
  void btnRenameClick();
  void btnDelClick();

 protected:
  void FormShow() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The constructor's sections.
  void BuildPeriodControls();
  void BuildGrid();
  void BuildSchemePanel();
  void LayOutControls();
  void ConnectEvents();

  bool OpenFetchFigures();
  void FillSchemeList();
  void PeriodEditLeft();
  void ToggleMark(int row);
  QList<int> PickedRows() const;
  bool CheckFetchSelection(bool forSaving);
  QString EntryText() const;

  TfrmPzSr* m_entry;
  FillAidDelegate* m_delegate = nullptr;
  QList<fillaids::FigureRow> m_rows;
  QList<fillaids::FetchScheme> m_schemes;
  bool m_loading = true;
  bool m_expanded = false;
  QString m_period;  // year and month of the figures shown
};
