// The formula context and its caches: each dataset is read once per context
// whatever the number of cells, the caches see the ledger as it was when
// read and a reopening sees what was written since, a closed cache answers
// nothing, and a dataset that cannot be read fails every call that reads it,
// in every function family.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "reports/FormulaLedger.h"
#include "tests/reports/FormulaFixture.h"

namespace {

// The database's rows, counting the reads; a period or dataset listed in
// failing cannot be read.
class CountingSource final : public LedgerSource {
 public:
  explicit CountingSource(const QString& db) : m_db(db) {}
  bool accountBalances(int year, int month, std::vector<AccountBalance>& rows) override {
    ++balanceReads;
    if (failing.contains(QStringLiteral("%1-%2").arg(year).arg(month))) return false;
    return m_db.accountBalances(year, month, rows);
  }
  bool accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) override {
    ++sumReads;
    if (failing.contains(QStringLiteral("sums"))) return false;
    return m_db.accountMonthSums(afterYear, toYear, rows);
  }
  bool itemBalances(int year, int month, std::vector<ItemBalance>& rows) override {
    ++itemReads;
    if (failing.contains(QStringLiteral("items %1-%2").arg(year).arg(month))) return false;
    return m_db.itemBalances(year, month, rows);
  }
  bool itemMonthSums(int afterYear, int toYear, std::vector<ItemMonthSum>& rows) override {
    ++itemReads;
    if (failing.contains(QStringLiteral("item sums"))) return false;
    return m_db.itemMonthSums(afterYear, toYear, rows);
  }
  bool chart(std::vector<ChartAccount>& rows) override {
    ++chartReads;
    if (failing.contains(QStringLiteral("chart"))) return false;
    return m_db.chart(rows);
  }
  bool moneyAccounts(QStringList& codes) override {
    ++moneyReads;
    if (failing.contains(QStringLiteral("money"))) return false;
    return m_db.moneyAccounts(codes);
  }
  bool voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                          std::vector<VoucherAccountSum>& rows) override {
    ++flowReads;
    if (failing.contains(QStringLiteral("flows %1").arg(year))) return false;
    return m_db.voucherAccountSums(year, throughMonth, withoutBudget, rows);
  }
  bool auxItems(std::vector<AuxItem>& rows) override {
    ++itemListReads;
    if (failing.contains(QStringLiteral("items"))) return false;
    return m_db.auxItems(rows);
  }
  bool itemUses(int afterYear, int toYear, std::vector<ItemUse>& rows) override {
    ++itemListReads;
    if (failing.contains(QStringLiteral("uses"))) return false;
    return m_db.itemUses(afterYear, toYear, rows);
  }

  int balanceReads = 0, sumReads = 0, itemReads = 0, chartReads = 0, moneyReads = 0, flowReads = 0,
      itemListReads = 0;
  QStringList failing;

 private:
  DatabaseLedgerSource m_db;
};

}  // namespace

class TstFormulaContext : public FormulaSetTest {
  Q_OBJECT

