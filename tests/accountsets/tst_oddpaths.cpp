// An installation whose ancestors' names hold a hyphen, parentheses, a blank
// and Chinese (a clone in my-clone, a home folder such as john-doe): start-up
// accepts it, and an account set lives its whole life there — created,
// opened, copied into another file by ATTACH, compacted and exported.

#include <QDir>
#include <QFile>
#include <QTest>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

int number(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return -1;
  const int n = int(q->fieldByName(QStringLiteral("n")).asInteger());
  CloseQuery(q, true);
  return n;
}

}  // namespace

class TstOddPaths : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void accountSetLifecycle_data() {
    QTest::addColumn<QString>("below");
    QTest::newRow("hyphen, parentheses, blank, Chinese")
        << QStringLiteral("john-doe/my-clone (副本)/澄川 账本/ledgerly");
    QTest::newRow("unpacked archive") << QStringLiteral("ledgerly-main/out/ledgerly");
  }
  void accountSetLifecycle() {
    QFETCH(QString, below);
    InstallFixture fx(QDate(2026, 12, 12), below);
    QVERIFY(fx.isValid());
    ScriptedResponder r;
    InitExeDir();
    LoadDataRoot();
    QVERIFY(CheckFolderName(DataRoot));
    InitDataSubDirs();
    QCOMPARE(SysDataDir, fx.dir() + QStringLiteral("/sysdata/"));

    // created with the chart of system 51
    NewAccountSet input;
    input.name = QStringLiteral("澄川商贸");
    input.beginYear = QStringLiteral("2026");
    input.beginMonth = QStringLiteral("1");
    input.dwmc = QStringLiteral("澄川市第一商贸有限公司");
    input.kjgs = QStringLiteral("433333");
    input.zdbh = 51;
    input.zdLX = 0;
    input.systemEntry = QStringLiteral("51    小企业会计准则");
    const CreateResult created = CreateAccountSet(input);
    QCOMPARE(created.message, CreateDoneMessage());
    QCOMPARE(created.outcome, CreateOutcome::Created);

    // opened
    const int accounts = number(created.dbname, QStringLiteral("select count(*) as n from kjkmGL"));
    QVERIFY(accounts > 0);

    // copied into another file by ATTACH
    const QString copy = QStringLiteral("cw99.mdb");
    QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + copy));
    QVERIFY(ExecSql(copy, QStringLiteral("drop table kjkmGL")));
    QVERIFY(ExecSql(created.dbname, QStringLiteral("select * into [;database=") + DbFilePath(copy) +
                                        QStringLiteral(";pwd=") + AccountSetDbPassword() +
                                        QStringLiteral("].kjkmGL from kjkmGL")));
    QCOMPARE(number(copy, QStringLiteral("select count(*) as n from kjkmGL")), accounts);

    // compacted in place
    QVERIFY(ExecSql(created.dbname, QStringLiteral("delete from kjkmGL where dm like '5%'")));
    const int left = number(created.dbname, QStringLiteral("select count(*) as n from kjkmGL"));
    QVERIFY(CompactDatabase(created.dbname, false));
    QCOMPARE(number(created.dbname, QStringLiteral("select count(*) as n from kjkmGL")), left);

    // exported to a folder beside it
    StringGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(3);
    grid.setRowTexts(0, {QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称")});
    grid.setRowTexts(1, {QStringLiteral("1"), QStringLiteral("1001"), QStringLiteral("库存现金")});
    grid.setRowTexts(2, {QStringLiteral("2"), QStringLiteral("1002"), QStringLiteral("银行存款")});
    const QString outDir = fx.dir() + QStringLiteral("/../导出 (2026)");
    QVERIFY(QDir().mkpath(outDir));
    r.answerPath(outDir);
    ExportGridToExcel(&grid, QStringLiteral("科目一览"), QStringLiteral("科目"), 0, {}, {}, {});
    const QString written = QDir(outDir).filePath(QStringLiteral("科目一览.xlsx"));
    QVERIFY2(QFile::exists(written), qPrintable(r.shown().join(QLatin1Char('|'))));
    sheets::Workbook book;
    QVERIFY2(book.open(written), qPrintable(book.errorString()));
    QStringList texts;
    for (int row = 1; row <= 6; ++row)
      for (int column = 1; column <= 4; ++column) texts << book.activeSheet()->displayText(row, column);
    QVERIFY(texts.contains(QStringLiteral("银行存款")));
  }
};

QTEST_MAIN(TstOddPaths)
#include "tst_oddpaths.moc"
