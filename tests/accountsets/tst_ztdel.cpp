// Pausing, resuming, deleting and hiding account sets through their windows.

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accountsets/MyZtDel.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"

namespace {

// Turns a UTF-8 source literal into a QString, so the Chinese captions and messages compare equal
// to the text the windows show.
QString s(const char* t) { return QString::fromUtf8(t); }

// Selects an entry with a real mouse click on the centre of its item rectangle, not with
// setCurrentRow, so the window's own click handling fills the memo. A failed QVERIFY here returns
// only from this helper; the test is still marked failed.
void clickEntry(QListWidget* list, const QString& name) {
  const auto found = list->findItems(name, Qt::MatchExactly);
  QVERIFY(!found.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Reads one column of the ztGL row with this id as a string, such as "True" or "False". The column
// name is pasted into the SQL text, so only literal names belong here.
QString field(int id, const char* name) {
  return FirstValue(SystemDbFile, QStringLiteral("select ") + QLatin1String(name) +
                                      QStringLiteral(" from ztGL where id=") + QString::number(id));
}

// A radio button takes a click on its indicator or its text.
void clickRadio(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Creates or truncates the file and writes a single byte, enough for an existence check; QFile
// closes it when it goes out of scope.
void touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("x");
}

}  // namespace

// Each slot opens its own TfrmZtDel with a ScriptedResponder, which records the messages shown and
// supplies queued answers to prompts.
class TstZtDel : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;

 private Q_SLOTS:
  // The two sets are made once, in this order. Later checks rely on id 1 being 甲公司账套 with cw1.mdb
  // and id 2 being 乙公司账套 with cw2.mdb.
  void initTestCase() {
    m_fx = std::make_unique<MaintFixture>(QStringList{s("甲公司账套"), s("乙公司账套")});
    QVERIFY(m_fx->isValid());
  }
  // Restores the fixture before every run, so a pause, delete or hide done by one test never
  // reaches the next.
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  void showsTheChosenSet() {
    ScriptedResponder r;
    TfrmZtDel w;
    w.show();
    // The list caption carries the count of listed sets, here both fixture sets.
    QCOMPARE(w.lblZT->text(), s("选择账套( 共 2 个)"));
    clickEntry(w.lstZT, s("乙公司账套"));
    // value() yields an empty string for a missing line, so a short memo fails the comparison
    // instead of reading out of range.
    const QStringList memo = w.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(memo.value(1), s("账套名称：乙公司账套"));
    QCOMPARE(memo.value(4), s("启用年月：2026年1月"));
    QCOMPARE(memo.value(6), s("数据库名：cw2.mdb( 该文件存在 )"));
    QCOMPARE(memo.value(7), s("账套状态：有效"));
  }

  void pauseAndResume() {
    ScriptedResponder r;
    TfrmZtDel w;
    w.show();
    // Nothing chosen.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // The action check comes before the set check: with neither chosen, only the action prompt
    // appears.
    QCOMPARE(r.last(), s("请选择：暂停、恢复、或删除。"));
    clickRadio(w.rdoPause);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.last(), s("请先选择一个账套。"));

    clickEntry(w.lstZT, s("甲公司账套"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.last(), s("该账套已暂停使用，但仍可查询或恢复。"));
    QCOMPARE(field(1, "pause"), QStringLiteral("True"));
    // A successful action clears all three radios and the memo, so the next action needs a fresh
    // pick of both.
    QVERIFY(!w.rdoPause->isChecked() && !w.rdoReuse->isChecked() && !w.rdoDel->isChecked());
    QVERIFY(w.Memo1->toPlainText().isEmpty());
    // A paused set stays in the list; pausing it again says nothing.
    r.clear();
    // The set must be clicked again because the last action cleared the selection; the memo then
    // shows its paused state.
    clickEntry(w.lstZT, s("甲公司账套"));
    QVERIFY(w.Memo1->toPlainText().contains(s("账套状态：暂停")));
    clickRadio(w.rdoPause);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // Pausing an already paused set shows no message, yet still clears the radio.
    QVERIFY(r.shown().isEmpty());
    QVERIFY(!w.rdoPause->isChecked());

    clickEntry(w.lstZT, s("甲公司账套"));
    clickRadio(w.rdoReuse);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.last(), s("该账套已恢复，可以使用。"));
    QCOMPARE(field(1, "pause"), QStringLiteral("False"));
  }

