// The multi-column ledger driven as a user drives it, on the books' set:
// accounts whose sub-accounts differ in normal side, expense sub-accounts
// booked before the start month, two bank accounts on one voucher, against
// the rows worked out by hand; the balance against the vouchers; the
// direction; the start month; the workbook read back and the preview.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "books/print/MyPrintUtils.h"
#include "books/widgets/MyScMx3.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/KeepWorkbook.h"
#include "tests/support/OnModal.h"

class TstScMx3 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScMx3> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void showAccount(const QString& code) { ClickEntryOf(m_w->chkLstKjdm, code); }
  // The analysis titles that show.
  QStringList shownAnalysis() {
    QStringList out;
    for (int c = 10; c < g()->columnCount(); ++c)
      if (g()->colWidth(c) > 0) out << g()->cell(c, 0);
    return out;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScMx3>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    SetPrinterListSource(nullptr);
    dropSet();
  }

  // Only accounts with sub-accounts, indented by level.
  void accountList() {
    QStringList entries;
    for (int r = 0; r < m_w->chkLstKjdm->count(); ++r) entries << m_w->chkLstKjdm->item(r)->text();
    QCOMPARE(entries, (QStringList{"1002            银行存款", "1122            应收账款",
                                   "6602            管理费用"}));
  }

  void ledgers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sub-accounts of both sides") << "1122"
                                                << "mx3_1122.csv";
    QTest::newRow("booked before the start month") << "6602"
                                                   << "mx3_6602.csv";
    QTest::newRow("one voucher on both sub-accounts") << "1002"
                                                      << "mx3_1002.csv";
  }
  void ledgers() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    showAccount(code);
    const QStringList want = ExpectedLedger(expected);
    QCOMPARE(GridLedger(g(), want.first()), want);
    // The balance each month ends with is the opening balance and the lines
    // of every leaf, each counted on the account's side.
    const QMap<int, qint64> shown = ShownMonthEnds(g(), 9);
    QVERIFY(!shown.isEmpty());
    for (auto it = shown.begin(); it != shown.end(); ++it)
      QCOMPARE(it.value(), BookedBalance(db(), code, code + QStringLiteral("z"), 2025, it.key(), 0));
  }

  void direction() {
    showAccount(QStringLiteral("6602"));
    QCOMPARE(shownAnalysis(), (QStringList{"办公费_j", "差旅费_j", "办公费_d", "差旅费_d"}));
    QTest::mouseClick(m_w->rdoFX->button(0), Qt::LeftButton);
    QCOMPARE(shownAnalysis(), (QStringList{"办公费", "差旅费"}));
    QCOMPARE(g()->colWidth(12), 0);
    QTest::mouseClick(m_w->rdoFX->button(1), Qt::LeftButton);
    QCOMPARE(shownAnalysis(), (QStringList{"办公费", "差旅费"}));
    QCOMPARE(g()->colWidth(10), 0);
    QTest::mouseClick(m_w->rdoFX->button(2), Qt::LeftButton);
    QCOMPARE(shownAnalysis(), (QStringList{"办公费_j", "差旅费_j", "办公费_d", "差旅费_d"}));
  }

  // The first month must be 1: another is put back after saying so.
  void startMonth() {
    m_set->responder().clear();
    TypeInto(m_w->edtM1, QStringLiteral("3"));
    QCOMPARE(m_set->responder().last(), QStringLiteral("[起始月] 必须是 1，否则多栏账数据可能会不正确！"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("1"));
    TypeInto(m_w->edtM2, QStringLiteral("4"));
    showAccount(QStringLiteral("6602"));
    QCOMPARE(GridLedger(g(), QStringLiteral("月,摘要,余额")),
             (QStringList{"月,摘要,余额", "4,上月结转,0", "4,办公用品,45.5", "4,差旅,75.5", "4,月    计,",
                          "4,累    计,"}));
  }

  void workbookReadBack() {
    showAccount(QStringLiteral("1122"));
    QTemporaryDir out;
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出完毕！"));
    const QString file = out.filePath(QStringLiteral("测试账套_多栏明细账_2025_1～12_1122应收账款.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    QVERIFY(KeepWorkbookForCheck(file, QStringLiteral("ledger_multicolumn.xlsx")));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    sheets::Worksheet* s = book.activeSheet();
    QCOMPARE(s->valueText(1, 11), QStringLiteral("多栏明细账"));
    QCOMPARE(s->valueText(3, 2), QStringLiteral("单位名称：澄川市测试公司"));
    QCOMPARE(s->valueText(3, 9), QStringLiteral("会计科目：1122   应收账款"));
    QCOMPARE(s->valueText(4, 8), QStringLiteral("摘要"));
    QCOMPARE(s->valueText(4, 12), QStringLiteral("借方分析"));
    QCOMPARE(s->valueText(4, 14), QStringLiteral("贷方分析"));
    QCOMPARE(s->valueText(5, 12), QStringLiteral("单位往来"));
    QCOMPARE(s->valueText(5, 15), QStringLiteral("预收冲抵"));
    for (int r = 1; r < g()->rowCount(); ++r)
      for (int c = 0; c < g()->columnCount(); ++c) QCOMPARE(s->valueText(r + 5, c + 2), g()->cell(c, r));
    QCOMPARE(s->displayText(7, 11), QStringLiteral("1,400.25"));

    // Again: asked before the file is replaced; No keeps it.
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    m_set->responder().answerNo();
    const QDateTime written = QFileInfo(file).lastModified();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().shown().join(u'\n').contains(QStringLiteral("文件已经存在")));
    QCOMPARE(QFileInfo(file).lastModified(), written);
    // A folder that is not there: told, nothing written.
    m_set->responder().answerPath(out.filePath(QStringLiteral("gone")));
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出失败！"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
  }

  void preview() {
    showAccount(QStringLiteral("6602"));
    SetPrinterListSource([] { return QStringList(); });
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("需要安装打印机才能预览及打印！"));
    SetPrinterListSource([] { return QStringList{QStringLiteral("测试打印机")}; });
    bool previewed = false;
    onModal<QPrintPreviewDialog>(m_w.get(), [&](QPrintPreviewDialog* d) {
      previewed = true;
      d->close();
    });
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QVERIFY(previewed);
  }

  void refusals() {
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请点击选择[不是勾选]一个科目！"));
    TypeInto(m_w->edtY1, QStringLiteral("2026"));
    showAccount(QStringLiteral("6602"));
    QVERIFY(m_w->lblNOData->isVisible());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("没有内容！")));
  }
};

QTEST_MAIN(TstScMx3)
#include "tst_scmx3.moc"
