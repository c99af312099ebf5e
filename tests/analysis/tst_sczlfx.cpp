// The aging window driven as a user drives it on the aging set
// (tests/fixtures/analysis/aging/): the settings' refusals, the write-off grid
// of receivables against the rows worked out by hand, the automatic and the
// manual write-off with their refusals, the bands' table (each counterpart's
// bands adding up to its balance in the books), the netting, payables on the
// credit side, the ledger behind a row and the export read back.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MyScZlfx.h"
#include "foundation/MyKmUtils.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

namespace {

// The set's row: started in January 2019, open at March 2024.
bool AddAgingSet() {
  // The begin year and month (2019, 1) and the posting year and month (2024, 3) written here are
  // what opensOnTheOnlySet reads back in lblBeginYM, edtY and edtM. The year 2018 typed in
  // refusals falls before beginYear, so confirming is refused. The boolean result is checked by
  // init through QVERIFY.
  return ExecSql(
      QStringLiteral("cwSys.mdb"),
      QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                     "IsSelect, pause, dwmc) values ('账龄账套', '1', 'cw1.mdb', '422', 2019, 1, 2024, "
                     "3, False, False, '澄川市测试公司')"));
}

// Every fixture name is resolved under the aging/ folder, so callers pass bare file names such as
// writeoff_1122.csv.
QStringList Expected(const QString& file) { return ExpectedAnalysis(QStringLiteral("aging/") + file); }

// Picks the entry of a drop-down list that starts with text, by keys.
void Pick(QComboBox* list, const QString& text) {
  // -1 means "not found yet". The loop condition stops at the first entry whose text starts with
  // the given text, so an earlier match wins over later ones.
  int at = -1;
  for (int i = 0; i < list->count() && at < 0; ++i)
    if (list->itemText(i).startsWith(text)) at = i;
  // A failed check here returns from Pick only. The test is already marked failed, but the
  // caller's following steps still run.
  QVERIFY2(at >= 0, qPrintable(text));
  list->setFocus();
  // Home goes to the first entry. If the list still has no current entry, one Down selects entry
  // 0. Then Down is pressed until the index reaches the match: for a match at 1, that is Home to 0
  // and one Down to 1.
  QTest::keyClick(list, Qt::Key_Home);
  if (list->currentIndex() < 0) QTest::keyClick(list, Qt::Key_Down);
  while (list->currentIndex() < at) QTest::keyClick(list, Qt::Key_Down);
  // Lets the slots tied to the changed selection run before the caller checks labels such as
  // lblKjkm_fxsx.
  QCoreApplication::processEvents();
}

void Click(QAbstractButton* b) {
  // The click lands 8 pixels in from the left edge at mid-height rather than at the centre. The
  // same helper serves the push buttons and the chkNeg check box.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// The grid row whose cells col hold the texts (0 when none).
int RowOf(const StringGrid* g, const QList<QPair<int, QString>>& cells) {
  // Row 0 is the heading and is skipped. Returning 0 therefore never names a data row, which is
  // why callers test for > 0 or compare with 0.
  for (int r = 1; r < g->rowCount(); ++r) {
    bool all = true;
    // Cells are compared as exact strings, column first (cell(c, r)). "100.3" matches only when
    // the grid shows exactly that text.
    for (const auto& [c, t] : cells) all = all && g->cell(c, r) == t;
    if (all) return r;
  }
  return 0;
}

// Amounts are compared in whole cents so that summed bands don't drift as doubles would. "2700.6"
// gives 270060. An empty or non-numeric cell reads as 0.0, so a blank band counts as 0.
qint64 Cents(const QString& t) { return qint64(std::llround(t.toDouble() * 100)); }

}  // namespace

