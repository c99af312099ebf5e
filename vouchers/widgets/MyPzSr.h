#pragma once
// TfrmPzSr: voucher entry. One voucher of one account set at a time: the
// header (set, year, month, day, number, attachments), the line grid, the
// totals and signature rows, the current-line panel, the hint panel and the
// button rows. Browsing, showing and line entry live in MyPzSr.cpp and
// MyPzSr_grid.cpp, the save, numbers, delete, modify, balances, drill-downs
// and printing in MyPzSr_actions.cpp; the widget-free line logic is in
// vouchers/PzSrLines.h.

#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/UpDown.h"
#include "shell/LineInfoLabels.h"
#include "vouchers/LineDetail.h"
#include "vouchers/PzSrLines.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StringGrid;
class PzSrCellDelegate;

class TfrmPzSr : public FormDialog, public LineInfoLabels {
  Q_OBJECT

 public:
  // Set while the guided demonstration runs: no one-time tips, no automatic
  // balancing, no automatic next voucher, no automatic choice of the only set.
  static bool DemoRunning;

  enum EntryStates { StateBrowse = 0, StateAdd = 1, StateModify = 3 };

  explicit TfrmPzSr(QWidget* parent = nullptr);
  ~TfrmPzSr() override;

  // Whether the set list holds a set (the tile shows the window only then).
  bool HasAccountSets() const;

  // ---- controls ----
  QFrame* Panel1 = nullptr;  // header
  QLabel* lblTitle = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;  // 搜
  QLineEdit* edtY = nullptr;
  UpDown* UpDownY = nullptr;
  QLineEdit* edtM = nullptr;
  UpDown* UpDownM = nullptr;
  QLineEdit* edtD = nullptr;
  QLineEdit* edtPzh = nullptr;
  QLineEdit* edtFjs = nullptr;
  QLabel* lblJzYM = nullptr;
  QLabel* lblLLastPzh = nullptr;
  QLabel* lblIsAuto = nullptr;
  QPushButton* btnFirst = nullptr;
  QPushButton* btnPre = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnLast = nullptr;

  StringGrid* StringGrid1 = nullptr;

  QLabel* Panel2 = nullptr;  // 合计
  QLabel* Panel9 = nullptr;  // difference
  QLabel* Panel3 = nullptr;  // debit total
  QLabel* Panel4 = nullptr;  // credit total
  // Government rules: the budget lines' totals, apart from the financial ones above.
  QLabel* Panel2_ys = nullptr;  // 预算合计
  QLabel* Panel9_ys = nullptr;  // difference
  QLabel* Panel3_ys = nullptr;  // debit total
  QLabel* Panel4_ys = nullptr;  // credit total

  QFrame* Panel8 = nullptr;  // signatures
  QLabel* lblZG = nullptr;
  QLabel* lblJZ = nullptr;
  QLabel* lblSH = nullptr;
  QLabel* lblZD = nullptr;
  QLabel* lblModiZD = nullptr;

  QFrame* Panel5 = nullptr;  // current line: the line-info labels, then its balances
  QLabel* lblYE1 = nullptr;
  QLabel* lblYE2 = nullptr;
  QLabel* lblYE3 = nullptr;

  QLabel* Panel6 = nullptr;  // hints
  QPushButton* btnOther = nullptr;
  QPushButton* btnPrint = nullptr;

  QFrame* Panel7 = nullptr;  // buttons
  QPushButton* btnAdd1 = nullptr;
  QPushButton* btnDel1 = nullptr;
  QPushButton* btnModi = nullptr;
  QPushButton* btnAdd2 = nullptr;
  QPushButton* btnDel2 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnClose = nullptr;

  QFrame* pnl_custom = nullptr;  // quick buttons
  QPushButton* btn1 = nullptr;
  QPushButton* btn2 = nullptr;
  QPushButton* btn3 = nullptr;
  QPushButton* btn4 = nullptr;
  QPushButton* btn5 = nullptr;
  QPushButton* btn6 = nullptr;

  QFrame* pnl_zfkjzd = nullptr;  // government accounting rules
  QLabel* lblPzh2 = nullptr;
  QPushButton* btnGenPzh2 = nullptr;
  QPushButton* btnGenYsFL = nullptr;
  QPushButton* btnSetYsFL = nullptr;

  QLabel* pnl_dspOther = nullptr;  // side tab "<"

