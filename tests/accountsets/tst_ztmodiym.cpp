// Moving an account set's start month through its window: the balance rows
// it deletes and re-keys, the months it writes, and its refusals.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "accountsets/MyZTModiYM.h"
#include "accountsets/ZtMaint.h"
#include "foundation/ZtCreateFiles.h"
#include "tests/accountsets/MaintFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallFixture.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString kDb = QStringLiteral("cw1.mdb");

// Balance rows as "year.month kjdm JE/ncJE/jfjeLJ", in order.
QStringList balances() {
  DbQuery q;
  if (!OpenQuery(q, kDb, QStringLiteral("select * from yeGL order by [year],[month],kjdm"), false, {}, {}, {},
                 {}, true))
    return {QStringLiteral("<error>")};
  QStringList rows;
  for (q->first(); !q->eof(); q->next()) {
    rows << QStringLiteral("%1.%2 %3 %4/%5/%6")
                .arg(q->fieldByName(QStringLiteral("year")).asString(),
                     q->fieldByName(QStringLiteral("month")).asString(),
                     q->fieldByName(QStringLiteral("kjdm")).asString(),
                     q->fieldByName(QStringLiteral("JE")).asString(),
                     q->fieldByName(QStringLiteral("ncJE")).asString(),
                     q->fieldByName(QStringLiteral("jfjeLJ")).asString());
  }
  CloseQuery(q, true);
  return rows;
}

QString months() {
  return FirstValue(SystemDbFile, QStringLiteral("select beginYear & '.' & beginMonth & ' ' & jzYear & '.' & "
                                                 "jzMonth from ztGL where id=1"));
}

void setMonths(int by, int bm, int jy, int jm) {
  QVERIFY(ExecSql(SystemDbFile, QStringLiteral("UPDATE ztGL SET beginYear=%1, beginMonth=%2, jzYear=%3, "
                                               "jzMonth=%4 WHERE id=1")
                                    .arg(by)
                                    .arg(bm)
                                    .arg(jy)
                                    .arg(jm)));
}

void addBalance(int year, int month, const QString& kjdm, int je, int nc, int lj) {
  QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO yeGL ([year],[month],kjdm,JE,ncJE,jfjeLJ,dfjeLJ) VALUES "
                                      "(%1,%2,'%3',%4,%5,%6,%6)")
                           .arg(year)
                           .arg(month)
                           .arg(kjdm)
                           .arg(je)
                           .arg(nc)
                           .arg(lj)));
}

void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

// In a child process: the installation at args[0] moves set 1's start
// from 2012.3 to 2014.5.
int changeStartMonth(const QStringList& args) {
  DataRoot = args.value(0);
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  StartMonthChange c;
  c.id = 1;
  c.dbname = kDb;
  c.oldYear = c.oldJzYear = 2012;
  c.oldMonth = c.oldJzMonth = 3;
  c.newYear = 2014;
  c.newMonth = 5;
  return ApplyStartMonthChange(c) ? 0 : 1;
}

}  // namespace

class TstZTModiYM : public QObject {
  Q_OBJECT

  std::unique_ptr<MaintFixture> m_fx;

  // Chooses the set, types the new month and confirms with the password.
  void change(ScriptedResponder& r, TfrmZTModiYM& w, const QString& year, const QString& month) {
    w.cmbZT->setFocus();
    QTest::keyClick(w.cmbZT, Qt::Key_Down);
    QCOMPARE(w.edtNewY->isEnabled(), true);
    typeInto(w.edtNewY, year);
    typeInto(w.edtNewM, month);
    QTest::keyClick(w.edtNewM, Qt::Key_Tab);
    r.answerYes();
    r.answerPassword(QStringLiteral("abcdefghij"));
    QTest::mouseClick(w.btnYES, Qt::LeftButton);
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<MaintFixture>(QStringList{s("甲公司账套")});
    QVERIFY(m_fx->isValid());
  }
  void init() {
    QVERIFY(m_fx->restore());
    QVERIFY(ExecSql(kDb, QStringLiteral("DELETE * FROM yeGL")));
    setMonths(2012, 3, 2012, 3);
    addBalance(2011, 12, QStringLiteral("1001"), 5, 5, 0);
    addBalance(2012, 3, QStringLiteral("1001"), 300, 100, 200);
    addBalance(2012, 3, QStringLiteral("1002"), 70, 40, 30);
    addBalance(2013, 1, QStringLiteral("1001"), 900, 900, 0);
    addBalance(2014, 1, QStringLiteral("1001"), 950, 950, 0);
  }
  void cleanupTestCase() { m_fx.reset(); }

