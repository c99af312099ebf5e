// Figures shown with thousands separators: the text routine, and the grid
// delegate that shows it while the cell keeps what was stored or typed.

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
    g.item(1, 2)->setTextAlignment(Qt::AlignCenter);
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