  // Resuming takes the right that pausing takes; deleting takes its own
  // right and an administrator.
  void refusals_data() {
    QTest::addColumn<int>("action");  // 0 pause, 1 resume, 2 delete
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("message");
    // Each row drops only the rights listed in "missing"; the message is checked by prefix only.
    QTest::newRow("pause without 17") << 0 << QList<int>{17} << true << s("对不起！你没有");
    QTest::newRow("resume without 17") << 1 << QList<int>{17} << true << s("对不起！你没有");
    QTest::newRow("delete without 16") << 2 << QList<int>{16} << true << s("对不起！你没有");
    QTest::newRow("delete, not admin")
        << 2 << QList<int>{} << false << s("对不起，您不是管理员身份，无法删除账套！");
  }
  void refusals() {
    QFETCH(int, action);
    QFETCH(QList<int>, missing);
    QFETCH(bool, admin);
    QFETCH(QString, message);
    ScriptedResponder r;
    // A resume row needs a set that is already paused, so set 1 starts paused only when action is
    // 1.
    QVERIFY(SetAccountSetPausedForTest(1, action == 1));
    OperatorRights = RightsWithout(missing);
    OperatorIsAdmin = admin;
    TfrmZtDel w;
    w.show();
    clickEntry(w.lstZT, s("甲公司账套"));
    clickRadio(action == 0 ? w.rdoPause : action == 1 ? w.rdoReuse : w.rdoDel);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY2(r.last().startsWith(message), qPrintable(r.last()));
    // A refusal leaves the pause flag as it was set above and leaves cw1.mdb in place.
    QCOMPARE(field(1, "pause"), action == 1 ? QStringLiteral("True") : QStringLiteral("False"));
    QVERIFY(QFile::exists(SysDataDir + QStringLiteral("cw1.mdb")));
  }

