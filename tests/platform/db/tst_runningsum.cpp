// The running balance of the ledgers: a query joined to itself on one key and
// an order of (month, voucher, text), read with window sums instead. Each
// case compares it with the same join in a form the translator leaves as a
// join, on the rows that make the two differ if the window sums are wrong.

#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

namespace {

// One row of table t1 or t2: key, side, month, voucher, text, debit, credit;
// "Null" where a value is missing.
QString row(const char* table, const QString& k, int side, const QString& m, const QString& p,
            const QString& z, const QString& jf, const QString& df) {
  return QStringLiteral("insert into %1 (k, kjfx, m, p, z, jf, df) values (%2, %3, %4, %5, %6, %7, %8)")
      .arg(QString::fromLatin1(table), k)
      .arg(side)
      .arg(m, p, z, jf, df);
}

// The join as the ledgers write it; with swapped, the key equality reads
// the other way round, which the translator does not rewrite.
QString balance(const QString& source, bool swapped) {
  return QStringLiteral(
             "SELECT a.k, a.kjfx, a.m, a.p, a.z, a.jf, a.df, round(iif(a.kjfx=0,(sum(b.jf)-sum(b.df)),"
             "(sum(b.df)-sum(b.jf))),2) AS yeje FROM %1 AS a, %1 AS b WHERE (%2) And ((b.m<a.m) Or "
             "((b.m=a.m) And (b.p<a.p)) Or ((b.m=a.m) And (b.p=a.p) And (b.z<=a.z))) GROUP BY a.k, a.kjfx, "
             "a.m, a.p, a.z, a.jf, a.df")
      .arg(source, swapped ? QStringLiteral("b.k=a.k") : QStringLiteral("a.k=b.k"));
}

// The auxiliary ledger's form: an account and an item as keys, the line
// order as the last level, and a quantity balance beside the amount's.
QString itemBalance(bool swapped) {
  return QStringLiteral(
             "SELECT a.k, a.f, a.kjfx, a.m, a.p, a.x, a.js, a.jf, a.ds, a.df, round(iif(a.kjfx=0,(sum(b.js)-"
             "sum(b.ds)),(sum(b.ds)-sum(b.js))),4) AS yesl, "
             "round(iif(a.kjfx=0,(sum(b.jf)-sum(b.df)),(sum(b.df)-"
             "sum(b.jf))),2) AS yeje FROM s AS a, s AS b WHERE (%1) And (a.f=b.f) And ((b.m<a.m) Or "
             "((b.m=a.m) "
             "And (b.p<a.p)) Or ((b.m=a.m) And (b.p=a.p) And (b.x<=a.x))) GROUP BY a.k, a.f, a.kjfx, a.m, "
             "a.p, "
             "a.x, a.js, a.jf, a.ds, a.df")
      .arg(swapped ? QStringLiteral("b.k=a.k") : QStringLiteral("a.k=b.k"));
}

// One line of s: account, item, side, month, voucher, line, quantities and
// amounts (debit, then credit).
QString itemRow(const QString& k, const QString& f, int side, const QString& m, const QString& p,
                const QString& x, const QString& js, const QString& jf, const QString& ds,
                const QString& df) {
  return QStringLiteral(
             "insert into s (k, f, kjfx, m, p, x, js, jf, ds, df) values (%1, %2, %3, %4, %5, %6, "
             "%7, %8, %9, %10)")
      .arg(k, f)
      .arg(side)
      .arg(m, p, x, js, jf, ds, df);
}

}  // namespace

