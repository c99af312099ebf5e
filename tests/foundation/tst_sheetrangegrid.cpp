// The grid that shows a workbook's first worksheet for range selection: its
// size from the used range, the texts, selection by dragging (also after a
// column was moved), the markers, and workbooks it must refuse or may stop
// reading.

#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/XlsReader.h"
#include "tests/support/OnModal.h"

namespace {

// Rewrites one part of a package: change gets its bytes and gives the new
// ones (empty: the part is left, and false).
bool rewritePart(const QString& path, const QString& part,
                 const std::function<QByteArray(QByteArray)>& change) {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), 0, &err);
  if (!za) return false;
  const zip_int64_t idx = zip_name_locate(za, part.toUtf8().constData(), 0);
  zip_stat_t st;
  if (idx < 0 || zip_stat_index(za, zip_uint64_t(idx), 0, &st) != 0) {
    zip_discard(za);
    return false;
  }
  QByteArray data(qsizetype(st.size), Qt::Uninitialized);
  zip_file_t* f = zip_fopen_index(za, zip_uint64_t(idx), 0);
  const bool read = f && zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
  if (f) zip_fclose(f);
  if (read) data = change(data);
  if (!read || data.isEmpty()) {
    zip_discard(za);
    return false;
  }
  void* copy = malloc(size_t(data.size()));
  memcpy(copy, data.constData(), size_t(data.size()));
  zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
  if (zip_file_replace(za, zip_uint64_t(idx), src, 0) != 0) {
    zip_source_free(src);
    zip_discard(za);
    return false;
  }
  return zip_close(za) == 0;
}

}  // namespace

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

  // Text that is no UTF-8 in the file (a damaged workbook) is not read as
  // U+FFFD: the cells are named and nothing is read.
  void damagedTextIsNamed_data() {
    QTest::addColumn<QString>("part");
    QTest::newRow("a shared string") << "xl/sharedStrings.xml";
    QTest::newRow("a text in the sheet") << "xl/worksheets/sheet1.xml";
  }
  void damagedTextIsNamed() {
    QFETCH(QString, part);
    const QString good =
        write(QStringLiteral("good.xlsx"), [](sheets::Worksheet* s) { s->setText(1, 1, "a"); });
    const QString path = write(QStringLiteral("utf8.xlsx"), [&](sheets::Worksheet* s) {
      s->setText(1, 1, QStringLiteral("代码"));
      s->setText(3, 2, QStringLiteral("坏字"));
      s->setNumber(4, 2, 12.5);
    });
    QVERIFY(!path.isEmpty());
    // 坏 is E5 9D 8F; a byte of it changed makes the text no UTF-8.
    const QByteArray damaged("\xE5\x9D\xFF\xE5\xAD\x97");
    const QByteArray text = QStringLiteral("坏字").toUtf8();
    if (part.contains(QLatin1String("sheet1"))) {
      // The text written in the cell itself instead of among the shared strings.
      QVERIFY(rewritePart(path, part, [&](const QByteArray& xml) {
        const QRegularExpression cell(QStringLiteral("<c r=\"B3\"([^>]*) t=\"s\"([^>]*)><v>[0-9]+</v></c>"));
        QString sheet = QString::fromUtf8(xml);
        if (!sheet.contains(cell)) return QByteArray();
        sheet.replace(cell, QStringLiteral("<c r=\"B3\"\\1 t=\"inlineStr\"\\2><is><t>@</t></is></c>"));
        return sheet.toUtf8().replace("@", damaged);
      }));
    } else {
      QVERIFY(rewritePart(path, part, [&](QByteArray xml) {
        return xml.contains(text) ? xml.replace(text, damaged) : QByteArray();
      }));
    }
    SheetRangeGrid grid;
    QString error;
    QVERIFY(grid.loadFile(good, &error));
    QVERIFY(!grid.loadFile(path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("第一个工作表中有文字已经损坏的单元格（不是有效的 UTF-8 编码），"
                                             "无法读入：B3")),
             qPrintable(error));
    QCOMPARE(grid.fileName(), good);
  }

  // A .xls file whose reading takes long shows a window after a second
  // with which the user stops it; the grid stays as it was.
  void slowXlsIsCancelled() {
    const QString good =
        write(QStringLiteral("good.xlsx"), [](sheets::Worksheet* s) { s->setText(1, 1, "a"); });
    const QString helper = m_dir.filePath(QStringLiteral("slow"));
    QVERIFY(QDir().mkpath(helper));
    {
      QFile f(helper + QStringLiteral("/ledgerly-xlsreader"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("#!/bin/sh\nexec sleep 50\n");
      f.close();
      QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString xls = m_dir.filePath(QStringLiteral("slow.xls"));
    {
      QFile f(xls);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'));
    }
    sheets::setXlsReaderFolder(helper);
    QWidget owner;
    owner.show();
    SheetRangeGrid grid(&owner);
    QString error;
    QVERIFY(grid.loadFile(good, &error));
    QString shown;
    onModal<QProgressDialog>(&owner, [&shown](QProgressDialog* d) {
      shown = d->labelText();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("取消")) QTest::mouseClick(b, Qt::LeftButton);
    });
    QElapsedTimer took;
    took.start();
    QVERIFY(!grid.loadFile(xls, &error));
    sheets::setXlsReaderFolder({});
    QCOMPARE(shown, QStringLiteral("正在读取 slow.xls ……"));
    QCOMPARE(error, QStringLiteral("已取消读取。"));
    QVERIFY2(took.elapsed() < 45000, "the helper was waited for");
    QCOMPARE(grid.fileName(), good);
    QCOMPARE(grid.text(1, 1), QStringLiteral("a"));

    // The spreadsheet layer's opening waits the same way.
    sheets::setXlsReaderFolder(helper);
    shown.clear();
    onModal<QProgressDialog>(&owner, [&shown](QProgressDialog* d) {
      shown = d->labelText();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("取消")) QTest::mouseClick(b, Qt::LeftButton);
    });
    SpreadsheetApp app;
    took.restart();
    QVERIFY(!app.openWorkbook(xls));
    sheets::setXlsReaderFolder({});
    QCOMPARE(shown, QStringLiteral("正在读取 slow.xls ……"));
    QCOMPARE(app.errorString(), QStringLiteral("已取消读取。"));
    QVERIFY2(took.elapsed() < 45000, "the helper was waited for");
    QCOMPARE(app.workbookCount(), 0);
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
