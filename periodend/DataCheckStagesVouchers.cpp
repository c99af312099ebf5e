// The data check's voucher stages: the voucher lines against the chart, the
// items and the balances, numbering, balance of each voucher, quantities and
// prices, doubled depreciation; then the business-logic hint on costs moved
// straight into equity or expenses.
//
// Lines of an impossible year or month and vouchers numbered 0 or below are
// the only rows written: each such voucher moves whole, in one transaction,
// to the next free number of its month, and the memo names the move. Moving
// them onto their old number could merge them into another voucher; deleting
// them would lose the booking.

#include <QList>
#include <QSet>
#include <memory>
#include <optional>

#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "foundation/MyUtils.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckSql.h"
#include "periodend/DataCheckStages.h"
#include "periodend/DataCheckVoucherLines.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Transaction.h"

using namespace datacheck;

namespace {

const QString kPeriodParams = QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long; ");
const QString kYearParam = QStringLiteral("PARAMETERS pY Long; ");

QString N(qint64 v) { return QString::number(v); }
QString Fig(double v) { return jetdb::numberText(v); }

// year.month #number
QString V(jetdb::Dataset& q) {
  return Text(q, "year") + u'.' + Text(q, "month") + QStringLiteral(" #") + Text(q, "pzh");
}
QString V(qint64 year, qint64 month, qint64 pzh) {
  return N(year) + u'.' + N(month) + QStringLiteral(" #") + N(pzh);
}

QString Attr(qint64 sx) { return AttributeName(int(sx), false); }
QString Currency(qint64 flag) { return flag == 0 ? QStringLiteral("人民币") : QStringLiteral("外币"); }

void QueryFailed(const DataCheckRun& run, const jetdb::Error& e) {
  run.Memo(QString());
  run.Memo(QStringLiteral("　▲错误：") + e.message());
}

// The year's own remedy for a balance-table finding.
QStringList LastYearRemedy() {
  return {QStringLiteral("　问题出在上个年度，应对上年凭证做此项检查，并根据提示修改，"),
          QStringLiteral("　然后重做上年12月份的期末处理。")};
}

class VoucherCheck {
 public:
  explicit VoucherCheck(DataCheckRun& run) : m_run(run) {}
  void run();

 private:
  std::unique_ptr<jetdb::Dataset> open(const QString& sql, const QStringList& params = {}) const {
    return OpenSql(m_run, sql, params);
  }
  std::unique_ptr<jetdb::Dataset> openPeriod(const QString& sqlAfterParams) const {
    return open(kPeriodParams + sqlAfterParams, m_run.periodParams());
  }
  QString period(const QString& alias = QString()) const { return DataCheckRun::periodWhere(alias); }
  void memo(const QStringList& lines) const { m_run.Memo(lines); }
  bool moneyMultiWanted() const {
    return m_run.set.zdLX != 1 && DataCheckOptionOn(QStringLiteral("CheckPZ_MultiJD"));
  }
  // The period's lines, read once after the repairs of the first steps; a
  // read that failed fails every step that needs it.
  const VoucherLineFindings& lines();

  // Moves the voucher (year, month, number) whole to the next free number of
  // (toYear, toMonth); the new number, or 0 when nothing moved.
  int moveVoucher(qint64 year, qint64 month, qint64 pzh, int toYear, int toMonth);

  void impossiblePeriods();     // 1
  void illegalNumbers();        // 2
  void accountsAndItems();      // 3-6
  void openingAttributes();     // 7
  void lineAttributes();        // 8
  void attributeWithoutItem();  // 9, 10
  void openingCurrency();       // 11
  void lineCurrency();          // 12
  void openingClasses();        // 13
  void lineClasses();           // 14
  void quantitiesWithout();     // 15
  void openingQuantities();     // 16
  void numberGaps();            // 17
  void emptyTexts();            // 18
  void unbalanced();            // 19, 20
  void moneyMultiEntries();     // 21
  void quantitiesAndPrices();   // 22, 23
  void doubledDepreciation();   // 24

