// The data check's automatic-voucher stage: definitions the period-end run
// cannot use are paused (after the set's copy, named with the account that
// failed), never removed; a carry-forward loses only its line on a gone
// account, and a line on a parent gives way to the parent's leaves; lines of
// no definition go, listed with their contents; the rest get hints; every
// other definition row stays as it was.

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "periodend/DataCheckStages.h"
#include "platform/db/Transaction.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A small set of definitions the check finds nothing in: sales cost, depreciation,
// a custom voucher, income and expense carried to 本年利润 (every income and
// expense leaf), and an offset pair.
const QStringList kClean = {
    s("delete * from pzAutoMcGL2"),
    s("delete * from pzAutoDyGL2"),
    s("update kjkmGL set sx=4 where dm='5001'"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0,km_sp,km_sr,km_cb) "
      "values (1,1,1,'1','期末自动结转销售成本','1405','5001','5401')"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0) values (2,2,2,'3','期末自动计提固定资产折旧')"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0) values (3,3,3,'0','计提工资')"),
    s("insert into pzAutoDyGL2 (id,bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_jfje) values "
      "(301,3,1,'计提工资','5601001','3000')"),
    s("insert into pzAutoDyGL2 (id,bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_dfje) "
      "values (302,3,2,'计提工资','2211001','平衡数')"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0,toKjdm,toKjfx,bz) values "
      "(4,4,4,'2','结转本期收入','3103',1,'1')"),
    s("insert into pzAutoDyGL2 (bh,fromKjdm) select 4, dm from kjkmGL where (mj=True) and (lb=3)"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0,toKjdm,toKjfx,bz) values "
      "(5,5,5,'2','结转本期成本费用','3103',0,'1')"),
    s("insert into pzAutoDyGL2 (bh,fromKjdm) select 5, dm from kjkmGL where (mj=True) and (lb=5)"),
    s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0,km_sp,toKjdm,toKjfx) "
      "values (6,6,6,'4','期末自动科目余额对冲','1122','2203',1)"),
};

QStringList Plus(const QStringList& more) { return kClean + more; }

QString Head(int id, int xh, const char* lb, const char* zy0, const char* toKjdm = "", int toKjfx = 0) {
  return s("insert into pzAutoMcGL2 (id,xh,bh,LB,zy0,toKjdm,toKjfx) values (%1,%2,%1,'%3','%4','%5',%6)")
      .arg(id)
      .arg(xh)
      .arg(s(lb), s(zy0), s(toKjdm))
      .arg(toKjfx);
}
QString CarryLine(int id, int bh, const char* from) {
  return s("insert into pzAutoDyGL2 (id,bh,fromKjdm) values (%1,%2,'%3')").arg(id).arg(bh).arg(s(from));
}
QString Account(const char* dm, const char* mc, int lb, int sx) {
  return s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values ('%1','%2',1,True,%3,0,%4)")
      .arg(s(dm), s(mc))
      .arg(lb)
      .arg(sx);
}

// AddAutoVoucherHint, with or without the pausing.
QString Hint(const QString& text, bool paused) {
  return s("　△提示：|　　[基础设置－－期末自动生成凭证设置] 中：|　　") + text + s("||　　处理方法：") +
         (paused ? s("|　　系统已自动处理[暂停该项]，没有删除它；如需要自动生成该凭证，|　　须到 "
                     "[基础设置－－期末自动生成凭证设置] 中改正后取消暂停。")
                 : s("|　　请到 [基础设置－－期末自动生成凭证设置] 中检查该项。"));
}
// The hint on a carry-forward's line removed, the definition going on.
QString LineRemoved(const QString& text, const char* definition) {
  return s("　△提示：|　　[基础设置－－期末自动生成凭证设置] 中：|　　") + text +
         s("||　　处理方法：|　　系统已从[") + s(definition) +
         s("]中删除了该行（修复前的备份中仍有它），该项的其余各行照常结转；|　　如还需结转别的科目，请到 "
           "[基础设置－－期末自动生成凭证设置] 中对其打勾。");
}
QString Missing(const char* name, const char* code) {
  return s("[") + s(name) + s("]的会计代码：\r\n[") + s(code) + s("]为空或不存在！");
}
QString NoLeaf(const char* name, const char* account) {
  return s("[") + s(name) + s("]的会计科目：\r\n[") + s(account) + s("]不是末级科目(必须是)！");
}
const char* const kOrphan =
    "|　△提示：|　　[基础设置－－期末自动生成凭证设置]中的存在不正常的项目，|　　系统已自动删除了它！||"
    "　　产生原因：不明。|"
    "|　　处理方法：|　　系统已自动处理了，不必再做其他处理。";
