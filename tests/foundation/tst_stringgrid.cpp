#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "foundation/widgets/StringGrid.h"

namespace {

// A shown 4 x 5 grid with a title row and a row-number column.
struct Grid {
  StringGrid g;
  Grid() {
    g.setColumnCount(4);
    g.setRowCount(5);
    g.setFixedCols(1);
    for (int c = 0; c < 4; ++c) g.setCell(c, 0, QStringLiteral("H%1").arg(c));
    for (int r = 1; r < 5; ++r) g.setCell(0, r, QString::number(r));
    g.resize(400, 300);
    g.show();
    if (!QTest::qWaitForWindowExposed(&g)) qWarning("grid not exposed");
  }
  QPoint centre(int col, int row) { return g.visualRect(g.model()->index(row, col)).center(); }
  // What a real double-click delivers: press, release, double-click.
  void doubleClick(int col, int row) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(col, row));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centre(col, row));
  }
};

// A shown grid of 40 lines under a title row and a total row that stay put.
struct FrozenGrid {
  StringGrid g;
  FrozenGrid() {
    g.setColumnCount(4);
    g.setRowCount(42);
    g.setFixedRows(2);
    g.setFixedCols(1);
    for (int c = 0; c < 4; ++c) g.setCell(c, 0, QStringLiteral("H%1").arg(c));
    g.setCell(1, 1, QStringLiteral("合计"));
    g.setCell(2, 1, QStringLiteral("1234"));
    for (int r = 2; r < 42; ++r) {
      g.setCell(0, r, QString::number(r - 1));
      g.setCell(1, r, QStringLiteral("line %1").arg(r - 1));
    }
    g.setFixedRowsFrozen(true);
    g.resize(400, 300);
    g.show();
    if (!QTest::qWaitForWindowExposed(&g)) qWarning("grid not exposed");
  }
  // The grid as it shows, cut to the band of its fixed rows (the scroll
  // bar beside it left out).
  QImage band() {
    QCoreApplication::processEvents();
    return g.grab().toImage().copy(0, 0, g.frameWidth() + g.viewport()->width(),
                                   g.frameWidth() + g.rowHeight(0) + g.rowHeight(1));
  }
  int firstRowShown() const { return g.indexAt(QPoint(g.columnWidth(0) + 5, 2)).row(); }
};

}  // namespace

