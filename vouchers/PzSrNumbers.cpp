#include "vouchers/PzSrNumbers.h"

#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

namespace pzsr {

namespace {

QString monthWhere(int year, int month) {
  return QStringLiteral("(year=%1) and (month=%2)").arg(year).arg(month);
}

QString moveSql(int year, int month, int from, int to) {
  return QStringLiteral(" UPDATE pzGL SET [pzh]=%1 WHERE ").arg(to) + monthWhere(year, month) +
         QStringLiteral(" and (pzh=%1)").arg(from);
}

void shiftOn(jetdb::Connection& db, int year, int month, int number, int direction) {
  db.execute(QStringLiteral("UPDATE pzGL SET [pzh]=[pzh]%1 WHERE ").arg(direction == 0 ? "+1" : "-1") +
             monthWhere(year, month) + QStringLiteral(" and (pzh>=%1)").arg(number));
}

// A number no line of the month carries: below every stored one and below 0.
int spareNumber(const jetdb::ConnectionPtr& db, int year, int month) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select min(pzh) as lowest from pzGL where ") + monthWhere(year, month));
  q.open();
  const jetdb::Field f = q.fieldByName(QStringLiteral("lowest"));
  const qlonglong lowest = f.isNull() ? 0 : f.asInteger();
  const qlonglong spare = std::min<qlonglong>(lowest, 0) - 1;
  if (spare < -32768) throw jetdb::Error(QStringLiteral("凭证号超出范围。"));
  return int(spare);
}

}  // namespace

QString MonthSummarySql(int year, int month) {
  const QString where = monthWhere(year, month);
  return QStringLiteral(
             "SELECT a.year, a.month, a.pzhMax, a.pzh2Max, b.pzhSum FROM (SELECT year, month, max(pzh) AS "
             "pzhMax, max(pzh2) AS pzh2Max FROM pzGL WHERE %1 GROUP BY year, month) AS a LEFT JOIN (SELECT "
             "year, month, count(*) AS pzhSum FROM (SELECT DISTINCT year, month, pzh FROM pzGL WHERE %1) AS "
             "c "
             "GROUP BY year, month) AS b ON (a.year=b.year) And (a.month=b.month)")
      .arg(where);
}

QString MonthLastNumberSql(int year, int month) {
  const QString where = monthWhere(year, month);
  return QStringLiteral(
             "SELECT [year], [month], [pzh] AS pzhMax FROM pzGL WHERE %1 AND ([pzh]=(SELECT max([pzh]) "
             "FROM pzGL WHERE %1)) GROUP BY [year], [month], [pzh]")
      .arg(where);
}

QString SetLastNumberSql() {
  const QString year = QStringLiteral("(SELECT max([year]) FROM pzGL)");
  const QString month = QStringLiteral("(SELECT max([month]) FROM pzGL WHERE [year]=%1)").arg(year);
  const QString pzh =
      QStringLiteral("(SELECT max([pzh]) FROM pzGL WHERE ([year]=%1) AND ([month]=%2))").arg(year, month);
  return QStringLiteral(
             "SELECT [year], [month], [pzh] FROM pzGL WHERE ([year]=%1) AND ([month]=%2) AND ([pzh]=%3) "
             "GROUP BY [year], [month], [pzh]")
      .arg(year, month, pzh);
}

std::optional<int> MonthMaxNumber(const QString& dbName, int year, int month, bool* ok) {
  DbQuery q;
  if (ok) *ok = false;
  if (!OpenQuery(q, dbName, MonthLastNumberSql(year, month))) return std::nullopt;
  if (ok) *ok = true;
  std::optional<int> max;
  try {
    if (!q->isEmpty()) max = int(q->fieldByName(QStringLiteral("pzhMax")).asInteger());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    if (ok) *ok = false;
  }
  CloseQuery(q, true);
  return max;
}

NewNumberProposal ProposeNewNumber(std::optional<int> monthMax, int shown) {
  if (!monthMax) return {shown, false};
  if (shown < *monthMax) return {shown, true};
  return {shown + 1, false};
}

QString InsertBeforeQuestion(int number) {
  return QStringLiteral("选择 Yes，则：在当前号：") + QString::number(number) +
         QStringLiteral("号前插入新凭证，") + QStringLiteral("\n\n") +
         QStringLiteral("　　　　　　　并将所有后续凭证号后移一位；") + QStringLiteral("\n\n") +
         QStringLiteral("选择 No ，则：自己输入所要增加的凭证号。");
}

bool VoucherNumberTaken(const QString& dbName, int year, int month, int number) {
  return QueryRecordCount(dbName,
                          QStringLiteral("select id from pzGL where year = %1 and month = %2 and pzh = %3")
                              .arg(year)
                              .arg(month)
                              .arg(number)) > 0;
}

