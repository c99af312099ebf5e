// What the carry-forwards moved into a statement's profit accounts, worked
// out both ways on small ledgers of a set of system 51: from the open
// formula context a fill read (its month sums and the profit accounts'
// vouchers) and from a read of the year's lines. Each column gives the same
// figure to the cent both ways, and the figure worked by hand: a month, a
// quarter and the year so far; carry-forwards not run, run in an earlier
// month only, leaving income open, pointed at other accounts; a period
// reaching before the set's start; a profit account the chart lacks;
// profit accounts of the budget side; an adjustment account left open;
// amounts whose sums are inexact in binary; a red-ink reversal. The same
// again on the month's workbook filled from the set's shipped definition,
// through the context the fill used. Where the context gives the figures,
// it reads no voucher line again: they stay the same after the year's lines
// are deleted.

#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/sheets/Workbook.h"
#include "reports/FormulaContext.h"
#include "reports/ReportWorkbook.h"
#include "reports/StatementChecks.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A voucher of 2026: month, number and its lines "account|debit|credit".
struct Voucher {
  int month;
  int pzh;
  QStringList lines;
};

// A column asked: the profit accounts (joined by ","), its first and last
// month, and the figure by hand ("none": cannot be told, "elsewhere":
// carried into other accounts).
struct Column {
  QString profit;
  int first;
  int last;
  QString expected;
};

struct LedgerCase {
  int startMonth = 1;
  int month = 1;  // the report month
  QStringList chartChanges;
  QList<Voucher> vouchers;
  QList<Column> columns;
  bool fromContext = true;  // the context gives every column
};

bool Book(const QString& db, const QList<Voucher>& vouchers) {
  QStringList sql;
  for (const Voucher& v : vouchers) {
    int order = 0;
    for (const QString& line : v.lines) {
      const QStringList f = line.split(u'|');
      sql << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) "
               "VALUES (2026,%1,10,%2,%3,'业务','%4',0,%5,%6,False,'张会计')")
                 .arg(v.month)
                 .arg(v.pzh)
                 .arg(++order)
                 .arg(f[0], f[1], f[2]);
    }
  }
  return ExecSqlBatch(db, sql, {}, s("fixture failed"));
}

QString Figure(const std::optional<double>& v) {
  if (!v) return s("none");
  if (std::isnan(*v)) return s("elsewhere");
  return QString::number(*v, 'f', 2);
}

// A month of trade: sales of 5,000 into the bank, an office cost of 300 and
// goods sold at cost 2,000.
QList<Voucher> Trade(int month, int from) {
  return {{month, from, {s("1002|5000|0"), s("5001|0|5000")}},
          {month, from + 1, {s("5602001|300|0"), s("1002|0|300")}},
          {month, from + 2, {s("5401|2000|0"), s("1405|0|2000")}}};
}

// Its carry-forwards into the account: income in one voucher, expenses in
// another.
QList<Voucher> CarryTrade(int month, int from, const QString& into = s("3103")) {
  return {{month, from, {s("5001|5000|0"), into + s("|0|5000")}},
          {month, from + 1, {into + s("|2300|0"), s("5602001|0|300"), s("5401|0|2000")}}};
}

