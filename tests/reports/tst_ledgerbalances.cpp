// The balances and month sums a context works out from one read of each
// year are those of the set's balance queries, row for row: on the formula
// fixture set (items with quantities, a start in April 2023 with amounts
// from before it, a code missing from the chart) for every month of both
// years and the year after, and on the same set with odd rows (codes that
// differ only in letter case, a code outside "0" to "z", missing items,
// months and codes, two opening rows of one item, an account without a
// side). A workbook of formulas over every fetch code and function family
// fills to the same figures either way in the start month, a December, a
// January and a later month, and a year that cannot be read fails its
// formulas instead of counting nothing.

#include <QTest>
#include <algorithm>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/FormulaLedger.h"
#include "reports/ReportWorkbook.h"
#include "tests/reports/DatabaseRowsSource.h"
#include "tests/reports/FormulaFixture.h"

namespace {

// The database's rows through the balance queries only: the source offers
// no year's ledger, so the context reads each table as before. failLedger:
// it offers one that cannot be read.
class QueriesOnlySource final : public DatabaseRowsSource {
 public:
  explicit QueriesOnlySource(const QString& db, bool failLedger = false)
      : DatabaseRowsSource(db), m_failLedger(failLedger) {}
  bool voucherAccountSumsWith(int year, int throughMonth, bool withoutBudget, const QStringList& accounts,
                              std::vector<VoucherAccountSum>& rows) override {
    return m_db.voucherAccountSumsWith(year, throughMonth, withoutBudget, accounts, rows);
  }
  Offer yearLedger(int, YearLedger&) override { return m_failLedger ? Offer::Failed : Offer::NotOffered; }

 private:
  bool m_failLedger;
};

QString Number(double v) { return QString::number(v, 'g', 17); }

// A table's rows as text, each with its folded code first, in one order.
template <class Row, class F>
QStringList RowTexts(const CodeTable<Row>& t, F text) {
  QStringList out;
  for (size_t i = 0; i < t.rows.size(); ++i) out << t.keys[i] + u'|' + text(t.rows[i]);
  out.sort();
  return out;
}

QStringList AccountTexts(const CodeTable<AccountBalance>& t) {
  return RowTexts(t, [](const AccountBalance& r) {
    return QStringList{Number(r.ncYE0), Number(r.jfYJ), Number(r.dfYJ), Number(r.jfLJ),
                       Number(r.dfLJ),  Number(r.YE),   Number(r.ncYE1)}
        .join(u'|');
  });
}

QStringList ItemTexts(const CodeTable<ItemBalance>& t) {
  return RowTexts(t, [](const ItemBalance& r) {
    return QStringList{QString::number(r.fzdm1),
                       r.fzkmmc,
                       Number(r.ncSL),
                       Number(r.ncJE),
                       Number(r.SL),
                       Number(r.JE),
                       Number(r.jfslYJ),
                       Number(r.jfjeYJ),
                       Number(r.dfslYJ),
                       Number(r.dfjeYJ),
                       Number(r.jfslLJ),
                       Number(r.jfjeLJ),
                       Number(r.dfslLJ),
                       Number(r.dfjeLJ),
                       Number(r.slYE),
                       Number(r.jeYE)}
        .join(u'|');
  });
}

// The month sums added up per year, month and code (the queries may give
// one code in a row per spelling).
QStringList SumTexts(const CodeTable<AccountMonthSum>& t) {
  QMap<QString, std::pair<qint64, qint64>> cents;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const AccountMonthSum& r = t.rows[i];
    auto& c = cents[QStringLiteral("%1-%2|%3").arg(r.year).arg(r.month).arg(t.keys[i])];
    c.first += std::llround(r.jfjeHJ * 100);
    c.second += std::llround(r.dfjeHJ * 100);
  }
  QStringList out;
  for (auto it = cents.begin(); it != cents.end(); ++it)
    out << it.key() + QStringLiteral("|%1|%2").arg(it->first).arg(it->second);
  return out;
}

