// User-defined voucher checks: the rules kept per set, the rules window and
// the findings over a period's manual vouchers.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/PzCheckRules.h"
#include "periodend/widgets/MyPzJc_zdy.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One pzGL row to insert: month of 2026, voucher number, summary, account code, debit and credit
// amounts, and whether the line is automatic.
struct Line {
  int month, pzh;
  const char* zy;
  const char* kjdm;
  double jf, df;
  bool automatic;
};

// 2026: manual lines of February to April, one automatic line, one of 2025.
const Line kLines[] = {
    {2, 1, "提现", "1001", 0, 500, false},     {2, 1, "提现", "100201", 500, 0, false},
    {3, 2, "收货款", "100201", 800, 0, false}, {3, 2, "收货款", "1122", 0, 800, false},
    {3, 3, "冲红", "1001", -5, 0, false},      {3, 3, "冲红", "2241", 0, -5, false},
    {4, 1, "零借方", "100201", 0, 0, false},   {4, 2, "结转", "5001", 0, 300, true},
    {4, 2, "结转", "3103", 300, 0, true},      {4, 3, "付款", "2202", 70, 0, false},
    {4, 3, "付款", "100201", 0, 70, false},
};

// Inserts each kLines row on day 28 of 2026, then one manual 2025 line; it returns false at the
// first insert that fails.
bool addLines(const QString& db) {
  for (const Line& l : kLines) {
    if (!ExecSql(db, QStringLiteral("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                                    "values (2026,%1,28,%2,'%3','%4',%5,%6,%7)")
                         .arg(l.month)
                         .arg(l.pzh)
                         .arg(s(l.zy), s(l.kjdm))
                         .arg(l.jf)
                         .arg(l.df)
                         .arg(l.automatic ? s("True") : s("False"))))
      return false;
  }
  // This 2025 line is in April, the same month as the 2026 rows, so an April rule on 1001 would
  // see it only if the year were ignored.
  return ExecSql(db, s("insert into pzGL ([year],[month],[day],pzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                       "values (2025,4,1,9,'去年','1001',9,0,False)"));
}

PzCheckRule rule(const char* kjdm, int mode, const char* memo) { return PzCheckRule{s(kjdm), mode, s(memo)}; }

// Renders each loaded rule as code|mode|memo in load order; a failed load gives a single marker
// entry, so a comparison fails instead of matching an empty list.
QStringList rulesIn(const QString& db) {
  QList<PzCheckRule> rules;
  if (!LoadPzCheckRules(db, rules)) return {s("(unreadable)")};
  QStringList out;
  for (const PzCheckRule& r : rules) out << r.kjdm + u'|' + QString::number(r.limitMode) + u'|' + r.memo;
  return out;
}

// The cell's centre in viewport coordinates, used as the click point.
QPoint cellCentre(StringGrid* g, int row, int column) {
  return g->visualRect(g->model()->index(row, column)).center();
}

// Clicks the cell; its list drops down; the arrow keys pick the item with
// the text, Enter takes it, and Tab leaves the list.
void pickInCell(TfrmPzJc_zdy& w, int row, int column, const QString& text) {
  QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, row, column));
  // Column 1 drops the account list; any other column drops the limit list.
  QComboBox* list = column == 1 ? w.cmbKjkm : w.cmbLimit;
  QTRY_VERIFY(list->view()->isVisible());
  const int target = list->findText(text);
  QVERIFY(target >= 0);
  // Home first, so the count of Down presses equals the found index: index 2 means Home, Down,
  // Down.
  QTest::keyClick(list->view(), Qt::Key_Home);
  for (int i = 0; i < target; ++i) QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  QTRY_VERIFY(!list->view()->isVisible());
  // Waiting until the list hides ensures the grid has taken the value before the caller's next
  // step.
  QTest::keyClick(list, Qt::Key_Tab);
  QTRY_VERIFY(!list->isVisible());
}

}  // namespace

