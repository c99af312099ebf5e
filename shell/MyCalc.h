#pragma once
// The calculator: a column of lines, each a number or a four-operations
// expression, added up and sent to where the user pressed "=". Made once by
// its first caller into frmCalc and only hidden when it closes, so its lines
// wait for the next use until the user clears them.
//
//   if (!frmCalc) frmCalc = new TfrmCalc(this);
//   CalcPzSr = {StringGrid1, [this](int c, int r, const QString& v) { StringGrid1SetEditText(c, r, v); },
//               [this] { m_modified = true; }};
//   CalcTarget = 0;
//   frmCalc->exec();
//
// A caller of target 9 clears CalcSent first and copies edtJG when CalcSent
// is set afterwards; a caller starting afresh empties CalcResultText,
// CalcErrorText and edtJG.

#include <QPointer>
#include <functional>

#include "foundation/widgets/FormKit.h"

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StringGrid;
class CalcCellDelegate;

// Where target 0 sends: the voucher entry window's line grid (the current
// cell on the debit column 4 or the credit column 5), its cell handler run
// after the calculator wrote the cell, and its changed flag.
struct CalcVoucherGrid {
  QPointer<StringGrid> StringGrid1;
  std::function<void(int ACol, int ARow, const QString& Value)> SetEditText;
  std::function<void()> SetModified;
};

// Where targets 1 and 2 send: the line dialog's quantity and amount.
struct CalcLineDialog {
  QPointer<QLineEdit> edtSL;
  QPointer<QLineEdit> edtJE;
};

class TfrmCalc : public FormDialog {
  Q_OBJECT
 public:
  explicit TfrmCalc(QWidget* parent = nullptr);
  ~TfrmCalc() override;

  StringGrid* StringGrid1 = nullptr;
  QGroupBox* pnlSm = nullptr;  // 说明区
  QPlainTextEdit* mem_sm = nullptr;
  QPushButton* btnClear = nullptr;
  QLabel* lblJG = nullptr;
  QLineEdit* edtJG = nullptr;
  QPushButton* btnSend = nullptr;

  void btnClearClick();
  void btnSendClick();

 public Q_SLOTS:
  // Escape and the close box hide the window without sending.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CalcCellDelegate;
  void FormShow();
  // Every line's result and the total, after each change of a cell.
  void Recalc();
  void onItemChanged(int col);
  // The grid's keys, in the grid or in its cell editor; true when handled.
  bool StringGrid1Key(QKeyEvent* event);
  void enterOrDown(bool enter);
  void renumberRows();
  void moveTo(int row, int col);
  QString inputOf(int row) const;
  void finishEditing();

  CalcCellDelegate* m_delegate = nullptr;
  bool m_recalculating = false;
};

// The calculator once made; cleared when it is freed.
extern QPointer<TfrmCalc> frmCalc;
// 0 the voucher grid, 1 the line dialog's quantity, 2 its amount, 9 the
// caller's own; any other value only calculates.
extern int CalcTarget;
// Set when the total was sent (also for target 9, where nothing is written).
extern bool CalcSent;
// The total's text and the reason it cannot be sent, of the last calculation.
extern QString CalcResultText;
extern QString CalcErrorText;
// Filled by the windows that open the calculator for targets 0, 1 and 2.
extern CalcVoucherGrid CalcPzSr;
extern CalcLineDialog CalcPzSr2;

// The calculator of the book and output windows, which only calculates
// (target 3): made with owner when there is none, shown without waiting.
void ShowCalculator(QWidget* owner);
// A figure put onto the open calculator's tape: into its last line, a line
// added and made current, the lines renumbered, the calculator shown. False
// (and nothing done) when there is no calculator or text is no number.
bool AppendToCalcTape(const QString& text);

// Shown when the lines hold an error and the user sends.
extern const char* const CalcSendErrorText;
