// Cash and account flows on the set of tests/fixtures/accountsets/cashflow.sql,
// worked out by hand. In May 2024, per voucher (d, c after a negative amount
// moved to the other side; MD, MC the money debits and credits; D, C all):
//   1  MD 1130, C 1130: 6001 credits 1000, 2221 130
//   2  MC 5010, D 5010: 2202 debits 5000, 6603 10
//   3  100201 -200 debit is a 200 credit, 1122 -200 credit a 200 debit: MC 200
//   4  no money; 5 100202 from 1001, 1000; 6 1221 600 and 660202 0 from 1001
//   7  MD 900 (100201), MC 200 (1001), D = C = 1000: 6001 credits 800, 6603
//      debits 100: inflow 6001 720, outflow 6603 20
//   8  MD 100, C 300: 6001 credits 250 (83.3333), 2221 50 (16.6667)
//   9  1001 debit -50 and credit -30 make d 30, c 50; 6603 -30 debit a 30
//      credit, 6001 -50 credit a 50 debit; D = C = 80: inflow 6603 30*30/80
//      = 11.25, outflow 6001 50*50/80 = 31.25
//   10 one line, 1122 debit 15
// Inflows 6001 1803.33, 2221 146.67, 6603 11.25 (1961.25); outflows 2202
// 5000, 6603 30, 1122 200, 1221 600, 6001 31.25 (5861.25); the money
// accounts fall by 3900 (from 34775 to 30875).
// April: 100201 500 and budget 8001 500 against 6001 500 and budget 6101 500
// (inflow 6001 250, or 500 without the budget lines); wages 3000 paid.
// March: 1122 pays 2000. Last year: February 6001 100 in cash; April 2202
// 400 paid; May 6001 700 in, 6603 5 out; November 1122 50 in; December 2211
// 250 out, 6001 80 in.

#include <QTest>
#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "reports/FormulaLedger.h"
#include "tests/reports/DatabaseRowsSource.h"
#include "tests/reports/FormulaFixture.h"

namespace {

FormulaSettings CashSettings(int year, int month, bool government = false) {
  FormulaSettings s = FixtureSettings(year, month);
  s.beginYear = 2023;
  s.beginMonth = 1;
  s.government = government;
  return s;
}

// Every non-money account of the chart: the flows to and from them are all
// the money that moved.
const char kAllOthers[] = "1122,1221,2202,2211,2221,4001,6001,6101,6602,6603,8001";

// The database's rows with the voucher sums handed over by account code, so
// that the lines of a voucher do not lie together.
class ByAccountSource : public DatabaseRowsSource {
 public:
  explicit ByAccountSource(const QString& db) : DatabaseRowsSource(db) {}
  bool voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                          std::vector<VoucherAccountSum>& rows) override {
    if (!m_db.voucherAccountSums(year, throughMonth, withoutBudget, rows)) return false;
    std::stable_sort(rows.begin(), rows.end(), [](const VoucherAccountSum& a, const VoucherAccountSum& b) {
      return a.kjdm != b.kjdm ? a.kjdm > b.kjdm : a.pzh > b.pzh;
    });
    return true;
  }
};

