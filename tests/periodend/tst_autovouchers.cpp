// The month's automatic vouchers: when a definition is due, the numbering
// after the manual vouchers, the custom, carry-forward and offset classes
// against hand-worked vouchers, and a rerun replacing only what a run wrote.

#include <QtTest>

#include "foundation/MyIniFile.h"
#include "foundation/MyStrUtils.h"
#include "periodend/AutoVoucherDefs.h"
#include "periodend/AutoVoucherGen.h"
#include "tests/periodend/AutoVoucherFixture.h"
#include "tests/support/InstallFixture.h"

using autofix::s;

namespace {

// A head row of the definitions table.
QString Head(int bh, const char* lb, const char* zy0, const QString& rest = QString()) {
  return QStringLiteral("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0%1) VALUES (%2, %2, '%3', '%4'%5)")
      .arg(rest.isEmpty() ? QString() : QStringLiteral(", ") + rest.section(QLatin1Char('='), 0, 0))
      .arg(bh)
      .arg(QString::fromUtf8(lb), QString::fromUtf8(zy0),
           rest.isEmpty() ? QString() : QStringLiteral(", ") + rest.section(QLatin1Char('='), 1));
}

// A custom line: account, debit and credit formulas (NULL when empty).
QString Custom(int bh, int xh, const char* kjdm, const char* jf, const char* df, qint64 item = 0) {
  auto text = [](const char* t) {
    return *t ? QStringLiteral("'") + QString::fromUtf8(t) + QStringLiteral("'") : QStringLiteral("NULL");
  };
  return QStringLiteral(
             "INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_zy1, zdy_Kjdm, zdy_Fzdm1, zdy_jfje, zdy_dfje) "
             "VALUES (%1, "
             "%2, '', '%3', %4, %5, %6)")
      .arg(bh)
      .arg(xh)
      .arg(QString::fromUtf8(kjdm))
      .arg(item)
      .arg(text(jf), text(df));
}

QString From(int bh, const char* kjdm) {
  return QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm) VALUES (%1, '%2')")
      .arg(bh)
      .arg(QString::fromUtf8(kjdm));
}

bool ExecAll(const QString& db, const QStringList& sql) {
  return ExecSqlBatch(db, sql, {}, QStringLiteral("failed"));
}

// Sum over the month's balances of the leaf accounts, debit balances
// positive: zero when the trial balance balances.
double TrialBalanceDifference(const QString& db, int year, int month) {
  double d = 0;
  for (const QString& r : autofix::Rows(
           db, QStringLiteral("select kjfx, YE from JDY_YM_Kmmx1"),
           {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)})) {
    const QStringList f = r.split(QLatin1Char('|'));
    d += f.value(0) == QLatin1String("0") ? f.value(1).toDouble() : -f.value(1).toDouble();
  }
  return RoundToDecimals(d, 2);
}

}  // namespace

class TestAutoVouchers : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void dueTable_data();
  void dueTable();
  void carryForwardOfATradingMonth();
  void shippedDefinitionsOfSystem51_data();
  void shippedDefinitionsOfSystem51();
  void rerunReplacesOnlyAutomaticLines();
  void numbersFollowTheLastManualVoucher();
  void monthWithoutManualVouchers();
  void timingNotes();
  void customFormulas();
  void unbalancedCustomVoucherIsNotBooked();
  void laterDefinitionsSeeEarlierVouchers();
  void carryForwardByMovementAndOpening();
  void carryForwardIntoAnAccountWithItems();
  void formulaTexts();
  void offsetOfTwoAccounts();
  void codesReachStatementsAsValues();
  void failureIsReported();
  void accountsThatDoNotFit_data();
  void accountsThatDoNotFit();
};

