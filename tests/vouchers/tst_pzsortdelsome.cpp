// Renumbering a month by date and batch deletion, driven from the entry
// window: the renumbering message and its trial balance, the deletion's
// count before its question, its rights by preparer and month, the reminder
// for period-end vouchers, empty ranges, and a failed deletion leaving the
// month as it was.

#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/vouchers/VoucherToolsFixture.h"
#include "vouchers/PzDelSome.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_DelSome.h"
#include "vouchers/widgets/MyPzSr_SortPzh.h"
#include "vouchers/widgets/PzSrTools.h"

using namespace tools;

namespace {

void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  // Pressing End first puts the cursor after the last character, so each Backspace removes one
  // character until the field is empty, however long the old text was. Tab then moves focus on, as
  // a user leaving the field would, and processEvents lets the queued handling finish before the
  // next field is typed.
  QTest::keyClick(e, Qt::Key_End);
  while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Tab);
  QCoreApplication::processEvents();
}

// Builds a flag string of RightsCatalogueSize '1' characters and sets '0' at every catalogue
// position whose id equals the argument, then packs it. For example, if the entry at index 3 has
// id 54, rightsWithout(54) clears flag 3 only. With no matching id, every flag stays '1'.
QString rightsWithout(int id) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  for (int i = 0; i < RightsCatalogue().size(); ++i)
    if (RightsCatalogue()[i].id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

// Compared exactly with the first message in batchDeleteAutomatic, so every line break and run of
// spaces must match what the window shows.
const char* const kReminder =
    "提醒：本号凭证为系统自动产生，即使需要重新结账，\n      即重做[期末处理]，也不必手工删除。\n\n      "
    "在运行[日常业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      "
    "同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。";

}  // namespace

class TstPzSortDelSome : public QObject {
  Q_OBJECT

  std::unique_ptr<VoucherToolsFixture> m_fx;

  // Returns one "month|pzh|zy" string per distinct row, for example "1|2|销售3". The distinct turns
  // a voucher's several lines into a single entry, as long as they share the same entry text.
  QStringList numbersByText() const {
    return QueryRowsOf(m_fx->target,
                       QStringLiteral("select distinct month, pzh, zy from pzGL order by month, pzh"),
                       "month pzh zy");
  }

