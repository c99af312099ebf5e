// The voucher print settings window driven as a user does: what a showing
// puts in its fields, the settings saved to cw.ini and read back at the next
// showing, the defaults, the checks on leaving an edit and the key filter,
// the range and printer refusals, the choice to print, the printer's own
// dialog, the help, and the preview with its paging and printing.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "books/print/MyPreview_body.h"
#include "books/print/MyPreview_top.h"
#include "books/print/MyPrintSet2.h"
#include "foundation/MyIniFile.h"
#include "shell/MyHelp.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/PrintFormTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/PdfText.h"

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese captions and messages in the checks compare
// as text and not as Latin-1 bytes.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QString key(const char* name) {
  return IniReadString(IniFileName(), QStringLiteral("PrintPZ"), QLatin1String(name),
                       QStringLiteral("<none>"));
}

}  // namespace

// Each slot builds its own settings window on the account set made once in initTestCase. init
// clears the saved keys and resets the printer, so no slot depends on the order the slots run in.
class TstMyPrintSet2 : public TemplateSetTest {
  Q_OBJECT

 private:
  // Holds every PDF the tests print; the files go when the test object is destroyed.
  QTemporaryDir m_dir;
  // Printer names handed to the window through SetPrinterListSource. A test clears the list to
  // stand for a machine with no printer installed, and init puts "PDF" back.
  QStringList m_printers{QStringLiteral("PDF")};

  // Fills the globals the window reads, and the range fields, before the window is shown, so the
  // showing sees the database, set kind and names. Year 2024, month 6 and the voucher numbers are
  // what later messages and page counts are checked against. kind defaults to 0; firstShowing
  // shows that 1 makes the Pzh2 box visible.
  void handOver(TfrmPrintSet2& w, const char* first, const char* last, int kind = 0) {
    VoucherPrintSetKind = kind;
    VoucherPrintDbName = db();
    VoucherPrintUnitName = s("澄川市第一商贸有限公司");
    VoucherPrintSetName = s("测试账套");
    w.edtY->setText(QStringLiteral("2024"));
    w.edtM->setText(QStringLiteral("6"));
    w.edtPzh1->setText(QLatin1String(first));
    w.edtPzh2->setText(QLatin1String(last));
  }
  // Sends the shared printer's output to a PDF in the temporary directory, so printing writes a
  // file whose pages PdfPageCount can count.
  QString pdfTarget(const QString& name) {
    const QString file = m_dir.filePath(name);
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(file);
    return file;
  }

 private Q_SLOTS:
  void initTestCase() {
    // The set holds a chart and the vouchers loaded from voucherprint.sql. The preview tests count
    // eight sheets from vouchers 1 to 3 of it.
    QVERIFY(makeSet({QStringLiteral("chart.sql"), QStringLiteral("voucherprint.sql")}));
    // The lambda captures this, so cleanupTestCase clears the source before the test object goes.
    SetPrinterListSource([this] { return m_printers; });
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    // Set once for the whole run; init does not reset it.
    CurrentPrinter().setResolution(300);
  }
  void init() {
    m_printers = {QStringLiteral("PDF")};
    // Deletes the same 25 keys that saveAndShowAgain reads back after saving, so each slot's first
    // showing sees the defaults. Each delete must succeed or the slot fails.
    for (const char* k : {"Paper",
                          "Orient",
                          "Left",
                          "Top",
                          "ShtsPerPg",
                          "LnsPerSht",
                          "RowHeight_enlarge",
                          "Zoom",
                          "Center_W",
                          "Center_H",
                          "GridLine",
                          "Pzh2",
                          "Pause",
                          "Kjdm",
                          "Fzkm",
                          "SLWB",
                          "MERGE",
                          "FontName_PZ",
                          "ColWidth_ZY_PZ",
                          "ColWidth_kjmc_PZ",
                          "ColWidth_fzmc_PZ",
                          "ColWidth_kjdm_PZ",
                          "ColWidth_SLWB_PZ",
                          "ColWidth_JE_PZ",
                          "DotSL_PZ"})
      QVERIFY(IniDeleteKey(IniFileName(), QStringLiteral("PrintPZ"), QLatin1String(k)));
    // Slots change the printer's paper and orientation directly, so A4 portrait is restored before
    // each one.
    CurrentPrinter().setPageSize(QPageSize(QPageSize::A4));
    CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
    pdfTarget(QStringLiteral("printed.pdf"));
    // None of the outcomes checked below is -1 (refusal or cancel 0, preview 1, print 2). Each
    // check therefore proves the window set the value in that slot.
    VoucherPrintAction = -1;
  }
  void cleanupTestCase() {
    // Called before dropSet. The slots that print also call it after each PrintVouchers.
    CloseVoucherPrintQueries();
    SetPrinterListSource(nullptr);
    dropSet();
  }