// m_w holds the window for one test function. init creates it after the set exists, and cleanup
// destroys it before the set is dropped.
class TstScZlfx : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScZlfx> m_w;
  // The responder records every message the window shows. last() is the most recent one, which is
  // why tests call clear() before a step whose message they check.
  ScriptedResponder& answers() { return m_set->responder(); }
  // GridLedger is given the grid and only the first line of the expected file, and its result is
  // compared with the whole file. An empty file gives an empty first line through value(0).
  QStringList grid(StringGrid* g, const QString& file) { return GridLedger(g, Expected(file).value(0)); }
  void confirm(const QString& account) {
    // The trailing space stops an account code from matching a longer code that merely begins with
    // it.
    Pick(m_w->cmbKjkm1, account + QLatin1Char(' '));
    Click(m_w->btnConfirm);
  }
  void analyse() {
    // The analysis is started from the third page, so that page is made current before btnFenxi is
    // clicked.
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet3);
    Click(m_w->btnFenxi);
  }
  // Types text into a cell of the band table, as a user does.
  void typeBand(int row, int col, const QString& text) {
    // Editing follows the keyboard path: click the cell, F2 to open the editor, select all and
    // delete the old text, type, then Tab to commit. An empty text therefore clears the cell,
    // which payablesOnTheCreditSide uses to drop a band.
    StringGrid* bands = m_w->StrGrd_1;
    ClickCell(bands, row, col);
    QTest::keyClick(bands, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // The editor appears asynchronously, so QTRY_VERIFY polls until the focused widget is a
    // QLineEdit inside the band grid.
    QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr &&
                bands->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
  }
  void rightClickUpper() {
    StringGrid* g = m_w->StrGrd_2_up;
    // The right click is at a fixed point of the viewport. The rows to be written off are chosen
    // beforehand by double clicks, not by this position.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  // The order matters. The set's data and its ztGL row, and the fixed today of 2024-05-20, must
  // exist before the window is built, since the window picks up its set and defaults when
  // constructed.
  void init() {
    QVERIFY(makeSet({QStringLiteral("../analysis/aging/aging.sql")}));
    QVERIFY(AddAgingSet());
    SetToday(QDate(2024, 5, 20));
    m_w = std::make_unique<TfrmScZlfx>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    // The window is destroyed first, then today is reset and the set dropped, so the window never
    // outlives its data.
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // Band row 6 is the open-ended last band: it has no end month in column 3, and row 7 is empty,
  // so six bands are set by default.
  void opensOnTheOnlySet() {
    QVERIFY(m_w->HasAccountSets());
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2019.1;记账年月:2024.3]"));
    QCOMPARE(m_w->edtY->text(), QStringLiteral("2024"));
    QCOMPARE(m_w->edtM->text(), QStringLiteral("3"));
    QCOMPARE(m_w->edtErrV->text(), QStringLiteral("0.0"));
    QCOMPARE(m_w->cmbKjkm1->count(), 5);
    QCOMPARE(m_w->cmbKjkm1->itemText(1), QStringLiteral("1122      应收账款"));
    QCOMPARE(m_w->StrGrd_1->cell(5, 6), QStringLiteral("5年以上"));
    QVERIFY(m_w->StrGrd_1->cell(3, 6).isEmpty() && m_w->StrGrd_1->cell(1, 7).isEmpty());
    QVERIFY(m_w->windowTitle().endsWith(QStringLiteral("账龄分析")));
  }

  // The sequence follows the order of the checks: no account, a premature switch to step 2, a year
  // before the set's start, a tolerance that is no number, and bands that don't chain.
  void refusals() {
    answers().clear();
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("账套、科目要选"));
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet2);
    // Switching to step 2 before confirming bounces back to step 1 and shows the reminder to click
    // 确定.
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
    QCOMPARE(answers().last(),
             QStringLiteral("在[第一步]中首次、或后续有更改任何设置后，都必须再次点击[确定]"));
    Pick(m_w->cmbKjkm1, QStringLiteral("1122 "));
    QCOMPARE(m_w->lblKjkm_fxsx->text(), QStringLiteral("余额方向：借方；属性：") + AttributeName(7, false) +
                                            QStringLiteral("    1122 应收账款"));
    TypeInto(m_w->edtY, QStringLiteral("2018"));
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("不能早于账套的启用年月！"));
    TypeInto(m_w->edtY, QStringLiteral("2024"));
    // A lone sign gets through the key filter but is no tolerance.
    TypeInto(m_w->edtErrV, QStringLiteral("-"));
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("允许误差(元)应是一个数值！"));
    // The key filter drops the letter, so only "0.5" stays.
    TypeInto(m_w->edtErrV, QStringLiteral("0.5x"));  // the filter takes no letter
    QCOMPARE(m_w->edtErrV->text(), QStringLiteral("0.5"));
    // A 起 that does not follow the row above.
    StringGrid* bands = m_w->StrGrd_1;
    // Row 1 ends at month 6 (band 2 is headed 7～12个月), so row 2 must start at 6 + 1 = 7. Typing
    // "8a" keeps only 8, which breaks that chain.
    typeBand(2, 1, QStringLiteral("8a"));
    QCOMPARE(bands->cell(1, 2), QStringLiteral("8"));
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("下一行的起始月数必须比上一行的截止月数大 1"));
    QVERIFY(!m_w->Confirmed());
    // After the refusal the write-off grid still has only its two initial rows.
    QCOMPARE(m_w->StrGrd_2_up->rowCount(), 2);
  }

  // Receivables: loading, the automatic write-off and the bands.
  void receivables() {
    answers().clear();
    confirm(QStringLiteral("1122"));
    // On failure, every message shown is printed to explain why confirming failed.
    QVERIFY2(m_w->Confirmed(), qPrintable(answers().shown().join(u'\n')));
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCOMPARE(m_w->StrGrd_1->cell(6, 2), QStringLiteral("2023"));
    QCOMPARE(m_w->StrGrd_1->cell(7, 2), QStringLiteral("9"));
    QCOMPARE(m_w->StrGrd_1->cell(8, 6), QStringLiteral("1111"));
    QCOMPARE(grid(m_w->StrGrd_2_up, QStringLiteral("writeoff_1122.csv")),
             Expected(QStringLiteral("writeoff_1122.csv")));

    Click(m_w->btnAutoHexiao);
    QCOMPARE(answers().last(), QStringLiteral("自动核销完毕！"));
    QCOMPARE(grid(m_w->StrGrd_2_down, QStringLiteral("writtenoff_1122.csv")),
             Expected(QStringLiteral("writtenoff_1122.csv")));
    // The written-off grid hides its balance column by giving it zero width.
    QVERIFY(m_w->StrGrd_2_down->colWidth(AgBalance) <= 0);
    int hidden = 0;
    // Six rows matched by the automatic write-off are hidden rather than removed. This keeps row
    // indexes stable for later lookups.
    for (int r = 1; r < m_w->StrGrd_2_up->rowCount(); ++r) hidden += m_w->StrGrd_2_up->isRowHidden(r) ? 1 : 0;
    QCOMPARE(hidden, 6);

    analyse();
    StringGrid* t = m_w->StrGrd_3;
    QCOMPARE(grid(t, QStringLiteral("table_1122.csv")), Expected(QStringLiteral("table_1122.csv")));
    // With six bands, only the six band columns are visible; the seventh has zero width.
    QVERIFY(t->colWidth(AgingFirstBandCol + 5) > 0 && t->colWidth(AgingFirstBandCol + 6) <= 0);
    // Each counterpart's bands add up to its balance in the books.
    for (int r = 1; r + 1 < t->rowCount(); ++r) {
      qint64 bands = 0;
      for (int c = AgingFirstBandCol; c < AgingFirstBandCol + 6; ++c) bands += Cents(t->cell(c, r));
      QCOMPARE(bands, Cents(t->cell(5, r)));
      // Column 3 holds the counterpart's id, which is passed to BookedBalance to get that
      // counterpart's balance in the books for 2024.3.
      QCOMPARE(Cents(t->cell(5, r)), BookedBalance(db(), QStringLiteral("1122"), QStringLiteral("1122"), 2024,
                                                   3, 0, t->cell(3, r).toInt()));
    }
    QCOMPARE(Cents(t->cell(5, t->rowCount() - 1)),
             BookedBalance(db(), QStringLiteral("1122"), QStringLiteral("1122"), 2024, 3, 0));

    Click(m_w->chkNeg);
    // The table page is already current, so btnFenxi is clicked directly to redo the table with
    // chkNeg ticked.
    Click(m_w->btnFenxi);
    QCOMPARE(grid(t, QStringLiteral("table_1122_net.csv")), Expected(QStringLiteral("table_1122_net.csv")));

    // A changed setting sends the user back to step 1; a new 确定 undoes the write-offs.
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    // Any edit to the tolerance clears the confirmed state at once, before 确定 is pressed.
    TypeInto(m_w->edtErrV, QStringLiteral("0"));
    QVERIFY(!m_w->Confirmed());
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet3);
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
    Click(m_w->btnConfirm);
    // A new 确定 reloads the grids: the written-off grid and the table fall back to two rows, and
    // row 3 of the upper grid is visible again.
    QCOMPARE(m_w->StrGrd_2_down->rowCount(), 2);
    QCOMPARE(m_w->StrGrd_3->rowCount(), 2);
    QVERIFY(!m_w->StrGrd_2_up->isRowHidden(3));
    // Entering the band table asks for a new 确定 too.
    QVERIFY(m_w->Confirmed());
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    // Merely clicking into the band table clears the confirmed state, even though nothing is
    // typed.
    ClickCell(m_w->StrGrd_1, 3, 3);
    QVERIFY(!m_w->Confirmed());
  }

  void manualWriteOff() {
    confirm(QStringLiteral("1122"));
    StringGrid* g = m_w->StrGrd_2_up;
    // Rows are found by content rather than by index, since their positions depend on the
    // fixture's order.
    const int credit = RowOf(g, {{AgItemId, "3"}, {AgCredit, "100"}});
    const int debit = RowOf(g, {{AgItemId, "3"}, {AgDebit, "100.3"}});
    QVERIFY(credit > 0 && debit > 0);
    answers().clear();
    rightClickUpper();
    QCOMPARE(answers().last(),
             QStringLiteral("要核销、需要先双击哪几行需要核销？然后再右击！\r\r请见界面上方的说明！"));
    // Double-clicking a balance row (AgIsBalance "*") is refused and marks nothing.
    DoubleClickCell(g, RowOf(g, {{AgItemId, "3"}, {AgIsBalance, "*"}}), AgText);
    QCOMPARE(answers().last(), QStringLiteral("这是余额行、不能核销！"));
    DoubleClickCell(g, debit, AgText);
    DoubleClickCell(g, credit, AgText);
    QCOMPARE(m_w->lblHand2->text(), QStringLiteral("-100 + 100.3 = 0.3"));
    DoubleClickCell(g, RowOf(g, {{AgItemId, "1"}, {AgDebit, "500"}}), AgText);
    QCOMPARE(answers().last(), QStringLiteral("必须是同一个往来单位才能核销！"));
    // The refused row of another counterpart is left unmarked; the pending selection still belongs
    // to counterpart 3.
    QVERIFY(g->cell(AgMark, RowOf(g, {{AgItemId, "1"}, {AgDebit, "500"}})).isEmpty());
    rightClickUpper();
    // The difference of 0.3 exceeds the tolerance of 0, so nothing is written off. The rows stay
    // visible and marked.
    QCOMPARE(answers().last(), QStringLiteral(" 要核销的借贷差：0.3 超过允许的误差值：0 无法核销！"));
    QVERIFY(!g->isRowHidden(debit));
    QCOMPARE(g->cell(AgMark, debit), QStringLiteral("*"));
    // Removing the last mark frees the selection.
    DoubleClickCell(g, debit, AgText);
    DoubleClickCell(g, credit, AgText);
    // Unmarking both rows empties the running sum. Only then can another counterpart's row be
    // marked.
    QVERIFY(m_w->lblHand2->text().isEmpty());
    const int other = RowOf(g, {{AgItemId, "1"}, {AgDebit, "500"}});
    DoubleClickCell(g, other, AgText);
    QCOMPARE(g->cell(AgMark, other), QStringLiteral("*"));
    QCOMPARE(m_w->lblHand2->text(), QStringLiteral("500 = 500"));
    // Unmarking this row leaves no selection for the next step.
    DoubleClickCell(g, other, AgText);

    // With 0.5 the difference of 0.3 is written off; 丁公司's 0.30 is not listed.
    TypeInto(m_w->edtErrV, QStringLiteral("0.5"));
    // Changing edtErrV cleared the confirmed state, so 确定 must be pressed again; this reloads the
    // upper grid.
    Click(m_w->btnConfirm);
    QCOMPARE(RowOf(g, {{AgItemId, "4"}}), 0);
    // Rows are looked up again because the reload may place them differently.
    const int c2 = RowOf(g, {{AgItemId, "3"}, {AgCredit, "100"}}),
              d2 = RowOf(g, {{AgItemId, "3"}, {AgDebit, "100.3"}});
    DoubleClickCell(g, c2, AgText);
    DoubleClickCell(g, d2, AgText);
    rightClickUpper();
    QCOMPARE(answers().last(), QStringLiteral("本次手工核销完毕！"));
    QVERIFY(g->isRowHidden(c2) && g->isRowHidden(d2));
    QVERIFY(g->cell(AgMark, c2).isEmpty());
    StringGrid* down = m_w->StrGrd_2_down;
    // After the manual write-off, the written-off grid has 4 rows in all, counting its heading.
    QCOMPARE(down->rowCount(), 4);
    QCOMPARE(down->cell(AgItem, 1), QStringLiteral("丙公司"));
    QCOMPARE(down->cell(AgCredit, 1), QStringLiteral("100"));
    QCOMPARE(down->cell(AgMark, 2), QStringLiteral("*"));
    QVERIFY(m_w->lblHand2->text().isEmpty());
    // The automatic write-off gives up a pending selection.
    DoubleClickCell(g, RowOf(g, {{AgItemId, "5"}, {AgDebit, "300"}}), AgText);
    QVERIFY(!m_w->lblHand2->text().isEmpty());
    Click(m_w->btnAutoHexiao);
    // Starting the automatic write-off drops the pending mark and its sum, so the right click
    // after it finds nothing selected.
    QVERIFY(m_w->lblHand2->text().isEmpty());
    QVERIFY(g->cell(AgMark, RowOf(g, {{AgItemId, "5"}, {AgDebit, "300"}})).isEmpty());
    rightClickUpper();
    QVERIFY(answers().last().startsWith(QStringLiteral("要核销、需要先双击")));
    // The automatic write-off adds rows to the written-off grid, raising its count from 4 to 10.
    QCOMPARE(down->rowCount(), 10);
    // The next write-off's rows are the marked ones below.
    const int e1 = RowOf(g, {{AgItemId, "1"}, {AgDebit, "300"}});
    const int e2 = RowOf(g, {{AgItemId, "1"}, {AgDebit, "200"}});
    const int e3 = RowOf(g, {{AgItemId, "1"}, {AgDebit, "500"}});
    for (int r : {e1, e2, e3}) DoubleClickCell(g, r, AgText);
    // The three debits of counterpart 1 sum to 1000 with no credit against them, far above the
    // tolerance of 0.5.
    QCOMPARE(m_w->lblHand2->text(), QStringLiteral("500 + 300 + 200 = 1000"));
    rightClickUpper();
    QVERIFY(answers().last().contains(QStringLiteral("无法核销")));
    analyse();
    // 丙公司 keeps its line of 2023-12 only: the 0.3 written off within the
    // tolerance is in no band.
    const int row = RowOf(m_w->StrGrd_3, {{3, "3"}});
    QCOMPARE(m_w->StrGrd_3->cell(AgingFirstBandCol, row), QStringLiteral("50"));
  }

  void payablesOnTheCreditSide() {
    confirm(QStringLiteral("2202"));
    // For account 2202 the balance heading reads credit side.
    QCOMPARE(m_w->StrGrd_2_up->cell(AgBalance, 0), QStringLiteral("余额[贷方]"));
    analyse();
    QCOMPARE(grid(m_w->StrGrd_3, QStringLiteral("table_2202.csv")),
             Expected(QStringLiteral("table_2202.csv")));
    // A single counterpart is not exported.
    answers().clear();
    Click(m_w->btnToExcel);
    // No message is shown, so the responder's list of shown messages stays empty.
    QVERIFY(answers().shown().isEmpty());
    // Two bands: the table shows two band columns; six again: six.
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    // Clearing row 3's start leaves two bands.
    typeBand(3, 1, QString());
    Click(m_w->btnConfirm);
    analyse();
    StringGrid* t = m_w->StrGrd_3;
    QCOMPARE(t->cell(AgingFirstBandCol + 1, 0), QStringLiteral("7～12个月"));
    QVERIFY(t->colWidth(AgingFirstBandCol + 1) > 0 && t->colWidth(AgingFirstBandCol + 2) <= 0);
    QCOMPARE(t->cell(AgingFirstBandCol + 1, 1), QStringLiteral("200"));
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    // Restoring 13 as row 3's start brings back six bands, and the table must again equal the
    // original fixture.
    typeBand(3, 1, QStringLiteral("13"));
    Click(m_w->btnConfirm);
    analyse();
    QVERIFY(t->colWidth(AgingFirstBandCol + 5) > 0 && t->colWidth(AgingFirstBandCol + 6) <= 0);
    QCOMPARE(grid(t, QStringLiteral("table_2202.csv")), Expected(QStringLiteral("table_2202.csv")));
  }

  void drillDown() {
    confirm(QStringLiteral("1122"));
    analyse();
    bool shown = false;
    // The handler must be registered before the double click, because the dialog opens modally.
    // Closing it inside the handler lets the double click return.
    onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* v) {
      shown = true;
      QCOMPARE(v->lblKjFzmc->text(), QStringLiteral("科目：应收账款－－甲公司"));
      QCOMPARE(v->lblZtmc->text(), QStringLiteral("账套：账龄账套"));
      v->close();
    });
    DoubleClickCell(m_w->StrGrd_3, RowOf(m_w->StrGrd_3, {{3, "1"}}), 4);
    QVERIFY(shown);
    // The drill-down leaves its choice in the DspMx globals: kind 2, counterpart 1, account 1122,
    // year 2024.
    QCOMPARE(DspMxKind, 2);
    QCOMPARE(DspMxAuxId, QStringLiteral("1"));
    QCOMPARE(DspMxAccountCode, QStringLiteral("1122"));
    QCOMPARE(DspMxYear, QStringLiteral("2024"));
    shown = false;
    // Double-clicking the total row opens no dialog.
    DoubleClickCell(m_w->StrGrd_3, m_w->StrGrd_3->rowCount() - 1, 4);  // the total row
    QVERIFY(!shown);
  }

  void exportReadBack() {
    confirm(QStringLiteral("1122"));
    Click(m_w->btnAutoHexiao);
    analyse();
    QTemporaryDir out;
    // The responder answers the save dialog with the temporary folder, which is deleted when out
    // goes out of scope.
    answers().answerPath(out.path());
    Click(m_w->btnToExcel);
    // The expected name joins the set's name, the account's code and name, the title and the year
    // and month, separated by underscores.
    const QString file = out.filePath(QStringLiteral("账龄账套_1122应收账款_账龄分析_2024年3月.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(answers().shown().join(u'\n')));
    KeepForCheck(file);
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    // Find the heading row and check the figures under it against the grid.
    int head = 0, balanceCol = 0;
    // The search covers rows 1–5 and columns 1–25. The outer loop stops after the row that holds
    // 余额, but within that row the last matching column wins.
    for (int r = 1; r <= 5 && !head; ++r)
      for (int c = 1; c <= 25; ++c)
        if (ws->valueText(r, c) == QStringLiteral("余额")) {
          head = r;
          balanceCol = c;
        }
    QVERIFY(head > 0);
    // head + 1 is the first counterpart's row, whose balance is compared with 1000; head + 7 is
    // compared with 2700.6.
    QCOMPARE(ws->valueText(head + 1, balanceCol), QStringLiteral("1000"));
    QCOMPARE(ws->valueText(head + 7, balanceCol), QStringLiteral("2700.6"));
    // Hidden columns are written too: 借方 and 贷方 lie between.
    QCOMPARE(ws->valueText(head + 2, balanceCol + 8), QStringLiteral("600"));
  }
};

// QTEST_MAIN builds the application and runs each private slot in turn, calling init before and
// cleanup after every test function.
QTEST_MAIN(TstScZlfx)
#include "tst_sczlfx.moc"
