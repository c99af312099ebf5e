#pragma once
// What the ledger windows share: the account-set choice with its search
// button, the year and month fields with their checks and keys, the account
// and item lists whose entries load on a click and only mark on a tick, the
// ledger grid with its drawing rules and frozen columns, the calculator and
// clipboard on the grid, and the drill-down to a line's voucher. Each window
// builds its layout from these pieces and runs its own loading.
//
//   class TfrmScZz2 : public LedgerWindow { … };
//   TfrmScZz2::TfrmScZz2() : LedgerWindow(nullptr, "frmScZz2", "总分类账") {
//     makeTopBar("总分类账"); makeGrid(10, …); makeAccountList(…); makeButtons(…);
//     layOutTopBar({…}); layOutWindow(accountColumn(1), gridColumn({}, true), buttonRow(…));
//     FillSets();  … Reset …  FitFormToScreen(this);
//   }

#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "books/LedgerRows.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/db/LongWork.h"

namespace sheets {
class Workbook;
}
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class RadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
class TfrmDspPz;
class UpDown;

// Whether a focus-out is a move within the window (Tab, a click, a
// shortcut), after which a field is checked; a message box or closing is not.
bool leavingField(const QEvent* event);

// An account or item list: entries with check boxes. A click on an entry's
// text (or Enter on it) asks for its ledger; a click on its box, or the space
// bar, only ticks or unticks it.
class LedgerList : public QListWidget {
  Q_OBJECT
 public:
  explicit LedgerList(QWidget* parent, const char* name);
  // Adds an unticked entry; an attribute above 0 gets its icon.
  QListWidgetItem* addEntry(const QString& text, int attribute = 0);
  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);
  int tickedCount() const;
  QList<int> tickedRows() const;
  // Ticks or unticks every entry.
  void tickAll(bool ticked);
  QString entryText(int row) const;

 Q_SIGNALS:
  void entryClicked(int row);
  void entryTicked(int row, bool ticked);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QListWidgetItem* m_ticked = nullptr;  // the entry a click just ticked
  bool m_filling = false;
};

// The drawing rules of a ledger grid: figures with separators and a fixed
// number of decimals, month totals and cumulative totals shaded, the cells
// holding the search text and the current cell money green, the entry text
// left-aligned and everything else centred.
class LedgerGridDelegate : public QStyledItemDelegate {
 public:
  explicit LedgerGridDelegate(StringGrid* grid);
  // Cells of data rows from first to last drawn with decimals places,
  // padded to width.
  void setFigureColumns(int first, int last, int decimals, int width);
  void clearFigureColumns() { m_formats.clear(); }
  void setSearch(QLineEdit* search) { m_search = search; }
  void setEntryTextColumn(int col) { m_zyCol = col; }
  // A background of a data cell's own (none: Qt::NoBrush) below the search
  // and the current cell; the cells matching the search get searchBrush.
  void setCellShade(std::function<QBrush(int col, int row)> shade) { m_shade = std::move(shade); }
  void setSearchBrush(const QBrush& brush) { m_searchBrush = brush; }

  // Draws a cell of plain text as the style does, laying its text out once
  // where the style lays it out three times (to size, to elide, to draw).
  // Cells the style draws otherwise (elided or several lines of text, the
  // focus frame, an icon) go to the style.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  struct Format {
    int decimals = 2, width = 12;
  };
  StringGrid* m_grid;
  QHash<int, Format> m_formats;
  QPointer<QLineEdit> m_search;
  int m_zyCol = 6;
  std::function<QBrush(int, int)> m_shade;
  QBrush m_searchBrush;
};

class LedgerWindow : public FormDialog {
  Q_OBJECT
 public:
  ~LedgerWindow() override;

  // How long a load runs before its note is painted (a shorter one is not
  // seen).
  static inline int LoadingNoteAfterMs = 100;

