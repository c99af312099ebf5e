// The sales-cost, depreciation and amortisation classes of the automatic
// vouchers.

#include <QHash>
#include <QMap>
#include <algorithm>

#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherGen.h"
#include "platform/db/Dataset.h"
#include "platform/os/Decimal15.h"

namespace {

// R2 rounds amounts and R4 rounds quantities and unit prices. The equality tests below (q == 0, q
// == stock, price == 0) compare values already rounded this way, so float residues beyond those
// places do not count.
double R2(double v) { return RoundToDecimals(v, 2); }
double R4(double v) { return RoundToDecimals(v, 4); }
// Codes are compared trimmed and upper-cased throughout, so " 1405" and "1405" name the same
// account.
QString Folded(const QString& code) { return code.trimmed().toUpper(); }

double Num(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asFloat(); }
qint64 Int(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asInteger(); }
QString Text(jetdb::Dataset& q, const char* name) { return q.fieldByName(QLatin1String(name)).asString(); }

// One item's figures on one goods code. For the previous period, SL and JE are used instead of
// slYE and jeYE, and only when the run is in the account set's starting month.
struct Stock {
  double SL = 0, JE = 0, slYE = 0, jeYE = 0;
};

// Returns 0 when the item is not in the run's item list, so such lines carry no item attribute.
int ItemAttribute(AutoVoucherRun& run, qint64 id) {
  const ItemEntry* item = run.Item(id);
  return item ? item->sx : 0;
}

// Which code a sales-cost definition's named account (its income account or
// its goods account) reads. A named account stands for everything under it.
// A code under no named account is read by the one nearest to it in the
// chart (under the deepest shared parent) when that one is alone there: the
// chart's follower moves a definition onto the first sub-account when its
// account is split, and the later sub-accounts hold the same kind of sale or
// goods. Two equally near leave the code to neither.
class NamedAccounts {
 public:
  // Keeps each named code once, folded, and only if it is non-empty and exists in the chart, so a
  // definition naming a missing account reads nothing. The definitions' order is kept, and
  // ReadersOf returns ties in that order.
  NamedAccounts(AutoVoucherRun& run, const QStringList& named) : m_run(run) {
    for (const QString& c : named) {
      const QString key = Folded(c);
      if (!key.isEmpty() && run.Account(key) && !m_named.contains(key)) m_named << key;
    }
  }

  // The named codes that read code: one, several tied, or none.
  QStringList ReadersOf(const QString& code) const {
    const QString x = Folded(code);
    QString over;
    // A named code that prefixes x is x itself or one of its parents, and the longest one wins.
    // With 1405 and 140501 both named, 14050102 goes to 140501 alone.
    for (const QString& a : m_named)
      if (x.startsWith(a) && a.size() > over.size()) over = a;
    if (!over.isEmpty()) return {over};
    // No named code is above x, so nearness decides. Example: only 140501 is named, x is 140503,
    // and the chart has 1405 but not 14050. The common prefix 14050 is cut back to 1405 (depth 4),
    // so 140501 reads x. If 140502 were also named it would reach depth 4 too, and both would be
    // returned.
    QStringList nearest;
    int depth = 0;
    for (const QString& a : m_named) {
      const int d = SharedParent(a, x);
      // d == 0 means the two share no chart account, so a code in another top-level account is
      // never read. A shallower depth is skipped, and a deeper one clears the ties gathered so
      // far.
      if (d == 0 || d < depth) continue;
      if (d > depth) nearest.clear();
      depth = d;
      nearest << a;
    }
    return nearest;
  }
  // A code counts for a definition only when that definition is its sole reader; a tie gives it to
  // none.
  bool Reads(const QString& named, const QString& code) const {
    return ReadersOf(code) == QStringList{named};
  }

  // The codes of the account's top-level account and of everything under
  // it, as bounds for the voucher lines and balance rows read.
  QStringList Bounds(const QString& named) const {
    const QString x = Folded(named);
    // The shortest prefix in the chart is the top-level account. Any code this definition reads
    // shares a chart-account prefix with it that is at least as long as that top, so it starts
    // with the top's code. Example: 140501 under 1405 gives the bounds 1405 and 1405 followed by
    // U+FFFF.
    for (int n = 1; n <= x.size(); ++n)
      if (const ChartEntry* top = m_run.Account(x.left(n))) return {top->dm, top->dm + QChar(0xFFFF)};
    // Reached only when neither the code nor any prefix is in the chart, e.g. a goods code passed
    // in that the chart lacks.
    return {x, x};
  }