NumberPlan PlanVoucherNumber(const QString& dbName, EntryState state, const HeaderNumbers& h,
                             const VoucherHeader& start, LineGrid& grid, int pendingInsertAt) {
  if (state == EntryState::Add) {
    if (!VoucherNumberTaken(dbName, h.year, h.month, h.number)) return {NumberStep::Write, 0};
    if (pendingInsertAt == h.number) return {NumberStep::Write, h.number};
    if (!AskYesNo(QStringLiteral("该凭证号（") + QString::number(h.year) + QStringLiteral(".") +
                  QString::number(h.month) + QStringLiteral("#") + QString::number(h.number) +
                  QStringLiteral("）已经存在！你可以：") + QStringLiteral("\n\n") +
                  QStringLiteral("选择 Yes，则：插在原来的该号凭证的前面") + QStringLiteral("\n\n") +
                  QStringLiteral("　　　　　　　并将所有后续凭证号后移；") + QStringLiteral("\n\n") +
                  QStringLiteral("选择 No ，则：重新输入凭证号再保存。")))
      return {NumberStep::Stop, 0};
    return {NumberStep::Write, h.number};
  }

  const auto changed = [](int now, const QString& then) { return QString::number(now) != then.trimmed(); };
  const bool y = changed(h.year, start.year), m = changed(h.month, start.month),
             n = changed(h.number, start.number), d = changed(h.day, start.day),
             f = changed(h.fjs, start.fjs);
  const bool l = AnyLineMarked(grid);
  if (y || m || n) {
    if (VoucherNumberTaken(dbName, h.year, h.month, h.number)) {
      const QString head = QStringLiteral("你要将") + start.year.trimmed() + QStringLiteral("年") +
                           start.month.trimmed() + QStringLiteral("月") + start.number.trimmed() +
                           QStringLiteral("号凭证改为：");
      if (y || m) {
        ShowMessage(head + QString::number(h.year) + QStringLiteral("年") + QString::number(h.month) +
                    QStringLiteral("月") + QString::number(h.number) + QStringLiteral("号，") +
                    QStringLiteral("\r") + QStringLiteral("但目标凭证号已经存在，不允许更改！"));
        return {NumberStep::Stop, 0};
      }
      if (d || f || l) {
        ShowMessage(head + QString::number(h.number) + QStringLiteral("号，") + QStringLiteral("\r") +
                    QStringLiteral("但目标凭证号已经存在，不允许更改！") + QStringLiteral("\r") +
                    QStringLiteral("注：") + QStringLiteral("\r") +
                    QStringLiteral("若要对两号凭证进行互换、或前插，则：") + QStringLiteral("\r") +
                    QStringLiteral("只能更改凭证号，不能更改任何其他内容才行！"));
        return {NumberStep::Stop, 0};
      }
      return {NumberStep::Collision, 0};
    }
    MarkAllLines(grid);
  } else if (d || f) {
    MarkAllLines(grid);
  }
  return {NumberStep::Write, 0};
}

ShiftResult ShiftVoucherNumbers(const QString& dbName, int year, int month, int number, int direction) {
  DbConnection db;
  if (!OpenDbConnection(db, dbName)) return ShiftResult::Failed;
  try {
    jetdb::Transaction tx(*db);
    jetdb::Dataset lines;
    lines.setConnection(db);
    lines.setSql(QStringLiteral("select id,pzh from pzGL where year = %1 and month = %2 order by pzh")
                     .arg(year)
                     .arg(month));
    lines.open();
    if (lines.isEmpty()) return ShiftResult::NoLines;
    shiftOn(*db, year, month, number, direction);
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return ShiftResult::Failed;
  }
  return ShiftResult::Shifted;
}

bool ApplyNumberCollision(const QString& dbName, int year, int month, int oldNumber, int newNumber,
                          int choice) {
  if (choice == CollisionCancelled) return true;
  DbConnection db;
  if (!OpenDbConnection(db, dbName)) return false;
  try {
    jetdb::Transaction tx(*db);
    switch (choice) {
      case CollisionSwap: {
        // Lines that already carry 0 or a negative number stay out of it.
        const int spare = spareNumber(db, year, month);
        db->execute(moveSql(year, month, newNumber, spare));
        db->execute(moveSql(year, month, oldNumber, newNumber));
        db->execute(moveSql(year, month, spare, oldNumber));
        break;
      }
      case CollisionInsert: {
        shiftOn(*db, year, month, newNumber, 0);
        const int source = newNumber < oldNumber ? oldNumber + 1 : oldNumber;
        db->execute(moveSql(year, month, source, newNumber));
        break;
      }
      case CollisionMerge:
        db->execute(moveSql(year, month, oldNumber, newNumber));
        break;
      default:
        break;
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

bool DeleteVoucherLines(const QString& dbName, int year, int month, int number) {
  DbConnection db;
  if (!OpenDbConnection(db, dbName)) return false;
  try {
    jetdb::Transaction tx(*db);
    db->execute(QStringLiteral("DELETE FROM pzGL WHERE ") + monthWhere(year, month) +
                QStringLiteral(" and (pzh=%1)").arg(number));
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    return false;
  }
  return true;
}

}  // namespace pzsr