  QWidget* Panel1 = nullptr;  // the top bar
  QLabel* lblTitle = nullptr;
  QComboBox* cmbZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QLabel* lblBeginYM = nullptr;
  // A list of sets instead of cmbZT (windows that show the sets at the left).
  QLabel* pnlZT = nullptr;
  QListWidget* lstZT = nullptr;
  QLineEdit* edtY1 = nullptr;
  UpDown* UpDownY1 = nullptr;
  QLineEdit* edtM1 = nullptr;
  UpDown* UpDownM1 = nullptr;
  QLineEdit* edtM2 = nullptr;
  UpDown* UpDownM2 = nullptr;
  QLabel* Panel3 = nullptr;  // the shown account
  QLabel* lblYeFx = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QLabel* lblLoading = nullptr;
  QLabel* lblNOData = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnToXLS = nullptr;
  QPushButton* btnClose = nullptr;
  // The account list (windows that list accounts with check boxes).
  QLabel* Panel2 = nullptr;
  QLineEdit* edtFilter_Kjkm = nullptr;
  QPushButton* btnFilter_Kjkm = nullptr;
  RadioGroup* rdoGrpKjkmUse = nullptr;
  LedgerList* chkLstKjdm = nullptr;
  // 全选 and 全不选 below the lists (made by tickButtons).
  QPushButton* btnALLYes = nullptr;
  QPushButton* btnALLNO = nullptr;
  // The search in the grid (the general and the detail ledger).
  QLabel* lblSearch = nullptr;
  QLineEdit* edtSearch = nullptr;

  // Whether the set list holds a set (the tile shows the window only then).
  bool HasAccountSets() const;
  const LedgerSet& Set() const { return m_set; }
  // The chosen set's entry in cmbZT or lstZT; -1 and empty when none is chosen.
  int ChosenSetIndex() const;
  virtual QString ChosenSetName() const;

  // Handlers, also driven by tests.
  virtual void cmbZTSelect() = 0;
  void pnlZT_filterClick();
  virtual void btnPrintClick() = 0;
  virtual void btnToXLSClick() = 0;
  virtual void StringGrid1DblClick();

 protected:
  LedgerWindow(QWidget* parent, const char* name, const QString& caption);

  // ---- building
  // Panel1 in grey with lblTitle, the set choice and the period fields.
  void makeTopBar(const QString& title, bool months = true);
  // cmbZT, pnlZT_filter ("搜") and lblBeginYM in Panel1.
  void makeSetChoice();
  // Instead of cmbZT: pnlZT ("选择账套( 共 n 个)" once filled by FillSets)
  // with pnlZT_filter, and lstZT, 200 wide, whose click chooses a set
  // (cmbZTSelect).
  void makeSetList();
  // pnlZT and 搜 above the set list.
  QVBoxLayout* setListColumn();
  // edtY1 with UpDownY1 (1972 to 3000, at the current year), and with
  // months edtM1, edtM2 with their up-downs (1 to 12, at 1 and 12).
  void makePeriod(bool months);
  // StringGrid1 of columns, rows and titles 35 high, columns resizable,
  // nothing editable; lblLoading and lblNOData with the given texts.
  void makeGrid(int columns, const QString& loading);
  void makeButtons(const QString& print, const QString& toXls);
  // Rows of the top bar: "账套：", cmbZT, 搜 and lblBeginYM; the year and,
  // with months, the first and the last month.
  QHBoxLayout* setChoiceRow();
  QHBoxLayout* periodRow();
  // The bottom row: a note, then the buttons at the right (extra ones first).
  QHBoxLayout* buttonRow(QLabel* note, const QList<QWidget*>& extra = {});
  // Panel2 with the caption, edtFilter_Kjkm with btnFilter_Kjkm ("过滤"; Enter
  // in the field moves to it), rdoGrpKjkmUse ("全部", "曾经用过", "本年用过")
  // and chkLstKjdm, wired to the handlers below.
  void makeAccountList(const QString& caption);
  // lblSearch "查找：" and edtSearch, whose text the grid highlights.
  void makeSearch();
  // Panel1's rows: the title, the set choice and the period, then extra.
  void layOutTopBar(const QList<QWidget*>& extra);
  // Panel2, the filter row, rdoGrpKjkmUse and chkLstKjdm (stretched by listStretch).
  QVBoxLayout* accountColumn(int listStretch);
  // Panel3 with beside (then lblYeFx when sideShown), the grid, and the row
  // of lblLoading and lblNOData (and the search when there is one).
  QVBoxLayout* gridColumn(const QList<QWidget*>& beside, bool sideShown);
  // btnALLYes and btnALLNO in a row.
  QHBoxLayout* tickButtons();
  // Panel1 above the two columns, the buttons below.
  void layOutWindow(QLayout* left, QLayout* right, QLayout* buttons);
  // The list's handlers; the remembered list choice and filter text.
  virtual void rdoGrpKjkmUseClick(int) {}
  virtual void btnFilter_KjkmClick() {}
  virtual void chkLstKjdmClick(int) {}
  virtual void chkLstKjdmClickCheck(int, bool) {}
  int m_kjkmUse = 0;
  QString m_kjkmFilter;
  LedgerGridDelegate* gridDelegate() const { return m_delegate; }
  // A window's own drawing rules in place of the shared ones (after makeGrid).
  void useGridDelegate(LedgerGridDelegate* delegate);
  // A label, edit or button row in the top bar's grey.
  static void paintGrey(QWidget* w);

