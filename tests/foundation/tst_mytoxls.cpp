// The spreadsheet layer: the application stand-in and the grid export.

#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"

using namespace sheets;

namespace {

const QString kDone = QStringLiteral("导出完毕！");

// A grid of 20 columns: a header row and `lines` lines. Column 0 holds row
// numbers, columns 1 to 6 texts, columns 7 on amounts as a grid shows them.
void fillGrid(StringGrid& g, int lines) {
  g.setColumnCount(20);
  g.setRowCount(lines + 1);
  for (int c = 0; c < 20; ++c) g.setCell(c, 0, QStringLiteral("列%1").arg(c));
  for (int r = 1; r <= lines; ++r) {
    g.setCell(0, r, QString::number(r));
    for (int c = 1; c < 7; ++c) g.setCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    for (int c = 7; c < 20; ++c)
      g.setCell(c, r, QStringLiteral("  %1.50").arg(QLocale(QLocale::English).toString(1000 * r + c)));
  }
}

// Keys go where the focus is, as a user's typing does.
void typeKeys(const QString& text) {
  for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1() ? c.toLatin1() : 'x');
}
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, mods);
}
void clickCell(SheetView* view, int row, int column) {
  const QRect cell = view->cellRect(row, column);
  QVERIFY(!cell.isEmpty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}
template <class T>
T* child(QWidget* w, const char* name) {
  return w->findChild<T*>(QLatin1String(name));
}

}  // namespace

