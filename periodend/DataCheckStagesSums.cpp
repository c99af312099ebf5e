// The data check's stages on booked amounts and balances: income and expense
// booked on the wrong side, balances that should be nil or balanced,
// negative balances and prices, sales above stock, and one item shared by
// several accounts. None of them changes a row.

#include <QHash>
#include <QList>
#include <memory>

#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "foundation/ProfitAccounts.h"
#include "periodend/DataCheck.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckSql.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"

using namespace datacheck;

namespace {

const QString kPeriodParams = QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long; ");

// The balance queries take the code range and the year and month.
QStringList BalanceParams(int year, int month) {
  return {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)};
}

QString N(qint64 v) { return QString::number(v); }

QString CodeKey(const QString& code) { return code.trimmed().toUpper(); }

// Code and name in a column of 20 bytes; an amount right-aligned in 12.
QString L20(const QString& code, const QString& name) {
  return Left(code + u' ' + name + QString(20, u' '), 20);
}
QString R12(const QString& amount) { return Right(QString(12, u' ') + amount, 12); }

void QueryFailed(const DataCheckRun& run, const jetdb::Error& e) {
  run.Memo(QString());
  run.Memo(QStringLiteral("　▲错误：") + e.message());
}

// Whether a voucher has a line on one of the profit accounts (or below one):
// the statements read such a voucher as a carry-forward, whoever wrote it.
class CarryForwardVouchers {
 public:
  explicit CarryForwardVouchers(const DataCheckRun& run)
      : m_run(run), m_profits(ProfitAccountCodes(run.db)) {}
  bool contains(qint64 year, qint64 month, qint64 pzh) {
    if (m_profits.isEmpty()) return false;
    const QString key = N(year) + u'.' + N(month) + u'#' + N(pzh);
    const auto it = m_known.constFind(key);
    if (it != m_known.constEnd()) return it.value();
    bool carries = false;
    auto q = OpenSql(m_run,
                     QStringLiteral("PARAMETERS pY Long, pM Long, pP Long; SELECT kjdm FROM pzGL WHERE "
                                    "([year]=pY) and ([month]=pM) and (pzh=pP)"),
                     {N(year), N(month), N(pzh)});
    for (q->first(); !q->eof() && !carries; q->next()) {
      const QString code = CodeKey(Text(*q, "kjdm"));
      for (const QString& p : m_profits)
        if (code.startsWith(p)) carries = true;
    }
    m_known.insert(key, carries);
    return carries;
  }

 private:
  const DataCheckRun& m_run;
  QStringList m_profits;
  QHash<QString, bool> m_known;
};

