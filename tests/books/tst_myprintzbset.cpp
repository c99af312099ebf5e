// The book print settings window driven as a user does, on the books of
// tests/fixtures/accountsets/bookprint.sql: what a showing puts in its
// fields, the settings saved to cw.ini and read back, the defaults, the
// checks on leaving an edit, the range refusal, and the preview with its
// books and pages, printing one page, one book or all of them to a PDF file
// (also without an installed printer), its end by Escape or closing, and
// the page zoom.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "books/print/MyPreviewZB_body.h"
#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPrintUtils.h"
#include "books/print/MyPrintZB2.h"
#include "books/print/MyPrintZBSet.h"
#include "foundation/MyIniFile.h"
#include "shell/MyHelp.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/PrintFormTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/PdfText.h"

namespace {

// Wraps a UTF-8 literal into a QString, so the Chinese texts written in this source compare equal
// to what the widgets show.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The keys of the PrintZB section, in the order saveAndShowAgain expects their saved values; init
// deletes each one, so every test starts from the window's defaults.
const char* const kKeys[] = {"Paper",          "Orient",           "Left",           "Top",
                             "LnsPerPg",       "AddTo12LJ",        "ZZHz",           "Pause",
                             "Center_W",       "Center_H",         "Zoom",           "FontName_ZB",
                             "ColWidth_ZY_ZB", "ColWidth_SLWB_ZB", "ColWidth_JE_ZB", "DotSL_ZB",
                             "DotDJ_ZB",       "RowHeight_enlarge"};

QString key(const char* name) {
  return IniReadString(IniFileName(), QStringLiteral("PrintZB"), QLatin1String(name),
                       QStringLiteral("<none>"));
}

// Samples every third pixel in both directions and counts those darker than mid grey; a 300 x 300
// image is probed at 100 x 100 points. The previews must exceed 300 such points to count as drawn.
int darkPixels(const QImage& img) {
  int dark = 0;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) dark += qGray(img.pixel(x, y)) < 128;
  return dark;
}

}  // namespace

// Runs on the template account set made from chart.sql and bookprint.sql; makeSet, dropSet and db
// come from TemplateSetTest.
class TstMyPrintZBSet : public TemplateSetTest {
  Q_OBJECT

 private:
  // Holds the PDF files the prints write; it is removed with the test object.
  QTemporaryDir m_dir;
  // The printer list the registered source returns. The source lambda reads this member each time,
  // so a test that clears it makes the code see no installed printer without registering anything
  // new.
  QStringList m_printers{QStringLiteral("PDF")};

