#pragma once
// What the voucher entry window checks and writes when a voucher is saved,
// without widgets: the rights of voucher entry, the header checks, the check
// of the whole voucher over the grid's lines and the writing of the lines
// into pzGL. Messages and questions go through the message facade.
//
// The grid is handed over as texts, the lines of vouchers/PzSrLines.h.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/AmountText.h"
#include "vouchers/PzSrLines.h"

namespace pzsr {

// Row 0 the heading row, rows 1..n the lines.
using LineGrid = QList<Line>;

enum class EntryState { Browse = 0, Add = 1, Modify = 3 };
enum class VoucherAction { Add, Modify, Delete };

// A voucher month before the bookkeeping month is closed.
bool IsClosedMonth(int jzYear, int jzMonth, int year, int month);
// The item of group 50 that the action needs: add 52/53, modify own 58/59,
// another's 60/61, delete own 54/55, another's 56/57 (open/closed month).
int VoucherRightItem(VoucherAction action, bool own, bool closed);
// HasRight(50, item); the refusal shows its own message.
bool CheckVoucherRight(VoucherAction action, bool own, bool closed);
// A voucher is the operator's own when its preparer is the operator.
bool IsOwnVoucher(const QString& preparer);

// The five edits of the header as typed.
struct VoucherHeader {
  QString year, month, day, number, fjs;
};
// The header as numbers, once checked.
struct HeaderNumbers {
  int year = 0, month = 0, day = 0, number = 0, fjs = 0;
};
struct SetPeriods {
  int beginYear = 0, beginMonth = 0, jzYear = 0, jzMonth = 0;
};

// The header as integers; nothing when a field is empty or not an integer
// (year 1..9999, month 1..12, day 1..31, attachments 0 up, number any).
std::optional<HeaderNumbers> ParseHeader(const VoucherHeader& header);

struct SaveCheckInput {
  EntryState state = EntryState::Add;
  VoucherHeader header;   // an empty attachment count becomes "0"
  VoucherHeader start;    // the header at modify start
  QString preparer;       // zdRen of the loaded voucher
  bool modified = false;  // the window's flag; set here when the header or a mark says so
  SetPeriods set;
};

// The checks of a save before the voucher number is looked at, in order:
// the empty header, the rights (moving a voucher to another month needs the
// stricter right of both months), nothing modified, the day, the start
// month, the questions for a later or a closed month, the number. Nothing
// after a message or a No.
std::optional<HeaderNumbers> CheckSaveHeader(SaveCheckInput& in, const LineGrid& grid);

bool AnyLineMarked(const LineGrid& grid);
void MarkAllLines(LineGrid& grid);
// The grid holds one line and it has no account.
bool IsSingleEmptyLine(const LineGrid& grid);

// Why the text of an amount cell (row, ColJfJe or ColDfJe) cannot stand, or
// empty: text that is no number once cleaned (foundation/AmountText.h:
// separators, blanks, full-width digits) gets the save's illegal-character
// message, an amount that would not keep its cents the illegal-number one.
// While typing, a number half typed ("-", "12.") passes.
QString AmountCellRefusal(const QString& text, int row, int col, bool typing);

struct CellPos {
  int row = 0, col = 0;
};

struct ValidateInput {
  EntryState state = EntryState::Add;
  int setKind = 0;
  bool multiDebitCreditWarning = true;  // [RunParams] ShowMultiJD is "0" or missing
  // The account of the code is a money account (hb).
  std::function<bool(const QString& code)> isMoneyAccount;
};

// The check of the whole voucher; false after a message, with the cell the
// cursor goes to. Cleaned and rounded cells and their marks stay in grid.
bool ValidateVoucher(LineGrid& grid, const ValidateInput& in, CellPos* cursor);

// Which preparer dialog, if any, was confirmed for the voucher.
enum class PreparerDialog { None, ThisVoucher, Other };

struct WriteRequest {
  QString dbName;
  EntryState state = EntryState::Add;
  HeaderNumbers header;
  // Modify: the voucher as it was loaded.
  int oldYear = 0, oldMonth = 0, oldNumber = 0;
  // Add: the numbers of the month from this one on move up by one first
  // (the new voucher goes in before them); 0 for none.
  int insertAt = 0;
  PreparerDialog preparerDialog = PreparerDialog::None;
  QString preparer, reviewer, poster, supervisor;
};

// Writes the voucher in one transaction: in add state every line is
// appended; in modify state the stored lines that no grid line holds are
// deleted, lines without id appended and marked lines rewritten. False after
// a message; then nothing is written. A line holding a text that is no
// number where a number belongs is refused before anything is written.
[[nodiscard]] bool WriteVoucher(const WriteRequest& request, const LineGrid& grid);

}  // namespace pzsr
