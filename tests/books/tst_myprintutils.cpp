// The printer helpers on a printer the test puts in place: whether a printer
// is installed (from an injected list, never the machine's), the paper table,
// paper and orientation changes, and the millimetre and pixel conversions.

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "books/print/MyPrintUtils.h"
#include "tests/support/ScriptedResponder.h"

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

class TstMyPrintUtils : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    QPrinter& p = CurrentPrinter();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
  }
  void cleanupTestCase() { SetPrinterListSource(nullptr); }

  void installed_data() {
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one printer") << QStringList{"Office"} << true << true << QStringList{};
    QTest::newRow("none, silent") << QStringList{} << false << false << QStringList{};
    QTest::newRow("none, told") << QStringList{} << true << false << QStringList{s("您的系统未安装打印机！")};
  }
  void installed() {
    QFETCH(QStringList, printers);
    QFETCH(bool, showMessage);
    ScriptedResponder responder;
    SetPrinterListSource([printers] { return printers; });
    QTEST(PrinterInstalled(showMessage), "result");
    QTEST(responder.shown(), "shown");
  }

  // Without an installed printer the process printer writes a PDF file:
  // its paper and orientation are read and set all the same.
  void withoutPrinter() {
    SetPrinterListSource([] { return QStringList{}; });
    QCOMPARE(GetPaperName(), s("A4"));
    QCOMPARE(PrinterOrientation(), 1);
    QVERIFY(SetPaper(s("A3"), 0, 0, 0));
    QCOMPARE(GetPaperName(), s("A3"));
    QCOMPARE(PrinterOrientation(), 0);
    QCOMPARE(CurrentPaperCode(), 8);
  }

  // Whether a print can go ahead, and the PDF file asked for at every print
  // to a file, starting at the last one; an existing file is replaced only
  // when the user says so.
  void readyToPrint_data() {
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<QString>("file");    // the PDF file of the last print
    QTest::addColumn<QString>("answer");  // the file the user picks; empty: cancels
    QTest::addColumn<bool>("exists");     // the picked file is there already
    QTest::addColumn<bool>("replace");    // the answer to the replace question
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("written");  // where the print goes afterwards
    QTest::addColumn<QStringList>("shown");
    const QString asked = s("打印到文件(PDF)");
    QTest::newRow("no printer, the last file offered")
        << QStringList{} << "chosen.pdf"
        << "chosen.pdf" << false << false << true << "chosen.pdf" << QStringList{asked};
    QTest::newRow("no printer, asked")
        << QStringList{} << ""
        << "picked.pdf" << false << false << true << "picked.pdf" << QStringList{asked};
    QTest::newRow("no printer, the suffix added")
        << QStringList{} << ""
        << "picked" << false << false << true << "picked.pdf" << QStringList{asked};
    QTest::newRow("no printer, cancelled") << QStringList{} << ""
                                           << "" << false << false << false << "" << QStringList{asked};
    QTest::newRow("printer, PDF without a file")
        << QStringList{"Office"} << ""
        << "picked.pdf" << false << false << true << "picked.pdf" << QStringList{asked};
    QTest::newRow("an existing file replaced") << QStringList{} << "chosen.pdf"
                                               << "old.pdf" << true << true << true << "old.pdf"
                                               << QStringList{asked, s("文件已经存在：\n%1\n\n要替换它吗？")};
    QTest::newRow("an existing file kept") << QStringList{} << "chosen.pdf"
                                           << "old.pdf" << true << false << false << "chosen.pdf"
                                           << QStringList{asked, s("文件已经存在：\n%1\n\n要替换它吗？")};
  }
  void readyToPrint() {
    QFETCH(QStringList, printers);
    QFETCH(QString, file);
    QFETCH(QString, answer);
    QFETCH(bool, exists);
    QFETCH(bool, replace);
    QFETCH(QString, written);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    const auto path = [&dir](const QString& name) { return name.isEmpty() ? QString() : dir.filePath(name); };
    if (exists) {
      QFile f(path(answer));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("earlier");
    }
    SetPrinterListSource([printers] { return printers; });
    CurrentPrinter().setOutputFileName(path(file));
    ScriptedResponder responder;
    if (!answer.isEmpty())
      responder.answerPath(path(answer));
    else
      responder.answerCancel();
    if (exists) replace ? responder.answerYes() : responder.answerNo();
    QTEST(ReadyToPrint(), "ready");
    for (QString& t : shown) t = t.arg(path(answer));
    QCOMPARE(responder.shown(), shown);
    // The save choice starts at the last file, or a name in the user's folder.
    QVERIFY(responder.requests().first().value.endsWith(file.isEmpty() ? s("/打印.pdf") : file));
    QCOMPARE(responder.requests().first().kind, PromptKind::SaveFile);
    QCOMPARE(CurrentPrinter().outputFileName(), path(written));
    QCOMPARE(CurrentPrinter().outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(CurrentPrinter().pageLayout().pageSize().id(), QPageSize::A4);  // the paper stays
    if (exists) {
      QFile f(path(answer));
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("earlier"));  // nothing is written before the print
    }
    CurrentPrinter().setOutputFileName(QString());
  }

  void paperTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("A3") << "A3" << 8;
    QTest::newRow("A4") << "A4" << 9;
    QTest::newRow("A5") << "A5" << 11;
    QTest::newRow("B4") << "B4" << 12;
    QTest::newRow("B5") << "B5" << 13;
    QTest::newRow("custom") << s("自定义") << 256;
  }
  void paperTable() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(PaperCodeOfName(name), code);
    QCOMPARE(PaperNameOfCode(code), name);
    QVERIFY(SetPaper(name, 1, 2100, 2970));
    QCOMPARE(CurrentPaperCode(), code);
    QCOMPARE(GetPaperName(), name);
  }

  void setPaperCases_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("orient");
    QTest::newRow("custom 100 x 100, portrait") << s("自定义") << 1 << s("自定义") << 1;
    QTest::newRow("unknown name keeps the paper, sets landscape") << s("Letter") << 0 << s("A4") << 0;
    QTest::newRow("orientation 2 changes nothing") << s("A5") << 2 << s("A5") << 1;
  }
  void setPaperCases() {
    QFETCH(QString, name);
    QFETCH(int, orientation);
    QVERIFY(SetPaper(name, orientation, 100, 100));
    QTEST(GetPaperName(), "paper");
    QTEST(PrinterOrientation(), "orient");
    if (name == s("自定义")) {
      const QSizeF mm = CurrentPrinter().pageLayout().pageSize().size(QPageSize::Millimeter);
      QCOMPARE(qRound(mm.width() * 10), 100);
      QCOMPARE(qRound(mm.height() * 10), 100);
    }
  }

  void landscapeStays() {
    QVERIFY(SetPaper(s("A4"), 0, 0, 0));
    QVERIFY(SetPaper(s("B5"), 2, 0, 0));
    QCOMPARE(PrinterOrientation(), 0);
  }

  void letterIsOther() {
    CurrentPrinter().setPageSize(QPageSize(QPageSize::Letter));
    QCOMPARE(GetPaperName(), s("其他"));
  }

  void conversions() {
    QCOMPARE(PrinterDpi(false), 600);
    QCOMPARE(PrinterDpi(true), 600);
    QCOMPARE(MmToPixels(false, 25.4), 600);
    QCOMPARE(MmToPixels(true, 15), 354);  // 354.33
    QCOMPARE(PixelsToMm(600, false), 25.4);
    // A4 (595 x 842 points) at 600 dpi: 4958 x 7017 pixels.
    QCOMPARE(int(PhysicalPageSize(0, false)), 4958);
    QCOMPARE(int(PhysicalPageSize(3, true)), 297);
    QCOMPARE(int(PhysicalPageSize(3, false)), 209);
    QCOMPARE(int(PhysicalPageSize(1, true)), 2970);
    QVERIFY(SetPaper(s("A4"), 0, 0, 0));
    QCOMPARE(int(PhysicalPageSize(3, false)), 297);
  }
};

QTEST_GUILESS_MAIN(TstMyPrintUtils)
#include "tst_myprintutils.moc"
