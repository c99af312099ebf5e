// The period end through its window on sets whose stored items or
// definitions name an account that is no leaf of the chart, and on income
// and expense left where no running carry-forward takes it: nothing is
// written on a parent or a missing code, the account and the item are named
// with a ▲, and such a month is never called closed.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "periodend/AutoPzShared.h"
#include "periodend/AutoVoucherDefs.h"
#include "periodend/widgets/MyJcAutoPz_set.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "platform/db/Connection.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/periodend/PeriodEndSteps.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

using namespace periodsteps;

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kChecked = s("数据已检查完毕，请看界面上的说明。");

QString notDone(const QString& set, int month) {
  return s("期末处理没有全部完成：\r\r") + set + s("：2026年") + QString::number(month) +
         s("月没有处理完毕。\r\r请看界面上的说明。");
}

// A voucher typed by hand: debit one account, credit another.
QString voucher(int month, int pzh, const QString& debit, const QString& credit, const QString& amount) {
  return s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto,zdRen) VALUES "
           "(2026,%1,10,%2,1,'业务','%3',%5,0,False,'张会计');"
           "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto,zdRen) VALUES "
           "(2026,%1,10,%2,2,'业务','%4',0,%5,False,'张会计')")
      .arg(month)
      .arg(pzh)
      .arg(debit, credit, amount);
}

bool run(const QString& db, const QString& statements) {
  QStringList list;
  for (const QString& st : statements.split(u';', Qt::SkipEmptyParts)) list << st.trimmed();
  return ExecSqlBatch(db, list, {}, s("fixture failed"));
}

// Sets a stored definition to 暂停 in its editor and saves it.
QString pauseInEditor(const QString& db, const QString& name) {
  const QString path = DbFilePath(db);
  SelectDbPassword(path);
  bool found = false;
  for (const AutoVoucherHead& h : ReadAutoVoucherDefinitions(jetdb::Connection::open(path, DbPassword)).heads)
    if (h.zy0 == name) {
      AutoPzCurrent = h;
      found = true;
    }
  if (!found) return QStringLiteral("no such definition");
  AutoPzDbName = db;
  TfrmJcAutoPz_set w;
  PrepareAutoPzEditor(w, false);
  w.show();
  QApplication::setActiveWindow(&w);
  if (!QTest::qWaitForWindowActive(&w)) return QStringLiteral("editor not active");
  QRadioButton* paused = w.rdoGrpWhen->button(3);
  QTest::mouseClick(paused, Qt::LeftButton, {}, QPoint(8, paused->height() / 2));
  ScriptedResponder r;
  QTest::mouseClick(w.btnSave, Qt::LeftButton);
  return r.shown().join(u'|');
}

// A computer at 100 a month and a renovation item at 200 a month, each
// charged to the account given; the depreciation and amortisation
// definitions running.
QString items(const QString& depreciation, const QString& amortisation) {
  return s("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, dwmc, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, "
           "f_fzdm1) "
           "VALUES (42, 13, '电脑', 0, 'dn', 'jy', '台', 2026, 1, 100, 0, '%1', 0);"
           "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) VALUES "
           "(2026, 1, '1601', 42, 14, 6000, 6000, 1, 1);"
           "INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, "
           "f_fzdm1, f_tmp, f_fzdm0) VALUES (51, 9, '装修费', 0, 'zxf', 'uxx', '1801', '摊销类', 2026, 1, "
           "200, 0, "
           "'%2', 0, '1801', 51);"
           "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2026, 1, '1801', 51, 9, "
           "2400, 2400);"
           "UPDATE pzAutoMcGL2 SET iWhen=0 WHERE LB='3';"
           "INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, iWhen) VALUES (0, 90, '5', '期末自动摊销或预提', 0)")
      .arg(depreciation, amortisation);
}

}  // namespace

