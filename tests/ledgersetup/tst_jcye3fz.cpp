// Per-item opening balances: the mode, the clean-up of a typed cell, the
// identity and its suffix, the save in each mode (stored columns, deletes,
// duplicates, a failure that must leave the rows as they were), and the
// window driven by keys.

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/JcYe3FzItems.h"
#include "ledgersetup/MyJcYe3_fz.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "platform/db/Connection.h"
#include "shell/MyCalc.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/DrawnText.h"
#include "tests/support/FindControl.h"
#include "tests/support/OnModal.h"

namespace {
const QStringList kColumns{"kjdm",   "fzdm1", "kjsx", "fzsx",   "ncJE",   "jfjeLJ",
                           "dfjeLJ", "JE",    "ncSL", "jfslLJ", "dfslLJ", "SL"};
const QString kNoForeign = QStringLiteral("该行无外币，不能在外币列录入！");

void click(QWidget* w, const char* button) {
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

}  // namespace

class TestJcYe3Fz : public TemplateSetTest {
  Q_OBJECT

  QStringList stored(const QString& code) {
    return QueryRows(db(),
                     QStringLiteral("select * from yeGL where year=2024 and month=3 and kjdm='") + code +
                         QStringLiteral("' order by fzdm1, ID"),
                     kColumns);
  }
  JcYe3FzTarget target(const QString& code, int attr, JcYe3FzMode mode, int month = 3) {
    JcYe3FzTarget t;
    t.dbName = db();
    t.year = 2024;
    t.month = month;
    t.code = code;
    t.attrText = QString::number(attr);
    t.mode = mode;
    return t;
  }

  std::unique_ptr<TfrmJcYe3_fz> m_w;

  // Opens the window for an account as the opening-balance window does.
  StringGrid* open(const QString& code, const QString& side, int attr, int month = 3) {
    JcYe3FzDbName = db();
    JcYe3FzSetName = QStringLiteral("测试账套");
    JcYe3FzYear = 2024;
    JcYe3FzMonth = month;
    JcYe3FzAccountCode = code;
    JcYe3FzAccountName = QStringLiteral("科目") + code;
    JcYe3FzSide = side;
    JcYe3FzAttrName = QString::number(attr);
    JcYe3FzAttrText = QString::number(attr);
    JcYe3FzAttr = attr;
    JcYe3FzSaved = false;
    m_w = std::make_unique<TfrmJcYe3_fz>();
    m_w->show();
    QCoreApplication::processEvents();
    return child<StringGrid>(m_w.get(), "StringGrid1");
  }
  static int rowOf(StringGrid* g, const QString& name) {
    for (int r = 3; r < g->rowCount(); ++r)
      if (g->cell(1, r) == name) return r;
    return -1;
  }
  static QStringList figures(StringGrid* g, int row) {
    QStringList out;
    for (int c = 3; c <= 11; ++c) out << g->cell(c, row);
    return out;
  }
  // Clicks a cell, which turns editing on, and types into its editor.
  static void typeInto(StringGrid* g, int row, int col, const QString& keys) {
    QCoreApplication::processEvents();
    const QModelIndex cell = g->model()->index(row, col);
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QCoreApplication::processEvents();
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClicks(target, keys);
  }
  static void key(Qt::Key k) {
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), k);
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() { QVERIFY(makeSet(QStringList{"itemopenings.sql"})); }
  void cleanup() {
    m_w.reset();
    dropSet();
  }

  void modes_data() {
    QTest::addColumn<int>("attr");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("mode");
    QTest::newRow("goods with quantity") << 4 << false << int(JcYe3FzMode::Quantity);
    QTest::newRow("asset cost, foreign items too") << 14 << true << int(JcYe3FzMode::Quantity);
    QTest::newRow("holder with a foreign item") << 1 << true << int(JcYe3FzMode::Foreign);
    QTest::newRow("holder, local items only") << 1 << false << int(JcYe3FzMode::AmountOnly);
    QTest::newRow("plain goods") << 3 << false << int(JcYe3FzMode::AmountOnly);
  }
  void modes() {
    QFETCH(int, attr);
    QFETCH(bool, foreign);
    QFETCH(int, mode);
    QCOMPARE(int(JcYe3FzModeOf(attr, foreign)), mode);
  }

