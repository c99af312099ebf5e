// The budget rule editor driven as a user does: choosing rules, adding one
// with the side lists and the pickers, its refusals, modifying, deleting and
// pausing, the groups table, the copy from another set, the industry switch,
// and its button in voucher entry with the right it needs.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/BudgetRulesFixture.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyZfkjzd_change.h"
#include "vouchers/widgets/MyZfkjzd_copy.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL_je.h"

using W = TfrmZfkjzd_setYSFL;

namespace {

// Two passes, so events posted while the first pass runs are also delivered before the test reads
// any state.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// The events of the click settle before returning, so the check that follows sees its effect.
void click(QWidget* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

// Types into a picker's input and confirms.
template <typename T>
void pickOnModal(QObject* owner, const QString& typed) {
  // The handler is in place before the caller sends the key that opens the picker. The typed code
  // goes to txtInput, and btnConfirm closes the picker with it.
  onModal<T>(owner, [typed](T* w) {
    QLineEdit* input = child<QLineEdit>(w, "txtInput");
    input->setFocus();
    QTest::keyClicks(input, typed);
    QTest::mouseClick(child<QPushButton>(w, "btnConfirm"), Qt::LeftButton);
  });
}

// Replaces a field's text as typing (or an input method's commit) does.
void typeText(QWidget* w, const QString& text) {
  // Ctrl+A then Delete empties the field first, so the commit replaces the old text instead of
  // adding to it. The commit event carries text, such as Chinese names, that single key clicks
  // cannot type.
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(w, &commit);
  settle();
}

// Chooses an entry of a closed combo box by the arrow keys.
void chooseByKeys(QComboBox* box, const QString& text) {
  // Starts at the first entry and steps down at most ten times. When the text is not found, the
  // box stays where it stopped, so callers check the result, as side does with the grid cell.
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < 10 && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
}

// Starts from RightsCatalogueSize '1' flags and clears the position whose catalogue entry has the
// given id, so the operator holds every right but that one.
QString rightsWithout(int id) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (cat[i].id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

// Heads as "bh|addMode|pause|zy0|zy_yes1" in bh order, e.g. "5|1|False|收回暂付款|", so a whole table
// is compared in one QCOMPARE.
QStringList heads(const QString& db) {
  return QueryRows(db, QStringLiteral("select * from pz2pzMcGL order by bh"),
                   Columns("bh addMode pause zy0 zy_yes1"));
}
// The lines of rule bh in xh order, joined the same way, for comparing a rule's lines whole.
QStringList lines(const QString& db, int bh) {
  return QueryRows(db, QStringLiteral("select * from pz2pzDyGL where bh=%1 order by xh").arg(bh),
                   Columns("xh jd kjdm jd2 kjdm2 je2Calc fzdm1_2"));
}

}  // namespace

class TstZfkjzdSetYsfl : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  // Collects the messages the editor shows, read through last(), shown() and requests(), and
  // answers its questions once answerYes() is called. cleanup fails the test on any message it did
  // not expect.
  std::unique_ptr<ScriptedResponder> m_r;
  std::unique_ptr<W> m_w;
  // init points ZfkjzdSetDbName at this file before building the editor, and heads and lines read
  // it back.
  const QString m_db = QStringLiteral("cw1.mdb");

  StringGrid* list() { return m_w->StrGrd_zy; }
  StringGrid* grid() { return m_w->StringGrid1; }
  // Row 0 is the list's header, so the search starts at 1. The result -1 means the rule is not
  // listed, as the delete and copy tests check.
  int listRow(const QString& zy0) {
    for (int r = 1; r < list()->rowCount(); ++r)
      if (list()->cell(W::ListZy, r) == zy0) return r;
    return -1;
  }
  // Clicks the centre of the rule's cell, so the list's own mouse handling selects it as a user's
  // click would.
  void clickRule(const QString& zy0) {
    const int row = listRow(zy0);
    QVERIFY(row > 0);
    list()->setFocus();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(row, W::ListZy)).center());
    settle();
  }
  // Clicks a cell of the lines grid (row counted from the first data row, 1).
  void go(int row, int col) {
    // Maps a data row to a model row: go(1, c) is model row HeaderRows and go(2, c) is HeaderRows
    // + 1. The checks prove the cell became current, so the next key lands where the test means.
    const QModelIndex at = grid()->model()->index(W::HeaderRows + row - 1, col);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(at).center());
    settle();
    QCOMPARE(grid()->currentRow(), at.row());
    QCOMPARE(grid()->currentColumn(), col);
  }
  void key(int k, QWidget* to = nullptr) {
    // Keys go to the lines grid unless another widget is named, as groups does with its own grid.
    QTest::keyClick(to ? to : grid(), Qt::Key(k));
    settle();
  }
  void side(int row, int col, const QString& text) {
    go(row, col);
    // Entering a side column shows cmbJD over the cell. Afterwards the cell must hold the chosen
    // text, proving it was written back.
    QVERIFY(m_w->cmbJD->isVisible());
    chooseByKeys(m_w->cmbJD, text);
    settle();
    QCOMPARE(grid()->cell(col, W::HeaderRows + row - 1), text);
  }
  template <typename T>
  void pick(int row, int col, const QString& typed) {
    go(row, col);
    pickOnModal<T>(m_w.get(), typed);
    // F5 on the cell opens the picker that the armed handler answers.
    key(Qt::Key_F5);
  }
  // Ticks the listed items of the amount-source picker and confirms.
  void source(int row, const QList<int>& ticks, QString* caption = nullptr, QStringList* items = nullptr) {
    // The caption and item texts are read as the picker opened. Each index in ticks is toggled
    // with Space, so naming an index twice unticks it.
    go(row, W::ColJe);
    onModal<TfrmZfkjzd_setYSFL_je>(m_w.get(), [&](TfrmZfkjzd_setYSFL_je* p) {
      if (caption) *caption = p->lblCaption->text();
      if (items)
        for (int i = 0; i < p->chkLstJE->count(); ++i) *items << p->chkLstJE->item(i)->text();
      for (int i : ticks) {
        p->chkLstJE->setFocus();
        p->chkLstJE->setCurrentRow(i);
        QTest::keyClick(p->chkLstJE, Qt::Key_Space);
      }
      QTest::mouseClick(p->btnOK, Qt::LeftButton);
    });
    key(Qt::Key_F5);
  }
  // A rule that is complete on both sides: row 1 debits 1218 with budget account 720101, and row 2
  // credits 1011 with budget account 800101.
  void fillRule() {
    side(1, W::ColJd, QStringLiteral("借"));
    pick<TfrmSelect2>(1, W::ColKm, QStringLiteral("1218"));
    side(1, W::ColJd2, QStringLiteral("借"));
    pick<TfrmSelectKm2>(1, W::ColKm2, QStringLiteral("720101"));
    side(2, W::ColJd, QStringLiteral("贷"));
    pick<TfrmSelect2>(2, W::ColKm, QStringLiteral("1011"));
    side(2, W::ColJd2, QStringLiteral("贷"));
    pick<TfrmSelectKm2>(2, W::ColKm2, QStringLiteral("800101"));
  }

 private Q_SLOTS:
  // One installation serves every test here. The set row 企业账套 gets its own system name, so the
  // copy test can see it refused.
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    InitRightsCatalogue();
    QVERIFY(budgetfixture::AddSetRow(1, QStringLiteral("政府账套"), 1));
    QVERIFY(budgetfixture::AddSetRow(2, QStringLiteral("源账套"), 1));
    QVERIFY(budgetfixture::AddSetRow(3, QStringLiteral("企业账套"), 0, QStringLiteral("小企业会计准则")));
  }
  void cleanupTestCase() {
    SysDataDir.clear();
    m_install.reset();
  }
  void init() {
    m_r = std::make_unique<ScriptedResponder>();
    // Fresh set files before each test, so every test starts from the same four rules whatever
    // earlier tests saved, deleted or copied. Only set 2 gets rule 3, 源规则, with two lines; that is
    // the rule copyFromAnotherSet brings over as bh 5.
    QVERIFY(!budgetfixture::MakeSetFile(1).isEmpty());
    QVERIFY(!budgetfixture::MakeSetFile(2, {QStringLiteral("3 0 0 源规则")},
                                        {QStringLiteral("3 1 借 1011 借 800101 1011 0 -"),
                                         QStringLiteral("3 2 贷 4001 贷 6001 4001 0 -")})
                 .isEmpty());
    QVERIFY(!budgetfixture::MakeSetFile(3).isEmpty());
    OperatorRights.clear();
    ZfkjzdSetDbName = m_db;
    // ZfkjzdSetDbName is set first, so the editor opens on m_db.
    m_w = std::make_unique<W>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
  }
  void cleanup() {
    // The editor goes before the shared pickers are freed.
    m_w.reset();
    FreeSharedPickers();
    QVERIFY2(m_r->unexpected().isEmpty(), qPrintable(m_r->unexpected().join(" / ")));
    m_r.reset();
    OperatorRights.clear();
  }

  void showsRulesAndLines() {
    QStringList names, paused;
    for (int r = 1; r < list()->rowCount(); ++r) {
      names << list()->cell(W::ListZy, r);
      paused << list()->cell(W::ListPause, r);
    }
    // The four fixture rules in order, only 报销差旅费 paused. In browse state only adding is open.
    QCOMPARE(names, (QStringList{"收到财政拨款", "支付工资", "支付商品和服务", "报销差旅费"}));
    QCOMPARE(paused, (QStringList{"", "", "", "暂停"}));
    QCOMPARE(m_w->EditState(), int(W::Browse));
    QVERIFY(!m_w->btnSave->isEnabled() && !m_w->edtZY->isEnabled() && m_w->btnAdd->isEnabled());

    clickRule(QStringLiteral("报销差旅费"));
    QCOMPARE(m_w->edtZY->text(), QStringLiteral("报销差旅费"));
    QCOMPARE(m_w->edtZY_yes1->text(), QStringLiteral("差旅费"));
    const int r1 = W::HeaderRows;
    QCOMPARE(grid()->cell(W::ColJd, r1), QStringLiteral("借"));
    QCOMPARE(grid()->cell(W::ColKm, r1), QStringLiteral("5001                业务活动费用"));
    QCOMPARE(grid()->cell(W::ColKm2, r1), QStringLiteral("7101"));  // not a leaf: the bare code
    QCOMPARE(grid()->cell(W::ColJe, r1), QStringLiteral("5001"));
    QCOMPARE(grid()->cell(W::ColKm2, r1 + 1), QStringLiteral("8001"));
    // The third line of 报销差旅费 has no budget side, so that cell stays empty while its financial
    // account shows.
    QCOMPARE(grid()->cell(W::ColJd2, r1 + 2), QString());
    QCOMPARE(grid()->cell(W::ColKm, r1 + 2), QStringLiteral("1001                库存现金"));

    clickRule(QStringLiteral("支付工资"));
    // A leaf budget account shows its code and names. 支付工资 has two lines, so the third row is
    // cleared when switching rules.
    QCOMPARE(grid()->cell(W::ColKm2, r1), QStringLiteral("710101  行政支出  基本支出"));
    QCOMPARE(grid()->cell(W::ColKm, r1 + 2), QString());

    // The filter: pinyin of the fixture's heads is "x"; the names match.
    typeText(m_w->edtFilter, QStringLiteral("支付"));
    settle();
    // Only the two 支付 rules remain, in rows 1 and 2. No rule is selected, so the lines grid is
    // empty; clearing the filter brings the fourth rule back.
    QCOMPARE(list()->cell(W::ListZy, 1), QStringLiteral("支付工资"));
    QCOMPARE(list()->cell(W::ListZy, 3), QString());
    QCOMPARE(grid()->cell(W::ColKm, r1), QString());
    typeText(m_w->edtFilter, QString());
    settle();
    QCOMPARE(list()->cell(W::ListZy, 4), QStringLiteral("报销差旅费"));
  }

  // A new rule through the side lists and the three pickers, then 保存&S.
  void addRule() {
    click(m_w->btnAdd);
    QCOMPARE(m_w->EditState(), int(W::Adding));
    typeText(m_w->edtZY, QStringLiteral("收回暂付款"));
    fillRule();
    // Picking an account marks its row with "*".
    QCOMPARE(grid()->cell(W::ColKm2, W::HeaderRows), QStringLiteral("720101  事业支出  基本支出"));
    QCOMPARE(grid()->cell(W::ColMark, W::HeaderRows), QStringLiteral("*"));

    QString caption;
    QStringList items;
    // The caption names row 1's side and budget account. The items are the rule's financial
    // accounts with their sides. Ticking item 1 stores 1011; ticking both stores them comma-joined
    // in list order.
    source(1, {1}, &caption, &items);
    QCOMPARE(caption, QStringLiteral("请选择：[借][720101  事业支出  基本支出]  的金额来源"));
    QCOMPARE(items, (QStringList{"1218                其他应收款[借]",
                                 "1011                零余额账户用款额度[贷]"}));
    QCOMPARE(grid()->cell(W::ColJe, W::HeaderRows), QStringLiteral("1011"));
    source(2, {0, 1});
    QCOMPARE(grid()->cell(W::ColJe, W::HeaderRows + 1), QStringLiteral("1218,1011"));

    // A valid save shows nothing. The head gets bh 5, one past the fixture's highest, with addMode
    // 1, and the list selects the new rule.
    click(m_w->btnSave);
    QCOMPARE(m_r->shown(), QStringList());
    QCOMPARE(m_w->EditState(), int(W::Browse));
    QCOMPARE(heads(m_db).last(), QStringLiteral("5|1|False|收回暂付款|"));
    QCOMPARE(lines(m_db, 5), (QStringList{"1|借|1218|借|720101|1011|0", "2|贷|1011|贷|800101|1218,1011|0"}));
    const int row = listRow(QStringLiteral("收回暂付款"));
    QVERIFY(row > 0);
    QCOMPARE(list()->currentRow(), row);
    QCOMPARE(list()->cell(W::ListAddMode, row), QStringLiteral("1"));
  }

  void refusals() {
    // Browse state.
    go(1, W::ColKm);
    // In browse state, F5, a click on the key-text panel, and Modify or Delete with no rule chosen
    // are each refused with their own message.
    key(Qt::Key_F5);
    QCOMPARE(m_r->last(), QStringLiteral("只有点击[增加]、或[修改]后才能操作！"));
    QTest::mouseClick(m_w->pnlZY, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(m_r->last(), QStringLiteral("只有点击[增加]、或[修改]后才能录入！"));
    click(m_w->btnModi);
    QCOMPARE(m_r->last(), QStringLiteral("请先点击选择左侧表格中要修改的项目！"));
    click(m_w->btnDel);
    QCOMPARE(m_r->last(), QStringLiteral("请先点击选择左侧表格中要删除的项目！"));

    // Adding: one complete pair only.
    click(m_w->btnAdd);
    typeText(m_w->edtZY, QStringLiteral("支付工资"));
    go(1, W::ColKm);
    // Typing in an account cell does not edit it; it only hints how to open the picker.
    QTest::keyClick(grid(), Qt::Key_A);
    QCOMPARE(m_r->last(), QStringLiteral("按F5 或双击 或回车，均可弹出子窗口以便选择科目。"));
    go(1, W::ColJe);
    // F5 on the amount source first checks the key text, and 支付工资 is taken.
    key(Qt::Key_F5);
    QCOMPARE(m_r->last(), QStringLiteral("[预算分录的摘要]内容与现有内容存在重复，请重新输入！"));
    typeText(m_w->edtZY, QStringLiteral("新规则"));
    go(1, W::ColFz);
    key(Qt::Key_F5);
    // The auxiliary column needs a chosen account with attributes on its row.
    QCOMPARE(m_r->last(), QStringLiteral("预算分录对应行的会计科目必须已选择、且有属性才能选择[辅助科目]"));
    side(1, W::ColJd, QStringLiteral("借"));
    pick<TfrmSelect2>(1, W::ColKm, QStringLiteral("1218"));
    side(1, W::ColJd2, QStringLiteral("借"));
    pick<TfrmSelectKm2>(1, W::ColKm2, QStringLiteral("720101"));
    // Cleared, so the check reads this save's message alone.
    m_r->clear();
    click(m_w->btnSave);
    QVERIFY(m_r->last().startsWith(QStringLiteral("下方表格中，至少需要两行有完整的内容!")));
    // A budget account without its side: refused on saving, not before the picker.
    pick<TfrmSelect2>(2, W::ColKm, QStringLiteral("1011"));
    side(2, W::ColJd, QStringLiteral("贷"));
    pick<TfrmSelectKm2>(2, W::ColKm2, QStringLiteral("800101"));
    click(m_w->btnSave);
    QCOMPARE(m_r->last(), QStringLiteral("下方表格中，第2行内容不完整！"));
    // Rows 1 and 3 without row 2.
    go(2, W::ColKm);
    // Deleting both account cells empties row 2, so row 3 follows row 1 with a gap.
    key(Qt::Key_Delete);
    go(2, W::ColKm2);
    key(Qt::Key_Delete);
    pick<TfrmSelect2>(3, W::ColKm, QStringLiteral("1011"));
    click(m_w->btnSave);
    QCOMPARE(m_r->last(), QStringLiteral("下方表格中，必须从第一行开始填写，不能出现中间空行！"));
    clickRule(QStringLiteral("支付工资"));
    // Clicking the rule list while adding is refused instead of switching rules.
    QCOMPARE(m_r->last(), QStringLiteral("增加、修改时不要点击它！"));
    const QStringList before = heads(m_db);
    // Cancel asks first; the scripted yes discards the unsaved rule, and the heads table is
    // unchanged.
    m_r->answerYes();
    click(m_w->btnCancel);
    QCOMPARE(m_w->EditState(), int(W::Browse));
    QCOMPARE(m_w->edtZY->text(), QString());
    QCOMPARE(heads(m_db), before);
  }

  // Only the key text: the lines stay, the rule counts as modified.
  void modifyKeyText() {
    // The line ids before saving; equal ids afterwards show the lines were neither deleted nor
    // rewritten.
    const QStringList ids =
        QueryRows(m_db, QStringLiteral("select id from pz2pzDyGL where bh=2"), Columns("id"));
    clickRule(QStringLiteral("支付工资"));
    click(m_w->btnModi);
    QCOMPARE(m_w->EditState(), int(W::Modifying));
    typeText(m_w->edtZY_yes1, QStringLiteral("工资"));
    click(m_w->btnSave);
    QCOMPARE(m_r->shown(), QStringList());
    // Only zy_yes1 changed, and the head's addMode becomes 3.
    QCOMPARE(heads(m_db)[1], QStringLiteral("2|3|False|支付工资|工资"));
    QCOMPARE(QueryRows(m_db, QStringLiteral("select id from pz2pzDyGL where bh=2"), Columns("id")), ids);
  }

  // Deleting a budget account empties its item and amount source; saved.
  void modifyLines() {
    clickRule(QStringLiteral("报销差旅费"));
    click(m_w->btnModi);
    go(2, W::ColKm2);
    key(Qt::Key_Delete);
    const int r = W::HeaderRows + 1;
    for (int c : {int(W::ColJd2), int(W::ColKm2), int(W::ColFz), int(W::ColJe), int(W::ColKjdm2)})
      QCOMPARE(grid()->cell(c, r), QString());
    // ColKjsx2 resets to "0", not empty, and the row is marked changed.
    QCOMPARE(grid()->cell(W::ColKjsx2, r), QStringLiteral("0"));
    QCOMPARE(grid()->cell(W::ColMark, r), QStringLiteral("*"));
    click(m_w->btnSave);
    // Only row 1 is complete now, so saving is refused until row 2 gets a side, an account and a
    // source again.
    QVERIFY(m_r->last().startsWith(QStringLiteral("下方表格中，至少需要两行")));
    side(2, W::ColJd2, QStringLiteral("贷"));
    pick<TfrmSelectKm2>(2, W::ColKm2, QStringLiteral("800101"));
    source(2, {1});
    m_r->clear();
    click(m_w->btnSave);
    QCOMPARE(m_r->shown(), QStringList());
    // Row 3 had no budget side and keeps none. The rule keeps pause True and gets addMode 3.
    QCOMPARE(lines(m_db, 4),
             (QStringList{"1|借|5001|借|7101|5001|0", "2|贷|1218|贷|800101|1218|0", "3|贷|1001|-|-|-|0"}));
    QCOMPARE(heads(m_db)[3], QStringLiteral("4|3|True|报销差旅费|差旅费"));
  }

  void deleteAndPause() {
    clickRule(QStringLiteral("支付商品和服务"));
    m_r->answerYes();
    // The question names the rule. Yes removes it from the list, with its lines and its head.
    click(m_w->btnDel);
    QCOMPARE(m_r->requests().last().text, QStringLiteral("确实要删除此项吗？\n\n支付商品和服务"));
    QCOMPARE(listRow(QStringLiteral("支付商品和服务")), -1);
    QCOMPARE(lines(m_db, 3), QStringList());
    QCOMPARE(heads(m_db).size(), 3);

    const int row = listRow(QStringLiteral("收到财政拨款"));
    const QPoint at = list()->visualRect(list()->model()->index(row, W::ListZy)).center();
    // The single click selects the row before the double click toggles its pause. The change is
    // saved at once and addMode stays 0; a second round turns it back.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    settle();
    QCOMPARE(list()->cell(W::ListPause, row), QStringLiteral("暂停"));
    QCOMPARE(heads(m_db)[0], QStringLiteral("1|0|True|收到财政拨款|"));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    settle();
    QCOMPARE(heads(m_db)[0], QStringLiteral("1|0|False|收到财政拨款|"));
  }

  void groups() {
    QVERIFY(!m_w->grpKm->isVisible());
    // The click at x=8 lands on the check box's indicator on the left.
    QTest::mouseClick(m_w->chkKm, Qt::LeftButton, {}, QPoint(8, m_w->chkKm->height() / 2));
    settle();
    QVERIFY(m_w->grpKm->isVisible());
    StringGrid* km = m_w->StrGrd_km;
    QCOMPARE(km->cell(1, 2), QStringLiteral("1211"));
    km->setFocus();
    km->setCurrentCell(4, 1);
    key(Qt::Key_F5, km);
    // Before Edit, F5 in the groups grid is refused. Clicking a cell checks its code against the
    // chart, and 100101 from the first group is not in it.
    QCOMPARE(m_r->last(), QStringLiteral("先点击[编辑]才可选择科目！"));
    QTest::mouseClick(km->viewport(), Qt::LeftButton, {}, km->visualRect(km->model()->index(1, 1)).center());
    settle();
    QCOMPARE(m_r->last(), QStringLiteral("代码为：100101的科目不存在，请双击、或按F5重新选择！"));
    click(m_w->btnKmEdit);
    km->setFocus();
    km->setCurrentCell(4, 1);
    // After Edit, row 4 gets 5001 in column 1 and 500101 in column 2, the second confirmed by
    // Return.
    pickOnModal<TfrmSelect2>(m_w.get(), QStringLiteral("5001"));
    key(Qt::Key_F5, km);
    km->setCurrentCell(4, 2);
    pickOnModal<TfrmSelect2>(m_w.get(), QStringLiteral("500101"));
    key(Qt::Key_Return, km);
    QCOMPARE(km->cell(2, 4), QStringLiteral("500101"));
    click(m_w->btnKmSave);
    // 500101 lies under 5001, so the save is refused with both codes named. Delete clears cell
    // (4,2), and 1218 is picked in its place.
    QCOMPARE(m_r->last(),
             QStringLiteral("对等科目不能有同一个科目（上下级也算同一个）！\n\n请见：第4行的：5001、500101"));
    key(Qt::Key_Delete, km);
    km->setCurrentCell(4, 2);
    pickOnModal<TfrmSelect2>(m_w.get(), QStringLiteral("1218"));
    key(Qt::Key_F5, km);
    click(m_w->btnKmSave);
    QCOMPARE(
        QueryRows(m_db, QStringLiteral("select * from pz2pzKmGL order by id"), Columns("kjdm1 kjdm2 kjdm3")),
        (QStringList{"100101|100201|1021", "1211|1212|1214", "2301|2302|2305", "5001|1218|"}));
    // After saving, Edit is available again, and clicking a cell shows its code and name in the
    // box title.
    QVERIFY(m_w->btnKmEdit->isEnabled());
    QTest::mouseClick(km->viewport(), Qt::LeftButton, {}, km->visualRect(km->model()->index(4, 1)).center());
    settle();
    QCOMPARE(m_w->grpKm->title(), QStringLiteral("对等科目表           [5001 业务活动费用]"));
  }

  void copyFromAnotherSet() {
    // Arms the copy-dialog handler, then presses Copy. If the dialog is still open after OK, the
    // choice was refused: the message is compared with expected and the dialog cancelled.
    auto chooseAndConfirm = [this](const QString& set, int option, const QString& expected) {
      onModal<TfrmZfkjzd_copy>(m_w.get(), [=, this](TfrmZfkjzd_copy* c) {
        c->cmbZT_frm->setFocus();
        chooseByKeys(c->cmbZT_frm, set);
        QTest::mouseClick(c->rdoGrpMode->button(option), Qt::LeftButton);
        QTest::mouseClick(c->btnOK, Qt::LeftButton);
        if (c->isVisible()) {
          QCOMPARE(m_r->last(), expected);
          QTest::mouseClick(c->btnCancel, Qt::LeftButton);
        }
      });
      click(m_w->btnCopy);
    };
    const QStringList before = heads(m_db);
    chooseAndConfirm(QStringLiteral("政府账套"), 2, QStringLiteral("不能复制给自己！"));
    QVERIFY(frmZfkjzd_copy);  // kept for the next use
    // 企业账套 is refused for its system, whose name the dialog shows.
    chooseAndConfirm(QStringLiteral("企业账套"), 2, QStringLiteral("所选账套必须属于：政府会计制度！"));
    QCOMPARE(frmZfkjzd_copy->lblKjzd_frm->text(), QStringLiteral("小企业会计准则"));
    QCOMPARE(heads(m_db), before);

    // Everything but the editor's own rules goes; the copy follows bh 4.
    chooseAndConfirm(QStringLiteral("源账套"), 1, QString());
    // After success the dialog is released, and the list shows 源规则 instead of 支付工资.
    QCOMPARE(m_r->last(), QStringLiteral("复制完毕！"));
    QVERIFY(!frmZfkjzd_copy);
    QCOMPARE(heads(m_db),
             (QStringList{"3|1|False|支付商品和服务|", "4|3|True|报销差旅费|差旅费", "5|0|False|源规则|"}));
    QCOMPARE(lines(m_db, 5), (QStringList{"1|借|1011|借|800101|1011|0", "2|贷|4001|贷|6001|4001|0"}));
    QVERIFY(listRow(QStringLiteral("源规则")) > 0);
    QCOMPARE(listRow(QStringLiteral("支付工资")), -1);
  }

  void industrySwitch() {
    onModal<TfrmZfkjzd_change>(m_w.get(), [this](TfrmZfkjzd_change* c) {
      // Prefilled 7101 and 7201. One more digit makes five and is refused by length; Backspace
      // restores four and OK proceeds.
      QCOMPARE(c->edtDM_frm->text(), QStringLiteral("7101"));
      QCOMPARE(c->edtDM_to->text(), QStringLiteral("7201"));
      c->edtDM_to->setFocus();
      QTest::keyClick(c->edtDM_to, Qt::Key_End);
      QTest::keyClick(c->edtDM_to, Qt::Key_1);
      QTest::mouseClick(c->btnOK, Qt::LeftButton);
      QCOMPARE(m_r->last(), QStringLiteral("代码长度必须是4位。"));
      QTest::keyClick(c->edtDM_to, Qt::Key_Backspace);
      QTest::mouseClick(c->btnOK, Qt::LeftButton);
    });
    click(m_w->btnChange);
    QCOMPARE(m_r->last(), QStringLiteral("切换完毕！"));
    // Budget accounts under 7101 move to 7201 and keep their tail, 710101 becoming 720101 and 7101
    // becoming 7201, and those lines are found by bz='7101'. The 8001 line of rule 4 is untouched,
    // and the grid shows the new account's names.
    QCOMPARE(QueryRows(m_db, QStringLiteral("select * from pz2pzDyGL where bz='7101' order by bh, xh"),
                       Columns("bh kjdm2")),
             (QStringList{"2|720101", "4|7201"}));
    QCOMPARE(lines(m_db, 3).first(), QStringLiteral("1|借|500102|借|720102|500102|0"));
    QCOMPARE(lines(m_db, 4)[1], QStringLiteral("2|贷|1218|贷|8001|1218|0"));
    clickRule(QStringLiteral("支付工资"));
    QCOMPARE(grid()->cell(W::ColKm2, W::HeaderRows), QStringLiteral("720101  事业支出  基本支出"));
  }
};

