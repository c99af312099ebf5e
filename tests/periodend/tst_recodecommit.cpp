// A new code and the report definition it rewrites are one unit: killed at
// any step of the change, the next start finds the chart, its places and the
// definition all on the old code or all on the new one; a definition left
// waiting by an earlier change is settled before the next change reads it; and the
// definition's mark and the period end's month-report mark, which share the
// set's user_version, never take each other's place.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "foundation/CommitMarks.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/ZtCreateFiles.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmLevels.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKm2S.h"
#include "ledgersetup/RecodeCommit.h"
#include "periodend/WaitingReports.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountPlaces.h"
#include "reports/DefinitionCommit.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kOld = QStringLiteral("5602008");
const QString kNew = QStringLiteral("5602016");

QString column(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return QStringLiteral("error");
  QStringList out;
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("v")).asString().trimmed();
  CloseQuery(q, true);
  return out.join(u' ');
}

QString definitionOf() { return SysDataDir + ReportDefinitionFileName(setId(QString::fromUtf8("商贸"))); }

// The entertainment line's formulas (利润表 C20, D20) and the cell the tests
// add (H40), as the definition holds them.
QString definitionCells(const QString& file) {
  sheets::Workbook book;
  if (!book.open(file)) return QStringLiteral("unreadable");
  const sheets::Worksheet* ws = book.sheet(1);
  return ws->value(20, 3).textValue() + u'|' + ws->value(20, 4).textValue() + u'|' +
         ws->value(40, 8).textValue();
}

// Everything the change touches: the chart's code, a voucher template and
// an automatic voucher's line naming it, the definition's cells.
QString changeState(const QString& db) {
  jetdb::Connection::closeIdle();
  return column(db, s("select dm as v from kjkmGL where dm='5602016' or dm='5602008'")) + u'/' +
         column(db, s("select kjdm as v from pzmodelDyGL where bh=3")) + u'/' +
         column(db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='5602016'")) + u'/' +
         definitionCells(definitionOf());
}

QStringList waitingFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.chartchange"), QStringLiteral("*.periodend")},
                                QDir::Files | QDir::Hidden);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// In a child process: 5602008 given the code 5602016 with its places and
// the definition, as the chart editor commits it after 是. args: the
// installation folder, the set's database.
int runRecode(const QStringList& args) {
  DataRoot = args.value(0) + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  const QString db = args.value(1);
  try {
    const jetdb::ConnectionPtr c = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
    jetdb::Dataset accounts;
    accounts.setConnection(c);
    accounts.setSql(QStringLiteral("select * from kjkmGL order by dm "));
    accounts.open();
    DbQuery rule;
    if (!OpenQuery(rule, SystemDbFile, QStringLiteral("select kjgs from ztGL where dbname=") + SqlQuoted(db)))
      return 6;
    const KmLevelTable levels =
        BuildLevelTable(rule->fieldByName(QStringLiteral("kjgs")).asString().trimmed());
    CloseQuery(rule, true);
    if (!LocateAccount(accounts, kOld)) return 2;
    const KmAccountFields old = ReadAccountFields(accounts);
    KmAccountFields renamed = old;
    renamed.dm = kNew;
    DefinitionCarry definition;
    QString error;
    if (!definition.prepare(args.value(2), kOld, kNew, &error) || definition.cellsChanged() == 0) return 3;
    return CommitRecode(accounts, levels, old, renamed, true, &definition, &error) == RecodeOutcome::Done ? 0
                                                                                                          : 4;
  } catch (const jetdb::Error&) {
    return 5;
  }
}

}  // namespace

