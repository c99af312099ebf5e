// The saved queries behind the generated depreciation, amortisation and
// exchange vouchers, on chart.sql with assets.sql, dtyt.sql, foreign.sql and
// gentools.sql (June 2024 unless a row says otherwise).

#include <QTest>

#include "tests/accountsets/TemplateSetFixture.h"

class TstGenToolQueries : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(makeSet(
        QStringList{"chart.sql", "balances.sql", "foreign.sql", "assets.sql", "dtyt.sql", "gentools.sql"}));
  }
  void cleanupTestCase() { dropSet(); }

  // Per asset: the full charge and what may still be depreciated.
  void depreciationAssets_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("June") << "6"
                          << QStringList({"18|碎纸机|10|0.003", "15|打印机|40|10", "16|扫描仪甲|33.333|3000",
                                          "17|扫描仪乙|33.333|3000", "11|电脑|300|9750"});
    QTest::newRow("May: the computer not started")
        << "5"
        << QStringList({"18|碎纸机|10|0.003", "15|打印机|40|10", "16|扫描仪甲|33.333|3000",
                        "17|扫描仪乙|33.333|3000"});
  }
  void depreciationAssets() {
    QFETCH(QString, month);
    QFETCH(QStringList, rows);
    QStringList got = QueryRows(db(), QStringLiteral("select * from gdzc2_zjb1"),
                                Columns("id mc zj1m netValue2"), {"2024", month, "0"});
    for (QString& r : got) {
      QStringList f = r.split(QLatin1Char('|'));
      f[2] = QString::number(f[2].toDouble(), 'g', 10);
      f[3] = QString::number(f[3].toDouble(), 'g', 10);
      r = f.join(QLatin1Char('|'));
    }
    std::sort(got.begin(), got.end());
    std::sort(rows.begin(), rows.end());
    QCOMPARE(got, rows);
  }

  // Per expense account and item: the charge, an asset past its rest
  // charged only the rest.
  void depreciationPerAccount() {
    QStringList got = QueryRows(db(), QStringLiteral("select * from gdzc2_zjb2"),
                                Columns("f_kjdm f_fzdm1 zj1m_km"), {"2024", "6", "0"});
    for (QString& r : got) {
      QStringList f = r.split(QLatin1Char('|'));
      f[2] = QString::number(f[2].toDouble(), 'f', 4);
      r = f.join(QLatin1Char('|'));
    }
    std::sort(got.begin(), got.end());
    QCOMPARE(got, QStringList({"5001|0|310.0030", "6602|10|66.6660"}));
  }

  // Amortisation while a balance remains (its last month capped at the
  // rest, a finished item left out); accrual up to its total.
  void amortisationVouchers() {
    const QStringList p{"0", "z", "2024", "6"};
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from dtyt_pzh"), Columns("kjdm_yz f_lb"), p),
             QStringList({"1801|摊销类", "2241|预提类"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from dtyt_jf"),
                       Columns("kjdm_yz f_lb kjdm_jf fzdm_jf jfJE"), p),
             QStringList({"1801|摊销类|6602|10|420", "2241|预提类|6603|9|50"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from dtyt_df"),
                       Columns("kjdm_yz f_lb kjdm_df fzdm_df dfJE"), p),
             QStringList({"1801|摊销类|1801|22|300", "1801|摊销类|1801|23|120", "2241|预提类|2241|20|50"}));
  }
  void amortisationBeforeStart() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from dtyt_jf"), Columns("kjdm_yz kjdm_jf jfJE"),
                       {"0", "z", "2024", "4"}),
             QStringList({"1801|6602|120", "2241|6603|50"}));
  }

  // Foreign balances with the holder's currency name.
  void foreignBalances() {
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from wb_ye_mc"),
                       Columns("year1 month kjdm fzdm1 kjfx kjsx slYE jeYE wbMC"), {"0", "z", "2024", "5"}),
             QStringList({"2024|5|100202|5|0|1|110|771|美元"}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from wb_ye"), Columns("kjdm slYE jeYE"),
                       {"0", "z", "2024", "4"}),
             QStringList({"100202|100|700"}));
  }
};

QTEST_MAIN(TstGenToolQueries)
#include "tst_gentoolqueries.moc"
