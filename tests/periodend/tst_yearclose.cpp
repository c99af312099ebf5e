// A year closed month by month after the chart was changed the way a
// bookkeeper changes it, all through the windows: an account deleted, a
// first and a further sub-account added in the chart window, the data check,
// then the period end from January to December. Every income and expense
// account is carried, the next year opens without them, and a month that
// leaves one open is not called closed.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kChecked = s("数据已检查完毕，请看界面上的说明。");

QString notDone(const QString& month) {
  return s("期末处理没有全部完成：\r\r商贸：") + month + s("没有处理完毕。\r\r请看界面上的说明。");
}

// A sale booked by hand: the bank debited, the income account credited.
void sale(const QString& db, int month, const QString& account, int amount) {
  QVERIFY(ExecSqlBatch(
      db,
      {s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,%1,10,1,1,'销售','1002',2,%2,0,False,'张会计')")
           .arg(month)
           .arg(amount),
       s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,%1,10,1,2,'销售','%2',0,0,%3,False,'张会计')")
           .arg(month)
           .arg(account)
           .arg(amount)},
      {}, s("fixture failed")));
}

}  // namespace

class TstYearClose : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  // The income and expense accounts that next year opens with.
  QStringList openingProfitAndLoss() const {
    return column(m_db,
                  s("select y.kjdm as v from yeGL as y, kjkmGL as k where (y.kjdm=k.dm) and (y.[year]=2027) "
                    "and ((k.lb=3) or (k.lb=5)) order by y.kjdm"));
  }
  // What the month's automatic vouchers debit the account with, in cents.
  int carried(int month, const QString& account) const {
    const QStringList sum =
        column(m_db, s("select sum(jfJE) as v from pzGL where IsAuto=True and [month]=%1 and kjdm='%2'")
                         .arg(month)
                         .arg(account));
    return qRound(sum.value(0).toDouble() * 100);
  }
  // The carry-forwards that list the account.
  QStringList listing(const QString& account) const {
    return column(m_db, s("select h.zy0 as v from pzAutoMcGL2 as h, pzAutoDyGL2 as d where (h.bh=d.bh) and "
                          "(d.fromKjdm='%1') order by h.xh")
                            .arg(account));
  }
  QStringList paused() const {
    return column(m_db, s("select zy0 as v from pzAutoMcGL2 where iWhen=3 order by xh"));
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
  }
  void cleanup() { m_install.reset(); }

  // An unused seeded income account deleted: the question names the
  // carry-forwards that list it, their lines of it go with the account, the
  // data check has nothing to say of it, and January's sale reaches 本年利润.
  void deletedAccountLeavesTheRestCarried() {
    const QStringList pausedBefore = paused();
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5301010"));
    QCOMPARE(
        r.shown(),
        (QStringList{s("5301010 违约金收益\n\n确实要删除该科目吗？"),
                     s("5301010 违约金收益\n\n[基础设置－－期末自动生成凭证设置] 中以下结转项列有该科目：\n\n"
                       "【结转本期收入】\n【结转本期收入（借方余额）】\n\n"
                       "删除后，以上结转项中列有该科目的行将一并删除，其余各行照常结转。\n\n确实要删除吗？"),
                     s("删除成功！")}));
    QCOMPARE(listing(QStringLiteral("5301010")), QStringList());
    QCOMPARE(listing(QStringLiteral("5301009")),
             (QStringList{s("结转本期收入"), s("结转本期收入（借方余额）")}));
    sale(m_db, 1, QStringLiteral("5001"), 100);

    r.clear();
    const QStringList check = dataCheck(1);
    QCOMPARE(r.shown(), QStringList{kChecked});
    QCOMPARE(paused(), pausedBefore);
    QVERIFY2(check.filter(QStringLiteral("5301010")).isEmpty(), qPrintable(check.join(u'\n')));
    QVERIFY2(check.filter(s("☆已删除")).isEmpty(), qPrintable(check.join(u'\n')));

    r.clear();
    const QStringList memo = periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    QVERIFY2(memo.filter(QStringLiteral("5301010")).isEmpty(), qPrintable(memo.join(u'\n')));
    QCOMPARE(carried(1, QStringLiteral("5001")), 10000);
    QCOMPARE(bookMonth(s("商贸")), s("2027.1"));
    QCOMPARE(openingProfitAndLoss(), QStringList());
  }

  // An account gone from the chart with its lines left (the chart changed
  // outside the chart window) is skipped by the period end by name, without
  // the data check, and the rest carried.
  void periodEndSkipsAGoneAccount() {
    QVERIFY(ExecSql(m_db, QStringLiteral("DELETE * FROM kjkmGL WHERE dm='5301010'")));
    sale(m_db, 1, QStringLiteral("5001"), 100);
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    QCOMPARE(carried(1, QStringLiteral("5001")), 10000);
    QVERIFY(
        memo.contains(s("　△提示：自动凭证 [结转本期收入] 中的科目 5301010 在会计科目中已不存在，"
                        "本次结转跳过了这些行；")));
    QCOMPARE(listing(QStringLiteral("5301010")).size(), 2);
  }

  // A deletion that fails part way changes nothing: the account and its
  // carry-forwards' lines stay, with the database's error and no success.
  void failedDeletionKeepsTheLines() {
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, m_db));
      const bool planted = sqlite3_exec(c->handle(),
                                        "CREATE TRIGGER refuse BEFORE DELETE ON pzAutoDyGL2 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                        nullptr, nullptr, nullptr) == SQLITE_OK;
      CloseDbConnection(c, true);
      QVERIFY(planted);
    }
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5301010"));
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(
        r.last().startsWith(s("更新失败！原因如下：\n\n")) && r.last().contains(QStringLiteral("refused")),
        qPrintable(r.last()));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5301010'")), QStringList{"5301010"});
    QCOMPARE(listing(QStringLiteral("5301010")),
             (QStringList{s("结转本期收入"), s("结转本期收入（借方余额）")}));
  }

  // The first sub-account takes its parent's place in the definitions,
  // used or not: the income under it, or the receiving account 本年利润.
  void firstChildTakesTheParentsPlace_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("income");  // the account the sale is booked on
    QTest::newRow("income account") << "5001"
                                    << "5001001";
    QTest::newRow("receiving account") << "3103"
                                       << "5001";
  }
  void firstChildTakesTheParentsPlace() {
    QFETCH(QString, parent);
    QFETCH(QString, income);
    ScriptedResponder r;
    QCOMPARE(addChild(parent, s("甲")), parent + QStringLiteral("001"));
    QCOMPARE(r.shown(), QStringList{s("增加成功！")});
    // The parent is named nowhere any more.
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoMcGL2 where toKjdm='%1'").arg(parent)),
             QStringList{"0"});
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='%1'").arg(parent)),
             QStringList{"0"});
    sale(m_db, 1, income, 100);
    r.clear();
    const QStringList memo = periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    QCOMPARE(carried(1, income), 10000);
    QCOMPARE(openingProfitAndLoss(), QStringList());
    QCOMPARE(column(m_db, s("select kjdm as v from yeGL where [year]=2027 and kjdm like '3103%'")),
             QStringList());
  }

  // A further sub-account joins the carry-forwards that list its siblings.
  void furtherChildJoinsItsSiblings() {
    ScriptedResponder r;
    QCOMPARE(addChild(QStringLiteral("5001"), s("甲")), QStringLiteral("5001001"));
    QCOMPARE(addChild(QStringLiteral("5001"), s("乙")), QStringLiteral("5001002"));
    QCOMPARE(r.shown(), (QStringList{s("增加成功！"), s("增加成功！")}));
    QCOMPARE(listing(QStringLiteral("5001002")),
             (QStringList{s("结转本期收入"), s("结转本期收入（借方余额）")}));
    sale(m_db, 3, QStringLiteral("5001002"), 250);
    r.clear();
    const QStringList memo = periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    QCOMPARE(carried(3, QStringLiteral("5001002")), 25000);
    QCOMPARE(openingProfitAndLoss(), QStringList());
  }

  // Deleting an account a definition lists asks first, naming the
  // definitions: No keeps it and its lines; deleting an only child gives its place back
  // to the parent.
  void deletingAListedAccountAsks() {
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    deleteAccount(QStringLiteral("5051"));
    QCOMPARE(r.shown().size(), 2);
    QVERIFY(r.shown().at(1).contains(s("【结转本期收入】\n【结转本期收入（借方余额）】")));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5051'")), QStringList{"5051"});
    QCOMPARE(listing(QStringLiteral("5051")),
             (QStringList{s("结转本期收入"), s("结转本期收入（借方余额）")}));

    QCOMPARE(addChild(QStringLiteral("5001"), s("甲")), QStringLiteral("5001001"));
    r.clear();
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5001001"));
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(r.shown().at(1).endsWith(s("删除后，这些项中的该科目将改为其上级科目 5001。\n\n确实要删除吗？")),
             qPrintable(r.shown().at(1)));
    QCOMPARE(r.shown().at(2), s("删除成功！"));
    QCOMPARE(listing(QStringLiteral("5001")),
             (QStringList{s("结转本期收入"), s("结转本期收入（借方余额）")}));
  }

  // A month that leaves income open where the set closes it is not closed,
  // the accounts named; a set that closes at the year end only is told in
  // December alone.
  void openIncomeIsNamed_data() {
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("line");  // the account's memo line; none when closed
    const QString yearEnd = s("update pzAutoMcGL2 set iWhen=2 where (LB='2') and (iWhen=0)");
    const QString leftOut = s("delete * from pzAutoDyGL2 where fromKjdm='5001'");
    QTest::newRow("definition paused")
        << QStringList{s("update pzAutoMcGL2 set iWhen=3 where zy0 like '结转本期收入%'")} << 1
        << s("　　5001 主营业务收入　余额 100.00（列有它的结转定义[结转本期收入]已暂停）");
    QTest::newRow("account left out")
        << QStringList{leftOut} << 1 << s("　　5001 主营业务收入　余额 100.00（没有哪项结转定义列有它）");
    QTest::newRow("closed at the year end, January") << QStringList{yearEnd, leftOut} << 1 << QString();
    QTest::newRow("closed at the year end, December")
        << QStringList{yearEnd, leftOut} << 12
        << s("　　5001 主营业务收入　余额 100.00（没有哪项结转定义列有它）");
    QTest::newRow("carried at the year end") << QStringList{yearEnd} << 12 << QString();
  }
  void openIncomeIsNamed() {
    QFETCH(QStringList, change);
    QFETCH(int, month);
    QFETCH(QString, line);
    QVERIFY(ExecSqlBatch(m_db, change, {}, s("fixture failed")));
    QVERIFY(setBookMonth(s("商贸"), 2026, month));
    sale(m_db, month, QStringLiteral("5001"), 100);
    ScriptedResponder r;
    const QStringList memo = periodEnd(month, month);
    const QString ym = QStringLiteral("2026年%1月").arg(month);
    if (line.isEmpty()) {
      QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
      QVERIFY(memo.filter(s("仍有余额")).isEmpty());
      return;
    }
    QCOMPARE(r.shown(), QStringList{notDone(ym)});
    const qsizetype at = memo.indexOf(s("　▲错误：以下收入、费用科目") + ym + s("末仍有余额，没有结转："));
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.value(at + 1), line);
    QVERIFY(memo.contains(s("　▲错误：") + ym + s("的处理有错误(见上面的提示)，本月没有处理完毕。")));
  }
};

QTEST_MAIN(TstYearClose)
#include "tst_yearclose.moc"