class TstStringGrid : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cellsOutsideTheGridAreIgnored() {
    StringGrid g;
    g.setColumnCount(2);
    g.setRowCount(2);
    g.setCell(1, 1, QStringLiteral("会计"));
    g.setCell(2, 1, QStringLiteral("x"));
    g.setCell(0, 5, QStringLiteral("x"));
    g.setCell(-1, 0, QStringLiteral("x"));
    QCOMPARE(g.cell(1, 1), QStringLiteral("会计"));
    QCOMPARE(g.cell(2, 1), QString());
    QCOMPARE(g.cell(0, 5), QString());
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.columnCount(), 2);
    QVERIFY(g.rowTexts(7).isEmpty());
  }

  void qtHeadersAreHiddenAndRowZeroIsATitle() {
    StringGrid g;
    QVERIFY(g.horizontalHeader()->isHidden());
    QVERIFY(g.verticalHeader()->isHidden());
    QCOMPARE(g.fixedRows(), 1);
    g.setColumnCount(3);
    g.setRowCount(3);
    QVERIFY(g.isFixedCell(2, 0));
    QVERIFY(!g.isFixedCell(0, 1));
    QVERIFY(!(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsSelectable));
    QVERIFY(g.model()->flags(g.model()->index(1, 1)) & Qt::ItemIsEditable);
  }

  void fixedCellsFollowRowsAndColumnsAddedLater() {
    StringGrid g;
    g.setFixedCols(1);
    g.setColumnCount(2);
    g.setRowCount(2);
    g.setRowCount(4);
    g.setColumnCount(3);
    QVERIFY(!(g.model()->flags(g.model()->index(3, 0)) & Qt::ItemIsSelectable));
    QVERIFY(!(g.model()->flags(g.model()->index(0, 2)) & Qt::ItemIsSelectable));
    g.setFixedCols(0);
    QVERIFY(g.model()->flags(g.model()->index(3, 0)) & Qt::ItemIsEditable);
    g.setFixedRows(2);
    QVERIFY(!(g.model()->flags(g.model()->index(1, 2)) & Qt::ItemIsEditable));
  }

  void rowTextsRoundTrip() {
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(3);
    g.setRowTexts(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    g.setRowTexts(2,
                  {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("extra")});
    QCOMPARE(g.rowTexts(2), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    g.setRowTexts(1, {QStringLiteral("only")});
    QCOMPARE(g.rowTexts(1), (QStringList{QStringLiteral("only"), QString(), QString()}));
  }

  // A block of rows: one change signal over the block (what a view repaints
  // on), the fixed column still fixed, rows beyond the grid ignored.
  void blockOfRowsAnnouncedOnce() {
    Grid grid;
    StringGrid& g = grid.g;
    g.setEditTriggers(QAbstractItemView::AllEditTriggers);
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    g.setRowsTexts(3, {{QStringLiteral("3"), QStringLiteral("a"), QString(), QStringLiteral("c")},
                       {QStringLiteral("4"), QStringLiteral("x")},
                       {QStringLiteral("5"), QStringLiteral("beyond")}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), g.model()->index(3, 0));
    QCOMPARE(changed[0][1].toModelIndex(), g.model()->index(4, 3));
    QCOMPARE(g.rowCount(), 5);
    QCOMPARE(g.rowTexts(3), (QStringList{"3", "a", "", "c"}));
    QCOMPARE(g.rowTexts(4), (QStringList{"4", "x", "", ""}));
    QVERIFY(!(g.model()->flags(g.model()->index(3, 0)) & Qt::ItemIsEditable));
    QVERIFY(g.model()->flags(g.model()->index(3, 1)) & Qt::ItemIsEditable);
  }

  // A cell's own colour, alignment and flags stay with its text: rows
  // inserted above or put in another order take them along, a cleared row
  // loses them, and a fixed cell keeps the fixed flags.
  void cellLooksMoveWithTheirRows() {
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(4);
    g.setFixedCols(1);
    g.setCell(1, 1, QStringLiteral("a"));
    g.setCell(1, 2, QStringLiteral("b"));
    g.setCellBackground(1, 2, QBrush(Qt::red));
    g.setCellForeground(2, 2, QBrush(Qt::blue));
    g.setCellAlignment(1, 2, Qt::AlignCenter);
    g.setCellFlags(2, 2, Qt::ItemIsEnabled);
    g.setCellFlags(0, 2, Qt::ItemIsEnabled | Qt::ItemIsEditable);  // fixed: refused
    QCOMPARE(g.cellBackground(1, 1).style(), Qt::NoBrush);
    QCOMPARE(g.model()->index(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!(g.cellFlags(0, 2) & Qt::ItemIsEditable));
    QVERIFY(!(g.cellFlags(2, 2) & Qt::ItemIsEditable));
    QVERIFY(g.cellFlags(2, 1) & Qt::ItemIsEditable);

    g.insertRow(1);
    QCOMPARE(g.rowCount(), 5);
    QCOMPARE(g.cell(1, 3), QStringLiteral("b"));
    QCOMPARE(g.cellBackground(1, 3).color(), QColor(Qt::red));
    QCOMPARE(g.rowTexts(1), (QStringList{QString(), QString(), QString()}));

    g.reorderRows(1, {3, 2, 1});
    QCOMPARE(g.cell(1, 1), QStringLiteral("b"));
    QCOMPARE(g.cellBackground(1, 1).color(), QColor(Qt::red));
    QCOMPARE(g.cellForeground(2, 1).color(), QColor(Qt::blue));
    QVERIFY(!(g.cellFlags(2, 1) & Qt::ItemIsEditable));
    QCOMPARE(g.cell(1, 2), QStringLiteral("a"));
    QVERIFY(g.cellFlags(2, 3) & Qt::ItemIsEditable);

    g.setCellBackground(1, 1, QBrush());
    QCOMPARE(g.cellBackground(1, 1).style(), Qt::NoBrush);
    // A column that turns fixed and back loses the flags given to its cells.
    g.setFixedCols(3);
    g.setFixedCols(1);
    QVERIFY(g.cellFlags(2, 1) & Qt::ItemIsEditable);

    g.setCellForeground(2, 1, QBrush(Qt::blue));
    g.setRowCount(2);
    g.clearRows();
    QCOMPARE(g.cellForeground(2, 1).style(), Qt::NoBrush);
    QCOMPARE(g.cell(1, 1), QString());
    g.setCell(1, 1, QStringLiteral("x"));
    g.setCellBackground(1, 0, QBrush(Qt::red));
    g.clearContents();
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.cell(1, 1), QString());
    QCOMPARE(g.cellBackground(1, 0).style(), Qt::NoBrush);
  }

  // Code that changes one cell is told of it (the calculator recalculates
  // on it); a block of rows written at once is one change of the block.
  void oneCellChangeIsReported() {
    StringGrid g(3, 3);
    QSignalSpy changed(&g, &StringGrid::cellChanged);
    g.setCell(2, 1, QStringLiteral("5"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toInt(), 1);
    QCOMPARE(changed[0][1].toInt(), 2);
    g.setRowsTexts(1, {{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("3")}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(g.cell(0, 2), QStringLiteral("3"));
  }

  void widthZeroHidesAColumnAndKeepsItsText() {
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.setCell(2, 1, QStringLiteral("id7"));
    g.setColWidth(2, 0);
    QVERIFY(g.isColumnHidden(2));
    QCOMPARE(g.colWidth(2), 0);
    QCOMPARE(g.cell(2, 1), QStringLiteral("id7"));
    g.setColWidth(2, 90);
    QVERIFY(!g.isColumnHidden(2));
    QCOMPARE(g.colWidth(2), 90);
  }

  void clearRowsKeepsTitlesAndOneEmptyRow() {
    StringGrid g;
    g.setColumnCount(2);
    g.setRowCount(5);
    g.setFixedCols(1);
    g.setCell(1, 0, QStringLiteral("科目"));
    g.setCell(0, 1, QStringLiteral("1"));
    g.setCell(1, 1, QStringLiteral("1001"));
    g.setCell(1, 4, QStringLiteral("1002"));
    g.clearRows();
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.cell(1, 0), QStringLiteral("科目"));
    QCOMPARE(g.rowTexts(1), (QStringList{QString(), QString()}));
    QVERIFY(!(g.model()->flags(g.model()->index(1, 0)) & Qt::ItemIsSelectable));
  }

  void keyboardNeverLandsOnAFixedCell() {
    Grid t;
    t.g.setFocus();
    t.g.setCurrentCell(1, 1);
    QTest::keyClick(&t.g, Qt::Key_Up);
    QCOMPARE(t.g.currentRow(), 1);
    QTest::keyClick(&t.g, Qt::Key_Left);
    QCOMPARE(t.g.currentColumn(), 1);
    QTest::keyClick(&t.g, Qt::Key_Down);
    QTest::keyClick(&t.g, Qt::Key_Right);
    QCOMPARE(t.g.currentRow(), 2);
    QCOMPARE(t.g.currentColumn(), 2);
    QTest::keyClick(&t.g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(t.g.currentRow(), 1);
    QCOMPARE(t.g.currentColumn(), 1);
  }

  void clickOnATitleKeepsTheCurrentCellAndReportsTheClick() {
    Grid t;
    t.g.setCurrentCell(2, 2);
    QSignalSpy clicks(&t.g, &StringGrid::cellClicked);
    QTest::mouseClick(t.g.viewport(), Qt::LeftButton, {}, t.centre(3, 0));
    QCOMPARE(t.g.currentRow(), 2);
    QCOMPARE(t.g.currentColumn(), 2);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
    QCOMPARE(clicks.at(0).at(1).toInt(), 3);
    QTest::mouseClick(t.g.viewport(), Qt::LeftButton, {}, t.centre(0, 3));
    QCOMPARE(t.g.currentRow(), 2);
    QTest::mouseClick(t.g.viewport(), Qt::LeftButton, {}, t.centre(2, 3));
    QCOMPARE(t.g.currentRow(), 3);
    QCOMPARE(t.g.currentColumn(), 2);
  }

  void editingIsOffUntilTurnedOnAndNeverInATitle() {
    Grid t;
    t.doubleClick(1, 1);
    QVERIFY(!t.g.findChild<QLineEdit*>());
    t.g.setEditTriggers(QAbstractItemView::DoubleClicked);
    t.doubleClick(1, 0);
    t.doubleClick(0, 2);
    QVERIFY(!t.g.findChild<QLineEdit*>());
    t.doubleClick(1, 2);
    QVERIFY(t.g.findChild<QLineEdit*>());
  }

  void userEditIsReportedButSetCellIsNot() {
    Grid t;
    t.g.setEditTriggers(QAbstractItemView::AnyKeyPressed);
    QSignalSpy edits(&t.g, &StringGrid::cellEdited);
    t.g.setCell(2, 2, QStringLiteral("by code"));
    QCOMPARE(edits.count(), 0);
    t.g.setFocus();
    t.g.setCurrentCell(1, 2);
    QTest::keyClick(&t.g, Qt::Key_1);
    auto* editor = t.g.findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_2);
    QCOMPARE(editor->text(), QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(edits.count(), 1);
    QCOMPARE(edits.at(0).at(0).toInt(), 2);
    QCOMPARE(edits.at(0).at(1).toInt(), 1);
    QCOMPARE(edits.at(0).at(2).toString(), QStringLiteral("12"));
    QCOMPARE(t.g.cell(2, 1), QStringLiteral("12"));
  }

  // A save pressed by its shortcut leaves the editor open: the typed text
  // still reaches the cell.
  void commitEditorWritesTheOpenEditor() {
    Grid t;
    t.g.commitEditor();  // nothing open: nothing happens
    t.g.setEditTriggers(QAbstractItemView::AnyKeyPressed);
    QSignalSpy edits(&t.g, &StringGrid::cellEdited);
    t.g.setFocus();
    t.g.setCurrentCell(1, 3);
    QTest::keyClick(&t.g, Qt::Key_7);
    auto* editor = t.g.findChild<QLineEdit*>();
    QVERIFY(editor);
    QVERIFY(t.g.cell(3, 1).isEmpty());
    t.g.commitEditor();
    QCOMPARE(t.g.cell(3, 1), QStringLiteral("7"));
    QCOMPARE(edits.count(), 1);
    QVERIFY(editor->isVisible());
  }

  // Frozen fixed rows: the title and the total stay at the top whatever the
  // keys scroll to, and the lines start right under them.
  void frozenRowsStayWhileTheLinesScroll() {
    FrozenGrid t;
    QCOMPARE(t.firstRowShown(), 2);
    const QImage before = t.band();
    t.g.setFocus();
    t.g.setCurrentCell(2, 1);
    QTest::keyClick(&t.g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(t.g.currentRow(), 41);
    QVERIFY(t.firstRowShown() > 2);
    QVERIFY(t.g.viewport()->rect().contains(t.g.visualRect(t.g.currentIndex())));
    QCOMPARE(t.band(), before);
    QTest::keyClick(&t.g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(t.g.currentRow(), 2);
    QCOMPARE(t.firstRowShown(), 2);
    // A figure written into the total row shows at once.
    t.g.setCell(2, 1, QStringLiteral("99999"));
    QVERIFY(t.band() != before);
  }

  void clickOnTheFrozenBandReportsTheFixedCellAndWheelScrolls() {
    FrozenGrid t;
    t.g.setCurrentCell(5, 2);
    QSignalSpy clicks(&t.g, &StringGrid::cellClicked);
    QWidget* band = t.g.horizontalHeader()->viewport();
    const QPoint total(t.g.columnViewportPosition(2) + t.g.columnWidth(2) / 2,
                       t.g.rowHeight(0) + t.g.rowHeight(1) / 2);
    QTest::mouseClick(band, Qt::LeftButton, {}, total);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
    QCOMPARE(clicks.at(0).at(1).toInt(), 2);
    QCOMPARE(t.g.currentRow(), 5);
    QCOMPARE(t.g.currentColumn(), 2);

    const int top = t.g.verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(total), QPointF(band->mapToGlobal(total)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(band, &wheel);
    QVERIFY(t.g.verticalScrollBar()->value() > top);
    QVERIFY(t.firstRowShown() > 2);
  }

  // Frozen fixed columns stay at the left while the others scroll sideways;
  // the cell the keys move to comes out to their right, never under them;
  // a click on one reports its fixed cell.
  void frozenColumnsStayWhileTheOthersScroll() {
    StringGrid g;
    g.setColumnCount(12);
    g.setRowCount(20);
    g.setFixedCols(3);
    for (int c = 0; c < 12; ++c) {
      g.setCell(c, 0, QStringLiteral("H%1").arg(c));
      g.setColumnWidth(c, 90);
    }
    for (int r = 1; r < 20; ++r)
      for (int c = 0; c < 12; ++c) g.setCell(c, r, QStringLiteral("%1.%2").arg(r).arg(c));
    g.setFixedColsFrozen(true);
    g.resize(500, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.frozenWidth(), 270);
    auto left = [&] {
      QCoreApplication::processEvents();
      return g.grab().toImage().copy(g.frameWidth(), g.frameWidth(), g.frozenWidth(), 200);
    };
    const QImage before = left();
    g.setFocus();
    g.setCurrentCell(5, 3);
    QTest::keyClick(&g, Qt::Key_End);
    QCOMPARE(g.currentColumn(), 11);
    QVERIFY(g.horizontalScrollBar()->value() > 0);
    QVERIFY(g.visualRect(g.currentIndex()).left() >= g.frozenWidth());
    QCOMPARE(left(), before);
    QTest::keyClick(&g, Qt::Key_Home);
    QCOMPARE(g.currentColumn(), 3);
    QVERIFY(g.visualRect(g.currentIndex()).left() >= g.frozenWidth());
    QVERIFY(g.viewport()->rect().contains(g.visualRect(g.currentIndex())));

    QSignalSpy clicks(&g, &StringGrid::cellClicked);
    const QPoint onFrozen(g.frameWidth() + 135, g.frameWidth() + g.rowViewportPosition(2) + 5);
    QWidget* pane = g.childAt(onFrozen);
    QVERIFY(pane && pane != g.viewport());
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->mapFrom(&g, onFrozen));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 2);
    QCOMPARE(clicks.at(0).at(1).toInt(), 1);
    QCOMPARE(g.currentColumn(), 3);

    g.setFixedColsFrozen(false);
    QCOMPARE(g.frozenWidth(), 0);
    QCOMPARE(g.childAt(onFrozen), g.viewport());
  }

  // Where the user may, a column widens by dragging its border in the band;
  // elsewhere the band only reports clicks.
  void columnBorderDragResizes() {
    FrozenGrid t;
    QWidget* band = t.g.horizontalHeader()->viewport();
    const int border = t.g.columnViewportPosition(1) + t.g.columnWidth(1) - 1;
    const int before = t.g.columnWidth(1);
    auto drag = [&] {
      QTest::mousePress(band, Qt::LeftButton, {}, QPoint(border, 5));
      QTest::mouseMove(band, QPoint(border + 30, 5));
      QTest::mouseRelease(band, Qt::LeftButton, {}, QPoint(border + 30, 5));
    };
    drag();
    QCOMPARE(t.g.columnWidth(1), before);
    t.g.setColumnsResizable(true);
    drag();
    QVERIFY(t.g.columnWidth(1) > before + 20);
  }
};

QTEST_MAIN(TstStringGrid)
#include "tst_stringgrid.moc"
