// The grid that shows a workbook's first worksheet for range selection: its
// size from the used range, the texts, selection by dragging (also after a
// column was moved), the markers, and workbooks it must refuse.

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/widgets/SheetRangeGrid.h"
#include "platform/sheets/Workbook.h"

class TstSheetRangeGrid : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  QString write(const QString& name, const std::function<void(sheets::Worksheet*)>& fill) {
    sheets::Workbook book(1);
    fill(book.sheet(0));
    const QString path = m_dir.filePath(name);
    if (!book.saveAs(path)) return {};
    return path;
  }

 private Q_SLOTS:
  // Rows: the used range's row count + 14; columns: its column count + 9,
  // at most 199; a hidden marker column after them.
  void size_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("A1:J20") << 20 << 10 << 34 << 19;
    QTest::newRow("300 columns") << 3 << 300 << 17 << 199;
    QTest::newRow("one cell") << 1 << 1 << 15 << 10;
  }
  void size() {
    QFETCH(int, lastRow);
    QFETCH(int, lastColumn);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const QString path = write(QStringLiteral("size.xlsx"), [&](sheets::Worksheet* s) {
      s->setText(1, 1, QStringLiteral("x"));
      s->setNumber(lastRow, lastColumn, 1);
    });
    SheetRangeGrid grid;
    QString error;
    QVERIFY2(grid.loadFile(path, &error), qPrintable(error));
    QCOMPARE(grid.sheetRows(), rows);
    QCOMPARE(grid.sheetColumns(), columns);
    QVERIFY(grid.isColumnHidden(columns));
    QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("1"));
  }

  // Texts are trimmed values; a drag selects a rectangle in the columns as
  // they are shown, after one was moved next to the names.
  void dragSelectsShownColumns() {
    const QString path = write(QStringLiteral("drag.xlsx"), [](sheets::Worksheet* s) {
      s->setText(1, 1, QStringLiteral(" 钢材 "));
      s->setNumber(1, 2, 12.5);
      s->setText(1, 3, QStringLiteral("1,200"));
      s->setText(2, 1, QStringLiteral("铜材"));
      s->setNumber(2, 3, 7);
    });
    SheetRangeGrid grid;
    grid.resize(900, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QString error;
    QVERIFY(grid.loadFile(path, &error));
    QCOMPARE(grid.text(1, 1), QStringLiteral("钢材"));
    QCOMPARE(grid.text(1, 2), QStringLiteral("12.5"));
    QCOMPARE(grid.selectionText(), QString());

    // Column 3 dragged to the second place.
    grid.horizontalHeader()->moveSection(2, 1);
    QCOMPARE(grid.text(2, 2), QStringLiteral("7"));

    QSignalSpy started(&grid, &SheetRangeGrid::selectionStarted);
    QSignalSpy made(&grid, &SheetRangeGrid::selectionMade);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, grid.cellCentre(1, 1));
    QTest::mouseMove(grid.viewport(), grid.cellCentre(2, 2));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.cellCentre(2, 2));
    QCOMPARE(started.count(), 1);
    QCOMPARE(made.count(), 1);
    QCOMPARE(grid.selectionText(), QStringLiteral("(1,1),(2,2)"));

    // Shift and an arrow key widen it.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(grid.selectionText(), QStringLiteral("(1,1),(2,3)"));
    QCOMPARE(made.count(), 2);

    grid.setMarker(2, QStringLiteral("*"));
    grid.paintCell(2, 1, Qt::red);
    QCOMPARE(grid.marker(2), QStringLiteral("*"));
    grid.clearMarkers();
    QCOMPARE(grid.marker(2), QString());
    QCOMPARE(grid.item(1, 0)->background(), QBrush());

    // Reading the file again puts the columns back in their places.
    QVERIFY(grid.loadFile(path, &error));
    QCOMPARE(grid.text(1, 2), QStringLiteral("12.5"));
    QCOMPARE(grid.selectionText(), QString());
  }

  // Files it cannot or must not read: an error, and the grid as it was.
  void refusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("missing") << "missing";
    QTest::newRow("too many rows") << "rows";
  }
  void refusals() {
    QFETCH(QString, kind);
    const QString good =
        write(QStringLiteral("good.xlsx"), [](sheets::Worksheet* s) { s->setText(1, 1, "a"); });
    QString path = m_dir.filePath(QStringLiteral("bad.xlsx"));
    if (kind == QLatin1String("damaged")) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("PK\x03\x04", 4) + QByteArray("not really a workbook"));
    } else if (kind == QLatin1String("rows")) {
      path = write(QStringLiteral("rows.xlsx"), [](sheets::Worksheet* s) {
        s->setText(1, 1, QStringLiteral("a"));
        s->setNumber(SheetRangeGrid::kMaxSheetRows, 1, 1);
      });
    }
    SheetRangeGrid grid;
    QString error;
    QVERIFY(grid.loadFile(good, &error));
    QVERIFY(!grid.loadFile(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(grid.fileName(), good);
    QCOMPARE(grid.sheetRows(), 15);
    QCOMPARE(grid.text(1, 1), QStringLiteral("a"));
  }
};

QTEST_MAIN(TstSheetRangeGrid)
#include "tst_sheetrangegrid.moc"
