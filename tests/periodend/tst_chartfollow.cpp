// What a set stores that names an account follows a chart change made in
// the chart window, as the automatic-voucher definitions do: the fixed-asset
// and amortisation items and, in a government set, the budget rules. Each
// case closes its year through the period-end window: every income and
// expense account is carried, nothing is booked on a parent or on a code the
// chart no longer has, and the next year opens balanced without profit and
// loss.

#include <QTest>
#include <tuple>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "vouchers/BudgetEntries.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyZfkjzd_gen.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kAdded = s("增加成功！");
const QString kDeleted = s("删除成功！");

// A voucher typed in the month: amount debited to one account, credited to
// the other.
void book(const QString& db, int month, const QString& debit, const QString& credit, int amount) {
  const int pzh = column(db, s("select max(pzh) as v from pzGL where [year]=2026 and [month]=%1").arg(month))
                      .value(0)
                      .toInt() +
                  1;
  QStringList sql;
  int xh = 0;
  for (const auto& [account, jf, df] :
       {std::tuple<QString, int, int>{debit, amount, 0}, std::tuple<QString, int, int>{credit, 0, amount}}) {
    const QString sx = column(db, s("select sx as v from kjkmGL where dm='%1'").arg(account)).value(0);
    sql << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
             "(2026,%1,10,%2,%3,'业务','%4',%5,%6,%7,False,'张会计')")
               .arg(month)
               .arg(pzh)
               .arg(++xh)
               .arg(account, sx.isEmpty() ? QStringLiteral("0") : sx)
               .arg(jf)
               .arg(df);
  }
  QVERIFY(ExecSqlBatch(db, sql, {}, s("fixture failed")));
}

// 货车, bought for 10,000, depreciated 100 a month from January to the
// account, the shipped depreciation definition running.
QStringList assetPlants(const QString& account) {
  return {
      s("INSERT INTO fzkmGL (ID,bh,mc,sx,py,wb,dwmc,f_y1,f_m1,f_per_per,f_resi_v,f_kjdm,f_fzdm1) VALUES "
        "(41,13,'货车',0,'hc','wl','辆',2026,1,100,0,'%1',0)")
          .arg(account),
      s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) VALUES "
        "(2026,1,'1601',41,14,10000,10000,1,1)"),
      s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'3001',0,0,10000,10000)"),
      s("UPDATE pzAutoMcGL2 SET iWhen=0 WHERE LB='3'")};
}

// 装修费, 2,400 on 长期待摊费用, amortised 200 a month from January to the
// account, by an amortisation definition that runs before the carry-forwards.
QStringList amortPlants(const QString& account) {
  return {
      s("INSERT INTO fzkmGL (ID,bh,mc,sx,py,wb,f_no,f_lb,f_y1,f_m1,f_per_per,f_resi_v,f_kjdm,f_fzdm1,f_tmp,"
        "f_fzdm0) VALUES (51,9,'装修费',0,'zxf','uxx','1801','摊销类',2026,1,200,0,'%1',0,'1801',51)")
          .arg(account),
      s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'1801',51,9,2400,2400)"),
      s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'3001',0,0,2400,2400)"),
      s("INSERT INTO pzAutoMcGL2 (xh,bh,LB,zy0,iWhen) VALUES (2,11,'5','期末自动摊销或预提',0)")};
}

// The places a table row changes, and the chart changes.
enum Place { Definitions, AssetItems, AmortItems, BudgetRules };
enum Change { FirstUnderUsed, FirstUnderUnused, FurtherChild, OnlyChildDeleted };

}  // namespace

