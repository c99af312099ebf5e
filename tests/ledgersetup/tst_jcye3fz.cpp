// Per-item opening balances: the mode, the clean-up of a typed cell, the
// identity and its suffix, the save in each mode (stored columns, deletes,
// duplicates, a failure that must leave the rows as they were), and the
// window driven by keys.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "ledgersetup/JcYe3FzItems.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {
const QStringList kColumns{"kjdm",   "fzdm1", "kjsx", "fzsx",   "ncJE",   "jfjeLJ",
                           "dfjeLJ", "JE",    "ncSL", "jfslLJ", "dfslLJ", "SL"};
}  // namespace

class TestJcYe3Fz : public TemplateSetTest {
  Q_OBJECT

  QStringList stored(const QString& code) {
    return QueryRows(db(),
                     QStringLiteral("select * from yeGL where year=2024 and month=3 and kjdm='") + code +
                         QStringLiteral("' order by fzdm1, ID"),
                     kColumns);
  }
  JcYe3FzTarget target(const QString& code, int attr, JcYe3FzMode mode, int month = 3) {
    JcYe3FzTarget t;
    t.dbName = db();
    t.year = 2024;
    t.month = month;
    t.code = code;
    t.attrText = QString::number(attr);
    t.mode = mode;
    return t;
  }

 private Q_SLOTS:
  void init() { QVERIFY(makeSet(QStringList{"chart.sql", "itemopenings.sql"})); }
  void cleanup() { dropSet(); }

  void modes_data() {
    QTest::addColumn<int>("attr");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("mode");
    QTest::newRow("goods with quantity") << 4 << false << int(JcYe3FzMode::Quantity);
    QTest::newRow("asset cost, foreign items too") << 14 << true << int(JcYe3FzMode::Quantity);
    QTest::newRow("holder with a foreign item") << 1 << true << int(JcYe3FzMode::Foreign);
    QTest::newRow("holder, local items only") << 1 << false << int(JcYe3FzMode::AmountOnly);
    QTest::newRow("plain goods") << 3 << false << int(JcYe3FzMode::AmountOnly);
  }
  void modes() {
    QFETCH(int, attr);
    QFETCH(bool, foreign);
    QFETCH(int, mode);
    QCOMPARE(int(JcYe3FzModeOf(attr, foreign)), mode);
  }

