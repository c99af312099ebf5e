// The data check's fixed-asset and amortisation stages: planted faults and
// the findings they give; neither stage changes a row.

#include <QTest>

#include "periodend/DataCheckStages.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const char* const kAssetRemedy =
    "|　　这样就无法自动计提折旧！||　　处理方法：|　　如果需要自动计提折旧，请在 [基础设置－－会计科目设置] "
    "中，"
    "|　　对[累计折旧]科目设置：[固定资产折旧]属性，|　　对[固定资产]科目设置：[固定资产原值]属性，|"
    "|　　注：对非末级的科目设置属性无效！必须设置到末级！";

QString DepreciationMissing() {
  return s("|　▲错误：|　　在会计科目设置中，只设置了[固定资产原值]属性，|　　　　　　　　　　而没有设置["
           "固定资产折旧]属性，") +
         s(kAssetRemedy);
}
QString CostMissing() {
  return s("|　▲错误：|　　在会计科目设置中，只设置了[固定资产折旧]属性，|　　　　　　　　　　而没有设置["
           "固定资产原值]属性，") +
         s(kAssetRemedy);
}
QString DepreciationTwice() {
  return s("|　▲错误：|　　在会计科目设置中，设置了多个[固定资产折旧]属性，|"
           "　　　　　　　　　　　（只能对一个会计科目设置该属性！") +
         s(kAssetRemedy);
}
const char* const kItemsIncomplete =
    "|　△提示：|　　在辅助科目设置中，固定资产的信息可能有误，|　　　　这将导致自动计提折旧的数字为 0 "
    "。||　　处理方法："
    "|　　在 [基础设置]－[辅助科目设置]中的[固定资产] "
    "类别中，|　　如果要让某资产能够计提折旧，那么以下三个信息必须完整："
    "|　　　　[开始折旧年月]、|　　　　[每计量单位每月的折旧额]、|　　　　[折旧费计入的会计科目  "
    "]||　　这些信息可以在："
    "|　　[基础设置]－[辅助科目设置]－[其他快捷]－|　　　　　　　－[批量录入固定资产信息]中录入|";
QString Shared(const char* codes, const char* item) {
  return s("|　▲错误：|　　系统允许多个会计科目都设置为：固定资产(原值)属性，|"
           "　　但是，不允许这些会计科目共用同一个固定资产，"
           "|　　例如：固定资产－－房屋建筑物　　使用了　１号厂房|"
           "　　　　　固定资产－－设备　　　　　也用了　１号厂房"
           "|　　这是不允许的！|　　这种共用的情况可能会导致：|"
           "　　折旧计提错误、固定资产盘存表、固定资产明细账出错。|"
           "|　　请检测初始余额、及凭证中是否有该情况。||　　本处检查出：会计代码：") +
         s(codes) + s("|　　　　　　　　共用了资产：") + s(item) + u'|';
}

// Two buildings, the first complete, the second without a rate.
const QStringList kItems = {
    s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values (501,14,'１号厂房',850,'4101002')"),
    s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values (502,14,'２号仓库',0,'4101002')")};
const QString kOpening501 = s(
    "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1601',501,14,100000,100000)");

const char* const kAmortRemedy = "　　请到[基础设置－科目设置－其他快捷－录入摊提项信息]中重新选择。";
QString AmortFinding(const char* line) {
  return s("|　▲错误！摊提项目：办公室装修|") + s(line) + u'|' + s(kAmortRemedy);
}

// One amortisation item as it should be: its initial value on 1801, the
// monthly entry debit 5601007 (no item), credit 1801 (the item itself).
QString AmortItem(const char* lb, const char* per, const char* total, const char* no, const char* jf,
                  int fzdm1, const char* df, int fzdm0) {
  return s("insert into fzkmGL "
           "(ID,bh,mc,f_lb,f_y1,f_m1,f_per_per,f_resi_v,f_no,f_kjdm,f_fzdm1,f_tmp,f_fzdm0) "
           "values (601,9,'办公室装修','%1',2026,1,%2,%3,'%4','%5',%6,'%7',%8)")
      .arg(s(lb), s(per), s(total), s(no), s(jf))
      .arg(fzdm1)
      .arg(s(df))
      .arg(fzdm0);
}
QString GoodAmort() { return AmortItem("摊销类", "100", "1200", "1801", "5601007", 0, "1801", 601); }

}  // namespace

