#pragma once
// Voucher numbers of the entry window without widgets: the month's highest
// number, the number a new voucher gets, the number checks of a save, moving
// a month's numbers up or down, a number changed onto another voucher (swap,
// insert before, merge) and deleting a voucher. Every change runs in one
// transaction: a failure leaves the month as it was.

#include <QString>
#include <optional>

#include "vouchers/PzSrSave.h"

namespace pzsr {

// The row of Pzh_YMPzhSum (year, month, pzhMax, pzh2Max, pzhSum) for one
// month, with the month's filter inside both of its groupings: filtered
// outside, the saved query groups every month of the file first, which made
// each move to the next voucher of a large set take a tenth of a second.
QString MonthSummarySql(int year, int month);

// The month's highest number as year, month and pzhMax; no row when the
// month has no voucher. The maximum is one step down the (year, month, pzh)
// index and the outer rows those of one voucher, so the month's lines are
// never read.
QString MonthLastNumberSql(int year, int month);

// The year, month and pzh of the set's last voucher; no row without one.
// Each maximum is one step down the same index.
QString SetLastNumberSql();

// pzhMax of Pzh_YMPzhSum for the month; nothing when the month has no
// voucher. *ok false (after the data layer's message) when it cannot be read.
std::optional<int> MonthMaxNumber(const QString& dbName, int year, int month, bool* ok = nullptr);

// The number 新增一笔 proposes: with no voucher in the month the shown one;
// at or above the highest number the shown one + 1; below it the shown one,
// and the user is asked whether the new voucher goes in before it.
struct NewNumberProposal {
  int number = 1;
  bool askInsert = false;
};
NewNumberProposal ProposeNewNumber(std::optional<int> monthMax, int shown);
// The question of 新增一笔 for a shown number below the month's highest.
QString InsertBeforeQuestion(int number);

// Some line of the month carries the number.
bool VoucherNumberTaken(const QString& dbName, int year, int month, int number);

// The number checks of a save, after the header checks.
enum class NumberStep { Stop, Write, Collision };
struct NumberPlan {
  NumberStep step = NumberStep::Stop;
  int insertAt = 0;  // add: the new voucher goes in before this number
};
// Add: a taken number asks whether the voucher goes in before it (no
// question when 新增一笔 already chose that for this number). Modify: a
// number changed onto another voucher is refused when the year, month, day,
// attachments or a line changed too, else goes to the collision dialog; a
// changed key or day or attachment count marks every line.
NumberPlan PlanVoucherNumber(const QString& dbName, EntryState state, const HeaderNumbers& h,
                             const VoucherHeader& start, LineGrid& grid, int pendingInsertAt);

enum class ShiftResult { NoLines, Shifted, Failed };
// Direction 0: every number of the month from Number on + 1; 1: − 1.
ShiftResult ShiftVoucherNumbers(const QString& dbName, int year, int month, int number, int direction);

// The collision dialog's choices.
enum CollisionChoice { CollisionSwap = 0, CollisionInsert = 1, CollisionMerge = 2, CollisionCancelled = 9 };
// Applies a choice for the voucher OldNumber whose number was changed to
// NewNumber; false after a message when it could not be written.
[[nodiscard]] bool ApplyNumberCollision(const QString& dbName, int year, int month, int oldNumber,
                                        int newNumber, int choice);

// Deletes every line of the voucher; false after a message.
[[nodiscard]] bool DeleteVoucherLines(const QString& dbName, int year, int month, int number);

}  // namespace pzsr