  // ---- window-level values ----
  int EntryState = StateBrowse;
  bool Modified = false;
  bool Filling = false;
  QString SetDbName;  // empty: no set chosen
  QString SetUnitName, SetSupervisor, SetPoster, SetReviewer;
  int StartYear = 0, StartMonth = 0;
  int JzYear = 0, JzMonth = 0;
  int SetKind = 0;  // 1 government accounting rules
  // The voucher whose lines are loaded; day and attachments as at modify start.
  struct VoucherKey {
    QString year, month, pzh, day, fjs;
  };
  VoucherKey LoadedKey;
  // The totals of 合计: every line, or under the government rules the
  // financial lines; the budget lines' own totals beside them.
  double DebitTotal = 0;
  double CreditTotal = 0;
  double BudgetDebitTotal = 0;
  double BudgetCreditTotal = 0;
  // Run parameters, read at every show.
  bool AutoAddPZ = false;    // [RunParams] AutoAddPZ = "1"
  bool AutoBalance = false;  // [RunParams] AutoBalance = "1"
  QString PZOrder = QStringLiteral("0");
  QString ShowMultiJD = QStringLiteral("0");
  // Modify state: the row of the last key or click and its columns 1, 4, 5 then.
  int WatchedRow = 1;
  QString WatchedZy, WatchedJf, WatchedDf;
  // Line balances of the current line: month-opening quantity, price,
  // amount; before this voucher quantity, price, amount.
  LineBalanceSet LineBalances = {};
  QString BalanceCacheKey;

  // ---- datasets ----
  DbQuery SetList;         // ztGL rows of the combo
  DbQuery VoucherLines;    // pzGL lines of the loaded key
  DbQuery AccountCache;    // kjkmEndALL
  DbQuery ItemCache;       // fzkmGL
  DbQuery MonthSummary;    // the highest number of the header's month (pzhMax)
  DbQuery NumberList;      // id, pzh of the header's month
  DbQuery BalanceOpening;  // month-opening balances
  DbQuery BalanceEarlier;  // earlier vouchers of the month
  // The account cache as rows, for the typed lookup.
  QList<pzsr::CachedAccount> Accounts;

  // ---- operations ----
  void LayoutVoucherGrid();
  void ApplyEntryState();
  void LoadVoucherRows(const QString& Year, const QString& Month, const QString& VoucherNo, bool Force);
  void ClearVoucherGrid();
  void ShowVoucher();
  void RecalcVoucherTotals();
  // Totals and their panels to zero and empty (a new voucher starts).
  void ClearVoucherTotals();
  // The totals a line balances against: the budget lines' for a budget line
  // of a government-rules set, else those of 合计.
  pzsr::Totals TotalsOfLine(int Row) const;
  // lblLLastPzh: the set's last voucher, read again (after a set choice, a save, a deletion).
  void ShowLastVoucherNumber();
  void ReloadEntryCaches(bool Accounts, bool Items, bool MonthSummary, bool NumberList, bool Voucher);
  void ShowCurrentLineInfo();
  QString LineUnitName(int Row);
  void ShowCellHint();
  void NormalizeLineCells(int Row);
  bool IsCellValid(int Column, int Row);
  bool LineNeedsDetail(int Row);
  void AutoBalanceLine(int Row);
  // Reads the run parameters ([PzSr] custom, [RunParams], [First]).
  void ReadEntrySettings();

  // ---- MyPzSr_menu.cpp: shortcut menu, quick buttons, entry aids ----
  QString QuickCustom = QStringLiteral("0");  // [PzSr] custom
  bool ImeChnMissing = false;                 // [RunParams] IME_chn absent
  // [First] keys present (tips shown already), by key name.
  QStringList FirstShown;
  // The 29 menu captions and quick-button short names.
  QStringList ShortcutCaptionList;
  QStringList ShortcutShortList;
  void BuildShortcutMenu();
  void BuildQuickButtons();
  void RunQuickButton(const QString& Caption);
  void RunShortcut(int Item);
  // Saves the current line's entry text to the common list.
  void SaveCurrentEntryText();
  // Items 18 and 19: the shown voucher as a new (or reversing) voucher.
  void CopyVoucherAsNew();
  void ReverseVoucherAsNew();
  void CopyOrReverseAsNew(bool Reverse);
  // The one-time tip for the cell about to be acted on.
  void ShowFirstUseTip(int Col, int Row);
  void lblModiZDClick();

