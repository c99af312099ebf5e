// A year closed by the period-end window on a fresh set of each system
// whose closing goes into several fund balances (行政单位, 事业单位,
// 中小学校, 县级以上工会): a small year of vouchers on the income and
// expenditure accounts, then January to December in one run. Every month
// closes without an error, next year opens without income or expenditure,
// the receiving accounts hold the figures worked out by hand, and the
// balance sheet balances at the end of the year and at the start of the next.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "periodend/widgets/MyPzQm.h"
#include "platform/sheets/Workbook.h"
#include "reports/FormulaContext.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/periodend/PeriodEndSteps.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

using namespace templatesheets;

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");

// One voucher of 2026: its month and its lines "account|debit|credit",
// an item of the set's project items may follow by name ("|办公费").
struct Voucher {
  int month;
  QStringList lines;
};

// A system's year: the code rule, the opening balances of 2026 (account →
// amount on its own side), the vouchers, and next year's openings worked
// out by hand (every account that holds one, amount on its own side).
struct SystemYear {
  int system;
  QString codeRule;
  QMap<QString, QString> openings;
  QList<Voucher> vouchers;
  QMap<QString, QString> nextYear;
};

bool Cents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

double Number(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return std::nan("");
  const double v = q->isEmpty() ? 0 : q->field(0).asFloat();
  CloseQuery(q, true);
  return v;
}

// The account's kind and normal side in the set's chart.
bool ChartRow(const QString& db, const QString& code, int* sx, int* fx) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select sx,fx from kjkmGL where dm=") + SqlQuoted(code))) return false;
  const bool found = !q->isEmpty();
  if (found) {
    *sx = int(q->fieldByName(QStringLiteral("sx")).asInteger());
    *fx = int(q->fieldByName(QStringLiteral("fx")).asInteger());
  }
  CloseQuery(q, true);
  return found;
}

// Writes the openings and the vouchers of a year into the set.
bool WriteYear(const QString& db, const SystemYear& year) {
  QStringList sql;
  for (auto it = year.openings.cbegin(); it != year.openings.cend(); ++it) {
    int sx = 0, fx = 0;
    if (!ChartRow(db, it.key(), &sx, &fx)) return false;
    sql << QStringLiteral(
               "INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'%1',0,%2,%3,%3)")
               .arg(it.key())
               .arg(sx)
               .arg(it.value());
  }
  int number[13] = {};
  for (const Voucher& v : year.vouchers) {
    const int pzh = ++number[v.month];
    int order = 0;
    for (const QString& line : v.lines) {
      const QStringList f = line.split(u'|');
      int sx = 0, fx = 0;
      if (!ChartRow(db, f[0], &sx, &fx)) return false;
      long long item = 0;
      if (f.size() > 3) {
        item = qRound64(Number(db, QStringLiteral("select id from fzkmGL where mc=") + SqlQuoted(f[3])));
        if (item <= 0) return false;
      }
      sql << QStringLiteral(
                 "INSERT INTO pzGL "
                 "([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,IsAuto,zdRen) "
                 "VALUES (2026,%1,15,%2,%3,'%4','%5',%6,%7,%8,%9,False,'张会计')")
                 .arg(v.month)
                 .arg(pzh)
                 .arg(++order)
                 .arg(s("收支"), f[0])
                 .arg(sx)
                 .arg(item)
                 .arg(f[1], f[2]);
    }
  }
  return ExecSqlBatch(db, sql, {}, s("fixture failed"));
}

// ---- the balance sheet of the set's report definition ----

