// Signature names: the names line, the range statement, and the window on
// the entry window: the shown voucher (names shown, lines marked) and a
// number range (written at once, preparers kept), with its refusals.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/PzSignatures.h"
#include "vouchers/widgets/MyPzSr_modiZD.h"

using namespace pzsr;
using namespace tooltest;

namespace {

// Builds a rights string of StoredRightsLength characters, all '1', then puts '0' at each
// catalogue index whose entry has the given id. The position follows the catalogue order, not the
// id's value. An id that no entry has, such as 0, leaves every right granted.
QString rightsWithout(int id) {
  QString r(StoredRightsLength, QLatin1Char('1'));
  const auto& catalogue = RightsCatalogue();
  for (int i = 0; i < catalogue.size(); ++i)
    if (catalogue.at(i).id == id) r[i] = QLatin1Char('0');
  return r;
}

// Rejects the dialog only while it is still showing. This ends the modal loop when a click left
// the dialog open, and leaves alone a dialog the click already closed.
void closeIfOpen(QDialog* d) {
  if (d->isVisible()) d->reject();
}

// Reads every January 2026 line with its four signature columns, ordered so that before and after
// snapshots compare row by row. Index 0 is pzh, index 5 is zdRen (the preparer), and mid(2, 3)
// gives supervisor, poster and reviewer.
const char* kNames =
    "select pzh, XhinPzh, zgRen, jzRen, shRen, zdRen from pzGL where [year] = 2026 and [month] = 1 "
    "order by pzh, XhinPzh";

}  // namespace

