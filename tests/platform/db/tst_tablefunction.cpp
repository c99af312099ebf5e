// Tables whose rows a routine works out (jetdb::addTableFunction): the rows it
// hands back for the conditions a statement gives, the conditions read back,
// a saved query passing its parameters on to them, and what a statement that
// leaves a condition out or a routine whose own statement fails gets.

#include <QTest>

#include "platform/db/JetError.h"
#include "platform/db/TableFunction.h"
#include "tests/platform/db/DbFixture.h"

namespace {

// The debits of a year's lines to a month, per account in code order; a
// month before any line gives no row.
const bool g_debits = jetdb::addTableFunction(
    {"debitsYM", {"kjdm TEXT", "jf REAL"}, {"qYear", "qMonth"}, [](jetdb::TableCall& call) {
       call.each("SELECT kjdm, sum(jfJE) FROM pzGL WHERE year=?1 AND month<=?2 GROUP BY kjdm ORDER BY kjdm",
                 [&](const jetdb::TableCallRow& r) {
                   call.addRow({r.value(0), r.value(1)});
                 });
     }});

const bool g_failing =
    jetdb::addTableFunction({"failingYM", {"x"}, {"qYear"}, [](jetdb::TableCall& call) {
                               call.each("SELECT x FROM noSuchTable", [](const jetdb::TableCallRow&) {});
                             }});

}  // namespace

class TstTableFunction : public QObject {
  Q_OBJECT

  std::unique_ptr<dbfixture::Files> m_files;
  int m_case = 0;

  jetdb::ConnectionPtr fresh() {
    auto db = m_files->open(QStringLiteral("t%1.mdb").arg(m_case++));
    for (const char* line : {"(2024,1,'1001',100)", "(2024,2,'1001',30)", "(2024,2,'2202',20.5)",
                             "(2024,3,'1001',7)", "(2023,2,'1001',999)"})
      db->execute(QStringLiteral("insert into pzGL ([year],[month],kjdm,jfJE) values ") +
                  QLatin1String(line));
    return db;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(g_debits && g_failing);
    m_files = std::make_unique<dbfixture::Files>(false);
  }

  void rowsForTheConditions_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("February") << "qYear=2024 AND qMonth=2"
                              << QStringList{"1001|130|2024|2", "2202|20.5|2024|2"};
    QTest::newRow("the conditions the other way round")
        << "qMonth=3 AND qYear=2024" << QStringList{"1001|137|2024|3", "2202|20.5|2024|3"};
    QTest::newRow("a month before any line") << "qYear=2024 AND qMonth=0" << QStringList{};
    QTest::newRow("a condition given as text")
        << "qYear='2023' AND qMonth=12" << QStringList{"1001|999|2023|12"};
  }
  void rowsForTheConditions() {
    QFETCH(QString, where);
    QFETCH(QStringList, rows);
    QCOMPARE(dbfixture::query(fresh(),
                              QStringLiteral("SELECT kjdm, jf, qYear, qMonth FROM debitsYM WHERE ") + where),
             rows);
  }

  // As the trial balance's saved query reads its table: the parameters the
  // query declares go on as the conditions.
  void throughASavedQuery() {
    auto db = fresh();
    db->createQuery(
        QStringLiteral("debits"),
        QStringLiteral("PARAMETERS myYear Short, myMonth Short;\nSELECT kjdm, jf FROM debitsYM WHERE "
                       "(qYear=myYear) And (qMonth=myMonth) ORDER BY kjdm"));
    QCOMPARE(dbfixture::query(db, QStringLiteral("select * from debits where jf>50"), {"2024", "1"}),
             QStringList{"1001|100"});
  }

  void refused() {
    auto db = fresh();
    // Every condition must be given, with "=".
    QVERIFY_THROWS_EXCEPTION(jetdb::Error,
                             dbfixture::query(db, QStringLiteral("SELECT * FROM debitsYM WHERE qYear=2024")));
    QVERIFY_THROWS_EXCEPTION(
        jetdb::Error,
        dbfixture::query(db, QStringLiteral("SELECT * FROM debitsYM WHERE qYear=2024 AND qMonth>1")));
    // The routine's own statement failing fails the reading, with SQLite's reason.
    try {
      dbfixture::query(db, QStringLiteral("SELECT * FROM failingYM WHERE qYear=2024"));
      QFAIL("no error");
    } catch (const jetdb::Error& e) {
      QVERIFY2(e.message().contains(QStringLiteral("noSuchTable")), qPrintable(e.message()));
    }
  }
};

QTEST_GUILESS_MAIN(TstTableFunction)
#include "tst_tablefunction.moc"
