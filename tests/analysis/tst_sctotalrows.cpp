// The universal summary without its window: the tick order, the refusals of
// a choice, the statement of three choices on the books' set against grids
// worked out by hand, its grand total against the months' voucher totals,
// and the crossed grid.

#include <QTest>

#include "analysis/SummaryRows.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"

namespace {

QStringList gridLines(const QList<QStringList>& grid) {
  QStringList out;
  for (const QStringList& row : grid) out << row.join(QLatin1Char(','));
  return out;
}

SummaryChoice choice(const QList<int>& items, const QString& m1, const QString& m2) {
  SummaryChoice c;
  c.items = items;
  c.year = QStringLiteral("2025");
  c.firstMonth = m1;
  c.lastMonth = m2;
  c.bounds[0] = QStringLiteral("5000");
  c.bounds[1] = QStringLiteral("50000");
  return c;
}

}  // namespace

class TstScTotalRows : public TemplateSetTest {
  Q_OBJECT

  // The summary of a choice as the window runs it.
  bool run(const SummaryChoice& c, SummaryResult* r) {
    QString message;
    const int kind = CheckSummaryChoice(c, &message);
    if (kind == 0) return false;
    ScTotalStatement st;
    return BuildSummaryStatement(c, kind, &st, &message) && OpenSummary(db(), st, r);
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"ledgerbooks.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void tickOrder() {
    QList<int> order(SummaryItemCount, 0);
    SummaryTickOrder(&order, 5, true);
    SummaryTickOrder(&order, 1, true);
    SummaryTickOrder(&order, 7, true);
    QCOMPARE(order, QList<int>({2, 0, 0, 0, 1, 0, 3}));
    QCOMPARE(SummaryTickedItems(order), QList<int>({5, 1, 7}));
    // Unticking the first closes the gap; a new tick goes last.
    SummaryTickOrder(&order, 5, false);
    SummaryTickOrder(&order, 3, true);
    QCOMPARE(order, QList<int>({1, 0, 3, 0, 0, 0, 2}));
    QCOMPARE(SummaryTickedItems(order), QList<int>({1, 7, 3}));
  }

  void refusals_data() {
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<bool>("cross");
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QStringList plain{"5000", "50000", "", ""};
    QTest::newRow("nothing ticked") << QList<int>{} << false << plain << 9 << "";
    QTest::newRow("nothing ticked, crossed")
        << QList<int>{} << true << plain << 0
        << "如果都没有勾选任何项目，就不能勾选[最后一个勾选项目作为列名]！";
    QTest::newRow("six items") << QList<int>{1, 2, 3, 4, 5, 6} << false << plain << 0
                               << "勾选项目不能超过 5 个！";
    QTest::newRow("five items") << QList<int>{1, 2, 3, 4, 5} << false << plain << 1 << "";
    QTest::newRow("crossed with one item")
        << QList<int>{5} << true << plain << 0
        << "勾选了[最后一个勾选项目作为列名]，那么上述的勾选个数就不能少于2个！";
    QTest::newRow("crossed with two items") << QList<int>{5, 1} << true << plain << 1 << "";
    QTest::newRow("band without bounds") << QList<int>{7} << false << QStringList{"", "0", "", ""} << 0
                                         << "勾选了数值项目，就必须输入数值区段！";
    QTest::newRow("bounds 5000, 0, 100") << QList<int>{7} << false << QStringList{"5000", "0", "100", ""} << 0
                                         << "数值区间有误：应从小到大、中间不能为空！";
    QTest::newRow("bounds falling") << QList<int>{7} << false << QStringList{"500", "100", "", ""} << 0
                                    << "数值区间有误：应从小到大、中间不能为空！";
    QTest::newRow("empty first bound") << QList<int>{7} << false << QStringList{"", "100", "", ""} << 0
                                       << "数值区间有误：应从小到大、中间不能为空！";
    QTest::newRow("a lone sign") << QList<int>{7} << false << QStringList{"-", "100", "", ""} << 0
                                 << "数值区间有误：应从小到大、中间不能为空！";
    QTest::newRow("four rising bounds")
        << QList<int>{7} << false << QStringList{"1", "2", "3", "4"} << 1 << "";
    QTest::newRow("bounds unused without the band")
        << QList<int>{1} << false << QStringList{"x", "", "", ""} << 1 << "";
  }
  void refusals() {
    QFETCH(QList<int>, items);
    QFETCH(bool, cross);
    QFETCH(QStringList, bounds);
    QFETCH(int, kind);
    QFETCH(QString, message);
    SummaryChoice c = choice(items, "4", "6");
    c.cross = cross;
    for (int k = 0; k < 4; ++k) c.bounds[k] = bounds[k];
    QString shown;
    QCOMPARE(CheckSummaryChoice(c, &shown), kind);
    QCOMPARE(shown, message);
  }

