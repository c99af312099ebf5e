// The account editor: the level table, the field checks in their order with
// their messages, and the window driven as a user drives it (keys, clicks,
// its two follow-up dialogs) on a small chart with vouchers, items and
// opening balances: adding, modifying, re-coding, leaf flags, attribute
// changes of used accounts and a failure that must leave the set as it was.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmLevels.h"
#include "ledgersetup/MyJcKm2S.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {

const QString kAccountsSql = QStringLiteral("select * from kjkmGL order by dm ");

// Chinese comes from the input method: the text it commits into the field.
void typeChinese(QWidget* field, const QString& text) {
  // The commit string goes in as if an input method had committed it, with no key events. That is
  // how Chinese text reaches the name field, while key clicks are kept for the code field.
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(field, &commit);
}

// Selects the field's text and removes it, as a user does before retyping.
void clearField(QLineEdit* field) {
  // Ctrl+A selects the whole text first, so the Backspace that follows removes all of it rather
  // than one character.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
}

// An index of -1 leaves the group untouched, matching Input's "open choice" value. The click lands
// 8 pixels from the button's left edge at half its height, rather than at the widget's centre.
void choose(RadioGroup* group, int index) {
  if (index < 0) return;
  QRadioButton* b = group->button(index);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Runs f on the next modal dialog of type T once it shows.
template <typename T>
void whenShown(std::function<void(T*)> f) {
  // save() blocks inside the dialog's modal loop, so the handler must be armed before save() is
  // called. The timer then polls every 10 ms from within that loop. It has no parent and is
  // deleted with deleteLater once a matching dialog is active.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, f] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopping before calling f means f runs exactly once, even if its clicks let the timer fire
      // again.
      timer->stop();
      timer->deleteLater();
      f(d);
    }
  });
  timer->start();
}

// A row of the field-check table: -1 leaves a choice open; sx is the
// attribute index, sx2 折旧 (0) or 原值 (1).
struct Input {
  // Brace lists such as Input{code, name, lb, fx, hb, sx, sx2} rely on this member order. Code and
  // name are only typed when non-empty, so a modify can leave them as loaded.
  QString code;
  QString name;
  int lb = -1;
  // 0 is 借方 and 1 is 贷方, as the side-check rows in checkOrder bear out.
  int fx = -1;
  int hb = -1;  // 0 是, 1 否
  int sx = -1;
  int sx2 = -1;
};

}  // namespace

// Lets KmAccountFields be a QTest data column and be read back with QFETCH in checkOrder.
Q_DECLARE_METATYPE(KmAccountFields)

class TstJcKm2S : public TemplateSetTest {
  Q_OBJECT

  DbQuery m_accounts;

  // Records every message the editor shows (shown, last), hands out queued Yes/No answers, and
  // collects unexpected() prompts, which cleanup requires to be empty.
  ScriptedResponder& responder() { return m_set->responder(); }
  // Column names are given space-separated. Each row comes back as one string with its fields
  // joined by '|', for example "4001|False".
  QStringList rows(const QString& sql, const char* columns) { return QueryRows(db(), sql, Columns(columns)); }
  // Gives an empty list when the code is absent, which recodeUnderUsedParent relies on.
  QStringList account(const QString& code) {
    return rows(QStringLiteral("select * from kjkmGL where dm=") + SqlQuoted(code),
                "dm mc jc mj lb fx hb sx bz py wb");
  }

  // The editor as the chart screen opens it.
  std::unique_ptr<TfrmJcKm2S> open(int mode, const QString& code = {}, bool government = false) {
    // The editor reads all its inputs from the JcKm2S globals, so they are set before the dialog
    // is constructed. Mode 0 adds and mode 2 modifies, as the window titles checked later show.
    // The code rule "4333" gives levels 4, 7, 10 and 13 characters long.
    if (!OpenQuery(m_accounts, db(), kAccountsSql, false, {}, {}, {}, {}, true)) return nullptr;
    JcKm2SMode = mode;
    JcKm2SDbName = db();
    JcKm2SSetName = QStringLiteral("测试账套");
    JcKm2SCodeRule = QStringLiteral("4333");
    JcKm2SIsGovernment = government;
    JcKm2SAccounts = m_accounts.get();
    JcKm2SStartYear = 2024;
    JcKm2SStartMonth = 1;
    // For a modify, the record is located and its fields are copied to JcKm2SOldValues. These are
    // what the editor compares against, for example to report that nothing changed.
    if (mode == 2) {
      if (!LocateAccount(*m_accounts, code)) return nullptr;
      JcKm2SOldValues = ReadAccountFields(*m_accounts);
    }
    auto dlg = std::make_unique<TfrmJcKm2S>();
    dlg->show();
    dlg->activateWindow();
    // Waiting for activation makes key clicks and focus checks hit the editor. On timeout the test
    // gets nullptr and QVERIFY(d) fails.
    if (!QTest::qWaitForWindowActive(dlg.get())) return nullptr;
    return dlg;
  }