  // What a detail ledger's print button hands over: the set, the months and
  // the ticked accounts.
  void handOver(TfrmPrintZBSet& w, const QStringList& codes, const QStringList& names, const char* m1 = "1",
                const char* m2 = "12") {
    // Fills the globals and range edits the window reads when it shows or previews. Source 2 with
    // codes 1001 and 2202 gives the detail ledgers whose page counts the preview tests expect.
    BookPrintDbName = db();
    BookPrintUnitName = s("澄川市第一商贸有限公司");
    BookPrintSource = 2;
    w.edtY->setText(QStringLiteral("2025"));
    w.edtM1->setText(QLatin1String(m1));
    w.edtM2->setText(QLatin1String(m2));
    BookPrintCodes = codes;
    BookPrintNames = names;
    BookPrintAttrs = QList<int>(codes.size(), 0);
    // Each item list holds one empty entry and the flags one 0, the shape the engine gets for
    // plain accounts without an auxiliary item.
    BookPrintItemIds = BookPrintItemNames = BookPrintItemUnits = QStringList{QString()};
    BookPrintItemFlags = {0};
  }
  // The window shown with the two books, five lines a page, no pauses.
  void showTwoBooks(TfrmPrintZBSet& w) {
    // With five lines a page the two books take 5 and 4 pages. The pause box starts checked, so
    // the click turns pauses off.
    handOver(w, {"1001", "2202"}, {s("库存现金"), s("应付账款")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    retype(w.edtLnsPerPg, QStringLiteral("5"));
    click(w.chkPause);
  }
  // Points the process printer at a PDF file under m_dir; the print tests then read the pages back
  // from that path.
  QString pdfTarget(const QString& name) {
    const QString file = m_dir.filePath(name);
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(file);
    return file;
  }

 private Q_SLOTS:
  // Registers the list source once for the whole run; init only resets the list it reads.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(makeSet({QStringLiteral("chart.sql"), QStringLiteral("bookprint.sql")}));
    SetPrinterListSource([this] { return m_printers; });
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setResolution(300);
  }
  // Deletes every saved key and puts the printer back on A4 portrait, since some tests save
  // settings and others change the paper or orientation.
  void init() {
    m_printers = {QStringLiteral("PDF")};
    for (const char* k : kKeys)
      QVERIFY(IniDeleteKey(IniFileName(), QStringLiteral("PrintZB"), QLatin1String(k)));
    CurrentPrinter().setPageSize(QPageSize(QPageSize::A4));
    CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
    pdfTarget(QStringLiteral("printed.pdf"));
  }
  // Closes the engine's queries before the set is dropped and unregisters the printer list source.
  void cleanupTestCase() {
    CloseBookPrintQueries();
    SetPrinterListSource(nullptr);
    dropSet();
  }

  // A first showing: the start values, the keys' defaults (a missing
  // Center_H unchecks its box, a missing Center_W leaves it checked), the
  // paper measured on the printer; without cw.ini only the start values.
  void firstShowing_data() {
    // ini: whether cw.ini exists while the window shows; printer: whether a printer is listed;
    // centreH: the state expected for the vertical-centring box.
    QTest::addColumn<bool>("ini");
    QTest::addColumn<bool>("printer");
    QTest::addColumn<bool>("centreH");
    QTest::newRow("nothing saved") << true << true << false;
    QTest::newRow("no printer") << true << false << false;
    QTest::newRow("no cw.ini") << false << true << true;
  }
  void firstShowing() {
    QFETCH(bool, ini);
    QFETCH(bool, printer);
    if (!printer) m_printers.clear();
    // Renaming cw.ini away stands for a machine without it. The wait result is kept and the file
    // renamed back before checking it, so a failed wait cannot leave cw.ini hidden for later
    // tests.
    const QString hidden = IniFileName() + QStringLiteral(".away");
    if (!ini) QVERIFY(QFile::rename(IniFileName(), hidden));
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    const bool exposed = QTest::qWaitForWindowExposed(&w);
    if (!ini) QVERIFY(QFile::rename(hidden, IniFileName()));
    QVERIFY(exposed);
    QVERIFY(w.windowTitle().endsWith(s("账簿打印设置")));
    QCOMPARE(w.edtPaper->text(), QStringLiteral("A4"));
    // With cw.ini the height is the printer's A4 measure, 297; without it the field keeps its
    // start value 296, the same value the defaults button puts back.
    QCOMPARE(w.edtHeight->text(), ini ? QStringLiteral("297") : QStringLiteral("296"));
    QCOMPARE(w.edtWidth->text(), QStringLiteral("209"));
    QCOMPARE(w.edtOrient->text(), s("纵向"));
    QCOMPARE(QStringList({w.edtLeft->text(), w.edtTop->text(), w.edtLnsPerPg->text()}),
             QStringList({"15", "15", "25"}));
    // All three boxes start checked, which is why showTwoBooks and later tests toggle them by
    // clicking.
    QVERIFY(w.chkAddTo12LJ->isChecked() && w.chkZZHz->isChecked() && w.chkPause->isChecked());
    QVERIFY(w.chkCenter_W->isChecked());
    // The left margin edit is disabled while horizontal centring is checked; the top margin
    // follows the vertical box the same way.
    QVERIFY(!w.edtLeft->isEnabled());
    QTEST(w.chkCenter_H->isChecked(), "centreH");
    QCOMPARE(w.edtTop->isEnabled(), !w.chkCenter_H->isChecked());
    // Nine zoom steps. The saved Zoom value is the step's index: End selects index 8, shown as
    // 150, and saves "8".
    QCOMPARE(w.cmbZoom->count(), 9);
    QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("100"));
    QCOMPARE(w.cmbFontName_ZB->currentText(), s("宋体"));
    QCOMPARE(
        QStringList({w.edtColWidth_ZY_ZB->text(), w.edtColWidth_SLWB_ZB->text(), w.edtColWidth_JE_ZB->text(),
                     w.edtDotSL_ZB->text(), w.edtDotDJ_ZB->text(), w.edtRowHeight_enlarge_ZB->text()}),
        QStringList({"20", "16", "16", "2", "4", "0"}));
    // The hint label carries its text although it stays hidden on a first showing.
    QVERIFY(w.lblPrnAttr->isHidden());
    QVERIFY(w.lblPrnAttr->text().startsWith(s("提示：可以在此设置纸张类型(A4/A3等)")));
    QVERIFY(w.lblMemo->text().startsWith(s("注：还可以使用")));
    QCOMPARE(w.btnOK->text(), s("预览及打印"));
    QVERIFY(r.shown().isEmpty());
  }

