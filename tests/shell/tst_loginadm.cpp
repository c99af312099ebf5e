#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/AppTitle.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "shell/MyLogin.h"
#include "shell/MyLoginAdm.h"
#include "shell/MyUserQX.h"
#include "tests/support/FindControl.h"
#include "tests/support/OperatorsFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

bool isAdmin(const OperatorsFixture& fx, const QString& code) {
  return fx.value(code, QStringLiteral("IsAdmin")).toLongLong() != 0;
}

QStringList listed(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void select(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  QVERIFY(!found.isEmpty());
  list->setCurrentItem(found.first());
}

void fill(TfrmLoginAdm& w, const QString& code, const QString& name, const QString& pw1 = {},
          const QString& pw2 = {}) {
  child<QLineEdit>(&w, "edtBH")->setText(code);
  child<QLineEdit>(&w, "edtMC")->setText(name);
  child<QLineEdit>(&w, "edtMM1")->setText(pw1);
  child<QLineEdit>(&w, "edtMM2")->setText(pw2);
}

const QString kNotice = QStringLiteral("该操作员是唯一的管理员，不能删除。\n\n(必须始终保持至少一个管理员)");

}  // namespace

class TstLoginAdm : public QObject {
  Q_OBJECT

  std::unique_ptr<OperatorsFixture> m_fx;

