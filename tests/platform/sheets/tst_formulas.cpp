// The formulas the engine calculates.

#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include "platform/sheets/Formula.h"
#include "platform/sheets/Workbook.h"

using namespace sheets;

// Each test writes into a fresh Workbook and reads results back through its worksheets. The
// cross-sheet rows rely on the second sheet answering to the name Sheet2.
class TstFormulas : public QObject {
  Q_OBJECT

  // H5 = 4, J5 = 10, H6 = 0, J6 = 7, I6:I9 = 1, 2, 3, "x"; B1 = "5"
  static void fill(Worksheet* ws) {
    ws->setNumber(5, 8, 4);
    ws->setNumber(5, 10, 10);
    ws->setNumber(6, 8, 0);
    ws->setNumber(6, 10, 7);
    ws->setNumber(6, 9, 1);
    ws->setNumber(7, 9, 2);
    ws->setNumber(8, 9, 3);
    // A text inside the summed range I6:I9. SUM passes over it, but I9+1 fails on it.
    ws->setText(9, 9, QStringLiteral("x"));
    // setValue stores the text as it is; setText would turn "5" into a number. The numeric-text
    // row needs a text that arithmetic still reads as 5.
    ws->setValue(1, 2, Value::text(QStringLiteral("5")));
  }

 private Q_SLOTS:
  // readable is the ok flag that valueText should report, and an error row expects empty text.
  // With the cells from fill: 10/4 = 2.5, SUM(I6:I9) = 1+2+3 with x skipped = 6, and
  // SUM(I6:I7,I8,10) = 16.
  void results_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::newRow("price") << "=if(H5<>0,J5 / H5,0)"
                           << "2.5" << true;
    QTest::newRow("price of zero quantity") << "=if(H6<>0,J6 / H6,0)"
                                            << "0" << true;
    QTest::newRow("sum") << "=sum(I6:I9)"
                         << "6" << true;
    QTest::newRow("sum halved") << "=sum(I6:I9)/2"
                                << "3" << true;
    QTest::newRow("sum of several") << "=SUM(I6:I7,I8,10)"
                                    << "16" << true;
    QTest::newRow("sum of empty") << "=SUM(Z1:Z9)"
                                  << "0" << true;
    QTest::newRow("precedence") << "=1+2*3^2"
                                << "19" << true;
    QTest::newRow("minus minus") << "=5--3"
                                 << "8" << true;
    // Unary minus binds tighter than ^, so -2^2 is (-2)^2 = 4.
    QTest::newRow("negation before power") << "=-2^2"
                                           << "4" << true;
    QTest::newRow("percent") << "=50%*H5"
                             << "2" << true;
    QTest::newRow("numeric text") << "=B1*2"
                                  << "10" << true;
    QTest::newRow("text not a number") << "=I9+1"
                                       << "" << false;
    QTest::newRow("division by zero") << "=J5/H6"
                                      << "" << false;
    QTest::newRow("error spreads") << "=SUM(J5/H6,1)"
                                   << "" << false;
    QTest::newRow("empty reference") << "=Z99"
                                     << "0" << true;
    QTest::newRow("concatenation") << "=\"共\"&H5&\"张\""
                                   << "共4张" << true;
    QTest::newRow("comparison") << "=H5>=4"
                                << "TRUE" << true;
    QTest::newRow("text comparison ignores case") << "=\"abc\"=\"ABC\""
                                                  << "TRUE" << true;
    // With no else branch, a false condition gives FALSE; H6 is 0.
    QTest::newRow("if without else") << "=IF(H6,1)"
                                     << "FALSE" << true;
    QTest::newRow("round") << "=ROUND(2.675,2)"
                           << "2.68" << true;
    QTest::newRow("round negative digits") << "=ROUND(1250,-2)"
                                           << "1300" << true;
    QTest::newRow("abs") << "=ABS(-J5)"
                         << "10" << true;
    QTest::newRow("text date") << "=TEXT(DATE(2024,8,1),\"yyyy-mm-dd\")"
                               << "2024-08-01" << true;
    QTest::newRow("text date short") << "=TEXT(DATE(2024,8,1),\"yyyy-m-d\")"
                                     << "2024-8-1" << true;
    QTest::newRow("text date dots") << "=TEXT(DATE(2024,8,1),\"yyyy.mm.dd\")"
                                    << "2024.08.01" << true;
    QTest::newRow("text date dots short") << "=TEXT(DATE(2024,8,1),\"yyyy.m.d\")"
                                          << "2024.8.1" << true;
    // An empty format code gives empty text, and the result still counts as readable.
    QTest::newRow("text empty format") << "=TEXT(DATE(2024,8,1),\"\")"
                                       << "" << true;
    // Month 13 of 2024 rolls over into January 2025.
    QTest::newRow("date overflowing month") << "=TEXT(DATE(2024,13,1),\"yyyy-mm-dd\")"
                                            << "2025-01-01" << true;
    QTest::newRow("date serial") << "=DATE(2024,8,1)"
                                 << "45505" << true;
    QTest::newRow("text number") << "=TEXT(1234.5,\"#,##0.00\")"
                                 << "1,234.50" << true;
    // The second sheet holds A1 = 10 and A2 = 20, and both the quoted and unquoted sheet names
    // reach it: 10+20 = 30.
    QTest::newRow("other sheet") << "=Sheet2!A1+'Sheet2'!A2"
                                 << "30" << true;
    QTest::newRow("unknown sheet") << "=Nope!A1"
                                   << "" << false;
    QTest::newRow("broken syntax") << "=1+"
                                   << "" << false;
    // Operators of the same rank group to the left, ^ included. So 10-2-3 = 5, 2^3^2 = 8^2 = 64
    // and 8/2*4 = 16, and & joins the three with bars.
    QTest::newRow("operators of one rank left to right") << "=10-2-3&\"|\"&2^3^2&\"|\"&8/2*4"
                                                         << "5|64|16" << true;
    // (1<2) is TRUE, and TRUE=TRUE is TRUE.
    QTest::newRow("comparisons left to right") << "=1<2=TRUE"
                                               << "TRUE" << true;
    // -+-5 is 5 and +-(-3) is 3, which makes 8. On the next row, 50%% divides by 100 twice.
    QTest::newRow("run of signs") << "=-+-5+-(-3)"
                                  << "8" << true;
    QTest::newRow("percent twice") << "=50%%"
                                   << "0.005" << true;
    // A huge place count leaves 2.675 unchanged or rounds it to 0, without overflowing. DATE with
    // a year or month that large gives an error instead.
    QTest::newRow("round to absurd places") << "=ROUND(2.675,1E300)&\"|\"&ROUND(2.675,-1E300)"
                                            << "2.675|0" << true;
    QTest::newRow("date far off the calendar") << "=DATE(1E300,1,1)"
                                               << "" << false;
    QTest::newRow("month far off the calendar") << "=DATE(2024,-1E12,1)"
                                                << "" << false;
  }
  void results() {
    QFETCH(QString, formula);
    QFETCH(QString, text);
    QFETCH(bool, readable);
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    fill(ws);
    wb.sheet(1)->setNumber(1, 1, 10);
    wb.sheet(1)->setNumber(2, 1, 20);
    // A20 lies outside every cell that fill and the second sheet set, so no formula reads its own
    // result.
    ws->setFormula(20, 1, formula);
    QVERIFY(ws->hasFormula(20, 1));
    bool ok = false;
    QCOMPARE(ws->valueText(20, 1, &ok), text);
    QCOMPARE(ok, readable);
  }

  void storedInCapitals() {
    // normalizeFormula drops the leading = and upper-cases function names and references, but not
    // quoted text or spacing. formula() returns the stored form with the = put back.
    QCOMPARE(normalizeFormula(QStringLiteral("=sum(i6:I9) / 2")), QStringLiteral("SUM(I6:I9) / 2"));
    QCOMPARE(normalizeFormula(QStringLiteral("=if(h5<>0,\"abc\",0)")), QStringLiteral("IF(H5<>0,\"abc\",0)"));
    Workbook wb;
    wb.sheet(0)->setFormula(1, 1, QStringLiteral("=sum(b1:b2)"));
    QCOMPARE(wb.sheet(0)->formula(1, 1), QStringLiteral("=SUM(B1:B2)"));
  }

  // A2 = A1*10 and A3 = A1+A2, so A3 is 1+10 = 11 at first and 2+20 = 22 after A1 changes. Typing
  // 0 over A2 removes its formula, leaving 2+0 = 2.
  void recalculatesAfterAChange() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setNumber(1, 1, 1);
    ws->setFormula(2, 1, QStringLiteral("=A1*10"));
    ws->setFormula(3, 1, QStringLiteral("=SUM(A1:A2)"));
    QCOMPARE(ws->valueText(3, 1), QStringLiteral("11"));
    ws->setNumber(1, 1, 2);
    QCOMPARE(ws->valueText(3, 1), QStringLiteral("22"));
    ws->setText(2, 1, QStringLiteral("0"));
    QVERIFY(!ws->hasFormula(2, 1));
    QCOMPARE(ws->valueText(3, 1), QStringLiteral("2"));
  }

  // A1 and B1 refer to each other. The expected 2 comes from reading the revisited A1 as 0, so B1
  // = 0+1 and A1 = 1+1.
  void circularReferenceGivesZero() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setFormula(1, 1, QStringLiteral("=B1+1"));
    ws->setFormula(1, 2, QStringLiteral("=A1+1"));
    QCOMPARE(ws->valueText(1, 1), QStringLiteral("2"));
  }

  // A_r = A_(r-1)+1 with A1 = 0, so A6000 is 5999 and depends on every cell above it. After saving
  // and reopening, setting A1 to 1 must push the change through all 6000 rows, giving 6000.
  void longChainCalculates() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.xlsx"));
    {
      Workbook wb;
      Worksheet* ws = wb.sheet(0);
      ws->setNumber(1, 1, 0);
      for (int r = 2; r <= 6000; ++r) ws->setFormula(r, 1, QStringLiteral("=A%1+1").arg(r - 1));
      QCOMPARE(ws->valueText(6000, 1), QStringLiteral("5999"));
      QVERIFY(wb.saveAs(path));
    }
    Workbook wb;
    QVERIFY(wb.open(path));
    wb.sheet(0)->setNumber(1, 1, 1);  // every cached result is stale now
    QCOMPARE(wb.sheet(0)->valueText(6000, 1), QStringLiteral("6000"));
  }

  // Deep or long formulas are calculated without deep recursion, or refused
  // with an error value past the nesting spreadsheet programs allow.
  void boundedFormulas_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");  // the value as text, or the error code
    const auto repeat = [](const char* s, int n) { return QString::fromLatin1(s).repeated(n); };
    // 9999 copies of "1+" followed by 1 make 10000 terms. An even number of minus signs (10000)
    // gives 7 back. Each % divides by 100, so 10000 of them underflow to 0.
    QTest::newRow("10,000 terms") << u'=' + repeat("1+", 9999) + u'1' << "10000";
    QTest::newRow("10,000 products") << u'=' + repeat("1*", 9999) + u'2' << "2";
    QTest::newRow("10,000 signs") << u'=' + repeat("-", 10000) + u'7' << "7";
    QTest::newRow("10,000 percent signs") << "=1" + repeat("%", 10000) << "0";
    QTest::newRow("100 parentheses") << u'=' + repeat("(", 100) + u'1' + repeat(")", 100) << "1";
    // 100 levels of parentheses are accepted. 10000 levels, whether closed or not, and 10000
    // nested ABS calls are refused with #NAME?.
    QTest::newRow("10,000 parentheses") << u'=' + repeat("(", 10000) + u'1' + repeat(")", 10000) << "#NAME?";
    QTest::newRow("10,000 unclosed parentheses") << u'=' + repeat("(", 10000) << "#NAME?";
    QTest::newRow("10,000 nested functions")
        << u'=' + repeat("ABS(", 10000) + u'1' + repeat(")", 10000) << "#NAME?";
    QTest::newRow("10,000 arguments") << "=SUM(" + repeat("1,", 9999) + "1)"
                                      << "10000";
  }
  void boundedFormulas() {
    QFETCH(QString, formula);
    QFETCH(QString, result);
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setFormula(1, 1, formula);
    const Value v = ws->value(1, 1);
    // An error is compared by its code, since valueText gives empty text for error values.
    QCOMPARE(v.isError() ? v.textValue() : ws->valueText(1, 1), result);
  }

  // Each formula refers to the next row, so no order of calculation from the
  // top helps; every figure must still come out, in a workbook read back too.
  void chainToTheNextRow() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.xlsx"));
    const int n = 5000;
    {
      Workbook wb;
      Worksheet* ws = wb.sheet(0);
      for (int r = 1; r < n; ++r) ws->setFormula(r, 1, QStringLiteral("=A%1+1").arg(r + 1));
      ws->setNumber(n, 1, 1);
      // a second chain reaching the first through ranges and another sheet
      for (int r = 1; r < n; ++r) wb.sheet(1)->setFormula(r, 1, QStringLiteral("=SUM(A%1:A%1)").arg(r + 1));
      wb.sheet(1)->setFormula(n, 1, QStringLiteral("=Sheet1!A1"));
      QCOMPARE(ws->valueText(1, 1), QString::number(n));
      QCOMPARE(wb.sheet(1)->valueText(1, 1), QString::number(n));
      QVERIFY(wb.saveAs(path));
    }
    Workbook wb;
    QVERIFY(wb.open(path));
    // With A5000 = 2, Sheet1's A1 becomes 5001, reached from Sheet2's A1 through both chains.
    // Sheet1's A2 is 2+4998 = 5000.
    wb.sheet(0)->setNumber(n, 1, 2);  // every cached result is stale now
    QCOMPARE(wb.sheet(1)->valueText(1, 1), QString::number(n + 1));
    QCOMPARE(wb.sheet(0)->valueText(2, 1), QString::number(n));
  }

  // A formula that reads a number a file holds as inf or nan gives #NUM!.
  void infiniteNumbersGiveAnError() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    // setValue stores infinity and NaN directly, which typed entry would never produce.
    ws->setValue(1, 1, Value::number(std::numeric_limits<double>::infinity()));
    ws->setValue(1, 2, Value::number(std::numeric_limits<double>::quiet_NaN()));
    // Each formula replaces the previous one in A2. Each must give #NUM!: a sum, a ROUND or DATE
    // argument, a SUM range and a negation.
    for (const char* f : {"=A1+1", "=ROUND(1,A1)", "=DATE(2024,1,B1)", "=SUM(A1:B1)", "=-B1"}) {
      ws->setFormula(2, 1, QString::fromLatin1(f));
      QCOMPARE(ws->value(2, 1).textValue(), QStringLiteral("#NUM!"));
    }
  }

  // A cell marked failed shows its text; every formula that reads it, on its
  // sheet or another, gets "#VALUE!" instead of passing over a text.
  void failedCellsFailWhatReadsThem_data() {
    QTest::addColumn<QString>("formula");
    // The test sets B1 to SUM(A1:A3), so the total-of-a-total row checks that the error passes
    // through an intermediate formula.
    QTest::newRow("a total over it") << "=SUM(A1:A3)";
    QTest::newRow("a total naming it") << "=SUM(A1,A2,A3)";
    QTest::newRow("a total of a total") << "=SUM(B1:B1)";
    QTest::newRow("arithmetic") << "=A1+A2";
    QTest::newRow("rounded") << "=ROUND(A2,2)";
    QTest::newRow("absolute") << "=ABS(A2)";
    QTest::newRow("as text") << "=TEXT(A2,\"0.00\")";
    QTest::newRow("a condition") << "=IF(A2>0,1,0)";
    QTest::newRow("from another sheet") << "=SUM(Sheet1!A1:A3)";
  }
  void failedCellsFailWhatReadsThem() {
    QFETCH(QString, formula);
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setNumber(1, 1, 100);
    // setFailedText returns true once A2 is marked. The cell keeps its text for display but counts
    // as an error for every formula that reads it.
    QVERIFY(ws->setFailedText(2, 1, QStringLiteral("函数计算出错！")));
    ws->setNumber(3, 1, 5);
    ws->setFormula(1, 2, QStringLiteral("=SUM(A1:A3)"));
    // The cross-sheet row goes on the second sheet, so it reaches A1:A3 only through Sheet1!.
    Worksheet* at = formula.contains(QLatin1String("Sheet1!")) ? wb.sheet(1) : ws;
    at->setFormula(5, 5, formula);
    QCOMPARE(at->value(5, 5).textValue(), QStringLiteral("#VALUE!"));
    QCOMPARE(ws->valueText(2, 1), QStringLiteral("函数计算出错！"));
    QVERIFY(ws->isFailed(2, 1));
    // Written again, the cell is an ordinary one.
    ws->setNumber(2, 1, 1);
    QVERIFY(!ws->isFailed(2, 1));
    QVERIFY(!at->value(5, 5).isError());
  }

  void moving_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("moved");
    // Relative parts shift by the given rows and columns, so A1+B2 moved 1 down and 2 right is
    // C2+D3. A $ fixes the row or column that follows it.
    QTest::newRow("relative") << "A1+B2" << 1 << 2 << "C2+D3";
    QTest::newRow("absolute parts") << "$A1+A$1+$A$1" << 2 << 2 << "$A3+C$1+$A$1";
    QTest::newRow("range") << "SUM(A1:A4)" << 1 << 0 << "SUM(A2:A5)";
    // A whole-column range shifts only its columns, so the 5 rows are ignored. A reference pushed
    // above row 1 becomes #REF!.
    QTest::newRow("columns") << "SUM(A:B)" << 5 << 1 << "SUM(B:C)";
    QTest::newRow("off the sheet") << "A1" << -1 << 0 << "#REF!";
    // LOG10 and the quoted "A1" look like references but are left unchanged.
    QTest::newRow("function names stay") << "LOG10(A1)" << 0 << 1 << "LOG10(B1)";
    QTest::newRow("texts stay") << "\"A1\"&A1" << 1 << 0 << "\"A1\"&A2";
  }
  void moving() {
    QFETCH(QString, formula);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, moved);
    QCOMPARE(moveFormula(formula, rows, columns), moved);
  }

  void unknownFunctionsAreNotCalculated() {
    // A formula can parse as valid yet use a function the engine does not calculate; isSupported
    // tells the two cases apart.
    const auto f = Formula::parse(QStringLiteral("VLOOKUP(A1,B1:C9,2,FALSE)"));
    QVERIFY(f->isValid());
    QVERIFY(!f->isSupported());
    QVERIFY(Formula::parse(QStringLiteral("SUM(A1:A3)"))->isSupported());
  }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstFormulas)
#include "tst_formulas.moc"
