#include "foundation/MyPzhRenumber.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "foundation/MyDBUtils.h"
#include "platform/db/Transaction.h"

namespace {

// A voucher's number as stored; a line without one (NULL) forms a voucher of
// its own that sorts first, as the database orders NULL.
using Number = std::optional<qlonglong>;

Number numberOf(jetdb::Dataset& q) {
  const jetdb::Field f = q.fieldByName(QStringLiteral("pzh"));
  if (f.isNull()) return std::nullopt;
  return f.asInteger();
}

void openOn(jetdb::Dataset& q, const jetdb::ConnectionPtr& db, const QString& sql) {
  q.setConnection(db);
  q.setSql(sql);
  q.open();
}

// Whether the month's distinct numbers, ascending, are exactly 1 … n.
bool alreadyNumbered(const jetdb::ConnectionPtr& db, const QString& where, bool* empty) {
  jetdb::Dataset numbers;
  openOn(numbers, db, QStringLiteral("select * from Pzh_YMPzhALL ") + where);
  *empty = numbers.isEmpty();
  qlonglong k = 1;
  for (numbers.first(); !numbers.eof(); numbers.next(), ++k)
    if (numberOf(numbers) != Number(k)) return false;
  return true;
}

struct Voucher {
  Number number;
  int day = 0;  // its earliest line day
};

}  // namespace

bool RenumberVouchers(const QString& DbName, int Year, int Month, bool ByDate) {
  const QString path = DbFilePath(DbName);
  SelectDbPassword(path);
  return RenumberVouchersOn(jetdb::Connection::open(path, DbPassword), Year, Month, ByDate);
}

bool RenumberVouchersOn(const jetdb::ConnectionPtr& db, int Year, int Month, bool ByDate) {
  // Check and rewrite see the same month: nobody writes in between.
  jetdb::Transaction pass(*db);

  const QString where = QStringLiteral("where (year = %1) and (month = %2)").arg(Year).arg(Month);
  if (!ByDate) {
    bool empty = true;
    if (alreadyNumbered(db, where, &empty) || empty) return false;
  }

  jetdb::Dataset lines;
  openOn(lines, db,
         (ByDate ? QStringLiteral("select id,year,month,day,pzh from pzGL ")
                 : QStringLiteral("select id,year,month,pzh from pzGL ")) +
             where +
             (ByDate ? QStringLiteral(" order by year,month,day,pzh")
                     : QStringLiteral(" order by year,month,pzh")));
  if (lines.isEmpty()) return false;

  // The vouchers in their new order. All lines of one voucher keep sharing
  // one number, even when their days differ.
  std::vector<Voucher> vouchers;
  std::map<Number, size_t> index;
  for (lines.first(); !lines.eof(); lines.next()) {
    const Number n = numberOf(lines);
    const int day = ByDate ? int(lines.fieldByName(QStringLiteral("day")).asInteger()) : 0;
    const auto [found, added] = index.try_emplace(n, vouchers.size());
    if (added)
      vouchers.push_back({n, day});
    else
      vouchers[found->second].day = std::min(vouchers[found->second].day, day);
  }
  std::stable_sort(vouchers.begin(), vouchers.end(), [](const Voucher& a, const Voucher& b) {
    return a.day != b.day ? a.day < b.day : a.number < b.number;
  });
  std::map<Number, qlonglong> renumbered;
  for (size_t k = 0; k < vouchers.size(); ++k) renumbered[vouchers[k].number] = qlonglong(k + 1);

  for (lines.first(); !lines.eof(); lines.next()) {
    const Number n = numberOf(lines);
    const qlonglong k = renumbered.at(n);
    if (n == Number(k)) continue;
    lines.edit();
    lines.fieldByName(QStringLiteral("pzh")).setAsInteger(k);
    lines.post();
  }
  pass.commit();
  return true;
}
