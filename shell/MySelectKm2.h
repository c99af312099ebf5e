#pragma once
// The account picker (科目选择): the user finds a leaf account of an account
// set by typing part of its code, pinyin initials, Wubi keys or name, and
// confirms it. One instance, frmSelectKm2 (foundation/widgets/SharedPickers.h),
// created by its first caller without an owner and hidden, not freed, when it
// closes; the main window frees it after each function window. Its list stays
// loaded, with the typed text and the grid position, until a caller asks for
// a reload.
//
//   TfrmSelectKm2* picker = SelectKm2Form();
//   if (SelectKm2DbName != db || SelectKm2Where != where) SelectKm2Reload = true;
//   SelectKm2DbName = db;  SelectKm2SetName = setName;  SelectKm2Where = where;
//   SelectKm2Picked = false;
//   picker->exec();
//   if (SelectKm2Picked) … SelectKm2DataSet->fieldByName("dm") …
//
// Its 增加、设置 opens the chart-of-accounts window (the tile entry
// "TfrmJcKjFz" of shell/TileWindows.h) on the same set, after which the list
// is reloaded.

#include <QString>
#include <optional>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FormKit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

// Parameters.
extern QString SelectKm2DbName;   // database file of the account set
extern QString SelectKm2SetName;  // its name, handed to the chart-of-accounts window
extern QString SelectKm2Where;    // appended to the list's SQL, e.g. " Where (sx=9)"
extern bool SelectKm2Reload;      // the next showing reopens the list (and clears this)
extern int SelectKm2MaxLevel;     // above 4 rows are taller and names wrap
// When set, the next showing starts afresh: filtered by this text (empty:
// the whole list), on the first row. The showing clears it.
extern std::optional<QString> SelectKm2StartText;
// Results.
extern bool SelectKm2Picked;
extern DbQuery SelectKm2DataSet;  // after a choice it stands on the chosen account
// The chart-of-accounts window opened from the picker works on this set.
extern QString SelectKm2SetupSetName;
extern bool SelectKm2SetupUsed;       // the chart was used; voucher entry reads it when saving
extern bool SelectKm2RefreshPending;  // the chart was used; voucher entry re-reads its voucher
// Grid position of the last choice, and the filter text it was made under:
// a showing with another list starts at its first row.
extern int SelectKm2LastTopRow;
extern int SelectKm2LastRow;
extern QString SelectKm2LastInput;

class TfrmSelectKm2 : public FormDialog {
  Q_OBJECT
 public:
  // Set while the guided demonstration runs: no first-use help.
  static bool DemoRunning;

  explicit TfrmSelectKm2(QWidget* parent = nullptr);
  ~TfrmSelectKm2() override;

  // Shows the picker modally; after the chart-of-accounts window it shows
  // again until the user confirms or cancels.
  int exec() override;

  QLabel* Label1 = nullptr;
  QLineEdit* txtInput = nullptr;
  QLabel* Label2 = nullptr;
  StringGrid* StringGrid1 = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnSet = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* lblMemo = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FormClose() override;

 private:
  void FormShow();
  void txtInputChange();
  void txtInputEnter();
  void btnConfirmClick();
  void btnCancelClick();
  void btnSetClick();
  void btnHelpClick();
  void setHelpShown(bool shown);
  // Opens the chart-of-accounts window while the picker is hidden.
  void RunAccountSetup();
  void FillGrid();
  void ApplyRowHeights();
  void FitColumnsToCodes();
  void GridToInput();
  // Into the grid from the input box by key (PageDown, Up, Right or Down).
  void InputToGrid(int key);
  int TopRow() const;
  void SetTopRow(int row);

  int m_designWidths[6] = {};  // the column widths as designed and fitted to the screen
  QString m_imeSelectKJ;
  bool m_firstKeyExisted = false;
  bool m_helpShown = false;
  bool m_inExec = false;
  bool m_setupPending = false;
  int m_gridKeyDown = 0;  // Enter or Escape pressed in the grid, acted on at its release
};

// frmSelectKm2, created when it does not exist.
TfrmSelectKm2* SelectKm2Form();