void TestAutoVouchers::dueTable_data() {
  QTest::addColumn<int>("iWhen");
  QTest::addColumn<QList<int>>("interval");  // beginY, beginM, endY, endM
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("due");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  const int due = int(AutoVoucherDue::Due), out = int(AutoVoucherDue::OutsideInterval),
            quarter = int(AutoVoucherDue::QuarterEndOnly), year = int(AutoVoucherDue::YearEndOnly),
            paused = int(AutoVoucherDue::Paused);
  const QString begin = s("开始"), ever = s("永久");
  QTest::newRow("always") << 0 << QList<int>{0, 0, 0, 0} << 2024 << 2 << due << begin << ever;
  QTest::newRow("quarter end in March") << 1 << QList<int>{0, 0, 0, 0} << 2024 << 3 << due << begin << ever;
  QTest::newRow("quarter end in February")
      << 1 << QList<int>{0, 0, 0, 0} << 2024 << 2 << quarter << begin << ever;
  QTest::newRow("year end in December") << 2 << QList<int>{0, 0, 0, 0} << 2024 << 12 << due << begin << ever;
  QTest::newRow("year end in November") << 2 << QList<int>{0, 0, 0, 0} << 2024 << 11 << year << begin << ever;
  QTest::newRow("paused") << 3 << QList<int>{0, 0, 0, 0} << 2024 << 12 << paused << begin << ever;
  QTest::newRow("before its interval")
      << 0 << QList<int>{2024, 3, 0, 0} << 2024 << 2 << out << QStringLiteral("2024.3") << ever;
  QTest::newRow("first month of its interval")
      << 0 << QList<int>{2024, 3, 0, 0} << 2024 << 3 << due << QStringLiteral("2024.3") << ever;
  QTest::newRow("end month 0 is December") << 0 << QList<int>{2019, 1, 2021, 0} << 2021 << 12 << due
                                           << QStringLiteral("2019.1") << QStringLiteral("2021.12");
  QTest::newRow("after its interval") << 0 << QList<int>{2019, 1, 2021, 0} << 2022 << 1 << out
                                      << QStringLiteral("2019.1") << QStringLiteral("2021.12");
  QTest::newRow("interval before timing")
      << 3 << QList<int>{2025, 1, 0, 0} << 2024 << 12 << out << QStringLiteral("2025.1") << ever;
  QTest::newRow("end 9999 shows as for ever")
      << 0 << QList<int>{0, 0, 9999, 12} << 2024 << 6 << due << begin << ever;
}

void TestAutoVouchers::dueTable() {
  QFETCH(int, iWhen);
  QFETCH(QList<int>, interval);
  QFETCH(int, year);
  QFETCH(int, month);
  QFETCH(int, due);
  QFETCH(QString, from);
  QFETCH(QString, to);
  AutoVoucherHead h;
  h.iWhen = iWhen;
  h.beginY = interval[0];
  h.beginM = interval[1];
  h.endY = interval[2];
  h.endM = interval[3];
  QCOMPARE(int(AutoVoucherDueIn(h, year, month)), due);
  QCOMPARE(AutoVoucherIntervalFrom(h), from);
  QCOMPARE(AutoVoucherIntervalTo(h), to);
}

void TestAutoVouchers::carryForwardOfATradingMonth() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("periodend"), QStringLiteral("carryforward51.sql")));
  QCOMPARE(TrialBalanceDifference(set.db, 2026, 1), 0.0);

  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY2(r.ok, qPrintable(r.memo.join(QLatin1Char('\n'))));
  // By hand: income 12,000 to the credit of 本年利润; costs and expenses
  // 22,130 to its debit, 财务费用—利息费用 (interest received, a credit
  // balance of 150 on a debit-side account) carried as a negative credit.
  const QStringList expected{QStringLiteral("16/1 5001 D12000.00"),   QStringLiteral("16/2 3103 C12000.00"),
                             QStringLiteral("17/0 3103 D22130.00"),   QStringLiteral("17/1 5401 C7200.00"),
                             QStringLiteral("17/2 5403008 C30.00"),   QStringLiteral("17/3 5601001 C5000.00"),
                             QStringLiteral("17/4 5602002 C8000.00"), QStringLiteral("17/5 5602003 C1000.00"),
                             QStringLiteral("17/6 5602005 C800.00"),  QStringLiteral("17/7 5603001 C-150.00"),
                             QStringLiteral("17/8 5603003 C50.00"),   QStringLiteral("17/9 5711009 C200.00")};
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1), expected);
  // The columns every line carries.
  QCOMPARE(
      autofix::Rows(set.db,
                    QStringLiteral("select distinct day, fjs, zy, zdRen, shRen, jzRen, zgRen from pzGL where "
                                   "(IsAuto = True) and (pzh = 16)")),
      QStringList{s("31|0|结转本期收入|制单|审核|记账|主管")});

  // Afterwards every income, cost and expense account is zero, the trial
  // balance still balances and 本年利润 holds the month's loss.
  const QStringList profitAndLoss =
      autofix::Rows(set.db, QStringLiteral("select kjdm, YE from JDY_YM_Kmmx1 where (kjlb>=3) and (YE<>0)"),
                    {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QStringLiteral("1")});
  QVERIFY2(profitAndLoss.isEmpty(), qPrintable(profitAndLoss.join(QLatin1Char(' '))));
  QCOMPARE(TrialBalanceDifference(set.db, 2026, 1), 0.0);
  QCOMPARE(
      autofix::Rows(set.db, QStringLiteral("select YE from JDY_YM_Kmmx1 where kjdm='3103'"),
                    {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QStringLiteral("1")}),
      QStringList{QStringLiteral("-10130")});
}

