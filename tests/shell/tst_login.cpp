#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/AppTitle.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyIme.h"
#include "shell/MyLogin.h"
#include "shell/StartUp.h"
#include "tests/support/FindControl.h"
#include "tests/support/OperatorsFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Runs action on the modal dialog that the next handler opens, while it is shown.
void onNextModal(std::function<void(QDialog*)> action) {
  QTimer::singleShot(0, qApp, [action] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(d);
    action(d);
  });
}

QString refusal(const QString& name) {
  return QStringLiteral("对不起！你没有") + name +
         QStringLiteral("的权限！\r\r注：\r\r具有管理员身份的操作员可以在登录界面的 [操作员管理] 处设置权限");
}

QString rightsOf(int length, int refusedPosition) {
  QString s(length, QLatin1Char('1'));
  if (refusedPosition > 0 && refusedPosition <= length) s[refusedPosition - 1] = QLatin1Char('0');
  return s;
}

const QString kNoOperators = QStringLiteral("系统中没有操作员，请点击[操作员管理]增加。");

}  // namespace

class TstLogin : public QObject {
  Q_OBJECT

  std::unique_ptr<OperatorsFixture> m_fx;

  // Types into the login window as a user does: the code box is left, so
  // its look-up runs.
  static void type(TfrmLogin& w, const QString& code, const QString& password) {
    child<QLineEdit>(&w, "edtBH")->setText(code);
    w.edtBHExit();
    child<QLineEdit>(&w, "edtMM")->setText(password);
  }

  static void clearLoginState() {
    OperatorName.clear();
    OperatorPassword.clear();
    OperatorIsAdmin = false;
    OperatorRights.clear();
  }

 private Q_SLOTS:
  void initTestCase() { SetApplicationTitle(DefaultApplicationTitle()); }

  void init() {
    m_fx = std::make_unique<OperatorsFixture>();
    QVERIFY(m_fx->isValid());
    clearLoginState();
    ImeChineseIndex = 0;
    ImeForce = false;
  }
  void cleanup() { m_fx.reset(); }

