// The data check's stages on booked amounts and balances: income and expense
// booked on the wrong side, opening balances and closed months of income and
// expense accounts, negative balances and prices, sales above stock, items
// shared by accounts. None of them changes a row.

#include <QTest>

#include "foundation/MyIniFile.h"
#include "periodend/DataCheckStages.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One voucher line of 2026 unless told otherwise; ordinary (not automatic).
struct Line {
  int m = 1;
  int pzh = 1;
  const char* kjdm = "";
  int kjsx = 0;
  int fz = 0;
  double jfsl = 0, jf = 0, dfsl = 0, df = 0;
  const char* zy = "摘要";
  bool automatic = false;
  int y = 2026;
};
QString Insert(const Line& l) {
  return s("insert into pzGL "
           "([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfSL,jfJE,dfSL,dfJE,IsAuto) "
           "values (%1,%2,1,%3,1,'%4','%5',%6,%7,%8,%9,%10,%11,%12)")
      .arg(l.y)
      .arg(l.m)
      .arg(l.pzh)
      .arg(s(l.zy), s(l.kjdm))
      .arg(l.kjsx)
      .arg(l.fz)
      .arg(l.jfsl)
      .arg(l.jf)
      .arg(l.dfsl)
      .arg(l.df)
      .arg(s(l.automatic ? "True" : "False"));
}
// An opening row of the year's first month (January; the set starts in January 2026).
QString Opening(int year, const char* kjdm, int fz, int kjsx, double nc, double ncsl = 0) {
  return s("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,ncSL,JE,SL) values "
           "(%1,1,'%2',%3,%4,%5,%6,%5,%6)")
      .arg(year)
      .arg(s(kjdm))
      .arg(fz)
      .arg(kjsx)
      .arg(nc)
      .arg(ncsl);
}
QString Item(int id, int bh, const QString& mc) {
  return s("insert into fzkmGL (ID,bh,mc) values (%1,%2,'%3')").arg(id).arg(bh).arg(mc);
}
QString Item(int id, int bh, const char* mc) { return Item(id, bh, s(mc)); }
QString Blanks(int n) { return QString(n, u' '); }

const char* const kWrongSideHead =
    "|　△提示：凭证中收支科目记入的方向不对||　　原因：对于不是期末结转的凭证，要求：|"
    "　　　　　对于收入科目，平时只能记入贷方，|　　　　　对于费用科目，平时只能记入借方，|"
    "　　　　　这样才能确保损益表的正确。||　　处理方法：|　　　　1)到[凭证输入]那里调整方向，|"
    "　　　　　比如，原来如果是：财务费用   100(贷方)|　　　　　　　　应改为　　：财务费用  -100(借方)||"
    "　　　　2)如果是收支结转凭证，期末处理时会自动完成，不必手工录入|"
    "　　　　　注：哪些凭证会自动完成？请见[基础设置－期末自动凭证设置]||"
    "　　凭证中收支科目记入的方向不对的如下：|";

QString OpeningHead(bool startYear, const char* year) {
  return s("|　△提示：收支科目 ") + s(year) + s("年初有余额|") +
         (startYear ? s("|　　产生原因：在初始余额录入时录入的。||　　处理方法：到 "
                        "[基础设置－－初始余额录入] 去修改。")
                    : s("|　　产生原因：上年数据可能不正确，如：上年12月份期末处理后又修改了凭证。||"
                        "　　处理方法：重做上年12月份的[期末处理]")) +
         s("||　　年初有余额的收支科目[最多显示10个]：||　　　　　　会计科目　　　　　") + s(year) +
         s("年初余额　|　　----------------------- ------------ ");
}