class TstMyToXls : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  QString folder(const QString& name) {
    const QString f = m_dir.filePath(name);
    QDir().mkpath(f);
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    SysDataDir = folder(QStringLiteral("Books/SysData")) + u'/';
  }

  void columnLetters_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("letters");
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("703") << 703 << "";
    QTest::newRow("negative") << -3 << "";
  }
  void columnLetters() {
    QFETCH(int, number);
    QFETCH(QString, letters);
    QCOMPARE(ColumnLetters(number), letters);
  }

  void applicationHoldsWorkbooks() {
    QVERIFY(CheckSpreadsheetApp(true, true));
    SpreadsheetAppPtr app;
    QVERIFY(StartSpreadsheetApp(app, true, true, true));
    QVERIFY(app);
    QCOMPARE(app->activeSheet(), nullptr);
    Workbook* book = app->addWorkbook();
    QCOMPARE(book->sheetCount(), 3);
    QCOMPARE(app->activeWorkbook(), book);
    QCOMPARE(app->activeSheet(), book->sheet(0));
    QVERIFY(!app->openWorkbook(m_dir.filePath(QStringLiteral("none.xlsx"))));
    QVERIFY(!app->errorString().isEmpty());
    QCOMPARE(app->activeWorkbook(), book);
    Worksheet* sheet = app->activeSheet();
    SpreadsheetApp* old = app.get();
    QVERIFY(StartSpreadsheetApp(app, true, true, false));
    QVERIFY(app.get() != old || app->workbookCount() == 0);
    QCOMPARE(app->workbookCount(), 0);
    CloseSpreadsheet(sheet, book, app);
    QCOMPARE(sheet, nullptr);
    QCOMPARE(book, nullptr);
    QVERIFY(!app);
    QuitSpreadsheetApp(app);  // an empty variable is fine
  }

  // XLS_WPS other than "0" shows workbooks in the built-in viewer; so does
  // "0" for a workbook that has no file for the desktop program.
  void showingAWorkbook_data() {
    QTest::addColumn<QString>("preference");
    QTest::newRow("viewer preferred") << "1";
    QTest::newRow("desktop program preferred, no file") << "0";
  }
  void showingAWorkbook() {
    QFETCH(QString, preference);
    InstallFixture fx;
    QVERIFY(
        IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("XLS_WPS"), preference));
    SpreadsheetAppPtr app;
    StartSpreadsheetApp(app, true, true, false);
    Workbook* book = app->addWorkbook();
    book->sheet(0)->setText(1, 1, QStringLiteral("看"));
    app->show(book);
    QuitSpreadsheetApp(app);  // the window keeps its workbook
    sheets::WorkbookViewer* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<sheets::WorkbookViewer*>(w); v && v->isVisible()) viewer = v;
    QVERIFY(viewer);
    QCOMPARE(viewer->workbook()->sheet(0)->valueText(1, 1), QStringLiteral("看"));
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The built-in editor: a cell chosen by click or arrow keys, typed into
  // through the bar, written as typed, saved to the file.
  void editorWritesWhatIsTyped() {
    const QString path = folder(QStringLiteral("edit")) + QStringLiteral("/def.xlsx");
    {
      Workbook book;
      book.sheet(0)->setText(1, 1, QStringLiteral("标题"));
      QVERIFY(book.sheet(0)->merge(CellRange(1, 3, 1, 4)));
      QVERIFY(book.saveAs(path));
    }
    ScriptedResponder responder;
    SpreadsheetAppPtr app;
    bool seen = false;
    onModal<WorkbookViewer>(this, [&](WorkbookViewer* editor) {
      seen = true;
      SheetView* view = editor->currentView();
      QVERIFY(view->hasFocus());
      QCOMPARE(child<QLabel>(editor, "lblCell")->text(), QStringLiteral("A1"));
      QCOMPARE(child<QLineEdit>(editor, "edtCell")->text(), QStringLiteral("标题"));
      clickCell(view, 2, 2);
      typeKeys(QStringLiteral("?cw(1002,6)"));
      pressKey(Qt::Key_Return);  // written, and the cursor goes down
      QCOMPARE(child<QLabel>(editor, "lblCell")->text(), QStringLiteral("B3"));
      typeKeys(QStringLiteral("=B4*2"));
      pressKey(Qt::Key_Return);
      typeKeys(QStringLiteral("12.50"));
      pressKey(Qt::Key_Return);
      for (int i = 0; i < 4; ++i) pressKey(Qt::Key_Up);
      pressKey(Qt::Key_Left);  // A1
      pressKey(Qt::Key_Delete);
      QCOMPARE(child<QLineEdit>(editor, "edtCell")->text(), QString());
      // the merged C1:D1 is one cell: right from it lands on E1
      pressKey(Qt::Key_Right);
      pressKey(Qt::Key_Right);
      pressKey(Qt::Key_Right);
      QCOMPARE(child<QLabel>(editor, "lblCell")->text(), QStringLiteral("E1"));
      // F2 edits what is there; Esc drops what was typed
      clickCell(view, 2, 2);
      pressKey(Qt::Key_F2);
      typeKeys(QStringLiteral("zz"));
      pressKey(Qt::Key_Escape);
      QVERIFY(editor->isVisible());
      QCOMPARE(child<QLineEdit>(editor, "edtCell")->text(), QStringLiteral("?cw(1002,6)"));
      QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save);
      QVERIFY(!editor->workbook()->isModified());
      child<QPushButton>(editor, "btnClose")->click();
    });
    EditWorkbookFile(app, path, nullptr);
    QVERIFY(seen);
    QVERIFY(!app);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.shown().join(u'|')));
    Workbook book;
    QVERIFY(book.open(path));
    const Worksheet* sheet = book.sheet(0);
    QCOMPARE(sheet->valueText(1, 1), QString());
    QCOMPARE(sheet->valueText(2, 2), QStringLiteral("?cw(1002,6)"));
    QCOMPARE(sheet->formula(3, 2), QStringLiteral("=B4*2"));
    QCOMPARE(sheet->value(4, 2).toNumber(), 12.5);
    QCOMPARE(sheet->value(3, 2).toNumber(), 25.0);
    QCOMPARE(sheet->mergedRanges().size(), 1);
  }

  // Closing with changes not saved asks: 是 saves, 否 drops them, 取消 stays.
  void editorAsksBeforeClosing_data() {
    QTest::addColumn<int>("answer");  // 0 yes, 1 no, 2 cancel then no
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << 0 << true;
    QTest::newRow("no") << 1 << false;
    QTest::newRow("cancel") << 2 << false;
  }
  void editorAsksBeforeClosing() {
    QFETCH(int, answer);
    QFETCH(bool, saved);
    const QString path = folder(QStringLiteral("ask")) + QStringLiteral("/q.xlsx");
    QFile::remove(path);
    {
      Workbook book;
      QVERIFY(book.saveAs(path));
    }
    ScriptedResponder responder;
    if (answer == 0) responder.answerYes();
    if (answer == 1) responder.answerNo();
    if (answer == 2) {
      responder.answerCancel();
      responder.answerNo();
    }
    SpreadsheetAppPtr app;
    onModal<WorkbookViewer>(this, [&](WorkbookViewer* editor) {
      clickCell(editor->currentView(), 1, 1);
      typeKeys(QStringLiteral("7"));
      child<QPushButton>(editor, "btnClose")->click();  // the bar's text goes in first
      if (answer == 2) {
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor->currentView(), Qt::Key_Escape);
      }
    });
    EditWorkbookFile(app, path, nullptr);
    QCOMPARE(responder.pendingAnswers(), 0);
    QCOMPARE(responder.last(), QStringLiteral("修改尚未保存，是否保存？"));
    Workbook book;
    QVERIFY(book.open(path));
    QCOMPARE(book.sheet(0)->valueText(1, 1), saved ? QStringLiteral("7") : QString());
  }

  // What the workbook refuses stays in the bar, named, and is not saved;
  // a file that is no workbook is named instead of edited.
  void editorRefusals() {
    const QString path = folder(QStringLiteral("refuse")) + QStringLiteral("/r.xlsx");
    {
      Workbook book;
      QVERIFY(book.saveAs(path));
    }
    ScriptedResponder responder;
    responder.answerNo();
    SpreadsheetAppPtr app;
    onModal<WorkbookViewer>(this, [&](WorkbookViewer* editor) {
      clickCell(editor->currentView(), 2, 2);
      typeKeys(QStringLiteral("=SUM("));
      pressKey(Qt::Key_Return);
      QCOMPARE(responder.last(), QStringLiteral("单元格 B2 不能写入这个内容！"));
      QVERIFY(child<QLineEdit>(editor, "edtCell")->hasFocus());
      QCOMPARE(child<QLineEdit>(editor, "edtCell")->text(), QStringLiteral("=SUM("));
      pressKey(Qt::Key_Escape);
      child<QPushButton>(editor, "btnClose")->click();
    });
    EditWorkbookFile(app, path, nullptr);
    QCOMPARE(responder.shown(), QStringList{QStringLiteral("单元格 B2 不能写入这个内容！")});
    Workbook book;
    QVERIFY(book.open(path));
    QVERIFY(!book.sheet(0)->hasValues());

    const QString junk = folder(QStringLiteral("refuse")) + QStringLiteral("/junk.xlsx");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    responder.clear();
    EditWorkbookFile(app, junk, nullptr);
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().startsWith(QStringLiteral("无法打开：\r\r") + QDir::toNativeSeparators(junk)));
  }

  void savingAnXlsNameTellsTheName() {
    ScriptedResponder responder;
    Workbook book;
    book.sheet(0)->setText(1, 1, QStringLiteral("x"));
    const QString path = folder(QStringLiteral("save")) + QStringLiteral("/old.xls");
    QVERIFY(SaveWorkbookAs(&book, path));
    QVERIFY(QFile::exists(path + u'x'));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().contains(QDir::toNativeSeparators(path + u'x')));
    responder.clear();
    QVERIFY(SaveWorkbookAs(&book, path + u'x'));
    QVERIFY(responder.shown().isEmpty());
  }

  void refusals() {
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 1);  // a header and one line
    ExportGridToExcel(&g, QStringLiteral("x"), QStringLiteral("T"), 1, {}, {}, {});
    QCOMPARE(responder.shown(),
             QStringList{QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！")});

    fillGrid(g, 2);
    responder.clear();
    responder.answerCancel();
    ExportGridToExcel(&g, QStringLiteral("x"), QStringLiteral("T"), 1, {}, {}, {});
    QCOMPARE(responder.shown(), QStringList{QStringLiteral("请选择数据要导出的文件夹")});

    responder.clear();
    responder.answerPath(SysDataDir.toUpper().chopped(1));  // another letter case, no separator
    ExportGridToExcel(&g, QStringLiteral("x"), QStringLiteral("T"), 1, {}, {}, {});
    QCOMPARE(responder.last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
    QVERIFY(QDir(SysDataDir).entryList(QDir::Files).isEmpty());

    // its parent is fine
    responder.clear();
    responder.answerPath(m_dir.filePath(QStringLiteral("Books")));
    ExportGridToExcel(&g, QStringLiteral("x"), QStringLiteral("T"), 1, {}, {}, {});
    QVERIFY(responder.last().startsWith(kDone));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Books/x.xlsx"))));
  }

  void fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("told");
    QTest::newRow("odd characters") << "凭证/一览"
                                    << "凭证_一览.xlsx" << false;
    QTest::newRow("has .xlsx") << "账簿.xlsx"
                               << "账簿.xlsx" << false;
    QTest::newRow("upper case extension") << "账簿.XLSX"
                                          << "账簿.XLSX" << false;
    QTest::newRow("has .xls") << "旧表.xls"
                              << "旧表.xlsx" << true;
    QTest::newRow("other extension") << "表.txt"
                                     << "表.txt.xlsx" << false;
  }
  void fileNames() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(bool, told);
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 2);
    const QString dir = folder(QStringLiteral("names/") + QString::fromLatin1(QTest::currentDataTag()));
    responder.answerPath(dir);
    ExportGridToExcel(&g, name, QStringLiteral("标题"), 0, {}, {}, {});
    QVERIFY(responder.last().startsWith(kDone));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{written});
    QCOMPARE(responder.last().contains(QDir::toNativeSeparators(dir + u'/' + written)), told);
  }

  // Where each layout puts the grid, cell by cell.
  void layouts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("firstGridColumn");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("titleCell");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<QString>("directionCell");
    QTest::newRow("0") << 0 << 0 << 20 << "" << 1 << "";
    QTest::newRow("1") << 1 << 0 << 20 << "F1" << 3 << "";
    QTest::newRow("11") << 11 << 1 << 9 << "F1" << 4 << "I3";
    QTest::newRow("12") << 12 << 1 << 9 << "F1" << 4 << "I3";
    QTest::newRow("13") << 13 << 1 << 15 << "I1" << 4 << "N3";
    QTest::newRow("14") << 14 << 1 << 15 << "I1" << 4 << "N3";
    QTest::newRow("21") << 21 << 4 << 9 << "F1" << 4 << "I3";
    QTest::newRow("22") << 22 << 4 << 9 << "F1" << 4 << "I3";
    QTest::newRow("23") << 23 << 4 << 15 << "I1" << 4 << "N3";
    QTest::newRow("24") << 24 << 4 << 15 << "I1" << 4 << "N3";
  }
  void layouts() {
    QFETCH(int, code);
    QFETCH(int, firstGridColumn);
    QFETCH(int, columns);
    QFETCH(QString, titleCell);
    QFETCH(int, headerRow);
    QFETCH(QString, directionCell);
    ScriptedResponder responder;
    StringGrid g;
    const int lines = 3;
    fillGrid(g, lines);
    const QString dir = folder(QStringLiteral("layout%1").arg(code));
    responder.answerPath(dir);
    ExportGridToExcel(&g, QStringLiteral("明细账"), QStringLiteral("明细分类账"), code,
                      QStringLiteral("澄川公司"), QStringLiteral("1001 库存现金"), QStringLiteral("借"));
    QVERIFY(responder.last().startsWith(kDone));
    QVERIFY(responder.last().contains(QStringLiteral("【输出：基本】-【导出全套证账表到 Excel】")));

    Workbook wb;
    QVERIFY2(wb.open(dir + QStringLiteral("/明细账.xlsx")), qPrintable(wb.errorString()));
    QCOMPARE(wb.sheetCount(), 3);
    Worksheet* ws = wb.sheet(0);
    const int firstData = headerRow + 1;
    // title and lines
    const CellRange title = CellRange::fromString(titleCell);
    if (title.isValid()) QCOMPARE(ws->valueText(title.top, title.left), QStringLiteral("明细分类账"));
    if (!directionCell.isEmpty()) {
      QCOMPARE(ws->valueText(2, 2), QStringLiteral("单位名称：澄川公司"));
      QCOMPARE(ws->valueText(3, 2), QStringLiteral("会计科目：1001 库存现金"));
      const CellRange d = CellRange::fromString(directionCell);
      QCOMPARE(ws->valueText(d.top, d.left), QStringLiteral("余额方向：借"));
    }
    // cells: grid column c goes to sheet column 2 + (c - first); header row, then the lines
    for (int c = 0; c < columns; ++c) {
      const int gc = firstGridColumn + c;
      QCOMPARE(ws->valueText(headerRow, 2 + c), g.cell(gc, 0));
      for (int r = 1; r <= lines; ++r) {
        const Value v = ws->value(firstData + r - 1, 2 + c);
        if (gc >= 7)
          QCOMPARE(v.toNumber(), 1000.0 * r + gc + 0.5);  // amounts became numbers
        else if (gc == 0)
          QCOMPARE(v.toNumber(), double(r));
        else
          QCOMPARE(ws->valueText(firstData + r - 1, 2 + c), g.cell(gc, r));
      }
    }
    // nothing beyond the exported columns, nothing in column A
    QCOMPARE(ws->usedRange().right, std::max(1 + columns, title.isValid() ? title.left : 0));
    QCOMPARE(ws->usedRange().left, 2);
    const int n = lines + 1 + firstData - 2;  // the last written row
    QCOMPARE(ws->usedRange().bottom, n);

    const bool ledger = code > 1;
    const int lastCol = 1 + columns;
    QCOMPARE(ws->cellStyle(5, 2).left.style, ledger ? LineStyle::Thin : LineStyle::None);
    if (!ledger) {
      QCOMPARE(ws->columnWidth(1), ws->standardColumnWidth());
      QCOMPARE(ws->printTitleRows(), std::make_pair(0, 0));
      return;
    }
    // print formatting
    QCOMPARE(ws->cellStyle(4, 2).top.style, LineStyle::Thin);
    QCOMPARE(ws->cellStyle(n, lastCol).right.style, LineStyle::Thin);
    QCOMPARE(ws->cellStyle(n, lastCol).bottom.style, LineStyle::Thin);
    QCOMPARE(ws->cellStyle(n, lastCol + 1).left.style, LineStyle::None);
    QCOMPARE(ws->cellStyle(3, 2).bottom.style, LineStyle::None);
    QCOMPARE(ws->cellStyle(1, 1).vertical, VAlign::Center);
    QCOMPARE(ws->cellStyle(n, lastCol).vertical, VAlign::Center);
    QCOMPARE(ws->cellStyle(n + 1, 2).vertical, VAlign::Bottom);
    QCOMPARE(ws->cellStyle(5, 6).horizontal, HAlign::Center);
    QCOMPARE(ws->cellStyle(5, 7).horizontal, HAlign::General);
    QCOMPARE(ws->cellStyle(4, lastCol).horizontal, HAlign::Center);
    QCOMPARE(ws->cellStyle(5, 2).font.name, QStringLiteral("宋体"));
    QCOMPARE(ws->cellStyle(n, lastCol).font.size, 9.0);
    QCOMPARE(ws->cellStyle(5, 8).numberFormat, QStringLiteral("#,##0.00"));
    QCOMPARE(ws->cellStyle(n, code % 10 >= 3 ? 16 : 10).numberFormat, QStringLiteral("#,##0.00"));
    QCOMPARE(ws->cellStyle(5, 7).numberFormat, QStringLiteral("General"));
    QCOMPARE(ws->cellStyle(4, 8).numberFormat, QStringLiteral("General"));
    QCOMPARE(ws->displayText(5, 8), QLocale(QLocale::English).toString(1000.5 + firstGridColumn + 6, 'f', 2));
    QCOMPARE(ws->rowHeight(1), 28.0);
    QCOMPARE(ws->cellStyle(title.top, title.left).font.size, 16.0);
    QVERIFY(ws->cellStyle(title.top, title.left).font.bold);
    QCOMPARE(ws->rowHeight(2), 14.5);
    QCOMPARE(ws->rowHeight(3), 14.5);
    QCOMPARE(ws->cellStyle(2, 2).font.size, 9.0);
    QCOMPARE(ws->rowHeight(4), 22.5);
    QCOMPARE(ws->rowHeight(n), 22.5);
    const double widths[] = {1.5, 4.5, 2.75, 2.75, 4.5, 4.5, 22.5};
    for (int c = 1; c <= 7; ++c) QCOMPARE(ws->columnWidth(c), widths[c - 1]);
    for (int c = 8; c <= 16; ++c) QCOMPARE(ws->columnWidth(c), 11.25);
    QCOMPARE(ws->printTitleRows(), std::make_pair(1, 4));
    const PageSetup ps = ws->pageSetup();
    QCOMPARE(ps.paperSize, int(PaperA4));
    QCOMPARE(ps.orientation, Orientation::Portrait);
    QVERIFY(ps.centerHorizontally);
  }

  void emptyTitleMeansThePlainTable() {
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 2);
    const QString dir = folder(QStringLiteral("notitle"));
    responder.answerPath(dir);
    ExportGridToExcel(&g, QStringLiteral("t"), QString(), 21, QStringLiteral("单位"), QStringLiteral("科目"),
                      QStringLiteral("借"));
    Workbook wb;
    QVERIFY(wb.open(dir + QStringLiteral("/t.xlsx")));
    QCOMPARE(wb.sheet(0)->valueText(1, 2), QStringLiteral("列0"));
    QCOMPARE(wb.sheet(0)->valueText(2, 2), QStringLiteral("1"));
    QCOMPARE(wb.sheet(0)->usedRange().toString(), QStringLiteral("B1:U3"));
  }

  void secondExportAsksAndWritesOverTheActiveSheet() {
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 3);
    const QString dir = folder(QStringLiteral("twice"));
    const QString path = dir + QStringLiteral("/表.xlsx");
    responder.answerPath(dir);
    ExportGridToExcel(&g, QStringLiteral("表"), QStringLiteral("标题"), 1, {}, {}, {});
    {
      // the user adds a note below and a second sheet's cell
      Workbook wb;
      QVERIFY(wb.open(path));
      wb.sheet(0)->setText(30, 1, QStringLiteral("备注"));
      wb.sheet(1)->setText(1, 1, QStringLiteral("其他"));
      QVERIFY(wb.save());
    }
    fillGrid(g, 2);
    g.setCell(1, 1, QStringLiteral("新"));
    responder.clear();
    responder.answerPath(dir);
    responder.answerNo();
    ExportGridToExcel(&g, QStringLiteral("表"), QStringLiteral("标题"), 1, {}, {}, {});
    QCOMPARE(responder.shown().size(), 2);  // folder, question; nothing else
    responder.clear();
    responder.answerPath(dir);
    responder.answerYes();
    ExportGridToExcel(&g, QStringLiteral("表"), QStringLiteral("标题"), 1, {}, {}, {});
    QVERIFY(responder.shown().at(1).contains(QDir::toNativeSeparators(path)));
    QVERIFY(responder.last().startsWith(kDone));
    Workbook wb;
    QVERIFY(wb.open(path));
    QCOMPARE(wb.sheet(0)->valueText(4, 3), QStringLiteral("新"));
    QCOMPARE(wb.sheet(0)->valueText(6, 3), QStringLiteral("r3c1"));  // beyond the new lines: kept
    QCOMPARE(wb.sheet(0)->valueText(30, 1), QStringLiteral("备注"));
    QCOMPARE(wb.sheet(1)->valueText(1, 1), QStringLiteral("其他"));
  }

  void failureLeavesNoFile() {
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 2);
    const QString dir = folder(QStringLiteral("fail"));
    // something that is no workbook stands under the name
    QFile junk(dir + QStringLiteral("/坏.xlsx"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook");
    junk.close();
    responder.answerPath(dir);
    responder.answerYes();
    ExportGridToExcel(&g, QStringLiteral("坏"), QStringLiteral("标题"), 11, {}, {}, {});
    QCOMPARE(responder.last(), QStringLiteral("导出失败！"));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("坏.xlsx")});
    QFile again(dir + QStringLiteral("/坏.xlsx"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("not a workbook"));
  }

  // An existing file with a sheet that cannot be read: the export neither
  // writes into nothing nor reports success, and the file stays as it was.
  void damagedFileIsNotReportedAsExported() {
    ScriptedResponder responder;
    StringGrid g;
    fillGrid(g, 2);
    const QString dir = folder(QStringLiteral("damaged"));
    const QString path = dir + QStringLiteral("/账.xlsx");
    {
      Workbook wb(1);
      wb.sheet(0)->setText(1, 1, QStringLiteral("旧"));
      QVERIFY(wb.saveAs(path));
    }
    // cut the sheet part short inside the package
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), 0, &err);
    QVERIFY(za);
    static const char cut[] =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row";
    zip_source_t* src = zip_source_buffer(za, cut, sizeof cut - 1, 0);
    QVERIFY(zip_file_add(za, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE) >= 0);
    QVERIFY(zip_close(za) == 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    responder.answerPath(dir);
    responder.answerYes();
    ExportGridToExcel(&g, QStringLiteral("账"), QStringLiteral("标题"), 1, {}, {}, {});
    QCOMPARE(responder.last(), QStringLiteral("导出失败！"));
    for (const QString& text : responder.shown()) QVERIFY(!text.contains(kDone));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("账.xlsx")});
  }
};

QTEST_MAIN(TstMyToXls)
#include "tst_mytoxls.moc"
