// Compaction against another process writing: the file is the compaction's
// alone from its in-use check to the rename, so every write the other
// process committed is in the file afterwards; a copy an interrupted
// compaction left is removed.

#include <QDir>
#include <QTest>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/LockFile.h"
#include "tests/platform/db/DbFixture.h"
#include "tests/support/ChildProcess.h"

using jetdb::Connection;

namespace {

// args: file, number of rows. Each row on a connection of its own; prints
// how many were committed.
int writeRows(const QStringList& args) {
  const QString path = args.value(0);
  const int rows = args.value(1).toInt();
  int committed = 0;
  for (int i = 0; i < rows; ++i) {
    try {
      auto db = Connection::open(path, dbfixture::kPassword);
      db->execute(QStringLiteral("insert into pzGL (zy, kjdm) values ('w%1', '1001')").arg(i));
      ++committed;
    } catch (const jetdb::Error&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("%d\n", committed);
  return 0;
}

}  // namespace

class TstCompactWrites : public QObject {
  Q_OBJECT

  std::unique_ptr<dbfixture::Files> m_files;

 private Q_SLOTS:
  void initTestCase() { m_files = std::make_unique<dbfixture::Files>(false); }

  void noCommittedWriteIsLost() {
    const QString path = m_files->copy(QStringLiteral("set.mdb"));
    {
      auto db = Connection::open(path, dbfixture::kPassword);
      db->beginTransaction();
      for (int i = 0; i < 500; ++i)
        db->execute(
            QStringLiteral("insert into pzGL (zy, kjdm) values ('%1', '1001')").arg(QString(100, 'x')));
      db->commit();
      db->execute(QStringLiteral("delete from pzGL"));
    }
    auto writer = StartChild(QStringLiteral("write"), {path, QStringLiteral("60")});
    int compactions = 0;
    while (writer->state() != QProcess::NotRunning) {
      try {
        if (Connection::compact(path, dbfixture::kPassword)) ++compactions;
      } catch (const jetdb::Error&) {
        // in use by the writer this moment
      }
      writer->waitForFinished(1);
    }
    const ChildEnd end = FinishChild(*writer);
    QCOMPARE(end.exitCode, 0);
    const int committed = end.output.trimmed().toInt();
    QVERIFY(committed > 0);
    QVERIFY(compactions > 0);
    auto db = Connection::open(path, dbfixture::kPassword);
    QCOMPARE(dbfixture::query(db, QStringLiteral("select count(*) from pzGL")),
             QStringList{QString::number(committed)});
  }

  // A connection opened while a compaction holds the file waits for it, and
  // is refused with the in-use message when it holds on too long.
  void openingWaitsForACompaction() {
    const QString path = m_files->copy(QStringLiteral("held.mdb"));
    QVERIFY(jetdb::acquireExclusiveMark(path));
    QVERIFY(Connection::isInUse(path));
    Connection::setBusyTimeout(50);
    try {
      Connection::open(path, dbfixture::kPassword);
      QFAIL("opened while held alone");
    } catch (const jetdb::Error& e) {
      QVERIFY2(e.message().contains(QStringLiteral("已被其他程序锁定")), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, Connection::compact(path, dbfixture::kPassword));
    jetdb::releaseInUseMark(path);
    Connection::setBusyTimeout(10000);
    QVERIFY(Connection::open(path, dbfixture::kPassword)->isOpen());
    QVERIFY(!QFile::exists(jetdb::lockFilePath(path)));
  }

  // Copies of interrupted compactions go at the file's next compaction, or
  // when the folder is cleared up; a running compaction's copy stays.
  void leftoverCopiesAreRemoved() {
    const QString a = m_files->copy(QStringLiteral("a.mdb"));
    const QString b = m_files->copy(QStringLiteral("b.mdb"));
    auto leftover = [](const QString& of, const char* tag) {
      const QString copy = of + QStringLiteral(".compact-") + QLatin1String(tag);
      QFile::copy(of, copy);
      return copy;
    };
    const QString a1 = leftover(a, "0badf00d");
    const QString b1 = leftover(b, "12345678");
    QVERIFY(Connection::compact(a, dbfixture::kPassword));
    QVERIFY(!QFile::exists(a1));
    QVERIFY(QFile::exists(b1));

    const QString a2 = leftover(a, "0badf00d");
    QVERIFY(jetdb::acquireExclusiveMark(b));  // b is being compacted
    Connection::removeCompactLeftovers(m_files->dir());
    QVERIFY(!QFile::exists(a2));
    QVERIFY(QFile::exists(b1));
    jetdb::releaseInUseMark(b);
    Connection::removeCompactLeftovers(m_files->dir());
    QVERIFY(!QFile::exists(b1));
    QCOMPARE(QDir(m_files->dir()).entryList({QStringLiteral("*.compact-*")}, QDir::Files), QStringList());
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("write"), &writeRows}}); rc >= 0) return rc;
  QCoreApplication app(argc, argv);
  TstCompactWrites t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_compactwrites.moc"