const char* const kClosedHead =
    "|　△提示：已经结账过的月份收支科目借贷不等||　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、|"
    "|　　处理方法 [可按以下几种方法逐个落实] ：||　　　1)进入 [基础设置－－期末自动生成凭证设置] 中，|"
    "　　　　　　　查看[生成时间]列，|　　　　　　　是否是被设了暂停、按年、按季度结转，|"
    "　　　　　　　点击[查看、修改]按钮，把它调整为 [按月] 结转。||"
    "　　　2)进入 [基础设置－－期末自动生成凭证设置] 中，|　　　　　　　点击[查看、修改]按钮，|"
    "　　　　　　　查看是否对该科目打勾了？只有打勾的科目才会被结转。||"
    "　　　3)进入 [基础设置－－会计科目与辅助科目设置] 中，|　　　　　　　查看下表科目的类别是否错了？|"
    "　　　　　　　如：本来是成本类却设置成了费用类，|　　　　　　　　　而不是费用类科目就不会做该检测。||"
    "　　　4)下表中这些科目是否有年初余额被结转了，导致现在借贷不等。|"
    "　　　　　　　这种情况是正常的，那么该提示可以不予理睬。||　　　5)从以下不平衡的那个月份起，重做各月的["
    "期末处理]|"
    "|　　结账后借贷不等的收支科目[最多显示10个]：||"
    "　　　年月　　　　　会计科目　　　　　　　　借方　　　　　贷方|"
    "　　------- ----------------------- ------------ ------------";

QString SalesHead(const char* ym) {
  return s("　△提示：") + s(ym) +
         s("月有销售，但库存为0为负或小于销量者[仅检测记账年月]：|"
           "　　　　　注：该情形最多提示五条；本提示请参考使用；|"
           "　　　　　　　若已结转销售成本，则以下库存为结转后库存；|"
           "　　　　　　　若收入已结转利润，则不予以检测。|");
}

QString SharedHead(const char* item) {
  return s("|　△提示：") + s(item) +
         s(" 被多个会计科目共用：|　　　　　（只是提示，是否允许共用请自行判断！）");
}

// Goods: 1403 and 1405 carry items of class 3; 5001 sells them with quantities.
const QStringList kGoods = {Item(701, 3, "甲商品"), Item(702, 3, "乙商品"),
                            s("update kjkmGL set sx=4 where dm='5001'")};

}  // namespace

