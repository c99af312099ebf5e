// The analytical tables' rows without their windows: the twelve periods and
// their blocks, the multi-year spans, the figures' texts; and on the books'
// set the cross table and the twelve-month table against rows worked out by
// hand, with their totals against the trial balance's queries of the month.

#include <QTest>
#include <limits>

#include "analysis/LookupRows.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"

namespace {

QString periodsText(const QList<YearMonth>& p) {
  QStringList out;
  for (const YearMonth& ym : p) out << QStringLiteral("%1-%2").arg(ym.year).arg(ym.month);
  return out.join(QLatin1Char(' '));
}

// The chart of the books' set as the twelve-month table reads it.
QList<TwelveAccount> Chart(const QString& db) {
  QList<TwelveAccount> out;
  for (const QString& r :
       QueryRows(db, QStringLiteral("select dm, mc, jc, mj, fx, sx from kjkmGL order by dm"),
                 Columns("dm mc jc mj fx sx"))) {
    const QStringList f = r.split(QLatin1Char('|'));
    TwelveAccount a;
    a.dm = f[0];
    a.mc = f[1];
    a.jc = f[2].toInt();
    a.leaf = f[3] == QLatin1String("True") || f[3] == QLatin1String("-1");
    a.fx = f[4].isEmpty() ? -1 : f[4].toInt();
    a.sx = f[5].toInt();
    out << a;
  }
  return out;
}

}  // namespace

class TstAnalysisRows : public TemplateSetTest {
  Q_OBJECT

