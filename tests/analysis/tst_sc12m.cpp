// The twelve-month table driven as a user drives it on the books' set: the
// set label and the bookkeeping month, the refusals of a run, each row kind
// against the rows worked out by hand, the result page's column filters,
// the ledger behind a row and the export read back.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MySc12M.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

}  // namespace

class TstSc12M : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmSc12M> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }
  // The grid's data rows as the expected files write them.
  QStringList shown(int month, bool backwards) {
    QList<QStringList> rows;
    for (int r = 4; r < g()->rowCount(); ++r) rows << g()->rowTexts(r);
    const QList<YearMonth> p = TwelvePeriods(2025, month, backwards);
    return TwelveLines(rows, TwelveBlockColumns(p, {2025, 4}, {2025, month}), p);
  }
  void run(int kind, int level, bool monthly, bool backwards, const QString& month) {
    Click(m_w->rdoGrpKj_Fz->button(kind));
    if (kind == 0) Click(m_w->rdoGrpKj_Fz0->button(level));
    if (kind == 2) Click(m_w->rdoGrpKj_Fz2->button(level));
    Click(m_w->rdoGrpY_M->button(monthly ? 1 : 0));
    Click(m_w->rdoGrp12LX->button(backwards ? 1 : 0));
    TypeInto(m_w->edtM1, month);
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmSc12M>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen; its bookkeeping month fills the fields.
  void opensOnTheOnlySet() {
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("测试账套"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.4;记账年月:2025.7]"));
    QCOMPARE(m_w->lblBeginYM->objectName(), QStringLiteral("lblBegin_JzYM"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("7"));
    QCOMPARE(m_w->chkLstKjkm1->count(), 4);  // the accounts with an attribute
    QVERIFY(m_w->chkLstKjkm1->item(2)->text().startsWith(QStringLiteral("112201              【")));
  }

  void refusals() {
    answers().clear();
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("请选择科目组合类别！"));
    Click(m_w->rdoGrpKj_Fz->button(1));
    QVERIFY(m_w->chkLstKjkm1->isVisible() && !m_w->rdoGrpKj_Fz0->isVisible());
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("请勾择科目！"));
    TypeInto(m_w->edtM1, QStringLiteral("3"));
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("时间不要早于启用年月！"));
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
  }

  void rowKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("file");
    QTest::newRow("level-1 accounts, year table")
        << 0 << 0 << false << false << 6 << "12m_level1_year_2025_6.csv";
    QTest::newRow("all accounts, month table, back")
        << 0 << 4 << true << true << 5 << "12m_all_month_2025_5.csv";
    QTest::newRow("accounts with items, month table")
        << 2 << 4 << true << false << 5 << "12m_items_month_2025_5.csv";
  }
  void rowKinds() {
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(bool, monthly);
    QFETCH(bool, backwards);
    QFETCH(int, month);
    QFETCH(QString, file);
    run(kind, level, monthly, backwards, QString::number(month));
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCOMPARE(shown(month, backwards), ExpectedAnalysis(file));
    QCOMPARE(g()->cell(1, g()->rowCount() - 1), QStringLiteral("合计"));
    QCOMPARE(m_w->Panel6->isVisible(), kind != 0);
    // The first data row starts right under the header rows, whole.
    QCOMPARE(g()->rowViewportPosition(4), 0);
  }

  // What a user does on a shown table: the first data row still starts
  // right under the header rows afterwards.
  void firstRowStaysWhole_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("accounts with items, then accounts again") << QStringLiteral("kind");
    QTest::newRow("quantity and price boxes cleared") << QStringLiteral("boxes");
    QTest::newRow("scrolled, then 确定 again") << QStringLiteral("scrolled");
  }
  void firstRowStaysWhole() {
    QFETCH(QString, change);
    run(2, 4, true, false, QStringLiteral("5"));
    QCOMPARE(g()->rowViewportPosition(4), 0);
    if (change == QLatin1String("kind")) {
      run(0, 0, false, false, QStringLiteral("6"));
    } else if (change == QLatin1String("boxes")) {
      Click(m_w->chkSL);
      Click(m_w->chkDJ);
      QCoreApplication::processEvents();
      QCOMPARE(g()->rowHeight(3), 0);
    } else {
      g()->verticalScrollBar()->setValue(g()->verticalScrollBar()->value() + 15);
      QCOMPARE(g()->rowViewportPosition(4), -15);
      QTabBar* tabs = m_w->PageControl1->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
      QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
      QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    QCOMPARE(g()->rowViewportPosition(4), 0);
  }

  // Items of a ticked account; the drill-down is refused for this kind.
  void tickedItems() {
    Click(m_w->rdoGrpKj_Fz->button(1));
    QListWidget* list = m_w->chkLstKjkm1;
    const int row = EntryRow(list, QStringLiteral("112201"));
    QVERIFY(row >= 0);
    ClickEntryBox(list, row);
    QCOMPARE(list->item(row)->checkState(), Qt::Checked);
    TypeInto(m_w->edtM1, QStringLiteral("5"));
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCOMPARE(shown(5, false), ExpectedAnalysis(QStringLiteral("12m_units_year_2025_5.csv")));
    answers().clear();
    DoubleClickCell(g(), 4, 1);
    QCOMPARE(answers().last(), QStringLiteral("在上个界面选择了[仅辅助科目]则不支持联查账本！"));
  }

  // The boxes hide months and groups; the last group box comes back ticked.
  void columnFilters() {
    run(0, 0, false, false, QStringLiteral("6"));
    const int s = 12 * 6 - 8;  // June's block
    QVERIFY(g()->colWidth(s + 11) > 0);
    QVERIFY(g()->colWidth(s + 9) <= 0);  // kind 1: amounts only
    Click(m_w->chkM[6]);
    QVERIFY(g()->colWidth(s + 11) <= 0);
    Click(m_w->chkM[6]);
    answers().clear();
    for (QCheckBox* b : {m_w->chkQcYe, m_w->chkJF, m_w->chkDF, m_w->chkQmYe}) Click(b);
    QCOMPARE(answers().last(), QStringLiteral("期初、借、贷、余额　四个至少要勾选一个！"));
    QVERIFY(m_w->chkQmYe->isChecked());
    QVERIFY(g()->colWidth(s + 11) > 0 && g()->colWidth(s + 5) <= 0);
    // The group label moves to the amount column when prices are hidden.
    QCOMPARE(g()->cell(s + 11, 2), QStringLiteral("月末余额"));
  }

  // A level-1 row opens its general ledger; the total row is refused.
  void drillDown() {
    run(0, 0, false, false, QStringLiteral("6"));
    answers().clear();
    DoubleClickCell(g(), g()->rowCount() - 1, 1);
    QCOMPARE(answers().last(), QStringLiteral("请在一级科目或末级科目所在行双击！"));
    bool shownLedger = false;
    onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* v) {
      shownLedger = true;
      QCOMPARE(v->lblKjFzmc->text(), QStringLiteral("科目：应收账款"));
      v->close();
    });
    DoubleClickCell(g(), 6, 1);  // 1122
    QVERIFY(shownLedger);
    QCOMPARE(DspMxKind, 0);
    QCOMPARE(DspMxAccountCode, QStringLiteral("1122"));
    QCOMPARE(DspMxYear, QStringLiteral("2025"));
  }

  void exportReadBack() {
    run(0, 0, false, false, QStringLiteral("6"));
    QTemporaryDir out;
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    const QString file = out.filePath(QStringLiteral("测试账套_2025_科目12个月数据表.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(answers().shown().join(u'\n')));
    KeepForCheck(file);
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    // Grid cell (col, row) in sheet row row + 1, column col + 2.
    const int s = 12 * 6 - 8;
    QCOMPARE(ws->valueText(7, 3), QStringLiteral("1122  应收账款"));
    QCOMPARE(ws->valueText(7, s + 13), QStringLiteral("1190.25"));
    QCOMPARE(ws->valueText(12, 3), QStringLiteral("合计"));
    QCOMPARE(ws->valueText(12, s + 13), QStringLiteral("7240.25"));
  }
};

QTEST_MAIN(TstSc12M)
#include "tst_sc12m.moc"