  // Three choices against the grids worked out by hand.
  void plainGrids_data() {
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<bool>("level1");
    QTest::addColumn<int>("band");
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<QString>("m1");
    QTest::addColumn<QString>("m2");
    QTest::addColumn<QString>("file");
    const QStringList none{"5000", "50000", "", ""};
    QTest::newRow("all lines") << QList<int>{} << true << 2 << none << "4"
                               << "6"
                               << "all_2025_4_6.csv";
    QTest::newRow("month and level-1 account") << QList<int>{1, 5} << true << 2 << none << "4"
                                               << "5"
                                               << "month_account1_2025_4_5.csv";
    QTest::newRow("debit amount bands and item")
        << QList<int>{7, 6} << false << 2 << QStringList{"20", "100", "", ""} << "4"
        << "6"
        << "band_item_2025_4_6.csv";
  }
  void plainGrids() {
    QFETCH(QList<int>, items);
    QFETCH(bool, level1);
    QFETCH(int, band);
    QFETCH(QStringList, bounds);
    QFETCH(QString, m1);
    QFETCH(QString, m2);
    QFETCH(QString, file);
    SummaryChoice c = choice(items, m1, m2);
    c.level1 = level1;
    c.bandChoice = band;
    for (int k = 0; k < 4; ++k) c.bounds[k] = bounds[k];
    SummaryResult r;
    QVERIFY(run(c, &r));
    QCOMPARE(gridLines(SummaryPlainGrid(r)), ExpectedAnalysis(QStringLiteral("summary/") + file));
  }

  // The total row of every choice equals the months' voucher totals.
  void grandTotals_data() {
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<bool>("level1");
    QTest::addRow("day, voucher") << QList<int>{2, 3} << true;
    QTest::addRow("entry text") << QList<int>{4} << false;
    QTest::addRow("leaf account, item") << QList<int>{5, 6} << false;
    QTest::addRow("credit bands") << QList<int>{7} << true;
  }
  void grandTotals() {
    QFETCH(QList<int>, items);
    QFETCH(bool, level1);
    for (int month = 4; month <= 6; ++month) {
      SummaryChoice c = choice(items, QString::number(month), QString::number(month));
      c.level1 = level1;
      c.bandChoice = 5;
      c.bounds[0] = QStringLiteral("50");
      SummaryResult r;
      QVERIFY(run(c, &r));
      const QStringList total = SummaryPlainGrid(r).last();
      const QStringList sums =
          QueryRows(db(),
                    QStringLiteral("select count(*) as n, sum(jfJE) as jf, sum(dfJE) as df "
                                   "from pzGL where year = 2025 and month = ") +
                        QString::number(month),
                    Columns("n jf df"));
      const int n = int(total.size());
      QCOMPARE(QStringList({total[n - 7], total[n - 5], total[n - 2]}).join(u'|'), sums.value(0));
    }
  }

  void crossGrid() {
    SummaryChoice c = choice({5, 1}, "4", "6");
    c.cross = true;
    SummaryResult r;
    QVERIFY(run(c, &r));
    const QStringList values = SummaryColumnValues(r, c.items);
    QCOMPARE(values, QStringList({" 4", " 5", " 6"}));
    QCOMPARE(gridLines(SummaryCrossGrid(r, c.items, values)),
             ExpectedAnalysis(QStringLiteral("summary/cross_account1_month_2025_4_6.csv")));
  }
};

QTEST_MAIN(TstScTotalRows)
#include "tst_sctotalrows.moc"