  // Each field is cleared and retyped, so the new text replaces what modify mode loaded. The radio
  // groups are set in order because the sx2 group only appears after sx index 8 is chosen (see
  // addThroughKeys).
  void fill(TfrmJcKm2S* d, const Input& in) {
    if (!in.code.isEmpty()) {
      clearField(d->edtKjdm);
      QTest::keyClicks(d->edtKjdm, in.code);
    }
    if (!in.name.isEmpty()) {
      clearField(d->edtKmmc);
      typeChinese(d->edtKmmc, in.name);
    }
    choose(d->rdoGrpLB, in.lb);
    choose(d->rdoGrpFX, in.fx);
    choose(d->rdoGrpHB, in.hb);
    choose(d->rdoGrpSX, in.sx);
    choose(d->rdoGrpSX2, in.sx2);
  }

  // Any message box goes through the responder. Modal dialogs must be armed with whenShown
  // beforehand.
  void save(TfrmJcKm2S* d) { QTest::mouseClick(d->btnSave, Qt::LeftButton); }

 private Q_SLOTS:
  // Each test starts from a fresh set built from kmedit.sql, so one test's writes never reach
  // another.
  void init() { QVERIFY(makeSet({QStringLiteral("kmedit.sql")})); }
  void cleanup() {
    // The global pointer is cleared before the query it points at is closed.
    JcKm2SAccounts = nullptr;
    CloseQuery(m_accounts, true);
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    dropSet();
  }

  // ---- the level table and the code rule ----

