// A select over a saved query that only filters a table leaves out the
// top-level terms of its WHERE that the saved query's WHERE already holds.
// Each case compares it with the same select in a form the translator
// leaves alone (the term joined to an always-false OR), on rows that make
// the two differ if a term that still filters were left out: missing
// values, letter case, rows of other years.

#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

namespace {

// The select with %t where the repeated term stands: as written, or in a
// form no rewrite takes apart.
QString form(const QString& sql, const QString& term, bool plain) {
  return QString(sql).replace(QStringLiteral("%t"),
                              plain ? QStringLiteral("((") + term + QStringLiteral(") or (1=0))") : term);
}

}  // namespace

class TstImpliedTerms : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  jetdb::ConnectionPtr m_db;

  // How often the parameter is read in the whole statement.
  int reads(const QString& sql, const QString& param) {
    return int(m_db->translateStatement(sql).sql.count(QStringLiteral("jet_param('%1')").arg(param)));
  }

 private Q_SLOTS:
  void initTestCase() {
    m_files = std::make_unique<Files>(false);
    m_db = m_files->open(QStringLiteral("i.mdb"));
    for (const char* s : {
             "create table t (k string(20), y short, m short, v double)",
             "insert into t (k, y, m, v) values ('a', 2024, 1, 1.5)",
             "insert into t (k, y, m, v) values ('A', 2024, 2, 2.25)",
             "insert into t (k, y, m, v) values ('b', 2024, 5, 4)",
             "insert into t (k, y, m, v) values ('B', 2023, 1, 8)",
             "insert into t (k, y, m, v) values ('c', Null, 1, 16)",
             "insert into t (k, y, m, v) values (Null, 2024, 3, 32)",
             "insert into t (k, y, m, v) values ('c', 2024, Null, 64)",
             "insert into t (k, y, m, v) values ('d', 2025, 2, 128)",
             "insert into t (k, y, m, v) values ('C', 2024, 2, 256)",
         })
      m_db->execute(QString::fromUtf8(s));
    m_db->createQuery(QStringLiteral("ft"),
                      QStringLiteral("PARAMETERS py Short, pk Text ( 20 ); SELECT * FROM t "
                                     "WHERE (y=py) And (k>=pk) And (m<>4)"));
    m_db->createQuery(QStringLiteral("fa"),
                      QStringLiteral("SELECT * FROM t AS x WHERE (x.y=py) and x.k>='B' and x.m<=3"));
    m_db->createQuery(QStringLiteral("cols"), QStringLiteral("SELECT k, y, m FROM t WHERE y=py"));
    m_db->createQuery(QStringLiteral("grouped"),
                      QStringLiteral("SELECT y, m, sum(v) AS v FROM t WHERE y=py GROUP BY y, m"));
    m_db->createQuery(QStringLiteral("either"), QStringLiteral("SELECT * FROM t WHERE y=py or m=1"));
    m_db->createQuery(QStringLiteral("ranged"),
                      QStringLiteral("SELECT * FROM t WHERE y between py and 2025"));
  }
  void cleanupTestCase() { m_db.reset(); }

  void sameRows_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("param");  // the parameter the term reads
    QTest::newRow("one of two terms")
        << QStringLiteral("SELECT k, m, v FROM ft WHERE %t And (m<=3) ORDER BY k, m")
        << QStringLiteral("y=py") << QStringLiteral("py");
    QTest::newRow("the only term") << QStringLiteral("SELECT k, m, v FROM ft WHERE %t ORDER BY k, m")
                                   << QStringLiteral("(y=py)") << QStringLiteral("py");
    QTest::newRow("qualified, bracketed names")
        << QStringLiteral("SELECT a.k, a.v FROM ft AS a WHERE a.m>1 AND %t ORDER BY a.v")
        << QStringLiteral("[a].[Y] = PY") << QStringLiteral("py");
    // pk is 'a': 'A' and 'B' pass as 'a' and 'b' do.
    QTest::newRow("a text compared, and a grouping")
        << QStringLiteral("SELECT k, sum(v) AS s FROM ft WHERE %t And (y=py) GROUP BY k ORDER BY k")
        << QStringLiteral("k>=pk") << QStringLiteral("pk");
    QTest::newRow("the saved query's alias is its own")
        << QStringLiteral("SELECT x.k, x.v FROM fa AS x WHERE %t AND (x.m<=3) ORDER BY x.v")
        << QStringLiteral("(x.y=py)") << QStringLiteral("py");
    QTest::newRow("a column named as itself")
        << QStringLiteral(
               "SELECT y AS y, ft.m AS m, sum(v) AS s FROM ft WHERE %t GROUP BY y, ft.m ORDER BY 2")
        << QStringLiteral("y=py") << QStringLiteral("py");
  }
  void sameRows() {
    QFETCH(QString, sql);
    QFETCH(QString, term);
    QFETCH(QString, param);
    const QStringList params{QStringLiteral("2024"), QStringLiteral("a")};
    const QString lean = form(sql, term, false), plain = form(sql, term, true);
    QCOMPARE(reads(lean, param), 1);  // the saved query's own
    QCOMPARE(reads(plain, param), 2);
    const QStringList want = dbfixture::query(m_db, plain, params);
    QVERIFY(!want.isEmpty());
    QCOMPARE(dbfixture::query(m_db, lean, params), want);
  }

  // Terms that do not follow from the saved query's WHERE, and saved
  // queries that do more than filter a table, are left as they are.
  void leftAlone_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("reads");
    QTest::newRow("another comparison") << QStringLiteral("SELECT k FROM ft WHERE y>=py") << 2;
    QTest::newRow("a term inside an OR") << QStringLiteral("SELECT k FROM ft WHERE y=py or m=2") << 2;
    QTest::newRow("a term with a call") << QStringLiteral("SELECT k FROM ft WHERE y=int(py)") << 2;
    QTest::newRow("a select with two tables")
        << QStringLiteral("SELECT f.k FROM ft AS f, t WHERE f.y=py and t.k=f.k") << 2;
    QTest::newRow("a qualifier of another table")
        << QStringLiteral("SELECT f.k FROM ft AS f WHERE ft.y=py") << 2;
    QTest::newRow("a name the select gives another value")
        << QStringLiteral("SELECT m AS y FROM ft WHERE y=py") << 2;
    QTest::newRow("named columns") << QStringLiteral("SELECT k FROM cols WHERE y=py") << 2;
    QTest::newRow("a grouping") << QStringLiteral("SELECT m FROM grouped WHERE y=py") << 2;
    QTest::newRow("an OR in the saved query") << QStringLiteral("SELECT k FROM either WHERE y=py") << 2;
    QTest::newRow("a BETWEEN in the saved query")
        << QStringLiteral("SELECT k FROM ranged WHERE y between py and 2025") << 2;
    QTest::newRow("a subquery in an expression")
        << QStringLiteral("SELECT k FROM t AS o WHERE o.m IN (SELECT m FROM ft WHERE y=py)") << 2;
  }
  void leftAlone() {
    QFETCH(QString, sql);
    QFETCH(int, reads);
    QCOMPARE(this->reads(sql, QStringLiteral("py")), reads);
  }
};

QTEST_GUILESS_MAIN(TstImpliedTerms)
#include "tst_impliedterms.moc"