  void cleanCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");
    QTest::newRow("number") << "-12.5" << false << "-12.5";
    QTest::newRow("odd last character only") << "12x" << false << "12x";
    QTest::newRow("letters inside") << "1a2b34" << true << "12";
    QTest::newRow("nothing left") << "ab" << true << "0";
  }
  void cleanCell() {
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(QString, after);
    QCOMPARE(JcYe3FzCleanCell(text), changed);
    QCOMPARE(text, after);
  }

  void difference_data() {
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    const int q = int(JcYe3FzMode::Quantity), f = int(JcYe3FzMode::Foreign), a = int(JcYe3FzMode::AmountOnly);
    QTest::newRow("quantities agree") << "10 100 5 50 0 0 15 150"
                                      << "借" << 3 << q << "";
    QTest::newRow("quantity off by one") << "10 100 5 50 0 0 14 150"
                                         << "借" << 3 << q << "1(数量)";
    QTest::newRow("foreign off by two") << "10 70 2 14 0 0 10 84"
                                        << "借" << 3 << f << "2(外币)";
    QTest::newRow("amount wins") << "10 100 5 50 0 0 14 140"
                                 << "借" << 3 << q << "10(金额)";
    QTest::newRow("amount only has no suffix") << "0 100 0 50 0 20 0 120"
                                               << "借" << 3 << a << "10";
    QTest::newRow("credit side") << "0 100 0 50 0 20 0 70"
                                 << "贷" << 3 << a << "";
    QTest::newRow("credit side off") << "0 100 0 50 0 20 0 120"
                                     << "贷" << 3 << f << "-50(金额)";
    QTest::newRow("start month 1") << "1 100 0 0 0 0 0 0"
                                   << "借" << 1 << q << "";
    QTest::newRow("no side") << "0 100 0 0 0 0 0 0"
                             << "" << 3 << q << "";
  }
  void difference() {
    QFETCH(QString, figures);
    QFETCH(QString, side);
    QFETCH(int, month);
    QFETCH(int, mode);
    QFETCH(QString, text);
    JcYe3FzFigures v{};
    const QStringList parts = figures.split(QLatin1Char(' '));
    for (int i = 0; i < 8; ++i) v[size_t(i)] = parts[i].toDouble();
    QCOMPARE(JcYe3FzDifferenceText(v, side, month, JcYe3FzMode(mode)), text);
  }

  void identity() {
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("借"), 3),
             QStringLiteral("年初余额列 ＋ 3月初借方累计列 － 3月初贷方累计列 ＝ 3月初余额列"));
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("贷"), 11),
             QStringLiteral("年初余额列 － 11月初借方累计列 ＋ 11月初贷方累计列 ＝ 11月初余额列"));
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("借"), 1), QString());
  }

  // Each mode stores its columns; the rows of other items stay.
  void saveByMode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("sx");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("quantity, new item")
        << "1405" << 4 << int(JcYe3FzMode::Quantity) << 203 << 0
        << QStringList{"1405|201|4|0|100|50|0|150|10|5|0|15", "1405|202|4|0|20|0|0|20|0|0|0|0",
                       "1405|202|4|0|30|0|0|30|0|0|0|0", "1405|203|4|0|100.01|50|10|140|12.3457|5|1|16.3457"};
    QTest::newRow("quantity, stored item rewritten")
        << "1405" << 4 << int(JcYe3FzMode::Quantity) << 201 << 0
        << QStringList{"1405|201|4|0|100.01|50|10|140|12.3457|5|1|16.3457", "1405|202|4|0|20|0|0|20|0|0|0|0",
                       "1405|202|4|0|30|0|0|30|0|0|0|0"};
    QTest::newRow("foreign item keeps its currency")
        << "100202" << 1 << int(JcYe3FzMode::Foreign) << 211 << 1
        << QStringList{"100202|211|1|1|100.01|50|10|140|12.3457|5|1|16.3457",
                       "100202|212|1|0|80|0|0|80|0|0|0|3"};
    QTest::newRow("local item in foreign mode leaves quantities")
        << "100202" << 1 << int(JcYe3FzMode::Foreign) << 212 << 0
        << QStringList{"100202|212|1|0|100.01|50|10|140|0|0|0|3"};
    QTest::newRow("amount only") << "100202" << 1 << int(JcYe3FzMode::AmountOnly) << 211 << 1
                                 << QStringList{"100202|211|1|1|100.01|50|10|140|0|0|0|0",
                                                "100202|212|1|0|80|0|0|80|0|0|0|3"};
  }
  void saveByMode() {
    QFETCH(QString, code);
    QFETCH(int, attr);
    QFETCH(int, mode);
    QFETCH(int, item);
    QFETCH(int, sx);
    QFETCH(QStringList, rows);
    JcYe3FzItemRow r;
    r.itemId = item;
    r.itemSx = sx;
    r.figures = {12.34567, 100.005, 5, 50, 1, 10, 16.34567, 140};
    QVERIFY(JcYe3FzSaveItems(target(code, attr, JcYe3FzMode(mode)), {r}));
    QCOMPARE(stored(code), rows);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  // All figures 0 removes the item's rows; a duplicate pair becomes the one
  // row whose figure was shown and saved.
  void zeroDeletesAndDuplicatesCollapse() {
    JcYe3FzItemRow zero;
    zero.itemId = 201;
    JcYe3FzItemRow dup;
    dup.itemId = 202;
    dup.figures = {0, 30, 0, 0, 0, 0, 0, 30};
    QVERIFY(JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity), {zero, dup}));
    QCOMPARE(stored("1405"), QStringList{"1405|202|4|0|30|0|0|30|0|0|0|0"});
    // The February row of item 201 is another period and stays.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from yeGL where kjdm='1405' and month=2"), kColumns),
             QStringList{"1405|201|4|0|9|0|0|9|0|0|0|0"});
  }

  // With start month 1 the month opening is the year opening, whatever the
  // grid held in the month columns.
  void startMonthOne() {
    JcYe3FzItemRow r;
    r.itemId = 203;
    r.figures = {2, 20, 0, 0, 0, 0, 0, 0};
    QVERIFY(JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity, 1), {r}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from yeGL where month=1"), kColumns),
             QStringList{"1405|203|4|0|20|0|0|20|2|0|0|2"});
  }

  // A statement failing after others ran leaves every row as it was, and
  // the error is shown.
  void failureRollsBack() {
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      QCOMPARE(sqlite3_exec(c->handle(),
                            "CREATE TRIGGER refuse_item BEFORE INSERT ON yeGL WHEN NEW.fzdm1 = 203 "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
      CloseDbConnection(c, true);
    }
    const QStringList before = stored("1405");
    JcYe3FzItemRow first;
    first.itemId = 201;
    first.figures = {1, 1, 0, 0, 0, 0, 1, 1};
    JcYe3FzItemRow gone;
    gone.itemId = 202;
    JcYe3FzItemRow refused;
    refused.itemId = 203;
    refused.figures = {1, 1, 0, 0, 0, 0, 1, 1};
    QVERIFY(!JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity), {first, gone, refused}));
    QCOMPARE(stored("1405"), before);
    QCOMPARE(m_set->responder().shown().size(), 1);
    QVERIFY(m_set->responder().last().contains(QStringLiteral("refused by test")));
  }
};

QTEST_MAIN(TestJcYe3Fz)
#include "tst_jcye3fz.moc"