 private:
  // The length of the deepest chart code above or at both codes, 0 for none.
  int SharedParent(const QString& a, const QString& b) const {
    // Walks the common prefix, then shortens it until it is a chart account. This takes a code's
    // prefixes that are accounts as its parents, so the result is the deepest shared one, possibly
    // one of the two codes itself.
    int n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n)) ++n;
    for (; n > 0; --n)
      if (m_run.Account(a.left(n))) return n;
    return 0;
  }

  AutoVoucherRun& m_run;
  QStringList m_named;  // folded, in the definitions' order
};

// The month-end stock of every item on the goods accounts a definition
// reads: item -> the codes holding it.
QHash<qint64, QHash<QString, Stock>> StockOf(AutoVoucherRun& run, const NamedAccounts& goods,
                                             const QString& named, int year, int month) {
  // Reads the rows between the goods top-level bounds for the given period and keeps only the
  // codes this definition reads alone. A second row for the same item and code replaces the first.
  QHash<qint64, QHash<QString, Stock>> out;
  const QStringList bounds = goods.Bounds(named);
  auto q = run.Open(QStringLiteral(" SELECT kjdm,fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5 "),
                    {bounds.at(0), bounds.at(1), QString::number(year), QString::number(month)});
  for (q->first(); !q->eof(); q->next()) {
    const QString code = Text(*q, "kjdm").trimmed();
    if (!goods.Reads(named, code)) continue;
    out[Int(*q, "fzdm1")].insert(code, Stock{Num(*q, "SL"), Num(*q, "JE"), Num(*q, "slYE"), Num(*q, "jeYE")});
  }
  return out;
}

// Gives "code name" for memo text, or the bare code when the chart lacks it.
QString AccountText(AutoVoucherRun& run, const QString& code) {
  const ChartEntry* a = run.Account(code);
  return a ? a->dm + u' ' + a->mc : code;
}

// One item's month quantities on the income side. jf and df sum debit and credit quantities over
// the codes in accounts, and each code is listed once.
struct Sold {
  double jf = 0, df = 0;
  QStringList accounts;
};

// Falls back to the item id as text when the item is unknown.
QString ItemName(AutoVoucherRun& run, qint64 id) {
  const ItemEntry* item = run.Item(id);
  return item ? item->mc : QString::number(id);
}

// The month's sold quantities per item on the income codes the definition
// reads; a sale on a code as near to several definitions is refused, told
// once, by the first of them.
QMap<qint64, Sold> ReadSales(AutoVoucherRun& run, const NamedAccounts& income, const QString& S,
                             const QHash<QString, QString>& namedBy, QStringList& refusals) {
  const PeriodEndContext& pe = run.pe;
  QMap<qint64, Sold> sold;
  const QStringList bounds = income.Bounds(S);
  // Sums the month's debit and credit quantities per income code and item, only on lines with an
  // item. Pairs whose net is zero are dropped, and rows come ordered by item, then code.
  auto q = run.Open(
      QStringLiteral("PARAMETERS pFrom Text, pTo Text; SELECT kjdm, fzdm1, sum(jfSL) as jfslHJ,sum(dfSL) as "
                     "dfslHJ FROM pzGL where (kjdm>=pFrom) and (kjdm<=pTo) and (fzdm1>0) and ([year] =") +
          QString::number(pe.year) + QStringLiteral(")  and ([month]=") + QString::number(pe.month) +
          QStringLiteral(")  GROUP BY kjdm, fzdm1 HAVING (sum(jfSL)-sum(dfSL)<>0.0) ORDER BY fzdm1, kjdm"),
      bounds);
  for (q->first(); !q->eof(); q->next()) {
    const QString code = Text(*q, "kjdm").trimmed();
    const qint64 item = Int(*q, "fzdm1");
    // The readers come from every sales-cost definition's income codes. A code that another
    // definition reads alone, or that no definition reads, is skipped here without a word.
    const QStringList readers = income.ReadersOf(code);
    if (readers == QStringList{S}) {
      Sold& s = sold[item];
      s.jf += Num(*q, "jfslHJ");
      s.df += Num(*q, "dfslHJ");
      if (!s.accounts.contains(code)) s.accounts << code;
    } else if (readers.size() > 1 && readers.first() == S) {
      // Told once, by the first definition among those equally near.
      QStringList names;
      // Each tied code is shown by the summary of the first definition that named it.
      for (const QString& r : readers) names << QStringLiteral("[") + namedBy.value(r) + u']';
      refusals << AccountText(run, code) + QStringLiteral(" 上销售的 ") + ItemName(run, item) +
                      QStringLiteral("：收入科目同样接近它的销售成本定义有 ") +
                      names.join(QStringLiteral("、")) + QStringLiteral("，无法确定由哪一个结转");
    }
  }
  return sold;
}

