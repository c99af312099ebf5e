// Saved queries: their catalogue inside each file, declared and inherited
// parameters bound by position, nesting, names in any letter case, the uses
// the program makes of them and the row order they keep.

#include <sqlite3.h>

#include <QTest>

#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

class TstSavedQueries : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

  jetdb::ConnectionPtr fresh() { return m_files->open(QStringLiteral("q%1.mdb").arg(m_case++)); }

  // A small account set: cash 1001 (debit side, money account), payables 2202
  // (credit side, units 1 and 2), income 6001 (credit side); opening balances
  // in January; vouchers in January to March and one of the year before.
  static void seed(const jetdb::ConnectionPtr& db) {
    const QStringList s{
        QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values "
                       "('1001','库存现金',1,True,0,0,0,True)"),
        QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values "
                       "('2202','应付账款',1,True,1,1,7,False)"),
        QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values "
                       "('6001','主营业务收入',1,True,3,1,0,False)"),
        QStringLiteral("insert into fzkmGL (bh, mc) values (7, '甲公司')"),
        QStringLiteral("insert into fzkmGL (bh, mc) values (7, '乙公司')"),
        QStringLiteral(
            "insert into yeGL ([year],[month],kjdm,fzdm1,ncJE,JE) values (2024,1,'1001',0,1000,1000)"),
        QStringLiteral(
            "insert into yeGL ([year],[month],kjdm,fzdm1,ncJE,JE) values (2024,1,'2202',1,300,300)"),
        QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,ncJE,JE) values (2024,1,'2202',2,50,50)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,1,1,'1001',0,100,0)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,1,1,'6001',0,0,100)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,2,1,'2202',1,0,30)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,2,1,'1001',0,30,0)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,3,1,'1001',0,0,20)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2024,3,1,'2202',2,20,0)"),
        QStringLiteral(
            "insert into pzGL ([year],[month],pzh,kjdm,fzdm1,jfJE,dfJE) values (2023,2,1,'1001',0,999,0)"),
    };
    for (const QString& t : s) db->execute(t);
  }

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(); }

  // The parameters a statement takes: declared by the base queries, inherited
  // through nesting, in the one order the declarations give.
  void parameters_data() {
    QTest::addColumn<QStringList>("queries");  // name=text
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("balance family") << QStringList() << QStringLiteral("SELECT * FROM JDY_YM_Kmfz5 ")
                                    << QStringList{"mykjdm1", "mykjdm2", "myyear", "mymonth"};
    QTest::newRow("a base query") << QStringList() << QStringLiteral("select * from _1km1y_yeGL")
                                  << QStringList{"mykjdm1", "mykjdm2", "myyear"};
    QTest::newRow("a name used without its own declaration")
        << QStringList() << QStringLiteral("select * from JDY_YM_Kmfz2_1")
        << QStringList{"mykjdm1", "mykjdm2", "myyear", "mymonth"};
    QTest::newRow("a join of two chains")
        << QStringList()
        << QStringLiteral("select a.* from JDY_YM_Kmfz1 AS a, _1km1y_yeGL AS b WHERE a.kjdm=b.kjdm")
        << QStringList{"mykjdm1", "mykjdm2", "myyear", "mymonth"};
    QTest::newRow("a subquery in the condition")
        << QStringList() << QStringLiteral("select dm from kjkmGL where dm in (select kjdm from _1km1y_pzGL)")
        << QStringList{"mykjdm1", "mykjdm2", "myyear"};
    QTest::newRow("long then text")
        << QStringList{QStringLiteral(
               "fzkmGL_sx_1bh1kj=PARAMETERS myFzBH Long, myKjdm Text; SELECT [mc], [bh], [id], "
               "[flMC] FROM fzkmGL WHERE ([bh]=myFzBH) And (([flMC]=myKjdm) Or (len(flMC)<=0) "
               "Or (flMC Is Null)) ORDER BY [mc]")}
        << QStringLiteral("select * from fzkmGL_sx_1bh1kj") << QStringList{"myfzbh", "mykjdm"};
    QTest::newRow("year, month, change")
        << QStringList{QStringLiteral(
                           "gdzc_zcyz_1ynm=PARAMETERS myYear Short, myMonth Short, myChangeM Short; SELECT "
                           "kjdm, sum(jfJE) AS je FROM pzGL WHERE (year=myYear) and "
                           "(month<=myMonth+myChangeM) "
                           "GROUP BY kjdm"),
                       QStringLiteral("gdzc_pcb=SELECT a.kjdm, a.je, myYear AS y FROM gdzc_zcyz_1ynm AS a")}
        << QStringLiteral("select * from gdzc_pcb where (je>0)")
        << QStringList{"myyear", "mymonth", "mychangem"};
    QTest::newRow("no saved query") << QStringList() << QStringLiteral("select * from pzGL") << QStringList();
  }
  void parameters() {
    QFETCH(QStringList, queries);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    auto db = fresh();
    for (const QString& q : queries)
      db->createQuery(q.section(QLatin1Char('='), 0, 0), q.section(QLatin1Char('='), 1));
    QCOMPARE(db->parameterNames(sql), expected);
  }

  // The balance family for a year and month, opened with "0" and "z" as the
  // account range, as the report formulas and the data check open it.
  void balanceChain_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("expected");
    // year|month|kjdm|fzdm1|ncSL|ncJE|SL|JE|jfslYJ|jfjeYJ|dfslYJ|dfjeYJ|jfslLJ|jfjeLJ|dfslLJ|dfjeLJ|kjlb|kjfx|kjsx|kjhb|slYE|jeYE
    QTest::newRow("February") << QStringLiteral("SELECT * FROM JDY_YM_Kmfz5 ")
                              << QStringList{"0", "z", "2024", "2"}
                              << QStringList{
                                     "2024|2|1001|0|0|1000|0|1000|0|30|0|0|0|130|0|0|0|0|0|True|0|1130",
                                     "2024|2|2202|1|0|300|0|300|0|0|0|30|0|0|0|30|1|1|7|False|0|330",
                                     "2024|2|2202|2|0|50|0|50|~|~|~|~|0|0|0|0|1|1|7|False|0|50",
                                     "2024|2|6001|0|~|~|~|~|~|~|~|~|0|0|0|100|3|1|0|False|0|100"};
    QTest::newRow("month 0: the opening balance")
        << QStringLiteral("select kjdm, fzdm1, jfjeYJ, jfjeLJ, dfjeLJ, jeYE from JDY_YM_Kmfz5 ")
        << QStringList{"0", "z", "2024", "0"}
        << QStringList{"1001|0|~|~|~|1000", "2202|1|~|~|~|300", "2202|2|~|~|~|50"};
    QTest::newRow("month 13: the year-end balance")
        << QStringLiteral("select kjdm, fzdm1, jfjeYJ, jeYE from JDY_YM_Kmfz5")
        << QStringList{"0", "z", "2024", "13"}
        << QStringList{"1001|0|~|1110", "2202|1|~|330", "2202|2|~|30", "6001|0|~|100"};
    QTest::newRow("one account and what lies below it")
        << QStringLiteral("select kjdm, YE, ncYE0, jfLJ, dfLJ from JDY_YM_Kmmx1")
        << QStringList{"2202", "2202z", "2024", "3"} << QStringList{"2202|360|350|20|30"};
    QTest::newRow("with the item's name")
        << QStringLiteral(
               " SELECT c.kjdm, c.jeYE, d.mc AS fzkmmc  FROM JDY_YM_Kmfz5 AS c LEFT JOIN fzkmGL AS d ON "
               "c.fzdm1=d.id ")
        << QStringList{"2202", "2202z", "2024", "2"} << QStringList{"2202|330|甲公司", "2202|50|乙公司"};
  }
  void balanceChain() {
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    QFETCH(QStringList, expected);
    auto db = fresh();
    seed(db);
    QCOMPARE(dbfixture::query(db, sql, params), expected);
  }

  // The same statement on one connection, run again with other values: a
  // parameter that a join reads for each row takes each run's value.
  void valuesChangeBetweenRuns() {
    auto db = fresh();
    seed(db);
    const QString sql = QStringLiteral("select kjdm, fzdm1, jeYE from JDY_YM_Kmfz5");
    const QStringList february{"1001|0|1130", "2202|1|330", "2202|2|50", "6001|0|100"};
    QCOMPARE(dbfixture::query(db, sql, {"0", "z", "2024", "2"}), february);
    QCOMPARE(dbfixture::query(db, sql, {"0", "z", "2024", "13"}),
             (QStringList{"1001|0|1110", "2202|1|330", "2202|2|30", "6001|0|100"}));
    QCOMPARE(dbfixture::query(db, sql, {"2202", "2202z", "2024", "0"}),
             (QStringList{"2202|1|300", "2202|2|50"}));
    QCOMPARE(dbfixture::query(db, sql, {"0", "z", "2024", "2"}), february);
  }

  // Names resolve without regard to letter case, with a trailing blank.
  void namesIgnoreCase() {
    auto db = fresh();
    seed(db);
    db->createQuery(QStringLiteral("Zbzz13"),
                    QStringLiteral("SELECT kjdm, pzh FROM pzGL WHERE year=2024 ORDER BY kjdm, pzh"));
    QVERIFY(db->hasQuery(QStringLiteral("zbzz13 ")));
    QCOMPARE(db->queryNames(),
             (QStringList{"_1km1y_pzGL", "_1km1y_yeGL", "JDY_YM_Kmfz1", "JDY_YM_Kmfz2_1", "JDY_YM_Kmfz2",
                          "JDY_YM_Kmfz3_1", "JDY_YM_Kmfz3_2", "JDY_YM_Kmfz3_3", "JDY_YM_Kmfz3",
                          "JDY_YM_Kmfz4", "JDY_YM_Kmfz5", "JDY_YM_Kmmx1", "Zbzz13"}));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from ZBZZ13 ")).size(), 6);
    QCOMPARE(
        dbfixture::query(db, QStringLiteral("select * from jdy_ym_kmmx1"), {"0", "z", "2024", "1"}).size(),
        3);
  }

  // How the program uses saved queries, and the row order it relies on.
  void uses_data() {
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    const QString lines = QStringLiteral(
        "A1=SELECT id, year, month, pzh, kjdm, fzdm1, iif(IsAuto,'是','否') AS IsAuto1 FROM pzGL WHERE "
        "year=2024 ORDER "
        "BY year, month, pzh, kjdm DESC");
    QTest::newRow("FROM with the caller's WHERE keeps the query's order")
        << QStringList{lines} << QStringLiteral("select month, pzh, kjdm from A1 where (month >= 2)")
        << QStringList{"2|1|2202", "2|1|1001", "3|1|2202", "3|1|1001"};
    QTest::newRow("a query joined to names keeps the order of the first")
        << QStringList{lines,
                       QStringLiteral(
                           "A2=SELECT A1.*, b.mc AS kjkmMc FROM A1 LEFT JOIN kjkmGL AS b ON A1.kjdm = b.dm")}
        << QStringLiteral("select month, kjkmmc, IsAuto1 from A2 where month<>2")
        << QStringList{"1|主营业务收入|否", "1|库存现金|否", "3|应付账款|否", "3|库存现金|否"};
    QTest::newRow("columns renamed over an ordered query, read with *")
        << QStringList{lines,
                       QStringLiteral("named=SELECT [year] AS 年, month AS 月, pzh, A1.kjdm AS 科目 FROM A1")}
        << QStringLiteral("select * from named where (月 >= 2)")
        << QStringList{"2024|2|1|2202", "2024|2|1|1001", "2024|3|1|2202", "2024|3|1|1001"};
    QTest::newRow("renamed, with some of the order's columns left out")
        << QStringList{lines, QStringLiteral("named=SELECT kjdm AS 科目, month AS 月 FROM A1"),
                       QStringLiteral("outer=SELECT * FROM named WHERE 月 >= 2")}
        << QStringLiteral("select * from outer") << QStringList{"2202|2", "1001|2", "2202|3", "1001|3"};
    QTest::newRow("as a derived table")
        << QStringList{lines}
        << QStringLiteral(
               "select c.kjdm, d.mc from (select * FROM A1 ) AS c  LEFT JOIN fzkmGL AS d ON c.fzdm1=d.id "
               "where c.month=3")
        << QStringList{"2202|乙公司", "1001|~"};
    QTest::newRow("as a join partner") << QStringList{lines}
                                       << QStringLiteral(
                                              "select k.dm, count(a.id) AS n from kjkmGL AS k LEFT JOIN A1 "
                                              "AS a ON k.dm=a.kjdm group by k.dm")
                                       << QStringList{"1001|3", "2202|2", "6001|1"};
    QTest::newRow("once per band in a UNION ALL")
        << QStringList{lines}
        << QStringLiteral(
               "select * from ( \n select '1) 小于 50' as 区段, count(*) as 记录条数\n from A1 \n where "
               "(id<=5)\n\n union all \n select '2) 大于 50' as 区段, count(*) as 记录条数\n from A1 \n "
               "where "
               "(id>5)\n\n ) as d order by 区段")
        << QStringList{"1) 小于 50|5", "2) 大于 50|1"};
    QTest::newRow("a union of two ordered queries")
        << QStringList{QStringLiteral("Zbzz7=SELECT kjdm, 3 AS flag, month, pzh FROM pzGL WHERE year=2024"),
                       QStringLiteral(
                           "Zbzz12=SELECT kjdm, 8 AS flag, month, 0 AS pzh FROM pzGL WHERE year=2024 GROUP "
                           "BY kjdm, month"),
                       QStringLiteral(
                           "Zbzz13=SELECT * FROM Zbzz7 UNION ALL SELECT * FROM Zbzz12 ORDER BY kjdm, month, "
                           "flag, pzh")}
        << QStringLiteral("select kjdm, flag, month from zbzz13 where (month >= 2) and (kjdm='1001')")
        << QStringList{"1001|3|2", "1001|8|2", "1001|3|3", "1001|8|3"};
    QTest::newRow("union without ALL comes sorted")
        << QStringList{QStringLiteral("keys=SELECT kjdm, fzdm1 FROM pzGL UNION SELECT kjdm, fzdm1 FROM yeGL")}
        << QStringLiteral("select k.kjdm, k.fzdm1, m.mc from keys AS k LEFT JOIN kjkmGL AS m ON k.kjdm=m.dm")
        << QStringList{"1001|0|库存现金", "2202|1|应付账款", "2202|2|应付账款", "6001|0|主营业务收入"};
    QTest::newRow("distinct comes sorted")
        << QStringList{QStringLiteral("Pzh_YMPzhALL=SELECT DISTINCT year, month, pzh FROM pzGL")}
        << QStringLiteral("select * from Pzh_YMPzhALL where (year = 2024)")
        << QStringList{"2024|1|1", "2024|2|1", "2024|3|1"};
    QTest::newRow("a running balance over a self-join, ties broken by the entry text")
        << QStringList{QStringLiteral(
               "rb=SELECT a.kjdm, a.month, a.zy, round(sum(b.jfJE)-sum(b.dfJE),2) AS yeje FROM "
               "pzGL AS a, pzGL AS b WHERE (a.year=2024) and (b.year=2024) and (b.kjdm=a.kjdm) and "
               "((b.month<a.month) or ((b.month=a.month) and (b.zy<=a.zy))) GROUP BY a.kjdm, "
               "a.month, a.zy")}
        << QStringLiteral("select * from rb where kjdm='1001'")
        << QStringList{"1001|1|b|100", "1001|2|北|130", "1001|3|做|110"};
  }
  void uses() {
    QFETCH(QStringList, queries);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    auto db = fresh();
    seed(db);
    db->execute(QStringLiteral("update pzGL set zy='b' where month=1"));
    db->execute(QStringLiteral("update pzGL set zy='北' where month=2"));
    db->execute(QStringLiteral("update pzGL set zy='做' where month=3"));
    for (const QString& q : queries)
      db->createQuery(q.section(QLatin1Char('='), 0, 0), q.section(QLatin1Char('='), 1));
    QCOMPARE(dbfixture::query(db, sql), expected);
  }

  // Sixteen levels deep, made from the top down.
  void nestingInAnyOrder() {
    auto db = fresh();
    seed(db);
    for (int i = 16; i >= 1; --i)
      db->createQuery(QStringLiteral("n%1").arg(i), QStringLiteral("SELECT * FROM n%1").arg(i - 1));
    db->createQuery(QStringLiteral("n0"),
                    QStringLiteral("PARAMETERS myYear Short; SELECT kjdm, month FROM pzGL WHERE "
                                   "year=myYear ORDER BY month DESC, kjdm"));
    QCOMPARE(db->parameterNames(QStringLiteral("select * from n16")), QStringList{"myyear"});
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from n16 where kjdm<'2'"), {"2024"}),
             (QStringList{"1001|3", "1001|2", "1001|1"}));
  }

  // A query made again under the same name (any case) replaces it; a dropped
  // one is gone, and the queries that read it fail when they run.
  void replaceAndDrop() {
    auto db = fresh();
    seed(db);
    db->createQuery(QStringLiteral("q1"), QStringLiteral("SELECT dm FROM kjkmGL WHERE lb=0"));
    db->createQuery(QStringLiteral("q2"), QStringLiteral("SELECT * FROM q1"));
    db->createQuery(QStringLiteral("Q1"), QStringLiteral("SELECT dm FROM kjkmGL WHERE lb=3"));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from q2")), QStringList{"6001"});
    QCOMPARE(db->queryText(QStringLiteral("q1")), QStringLiteral("SELECT dm FROM kjkmGL WHERE lb=3"));
    db->execute(QStringLiteral("DROP VIEW q1"));
    QVERIFY(!db->hasQuery(QStringLiteral("q1")));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, dbfixture::query(db, QStringLiteral("select * from q2")));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->createQuery(QStringLiteral("pzGL"), QStringLiteral("SELECT 1")));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->createQuery(QStringLiteral("x"), QStringLiteral("DELETE FROM pzGL")));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->createQuery(QStringLiteral("a]b"), QStringLiteral("SELECT 1")));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->createQuery(QStringLiteral("bad"), QStringLiteral("SELECT FROM")));
    QVERIFY(!db->hasQuery(QStringLiteral("bad")));
  }

  // The catalogue lives in the file: another connection, and a copy of the
  // file, see the same queries.
  void catalogueTravelsWithTheFile() {
    auto db = fresh();
    seed(db);
    db->createQuery(QStringLiteral("leaves"),
                    QStringLiteral("SELECT dm FROM kjkmGL WHERE mj=True ORDER BY dm DESC"));
    const QString path = db->path();
    db.reset();
    const QString copy = m_files->dir() + QStringLiteral("/copy.mdb");
    QVERIFY(QFile::copy(path, copy));
    for (const QString& p : {path, copy}) {
      auto c = jetdb::Connection::open(p, dbfixture::kPassword);
      QCOMPARE(dbfixture::query(c, QStringLiteral("select * from leaves")),
               (QStringList{"6001", "2202", "1001"}));
    }
    // A file whose queries an older translator wrote gets them translated anew.
    {
      auto c = jetdb::Connection::open(copy, dbfixture::kPassword);
      sqlite3_exec(c->handle(), "UPDATE jet_meta SET value='0' WHERE key='translator'; DROP VIEW leaves",
                   nullptr, nullptr, nullptr);
    }
    const QString stamp = QStringLiteral("select value from jet_meta where key='translator'");
    const QStringList current = dbfixture::query(jetdb::Connection::open(path, dbfixture::kPassword), stamp);
    auto c = jetdb::Connection::open(copy, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(c, QStringLiteral("select * from leaves")),
             (QStringList{"6001", "2202", "1001"}));
    QCOMPARE(dbfixture::query(c, stamp), current);
    QVERIFY(current != QStringList{"0"});
  }
};

QTEST_GUILESS_MAIN(TstSavedQueries)
#include "tst_savedqueries.moc"
