// The aging analysis's read of an account's counterparts and of the lines
// that make up their balances, straight from the set's tables, on the read
// set (tests/fixtures/analysis/aging/read.sql): its balances against figures
// worked out by hand and against the set's balance query it stands in for
// (JDY_YM_Kmfz6 with a balance), row for row and in its order; the lines
// each counterpart takes; a chart in which a leaf lies under two accounts of
// one level.

#include <QTest>

#include "analysis/AgingRows.h"
#include "foundation/MyDBUtils.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

// A counterpart as "code|account name|item|item name|balance|side".
QString CounterpartLine(const AgingCounterpart& c) {
  return QStringList{c.kjdm, c.kjkmmc, c.fzdm1, c.fzkmmc, AmountUnitsText(c.balance), QString::number(c.side)}
      .join(QLatin1Char('|'));
}

// The rows of the set's own balance query with a balance, in the same form.
QStringList QueryLines(const QString& db, const QString& code, int year, int month) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, QStringLiteral("select * from JDY_YM_Kmfz6 where (jeYE<>0)"), false, code,
                 code + QLatin1Char('z'), QString::number(year), QString::number(month), true))
    return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next()) {
    AgingCounterpart c;
    c.kjdm = q->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    c.kjkmmc = q->fieldByName(QStringLiteral("kjkmmc")).asString().trimmed();
    c.fzdm1 = q->fieldByName(QStringLiteral("fzdm1")).asString();
    c.fzkmmc = q->fieldByName(QStringLiteral("fzkmmc")).asString().trimmed();
    c.balance = AmountUnits(q->fieldByName(QStringLiteral("jeYE")).asFloat());
    const jetdb::Field side = q->fieldByName(QStringLiteral("kjfx"));
    c.side = !side.isNull() && side.asInteger() == 0 ? 0 : 1;
    out << CounterpartLine(c);
  }
  CloseQuery(q, true);
  return out;
}

QStringList ReadLines(const QString& db, const QString& code, int year, int month) {
  QList<AgingCounterpart> read;
  if (!ReadAgingBalances(db, code, year, month, &read)) return {QStringLiteral("error")};
  QStringList out;
  for (const AgingCounterpart& c : read) out << CounterpartLine(c);
  return out;
}

}  // namespace