void TestAutoVouchers::shippedDefinitionsOfSystem51_data() {
  QTest::addColumn<int>("month");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("profit");
  QTest::addColumn<QString>("retained");
  // The trading month in the set's first month, by hand: income to the
  // credit of 本年利润, positive costs and expenses to its debit, the credit
  // balance of 财务费用—利息费用 back from its credit side.
  const QStringList month{QStringLiteral("16/1 5001 D12000.00"),   QStringLiteral("16/2 3103 C12000.00"),
                          QStringLiteral("17/0 3103 D22280.00"),   QStringLiteral("17/1 5401 C7200.00"),
                          QStringLiteral("17/2 5403008 C30.00"),   QStringLiteral("17/3 5601001 C5000.00"),
                          QStringLiteral("17/4 5602002 C8000.00"), QStringLiteral("17/5 5602003 C1000.00"),
                          QStringLiteral("17/6 5602005 C800.00"),  QStringLiteral("17/7 5603003 C50.00"),
                          QStringLiteral("17/8 5711009 C200.00"),  QStringLiteral("18/1 5603001 D150.00"),
                          QStringLiteral("18/2 3103 C150.00")};
  QTest::newRow("January") << 1 << month << QStringLiteral("-10130") << QStringLiteral("25000");
  // In December the year's loss then goes from 本年利润 to 利润分配—未分配利润.
  QTest::newRow("December") << 12
                            << (QStringList(month) << QStringLiteral("19/0 3104005 D10130.00")
                                                   << QStringLiteral("19/1 3103 C10130.00"))
                            << QStringLiteral("0") << QStringLiteral("14870");
}

void TestAutoVouchers::shippedDefinitionsOfSystem51() {
  QFETCH(int, month);
  QFETCH(QStringList, expected);
  QFETCH(QString, profit);
  QFETCH(QString, retained);
  autofix::SetFixture set;
  QVERIFY(set.make(month, true));
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  if (month != 1) {
    const QString m = QString::number(month);
    QVERIFY(ExecAll(set.db, {QStringLiteral("UPDATE pzGL SET [month]=") + m,
                             QStringLiteral("UPDATE yeGL SET [month]=") + m}));
  }
  const autofix::MonthResult r = set.runMonth(2026, month);
  QVERIFY2(r.ok, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QCOMPARE(autofix::AutoLines(set.db, 2026, month), expected);
  const QStringList params{QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"),
                           QString::number(month)};
  const QStringList profitAndLoss = autofix::Rows(
      set.db, QStringLiteral("select kjdm, YE from JDY_YM_Kmmx1 where (kjlb>=3) and (YE<>0)"), params);
  QVERIFY2(profitAndLoss.isEmpty(), qPrintable(profitAndLoss.join(QLatin1Char(' '))));
  QCOMPARE(TrialBalanceDifference(set.db, 2026, month), 0.0);
  QCOMPARE(autofix::Rows(set.db, QStringLiteral("select YE from JDY_YM_Kmmx1 where kjdm='3103'"), params),
           QStringList{profit});
  QCOMPARE(autofix::Rows(set.db, QStringLiteral("select YE from JDY_YM_Kmmx1 where kjdm='3104005'"), params),
           QStringList{retained});
}

void TestAutoVouchers::rerunReplacesOnlyAutomaticLines() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("periodend"), QStringLiteral("carryforward51.sql")));
  const QString manualSql = QStringLiteral(
      "select id, pzh, XhinPzh, kjdm, jfJE, dfJE from pzGL where (IsAuto = False) "
      "order by id");
  const QStringList manual = autofix::Rows(set.db, manualSql);
  QVERIFY(set.runMonth(2026, 1).ok);
  const QStringList first = autofix::AutoLines(set.db, 2026, 1);
  QCOMPARE(first.size(), 12);
  // Another month's automatic line stays.
  QVERIFY(autofix::Exec(set.db,
                        QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, kjdm, jfJE, IsAuto) "
                                       "VALUES (2026, 2, 28, 1, '1001', 5, True)")));
  QVERIFY(set.runMonth(2026, 1).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1), first);
  QCOMPARE(autofix::Rows(set.db, manualSql), manual);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 2), QStringList{QStringLiteral("1/0 1001 D5.00")});
  // A run that is not committed leaves nothing behind.
  QVERIFY(autofix::Exec(set.db, QStringLiteral("DELETE * FROM pzGL WHERE IsAuto = True AND month = 1")));
  QVERIFY(set.runMonth(2026, 1, false).ok);
  QVERIFY(autofix::AutoLines(set.db, 2026, 1).isEmpty());
}