class TstSignatures : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The rights catalogue must be loaded before rightsWithout reads it, and the set is made once
  // for all tests.
  void initTestCase() {
    ScriptedResponder r;
    InitRightsCatalogue();
    QVERIFY(m_set.make());
  }
  void init() {
    // Each test starts from the restored set, so the writes of one test never reach the next.
    QVERIFY(m_set.restore());
    // No supervisor in the set's information.
    QVERIFY(ExecSqlBatch(
        QStringLiteral("cwSys.mdb"),
        {s("UPDATE ztGL SET dwzg = '', dwjz = '孙记', dwsh = '周审' WHERE dbname = ") + SqlQuoted(m_set.db)},
        {}, {}));
    // 吴制 is the operator every expected names line and saved preparer is checked against.
    OperatorName = s("吴制");
    OperatorRights.clear();
  }
  // Deleting the dialog pointer here lets refusals check it is null. Deleting null does nothing.
  void cleanup() {
    delete frmPzSr_modiZD;
    OperatorRights.clear();
  }
  void cleanupTestCase() { m_set.release(); }

  void namesLine_data() {
    QTest::addColumn<QString>("supervisor");
    QTest::addColumn<QString>("line");
    QTest::newRow("all set") << s("赵主") << s("赵主、孙记、周审；　　当前操作员为：〖吴制〗");
    // A supervisor of only spaces counts as none and shows as （无）.
    QTest::newRow("no supervisor") << QStringLiteral("  ")
                                   << s("（无）、孙记、周审；　　当前操作员为：〖吴制〗");
  }
  void namesLine() {
    QFETCH(QString, supervisor);
    QFETCH(QString, line);
    QCOMPARE(pzsign::NamesLine(supervisor, s("孙记"), s("周审"), s("吴制")), line);
  }

  void rangeStatement_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("valid");
    QTest::newRow("numbers") << QStringLiteral("1") << true;
    QTest::newRow("not a number") << QStringLiteral("1 or 1=1") << false;
  }
  // A first number that is not a plain number gives an empty statement. A valid one doubles the
  // apostrophe in 赵'主 and leaves zdRen out, so preparers are never rewritten.
  void rangeStatement() {
    QFETCH(QString, first);
    QFETCH(bool, valid);
    const QString sql = pzsign::RangeUpdateSql(s("赵'主"), s("孙记"), s("周审"), QStringLiteral("2026"),
                                               QStringLiteral("1"), first, QStringLiteral("3"));
    QCOMPARE(sql.isEmpty(), !valid);
    if (!valid) return;
    QVERIFY(sql.contains(s("[zgRen] = '赵''主'")));
    QVERIFY(!sql.contains(QStringLiteral("zdRen")));
  }

  // The shown voucher: the new names show on its signature row and every
  // line is marked to be written when it is saved; nothing is written now.
  void thisVoucher() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    // Cleared so that Modified being true afterwards proves the dialog marked the voucher.
    w.Modified = false;
    const QList<QStringList> before = rows(m_set.db, QString::fromUtf8(kNames));
    QString heading, names;
    // Starts true, so a false result proves the range panel was hidden in this-voucher mode.
    bool rangeShown = true;
    onModal<TfrmPzSr_modiZD>(&w, [&](TfrmPzSr_modiZD* d) {
      heading = d->lblNewZG->text();
      names = d->lblNewZD->text();
      rangeShown = d->Panel1->isVisible();
      click(d->btnYES);
      closeIfOpen(d);
    });
    // The onModal handler is registered first and runs when RunSignatureNames opens the dialog.
    RunSignatureNames(&w);
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(heading, s("〖账套管理－修改账套信息〗中的当前的主管、记账、审核人分别为："));
    QCOMPARE(names, s("（无）、孙记、周审；　　当前操作员为：〖吴制〗"));
    QVERIFY(!rangeShown);
    QVERIFY(ModiZdConfirmed);
    QCOMPARE(ModiZdMode, 0);
    QCOMPARE(w.lblSH->text(), s("审核:周审"));
    QCOMPARE(w.lblJZ->text(), s("记账:孙记"));
    QCOMPARE(w.lblZG->text(), s("主管:"));
    QCOMPARE(w.lblZD->text(), s("制单:吴制"));
    // Voucher 1 has two lines. Each gets the '*' mark that makes the next save write the names.
    QCOMPARE(w.LineRows(), 2);
    for (int row = 1; row <= 2; ++row) QCOMPARE(w.LineAt(row)[ColMark], QStringLiteral("*"));
    QVERIFY(w.Modified);
    // The database is still unchanged: only the window was updated.
    QCOMPARE(rows(m_set.db, QString::fromUtf8(kNames)), before);
  }

  // The names shown for this voucher are written by its next save in modify
  // state, with the operator as preparer.
  void thisVoucherSaved() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    onModal<TfrmPzSr_modiZD>(&w, [&](TfrmPzSr_modiZD* d) {
      click(d->btnYES);
      closeIfOpen(d);
    });
    RunSignatureNames(&w);
    // The save writes only in modify state. Afterwards voucher 1 holds blank, 孙记, 周审, 吴制, and no
    // other voucher gets 吴制 as preparer.
    click(w.btnModi);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    const QList<QStringList> after = rows(m_set.db, QString::fromUtf8(kNames));
    for (const QStringList& a : after) {
      if (a.at(0) == QLatin1String("1"))
        QCOMPARE(a.mid(2), (QStringList{QString(), s("孙记"), s("周审"), s("吴制")}));
      else
        QVERIFY(a.at(5) != s("吴制"));
    }
  }

  // A range rewrites supervisor, poster and reviewer at once and keeps who
  // prepared each voucher.
  void range_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QList<int>>("changed");
    QTest::newRow("1 to 2") << QStringLiteral("1") << QStringLiteral("2") << QList<int>{1, 2};
    QTest::newRow("whole month") << QStringLiteral("1") << QStringLiteral("99") << QList<int>{1, 2, 3};
    // "1 to 99" covers all three vouchers of the month. "0 to 0" matches none, yet the completion
    // message is still expected.
    QTest::newRow("0 to 0") << QStringLiteral("0") << QStringLiteral("0") << QList<int>{};
  }
  void range() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QList<int>, changed);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const QList<QStringList> before = rows(m_set.db, QString::fromUtf8(kNames));
    QString year, month, p1, p2;
    bool rangeShown = false;
    onModal<TfrmPzSr_modiZD>(&w, [&](TfrmPzSr_modiZD* d) {
      year = d->edtY->text();
      month = d->edtM->text();
      p1 = d->edtPzh1->text();
      p2 = d->edtPzh2->text();
      clickRadio(d->rdoGrpMode->button(1));
      rangeShown = d->Panel1->isVisible();
      typeText(d->edtPzh1, first);
      typeText(d->edtPzh2, last);
      click(d->btnYES);
      closeIfOpen(d);
    });
    RunSignatureNames(&w);
    QCOMPARE(year, QStringLiteral("2026"));
    QCOMPARE(month, QStringLiteral("1"));
    // The dialog opens with year 2026, month 1 and both voucher numbers at 0.
    QCOMPARE(p1, QStringLiteral("0"));
    QCOMPARE(p2, QStringLiteral("0"));
    QVERIFY(rangeShown);
    QCOMPARE(ModiZdMode, 1);
    QCOMPARE(r.shown(), QStringList{s("批量修改完成！")});
    const QList<QStringList> after = rows(m_set.db, QString::fromUtf8(kNames));
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
      const QStringList& a = after.at(i);
      const QStringList& b = before.at(i);
      // Every row keeps its preparer. Rows in range get blank, 孙记, 周审, and every other column of
      // the other rows is unchanged.
      QCOMPARE(a.at(5), b.at(5));  // the preparer stays
      if (changed.contains(a.at(0).toInt()))
        QCOMPARE(a.mid(2, 3), (QStringList{QString(), s("孙记"), s("周审")}));
      else
        QCOMPARE(a, b);
    }
    // The shown voucher is read again: its signature row shows what is stored.
    QCOMPARE(w.lblSH->text(), changed.contains(1) ? s("审核：周审") : s("审核：李四"));
    // Rereading voucher 1 clears the marks set earlier.
    QVERIFY(w.LineAt(1)[ColMark].isEmpty());
  }

  void refusals_data() {
    QTest::addColumn<int>("missingRight");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("message");
    // When adding, the refusal is a fixed message. For the rights rows the expected message is
    // worked out at run time.
    QTest::newRow("adding") << 0 << true << s("录入或修改凭证时、请勿使用该功能！");
    QTest::newRow("right 58") << 58 << false << QString();
    QTest::newRow("right 61") << 61 << false << QString();
  }
  void refusals() {
    QFETCH(int, missingRight);
    QFETCH(bool, adding);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPzSr w;
    if (adding) {
      QVERIFY(startAdd(w));
    } else {
      QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
      // The operator lacks only the one right, and the expected text comes from the same refusal
      // function with 50 as its first number.
      OperatorRights = rightsWithout(missingRight);
      message = RightsRefusalMessage(OperatorRights, 50, missingRight);
      QVERIFY(message.startsWith(s("对不起！你没有")));
    }
    // Drops anything shown while voucher 1 was opened, so only the refusal is counted.
    r.clear();
    bool opened = false;
    onModal<TfrmPzSr_modiZD>(&w, [&](TfrmPzSr_modiZD* d) {
      opened = true;
      d->reject();
    });
    RunSignatureNames(&w);
    QCOMPARE(r.shown(), QStringList{message});
    // A refusal means the dialog never opens and no instance is left behind.
    QVERIFY(!opened);
    QVERIFY(!frmPzSr_modiZD);
  }

  // The range fields are checked; 退出 confirms nothing.
  void rangeFieldChecks() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    const QList<QStringList> before = rows(m_set.db, QString::fromUtf8(kNames));
    bool stayed = false;
    QString typedMonth;
    onModal<TfrmPzSr_modiZD>(&w, [&](TfrmPzSr_modiZD* d) {
      clickRadio(d->rdoGrpMode->button(1));
      // The month field drops the 'x', so "1x3" becomes 13. Confirming then fails with one message
      // naming [ 月 ] and keeps the dialog open.
      typeText(d->edtM, QStringLiteral("1x3"));
      typedMonth = d->edtM->text();
      // Cleared so that the count of 1 covers only the confirm click.
      r.clear();
      click(d->btnYES);
      stayed = d->isVisible();
      // 退出 leaves ModiZdConfirmed false, adds no marks and writes nothing.
      click(d->btnNO);
      closeIfOpen(d);
    });
    RunSignatureNames(&w);
    QCOMPARE(typedMonth, QStringLiteral("13"));
    QVERIFY(stayed);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown().first().contains(s("[ 月 ]")));
    QVERIFY(!ModiZdConfirmed);
    QVERIFY(w.LineAt(1)[ColMark].isEmpty());
    QCOMPARE(rows(m_set.db, QString::fromUtf8(kNames)), before);
  }

 private:
  // Made once, restored before each test and released at the end. Its db names the set's database.
  SetFixture m_set;
};

QTEST_MAIN(TstSignatures)
#include "tst_signatures.moc"
