// The book print engine on the set of tests/fixtures/accountsets/bookprint.sql:
// the pages it draws on a recording canvas for a detail ledger of three
// months, a ledger broken over pages, a month range, a ledger with a gap on
// the credit side, a general ledger of totals, an auxiliary ledger with
// quantities and a journal with bills; an empty book; the pauses; and the
// books printed to a PDF file and read back as text.

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "books/print/MyPrintUtils.h"
#include "books/print/MyPrintZB2.h"
#include "platform/os/FileFaults.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/RecordingCanvas.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The detail ledger of 1001 for 2025, as the page prints its lines.
const char* const kCashLines[] = {
    " 1| 1|上年结转|借|1,000.00",
    " 2| 1| 5|   1|提取现金|500.00|借|1,500.00",
    " 3| 1|20|   3|付货款|80.50|借|1,419.50",
    " 4| 1|月    计|500.00|80.50|借",
    " 5| 1|累    计|500.00|80.50|借",
    " 6| 2| 3|   1|收回货款|1,000.00|借|2,419.50",
    " 7| 2|15|   2|存入银行|800.00|借|1,619.50",
    " 8| 2|月    计|1,000.00|800.00|借",
    " 9| 2|累    计|1,500.00|880.50|借",
    "10| 3| 8|   1|零星收入|35.25|借|1,654.75",
    "11| 3|28|   2|购商品|36.00|借|1,618.75",
    "12| 3|月    计|35.25|36.00|借",
    "13| 3|累    计|1,535.25|916.50|借",
};

QStringList cashLines() {
  QStringList out;
  for (const char* l : kCashLines) out << s(l);
  for (int m = 4; m <= 12; ++m)
    out << QStringLiteral("%1|%2|").arg(m + 10, 2).arg(m, 2) + s("累    计|1,535.25|916.50|借|1,618.75");
  return out;
}

}  // namespace

class TstMyPrintZB2 : public TemplateSetTest {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  RecordingCanvas m_canvas;

  // The engine as the settings window leaves it, and the book lists as a
  // ledger window fills them.
  void configure(int source, int m1 = 1, int m2 = 12) {
    BookPrint = BookPrintConfig();
    BookPrint.dbName = db();
    BookPrint.unitName = s("澄川市第一商贸有限公司");
    BookPrint.source = source;
    BookPrint.year = 2025;
    BookPrint.m1 = m1;
    BookPrint.m2 = m2;
    BookPrint.pause = false;
    BookPrintMode = 0;
    CloseBookPrintQueries();
  }
  void accounts(const QStringList& codes, const QStringList& names) {
    BookPrintCodes = codes;
    BookPrintNames = names;
    BookPrintAttrs = QList<int>(codes.size(), 0);
    BookPrintItemIds = BookPrintItemNames = BookPrintItemUnits = QStringList{QString()};
    BookPrintItemFlags = {0};
  }
  void items(const QString& code, const QString& name, int attribute, const QStringList& ids,
             const QStringList& names, const QList<int>& flags, const QStringList& units) {
    BookPrintCodes = {code};
    BookPrintNames = {name};
    BookPrintAttrs = {attribute};
    BookPrintItemIds = ids;
    BookPrintItemNames = names;
    BookPrintItemFlags = flags;
    BookPrintItemUnits = units;
  }

  // Draws a page on the recording canvas.
  void draw(int book, int page) {
    m_canvas.clear();
    SetBookPreviewTarget(&m_canvas);
    DrawBookPage(1, book, page);
    SetBookPreviewTarget(nullptr);
  }
  BookMetrics metrics() {
    return ComputeBookMetrics(BookPrint, BookPrintCurrent().cells,
                              m_canvas.textWidth(QStringLiteral("汉"), 9), m_canvas.textHeight(9),
                              m_canvas.width(), m_canvas.height(), m_canvas.mmToPixels(BookPrint.left, false),
                              m_canvas.mmToPixels(BookPrint.top, true));
  }
  // The lines drawn on the page, as their texts left to right.
  QStringList lines(int count) {
    const BookMetrics m = metrics();
    QStringList out;
    for (int n = 1; n <= count; ++n) out << m_canvas.row(BookRowY(m, n, true, false));
    return out;
  }
  QString headRow(int row) { return m_canvas.row(BookRowY(metrics(), row, false, false)); }