QList<LedgerCase> Cases() {
  QList<LedgerCase> out;
  {
    LedgerCase c;  // a month carried
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4);
    c.columns = {{s("3103"), 1, 1, s("2700.00")}, {s("3103,3104"), 1, 1, s("2700.00")}};
    out << c;
  }
  {
    LedgerCase c;  // a quarter: each month carried, a later month's lines beside
    c.month = 3;
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4) + Trade(2, 1) + CarryTrade(2, 4) + Trade(3, 1) +
                 CarryTrade(3, 4) + Trade(4, 1) + CarryTrade(4, 4);
    c.columns = {{s("3103"), 3, 3, s("2700.00")}, {s("3103"), 1, 3, s("8100.00")}};
    out << c;
  }
  {
    LedgerCase c;  // not run in the last month: a quiet month, a month left open
    c.month = 3;
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4) + Trade(2, 1) + CarryTrade(2, 4) +
                 QList<Voucher>{{3, 1, {s("1405|100|0"), s("1002|0|100")}}};
    c.columns = {{s("3103"), 3, 3, s("none")}, {s("3103"), 1, 3, s("none")}, {s("3103"), 2, 2, s("2700.00")}};
    out << c;
  }
  {
    LedgerCase c;  // income left open
    c.vouchers = Trade(1, 1) + QList<Voucher>{{1, 4, {s("5001|4000|0"), s("3103|0|4000")}}};
    c.columns = {{s("3103"), 1, 1, s("none")}};
    out << c;
  }
  {
    LedgerCase c;  // not run at all
    c.vouchers = Trade(1, 1);
    c.columns = {{s("3103"), 1, 1, s("none")}};
    out << c;
  }
  {
    LedgerCase c;  // carried into other accounts: told from the month's single lines
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4, s("3104"));
    c.columns = {{s("3103"), 1, 1, s("elsewhere")}, {s("3104"), 1, 1, s("2700.00")}};
    c.fromContext = false;
    out << c;
  }
  {
    LedgerCase c;  // a red-ink reversal of the month's only sale, nothing carried
    c.vouchers = {{1, 1, {s("1002|100|0"), s("5001|0|100")}}, {1, 2, {s("1002|-100|0"), s("5001|0|-100")}}};
    c.columns = {{s("3103"), 1, 1, s("elsewhere")}};
    c.fromContext = false;
    out << c;
  }
  {
    LedgerCase c;  // a set started in March: the year so far reaches before it
    c.startMonth = 3;
    c.month = 3;
    c.vouchers = Trade(3, 1) + CarryTrade(3, 4);
    c.columns = {{s("3103"), 1, 3, s("none")}, {s("3103"), 3, 3, s("2700.00")}};
    out << c;
  }
  {
    LedgerCase c;  // a profit account the chart lacks
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4);
    c.columns = {{s("3199"), 1, 1, s("none")}, {s("3103,3199"), 1, 1, s("none")}};
    out << c;
  }
  {
    LedgerCase c;  // profit accounts of the budget side take budget income and expense only
    c.chartChanges = {s("UPDATE kjkmGL SET lb=8 WHERE dm='3104'"),
                      s("UPDATE kjkmGL SET lb=13 WHERE dm='5711'"),
                      s("UPDATE kjkmGL SET lb=15 WHERE dm='5801'")};
    c.vouchers = Trade(1, 1) + QList<Voucher>{{1, 4, {s("1002|800|0"), s("5711|0|800")}},
                                              {1, 5, {s("5801|200|0"), s("1002|0|200")}},
                                              {1, 6, {s("5711|800|0"), s("3104|0|800")}},
                                              {1, 7, {s("3104|200|0"), s("5801|0|200")}}};
    c.columns = {{s("3104"), 1, 1, s("600.00")}, {s("3103"), 1, 1, s("none")}};
    out << c;
  }
  {
    LedgerCase c;  // an adjustment of earlier years is closed by hand, not carried
    c.chartChanges = {s("UPDATE kjkmGL SET mc='以前年度损益调整' WHERE dm='5711'")};
    c.vouchers = Trade(1, 1) + CarryTrade(1, 4) + QList<Voucher>{{1, 6, {s("5711|100|0"), s("1002|0|100")}}};
    c.columns = {{s("3103"), 1, 1, s("2700.00")}};
    out << c;
  }
  {
    LedgerCase c;  // cents whose sums binary fractions cannot hold exactly
    c.vouchers = {
        {1, 1, {s("1002|0.1|0"), s("5001|0|0.1")}},
        {1, 2, {s("1002|0.2|0"), s("5001|0|0.2")}},
        {1, 3, {s("1002|0.7|0"), s("5001|0|0.7")}},
        {1, 4, {s("5602001|0.33|0"), s("1002|0|0.33")}},
        {1, 5, {s("5001|0.1|0"), s("5001|0.2|0"), s("5001|0.7|0"), s("3103|0|0.67"), s("5602001|0|0.33")}}};
    c.columns = {{s("3103"), 1, 1, s("0.67")}};
    out << c;
  }
  return out;
}

// A context open on the set's month as the period end opens it, reading
// through db.
std::unique_ptr<FormulaContext> OpenContext(const QString& dbName, const jetdb::ConnectionPtr& db, int month,
                                            int startMonth) {
  auto ctx = std::make_unique<FormulaContext>(std::make_unique<DatabaseLedgerSource>(dbName, db));
  FormulaSettings settings;
  settings.dbName = dbName;
  settings.year = 2026;
  settings.month = month;
  settings.rangeTo = month;
  settings.beginYear = 2026;
  settings.beginMonth = startMonth;
  ctx->SetContext(settings);
  ctx->OpenCwCache();
  ctx->OpenAuxItemCache();
  ctx->OpenCashFlowCache();
  return ctx;
}

jetdb::ConnectionPtr OpenSet(const QString& dbName) {
  const QString path = DbFilePath(dbName);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

// The checks of a filled workbook with every figure they were given, as
// "profit first-last: figure" lines, then the faults.
QStringList Checked(const sheets::Workbook& filled, int month, const CarriedIntoProfit& carried) {
  QStringList out;
  const CarriedIntoProfit recorded = [&](const QStringList& profit, int first, int last) {
    const std::optional<double> v = carried(profit, first, last);
    out << profit.join(u',') + QStringLiteral(" %1-%2: ").arg(first).arg(last) + Figure(v);
    return v;
  };
  return out + StatementCheckFaults(filled, month, recorded);
}

}  // namespace

