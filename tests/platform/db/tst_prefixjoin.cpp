// The roll-up of lines to their parent codes, "left(a.x, len(b.c)) = b.c" in
// a comma join, is looked up by the codes' lengths instead of testing every
// code. Each case compares it with the same test in a form the translator
// leaves alone, on codes that make the two differ if the lookup is wrong.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTest>

#include "platform/db/JetTranslator.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

namespace {

// The roll-up as the ledgers write it; with plain, an always-false OR keeps
// the translator from rewriting it.
QString rollUp(const QString& test, bool plain) {
  return QStringLiteral(
             "SELECT a.k, b.c, sum(a.v) AS total, count(*) AS n FROM l AS a, codes AS b WHERE %1 GROUP BY "
             "a.k, b.c")
      .arg(plain ? QStringLiteral("(") + test + QStringLiteral(") or (1=0)") : test);
}

}  // namespace

class TstPrefixJoin : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(false); }

  void sameAsTheTest_data() {
    QTest::addColumn<QStringList>("codes");  // code, level
    QTest::addColumn<QStringList>("lines");  // code, amount
    QTest::addColumn<QString>("test");
    const QString usual = QStringLiteral("b.jc=1 and left(a.k,len(b.c))=b.c");
    QTest::newRow("level-1 codes of one length")
        << QStringList{"'1001', 1", "'1002', 1", "'1001001', 2", "'2202', 1"}
        << QStringList{"'1001001', 5", "'1001', 1", "'1002', 2", "'2202009', 7", "'3001', 9"} << usual;
    QTest::newRow("codes of several lengths that nest")
        << QStringList{"'1', 1", "'10', 1", "'100', 1", "'1001', 1", "'2', 1"}
        << QStringList{"'1001', 1", "'10', 2", "'1', 4", "'2', 8", "'20', 16", "'3', 32"} << usual;
    QTest::newRow("letters match without regard to case")
        << QStringList{"'AB', 1", "'ab1', 1", "'Ab12', 2"} << QStringList{"'ab12', 1", "'AB1x', 2", "'aB', 4"}
        << usual;
    QTest::newRow("a line code shorter than the code")
        << QStringList{"'1001', 1", "'10', 1"} << QStringList{"'10', 1", "'100', 2", "'1', 4"} << usual;
    // (A missing code is Jet's "invalid use of Null" in left() either way.)
    QTest::newRow("an empty code, missing line codes")
        << QStringList{"'', 1", "'1001', 1"} << QStringList{"'1001', 1", "Null, 2", "'', 4"} << usual;
    QTest::newRow("sides swapped, in brackets, beside a BETWEEN")
        << QStringList{"'1001', 1", "'1002', 1", "'100101', 2"}
        << QStringList{"'100101', 1", "'1002', 2", "'1003', 4"}
        << QStringLiteral("b.jc between 1 and 2 and (b.c=left(a.k,len(b.c))) and a.v>1");
    // The terms on the codes alone also choose the lengths tried.
    QTest::newRow("codes chosen by an OR, with a missing level")
        << QStringList{"'1001', 1", "'1001001', Null", "'10', 2", "'2', 1", "'2001', 3"}
        << QStringList{"'1001001', 1", "'10', 2", "'2xx', 4", "'2001', 8"}
        << QStringLiteral("(b.jc=1 or b.jc is null) and left(a.k,len(b.c))=b.c");
    QTest::newRow("a term on the lines beside one on the codes")
        << QStringList{"'1001', 1", "'10', 2", "'100', 2"}
        << QStringList{"'1001', 1", "'1002', 2", "'100', 4"}
        << QStringLiteral("a.v>1 and b.jc=2 and left(a.k,len(b.c))=b.c and b.c<>'x'");
  }

  void sameAsTheTest() {
    QFETCH(QStringList, codes);
    QFETCH(QStringList, lines);
    QFETCH(QString, test);
    auto db = m_files->open(QStringLiteral("p%1.mdb").arg(m_case++));
    db->execute(QStringLiteral("create table codes (c string(20), jc byte)"));
    db->execute(QStringLiteral("create table l (k string(20), v double)"));
    for (const QString& c : codes)
      db->execute(QStringLiteral("insert into codes (c, jc) values (%1)").arg(c));
    for (const QString& r : lines) db->execute(QStringLiteral("insert into l (k, v) values (%1)").arg(r));
    const QString fast = rollUp(test, false), plain = rollUp(test, true);
    QVERIFY(jetdb::translate(fast, nullptr).sql.contains(QLatin1String("__jet_lens1")));
    QVERIFY(!jetdb::translate(plain, nullptr).sql.contains(QLatin1String("__jet_lens1")));
    const QStringList got = dbfixture::query(db, fast), want = dbfixture::query(db, plain);
    QVERIFY(!want.isEmpty());
    QCOMPARE(got, want);
  }

  // Each line's cut is looked up in the codes' index, not tried against
  // every code of the level (a lookup SQLite's planner may pass over).
  void cutLookedUpInIndex() {
    auto db = m_files->open(QStringLiteral("plan.mdb"));
    db->execute(QStringLiteral("create table codes (c string(20), jc byte)"));
    db->execute(QStringLiteral("create unique index codes_c on codes (c)"));
    db->execute(QStringLiteral("create table l (k string(20), v double)"));
    const QString sql =
        jetdb::translate(rollUp(QStringLiteral("b.jc=1 and left(a.k,len(b.c))=b.c"), false), nullptr).sql;
    const QStringList plan = dbfixture::queryPlan(*db, sql);
    QVERIFY(!plan.isEmpty());
    QVERIFY2(plan.filter(QRegularExpression(
                             QStringLiteral("^SEARCH b USING (COVERING )?INDEX codes_codes_c \\(c=\\?\\)$")))
                     .size() == 1,
             qPrintable(plan.join(QLatin1Char('\n'))));
    // The lines are the outer loop: a loop over the lengths outside them
    // lets the planner, once it has statistics, index the lines anew.
    const qsizetype lines = plan.indexOf(QRegularExpression(QStringLiteral("^SCAN a\\b")));
    const qsizetype lengths = plan.indexOf(QRegularExpression(QStringLiteral("^SCAN __jet_lens1")));
    QVERIFY2(lines >= 0 && lengths > lines, qPrintable(plan.join(QLatin1Char('\n'))));
  }

  // Forms whose meaning the extra table would change stay as they are.
  void leftAlone_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("a bare star would show the lengths")
        << QStringLiteral("SELECT * FROM l AS a, codes AS b WHERE left(a.k,len(b.c))=b.c");
    QTest::newRow("a join") << QStringLiteral(
        "SELECT a.k FROM l AS a INNER JOIN codes AS b ON a.v=b.jc WHERE left(a.k,len(b.c))=b.c");
    QTest::newRow("an OR beside the test")
        << QStringLiteral("SELECT a.k FROM l AS a, codes AS b WHERE left(a.k,len(b.c))=b.c or a.v=1");
    QTest::newRow("another length") << QStringLiteral(
        "SELECT a.k FROM l AS a, codes AS b WHERE left(a.k,len(b.c)+1)=b.c");
    QTest::newRow("another column") << QStringLiteral(
        "SELECT a.k FROM l AS a, codes AS b WHERE left(a.k,len(b.c))=b.jc");
  }
  void leftAlone() {
    QFETCH(QString, sql);
    QVERIFY(!jetdb::translate(sql, nullptr).sql.contains(QLatin1String("__jet_lens")));
  }
};

QTEST_GUILESS_MAIN(TstPrefixJoin)
#include "tst_prefixjoin.moc"
