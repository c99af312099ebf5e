#pragma once
// The signature names of vouchers without the window: the line that shows
// the names to be written, and their rewriting over a range of voucher
// numbers of a month. The range rewriting changes the supervisor, poster and
// reviewer only: who prepared a voucher stays as it was.

#include <QString>

namespace pzsign {

// supervisor、poster、reviewer；　　当前操作员为：〖preparer〗, an empty name as "（无）".
QString NamesLine(const QString& supervisor, const QString& poster, const QString& reviewer,
                  const QString& preparer);

// The statement for the range; empty when a year, month or number is not a number.
QString RangeUpdateSql(const QString& supervisor, const QString& poster, const QString& reviewer,
                       const QString& year, const QString& month, const QString& first, const QString& last);

// Runs it in one transaction; false (nothing changed) on any failure.
bool RewriteRange(const QString& db, const QString& supervisor, const QString& poster,
                  const QString& reviewer, const QString& year, const QString& month, const QString& first,
                  const QString& last);

}  // namespace pzsign
