// The quick-report window driven as a user drives it: which workbooks it
// lists, new ones and their names (never outside the quick-report folder),
// workbooks added from elsewhere, deleting, renaming (both files or
// neither), the fill of the chosen workbook for a set and month into the
// report folder and the refusals before it, and the formula reference list.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/WorkbookViewer.h"
#include "reports/widgets/MyFuns_List.h"
#include "reports/widgets/MyQtBB.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

// Decodes the literal's bytes as UTF-8, so the Chinese names and messages compare equal to the
// QStrings the window reads and shows.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// True only when the file opened and every byte was written. The bytes are no workbook, so these
// files test what the window does by name alone.
bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A quick report of three formulas on its first sheet and one on its second.
bool makeQuickReport(const QString& path) {
  // Sheets are counted from 0 and rows and columns from 1. Texts starting with '?' are the
  // formulas a fill replaces. The second sheet's copy of the first formula lets runFillsCopy see
  // that only the first sheet is filled.
  sheets::Workbook book(2);
  book.sheet(0)->setText(1, 1, s("?cw(1001,6)"));
  book.sheet(0)->setText(2, 1, s("?单位()"));
  book.sheet(0)->setText(3, 1, s("?cw(5001,3)"));
  book.sheet(1)->setText(1, 1, s("?cw(1001,6)"));
  return book.saveAs(path);
}

// The set is picked by its shown name in the cmbZT combo box, as a user picks it.
void chooseSet(QWidget* w, const QString& name) { chooseIn(child<QComboBox>(w, "cmbZT"), name); }

// The old text is cleared with select-all and Backspace rather than setText, so the change reaches
// the edit as key events, as a user's typing would.
void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

// An unopenable file gives "(unreadable)" rather than an empty text, so a comparison with an
// expected empty cell still fails.
QString cellOf(const QString& path, int sheet, int row, int column) {
  sheets::Workbook book;
  if (!book.open(path)) return QStringLiteral("(unreadable)");
  return book.sheet(sheet)->valueText(row, column);
}

}  // namespace