class TstGeneratedLeaves : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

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

  // An item whose charge account is a parent or gone: its voucher is not
  // written, the account and the item are named, and the month stays open;
  // the other item's voucher is written.
  void itemOnAnUnfitAccount_data() {
    QTest::addColumn<QString>("depreciation");
    QTest::addColumn<QString>("amortisation");
    QTest::addColumn<QString>("refused");  // the definition not written
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("written");  // the other item's expense account
    QTest::newRow("depreciation on a parent")
        << "5602"
        << "5602011" << s("期末自动计提固定资产折旧")
        << s("　　科目 5602 不是末级科目，不能在其上记账（固定资产 电脑 的折旧费科目）；") << "5602011";
    QTest::newRow("depreciation on a gone code")
        << "5602099"
        << "5602011" << s("期末自动计提固定资产折旧")
        << s("　　科目 5602099 在会计科目中不存在，不能在其上记账（固定资产 电脑 的折旧费科目）；")
        << "5602011";
    QTest::newRow("amortisation on a parent")
        << "5602003"
        << "5602" << s("期末自动摊销长期待摊费用项目")
        << s("　　科目 5602 不是末级科目，不能在其上记账（摊销或预提项目 装修费 的借方科目）；") << "5602003";
    QTest::newRow("amortisation on a gone code")
        << "5602003"
        << "5602098" << s("期末自动摊销长期待摊费用项目")
        << s("　　科目 5602098 在会计科目中不存在，不能在其上记账（摊销或预提项目 装修费 的借方科目）；")
        << "5602003";
  }
  void itemOnAnUnfitAccount() {
    QFETCH(QString, depreciation);
    QFETCH(QString, amortisation);
    QFETCH(QString, refused);
    QFETCH(QString, line);
    QFETCH(QString, written);
    QVERIFY(run(m_db, items(depreciation, amortisation) + u';' + voucher(1, 1, "1002", "5001", "5000")));
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1);
    QVERIFY2(r.shown() == QStringList{notDone(s("商贸"), 1)}, qPrintable(memo.join(u'\n')));
    const qsizetype at = memo.indexOf(s("　　[") + refused + s("] 没有生成凭证，因为："));
    QVERIFY2(at > 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.value(at - 1), s("　▲错误："));
    QCOMPARE(memo.value(at + 1), line);
    // Nothing on the unfit codes; the other item is charged as set.
    QCOMPARE(column(m_db, s("select count(*) as v from pzGL where IsAuto=True and kjdm in ('%1','%2')")
                              .arg(depreciation == written ? QString() : depreciation,
                                   amortisation == written ? QString() : amortisation)),
             QStringList{"0"});
    const QStringList charged =
        column(m_db, s("select sum(jfJE) as v from pzGL where IsAuto=True and kjdm='%1'").arg(written));
    QCOMPARE(charged.value(0).toDouble(), written == QStringLiteral("5602011") ? 200.0 : 100.0);
    QCOMPARE(bookMonth(s("商贸")), s("2026.1"));
  }

  // Income and expense left where no running carry-forward takes it is
  // named, whatever the reason, and the month is not closed.
  void openBalanceIsFound_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("line");
    // The income carry-forward paused, its twin for a debit balance running:
    // the twin does not take a credit balance.
    QTest::newRow("paused, its twin running")
        << s("UPDATE pzAutoMcGL2 SET iWhen=3 WHERE zy0='结转本期收入';") +
               voucher(12, 1, "1002", "5001", "1950000")
        << 12 << s("　　5001 主营业务收入　余额 1,950,000.00（列有它的结转定义[结转本期收入]已暂停）");
    QTest::newRow("expense paused, its twin running")
        << s("UPDATE pzAutoMcGL2 SET iWhen=3 WHERE zy0='结转本期成本费用';") +
               voucher(12, 1, "5602005", "1002", "5600")
        << 12 << s("　　5602005 办公费　余额 5,600.00（列有它的结转定义[结转本期成本费用]已暂停）");
    QTest::newRow("balance on a parent")
        << voucher(12, 1, "5602", "1002", "300") << 12
        << s("　　5602 管理费用　余额 300.00（它不是末级科目，结转不取上级科目的余额）");
    QTest::newRow("parent in a month the set closes")
        << voucher(3, 1, "5602", "1002", "300") << 3
        << s("　　5602 管理费用　余额 300.00（它不是末级科目，结转不取上级科目的余额）");
  }
  void openBalanceIsFound() {
    QFETCH(QString, change);
    QFETCH(int, month);
    QFETCH(QString, line);
    QVERIFY(run(m_db, change));
    QVERIFY(setBookMonth(s("商贸"), 2026, month));
    ScriptedResponder r;
    const QStringList memo = periodEnd(month, month);
    QVERIFY2(r.shown() == QStringList{notDone(s("商贸"), month)}, qPrintable(memo.join(u'\n')));
    const qsizetype at = memo.indexOf(s("　▲错误：以下收入、费用科目2026年") + QString::number(month) +
                                      s("月末仍有余额，没有结转："));
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.value(at + 1), line);
  }

  // 本年利润 deleted: the data check pauses every carry-forward into it, and
  // each month they would have run still tells the income left open.
  void pausedByTheDataCheckKeepsItsMonths() {
    QVERIFY(run(m_db, s("DELETE FROM kjkmGL WHERE dm='3103';") + voucher(3, 1, "1002", "5001", "100")));
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    ScriptedResponder r;
    dataCheck(3);
    QCOMPARE(r.shown(), QStringList{kChecked});
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoMcGL2 where LB='2' and iWhen=3 and km_dj=1")),
             QStringList{"4"});
    r.clear();
    const QStringList memo = periodEnd(3, 3);
    QVERIFY2(r.shown() == QStringList{notDone(s("商贸"), 3)}, qPrintable(memo.join(u'\n')));
    QVERIFY(memo.contains(s("　　5001 主营业务收入　余额 100.00（列有它的结转定义[结转本期收入]已暂停）")));
  }

  // The user pauses every monthly carry-forward in the editor: the months
  // they would have run still tell the income left open.
  void pausedByTheUserKeepsItsMonths() {
    const QStringList monthly{s("结转本期收入"), s("结转本期收入（借方余额）"), s("结转本期成本费用"),
                              s("结转本期成本费用（贷方余额）")};
    for (const QString& name : monthly) QCOMPARE(pauseInEditor(m_db, name), s("保存成功！"));
    QCOMPARE(column(m_db, s("select km_dj as v from pzAutoMcGL2 where LB='2' and iWhen=3 order by xh")),
             (QStringList{"1", "1", "1", "1"}));
    QVERIFY(run(m_db, voucher(3, 1, "1002", "5001", "100")));
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    ScriptedResponder r;
    const QStringList memo = periodEnd(3, 3);
    QVERIFY2(r.shown() == QStringList{notDone(s("商贸"), 3)}, qPrintable(memo.join(u'\n')));
    QVERIFY(memo.contains(s("　　5001 主营业务收入　余额 100.00（列有它的结转定义[结转本期收入]已暂停）")));
  }

  // A government set: a budget line left on a parent budget income account
  // is found at the year end.
  void budgetIncomeOnAParent() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    const QString db = MakeGovSeedSet(s("政府"));
    QVERIFY(!db.isEmpty());
    QVERIFY(run(db, s("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES "
                      "('6001010201', '甲', 4, True, 13, 1, 0, False);"
                      "UPDATE kjkmGL SET mj=False WHERE dm='60010102';"
                      "UPDATE pzAutoDyGL2 SET fromKjdm='6001010201' WHERE fromKjdm='60010102';") +
                        voucher(12, 1, "1011", "400101", "100") + u';' +
                        voucher(12, 1, "800101", "60010102", "100")));
    QVERIFY(run(db, s("UPDATE pzGL SET XhinPzh=XhinPzh+2 WHERE kjdm in ('800101','60010102')")));
    QVERIFY(setBookMonth(s("政府"), 2026, 12));
    ScriptedResponder r;
    const QStringList memo = periodEnd(12, 12);
    QVERIFY2(r.shown() == QStringList{notDone(s("政府"), 12)}, qPrintable(memo.join(u'\n')));
    QVERIFY2(
        memo.contains(s("　　60010102 日常公用经费　余额 100.00（它不是末级科目，结转不取上级科目的余额）")),
        qPrintable(memo.join(u'\n')));
  }
};

QTEST_MAIN(TstGeneratedLeaves)
#include "tst_generatedleaves.moc"
