#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// A grid with a title row and the given data rows, one text per column.
void fill(StringGrid& g, const QList<QStringList>& rows, int cols) {
  g.setColumnCount(cols);
  g.setRowCount(int(rows.size()) + 1);
  for (int c = 0; c < cols; ++c) g.setCell(c, 0, QStringLiteral("T%1").arg(c));
  for (int r = 0; r < rows.size(); ++r) g.setRowTexts(r + 1, rows[r]);
}

QStringList column(const StringGrid& g, int col) {
  QStringList out;
  for (int r = 0; r < g.rowCount(); ++r) out << g.cell(col, r);
  return out;
}

}  // namespace

class TstMyGridUtils : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void copyToClipboard_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("shown");
    const QString before = QStringLiteral("before");
    QTest::newRow("trimmed with message")
        << QStringLiteral("  1,234.50\t") << true << QStringLiteral("1,234.50")
        << QStringList{QStringLiteral("已将当前格子的内容：1,234.50\r\r复制到剪贴板，可粘贴到需要的位置。")};
    QTest::newRow("without message") << QStringLiteral("银行存款") << false << QStringLiteral("银行存款")
                                     << QStringList{};
    QTest::newRow("blank does nothing") << QStringLiteral(" \t ") << true << before << QStringList{};
    QTest::newRow("empty does nothing") << QString() << true << before << QStringList{};
    QTest::newRow("full-width blank is kept")
        << QStringLiteral("　a") << false << QStringLiteral("　a") << QStringList{};
  }
  void copyToClipboard() {
    QFETCH(QString, text);
    QFETCH(bool, showMessage);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, shown);
    ScriptedResponder responder;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    CopyToClipboard(text, showMessage);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(responder.shown(), shown);
  }

  void insertGridRow_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QStringList>("codes");
    const QString t = QStringLiteral("T0");
    QTest::newRow("inside") << 2 << false << QStringList{t,
                                                         QStringLiteral("a"),
                                                         QString(),
                                                         QStringLiteral("b"),
                                                         QStringLiteral("c"),
                                                         QStringLiteral("d")};
    QTest::newRow("first data row") << 1 << false << QStringList{t,
                                                                 QString(),
                                                                 QStringLiteral("a"),
                                                                 QStringLiteral("b"),
                                                                 QStringLiteral("c"),
                                                                 QStringLiteral("d")};
    QTest::newRow("last row") << 4 << false
                              << QStringList{
                                     t,         QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QString(), QStringLiteral("d")};
    const QStringList appended{
        t, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QString()};
    QTest::newRow("title row appends") << 0 << true << appended;
    QTest::newRow("beyond appends") << 9 << true << appended;
    QTest::newRow("row count appends") << 5 << true << appended;
    const QStringList unchanged{t, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                QStringLiteral("d")};
    QTest::newRow("title row without append") << 0 << false << unchanged;
    QTest::newRow("beyond without append") << 9 << false << unchanged;
    QTest::newRow("negative without append") << -1 << false << unchanged;
  }
  void insertGridRow() {
    QFETCH(int, index);
    QFETCH(bool, append);
    QFETCH(QStringList, codes);
    StringGrid g;
    fill(g,
         {{QStringLiteral("a"), QStringLiteral("1")},
          {QStringLiteral("b"), QStringLiteral("2")},
          {QStringLiteral("c"), QStringLiteral("3")},
          {QStringLiteral("d"), QStringLiteral("4")}},
         2);
    InsertGridRow(&g, index, append);
    QCOMPARE(column(g, 0), codes);
    QCOMPARE(g.rowCount(), int(codes.size()));
    // The second column moved with its row.
    for (int r = 1; r < g.rowCount(); ++r) QCOMPARE(g.cell(1, r).isEmpty(), g.cell(0, r).isEmpty());
  }

  void insertedRowBecomesTheCurrentRow() {
    StringGrid g;
    fill(g, {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}}, 1);
    g.setCurrentCell(2, 0);
    InsertGridRow(&g, 2, false);
    QCOMPARE(g.currentRow(), 2);
    QCOMPARE(g.cell(0, 2), QString());
    QCOMPARE(g.cell(0, 3), QStringLiteral("b"));
  }

  void insertedRowGetsItsFixedColumnCell() {
    StringGrid g;
    g.setFixedCols(1);
    fill(g, {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("b")}}, 2);
    InsertGridRow(&g, 1, false);
    QVERIFY(g.isFixedCell(0, 1));
    QVERIFY(!(g.model()->flags(g.model()->index(1, 0)) & Qt::ItemIsEditable));
    QCOMPARE(g.cell(0, 2), QStringLiteral("1"));
  }

  void sortGridByColumn_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ordinal") << QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")}
                             << 0 << false
                             << QStringList{QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("9")};
    QTest::newRow("gbk order") << QStringList{QStringLiteral("银行"), QStringLiteral("z"),
                                              QStringLiteral("北京"), QStringLiteral("Z")}
                               << 0 << false
                               << QStringList{QStringLiteral("Z"), QStringLiteral("z"),
                                              QStringLiteral("北京"), QStringLiteral("银行")};
    const QStringList mixed{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("descending leaves it") << mixed << 0 << true << mixed;
    QTest::newRow("column past the end") << mixed << 3 << false << mixed;
    QTest::newRow("negative column") << mixed << -1 << false << mixed;
    QTest::newRow("one data row") << QStringList{QStringLiteral("x")} << 0 << false
                                  << QStringList{QStringLiteral("x")};
  }
  void sortGridByColumn() {
    QFETCH(QStringList, keys);
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    StringGrid g;
    QList<QStringList> rows;
    for (const QString& k : keys) rows.append({k, QStringLiteral("id-") + k});
    fill(g, rows, 3);
    g.setColWidth(1, 0);
    SortGridByColumn(&g, column, descending);
    QCOMPARE(g.cell(0, 0), QStringLiteral("T0"));
    for (int i = 0; i < expected.size(); ++i) {
      QCOMPARE(g.cell(0, i + 1), expected[i]);
      QCOMPARE(g.cell(1, i + 1), QStringLiteral("id-") + expected[i]);  // whole rows move, hidden columns too
    }
  }

  void sortLeavesEqualTextsAsTheSelectionSortDoes() {
    StringGrid g;
    fill(g,
         {{QStringLiteral("2"), QStringLiteral("x")},
          {QStringLiteral("2"), QStringLiteral("y")},
          {QStringLiteral("1"), QStringLiteral("z")}},
         2);
    SortGridByColumn(&g, 0, false);
    // Row 1 swaps with the smallest row; the two 2s end up in reverse order.
    QCOMPARE(column(g, 1), (QStringList{QStringLiteral("T1"), QStringLiteral("z"), QStringLiteral("y"),
                                        QStringLiteral("x")}));
  }

  void sortKeepsTitleRowsAndCurrentPosition() {
    StringGrid g;
    g.setFixedRows(2);
    fill(g, {{QStringLiteral("sub")}, {QStringLiteral("b")}, {QStringLiteral("a")}}, 1);
    g.setCurrentCell(2, 0);
    SortGridByColumn(&g, 0, false);
    QCOMPARE(column(g, 0), (QStringList{QStringLiteral("T0"), QStringLiteral("sub"), QStringLiteral("a"),
                                        QStringLiteral("b")}));
    QCOMPARE(g.currentRow(), 2);
  }

  void nullGridIsIgnored() {
    InsertGridRow(nullptr, 1, true);
    SortGridByColumn(nullptr, 0, false);
  }
};

QTEST_MAIN(TstMyGridUtils)
#include "tst_mygridutils.moc"
