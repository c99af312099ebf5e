// Batch attributes of leaf accounts driven through the window: which rows
// take a tick, what 保存 stores, the single 折旧 account, the right to change
// accounts, a failure that must leave the chart as it was, the question on
// closing, and the search colouring.

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcKm2S_set_sx.h"
#include "ledgersetup/SetSxBatch.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {

const QString kSetName = QStringLiteral("测试账套");
const QString kNoSet = QStringLiteral("请先选择一个账套！");

void click(QWidget* w, const char* button) {
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

int rowOf(StringGrid* grid, const QString& code) {
  for (int r = 1; r < grid->rowCount(); ++r)
    if (grid->cell(1, r) == code) return r;
  return -1;
}

int colOf(StringGrid* grid, const QString& caption) {
  for (int c = 0; c < grid->columnCount(); ++c)
    if (grid->cell(c, 0) == caption) return c;
  return -1;
}

// Double-clicks a cell as a user does.
void doubleClick(StringGrid* grid, int row, int col) {
  QCoreApplication::processEvents();
  const QModelIndex cell = grid->model()->index(row, col);
  grid->scrollTo(cell);
  const QPoint at = grid->visualRect(cell).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class TstSetSx : public QObject {
  Q_OBJECT

  std::unique_ptr<TemplateSetFixture> m_set;
  std::unique_ptr<TfrmJcKm2S_set_sx> m_w;

  QString db() const { return m_set->dbName(); }
  ScriptedResponder& responder() { return m_set->responder(); }
  StringGrid* grid() { return child<StringGrid>(m_w.get(), "StringGrid1"); }

  QStringList attributes() {
    return QueryRows(db(), QStringLiteral("select dm,sx from kjkmGL order by dm"), Columns("dm sx"));
  }

  void open(const QString& setName) {
    SetSxSetName = setName;
    m_w = std::make_unique<TfrmJcKm2S_set_sx>();
    m_w->show();
    QApplication::setActiveWindow(m_w.get());
  }

  void tick(const QString& code, const QString& caption) {
    const int row = rowOf(grid(), code);
    const int col = colOf(grid(), caption);
    QVERIFY(row > 0 && col > 0);
    doubleClick(grid(), row, col);
  }

  // The ticks as "code caption", then 保存.
  void tickAndSave(const QStringList& ticks) {
    for (const QString& t : ticks) tick(t.section(QLatin1Char(' '), 0, 0), t.section(QLatin1Char(' '), 1));
    click(m_w.get(), "btnSave");
  }

 private Q_SLOTS:
  void init() {
    m_set = std::make_unique<TemplateSetFixture>(QStringList{QStringLiteral("batchattributes.sql")});
    QVERIFY(m_set->isValid());
    QVERIFY(ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                       "IsSelect, pause) values ('测试账套', '1', 'cw1.mdb', '4222', 2024, 3, 2024, 5, "
                       "False, False)")));
    OperatorRights.clear();
  }
  void cleanup() {
    if (m_w) {
      // Leave without the closing question.
      for (int r = 1; r < grid()->rowCount(); ++r) grid()->setCell(16, r, QString());
      m_w.reset();
    }
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    OperatorRights.clear();
    m_set.reset();
  }

  void opensOnTheGivenSet() {
    open(kSetName);
    auto* combo = child<QComboBox>(m_w.get(), "cmbZT");
    QCOMPARE(combo->currentText(), kSetName);
    QVERIFY(!combo->isEnabled());
    QCOMPARE(m_w->DbName(), db());
    QVERIFY(m_w->windowTitle().endsWith(QStringLiteral("批量设置会计科目属性")));
    QCOMPARE(grid()->columnCount(), 19);
    QCOMPARE(grid()->rowTexts(0).mid(0, 16),
             (QStringList{"行号", "会计代码", "科目名称", "方向", "末级", "（无）", "户头", "日记账", "实物",
                          "数量", "项目", "部门", "单位", "折旧", "原值", "摊提"}));
    for (int c = 16; c < 19; ++c) QCOMPARE(grid()->colWidth(c), 0);
    QStringList rows;
    for (int r = 1; r < grid()->rowCount(); ++r) {
      QStringList t = grid()->rowTexts(r);
      rows << (t.mid(0, 5) + QStringList{QString::number(t.indexOf(QStringLiteral("√"))), t[17], t[18]})
                  .join(QLatin1Char('|'));
    }
    QCOMPARE(rows,
             (QStringList{
                 "1|1001|库存现金|借||5|0|", "2|1002|银行存款|借|否|-1|0|*", "3|100201|    工行|借||7|2|*",
                 "4|100202|    建行|借||5|0|", "5|1122|应收账款|借||12|7|*", "6|1601|固定资产|借||14|14|",
                 "7|1602|累计折旧|贷||13|13|", "8|1603|在建工程|借||5|0|", "9|2202|应付账款|贷||5|0|*"}));
    // Used rows are silver in code and name; ticks are sky blue.
    const int used = rowOf(grid(), QStringLiteral("100201"));
    QCOMPARE(grid()->cellBackground(1, used).color(), kSilver);
    QCOMPARE(grid()->cellBackground(2, used).color(), kSilver);
    QCOMPARE(grid()->cellBackground(7, used).color(), kSkyBlue);
    QCOMPARE(grid()->cellBackground(1, rowOf(grid(), QStringLiteral("1001"))).style(), Qt::NoBrush);
  }

  // Cells that refuse a tick, and the row left as it was.
  void refusedTicks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("parent") << "1002"
                            << "只能对末级科目设置属性！";
    QTest::newRow("voucher line") << "100201"
                                  << "已经用过的科目不能使用批量设置，可按正常途径设置！";
    QTest::newRow("opening balance") << "1122"
                                     << "已经用过的科目不能使用批量设置，可按正常途径设置！";
    QTest::newRow("a longer code's line") << "2202"
                                          << "已经用过的科目不能使用批量设置，可按正常途径设置！";
  }
  void refusedTicks() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    open(kSetName);
    const int row = rowOf(grid(), code);
    const QStringList before = grid()->rowTexts(row);
    tick(code, QStringLiteral("项目"));
    QCOMPARE(responder().shown(), QStringList{message});
    QCOMPARE(grid()->rowTexts(row), before);
    click(m_w.get(), "btnSave");
    QCOMPARE(responder().last(), QStringLiteral("没有修改，不必保存！"));
  }

  // Ticks and 保存: the attributes stored, or the refusal and nothing stored.
  void save_data() {
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changed");  // "code sx" of the rows that differ afterwards
    const QString one = SetSxDepreciationMessage();
    QTest::newRow("cost on two leaves")
        << QStringList{"1001 原值", "1603 原值"} << QStringList() << QStringList{"1001 14", "1603 14"};
    QTest::newRow("each kind") << QStringList{"1001 日记账", "100202 户头", "1603 摊提", "1601 （无）"}
                               << QStringList() << QStringList{"1001 2", "100202 1", "1601 0", "1603 9"};
    QTest::newRow("last tick of a row counts")
        << QStringList{"1001 单位", "1001 数量"} << QStringList() << QStringList{"1001 4"};
    QTest::newRow("a second depreciation account")
        << QStringList{"1603 折旧"} << QStringList{one} << QStringList();
    QTest::newRow("two new depreciation accounts")
        << QStringList{"1001 折旧", "1603 折旧", "1602 （无）"} << QStringList{one} << QStringList();
    QTest::newRow("depreciation moved in one batch")
        << QStringList{"1603 折旧", "1602 （无）"} << QStringList() << QStringList{"1602 0", "1603 13"};
    QTest::newRow("refused batch stores none of it")
        << QStringList{"1001 项目", "1603 折旧"} << QStringList{one} << QStringList();
  }
  void save() {
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changed);
    const QStringList before = attributes();
    open(kSetName);
    tickAndSave(ticks);
    QCOMPARE(responder().shown(), messages);
    QStringList diff;
    const QStringList after = attributes();
    for (int i = 0; i < after.size(); ++i)
      if (after[i] != before.value(i)) diff << QString(after[i]).replace(QLatin1Char('|'), QLatin1Char(' '));
    QCOMPARE(diff, changed);
    // A stored batch refills the grid without marks; a refused one keeps them.
    bool marked = false;
    for (int r = 1; r < grid()->rowCount(); ++r)
      marked = marked || grid()->cell(16, r) == QStringLiteral("*");
    QCOMPARE(marked, !messages.isEmpty());
  }

  // Changing attributes needs the right to modify accounts.
  void saveNeedsTheRight() {
    QString flags(RightsCatalogueSize, QLatin1Char('1'));
    for (int i = 0; i < RightsCatalogue().size(); ++i)
      if (RightsCatalogue()[i].id == 34) flags[i] = QLatin1Char('0');
    OperatorRights = PackRights(flags);
    const QStringList before = attributes();
    open(kSetName);
    tickAndSave({QStringLiteral("1001 原值")});
    QCOMPARE(responder().shown(), QStringList{RightsRefusalMessage(OperatorRights, 30, 34)});
    QVERIFY(responder().last().startsWith(QStringLiteral("对不起！你没有")));
    QCOMPARE(attributes(), before);
  }

  // A statement failing halfway leaves every account as it was.
  void failureRollsBack() {
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      QCOMPARE(sqlite3_exec(c->handle(),
                            "CREATE TRIGGER refuse_projects BEFORE UPDATE OF sx ON kjkmGL WHEN NEW.sx = 5 "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
      CloseDbConnection(c, true);
    }
    const QStringList before = attributes();
    open(kSetName);
    tickAndSave({QStringLiteral("1001 原值"), QStringLiteral("100202 项目"), QStringLiteral("1603 单位")});
    QCOMPARE(responder().shown().size(), 1);
    QVERIFY(responder().last().startsWith(QStringLiteral("更新失败！原因如下：\r\r")));
    QVERIFY(responder().last().contains(QStringLiteral("refused by test")));
    QCOMPARE(attributes(), before);
  }

  void withoutASet() {
    open(QString());
    QCOMPARE(m_w->DbName(), QString());
    QVERIFY(child<QComboBox>(m_w.get(), "cmbZT")->isEnabled());
    click(m_w.get(), "btnSave");
    QCOMPARE(responder().shown(), QStringList{kNoSet});
  }

  // Leaving with ticks asks; No leaves without saving, Yes stays for saving.
  void closingAsks_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
  }
  void closingAsks() {
    QFETCH(bool, yes);
    const QStringList before = attributes();
    open(kSetName);
    tick(QStringLiteral("1001"), QStringLiteral("原值"));
    if (yes)
      responder().answerYes();
    else
      responder().answerNo();
    click(m_w.get(), "btnClose");
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("你已经更改了属性，是否先保存？")});
    QCOMPARE(m_w->isVisible(), yes);
    QCOMPARE(attributes(), before);
  }

  // Code and name of rows whose code holds the search text turn money green.
  void searchColours() {
    open(kSetName);
    auto* search = child<QLineEdit>(m_w.get(), "edtSearch");
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, QStringLiteral("100"));
    QStringList green;
    for (int r = 1; r < grid()->rowCount(); ++r)
      if (grid()->cellBackground(1, r).color() == kMoneyGreen &&
          grid()->cellBackground(2, r).color() == kMoneyGreen)
        green << grid()->cell(1, r);
    QCOMPARE(green, (QStringList{"1001", "1002", "100201", "100202"}));
    QVERIFY(grid()->selectionModel()->selectedIndexes().isEmpty());
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(grid()->cellBackground(1, rowOf(grid(), QStringLiteral("100201"))).color(), kSilver);
  }
};

QTEST_MAIN(TstSetSx)
#include "tst_setsx.moc"
