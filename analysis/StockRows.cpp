/*
 * Turns the goods accounts' balance rows into the stock and purchase-sales-stock grid, reads those
 * rows from a dataset, and lays the grid out on a worksheet. ReadStockAccounts or ReadStockRows
 * fills the BalanceRow list and the item units, and StockRows passes them to a Builder. The
 * Builder adds item and subtotal rows, fills each item's six blocks, appends the total row, sums
 * the subtotals and total, then derives prices and balance marks. Every cell is text: figures are
 * written as display text and read back into whole units (ten-thousandths or cents) before they
 * are summed. The two display filters and WriteStockSheet work on the finished grid.
 */
#include "analysis/StockRows.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/db/Dataset.h"
#include "platform/db/JetFunctions.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Worksheet.h"

namespace {

using Field = Units BalanceRow::*;

// a / b rounded half away from zero (b > 0).
qint64 divRounded(__int128 a, __int128 b) {
  // Rounding works on the magnitude, so halves go away from zero: a = -7, b = 2 gives (7 + 1) / 2
  // = 4, then -4. The 128-bit operands keep the scaled products of priceUnits and the margin from
  // overflowing.
  const bool negative = a < 0;
  if (negative) a = -a;
  const __int128 q = (a + b / 2) / b;
  return qint64(negative ? -q : q);
}

// A price in ten-thousandths from cents and ten-thousandths of a quantity.
Units priceUnits(Units cents, Units quantity) {
  // A zero quantity gives price 0 instead of a division by zero.
  if (quantity == 0) return 0;
  const bool negative = quantity < 0;
  // A price is (cents / 100) / (quantity / 10000) in whole units, so in ten-thousandths it is
  // cents × 1000000 / quantity: 1050 cents over 30000 (3 units) gives 35000, that is 3.5. A
  // negative quantity flips both signs so the divisor stays positive.
  return divRounded(__int128(cents) * 1000000 * (negative ? -1 : 1),
                    negative ? -__int128(quantity) : quantity);
}

// A zero figure is written as an empty cell, and cellQuantity or cellAmount reads an empty cell
// back as 0.
QString quantityCell(Units v) { return v == 0 ? QString() : QuantityUnitsText(v); }
QString amountCell(Units v) { return v == 0 ? QString() : AmountUnitsText(v); }

// A cell read back: quantities and prices in ten-thousandths, amounts in cents.
Units cellQuantity(const QString& text) { return text.isEmpty() ? 0 : QuantityUnits(text.toDouble()); }
// A figure is parsed from its display text and not kept in units, so sums use the value as shown.
// Text that is not a number reads as 0.
Units cellAmount(const QString& text) { return text.isEmpty() ? 0 : AmountUnits(text.toDouble()); }

// Matches the third (amount) column of each block: 5, 8, 11, 14, 17 and 20.
bool isAmountCol(int col) { return col >= StockOpenCol && col <= StockCloseCol + 2 && col % 3 == 2; }

// Every grid row has exactly StockColumns cells, so the fixed column indexes below can be used on
// any row.
QStringList emptyRow() {
  QStringList r;
  r.reserve(StockColumns);
  for (int c = 0; c < StockColumns; ++c) r << QString();
  return r;
}

// Builds the rows from row 3 for one StockInput. m_rows grows in addRows and is then filled in
// place by the later passes of build.
class Builder {
 public:
  // With openingFromMonth set, the month before is worked back from the month's own rows, so
  // in.previous is not used. Both row lists are indexed by item id so each block looks only at its
  // own item's rows.
  explicit Builder(const StockInput& in)
      : m_in(in),
        m_previous(in.monthly && !in.atSetStart && in.openingFromMonth ? StockMonthOpenings(in.current)
                                                                       : in.previous) {
    for (const StockAccount& a : in.stock) m_stockCodes.insert(a.code);
    for (const StockAccount& a : in.income) m_incomeCodes.insert(a.code);
    index(in.current, &m_currentByItem);
    index(m_previous, &m_previousByItem);
  }

  // The order matters: item figures must be in their cells before subtotals reads them, and the
  // total row is appended first so that subtotals can fill it last.
  QList<QStringList> build() {
    addRows();
    for (QStringList& row : m_rows)
      if (row[StockKindCol] == QLatin1String("0")) fillFigures(row);
    // The total row keeps an empty kind, so it gets prices like a subtotal but is never summed as
    // an item.
    m_rows << emptyRow();
    m_rows.last()[1] = QStringLiteral("合计");
    subtotals();
    for (QStringList& row : m_rows) {
      // Subtotal and total prices are recomputed from the summed amounts and quantities; summing
      // price columns would give nothing meaningful.
      if (row[StockKindCol] != QLatin1String("0")) rowPrices(row);
      // The mark compares the amount columns only. Item, subtotal and total rows all get one.
      row[StockMarkCol] = StockBalanced(cellAmount(row[StockOpenCol + 2]), cellAmount(row[StockInCol + 2]),
                                        cellAmount(row[StockOutCol + 2]), cellAmount(row[StockCloseCol + 2]))
                              ? QStringLiteral("√")
                              : QStringLiteral("×");
    }
    return m_rows;
  }