// One sales-cost definition's month, costed sale by sale: the voucher's
// lines, or the sales that cannot be costed.
class SalesCosting {
 public:
  SalesCosting(AutoVoucherRun& r, const AutoVoucherHead& h, const NamedAccounts& g, int attribute)
      : run(r), pe(r.pe), head(h), goods(g), G(Folded(h.km_sp)), K(h.km_cb.trimmed()), kAttr(attribute) {
    // PreviousPeriod sets py and pm from the account set's start. Both stock maps are read once,
    // here, and serve every item of the month.
    int py = pe.year, pm = pe.month;
    PreviousPeriod(pe.beginYear, pe.beginMonth, pe.year, pe.month, py, pm, true);
    startMonth = pe.year == pe.beginYear && pe.month == pe.beginMonth;
    before = StockOf(run, goods, G, py, pm);
    now = StockOf(run, goods, G, pe.year, pe.month);
  }

  void Cost(qint64 itemId, const Sold& s);

  // lines collects the lines of every costed item. T is their total cost at two decimals, booked
  // counts the costed items, and refusals holds one text per sale that could not be costed.
  QList<AutoVoucherLine> lines;
  QStringList refusals;
  double T = 0;
  int booked = 0;

 private:
  // The last purchase price of the item on a goods code the definition
  // reads (on the code given, when one is), and the code it was booked on.
  // Ordinary lines carry no mark (bz empty), only amount-only adjustments
  // are left out.
  double LastPurchase(qint64 item, const QString& on, QString& at) {
    // Searches last year and this year up to the current month, newest voucher first, within the
    // goods top-level range. The first row passing the code test wins: with on empty the test is
    // whether this definition reads the code, otherwise the code must equal on. Returns 0 and
    // leaves at unchanged when nothing matches.
    const QStringList goodsBounds = goods.Bounds(G);
    auto last = run.Open(
        QStringLiteral(
            "PARAMETERS pFrom Text, pTo Text, pItem Long; SELECT year,month,pzh,kjdm,fzdm1,jfsl,jfdj,"
            "jfje,bz FROM pzGL WHERE (kjdm>=pFrom) and (kjdm<=pTo) and (fzdm1=pItem) and (jfsl>0) and "
            "(jfdj>0) and ((bz is null) or (bz<>'1')) and ((year=") +
            QString::number(pe.year - 1) + QStringLiteral(") or ((year=") + QString::number(pe.year) +
            QStringLiteral(") and (month<=") + QString::number(pe.month) +
            QStringLiteral("))) ORDER BY year DESC,month DESC,pzh DESC"),
        {goodsBounds.at(0), goodsBounds.at(1), QString::number(item)});
    for (last->first(); !last->eof(); last->next()) {
      const QString code = Text(*last, "kjdm").trimmed();
      if (on.isEmpty() ? !goods.Reads(G, code) : Folded(code) != Folded(on)) continue;
      at = code;
      return R4(Num(*last, "jfdj"));
    }
    return 0;
  }

  AutoVoucherRun& run;
  const PeriodEndContext& pe;
  const AutoVoucherHead& head;
  const NamedAccounts& goods;
  const QString G, K;
  const int kAttr;
  bool startMonth = false;
  QHash<qint64, QHash<QString, Stock>> before, now;
};

