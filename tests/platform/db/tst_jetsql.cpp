// Jet SQL as the program writes it, run on the engine: each case gives the
// statement, the rows it starts from and the rows Jet returns.

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/os/Decimal15.h"
#include "platform/os/Gbk.h"
#include "tests/platform/db/DbFixture.h"

using dbfixture::Files;

namespace {

QString pz(int month, int pzh, const QString& kjdm, double jf, double df,
           const QString& zy = QStringLiteral("摘要"), int fzdm1 = 0, int line = 0, const QString& extra = {},
           const QString& extraValue = {}) {
  return QStringLiteral(
             "insert into pzGL ([year], [month], pzh, XhinPzh, kjdm, jfJE, dfJE, zy, fzdm1%1) values "
             "(2024, %2, %3, %4, '%5', %6, %7, '%8', %9%10)")
      .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
      .arg(month)
      .arg(pzh)
      .arg(line)
      .arg(kjdm)
      .arg(jf)
      .arg(df)
      .arg(zy)
      .arg(fzdm1)
      .arg(extraValue.isEmpty() ? QString() : QStringLiteral(", ") + extraValue);
}

QString km(const QString& dm, const QString& mc, int jc, bool mj, int lb = 0, int fx = 0,
           const QString& more = {}) {
  return QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, lb, fx%1) values ('%2', '%3', %4, %5, %6, %7%8)")
      .arg(more.isEmpty() ? QString() : QStringLiteral(", ") + more.section(QLatin1Char('='), 0, 0))
      .arg(dm, mc)
      .arg(jc)
      .arg(mj ? QStringLiteral("True") : QStringLiteral("False"))
      .arg(lb)
      .arg(fx)
      .arg(more.isEmpty() ? QString() : QStringLiteral(", ") + more.section(QLatin1Char('='), 1));
}

QString ye(const QString& kjdm, int fzdm1, double ncJE, int month = 1) {
  return QStringLiteral(
             "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, JE) values (2024, %1, '%2', %3, %4, %4)")
      .arg(month)
      .arg(kjdm)
      .arg(fzdm1)
      .arg(ncJE);
}

// A small chart: 1001 cash, 1002 bank with 100201 and 100202, 2202 payables, 6001 income.
QStringList chart() {
  return {km(QStringLiteral("1001"), QStringLiteral("库存现金"), 1, true, 0, 0, QStringLiteral("hb=True")),
          km(QStringLiteral("1002"), QStringLiteral("银行存款"), 1, false, 0, 0, QStringLiteral("hb=True")),
          km(QStringLiteral("100201"), QStringLiteral("工行"), 2, true, 0, 0, QStringLiteral("hb=True")),
          km(QStringLiteral("100202"), QStringLiteral("建行"), 2, true),
          km(QStringLiteral("2202"), QStringLiteral("应付账款"), 1, true, 1, 1, QStringLiteral("sx=7")),
          km(QStringLiteral("6001"), QStringLiteral("主营业务收入"), 1, true, 3, 1)};
}

QStringList operator+(QStringList a, const QString& b) {
  a << b;
  return a;
}

}  // namespace

class TstJetSql : public QObject {
  Q_OBJECT

  std::unique_ptr<Files> m_files;
  int m_case = 0;

  jetdb::ConnectionPtr fresh() { return m_files->open(QStringLiteral("case%1.mdb").arg(m_case++)); }

