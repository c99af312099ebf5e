// A grouping over a saved UNION ALL is worked out per operand and the partial
// sums, counts, minima and maxima grouped once more. Each case compares it
// with the same grouping in a form the translator leaves alone (an outer
// WHERE that holds for every row), on rows that make the two differ if a
// partial result is read wrongly.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

namespace {

// The grouping with %w where a WHERE may stand: left empty it is rewritten,
// with an always-true WHERE it is not.
QString form(const QString& sql, bool plain) {
  return QString(sql).replace(QStringLiteral("%w"), plain ? QStringLiteral("WHERE (1=1)") : QString());
}

}  // namespace

class TstGroupApart : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  jetdb::ConnectionPtr m_db;

 private Q_SLOTS:
  void initTestCase() {
    m_files = std::make_unique<Files>(false);
    m_db = m_files->open(QStringLiteral("g.mdb"));
    for (const char* s : {
             "create table a (k string(20), n short, v double, w double)",
             "create table b (k2 string(20), n2 short, v2 double)",
             "create table c (k3 string(20), v3 double)",
             "insert into a (k, n, v, w) values ('ab', 1, 10.5, 1)",
             "insert into a (k, n, v, w) values ('c', 2, Null, 2)",
             "insert into a (k, n, v, w) values (Null, 2, 3.25, Null)",
             "insert into a (k, n, v, w) values ('d', 9, 100, 100)",
             "insert into a (k, n, v, w) values ('c', 1, 0.125, 0.25)",
             "insert into b (k2, n2, v2) values ('ab', 1, 0.5)",
             "insert into b (k2, n2, v2) values ('c', 3, Null)",
             "insert into b (k2, n2, v2) values (Null, 1, 4)",
             "insert into b (k2, n2, v2) values ('e', 2, 1.75)",
             "insert into c (k3, v3) values ('AB', 1)",
             "insert into c (k3, v3) values ('Ab', 2)",
             "insert into c (k3, v3) values ('e', 8)",
         })
      m_db->execute(QString::fromUtf8(s));
    // The second operand reads its own alias (v is v2), as Jet lets it.
    m_db->createQuery(QStringLiteral("u"),
                      QStringLiteral("SELECT k, n, v, w FROM a WHERE n<>9 UNION ALL SELECT "
                                     "k2 AS k, n2 AS n, v2 AS v, v*2 AS w FROM b"));
    m_db->createQuery(QStringLiteral("uc"),
                      QStringLiteral("SELECT k, v FROM a UNION ALL SELECT k3 AS k, v3 AS v FROM c"));
    m_db->createQuery(QStringLiteral("u2"),
                      QStringLiteral("PARAMETERS lim Short; SELECT k, n, v FROM a WHERE "
                                     "n<=lim UNION ALL SELECT k2, n2, v2 FROM b WHERE "
                                     "n2<=lim"));
    m_db->createQuery(QStringLiteral("u3"),
                      QStringLiteral("(SELECT k, v FROM a) UNION ALL (SELECT k2, v2 FROM "
                                     "b) UNION ALL SELECT k3, v3 FROM c"));
    m_db->createQuery(QStringLiteral("ud"), QStringLiteral("SELECT k, v FROM a UNION SELECT k2, v2 FROM b"));
    m_db->createQuery(QStringLiteral("uk"),
                      QStringLiteral("SELECT left(k,1) AS k, v FROM a UNION ALL SELECT k2, v2 FROM b"));
    m_db->createQuery(QStringLiteral("us"), QStringLiteral("SELECT * FROM a UNION ALL SELECT * FROM a"));
  }
  void cleanupTestCase() { m_db.reset(); }

  void sameAsTheGrouping_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("rounded sums over both operands")
        << QStringLiteral("SELECT k, round(sum(v),1) AS s, round(sum(w),2) AS t FROM u %w GROUP BY k")
        << QStringList();
    QTest::newRow("counts, minima, maxima and missing values")
        << QStringLiteral(
               "SELECT n, count(*) AS c, count(v) AS cv, min(v) AS lo, max(w) AS hi, sum(v) AS s FROM u %w "
               "GROUP BY n")
        << QStringList();
    QTest::newRow("a qualified key, ordered downwards")
        << QStringLiteral("SELECT x.n, sum(x.v) AS s FROM u AS x %w GROUP BY x.n ORDER BY x.n DESC")
        << QStringList();
    QTest::newRow("ordered by an aggregate and an output name")
        << QStringLiteral("SELECT k, n, sum(v) AS s FROM u %w GROUP BY k, n ORDER BY sum(w) DESC, s, k, n")
        << QStringList();
    QTest::newRow("keys that differ in letter case are one")
        << QStringLiteral("SELECT count(*) AS c, sum(v) AS s FROM uc %w GROUP BY k ORDER BY 1, 2")
        << QStringList();
    QTest::newRow("parameters of the union and of the select")
        << QStringLiteral("SELECT n, sum(v) * lim AS s, count(*) AS c FROM u2 %w GROUP BY n")
        << QStringList{"2"};
    QTest::newRow("three operands in brackets")
        << QStringLiteral("SELECT k, sum(v) AS s, max(v) AS m FROM u3 %w GROUP BY k") << QStringList();
  }
  void sameAsTheGrouping() {
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    const QString fast = form(sql, false), plain = form(sql, true);
    const jetdb::Translation t = m_db->translateStatement(fast);
    QVERIFY2(t.sql.contains(QLatin1String("__jet_p1")), qPrintable(t.sql));
    QVERIFY(!m_db->translateStatement(plain).sql.contains(QLatin1String("__jet_p1")));
    QCOMPARE(t.params, m_db->translateStatement(plain).params);
    const QStringList want = dbfixture::query(m_db, plain, params);
    QVERIFY(!want.isEmpty());
    QCOMPARE(dbfixture::query(m_db, fast, params), want);
  }

  // Forms whose rows the partial results would change, or that could not
  // be read per operand, stay as they are.
  void leftAlone_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("a HAVING") << QStringLiteral("SELECT k, sum(v) FROM u GROUP BY k HAVING sum(v) > 1");
    QTest::newRow("a column that is no key") << QStringLiteral("SELECT k, n, sum(v) FROM u GROUP BY k");
    QTest::newRow("an average") << QStringLiteral("SELECT k, avg(v) FROM u GROUP BY k");
    QTest::newRow("an expression summed") << QStringLiteral("SELECT k, sum(v*2) FROM u GROUP BY k");
    QTest::newRow("a UNION without ALL") << QStringLiteral("SELECT k, sum(v) FROM ud GROUP BY k");
    QTest::newRow("a key computed in an operand") << QStringLiteral("SELECT k, sum(v) FROM uk GROUP BY k");
    QTest::newRow("operands of every column") << QStringLiteral("SELECT k, sum(v) FROM us GROUP BY k");
    QTest::newRow("DISTINCT") << QStringLiteral("SELECT DISTINCT k, sum(v) FROM u GROUP BY k");
  }
  void leftAlone() {
    QFETCH(QString, sql);
    QVERIFY(!m_db->translateStatement(sql).sql.contains(QLatin1String("__jet_p")));
  }

  // The operand whose rows come from an index in the order of the keys is
  // grouped as they come, without a sort of its own.
  void indexFeedsTheGrouping() {
    auto db = m_files->open(QStringLiteral("plan.mdb"));
    db->execute(QStringLiteral("create table a (k string(20), n short, v double, w double)"));
    db->execute(QStringLiteral("create index a_knvw on a (k, n, v, w)"));
    db->execute(QStringLiteral("create table b (k2 string(20), n2 short, v2 double)"));
    db->createQuery(
        QStringLiteral("u"),
        QStringLiteral("SELECT k, v FROM a WHERE k>='0' UNION ALL SELECT k2 AS k, v2 AS v FROM b"));
    const QString sql = db->translateStatement(QStringLiteral("SELECT k, sum(v) AS s FROM u GROUP BY k")).sql;
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db->handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st,
                                nullptr),
             SQLITE_OK);
    QList<QPair<int, QString>> plan;  // parent, detail
    int parentOfA = -1;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
      plan.append({sqlite3_column_int(st, 1), detail});
      if (detail.contains(QRegularExpression(QStringLiteral("^SEARCH a USING COVERING INDEX"))))
        parentOfA = sqlite3_column_int(st, 1);
    }
    sqlite3_finalize(st);
    QStringList shown;
    for (const auto& p : plan) shown << QStringLiteral("%1 %2").arg(p.first).arg(p.second);
    QVERIFY2(parentOfA >= 0, qPrintable(shown.join(QLatin1Char('\n'))));
    for (const auto& p : plan)
      QVERIFY2(!(p.first == parentOfA && p.second.startsWith(QLatin1String("USE TEMP B-TREE FOR GROUP BY"))),
               qPrintable(shown.join(QLatin1Char('\n'))));
  }
};

QTEST_GUILESS_MAIN(TstGroupApart)
#include "tst_groupapart.moc"
