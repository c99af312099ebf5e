// The program's end after datasets changed rows: the idle connections they
// left close (and leave the planner's statistics) while what closing needs
// still stands, so the process ends quietly, with no warning and no crash,
// whichever static the run happened to make first.

#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Dataset.h"
#include "tests/platform/db/DbFixture.h"
#include "tests/support/ChildProcess.h"

using jetdb::Connection;
using jetdb::Dataset;

namespace {

// Reads through a dataset of the file and changes a row through its
// connection, which then waits idle for the next dataset.
void changeRowsThroughDataset(const QString& path, const QString& code) {
  Dataset q;
  q.setConnectionString(
      QStringLiteral("data source=%1;database password=%2;")
          .arg(jetdb::quoteConnectionValue(path), jetdb::quoteConnectionValue(dbfixture::kPassword)));
  q.setSql(QStringLiteral("SELECT zy FROM pzGL WHERE kjdm='%1' AND zy>'0'").arg(code));
  q.open();
  q.connection()->execute(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('%1', '%1')").arg(code));
  q.connection()->execute(QStringLiteral("INSERT INTO pzGL (zy, kjdm) VALUES ('%1', '%1')").arg(code));
  q.requery();
}

// args: file, "pool closed" or "pool left". Changes rows through datasets
// and ends as the program does: with the idle connections closed first, or
// with them left to the end of the process.
int changeRowsAndExit(const QStringList& args) {
  const QString path = args.value(0);
  changeRowsThroughDataset(path, QStringLiteral("1002"));
  changeRowsThroughDataset(path, QStringLiteral("1003"));
  if (args.value(1) == QLatin1String("pool closed")) {
    Connection::closePool();
    // A dataset that goes after the pool closed closes its connection at once.
    changeRowsThroughDataset(path, QStringLiteral("1004"));
  }
  return 0;
}

}  // namespace

class TstCleanExit : public QObject {
  Q_OBJECT

  std::unique_ptr<dbfixture::Files> m_files;
  int m_case = 0;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<dbfixture::Files>(false); }

  void exitAfterRowsChanged_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("rows");  // accounts in the file afterwards
    QTest::newRow("the program's exit closes the idle connections") << "pool closed" << 3;
    QTest::newRow("idle connections left to the process's end") << "pool left" << 2;
  }
  void exitAfterRowsChanged() {
    QFETCH(QString, end);
    QFETCH(int, rows);
    const QString path = m_files->copy(QStringLiteral("exit%1.mdb").arg(m_case++));
    // Several runs: which static a run makes first is not left to luck.
    for (int run = 0; run < 3; ++run) {
      QVERIFY(QFile::remove(path));
      QVERIFY(QFile::copy(m_files->master(), path));
      auto child = StartChild(QStringLiteral("change"), {path, end});
      QVERIFY(child->waitForFinished(120000));
      const QString errors = QString::fromUtf8(child->readAllStandardError());
      QCOMPARE(child->exitStatus(), QProcess::NormalExit);
      QCOMPARE(child->exitCode(), 0);
      QVERIFY2(errors.trimmed().isEmpty(), qPrintable(errors));
      auto db = Connection::open(path, dbfixture::kPassword);
      Dataset q;
      q.setConnection(db);
      q.setSql(QStringLiteral("SELECT count(*) FROM kjkmGL"));
      q.open();
      QCOMPARE(q.field(0).asInteger(), rows);
      QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("change"), &changeRowsAndExit}}); rc >= 0)
    return rc;
  QCoreApplication app(argc, argv);
  TstCleanExit t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_cleanexit.moc"