  void levels_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("levelOne");
    QTest::newRow("level 1") << "4333"
                             << "6005" << 1 << "6005"
                             << "6005";
    QTest::newRow("level 2") << "4333"
                             << "6005001" << 2 << "6005"
                             << "6005";
    QTest::newRow("level 3") << "4333"
                             << "6005001001" << 3 << "6005001"
                             << "6005";
    QTest::newRow("level 4") << "4333"
                             << "6005001001001" << 4 << "6005001001"
                             << "6005";
    // "60050" is five characters and matches no level length in 4/7/10/13. It counts as level 1
    // and is its own parent, while the level-one code is still its first four characters.
    QTest::newRow("no level's length") << "4333"
                                       << "60050" << 1 << "60050"
                                       << "6005";
    // Leading and trailing blanks are ignored, so the seven-character code lands at level 2.
    QTest::newRow("blanks around") << "4333"
                                   << " 6005001 " << 2 << "6005"
                                   << "6005";
    // Rule "42222222": 4 plus 7×2 = 18 characters gives level 8. The parent is the first 16
    // characters and the level-one code the first 4.
    QTest::newRow("eight levels") << "42222222"
                                  << "500101010101010101" << 8 << "5001010101010101"
                                  << "5001";
  }
  void levels() {
    QFETCH(QString, rule);
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(QString, parent);
    QFETCH(QString, levelOne);
    const KmLevelTable t = BuildLevelTable(rule);
    QCOMPARE(CodeLevelOf(t, code), level);
    QCOMPARE(ParentCode(t, code), parent);
    // The third argument asks for the level-one ancestor instead of the direct parent.
    QCOMPARE(ParentCode(t, code, true), levelOne);
  }

  void codeRule_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");  // empty: valid
    QTest::newRow("level 2") << "6005001" << QString();
    QTest::newRow("5 characters") << "60050"
                                  << "代码 [60050] 不符合编码规则！";
    // Fourteen characters is more than the 13 of the deepest level in "4333", so this is "too
    // long", not a rule mismatch.
    QTest::newRow("14 characters") << "60050010010011"
                                   << "代码 [60050010010011] 太长！";
  }
  void codeRule() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    QCOMPARE(CheckCodeRule(BuildLevelTable(QStringLiteral("4333")), code), message.isEmpty());
    // For a valid code nothing is shown, and last() must then equal an empty QString.
    QCOMPARE(responder().last(), message);
  }

  void searchCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("py");
    QTest::addColumn<QString>("wb");
    // In pinyin, 行 in 银行 reads háng. These rows check that its initial is h wherever the word sits
    // in the name, and for wubi as well.
    QTest::newRow("银行 at the start") << "银行存款"
                                       << "yhck"
                                       << "qtdf";
    QTest::newRow("银行 elsewhere") << "工商银行"
                                    << "gsyh"
                                    << "auqt";
    QTest::newRow("only 银行") << "银行"
                               << "yh"
                               << "qt";
  }
  void searchCodes() {
    QFETCH(QString, name);
    QFETCH(QString, py);
    QFETCH(QString, wb);
    QCOMPARE(AccountPinyinCode(name), py);
    QCOMPARE(AccountWubiCode(name), wb);
  }

  // ---- the field checks in their order ----

  void checkOrder_data() {
    QTest::addColumn<KmAccountFields>("fields");
    QTest::addColumn<QString>("message");  // empty: passes
    // Each row fills exactly enough fields to pass every earlier check. This way only the first
    // failing check speaks, and the list of shown messages holds just its message.
    auto f = [](const char* dm, const char* mc, int lb, int fx, int hb, int sx) {
      KmAccountFields v;
      v.dm = QString::fromUtf8(dm);
      v.mc = QString::fromUtf8(mc);
      v.lb = lb;
      v.fx = fx;
      v.hb = hb;
      v.sx = sx;
      return v;
    };
    KmAccountFields openAsset = f("1601001", "车床", 0, 0, 0, -1);
    // The 固定资产-without-a-choice state is set through fixedAssetOpen, since the helper f has no sx2
    // argument.
    openAsset.fixedAssetOpen = true;
    QTest::newRow("code first") << f("", "", -1, -1, -1, -1) << "代码不能为空！";
    QTest::newRow("then name") << f("1405001", "", -1, -1, -1, -1) << "名称不能为空！";
    QTest::newRow("then category") << f("1405001", "甲", -1, -1, -1, -1) << "科目类别必须确定！";
    QTest::newRow("then side") << f("1405001", "甲", 0, -1, -1, -1) << "科目方向必须确定！";
    QTest::newRow("then money") << f("1405001", "甲", 0, 0, -1, -1) << "必须确定是否货币科目！";
    QTest::newRow("then attribute") << f("1405001", "甲", 0, 0, 0, -1) << "科目属性必须确定！";
    QTest::newRow("固定资产 without 折旧 or 原值")
        << openAsset << "对固定资产属性，还必须选择是[折旧]还是[原值]！";
    const QString side =
        QStringLiteral("权益、收入类科目正常余额方向应为贷方，\r\r成本、费用类科目正常余额方向应为借方。");
    QTest::newRow("权益 on 借方") << f("4001001", "甲", 2, 0, 0, 0) << side;
    QTest::newRow("费用 on 贷方") << f("6601003", "甲", 5, 1, 0, 0) << side;
    // Category 13 escapes the 借方/贷方 side rule. It then fails the next check because 4001's own
    // category is 权益.
    QTest::newRow("预算收入 may be 借方")
        << f("4001001", "甲", 13, 0, 0, 0)
        << "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：权益";
    QTest::newRow("category of level 1")
        << f("6601003", "甲", 4, 0, 0, 0)
        << "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：费用";
    QTest::newRow("side of level 1")
        << f("1002002", "甲", 0, 1, 1, 0)
        << "所有明细科目，其[余额方向]必须与一级科目一致！\r\r该科目的一级科目的[余额方向]为：借方";
    QTest::newRow("money flag of level 1")
        << f("1002002", "甲", 0, 0, 0, 0)
        << "所有明细科目，其[货币科目]必须与一级科目一致！\r\r该科目的一级科目：是货币科目";
    QTest::newRow("no money flag at level 1")
        << f("1405001", "甲", 0, 0, 1, 0)
        << "所有明细科目，其[货币科目]必须与一级科目一致！\r\r该科目的一级科目：不是货币科目";
    // 9901 is not in the chart, so its level-one values count as 资产, 借方 and not money. The next
    // three rows show each of these defaults.
    QTest::newRow("missing level 1 counts as 资产")
        << f("9901001", "甲", 5, 0, 0, 0)
        << "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：资产";
    QTest::newRow("missing level 1 counts as 借方")
        << f("9901001", "甲", 0, 1, 0, 0)
        << "所有明细科目，其[余额方向]必须与一级科目一致！\r\r该科目的一级科目的[余额方向]为：借方";
    QTest::newRow("missing level 1 passes as 资产 借方 not money")
        << f("9901001", "甲", 0, 0, 0, 0) << QString();
    QTest::newRow("a second 折旧")
        << f("1601001", "车床", 0, 0, 0, 13)
        << "只能有一个科目[一般是累计折旧科目]的属性是 [折旧] ！\r\r注：而且累计折旧科目一般不能有下级科目\r"
           "　　若固定资产科目有下级，则系统将自动与之配对以生成账簿。";
    // The account that already holds 折旧 may keep it, so its own record is not counted as a second
    // one.
    QTest::newRow("折旧 kept on its own account") << f("1602", "累计折旧", 0, 1, 0, 13) << QString();
    QTest::newRow("all agree") << f("6601003", "甲", 5, 0, 0, 6) << QString();
  }
  void checkOrder() {
    QFETCH(KmAccountFields, fields);
    QFETCH(QString, message);
    DbQuery accounts;
    QVERIFY(OpenQuery(accounts, db(), kAccountsSql));
    // Here the flag is false and the category text empty. levelOneQuestion passes true and a
    // category to bring up the question for a level-1 add.
    KmCheckContext ctx{accounts.get(), accounts->connection().get(), BuildLevelTable(QStringLiteral("4333")),
                       false, QString()};
    QCOMPARE(CheckAccountFields(fields, ctx), message.isEmpty());
    QCOMPARE(responder().shown(), message.isEmpty() ? QStringList() : QStringList{message});
  }

  // Adding a level-1 code whose first digit differs from its category's.
  void levelOneQuestion_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }
  void levelOneQuestion() {
    QFETCH(bool, yes);
    DbQuery accounts;
    QVERIFY(OpenQuery(accounts, db(), kAccountsSql));
    // The chosen category is 负债, but the chart's 负债 codes start with 2, so adding 3001 asks
    // whether to go on.
    KmCheckContext ctx{accounts.get(), accounts->connection().get(), BuildLevelTable(QStringLiteral("4333")),
                       true, QStringLiteral("负债")};
    KmAccountFields v;
    v.dm = QStringLiteral("3001");
    v.mc = QStringLiteral("借款");
    v.lb = 1;
    v.fx = 1;
    v.hb = 0;
    v.sx = 0;
    // The answer is queued before the check runs. The check's result must then equal that answer.
    if (yes)
      responder().answerYes();
    else
      responder().answerNo();
    QCOMPARE(CheckAccountFields(v, ctx), yes);
    QCOMPARE(responder().shown(),
             QStringList{QStringLiteral(
                 "增加一级科目时，相同类别的科目，代码第一位应尽量相同！\r\r你所选的科目类别为：负债\r"
                 "现有科目里，负债类科目其代码第一位为：2\r例如：2202 应付账款\r\r是否仍然增加？")});
  }

  // ---- the window ----

  // A new sub-account typed in: letters never reach the code, Enter moves
  // on, the row carries its level, search codes and leaf flags.
  void addThroughKeys() {
    auto d = open(0);
    QVERIFY(d);
    QCOMPARE(d->windowTitle().endsWith(QStringLiteral("增加会计科目")), true);
    QCOMPARE(d->lblZtmc->text(), QStringLiteral("账套名称： 测试账套"));
    // Index 1 is 否 on the money-flag group.
    QCOMPARE(d->rdoGrpHB->itemIndex(), 1);  // 否 preselected
    QVERIFY(d->rdoGrpSX2->isHidden());
    // The letters a and x are never accepted, so the code field ends as "4001001".
    QTest::keyClicks(d->edtKjdm, QStringLiteral("40a01x001"));
    QCOMPARE(d->edtKjdm->text(), QStringLiteral("4001001"));
    QVERIFY(
        d->Memo1->toPlainText().startsWith(QStringLiteral("●【科目代码】应输入从第一级到本级的全部代码。")));
    QTest::keyClick(d->edtKjdm, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->edtKmmc);
    typeChinese(d->edtKmmc, QStringLiteral("银行股本"));
    QTest::keyClick(d->edtKmmc, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->edtBZ);
    choose(d->rdoGrpLB, 2);
    choose(d->rdoGrpFX, 1);
    // Attribute 8 shows the 折旧/原值 group, and switching to 7 hides it again.
    choose(d->rdoGrpSX, 8);
    QVERIFY(!d->rdoGrpSX2->isHidden());
    choose(d->rdoGrpSX, 7);
    QVERIFY(d->rdoGrpSX2->isHidden());
    QVERIFY(
        d->Memo1->toPlainText().startsWith(QStringLiteral("●核算属性决定了对该会计科目核算的详细程度：")));
    QVERIFY(!d->chkIsYskm->isVisible());  // not a government set
    save(d.get());
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("增加成功！")});
    QVERIFY(!d->isVisible());
    QVERIFY(JcKm2SSaved);
    // The columns are dm mc jc mj lb fx hb sx bz py wb. The row carries level 2, leaf True, money
    // flag False from the preselected 否, and the search codes of 银行股本.
    QCOMPARE(account(QStringLiteral("4001001")),
             QStringList{QStringLiteral("4001001|银行股本|2|True|2|1|False|7| |yhgb|qtes")});
    // The parent is no leaf any more.
    QCOMPARE(account(QStringLiteral("4001")).value(0).section(QLatin1Char('|'), 3, 3),
             QStringLiteral("False"));
  }

  // The name box holds what the name column holds: typing on past 50
  // characters adds nothing, and the saved name is the one shown.
  void nameHeldToItsColumn() {
    auto d = open(0);
    QVERIFY(d);
    // Sixty characters are committed but only 50 stay. hb -1 keeps the preselected 否.
    fill(d.get(), {QStringLiteral("4001001"), QString(60, QChar(u'名')), 2, 1, -1, 0});
    QCOMPARE(d->edtKmmc->text(), QString(50, QChar(u'名')));
    save(d.get());
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("增加成功！")});
    QCOMPARE(rows(QStringLiteral("select mc from kjkmGL where dm='4001001'"), "mc"),
             QStringList{QString(50, QChar(u'名'))});
  }

  // Refusals of 增加, each through the controls; nothing is written.
  void addRefused_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("lb");
    QTest::addColumn<int>("fx");
    QTest::addColumn<int>("hb");
    QTest::addColumn<int>("sx");
    QTest::addColumn<int>("sx2");
    QTest::addColumn<QString>("message");
    QTest::newRow("no category") << "1405001" << -1 << 0 << 1 << 0 << -1 << "科目类别必须确定！";
    QTest::newRow("no attribute") << "1405001" << 0 << 0 << 1 << -1 << -1 << "科目属性必须确定！";
    QTest::newRow("固定资产 open") << "1601001" << 0 << 0 << 1 << 8 << -1
                                   << "对固定资产属性，还必须选择是[折旧]还是[原值]！";
    QTest::newRow("second 折旧")
        << "1601001" << 0 << 0 << 1 << 8 << 0
        << "只能有一个科目[一般是累计折旧科目]的属性是 [折旧] ！\r\r注：而且累计折旧科目一般不能有下级科目\r"
           "　　若固定资产科目有下级，则系统将自动与之配对以生成账簿。";
    QTest::newRow("missing level 1 as 资产")
        << "9901001" << 5 << 0 << 1 << 0 << -1
        << "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：资产";
    QTest::newRow("code rule") << "14050" << 0 << 0 << 1 << 0 << -1 << "代码 [14050] 不符合编码规则！";
    QTest::newRow("too long") << "14050010010011" << 0 << 0 << 1 << 0 << -1 << "代码 [14050010010011] 太长！";
    QTest::newRow("exists") << "6601001" << 5 << 0 << 1 << 6 << -1 << "非法：该代码已经存在，不能增加！";
    // 6601003 does not exist, so its child cannot be added.
    QTest::newRow("parent missing") << "6601003001" << 5 << 0 << 1 << 6 << -1
                                    << "非法：该代码的上级不存在，不能增加！";
  }
  void addRefused() {
    QFETCH(QString, code);
    QFETCH(int, lb);
    QFETCH(int, fx);
    QFETCH(int, hb);
    QFETCH(int, sx);
    QFETCH(int, sx2);
    QFETCH(QString, message);
    // Code, name, leaf flag and attribute of every account are taken before the attempt, and must
    // be unchanged after the refusal.
    const QStringList before = rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc mj sx");
    auto d = open(0);
    QVERIFY(d);
    fill(d.get(), Input{code, QStringLiteral("甲"), lb, fx, hb, sx, sx2});
    save(d.get());
    QCOMPARE(responder().shown(), QStringList{message});
    // A refusal keeps the editor open so the user can correct the entry.
    QVERIFY(d->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc mj sx"), before);
  }

  // Children come and go: the leaf flags follow.
  void leafFlagsFollowChildren() {
    {
      auto d = open(0);
      QVERIFY(d);
      // The first block's scope destroys the editor before the modify opens a new one.
      fill(d.get(), Input{QStringLiteral("4001001"), QStringLiteral("甲"), 2, 1, 1, 0, -1});
      save(d.get());
      QCOMPARE(responder().last(), QStringLiteral("增加成功！"));
    }
    QCOMPARE(rows(QStringLiteral("select dm, mj from kjkmGL where dm like '400%' order by dm"), "dm mj"),
             QStringList({"4001|False", "4001001|True"}));
    // The only child moves to a level-1 code of its own: 4001 is a leaf again.
    {
      auto d = open(2, QStringLiteral("4001001"));
      QVERIFY(d);
      // 4002 is level 1, so 4001001 leaves 4001. Empty name and -1 choices keep the loaded values.
      fill(d.get(), Input{QStringLiteral("4002"), {}, -1, -1, -1, -1, -1});
      responder().answerYes();
      save(d.get());
      // The first shown message is not compared. The rest are the delete confirmation, answered by
      // the queued Yes, and the success message.
      QCOMPARE(responder().shown().mid(1),
               QStringList({"4001001 甲\n\n这个代码被修改，意味着：该代码将被删除，确认吗？", "修改成功！"}));
    }
    QCOMPARE(
        rows(QStringLiteral("select dm, jc, mj from kjkmGL where dm like '400%' order by dm"), "dm jc mj"),
        QStringList({"4001|1|True", "4002|1|True"}));
  }

  // Re-coding an account with sub-accounts removes them with it.
  void recodeWithSubAccounts() {
    auto d = open(2, QStringLiteral("5001"));
    QVERIFY(d);
    fill(d.get(), Input{QStringLiteral("5101"), {}, -1, -1, -1, -1, -1});
    responder().answerYes();
    save(d.get());
    QCOMPARE(
        responder().shown(),
        QStringList(
            {"5001 生产成本\n\n这个代码有下级科目，它被修改，意味着：\n该代码及其下级都将被删除，确认吗？",
             "修改成功！"}));
    // Only 5101 remains under '5%'. The old 5001 and its sub-accounts are gone, and the new
    // account is a leaf.
    QCOMPARE(rows(QStringLiteral("select dm, mj from kjkmGL where dm like '5%' order by dm"), "dm mj"),
             QStringList{"5101|True"});
  }

  void modifyRefused_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<int>("answers");  // Yes answers queued
    QTest::addColumn<QStringList>("messages");
    // With no new code typed, the fields equal JcKm2SOldValues.
    QTest::newRow("nothing changed") << "1001" << QString() << 0 << QStringList{"未做任何修改！"};
    QTest::newRow("parent into its own child") << "5001"
                                               << "5001001" << 0 << QStringList{"不允许将上级直接变成下级！"};
    // The confirmation is answered Yes. The refusal only comes after it, because the code is in
    // use.
    QTest::newRow("used") << "1001"
                          << "1003" << 1
                          << QStringList({"1001 库存现金\n\n这个代码被修改，意味着：该代码将被删除，确认吗？",
                                          "1001 库存现金\n\n非法：该代码或其下级已经使用过，不能修改！"});
    QTest::newRow("sub-account used")
        << "6601"
        << "6602" << 1
        << QStringList({"6601 管理费用\n\n这个代码有下级科目，它被修改，意味着：\n"
                        "该代码及其下级都将被删除，确认吗？",
                        "6601 管理费用\n\n非法：该代码或其下级已经使用过，不能修改！"});
    // The refusal names the new code with the old account's name.
    QTest::newRow("new code exists")
        << "4001"
        << "5001" << 1
        << QStringList({"4001 实收资本\n\n这个代码被修改，意味着：该代码将被删除，确认吗？",
                        "5001 实收资本\n\n非法：修改后的这个代码已经存在，不能增加！"});
    // 2202's category is 负债 and 4001's is 权益, so the field checks refuse before the used-parent
    // rule is reached. recodeUnderUsedParent changes 4001 so that rule is reached.
    QTest::newRow("new parent used")
        << "4001"
        << "2202001" << 1
        << QStringList({"4001 实收资本\n\n这个代码被修改，意味着：该代码将被删除，确认吗？",
                        "所有明细科目，其[科目类别]必须与一级科目一致！\r\r"
                        "该科目的一级科目的[科目类别]为：负债"});
  }
  void modifyRefused() {
    QFETCH(QString, code);
    QFETCH(QString, newCode);
    QFETCH(int, answers);
    QFETCH(QStringList, messages);
    const QStringList before =
        rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc mj lb fx hb sx");
    auto d = open(2, code);
    QVERIFY(d);
    QVERIFY(d->windowTitle().endsWith(QStringLiteral("修改会计科目")));
    fill(d.get(), Input{newCode, {}, -1, -1, -1, -1, -1});
    for (int i = 0; i < answers; ++i) responder().answerYes();
    save(d.get());
    QCOMPARE(responder().shown(), messages);
    QVERIFY(d->isVisible());
    // Every attribute column of every account must be as before.
    QCOMPARE(rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc mj lb fx hb sx"), before);
  }

  // A re-coded child under a used parent is refused after the field checks.
  void recodeUnderUsedParent() {
    // Giving 4001 the category and side that 2202001 must carry lets the field checks pass.
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET lb=1, fx=1 WHERE dm='4001'")));
    auto d = open(2, QStringLiteral("4001"));
    QVERIFY(d);
    fill(d.get(), Input{QStringLiteral("2202001"), {}, -1, -1, -1, -1, -1});
    responder().answerYes();
    save(d.get());
    // 2202 is in use, so nothing may be added below it.
    QCOMPARE(responder().last(), QStringLiteral("非法：修改后的这个代码的上级已经使用，不能增加下级了！"));
    QCOMPARE(account(QStringLiteral("2202001")), QStringList());
  }

  // A level-1 account hands its money flag down; the name gets new codes.
  void modifyLevelOne() {
    auto d = open(2, QStringLiteral("6601"));
    QVERIFY(d);
    QCOMPARE(d->rdoGrpLB->itemIndex(), 5);
    QCOMPARE(d->rdoGrpHB->itemIndex(), 1);
    clearField(d->edtKmmc);
    typeChinese(d->edtKmmc, QStringLiteral("银行费用"));
    // The money flag goes to 是 on the level-1 account.
    choose(d->rdoGrpHB, 0);
    save(d.get());
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(rows(QStringLiteral("select dm, mc, py, hb from kjkmGL where dm like '6601%' order by dm"),
                  "dm mc py hb"),
             QStringList({"6601|银行费用|yhfy|True", "6601001|办公费|bgf|True", "6601002|差旅费|clf|True"}));
  }

  // An attribute on a parent works only on leaves: a notice, then the save.
  void attributeOnParentNotice() {
    auto d = open(2, QStringLiteral("5001"));
    QVERIFY(d);
    // 5001 has sub-accounts, so setting the attribute 项目 on it gives a notice first, then the save
    // goes ahead.
    choose(d->rdoGrpSX, 5);
    save(d.get());
    QCOMPARE(responder().shown().size(), 2);
    QVERIFY(responder().shown()[0].startsWith(QStringLiteral("提示【不是错误】：")));
    QVERIFY(responder().shown()[1].startsWith(QStringLiteral("修改成功！\r\n\r\n你设置了 [项目] 属性，")));
    QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='5001'"), "sx"), QStringList{"5"});
  }

  // A used account without items gets 项目: the take-over dialog lists only
  // 项目 items; cancelling writes nothing.
  void attributeOnUsedAccount_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("item chosen") << true;
    QTest::newRow("cancelled") << false;
  }
  void attributeOnUsedAccount() {
    QFETCH(bool, chosen);
    // Voucher rows are taken before the change, so the cancelled case can check that none was
    // rewritten.
    const QStringList before = rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm kjsx fzdm1");
    auto d = open(2, QStringLiteral("1001"));
    QVERIFY(d);
    choose(d->rdoGrpSX, 5);
    QStringList listed;
    QString empty;
    // This runs inside the take-over dialog's modal loop. It records the listed items before
    // either cancelling or choosing.
    whenShown<TfrmJcKm2S_sel1FzID>([&](TfrmJcKm2S_sel1FzID* dlg) {
      for (int i = 0; i < dlg->cmbFz->count(); ++i) listed << dlg->cmbFz->itemText(i);
      if (!chosen) {
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        return;
      }
      // The first OK, with nothing chosen, must be refused. Its message is captured here while the
      // dialog is still open.
      QTest::mouseClick(dlg->btnOK, Qt::LeftButton);  // nothing chosen yet
      empty = responder().last();
      dlg->cmbFz->setFocus();
      // Two Down presses move the combo's current item. The rows checked below then carry item 21.
      QTest::keyClick(dlg->cmbFz, Qt::Key_Down);
      QTest::keyClick(dlg->cmbFz, Qt::Key_Down);
      QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    save(d.get());
    QCOMPARE(listed, QStringList({"工程一", "其他"}));
    if (!chosen) {
      QCOMPARE(responder().shown(), QStringList{QStringLiteral("没有修改！")});
      QVERIFY(d->isVisible());
      QCOMPARE(rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm kjsx fzdm1"), before);
      QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='1001'"), "sx"), QStringList{"0"});
      return;
    }
    QCOMPARE(empty, QStringLiteral("请先选择一个辅助科目！\n\n如果没有，可先去【辅助科目】里增加。"));
    QCOMPARE(responder().last(),
             QStringLiteral("修改成功！\r\n\r\n你设置了 [项目] 属性，\r\n现在可去右侧的 【辅助科目】 "
                            "处点击 [增加]，\r\n\n然后在 [项目] 类别里增加实际的名称，以便今后使用。"));
    // All three voucher rows of 1001 and its balance rows for 2024 and 2025 move to attribute 5
    // with item 21.
    QCOMPARE(rows(QStringLiteral("select * from pzGL where kjdm='1001' order by ID"), "kjsx fzdm1"),
             QStringList({"5|21", "5|21", "5|21"}));
    QCOMPARE(rows(QStringLiteral("select * from yeGL where kjdm='1001' order by ID"), "year fzdm1"),
             QStringList({"2024|21", "2025|21", "2025|21"}));
    QCOMPARE(rows(QStringLiteral("select sx from kjkmGL where dm='1001'"), "sx"), QStringList{"5"});
  }

  // A new child of a used account: its parent's rows move to it with the
  // automatic-voucher definitions booking on it, or nothing happens when its
  // attribute differs from the parent's.
  void parentHandOver_data() {
    QTest::addColumn<int>("sx");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("moved") << 0 << QStringList{"增加成功！"};
    QTest::newRow("attribute differs")
        << 7 << QStringList({"要增加的那个代码的核算属性一定要与其上级保持一致！", "没有修改！"});
  }
  void parentHandOver() {
    QFETCH(int, sx);
    QFETCH(QStringList, messages);
    // Automatic-voucher definition 91 books on 2202. This lets the test see the definitions follow
    // the hand-over.
    QVERIFY(ExecSqlBatch(
        db(),
        {QStringLiteral("INSERT INTO pzAutoMcGL2 (bh, LB, zy0, toKjdm) VALUES (91, '2', 'a', '2202')"),
         QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm) VALUES (91, '2202')")},
        {}, QStringLiteral("fixture failed")));
    auto d = open(0);
    QVERIFY(d);
    // A child of 2202 with category 1, side 1 and money flag 否. sx 0 is the value that hands over,
    // and 7 the one that differs.
    fill(d.get(), Input{QStringLiteral("2202001"), QStringLiteral("甲公司"), 1, 1, 1, sx, -1});
    QString title;
    // Pressing OK on the used-parent dialog lets the add go on to the attribute check.
    whenShown<TfrmJcKm2S_addNextKjdm>([&](TfrmJcKm2S_addNextKjdm* dlg) {
      title = dlg->lblTitle->text();
      QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    save(d.get());
    QCOMPARE(title, QStringLiteral("你要增加的科目 (2202001 甲公司)，\n其上级(2202 应付账款)已经用过！"));
    QCOMPARE(responder().shown(), messages);
    // In the moved case, the 2 voucher rows and 1 balance row of 2202 pass to 2202001. 2202 stops
    // being a leaf, and both definition tables point at the new code. Otherwise everything stays
    // on 2202.
    const bool moved = sx == 0;
    QCOMPARE(rows(QStringLiteral("select count(*) as n from pzGL where kjdm='2202001'"), "n"),
             QStringList{moved ? "2" : "0"});
    QCOMPARE(rows(QStringLiteral("select count(*) as n from yeGL where kjdm='2202001'"), "n"),
             QStringList{moved ? "1" : "0"});
    QCOMPARE(account(QStringLiteral("2202001")).size(), moved ? 1 : 0);
    QCOMPARE(rows(QStringLiteral("select mj from kjkmGL where dm='2202'"), "mj"),
             QStringList{moved ? "False" : "True"});
    const QString code = moved ? QStringLiteral("2202001") : QStringLiteral("2202");
    QCOMPARE(rows(QStringLiteral("select toKjdm from pzAutoMcGL2 where bh=91"), "toKjdm"), QStringList{code});
    QCOMPARE(rows(QStringLiteral("select fromKjdm from pzAutoDyGL2 where bh=91"), "fromKjdm"),
             QStringList{code});
  }

  // A government set: 结余, 收入 and 费用 may be budget categories.
  void budgetCategory() {
    auto d = open(0, {}, true);
    QVERIFY(d);
    // In a government set, category index 2 is 结余.
    QCOMPARE(d->rdoGrpLB->button(2)->text(), QStringLiteral("结余"));
    fill(d.get(), Input{QStringLiteral("8001"), QStringLiteral("预算结余"), 0, 1, 1, 0, -1});
    // The budget box stays hidden until 结余 is chosen.
    QVERIFY(d->chkIsYskm->isHidden());
    choose(d->rdoGrpLB, 2);
    QVERIFY(!d->chkIsYskm->isHidden());
    QTest::mouseClick(d->chkIsYskm, Qt::LeftButton, {}, QPoint(8, d->chkIsYskm->height() / 2));
    save(d.get());
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("增加成功！")});
    // Category 结余 with the box ticked is stored as lb 12.
    QCOMPARE(rows(QStringLiteral("select lb, fx from kjkmGL where dm='8001'"), "lb fx"), QStringList{"12|1"});
    // Modifying shows it as 结余 with the box ticked.
    d = open(2, QStringLiteral("8001"), true);
    QVERIFY(d);
    QCOMPARE(d->rdoGrpLB->itemIndex(), 2);
    QVERIFY(d->chkIsYskm->isChecked());
    QVERIFY(!d->chkIsYskm->isHidden());
  }

  // The database refuses one write of a change that writes several rows:
  // nothing of the change stays, the editor stays open.
  void refusedWriteUndoesChange_data() {
    QTest::addColumn<QString>("trigger");  // the refusal
    QTest::addColumn<QString>("code");     // modify this account; empty: add
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("lastMessage");
    QTest::newRow("add: the parent's leaf flag")
        << "BEFORE UPDATE ON kjkmGL WHEN NEW.dm='4001'" << QString() << "4001001" << QString();
    QTest::newRow("add under a used parent: the new account")
        << "BEFORE INSERT ON kjkmGL WHEN NEW.dm='2202001'" << QString() << "2202001"
        << "没有修改！";
    QTest::newRow("re-coding: the new account after the old ones went")
        << "BEFORE INSERT ON kjkmGL WHEN NEW.dm='5101'"
        << "5001"
        << "5101" << QString();
    QTest::newRow("level 1: a sub-account's money flag") << "BEFORE UPDATE ON kjkmGL WHEN NEW.dm='5001001'"
                                                         << "5001" << QString() << QString();
  }
  void refusedWriteUndoesChange() {
    QFETCH(QString, trigger);
    QFETCH(QString, code);
    QFETCH(QString, newCode);
    QFETCH(QString, lastMessage);
    {
      // The trigger is created through a raw sqlite3 connection in its own scope, so that
      // connection is closed before the editor runs. RAISE(ABORT) makes just the matched statement
      // fail with the text 磁盘已满.
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      const QByteArray sql = (QStringLiteral("CREATE TRIGGER refuse ") + trigger +
                              QStringLiteral(" BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"))
                                 .toUtf8();
      QCOMPARE(sqlite3_exec(c->handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A definition booking on 2202 gives the hand-over a further table to rewrite, and so also to
    // undo.
    QVERIFY(ExecSql(db(), QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm) VALUES (91, '2202')")));
    // Accounts, vouchers, balances and definitions are joined into one snapshot. Any partly
    // applied step in any of them breaks the comparison.
    const QStringList before =
        rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc jc mj lb fx hb sx") +
        rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm") +
        rows(QStringLiteral("select * from yeGL order by ID"), "ID kjdm") +
        rows(QStringLiteral("select * from pzAutoDyGL2 order by ID"), "ID fromKjdm");
    auto d = open(code.isEmpty() ? 0 : 2, code);
    QVERIFY(d);
    if (code.isEmpty()) {
      // Under the used 2202 the category must be 1 to pass the checks. Elsewhere 2 suits the 4001
      // parent.
      const bool underUsed = newCode.startsWith(QStringLiteral("2202"));
      fill(d.get(), Input{newCode, QStringLiteral("甲"), underUsed ? 1 : 2, 1, 1, 0, -1});
      if (underUsed)
        whenShown<TfrmJcKm2S_addNextKjdm>(
            [](TfrmJcKm2S_addNextKjdm* dlg) { QTest::mouseClick(dlg->btnOK, Qt::LeftButton); });
    } else if (!newCode.isEmpty()) {
      fill(d.get(), Input{newCode, {}, -1, -1, -1, -1, -1});
      responder().answerYes();
    } else {
      // Turning on 是 for level-1 5001 must rewrite the money flag of 5001001, which the trigger
      // refuses.
      choose(d->rdoGrpHB, 0);
    }
    save(d.get());
    QVERIFY(d->isVisible());
    // The database's text must appear among the shown messages. The joined list is printed on
    // failure.
    QVERIFY2(responder().shown().join(QLatin1Char('\n')).contains(QStringLiteral("磁盘已满")),
             qPrintable(responder().shown().join(QLatin1Char('\n'))));
    if (!lastMessage.isEmpty()) QCOMPARE(responder().last(), lastMessage);
    QCOMPARE(rows(QStringLiteral("select * from kjkmGL order by dm"), "dm mc jc mj lb fx hb sx") +
                 rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm") +
                 rows(QStringLiteral("select * from yeGL order by ID"), "ID kjdm") +
                 rows(QStringLiteral("select * from pzAutoDyGL2 order by ID"), "ID fromKjdm"),
             before);
  }

  // A failure in the middle of a used account's attribute change: the
  // message, the editor still open, rows and chart as they were.
  void failureMidMigration() {
    // Dropping fzkmGL makes the used account's attribute change fail partway through.
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET sx=0 WHERE dm='6601002'")));
    QVERIFY(ExecSql(db(), QStringLiteral("DROP TABLE fzkmGL")));
    const QStringList before = rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm kjsx fzdm1") +
                               rows(QStringLiteral("select * from kjkmGL order by dm"), "dm sx");
    auto d = open(2, QStringLiteral("6601001"));
    QVERIFY(d);
    choose(d->rdoGrpSX, 7);
    // Yes answers the question shown before the change.
    responder().answerYes();
    save(d.get());
    QCOMPARE(responder().shown().size(), 2);
    QVERIFY(responder().last().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    QVERIFY(d->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from pzGL order by ID"), "ID kjdm kjsx fzdm1") +
                 rows(QStringLiteral("select * from kjkmGL order by dm"), "dm sx"),
             before);
    // The editor's list shows the account as stored.
    QVERIFY(LocateAccount(*m_accounts, QStringLiteral("6601001")));
    // m_accounts is the list the editor was given. It must still show 6601001 with attribute 6
    // after the failure.
    QCOMPARE(m_accounts->fieldByName(QStringLiteral("sx")).asInteger(), 6);
  }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include supplies the Q_OBJECT code
// of a class declared in this .cpp.
QTEST_MAIN(TstJcKm2S)
#include "tst_jckm2s.moc"
