// Columns of the saved queries that a statement does not use are left out of
// its WITH clause, and so are orders its readers sort by themselves. Each
// case compares the statement's rows, in their order, with the rows of
// the same statement read through the saved queries as stored (whole), on
// the set of tests/fixtures/accountsets/chart.sql, balances.sql and
// foreign.sql.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

// Every row of a translated statement, NULL as "-", fields joined by "|".
QStringList rowsOf(const jetdb::ConnectionPtr& db, const jetdb::Translation& t, const QStringList& values) {
  db->setParameters(t.params, values.mid(0, t.params.size()));
  sqlite3_stmt* st = nullptr;
  QStringList out;
  if (sqlite3_prepare_v2(db->handle(), t.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db->handle()))};
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      row << (sqlite3_column_type(st, c) == SQLITE_NULL
                  ? QStringLiteral("-")
                  : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
    out << row.join(QLatin1Char('|'));
  }
  sqlite3_finalize(st);
  db->clearParameters();
  return out;
}

}  // namespace

class TstUnusedColumns : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql", "foreign.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void sameRows_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("left");  // a column the statement's WITH sets to Null; empty: none
    const QStringList may{"0", "z", "2024", "5"};
    QTest::newRow("trial balance by level-1 account") << "SELECT * FROM JDY_YM_Kmzz2" << may << QString();
    QTest::newRow("the balances rolled up to level-1 accounts")
        << "SELECT left(a.kjdm,len(b.dm)) AS k, a.kjfx, round(sum(a.jfjeYJ),2) AS yj, round(sum(a.jeYE),2) "
           "AS "
           "ye FROM JDY_YM_Kmfz5 AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY "
           "left(a.kjdm,len(b.dm)), kjfx ORDER BY left(a.kjdm,len(b.dm)), kjfx"
        << may << "slYE";
    QTest::newRow("trial balance by account") << "select * from JDY_YM_Kmmx2" << may << "slYE";
    QTest::newRow("an account's month opening, as voucher entry reads it")
        << "SELECT kjdm,fzdm1,SL,JE,slYE,jeYE FROM jdy_ym_kmfz5" << QStringList{"1405", "1405", "2024", "4"}
        << "jfslYJ";
    QTest::newRow("a count over the chain") << "select count(*) AS n, sum(jeYE) AS t from JDY_YM_Kmfz5"
                                            << QStringList{"0", "z", "2024", "13"} << "kjhb";
    QTest::newRow("a condition on a column the select does not show")
        << "select kjdm, fzdm1 from JDY_YM_Kmfz5 where slYE<>0 order by kjdm desc" << may << "kjhb";
    QTest::newRow("every column") << "select * from JDY_YM_Kmfz6 order by kjdm,fzkmmc" << may << QString();
    // Rows in the order of the saved query, by columns the select does not show.
    QTest::newRow("the order of the query read") << "select kjdm, jeYE from JDY_YM_Kmfz5" << may << "kjlb";
    QTest::newRow("the order of the first of a join")
        << "select a.kjdm, b.mc, a.jfjeLJ from JDY_YM_Kmfz5 AS a LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm" << may
        << "kjsx";
    QTest::newRow("a general ledger")
        << "select * from Zbzz13 where (month >= 4)" << QStringList{"1122", "1122z", "2024"} << QString();
    QTest::newRow("an item ledger")
        << "select kjdm, flag, zy, yeje, yesl from zbmf14 where (month >= 4) and (fzdm1 = 1)"
        << QStringList{"11220101", "11220101", "2024"} << QString();
    QTest::newRow("voucher sums per account and item")
        << "select * from JD_YM_Kmfz1 where month=4" << QStringList{"0", "z", "2024"} << QString();
    QTest::newRow("opening balances by level-1 account")
        << "select * from YE_NC_Kmzz1" << QStringList{"0", "z", "2024"} << QString();
  }
  void sameRows() {
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    QFETCH(QString, left);
    SelectDbPassword(SysDataDir + db());
    auto conn = jetdb::Connection::open(SysDataDir + db(), DbPassword);
    const jetdb::Translation with = conn->translateStatement(sql);
    // The saved queries as the file stores them, every column worked out.
    const jetdb::Translation whole = jetdb::translate(sql, conn->catalogue().get());
    QVERIFY(!whole.sql.startsWith(QLatin1String("WITH")));
    if (!left.isEmpty())
      QVERIFY2(with.sql.contains(QRegularExpression(QStringLiteral("NULL AS \"%1\"").arg(left),
                                                    QRegularExpression::CaseInsensitiveOption)),
               qPrintable(with.sql));
    const QStringList want = rowsOf(conn, whole, params);
    QVERIFY(!want.isEmpty());
    QVERIFY2(!want.first().startsWith(QLatin1String("error")), qPrintable(want.first()));
    QCOMPARE(rowsOf(conn, with, params), want);
  }
};

QTEST_GUILESS_MAIN(TstUnusedColumns)
#include "tst_unusedcolumns.moc"