void TestAutoVouchers::numbersFollowTheLastManualVoucher() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(ExecAll(
      set.db,
      {Head(1, "0", "甲"), Custom(1, 1, "1001", "100", ""), Custom(1, 2, "1002", "", "100"),
       Head(2, "0", "乙"), Custom(2, 1, "1001", "?cw(5051,3)", ""), Custom(2, 2, "1002", "", "?cw(5051,3)"),
       Head(3, "0", "丙"), Custom(3, 1, "1001", "7", ""), Custom(3, 2, "1002", "", "7")}));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("16/1 1001 D100.00"), QStringLiteral("16/2 1002 C100.00"),
                        QStringLiteral("17/1 1001 D7.00"), QStringLiteral("17/2 1002 C7.00")}));
  QVERIFY(r.memo.contains(s("　　[乙] 生成后没有数据，故没有生成凭证。")));
  // Each number is one voucher's: no automatic voucher shares a manual number.
  QCOMPARE(autofix::Rows(set.db,
                         QStringLiteral("select count(*) from (select distinct pzh, IsAuto from pzGL where "
                                        "month=1) as t")),
           QStringList{QStringLiteral("17")});
}

void TestAutoVouchers::monthWithoutManualVouchers() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(ExecAll(set.db,
                  {Head(1, "0", "甲"), Custom(1, 1, "1001", "100", ""), Custom(1, 2, "1002", "", "100")}));
  // An old automatic line of the month goes either way.
  const QString old = QStringLiteral(
      "INSERT INTO pzGL ([year], [month], [day], pzh, kjdm, jfJE, IsAuto) VALUES (2026, "
      "3, 31, 4, '1001', 9, True)");
  QVERIFY(autofix::Exec(set.db, old));
  autofix::MonthResult r = set.runMonth(2026, 3);
  QVERIFY(r.ok);
  QCOMPARE(r.memo.value(0), s("　△提示：本期没有数据！（系统允许没有数据）"));
  QCOMPARE(autofix::AutoLines(set.db, 2026, 3),
           (QStringList{QStringLiteral("1/1 1001 D100.00"), QStringLiteral("1/2 1002 C100.00")}));

  QVERIFY(IniWriteString(IniFileName(), QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"),
                         QStringLiteral("1")));
  QVERIFY(autofix::Exec(set.db, old));
  r = set.runMonth(2026, 3);
  QVERIFY(r.ok);
  QCOMPARE(r.memo, (QStringList{s("　△提示：本期没有数据！（系统允许没有数据）"),
                                s("　△提示：你在[基础设置－自动凭证设置]里设了：无手工凭证时不生成自动凭证"),
                                s("　　　　　故本月不生成全部的自动凭证")}));
  QVERIFY(autofix::AutoLines(set.db, 2026, 3).isEmpty());
  QVERIFY(IniWriteString(IniFileName(), QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"),
                         QStringLiteral("0")));

  // No definitions at all.
  QVERIFY(autofix::Exec(set.db, QStringLiteral("DELETE * FROM pzAutoMcGL2")));
  r = set.runMonth(2026, 3);
  QVERIFY(r.ok);
  QVERIFY(r.memo.contains(s("　△提示：[基础设置－期末自动生成凭证设置]没有定义。")));
  QVERIFY(autofix::AutoLines(set.db, 2026, 3).isEmpty());
}

void TestAutoVouchers::timingNotes() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QStringList sql;
  // Four quarter-end definitions share one line; one year-end definition and
  // one paused one are named; one valid from March 2026 shows its interval.
  for (int bh = 1; bh <= 4; ++bh)
    sql << Head(bh, "0", QStringLiteral("季%1").arg(bh).toUtf8().constData(), QStringLiteral("iWhen=1"));
  sql << Head(5, "0", "年末", QStringLiteral("iWhen=2")) << Head(6, "0", "停", QStringLiteral("iWhen=3"))
      << Head(7, "0", "三月起", QStringLiteral("beginY, beginM=2026, 3")) << Head(8, "0", "空");
  QVERIFY(ExecAll(set.db, sql));
  const autofix::MonthResult r = set.runMonth(2026, 2);
  QVERIFY(r.ok);
  QCOMPARE(r.memo, (QStringList{s("　△提示：本期没有数据！（系统允许没有数据）"),
                                s("　△提示：一些自动生成的凭证被设置了季末才做，故本月没做。"),
                                s("　△提示：自动凭证 [年末]本月没做(年末才做)"),
                                s("　△提示：自动凭证 [停]本月没做(因设了暂停)"),
                                s("　△提示：自动凭证 [ 三月起 ]"), s("　　　　　的有效区间为(2026.3 ~ 永久)"),
                                s("　　　　　当前要处理的年月 (2026.2)不在其内，故没有生成。"),
                                s("  △提示：自动生成的凭证 [空] 没有定义内容！")}));
}