  // 1 管理员 (administrator), 2 会计, 3 出纳.
  void threeOperators() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), false);
    m_fx->add(QStringLiteral("3"), QStringLiteral("出纳"), QStringLiteral("c"), false);
  }

 private Q_SLOTS:
  void initTestCase() {
    SetApplicationTitle(DefaultApplicationTitle());
    InitRightsCatalogue();
  }
  void init() {
    m_fx = std::make_unique<OperatorsFixture>();
    QVERIFY(m_fx->isValid());
    OperatorName.clear();
    OperatorRights.clear();
  }
  void cleanup() { m_fx.reset(); }

  void modes() {
    threeOperators();
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    auto* detail = child<QLabel>(&w, "pnlDetail");
    auto* list = child<QListWidget>(&w, "lstUsers");
    QCOMPARE(listed(list),
             (QStringList{QStringLiteral("管理员"), QStringLiteral("会计"), QStringLiteral("出纳")}));
    QCOMPARE(detail->text(), QStringLiteral("操作员信息"));
    QVERIFY(!child<QLineEdit>(&w, "edtMM1")->isVisible());
    QVERIFY(!child<QLineEdit>(&w, "edtBH")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "btnSave")->isVisible());

    select(list, QStringLiteral("会计"));
    QCOMPARE(child<QLineEdit>(&w, "edtBH")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>(&w, "edtMC")->text(), QStringLiteral("会计"));
    QVERIFY(!child<QCheckBox>(&w, "chkIsAdm")->isChecked());

    w.btnAddClick();
    QCOMPARE(detail->text(), QStringLiteral("增加操作员"));
    QVERIFY(!list->isEnabled());
    QVERIFY(child<QLineEdit>(&w, "edtMM1")->isVisible());
    QVERIFY(child<QLineEdit>(&w, "edtBH")->text().isEmpty());
    for (const char* name : {"btnAdd", "btnDel", "btnModi"})
      QVERIFY(!child<QPushButton>(&w, name)->isEnabled());
    w.btnCancelClick();
    QCOMPARE(w.CurrentMode(), TfrmLoginAdm::Mode::View);

    select(list, QStringLiteral("出纳"));
    w.btnModiClick();
    QCOMPARE(detail->text(), QStringLiteral("修改操作员信息"));
    QVERIFY(!child<QLineEdit>(&w, "edtMM1")->isVisible());
    QVERIFY(child<QLineEdit>(&w, "edtBH")->isEnabled());
    QCOMPARE(r.shown(), QStringList());
  }

  void firstOperatorBecomesAdministrator() {
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    w.btnAddClick();
    fill(w, QStringLiteral(" AB "), QStringLiteral(" 张三 "), QStringLiteral("Pw"), QStringLiteral("pw "));
    QVERIFY(!child<QCheckBox>(&w, "chkIsAdm")->isChecked());
    w.btnSaveClick();
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(m_fx->codes(), QStringList{QStringLiteral("ab")});
    QCOMPARE(m_fx->value(QStringLiteral("ab"), QStringLiteral("mc")).toString(), QStringLiteral("张三"));
    QVERIFY(isAdmin(*m_fx, QStringLiteral("ab")));
    QVERIFY(m_fx->value(QStringLiteral("ab"), QStringLiteral("qx")).isNull());
    const QString stored = m_fx->value(QStringLiteral("ab"), QStringLiteral("mm")).toString();
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(PasswordMatches(stored, QStringLiteral("pw")));
    QCOMPARE(listed(child<QListWidget>(&w, "lstUsers")), QStringList{QStringLiteral("张三")});
    QCOMPARE(w.CurrentMode(), TfrmLoginAdm::Mode::View);
  }

  void addFollowsTheBox_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("clear") << false;
    QTest::newRow("ticked") << true;
  }
  void addFollowsTheBox() {
    QFETCH(bool, ticked);
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.btnAddClick();
    fill(w, QStringLiteral("2"), QStringLiteral("会计"));
    child<QCheckBox>(&w, "chkIsAdm")->setChecked(ticked);
    w.btnSaveClick();
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(isAdmin(*m_fx, QStringLiteral("2")), ticked);
    QVERIFY(PasswordMatches(m_fx->value(QStringLiteral("2"), QStringLiteral("mm")).toString(), QString()));
  }

  void addRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pw1");
    QTest::addColumn<QString>("pw2");
    QTest::addColumn<QString>("message");
    const QString blank = QStringLiteral("代号与名称必须输入");
    const QString duplicate = QStringLiteral("代号和名称不能与现有操作员重复！");
    QTest::newRow("blank code") << " "
                                << "新人"
                                << ""
                                << "" << blank;
    QTest::newRow("blank name") << "9"
                                << "  "
                                << ""
                                << "" << blank;
    QTest::newRow("passwords differ") << "9"
                                      << "新人"
                                      << "abc"
                                      << "abd" << QStringLiteral("两次密码不符");
    QTest::newRow("code taken, other case") << "A2"
                                            << "新人"
                                            << ""
                                            << "" << duplicate;
    QTest::newRow("name taken") << "9"
                                << "出纳"
                                << ""
                                << "" << duplicate;
  }
  void addRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, pw1);
    QFETCH(QString, pw2);
    QFETCH(QString, message);
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("a2"), QStringLiteral("出纳"), QString(), false);
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.btnAddClick();
    fill(w, code, name, pw1, pw2);
    w.btnSaveClick();
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(m_fx->count(), 2);
    QCOMPARE(w.CurrentMode(), TfrmLoginAdm::Mode::Add);
  }

  void modify_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString duplicate = QStringLiteral("代号和名称不能与现有操作员重复！");
    QTest::newRow("own code kept, new name") << "2"
                                             << "主办会计"
                                             << "";
    QTest::newRow("new code, own name kept") << "22"
                                             << "会计"
                                             << "";
    QTest::newRow("name of another") << "2"
                                     << "出纳" << duplicate;
    QTest::newRow("code of another") << "3"
                                     << "会计" << duplicate;
    QTest::newRow("blank name") << "2"
                                << "" << QStringLiteral("代号与名称必须输入");
  }
  void modify() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    threeOperators();
    const QVariant password = m_fx->value(QStringLiteral("2"), QStringLiteral("mm"));
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    select(child<QListWidget>(&w, "lstUsers"), QStringLiteral("会计"));
    w.btnModiClick();
    fill(w, code, name);
    w.btnSaveClick();
    if (!message.isEmpty()) {
      QCOMPARE(r.shown(), QStringList{message});
      QCOMPARE(m_fx->value(QStringLiteral("2"), QStringLiteral("mc")).toString(), QStringLiteral("会计"));
      QCOMPARE(w.CurrentMode(), TfrmLoginAdm::Mode::Modify);
      return;
    }
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(m_fx->count(), 3);
    QCOMPARE(m_fx->value(code, QStringLiteral("mc")).toString(), name);
    // Modifying leaves the password as it was.
    QCOMPARE(m_fx->value(code, QStringLiteral("mm")), password);
    QVERIFY(listed(child<QListWidget>(&w, "lstUsers")).contains(name));
  }

  void modifyNeedsASelection() {
    threeOperators();
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.btnModiClick();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("请选择一个操作员。")});
    QCOMPARE(w.CurrentMode(), TfrmLoginAdm::Mode::View);
  }

  // The administrator flag can be taken only from one of several administrators.
  void administratorFlag_data() {
    QTest::addColumn<bool>("secondAdministrator");
    QTest::newRow("only administrator keeps it") << false;
    QTest::newRow("one of two loses it") << true;
  }
  void administratorFlag() {
    QFETCH(bool, secondAdministrator);
    threeOperators();
    if (secondAdministrator) m_fx->add(QStringLiteral("4"), QStringLiteral("主管"), QString(), true);
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    select(child<QListWidget>(&w, "lstUsers"), QStringLiteral("管理员"));
    w.btnModiClick();
    child<QCheckBox>(&w, "chkIsAdm")->setChecked(false);
    w.btnSaveClick();
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(isAdmin(*m_fx, QStringLiteral("1")), !secondAdministrator);
  }

  void remove_data() {
    QTest::addColumn<QStringList>("codes");  // the operators; 1 and 4 are administrators
    QTest::addColumn<QString>("selected");   // empty: none
    QTest::addColumn<QString>("message");    // empty: deleted
    const QStringList three{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList four{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4")};
    QTest::newRow("one left") << QStringList{QStringLiteral("1")} << "管理员"
                              << QStringLiteral("只剩下一个操作员，不能再删除了。");
    QTest::newRow("nothing selected") << three << "" << QStringLiteral("请选择一个操作员。");
    QTest::newRow("operator") << three << "会计"
                              << "";
    QTest::newRow("administrator among two") << four << "管理员"
                                             << "";
    QTest::newRow("only administrator") << three << "管理员" << kNotice;
  }
  void remove() {
    QFETCH(QStringList, codes);
    QFETCH(QString, selected);
    QFETCH(QString, message);
    const QStringList names{QStringLiteral("管理员"), QStringLiteral("会计"), QStringLiteral("出纳"),
                            QStringLiteral("主管")};
    for (const QString& code : codes) {
      const int i = code.toInt() - 1;
      m_fx->add(code, names.at(i), QString(), i == 0 || i == 3);
    }
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    auto* list = child<QListWidget>(&w, "lstUsers");
    if (!selected.isEmpty()) select(list, selected);
    w.btnDelClick();
    if (!message.isEmpty()) {
      QCOMPARE(r.shown(), QStringList{message});
      QCOMPARE(m_fx->codes(), codes);
      return;
    }
    QCOMPARE(r.shown(), QStringList());
    QStringList left = codes;
    left.removeAt(names.indexOf(selected));
    QCOMPARE(m_fx->codes(), left);
    QVERIFY(!listed(list).contains(selected));
  }

  void rightsEditorWithdrawsAndGrants() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    // A short rights string: position 26 (group 50) refused, the rest missing.
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), false,
              QString(25, QLatin1Char('1')) + QLatin1Char('0'));
    ScriptedResponder r;
    TfrmUserQX w;
    w.show();
    auto* users = child<QListWidget>(&w, "lstUser");
    auto* rights = child<QListWidget>(&w, "chkLstQX");
    auto* save = child<QPushButton>(&w, "btnSave");
    QCOMPARE(listed(users), (QStringList{QStringLiteral("1     管理员"), QStringLiteral("2     会计")}));
    QCOMPARE(rights->count(), RightsCatalogueSize);
    QCOMPARE(rights->item(26)->text(), QStringLiteral("　凭证输入"));
    QVERIFY(!save->isEnabled());

    users->setCurrentRow(1);
    QCOMPARE(child<QLabel>(&w, "lblQX")->text(), QStringLiteral("请设置：2     会计"));
    for (int i = 0; i < RightsCatalogueSize; ++i)
      QCOMPARE(rights->item(i)->checkState(), i == 25 ? Qt::Unchecked : Qt::Checked);
    QVERIFY(!save->isEnabled());

    // Withdraw 凭证输入 (position 27), grant 日常业务 (26) again.
    rights->item(26)->setCheckState(Qt::Unchecked);
    QVERIFY(save->isEnabled());
    rights->item(25)->setCheckState(Qt::Checked);
    save->click();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("保存完毕！")});
    QVERIFY(!save->isEnabled());
    QString expected(StoredRightsLength, QLatin1Char('1'));
    expected[26] = QLatin1Char('0');
    QCOMPARE(m_fx->value(QStringLiteral("2"), QStringLiteral("qx")).toString(), expected);
    QVERIFY(m_fx->value(QStringLiteral("1"), QStringLiteral("qx")).isNull());

    // The saved rights are what the operator logs in with.
    r.clear();
    {
      TfrmLogin login;
      login.findChild<QLineEdit*>(QStringLiteral("edtBH"))->setText(QStringLiteral("2"));
      login.findChild<QLineEdit*>(QStringLiteral("edtMM"))->setText(QStringLiteral("k"));
      login.btnOKClick();
    }
    QCOMPARE(OperatorName, QStringLiteral("会计"));
    QVERIFY(HasRight(50, 52));
    QVERIFY(!HasRight(50, 51));
    QVERIFY(r.last().startsWith(QStringLiteral("对不起！你没有【日常业务--凭证输入】的权限！")));
  }

  // The operator list takes the focus when the window opens, which makes its
  // first row current; no operator is chosen until the user picks one.
  void rightsEditorOpensWithNoOperatorChosen() {
    threeOperators();
    ScriptedResponder r;
    TfrmUserQX w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* users = child<QListWidget>(&w, "lstUser");
    auto* rights = child<QListWidget>(&w, "chkLstQX");
    auto* label = child<QLabel>(&w, "lblQX");
    users->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), users);
    QCOMPARE(users->currentRow(), 0);
    QCOMPARE(label->text(), QStringLiteral("请设置："));
    for (int i = 0; i < rights->count(); ++i) QCOMPARE(rights->item(i)->checkState(), Qt::Unchecked);
    rights->item(3)->setCheckState(Qt::Checked);
    QVERIFY(!child<QPushButton>(&w, "btnSave")->isEnabled());

    // Ordered by name: 出纳, 管理员, 会计.
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(users->item(2)).center());
    QCOMPARE(label->text(), QStringLiteral("请设置：2     会计"));
    QTest::keyClick(users, Qt::Key_Up);
    QCOMPARE(label->text(), QStringLiteral("请设置：1     管理员"));
    QCOMPARE(r.shown(), QStringList());
  }

  void rightsEditorSavesOnlyForAnOperator() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    ScriptedResponder r;
    TfrmUserQX w;
    auto* rights = child<QListWidget>(&w, "chkLstQX");
    rights->item(3)->setCheckState(Qt::Unchecked);
    QVERIFY(!child<QPushButton>(&w, "btnSave")->isEnabled());
    w.btnSaveClick();
    QCOMPARE(r.shown(), QStringList());
    QVERIFY(m_fx->value(QStringLiteral("1"), QStringLiteral("qx")).isNull());
  }

  void managementOpensTheRightsEditor() {
    threeOperators();
    ScriptedResponder r;
    TfrmLoginAdm w;
    w.show();
    QString opened;
    QTimer::singleShot(0, qApp, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      opened = d->objectName();
      child<QPushButton>(d, "btnClose")->click();
    });
    w.btnQXClick();
    QCOMPARE(opened, QStringLiteral("frmUserQX"));
    QVERIFY(w.findChild<TfrmUserQX*>() == nullptr);
  }
};

QTEST_MAIN(TstLoginAdm)
#include "tst_loginadm.moc"