const char* const kRemark =
    "||　　备注：|　　如果在 [基础设置－－会计科目与辅助科目设置] 中这些科目的类别设置不对，"
    "|　　也可能做这些提示，如：科目类别是成本类，却设成费用类。|　　若如此，就需去[会计科目与辅助科目设置]"
    "中将这些科目的类别设置正确。";
QString LeftOut(const QStringList& accounts, bool more) {
  return s("|　△提示：||　　以下科目可能是需要结转的科目：||　　") + accounts.join(s("|　　")) +
         (more ? s("|　　......") : QString()) +
         s("||　　但在 [基础设置－－期末自动生成凭证设置] 中没有打勾，故无法结转。||　　处理方法："
           "|　　在 [基础设置－－期末自动生成凭证设置] 中，|　　点击[查看、修改]按钮，对这些科目打勾；或："
           "|　　如果确实不需要结转这些科目，可以不去管这个提示。");
}

}  // namespace

class TstDataCheckAuto : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  // expected: memo lines joined by "|"; "@COPY" stands for the two lines of
  // the copy made before the first repair, "@L<id>" for the removed line
  // (with its contents as it was), "@P<id>:<why>" for the head paused (its
  // row id, the reason the memo gives).
  void definitions_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<bool>("government");
    QTest::addColumn<QString>("expected");

    QTest::newRow("clean") << kClean << false << QString();
    QTest::newRow("none defined") << QStringList{s("delete * from pzAutoMcGL2"),
                                                 s("delete * from pzAutoDyGL2")}
                                  << false
                                  << s("|　△提示：|　　期末自动生成凭证未定义！||　　处理方法：|  "
                                       "　如果你想用手工完成期末结转等所有凭证，"
                                       "|  　那么该定义就不是必须的，这个提示你可以不管它；|  "
                                       "　如果你需要由系统自动完成期末结转等凭证的，"
                                       "|  　那么请在 [基础设置－期末自动生成凭证设置] 中定义它。");
    // A tax definition without lines stays.
    QTest::newRow("custom without lines")
        << Plus({Head(7, 7, "0", "空定义"), Head(8, 8, "6", "计提税费")}) << false
        << s("@COPY||　△提示：|　　[基础设置－－期末自动生成凭证设置]中的项目：|　　[空定义]内容为空，|"
             "　　系统已暂停了它（没有删除）！|"
             "|　　处理方法：|　　在[基础设置－－期末自动生成凭证设置]中重新设置该项目。|@P7:其内容为空");
    QTest::newRow("lines of a tax definition and of none")
        << Plus({Head(8, 8, "6", "计提税费"), CarryLine(801, 8, "5001"), CarryLine(802, 99, "5001")}) << false
        << s("@COPY") + s(kOrphan) + s("|@L801") + s(kOrphan) + s("|@L802");
    // Goods and income account both unknown: named once, by the goods account.
    QTest::newRow("sales-cost accounts unknown")
        << Plus({s("update pzAutoMcGL2 set km_sp='1499', km_sr='5999' where bh=1")}) << false
        << s("@COPY|") + Hint(Missing("期末自动结转销售成本", "1499"), true) + s("|@P1:科目 1499 不符合要求");
    QTest::newRow("carry-forward into an unknown account")
        << Plus(
               {Head(9, 0, "2", "结转其他", "3199", 1), CarryLine(901, 9, "5051"), CarryLine(902, 9, "5098")})
        << false
        << s("@COPY|") + Hint(Missing("结转其他", "3199"), true) + u'|' + Hint(Missing("", "5098"), true) +
               s("|@P9:科目 3199 不符合要求");
    QTest::newRow("custom line on an unknown account")
        << Plus({s("update pzAutoDyGL2 set zdy_Kjdm='5699' where id=301")}) << false
        << s("@COPY|") + Hint(Missing("计提工资", "5699"), true) +
               s("|@P3:其明细行（pzAutoDyGL2 id=301）的科目 5699 不符合要求");
    QTest::newRow("offset account not a leaf")
        << Plus({s("update pzAutoMcGL2 set toKjdm='2211' where bh=6")}) << false
        << s("@COPY|") + Hint(NoLeaf("期末自动科目余额对冲", "2211 应付职工薪酬"), true) +
               s("|@P6:科目 2211 不符合要求");
    // A carry-forward goes on without a line whose account is gone; with
    // no line left it cannot work and is paused.
    QTest::newRow("carried account gone")
        << Plus(
               {Head(9, 0, "2", "结转其他", "3103", 1), CarryLine(901, 9, "5051"), CarryLine(902, 9, "5098")})
        << false << s("@COPY|") + LineRemoved(Missing("", "5098"), "结转其他") + s("|@L902");
    QTest::newRow("carried accounts all gone")
        << Plus(
               {Head(9, 0, "2", "结转其他", "3103", 1), CarryLine(901, 9, "5097"), CarryLine(902, 9, "5098")})
        << false
        << s("@COPY|") + Hint(Missing("", "5097"), true) + u'|' + Hint(Missing("", "5098"), true) +
               s("|@P9:其明细行（pzAutoDyGL2 id=901）的科目 5097 不符合要求");
    QTest::newRow("income account without quantities")
        << Plus({s("update kjkmGL set sx=0 where dm='5001'")}) << false
        << s("@COPY|") +
               Hint(s("[期末自动结转销售成本]的会计代码：\r\n[5001 主营业务收入]不是[实物加数量]属性！"),
                    true) +
               s("|@P1:科目 5001 不符合要求");
    QTest::newRow("goods account without quantities")
        << Plus({s("update pzAutoMcGL2 set km_sp='1122' where bh=1")}) << false
        << s("@COPY|") +
               Hint(s("[期末自动结转销售成本]的会计科目：\r\n[1122 应收账款]不是[实物加数量]属性(必须是)！"),
                    true) +
               s("|@P1:科目 1122 不符合要求");
    QTest::newRow("cost account of another attribute")
        << Plus({s("update pzAutoMcGL2 set km_cb='2203' where bh=1")}) << false
        << s("@COPY|") +
               Hint(s("[期末自动结转销售成本]的会计代码：\r\n[2203 预收账款]属性设置不符合要求！\r"
                      "[必须是以下三种之一：无属性、实物、实物加数量]"),
                    true) +
               s("|@P1:科目 2203 不符合要求");
    QTest::newRow("custom line needs an item")
        << Plus({s("update pzAutoDyGL2 set zdy_Kjdm='1122' where id=301")}) << false
        << Hint(s("[计提工资]的会计科目：\r\n[1122]有属性，所以应选择一个[辅助科目]！"), false);
    // Into 实物 from 实物加数量 passes, 户头 and 日记账 serve each other; into
    // 实物加数量 from 实物 the line goes.
    QTest::newRow("carry-forward attributes")
        << Plus({Account("1409", "周转材料二", 0, 3), Account("1013", "备用金", 0, 1),
                 Head(10, 0, "2", "结转材料", "1409"), CarryLine(1001, 10, "1403"),
                 Head(11, 0, "2", "结转存货", "1405"), CarryLine(1101, 11, "1403"),
                 CarryLine(1102, 11, "1409"), Head(12, 0, "2", "结转备用金", "1001"),
                 CarryLine(1201, 12, "1013"), Head(13, 0, "2", "结转现金", "1013"),
                 CarryLine(1301, 13, "1001")})
        << false
        << s("@COPY|") +
               Hint(s("[结转存货]的转入方科目：[1405]\r\n设置了属性，所以必须满足以下条件：\r\n\r\n"
                      "1)转出方所有科目的属性与转入方的属性完全一致；或者：\r\n\r\n"
                      "2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。"),
                    true) +
               s("|@P11:其明细行（pzAutoDyGL2 id=1102）的科目 1409 不符合要求");
    QTest::newRow("offset pair of one account")
        << Plus({s("update pzAutoMcGL2 set toKjdm='1122' where bh=6")}) << false
        << Hint(s("[期末自动科目余额对冲]的对冲双方的科目不能相同：\r\n[1122 与 1122]！"), false);
    QTest::newRow("offset pair of two attributes")
        << Plus({s("update pzAutoMcGL2 set toKjdm='2211001' where bh=6")}) << false
        << Hint(s("[期末自动科目余额对冲]的对冲双方的科目属性不同！\r\n[1122 与 2211001]！"), false);
    QTest::newRow("two balancing amounts")
        << Plus({s("update pzAutoDyGL2 set zdy_jfje=' 平衡数 ' where id=301")}) << false
        << s("|　△提示：|　　[基础设置－－期末自动生成凭证设置] 中：|　　[计提工资]里面有不止一个[平衡数]！"
             "|　　一份凭证里面最多只能有一个[平衡数]！||　　请到 [基础设置－－期末自动生成凭证设置] "
             "中检查并正确设置。");
    QTest::newRow("income carried to the debit")
        << Plus({s("update pzAutoMcGL2 set toKjfx=0 where bh=4")}) << false
        << s("|　▲错误：|　　[基础设置－－期末自动生成凭证设置(结转类)] "
             "中结转方向可能有误：|　　[结转本期收入]设置成了： "
             "|　　借：3103 本年利润|　　　贷：5001 "
             "主营业务收入||　　产生原因：|　　结转方向设置错误！||　　处理方法："
             "|　　在 [基础设置－－期末自动生成凭证设置(结转类)] "
             "中做以下操作：|　　对该结转的转入方方向设置为：贷方　　再保存即可。") +
               s(kRemark);
    QTest::newRow("expense carried to the credit")
        << Plus({s("update pzAutoMcGL2 set toKjfx=1 where bh=5")}) << false
        << s("|　▲错误：|　　[基础设置－－期末自动生成凭证设置] "
             "中结转方向可能有误：|　　[结转本期成本费用]设置成了： "
             "|　　借：5401 主营业务成本|　　　贷：3103 "
             "本年利润||　　产生原因：|　　结转方向设置错误！||　　处理方法："
             "|　　在 [基础设置－－期末自动生成凭证设置] "
             "中做以下操作：|　　对该结转的转入方方向设置为：借方　　再保存即可。") +
               s(kRemark);
    // The definitions that carry balances on the opposite side (小于零才转出)
    // book the other way round, as shipped.
    QTest::newRow("opposite-side balances carried")
        << Plus({Head(15, 15, "2", "结转本期收入（借方余额）", "3103", 0), CarryLine(1501, 15, "5111"),
                 Head(16, 16, "2", "结转本期成本费用（贷方余额）", "3103", 1), CarryLine(1601, 16, "5603001"),
                 s("update pzAutoMcGL2 set bz='2' where bh in (15,16)")})
        << false << QString();
    QTest::newRow("opposite-side income balance carried to the credit")
        << Plus({Head(15, 15, "2", "结转本期收入（借方余额）", "3103", 1), CarryLine(1501, 15, "5111"),
                 s("update pzAutoMcGL2 set bz='2' where bh=15")})
        << false
        << s("|　▲错误：|　　[基础设置－－期末自动生成凭证设置(结转类)] "
             "中结转方向可能有误：|　　[结转本期收入（借方余额）]设置成了： "
             "|　　借：5111 投资收益|　　　贷：3103 本年利润||　　产生原因：|　　结转方向设置错误！||"
             "　　处理方法：|　　在 [基础设置－－期末自动生成凭证设置(结转类)] "
             "中做以下操作：|　　对该结转的转入方方向设置为：借方　　再保存即可。") +
               s(kRemark);
    // Movements carry whatever their sign: no opposite-side definition.
    QTest::newRow("movement carried with a sign condition")
        << Plus({s("update pzAutoMcGL2 set toUseYe=1, bz='2' where bh=5")}) << false << QString();
    // A paused definition is neither generated nor checked.
    QTest::newRow("paused definition")
        << Plus({s("update pzAutoMcGL2 set km_sp='1499', iWhen=3 where bh=1"),
                 s("update pzAutoMcGL2 set toKjfx=1, iWhen=3 where bh=5"), Head(7, 7, "0", "空定义"),
                 s("update pzAutoMcGL2 set iWhen=3 where bh=7")})
        << false << QString();
    QTest::newRow("accounts left out")
        << Plus({s("delete * from pzAutoDyGL2 where (fromKjdm='5051') or (fromKjdm='5111')"),
                 Account("5901", "以前年度损益调整", 3, 0)})
        << false << LeftOut({s("5051 其他业务收入"), s("5111 投资收益")}, false);
    QTest::newRow("twelve accounts left out")
        << Plus({s("delete * from pzAutoDyGL2 where (fromKjdm='5051') or (fromKjdm='5111') or (fromKjdm like "
                   "'5301%')")})
        << false
        << LeftOut(
               {s("5051 其他业务收入"), s("5111 投资收益"), s("5301001 非流动资产处置净收益"),
                s("5301002 政府补助"), s("5301003 捐赠收益"), s("5301004 盘盈收益"), s("5301005 汇兑收益"),
                s("5301006 出租包装物和商品的租金收入"), s("5301007 逾期未退包装物押金收益"),
                s("5301008 确实无法偿付的应付款项"), s("5301009 已作坏账损失处理后又收回的应收款项")},
               true);
    QTest::newRow("depreciation by quarter")
        << Plus({s("update pzAutoMcGL2 set iWhen=1 where bh=2")}) << false
        << s("|　△提示：折旧不能按季、或按年，否则也只能生成一个月的折旧额|　　处理办法：在["
             "基础设置－－期末自动凭证设置]中去修改成按月");
    const QStringList costAfterProfit = {Head(14, 9, "2", "结转制造费用", "4001001004", 0),
                                         CarryLine(1401, 14, "4101001")};
    QTest::newRow("cost carried after profit")
        << Plus(costAfterProfit) << false
        << s("　△提示：||　　[基础设置－－期末自动生成凭证设置(结转类)] 中的结转顺序可能不正确，"
             "|　　不正确的结转顺序将可能导致结转数字错误。比如：||　　先结转：借：本年利润|"
             "　　　　　　　　贷：主营业务成本|"
             "|　　再结转：借：主营业务成本|　　　　　　　贷：库存商品|　　顺序就不对了：[库存商品]"
             "的转出成本就无法转入[本年利润]科目了。|"
             "|　　注：所有成本的结转都应该在收、支转入[本年利润]科目之前！||　　处理方法："
             "|　　在 [基础设置－－期末自动生成凭证设置] "
             "中通过鼠标拖动项目，进行正确排序。|　　该项结转的顺序可能有误：【结转制造费用】|");
    QTest::newRow("government rules: no order hint") << Plus(costAfterProfit) << true << QString();
  }

  void definitions() {
    QFETCH(QStringList, plants);
    QFETCH(bool, government);
    QFETCH(QString, expected);
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    r.run.set.zdLX = government ? 1 : 0;
    const QString headsSql = s("select * from pzAutoMcGL2 order by id");
    const QString linesSql = s("select * from pzAutoDyGL2 order by id");
    const QStringList heads = r.rows(headsSql), lines = r.rows(linesSql);
    auto rowWithId = [](const QStringList& rows, const QString& id) {
      for (const QString& row : rows)
        if (row.startsWith(s("id=") + id + s("，"))) return row;
      return s("(no row %1)").arg(id);
    };

    const QStringList memo = r.stage(DataCheckStage9);

    QStringList want, headsLeft = heads, linesLeft = lines;
    for (const QString& line : MemoLines(expected)) {
      if (line == s("@COPY")) {
        want << QString() << s("　☆修复前已将账套数据库备份为：") + r.run.backupPath();
      } else if (line.startsWith(s("@P"))) {
        const QString id = line.mid(2).section(u':', 0, 0);
        const QString row = rowWithId(heads, id);
        const QString bh = row.section(s("，bh="), 1).section(s("，"), 0, 0);
        const QString zy0 = row.section(s("，zy0="), 1).section(s("，"), 0, 0);
        want << s("　☆已修复：自动凭证定义[") + zy0 + s("]（pzAutoMcGL2 id=") + id + s("，bh=") + bh +
                    s("）已暂停，因") + line.section(u':', 1) + s("；原 iWhen=0");
        // A paused carry-forward keeps its timing (month end) in km_dj.
        QString paused = QString(row).replace(s("，iWhen=0，"), s("，iWhen=3，"));
        if (row.contains(s("，LB=2，"))) paused.replace(s("，km_dj=0，"), s("，km_dj=1，"));
        headsLeft[headsLeft.indexOf(row)] = paused;
      } else if (line.startsWith(s("@L"))) {
        const QString row = rowWithId(lines, line.mid(2));
        want << s("　☆已删除：pzAutoDyGL2：") + row;
        linesLeft.removeOne(row);
      } else {
        want << line;
      }
    }
    QCOMPARE(memo, want);
    QCOMPARE(r.rows(headsSql), headsLeft);
    QCOMPARE(r.rows(linesSql), linesLeft);
    // The copy holds the definitions as they were.
    QCOMPARE(r.run.backupPath().isEmpty(), !expected.contains(s("@COPY")));
    if (!r.run.backupPath().isEmpty()) {
      QVERIFY(QFile::exists(r.run.backupPath()));
      jetdb::Dataset q;
      q.setConnection(jetdb::Connection::open(r.run.backupPath(), DbPassword));
      q.setSql(s("select count(*) as n from pzAutoDyGL2"));
      q.open();
      QCOMPARE(int(q.fieldByName(s("n")).asInteger()), int(lines.size()));
    }
  }

  // A definition that no longer fits keeps its lines and its place; only
  // its timing becomes 暂停, named once with the account.
  void pausedDefinitionKeepsItsLines() {
    StageRun r(m_db);
    QVERIFY(r.plant(Plus({s("update pzAutoMcGL2 set toKjdm='3199' where bh=5")})));
    const QStringList lines = r.rows(s("select * from pzAutoDyGL2 order by id"));
    QVERIFY(r.rows(s("select id from pzAutoDyGL2 where bh=5")).size() > 10);
    const QStringList memo = r.stage(DataCheckStage9);
    QVERIFY(memo.filter(s("☆已删除")).isEmpty());
    QCOMPARE(memo.filter(s("☆已修复")),
             QStringList{s("　☆已修复：自动凭证定义[结转本期成本费用]（pzAutoMcGL2 id=5，bh=5）已暂停，"
                           "因科目 3199 不符合要求；原 iWhen=0")});
    QCOMPARE(r.rows(s("select * from pzAutoDyGL2 order by id")), lines);
    QCOMPARE(r.rows(s("select id, iWhen from pzAutoMcGL2 where iWhen=3")), QStringList{s("id=5，iWhen=3")});
    // Checked again, the paused definition is left alone.
    QVERIFY(r.stage(DataCheckStage9).filter(s("3199")).isEmpty());
  }

  // A carried line on a parent gives way to the parent's leaves that the
  // definition does not list yet; the definition goes on.
  void parentLineGivesWayToItsLeaves() {
    StageRun r(m_db);
    QVERIFY(r.plant(Plus(
        {Head(9, 0, "2", "结转其他", "3103", 1), CarryLine(901, 9, "5301001"), CarryLine(902, 9, "5301")})));
    const QString line = r.rows(s("select * from pzAutoDyGL2 where id=902")).value(0);
    const QStringList memo = r.stage(DataCheckStage9);
    QCOMPARE(memo.mid(2),
             MemoLines(s("　△提示：|　　[基础设置－－期末自动生成凭证设置] 中：|　　") +
                       NoLeaf("", "5301 营业外收入") +
                       s("||　　处理方法：|　　系统已将[结转其他]中的该行换成其下级末级科目（修复前的"
                         "备份中仍有原行），|　　该项照常结转。|　☆已修复：自动凭证定义[结转其他]（"
                         "pzAutoMcGL2 id=9）的明细行 5301 换成了其下级末级科目：5301002、5301003、"
                         "5301004、5301005、5301006、5301007、5301008、5301009、5301010|"
                         "　☆已删除：pzAutoDyGL2：") +
                       line));
    QCOMPARE(
        r.rows(s("select fromKjdm from pzAutoDyGL2 where bh=9 order by fromKjdm")),
        r.rows(s("select dm as fromKjdm from kjkmGL where (dm like '5301%') and (mj=True) order by dm")));
    QCOMPARE(r.rows(s("select iWhen from pzAutoMcGL2 where bh=9")), QStringList{s("iWhen=0")});
    // Checked again, the definition passes.
    QVERIFY(r.stage(DataCheckStage9).filter(s("5301")).isEmpty());
  }

  // Without the copy nothing goes: the hint says the item stays, and the
  // later passes do not report it again.
  void noCopyNoRemoval() {
    StageRun r(m_db);
    QVERIFY(r.plant(Plus({s("update pzAutoMcGL2 set km_sp='1499' where bh=1")})));
    const QString headsSql = s("select * from pzAutoMcGL2 order by id");
    const QString linesSql = s("select * from pzAutoDyGL2 order by id");
    const QStringList heads = r.rows(headsSql), lines = r.rows(linesSql);
    QStringList memo;
    {
      jetdb::Transaction open(*r.run.db);  // no copy can be made inside a transaction
      memo = r.stage(DataCheckStage9);
    }
    QCOMPARE(memo.mid(0, 2),
             (QStringList{QString(), s("　▲错误：修复前无法备份账套数据库，本次未做任何修复！")}));
    QCOMPARE(memo.mid(3), MemoLines(Hint(Missing("期末自动结转销售成本", "1499"), false)));
    QVERIFY(r.run.backupPath().isEmpty());
    QCOMPARE(r.rows(headsSql), heads);
    QCOMPARE(r.rows(linesSql), lines);
  }
};

QTEST_MAIN(TstDataCheckAuto)
#include "tst_datacheckauto.moc"