void TestAutoVouchers::customFormulas() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(ExecAll(
      set.db,
      {// A formula and the balancing amount.
       Head(1, "0", "收入转出"), Custom(1, 1, "5001", "？cw(5001,3)", ""), Custom(1, 2, "3103", "", "平衡数"),
       // A plain number beside a formula on the same line is that side's
       // amount: 500 debit and the month's 5601001 debits (5,000) credit.
       Head(2, "0", "数与公式"), Custom(2, 1, "5602005", "500", "?cw(5601001,2)"),
       Custom(2, 2, "1001", "?cw(5601001,2)", "500"),
       // A sequence cannot be a voucher amount.
       Head(3, "0", "序列公式"), Custom(3, 1, "1001", "?会计科目名称序列()", ""),
       Custom(3, 2, "1002", "", "平衡数"),
       // A formula that does not compute.
       Head(4, "0", "坏公式"), Custom(4, 1, "1001", "?cw(1001,6", ""), Custom(4, 2, "1002", "", "平衡数")}));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("16/1 5001 D12000.00"), QStringLiteral("16/2 3103 C12000.00"),
                        QStringLiteral("17/1 5602005 D500.00 C5000.00"),
                        QStringLiteral("17/2 1001 D5000.00 C500.00")}));
  for (const char* zy0 : {"序列公式", "坏公式"}) {
    const int at = r.memo.indexOf(s("　　[") + s(zy0) + s("] 错误，没有自动生成，"));
    QVERIFY2(at > 0, zy0);
    QCOMPARE(r.memo.value(at - 1), s("　▲错误："));
  }
}

void TestAutoVouchers::unbalancedCustomVoucherIsNotBooked() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(
      ExecAll(set.db, {Head(1, "0", "不平"), Custom(1, 1, "1001", "100", ""), Custom(1, 2, "1002", "", "90"),
                       Head(2, "0", "平"), Custom(2, 1, "1001", "1", ""), Custom(2, 2, "1002", "", "1")}));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  // Its lines are not booked and its number goes to the next voucher.
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("16/1 1001 D1.00"), QStringLiteral("16/2 1002 C1.00")}));
  const int at = r.memo.indexOf(s("　　[不平] 生成后借贷不平（借方 100.00，贷方 90.00），故没有生成凭证；"));
  QVERIFY2(at > 0, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QCOMPARE(r.memo.value(at - 1), s("　▲错误："));
}

void TestAutoVouchers::laterDefinitionsSeeEarlierVouchers() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("periodend"), QStringLiteral("carryforward51.sql")));
  // After both carry-forwards (written in the run's open transaction) the
  // profit account holds the loss and the income account nothing.
  QVERIFY(ExecAll(set.db, {Head(3, "0", "看利润"), Custom(3, 1, "1001", "?cw(3103,6)", ""),
                           Custom(3, 2, "1002", "", "平衡数"), Head(4, "0", "看收入"),
                           Custom(4, 1, "1001", "?cw(5001,6)", ""), Custom(4, 2, "1002", "", "平衡数")}));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(r.ok);
  const QStringList lines = autofix::AutoLines(set.db, 2026, 1);
  QCOMPARE(lines.mid(12),
           (QStringList{QStringLiteral("18/1 1001 D-10130.00"), QStringLiteral("18/2 1002 C-10130.00")}));
  QVERIFY(r.memo.contains(s("　　[看收入] 生成后没有数据，故没有生成凭证。")));
}

void TestAutoVouchers::carryForwardByMovementAndOpening() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // January's sales carried by their movements; February adds 3,000, and the
  // year's movements less January's carry-forward leave 3,000.
  QVERIFY(ExecAll(
      set.db,
      {Head(1, "2", "按发生额", QStringLiteral("toKjdm, toKjfx, toUseYe='3103', 1, 1")), From(1, "5001"),
       QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, dfJE) "
                      "VALUES (2026, 2, 3, 1, 1, '1001', 3000, 0)"),
       QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, dfJE) "
                      "VALUES (2026, 2, 3, 1, 2, '5001', 0, 3000)")}));
  QVERIFY(set.runMonth(2026, 1).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("16/1 5001 D12000.00"), QStringLiteral("16/2 3103 C12000.00")}));
  QVERIFY(set.runMonth(2026, 2).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 2),
           (QStringList{QStringLiteral("2/1 5001 D3000.00"), QStringLiteral("2/2 3103 C3000.00")}));

  // The previous month's balance: in the start month the recorded opening.
  QVERIFY(ExecAll(set.db,
                  {QStringLiteral("DELETE * FROM pzAutoMcGL2"), QStringLiteral("DELETE * FROM pzAutoDyGL2"),
                   Head(1, "2", "上月余额", QStringLiteral("toKjdm, toKjfx, toUseYe, bz='3103', 0, 2, '1'")),
                   From(1, "1001")}));
  QVERIFY(set.runMonth(2026, 1).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("16/0 3103 D5000.00"), QStringLiteral("16/1 1001 C5000.00")}));
  // In February January's closing cash: 5,000 − 800 + 2,260 − 200 − 5,000
  // (the carry of January just written) = 1,260.
  QVERIFY(set.runMonth(2026, 2).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 2),
           (QStringList{QStringLiteral("2/0 3103 D1260.00"), QStringLiteral("2/1 1001 C1260.00")}));
}

