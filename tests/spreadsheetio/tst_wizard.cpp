// The invoice and statement wizard driven as a user drives it: a category,
// the fixture workbook, the header row, the mapping picked from the title
// list, the entry model and row accounts by keys, and generation; the
// vouchers against the expected CSVs. A second window restores every
// setting and, deleting the earlier lines, writes the same vouchers again.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "spreadsheetio/MyImportXLS.h"
#include "tests/spreadsheetio/WizardFixture.h"
#include "tests/support/FindControl.h"

using namespace importtest;
using namespace wizardtest;

namespace {

void clickTab(TfrmImportXLS* w, int index) {
  auto* tabs = child<QTabWidget>(w, "PageControl1");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

void clickCell(StringGrid* g, int row, int col) {
  g->scrollToCell(row, col);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualCellRect(row, col).center());
}

// Picks a title for mapping row row from the list the click drops down.
bool mapTitle(TfrmImportXLS* w, int row, const QString& title) {
  auto* grid = child<StringGrid>(w, "StrGrd_col2fld");
  auto* list = child<QComboBox>(w, "cmbXLSTitle");
  clickCell(grid, row, 3);
  if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000)) return false;
  auto* view = QApplication::activePopupWidget()->findChild<QAbstractItemView*>();
  if (!view) return false;
  const int target = list->findText(title);
  if (target < 0) return false;
  for (int i = list->currentIndex(); i < target; ++i) QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000)) return false;
  return grid->cell(3, row) == title;
}

// Chooses a list item as a user does on a closed list: a code by typing its
// start, a Chinese caption by the arrow keys.
void typeInList(TfrmImportXLS* w, const char* name, const QString& start) {
  auto* list = child<QComboBox>(w, name);
  list->setFocus();
  bool ascii = true;
  for (QChar c : start) ascii = ascii && c.unicode() < 128;
  if (ascii) {
    QTest::keyClicks(list, start);
    return;
  }
  int target = -1;
  for (int i = 0; i < list->count() && target < 0; ++i)
    if (list->itemText(i).startsWith(start)) target = i;
  for (int guard = 0; list->currentIndex() != target && guard < 100; ++guard)
    QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Types a code into a grid cell and presses Enter to write it.
void typeInCell(StringGrid* g, int row, int col, const QString& text) {
  // A click on the window makes it the active one again, as the desktop does.
  g->window()->activateWindow();
  (void)QTest::qWaitForWindowActive(g->window());
  clickCell(g, row, col);
  g->setFocus();
  QTest::keyClick(g, Qt::Key_F2);
  (void)QTest::qWaitFor([g] { return QApplication::focusWidget() && QApplication::focusWidget() != g; },
                        1000);
  QWidget* editor = QApplication::focusWidget();
  if (!editor || editor == g) return;
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);  // replaces what the cell held
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor writes its text once the key has been handled.
  (void)QTest::qWaitFor([g, row, col, text] { return g->cell(col, row) == text; }, 2000);
}

// The row grid's date column shows every date whole.
bool datesWhole(StringGrid* g) {
  for (int r = 1; r < g->rowCount(); ++r)
    if (g->colWidth(1) < g->fontMetrics().horizontalAdvance(g->cell(1, r)) + 8) return false;
  return true;
}

}  // namespace

