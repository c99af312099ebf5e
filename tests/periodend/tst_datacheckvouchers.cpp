// The data check's voucher stage and its business-logic hint: planted faults
// and the findings they give, the inconsistency the run reports afterwards,
// and the one repair: vouchers of an impossible month or number move whole
// to a free number (after the set's copy), never onto another voucher.

#include <sqlite3.h>

#include <QFile>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "periodend/DataCheckStages.h"
#include "platform/db/Transaction.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One voucher line; 2026, the first line of its voucher, with an entry text.
struct Line {
  int m = 2;
  int pzh = 1;
  const char* kjdm = "";
  int kjsx = 0;
  int fz = 0;
  int fzsx = 0;
  int fz2 = 0;
  double jfsl = 0, jfdj = 0, jf = 0, dfsl = 0, dfdj = 0, df = 0;
  const char* zy = "摘要";
  const char* bz = "";
  int y = 2026;
  int xh = 1;
};
QString Insert(const Line& l) {
  return s("insert into pzGL "
           "([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,fzsx,fzdm2,jfSL,jfDJ,jfJE,dfSL,"
           "dfDJ,dfJE,IsAuto,bz) values "
           "(%1,%2,1,%3,%4,'%5','%6',%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,False,'%17')")
      .arg(l.y)
      .arg(l.m)
      .arg(l.pzh)
      .arg(l.xh)
      .arg(s(l.zy), s(l.kjdm))
      .arg(l.kjsx)
      .arg(l.fz)
      .arg(l.fzsx)
      .arg(l.fz2)
      .arg(l.jfsl)
      .arg(l.jfdj)
      .arg(l.jf)
      .arg(l.dfsl)
      .arg(l.dfdj)
      .arg(l.df)
      .arg(s(l.bz));
}
// A plain voucher: office costs against wages payable.
QStringList Plain(int m, int pzh, double amount = 100, int y = 2026) {
  return {Insert({.m = m, .pzh = pzh, .kjdm = "5602005", .jf = amount, .y = y}),
          Insert({.m = m, .pzh = pzh, .kjdm = "2211001", .df = amount, .y = y, .xh = 2})};
}
// The line's counterpart on wages payable, so that the voucher balances.
QString Wages(int m, int pzh, double jf, double df) {
  return Insert({.m = m, .pzh = pzh, .kjdm = "2211001", .jf = jf, .df = df, .xh = 9});
}
QString Opening(int year, const char* kjdm, int fz, int kjsx, double nc, double ncsl = 0, int fzsx = 0) {
  return s("insert into yeGL "
           "([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,ncSL,JE,SL,jfjeLJ,dfjeLJ,jfslLJ,dfslLJ) "
           "values (%1,1,'%2',%3,%4,%5,%6,%7,%6,%7,0,0,0,0)")
      .arg(year)
      .arg(s(kjdm))
      .arg(fz)
      .arg(kjsx)
      .arg(fzsx)
      .arg(nc)
      .arg(ncsl);
}
QString Item(int id, int bh, const QString& mc, int sx = 0) {
  return s("insert into fzkmGL (ID,bh,mc,sx) values (%1,%2,'%3',%4)").arg(id).arg(bh).arg(mc).arg(sx);
}
QString Item(int id, int bh, const char* mc, int sx = 0) { return Item(id, bh, s(mc), sx); }

// 甲商品 (goods), 美元户 (a foreign-currency holder), 某公司 (a unit), 货车 (an asset).
const QStringList kItems = {Item(701, 3, "甲商品"), Item(711, 1, "美元户", 1), Item(731, 7, "某公司"),
                            Item(741, 13, "货车")};

QStringList With(QStringList a, const QStringList& b) { return a << b; }

const char* const kLineAttrTail =
    "||　如果你想以会计科目表中的设置为准，那么：|　应逐笔修改以上各笔凭证，即对会计科目重新输入再保存。|"
    "　如果你想以凭证表中的属性为准，那么：|　应在[会计科目与辅助科目设置]"
    "中将核算属性调整为与凭证中的一致。|";

