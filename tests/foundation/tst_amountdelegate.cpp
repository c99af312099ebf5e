// Figures shown with thousands separators: the text routine, and the grid
// delegate that shows it while the cell keeps what was stored or typed; and
// figures read back from the text a user or a workbook gives.

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "foundation/AmountText.h"
#include "foundation/widgets/AmountDelegate.h"
#include "foundation/widgets/StringGrid.h"

namespace {

// Reaches the option a cell is drawn with.
class ProbeDelegate : public AmountDelegate {
 public:
  using AmountDelegate::AmountDelegate;
  QStyleOptionViewItem drawn(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option;
  }
};

}  // namespace

class TstAmountDelegate : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void formatAmount_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << 2 << 0 << "0.00";
    QTest::newRow("below a thousand") << 999.5 << 2 << 0 << "999.50";
    QTest::newRow("a thousand") << 1000.0 << 2 << 0 << "1,000.00";
    QTest::newRow("millions") << 1234567.891 << 2 << 0 << "1,234,567.89";
    QTest::newRow("negative") << -1234.5 << 2 << 0 << "-1,234.50";
    QTest::newRow("negative below a thousand") << -12.0 << 2 << 0 << "-12.00";
    QTest::newRow("half a cent away from zero") << 2.675 << 2 << 0 << "2.68";
    QTest::newRow("negative half a cent") << -2.675 << 2 << 0 << "-2.68";
    QTest::newRow("rounds to a negative zero") << -0.001 << 2 << 0 << "0.00";
    QTest::newRow("carry into a new group") << 999999.996 << 2 << 0 << "1,000,000.00";
    QTest::newRow("no decimals") << 1234.5 << 0 << 0 << "1,235";
    QTest::newRow("padded to 12") << 1500.0 << 2 << 12 << "    1,500.00";
    QTest::newRow("wider than the width") << 123456789.0 << 2 << 12 << "123,456,789.00";
  }
  void formatAmount() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, width);
    QFETCH(QString, text);
    QCOMPARE(FormatAmount(value, decimals, width), text);
  }

  void formatAmountText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "1234.5"
                           << "1,234.50";
    QTest::newRow("blanks around") << " 150.25 "
                                   << "150.25";
    QTest::newRow("sign") << "+7"
                          << "7.00";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("half typed sign") << "-"
                                     << "-";
    QTest::newRow("half typed point") << "."
                                      << ".";
    QTest::newRow("text") << "摊销类"
                          << "摊销类";
    QTest::newRow("already separated") << "1,234"
                                       << "1,234";
    QTest::newRow("overflow") << "1e400"
                              << "1e400";
  }
  void formatAmountText() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(FormatAmountText(stored), shown);
  }

  // Figures typed, pasted or read from a workbook cell holding text: the
  // number a user means, or a refusal.
  void cleanAmountText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("thousands") << "1,234.56" << true << "1234.56";
    QTest::newRow("twelve thousand") << "12,000" << true << "12000";
    QTest::newRow("negative") << "-3.5" << true << "-3.5";
    QTest::newRow("pasted with a line break") << "1,234.50\r\n" << true << "1234.50";
    QTest::newRow("blanks of every kind") << QString::fromUtf8(" 1 234\t.5　\u00a0") << true << "1234.5";
    QTest::newRow("full-width digits and point") << QString::fromUtf8("１２３４．５６") << true << "1234.56";
    QTest::newRow("full-width separators and minus")
        << QString::fromUtf8("－１，２３４，５６７．８") << true << "-1234567.8";
    QTest::newRow("full-width plus") << QString::fromUtf8("＋５") << true << "+5";
    QTest::newRow("zero-width space from a paste") << QString::fromUtf8("12\u200b3") << true << "123";
    QTest::newRow("empty counts as 0") << "" << true << "";
    QTest::newRow("lone sign counts as 0") << "-" << true << "-";
    QTest::newRow("exponent") << "1E15" << false << "1E15";
    QTest::newRow("letters") << "12abc" << false << "12abc";
    QTest::newRow("currency sign") << QString::fromUtf8("￥100") << false << QString::fromUtf8("￥100");
    QTest::newRow("ideographic point is no point")
        << QString::fromUtf8("12。5") << false << QString::fromUtf8("12。5");
    QTest::newRow("two points") << "1.2.3" << false << "1.2.3";
    QTest::newRow("two signs") << "--3" << false << "--3";
    QTest::newRow("slash") << "1/2" << false << "1/2";
    QTest::newRow("sign after digits") << "12-" << false << "12-";
  }
  void cleanAmountText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, cleaned);
    QString out;
    QCOMPARE(CleanAmountText(text, &out), ok);
    QCOMPARE(out, cleaned);
  }

  // Figures the program keeps to their last decimal place, and those it
  // would change: 15 significant digits, every decimal place counted.
  void numberKeepsDigits_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("largest amount") << "9999999999999.99" << 2 << true;
    QTest::newRow("largest negative amount") << "-9999999999999.99" << 2 << true;
    QTest::newRow("14 integer digits") << "12345678901234.56" << 2 << false;
    QTest::newRow("14 integer digits, no cents") << "12345678901234" << 2 << false;
    QTest::newRow("16 digits typed for 1E15") << "1000000000000000" << 2 << false;
    QTest::newRow("rounds up past the limit") << "9999999999999.995" << 2 << false;
    QTest::newRow("rounds down inside it") << "9999999999999.994" << 2 << true;
    QTest::newRow("more decimals are rounded") << "1234567890123.456" << 2 << true;
    QTest::newRow("leading zeros") << "000000000000001.5" << 2 << true;
    QTest::newRow("zero") << "0.00" << 2 << true;
    QTest::newRow("empty") << "" << 2 << true;
    QTest::newRow("quantity at its limit") << "99999999999.9999" << 4 << true;
    QTest::newRow("quantity past it") << "100000000000" << 4 << false;
    QTest::newRow("no number") << "1E5" << 2 << false;
  }
  void numberKeepsDigits() {
    QFETCH(QString, plain);
    QFETCH(int, decimals);
    QFETCH(bool, keeps);
    QCOMPARE(NumberKeepsDigits(plain, decimals), keeps);
  }

  // Rounding on the digits as written: a half away from zero, and never by
  // way of a binary value near the number.
  void roundNumberText_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("half up") << "33.335" << 2 << true << "33.34";
    QTest::newRow("half away from zero") << "-2.675" << 2 << true << "-2.68";
    QTest::newRow("below a half") << "1.00499999999999999999" << 2 << true << "1.00";
    QTest::newRow("carry into a new place") << "9.999" << 2 << true << "10.00";
    QTest::newRow("to zero, no sign") << "-0.004" << 2 << true << "0.00";
    QTest::newRow("no integer digits") << ".5" << 2 << true << "0.50";
    QTest::newRow("leading zeros") << "+0012.3" << 2 << true << "12.30";
    QTest::newRow("four places") << "10.12345" << 4 << true << "10.1235";
    QTest::newRow("past the limit") << "12345678901234.56" << 2 << false << "12345678901234.56";
    QTest::newRow("empty stays") << "" << 2 << true << "";
  }
  void roundNumberText() {
    QFETCH(QString, plain);
    QFETCH(int, decimals);
    QFETCH(bool, ok);
    QFETCH(QString, rounded);
    QString out;
    QCOMPARE(RoundNumberText(plain, decimals, &out), ok);
    QCOMPARE(out, rounded);
  }

  // The cell keeps the typed text; only its drawing has separators.
  void gridShowsFiguresKeepsText() {
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(3);
    g.setFixedCols(1);
    g.setCell(2, 0, QStringLiteral("金额"));
    g.setCell(2, 1, QStringLiteral("1234.5"));
    auto* delegate = new ProbeDelegate(&g);
    g.setItemDelegateForColumn(2, delegate);
    g.setEditTriggers(QAbstractItemView::AllEditTriggers);
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    const QStyleOptionViewItem figure = delegate->drawn(g.model()->index(1, 2));
    QCOMPARE(figure.text, QStringLiteral("1,234.50"));
    QCOMPARE(figure.displayAlignment, Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(delegate->drawn(g.model()->index(0, 2)).text, QStringLiteral("金额"));
    g.setCellAlignment(2, 1, Qt::AlignCenter);
    QCOMPARE(delegate->drawn(g.model()->index(1, 2)).displayAlignment, Qt::AlignCenter);

    // Typing: the editor starts from the plain text, the cell gets what was
    // typed and the grid reports the edit.
    QSignalSpy edited(&g, &StringGrid::cellEdited);
    g.setFocus();
    g.setCurrentCell(2, 2);
    g.setCurrentCell(1, 2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("1234.5"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("98765.4"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(g.cell(2, 1), QStringLiteral("98765.4"));
    QVERIFY(!edited.isEmpty());
    QCOMPARE(edited.last().at(1).toInt(), 1);
    QCOMPARE(edited.last().at(2).toString(), QStringLiteral("98765.4"));
    QCOMPARE(delegate->drawn(g.model()->index(1, 2)).text, QStringLiteral("98,765.40"));

    // Painting a header cell and a figure cell goes without complaint.
    QVERIFY(!g.grab().isNull());
  }
};

QTEST_MAIN(TstAmountDelegate)
#include "tst_amountdelegate.moc"
