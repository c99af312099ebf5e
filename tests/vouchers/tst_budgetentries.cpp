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
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/BudgetEntries.h"

using Attributes = QHash<QString, int>;
using tooltest::rows;

namespace {

// "kjdm jf df [zy] [fzdm1]" per voucher line.
QList<BudgetVoucherLine> voucherOf(const QStringList& lines) {
  // Each string is split on single spaces, so no field can hold a space. The first three fields
  // must be present or f[1] and f[2] index past the list. zy and fzdm1 are set only when a fourth
  // and fifth field are given; otherwise they keep the struct's defaults.
  QList<BudgetVoucherLine> out;
  for (const QString& line : lines) {
    const QStringList f = line.split(QLatin1Char(' '));
    BudgetVoucherLine l;
    l.kjdm = f[0];
    l.jfje = f[1].toDouble();
    l.dfje = f[2].toDouble();
    // Unlike ruleLinesOf, a "-" is kept here as the zy text itself. So "1212 20 0 - 7" gets zy "-"
    // and fzdm1 7, which lets a row give fzdm1 without a real zy.
    if (f.size() > 3) l.zy = f[3];
    if (f.size() > 4) l.fzdm1 = f[4].toLongLong();
    out << l;
  }
  return out;
}

// "bh xh jd kjdm jd2 kjdm2 je2Calc [fzdm1_2]"; "-" stands for an empty field.
QList<BudgetRuleLine> ruleLinesOf(const QStringList& lines) {
  // Every string needs at least seven fields, because f[6] is always read. Only the eighth field
  // is optional.
  QList<BudgetRuleLine> out;
  for (const QString& line : lines) {
    QStringList f = line.split(QLatin1Char(' '));
    // Blanking "-" lets a rule line leave jd2, kjdm2 or je2Calc empty. For example, "1 2 贷 1011 -
    // - -" yields a line with no budget side at all.
    for (QString& s : f)
      if (s == QLatin1String("-")) s.clear();
    // The aggregate order differs from the text order: f[6] (je2Calc) goes into the last member
    // and f[7] into fzdm1_2. fzdm1_2 falls back to 0 when the string has only seven fields.
    out << BudgetRuleLine{
        f[0].toInt(), f[1].toInt(), f[2], f[3], f[4], f[5], f.size() > 7 ? f[7].toLongLong() : 0, f[6]};
  }
  return out;
}

// Three groups of codes, each padded with three empty entries. The "source through a group" row of
// matching relies on 1212 and 1214 sharing the second group: its rule line names 1214 as the
// amount source while the voucher books 1212.
const QList<QStringList> kShippedGroups{
    {QStringLiteral("100101"), QStringLiteral("100201"), QStringLiteral("1021"), {}, {}, {}},
    {QStringLiteral("1211"), QStringLiteral("1212"), QStringLiteral("1214"), {}, {}, {}},
    {QStringLiteral("2301"), QStringLiteral("2302"), QStringLiteral("2305"), {}, {}, {}}};

// "kjdm kjsx fzdm1 debit amount" per written line.
QStringList written(const BudgetMatch& m) {
  // The debit flag is rendered as 借 or 贷, so expected rows read like the rule text. The amount
  // always has two decimals, for example 800 → "800.00". kjsx and fzdm1 print as plain integers, 0
  // when unset.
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

// Opens the set's file directly with the set password, because sqlite3_exec runs each statement of
// the text in turn. The tests use this to install triggers and a log table in one call. A failure
// is only logged with qWarning and does not fail the test; sqlite3_free releases the message
// sqlite allocated.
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
// Each rule maps its debit financial line to a debit budget line and its credit line to a credit
// one. je2Calc names the line's own account, so the amount comes from that line. Example: voucher
// 1 books 50000 on 1011 and 4001, and rule 1 turns this into 800101 debit 50000 and 6001 credit
// 50000, the first two lines of expectedAll.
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

// The warning that names the vouchers of January 2026 no rule covers.
QString refusal(const QString& numbers) {
  // The month is fixed to January 2026, the month publishedMonth fills. Callers pass the voucher
  // numbers already joined, with 、 between them when there are several.
  return QStringLiteral("2026年1月") + numbers +
         QStringLiteral(
             "号凭证的财务分录没有能完整对应的匹配规则（预算分录会缺行或借贷不平），未生成预算分录！\n"
             "请在[设置规则]中增加相应的规则，或手工录入预算分录。");
}

// Each literal is read as UTF-8 so the case table can be written with plain char strings.
QStringList texts(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* t : items) out << QString::fromUtf8(t);
  return out;
}

// Everyday vouchers of a government unit and the budget entry the budget
// usage notes and the appendix of worked entries give them: "kjdm jf df" of
// the voucher's lines, then of its budget lines in the rule's order. A
// voucher that needs no budget entry gets none; one that needs lines no rule
// covers whole is refused and gets none either.
struct PublishedCase {
  // Also the data tag of the row publishedEntries_data makes for this case.
  const char* name;
  // Lines are inserted in this order, so their position is their XhinPzh within the voucher.
  QStringList voucher;
  // Expected ys_auto lines in XhinPzh order. An empty list means the voucher must get no budget
  // line.
  QStringList budget;
  // True only for the cases whose number must appear in the refusal warning; their budget list is
  // empty as well.
  bool refused = false;
};

// The table is a function-local static, built once on first call and shared by every test. Its
// position decides the voucher number: case n becomes voucher n in publishedMonth. Adding a case
// in the middle renumbers the later vouchers, but every check derives its numbers from this list,
// so they stay consistent.
const QList<PublishedCase>& publishedCases() {
  static const QList<PublishedCase> cases{
      {"salary paid from the quota, tax and insurance withheld",
       texts({"220101 10000 0", "220105 0 1000", "210207 0 500", "1011 0 8500"}),
       texts({"720101010101 8500 0", "800101 0 8500"})},
      {"goods bought by bank with input VAT", texts({"1302 1000 0", "21010101 130 0", "1002 0 1130"}),
       texts({"720103010201 1130 0", "800102 0 1130"})},
      {"wages and goods paid from the quota", texts({"220101 6000 0", "500102 400 0", "1011 0 6400"}),
       texts({"720101010101 6000 0", "720101010201 400 0", "800101 0 6400"})},
      {"wages and goods paid directly, tax and insurance withheld",
       texts({"220101 10000 0", "220105 0 1000", "210207 0 500", "510102 400 0", "4001 0 8900"}),
       texts({"720101010101 8500 0", "720101010201 400 0", "60010101 0 8500", "60010102 0 400"})},
      {"wages and goods paid by bank", texts({"220102 3000 0", "500102 200 0", "1002 0 3200"}),
       texts({"720103010101 3000 0", "720103010201 200 0", "800102 0 3200"})},
      {"revenue received less the bank's charge", texts({"1002 4990 0", "500102 10 0", "4101 0 5000"}),
       texts({"800102 4990 0", "720103010201 10 0", "610102 0 5000"})},
      {"short loan repaid with its interest", texts({"2001 100000 0", "2304 1500 0", "1002 0 101500"}),
       texts({"7701 100000 0", "790103 1500 0", "800102 0 101500"})},
      {"long loan repaid with accrued interest",
       texts({"250101 200000 0", "250102 18000 0", "1002 0 218000"}),
       texts({"7701 200000 0", "790103 18000 0", "800102 0 218000"})},
      {"long loan repaid with interest payable", texts({"250101 50000 0", "2304 2000 0", "1002 0 52000"}),
       texts({"7701 50000 0", "790103 2000 0", "800102 0 52000"})},
      {"travel advance settled, cash returned", texts({"500102 800 0", "1001 200 0", "1218 0 1000"}),
       texts({"720103010201 800 0", "800102 0 800"})},
      {"travel advance settled, the rest paid in cash", texts({"510102 1200 0", "1218 0 1000", "1001 0 200"}),
       texts({"720103010201 1200 0", "800102 0 1200"})},
      {"supplier paid directly", texts({"2302 5000 0", "4001 0 5000"}),
       texts({"720101010201 5000 0", "60010102 0 5000"})},
      {"supplier paid from the quota", texts({"2302 3000 0", "1011 0 3000"}),
       texts({"720101010201 3000 0", "800101 0 3000"})},
      {"supplier paid by bank", texts({"2302 2000 0", "1002 0 2000"}),
       texts({"720103010201 2000 0", "800102 0 2000"})},
      {"prepayment made directly", texts({"1214 4000 0", "4001 0 4000"}),
       texts({"720101010201 4000 0", "60010102 0 4000"})},
      {"prepayment made from the quota", texts({"1214 2500 0", "1011 0 2500"}),
       texts({"720101010201 2500 0", "800101 0 2500"})},
      {"prepayment made by bank", texts({"1214 1500 0", "1002 0 1500"}),
       texts({"720103010201 1500 0", "800102 0 1500"})},
      {"construction paid directly", texts({"16130101 80000 0", "4001 0 80000"}),
       texts({"720101010202 80000 0", "60010102 0 80000"})},
      {"construction equipment paid from the quota", texts({"161302 30000 0", "1011 0 30000"}),
       texts({"720101010202 30000 0", "800101 0 30000"})},
      {"construction settled against its prepayment, the rest by bank",
       texts({"16130101 10000 0", "1214 0 6000", "1002 0 4000"}),
       texts({"720103010202 4000 0", "800102 0 4000"})},
      {"withheld income tax paid directly", texts({"210207 500 0", "4001 0 500"}),
       texts({"720101010101 500 0", "60010101 0 500"})},
      {"withheld income tax paid from the quota", texts({"210207 450 0", "1011 0 450"}),
       texts({"720101010101 450 0", "800101 0 450"})},
      {"withheld income tax paid by bank", texts({"210207 80 0", "1002 0 80"}),
       texts({"720103010101 80 0", "800102 0 80"})},
      {"interest payable paid", texts({"2304 1200 0", "1002 0 1200"}),
       texts({"790103 1200 0", "800102 0 1200"})},
      {"interest expense paid", texts({"5701 300 0", "1002 0 300"}), texts({"790103 300 0", "800102 0 300"})},
      {"receivable collected by bank", texts({"1002 9000 0", "1212 0 9000"}),
       texts({"800102 9000 0", "610102 0 9000"})},
      {"receivable collected in cash", texts({"1001 600 0", "1212 0 600"}),
       texts({"800102 600 0", "610102 0 600"})},
      {"cash returned to the zero-balance account", texts({"1011 700 0", "1001 0 700"}),
       texts({"800101 700 0", "800102 0 700"})},
      {"revenue received with output VAT", texts({"1002 1060 0", "4101 0 1000", "21010105 0 60"}),
       texts({"800102 1060 0", "610102 0 1060"})},
      {"fixed asset bought, retention money kept", texts({"1601 10000 0", "1002 0 9500", "2307 0 500"}),
       texts({"720103010202 9500 0", "800102 0 9500"})},
      {"goods bought from the quota, part on account", texts({"1302 1000 0", "2302 0 600", "1011 0 400"}),
       texts({"720101010201 400 0", "800101 0 400"})},
      {"expense paid partly in cash, partly by bank", texts({"500102 300 0", "1001 0 100", "1002 0 200"}),
       texts({"720103010201 300 0", "800102 0 300"})},
      {"cash drawn from the bank", texts({"1001 2000 0", "1002 0 2000"}), {}},
      {"wages and stock paid from the quota: no rule",
       texts({"220101 6000 0", "1302 400 0", "1011 0 6400"}),
       {},
       true},
      {"wages from the quota and goods by bank: no rule",
       texts({"220101 6000 0", "1011 0 6000", "500102 400 0", "1002 0 400"}),
       {},
       true}};
  return cases;
}

}  // namespace