void TestAutoVouchers::offsetOfTwoAccounts() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // 乙 owes -2,000 on 应收账款 (an advance) and 700 on 预收账款.
  QVERIFY(autofix::Exec(
      set.db, QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                             "fzdm1, jfJE, dfJE) VALUES (2026, 1, 31, 16, 1, '2203', 7, 2, 0, 700)")));
  QVERIFY(autofix::Exec(
      set.db, QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, "
                             "fzdm1, jfJE, dfJE) VALUES (2026, 1, 31, 16, 2, '1001', 2, 0, 700, 0)")));
  struct Case {
    const char* name;
    int rule;
    const char* left;
    const char* right;
    QStringList lines;
  };
  const QList<Case> cases{
      // The negative side moves: 乙's -2,000 on 应收账款 goes to 预收账款.
      {"rule 0", 0, "1122", "2203", {"17/1 2203#2 D-2000.00", "17/2 1122#2 C-2000.00"}},
      // The smaller side moves, whichever account's row comes first.
      {"rule 1", 1, "1122", "2203", {"17/1 2203#2 D-2000.00", "17/2 1122#2 C-2000.00"}},
      {"rule 1, right account first", 1, "2203", "1122", {"17/1 2203#2 D-2000.00", "17/2 1122#2 C-2000.00"}},
      // Left to right only a negative balance: 预收账款's 700 stays.
      {"rule 2", 2, "2203", "1122", {}},
      // Left to right the whole balance: 700 from 预收账款 to 应收账款.
      {"rule 3", 3, "2203", "1122", {"17/1 2203#2 D700.00", "17/2 1122#2 C700.00"}},
  };
  for (const Case& c : cases) {
    QVERIFY(ExecAll(set.db, {QStringLiteral("DELETE * FROM pzAutoMcGL2"),
                             Head(1, "4", "对冲",
                                  QStringLiteral("km_sp, toKjdm, toKjfx='%1', '%2', %3")
                                      .arg(QString::fromUtf8(c.left), QString::fromUtf8(c.right))
                                      .arg(c.rule))}));
    QVERIFY(set.runMonth(2026, 1).ok);
    QCOMPARE(autofix::AutoLines(set.db, 2026, 1), c.lines);
  }
  // 预收账款 now -3,000 for 乙, below 应收账款's -2,000: the smaller balance
  // moves although the right account's row comes first.
  QVERIFY(ExecAll(
      set.db, {QStringLiteral(
                   "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE, dfJE) "
                   "VALUES (2026, 1, 31, 16, 3, '2203', 7, 2, 3700, 0)"),
               QStringLiteral(
                   "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, kjsx, fzdm1, jfJE, dfJE) "
                   "VALUES (2026, 1, 31, 16, 4, '1001', 2, 0, 0, 3700)"),
               QStringLiteral("DELETE * FROM pzAutoMcGL2"),
               Head(1, "4", "对冲", QStringLiteral("km_sp, toKjdm, toKjfx='2203', '1122', 1"))}));
  QVERIFY(set.runMonth(2026, 1).ok);
  QCOMPARE(autofix::AutoLines(set.db, 2026, 1),
           (QStringList{QStringLiteral("17/1 2203#2 D-3000.00"), QStringLiteral("17/2 1122#2 C-3000.00")}));
}

void TestAutoVouchers::carryForwardIntoAnAccountWithItems() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // 商品A ends January with 628 pieces worth 62,800; item 5 holds an
  // amount without a quantity, item 6 a negative amount.
  QVERIFY(ExecAll(
      set.db, {QStringLiteral("INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2026, "
                              "1, '1405', 5, 4, 300, 300)"),
               QStringLiteral("INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2026, "
                              "1, '1405', 6, 4, -50, -50)")}));
  struct Case {
    const char* bz;
    QStringList lines;
  };
  const QList<Case> cases{
      // Positive balances only; the receiving account carries items with
      // quantities, so each row gets its own line there, an amount without a
      // quantity as one piece at that amount.
      {"1",
       {"16/0 1403#4 D62800.00 q628@100", "16/0 1403#5 D300.00 q1@300", "16/1 1405#4 C62800.00 q628@100",
        "16/2 1405#5 C300.00 adj"}},
      {"2", {"16/0 1403#6 D-50.00 q1@-50", "16/1 1405#6 C-50.00 adj"}},
  };
  for (const Case& c : cases) {
    QVERIFY(ExecAll(
        set.db,
        {QStringLiteral("DELETE * FROM pzAutoMcGL2"), QStringLiteral("DELETE * FROM pzAutoDyGL2"),
         Head(1, "2", "转存货",
              QStringLiteral("toKjdm, toKjfx, toUseYe, bz='1403', 0, 0, '%1'").arg(QString::fromUtf8(c.bz))),
         From(1, "1405")}));
    QVERIFY(set.runMonth(2026, 1).ok);
    QCOMPARE(autofix::AutoLines(set.db, 2026, 1), c.lines);
  }
}

