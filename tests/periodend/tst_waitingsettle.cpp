// A report definition or month workbook whose change committed waits beside
// its target until it is in place. When settling cannot put it there (the
// file cannot be flushed), at start-up, when the period end opens the set or
// before a chart change reads the definition, it stays, the target is as it
// was, the user is told in Chinese what happened and what to do (the period
// end then does not run the month, the chart change is not made, and no
// success is said), and the next settling puts it in place.

#include <QDir>
#include <QFile>
#include <QTest>

#include "foundation/CommitMarks.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "periodend/WaitingReports.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/os/FileFaults.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/DefinitionCommit.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

class TstWaitingSettle : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() {
    os::filefaults::clear();
    m_install.reset();
  }

  void committedFileStaysUntilInPlace_data() {
    QTest::addColumn<bool>("definition");   // else June's month workbook
    QTest::addColumn<QString>("settling");  // "start-up", "period end" or "chart change"
    QTest::newRow("definition, start-up") << true << "start-up";
    QTest::newRow("month workbook, start-up") << false << "start-up";
    QTest::newRow("definition, period end") << true << "period end";
    QTest::newRow("month workbook, period end") << false << "period end";
    QTest::newRow("definition, chart change") << true << "chart change";
  }
  void committedFileStaysUntilInPlace() {
    QFETCH(bool, definition);
    QFETCH(QString, settling);
    const bool atStartUp = settling == QLatin1String("start-up");
    const int set = setId(s("商贸"));
    const QString target = definition ? SysDataDir + ReportDefinitionFileName(set)
                                      : ReportDir + MonthReportFileName(set, 2026, 6);
    if (!definition) QVERIFY(writeBytes(target, "earlier month"));
    const QByteArray before = FileBytes(target);
    QVERIFY(!before.isEmpty());
    // A change committed, its file not yet in place: the definition with a
    // cell of its own, or the month's new workbook.
    QString waiting;
    {
      const jetdb::ConnectionPtr db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      jetdb::Transaction tx(*db);
      if (definition) {
        waiting = WaitingDefinitionPath(target, WriteCommitMark(*db, CommitMarkKind::Definition, {}));
        sheets::Workbook book;
        QVERIFY(book.open(target));
        book.sheet(1)->setText(40, 8, s("招待"));
        QVERIFY(book.saveAs(waiting));
      } else {
        waiting = WaitingReportPath(target, MarkMonthCommit(*db));
        QVERIFY(writeBytes(waiting, "new month"));
      }
      tx.commit();
    }
    jetdb::Connection::closeIdle();
    const QByteArray waited = FileBytes(waiting);
    const QString line = (definition ? s("报表定义文件 [") : s("月报表文件 [")) + target +
                         s("]：无法把数据写入磁盘：") + waiting;

    const QString month = bookMonth(s("商贸"));
    os::filefaults::denyReading(waiting);
    ScriptedResponder r;
    if (atStartUp) {
      SettleInterruptedChanges();
      QCOMPARE(r.shown().size(), 1);
      const QString told = r.shown().first();
      QVERIFY2(told.startsWith(s("上次已完成的改动中，以下文件的新内容没能放到位：\n\n") + line),
               qPrintable(told));
      QVERIFY2(told.contains(s("新内容已保留，下次启动或做期末处理时会再放一次")), qPrintable(told));
      QVERIFY2(told.contains(s("请检查这些文件所在的文件夹是否可以写入、磁盘是否已满")), qPrintable(told));
    } else if (settling == QLatin1String("chart change")) {
      // 5602008 招待费 given a new code: refused before the definition is read.
      r.answerYes();
      chartsteps::recodeAccount(QStringLiteral("5602008"), QStringLiteral("5602016"));
      QCOMPARE(r.shown().size(), 2);
      const QString told = r.shown().at(1);
      QVERIFY2(told.startsWith(s("报表定义文件 [") + target +
                               s("] 上次改动后的新内容没能放到位：\n\n无法把数据写入磁盘：") + waiting),
               qPrintable(told));
      QVERIFY2(told.endsWith(s("\n\n科目代码没有修改。新内容已保留，下次会再放一次。\n"
                               "请检查该文件夹是否可以写入、磁盘是否已满，然后再做一次。")),
               qPrintable(told));
      QCOMPARE(periodsteps::column(m_db, s("select dm as v from kjkmGL where dm='5602016' or dm='5602008'")),
               QStringList{QStringLiteral("5602008")});
    } else {
      const QStringList memo = periodsteps::periodEnd(1, 1, true);
      const int at =
          memo.indexOf(s("　▲错误：上次已完成的改动中，以下文件的新内容没能放到位，本次不做期末处理："));
      QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
      QVERIFY2(memo.value(at + 1).startsWith(s("　　") + line), qPrintable(memo.join(u'\n')));
      QVERIFY2(
          memo.contains(s("　　请检查这些文件所在的文件夹是否可以写入、磁盘是否已满，然后再做期末处理。")),
          qPrintable(memo.join(u'\n')));
      QCOMPARE(r.shown().size(), 1);
      QVERIFY2(r.shown().first().startsWith(s("期末处理没有全部完成")), qPrintable(r.shown().first()));
      QCOMPARE(bookMonth(s("商贸")), month);
    }
    os::filefaults::clear();
    QCOMPARE(FileBytes(target), before);
    QCOMPARE(FileBytes(waiting), waited);

    // The next settling puts it in place, and says nothing of it.
    r.clear();
    if (settling != QLatin1String("period end")) {
      SettleInterruptedChanges();
      QCOMPARE(r.shown(), QStringList());
    } else {
      periodsteps::periodEnd(1, 1, true);
      QCOMPARE(r.shown(), QStringList{s("期末处理已经完成，请看界面上的说明。")});
    }
    QVERIFY(!QFile::exists(waiting));
    if (definition) {
      sheets::Workbook book;
      QVERIFY(book.open(target));
      QCOMPARE(book.sheet(1)->value(40, 8).textValue(), s("招待"));
    } else {
      QCOMPARE(FileBytes(target), QByteArray("new month"));
    }
  }
};

QTEST_MAIN(TstWaitingSettle)
#include "tst_waitingsettle.moc"