class TstWizard : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  QString m_sales, m_purchases, m_bank;

  void setWindow(TfrmImportXLS& w) {
    w.setProperty("ImportXlsDbName", m_fx->db);
    w.setProperty("ImportXlsSetName", u("导入账套"));
    w.setProperty("ImportXlsUnitName", u("澄川市第一商贸有限公司"));
    w.setProperty("ImportXlsStartYear", 2026);
    w.setProperty("ImportXlsStartMonth", 1);
    w.setProperty("ImportXlsBookYear", 2026);
    w.setProperty("ImportXlsBookMonth", 1);
    w.setProperty("ImportXlsYear", u("2026"));
    w.setProperty("ImportXlsMonth", u("1"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

  // 第一步: category, workbook, header row and, unless restored, the mapping.
  void stepOne(TfrmImportXLS& w, ScriptedResponder& r, int category, const QString& book,
               const QString& header, const QStringList& titles) {
    clickTab(&w, 1);
    QTest::mouseClick(
        child<QWidget>(&w, (u("rdoGrp_LB_") + QString::number(category)).toLatin1().constData()),
        Qt::LeftButton);
    r.answerPath(book);
    QTest::mouseClick(child<QPushButton>(&w, "btnXLS"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblXLS")->text(), book);
    auto* edit = child<QLineEdit>(&w, "edtHeader_row");
    if (titles.isEmpty()) {
      QCOMPARE(edit->text(), header);  // restored
      return;
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, header);
    for (int i = 0; i < titles.size(); ++i)
      if (!titles.at(i).isEmpty()) QVERIFY2(mapTitle(&w, i + 1, titles.at(i)), qPrintable(titles.at(i)));
  }

  void generate(TfrmImportXLS& w, ScriptedResponder& r, bool deleteEarlier) {
    clickTab(&w, 4);
    if (deleteEarlier) {
      auto* box = child<QCheckBox>(&w, "chkDelOldPz");
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Space);
      QVERIFY(box->isChecked());
    }
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnGenPZ"), Qt::LeftButton);
    QCOMPARE(r.shown().join(u(" | ")), u("凭证生成完成！请看界面上的说明！"));
    QVERIFY(w.property("ImportXlsGenerated").toBool());
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_sales = m_fx->file(QStringLiteral("sales.xlsx"));
    m_purchases = m_fx->file(QStringLiteral("purchases.xlsx"));
    m_bank = m_fx->file(QStringLiteral("bank.xlsx"));
    QVERIFY(WriteFixtureSheet(QStringLiteral("sales_sheet.csv"), m_sales));
    QVERIFY(WriteFixtureSheet(QStringLiteral("purchases_sheet.csv"), m_purchases));
    QVERIFY(WriteFixtureSheet(QStringLiteral("bank_sheet.csv"), m_bank));
  }
  void init() {
    QVERIFY(m_fx->restore());
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx) values (1, '工行城南支行', 0)")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  void salesTwice() {
    ScriptedResponder r;
    {
      TfrmImportXLS w;
      setWindow(w);
      stepOne(w, r, 0, m_sales, u("3"),
              {u("开票日期"), u("购方名称"), u("金额"), u("税额"), u("商品名称"), u("规格型号"), u("单位"),
               u("数量"), u("备注")});
      clickTab(&w, 2);
      QCOMPARE(child<StringGrid>(&w, "StrGrd_row2km")->rowCount(), 5);  // the header and four invoices
      QVERIFY(datesWhole(child<StringGrid>(&w, "StrGrd_row2km")));
      typeInList(&w, "cmb_FL_LB1x_JF_YS", u("1122"));
      QCOMPARE(child<QLabel>(&w, "lbl_FL_LB1x_JF_YS")->text(), u("属性：单位    7"));
      typeInList(&w, "cmb_FL_LB1x_DF_SR", u("5001"));
      typeInList(&w, "cmb_FL_LB1x_DF_XX", u("2221001007"));
      typeInList(&w, "cmb_pz1genMode", u("某一列"));
      QVERIFY(child<QComboBox>(&w, "cmb_pz1genMode_Fld1")->isVisible());
      typeInList(&w, "cmb_pz1genMode_Fld1", u("购方"));
      clickTab(&w, 3);
      QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 3);
      // The set has no unit or goods items yet: nothing to pair with.
      QVERIFY(!child<QWidget>(&w, "rdoGrp_FzLB")->isEnabled());
      QVERIFY(child<QPlainTextEdit>(&w, "Memo3")->toPlainText().contains(u("故可以跳过这一步")));
      generate(w, r, false);
      QVERIFY(child<QPlainTextEdit>(&w, "Memo4")
                  ->toPlainText()
                  .contains(u("▲本次共生成 2 笔凭证，从 1 号到 2 号；")));
    }
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("sales_expected.csv"))));

    // A second window restores everything from the stored settings.
    TfrmImportXLS w;
    setWindow(w);
    stepOne(w, r, 0, m_sales, u("3"), {});
    QCOMPARE(child<QComboBox>(&w, "cmb_FL_LB1x_DF_XX")->currentText().left(20).trimmed(), u("2221001007"));
    QCOMPARE(child<QComboBox>(&w, "cmb_pz1genMode_Fld1")->currentText(), u("购方名称"));
    generate(w, r, true);
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("sales_expected.csv"))));
  }

  // The income account gets a sub-account while the wizard is open (another
  // user of the set): generation names it and writes nothing on the parent.
  void chartChangedWhileOpen() {
    ScriptedResponder r;
    TfrmImportXLS w;
    setWindow(w);
    stepOne(w, r, 0, m_sales, u("3"),
            {u("开票日期"), u("购方名称"), u("金额"), u("税额"), u("商品名称"), u("规格型号"), u("单位"),
             u("数量"), u("备注")});
    clickTab(&w, 2);
    typeInList(&w, "cmb_FL_LB1x_JF_YS", u("1122"));
    typeInList(&w, "cmb_FL_LB1x_DF_SR", u("5001"));
    typeInList(&w, "cmb_FL_LB1x_DF_XX", u("2221001007"));
    typeInList(&w, "cmb_pz1genMode", u("某一列"));
    typeInList(&w, "cmb_pz1genMode_Fld1", u("购方"));
    clickTab(&w, 3);
    QVERIFY(ExecSqlBatch(m_fx->db,
                         {u("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values "
                            "('5001001', '甲', 2, True, 3, 1, 0, False)"),
                          u("update kjkmGL set mj=False where dm='5001'")},
                         {}, u("fixture failed")));
    clickTab(&w, 4);
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnGenPZ"), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{u("以下科目不能记账，没有生成凭证：\r\r科目 5001 不是末级科目\r\r"
                                      "请到[第二步]重新选择会计科目。")});
    QVERIFY(!w.property("ImportXlsGenerated").toBool());
    QCOMPARE(VoucherLines(m_fx->db), QStringList());
  }

  void purchases() {
    ScriptedResponder r;
    TfrmImportXLS w;
    setWindow(w);
    stepOne(
        w, r, 3, m_purchases, u("1"),
        {u("开票日期"), u("销方名称"), u("金额"), u("税额"), u("货物名称"), u("规格"), u("单位"), u("数量")});
    clickTab(&w, 2);
    typeInList(&w, "cmb_FL_LB2x_JF_JX", u("2221001001"));
    typeInList(&w, "cmb_FL_LB2x_DF_YF", u("2202"));
    typeInList(&w, "cmb_pz1genMode", u("全部"));
    auto* rows = child<StringGrid>(&w, "StrGrd_row2km");
    // One account typed in the first row, carried down by Enter.
    typeInCell(rows, 1, 11, u("1405"));
    QCOMPARE(rows->cell(11, 1), u("1405"));
    QTest::keyClick(rows, Qt::Key_Return);
    QCOMPARE(rows->cell(11, 2), u("1405"));
    clickTab(&w, 3);
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 3);
    QCOMPARE(rows->cell(12, 2), u("库存商品"));  // named by the check
    generate(w, r, false);
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("purchases_expected.csv"))));
  }

  void bankStatement() {
    ScriptedResponder r;
    TfrmImportXLS w;
    setWindow(w);
    stepOne(w, r, 4, m_bank, u("1"), {u("交易日期"), u("对方户名"), u("收入金额"), u("支出金额"), u("摘要")});
    clickTab(&w, 2);
    typeInList(&w, "cmb_FL_LB3x_kjkm", u("1002"));
    QCOMPARE(child<QLabel>(&w, "lbl_FL_LB3x_kjsx")->text(), u("属性：日记账    2"));
    QVERIFY(child<QComboBox>(&w, "cmb_FL_LB3x_fzkm")->isVisible());
    // 第三步 is refused until the bank's item and every row's account are chosen.
    r.clear();
    clickTab(&w, 3);
    QCOMPARE(r.last(), u("[第二步]的银行存款的辅助科目必须选择！"));
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 2);
    typeInList(&w, "cmb_FL_LB3x_fzkm", u("工行"));
    typeInList(&w, "cmb_pz1genMode", u("每一行"));
    auto* rows = child<StringGrid>(&w, "StrGrd_row2km");
    const QStringList accounts{u("1122"), u("1122"), u("5602006"), u("5602006")};
    for (int i = 0; i < accounts.size(); ++i) typeInCell(rows, i + 1, 11, accounts.at(i));
    for (int i = 0; i < accounts.size(); ++i) QCOMPARE(rows->cell(11, i + 1), accounts.at(i));
    QVERIFY(datesWhole(rows));
    generate(w, r, false);
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("bank_expected.csv"))));
  }

  // A column holding an error value, whichever the wizard reads: refused
  // by its cell when the rows are taken, again on saving and on 开始生成,
  // and nothing is written.
  void errorValues_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("buyer") << 0 << 5 << 4 << u("#N/A")
                           << ErrorCellRefusal(u("D5"), u("#N/A"), 2, u("购方名称"));
    QTest::newRow("goods") << 0 << 4 << 5 << u("#N/A")
                           << ErrorCellRefusal(u("E4"), u("#N/A"), 1, u("商品名称"));
    QTest::newRow("date") << 0 << 6 << 3 << u("#VALUE!")
                          << ErrorCellRefusal(u("C6"), u("#VALUE!"), 3, u("开票日期"));
    QTest::newRow("spare") << 0 << 7 << 11 << u("#REF!")
                           << ErrorCellRefusal(u("K7"), u("#REF!"), 4, u("备用"));
    QTest::newRow("statement summary")
        << 4 << 3 << 5 << u("#N/A") << ErrorCellRefusal(u("E3"), u("#N/A"), 2, u("摘要"));
  }
  void errorValues() {
    QFETCH(int, category);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QString book = m_fx->file(u("error.xlsx"));
    QVERIFY(WriteFixtureWithError(category == 4 ? u("bank_sheet.csv") : u("sales_sheet.csv"), book, row,
                                  column, code));
    const int items = Count(m_fx->db, u("fzkmGL"));
    ScriptedResponder r;
    TfrmImportXLS w;
    setWindow(w);
    if (category == 4)
      stepOne(w, r, 4, book, u("1"), {u("交易日期"), u("对方户名"), u("收入金额"), u("支出金额"), u("摘要")});
    else
      stepOne(w, r, 0, book, u("3"),
              {u("开票日期"), u("购方名称"), u("金额"), u("税额"), u("商品名称"), u("规格型号"), u("单位"),
               u("数量"), u("备注")});
    auto* pages = child<QTabWidget>(&w, "PageControl1");
    r.clear();
    clickTab(&w, 2);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(pages->currentIndex(), 1);
    clickTab(&w, 4);
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnSaveSetOnly"), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{message});
    clickTab(&w, 4);
    r.clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnGenPZ"), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(!w.property("ImportXlsGenerated").toBool());
    QCOMPARE(VoucherLines(m_fx->db), QStringList());
    QCOMPARE(Count(m_fx->db, u("fzkmGL")), items);
    QCOMPARE(Count(m_fx->db, u("import_mainGL")), 0);
    QCOMPARE(Count(m_fx->db, u("import_row2kmGL")), 0);
  }

  void pageChecks() {
    ScriptedResponder r;
    TfrmImportXLS w;
    setWindow(w);
    clickTab(&w, 1);
    // A header row before any workbook: told once, the field emptied.
    auto* edit = child<QLineEdit>(&w, "edtHeader_row");
    QTest::mouseClick(child<QWidget>(&w, "rdoGrp_LB_0"), Qt::LeftButton);
    QTest::keyClicks(edit, u("3"));
    QCOMPARE(r.shown(), QStringList{u("请先选择一个外部的电子表！")});
    QVERIFY(edit->text().isEmpty());
    // Another category cannot be chosen now.
    QTest::mouseClick(child<QWidget>(&w, "rdoGrp_LB_4"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblOutputVat")->text(), u("<--选择销项(一般)"));
    r.clear();
    clickTab(&w, 2);
    QCOMPARE(r.last(), u("请先在[第一步]选择一个外部电子表！"));
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 1);
    r.answerPath(m_sales);
    QTest::mouseClick(child<QPushButton>(&w, "btnXLS"), Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, u("3"));
    QVERIFY(mapTitle(&w, 1, u("开票日期")));
    r.clear();
    clickTab(&w, 2);
    QCOMPARE(r.last(), u("[第一步]的列配比表中，\r\r[开票日期、购(销)方名称、不含税金额、税额]"
                         "\r\r必须配比对应的电子表中的列标题！"));
    // Nothing was stored by the refusals.
    QCOMPARE(Count(m_fx->db, u("import_mainGL")), 0);
  }
};

QTEST_MAIN(TstWizard)
#include "tst_wizard.moc"