// Every test function gets a fresh installation through init and cleanup, so the five files init
// writes are all that any test starts with.
class TstQtBB : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  // Lives for the whole run and lies outside the installation; add picks workbooks from here.
  QTemporaryDir m_outside;
  // The seed set's database, remade in every init and written to by init and runNamesGoneCodes.
  QString m_db;

 private Q_SLOTS:
  // Qt runs this before each test function, and again before each data row.
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    for (const char* d : {"快捷报表", "报表"}) QVERIFY(QDir().mkpath(m_install->path(s(d))));
    // Both folder globals end in '/', because the tests build file paths by plain concatenation.
    QuickReportDir = m_install->path(s("快捷报表")) + QLatin1Char('/');
    ReportDir = m_install->path(s("报表")) + QLatin1Char('/');
    // Removes files an earlier test left behind, so the list counts below start from the five
    // written here.
    for (const QString& f : QDir(QuickReportDir).entryList(QDir::Files)) QFile::remove(QuickReportDir + f);
    m_db = MakeSeedSet(s("商贸"));
    QVERIFY(!m_db.isEmpty());
    // One voucher in 2026.1 that debits 1001 and credits 5001 by 1130. Both cw(1001,6) and
    // cw(5001,3) fill as 1130 from it in runFillsCopy.
    QVERIFY(
        ExecSqlBatch(m_db,
                     {s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) "
                        "VALUES (2026,1,5,1,1,'销售','1001',2,0,1130,0)"),
                      s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) "
                        "VALUES (2026,1,5,1,2,'销售','5001',0,0,0,1130)")},
                     {}, s("fixture failed")));
    // Of these five files, listsWorkbooks expects three. The .txt file and 其他.xlsx are left out,
    // while 快捷表_旧.xls and 我的快捷表_乙.xlsx are listed though their bytes are no workbook.
    QVERIFY(makeQuickReport(QuickReportDir + s("快捷表_甲.xlsx")));
    QVERIFY(writeFile(QuickReportDir + s("快捷表_旧.xls"), "old"));
    QVERIFY(writeFile(QuickReportDir + s("我的快捷表_乙.xlsx"), "x"));
    QVERIFY(writeFile(QuickReportDir + s("其他.xlsx"), "x"));
    QVERIFY(writeFile(QuickReportDir + s("快捷表_说明.txt"), "x"));
  }
  // Drops the fixture after each test, so the next init starts from a new one.
  void cleanup() { m_install.reset(); }

  void listsWorkbooks() {
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    QCOMPARE(items(w.lstBB), (QStringList{s("快捷表_旧.xls"), s("快捷表_甲.xlsx"), s("我的快捷表_乙.xlsx")}));
    QCOMPARE(w.pnlBB->text(), s("现有表( 共 3 张 )"));
    QVERIFY(!w.pnlZT_filter->isVisible());
    QCOMPARE(w.cmbZT->currentIndex(), -1);  // no set chosen for the user
    // The folder is shown under DataRoot in native separators, not under the fixture path written
    // to QuickReportDir.
    QCOMPARE(w.memDir->text(), QDir::toNativeSeparators(DataRoot + s("快捷报表/")));
    QCOMPARE(w.edtY->text(), s("2026"));
    QCOMPARE(w.edtM->text(), s("12"));
  }

  // Each answer is what the text prompt of 新增 returns.
  void create_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");  // the start of the last text shown; empty: none after the prompt
    QTest::addColumn<QString>("created");  // the file that appeared; empty: none
    QTest::newRow("a name") << s("快捷表_月报") << QString() << s("快捷表_月报.xlsx");
    // Blanks are trimmed and letters lowered: "  快捷表_ABC " becomes 快捷表_abc.xlsx.
    QTest::newRow("letter case and blanks") << s("  快捷表_ABC ") << QString() << s("快捷表_abc.xlsx");
    QTest::newRow("old format asked: written as .xlsx")
        << s("快捷表_季报.XLS") << s("旧的 .xls 格式不再写入，文件已保存为：\n") << s("快捷表_季报.xlsx");
    QTest::newRow("without the prefix")
        << s("月报") << s("你所起的文件名字不符合要求！\r\r文件名必须以    快捷表_    几个字开头！")
        << QString();
    QTest::newRow("prefix alone does nothing") << s("快捷表_") << QString() << QString();
    QTest::newRow("taken") << s("快捷表_甲") << s("文件夹中已经存在同名文件，不能重名！\r请另起文件名！")
                           << QString();
    // The taken check ignores case: 快捷表_甲.XLSX collides with 快捷表_甲.xlsx.
    QTest::newRow("taken in another case")
        << s("快捷表_甲.XLSX") << s("文件夹中已经存在同名文件，不能重名！\r请另起文件名！") << QString();
    // From 快捷报表/, the name 快捷表_/../../etc/x would land in the installation's etc folder; create
    // checks that no such folder appears.
    QTest::newRow("a folder in the name")
        << s("快捷表_/../../etc/x")
        << s("你所起的文件名字不符合要求！\r\r文件名中不能含有  /  \\  ..  等字符！") << QString();
    QTest::newRow("backslash") << s("快捷表_a\\b")
                               << s("你所起的文件名字不符合要求！\r\r文件名中不能含有  /  \\  ..  等字符！")
                               << QString();
  }
  void create() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, created);
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    const QStringList before = QDir(QuickReportDir).entryList(QDir::Files);
    r.answerText(answer);
    click(&w, "btnCreate");
    // An empty message means the text prompt was the last request made, so nothing was shown after
    // it.
    QCOMPARE(r.requests().last().kind == PromptKind::Text, message.isEmpty());
    if (!message.isEmpty()) QVERIFY(r.last().startsWith(message));
    const QStringList after = QDir(QuickReportDir).entryList(QDir::Files);
    if (created.isEmpty()) {
      QCOMPARE(after, before);
      QCOMPARE(w.lstBB->count(), 3);
      // The folder the "../" rows would have written into stays absent.
      QVERIFY(!QFileInfo::exists(m_install->path(s("etc"))));
      return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.contains(created));
    QCOMPARE(items(w.lstBB).last(), created);
    QCOMPARE(w.pnlBB->text(), s("现有表( 共 4 张)"));
    sheets::Workbook book;
    // Opening the file shows it is a real workbook, not just a name in the folder.
    QVERIFY(book.open(QuickReportDir + created));
  }

  // "here" points at a file already in the quick-report folder; "outside" points at a fresh
  // workbook in m_outside.
  void add_data() {
    QTest::addColumn<QString>("from");  // "outside" or "here"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added");
    // The prefix is added and the letters lowered, so Report.XLSX turns into 快捷表_report.xlsx.
    QTest::newRow("from elsewhere") << "outside" << s("Report.XLSX") << s("加入完毕！")
                                    << s("快捷表_report.xlsx");
    QTest::newRow("already with the prefix")
        << "outside" << s("快捷表_利润.xlsx") << s("加入完毕！") << s("快捷表_利润.xlsx");
    // 甲.xlsx would become 快捷表_甲.xlsx, which init already wrote.
    QTest::newRow("name taken") << "outside" << s("甲.xlsx") << s("本系统中已存在同名文件，无法加入！")
                                << QString();
    QTest::newRow("from the folder itself")
        << "here" << s("快捷表_甲.xlsx") << s("不能从本处选择！") << QString();
  }
  void add() {
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, added);
    const QString path = from == QLatin1String("here") ? QuickReportDir + name : m_outside.filePath(name);
    // Only rows picking from outside need a workbook made; the "here" file was written by init.
    if (from == QLatin1String("outside")) QVERIFY(makeQuickReport(path));
    ScriptedResponder r;
    r.answerPath(path);
    TfrmQtBB w;
    w.show();
    click(&w, "btnAdd");
    QCOMPARE(r.last(), message);
    QCOMPARE(w.lstBB->count(), added.isEmpty() ? 3 : 4);
    if (!added.isEmpty()) {
      QCOMPARE(items(w.lstBB).last(), added);
      QVERIFY(QFileInfo::exists(QuickReportDir + added));
      QCOMPARE(w.pnlBB->text(), s("现有表( 共 4 张)"));
    }
    // In every row the existing workbook keeps its first cell, so a refused add never writes over
    // it.
    QCOMPARE(cellOf(QuickReportDir + s("快捷表_甲.xlsx"), 0, 1, 1), s("?cw(1001,6)"));  // untouched
  }

  void remove_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void remove() {
    QFETCH(bool, yes);
    // Gives the chosen workbook a same-named copy in the report folder, which a delete must remove
    // too.
    QVERIFY(makeQuickReport(ReportDir + s("快捷表_甲.xlsx")));  // its filled copy
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    // The first click comes with nothing chosen and only draws the hint.
    click(&w, "btnDel");
    QCOMPARE(r.last(), s("请先选择一张要删除的报表。"));
    clickItem(w.lstBB, s("快捷表_甲.xlsx"));
    yes ? r.answerYes() : r.answerNo();
    click(&w, "btnDel");
    QCOMPARE(QFileInfo::exists(QuickReportDir + s("快捷表_甲.xlsx")), !yes);
    QCOMPARE(QFileInfo::exists(ReportDir + s("快捷表_甲.xlsx")), !yes);
    QCOMPARE(w.lstBB->count(), yes ? 2 : 3);
    // When the answer is no, the confirmation question is the last text, and both files remain.
    QCOMPARE(r.last(), yes ? s("删除成功！") : s("确实要删除当前所选中的表吗？"));
    if (yes) QCOMPARE(w.pnlBB->text(), s("现有表( 共 2 张)"));
  }

  void rename_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("copyInTheWay");  // the report folder holds a file of the new name
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("newName");  // empty: nothing renamed
    QTest::newRow("renamed") << s("快捷表_新表") << false << s("更名成功！") << s("快捷表_新表.xlsx");
    // The same name in another case renames nothing and shows nothing after the prompt.
    QTest::newRow("same name, other case")
        << s("快捷表_甲.XLSX") << false << s("请输入新文件名：") << QString();
    QTest::newRow("refused name")
        << s("新表") << false << s("你所起的文件名字不符合要求！\r\r文件名必须以    快捷表_    几个字开头！")
        << QString();
    // The report folder already holds the new name, so neither file is renamed and that file's
    // bytes survive.
    QTest::newRow("the filled copy cannot follow")
        << s("快捷表_新表") << true << s("更名失败！") << QString();
  }
  void rename() {
    QFETCH(QString, answer);
    QFETCH(bool, copyInTheWay);
    QFETCH(QString, message);
    QFETCH(QString, newName);
    QVERIFY(makeQuickReport(ReportDir + s("快捷表_甲.xlsx")));
    if (copyInTheWay) QVERIFY(writeFile(ReportDir + s("快捷表_新表.xlsx"), "someone's"));
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    click(&w, "btnRename");
    QCOMPARE(r.last(), s("请先选择一张要更名的表。"));
    clickItem(w.lstBB, s("快捷表_甲.xlsx"));
    r.answerText(answer);
    click(&w, "btnRename");
    QCOMPARE(r.last(), message);
    // After a refusal, both folders must still hold the old name.
    const QString kept = newName.isEmpty() ? s("快捷表_甲.xlsx") : newName;
    QVERIFY(QFileInfo::exists(QuickReportDir + kept));
    QVERIFY(QFileInfo::exists(ReportDir + kept));
    QCOMPARE(items(w.lstBB).contains(kept), true);
    if (!newName.isEmpty()) {
      QVERIFY(!QFileInfo::exists(QuickReportDir + s("快捷表_甲.xlsx")));
      QCOMPARE(items(w.lstBB).last(), newName);
    }
    if (copyInTheWay) {
      QFile f(ReportDir + s("快捷表_新表.xlsx"));
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("someone's"));
    }
  }

  // Every refusal comes before anything is written into the report folder.
  void runRefusals() {
    // The refusals come in this order: no workbook, no set, month out of range, then a month
    // before the set's start.
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    click(&w, "btnRun");
    QCOMPARE(r.last(), s("请先选择一张表以便生成它。"));
    clickItem(w.lstBB, s("快捷表_甲.xlsx"));
    click(&w, "btnRun");
    QCOMPARE(r.last(), s("请先选择一个账套，以便从中取数。"));
    chooseSet(&w, s("商贸"));
    typeInto(w.edtM, s("13"));
    click(&w, "btnRun");
    QVERIFY(r.last().startsWith(s("[月]越界")));
    // A month before the set's start (2026.1) holds nothing to report.
    typeInto(w.edtY, s("2025"));
    typeInto(w.edtM, s("12"));
    click(&w, "btnRun");
    QCOMPARE(r.last(), s("时间不要早于启用年月！"));
    typeInto(w.edtY, s("2026"));
    // Hidden files are counted too, so not even a dot-named file was left by the refused runs.
    QVERIFY(QDir(ReportDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A spreadsheet program holds last month's copy open: it is not replaced.
    typeInto(w.edtM, s("1"));
    QVERIFY(writeFile(ReportDir + s("快捷表_甲.xlsx"), "open elsewhere"));
    // With this lock file beside the copy, the run stops with the close-Excel message, and the
    // copy keeps the bytes written here.
    QVERIFY(writeFile(ReportDir + s(".~lock.快捷表_甲.xlsx#"), "lock"));
    click(&w, "btnRun");
    QCOMPARE(r.last(), s("▲产生错误！\r\r  请先手工关闭所有的 Excel 文件再运行这里。"));
    QFile copy(ReportDir + s("快捷表_甲.xlsx"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("open elsewhere"));
  }

  void runWithoutWorkbooks() {
    // With the folder empty, both run and design stop at the same message.
    for (const QString& f : QDir(QuickReportDir).entryList(QDir::Files)) QFile::remove(QuickReportDir + f);
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    click(&w, "btnRun");
    QCOMPARE(r.last(), s("目前没有任何可设计的表，请先点击【新增一张表】增加表。"));
    click(&w, "btnDesign");
    QCOMPARE(r.last(), s("目前没有任何可设计的表，请先点击【新增一张表】增加表。"));
  }

  // 设计 opens the chosen quick report in the editor; a formula typed there
  // is in the workbook afterwards.
  void designEditsTheWorkbook() {
    const QString path = QuickReportDir + s("快捷表_甲.xlsx");
    QVERIFY(makeQuickReport(path));
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    click(&w, "btnDesign");
    QCOMPARE(r.last(), s("请先选择一张表以便设计它。"));
    // Clears the hint, so shown() later holds only what the editor asked.
    r.clear();
    clickItem(w.lstBB, s("快捷表_甲.xlsx"));
    QString first;
    // Registered before the 设计 click below, which opens the editor modally. Three Downs move from
    // A1 to A4, and Return commits the typed formula there.
    onModal<sheets::WorkbookViewer>(&w, [&](sheets::WorkbookViewer* editor) {
      first = child<QLineEdit>(editor, "edtCell")->text();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      for (const char c : QByteArray("?cw(1002,6)")) QTest::keyClick(QApplication::focusWidget(), c);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      // The yes is queued before closing, since closing asks whether to save.
      r.answerYes();  // closing asks to save
      click(editor, "btnClose");
    });
    click(&w, "btnDesign");
    QCOMPARE(first, s("?cw(1001,6)"));
    QCOMPARE(r.shown(), QStringList{s("修改尚未保存，是否保存？")});
    QCOMPARE(cellOf(path, 0, 4, 1), s("?cw(1002,6)"));
    QCOMPARE(cellOf(path, 0, 1, 1), s("?cw(1001,6)"));
  }

  // The first sheet of the chosen workbook is filled for the set and the
  // month typed, into a copy in the report folder, which is shown.
  void runFillsCopy() {
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    // The window must be active for edtM->hasFocus() to report the focus that Return moves from
    // the year.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    clickItem(w.lstBB, s("快捷表_甲.xlsx"));
    chooseSet(&w, s("商贸"));
    QVERIFY(w.lblBeginYM->text().startsWith(s("启用年月：2026.1；")));
    QCOMPARE(w.lblJzYM->text(), s("记账年月：2026.1"));
    typeInto(w.edtY, s("2026"));
    QTest::keyClick(w.edtY, Qt::Key_Return);
    QVERIFY(w.edtM->hasFocus());
    typeInto(w.edtM, s("1"));
    click(&w, "btnRun");
    // A fill with every cell computed shows no message at all.
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join(QLatin1Char('|'))));
    const QString copy = ReportDir + s("快捷表_甲.xlsx");
    QCOMPARE(cellOf(copy, 0, 1, 1), s("1130"));
    // 单位() fills with the seed set's unit name.
    QCOMPARE(cellOf(copy, 0, 2, 1), s("澄川市第一商贸有限公司"));
    QCOMPARE(cellOf(copy, 0, 3, 1), s("1130"));
    QCOMPARE(cellOf(copy, 1, 1, 1), s("?cw(1001,6)"));  // the first sheet only
    QCOMPARE(cellOf(QuickReportDir + s("快捷表_甲.xlsx"), 0, 1, 1), s("?cw(1001,6)"));
    // The first bar ends full, and the second bar is not shown.
    QCOMPARE(w.prgBar1->value(), w.prgBar1->maximum());
    QVERIFY(!w.prgBar2->isVisible());
    auto* viewer = w.findChild<sheets::WorkbookViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->workbook()->fileName(), QFileInfo(copy).absoluteFilePath());
  }

  // A fill with failed cells says so before the copy is shown.
  void runTellsFailedCells() {
    sheets::Workbook book(1);
    // Code 99 fails its cell, and the SUM over that cell becomes an error that shows as empty
    // text. Only the '?' formula counts toward the one failure reported.
    book.sheet(0)->setText(1, 1, s("?cw(1001,6)"));
    book.sheet(0)->setText(2, 1, s("?cw(1001,99)"));
    book.sheet(0)->setFormula(3, 1, s("=SUM(A1:A2)"));
    QVERIFY(book.saveAs(QuickReportDir + s("快捷表_错.xlsx")));
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    clickItem(w.lstBB, s("快捷表_错.xlsx"));
    chooseSet(&w, s("商贸"));
    typeInto(w.edtY, s("2026"));
    typeInto(w.edtM, s("1"));
    click(&w, "btnRun");
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.shown().first().startsWith(s("　▲错误：报表中有 1 个公式未能算出，")),
             qPrintable(r.shown().first()));
    const QString copy = ReportDir + s("快捷表_错.xlsx");
    QCOMPARE(cellOf(copy, 0, 1, 1), s("1130"));
    QCOMPARE(cellOf(copy, 0, 2, 1), s("函数计算出错！"));
    QCOMPARE(cellOf(copy, 0, 3, 1), QString());  // the total is an error
    QVERIFY(w.findChild<sheets::WorkbookViewer*>());
  }

  // The quick reports are every set's: after a fill, the cells of the first
  // sheet whose formulas name a code this set's chart lacks are named (the
  // old code of an account given a new one); a code under an account without
  // sub-accounts, one the set may yet add, and a plain number are not.
  void runNamesGoneCodes() {
    // Moves the account 5602008 to a new code, so the chart no longer holds 5602008.
    QVERIFY(ExecSql(m_db, s("UPDATE kjkmGL SET dm='5602016' WHERE dm='5602008'")));
    sheets::Workbook book(2);
    book.sheet(0)->setText(1, 1, s("?cw(1001,6)"));
    book.sheet(0)->setText(2, 3, s("?本年本月损益净额(3103,5602008)"));
    // 1001001 lies under 1001, and 1001+123 is a plain number; neither is named. Only C2 of the
    // first sheet is reported.
    book.sheet(0)->setText(3, 1, s("?cw(1001001,6)"));
    book.sheet(0)->setText(4, 1, s("?cw(1001,6)+123"));
    book.sheet(1)->setText(1, 1, s("?cw(5602008,3)"));  // not filled: not named
    QVERIFY(book.saveAs(QuickReportDir + s("快捷表_旧码.xlsx")));
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    clickItem(w.lstBB, s("快捷表_旧码.xlsx"));
    chooseSet(&w, s("商贸"));
    typeInto(w.edtY, s("2026"));
    typeInto(w.edtM, s("1"));
    click(&w, "btnRun");
    const QString told =
        s("▲注意：以下单元格的公式用到了本账套会计科目表中没有的科目代码，取数为零：\r"
          "　　【Sheet1】C2：5602008\r"
          "快捷报表为各账套共用，请按本账套的科目代码另存一张表，或在[设计]中改用现有的代码。");
    QCOMPARE(r.shown(), QStringList{told});
    // The memo shows the same text with each \r turned into \n.
    QCOMPARE(w.Memo1->toPlainText(), QString(told).replace(u'\r', u'\n'));
    QVERIFY(w.findChild<sheets::WorkbookViewer*>());  // shown all the same
  }

  void formulaList() {
    ScriptedResponder r;
    TfrmQtBB w;
    w.show();
    click(&w, "btnFormula");
    TfrmFuns_List* list = w.formulaList();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QVERIFY(!list->isModal());
    // A second click shows the same non-modal list rather than making a new one.
    click(&w, "btnFormula");
    QCOMPARE(w.formulaList(), list);  // kept, not made again
  }
};

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(TstQtBB)
#include "tst_qtbb.moc"
