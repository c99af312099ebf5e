// Budget lines of government-rules sets: matching one voucher against the
// rules (in memory), generation and deletion on a set file with a small chart
// and rule table, and the budget numbers of a month.

#include <sqlite3.h>

#include <QFile>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/BudgetEntries.h"

using Attributes = QHash<QString, int>;

namespace {

// "kjdm jf df [zy] [fzdm1]" per voucher line.
QList<BudgetVoucherLine> voucherOf(const QStringList& lines) {
  QList<BudgetVoucherLine> out;
  for (const QString& line : lines) {
    const QStringList f = line.split(QLatin1Char(' '));
    BudgetVoucherLine l;
    l.kjdm = f[0];
    l.jfje = f[1].toDouble();
    l.dfje = f[2].toDouble();
    if (f.size() > 3) l.zy = f[3];
    if (f.size() > 4) l.fzdm1 = f[4].toLongLong();
    out << l;
  }
  return out;
}

// "bh xh jd kjdm jd2 kjdm2 je2Calc [fzdm1_2]"; "-" stands for an empty field.
QList<BudgetRuleLine> ruleLinesOf(const QStringList& lines) {
  QList<BudgetRuleLine> out;
  for (const QString& line : lines) {
    QStringList f = line.split(QLatin1Char(' '));
    for (QString& s : f)
      if (s == QLatin1String("-")) s.clear();
    out << BudgetRuleLine{
        f[0].toInt(), f[1].toInt(), f[2], f[3], f[4], f[5], f.size() > 7 ? f[7].toLongLong() : 0, f[6]};
  }
  return out;
}

const QList<QStringList> kShippedGroups{
    {QStringLiteral("100101"), QStringLiteral("100201"), QStringLiteral("1021"), {}, {}, {}},
    {QStringLiteral("1211"), QStringLiteral("1212"), QStringLiteral("1214"), {}, {}, {}},
    {QStringLiteral("2301"), QStringLiteral("2302"), QStringLiteral("2305"), {}, {}, {}}};

// "kjdm kjsx fzdm1 debit amount" per written line.
QStringList written(const BudgetMatch& m) {
  QStringList out;
  for (const BudgetLineOut& l : m.lines)
    out << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(l.kjdm)
               .arg(l.kjsx)
               .arg(l.fzdm1)
               .arg(l.debit ? QStringLiteral("借") : QStringLiteral("贷"))
               .arg(l.amount, 0, 'f', 2);
  return out;
}

void sqliteExec(const QString& db, const QString& sql) {
  auto c = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
  char* error = nullptr;
  if (sqlite3_exec(c->handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    qWarning("%s", error);
    sqlite3_free(error);
  }
}

// The chart of the database fixture: financial accounts and budget accounts
// (categories 12, 13, 15) as a government-rules set keeps them.
const QStringList kChart{
    QStringLiteral("1001 0 0"),          QStringLiteral("1002 0 0"),   QStringLiteral("1011 0 0"),
    QStringLiteral("2201 1 0"),          QStringLiteral("4001 3 0"),   QStringLiteral("4101 3 0"),
    QStringLiteral("5001 4 0"),          QStringLiteral("500101 4 0"), QStringLiteral("500102 4 0"),
    QStringLiteral("6001 13 0"),         QStringLiteral("6101 13 0"),  QStringLiteral("720101010101 15 0"),
    QStringLiteral("720101010201 15 0"), QStringLiteral("8001 12 0"),  QStringLiteral("800101 12 0"),
    QStringLiteral("800102 12 0")};

// Rules: a fiscal appropriation, salaries and goods paid from the
// zero-balance account, a non-fiscal receipt.
const QStringList kRuleHeads{QStringLiteral("1 收到财政拨款"), QStringLiteral("2 零余额账户支付工资"),
                             QStringLiteral("3 零余额账户支付商品和服务"), QStringLiteral("4 收到事业收入")};
const QStringList kRuleLines{
    QStringLiteral("1 1 借 1011 借 800101 1011"),           QStringLiteral("1 2 贷 4001 贷 6001 4001"),
    QStringLiteral("2 1 借 2201 借 720101010101 2201"),     QStringLiteral("2 2 贷 1011 贷 800101 1011"),
    QStringLiteral("3 1 借 500102 借 720101010201 500102"), QStringLiteral("3 2 贷 1011 贷 800101 1011"),
    QStringLiteral("4 1 借 1002 借 800102 1002"),           QStringLiteral("4 2 贷 4101 贷 6101 4101")};

// Vouchers of June 2024: "pzh kjdm jf df zdRen".
const QStringList kVouchers{
    QStringLiteral("1 1011 50000 0 甲"),  QStringLiteral("1 4001 0 50000 甲"),  // appropriation
    QStringLiteral("2 2201 30000 0 甲"),  QStringLiteral("2 1011 0 30000 甲"),  // salaries
    QStringLiteral("3 500102 1200 0 乙"), QStringLiteral("3 1011 0 1200 乙"),   // goods
    QStringLiteral("4 1002 8000 0 甲"),   QStringLiteral("4 4101 0 8000 甲"),   // non-fiscal receipt
    QStringLiteral("5 1001 500 0 甲"),    QStringLiteral("5 1002 0 500 甲")};   // no rule

}  // namespace

class TstBudgetEntries : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  std::unique_ptr<ScriptedResponder> m_responder;
  int m_case = 100;  // clear of the numbers a created set takes