class TstRunningSum : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(false); }

  void sameAsTheJoin_data() {
    QTest::addColumn<QStringList>("rows");
    const QString a = QStringLiteral("'1001'"), b = QStringLiteral("'2202'"), n = QStringLiteral("Null");
    const QString x = QStringLiteral("'收款'"), y = QStringLiteral("'付款'"),
                  open = QStringLiteral("'上年结转'");
    QTest::newRow("months and vouchers in order")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", a, 0, "1", "1", x, "30", "0"),
                       row("t2", a, 0, "2", "1", y, "0", "20"),     row("t2", a, 0, "1", "2", y, "0", "5"),
                       row("t1", b, 1, "1", "0", open, "0", "50"),  row("t2", b, 1, "2", "3", x, "10", "0")};
    QTest::newRow("rows tying in month, voucher and text count for each other")
        << QStringList{row("t2", a, 0, "1", "1", x, "30", "0"), row("t2", a, 0, "1", "1", x, "7", "1"),
                       row("t2", a, 0, "1", "1", y, "2", "0")};
    QTest::newRow("identical rows are one row with their sums counted for each")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", a, 0, "1", "1", x, "30", "0"),
                       row("t2", a, 0, "1", "1", x, "30", "0"), row("t2", a, 0, "2", "1", x, "30", "0")};
    QTest::newRow("a missing text counts only rows before its voucher")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", a, 0, "1", "1", n, "30", "0"),
                       row("t2", a, 0, "1", "1", x, "4", "0"), row("t2", a, 0, "2", "1", y, "1", "0")};
    QTest::newRow("a missing voucher counts only rows before its month")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", a, 0, "1", n, x, "30", "0"),
                       row("t2", a, 0, "2", "1", y, "1", "0"), row("t2", a, 0, "2", n, y, "2", "0")};
    QTest::newRow("a missing month matches nothing")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", a, 0, n, "1", x, "30", "0"),
                       row("t2", a, 0, "2", "1", y, "1", "0")};
    QTest::newRow("a missing key matches nothing")
        << QStringList{row("t1", a, 0, "1", "0", open, "100", "0"), row("t2", n, 0, "1", "1", x, "30", "0"),
                       row("t2", n, 0, "2", "1", y, "1", "0")};
    QTest::newRow("a row that matches nothing drops")
        << QStringList{row("t2", a, 0, "1", "1", n, "30", "0"), row("t2", a, 0, "1", n, x, "3", "0"),
                       row("t2", b, 1, "1", "1", x, "1", "0")};
    QTest::newRow("missing amounts only give no balance")
        << QStringList{row("t2", a, 0, "1", "1", x, n, "0"), row("t2", a, 0, "1", "2", x, n, n),
                       row("t2", a, 0, "1", "3", x, "5", n), row("t2", b, 1, "1", "1", x, "5", n)};
    QTest::newRow("texts in the order of the first branch's column")
        << QStringList{row("t1", a, 0, "1", "1", QStringLiteral("'阿'"), "1", "0"),
                       row("t2", a, 0, "1", "1", QStringLiteral("'吧'"), "2", "0"),
                       row("t2", a, 0, "1", "1", QStringLiteral("'B'"), "4", "0"),
                       row("t2", a, 0, "1", "1", QStringLiteral("'b'"), "8", "0"),
                       row("t2", a, 0, "1", "1", QStringLiteral("'中'"), "16", "0")};
    QTest::newRow("cents add up before rounding") << QStringList{
        row("t2", a, 0, "1", "1", x, "0.1", "0"), row("t2", a, 0, "1", "2", x, "0.2", "0"),
        row("t2", a, 0, "1", "3", x, "0.005", "0.3"), row("t2", b, 1, "1", "1", x, "0", "1.015")};
  }

  // The rewritten form gives the rows of the join, for a source whose text
  // column keeps its collation and one whose first branch computes it.
  void sameAsTheJoin() {
    QFETCH(QStringList, rows);
    auto db = m_files->open(QStringLiteral("r%1.mdb").arg(m_case++));
    for (const char* t : {"t1", "t2"})
      db->execute(
          QStringLiteral("create table %1 (k string(20), kjfx short, m short, p short, z string(120), "
                         "jf double, df double)")
              .arg(QString::fromLatin1(t)));
    for (const QString& r : rows) db->execute(r);
    db->createQuery(QStringLiteral("R1"), QStringLiteral("SELECT * FROM t1 UNION ALL SELECT * FROM t2"));
    db->createQuery(QStringLiteral("R2"),
                    QStringLiteral("SELECT k, kjfx, m, p, iif(m=1,z,z) AS z, jf, df FROM t1 "
                                   "UNION ALL SELECT * FROM t2"));
    for (const QString& source : {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("t2")}) {
      const QString windowed = balance(source, false), joined = balance(source, true);
      QVERIFY(jetdb::translate(windowed, nullptr).sql.contains(QLatin1String("GROUPS BETWEEN")));
      QVERIFY(!jetdb::translate(joined, nullptr).sql.contains(QLatin1String("GROUPS BETWEEN")));
      QStringList got = dbfixture::query(db, windowed), want = dbfixture::query(db, joined);
      got.sort();
      want.sort();
      QCOMPARE(got, want);
    }
  }

  void itemLedgerSameAsTheJoin_data() {
    QTest::addColumn<QStringList>("rows");
    const QString a = QStringLiteral("'1002'"), b = QStringLiteral("'1122'"), n = QStringLiteral("Null");
    QTest::newRow("two holders of one account keep their own balances")
        << QStringList{itemRow(a, "7", 0, "1", "0", "0", "0", "100", "0", "0"),
                       itemRow(a, "8", 0, "1", "0", "0", "0", "40", "0", "0"),
                       itemRow(a, "7", 0, "1", "1", "1", "0", "30", "0", "0"),
                       itemRow(a, "8", 0, "1", "1", "2", "0", "0", "0", "15"),
                       itemRow(a, "7", 0, "2", "1", "1", "0", "0", "0", "20"),
                       itemRow(b, "7", 1, "1", "2", "1", "0", "0", "0", "9")};
    QTest::newRow("quantities run to four places beside the amounts")
        << QStringList{itemRow(a, "3", 0, "1", "1", "1", "1.2345", "10.01", "0", "0"),
                       itemRow(a, "3", 0, "1", "1", "2", "0", "0", "0.00005", "0.005"),
                       itemRow(a, "3", 0, "1", "2", "1", "2.5", "3.333", "0.1", "0"),
                       itemRow(a, "3", 0, "3", "1", "1", n, "1", "0", n)};
    QTest::newRow("a missing item matches nothing, a missing line counts rows before its voucher")
        << QStringList{itemRow(a, n, 0, "1", "1", "1", "1", "5", "0", "0"),
                       itemRow(a, "4", 0, "1", "1", "1", "1", "5", "0", "0"),
                       itemRow(a, "4", 0, "1", "1", n, "2", "6", "0", "0"),
                       itemRow(a, "4", 0, "1", "2", "1", "0", "0", "1", "7")};
    QTest::newRow("identical lines count for each other")
        << QStringList{itemRow(a, "5", 1, "1", "1", "1", "0", "0", "2", "8"),
                       itemRow(a, "5", 1, "1", "1", "1", "0", "0", "2", "8"),
                       itemRow(a, "5", 1, "1", "1", "2", "1", "3", "0", "0")};
  }

  // The form with an item key and two balances is read with window sums too,
  // and gives the rows of the join.
  void itemLedgerSameAsTheJoin() {
    QFETCH(QStringList, rows);
    auto db = m_files->open(QStringLiteral("i%1.mdb").arg(m_case++));
    db->execute(
        QStringLiteral("create table s (k string(20), f long, kjfx short, m short, p short, x short, "
                       "js double, jf double, ds double, df double)"));
    for (const QString& r : rows) db->execute(r);
    const QString windowed = itemBalance(false), joined = itemBalance(true);
    QVERIFY(jetdb::translate(windowed, nullptr).sql.contains(QLatin1String("GROUPS BETWEEN")));
    QVERIFY(!jetdb::translate(joined, nullptr).sql.contains(QLatin1String("GROUPS BETWEEN")));
    QStringList got = dbfixture::query(db, windowed), want = dbfixture::query(db, joined);
    QVERIFY(!want.isEmpty());
    got.sort();
    want.sort();
    QCOMPARE(got, want);
  }

  // A source whose rows cannot repeat (opening rows grouped per month, flag
  // 0 or 1, beside entries grouped per voucher and text, flag 3) is read
  // without folding alike rows; where its operands can meet (both flag 1)
  // or the balance groups on too few columns, alike rows are still folded.
  // Either way the rows are those of the join.
  void distinctSourceNeedsNoFold_data() {
    QTest::addColumn<QString>("entryFlag");
    QTest::addColumn<bool>("withFlag");
    QTest::addColumn<bool>("folded");
    QTest::addColumn<int>("count");  // rows left once alike ones are one
    QTest::newRow("operands apart") << QStringLiteral("3") << true << false << 7;
    QTest::newRow("operands share a flag") << QStringLiteral("1") << true << true << 6;
    QTest::newRow("flag not among the grouped columns") << QStringLiteral("3") << false << true << 5;
  }

  void distinctSourceNeedsNoFold() {
    QFETCH(QString, entryFlag);
    QFETCH(bool, withFlag);
    QFETCH(bool, folded);
    QFETCH(int, count);
    auto db = m_files->open(QStringLiteral("d%1.mdb").arg(m_case++));
    db->execute(QStringLiteral("create table o (k string(20), kjfx short, m short, jf double, df double)"));
    db->execute(QStringLiteral(
        "create table l (k string(20), kjfx short, m short, p short, z string(120), jf double, "
        "df double)"));
    for (const char* r :
         {"insert into o values ('1001', 0, 1, 100, 0)", "insert into o values ('1001', 0, 1, 20, 0)",
          "insert into o values ('2202', 1, 3, 0, 50)",
          // two alike lines of one voucher make one entry; the month-1
          // opening and an entry with voucher 0 and the same text stay apart
          "insert into l values ('1001', 0, 1, 1, '收款', 30, 0)",
          "insert into l values ('1001', 0, 1, 1, '收款', 30, 0)",
          "insert into l values ('1001', 0, 1, 0, '上年结转', 120, 0)",
          "insert into l values ('1001', 0, 2, 1, '付款', 0, 12.5)",
          "insert into l values ('2202', 1, 3, 2, '付款', 10, 0)",
          "insert into l values ('2202', 1, 3, 0, '上月结转', 0, 50)"})
      db->execute(QString::fromUtf8(r));
    db->createQuery(
        QStringLiteral("G1"),
        QStringLiteral("SELECT k, kjfx, m, sum(jf) AS sj, sum(df) AS sd FROM o GROUP BY k, kjfx, m"));
    db->createQuery(
        QStringLiteral("G3"),
        QStringLiteral("SELECT k, iif(m=1,0,1) AS flag, kjfx, m, 0 AS p, iif(m=1,'上年结转','上月结转') "
                       "AS z, sj AS jf, sd AS df FROM G1"));
    db->createQuery(QStringLiteral("G4"),
                    QStringLiteral("SELECT k, %1 AS flag, kjfx, m, p, z, sum(jf) AS sj, "
                                   "sum(df) AS sd FROM l GROUP BY k, kjfx, m, p, z")
                        .arg(entryFlag));
    db->createQuery(QStringLiteral("U"), QStringLiteral("SELECT * FROM G3 UNION ALL SELECT * FROM G4"));
    const QString flag = withFlag ? QStringLiteral("a.flag, ") : QString();
    auto sql = [&](const QString& keys) {
      return QStringLiteral(
                 "SELECT a.k, %1a.kjfx, a.m, a.p, a.z, a.jf, a.df, round(iif(a.kjfx=0,(sum(b.jf)-sum(b.df)),"
                 "(sum(b.df)-sum(b.jf))),2) AS yeje FROM U AS a, U AS b WHERE (%2) And ((b.m<a.m) Or "
                 "((b.m=a.m) And (b.p<a.p)) Or ((b.m=a.m) And (b.p=a.p) And (b.z<=a.z))) GROUP BY a.k, "
                 "%1a.kjfx, a.m, a.p, a.z, a.jf, a.df")
          .arg(flag, keys);
    };
    const QString windowed = sql(QStringLiteral("a.k=b.k")), joined = sql(QStringLiteral("b.k=a.k"));
    const QString translated = db->translateStatement(windowed).sql;
    QVERIFY(translated.contains(QLatin1String("GROUPS BETWEEN")));
    QCOMPARE(translated.contains(QLatin1String("__jet_n > 0 GROUP BY")), folded);
    QStringList got = dbfixture::query(db, windowed), want = dbfixture::query(db, joined);
    QCOMPARE(want.size(), count);
    got.sort();
    want.sort();
    QCOMPARE(got, want);
  }
};

QTEST_GUILESS_MAIN(TstRunningSum)
#include "tst_runningsum.moc"
