// The formula reference list: its grid and rows, sorting by a click on a
// column title (and back by 行号), copying the current cell with the right
// button, and the export to a workbook with its refusals and failure.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "reports/FunsListRows.h"
#include "reports/widgets/MyFuns_List.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QPoint cellCentre(StringGrid* g, int col, int row) {
  return g->visualRect(g->model()->index(row, col)).center();
}

void clickCell(StringGrid* g, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
  g->scrollTo(g->model()->index(row, col));
  QTest::mouseClick(g->viewport(), button, {}, cellCentre(g, col, row));
}

QStringList column(StringGrid* g, int col) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) out << g->cell(col, r);
  return out;
}

}  // namespace

class TstFunsList : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void rows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");  // columns 0 to 5
    QTest::newRow("first") << 1 << QStringList{s("001"),        s("? cw(会计科目代码,  1)"),
                                               s("本年、年初"), s("余额"),
                                               s("常用"),       QString()};
    QTest::newRow("the first month the books hold")
        << 18
        << QStringList{s("018"),
                       s("? cw(会计科目代码, 18)"),
                       s("本年、账簿所记首月月初"),
                       s("余额"),
                       QString(),
                       s("一月至本月中账簿所记第一个月的月初余额：启用年为"
                         "启用月月初，其他年份同1")};
    QTest::newRow("a quarter") << 20
                               << QStringList{
                                      s("020"),  s("? cw(会计科目代码, 31)"),  s("本年、本季度初"), s("余额"),
                                      QString(), s("时间跨度不能早于启用年月")};
    QTest::newRow("cash inflow of the month")
        << 45 << QStringList{s("045"),        s("? 本年本月现金流入(      科目1,科目2,...)"),
                             s("本年、本月"), s("现金流入"),
                             QString(),       QString()};
    QTest::newRow("cash outflow of last year")
        << 60 << QStringList{s("060"),        s("? 上年全年现金流出(      科目1,科目2,...)"),
                             s("上年、全年"), s("现金流出"),
                             s("常用"),       QString()};
    QTest::newRow("flow of last year's quarter")
        << 66 << QStringList{s("066"),          s("? 上年本季度科目流动(    贷：科目1,借：科目2)"),
                             s("上年、本季度"), s("两个科目间的流动额"),
                             QString(),         QString()};
    QTest::newRow("net movement of the month")
        << 68
        << QStringList{s("068"),
                       s("? 本年本月损益净额(      本年利润科目,损益科目)"),
                       s("本年、本月"),
                       s("损益科目的发生净额(贷方减借方)，结转到本年利润的金额不计入"),
                       QString(),
                       s("凭证中有本年利润科目的分录时，其中该损益科目的金额视为结转；本年利润科目可用“或”"
                         "连接多个；启用年含启用月以前各月的期间计入期初的累计发生额")};
    QTest::newRow("account name") << 78 << QStringList{s("078"),  s("? km(代码,3)"),
                                                       QString(), s("会计科目(全级)名称"),
                                                       QString(), QString()};
    QTest::newRow("codes of a class")
        << 119 << QStringList{s("119"),  s("? 辅助科目名称序列(摊销或预提,行数,会计代码串)"),
                              QString(), s("同上；只显示会计代码串下所属的摊销或预提"),
                              QString(), s("例：? 辅助科目名称序列(摊销或预提,250,1701)")};
    QTest::newRow("last") << 141
                          << QStringList{
                                 s("141"),
                                 s("? 辅助科目单价序列2(过滤科目=代码1 或 代码2，过滤行数＝?, 过滤年份＝1/2, "
                                   "取数科目=代码1, 取数代号=?,取数月份=-1~-11/1~12)"),
                                 s("用法同：辅助科目数量序列2"),
                                 QString(),
                                 QString(),
                                 QString()};
  }
  void rows() {
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    TfrmFuns_List w;
    QCOMPARE(w.StringGrid1->rowCount(), 142);
    QCOMPARE(w.StringGrid1->columnCount(), 6);
    QCOMPARE(w.StringGrid1->rowTexts(0),
             (QStringList{s("行号"), s("公式名称"), s("提取时间"), s("提取内容"), s("常用"), s("备注")}));
    QCOMPARE(w.StringGrid1->rowTexts(row), texts);
  }

  void layout() {
    TfrmFuns_List w;
    QCOMPARE(w.lblTitle->text(), s("财务公式一览表"));
    QCOMPARE(w.lblSort->text(), s("（可点击各列列头排序）"));
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(w.StringGrid1->colWidth(1), 450);
    QCOMPARE(w.StringGrid1->colWidth(5), 800);
    QCOMPARE(column(w.StringGrid1, 4).count(s("常用")), 15);
    QCOMPARE(FormulaReferenceRows().size(), 141);
    // Nothing but the list: the cells cannot be edited.
    QCOMPARE(w.StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
  }

  void sortsByColumnTitle() {
    ScriptedResponder r;
    TfrmFuns_List w;
    w.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    StringGrid* g = w.StringGrid1;
    const QStringList formulas = column(g, 1);
    g->scrollToTop();
    clickCell(g, 4, 0);
    const QStringList common = column(g, 4);
    QCOMPARE(common.mid(0, 126).count(QString()), 126);  // empty texts first
    QCOMPARE(common.mid(126).count(s("常用")), 15);
    g->scrollToTop();
    clickCell(g, 0, 0);
    QCOMPARE(column(g, 1), formulas);
    QCOMPARE(g->cell(0, 1), s("001"));
    QVERIFY(r.shown().isEmpty());
  }

  // The right button copies the cell last chosen with the left one.
  void copiesCurrentCell() {
    ScriptedResponder r;
    TfrmFuns_List w;
    w.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    StringGrid* g = w.StringGrid1;
    QGuiApplication::clipboard()->setText(s("before"));
    clickCell(g, 3, 2);
    clickCell(g, 1, 5, Qt::RightButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), s("发生额(借方)"));
    QCOMPARE(r.last(), s("已将当前格子的内容：发生额(借方)\r\r复制到剪贴板，可粘贴到需要的位置。"));
  }

  void exports() {
    InstallFixture install;
    QVERIFY(install.isValid());
    StartOnInstallation(install);
    QTemporaryDir out;
    ScriptedResponder r;
    TfrmFuns_List w;
    w.showNormal();
    r.answerPath(out.path());
    QTest::mouseClick(child<QPushButton>(&w, "toXLS"), Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("导出完毕！")));
    const QString file = out.filePath(s("财务公式一览表.xlsx"));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    // A plain table from column B on.
    QCOMPARE(book.sheet(0)->valueText(1, 3), s("公式名称"));
    QCOMPARE(book.sheet(0)->valueText(142, 2), s("141"));

    // An existing file is replaced only on the user's word.
    const QDateTime written = QFileInfo(file).lastModified();
    r.answerPath(out.path());
    r.answerNo();
    QTest::mouseClick(child<QPushButton>(&w, "toXLS"), Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("文件已经存在：")));
    QCOMPARE(QFileInfo(file).lastModified(), written);

    r.answerPath(SysDataDir);
    QTest::mouseClick(child<QPushButton>(&w, "toXLS"), Qt::LeftButton);
    QCOMPARE(r.last(), s("请不要将数据导到系统所在文件夹！"));

    r.answerPath(out.filePath(s("没有的文件夹")));
    QTest::mouseClick(child<QPushButton>(&w, "toXLS"), Qt::LeftButton);
    QCOMPARE(r.last(), s("导出失败！"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("财务公式一览表.xlsx")});
  }
};

QTEST_MAIN(TstFunsList)
#include "tst_funslist.moc"