class TstChartFollow : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  bool makeSet(bool government) {
    m_install = std::make_unique<InstallFixture>();
    if (!m_install->isValid()) return false;
    m_db = government ? MakePeriodEndSetFrom(*m_install, GovSeedSetInput(s("事业单位")))
                      : MakePeriodEndSet(*m_install);
    return !m_db.isEmpty() && IniWriteString(IniFileName(), QStringLiteral("RunParams"),
                                             QStringLiteral("QM_multiMon"), QStringLiteral("1"));
  }

  // 2027's openings, "code amount" per account that holds one.
  QStringList openings() const {
    DbQuery q;
    QStringList out;
    if (!OpenQuery(q, m_db,
                   s("select kjdm, sum(ncJE) as je from yeGL where [year]=2027 group by kjdm order by kjdm")))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next()) {
      const double je = q->fieldByName(QStringLiteral("je")).asFloat();
      if (qRound64(je * 100) != 0)
        out << q->fieldByName(QStringLiteral("kjdm")).asString().trimmed() + u' ' +
                   QString::number(je, 'f', 2);
    }
    CloseQuery(q, true);
    return out;
  }
  // Income and expense (budget income and expenditure too) that 2027 opens with.
  QStringList openProfitAndLoss() const {
    return column(m_db, s("select y.kjdm as v from yeGL as y, kjkmGL as k where (y.kjdm=k.dm) and "
                          "(y.[year]=2027) and (k.lb in (3,5,13,15)) and (y.ncJE<>0) order by y.kjdm"));
  }
  // The openings' debit less credit, financial and budget accounts apart,
  // in cents; both 0 when they balance.
  QList<qint64> openingDifferences() const {
    DbQuery q;
    QList<qint64> out{0, 0};
    if (!OpenQuery(q, m_db,
                   s("select k.lb as lb, k.fx as fx, y.ncJE as je from yeGL as y, kjkmGL as k where "
                     "(y.kjdm=k.dm) and (y.[year]=2027)")))
      return {-1};
    for (q->first(); !q->eof(); q->next()) {
      const qint64 cents = qRound64(q->fieldByName(QStringLiteral("je")).asFloat() * 100);
      const int part = q->fieldByName(QStringLiteral("lb")).asInteger() > 6 ? 1 : 0;
      out[part] += q->fieldByName(QStringLiteral("fx")).asInteger() == 0 ? cents : -cents;
    }
    CloseQuery(q, true);
    return out;
  }
  // Voucher lines of 2026 and openings of 2027 on a code that is not a leaf
  // of the chart.
  QStringList offTheChart() const {
    return column(m_db, s("select distinct kjdm as v from pzGL where [year]=2026 and kjdm not in "
                          "(select dm from kjkmGL where mj=True)")) +
           column(m_db, s("select distinct kjdm as v from yeGL where [year]=2027 and ncJE<>0 and kjdm not in "
                          "(select dm from kjkmGL where mj=True)"));
  }

  // Runs the month's budget generation from voucher entry's 生成 button;
  // the messages it showed.
  QStringList generateBudgetLines(ScriptedResponder& r) {
    r.clear();
    TfrmPzSr w;
    showActive(w);
    typeInto(w.edtM, QStringLiteral("1"));
    QTest::keyClick(w.edtM, Qt::Key_Return);
    typeInto(w.edtPzh, QStringLiteral("1"));
    QTest::keyClick(w.edtPzh, Qt::Key_Return);
    onModal<TfrmZfkjzd_genYSFL>(&w, [](TfrmZfkjzd_genYSFL* d) {
      QAbstractButton* month = d->rdoGrp1->button(1);
      QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(8, month->height() / 2));
      QTest::mouseClick(d->btnYES, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnGenYsFL, Qt::LeftButton);
    return r.shown();
  }
  QStringList budgetLines() const {
    DbQuery q;
    QStringList out;
    if (!OpenQuery(q, m_db, s("select kjdm, jfJE, dfJE from pzGL where bz='ys_auto' order by XhInPzh, id")))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next())
      out << q->fieldByName(QStringLiteral("kjdm")).asString().trimmed() + u' ' +
                 QString::number(q->fieldByName(QStringLiteral("jfJE")).asFloat(), 'f', 2) + u' ' +
                 QString::number(q->fieldByName(QStringLiteral("dfJE")).asFloat(), 'f', 2);
    CloseQuery(q, true);
    return out;
  }

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
  }
  void cleanup() { m_install.reset(); }

  // A fresh system-51 set whose depreciation (or amortisation) is charged to
  // a leaf given a first sub-account before January or after it: every
  // generated line lands on the sub-account, the carry-forward takes it,
  // and 2027 opens with the year's loss in 未分配利润 and nothing on the
  // expense accounts.
  void chargeFollowsASplit_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("closedBefore");  // months closed before the split
    QTest::addColumn<QStringList>("expected");
    const QStringList depreciated{"1002 1000.00", "1601 10000.00", "1602 1200.00", "3001 10000.00",
                                  "3104005 -200.00"};
    QTest::newRow("depreciation, split first") << assetPlants("5602003") << "5602003" << 0 << depreciated;
    QTest::newRow("depreciation, split after January")
        << assetPlants("5602003") << "5602003" << 1 << depreciated;
    QTest::newRow("amortisation, split first")
        << amortPlants("5602011") << "5602011" << 0
        << QStringList{"1002 1000.00", "3001 2400.00", "3104005 -1400.00"};
  }
  void chargeFollowsASplit() {
    QFETCH(QStringList, plants);
    QFETCH(QString, parent);
    QFETCH(int, closedBefore);
    QFETCH(QStringList, expected);
    QVERIFY(makeSet(false));
    QVERIFY(ExecSqlBatch(m_db, plants, {}, s("fixture failed")));
    book(m_db, 1, QStringLiteral("1002"), QStringLiteral("5001"), 1000);
    ScriptedResponder r;
    if (closedBefore > 0) {
      const QStringList memo = periodEnd(1, closedBefore);
      QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    }
    r.clear();
    const QString child = parent + QStringLiteral("001");
    QCOMPARE(addChild(parent, s("车辆")), child);
    QCOMPARE(r.shown(), QStringList{kAdded});
    r.clear();
    const QStringList memo = periodEnd(closedBefore + 1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QCOMPARE(column(m_db, s("select distinct kjdm as v from pzGL where jfJE<>0 and kjdm like '5602%'")),
             QStringList{child});
    QCOMPARE(openings(), expected);
    QCOMPARE(offTheChart(), QStringList());
  }

  // Deleting an account the items name asks first, naming them by place; No
  // keeps the account; deleting an only child gives its place in the items
  // back to the parent. An item left naming a gone code is reported by the
  // data check, the item named.
  void deletionAsksNamingTheItems() {
    QVERIFY(makeSet(false));
    QVERIFY(ExecSqlBatch(m_db, assetPlants("5602003") + amortPlants("5602011"), {}, s("fixture failed")));
    const QString assets = s("[会计科目与辅助科目设置－－其他快捷－－批量录入固定资产的基本信息]");
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    deleteAccount(QStringLiteral("5602003"));
    QCOMPARE(r.shown(),
             (QStringList{s("5602003 折旧费\n\n确实要删除该科目吗？"),
                          s("5602003 折旧费\n\n") + assets +
                              s(" 中以下固定资产用到了该科目：\n\n【货车】\n\n"
                                "[基础设置－－期末自动生成凭证设置] 中以下结转项列有该科目：\n\n"
                                "【结转本期成本费用】\n【结转本期成本费用（贷方余额）】\n\n"
                                "删除后，这些项中用到该科目的地方将不再起作用，\n须到 ") +
                              assets +
                              s(" 中改正。\n以上结转项中列有该科目的行将一并删除，其余各行照常结转。\n\n"
                                "确实要删除吗？")}));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5602003'")), QStringList{"5602003"});
    QCOMPARE(column(m_db, s("select f_kjdm as v from fzkmGL where ID=41")), QStringList{"5602003"});

    r.clear();
    QCOMPARE(addChild(QStringLiteral("5602011"), s("装修")), QStringLiteral("5602011001"));
    QCOMPARE(column(m_db, s("select f_kjdm as v from fzkmGL where ID=51")), QStringList{"5602011001"});
    r.clear();
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5602011001"));
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(r.shown().at(1).endsWith(
                 s("\n[会计科目与辅助科目设置－－其他快捷－－批量录入摊销或预提项目的基本信息] "
                   "中以下摊销或预提项目用到了该科目：\n\n【装修费】\n\n"
                   "删除后，这些项中的该科目将改为其上级科目 5602011。\n\n确实要删除吗？")),
             qPrintable(r.shown().at(1)));
    QCOMPARE(r.shown().at(2), kDeleted);
    QCOMPARE(column(m_db, s("select f_kjdm as v from fzkmGL where ID=51")), QStringList{"5602011"});

    r.clear();
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5602003"));
    QCOMPARE(r.last(), kDeleted);
    r.clear();
    const QStringList check = dataCheck(1);
    const qsizetype at = check.indexOf(s("　　固定资产：货车"));
    QVERIFY2(at > 0, qPrintable(check.join(u'\n')));
    QCOMPARE(check.value(at + 1), s("　　其[折旧计入的会计科目]为：5602003，该科目在会计科目中已不存在，"));
  }

  // A fresh system-41 set: 日常公用经费 gets a first sub-account, and the
  // month's budget lines of a quota received land on it; the year closes
  // with no budget income left open.
  void budgetLinesFollowASplit() {
    QVERIFY(makeSet(true));
    ScriptedResponder r;
    QCOMPARE(addChild(QStringLiteral("60010102"), s("办公经费")), QStringLiteral("6001010201"));
    QCOMPARE(r.shown(), QStringList{kAdded});
    book(m_db, 1, QStringLiteral("1011"), QStringLiteral("400101"), 100);
    QCOMPARE(generateBudgetLines(r), QStringList{s("2026年1月共生成了预算分录数为：1")});
    QCOMPARE(budgetLines(), (QStringList{"800101 100.00 0.00", "6001010201 0.00 100.00"}));
    r.clear();
    const QStringList memo = periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QCOMPARE(openProfitAndLoss(), QStringList());
    QCOMPARE(openingDifferences(), (QList<qint64>{0, 0}));
    QCOMPARE(offTheChart(), QStringList());
  }

  // Each chart change against each place that names an account, then the
  // year: what the place generates lands on the account that took the
  // place, every income and expense account is carried, and 2027 opens
  // balanced, without profit and loss, with the year's result in
  // 未分配利润 (system 51).
  void aYearAfterAChartChange_data() {
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("change");
    const char* const places[] = {"definitions", "asset items", "amortisation items", "budget rules"};
    const char* const changes[] = {"first sub-account under a used account",
                                   "first sub-account under an unused account", "further sub-account",
                                   "only child deleted"};
    for (int p = Definitions; p <= BudgetRules; ++p)
      for (int c = FirstUnderUsed; c <= OnlyChildDeleted; ++c)
        QTest::newRow(
            qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(places[p]), QLatin1String(changes[c]))))
            << p << c;
  }
  void aYearAfterAChartChange() {
    QFETCH(int, place);
    QFETCH(int, change);
    const bool government = place == BudgetRules;
    QVERIFY(makeSet(government));
    const QString parent = QStringList{"5001", "5602003", "5602011", "60010102"}.at(place);
    const QString suffix = government ? QStringLiteral("01") : QStringLiteral("001");
    if (place == AssetItems) QVERIFY(ExecSqlBatch(m_db, assetPlants(parent), {}, s("fixture failed")));
    if (place == AmortItems) QVERIFY(ExecSqlBatch(m_db, amortPlants(parent), {}, s("fixture failed")));

    // Used: 50 booked on the parent's own side in January, before the change.
    const bool income = place == Definitions || place == BudgetRules;
    const QString counter = government ? QStringLiteral("800101") : QStringLiteral("1002");
    if (change == FirstUnderUsed) {
      if (income)
        book(m_db, 1, counter, parent, 50);
      else
        book(m_db, 1, parent, counter, 50);
    }
    ScriptedResponder r;
    const QString first = parent + suffix;
    QCOMPARE(addChild(parent, s("甲")), first);
    QString target = first;
    if (change == FurtherChild) {
      const QString second = parent + (government ? QStringLiteral("02") : QStringLiteral("002"));
      QCOMPARE(addChild(parent, s("乙")), second);
      if (place == Definitions) target = second;  // a sale is booked on it
    }
    QCOMPARE(r.shown(), QStringList(change == FurtherChild ? 2 : 1, kAdded));
    if (change == OnlyChildDeleted) {
      // The place names the child, as after the user chose it there.
      const QString at =
          QStringList{"pzAutoDyGL2 SET fromKjdm='%1' WHERE fromKjdm='%2'",
                      "fzkmGL SET f_kjdm='%1' WHERE f_kjdm='%2'", "fzkmGL SET f_kjdm='%1' WHERE f_kjdm='%2'",
                      "pz2pzDyGL SET kjdm2='%1' WHERE kjdm2='%2'"}
              .at(place);
      QVERIFY(ExecSql(m_db, QStringLiteral("UPDATE ") + at.arg(first, parent)));
      r.clear();
      r.answerYes();
      r.answerYes();
      deleteAccount(first);
      QCOMPARE(r.shown().size(), 3);
      const QString asked = r.shown().at(1);
      const QString names = QStringList{s("[基础设置－－期末自动生成凭证设置] 中以下各项用到了该科目："),
                                        s("中以下固定资产用到了该科目：\n\n【货车】\n"),
                                        s("中以下摊销或预提项目用到了该科目：\n\n【装修费】\n"),
                                        s("[凭证输入－－设置规则] 中以下匹配规则用到了该科目：")}
                                .at(place);
      QVERIFY2(asked.contains(names) && asked.endsWith(s("删除后，这些项中的该科目将改为其上级科目 ") +
                                                       parent + s("。\n\n确实要删除吗？")),
               qPrintable(asked));
      QCOMPARE(r.last(), kDeleted);
      target = parent;
    }

    if (place == Definitions) book(m_db, 3, QStringLiteral("1002"), target, 1000);
    if (government) {
      book(m_db, 1, QStringLiteral("1011"), QStringLiteral("400101"), 100);
      QVERIFY(GenerateBudgetEntriesMonth(m_db, QStringLiteral("2026"), QStringLiteral("1"), false) > 0);
    }
    r.clear();
    const QStringList memo = periodEnd(1, 12);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));

    // Where the place's generated lines landed.
    const QString generated =
        government ? QStringLiteral("bz='ys_auto'") : QStringLiteral("IsAuto=True and jfJE<>0");
    QCOMPARE(
        column(m_db,
               s("select distinct kjdm as v from pzGL where %1 and kjdm like '%2%'").arg(generated, parent)),
        QStringList{target});
    QCOMPARE(openProfitAndLoss(), QStringList());
    QCOMPARE(openingDifferences(), (QList<qint64>{0, 0}));
    QCOMPARE(offTheChart(), QStringList());
    if (government) return;
    const int used = change == FirstUnderUsed ? 50 : 0;
    const int result = QList<int>{1000 + used, -1200 - used, -2400 - used}.at(place);
    QCOMPARE(column(m_db, s("select sum(ncJE) as v from yeGL where [year]=2027 and kjdm='3104005'"))
                 .value(0)
                 .toDouble(),
             double(result));
  }
};

QTEST_MAIN(TstChartFollow)
#include "tst_chartfollow.moc"
