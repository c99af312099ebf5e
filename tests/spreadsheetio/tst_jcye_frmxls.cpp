// The opening-balance import as a user reaches it from the opening-balance
// window: 查看导入格式 writes the January template into the report folder
// and shows it; 从Excel导入 opens the dialog with the set's name and months,
// the file is chosen and imported, its rows ticked, and the window's grid
// shows the balances once the dialog is left, and its full check passes. A
// workbook whose figures are formulas into another sheet imports as often
// as the dialog is run: its ticks keep every other cell's result.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcYe3.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "spreadsheetio/ImportWindows.h"
#include "spreadsheetio/MyJcYE_FrmXLS.h"
#include "tests/platform/sheets/ZipFixture.h"
#include "tests/spreadsheetio/ImportFixture.h"
#include "tests/support/OnModal.h"

using namespace importtest;

class TstJcYeFrmXls : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->restore());
    InstallImportWindows();
    // Workbooks are shown in the program's own viewer, never handed out.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"),
                           QStringLiteral("1")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  // The dialog opened from the window, the file chosen, 开始导入, 退出; the
  // message it closed on.
  QString importThroughDialog(TfrmJcYe3& w, ScriptedResponder& r, const QString& file) {
    r.answerPath(file);
    QString said;
    onModal<TfrmJcYE_FrmXLS>(&w, [&](TfrmJcYE_FrmXLS* d) {
      QTest::mouseClick(d->btnExcel, Qt::LeftButton);
      QTest::mouseClick(d->btnYES, Qt::LeftButton);
      said = r.last();
      QTest::mouseClick(d->btnNO, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnFrmXLS, Qt::LeftButton);
    return said;
  }

  void formulasIntoAnotherSheetImportTwice() {
    QVERIFY(m_fx->restore());
    // As a spreadsheet program saves it: 年初余额 looked up in the sheet 余额,
    // each formula with its result.
    const QByteArray strings =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        "<si><t>会计科目代码</t></si><si><t>会计科目名称</t></si><si><t>辅助科目名称</t></"
        "si><si><t>年初余额</t></si>"
        "<si><t>年初数量余额</t></si><si><t>是否导入</t></si><si><t>1001</t></si><si><t>库存现金</t></si>"
        "<si><t>现金</t></si><si><t>3001</t></si><si><t>实收资本</t></si></sst>";
    const QByteArray opening = sheetXml(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
        R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>6</v></c><c r="B2" t="s"><v>7</v></c><c r="C2" t="s"><v>8</v></c>)"
        R"(<c r="D2"><f>VLOOKUP(A2,余额!A:B,2,FALSE)</f><v>5000</v></c></row>)"
        R"(<row r="3"><c r="A3" t="s"><v>9</v></c><c r="B3" t="s"><v>10</v></c>)"
        R"(<c r="D3"><f>VLOOKUP(A3,余额!A:B,2,FALSE)</f><v>5000</v></c></row>)");
    const QByteArray figures =
        sheetXml(R"(<row r="1"><c r="A1" t="s"><v>6</v></c><c r="B1"><v>5000</v></c></row>)"
                 R"(<row r="2"><c r="A2" t="s"><v>9</v></c><c r="B2"><v>5000</v></c></row>)");
    const QString file = m_fx->file(QStringLiteral("公式期初.xlsx"));
    QVERIFY(writeZip(file, bookParts({opening, figures}, strings, {u("期初"), u("余额")})));

    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int run = 1; run <= 2; ++run) {
      const QString said = importThroughDialog(w, r, file);
      QVERIFY2(said.startsWith(u("导入或更新完毕！共涉及【2】条记录。")),
               qPrintable(QString::number(run) + said));
      QCOMPARE(Rows(m_fx->db, QStringLiteral("select kjdm, ncJE, JE from yeGL order by kjdm")),
               (QStringList{u("1001|5000|5000"), u("3001|5000|5000")}));
      // Ticked, and the looked-up figures still carry their results.
      const QString xml =
          QString::fromUtf8(partOf(readZip(file), QStringLiteral("xl/worksheets/sheet1.xml")));
      QVERIFY2(xml.contains(u(R"(<c r="D2"><f>VLOOKUP(A2,余额!A:B,2,FALSE)</f><v>5000</v></c>)")),
               qPrintable(xml));
      sheets::Workbook book;
      QVERIFY(book.open(file));
      QCOMPARE(book.sheet(0)->valueText(2, 6), u("√"));
      QCOMPARE(book.sheet(0)->valueText(3, 6), u("√"));
      QCOMPARE(book.sheet(0)->valueText(3, 4), u("5000"));
    }
    QVERIFY(r.unexpected().isEmpty());
  }

  void templateAndImport() {
    const QString sheet = m_fx->file(QStringLiteral("期初.xlsx"));
    QVERIFY(WriteSheet(
        sheet, {{u("会计科目代码"), u("辅助科目名称"), u("年初余额"), u("年初数量余额"), u("是否导入")},
                {"1001", u("现金"), "800", "", ""},
                {"3001", "", "800", "", ""}}));
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    r.clear();

    QTest::mouseClick(w.btnFrmGS, Qt::LeftButton);
    const QString path = ReportDir + u("导入格式（初始余额，启用月是1月份）.xlsx");
    QVERIFY(QFile::exists(path));
    sheets::WorkbookViewer* viewer = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<sheets::WorkbookViewer*>(t); v && v->isVisible()) viewer = v;
          return viewer != nullptr;
        },
        5000));
    viewer->close();
    {
      sheets::Workbook book;
      QVERIFY(book.open(path));
      QCOMPARE(book.sheet(0)->valueText(1, 4), u("年初余额"));
    }
    QVERIFY(r.shown().isEmpty());

    r.answerPath(sheet);
    bool driven = false;
    QList<int> bars;  // each bar's value and maximum beside the closing message
    onModal<TfrmJcYE_FrmXLS>(&w, [&](TfrmJcYE_FrmXLS* d) {
      driven = true;
      QCOMPARE(d->lblToZtMC->text(), u("导入账套"));
      QCOMPARE(d->lblYM->text(), u("[启用年月:2026.1 记账年月:2026.1]"));
      QTest::mouseClick(d->btnExcel, Qt::LeftButton);
      QTest::mouseClick(d->btnYES, Qt::LeftButton);
      QVERIFY2(r.last().startsWith(u("导入或更新完毕！共涉及【2】条记录。")), qPrintable(r.last()));
      bars = {d->prgBar1->value(), d->prgBar1->maximum(), d->prgBar2->value(), d->prgBar2->maximum()};
      QVERIFY(!d->btnYES->isEnabled());
      QTest::mouseClick(d->btnNO, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnFrmXLS, Qt::LeftButton);
    QVERIFY(driven);
    // Both bars end full.
    QCOMPARE(bars.size(), 4);
    QCOMPARE(bars.at(0), bars.at(1));
    QCOMPARE(bars.at(2), bars.at(3));
    QCOMPARE(Rows(m_fx->db, QStringLiteral("select kjdm, ncJE, JE from yeGL order by kjdm")),
             (QStringList{u("1001|800|800"), u("3001|800|800")}));
    sheets::Workbook book;
    QVERIFY(book.open(sheet));
    QCOMPARE(book.sheet(0)->valueText(2, 5), u("√"));
    QCOMPARE(book.sheet(0)->valueText(3, 5), u("√"));
    // The window shows what came in.
    bool shown = false;
    for (int row = 0; row < w.StringGrid1->rowCount(); ++row)
      if (w.StringGrid1->cell(1, row) == QLatin1String("3001"))
        for (int col = 0; col < w.StringGrid1->columnCount(); ++col)
          shown = shown || w.StringGrid1->cell(col, row) == QLatin1String("800");
    QVERIFY(shown);
    // The window's full check passes on what came in.
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.last(), u("数据正确！"));
    QVERIFY(r.unexpected().isEmpty());
  }
};

QTEST_MAIN(TstJcYeFrmXls)
#include "tst_jcye_frmxls.moc"
