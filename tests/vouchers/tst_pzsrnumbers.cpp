// Voucher numbers without the window: the number a new voucher gets, the
// number checks of a save, moving a month's numbers, a number changed onto
// another voucher (swap, insert, merge) and deleting a voucher, on a set
// whose March 2025 holds vouchers A..E numbered 1..5 and lines numbered 0
// (Z) and -1 (M).

#include <sqlite3.h>

#include <QMap>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "vouchers/PzSrNumbers.h"

using namespace pzsr;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// "number:texts" per number of the month, ascending: "1:A 2:BE".
QString numbers(const QString& db, int year, int month) {
  QMap<int, QString> byNumber;
  for (const QString& row :
       QueryRows(db,
                 QStringLiteral("select pzh, zy from pzGL where year=%1 and month=%2 order by pzh, zy")
                     .arg(year)
                     .arg(month),
                 Columns("pzh zy"))) {
    const QStringList f = row.split(QLatin1Char('|'));
    QString& texts = byNumber[f[0].toInt()];
    if (!texts.contains(f[1])) texts += f[1];
  }
  QStringList out;
  for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
    out << QString::number(it.key()) + QLatin1Char(':') + it.value();
  return out.join(QLatin1Char(' '));
}

const char* const kMarch = "-1:M 0:Z 1:A 2:B 3:C 4:D 5:E";
const char* const kApril = "1:P 2:Q";

QStringList row() { return QStringList(ColCount, QString()); }

}  // namespace