void TestAutoVouchers::formulaTexts() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  const QString path = DbFilePath(set.db);
  SelectDbPassword(path);
  FormulaContext formulas(
      std::make_unique<DatabaseLedgerSource>(set.db, jetdb::Connection::open(path, DbPassword)));
  FormulaSettings settings;
  settings.dbName = set.db;
  settings.year = 2026;
  settings.month = 1;
  settings.rangeTo = 1;
  settings.beginYear = 2026;
  settings.beginMonth = 1;
  formulas.SetContext(settings);
  formulas.OpenCwCache();
  formulas.OpenAuxItemCache();
  formulas.OpenCashFlowCache();
  const struct {
    QString text;
    double value;
    bool error;
  } cases[] = {
      {QStringLiteral("100"), 0, false},  // no "?": no formula
      {QStringLiteral(" ?cw(5001,3)/2 "), 6000, false},
      {s("？cw(5001,3)"), 12000, false},
      {QStringLiteral("?(1+2)*3"), 9, false},
      {QStringLiteral("?1/0"), 0, true},
      {s("?会计科目名称序列()"), 0, true},
      {QStringLiteral("?cw(5001,3"), 0, true},
      {QStringLiteral("?") + QString(1001, QLatin1Char('1')), 0, true},  // too long to be cut short
  };
  for (const auto& c : cases) {
    bool error = false;
    QCOMPARE(EvalAutoVoucherFormula(&formulas, c.text, error), c.value);
    QVERIFY2(error == c.error, qPrintable(c.text.left(20)));
  }
  bool error = false;
  EvalAutoVoucherFormula(nullptr, QStringLiteral("?1"), error);
  QVERIFY(error);
}