  void loginSucceeds_data() {
    QTest::addColumn<QString>("storedCode");
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<QString>("typedPassword");
    QTest::newRow("shipped administrator, empty password") << "1"
                                                           << ""
                                                           << "1"
                                                           << "";
    QTest::newRow("blanks around code and password") << "1"
                                                     << ""
                                                     << " 1 "
                                                     << "  ";
    QTest::newRow("code typed in capitals") << "ab"
                                            << ""
                                            << "AB"
                                            << "";
    QTest::newRow("password typed in capitals") << "2"
                                                << "abc"
                                                << "2"
                                                << " ABC ";
    QTest::newRow("ten-character password") << "3"
                                            << "0123456789"
                                            << "3"
                                            << "0123456789";
  }
  void loginSucceeds() {
    QFETCH(QString, storedCode);
    QFETCH(QString, storedPassword);
    QFETCH(QString, typedCode);
    QFETCH(QString, typedPassword);
    m_fx->add(QStringLiteral("9"), QStringLiteral("出纳"), QStringLiteral("x"), false);
    m_fx->add(storedCode, QStringLiteral("管理员"), storedPassword, true);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, typedCode, typedPassword);
    QCOMPARE(child<QLineEdit>(&w, "edtMC")->text(), QStringLiteral("管理员"));
    child<QPushButton>(&w, "btnOK")->click();
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QCOMPARE(OperatorName, QStringLiteral("管理员"));
    QVERIFY(OperatorIsAdmin);
    QVERIFY(OperatorRights.isEmpty());
    // The login state keeps the stored hash, never the password.
    QCOMPARE(OperatorPassword, m_fx->value(storedCode, QStringLiteral("mm")).toString());
    QVERIFY(OperatorPassword.startsWith(QStringLiteral("$argon2id$")));
  }

  void refusals_data() {
    QTest::addColumn<bool>("withOperators");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no operators") << false << "1"
                                  << "" << kNoOperators;
    QTest::newRow("no code") << true << "  "
                             << "" << QStringLiteral("请输入操作员代号。");
    QTest::newRow("unknown code") << true << "7"
                                  << "" << QStringLiteral("没有该操作员！");
    QTest::newRow("wrong password") << true << "2"
                                    << "abd" << QStringLiteral("密码错误！");
    QTest::newRow("empty password for a set one") << true << "2"
                                                  << "" << QStringLiteral("密码错误！");
    QTest::newRow("password for an empty one") << true << "1"
                                               << "x" << QStringLiteral("密码错误！");
    // A stored value that is no hash is never taken as the password itself.
    QTest::newRow("stored text is no password") << true << "3"
                                                << "plain" << QStringLiteral("密码错误！");
  }
  void refusals() {
    QFETCH(bool, withOperators);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    if (withOperators) {
      m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
      m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("abc"), false);
      m_fx->addStored(QStringLiteral("3"), QStringLiteral("出纳"), QStringLiteral("plain"), false);
    }
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, code, password);
    child<QPushButton>(&w, "btnOK")->click();
    QCOMPARE(r.shown(), QStringList{message});
    QVERIFY(w.isVisible());
    QVERIFY(OperatorName.isEmpty());
    QVERIFY(OperatorPassword.isEmpty());
  }

  // A system database that cannot be read shows the database layer's one
  // message; the window then knows no operator.
  void unreadableSystemDatabase() {
    QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cwSys.mdb")));
    ScriptedResponder r;
    TfrmLogin w;
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(QStringLiteral("●错误信息：")));
    QCOMPARE(child<QLabel>(&w, "Panel4")->text(), kNoOperators);
    r.clear();
    type(w, QStringLiteral("1"), QString());
    w.btnOKClick();
    QCOMPARE(r.shown(), QStringList{kNoOperators});
  }

  void statusPanels_data() {
    QTest::addColumn<int>("operators");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("none") << 0 << ""
                          << "" << kNoOperators;
    QTest::newRow("one") << 1 << "1"
                         << "管理员"
                         << QStringLiteral("默认操作员代号为 1，密码为空；点击[操作员管理]可增加新操作员");
    QTest::newRow("two") << 2 << ""
                         << ""
                         << "";
  }
  void statusPanels() {
    QFETCH(int, operators);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, hint);
    if (operators > 0) m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    if (operators > 1) m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QString(), false);
    TfrmLogin w;
    QCOMPARE(child<QLineEdit>(&w, "edtBH")->text(), code);
    QCOMPARE(child<QLineEdit>(&w, "edtMC")->text(), name);
    QCOMPARE(child<QLabel>(&w, "Panel4")->text(), hint);
    if (operators == 0)
      QCOMPARE(child<QLabel>(&w, "Panel4")->palette().color(QPalette::Window), QColor(173, 216, 230));
    QCOMPARE(child<QLabel>(&w, "Panel5")->text(), QStringLiteral("所在文件夹：") + DataRoot);
    QCOMPARE(w.windowTitle(), ApplicationTitle());
  }

  void rebrandedCaption() {
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("AppChange"), QStringLiteral("change"), QStringLiteral("yes")));
    QVERIFY(IniWriteString(ini, QStringLiteral("AppChange"), QStringLiteral("caption"),
                           QStringLiteral("某某财务")));
    TfrmLogin w;
    QCOMPARE(w.windowTitle(), QStringLiteral("某某财务"));
  }

  void inputMethodSettings_data() {
    QTest::addColumn<QString>("imeChn");
    QTest::addColumn<QString>("imeForce");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("force");
    QTest::newRow("missing keys") << QString() << QString() << 0 << false;
    QTest::newRow("set") << "3"
                         << "1" << 3 << true;
    QTest::newRow("yes is not 1") << "2"
                                  << "yes" << 2 << false;
    QTest::newRow("not a number") << "x"
                                  << "0" << 0 << false;
  }
  void inputMethodSettings() {
    QFETCH(QString, imeChn);
    QFETCH(QString, imeForce);
    QFETCH(int, index);
    QFETCH(bool, force);
    const QString ini = IniFileName();
    if (!imeChn.isNull())
      QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), imeChn));
    if (!imeForce.isNull())
      QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_force"), imeForce));
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    ImeChineseIndex = 7;
    ImeForce = !force;
    ScriptedResponder r;
    TfrmLogin w;
    type(w, QStringLiteral("1"), QString());
    w.btnOKClick();
    QCOMPARE(OperatorName, QStringLiteral("管理员"));
    QCOMPARE(ImeChineseIndex, index);
    QCOMPARE(ImeForce, force);
  }

  // What the login carries into the rights check: the rights string as
  // stored, whatever its length.
  void rightsAfterLogin_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("refused");
    QTest::newRow("none stored") << QString() << 50 << 51 << "";
    QTest::newRow("short, refused group") << rightsOf(26, 26) << 50 << 51 << "【日常业务】";
    QTest::newRow("short, beyond its end") << rightsOf(26, 26) << 100 << 106 << "";
    QTest::newRow("73, refused item") << rightsOf(73, 27) << 50 << 51 << "【日常业务--凭证输入】";
    QTest::newRow("73, granted sibling") << rightsOf(73, 27) << 50 << 52 << "";
    QTest::newRow("120, last entry") << rightsOf(120, 73) << 100 << 106 << "【其他功能--数据清理】";
    QTest::newRow("longer, first entry") << rightsOf(150, 1) << 10 << 11 << "【账套管理】";
    QTest::newRow("longer, granted") << rightsOf(150, 120) << 100 << 106 << "";
    QTest::newRow("blanks kept") << (rightsOf(73, 2) + QStringLiteral("  ")) << 10 << 11
                                 << "【账套管理--创建新账套】";
  }
  void rightsAfterLogin() {
    QFETCH(QString, stored);
    QFETCH(int, group);
    QFETCH(int, item);
    QFETCH(QString, refused);
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), false, stored);
    ScriptedResponder r;
    TfrmLogin w;
    type(w, QStringLiteral("2"), QStringLiteral("k"));
    w.btnOKClick();
    QCOMPARE(OperatorName, QStringLiteral("会计"));
    QCOMPARE(OperatorRights, stored.isNull() ? QString() : stored);
    QCOMPARE(HasRight(group, item), refused.isEmpty());
    QCOMPARE(r.shown(), refused.isEmpty() ? QStringList() : QStringList{refusal(refused)});
  }

  void changePassword() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("old"), false);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, QStringLiteral("2"), QStringLiteral("OLD"));
    QString prompt;
    onNextModal([&](QDialog* d) {
      QCOMPARE(d->objectName(), QStringLiteral("frmLoginPwd"));
      prompt = child<QLabel>(d, "Label1")->text();
      // Twice the same password after trimming and lower-casing.
      child<QLineEdit>(d, "edtMM1")->setText(QStringLiteral("New1 "));
      child<QLineEdit>(d, "edtMM2")->setText(QStringLiteral("new1"));
      child<QPushButton>(d, "btnSave")->click();
    });
    w.btnPwdClick();
    QCOMPARE(prompt, QStringLiteral("将会计的密码修改为："));
    QCOMPARE(r.shown(), QStringList{QStringLiteral("会计的密码已修改！")});
    const QString stored = m_fx->value(QStringLiteral("2"), QStringLiteral("mm")).toString();
    QVERIFY(PasswordMatches(stored, QStringLiteral("new1")));
    QVERIFY(!stored.contains(QStringLiteral("new1")));

    // The window goes on with the new password; the old one is refused.
    r.clear();
    child<QLineEdit>(&w, "edtMM")->setText(QStringLiteral("old"));
    w.btnOKClick();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("密码错误！")});
    child<QLineEdit>(&w, "edtMM")->setText(QStringLiteral("NEW1"));
    w.btnOKClick();
    QCOMPARE(OperatorName, QStringLiteral("会计"));
    QCOMPARE(OperatorPassword, stored);
  }

  // An older system database declares the password column for ten
  // characters and may hold no password at all: the login window widens the
  // column before a hash goes in.
  void olderPasswordColumn() {
    m_fx = std::make_unique<OperatorsFixture>(false);
    QVERIFY(m_fx->isValid());
    m_fx->addStored(QStringLiteral("1"), QStringLiteral("管理员"), QString(""), true);
    m_fx->addStored(QStringLiteral("2"), QStringLiteral("会计"), QVariant(), false);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, QStringLiteral("2"), QString());
    onNextModal([](QDialog* d) {
      child<QLineEdit>(d, "edtMM1")->setText(QStringLiteral("abc"));
      child<QLineEdit>(d, "edtMM2")->setText(QStringLiteral("abc"));
      child<QPushButton>(d, "btnSave")->click();
    });
    w.btnPwdClick();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("会计的密码已修改！")});
    QVERIFY(PasswordMatches(m_fx->value(QStringLiteral("2"), QStringLiteral("mm")).toString(),
                            QStringLiteral("abc")));
    type(w, QStringLiteral("1"), QString());
    w.btnOKClick();
    QCOMPARE(OperatorName, QStringLiteral("管理员"));
  }

  void changePasswordRefusedOrCancelled() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("old"), false);
    const QVariant before = m_fx->value(QStringLiteral("2"), QStringLiteral("mm"));
    ScriptedResponder r;
    TfrmLogin w;
    w.show();

    // A wrong current password opens no dialog.
    type(w, QStringLiteral("2"), QStringLiteral("bad"));
    w.btnPwdClick();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("密码错误！")});

    r.clear();
    child<QLineEdit>(&w, "edtMM")->setText(QStringLiteral("old"));
    bool stillOpen = false;
    onNextModal([&](QDialog* d) {
      child<QLineEdit>(d, "edtMM1")->setText(QStringLiteral("abc"));
      child<QLineEdit>(d, "edtMM2")->setText(QStringLiteral("abd"));
      child<QPushButton>(d, "btnSave")->click();
      stillOpen = d->isVisible();
      child<QPushButton>(d, "btnCancel")->click();
    });
    w.btnPwdClick();
    QVERIFY(stillOpen);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("两次密码不符！")});
    QCOMPARE(m_fx->value(QStringLiteral("2"), QStringLiteral("mm")), before);
  }

  // The password label neither copies nor fills in a stored password; it
  // only names a code that has no operator.
  void passwordLabel() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QStringLiteral("secret"), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), false);
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, QStringLiteral("1"), QString());
    auto* label = child<QLabel>(&w, "Label3");
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    w.Label3Click();
    w.Label3DblClick();
    QCOMPARE(r.shown(), QStringList());
    QVERIFY(child<QLineEdit>(&w, "edtMM")->text().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

    type(w, QStringLiteral(" X9 "), QString());
    w.Label3Click();
    w.Label3DblClick();
    const QString none = QStringLiteral("没有代号为 [x9] 的操作员");
    QCOMPARE(r.shown(), (QStringList{none, none}));
  }

  void operatorListAndDataFolder() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("12"), QStringLiteral("会计"), QStringLiteral("k"), false);
    ScriptedResponder r;
    TfrmLogin w;
    w.Panel3DblClick();
    QCOMPARE(r.last(), QStringLiteral("\r系统中所有操作员如下：\r\r代号　　名称　　是否管理员身份\r"
                                      "1       管理员     　是\r"
                                      "12      会计      不是\r"));
    w.Panel5DblClick();
    QCOMPARE(r.last(), QStringLiteral("软件所在文件夹全路径的名称已送入剪贴板"));
    QCOMPARE(QApplication::clipboard()->text(), DataRoot.trimmed());
  }

  void enterMovesTheFocus() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QString(), false);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* code = child<QLineEdit>(&w, "edtBH");
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("2"));
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "edtMM"));
    QCOMPARE(child<QLineEdit>(&w, "edtMC")->text(), QStringLiteral("会计"));
    QTest::keyClick(child<QLineEdit>(&w, "edtMM"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&w, "btnOK"));
    QVERIFY(w.isVisible());
    QCOMPARE(r.shown(), QStringList());
  }

  void closeLeavesNoLogin() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, QStringLiteral("1"), QString());
    child<QPushButton>(&w, "btnClose")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(OperatorName.isEmpty());
  }

  void managementAccess_data() {
    QTest::addColumn<int>("operators");  // 0, 1 or 2
    QTest::addColumn<bool>("typedIsAdmin");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");  // empty: management opens
    const QString notAdmin = QStringLiteral(
        "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
        "　　进入登录界面的【操作员管理】处查看。");
    QTest::newRow("empty table opens unchecked") << 0 << false << ""
                                                 << "";
    QTest::newRow("administrator") << 2 << true << "k"
                                   << "";
    QTest::newRow("not an administrator") << 2 << false << "k" << notAdmin;
    QTest::newRow("wrong password") << 2 << true << "bad" << QStringLiteral("密码错误！");
    QTest::newRow("single operator made administrator") << 1 << false << "k"
                                                        << "";
  }
  void managementAccess() {
    QFETCH(int, operators);
    QFETCH(bool, typedIsAdmin);
    QFETCH(QString, password);
    QFETCH(QString, message);
    if (operators == 2) m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), !typedIsAdmin);
    if (operators >= 1)
      m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), typedIsAdmin);
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    type(w, QStringLiteral("2"), password);
    QString opened;
    if (message.isEmpty()) {
      onNextModal([&](QDialog* d) {
        opened = d->objectName();
        d->reject();
      });
    }
    w.btnUsersClick();
    QCOMPARE(r.shown(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(opened, message.isEmpty() ? QStringLiteral("frmLoginAdm") : QString());
    if (operators == 1)
      QVERIFY(m_fx->value(QStringLiteral("2"), QStringLiteral("IsAdmin")).toLongLong() != 0);
    if (message.isEmpty() && operators > 0) QCOMPARE(child<QLabel>(&w, "Panel4")->text(), QString());
  }

  // A table that could not be read when the window opened is no empty
  // table: once it reads again, management is entered only after the usual
  // verification.
  void managementAfterUnreadableTable() {
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QStringLiteral("secret"), true);
    m_fx->add(QStringLiteral("2"), QStringLiteral("会计"), QStringLiteral("k"), false);
    const QString db = SysDataDir + QStringLiteral("cwSys.mdb");
    QVERIFY(QFile::rename(db, db + QStringLiteral(".away")));
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    QVERIFY(QFile::rename(db + QStringLiteral(".away"), db));
    r.clear();
    type(w, QStringLiteral("2"), QStringLiteral("k"));
    QString opened;
    QTimer::singleShot(0, &w, [&opened] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = d->objectName();
        d->reject();
      }
    });
    w.btnUsersClick();
    QCOMPARE(opened, QString());
    QCOMPARE(r.shown(),
             QStringList{QStringLiteral(
                 "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
                 "　　进入登录界面的【操作员管理】处查看。")});
    QCOMPARE(m_fx->count(), 2);
  }

  // Operators added in management count at once in the login window.
  void managementAddsTheFirstOperator() {
    ScriptedResponder r;
    TfrmLogin w;
    w.show();
    onNextModal([](QDialog* d) {
      child<QPushButton>(d, "btnAdd")->click();
      child<QLineEdit>(d, "edtBH")->setText(QStringLiteral("1"));
      child<QLineEdit>(d, "edtMC")->setText(QStringLiteral("管理员"));
      child<QPushButton>(d, "btnSave")->click();
      d->reject();
    });
    w.btnUsersClick();
    QCOMPARE(r.shown(), QStringList());
    type(w, QStringLiteral("1"), QString());
    w.btnOKClick();
    QCOMPARE(OperatorName, QStringLiteral("管理员"));
    QVERIFY(OperatorIsAdmin);
  }

  // The system database the installation ships: its administrator, code 1,
  // logs in with an empty password.
  void shippedAdministrator() {
    m_fx.reset();
    InstallFixture fx;
    if (!QFile::exists(fx.path(QStringLiteral("sysdata/cwSys.mdb"))))
      QSKIP("the installation image ships no system database");
    InitExeDir();
    LoadDataRoot();
    InitDataSubDirs();
    ScriptedResponder r;
    TfrmLogin w;
    type(w, QStringLiteral("1"), QString());
    QCOMPARE(child<QLineEdit>(&w, "edtMC")->text(), QStringLiteral("管理员"));
    w.btnOKClick();
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(OperatorName, QStringLiteral("管理员"));
    QVERIFY(OperatorIsAdmin);
  }

  // Start-up with the login window: the shipped administrator reaches the
  // main window; closing the login window ends the program.
  void startUpWithLogin_data() {
    QTest::addColumn<bool>("login");
    QTest::newRow("login") << true;
    QTest::newRow("close") << false;
  }
  void startUpWithLogin() {
    QFETCH(bool, login);
    QVERIFY(QDir().mkpath(m_fx->install().path(QStringLiteral("sysdata"))));
    for (const char* name : {"cwFrm.mdb", "cwWrk.mdb"}) {
      QFile f(m_fx->install().path(QStringLiteral("sysdata/") + QLatin1String(name)));
      QVERIFY(f.exists() || f.open(QIODevice::WriteOnly));
    }
    m_fx->add(QStringLiteral("1"), QStringLiteral("管理员"), QString(), true);
    ScriptedResponder r;
    QPointer<QMainWindow> main;
    bool mainShown = false;
    StartUpWindows windows;
    windows.createMainWindow = [&] {
      main = new QMainWindow;
      return main.data();
    };
    windows.login = ShowLoginWindow;
    onNextModal([&](QDialog* d) {
      QCOMPARE(d, static_cast<QDialog*>(frmLogin));
      QCOMPARE(child<QLineEdit>(d, "edtBH")->text(), QStringLiteral("1"));
      if (login) {
        frmLogin->btnOKClick();
        QTimer::singleShot(0, qApp, [&] {
          mainShown = main && main->isVisible();
          if (main) main->close();
        });
      } else {
        frmLogin->btnCloseClick();
      }
    });
    QCOMPARE(RunLedgerly(*qApp, {}, windows), 0);
    QVERIFY(frmLogin == nullptr);
    QCOMPARE(mainShown, login);
    QCOMPARE(OperatorName.isEmpty(), !login);
  }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
