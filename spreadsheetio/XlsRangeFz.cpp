#include "spreadsheetio/XlsRangeFz.h"

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"
#include "spreadsheetio/ImportChecks.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString Key(int bh, const QString& name) { return QString::number(bh) + QLatin1Char('\x1f') + name; }

RangeFzOutcome Refuse(const QString& message) {
  ShowMessage(message);
  return {};
}

QString Cell(const SheetRangeRow& row, int i) {
  return i < row.cells.size() ? row.cells.at(i).trimmed() : QString();
}

}  // namespace

const QList<RangeFzClass>& RangeFzClasses() {
  static const QList<RangeFzClass> list{{1, u("户头")}, {3, u("实物")},      {5, u("项目")},  {6, u("部门")},
                                        {7, u("单位")}, {13, u("固定资产")}, {9, u("摊提项")}};
  return list;
}

bool RangeFzLookup::load(const QString& dbName) {
  m_items.clear();
  try {
    jetdb::Dataset q;
    q.setConnection(importrun::OpenSetDb(dbName));
    q.setSql(QStringLiteral("select id,bh,mc from fzkmGL"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      m_items.insert(Key(int(q.fieldByName(QStringLiteral("bh")).asInteger()),
                         q.fieldByName(QStringLiteral("mc")).asString()));
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}

bool RangeFzLookup::exists(int bh, const QString& name) const { return m_items.contains(Key(bh, name)); }

QString RangeFzMark(const RangeFzLookup& lookup, int bh, const QString& name) {
  const QString n = name.trimmed();
  return n.isEmpty() || !lookup.exists(bh, n) ? QStringLiteral("*") : QString();
}

RangeFzOutcome FillItemsFromRange(const RangeFzRequest& rq, RangeFzLookup& lookup) {
  const QString pickClass = u("请先选择要存入的辅助科目类别[单位、实物、、、]！");
  if (!rq.workbookChosen) return Refuse(u("请先选择一个外部的 Excel文件！"));
  if (rq.classIndex < 0 || rq.classIndex >= RangeFzClasses().size()) return Refuse(pickClass);
  if (!rq.selectionMade || rq.rows.isEmpty())
    return Refuse(u("至少应该选择一列，才能填入。具体含义请见界面上方的说明！"));
  const RangeFzClass cls = RangeFzClasses().at(rq.classIndex);
  const bool unitClass = RangeFzTakesUnit(cls.bh);
  if (!unitClass) {
    if (rq.unitOption) return Refuse(u("当勾选[有两列时为名称、计量单位]时，类别必须是[实物]或[固定资产]"));
    if (rq.selectedColumns > 1) return Refuse(u("类别不是[实物]或[固定资产]时，只能选择一列！"));
  } else {
    if (rq.selectedColumns > 2) return Refuse(u("类别是[实物]或[固定资产]时，最多只能选择两列！"));
    if (rq.selectedColumns == 1 && rq.unitOption)
      return Refuse(
          u("类别是[实物]或[固定资产]、\r且勾选了[有两列时为名称、计量单位]时，\r\r必须选择两列！"));
    if (rq.selectedColumns == 2 && !rq.unitOption)
      return Refuse(u(
          "类别是[实物]或[固定资产]，且选择两列时，\r\r请勾选[有两列时为名称、计量单位]以便将第二列作为计量单"
          "位填入"));
  }
  const bool withUnit = unitClass && rq.unitOption;
  // A name or unit holding an error value is no empty cell.
  for (const SheetRangeRow& r : rq.rows) {
    const int bad = r.firstError(Cell(r, 0).isEmpty() ? 0 : (withUnit ? 2 : 1));
    if (bad >= 0) return Refuse(r.errorNote(bad) + u("\r\r请改正电子表后再选取。没有填入任何辅助科目。"));
  }
  bool anyName = false, anyMarked = false;
  for (const SheetRangeRow& r : rq.rows) {
    anyName = anyName || !Cell(r, 0).isEmpty();
    anyMarked = anyMarked || !RangeFzMark(lookup, cls.bh, Cell(r, 0)).isEmpty();
  }
  if (!anyName)
    return Refuse(u("所选区域的名称均为空（见红色标记）！无法填入辅助科目！\r请见界面上方的说明！"));
  if (!withUnit && !anyMarked)
    return Refuse(u("所选区域的名称，在 [") + cls.caption + u("] 中均已存在！不必再填入！"));
  // The same name twice anywhere in the block: the first such name, with
  // its first two rows.
  QHash<QString, QList<int>> rowsOf;
  QStringList order;
  for (const SheetRangeRow& r : rq.rows) {
    const QString n = Cell(r, 0);
    if (n.isEmpty()) continue;
    if (!rowsOf.contains(n)) order << n;
    rowsOf[n] << r.gridRow;
  }
  for (const QString& n : order)
    if (rowsOf.value(n).size() > 1)
      return Refuse(u("所选区域的名称有重名！请检查：\r\r第") + QString::number(rowsOf.value(n).at(0)) +
                    u("行与第") + QString::number(rowsOf.value(n).at(1)) + u("行均为：") + n);
  for (const SheetRangeRow& r : rq.rows) {
    if (Cell(r, 0).size() > 50)
      return Refuse(u("第") + QString::number(r.gridRow) + u("行的名称超过了 50 个字符：") + Cell(r, 0));
    if (withUnit && Cell(r, 1).size() > 50)
      return Refuse(u("第") + QString::number(r.gridRow) + u("行的计量单位超过了 50 个字符：") + Cell(r, 1));
  }

  RangeFzOutcome out;
  try {
    jetdb::ConnectionPtr db = importrun::OpenSetDb(rq.dbName);
    jetdb::Transaction tx(*db);
    jetdb::SqliteStatement add(
        db->handle(),
        QStringLiteral("INSERT INTO fzkmGL (bh, mc, sx, py, wb, dwmc) VALUES (?1, ?2, 0, ?3, ?4, ?5)"));
    jetdb::SqliteStatement unit(db->handle(),
                                QStringLiteral("UPDATE fzkmGL SET dwmc = ?3 WHERE bh = ?1 AND mc = ?2"));
    for (const SheetRangeRow& r : rq.rows) {
      const QString name = Cell(r, 0);
      if (name.isEmpty()) continue;
      const QString dw = withUnit ? Cell(r, 1) : QString();
      if (!lookup.exists(cls.bh, name)) {
        add.bind(1, cls.bh);
        add.bindText(2, name);
        add.bindText(3, PinyinInitialsMid(name, 1, 40));
        add.bindText(4, WubiCodesMid(name, 1, 40));
        add.bind(5, dw.isEmpty() ? QVariant() : QVariant(dw));
        add.step();
        add.reset();
        ++out.added;
      } else if (withUnit && !dw.isEmpty()) {
        unit.bind(1, cls.bh);
        unit.bindText(2, name);
        unit.bindText(3, dw);
        unit.step();
        unit.reset();
        ++out.unitsSet;
      }
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), rq.dbName);
    return {};
  }
  out.wrote = out.added + out.unitsSet > 0;
  if (out.wrote) {
    lookup.load(rq.dbName);
    ShowMessage(u("填入成功！\r\r你可以继续操作以便填入，或者退出。"));
  }
  return out;
}