// The balance sheet of the system's workbook: where its two totals differ
// (or are missing or 0) in any of its columns.
QStringList Unbalanced(const QString& file, int system, const TemplateSource& source) {
  for (const TemplateWorkbook& wb : source.workbooks) {
    if (wb.system != system || !wb.file.startsWith(QLatin1String("bbdy_zd"))) continue;
    for (const TemplateSheetRef& ref : wb.sheets) {
      const TemplateStatement& st = source.statements[ref.statement];
      if (st.title != s("资产负债表")) continue;
      sheets::Workbook book;
      if (!book.open(file) || !book.sheet(ref.name)) return {ref.name + QStringLiteral(" not found")};
      QString totals[2];
      for (const TemplateLine& l : st.lines)
        if (!l.number.isEmpty()) totals[l.side] = l.label.trimmed();
      for (QString& label : totals)
        while (label.startsWith(QChar(0x3000))) label.remove(0, 1);
      const QMap<QString, double> got = LabelledAmounts(book.sheet(ref.name), st.sides);
      QStringList faults;
      for (const QString& column : ref.columns) {
        const QString header = column.section(u':', 0, 0).trimmed();
        const double left = got.value(totals[0] + u'|' + header, std::nan(""));
        const double right = got.value(totals[1] + u'|' + header, std::nan(""));
        if (std::isnan(left) || std::isnan(right))
          faults << header + QStringLiteral(" missing");
        else if (left == 0)
          faults << header + QStringLiteral(" totals 0");
        else if (!Cents(left, right))
          faults << header + QStringLiteral(" %1 against %2").arg(left, 0, 'f', 2).arg(right, 0, 'f', 2);
      }
      return faults;
    }
  }
  return {QStringLiteral("no balance sheet")};
}

// Fills the set's report definition for the month into the installation.
QString Fill(const InstallFixture& install, const QString& db, int setId, int year, int month,
             const QString& name) {
  FormulaContext ctx;
  FormulaSettings st;
  st.dbName = db;
  st.year = year;
  st.month = month;
  st.rangeTo = month;
  st.beginYear = 2026;
  st.beginMonth = 1;
  st.unitName = s("澄川市第一单位");
  ctx.SetContext(st);
  ctx.OpenCwCache();
  ctx.OpenAuxItemCache();
  ctx.OpenCashFlowCache();
  const ReportFillResult r = FillReportWorkbook(ctx, SysDataDir + ReportDefinitionFileName(setId),
                                                install.path(name), ReportSheets::All);
  if (!r.filled()) return name + QStringLiteral(" not filled: ") + r.error;
  if (r.counts.failed) return name + QStringLiteral(": %1 failed formulas").arg(r.counts.failed);
  return {};
}

// ---- the years ----

// 行政单位: the basic appropriation into 人员经费 (the chart does not split
// it), each expenditure into the detail of its kind, project money into the
// project balances, 其他收入 and the other funds' basic spending into 非项目结余.
SystemYear Administration() {
  return {
      24,
      s("42222222"),
      {{s("1002"), s("50000.00")}, {s("310102"), s("50000.00")}},
      {{1, {s("1002|40000.00|0"), s("400101|0|40000.00")}},
       {1, {s("5001010101|25000.25|0|基本工资"), s("1002|0|25000.25")}},
       {2, {s("5001010102|6300.70|0|办公费"), s("1002|0|6300.70")}},
       {3, {s("1002|15000.00|0"), s("400102|0|15000.00|办公费")}},
       {3, {s("50010102|14250.00|0|办公费"), s("1002|0|14250.00")}},
       {5, {s("1002|2345.67|0"), s("4011|0|2345.67")}},
       {5, {s("5001020101|800.00|0|基本工资"), s("5001020102|400.40|0|办公费"), s("1002|0|1200.40")}},
       {6, {s("50010202|1000.00|0|印刷费"), s("5101|600.00|0"), s("1002|0|1600.00")}},
       // A refund: the month ends with a credit balance on an expenditure.
       {8, {s("1002|300.70|0"), s("5001010102|0|300.70|办公费")}},
       {12, {s("1002|38000.00|0"), s("400101|0|38000.00")}},
       {12, {s("5001010101|30000.00|0|基本工资"), s("5001010102|9000.00|0|办公费"), s("1002|0|39000.00")}}},
      {{s("1002"), s("58295.02")},
       {s("30010101"), s("22999.75")},
       {s("30010102"), s("-15000.00")},
       {s("300102"), s("750.00")},
       {s("310101"), s("-1000.00")},
       {s("310102"), s("50545.27")}}};
}

