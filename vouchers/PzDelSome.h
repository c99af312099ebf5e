#pragma once
// Batch deletion of a range of voucher numbers of one month: what the
// deletion needs (how many vouchers, which rights, whether period-end
// vouchers are among them) and the deletion itself in one transaction.

#include <QList>
#include <QString>

namespace delsome {

struct Range {
  int year = 0, month = 0, first = 0, last = 0;
};

// "(year=Y) and (month=M) and (pzh>=P1) and (pzh<=P2)".
QString RangeCondition(const Range& r);

struct Plan {
  int vouchers = 0;        // distinct numbers in the range
  QList<int> rights;       // group-50 rights, in the order they are checked
  bool automatic = false;  // a voucher made by the period end is among them
};

// Deleting the operator's own voucher needs 55 in a closed month (before the
// bookkeeping month), else 54; another operator's 57 or 56. A voucher is the
// operator's own when its first line's preparer is operatorName. Throws
// jetdb::Error.
Plan PlanDelete(const QString& db, const Range& r, int bookYear, int bookMonth, const QString& operatorName);

// Deletes every line of the range in one transaction; the number of lines
// deleted. Throws jetdb::Error; the month is then as it was.
int DeleteVouchers(const QString& db, const Range& r);

}  // namespace delsome