  // ---- the set
  // Lists the sets (paused ones too); false, after the list's message, when
  // there is none.
  bool FillSets();
  // FormShow: 搜 only with more than 4 sets; the only set or the default
  // set chosen; then cmbZTSelect.
  void ChooseStartSet();
  // Reads the chosen set into Set() (its file checked, lblBeginYM set);
  // false when no set is chosen. A missing file leaves Set().dbName empty.
  bool ReadChosenSet();
  void ForgetSet() { m_set = LedgerSet(); }

  // ---- the period
  // What the fields held when they were last applied.
  QString m_year, m_firstMonth, m_lastMonth;
  void RememberPeriod();
  // The year and months as numbers: false (and the grid left empty) when a
  // field holds no valid number or the months are reversed.
  bool Period(int* year, int* firstMonth, int* lastMonth) const;
  // A month before the chosen set's start is refused with
  // "时间不要早于启用年月！": the set holds nothing of it, and the balance
  // queries would give the year's openings as that month's figures.
  bool RefusedBeforeStart(int year, int month);
  virtual void edtY1Exit();
  virtual void edtM1Exit();
  virtual void edtM2Exit();
  // A refused end month puts the focus on the start month instead.
  bool m_endMonthBackToStart = false;
  // The set search from the set list forgets the chosen set until one is
  // clicked again.
  bool m_searchForgetsSet = false;
  // The field after or before one of the three (Enter, Down, Up).
  virtual QWidget* nextPeriodField(QWidget* field, bool forward) const;

  // ---- the grid
  // The grid fitted to the screen (once its widths are the designed ones),
  // each shown column at least as wide as its title needs.
  void FitGrid();
  void WidenToTitles();
  // A designed width as fitting to the screen makes it.
  static int Fitted(int designWidth);
  // The loading note around a ledger's load. The load holds the window, so
  // the note is painted from inside the load, and only once the load has
  // taken LoadingNoteAfterMs: a quick load neither flashes it nor paints the
  // window twice.
  void ShowLoadingNote();
  void HideLoadingNote();
  // Empties every cell but the row numbers and leaves two rows.
  virtual void ClearGrid();
  // Writes the rows (texts per column) below the title row, the grid at
  // least two rows high.
  void FillGrid(const QList<QStringList>& rows);
  // ClearGrid followed by FillGrid, in one change of the grid's size: the
  // scroll bars and the view are laid out once, not for the two rows between.
  void RefillGrid(const QList<QStringList>& rows);
  // Whether the grid shows no data row.
  bool GridEmpty() const;
  // The first 7 columns locked at the left, with the day and attachments
  // columns closed; unlocked: one fixed column and their widths back.
  void LockToEntryText(bool locked, int dayWidth = 30, int attachmentsWidth = 40);
  // The current row's voucher; the message when the row has none (or
  // nothing when quiet). The voucher number is in m_voucherCol.
  bool m_quietDrillDown = false;
  int m_voucherCol = 4;

  // ---- workbooks
  // The filled workbook of app: shown in the print preview (app kept in
  // keep, which a preview before gives up), or saved to path followed by
  // "导出完毕！" or "导出失败！"; lblLoading hidden either way.
  void FinishWorkbook(SpreadsheetAppPtr& app, sheets::Workbook* book, bool preview, const QString& path,
                      SpreadsheetAppPtr& keep);

  // ---- the lists
  // The trimmed texts of field in the rows of a statement on the set; false
  // when it cannot be opened.
  bool ReadCodes(const QString& sql, const QString& field, QSet<QString>* codes);
  // The account codes booked in openings or vouchers, of any year (choice
  // 1 of rdoGrpKjkmUse) or of the year in edtY1 (choice 2), cut to their
  // first cut characters when cut > 0; false when the year is not one or the
  // set cannot be read.
  bool ReadUsedCodes(int choice, QSet<QString>* codes, int cut = 0);
  LedgerList* makeList(QWidget* parent, const char* name);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void FormShow() override;
  void FormClose() override;

  LedgerSet m_set;
  DbQuery m_sets;

 private:
  void gridRightClick(const QPoint& pos);
  void periodKey(QLineEdit* field, QKeyEvent* key, bool* swallow);
  void UpDownY1Changing();
  LedgerGridDelegate* m_delegate = nullptr;
  std::optional<jetdb::LongWorkWatch> m_loadWatch;
  QPointer<TfrmDspPz> m_voucherView;
  bool m_checking = false;  // a field's check message is showing
};