// Voucher sums of codes that begin alike (1001, its child-looking 10011,
// 1002), money account 1001 alone, May and April 2024:
//   May 1   1001 debits 300; 10011 credits 200, 1002 100
//   May 2   10011 debits 50; 1001 credits 50
//   May 3   4103 debits 40; 10011 credits 40 (a carry-forward)
//   Apr 1   1001 debits 70; 10011 credits 70
class LookalikeSource final : public ByAccountSource {
 public:
  using ByAccountSource::ByAccountSource;
  bool moneyAccounts(QStringList& codes) override {
    codes = QStringList{QStringLiteral("1001")};
    return true;
  }
  // The month sums agree with the vouchers.
  bool accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) override {
    rows.clear();
    if (afterYear >= 2024 || toYear < 2024) return true;
    std::vector<VoucherAccountSum> lines;
    voucherAccountSums(2024, 0, false, lines);
    for (const VoucherAccountSum& l : lines) {
      auto it = std::find_if(rows.begin(), rows.end(), [&](const AccountMonthSum& r) {
        return r.month == l.month && r.kjdm == l.kjdm;
      });
      if (it == rows.end()) it = rows.insert(rows.end(), AccountMonthSum{2024, l.month, l.kjdm, 0, 0});
      it->jfjeHJ += l.jfje1;
      it->dfjeHJ += l.dfje1;
    }
    return true;
  }
  bool voucherAccountSums(int year, int throughMonth, bool, std::vector<VoucherAccountSum>& rows) override {
    rows.clear();
    if (year != 2024) return true;
    const std::vector<VoucherAccountSum> all{
        {2024, 5, 1, QStringLiteral("10011"), 0, 200}, {2024, 5, 1, QStringLiteral("1002"), 0, 100},
        {2024, 5, 1, QStringLiteral("1001"), 300, 0},  {2024, 5, 2, QStringLiteral("1001"), 0, 50},
        {2024, 5, 2, QStringLiteral("10011"), 50, 0},  {2024, 5, 3, QStringLiteral("4103"), 40, 0},
        {2024, 5, 3, QStringLiteral("10011"), 0, 40},  {2024, 4, 1, QStringLiteral("10011"), 0, 70},
        {2024, 4, 1, QStringLiteral("1001"), 70, 0}};
    for (const VoucherAccountSum& r : all)
      if (throughMonth == 0 || r.month <= throughMonth) rows.push_back(r);
    return true;
  }
};

}  // namespace

class TstCashFlows : public FormulaSetTest {
  Q_OBJECT

  QString valueIn(const FormulaSettings& s, const QString& formula) {
    OpenContext ctx(s);
    return Evaluated(*ctx, formula);
  }