// Rows that the balance queries take apart in their own way.
const char* const kOddRows[] = {
    // An account whose code is written in two cases, and its chart row in a third.
    "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('Ab01', '甲', 1, -1, 1, 1, 0, 0)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, 2, 3, "
    "20, "
    "1, 'AB01', 0, 0, 12.5)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, dfJE) VALUES (2024, 2, 3, "
    "20, "
    "2, 'ab01', 0, 0, 40.25)",
    "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2024, 1, 'aB01', 0, 0, 100, "
    "100)",
    // An account without a side: credit-normal, as a code the chart lacks.
    "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, hb) VALUES ('7001', '乙', 1, -1, 5, 0)",
    "UPDATE kjkmGL SET fx = NULL WHERE dm = '7001'",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, 3, 3, "
    "21, "
    "1, '7001', 0, 0, 30)",
    // Codes outside "0" to "z": in the month sums only.
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, 3, 3, "
    "22, "
    "1, 'zz1', 0, 0, 7)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, dfJE) VALUES (2024, 3, 3, "
    "22, "
    "2, '-5', 0, 0, 7)",
    "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2024, 1, 'zz1', 0, 0, 5, 5)",
    // A missing item joins nothing, a missing month and code count nowhere
    // but in the month sums.
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, 4, 3, "
    "23, "
    "1, '1122', 7, NULL, 9)",
    "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2024, 1, '2202', NULL, 7, 8, 8)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, NULL, 3, "
    "24, 1, '1001', 0, 0, 11)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, dfJE) VALUES (2024, 4, 3, "
    "24, "
    "2, NULL, 0, 0, 11)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE) VALUES (2024, 0, 3, "
    "25, "
    "1, '1001', 0, 0, 3)",
    // Two opening rows of one item (each joins the item's movements), one of
    // them with amounts from before a later month.
    "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, jfjeLJ, dfjeLJ, JE, ncSL, SL) VALUES (2024, "
    "3, "
    "'1405', 4, 4, 20, 6, 1, 25, 2, 2)",
    // Sub-cent amounts and quantities, rounded where the queries round them.
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE, jfSL) VALUES (2024, 5, "
    "3, "
    "26, 1, '1405', 4, 4, 0.125, 0.33335)",
    "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, dfJE, dfSL) VALUES (2024, 5, "
    "3, "
    "26, 2, '1405', 4, 4, 0.135, 0.00005)",
};

// The formulas of the workbook: every fetch code on accounts of each kind,
// the month functions, items, incomes and expenses net of the carry-forward.
QStringList WorkbookFormulas() {
  const QStringList accounts =
      QStringLiteral("1001 1002 100201 1122 1405 2202 4001 6001 66 67110101 8888 1 ab01 7001").split(u' ');
  QList<int> codes;
  for (int c = 1; c <= 19; ++c) codes << c;
  for (int c = 31; c <= 36; ++c) codes << c;
  for (int c : {38, 39, 41, 42, 43, 44, 45, 46, 51, 52, 53, 54, 55, 56, 61, 62, 63}) codes << c;
  for (int c : {101, 106, 107, 112, 113, 201, 206, 301, 306, 313}) codes << c;
  QStringList out;
  for (const QString& a : accounts) {
    for (int c : codes) out << QStringLiteral("cw(%1,%2)").arg(a).arg(c);
    for (int m : {0, 1, 3, 12}) {
      out << QStringLiteral("JF1(%1,%2)").arg(a).arg(m) << QStringLiteral("DF1(%1,%2)").arg(a).arg(m)
          << QStringLiteral("YE1(%1,%2)").arg(a).arg(m);
    }
    for (int m : {0, -1, -5}) {
      out << QStringLiteral("JF2(%1,%2)").arg(a).arg(m) << QStringLiteral("YE2(%1,%2)").arg(a).arg(m);
    }
    out << QStringLiteral("cw(%1,6,-1)").arg(a) << QStringLiteral("cw(%1,4,-3)").arg(a);
    out << QStringLiteral("本年本月损益净额(4001,%1)").arg(a)
        << QStringLiteral("本年累计损益净额(4001,%1)").arg(a)
        << QStringLiteral("上年全年损益净额(4001,%1)").arg(a);
  }
  for (const char* item : {"甲公司", "乙公司", "商品A", "2024-1"})
    for (const char* account : {"1122", "1405", "2202", "1"})
      for (int c : {1, 2, 3, 4, 5, 6, 7, 12, 13, 31, 32, 34, 106, 301}) {
        out << QStringLiteral("辅助金额(%1,%2,%3)")
                   .arg(QString::fromUtf8(account), QString::fromUtf8(item))
                   .arg(c)
            << QStringLiteral("辅助数量(%1,%2,%3)")
                   .arg(QString::fromUtf8(account), QString::fromUtf8(item))
                   .arg(c);
      }
  out << QStringLiteral("辅助单价(1405,商品A,6)") << QStringLiteral("辅助金额(1122,甲,6,0,1)")
      << QStringLiteral("辅助金额(1122,乙公司,6,-1)");
  return out;
}

}  // namespace

