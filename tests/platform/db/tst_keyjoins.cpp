// The balance chain's left joins of the month's and the year's groupings onto
// the union of their keys run as one grouping of the keys. Each case compares
// the chain with the same chain in a form the translator leaves alone (an
// outer WHERE that holds for every row), row for row and in the same order,
// on rows that tell the two apart: a key in one source only, an opening row
// given twice, an item number left empty, codes in two letter cases.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

class TstKeyJoins : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  jetdb::ConnectionPtr m_db;

  // The chain from JDY_YM_Kmfz3_2 up under names ending in "p", each join
  // with an always-true WHERE.
  void plainChain() {
    const QRegularExpression names(QStringLiteral("JDY_YM_(Kmfz3_2|Kmfz3_3|Kmfz3|Kmfz4|Kmfz5|Kmmx1)\\b"));
    for (const auto& q : dbfixture::balanceChain()) {
      if (!names.match(q.first).hasMatch()) continue;
      QString text = q.second;
      text.replace(names, QStringLiteral("JDY_YM_\\1p"));
      if (q.first.startsWith(QLatin1String("JDY_YM_Kmfz3"))) text += QStringLiteral(" WHERE (1=1)");
      m_db->createQuery(q.first + QLatin1Char('p'), text);
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    m_files = std::make_unique<Files>();
    m_db = m_files->open(QStringLiteral("k.mdb"));
    for (
        const char* s : {
            "insert into kjkmGL (dm, mc, jc, mj, fx) values ('1001', '库存现金', 1, true, 0)",
            "insert into kjkmGL (dm, mc, jc, mj, fx) values ('1122', '应收账款', 1, true, 0)",
            "insert into kjkmGL (dm, mc, jc, mj, fx) values ('2202', '应付账款', 1, true, 1)",
            "insert into kjkmGL (dm, mc, jc, mj, fx) values ('AB01', '其他', 1, true, 0)",
            // Opening rows: one key given twice, one only here, one in a later start month.
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, jfjeLJ, dfjeLJ) values (2024, 1, '1001', "
            "0, "
            "100, 0, 0)",
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, jfjeLJ, dfjeLJ) values (2024, 1, '1122', "
            "7, "
            "50, 0, 0)",
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, jfjeLJ, dfjeLJ) values (2024, 1, '1122', "
            "7, "
            "5, 0, 0)",
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, jfjeLJ, dfjeLJ) values (2024, 3, '2202', "
            "0, "
            "20, 3, 4)",
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, jfjeLJ, dfjeLJ) values (2024, 1, 'AB01', "
            "0, "
            "1, 0, 0)",
            "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE) values (2023, 1, '1001', 0, 9)",
            // Lines: a key only among them, an empty item number, sums that round.
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 1, '1001', 0, 10, 0)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 2, '1122', 7, 0, 4.5)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 2, '6602', Null, "
            "1.25, "
            "0)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 2, '5001', 3, 0, 2)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 3, '1001', 0, 0.105, "
            "0)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 3, '1001', 0, 0.2, 0)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 3, 'ab01', 0, 7, 0)",
            "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE, dfJE) values (2024, 4, '2202', 0, 0, 8)",
        })
      m_db->execute(QString::fromUtf8(s));
    plainChain();
    m_db->createQuery(
        QStringLiteral("g_bymonth"),
        QStringLiteral("SELECT kjdm, fzdm1, month, sum(jfJE) AS s FROM _1km1y_pzGL GROUP BY kjdm, "
                       "fzdm1, month"));
    m_db->createQuery(
        QStringLiteral("u_bymonth"),
        QStringLiteral("SELECT kjdm, fzdm1 FROM _1km1y_yeGL UNION SELECT kjdm, fzdm1 FROM g_bymonth"));
  }
  void cleanupTestCase() { m_db.reset(); }

  void sameAsTheJoins_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("count");
    const QStringList all{QStringLiteral("0"), QStringLiteral("z")};
    QTest::newRow("balances of a month with lines")
        << QStringLiteral("JDY_YM_Kmfz5") << all + QStringList{"2024", "2"} << 7;
    QTest::newRow("balances of a month without lines")
        << QStringLiteral("JDY_YM_Kmfz5") << all + QStringList{"2024", "5"} << 7;
    QTest::newRow("balances before the first line")
        << QStringLiteral("JDY_YM_Kmfz5") << all + QStringList{"2024", "0"} << 5;
    QTest::newRow("a year of opening rows only")
        << QStringLiteral("JDY_YM_Kmfz5") << all + QStringList{"2023", "6"} << 1;
    QTest::newRow("a year with nothing")
        << QStringLiteral("JDY_YM_Kmfz5") << all + QStringList{"2022", "6"} << 0;
    QTest::newRow("one account") << QStringLiteral("JDY_YM_Kmfz5") << QStringList{"1122", "1122", "2024", "3"}
                                 << 2;
    QTest::newRow("per account") << QStringLiteral("JDY_YM_Kmmx1") << all + QStringList{"2024", "3"} << 6;
  }
  void sameAsTheJoins() {
    QFETCH(QString, query);
    QFETCH(QStringList, params);
    QFETCH(int, count);
    const QString fast = QStringLiteral("SELECT * FROM ") + query;
    const QString plain = fast + QStringLiteral("p");
    const jetdb::Translation t = m_db->translateStatement(fast);
    QVERIFY2(t.sql.contains(QLatin1String("__jet_m")), qPrintable(t.sql));
    QVERIFY(!m_db->translateStatement(plain).sql.contains(QLatin1String("__jet_m")));
    // A code given in two letter cases is one key; which spelling names its
    // row is SQLite's choice in either form, so the rows are compared without
    // regard to case.
    auto folded = [](QStringList rows) {
      for (QString& r : rows) r = r.toUpper();
      return rows;
    };
    const QStringList want = folded(dbfixture::query(m_db, plain, params));
    QCOMPARE(want.size(), count);
    QCOMPARE(folded(dbfixture::query(m_db, fast, params)), want);
  }

  // Where a grouping may give two rows for a key, or the chain is of another
  // form, the joins stay as they are.
  void leftAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("a grouping by a column no parameter pins")
        << QStringLiteral("g_month")
        << QStringLiteral(
               "SELECT a.kjdm, a.fzdm1, b.s FROM u_bymonth AS a LEFT JOIN g_bymonth AS b ON (a.kjdm=b.kjdm) "
               "AND (a.fzdm1=b.fzdm1)");
    QTest::newRow("joined on one key of two")
        << QStringLiteral("g_onekey")
        << QStringLiteral(
               "SELECT a.kjdm, a.fzdm1, b.jfjeYJ FROM JDY_YM_Kmfz3_1 AS a LEFT JOIN JDY_YM_Kmfz1 AS b ON "
               "a.kjdm=b.kjdm");
    QTest::newRow("an inner join")
        << QStringLiteral("g_inner")
        << QStringLiteral(
               "SELECT a.kjdm, a.fzdm1, b.jfjeYJ FROM JDY_YM_Kmfz3_1 AS a INNER JOIN JDY_YM_Kmfz1 AS b ON "
               "(a.kjdm=b.kjdm) AND (a.fzdm1=b.fzdm1)");
    QTest::newRow("a column of the grouping that is no aggregate")
        << QStringLiteral("g_plain")
        << QStringLiteral(
               "SELECT a.kjdm, a.fzdm1, b.year FROM JDY_YM_Kmfz3_1 AS a LEFT JOIN JDY_YM_Kmfz1 AS b ON "
               "(a.kjdm=b.kjdm) AND (a.fzdm1=b.fzdm1)");
  }
  void leftAlone() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    m_db->createQuery(name, text);
    const QString sql = QStringLiteral("SELECT * FROM ") + name;
    QVERIFY(!m_db->translateStatement(sql).sql.contains(QLatin1String("__jet_m")));
    QVERIFY(!dbfixture::query(m_db, sql, {"0", "z", "2024", "2"}).isEmpty());
  }

  // The groupings are read once, as they come: no automatic index is built
  // on them to look the keys up.
  void noAutomaticIndex() {
    const QString sql = m_db->translateStatement(QStringLiteral("SELECT * FROM JDY_YM_Kmfz5")).sql;
    const QStringList plan = dbfixture::queryPlan(*m_db, sql);
    QVERIFY(!plan.isEmpty());
    QVERIFY2(!plan.join(QLatin1Char('\n')).contains(QLatin1String("AUTOMATIC")),
             qPrintable(plan.join(QLatin1Char('\n'))));
  }
};

QTEST_GUILESS_MAIN(TstKeyJoins)
#include "tst_keyjoins.moc"