 private:
  // Maps each item id to the positions of its rows. An item with rows under several accounts lists
  // several positions.
  static void index(const QList<BalanceRow>& rows, QHash<QString, QList<int>>* byItem) {
    for (int i = 0; i < rows.size(); ++i) (*byItem)[rows[i].fzdm1] << i;
  }

  void addItem(const QString& name, const QString& unit, const QString& id, const QString& code) {
    QStringList r = emptyRow();
    // Row numbers count item and subtotal rows alike, from 1.
    r[0] = QString::number(m_rows.size() + 1);
    r[1] = name;
    r[2] = unit;
    r[StockItemIdCol] = id;
    r[StockCodeCol] = code;
    r[StockKindCol] = QStringLiteral("0");
    m_rows << r;
    // Records the id so the pass over the other side's first account does not list the item twice.
    m_listed.insert(id);
  }
  // Kind "1" is what subtotals looks for to write and reset the running group sums.
  void addSubtotal(const QString& text) {
    QStringList r = emptyRow();
    r[0] = QString::number(m_rows.size() + 1);
    r[1] = text;
    r[StockKindCol] = QStringLiteral("1");
    m_rows << r;
  }

  void addRows() {
    // Without grouping, each goods item, in the order given, is listed only if one of its month
    // rows is booked to a ticked stock or income account. Its code cell stays empty, so every
    // block sums over a whole side.
    if (m_in.grouping == StockGrouping::None) {
      for (const StockItem& item : m_in.goods) {
        bool booked = false;
        for (int i : m_currentByItem.value(item.id)) {
          const QString& code = m_in.current[i].kjdm;
          if (m_stockCodes.contains(code) || m_incomeCodes.contains(code)) {
            booked = true;
            break;
          }
        }
        if (booked) addItem(item.name, item.unit, item.id, QString());
      }
      return;
    }
    // Grouped: every month row of each account on the chosen side becomes an item row carrying
    // that account's code, followed by the account's subtotal.
    const bool byStock = m_in.grouping == StockGrouping::ByStock;
    const QList<StockAccount>& side = byStock ? m_in.stock : m_in.income;
    const QList<StockAccount>& other = byStock ? m_in.income : m_in.stock;
    for (const StockAccount& a : side) {
      for (const BalanceRow& r : m_in.current)
        if (r.kjdm == a.code) addItem(r.fzkmmc, m_in.units.value(r.fzdm1), r.fzdm1, r.kjdm);
      addSubtotal(QStringLiteral("小计：") + a.code + QLatin1Char(' ') + a.name);
    }
    // No account on the other side leaves nothing to list outside the groups.
    if (other.isEmpty()) return;
    // The items of the other side's first account that no group lists.
    bool added = false;
    const QString first = other.first().code;
    for (const BalanceRow& r : m_in.current) {
      // These rows get an empty code, so the blocks that would filter by the row's own account
      // stay blank for them.
      if (r.kjdm != first || m_listed.contains(r.fzdm1)) continue;
      addItem(r.fzkmmc, m_in.units.value(r.fzdm1), r.fzdm1, QString());
      added = true;
    }
    // The closing subtotal is added only when some item was listed here.
    if (added) addSubtotal(QStringLiteral("小计：（未在上述分类内的实物）"));
  }

  // Filters one item's rows to an account or an account set and adds up one quantity and one
  // amount field.
  struct Sum {
    Units quantity = 0, amount = 0;
    bool any = false;  // a filter was given
  };

  // Sums of the item's rows of the accounts (one account: code; else the set).
  Sum sum(const QList<BalanceRow>& rows, const QHash<QString, QList<int>>& byItem, const QString& itemId,
          const QSet<QString>* codes, const QString& code, Field quantity, Field amount) const {
    Sum s;
    // An empty filter (no ticked accounts on that side, or a row without its own code) leaves any
    // false, and block then writes nothing.
    if (codes ? codes->isEmpty() : code.isEmpty()) return s;
    s.any = true;
    for (int i : byItem.value(itemId)) {
      const BalanceRow& r = rows[i];
      // With a set, any of its accounts counts; without one, only the row's own account code.
      if (codes ? !codes->contains(r.kjdm) : r.kjdm != code) continue;
      s.quantity += r.*quantity;
      s.amount += r.*amount;
    }
    return s;
  }

