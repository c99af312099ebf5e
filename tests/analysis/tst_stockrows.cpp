// The stock table's rows and workbook without a window: the balance mark at
// its boundary, the margin rounded from rounded prices, a negative closing
// stock, the display filters, and the sheet of small tables laid out for
// printing (rows, formats by decimals, merges, page setup).

#include <QTest>

#include "analysis/StockRows.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/PageSetup.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"

namespace {

BalanceRow row(const char* code, const char* item, const char* name) {
  BalanceRow r;
  r.kjdm = QString::fromUtf8(code);
  r.fzdm1 = QString::fromUtf8(item);
  r.fzkmmc = QString::fromUtf8(name);
  r.kjsx = 4;
  return r;
}

// One stock and one income account; the items 毛巾 (1) and 牙刷 (2).
StockInput twoItems() {
  StockInput in;
  in.stock = {{QStringLiteral("140501"), QStringLiteral("百货")}};
  in.income = {{QStringLiteral("600101"), QStringLiteral("百货收入")}};
  in.goods = {{QStringLiteral("1"), QStringLiteral("毛巾"), QStringLiteral("条")},
              {QStringLiteral("2"), QStringLiteral("牙刷"), QStringLiteral("支")}};
  BalanceRow towels = row("140501", "1", "毛巾");
  towels.ncSL = 30000, towels.ncJE = 3000;  // 3 at 10.00
  towels.dfslLJ = 30000, towels.dfjeLJ = 3000;
  BalanceRow sold = row("600101", "1", "毛巾");
  sold.dfslLJ = 30000, sold.dfjeLJ = 3100;  // 3 for 31.00: 10.3333 each
  BalanceRow brushes = row("140501", "2", "牙刷");
  brushes.dfslLJ = 20000, brushes.dfjeLJ = 500;  // 2 issued without stock
  brushes.slYE = -20000, brushes.jeYE = -500;
  in.current = {towels, sold, brushes};
  return in;
}

QList<QStringList> withHeader(const QList<QStringList>& rows) { return StockHeader(false) + rows; }

}  // namespace