  QString makeSet(const QStringList& vouchers = kVouchers) {
    const QString name = QStringLiteral("cw%1.mdb").arg(++m_case);
    QFile::remove(SysDataDir + name);
    if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + name)) return {};
    QStringList s;
    for (const QString& a : kChart) {
      const QStringList f = a.split(QLatin1Char(' '));
      s << QStringLiteral("insert into kjkmGL (dm, mc, lb, sx, mj) values ('%1', '%1', %2, %3, true)")
               .arg(f[0], f[1], f[2]);
    }
    for (const QString& h : kRuleHeads) {
      const QStringList f = h.split(QLatin1Char(' '));
      s << QStringLiteral(
               "insert into pz2pzMcGL (bh, xh, addMode, pause, zy0) values (%1, %1, 0, false, '%2')")
               .arg(f[0], f[1]);
    }
    for (const BudgetRuleLine& l : ruleLinesOf(kRuleLines))
      s << QStringLiteral(
               "insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, fzdm1_2, je2Calc) values (%1, %2, '%3', "
               "'%4', "
               "'%5', '%6', %7, '%8')")
               .arg(l.bh)
               .arg(l.xh)
               .arg(l.jd, l.kjdm, l.jd2, l.kjdm2)
               .arg(l.fzdm1_2)
               .arg(l.je2Calc);
    Attributes order;
    for (const QString& v : vouchers) {
      const QStringList f = v.split(QLatin1Char(' '));
      s << QStringLiteral(
               "insert into pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE, zdRen, "
               "shRen) "
               "values (2024, 6, 3, %1, %2, 2, '摘要%1', '%3', %4, %5, '%6', '审核')")
               .arg(f[0])
               .arg(++order[f[0]])
               .arg(f[1], f[2], f[3], f[4]);
    }
    if (!ExecSqlBatch(name, s, {}, QStringLiteral("fixture failed"))) return {};
    return name;
  }

  // Budget lines of the set: "pzh XhinPzh kjdm jf df zy" by pzh, XhinPzh.
  static QStringList budgetLines(const QString& db, const QString& extra = {}) {
    QStringList out;
    DbQuery q;
    if (!OpenQuery(q, db,
                   QStringLiteral("select * from pzGL where (kjdm in (select dm from kjkmGL where lb>6))") +
                       extra + QStringLiteral(" order by pzh, XhinPzh, id")))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next()) {
      QStringList r;
      for (const char* f : {"pzh", "XhinPzh", "kjdm"}) r << q->fieldByName(QLatin1String(f)).asString();
      r << QString::number(q->fieldByName(QStringLiteral("jfJE")).asFloat(), 'f', 2)
        << QString::number(q->fieldByName(QStringLiteral("dfJE")).asFloat(), 'f', 2)
        << q->fieldByName(QStringLiteral("zy")).asString();
      out << r.join(QLatin1Char(' '));
    }
    return out;
  }

  static QStringList numbers(const QString& db) {
    QStringList out;
    DbQuery q;
    if (!OpenQuery(q, db, QStringLiteral("select distinct pzh, pzh2 from pzGL order by pzh, pzh2")))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next())
      out << q->fieldByName(QStringLiteral("pzh")).asString() + QLatin1Char('=') +
                 q->fieldByName(QStringLiteral("pzh2")).asString();
    return out;
  }

  static const QStringList& expectedAll() {
    static const QStringList lines{QStringLiteral("1 3 800101 50000.00 0.00 收到财政拨款"),
                                   QStringLiteral("1 4 6001 0.00 50000.00 收到财政拨款"),
                                   QStringLiteral("2 3 720101010101 30000.00 0.00 零余额账户支付工资"),
                                   QStringLiteral("2 4 800101 0.00 30000.00 零余额账户支付工资"),
                                   QStringLiteral("3 3 720101010201 1200.00 0.00 零余额账户支付商品和服务"),
                                   QStringLiteral("3 4 800101 0.00 1200.00 零余额账户支付商品和服务"),
                                   QStringLiteral("4 3 800102 8000.00 0.00 收到事业收入"),
                                   QStringLiteral("4 4 6101 0.00 8000.00 收到事业收入")};
    return lines;
  }

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    InitRightsCatalogue();
    OperatorName = QStringLiteral("甲");
  }
  void cleanupTestCase() {
    OperatorName.clear();
    SysDataDir.clear();
    m_install.reset();
  }
  void init() { m_responder = std::make_unique<ScriptedResponder>(); }
  void cleanup() {
    QVERIFY2(m_responder->unexpected().isEmpty(),
             qPrintable(m_responder->unexpected().join(QLatin1Char('\n'))));
    m_responder.reset();
    OperatorRights.clear();
  }

  // Matching and amounts on one voucher, rules in memory.
  void matching_data() {
    QTest::addColumn<QStringList>("rules");  // "bh addMode zy_yes1" in matching order ("-" none)
    QTest::addColumn<QStringList>("ruleLines");
    QTest::addColumn<QStringList>("voucher");
    QTest::addColumn<Attributes>("chart");
    QTest::addColumn<int>("bh");
    QTest::addColumn<QStringList>("lines");

    const QStringList travel{QStringLiteral("1 1 借 5001 借 7201 5001"),
                             QStringLiteral("1 2 贷 1011 贷 8001 1011")};
    QTest::newRow("key text found") << QStringList{QStringLiteral("1 0 差旅费")} << travel
                                    << QStringList{QStringLiteral("5001 800 0 报销差旅费"),
                                                   QStringLiteral("1011 0 800 报销差旅费")}
                                    << Attributes{} << 1
                                    << QStringList{QStringLiteral("7201 0 0 借 800.00"),
                                                   QStringLiteral("8001 0 0 贷 800.00")};
    QTest::newRow("key text missing")
        << QStringList{QStringLiteral("1 0 差旅费")} << travel
        << QStringList{QStringLiteral("5001 800 0 办公用品"), QStringLiteral("1011 0 800 办公用品")}
        << Attributes{} << 0 << QStringList{};
    QTest::newRow("first fitting rule wins")
        << QStringList{QStringLiteral("2 1 -"), QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011"),
                       QStringLiteral("2 1 借 5001 借 7101 5001"), QStringLiteral("2 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 10 0"), QStringLiteral("1011 0 10")} << Attributes{} << 2
        << QStringList{QStringLiteral("7101 0 0 借 10.00"), QStringLiteral("8001 0 0 贷 10.00")};
    QTest::newRow("debit rule line, credit only")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 1011 借 8001 1011"), QStringLiteral("1 2 借 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("1011 5 0"), QStringLiteral("4001 0 5")} << Attributes{} << 0
        << QStringList{};
    QTest::newRow("either side") << QStringList{QStringLiteral("1 0 -")}
                                 << QStringList{QStringLiteral("1 1 借 1011 借 8001 1011"),
                                                QStringLiteral("1 2 借或贷 4001 贷 6001 4001")}
                                 << QStringList{QStringLiteral("1011 5 0"), QStringLiteral("4001 0 5")}
                                 << Attributes{} << 1
                                 << QStringList{QStringLiteral("8001 0 0 借 5.00"),
                                                QStringLiteral("6001 0 0 贷 5.00")};
    QTest::newRow("equivalent account matches")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 100101 借 8001 100101"),
                       QStringLiteral("1 2 贷 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("10020101 7 0"), QStringLiteral("4001 0 7")} << Attributes{} << 1
        << QStringList{QStringLiteral("8001 0 0 借 7.00"), QStringLiteral("6001 0 0 贷 7.00")};
    QTest::newRow("single budget line writes nothing")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 - - -")}
        << QStringList{QStringLiteral("5001 3 0"), QStringLiteral("1011 0 3")} << Attributes{} << 1
        << QStringList{};
    QTest::newRow("no amount sources: zero amounts")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 -"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 3 0"), QStringLiteral("1011 0 3")} << Attributes{} << 1
        << QStringList{QStringLiteral("7201 0 0 借 0.00"), QStringLiteral("8001 0 0 贷 0.00")};
    QTest::newRow("opposite side negated")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 5001")}
        << QStringList{QStringLiteral("5001 5000 0"), QStringLiteral("1011 0 5000")} << Attributes{} << 1
        << QStringList{QStringLiteral("7201 0 0 借 5000.00"), QStringLiteral("8001 0 0 贷 -5000.00")};
    QTest::newRow("source through a group")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 1212 借 8001 1214"), QStringLiteral("1 2 贷 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("1212 20 0 - 7"), QStringLiteral("1212 30 0 - 8"),
                       QStringLiteral("4001 0 50")}
        << Attributes{{QStringLiteral("8001"), 3}, {QStringLiteral("1212"), 3}} << 1
        << QStringList{QStringLiteral("8001 3 7 借 20.00"), QStringLiteral("8001 3 8 借 30.00"),
                       QStringLiteral("6001 0 0 贷 50.00")};
    QTest::newRow("per source line")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 100 0 - 11"), QStringLiteral("5001 60 0 - 12"),
                       QStringLiteral("1011 0 160")}
        << Attributes{{QStringLiteral("7201"), 5}, {QStringLiteral("5001"), 5}} << 1
        << QStringList{QStringLiteral("7201 5 11 借 100.00"), QStringLiteral("7201 5 12 借 60.00"),
                       QStringLiteral("8001 0 0 贷 160.00")};
    QTest::newRow("attribute differs: one line")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 100 0 - 11"), QStringLiteral("5001 60 0 - 12"),
                       QStringLiteral("1011 0 160")}
        << Attributes{{QStringLiteral("7201"), 5}, {QStringLiteral("5001"), 0}} << 1
        << QStringList{QStringLiteral("7201 5 0 借 160.00"), QStringLiteral("8001 0 0 贷 160.00")};
  }
  void matching() {
    QFETCH(QStringList, rules);
    QFETCH(QStringList, ruleLines);
    QFETCH(QStringList, voucher);
    QFETCH(Attributes, chart);
    QFETCH(int, bh);
    QFETCH(QStringList, lines);
    BudgetRuleSet set;
    for (const QString& r : rules) {
      const QStringList f = r.split(QLatin1Char(' '));
      set.rules << BudgetRule{f[0].toInt(), f[1].toInt(), QStringLiteral("规则") + f[0],
                              f[2] == QLatin1String("-") ? QString() : f[2]};
    }
    set.lines = ruleLinesOf(ruleLines);
    set.groups = kShippedGroups;
    set.chartSx = chart;
    const BudgetMatch m = MatchBudgetRule(voucherOf(voucher), set);
    QCOMPARE(m.bh, bh);
    QCOMPARE(written(m), lines);
    for (const BudgetLineOut& l : m.lines) QCOMPARE(l.zy, QStringLiteral("规则%1").arg(bh));
  }

  // The typical vouchers of a month: each gets the budget lines of its rule
  // behind its own lines, the voucher no rule fits gets none.
  void generatesMonth() {
    const QString db = makeSet();
    QVERIFY(!db.isEmpty());
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true), 4);
    QCOMPARE(m_responder->last(), QStringLiteral("2024年6月共生成了预算分录数为：4"));
    QCOMPARE(budgetLines(db), expectedAll());
    // The generated lines carry the voucher's head fields and the marks.
    DbQuery q;
    QVERIFY(OpenQuery(q, db, QStringLiteral("select * from pzGL where bz='ys_auto' and pzh=3")));
    for (q->first(); !q->eof(); q->next()) {
      QCOMPARE(q->fieldByName(QStringLiteral("day")).asInteger(), 3);
      QCOMPARE(q->fieldByName(QStringLiteral("fjs")).asInteger(), 2);
      QCOMPARE(q->fieldByName(QStringLiteral("shRen")).asString(), QStringLiteral("审核"));
      QCOMPARE(q->fieldByName(QStringLiteral("zdRen")).asString(), QStringLiteral("甲"));
    }
  }

  void generatesVoucher_data() {
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("lines");
    QTest::newRow("matched") << QStringLiteral("2") << 1
                             << QStringLiteral("2024年6月2号凭证对应的预算分录已生成！") << 2;
    QTest::newRow("no rule") << QStringLiteral("5") << 0
                             << QStringLiteral("2024年6月5号凭证没有匹配的预算分录！") << 0;
    QTest::newRow("no voucher") << QStringLiteral("9") << 0 << QString() << 0;
  }
  void generatesVoucher() {
    QFETCH(QString, pzh);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, lines);
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), pzh, true),
             result);
    QCOMPARE(m_responder->last(), message);
    QCOMPARE(budgetLines(db).size(), lines);
  }

  // Generating twice without deleting doubles the lines; regenerating one
  // voucher replaces its own lines and leaves the others of the month.
  void regeneratesOneVoucher() {
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"),
                                          QStringLiteral("1"), false),
             1);
    QCOMPARE(budgetLines(db, QStringLiteral(" and pzh=1")).size(), 4);
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("1"), 1,
                                     false),
             1);
    QCOMPARE(budgetLines(db), expectedAll());
  }

  // Regenerating one voucher gives up only that voucher's generated lines,
  // whichever deletion was asked for: a line typed by hand in it and the
  // other vouchers' lines stay, and a rerun adds no second set. The month's
  // regeneration reports its deletion before the count.
  void regenerates_data() {
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("left");
    // Voucher 1 counts three lines before generating with the hand line.
    const QStringList withHand = QStringList{QStringLiteral("1 4 800101 50000.00 0.00 收到财政拨款"),
                                             QStringLiteral("1 5 6001 0.00 50000.00 收到财政拨款"),
                                             QStringLiteral("1 9 8001 0.00 7.00 手工")} +
                                 expectedAll().mid(2);
    QTest::newRow("voucher, all asked")
        << QStringLiteral("1") << 0 << QStringList{QStringLiteral("2024年6月1号凭证对应的预算分录已生成！")}
        << withHand;
    QTest::newRow("voucher, generated asked")
        << QStringLiteral("1") << 1 << QStringList{QStringLiteral("2024年6月1号凭证对应的预算分录已生成！")}
        << withHand;
    QTest::newRow("month, all") << QString() << 0
                                << QStringList{QStringLiteral("2024年6月的预算分录（全部）删除完毕！"),
                                               QStringLiteral("2024年6月共生成了预算分录数为：4")}
                                << expectedAll();
    QTest::newRow("month, generated")
        << QString() << 1
        << QStringList{QStringLiteral("2024年6月的预算分录（仅删除自动生成的）删除完毕！"),
                       QStringLiteral("2024年6月共生成了预算分录数为：4")}
        << withHand;
  }
  void regenerates() {
    QFETCH(QString, pzh);
    QFETCH(int, mode);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, left);
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QVERIFY(ExecSql(db, QStringLiteral("insert into pzGL ([year], [month], pzh, XhinPzh, zy, kjdm, dfJE) "
                                       "values (2024, 6, 1, 9, '手工', '8001', 7)")));
    for (int run = 0; run < 2; ++run) {
      m_responder->clear();
      QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), pzh, mode, true),
               pzh.isEmpty() ? 4 : 1);
      QCOMPARE(m_responder->shown(), messages);
      QCOMPARE(budgetLines(db), left);
    }
  }

  // Generation and numbering each write all or nothing: a line the database
  // refuses undoes the run, the deletion before it included.
  void runsAreWhole() {
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false));
    QVERIFY(ExecSql(db, QStringLiteral("update pzGL set pzh2=9 where pzh in (2, 4)")));
    sqliteExec(db,
               QStringLiteral("create trigger no_6101 before insert on pzGL when new.kjdm='6101' begin "
                              "select raise(abort, 'refused'); end; create trigger no_pzh2 before update "
                              "of pzh2 on pzGL when new.pzh=4 begin select raise(abort, 'refused'); end;"));
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), {}, 0, true), -1);
    QCOMPARE(m_responder->shown().size(), 1);
    QVERIFY(m_responder->last().contains(QStringLiteral("refused")));
    QCOMPARE(budgetLines(db), expectedAll());
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"),
                                          QStringLiteral("4"), false),
             -1);
    QCOMPARE(budgetLines(db), expectedAll());
    m_responder->clear();
    QVERIFY(!NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true));
    QCOMPARE(m_responder->shown().size(), 1);
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=9"), QStringLiteral("3=3"),
                                       QStringLiteral("4=9"), QStringLiteral("5=0")}));
  }

  // A deletion the database refuses is reported and nothing is generated.
  void failedDeletionStops() {
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    sqliteExec(db, QStringLiteral("create trigger no_delete before delete on pzGL begin select raise(abort, "
                                  "'locked'); end;"));
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), {}, 1, true), -1);
    QVERIFY(m_responder->last().startsWith(QStringLiteral("2024年6月的预算分录删除失败")));
    QCOMPARE(budgetLines(db), expectedAll());
    QVERIFY(!DeleteBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), 0, true));
    QCOMPARE(budgetLines(db), expectedAll());
  }

  // Mode 1 removes the generated lines only, Mode 0 every budget line; a
  // voucher's deletion leaves the other vouchers' lines.
  void deletes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("generated") << 1 << QString()
                               << QStringLiteral("2024年6月的预算分录（仅删除自动生成的）删除完毕！")
                               << QStringList{QStringLiteral("5 3 8001 0.00 500.00 手工")};
    QTest::newRow("all") << 0 << QString() << QStringLiteral("2024年6月的预算分录（全部）删除完毕！")
                         << QStringList{};
    QTest::newRow("one voucher") << 1 << QStringLiteral("1")
                                 << QStringLiteral("2024年6月的预算分录（仅删除自动生成的）删除完毕！")
                                 << expectedAll().mid(2) +
                                        QStringList{QStringLiteral("5 3 8001 0.00 500.00 手工")};
  }
  void deletes() {
    QFETCH(int, mode);
    QFETCH(QString, pzh);
    QFETCH(QString, message);
    QFETCH(QStringList, left);
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QVERIFY(
        ExecSql(db, QStringLiteral("insert into pzGL ([year], [month], pzh, XhinPzh, zy, kjdm, dfJE) values "
                                   "(2024, 6, 5, 3, '手工', '8001', 500)")));
    QVERIFY(ExecSql(
        db, QStringLiteral("insert into pzGL ([year], [month], pzh, XhinPzh, zy, kjdm, jfJE, bz) values "
                           "(2024, 7, 1, 1, '下月', '8001', 5, 'ys_auto')")));
    QVERIFY(DeleteBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), mode, true, pzh));
    QCOMPARE(m_responder->last(), message);
    QCOMPARE(budgetLines(db, QStringLiteral(" and [month]=6")), left);
    QCOMPARE(budgetLines(db, QStringLiteral(" and [month]=7")).size(), 1);
  }

  // Paused rules take no part; rules added in the editor come before the
  // template rules.
  void readsRuleState() {
    const QString db = makeSet();
    QVERIFY(ExecSql(db, QStringLiteral("update pz2pzMcGL set pause=true where bh=2")));
    QVERIFY(ExecSql(
        db, QStringLiteral("insert into pz2pzMcGL (bh, addMode, pause, zy0) values (9, 1, false, '自定')")));
    QVERIFY(ExecSql(db, QStringLiteral("insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc) values "
                                       "(9, 1, '借', '500102', '借', '720101010101', '500102')")));
    QVERIFY(ExecSql(db, QStringLiteral("insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc) values "
                                       "(9, 2, '贷', '1011', '贷', '8001', '1011')")));
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 3);
    QCOMPARE(budgetLines(db, QStringLiteral(" and pzh in (2,3)")),
             (QStringList{QStringLiteral("3 3 720101010101 1200.00 0.00 自定"),
                          QStringLiteral("3 4 8001 0.00 1200.00 自定")}));
  }

  void emptyMonth() {
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("7"), true), 0);
    QVERIFY(m_responder->shown().isEmpty());
    QVERIFY(!NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("7"), true));
    QVERIFY(m_responder->shown().isEmpty());
  }

  // Budget numbers 1 .. n in voucher order, 0 on vouchers without budget
  // lines; a second run writes nothing.
  void numbersMonth() {
    const QString db = makeSet();
    QVERIFY(ExecSql(db, QStringLiteral("update pzGL set pzh2=7")));
    for (const char* n : {"2", "4"})
      QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QLatin1String(n),
                                            false),
               1);
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true));
    QVERIFY(m_responder->last().startsWith(QStringLiteral("2024年6月的预算号生成完毕！\r\r注：")));
    const QStringList expected{QStringLiteral("1=0"), QStringLiteral("2=1"), QStringLiteral("3=0"),
                               QStringLiteral("4=2"), QStringLiteral("5=0")};
    QCOMPARE(numbers(db), expected);
    sqliteExec(db,
               QStringLiteral("create table updated (id integer); create trigger log_update after update on "
                              "pzGL begin insert into updated values (old.id); end;"));
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false));
    QCOMPARE(numbers(db), expected);
    QCOMPARE(QueryRecordCount(db, QStringLiteral("select * from updated")), 0);

    // One voucher takes its position among the present numbers.
    QCOMPARE(NumberBudgetVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("4"), true),
             2);
    QVERIFY(
        m_responder->last().startsWith(QStringLiteral("2024年6月4号凭证对应的预算号为：2号，已生成完毕！")));
    QCOMPARE(NumberBudgetVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("3"), false),
             0);
    QCOMPARE(
        NumberBudgetVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("04"), false), 0);
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=0"), QStringLiteral("2=1"), QStringLiteral("3=0"),
                                       QStringLiteral("4=0"), QStringLiteral("5=0")}));
  }

  // Renumbering a month needs the modify rights of its vouchers: the
  // operator's own (甲) and another operator's (乙), open or closed month.
  void numberingRights_data() {
    QTest::addColumn<int>("refused");  // right held back, 0 none
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("all rights") << 0 << false << true;
    QTest::newRow("own, open") << 58 << false << false;
    QTest::newRow("others', open") << 60 << false << false;
    QTest::newRow("others', closed") << 61 << true << false;
    QTest::newRow("closed right not needed when open") << 61 << false << true;
  }
  void numberingRights() {
    QFETCH(int, refused);
    QFETCH(bool, closed);
    QFETCH(bool, allowed);
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QString flags(RightsCatalogueSize, QLatin1Char('1'));
    for (int i = 0; i < RightsCatalogue().size(); ++i)
      if (RightsCatalogue()[i].id == refused) flags[i] = QLatin1Char('0');
    OperatorRights = PackRights(flags);
    QCOMPARE(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false, closed),
             allowed);
    QCOMPARE(numbers(db).contains(QStringLiteral("4=4")), allowed);
    QCOMPARE(m_responder->shown().size(), allowed ? 0 : 1);
  }

  // For one voucher only its preparer's right counts: 乙's voucher 3 needs
  // the right to change other operators' vouchers, 甲's voucher 1 does not.
  void voucherRights_data() {
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("own voucher, others' refused") << QStringLiteral("1") << 60 << false << true;
    QTest::newRow("own voucher, own refused") << QStringLiteral("1") << 58 << false << false;
    QTest::newRow("own voucher, closed") << QStringLiteral("1") << 59 << true << false;
    QTest::newRow("another's voucher") << QStringLiteral("3") << 60 << false << false;
    QTest::newRow("another's voucher, own refused") << QStringLiteral("3") << 58 << false << true;
  }
  void voucherRights() {
    QFETCH(QString, pzh);
    QFETCH(int, refused);
    QFETCH(bool, closed);
    QFETCH(bool, allowed);
    const QString db = makeSet();
    QString flags(RightsCatalogueSize, QLatin1Char('1'));
    for (int i = 0; i < RightsCatalogue().size(); ++i)
      if (RightsCatalogue()[i].id == refused) flags[i] = QLatin1Char('0');
    OperatorRights = PackRights(flags);
    QCOMPARE(MayNumberBudgetVouchers(db, QStringLiteral("2024"), QStringLiteral("6"), closed, pzh), allowed);
    QCOMPARE(m_responder->shown().size(), allowed ? 0 : 1);
  }

  // A set made from the government system gets the template rules, and the
  // typical vouchers get the parallel budget entries of those rules.
  void templateRules() {
    NewAccountSet input = SeedSetInput(QStringLiteral("事业单位"), QStringLiteral("42222222"));
    input.dwmc = QStringLiteral("澄川市第一中学");
    input.zdbh = 41;
    input.zdLX = 1;
    input.systemEntry = QStringLiteral("41    政府会计制度");
    const CreateResult created = CreateAccountSet(input);
    QVERIFY2(created.outcome == CreateOutcome::Created, qPrintable(created.message));
    const QString db = created.dbname;
    QVERIFY(QueryRecordCount(db, QStringLiteral("select * from pz2pzMcGL")) > 0);
    QCOMPARE(QueryRecordCount(db, QStringLiteral("select * from pz2pzMcGL where addMode<>0 or pause=true")),
             0);
    // "pzh kjdm jf df" of January 2026.
    const QStringList vouchers{QStringLiteral("1 1011 80000 0"),
                               QStringLiteral("1 400101 0 80000"),  // authorised quota received
                               QStringLiteral("2 500102 2600 0"),
                               QStringLiteral("2 1011 0 2600"),  // goods from the quota
                               QStringLiteral("3 220101 45000 0"),
                               QStringLiteral("3 1011 0 45000"),  // salaries from the quota
                               QStringLiteral("4 1002 12000 0"),
                               QStringLiteral("4 4101 0 12000"),  // operating revenue received
                               QStringLiteral("5 1001 3000 0"),
                               QStringLiteral("5 1002 0 3000"),  // cash drawn: no budget entry
                               QStringLiteral("6 500102 900 0"),
                               QStringLiteral("6 400101 0 900")};  // paid directly by the treasury
    QStringList s;
    QHash<QString, int> order;
    for (const QString& v : vouchers) {
      const QStringList f = v.split(QLatin1Char(' '));
      s << QStringLiteral(
               "insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
               "values (2026, 1, 8, %1, %2, '业务', '%3', %4, %5, '甲')")
               .arg(f[0])
               .arg(++order[f[0]])
               .arg(f[1], f[2], f[3]);
    }
    QVERIFY(ExecSqlBatch(db, s, {}, QStringLiteral("fixture failed")));
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2026"), QStringLiteral("1"), false), 5);
    const QStringList lines = budgetLines(db);
    QStringList accounts;
    for (const QString& l : lines) accounts << l.section(QLatin1Char(' '), 0, 4);
    QCOMPARE(
        accounts,
        (QStringList{
            QStringLiteral("1 3 800101 80000.00 0.00"), QStringLiteral("1 4 60010102 0.00 80000.00"),
            QStringLiteral("2 3 720101010201 2600.00 0.00"), QStringLiteral("2 4 800101 0.00 2600.00"),
            QStringLiteral("3 3 720101010101 45000.00 0.00"), QStringLiteral("3 4 800101 0.00 45000.00"),
            QStringLiteral("4 3 800102 12000.00 0.00"), QStringLiteral("4 4 610102 0.00 12000.00"),
            QStringLiteral("6 3 720101010201 900.00 0.00"), QStringLiteral("6 4 60010102 0.00 900.00")}));
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2026"), QStringLiteral("1"), false));
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=2"), QStringLiteral("3=3"),
                                       QStringLiteral("4=4"), QStringLiteral("5=0"), QStringLiteral("6=5")}));
  }
};

QTEST_MAIN(TstBudgetEntries)
#include "tst_budgetentries.moc"
