#include "vouchers/PzModiPzh.h"

#include <QDate>
#include <QHash>

#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Transaction.h"

namespace modipzh {

namespace {

jetdb::ConnectionPtr openDb(const QString& name) {
  const QString path = DbFilePath(name);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

const QString kGap = QStringLiteral("断号");

}  // namespace

QList<Row> LoadMonth(const QString& db, int year, int month, Mode mode) {
  jetdb::Dataset q;
  q.setConnection(openDb(db));
  q.setSql(QStringLiteral(
               " SELECT a.*, b.zy,b.jfje,b.dfje,b.zdRen FROM (SELECT year, month, pzh, min(day) as day1,"
               "min(fjs) as fjs1, min(id) AS min_id FROM pzGL  WHERE (year=%1) and (month=%2) "
               " GROUP BY year, month, pzh ) AS a LEFT JOIN pzGL AS b  ON a.min_id=b.id order by a.pzh")
               .arg(year)
               .arg(month));
  q.open();
  QList<Row> rows;
  qlonglong previous = 0;
  for (q.first(); !q.eof(); q.next()) {
    const qlonglong n = q.fieldByName(QStringLiteral("pzh")).asInteger();
    if (n != previous + 1) {
      Row gap;
      gap.gap = true;
      gap.number = kGap;
      if (mode == Numbers) gap.present = kGap;
      rows << gap;
    }
    previous = n;
    Row r;
    r.year = q.fieldByName(QStringLiteral("year")).asString();
    r.month = q.fieldByName(QStringLiteral("month")).asString();
    r.number = QString::number(n);
    r.present = mode == Numbers ? r.number
                : mode == Days  ? q.fieldByName(QStringLiteral("day1")).asString()
                                : q.fieldByName(QStringLiteral("fjs1")).asString();
    r.zy = q.fieldByName(QStringLiteral("zy")).asString();
    r.zdRen = q.fieldByName(QStringLiteral("zdRen")).asString();
    rows << r;
  }
  return rows;
}

QString Validate(Mode mode, int year, int month, int bookYear, int bookMonth, QList<Row>& rows) {
  if (mode == Numbers && ComparePeriods(bookYear, bookMonth, year, month, true) < -1)
    return QStringLiteral(
        "凭证号最早只能修改到记账年月的前一个月，或记账年月以后的月份！\r\r本账套的 [记账年月] "
        "请见左上角账套名称下方显示。");
  bool anyVoucher = false;
  for (Row& r : rows) {
    r.merged.clear();
    if (r.gap) r.newValue.clear();
    anyVoucher = anyVoucher || !r.gap;
  }
  if (!anyVoucher) return QStringLiteral("非法！");
  for (int i = 0; i < rows.size(); ++i)
    if (!rows[i].gap && rows[i].present == rows[i].newValue)
      return QStringLiteral("新旧一样，等于没改！请见第 ") + QString::number(i + 1) + QStringLiteral(" 行");
  bool anyNew = false;
  for (Row& r : rows) {
    if (r.gap) continue;
    const QString t = r.newValue.trimmed();
    if (t.isEmpty()) {
      r.newValue.clear();
      continue;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    const int value = ok ? v : 0;
    if (value < 0 || (value == 0 && mode != Attachments))
      r.newValue.clear();
    else
      r.newValue = QString::number(value);
    anyNew = anyNew || !r.newValue.isEmpty();
  }
  if (!anyNew) return QStringLiteral("没有更改！");
  const int lastDay = QDate(year, month, 1).daysInMonth();
  for (int i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.newValue.isEmpty()) continue;
    const int v = r.newValue.toInt();
    const QString row = QString::number(i + 1);
    if (mode == Days && v > lastDay)
      return QStringLiteral("新的[ 日 ]：") + r.newValue + QStringLiteral(" 太大\r") + QStringLiteral("\r") +
             QStringLiteral("请见第 ") + row + QStringLiteral(" 行") + QStringLiteral("\r") +
             QStringLiteral("\r") + QString::number(year) + QStringLiteral("年") + QString::number(month) +
             QStringLiteral("月的最大日期为：") + QString::number(lastDay);
    if (mode != Days && v > 9999)
      return (mode == Numbers ? QStringLiteral("新的凭证号：") : QStringLiteral("新的附件数：")) +
             r.newValue + QStringLiteral(" 太大\r") + QStringLiteral("\r") + QStringLiteral("请见第 ") + row +
             QStringLiteral(" 行");
  }
  if (mode != Numbers) return {};
  for (int a = 0; a < rows.size(); ++a) {
    if (rows[a].newValue.isEmpty()) continue;
    for (int b = a + 1; b < rows.size(); ++b)
      if (rows[b].newValue == rows[a].newValue)
        return QStringLiteral("两个新号重复：") + rows[a].newValue + QStringLiteral("\r") +
               QStringLiteral("\r") + QStringLiteral("请见第 ") + QString::number(a + 1) +
               QStringLiteral(" 行与第 ") + QString::number(b + 1) + QStringLiteral(" 行");
  }
  for (Row& r : rows)
    if (!r.gap) r.merged = r.newValue.isEmpty() ? r.number : r.newValue;
  for (int a = 0; a < rows.size(); ++a) {
    if (rows[a].gap) continue;
    for (int b = a + 1; b < rows.size(); ++b)
      if (!rows[b].gap && rows[b].merged == rows[a].merged)
        return QStringLiteral(" 第 ") + QString::number(a + 1) + QStringLiteral(" 行与第 ") +
               QString::number(b + 1) + QStringLiteral(" 行，新、旧重号！") + QStringLiteral("\r") +
               QStringLiteral("\r") + QStringLiteral("都是：") + rows[a].merged;
  }
  return {};
}

void Write(const QString& db, int year, int month, Mode mode, const QList<Row>& rows) {
  const jetdb::ConnectionPtr conn = openDb(db);
  jetdb::Transaction tx(*conn);
  const QString where = QStringLiteral("(year=%1) and (month=%2)").arg(year).arg(month);
  if (mode == Numbers) {
    QHash<qlonglong, qlonglong> renumber;
    for (const Row& r : rows)
      if (!r.gap && !r.newValue.isEmpty()) renumber.insert(r.number.toLongLong(), r.newValue.toLongLong());
    // Every line's new number comes from its old one as read, so exchanges and
    // chains of numbers never meet halfway.
    jetdb::Dataset lines;
    lines.setConnection(conn);
    lines.setSql(QStringLiteral(" SELECT id,year,month,pzh FROM pzGL  WHERE ") + where +
                 QStringLiteral(" ORDER BY pzh,id"));
    lines.open();
    for (lines.first(); !lines.eof(); lines.next()) {
      const auto to = renumber.constFind(lines.fieldByName(QStringLiteral("pzh")).asInteger());
      if (to == renumber.constEnd()) continue;
      lines.edit();
      lines.fieldByName(QStringLiteral("pzh")).setAsInteger(*to);
      lines.post();
    }
  } else {
    const QString column = mode == Days ? QStringLiteral("day") : QStringLiteral("fjs");
    for (const Row& r : rows) {
      if (r.gap || r.newValue.isEmpty()) continue;
      conn->execute(QStringLiteral("UPDATE pzGL SET [%1] = %2 WHERE ")
                        .arg(column, QString::number(r.newValue.toInt())) +
                    where + QStringLiteral(" and (pzh=%1)").arg(r.number.toLongLong()));
    }
  }
  tx.commit();
}

}  // namespace modipzh
