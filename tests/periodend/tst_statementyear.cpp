// Every shipped report template through a year of the period end on a small
// set of its system: each month money comes in on an income account and
// goes out on an expense account that the system's carry-forwards close,
// and January to December run, January and December with their report
// workbooks. None of the
// statement checks (balance sheet totals, closing cash, the result against
// the carry-forwards), the stale-code check or the closing-account check
// may fire on a template as shipped.

#include <QTest>
#include <tuple>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "tests/data/SeedCsv.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/periodend/PeriodEndSteps.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

using namespace periodsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QString CodeRule(int system) {
  const seedcsv::Table t =
      seedcsv::parseCsv(templatesheets::readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/zdGL0.csv")));
  for (const QStringList& r : t.rows)
    if (r[0].toInt() == system) return r[4];  // kjgs
  return {};
}

// A leaf of the category without items, preferring one a carry-forward lists.
QString Leaf(const QString& db, const QString& where) {
  const QString leaves = s("select k.dm as v from kjkmGL as k where k.mj=True and k.sx=0 and ") + where;
  QStringList found = column(db, leaves + s(" and k.dm in (select fromKjdm from pzAutoDyGL2) order by k.dm"));
  if (found.isEmpty()) found = column(db, leaves + s(" order by k.dm"));
  return found.value(0);
}

// The messages of the checks under test.
const QStringList kChecks = {s("本月报表中以下数字对不上"), s("年末仍有余额，本年的结果没有转到应去的科目"),
                             s("报表定义中以下公式用到的会计科目代码在会计科目表中已不存在"),
                             s("无法核对本月报表"), s("无法检查结转科目的年末余额")};

}  // namespace

class TstStatementYear : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void templatesQuietThroughAYear_data() {
    QTest::addColumn<int>("system");
    for (const TemplateWorkbook& wb : templatesheets::Sources().workbooks)
      if (wb.file.startsWith(QLatin1String("bbdy_zd"))) QTest::newRow(qPrintable(wb.file)) << wb.system;
  }
  void templatesQuietThroughAYear() {
    QFETCH(int, system);
    InstallFixture install;
    QVERIFY(install.isValid());
    NewAccountSet input = SeedSetInput(s("账套"), CodeRule(system));
    input.zdbh = system;
    input.zdLX = system == 41 ? 1 : 0;
    input.systemEntry = QString::number(system);
    const QString db = MakePeriodEndSetFrom(install, input);
    QVERIFY(!db.isEmpty());
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;

    const QString money =
        column(db, s("select dm as v from kjkmGL where mj=True and hb=True order by dm")).value(0);
    // A system without income and expense accounts (a balance sheet alone)
    // moves its money against a credit and a debit account of another kind.
    QString income = Leaf(db, s("k.lb=3"));
    if (income.isEmpty()) income = Leaf(db, s("k.fx=1"));
    QString expense = Leaf(db, s("k.lb=5"));
    if (expense.isEmpty()) expense = Leaf(db, s("k.fx=0 and k.hb=False"));
    QVERIFY2(!money.isEmpty() && !income.isEmpty() && !expense.isEmpty(),
             qPrintable(money + income + expense));
    QStringList sql;
    auto line = [&](int month, int pzh, int order, const QString& code, const QString& debit,
                    const QString& credit) {
      sql << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) "
               "SELECT 2026,%1,10,%2,%3,'业务',dm,sx,%4,%5,False,'张会计' FROM kjkmGL WHERE dm='%6'")
                 .arg(month)
                 .arg(pzh)
                 .arg(order)
                 .arg(debit, credit, code);
    };
    for (int m = 1; m <= 12; ++m) {
      const QString in = QString::number(1000 + 10 * m) + s(".25");
      line(m, 1, 1, money, in, s("0"));
      line(m, 1, 2, income, s("0"), in);
      line(m, 2, 1, expense, s("300.40"), s("0"));
      line(m, 2, 2, money, s("0"), s("300.40"));
    }
    QVERIFY(ExecSqlBatch(db, sql, {}, s("fixture failed")));

    // January and December with their workbooks (the month's and the year's
    // columns, the year end's closings), the months between without.
    ScriptedResponder r;
    for (const auto& [from, to, reports] : {std::tuple{1, 1, true}, {2, 11, false}, {12, 12, true}}) {
      const QStringList memo = periodEnd(from, to, reports);
      for (const QString& check : kChecks)
        QVERIFY2(memo.filter(check).isEmpty(), qPrintable(memo.join(u'\n')));
    }
  }
};

QTEST_MAIN(TstStatementYear)
#include "tst_statementyear.moc"