  // The vouchers of August 2024 replaced by these: "account side amount"
  // per line, lines apart by ";", vouchers by "|".
  bool writeAugust(const QString& vouchers) {
    // A run that failed left its vouchers behind.
    if (!ExecSql(db(), QStringLiteral("DELETE FROM pzGL WHERE [year]=2024 AND [month]=8"))) return false;
    int pzh = 0;
    for (const QString& voucher : vouchers.split(QLatin1Char('|'))) {
      ++pzh;
      int n = 0;
      for (const QString& line : voucher.split(QLatin1Char(';'))) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (!ExecSql(db(),
                     QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                                    "fzdm1, %1) VALUES (2024, 8, 5, %2, %3, '%4', 0, 0, %5)")
                         .arg(f[1] == QLatin1String("D") ? QStringLiteral("jfJE") : QStringLiteral("dfJE"))
                         .arg(pzh)
                         .arg(++n)
                         .arg(f[0], f[2])))
          return false;
      }
    }
    return true;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{QStringLiteral("cashflow.sql")})); }
  void cleanupTestCase() { dropSet(); }

  void cashFlows_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("this month's sales", 2024, 5, "本年本月现金流入(6001)", "1803.33");
    row("tax shared in thirds", 2024, 5, "本年本月现金流入(2221)", "146.67");
    row("two accounts", 2024, 5, "本年本月现金流入(6001,2221)", "1950");
    row("an empty place in the list", 2024, 5, "本年本月现金流入(6001,,2221)", "1950");
    row("a prefix", 2024, 5, "CASHIN_THIS_YM(60)", "1803.33");
    row("a trailing star", 2024, 5, "CASHIN_THIS_YM(60*,2221)", "1950");
    row("red ink on both sides", 2024, 5, "本年本月现金流入(6603)", "11.25");
    row("payment", 2024, 5, "本年本月现金流出(2202)", "5000");
    row("fee of two vouchers", 2024, 5, "本年本月流出(6603)", "30");
    row("red receipt turned back", 2024, 5, "CASHOUT_THIS_YM(1122)", "200");
    row("red receipt is no inflow", 2024, 5, "CASHIN_THIS_YM(1122)", "0");
    row("advance with a line of no amount", 2024, 5, "本年本月现金流出(1221)", "600");
    row("the line of no amount", 2024, 5, "本年本月现金流出(660202)", "0");
    row("its parent", 2024, 5, "本年本月现金流出(6602)", "0");
    row("red credit of sales", 2024, 5, "本年本月现金流出(6001)", "31.25");
    row("no money line", 2024, 5, "本年本月现金流出(2211)", "0");
    row("transfer: bank as counter, out", 2024, 5, "本年本月现金流出(100202)", "1000");
    row("transfer: bank as counter, in", 2024, 5, "本年本月现金流入(100202)", "0");
    row("every account in", 2024, 5, "本年本月现金流入()", "3160");
    row("every account out", 2024, 5, "本年本月现金流出()", "7060");
    row("a star alone", 2024, 5, "本年本月现金流入(6001,*,2221)", "3160");
    row("all others in", 2024, 5, "本年本月现金流入(1122,1221,2202,2211,2221,4001,6001,6101,6602,6603,8001)",
        "1961.25");
    row("all others out", 2024, 5, "本年本月现金流出(1122,1221,2202,2211,2221,4001,6001,6101,6602,6603,8001)",
        "5861.25");
    row("June is after the month", 2024, 5, "本年本月现金流入(6001)+本年累计现金流入(6001)", "3856.66");
    row("12 January to May", 2024, 5, "现金流入(6001)", "2053.33");
    row("12 in English", 2024, 5, "CASHIN(6001)", "2053.33");
    row("13 this year", 2024, 5, "本年一月至本月现金流入(1122)", "2000");
    row("14 this quarter", 2024, 5, "本年本季度现金流入(1122)", "0");
    row("14 this quarter's sales", 2024, 5, "本年本季现金流入(6001)", "2053.33");
    row("16 last month", 2024, 5, "本年上月现金流入(6001)", "250");
    row("16 last month out", 2024, 5, "CASHOUT_THIS_YM0(2211)", "3000");
    row("16 in January", 2024, 1, "本年上月现金流入(6001)", "80");
    row("16 out in January", 2024, 1, "本年上月现金流出(2211)", "250");
    row("21 last year's May", 2024, 5, "上年本月现金流入(6001)", "700");
    row("21 out", 2024, 5, "CASHOUT_LAST_YM(6603)", "5");
    row("22 last year's range", 2024, 5, "上年同期现金流入(6001)", "800");
    row("22 out", 2024, 5, "上年起止月现金流出(2202)", "400");
    row("23 last year to May", 2024, 5, "上年一月至本月流入(6001)", "800");
    row("24 last year's quarter", 2024, 5, "上年本季度现金流入(6001)", "700");
    row("24 out", 2024, 5, "上年本季流出(2202)", "400");
    row("25 last year", 2024, 5, "上年全年现金流入(6001)", "880");
    row("25 receivables", 2024, 5, "CASHIN_LAST_Y(1122)", "50");
    row("25 out", 2024, 5, "上年全年现金流出(2211)", "250");
    row("a name without a function", 2024, 5, "IN(6001)", "");
    row("another", 2024, 5, "本年累计流入(6001)", "");
    row("a code that is none", 2024, 5, "本年本月现金流入(6001#)", "函数计算出错！");
    row("in arithmetic", 2024, 5, "本年本月现金流入(6001)-本年本月现金流出(6001)", "1772.08");
  }
  void cashFlows() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, formula);
    QFETCH(QString, value);
    QCOMPARE(valueIn(CashSettings(year, month), formula), value);
  }

  void accountFlows_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("sales into the bank", 2024, 5, "本年本月科目流动(6001,100201)", "1537.85");
    row("into the parent", 2024, 5, "本月科目流动(6001,1002)", "1537.85");
    row("into cash, red ink as it stands", 2024, 5, "FLOW_THIS_YM(6001,1001)", "234.24");
    row("payment", 2024, 5, "本年本月科目流动(100202,2202)", "5000");
    row("the other way", 2024, 5, "本年本月科目流动(2202,100202)", "0");
    row("an account below the row's", 2024, 5, "本年本月科目流动(10020201,2202)", "5000");
    row("a trailing star", 2024, 5, "本年本月科目流动(1002*,2202)", "5000");
    row("no credited account", 2024, 5, "本年本月科目流动(,2202)", "0");
    row("no debited account", 2024, 5, "本年本月科目流动(100202)", "0");
    row("red receipt", 2024, 5, "本年本月科目流动(1122,100201)", "-200");
    row("12 January to May", 2024, 5, "科目流动(1122,100201)", "1800");
    row("13 this year", 2024, 5, "本年累计科目流动(1122,100201)", "1800");
    row("14 this quarter", 2024, 5, "本年本季度科目流动(1122,100201)", "-200");
    row("21 last year's May", 2024, 5, "上年本月科目流动(6001,100201)", "700");
    row("22 last year's range", 2024, 5, "上年同期科目流动(6001,1001)", "100");
    row("23 last year to May", 2024, 5, "上年一月至本月科目流动(6001,1001)", "100");
    row("24 last year's quarter", 2024, 5, "上年本季科目流动(100202,2202)", "400");
    row("25 last year", 2024, 5, "FLOW_LAST_Y(1122,100201)", "50");
    row("a code that is none", 2024, 5, "本年本月科目流动(贷:6001,100201)", "函数计算出错！");
  }
  void accountFlows() { cashFlows(); }

  // The net credits of an account with every voucher that has a line on the
  // "profit" account left out. May: 6001 credits 1000 (1), 800 (7), 250 (8)
  // and -50 (9); 6603 debits 10 (2), 100 (7), -30 (9); 1122 credits -200
  // (3), debits 200 (8, with 6001) and 15 (10, the last voucher, alone).
  void profitLossNets_data() {
    FormulaColumns();
    const auto row = FormulaRow;
    row("no voucher has the profit account", 2024, 5, "本年本月损益净额(4001,6001)", "2000");
    row("red ink nets", 2024, 5, "本月损益净额(4001,6603)", "-80");
    row("vouchers with the profit account left out", 2024, 5, "PL_THIS_YM(2221,6001)", "750");
    row("several profit accounts", 2024, 5, "本年本月损益净额(1001或2221,6603)", "-10");
    row("the last voucher stands alone", 2024, 5, "本年本月损益净额(6001,1122)", "-215");
    row("the account is the profit account", 2024, 5, "本年本月损益净额(1122,1122)", "0");
    row("an account with no lines", 2024, 5, "本年本月损益净额(4001,660201)", "0");
    row("a parent", 2024, 5, "本年本月损益净额(4001,6602)", "-800");
    row("no account", 2024, 5, "本年本月损益净额(4001,)", "0");
    row("12 January to May", 2024, 5, "损益净额(4001,6001)", "2500");
    row("13 this year", 2024, 5, "本年累计损益净额(4001,6001)", "2500");
    row("14 this quarter", 2024, 5, "本年本季度损益净额(4001,6001)", "2500");
    row("14 last quarter", 2024, 3, "本年本季损益净额(4001,6001)", "0");
    row("21 last year's May", 2024, 5, "上年本月损益净额(4001,6001)", "700");
    row("22 last year's range", 2024, 5, "上年同期损益净额(4001,6001)", "800");
    row("23 last year to May", 2024, 5, "上年一月至本月损益净额(4001,6001)", "800");
    row("24 last year's quarter", 2024, 5, "上年本季度损益净额(4001,6001)", "700");
    row("25 last year", 2024, 5, "PL_LAST_Y(4001,6001)", "880");
    row("25 last year, a voucher left out", 2024, 5, "上年全年损益净额(1001,6001)", "700");
    row("no profit account", 2024, 5, "本年本月损益净额(,6001)", "函数计算出错！");
    row("a code that is none", 2024, 5, "本年本月损益净额(本年利润,6001)", "函数计算出错！");
  }
  void profitLossNets() { cashFlows(); }

  // The budget lines of a set under the government rules stay out of the
  // vouchers the flows walk, but not out of the net movements.
  void budgetLines_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("otherSet");
    QTest::addColumn<QString>("government");
    auto row = [](const char* name, const char* formula, const char* other, const char* gov) {
      QTest::newRow(name) << QString::fromUtf8(formula) << QString::fromUtf8(other) << QString::fromUtf8(gov);
    };
    row("sales with budget lines", "现金流入(6001)", "2053.33", "2303.33");
    row("budget income", "本年累计现金流入(6101)", "250", "0");
    row("budget balance", "本年累计现金流出(8001)", "0", "0");
    row("flow of budget income", "本年累计科目流动(6101,100201)", "250", "0");
    row("flow of sales", "本年累计科目流动(6001,100201)", "1787.85", "2037.85");
    row("net of budget income", "本年累计损益净额(4001,6101)", "500", "500");
    row("this month has no budget line", "本年本月现金流入(6001)", "1803.33", "1803.33");
  }
  void budgetLines() {
    QFETCH(QString, formula);
    QFETCH(QString, otherSet);
    QFETCH(QString, government);
    QCOMPARE(valueIn(CashSettings(2024, 5, false), formula), otherSet);
    QCOMPARE(valueIn(CashSettings(2024, 5, true), formula), government);
  }

  void monthRange_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    auto row = [](const char* name, int from, int to, const char* formula, const char* value) {
      QTest::newRow(name) << from << to << QString::fromUtf8(formula) << QString::fromUtf8(value);
    };
    row("March to April", 3, 4, "现金流入(6001)", "250");
    row("March to April receivables", 3, 4, "CASHIN_THIS_YM1M2(1122)", "2000");
    row("last year's March to April", 3, 4, "上年同期现金流出(2202)", "400");
    row("last year's, nothing in", 3, 4, "上年同期现金流入(6001)", "0");
    row("account flow", 3, 4, "科目流动(1122,100201)", "2000");
    row("0 to 0", 0, 0, "现金流入(6001)", "0");
    row("0 to 0 last year", 0, 0, "上年起止月流入(6001)", "0");
    row("0 to 0 flow", 0, 0, "FLOW_LAST_YM1M2(6001,1001)", "0");
    row("0 to 0 leaves the month alone", 0, 0, "本年本月现金流入(6001)", "1803.33");
  }
  void monthRange() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, formula);
    QFETCH(QString, value);
    FormulaSettings s = CashSettings(2024, 5);
    s.rangeFrom = from;
    s.rangeTo = to;
    QCOMPARE(valueIn(s, formula), value);
  }

  // Inflows less outflows over every other account are what the money
  // accounts gained, in the month and from January, with and without the
  // budget lines.
  void inflowsLessOutflowsAreTheMoneyChange_data() {
    QTest::addColumn<bool>("government");
    QTest::addColumn<QString>("flows");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("value");
    const QString others = QString::fromLatin1(kAllOthers);
    auto row = [&](const char* name, bool gov, const char* in, const char* out, const char* change,
                   const char* value) {
      QTest::newRow(name) << gov
                          << QString::fromUtf8(in) + QLatin1Char('(') + others + QStringLiteral(")-") +
                                 QString::fromUtf8(out) + QLatin1Char('(') + others + QLatin1Char(')')
                          << QString::fromUtf8(change) << QString::fromUtf8(value);
    };
    row("the month", false, "本年本月现金流入", "本年本月现金流出",
        "cw(1001,6)+cw(1002,6)-cw(1001,13)-cw(1002,13)", "-3900");
    row("from January", false, "本年累计现金流入", "本年累计现金流出",
        "cw(1001,6)+cw(1002,6)-cw(1001,1)-cw(1002,1)", "-4400");
    row("from January, government rules", true, "本年累计现金流入", "本年累计现金流出",
        "cw(1001,6)+cw(1002,6)-cw(1001,1)-cw(1002,1)", "-4400");
    row("last year", false, "上年全年现金流入", "上年全年现金流出",
        "cw(1001,1)+cw(1002,1)-cw(1001,7)-cw(1002,7)", "275");
  }
  void inflowsLessOutflowsAreTheMoneyChange() {
    QFETCH(bool, government);
    QFETCH(QString, flows);
    QFETCH(QString, change);
    QFETCH(QString, value);
    OpenContext ctx(CashSettings(2024, 5, government));
    QCOMPARE(Evaluated(*ctx, change), value);
    QCOMPARE(Evaluated(*ctx, flows), value);
  }

  // The flows take a voucher as the lines of one year, month and number
  // wherever the rows lie.
  void rowOrderDoesNotMatter() {
    FormulaContext ctx(std::make_unique<ByAccountSource>(db()));
    ctx.SetContext(CashSettings(2024, 5));
    ctx.OpenCwCache();
    ctx.OpenCashFlowCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("1803.33"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流出(1122)")), QStringLiteral("200"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流出(6001)")), QStringLiteral("31.25"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月科目流动(6001,100201)")), QStringLiteral("1537.85"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("上年全年现金流入(6001)")), QStringLiteral("880"));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(") + QString::fromLatin1(kAllOthers) +
                                QStringLiteral(")-本年本月现金流出(") + QString::fromLatin1(kAllOthers) +
                                QLatin1Char(')')),
             QStringLiteral("-3900"));
  }

  // The tables the flows walk come out the same, field by field, whether
  // the rows stream from the database in its order or come as a list in
  // another: this year's and last year's, the cash flows' and every
  // voucher's.
  void tablesAlikeInAnyRowOrder() {
    OpenContext streamed(CashSettings(2024, 5));
    FormulaContext listed(std::make_unique<ByAccountSource>(db()));
    listed.SetContext(CashSettings(2024, 5));
    listed.OpenCashFlowCache();
    for (const bool lastYear : {false, true}) {
      for (const bool every : {false, true}) {
        const VoucherTable& a =
            every ? streamed->accountFlowVouchers(lastYear) : streamed->flowVouchers(lastYear);
        const VoucherTable& b = every ? listed.accountFlowVouchers(lastYear) : listed.flowVouchers(lastYear);
        QVERIFY(a.ok && b.ok);
        QVERIFY(!a.vouchers.empty());
        QCOMPARE(a.accounts, b.accounts);
        QCOMPARE(a.accountRows, b.accountRows);
        QCOMPARE(a.rows.size(), b.rows.size());
        for (size_t i = 0; i < a.rows.size(); ++i) {
          const FlowRow &x = a.rows[i], &y = b.rows[i];
          QCOMPARE(x.key, y.key);
          QCOMPARE(x.account, y.account);
          QCOMPARE(x.voucher, y.voucher);
          QCOMPARE(x.debit, y.debit);
          QCOMPARE(x.credit, y.credit);
          QCOMPARE(x.money, y.money);
          QCOMPARE(x.inflowCents, y.inflowCents);
          QCOMPARE(x.outflowCents, y.outflowCents);
        }
        QCOMPARE(a.vouchers.size(), b.vouchers.size());
        for (size_t v = 0; v < a.vouchers.size(); ++v) {
          const FlowVoucher &x = a.vouchers[v], &y = b.vouchers[v];
          QCOMPARE(x.month, y.month);
          QCOMPARE(x.begin, y.begin);
          QCOMPARE(x.end, y.end);
          QCOMPARE(x.money, y.money);
          QVERIFY(x.debits == y.debits);
          if (v > 0) QVERIFY(a.vouchers[v - 1].month <= x.month);
        }
        QCOMPARE(a.accountMonths.size(), b.accountMonths.size());
        for (size_t k = 0; k < a.accountMonths.size(); ++k) {
          QCOMPARE(a.accountMonths[k].size(), b.accountMonths[k].size());
          for (size_t m = 0; m < a.accountMonths[k].size(); ++m) {
            const AccountMonthFlow &x = a.accountMonths[k][m], &y = b.accountMonths[k][m];
            QCOMPARE(x.month, y.month);
            QVERIFY(x.inflowCents == y.inflowCents && x.outflowCents == y.outflowCents);
            QVERIFY(x.debit == y.debit && x.credit == y.credit);
          }
        }
      }
    }
  }

  // Codes that begin alike take only their own sums: 10011 is not 1001's
  // money, 1001 as a prefix takes 10011, and an account flow matches a
  // code either way (10011 and 100111 reach the rows of 1001, 10012 only
  // those of 1001).
  void lookalikeCodes_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    auto row = [](const char* formula, const char* value) {
      QTest::newRow(formula) << QString::fromUtf8(formula) << QString::fromUtf8(value);
    };
    row("本年本月现金流入(10011)", "200");
    row("本年本月现金流入(1001)", "200");
    row("本年本月现金流入(1002)", "100");
    row("本年本月现金流入(100111)", "0");
    row("本年本月现金流入(10011,1001)", "200");
    row("本年本月现金流出(10011)", "50");
    row("本年累计现金流入(10011)", "270");
    row("本年本月现金流入()", "300");
    row("本年本月科目流动(10011,1001)", "250");
    row("本年本月科目流动(100111,1001)", "250");
    row("本年本月科目流动(10012,1001)", "50");
    row("本年本月科目流动(1002,1001)", "100");
    row("本年本月科目流动(1001,1002)", "0");
    row("本年累计科目流动(10011,1001)", "320");
    row("本年本月损益净额(4103,10011)", "150");
    row("本年本月损益净额(4103,1001)", "-100");
    row("本年本月损益净额(4103,10012)", "0");
    row("本年累计损益净额(4103,10011)", "220");
    row("本年本月损益净额(10011,1002)", "0");
    row("本年本月损益净额(10011,1001)", "0");
  }
  void lookalikeCodes() {
    QFETCH(QString, formula);
    QFETCH(QString, value);
    FormulaContext ctx(std::make_unique<LookalikeSource>(db()));
    ctx.SetContext(CashSettings(2024, 5));
    ctx.OpenCwCache();
    ctx.OpenCashFlowCache();
    QCOMPARE(Evaluated(ctx, formula), value);
  }

  // Without money accounts there are no cash flows; account flows go on.
  void noMoneyAccounts() {
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET hb=0")));
    {
      OpenContext ctx(CashSettings(2024, 5));
      QVERIFY(ctx->moneyAccounts().isEmpty());
      QCOMPARE(Evaluated(*ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("0"));
      QCOMPARE(Evaluated(*ctx, QStringLiteral("本年本月科目流动(6001,100201)")), QStringLiteral("1537.85"));
    }
    QVERIFY(ExecSql(db(),
                    QStringLiteral("UPDATE kjkmGL SET hb=-1 WHERE dm IN ('1001','1002','100201','100202')")));
    OpenContext ctx(CashSettings(2024, 5));
    QCOMPARE(ctx->moneyAccounts(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002"),
                                                QStringLiteral("100201"), QStringLiteral("100202")}));
  }

  // A closed cash-flow cache answers nothing; a reopening sees vouchers
  // written since the last one.
  void cacheLifetime() {
    FormulaContext ctx;
    ctx.SetContext(CashSettings(2024, 5));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("0"));
    ctx.OpenCashFlowCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("1803.33"));
    QVERIFY(
        ExecSql(db(), QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                                     "fzdm1, jfJE) VALUES (2024, 5, 31, 11, 1, '1001', 0, 0, 10)")));
    QVERIFY(
        ExecSql(db(), QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                                     "fzdm1, dfJE) VALUES (2024, 5, 31, 11, 2, '6001', 0, 0, 10)")));
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("1803.33"));
    ctx.OpenCashFlowCache();
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月现金流入(6001)")), QStringLiteral("1813.33"));
    ctx.CloseCashFlowCache();
    QVERIFY(ctx.moneyAccounts().isEmpty());
    QCOMPARE(Evaluated(ctx, QStringLiteral("本年本月科目流动(6001,1001)")), QStringLiteral("0"));
    QVERIFY(ExecSql(db(), QStringLiteral("DELETE FROM pzGL WHERE [year]=2024 AND [month]=5 AND pzh=11")));
  }

  // Each counter-account draws a whole-cent share of a voucher's money, and
  // the shares add up to what the money accounts moved: the lines of a
  // cash-flow statement end on the money balance. Vouchers of August 2024,
  // "account side amount" per line; the three shares of a third go to the
  // largest remainders, the first account on a tie.
  void sharesAddUpToTheMoney_data() {
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("money a third of the debits")
        << QStringLiteral("1001 D 10;6602 D 20;1122 C 10;2221 C 10;6001 C 10")
        << QStringList{QStringLiteral("本年本月现金流入(1122)"), QStringLiteral("本年本月现金流入(2221)"),
                       QStringLiteral("本年本月现金流入(6001)")}
        << QStringList{QStringLiteral("3.34"), QStringLiteral("3.33"), QStringLiteral("3.33")};
    QTest::newRow("money a third of the credits, paid out")
        << QStringLiteral("1001 C 10;6001 C 20;1122 D 10;2221 D 10;6603 D 10")
        << QStringList{QStringLiteral("本年本月现金流出(1122)"), QStringLiteral("本年本月现金流出(2221)"),
                       QStringLiteral("本年本月现金流出(6603)")}
        << QStringList{QStringLiteral("3.34"), QStringLiteral("3.33"), QStringLiteral("3.33")};
    QTest::newRow("larger remainder wins")
        << QStringLiteral("100201 D 1;6602 D 2;1122 C 1;2221 C 2")
        << QStringList{QStringLiteral("本年本月现金流入(1122)"), QStringLiteral("本年本月现金流入(2221)")}
        << QStringList{QStringLiteral("0.33"), QStringLiteral("0.67")};
    QTest::newRow("money on both sides")
        << QStringLiteral("1001 D 10;100201 C 5;6602 D 5;1122 C 7;2221 C 3")
        << QStringList{QStringLiteral("本年本月现金流入(1122)"), QStringLiteral("本年本月现金流入(2221)"),
                       QStringLiteral("本年本月现金流出(6602)")}
        << QStringList{QStringLiteral("4.67"), QStringLiteral("2"), QStringLiteral("1.67")};
  }
  void sharesAddUpToTheMoney() {
    QFETCH(QString, lines);
    QFETCH(QStringList, formulas);
    QFETCH(QStringList, values);
    QVERIFY(writeAugust(lines));
    {
      OpenContext ctx(CashSettings(2024, 8));
      for (int i = 0; i < formulas.size(); ++i) QCOMPARE(Evaluated(*ctx, formulas[i]), values[i]);
      // One call per account, as the lines of a statement are.
      QString flows;
      for (const QString& a : QString::fromLatin1(kAllOthers).split(QLatin1Char(',')))
        flows += QStringLiteral("+本年本月现金流入(%1)-本年本月现金流出(%1)").arg(a);
      QCOMPARE(Evaluated(*ctx, flows),
               Evaluated(*ctx, QStringLiteral("cw(1001,6)+cw(1002,6)-cw(1001,13)-cw(1002,13)")));
    }
    QVERIFY(ExecSql(db(), QStringLiteral("DELETE FROM pzGL WHERE [year]=2024 AND [month]=8")));
  }

  // Amounts far beyond any book's: the shares of a voucher within 64 bits
  // of cents add up wider over a month; a voucher beyond them, or an amount
  // that is no figure at all, fails the year's flows instead of giving a
  // figure that wrapped around.
  void hugeAmounts_data() {
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    const QString sale = QStringLiteral("1001 D 60000000000000000;6001 C 60000000000000000");
    QTest::newRow("two sales of a month, past 64 bits together")
        << sale + QLatin1Char('|') + sale << QStringLiteral("本年本月现金流入(6001)/1000000000000000")
        << QStringLiteral("120");
    QTest::newRow("one voucher just within 64 bits")
        << QStringLiteral("1001 D 90000000000000000;6001 C 90000000000000000")
        << QStringLiteral("本年本月现金流入(6001)/1000000000000000") << QStringLiteral("90");
    QTest::newRow("one voucher's credits past 64 bits")
        << QStringLiteral(
               "1001 D 50000000000000000;6602 D 50000000000000000;6001 C 50000000000000000;"
               "2221 C 50000000000000000")
        << QStringLiteral("本年本月现金流入(6001)") << QStringLiteral("函数计算出错！");
    QTest::newRow("an amount past any figure")
        << QStringLiteral("1001 D 1e300;6001 C 1e300") << QStringLiteral("本年本月现金流入(6001)")
        << QStringLiteral("函数计算出错！");
    QTest::newRow("a huge voucher fails the other flows of its year too")
        << sale + QStringLiteral("|1001 D 1e300;6001 C 1e300") << QStringLiteral("本年本月现金流出(6001)")
        << QStringLiteral("函数计算出错！");
  }
  void hugeAmounts() {
    QFETCH(QString, lines);
    QFETCH(QString, formula);
    QFETCH(QString, value);
    QVERIFY(writeAugust(lines));
    QCOMPARE(valueIn(CashSettings(2024, 8), formula), value);
    QVERIFY(ExecSql(db(), QStringLiteral("DELETE FROM pzGL WHERE [year]=2024 AND [month]=8")));
  }

  void tooManyCounterAccounts() {
    QStringList codes;
    for (int i = 0; i < 100; ++i) codes << QStringLiteral("6001");
    const QString hundred =
        QStringLiteral("本年本月现金流入(") + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    QCOMPARE(valueIn(CashSettings(2024, 5), hundred), QStringLiteral("1803.33"));
    codes << QStringLiteral("6001");
    const QString more =
        QStringLiteral("本年本月现金流入(") + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    QCOMPARE(valueIn(CashSettings(2024, 5), more), QStringLiteral("函数计算出错！"));
  }
};

QTEST_GUILESS_MAIN(TstCashFlows)
#include "tst_cashflows.moc"