  QString printToPdf(const QString& name, const std::function<void()>& print) {
    const QString file = m_dir.filePath(name);
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(file);
    print();
    return file;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(makeSet({QStringLiteral("chart.sql"), QStringLiteral("bookprint.sql")}));
  }
  void cleanupTestCase() {
    CloseBookPrintQueries();
    dropSet();
  }

  // Three months of cash: the heads, every line, the month totals and the
  // cumulative rows carried to December.
  void detailLedger() {
    configure(2);
    accounts({"1001"}, {s("库存现金")});
    draw(1, 1);
    QCOMPARE(BookPrintPageCount(), 1);
    QCOMPARE(lines(22), cashLines());
    QCOMPARE(lines(23).last(), QString());
    QCOMPARE(headRow(BookTitleRow), s("  明细分类账  "));
    QCOMPARE(headRow(BookCounterRow), s("第1/1页"));
    QCOMPARE(headRow(BookUnitRow), s("单位：澄川市第一商贸有限公司"));
    QCOMPARE(headRow(BookAccountRow), s("科目：1001   库存现金"));
    QCOMPARE(headRow(7), s("行|2025年|凭证|借"));
    QCOMPARE(headRow(8), s("摘    要|借  方|贷  方|或|余  额"));
    QCOMPARE(headRow(9), s("号|月|日|号|贷"));
    // The grid: the top, one rule over and under every line, the rule in
    // the heads; a line at every column and at the right edge.
    QCOMPARE(m_canvas.horizontalLines().size(), 1 + 23 + 1);
    QCOMPARE(m_canvas.lines.size() - m_canvas.horizontalLines().size(), 10);
    QCOMPARE(m_canvas.penWidth, 1);
    QCOMPARE(m_canvas.pagesBegun, 0);  // the preview begins no print job
  }

  // Five lines a page: five pages, each numbered from 1, the last ruled for
  // its two lines.
  void brokenOverPages() {
    configure(2);
    accounts({"1001"}, {s("库存现金")});
    BookPrint.lnsPerPg = 5;
    draw(1, 2);
    QCOMPARE(BookPrintPageCount(), 5);
    QCOMPARE(headRow(BookCounterRow), s("第2/5页"));
    const QStringList second = lines(5);
    QCOMPARE(second.first(), s(" 1| 2| 3|   1|收回货款|1,000.00|借|2,419.50"));
    QCOMPARE(second.last(), s(" 5| 3| 8|   1|零星收入|35.25|借|1,654.75"));
    draw(1, 5);
    QCOMPARE(headRow(BookCounterRow), s("第5/5页"));
    QCOMPARE(lines(3), (QStringList{s(" 1|11|累    计|1,535.25|916.50|借|1,618.75"),
                                    s(" 2|12|累    计|1,535.25|916.50|借|1,618.75"), QString()}));
    QCOMPARE(m_canvas.horizontalLines().size(), 1 + 3 + 1);
  }

  // February to March: the rows of those months keep the year's balances,
  // and no cumulative rows follow a range that ends before December.
  void monthRange() {
    configure(2, 2, 3);
    accounts({"1001"}, {s("库存现金")});
    draw(1, 1);
    const QStringList all = cashLines();
    QStringList expected;
    for (int i = 5; i < 13; ++i)
      expected << QString(all[i]).replace(0, 2, QString::number(i - 4).rightJustified(2));
    QCOMPARE(lines(9), expected + QStringList{QString()});
  }

  // The credit side with no February: the cumulative total of March, its
  // balance carried, 贷 on every line.
  void creditSideWithGap() {
    configure(2);
    accounts({"2202"}, {s("应付账款")});
    draw(1, 1);
    QCOMPARE(lines(9),
             (QStringList{s(" 1| 1|上年结转|贷|600.00"), s(" 2| 1|12|   2|购商品|20.00|贷|620.00"),
                          s(" 3| 1|20|   3|付货款|80.50|贷|539.50"), s(" 4| 1|月    计|80.50|20.00|贷"),
                          s(" 5| 1|累    计|80.50|20.00|贷"), s(" 6| 3| 8|   1|零星收入|35.25|贷|574.75"),
                          s(" 7| 3|月    计|35.25|贷"), s(" 8| 3|累    计|80.50|55.25|贷"),
                          s(" 9| 4|累    计|80.50|55.25|贷|574.75")}));
  }