void WrongSides(const DataCheckRun& run) {
  // Only lines with an amount on the wrong side come back: the period's other
  // income and expense lines are never copied into the snapshot. (A TOP 10
  // would rank every such line in SQL first, which costs more.) The test of
  // automatic lines names the account too (its lb is never empty here), so
  // that SQLite reads a line's own row only for lines of income and expense
  // accounts, not for every line of the period.
  auto q =
      OpenSql(run,
              kPeriodParams +
                  QStringLiteral("SELECT a.year, a.month, a.pzh, a.zy, a.kjdm, b.lb, b.mc, a.jfJE, a.dfJE "
                                 "FROM pzGL AS a, kjkmGL AS b WHERE (a.kjdm=b.dm) and (((b.lb=3) and "
                                 "(a.jfJE<>0)) or ((b.lb=5) and (a.dfJE<>0))) and ((a.isAuto=False) or "
                                 "(b.lb is null)) and ") +
                  DataCheckRun::periodWhere(QStringLiteral("a")) +
                  QStringLiteral(" ORDER BY a.year, a.month, a.kjdm, a.pzh, a.XhinPzh, a.id"),
              run.periodParams());
  CarryForwardVouchers carried(run);
  int shown = 0;
  for (q->first(); !q->eof() && shown < 10; q->next()) {
    const qint64 lb = Int(*q, "lb");
    const double jf = RoundToDecimals(Num(*q, "jfJE"), 2), df = RoundToDecimals(Num(*q, "dfJE"), 2);
    if (!((lb == 3 && jf != 0) || (lb == 5 && df != 0))) continue;
    if (carried.contains(Int(*q, "year"), Int(*q, "month"), Int(*q, "pzh"))) continue;
    if (shown == 0)
      run.Memo({QString(), QStringLiteral("　△提示：凭证中收支科目记入的方向不对"), QString(),
                QStringLiteral("　　原因：对于不是期末结转的凭证，要求："),
                QStringLiteral("　　　　　对于收入科目，平时只能记入贷方，"),
                QStringLiteral("　　　　　对于费用科目，平时只能记入借方，"),
                QStringLiteral("　　　　　这样才能确保损益表的正确。"), QString(),
                QStringLiteral("　　处理方法："), QStringLiteral("　　　　1)到[凭证输入]那里调整方向，"),
                QStringLiteral("　　　　　比如，原来如果是：财务费用   100(贷方)"),
                QStringLiteral("　　　　　　　　应改为　　：财务费用  -100(借方)"), QString(),
                QStringLiteral("　　　　2)如果是收支结转凭证，期末处理时会自动完成，不必手工录入"),
                QStringLiteral("　　　　　注：哪些凭证会自动完成？请见[基础设置－期末自动凭证设置]"),
                QString(), QStringLiteral("　　凭证中收支科目记入的方向不对的如下："), QString()});
    ++shown;
    run.Memo(QStringLiteral("　　") + Text(*q, "year") + u'.' + Text(*q, "month") + u'#' + Text(*q, "pzh") +
             u' ' + Text(*q, "zy") + QStringLiteral("  ") + Text(*q, "kjdm") + u' ' + Text(*q, "mc") +
             QStringLiteral("(借=") + jetdb::numberText(jf) + QStringLiteral(")(贷=") +
             jetdb::numberText(df) + u')');
  }
}

// A: income and expense accounts that open the year with a balance.
void OpeningBalances(const DataCheckRun& run) {
  auto q =
      OpenSql(run,
              QStringLiteral(" SELECT a.year,a.kjdm,b.lb,b.mc,a.kjfx,a.ncYE0 AS ncYE,a.jfyj,a.dfyj,a.jflj,"
                             "a.dflj,a.ye FROM JDY_YM_Kmmx1 AS a, kjkmGL AS b  WHERE (a.kjdm=b.dm) And "
                             "((b.lb=3) Or (b.lb=5)) ORDER BY a.kjdm"),
              BalanceParams(run.Y, 12));
  const QString Y = N(run.Y);
  int shown = 0;
  for (q->first(); !q->eof() && shown < 10; q->next()) {
    const double nc = RoundToDecimals(Num(*q, "ncYE"), 2);
    if (nc == 0) continue;
    if (shown == 0) {
      run.Memo(
          {QString(), QStringLiteral("　△提示：收支科目 ") + Y + QStringLiteral("年初有余额"), QString()});
      if (run.Y == run.set.beginYear)
        run.Memo({QStringLiteral("　　产生原因：在初始余额录入时录入的。"), QString(),
                  QStringLiteral("　　处理方法：到 [基础设置－－初始余额录入] 去修改。")});
      else
        run.Memo({QStringLiteral("　　产生原因：上年数据可能不正确，如：上年12月份期末处理后又修改了凭证。"),
                  QString(), QStringLiteral("　　处理方法：重做上年12月份的[期末处理]")});
      run.Memo({QString(), QStringLiteral("　　年初有余额的收支科目[最多显示10个]："), QString(),
                QStringLiteral("　　　　　　会计科目　　　　　") + Y + QStringLiteral("年初余额　"),
                QStringLiteral("　　----------------------- ------------ ")});
    }
    ++shown;
    run.Memo(QStringLiteral("　　") + L20(Text(*q, "kjdm"), Text(*q, "mc")) + u' ' +
             R12(jetdb::numberText(nc)));
  }
}