void TestAutoVouchers::codesReachStatementsAsValues() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // Codes that would change a statement pasted into it are only codes no
  // account has: each definition is refused naming the code, nothing is
  // generated and the run does not fail.
  const QString evil = QStringLiteral("5001') or ('1'='1");
  QVERIFY(ExecSqlBatch(
      set.db,
      {QStringLiteral(
           "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, toKjdm, toKjfx, toUseYe) VALUES (1, 1, '2', 'a', "
           "'3103', 1, 0)"),
       QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm) VALUES (1, ") + SqlQuoted(evil) +
           QStringLiteral(")"),
       QStringLiteral(
           "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, toKjdm, toKjfx, toUseYe) VALUES (2, 2, '2', 'b', "
           "'3103', 1, 1)"),
       QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm) VALUES (2, ") + SqlQuoted(evil) +
           QStringLiteral(")"),
       QStringLiteral(
           "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, km_sp, toKjdm, toKjfx) VALUES (3, 3, '4', 'c', ") +
           SqlQuoted(evil) + QStringLiteral(", '2203', 3)"),
       QStringLiteral(
           "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, km_sp, km_sr, km_cb) VALUES (4, 4, '1', 'd', ") +
           SqlQuoted(evil) + QStringLiteral(", ") + SqlQuoted(evil) + QStringLiteral(", '5401')")},
      {}, QStringLiteral("failed")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY2(r.ok, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QVERIFY(autofix::AutoLines(set.db, 2026, 1).isEmpty());
  QCOMPARE(r.problems, 4);
  QCOMPARE(r.memo.filter(s("　　科目 ") + evil + s(" 在会计科目中不存在；")).size(), 4);
}

void TestAutoVouchers::failureIsReported() {
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  // A set whose definition table is gone (an old file) cannot be read.
  QVERIFY(autofix::Exec(set.db, QStringLiteral("DROP TABLE pzAutoDyGL2")));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY(!r.ok);
  const int at = r.memo.indexOf(s("　▲错误：期末结转数据没有正确生成。"));
  QVERIFY2(at >= 0, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QVERIFY(r.memo.value(at + 1).startsWith(s("　　原因：")));
  QCOMPARE(r.memo.mid(at + 2), (QStringList{QString(), s("　　处理方法："),
                                            s("　　先去[日常业务]－[凭证检查]处进行检查，再运行本处。")}));
}

// A due definition that names an account missing from the chart, or books
// on (or reads by its code) an account that is not a leaf, is refused with
// the accounts named; nothing is booked on it and the other definitions of
// the month are written. A tax entry's fetch list may name a parent.
void TestAutoVouchers::accountsThatDoNotFit_data() {
  QTest::addColumn<QStringList>("definition");  // statements of the definition numbered 2
  QTest::addColumn<QStringList>("faults");      // the memo lines that name the accounts
  const QString head = s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, toKjdm, toKjfx, toUseYe) VALUES ");
  const QString tax =
      s("INSERT INTO pzAutoMcGL2_1 (bh, xh, zy1, num_kjdmStr, num_fetchMode, num_calcMode, "
        "num_r1, num_roundTo, jf_Kjdm, df_Kjdm, condi_if, condi_kjdmStr) VALUES ");
  QTest::newRow("custom line on a parent")
      << QStringList{Head(2, "0", "计提"), Custom(2, 1, "5603", "10", ""), Custom(2, 2, "2231", "", "平衡数")}
      << QStringList{s("　　科目 5603 不是末级科目，不能在其上记账；")};
  QTest::newRow("custom line on a deleted code and one without account")
      << QStringList{Head(2, "0", "计提"), Custom(2, 1, "5603009", "10", ""), Custom(2, 2, "", "", "平衡数")}
      << QStringList{s("　　科目 5603009 在会计科目中不存在；"), s("　　有一行没有填写会计科目；")};
  QTest::newRow("receiving account a parent")
      << QStringList{head + s("(2, 2, '2', '计提', '5603', 0, 0)"), From(2, "5602002")}
      << QStringList{s("　　科目 5603 不是末级科目，不能在其上记账；")};
  // A carry-forward skips, by name, its line on a deleted account.
  QTest::newRow("carried account deleted")
      << QStringList{head + s("(2, 2, '2', '计提', '3103', 0, 0)"), From(2, "5602002"), From(2, "5609")}
      << QStringList();
  QTest::newRow("carried accounts all deleted")
      << QStringList{head + s("(2, 2, '2', '计提', '3103', 0, 0)"), From(2, "5609")}
      << QStringList{s("　　科目 5609 在会计科目中不存在；")};
  QTest::newRow("tax entry on a parent, fetch list with a deleted code")
      << QStringList{Head(2, "6", "计提"),
                     tax + s("(2, 1, '税', '5001,6009,', 3, 0, 10, 2, '5603', '2221015', 0, '')")}
      << QStringList{s("　　科目 5603 不是末级科目，不能在其上记账；"),
                     s("　　科目 6009 在会计科目中不存在；")};
  QTest::newRow("tax fetch list with a parent is taken")
      << QStringList{Head(2, "6", "计提"),
                     tax + s("(2, 1, '税', '5603,', 2, 0, 10, 2, '5403002', '2221015', 0, '')")}
      << QStringList();
}

void TestAutoVouchers::accountsThatDoNotFit() {
  QFETCH(QStringList, definition);
  QFETCH(QStringList, faults);
  autofix::SetFixture set;
  QVERIFY(set.make());
  QVERIFY(autofix::RunFixture(set.db, QStringLiteral("accountsets"), QStringLiteral("trading51.sql")));
  QVERIFY(ExecAll(set.db, QStringList{Head(1, "0", "收入转出"), Custom(1, 1, "5001", "?cw(5001,3)", ""),
                                      Custom(1, 2, "3103", "", "平衡数")} +
                              definition));
  const autofix::MonthResult r = set.runMonth(2026, 1);
  QVERIFY2(r.ok, qPrintable(r.memo.join(QLatin1Char('\n'))));
  const QStringList lines = autofix::AutoLines(set.db, 2026, 1);
  QCOMPARE(lines.mid(0, 2),
           (QStringList{QStringLiteral("16/1 5001 D12000.00"), QStringLiteral("16/2 3103 C12000.00")}));
  if (faults.isEmpty()) {
    QVERIFY2(!r.memo.join(QString()).contains(s("▲")), qPrintable(r.memo.join(QLatin1Char('\n'))));
    QCOMPARE(r.problems, 0);
    return;
  }
  QCOMPARE(lines.size(), 2);
  QCOMPARE(r.problems, 1);
  const int at = r.memo.indexOf(s("　　[计提] 没有自动生成，因为："));
  QVERIFY2(at > 0, qPrintable(r.memo.join(QLatin1Char('\n'))));
  QCOMPARE(r.memo.value(at - 1), s("　▲错误："));
  QCOMPARE(r.memo.mid(at + 1, faults.size()), faults);
  QCOMPARE(r.memo.value(at + 1 + faults.size()),
           s("　　请到[基础设置－－期末自动生成凭证设置]去检查、修改后再来运行此处。"));
}

QTEST_MAIN(TestAutoVouchers)
#include "tst_autovouchers.moc"