  // The general ledger of 1002 over its sub-accounts, totals only: each
  // month total shows the month's closing balance.
  void generalLedgerOfTotals() {
    configure(1);
    accounts({"1002"}, {s("银行存款")});
    draw(1, 1);
    QCOMPARE(headRow(BookTitleRow), s("   总分类账   "));
    QCOMPARE(lines(6), (QStringList{s(" 1| 1|上年结转|借|5,000.00"), s(" 2| 1|月    计|500.00|借|4,500.00"),
                                    s(" 3| 1|累    计|500.00|借"), s(" 4| 2|月    计|800.00|借|5,300.00"),
                                    s(" 5| 2|累    计|800.00|500.00|借"),
                                    s(" 6| 3|累    计|800.00|500.00|借|5,300.00")}));
    // With the voucher lines.
    configure(1);
    BookPrint.zzHz = false;
    draw(1, 1);
    QCOMPARE(lines(3).last(), s(" 3| 1|月    计|500.00|借"));
    QCOMPARE(lines(2).last(), s(" 2| 1| 5|   1|提取现金|500.00|借|4,500.00"));
  }

  // Goods with quantities: the 15-column layout, its heads, the unit.
  void auxiliaryLedgerWithQuantities() {
    configure(3);
    items(QStringLiteral("1405"), s("库存商品"), 4, {QStringLiteral("6")}, {s("商品A")}, {0}, {s("件")});
    draw(1, 1);
    QCOMPARE(headRow(BookTitleRow), s("  数量明细账  "));
    QCOMPARE(headRow(BookAccountRow), s("科目：1405   库存商品   商品A|计量单位：件"));
    QCOMPARE(headRow(7), s("行|2025年|凭证|借    方|贷    方|借|余    额"));
    QCOMPARE(headRow(9), s("号|月|日|号|数量|单价|金额|数量|单价|金额|贷|数量|单价|金额"));
    QCOMPARE(
        lines(7),
        (QStringList{s(" 1| 1|上年结转|借|15.00|10.0000|150.00"),
                     s(" 2| 1|12|   2|购商品|2.00|10.0000|20.00|借|17.00|10.0000|170.00"),
                     s(" 3| 1|月    计|2.00|10.0000|20.00|借"), s(" 4| 1|累    计|2.00|10.0000|20.00|借"),
                     s(" 5| 3|28|   2|购商品|3.00|12.0000|36.00|借|20.00|10.3000|206.00"),
                     s(" 6| 3|月    计|3.00|12.0000|36.00|借"), s(" 7| 3|累    计|5.00|11.2000|56.00|借")}));
    QCOMPARE(lines(8).last(),
             s(" 8| 4|累    计|5.00|11.2000|56.00|0.00|0.0000|0.00|借|20.00|10.3000|206.00"));
    // Seven column lines start under the merged heads.
    const int top = BookRowY(metrics(), BookGridTopRow, false, true);
    int fromTop = 0;
    for (const RecordingCanvas::Line& l : m_canvas.lines)
      if (l.x1 == l.x2 && l.y1 == top) ++fromTop;
    QCOMPARE(fromTop, 16 - 7);
  }

  // The bank journal: counterpart, bill type and number on its lines.
  void journalWithBills() {
    configure(4);
    items(QStringLiteral("100201"), s("银行存款  工行"), 2, {QStringLiteral("11")}, {s("工行基本户")}, {0},
          {QString()});
    draw(1, 1);
    QCOMPARE(headRow(BookTitleRow), s("日记账「Ⅱ式」"));
    QCOMPARE(headRow(BookAccountRow), s("科目：100201   银行存款  工行   工行基本户"));
    QCOMPARE(headRow(8), s("摘    要|对方单位|票据类型|票据号码|借  方|贷  方|或|余  额"));
    QCOMPARE(lines(3), (QStringList{s(" 1| 1|上年结转|借|5,000.00"),
                                    s(" 2| 1| 5|   1|提取现金|现金支票|XJ001|500.00|借|4,500.00"),
                                    s(" 3| 1|月    计|500.00|借")}));
    QCOMPARE(lines(5).last(), s(" 5| 2|15|   2|存入银行|甲公司|进账单|JZ0215|800.00|借|5,300.00"));
  }