// B: income and expense accounts whose debits and credits differ in a closed month.
void ClosedMonths(const DataCheckRun& run) {
  auto q =
      OpenSql(run,
              kPeriodParams +
                  QStringLiteral(" SELECT a.year,a.month,a.kjdm,b.lb,b.mc,sum(a.jfJE) AS jfJEYJ,sum(a.dfJE) "
                                 "AS dfJEYJ  FROM pzGL AS a,kjkmGL AS b  WHERE (a.kjdm=b.dm) and ((b.lb=3) "
                                 "or (b.lb=5)) and ") +
                  DataCheckRun::periodWhere(QStringLiteral("a")) +
                  QStringLiteral(" GROUP BY a.kjdm, b.lb, b.mc, a.year, a.month "
                                 "ORDER BY a.kjdm, b.lb, b.mc, a.year, a.month"),
              run.periodParams());
  int shown = 0;
  for (q->first(); !q->eof() && shown < 10; q->next()) {
    const int year = int(Int(*q, "year")), month = int(Int(*q, "month"));
    if (ComparePeriods(year, month, run.set.jzYear, run.set.jzMonth, false) != 1) continue;
    const double jf = RoundToDecimals(Num(*q, "jfJEYJ"), 2), df = RoundToDecimals(Num(*q, "dfJEYJ"), 2);
    if (jf == df) continue;
    if (shown == 0)
      run.Memo({QString(),
                QStringLiteral("　△提示：已经结账过的月份收支科目借贷不等"),
                QString(),
                QStringLiteral("　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、"),
                QString(),
                QStringLiteral("　　处理方法 [可按以下几种方法逐个落实] ："),
                QString(),
                QStringLiteral("　　　1)进入 [基础设置－－期末自动生成凭证设置] 中，"),
                QStringLiteral("　　　　　　　查看[生成时间]列，"),
                QStringLiteral("　　　　　　　是否是被设了暂停、按年、按季度结转，"),
                QStringLiteral("　　　　　　　点击[查看、修改]按钮，把它调整为 [按月] 结转。"),
                QString(),
                QStringLiteral("　　　2)进入 [基础设置－－期末自动生成凭证设置] 中，"),
                QStringLiteral("　　　　　　　点击[查看、修改]按钮，"),
                QStringLiteral("　　　　　　　查看是否对该科目打勾了？只有打勾的科目才会被结转。"),
                QString(),
                QStringLiteral("　　　3)进入 [基础设置－－会计科目与辅助科目设置] 中，"),
                QStringLiteral("　　　　　　　查看下表科目的类别是否错了？"),
                QStringLiteral("　　　　　　　如：本来是成本类却设置成了费用类，"),
                QStringLiteral("　　　　　　　　　而不是费用类科目就不会做该检测。"),
                QString(),
                QStringLiteral("　　　4)下表中这些科目是否有年初余额被结转了，导致现在借贷不等。"),
                QStringLiteral("　　　　　　　这种情况是正常的，那么该提示可以不予理睬。"),
                QString(),
                QStringLiteral("　　　5)从以下不平衡的那个月份起，重做各月的[期末处理]"),
                QString(),
                QStringLiteral("　　结账后借贷不等的收支科目[最多显示10个]："),
                QString(),
                QStringLiteral("　　　年月　　　　　会计科目　　　　　　　　借方　　　　　贷方"),
                QStringLiteral("　　------- ----------------------- ------------ ------------")});
    ++shown;
    run.Memo(QStringLiteral("　　") + N(year) + u'.' +
             QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) + u' ' +
             L20(Text(*q, "kjdm"), Text(*q, "mc")) + u' ' + R12(jetdb::numberText(jf)) + u' ' +
             R12(jetdb::numberText(df)));
  }
}