class TstLedgerBalances : public FormulaSetTest {
  Q_OBJECT

  // The tables of both ways for every month of the years, equal row for row.
  void compareEveryMonth() {
    for (int year = 2023; year <= 2025; ++year) {
      FormulaContext queries(std::make_unique<QueriesOnlySource>(db()));
      queries.SetContext(FixtureSettings(year, 12));
      queries.OpenCwCache();
      queries.OpenAuxItemCache();
      OpenContext ledger(year, 12);
      QCOMPARE(SumTexts(ledger->accountMonthSums()), SumTexts(queries.accountMonthSums()));
      for (int month = 0; month <= 12; ++month) {
        const QString at = QStringLiteral("%1-%2").arg(year).arg(month);
        const QStringList want = AccountTexts(queries.accountBalances(year, month));
        QCOMPARE(AccountTexts(ledger->accountBalances(year, month)), want);
        QVERIFY2(year == 2025 || !want.isEmpty(), qPrintable(at));
        QCOMPARE(ItemTexts(ledger->itemBalances(year, month)), ItemTexts(queries.itemBalances(year, month)));
      }
    }
  }

  // A context that reads its year up to its month first: the month's
  // tables, the flows' month sums to the month, then every later month and
  // the whole year's month sums, each as the queries give them.
  void compareMonthFirst() {
    for (int year = 2023; year <= 2025; ++year)
      for (int month = 1; month <= 12; ++month) {
        const QString at = QStringLiteral("%1-%2").arg(year).arg(month);
        FormulaContext queries(std::make_unique<QueriesOnlySource>(db()));
        queries.SetContext(FixtureSettings(year, month));
        queries.OpenCwCache();
        queries.OpenAuxItemCache();
        queries.OpenCashFlowCache();
        OpenContext ledger(year, month);
        QCOMPARE(AccountTexts(ledger->accountBalances(year, month)),
                 AccountTexts(queries.accountBalances(year, month)));
        QCOMPARE(ItemTexts(ledger->itemBalances(year, month)), ItemTexts(queries.itemBalances(year, month)));
        // The flows read this year's vouchers up to the month.
        auto upToMonth = [&](const QStringList& sums) {
          QStringList kept;
          for (const QString& s : sums) {
            const QStringList date = s.section(u'|', 0, 0).split(u'-');
            if (date[0].toInt() < year || date[1].toInt() <= month) kept << s;
          }
          return kept;
        };
        QCOMPARE(upToMonth(SumTexts(ledger->flowMonthSums())), upToMonth(SumTexts(queries.flowMonthSums())));
        for (int later = month + 1; later <= 12; ++later) {
          QCOMPARE(AccountTexts(ledger->accountBalances(year, later)),
                   AccountTexts(queries.accountBalances(year, later)));
          QCOMPARE(ItemTexts(ledger->itemBalances(year, later)),
                   ItemTexts(queries.itemBalances(year, later)));
        }
        QCOMPARE(SumTexts(ledger->accountMonthSums()), SumTexts(queries.accountMonthSums()));
        if (QTest::currentTestFailed()) {
          qWarning("%s", qPrintable(at));
          return;
        }
      }
  }