// 事业单位: monthly into 财政补助结转, 非财政补助结转, 事业结余 and 经营结余;
// in December 事业结余 through 非财政补助结余分配 into 事业基金, while the
// year's operating loss stays in 经营结余.
SystemYear Institution() {
  return {25,
          s("42222222"),
          {{s("1002"), s("50000.00")}, {s("3001"), s("50000.00")}},
          {{1, {s("1002|30000.00|0"), s("40010101|0|30000.00")}},
           {1, {s("50010101|18500.50|0|基本工资"), s("1002|0|18500.50")}},
           {3, {s("1002|8000.00|0"), s("40010102|0|8000.00")}},
           {3, {s("1002|12000.00|0"), s("400102|0|12000.00|办公费")}},
           {3, {s("50010201|9876.54|0|办公费"), s("1002|0|9876.54")}},
           {4, {s("1002|6543.21|0"), s("4101|0|6543.21")}},
           {4, {s("5401|123.45|0"), s("1002|0|123.45")}},
           {6, {s("50010102|2000.00|0|印刷费"), s("5101|500.00|0"), s("1002|0|2500.00")}},
           {7, {s("1002|3000.00|0"), s("4401|0|3000.00")}},
           {7, {s("5301|1200.00|0"), s("1002|0|1200.00")}},
           {9, {s("50010202|700.00|0|印刷费"), s("1002|0|700.00")}},
           {10, {s("1002|80.08|0"), s("4501|0|80.08")}},
           // A refund: the month ends with a credit balance on an expenditure.
           {11, {s("1002|150.00|0"), s("50010203|0|150.00|办公费")}},
           {12, {s("1002|31000.00|0"), s("40010101|0|30000.00"), s("4101|0|1000.00")}},
           {12, {s("50010101|31000.00|0|基本工资"), s("5301|2600.00|0"), s("1002|0|33600.00")}}},
          {{s("1002"), s("74272.80")},
           {s("3001"), s("55149.84")},
           {s("33010101"), s("10499.50")},
           {s("33010102"), s("8000.00")},
           {s("330102"), s("2123.46")},
           {s("3401"), s("-700.00")},
           {s("3403"), s("-800.00")}}};
}

// 中小学校: as a 事业单位 on the school chart, with an operating surplus
// that goes to 事业基金 with the year's 事业结余.
SystemYear School() {
  return {28,
          s("42222222"),
          {{s("1002"), s("30000.00")}, {s("3001"), s("30000.00")}},
          {{1, {s("1002|20000.00|0"), s("400101|0|20000.00")}},
           {1, {s("50010101|15500.55|0|基本工资"), s("1002|0|15500.55")}},
           {3, {s("1002|5000.00|0"), s("400102|0|5000.00|办公费")}},
           {3, {s("50010201|4000.00|0|办公费"), s("1002|0|4000.00")}},
           {4, {s("1002|4210.00|0"), s("4101|0|3210.00"), s("4201|0|1000.00")}},
           {4, {s("50010102|900.10|0|印刷费"), s("1002|0|900.10")}},
           {6, {s("1002|2000.00|0"), s("4401|0|2000.00")}},
           {6, {s("5301|800.00|0"), s("1002|0|800.00")}},
           {9, {s("50010202|300.00|0|印刷费"), s("1002|0|300.00")}},
           {10, {s("5201|250.00|0"), s("5401|45.45|0"), s("1002|0|295.45")}},
           {10, {s("1002|100.00|0"), s("4301|0|100.00")}},
           {11, {s("1002|12.34|0"), s("4501|0|12.34")}},
           {11, {s("50010203|600.00|0|办公费"), s("1002|0|600.00")}},
           // A refund in December itself: the closing month ends with a credit
           // balance on an expenditure.
           {12, {s("1002|100.00|0"), s("50010203|0|100.00|办公费")}},
           {12, {s("1002|20000.00|0"), s("400101|0|20000.00")}},
           {12, {s("50010101|21000.00|0|基本工资"), s("1002|0|21000.00")}}},
          {{s("1002"), s("38026.24")},
           {s("3001"), s("33826.79")},
           {s("330101"), s("3499.45")},
           {s("330102"), s("1000.00")},
           {s("3401"), s("-300.00")}}};
}