// C: negative balances of money and stock, and negative unit prices, at the
// end of one month.
void NegativeFigures(const DataCheckRun& run, int year, int month) {
  auto q =
      OpenSql(run,
              QStringLiteral("SELECT a.*, b.mc AS kjkmmc, c.mc AS fzkmmc FROM (JDY_YM_Kmfz5 AS a LEFT JOIN "
                             "kjkmGL AS b ON a.kjdm =b.dm) LEFT JOIN fzkmGL AS c ON a.fzdm1=c.id "
                             "ORDER BY a.kjdm, a.fzdm1"),
              BalanceParams(year, month));
  const QString ym = N(year) + QStringLiteral("年") + N(month) + QStringLiteral("月");
  int shown = 0;
  for (q->first(); !q->eof(); q->next()) {
    const qint64 sx = Int(*q, "kjsx");
    const bool goods = sx == 4 || sx == 14;
    const double sl = RoundToDecimals(Num(*q, "slYE"), 4), je = RoundToDecimals(Num(*q, "jeYE"), 2);
    const QString what = QStringLiteral("　　") + Text(*q, "kjdm") + u' ' + Text(*q, "kjkmmc") + u' ' +
                         Text(*q, "fzkmmc") + u' ';
    if (goods && ((sl > 0.01 && je < -0.01) || (sl < -0.01 && je > 0.01))) {
      run.Memo({QString(), QStringLiteral("　▲错误：") + ym + QStringLiteral("底存在负单价的情况："), what,
                QStringLiteral("　　　　　　数量＝") + jetdb::numberText(sl) + QStringLiteral("，总金额＝") +
                    jetdb::numberText(je),
                QString()});
      return;
    }
    if (shown >= 10 || !(q->fieldByName(QStringLiteral("kjhb")).asBoolean() || goods)) continue;
    if (!(sl < 0 || je < 0)) continue;
    if (shown == 0)
      run.Memo(
          {QString(), QStringLiteral("　△提示：") + ym + QStringLiteral("以下科目余额为负数[最多显示10个]")});
    ++shown;
    QString balance = QStringLiteral("　　　　　　余额＝") + jetdb::numberText(je);
    if (goods) balance += QStringLiteral("　数量余额＝") + jetdb::numberText(sl);
    run.Memo({what, balance, QString()});
  }
}

// D: goods sold in the bookkeeping month beyond what the stock holds.
void SalesAboveStock(const DataCheckRun& run) {
  const int year = run.set.jzYear, month = run.set.jzMonth;
  auto sales =
      OpenSql(run,
              QStringLiteral("SELECT c.kjdm, c.kjlb, c.kjsx, c.fzdm1, c.jfslYJ, c.dfslYJ, d.mc AS fzkmmc "
                             "FROM jdy_ym_kmfz5 AS c LEFT JOIN fzkmGL AS d ON c.fzdm1=d.id WHERE "
                             "(kjsx=4) and (kjlb=3) ORDER BY c.kjdm, c.fzdm1"),
              BalanceParams(year, month));
  if (sales->isEmpty()) return;
  auto stock =
      OpenSql(run,
              QStringLiteral("SELECT kjdm,kjlb,kjsx,fzdm1,slYE,jeYE FROM jdy_ym_kmfz5 WHERE (kjsx=4) and "
                             "(kjlb=0) ORDER BY kjdm, fzdm1"),
              BalanceParams(year, month));
  int shown = 0;
  for (sales->first(); !sales->eof() && shown < 5; sales->next()) {
    const double sold = RoundToDecimals(Num(*sales, "dfslYJ") - Num(*sales, "jfslYJ"), 4);
    if (sold == 0) continue;
    const qint64 item = Int(*sales, "fzdm1");
    double held = 0;
    for (stock->first(); !stock->eof(); stock->next())
      if (Int(*stock, "fzdm1") == item) {
        held = RoundToDecimals(Num(*stock, "slYE"), 4);
        break;
      }
    if (held > 0 && held >= sold) continue;
    if (shown == 0)
      run.Memo({QStringLiteral("　△提示：") + N(year) + u'.' + N(month) +
                    QStringLiteral("月有销售，但库存为0为负或小于销量者[仅检测记账年月]："),
                QStringLiteral("　　　　　注：该情形最多提示五条；本提示请参考使用；"),
                QStringLiteral("　　　　　　　若已结转销售成本，则以下库存为结转后库存；"),
                QStringLiteral("　　　　　　　若收入已结转利润，则不予以检测。"), QString()});
    ++shown;
    run.Memo(QStringLiteral("　　　　　[") + Text(*sales, "fzkmmc") + QStringLiteral("]，销量＝") +
             jetdb::numberText(sold) + QStringLiteral("，库存＝") + jetdb::numberText(held));
  }
}

