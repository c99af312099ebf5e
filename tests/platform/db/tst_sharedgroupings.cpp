// Two groupings of one statement over the same rows, the keys of one among
// the other's (a ledger's entries per voucher and its month totals), read
// those rows once and work both out from the finer one's unrounded sums.
// Each case reads both in one statement and compares every row with each
// query read alone, where nothing is shared.

#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

class TstSharedGroupings : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(false); }

  void sameAsEachAlone_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("totalWhere");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("key");
    // account, month, voucher, debit
    QTest::newRow("month totals round the sum of the lines, not of rounded entries")
        << QStringList{"'1001', 1, 1, 0.004", "'1001', 1, 2, 0.004", "'1001', 1, 3, 0.004",
                       "'1002', 2, 1, 10.25", "'1002', 2, 1, 0.1",   "'2202', 2, 4, 3"}
        << QStringLiteral("m>0") << true << QStringLiteral("left(k,1)");
    QTest::newRow("a computed key groups texts as Jet compares them")
        << QStringList{"'a01', 1, 1, 1", "'A02', 1, 2, 2", "'b01', 1, 1, 4", "'B01', 2, 1, 8"}
        << QStringLiteral("m>0") << true << QStringLiteral("left(k,1)");
    QTest::newRow("a plain text key groups texts as Jet compares them")
        << QStringList{"'a01', 1, 1, 1", "'A01', 1, 2, 2", "'b01', 1, 1, 4", "'B01', 2, 1, 8"}
        << QStringLiteral("m>0") << true << QStringLiteral("k");
    QTest::newRow("lines without amounts give no total")
        << QStringList{"'1001', 1, 1, Null", "'1001', 1, 2, Null", "'1001', 2, 1, 5"} << QStringLiteral("m>0")
        << true << QStringLiteral("left(k,1)");
    QTest::newRow("other conditions read their own rows")
        << QStringList{"'1001', 1, 1, 1", "'1001', 2, 1, 2"} << QStringLiteral("m>1") << false
        << QStringLiteral("left(k,1)");
  }

  void sameAsEachAlone() {
    QFETCH(QStringList, lines);
    QFETCH(QString, totalWhere);
    QFETCH(bool, shared);
    QFETCH(QString, key);
    auto db = m_files->open(QStringLiteral("s%1.mdb").arg(m_case++));
    db->execute(QStringLiteral("create table l (k string(10), m short, p short, jf double)"));
    for (const QString& r : lines)
      db->execute(QStringLiteral("insert into l (k, m, p, jf) values (%1)").arg(r));
    db->createQuery(QStringLiteral("E"),
                    QStringLiteral("SELECT %1 AS c, 3 AS flag, m, p, round(sum(jf),2) AS s FROM l WHERE "
                                   "m>0 GROUP BY %1, m, p")
                        .arg(key));
    db->createQuery(QStringLiteral("T"), QStringLiteral("SELECT %2 AS c, m, round(sum(jf),2) AS t, sum(jf) "
                                                        "AS u FROM l WHERE %1 GROUP BY %2, m")
                                             .arg(totalWhere, key));
    const QString both = QStringLiteral(
        "SELECT ucase(c) AS c, flag, m, p, s, Null AS u FROM E UNION ALL SELECT ucase(c), 8, m, 0, t, u FROM "
        "T");
    QCOMPARE(db->translateStatement(both).sql.contains(QLatin1String("__jet_part")), shared);
    QStringList want =
        dbfixture::query(db, QStringLiteral("SELECT ucase(c) AS c, flag, m, p, s, Null AS u FROM E"));
    want += dbfixture::query(db, QStringLiteral("SELECT ucase(c), 8, m, 0, t, u FROM T"));
    QStringList got = dbfixture::query(db, both);
    got.sort();
    want.sort();
    QCOMPARE(got, want);
  }
};

QTEST_GUILESS_MAIN(TstSharedGroupings)
#include "tst_sharedgroupings.moc"