  // Runs batch deletion from a shown entry window with the range typed.
  bool deleteRange(const QStringList& range) {
    // The onModal handler is registered before RunBatchDelete opens the dialog, so it runs once
    // that dialog is shown. It first checks that both number fields start at "0".
    TfrmPzSr w;
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) return false;
    onModal<TfrmPzSr_DelSome>(&w, [range](TfrmPzSr_DelSome* f) {
      QCOMPARE(f->edtPzh1->text(), QStringLiteral("0"));
      QCOMPARE(f->edtPzh2->text(), QStringLiteral("0"));
      typeInto(f->edtY, range[0]);
      typeInto(f->edtM, range[1]);
      typeInto(f->edtPzh1, range[2]);
      typeInto(f->edtPzh2, range[3]);
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
      // If the dialog is still visible after YES, the typed range was turned down. Clicking NO
      // closes it so that the modal call returns.
      if (f->isVisible()) QTest::mouseClick(f->btnNO, Qt::LeftButton);
    });
    return RunBatchDelete(&w);
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    m_fx = std::make_unique<VoucherToolsFixture>();
    QVERIFY(m_fx->isValid());
  }
  // Each test starts from the same restored data. The operator gets no packed rights and the name
  // 张三, which is the "own" preparer in batchDeleteRights.
  void init() {
    QVERIFY(m_fx->restore());
    OperatorRights.clear();
    OperatorName = u("张三");
  }
  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_fx.reset(); }

  // Vouchers 1..3 dated 20, 5, 12 become 1 (was 2), 2 (was 3), 3 (was 1);
  // the month's balances stay.
  void renumberByDate() {
    // Vouchers 1, 2 and 3 are dated the 20th, 5th and 12th. The trial balance is taken before
    // renumbering so it can be compared afterwards.
    QStringList rows = Voucher(2026, 1, 20, 1, 1, 0);
    rows << Voucher(2026, 1, 5, 2, 1, 0) << Voucher(2026, 1, 12, 3, 1, 0);
    QVERIFY(ExecSqlBatch(m_fx->target, rows, {}, {}));
    const QStringList balance = TrialBalance(m_fx->target, 2026, 1);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    onModal<TfrmPzSr_SortPzh>(&w, [](TfrmPzSr_SortPzh* f) {
      QCOMPARE(f->lblZtmc->text(), u("甲账套"));
      QCOMPARE(f->lblYM->text(), u("[启用年月:2026.1 记账年月:2026.1]"));
      QCOMPARE(f->edtY->text(), QStringLiteral("2026"));
      QCOMPARE(f->edtM->text(), QStringLiteral("1"));
      QTest::mouseClick(f->btnYes, Qt::LeftButton);
    });
    QVERIFY(RunRenumberByDate(&w));
    QCOMPARE(r.shown(), QStringList{u("2026年1月份的凭证号已经重排。")});
    // Sorted by day (5, 12, 20), the entry texts 销售2, 销售3 and 销售1 take numbers 1, 2 and 3.
    QCOMPARE(numbersByText(), (QStringList{u("1|1|销售2"), u("1|2|销售3"), u("1|3|销售1")}));
    QCOMPARE(TrialBalance(m_fx->target, 2026, 1), balance);
    // Already in date order: the message again, nothing changes.
    ScriptedResponder r2;
    onModal<TfrmPzSr_SortPzh>(&w, [](TfrmPzSr_SortPzh* f) { QTest::mouseClick(f->btnYes, Qt::LeftButton); });
    QVERIFY(RunRenumberByDate(&w));
    QCOMPARE(r2.shown(), QStringList{u("2026年1月份的凭证号已经重排。")});
    QCOMPARE(numbersByText(), (QStringList{u("1|1|销售2"), u("1|2|销售3"), u("1|3|销售1")}));
  }

  void renumberChecksAndExit() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    bool refocused = false;
    // Month 13 is typed. The wait succeeds only if the check puts focus back on the month field.
    // The one message recorded is the complaint that contains " 月份 ".
    onModal<TfrmPzSr_SortPzh>(&w, [&refocused](TfrmPzSr_SortPzh* f) {
      typeInto(f->edtM, QStringLiteral("13"));
      refocused = QTest::qWaitFor([f] { return QApplication::focusWidget() == f->edtM; });
      QTest::mouseClick(f->btnNO, Qt::LeftButton);  // always closes, whatever the check found
    });
    QVERIFY(!RunRenumberByDate(&w));
    QVERIFY(refocused);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown().first().contains(u(" 月份 ")));
  }

  void batchDelete_data() {
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    const QString tail = u("】份凭证。\n\n删除后不可恢复！\n\n确实要删除吗？");
    // Deleting 2 to 3 in January leaves January 1 and 4. Ranges running backwards (5 to 3) or
    // using month 0 count 0 vouchers, and leave everything. The question starts with the count.
    QTest::newRow("2 to 3") << QStringList{"2026", "1", "2", "3"} << u("将删除【2") + tail
                            << QStringList{u("1|1|销售1"), u("1|4|销售4"), u("3|1|销售1")};
    QTest::newRow("5 to 3") << QStringList{"2026", "1", "5", "3"} << u("将删除【0") + tail
                            << QStringList{u("1|1|销售1"), u("1|2|销售2"), u("1|3|销售3"), u("1|4|销售4"),
                                           u("3|1|销售1")};
    QTest::newRow("month 0") << QStringList{"2026", "0", "0", "9"} << u("将删除【0") + tail
                             << QStringList{u("1|1|销售1"), u("1|2|销售2"), u("1|3|销售3"), u("1|4|销售4"),
                                            u("3|1|销售1")};
  }
  void batchDelete() {
    QFETCH(QStringList, range);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    // January 1 to 4 plus March 1. March's voucher survives every row, which shows the range stays
    // inside the month that was typed.
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 4, 1, 0) + Voucher(2026, 3, 5, 1, 1, 0), {}, {}));
    ScriptedResponder r;
    r.answerYes();
    QVERIFY(deleteRange(range));
    // The question, the start message and the completion message appear even when the count is 0.
    QCOMPARE(r.shown(), (QStringList{question, u("开始删除！"), u("删除完成！")}));
    QCOMPARE(numbersByText(), left);
  }

  // No: nothing deleted, nothing said after the question.
  void batchDeleteDeclined() {
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 2, 1, 0), {}, {}));
    ScriptedResponder r;
    r.answerNo();
    QVERIFY(!deleteRange({"2026", "1", "1", "2"}));
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 2));
  }

  // The rights of the vouchers in the range: own or another's, open or
  // closed month.
  void batchDeleteRights_data() {
    QTest::addColumn<QString>("preparer");
    QTest::addColumn<int>("bookMonth");
    QTest::addColumn<int>("refused");
    // Each combination of preparer and open or closed month maps to the single right id that
    // PlanDelete reports as needed. Month 2 as the bookkeeping month closes January.
    QTest::newRow("own, open month") << u("张三") << 1 << 54;
    QTest::newRow("own, closed month") << u("张三") << 2 << 55;
    QTest::newRow("another's, open month") << u("王五") << 1 << 56;
    QTest::newRow("another's, closed month") << u("王五") << 2 << 57;
  }
  void batchDeleteRights() {
    QFETCH(QString, preparer);
    QFETCH(int, bookMonth);
    QFETCH(int, refused);
    QVERIFY(ExecSqlBatch(m_fx->target, Voucher(2026, 1, 5, 1, 1, 0, preparer), {}, {}));
    QVERIFY(ExecSqlBatch(
        QStringLiteral("cwSys.mdb"),
        {QStringLiteral("UPDATE ztGL SET jzMonth=%1 WHERE mc=").arg(bookMonth) + SqlQuoted(u("甲账套"))}, {},
        {}));
    // The plan is checked directly first: exactly one voucher in range and exactly one needed
    // right.
    const delsome::Plan plan = delsome::PlanDelete(m_fx->target, {2026, 1, 1, 9}, 2026, bookMonth, u("张三"));
    QCOMPARE(plan.rights, QList<int>{refused});
    QCOMPARE(plan.vouchers, 1);
    // The operator lacks only the needed right, so the deletion must be refused and the voucher
    // kept.
    OperatorRights = rightsWithout(refused);
    ScriptedResponder r;
    QVERIFY(!deleteRange({"2026", "1", "1", "9"}));
    // Rights and jzMonth are reset before the checks below. A failed QCOMPARE returns early, and
    // putting the reset first means it cannot be skipped.
    OperatorRights.clear();
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                         {QStringLiteral("UPDATE ztGL SET jzMonth=1 WHERE mc=") + SqlQuoted(u("甲账套"))}, {},
                         {}));
    QCOMPARE(r.shown(), QStringList{RightsRefusalMessage(rightsWithout(refused), 50, refused)});
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 1));
  }

  // Period-end vouchers in the range: the reminder, then the question.
  void batchDeleteAutomatic() {
    // The only voucher is the period-end kind the reminder is about. After the reminder, answering
    // Yes still deletes it, leaving January empty.
    QVERIFY(ExecSqlBatch(m_fx->target, Voucher(2026, 1, 31, 1, 1, 0, u("系统"), true), {}, {}));
    ScriptedResponder r;
    r.answerYes();
    QVERIFY(deleteRange({"2026", "1", "1", "1"}));
    QCOMPARE(r.shown().first(), QString::fromUtf8(kReminder));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), QStringList());
  }

  // A deletion refused halfway deletes nothing.
  void batchDeleteFailure() {
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 3, 1, 0), {}, {}));
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, m_fx->target));
      // The trigger aborts any deletion of voucher 3. Vouchers 1 and 2 could be deleted on their
      // own, so finding all three afterwards shows the batch deletes everything or nothing.
      QCOMPARE(sqlite3_exec(c->handle(),
                            "CREATE TRIGGER refuse BEFORE DELETE ON pzGL WHEN OLD.pzh = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
      CloseDbConnection(c, true);
    }
    ScriptedResponder r;
    r.answerYes();
    QVERIFY(!deleteRange({"2026", "1", "1", "3"}));
    QCOMPARE(r.shown().last(), u("删除失败！"));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 3));
  }
};

// QTEST_MAIN creates the QApplication that the windows and dialogs here need.
QTEST_MAIN(TstPzSortDelSome)
#include "tst_pzsortdelsome.moc"