// 县级以上工会: the special grant into 工会资金结转, the appropriation into
// 财政拨款结转, the other incomes and every expenditure into 工会资金结余;
// in December each 本年收支结转 into its 累计 account.
SystemYear Union() {
  return {39,
          s("32222222"),
          {{s("102"), s("25000.00")}, {s("32205"), s("20000.00")}, {s("341"), s("5000.00")}},
          {{1, {s("102|15200.00|0"), s("401|0|3200.00"), s("402|0|12000.00")}},
           {2, {s("102|5000.00|0"), s("40302|0|5000.00")}},
           {2, {s("50101|1200.00|0"), s("102|0|1200.00")}},
           {3, {s("102|14000.00|0"), s("404010101|0|10000.00"), s("404010102|0|4000.00")}},
           {3, {s("50601|9500.50|0"), s("102|0|9500.50")}},
           {6, {s("102|6000.00|0"), s("4040102|0|6000.00")}},
           {6, {s("50702|4500.00|0"), s("102|0|4500.00")}},
           {7, {s("341|1000.00|0"), s("411|0|1000.00")}},
           {9, {s("102|35.60|0"), s("408|0|35.60")}},
           {9, {s("50405|2000.00|0"), s("102|0|2000.00")}},
           {11, {s("521|500.00|0"), s("341|0|500.00")}},
           {12, {s("50102|6800.00|0"), s("102|0|6800.00")}},
           // A refund in December itself.
           {12, {s("102|200.50|0"), s("50601|0|200.50")}}},
          {{s("102"), s("41435.60")},
           {s("32104"), s("5000.00")},
           {s("32205"), s("11935.60")},
           {s("33104"), s("20000.00")},
           {s("341"), s("4500.00")}}};
}

}  // namespace

class TstYearCloseSystems : public QObject {
  Q_OBJECT

  TemplateSource m_source;

 private Q_SLOTS:
  void initTestCase() { m_source = Sources(); }

  void yearCloses_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("24 行政单位") << 0;
    QTest::newRow("25 事业单位") << 1;
    QTest::newRow("28 中小学校") << 2;
    QTest::newRow("39 工会（县级）") << 3;
  }
  void yearCloses() {
    QFETCH(int, which);
    const SystemYear year = QList<SystemYear>{Administration(), Institution(), School(), Union()}.at(which);

    InstallFixture install;
    QVERIFY(install.isValid());
    StartOnInstallation(install);
    const QString reports = install.path(s("报表"));
    QVERIFY(QDir().mkpath(reports));
    ReportDir = reports + QLatin1Char('/');
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;

    ScriptedResponder r;
    NewAccountSet input = SeedSetInput(s("单位"), year.codeRule);
    input.dwmc = s("澄川市第一单位");
    input.zdbh = year.system;
    input.systemEntry = QString::number(year.system);
    input.templateFile = QStringLiteral("bbdy_zd%1.xlsx").arg(year.system);
    const CreateResult created = CreateAccountSet(input);
    QVERIFY2(created.outcome == CreateOutcome::Created, qPrintable(created.message));
    const QString db = created.dbname;
    QVERIFY(WriteYear(db, year));

    // Every month closes, without an error anywhere in the run.
    const QStringList memo = periodsteps::periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));
    QCOMPARE(bookMonth(s("单位")), s("2027.1"));

    // Next year opens with the hand-worked balances and nothing else: no
    // income or expenditure, the closing accounts emptied.
    DbQuery q;
    QVERIFY(OpenQuery(q, db,
                      s("select y.kjdm, sum(y.JE) as je, max(k.lb) as lb from yeGL as y, kjkmGL as k "
                        "where (y.kjdm=k.dm) and (y.[year]=2027) group by y.kjdm order by y.kjdm")));
    QMap<QString, QString> got;
    for (q->first(); !q->eof(); q->next()) {
      const double je = q->fieldByName(QStringLiteral("je")).asFloat();
      if (std::llround(je * 100) == 0) continue;
      const int lb = int(q->fieldByName(QStringLiteral("lb")).asInteger());
      QVERIFY2(lb != 3 && lb != 5, qPrintable(q->fieldByName(QStringLiteral("kjdm")).asString()));
      got.insert(q->fieldByName(QStringLiteral("kjdm")).asString(), QString::number(je, 'f', 2));
    }
    CloseQuery(q, true);
    QCOMPARE(got, year.nextYear);

    // The balance sheet balances at the year's end and the next year's start.
    const int id = setId(s("单位"));
    QCOMPARE(Fill(install, db, id, 2026, 12, s("年末.xlsx")), QString());
    QStringList faults = Unbalanced(install.path(s("年末.xlsx")), year.system, m_source);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(Fill(install, db, id, 2027, 1, s("年初.xlsx")), QString());
    faults = Unbalanced(install.path(s("年初.xlsx")), year.system, m_source);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }
};

QTEST_MAIN(TstYearCloseSystems)
#include "tst_yearclosesystems.moc"
