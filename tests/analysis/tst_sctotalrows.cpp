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

// The same summary with every line named before it is grouped: the set's
// own lines-with-names queries, grouped by the names' columns. year and the
// months go in as text; bands are (label, condition on the line).
QString lineByLine(const QList<int>& items, bool level1, const QString& year, int m1, int m2,
                   const QList<QPair<QString, QString>>& bands) {
  const QString code = level1 ? QStringLiteral("kjdm_1j") : QStringLiteral("kjdm");
  const QString period =
      QStringLiteral("(year=%1) and (month>=%2) and (month<=%3)").arg(year).arg(m1).arg(m2);
  const QString sums = QStringLiteral(
      "count(*) as 记录条数, sum(jfSL) AS 借方数量,sum(jfJE) AS 借方金额,"
      "round(iif(借方数量<>0,借方金额/借方数量,0),2) as 借方平均单价, sum(dfSL) AS 贷方数量,sum(dfJE) AS "
      "贷方金额,round(iif(贷方数量<>0,贷方金额/贷方数量,0),2) as 贷方平均单价");
  const QString from = level1 ? QStringLiteral(" from A3_1j") : QStringLiteral(" from A3");
  if (items.isEmpty())
    return QStringLiteral("select 'all' as 统计项目, ") + sums + from + QStringLiteral(" where ") + period;
  const QStringList fields{"month", "day", "pzh", "zy", code + QStringLiteral(",kjkmmc"), "fzkmmc1"};
  const QStringList captions{"月", "日", "凭证号", "摘要", "会计科目", "辅助科目", "借方金额区间"};
  QStringList groups, orders;
  for (int item : items) {
    if (item <= 6) groups << fields[item - 1];
    orders << captions[item - 1];
  }
  QStringList selects;
  const QList<QPair<QString, QString>> all = bands.isEmpty() ? QList<QPair<QString, QString>>{{}} : bands;
  for (const auto& band : all) {
    QString select = QStringLiteral("select ");
    for (int item : items)
      select += item <= 6 ? QString(fields[item - 1] + QStringLiteral(" as ") + captions[item - 1] + u',')
                          : QString(u'\'' + band.first + QStringLiteral("' as 借方金额区间,"));
    select += sums + from + QStringLiteral(" where ") + period;
    if (!band.second.isEmpty()) select += QStringLiteral(" and ") + band.second;
    if (!groups.isEmpty()) select += QStringLiteral(" group by ") + groups.join(u',');
    selects << select;
  }
  return QStringLiteral("select * from (") + selects.join(QStringLiteral(" union all ")) +
         QStringLiteral(") as d order by ") + orders.join(u',');
}

