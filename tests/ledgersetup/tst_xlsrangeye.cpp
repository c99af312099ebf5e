// Opening balances from a selected block of a workbook, without the window:
// each refusal in its order, the rows written in account and item mode, the
// item's own attribute on item rows, adding missing items, and a failing
// write that must leave the balances as they were.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "ledgersetup/XlsRangeYe.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

const char* const kYeColumns = "kjdm fzdm1 kjsx fzsx ncJE jfjeLJ dfjeLJ JE ncSL SL";

const QStringList kChart = {
    QStringLiteral("delete from kjkmGL"),
    QStringLiteral("delete from fzkmGL"),
    QStringLiteral("delete from yeGL"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1001','库存现金',1,True,0,0)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1002','银行存款',1,True,0,0)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1122','应收账款',1,False,0,0)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('112201','客户',2,True,0,7)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1405','库存商品',1,True,0,4)"),
    QStringLiteral("insert into fzkmGL (id,bh,mc,sx) values (1,3,'钢材',0)"),
    QStringLiteral("insert into fzkmGL (id,bh,mc,sx) values (2,3,'铜材',1)"),
    QStringLiteral("insert into fzkmGL (id,bh,mc,sx) values (3,7,'甲公司',0)"),
    QStringLiteral(
        "insert into yeGL ([year],[month],kjdm,fzdm1,ncJE,jfjeLJ,JE) values (2026,3,'1002',0,5,6,7)"),
};

QList<RangeYeRow> Rows(const QList<QStringList>& cells, int firstRow = 2) {
  QList<RangeYeRow> rows;
  for (const QStringList& c : cells) rows << RangeYeRow{firstRow++, c, {}, {}};
  return rows;
}

RangeYeParams Accounts(int month) { return {QStringLiteral("cw1.mdb"), 2026, month, 1, false, {}, 0}; }
RangeYeParams Items(int month) {
  return {QStringLiteral("cw1.mdb"), 2026, month, 2, true, QStringLiteral("1405"), 4};
}

}  // namespace

class TstXlsRangeYe : public TemplateSetTest {
  Q_OBJECT