class TstDataCheckSums : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  // Plants the rows, sets the options ("key=value") and the bookkeeping
  // month ("2026.3"; the period checked is that year's January to it, as the
  // window proposes), runs the stage and compares the memo; no row changes
  // and no copy is made.
  void check(void (*stage)(DataCheckRun&)) {
    QFETCH(QStringList, plants);
    QFETCH(QStringList, options);
    QFETCH(QString, jz);
    QFETCH(QString, expected);
    for (const QString& o : options)
      QVERIFY(IniWriteString(IniFileName(), s("RunParams"), o.section(u'=', 0, 0), o.section(u'=', 1)));
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    r.run.set.jzYear = r.run.Y = jz.section(u'.', 0, 0).toInt();
    r.run.set.jzMonth = r.run.M2 = jz.section(u'.', 1).toInt();
    const QStringList before = r.everything();
    QCOMPARE(r.stage(stage), MemoLines(expected));
    QCOMPARE(r.everything(), before);
    QVERIFY(r.run.backupPath().isEmpty());
  }

  static void columns() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("jz");
    QTest::addColumn<QString>("expected");
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  void wrongSides_data() {
    columns();
    const QString nov = s("2026.11");
    QTest::newRow("as created") << QStringList() << QStringList() << nov << QString();
    QTest::newRow("income on the credit side, expense on the debit side")
        << QStringList{Insert({.m = 2, .kjdm = "5001", .df = 100}),
                       Insert({.m = 2, .kjdm = "5601007", .jf = 80})}
        << QStringList() << nov << QString();
    QTest::newRow("income debited, expense credited")
        << QStringList{Insert({.m = 3, .pzh = 5, .kjdm = "5001", .jf = 100.004, .zy = "销售退回"}),
                       Insert({.m = 2, .pzh = 7, .kjdm = "5603001", .df = 12.5, .zy = "利息收入"}),
                       Insert({.m = 2, .pzh = 8, .kjdm = "5401", .jf = 3})}
        << QStringList() << nov
        << s(kWrongSideHead) + s("|　　2026.2#7 利息收入  5603001 利息费用(借=0)(贷=12.5)"
                                 "|　　2026.3#5 销售退回  5001 主营业务收入(借=100)(贷=0)");
    // A carry-forward made by hand is read as one by the statements: a
    // voucher with a line on the account the carry-forward definitions book
    // into, or on 本年利润 by name, is no wrong side.
    const QStringList byHand = {Insert({.m = 4, .pzh = 20, .kjdm = "5001", .jf = 1000, .zy = "结转收入"}),
                                Insert({.m = 4, .pzh = 20, .kjdm = "3103", .df = 1000, .zy = "结转收入"}),
                                Insert({.m = 4, .pzh = 21, .kjdm = "5603001", .df = 12.5, .zy = "结转费用"}),
                                Insert({.m = 4, .pzh = 21, .kjdm = "3103", .jf = 12.5, .zy = "结转费用"}),
                                Insert({.m = 4, .pzh = 5, .kjdm = "5001", .jf = 30, .zy = "销售退回"})};
    const QString returned = s(kWrongSideHead) + s("|　　2026.4#5 销售退回  5001 主营业务收入(借=30)(贷=0)");
    QTest::newRow("carry-forward by hand") << byHand << QStringList() << nov << returned;
    QTest::newRow("carry-forward by hand, 本年利润 renamed")
        << QStringList{s("update kjkmGL set mc='本年损益' where dm='3103'")} + byHand << QStringList() << nov
        << returned;
    QTest::newRow("carry-forward by hand, no definitions")
        << QStringList{s("delete from pzautoDyGL2"), s("delete from pzautoMcGL2")} + byHand << QStringList()
        << nov << returned;
    QTest::newRow("automatic line") << QStringList{Insert(
                                           {.m = 3, .kjdm = "5001", .jf = 100, .automatic = true})}
                                    << QStringList() << nov << QString();
    QTest::newRow("below a cent, other year")
        << QStringList{Insert({.m = 3, .kjdm = "5001", .jf = 0.004}),
                       Insert({.m = 3, .kjdm = "5001", .jf = 50, .y = 2025})}
        << QStringList() << nov << QString();
    QStringList eleven;
    QString ten = s(kWrongSideHead);
    for (int i = 1; i <= 11; ++i) {
      eleven << Insert({.m = 4, .pzh = i, .kjdm = "5001", .jf = double(i)});
      if (i <= 10) ten += s("|　　2026.4#%1 摘要  5001 主营业务收入(借=%1)(贷=0)").arg(i);
    }
    QTest::newRow("eleven show ten") << eleven << QStringList() << nov << ten;
    QTest::newRow("option off") << QStringList{Insert({.m = 3, .kjdm = "5001", .jf = 100})}
                                << QStringList{s("CheckPZ_SZ_fx=1")} << nov << QString();
  }
  void wrongSides() { check(DataCheckStage11); }

  void balances_data() {
    columns();
    const QStringList onlyA{s("CheckJDY_jdph=1")}, onlyB{s("CheckJDY_ye0=1")};
    const QStringList onlyC{s("CheckJDY_ye0=1"), s("CheckJDY_jdph=1"), s("CheckJDY_Nega=0")};
    QTest::newRow("as created") << QStringList() << QStringList() << s("2026.3") << QString();
    QTest::newRow("income account opens the start year with a balance")
        << QStringList{Opening(2026, "5001", 0, 0, 500), Opening(2026, "5401", 0, 0, 0.004),
                       Opening(2026, "1122", 0, 0, 900)}
        << onlyA << s("2026.3")
        << OpeningHead(true, "2026") + s("|　　5001 主营业务收入") + Blanks(4) + Blanks(9) + s("500");
    QTest::newRow("a later year: the carry-forward of the year before")
        << QStringList{Opening(2027, "5601007", 0, 0, -120.5), Opening(2026, "5001", 0, 0, 500)} << onlyA
        << s("2027.3")
        << OpeningHead(false, "2027") + s("|　　5601007 广告费") + Blanks(7) + Blanks(6) + s("-120.5");
    QTest::newRow("closed month unequal, open month not looked at")
        << QStringList{Insert({.m = 2, .kjdm = "5001", .jf = 999.99}),
                       Insert({.m = 2, .kjdm = "5001", .df = 1000}),
                       Insert({.m = 2, .kjdm = "5601007", .jf = 80}),
                       Insert({.m = 2, .kjdm = "5601007", .df = 80}),
                       Insert({.m = 3, .kjdm = "5401", .jf = 10})}
        << onlyB << s("2026.3")
        << s(kClosedHead) + s("|　　2026.02 5001 主营业务收入") + Blanks(4) + Blanks(6) + s("999.99") +
               Blanks(9) + s("1000");
    QTest::newRow("negative cash in the bookkeeping month and the one before")
        << QStringList{Insert({.m = 2, .kjdm = "1001", .df = 300}),
                       Insert({.m = 3, .kjdm = "1002", .jf = 50})}
        << onlyC << s("2026.3")
        << s("|　△提示：2026年3月以下科目余额为负数[最多显示10个]|　　1001 库存现金  "
             "|　　　　　　余额＝-300||"
             "|　△提示：2026年2月以下科目余额为负数[最多显示10个]|　　1001 库存现金  "
             "|　　　　　　余额＝-300|");
    // January checks December of the year before; the start month only itself.
    QTest::newRow("January looks at December")
        << QStringList{Insert({.m = 12, .kjdm = "1001", .df = 300}),
                       Insert({.m = 1, .kjdm = "1001", .df = 50, .y = 2027})}
        << onlyC << s("2027.1")
        << s("|　△提示：2027年1月以下科目余额为负数[最多显示10个]|　　1001 库存现金  |　　　　　　余额＝-50||"
             "|　△提示：2026年12月以下科目余额为负数[最多显示10个]|　　1001 库存现金  "
             "|　　　　　　余额＝-300|");
    QTest::newRow("start month alone")
        << QStringList{Insert({.m = 1, .kjdm = "1001", .df = 300})} << onlyC << s("2026.1")
        << s("|　△提示：2026年1月以下科目余额为负数[最多显示10个]|　　1001 库存现金  "
             "|　　　　　　余额＝-300|");
    QTest::newRow("negative unit price ends the month's walk")
        << (QStringList(kGoods) << Opening(2026, "1405", 701, 4, -10, 5)
                                << Opening(2026, "1405", 702, 4, -20, -2))
        << onlyC << s("2026.1")
        << s("|　▲错误：2026年1月底存在负单价的情况：|　　1405 库存商品 甲商品 "
             "|　　　　　　数量＝5，总金额＝-10|");
    QTest::newRow("negative goods with their quantity")
        << (QStringList(kGoods) << Opening(2026, "1405", 702, 4, -20, -2)) << onlyC << s("2026.1")
        << s("|　△提示：2026年1月以下科目余额为负数[最多显示10个]|　　1405 库存商品 乙商品 "
             "|　　　　　　余额＝-20　数量余额＝-2|");
    QTest::newRow("sales above stock, even with negatives off")
        << (QStringList(kGoods)
            << Opening(2026, "1405", 701, 4, 500, 5) << Opening(2026, "1405", 702, 4, 900, 9)
            << Insert({.m = 3, .kjdm = "5001", .kjsx = 4, .fz = 701, .dfsl = 8, .df = 800})
            << Insert({.m = 3, .kjdm = "5001", .kjsx = 4, .fz = 702, .dfsl = 9, .df = 900})
            << Insert({.m = 2, .kjdm = "5001", .kjsx = 4, .fz = 702, .dfsl = 20, .df = 2000}))
        << QStringList{s("CheckJDY_ye0=1"), s("CheckJDY_jdph=1")} << s("2026.3")
        << SalesHead("2026.3") + s("|　　　　　[甲商品]，销量＝8，库存＝5");
    QStringList seven = kGoods;
    QString five = SalesHead("2026.3");
    for (int i = 0; i < 7; ++i) {
      seven << Item(711 + i, 3, s("商品") + QString::number(i))
            << Insert({.m = 3, .kjdm = "5001", .kjsx = 4, .fz = 711 + i, .dfsl = 1.5, .df = 100});
      if (i < 5) five += s("|　　　　　[商品%1]，销量＝1.5，库存＝0").arg(i);
    }
    QTest::newRow("seven items without stock show five") << seven << QStringList() << s("2026.3") << five;
  }
  void balances() { check(DataCheckStage12); }

  void sharedItems_data() {
    columns();
    const QStringList goods{s("CheckFZ_sw=0")};
    const QStringList shared{
        Item(701, 3, "甲商品"), Opening(2026, "1403", 701, 4, 100, 1),
        Insert({.m = 2, .pzh = 3, .kjdm = "1405", .kjsx = 4, .fz = 701, .jfsl = 1, .jf = 10}),
        Insert({.m = 3, .pzh = 1, .kjdm = "1405", .kjsx = 4, .fz = 701, .jfsl = 1, .jf = 10})};
    const QString reported = SharedHead("甲商品") + s("|　　2026年初余额中存在：1403 原材料 甲商品") +
                             s("|　　2026.3#1 凭证中存在：1405 库存商品 甲商品");
    QTest::newRow("as created") << QStringList() << goods << s("2026.3") << QString();
    QTest::newRow("two stock accounts share an item") << shared << goods << s("2026.3") << reported;
    QTest::newRow("class not ticked") << shared << QStringList() << s("2026.3") << QString();
    // Checking January alone: the lines of 1405 lie outside the period.
    QTest::newRow("outside the period") << shared << goods << s("2026.1") << QString();
    const QStringList acrossClasses{
        Item(701, 3, "甲商品"), s("update kjkmGL set sx=4 where dm='5001'"),
        Opening(2026, "1405", 701, 4, 100, 1),
        Insert({.m = 2, .kjdm = "5001", .kjsx = 4, .fz = 701, .dfsl = 1, .df = 10})};
    QTest::newRow("stock and income: same first digit only")
        << acrossClasses << goods << s("2026.3") << QString();
    QTest::newRow("stock and income: any accounts")
        << acrossClasses << QStringList{s("CheckFZ_sw=0"), s("CheckFZ_SameLB=1")} << s("2026.3")
        << SharedHead("甲商品") + s("|　　2026年初余额中存在：1405 库存商品 甲商品") +
               s("|　　2026.2#1 凭证中存在：5001 主营业务收入 甲商品");
    QTest::newRow("three accounts give two reports")
        << (QStringList(shared) << s("update kjkmGL set sx=4 where dm='1408'")
                                << Opening(2026, "1408", 701, 4, 5, 1))
        << goods << s("2026.3")
        << reported + u'|' + SharedHead("甲商品") + s("|　　2026.3#1 凭证中存在：1405 库存商品 甲商品") +
               s("|　　2026年初余额中存在：1408 委托加工物资 甲商品");
    // Lines with the attribute but no item share nothing.
    QTest::newRow("no item") << QStringList{Opening(2026, "1403", 0, 4, 100, 1),
                                            Opening(2026, "1405", 0, 4, 10, 1)}
                             << goods << s("2026.3") << QString();
    QStringList eleven;
    QString ten;
    for (int i = 0; i < 11; ++i) {
      const QString mc = s("物") + QString::number(i);
      eleven << Item(801 + i, 3, mc) << Opening(2026, "1403", 801 + i, 4, 1, 1)
             << Opening(2026, "1405", 801 + i, 4, 1, 1);
      if (i < 10)
        ten += s(i > 0 ? "|" : "") +
               s("|　△提示：%1 被多个会计科目共用：|　　　　　（只是提示，是否允许共用请自行判断！）"
                 "|　　2026年初余额中存在：1403 原材料 %1|　　2026年初余额中存在：1405 库存商品 %1")
                   .arg(mc);
    }
    QTest::newRow("eleven shared items show ten")
        << eleven << goods << s("2026.3") << ten + s("||　　以上最多显示10个");
  }
  void sharedItems() { check(DataCheckStage13); }
};

QTEST_MAIN(TstDataCheckSums)
#include "tst_datachecksums.moc"