struct SharedRow {
  bool voucher = false;
  int year = 0, month = 0, pzh = 0;
  QString kjdm, kjkmmc, fzkmmc;
};

// ReportSharedItem: for each of the two accounts with the item, its opening
// row of the year and its latest voucher line of the period.
void ReportSharedItem(const DataCheckRun& run, qint64 item, const QString& a, const QString& b) {
  QList<SharedRow> rows;
  for (const QString& code : {a, b}) {
    const QStringList params{N(run.Y), N(run.M1), N(run.M2), N(item), code};
    auto o =
        OpenSql(run,
                QStringLiteral("PARAMETERS pY Long, pItem Long, pCode Text; "
                               "SELECT TOP 1 a.year, a.month, a.kjdm, b.mc AS kjkmmc, c.mc AS fzkmmc "
                               "FROM (yeGL AS a LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm) LEFT JOIN fzkmGL AS c "
                               "ON a.fzdm1=c.id WHERE (a.year=pY) and (a.fzdm1=pItem) and (a.kjdm=pCode)"),
                {N(run.Y), N(item), code});
    if (!o->isEmpty())
      rows << SharedRow{false,
                        int(Int(*o, "year")),
                        int(Int(*o, "month")),
                        0,
                        Text(*o, "kjdm"),
                        Text(*o, "kjkmmc"),
                        Text(*o, "fzkmmc")};
    auto v =
        OpenSql(run,
                QStringLiteral("PARAMETERS pY Long, pM1 Long, pM2 Long, pItem Long, pCode Text; "
                               "SELECT TOP 1 a.year, a.month, a.pzh, a.kjdm, b.mc AS kjkmmc, c.mc AS fzkmmc "
                               "FROM (pzGL AS a LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm) LEFT JOIN fzkmGL AS c "
                               "ON a.fzdm1=c.id WHERE ") +
                    DataCheckRun::periodWhere(QStringLiteral("a")) +
                    QStringLiteral(" and (a.fzdm1=pItem) and (a.kjdm=pCode) "
                                   "ORDER BY a.year DESC, a.month DESC, a.pzh DESC"),
                params);
    if (!v->isEmpty())
      rows << SharedRow{true,
                        int(Int(*v, "year")),
                        int(Int(*v, "month")),
                        int(Int(*v, "pzh")),
                        Text(*v, "kjdm"),
                        Text(*v, "kjkmmc"),
                        Text(*v, "fzkmmc")};
  }
  if (rows.isEmpty()) return;
  run.Memo({QString(),
            QStringLiteral("　△提示：") + rows.first().fzkmmc + QStringLiteral(" 被多个会计科目共用："),
            QStringLiteral("　　　　　（只是提示，是否允许共用请自行判断！）")});
  for (const SharedRow& r : rows) {
    const QString tail = r.kjdm + u' ' + r.kjkmmc + u' ' + r.fzkmmc;
    if (r.voucher)
      run.Memo(QStringLiteral("　　") + N(r.year) + u'.' + N(r.month) + u'#' + N(r.pzh) +
               QStringLiteral(" 凭证中存在：") + tail);
    else
      run.Memo(QStringLiteral("　　") + N(r.year) + QStringLiteral("年初余额中存在：") + tail);
  }
}

}  // namespace