  // Fills one block's quantity, price and amount for an item row. Sales use the income side and
  // every other block the stock side.
  void block(QStringList& row, int first, bool previous, Field quantity, Field amount) {
    const bool sales = first == StockSaleCol;
    const QString& rowCode = row[StockCodeCol];
    const QSet<QString>* codes = nullptr;
    // The grouped side filters by the row's own account code (codes left null); the other side
    // uses its whole set of ticked accounts.
    switch (m_in.grouping) {
      case StockGrouping::None:
        codes = sales ? &m_incomeCodes : &m_stockCodes;
        break;
      case StockGrouping::ByStock:
        codes = sales ? &m_incomeCodes : nullptr;
        break;
      case StockGrouping::ByIncome:
        codes = sales ? nullptr : &m_stockCodes;
        break;
    }
    const Sum s =
        previous ? sum(m_previous, m_previousByItem, row[StockItemIdCol], codes, rowCode, quantity, amount)
                 : sum(m_in.current, m_currentByItem, row[StockItemIdCol], codes, rowCode, quantity, amount);
    if (!s.any) return;
    row[first] = quantityCell(s.quantity);
    // The price is left empty when the amount is 0, even if the quantity is not.
    row[first + 1] = quantityCell(s.amount != 0 ? priceUnits(s.amount, s.quantity) : 0);
    row[first + 2] = amountCell(s.amount);
  }

  void fillFigures(QStringList& row) {
    // Yearly tables open at the year opening. A monthly table opens at SL/JE in the set's start
    // month, and otherwise at the month before's closing.
    if (!m_in.monthly)
      block(row, StockOpenCol, false, &BalanceRow::ncSL, &BalanceRow::ncJE);
    else if (m_in.atSetStart)
      block(row, StockOpenCol, false, &BalanceRow::SL, &BalanceRow::JE);
    else
      block(row, StockOpenCol, true, &BalanceRow::slYE, &BalanceRow::jeYE);
    // Received is the debit movement and issued the credit movement: the month's in a monthly
    // table, the year's to date otherwise.
    const bool m = m_in.monthly;
    block(row, StockInCol, false, m ? &BalanceRow::jfslYJ : &BalanceRow::jfslLJ,
          m ? &BalanceRow::jfjeYJ : &BalanceRow::jfjeLJ);
    block(row, StockOutCol, false, m ? &BalanceRow::dfslYJ : &BalanceRow::dfslLJ,
          m ? &BalanceRow::dfjeYJ : &BalanceRow::dfjeLJ);
    block(row, StockCloseCol, false, &BalanceRow::slYE, &BalanceRow::jeYE);
    // Sales reuse the credit movement, read from the income accounts through the filter in block.
    block(row, StockSaleCol, false, m ? &BalanceRow::dfslYJ : &BalanceRow::dfslLJ,
          m ? &BalanceRow::dfjeYJ : &BalanceRow::dfjeLJ);
    // The margin: the quantity sold at the sales price less the issue price.
    const Units sold = cellQuantity(row[StockSaleCol]);
    // With nothing sold, the margin block stays empty.
    if (sold == 0) return;
    const Units diff = cellQuantity(row[StockSaleCol + 1]) - cellQuantity(row[StockOutCol + 1]);
    row[StockMarginCol] = quantityCell(sold);
    row[StockMarginCol + 1] = quantityCell(diff);
    // Quantity and price are both in ten-thousandths, so dividing their product by 1000000 gives
    // cents: 2 units sold (20000) at 5.5 against 3.5 (diff 20000) gives 400000000 / 1000000 = 400
    // cents. The prices used are the ones already rounded into the cells.
    row[StockMarginCol + 2] = amountCell(divRounded(__int128(sold) * diff, 1000000));
  }

  void subtotals() {
    // The quantity and amount columns of all six blocks, margin included. Price columns are left
    // out because rowPrices derives them afterwards.
    static constexpr int cols[] = {3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20};
    Units group[std::size(cols)] = {}, all[std::size(cols)] = {};
    // Stops before the last row, which is the total row.
    for (int r = 0; r + 1 < m_rows.size(); ++r) {
      QStringList& row = m_rows[r];
      const QString& kind = row[StockKindCol];
      for (size_t k = 0; k < std::size(cols); ++k) {
        const bool amount = isAmountCol(cols[k]);
        // Item rows add into both the group and the grand sums, so the total never counts a
        // subtotal as well.
        if (kind == QLatin1String("0")) {
          const Units v = amount ? cellAmount(row[cols[k]]) : cellQuantity(row[cols[k]]);
          group[k] += v;
          all[k] += v;
        } else if (kind == QLatin1String("1")) {
          row[cols[k]] = amount ? amountCell(group[k]) : quantityCell(group[k]);
          group[k] = 0;
        }
      }
    }
    // Sums are kept in whole units, so the total agrees to the cent with the item rows it adds.
    QStringList& total = m_rows.last();
    for (size_t k = 0; k < std::size(cols); ++k)
      total[cols[k]] = isAmountCol(cols[k]) ? amountCell(all[k]) : quantityCell(all[k]);
  }