// The button in voucher entry: browse state and right 63.
class TstZfkjzdEntryButton : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void opensFromVoucherEntry() {
    // This class has no init or cleanup, so it makes its own installation and responder. The entry
    // window is closed in the inner block before FreeSharedPickers and the unexpected-message
    // check.
    InstallFixture install;
    QVERIFY(install.isValid());
    StartOnInstallation(install);
    InitRightsCatalogue();
    QVERIFY(budgetfixture::AddSetRow(1, QStringLiteral("政府账套"), 1));
    QVERIFY(!budgetfixture::MakeSetFile(1).isEmpty());
    ScriptedResponder r;
    {
      TfrmPzSr w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      settle();
      QVERIFY(w.btnSetYsFL->isVisible());

      // Without right 63 the button is refused; clearing the rights lifts the refusal for the rest
      // of the test.
      OperatorRights = rightsWithout(63);
      click(w.btnSetYsFL);
      QVERIFY2(r.last().startsWith(QStringLiteral("对不起！你没有")), qPrintable(r.last()));
      OperatorRights.clear();

      // While a voucher is being added the button is refused; Cancel with the scripted yes returns
      // to browse.
      click(w.btnAdd1);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
      click(w.btnSetYsFL);
      QCOMPARE(r.last(), QStringLiteral("增加、修改凭证时不能操作该项！凭证保存后再操作。"));
      r.answerYes();
      click(w.btnCancel);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));

      // Reset, so the check after the editor closes shows the editor set it.
      SelectKm2Reload = false;
      QString shownDb;
      int rules = 0;
      // Records the set the editor opened on and its rule count (rows minus the header), then
      // rejects. Afterwards the global editor pointer is cleared.
      onModal<TfrmZfkjzd_setYSFL>(&w, [&](TfrmZfkjzd_setYSFL* e) {
        shownDb = ZfkjzdSetDbName;
        rules = e->StrGrd_zy->rowCount() - 1;
        e->reject();
      });
      click(w.btnSetYsFL);
      QCOMPARE(shownDb, QStringLiteral("cw1.mdb"));
      QCOMPARE(rules, 4);
      QVERIFY(!frmZfkjzd_setYSFL);
      QVERIFY(SelectKm2Reload);
    }
    FreeSharedPickers();
    QVERIFY2(r.unexpected().isEmpty(), qPrintable(r.unexpected().join(" / ")));
    SysDataDir.clear();
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Each test object runs in its own scope and is destroyed before the next starts. ORing keeps
  // any nonzero status.
  int status = 0;
  {
    TstZfkjzdSetYsfl t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TstZfkjzdEntryButton t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}
#include "tst_zfkjzd_setysfl.moc"
