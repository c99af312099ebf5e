// The account summary driven as a user drives it, on a set spanning a year
// end: the three levels after the months are typed and the set clicked, the
// voucher and attachment counts (each voucher once), a column's sum on a
// click, the quantity columns, the ledger behind a row at the row's month,
// the workbook exported and read back, replaced when it exists, the
// system-data folder refused, and the print preview of the workbook.

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "books/print/MyPrintUtils.h"
#include "books/widgets/MyScJd2.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

class TstScJd2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScJd2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void clickSet() { ClickEntry(m_w->lstZT, 0); }
  void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QCoreApplication::processEvents();
  }
  void show2024() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    TypeInto(m_w->edtM1, QStringLiteral("11"));
    TypeInto(m_w->edtM2, QStringLiteral("12"));
    clickSet();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"voucherlists.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScJd2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void startsWithoutData() {
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2026"));
    QVERIFY(m_w->rdoFZ->isChecked());
    QVERIFY(m_w->chkDspALL->isVisible());
    QVERIFY(m_w->lblNOData->isVisible());
  }

  void levels_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("level-one accounts")
        << "rdoZZ" << QStringList{"2024|11|1001|库存现金|500|",     "2024|12|1001|库存现金||88.8",
                                  "2024|11|1002|银行存款|1000|500", "2024|11|1122|应收账款||1000",
                                  "2024|12|1122|应收账款|1200|",    "2024|12|1405|库存商品|200|",
                                  "2024|12|2202|应付账款||200",     "2024|12|6001|主营业务收入||1200",
                                  "2024|12|6602|管理费用|88.8|"};
    QTest::newRow("items with quantities") << "rdoFZ"
                                           << QStringList{"2024|11|1001|库存现金||500|||",
                                                          "2024|12|1001|库存现金|||88.8||",
                                                          "2024|11|100201|银行存款  工行||1000|500||",
                                                          "2024|11|1122|应收账款|甲公司||1000||",
                                                          "2024|12|1122|应收账款|乙公司|1200|||",
                                                          "2024|12|1405|库存商品|商品A|200||4|",
                                                          "2024|12|2202|应付账款|||200||",
                                                          "2024|12|6001|主营业务收入|||1200||",
                                                          "2024|12|660202|管理费用  差旅费||88.8|||"};
  }
  void levels() {
    QFETCH(QString, level);
    QFETCH(QStringList, rows);
    click(m_w->findChild<QRadioButton*>(level));
    QCOMPARE(m_w->chkDspALL->isVisible(), level == QStringLiteral("rdoFZ"));
    show2024();
    QCOMPARE(ShownRows(g()), rows);
    QCOMPARE(m_w->Panel3->text(),
             QStringLiteral("测试账套(启用年月：2025.4；记账年月：2025.7；凭证数：5；附件数：7)"));
    QVERIFY(!m_w->lblNOData->isVisible());
  }

  // A change of level clears the grid until the set is clicked again.
  void levelClearsTheGrid() {
    show2024();
    click(m_w->rdoMX);
    QCOMPARE(ShownRows(g()), QStringList());
    clickSet();
    QCOMPARE(ShownRows(g()).size(), 9);
  }

  void columnSumAndQuantities() {
    show2024();
    ClickCell(g(), 3, 6);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列合计=2988.8"));
    ClickCell(g(), 3, 7);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列合计=2988.8"));
    QVERIFY(g()->colWidth(8) > 0);
    click(m_w->chkDspALL);
    QCOMPARE(g()->colWidth(8), 0);
    QCOMPARE(g()->colWidth(9), 0);
    QCOMPARE(ShownRows(g()).size(), 9);
  }

  void ledgerBehindARow_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("opened");
    QTest::newRow("account name: the account's ledger") << 4 << "2024/11/1122/1/";
    QTest::newRow("item name: the item's ledger") << 5 << "2024/11/1122/2/1";
  }
  void ledgerBehindARow() {
    QFETCH(int, col);
    QFETCH(QString, opened);
    show2024();
    QString shown;
    onModal<TfrmDspMxAndFz>(m_w.get(), [&](TfrmDspMxAndFz* v) {
      shown = DspMxYear + QLatin1Char('/') + DspMxMonth + QLatin1Char('/') + DspMxAccountCode +
              QLatin1Char('/') + QString::number(DspMxKind) + QLatin1Char('/') + DspMxAuxId;
      v->close();
    });
    DoubleClickCell(g(), 4, col);
    QCOMPARE(shown, opened);
  }

  void workbookExported() {
    show2024();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("测试账套_科目汇总表.xlsx"));
    {
      QFile old(file);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出完毕！"));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* s = book.activeSheet();
    QCOMPARE(s->valueText(1, 7), QStringLiteral("科目汇总表"));
    QCOMPARE(s->valueText(2, 6), QStringLiteral("2024年11月－－12月；凭证数：5；附件数：7"));
    QCOMPARE(s->valueText(3, 2), QStringLiteral("单位名称：澄川市测试公司"));
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c = 0; c < g()->columnCount(); ++c) QCOMPARE(s->valueText(r + 4, c + 2), g()->cell(c, r));
    const int n = g()->rowCount() + 4;
    QCOMPARE(s->valueText(n, 8), QStringLiteral("2988.8"));
    QCOMPARE(s->valueText(n, 10), QStringLiteral("4"));
  }

  // The preview needs a printer; with one it shows the summary's pages and
  // writes no file.
  void preview() {
    show2024();
    SetPrinterListSource([] { return QStringList(); });
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(m_set->responder().shown(), QStringList{QStringLiteral("需要安装打印机才能预览及打印！")});
    SetPrinterListSource([] { return QStringList{QStringLiteral("测试打印机")}; });
    int pages = 0;
    onModal<QPrintPreviewDialog>(m_w.get(), [&](QPrintPreviewDialog* d) {
      if (auto* w = d->findChild<QPrintPreviewWidget*>()) {
        w->updatePreview();
        pages = w->pageCount();
      }
      d->close();
    });
    const QStringList before = QDir(SysDataDir).entryList(QDir::Files);
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    SetPrinterListSource(nullptr);
    QVERIFY(pages >= 1);
    QCOMPARE(m_set->responder().shown(), QStringList());
    QVERIFY(!m_w->lblLoading->isVisible());
    QCOMPARE(QDir(SysDataDir).entryList(QDir::Files), before);
  }

  void systemFolderRefused() {
    show2024();
    m_set->responder().clear();
    m_set->responder().answerPath(SysDataDir);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
    QVERIFY(!QFileInfo::exists(SysDataDir + QStringLiteral("测试账套_科目汇总表.xlsx")));
  }
};

QTEST_MAIN(TstScJd2)
#include "tst_scjd2.moc"
