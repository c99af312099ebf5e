// Editing voucher numbers, days and attachment counts of a month: the list
// with its gap rows, the checks of the typed values, exchanges written
// without a collision, one transaction per change, and the window driven by
// its mode choice, its grid keys and its buttons from the entry window.

#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/vouchers/VoucherToolsFixture.h"
#include "vouchers/PzModiPzh.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_modiPzh.h"
#include "vouchers/widgets/PzSrTools.h"

using namespace tools;

class TstPzModiPzh : public QObject {
  Q_OBJECT

  std::unique_ptr<VoucherToolsFixture> m_fx;

  // Voucher n is put on day 10 + n of the given month of 2026, so voucher 2 falls on day 12 and
  // voucher 3 on day 13.
  void seed(const QList<int>& numbers, int month = 1) {
    QStringList rows;
    for (int n : numbers) rows << Voucher(2026, month, 10 + n, n, 1, 0);
    QVERIFY(ExecSqlBatch(m_fx->target, rows, {}, {}));
  }
  // The month's rows with the typed values (by voucher number).
  QList<modipzh::Row> typed(modipzh::Mode mode, const QMap<QString, QString>& values, int month = 1) {
    // Vouchers with no typed value get an empty newValue, because QMap::value returns a default
    // string for a missing key.
    QList<modipzh::Row> rows = modipzh::LoadMonth(m_fx->target, 2026, month, mode);
    for (modipzh::Row& r : rows) r.newValue = values.value(r.number);
    return rows;
  }
  // Distinct pairs of number and summary show which voucher now carries which number; seeded
  // voucher n has the summary 销售n.
  QStringList numbersByText() const {
    return QueryRowsOf(m_fx->target,
                       QStringLiteral("select distinct pzh, zy from pzGL where month=1 order by pzh"),
                       "pzh zy");
  }

 private Q_SLOTS:
  void initTestCase() {
    // The fixture is built once, and init restores its target before every test.
    m_fx = std::make_unique<VoucherToolsFixture>();
    QVERIFY(m_fx->isValid());
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_fx.reset(); }

