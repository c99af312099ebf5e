// The twelve-month table's rows of accounts and items on a small set of goods
// worked out by hand: one item under two leaves of one parent, under a
// credit-side leaf of that parent and under an account next to it whose code
// shares the first digits; the item rows of a leaf, of a parent at the
// chosen level and of the items alone, each summed only over its own
// account's rows, with the closing taken on the row's account's side.

#include <QTest>

#include "analysis/TwelveMonthRows.h"
#include "tests/analysis/AnalysisFixture.h"

namespace {

// A month's movement of one account and item, in yuan and pieces.
struct Move {
  int month = 0;
  double debitQuantity = 0, debit = 0, creditQuantity = 0, credit = 0;
};

// One account and item of the set: its year opening and its movements.
struct Holding {
  QString code, item;
  int side = 0;
  double openingQuantity = 0, opening = 0;
  QList<Move> moves;
};

// The set starts in January 2025.
// 14050101 日用: 毛巾 10 pieces 100.00, January in 5 for 50.00, February out
//   3 for 30.00; 牙刷 January in 4 for 8.00.
// 14050102 食品: 毛巾 2 pieces 20.00, February in 1 for 10.00.
// 140502 家电: 饼干 February in 6 for 12.60.
// 140503 跌价准备 (credit side): 毛巾 5.00, January 2.50 more.
// 1406 发出商品: 毛巾 1 piece 10.00.
QList<Holding> Holdings() {
  return {
      {QStringLiteral("14050101"), QStringLiteral("21"), 0, 10, 100, {{1, 5, 50, 0, 0}, {2, 0, 0, 3, 30}}},
      {QStringLiteral("14050101"), QStringLiteral("22"), 0, 0, 0, {{1, 4, 8, 0, 0}}},
      {QStringLiteral("14050102"), QStringLiteral("21"), 0, 2, 20, {{2, 1, 10, 0, 0}}},
      {QStringLiteral("140502"), QStringLiteral("23"), 0, 0, 0, {{2, 6, 12.6, 0, 0}}},
      {QStringLiteral("140503"), QStringLiteral("21"), 1, 0, 5, {{1, 0, 0, 0, 2.5}}},
      {QStringLiteral("1406"), QStringLiteral("21"), 0, 1, 10, {}},
  };
}

// The balance rows of a month of 2025, as the balance query gives them: an
// account and item shows once it has an opening or a movement up to the month.
QList<BalanceRow> MonthOf(int month) {
  QList<BalanceRow> rows;
  for (const Holding& h : Holdings()) {
    bool shown = h.opening != 0 || h.openingQuantity != 0;
    for (const Move& m : h.moves) shown = shown || m.month <= month;
    if (!shown) continue;
    BalanceRow r;
    r.kjdm = h.code;
    r.fzdm1 = h.item;
    r.kjfx = h.side;
    r.kjsx = 4;
    r.ncSL = r.SL = QuantityUnits(h.openingQuantity);
    r.ncJE = r.JE = AmountUnits(h.opening);
    for (const Move& m : h.moves) {
      if (m.month > month) continue;
      r.jfslLJ += QuantityUnits(m.debitQuantity);
      r.jfjeLJ += AmountUnits(m.debit);
      r.dfslLJ += QuantityUnits(m.creditQuantity);
      r.dfjeLJ += AmountUnits(m.credit);
      if (m.month != month) continue;
      r.jfslYJ = QuantityUnits(m.debitQuantity);
      r.jfjeYJ = AmountUnits(m.debit);
      r.dfslYJ = QuantityUnits(m.creditQuantity);
      r.dfjeYJ = AmountUnits(m.credit);
    }
    const int sign = h.side == 0 ? 1 : -1;
    r.slYE = r.ncSL + sign * (r.jfslLJ - r.dfslLJ);
    r.jeYE = r.ncJE + sign * (r.jfjeLJ - r.dfjeLJ);
    rows << r;
  }
  return rows;
}

TwelveInput Input(int kind, int level, bool monthly) {
  TwelveInput in;
  in.kind = kind;
  in.level = level;
  in.monthly = monthly;
  in.query = {2025, 2};
  in.begin = {2025, 1};
  in.accounts = {
      {QStringLiteral("1405"), QStringLiteral("库存商品"), 1, 0, 0, false},
      {QStringLiteral("140501"), QStringLiteral("百货"), 2, 0, 0, false},
      {QStringLiteral("14050101"), QStringLiteral("日用"), 3, 0, 4, true},
      {QStringLiteral("14050102"), QStringLiteral("食品"), 3, 0, 4, true},
      {QStringLiteral("140502"), QStringLiteral("家电"), 2, 0, 4, true},
      {QStringLiteral("140503"), QStringLiteral("跌价准备"), 2, 1, 4, true},
      {QStringLiteral("1406"), QStringLiteral("发出商品"), 1, 0, 4, true},
  };
  in.itemNames = {{QStringLiteral("21"), QStringLiteral("毛巾")},
                  {QStringLiteral("22"), QStringLiteral("牙刷")},
                  {QStringLiteral("23"), QStringLiteral("饼干")}};
  return in;
}

}  // namespace