  // The workbook filled both ways in the month: the same figure in every cell.
  void compareFill(int year, int month) {
    const QStringList formulas = WorkbookFormulas();
    const QString source = m_set->install().path(QStringLiteral("公式.xlsx"));
    {
      sheets::Workbook book(1);
      for (int i = 0; i < formulas.size(); ++i) {
        book.sheet(0)->setText(i + 1, 1, formulas[i]);
        book.sheet(0)->setText(i + 1, 2, u'?' + formulas[i]);
      }
      QVERIFY(book.saveAs(source));
    }
    QStringList filled[2];
    int nonZero = 0;
    for (int way = 0; way < 2; ++way) {
      std::unique_ptr<FormulaContext> ctx =
          way == 0 ? std::make_unique<FormulaContext>(std::make_unique<QueriesOnlySource>(db()))
                   : std::make_unique<FormulaContext>();
      FormulaSettings s = FixtureSettings(year, month);
      ctx->SetContext(s);
      ctx->OpenCwCache();
      ctx->OpenAuxItemCache();
      ctx->OpenCashFlowCache();
      const QString target = m_set->install().path(QStringLiteral("填好%1.xlsx").arg(way));
      const ReportFillResult r = FillReportWorkbook(*ctx, source, target, ReportSheets::All);
      QVERIFY(r.filled());
      QCOMPARE(r.counts.formulas, int(formulas.size()));
      sheets::Workbook book;
      QVERIFY(book.open(target));
      for (int i = 0; i < formulas.size(); ++i) {
        const QString v = book.sheet(0)->valueText(i + 1, 2);
        filled[way] << formulas[i] + u'=' + v;
        if (way == 1 && !v.isEmpty()) ++nonZero;
      }
    }
    for (int i = 0; i < formulas.size(); ++i) QCOMPARE(filled[1][i], filled[0][i]);
    QVERIFY2(nonZero > formulas.size() / 10, qPrintable(QString::number(nonZero)));
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void tablesAsTheQueries() { compareEveryMonth(); }

  void fillsAsTheQueries_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("the start month") << 2023 << 4;
    QTest::newRow("a December") << 2023 << 12;
    QTest::newRow("a January") << 2024 << 1;
    QTest::newRow("a later month") << 2024 << 5;
  }
  void fillsAsTheQueries() {
    QFETCH(int, year);
    QFETCH(int, month);
    compareFill(year, month);
  }

  // A year that cannot be read fails the formulas that read it.
  void unreadableYearFails() {
    FormulaContext ctx(std::make_unique<QueriesOnlySource>(db(), true));
    ctx.SetContext(FixtureSettings(2024, 5));
    ctx.OpenCwCache();
    ctx.OpenAuxItemCache();
    const QString failed = QString::fromUtf8(kCallFailedValue);
    for (const char* f :
         {"cw(1001,6)", "cw(1001,34)", "JF1(1001,2)", "辅助金额(1122,甲公司,6)", "cw(1122,106)"})
      QCOMPARE(Evaluated(ctx, QString::fromUtf8(f)), failed);
    QCOMPARE(Evaluated(ctx, QStringLiteral("单位()")), QStringLiteral("澄川商贸有限公司"));
  }

  // Last: the odd rows stay in the set.
  void oddRowsAsTheQueries() {
    QStringList sql;
    for (const char* statement : kOddRows) sql << QString::fromUtf8(statement);
    QVERIFY(ExecSqlBatch(db(), sql, {}, QStringLiteral("odd rows")));
    compareEveryMonth();
    if (QTest::currentTestFailed()) return;
    compareFill(2024, 5);
    if (QTest::currentTestFailed()) return;
    compareFill(2024, 12);
    if (QTest::currentTestFailed()) return;
    // The account without a side is a credit-side one to the formulas too.
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, QStringLiteral("会计科目方向序列(7001)")), QStringLiteral("贷方"));
  }

  // After the odd rows (a line without a month among them): years read up
  // to the context month first.
  void partYearsAsTheQueries() { compareMonthFirst(); }
};

QTEST_MAIN(TstLedgerBalances)
#include "tst_ledgerbalances.moc"