class TstPzSrNumbers : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void init() { QVERIFY(makeSet({"pzsrnumbers.sql"})); }
  void cleanup() { dropSet(); }

  void proposal_data() {
    QTest::addColumn<int>("max");  // 0: no voucher in the month
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ask");
    QTest::newRow("empty month") << 0 << 3 << 3 << false;
    QTest::newRow("on the last") << 5 << 5 << 6 << false;
    QTest::newRow("beyond the last") << 5 << 8 << 9 << false;
    QTest::newRow("inside") << 5 << 3 << 3 << true;
  }
  void proposal() {
    QFETCH(int, max);
    QFETCH(int, shown);
    QFETCH(int, number);
    QFETCH(bool, ask);
    const NewNumberProposal p = ProposeNewNumber(max ? std::optional<int>(max) : std::nullopt, shown);
    QCOMPARE(p.number, number);
    QCOMPARE(p.askInsert, ask);
  }

  void monthMax() {
    ScriptedResponder r;
    bool ok = false;
    QCOMPARE(MonthMaxNumber(db(), 2025, 3, &ok), std::optional<int>(5));
    QVERIFY(ok);
    QCOMPARE(MonthMaxNumber(db(), 2025, 4), std::optional<int>(2));
    QCOMPARE(MonthMaxNumber(db(), 2025, 5, &ok), std::nullopt);
    QVERIFY(ok);
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(InsertBeforeQuestion(3),
             s("选择 Yes，则：在当前号：3号前插入新凭证，\n\n　　　　　　　并将所有后续凭证号后移一"
               "位；\n\n选择 No ，则：自己输入所要增加的凭证号。"));
  }

  // The month summary with its filter inside reads what the saved query
  // gives for that month: with illegal numbers, budget numbers, an empty
  // month and another year.
  void monthSummary() {
    QVERIFY(ExecSqlBatch(db(),
                         {QStringLiteral("update pzGL set pzh2=7 where year=2025 and month=3 and pzh=2"),
                          QStringLiteral("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm) "
                                         "values (2026,3,1,9,1,'Y','1001')")},
                         {}, {}));
    const char* const columns = "year month pzhMax pzh2Max pzhSum";
    for (const auto& [year, month] : {std::pair{2025, 3}, {2025, 4}, {2025, 5}, {2026, 3}}) {
      const QStringList saved = QueryRows(
          db(),
          QStringLiteral("select * from Pzh_YMPzhSum where year = %1 and month = %2").arg(year).arg(month),
          Columns(columns));
      QCOMPARE(QueryRows(db(), MonthSummarySql(year, month), Columns(columns)), saved);
      QCOMPARE(saved.size(), month == 5 ? 0 : 1);
    }
    QCOMPARE(QueryRows(db(), MonthSummarySql(2025, 3), Columns(columns)), QStringList{"2025|3|5|7|7"});
  }

  // The highest numbers read one end of an index: the month's equals the
  // summary's, the set's is its last month's, and neither statement steps
  // through the lines of a month.
  void lastNumbers() {
    QVERIFY(ExecSqlBatch(db(),
                         {QStringLiteral("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm) "
                                         "values (2025,12,1,4,1,'Y','1001')"),
                          QStringLiteral("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm) "
                                         "values (2025,12,1,4,2,'Y','1002')"),
                          QStringLiteral("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm) "
                                         "values (2025,12,1,3,1,'Y','1001')")},
                         {}, {}));
    for (const auto& [month, rows] : {std::pair{3, QStringList{"2025|3|5"}},
                                      {4, QStringList{"2025|4|2"}},
                                      {5, QStringList{}},
                                      {12, QStringList{"2025|12|4"}}}) {
      QCOMPARE(QueryRows(db(), MonthLastNumberSql(2025, month), Columns("year month pzhMax")), rows);
      QCOMPARE(QueryRows(db(), MonthSummarySql(2025, month), Columns("year month pzhMax")), rows);
    }
    QCOMPARE(QueryRows(db(), SetLastNumberSql(), Columns("year month pzh")), QStringList{"2025|12|4"});

    // 400 lines in a later month: neither statement steps through them.
    auto conn = jetdb::Connection::open(DbFilePath(db()), AccountSetDbPassword());
    QCOMPARE(sqlite3_exec(conn->handle(),
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                          "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm) "
                          "SELECT 2026, 1, 1, 1 + i / 4, 1 + i % 4, 'L', '1001' FROM n",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    for (const QString& jet : {MonthLastNumberSql(2026, 1), SetLastNumberSql()}) {
      const QString sql = conn->translateStatement(jet).sql;
      sqlite3_stmt* st = nullptr;
      QCOMPARE(sqlite3_prepare_v2(conn->handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
      int rows = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        QCOMPARE(sqlite3_column_int(st, 2), 101);
        ++rows;
      }
      const int steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
      sqlite3_finalize(st);
      QCOMPARE(rows, 1);
      QVERIFY2(steps < 400, qPrintable(QString::number(steps)));
    }
  }

  void shift_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("march");
    QTest::newRow("up from 3") << 2025 << 3 << 3 << 0 << int(ShiftResult::Shifted)
                               << "-1:M 0:Z 1:A 2:B 4:C 5:D 6:E";
    QTest::newRow("down from 3") << 2025 << 3 << 3 << 1 << int(ShiftResult::Shifted)
                                 << "-1:M 0:Z 1:A 2:BC 3:D 4:E";
    QTest::newRow("up from 1") << 2025 << 3 << 1 << 0 << int(ShiftResult::Shifted)
                               << "-1:M 0:Z 2:A 3:B 4:C 5:D 6:E";
    QTest::newRow("beyond the last") << 2025 << 3 << 9 << 1 << int(ShiftResult::Shifted) << kMarch;
    QTest::newRow("month without lines") << 2025 << 5 << 1 << 0 << int(ShiftResult::NoLines) << kMarch;
  }
  void shift() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(int, result);
    QFETCH(QString, march);
    ScriptedResponder r;
    QCOMPARE(int(ShiftVoucherNumbers(db(), year, month, from, direction)), result);
    QCOMPARE(numbers(db(), 2025, 3), march);
    QCOMPARE(numbers(db(), 2025, 4), QString::fromUtf8(kApril));
    QVERIFY(r.shown().isEmpty());
  }

  // Voucher old renumbered onto the taken number new.
  void collision_data() {
    QTest::addColumn<int>("oldNumber");
    QTest::addColumn<int>("newNumber");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("march");
    QTest::newRow("swap 5 and 2") << 5 << 2 << int(CollisionSwap) << "-1:M 0:Z 1:A 2:E 3:C 4:D 5:B";
    QTest::newRow("swap 1 and 4") << 1 << 4 << int(CollisionSwap) << "-1:M 0:Z 1:D 2:B 3:C 4:A 5:E";
    QTest::newRow("insert 5 before 2") << 5 << 2 << int(CollisionInsert) << "-1:M 0:Z 1:A 2:E 3:B 4:C 5:D";
    QTest::newRow("insert 2 before 4") << 2 << 4 << int(CollisionInsert) << "-1:M 0:Z 1:A 3:C 4:B 5:D 6:E";
    QTest::newRow("merge 5 into 2") << 5 << 2 << int(CollisionMerge) << "-1:M 0:Z 1:A 2:BE 3:C 4:D";
    QTest::newRow("cancelled") << 5 << 2 << int(CollisionCancelled) << kMarch;
  }
  void collision() {
    QFETCH(int, oldNumber);
    QFETCH(int, newNumber);
    QFETCH(int, choice);
    QFETCH(QString, march);
    ScriptedResponder r;
    QVERIFY(ApplyNumberCollision(db(), 2025, 3, oldNumber, newNumber, choice));
    QCOMPARE(numbers(db(), 2025, 3), march);
    QCOMPARE(numbers(db(), 2025, 4), QString::fromUtf8(kApril));
    QVERIFY(r.shown().isEmpty());
  }

  // The last of the swap's three moves is refused: the first two go back.
  void failedSwapLeavesNumbers() {
    {
      auto conn = jetdb::Connection::open(DbFilePath(db()), AccountSetDbPassword());
      char* error = nullptr;
      QCOMPARE(sqlite3_exec(conn->handle(),
                            "CREATE TRIGGER refuse_back BEFORE UPDATE OF pzh ON pzGL WHEN OLD.pzh < -1 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            nullptr, nullptr, &error),
               SQLITE_OK);
    }
    ScriptedResponder r;
    QVERIFY(!ApplyNumberCollision(db(), 2025, 3, 5, 2, CollisionSwap));
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().contains(QStringLiteral("refused")));
    QCOMPARE(numbers(db(), 2025, 3), QString::fromUtf8(kMarch));
  }

  void deleteVoucher() {
    ScriptedResponder r;
    QVERIFY(DeleteVoucherLines(db(), 2025, 3, 3));
    QCOMPARE(numbers(db(), 2025, 3), QStringLiteral("-1:M 0:Z 1:A 2:B 4:D 5:E"));
    QVERIFY(DeleteVoucherLines(db(), 2025, 3, 3));
    QCOMPARE(numbers(db(), 2025, 4), QString::fromUtf8(kApril));
  }

  void planAdd_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("insertAt");
    QTest::addColumn<int>("questions");
    QTest::newRow("free number") << 6 << 0 << "" << int(NumberStep::Write) << 0 << 0;
    QTest::newRow("taken, Yes") << 3 << 0 << "y" << int(NumberStep::Write) << 3 << 1;
    QTest::newRow("taken, No") << 3 << 0 << "n" << int(NumberStep::Stop) << 0 << 1;
    QTest::newRow("chosen by the new-voucher question") << 3 << 3 << "" << int(NumberStep::Write) << 3 << 0;
    QTest::newRow("chosen for another number") << 2 << 3 << "y" << int(NumberStep::Write) << 2 << 1;
  }
  void planAdd() {
    QFETCH(int, number);
    QFETCH(int, pending);
    QFETCH(QString, answers);
    QFETCH(int, step);
    QFETCH(int, insertAt);
    QFETCH(int, questions);
    ScriptedResponder r;
    for (const QChar a : answers) a == QLatin1Char('y') ? r.answerYes() : r.answerNo();
    LineGrid g{row(), row()};
    const NumberPlan p = PlanVoucherNumber(db(), EntryState::Add, {2025, 3, 1, number, 0}, {}, g, pending);
    QCOMPARE(int(p.step), step);
    QCOMPARE(p.insertAt, insertAt);
    QCOMPARE(r.shown().size(), questions);
    if (questions)
      QCOMPARE(r.last(),
               s("该凭证号（2025.3#") + QString::number(number) +
                   s("）已经存在！你可以：\n\n选择 Yes，则：插在原来的该号凭证的前面\n\n　　　　　　　并将"
                     "所有后续凭证号后移；\n\n选择 No ，则：重新输入凭证号再保存。"));
    QCOMPARE(numbers(db(), 2025, 3), QString::fromUtf8(kMarch));
  }

  // Voucher 5 of March 2025, day 5, one attachment, when modify began.
  void planModify_data() {
    QTest::addColumn<QList<int>>("header");  // year month day number fjs
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("allMarked");
    QTest::addColumn<QString>("message");
    QTest::newRow("to a taken number of another month")
        << QList<int>{2025, 4, 5, 1, 1} << false << int(NumberStep::Stop) << false
        << s("你要将2025年3月5号凭证改为：2025年4月1号，\r但目标凭证号已经存在，不允许更改！");
    QTest::newRow("to a taken number and the day")
        << QList<int>{2025, 3, 6, 2, 1} << false << int(NumberStep::Stop) << false
        << s("你要将2025年3月5号凭证改为：2号，\r但目标凭证号已经存在，不允许更改！\r注：\r若要对两号凭证进行"
             "互换、或"
             "前插，则：\r只能更改凭证号，不能更改任何其他内容才行！");
    QTest::newRow("to a taken number and a line")
        << QList<int>{2025, 3, 5, 2, 1} << true << int(NumberStep::Stop) << false
        << s("你要将2025年3月5号凭证改为：2号，\r但目标凭证号已经存在，不允许更改！\r注：\r若要对两号凭证进行"
             "互换、或"
             "前插，则：\r只能更改凭证号，不能更改任何其他内容才行！");
    QTest::newRow("to a taken number alone")
        << QList<int>{2025, 3, 5, 2, 1} << false << int(NumberStep::Collision) << false << QString();
    QTest::newRow("to a free number")
        << QList<int>{2025, 3, 5, 7, 1} << false << int(NumberStep::Write) << true << QString();
    QTest::newRow("to a free month") << QList<int>{2025, 6, 5, 5, 1} << false << int(NumberStep::Write)
                                     << true << QString();
    QTest::newRow("the attachments") << QList<int>{2025, 3, 5, 5, 2} << false << int(NumberStep::Write)
                                     << true << QString();
    QTest::newRow("a line only") << QList<int>{2025, 3, 5, 5, 1} << true << int(NumberStep::Write) << false
                                 << QString();
  }
  void planModify() {
    QFETCH(QList<int>, header);
    QFETCH(bool, marked);
    QFETCH(int, step);
    QFETCH(bool, allMarked);
    QFETCH(QString, message);
    ScriptedResponder r;
    LineGrid g{row(), row(), row()};
    if (marked) g[1][ColMark] = QStringLiteral("*");
    const NumberPlan p =
        PlanVoucherNumber(db(), EntryState::Modify, {header[0], header[1], header[2], header[3], header[4]},
                          {"2025", "3", "5", "5", "1"}, g, 0);
    QCOMPARE(int(p.step), step);
    QCOMPARE(r.shown(), message.isEmpty() ? QStringList() : QStringList{message});
    if (step == int(NumberStep::Write)) {
      QCOMPARE(g[1][ColMark] == QLatin1String("*"), allMarked || marked);
      QCOMPARE(g[2][ColMark] == QLatin1String("*"), allMarked);
    }
  }
};

QTEST_GUILESS_MAIN(TstPzSrNumbers)
#include "tst_pzsrnumbers.moc"