  // A book without rows shows so in the preview and prints nothing; an id
  // that is no number reads nothing.
  void emptyBooks() {
    configure(2);
    accounts({"112202"}, {s("预收冲抵")});
    draw(1, 1);
    QCOMPARE(m_canvas.allTexts(), QStringList{s("【科目：112202   预收冲抵】没有数据！")});
    QCOMPARE(BookPrintPageCount(), 0);
    configure(3);
    items(QStringLiteral("1405"), s("库存商品"), 4, {QStringLiteral("6) or (1=1")}, {s("商品A")}, {0},
          {s("件")});
    draw(1, 1);
    QCOMPARE(m_canvas.allTexts().size(), 1);
    // Out of the lists: a white page only.
    draw(2, 1);
    QVERIFY(m_canvas.texts.isEmpty());
    QCOMPARE(m_canvas.fills, 1);
  }

  // Printing all books: the pause between pages and between books.
  void pauses() {
    configure(2);
    accounts({"1001", "2202"}, {s("库存现金"), s("应付账款")});
    BookPrint.lnsPerPg = 5;
    BookPrint.pause = true;
    ScriptedResponder r;
    const QString file = printToPdf(QStringLiteral("pauses.pdf"), [] { PrintAllBooks(2); });
    QCOMPARE(PdfPages(file).size(), 5 + 4);
    QCOMPARE(r.shown().size(), 4 + 1 + 3);
    QVERIFY(r.shown().first().startsWith(s("页间暂停！")));
  }