  // Covers all six blocks, margin included, so the margin price becomes margin amount over
  // quantity sold.
  static void rowPrices(QStringList& row) {
    for (int first = StockOpenCol; first <= StockCloseCol; first += 3) {
      const Units q = cellQuantity(row[first]);
      // A zero quantity leaves the price cell as it was, which is empty on these rows.
      if (q == 0) continue;
      row[first + 1] = quantityCell(priceUnits(cellAmount(row[first + 2]), q));
    }
  }

  const StockInput& m_in;
  const QList<BalanceRow> m_previous;
  QSet<QString> m_stockCodes, m_incomeCodes;
  QHash<QString, QList<int>> m_currentByItem, m_previousByItem;
  QSet<QString> m_listed;
  QList<QStringList> m_rows;
};

}  // namespace

QStringList StockBlockTitles(bool monthly) {
  if (monthly)
    return {QStringLiteral("月初库存"), QStringLiteral("本月进货"), QStringLiteral("本月出库、结转"),
            QStringLiteral("本月销售"), QStringLiteral("本月毛利"), QStringLiteral("月末库存")};
  return {QStringLiteral("年初库存"),           QStringLiteral("本年累计进货"),
          QStringLiteral("本年累计出库、结转"), QStringLiteral("本年累计销售"),
          QStringLiteral("本年毛利"),           QStringLiteral("月末库存")};
}

QList<QStringList> StockHeader(bool monthly) {
  QList<QStringList> h{emptyRow(), emptyRow(), emptyRow()};
  // Row 0 numbers every column from 1 on; column 0 stays empty.
  for (int c = 1; c < StockColumns; ++c) h[0][c] = QString::number(c);
  h[1][1] = QStringLiteral("实物");
  h[1][2] = QStringLiteral("计量");
  const QStringList titles = StockBlockTitles(monthly);
  // Each title sits in the middle (price) column of its three-column block: 4, 7, 10, 13, 16, 19.
  for (int b = 0; b < 6; ++b) h[1][StockOpenCol + 3 * b + 1] = titles[b];
  h[2][1] = QStringLiteral("名称");
  h[2][2] = QStringLiteral("单位");
  for (int c = StockOpenCol; c <= StockCloseCol + 2; c += 3) {
    h[2][c] = QStringLiteral("数量");
    h[2][c + 1] = QStringLiteral("单价");
    h[2][c + 2] = QStringLiteral("金额");
  }
  h[2][StockMarkCol] = QStringLiteral("是否平衡");
  h[2][StockItemIdCol] = QStringLiteral("辅助 id ");
  h[2][StockCodeCol] = QStringLiteral("会计代码");
  h[2][StockKindCol] = QStringLiteral("类型标记");
  return h;
}

QList<QStringList> StockRows(const StockInput& in) { return Builder(in).build(); }

QList<BalanceRow> StockMonthOpenings(const QList<BalanceRow>& current) {
  QList<BalanceRow> out = current;
  for (BalanceRow& r : out) {
    // The balances' own rule: side 0 is debit-normal, any other (or none, -1)
    // credit-normal.
    const Units sign = r.kjfx == 0 ? 1 : -1;
    // A closing less the month's net movement on the normal side gives the opening: a debit-normal
    // closing of 100 with a debit of 30 and a credit of 10 opens at 80. Only the closing fields
    // change, and they are what the opening block reads from m_previous.
    r.slYE -= sign * (r.jfslYJ - r.dfslYJ);
    r.jeYE -= sign * (r.jfjeYJ - r.dfjeYJ);
  }
  return out;
}

bool StockBalanced(Units opening, Units received, Units issued, Units closing) {
  const Units diff = opening + received - issued - closing;
  // Amounts are in cents, so the tolerance is ±10 cents: 1000 + 500 - 300 - 1195 = 5 counts as
  // balanced.
  return diff >= -10 && diff <= 10;
}

QList<QStringList> StockSumRowsOnly(const QList<QStringList>& rows) {
  QList<QStringList> out;
  for (int r = 0; r < rows.size(); ++r)
    if (r + 1 == rows.size() || rows[r].value(StockKindCol) != QLatin1String("0")) out << rows[r];
  return out;
}

QList<QStringList> StockBalanceRowsOnly(const QList<QStringList>& rows) {
  QList<QStringList> out;
  for (const QStringList& row : rows)
    if (!row.value(StockCloseCol).trimmed().isEmpty()) out << row;
  return out;
}

