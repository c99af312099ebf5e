// The fixed-asset settings without the window: the rows read from the set,
// the checks before a save, the save and the asset popup's figures, on the
// set of chart.sql and assets.sql.

#include <QTest>

#include "ledgersetup/GdzcSettings.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Builds a row sized to GdzcCol::Count with only the attribute, account text and item filled.
// Every other column stays an empty string, which is all the check tests pass to
// GdzcRowCheckMessage.
GdzcRow makeRow(const QString& kjsx, const QString& account, const QString& item) {
  GdzcRow row(GdzcCol::Count);
  row[GdzcCol::Kjsx] = kjsx;
  row[GdzcCol::Account] = account;
  row[GdzcCol::Item] = item;
  return row;
}

// This is the shared opening of every mismatch message. Row 3 and account "X" match the row number
// and account text that checks() passes in, so each expected message is assembled from these
// pieces rather than written out per case.
const QString kHead = QStringLiteral("会计科目与辅助科目不匹配！\r\n第 3 行的会计科目：X\r\n");
// This closing note follows every mismatch message built from kHead in checks_data.
const QString kNote = QStringLiteral(
    "\n\n\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目！");

}  // namespace

class TstSetGdzc : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  // Every slot runs against the one set built here from the two scripts; if building it fails,
  // initTestCase fails and Qt Test skips the remaining slots.
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "assets.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // Comparing id:name pairs checks both which assets are loaded and their order: id 13 comes
  // first, then the other three.
  void loadRows() {
    const QList<GdzcRow> rows = LoadGdzcRows(db());
    QStringList names;
    for (const GdzcRow& r : rows) names << r[GdzcCol::Id] + QLatin1Char(':') + r[GdzcCol::Name];
    // Class 13, then by pinyin.
    QCOMPARE(names, QStringList({"13:报废机", "7:车床", "11:电脑", "14:旧设备"}));
    // Index 2 is the computer, id 11, by the order asserted just above.
    const GdzcRow& pc = rows.at(2);
    QCOMPARE(pc[GdzcCol::Unit], QStringLiteral("台"));
    QCOMPARE(pc[GdzcCol::Y1], QStringLiteral("2024"));
    QCOMPARE(pc[GdzcCol::M1], QStringLiteral("6"));
    QCOMPARE(pc[GdzcCol::Resi], QStringLiteral("50"));
    QCOMPARE(pc[GdzcCol::PerPer], QStringLiteral("100"));
    // 5001 is no leaf: the code alone, no attribute.
    QCOMPARE(pc[GdzcCol::Account], QStringLiteral("5001"));
    // For the non-leaf account, only Kjdm keeps the code; the attribute and item code fall back to
    // "0".
    QCOMPARE(pc[GdzcCol::Kjsx], QStringLiteral("0"));
    QCOMPARE(pc[GdzcCol::Kjdm], QStringLiteral("5001"));
    QCOMPARE(pc[GdzcCol::Fzdm], QStringLiteral("0"));
    QVERIFY(pc[GdzcCol::Mark].isEmpty());
  }

  // Each input list holds seven fields in the order of cols in normalise(), and each output list
  // holds the same fields after NormaliseGdzcRow.
  void normalise_data() {
    QTest::addColumn<QStringList>("in");  // kjdm fzdm kjsx fzsx account item y1
    QTest::addColumn<QStringList>("out");
    // The account text is only blanks, so the code is cleared, Fzdm and Kjsx become "0", and the
    // empty year becomes "0"; the item text survives.
    QTest::newRow("no account") << QStringList({"5001", "10", "6", "0", "  ", "财务部", ""})
                                << QStringList({"", "0", "0", "0", "", "财务部", "0"});
    // A blank item zeroes Fzdm and is trimmed to empty, while the account code, its attribute and
    // the year are kept.
    QTest::newRow("no item") << QStringList({"990101", "10", "6", "0", "990101  孤儿", " ", "2024"})
                             << QStringList({"990101", "0", "6", "0", "990101  孤儿", "", "2024"});
    // The account " 0 " is trimmed to "0", and the code "0" is cleared to empty; all empty numeric
    // fields become "0".
    QTest::newRow("zero code") << QStringList({"0", "", "", "", " 0 ", "", ""})
                               << QStringList({"", "0", "0", "0", "0", "", "0"});
  }
  void normalise() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    const int cols[] = {GdzcCol::Kjdm,    GdzcCol::Fzdm, GdzcCol::Kjsx, GdzcCol::Fzsx,
                        GdzcCol::Account, GdzcCol::Item, GdzcCol::Y1};
    GdzcRow row(GdzcCol::Count);
    // Only these seven columns are filled; Resi and PerPer start empty, and the last two checks
    // show that normalising turns them into "0".
    for (int i = 0; i < 7; ++i) row[cols[i]] = in.at(i);
    NormaliseGdzcRow(row);
    QStringList got;
    for (int c : cols) got << row[c];
    QCOMPARE(got, out);
    QCOMPARE(row[GdzcCol::Resi], QStringLiteral("0"));
    QCOMPARE(row[GdzcCol::PerPer], QStringLiteral("0"));
  }

  // Attribute of the expense account against the item's class.
  void checks_data() {
    QTest::addColumn<QString>("kjsx");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    // The depreciation message is expected for attributes 4, 13 and 14 when an item is present.
    // Row 103 shows that with no item, the missing-item message is returned instead.
    const QString depr = QStringLiteral(
        "[折旧计入的会计科目]有误！\r\r请见第 3 "
        "行的会计科目：X\r其属性不能是：[实物加数量]或[固定资产(原值或折旧)]！请更改。"
        "\r\r例：一般应选择类似　管理费用－－折旧费　这样的科目。");
    const QString huTou =
        kHead + QStringLiteral("属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。") + kNote;
    const QString shiWu =
        kHead + QStringLiteral("属性为实物，但辅助科目列的内容却不是实物！请更改。") + kNote;
    const QString other =
        kHead + QStringLiteral("属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。") + kNote;
    // An empty expected message means the row passes the check.
    QTest::newRow("none, no item") << "0"
                                   << ""
                                   << "";
    QTest::newRow("none with an item")
        << "0"
        << "财务部" << kHead + QStringLiteral("没有属性，但辅助科目列却有内容！不对！请更改。") + kNote;
    QTest::newRow("attribute without item")
        << "6"
        << "" << kHead + QStringLiteral("有属性，但辅助科目列却没有内容！不对！请选择。") + kNote;
    QTest::newRow("quantity attribute, no item is the missing-item message")
        << "4"
        << "" << kHead + QStringLiteral("有属性，但辅助科目列却没有内容！不对！请选择。") + kNote;
    QTest::newRow("quantity") << "4"
                              << "商品A" << depr;
    QTest::newRow("depreciation") << "13"
                                  << "车床" << depr;
    QTest::newRow("cost") << "14"
                          << "车床" << depr;
    QTest::newRow("account holder") << "1"
                                    << "美元户"
                                    << "";
    // Attribute 2 accepts the same account-holder item as attribute 1; huTou's text names both
    // cases.
    QTest::newRow("cash journal takes an account holder") << "2"
                                                          << "美元户"
                                                          << "";
    QTest::newRow("account holder, a department") << "1"
                                                  << "财务部" << huTou;
    QTest::newRow("goods") << "3"
                           << "商品A"
                           << "";
    QTest::newRow("goods, a unit") << "3"
                                   << "甲公司" << shiWu;
    QTest::newRow("project") << "5"
                             << "工程一"
                             << "";
    QTest::newRow("department") << "6"
                                << "财务部"
                                << "";
    QTest::newRow("department, a project") << "6"
                                           << "工程一" << other;
    QTest::newRow("unit") << "7"
                          << "甲公司"
                          << "";
    // A name missing from LoadGdzcItems gets the same message as an item of the wrong class.
    QTest::newRow("unit, unknown name") << "7"
                                        << "无此单位" << other;
    QTest::newRow("amortisation") << "9"
                                  << "房租摊销"
                                  << "";
    QTest::newRow("amortisation, a unit") << "9"
                                          << "甲公司" << other;
  }
  void checks() {
    QFETCH(QString, kjsx);
    QFETCH(QString, item);
    QFETCH(QString, message);
    // The items are read from the set on every call, and 3 and "X" are the values kHead expects.
    QCOMPARE(GdzcRowCheckMessage(3, makeRow(kjsx, QStringLiteral("X"), item), LoadGdzcItems(db())), message);
  }

  // The plain message comes back while every row has an account.
  void savedMessage() {
    QList<GdzcRow> rows{makeRow("0", "5001", ""), makeRow("0", "5001", "")};
    QCOMPARE(GdzcSavedMessage(rows), QStringLiteral("保存完毕！"));
    rows.append(makeRow("0", " ", ""));
    rows.append(makeRow("0", "", ""));
    QCOMPARE(
        GdzcSavedMessage(rows),
        QStringLiteral(
            "保存完毕！\r\r注：\r折旧计入的科目没有选择！[如：第 3 行]\r可以不选择，但这样的资产将不予折旧"));
  }

  // The popup at June 2024: the computer with its May purchase and June
  // depreciation; the scrapped machine has no net value left.
  void popup_data() {
    // Each popup line is followed by an empty string, except the last one.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lines");
    // The unit price is derived from total and quantity: 10,000.00 / 3 gives 3,333.33. The net
    // value is total minus accumulated depreciation: 10,000.00 - 100.00 = 9,900.00.
    QTest::newRow("computer") << "11"
                              << QStringList({"● 数　　量 ＝        3.00", "", "● 单　　价 ＝    3,333.33",
                                              "", "● 总　原值 ＝   10,000.00", "",
                                              "● 累计折旧 ＝      100.00", "", "● 净　　值 ＝    9,900.00"});
    // Here 2 × 10,000.00 = 20,000.00, and 20,000.00 - 3,300.00 = 16,700.00.
    QTest::newRow("lathe") << "7"
                           << QStringList({"● 数　　量 ＝        2.00", "", "● 单　　价 ＝   10,000.00", "",
                                           "● 总　原值 ＝   20,000.00", "", "● 累计折旧 ＝    3,300.00", "",
                                           "● 净　　值 ＝   16,700.00"});
    // Ids 13 and 14 get this same explanatory text instead of figures, both for a depreciated
    // asset and for one with no balance.
    const QStringList none{" 该固定资产尚未发生业务、或尚未录入初始余额、或已折旧完毕",
                           "",
                           "●账套启用时，初始数量应在[基础设置-初始余额输入]中录入，",
                           "",
                           "●平时数量的增减，应在输入凭证时录入，",
                           "",
                           "●计提折旧时，折旧额＝",
                           "",
                           "　截至计提折旧年月时的盘存数量×每计量单位的月折旧额"};
    QTest::newRow("fully depreciated") << "13" << none;
    QTest::newRow("no balance") << "14" << none;
  }
  void popup() {
    QFETCH(QString, id);
    QFETCH(QStringList, lines);
    QCOMPARE(GdzcPopupLines(db(), QStringLiteral("2024"), QStringLiteral("6"), id), lines);
  }

  void figure_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Figures are rounded to two places, grouped with commas and right-aligned to twelve
    // characters. So 0.005 shows as "0.01" after eight spaces, 1234567.891 fills all twelve, and
    // the minus sign of -1000 sits inside the padding.
    QTest::newRow("small") << 0.005 << "        0.01";
    QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
    QTest::newRow("negative") << -1000.0 << "   -1,000.00";
  }
  void figure() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(GdzcFigure(value), text);
  }

  // A row the database refuses undoes the rows written before it, keeps
  // every mark and says why.
  void failedSaveWritesNothing() {
    // Reads class 13's stored settings as joined text, so the state after the failed save can be
    // compared with the state before it.
    const auto stored = [this] {
      return QueryRows(db(), QStringLiteral("select * from fzkmGL where (bh=13) order by id"),
                       Columns("id f_kjdm f_y1 f_m1 f_per_per f_depart"));
    };
    const QStringList before = stored();
    QList<GdzcRow> rows = LoadGdzcRows(db());
    QVERIFY(rows.size() >= 2);
    for (GdzcRow& r : rows) {
      r[GdzcCol::Mark] = QStringLiteral("*");
      r[GdzcCol::Depart] = QStringLiteral("新部门");
    }
    // The trigger refuses only the update of the last loaded row, so the earlier rows are written
    // before the failure. The later comparison of stored() with before shows those writes undone.
    QVERIFY(
        ExecNativeSql(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON fzkmGL WHEN old.id = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                                .arg(rows.last()[GdzcCol::Id])));
    // The responder records every message the save shows; exactly one, the failure notice, is
    // expected.
    ScriptedResponder responder;
    QVERIFY(!SaveGdzcRows(db(), rows));
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.shown().constFirst().startsWith(QStringLiteral("保存失败！原因如下：")));
    // The trigger is dropped here so that save(), which runs later and updates these rows, is not
    // refused.
    QVERIFY(ExecNativeSql(db(), QStringLiteral("DROP TRIGGER refuse")));
    QCOMPARE(stored(), before);
    // The marks are still "*" after the failed save, so every row remains pending.
    for (const GdzcRow& r : rows) QCOMPARE(r[GdzcCol::Mark], QStringLiteral("*"));
  }

  // Only marked rows are written, only their settings fields, and a row
  // whose asset is gone is skipped.
  void save() {
    QList<GdzcRow> rows = LoadGdzcRows(db());
    GdzcRow& scrap = rows[0];  // 报废机, left unmarked
    scrap[GdzcCol::Note] = QStringLiteral("不写");
    GdzcRow& lathe = rows[1];
    lathe[GdzcCol::Mark] = QStringLiteral("*");
    // Expected in storage: Resi "12.345" becomes 12.35 and BuyM "x" becomes 0. The name change is
    // not written. Note goes to bz, and the quote in No is stored as given.
    lathe[GdzcCol::Kjdm] = QStringLiteral("990101");
    lathe[GdzcCol::Fzdm] = QStringLiteral("10");
    lathe[GdzcCol::Name] = QStringLiteral("改名不写");
    lathe[GdzcCol::Note] = QStringLiteral("车间");
    lathe[GdzcCol::Y1] = QStringLiteral("2024");
    lathe[GdzcCol::M1] = QStringLiteral("5");
    lathe[GdzcCol::Resi] = QStringLiteral("12.345");
    lathe[GdzcCol::PerPer] = QStringLiteral("0");
    lathe[GdzcCol::No] = QStringLiteral("A-1'");
    lathe[GdzcCol::Lb] = QStringLiteral("机器");
    lathe[GdzcCol::Firm] = QStringLiteral("沈阳");
    lathe[GdzcCol::BuyY] = QStringLiteral("2020");
    lathe[GdzcCol::BuyM] = QStringLiteral("x");
    lathe[GdzcCol::UseY] = QStringLiteral("10");
    lathe[GdzcCol::Depart] = QStringLiteral("车间");
    lathe[GdzcCol::Status] = QStringLiteral("在用");
    GdzcRow& pc = rows[2];
    pc[GdzcCol::Mark] = QStringLiteral("*");
    // The computer's cleared codes are stored as an empty f_kjdm and f_fzdm1 0, and its negative
    // PerPer is kept as -7.5.
    pc[GdzcCol::Kjdm].clear();
    pc[GdzcCol::Fzdm].clear();
    pc[GdzcCol::PerPer] = QStringLiteral("-7.5");
    // This copy carries an id with no stored asset; the save still returns true and shows nothing.
    GdzcRow gone = rows[3];
    gone[GdzcCol::Id] = QStringLiteral("999");
    gone[GdzcCol::Mark] = QStringLiteral("*");
    rows.append(gone);

    ScriptedResponder responder;
    QVERIFY(SaveGdzcRows(db(), rows));
    QVERIFY(responder.shown().isEmpty());
    // A successful save clears every mark, including those of the unmarked scrap row and the
    // appended id 999.
    for (const GdzcRow& r : rows) QVERIFY(r[GdzcCol::Mark].isEmpty());
    // Only ids 7 and 11 change. Ids 13 and 14 keep their loaded values, so scrap's note "不写" is
    // not written, and no row for id 999 appears.
    QCOMPARE(
        QueryRows(db(), QStringLiteral("select * from fzkmGL where (bh=13) order by id"),
                  Columns("id mc dwmc bz f_kjdm f_fzdm1 f_y1 f_m1 f_resi_v f_per_per f_no f_lb f_firm "
                          "f_buy_y f_buy_m f_use_y f_depart f_status")),
        QStringList({"7|车床|台|车间|990101|10|2024|5|12.35|0|A-1'|机器|沈阳|2020|0|10|车间|在用",
                     "11|电脑|台|||0|2024|6|50|-7.5||||0|0|0||", "13|报废机|台|-|-|0|0|0|0|0|-|-|-|0|0|0|-|-",
                     "14|旧设备|台|-|-|0|0|0|0|0|-|-|-|0|0|0|-|-"}));
  }
};

// QTEST_MAIN runs the private slots in the order declared, so save(), which rewrites rows, runs
// after the slots that read the loaded figures.
QTEST_MAIN(TstSetGdzc)
#include "tst_setgdzc.moc"
