#include "vouchers/XlsToGrd2PZ.h"

#include <QSet>
#include <cmath>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "platform/os/Decimal15.h"

using namespace pzsr;

namespace {

const QString kNl = QStringLiteral("\n");
// At most this many added names are listed in the confirmation.
constexpr int kListedNames = 30;

DbConnection Connect(const QString& dbName) {
  SelectDbPassword(dbName);
  return jetdb::Connection::open(DbFilePath(dbName), DbPassword);
}

// The figures of one selected row.
struct RowFigures {
  double quantity = 0;
  double price = 0;
  double amount = 0;
};

// Names the cell holding an error value; nothing is filled or added.
void RefuseErrorCell(const RangePzRow& row, int column) {
  ShowMessage(row.errorNote(column) + kNl + kNl + QStringLiteral("请改正电子表后再选取。") + kNl + kNl +
              QStringLiteral("没有填入凭证，也没有增加任何辅助科目。"));
}

// A figure cell read as the imports read it (an empty cell is 0); false
// after a message naming the cell it cannot read.
bool CellFigure(const RangePzRow& row, int column, int decimals, const QString& what, double* value) {
  // An error value is a cell that cannot be read, never an empty one.
  if (!row.errors.value(column).isEmpty()) {
    RefuseErrorCell(row, column);
    return false;
  }
  const QString text = row.cells.value(column).trimmed();
  TextFigure f;
  if (ReadFigureText(text, decimals, &f)) {
    *value = f.value;
    return true;
  }
  QString plain;
  const bool number = CleanAmountText(text, &plain);
  const QString cell = row.addresses.value(column);
  ShowMessage(QStringLiteral("第") + QString::number(row.gridRow) + QStringLiteral("行") +
              (cell.isEmpty() ? QString() : QStringLiteral("（单元格 ") + cell + QStringLiteral("）")) +
              QStringLiteral("的") + what + QStringLiteral("“") + text +
              (number ? QStringLiteral("”太大，无法精确保存！") + kNl + AmountLimitNote(decimals)
                      : QStringLiteral("”不是数字，无法读取！")) +
              kNl + kNl + QStringLiteral("没有填入凭证，也没有增加任何辅助科目。"));
  return false;
}

double Finite(double v) { return std::isfinite(v) ? v : 0; }

bool ZeroText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return true;
  double v = 0;
  return decimal15::readNumber(t.toUtf8(), &v) && v == 0;
}

bool NoId(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() || t == QLatin1String("0");
}

// The line as the tool opened it on: its account, no item, no figures, not
// a stored line.
bool BareAccountLine(const Line& l, const RangePzParams& p) {
  if (l.value(ColKjdm).trimmed() != p.accountCode.trimmed()) return false;
  if (l.value(ColZy).trimmed() != p.entryText.trimmed()) return false;
  if (!l.value(ColFzMc).trimmed().isEmpty() || !NoId(l.value(ColFzdm1)) || !NoId(l.value(ColFzdm2)))
    return false;
  for (int c : {ColJfJe, ColDfJe, ColJfSl, ColJfDj, ColDfSl, ColDfDj})
    if (!ZeroText(l.value(c))) return false;
  for (int c : {ColQtxx1, ColQtxx2, ColBz, ColId, ColFzdm2Mc})
    if (!l.value(c).trimmed().isEmpty()) return false;
  return true;
}

void ReadItems(const DbConnection& db, int itemClass, QHash<QString, QPair<qlonglong, QString>>* out) {
  jetdb::Dataset ds;
  ds.setConnection(db);
  ds.setSql(QStringLiteral("select id,bh,mc,sx,py,wb from fzkmGL where ") + AuxClassFilter(itemClass) +
            QStringLiteral(" order by id"));
  ds.open();
  for (ds.first(); !ds.eof(); ds.next()) {
    const QString name = ds.fieldByName(QStringLiteral("mc")).asString().trimmed();
    if (name.isEmpty() || out->contains(name)) continue;
    out->insert(name, {ds.fieldByName(QStringLiteral("id")).asInteger(),
                       ds.fieldByName(QStringLiteral("sx")).asString().trimmed()});
  }
}

}  // namespace