  ScriptedResponder& responder() { return m_set->responder(); }
  QStringList balances() const {
    return QueryRows(db(), QStringLiteral("select * from yeGL order by kjdm,fzdm1,id"), Columns(kYeColumns));
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({}));
    QVERIFY(ExecSqlBatch(db(), kChart, {}, QStringLiteral("fixture failed")));
    responder().clear();
  }
  void cleanup() {
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    dropSet();
  }

  // Each refusal, in the order the checks run; nothing is written.
  void refusals_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("ticks");  // bits: nc 1, jf 2, df 4, yc 8; 16 quantity
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QString>("message");
    const QList<QStringList> one{{QStringLiteral("1001"), QStringLiteral("5")}};
    QTest::newRow("no workbook") << 1 << 3 << 1 << false << 2 << one
                                 << QStringLiteral("请先选择一个外部的 Excel文件！");
    QTest::newRow("nothing ticked") << 1 << 3 << 0 << true << 2 << one
                                    << QStringLiteral("至少应该勾选两项，其中：[会计科目代码] 为必勾项！");
    QTest::newRow("january, three columns")
        << 1 << 1 << 9 << true << 3 << one
        << QStringLiteral("应该划选两列，第一列是会计科目代码，第二列是数据，才能填入。");
    QTest::newRow("one column")
        << 1 << 3 << 1 << true << 1 << one
        << QStringLiteral("至少应该划选两列，第一列必须是会计科目代码，后面的列是数据，才能填入。");
    QTest::newRow("six columns")
        << 1 << 3 << 15 << true << 6 << one
        << QStringLiteral("最多只能划选五列，第一列必须是会计科目代码，后面的列是数据，才能填入。");
    const QString count = QStringLiteral(
        "划选的列数必须等于勾选的项目数，例如：\n\n如果在上方勾选的是：会计科目代码、年初余额、月初余额，这三"
        "项，\n"
        "那么，在表格里就必须划选三列，来对应这三项。\n\n以此类推。");
    QTest::newRow("two ticked, two columns") << 1 << 3 << 9 << true << 2 << one << count;
    QTest::newRow("two ticked, four columns") << 1 << 3 << 9 << true << 4 << one << count;
    QTest::newRow("quantity in account mode")
        << 1 << 3 << 17 << true << 2 << one
        << QStringLiteral("本会计科目不是[实物]或[固定资产]，故不能选择 [数量] 选项");
    QTest::newRow("all empty")
        << 1 << 3 << 1 << true << 2 << QList<QStringList>{{" ", "5"}, {"", "6"}}
        << QStringLiteral("所选区域的会计科目代码均为空（见红色标记）！无法填入！\n请见界面上方的说明！");
    QTest::newRow("all accounts marked")
        << 1 << 3 << 1 << true << 2
        << QList<QStringList>{{"9999", "5"}, {"1122", "6"}, {"112201", "7"}, {"", "1"}}
        << QStringLiteral("所选区域的科目均不存在（红色）、或非末级、或有属性（灰色）！");
    QTest::newRow("all items marked")
        << 2 << 3 << 1 << true << 2 << QList<QStringList>{{"铁材", "5"}}
        << QStringLiteral(
               "所选区域的科目均不存在（见红色标记）！\n"
               "如果想自动增加，请勾选 [若辅助科目不存在则自动增加] 后再点击 [填入余额表]");
    QTest::newRow("same code twice") << 1 << 3 << 1 << true << 2
                                     << QList<QStringList>{{"1001", "5"}, {"1002", "1"}, {" 1001 ", "6"}}
                                     << QStringLiteral(
                                            "所选区域的名称有重名！请检查：\n\n第2行与第4行均为：1001");
    // A figure that is still no number once cleaned, or one that would not
    // keep its cents, named by its place; a marked row's figure is not read.
    QTest::newRow("figures that are no numbers")
        << 1 << 3 << 9 << true << 3
        << QList<QStringList>{{"1001", "abc", "1,234.5"},
                              {"1002", "1", "12345678901234.56"},
                              {"1122", "x", "y"}}
        << QStringLiteral(
               "以下单元格不是有效的数值，无法填入！\n\n　第2行第2列：abc\n　第3行第3列：12345678901234."
               "56\n\n"
               "（数值中可以有千分位逗号、空格和全角数字；金额最多 13 位整数、2 位小数（不超过 "
               "9,999,999,999,999.99），更大的金额无法精确到分。）\n请改正电子表后点击 [→重取 "
               "XLS]，再填入。");
  }
  void refusals() {
    QFETCH(int, mode);
    QFETCH(int, month);
    QFETCH(int, ticks);
    QFETCH(bool, opened);
    QFETCH(int, columns);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QString, message);
    const QStringList before = balances();
    RangeYeParams p = mode == 1 ? Accounts(month) : Items(month);
    RangeYeOptions o{bool(ticks & 1), bool(ticks & 2),  bool(ticks & 4),
                     bool(ticks & 8), bool(ticks & 16), false};
    RangeYeLookup lookup;
    QVERIFY(lookup.load(p));
    const RangeYeOutcome r = FillOpeningFromRange(p, o, Rows(cells), columns, opened, lookup);
    QVERIFY(r.stopped);
    QVERIFY(!r.wrote);
    QCOMPARE(responder().shown(), QStringList{message});
    QCOMPARE(balances(), before);
  }

  // Account mode: marked rows and zero rows without a balance are passed
  // over; an existing balance is overwritten in the ticked columns only.
  void accountRows_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("january: the figure is also the month opening")
        << 1 << 15 << QList<QStringList>{{"1001", "1234.567"}, {"1122", "9"}, {"4444", "1"}}
        << QStringList{"1001|0|0|0|1234.57|0|0|1234.57|0|0", "1002|0|0|0|5|6|0|7|0|0"};
    QTest::newRow("march: year and month opening")
        << 3 << 9 << QList<QStringList>{{"1001", "100", ""}, {"1002", "0", "0"}, {"", "1", "1"}}
        << QStringList{"1001|0|0|0|100|0|0|0|0|0", "1002|0|0|0|0|6|0|0|0|0"};
    QTest::newRow("march: zero without a balance writes nothing")
        << 3 << 1 << QList<QStringList>{{"1001", "0"}, {"1002", "3.005"}}
        << QStringList{"1002|0|0|0|3.01|6|0|7|0|0"};
  }
  void accountRows() {
    QFETCH(int, month);
    QFETCH(int, ticks);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QStringList, rows);
    if (month == 1) QVERIFY(ExecSql(db(), QStringLiteral("update yeGL set [month]=1")));
    RangeYeParams p = Accounts(month);
    RangeYeOptions o{bool(ticks & 1), bool(ticks & 2), bool(ticks & 4), bool(ticks & 8), false, false};
    RangeYeLookup lookup;
    QVERIFY(lookup.load(p));
    const RangeYeOutcome r = FillOpeningFromRange(p, o, Rows(cells), int(cells.first().size()), true, lookup);
    QVERIFY(!r.stopped);
    QVERIFY(r.wrote);
    QCOMPARE(balances(), rows);
    QCOMPARE(responder().shown(), QStringList{"填入成功！\n\n你可以继续操作以便填入，或者退出。"});
    if (month == 1) QVERIFY(!o.jf && !o.df && !o.yc && o.nc);
  }

  // Several rows of one account: the first takes the figure, the others'
  // filled columns go to 0, so that their sum is the figure.
  void severalRowsOfOneAccount() {
    QVERIFY(ExecSql(db(), QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,ncJE,JE) "
                                         "values (2026,3,'1002',0,4,8)")));
    RangeYeParams p = Accounts(3);
    RangeYeOptions o{true, false, false, false, false, false};
    RangeYeLookup lookup;
    QVERIFY(lookup.load(p));
    QVERIFY(FillOpeningFromRange(p, o, Rows({{"1002", "10"}}), 2, true, lookup).wrote);
    QCOMPARE(balances(), (QStringList{"1002|0|0|0|10|6|0|7|0|0", "1002|0|0|0|0|0|0|8|0|0"}));
  }

  // Item mode with quantities: four decimals, the quantity columns, the
  // account's attribute and the item's own attribute; a missing item asks
  // and is skipped on No, added when automatic adding is on.
  void itemRows() {
    RangeYeParams p = Items(1);
    RangeYeOptions o{true, false, false, false, true, false};
    RangeYeLookup lookup;
    QVERIFY(lookup.load(p));
    QCOMPARE(lookup.markOf(QStringLiteral(" 钢材 ")), RangeYeMark::None);
    QCOMPARE(lookup.markOf(QStringLiteral("甲公司")), RangeYeMark::Missing);  // another class
    const QList<RangeYeRow> rows = Rows({{"钢材", "10.12345"}, {"铜材", "2"}, {"铁材", "3"}});
    responder().answerNo();
    RangeYeOutcome r = FillOpeningFromRange(p, o, rows, 2, true, lookup);
    QVERIFY(r.wrote);
    QCOMPARE(balances(), (QStringList{"1002|0|0|0|5|6|0|7|0|0", "1405|1|4|0|0|0|0|0|10.1235|10.1235",
                                      "1405|2|4|1|0|0|0|0|2|2"}));
    QCOMPARE(responder().shown().first(),
             QStringLiteral("所选区域中有些科目目前不存在（见红色标记）！\n"
                            "是否自动增加（须先勾选 [若辅助科目不存在则自动增加] 后再点击 [填入余额表]）？"));

    // Yes stops before anything is written.
    responder().answerYes();
    r = FillOpeningFromRange(p, o, rows, 2, true, lookup);
    QVERIFY(r.stopped);

    o.autoAdd = true;
    o.quantity = false;
    r = FillOpeningFromRange(p, o, Rows({{"铁材", "3.456"}, {"", "9"}}), 2, true, lookup);
    QVERIFY(r.wrote && r.addedItems);
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select bh,sx,py from fzkmGL where mc='铁材'"), Columns("bh sx py")),
        QStringList{"3|0|tc"});
    QCOMPARE(lookup.markOf(QStringLiteral("铁材")), RangeYeMark::None);
    QCOMPARE(balances().last(), QStringLiteral("1405|4|4|0|3.46|0|0|3.46|0|0"));
  }

  // A write that fails undoes the items added and every balance written.
  void failureLeavesBalancesAsTheyWere() {
    DbConnection c;
    QVERIFY(OpenDbConnection(c, db()));
    QCOMPARE(
        sqlite3_exec(c->handle(),
                     "CREATE TRIGGER refuse BEFORE INSERT ON yeGL WHEN NEW.kjdm = '1405' AND NEW.fzdm1 = 2 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    CloseDbConnection(c, true);
    const QStringList before = balances();
    RangeYeParams p = Items(1);
    RangeYeOptions o{true, false, false, false, false, true};
    RangeYeLookup lookup;
    QVERIFY(lookup.load(p));
    const RangeYeOutcome r =
        FillOpeningFromRange(p, o, Rows({{"钢材", "1"}, {"新材", "2"}, {"铜材", "3"}}), 2, true, lookup);
    QVERIFY(r.stopped && !r.wrote);
    QVERIFY(r.error.contains(QStringLiteral("refused by test")));
    QVERIFY(responder().last().startsWith(QStringLiteral("●错误信息：")));
    QCOMPARE(balances(), before);
    QCOMPARE(QueryRows(db(), QStringLiteral("select count(*) as n from fzkmGL"), Columns("n")),
             QStringList{"3"});
  }
};

QTEST_GUILESS_MAIN(TstXlsRangeYe)
#include "tst_xlsrangeye.moc"