QList<QPair<QString, QString>> StockCodeRanges(const QStringList& leaves, const QList<StockAccount>& stock,
                                               const QList<StockAccount>& income) {
  QSet<QString> ticked;
  // Stock and income accounts are merged into one set; a code ticked on both sides is read once.
  for (const auto* side : {&stock, &income})
    for (const StockAccount& a : *side) ticked.insert(a.code);
  QList<QPair<QString, QString>> ranges;
  bool inRun = false;
  for (const QString& code : leaves) {
    if (!ticked.contains(code)) {
      inRun = false;
      continue;
    }
    // Taking the code out of the set means a code the leaves list twice opens no second range.
    ticked.remove(code);
    // Leaves A, B, C, D with A, B, D ticked give the ranges (A, B) and (D, D).
    if (inRun)
      ranges.last().second = code;
    else
      ranges << qMakePair(code, code);
    inRun = true;
  }
  // A ticked account the leaves do not list is read on its own.
  QStringList rest(ticked.cbegin(), ticked.cend());
  // Codes missing from the leaves come last, in ordinal order, each as its own range.
  rest.sort();
  for (const QString& code : rest) ranges << qMakePair(code, code);
  return ranges;
}

void ReadStockRows(jetdb::Dataset& data, QList<BalanceRow>* rows, QHash<QString, QString>* units) {
  *rows = ReadBalanceRows(data);
  // Units come from a second pass over the same rows. Without either column the units are left as
  // they were.
  const int idAt = data.fieldIndex(QStringLiteral("fzdm1"));
  const int unitAt = data.fieldIndex(QStringLiteral("dwmc"));
  if (idAt < 0 || unitAt < 0) return;
  for (data.first(); !data.eof(); data.next()) {
    const jetdb::Field u = data.field(unitAt);
    // Ids and units are trimmed, and a NULL unit adds no entry.
    if (!u.isNull()) units->insert(data.field(idAt).asString().trimmed(), u.asString().trimmed());
  }
}

QString StockPeriodSql() {
  // Keeps goods rows only (kjsx 4, kjlb 0 or 3) joined to their item; ReadStockAccounts applies
  // the same filter in memory.
  return QStringLiteral(
      "SELECT a.*, b.mc AS fzkmmc, b.dwmc  FROM JDY_YM_Kmfz5 AS a, fzkmGL AS b WHERE (a.kjsx=4) and "
      "((a.kjlb=0) or (a.kjlb=3)) and (a.fzdm1=b.id) ORDER BY b.mc ");
}