bool RangePzItems::load(const QString& dbName, int attribute) {
  m_class = AuxClassOfAttribute(attribute);
  m_items.clear();
  try {
    DbConnection db = Connect(dbName);
    QHash<QString, QPair<qlonglong, QString>> read;
    ReadItems(db, m_class, &read);
    for (auto it = read.cbegin(); it != read.cend(); ++it) m_items.insert(it.key(), {it->first, it->second});
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
  return true;
}

qlonglong RangePzItems::id(const QString& name, QString* sx) const {
  const auto it = m_items.constFind(name.trimmed());
  if (it == m_items.constEnd()) return 0;
  if (sx) *sx = it->sx;
  return it->id;
}

RangePzOutcome FillVoucherFromRange(const RangePzParams& params, const RangePzOptions& options,
                                    const QList<RangePzRow>& allRows, int selectedColumns,
                                    bool workbookOpened, RangePzItems& items) {
  RangePzOutcome out;
  const int c = selectedColumns;
  if (!workbookOpened) {
    ShowMessage(QStringLiteral("请先选择一个外部的 Excel文件！"));
    return out;
  }
  if (c < 2) {
    ShowMessage(QStringLiteral("至少应该选择两列，才能填入凭证。具体含义请见界面上方的说明！"));
    return out;
  }
  QList<RangePzRow> rows = allRows;
  if (rows.size() > kMaxRangePzRows) {
    out.capped = true;
    rows = allRows.mid(0, kMaxRangePzRows);
    ShowMessage(QStringLiteral("所选区域共有 %1 行，一次最多只能读取 %2 行，")
                    .arg(allRows.size())
                    .arg(kMaxRangePzRows) +
                kNl +
                QStringLiteral("所以只读取前 %1 行（第 %2 行至第 %3 行），其余的行请另外选取后再填入。")
                    .arg(kMaxRangePzRows)
                    .arg(rows.first().gridRow)
                    .arg(rows.last().gridRow));
  }

  // A name holding an error value is no empty one: refused before anything
  // is asked or added.
  for (const RangePzRow& r : rows) {
    if (r.firstError(1) != 0) continue;
    RefuseErrorCell(r, 0);
    return out;
  }

  QList<bool> marked;
  bool anyName = false, allMarked = true, someNamedMarked = false;
  for (const RangePzRow& r : rows) {
    const QString name = r.cells.value(0).trimmed();
    const bool m = name.isEmpty() || !items.contains(name);
    marked << m;
    anyName = anyName || !name.isEmpty();
    allMarked = allMarked && m;
    someNamedMarked = someNamedMarked || (m && !name.isEmpty());
  }
  if (options.autoAdd) {
    if (!anyName) {
      ShowMessage(QStringLiteral("所选区域的科目均为空（见红色标记）！无法填入凭证！") + kNl +
                  QStringLiteral("请见界面上方的说明！"));
      return out;
    }
  } else {
    if (allMarked) {
      ShowMessage(QStringLiteral("所选区域的科目均不存在（见红色标记）！") + kNl +
                  QStringLiteral("如果想自动增加，请勾选 [若辅助科目不存在则自动增加] 后再点击 [填入凭证]"));
      return out;
    }
    if (someNamedMarked &&
        AskYesNo(
            QStringLiteral("所选区域中有些科目目前不存在（见红色标记）！") + kNl +
            QStringLiteral("是否自动增加（须先勾选 [若辅助科目不存在则自动增加] 后再点击 [填入凭证]）？")))
      return out;
  }

  const bool quantities = params.attribute == 4 || params.attribute == 14;
  if (quantities && c == 2) {
    if (!AskYesNo(QStringLiteral("实物加数量属性、或固定资产原值属性需要数量、金额（或单价），") + kNl +
                  QStringLiteral("所以需要选择三列，但你只选择了两列、故只有金额，") + kNl +
                  QStringLiteral("是否仍然填入凭证？")))
      return out;
  } else if (!quantities && c > 2) {
    if (!AskYesNo(AuxClassName(items.itemClass(), false) + QStringLiteral(" 属性只需要选择两列，") + kNl +
                  QStringLiteral("但你选择了不止两列、所选的第二列将被当作金额，") + kNl +
                  QStringLiteral("是否按照此规则填入凭证？")))
      return out;
  }

  // Every figure read before anything is added or filled.
  QList<RowFigures> figures(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].cells.value(0).trimmed().isEmpty() || (marked[i] && !options.autoAdd)) continue;
    RowFigures& f = figures[i];
    if (quantities && c >= 3) {
      if (!CellFigure(rows[i], 1, 4, QStringLiteral("数量"), &f.quantity)) return out;
      if (options.quantityPrice) {
        if (!CellFigure(rows[i], 2, 4, QStringLiteral("单价"), &f.price)) return out;
        f.amount = RoundToDecimals(Finite(f.quantity * f.price), 2);
      } else {
        if (!CellFigure(rows[i], 2, 2, QStringLiteral("金额"), &f.amount)) return out;
        f.price = f.quantity == 0 ? 0 : RoundToDecimals(Finite(f.amount / f.quantity), 4);
      }
    } else if (!CellFigure(rows[i], 1, 2, QStringLiteral("金额"), &f.amount)) {
      return out;
    }
  }

  for (int i = 0; i < rows.size(); ++i) {
    const QString a = rows[i].cells.value(0).trimmed();
    if (a.isEmpty()) continue;
    int j = i + 1;
    while (j < rows.size() && rows[j].cells.value(0).trimmed() != a) ++j;
    if (j == rows.size()) continue;
    ShowMessage(QStringLiteral("所选区域的名称有重名！请检查：") + kNl + kNl + QStringLiteral("第") +
                QString::number(rows[i].gridRow) + QStringLiteral("行与第") +
                QString::number(rows[j].gridRow) + QStringLiteral("行均为：") + a + kNl + kNl +
                QStringLiteral("(仍允许导入、本提示仅为提醒！)"));
    break;
  }

  // Each missing name once, however many rows carry it.
  QStringList toAdd;
  if (options.autoAdd) {
    QSet<QString> seen;
    for (int i = 0; i < rows.size(); ++i) {
      const QString name = rows[i].cells.value(0).trimmed();
      if (!marked[i] || name.isEmpty() || seen.contains(name)) continue;
      if (name.size() > kMaxItemNameLength) {
        ShowMessage(
            QStringLiteral("第") + QString::number(rows[i].gridRow) +
            QStringLiteral("行的名称太长（超过 %1 个字）！无法作为辅助科目增加：").arg(kMaxItemNameLength) +
            kNl + kNl + name.left(kMaxItemNameLength) + QStringLiteral("……") + kNl + kNl +
            QStringLiteral("没有填入凭证，也没有增加任何辅助科目。"));
        return out;
      }
      seen.insert(name);
      toAdd << name;
    }
  }
  if (!toAdd.isEmpty()) {
    QHash<QString, QPair<qlonglong, QString>> read;
    try {
      DbConnection db = Connect(params.dbName);
      jetdb::Transaction tx(*db);
      // Names from a workbook go in as field values, never as SQL text.
      jetdb::Dataset added;
      added.setConnection(db);
      added.setSql(QStringLiteral("select id,bh,mc,sx,py,wb from fzkmGL where (id=0)"));
      added.open();
      for (const QString& name : toAdd) {
        added.append();
        added.fieldByName(QStringLiteral("bh")).setAsInteger(items.itemClass());
        added.fieldByName(QStringLiteral("mc")).setAsString(name);
        added.fieldByName(QStringLiteral("sx")).setAsInteger(0);
        added.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(name, 1, 40));
        added.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(name, 1, 40));
        added.post();
      }
      ReadItems(db, items.itemClass(), &read);
      tx.commit();
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), params.dbName);
      return out;
    }
    items.m_items.clear();
    for (auto it = read.cbegin(); it != read.cend(); ++it)
      items.m_items.insert(it.key(), {it->first, it->second});
    out.addedItems = toAdd;
  }

  for (int i = 0; i < rows.size(); ++i) {
    const QString name = rows[i].cells.value(0).trimmed();
    if (name.isEmpty() || (marked[i] && !options.autoAdd)) continue;
    QString sx;
    const qlonglong id = items.id(name, &sx);
    if (id == 0) continue;
    const auto& [quantity, price, amount] = figures[i];
    Line l;
    PadLine(l);
    l[ColZy] = params.entryText;
    l[ColKmMc] = params.accountName;
    l[ColFzMc] = name;
    l[ColKjdm] = params.accountCode;
    l[ColKjsx] = QString::number(params.attribute);
    l[ColFzdm1] = QString::number(id);
    l[ColFzsx] = sx.isEmpty() ? QStringLiteral("0") : sx;
    l[ColMark] = QStringLiteral("*");
    for (int k = 0; k < 4; ++k) l[ColKjsxRead + k] = params.lineTail.value(k);
    const QString zero = QStringLiteral("0");
    const QString a = NumberCellText(amount), q = NumberCellText(quantity), p = NumberCellText(price);
    l[ColJfJe] = options.credit ? zero : a;
    l[ColJfSl] = options.credit ? zero : q;
    l[ColJfDj] = options.credit ? zero : p;
    l[ColDfJe] = options.credit ? a : zero;
    l[ColDfSl] = options.credit ? q : zero;
    l[ColDfDj] = options.credit ? p : zero;
    out.lines << l;
  }
  out.filled = !out.lines.isEmpty() || !out.addedItems.isEmpty();
  return out;
}