  // setup statements, then sql; the rows compared are those of check, or of
  // sql itself when check is empty.
  void addColumns() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
  }

  void run() {
    QFETCH(QStringList, setup);
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    auto db = fresh();
    const QString other = m_files->copy(QStringLiteral("other%1.mdb").arg(m_case));
    for (const QString& s : setup) db->execute(s);
    QStringList rows;
    if (check.isEmpty()) {
      rows = dbfixture::query(db, sql, params);
    } else {
      db->execute(QString(sql).replace(QLatin1String("%OTHER%"), other), params);
      if (check.startsWith(QLatin1String("@other "))) {
        auto o = jetdb::Connection::open(other, dbfixture::kPassword);
        rows = dbfixture::query(o, check.mid(7));
      } else {
        rows = dbfixture::query(db, check);
      }
    }
    QCOMPARE(rows, expected);
  }

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<Files>(); }

  // Every statement form of the program's SQL texts.
  void statementForms_data() {
    addColumns();
    const QStringList lines{pz(3, 1, QStringLiteral("1001"), 100, 0),
                            pz(3, 1, QStringLiteral("6001"), 0, 100, QStringLiteral("收款"), 0, 1),
                            pz(3, 2, QStringLiteral("100201"), 50, 0),
                            pz(3, 2, QStringLiteral("1001"), 0, 50, QStringLiteral("存现"), 0, 1),
                            pz(4, 1, QStringLiteral("2202"), 0, 50, QStringLiteral("购货"), 1),
                            pz(4, 1, QStringLiteral("1001"), 10, 0)};
    QTest::newRow("top n without order is limit")
        << QStringList{QStringLiteral("insert into fzkmGL (bh, mc) values (7, 'a')"),
                       QStringLiteral("insert into fzkmGL (bh, mc) values (7, 'b')")}
        << QStringLiteral("select top 1 id from fzkmGL  where (bh=7)") << QStringList() << QString()
        << QStringList{"1"};
    QTest::newRow("top n with order")
        << lines << QStringLiteral("SELECT TOP 2 jfJE FROM pzGL WHERE jfJE>0 ORDER  BY jfJE DESC")
        << QStringList() << QString() << QStringList{"100", "50"};
    QTest::newRow("top n with order, tie at the cut")
        << (lines + pz(5, 1, QStringLiteral("1001"), 50, 0))
        << QStringLiteral("SELECT TOP 2 jfJE, [month] FROM pzGL WHERE jfJE>0 ORDER BY jfJE DESC, [month]")
        << QStringList() << QString() << QStringList{"100|3", "50|3"};
    QTest::newRow("top n with order returns every tie")
        << (lines + pz(5, 1, QStringLiteral("1001"), 50, 0))
        << QStringLiteral("SELECT TOP 2 jfJE FROM pzGL WHERE jfJE>0 ORDER BY jfJE DESC") << QStringList()
        << QString() << QStringList{"100", "50", "50"};
    QTest::newRow("top 1 inside union branches")
        << lines
        << QStringLiteral(
               "(SELECT TOP 1 [month], pzh, kjdm FROM pzGL WHERE kjdm='1001' ORDER BY year DESC, month DESC, "
               "pzh DESC) UNION ALL (SELECT TOP 1 [month], pzh, kjdm FROM pzGL WHERE kjdm='6001' ORDER BY "
               "year "
               "DESC, month DESC, pzh DESC)")
        << QStringList() << QString() << QStringList{"4|1|1001", "3|1|6001"};
    QTest::newRow("delete star from")
        << (QStringList{pz(3, 1, QStringLiteral("1001"), 1, 0, QStringLiteral("a"), 0, 0,
                           QStringLiteral("IsAuto"), QStringLiteral("True")),
                        pz(3, 2, QStringLiteral("1001"), 1, 0, QStringLiteral("b"), 0, 0,
                           QStringLiteral("IsAuto"), QStringLiteral("False")),
                        pz(4, 3, QStringLiteral("1001"), 1, 0, QStringLiteral("c"), 0, 0,
                           QStringLiteral("IsAuto"), QStringLiteral("True"))})
        << QStringLiteral("delete  * from pzGL where (IsAuto = True) and  (year = 2024) and (month = 3)")
        << QStringList() << QStringLiteral("select pzh from pzGL order by pzh") << QStringList{"2", "3"};
    QTest::newRow("= True on Booleans stored as -1")
        << chart() << QStringLiteral("SELECT dm FROM kjkmGL WHERE mj=true ORDER BY [dm]") << QStringList()
        << QString() << QStringList{"1001", "100201", "100202", "2202", "6001"};
    QTest::newRow("= False") << chart() << QStringLiteral("SELECT dm FROM kjkmGL WHERE (kjkmGL.mj = False)")
                             << QStringList() << QString() << QStringList{"1002"};
    QTest::newRow("[alias.column]") << lines
                                    << QStringLiteral(
                                           "SELECT [a.year], [a.month], [a.pzh], count(*) AS n FROM pzGL AS "
                                           "a GROUP BY [a.year], [a.month], "
                                           "[a.pzh] ")
                                    << QStringList() << QString()
                                    << QStringList{"2024|3|1|2", "2024|3|2|2", "2024|4|1|2"};
    QTest::newRow("Left( and Right( as functions, LEFT JOIN untouched")
        << chart()
        << QStringLiteral(
               "select a.dm, Left(a.mc,1), right(a.dm,2), b.dm from kjkmGL AS a LEFT JOIN kjkmGL AS b ON "
               "left( a.dm,len(b.dm))=b.dm where (b.jc=1) and (a.jc=2) order by a.dm")
        << QStringList() << QString() << QStringList{"100201|工|01|1002", "100202|建|02|1002"};
    QTest::newRow("& joins texts, NULL adds nothing")
        << (chart() + QStringLiteral("update kjkmGL set py='kc' where dm='1001'"))
        << QStringLiteral(
               "SELECT dm & '  ' & mc AS mc2, py & wb AS py2, wb & wb AS none FROM kjkmGL WHERE jc=1 AND "
               "dm<'1003'")
        << QStringList() << QString() << QStringList{"1001  库存现金|kc|~", "1002  银行存款|~|~"};
    QTest::newRow("parameter names inside a saved query")
        << QStringList{ye(QStringLiteral("1001"), 0, 5),
                       QStringLiteral(
                           "CREATE PROCEDURE qNext (myYear Short) AS SELECT (myYear+1) AS [year], 1 AS "
                           "[month], kjdm, (iif(JE<>0,JE,0)+iif(null<>0,1,0)) AS JE FROM yeGL WHERE "
                           "year=myYear")}
        << QStringLiteral("select * from qNext") << QStringList{"2024"} << QString()
        << QStringList{"2025|1|1001|5"};
    QTest::newRow("parenthesised union operands")
        << QStringList{ye(QStringLiteral("2202"), 2, 1), ye(QStringLiteral("2202"), 1, 1),
                       pz(3, 1, QStringLiteral("2202"), 1, 0, QStringLiteral("x"), 3),
                       pz(3, 1, QStringLiteral("2202"), 1, 0, QStringLiteral("x"), 1)}
        << QStringLiteral(
               "SELECT b.fzdm1 FROM ( SELECT * FROM  (SELECT distinct fzdm1 FROM yeGL WHERE fzdm1<>0)  UNION "
               " "
               "(SELECT distinct fzdm1 FROM pzGL WHERE fzdm1<>0)) AS b ORDER BY b.fzdm1")
        << QStringList() << QString() << QStringList{"1", "2", "3"};
    QTest::newRow("output alias used later in the select list")
        << QStringList{pz(3, 1, QStringLiteral("1001"), 30, 0, QStringLiteral("a"), 0, 0,
                          QStringLiteral("jfSL"), QStringLiteral("4")),
                       pz(3, 2, QStringLiteral("1001"), 20, 0, QStringLiteral("a"), 0, 0,
                          QStringLiteral("jfSL"), QStringLiteral("2"))}
        << QStringLiteral(
               " select '2024年3月～3月全部凭证' as 统计项目,  count(*) as 记录条数,  sum(jfSL) AS "
               "借方数量,sum(jfJE) AS 借方金额,round(iif(借方数量<>0,借方金额/借方数量,0),2) as 借方平均单价 "
               "from pzGL where (year=2024) and ((month>=3) and (month<=3))")
        << QStringList() << QString() << QStringList{"2024年3月～3月全部凭证|2|6|50|8.33"};
    QTest::newRow("select * into another database")
        << chart() << QStringLiteral("select * into [;database=%OTHER%;pwd=4759604726].kmCopy from kjkmGL")
        << QStringList() << QStringLiteral("@other select id, dm, mj from kmCopy where jc=2")
        << QStringList{"3|100201|True", "4|100202|True"};
    QTest::newRow("Jet column types")
        << QStringList{QStringLiteral(
                           "create table t13 (id counter, mc string(5), n short default 0, d double "
                           "default 0.0, b yesno, c byte, m memo)"),
                       QStringLiteral("insert into t13 (mc, d) values ('0012', 7)")}
        << QStringLiteral("select id, mc, n, d / 2, b, c, m from t13") << QStringList() << QString()
        << QStringList{"1|0012|0|3.5|False|~|~"};
    QTest::newRow("ALTER TABLE … ADD COLUMN with a Jet type")
        << QStringList{QStringLiteral("ALTER TABLE ztGL ADD COLUMN TID string(50)"),
                       QStringLiteral("ALTER TABLE ztGL ADD COLUMN zdLX short default 0"),
                       QStringLiteral("insert into ztGL (mc, TID) values ('a', '0012')")}
        << QStringLiteral("select TID, zdLX from ztGL") << QStringList() << QString()
        << QStringList{"0012|0"};
    QTest::newRow("ALTER COLUMN at the current width")
        << chart() << QStringLiteral("ALTER TABLE kjkmGL      ALTER COLUMN   dm string(20)") << QStringList()
        << QStringLiteral("select count(*) from kjkmGL where dm like '10%'") << QStringList{"4"};
    QTest::newRow("DELETE through a saved query")
        << QStringList{QStringLiteral(
                           "CREATE VIEW Pzh_YMPzhIllegal AS SELECT year, month, pzh FROM pzGL WHERE pzh<=0 "
                           "ORDER BY year, month, pzh"),
                       pz(3, 0, QStringLiteral("1001"), 1, 0), pz(3, -1, QStringLiteral("1001"), 1, 0),
                       pz(3, 1, QStringLiteral("1001"), 1, 0), pz(4, 0, QStringLiteral("1001"), 1, 0)}
        << QStringLiteral("DELETE FROM Pzh_YMPzhIllegal where (year=2024) and (month=3)") << QStringList()
        << QStringLiteral("select month, pzh from pzGL order by month, pzh") << QStringList{"3|1", "4|0"};
    QTest::newRow("order of a derived table kept under a join")
        << (chart() + pz(4, 2, QStringLiteral("1001"), 1, 0) + pz(3, 9, QStringLiteral("6001"), 0, 1) +
            pz(4, 1, QStringLiteral("2202"), 0, 1) + pz(3, 1, QStringLiteral("100201"), 1, 0))
        << QStringLiteral(
               " SELECT a.*, b.lb FROM (SELECT   [year],[month],[pzh],[kjdm],[jfje],[dfje] FROM pzGL  WHERE "
               "(year=2024) ORDER BY [year],[month],[pzh]  ) AS a LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm ")
        << QStringList() << QString()
        << QStringList{"2024|3|1|100201|1|0|0", "2024|3|9|6001|0|1|3", "2024|4|1|2202|0|1|1",
                       "2024|4|2|1001|1|0|0"};
    QTest::newRow("GROUP BY output in key order")
        << QStringList{pz(3, 1, QStringLiteral("北京"), 1, 0), pz(3, 1, QStringLiteral("b"), 1, 0),
                       pz(3, 1, QStringLiteral("A"), 1, 0), pz(3, 1, QStringLiteral("1"), 1, 0),
                       pz(3, 1, QStringLiteral("b"), 2, 0)}
        << QStringLiteral("SELECT kjdm, sum(jfJE) AS s FROM pzGL GROUP BY kjdm") << QStringList() << QString()
        << QStringList{"1|1", "A|1", "b|3", "北京|1"};
    // Changes take named parameters as a select does: declared, or known to
    // the saved queries; a value is data, never SQL.
    const QStringList balances{ye(QStringLiteral("1001"), 0, 5), ye(QStringLiteral("2202"), 1, 7),
                               ye(QStringLiteral("2202"), 2, 9)};
    QTest::newRow("UPDATE with declared parameters")
        << balances
        << QStringLiteral(
               "PARAMETERS pK Text ( 20 ), pS Long; UPDATE yeGL SET [kjsx]=pS WHERE (kjdm=pK) and (kjsx<>pS)")
        << QStringList{"2202", "7"}
        << QStringLiteral("select kjdm, fzdm1, kjsx from yeGL order by kjdm, fzdm1")
        << QStringList{"1001|0|0", "2202|1|7", "2202|2|7"};
    QTest::newRow("DELETE with declared parameters")
        << balances
        << QStringLiteral(
               "PARAMETERS pK Text, pItem Long; DELETE FROM yeGL WHERE (kjdm=pK) and (fzdm1=pItem)")
        << QStringList{"2202", "1"} << QStringLiteral("select kjdm, fzdm1 from yeGL order by kjdm, fzdm1")
        << QStringList{"1001|0", "2202|2"};
    QTest::newRow("DELETE * with a hostile value")
        << balances << QStringLiteral("PARAMETERS pK Text; DELETE * FROM yeGL WHERE kjdm=pK")
        << QStringList{"2202' or '1'='1"} << QStringLiteral("select count(*) from yeGL") << QStringList{"3"};
    QTest::newRow("INSERT with declared parameters")
        << QStringList()
        << QStringLiteral(
               "PARAMETERS pY Short, pK Text, pJe Double; INSERT INTO yeGL ([year], [month], kjdm, ncJE) "
               "VALUES (pY, 1, pK, pJe)")
        << QStringList{"2024", "1002", "12.5"} << QStringLiteral("select year, kjdm, ncJE from yeGL")
        << QStringList{"2024|1002|12.5"};
    QTest::newRow("UPDATE with a parameter of the saved queries")
        << (balances +
            QStringLiteral("CREATE PROCEDURE qYe (myYear Short) AS SELECT kjdm FROM yeGL WHERE year=myYear"))
        << QStringLiteral("UPDATE yeGL SET JE=0 WHERE (year=myYear) and (kjdm='2202')") << QStringList{"2024"}
        << QStringLiteral("select kjdm, JE from yeGL order by kjdm, fzdm1")
        << QStringList{"1001|5", "2202|0", "2202|0"};
  }
  void statementForms() { run(); }

  // Forms that SQLite runs as they are, once the rewrites are in place.
  void nativeForms_data() {
    addColumns();
    const QStringList base = chart() + pz(3, 1, QStringLiteral("1001"), 100, 0, QStringLiteral("收款")) +
                             pz(3, 1, QStringLiteral("6001"), 0, 100, QStringLiteral("收款"), 0, 1) +
                             pz(3, 2, QStringLiteral("9999"), 5, 0) + ye(QStringLiteral("2202"), 1, 10) +
                             ye(QStringLiteral("1001"), 0, 7);
    QTest::newRow("derived table without alias")
        << base
        << QStringLiteral(
               " SELECT DISTINCT * FROM (SELECT DISTINCT kjdm FROM pzGL union SELECT DISTINCT kjdm FROM "
               "yeGL) ORDER BY 1")
        << QStringList() << QString() << QStringList{"1001", "2202", "6001", "9999"};
    QTest::newRow("comma join with a DISTINCT derived table")
        << base
        << QStringLiteral(
               "SELECT a.dm, a.mc FROM kjkmGL AS a, (SELECT DISTINCT kjdm FROM pzGL) AS b WHERE a.dm=b.kjdm "
               "ORDER BY a.dm")
        << QStringList() << QString() << QStringList{"1001|库存现金", "6001|主营业务收入"};
    QTest::newRow("parenthesised join over a saved query")
        << base
        << QStringLiteral(
               "SELECT a.kjdm, a.jeYE, b.mc AS kjkmmc, c.mc AS fzkmmc FROM (JDY_YM_Kmfz5 AS a LEFT JOIN "
               "kjkmGL "
               "AS b ON a.kjdm =b.dm)                   LEFT JOIN fzkmGL AS c ON a.fzdm1=c.id ORDER BY "
               "a.kjdm")
        << QStringList{"0", "z", "2024", "3"} << QString()
        << QStringList{"1001|107|库存现金|~", "2202|10|应付账款|~", "6001|100|主营业务收入|~", "9999|-5|~|~"};
    QTest::newRow("correlated not exists")
        << base
        << QStringLiteral(
               "SELECT year, month, pzh, kjdm FROM pzGL  WHERE (year=2024) and not exists (select dm from "
               "kjkmGL where kjkmGL.dm=pzGL.kjdm)")
        << QStringList() << QString() << QStringList{"2024|3|2|9999"};
    QTest::newRow("HAVING count(*)>=2")
        << (base + ye(QStringLiteral("2202"), 1, 20, 3))
        << QStringLiteral(
               "SELECT kjdm, fzdm1, count(*) AS n FROM yeGL GROUP BY kjdm, fzdm1 HAVING count(*)>=2")
        << QStringList() << QString() << QStringList{"2202|1|2"};
    QTest::newRow("UNION ALL in a derived table") << base
                                                  << QStringLiteral(
                                                         "SELECT sum(je) AS s FROM (SELECT jfJE AS je FROM "
                                                         "pzGL UNION ALL SELECT ncJE AS je FROM yeGL) AS u")
                                                  << QStringList() << QString() << QStringList{"122"};
    QTest::newRow("SELECT IIf(…) AS JE, *")
        << base
        << QStringLiteral(
               "SELECT x.JE, x.kjdm FROM (SELECT IIf(jfJE>0,jfJE,-dfJE) AS JE, * FROM pzGL) AS x ORDER BY "
               "x.id")
        << QStringList() << QString() << QStringList{"100|1001", "-100|6001", "5|9999"};
    QTest::newRow("SELECT *, expression")
        << base
        << QStringLiteral(
               "SELECT x.kjdm, x.twice FROM (SELECT *, jfJE*2 AS twice FROM pzGL WHERE pzh=2) AS x")
        << QStringList() << QString() << QStringList{"9999|10"};
    QTest::newRow("constant columns over a saved query, no rows")
        << base << QStringLiteral("select ' AS fzkmmc,' AS dwmc,* from jdy_ym_kmfz5 where false")
        << QStringList{"0", "z", "2024", "3"} << QString() << QStringList();
    QTest::newRow("aggregate in ORDER BY, constant columns")
        << base
        << QStringLiteral(
               "SELECT kjdm, '' AS fzkmmc11, 0 AS jfsl1, sum(jfJE+dfJE) AS s FROM pzGL GROUP BY kjdm ORDER "
               "BY sum(jfJE+dfJE) DESC, kjdm")
        << QStringList() << QString() << QStringList{"1001||0|100", "6001||0|100", "9999||0|5"};
    QTest::newRow("Chinese aliases") << base
                                     << QStringLiteral(
                                            "select '全部' as 统计项目, count(*) as 记录条数 from pzGL")
                                     << QStringList() << QString() << QStringList{"全部|3"};
    QTest::newRow("count([sx])") << base << QStringLiteral("SELECT count([sx]) AS n FROM kjkmGL WHERE sx<>0")
                                 << QStringList() << QString() << QStringList{"1"};
    QTest::newRow("not (x is null)") << (base + QStringLiteral("update kjkmGL set flMc='类' where dm='2202'"))
                                     << QStringLiteral("select dm from kjkmGL where not (flMc is null)")
                                     << QStringList() << QString() << QStringList{"2202"};
    QTest::newRow("UPDATE SET [pzh]=[pzh]+1")
        << base
        << QStringLiteral("UPDATE pzGL SET [pzh]=[pzh]+1 WHERE  ([year]=2024) and ([month]=3) and ([pzh]>=2)")
        << QStringList() << QStringLiteral("select pzh from pzGL order by pzh") << QStringList{"1", "1", "3"};
    QTest::newRow("where true") << base << QStringLiteral("select count(*) from kjkmGL where true")
                                << QStringList() << QString() << QStringList{"6"};
    QTest::newRow("where <Boolean column>")
        << base << QStringLiteral("select dm from kjkmGL where hb ") << QStringList() << QString()
        << QStringList{"1001", "1002", "100201"};
    QTest::newRow("(not <Boolean column>)")
        << (base + QStringLiteral("insert into ztGL (mc, IsSelect) values ('a', True)") +
            QStringLiteral("insert into ztGL (mc, IsSelect) values ('b', False)"))
        << QStringLiteral("select mc from ztGL where (not IsSelect)") << QStringList() << QString()
        << QStringList{"b"};
    QTest::newRow("order by a Boolean DESC")
        << (base + QStringLiteral("insert into ztGL (mc, pause) values ('a', True)") +
            QStringLiteral("insert into ztGL (mc, pause) values ('b', False)"))
        << QStringLiteral("select mc from ztGL order by pause DESC") << QStringList() << QString()
        << QStringList{"b", "a"};
  }
  void nativeForms() { run(); }

  // Functions the SQL texts use, and the Jet functions the engine adds.
  void functions_data() {
    addColumns();
    const QStringList base = chart() + pz(3, 1, QStringLiteral("1001"), 100, 0, QStringLiteral("现金收款")) +
                             pz(3, 2, QStringLiteral("6001"), 0, 7, QStringLiteral("Sales")) +
                             ye(QStringLiteral("100201"), 0, 5) + ye(QStringLiteral("100202"), 0, 6) +
                             ye(QStringLiteral("1001"), 0, 1.125);
    auto one = [&](const char* name, const QString& expr, const QString& value) {
      QTest::newRow(name) << QStringList() << QStringLiteral("select ") + expr << QStringList() << QString()
                          << QStringList{value};
    };
    QTest::newRow("iif with a NULL condition takes the false branch")
        << base << QStringLiteral("select iif(bz='1','y','n') from pzGL where pzh=1") << QStringList()
        << QString() << QStringList{"n"};
    QTest::newRow("left and len group by a level-one code")
        << base
        << QStringLiteral(
               "SELECT left(a.kjdm,len(b.dm)) AS dm, b.mc, round(sum(a.ncje),2) AS ncje1 FROM yeGL AS a, "
               "kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), "
               "b.mc ORDER BY left(a.kjdm,len(b.dm))")
        << QStringList() << QString() << QStringList{"1001|库存现金|1.12", "1002|银行存款|11"};
    QTest::newRow("max(len([dm]))") << base << QStringLiteral("SELECT max(len([dm])) AS maxLen FROM kjkmGL")
                                    << QStringList() << QString() << QStringList{"6"};
    QTest::newRow("len counts characters")
        << base << QStringLiteral("select len(mc), len(null) from kjkmGL where dm='1001'") << QStringList()
        << QString() << QStringList{"4|~"};
    QTest::newRow("trim keeps the ideographic blank")
        << QStringList()
        << QStringLiteral("select '[' & trim('  a　 ') & ']', iif(Trim('  ') = '', 'empty', 'not')")
        << QStringList() << QString() << QStringList{"[a　]|empty"};
    QTest::newRow("sums ignore NULL; arithmetic on NULL is NULL")
        << QStringList{QStringLiteral("create table n (x double)"),
                       QStringLiteral("insert into n (x) values (1)"),
                       QStringLiteral("insert into n (x) values (null)")}
        << QStringLiteral("select sum(x), count(x), sum(x+null) from n") << QStringList() << QString()
        << QStringList{"1|1|~"};
    QTest::newRow("/ divides in floating point")
        << QStringList() << QStringLiteral("select 7/2, 1/4*2, round(10/3,4)") << QStringList() << QString()
        << QStringList{"3.5|0.5|3.3333"};
    QTest::newRow("like with % ignores ASCII case")
        << base
        << QStringLiteral("select zy from pzGL where (zy like '%现金%') or (zy like 'sal%') order by pzh")
        << QStringList() << QString() << QStringList{"现金收款", "Sales"};
    one("round half to even 0.125", QStringLiteral("round(0.125,2)"), QStringLiteral("0.12"));
    one("round half to even 12.345", QStringLiteral("round(12.345,2)"), QStringLiteral("12.34"));
    one("round half to even 1.005", QStringLiteral("round(1.005,2)"), QStringLiteral("1"));
    one("round half to even 2.5", QStringLiteral("round(2.5,0)"), QStringLiteral("2"));
    one("round 3.5 and -2.675", QStringLiteral("round(3.5) & '/' & round(-2.675,2)"),
        QStringLiteral("4/-2.68"));
    one("left of text, of a number, past the end, with a count to round",
        QStringLiteral(
            "left('会计科目', 2) & '|' & left(12345, 2) & '|' & left('ab', 5) & '|' & left('x', 0) & '|' & "
            "left('abc', 1.5)"),
        QStringLiteral("会计|12|ab||ab"));
    one("mid", QStringLiteral("mid('会计科目代码', 3, 2) & mid('abc', 2)"), QStringLiteral("科目bc"));
    one("instr ignores case, with a start",
        QStringLiteral("instr('ABCabc','c') & instr(4,'ABCabc','c') & instr('a',null)"),
        QStringLiteral("36"));
    one("val", QStringLiteral("val(' 12.5kg') + val('x') + val('1 2')"), QStringLiteral("24.5"));
    one("format",
        QStringLiteral("format(1234.5,'#,##0.00') & ' ' & format(0.5,'0%') & ' ' & format('2024-03-05 "
                       "00:00:00','yyyy年mm月')"),
        QStringLiteral("1,234.50 50% 2024年03月"));
    one("nz", QStringLiteral("nz(null,3) + nz(2) & nz(null)"), QStringLiteral("5"));
    one("int floors", QStringLiteral("int(2.7) & int(-2.5)"), QStringLiteral("2-3"));
    one("cstr and cdbl", QStringLiteral("cstr(1.5) & cdbl('2.25')"), QStringLiteral("1.52.25"));
    one("cint and clng round half to even", QStringLiteral("cint(2.5) & clng('3.5')"), QStringLiteral("24"));
    one("ucase and lcase", QStringLiteral("ucase('abC') & lcase('DeF')"), QStringLiteral("ABCdef"));
    one("year month day", QStringLiteral("year(#3/5/2024#) & month(#3/5/2024#) & day('2024-03-05')"),
        QStringLiteral("202435"));
    one("abs", QStringLiteral("abs(-3.5)"), QStringLiteral("3.5"));
    one("Mod", QStringLiteral("7 mod 3"), QStringLiteral("1"));
    one("two minus signs", QStringLiteral("5--3"), QStringLiteral("8"));
    one("& with numbers", QStringLiteral("'a' & 1.5 & null & 2"), QStringLiteral("a1.52"));
    one("date literal", QStringLiteral("#1/5/2024#"), QStringLiteral("2024-01-05 00:00:00"));
  }
  void functions() { run(); }

  // Text compares as Jet compares it; values are typed as Jet types them.
  // Rounding without text gives what rounding the 15 significant digits
  // gives, halves and near-halves included.
  void roundAgreesWithFifteenDigits() {
    QRandomGenerator rng(17);
    auto reference = [](double x, int decimals) {
      const double scale = std::pow(10.0, decimals);
      const double q = x * scale;
      if (std::fabs(q) >= 1e15) return x;
      decimal15::Digits r = decimal15::rounded(decimal15::fromDouble(q), 0, decimal15::Halves::ToEven);
      r.exponent -= decimals;
      const double out = decimal15::toDouble(r);
      return std::signbit(x) ? -std::fabs(out) : out;
    };
    for (int i = 0; i < 200000; ++i) {
      const int decimals = int(rng.bounded(6));
      const double scale = std::pow(10.0, decimals);
      double x;
      switch (i % 4) {
        case 0:  // any amount
          x = (rng.generateDouble() - 0.5) * std::pow(10.0, double(rng.bounded(14)));
          break;
        case 1:  // a half at the rounding point
          x = (double(rng.bounded(1000000000)) + 0.5) / scale;
          break;
        case 2:  // next to a half
          x = std::nextafter((double(rng.bounded(100000)) + 0.5) / scale, i % 8 < 4 ? 0.0 : 1e300);
          break;
        default:  // sums of cents
          x = double(qint64(rng.bounded(2000000000)) - 1000000000) / 100.0 * 3.0 / 7.0;
          break;
      }
      const double got = jetdb::roundHalfEven(x, decimals), want = reference(x, decimals);
      if (!(got == want && std::signbit(got) == std::signbit(want)))
        QFAIL(qPrintable(QStringLiteral("round(%1, %2): %3, not %4")
                             .arg(x, 0, 'g', 17)
                             .arg(decimals)
                             .arg(got, 0, 'g', 17)
                             .arg(want, 0, 'g', 17)));
    }
  }

  void comparisons_data() {
    addColumns();
    const QStringList names{km(QStringLiteral("1"), QStringLiteral("ABC"), 1, true),
                            km(QStringLiteral("2"), QStringLiteral(" abc "), 1, true),
                            km(QStringLiteral("3"), QStringLiteral("北京"), 1, true),
                            km(QStringLiteral("4"), QStringLiteral("银行"), 1, true),
                            km(QStringLiteral("5"), QStringLiteral("做饭"), 1, true),
                            km(QStringLiteral("6"), QStringLiteral("b"), 1, true)};
    QTest::newRow("= ignores letter case") << names << QStringLiteral("select dm from kjkmGL where mc='abc'")
                                           << QStringList() << QString() << QStringList{"1"};
    QTest::newRow("an expression compares with the Jet collation too")
        << names << QStringLiteral("select dm from kjkmGL where (Trim(mc) = 'abc') order by dm")
        << QStringList() << QString() << QStringList{"1", "2"};
    QTest::newRow("GBK order: 做 after the common characters")
        << names << QStringLiteral("select mc from kjkmGL where (mc >= '北') and (mc <= '做') order by mc")
        << QStringList() << QString() << QStringList{"北京", "银行"};
    QTest::newRow("ORDER BY text: ASCII without case, then GBK")
        << names << QStringLiteral("select mc from kjkmGL order by mc, dm") << QStringList() << QString()
        << QStringList{" abc ", "ABC", "b", "北京", "银行", "做饭"};
    QTest::newRow("GROUP BY an expression ignores letter case")
        << names
        << QStringLiteral("select count(*) from (select trim(mc) AS t from kjkmGL group by trim(mc))")
        << QStringList() << QString() << QStringList{"5"};
    QTest::newRow("ORDER BY an expression in GBK order")
        << names << QStringLiteral("select trim(mc) from kjkmGL where dm>'2' order by trim(mc)")
        << QStringList() << QString() << QStringList{"b", "北京", "银行", "做饭"};
    QTest::newRow("number typed as text against a number column")
        << QStringList{pz(3, 1, QStringLiteral("1001"), 1, 0)}
        << QStringLiteral("select pzh from pzGL where year='2024' and month=3.0") << QStringList()
        << QString() << QStringList{"1"};
    QTest::newRow("unquoted number against a text column")
        << QStringList{pz(3, 1, QStringLiteral("1001"), 1, 0)}
        << QStringLiteral("select pzh from pzGL where kjdm=1001") << QStringList() << QString()
        << QStringList{"1"};
    QTest::newRow("short parameters are numbers in constant columns")
        << QStringList{pz(10, 1, QStringLiteral("1001"), 1, 0),
                       QStringLiteral(
                           "CREATE PROCEDURE qYM (myYear Short, myMonth Short) AS SELECT myYear AS y, "
                           "myMonth AS m, pzh FROM pzGL WHERE (year=myYear) and (month=myMonth)")}
        << QStringLiteral("select pzh from qYM where (y=2024) and (m <= 20)") << QStringList{"2024", "10"}
        << QString() << QStringList{"1"};
    QTest::newRow("Booleans are -1 and 0")
        << chart()
        << QStringLiteral(
               "select mj*1, iif(mj,'是','否') from kjkmGL where dm in ('1001','1002') order by dm")
        << QStringList() << QString() << QStringList{"-1|是", "0|否"};
    QTest::newRow("<> skips NULL") << QStringList{pz(3, 1, QStringLiteral("1001"), 1, 0, QStringLiteral("a"),
                                                     0, 0, QStringLiteral("bz"), QStringLiteral("'1'")),
                                                  pz(3, 2, QStringLiteral("1001"), 1, 0, QStringLiteral("a"),
                                                     0, 0, QStringLiteral("bz"), QStringLiteral("'2'")),
                                                  pz(3, 3, QStringLiteral("1001"), 1, 0)}
                                   << QStringLiteral("select pzh from pzGL where (bz<>'1')") << QStringList()
                                   << QString() << QStringList{"2"};
    QTest::newRow("widths count characters")
        << QStringList{QStringLiteral("insert into kjkmGL (dm, mc) values ('1', '%1')")
                           .arg(QString(50, QChar(0x4F1A)))}
        << QStringLiteral("select len(mc) from kjkmGL") << QStringList() << QString() << QStringList{"50"};
    QTest::newRow("date-time as ISO text")
        << QStringList{QStringLiteral("insert into ztGL (mc, CreateTime) values ('a', #3/5/2024 13:04:05#)")}
        << QStringLiteral("select CreateTime from ztGL where CreateTime >= #3/5/2024#") << QStringList()
        << QString() << QStringList{"2024-03-05 13:04:05"};
  }
  void comparisons() { run(); }

  // What the engine refuses, with nothing half done.
  void refused_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("syntax") << QStringList() << QStringLiteral("select from where") << QStringList();
    QTest::newRow("unknown table") << QStringList() << QStringLiteral("select * from noSuchTable")
                                   << QStringList();
    QTest::newRow("unterminated text") << QStringList() << QStringLiteral("select 'abc") << QStringList();
    QTest::newRow("second statement")
        << QStringList() << QStringLiteral("select 1; drop table kjkmGL") << QStringList();
    QTest::newRow("text too wide")
        << QStringList()
        << QStringLiteral("insert into kjkmGL (dm, mc) values ('1', '%1')").arg(QString(51, QChar('x')))
        << QStringList();
    QTest::newRow("byte out of range")
        << QStringList() << QStringLiteral("insert into kjkmGL (dm, jc) values ('1', 256)") << QStringList();
    QTest::newRow("short out of range")
        << QStringList() << QStringLiteral("insert into pzGL (pzh) values (40000)") << QStringList();
    QTest::newRow("unique index ignores letter case")
        << QStringList{QStringLiteral("insert into ztGL (mc) values ('Abc')")}
        << QStringLiteral("insert into ztGL (mc) values ('aBC')") << QStringList();
    QTest::newRow("a short parameter that is no number")
        << QStringList() << QStringLiteral("select * from _1km1y_pzGL") << QStringList{"0", "z", "二〇二四"};
    QTest::newRow("a parameter without a value")
        << QStringList() << QStringLiteral("select * from _1km1y_pzGL") << QStringList{"0", "z"};
    QTest::newRow("short parameter overflow")
        << QStringList() << QStringLiteral("select * from _1km1y_pzGL") << QStringList{"0", "z", "70000"};
    QTest::newRow("select into an existing table")
        << QStringList() << QStringLiteral("select * into kjkmGL from kjkmGL") << QStringList();
    QTest::newRow("update of a saved query")
        << QStringList() << QStringLiteral("update JDY_YM_Kmfz5 set kjdm='1'") << QStringList();
    QTest::newRow("delete from a grouped saved query")
        << QStringList() << QStringLiteral("delete from JDY_YM_Kmfz1 where kjdm='1'") << QStringList();
  }
  void refused() {
    QFETCH(QStringList, setup);
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    auto db = fresh();
    for (const QString& s : setup) db->execute(s);
    const QStringList tablesBefore = db->tableNames();
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, db->execute(sql, params));
    QCOMPARE(db->tableNames(), tablesBefore);
    QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*) from kjkmGL")), QStringList{"0"});
  }

  // Bracket nesting: a deep real statement is answered; one deeper than any
  // real statement is refused by name before the translation's work grows
  // with it.
  void deepNesting_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("answered");
    QTest::newRow("40 levels") << 40 << true;
    QTest::newRow("201 levels") << 201 << false;
    QTest::newRow("10000 levels") << 10000 << false;
  }
  void deepNesting() {
    QFETCH(int, levels);
    QFETCH(bool, answered);
    auto db = fresh();
    const QString sql = QStringLiteral("select ") + QString(levels, QLatin1Char('(')) + QStringLiteral("1") +
                        QString(levels, QLatin1Char(')')) + QStringLiteral(" as n");
    if (answered) {
      QCOMPARE(dbfixture::query(db, sql), QStringList{"1"});
      return;
    }
    try {
      db->execute(sql);
      QFAIL("a nesting this deep was taken");
    } catch (const jetdb::Error& e) {
      QVERIFY2(e.message().contains(QStringLiteral("括号嵌套")), qPrintable(e.message()));
    }
    // Unbalanced as well: the depth counts before the brackets close.
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             db->execute(QStringLiteral("select ") + QString(levels, QLatin1Char('('))));
  }

  // The collation orders UTF-8 text as the GBK comparison orders the texts.
  void collationAgreesWithGbkOrder() {
    const QStringList texts{
        QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("B"),
        QStringLiteral("10"), QStringLiteral("1001"), QStringLiteral("10做"), QStringLiteral("北京"),
        QStringLiteral("银行"), QStringLiteral("做"), QStringLiteral("a北"), QStringLiteral("A北z"),
        QStringLiteral("Ａ"), QStringLiteral("😀"), QStringLiteral("😁"), QStringLiteral("x😀"),
        QStringLiteral("é"), QStringLiteral("　"), QStringLiteral("z"),
        // past eight bytes: letter case, GBK text, a longer one
        QStringLiteral("1122001001"), QStringLiteral("1122001002"), QStringLiteral("11220010011"),
        QStringLiteral("1122001001a"), QStringLiteral("1122001001A"), QStringLiteral("1122001001北"),
        QStringLiteral("abcdefghIJKLmnopq"), QStringLiteral("ABCDEFGHijklMNOPQ"),
        QStringLiteral("abcdefghijklmnop北京"), QStringLiteral("ABCDEFGH北京"),
        QStringLiteral("abcdefg北京")};
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const QString& a : texts) {
      for (const QString& b : texts) {
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        QCOMPARE(sign(jetdb::compareJetText(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                 sign(gbk::compare(a, b)));
      }
    }
  }

  // Hostile text inside a quoted value is data.
  void hostileTextIsData_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("x' or '1'='1");
    QTest::newRow("comment") << QStringLiteral("a'); drop table kjkmGL; --");
    QTest::newRow("wildcards") << QStringLiteral("%*_?[");
    QTest::newRow("double quotes and brackets") << QStringLiteral("\"]['\"");
  }
  void hostileTextIsData() {
    QFETCH(QString, text);
    auto db = fresh();
    const QString q = jetdb::sql::quoteText(text);
    db->execute(QStringLiteral("insert into kjkmGL (dm, mc) values ('1', %1)").arg(q));
    db->execute(QStringLiteral("insert into kjkmGL (dm, mc) values ('2', 'other')"));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select dm, mc from kjkmGL where mc=%1").arg(q)),
             QStringList{QStringLiteral("1|") + text});
    QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*) from kjkmGL")), QStringList{"2"});
  }
};

QTEST_GUILESS_MAIN(TstJetSql)
#include "tst_jetsql.moc"