  DataCheckRun& m_run;
  std::optional<VoucherLineFindings> m_lines;
  std::optional<jetdb::Error> m_linesFailed;
};

const VoucherLineFindings& VoucherCheck::lines() {
  if (m_linesFailed) throw *m_linesFailed;
  if (!m_lines) {
    try {
      m_lines = ReadVoucherLines(m_run, moneyMultiWanted());
    } catch (const jetdb::Error& e) {
      m_linesFailed = e;
      throw;
    }
  }
  return *m_lines;
}

int VoucherCheck::moveVoucher(qint64 year, qint64 month, qint64 pzh, int toYear, int toMonth) {
  if (!m_run.BeforeRepair()) return 0;
  try {
    jetdb::Transaction tx(*m_run.db);
    int target = 1;
    {
      auto q = open(QStringLiteral("PARAMETERS pY Long, pM Long; SELECT max(pzh) AS m FROM pzGL "
                                   "WHERE (year=pY) and (month=pM)"),
                    {N(toYear), N(toMonth)});
      if (!q->isEmpty()) target = int(std::max<qint64>(0, Int(*q, "m"))) + 1;
    }
    // Row by row through the snapshot, so that every value is bound; the
    // transaction keeps the voucher together.
    auto lines =
        open(QStringLiteral("PARAMETERS pY Long, pM Long, pP Long; SELECT * FROM pzGL WHERE ([year]=pY) and "
                            "([month]=pM) and ((pzh=pP) or ((pzh is null) and (pP=0)))"),
             {N(year), N(month), N(pzh)});
    int n = 0;
    for (lines->first(); !lines->eof(); lines->next()) {
      lines->edit();
      lines->fieldByName(QStringLiteral("year")).setAsInteger(toYear);
      lines->fieldByName(QStringLiteral("month")).setAsInteger(toMonth);
      lines->fieldByName(QStringLiteral("pzh")).setAsInteger(target);
      lines->post();
      ++n;
    }
    if (n <= 0) return 0;
    tx.commit();
    m_run.Repaired(QStringLiteral("凭证 ") + V(year, month, pzh) + QStringLiteral("（") + N(n) +
                   QStringLiteral("行）已整张移至 ") + V(toYear, toMonth, target));
    return target;
  } catch (const jetdb::Error& e) {
    m_run.Memo({QString(), QStringLiteral("　▲错误：凭证 ") + V(year, month, pzh) +
                               QStringLiteral(" 未能移动，未做改动：") + e.message()});
    return 0;
  }
}

// 1. Lines of an impossible year or month (whole table) go to the
// bookkeeping month, each voucher to a number of its own there.
void VoucherCheck::impossiblePeriods() {
  const QString bad = QStringLiteral("(year<=0) or (month<=0) or (month>12)");
  // The year and month alone, so that the numbers' index answers without the table.
  if (open(QStringLiteral("SELECT TOP 1 [year], [month] FROM pzGL WHERE ") + bad)->isEmpty()) return;
  struct Key {
    qint64 year, month, pzh;
  };
  QList<Key> vouchers;
  {
    auto q = open(QStringLiteral("select distinct year, month, pzh from pzGL where ") + bad +
                  QStringLiteral(" order by year, month, pzh"));
    for (q->first(); !q->eof(); q->next()) vouchers << Key{Int(*q, "year"), Int(*q, "month"), Int(*q, "pzh")};
  }
  QSet<QString> seen;  // a null number and 0 are one voucher
  for (const Key& k : vouchers) {
    if (seen.contains(V(k.year, k.month, k.pzh))) continue;
    seen.insert(V(k.year, k.month, k.pzh));
    moveVoucher(k.year, k.month, k.pzh, m_run.set.jzYear, m_run.set.jzMonth);
  }
}

// 2. Vouchers numbered 0 or below in the period take the next free number of their month.
void VoucherCheck::illegalNumbers() {
  struct Key {
    qint64 year, month, pzh;
  };
  QList<Key> vouchers;
  auto q = openPeriod(QStringLiteral("select * from Pzh_YMPzhIllegal where ") + period());
  for (q->first(); !q->eof(); q->next()) {
    memo({QStringLiteral("　▲错误：非法凭证号: ") + V(*q)});
    const Key k{Int(*q, "year"), Int(*q, "month"), Int(*q, "pzh")};
    bool known = false;
    for (const Key& o : vouchers) known = known || (o.year == k.year && o.month == k.month && o.pzh == k.pzh);
    if (!known) vouchers << k;
  }
  if (vouchers.isEmpty()) return;
  memo({QString()});
  for (const Key& k : vouchers) moveVoucher(k.year, k.month, k.pzh, int(k.year), int(k.month));
}

// 3-6. Accounts and items the lines name that do not exist, or accounts that are no leaf.
void VoucherCheck::accountsAndItems() {
  const VoucherLineFindings& found = lines();
  for (const FoundLine& l : found.noAccount)
    memo({QStringLiteral("　▲错误：会计代码不存在的凭证号: ") + l.v() + QStringLiteral("  会计代码: ") +
              l.kjdm,
          QStringLiteral("　　请到[凭证输入]处重选会计科目")});
  for (const FoundLine& l : found.notLeaf)
    memo({QStringLiteral("　▲错误：会计代码不是末级的凭证号: ") + l.v() + QStringLiteral("  会计代码：") +
              l.kjdm,
          QStringLiteral("　　请到[凭证输入]处重选会计科目")});
  for (const FoundLine& l : found.noItem)
    memo({QStringLiteral("　▲错误：辅助科目非法的凭证号: ") + l.v() + QStringLiteral("  会计代码：") + l.kjdm,
          QStringLiteral("　　请到[凭证输入]处重选辅助科目")});
  for (const FoundLine& l : found.noHolder)
    memo({QStringLiteral("　▲错误：日记账对方单位非法的凭证号: ") + l.v() + QStringLiteral("  会计代码：") +
              l.kjdm,
          QStringLiteral("　　请到[凭证输入]里在金额处按 F5 重选一个对方单位")});
}

// 7. Opening rows whose account attribute differs from the chart.
void VoucherCheck::openingAttributes() {
  auto q = open(
      kYearParam + QStringLiteral("SELECT TOP 20        a.dm, a.mc, a.sx, b.kjdm, b.kjsx, b.fzdm1, b.year, "
                                  "b.ncJE, b.JE FROM   kjkmGL AS a, yeGL AS b WHERE  (a.dm=b.kjdm) And "
                                  "(a.sx<>b.kjsx) and ( b.year = pY) ORDER  BY b.year, b.kjdm, b.fzdm1"),
      {N(m_run.Y)});
  if (q->isEmpty()) return;
  m_run.inconsistent = true;
  memo({QString(),
        q->recordCount() == 20
            ? QStringLiteral("　▲错误：余额中的会计科目属性与会计科目表中的属性不符的前20个记录：")
            : QStringLiteral("　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录："),
        QString(), QStringLiteral("　会计科目　科目表中属性　余额中的属性")});
  for (q->first(); !q->eof(); q->next())
    memo({QStringLiteral("　") + Text(*q, "kjdm") + u'_' + Text(*q, "mc") + QStringLiteral("__") +
          Attr(Int(*q, "sx")) + QStringLiteral("________") + Attr(Int(*q, "kjsx")) + u'(' + Text(*q, "year") +
          QStringLiteral("年初)")});
  memo({QString()});
  if (m_run.Y == m_run.set.beginYear)
    memo({QStringLiteral("　请在 [基础设置－－初始余额录入] 中做[全面检测]检查。")});
  else
    memo(LastYearRemedy());
  memo({QString()});
}

// 8. Voucher lines whose account attribute differs from the chart (1 against 2 allowed).
void VoucherCheck::lineAttributes() {
  const QList<FoundLine>& found = lines().attributes;
  if (found.isEmpty()) return;
  m_run.inconsistent = true;
  memo({QString(),
        found.size() == 20
            ? QStringLiteral("　▲错误：凭证中的会计科目属性与会计科目表中的属性不符的前20个记录：")
            : QStringLiteral("　▲错误：凭证中的会计科目属性与会计科目表中的属性不符的记录："),
        QString(), QStringLiteral("　凭证号　　　会计科目　科目表中属性　凭证中的属性")});
  for (const FoundLine& l : found)
    memo({QStringLiteral("　") + l.ymNo() + QStringLiteral("__") + l.kjdm + u'_' + l.name +
          QStringLiteral("__") + Attr(l.listed) + QStringLiteral("________") + Attr(l.own)});
  memo({QString(), QStringLiteral("　如果你想以会计科目表中的设置为准，那么："),
        QStringLiteral("　应逐笔修改以上各笔凭证，即对会计科目重新输入再保存。"),
        QStringLiteral("　如果你想以凭证表中的属性为准，那么："),
        QStringLiteral("　应在[会计科目与辅助科目设置]中将核算属性调整为与凭证中的一致。"), QString()});
}

// 9, 10. An attribute without an item, an item without an attribute: the
// opening rows of a month before its vouchers' lines, ten rows at most.
void VoucherCheck::attributeWithoutItem() {
  struct Variant {
    QString condition, head;
    const QList<FoundLine>& lines;
  };
  const VoucherLineFindings& found = lines();
  const QList<Variant> variants{
      {QStringLiteral("(kjsx<>0) and (fzdm1=0)"),
       QStringLiteral("　▲错误：有属性，却无辅助的凭证号[最多显示10行]: "), found.withoutItem},
      {QStringLiteral("(kjsx=0) and (fzdm1<>0)"),
       QStringLiteral("　▲错误：无属性，却有辅助的凭证号[最多显示10行]: "), found.withoutAttribute}};
  for (const Variant& v : variants) {
    auto opening =
        openPeriod(QStringLiteral(" SELECT distinct [kjdm],[kjsx],[fzdm1],[year],[month] FROM yeGL WHERE ") +
                   v.condition + QStringLiteral(" and ") + period() +
                   QStringLiteral(" ORDER BY [year], [month], [kjdm]"));
    if (opening->isEmpty() && v.lines.isEmpty()) continue;
    m_run.inconsistent = true;
    memo({QString(), v.head, QStringLiteral("　　（原因可能是录入凭证或初始余额后又更改了属性）")});
    qsizetype next = 0;
    opening->first();
    for (int shown = 0; shown < 10 && (!opening->eof() || next < v.lines.size()); ++shown) {
      bool openingFirst = !opening->eof();
      if (openingFirst && next < v.lines.size()) {
        const qint64 year = Int(*opening, "year"), month = Int(*opening, "month");
        openingFirst =
            year < v.lines[next].year || (year == v.lines[next].year && month <= v.lines[next].month);
      }
      if (openingFirst) {
        memo({QStringLiteral("　　年初余额中的会计代码：") + Text(*opening, "kjdm")});
        opening->next();
      } else {
        memo({QStringLiteral("　　本年凭证：") + v.lines[next].v() + QStringLiteral("; ") +
              QStringLiteral("中的会计代码：") + v.lines[next].kjdm});
        ++next;
      }
    }
  }
}

// 11. Opening rows whose currency flag differs from the item's.
void VoucherCheck::openingCurrency() {
  auto q = open(
      kYearParam + QStringLiteral("SELECT TOP 20        a.id, a.mc, a.sx, b.kjdm, b.fzdm1, b.fzsx, b.year, "
                                  "b.ncJE, b.JE FROM   fzkmGL AS a, yeGL AS b WHERE (a.id = b.fzdm1) And "
                                  "(a.sx <> b.fzsx) and ( b.year = pY) ORDER BY b.year, b.kjdm, a.mc"),
      {N(m_run.Y)});
  if (q->isEmpty()) return;
  m_run.inconsistent = true;
  memo({QString(),
        q->recordCount() == 20
            ? QStringLiteral("　▲错误：余额中的外币属性与辅助科目表中的外币属性不符的前20个记录：")
            : QStringLiteral("　▲错误：余额中的外币属性与辅助科目表中的外币属性不符的记录："),
        QString(), QStringLiteral("　会计代码　辅助科目　辅助表属性　余额中的属性")});
  for (q->first(); !q->eof(); q->next())
    memo({QStringLiteral("　") + Text(*q, "kjdm") + u'_' + Text(*q, "mc") + QStringLiteral("__") +
          Currency(Int(*q, "sx")) + QStringLiteral("________") + Currency(Int(*q, "fzsx")) + u'(' +
          Text(*q, "year") + QStringLiteral("年初)")});
  memo({QString()});
  if (m_run.Y == m_run.set.beginYear)
    memo({QStringLiteral("　请在 [基础设置－－初始余额录入] 中做 [全面检测] 检查。")});
  else
    memo(LastYearRemedy());
  memo({QString()});
}

// 12. Voucher lines whose currency flag differs from the item's.
void VoucherCheck::lineCurrency() {
  const QList<FoundLine>& found = lines().currencies;
  if (found.isEmpty()) return;
  m_run.inconsistent = true;
  memo({QString(),
        found.size() == 20
            ? QStringLiteral("　▲错误：凭证中的外币属性与辅助科目表中的外币属性不符的前20个记录：")
            : QStringLiteral("　▲错误：凭证中的外币属性与辅助科目表中的外币属性不符的记录："),
        QString(), QStringLiteral("　凭证号　　　会计代码　辅助科目　辅助表中属性　凭证中的属性")});
  for (const FoundLine& l : found)
    memo({QStringLiteral("　") + l.ymNo() + QStringLiteral("__") + l.kjdm + u'_' + l.name +
          QStringLiteral("__") + Currency(l.listed) + QStringLiteral("________") + Currency(l.own)});
  memo({QString(), QStringLiteral("　如果你想以辅助科目表中的设置为准，那么："),
        QStringLiteral("　应逐笔修改以上各笔凭证，即对辅助科目重新输入再保存。"),
        QStringLiteral("　如果你想以凭证表中的属性为准，那么："),
        QStringLiteral("　应在[辅助科目设置]中将核算属性调整为与凭证中的一致。"), QString()});
}

const QString kClassPairs = QStringLiteral(
    " not ((b.bh=1 ) and (a.kjsx=2 )) and not ((b.bh=3 ) and (a.kjsx=4 )) and not ((b.bh=13) and "
    "(a.kjsx=14)) ");

// 13. Opening rows whose item belongs to another class.
void VoucherCheck::openingClasses() {
  auto q = open(
      kYearParam +
          QStringLiteral("SELECT TOP 20 a.kjdm, a.kjsx, a.fzdm1, a.year, b.id, b.bh ,b.mc FROM   yeGL AS a, "
                         "fzkmGL AS b WHERE  (a.fzdm1 = b.id) And (a.kjsx <> b.bh) and") +
          kClassPairs + QStringLiteral("and ( a.year = pY) ORDER  BY a.year, a.kjdm, a.fzdm1"),
      {N(m_run.Y)});
  if (q->isEmpty()) return;
  m_run.inconsistent = true;
  memo({QString(),
        q->recordCount() == 20 ? QStringLiteral("　▲错误：余额表中存在辅助科目使用串类的现象（前20个记录）：")
                               : QStringLiteral("　▲错误：余额表中存在辅助科目使用串类的现象："),
        QString(), QStringLiteral("　年    会计科目　辅助科目　真正归属    余额表中的属性   ")});
  for (q->first(); !q->eof(); q->next())
    memo({QStringLiteral("　") + Text(*q, "year") + QStringLiteral("__") + Text(*q, "kjdm") +
          QStringLiteral("__") + Text(*q, "mc") + QStringLiteral("__") + Attr(Int(*q, "bh")) +
          QStringLiteral("__") + Attr(Int(*q, "kjsx"))});
  if (m_run.set.beginYear < m_run.Y)
    memo({QString(), QStringLiteral("　注：可以再次检查上一年度、以便找出辅助科目串户的具体的凭证号")});
}

// 14. Voucher lines whose item belongs to another class (the flag stays).
void VoucherCheck::lineClasses() {
  const QList<FoundLine>& found = lines().classes;
  if (found.isEmpty()) return;
  memo({QString(),
        found.size() == 20 ? QStringLiteral("　▲错误：凭证表中存在辅助科目使用串类的现象（前20个记录）：")
                           : QStringLiteral("　▲错误：凭证表中存在辅助科目使用串类的现象："),
        QString(), QStringLiteral("　年月凭证号    会计科目　辅助科目　真正归属    凭证表中的属性   ")});
  for (const FoundLine& l : found)
    memo({QStringLiteral("　") + l.ymNo() + QStringLiteral("__") + l.kjdm + QStringLiteral("__") + l.name +
          QStringLiteral("__") + Attr(l.listed) + QStringLiteral("__") + Attr(l.own)});
  memo({QString(), QStringLiteral("　处理方法：在凭证中重新选择辅助科目。"), QString()});
}

// 15. Quantities on rows that take none.
void VoucherCheck::quantitiesWithout() {
  if (m_run.inconsistent) return;
  const bool opening =
      !open(QStringLiteral("SELECT TOP 1 * FROM yeGL WHERE  (kjsx<>4) and (kjsx<>14)   and (fzsx<>1)   and "
                           "((ncSL<>0) or  (jfslLJ<>0)  or  (dfslLJ<>0) or (SL<>0)) "))
           ->isEmpty();
  const bool lines =
      !open(QStringLiteral("SELECT TOP 1 * FROM pzGL WHERE  (kjsx<>4) and (kjsx<>14)  and (fzsx<>1) and "
                           "((jfSL<>0) or  (jfDJ<>0)   or  (dfSL<>0) or  (dfDJ<>0)) "))
           ->isEmpty();
  if (opening || lines) m_run.inconsistent = true;
}

// 16. Opening amounts of goods, assets or foreign currency without their quantity.
void VoucherCheck::openingQuantities() {
  if (!(DataCheckOptionOn(QStringLiteral("CheckJDY_SL")) || m_run.Y == m_run.set.beginYear)) return;
  auto q =
      open(kYearParam + QStringLiteral(
                            " SELECT TOP 1 a.year,a.month,a.kjdm,a.fzdm1,b.mc as kjmc,c.mc as fzmc  FROM   "
                            "yeGL  as a,kjkmGL as b,fzkmGL as c  WHERE (a.kjdm=b.dm) and (a.fzdm1=c.id) and "
                            "(a.year=pY) and  ((a.kjsx=4) or (a.kjsx=14) or (a.fzsx=1)) and (((a.ncSL  =0) "
                            "and (a.ncJE  <>0)) or  ((a.jfslLJ=0) and (a.jfjeLJ<>0)) or  ((a.dfslLJ=0) and "
                            "(a.dfjeLJ<>0)) or  ((  a.SL  =0) and (  a.JE  <>0)) ) ORDER  BY    a.year ASC, "
                            "a.kjdm, a.fzdm1"),
           {N(m_run.Y)});
  if (q->isEmpty()) return;
  const qint64 year = Int(*q, "year");
  memo({QString(),
        QStringLiteral("　▲错误：余额表中，属性为实物数量/固定资产/或有外币属性，却无数量或外币："),
        QStringLiteral("　　请见：") + N(year) + QStringLiteral("年") + Text(*q, "month") +
            QStringLiteral("月，会计科目、辅助科目："),
        QStringLiteral("　　　　　") + Text(*q, "kjdm") + Text(*q, "kjmc") + u' ' + Text(*q, "fzmc")});
  if (year == m_run.set.beginYear)
    memo({QStringLiteral("　　请到[基础设置－－初始余额录入]处修改。")});
  else
    memo({QStringLiteral("　　本数据是由") + N(year - 1) + QStringLiteral("年结转至") + N(year) +
          QStringLiteral("年的。")});
}

// 17. Gaps in the numbers of each month.
void VoucherCheck::numberGaps() {
  const QList<NumberGap>& gaps = lines().gaps;
  qsizetype next = 0;
  for (int m = m_run.M1; m <= m_run.M2; ++m) {
    m_run.LetPending();
    for (; next < gaps.size() && gaps[next].month == m; ++next)
      memo({QStringLiteral("　△提示：中间断号的凭证号: ") + N(gaps[next].year) + u'.' + N(gaps[next].month) +
            QStringLiteral(" 凭证号: ") + N(gaps[next].previous) + QStringLiteral(" 跳到 ") +
            N(gaps[next].pzh)});
  }
}

// 18. Lines without an entry text.
void VoucherCheck::emptyTexts() {
  if (!DataCheckOptionOn(QStringLiteral("CheckPZ_zy"))) return;
  const QList<FoundLine>& found = lines().emptyTexts;
  if (found.isEmpty()) return;
  memo({QString(), QStringLiteral("　△提示：摘要为空的凭证号[最多显示前10条]: ")});
  for (const FoundLine& l : found) memo({QStringLiteral("　　") + l.v()});
}

// 19, 20. Vouchers whose debits and credits differ; budget lines of the government rules.
void VoucherCheck::unbalanced() {
  const QList<UnbalancedVoucher>& found = lines().unbalanced;
  if (!found.isEmpty()) memo({QString()});
  for (const UnbalancedVoucher& u : found)
    if (RoundToDecimals(u.debit, 2) != RoundToDecimals(u.credit, 2))
      memo({QStringLiteral("　▲错误：借贷不平的凭证号: ") + u.voucher.v()});
  if (m_run.set.zdLX != 1) return;
  const QStringList params{N(m_run.M1), N(m_run.M2), QStringLiteral("0"), QStringLiteral("z"), N(m_run.Y)};
  auto q =
      open(QStringLiteral("PARAMETERS pM1 Long, pM2 Long; select * from JD_YM_pzh2 where (( month >= pM1) "
                          "and ( month <= pM2))"),
           params);
  bool first = true;
  for (q->first(); !q->eof(); q->next()) {
    if (RoundToDecimals(Num(*q, "jfjeHJ_ys"), 2) == RoundToDecimals(Num(*q, "dfjeHJ_ys"), 2)) continue;
    if (first) memo({QString()});
    first = false;
    memo({QStringLiteral("　▲错误：预算科目借贷不平的凭证号: ") + V(*q)});
  }
}

// 21. Vouchers with a money account and several debits and several credits.
void VoucherCheck::moneyMultiEntries() {
  if (!moneyMultiWanted()) return;
  int shown = 0;
  for (const FoundLine& l : lines().moneyMulti) {
    if (shown++ == 0)
      memo({QString(), QStringLiteral("　△提示：含有货币科目且多借多贷的凭证号如下（只显示前10个！）："),
            QStringLiteral("　　　　　注：若需由软件自动产生现金流量表，"),
            QStringLiteral("　　　　　　　含有货币科目的凭证应尽量少用多借多贷，以确保准确。")});
    memo({QStringLiteral("　　") + l.v()});
  }
}

// 22, 23. Quantities missing on goods, asset and foreign-currency lines, and prices that do not fit.
void VoucherCheck::quantitiesAndPrices() {
  const VoucherLineFindings& found = lines();
  for (const FoundLine& l : found.noQuantity)
    memo({l.own == 0
              ? QStringLiteral("　▲错误：你设置了实物加数量或固定资产属性, 但却没有数量数据！  凭证号: ") +
                    l.v()
              : QStringLiteral("　▲错误：你设置了外币核算, 但却没有外币数据!  凭证号: ") + l.v()});
  for (const PriceFinding& p : found.prices)
    memo({QStringLiteral("　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!"),
          (p.debit ? QStringLiteral("　　借方：") : QStringLiteral("　　贷方：")) + Fig(p.amount) +
              QStringLiteral("÷") + Fig(p.quantity) + QStringLiteral("≠") + Fig(p.price),
          QStringLiteral("　　凭证号: ") + p.line.v()});
}

// 24. One asset depreciated twice in a month; the first case only.
void VoucherCheck::doubledDepreciation() {
  const DoubledDepreciation& d = lines().depreciation;
  if (!d.found) return;
  memo({QString(), QStringLiteral("　▲错误："),
        QStringLiteral("　　固定资产：") + d.item + u' ' + N(d.year) + QStringLiteral("年") + N(d.month) +
            QStringLiteral("月 重复多次计提了折旧！"),
        QStringLiteral("　　请查凭证号: ") + N(d.previousPzh) + QStringLiteral(" 和 ") + N(d.pzh),
        QStringLiteral("　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）")});
}

void VoucherCheck::run() {
  // Each step reads on its own: one that cannot does not keep the next from running.
  const QList<void (VoucherCheck::*)()> steps{
      &VoucherCheck::impossiblePeriods,   &VoucherCheck::illegalNumbers,
      &VoucherCheck::accountsAndItems,    &VoucherCheck::openingAttributes,
      &VoucherCheck::lineAttributes,      &VoucherCheck::attributeWithoutItem,
      &VoucherCheck::openingCurrency,     &VoucherCheck::lineCurrency,
      &VoucherCheck::openingClasses,      &VoucherCheck::lineClasses,
      &VoucherCheck::quantitiesWithout,   &VoucherCheck::openingQuantities,
      &VoucherCheck::numberGaps,          &VoucherCheck::emptyTexts,
      &VoucherCheck::unbalanced,          &VoucherCheck::moneyMultiEntries,
      &VoucherCheck::quantitiesAndPrices, &VoucherCheck::doubledDepreciation};
  for (auto step : steps) {
    try {
      (this->*step)();
    } catch (const jetdb::Error& e) {
      QueryFailed(m_run, e);
    }
    m_run.Step();
  }
}

// Stage 16: a voucher that credits a cost account and debits equity or an
// expense. Per voucher the last cost line's credit and the last equity or
// expense line's debit count.
void BusinessLogic(DataCheckRun& run) {
  auto q =
      OpenSql(run,
              kPeriodParams +
                  QStringLiteral(" SELECT a.*, b.lb FROM (SELECT   [year],[month],[pzh],[kjdm],[jfje],[dfje],"
                                 "[XhinPzh],[id] FROM pzGL  WHERE ") +
                  DataCheckRun::periodWhere() +
                  QStringLiteral(" ) AS a LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm "
                                 "ORDER BY a.[year],a.[month],a.[pzh],a.[XhinPzh],a.[id]"),
              run.periodParams());
  qint64 vy = 0, vm = 0, vp = 0;
  bool costSeen = false, equitySeen = false, expenseSeen = false;
  double costCredit = 0, debit = 0;
  bool first = true;
  for (q->first(); !q->eof(); q->next()) {
    const qint64 year = Int(*q, "year"), month = Int(*q, "month"), pzh = Int(*q, "pzh");
    const bool sameVoucher = !first && year == vy && month == vm && pzh == vp;
    first = false;
    if (!sameVoucher) {
      vy = year;
      vm = month;
      vp = pzh;
      costSeen = equitySeen = expenseSeen = false;
      costCredit = debit = 0;
    }
    const qint64 lb = q->fieldByName(QStringLiteral("lb")).isNull() ? -1 : Int(*q, "lb");
    if (lb == 4) {
      costSeen = true;
      costCredit = Num(*q, "dfje");
    }
    if (lb == 2 || lb == 5) {
      equitySeen = equitySeen || lb == 2;
      expenseSeen = expenseSeen || lb == 5;
      debit = Num(*q, "jfje");
    }
    if (sameVoucher && (equitySeen || expenseSeen) && debit > 0 && costSeen && costCredit > 0)
      run.Memo({QString(),
                QStringLiteral("　△提示：") + N(year) + u'.' + N(month) + QStringLiteral(" #") + N(pzh) +
                    QStringLiteral(" 号凭证可能有错："),
                QStringLiteral("　　成本类科目直接转入") +
                    (expenseSeen ? QStringLiteral("费用类科目") : QStringLiteral("权益类科目")) +
                    QStringLiteral("，请到[凭证输入]处检查。")});
  }
}

}  // namespace

void DataCheckStage14(DataCheckRun& run) { VoucherCheck(run).run(); }

void DataCheckStage16(DataCheckRun& run) {
  if (!DataCheckOptionOn(QStringLiteral("CheckPZ_Logic"))) return;
  try {
    BusinessLogic(run);
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
  run.Step();
}