  // The done-when of the engine: the detail ledger of three months on paper.
  void detailLedgerToPdf() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils, installed by scripts/deps.sh) is missing");
    configure(2);
    accounts({"1001"}, {s("库存现金")});
    const QString file = printToPdf(QStringLiteral("cash.pdf"), [] { PrintAllBooks(2); });
    const QStringList pages = PdfPages(file);
    QCOMPARE(pages.size(), 1);
    const QString& p = pages.first();
    for (const char* t : {"明细分类账", "第1/1页", "单位：澄川市第一商贸有限公司", "科目：1001库存现金",
                          "2025年", "凭证", "摘要", "借方", "贷方", "余额"})
      QVERIFY2(p.contains(FlatText(s(t))), qPrintable(s(t) + QStringLiteral(" not in ") + p));
    for (const QString& line : cashLines()) {
      QString text = line;
      text.remove(QRegularExpression(QStringLiteral("^ ?\\d+\\|")));  // the row number stands apart
      QVERIFY2(p.contains(FlatText(text.remove(QLatin1Char('|')))), qPrintable(line));
    }
    QCOMPARE(p.count(FlatText(s("累    计|1,535.25|916.50|借|1,618.75").remove(QLatin1Char('|')))), 9);
    // The totals keep their four blanks.
    const QString raw = PdfPages(file, false).first().normalized(QString::NormalizationForm_KC);
    QCOMPARE(raw.count(QRegularExpression(QStringLiteral("月 {2,}计"))), 3);
    QCOMPARE(raw.count(QRegularExpression(QStringLiteral("累 {2,}计"))), 12);
  }

  // The book's title is whole on every paper the settings allow: inside the
  // page's width, not above its top, and no taller than the rows it has,
  // whatever the margins, the centring, the lines per page and the columns.
  void titleOnThePage_data() {
    QTest::addColumn<int>("width");  // the page in pixels (4 a millimetre)
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("left");  // millimetres
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("centreW");
    QTest::addColumn<bool>("centreH");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("amountWidth");
    // A3, A4, A5, B4, B5 upright and lying.
    const QList<std::tuple<const char*, int, int>> papers = {
        {"A3", 1188, 1680}, {"A4", 840, 1188}, {"A5", 592, 840}, {"B4", 1028, 1456}, {"B5", 728, 1028}};
    for (const auto& [name, w, h] : papers) {
      QTest::addRow("%s upright, settings as shipped", name)
          << w << h << 2 << 15 << 15 << true << false << 25 << 16;
      QTest::addRow("%s lying, no top margin", name) << h << w << 1 << 15 << 0 << true << false << 25 << 16;
      QTest::addRow("%s upright, centred down, 99 lines", name)
          << w << h << 2 << 15 << 15 << true << true << 99 << 16;
      QTest::addRow("%s lying, far left margin, wide amounts", name)
          << h << w << 2 << 100 << 100 << false << false << 5 << 60;
    }
  }
  void titleOnThePage() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, source);
    configure(source);
    accounts({"1001"}, {s("库存现金")});
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, centreW);
    QFETCH(bool, centreH);
    QFETCH(int, lines);
    QFETCH(int, amountWidth);
    BookPrint.left = left;
    BookPrint.top = top;
    BookPrint.centerW = centreW;
    BookPrint.centerH = centreH;
    BookPrint.lnsPerPg = lines;
    BookPrint.colWidthJE = amountWidth;
    RecordingCanvas page(width, height);
    SetBookPreviewTarget(&page);
    DrawBookPage(1, 1, 1);
    SetBookPreviewTarget(nullptr);
    const QString title = source == 1 ? s("   总分类账   ") : s("  明细分类账  ");
    QString why;
    const RecordingCanvas::Text t = page.titleInside(title, width, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The page counter's row comes next: the title ends above it.
    const BookMetrics m = ComputeBookMetrics(BookPrint, BookPrintCurrent().cells, page.textWidth(s("汉"), 9),
                                             page.textHeight(9), width, height, page.mmToPixels(left, false),
                                             page.mmToPixels(top, true));
    QVERIFY(t.y + page.textHeight(t.size) <= std::max(0, BookRowY(m, BookTitleRow, false, false)) + 2 * m.rh);
    QVERIFY(t.size >= 9);  // no smaller than the text under it on these papers
  }

  // A PDF goes to its file whole or not at all: it is written beside the
  // file and takes its place when the run ends; a run that prints nothing
  // or cannot write leaves an earlier file as it was, and nothing beside it.
  void pdfFileWhole_data() {
    QTest::addColumn<QString>("code");  // the book printed
    QTest::addColumn<bool>("denied");   // the folder takes no new file
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("printed") << "1001" << false << true << QStringList{};
    QTest::newRow("a book without rows prints nothing") << "112202" << false << false << QStringList{};
    QTest::newRow("folder takes no new file")
        << "1001" << true << false
        << QStringList{s("打印到文件失败：\n") + m_dir.filePath(QStringLiteral("w/old.pdf"))};
  }
  void pdfFileWhole() {
    QFETCH(QString, code);
    QFETCH(bool, denied);
    QFETCH(bool, replaced);
    configure(2);
    accounts({code}, {s("账户")});
    const QString folder = m_dir.filePath(QStringLiteral("w"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/old.pdf");
    const QByteArray old("an earlier print");
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    if (denied) os::filefaults::denyNewFilesIn(folder);
    ScriptedResponder r;
    printToPdf(QStringLiteral("w/old.pdf"), [] { PrintAllBooks(2); });
    os::filefaults::clear();
    QTEST(r.shown(), "shown");
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"old.pdf"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    QCOMPARE(now != old, replaced);
    if (replaced) QVERIFY(now.startsWith("%PDF"));
    QCOMPARE(CurrentPrinter().outputFileName(), file);  // the next print offers it again
  }

  // One page of one book goes to paper as that page: book 2, page 2.
  void onePageOfOneBook() {
    configure(2);
    accounts({"1001", "2202"}, {s("库存现金"), s("应付账款")});
    BookPrint.lnsPerPg = 5;
    draw(1, 1);
    const QString file = printToPdf(QStringLiteral("page.pdf"), [] { DrawBookPage(2, 2, 2); });
    const QStringList pages = PdfPages(file);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(FlatText(s("科目：2202   应付账款"))));
    QVERIFY(pages.first().contains(FlatText(s("第2/4页"))));
    QVERIFY(pages.first().contains(FlatText(s("零星收入"))));
    QCOMPARE(BookPrintMode, 2);
    // Back on the screen: the page asked for, of the book asked for.
    draw(1, 3);
    QCOMPARE(headRow(BookAccountRow), s("科目：1001   库存现金"));
    QCOMPARE(headRow(BookCounterRow), s("第3/5页"));
    QCOMPARE(BookPrintMode, 1);
  }
};

QTEST_MAIN(TstMyPrintZB2)
#include "tst_myprintzb2.moc"