// Most tests build a fresh set file with makeSet, so they do not see each other's writes. The
// published January 2026 set is built once and cached in m_published for all the tests that read
// it. m_responder is recreated for every test by init and checked by cleanup.
class TstBudgetEntries : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  // Records the messages the code under test shows. cleanup fails the current test when its
  // unexpected() list is not empty.
  std::unique_ptr<ScriptedResponder> m_responder;
  // makeSet pre-increments, so the first set of a run is cw101.mdb.
  int m_case = 100;              // clear of the numbers a created set takes
  QString m_published;           // the set with the published vouchers, generated
  // Only the messages shown during the one generation run, sliced off at the count taken just
  // before it.
  QStringList m_publishedShown;  // what its generation showed

  // Copies the cwWrk.mdb template under a fresh name, then writes chart, rule heads, rule lines
  // and vouchers in a single batch. Any failure returns an empty name, which callers check with
  // QVERIFY(!db.isEmpty()).
  QString makeSet(const QStringList& vouchers = kVouchers) {
    // For example, the third call of a run yields cw103.mdb.
    const QString name = QStringLiteral("cw%1.mdb").arg(++m_case);
    // QFile::copy will not overwrite an existing file, so a leftover from an earlier run must be
    // removed first, or the copy fails and makeSet returns empty.
    QFile::remove(SysDataDir + name);
    if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + name)) return {};
    QStringList s;
    for (const QString& a : kChart) {
      const QStringList f = a.split(QLatin1Char(' '));
      // dm and mc both receive the code, lb the second field and sx the third. For example,
      // "720101010101 15 0" gets lb 15, which budgetLines later picks out with its lb>6 filter.
      s << QStringLiteral("insert into kjkmGL (dm, mc, lb, sx, mj) values ('%1', '%1', %2, %3, true)")
               .arg(f[0], f[1], f[2]);
    }
    for (const QString& h : kRuleHeads) {
      const QStringList f = h.split(QLatin1Char(' '));
      // bh and xh both take the rule number. addMode is 0 and pause false, so every fixture rule
      // is active. zy0 is the title that expectedAll shows as the zy of the generated lines.
      s << QStringLiteral(
               "insert into pz2pzMcGL (bh, xh, addMode, pause, zy0) values (%1, %1, 0, false, '%2')")
               .arg(f[0], f[1]);
    }
    // Going through ruleLinesOf turns "-" into empty text and defaults fzdm1_2 to 0, so the
    // database holds the same rules that matching builds in memory.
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
    // Counts lines per voucher number so XhinPzh runs 1, 2 within each voucher. For example, "1
    // 1011 …" gets 1 and "1 4001 …" gets 2. Generated lines therefore start at XhinPzh 3, as
    // expectedAll shows.
    Attributes order;
    for (const QString& v : vouchers) {
      const QStringList f = v.split(QLatin1Char(' '));
      // Every fixture voucher is dated 2024-06-03 with fjs 2 and a fixed shRen. generatesMonth
      // checks that the generated lines carry these same values.
      s << QStringLiteral(
               "insert into pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE, zdRen, "
               "shRen) "
               "values (2024, 6, 3, %1, %2, 2, '摘要%1', '%3', %4, %5, '%6', '审核')")
               .arg(f[0])
               .arg(++order[f[0]])
               .arg(f[1], f[2], f[3], f[4]);
    }
    // A false result from the batch makes makeSet return an empty name instead of a half-filled
    // set.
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
      // Two decimals, so 50000 prints as "50000.00" and zero as "0.00", matching expectedAll.
      r << QString::number(q->fieldByName(QStringLiteral("jfJE")).asFloat(), 'f', 2)
        << QString::number(q->fieldByName(QStringLiteral("dfJE")).asFloat(), 'f', 2)
        << q->fieldByName(QStringLiteral("zy")).asString();
      out << r.join(QLatin1Char(' '));
    }
    return out;
  }

  // Lists each distinct pzh/pzh2 pair over the whole table, every month included. A voucher whose
  // lines disagree on pzh2 would therefore appear twice. Each entry reads like "2=9".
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

  // The published vouchers as January 2026 of a government set, voucher n
  // being case n, generated once for the month.
  QString publishedMonth() {
    // After the first successful build, every later caller gets the same set without regenerating
    // it.
    if (!m_published.isEmpty()) return m_published;
    const QString db = MakeGovSeedSet(QStringLiteral("平行记账"));
    if (db.isEmpty()) return {};
    QStringList s;
    // pzh counts the cases from 1 so voucher n is case n. order restarts at 1 for each voucher,
    // giving XhinPzh 1, 2, … in the case's line order.
    int pzh = 0;
    for (const PublishedCase& c : publishedCases()) {
      ++pzh;
      int order = 0;
      for (const QString& line : c.voucher) {
        const QStringList f = line.split(QLatin1Char(' '));
        s << QStringLiteral(
                 "insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, jfJE, dfJE, zdRen) "
                 "values (2026, 1, 20, %1, %2, '业务', '%3', %4, %5, '甲')")
                 .arg(pzh)
                 .arg(++order)
                 .arg(f[0], f[1], f[2]);
      }
    }
    if (!ExecSqlBatch(db, s, {}, QStringLiteral("fixture failed"))) return {};
    // Taking the count first lets the slice below keep only this generation's messages, not
    // earlier ones of the same test.
    const qsizetype before = m_responder->shown().size();
    // A negative result is treated as failure and leaves m_published empty, so the next caller
    // tries again.
    if (GenerateBudgetEntriesMonth(db, QStringLiteral("2026"), QStringLiteral("1"), true) < 0) return {};
    m_publishedShown = m_responder->shown().mid(before);
    m_published = db;
    return db;
  }

  // Eight lines for vouchers 1–4; voucher 5 matches no rule and gets none. Each voucher's budget
  // lines sit at XhinPzh 3 and 4, behind its own two lines, with the rule's zy0 as zy.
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
  // StartOnInstallation prepares the installation the tests use, including SysDataDir, which
  // makeSet reads and cleanupTestCase clears. OperatorName is set to the preparer name of vouchers
  // 1, 2, 4 and 5 in kVouchers. The rights tests therefore treat those vouchers as the operator's
  // own and voucher 3 as another operator's.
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
  // A fresh responder per test means shown() and last() see only that test's messages.
  void init() { m_responder = std::make_unique<ScriptedResponder>(); }
  // Clearing OperatorRights keeps the flags packed by a rights test from carrying into the next
  // test.
  void cleanup() {
    QVERIFY2(m_responder->unexpected().isEmpty(),
             qPrintable(m_responder->unexpected().join(QLatin1Char('\n'))));
    m_responder.reset();
    OperatorRights.clear();
  }

  // Matching and amounts on one voucher, rules in memory.
  void matching_data() {
    // The order of this list is the order the rules are tried in, independent of bh.
    QTest::addColumn<QStringList>("rules");  // "bh addMode zy_yes1" in matching order ("-" none)
    QTest::addColumn<QStringList>("ruleLines");
    QTest::addColumn<QStringList>("voucher");
    QTest::addColumn<Attributes>("chart");
    // 0 means no rule fits and nothing is refused. A positive value is the bh of the rule expected
    // to win.
    QTest::addColumn<int>("bh");  // -1: a rule's lines are met, but none fits: refused
    QTest::addColumn<QStringList>("lines");

    const QStringList travel{QStringLiteral("1 1 借 5001 借 7201 5001"),
                             QStringLiteral("1 2 贷 1011 贷 8001 1011")};
    // The voucher's zy, 报销差旅费, contains the rule's key text 差旅费, so rule 1 applies. The 800 comes
    // from the 5001 and 1011 lines, which are the rule lines' sources.
    QTest::newRow("key text found") << QStringList{QStringLiteral("1 0 差旅费")} << travel
                                    << QStringList{QStringLiteral("5001 800 0 报销差旅费"),
                                                   QStringLiteral("1011 0 800 报销差旅费")}
                                    << Attributes{} << 1
                                    << QStringList{QStringLiteral("7201 0 0 借 800.00"),
                                                   QStringLiteral("8001 0 0 贷 800.00")};
    // Without the key text in zy the rule does not apply. The result is bh 0 with no lines, which
    // is not a refusal.
    QTest::newRow("key text missing")
        << QStringList{QStringLiteral("1 0 差旅费")} << travel
        << QStringList{QStringLiteral("5001 800 0 办公用品"), QStringLiteral("1011 0 800 办公用品")}
        << Attributes{} << 0 << QStringList{};
    // Both rules fit, and rule 2 is listed first. The expected bh 2 and the 7101 line show that
    // list order decides, not the rule number.
    QTest::newRow("first fitting rule wins")
        << QStringList{QStringLiteral("2 1 -"), QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011"),
                       QStringLiteral("2 1 借 5001 借 7101 5001"), QStringLiteral("2 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 10 0"), QStringLiteral("1011 0 10")} << Attributes{} << 2
        << QStringList{QStringLiteral("7101 0 0 借 10.00"), QStringLiteral("8001 0 0 贷 10.00")};
    // The second rule line asks for a debit on 4001 but the voucher credits it, so the rule does
    // not fit. The result is bh 0, not a refusal.
    QTest::newRow("debit rule line, credit only")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 1011 借 8001 1011"), QStringLiteral("1 2 借 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("1011 5 0"), QStringLiteral("4001 0 5")} << Attributes{} << 0
        << QStringList{};
    // 借或贷 accepts 4001 on either side, so the same voucher now matches and gets both budget lines
    // of 5.00.
    QTest::newRow("either side") << QStringList{QStringLiteral("1 0 -")}
                                 << QStringList{QStringLiteral("1 1 借 1011 借 8001 1011"),
                                                QStringLiteral("1 2 借或贷 4001 贷 6001 4001")}
                                 << QStringList{QStringLiteral("1011 5 0"), QStringLiteral("4001 0 5")}
                                 << Attributes{} << 1
                                 << QStringList{QStringLiteral("8001 0 0 借 5.00"),
                                                QStringLiteral("6001 0 0 贷 5.00")};
    // The voucher books 10020101, which begins with 100201; 100201 shares the first shipped group
    // with the rule's 100101. The row expects this to satisfy the rule line.
    QTest::newRow("equivalent account matches")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 100101 借 8001 100101"),
                       QStringLiteral("1 2 贷 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("10020101 7 0"), QStringLiteral("4001 0 7")} << Attributes{} << 1
        << QStringList{QStringLiteral("8001 0 0 借 7.00"), QStringLiteral("6001 0 0 贷 7.00")};
    // The second rule line has no kjdm2, so only one budget line could result. The row expects the
    // rule to be chosen (bh 1) but no line written.
    QTest::newRow("single budget line writes nothing")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 - - -")}
        << QStringList{QStringLiteral("5001 3 0"), QStringLiteral("1011 0 3")} << Attributes{} << 1
        << QStringList{};
    // With the first line's source empty, the row expects 0.00 on both budget lines, even though
    // the second line names 1011 as its source.
    QTest::newRow("no amount sources: zero amounts")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 -"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 3 0"), QStringLiteral("1011 0 3")} << Attributes{} << 1
        << QStringList{QStringLiteral("7201 0 0 借 0.00"), QStringLiteral("8001 0 0 贷 0.00")};
    // The amounts keep the sign rule (amountSigns), but 5000 against -5000
    // is no budget entry: the voucher is refused.
    QTest::newRow("opposite side negated: unbalanced, refused")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 5001")}
        << QStringList{QStringLiteral("5001 5000 0"), QStringLiteral("1011 0 5000")} << Attributes{} << -1
        << QStringList{};
    // Rule 1 names only 500101 and 1011, which would leave the voucher's 500102 line without a
    // budget line. The row expects rule 2, which covers all three lines: 600 and 400 debited, 1000
    // credited.
    QTest::newRow("a rule leaving a line out gives way")
        << QStringList{QStringLiteral("1 0 -"), QStringLiteral("2 0 -")}
        << QStringList{QStringLiteral("1 1 借 500101 借 7201 500101"),
                       QStringLiteral("1 2 贷 1011 贷 8001 1011"),
                       QStringLiteral("2 1 借 500101 借 720101 500101"),
                       QStringLiteral("2 2 借 500102 借 720102 500102"),
                       QStringLiteral("2 3 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("500101 600 0"), QStringLiteral("500102 400 0"),
                       QStringLiteral("1011 0 1000")}
        << Attributes{} << 2
        << QStringList{QStringLiteral("720101 0 0 借 600.00"), QStringLiteral("720102 0 0 借 400.00"),
                       QStringLiteral("8001 0 0 贷 1000.00")};
    // Balanced, but the goods paid in cash, which the second rule names,
    // would get no budget line: neither rule covers the voucher.
    QTest::newRow("balanced with a named line left out: refused")
        << QStringList{QStringLiteral("1 0 -"), QStringLiteral("2 0 -")}
        << QStringList{QStringLiteral("1 1 借 500101 借 7201 500101"),
                       QStringLiteral("1 2 贷 1011 贷 8001 1011"),
                       QStringLiteral("2 1 借 500102 借 7201 500102"),
                       QStringLiteral("2 2 贷 1001 贷 8001 1001")}
        << QStringList{QStringLiteral("500101 600 0"), QStringLiteral("1011 0 600"),
                       QStringLiteral("500102 400 0"), QStringLiteral("1001 0 400")}
        << Attributes{} << -1 << QStringList{};
    // Balanced, but the 100 on 500104, which no rule names while they name
    // its sibling 500102, would get no budget line.
    QTest::newRow("a sibling of a named account left out: refused")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 500102 借 7201 500102"),
                       QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("500102 200 0"), QStringLiteral("500104 100 0"),
                       QStringLiteral("1011 0 200"), QStringLiteral("1001 0 100")}
        << Attributes{{QStringLiteral("5001"), 0},
                      {QStringLiteral("500102"), 0},
                      {QStringLiteral("500104"), 0}}
        << -1 << QStringList{};
    // 1602 and 1601 are named by no rule, so rule 1 still fits on the 600 and the 50 transfer gets
    // no budget line.
    QTest::newRow("a line no rule names is left alone")
        << QStringList{QStringLiteral("1 0 -")} << travel
        << QStringList{QStringLiteral("5001 600 0"), QStringLiteral("1011 0 600"),
                       QStringLiteral("1602 50 0"), QStringLiteral("1601 0 50")}
        << Attributes{} << 1
        << QStringList{QStringLiteral("7201 0 0 借 600.00"), QStringLiteral("8001 0 0 贷 600.00")};
    // Both 1212 lines carry different fzdm1 values (7 and 8), and the chart gives 8001 and 1212
    // the same sx 3. The expected result is one 8001 line per source line, carrying sx 3 and that
    // line's fzdm1 (20.00 and 30.00). The 6001 credit, whose account has no sx entry, stays a
    // single 50.00 line with 0 0.
    QTest::newRow("source through a group")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 1212 借 8001 1214"), QStringLiteral("1 2 贷 4001 贷 6001 4001")}
        << QStringList{QStringLiteral("1212 20 0 - 7"), QStringLiteral("1212 30 0 - 8"),
                       QStringLiteral("4001 0 50")}
        << Attributes{{QStringLiteral("8001"), 3}, {QStringLiteral("1212"), 3}} << 1
        << QStringList{QStringLiteral("8001 3 7 借 20.00"), QStringLiteral("8001 3 8 借 30.00"),
                       QStringLiteral("6001 0 0 贷 50.00")};
    // The same split on an expense: 7201 and 5001 share sx 5, so the 100 and 60 lines stay
    // separate with fzdm1 11 and 12 behind the one 160 credit.
    QTest::newRow("per source line")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 100 0 - 11"), QStringLiteral("5001 60 0 - 12"),
                       QStringLiteral("1011 0 160")}
        << Attributes{{QStringLiteral("7201"), 5}, {QStringLiteral("5001"), 5}} << 1
        << QStringList{QStringLiteral("7201 5 11 借 100.00"), QStringLiteral("7201 5 12 借 60.00"),
                       QStringLiteral("8001 0 0 贷 160.00")};
    // Here 5001's sx 0 differs from 7201's sx 5. The row expects one merged 7201 line of 160.00
    // with kjsx 5 and fzdm1 0.
    QTest::newRow("attribute differs: one line")
        << QStringList{QStringLiteral("1 0 -")}
        << QStringList{QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 1011")}
        << QStringList{QStringLiteral("5001 100 0 - 11"), QStringLiteral("5001 60 0 - 12"),
                       QStringLiteral("1011 0 160")}
        << Attributes{{QStringLiteral("7201"), 5}, {QStringLiteral("5001"), 0}} << 1
        << QStringList{QStringLiteral("7201 5 0 借 160.00"), QStringLiteral("8001 0 0 贷 160.00")};
  }
  // Builds the rule set in memory from the row, each rule titled "规则" plus its bh, and matches the
  // one voucher against it. No database is involved.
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
      // A "-" in the third field means the rule has no key text, so it applies regardless of zy.
      set.rules << BudgetRule{f[0].toInt(), f[1].toInt(), QStringLiteral("规则") + f[0],
                              f[2] == QLatin1String("-") ? QString() : f[2]};
    }
    set.lines = ruleLinesOf(ruleLines);
    set.groups = kShippedGroups;
    set.chartSx = chart;
    const BudgetMatch m = MatchBudgetRule(voucherOf(voucher), set);
    // A refused voucher reports bh 0, which is why -1 is clamped. The refusal itself is checked on
    // the next line.
    QCOMPARE(m.bh, std::max(bh, 0));
    QCOMPARE(m.refused, bh < 0);
    QCOMPARE(written(m), lines);
    // Every written line must carry the title of the winning rule. Refused and unmatched rows have
    // no lines, so this check does not run for them.
    for (const BudgetLineOut& l : m.lines) QCOMPARE(l.zy, QStringLiteral("规则%1").arg(bh));
  }

  // A budget line takes a source on its own side as it stands and one on
  // the other side negated.
  void amountSigns() {
    // Worked case: the first budget line is a debit whose source 5001 is also debited, so it takes
    // +5000. The second is a credit whose source 5001 sits on the debit side, so it takes -5000.
    const QList<double> amounts = ComputeBudgetAmounts(
        voucherOf({QStringLiteral("5001 5000 0"), QStringLiteral("1011 0 5000")}),
        ruleLinesOf({QStringLiteral("1 1 借 5001 借 7201 5001"), QStringLiteral("1 2 贷 1011 贷 8001 5001")}),
        kShippedGroups);
    QCOMPARE(amounts, (QList<double>{5000.0, -5000.0}));
  }

  // The typical vouchers of a month: each gets the budget lines of its rule
  // behind its own lines, the voucher no rule fits gets none.
  void generatesMonth() {
    // Five vouchers, of which only 1–4 fit a rule, so the count is 4. The true argument makes the
    // count message appear in the responder.
    const QString db = makeSet();
    QVERIFY(!db.isEmpty());
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true), 4);
    QCOMPARE(m_responder->last(), QStringLiteral("2024年6月共生成了预算分录数为：4"));
    QCOMPARE(budgetLines(db), expectedAll());
    // The generated lines carry the voucher's head fields and the marks.
    DbQuery q;
    // bz='ys_auto' marks the generated lines; voucher 3 has two of them.
    QVERIFY(OpenQuery(q, db, QStringLiteral("select * from pzGL where bz='ys_auto' and pzh=3")));
    for (q->first(); !q->eof(); q->next()) {
      QCOMPARE(q->fieldByName(QStringLiteral("day")).asInteger(), 3);
      QCOMPARE(q->fieldByName(QStringLiteral("fjs")).asInteger(), 2);
      QCOMPARE(q->fieldByName(QStringLiteral("shRen")).asString(), QStringLiteral("审核"));
      // Voucher 3 was written with the other preparer name, yet the generated lines are expected
      // to carry 甲, the OperatorName set in initTestCase.
      QCOMPARE(q->fieldByName(QStringLiteral("zdRen")).asString(), QStringLiteral("甲"));
    }
  }

  void generatesVoucher_data() {
    // result is 1 when the voucher got budget lines and 0 otherwise. lines counts every budget
    // line in the set after the call.
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("lines");
    QTest::newRow("matched") << QStringLiteral("2") << 1
                             << QStringLiteral("2024年6月2号凭证对应的预算分录已生成！") << 2;
    QTest::newRow("no rule") << QStringLiteral("5") << 0
                             << QStringLiteral("2024年6月5号凭证没有匹配的预算分录！") << 0;
    // A voucher number the month does not contain returns 0 and shows no message, so last() is
    // expected to be empty.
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
    // Month generation writes 8 lines. Generating voucher 1 again adds two more, so voucher 1
    // holds 4 budget lines before the regeneration.
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"),
                                          QStringLiteral("1"), false),
             1);
    QCOMPARE(budgetLines(db, QStringLiteral(" and pzh=1")).size(), 4);
    // Regenerating voucher 1 in mode 1 removes all four of its generated lines and writes two. The
    // set then equals expectedAll again, including XhinPzh 3 and 4, so the new lines are numbered
    // from the voucher's remaining lines.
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
    // Even mode 0, which asks for all lines, keeps the hand line when only one voucher is
    // regenerated.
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
  // Each case runs twice with the responder cleared in between. The second run must show the same
  // messages and leave the same lines, which proves that regeneration adds no second set.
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
    // Numbering first gives pzh2 1–4 to the vouchers with budget lines. Setting 2 and 4 to 9 then
    // leaves two numbers a new numbering run would rewrite.
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false));
    QVERIFY(ExecSql(db, QStringLiteral("update pzGL set pzh2=9 where pzh in (2, 4)")));
    // The first trigger aborts any insert on 6101, which only voucher 4's budget credit uses. The
    // second aborts a pzh2 change on voucher 4.
    sqliteExec(db,
               QStringLiteral("create trigger no_6101 before insert on pzGL when new.kjdm='6101' begin "
                              "select raise(abort, 'refused'); end; create trigger no_pzh2 before update "
                              "of pzh2 on pzGL when new.pzh=4 begin select raise(abort, 'refused'); end;"));
    // The full regeneration deletes every budget line and then fails on voucher 4's 6101 line. It
    // reports one message naming the abort.
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), {}, 0, true), -1);
    QCOMPARE(m_responder->shown().size(), 1);
    QVERIFY(m_responder->last().contains(QStringLiteral("refused")));
    // The set is back to expectedAll, so the deletion and the lines of vouchers 1–3 written before
    // the failure were undone along with it.
    QCOMPARE(budgetLines(db), expectedAll());
    // Voucher 4 alone fails the same way and leaves its earlier lines in place.
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"),
                                          QStringLiteral("4"), false),
             -1);
    QCOMPARE(budgetLines(db), expectedAll());
    m_responder->clear();
    QVERIFY(!NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true));
    QCOMPARE(m_responder->shown().size(), 1);
    // Voucher 2 keeps 9 although a numbering run would give it 2, so its update was undone
    // together with voucher 4's refused one. 1=1 and 3=3 remain from the first numbering, and 5=0
    // because voucher 5 has no budget line.
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=9"), QStringLiteral("3=3"),
                                       QStringLiteral("4=9"), QStringLiteral("5=0")}));
  }

  // A deletion the database refuses is reported and nothing is generated.
  void failedDeletionStops() {
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    // The trigger refuses every delete on pzGL, whatever the row.
    sqliteExec(db, QStringLiteral("create trigger no_delete before delete on pzGL begin select raise(abort, "
                                  "'locked'); end;"));
    // Regeneration stops at the failed deletion with -1 and generates nothing. The existing lines
    // therefore stay exactly as before.
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), {}, 1, true), -1);
    QVERIFY(m_responder->last().startsWith(QStringLiteral("2024年6月的预算分录删除失败")));
    QCOMPARE(budgetLines(db), expectedAll());
    // Deleting directly in mode 0 fails as well and reports false.
    QVERIFY(!DeleteBudgetEntries(db, QStringLiteral("2024"), QStringLiteral("6"), 0, true));
    QCOMPARE(budgetLines(db), expectedAll());
  }

  // Mode 1 removes the generated lines only, Mode 0 every budget line; a
  // voucher's deletion leaves the other vouchers' lines.
  void deletes_data() {
    // Each case starts from the month's generated lines plus a hand line on voucher 5 without bz,
    // and a July line marked ys_auto that lies outside the month.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("pzh");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("generated") << 1 << QString()
                               << QStringLiteral("2024年6月的预算分录（仅删除自动生成的）删除完毕！")
                               << QStringList{QStringLiteral("5 3 8001 0.00 500.00 手工")};
    QTest::newRow("all") << 0 << QString() << QStringLiteral("2024年6月的预算分录（全部）删除完毕！")
                         << QStringList{};
    // The message for one voucher is the same as for the month in mode 1; it names no voucher
    // number.
    QTest::newRow("one voucher") << 1 << QStringLiteral("1")
                                 << QStringLiteral("2024年6月的预算分录（仅删除自动生成的）删除完毕！")
                                 << expectedAll().mid(2) +
                                        QStringList{QStringLiteral("5 3 8001 0.00 500.00 手工")};
  }
  // The checks are split by month, so any deletion that strayed outside June would show in the
  // July count.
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
    // The July line marked ys_auto must survive every case, because the deletion is bound to year
    // and month.
    QCOMPARE(budgetLines(db, QStringLiteral(" and [month]=7")).size(), 1);
  }

  // Paused rules take no part; rules added in the editor come before the
  // template rules.
  void readsRuleState() {
    // Pausing rule 2 takes the salary voucher out of matching. The new rule 9, with addMode 1 and
    // titled 自定, maps 500102 and 1011 to budget lines.
    const QString db = makeSet();
    QVERIFY(ExecSql(db, QStringLiteral("update pz2pzMcGL set pause=true where bh=2")));
    QVERIFY(ExecSql(
        db, QStringLiteral("insert into pz2pzMcGL (bh, addMode, pause, zy0) values (9, 1, false, '自定')")));
    QVERIFY(ExecSql(db, QStringLiteral("insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc) values "
                                       "(9, 1, '借', '500102', '借', '720101010101', '500102')")));
    QVERIFY(ExecSql(db, QStringLiteral("insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc) values "
                                       "(9, 2, '贷', '1011', '贷', '8001', '1011')")));
    // Only vouchers 1, 3 and 4 match, so the count is 3.
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 3);
    // Voucher 2 has no lines because its rule is paused. Voucher 3 fits both rule 3 and rule 9,
    // and gets rule 9's 自定 lines, so the added rule was tried first.
    QCOMPARE(budgetLines(db, QStringLiteral(" and pzh in (2,3)")),
             (QStringList{QStringLiteral("3 3 720101010101 1200.00 0.00 自定"),
                          QStringLiteral("3 4 8001 0.00 1200.00 自定")}));
  }

  void emptyMonth() {
    // July of 2024 has no vouchers in this set.
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("7"), true), 0);
    QVERIFY(m_responder->shown().isEmpty());
    // Numbering an empty month returns false, and like the generation above it shows no message.
    QVERIFY(!NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("7"), true));
    QVERIFY(m_responder->shown().isEmpty());
  }

  // Budget numbers 1 .. n in voucher order, 0 on vouchers without budget
  // lines; a second run writes nothing.
  void numbersMonth() {
    // Presetting pzh2 to 7 on every line forces every voucher's number to be rewritten. Only
    // vouchers 2 and 4 get budget lines, so they become 1 and 2 and the others 0.
    const QString db = makeSet();
    QVERIFY(ExecSql(db, QStringLiteral("update pzGL set pzh2=7")));
    for (const char* n : {"2", "4"})
      QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QLatin1String(n),
                                            false),
               1);
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), true));
    // The completion message continues after "\r\r注：", so only its start is compared.
    QVERIFY(m_responder->last().startsWith(QStringLiteral("2024年6月的预算号生成完毕！\r\r注：")));
    const QStringList expected{QStringLiteral("1=0"), QStringLiteral("2=1"), QStringLiteral("3=0"),
                               QStringLiteral("4=2"), QStringLiteral("5=0")};
    QCOMPARE(numbers(db), expected);
    // The trigger logs every row any update touches. An empty log after the second run shows that
    // rows already numbered correctly are not updated again.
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
    // Voucher 3 has no budget lines and gets 0.
    QCOMPARE(NumberBudgetVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("3"), false),
             0);
    QCOMPARE(
        NumberBudgetVoucher(db, QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("04"), false), 0);
    // Together, the calls for "3" and "04" leave voucher 4 at 0 while voucher 2 keeps 1, as this
    // comparison expects.
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=0"), QStringLiteral("2=1"), QStringLiteral("3=0"),
                                       QStringLiteral("4=0"), QStringLiteral("5=0")}));
  }

  // Renumbering a month needs the modify rights of its vouchers: the
  // operator's own (甲) and another operator's (乙), open or closed month.
  void numberingRights_data() {
    // The id of the catalogue right whose flag is cleared. The closed column is passed through to
    // the numbering call.
    QTest::addColumn<int>("refused");  // right held back, 0 none
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("all rights") << 0 << false << true;
    QTest::newRow("own, open") << 58 << false << false;
    QTest::newRow("others', open") << 60 << false << false;
    QTest::newRow("others', closed") << 61 << true << false;
    QTest::newRow("closed right not needed when open") << 61 << false << true;
  }
  // Generates the month first, so all four matched vouchers have budget lines to number.
  void numberingRights() {
    QFETCH(int, refused);
    QFETCH(bool, closed);
    QFETCH(bool, allowed);
    const QString db = makeSet();
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false), 4);
    // Starts with every right granted, then clears only the flag whose catalogue id equals
    // refused, and packs the result into OperatorRights.
    QString flags(RightsCatalogueSize, QLatin1Char('1'));
    for (int i = 0; i < RightsCatalogue().size(); ++i)
      if (RightsCatalogue()[i].id == refused) flags[i] = QLatin1Char('0');
    OperatorRights = PackRights(flags);
    QCOMPARE(NumberBudgetVouchersMonth(db, QStringLiteral("2024"), QStringLiteral("6"), false, closed),
             allowed);
    // When allowed, vouchers 1–4 get numbers 1–4, so "4=4" exists. When refused, nothing is
    // numbered and the pair is absent.
    QCOMPARE(numbers(db).contains(QStringLiteral("4=4")), allowed);
    // A refusal shows exactly one message; an allowed run shows none because its show argument is
    // false.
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
  // Only the rights check runs; nothing is generated or numbered. Voucher 1 was written with
  // OperatorName's name, voucher 3 with the other preparer name.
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
    // Builds a new set through the normal creation path with the government system entry, so its
    // rules are the template ones rather than makeSet's fixture rules.
    NewAccountSet input = SeedSetInput(QStringLiteral("事业单位"), QStringLiteral("42222222"));
    input.dwmc = QStringLiteral("澄川市第一中学");
    input.zdbh = 41;
    input.zdLX = 1;
    input.systemEntry = QStringLiteral("41    政府会计制度");
    const CreateResult created = CreateAccountSet(input);
    QVERIFY2(created.outcome == CreateOutcome::Created, qPrintable(created.message));
    const QString db = created.dbname;
    QVERIFY(QueryRecordCount(db, QStringLiteral("select * from pz2pzMcGL")) > 0);
    // Every template rule must come with addMode 0 and unpaused.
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
    // All six vouchers are dated 2026-01-08 and numbered 1, 2 by line within each voucher, as
    // makeSet does.
    QVERIFY(ExecSqlBatch(db, s, {}, QStringLiteral("fixture failed")));
    // Voucher 5, cash drawn from the bank, needs no budget entry, so 5 of 6 vouchers count.
    QCOMPARE(GenerateBudgetEntriesMonth(db, QStringLiteral("2026"), QStringLiteral("1"), false), 5);
    const QStringList lines = budgetLines(db);
    QStringList accounts;
    // Keeping the first five fields drops zy, so the check does not depend on the template rules'
    // titles.
    for (const QString& l : lines) accounts << l.section(QLatin1Char(' '), 0, 4);
    QCOMPARE(
        accounts,
        (QStringList{
            QStringLiteral("1 3 800101 80000.00 0.00"), QStringLiteral("1 4 60010102 0.00 80000.00"),
            QStringLiteral("2 3 720101010201 2600.00 0.00"), QStringLiteral("2 4 800101 0.00 2600.00"),
            QStringLiteral("3 3 720101010101 45000.00 0.00"), QStringLiteral("3 4 800101 0.00 45000.00"),
            QStringLiteral("4 3 800102 12000.00 0.00"), QStringLiteral("4 4 610102 0.00 12000.00"),
            QStringLiteral("6 3 720101010201 900.00 0.00"), QStringLiteral("6 4 60010102 0.00 900.00")}));
    // Voucher 5 has no budget line, so it gets 0 and voucher 6 takes the fifth number: 6=5.
    QVERIFY(NumberBudgetVouchersMonth(db, QStringLiteral("2026"), QStringLiteral("1"), false));
    QCOMPARE(numbers(db), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=2"), QStringLiteral("3=3"),
                                       QStringLiteral("4=4"), QStringLiteral("5=0"), QStringLiteral("6=5")}));
  }

  // Every template rule fits the voucher made of its own financial lines
  // (debits of different sizes, the credits sharing their total): no other
  // rule takes that voucher first, and it gets all of the rule's budget
  // lines, none zero, balanced.
  void templateRulesFitTheirOwnVouchers() {
    // Builds one voucher per template rule from the rule's own financial lines, then matches it
    // against the whole loaded rule set.
    const QString db = MakeGovSeedSet(QStringLiteral("规则自检"));
    QVERIFY(!db.isEmpty());
    const BudgetRuleSet rules = LoadBudgetRules(db);
    QVERIFY(!rules.rules.isEmpty());
    for (const BudgetRule& rule : rules.rules) {
      const QString at = QString::number(rule.bh) + QLatin1Char(' ') + rule.zy0;
      QList<BudgetRuleLine> lines;
      for (const BudgetRuleLine& l : rules.lines)
        if (l.bh == rule.bh) lines << l;
      QList<BudgetVoucherLine> voucher;
      // Debit amounts cycle through these four sizes, so a rule with several debits gets unequal
      // amounts and a mixed-up source would show.
      const double sizes[] = {1000, 300, 70, 9};
      double total = 0;
      int debits = 0, credits = 0, budgetLines = 0;
      for (const BudgetRuleLine& l : lines) {
        // Counts the rule lines with a budget account; that is how many output lines the match
        // must give.
        if (!l.kjdm2.isEmpty()) ++budgetLines;
        // Any jd other than 贷, including 借或贷, is built as a debit here.
        if (l.jd == QStringLiteral("贷")) {
          ++credits;
          continue;
        }
        BudgetVoucherLine v;
        v.kjdm = l.kjdm;
        v.jfje = sizes[debits++ % 4];
        total += v.jfje;
        voucher << v;
      }
      double left = total;
      int given = 0;
      for (const BudgetRuleLine& l : lines) {
        if (l.jd != QStringLiteral("贷")) continue;
        BudgetVoucherLine v;
        v.kjdm = l.kjdm;
        // The credits share the debit total evenly, and the last credit takes whatever is left, so
        // the voucher balances exactly. Example: debits 1000 + 300 = 1300 and three credits give
        // 433.33…, 433.33… and 1300 minus both.
        v.dfje = ++given == credits ? left : total / credits;
        left -= v.dfje;
        voucher << v;
      }
      const BudgetMatch m = MatchBudgetRule(voucher, rules);
      QVERIFY2(m.bh == rule.bh, qPrintable(at + QStringLiteral(": taken by rule %1").arg(m.bh)));
      QVERIFY2(m.lines.size() == budgetLines, qPrintable(at));
      double debit = 0, credit = 0;
      for (const BudgetLineOut& l : m.lines) {
        QVERIFY2(l.amount > 0, qPrintable(at + QLatin1Char(' ') + l.kjdm));
        (l.debit ? debit : credit) += l.amount;
      }
      // Sides are compared in cents through qRound64, so floating-point remainders from the split
      // do not fail a balanced result.
      QVERIFY2(qRound64(debit * 100) == qRound64(credit * 100), qPrintable(at));
    }
  }

  // The month of published vouchers: the budget side of every voucher
  // balances, the count leaves out the vouchers that need no entry or that
  // no rule covers, and a warning names the latter.
  void publishedMonthBalances() {
    // Reuses the cached published month; the messages checked below are the ones captured when it
    // was generated.
    const QString db = publishedMonth();
    QVERIFY(!db.isEmpty());
    QStringList refused;
    int withEntry = 0;
    // With the current table of 35 cases, 32 have a budget entry and cases 34 and 35 are refused.
    // The expected messages are therefore the count 32 and a warning naming "34、35".
    for (int n = 1; n <= publishedCases().size(); ++n) {
      const PublishedCase& c = publishedCases()[n - 1];
      if (c.refused) refused << QString::number(n);
      if (!c.budget.isEmpty()) ++withEntry;
    }
    QCOMPARE(m_publishedShown,
             (QStringList{QStringLiteral("2026年1月共生成了预算分录数为：%1").arg(withEntry),
                          refusal(refused.join(QStringLiteral("、")))}));
    // Sums each voucher's generated lines by side. Only vouchers with ys_auto lines appear, so the
    // row count must equal withEntry.
    const QList<QStringList> sides =
        rows(db, QStringLiteral("select pzh, sum(jfJE), sum(dfJE), count(*) from pzGL where [year]=2026 and "
                                "[month]=1 and bz='ys_auto' group by pzh order by pzh"));
    QCOMPARE(sides.size(), withEntry);
    for (const QStringList& r : sides)
      QVERIFY2(qRound64(r[1].toDouble() * 100) == qRound64(r[2].toDouble() * 100),
               qPrintable(QStringLiteral("voucher ") + r[0] + QLatin1Char(' ') + r.join(QLatin1Char(' '))));
  }

  // Generating one voucher that no rule covers shows only the warning that
  // names it, and writes nothing, also after its generated lines were
  // deleted first.
  void refusedVoucher() {
    // Voucher numbers are case positions plus one. The loop needs at least one refused case in the
    // table, which the current table has.
    const QString db = publishedMonth();
    QVERIFY(!db.isEmpty());
    int pzh = 0;
    while (!publishedCases()[pzh].refused) ++pzh;
    const QString n = QString::number(++pzh);
    m_responder->clear();
    // Generating the refused voucher alone returns 0 and shows only its own warning.
    QCOMPARE(GenerateBudgetEntriesVoucher(db, QStringLiteral("2026"), QStringLiteral("1"), n, true), 0);
    // Regenerating it in mode 1 first deletes its generated lines (it has none) and is then
    // refused the same way.
    QCOMPARE(RegenerateBudgetEntries(db, QStringLiteral("2026"), QStringLiteral("1"), n, 1, true), 0);
    QCOMPARE(m_responder->shown(), (QStringList{refusal(n), refusal(n)}));
    // No budget-account line exists on the voucher afterwards, so neither call wrote anything.
    QCOMPARE(
        rows(db, QStringLiteral("select count(*) from pzGL where [year]=2026 and [month]=1 and pzh=%1 and "
                                "kjdm in (select dm from kjkmGL where lb>6)")
                     .arg(n)),
        QList<QStringList>{{QStringLiteral("0")}});
  }

  void publishedEntries_data() {
    QTest::addColumn<int>("pzh");
    QTest::addColumn<QStringList>("budget");
    int pzh = 0;
    // Row tags are the case names, and pzh counts from 1 in the same order publishedMonth used.
    for (const PublishedCase& c : publishedCases()) QTest::newRow(c.name) << ++pzh << c.budget;
  }
  // Each voucher gets the published budget lines, behind its own lines.
  void publishedEntries() {
    QFETCH(int, pzh);
    QFETCH(QStringList, budget);
    const QString db = publishedMonth();
    QVERIFY(!db.isEmpty());
    QStringList lines;
    for (const QStringList& r :
         rows(db,
              QStringLiteral("select kjdm, jfJE, dfJE from pzGL where [year]=2026 and [month]=1 and pzh=%1 "
                             "and bz='ys_auto' order by XhinPzh, id")
                  .arg(pzh)))
      lines << r[0] + QLatin1Char(' ') + QString::number(r[1].toDouble()) + QLatin1Char(' ') +
                   QString::number(r[2].toDouble());
    QCOMPARE(lines, budget);
  }
};

// QTEST_MAIN supplies main, which runs every private slot of the class. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstBudgetEntries)
#include "tst_budgetentries.moc"
