// Copying and moving vouchers between months and sets: the duplicate-number
// policies (a target month 1..7 and a source 3..9 under each), item mapping,
// the account check, the rights within one set, the day of a shorter month,
// and a failure halfway leaving the target month as it was.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyRights.h"
#include "tests/support/InstallFixture.h"
#include "tests/vouchers/VoucherToolsFixture.h"
#include "vouchers/PzCopyVouchers.h"

using namespace tools;

class TstPzCopyVouchers : public QObject {
  Q_OBJECT

  std::unique_ptr<VoucherToolsFixture> m_fx;

  pzcopy::CopyParams params(int mode, int policy, bool move = false) const {
    pzcopy::CopyParams p;
    p.mode = mode;
    p.sourceDb = mode == 3 ? m_fx->target : m_fx->source;
    p.targetDb = m_fx->target;
    p.sourceYear = 2026;
    p.sourceMonth = 3;
    p.firstNumber = 3;
    p.lastNumber = 9;
    p.targetYear = 2026;
    p.targetMonth = 1;
    p.policy = policy;
    p.move = move;
    return p;
  }

  void seed(int mode) {
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 7, 1, 2), {}, QStringLiteral("seed failed")));
    if (mode == 3)
      QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 3, 3, 9, 2, 1), {}, QStringLiteral("seed failed")));
    else
      QVERIFY(ExecSqlBatch(m_fx->source, Vouchers(2026, 3, 3, 9, 5, 7), {}, QStringLiteral("seed failed")));
  }

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<VoucherToolsFixture>();
    QVERIFY(m_fx->isValid());
  }
  void init() { QVERIFY(m_fx->restore()); }
  void cleanupTestCase() { m_fx.reset(); }

  void policies_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("january");
    QTest::addColumn<QStringList>("march");
    for (int mode : {2, 3}) {
      for (bool move : {false, true}) {
        if (move && mode != 3) continue;
        const QByteArray tag = "mode " + QByteArray::number(mode) + (move ? " move" : " copy");
        const QStringList marchLeft = mode == 3 ? (move ? QStringList() : Range(3, 9)) : QStringList();
        QTest::newRow(QByteArray(tag + ", copy nothing").constData())
            << mode << 0 << move << int(pzcopy::CopyOutcome::Refused) << 0 << Range(1, 7)
            << (mode == 3 ? Range(3, 9) : QStringList());
        QTest::newRow(QByteArray(tag + ", skip duplicates").constData())
            << mode << 1 << move << int(pzcopy::CopyOutcome::Copied) << 2 << Range(1, 9)
            << (mode == 3 ? (move ? Range(3, 7) : Range(3, 9)) : QStringList());
        // 3..7 collide and take 8..12; 8 and 9 then collide with numbers of
        // the same run and take 13 and 14.
        QTest::newRow(QByteArray(tag + ", to the end").constData())
            << mode << 2 << move << int(pzcopy::CopyOutcome::Copied) << 7 << Range(1, 14) << marchLeft;
      }
    }
  }
  void policies() {
    QFETCH(int, mode);
    QFETCH(int, policy);
    QFETCH(bool, move);
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QStringList, january);
    QFETCH(QStringList, march);
    seed(mode);
    const pzcopy::CopyOutcome out = pzcopy::CopyVouchers(params(mode, policy, move));
    QCOMPARE(int(out.kind), kind);
    QCOMPARE(out.count, count);
    if (kind == pzcopy::CopyOutcome::Refused)
      QCOMPARE(out.message, u("存在重号的凭证：3，全部凭证都没有被复制"));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), january);
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 3), march);
    if (mode != 3) QCOMPARE(MonthNumbers(m_fx->source, 2026, 3), Range(3, 9));
  }

  // Copied lines are ordinary vouchers of the target with their items mapped
  // by class and name; the preparer, signatures, line order and amounts stay.
  void copiedLines() {
    seed(2);
    QVERIFY(ExecSqlBatch(m_fx->source,
                         {QStringLiteral("UPDATE pzGL SET IsAuto=-1 WHERE pzh=8"),
                          QStringLiteral("UPDATE pzGL SET fzdm1=6 WHERE pzh=9 and fzdm1=5")},
                         {}, {}));
    QCOMPARE(int(pzcopy::CopyVouchers(params(2, 1)).kind), int(pzcopy::CopyOutcome::Copied));
    // 乙公司 exists in the target as item 2; 丙公司 is added; 丁公司 is only a
    // counterpart item and is not.
    QCOMPARE(
        QueryRowsOf(m_fx->target, QStringLiteral("select bh, mc, py from fzkmGL order by id"), "bh mc py"),
        (QStringList{u("7|甲公司|"), u("7|乙公司|"), u("7|丙公司|bgs")}));
    QCOMPARE(
        QueryRowsOf(
            m_fx->target,
            QStringLiteral("select pzh, day, XhInPzh, kjdm, fzdm1, fzdm2, jfJE, dfJE, zdRen, shRen, "
                           "IsAuto, pzh2, bz from pzGL where month=1 and pzh>=8 order by pzh, XhInPzh"),
            "pzh day XhInPzh kjdm fzdm1 fzdm2 jfJE dfJE zdRen shRen IsAuto pzh2 bz"),
        (QStringList{
            u("8|18|1|1122|2|0|800|0|张三|李四|False|0|-"), u("8|18|2|5001|0|0|0|800|张三|李四|False|0|-"),
            u("9|19|1|1122|3|0|900|0|张三|李四|False|0|-"), u("9|19|2|5001|0|0|0|900|张三|李四|False|0|-")}));
  }

  // A line dated the 31st copied or moved into a 30-day month gets day 30.
  void dayOfShorterMonth_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
  }
  void dayOfShorterMonth() {
    QFETCH(bool, move);
    QVERIFY(ExecSqlBatch(m_fx->target, Voucher(2026, 3, 31, 3, 1, 0), {}, {}));
    pzcopy::CopyParams p = params(3, 0, move);
    p.targetMonth = 4;
    QCOMPARE(pzcopy::CopyVouchers(p).count, 1);
    QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select day from pzGL where month=4"), "day"),
             (QStringList{"30", "30"}));
  }

  // Mode 2 on the set itself copies within the set, items remapped by name.
  void mode2OnItself() {
    QVERIFY(ExecSqlBatch(m_fx->target, Voucher(2026, 3, 5, 3, 2, 1), {}, {}));
    pzcopy::CopyParams p = params(2, 0);
    p.sourceDb = m_fx->target;
    QVERIFY(pzcopy::SameDatabase(p.sourceDb, SysDataDir + m_fx->target));
    QCOMPARE(pzcopy::CopyVouchers(p).count, 1);
    QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select fzdm1, fzdm2 from pzGL where month=1"),
                         "fzdm1 fzdm2"),
             (QStringList{"2|1", "0|0"}));
  }

  void accountCheck_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("all present") << QString() << QString();
    QTest::newRow("missing account") << "UPDATE pzGL SET kjdm='5009' WHERE kjdm='5001'"
                                     << u("要复制的凭证里面会计科目代码：5009\r在目标账套里面不存在该科目！\r"
                                          "请先在【甲账套】里面补充该科目后再复制。");
    QTest::newRow("other attribute")
        << "UPDATE pzGL SET kjsx=6 WHERE kjdm='1122'"
        << u("要复制的凭证里面会计科目代码：1122 "
             "的属性为：部门\r但在【甲账套】里属性为：单位\r两者不一样，无法复制！");
  }
  void accountCheck() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    seed(2);
    if (!change.isEmpty()) QVERIFY(ExecSqlBatch(m_fx->source, {change}, {}, {}));
    QCOMPARE(pzcopy::CheckSourceAccounts(params(2, 0), u("甲账套")), message);
  }

  // Within one set: the add right of the target month, and for a move the
  // delete right of each source voucher by its preparer and month.
  void rights_data() {
    QTest::addColumn<int>("targetMonth");
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("bookMonth");
    QTest::addColumn<QList<int>>("rights");
    QTest::newRow("copy into an open month") << 1 << false << 1 << QList<int>{52};
    QTest::newRow("copy into a closed month") << 1 << false << 2 << QList<int>{53};
    QTest::newRow("move from an open month") << 4 << true << 1 << QList<int>{52, 54, 56};
    QTest::newRow("move from a closed month") << 4 << true << 4 << QList<int>{52, 55, 57};
  }
  void rights() {
    QFETCH(int, targetMonth);
    QFETCH(bool, move);
    QFETCH(int, bookMonth);
    QFETCH(QList<int>, rights);
    QStringList rows = Voucher(2026, 3, 5, 3, 1, 0, u("王五"));
    rows << Voucher(2026, 3, 5, 4, 1, 0, u("张三"));
    QVERIFY(ExecSqlBatch(m_fx->target, rows, {}, {}));
    pzcopy::CopyParams p = params(3, 2, move);
    p.targetMonth = targetMonth;
    QCOMPARE(pzcopy::CopyRightsNeeded(p, 2026, bookMonth, u("王五")), rights);
  }

  // A write refused halfway undoes the whole copy: items and lines.
  void failureLeavesTheMonth_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("move");
    QTest::newRow("copy from another set") << 2 << false;
    QTest::newRow("move within the set") << 3 << true;
  }
  void failureLeavesTheMonth() {
    QFETCH(int, mode);
    QFETCH(bool, move);
    seed(mode);
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, m_fx->target));
      const char* trigger = move ? "CREATE TRIGGER refuse BEFORE UPDATE ON pzGL WHEN NEW.pzh = 13 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"
                                 : "CREATE TRIGGER refuse BEFORE INSERT ON pzGL WHEN NEW.pzh = 13 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by test'); END";
      QCOMPARE(sqlite3_exec(c->handle(), trigger, nullptr, nullptr, nullptr), SQLITE_OK);
      CloseDbConnection(c, true);
    }
    const QStringList items = QueryRowsOf(m_fx->target, QStringLiteral("select id, mc from fzkmGL"), "id mc");
    const pzcopy::CopyOutcome out = pzcopy::CopyVouchers(params(mode, 2, move));
    QCOMPARE(int(out.kind), int(pzcopy::CopyOutcome::Failed));
    QVERIFY(out.message.contains(QStringLiteral("refused by test")));
    QCOMPARE(MonthNumbers(m_fx->target, 2026, 1), Range(1, 7));
    if (mode == 3) QCOMPARE(MonthNumbers(m_fx->target, 2026, 3), Range(3, 9));
    QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select id, mc from fzkmGL"), "id mc"), items);
  }

  // Moving within one month to its end moves no amount.
  void moveToTheEndKeepsTheTrialBalance() {
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 7, 1, 2), {}, {}));
    const QStringList before = TrialBalance(m_fx->target, 2026, 1);
    QCOMPARE(before.size(), 2);
    pzcopy::CopyParams p = params(3, 2, true);
    p.sourceMonth = 1;
    p.firstNumber = 2;
    p.lastNumber = 3;
    QCOMPARE(pzcopy::CopyVouchers(p).count, 2);
    QCOMPARE(QueryRowsOf(m_fx->target,
                         QStringLiteral("select distinct pzh, jfJE from pzGL where jfJE>0 order by pzh"),
                         "pzh jfJE"),
             (QStringList{"1|100", "4|400", "5|500", "6|600", "7|700", "8|200", "9|300"}));
    QCOMPARE(TrialBalance(m_fx->target, 2026, 1), before);
  }

  void plainSetFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("cw digits") << "cw12.mdb" << true;
    QTest::newRow("letter case") << "CW12.MDB" << true;
    QTest::newRow("no digits") << "cw.mdb" << false;
    QTest::newRow("other name") << "cwSys.mdb" << false;
    QTest::newRow("folder above") << "../cw12.mdb" << false;
    QTest::newRow("suffix") << "cw12.mdb.bak" << false;
  }
  void plainSetFile() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/other/sysdata")));
    const QString sys = dir.path() + QStringLiteral("/other/sysdata/");
    for (const QString& f :
         {QStringLiteral("cw12.mdb"), QStringLiteral("CW12.MDB"), QStringLiteral("cw.mdb"),
          QStringLiteral("cwSys.mdb"), QStringLiteral("cw12.mdb.bak"), QStringLiteral("../cw12.mdb")}) {
      QFile file(sys + f);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(pzcopy::IsPlainSetFile(sys, sys + name), plain);
    // A link inside the folder to a file elsewhere is not taken.
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/other/cw12.mdb"), sys + QStringLiteral("cw99.mdb")));
    QVERIFY(!pzcopy::IsPlainSetFile(sys, sys + QStringLiteral("cw99.mdb")));
    QVERIFY(!pzcopy::IsPlainSetFile(sys, sys + QStringLiteral("cw77.mdb")));  // missing
  }
};

QTEST_MAIN(TstPzCopyVouchers)
#include "tst_pzcopyvouchers.moc"