  void gapRows_data() {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("shown");
    // A gap row 断号 stands in for missing numbers: one row for the run 3 to 4 missing between 2 and
    // 5, and one before a month that starts at 3.
    QTest::newRow("gap inside") << QList<int>{1, 2, 5} << QStringList{"1", "2", u("断号"), "5"};
    QTest::newRow("starting at 3") << QList<int>{3, 4} << QStringList{u("断号"), "3", "4"};
    QTest::newRow("single voucher") << QList<int>{1} << QStringList{"1"};
  }
  void gapRows() {
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, shown);
    seed(numbers);
    QStringList got;
    for (const modipzh::Row& r : modipzh::LoadMonth(m_fx->target, 2026, 1, modipzh::Numbers))
      got << r.present;
    QCOMPARE(got, shown);
  }

  void checks_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("bookMonth");
    QTest::addColumn<QStringList>("typedValues");  // number=value pairs
    QTest::addColumn<QString>("message");
    // An exchange of 2 and 3 passes, since each new number is given up by the other voucher in the
    // same change.
    QTest::newRow("exchange") << 0 << 1 << 1 << QStringList{"2=3", "3=2"} << QString();
    // Changing only 2 to 3 collides with voucher 3, which keeps its number.
    QTest::newRow("old and new number meet")
        << 0 << 1 << 1 << QStringList{"2=3"} << u(" 第 2 行与第 3 行，新、旧重号！\r\r都是：3");
    QTest::newRow("two new numbers alike")
        << 0 << 1 << 1 << QStringList{"1=7", "3=7"} << u("两个新号重复：7\r\r请见第 1 行与第 3 行");
    QTest::newRow("unchanged") << 0 << 1 << 1 << QStringList{"2=2"} << u("新旧一样，等于没改！请见第 2 行");
    QTest::newRow("nothing typed") << 0 << 1 << 1 << QStringList{} << u("没有更改！");
    // A typed 0 counts as no change for numbers and days, while 0 is a valid attachment count.
    QTest::newRow("number 0 is no change") << 0 << 1 << 1 << QStringList{"2=0"} << u("没有更改！");
    QTest::newRow("number too big") << 0 << 1 << 1 << QStringList{"2=10000"}
                                    << u("新的凭证号：10000 太大\r\r请见第 2 行");
    // With book month 3, month 1 lies before the month before the book month and is refused; book
    // month 2 makes month 1 allowed.
    QTest::newRow("too early for numbers") << 0 << 1 << 3 << QStringList{"2=9"}
                                           << u("凭证号最早只能修改到记账年月的前一个月，或记账年月以后的月份"
                                                "！\r\r本账套的 [记账年月] 请见左上角账套名称下方显示。");
    QTest::newRow("the month before is allowed") << 0 << 1 << 2 << QStringList{"2=9"} << QString();
    // Days are checked against the length of the month, and April has 30.
    QTest::newRow("day beyond April") << 1 << 4 << 1 << QStringList{"1=31"}
                                      << u("新的[ 日 ]：31 太大\r\r请见第 1 行\r\r2026年4月的最大日期为：30");
    QTest::newRow("day 0 is no change") << 1 << 4 << 1 << QStringList{"1=0"} << u("没有更改！");
    QTest::newRow("attachments 0") << 2 << 1 << 1 << QStringList{"1=0"} << QString();
    // For month 5 the vouchers are seeded in month 1, so month 5 is empty and is refused with 非法！.
    QTest::newRow("empty month") << 0 << 5 << 1 << QStringList{} << u("非法！");
  }
  void checks() {
    QFETCH(int, mode);
    QFETCH(int, month);
    QFETCH(int, bookMonth);
    QFETCH(QStringList, typedValues);
    QFETCH(QString, message);
    seed({1, 2, 3}, month == 5 ? 1 : month);
    QMap<QString, QString> values;
    for (const QString& t : typedValues)
      values.insert(t.section(QLatin1Char('='), 0, 0), t.section(QLatin1Char('='), 1));
    QList<modipzh::Row> rows = typed(modipzh::Mode(mode), values, month);
    QCOMPARE(modipzh::Validate(modipzh::Mode(mode), 2026, month, 2026, bookMonth, rows), message);
  }

  // Exchanging 2 and 3 and moving 1 to 9 in one change; days and
  // attachments per voucher; the trial balance stays.
  void writes() {
    seed({1, 2, 3});
    // The balance is taken before the change and compared after it: renumbering moves no amounts.
    const QStringList balance = TrialBalance(m_fx->target, 2026, 1);
    QList<modipzh::Row> rows = typed(modipzh::Numbers, {{"1", "9"}, {"2", "3"}, {"3", "2"}});
    QCOMPARE(modipzh::Validate(modipzh::Numbers, 2026, 1, 2026, 1, rows), QString());
    modipzh::Write(m_fx->target, 2026, 1, modipzh::Numbers, rows);
    // 1 moves to 9 while 2 and 3 swap, all in one write.
    QCOMPARE(numbersByText(), (QStringList{u("2|销售3"), u("3|销售2"), u("9|销售1")}));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), (QStringList{"2x2", "3x2", "9x2"}));
    QCOMPARE(TrialBalance(m_fx->target, 2026, 1), balance);

    // The rows are reloaded after each write, so number 3 now names the voucher first numbered 2,
    // which was on day 12.
    rows = typed(modipzh::Days, {{"3", "28"}});
    QCOMPARE(modipzh::Validate(modipzh::Days, 2026, 1, 2026, 1, rows), QString());
    modipzh::Write(m_fx->target, 2026, 1, modipzh::Days, rows);
    // Sets the attachments of voucher 9, formerly voucher 1 on day 11, to 0.
    rows = typed(modipzh::Attachments, {{"9", "0"}});
    QCOMPARE(modipzh::Validate(modipzh::Attachments, 2026, 1, 2026, 1, rows), QString());
    modipzh::Write(m_fx->target, 2026, 1, modipzh::Attachments, rows);
    // Each voucher has two lines; the voucher now numbered 3 takes day 28, voucher 9 takes 0
    // attachments, and the other days stay as they were.
    QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select pzh, day, fjs from pzGL order by pzh, XhInPzh"),
                         "pzh day fjs"),
             (QStringList{"2|13|2", "2|13|2", "3|28|2", "3|28|2", "9|11|0", "9|11|0"}));
  }

  // A line refused halfway leaves every number as it was.
  void failureLeavesTheMonth() {
    seed({1, 2, 3});
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, m_fx->target));
      // The trigger aborts only the update that moves 3 to 2, so the exchange fails partway
      // through.
      QCOMPARE(
          sqlite3_exec(c->handle(),
                       "CREATE TRIGGER refuse BEFORE UPDATE OF pzh ON pzGL WHEN NEW.pzh = 2 AND OLD.pzh = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
      CloseDbConnection(c, true);
    }
    QList<modipzh::Row> rows = typed(modipzh::Numbers, {{"2", "3"}, {"3", "2"}});
    QCOMPARE(modipzh::Validate(modipzh::Numbers, 2026, 1, 2026, 1, rows), QString());
    // Write throws jetdb::Error and the month reads back unchanged, so nothing the change had
    // already written is kept.
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, modipzh::Write(m_fx->target, 2026, 1, modipzh::Numbers, rows));
    QCOMPARE(numbersByText(), (QStringList{u("1|销售1"), u("2|销售2"), u("3|销售3")}));
  }

  // The window from the entry window: choose the mode, Enter from the month
  // to the grid, type the new numbers with Enter between, confirm.
  void windowExchange() {
    seed({1, 2, 3, 5});
    ScriptedResponder r;
    TfrmPzSr w;
    // The entry window must be active before the clicks and keys sent into the modal window can
    // land.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.edtM->text(), QStringLiteral("1"));
    bool checked = false;
    onModal<TfrmPzSr_modiPzh>(&w, [&](TfrmPzSr_modiPzh* f) {
      QVERIFY(!f->StringGrid1->isVisible());
      QCOMPARE(f->lblZTmc->text(), u("甲账套"));
      QRadioButton* b = f->rdoGrpModiWhat->button(0);
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
      // Choosing a mode shows the grid, locks the mode choice and puts the focus in the month box.
      QVERIFY(f->StringGrid1->isVisible());
      QVERIFY(!f->rdoGrpModiWhat->isEnabled());
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->edtM));
      QCOMPARE(f->StringGrid1->cell(4, 0), u("原凭证号"));
      // Column 3 is hidden by its zero width; column 4 shows the original values and column 5
      // takes the new ones.
      QCOMPARE(f->StringGrid1->colWidth(3), 0);
      // Row 4 is the gap row between vouchers 3 and 5.
      QCOMPARE(f->StringGrid1->cell(4, 4), u("断号"));
      QTest::keyClick(f->edtM, Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->StringGrid1));
      QCOMPARE(f->StringGrid1->currentColumn(), 5);
      QTest::keyClick(f->StringGrid1, Qt::Key_Return);  // voucher 1 keeps its number
      QTest::keyClicks(f->StringGrid1, QStringLiteral("3"));
      QTest::keyClick(f->StringGrid1, Qt::Key_Return);
      // Only digits get in, so typing "x2" enters just 2 for voucher 3.
      QTest::keyClicks(f->StringGrid1, QStringLiteral("x2"));  // a letter does not get in
      QCOMPARE(f->StringGrid1->cell(5, 2), QStringLiteral("3"));
      QCOMPARE(f->StringGrid1->cell(5, 3), QStringLiteral("2"));
      checked = true;
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
    });
    // Returns true once the change has been written.
    QVERIFY(RunModifyVoucherNumbers(&w));
    QVERIFY(checked);
    QCOMPARE(r.shown(), QStringList{u("修改完毕！")});
    QCOMPARE(numbersByText(), (QStringList{u("1|销售1"), u("2|销售3"), u("3|销售2"), u("5|销售5")}));
  }

  // A refused change keeps the window open; 取消 leaves without writing.
  void windowRefusalAndCancel() {
    seed({1, 2, 3});
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    onModal<TfrmPzSr_modiPzh>(&w, [&](TfrmPzSr_modiPzh* f) {
      QRadioButton* b = f->rdoGrpModiWhat->button(1);
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
      // Mode 1 edits days, and its header reads 原凭证“日”.
      QCOMPARE(f->StringGrid1->cell(4, 0), u("原凭证“日”"));
      QTest::keyClick(f->edtM, Qt::Key_Return);
      // 32 is typed as voucher 1's day and fails against January's 31 days.
      QTest::keyClicks(f->StringGrid1, QStringLiteral("32"));
      QTest::mouseClick(f->btnYES, Qt::LeftButton);
      // The refusal shows its message and keeps the window open; btnNO then leaves without
      // writing, and the run returns false.
      QVERIFY(f->isVisible());
      QTest::mouseClick(f->btnNO, Qt::LeftButton);
    });
    QVERIFY(!RunModifyVoucherNumbers(&w));
    QCOMPARE(r.shown(), QStringList{u("新的[ 日 ]：32 太大\r\r请见第 1 行\r\r2026年1月的最大日期为：31")});
    QCOMPARE(ModiPzhChanged, 0);
    QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select distinct day from pzGL order by day"), "day"),
             (QStringList{"11", "12", "13"}));
  }
};

QTEST_MAIN(TstPzModiPzh)
#include "tst_pzmodipzh.moc"