void SalesCosting::Cost(qint64 itemId, const Sold& s) {
  // The sold quantity is the income codes' net credit: df 10 and jf 2 give 8. A net debit gives a
  // negative q, which is costed the same way into negative amounts. A net that rounds to 0 books
  // nothing.
  const double q = R4(s.df - s.jf);
  if (q == 0) return;
  QStringList saleAccounts;
  for (const QString& a : s.accounts) saleAccounts << AccountText(run, a);
  const QString sale = saleAccounts.join(QStringLiteral("、")) + QStringLiteral(" 上销售的 ") +
                       ItemName(run, itemId) + QStringLiteral("（数量 ") + decimal15::plainText(q, 4) +
                       QStringLiteral("）");

  // The goods code holding the item: the one with a balance row, or
  // among several the one with stock left; else the last purchase's.
  const QHash<QString, Stock> holding = now.value(itemId);
  // A single balance row decides the leaf even with no stock left. Several rows are narrowed to
  // those whose month-end quantity is nonzero, and anything other than exactly one such code is
  // refused.
  QStringList holders = holding.keys();
  std::sort(holders.begin(), holders.end());
  if (holders.size() > 1) {
    QStringList withStock;
    for (const QString& h : std::as_const(holders))
      if (R4(holding.value(h).slYE) != 0) withStock << h;
    holders = withStock;
    if (holders.size() != 1) {
      QStringList names;
      for (const QString& h : holding.keys()) names << AccountText(run, h);
      names.sort();
      refusals << sale + QStringLiteral("：它记在 ") + names.join(QStringLiteral("、")) +
                      QStringLiteral(" 中，无法确定从哪个科目结转");
      return;
    }
  }
  QString leaf = holders.value(0);
  double purchase = 0;
  // No balance row at all: the leaf becomes the code of the last purchase this definition reads,
  // and that price is kept for the price choice below.
  if (leaf.isEmpty()) purchase = LastPurchase(itemId, QString(), leaf);
  if (leaf.isEmpty()) {
    refusals << sale + QStringLiteral("：") + AccountText(run, G) +
                    QStringLiteral(" 中没有它的库存，也没有它的购进单价");
    return;
  }
  // The credit line carries item and quantity on this code, so the code must be a chart leaf.
  if (!run.Leaves().isLeaf(leaf)) {
    refusals << sale + QStringLiteral("：它记在 ") + AccountText(run, leaf) +
                    QStringLiteral(" 上，该科目不是末级科目");
    return;
  }

  const auto nowIt = holding.constFind(leaf);
  // stock is 0 when the leaf came from a purchase and has no row. pc is the month-end average
  // cost: jeYE 250 over slYE 20 gives 12.5.
  const double stock = nowIt == holding.constEnd() ? 0 : R4(nowIt->slYE);
  const double pc = stock != 0 ? R4(nowIt->jeYE / stock) : 0;
  double pp = 0;
  // pp is the same average for the previous period, taken from the figures Stock describes. It
  // stays 0 when there was no quantity.
  const QHash<QString, Stock> held = before.value(itemId);
  const auto beforeIt = held.constFind(leaf);
  if (beforeIt != held.constEnd()) {
    const double qb = startMonth ? R4(beforeIt->SL) : R4(beforeIt->slYE);
    if (qb != 0) pp = R4((startMonth ? beforeIt->JE : beforeIt->jeYE) / qb);
  }
  double c = 0, price = 0;
  // Selling exactly the stock on hand takes its whole amount, so the leaf ends at zero quantity
  // and zero amount with no rounding residue. Example: 5 units with jeYE 103.33 cost 103.33, at a
  // price of 20.666.
  if (q == stock) {
    c = R2(nowIt->jeYE);
    price = R4(c / q);
  } else {
    // km_dj 0 prefers this month's average, and any other value prefers last month's; either falls
    // back to the other. Then comes the purchase price found while choosing the leaf, or else the
    // leaf's last purchase.
    if (head.km_dj == 0)
      price = pc != 0 ? pc : pp;
    else
      price = pp != 0 ? pp : pc;
    if (price == 0) {
      QString at;
      price = purchase != 0 ? purchase : LastPurchase(itemId, leaf, at);
    }
    if (price == 0) {
      refusals << sale + QStringLiteral("：") + AccountText(run, leaf) +
                      QStringLiteral(" 中没有它的库存单价，也没有它的购进单价");
      return;
    }
    // Example: 3 units at 12.3456 give 37.0368, booked as 37.04.
    c = R2(q * price);
  }
  // T adds the rounded costs, so the single summed debit line for attribute 0 equals the sum of
  // the credit lines.
  T = R2(T + c);
  ++booked;
  // A sale larger than the stock is still costed and only noted in the memo; once booked, the
  // leaf's quantity goes negative.
  if (q > stock) {
    const ItemEntry* item = run.Item(itemId);
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　△提示："));
    pe.Memo(QStringLiteral("　　[") + (item && item->bh == 3 ? item->mc : QString()) +
            QStringLiteral("] 的销售数量大于库存，本处仍予以自动结转销售成本；"));
    pe.Memo(QStringLiteral("　　但结转后其月末库存数量将为负数。"));
    pe.Memo(QStringLiteral("　　若不想存在负库存，请去修改凭证后再运行此处。"));
    pe.Memo(QString());
  }
  // A cost account with attribute 3 takes one debit line per item with the amount; attribute 4
  // also takes the quantity and price. Attribute 0 gets one summed line, added by
  // GenSalesCostVoucher.
  if (kAttr == 3 || kAttr == 4) {
    AutoVoucherLine d;
    d.xh = 0;
    d.zy = head.zy0;
    d.kjdm = K;
    d.fzdm1 = itemId;
    d.kjsx = kAttr;
    d.jfje = c;
    if (kAttr == 4) {
      d.jfsl = q;
      d.jfdj = price;
    }
    lines << d;
  }
  // The goods credit always carries item, quantity and price, on the leaf chosen above.
  AutoVoucherLine g;
  g.xh = 1;
  g.zy = head.zy0;
  g.kjdm = leaf;
  g.fzdm1 = itemId;
  g.kjsx = 4;
  g.dfje = c;
  g.dfsl = q;
  g.dfdj = price;
  lines << g;
}

}  // namespace

