// Noticing a long statement while it runs: the watch's call comes once, from
// inside a statement that outlasts its delay, never for a statement that ends
// sooner or runs after the watch, and again after each period for a watch
// that has one; an inner watch holds only while it lives,
// whichever of two watches ends first.

#include <QTest>
#include <memory>

#include "platform/db/LongWork.h"
#include "tests/platform/db/DbFixture.h"

namespace {

constexpr int kNever = 3600 * 1000;

}  // namespace

class TstLongWork : public QObject {
  Q_OBJECT

  std::unique_ptr<dbfixture::Files> m_files;
  jetdb::ConnectionPtr m_db;

  // Enough work for the watch to be looked at many times: 512 rows joined
  // with themselves.
  void longStatement() {
    QCOMPARE(dbfixture::query(m_db, QStringLiteral("select count(*) as c from t as a, t as b")),
             QStringList{QStringLiteral("262144")});
  }

 private Q_SLOTS:
  void initTestCase() {
    m_files = std::make_unique<dbfixture::Files>(false);
    m_db = m_files->open(QStringLiteral("w.mdb"));
    m_db->execute(QStringLiteral("create table t (n long)"));
    m_db->execute(QStringLiteral("insert into t (n) values (1)"));
    for (int i = 0; i < 9; ++i) m_db->execute(QStringLiteral("insert into t (n) select n + 1 from t"));
  }
  void cleanupTestCase() { m_db.reset(); }

  void callsOnceWhenPastItsDelay_data() {
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("calls");
    QTest::newRow("past the delay at once") << 0 << 1;
    QTest::newRow("ends before the delay") << kNever << 0;
  }
  void callsOnceWhenPastItsDelay() {
    QFETCH(int, afterMs);
    QFETCH(int, calls);
    int called = 0;
    {
      jetdb::LongWorkWatch watch(afterMs, [&] { ++called; });
      longStatement();
      longStatement();
      QCOMPARE(watch.fired(), calls > 0);
    }
    QCOMPARE(called, calls);
  }

  // A watch with a period calls again once that period has passed since its
  // last call, never more often.
  void callsAgainAfterItsPeriod_data() {
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<bool>("again");
    QTest::newRow("a period shorter than the work") << 1 << true;
    QTest::newRow("a period longer than the work") << kNever << false;
  }
  void callsAgainAfterItsPeriod() {
    QFETCH(int, everyMs);
    QFETCH(bool, again);
    int called = 0;
    {
      jetdb::LongWorkWatch watch(
          0, [&] { ++called; }, everyMs);
      for (int i = 0; i < 5; ++i) longStatement();
    }
    QCOMPARE(called > 1, again);
    QVERIFY(called >= 1);
  }

  void nothingAfterTheWatchEnds() {
    int called = 0;
    {
      jetdb::LongWorkWatch watch(0, [&] { ++called; });
    }
    longStatement();
    QCOMPARE(called, 0);
  }

  void innerWatchHoldsWhileItLives() {
    int outer = 0, inner = 0;
    jetdb::LongWorkWatch outerWatch(0, [&] { ++outer; });
    {
      jetdb::LongWorkWatch innerWatch(0, [&] { ++inner; });
      longStatement();
    }
    QCOMPARE(inner, 1);
    QCOMPARE(outer, 0);
    longStatement();
    QCOMPARE(outer, 1);
  }

  // The outer watch ends first (its window closed during the inner one's
  // load): the inner one still holds, and nothing is left once it ends.
  void outerWatchEndingFirst() {
    int outer = 0, inner = 0;
    auto outerWatch = std::make_unique<jetdb::LongWorkWatch>(0, [&] { ++outer; });
    auto innerWatch = std::make_unique<jetdb::LongWorkWatch>(0, [&] { ++inner; });
    outerWatch.reset();
    longStatement();
    QCOMPARE(inner, 1);
    innerWatch.reset();
    jetdb::LongWorkWatch later(0, [] {});
    longStatement();
    QVERIFY(later.fired());
    QCOMPARE(outer, 0);
  }
};

QTEST_GUILESS_MAIN(TstLongWork)
#include "tst_longwork.moc"