// The second half of the findings table (items of another class on, down to depreciation): one
// data function would be too long to read.
void AddLaterFindingRows() {
  // A line's item of another class is listed but raises no inconsistency.
  QTest::newRow("line item of another class")
      << With(kItems, {Insert({.m = 2, .kjdm = "1122", .kjsx = 7, .fz = 701, .jf = 10}), Wages(2, 1, 0, 10)})
      << QStringList() << 2026 << false << false
      << s("|　▲错误：凭证表中存在辅助科目使用串类的现象：||　年月凭证号    会计科目　辅助科目　真正归属   "
           " 凭证表中的属性   |"
           "　2026.2#1__1122__甲商品__实物__单位||　处理方法：在凭证中重新选择辅助科目。|");
  QTest::newRow("quantity on a unit's opening row") << With(kItems, {Opening(2026, "1122", 731, 7, 100, 5)})
                                                    << QStringList() << 2026 << false << true << QString();
  QTest::newRow("quantity on a plain line")
      << With(kItems, {Insert({.m = 2, .kjdm = "5602005", .jfsl = 2, .jf = 10}), Wages(2, 1, 0, 10)})
      << QStringList() << 2026 << false << true << QString();
  const QString noQuantity =
      s("|　▲错误：余额表中，属性为实物数量/固定资产/"
        "或有外币属性，却无数量或外币：|　　请见：%1年1月，会计科目、辅助科目："
        "|　　　　　1405库存商品 甲商品|%2");
  QTest::newRow("opening goods without quantity, start year")
      << With(kItems, {Opening(2026, "1405", 701, 4, 100)}) << QStringList() << 2026 << false << false
      << noQuantity.arg(s("2026"), s("　　请到[基础设置－－初始余额录入]处修改。"));
  QTest::newRow("opening goods without quantity, later year not checked")
      << With(kItems, {Opening(2027, "1405", 701, 4, 100)}) << QStringList() << 2027 << false << false
      << QString();
  QTest::newRow("opening goods without quantity, later year checked")
      << With(kItems, {Opening(2027, "1405", 701, 4, 100)}) << QStringList{s("CheckJDY_SL=0")} << 2027
      << false << false << noQuantity.arg(s("2027"), s("　　本数据是由2026年结转至2027年的。"));
  QTest::newRow("number gaps") << With(With(Plain(3, 2), Plain(3, 3)), Plain(3, 5)) << QStringList() << 2026
                               << false << false
                               << s("　△提示：中间断号的凭证号: 2026.3 凭证号: 0 跳到 "
                                    "2|　△提示：中间断号的凭证号: 2026.3 凭证号: 3 跳到 5");
  const QStringList emptyTexts{Insert({.m = 2, .kjdm = "5602005", .jf = 10, .zy = ""}),
                               Insert({.m = 2, .kjdm = "2211001", .df = 10, .zy = "  ", .xh = 2})};
  QTest::newRow("empty entry texts, one row per line")
      << emptyTexts << QStringList() << 2026 << false << false
      << s("|　△提示：摘要为空的凭证号[最多显示前10条]: |　　2026.2 #1|　　2026.2 #1");
  QTest::newRow("empty entry texts, option off")
      << emptyTexts << QStringList{s("CheckPZ_zy=1")} << 2026 << false << false << QString();
  QTest::newRow("unbalanced voucher")
      << With(Plain(2, 1),
              {Insert({.m = 2, .pzh = 2, .kjdm = "5602005", .jf = 100}), Wages(2, 2, 0, 99.99),
               Insert({.m = 2, .pzh = 3, .kjdm = "5602005", .jf = 100.001}), Wages(2, 3, 0, 100)})
      << QStringList() << 2026 << false << false << s("|　▲错误：借贷不平的凭证号: 2026.2 #2");
  const QStringList budget{
      s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values ('8001','预算支出',1,True,12,0,0)"),
      s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values ('8002','资金结存',1,True,12,1,0)"),
      Insert({.m = 2, .kjdm = "5602005", .jf = 100}),
      Wages(2, 1, 0, 110),
      Insert({.m = 2, .kjdm = "8001", .jf = 50, .xh = 3}),
      Insert({.m = 2, .kjdm = "8002", .df = 40, .xh = 4})};
  QTest::newRow("budget lines unbalanced") << budget << QStringList() << 2026 << true << false
                                           << s("|　▲错误：预算科目借贷不平的凭证号: 2026.2 #1");
  QTest::newRow("budget lines, not government")
      << budget << QStringList() << 2026 << false << false << QString();
  const QStringList multi{
      s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx,hb) values ('1009','备用金',1,True,0,0,0,True)"),
      Insert({.m = 2, .kjdm = "5602005", .jf = 60}),
      Insert({.m = 2, .kjdm = "5602004", .jf = 40, .xh = 2}),
      Insert({.m = 2, .kjdm = "1009", .df = 70, .xh = 3}),
      Insert({.m = 2, .kjdm = "2211001", .df = 30, .xh = 4}),
      Insert({.m = 2, .pzh = 2, .kjdm = "5602005", .jf = 60}),
      Insert({.m = 2, .pzh = 2, .kjdm = "5602005", .jf = 40, .xh = 2}),
      Insert({.m = 2, .pzh = 2, .kjdm = "1009", .df = 70, .xh = 3}),
      Insert({.m = 2, .pzh = 2, .kjdm = "2211001", .df = 30, .xh = 4})};
  QTest::newRow("money account with several debits and credits")
      << multi << QStringList() << 2026 << false << false
      << s("|　△提示：含有货币科目且多借多贷的凭证号如下（只显示前10个！）：|"
           "　　　　　注：若需由软件自动产生现金流量表，|"
           "　　　　　　　含有货币科目的凭证应尽量少用多借多贷，以确保准确。|　　2026.2 #1");
  QTest::newRow("money multi entries, option off")
      << multi << QStringList{s("CheckPZ_MultiJD=1")} << 2026 << false << false << QString();
  const char* const priceHead = "　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!";
  QTest::newRow("goods and currency without quantity")
      << With(kItems, {Insert({.m = 2, .kjdm = "1405", .kjsx = 4, .fz = 701, .jf = 100}),
                       Insert({.m = 2, .kjdm = "1002", .kjsx = 2, .fz = 711, .fzsx = 1, .df = 100, .xh = 2}),
                       Insert({.m = 2, .pzh = 2, .kjdm = "1405", .kjsx = 4, .fz = 701, .jf = 100, .bz = "1"}),
                       Insert({.m = 2,
                               .pzh = 2,
                               .kjdm = "1002",
                               .kjsx = 2,
                               .fz = 711,
                               .fzsx = 1,
                               .df = 100,
                               .bz = "1",
                               .xh = 2})})
      << QStringList() << 2026 << false << false
      << s("　▲错误：你设置了实物加数量或固定资产属性, 但却没有数量数据！  凭证号: 2026.2 #1|"
           "　▲错误：你设置了外币核算, 但却没有外币数据!  凭证号: 2026.2 #1|") +
             s(priceHead) + s("|　　借方：100÷0≠0|　　凭证号: 2026.2 #1|") + s(priceHead) +
             s("|　　贷方：100÷0≠0|　　凭证号: 2026.2 #1");
  QTest::newRow("unit prices")
      << With(
             kItems,
             {Insert({.m = 2, .kjdm = "1405", .kjsx = 4, .fz = 701, .jfsl = 3, .jfdj = 33.33, .jf = 100}),
              Insert(
                  {.m = 2, .kjdm = "1405", .kjsx = 4, .fz = 701, .dfsl = 3, .dfdj = 30, .df = 100, .xh = 2})})
      << QStringList() << 2026 << false << false
      << s(priceHead) + s("|　　贷方：100÷3≠30|　　凭证号: 2026.2 #1");
  QTest::newRow("depreciation booked twice")
      << With(kItems, {Insert({.m = 3, .kjdm = "5602003", .jf = 850}),
                       Insert({.m = 3, .kjdm = "1602", .kjsx = 13, .fz = 741, .df = 850, .xh = 2}),
                       Insert({.m = 3, .pzh = 2, .kjdm = "5602003", .jf = 850}),
                       Insert({.m = 3, .pzh = 2, .kjdm = "1602", .kjsx = 13, .fz = 741, .df = 850, .xh = 2})})
      << QStringList() << 2026 << false << false
      << s("|　▲错误：|　　固定资产：货车 2026年3月 重复多次计提了折旧！|　　请查凭证号: 1 和 2|"
           "　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）");
  // Sorted by month (latest first), account, asset and voucher: a repeat
  // with another asset's line between them is still found.
  const QStringList twoAssets = With(kItems, {Item(742, 13, "客车")});
  auto depreciation = [](int m, int pzh, int asset, double amount) {
    return QStringList{
        Insert({.m = m, .pzh = pzh, .kjdm = "5602003", .jf = amount}),
        Insert({.m = m, .pzh = pzh, .kjdm = "1602", .kjsx = 13, .fz = asset, .df = amount, .xh = 2})};
  };
  QTest::newRow("depreciation booked twice, another asset between")
      << With(With(With(twoAssets, depreciation(3, 1, 741, 850)), depreciation(3, 2, 742, 500)),
              depreciation(3, 3, 741, 850))
      << QStringList() << 2026 << false << false
      << s("|　▲错误：|　　固定资产：货车 2026年3月 重复多次计提了折旧！|　　请查凭证号: 1 和 3|"
           "　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）");
  QTest::newRow("depreciation booked twice in two months, the later first")
      << With(With(With(With(twoAssets, depreciation(3, 1, 741, 850)), depreciation(3, 2, 741, 850)),
                   depreciation(4, 1, 742, 500)),
              depreciation(4, 2, 742, 500))
      << QStringList() << 2026 << false << false
      << s("|　▲错误：|　　固定资产：客车 2026年4月 重复多次计提了折旧！|　　请查凭证号: 1 和 2|"
           "　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）");
  QTest::newRow("depreciation of two months")
      << With(kItems, {Insert({.m = 3, .kjdm = "5602003", .jf = 850}),
                       Insert({.m = 3, .kjdm = "1602", .kjsx = 13, .fz = 741, .df = 850, .xh = 2}),
                       Insert({.m = 4, .kjdm = "5602003", .jf = 850}),
                       Insert({.m = 4, .kjdm = "1602", .kjsx = 13, .fz = 741, .df = 850, .xh = 2})})
      << QStringList() << 2026 << false << false << QString();
}
}  // namespace

