// Auxiliary items from a block of a workbook, driven as a user does: choose
// the workbook, pick a class, drag a block, fill. Missing names are marked
// red and added; goods take their units; every refusal comes before any
// write; "填入成功！" only when something was written.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyXlsToGrd2Fz.h"
#include "tests/spreadsheetio/ImportFixture.h"
#include "tests/support/FindControl.h"

using namespace importtest;

namespace {

void drag(SheetRangeGrid* grid, int top, int left, int bottom, int right) {
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(top, left));
  QTest::mouseMove(grid->viewport(), grid->cellCentre(bottom, right));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(bottom, right));
}

// Rows 1 to 10: a name in A, a unit in B.
QList<QStringList> Sheet() {
  return {{u("名称"), u("单位")},   {u("甲公司"), u("个")}, {u("乙公司"), u("箱")}, {u("丙公司"), u("台")},
          {u("丁公司"), QString()}, {u("戊公司"), u("件")}, {QString(), QString()}, {u("己公司"), u("套")},
          {u("丙公司"), u("台")},   {u("庚公司"), u("只")}};
}

const QString kDone = QStringLiteral("填入成功！\r\r你可以继续操作以便填入，或者退出。");

}  // namespace

class TstXlsToGrd2Fz : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  QString m_book;

  void open(TfrmXlsToGrd2Fz& w, ScriptedResponder& r) {
    XlsToFzDbName = m_fx->db;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    r.answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblXLS")->text(), m_book);
    r.clear();
  }
  void pickClass(TfrmXlsToGrd2Fz& w, int index) {
    const QByteArray name = QByteArray("rdoGrpFzLB_") + QByteArray::number(index);
    QTest::mouseClick(child<QWidget>(&w, name.constData()), Qt::LeftButton);
  }
  void fill(TfrmXlsToGrd2Fz& w) { QTest::mouseClick(child<QPushButton>(&w, "btnYES"), Qt::LeftButton); }
  QStringList items(int bh) {
    return Rows(m_fx->db,
                u("select mc, dwmc from fzkmGL where bh = ") + QString::number(bh) + u(" order by ID"));
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_book = m_fx->file(QStringLiteral("names.xlsx"));
    QVERIFY(WriteSheet(m_book, Sheet()));
  }
  void init() {
    QVERIFY(m_fx->restore());
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx, dwmc) values (7, '乙公司', 0, NULL)")));
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx, dwmc) values (7, '丁公司', 0, NULL)")));
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx, dwmc) values (3, '甲公司', 0, '包')")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  void unitsMissingMarkedAndAdded() {
    ScriptedResponder r;
    TfrmXlsToGrd2Fz w;
    open(w, r);
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    pickClass(w, 4);  // 单位
    drag(grid, 2, 1, 6, 1);
    QCOMPARE(child<QLabel>(&w, "lbl_x_y")->text(), u("(2,1),(6,1)"));
    QStringList marks;
    for (int row = 2; row <= 6; ++row) marks << grid->marker(row);
    QCOMPARE(marks, (QStringList{u("*"), QString(), u("*"), QString(), u("*")}));
    fill(w);
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(items(7), (QStringList{u("乙公司|"), u("丁公司|"), u("甲公司|"), u("丙公司|"), u("戊公司|")}));
    QVERIFY(XlsToFzWritten);
    QVERIFY(w.property("XlsToFzWritten").toBool());
    // Again: all exist now, nothing to write and no success message.
    r.clear();
    fill(w);
    QCOMPARE(r.shown(), QStringList{u("所选区域的名称，在 [单位] 中均已存在！不必再填入！")});
    QCOMPARE(Count(m_fx->db, u("fzkmGL where bh = 7")), 5);
  }

  // A name or unit holding an error value is named and nothing is added,
  // never taken as an empty cell.
  void errorCells_data() {
    QTest::addColumn<int>("cls");
    QTest::addColumn<bool>("unitOption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");  // the grid's text of the error cell
    const QString tail = u("\r\r请改正电子表后再选取。没有填入任何辅助科目。");
    QTest::newRow("a name") << 4 << false << u("第3行的单元格 A3 是错误值“#N/A”，无法读取！") + tail
                            << u("#N/A");
    QTest::newRow("a unit") << 1 << true << u("第2行的单元格 B2 是错误值“#DIV/0!”，无法读取！") + tail
                            << u("#DIV/0!");
  }
  void errorCells() {
    QFETCH(int, cls);
    QFETCH(bool, unitOption);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    ws->setText(1, 1, u("名称"));
    ws->setText(2, 1, u("庚公司"));
    ws->setFormula(2, 2, QStringLiteral("=1/0"));
    ws->setValue(3, 1, sheets::Value::error(QStringLiteral("#N/A")));
    ws->setText(4, 1, u("辛公司"));
    const QString path = m_fx->file(QStringLiteral("errors.xlsx"));
    QVERIFY(book.saveAs(path));
    const int before = Count(m_fx->db, u("fzkmGL"));
    ScriptedResponder r;
    TfrmXlsToGrd2Fz w;
    const QString names = m_book;
    m_book = path;
    open(w, r);
    m_book = names;
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    QCOMPARE(unitOption ? grid->text(2, 2) : grid->text(3, 1), shown);
    pickClass(w, cls);
    if (unitOption) QTest::mouseClick(child<QCheckBox>(&w, "chkMcUnit"), Qt::LeftButton);
    drag(grid, 2, 1, 4, unitOption ? 2 : 1);
    fill(w);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(Count(m_fx->db, u("fzkmGL")), before);
    QVERIFY(!XlsToFzWritten);
  }

  void goodsWithUnits() {
    ScriptedResponder r;
    TfrmXlsToGrd2Fz w;
    open(w, r);
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    pickClass(w, 1);  // 实物
    QTest::mouseClick(child<QCheckBox>(&w, "chkMcUnit"), Qt::LeftButton);
    drag(grid, 2, 1, 3, 2);
    fill(w);
    QCOMPARE(r.shown(), QStringList{kDone});
    // The existing item takes its unit, the missing one is added with its own.
    QCOMPARE(items(3), (QStringList{u("甲公司|个"), u("乙公司|箱")}));
    // An existing name with an empty unit writes nothing: no success message.
    r.clear();
    drag(grid, 5, 1, 5, 2);
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx) values (3, '丁公司', 0)")));
    // The lookup was read when the window showed; a new showing reads it again.
    w.hide();
    w.show();
    drag(grid, 5, 1, 5, 2);
    fill(w);
    QVERIFY(r.shown().isEmpty());
  }

  void refusals_data() {
    QTest::addColumn<int>("cls");
    QTest::addColumn<bool>("unitOption");
    QTest::addColumn<QList<int>>("block");  // top, left, bottom, right; empty: no selection
    QTest::addColumn<QString>("message");
    QTest::newRow("no selection") << 4 << false << QList<int>{}
                                  << u("至少应该选择一列，才能填入。具体含义请见界面上方的说明！");
    QTest::newRow("two columns for departments")
        << 3 << false << QList<int>{2, 1, 4, 2} << u("类别不是[实物]或[固定资产]时，只能选择一列！");
    QTest::newRow("unit option for units")
        << 4 << true << QList<int>{2, 1, 4, 1}
        << u("当勾选[有两列时为名称、计量单位]时，类别必须是[实物]或[固定资产]");
    QTest::newRow("three columns for goods")
        << 1 << true << QList<int>{2, 1, 4, 3} << u("类别是[实物]或[固定资产]时，最多只能选择两列！");
    QTest::newRow("one column with the unit option")
        << 5 << true << QList<int>{2, 1, 4, 1}
        << u("类别是[实物]或[固定资产]、\r且勾选了[有两列时为名称、计量单位]时，\r\r必须选择两列！");
    QTest::newRow("two columns without the unit option")
        << 1 << false << QList<int>{2, 1, 4, 2}
        << u("类别是[实物]或[固定资产]，且选择两列时，\r\r请勾选[有两列时为名称、计量单位]"
             "以便将第二列作为计量单位填入");
    QTest::newRow("only empty names")
        << 4 << false << QList<int>{7, 1, 7, 1}
        << u("所选区域的名称均为空（见红色标记）！无法填入辅助科目！\r请见界面上方的说明！");
    QTest::newRow("same name in rows 4 and 9")
        << 4 << false << QList<int>{2, 1, 10, 1}
        << u("所选区域的名称有重名！请检查：\r\r第4行与第9行均为：丙公司");
  }
  void refusals() {
    QFETCH(int, cls);
    QFETCH(bool, unitOption);
    QFETCH(QList<int>, block);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmXlsToGrd2Fz w;
    open(w, r);
    pickClass(w, cls);
    if (unitOption) QTest::mouseClick(child<QCheckBox>(&w, "chkMcUnit"), Qt::LeftButton);
    if (!block.isEmpty())
      drag(child<SheetRangeGrid>(&w, "StringGrid1"), block[0], block[1], block[2], block[3]);
    const QStringList before = Rows(m_fx->db, u("select bh, mc, dwmc from fzkmGL order by ID"));
    r.clear();
    fill(w);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(Rows(m_fx->db, u("select bh, mc, dwmc from fzkmGL order by ID")), before);
    QVERIFY(!XlsToFzWritten);
  }

  void orderOfFirstChecks() {
    ScriptedResponder r;
    TfrmXlsToGrd2Fz w;
    XlsToFzDbName = m_fx->db;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fill(w);
    QCOMPARE(r.last(), u("请先选择一个外部的 Excel文件！"));
    r.answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    // Releasing the mouse before a class is chosen reminds every time.
    r.clear();
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    drag(grid, 2, 1, 3, 1);
    drag(grid, 2, 1, 4, 1);
    QCOMPARE(r.shown(), (QStringList{u("请先选择要存入的辅助科目类别[单位、实物、、、]！"),
                                     u("请先选择要存入的辅助科目类别[单位、实物、、、]！")}));
    r.clear();
    fill(w);
    QCOMPARE(r.shown(), QStringList{u("请先选择要存入的辅助科目类别[单位、实物、、、]！")});
    // A workbook that cannot be read: the window keeps the one it shows, its
    // name with its sheet, as the other block windows do.
    const QString broken = m_fx->file(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no workbook");
    f.close();
    r.answerPath(broken);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblXLS")->text(), m_book);
    QCOMPARE(grid->text(2, 1), u("甲公司"));
  }
};

QTEST_MAIN(TstXlsToGrd2Fz)
#include "tst_xlstogrd2fz.moc"
