// The batch fetch of account figures into a voucher: every figure kind on a
// small ledger, formulas on a figure (a negative figure keeps its sign),
// saved fetch schemes, and the window opened from voucher entry's menu,
// whose lines go after the lines already typed.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/widgets/RadioGroup.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/FillAidFixture.h"
#include "vouchers/PzSrFillAids.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/widgets/MyPzSr_FetchData.h"

using namespace fillaids;
using namespace fillaidtest;
using Fetch = TfrmPzSr_FetchData;

class TstFetchData : public QObject {
  Q_OBJECT

  LedgerFixture m_fx;

  FigureRow row(const QString& kjdm, const QString& fzdm1) {
    QList<FigureRow> rows;
    if (!ReadFigureRows(m_fx.db, QStringLiteral("2026"), QStringLiteral("3"), &rows)) return {};
    for (const FigureRow& r : rows)
      if (r.kjdm == kjdm && r.fzdm1 == fzdm1) return r;
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    ScriptedResponder r;
    QVERIFY(m_fx.make());
    OperatorName = QStringLiteral("x");
  }
  void init() {
    QVERIFY(m_fx.restore());
    OperatorRights.clear();
  }
  void cleanupTestCase() { m_fx.release(); }

  // ---------------------------------------------------------- widget-free

  // Each kind on a debit-normal account, a credit-normal one, a negative
  // item and a goods item with quantities (amount | quantity).
  void figureKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("figures");  // 1001, 2001, 1122/乙, 1405/钢材
    QTest::newRow("年初余额") << 0 << QStringList{"1000|", "800|", "-200|", "35|10"};
    QTest::newRow("本月借方") << 1 << QStringList{"100|", "|", "|", "7|2"};
    QTest::newRow("本月贷方") << 2 << QStringList{"110|", "|", "|", "|"};
    QTest::newRow("本年借方累计") << 3 << QStringList{"400|", "|", "|", "7|2"};
    QTest::newRow("本年贷方累计") << 4 << QStringList{"110|", "300|", "|", "|"};
    QTest::newRow("月末余额") << 5 << QStringList{"1290|", "1100|", "-200|", "42|12"};
    QTest::newRow("本月借方减贷方") << 6 << QStringList{"-10|", "|", "|", "7|2"};
    QTest::newRow("本月贷方减借方") << 7 << QStringList{"10|", "|", "|", "-7|-2"};
    QTest::newRow("本年借方累计减贷方累计") << 8 << QStringList{"290|", "-300|", "|", "7|2"};
    QTest::newRow("本年贷方累计减借方累计") << 9 << QStringList{"-290|", "300|", "|", "-7|-2"};
  }
  void figureKinds() {
    QFETCH(int, kind);
    QFETCH(QStringList, figures);
    const QList<QPair<QString, QString>> keys = {{"1001", "0"}, {"2001", "0"}, {"1122", "2"}, {"1405", "4"}};
    QCOMPARE(FigureKindCaptions(false).at(kind), QString::fromUtf8(QTest::currentDataTag()));
    for (int i = 0; i < keys.size(); ++i) {
      const FigureRow r = row(keys[i].first, keys[i].second);
      QCOMPARE(r.kjdm, keys[i].first);
      const Figure f = FigureOf(r, kind);
      QCOMPARE(FigureText(f.amount, 2) + QLatin1Char('|') + FigureText(f.quantity, 4), figures[i]);
    }
  }

  void queryColumns() {
    const FigureRow goods = row(QStringLiteral("1405"), QStringLiteral("4"));
    QCOMPARE(goods.kjkmmc, s("库存商品"));
    QCOMPARE(goods.fzkmmc, s("钢材"));
    QCOMPARE(goods.kjsx, QStringLiteral("4"));
    QCOMPARE(goods.kjfx, QStringLiteral("0"));
    QCOMPARE(SideText(goods.kjfx), s("借"));
    QCOMPARE(SideText(row(QStringLiteral("2001"), QStringLiteral("0")).kjfx), s("贷"));
  }

  void formulas_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("error");
    QTest::newRow("worked example") << "(A-500)*0.35+10"
                                    << "2000" << 2 << "535" << false;
    QTest::newRow("empty figure") << "(A-500)*0.35+10"
                                  << "" << 2 << "" << false;
    QTest::newRow("run of A") << "AAA*2"
                              << "21" << 2 << "42" << false;
    QTest::newRow("lower case") << "a*0.5"
                                << "3" << 2 << "1.5" << false;
    QTest::newRow("negative minus") << "1000-A"
                                    << "-500" << 2 << "1500" << false;
    QTest::newRow("times negative") << "2*A"
                                    << "-3.5" << 2 << "-7" << false;
    QTest::newRow("negative divided") << "A/4"
                                      << "-10" << 2 << "-2.5" << false;
    QTest::newRow("rounded money") << "A/3"
                                   << "100" << 2 << "33.33" << false;
    QTest::newRow("rounded quantity") << "A/3"
                                      << "100" << 4 << "33.3333" << false;
    QTest::newRow("zero result") << "A-100"
                                 << "100" << 2 << "" << false;
    QTest::newRow("division by zero") << "A/0"
                                      << "100" << 2 << "" << true;
    QTest::newRow("unbalanced") << "(A*2"
                                << "100" << 2 << "" << true;
    QTest::newRow("no formula") << "  "
                                << "100" << 2 << "" << false;
  }
  void formulas() {
    QFETCH(QString, formula);
    QFETCH(QString, source);
    QFETCH(int, decimals);
    QFETCH(QString, result);
    QFETCH(bool, error);
    const FormulaResult r = EvaluateFetchFormula(formula, source, decimals);
    QCOMPARE(r.text, result);
    QCOMPARE(!r.error.isEmpty(), error);
  }

  void formulaKeys() {
    for (QChar c : QStringLiteral("0123456789Aa+-*/()."))
      QVERIFY2(FormulaKeyAllowed(c), qPrintable(QString(c)));
    for (QChar c : QStringLiteral("Bx =,%")) QVERIFY2(!FormulaKeyAllowed(c), qPrintable(QString(c)));
    QVERIFY(!FormulaKeyAllowed(QChar(0xFF11)));  // a full-width digit
  }

  void schemeNumbers() {
    QCOMPARE(NextSchemeNumber({}), 255);
    QCOMPARE(NextSchemeNumber({255, 254, 200}), 253);
    QList<int> all;
    for (int n = 126; n <= 255; ++n) all << n;
    QCOMPARE(NextSchemeNumber(all), 0);
    all.removeOne(126);
    QCOMPARE(NextSchemeNumber(all), 126);
  }

  // Saved, listed by name, read back, renamed and deleted; a name with a
  // quote goes in as it is typed; templates (up to 125) stay apart.
  void schemeRoundTrip() {
    QVERIFY(ExecSqlBatch(m_fx.db, {QStringLiteral("insert into pzModelMcGL (bh, mc) values (3, 'template')")},
                         {}, {}));
    int first = 0, second = 0;
    QString error;
    QCOMPARE(SaveScheme(m_fx.db, s(" 工资 分摊 "), 8, 0,
                        {{"1001", "0", "A*0.35"}, {"1122", "2", "(A-500)*2"}}, &first, &error),
             SchemeSave::Saved);
    QCOMPARE(first, 255);
    QCOMPARE(SaveScheme(m_fx.db, s("O'Brien's \"plan\"; drop"), 5, 1, {{"1405", "4", "A"}}, &second, &error),
             SchemeSave::Saved);
    QCOMPARE(second, 254);
    QCOMPARE(SaveScheme(m_fx.db, s("工资 分摊"), 1, 1, {}, nullptr, &error), SchemeSave::Exists);
    QCOMPARE(SaveScheme(m_fx.db, QStringLiteral("  "), 1, 1, {}, nullptr, &error), SchemeSave::EmptyName);

    QList<FetchScheme> schemes;
    QVERIFY(ReadSchemes(m_fx.db, &schemes));
    QCOMPARE(schemes.size(), 2);
    QCOMPARE(schemes[0].mc, s("O'Brien's \"plan\"; drop"));
    QCOMPARE(schemes[0].kind, 5);
    QCOMPARE(schemes[0].side, 1);
    QCOMPARE(schemes[1].mc, s("工资 分摊"));
    QCOMPARE(schemes[1].kind, 8);
    QCOMPARE(schemes[1].side, 0);
    QList<SchemeLine> lines;
    QVERIFY(ReadSchemeLines(m_fx.db, first, &lines));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].kjdm, QStringLiteral("1122"));
    QCOMPARE(lines[1].fzdm1, QStringLiteral("2"));
    QCOMPARE(lines[1].formula, QStringLiteral("(A-500)*2"));

    QVERIFY(RenameScheme(m_fx.db, second, s("改名")));
    QVERIFY(DeleteScheme(m_fx.db, first));
    QCOMPARE(
        QueryRows(m_fx.db, QStringLiteral("select bh, mc from pzModelMcGL order by bh"), Columns("bh mc")),
        QStringList({"3|template", s("254|改名")}));
    QCOMPARE(QueryRows(m_fx.db, QStringLiteral("select bh, kjdm, zy from pzModelDyGL order by bh"),
                       Columns("bh kjdm zy")),
             QStringList({"254|1405|A"}));
  }

  void schemesFull() {
    QStringList heads;
    for (int n = 126; n <= 255; ++n)
      heads << QStringLiteral("insert into pzModelMcGL (bh, mc) values (%1, 's%1')").arg(n);
    QVERIFY(ExecSqlBatch(m_fx.db, heads, {}, {}));
    QCOMPARE(SaveScheme(m_fx.db, QStringLiteral("one more"), 5, 1, {{"1001", "0", "A"}}, nullptr, nullptr),
             SchemeSave::Full);
    QCOMPARE(QueryRows(m_fx.db, QStringLiteral("select count(*) as n from pzModelDyGL"), Columns("n")),
             QStringList{"0"});
  }

  void lineCells_data() {
    QTest::addColumn<QString>("kjsx");
    QTest::addColumn<QString>("fzsx");
    QTest::addColumn<bool>("debit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::newRow("goods debit") << "4"
                                 << "0" << true << "35"
                                 << "10"
                                 << "3.5";
    QTest::newRow("asset credit") << "14"
                                  << "" << false << "100"
                                  << "3"
                                  << "33.3333";
    QTest::newRow("foreign item") << "1"
                                  << "1" << true << "70"
                                  << "10"
                                  << "7";
    QTest::newRow("plain account") << "0"
                                   << "" << false << "35"
                                   << "10"
                                   << "0";
    QTest::newRow("goods without quantity") << "4"
                                            << "0" << true << "35"
                                            << ""
                                            << "0";
  }
  void lineCells() {
    QFETCH(QString, kjsx);
    QFETCH(QString, fzsx);
    QFETCH(bool, debit);
    QFETCH(QString, amount);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QCOMPARE(PriceText(amount, quantity, kjsx, fzsx), price);
    EntryFill f;
    f.zy = s("摘要");
    f.kjdm = QStringLiteral("1405");
    f.kjsx = kjsx;
    f.fzsx = fzsx;
    f.debit = debit;
    f.amount = amount;
    f.quantity = quantity;
    f.price = price;
    const pzsr::Line l = EntryLine(f);
    QCOMPARE(l.size(), pzsr::ColCount);
    QCOMPARE(l[debit ? pzsr::ColJfJe : pzsr::ColDfJe], amount);
    QCOMPARE(l[debit ? pzsr::ColJfDj : pzsr::ColDfDj], price);
    QCOMPARE(l[debit ? pzsr::ColJfSl : pzsr::ColDfSl], quantity);
    QVERIFY(l[debit ? pzsr::ColDfJe : pzsr::ColJfJe].isEmpty());
    QCOMPARE(l[pzsr::ColMark], QStringLiteral("*"));
    QCOMPARE(l[pzsr::ColKjsxRead], kjsx);
  }

  // Figure columns sort by value, text columns by their text.
  void sortOrder() {
    const QStringList texts{"10", "9", "", "-5", "100", "9"};
    QCOMPARE(SortOrder(texts, true), QList<int>({3, 2, 1, 5, 0, 4}));
    QCOMPARE(SortOrder(texts, false), QList<int>({2, 3, 0, 4, 1, 5}));
  }

  // ---------------------------------------------------------- the window

  // Picked rows with formulas, on the debit side, appended after a line
  // already typed; the negative figure goes through "1000-A" as 1200.
  void fetchWithFormula() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    typeLine(w, 1, s("计提"), QStringLiteral("5602002"), QStringLiteral("5"));
    QStringList before;
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      QCOMPARE(d->edtY->text(), QStringLiteral("2026"));
      QCOMPARE(d->edtM->text(), QStringLiteral("3"));
      QCOMPARE(d->cmbDataLB->currentText(), s("月末余额"));
      QCOMPARE(d->rdoGrpFX->itemIndex(), 1);
      const int cash = rowOf(g, Fetch::ColKjdm, QStringLiteral("1001"));
      const int second =
          rowOf(g, Fetch::ColKjdm, QStringLiteral("1122"), Fetch::ColFzdm1, QStringLiteral("2"));
      QVERIFY(cash > 0 && second > 0);
      before << g->cell(Fetch::ColNo, cash) << g->cell(Fetch::ColFx, second) << g->cell(Fetch::ColJe, second);
      clickBox(d->chkCalc);
      QVERIFY(d->lblGS->isVisible());
      // A formula on a row not picked is refused.
      typeIntoCell(g, cash, Fetch::ColFormula, QStringLiteral("A"));
      QVERIFY(g->cell(Fetch::ColFormula, cash).isEmpty());
      doubleClickCell(g, cash, Fetch::ColKmmc);
      doubleClickCell(g, second, Fetch::ColKmmc);
      typeIntoCell(g, cash, Fetch::ColFormula, QStringLiteral("a*0.1"));
      typeIntoCell(g, second, Fetch::ColFormula, QStringLiteral("1000-A"));
      QCOMPARE(g->cell(Fetch::ColJe2, cash), QStringLiteral("129"));
      QCOMPARE(g->cell(Fetch::ColJe2, second), QStringLiteral("1200"));
      QTest::mouseClick(d->rdoGrpFX->button(0), Qt::LeftButton, {},
                        QPoint(8, d->rdoGrpFX->button(0)->height() / 2));
      settle();
      click(d->btnWrite2PZ);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(before, QStringList({"0001", s("借"), "-200"}));
    QCOMPARE(r.shown(), QStringList({s("请先选中该行[双击该行]，才能能对其运算！"), s("填入完毕！")}));
    QCOMPARE(entryLines(w.StringGrid1),
             QStringList({s("1|计提|||5||5602002"), s("2|计提|库存现金||129||1001"),
                          s("3|计提|应收账款|乙公司|1200|0|1122")}));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColFzdm1, 3), QStringLiteral("2"));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColMark, 3), QStringLiteral("*"));
    QVERIFY(w.Modified);
    QCOMPARE(w.StringGrid1->currentRow(), w.StringGrid1->rowCount() - 1);
    QCOMPARE(w.StringGrid1->currentColumn(), int(pzsr::ColDfJe));
    w.Modified = false;
    w.close();
  }

  // Without a formula the figures of the chosen kind go in as they are, a
  // goods line with its quantity and price; a grid of one empty line takes
  // them from line 1.
  void fetchWithoutFormula() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      QVERIFY(chooseByKeys(d->cmbDataLB, s("本年借方累计")));
      const int goods = rowOf(g, Fetch::ColKjdm, QStringLiteral("1405"));
      const int cash = rowOf(g, Fetch::ColKjdm, QStringLiteral("1001"));
      QCOMPARE(g->cell(Fetch::ColJe, goods), QStringLiteral("7"));
      QCOMPARE(g->cell(Fetch::ColSl, goods), QStringLiteral("2"));
      doubleClickCell(g, goods, Fetch::ColKmmc);
      doubleClickCell(g, cash, Fetch::ColKmmc);
      doubleClickCell(g, cash, Fetch::ColKmmc);  // picked again: unpicked
      clickBox(d->chkDspOnlySel);
      QVERIFY(g->isRowHidden(cash));
      QVERIFY(!g->isRowHidden(goods));
      click(d->btnWrite2PZ);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(entryLines(w.StringGrid1), QStringList({s("1||库存商品|钢材|0|7|1405")}));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColDfSl, 1), QStringLiteral("2"));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColDfDj, 1), QStringLiteral("3.5"));
    w.Modified = false;
    w.close();
  }

  // The checks before writing, in order.
  void fetchRefusals() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      click(d->btnWrite2PZ);
      const int cash = rowOf(g, Fetch::ColKjdm, QStringLiteral("1001"));
      doubleClickCell(g, cash, Fetch::ColKmmc);
      click(d->btnSave);
      clickBox(d->chkCalc);
      click(d->btnWrite2PZ);
      typeIntoCell(g, cash, Fetch::ColFormula, QStringLiteral("A/0"));
      QVERIFY(!g->cell(Fetch::ColError, cash).isEmpty());
      click(d->btnWrite2PZ);
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(r.shown(),
             QStringList(
                 {s("没有选中任何科目！\r\r注：通过双击可以选中需要的科目"),
                  s("只有对数据进行计算的才允许保存该设置\r\r注：勾选[对数据进行四则运算]即可对数据进行计算"),
                  s("没有任何的算式对数据进行计算！\r\r注：1)在[算式]列录入四则运算式可以对数据进行计算\r　　"
                    "2)如果不需要计算，请不要勾选[对数据进行四则运算]"),
                  s("[算式]列存在错误的四则运算式，请检查！\r\r "
                    "注：[运算后数量]、[运算后金额]为红色即表示错误")}));
    QCOMPARE(entryLines(w.StringGrid1), QStringList({"1||||0|0|"}));
    w.close();
  }

  // A click on a figure title sorts by value (-200 before 42 before 400),
  // on a name title by text.
  void sortByValue() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QStringList amounts, codes;
    QList<int> codeColumn;
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      clickCell(g, 0, Fetch::ColJe);
      for (int row = 1; row < g->rowCount(); ++row) amounts << g->cell(Fetch::ColJe, row);
      clickCell(g, 0, Fetch::ColKjdm);
      for (int row = 1; row < g->rowCount(); ++row) codes << g->cell(Fetch::ColKjdm, row);
      // The code column cannot be chosen, by click or by key.
      clickCell(g, 2, Fetch::ColKjdm);
      codeColumn << g->currentColumn();
      QTest::keyClick(g, Qt::Key_Left);
      codeColumn << g->currentColumn();
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(amounts, QStringList({"-200", "1", "1", "1", "42", "100", "400", "1100", "1290"}));
    QCOMPARE(codes, QStringList({"1001", "1122", "1122", "1405", "2001", "5601001", "5601002", "5601003",
                                 "5602002"}));
    QCOMPARE(codeColumn, (QList<int>{Fetch::ColKmmc, Fetch::ColKmmc}));
    w.close();
  }

  // A scheme saved in one window and called up in the next: kind, side,
  // formulas and picks come back.
  void schemeSavedAndCalledUp() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    typeLine(w, 1, s("月末分摊"), QString(), QString());
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      QVERIFY(chooseByKeys(d->cmbDataLB, s("本年贷方累计")));
      clickBox(d->chkCalc);
      const int loans = rowOf(g, Fetch::ColKjdm, QStringLiteral("2001"));
      doubleClickCell(g, loans, Fetch::ColKmmc);
      typeIntoCell(g, loans, Fetch::ColFormula, QStringLiteral("A*0.5"));
      r.answerText(s("借款利息"));
      click(d->btnSave);
      QVERIFY(d->schemePanelExpanded());
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(r.requests().at(0).value, s("月末分摊"));
    QCOMPARE(r.shown().last(), s("保存完毕！\r\r以后可以通过双击右侧列表中的方案调出该设置。"));
    QCOMPARE(
        QueryRows(m_fx.db, QStringLiteral("select bh, mc, py, wb from pzModelMcGL"), Columns("bh mc py wb")),
        QStringList({s("255|借款利息|4|1")}));

    r.clear();
    QString je2, mark;
    int kind = -1;
    answerTool<Fetch>(&w, [&](Fetch* d) {
      StringGrid* g = d->StringGrid1;
      QTest::mouseClick(d->pnl_item, Qt::LeftButton, {}, QPoint(10, 10));
      settle();
      QVERIFY(d->schemePanelExpanded());
      QCOMPARE(d->lstMC->count(), 1);
      const QRect item = d->lstMC->visualItemRect(d->lstMC->item(0));
      QTest::mouseClick(d->lstMC->viewport(), Qt::LeftButton, {}, item.center());
      QTest::mouseDClick(d->lstMC->viewport(), Qt::LeftButton, {}, item.center());
      settle();
      kind = d->cmbDataLB->currentIndex();
      const int loans = rowOf(g, Fetch::ColKjdm, QStringLiteral("2001"));
      mark = g->cell(Fetch::ColMark, loans);
      je2 = g->cell(Fetch::ColJe2, loans);
      QVERIFY(d->chkCalc->isChecked());
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(kind, 4);
    QCOMPARE(mark, QStringLiteral("*"));
    QCOMPARE(je2, QStringLiteral("150"));
    w.Modified = false;
    w.close();
  }

  // Renaming and deleting a scheme from the panel.
  void schemeRenameDelete() {
    QVERIFY(SaveScheme(m_fx.db, QStringLiteral("old"), 5, 1, {{"1001", "0", "A"}}, nullptr, nullptr) ==
            SchemeSave::Saved);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    answerTool<Fetch>(&w, [&](Fetch* d) {
      click(d->btnRename);
      QTest::mouseClick(d->pnl_item, Qt::LeftButton, {}, QPoint(10, 10));
      settle();
      QTest::mouseClick(d->lstMC->viewport(), Qt::LeftButton, {},
                        d->lstMC->visualItemRect(d->lstMC->item(0)).center());
      settle();
      r.answerText(QStringLiteral("new"));
      click(d->btnRename);
      QCOMPARE(d->lstMC->item(0)->text().left(100).trimmed(), QStringLiteral("new"));
      r.answerYes();
      click(d->btnDel);
      QCOMPARE(d->lstMC->count(), 0);
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(r.shown(), QStringList({s("请在列表中选择一个"), s("请录入新名称："),
                                     s("确实要删除所选方案吗？"), s("删除完毕")}));
    QCOMPARE(QueryRows(m_fx.db, QStringLiteral("select count(*) as n from pzModelDyGL"), Columns("n")),
             QStringList{"0"});
    w.close();
  }

  // Another month shows that month's figures.
  void anotherMonth() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QString cash;
    answerTool<Fetch>(&w, [&](Fetch* d) {
      d->edtM->setFocus();
      d->edtM->selectAll();
      QTest::keyClicks(d->edtM, QStringLiteral("2"));
      QTest::keyClick(d->edtM, Qt::Key_Return);
      settle();
      StringGrid* g = d->StringGrid1;
      cash = g->cell(Fetch::ColJe, rowOf(g, Fetch::ColKjdm, QStringLiteral("1001")));
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemFetchData));
    QCOMPARE(cash, QStringLiteral("1300"));
    w.close();
  }
};

QTEST_MAIN(TstFetchData)
#include "tst_fetchdata.moc"