class TstStockRows : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void balanceMark_data() {
    QTest::addColumn<qint64>("closing");
    QTest::addColumn<bool>("balanced");
    // Opening 100.00 + received 20.00 − issued 5.00 = 115.00.
    QTest::newRow("equal") << qint64(11500) << true;
    QTest::newRow("0.10 below") << qint64(11490) << true;
    QTest::newRow("0.10 above") << qint64(11510) << true;
    QTest::newRow("0.11 below") << qint64(11489) << false;
    QTest::newRow("0.11 above") << qint64(11511) << false;
  }
  void balanceMark() {
    QFETCH(qint64, closing);
    QFETCH(bool, balanced);
    QCOMPARE(StockBalanced(10000, 2000, 500, closing), balanced);
  }

  // The margin price is the difference of the two rounded prices, its
  // amount the quantity times it, rounded once; a negative closing stock
  // keeps its sign; the total row sums the items.
  void marginAndNegativeStock() {
    const QList<QStringList> rows = StockRows(twoItems());
    QCOMPARE(rows.size(), 3);
    const QStringList& towels = rows[0];
    QCOMPARE(towels[1], QStringLiteral("毛巾"));
    QCOMPARE(towels[StockSaleCol + 1], QStringLiteral("10.3333"));
    QCOMPARE(towels[StockMarginCol], QStringLiteral("3"));
    QCOMPARE(towels[StockMarginCol + 1], QStringLiteral("0.3333"));
    QCOMPARE(towels[StockMarginCol + 2], QStringLiteral("1"));  // 3 × 0.3333 = 0.9999
    QCOMPARE(towels[StockCloseCol], QString());
    const QStringList& brushes = rows[1];
    QCOMPARE(brushes[StockCloseCol], QStringLiteral("-2"));
    QCOMPARE(brushes[StockCloseCol + 1], QStringLiteral("2.5"));
    QCOMPARE(brushes[StockCloseCol + 2], QStringLiteral("-5"));
    QCOMPARE(brushes[StockMarkCol], QStringLiteral("√"));
    const QStringList& total = rows[2];
    QCOMPARE(total[0], QString());
    QCOMPARE(total[1], QStringLiteral("合计"));
    QCOMPARE(total[StockOutCol], QStringLiteral("5"));
    QCOMPARE(total[StockOutCol + 1], QStringLiteral("7"));
    QCOMPARE(total[StockOutCol + 2], QStringLiteral("35"));
    QCOMPARE(total[StockMarginCol + 1], QStringLiteral("0.3333"));
    QCOMPARE(total[StockKindCol], QString());
  }

  // A monthly opening worked back from the month's own rows equals the
  // month before's closing: on a debit-normal and a credit-normal stock
  // account, and for an item first booked in the month.
  void monthOpenings() {
    StockInput in;
    in.monthly = true;
    in.stock = {{QStringLiteral("140501"), QStringLiteral("百货")},
                {QStringLiteral("140502"), QStringLiteral("食品")}};
    in.goods = {{QStringLiteral("1"), QStringLiteral("毛巾"), QStringLiteral("条")},
                {QStringLiteral("2"), QStringLiteral("牙刷"), QStringLiteral("支")}};
    BalanceRow debitBefore = row("140501", "1", "毛巾");
    debitBefore.slYE = 50000, debitBefore.jeYE = 5000;  // 5 for 50.00
    BalanceRow debit = debitBefore;
    debit.jfslYJ = 20000, debit.jfjeYJ = 2000, debit.dfslYJ = 10000, debit.dfjeYJ = 1000;
    debit.slYE = 60000, debit.jeYE = 6000;
    BalanceRow creditBefore = row("140502", "1", "毛巾");
    creditBefore.kjfx = 1;
    creditBefore.slYE = 10000, creditBefore.jeYE = 1000;  // 1 for 10.00
    BalanceRow credit = creditBefore;
    credit.jfslYJ = 5000, credit.jfjeYJ = 500, credit.dfslYJ = 20000, credit.dfjeYJ = 2000;
    credit.slYE = 25000, credit.jeYE = 2500;
    BalanceRow fresh = row("140501", "2", "牙刷");
    fresh.jfslYJ = 30000, fresh.jfjeYJ = 3000, fresh.slYE = 30000, fresh.jeYE = 3000;
    in.current = {debit, credit, fresh};
    in.previous = {debitBefore, creditBefore};
    const QList<QStringList> read = StockRows(in);
    in.previous.clear();
    in.openingFromMonth = true;
    const QList<QStringList> worked = StockRows(in);
    QCOMPARE(worked, read);
    QCOMPARE(worked.size(), 3);
    QCOMPARE(worked[0][StockOpenCol], QStringLiteral("6"));
    QCOMPARE(worked[0][StockOpenCol + 2], QStringLiteral("60"));
    QCOMPARE(worked[1][StockOpenCol], QString());
    QCOMPARE(worked[1][StockOpenCol + 2], QString());
    QCOMPARE(worked[1][StockMarkCol], QStringLiteral("√"));
    // At the set's start the opening is the month's own SL and JE.
    in.atSetStart = true;
    in.current[0].SL = 70000, in.current[0].JE = 7000;
    QCOMPARE(StockRows(in)[0][StockOpenCol], QStringLiteral("7"));
  }

  // The ranges of account codes read: runs of ticked accounts neighbouring
  // among the leaves, each read once; a ticked code the leaves lack alone.
  void codeRanges_data() {
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QStringList>("income");
    QTest::addColumn<QStringList>("ranges");
    QTest::newRow("one account") << QStringList{"140501"} << QStringList() << QStringList{"140501-140501"};
    QTest::newRow("neighbours, both sides")
        << QStringList{"140502", "140501"} << QStringList{"600101", "600102"}
        << QStringList{"140501-140502", "600101-600102"};
    QTest::newRow("a leaf between is not read")
        << QStringList{"140501", "140503"} << QStringList() << QStringList{"140501-140501", "140503-140503"};
    QTest::newRow("sides that neighbour share a run")
        << QStringList{"140503"} << QStringList{"140601"} << QStringList{"140503-140601"};
    QTest::newRow("not among the leaves")
        << QStringList{"140501", "9999"} << QStringList() << QStringList{"140501-140501", "9999-9999"};
    QTest::newRow("nothing ticked") << QStringList() << QStringList() << QStringList();
  }
  void codeRanges() {
    QFETCH(QStringList, stock);
    QFETCH(QStringList, income);
    QFETCH(QStringList, ranges);
    const QStringList leaves{"1001", "140501", "140502", "140503", "140601", "600101", "600102", "6401"};
    auto accounts = [](const QStringList& codes) {
      QList<StockAccount> out;
      for (const QString& c : codes) out << StockAccount{c, QString()};
      return out;
    };
    QStringList got;
    for (const auto& [from, to] : StockCodeRanges(leaves, accounts(stock), accounts(income)))
      got << from + QLatin1Char('-') + to;
    QCOMPARE(got, ranges);
  }

  // Without goods rows only the total row remains, balanced.
  void noRows() {
    StockInput in = twoItems();
    in.current.clear();
    const QList<QStringList> rows = StockRows(in);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1], QStringLiteral("合计"));
    QCOMPARE(rows[0][StockMarkCol], QStringLiteral("√"));
  }

  // The filters keep the total row and the rows' own numbers.
  void filters() {
    StockInput in = twoItems();
    in.stock << StockAccount{QStringLiteral("140502"), QStringLiteral("食品")};
    in.grouping = StockGrouping::ByStock;
    const QList<QStringList> rows = StockRows(in);
    QStringList kinds;
    for (const QStringList& r : rows) kinds << r[StockKindCol];
    QCOMPARE(kinds, (QStringList{"0", "0", "1", "1", ""}));
    const QList<QStringList> sums = StockSumRowsOnly(rows);
    QCOMPARE(sums.size(), 3);
    QCOMPARE(sums[0][0], QStringLiteral("3"));
    QCOMPARE(sums[0][1], QStringLiteral("小计：140501 百货"));
    QCOMPARE(sums[1][1], QStringLiteral("小计：140502 食品"));
    // Only 牙刷 has a closing stock: it, its subtotal and the total row.
    const QList<QStringList> kept = StockBalanceRowsOnly(rows);
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept[0][1], QStringLiteral("牙刷"));
    QCOMPARE(kept[1][0], QStringLiteral("3"));
  }

  void sheetLayout_data() {
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("totalRow");
    QTest::addColumn<QString>("format");
    QTest::newRow("one item, no decimals") << true << 0 << 7 << "#,##0";
    QTest::newRow("one item, four decimals") << true << 4 << 7 << "#,##0.0000";
    QTest::newRow("only the total row") << false << 2 << 6 << "#,##0.00";
  }
  void sheetLayout() {
    QFETCH(bool, withItem);
    QFETCH(int, decimals);
    QFETCH(int, totalRow);
    QFETCH(QString, format);
    StockInput in = twoItems();
    in.goods.removeLast();
    if (!withItem) in.current.clear();
    const QList<QStringList> grid = withHeader(StockRows(in));
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.activeSheet();
    QVERIFY(WriteStockSheet(ws, grid, decimals, QStringLiteral("澄川市百货商店"), QStringLiteral("2025"),
                            QStringLiteral("4")));
    QCOMPARE(ws->valueText(totalRow, 2), QStringLiteral("合计"));
    QCOMPARE(ws->valueText(totalRow, 22), QStringLiteral("√"));
    QVERIFY(ws->valueText(totalRow + 1, 2).isEmpty());
    QVERIFY(ws->valueText(totalRow, 1).isEmpty());  // no row numbers
    if (withItem) {
      QCOMPARE(ws->valueText(6, 2), QStringLiteral("毛巾"));
      QCOMPARE(ws->valueText(6, 3), QStringLiteral("条"));
      QCOMPARE(ws->valueText(6, 15), QStringLiteral("31"));
      QCOMPARE(ws->valueText(6, 14), QStringLiteral("10.3333"));
      QCOMPARE(ws->cellStyle(6, 14).numberFormat, format);
    }
    QCOMPARE(ws->cellStyle(totalRow, 4).numberFormat, format);
    for (int c : {6, 9, 12, 15, 18, 21})
      QCOMPARE(ws->cellStyle(totalRow, c).numberFormat, QStringLiteral("#,##0.00"));
    // Headings: the block titles over three columns, 数量/单价/金额 below,
    // the hidden columns and the mark's heading left out.
    QCOMPARE(ws->valueText(4, 4), QStringLiteral("年初库存"));
    QCOMPARE(ws->valueText(4, 16), QStringLiteral("本年毛利"));
    QCOMPARE(ws->mergedRangeAt(4, 17), sheets::CellRange(4, 16, 4, 18));
    QCOMPARE(ws->mergedRangeAt(5, 2), sheets::CellRange(4, 2, 5, 2));
    QCOMPARE(ws->valueText(5, 4), QStringLiteral("数量"));
    QCOMPARE(ws->valueText(5, 21), QStringLiteral("金额"));
    QVERIFY(ws->valueText(5, 22).isEmpty());
    QVERIFY(ws->valueText(5, 23).isEmpty());
    QCOMPARE(ws->valueText(1, 5), QStringLiteral("库存表、进销存表"));
    QCOMPARE(ws->valueText(3, 2), QStringLiteral("单位名称：澄川市百货商店"));
    QCOMPARE(ws->valueText(3, 5), QStringLiteral("2025年4月."));
    QCOMPARE(ws->columnWidth(2), 30.0);
    QCOMPARE(ws->columnWidth(21), 11.5);
    QCOMPARE(ws->columnWidth(22), 2.5);
    QCOMPARE(ws->rowHeight(1), 25.0);
    QCOMPARE(ws->rowHeight(2), 8.0);
    QVERIFY(qAbs(ws->rowHeight(totalRow) - 20.15) < 0.2);  // the engine keeps whole pixels
    QCOMPARE(ws->printTitleRows(), std::make_pair(1, 5));
    QVERIFY(ws->pageSetup().orientation == sheets::Orientation::Landscape);
    QVERIFY(ws->pageSetup().centerHorizontally);
  }

  void exportName() {
    QCOMPARE(StockExportName(QStringLiteral("库存账套"), QStringLiteral("2025"), QStringLiteral("4")),
             QStringLiteral("库存账套_2025年4月_库存、进销存表.xlsx"));
  }
};

QTEST_MAIN(TstStockRows)
#include "tst_stockrows.moc"
