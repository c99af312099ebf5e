// The window that fills opening balances from a block of a workbook, driven
// as a user does: choose a workbook, tick the columns, drag a range, fill.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "platform/sheets/Workbook.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {

const QStringList kChart = {
    QStringLiteral("delete from kjkmGL"),
    QStringLiteral("delete from fzkmGL"),
    QStringLiteral("delete from yeGL"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1001','库存现金',1,True,0,0)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1122','应收账款',1,False,0,0)"),
    QStringLiteral("insert into kjkmGL (dm,mc,jc,mj,fx,sx) values ('1405','库存商品',1,True,0,4)"),
    QStringLiteral("insert into fzkmGL (id,bh,mc,sx) values (1,3,'钢材',0)"),
};

const char* const kYeColumns = "kjdm fzdm1 kjsx fzsx ncJE JE ncSL SL";

void drag(SheetRangeGrid* grid, int top, int left, int bottom, int right) {
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(top, left));
  QTest::mouseMove(grid->viewport(), grid->cellCentre(bottom, right));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(bottom, right));
}

}  // namespace

class TstXlsToGrd2YE : public TemplateSetTest {
  Q_OBJECT

  ScriptedResponder& responder() { return m_set->responder(); }
  QString m_book;

  void writeBook(const QList<QStringList>& rows) {
    sheets::Workbook book(1);
    for (int r = 0; r < rows.size(); ++r)
      for (int c = 0; c < rows[r].size(); ++c) book.sheet(0)->setText(r + 1, c + 1, rows[r][c]);
    m_book = m_set->install().dir() + QStringLiteral("/期初.xlsx");
    QVERIFY(book.saveAs(m_book));
  }
  void setParams(int mode, int month, const QString& account = {}, int attr = 0) {
    XlsToGrd2YEDbName = db();
    XlsToGrd2YEYear = 2026;
    XlsToGrd2YEMonth = month;
    XlsToGrd2YEJanuary = month == 1;
    XlsToGrd2YEMode = mode;
    XlsToGrd2YEQuantityAllowed = attr == 4 || attr == 14;
    XlsToGrd2YEAccountCode = account;
    XlsToGrd2YEAccountAttr = attr;
  }
  QStringList balances() const {
    return QueryRows(db(), QStringLiteral("select * from yeGL order by kjdm,fzdm1"), Columns(kYeColumns));
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({}));
    QVERIFY(ExecSqlBatch(db(), kChart, {}, QStringLiteral("fixture failed")));
    responder().clear();
  }
  void cleanup() {
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    dropSet();
  }

  // Account mode in March: the markers, a refused column count, then the
  // year and month openings of the one plain account.
  void accounts() {
    writeBook({{"代码", "年初", "月初"}, {"1001", "100", "120.555"}, {"1122", "5", "5"}, {"9999", "1", "1"}});
    setParams(1, 3);
    TfrmXlsToGrd2YE w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(child<QGroupBox>(&w, "grpItems")->isVisible());
    QVERIFY(!child<QCheckBox>(&w, "chkAutoAddFz")->isVisible());
    QCOMPARE(child<QCheckBox>(&w, "chkKj_Fz")->text(), QStringLiteral("会计科目代码"));

    // Filling before a workbook is chosen.
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QCOMPARE(responder().last(), QStringLiteral("请先选择一个外部的 Excel文件！"));

    responder().answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblXLS")->text(), m_book);
    QVERIFY(child<QPushButton>(&w, "btnReLoad")->isVisible());
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    QCOMPARE(grid->sheetRows(), 18);
    QCOMPARE(grid->text(2, 1), QStringLiteral("1001"));

    drag(grid, 2, 1, 4, 3);
    QCOMPARE(child<QLabel>(&w, "lblSelect")->text(), QStringLiteral("(2,1),(4,3)"));
    QVERIFY(child<QLabel>(&w, "lblHint")->isVisible());
    QCOMPARE(grid->marker(2), QString());
    QCOMPARE(grid->marker(3), QStringLiteral("**"));
    QCOMPARE(grid->marker(4), QStringLiteral("*"));

    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QVERIFY(responder().last().startsWith(QStringLiteral("划选的列数必须等于勾选的项目数")));
    QCOMPARE(balances(), QStringList());

    QTest::mouseClick(child<QCheckBox>(&w, "chkYC"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QCOMPARE(responder().last(), QStringLiteral("填入成功！\n\n你可以继续操作以便填入，或者退出。"));
    QCOMPARE(balances(), QStringList{"1001|0|0|0|100|120.56|0|0"});
    QVERIFY(XlsToGrd2YEWritten);
    QVERIFY(w.isVisible());

    // Reading the file again keeps the window going; a new showing starts unwritten.
    QTest::mouseClick(child<QPushButton>(&w, "btnReLoad"), Qt::LeftButton);
    QCOMPARE(grid->selectionText(), QString());
    QTest::mouseClick(child<QPushButton>(&w, "btnClose"), Qt::LeftButton);
    const QString title = w.windowTitle();
    QVERIFY(title.endsWith(QStringLiteral("选取电子表的局部数据填入余额表")));
    w.show();
    QVERIFY(!XlsToGrd2YEWritten);
    QCOMPARE(w.windowTitle(), title);
  }

  // Item mode in January with quantities and automatic adding; the name box
  // cannot be unticked.
  void itemsAddedAndFilled() {
    writeBook({{"钢材", "10.12345"}, {"新材", "3"}});
    setParams(2, 1, QStringLiteral("1405"), 4);
    TfrmXlsToGrd2YE w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!child<QGroupBox>(&w, "grpItems")->isVisible());
    QVERIFY(child<QWidget>(&w, "rdoGrpSL")->isVisible());
    auto* name = child<QCheckBox>(&w, "chkKj_Fz");
    QCOMPARE(name->text(), QStringLiteral("辅助科目名称"));
    name->click();
    QCOMPARE(responder().last(), QStringLiteral("辅助科目名称 必须勾选！才能知道要填入的是哪个科目！"));
    QVERIFY(name->isChecked());

    responder().answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    auto* grid = child<SheetRangeGrid>(&w, "StringGrid1");
    drag(grid, 1, 1, 2, 2);
    QCOMPARE(grid->marker(2), QStringLiteral("*"));
    QTest::mouseClick(child<QWidget>(&w, "rdoGrpSL_1"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&w, "chkAutoAddFz"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QCOMPARE(responder().last(), QStringLiteral("填入成功！\n\n你可以继续操作以便填入，或者退出。"));
    QCOMPARE(balances(), (QStringList{"1405|1|4|0|0|0|10.1235|10.1235", "1405|2|4|0|0|0|3|3"}));
    QCOMPARE(grid->marker(2), QString());
    QVERIFY(XlsToGrd2YEWritten);
  }

  // Figures as workbooks hold them, as text too: the number a user means is
  // stored to the cent, and a cell that is none, or would not keep its
  // cents, is named and nothing is written (the stored balance stays).
  void hostileFigures_data() {
    // "#" before a figure writes it as a number, "!" an error value, "=" a
    // formula; else as text.
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("stored");  // ncJE afterwards
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("填入成功！\n\n你可以继续操作以便填入，或者退出。");
    const QString refused = QStringLiteral("以下单元格不是有效的数值，无法填入！\n\n　B2：");
    QTest::newRow("thousands separators") << "1,234.56"
                                          << "1234.56" << done;
    QTest::newRow("blanks and a line break") << QString::fromUtf8(" 1 234.5\r\n") << "1234.5" << done;
    QTest::newRow("full-width digits") << QString::fromUtf8("１，２３４．５６") << "1234.56" << done;
    QTest::newRow("full-width minus") << QString::fromUtf8("－８８") << "-88" << done;
    QTest::newRow("a number cell") << "#1234.567"
                                   << "1234.57" << done;
    QTest::newRow("the largest amount") << "9,999,999,999,999.99"
                                        << "9999999999999.99" << done;
    QTest::newRow("an empty cell is 0") << ""
                                        << "0" << done;
    QTest::newRow("16 significant digits") << "12345678901234.56"
                                           << "500" << refused + "12345678901234.56";
    QTest::newRow("16 digits in a number cell") << "#12345678901234.56"
                                                << "500" << refused;
    QTest::newRow("exponent") << "1E15"
                              << "500" << refused + "1E15";
    QTest::newRow("words") << QString::fromUtf8("壹佰元") << "500" << refused + QString::fromUtf8("壹佰元");
    // A number however small is the number it is, rounded to the cent.
    QTest::newRow("a formula's residue") << "=0.1+0.2-0.3"
                                         << "0" << done;
    QTest::newRow("a tiny number") << "#0.00004"
                                   << "0" << done;
    QTest::newRow("a tiny negative number") << "#-0.000004"
                                            << "0" << done;
    QTest::newRow("a tiny number rounding up") << "#0.005"
                                               << "0.01" << done;
    // A cell holding an error value is named, never read as an empty one.
    const QString error = QStringLiteral("以下单元格无法读取，没有填入！\n\n　第2行的单元格 B2 是错误值“");
    QTest::newRow("not available") << "!#N/A"
                                   << "500" << error + QStringLiteral("#N/A”，无法读取！");
    QTest::newRow("division by zero") << "=1/0"
                                      << "500" << error + QStringLiteral("#DIV/0!”，无法读取！");
  }
  void hostileFigures() {
    QFETCH(QString, figure);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QVERIFY(ExecSql(db(), QStringLiteral("insert into yeGL ([year],[month],kjdm,ncJE,JE) values "
                                         "(2026,1,'1001',500,500)")));
    sheets::Workbook book(1);
    sheets::Worksheet* sheet = book.sheet(0);
    sheet->setText(1, 1, QStringLiteral("代码"));
    sheet->setText(2, 1, QStringLiteral("1001"));
    if (figure.startsWith(QLatin1Char('#')))
      sheet->setNumber(2, 2, figure.mid(1).toDouble());
    else if (figure.startsWith(QLatin1Char('!')))
      sheet->setValue(2, 2, sheets::Value::error(figure.mid(1)));
    else if (figure.startsWith(QLatin1Char('=')))
      sheet->setFormula(2, 2, figure);
    else if (!figure.isEmpty())
      sheet->setValue(2, 2, sheets::Value::text(figure));
    sheet->setText(3, 1, QStringLiteral("1122"));  // grey: passed over, its text never read
    sheet->setValue(3, 2, sheets::Value::text(QStringLiteral("x")));
    m_book = m_set->install().dir() + QStringLiteral("/期初.xlsx");
    QVERIFY(book.saveAs(m_book));
    setParams(1, 1);
    TfrmXlsToGrd2YE w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    responder().answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    drag(child<SheetRangeGrid>(&w, "StringGrid1"), 2, 1, 3, 2);
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QVERIFY2(responder().last().startsWith(message), qPrintable(responder().last()));
    QCOMPARE(balances(), QStringList{QStringLiteral("1001|0|0|0|") + stored + QLatin1Char('|') + stored +
                                     QStringLiteral("|0|0")});
  }

  // An item name longer than its column is refused whole, naming the cell
  // and the field; no item and no balance is written.
  void overlongItemName() {
    writeBook({{QString(51, QChar(u'长')), "3"}});
    setParams(2, 1, QStringLiteral("1405"), 4);
    TfrmXlsToGrd2YE w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    responder().answerPath(m_book);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    drag(child<SheetRangeGrid>(&w, "StringGrid1"), 1, 1, 1, 2);
    QTest::mouseClick(child<QCheckBox>(&w, "chkAutoAddFz"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QVERIFY2(responder().last().startsWith(
                 QStringLiteral("单元格 A1 的辅助科目名称太长（最多 50 个字），无法自动增加！")),
             qPrintable(responder().last()));
    QCOMPARE(QueryRows(db(), QStringLiteral("select mc from fzkmGL"), Columns("mc")), QStringList{"钢材"});
    QCOMPARE(balances(), QStringList());
  }

  // A damaged workbook: a clear message, the grid and the balances as they were.
  void damagedWorkbook() {
    setParams(1, 3);
    const QString bad = m_set->install().dir() + QStringLiteral("/坏.xlsx");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04garbage");
    f.close();
    TfrmXlsToGrd2YE w;
    w.show();
    responder().answerPath(bad);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenXLS"), Qt::LeftButton);
    QVERIFY(responder().last().startsWith(QStringLiteral("无法读取这个Excel文件：") + bad));
    QVERIFY(!child<QPushButton>(&w, "btnReLoad")->isVisible());
    QVERIFY(!child<SheetRangeGrid>(&w, "StringGrid1")->hasSheet());
    QTest::mouseClick(child<QPushButton>(&w, "btnFill"), Qt::LeftButton);
    QCOMPARE(responder().last(), QStringLiteral("请先选择一个外部的 Excel文件！"));
    QCOMPARE(balances(), QStringList());
  }
};

QTEST_MAIN(TstXlsToGrd2YE)
#include "tst_xlstogrd2ye.moc"