  // Changed by hand, saved, shown again: every key written and read back,
  // and the engine gets the values.
  void saveAndShowAgain() {
    ScriptedResponder r;
    // Held in a unique_ptr so reset() destroys the first window before the second one shows; the
    // second then gets its values only from cw.ini.
    auto w = std::make_unique<TfrmPrintZBSet>();
    handOver(*w, {"1001"}, {s("库存现金")}, "2", "3");
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Unchecking horizontal centring enables the left margin edit, so the retyped 20 is kept and
    // saved.
    click(w->chkCenter_W);
    retype(w->edtLeft, QStringLiteral("20"));
    retype(w->edtLnsPerPg, QStringLiteral("30"));
    retype(w->edtColWidth_ZY_ZB, QStringLiteral("30"));
    retype(w->edtColWidth_SLWB_ZB, QStringLiteral("12"));
    retype(w->edtColWidth_JE_ZB, QStringLiteral("18"));
    retype(w->edtDotSL_ZB, QStringLiteral("3"));
    retype(w->edtDotDJ_ZB, QStringLiteral("1"));
    retype(w->edtRowHeight_enlarge_ZB, QStringLiteral("40"));
    w->cmbZoom->setFocus();
    QTest::keyClick(w->cmbZoom, Qt::Key_End);  // 150
    // Three of these start checked and end unchecked; Center_H starts unchecked and ends checked,
    // hence "0", "0", "0" and Center_H "1" in the saved list.
    for (QCheckBox* c : {w->chkAddTo12LJ, w->chkZZHz, w->chkPause, w->chkCenter_H}) click(c);
    click(w->btnSavePara);
    QCOMPARE(r.shown(), QStringList{s("保存完毕！")});
    QStringList written;
    for (const char* k : kKeys) written << key(k);
    // Traced in key order: A4, portrait as "1", left 20, top 15, 30 lines, three booleans "0",
    // Center_W "0", Center_H "1", zoom index "8", the font, then the five column and decimal
    // values and the row height 40.
    QCOMPARE(written, (QStringList{"A4", "1", "20", "15", "30", "0", "0", "0", "0", "1", "8", s("宋体"), "30",
                                   "12", "18", "3", "1", "40"}));
    w.reset();

    TfrmPrintZBSet again;
    handOver(again, {"1001"}, {s("库存现金")}, "2", "3");
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.edtLeft->text(), QStringLiteral("20"));
    QVERIFY(again.edtLeft->isEnabled());
    QVERIFY(!again.chkCenter_W->isChecked() && again.chkCenter_H->isChecked());
    QVERIFY(!again.edtTop->isEnabled());
    QVERIFY(!again.chkAddTo12LJ->isChecked() && !again.chkZZHz->isChecked() && !again.chkPause->isChecked());
    QCOMPARE(again.cmbZoom->currentText(), QStringLiteral("150"));
    QCOMPARE(again.edtDotDJ_ZB->text(), QStringLiteral("1"));
    QCOMPARE(again.edtRowHeight_enlarge_ZB->text(), QStringLiteral("40"));