QString RangePzSuccessMessage(const QStringList& addedItems, int itemClass) {
  QString text = QStringLiteral("填入成功！") + kNl + kNl;
  if (!addedItems.isEmpty()) {
    QStringList shown = addedItems.mid(0, kListedNames);
    QString names = shown.join(QStringLiteral("、"));
    if (addedItems.size() > kListedNames) names += QStringLiteral("……等，共 %1 个").arg(addedItems.size());
    text += QStringLiteral("以下辅助科目已自动增加到 [") + AuxClassName(itemClass, false) +
            QStringLiteral("] 类中（即使不保存本凭证，它们也会保留）：") + kNl + names + kNl + kNl;
  }
  return text + QStringLiteral("你可以继续操作以便填入，或者退出。");
}

bool RangePzLineEmpty(const Line& l) {
  for (int c : {ColZy, ColKmMc, ColFzMc, ColKjdm, ColQtxx1, ColQtxx2, ColBz, ColId, ColFzdm2Mc})
    if (!l.value(c).trimmed().isEmpty()) return false;
  for (int c : {ColJfJe, ColDfJe, ColJfSl, ColJfDj, ColDfSl, ColDfDj})
    if (!ZeroText(l.value(c))) return false;
  return NoId(l.value(ColFzdm1)) && NoId(l.value(ColFzdm2));
}

int RangePzFirstRow(const QList<Line>& lines, int currentRow, const RangePzParams& params) {
  int last = 0;
  for (int r = 1; r <= lines.size(); ++r)
    if (!RangePzLineEmpty(lines[r - 1])) last = r;
  if (currentRow >= 1 && currentRow == last && BareAccountLine(lines[currentRow - 1], params))
    return currentRow;
  return last + 1;
}

QString XlsRangeEntryRefusal(const QList<Line>& lines, int currentRow) {
  const Line l = currentRow >= 1 && currentRow <= lines.size() ? lines[currentRow - 1] : Line();
  const QString attribute = l.value(ColKjsx).trimmed();
  if (l.value(ColKmMc).trimmed().isEmpty() || attribute.isEmpty() || attribute == QLatin1String("0"))
    return QStringLiteral("必须先选择一个有属性的会计科目，并让光标处在该行，才能使用本功能！");
  for (int r = currentRow + 1; r <= lines.size(); ++r)
    if (!lines[r - 1].value(ColKmMc).trimmed().isEmpty())
      return QStringLiteral("所选科目下方的行不能有数据，否则其数据将被冲掉！");
  return {};
}