class TstAgingRead : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void init() { QVERIFY(makeSet({QStringLiteral("../analysis/aging/read.sql")})); }
  void cleanup() { dropSet(); }

  // Each balance on its leaf's side: 112201's 甲公司 1000 + 300 - 200 (its
  // lines of earlier years and of July left out, 2023's opening too);
  // 乙公司's opening of April with the 40 and 10 before it, which count
  // only from April on; 丙公司 once per opening row; 戊公司 at 0 not at
  // all; the parent 112202 without a leaf's name; 11220201 credit-side
  // under the debit-side account (800 - 100 + 300); 112203 without a side
  // credit-side (-250 + 50), its line without an item in no balance; the
  // code 112209 the chart lacks credit-side and nameless; 1221 apart.
  void balances_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("expected");
    const QString a = QStringLiteral("|应收账款  甲类|");
    QTest::newRow("June") << 6
                          << QStringList{"112201" + a + "1|甲公司|1100|0",
                                         "112201" + a + "2|乙公司|530|0",
                                         "112201" + a + "3|丙公司|400|0",
                                         "112201" + a + "3|丙公司|300|0",
                                         "112201" + a + "6|己公司|0.3|0",
                                         "112202||1|甲公司|60|0",
                                         "11220201|应收账款  乙类  预收转入|2|乙公司|1000|1",
                                         "112203|应收账款  无辅助|0||-200|1",
                                         "112209||4|丁公司|-120|1"};
    QTest::newRow("March") << 3
                           << QStringList{"112201" + a + "1|甲公司|1300|0",
                                          "112201" + a + "2|乙公司|500|0",
                                          "112201" + a + "3|丙公司|400|0",
                                          "112201" + a + "3|丙公司|300|0",
                                          "11220201|应收账款  乙类  预收转入|2|乙公司|1100|1",
                                          "112203|应收账款  无辅助|0||-250|1"};
  }
  void balances() {
    QFETCH(int, month);
    QFETCH(QStringList, expected);
    const QString code = QStringLiteral("1122");
    QCOMPARE(ReadLines(db(), code, 2024, month), expected);
    QCOMPARE(QueryLines(db(), code, 2024, month), expected);
  }

  // Each counterpart's lines newest first until its balance is explained:
  // 甲公司's of 2022 close it, that of 2021 is not listed; of 丙公司's two
  // rows the last takes the lines; the line without an item goes with the
  // item-less ones; 己公司's 0.3 lies within the tolerance of 0.5.
  void lines() {
    AgingData data;
    QVERIFY(LoadAgingData(db(), QStringLiteral("1122"), 2024, 6, false, 50, &data));
    QStringList got;
    for (qsizetype i = 0; i < data.counterparts.size(); ++i) {
      const AgingCounterpart& c = data.counterparts[i];
      QStringList lines;
      for (const AgingLine& l : data.lines.value(i))
        lines << QStringLiteral("%1-%2-%3 %4 %5 %6%7")
                     .arg(l.year)
                     .arg(l.month)
                     .arg(l.day)
                     .arg(l.pzh, l.zy, l.debit ? QStringLiteral("D") : QStringLiteral("C"),
                          AmountUnitsText(l.debit ? l.debit : l.credit));
      got << c.kjdm + u'|' + c.fzdm1 + u'|' + AmountUnitsText(c.balance) + QStringLiteral(": ") +
                 lines.join(QStringLiteral(", "));
    }
    QCOMPARE(got,
             (QStringList{"112201|1|1100: 2024-5-9 1 收款 C200, 2024-2-8 1 销售 D300, 2023-11-7 1 销售 D600, "
                          "2022-5-6 1 销售 D400",
                          "112201|2|530: ", "112201|3|400: ", "112201|3|300: 2024-3-2 1 销售 D100",
                          "112202|1|60: 2024-4-6 1 销售 D60",
                          "11220201|2|1000: 2024-5-11 2 冲回 D100, 2024-2-10 1 预收 C300",
                          "112203|0|-200: 2024-5-9 2 无项目 D70, 2024-4-8 1 转出 C50, 2024-3-7 2 转入 D250",
                          "112209|4|-120: 2024-6-12 2 代垫 D120"}));
    // Without a tolerance 己公司 is listed with its line.
    QVERIFY(LoadAgingData(db(), QStringLiteral("1122"), 2024, 6, false, 0, &data));
    QCOMPARE(data.counterparts.size(), 9);
    QCOMPARE(data.counterparts[4].fzkmmc, QStringLiteral("己公司"));
    QCOMPARE(data.lines[4].size(), 1);
  }

  // A leaf whose code begins with two codes of level 2 has a name through
  // each: the balance query lists it twice, and so does the read.
  void leafUnderTwoAccountsOfOneLevel() {
    QVERIFY(ExecSql(db(), QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, fx, sx) values "
                                         "('1122011', '甲类二', 2, 0, 0, 7)")));
    QVERIFY(ExecSql(db(), QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, fx, sx) values "
                                         "('11220111', '细目', 3, -1, 0, 7)")));
    QVERIFY(
        ExecSql(db(), QStringLiteral("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, "
                                     "fzdm1, jfJE, dfJE) values (2024, 2, 1, 5, 1, '销售', '11220111', 1, "
                                     "75, 0)")));
    const QStringList read = ReadLines(db(), QStringLiteral("1122"), 2024, 6);
    QCOMPARE(read, QueryLines(db(), QStringLiteral("1122"), 2024, 6));
    QCOMPARE(read.filter(QStringLiteral("11220111|")).size(), 2);
  }
};

QTEST_MAIN(TstAgingRead)
#include "tst_agingread.moc"
