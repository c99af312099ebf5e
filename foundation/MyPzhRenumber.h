#pragma once
// Voucher renumbering: the vouchers of one month get the numbers 1 to n,
// either in the order of their present numbers or by day. Called by the
// voucher tools (by day), by period end and by the data check (by number).

#include <QString>

#include "platform/db/Connection.h"

// Renumbers the vouchers of Year and Month in the account set's database
// DbName. With ByDate the vouchers are ordered by day (a voucher's earliest
// line day), ties keeping their number order; without it by their present
// numbers. Only the numbers of lines that change are written; day, line order
// and budget number stay. The whole month is rewritten in one transaction:
// an error leaves it as it was.
//
// True when a rewriting pass ran; false when the month has no voucher or,
// without ByDate, its numbers already run 1, 2, …, n. Database errors (the
// file cannot be opened, a write is refused) throw jetdb::Error for the
// caller to report.
bool RenumberVouchers(const QString& DbName, int Year, int Month, bool ByDate);
// The same on an open connection; inside its open transaction the pass is
// a savepoint of it, so the caller's commit keeps it or its rollback undoes it.
bool RenumberVouchersOn(const jetdb::ConnectionPtr& db, int Year, int Month, bool ByDate);