    // Copies the shown fields and handed-over globals into BookPrint for source 2, and leaves
    // BookPrintMode at 0.
    again.ApplyBookPrintSettings(2);
    const BookPrintConfig& c = BookPrint;
    QCOMPARE(c.dbName, db());
    QCOMPARE(c.unitName, s("澄川市第一商贸有限公司"));
    QCOMPARE(c.source, 2);
    QCOMPARE(QList<int>({c.year, c.m1, c.m2}), QList<int>({2025, 2, 3}));
    QCOMPARE(c.baseSize, 14);
    QCOMPARE(QList<int>({c.left, c.top, c.lnsPerPg, c.rowHeightEnlarge}), QList<int>({20, 15, 30, 40}));
    QCOMPARE(QList<int>({c.colWidthZY, c.colWidthSLWB, c.colWidthJE, c.dotSL, c.dotDJ}),
             QList<int>({30, 12, 18, 3, 1}));
    QVERIFY(!c.centerW && c.centerH && !c.pause && !c.zzHz && !c.addTo12LJ);
    QCOMPARE(BookPrintMode, 0);
  }

  // Only 页面垂直居中 checked is stored as Center_W "0" and Center_H "1".
  void centringSaved() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Both boxes change: horizontal centring goes off and vertical centring goes on.
    click(w.chkCenter_W);
    click(w.chkCenter_H);
    click(w.btnSavePara);
    QCOMPARE(QStringList({key("Center_W"), key("Center_H")}), QStringList({"0", "1"}));
  }

  void defaults() {
    // Saved Left and Orient values are read at showing time: the window opens landscape and sets
    // the printer to orientation 0 before the defaults button is pressed.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintZB"), QStringLiteral("Left"),
                           QStringLiteral("40")));
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintZB"), QStringLiteral("Orient"),
                           QStringLiteral("0")));
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.edtOrient->text(), s("横向"));
    QCOMPARE(PrinterOrientation(), 0);
    for (QCheckBox* c : {w.chkCenter_H, w.chkZZHz, w.chkPause}) click(c);
    retype(w.edtColWidth_ZY_ZB, QStringLiteral("33"));
    retype(w.edtLnsPerPg, QStringLiteral("40"));
    w.cmbZoom->setFocus();
    // Moves the zoom off index 0, so its return to index 0 after the defaults button is visible.
    QTest::keyClick(w.cmbZoom, Qt::Key_Down);
    // The defaults button resets the fields, the boxes, the zoom and the printer to A4 portrait,
    // but writes nothing; Left stays "40" in cw.ini and no message is shown.
    click(w.btnDefault);
    QCOMPARE(QStringList({w.edtPaper->text(), w.edtHeight->text(), w.edtWidth->text(), w.edtOrient->text(),
                          w.edtLeft->text(), w.edtTop->text(), w.edtLnsPerPg->text(),
                          w.edtColWidth_ZY_ZB->text()}),
             QStringList({"A4", "296", "209", s("纵向"), "15", "15", "25", "20"}));
    QVERIFY(w.chkAddTo12LJ->isChecked() && w.chkZZHz->isChecked() && w.chkPause->isChecked() &&
            w.chkCenter_W->isChecked() && !w.chkCenter_H->isChecked());
    QCOMPARE(w.cmbZoom->currentIndex(), 0);
    QCOMPARE(PrinterOrientation(), 1);
    QCOMPARE(GetPaperName(), QStringLiteral("A4"));
    QCOMPARE(key("Left"), QStringLiteral("40"));  // nothing written
    QVERIFY(r.shown().isEmpty());
  }

  void leavingChecks_data() {
    // edit is the object name of the QLineEdit, found with findChild; an empty message means the
    // value is accepted on leaving. The rows test each edge: 4 and 99 lines, months 0 and 13, top
    // 101, amount width 13.
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("rows 4") << QByteArray("edtLnsPerPg") << "4" << s("[每页行数]越界，应在：[5]与[99]之间！");
    QTest::newRow("rows 99") << QByteArray("edtLnsPerPg") << "99" << QString();
    QTest::newRow("first month 0") << QByteArray("edtM1") << "0" << s("[起始月]越界，应在：[1]与[12]之间！");
    QTest::newRow("last month 13") << QByteArray("edtM2") << "13" << s("[终止月]越界，应在：[1]与[12]之间！");
    QTest::newRow("top 101") << QByteArray("edtTop") << "101" << s("[上边边距]越界，应在：[0]与[100]之间！");
    QTest::newRow("amount 13") << QByteArray("edtColWidth_JE_ZB") << "13"
                               << s("[[金额]栏最大可容纳的数字个数]越界，应在：[14]与[20]之间！");
    QTest::newRow("quantity 21") << QByteArray("edtColWidth_SLWB_ZB") << "21"
                                 << s("[[数量或单价]栏最大可容纳的数字个数]越界");
    QTest::newRow("entry text 9") << QByteArray("edtColWidth_ZY_ZB") << "9"
                                  << s("[[摘要]栏最大可容纳的汉字数]越界");
    QTest::newRow("price decimals 5")
        << QByteArray("edtDotDJ_ZB") << "5" << s("[[单价或汇率]的小数位数]越界");
    QTest::newRow("row height 101") << QByteArray("edtRowHeight_enlarge_ZB") << "101"
                                    << s("[[行高放大百分比]范围]越界");
    QTest::newRow("year of 3 digits") << QByteArray("edtY") << "202" << s("年太短,请检查!");
  }
  void leavingChecks() {
    QFETCH(QByteArray, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The window must be active so that focus can move into and out of the edit while CheckLeaving
    // drives it.
    CheckLeaving(w.findChild<QLineEdit*>(QString::fromLatin1(edit)), text, message, r);
  }

  void keyFilter() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Only digits survive typing: "1a-.2" becomes "12" and "2x0y25" becomes "2025".
    retype(w.edtLnsPerPg, QStringLiteral("1a-.2"));
    QCOMPARE(w.edtLnsPerPg->text(), QStringLiteral("12"));
    retype(w.edtY, QStringLiteral("2x0y25"));
    QCOMPARE(w.edtY->text(), QStringLiteral("2025"));
  }

  void rangeRefused_data() {
    QTest::addColumn<QByteArray>("edit");
    QTest::newRow("year") << QByteArray("edtY");
    QTest::newRow("first month") << QByteArray("edtM1");
    QTest::newRow("last month") << QByteArray("edtM2");
    QTest::newRow("rows a page") << QByteArray("edtLnsPerPg");
  }
  void rangeRefused() {
    QFETCH(QByteArray, edit);
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Blank as the caller handed it over, never entered.
    w.cmbZoom->setFocus();
    w.findChild<QLineEdit*>(QString::fromLatin1(edit))->setText(QStringLiteral("  "));
    click(w.btnOK);
    QCOMPARE(r.shown(), QStringList{s("请正确设置要打印的范围！")});
    // After the refusal neither preview window exists and the settings window stays open.
    QVERIFY(!frmPreviewZB_body && !frmPreviewZB_top);
    QVERIFY(w.isVisible());
  }

  // Two books of 5 and 4 pages: the labels, the book and page buttons, and
  // a page that changes with each move.
  void previewPaging() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    click(w.btnOK);
    QVERIFY(w.isVisible());
    QVERIFY(frmPreviewZB_body && frmPreviewZB_top);
    QVERIFY(frmPreviewZB_body->isVisible() && frmPreviewZB_top->isVisible());
    QVERIFY(
        frmPreviewZB_body->windowTitle().contains(s("【预览与实际打印的效果略有不同，请以实际打印为准！】")));
    // Kept as a local pointer so the state lambda reads the labels of this preview's top window.
    TfrmPreviewZB_top* top = frmPreviewZB_top;
    auto state = [top]() -> QString {
      return top->lblKmNO->text() + QLatin1Char(' ') + top->lblPgNO->text();
    };
    QCOMPARE(state(), s("科目：第1个，共2个 当前科目的页码：1/5"));
    const QImage first = frmPreviewZB_body->Surface();
    QVERIFY(darkPixels(first) > 300);

    // Each button with the labels expected after its click. Moves at an end stay put: first or
    // previous on page 1, next on page 5, previous book on book 1. Changing book always lands on
    // page 1 of that book, even from page 4 of book 2.
    const QList<std::pair<QPushButton*, const char*>> steps = {
        {top->btnPrePg, "科目：第1个，共2个 当前科目的页码：1/5"},
        {top->btnNextPg, "科目：第1个，共2个 当前科目的页码：2/5"},
        {top->btnLastPg, "科目：第1个，共2个 当前科目的页码：5/5"},
        {top->btnNextPg, "科目：第1个，共2个 当前科目的页码：5/5"},
        {top->btnPrePg, "科目：第1个，共2个 当前科目的页码：4/5"},
        {top->btnFirstPg, "科目：第1个，共2个 当前科目的页码：1/5"},
        {top->btnFirstKm, "科目：第1个，共2个 当前科目的页码：1/5"},
        {top->btnPreKm, "科目：第1个，共2个 当前科目的页码：1/5"},
        {top->btnNextKm, "科目：第2个，共2个 当前科目的页码：1/4"},
        {top->btnLastKm, "科目：第2个，共2个 当前科目的页码：1/4"},
        {top->btnLastPg, "科目：第2个，共2个 当前科目的页码：4/4"},
        {top->btnPreKm, "科目：第1个，共2个 当前科目的页码：1/5"},
        {top->btnLastKm, "科目：第2个，共2个 当前科目的页码：1/4"},
    };
    for (const auto& [button, expected] : steps) {
      click(button);
      QCOMPARE(state(), s(expected));
    }
    // Moving changes the drawn page, and returning to page 1 of book 1 gives an image equal pixel
    // for pixel to the first one.
    QVERIFY(frmPreviewZB_body->Surface() != first);
    click(top->btnFirstKm);
    QCOMPARE(frmPreviewZB_body->Surface(), first);
    QVERIFY(r.shown().isEmpty());
  }

  // One book: the book buttons do nothing.
  void previewOfOneBook() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w.btnOK);
    TfrmPreviewZB_top* top = frmPreviewZB_top;
    // A single page: next page changes neither the labels nor the image, nor do the book buttons.
    click(top->btnNextPg);  // one page: nothing either
    const QImage page = frmPreviewZB_body->Surface();
    for (QPushButton* b : {top->btnFirstKm, top->btnPreKm, top->btnNextKm, top->btnLastKm, top->btnNextPg}) {
      click(b);
      QCOMPARE(top->lblKmNO->text(), s("科目：第1个，共1个"));
      QCOMPARE(top->lblPgNO->text(), s("当前科目的页码：1/1"));
      QCOMPARE(frmPreviewZB_body->Surface(), page);
    }
  }

  // From the preview: this page of this book, this book, every book; then
  // the next book on the screen again.
  void printFromPreview() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    click(w.btnOK);
    TfrmPreviewZB_top* top = frmPreviewZB_top;
    // Book 2, page 2 is on the screen when the single-page print runs, so the PDF holds 第2/4页 of
    // 2202.
    click(top->btnNextKm);
    click(top->btnNextPg);
    const QString page = m_dir.filePath(QStringLiteral("page.pdf"));
    // Every print to a file asks for the path, so an answer is queued before each print; the three
    // prints show the file prompt three times.
    r.answerPath(page);
    click(top->btnPrn_1Km1Pg);
    QStringList pages = PdfPages(page);
    QCOMPARE(pages.size(), 1);
    // The expected text is compared in NFKC form, where the full-width colon becomes an ASCII one.
    QVERIFY2(pages.first().contains(s("科目：2202应付账款").normalized(QString::NormalizationForm_KC)),
             qPrintable(pages.first()));
    QVERIFY(pages.first().contains(s("第2/4页")));

    const QString book = m_dir.filePath(QStringLiteral("book.pdf"));
    r.answerPath(book);
    click(top->btnPrn_1KmPgs);
    pages = PdfPages(book);
    QCOMPARE(pages.size(), 4);
    for (int i = 0; i < 4; ++i)
      QVERIFY(pages[i].contains(s("第%1/4页").replace(QStringLiteral("%1"), QString::number(i + 1))));

    const QString all = m_dir.filePath(QStringLiteral("all.pdf"));
    r.answerPath(all);
    click(top->btnPrn_Kms);
    pages = PdfPages(all);
    QCOMPARE(pages.size(), 9);
    QVERIFY(pages.first().contains(s("1001")));
    QVERIFY(pages.last().contains(s("2202")));
    QCOMPARE(r.shown(), QStringList(3, s("打印到文件(PDF)")));
    // Printing leaves BookPrintMode at 2; moving to another book redraws the screen page and sets
    // it back to 1.
    QCOMPARE(BookPrintMode, 2);

    click(top->btnPreKm);
    click(top->btnNextKm);
    QCOMPARE(BookPrintMode, 1);
    QCOMPARE(top->lblKmNO->text(), s("科目：第2个，共2个"));
    QCOMPARE(top->lblPgNO->text(), s("当前科目的页码：1/4"));
    QVERIFY(darkPixels(frmPreviewZB_body->Surface()) > 300);
  }

  // The pause between printed pages and between books.
  void pauses() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    // showTwoBooks turned pauses off; this click turns them on again.
    click(w.chkPause);
    click(w.btnOK);
    r.answerPath(m_dir.filePath(QStringLiteral("paused.pdf")));
    click(frmPreviewZB_top->btnPrn_Kms);
    // The file prompt, four pauses between the five pages of book 1, one between the books, three
    // between the four pages of book 2.
    QCOMPARE(r.shown().size(), 1 + 4 + 1 + 3);
    QVERIFY(r.shown().at(1).startsWith(s("页间暂停！")));
  }

  // No printer installed: preview as ever, and the print goes to the PDF
  // file the user names.
  void withoutPrinter() {
    // No printer and no remembered output file, so the save prompt starts without a last file.
    m_printers.clear();
    CurrentPrinter().setOutputFileName(QString());
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    click(w.btnOK);
    QVERIFY(frmPreviewZB_body && frmPreviewZB_top);
    QVERIFY(darkPixels(frmPreviewZB_body->Surface()) > 300);
    // The cancelled first print shows only the file prompt and writes nothing; the second print
    // writes book 1's five pages to the named file.
    r.answerCancel();
    click(frmPreviewZB_top->btnPrn_1Km1Pg);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    const QString file = m_dir.filePath(QStringLiteral("named.pdf"));
    r.answerPath(file);
    click(frmPreviewZB_top->btnPrn_1KmPgs);
    QCOMPARE(PdfPages(file).size(), 5);
    QCOMPARE(r.shown().size(), 2);
  }

  // Every print to a PDF file from the preview asks for the file; an
  // existing one is replaced only when the user says so, a cancelled choice
  // or a kept file leaves the folder as it was.
  void pdfAsked_data() {
    QTest::addColumn<bool>("exists");
    // Each letter queues one answer in order: p the file, c cancel, y or n for the replace
    // question.
    QTest::addColumn<QString>("answers");  // p: the file, c: cancel, y/n: the replace question
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("printed");
    QTest::newRow("a new file") << false << "p" << 1 << true;
    QTest::newRow("choice cancelled") << false << "c" << 1 << false;
    QTest::newRow("existing file replaced") << true << "py" << 2 << true;
    QTest::newRow("existing file kept") << true << "pn" << 2 << false;
  }
  void pdfAsked() {
    QFETCH(bool, exists);
    QFETCH(QString, answers);
    QFETCH(bool, printed);
    // A folder of its own, so the listing shows only what this print leaves there.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("账簿.pdf"));
    const QByteArray old("an earlier print");
    if (exists) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    click(w.btnOK);
    for (QChar a : answers) {
      if (a == u'p') r.answerPath(file);
      if (a == u'c') r.answerCancel();
      if (a == u'y') r.answerYes();
      if (a == u'n') r.answerNo();
    }
    click(frmPreviewZB_top->btnPrn_1KmPgs);
    QTEST(int(r.shown().size()), "questions");
    QCOMPARE(r.requests().first().kind, PromptKind::SaveFile);
    QCOMPARE(r.shown().first(), s("打印到文件(PDF)"));
    if (exists) QCOMPARE(r.shown().last(), s("文件已经存在：\n") + file + s("\n\n要替换它吗？"));
    // No queued answer remains, so the replace question came exactly when the file existed.
    QCOMPARE(r.pendingAnswers(), 0);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Only the named file may be in the folder, and no file at all after a cancelled choice on a
    // new name.
    QCOMPARE(left, exists || printed ? QStringList{s("账簿.pdf")} : QStringList{});
    if (printed) {
      QCOMPARE(PdfPages(file).size(), 5);
    } else if (exists) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), old);
    }
  }

  // Escape in either window, or closing either, ends the preview.
  void previewEnds_data() { PreviewEndRows(); }
  void previewEnds() {
    QFETCH(int, how);
    ScriptedResponder r;
    TfrmPrintZBSet w;
    showTwoBooks(w);
    click(w.btnOK);
    // QPointer turns null if a window is deleted, so the checks hold whether ending the preview
    // hides the windows or destroys them.
    QPointer<QWidget> body = frmPreviewZB_body;
    QPointer<QWidget> top = frmPreviewZB_top;
    QVERIFY(body && top);
    QPushButton* next = frmPreviewZB_top->btnNextPg;
    EndPreview(how, body, frmPreviewZB_body->ScrollBox1, top, next);
    QVERIFY(!frmPreviewZB_body && !frmPreviewZB_top);
    QVERIFY(!body || !body->isVisible());
    QVERIFY(!top || !top->isVisible());
    // A click on the old next-page button after the end must not bring the body window back.
    if (top) QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(!body || !body->isVisible());
    QVERIFY(w.isVisible());
    // The settings window can open a fresh preview, which starts on page 1 of 5; its close button
    // ends the preview as well.
    click(w.btnOK);
    QVERIFY(frmPreviewZB_body && frmPreviewZB_body->isVisible());
    QCOMPARE(frmPreviewZB_top->lblPgNO->text(), s("当前科目的页码：1/5"));
    click(w.btnClose);
    QVERIFY(!frmPreviewZB_body && !frmPreviewZB_top);
  }

  // The page zoom enlarges what the preview draws.
  void previewZoom() {
    // Finds the rightmost dark pixel, probing every second row from the right edge down to the
    // best column found so far. Returns -1 if the window or preview never appeared.
    auto drawnRight = [this](int presses) {
      ScriptedResponder r;
      TfrmPrintZBSet w;
      handOver(w, {"1001"}, {s("库存现金")});
      w.show();
      if (!QTest::qWaitForWindowExposed(&w)) return -1;
      // With horizontal centring off the page is drawn from the left margin, so a larger zoom
      // pushes the right edge further right.
      click(w.chkCenter_W);  // from the left margin
      w.cmbZoom->setFocus();
      for (int i = 0; i < presses; ++i) QTest::keyClick(w.cmbZoom, Qt::Key_Down);
      click(w.btnOK);
      if (!frmPreviewZB_body) return -1;
      const QImage img = frmPreviewZB_body->Surface();
      int right = 0;
      for (int y = 0; y < img.height(); y += 2)
        for (int x = img.width() - 1; x > right; --x)
          if (qGray(img.pixel(x, y)) < 128) {
            right = x;
            break;
          }
      return right;
    };
    const int normal = drawnRight(0);  // 100
    // Six Down presses from 100 reach 130; the right edge must move more than 10% further.
    const int large = drawnRight(6);   // 130
    QVERIFY(normal > 0);
    QVERIFY2(large > normal * 11 / 10, qPrintable(QStringLiteral("%1 %2").arg(normal).arg(large)));
  }

  void printerDialogAndHelp() {
    ScriptedResponder r;
    TfrmPrintZBSet w;
    handOver(w, {"1001"}, {s("库存现金")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The printer is changed behind the window; the attribute button then reads A3 landscape back
    // into the fields, with width 420.
    CurrentPrinter().setPageSize(QPageSize(QPageSize::A3));
    CurrentPrinter().setPageOrientation(QPageLayout::Landscape);
    onModal<QPrintDialog>(&w, [](QPrintDialog* d) { d->accept(); });
    click(w.btnPrnAttr);
    QCOMPARE(w.edtPaper->text(), QStringLiteral("A3"));
    QCOMPARE(w.edtOrient->text(), s("横向"));
    QCOMPARE(w.edtWidth->text(), QStringLiteral("420"));

    int topic = 0;
    // Records the help topic while the help dialog is modal, then closes it.
    onModal<TfrmHelp>(&w, [&](TfrmHelp* h) {
      topic = HelpTopic;
      h->reject();
    });
    click(w.btnHelp);
    QCOMPARE(topic, 313);
  }
};

// A full QApplication, since these tests show widgets and render preview images.
QTEST_MAIN(TstMyPrintZBSet)
#include "tst_myprintzbset.moc"