class TstPzCheckRules : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  // Runs before every test function and every data row, so each starts with a fresh installation,
  // a seeded set and the kLines rows.
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("商贸"));
    QVERIFY(!m_db.isEmpty());
    QVERIFY(addLines(m_db));
  }
  void cleanup() { m_install.reset(); }

  // Each rule reports its first breaking manual line of the period, in
  // year, month and number order, once.
  void findings_data() {
    QTest::addColumn<QList<PzCheckRule>>("rules");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QStringList>("expected");
    // Every finding line starts with this prefix, which begins with full-width spaces.
    const QString p = s("　　△自定义检查：");
    QTest::newRow("no debit, sub-accounts included, a zero debit is none")
        << QList<PzCheckRule>{rule("1002", 0, "银行只能由出纳记")} << 4 << 4 << QStringList{};
    // February to April. The 500 debit of 2.1 breaks first and is shown with the rule's code 1002;
    // the 800 debit of 3.2 is not reported again.
    QTest::newRow("no debit, first breaking line")
        << QList<PzCheckRule>{rule("1002", 0, "银行只能由出纳记")} << 2 << 4
        << QStringList{p + s("2026.2.1 提现 1002 银行只能由出纳记")};
    // Only the -5 debit of 3.3 is negative. The 500 on 1001 in 2.1 is a credit, and the 2025 debit
    // of 9 is positive.
    QTest::newRow("negative debit only") << QList<PzCheckRule>{rule("1001", 2, "现金借方不得为负")} << 1 << 12
                                         << QStringList{p + s("2026.3.3 冲红 1001 现金借方不得为负")};
    // The only negative credit in the data is on 2241, so no 1002 line breaks.
    QTest::newRow("negative credit, none")
        << QList<PzCheckRule>{rule("1002", 3, "x")} << 1 << 12 << QStringList{};
    // The only 5001 credit, 300, is on automatic voucher 4.2.
    QTest::newRow("no credit; the automatic line is not checked")
        << QList<PzCheckRule>{rule("5001", 1, "收入不结转")} << 1 << 12 << QStringList{};
    // March to April: the credit rule finds 4.3's 70 and the debit rule finds 3.2's 800. Output
    // follows the rule order, not the dates.
    QTest::newRow("two rules on one account, one line each")
        << QList<PzCheckRule>{rule("100201", 1, "不许贷"), rule("100201", 0, "不许借")} << 3 << 4
        << QStringList{p + s("2026.4.3 付款 100201 不许贷"), p + s("2026.3.2 收货款 100201 不许借")};
    QTest::newRow("another year's line is outside the period")
        << QList<PzCheckRule>{rule("1001", 0, "y")} << 4 << 4 << QStringList{};
    // The rule with an empty code is skipped, and mode 7 finds nothing even over the whole year.
    QTest::newRow("a rule without a code is skipped, an unknown mode never breaks")
        << QList<PzCheckRule>{rule("", 0, "空"), rule("1001", 7, "七")} << 1 << 12 << QStringList{};
  }
  void findings() {
    QFETCH(QList<PzCheckRule>, rules);
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(QStringList, expected);
    QVERIFY(SavePzCheckRules(m_db, rules));
    QStringList lines;
    QVERIFY(PzCheckFindings(m_db, 2026, m1, m2, lines));
    QCOMPARE(lines, expected);
  }

  // Rows up to the last with account and limit become the rules; an earlier
  // row missing either is refused by its number.
  void gridRows_data() {
    // Each string splits at its first two bars; section 2 keeps everything after the second bar as
    // the memo.
    QTest::addColumn<QStringList>("cells");  // account|limit|memo per row
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("rules");
    const QString account = PzCheckAccountCell(s("1001"), s("库存现金"));
    // Index 2 of the limit texts stands for mode 2, and index 1 for mode 1.
    const QString limit = PzCheckLimitTexts().at(2);
    const QString gap =
        s("中间不能有空行！\r\n第 2 行是空行！\r\r1) 鼠标按住行号、可以拖动到需要的行。\r2) "
          "每一列都必须选择（或填写）才有效。\r3) 会计科目选择第一个空白行并保存、即删除本行。");
    // The memo " 提示 " comes back trimmed, and an empty memo is still a rule.
    QTest::newRow("two rules") << QStringList{account + u'|' + limit + s("| 提示 "),
                                              account + s("|") + PzCheckLimitTexts().at(1) + s("|")}
                               << QString() << QStringList{s("1001|2|提示"), s("1001|1|")};
    QTest::newRow("empty middle row")
        << QStringList{account + u'|' + limit + s("|a"), s("||b"), account + u'|' + limit + s("|c")} << gap
        << QStringList{};
    QTest::newRow("middle row without limit")
        << QStringList{account + u'|' + limit + s("|a"), account + s("||b"), account + u'|' + limit + s("|c")}
        << gap << QStringList{};
    // A row without a limit after the last full row is dropped without a refusal.
    QTest::newRow("a half row after the last is dropped")
        << QStringList{account + u'|' + limit + s("|a"), account + s("||b")} << QString()
        << QStringList{s("1001|2|a")};
    // A lone row without account and limit gives neither a refusal nor rules.
    QTest::newRow("nothing: every rule goes") << QStringList{s("||x")} << QString() << QStringList{};
  }
  void gridRows() {
    QFETCH(QStringList, cells);
    QFETCH(QString, refusal);
    QFETCH(QStringList, rules);
    QList<PzCheckGridRow> rows;
    for (const QString& c : cells)
      rows << PzCheckGridRow{c.section(u'|', 0, 0), c.section(u'|', 1, 1), c.section(u'|', 2)};
    QList<PzCheckRule> out;
    QCOMPARE(PzCheckRulesFromGrid(rows, out), refusal);
    QStringList got;
    for (const PzCheckRule& r : out) got << r.kjdm + u'|' + QString::number(r.limitMode) + u'|' + r.memo;
    QCOMPARE(got, rules);
  }

  // A rule made in the window as a user makes it, saved, shown again.
  void windowMakesRules() {
    QVERIFY(SavePzCheckRules(m_db, {rule("1122", 1, "应收不许贷")}));
    ScriptedResponder r;
    TfrmPzJc_zdy w;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Saving before a set is chosen only shows the request to choose one.
    click(&w, "btnYes");
    QCOMPARE(r.last(), s("请选择一个账套！"));
    chooseIn(w.cmbZT, s("商贸"));
    // cell takes the column first, then the row: (1,1) is the first row's account, (2,1) its limit
    // and (3,1) its memo. pickInCell, by contrast, takes the row first.
    QCOMPARE(w.StringGrid1->cell(1, 1), PzCheckAccountCell(s("1122"), s("应收账款")));
    QCOMPARE(w.StringGrid1->cell(2, 1), PzCheckLimitTexts().at(1));
    QCOMPARE(w.StringGrid1->cell(3, 1), s("应收不许贷"));
    pickInCell(w, 2, 1, PzCheckAccountCell(s("1001"), s("库存现金")));
    pickInCell(w, 2, 2, PzCheckLimitTexts().at(2));
    QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, 2, 3));
    // The click put an editor on row 2's memo cell; the letters go to whatever widget has focus.
    for (const char c : {'n', 'o'}) QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    r.clear();
    click(&w, "btnYes");
    QCOMPARE(r.shown(), QStringList{s("保存完毕！")});
    // Saved rules follow the grid's row order.
    QCOMPARE(rulesIn(m_db), (QStringList{s("1122|1|应收不许贷"), s("1001|2|no")}));

    // dragged by its number, the second rule comes first
    QTest::mousePress(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, 2, 0));
    // Dragging row 2's number onto row 1 swaps the rules, so the first row's memo becomes "no".
    QTest::mouseRelease(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, 1, 0));
    QCOMPARE(w.StringGrid1->cell(3, 1), s("no"));
    // Ctrl+Delete empties the last rule's row; saving drops it
    QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, 2, 3));
    // After the drag, row 2 holds the 1122 rule. It is the last row, so emptying it and saving
    // drops it rather than refusing a gap.
    QTest::keyClick(w.StringGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.StringGrid1->cell(1, 2), QString());
    click(&w, "btnYes");
    QCOMPARE(rulesIn(m_db), QStringList{s("1001|2|no")});
  }

  // An empty row between rules is refused and nothing is saved.
  void windowRefusesGap() {
    QVERIFY(SavePzCheckRules(m_db, {rule("1001", 0, "a"), rule("1002", 0, "b"), rule("1122", 1, "c")}));
    ScriptedResponder r;
    TfrmPzJc_zdy w;
    w.show();
    chooseIn(w.cmbZT, s("商贸"));
    // Emptying the middle of three rows leaves a gap before row 3.
    QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w.StringGrid1, 2, 3));
    QTest::keyClick(w.StringGrid1, Qt::Key_Delete, Qt::ControlModifier);
    click(&w, "btnYes");
    QVERIFY(r.last().startsWith(s("中间不能有空行！\r\n第 2 行是空行！")));
    // The refusal leaves all three stored rules in place.
    QCOMPARE(rulesIn(m_db).size(), 3);
  }

  // A set whose file is missing is named and shows no rules.
  void missingDatabase() {
    QVERIFY(SavePzCheckRules(m_db, {rule("1001", 0, "a")}));
    // The rules were saved before the database file is removed, so an empty grid shows the file
    // was not read.
    QVERIFY(QFile::remove(DbFilePath(m_db)));
    ScriptedResponder r;
    TfrmPzJc_zdy w;
    w.show();
    chooseIn(w.cmbZT, s("商贸"));
    // Exactly one message names the missing set.
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(w.StringGrid1->cell(1, 1), QString());
    QVERIFY(w.DbName().isEmpty());
  }
};

QTEST_MAIN(TstPzCheckRules)
#include "tst_pzcheckrules.moc"