  void cleanCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");
    QTest::newRow("number") << "-12.5" << false << "-12.5";
    QTest::newRow("odd last character only") << "12x" << false << "12x";
    QTest::newRow("letters inside") << "1a2b34" << true << "12";
    QTest::newRow("nothing left") << "ab" << true << "0";
  }
  void cleanCell() {
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(QString, after);
    QCOMPARE(JcYe3FzCleanCell(text), changed);
    QCOMPARE(text, after);
  }

  void difference_data() {
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    const int q = int(JcYe3FzMode::Quantity), f = int(JcYe3FzMode::Foreign), a = int(JcYe3FzMode::AmountOnly);
    QTest::newRow("quantities agree") << "10 100 5 50 0 0 15 150"
                                      << "借" << 3 << q << "";
    QTest::newRow("quantity off by one") << "10 100 5 50 0 0 14 150"
                                         << "借" << 3 << q << "1(数量)";
    QTest::newRow("foreign off by two") << "10 70 2 14 0 0 10 84"
                                        << "借" << 3 << f << "2(外币)";
    QTest::newRow("amount wins") << "10 100 5 50 0 0 14 140"
                                 << "借" << 3 << q << "10(金额)";
    QTest::newRow("amount only has no suffix") << "0 100 0 50 0 20 0 120"
                                               << "借" << 3 << a << "10";
    QTest::newRow("credit side") << "0 100 0 50 0 20 0 70"
                                 << "贷" << 3 << a << "";
    QTest::newRow("credit side off") << "0 100 0 50 0 20 0 120"
                                     << "贷" << 3 << f << "-50(金额)";
    QTest::newRow("start month 1") << "1 100 0 0 0 0 0 0"
                                   << "借" << 1 << q << "";
    QTest::newRow("no side") << "0 100 0 0 0 0 0 0"
                             << "" << 3 << q << "";
  }
  void difference() {
    QFETCH(QString, figures);
    QFETCH(QString, side);
    QFETCH(int, month);
    QFETCH(int, mode);
    QFETCH(QString, text);
    JcYe3FzFigures v{};
    const QStringList parts = figures.split(QLatin1Char(' '));
    for (int i = 0; i < 8; ++i) v[size_t(i)] = parts[i].toDouble();
    QCOMPARE(JcYe3FzDifferenceText(v, side, month, JcYe3FzMode(mode)), text);
  }

  void identity() {
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("借"), 3),
             QStringLiteral("年初余额列 ＋ 3月初借方累计列 － 3月初贷方累计列 ＝ 3月初余额列"));
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("贷"), 11),
             QStringLiteral("年初余额列 － 11月初借方累计列 ＋ 11月初贷方累计列 ＝ 11月初余额列"));
    QCOMPARE(JcYe3FzIdentityText(QStringLiteral("借"), 1), QString());
  }

  // Each mode stores its columns; the rows of other items stay.
  void saveByMode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("sx");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("quantity, new item")
        << "1405" << 4 << int(JcYe3FzMode::Quantity) << 203 << 0
        << QStringList{"1405|201|4|0|100|50|0|150|10|5|0|15", "1405|202|4|0|20|0|0|20|0|0|0|0",
                       "1405|202|4|0|30|0|0|30|0|0|0|0", "1405|203|4|0|100.01|50|10|140|12.3457|5|1|16.3457"};
    QTest::newRow("quantity, stored item rewritten")
        << "1405" << 4 << int(JcYe3FzMode::Quantity) << 201 << 0
        << QStringList{"1405|201|4|0|100.01|50|10|140|12.3457|5|1|16.3457", "1405|202|4|0|20|0|0|20|0|0|0|0",
                       "1405|202|4|0|30|0|0|30|0|0|0|0"};
    QTest::newRow("foreign item keeps its currency")
        << "100202" << 1 << int(JcYe3FzMode::Foreign) << 211 << 1
        << QStringList{"100202|211|1|1|100.01|50|10|140|12.3457|5|1|16.3457",
                       "100202|212|1|0|80|0|0|80|0|0|0|3"};
    QTest::newRow("local item in foreign mode leaves quantities")
        << "100202" << 1 << int(JcYe3FzMode::Foreign) << 212 << 0
        << QStringList{"100202|212|1|0|100.01|50|10|140|0|0|0|3"};
    QTest::newRow("amount only") << "100202" << 1 << int(JcYe3FzMode::AmountOnly) << 211 << 1
                                 << QStringList{"100202|211|1|1|100.01|50|10|140|0|0|0|0",
                                                "100202|212|1|0|80|0|0|80|0|0|0|3"};
  }
  void saveByMode() {
    QFETCH(QString, code);
    QFETCH(int, attr);
    QFETCH(int, mode);
    QFETCH(int, item);
    QFETCH(int, sx);
    QFETCH(QStringList, rows);
    JcYe3FzItemRow r;
    r.itemId = item;
    r.itemSx = sx;
    r.figures = {12.34567, 100.005, 5, 50, 1, 10, 16.34567, 140};
    QVERIFY(JcYe3FzSaveItems(target(code, attr, JcYe3FzMode(mode)), {r}));
    QCOMPARE(stored(code), rows);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  // All figures 0 removes the item's rows; a duplicate pair becomes the one
  // row whose figure was shown and saved.
  void zeroDeletesAndDuplicatesCollapse() {
    JcYe3FzItemRow zero;
    zero.itemId = 201;
    JcYe3FzItemRow dup;
    dup.itemId = 202;
    dup.figures = {0, 30, 0, 0, 0, 0, 0, 30};
    QVERIFY(JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity), {zero, dup}));
    QCOMPARE(stored("1405"), QStringList{"1405|202|4|0|30|0|0|30|0|0|0|0"});
    // The February row of item 201 is another period and stays.
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from yeGL where kjdm='1405' and month=2"), kColumns),
             QStringList{"1405|201|4|0|9|0|0|9|0|0|0|0"});
  }

  // With start month 1 the month opening is the year opening, whatever the
  // grid held in the month columns.
  void startMonthOne() {
    JcYe3FzItemRow r;
    r.itemId = 203;
    r.figures = {2, 20, 0, 0, 0, 0, 0, 0};
    QVERIFY(JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity, 1), {r}));
    QCOMPARE(QueryRows(db(), QStringLiteral("select * from yeGL where month=1"), kColumns),
             QStringList{"1405|203|4|0|20|0|0|20|2|0|0|2"});
  }

  // A statement failing after others ran leaves every row as it was, and
  // the error is shown.
  void failureRollsBack() {
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      QCOMPARE(sqlite3_exec(c->handle(),
                            "CREATE TRIGGER refuse_item BEFORE INSERT ON yeGL WHEN NEW.fzdm1 = 203 "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
      CloseDbConnection(c, true);
    }
    const QStringList before = stored("1405");
    JcYe3FzItemRow first;
    first.itemId = 201;
    first.figures = {1, 1, 0, 0, 0, 0, 1, 1};
    JcYe3FzItemRow gone;
    gone.itemId = 202;
    JcYe3FzItemRow refused;
    refused.itemId = 203;
    refused.figures = {1, 1, 0, 0, 0, 0, 1, 1};
    QVERIFY(!JcYe3FzSaveItems(target("1405", 4, JcYe3FzMode::Quantity), {first, gone, refused}));
    QCOMPARE(stored("1405"), before);
    QCOMPARE(m_set->responder().shown().size(), 1);
    QVERIFY(m_set->responder().last().contains(QStringLiteral("refused by test")));
  }

  // Quantity mode: stored figures shown, an edit of the month-opening
  // quantity shows its difference, the totals follow.
  void quantityMode() {
    StringGrid* g = open("1405", "借", 4);
    QCOMPARE(int(m_w->Mode()), int(JcYe3FzMode::Quantity));
    QCOMPARE(g->cell(4, 0), QStringLiteral("数量"));
    QCOMPARE(g->cell(2, 0), QStringLiteral("计量"));
    const int a = rowOf(g, "甲材料");
    QVERIFY(a >= 3);
    QCOMPARE(g->cell(2, a), QStringLiteral("吨"));
    QCOMPARE(figures(g, a), (QStringList{"10", "100", "5", "50", "0", "0", "15", "150", ""}));
    typeInto(g, a, 9, "14");
    QCOMPARE(g->cell(9, a), QStringLiteral("14"));
    QCOMPARE(g->cell(11, a), QStringLiteral("1(数量)"));
    QCOMPARE(DrawnText(g, a, 11), QStringLiteral("1.0000(数量)"));
    QCOMPARE(g->cell(12, a), QStringLiteral("*"));
    // The duplicate rows of 乙材料 show the last one; totals over all items.
    QCOMPARE(g->cell(4, rowOf(g, "乙材料")), QStringLiteral("30"));
    QCOMPARE(g->cell(9, 2), QStringLiteral("14"));
    QCOMPARE(g->cell(4, 2), QStringLiteral("130"));
    QCOMPARE(g->cell(11, 2), QStringLiteral("1(数量)"));
    // Enter walks right along the row.
    key(Qt::Key_Return);
    QCOMPARE(g->currentColumn(), 10);
    // The check names the row; the save asks with the identity.
    click(m_w.get(), "btnCheck");
    QCOMPARE(m_set->responder().last(),
             QStringLiteral("第 ") + g->cell(0, a) + " 行的科目：甲材料 吨 不平！");
    const QStringList before = stored("1405");
    m_set->responder().answerNo();
    click(m_w.get(), "btnSave");
    QVERIFY(
        m_set->responder().last().endsWith("不平！　必须满足以下等式：\r\r年初余额列 ＋ 3月初借方累计列 － "
                                           "3月初贷方累计列 ＝ 3月初余额列\r\r\r仍然先保存吗？"));
    QCOMPARE(stored("1405"), before);
    QVERIFY(!JcYe3FzSaved);
    m_set->responder().answerYes();
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("保存完毕"));
    QVERIFY(JcYe3FzSaved);
    QCOMPARE(stored("1405").first(), QStringLiteral("1405|201|4|0|100|50|0|150|10|5|0|14"));
    QCOMPARE(g->cell(12, rowOf(g, "甲材料")), QString());
  }

  // Foreign mode: the foreign column of a local item takes nothing; the
  // foreign item's difference reads "(外币)".
  void foreignMode() {
    StringGrid* g = open("100202", "借", 1);
    QCOMPARE(int(m_w->Mode()), int(JcYe3FzMode::Foreign));
    QCOMPARE(g->cell(4, 0), QStringLiteral("外币"));
    const int local = rowOf(g, "本币户"), usd = rowOf(g, "美元户");
    QCOMPARE(g->cell(2, usd), QStringLiteral("美元"));
    // A stray quantity on a local item, which no one can correct here, is
    // no difference.
    QCOMPARE(g->cell(11, local), QString());
    QCOMPARE(g->cell(9, 2), QStringLiteral("0"));
    typeInto(g, local, 3, "5");
    QCOMPARE(m_set->responder().shown(), QStringList{kNoForeign});
    QCOMPARE(g->cell(3, local), QStringLiteral("0"));
    QCOMPARE(g->cell(12, local), QString());
    typeInto(g, usd, 3, "10");
    typeInto(g, usd, 4, "70");
    typeInto(g, usd, 5, "2");
    typeInto(g, usd, 6, "14");
    typeInto(g, usd, 10, "84");
    typeInto(g, usd, 9, "10");
    QCOMPARE(g->cell(11, usd), QStringLiteral("2(外币)"));
    typeInto(g, usd, 9, "12");
    QCOMPARE(g->cell(11, usd), QString());
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("保存完毕"));
    QCOMPARE(stored("100202"),
             (QStringList{"100202|211|1|1|70|14|0|84|10|2|0|12", "100202|212|1|0|80|0|0|80|0|0|0|3"}));
  }

  // Amount only with start month 1: names and the year opening; Enter
  // walks down; the month opening is stored as the year opening.
  void amountOnlyFirstMonth() {
    StringGrid* g = open("1406", "借", 3, 1);
    QCOMPARE(int(m_w->Mode()), int(JcYe3FzMode::AmountOnly));
    for (int c = 0; c < 15; ++c) QCOMPARE(g->colWidth(c) > 0, c <= 1 || c == 4);
    QVERIFY(!child<QWidget>(m_w.get(), "rdoGrpDspSLJE")->isVisible());
    const int r = rowOf(g, "丙材料");
    typeInto(g, r, 4, "12.345");
    QCOMPARE(g->cell(4, r), QStringLiteral("12.34"));
    key(Qt::Key_Return);
    QCOMPARE(g->currentRow(), r + 1);
    QCOMPARE(g->currentColumn(), 4);
    QTest::keyClicks(QApplication::focusWidget(), "7x");
    QCOMPARE(g->cell(4, r + 1), QStringLiteral("7"));
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("保存完毕"));
    QCOMPARE(QueryRows(db(), "select * from yeGL where kjdm='1406' order by fzdm1", kColumns),
             (QStringList{"1406|201|3|0|7|0|0|7|0|0|0|0", "1406|203|3|0|12.34|0|0|12.34|0|0|0|0"}));
  }

  // A figure pasted through the editor's menu (the window takes no other
  // keys than figures) is read as the number it means and saved so; text
  // that is none stays out of the cell.
  void pastedFigures() {
    StringGrid* g = open("1406", "借", 3, 1);
    const int r = rowOf(g, "丙材料");
    typeInto(g, r, 4, "5");
    const auto paste = [g](const QString& text) {
      auto* editor = g->findChild<QLineEdit*>(QStringLiteral("StringGrid1_editor"));
      QVERIFY(editor);
      editor->selectAll();
      QApplication::clipboard()->setText(text);
      QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(editor, &open);
      QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
      QWidget* menu = QApplication::activePopupWidget();
      for (QAction* a : menu->actions())
        if (a->text().endsWith(QLatin1String("\tCtrl+V"))) {
          menu->close();
          a->trigger();
        }
      QCoreApplication::processEvents();
    };
    paste(QStringLiteral("壹佰"));
    QCOMPARE(m_set->responder().last(), QStringLiteral("所输入的数值为非法数值,请检查!"));
    QCOMPARE(g->cell(4, r), QStringLiteral("5"));
    paste(QStringLiteral("１,２３４．５"));
    QCOMPARE(g->cell(4, r), QStringLiteral("1234.5"));
    // The closed menu gives the window back its keys.
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("保存完毕"));
    QCOMPARE(QueryRows(db(), "select * from yeGL where kjdm='1406' order by fzdm1", kColumns),
             (QStringList{"1406|203|3|0|1234.5|0|0|1234.5|0|0|0|0"}));
  }

  // Amount only with start month 3: each of the four amount columns names
  // its figure, and a difference shows as a figure.
  void amountOnlyColumnsNameTheirFigures() {
    StringGrid* g = open("1406", "借", 3);
    QCOMPARE(int(m_w->Mode()), int(JcYe3FzMode::AmountOnly));
    const QStringList names{"年初余额", "月初借方累计", "月初贷方累计", "月初余额"};
    for (int i = 0; i < 4; ++i) {
      const int col = 4 + 2 * i;
      QVERIFY(g->colWidth(col) > 0);
      QVERIFY(g->colWidth(col - 1) == 0);
      QCOMPARE(g->cell(col, 0), i == 0 ? QStringLiteral("2024年 ") : QStringLiteral("2024年 3月 "));
      QCOMPARE(g->cell(col, 1), names[i]);
    }
    const int r = rowOf(g, "丙材料");
    typeInto(g, r, 4, "12345.6");
    QCOMPARE(g->cell(11, r), QStringLiteral("12345.6"));
    QCOMPARE(DrawnText(g, r, 11), QStringLiteral("12,345.60"));
    m_set->responder().answerNo();
  }

  void shownDifference_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << "1234.5(金额)"
                            << "1,234.50(金额)";
    QTest::newRow("amount only, no suffix") << "-98765.4"
                                            << "-98,765.40";
    QTest::newRow("quantity") << "1500(数量)"
                              << "1,500.0000(数量)";
    QTest::newRow("foreign") << "-2.5(外币)"
                             << "-2.5000(外币)";
    QTest::newRow("clean-up mark") << "*"
                                   << "*";
    QTest::newRow("empty") << ""
                           << "";
  }
  void shownDifference() {
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QCOMPARE(JcYe3FzShownDifference(cell), shown);
  }

  void refusals() {
    open("1405", "借", 4);
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("没有修改，不必保存！"));
    open("5001", "借", 5);
    click(m_w.get(), "btnSave");
    QCOMPARE(m_set->responder().last(), QStringLiteral("没有任何辅助科目，无法保存！"));
    click(m_w.get(), "btnCheck");
    QCOMPARE(m_set->responder().last(), QStringLiteral("没有任何数据！不必检测、视同正确！"));
  }

  // Moves after Enter, Tab, Left and Right for each column choice.
  void navigation_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("both, Enter right") << 2 << 5 << int(Qt::Key_Return) << 6;
    QTest::newRow("both, Enter at the end") << 2 << 10 << int(Qt::Key_Return) << 3;
    QTest::newRow("both, Tab") << 2 << 6 << int(Qt::Key_Tab) << 7;
    QTest::newRow("quantities, Enter") << 0 << 5 << int(Qt::Key_Return) << 7;
    QTest::newRow("quantities, Left") << 0 << 7 << int(Qt::Key_Left) << 5;
    QTest::newRow("amounts, Enter") << 1 << 6 << int(Qt::Key_Return) << 8;
    QTest::newRow("amounts, Left") << 1 << 8 << int(Qt::Key_Left) << 6;
  }
  void navigation() {
    QFETCH(int, choice);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    StringGrid* g = open("1405", "借", 4);
    QTest::mouseClick(
        child<QRadioButton>(m_w.get(), QStringLiteral("rdoGrpDspSLJE_%1").arg(choice).toLatin1()),
        Qt::LeftButton);
    QCOMPARE(g->colWidth(3) > 0, choice != 1);
    QCOMPARE(g->colWidth(4) > 0, choice != 0);
    const int r = rowOf(g, "丙材料");
    typeInto(g, r, from, "");
    QCOMPARE(g->currentColumn(), from);
    this->key(Qt::Key(key));
    QCOMPARE(g->currentColumn(), to);
    QCOMPARE(g->currentRow(), to == 3 ? r + 1 : r);
  }

  // "=" brings the calculator; its sent total replaces the cell.
  void calculator() {
    StringGrid* g = open("1405", "借", 4);
    const int r = rowOf(g, "丙材料");
    onModal<TfrmCalc>(m_w.get(), [](TfrmCalc* c) {
      // The first key opens the cell's editor, which takes the rest.
      QTest::keyClick(c->StringGrid1, '2');
      auto* editor = c->StringGrid1->findChild<QLineEdit*>();
      QVERIFY(editor);
      QTest::keyClicks(editor, "*3.005");
      QTest::keyClick(editor, Qt::Key_Return);
      QTest::mouseClick(c->btnSend, Qt::LeftButton);
      if (c->isVisible()) c->reject();  // never leave the test waiting
    });
    typeInto(g, r, 4, "=");
    QCOMPARE(g->cell(4, r), QStringLiteral("6.01"));
    QCOMPARE(g->cell(12, r), QStringLiteral("*"));
    QCOMPARE(g->cell(4, 2), QStringLiteral("136.01"));
  }

  // The search hides items whose names lack the text; Delete in the
  // foreign column of a local item is refused and moves on as Enter.
  void searchAndDelete() {
    StringGrid* g = open("100202", "借", 1);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("美元"));
    QApplication::sendEvent(child<QLineEdit>(m_w.get(), "edtSearch"), &typed);
    QCOMPARE(g->rowHeight(rowOf(g, "本币户")), 0);
    QVERIFY(g->rowHeight(rowOf(g, "美元户")) > 0);
    child<QLineEdit>(m_w.get(), "edtSearch")->clear();
    const int local = rowOf(g, "本币户");
    typeInto(g, local, 5, "");
    key(Qt::Key_Delete);
    QCOMPARE(m_set->responder().shown(), QStringList{kNoForeign});
    QCOMPARE(g->currentColumn(), 6);
    QCOMPARE(g->cell(12, local), QString());
  }

  void exportGrid() {
    QTemporaryDir out;
    open("1405", "借", 4);
    m_w->lblZT->setText(QStringLiteral("账套名称：测试账套"));
    m_set->responder().answerPath(out.path());
    click(m_w.get(), "btnToXLS");
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"账套名称：测试账套_初始余额表.xlsx"});
  }

  // Leaving with marked rows asks; Yes keeps the window open.
  // 取 Excel 局部数 opens the range window on this account's items; what it
  // wrote shows here at once and makes the caller reload.
  void rangeFill() {
    StringGrid* g = open("1405", "借", 4);
    onModal<TfrmXlsToGrd2YE>(m_w.get(), [this](TfrmXlsToGrd2YE* w) {
      QCOMPARE(XlsToGrd2YEMode, 2);
      QCOMPARE(XlsToGrd2YEAccountCode, QStringLiteral("1405"));
      QCOMPARE(XlsToGrd2YEAccountAttr, 4);
      QVERIFY(XlsToGrd2YEQuantityAllowed);
      QVERIFY(!XlsToGrd2YEJanuary);
      QVERIFY(ExecSql(db(), QStringLiteral("update yeGL set ncJE=111, JE=161 where year=2024 and month=3 and "
                                           "kjdm='1405' and fzdm1=201")));
      XlsToGrd2YEWritten = true;
      w->reject();
    });
    click(m_w.get(), "btnFetchFrmXLS");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(g->cell(4, rowOf(g, "甲材料")), QStringLiteral("111"));
    QVERIFY(JcYe3FzSaved);
  }
  // Typed figures are not dropped by the reload unasked: Yes keeps them to be saved.
  void rangeFillAsksFirst() {
    StringGrid* g = open("1405", "借", 4);
    typeInto(g, rowOf(g, "丙材料"), 3, "1");
    bool opened = false;
    onModal<TfrmXlsToGrd2YE>(m_w.get(), [&opened](TfrmXlsToGrd2YE* w) {
      opened = true;
      w->reject();
    });
    m_set->responder().answerYes();
    click(m_w.get(), "btnFetchFrmXLS");
    QCOMPARE(m_set->responder().last(), QStringLiteral("你已经录入了数据，是否先保存？"));
    QVERIFY(!opened);
    QCOMPARE(g->cell(12, rowOf(g, "丙材料")), QStringLiteral("*"));
  }

  void closingAsks() {
    StringGrid* g = open("1405", "借", 4);
    typeInto(g, rowOf(g, "丙材料"), 3, "1");
    m_set->responder().answerYes();
    click(m_w.get(), "btnClose");
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_set->responder().last(), QStringLiteral("你已经录入了数据，是否先保存？"));
    m_set->responder().answerNo();
    click(m_w.get(), "btnClose");
    QVERIFY(!m_w->isVisible());
  }
};

QTEST_MAIN(TestJcYe3Fz)
#include "tst_jcye3fz.moc"
