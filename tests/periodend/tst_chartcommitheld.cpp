// A chart change that rewrites the report definition, made in the chart
// window while another connection reads the set: the change's commit is
// refused. Whichever change it is (a new code carried into the formulas, a
// further sub-account joining its sibling, a deletion taking the code out),
// the program stays up (the test runs under MALLOC_PERTURB_, and under the
// sanitizer build), says what happened and what to do, shows no success,
// and leaves the chart, the definition and the folder as they were.

#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

class TstChartCommitHeld : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_definition;

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    NewAccountSet input = SeedSetInput(s("单位"), QStringLiteral("433333"));
    input.zdbh = 51;
    input.systemEntry = QStringLiteral("51");
    m_db = MakePeriodEndSetFrom(*m_install, input);
    QVERIFY(!m_db.isEmpty());
    m_definition = SysDataDir + ReportDefinitionFileName(setId(s("单位")));
    // Another program holding the set does so for a few seconds; the test
    // does not wait that long.
    jetdb::Connection::setBusyTimeout(300);
  }
  void cleanup() {
    jetdb::Connection::setBusyTimeout(10000);
    m_install.reset();
  }

  void changeRefusedAtItsCommit_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("questions");  // asked and answered 是 before the commit
    QTest::addColumn<QString>("notDone");
    QTest::addColumn<QString>("code");  // in the chart afterwards, or not ("-" in front)
    // 5711007 税收滞纳金 is named by 利润表 C33 and D33; 财务费用's further
    // sub-account joins its siblings there.
    QTest::newRow("new code") << "recode" << 2 << s("科目代码没有修改") << "5711007";
    QTest::newRow("further sub-account") << "add" << 0 << s("科目没有增加") << "-5603005";
    QTest::newRow("deletion") << "delete" << 2 << s("科目没有删除") << "5711007";
  }
  void changeRefusedAtItsCommit() {
    QFETCH(QString, change);
    QFETCH(int, questions);
    QFETCH(QString, notDone);
    QFETCH(QString, code);
    const QByteArray definitionBefore = FileBytes(m_definition);
    QVERIFY(!definitionBefore.isEmpty());
    ScriptedResponder r;
    for (int i = 0; i < questions; ++i) r.answerYes();
    {
      // The other connection's read keeps the file from taking the change.
      const jetdb::ConnectionPtr other = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      jetdb::Savepoint reading(*other, QStringLiteral("reading"));
      other->execute(QStringLiteral("select count(*) as n from kjkmGL"));
      if (change == QLatin1String("recode"))
        chartsteps::recodeAccount(QStringLiteral("5711007"), QStringLiteral("5711099"));
      else if (change == QLatin1String("add"))
        QCOMPARE(addChild(QStringLiteral("5603"), s("其他")), QStringLiteral("5603005"));
      else
        deleteAccount(QStringLiteral("5711007"));
    }
    QCOMPARE(r.shown().size(), questions + 1);
    const QString failed = r.shown().last();
    QVERIFY2(failed.startsWith(s("更新失败！原因如下：\n\n数据库正被其他程序使用")), qPrintable(failed));
    QVERIFY2(failed.contains(notDone + s("，账套的数据和报表定义都保持原样。")), qPrintable(failed));
    QVERIFY2(failed.contains(s("请关闭正在使用该账套的其他程序")), qPrintable(failed));
    for (const QString& shown : r.shown()) QVERIFY2(!shown.contains(s("成功")), qPrintable(shown));
    jetdb::Connection::closeIdle();
    const bool present = !code.startsWith(u'-');
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='%1'").arg(code.mid(present ? 0 : 1))),
             present ? QStringList{code} : QStringList());
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5711099'")), QStringList());
    QVERIFY(FileBytes(m_definition) == definitionBefore);
    const QStringList left =
        QDir(SysDataDir).entryList({QStringLiteral(".*.chartchange")}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
  }
};

QTEST_MAIN(TstChartCommitHeld)
#include "tst_chartcommitheld.moc"
