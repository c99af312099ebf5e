// The generated lines of the month-end tools without their windows: exchange
// revaluation of foreign balances (chart.sql, balances.sql, foreign.sql: a
// dollar holder on the debit-side bank account 100202 with 110 dollars at
// 771.00 at the end of May 2024, plus a credit-side dollar payable and a
// euro holder added here) and depreciation on assets.sql and gentools.sql.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "vouchers/GenVouchers.h"

using namespace pzsr;

namespace {
// "account|item|debit|credit|code|item id|marker" per line.
QStringList summary(const QList<Line>& lines) {
  QStringList out;
  for (const Line& l : lines)
    out << QStringList({l[ColKmMc], l[ColFzMc], l[ColJfJe], l[ColDfJe], l[ColKjdm], l[8], l[ColBz]})
               .join(QLatin1Char('|'));
  return out;
}
}  // namespace

class TstGenVouchers : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(makeSet(
        QStringList{"chart.sql", "balances.sql", "foreign.sql", "assets.sql", "dtyt.sql", "gentools.sql"}));
    QVERIFY(ExecSqlBatch(
        db(),
        {QStringLiteral("insert into kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb) values ('2203', "
                        "'外币应付', 'wbyf', "
                        "'qmyw', 1, -1, 1, 1, 1, 0)"),
         QStringLiteral("insert into fzkmGL (ID, bh, mc, sx, wbMC, py, wb) values (30, 1, '欧元户', 1, "
                        "'欧元', 'oyh', 'aqy')"),
         QStringLiteral(
             "insert into yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) values (2024, 4, "
             "'2203', 5, 1, 6800, 6800, 1000, 1000)"),
         QStringLiteral(
             "insert into yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) values (2024, 4, "
             "'100202', 30, 1, 78, 78, 10, 10)")},
        {}, {}));
  }
  void cleanupTestCase() { dropSet(); }

  // Each ticked balance revalued at the month's rate, to the cent; the
  // gain/loss line on the debit side (a gain negative); a currency without
  // a rate listed and left alone.
  void revaluation_data() {
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("bank, rate falls: loss")
        << QStringList{"100202"} << 6.8512
        << QStringList({"建行|美元户|0|17.37|100202|5|1", "财务费用||17.37|0.00|6603|0|"});
    QTest::newRow("bank, rate rises: gain")
        << QStringList{"100202"} << 7.2
        << QStringList({"建行|美元户|21|0|100202|5|1", "财务费用||-21|0.00|6603|0|"});
    QTest::newRow("payable, rate rises: loss")
        << QStringList{"2203"} << 6.85
        << QStringList({"外币应付|美元户|0|50|2203|5|1", "财务费用||50|0.00|6603|0|"});
    QTest::newRow("both") << QStringList{"100202", "2203"} << 6.85
                          << QStringList({"建行|美元户|0|17.5|100202|5|1", "外币应付|美元户|0|50|2203|5|1",
                                          "财务费用||67.5|0.00|6603|0|"});
    QTest::newRow("no difference") << QStringList{"100202"} << 7.00909 << QStringList();
    QTest::newRow("not ticked") << QStringList{"1001"} << 6.85 << QStringList();
  }
  void revaluation() {
    QFETCH(QStringList, accounts);
    QFETCH(double, rate);
    QFETCH(QStringList, lines);
    genpz::RevaluationInput in;
    in.accounts = QSet<QString>(accounts.begin(), accounts.end());
    in.gainAccount = QStringLiteral("6603");
    in.rates.insert(QStringLiteral("美元"), rate);
    genpz::RevaluationResult out;
    QVERIFY(genpz::RevaluationLines(db(), QStringLiteral("2024"), QStringLiteral("05"), in, &out));
    QCOMPARE(summary(out.lines), lines);
    QCOMPARE(out.currenciesWithoutRate, accounts.contains(QStringLiteral("100202"))
                                            ? QStringList{QStringLiteral("欧元")}
                                            : QStringList());
  }

  // A currency without a rate is never revalued to zero.
  void missingRate() {
    genpz::RevaluationInput in;
    in.accounts = {QStringLiteral("100202")};
    in.gainAccount = QStringLiteral("6603");
    genpz::RevaluationResult out;
    QVERIFY(genpz::RevaluationLines(db(), QStringLiteral("2024"), QStringLiteral("5"), in, &out));
    QVERIFY(out.lines.isEmpty());
    QCOMPARE(out.currenciesWithoutRate, QStringList({QStringLiteral("欧元"), QStringLiteral("美元")}));
  }

  // June 2024: the computer's first month, the printer's last (only its
  // rest), the shredder's rest under half a cent left out; the last debit
  // takes the credits less the debits before it.
  void depreciation() {
    QList<Line> lines;
    // The computer and the printer are charged to 5001, a parent here:
    // nothing is generated and both are named.
    QStringList faults;
    QCOMPARE(genpz::DepreciationLines(db(), QStringLiteral("2024"), QStringLiteral("6"), &lines, &faults),
             genpz::DepreciationStatus::AccountsUnfit);
    QVERIFY(lines.isEmpty());
    faults.sort();
    QCOMPARE(faults,
             QStringList({QString::fromUtf8("科目 5001 不是末级科目（固定资产 打印机 的折旧费科目）"),
                          QString::fromUtf8("科目 5001 不是末级科目（固定资产 电脑 的折旧费科目）")}));
    QVERIFY(
        ExecSqlBatch(db(), {QStringLiteral("update fzkmGL set f_kjdm='6602' where f_kjdm='5001'")}, {}, {}));
    QCOMPARE(genpz::DepreciationLines(db(), QStringLiteral("2024"), QStringLiteral("6"), &lines),
             genpz::DepreciationStatus::Ok);
    const QStringList got = summary(lines);
    QCOMPARE(got.size(), 6);
    QCOMPARE(got.mid(2),
             QStringList({"累计折旧|打印机|0.00|10|1602|15|", "累计折旧|电脑|0.00|300|1602|11|",
                          "累计折旧|扫描仪甲|0.00|33.33|1602|16|", "累计折旧|扫描仪乙|0.00|33.33|1602|17|"}));
    QStringList debits = got.mid(0, 2);
    std::sort(debits.begin(), debits.end());
    // 310 to 6602 and 66.66 (the query's 66.666 would round to 66.67) to 6602 / 财务部, whichever comes
    // last absorbing the difference.
    QVERIFY2(
        debits == QStringList({"管理费用||310|0.00|6602|0|", "管理费用|财务部|66.66|0.00|6602|10|"}) ||
            debits == QStringList({"管理费用||309.99|0.00|6602|0|", "管理费用|财务部|66.67|0.00|6602|10|"}),
        qPrintable(debits.join(QLatin1Char(' '))));
    double dr = 0, cr = 0;
    for (const Line& l : lines) {
      dr += l[ColJfJe].toDouble();
      cr += l[ColDfJe].toDouble();
    }
    QCOMPARE(qRound64(dr * 100), qRound64(cr * 100));
    QCOMPARE(lines[0][ColZy], QStringLiteral("自动计提折旧"));
    QCOMPARE(lines[0][ColMark], QStringLiteral("*"));
  }
  void depreciationNothing() {
    QList<Line> lines;
    QCOMPARE(genpz::DepreciationLines(db(), QStringLiteral("2023"), QStringLiteral("6"), &lines),
             genpz::DepreciationStatus::NoAssets);
    QVERIFY(lines.isEmpty());
  }
};

QTEST_MAIN(TstGenVouchers)
#include "tst_genvouchers.moc"