class TstDataCheckVouchers : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  static void setOptions(const QStringList& options) {
    for (const QString& o : options)
      QVERIFY(IniWriteString(IniFileName(), s("RunParams"), o.section(u'=', 0, 0), o.section(u'=', 1)));
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  // Findings only: nothing changes, no copy is made.
  void findings_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("year");  // checked, and the bookkeeping year
    QTest::addColumn<bool>("government");
    QTest::addColumn<bool>("inconsistent");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as created") << QStringList() << QStringList() << 2026 << false << false << QString();
    QTest::newRow("clean vouchers, journal account with a holder")
        << With(With(kItems, Plain(2, 1)), {Insert({.m = 2,
                                                    .pzh = 2,
                                                    .kjdm = "1002",
                                                    .kjsx = 1,
                                                    .fz = 711,
                                                    .fzsx = 1,
                                                    .jfsl = 10,
                                                    .jfdj = 7,
                                                    .jf = 70}),
                                            Wages(2, 2, 0, 70)})
        << QStringList() << 2026 << false << false << QString();
    QTest::newRow("accounts and items that do not fit")
        << With(kItems,
                {Insert({.m = 2, .pzh = 1, .kjdm = "9999", .jf = 10}), Wages(2, 1, 0, 10),
                 Insert({.m = 2, .pzh = 2, .kjdm = "5602", .jf = 10}), Wages(2, 2, 0, 10),
                 Insert({.m = 2,
                         .pzh = 3,
                         .kjdm = "1405",
                         .kjsx = 4,
                         .fz = 999,
                         .jfsl = 1,
                         .jfdj = 10,
                         .jf = 10}),
                 Wages(2, 3, 0, 10), Insert({.m = 2, .pzh = 4, .kjdm = "5602005", .fz2 = 77, .jf = 10}),
                 Wages(2, 4, 0, 10)})
        << QStringList() << 2026 << false << false
        << s("　▲错误：会计代码不存在的凭证号: 2026.2 #1  会计代码: 9999|　　请到[凭证输入]处重选会计科目|"
             "　▲错误：会计代码不是末级的凭证号: 2026.2 #2  会计代码：5602|　　请到[凭证输入]处重选会计科目|"
             "　▲错误：辅助科目非法的凭证号: 2026.2 #3  会计代码：1405|　　请到[凭证输入]处重选辅助科目|"
             "　▲错误：日记账对方单位非法的凭证号: 2026.2 #4  会计代码：5602005|"
             "　　请到[凭证输入]里在金额处按 F5 重选一个对方单位");
    QTest::newRow("opening attribute differs from the chart")
        << With(kItems, {Opening(2026, "1405", 701, 3, 100)}) << QStringList() << 2026 << false << true
        << s("|　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录：||"
             "　会计科目　科目表中属性　余额中的属性|"
             "　1405_库存商品__实物加数量________实物(2026年初)||　请在 [基础设置－－初始余额录入] "
             "中做[全面检测]检查。|");
    QTest::newRow("opening attribute differs, a later year")
        << With(kItems, {Opening(2027, "1405", 701, 3, 100)}) << QStringList() << 2027 << false << true
        << s("|　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录：||"
             "　会计科目　科目表中属性　余额中的属性|"
             "　1405_库存商品__实物加数量________实物(2027年初)||"
             "　问题出在上个年度，应对上年凭证做此项检查，并根据提示修改，|"
             "　然后重做上年12月份的期末处理。|");
    QTest::newRow("line attribute differs from the chart")
        << With(kItems,
                {Insert({.m = 2, .kjdm = "1405", .kjsx = 3, .fz = 701, .jf = 10}), Wages(2, 1, 0, 10)})
        << QStringList() << 2026 << false << true
        << s("|　▲错误：凭证中的会计科目属性与会计科目表中的属性不符的记录：||"
             "　凭证号　　　会计科目　科目表中属性　凭证中的属性|　2026.2#1__1405_库存商品__实物加数量_______"
             "_实物") +
               s(kLineAttrTail);
    QTest::newRow("attribute without an item")
        << With(kItems, {Opening(2026, "1122", 0, 7, 500),
                         Insert({.m = 2, .kjdm = "1405", .kjsx = 4, .jfsl = 1, .jfdj = 10, .jf = 10}),
                         Wages(2, 1, 0, 10)})
        << QStringList() << 2026 << false << true
        << s("|　▲错误：有属性，却无辅助的凭证号[最多显示10行]: "
             "|　　（原因可能是录入凭证或初始余额后又更改了属性）|"
             "　　年初余额中的会计代码：1122|　　本年凭证：2026.2 #1; 中的会计代码：1405");
    // An opening row of March between the lines of February and April; in
    // a voucher its codes once each, in code order.
    QTest::newRow("attribute without an item, months and codes in order")
        << With(kItems, {Insert({.m = 2, .kjdm = "1405", .kjsx = 4, .jfsl = 1, .jfdj = 10, .jf = 10}),
                         Wages(2, 1, 0, 10),
                         s("insert into yeGL "
                           "([year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,ncSL,JE,SL,jfjeLJ,dfjeLJ,jfslLJ,"
                           "dfslLJ) values (2026,3,'1122',0,7,0,500,0,500,0,0,0,0,0)"),
                         Insert({.m = 4, .kjdm = "1405", .kjsx = 4, .jfsl = 1, .jfdj = 10, .jf = 10}),
                         Insert({.m = 4, .kjdm = "1122", .kjsx = 7, .jf = 5, .xh = 2}),
                         Insert({.m = 4, .kjdm = "1122", .kjsx = 7, .jf = 5, .xh = 3}), Wages(4, 1, 0, 20)})
        << QStringList() << 2026 << false << true
        << s("|　▲错误：有属性，却无辅助的凭证号[最多显示10行]: "
             "|　　（原因可能是录入凭证或初始余额后又更改了属性）|"
             "　　本年凭证：2026.2 #1; 中的会计代码：1405|　　年初余额中的会计代码：1122|"
             "　　本年凭证：2026.4 #1; 中的会计代码：1122|　　本年凭证：2026.4 #1; 中的会计代码：1405");
    QStringList fifteen = kItems;
    QString ten =
        s("|　▲错误：有属性，却无辅助的凭证号[最多显示10行]: "
          "|　　（原因可能是录入凭证或初始余额后又更改了属性）");
    for (int i = 1; i <= 15; ++i) {
      fifteen << Insert({.m = 3, .pzh = i, .kjdm = "1122", .kjsx = 7, .jf = 5}) << Wages(3, i, 0, 5);
      if (i <= 10) ten += s("|　　本年凭证：2026.3 #%1; 中的会计代码：1122").arg(i);
    }
    QTest::newRow("fifteen without an item show ten")
        << fifteen << QStringList() << 2026 << false << true << ten;
    QTest::newRow("item without attribute, of another class")
        << With(kItems, {Insert({.m = 2, .kjdm = "5602005", .fz = 701, .jf = 10}), Wages(2, 1, 0, 10)})
        << QStringList() << 2026 << false << true
        << s("|　▲错误：无属性，却有辅助的凭证号[最多显示10行]: "
             "|　　（原因可能是录入凭证或初始余额后又更改了属性）|"
             "　　本年凭证：2026.2 #1; 中的会计代码：5602005||"
             "　▲错误：凭证表中存在辅助科目使用串类的现象：||　年月凭证号    会计科目　辅助科目　真正归属    "
             "凭证表中的属性   |"
             "　2026.2#1__5602005__甲商品__实物__(无)||　处理方法：在凭证中重新选择辅助科目。|");
    QTest::newRow("currency flag differs in the openings and in a line")
        << With(kItems,
                {Opening(2026, "1002", 711, 2, 700, 100, 0),
                 Insert({.m = 2, .kjdm = "1002", .kjsx = 2, .fz = 711, .jf = 10}), Wages(2, 1, 0, 10)})
        << QStringList() << 2026 << false << true
        << s("|　▲错误：余额中的外币属性与辅助科目表中的外币属性不符的记录：||"
             "　会计代码　辅助科目　辅助表属性　余额中的属性|"
             "　1002_美元户__外币________人民币(2026年初)||　请在 [基础设置－－初始余额录入] 中做 [全面检测] "
             "检查。||"
             "|　▲错误：凭证中的外币属性与辅助科目表中的外币属性不符的记录：||"
             "　凭证号　　　会计代码　辅助科目　辅助表中属性　凭证中的属性|　2026.2#1__1002_美元户__外币_____"
             "___人民币|"
             "|　如果你想以辅助科目表中的设置为准，那么：|"
             "　应逐笔修改以上各笔凭证，即对辅助科目重新输入再保存。|"
             "　如果你想以凭证表中的属性为准，那么：|　应在[辅助科目设置]"
             "中将核算属性调整为与凭证中的一致。|");
    QTest::newRow("opening item of another class, a later year")
        << With(kItems, {Opening(2027, "1122", 701, 7, 100)}) << QStringList() << 2027 << false << true
        << s("|　▲错误：余额表中存在辅助科目使用串类的现象：||　年    会计科目　辅助科目　真正归属    "
             "余额表中的属性   |"
             "　2027__1122__甲商品__实物__单位||"
             "　注：可以再次检查上一年度、以便找出辅助科目串户的具体的凭证号");
    AddLaterFindingRows();
  }
  void findings() {
    QFETCH(QStringList, plants);
    QFETCH(QStringList, options);
    QFETCH(int, year);
    QFETCH(bool, government);
    QFETCH(bool, inconsistent);
    QFETCH(QString, expected);
    setOptions(options);
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    r.run.Y = r.run.set.jzYear = year;
    r.run.set.jzMonth = 12;
    r.run.set.zdLX = government ? 1 : 0;
    const QStringList before = r.everything();
    QCOMPARE(r.stage(DataCheckStage14), MemoLines(expected));
    QCOMPARE(r.run.inconsistent, inconsistent);
    QCOMPARE(r.everything(), before);
    QVERIFY(r.run.backupPath().isEmpty());
  }

  // Exactly 20 rows fetched name the first 20; 19 do not.
  void twentyMismatches_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("head");
    QTest::newRow("19") << 19 << s("　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录：");
    QTest::newRow("20") << 20 << s("　▲错误：余额中的会计科目属性与会计科目表中的属性不符的前20个记录：");
    QTest::newRow("25") << 25 << s("　▲错误：余额中的会计科目属性与会计科目表中的属性不符的前20个记录：");
  }
  void twentyMismatches() {
    QFETCH(int, rows);
    QFETCH(QString, head);
    StageRun r(m_db);
    QStringList plants;
    for (int i = 0; i < rows; ++i)
      plants << Item(801 + i, 3, s("物") + QString::number(i)) << Opening(2026, "1405", 801 + i, 3, 1, 1);
    QVERIFY(r.plant(plants));
    const QStringList memo = r.stage(DataCheckStage14);
    QVERIFY(memo.size() > 4);
    QCOMPARE(memo.at(1), head);
    QCOMPARE(int(memo.filter(s("(2026年初)")).size()), qMin(rows, 20));
  }

  // Lines of an impossible month and vouchers numbered 0 or below move
  // whole to the next free number; "moves" lists each line's new place by
  // its entry text.
  void repairs_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("moves");
    auto voucher = [](int y, int m, int pzh, const char* zy) {
      return QStringList{
          Insert({.m = m, .pzh = pzh, .kjdm = "5602005", .jf = 10, .zy = zy, .y = y}),
          Insert({.m = m, .pzh = pzh, .kjdm = "2211001", .df = 10, .zy = zy, .y = y, .xh = 2})};
    };
    // The bookkeeping month is March 2026, which holds vouchers 1 and 2.
    const QStringList march = With(voucher(2026, 3, 1, "三月一"), voucher(2026, 3, 2, "三月二"));
    QTest::newRow("month 13 goes to the bookkeeping month, after its vouchers")
        << With(march, voucher(2026, 13, 1, "十三月"))
        << s("@COPY|　☆已修复：凭证 2026.13 #1（2行）已整张移至 2026.3 #3")
        << QStringList{s("十三月=2026.3#3"), s("十三月=2026.3#3")};
    QTest::newRow("year 0 and month 0, each voucher on its own number")
        << With(With(march, voucher(0, 5, 1, "零年")), voucher(2026, 0, 1, "零月"))
        << s("@COPY|　☆已修复：凭证 0.5 #1（2行）已整张移至 2026.3 #3|"
             "　☆已修复：凭证 2026.0 #1（2行）已整张移至 2026.3 #4")
        << QStringList{s("零年=2026.3#3"), s("零年=2026.3#3"), s("零月=2026.3#4"), s("零月=2026.3#4")};
    QTest::newRow("numbers 0 and -1 in their own month")
        << With(With(voucher(2026, 2, 1, "二月一"), voucher(2026, 2, 0, "零号")),
                voucher(2026, 2, -1, "负号"))
        << s("　▲错误：非法凭证号: 2026.2 #-1|　▲错误：非法凭证号: 2026.2 #-1|　▲错误：非法凭证号: 2026.2 #0|"
             "　▲错误：非法凭证号: 2026.2 #0||@COPY|　☆已修复：凭证 2026.2 #-1（2行）已整张移至 2026.2 #2|"
             "　☆已修复：凭证 2026.2 #0（2行）已整张移至 2026.2 #3")
        << QStringList{s("零号=2026.2#3"), s("零号=2026.2#3"), s("负号=2026.2#2"), s("负号=2026.2#2")};
    // The later steps read the lines where the move put them.
    QTest::newRow("number 0 moved, then named by its new number")
        << voucher(2026, 2, 0, "")
        << s("　▲错误：非法凭证号: 2026.2 #0|　▲错误：非法凭证号: 2026.2 #0||@COPY|"
             "　☆已修复：凭证 2026.2 #0（2行）已整张移至 2026.2 #1||"
             "　△提示：摘要为空的凭证号[最多显示前10条]: |　　2026.2 #1|　　2026.2 #1")
        << QStringList{s("=2026.2#1"), s("=2026.2#1")};
    QTest::newRow("number 0 outside the period stays")
        << voucher(2025, 2, 0, "去年") << QString() << QStringList();
  }
  void repairs() {
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    QFETCH(QStringList, moves);
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    r.run.set.jzMonth = 3;
    const QString placesSql = s("select id, zy, [year], [month], pzh from pzGL order by id");
    const QString restSql =
        s("select id, [day], XhinPzh, zy, kjdm, jfJE, dfJE, IsAuto, bz from pzGL order by id");
    const QStringList places = r.rows(placesSql), rest = r.rows(restSql), others = r.everything().mid(0, 3);
    const QStringList memo = r.stage(DataCheckStage14);

    QStringList want;
    for (const QString& line : MemoLines(expected)) {
      if (line == s("@COPY"))
        want << QString() << s("　☆修复前已将账套数据库备份为：") + r.run.backupPath();
      else
        want << line;
    }
    QCOMPARE(memo, want);
    // Every line keeps its place unless it moved, and all else stays.
    QStringList wantPlaces = places;
    QStringList pending = moves;
    for (QString& p : wantPlaces) {
      for (int i = 0; i < pending.size(); ++i) {
        const QString zy = pending.at(i).section(u'=', 0, 0), to = pending.at(i).section(u'=', 1);
        if (!p.contains(s("，zy=") + zy + s("，"))) continue;
        p = p.section(s("，year="), 0, 0) + s("，year=") + to.section(u'.', 0, 0) + s("，month=") +
            to.section(u'.', 1).section(u'#', 0, 0) + s("，pzh=") + to.section(u'#', 1);
        pending.removeAt(i);
        break;
      }
    }
    QVERIFY(pending.isEmpty());
    QCOMPARE(r.rows(placesSql), wantPlaces);
    QCOMPARE(r.rows(restSql), rest);
    QCOMPARE(r.everything().mid(0, 3), others);
    // The copy holds the lines as they were.
    QCOMPARE(r.run.backupPath().isEmpty(), moves.isEmpty());
    if (!moves.isEmpty()) {
      QVERIFY(QFile::exists(r.run.backupPath()));
      StageRun copy(m_db);
      copy.run.db = jetdb::Connection::open(r.run.backupPath(), DbPassword);
      QCOMPARE(copy.rows(placesSql), places);
    }
  }

  // A move the database refuses leaves every line where it was and is not
  // reported as made; the next voucher still moves.
  void refusedMove() {
    StageRun r(m_db);
    QVERIFY(r.plant({Insert({.m = 2, .pzh = 0, .kjdm = "5602005", .jf = 10, .zy = "甲"}),
                     Insert({.m = 2, .pzh = 0, .kjdm = "2211001", .df = 10, .zy = "甲", .xh = 2}),
                     Insert({.m = 2, .pzh = -1, .kjdm = "5602005", .jf = 10, .zy = "乙"}),
                     Insert({.m = 2, .pzh = -1, .kjdm = "2211001", .df = 10, .zy = "乙", .xh = 2})}));
    QCOMPARE(sqlite3_exec(
                 r.run.db->handle(),
                 "CREATE TRIGGER refuse BEFORE UPDATE OF pzh ON pzGL WHEN OLD.pzh = -1 AND OLD.XhinPzh = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                 nullptr, nullptr, nullptr),
             SQLITE_OK);
    const QStringList memo = r.stage(DataCheckStage14);
    QCOMPARE(int(memo.filter(s("☆已修复")).size()), 1);
    QCOMPARE(int(memo.filter(s("　▲错误：凭证 2026.2 #-1 未能移动，未做改动：")).size()), 1);
    QCOMPARE(r.rows(s("select zy, pzh from pzGL order by id")),
             (QStringList{s("zy=甲，pzh=1"), s("zy=甲，pzh=1"), s("zy=乙，pzh=-1"), s("zy=乙，pzh=-1")}));
  }

  // Without the copy nothing moves.
  void noCopyNoMove() {
    StageRun r(m_db);
    QVERIFY(r.plant({Insert({.m = 13, .kjdm = "5602005", .jf = 10}),
                     Insert({.m = 13, .kjdm = "2211001", .df = 10, .xh = 2})}));
    const QStringList before = r.everything();
    QStringList memo;
    {
      jetdb::Transaction open(*r.run.db);  // no copy can be made inside a transaction
      memo = r.stage(DataCheckStage14);
      QCOMPARE(r.everything(), before);
    }
    QCOMPARE(memo.mid(0, 2),
             (QStringList{QString(), s("　▲错误：修复前无法备份账套数据库，本次未做任何修复！")}));
    QCOMPARE(int(memo.filter(s("☆已修复")).size()), 0);
  }

  void businessLogic_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("logic");
    QTest::addColumn<QString>("expected");
    const QStringList toProfit{Insert({.m = 4, .pzh = 3, .kjdm = "3103", .jf = 500}),
                               Insert({.m = 4, .pzh = 3, .kjdm = "4403", .df = 500, .xh = 2})};
    const QString hint =
        s("|　△提示：2026.4 #3 号凭证可能有错：|　　成本类科目直接转入权益类科目，请到[凭证输入]处检查。");
    QTest::newRow("cost into profit, option on") << toProfit << s("0") << hint;
    QTest::newRow("cost into profit, by default") << toProfit << QString() << QString();
    QTest::newRow("cost into profit, any value but 1") << toProfit << s("2") << hint;
    QTest::newRow("cost into expenses, repeated per line")
        << QStringList{Insert({.m = 4, .pzh = 3, .kjdm = "4403", .df = 500}),
                       Insert({.m = 4, .pzh = 3, .kjdm = "5602005", .jf = 300, .xh = 2}),
                       Insert({.m = 4, .pzh = 3, .kjdm = "5602004", .jf = 200, .xh = 3})}
        << s("0")
        << s("|　△提示：2026.4 #3 "
             "号凭证可能有错：|　　成本类科目直接转入费用类科目，请到[凭证输入]处检查。") +
               s("||　△提示：2026.4 #3 "
                 "号凭证可能有错：|　　成本类科目直接转入费用类科目，请到[凭证输入]处检查。");
    QTest::newRow("cost into stock") << QStringList{Insert({.m = 4, .kjdm = "1405", .jf = 500}),
                                                    Insert({.m = 4, .kjdm = "4403", .df = 500, .xh = 2})}
                                     << s("0") << QString();
    // The state does not reach into the next voucher.
    QTest::newRow("cost and expense in two vouchers")
        << QStringList{Insert({.m = 4, .pzh = 1, .kjdm = "4403", .df = 500}),
                       Insert({.m = 4, .pzh = 1, .kjdm = "1405", .jf = 500, .xh = 2}),
                       Insert({.m = 4, .pzh = 2, .kjdm = "5602005", .jf = 300}),
                       Insert({.m = 4, .pzh = 2, .kjdm = "2211001", .df = 300, .xh = 2})}
        << s("0") << QString();
  }
  void businessLogic() {
    QFETCH(QStringList, plants);
    QFETCH(QString, logic);
    QFETCH(QString, expected);
    if (!logic.isEmpty()) setOptions({s("CheckPZ_Logic=") + logic});
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    const QStringList before = r.everything();
    QCOMPARE(r.stage(DataCheckStage16), MemoLines(expected));
    QCOMPARE(r.everything(), before);
  }
};

QTEST_MAIN(TstDataCheckVouchers)
#include "tst_datacheckvouchers.moc"