  // A kill at any step of the change leaves the months and the balances
  // both as they were or both moved, never the one without the other; the
  // next start leaves no journal of the two files behind.
  void killedChangeLeavesOldOrNew() {
    const QStringList oldRows = balances();
    const QString oldMonths = months();
    const QStringList newRows{"2011.12 1001 5/5/0", "2014.5 1001 300/100/200", "2014.5 1002 70/40/30"};
    const QStringList files = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
    QStringList steps;
    bool finished = false;
    for (int step = 1; step <= 20 && !finished; ++step) {
      if (step > 1) init();
      const ChildEnd end = RunChild(QStringLiteral("change"), {DataRoot}, step);
      finished = !end.crashed;
      if (finished) QCOMPARE(end.exitCode, 0);
      const QString where = QStringLiteral("killed at step %1 (%2)").arg(step).arg(end.step);
      if (end.crashed) {
        steps << end.step;
        RecoverInterruptedWork();
      }
      const QStringList now = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
      QVERIFY2(now == files, qPrintable(where + QLatin1Char(' ') + now.join(QLatin1Char(' '))));
      if (months() == oldMonths)
        QVERIFY2(balances() == oldRows, qPrintable(where));
      else
        QVERIFY2(months() == QStringLiteral("2014.5 2014.5") && balances() == newRows, qPrintable(where));
    }
    QVERIFY(finished);
    QCOMPARE(months(), QStringLiteral("2014.5 2014.5"));
    // The commit of both files was cut at each of its steps.
    QVERIFY2(
        steps.contains(QStringLiteral("journal.super")) && steps.contains(QStringLiteral("journal.commit")),
        qPrintable(steps.join(QLatin1Char(' '))));
  }