class TstDataCheckAssets : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  void check(void (*stage)(DataCheckRun&)) {
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    const QStringList before = r.everything();
    QCOMPARE(r.stage(stage), MemoLines(expected));
    QCOMPARE(r.everything(), before);
    QVERIFY(r.run.backupPath().isEmpty());
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  void fixedAssets_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as created") << QStringList() << QString();
    QTest::newRow("complete items, unshared") << (kItems.mid(0, 1) << kOpening501) << QString();
    // The shipped depreciation definition starts paused; set to month ends,
    // it needs the depreciation account.
    const QString generated = s("update pzAutoMcGL2 set iWhen=0 where LB='3'");
    QTest::newRow("depreciation account not a leaf")
        << QStringList{generated, s("update kjkmGL set mj=False where dm='1602'")} << DepreciationMissing();
    // Assets kept at cost only are no fault while no depreciation is generated.
    QTest::newRow("no depreciation account, none generated")
        << QStringList{s("update kjkmGL set mj=False where dm='1602'")} << QString();
    QTest::newRow("no cost account") << QStringList{s("update kjkmGL set sx=0 where dm='1601'")}
                                     << CostMissing();
    QTest::newRow("two depreciation accounts")
        << QStringList{s(
               "insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values ('1699','累计折旧二',1,True,0,1,13)")}
        << DepreciationTwice();
    QTest::newRow("neither attribute on a leaf")
        << QStringList{generated, s("update kjkmGL set mj=False where (dm='1601') or (dm='1602')")}
        << DepreciationMissing() + u'|' + CostMissing();
    QTest::newRow("no item with rate and account")
        << QStringList{kItems.at(1),
                       s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values (503,13,'货车',120,'')")}
        << s(kItemsIncomplete);
    // The chart holds no fixed-asset attribute: the items are not looked at.
    QTest::newRow("no attribute in the chart")
        << QStringList{kItems.at(1), s("update kjkmGL set sx=0 where (sx=13) or (sx=14)")} << QString();
    // Item 0 on the first row is compared with nothing; 501 then on two accounts.
    QTest::newRow("two cost accounts share an asset")
        << (QStringList(kItems)
            << s("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx) values (2026,1,'1601',0,14)")
            << kOpening501
            << s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,jfJE) "
                 "values (2025,6,3,4,'购入','1605',501,14,5000)"))
        << Shared("1601 和 1605", "１号厂房");
    QTest::newRow("item 0 first, then one item")
        << (kItems.mid(0, 1) << kOpening501
                             << s("insert into yeGL ([year],[month],kjdm,"
                                  "fzdm1,kjsx) values (2026,1,'1605',0,14)"))
        << QString();
    QTest::newRow("depreciation booked to the cost account")
        << QStringList{s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values "
                         "(501,14,'１号厂房',850,'1601')"),
                       kOpening501}
        << s("|　▲错误：|　　固定资产：１号厂房|　　其[折旧计入的会计科目]为：1601 "
             "固定资产|　　这是错误的，因为该会计科目的属性是："
             "|　　　　实物加数量、或 固定资产(原值、折旧) 。||  　请到 "
             "[基础设置－会计科目设置－其他快捷－录入固定资产信息] "
             "中更改。|　　（本次仅显示一条错误信息，请修改后再次检查直至无误为止！）");
    // An asset whose charge account is gone, or has sub-accounts since, is
    // named, every one.
    const QString charge =
        s("|　▲错误：|　　固定资产：%1|　　其[折旧计入的会计科目]为：%2，%3|　　这样就无法正确计提折旧！||  "
          "　请到 [基础设置－会计科目设置－其他快捷－录入固定资产信息] 中更改。");
    QTest::newRow("charge accounts gone and not a leaf")
        << QStringList{s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values "
                         "(501,14,'１号厂房',850,'5602099')"),
                       s("insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values "
                         "(502,14,'２号仓库',0,'5602')"),
                       QString(kItems.at(0)).replace(s("501,14,'１号厂房'"), s("503,14,'３号车间'"))}
        << charge.arg(s("１号厂房"), s("5602099"), s("该科目在会计科目中已不存在，")) + u'|' +
               charge.arg(s("２号仓库"), s("5602 管理费用"), s("该科目已有下级科目，不是末级科目，"));
    // Without a cost line of attribute 14 the last two steps do not run.
    QTest::newRow("depreciation account wrong, no cost line")
        << QStringList{s(
               "insert into fzkmGL (ID,bh,mc,f_per_per,f_kjdm) values (501,14,'１号厂房',850,'1601')")}
        << QString();
  }
  void fixedAssets() { check(DataCheckStage6); }

  void amortisation_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no item") << QStringList() << QString();
    QTest::newRow("item as it should be")
        << QStringList{GoodAmort(),
                       s("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                         "(2026,1,'1801',601,9,1200,"
                         "1200)"),
                       s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,dfJE) "
                         "values (2026,2,28,3,'摊销','1801',601,9,100)")}
        << QString();
    QTest::newRow("three accounts empty")
        << QStringList{AmortItem("摊销类", "100", "1200", "", "", 0, "", 601)}
        << s("|　▲错误！摊提项目：办公室装修，其记录原值的会计科目为空，|") + s(kAmortRemedy) + u'|' +
               AmortFinding("　　其记录原值的会计科目，属性应该是：摊销或预提，") + u'|' +
               AmortFinding("　　其借贷方的会计科目，必须有一个属性应该是：摊销或预提，") + u'|' +
               AmortFinding("　　其贷方会计科目的属性与辅助科目不符，");
    QTest::newRow("debit account not a leaf")
        << QStringList{AmortItem("摊销类", "100", "1200", "1801", "5601", 0, "1801", 601)}
        << s("|　▲错误！摊提项目：办公室装修，其借方会计科目不是末级，|") + s(kAmortRemedy);
    // An account that does not exist is named as gone, and counts as
    // attribute 0.
    QTest::newRow("credit account unknown, debit empty")
        << QStringList{AmortItem("摊销类", "100", "1200", "1801", "", 0, "9999", 601)}
        << s("|　▲错误！摊提项目：办公室装修，其借方会计科目为空，|") + s(kAmortRemedy) + u'|' +
               s("|　▲错误！摊提项目：办公室装修，其贷方会计科目 9999 在会计科目中已不存在，|") +
               s(kAmortRemedy) + u'|' +
               AmortFinding("　　其借贷方的会计科目，必须有一个属性应该是：摊销或预提，") + u'|' +
               AmortFinding("　　其贷方会计科目的属性与辅助科目不符，");
    QTest::newRow("item on neither line")
        << QStringList{AmortItem("摊销类", "100", "1200", "1801", "5601007", 0, "1801", 0)}
        << AmortFinding("　　其借贷方辅助科目应该有一个是：办公室装修") + u'|' +
               AmortFinding("　　其贷方会计科目的属性与辅助科目不符，");
    QTest::newRow("debit item without attribute")
        << QStringList{AmortItem("摊销类", "100", "1200", "1801", "5601007", 5, "1801", 601)}
        << AmortFinding("　　其借方会计科目的属性与辅助科目不符，");
    QTest::newRow("original value on an account without attribute 9")
        << QStringList{AmortItem("摊销类", "100", "1200", "1405", "5601007", 0, "1801", 601)}
        << AmortFinding("　　其记录原值的会计科目，属性应该是：摊销或预提，");
    QTest::newRow("accrual above its total")
        << QStringList{AmortItem("预提类", "2000.5", "1200", "1801", "5601007", 0, "1801", 601)}
        << AmortFinding("　　其每月提取额(2000.5) 不应该大于提取总额(1200)")
               .replace(s(kAmortRemedy),
                        s("　　请到[基础设置－科目设置－其他快捷－录入摊提项信息]中重新录入。"));
    QTest::newRow("amortisation above its total")
        << QStringList{AmortItem("摊销类", "2000", "1200", "1801", "5601007", 0, "1801", 601)} << QString();
    const QString secondValue =
        s("|　▲错误！摊提项目：办公室装修|　　该项目的原值只能记入一个会计科目中(不能同时两个！)，但："
          "|　　1)[基础设置－科目设置－其他快捷－录入摊提项信息]中的第一列，|　　　　　会计科目：%1 "
          "记录了该项目的原值"
          "|　　2)另一会计科目：%2 也记录了原值，请见：%3");
    const QString opening1801 =
        s("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1801',601,9,1200,1200)");
    QTest::newRow("initial value also on a voucher")
        << QStringList{GoodAmort(), opening1801,
                       s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,jfJE) "
                         "values (2026,3,31,7,'装修','1405',601,4,1200)")}
        << secondValue.arg(s("1801"), s("1405"), s("2026年3月7号凭证"));
    QTest::newRow("initial value also in the openings")
        << QStringList{GoodAmort(), opening1801,
                       s("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,JE) values "
                         "(2026,1,'1405',601,4,800)")}
        << secondValue.arg(s("1801"), s("1405"), s("2026年初余额"));
    QTest::newRow("voucher of another year")
        << QStringList{GoodAmort(), opening1801,
                       s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,jfJE) "
                         "values (2025,3,31,7,'装修','1405',601,4,1200)")}
        << QString();
    // The item on the debit line: its account is the second one allowed.
    QTest::newRow("item on the debit line")
        << QStringList{AmortItem("摊销类", "100", "1200", "1801", "5601007", 601, "1801", 0), opening1801,
                       s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,jfJE) "
                         "values (2026,2,28,1,'摊销','5601007',601,0,100)"),
                       s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,fzdm1,kjsx,jfJE) "
                         "values (2026,4,30,2,'装修','1405',601,4,100)")}
        << AmortFinding("　　其贷方会计科目的属性与辅助科目不符，") + u'|' +
               secondValue.arg(s("1801、5601007"), s("1405"), s("2026年4月2号凭证"));
  }
  void amortisation() { check(DataCheckStage7); }
};

QTEST_MAIN(TstDataCheckAssets)
#include "tst_datacheckassets.moc"
