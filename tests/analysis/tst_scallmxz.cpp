// The multi-year look-up driven as a user drives it on the books' set: the
// span and mode refusals, one leaf over two years and one goods item with
// its quantities against the rows worked out by hand, every account of one
// year, the column boxes, the voucher behind a row and the export.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MyScAllMxz.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// Picks the entry of a drop-down list that starts with text, by keys.
void Pick(QComboBox* list, const QString& text) {
  int at = -1;
  for (int i = 0; i < list->count() && at < 0; ++i)
    if (list->itemText(i).startsWith(text)) at = i;
  QVERIFY2(at >= 0, qPrintable(text));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  if (list->currentIndex() < 0) QTest::keyClick(list, Qt::Key_Down);
  while (list->currentIndex() < at) QTest::keyClick(list, Qt::Key_Down);
  QCoreApplication::processEvents();
}

}  // namespace

class TstScAllMxz : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScAllMxz> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }
  QStringList grid(const QString& file) { return GridLedger(g(), ExpectedAnalysis(file).value(0)); }
  void query() {
    QTest::mouseClick(m_w->btnConfirm, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmScAllMxz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void opensOnTheOnlySet() {
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.4;记账年月:2025.7]"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtY2->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("1"));
    QCOMPARE(m_w->edtM2->text(), QStringLiteral("12"));
    QVERIFY(!m_w->pnl_selKm->isVisible());
    QCOMPARE(m_w->lblZzkmCnt->text(), QStringLiteral("共7个"));
    QCOMPARE(m_w->lblMxkmCnt->text(), QStringLiteral("共10个"));
    // Its name in the title, as the other windows; every shown heading whole.
    QVERIFY2(m_w->windowTitle().contains(QStringLiteral("一次查多年账")), qPrintable(m_w->windowTitle()));
    for (int c = 1; c < AllMxzColumns; ++c)
      if (g()->colWidth(c) > 0)
        QVERIFY2(g()->colWidth(c) >= g()->fontMetrics().horizontalAdvance(g()->cell(c, 0)) + 8,
                 qPrintable(g()->cell(c, 0)));
  }

  // An end month its check refuses, then 确定: the refusal once, nothing
  // runs; mended, 确定 runs once and the result page keeps its rows.
  void refusedEndMonthRunsNothing() {
    Click(m_w->rdoGrpAll_One->button(1));
    Click(m_w->rdoGrpZbLb->button(1));
    Pick(m_w->cmbMxkm, QStringLiteral("1001 "));
    auto typeOnly = [](QLineEdit* e, const char* text) {
      e->setFocus();
      e->selectAll();
      QTest::keyClick(e, Qt::Key_Delete);
      QTest::keyClicks(e, QString::fromLatin1(text));
    };
    typeOnly(m_w->edtM2, "13");
    answers().clear();
    query();
    QCOMPARE(answers().shown().size(), 1);
    QVERIFY2(answers().last().contains(QStringLiteral("终止月")), qPrintable(answers().last()));
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
    QCOMPARE(g()->rowCount(), 2);
    typeOnly(m_w->edtM2, "6");
    answers().clear();
    query();
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCoreApplication::processEvents();
    QVERIFY(answers().shown().isEmpty());
    QCOMPARE(g()->cell(1, 1), QStringLiteral("1001"));
    QVERIFY(g()->rowCount() > 5);
  }

  void refusals() {
    TypeInto(m_w->edtY2, QStringLiteral("2026"));
    answers().clear();
    query();
    QCOMPARE(answers().last(), QStringLiteral("查全部科目时、只能一次一年！"));
    Click(m_w->rdoGrpAll_One->button(1));
    QVERIFY(m_w->pnl_selKm->isVisible());
    query();
    QCOMPARE(answers().last(), QStringLiteral("请选择一个总账科目！"));
    Click(m_w->rdoGrpZbLb->button(2));
    Pick(m_w->cmbMxkm, QStringLiteral("1405 "));
    QCOMPARE(m_w->lblFzkmCnt->text(), QStringLiteral("共1个"));
    query();
    QCOMPARE(answers().last(), QStringLiteral("请选择一个辅助科目！"));
    TypeInto(m_w->edtY1, QStringLiteral("2027"));  // typed into the end year too
    QCOMPARE(m_w->edtY2->text(), QStringLiteral("2027"));
    TypeInto(m_w->edtY2, QStringLiteral("2026"));
    query();
    QCOMPARE(answers().last(), QStringLiteral("输入的终止年月不能早于起始年月！"));
    // The end month lies between the start month and 12.
    TypeInto(m_w->edtM1, QStringLiteral("5"));
    TypeInto(m_w->edtM2, QStringLiteral("4"));
    QVERIFY(answers().last().contains(QStringLiteral("终止月")));
  }

  // One leaf over two years: the year without data adds no rows.
  void leafOverYears() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    TypeInto(m_w->edtY2, QStringLiteral("2025"));
    Click(m_w->rdoGrpAll_One->button(1));
    Click(m_w->rdoGrpZbLb->button(1));
    Pick(m_w->cmbMxkm, QStringLiteral("1001 "));
    query();
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCOMPARE(grid(QStringLiteral("allmxz_1001_2024_2025.csv")),
             ExpectedAnalysis(QStringLiteral("allmxz_1001_2024_2025.csv")));
    QCOMPARE(g()->cell(0, 12), QStringLiteral("12"));
    QCOMPARE(g()->cell(2, 1), QStringLiteral("库存现金"));
    QVERIFY(g()->colWidth(13) <= 0 && g()->colWidth(3) <= 0);  // no quantities or item

    // A line opens its voucher; a total row does nothing.
    bool shown = false;
    onModal<TfrmDspPz>(this, [&](TfrmDspPz* v) {
      shown = true;
      v->close();
    });
    DoubleClickCell(g(), 2, 9);
    QVERIFY(shown);
    QCOMPARE(DspPzVoucherNo, QStringLiteral("1"));
    QCOMPARE(DspPzMonth, QStringLiteral("4"));
    answers().clear();
    DoubleClickCell(g(), 4, 9);
    QVERIFY(answers().shown().isEmpty());

    // A column box hides its column.
    Click(m_w->chkCol[9]);
    QVERIFY(g()->colWidth(9) <= 0);
  }

  // A goods item with its quantities, two months of one year.
  void goodsItem() {
    TypeInto(m_w->edtM1, QStringLiteral("4"));
    TypeInto(m_w->edtM2, QStringLiteral("5"));
    Click(m_w->rdoGrpAll_One->button(1));
    Click(m_w->rdoGrpZbLb->button(2));
    Pick(m_w->cmbMxkm, QStringLiteral("1405 "));
    QCOMPARE(m_w->lblKjsx->text(), QStringLiteral("属性：") + AttributeName(4, false));
    Pick(m_w->cmbFzkm, QStringLiteral("商品A"));
    query();
    QCOMPARE(grid(QStringLiteral("allmxz_1405_goods_2025.csv")),
             ExpectedAnalysis(QStringLiteral("allmxz_1405_goods_2025.csv")));

    QTemporaryDir out;
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    const QString file = out.filePath(QStringLiteral("测试账套2025年4月至2025年5月_账.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(answers().shown().join(u'\n')));
    KeepForCheck(file);
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    bool found = false;
    const sheets::CellRange used = ws->usedRange();
    for (int r = used.top; r <= used.bottom && !found; ++r)
      for (int c = used.left; c <= used.right && !found; ++c)
        found = ws->valueText(r, c) == QStringLiteral("购商品");
    QVERIFY(found);
  }

  // The ledger of a leaf whose side is not set (a stored NULL) runs its
  // balance credit-side, as the ledger query does, and its workbook says so.
  void leafWithoutSide() {
    QVERIFY(ExecSql(db(), QStringLiteral("update kjkmGL set fx = Null where dm = '112202'")));
    m_w.reset();
    m_w = std::make_unique<TfrmScAllMxz>();
    m_w->show();
    TypeInto(m_w->edtM1, QStringLiteral("6"));
    Click(m_w->rdoGrpAll_One->button(1));
    Click(m_w->rdoGrpZbLb->button(1));
    Pick(m_w->cmbMxkm, QStringLiteral("112202 "));
    query();
    QStringList balances;
    for (int r = 1; r < g()->rowCount(); ++r)
      if (!g()->cell(12, r).isEmpty()) balances << g()->cell(12, r);
    QCOMPARE(balances, (QStringList{"60"}));
    QTemporaryDir out;
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    const QString file = out.filePath(QStringLiteral("测试账套2025年6月至2025年6月_账.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(answers().shown().join(u'\n')));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    QStringList sides;
    const sheets::CellRange used = ws->usedRange();
    for (int r = used.top; r <= used.bottom; ++r)
      for (int c = used.left; c <= used.right; ++c)
        if (ws->valueText(r, c).startsWith(QStringLiteral("余额方向"))) sides << ws->valueText(r, c);
    QCOMPARE(sides, (QStringList{"余额方向：贷方"}));
  }

  // Every account of one year, general ledger rows: June alone (the start
  // month typed goes into the end month) holds the accounts booked in June.
  void allAccountsOneYear() {
    TypeInto(m_w->edtM1, QStringLiteral("6"));
    QCOMPARE(m_w->edtM2->text(), QStringLiteral("6"));
    query();
    QStringList codes;
    for (int r = 1; r < g()->rowCount(); ++r)
      if (!codes.contains(g()->cell(1, r))) codes << g()->cell(1, r);
    QCOMPARE(codes, (QStringList{"1001", "1122", "6602"}));
    for (int r = 1; r < g()->rowCount(); ++r) QCOMPARE(g()->cell(5, r), QStringLiteral("6"));
  }
};

QTEST_MAIN(TstScAllMxz)
#include "tst_scallmxz.moc"