  void moves_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("note");
    QTest::newRow("to January: month opening from the year opening")
        << "2012"
        << "1"
        << QStringList{"2011.12 1001 5/5/0", "2012.1 1001 100/100/0", "2012.1 1002 40/40/0",
                       "2013.1 1001 900/900/0", "2014.1 1001 950/950/0"}
        << s("　2)补充输入：");
    QTest::newRow("later year: skipped years' rows go")
        << "2014"
        << "5" << QStringList{"2011.12 1001 5/5/0", "2014.5 1001 300/100/200", "2014.5 1002 70/40/30"}
        << QString();
    QTest::newRow("earlier year: that year's rows go first")
        << "2011"
        << "7"
        << QStringList{"2011.7 1001 300/100/200", "2011.7 1002 70/40/30", "2013.1 1001 900/900/0",
                       "2014.1 1001 950/950/0"}
        << s("　2)补充输入：");
  }
  void moves() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QStringList, rows);
    QFETCH(QString, note);
    ScriptedResponder r;
    TfrmZTModiYM w;
    w.show();
    change(r, w, year, month);
    QCOMPARE(r.last(), s("修改成功！"));
    QCOMPARE(balances(), rows);
    QCOMPARE(months(), year + "." + month + " " + year + "." + month);
    QVERIFY(w.Memo1->toPlainText().contains(s("●修改成功后还需要做哪些事？")));
    QCOMPARE(w.Memo1->toPlainText().contains(s("　2)补充输入：")), !note.isEmpty());
    QVERIFY(!w.btnYES->isEnabled() && !w.cmbZT->isEnabled());
  }

  // A later start may leave no voucher before it; an earlier one never checks.
  void vouchersBeforeTheNewStart() {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO pzGL ([year],[month],[day],pzh,kjdm,jfJE) VALUES "
                                        "(2012,4,1,1,'1001',5)")));
    ScriptedResponder r;
    {
      TfrmZTModiYM w;
      w.show();
      w.cmbZT->setFocus();
      QTest::keyClick(w.cmbZT, Qt::Key_Down);
      typeInto(w.edtNewM, QStringLiteral("5"));
      QTest::mouseClick(w.btnYES, Qt::LeftButton);
      QCOMPARE(r.last(), s("新启用年月 [2012.5]以前的月份不能有凭证，\n\n需要先删除那些凭证才能改启用年月"));
      QVERIFY(!w.btnYES->isEnabled());
    }
    QCOMPARE(months(), QStringLiteral("2012.3 2012.3"));
    TfrmZTModiYM w;
    w.show();
    change(r, w, QStringLiteral("2012"), QStringLiteral("2"));
    QCOMPARE(r.last(), s("修改成功！"));
  }

  // Months already closed stay closed.
  void closedMonthsStayClosed() {
    setMonths(2012, 3, 2012, 6);
    ScriptedResponder r;
    TfrmZTModiYM w;
    w.show();
    change(r, w, QStringLiteral("2012"), QStringLiteral("1"));
    QCOMPARE(r.last(), s("修改成功！"));
    QCOMPARE(months(), QStringLiteral("2012.1 2012.6"));
  }

  void refusals_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("3-digit year") << "201"
                                  << "3" << QString() << s("[ 新启用年 ]");
    QTest::newRow("5-digit year") << "20123"
                                  << "3" << QString() << s("[ 新启用年 ]");
    QTest::newRow("month 0") << "2012"
                             << "0" << QString() << s("[ 新启用月 ]");
    QTest::newRow("month 13") << "2012"
                              << "13" << QString() << s("[ 新启用月 ]");
    QTest::newRow("unchanged") << "2012"
                               << "3" << QString() << s("新启用年月和原来一样，没有改变。");
    QTest::newRow("wrong password") << "2012"
                                    << "1"
                                    << "wrong" << s("密码不符，不能修改！");
  }
  void refusals() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, password);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmZTModiYM w;
    w.show();
    w.cmbZT->setFocus();
    QTest::keyClick(w.cmbZT, Qt::Key_Down);
    typeInto(w.edtNewY, year);
    typeInto(w.edtNewM, month);
    if (!password.isEmpty()) {
      r.answerYes();
      r.answerPassword(password);
    }
    QTest::mouseClick(w.btnYES, Qt::LeftButton);
    QVERIFY2(r.shown().join('|').contains(message), qPrintable(r.shown().join('|')));
    QCOMPARE(months(), QStringLiteral("2012.3 2012.3"));
    QCOMPARE(balances().size(), 5);
  }

  void noSetChosenAndDigitsOnly() {
    ScriptedResponder r;
    TfrmZTModiYM w;
    w.show();
    QVERIFY(!w.edtNewY->isEnabled());
    QTest::mouseClick(w.btnYES, Qt::LeftButton);
    QCOMPARE(r.last(), s("请选择一个账套"));
    w.cmbZT->setFocus();
    QTest::keyClick(w.cmbZT, Qt::Key_Down);
    typeInto(w.edtNewY, QStringLiteral("2a0-13"));
    QCOMPARE(w.edtNewY->text(), QStringLiteral("2013"));
    QTest::keyClick(w.edtNewY, Qt::Key_Tab);
    QVERIFY(w.Memo1->toPlainText().isEmpty() || !w.Memo1->toPlainText().contains(s("●修改成功")));
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("change"), &changeStartMonth}}); rc >= 0)
    return rc;
  QApplication app(argc, argv);
  TstZTModiYM t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_ztmodiym.moc"