  // The deletion password counts its first 10 characters, letter case ignored.
  void deletePassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("exact") << s("abcdefghij") << true;
    QTest::newRow("upper case, extra characters") << s("ABCDEFGHIJxyz") << true;
    QTest::newRow("wrong") << s("abcdefghik") << false;
  }
  void deletePassword() {
    QFETCH(QString, typed);
    QFETCH(bool, deleted);
    ScriptedResponder r;
    // Answers are queued in the order the window asks: first the confirmation, then the password.
    r.answerYes();
    r.answerPassword(typed);
    TfrmZtDel w;
    w.show();
    clickEntry(w.lstZT, s("甲公司账套"));
    clickRadio(w.rdoDel);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.last(), deleted ? s("该账套已被彻底删除！") : s("密码不符，不能删除！"));
    QCOMPARE(QFile::exists(SysDataDir + QStringLiteral("cw1.mdb")), !deleted);
    QCOMPARE(field(1, "mc") == QStringLiteral("<none>"), deleted);
    QCOMPARE(w.lstZT->count(), deleted ? 1 : 2);
  }

  // The report workbooks of set 1 go, those of a set 12 stay.
  void deleteTakesOnlyTheSetsFiles() {
    touch(SysDataDir + s("报表定义_帐套1.xlsx"));
    touch(SysDataDir + s("报表定义_帐套2.xlsx"));
    // 帐套12 shares the prefix 帐套1, so these files show that matching stops at the set number.
    touch(SysDataDir + s("报表定义_帐套12.xlsx"));
    touch(ReportDir + s("报表_帐套1_2026年1月.xlsx"));
    touch(ReportDir + s("报表_帐套12_2026年1月.xlsx"));
    // A .ldb file beside cw1.mdb must also be removed with the set.
    touch(SysDataDir + QStringLiteral("cw1.ldb"));
    QVERIFY(QFile::exists(SysDataDir + s("报表定义_帐套1.xlsx")));
    ScriptedResponder r;
    r.answerYes();
    r.answerPassword(QStringLiteral("abcdefghij"));
    TfrmZtDel w;
    w.show();
    clickEntry(w.lstZT, s("甲公司账套"));
    clickRadio(w.rdoDel);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.last(), s("该账套已被彻底删除！"));
    for (const QString& gone :
         QStringList{SysDataDir + QStringLiteral("cw1.mdb"), SysDataDir + QStringLiteral("cw1.ldb"),
                     SysDataDir + s("报表定义_帐套1.xlsx"), ReportDir + s("报表_帐套1_2026年1月.xlsx")})
      QVERIFY2(!QFile::exists(gone), qPrintable(gone));
    for (const QString& kept :
         QStringList{SysDataDir + QStringLiteral("cw2.mdb"), SysDataDir + s("报表定义_帐套12.xlsx"),
                     ReportDir + s("报表_帐套12_2026年1月.xlsx"), SysDataDir + s("报表定义_帐套2.xlsx")})
      QVERIFY2(QFile::exists(kept), qPrintable(kept));
  }

  void deleteWithoutFileAsksNothing() {
    // With cw2.mdb gone, deletion takes no confirmation or password: exactly one message is shown
    // and the responder has no answers queued.
    QVERIFY(QFile::remove(SysDataDir + QStringLiteral("cw2.mdb")));
    ScriptedResponder r;
    TfrmZtDel w;
    w.show();
    clickEntry(w.lstZT, s("乙公司账套"));
    QVERIFY(w.Memo1->toPlainText().contains(s("cw2.mdb( 该文件不存在 )")));
    clickRadio(w.rdoDel);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{s("该账套已删除！")});
    QCOMPARE(field(2, "mc"), QStringLiteral("<none>"));
  }

  // A set whose file is open is refused: its row and its file both stay.
  void deleteInUseRefused() {
    // Opens cw1.mdb with its own password and keeps the connection alive, so the file counts as in
    // use while the delete runs.
    SelectDbPassword(QStringLiteral("cw1.mdb"));
    auto held = jetdb::Connection::open(DbFilePath(QStringLiteral("cw1.mdb")), DbPassword);
    ScriptedResponder r;
    r.answerYes();
    r.answerPassword(QStringLiteral("abcdefghij"));
    TfrmZtDel w;
    w.show();
    clickEntry(w.lstZT, s("甲公司账套"));
    clickRadio(w.rdoDel);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY2(r.last().contains(s("正在使用中，不能删除")), qPrintable(r.last()));
    QVERIFY(QFile::exists(SysDataDir + QStringLiteral("cw1.mdb")));
    QCOMPARE(field(1, "mc"), s("甲公司账套"));
    // Drops the held connection before the next restore touches cw1.mdb.
    held.reset();
  }

  // F8: the password compares whole, both sides lower-cased.
  void hidePassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    QTest::newRow("upper case") << s("ABCDEFGHIJ") << true;
    QTest::newRow("extra characters") << s("abcdefghijx") << false;
  }
  void hidePassword() {
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    ScriptedResponder r;
    r.answerPassword(typed);
    TfrmZtDel w;
    w.show();
    bool opened = false;
    // The handler is registered before F8 opens the dialog; it closes it with Cancel so the key
    // press returns. "opened" records whether the dialog appeared at all.
    onModal<TfrmZtDel2>(&w, [&opened](TfrmZtDel2* d) {
      opened = true;
      QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QTest::keyClick(w.lstZT, Qt::Key_F8);
    QCOMPARE(opened, opens);
    // Only a refused password leaves a message to check.
    if (!opens) QCOMPARE(r.last(), s("密码不符！"));
  }

  void hideAndShowAgain() {
    ScriptedResponder r;
    r.answerPassword(QStringLiteral("abcdefghij"));
    TfrmZtDel w;
    w.show();
    // The dialog lists both sets. Reverse ticks both, then item 1 is unticked, so only set 1 is
    // saved as ticked, which hides it: IsSelect True, one entry left.
    onModal<TfrmZtDel2>(&w, [](TfrmZtDel2* d) {
      QCOMPARE(d->CheckListBox1->count(), 2);
      QTest::mouseClick(d->btnAllReverse, Qt::LeftButton);
      d->CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
      QTest::mouseClick(d->btnSave, Qt::LeftButton);
    });
    QTest::keyClick(w.lstZT, Qt::Key_F8);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(field(1, "IsSelect"), QStringLiteral("True"));
    QCOMPARE(field(2, "IsSelect"), QStringLiteral("False"));
    QCOMPARE(w.lstZT->count(), 1);
    QCOMPARE(w.lblZT->text(), s("选择账套( 共 1 个)"));

    // The hidden set is still in the dialog, ticked; 全不选 shows it again.
    r.answerPassword(QStringLiteral("abcdefghij"));
    onModal<TfrmZtDel2>(&w, [](TfrmZtDel2* d) {
      QCOMPARE(d->CheckListBox1->item(0)->checkState(), Qt::Checked);
      QTest::mouseClick(d->btnAllNot, Qt::LeftButton);
      QTest::mouseClick(d->btnSave, Qt::LeftButton);
    });
    // F8 is also handled from the memo, not only from the list.
    QTest::keyClick(w.Memo1, Qt::Key_F8);
    QCOMPARE(w.lstZT->count(), 2);
  }

  void hideNeedsItsRight() {
    ScriptedResponder r;
    // Without this right, F8 is refused before any password prompt.
    OperatorRights = RightsWithout({18});
    TfrmZtDel w;
    w.show();
    QTest::keyClick(w.lstZT, Qt::Key_F8);
    QVERIFY(r.last().startsWith(s("对不起！你没有")));
  }

 private:
  // Sets the pause flag straight in the system database, so a test can start from a paused set
  // without driving the window.
  static bool SetAccountSetPausedForTest(int id, bool paused) {
    return ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET pause=") +
                                     (paused ? QStringLiteral("True") : QStringLiteral("False")) +
                                     QStringLiteral(" WHERE id=") + QString::number(id));
  }
};

// QTEST_MAIN supplies the application object and main(); the moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstZtDel)
#include "tst_ztdel.moc"
