#pragma once
// Entry points of the voucher tools that work on whole vouchers, for the
// voucher entry window's shortcut menu. Each one hands the entry window's
// account set and header to its tool window, shows it modally, frees it and
// brings the entry window up to date afterwards. The caller has checked the
// menu item's rights and the entry state (browse) and that a set is chosen.

class TfrmPzSr;

// Copy or move vouchers from elsewhere (mode 1 another installation, 2 another
// set of this installation, 3 this set). After a copy the entry window shows
// the first copied number of the target month. True when vouchers were copied.
bool RunCopyVouchersFromElsewhere(TfrmPzSr* entry, int mode);

// Voucher number, day and attachment editing. True when changes were written;
// the entry window then reloads and shows its voucher.
bool RunModifyVoucherNumbers(TfrmPzSr* entry);

// Renumbering a month by date. True when it ran; the entry window then
// reloads and shows its voucher.
bool RunRenumberByDate(TfrmPzSr* entry);

// Batch deletion of a range of numbers of one month, after the dialog's
// confirmation; the entry window then reloads and shows its voucher. True
// when the deletion ran.
bool RunBatchDelete(TfrmPzSr* entry);
