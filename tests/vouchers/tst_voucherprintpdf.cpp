// A saved voucher printed from the entry window to a PDF file, on a set made
// from system 51 as the creation wizard makes it: 打印 opens the print
// settings on the shown voucher; printed from the preview, printed straight
// away, and printed on a machine without printers, the paper shows the unit,
// date, number, every line, the totals and the signatures.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "books/print/MyPreview_body.h"
#include "books/print/MyPreview_top.h"
#include "books/print/MyPrintSet2.h"
#include "books/print/MyPrintUtils.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/SharedPickers.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void click(QPushButton* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

void pdfTarget(const QString& file) {
  QPrinter& printer = CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setOutputFileName(file);
}

}  // namespace

class TstVoucherPrintPdf : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QTemporaryDir m_dir;

  // What the voucher's sheet must show.
  void checkSheet(const QString& file) {
    const QStringList pages = PdfPages(file);
    QCOMPARE(pages.size(), 1);
    const QString& p = pages.first();
    for (const char* t : {"记账凭证",     "单位名称：澄川市第一商贸有限公司",
                          "2026年1月9日", "凭证号：2",
                          "附件数：3",    "摘要",
                          "销售商品",     "应收账款",
                          "甲公司",       "1,250.00",
                          "收到现金",     "库存现金",
                          "80.50",        "主营业务收入",
                          "1,330.50",     "合计",
                          "主管：赵六",   "记账：王五",
                          "审核：李四",   "制单：张三"})
      QVERIFY2(p.contains(FlatText(s(t))), qPrintable(s(t) + QStringLiteral(" not in ") + p));
    QCOMPARE(p.count(QStringLiteral("1,330.50")), 3);  // the credit line and both totals
    QVERIFY(!p.contains(FlatText(s("上一笔"))));       // voucher 1 is not on it
  }

 private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils, installed by scripts/deps.sh) is missing");
    QVERIFY(m_dir.isValid());
    m_install = std::make_unique<InstallFixture>(QDate(2026, 1, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("打印账套"));
    QVERIFY(!m_db.isEmpty());
    const QString line = QStringLiteral(
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,fjs,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zgRen,jzRen,"
        "shRen,zdRen) values (2026,1,%1,%2,%3,%4,'%5','%6',%7,%8,%9,%10,'赵六','王五','李四','张三')");
    auto row = [&line](int day, int pzh, int xh, int fjs, const char* zy, const char* kjdm, int kjsx, int fz,
                       const char* jf, const char* df) {
      return line.arg(day)
          .arg(pzh)
          .arg(xh)
          .arg(fjs)
          .arg(s(zy), QLatin1String(kjdm))
          .arg(kjsx)
          .arg(fz)
          .arg(QLatin1String(jf), QLatin1String(df));
    };
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("insert into fzkmGL (ID, bh, mc, sx, py, wb) values (1, 7, '甲公司', 0, 'jgs', 'lgn')"),
         row(3, 1, 1, 0, "上一笔", "1001", 0, 0, "10", "0"),
         row(3, 1, 2, 0, "上一笔", "5001", 0, 0, "0", "10"),
         row(9, 2, 1, 3, "销售商品", "1122", 7, 1, "1250", "0"),
         row(9, 2, 2, 3, "收到现金", "1001", 0, 0, "80.5", "0"),
         row(9, 2, 3, 3, "销售商品", "5001", 0, 0, "0", "1330.5")},
        {}, QStringLiteral("fixture failed")));
    SetPrinterListSource([] { return QStringList{QStringLiteral("PDF")}; });
  }
  void init() {
    FreeSharedPickers();
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                           QStringLiteral("0")));
  }
  void cleanupTestCase() {
    CloseVoucherPrintQueries();
    SetPrinterListSource(nullptr);
    FreeSharedPickers();
    m_install.reset();
  }

  // 打印 → the settings on voucher 2 → 预览 → print all from the preview.
  void fromThePreview() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("2"));
    const QString file = m_dir.filePath(QStringLiteral("preview.pdf"));
    QStringList range;
    QString pages;
    onModal<TfrmPrintSet2>(&w, [&](TfrmPrintSet2* d) {
      range << d->edtY->text() << d->edtM->text() << d->edtPzh1->text() << d->edtPzh2->text();
      click(d->btnPreview);
      if (frmPreview_top) {
        pages = frmPreview_top->lblPgNO->text();
        r.answerPath(file);
        click(frmPreview_top->btnPrn_ALL);
        frmPreview_top->close();
        settle();
      }
      click(d->btnNO);
    });
    click(w.btnPrint);
    QCOMPARE(range, QStringList({"2026", "1", "2", "2"}));
    QCOMPARE(pages, s("第1页，共1页"));
    QCOMPARE(VoucherPrintAction, 0);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    QVERIFY(QFile::exists(file));
    checkSheet(file);
  }

  // 打印&D in the settings: the entry window prints the range itself, to the
  // PDF file asked for; an earlier file is replaced only when the user says
  // so, and a cancelled choice or a kept file leaves the folder as it was.
  void straightAway_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("answers");  // p: the file, c: cancel, y/n: the replace question
    QTest::addColumn<bool>("printed");
    QTest::newRow("a new file") << false << "p" << true;
    QTest::newRow("choice cancelled") << false << "c" << false;
    QTest::newRow("earlier file replaced") << true << "py" << true;
    QTest::newRow("earlier file kept") << true << "pn" << false;
  }
  void straightAway() {
    QFETCH(bool, exists);
    QFETCH(QString, answers);
    QFETCH(bool, printed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("print.pdf"));
    const QByteArray old("an earlier print");
    if (exists) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    pdfTarget(m_dir.filePath(QStringLiteral("last.pdf")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (QChar a : answers) {
      if (a == u'p') r.answerPath(file);
      if (a == u'c') r.answerCancel();
      if (a == u'y') r.answerYes();
      if (a == u'n') r.answerNo();
    }
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) {
      click(d->btnPrint);
      if (d->isVisible()) click(d->btnNO);  // nothing to print: the window is left
    });
    click(w.btnPrint);
    QCOMPARE(VoucherPrintAction, printed ? 2 : 0);
    QStringList shown{s("打印到文件(PDF)")};
    if (exists) shown << s("文件已经存在：\n") + file + s("\n\n要替换它吗？");
    QCOMPARE(r.shown(), shown);
    QCOMPARE(r.requests().first().value, m_dir.filePath(QStringLiteral("last.pdf")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             exists || printed ? QStringList{QStringLiteral("print.pdf")} : QStringList{});
    if (printed) {
      checkSheet(file);
    } else if (exists) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), old);
    }
  }

  // No printer installed and nothing chosen: 打印&D asks where the PDF file
  // goes, and the voucher is there.
  void withoutPrinter() {
    SetPrinterListSource([] { return QStringList{}; });
    pdfTarget(QString());
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString file = m_dir.filePath(QStringLiteral("noprinter.pdf"));
    r.answerPath(file);
    onModal<TfrmPrintSet2>(&w, [](TfrmPrintSet2* d) { click(d->btnPrint); });
    click(w.btnPrint);
    SetPrinterListSource([] { return QStringList{QStringLiteral("PDF")}; });
    QCOMPARE(VoucherPrintAction, 2);
    QCOMPARE(r.shown(), QStringList{s("打印到文件(PDF)")});
    QVERIFY(QFile::exists(file));
    checkSheet(file);
  }
};

QTEST_MAIN(TstVoucherPrintPdf)
#include "tst_voucherprintpdf.moc"