class TstCarriedFromLedger : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void bothWays_data() {
    QTest::addColumn<int>("index");
    const char* names[] = {"a month carried",
                           "a quarter and the year so far",
                           "not run in the last month",
                           "income left open",
                           "not run at all",
                           "carried elsewhere",
                           "a red-ink reversal",
                           "before the set's start",
                           "a profit account the chart lacks",
                           "budget profit accounts",
                           "an adjustment left open",
                           "inexact cents"};
    const int count = int(Cases().size());
    QCOMPARE(int(std::size(names)), count);
    for (int i = 0; i < count; ++i) QTest::newRow(names[i]) << i;
  }
  void bothWays() {
    QFETCH(int, index);
    const LedgerCase c = Cases().at(index);
    InstallFixture install;
    QVERIFY(install.isValid());
    const QString dbName = MakePeriodEndSetFrom(install, SeedSetInput(s("商贸"), s("433333"), c.startMonth));
    QVERIFY(!dbName.isEmpty());
    for (const QString& sql : c.chartChanges) QVERIFY(ExecSql(dbName, sql));
    QVERIFY(Book(dbName, c.vouchers));

    const jetdb::ConnectionPtr db = OpenSet(dbName);
    const std::unique_ptr<FormulaContext> ctx = OpenContext(dbName, db, c.month, c.startMonth);

    const CarriedIntoProfit full = CarriedFromLedgerOn(db, 2026, c.month, 2026, c.startMonth);
    const CarriedIntoProfit shared = CarriedFromLedgerOn(db, 2026, c.month, 2026, c.startMonth, ctx.get());
    QStringList figures;
    for (const Column& col : c.columns) {
      const QStringList profit = col.profit.split(u',');
      const QString named = col.profit + QStringLiteral(" %1-%2: ").arg(col.first).arg(col.last);
      const QString fromLines = Figure(full(profit, col.first, col.last));
      QCOMPARE(named + Figure(shared(profit, col.first, col.last)), named + fromLines);
      QCOMPARE(named + fromLines, named + col.expected);
      figures << fromLines;
    }
    if (!c.fromContext) return;
    // The lines gone, a check on the same context still gives the same.
    QVERIFY(ExecSql(dbName, s("DELETE FROM pzGL")));
    const CarriedIntoProfit again = CarriedFromLedgerOn(db, 2026, c.month, 2026, c.startMonth, ctx.get());
    for (int i = 0; i < c.columns.size(); ++i) {
      const Column& col = c.columns[i];
      QCOMPARE(Figure(again(col.profit.split(u','), col.first, col.last)), figures[i]);
    }
  }

  // The shipped definition's statements filled for the month: the checks
  // are given the same figures both ways, and name the same differences.
  void filledWorkbook_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("into");  // the carry-forwards' account, none: not run
    QTest::addColumn<bool>("fromContext");
    QTest::newRow("carried") << 1 << s("3103") << true;
    QTest::newRow("a quarter carried") << 3 << s("3103") << true;
    QTest::newRow("not run") << 2 << QString() << true;
    QTest::newRow("carried elsewhere") << 1 << s("3104") << false;
  }
  void filledWorkbook() {
    QFETCH(int, month);
    QFETCH(QString, into);
    QFETCH(bool, fromContext);
    InstallFixture install;
    QVERIFY(install.isValid());
    const QString dbName = MakePeriodEndSet(install);
    QVERIFY(!dbName.isEmpty());
    QList<Voucher> vouchers;
    for (int m = 1; m <= month; ++m) {
      vouchers += Trade(m, 1);
      if (!into.isEmpty()) vouchers += CarryTrade(m, 4, into);
    }
    QVERIFY(Book(dbName, vouchers));
    const jetdb::ConnectionPtr db = OpenSet(dbName);
    const std::unique_ptr<FormulaContext> ctx = OpenContext(dbName, db, month, 1);
    const QString target = install.path(s("报表/filled.xlsx"));
    const ReportFillResult r = FillReportWorkbook(
        *ctx, SysDataDir + ReportDefinitionFileName(setId(s("商贸"))), target, ReportSheets::All);
    QVERIFY2(r.filled(), qPrintable(r.error));
    sheets::Workbook book;
    QVERIFY(book.open(target));
    const QStringList full = Checked(book, month, CarriedFromLedgerOn(db, 2026, month, 2026, 1));
    QVERIFY(!full.filter(QStringLiteral(": ")).isEmpty());
    QCOMPARE(Checked(book, month, CarriedFromLedgerOn(db, 2026, month, 2026, 1, ctx.get())), full);
    if (!fromContext) return;
    QVERIFY(ExecSql(dbName, s("DELETE FROM pzGL")));
    QCOMPARE(Checked(book, month, CarriedFromLedgerOn(db, 2026, month, 2026, 1, ctx.get())), full);
  }
};

QTEST_GUILESS_MAIN(TstCarriedFromLedger)
#include "tst_carriedfromledger.moc"