void DataCheckStage11(DataCheckRun& run) {
  if (!DataCheckOptionOn(QStringLiteral("CheckPZ_SZ_fx"))) return;
  try {
    WrongSides(run);
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
  run.Step();
}

void DataCheckStage12(DataCheckRun& run) {
  try {
    if (DataCheckOptionOn(QStringLiteral("CheckJDY_ye0"))) OpeningBalances(run);
    run.Step();
    if (DataCheckOptionOn(QStringLiteral("CheckJDY_jdph"))) ClosedMonths(run);
    run.Step();
    if (DataCheckOptionOn(QStringLiteral("CheckJDY_Nega"))) {
      const int jy = run.set.jzYear, jm = run.set.jzMonth;
      NegativeFigures(run, jy, jm);
      const int py = jm == 1 ? jy - 1 : jy, pm = jm == 1 ? 12 : jm - 1;
      if (ComparePeriods(py, pm, run.set.beginYear, run.set.beginMonth, false) != 1)
        NegativeFigures(run, py, pm);
    }
    run.Step();
    SalesAboveStock(run);
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
  run.Step();
}

void DataCheckStage13(DataCheckRun& run) {
  QStringList classes;
  if (DataCheckOptionOn(QStringLiteral("CheckFZ_ht"))) classes << QStringLiteral("((kjsx=1) or (kjsx=2))");
  if (DataCheckOptionOn(QStringLiteral("CheckFZ_sw"))) classes << QStringLiteral("((kjsx=3) or (kjsx=4))");
  if (DataCheckOptionOn(QStringLiteral("CheckFZ_xm"))) classes << QStringLiteral(" (kjsx=5) ");
  if (DataCheckOptionOn(QStringLiteral("CheckFZ_bm"))) classes << QStringLiteral(" (kjsx=6) ");
  if (DataCheckOptionOn(QStringLiteral("CheckFZ_dw"))) classes << QStringLiteral(" (kjsx=7) ");
  if (classes.isEmpty()) return;
  const QString condition = u'(' + classes.join(QStringLiteral(" or ")) + u')';
  const bool sameFirstDigit = DataCheckOptionOn(QStringLiteral("CheckFZ_SameLB"));
  try {
    // Item 0 is no item: accounts without one share nothing.
    auto q =
        OpenSql(run,
                kPeriodParams +
                    QStringLiteral(" SELECT DISTINCT c.fzdm1, Left(c.kjdm,1) AS kjlb_2, c.kjdm, c.kjsx FROM "
                                   "(SELECT DISTINCT fzdm1, kjdm, kjsx from yeGL WHERE ( year = pY) and ") +
                    condition + QStringLiteral(" UNION SELECT DISTINCT fzdm1, kjdm, kjsx from pzGL WHERE ") +
                    DataCheckRun::periodWhere() + QStringLiteral(" and ") + condition +
                    QStringLiteral(" ) as c WHERE (c.fzdm1<>0) ORDER BY fzdm1, kjdm "),
                run.periodParams());
    bool havePrevious = false;
    qint64 previousItem = 0;
    QString previousCode;
    int reports = 0;
    for (q->first(); !q->eof(); q->next()) {
      const qint64 item = Int(*q, "fzdm1");
      const QString code = Text(*q, "kjdm");
      if (havePrevious && item == previousItem && CodeKey(code) != CodeKey(previousCode) &&
          (!sameFirstDigit || CodeKey(code).left(1) == CodeKey(previousCode).left(1))) {
        ReportSharedItem(run, item, previousCode, code);
        if (++reports == 10) {
          run.Memo({QString(), QStringLiteral("　　以上最多显示10个")});
          break;
        }
      }
      havePrevious = true;
      previousItem = item;
      previousCode = code;
    }
  } catch (const jetdb::Error& e) {
    QueryFailed(run, e);
  }
  run.Step();
}
