// The stock and purchase-sales-stock table driven as a user drives it on the
// stock set (tests/fixtures/analysis/stock/stock.sql): the yearly and
// monthly tables, grouped and not, against rows worked out by hand; their
// totals against the goods ledger; the refusals of the checks; the display
// filters; the ledger behind a row; the workbook read back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MyScJxc.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/DrawnText.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// The set's row in cwSys.mdb: started in March 2025, kept up to January 2026.
bool AddStockSet() {
  return ExecSql(
      QStringLiteral("cwSys.mdb"),
      QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                     "IsSelect, pause, dwmc, fax) values ('库存账套', '1', 'cw1.mdb', '422', 2025, 3, "
                     "2026, 1, False, False, '澄川市百货商店', '')"));
}

// The grid's rows from row 3, every cell joined by ",".
QStringList StockLines(const StringGrid* g) {
  QStringList out;
  for (int r = StockHeadingRows; r < g->rowCount(); ++r) out << g->rowTexts(r).join(QLatin1Char(','));
  return out;
}

// Ticks the entries whose codes are listed.
void Tick(QListWidget* list, const QStringList& codes) {
  for (const QString& code : codes) {
    const int row = EntryRow(list, code + QLatin1Char(' '));
    QVERIFY2(row >= 0, qPrintable(code));
    ClickEntryBox(list, row);
    QVERIFY(list->item(row)->checkState() == Qt::Checked);
  }
}

// Sums of the goods ledger (the item ledger of each account and item) of
// the month: the lines' debits and credits, and the balance at its end.
struct LedgerSums {
  qint64 inQty = 0, inCents = 0, outQty = 0, outCents = 0, closeQty = 0, closeCents = 0;
};
LedgerSums GoodsLedger(const QString& db, const QStringList& codes, int year, int month) {
  LedgerSums s;
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from Zbmf14"), false, QStringLiteral("0"),
                 QStringLiteral("z"), QString::number(year)))
    return s;
  // The last balance of each account and item up to the month.
  QHash<QString, QPair<qint64, qint64>> balances;
  for (q->first(); !q->eof(); q->next()) {
    const QString code = q->fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    const int flag = int(q->fieldByName(QStringLiteral("flag")).asInteger());
    const int m = int(q->fieldByName(QStringLiteral("month")).asInteger());
    if (!codes.contains(code) || m > month) continue;
    auto number = [&](const char* name) { return q->fieldByName(QLatin1String(name)).asFloat(); };
    if (flag == LedgerQueryRow::Line && m == month) {
      s.inQty += QuantityUnits(number("jfsl"));
      s.inCents += AmountUnits(number("jfje"));
      s.outQty += QuantityUnits(number("dfsl"));
      s.outCents += AmountUnits(number("dfje"));
    }
    if (flag == LedgerQueryRow::Line || flag == LedgerQueryRow::FromLastYear ||
        flag == LedgerQueryRow::FromLastMonth)
      balances[code + QLatin1Char('|') + q->fieldByName(QStringLiteral("fzdm1")).asString()] = {
          QuantityUnits(number("yesl")), AmountUnits(number("yeje"))};
  }
  CloseQuery(q, true);
  for (const auto& b : std::as_const(balances)) {
    s.closeQty += b.first;
    s.closeCents += b.second;
  }
  return s;
}

// How a cell is drawn: its background and its text's place.
QStyleOptionViewItem Drawn(const StringGrid* g, int row, int col) {
  const QModelIndex index = g->model()->index(row, col);
  auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForIndex(index));
  QStyleOptionViewItem option;
  void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const =
      &drawn_text_detail::Probe::initStyleOption;
  (d->*init)(&option, index);
  return option;
}
QColor Shade(const StringGrid* g, int row, int col) {
  const QStyleOptionViewItem option = Drawn(g, row, col);
  return option.backgroundBrush.style() == Qt::NoBrush ? QColor() : option.backgroundBrush.color();
}

}  // namespace