void GenSalesCostVoucher(AutoVoucherRun& run, const AutoVoucherHead& head,
                         const QList<AutoVoucherHead>& heads) {
  const PeriodEndContext& pe = run.pe;
  const QString S = Folded(head.km_sr), K = head.km_cb.trimmed();
  QStringList incomeNamed, goodsNamed;
  QHash<QString, QString> namedBy;  // folded income account -> the first definition naming it
  // Every sales-cost definition's accounts build the two NamedAccounts, not only this head's. Each
  // code is therefore judged against all of them, and each definition's run divides the codes the
  // same way.
  for (const AutoVoucherHead& h : heads) {
    if (h.classCode() != QLatin1Char('1')) continue;
    incomeNamed << h.km_sr;
    goodsNamed << h.km_sp;
    if (!namedBy.contains(Folded(h.km_sr))) namedBy.insert(Folded(h.km_sr), h.zy0);
  }
  const NamedAccounts income(run, incomeNamed), goods(run, goodsNamed);

  // What a sale could not be costed for, one line each.
  QStringList refusals;
  const QMap<qint64, Sold> sold = ReadSales(run, income, S, namedBy, refusals);
  // No sales and nothing refused: the definition has nothing to book this month and writes no
  // memo.
  if (sold.isEmpty() && refusals.isEmpty()) return;
  const ChartEntry* cost = run.Account(K);
  // -1 marks a missing cost account, so it fails the attribute test below just like a wrong
  // attribute.
  const int kAttr = cost ? cost->sx : -1;
  if (kAttr != 0 && kAttr != 3 && kAttr != 4) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 +
            QStringLiteral("]所需的成本科目不存在或属性有误，无法结转商品销售成本！"));
    pe.Memo(QStringLiteral("　　请到[基础设置－－自动凭证设置]里去检查、修改后再来运行此处。"));
    pe.Memo(QString());
    return;
  }

  SalesCosting costing(run, head, goods, kAttr);
  // Items are costed in ascending id order, since QMap keeps its keys sorted.
  for (auto it = sold.constBegin(); it != sold.constEnd(); ++it) costing.Cost(it.key(), *it);
  refusals << costing.refusals;
  QList<AutoVoucherLine>& lines = costing.lines;
  const double T = costing.T;
  const int booked = costing.booked;
  if (!refusals.isEmpty()) {
    // Costing part of the month's sales would leave the rest in stock
    // unnoticed: nothing is booked until every sale can be costed.
    run.pe.NoteProblem();
    pe.Memo(QStringLiteral("　▲错误："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 +
            QStringLiteral("] 没有生成凭证，因为以下销售无法结转成本："));
    for (const QString& r : std::as_const(refusals)) pe.Memo(QStringLiteral("　　") + r + u'；');
    pe.Memo(
        QStringLiteral("　　请补录它们的库存或购进凭证，或到[基础设置－－期末自动生成凭证设置]去检查、"
                       "修改后再来运行此处。"));
    pe.Memo(QString());
    return;
  }
  // For attribute 0, one debit line without an item carries T. It is numbered 0 like per-item
  // debits and goes first.
  if (kAttr == 0 && booked > 0) {
    AutoVoucherLine d;
    d.xh = 0;
    d.zy = head.zy0;
    d.kjdm = K;
    d.jfje = T;
    lines.prepend(d);
  }
  // With no refusals, booked can only be 0 when every sold quantity rounded to 0.
  if (booked == 0) {
    pe.Memo(QStringLiteral("　△提示："));
    pe.Memo(QStringLiteral("　　[") + head.zy0 + QStringLiteral("] 生成后没有数据，故没有生成凭证。"));
    pe.Memo(QString());
  }
  pe.ProgressStep();
  run.Book(lines, head.fjs, head.zy0);
}

void GenDepreciationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  const QString y = QString::number(pe.year), m = QString::number(pe.month);
  {
    // A manually booked line on an attribute-13 account this month is only reported, with its
    // voucher number; generation still goes on.
    auto manual =
        run.Open(QStringLiteral(" SELECT TOP 1 [year],[month],[pzh],[kjdm],[kjsx],[isAuto] FROM pzGL  WHERE "
                                "(kjsx=13) And (year=") +
                 y + QStringLiteral(") And (month=") + m + QStringLiteral(") And (IsAuto = False)"));
    if (!manual->eof()) {
      pe.Memo(QString());
      pe.Memo(QStringLiteral("　△提示：") + y + QStringLiteral("年") + m +
              QStringLiteral("月存在手工计提的折旧！凭证号：") + Text(*manual, "pzh"));
    }
  }
  // Every asset's credit goes to the first leaf with attribute 13.
  const QList<ChartEntry> accumulated = run.LeavesWithAttribute(13);
  if (accumulated.isEmpty()) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲[") + head.zy0 +
            QStringLiteral("]无法生成，因为会计科目属性的设置不符合要求！"));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　启用固定资产功能的完整流程请见："));
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"));
    pe.Memo(QString());
    return;
  }
  const QString Z = accumulated.first().dm;
  struct Asset {
    qint64 id;
    double amount;
  };
  QList<Asset> assets;
  QHash<QString, QStringList> chargedBy;  // expense account -> the assets charged to it
  {
    auto q = run.Open(QStringLiteral("select * from gdzc2_zjb1"), {y, m, QStringLiteral("0")});
    for (q->first(); !q->eof(); q->next()) {
      const double rest = Num(*q, "netValue2");
      // Net values that round to 0.00 are skipped. The month's charge is capped at the net value
      // left: a charge of 120 with 45.50 left books 45.50.
      if (rest < 0.0049) continue;
      assets << Asset{Int(*q, "id"), R2(std::min(Num(*q, "zj1m"), rest))};
      // Collects, per expense account, the distinct asset names, which label its debit line below.
      QStringList& names = chargedBy[Folded(Text(*q, "f_kjdm"))];
      const QString name = Text(*q, "mc").trimmed();
      if (!names.contains(name)) names << name;
    }
  }
  if (assets.isEmpty()) {
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　△提示：生成的折旧为 0 ，原因请见："));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"));
    pe.Memo(QString());
    return;
  }
  struct Charge {
    QString kjdm;
    qint64 item;
    double amount;
  };
  QList<Charge> charges;
  {
    auto q = run.Open(QStringLiteral("SELECT * FROM gdzc2_zjb2 "), {y, m, QStringLiteral("0")});
    for (q->first(); !q->eof(); q->next())
      charges << Charge{Text(*q, "f_kjdm").trimmed(), Int(*q, "f_fzdm1"), R2(Num(*q, "zj1m_km"))};
  }
  const int w = int(charges.size());
  QList<AutoVoucherLine> credits;
  double T = 0;
  // Credits are numbered after the w debit lines, from w + 1. A zero amount still uses up its
  // number.
  int k = w;
  for (const Asset& a : assets) {
    ++k;
    T = R2(T + a.amount);
    if (a.amount == 0) continue;
    AutoVoucherLine l;
    l.xh = k;
    l.zy = head.zy0;
    l.kjdm = Z;
    l.fzdm1 = a.id;
    l.kjsx = 13;
    l.fzsx = ItemAttribute(run, a.id);
    l.dfje = a.amount;
    credits << l;
  }
  QList<AutoVoucherLine> lines;
  double before = 0;
  for (int i = 0; i < w; ++i) {
    // The last charge takes what the credits leave, so the voucher balances.
    const double amount = i == w - 1 ? R2(T - before) : charges[i].amount;
    // Example: T 100.00 over three charges of 33.33 makes the last one 100.00 - 66.66 = 33.34. A
    // zero charge is skipped but still counted in before, and with no charges the voucher holds
    // credits only.
    before = R2(before + amount);
    if (amount == 0) continue;
    AutoVoucherLine l;
    l.xh = i + 1;
    l.zy = head.zy0;
    l.kjdm = charges[i].kjdm;
    l.fzdm1 = charges[i].item;
    l.kjsx = run.LeafAttribute(charges[i].kjdm);
    l.fzsx = ItemAttribute(run, charges[i].item);
    l.jfje = amount;
    l.source = QStringLiteral("固定资产 ") +
               chargedBy.value(Folded(charges[i].kjdm)).join(QStringLiteral("、")) +
               QStringLiteral(" 的折旧费科目");
    lines << l;
  }
  // Debits come first, then credits, in one voucher.
  lines << credits;
  pe.ProgressStep();
  run.Book(lines, head.fjs, head.zy0);
}

