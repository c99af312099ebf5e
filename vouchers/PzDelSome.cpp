#include "vouchers/PzDelSome.h"

#include <set>

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Transaction.h"

namespace delsome {

namespace {

jetdb::ConnectionPtr openDb(const QString& name) {
  const QString path = DbFilePath(name);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

}  // namespace

QString RangeCondition(const Range& r) {
  return QStringLiteral("(year=%1) and (month=%2) and (pzh>=%3) and (pzh<=%4)")
      .arg(r.year)
      .arg(r.month)
      .arg(r.first)
      .arg(r.last);
}

Plan PlanDelete(const QString& db, const Range& r, int bookYear, int bookMonth, const QString& operatorName) {
  Plan plan;
  const bool closed = ComparePeriods(bookYear, bookMonth, r.year, r.month, false) < 0;
  jetdb::Dataset q;
  q.setConnection(openDb(db));
  q.setSql(QStringLiteral("select pzh,XhInPzh,id,zdRen,IsAuto from pzGL where ") + RangeCondition(r) +
           QStringLiteral(" order by pzh,XhInPzh,id"));
  q.open();
  std::set<qlonglong> seen;
  for (q.first(); !q.eof(); q.next()) {
    if (!seen.insert(q.fieldByName(QStringLiteral("pzh")).asInteger()).second) continue;
    // A voucher's first line decides, as the entry window's deletion does.
    const bool own = q.fieldByName(QStringLiteral("zdRen")).asString() == operatorName;
    const int right = own ? (closed ? 55 : 54) : (closed ? 57 : 56);
    if (!plan.rights.contains(right)) plan.rights << right;
    plan.automatic = plan.automatic || q.fieldByName(QStringLiteral("IsAuto")).asBoolean();
  }
  plan.vouchers = int(seen.size());
  return plan;
}

int DeleteVouchers(const QString& db, const Range& r) {
  const jetdb::ConnectionPtr conn = openDb(db);
  jetdb::Transaction tx(*conn);
  const int n = conn->execute(QStringLiteral("DELETE * FROM pzGL WHERE ") + RangeCondition(r));
  tx.commit();
  return n;
}

}  // namespace delsome