QString StockAccountsSql(int codes) {
  // Every code has its own named text parameter, so the number of codes decides the statement's
  // text.
  QString params = QStringLiteral("PARAMETERS pYear Short, pMonth Short");
  QStringList names;
  for (int i = 1; i <= codes; ++i) {
    names << QStringLiteral("pKjdm%1").arg(i);
    params += QStringLiteral(", pKjdm%1 Text ( 255 )").arg(i);
  }
  // For codes = 2 this makes " In (pKjdm1, pKjdm2)", reused by each branch that filters by
  // account.
  const QString list = QStringLiteral(" In (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
  // The union's branches, by the first column: 0 the month's voucher lines and 1 the year's
  // to the month, each summed per account and item in its index's order;
  // 2 the openings; 3 the accounts; 4 the items' names and units. Summing
  // and ordering are left to the reader: sorting thousands of rows by the
  // text collation costs more than the lines themselves.
  return params + QStringLiteral(";\n") +
         QStringLiteral(
             "SELECT 0 AS part, kjdm AS k, fzdm1 AS f, sum(jfSL) AS v1, sum(jfJE) AS v2, sum(dfSL) AS v3, "
             "sum(dfJE) AS v4, Null AS v5, Null AS v6, Null AS v7, Null AS v8 FROM pzGL WHERE ([year]=pYear) "
             "And ([month]=pMonth) And kjdm") +
         list +
         QStringLiteral(
             " GROUP BY kjdm, fzdm1 UNION ALL SELECT 1, kjdm, fzdm1, sum(jfSL), sum(jfJE), sum(dfSL), "
             "sum(dfJE), Null, Null, Null, Null FROM pzGL WHERE ([year]=pYear) And ([month]<=pMonth) And "
             "kjdm") +
         list +
         QStringLiteral(
             " GROUP BY kjdm, fzdm1 UNION ALL SELECT 2, kjdm, fzdm1, ncSL, ncJE, SL, JE, "
             "IIf([month]<=pMonth,jfslLJ,Null), IIf([month]<=pMonth,jfjeLJ,Null), "
             "IIf([month]<=pMonth,dfslLJ,Null), IIf([month]<=pMonth,dfjeLJ,Null) FROM yeGL WHERE "
             "([year]=pYear) And kjdm") +
         list +
         QStringLiteral(
             " UNION ALL SELECT 3, dm, Null, fx, sx, lb, Null, Null, Null, Null, Null FROM kjkmGL WHERE dm") +
         list +
         QStringLiteral(
             " UNION ALL SELECT 4, Null, id, mc, dwmc, Null, Null, Null, Null, Null, Null FROM fzkmGL");
}

namespace {

// One account and item of the goods statement, its sums as read.
struct StockSums {
  QString kjdm, fzdm1;
  bool opening = false;  // an opening row was read
  // nc and start hold quantity then amount; month and year hold debit quantity, debit amount,
  // credit quantity, credit amount.
  double nc[2] = {}, start[2] = {}, month[4] = {}, year[4] = {};
  bool anyMonth = false, anyYear = false;
};

double stockNumber(jetdb::Dataset& data, int column, bool* given = nullptr) {
  // The statement gives numbers or NULL here; one copy of the value each.
  const QVariant v = data.field(column).value();
  // A NULL adds 0 and leaves *given unchanged; only a non-NULL value sets it.
  if (v.isNull()) return 0.0;
  if (given) *given = true;
  return v.toDouble();
}

}  // namespace

void ReadStockAccounts(jetdb::Dataset& data, const QStringList& codes, int year, int month,
                       QList<BalanceRow>* rows, QHash<QString, QString>* units) {
  // Repeated codes are dropped, keeping the first order, so pKjdm1 onwards name distinct accounts.
  QStringList unique;
  for (const QString& code : codes)
    if (!unique.contains(code)) unique << code;
  // With no codes, the dataset is not touched and *rows and *units keep what they held.
  if (unique.isEmpty()) return;
  // The dataset is closed before its statement is replaced.
  data.close();
  data.setSql(StockAccountsSql(int(unique.size())));
  // Bound by name: the codes never enter the statement's text.
  QStringList values;
  // Values go in the order the dataset reports its parameter names. "pKjdm3" loses its five-letter
  // prefix and takes unique[2]; a number out of range gives an empty text.
  for (const QString& name : data.parameterNames()) {
    if (name.compare(QLatin1String("pYear"), Qt::CaseInsensitive) == 0)
      values << QString::number(year);
    else if (name.compare(QLatin1String("pMonth"), Qt::CaseInsensitive) == 0)
      values << QString::number(month);
    else
      values << unique.value(name.mid(5).toInt() - 1);
  }
  data.setParameterValues(values);
  data.open();

  // Known only once the chart part lists the account. fx is -1 when the chart gives no side.
  struct Account {
    bool known = false, debit = false;
    int fx = 0, sx = 0, lb = 0;
  };
  // hasUnit tells a NULL unit from an empty one; ranked and rank serve the name order below.
  struct Item {
    QString name, unit;
    bool hasUnit = false, ranked = false;
    int rank = 0;
  };
  QHash<QString, Account> accounts;
  QHash<QString, Item> items;
  QHash<QString, int> at;  // "kjdm|fzdm1" → index in sums
  std::vector<StockSums> sums;
  auto text = [&](int c) {
    const jetdb::Field f = data.field(c);
    return f.isNull() ? QString() : f.asString().trimmed();
  };
  for (data.first(); !data.eof(); data.next()) {
    // Column 0 is the union's branch number, which tells how the remaining columns are laid out.
    const int part = int(stockNumber(data, 0));
    if (part == 3) {
      Account& a = accounts[text(1)];
      a.known = true;
      a.debit = !data.field(3).isNull() && stockNumber(data, 3) == 0;
      // No side counts as credit, in the closing below and in the openings
      // worked back from it (StockMonthOpenings): -1, never the debit's 0.
      a.fx = data.field(3).isNull() ? -1 : int(stockNumber(data, 3));
      a.sx = int(stockNumber(data, 4));
      a.lb = int(stockNumber(data, 5));
      continue;
    }
    if (part == 4) {
      Item& i = items[text(2)];
      i.name = text(3);
      i.hasUnit = !data.field(4).isNull();
      i.unit = text(4);
      continue;
    }
    // An empty item id is keyed as "0" so such lines still gather under one account entry.
    QString fz = text(2);
    if (fz.isEmpty()) fz = QStringLiteral("0");
    const QString code = text(1);
    const QString key = code + QLatin1Char('|') + fz;
    // The first line of an account and item pair creates its sums entry; each later line adds into
    // it.
    auto found = at.constFind(key);
    if (found == at.cend()) {
      found = at.insert(key, int(sums.size()));
      sums.push_back(StockSums{code, fz});
    }
    StockSums& s = sums[size_t(*found)];
    if (part == 0) {
      for (int k = 0; k < 4; ++k) s.month[k] += stockNumber(data, 3 + k, &s.anyMonth);
    } else if (part == 1) {
      for (int k = 0; k < 4; ++k) s.year[k] += stockNumber(data, 3 + k, &s.anyYear);
    } else {
      s.opening = true;
      s.nc[0] += stockNumber(data, 3);
      s.nc[1] += stockNumber(data, 4);
      s.start[0] += stockNumber(data, 5);
      s.start[1] += stockNumber(data, 6);
      for (int k = 0; k < 4; ++k) s.year[k] += stockNumber(data, 7 + k);
    }
  }
  // Closed after reading, so the dataset holds no open statement when this returns.
  data.close();

  // The goods accounts' rows of known items, in item-name order (the text
  // collation), then account and item code.
  std::vector<int> order;
  for (int i = 0; i < int(sums.size()); ++i) {
    const StockSums& s = sums[size_t(i)];
    const Account a = accounts.value(s.kjdm);
    // Keeps only goods accounts (sx 4, lb 0 or 3) and items the items part listed, as
    // StockPeriodSql's WHERE does.
    if (a.known && a.sx == 4 && (a.lb == 0 || a.lb == 3) && items.contains(s.fzdm1)) order.push_back(i);
  }
  // Each item's place among the items read, by name in the text collation.
  QStringList used;
  // Each item is taken once, in the order of its first row.
  for (int i : order)
    if (!items[sums[size_t(i)].fzdm1].ranked) {
      items[sums[size_t(i)].fzdm1].ranked = true;
      used << sums[size_t(i)].fzdm1;
    }
  std::vector<QByteArray> utf8;
  utf8.reserve(size_t(used.size()));
  for (const QString& id : used) utf8.push_back(items[id].name.toUtf8());
  std::vector<int> byName(size_t(used.size()));
  for (int i = 0; i < int(byName.size()); ++i) byName[size_t(i)] = i;
  // Names compare by compareJetText on their UTF-8 bytes. The sort is stable, so equal names keep
  // first-seen order and still get different ranks, and their rows stay apart.
  std::stable_sort(byName.begin(), byName.end(), [&](int x, int y) {
    const QByteArray& a = utf8[size_t(x)];
    const QByteArray& b = utf8[size_t(y)];
    return jetdb::compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size())) < 0;
  });
  for (int r = 0; r < int(byName.size()); ++r) items[used[byName[size_t(r)]]].rank = r;
  std::vector<int> rank(sums.size());
  for (int i : order) rank[size_t(i)] = items[sums[size_t(i)].fzdm1].rank;
  // Rows follow their item's rank, then account code, then item id, both compared ordinally.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    if (rank[size_t(x)] != rank[size_t(y)]) return rank[size_t(x)] < rank[size_t(y)];
    if (sums[size_t(x)].kjdm != sums[size_t(y)].kjdm) return sums[size_t(x)].kjdm < sums[size_t(y)].kjdm;
    return sums[size_t(x)].fzdm1 < sums[size_t(y)].fzdm1;
  });
  // Rows are appended after any already in *rows.
  rows->reserve(rows->size() + qsizetype(order.size()));
  for (int i : order) {
    const StockSums& s = sums[size_t(i)];
    const Account a = accounts.value(s.kjdm);
    const Item& item = items[s.fzdm1];
    BalanceRow r;
    r.kjdm = s.kjdm;
    r.fzdm1 = s.fzdm1;
    r.kjfx = a.fx;
    r.kjsx = a.sx;
    r.fzkmmc = item.name;
    r.ncSL = QuantityUnits(s.nc[0]);
    r.ncJE = AmountUnits(s.nc[1]);
    r.SL = QuantityUnits(s.start[0]);
    r.JE = AmountUnits(s.start[1]);
    r.jfslYJ = QuantityUnits(s.month[0]);
    r.jfjeYJ = AmountUnits(s.month[1]);
    r.dfslYJ = QuantityUnits(s.month[2]);
    r.dfjeYJ = AmountUnits(s.month[3]);
    r.jfslLJ = QuantityUnits(s.year[0]);
    r.jfjeLJ = AmountUnits(s.year[1]);
    r.dfslLJ = QuantityUnits(s.year[2]);
    r.dfjeLJ = AmountUnits(s.year[3]);
    // The closing on the account's normal side; no side counts as credit.
    const Units sign = a.debit ? 1 : -1;
    // The closing is the year opening plus the year's net movement on the normal side:
    // debit-normal with 100 opening, 50 debit and 20 credit gives 130. fx of -1 counts as credit
    // here, as in StockMonthOpenings.
    r.slYE = r.ncSL + sign * (r.jfslLJ - r.dfslLJ);
    r.jeYE = r.ncJE + sign * (r.jfjeLJ - r.dfjeLJ);
    *rows << r;
    // Only items with a non-NULL unit get an entry in *units.
    if (item.hasUnit) units->insert(s.fzdm1, item.unit);
  }
}