class TstRecodeCommit : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_definition;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    m_definition = definitionOf();
    OperatorName = s("张会计");
    OperatorRights.clear();
    QVERIFY(ExecSqlBatch(m_db,
                         {s("INSERT INTO pzmodelMcGL (bh,mc) VALUES (3,'招待')"),
                          s("INSERT INTO pzmodelDyGL (bh,zy,kjdm) VALUES (3,'招待客户','5602008')")},
                         {}, s("fixture failed")));
    QCOMPARE(definitionCells(m_definition),
             s("?-本年一月至本月损益净额(3103,5602008)|?-本年本月损益净额(3103,5602008)|"));
  }
  void cleanup() { m_install.reset(); }

  // Killed at every step of the change (the chart's commit, the waiting
  // definition's writing, its move into place), then started again: the
  // chart, its places and the definition are all as before or all on the
  // new code, and nothing is left waiting.
  void killedAnywhere() {
    jetdb::Connection::closeIdle();
    const QString before = changeState(m_db);
    QCOMPARE(before,
             s("5602008/5602008/0/?-本年一月至本月损益净额(3103,5602008)|?-本年本月损益净额(3103,5602008)|"));
    const QString after =
        s("5602016/5602016/2/?-本年一月至本月损益净额(3103,5602016)|?-本年本月损益净额(3103,5602016)|");
    int sawBefore = 0, sawAfter = 0;
    const QStringList steps = CheckEveryStepFromCopies(
        QStringLiteral("recode"), {m_install->dir(), m_db, m_definition}, {SysDataDir}, 40, [] {},
        [&](const ChildEnd&, const QString& where) {
          // What the next start does.
          RemoveInterruptedFileWrites();
          RecoverInterruptedWork();
          SettleInterruptedDefinitions();
          const QString now = changeState(m_db);
          QVERIFY2(now == before || now == after, qPrintable(where + QLatin1Char('\n') + now));
          ++(now == before ? sawBefore : sawAfter);
          QVERIFY2(waitingFiles(SysDataDir).isEmpty(),
                   qPrintable(where + QLatin1Char('\n') + waitingFiles(SysDataDir).join(u' ')));
        });
    // The kill between the chart's commit and the definition's move is
    // among them, and comes out on the new code.
    QVERIFY2(steps.contains(QStringLiteral("commit")) && steps.contains(QStringLiteral("definition.install")),
             qPrintable(steps.join(u' ')));
    QVERIFY(sawBefore > 0);
    QVERIFY(sawAfter > 1);
  }

  // An earlier change committed but killed before its definition went in
  // place: the editor's next change settles it first, so the new code is
  // carried into the definition as that change left it.
  void earlierChangeSettledFirst() {
    {
      sheets::Workbook book;
      QVERIFY(book.open(m_definition));
      book.sheet(1)->setText(40, 8, s("?本年本月损益净额(3103,5602008)"));
      const jetdb::ConnectionPtr db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      jetdb::Transaction tx(*db);
      const int token = WriteCommitMark(*db, CommitMarkKind::Definition, {});
      QVERIFY(book.saveAs(WaitingDefinitionPath(m_definition, token)));
      tx.commit();
    }
    jetdb::Connection::closeIdle();
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    chartsteps::recodeAccount(kOld, kNew);
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(r.shown().at(1).contains(s("报表定义【利润表】H40")), qPrintable(r.shown().at(1)));
    QCOMPARE(r.shown().at(2), s("修改成功！"));
    QCOMPARE(changeState(m_db),
             s("5602016/5602016/2/?-本年一月至本月损益净额(3103,5602016)|?-本年本月损益净额("
               "3103,5602016)|?本年本月损益净额(3103,5602016)"));
    QVERIFY(waitingFiles(SysDataDir).isEmpty());
  }

  // A chart change's definition and a period end's month workbook both
  // left waiting, their transactions committed or not, in either order:
  // settled in either order, each goes in place exactly when its own
  // transaction committed.
  void twoMarksSettledInAnyOrder_data() {
    QTest::addColumn<bool>("definitionFirst");  // its transaction before the month's
    QTest::addColumn<bool>("definitionCommitted");
    QTest::addColumn<bool>("monthCommitted");
    QTest::addColumn<QString>("settle");  // "definitions", "months" first, or "period end" (the run's open)
    for (const bool first : {true, false})
      for (const QString& settle : {QStringLiteral("definitions"), QStringLiteral("months")}) {
        const QString order =
            first ? QStringLiteral("definition then month") : QStringLiteral("month then definition");
        QTest::newRow(qPrintable(order + QStringLiteral(", both committed, ") + settle +
                                 QStringLiteral(" settled first")))
            << first << true << true << settle;
      }
    QTest::newRow("only the definition committed") << true << true << false << "definitions";
    QTest::newRow("only the month committed") << false << false << true << "months";
    QTest::newRow("neither committed") << true << false << false << "months";
    QTest::newRow("both committed, the period end opens the set") << true << true << true << "period end";
    QTest::newRow("month then definition, the period end opens the set")
        << false << true << true << "period end";
  }
  void twoMarksSettledInAnyOrder() {
    QFETCH(bool, definitionFirst);
    QFETCH(bool, definitionCommitted);
    QFETCH(bool, monthCommitted);
    QFETCH(QString, settle);
    const int set = setId(s("商贸"));
    const QString month = ReportDir + MonthReportFileName(set, 2026, 6);
    QVERIFY(writeBytes(month, "earlier month"));
    const QByteArray definitionBefore = FileBytes(m_definition);
    QVERIFY(!definitionBefore.isEmpty());
    const jetdb::ConnectionPtr db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
    const auto markDefinition = [&] {
      jetdb::Transaction tx(*db);
      const int token = WriteCommitMark(*db, CommitMarkKind::Definition, {});
      QVERIFY(writeBytes(WaitingDefinitionPath(m_definition, token), "new definition"));
      if (definitionCommitted) tx.commit();
    };
    const auto markMonth = [&] {
      jetdb::Transaction tx(*db);
      const int token = MarkMonthCommit(*db);
      QVERIFY(writeBytes(WaitingReportPath(month, token), "new month"));
      if (monthCommitted) tx.commit();
    };
    if (definitionFirst) {
      markDefinition();
      markMonth();
    } else {
      markMonth();
      markDefinition();
    }
    db->close();
    jetdb::Connection::closeIdle();
    if (settle == QLatin1String("definitions")) {
      SettleInterruptedDefinitions();
      SettleInterruptedMonthReports();
    } else if (settle == QLatin1String("months")) {
      SettleInterruptedMonthReports();
      SettleInterruptedDefinitions();
    } else {
      SettleMonthReports(m_db, set);
    }
    QCOMPARE(FileBytes(month), QByteArray(monthCommitted ? "new month" : "earlier month"));
    QCOMPARE(FileBytes(m_definition), definitionCommitted ? QByteArray("new definition") : definitionBefore);
    QVERIFY2(waitingFiles(SysDataDir).isEmpty() && waitingFiles(ReportDir).isEmpty(),
             qPrintable(waitingFiles(SysDataDir).join(u' ') + waitingFiles(ReportDir).join(u' ')));
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("recode"), &runRecode}}); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstRecodeCommit t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_recodecommit.moc"