void GenAmortisationVoucher(AutoVoucherRun& run, const AutoVoucherHead& head) {
  const PeriodEndContext& pe = run.pe;
  if (run.LeavesWithAttribute(9).isEmpty()) {
    run.pe.NoteProblem();
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　▲[") + head.zy0 +
            QStringLiteral("]无法生成，因为会计科目中不存在属性 [摊销或预提]。"));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　要能够自动摊销或预提，必须对相关的会计科目设置[摊销或预提]属性"));
    pe.Memo(QString());
    return;
  }
  // The same four parameters, period last, feed every query below.
  const QStringList params{QStringLiteral("0"), QStringLiteral("z"), QString::number(pe.year),
                           QString::number(pe.month)};
  struct Pair {
    QString account, kind;
  };
  QList<Pair> pairs;
  {
    // Each account-and-kind pair read here becomes a voucher of its own in the loop below.
    auto q = run.Open(QStringLiteral("select * from dtyt_pzh"), params);
    for (q->first(); !q->eof(); q->next()) pairs << Pair{Text(*q, "kjdm_yz").trimmed(), Text(*q, "f_lb")};
  }
  if (pairs.isEmpty()) {
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　△提示：生成的摊销或预提为 0 ，原因请见："));
    pe.Memo(QString());
    pe.Memo(QStringLiteral("　　[基础设置]－[会计科目设置]－[其他快捷]－[录入摊销或预提基本信息]"));
    pe.Memo(QStringLiteral("　　数据不完整，或者待摊销科目尚未发生数据。"));
    pe.Memo(QString());
    return;
  }
  struct Part {
    QString source, kind, kjdm;
    qint64 item;
    double amount;
  };
  // Reads one side's parts. The source account is folded to match the folded pair key, while the
  // line account is only trimmed.
  auto read = [&](const QString& sql, const char* account, const char* item, const char* amount) {
    QList<Part> out;
    auto q = run.Open(sql, params);
    for (q->first(); !q->eof(); q->next())
      out << Part{Folded(Text(*q, "kjdm_yz")), Text(*q, "f_lb"), Text(*q, account).trimmed(), Int(*q, item),
                  R2(Num(*q, amount))};
    return out;
  };
  const QList<Part> debits = read(QStringLiteral("select * from dtyt_jf"), "kjdm_jf", "fzdm_jf", "jfJE");
  const QList<Part> creditParts = read(QStringLiteral("select * from dtyt_df"), "kjdm_df", "fzdm_df", "dfJE");
  // The items whose entries make each line, to name them when it is refused.
  QHash<QString, QStringList> itemsOf;  // account, kind, side, line account, line item -> names
  // Joins the five parts with '|' and folds the line account, so a line built from dtyt_jbxx5 and
  // one built from a Part give the same key.
  const auto lineKey = [](const QString& source, const QString& kind, bool debit, const QString& kjdm,
                          qint64 item) -> QString {
    return source + u'|' + kind + u'|' + (debit ? u'D' : u'C') + u'|' + Folded(kjdm) + u'|' +
           QString::number(item);
  };
  {
    auto q = run.Open(QStringLiteral("select * from dtyt_jbxx5"), params);
    for (q->first(); !q->eof(); q->next()) {
      const QString source = Folded(Text(*q, "kjdm_yz")), kind = Text(*q, "f_lb");
      const QString name = Text(*q, "mc").trimmed();
      // Each basic-info row adds its name to both its debit line and its credit line, one key per
      // side.
      for (const bool debit : {true, false}) {
        QStringList& names =
            itemsOf[lineKey(source, kind, debit, Text(*q, debit ? "kjdm_jf" : "kjdm_df").trimmed(),
                            Int(*q, debit ? "fzdm_jf" : "fzdm_df"))];
        if (!names.contains(name)) names << name;
      }
    }
  }
  for (const Pair& p : pairs) {
    const ChartEntry* account = run.Account(p.account);
    // The summary reads 预提 for the kind 预提类 and 摊销 otherwise, followed by the account's name when
    // the chart has it.
    const QString zy =
        QStringLiteral("期末自动") +
        (p.kind == QStringLiteral("预提类") ? QStringLiteral("预提") : QStringLiteral("摊销")) +
        (account ? account->mc : QString()) + QStringLiteral("项目");
    QList<AutoVoucherLine> lines;
    int k = 0;
    double debitTotal = 0;
    auto line = [&](const Part& part, bool debit, double amount) {
      AutoVoucherLine l;
      l.source = QStringLiteral("摊销或预提项目 ") +
                 itemsOf.value(lineKey(part.source, part.kind, debit, part.kjdm, part.item))
                     .join(QStringLiteral("、")) +
                 (debit ? QStringLiteral(" 的借方科目") : QStringLiteral(" 的贷方科目"));
      // Numbers run from 1 within this voucher, through the debits, then the credits.
      l.xh = ++k;
      l.zy = zy;
      l.kjdm = part.kjdm;
      l.fzdm1 = part.item;
      l.kjsx = run.LeafAttribute(part.kjdm);
      l.fzsx = ItemAttribute(run, part.item);
      (debit ? l.jfje : l.dfje) = amount;
      lines << l;
    };
    const QString key = Folded(p.account);
    // Debits match on the folded account and the exact kind; zero amounts are booked here too,
    // unlike in depreciation.
    for (const Part& d : debits) {
      if (d.source != key || d.kind != p.kind) continue;
      debitTotal = R2(debitTotal + d.amount);
      line(d, true, d.amount);
    }
    QList<Part> mine;
    for (const Part& c : creditParts)
      if (c.source == key && c.kind == p.kind) mine << c;
    double before = 0;
    for (int i = 0; i < mine.size(); ++i) {
      // The last credit takes debitTotal minus the others, so the voucher balances. Example: a
      // debit of 50.00 with credits of 16.67, 16.67, 16.67 makes the last one 50.00 - 33.34 =
      // 16.66.
      const double amount = i == mine.size() - 1 ? R2(debitTotal - before) : mine[i].amount;
      before = R2(before + amount);
      line(mine[i], false, amount);
    }
    // Each pair is booked separately, under its own summary rather than the head's.
    run.Book(lines, head.fjs, zy);
  }
}
