// A workbook cell as every reader of the program takes it: the range grid
// the range fills select from, the imports' sheet and the invoice wizard's
// copy of it. An error value is told apart from an empty cell in each, and
// a formula without a result (none in the file, none the engine works out)
// is named as not calculated, never as an error value of the user's; a
// number however small or large is written out in full, never in exponent
// form, and read as a figure rounded as its column rounds.

#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "foundation/AmountText.h"
#include "foundation/SheetCellText.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ImportSheet.h"
#include "spreadsheetio/ImportXlsCore.h"

namespace {

// One case a row: its cell in column B, written as "=formula", "#CODE" (an
// error value), "'text" or a number.
struct Case {
  const char* name;
  const char* cell;
  const char* text;   // the text every reader gives; for an error value its code
  bool error;         // an error value, or a formula without a result ("未计算")
  const char* cents;  // ReadFigureText at 2 places: scaled, or "-" when refused
  const char* units;  // at 4 places
};

const Case kCases[] = {
    {"not available", "#N/A", "#N/A", true, "-", "-"},
    {"division by zero", "=1/0", "#DIV/0!", true, "-", "-"},
    {"value error", "#VALUE!", "#VALUE!", true, "-", "-"},
    {"a formula's own #N/A", "=IF(1>0,#N/A,1)", "#N/A", true, "-", "-"},
    {"a formula without a result", "=VLOOKUP(A1,余额表!A:B,2,FALSE)", "未计算", true, "-", "-"},
    {"a formula's residue", "=0.1+0.2-0.3", "0.00000000000000005551", false, "0", "0"},
    {"a tiny amount", "0.00004", "0.00004", false, "0", "0"},
    {"a tiny quantity", "0.00005", "0.00005", false, "0", "1"},
    {"a tiny negative", "-0.000004", "-0.000004", false, "0", "0"},
    {"a tiny negative quantity", "-0.00005", "-0.00005", false, "0", "-1"},
    {"below what a text keeps", "4E-25", "0", false, "0", "0"},
    {"the largest amount", "9999999999999.99", "9999999999999.99", false, "999999999999999", "-"},
    {"the largest quantity", "99999999999.9999", "99999999999.9999", false, "10000000000000",
     "999999999999999"},
    {"15 digits, one place too many", "12345678901234.56", "12345678901234.6", false, "-", "-"},
    {"15 whole digits", "123456789012345", "123456789012345", false, "-", "-"},
    {"beyond 15 digits", "1E+20", "100000000000000000000", false, "-", "-"},
    {"a plain amount", "1234.5", "1234.5", false, "123450", "12345000"},
    {"text in exponent form", "'1E5", "1E5", false, "-", "-"},
};

}  // namespace

class TstCellFigures : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_book;

 private Q_SLOTS:
  void initTestCase() {
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    int row = 1;
    for (const Case& c : kCases) {
      const QString cell = QString::fromUtf8(c.cell);
      ws->setText(row, 1, QString::fromUtf8(c.name));
      if (cell.startsWith(u'='))
        QVERIFY(ws->setFormula(row, 2, cell));
      else if (cell.startsWith(u'#'))
        QVERIFY(ws->setValue(row, 2, sheets::Value::error(cell)));
      else if (cell.startsWith(u'\''))
        QVERIFY(ws->setValue(row, 2, sheets::Value::text(cell.mid(1))));
      else
        QVERIFY(ws->setNumber(row, 2, cell.toDouble()));
      ++row;
    }
    m_book = m_dir.filePath(QStringLiteral("cells.xlsx"));
    QVERIFY(book.saveAs(m_book));
  }

  void readers_data() {
    QTest::addColumn<int>("row");
    int row = 1;
    for (const Case& c : kCases) QTest::newRow(c.name) << row++;
  }
  void readers() {
    QFETCH(int, row);
    const Case& c = kCases[row - 1];
    const QString text = QString::fromUtf8(c.text);

    // The workbook engine's cell, read directly.
    sheets::Workbook book;
    QVERIFY(book.open(m_book));
    QString error;
    const QString direct = SheetCellText(*book.sheet(0), row, 2, &error);
    QCOMPARE(error, c.error ? text : QString());
    QCOMPARE(direct, c.error ? QString() : text);

    // The imports' sheet: an error value has no text, is no blank and is named.
    importsheet::Sheet sheet;
    QVERIFY(sheet.open(m_book));
    QCOMPARE(sheet.text(row, 2), c.error ? QString() : text);
    QCOMPARE(sheet.errorCode(row, 2), c.error ? text : QString());
    QVERIFY(!sheet.isBlank(row, 2));
    QCOMPARE(sheet.errorNote(row, 2).isEmpty(), !c.error);
    const bool notCalculated = text == QStringLiteral("未计算");
    if (notCalculated)
      QCOMPARE(
          sheet.errorNote(row, 2),
          QStringLiteral("单元格 B%1 的公式没有计算结果，请在电子表格程序中打开并保存后再导入！").arg(row));
    else if (c.error)
      QCOMPARE(sheet.errorNote(row, 2),
               QStringLiteral("单元格 B%1 是错误值“%2”，无法导入！").arg(row).arg(text));

    // The invoice wizard's copy shows an error value's code.
    importxls::SheetCopy copy;
    QString why;
    QVERIFY2(copy.read(m_book, &why), qPrintable(why));
    QCOMPARE(copy.text(row, 2), text);

    // The range grid shows the code and knows the cell for an error value.
    SheetRangeGrid grid;
    QVERIFY(grid.loadFile(m_book, &why));
    QCOMPARE(grid.text(row, 2), text);
    QCOMPARE(grid.errorCode(row, 2), c.error ? text : QString());
    grid.selectRange({row, 1, row, 2});
    const QList<SheetRangeRow> rows = grid.selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].firstError(2), c.error ? 1 : -1);
    if (notCalculated)
      QCOMPARE(rows[0].errorNote(1),
               QStringLiteral("第%1行的单元格 B%1 的公式没有计算结果，请在电子表格程序中打开并保存后再读取！")
                   .arg(row));
    else if (c.error)
      QCOMPARE(rows[0].errorNote(1),
               QStringLiteral("第%1行的单元格 B%1 是错误值“%2”，无法读取！").arg(row).arg(text));

    // The figure its text gives, at 2 and 4 places.
    const QString cents = QString::fromUtf8(c.cents), units = QString::fromUtf8(c.units);
    for (const auto& [places, want] : {std::pair{2, cents}, std::pair{4, units}}) {
      TextFigure f;
      const bool read = !c.error && ReadFigureText(grid.text(row, 2), places, &f);
      QVERIFY2(read == (want != QLatin1String("-")), qPrintable(QString::number(places)));
      if (read) QCOMPARE(QString::number(f.scaled), want);
    }
  }
};

QTEST_MAIN(TstCellFigures)
#include "tst_cellfigures.moc"