QString StockExportName(const QString& setName, const QString& year, const QString& month) {
  return setName + QStringLiteral("_") + year + QStringLiteral("年") + month +
         QStringLiteral("月_库存、进销存表.xlsx");
}

QString StockNumberFormat(int decimals) {
  // Decimals are capped at 4: 2 gives "#,##0.00" and 0 or fewer gives "#,##0".
  if (decimals <= 0) return QStringLiteral("#,##0");
  return QStringLiteral("#,##0.") + QString(std::min(decimals, 4), QLatin1Char('0'));
}

bool WriteStockSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, int decimals,
                     const QString& unitName, const QString& year, const QString& month) {
  // At least the three heading rows and the total row must be there.
  if (!ws || grid.size() < StockHeadingRows + 1) return false;
  using sheets::CellRange;
  using sheets::HAlign;
  // n is the sheet row of the last grid row. Grid rows 0 to 2 are not written as rows: their
  // titles and labels go to sheet rows 4 and 5.
  const int n = int(grid.size()) + 2;     // grid row r goes to sheet row r + 3
  constexpr int last = StockMarkCol + 1;  // grid column c goes to sheet column c + 1 (B to V)
  ws->setColumnWidth(1, 1.5);
  ws->setColumnWidth(2, 30);
  ws->setColumnWidth(3, 3.5);
  ws->setColumnWidth(4, 21, 11.5);
  ws->setColumnWidth(22, 2.5);
  // The range height is set first so that the two later calls can override rows 1 and 2.
  ws->setRowHeight(1, n, 20.15);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 8);
  const CellRange all(1, 1, n, last);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, HAlign::Center);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  ws->setHorizontalAlignment(CellRange(4, 2, 5, last), HAlign::Center);
  const sheets::BorderLine thin{sheets::LineStyle::Thin, {}};
  ws->setBorder(CellRange(4, 2, n, last),
                sheets::BorderLeft | sheets::BorderRight | sheets::BorderTop | sheets::BorderBottom, thin);
  if (n >= 6) {
    ws->setHorizontalAlignment(CellRange(6, 4, n, last), HAlign::Right);
    ws->setNumberFormat(CellRange(6, 4, n, last), StockNumberFormat(decimals));
    // Amount columns always show two decimals, whatever decimals gives for quantities and prices.
    for (int c = StockOpenCol + 2; c <= StockCloseCol + 2; c += 3)
      ws->setNumberFormat(CellRange(6, c + 1, n, c + 1), QStringLiteral("#,##0.00"));
    ws->setWrapText(CellRange(6, 2, n, 2), true);
  }
  bool ok = true;
  // Row 4: the block titles, each across its three columns.
  for (int first = StockOpenCol; first <= StockCloseCol && ok; first += 3)
    ok = ws->setValue(4, first + 1, sheets::Value::text(grid[1].value(first + 1))) &&
         ws->merge(CellRange(4, first + 1, 4, first + 3));
  // Row 5: 数量, 单价, 金额.
  for (int c = StockOpenCol; c <= StockCloseCol + 2 && ok; ++c)
    ok = ws->setValue(5, c + 1, sheets::Value::text(grid[2].value(c)));
  // Rows 6 on: names, figures and marks.
  for (int r = StockHeadingRows; r < grid.size() && ok; ++r) {
    const QStringList& row = grid[r];
    // Columns 0 and 22 to 24 (row number, item id, code, kind) stay off the sheet; empty cells are
    // skipped.
    for (int c = 1; c <= StockMarkCol && ok; ++c) {
      const QString text = row.value(c).trimmed();
      if (text.isEmpty()) continue;
      const bool figure = c >= StockOpenCol && c <= StockCloseCol + 2;
      // Figures go in as numbers so the number formats apply; everything else goes in as text.
      ok = figure ? ws->setNumber(r + 3, c + 1, text.toDouble())
                  : ws->setValue(r + 3, c + 1, sheets::Value::text(text));
    }
  }
  ok = ok && ws->setValue(3, 2, sheets::Value::text(QStringLiteral("单位名称：") + unitName));
  ok = ok && ws->setValue(1, 5, sheets::Value::text(QStringLiteral("库存表、进销存表")));
  ws->setFontSize(CellRange(1, 5), 16);
  ws->setBold(CellRange(1, 5), true);
  ws->setHorizontalAlignment(CellRange(1, 5), HAlign::Center);
  ok = ok &&
       ws->setValue(3, 5, sheets::Value::text(year + QStringLiteral("年") + month + QStringLiteral("月.")));
  ok = ok && ws->setValue(4, 2, sheets::Value::text(QStringLiteral("实物名称"))) &&
       ws->merge(CellRange(4, 2, 5, 2));
  ok = ok && ws->setValue(4, 3, sheets::Value::text(QStringLiteral("计量单位"))) &&
       ws->merge(CellRange(4, 3, 5, 3));
  ws->setWrapText(CellRange(4, 3, 5, 3), true);
  // The page setup may fail without harm.
  (void)ws->setPrintTitleRows(1, 5);
  // Formatting and page setup results are not checked; only the value and merge writes decide the
  // result.
  ws->setCenterHorizontally(true);
  ws->setOrientation(sheets::Orientation::Landscape);
  (void)ws->setZoom(100);
  return ok;
}