class TstScJxc : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScJxc> m_w;
  void open() {
    m_w = std::make_unique<TfrmScJxc>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }

  // A run of 确定 with the period, kind, ticks and grouping given.
  void run(int year, int month, bool monthly, const QStringList& stock, const QStringList& income,
           int grouping) {
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    QCoreApplication::processEvents();
    TypeInto(m_w->edtY1, QString::number(year));
    TypeInto(m_w->edtM1, QString::number(month));
    Click(m_w->rdoGrpY_M->button(monthly ? 1 : 0));
    Tick(m_w->chkLstKm_sp, stock);
    Tick(m_w->chkLstKm_sr, income);
    if (grouping == 1) Click(m_w->chkFL_sp);
    if (grouping == 2) Click(m_w->chkFL_sr);
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  // The year and month columns with the set's telling months: its start
  // month, a later month, December and January of the next year.
  static void addSetMonths() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("start month") << 2025 << 3;
    QTest::newRow("April") << 2025 << 4;
    QTest::newRow("December") << 2025 << 12;
    QTest::newRow("January") << 2026 << 1;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"../analysis/stock/stock.sql"}));
    QVERIFY(AddStockSet());
    SetToday(QDate(2026, 1, 20));
    open();
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen: its months, its goods accounts by side.
  void opensOnTheOnlySet() {
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.3;记账年月:2026.1]"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2026"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("1"));
    QCOMPARE(m_w->chkLstKm_sp->count(), 2);
    QCOMPARE(m_w->chkLstKm_sp->item(0)->text(), QStringLiteral("140501              百货"));
    QCOMPARE(m_w->chkLstKm_sr->item(1)->text(), QStringLiteral("600102              食品收入"));
    QVERIFY(m_w->chkFL_sp->isVisible());
    QVERIFY(m_w->chkFL_sr->isVisible());
    QVERIFY(!m_w->btnHelp->isVisible());
    QVERIFY(m_w->PageControl1->currentWidget() == m_w->TabSheet1);
    // Before a run there is nothing to export.
    answers().clear();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("没有内容！"));
  }

  void tables_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QStringList>("income");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QString>("file");
    const QStringList both{QStringLiteral("140501"), QStringLiteral("140502")};
    QTest::newRow("yearly, April, both sides")
        << 2025 << 4 << false << both << QStringList{QStringLiteral("600101"), QStringLiteral("600102")} << 0
        << "stock/year_2025_4.csv";
    QTest::newRow("monthly, April, by stock account")
        << 2025 << 4 << true << both << QStringList{QStringLiteral("600102")} << 1
        << "stock/month_2025_4_by_stock.csv";
    QTest::newRow("monthly, the start month, stock only")
        << 2025 << 3 << true << both << QStringList() << 1 << "stock/month_2025_3_start.csv";
    QTest::newRow("monthly, January after December")
        << 2026 << 1 << true << QStringList{QStringLiteral("140501")} << QStringList{QStringLiteral("600101")}
        << 0 << "stock/month_2026_1.csv";
    QTest::newRow("yearly, April, by income account")
        << 2025 << 4 << false << both << QStringList{QStringLiteral("600101"), QStringLiteral("600102")} << 2
        << "stock/year_2025_4_by_income.csv";
  }
  void tables() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, monthly);
    QFETCH(QStringList, stock);
    QFETCH(QStringList, income);
    QFETCH(int, grouping);
    QFETCH(QString, file);
    answers().clear();
    run(year, month, monthly, stock, income, grouping);
    QCOMPARE(answers().shown(), QStringList());
    QVERIFY(m_w->PageControl1->currentWidget() == m_w->TabSheet2);
    const QStringList titles = StockBlockTitles(monthly);
    for (int b = 0; b < 6; ++b) QCOMPARE(g()->cell(4 + 3 * b, 1), titles[b]);
    QCOMPARE(StockLines(g()), ExpectedAnalysis(file));
  }

  // The total row agrees with the goods ledger of the stock accounts.
  void totalsAgreeWithTheGoodsLedger_data() { addSetMonths(); }
  void totalsAgreeWithTheGoodsLedger() {
    QFETCH(int, year);
    QFETCH(int, month);
    // The ledger carries the start month's stored openings, which the
    // fixture sets off on purpose; here they agree with the year's opening.
    QVERIFY(ExecSql(db(), QStringLiteral("update yeGL set JE = ncJE + jfjeLJ - dfjeLJ where [year] = 2025")));
    const QStringList both{QStringLiteral("140501"), QStringLiteral("140502")};
    run(year, month, true, both, {}, 0);
    const int total = g()->rowCount() - 1;
    QCOMPARE(g()->cell(1, total), QStringLiteral("合计"));
    const LedgerSums l = GoodsLedger(db(), both, year, month);
    auto qty = [&](int col) { return QuantityUnits(g()->cell(col, total).toDouble()); };
    auto cents = [&](int col) { return AmountUnits(g()->cell(col, total).toDouble()); };
    QCOMPARE(qty(StockInCol), l.inQty);
    QCOMPARE(cents(StockInCol + 2), l.inCents);
    QCOMPARE(qty(StockOutCol), l.outQty);
    QCOMPARE(cents(StockOutCol + 2), l.outCents);
    QCOMPARE(qty(StockCloseCol), l.closeQty);
    QCOMPARE(cents(StockCloseCol + 2), l.closeCents);
  }

  // The one statement over the ticked accounts reads the same rows as the
  // saved balance query filtered to them: credit-side income accounts, items
  // first booked in the month (牙刷 in March, 茶叶 in April), the start
  // month, a later month, December and January of the next year.
  void accountsReadEqualsTheBalanceQuery_data() {
    addSetMonths();
    QTest::newRow("a year without lines") << 2024 << 6;
  }
  void accountsReadEqualsTheBalanceQuery() {
    QFETCH(int, year);
    QFETCH(int, month);
    const QStringList codes{QStringLiteral("140501"), QStringLiteral("600102"), QStringLiteral("140502"),
                            QStringLiteral("600101")};
    QList<BalanceRow> before, now;
    QHash<QString, QString> unitsBefore, unitsNow;
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), StockPeriodSql(), false, QStringLiteral("0"), QStringLiteral("z"),
                      QString::number(year), QString::number(month), true));
    ReadStockRows(*q, &before, &unitsBefore);
    CloseQuery(q, true);
    before.removeIf([&](const BalanceRow& r) { return !codes.contains(r.kjdm); });
    jetdb::Dataset lines;
    const QString file = DbFilePath(db(), 0);
    SelectDbPassword(file);
    lines.setConnectionString(DbConnectionString(file, DbPassword));
    // A code ticked twice is read once.
    ReadStockAccounts(lines, codes + QStringList{QStringLiteral("140501")}, year, month, &now, &unitsNow);
    auto text = [](const BalanceRow& r) {
      return QStringList{r.kjdm,
                         r.fzdm1,
                         r.fzkmmc,
                         QString::number(r.kjfx),
                         QString::number(r.kjsx),
                         QString::number(r.ncSL),
                         QString::number(r.ncJE),
                         QString::number(r.SL),
                         QString::number(r.JE),
                         QString::number(r.jfslYJ),
                         QString::number(r.jfjeYJ),
                         QString::number(r.dfslYJ),
                         QString::number(r.dfjeYJ),
                         QString::number(r.jfslLJ),
                         QString::number(r.jfjeLJ),
                         QString::number(r.dfslLJ),
                         QString::number(r.dfjeLJ),
                         QString::number(r.slYE),
                         QString::number(r.jeYE)}
          .join(QLatin1Char(','));
    };
    // Rows in item-name order; within one item the order is the statement's own.
    QStringList names, namesNow, all, allNow;
    for (const BalanceRow& r : before) names << r.fzkmmc, all << text(r);
    for (const BalanceRow& r : now) namesNow << r.fzkmmc, allNow << text(r);
    QCOMPARE(namesNow, names);
    all.sort();
    allNow.sort();
    QCOMPARE(allNow, all);
    QCOMPARE(unitsNow, unitsBefore);
    if (year == 2025) QVERIFY(!all.isEmpty());
  }

  // A goods account whose side is not set counts as credit-side: the
  // opening worked back from a month's rows is the month before's closing as
  // the balance query gives it, not one off by twice the month's movement.
  void monthOpeningOfAnAccountWithoutASide_data() {
    QTest::addColumn<int>("month");
    QTest::newRow("April") << 4;
    QTest::newRow("December") << 12;
  }
  void monthOpeningOfAnAccountWithoutASide() {
    QFETCH(int, month);
    QVERIFY(ExecSql(db(), QStringLiteral("update kjkmGL set fx = Null where dm = '140502'")));
    const QStringList codes{QStringLiteral("140501"), QStringLiteral("140502")};
    QList<BalanceRow> before, now;
    QHash<QString, QString> units;
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), StockPeriodSql(), false, QStringLiteral("0"), QStringLiteral("z"),
                      QStringLiteral("2025"), QString::number(month - 1), true));
    ReadStockRows(*q, &before, &units);
    CloseQuery(q, true);
    jetdb::Dataset lines;
    const QString file = DbFilePath(db(), 0);
    SelectDbPassword(file);
    lines.setConnectionString(DbConnectionString(file, DbPassword));
    ReadStockAccounts(lines, codes, 2025, month, &now, &units);
    QHash<QString, QString> closing;
    for (const BalanceRow& r : before)
      if (codes.contains(r.kjdm))
        closing.insert(r.kjdm + QLatin1Char('|') + r.fzdm1,
                       QString::number(r.slYE) + QLatin1Char(' ') + QString::number(r.jeYE));
    QStringList sides;
    for (const BalanceRow& r : StockMonthOpenings(now)) {
      sides << r.kjdm;
      const QString key = r.kjdm + QLatin1Char('|') + r.fzdm1;
      const QString opening = QString::number(r.slYE) + QLatin1Char(' ') + QString::number(r.jeYE);
      QCOMPARE(key + QLatin1Char(' ') + opening,
               key + QLatin1Char(' ') + closing.value(key, QStringLiteral("0 0")));
    }
    QVERIFY(sides.contains(QStringLiteral("140502")));
  }

  void refusals_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QStringList>("income");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("built");
    QTest::newRow("before the set's start")
        << 2 << QStringList{QStringLiteral("140501")} << QStringList() << 0
        << QStringList{QStringLiteral("时间不要早于启用年月！")} << false;
    QTest::newRow("no stock account")
        << 4 << QStringList() << QStringList{QStringLiteral("600101")} << 0
        << QStringList{QStringLiteral("记录商品库存的科目 必须勾选！")} << false;
    QTest::newRow("grouping one stock account")
        << 4 << QStringList{QStringLiteral("140501")} << QStringList() << 1
        << QStringList{QStringLiteral(
               "库存科目只勾选一个时，其对应的分类选项不能勾选！\r（只有一个当然就不必分类了！）")}
        << true;
    QTest::newRow("grouping one income account")
        << 4 << QStringList{QStringLiteral("140501")} << QStringList{QStringLiteral("600101")} << 2
        << QStringList{QStringLiteral("收入科目没有勾选或只勾选一个时，\r其对应的分类选项不能勾选！\r（只有一"
                                      "个当然就不必分类了！）")}
        << true;
  }
  void refusals() {
    QFETCH(int, month);
    QFETCH(QStringList, stock);
    QFETCH(QStringList, income);
    QFETCH(int, grouping);
    QFETCH(QStringList, messages);
    QFETCH(bool, built);
    answers().clear();
    run(2025, month, false, stock, income, grouping);
    QCOMPARE(answers().shown(), messages);
    QCOMPARE(m_w->PageControl1->currentWidget() == m_w->TabSheet2, built);
    QVERIFY(!m_w->chkFL_sp->isChecked());
    QVERIFY(!m_w->chkFL_sr->isChecked());
    QCOMPARE(g()->cell(1, StockHeadingRows).isEmpty(), !built);
  }

  // Both groupings ticked are refused before the grid is touched.
  void bothGroupingsRefused() {
    answers().clear();
    run(2025, 4, false, {QStringLiteral("140501"), QStringLiteral("140502")},
        {QStringLiteral("600101"), QStringLiteral("600102")}, 1);
    Click(m_w->chkFL_sr);
    QTest::mouseClick(m_w->btnYes, Qt::LeftButton);
    QCOMPARE(
        answers().last(),
        QStringLiteral("分类，只能选一种：\r\r　　　要么以记录库存的科目明细分类，\r　　　要么以记录收入的"
                       "科目明细分类。"));
  }

  // Only subtotals needs a grouping; it and "only with a balance" rebuild
  // the whole table when unticked.
  void displayFilters() {
    const QStringList both{QStringLiteral("140501"), QStringLiteral("140502")};
    run(2025, 4, false, both, {QStringLiteral("600101"), QStringLiteral("600102")}, 0);
    const QStringList full = StockLines(g());
    answers().clear();
    Click(m_w->chkDspSumOnly);
    QCOMPARE(answers().last(), QStringLiteral("在上一个界面的右侧的两个勾选项，必须要勾选一个，\r再点击 "
                                              "[确定]，\r这里才能勾选 [只显示小计、合计行]"));
    QVERIFY(!m_w->chkDspSumOnly->isChecked());
    QCOMPARE(StockLines(g()), full);
    // 茶叶 has no closing stock.
    Click(m_w->chkDspYeOnly);
    QCOMPARE(g()->rowCount(), StockHeadingRows + int(full.size()) - 1);
    for (int r = StockHeadingRows; r < g()->rowCount(); ++r)
      QVERIFY(g()->cell(1, r) != QStringLiteral("茶叶"));
    Click(m_w->chkDspYeOnly);
    QCOMPARE(StockLines(g()), full);

    open();
    run(2025, 4, true, both, {QStringLiteral("600102")}, 1);
    const QStringList grouped = StockLines(g());
    Click(m_w->chkDspSumOnly);
    QStringList sums;
    for (const QString& line : ExpectedAnalysis(QStringLiteral("stock/month_2025_4_by_stock.csv")))
      if (!line.endsWith(QLatin1String(",0"))) sums << line;
    QCOMPARE(StockLines(g()), sums);
    // Only with a balance unticks only-subtotals first, and drops the
    // unlisted group's subtotal, whose closing quantity is blank.
    Click(m_w->chkDspYeOnly);
    QVERIFY(!m_w->chkDspSumOnly->isChecked());
    QStringList withBalance;
    for (const QString& line : grouped)
      if (!line.split(QLatin1Char(','))[StockCloseCol].isEmpty()) withBalance << line;
    QCOMPARE(StockLines(g()), withBalance);
    Click(m_w->chkDspYeOnly);
    QCOMPARE(StockLines(g()), grouped);
  }

  // The figures are drawn with the chosen decimals, amounts always with
  // two; the sales blocks hide; a search marks cells without separators.
  void drawing() {
    run(2025, 4, false, {QStringLiteral("140501"), QStringLiteral("140502")},
        {QStringLiteral("600101"), QStringLiteral("600102")}, 0);
    const int total = g()->rowCount() - 1;
    QCOMPARE(DrawnText(g(), total, StockOutCol + 1), QStringLiteral("      8.0122"));
    QCOMPARE(DrawnText(g(), total, StockCloseCol + 2), QStringLiteral("    1,759.00"));
    Click(m_w->rdoGrpDot->button(0));
    QCOMPARE(DrawnText(g(), total, StockOutCol + 1).trimmed(), QStringLiteral("8"));
    QCOMPARE(DrawnText(g(), total, StockCloseCol + 2).trimmed(), QStringLiteral("1,759.00"));
    QVERIFY(g()->colWidth(StockSaleCol) > 0);
    Click(m_w->chkSale);
    for (int c = StockSaleCol; c <= StockMarginCol + 2; ++c) QVERIFY(g()->colWidth(c) <= 0);
    QVERIFY(g()->colWidth(StockCloseCol) > 0);
  }

  // Subtotal rows light cyan, negative figures light coral (the first item
  // row too), cells holding the search text money green; a search with a
  // thousands separator matches no figure.
  void shades() {
    QVERIFY(
        ExecSql(db(), QStringLiteral("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, "
                                     "kjsx, fzdm1, fzsx, dfSL, dfJE) VALUES (2026, 1, 9, 3, 1, 0, '盘亏', "
                                     "'140501', 4, 21, 3, 200, 2000)")));
    run(2026, 1, true, {QStringLiteral("140501"), QStringLiteral("140502")}, {}, 1);
    const QColor coral(240, 128, 128), cyan(224, 255, 255), green(192, 220, 192);
    QCOMPARE(g()->cell(1, 3), QStringLiteral("毛巾"));
    QCOMPARE(g()->cell(StockCloseCol, 3), QStringLiteral("-82"));
    g()->setFocus();
    QTest::keyClick(g(), Qt::Key_End, Qt::ControlModifier);  // the current cell out of the way
    QCOMPARE(Shade(g(), 3, StockCloseCol), coral);
    QCOMPARE(Shade(g(), 3, StockCloseCol + 2), coral);
    QVERIFY(Shade(g(), 3, StockOpenCol) != coral);
    int subtotal = -1;
    for (int r = StockHeadingRows; r < g()->rowCount() && subtotal < 0; ++r)
      if (g()->cell(StockKindCol, r) == QStringLiteral("1")) subtotal = r;
    QCOMPARE(Shade(g(), subtotal, 1), cyan);
    QCOMPARE(Shade(g(), subtotal, StockOpenCol), cyan);
    TypeInto(m_w->edtSearch, QStringLiteral("1231"));
    QCOMPARE(Shade(g(), 3, StockOpenCol + 2), green);
    TypeInto(m_w->edtSearch, QStringLiteral("1,231"));
    QVERIFY(Shade(g(), 3, StockOpenCol + 2) != green);
  }

  // The current cell is money green with its text from the left edge only
  // among the figures; on a name or unit cell it keeps its own colour.
  void currentCell() {
    run(2025, 4, true, {QStringLiteral("140501"), QStringLiteral("140502")}, {QStringLiteral("600102")}, 1);
    int item = -1, subtotal = -1;
    for (int r = StockHeadingRows; r < g()->rowCount(); ++r) {
      if (item < 0 && g()->cell(StockKindCol, r) == QStringLiteral("0")) item = r;
      if (subtotal < 0 && g()->cell(StockKindCol, r) == QStringLiteral("1")) subtotal = r;
    }
    QVERIFY(item > 0 && subtotal > 0);
    const QColor green(192, 220, 192), cyan(224, 255, 255);
    struct Case {
      int row, col;
      QColor shade;  // invalid: none of its own
      bool fromLeft;
    };
    for (const Case& c :
         {Case{item, 1, QColor(), false}, Case{item, 2, QColor(), false}, Case{subtotal, 1, cyan, false},
          Case{item, StockOpenCol, green, true}, Case{item, StockCloseCol + 2, green, true},
          Case{subtotal, StockCloseCol, green, true}}) {
      ClickCell(g(), c.row, c.col);
      QCOMPARE(g()->currentRow(), c.row);
      QCOMPARE(g()->currentColumn(), c.col);
      QCOMPARE(Shade(g(), c.row, c.col), c.shade);
      QCOMPARE(bool(Drawn(g(), c.row, c.col).displayAlignment & Qt::AlignLeft), c.fromLeft);
    }
    // By keys: from the first figure left onto the unit, and back.
    ClickCell(g(), item, StockOpenCol);
    QTest::keyClick(g(), Qt::Key_Left);
    QCOMPARE(g()->currentColumn(), 2);
    QCOMPARE(Shade(g(), item, 2), QColor());
    QCOMPARE(Shade(g(), item, StockOpenCol), QColor());
    QTest::keyClick(g(), Qt::Key_Right);
    QCOMPARE(Shade(g(), item, StockOpenCol), green);
    // A name holding the search text stays marked by the search.
    TypeInto(m_w->edtSearch, g()->cell(1, item));
    ClickCell(g(), item, 1);
    QCOMPARE(Shade(g(), item, 1), green);
    QVERIFY(!(Drawn(g(), item, 1).displayAlignment & Qt::AlignLeft));
  }

  // Lines that cannot be read: one message for the run, however many code
  // ranges it reads, and a table of only its total row.
  void unreadableLines() {
    QVERIFY(ExecSql(db(), QStringLiteral("DROP TABLE pzGL")));
    answers().clear();
    run(2025, 4, false, {QStringLiteral("140501")}, {QStringLiteral("600101")}, 0);
    QCOMPARE(answers().shown().size(), 1);
    QVERIFY(answers().last().contains(QStringLiteral("no such table: pzGL")));
    QCOMPARE(g()->rowCount(), StockHeadingRows + 1);
    QCOMPARE(g()->cell(1, StockHeadingRows), QStringLiteral("合计"));
  }

  // The ledger of the row's item on the stock or income account of its
  // group; subtotals and the unlisted group's stock side refuse.
  void drillDown() {
    run(2025, 4, true, {QStringLiteral("140501"), QStringLiteral("140502")}, {QStringLiteral("600102")}, 1);
    int cookies = -1, tea = -1, subtotal = -1;
    for (int r = StockHeadingRows; r < g()->rowCount(); ++r) {
      if (g()->cell(1, r) == QStringLiteral("饼干")) cookies = r;
      if (g()->cell(1, r) == QStringLiteral("茶叶")) tea = r;
      if (subtotal < 0 && g()->cell(StockKindCol, r) == QStringLiteral("1")) subtotal = r;
    }
    QVERIFY(cookies > 0 && tea > 0 && subtotal > 0);
    struct Case {
      int row, col;
      QString code;
    };
    for (const Case& c : {Case{cookies, StockCloseCol, QStringLiteral("140502")},
                          Case{cookies, StockSaleCol + 1, QStringLiteral("600102")},
                          Case{tea, StockSaleCol, QStringLiteral("600102")}}) {
      bool shown = false;
      onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* v) {
        shown = true;
        QVERIFY(v->chkDspSLWB->isVisible());
        QCOMPARE(v->lblZtmc->text(), QStringLiteral("账套：库存账套"));
        v->close();
      });
      DoubleClickCell(g(), c.row, c.col);
      QVERIFY(shown);
      QCOMPARE(DspMxKind, 2);
      QCOMPARE(DspMxAttribute, 4);
      QCOMPARE(DspMxAccountCode, c.code);
      QCOMPARE(DspMxAuxId, g()->cell(StockItemIdCol, c.row));
    }
    answers().clear();
    DoubleClickCell(g(), subtotal, StockCloseCol);
    QCOMPARE(answers().last(), QStringLiteral("小计行无法显示明细账！"));
    DoubleClickCell(g(), tea, StockCloseCol);
    QCOMPARE(answers().last(), QStringLiteral("无法显示！因为无法判断辅助科目需要配对哪个会计科目！"));
  }

  // The workbook holds the table as the grid shows it, laid out for print.
  void exportReadBack() {
    run(2025, 4, true, {QStringLiteral("140501"), QStringLiteral("140502")}, {QStringLiteral("600102")}, 1);
    Click(m_w->rdoGrpDot->button(1));
    Click(m_w->chkDspSumOnly);
    QTemporaryDir out;
    answers().clear();
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    const QString file = out.filePath(QStringLiteral("库存账套_2025年4月_库存、进销存表.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    KeepForCheck(file);
    {
      sheets::Workbook book;
      QVERIFY(book.open(file));
      const sheets::Worksheet* s = book.activeSheet();
      QCOMPARE(s->valueText(1, 5), QStringLiteral("库存表、进销存表"));
      QCOMPARE(s->valueText(3, 2), QStringLiteral("单位名称：澄川市百货商店"));
      QCOMPARE(s->valueText(3, 5), QStringLiteral("2025年4月."));
      QCOMPARE(s->valueText(4, 2), QStringLiteral("实物名称"));
      QCOMPARE(s->valueText(4, 3), QStringLiteral("计量单位"));
      QCOMPARE(s->valueText(4, 4), QStringLiteral("月初库存"));
      QCOMPARE(s->valueText(4, 19), QStringLiteral("月末库存"));
      QVERIFY(s->valueText(4, 22).isEmpty());
      QCOMPARE(s->valueText(5, 6), QStringLiteral("金额"));
      // Only the three subtotal rows and the total row.
      QCOMPARE(s->valueText(6, 2), QStringLiteral("小计：140501 百货"));
      QCOMPARE(s->valueText(6, 4), QStringLiteral("270"));
      QCOMPARE(s->valueText(6, 6), QStringLiteral("1600"));
      QCOMPARE(s->valueText(6, 22), QStringLiteral("√"));
      QCOMPARE(s->valueText(8, 2), QStringLiteral("小计：（未在上述分类内的实物）"));
      QCOMPARE(s->valueText(8, 15), QStringLiteral("240"));
      QCOMPARE(s->valueText(9, 2), QStringLiteral("合计"));
      QCOMPARE(s->valueText(9, 21), QStringLiteral("1759"));
      QVERIFY(s->valueText(10, 2).isEmpty());
      QCOMPARE(s->displayText(9, 20).trimmed(), QStringLiteral("5.9"));
      QCOMPARE(s->displayText(9, 21).trimmed(), QStringLiteral("1,759.00"));
    }
    // A second export to the folder replaces the file once the user agrees,
    // now with the whole table; a cancelled folder choice writes nothing.
    Click(m_w->chkDspSumOnly);
    answers().clear();
    answers().answerPath(out.path());
    answers().answerYes();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(answers().shown().join(u'\n').contains(QStringLiteral("文件已经存在")));
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    {
      sheets::Workbook book;
      QVERIFY(book.open(file));
      QCOMPARE(book.activeSheet()->valueText(6, 2), QStringLiteral("毛巾"));
      QCOMPARE(book.activeSheet()->valueText(15, 2), QStringLiteral("合计"));
    }
    answers().clear();
    answers().answerCancel();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().shown(), QStringList{QStringLiteral("请选择数据要导出的文件夹")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    // The system-data folder itself is refused.
    answers().clear();
    answers().answerPath(SysDataDir);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
  }
};

QTEST_MAIN(TstScJxc)
#include "tst_scjxc.moc"