  TwelveInput input(int kind, int level, bool monthly, bool backwards, YearMonth query) {
    TwelveInput in;
    in.kind = kind;
    in.level = level;
    in.monthly = monthly;
    in.backwards = backwards;
    in.query = query;
    in.begin = {2025, 4};
    in.accounts = Chart(db());
    for (const QString& r : QueryRows(db(), QStringLiteral("select id, mc from fzkmGL"), Columns("id mc")))
      in.itemNames.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
    return in;
  }
  BalanceFetch fetch() {
    return [this](int y, int m, QList<BalanceRow>* rows) {
      *rows = MonthRows(db(), QStringLiteral("JDY_YM_Kmfz5"), y, m);
      return true;
    };
  }
  QStringList twelve(const TwelveInput& in) {
    const QList<QStringList> rows = TwelveRows(in, fetch());
    const QList<YearMonth> p = TwelvePeriods(in.query.year, in.query.month, in.backwards);
    return TwelveLines(rows, TwelveBlockColumns(p, in.begin, in.query), p);
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"ledgerbooks.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void periods_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("expected");
    QTest::newRow("this year to the month")
        << 2024 << 5 << false
        << "2023-12 2024-1 2024-2 2024-3 2024-4 2024-5 2024-6 2024-7 2024-8 "
           "2024-9 2024-10 2024-11 2024-12";
    QTest::newRow("twelve months back")
        << 2024 << 5 << true
        << "2023-5 2023-6 2023-7 2023-8 2023-9 2023-10 2023-11 2023-12 2024-1 "
           "2024-2 2024-3 2024-4 2024-5";
    QTest::newRow("back from January") << 2024 << 1 << true
                                       << "2023-1 2023-2 2023-3 2023-4 2023-5 2023-6 2023-7 2023-8 2023-9 "
                                          "2023-10 2023-11 2023-12 2024-1";
    QTest::newRow("back from December") << 2024 << 12 << true
                                        << "2023-12 2024-1 2024-2 2024-3 2024-4 2024-5 2024-6 2024-7 2024-8 "
                                           "2024-9 2024-10 2024-11 2024-12";
    QTest::newRow("a year before 1972")
        << 1971 << 5 << false << "0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0";
  }
  void periods() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, backwards);
    QFETCH(QString, expected);
    QCOMPARE(periodsText(TwelvePeriods(year, month, backwards)), expected);
  }

  // Blocks from the set's start to the query month get their columns.
  void blocks_data() {
    QTest::addColumn<int>("beginYear");
    QTest::addColumn<int>("beginMonth");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QList<int>>("filled");
    QTest::newRow("started in March, August, this year")
        << 2023 << 3 << 2023 << 8 << false << QList<int>{3, 4, 5, 6, 7, 8};
    QTest::newRow("started in March, May next year, back")
        << 2023 << 3 << 2024 << 5 << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("started in the query month") << 2024 << 5 << 2024 << 5 << true << QList<int>{12};
  }
  void blocks() {
    QFETCH(int, beginYear);
    QFETCH(int, beginMonth);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, backwards);
    QFETCH(QList<int>, filled);
    const QList<int> s =
        TwelveBlockColumns(TwelvePeriods(year, month, backwards), {beginYear, beginMonth}, {year, month});
    QList<int> got;
    for (int b = 1; b <= 12; ++b) {
      if (s[b] == 0) continue;
      QCOMPARE(s[b], 12 * b - 8);
      got << b;
    }
    QCOMPARE(got, filled);
  }

  void spans_data() {
    QTest::addColumn<QList<int>>("span");
    QTest::addColumn<QStringList>("conditions");
    QTest::newRow("one year") << QList<int>{2025, 3, 2025, 7}
                              << QStringList{"2025: (month >= 3) and (month <= 7) "};
    QTest::newRow("three years") << QList<int>{2021, 3, 2023, 12}
                                 << QStringList{"2021: (month >= 3) ",
                                                "2022: (month >= 1) and (month <= 12) ",
                                                "2023: (month <= 12) "};
  }
  void spans() {
    QFETCH(QList<int>, span);
    QFETCH(QStringList, conditions);
    QStringList got;
    for (const AllMxzYear& y : AllMxzYears(span[0], span[1], span[2], span[3]))
      got << QString::number(y.year) + QStringLiteral(": ") + y.monthCondition;
    QCOMPARE(got, conditions);
    // The select takes the months and an item as numbers only.
    QCOMPARE(
        AllMxzSql(2, AllMxzYears(2021, 3, 2021, 5).value(0), 7),
        QStringLiteral(
            "select kjdm, flag, kjfx, [year], [month], [day], pzh, fjs, zy, jfje, dfje, yeje, fzdm1, jfsl, "
            "jfdj, dfsl, dfdj, yesl, yedj from zbmf14 where (month >= 3) and (month <= 5)   and (fzdm1 = "
            "7)"));
    QCOMPARE(
        AllMxzSql(1, AllMxzYears(2021, 3, 2021, 5).value(0), -1),
        QStringLiteral(
            "select kjdm, flag, kjfx, [year], [month], [day], pzh, fjs, zy, jfje, dfje, yeje from zbmxA13 "
            "where (month >= 3) and (month <= 5) "));
  }

  // The look-up's rows stepped from the statement are the rows of the
  // opened query, text for text, for each ledger type and item choice.
  void lookUpStreamsTheQueryRows_data() {
    QTest::addColumn<int>("ledgerType");
    QTest::addColumn<int>("firstMonth");
    QTest::addColumn<qint64>("itemId");
    QTest::newRow("general ledger, the year") << 0 << 1 << qint64(-1);
    QTest::newRow("leaves, May on") << 1 << 5 << qint64(-1);
    QTest::newRow("leaves with items") << 2 << 1 << qint64(-1);
    QTest::newRow("one item") << 2 << 1 << qint64(1);
  }
  void lookUpStreamsTheQueryRows() {
    QFETCH(int, ledgerType);
    QFETCH(int, firstMonth);
    QFETCH(qint64, itemId);
    const QString sql = AllMxzSql(ledgerType, AllMxzYears(2025, firstMonth, 2025, 12).value(0), itemId);
    QList<QStringList> opened{QStringList{QStringLiteral("earlier")}};
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), sql, false, QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2025"),
                      {}, true));
    for (const AllMxzRow& r : ReadAllMxzRows(*q))
      opened << AllMxzRowTexts(r, int(opened.size()) + 1, ledgerType);
    CloseQuery(q, true);
    QVERIFY(opened.size() > 3);
    QList<QStringList> streamed{QStringList{QStringLiteral("earlier")}};
    QVERIFY(StreamAllMxzTexts(db(), sql, {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2025")},
                              ledgerType, streamed));
    QCOMPARE(streamed, opened);
  }

  // A statement the set cannot run adds nothing and says why.
  void lookUpStreamFailureSaysSo() {
    QList<QStringList> texts{QStringList{QStringLiteral("earlier")}};
    m_set->responder().clear();
    QVERIFY(!StreamAllMxzTexts(db(), QStringLiteral("select kjdm from noSuchQuery"), {}, 1, texts));
    QCOMPARE(texts.size(), 1);
    QVERIFY(!m_set->responder().shown().isEmpty());
  }

  void exportFormats_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ledgerType");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<int>("format");
    QTest::newRow("all accounts") << 0 << 2 << true << 4 << 1;
    QTest::newRow("general ledger") << 1 << 0 << false << 0 << 21;
    QTest::newRow("fixed-asset cost leaf") << 1 << 1 << false << 14 << 23;
    QTest::newRow("goods with quantity") << 1 << 2 << false << 4 << 23;
    QTest::newRow("foreign item") << 1 << 2 << true << 1 << 24;
  }
  void exportFormats() {
    QFETCH(int, mode);
    QFETCH(int, ledgerType);
    QFETCH(bool, foreign);
    QFETCH(int, attribute);
    QFETCH(int, format);
    QCOMPARE(AllMxzExportFormat(mode, ledgerType, foreign, attribute), format);
  }

  void figures() {
    QCOMPARE(AmountUnitsText(AmountUnits(1250.5)), QStringLiteral("1250.5"));
    QCOMPARE(AmountUnitsText(AmountUnits(-0.07)), QStringLiteral("-0.07"));
    QCOMPARE(AmountUnitsText(0), QStringLiteral("0"));
    QCOMPARE(AmountUnitsText(-100000), QStringLiteral("-1000"));
    QCOMPARE(AmountUnitsText(1005), QStringLiteral("10.05"));
    QCOMPARE(AmountUnitsText(std::numeric_limits<Units>::min()), QStringLiteral("-92233720368547758.08"));
    QCOMPARE(QuantityUnitsText(-10200), QStringLiteral("-1.02"));
    QCOMPARE(QuantityUnitsText(QuantityUnits(15.5)), QStringLiteral("15.5"));
    QCOMPARE(PriceText(AmountUnits(771), QuantityUnits(110), 2), QStringLiteral("7.01"));
    QCOMPARE(PriceText(AmountUnits(5), 0, 2), QStringLiteral("0"));
    // 0.1 + 0.2 summed in cents is 0.3 exactly.
    QCOMPARE(AmountUnitsText(AmountUnits(0.1) + AmountUnits(0.2)), QStringLiteral("0.3"));
  }

  // The cross table of May 2025 for each class and orientation.
  void crossTable_data() {
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<int>("figure");
    QTest::addColumn<bool>("itemsAsColumns");
    QTest::addColumn<QString>("file");
    QTest::newRow("units, month end") << 4 << 1 << true << "cross_units_2025_5.csv";
    QTest::newRow("units by account, credits of the year") << 4 << 5 << false << "cross_units_df_2025_5.csv";
    QTest::newRow("holders, month end") << 0 << 1 << true << "cross_holders_2025_5.csv";
    QTest::newRow("goods, year opening") << 1 << 0 << true << "cross_goods_nc_2025_5.csv";
  }
  void crossTable() {
    QFETCH(int, classIndex);
    QFETCH(int, figure);
    QFETCH(bool, itemsAsColumns);
    QFETCH(QString, file);
    const CrossTable t =
        BuildCrossTable(MonthRows(db(), QStringLiteral("JDY_YM_Kmfz6"), 2025, 5), classIndex);
    QCOMPARE(t.state, 4);
    QCOMPARE(CrossLines(CrossGridTexts(t, figure, itemsAsColumns, false)), ExpectedAnalysis(file));
  }

  void crossStates() {
    const QList<BalanceRow> may = MonthRows(db(), QStringLiteral("JDY_YM_Kmfz6"), 2025, 5);
    QCOMPARE(BuildCrossTable({}, 4).state, 1);
    QCOMPARE(BuildCrossTable(may, 2).state, 2);  // no project items
    // Names differing only in letter case are listed once; only the listed
    // form is filled.
    QList<BalanceRow> rows;
    BalanceRow a;
    a.kjdm = QStringLiteral("112201");
    a.kjkmmc = QStringLiteral("应收账款  单位往来");
    a.fzdm1 = QStringLiteral("1");
    a.fzkmmc = QStringLiteral("ABC");
    a.fzkmbh = 7;
    a.jeYE = 100;
    BalanceRow b = a;
    b.fzdm1 = QStringLiteral("2");
    b.fzkmmc = QStringLiteral("abc");
    b.jeYE = 250;
    rows << a << b;
    const CrossTable t = BuildCrossTable(rows, 4);
    QCOMPARE(t.items, QStringList{QStringLiteral("ABC")});
    const QList<QStringList> g = CrossGridTexts(t, 1, true, false);
    QCOMPARE(g.size(), 4);
    QCOMPARE(g[0].size(), 5);
    QCOMPARE(g[3][4], QStringLiteral("1"));
    // Switching the group to the month's debits writes zeros where the pair has rows.
    QList<QStringList> switched = g;
    SwitchCrossGroup(t, &switched, 2, 2, true);
    QCOMPARE(switched[2][4], QStringLiteral("借方月计金额"));
    QCOMPARE(switched[3].mid(2, 3), (QStringList{"0", "0", "0"}));
  }

  // Switching an account's group with the items as rows: each item row takes
  // its own pair's figures, the last row of a pair winning (two leaves of one
  // name), and an item without a row in the group keeps its cells.
  void crossSwitchWithItemsAsRows() {
    QList<BalanceRow> rows;
    auto add = [&](const char* code, const char* account, const char* id, const char* item, double debit) {
      BalanceRow r;
      r.kjdm = QString::fromLatin1(code);
      r.kjkmmc = QString::fromUtf8(account);
      r.fzdm1 = QString::fromLatin1(id);
      r.fzkmmc = QString::fromUtf8(item);
      r.fzkmbh = 3;
      r.jfjeYJ = AmountUnits(debit);
      r.jfslYJ = QuantityUnits(2);
      rows << r;
    };
    add("140501", "库存商品  百货", "21", "毛巾", 30);
    add("140501", "库存商品  百货", "22", "牙刷", 8);
    add("140502", "库存商品  百货", "22", "牙刷", 12.5);
    add("140503", "库存商品  家电", "23", "饼干", 6);
    const CrossTable t = BuildCrossTable(rows, 1);
    QList<QStringList> g = CrossGridTexts(t, 1, false, false);
    QCOMPARE(g[1][3], QStringLiteral("库存商品  百货"));
    SwitchCrossGroup(t, &g, 4, int(CrossFigure::MonthDebit), false);
    QCOMPARE(g[2][4], QStringLiteral("借方月计金额"));
    QCOMPARE(CrossLines(g).mid(2),
             (QStringList{"3,饼干,,,,,,", "4,毛巾,2,15,30,,,", "5,牙刷,2,6.25,12.5,,,"}));
  }

  // The workbook of a cross table: title, set, period, group names merged
  // and the figures as numbers.
  void crossSheet() {
    const CrossTable t = BuildCrossTable(MonthRows(db(), QStringLiteral("JDY_YM_Kmfz6"), 2025, 5), 4);
    const QList<QStringList> g = CrossGridTexts(t, 1, true, true);
    sheets::Workbook book;
    sheets::Worksheet* ws = book.sheet(0);
    QVERIFY(WriteCrossSheet(ws, g, true, QStringLiteral("测试账套"), QStringLiteral("2025"),
                            QStringLiteral("5")));
    QCOMPARE(ws->valueText(1, 5), QStringLiteral("科目交叉查询表"));
    QCOMPARE(ws->valueText(3, 2), QStringLiteral("账套名称：测试账套"));
    QCOMPARE(ws->valueText(3, 5), QStringLiteral("2025年5月."));
    QCOMPARE(ws->valueText(4, 3), QStringLiteral("甲公司"));  // 甲 BCD7 before 乙 D2D2
    QCOMPARE(ws->mergedRangeAt(4, 5).left, 3);
    QCOMPARE(ws->valueText(6, 2), QStringLiteral("应收账款  单位往来"));
    QCOMPARE(ws->valueText(6, 5), QStringLiteral("1200"));
    QCOMPARE(ws->valueText(6, 8), QStringLiteral("50.25"));
    QVERIFY(ws->isColumnHidden(3) && ws->isColumnHidden(4) && !ws->isColumnHidden(5));
  }

  void twelveMonths_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("file");
    QTest::newRow("level-1 accounts, year table")
        << 1 << 1 << false << false << 6 << "12m_level1_year_2025_6.csv";
    QTest::newRow("all accounts, month table from the start")
        << 1 << 5 << true << true << 5 << "12m_all_month_2025_5.csv";
    QTest::newRow("accounts with items, month table")
        << 3 << 5 << true << false << 5 << "12m_items_month_2025_5.csv";
  }
  void twelveMonths() {
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(bool, monthly);
    QFETCH(bool, backwards);
    QFETCH(int, month);
    QFETCH(QString, file);
    QCOMPARE(twelve(input(kind, level, monthly, backwards, {2025, month})), ExpectedAnalysis(file));
  }

  // Items of the ticked account, each over every account of the set.
  void twelveMonthItems() {
    TwelveInput in = input(2, 5, false, false, {2025, 5});
    in.ticked = QStringList{QStringLiteral("112201")};
    QCOMPARE(twelve(in), ExpectedAnalysis(QStringLiteral("12m_units_year_2025_5.csv")));
  }

  // The months read at once give the rows of the balance query of each month,
  // also for an account whose side is not set (the query counts it credit-side).
  void yearBalancesMatchTheMonthQuery_data() {
    QTest::addColumn<QString>("sideless");
    QTest::newRow("as booked") << QString();
    QTest::newRow("a debit account without a side") << QStringLiteral("112201");
  }
  void yearBalancesMatchTheMonthQuery() {
    QFETCH(QString, sideless);
    SideNotSet unset(db(), sideless);
    YearBalances year;
    QVERIFY(year.read(db(), 2025));
    auto text = [](const QList<BalanceRow>& rows) {
      QStringList out;
      for (const BalanceRow& r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5 %6 %7 %8|%9 %10 %11 %12|%13 %14 %15 %16|%17 %18")
                   .arg(r.kjdm, r.fzdm1)
                   .arg(r.kjfx)
                   .arg(r.kjsx)
                   .arg(r.ncSL)
                   .arg(r.ncJE)
                   .arg(r.SL)
                   .arg(r.JE)
                   .arg(r.jfslYJ)
                   .arg(r.jfjeYJ)
                   .arg(r.dfslYJ)
                   .arg(r.dfjeYJ)
                   .arg(r.jfslLJ)
                   .arg(r.jfjeLJ)
                   .arg(r.dfslLJ)
                   .arg(r.dfjeLJ)
                   .arg(r.slYE)
                   .arg(r.jeYE);
      out.sort();
      return out;
    };
    for (int m = 0; m <= 12; ++m)
      QCOMPARE(text(year.month(m)), text(MonthRows(db(), QStringLiteral("JDY_YM_Kmfz5"), 2025, m)));
  }

  // Item names come in the system's order, byte-wise in its code page
  // (饼 B1FD, 毛 C3AB, 牙 D1C0), not by code point (毛 牙 饼): the cross
  // table's item columns and the twelve-month table's item rows.
  void namesInTheSystemsOrder() {
    QList<BalanceRow> rows;
    const QStringList names{QStringLiteral("毛巾"), QStringLiteral("牙刷"), QStringLiteral("饼干")};
    for (int i = 0; i < names.size(); ++i) {
      BalanceRow r;
      r.kjdm = QStringLiteral("140501");
      r.kjkmmc = QStringLiteral("库存商品  百货");
      r.fzdm1 = QString::number(21 + i);
      r.fzkmmc = names[i];
      r.fzkmbh = 3;
      r.jeYE = 100 * (i + 1);
      rows << r;
    }
    const QStringList expected{QStringLiteral("饼干"), QStringLiteral("毛巾"), QStringLiteral("牙刷")};
    QCOMPARE(BuildCrossTable(rows, 1).items, expected);

    TwelveInput in;
    in.kind = 2;
    in.ticked = {QStringLiteral("140501")};
    in.query = {2025, 5};
    in.begin = {2025, 1};
    for (const BalanceRow& r : rows) in.itemNames.insert(r.fzdm1, r.fzkmmc);
    const BalanceFetch month = [&](int, int, QList<BalanceRow>* out) {
      *out = rows;
      return true;
    };
    QStringList shown;
    for (const QStringList& r : TwelveRows(in, month)) shown << r[1];
    QCOMPARE(shown, expected + QStringList{QStringLiteral("合计")});
    in.kind = 3;
    in.accounts = {TwelveAccount{QStringLiteral("140501"), QStringLiteral("百货"), 1, 0, 4, true}};
    shown.clear();
    for (const QStringList& r : TwelveRows(in, month)) shown << r[TwelveItemNameCol];
    QCOMPARE(shown, (QStringList{QString()} + expected + QStringList{QString()}));
  }

  // The level-1 table of each month agrees with the trial balance's level-1
  // rows: debits and credits of the year, and the closing net of the rows a
  // code has per side.
  // Also with 112202, the credit-side leaf of 应收账款 (booked in June),
  // without a side: its balance comes credit-side and counts against the
  // debit-side parent.
  void twelveMonthsAgreeWithTrialBalance_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("sideless");
    for (int m = 4; m <= 6; ++m) QTest::newRow(qPrintable(QString::number(m))) << m << QString();
    QTest::newRow("6, a credit leaf without a side") << 6 << QStringLiteral("112202");
  }
  void twelveMonthsAgreeWithTrialBalance() {
    QFETCH(int, month);
    QFETCH(QString, sideless);
    SideNotSet unset(db(), sideless);
    const QList<QStringList> rows = TwelveRows(input(1, 1, false, false, {2025, month}), fetch());
    const int s = 12 * month - 8;
    QHash<QString, int> side;
    for (const TwelveAccount& a : Chart(db())) side.insert(a.dm, a.fx);
    QHash<QString, Units> debit, credit, closing;
    // The trial balance gives a code one row per side of its leaves; the
    // account's closing is their net on its own side.
    for (const QString& r :
         QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmzz1"), Columns("kjdm kjfx jfLJ dfLJ YE"),
                   {"0", "z", "2025", QString::number(month)})) {
      const QStringList f = r.split(QLatin1Char('|'));
      debit[f[0]] += AmountUnits(f[2].toDouble());
      credit[f[0]] += AmountUnits(f[3].toDouble());
      const Units ye = AmountUnits(f[4].toDouble());
      // Only side 0 is debit: a row without a side (empty) is credit-side.
      closing[f[0]] += (f[1] == QLatin1String("0")) == (side.value(f[0]) == 0) ? ye : -ye;
    }
    Units totalDebit = 0, totalCredit = 0;
    for (int i = 0; i + 1 < rows.size(); ++i) {
      const QString code = rows[i][TwelveCodeCol];
      QCOMPARE(AmountUnits(rows[i][s + 5].toDouble()), debit.value(code));
      QCOMPARE(AmountUnits(rows[i][s + 8].toDouble()), credit.value(code));
      QCOMPARE(AmountUnits(rows[i][s + 11].toDouble()), closing.value(code));
      totalDebit += debit.value(code);
      totalCredit += credit.value(code);
    }
    QCOMPARE(rows.last()[1], QStringLiteral("合计"));
    QCOMPARE(AmountUnits(rows.last()[s + 5].toDouble()), totalDebit);
    QCOMPARE(AmountUnits(rows.last()[s + 8].toDouble()), totalCredit);
  }
};

QTEST_MAIN(TstAnalysisRows)
#include "tst_analysisrows.moc"