  // A first showing with nothing saved: the start values and the keys'
  // defaults; the paper measured on the printer.
  void firstShowing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("printer");
    QTest::addColumn<QString>("height");
    // The no-printer row still expects 297, the A4 height taken from the PDF file's page.
    QTest::newRow("printer") << 0 << true << "297";
    QTest::newRow("no printer, the PDF file's paper") << 0 << false << "297";
    QTest::newRow("government set") << 1 << true << "297";
  }
  void firstShowing() {
    QFETCH(int, kind);
    QFETCH(bool, printer);
    // An empty list stands for no printer installed.
    if (!printer) m_printers.clear();
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "3", kind);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.windowTitle().endsWith(s("凭证打印设置")));
    QCOMPARE(w.edtPaper->text(), QStringLiteral("A4"));
    // Height comes from the row; width stays 209 in every row.
    QTEST(w.edtHeight->text(), "height");
    QCOMPARE(w.edtWidth->text(), QStringLiteral("209"));
    QCOMPARE(w.edtOrient->text(), s("纵向"));
    QCOMPARE(w.edtLeft->text(), QStringLiteral("15"));
    QCOMPARE(w.edtShtsPerPg->text(), QStringLiteral("1"));
    QCOMPARE(w.edtLnsPerSht->text(), QStringLiteral("5"));
    QVERIFY(w.chkGridLine->isChecked());
    QVERIFY(w.chkPause->isChecked());
    QVERIFY(!w.chkKjdm->isChecked());
    QVERIFY(w.chkFzkm->isChecked());
    QVERIFY(!w.chkSLWB->isChecked());
    // Only the government set (kind 1) shows the Pzh2 box, and it starts unticked either way.
    QCOMPARE(w.chkPzh2->isVisible(), kind == 1);
    QVERIFY(!w.chkPzh2->isChecked());
    QVERIFY(w.lblCheckMemo->isHidden());
    QVERIFY(w.lblPrnAttr->isHidden());
    QCOMPARE(w.cmbZoom->count(), 9);
    QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("100"));
    QCOMPARE(w.cmbFontName_PZ->currentText(), s("宋体"));
    QCOMPARE(w.edtColWidth_kjmc_PZ->text(), QStringLiteral("22"));
    QVERIFY(w.lblMemo->text().startsWith(s("注：还可以使用")));
    // A first showing puts up no message.
    QVERIFY(r.shown().isEmpty());
  }

  // Changed by hand, saved, shown again: every key written and read back,
  // and the engine gets the values.
  void saveAndShowAgain() {
    ScriptedResponder r;
    // Held in a unique_ptr so the first window can be destroyed before the second one shows, which
    // makes the second read its values from cw.ini.
    auto w = std::make_unique<TfrmPrintSet2>();
    handOver(*w, "1", "3", 1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    retype(w->edtLeft, QStringLiteral("20"));
    retype(w->edtTop, QStringLiteral("25"));
    retype(w->edtShtsPerPg, QStringLiteral("2"));
    retype(w->edtLnsPerSht, QStringLiteral("8"));
    retype(w->edtRowHeight_enlarge_PZ, QStringLiteral("50"));
    retype(w->edtColWidth_ZY_PZ, QStringLiteral("30"));
    retype(w->edtColWidth_kjmc_PZ, QStringLiteral("40"));
    retype(w->edtColWidth_fzmc_PZ, QStringLiteral("12"));
    retype(w->edtColWidth_kjdm_PZ, QStringLiteral("10"));
    retype(w->edtColWidth_SLWB_PZ, QStringLiteral("12"));
    retype(w->edtColWidth_JE_PZ, QStringLiteral("18"));
    retype(w->edtDotSL_PZ, QStringLiteral("3"));
    // Moving focus off the last edit lets its leaving check run before the zoom list takes the
    // keys.
    w->edtDotSL_PZ->clearFocus();
    w->cmbZoom->setFocus();
    // Key_End picks the last entry. The saved Zoom key is then "8", the index of 150 among the
    // nine entries.
    QTest::keyClick(w->cmbZoom, Qt::Key_End);  // 150
    QVERIFY(!w->chkPzh2->isChecked());         // the stored default "0"
    // Each box is flipped from its start: Center_H, Kjdm, SLWB, Merge and Pzh2 become ticked,
    // while GridLine and Pause become unticked.
    for (QCheckBox* c :
         {w->chkCenter_H, w->chkGridLine, w->chkPause, w->chkKjdm, w->chkSLWB, w->chkMerge, w->chkPzh2})
      click(c);
    click(w->btnSavePara);
    // Save shows exactly one message, the save confirmation.
    QCOMPARE(r.shown(), QStringList{s("保存完毕！")});
    const QStringList written = {key("Paper"),
                                 key("Orient"),
                                 key("Left"),
                                 key("Top"),
                                 key("ShtsPerPg"),
                                 key("LnsPerSht"),
                                 key("RowHeight_enlarge"),
                                 key("Zoom"),
                                 key("Center_W"),
                                 key("Center_H"),
                                 key("GridLine"),
                                 key("Pzh2"),
                                 key("Pause"),
                                 key("Kjdm"),
                                 key("Fzkm"),
                                 key("SLWB"),
                                 key("MERGE"),
                                 key("FontName_PZ"),
                                 key("ColWidth_ZY_PZ"),
                                 key("ColWidth_kjmc_PZ"),
                                 key("ColWidth_fzmc_PZ"),
                                 key("ColWidth_kjdm_PZ"),
                                 key("ColWidth_SLWB_PZ"),
                                 key("ColWidth_JE_PZ"),
                                 key("DotSL_PZ")};
    // Read against the keys above: Orient "1" is portrait (landscapeSaved writes "0" for
    // landscape), and Zoom "8" is the index of 150. Center_W stays "0" because it was not clicked,
    // and Fzkm stays "1" from its default.
    QCOMPARE(written,
             (QStringList{"A4", "1", "20", "25", "2",       "8",  "50", "8",  "0",  "1",  "0",  "1", "0",
                          "1",  "1", "1",  "1",  s("宋体"), "30", "40", "12", "10", "12", "18", "3"}));
    w.reset();

    TfrmPrintSet2 again;
    handOver(again, "1", "3", 1);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.edtLeft->text(), QStringLiteral("20"));
    QCOMPARE(again.edtTop->text(), QStringLiteral("25"));
    // Top is disabled because Center_H came back ticked, just as Left is disabled while Center_W
    // is ticked in centreStaysTicked.
    QVERIFY(!again.edtTop->isEnabled());
    QCOMPARE(again.edtShtsPerPg->text(), QStringLiteral("2"));
    QCOMPARE(again.edtLnsPerSht->text(), QStringLiteral("8"));
    QCOMPARE(again.cmbZoom->currentText(), QStringLiteral("150"));
    QVERIFY(again.chkCenter_H->isChecked());
    QVERIFY(!again.chkGridLine->isChecked());
    QVERIFY(!again.chkPause->isChecked());
    QVERIFY(again.chkKjdm->isChecked() && again.chkSLWB->isChecked() && again.chkMerge->isChecked());
    QVERIFY(again.chkFzkm->isChecked());
    QVERIFY(again.chkPzh2->isChecked());
    QCOMPARE(again.edtDotSL_PZ->text(), QStringLiteral("3"));

    // Even with the PDF printer in the list, printing asks for the output file, so the path is
    // queued before the click.
    r.answerPath(m_dir.filePath(QStringLiteral("again.pdf")));
    click(again.btnPrint);
    // Print stores action 2 and hides the window. The values reach the VoucherPrint record the
    // later run uses.
    QCOMPARE(VoucherPrintAction, 2);
    QVERIFY(!again.isVisible());
    // baseSize 14 is the 150 zoom applied to the size 9 at 100, as zoomSizes checks.
    QCOMPARE(VoucherPrint.baseSize, 14);
    QCOMPARE(VoucherPrint.left, 20);
    QCOMPARE(VoucherPrint.shtsPerPg, 2);
    QCOMPARE(VoucherPrint.lnsPerSht, 8);
    QCOMPARE(VoucherPrint.colWidthKjmc, 40);
    QCOMPARE(VoucherPrint.dotSL, 3);
    QVERIFY(VoucherPrint.centerH && !VoucherPrint.gridLine && VoucherPrint.merge && VoucherPrint.pzh2);
    QCOMPARE(VoucherPrint.setKind, 1);
    QCOMPARE(VoucherPrint.dbName, db());
    QCOMPARE(VoucherPrint.year, 2024);
    // lastNo is the end of the range typed in edtPzh2, "3".
    QCOMPARE(VoucherPrint.lastNo, 3);
    QCOMPARE(VoucherPrintMode, 0);
  }

  void zoomSizes_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("size");
    // Each row counts Down presses from 100. The expected sizes match 9 scaled by the zoom and
    // rounded: 70 gives 6.3 → 6, 90 gives 8.1 → 8, and 150 gives 13.5 → 14.
    QTest::newRow("100") << 0 << 9;
    QTest::newRow("70") << 1 << 6;
    QTest::newRow("90") << 3 << 8;
    QTest::newRow("150") << 8 << 14;
  }
  void zoomSizes() {
    QFETCH(int, presses);
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.cmbZoom->setFocus();
    for (int i = 0; i < presses; ++i) QTest::keyClick(w.cmbZoom, Qt::Key_Down);
    // Called directly so the size is read without the print button and its file prompt.
    w.ApplyVoucherPrintSettings(2);
    QTEST(VoucherPrint.baseSize, "size");
  }

  void landscapeSaved() {
    // Written before the showing so the window starts landscape on A5.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintPZ"), QStringLiteral("Orient"),
                           QStringLiteral("0")));
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintPZ"), QStringLiteral("Paper"),
                           QStringLiteral("A5")));
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.edtOrient->text(), s("横向"));
    QCOMPARE(w.edtPaper->text(), QStringLiteral("A5"));
    // The showing applies the saved paper and orientation to the printer itself, not only to the
    // fields.
    QCOMPARE(PrinterOrientation(), 0);
    QCOMPARE(GetPaperName(), QStringLiteral("A5"));
  }

  // A box the user ticked stays ticked when the saved value is "0".
  void centreStaysTicked() {
    // The hide and show below run the showing again, which must not reset the box the user ticked
    // despite this saved value.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintPZ"), QStringLiteral("Center_W"),
                           QStringLiteral("0")));
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w.chkCenter_W);
    // Ticking Center_W disables the left margin, and unticking enables it again.
    QVERIFY(!w.edtLeft->isEnabled());
    w.hide();
    w.show();
    QVERIFY(w.chkCenter_W->isChecked());
    click(w.chkCenter_W);
    QVERIFY(w.edtLeft->isEnabled());
  }

  void defaults() {
    // A saved 40 lets the test see that Default neither reads nor rewrites the saved key.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintPZ"), QStringLiteral("Left"),
                           QStringLiteral("40")));
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1", 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Changed outside the window so that Default is seen resetting the printer too;
    // PrinterOrientation 1 is portrait.
    CurrentPrinter().setPageOrientation(QPageLayout::Landscape);
    for (QCheckBox* c : {w.chkCenter_W, w.chkGridLine, w.chkSLWB, w.chkMerge}) click(c);
    retype(w.edtColWidth_ZY_PZ, QStringLiteral("33"));
    click(w.btnDefault);
    QCOMPARE(w.edtLeft->text(), QStringLiteral("15"));
    // 20 is the default for the entry text column, and 15 is the default left margin.
    QCOMPARE(w.edtColWidth_ZY_PZ->text(), QStringLiteral("20"));
    QCOMPARE(w.edtOrient->text(), s("纵向"));
    QVERIFY(!w.chkCenter_W->isChecked() && !w.chkPzh2->isChecked() && !w.chkSLWB->isChecked() &&
            !w.chkMerge->isChecked() && !w.chkKjdm->isChecked());
    QVERIFY(w.chkGridLine->isChecked() && w.chkPause->isChecked() && w.chkFzkm->isChecked());
    QCOMPARE(PrinterOrientation(), 1);
    QCOMPARE(key("Left"), QStringLiteral("40"));  // nothing written
  }

  void leavingChecks_data() {
    // Each row names an edit by object name, the text to leave in it and the message expected when
    // focus leaves. The last row has no message.
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("sheets 6") << QByteArray("edtShtsPerPg") << "6" << s("[每张纸打印的凭证张数]越界");
    QTest::newRow("lines 1") << QByteArray("edtLnsPerSht") << "1" << s("[每页凭证的打印行数]越界");
    QTest::newRow("month 13") << QByteArray("edtM") << "13" << s("[月]越界");
    QTest::newRow("left 101") << QByteArray("edtLeft") << "101" << s("[左边边距]越界");
    QTest::newRow("entry text 41") << QByteArray("edtColWidth_ZY_PZ") << "41"
                                   << s("[[摘要]栏最大可容纳的汉字数]越界");
    QTest::newRow("decimals 5") << QByteArray("edtDotSL_PZ") << "5" << s("[[数量或外币]的小数位数]越界");
    // A three-digit year fails with its own message, not a range message.
    QTest::newRow("year of 3 digits") << QByteArray("edtY") << "202" << s("年太短,请检查!");
    QTest::newRow("voucher number unchecked") << QByteArray("edtPzh2") << "0" << QString();
  }
  void leavingChecks() {
    QFETCH(QByteArray, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    // Active, not just exposed, since focus must move within the window for a leaving check to
    // run.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    CheckLeaving(w.findChild<QLineEdit*>(QString::fromLatin1(edit)), text, message, r);
  }

  void keyFilter() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Only digits get through: letters, the minus and the point are dropped, so "1a-.2" becomes
    // "12".
    retype(w.edtLeft, QStringLiteral("1a-.2"));
    QCOMPARE(w.edtLeft->text(), QStringLiteral("12"));
    // The voucher number fields filter the same way.
    retype(w.edtPzh1, QStringLiteral("x7y"));
    QCOMPARE(w.edtPzh1->text(), QStringLiteral("7"));
  }

  void memoOfItemsAndMerge() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.chkFzkm->isChecked());
    // The memo shows only while both Merge and Fzkm are ticked; Fzkm starts ticked.
    click(w.chkMerge);
    QVERIFY(w.lblCheckMemo->isVisible());
    click(w.chkFzkm);
    QVERIFY(!w.lblCheckMemo->isVisible());
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("print, empty number")
        << QByteArray("btnPrint") << s("请正确输入要打印的范围（年、月、起止凭证号）！");
    QTest::newRow("preview, empty number")
        << QByteArray("btnPreview") << s("请正确输入要打印的范围（年、月、起止凭证号）！");
  }
  void refusals() {
    QFETCH(QByteArray, button);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPrintSet2 w;
    // An empty last voucher number makes the range incomplete.
    handOver(w, "1", "");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w.findChild<QPushButton*>(QString::fromLatin1(button)));
    QCOMPARE(r.shown(), QStringList{message});
    // A refusal leaves action 0, keeps the window up and opens no preview window.
    QCOMPARE(VoucherPrintAction, 0);
    QVERIFY(w.isVisible());
    QVERIFY(!frmPreview_body && !frmPreview_top);
  }

  // No printer installed and no file chosen yet: 打印&D asks for the PDF file
  // to write; cancelled, nothing is chosen; answered, the vouchers go there.
  void printWithoutPrinter() {
    m_printers.clear();
    // With no file name set, there is no earlier choice for the prompt to start from.
    CurrentPrinter().setOutputFileName(QString());
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "2", "2");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Cancel is queued first so the first click's save prompt is refused.
    r.answerCancel();
    click(w.btnPrint);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    // The prompt is a save-file request titled for PDF output.
    QCOMPARE(r.requests().first().kind, PromptKind::SaveFile);
    QCOMPARE(VoucherPrintAction, 0);
    QVERIFY(w.isVisible());
    const QString file = m_dir.filePath(QStringLiteral("nopdfprinter.pdf"));
    r.answerPath(file);
    click(w.btnPrint);
    QCOMPARE(VoucherPrintAction, 2);
    QVERIFY(!w.isVisible());
    // Only voucher 2 is in range. Its one sheet makes one page with a single sheet per page.
    PrintVouchers(2);
    CloseVoucherPrintQueries();
    QCOMPARE(PdfPageCount(file), 1);
    // Each click asked once, so there are two prompts in all.
    QCOMPARE(r.shown().size(), 2);
  }

  // No printer installed: 打印到文件(PDF) in the printer's dialog keeps the
  // paper as chosen; printing asks for the file, starting at that one.
  void pdfChosenInThePrinterDialog() {
    m_printers.clear();
    CurrentPrinter().setOutputFileName(QString());
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "2", "2");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The paper is changed on the printer before the dialog, so the test can see the dialog keep
    // it.
    CurrentPrinter().setPageSize(QPageSize(QPageSize::B5));
    const QString file = m_dir.filePath(QStringLiteral("fromdialog.pdf"));
    QString found;
    // The handler runs when the print dialog opens. The combo and file edit are looked up by Qt's
    // own object names. If either is missing, the dialog is still accepted and QVERIFY2 reports
    // what was found.
    onModal<QPrintDialog>(&w, [&](QPrintDialog* d) {
      auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (printers && name) {
        // Picks the first entry whose text contains PDF.
        const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
        printers->setCurrentIndex(pdf);
        found = printers->currentText();
        name->setText(file);
      }
      d->accept();
    });
    click(w.btnPrnAttr);
    QVERIFY2(found.contains(QStringLiteral("PDF")), qPrintable(found));
    QCOMPARE(w.edtPaper->text(), QStringLiteral("B5"));
    QCOMPARE(w.edtOrient->text(), s("纵向"));
    // Accepting the dialog leaves the chosen file on the printer.
    QCOMPARE(CurrentPrinter().outputFileName(), file);
    r.answerPath(file);
    click(w.btnPrint);
    QCOMPARE(VoucherPrintAction, 2);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    // The save prompt starts at the file picked in the dialog.
    QCOMPARE(r.requests().first().value, file);
    PrintVouchers(2);
    CloseVoucherPrintQueries();
    QCOMPARE(PdfPageCount(file), 1);
  }

  // The caller's road: the window shown modally, 打印&D, then the run.
  void printFromCaller() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "2", "2");
    const QString file = m_dir.filePath(QStringLiteral("caller.pdf"));
    r.answerPath(file);
    // The handler fires once exec has opened the window modally. It clicks print, which ends exec.
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) { click(d->btnPrint); });
    w.exec();
    QCOMPARE(VoucherPrintAction, 2);
    PrintVouchers(2);
    CloseVoucherPrintQueries();
    QCOMPARE(PdfPageCount(file), 1);

    // Closing with the No button after a print showing sets action back to 0 instead of keeping
    // the 2.
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) { click(d->btnNO); });
    w.exec();
    QCOMPARE(VoucherPrintAction, 0);

    // Printing chosen, then the next showing closed by Escape: nothing to print.
    r.answerPath(m_dir.filePath(QStringLiteral("caller2.pdf")));
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) { click(d->btnPrint); });
    w.exec();
    QCOMPARE(VoucherPrintAction, 2);
    // Escape ends the modal showing the same way as btnNO, so the 2 from the previous showing does
    // not survive.
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) { QTest::keyClick(d, Qt::Key_Escape); });
    w.exec();
    QCOMPARE(VoucherPrintAction, 0);
  }

  void printerDialogAndHelp() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "1");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Paper and orientation are changed on the printer; the fields only follow once the printer
    // dialog is accepted.
    CurrentPrinter().setPageSize(QPageSize(QPageSize::B5));
    CurrentPrinter().setPageOrientation(QPageLayout::Landscape);
    bool seen = false;
    onModal<QPrintDialog>(&w, [&seen](QPrintDialog* d) {
      seen = true;
      d->accept();
    });
    click(w.btnPrnAttr);
    QVERIFY(seen);
    QCOMPARE(w.edtPaper->text(), QStringLiteral("B5"));
    QCOMPARE(w.edtOrient->text(), s("横向"));
    // The width field shows PhysicalPageSize(3, false) cut to an integer. In landscape it is
    // larger than the height.
    QCOMPARE(w.edtWidth->text(), QString::number(int(PhysicalPageSize(3, false))));
    QVERIFY(w.edtWidth->text().toInt() > w.edtHeight->text().toInt());

    int topic = 0;
    // The handler records the help topic set when the help window opens, then closes it.
    onModal<TfrmHelp>(&w, [&topic](TfrmHelp* h) {
      topic = HelpTopic;
      h->reject();
    });
    click(w.btnHow2Set);
    QCOMPARE(topic, 312);
    // The help window still exists after reject; closing the settings window is what clears
    // frmHelp.
    QVERIFY(frmHelp);
    w.close();
    QVERIFY(!frmHelp);
  }

  // The preview: eight sheets of 1, 5 and 30 lines, paged and printed.
  void preview() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "3");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Pause is ticked by default, so one click turns it off.
    click(w.chkPause);  // no pause between printed sheets
    click(w.btnPreview);
    // Preview stores action 1 and, unlike print, leaves the settings window visible.
    QCOMPARE(VoucherPrintAction, 1);
    QVERIFY(w.isVisible());
    QVERIFY(frmPreview_body && frmPreview_top);
    QVERIFY(frmPreview_body->isVisible() && frmPreview_top->isVisible());
    QVERIFY(
        frmPreview_body->windowTitle().contains(s("【预览与实际打印的效果略有不同，请以实际打印为准！】")));
    TfrmPreview_top* top = frmPreview_top;
    // Vouchers 1 to 3 have 1, 5 and 30 lines. At the default 5 lines a sheet they take 1 + 1 + 6 =
    // 8 sheets, one per page.
    QCOMPARE(top->lblPgNO->text(), s("第1页，共8页"));
    const QImage first = frmPreview_body->Surface();
    // The image widget is sized to the drawn surface.
    QCOMPARE(frmPreview_body->Image1->size(), first.size());

    // Each pair is a button and the page expected after it. Pre on page 1 stays at 1 and Next on
    // page 8 stays at 8, so paging stops at both ends.
    const QList<std::pair<QPushButton*, int>> steps = {{top->btnPre, 1},  {top->btnNext, 2},
                                                       {top->btnLast, 8}, {top->btnNext, 8},
                                                       {top->btnPre, 7},  {top->btnFirst, 1}};
    for (const auto& [button, page] : steps) {
      click(button);
      QCOMPARE(PreviewCurrentPage, page);
      QCOMPARE(top->lblPgNO->text(), s("第%1页，共8页").replace(QStringLiteral("%1"), QString::number(page)));
    }
    // Back on page 1, the drawing matches the first one pixel for pixel.
    QCOMPARE(frmPreview_body->Surface(), first);
    click(top->btnNext);
    const QImage second = frmPreview_body->Surface();
    QVERIFY(second != first);

    // The current page to paper, then paging on draws on the screen again.
    const QString one = m_dir.filePath(QStringLiteral("current.pdf"));
    r.answerPath(one);
    // Printing the current page, page 2, writes one page and sets mode 2. The next page turn draws
    // on screen again with mode 1.
    click(top->btnPrn_Cur);
    QCOMPARE(PdfPageCount(one), 1);
    QCOMPARE(VoucherPrintMode, 2);
    click(top->btnNext);
    QCOMPARE(VoucherPrintMode, 1);
    QCOMPARE(top->lblPgNO->text(), s("第3页，共8页"));
    QVERIFY(frmPreview_body->Surface() != second);

    const QString all = m_dir.filePath(QStringLiteral("all.pdf"));
    r.answerPath(all);
    click(top->btnPrn_ALL);
    QCOMPARE(PdfPageCount(all), 8);
    // Each print button asked for the file once.
    QCOMPARE(r.shown(), QStringList(2, s("打印到文件(PDF)")));
    // Cleared so the next check sees only the prompt from the cancelled click.
    r.clear();

    // No printer and no file: the file is asked for; cancelled, nothing prints.
    m_printers.clear();
    CurrentPrinter().setOutputFileName(QString());
    r.answerCancel();
    // Cancel leaves nothing printed. The next click, answered with a path, prints all eight pages.
    click(top->btnPrn_Cur);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    const QString asked = m_dir.filePath(QStringLiteral("asked.pdf"));
    r.answerPath(asked);
    click(top->btnPrn_ALL);
    QCOMPARE(PdfPageCount(asked), 8);

    // Closing the toolbar window also clears the body. Closing the settings window then clears the
    // toolbar pointer as well.
    top->close();
    QVERIFY(!frmPreview_body);
    w.close();
    QVERIFY(!frmPreview_top);
  }

  // The page zoom enlarges the preview's drawing as it does the print.
  void previewZoom() {
    // Shows a window with the given number of Down presses on the zoom, previews voucher 2, and
    // returns the rightmost column holding a dark pixel. -1 means the window or the preview did
    // not appear.
    auto drawnWidth = [this](int zoomPresses) {
      ScriptedResponder r;
      TfrmPrintSet2 w;
      handOver(w, "2", "2");
      w.show();
      if (!QTest::qWaitForWindowExposed(&w)) return -1;
      w.cmbZoom->setFocus();
      for (int i = 0; i < zoomPresses; ++i) QTest::keyClick(w.cmbZoom, Qt::Key_Down);
      click(w.btnPreview);
      if (!frmPreview_body) return -1;
      const QImage img = frmPreview_body->Surface();
      int right = 0;
      // Rows are sampled every second line. Each row is scanned from the right edge only down to
      // the best column found so far, so the result is the maximum over the sampled rows.
      for (int y = 0; y < img.height(); y += 2)
        for (int x = img.width() - 1; x > right; --x)
          if (qGray(img.pixel(x, y)) < 128) {
            right = x;
            break;
          }
      return right;
    };
    const int normal = drawnWidth(0);  // 100
    const int large = drawnWidth(8);   // 150
    QVERIFY(normal > 0);
    // 150 must draw more than 10% wider than 100; the message shows both widths.
    QVERIFY2(large > normal * 11 / 10, qPrintable(QStringLiteral("%1 %2").arg(normal).arg(large)));
  }

  // Without a printer the surface holds the page of the PDF file that
  // stands for it, in the paper chosen.
  void previewWithoutPrinter() {
    // Returns an empty size whenever the window, the preview or the one-page label is missing, so
    // a failed preview fails the comparison.
    auto surfaceSize = [this] {
      ScriptedResponder r;
      TfrmPrintSet2 w;
      handOver(w, "2", "2");
      w.show();
      if (!QTest::qWaitForWindowExposed(&w)) return QSize();
      click(w.btnPreview);
      if (!frmPreview_body || !frmPreview_top) return QSize();
      if (frmPreview_top->lblPgNO->text() != s("第1页，共1页")) return QSize();
      return frmPreview_body->Surface().size();
    };
    const QSize withPrinter = surfaceSize();
    m_printers.clear();
    // Without a printer, the surface keeps the size it had with one. Once the lambda's window is
    // gone, no preview window is left either.
    QCOMPARE(surfaceSize(), withPrinter);
    QVERIFY(!frmPreview_body && !frmPreview_top);
    // Landscape saved before the next showing makes the surface wider than tall.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PrintPZ"), QStringLiteral("Orient"),
                           QStringLiteral("0")));
    const QSize landscape = surfaceSize();
    QVERIFY(landscape.width() > landscape.height());
  }

  // Escape in either window, or closing either, ends the preview: both
  // windows go and nothing shows them again; a new preview starts afresh.
  void previewEnds_data() { PreviewEndRows(); }
  void previewEnds() {
    QFETCH(int, how);
    ScriptedResponder r;
    TfrmPrintSet2 w;
    handOver(w, "1", "3");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w.btnPreview);
    // A QPointer goes null if its window is deleted, so the checks hold whether ending the preview
    // hides the windows or deletes them.
    QPointer<QWidget> body = frmPreview_body;
    QPointer<QWidget> top = frmPreview_top;
    QVERIFY(body && top && body->isVisible() && top->isVisible());
    QPushButton* next = frmPreview_top->btnNext;
    // The row picks how the preview ends. EndPreview gets the windows and widgets that the row's
    // way may send keys to or close.
    EndPreview(how, body, frmPreview_body->ScrollBox1, top, next);
    QVERIFY(!frmPreview_body && !frmPreview_top);
    QVERIFY(!body || !body->isVisible());
    QVERIFY(!top || !top->isVisible());
    QVERIFY(w.isVisible());
    // The toolbar's buttons, were they reached still, draw nowhere.
    if (top) QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(!body || !body->isVisible());
    // A fresh preview starts again on page 1 of 8.
    click(w.btnPreview);
    QVERIFY(frmPreview_body && frmPreview_body->isVisible());
    QCOMPARE(frmPreview_top->lblPgNO->text(), s("第1页，共8页"));
    w.close();
    QVERIFY(!frmPreview_body && !frmPreview_top);
  }

  void previewOfEmptyRange() {
    ScriptedResponder r;
    TfrmPrintSet2 w;
    // The set holds vouchers 1 to 3, so 4 to 9 are absent.
    handOver(w, "4", "9");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w.btnPreview);
    // The message names the year, month and range from handOver. The toolbar still opens, with
    // zero pages.
    QCOMPARE(r.shown().first(), s("2024年6月4~9号凭证不存在！"));
    QCOMPARE(frmPreview_top->lblPgNO->text(), s("第1页，共0页"));
    w.close();
  }
};

// Creates the QApplication the widgets need and runs every slot of TstMyPrintSet2.
QTEST_MAIN(TstMyPrintSet2)
#include "tst_myprintset2.moc"
