// The template's ledger row queries, on the set of
// tests/fixtures/accountsets/chart.sql, balances.sql, foreign.sql and
// budget.sql: a set that starts in April 2024, 2025 carried forward from 2024
// with a January voucher, 2026 carried forward with nothing booked. Also the
// agreement of every balance with the lines and openings it comes from.

#include <QMap>
#include <QSet>
#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

namespace {

// Each ledger row comes back as these eleven columns joined by '|', the form the expected rows
// use.
const char* const kLedgerColumns = "kjdm flag kjfx year month day pzh zy jfje dfje yeje";
// Nineteen columns for the item ledger rows, with quantity and price beside each amount.
const char* const kItemColumns =
    "kjdm fzdm1 flag month day pzh XhinPzh zy fzdm2 qtxx1 jfsl jfdj jfje dfsl dfdj dfje yesl yedj yeje";

// Builds the parameters the ledger queries take, in order: first code, last code, year.
QStringList Range(const QString& from, const QString& to, int year) {
  return {from, to, QString::number(year)};
}

}  // namespace

// Every test reads the one set built in initTestCase and compares rows in the query's own order
// unless the data row supplies an order.
class TstLedgerQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql", "foreign.sql", "budget.sql"}));
  }
  void cleanupTestCase() { dropSet(); }

  // Leaf accounts: opening row, entries by number and text, month total and
  // cumulative total, the balance on every opening and entry row.
  void detailLedger_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("rows");
    // Flags in these rows are 1 for the month's opening, 3 for an entry, 8 for the month total and
    // 9 for the cumulative total. The balance runs 1200 + 500 = 1700, then 1700 - 50.5 = 1649.5.
    // April's cumulative debit of 800 exceeds its month total of 500 by amounts carried in the
    // opening.
    QTest::newRow("start month after January")
        << Range("1001", "1001", 2024) << "1=1"
        << QStringList({"1001|1|0|2024|4|0|0|上月结转|0|0|1200", "1001|3|0|2024|4|5|1|提取现金|500|0|1700",
                        "1001|8|0|2024|4|0|0|月    计|500|0|0", "1001|9|0|2024|4|0|0|累    计|800|100|0",
                        "1001|3|0|2024|5|3|1|领料|0|50.5|1649.5", "1001|3|0|2024|5|8|2|未知科目|0|7|1642.5",
                        "1001|3|0|2024|5|9|3|销售|10|0|1652.5", "1001|8|0|2024|5|0|0|月    计|10|57.5|0",
                        "1001|9|0|2024|5|0|0|累    计|810|157.5|0", "1001|3|0|2024|6|8|2|报销|40|0|1692.5",
                        "1001|8|0|2024|6|0|0|月    计|40|0|0", "1001|9|0|2024|6|0|0|累    计|850|157.5|0"});
    // The reader's month filter keeps the balances of the whole year.
    QTest::newRow("months chosen by the reader")
        << Range("1001", "1001", 2024) << "(month >= 5) and (month <= 5)"
        << QStringList({"1001|3|0|2024|5|3|1|领料|0|50.5|1649.5", "1001|3|0|2024|5|8|2|未知科目|0|7|1642.5",
                        "1001|3|0|2024|5|9|3|销售|10|0|1652.5", "1001|8|0|2024|5|0|0|月    计|10|57.5|0",
                        "1001|9|0|2024|5|0|0|累    计|810|157.5|0"});
    // The set starts in April, so months up to 3 give no rows.
    QTest::newRow("before the start month") << Range("1001", "1001", 2024) << "month <= 3" << QStringList();
    // The new year opens with 999 carried forward, and one debit of 1 brings it to 1000.
    QTest::newRow("carried from last year")
        << Range("1001", "1001", 2025) << "1=1"
        << QStringList({"1001|0|0|2025|1|0|0|上年结转|0|0|999", "1001|3|0|2025|1|2|1|次年|1|0|1000",
                        "1001|8|0|2025|1|0|0|月    计|1|0|0", "1001|9|0|2025|1|0|0|累    计|1|0|0"});
    QTest::newRow("opening and no movement")
        << Range("1405", "1405", 2026) << "1=1"
        << QStringList({"1405|0|0|2026|1|0|0|上年结转|0|0|160", "1405|9|0|2026|1|0|0|累    计|0|0|0"});
    // Two items' openings make one; two lines of one voucher with one text
    // make one entry.
    QTest::newRow("items and equal lines")
        << Range("11220101", "11220101", 2024) << "1=1"
        << QStringList(
               {"11220101|1|0|2024|4|0|0|上月结转|0|0|1200.25", "11220101|3|0|2024|4|12|3|应收|200|0|1400.25",
                "11220101|8|0|2024|4|0|0|月    计|200|0|0", "11220101|9|0|2024|4|0|0|累    计|400|0|0"});
    // On a credit-side account, credits raise the balance: 641 + 30 = 671.
    QTest::newRow("credit side") << Range("2202", "2202", 2024) << "month = 5"
                                 << QStringList({"2202|3|1|2024|5|20|4|购汇|0|71|641",
                                                 "2202|3|1|2024|5|25|5|旧单位|0|30|671",
                                                 "2202|8|1|2024|5|0|0|月    计|0|101|0",
                                                 "2202|9|1|2024|5|0|0|累    计|100|171|0"});
    // 8888 has no chart row, so kjfx is '-' and a debit of 7 gives a balance of -7.
    QTest::newRow("code outside the chart is credit-side")
        << Range("8888", "8888", 2024) << "1=1"
        << QStringList({"8888|3|-|2024|5|8|2|未知科目|7|0|-7", "8888|8|-|2024|5|0|0|月    计|7|0|0",
                        "8888|9|-|2024|5|0|0|累    计|7|0|0"});
    // With no opening the balance starts at zero, and the 50.5 debit gives 50.5.
    QTest::newRow("no opening row") << Range("500101010101010101", "500101010101010101", 2024) << "1=1"
                                    << QStringList({"500101010101010101|3|0|2024|5|3|1|领料|50.5|0|50.5",
                                                    "500101010101010101|8|0|2024|5|0|0|月    计|50.5|0|0",
                                                    "500101010101010101|9|0|2024|5|0|0|累    计|50.5|0|0"});
    QTest::newRow("a year without rows") << Range("1001", "1001", 2023) << "1=1" << QStringList();
  }
  void detailLedger() {
    QFETCH(QStringList, params);
    QFETCH(QString, where);
    QFETCH(QStringList, rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from zbmxA13 where ") + where, Columns(kLedgerColumns),
                       params),
             rows);
    // ZbmxA16 presents the same rows under Chinese column names. It is compared only for the
    // unfiltered rows, because the where clause is applied to ZbmxA13 alone.
    if (where == QLatin1String("1=1"))
      QCOMPARE(QueryRows(db(), QStringLiteral("select * from ZbmxA16"),
                         Columns("kjdm flag kjfx 年 月 日 凭证号 摘要 借方金额 贷方金额 余额"), params),
               rows);
  }

  // Level-1 accounts over their sub-accounts; leaves of both sides give
  // rows for each side.
  void generalLedger_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("order");  // rows of both sides tie in the query's order
    QTest::addColumn<QStringList>("rows");
    // The parent 1002 gathers its sub-accounts' rows: 3700 - 500 = 3200 in April, then 3200 + 71 =
    // 3271 in May.
    QTest::newRow("sub-accounts and a line on the parent")
        << Range("1002", "1002z", 2024) << ""
        << QStringList({"1002|1|0|2024|4|0|0|上月结转|0|0|3700", "1002|3|0|2024|4|5|1|提取现金|0|500|3200",
                        "1002|8|0|2024|4|0|0|月    计|0|500|0", "1002|9|0|2024|4|0|0|累    计|0|2500|0",
                        "1002|3|0|2024|5|20|4|购汇|71|0|3271", "1002|8|0|2024|5|0|0|月    计|71|0|0",
                        "1002|9|0|2024|5|0|0|累    计|71|2500|0", "1002|3|0|2024|6|3|1|拨款|300|0|3571",
                        "1002|3|0|2024|6|8|2|报销|0|40|3531", "1002|8|0|2024|6|0|0|月    计|300|40|0",
                        "1002|9|0|2024|6|0|0|累    计|371|2540|0"});
    // 1122 has leaves on both sides, so each opening, total and entry row appears once per kjfx,
    // and the explicit order fixes rows that would otherwise tie.
    QTest::newRow("leaves of both sides")
        << Range("1122", "1122z", 2024) << " order by kjdm, year, month, flag, pzh, zy, kjfx"
        << QStringList({"1122|1|0|2024|4|0|0|上月结转|0|0|1100.25",
                        "1122|1|1|2024|4|0|0|上月结转|0|0|-1100.25",
                        "1122|3|1|2024|4|12|3|冲抵|0|200|-900.25", "1122|3|0|2024|4|12|3|应收|200|0|1100.25",
                        "1122|8|0|2024|4|0|0|月    计|200|0|0", "1122|8|1|2024|4|0|0|月    计|0|200|0",
                        "1122|9|0|2024|4|0|0|累    计|450|200|0", "1122|9|1|2024|4|0|0|累    计|450|200|0"});
    // The range covers 8888 and 990101, and no level-1 account of the chart falls in it, so no
    // rows come back.
    QTest::newRow("under no level-1 account") << Range("8888", "9999z", 2024) << "" << QStringList();
    QTest::newRow("opening and no movement")
        << Range("1405", "1405z", 2026) << ""
        << QStringList({"1405|0|0|2026|1|0|0|上年结转|0|0|160", "1405|9|0|2026|1|0|0|累    计|0|0|0"});
  }
  void generalLedger() {
    QFETCH(QStringList, params);
    QFETCH(QString, order);
    QFETCH(QStringList, rows);
    // Zbzz16 is compared only when no extra order is appended.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from zbzz13") + order, Columns(kLedgerColumns), params),
             rows);
    if (order.isEmpty())
      QCOMPARE(QueryRows(db(), QStringLiteral("select * from Zbzz16"),
                         Columns("kjdm flag kjfx 年 月 日 凭证号 摘要 借方金额 贷方金额 余额"), params),
               rows);
  }

  // One account and item: every line a row, quantities and prices beside
  // the amounts.
  void auxiliaryLedger_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("rows");
    // A quantity of 15 at 10 makes 150; buying 2 at 10 gives 17 and 170; selling 1 leaves 16 and
    // 160.
    QTest::newRow("goods with quantities")
        << Range("1405", "1405", 2024) << 6
        << QStringList({"1405|6|1|4|0|0|0|上月结转|0| |0|0|0|0|0|0|15|10|150",
                        "1405|6|3|4|10|2|1|购商品|0|-|2|10|20|0|0|0|17|10|170",
                        "1405|6|8|4|0|0|0|月    计|0| |2|10|20|0|0|0|0|0|0",
                        "1405|6|9|4|0|0|0|累    计|0| |7|10|70|0|0|0|0|0|0",
                        "1405|6|3|5|9|3|2|销售|0|-|0|0|0|1|10|10|16|10|160",
                        "1405|6|8|5|0|0|0|月    计|0| |0|0|0|1|10|10|0|0|0",
                        "1405|6|9|5|0|0|0|累    计|0| |7|10|70|1|10|10|0|0|0"});
    // After buying 10 at 7.1 the holding is 110 worth 771, so the price shown is 771 / 110 =
    // 7.0091 to four places.
    QTest::newRow("foreign amounts and rates")
        << Range("100202", "100202", 2024) << 5
        << QStringList({"100202|5|1|4|0|0|0|上月结转|0| |0|0|0|0|0|0|100|7|700",
                        "100202|5|9|4|0|0|0|累    计|0| |0|0|0|0|0|0|0|0|0",
                        "100202|5|3|5|20|4|1|购汇|0|-|10|7.1|71|0|0|0|110|7.0091|771",
                        "100202|5|8|5|0|0|0|月    计|0| |10|7.1|71|0|0|0|0|0|0",
                        "100202|5|9|5|0|0|0|累    计|0| |10|7.1|71|0|0|0|0|0|0"});
    // The detail ledger merged these two equal lines, but here they stay apart with in-voucher
    // numbers 1 and 2.
    QTest::newRow("equal lines stay two rows")
        << Range("11220101", "11220101", 2024) << 1
        << QStringList({"11220101|1|1|4|0|0|0|上月结转|0| |0|0|0|0|0|0|0|0|1000",
                        "11220101|1|3|4|12|3|1|应收|0|-|0|0|100|0|0|0|0|0|1100",
                        "11220101|1|3|4|12|3|2|应收|0|-|0|0|100|0|0|0|0|0|1200",
                        "11220101|1|8|4|0|0|0|月    计|0| |0|0|200|0|0|0|0|0|0",
                        "11220101|1|9|4|0|0|0|累    计|0| |0|0|400|0|0|0|0|0|0"});
    QTest::newRow("counterpart and bill")
        << Range("1002", "1002", 2024) << 0
        << QStringList({"1002|0|3|6|3|1|1|拨款|3|支票|0|0|300|0|0|0|0|0|300",
                        "1002|0|8|6|0|0|0|月    计|0| |0|0|300|0|0|0|0|0|0",
                        "1002|0|9|6|0|0|0|累    计|0| |0|0|300|0|0|0|0|0|0"});
  }
  void auxiliaryLedger() {
    QFETCH(QStringList, params);
    QFETCH(int, item);
    QFETCH(QStringList, rows);
    // Restricts the rows to months 1 through 12 and one item; the same clause goes to zbmf14 and
    // zbmf15, which must return identical rows.
    const QString where = QStringLiteral(" where (month >= 1) and (month <= 12) and  (fzdm1 = %1)").arg(item);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from zbmf14") + where, Columns(kItemColumns), params),
             rows);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from zbmf15") + where, Columns(kItemColumns), params),
             rows);
  }

  // The journal's counterpart name, and its presentation.
  void journalCounterpart() {
    const QStringList params = Range("1002", "1002", 2024);
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Zbmf15 where flag = 3"),
                       Columns("pzh fzdm2 fzkmmc2"), params),
             QStringList({"1|3|丙公司"}));
    // Only the entry row carries a counterpart and a bill; the two total rows show '-' and blanks.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from Zbmf16"),
                       Columns("凭证号 号内序号 日记帐对方单位 票据名称 票据号码 借方金额 余额"), params),
             QStringList({"1|1|丙公司|支票|0001|300|300", "0|0|-| | |300|0", "0|0|-| | |300|0"}));
  }

  // The balance of every account, parents included, at the end of every
  // month equals its opening plus the lines up to the month, each leaf on
  // its own normal side; the detail ledger's last balance of a month agrees.
  void balancesAgreeWithLines() {
    // An fx of 0 marks a debit-side account, and value(kjdm, false) makes any code outside the
    // chart credit-side.
    QMap<QString, bool> debitSide;  // codes of the chart; others are credit-side
    for (const QString& r : QueryRows(db(), QStringLiteral("select dm, fx from kjkmGL"), Columns("dm fx")))
      debitSide.insert(r.section(QLatin1Char('|'), 0, 0),
                       r.section(QLatin1Char('|'), 1, 1) == QLatin1String("0"));
    const QStringList lines =
        QueryRows(db(), QStringLiteral("select kjdm, year, month, jfJE, dfJE from pzGL"),
                  Columns("kjdm year month jfJE dfJE"));
    const QStringList openings =
        QueryRows(db(), QStringLiteral("select kjdm, year, month, ncJE, jfjeLJ, dfjeLJ from yeGL"),
                  Columns("kjdm year month ncJE jfjeLJ dfjeLJ"));
    QSet<QString> leaves;
    // Booked codes are those with any line or opening, in the chart or not, 8888 included.
    for (const QString& r : lines + openings) leaves.insert(r.section(QLatin1Char('|'), 0, 0));
    QSet<QString> codes = leaves;
    // Chart codes join the booked ones, so parents and unbooked accounts are checked too.
    for (auto it = debitSide.keyBegin(); it != debitSide.keyEnd(); ++it) codes.insert(*it);
    // Amounts become whole cents so that sums compare exactly; for example, 1649.5 gives 164950.
    auto cents = [](const QString& s) { return qRound64(s.toDouble() * 100); };

    for (int year = 2024; year <= 2026; ++year) {
      // The detail ledger of each booked code, the balance after its last
      // opening or entry row of each month.
      QMap<QString, QMap<int, qint64>> ledgerEnd;
      // Rows come in month order, so each later row of a month overwrites the earlier one and the
      // map keeps the month's closing balance.
      for (const QString& leaf : leaves)
        for (const QString& r : QueryRows(db(), QStringLiteral("select * from ZbmxA13 where flag <= 3"),
                                          Columns("month yeje"), {leaf, leaf, QString::number(year)}))
          ledgerEnd[leaf][r.section(QLatin1Char('|'), 0, 0).toInt()] =
              cents(r.section(QLatin1Char('|'), 1, 1));

      // Month 0 counts only the year openings' stored amounts, and month 13 counts everything
      // booked in the year.
      for (int month = 0; month <= 13; ++month) {
        QMap<QString, qint64> balance;  // per booked code
        // Several rows can share a code, so their balances are summed.
        for (const QString& r : QueryRows(
                 db(), QStringLiteral("select * from JDY_YM_Kmfz5"), Columns("kjdm jeYE"),
                 {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)}))
          balance[r.section(QLatin1Char('|'), 0, 0)] += cents(r.section(QLatin1Char('|'), 1, 1));

        // A code's expected balance covers every booked code it prefixes, itself included, so a
        // parent sums its whole subtree.
        for (const QString& code : codes) {
          qint64 expected = 0;
          qint64 own = 0;  // the code's own rows, without those below it
          bool booked = false;
          auto add = [&](const QString& kjdm, qint64 amount, bool signedBySide) {
            // Year openings count as stored, while movements are signed: positive for a debit-side
            // code and negated otherwise.
            const qint64 v = signedBySide ? (debitSide.value(kjdm, false) ? 1 : -1) * amount : amount;
            expected += v;
            if (kjdm == code) own += v;
          };
          for (const QString& r : openings) {
            const QStringList f = r.split(QLatin1Char('|'));
            if (!f[0].startsWith(code) || f[1].toInt() != year) continue;
            booked = true;
            add(f[0], cents(f[3]), false);
            // An opening's year-to-date debits minus credits count only once the month reaches the
            // opening's month.
            if (f[2].toInt() <= month) add(f[0], cents(f[4]) - cents(f[5]), true);
          }
          for (const QString& r : lines) {
            const QStringList f = r.split(QLatin1Char('|'));
            if (!f[0].startsWith(code) || f[1].toInt() != year || f[2].toInt() > month) continue;
            booked = true;
            add(f[0], cents(f[3]) - cents(f[4]), true);
          }
          qint64 actual = 0;
          bool found = false;
          // Query balances are gathered by the same prefix rule.
          for (auto it = balance.constBegin(); it != balance.constEnd(); ++it)
            if (it.key().startsWith(code)) {
              actual += it.value();
              found = true;
            }
          const QByteArray where = QStringLiteral("%1 %2-%3").arg(code).arg(year).arg(month).toUtf8();
          // Presence must agree as well: a code with nothing booked must have no balance row at
          // all.
          QVERIFY2(actual == expected && found == booked, where.constData());

          if (!leaves.contains(code) || month < 1 || month > 12) continue;
          const QMap<int, qint64>& ledger = ledgerEnd.value(code);
          // upperBound gives the first month after this one, and the entry before it is the latest
          // month with ledger rows, so a month without rows takes the last earlier balance.
          auto last = ledger.upperBound(month);
          if (last == ledger.constBegin()) continue;  // no ledger rows yet
          // The detail ledger covers only the exact code, so it is compared with own and not with
          // the subtree total.
          QVERIFY2(std::prev(last).value() == own, where.constData());
        }
      }
    }
  }
};

QTEST_MAIN(TstLedgerQueries)
#include "tst_ledgerqueries.moc"