  // A context of May 2024 whose source cannot read the named dataset, its
  // balance and item caches open.
  std::unique_ptr<FormulaContext> FailingContext(const QString& failing) {
    auto source = std::make_unique<CountingSource>(db());
    source->failing = QStringList{failing};
    auto ctx = std::make_unique<FormulaContext>(std::move(source));
    ctx->SetContext(FixtureSettings(2024, 5));
    ctx->OpenCwCache();
    ctx->OpenAuxItemCache();
    return ctx;
  }
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeFormulaSet()); }
  void cleanupTestCase() { dropSet(); }

  void readsEachDatasetOnce() {
    auto source = std::make_unique<CountingSource>(db());
    CountingSource& s = *source;
    FormulaContext ctx(std::move(source));
    ctx.SetContext(FixtureSettings(2024, 5));
    ctx.OpenCwCache();
    ctx.OpenAuxItemCache();
    QCOMPARE(s.balanceReads + s.sumReads + s.itemReads + s.chartReads, 0);  // nothing before a formula asks
    for (int round = 0; round < 3; ++round) {
      QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)+cw(1002,1)-cw(6601,4)")), QStringLiteral("3991.99"));
      QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,12)+cw(1122,10)")), QStringLiteral("2900"));
      QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,32)+JF1(1001,4)")), QStringLiteral("2099.99"));
      QCOMPARE(Evaluated(ctx, QStringLiteral("km(66020101,3)")), QStringLiteral("管理费用－办公费－文具"));
    }
    QCOMPARE(s.balanceReads, 2);  // the context month and last year's May
    QCOMPARE(s.sumReads, 1);
    QCOMPARE(s.chartReads, 1);
    QCOMPARE(s.itemReads, 0);
  }

  // The flows read the money accounts at opening and each year's vouchers
  // once, whatever the number of cells; a sequence reads its lists afresh
  // once per formula, not once per row.
  void flowsAndSequencesReadTheirListsOnce() {
    auto source = std::make_unique<CountingSource>(db());
    CountingSource& s = *source;
    FormulaContext ctx(std::move(source));
    ctx.SetContext(FixtureSettings(2024, 5));
    ctx.OpenCwCache();
    ctx.OpenCashFlowCache();
    QCOMPARE(s.moneyReads, 1);
    QCOMPARE(s.flowReads + s.itemListReads + s.chartReads, 0);
    QString first;
    for (int round = 0; round < 3; ++round) {
      const QString v =
          Evaluated(ctx, QStringLiteral("本年本月现金流入()+本年累计现金流出(6601)+上年全年现金流入()+"
                                        "本年本月科目流动(6001,1122)"));
      if (round == 0) first = v;
      QCOMPARE(v, first);
    }
    // The cash flows' vouchers of this year and last year, and every voucher
    // of this year for the account flow.
    QCOMPARE(s.flowReads, 3);
    QCOMPARE(s.moneyReads, 1);

    for (int round = 1; round <= 2; ++round) {
      QStringList values;
      int count = 0;
      QString error;
      QVERIFY(ExpandAuxSequence(ctx, QStringLiteral("辅助科目名称序列(单位)"), values, 3000, count, error));
      QCOMPARE(count, 3);
      QCOMPARE(s.itemListReads, 2 * round);  // the items and where they were used
      QVERIFY(ExpandAccountSequence(ctx, QStringLiteral("会计科目名称序列()"), values, 3000, count, error));
      QCOMPARE(count, 19);
      QCOMPARE(s.chartReads, round);
    }
    QCOMPARE(s.flowReads, 3);
  }

  // A voucher written after a dataset was read is seen once the caches are
  // opened again.
  void seesTheLedgerAsRead() {
    OpenContext ctx(2024, 5);
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("2142.49"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("JF1(1001,5)")), QStringLiteral("99.99"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("辅助金额(1122,乙公司,6)")), QStringLiteral("200.01"));
    QVERIFY(
        ExecSql(db(), QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                                     "fzdm1, jfJE) VALUES (2024, 5, 28, 9, 1, '1001', 0, 0, 10)")));
    QVERIFY(
        ExecSql(db(), QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                                     "fzdm1, dfJE) VALUES (2024, 5, 28, 9, 2, '1122', 7, 3, 10)")));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("2142.49"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("JF1(1001,5)")), QStringLiteral("99.99"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("辅助金额(1122,乙公司,6)")), QStringLiteral("200.01"));
    ctx->OpenCwCache();
    ctx->OpenAuxItemCache();
    QCOMPARE(Evaluated(*ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("2152.49"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("JF1(1001,5)")), QStringLiteral("109.99"));
    QCOMPARE(Evaluated(*ctx, QStringLiteral("辅助金额(1122,乙公司,6)")), QStringLiteral("190.01"));
    QVERIFY(ExecSql(db(), QStringLiteral("DELETE FROM pzGL WHERE [year]=2024 AND [month]=5 AND pzh=9")));
  }

  void closedCachesAnswerNothing() {
    FormulaContext ctx;
    ctx.SetContext(FixtureSettings(2024, 5));
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("0"));
    ctx.OpenCwCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("2142.49"));
    // The signed codes read the item cache, which is not open.
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1122,106)")), QStringLiteral("0"));
    ctx.CloseCwCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("0"));
    // A new month closes what the old one had open.
    ctx.OpenCwCache();
    ctx.SetContext(FixtureSettings(2024, 3));
    QVERIFY(!ctx.cwCacheOpen());
    ctx.OpenCwCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("1442.5"));
  }

  // Each family of functions, over each dataset it reads: the call fails
  // ("函数计算出错！", as any call that fails) instead of counting nothing,
  // while a call over a dataset that was read keeps its figure.
  void datasetsThatCannotBeRead_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("formula");
    QTest::newRow("balances of the month") << "2024-5"
                                           << "cw(1001,6)";
    QTest::newRow("balances of last year") << "2023-5"
                                           << "cw(1001,12)";
    QTest::newRow("balances of a month chosen") << "2024-4"
                                                << "cw(1001,6,-1)";
    QTest::newRow("voucher sums") << "sums"
                                  << "cw(1001,32)";
    QTest::newRow("a list of accounts") << "2024-5"
                                        << "cw(1001或1002,6)+1";
    QTest::newRow("debits of a month") << "sums"
                                       << "JF1(1001,5)";
    QTest::newRow("credits of a month before") << "sums"
                                               << "DF2(1001,-1)";
    QTest::newRow("balance of a month") << "2024-4"
                                        << "YE1(1001,4)";
    QTest::newRow("signed item balances") << "items 2024-5"
                                          << "cw(1122,106)";
    QTest::newRow("item amount") << "items 2024-5"
                                 << "辅助金额(1122,乙公司,6)";
    QTest::newRow("item quantity") << "items 2024-5"
                                   << "辅助数量(1405,2024-1,6)";
    QTest::newRow("item price of another month") << "items 2024-4"
                                                 << "辅助单价(1405,2024-1,6,4)";
    QTest::newRow("item voucher sums") << "item sums"
                                       << "辅助金额(1122,乙公司,32)";
    QTest::newRow("cash inflow") << "flows 2024"
                                 << "现金流入()";
    QTest::newRow("cash outflow of last year") << "flows 2023"
                                               << "上年全年现金流出(6601)";
    QTest::newRow("money accounts") << "money"
                                    << "本年本月现金流入()";
    QTest::newRow("account flow") << "flows 2024"
                                  << "本月科目流动(6001,1122)";
    QTest::newRow("account names") << "chart"
                                   << "km(66020101,3)";
    QTest::newRow("account sequence element") << "chart"
                                              << "会计科目名称序列(1001)";
    QTest::newRow("item sequence element") << "items"
                                           << "辅助科目名称序列(3)";
  }
  void datasetsThatCannotBeRead() {
    QFETCH(QString, failing);
    QFETCH(QString, formula);
    const std::unique_ptr<FormulaContext> failingCtx = FailingContext(failing);
    FormulaContext& ctx = *failingCtx;
    ctx.OpenCashFlowCache();
    QCOMPARE(Evaluated(ctx, formula), QStringLiteral("函数计算出错！"));
    QCOMPARE(Evaluated(ctx, formula), QStringLiteral("函数计算出错！"));  // and again, from the cache
    QCOMPARE(Evaluated(ctx, QStringLiteral("单位()")), QStringLiteral("澄川商贸有限公司"));
  }

  // A sequence whose list cannot be read fails as a whole.
  void sequenceListsThatCannotBeRead_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("formula");
    QTest::newRow("the chart") << "chart"
                               << "会计科目名称序列()";
    QTest::newRow("the items") << "items"
                               << "辅助科目名称序列(单位)";
    QTest::newRow("where items were used") << "uses"
                                           << "辅助科目名称序列(单位)";
    QTest::newRow("the items, second kind") << "items"
                                            << "辅助科目名称序列2(过滤科目=1122)";
  }
  void sequenceListsThatCannotBeRead() {
    QFETCH(QString, failing);
    QFETCH(QString, formula);
    const std::unique_ptr<FormulaContext> failingCtx = FailingContext(failing);
    FormulaContext& ctx = *failingCtx;
    QStringList values;
    int count = 0;
    QString error;
    const bool ok = formula.contains(QStringLiteral("会计"))
                        ? ExpandAccountSequence(ctx, formula, values, 3000, count, error)
                    : formula.contains(QStringLiteral("序列2"))
                        ? ExpandAuxSequence2(ctx, formula, values, 3000, count, error)
                        : ExpandAuxSequence(ctx, formula, values, 3000, count, error);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("函数计算出现错误"));
    QVERIFY(values.isEmpty());
  }

  // A set whose database is missing: the data layer's message, once per
  // dataset, and every call that reads one fails.
  void missingDatabase() {
    ScriptedResponder responder;
    FormulaContext ctx;
    ctx.SetContext(FixtureSettings(2024, 5, QStringLiteral("cw77.mdb")));
    ctx.OpenCwCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)+cw(1002,6)")), QStringLiteral("函数计算出错！"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("km(1001)")), QStringLiteral("函数计算出错！"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("cw(1001,6)")), QStringLiteral("函数计算出错！"));
    QCOMPARE(responder.shown().size(), 2);
    QVERIFY(responder.shown().first().startsWith(QStringLiteral("●错误信息：")));
  }

  void settingsFromTheSetList() {
    QVERIFY(ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("INSERT INTO ztGL (mc, dbname, zdLX, beginYear, beginMonth, dwmc, dwzg, dwkj, "
                       "TID) VALUES ('测试', ' cw1.mdb ', 1, 2023, 4, '单位甲', '王', '赵', '123')")));
    DbQuery sets;
    QVERIFY(
        OpenQuery(sets, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL where mc='测试'")));
    const FormulaSettings s = FormulaSettingsFromAccountSet(*sets, 2024, 5);
    CloseQuery(sets, true);
    QCOMPARE(s.dbName, QStringLiteral("cw1.mdb"));
    QCOMPARE(s.year, 2024);
    QCOMPARE(s.month, 5);
    QCOMPARE(s.rangeFrom, 1);
    QCOMPARE(s.rangeTo, 5);
    QCOMPARE(s.beginYear, 2023);
    QCOMPARE(s.beginMonth, 4);
    QCOMPARE(s.unitName, QStringLiteral("单位甲"));
    QCOMPARE(s.unitHead, QStringLiteral("王"));
    QCOMPARE(s.unitAccountant, QStringLiteral("赵"));
    QCOMPARE(s.taxNumber, QStringLiteral("123"));
    QVERIFY(s.government);
  }
};

QTEST_GUILESS_MAIN(TstFormulaContext)
#include "tst_formulacontext.moc"