// The all-lines row is labelled with the period in the one and "all" in the
// other; only its figures are compared.
void blankAllLinesLabels(SummaryResult* got, SummaryResult* want) {
  for (SummaryResult* r : {got, want}) r->rows[0][0].clear();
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

  bool m_oddLines = false, m_nestedCodes = false;

  // The summary of a choice as the window runs it.
  bool run(const SummaryChoice& c, SummaryResult* r) {
    QString message;
    const int kind = CheckSummaryChoice(c, &message);
    if (kind == 0) return false;
    ScTotalStatement st;
    return BuildSummaryStatement(c, kind, &st, &message) && OpenSummary(db(), st, r);
  }

  // The summary of a whole year with every line named first (lineByLine).
  bool runLineByLine(const QList<int>& items, bool level1, const QString& year,
                     const QList<QPair<QString, QString>>& bands, SummaryResult* r) {
    ScTotalStatement reference;
    reference.sql = lineByLine(items, level1, year, 1, 12, bands);
    reference.values = {{"mykjdm1", "0"}, {"mykjdm2", "z"}, {"myyear", year}};
    return OpenSummary(db(), reference, r);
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

  // Grouping the codes first and naming the groups after gives the rows,
  // order and texts of naming every line first. Year 2031 holds the odd
  // lines: an account outside the chart, a parent account, a missing item,
  // two items of one name, an empty entry text.
  void sameAsNamingEveryLine_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<bool>("level1");
    QTest::addColumn<bool>("bands");
    const QList<QPair<const char*, QList<int>>> choices{{"all lines", {}},
                                                        {"month", {1}},
                                                        {"day, voucher", {2, 3}},
                                                        {"entry text", {4}},
                                                        {"account", {5}},
                                                        {"item", {6}},
                                                        {"account, month", {5, 1}},
                                                        {"month, account", {1, 5}},
                                                        {"item, account, entry", {6, 5, 4}},
                                                        {"bands, account", {7, 5}},
                                                        {"month, bands", {1, 7}}};
    for (const char* year : {"2025", "2031"})
      for (bool level1 : {false, true})
        for (const auto& c : choices)
          QTest::addRow("%s %s, %s", year, c.first, level1 ? "level 1" : "leaves")
              << QString::fromLatin1(year) << c.second << level1 << c.second.contains(7);
  }
  void sameAsNamingEveryLine() {
    QFETCH(QString, year);
    QFETCH(QList<int>, items);
    QFETCH(bool, level1);
    QFETCH(bool, bands);
    if (year == QLatin1String("2031") && !m_oddLines) {
      m_oddLines = true;
      QVERIFY(ExecSqlBatch(
          db(),
          {"INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (21, 7, '甲公司', 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfSL, jfJE, dfJE) "
           "VALUES "
           "(2031, 1, 3, 1, 1, '甲', '112201', 1, 2, 30, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfSL, jfJE, dfJE) "
           "VALUES "
           "(2031, 1, 3, 1, 2, '甲', '112201', 21, 0, 45.5, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, dfSL, jfJE, dfJE) "
           "VALUES "
           "(2031, 1, 3, 1, 3, Null, '6001', 99, 3, 0, 75.5)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2031, 2, 9, 1, 1, '外', '9901', 0, 12000.25, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2031, 2, 9, 1, 2, '外', '1002', 11, 0, 12000.25)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2031, 3, 1, 2, 1, '', '660201', 0, 60000, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2031, 3, 1, 2, 2, '', '100201', 11, 0, 60000)"},
          {}, QStringLiteral("odd lines")));
    }
    SummaryChoice c = choice(items, QStringLiteral("1"), QStringLiteral("12"));
    c.year = year;
    c.level1 = level1;
    QString message;
    const int kind = CheckSummaryChoice(c, &message);
    QVERIFY(kind != 0);
    ScTotalStatement st;
    QVERIFY(BuildSummaryStatement(c, kind, &st, &message));
    SummaryResult got, want;
    QVERIFY(OpenSummary(db(), st, &got));
    QList<QPair<QString, QString>> bandList;
    if (bands)
      bandList = {{"1) 小于 5000", "(jfJE<=5000)"},
                  {"2) 5000 至 50000", "((jfJE>5000) and (jfJE<=50000))"},
                  {"3) 大于 50000", "(jfJE>50000)"}};
    QVERIFY(runLineByLine(items, level1, year, bandList, &want));
    QVERIFY(!want.rows.isEmpty());
    if (items.isEmpty()) blankAllLinesLabels(&got, &want);
    QCOMPARE(got.columns, want.columns);
    QCOMPARE(got.rows, want.rows);
  }

  // A leaf whose code begins with two level-1 codes has a name for each, and
  // each of its lines counts under both, as when every line is named.
  void sameWithNestedLevelCodes_data() {
    QTest::addColumn<QList<int>>("items");
    QTest::newRow("account") << QList<int>{5};
    QTest::newRow("month, account") << QList<int>{1, 5};
    QTest::newRow("all lines") << QList<int>{};
  }
  void sameWithNestedLevelCodes() {
    QFETCH(QList<int>, items);
    if (!m_nestedCodes) {
      m_nestedCodes = true;
      QVERIFY(ExecSqlBatch(
          db(),
          {"INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('77', '其他甲', 1, 0, 0, 0, 0, 0)",
           "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('7701', '其他乙', 1, -1, 0, 0, 0, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2032, 5, 2, 1, 1, '内', '7701', 0, 80, 0)",
           "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, fzdm1, jfJE, dfJE) VALUES "
           "(2032, 5, 2, 1, 2, '内', '1001', 0, 0, 80)"},
          {}, QStringLiteral("nested codes")));
    }
    SummaryChoice c = choice(items, QStringLiteral("1"), QStringLiteral("12"));
    c.year = QStringLiteral("2032");
    c.level1 = false;
    QString message;
    const int kind = CheckSummaryChoice(c, &message);
    ScTotalStatement st;
    QVERIFY(BuildSummaryStatement(c, kind, &st, &message));
    SummaryResult got, want;
    QVERIFY(OpenSummary(db(), st, &got));
    QVERIFY(runLineByLine(items, false, c.year, {}, &want));
    if (items.isEmpty()) blankAllLinesLabels(&got, &want);
    QCOMPARE(got.rows, want.rows);
    QCOMPARE(SummaryPlainGrid(got).last().value(SummaryPlainGrid(got).last().size() - 7),
             QStringLiteral("3"));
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

  // The last item's values as columns come in the system's order, byte-wise
  // in its code page: （ A3A8, 饼 B1FD, 毛 C3AB, 牙 D1C0.
  void columnValuesInTheSystemsOrder() {
    SummaryResult r;
    r.columns = QStringList{SummaryItemCaption(6, 0)};
    for (const char* name : {"毛巾", "牙刷", "", "饼干", "毛巾"})
      r.rows << QStringList{QString::fromUtf8(name)};
    QCOMPARE(SummaryColumnValues(r, {6}), (QStringList{"（空）", "饼干", "毛巾", "牙刷"}));
  }
};

QTEST_MAIN(TstScTotalRows)
#include "tst_sctotalrows.moc"
