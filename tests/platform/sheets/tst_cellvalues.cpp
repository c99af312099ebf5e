// Addresses, typed entry, values read back as text, and number formats.

#include <QTest>
#include <limits>

#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"

using namespace sheets;

// Each _data slot fills a QTest table, and the slot of the same name runs once per row of it. Each
// check goes through the free functions or the Worksheet calls of the included sheets headers.
class TstCellValues : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Column names count in base 26 with digits A to Z and no zero. So 27 is AA, 52 is AZ, 702 =
  // 26×26+26 is ZZ, and 703 = 676+26+1 is AAA. XFD (16384) is the last column; 0 and 16385 have no
  // name and give an empty string.
  void columnNames_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("A") << 1 << "A";
    QTest::newRow("Z") << 26 << "Z";
    QTest::newRow("AA") << 27 << "AA";
    QTest::newRow("AZ") << 52 << "AZ";
    QTest::newRow("BA") << 53 << "BA";
    QTest::newRow("ZZ") << 702 << "ZZ";
    QTest::newRow("AAA") << 703 << "AAA";
    QTest::newRow("XFD") << 16384 << "XFD";
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("beyond") << 16385 << "";
  }
  void columnNames() {
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(columnName(column), name);
    // The reverse mapping is checked only for real names, in both upper and lower case.
    if (!name.isEmpty()) {
      QCOMPARE(columnNumber(name), column);
      QCOMPARE(columnNumber(name.toLower()), column);
    }
  }

  // Counts include both ends. B4:L20 covers rows 4 to 20, which is 17 rows, and columns B=2 to
  // L=12, which is 11 columns. Dollar signs and letter case are dropped and reversed corners are
  // swapped. A text that is not a range gives an empty string and zero counts.
  void ranges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("cell") << "B4"
                          << "B4" << 1 << 1;
    QTest::newRow("range") << "B4:L20"
                           << "B4:L20" << 17 << 11;
    QTest::newRow("absolute") << "$A$1:$C$2"
                              << "A1:C2" << 2 << 3;
    QTest::newRow("reversed") << "C2:A1"
                              << "A1:C2" << 2 << 3;
    QTest::newRow("lower case") << "b4:l5"
                                << "B4:L5" << 2 << 11;
    QTest::newRow("whole rows") << "$1:$4"
                                << "1:4" << 4 << kMaxColumns;
    QTest::newRow("whole columns") << "A:H"
                                   << "A:H" << kMaxRows << 8;
    QTest::newRow("row zero") << "A0"
                              << "" << 0 << 0;
    QTest::newRow("junk") << "B4:"
                          << "" << 0 << 0;
    QTest::newRow("mixed ends") << "A1:3"
                                << "" << 0 << 0;
  }
  void ranges() {
    QFETCH(QString, text);
    QFETCH(QString, normal);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const CellRange r = CellRange::fromString(text);
    QCOMPARE(r.toString(), normal);
    QCOMPARE(r.rowCount(), rows);
    QCOMPARE(r.columnCount(), columns);
  }

  // What a typed text becomes, and what reading it back as text gives.
  void typedEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    const int num = int(Value::Type::Number), txt = int(Value::Type::Text), none = int(Value::Type::Empty);
    QTest::newRow("integer") << "1001" << num << "1001";
    // A leading zero keeps the entry as text, so a code like 001 is not reduced to 1.
    QTest::newRow("leading zero code") << "001" << txt << "001";
    QTest::newRow("zero") << "0" << num << "0";
    QTest::newRow("zero point five") << "0.5" << num << "0.5";
    // The apostrophe forces text and is not kept in the value; typedEntry checks that it becomes
    // the quote-prefix style instead.
    QTest::newRow("apostrophe") << "'0012" << txt << "0012";
    QTest::newRow("apostrophe number") << "'1001" << txt << "1001";
    // Thousands separators are accepted only in groups of three, so 1,234.50 is a number and 12,34
    // stays text.
    QTest::newRow("groups") << "1,234.50" << num << "1234.5";
    QTest::newRow("bad groups") << "12,34" << txt << "12,34";
    QTest::newRow("signed") << "-12.30" << num << "-12.3";
    QTest::newRow("plus") << "+7" << num << "7";
    QTest::newRow("blanks") << "  42 " << num << "42";
    QTest::newRow("exponent") << "1.5E3" << num << "1500";
    QTest::newRow("trailing point") << "5." << num << "5";
    QTest::newRow("leading point") << ".25" << num << "0.25";
    // A whole number of up to 15 digits is stored as a number. From 16 digits on, the entry stays
    // text, so long codes keep every digit.
    QTest::newRow("15 digits") << "123456789012345" << num << "123456789012345";
    QTest::newRow("16 digits") << "1234567890123456" << txt << "1234567890123456";
    QTest::newRow("19-digit code") << "1002003004005006007" << txt << "1002003004005006007";
    QTest::newRow("date text") << "2024-08-01" << txt << "2024-08-01";
    QTest::newRow("chinese date") << "2024年8月." << txt << "2024年8月.";
    // Only plain decimal forms become numbers. Percent signs, dates, a leading = and full-width
    // digits all stay text, and setText never creates a formula.
    QTest::newRow("percent") << "50%" << txt << "50%";
    QTest::newRow("formula text") << "=1+2" << txt << "=1+2";
    QTest::newRow("full-width digits") << "１２３" << txt << "１２３";
    QTest::newRow("empty") << "" << none << "";
  }
  void typedEntry() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, text);
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    // Row 3, column 2, which is B3.
    ws->setText(3, 2, typed);
    QCOMPARE(int(ws->value(3, 2).type()), type);
    QCOMPARE(ws->valueText(3, 2), text);
    QVERIFY(!ws->hasFormula(3, 2));
    // The quote-prefix flag is set exactly when the typed text began with an apostrophe, including
    // the numeric-looking '1001.
    QCOMPARE(ws->cellStyle(3, 2).quotePrefix, typed.startsWith(u'\''));
  }

  void apostropheGoesWhenANumberIsWritten() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setText(1, 1, QStringLiteral("'007"));
    QVERIFY(ws->cellStyle(1, 1).quotePrefix);
    // Writing a plain number over a quote-prefixed cell clears the flag, so the cell holds the
    // number 7 again.
    ws->setText(1, 1, QStringLiteral("7"));
    QVERIFY(!ws->cellStyle(1, 1).quotePrefix);
    QCOMPARE(ws->value(1, 1).toNumber(), 7.0);
  }

  // Clearing cells shrinks the used range to the cells that still hold a value. With only B2 left,
  // the range is B2. Formatting cell (30,30) does not widen it. Once every value is gone, the
  // range reads A1 and hasValues turns false.
  void emptyTextEmptiesAndKeepsTheUsedRange() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setText(2, 2, QStringLiteral("x"));
    ws->setText(5, 4, QStringLiteral("y"));
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("B2:D5"));
    // Writes an empty text over a 20×15 block, every cell except B2, including cells that were
    // never set.
    for (int r = 1; r <= 20; ++r)
      for (int c = 1; c <= 15; ++c)
        if (!(r == 2 && c == 2)) ws->setText(r, c, QString());
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("B2"));
    ws->setBold(CellRange(30, 30), true);  // a format alone uses nothing
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("B2"));
    ws->clearContents(CellRange::fromString(QStringLiteral("A1:Z99")));
    QCOMPARE(ws->usedRange().toString(), QStringLiteral("A1"));
    QVERIFY(!ws->hasValues());
  }

  // Numbers print with at most 15 significant digits and no trailing zeros. So 0.1+0.2 rounds to
  // 0.3, and 999999999999999 still fits in plain form. 1e15 needs 16 digits and switches to 1E+15.
  // Negative zero prints as 0.
  void numbersAsText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("50.00") << 50.0 << "50";
    QTest::newRow("0.1+0.2") << (0.1 + 0.2) << "0.3";
    QTest::newRow("negative") << -1234.5 << "-1234.5";
    QTest::newRow("cents") << 19.99 << "19.99";
    QTest::newRow("tiny") << 0.0001 << "0.0001";
    QTest::newRow("large") << 1e20 << "1E+20";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("whole") << 2026.0 << "2026";
    QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
    QTest::newRow("negative 15 digits") << -123456789012345.0 << "-123456789012345";
    QTest::newRow("16 digits") << 1e15 << "1E+15";
  }
  void numbersAsText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value), text);
  }

  // valueText gives the plain date, plus the time when there is a fraction, whatever the number
  // format. displayText applies the format. Adding 0.5 is half a day, so the time is 12:00.
  void datesAsText() {
    Workbook wb;
    Worksheet* ws = wb.sheet(0);
    ws->setNumber(1, 1, dateToSerial(QDate(2024, 8, 1)));
    ws->setNumberFormat(CellRange(1, 1), QStringLiteral("yyyy\"年\"m\"月\"d\"日\""));
    QCOMPARE(ws->valueText(1, 1), QStringLiteral("2024-08-01"));
    QCOMPARE(ws->displayText(1, 1), QStringLiteral("2024年8月1日"));
    ws->setNumber(2, 1, dateToSerial(QDate(2024, 8, 1)) + 0.5);
    ws->setNumberFormat(CellRange(2, 1), QStringLiteral("yyyy-mm-dd hh:mm"));
    QCOMPARE(ws->valueText(2, 1), QStringLiteral("2024-08-01 12:00:00"));
    QCOMPARE(ws->displayText(2, 1), QStringLiteral("2024-08-01 12:00"));
  }

  // Serial 1 is 1900-01-01, 28 February is 59 and 1 March is 61. Serial 60 is the 29 February 1900
  // that this date system counts. Each row is checked in both directions.
  void serials_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("serial");
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << 1.0;
    QTest::newRow("1900-02-28") << QDate(1900, 2, 28) << 59.0;
    QTest::newRow("1900-03-01") << QDate(1900, 3, 1) << 61.0;
    QTest::newRow("2024-08-01") << QDate(2024, 8, 1) << 45505.0;
  }
  void serials() {
    QFETCH(QDate, date);
    QFETCH(double, serial);
    QCOMPARE(dateToSerial(date), serial);
    QCOMPARE(serialToDateTime(serial).date(), date);
  }

  // Rounding is decimal, half away from zero. 2.675 shows 2.68 even though its double lies just
  // below. 999.95 to one place carries to 1,000.0 and gains a group. General shows large values
  // with six significant digits, as in 1.23457E+11. A second section formats negatives without
  // their sign, a third formats zero, and a [>=100] condition picks the first section only when it
  // is met.
  void formats_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << 1234567.891 << "#,##0.00"
                            << "1,234,567.89";
    QTest::newRow("amount negative") << -1234.5 << "#,##0.00"
                                     << "-1,234.50";
    QTest::newRow("amount small") << 0.5 << "#,##0.00"
                                  << "0.50";
    QTest::newRow("amount zero") << 0.0 << "#,##0.00"
                                 << "0.00";
    QTest::newRow("half cent up") << 2.675 << "#,##0.00"
                                  << "2.68";
    QTest::newRow("three decimals") << 1234.5 << "#,##0.000"
                                    << "1,234.500";
    QTest::newRow("four decimals") << 3.14159 << "#,##0.0000"
                                   << "3.1416";
    QTest::newRow("whole") << 1234.5 << "#,##0"
                           << "1,235";
    QTest::newRow("one decimal") << 999.95 << "#,##0.0"
                                 << "1,000.0";
    QTest::newRow("general") << 0.30000000000000004 << "General"
                             << "0.3";
    QTest::newRow("general large") << 123456789012.0 << "General"
                                   << "1.23457E+11";
    QTest::newRow("percent") << 0.125 << "0.0%"
                             << "12.5%";
    QTest::newRow("sections") << -5.0 << "#,##0.00;[Red](#,##0.00)"
                              << "(5.00)";
    QTest::newRow("zero section") << 0.0 << "0;-0;\"-\""
                                  << "-";
    QTest::newRow("literal") << 12.0 << "0\"元\""
                             << "12元";
    QTest::newRow("date") << 45505.0 << "yyyy-mm-dd"
                          << "2024-08-01";
    QTest::newRow("date short") << 45505.0 << "yyyy-m-d"
                                << "2024-8-1";
    QTest::newRow("date dots") << 45505.0 << "yyyy.mm.dd"
                               << "2024.08.01";
    QTest::newRow("date dots short") << 45505.0 << "yyyy.m.d"
                                     << "2024.8.1";
    QTest::newRow("time") << 0.75 << "h:mm"
                          << "18:00";
    QTest::newRow("builtin zh date") << 45505.0 << builtinNumberFormat(14) << "2024/8/1";
    QTest::newRow("scientific") << 12345.0 << "0.00E+00"
                                << "1.23E+04";
    QTest::newRow("text format") << 12.5 << "@"
                                 << "12.5";
    QTest::newRow("condition met") << 150.0 << "[>=100]\"大\"0;0.0"
                                   << "大150";
    QTest::newRow("condition not met") << 15.0 << "[>=100]\"大\"0;0.0"
                                       << "15.0";
    // Infinity and NaN show #NUM! under any code, including sectioned and date codes.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("inf scientific") << inf << "0.00E+00"
                                    << "#NUM!";
    QTest::newRow("minus inf engineering") << -inf << "##0.0E+0"
                                           << "#NUM!";
    QTest::newRow("nan scientific") << nan << "0.00E+00"
                                    << "#NUM!";
    QTest::newRow("nan general") << nan << "General"
                                 << "#NUM!";
    QTest::newRow("inf date") << inf << "yyyy-mm-dd"
                              << "#NUM!";
    QTest::newRow("inf sections") << -inf << "0.00;[Red](0.00);\"-\""
                                  << "#NUM!";
    // Each % multiplies by 100, so 1e305 becomes 1e313. That is past the largest double, and the
    // result shows hashes instead.
    QTest::newRow("scaled past any number") << 1e305 << "0.00E+00%%%%"
                                            << "###########";
  }
  void formats() {
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(formatValue(Value::number(value), code), shown);
  }

  // The same rule applies as for formats. 1.005 to 2 places gives 1.01 despite a binary value just
  // below 1.005, and -2.5 goes to -3. Negative places round to tens or hundreds, and 9.9999
  // carries to 10.
  void rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("negative half") << -2.5 << 0 << -3.0;
    QTest::newRow("tens") << 1234.0 << -1 << 1230.0;
    QTest::newRow("hundreds up") << 1250.0 << -2 << 1300.0;
    QTest::newRow("carry") << 9.9999 << 2 << 10.0;
    QTest::newRow("small") << 0.000123456 << 5 << 0.00012;
  }
  void rounding() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    // QCOMPARE on doubles allows a tiny relative difference, so the expected values need not match
    // bit for bit.
    QCOMPARE(roundDecimal(value, decimals), rounded);
  }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstCellValues)
#include "tst_cellvalues.moc"
