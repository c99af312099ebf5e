#include "vouchers/PzCopyReverse.h"

#include <QHash>
#include <QPair>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"

namespace pzcopyrev {

QString VoucherListSql(const QString& year) {
  return QStringLiteral(
             " SELECT a.*, b.zy,b.jfje,b.dfje,b.zdRen FROM (SELECT year, month, pzh, min(id) AS min_id "
             "FROM pzGL where (year=") +
         year + QStringLiteral(")") +
         QStringLiteral(" GROUP BY year, month, pzh ) AS a LEFT JOIN pzGL AS b ") +
         QStringLiteral(" ON a.min_id=b.id");
}

bool ReadVoucherLines(const QString& db, const QString& year, const QString& month, const QString& pzh,
                      QList<pztools::StoredLine>* out) {
  out->clear();
  QString y, m, n;
  if (!SqlNumberText(year, y) || !SqlNumberText(month, m) || !SqlNumberText(pzh, n)) return true;
  DbQuery q;
  if (!OpenQuery(q, db,
                 QStringLiteral("SELECT * FROM pzGL WHERE (year=") + y + QStringLiteral(") and (month=") + m +
                     QStringLiteral(") and (pzh=") + n + QStringLiteral(") ORDER BY XhInPzh")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      out->append(pztools::ReadStoredLine(*q, pztools::LineFields::Voucher));
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

bool SameSetFile(const QString& a, const QString& b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString AccountRefusal(const pztools::StoredLine& line, const pztools::AccountMap& target,
                       const QString& targetName) {
  const auto a = target.constFind(line.kjdm);
  if (a == target.constEnd())
    return QStringLiteral("要复制的凭证里面会计科目代码：") + line.kjdm + QStringLiteral("\r") +
           QStringLiteral("在目标账套里面不存在该科目！") + QStringLiteral("\r") +
           QStringLiteral("请先在【") + targetName + QStringLiteral("】里面补充该科目后再复制。");
  const int lineSx = int(jetdb::leadingNumber(line.kjsx));
  const int targetSx = int(jetdb::leadingNumber(a->sx));
  if (lineSx != targetSx)
    return QStringLiteral("要复制的凭证里面会计科目代码：") + line.kjdm + QStringLiteral(" 的属性为：") +
           AttributeName(lineSx, false) + QStringLiteral("\r") + QStringLiteral("但在【") + targetName +
           QStringLiteral("】里属性为：") + AttributeName(targetSx, false) + QStringLiteral("\r") +
           QStringLiteral("两者不一样，无法复制！");
  return {};
}

namespace {

struct ItemRow {
  QString bh, mc, py, wb, sx, dwmc, wbMC;
};

bool ReadItems(const QString& db, QHash<qlonglong, ItemRow>* out) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from fzkmGL"))) return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      auto f = [&q](const char* name) {
        const jetdb::Field fld = q->findField(QLatin1String(name));
        return fld.isValid() ? fld.asString() : QString();
      };
      out->insert(q->fieldByName(QStringLiteral("id")).asInteger(),
                  {f("bh"), f("mc"), f("py"), f("wb"), f("sx"), f("dwmc"), f("wbMC")});
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

QString Key(const ItemRow& r) { return r.bh.trimmed() + QLatin1Char('\t') + r.mc.trimmed(); }

QString Num(const QString& text) {
  QString out;
  return SqlNumberText(text.trimmed(), out) ? out : QStringLiteral("0");
}

}  // namespace

bool MapLinesToTarget(const QString& sourceDb, const QString& targetDb, const QString& targetName,
                      const pztools::AccountMap& targetAccounts, QList<pztools::StoredLine>* lines,
                      bool* itemsAdded) {
  if (itemsAdded) *itemsAdded = false;
  for (const pztools::StoredLine& l : *lines) {
    const QString refusal = AccountRefusal(l, targetAccounts, targetName);
    if (!refusal.isEmpty()) {
      ShowMessage(refusal);
      return false;
    }
  }
  QHash<qlonglong, ItemRow> source, target;
  if (!ReadItems(sourceDb, &source) || !ReadItems(targetDb, &target)) return false;
  QHash<QString, qlonglong> targetIds;
  for (auto it = target.constBegin(); it != target.constEnd(); ++it)
    if (!targetIds.contains(Key(it.value()))) targetIds.insert(Key(it.value()), it.key());

  // Items the target lacks, each once.
  QList<ItemRow> missing;
  QHash<QString, bool> seen;
  for (const pztools::StoredLine& l : *lines)
    for (const QString* id : {&l.fzdm1, &l.fzdm2}) {
      const qlonglong n = qlonglong(jetdb::leadingNumber(*id));
      if (n < 1) continue;
      const auto s = source.constFind(n);
      if (s == source.constEnd()) continue;
      const QString k = Key(s.value());
      if (!targetIds.contains(k) && !seen.contains(k)) {
        seen.insert(k, true);
        missing.append(s.value());
      }
    }
  if (!missing.isEmpty()) {
    try {
      DbConnection conn;
      if (!OpenDbConnection(conn, targetDb)) return false;
      jetdb::Transaction tx(*conn);
      for (const ItemRow& r : missing)
        conn->execute(QStringLiteral("INSERT INTO fzkmGL (bh, mc, py, wb, sx, dwmc, wbMC) VALUES (") +
                      Num(r.bh) + QStringLiteral(", ") + SqlQuoted(r.mc) + QStringLiteral(", ") +
                      SqlQuoted(r.py) + QStringLiteral(", ") + SqlQuoted(r.wb) + QStringLiteral(", ") +
                      Num(r.sx) + QStringLiteral(", ") + SqlQuoted(r.dwmc) + QStringLiteral(", ") +
                      SqlQuoted(r.wbMC) + QStringLiteral(")"));
      jetdb::Dataset ids;
      ids.setConnection(conn);
      ids.setSql(QStringLiteral("select id, bh, mc from fzkmGL"));
      ids.open();
      for (ids.first(); !ids.eof(); ids.next()) {
        ItemRow r;
        r.bh = ids.fieldByName(QStringLiteral("bh")).asString();
        r.mc = ids.fieldByName(QStringLiteral("mc")).asString();
        if (!targetIds.contains(Key(r)))
          targetIds.insert(Key(r), ids.fieldByName(QStringLiteral("id")).asInteger());
      }
      ids.close();
      tx.commit();
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), targetDb);
      return false;
    }
    if (itemsAdded) *itemsAdded = true;
  }
  for (pztools::StoredLine& l : *lines)
    for (QString* id : {&l.fzdm1, &l.fzdm2}) {
      const qlonglong n = qlonglong(jetdb::leadingNumber(*id));
      if (n < 1) continue;
      const auto s = source.constFind(n);
      // An item the source itself no longer has cannot be matched: none.
      *id =
          s == source.constEnd() ? QStringLiteral("0") : QString::number(targetIds.value(Key(s.value()), 0));
    }
  return true;
}

}  // namespace pzcopyrev
