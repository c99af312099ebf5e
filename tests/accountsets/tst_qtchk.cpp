// The environment check: the report's lines for each finding, and the window
// run on a fresh installation with and without a printer, leaving the
// installation's folders as they were.

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "accountsets/EnvCheck.h"
#include "accountsets/MyQtChk.h"
#include "books/print/MyPrintUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

const QString kFits = QStringLiteral("你的机器满足本软件的要求！");
const QString kNoPrinter = QStringLiteral("●你的机器没有安装打印机。");

QStringList folderListing(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

class TstQtChk : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    QVERIFY(QDir().mkpath(m_install->path(QStringLiteral("其他"))));
    StartOnInstallation(*m_install);
    SetSheetProgramProbe([] { return true; });
  }
  void cleanup() {
    SetPrinterListSource(nullptr);
    SetSheetProgramProbe(nullptr);
    m_install.reset();
  }

  void reportLines_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("lines");
    const QString blank;
    QTest::newRow("everything there") << "" << QStringList{blank, kFits};
    QTest::newRow("no printer") << "printer"
                                << QStringList{
                                       kNoPrinter,
                                       QStringLiteral(
                                           "  打印预览照常进行；打印时内容保存为 PDF 文件，可拿到有打印机的"
                                           "电脑上打印。"),
                                       blank};
    // The built-in engine makes the reports; an outside program is only for opening them.
    QTest::newRow("no spreadsheet program")
        << "sheets"
        << QStringList{
               QStringLiteral(
                   "●你的机器里未安装可以打开 Excel 文件的电子表格程序（如 WPS、LibreOffice Calc）。"),
               QStringLiteral("　本软件自带的电子表格引擎照常生成、预览、打印报表，"),
               QStringLiteral("　只是无法在外部的电子表格程序中打开它们。"), blank, kFits};
    QTest::newRow("security tool") << "tool"
                                   << QStringList{
                                          blank, QStringLiteral("●期末处理前最好先退出【360】，以免造成干扰"),
                                          blank, kFits};
    QTest::newRow("database") << "database"
                              << QStringList{QStringLiteral("●数据库引擎无法打开系统数据库："),
                                             QStringLiteral("  密码错误"), blank};
    QTest::newRow("fonts") << "fonts"
                           << QStringList{QStringLiteral("●你的机器没有安装中文字体（如 Noto CJK）。"),
                                          QStringLiteral("  界面与打印中的汉字可能无法正常显示。"), blank};
  }
  void reportLines() {
    QFETCH(QString, missing);
    EnvFindings f;
    f.printer = missing != QLatin1String("printer");
    f.sheetProgram = missing != QLatin1String("sheets");
    f.chineseFont = missing != QLatin1String("fonts");
    if (missing == QLatin1String("tool")) f.securityTool = QStringLiteral("360");
    if (missing == QLatin1String("database")) f.databaseError = QStringLiteral("密码错误");
    QTEST(EnvironmentReportLines(f), "lines");
  }

  void window_data() {
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<bool>("fits");
    QTest::newRow("printer") << QStringList{QStringLiteral("Office")} << true;
    QTest::newRow("none") << QStringList{} << false;
  }
  void window() {
    QFETCH(QStringList, printers);
    QFETCH(bool, fits);
    ScriptedResponder r;
    SetPrinterListSource([printers] { return printers; });
    const QStringList other = folderListing(OtherDir);
    const QStringList sysdata = folderListing(SysDataDir);
    QFile ini(IniFileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray iniBefore = ini.readAll();
    ini.close();

    TfrmQtChk w;
    w.show();
    QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisible());
    QTest::mouseClick(child<QPushButton>(&w, "btnStart"), Qt::LeftButton);
    const QStringList memo = child<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(memo.mid(0, 2), (QStringList{QString(), QString()}));
    QCOMPARE(memo.last() == kFits, fits);
    QCOMPARE(memo.contains(kNoPrinter), !fits);
    QCOMPARE(child<QProgressBar>(&w, "ProgressBar1")->value(), 8);
    QVERIFY(r.shown().isEmpty());
    // The check wrote nothing that stays.
    QCOMPARE(folderListing(OtherDir), other);
    QCOMPARE(folderListing(SysDataDir), sysdata);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), iniBefore);
  }
};

QTEST_MAIN(TstQtChk)
#include "tst_qtchk.moc"