class TstTwelveRows : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each line: the row's name, the month, then the quantity and amount of
  // opening, debits, credits and closing; the total row sums every row.
  void rows_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("accounts, year table") << 1 << 5 << false << QStringList()
                                          << QStringList{
                                                 "1405  库存商品,2025-1,,115,,58,,2.5,,170.5",
                                                 "1405  库存商品,2025-2,,115,,80.6,,32.5,,163.1",
                                                 "140501  百货,2025-1,,120,,58,,,,178",
                                                 "140501  百货,2025-2,,120,,68,,30,,158",
                                                 "14050101  日用,2025-1,,100,,58,,,,158",
                                                 "14050101  日用,2025-2,,100,,58,,30,,128",
                                                 "14050102  食品,2025-1,,20,,,,,,20",
                                                 "14050102  食品,2025-2,,20,,10,,,,30",
                                                 "140502  家电,2025-1,,,,,,,,",
                                                 "140502  家电,2025-2,,,,12.6,,,,12.6",
                                                 "140503  跌价准备,2025-1,,5,,,,2.5,,7.5",
                                                 "140503  跌价准备,2025-2,,5,,,,2.5,,7.5",
                                                 "1406  发出商品,2025-1,,10,,,,,,10",
                                                 "1406  发出商品,2025-2,,10,,,,,,10",
                                                 "合计,2025-1,0,370,0,174,0,5,0,544",
                                                 "合计,2025-2,0,370,0,229.2,0,95,0,509.2",
                                             };
    // Items of the ticked accounts, each over every account of the set.
    QTest::newRow("items, year table") << 2 << 5 << false << QStringList{"14050101", "140503"}
                                       << QStringList{
                                              "毛巾,2025-1,13,135,5,50,,2.5,18,187.5",
                                              "毛巾,2025-2,13,135,6,60,3,32.5,16,167.5",
                                              "牙刷,2025-1,,,4,8,,,4,8",
                                              "牙刷,2025-2,,,4,8,,,4,8",
                                              "合计,2025-1,13,135,9,58,0,2.5,22,195.5",
                                              "合计,2025-2,13,135,10,68,3,32.5,20,175.5",
                                          };
    // Items under the level-2 accounts: 140501's over its two leaves.
    QTest::newRow("accounts to level 2 with items, year table")
        << 3 << 2 << false << QStringList()
        << QStringList{
               "1405  库存商品  ,2025-1,,115,,58,,2.5,,170.5",
               "1405  库存商品  ,2025-2,,115,,80.6,,32.5,,163.1",
               "140501  百货  ,2025-1,,120,,58,,,,178",
               "140501  百货  ,2025-2,,120,,68,,30,,158",
               "140501  百货  毛巾,2025-1,12,120,5,50,,,17,170",
               "140501  百货  毛巾,2025-2,12,120,6,60,3,30,15,150",
               "140501  百货  牙刷,2025-1,,,4,8,,,4,8",
               "140501  百货  牙刷,2025-2,,,4,8,,,4,8",
               "140502  家电  ,2025-1,,,,,,,,",
               "140502  家电  ,2025-2,,,,12.6,,,,12.6",
               "140502  家电  饼干,2025-1,,,,,,,,",
               "140502  家电  饼干,2025-2,,,6,12.6,,,6,12.6",
               "140503  跌价准备  ,2025-1,,5,,,,2.5,,7.5",
               "140503  跌价准备  ,2025-2,,5,,,,2.5,,7.5",
               "140503  跌价准备  毛巾,2025-1,,5,,,,2.5,,7.5",
               "140503  跌价准备  毛巾,2025-2,,5,,,,2.5,,7.5",
               "1406  发出商品  ,2025-1,,10,,,,,,10",
               "1406  发出商品  ,2025-2,,10,,,,,,10",
               "1406  发出商品  毛巾,2025-1,1,10,,,,,1,10",
               "1406  发出商品  毛巾,2025-2,1,10,,,,,1,10",
               "合计,2025-1,13,385,9,174,0,7.5,22,561.5",
               "合计,2025-2,13,385,16,241.8,3,97.5,26,539.3",
           };
    // Items under the leaves; February opens on January's closing.
    QTest::newRow("all accounts with items, month table")
        << 3 << 5 << true << QStringList()
        << QStringList{
               "1405  库存商品  ,2025-1,,115,,58,,2.5,,170.5",
               "1405  库存商品  ,2025-2,,170.5,,22.6,,30,,163.1",
               "140501  百货  ,2025-1,,120,,58,,,,178",
               "140501  百货  ,2025-2,,178,,10,,30,,158",
               "14050101  日用  ,2025-1,,100,,58,,,,158",
               "14050101  日用  ,2025-2,,158,,,,30,,128",
               "14050101  日用  毛巾,2025-1,10,100,5,50,,,15,150",
               "14050101  日用  毛巾,2025-2,15,150,,,3,30,12,120",
               "14050101  日用  牙刷,2025-1,,,4,8,,,4,8",
               "14050101  日用  牙刷,2025-2,4,8,,,,,4,8",
               "14050102  食品  ,2025-1,,20,,,,,,20",
               "14050102  食品  ,2025-2,,20,,10,,,,30",
               "14050102  食品  毛巾,2025-1,2,20,,,,,2,20",
               "14050102  食品  毛巾,2025-2,2,20,1,10,,,3,30",
               "140502  家电  ,2025-1,,,,,,,,",
               "140502  家电  ,2025-2,,,,12.6,,,,12.6",
               "140502  家电  饼干,2025-1,,,,,,,,",
               "140502  家电  饼干,2025-2,,,6,12.6,,,6,12.6",
               "140503  跌价准备  ,2025-1,,5,,,,2.5,,7.5",
               "140503  跌价准备  ,2025-2,,7.5,,,,,,7.5",
               "140503  跌价准备  毛巾,2025-1,,5,,,,2.5,,7.5",
               "140503  跌价准备  毛巾,2025-2,,7.5,,,,,,7.5",
               "1406  发出商品  ,2025-1,,10,,,,,,10",
               "1406  发出商品  ,2025-2,,10,,,,,,10",
               "1406  发出商品  毛巾,2025-1,1,10,,,,,1,10",
               "1406  发出商品  毛巾,2025-2,1,10,,,,,1,10",
               "合计,2025-1,13,505,9,232,0,7.5,22,739.5",
               "合计,2025-2,22,739.5,7,77.8,3,120,26,697.3",
           };
  }
  void rows() {
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(bool, monthly);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, expected);
    TwelveInput in = Input(kind, level, monthly);
    in.ticked = ticked;
    const BalanceFetch fetch = [](int year, int month, QList<BalanceRow>* rows) {
      *rows = year == 2025 ? MonthOf(month) : QList<BalanceRow>();
      return true;
    };
    const QList<YearMonth> periods = TwelvePeriods(2025, 2, false);
    QCOMPARE(TwelveLines(TwelveRows(in, fetch), TwelveBlockColumns(periods, in.begin, in.query), periods),
             expected);
  }
};

QTEST_MAIN(TstTwelveRows)
#include "tst_twelverows.moc"
