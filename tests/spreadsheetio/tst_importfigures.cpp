// Figures read from import sheets: a plain figure ("1234.5") and the same
// figure written with separators or full-width digits give the same exact
// units and value, rounded on the written digits; what cannot be a figure
// is refused.

#include <QTest>
#include <cmath>

#include "foundation/AmountText.h"

class TstImportFigures : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void figures_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("written");  // the same figure in another hand
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<double>("value");
    QTest::newRow("cents") << "1234.56"
                           << "1,234.56" << 2 << qint64(123456) << 1234.56;
    QTest::newRow("fewer places") << "1234.5"
                                  << "1,234.5" << 2 << qint64(123450) << 1234.5;
    QTest::newRow("whole") << "2026"
                           << "２０２６" << 2 << qint64(202600) << 2026.0;
    QTest::newRow("negative") << "-0.07"
                              << "-０.07" << 2 << qint64(-7) << -0.07;
    QTest::newRow("negative zero") << "-0.00"
                                   << "-0,.00" << 2 << qint64(0) << 0.0;
    QTest::newRow("quantity") << "15.5"
                              << "1,5.5" << 4 << qint64(155000) << 15.5;
    QTest::newRow("no places") << "7"
                               << "7." << 0 << qint64(7) << 7.0;
    QTest::newRow("leading zeros") << "000000000000000000012.3"
                                   << "0,000000000000000000012.3" << 2 << qint64(1230) << 12.3;
    QTest::newRow("15 digits") << "9999999999999.99"
                               << "9,999,999,999,999.99" << 2 << qint64(999999999999999) << 9999999999999.99;
  }
  void figures() {
    QFETCH(QString, plain);
    QFETCH(QString, written);
    QFETCH(int, decimals);
    QFETCH(qint64, scaled);
    QFETCH(double, value);
    for (const QString& text : {plain, written}) {
      TextFigure f;
      QVERIFY2(ReadFigureText(text, decimals, &f), qPrintable(text));
      QCOMPARE(f.scaled, scaled);
      QCOMPARE(f.value, value);
      QCOMPARE(std::signbit(f.value), scaled < 0);  // a zero has no sign
    }
  }

  void refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::newRow("16 digits") << "99999999999999.99" << 2;
    QTest::newRow("16 digits of a quantity") << "100000000000.0000" << 4;
    QTest::newRow("letters") << "12a" << 2;
    QTest::newRow("two points") << "1.2.3" << 2;
  }
  void refused() {
    QFETCH(QString, text);
    QFETCH(int, decimals);
    TextFigure f;
    QVERIFY(!ReadFigureText(text, decimals, &f));
  }

  // Places beyond the kept ones round on the written digits, halves away from zero.
  void rounding() {
    TextFigure f;
    QVERIFY(ReadFigureText(QStringLiteral("2.675"), 2, &f));
    QCOMPARE(f.scaled, qint64(268));
    QVERIFY(ReadFigureText(QStringLiteral("-2.675"), 2, &f));
    QCOMPARE(f.scaled, qint64(-268));
    QCOMPARE(f.value, -2.68);
  }
};

QTEST_MAIN(TstImportFigures)
#include "tst_importfigures.moc"
