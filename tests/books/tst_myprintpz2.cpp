// The voucher print engine on a set holding vouchers of 1, 5 and 30 lines:
// the totals and lines it reads (entry order, debit-first order, merged
// lines), the empty range, the sheets it lays out, the pause between sheets,
// and the sheets printed to a PDF file and read back as text.

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "books/print/MyPrintPZ2.h"
#include "books/print/MyPrintUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/RecordingCanvas.h"
#include "tests/support/PdfText.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QString f(const char* utf8) { return FlatText(QString::fromUtf8(utf8)); }

QString joined(const QList<VoucherLine>& lines) {
  QStringList out;
  for (const VoucherLine& l : lines)
    out << QStringLiteral("%1:%2 %3 %4 %5/%6 %7")
               .arg(l.pzh)
               .arg(l.zy, l.kjdm, l.fzkmmc)
               .arg(l.jfje)
               .arg(l.dfje)
               .arg(l.jfsl);
  return out.join(QLatin1Char('\n'));
}

}  // namespace

class TstMyPrintPZ2 : public TemplateSetTest {
  Q_OBJECT

 private:
  void configure(int month, int first, int last) {
    VoucherPrint = VoucherPrintConfig();
    VoucherPrint.dbName = db();
    VoucherPrint.unitName = s("澄川市第一商贸有限公司");
    VoucherPrint.year = 2024;
    VoucherPrint.month = month;
    VoucherPrint.firstNo = first;
    VoucherPrint.lastNo = last;
    VoucherPrint.pause = false;
    VoucherPrintMode = 0;
    CloseVoucherPrintQueries();
  }
  void setOrder(const char* order) {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                           QLatin1String(order)));
  }
  QString printToPdf(const QString& name) {
    const QString file = m_dir.filePath(name);
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setOutputFileName(file);
    PrintVouchers(2);
    CloseVoucherPrintQueries();
    return file;
  }

  QTemporaryDir m_dir;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(makeSet({QStringLiteral("chart.sql"), QStringLiteral("voucherprint.sql")}));
    SetPrinterListSource([] { return QStringList{QStringLiteral("PDF")}; });
  }
  void cleanupTestCase() {
    CloseVoucherPrintQueries();
    SetPrinterListSource(nullptr);
    dropSet();
  }
  void init() { setOrder("0"); }

  void totals() {
    configure(6, 1, 3);
    QVERIFY(QueryVoucherPrintTotals());
    const VoucherRun& run = VoucherPrintRun();
    QCOMPARE(run.totals.size(), 3);
    QCOMPARE(run.totals[0].rows, 1);
    QCOMPARE(run.totals[1].rows, 5);
    QCOMPARE(run.totals[2].rows, 30);
    QCOMPARE(run.totals[1].debit, 1236000.0);
    QCOMPARE(run.totals[1].credit, 1236000.0);
    QCOMPARE(VoucherAmountText(run.totals[2].debit), QStringLiteral("4,354.35"));
  }

  void lineOrder_data() {
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("lines");
    QTest::newRow("entry order") << QByteArray("0")
                                 << s("2:购入商品 1405  1250/0 12.5\n2:支付货款 2202  1.23457e+06/0 0\n"
                                      "2:银行付款 100201  0/1.236e+06 0\n2:收回欠款 11220101 甲公司 100/0 0\n"
                                      "2:零星支出 1001  82.11/0 0");
    QTest::newRow("debits first") << QByteArray("1")
                                  << s("2:零星支出 1001  82.11/0 0\n2:收回欠款 11220101 甲公司 100/0 0\n"
                                       "2:购入商品 1405  1250/0 12.5\n2:支付货款 2202  1.23457e+06/0 0\n"
                                       "2:银行付款 100201  0/1.236e+06 0");
  }
  void lineOrder() {
    QFETCH(QByteArray, order);
    setOrder(order.constData());
    configure(6, 2, 2);
    QVERIFY(QueryVoucherPrintTotals());
    QVERIFY(QueryVoucherPrintLines());
    QTEST(joined(VoucherPrintRun().lines), "lines");
    const VoucherLine& l = VoucherPrintRun().lines.first();
    QCOMPARE(l.day, 3);
    QCOMPARE(l.pzh2, QStringLiteral("7"));
    QCOMPARE(l.fjs, QStringLiteral("3"));
    QCOMPARE(QStringList({l.zgRen, l.jzRen, l.shRen, l.zdRen}),
             QStringList({s("赵六"), s("王五"), s("李四"), s("张三")}));
  }

  void accountNames() {
    configure(6, 2, 2);
    QCOMPARE(VoucherPrintPageCount(), 1);
    QStringList names;
    for (const VoucherLine& l : VoucherPrintRun().lines) names << l.kjkmmc;
    QCOMPARE(names, (QStringList{s("库存商品"), s("应付账款"), s("银行存款  工行"), s("应收账款    甲公司"),
                                 s("库存现金")}));
  }

  void merged() {
    configure(7, 1, 1);
    VoucherPrint.merge = true;
    VoucherPrint.fzkm = VoucherPrint.slwb = true;
    QVERIFY(QueryVoucherPrintTotals());
    QCOMPARE(VoucherPrintRun().totals.first().rows, 2);
    QVERIFY(QueryVoucherPrintLines());
    QCOMPARE(joined(VoucherPrintRun().lines), s("1:收款 1001  300/0 0\n1:收款 100201  0/300 0"));
  }

  void emptyRange() {
    configure(6, 4, 9);
    ScriptedResponder responder;
    QCOMPARE(VoucherPrintPageCount(), 0);
    QCOMPARE(responder.shown(), QStringList{s("2024年6月4~9号凭证不存在！")});
    // Printing asks again and draws nothing.
    const QString file = m_dir.filePath(QStringLiteral("empty.pdf"));
    CurrentPrinter().setOutputFileName(file);
    PrintVouchers(2);
    QCOMPARE(responder.shown().size(), 2);
    QVERIFY(!QFile::exists(file));
  }

  // Pages of 1, 5 and 30 lines at 5 lines a form and one or two forms a
  // sheet, with the pause after every sheet but the last.
  void pagesAndPause_data() {
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("pages");
    QTest::newRow("one a sheet") << 1 << 8;
    QTest::newRow("two a sheet") << 2 << 4;
    QTest::newRow("five a sheet") << 5 << 2;
  }
  void pagesAndPause() {
    QFETCH(int, sheets);
    QFETCH(int, pages);
    configure(6, 1, 3);
    VoucherPrint.shtsPerPg = sheets;
    VoucherPrint.pause = true;
    ScriptedResponder responder;
    const QStringList text = PdfPages(printToPdf(QStringLiteral("pause%1.pdf").arg(sheets)));
    QCOMPARE(text.size(), pages);
    QCOMPARE(responder.shown().size(), pages - 1);
    QVERIFY(responder.shown().first().startsWith(s("页间暂停！")));
  }

  // Every voucher of the range on paper: title, unit, date, number with its
  // part counter, attachments, every line, the totals and the signatures.
  void printedText() {
    configure(6, 1, 3);
    VoucherPrint.pzh2 = true;
    VoucherPrint.setKind = 1;
    VoucherPrint.slwb = true;
    const QStringList pages = PdfPages(printToPdf(QStringLiteral("vouchers.pdf")));
    QCOMPARE(pages.size(), 8);
    for (const QString& page : pages) {
      QVERIFY2(page.contains(f("记账凭证")), qPrintable(page));
      QVERIFY(page.contains(f("单位名称：澄川市第一商贸有限公司")));
      QVERIFY(page.contains(f("主管：赵六")));
      QVERIFY(page.contains(f("记账：王五")));
      QVERIFY(page.contains(f("审核：李四")));
      QVERIFY(page.contains(f("制单：张三")));
      QVERIFY(page.contains(f("摘要")));
    }
    QVERIFY(pages[0].contains(f("凭证号：1(1/1)")));
    QVERIFY(pages[0].contains(f("2024年6月2日")));
    QVERIFY(pages[0].contains(f("附件数：1")));
    QVERIFY(pages[0].contains(f("提取现金")));
    QVERIFY(pages[0].contains(f("合计")));
    QCOMPARE(pages[0].count(QStringLiteral("500.00")), 2);  // the line and the debit total

    const QString& p2 = pages[1];
    QVERIFY2(p2.contains(f("凭证号：2[预7](1/1)")), qPrintable(p2));
    QVERIFY(p2.contains(f("2024年6月3日")));
    QVERIFY(p2.contains(f("附件数：3")));
    for (const char* t : {"购入商品", "库存商品", "12.50", "1,250.00", "支付货款", "应付账款", "1,234,567.89",
                          "银行付款", "银行存款工行", "收回欠款", "甲公司", "100.00", "零星支出", "82.11"})
      QVERIFY2(p2.contains(f(t)), t);
    QCOMPARE(p2.count(QStringLiteral("1,236,000.00")), 3);  // the credit line and both totals

    // The thirty lines: five on each of six sheets, totals on the last only.
    for (int part = 1; part <= 6; ++part) {
      const QString& page = pages[1 + part];
      QVERIFY(page.contains(QStringLiteral("(%1/6)").arg(part)));
      QVERIFY(page.contains(f("2024年6月28日")));
      QCOMPARE(page.contains(f("合计")), part == 6);
      for (int line = 5 * (part - 1) + 1; line <= 5 * part && line < 30; ++line)
        QVERIFY2(page.contains(f("日常报销第%1笔").replace(QStringLiteral("%1"), QString::number(line)) +
                               QString()),
                 qPrintable(QString::number(line)));
    }
    QVERIFY(pages[7].contains(f("报销合计")));
    QCOMPARE(pages[7].count(QStringLiteral("4,354.35")), 3);
  }

  // Without the form: the values at their places, no labels, titles or totals label.
  void valuesOnly() {
    configure(6, 2, 2);
    VoucherPrint.gridLine = false;
    const QStringList pages = PdfPages(printToPdf(QStringLiteral("values.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString& p = pages.first();
    QVERIFY(p.contains(f("记账凭证")));
    QVERIFY(p.contains(f("2(1/1)")));
    QVERIFY(p.contains(QStringLiteral("202463")));
    QVERIFY(p.contains(f("赵六")));
    QVERIFY(p.contains(QStringLiteral("1,234,567.89")));
    for (const char* label : {"凭证号", "附件数", "单位名称", "合计", "主管", "摘要", "借方", "贷方"})
      QVERIFY2(!p.contains(f(label)), label);
  }

  // The voucher's title is whole on the page, for the shipped title and a
  // long one of the user's, with and without a top margin: inside the page's
  // width, not above its top, and ended before the number's row.
  void titleOnThePage_data() {
    QTest::addColumn<int>("width");  // the page in pixels (4 a millimetre)
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");  // millimetres
    QTest::addColumn<QString>("title");
    const QString shipped = s("记  账  凭  证");
    const QString long40 = s("澄川市第一商贸有限公司二〇二四年六月份记账凭证（附原始单据请另行装订）");
    const QList<std::tuple<const char*, int, int>> papers = {
        {"A4", 840, 1188}, {"A5", 592, 840}, {"B5", 728, 1028}};
    for (const auto& [name, w, h] : papers) {
      QTest::addRow("%s upright, shipped title", name) << w << h << 15 << shipped;
      QTest::addRow("%s lying, no top margin", name) << h << w << 0 << shipped;
      QTest::addRow("%s upright, long title, no top margin", name) << w << h << 0 << long40;
    }
  }
  void titleOnThePage() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, top);
    QFETCH(QString, title);
    configure(6, 2, 2);
    VoucherPrint.top = top;
    const QString kept = VoucherTitle;
    VoucherTitle = title;
    RecordingCanvas page(width, height);
    SetVoucherPreviewTarget(&page);
    PrintVoucherSheet(1, 1);
    SetVoucherPreviewTarget(nullptr);
    VoucherTitle = kept;
    QString why;
    const RecordingCanvas::Text t = page.titleInside(title, width, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const VoucherMetrics m = ComputeVoucherMetrics(
        VoucherPrint, VoucherPrintRun().columns, page.textWidth(s("汉"), VoucherPrint.baseSize),
        page.textHeight(VoucherPrint.baseSize), width, height, page.mmToPixels(VoucherPrint.left, false),
        page.mmToPixels(top, true));
    QVERIFY(t.y + page.textHeight(t.size) <= VoucherRowY(m, 1, NumberRow, false, false));
    CloseVoucherPrintQueries();
  }

  // The preview draws the same sheet onto its surface.
  void previewSurface() {
    configure(6, 1, 3);
    QImage surface(768, 1092, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
      PainterCanvas canvas(&surface, 768, 1092, 96);
      SetVoucherPreviewTarget(&canvas);
      PrintVoucherSheet(1, 2);
      SetVoucherPreviewTarget(nullptr);
    }
    QCOMPARE(VoucherPrintMode, 1);
    int dark = 0;
    for (int y = 0; y < surface.height(); y += 2)
      for (int x = 0; x < surface.width(); x += 2) dark += qGray(surface.pixel(x, y)) < 128;
    QVERIFY(dark > 500);
    CloseVoucherPrintQueries();
  }
};

QTEST_MAIN(TstMyPrintPZ2)
#include "tst_myprintpz2.moc"