  // The line rows (rows 1 .. RowCount-1) and one line's texts.
  int LineRows() const;
  pzsr::Line LineAt(int Row) const;
  void SetLine(int Row, const pzsr::Line& line);
  // Writes lines from FirstRow on (rows added as needed, SpareRows empty
  // ones kept after them), numbers the rows, marks the voucher modified and
  // sums it again; returns the row after the last line.
  int PutLines(int FirstRow, const QList<pzsr::Line>& lines, int SpareRows = 0);
  // Marks the line "*" and sets the modified flag.
  void MarkLine(int Row);
  // The grid's current row and column.
  int CurRow() const;
  int CurCol() const;
  // Rewrites the line numbers of column 0.
  void RenumberLines();

  // Datasets of the header's month and of the set; false after the message.
  bool OpenMonthSummary();
  bool OpenNumberList();
  bool OpenAccountCache();
  bool OpenItemCache();

  // ---- handlers ----
  void cmbZTSelect();
  void pnlZT_filterClick();
  void pnl_dspOtherClick();
  void btnFirstClick();
  void btnPreClick();
  void btnNextClick();
  void btnLastClick();
  void btnHelpClick();
  void btnCloseClick();
  void StringGrid1Click();
  void StringGrid1RowMoved(int FromIndex, int ToIndex);
  void StringGrid1SetEditText(int ACol, int ARow, const QString& Value);
  // Key handlers of the grid and its editor; true when the key was consumed.
  bool StringGrid1KeyPress(QChar& Key);
  bool StringGrid1KeyDown(int Key);
  void StringGrid1KeyUp(int Key);
  void StringGrid1MouseDown();
  void StringGrid1DblClick();
  void btnAdd2Click();
  void btnDel2Click();
  void btnCancelClick();
  void btnOtherClick();
  void btn1Click();
  void btn2Click();
  void btn3Click();
  void btn4Click();
  void btn5Click();
  void btn6Click();
  void btnGenPzh2Click();
  void btnGenYsFLClick();
  void btnSetYsFLClick();

  // ---- MyPzSr_actions.cpp ----
  void btnSaveClick();
  void btnAdd1Click();
  void btnDel1Click();
  void btnModiClick();
  void btnPrintClick();
  // Computes the current line's balances into LineBalances and lblYE1..lblYE3.
  void ShowLineBalances();
  // F6: the balance popup for the current line.
  void OpenBalancePopup();
  // F7: the ledger drill-down for the current line.
  void OpenLedgerDrillDown();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  friend class PzSrCellDelegate;
  void FormCreate();
  void FormShow();
  void LayoutControls();
  void PlaceSideTab(bool in);
  void FillGridWidth();
  void PlaceTotals();
  void WireEvents();
  // Header edits.
  void HeaderEditEnter(QLineEdit* edit);
  bool HeaderEditExit(QLineEdit* edit);
  bool HeaderEditKeyPress(QLineEdit* edit, QChar& key);
  void HeaderEditKeyUp(QLineEdit* edit, int key);
  void LoadAndShowHeader();
  // The grid's answer to a key or click in browse state or without a set;
  // true when it refused.
  bool GridRefuses();
  void RecordWatchedRow();
  void GoToCell(int Row, int Col);
  void OpenEntryTextPicker(int Row);
  // The account picker for the line, starting afresh filtered by Typed
  // (empty: the whole list).
  void OpenAccountPicker(int Row, const QString& Typed = {});
  void OpenItemPicker(int Row);
  void OpenCalculator();
  // The line detail dialog for an amount cell.
  void OpenLineDetail(int Col, int Row);
  // Row dragging by the line number.
  void MoveLine(int From, int To);
  void SpaceKey(int Col, int Row);
  void SetEditingOptions(bool on);
  // The editor of the current cell, opened unless it is open already; none
  // where the cell is not edited (browse state, the line numbers, hidden columns).
  QLineEdit* EditCurrentCell();
  bool GridEditable() const;
  void SelectCellLayout(int col);
  void SetTextColour(QLabel* label, const QColor& colour);

  PzSrCellDelegate* m_delegate = nullptr;
  QWidget* m_totals = nullptr;  // holds the totals rows
  int m_columnWidths[6] = {};   // the shown columns as designed and fitted to the screen
  QColor m_gridFontColour;
  bool m_shown = false;
  bool m_closing = false;
  bool m_editable = false;
  bool m_autoBalanceOff = false;  // for the duration of a multiple item pick
  int m_dragRow = -1;
  int m_keyDown = 0;  // the key the grid saw go down, acted on at release
};

// The window while it exists.
extern QPointer<TfrmPzSr> frmPzSr;
