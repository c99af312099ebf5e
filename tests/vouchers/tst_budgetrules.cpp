// The budget rules as the rule editor keeps them: its checks, saving and
// reading rules back, the equivalent-account groups, the copy from another
// set (each deletion option, all or nothing) and the industry switch.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/BudgetRulesFixture.h"
#include "vouchers/BudgetEntries.h"
#include "vouchers/BudgetRules.h"

using namespace budgetrules;
using namespace budgetfixture;

namespace {

// "jd kjdm jd2 kjdm2 item je2Calc" per grid row, "-" for an empty cell;
// rows are labelled 1, 2, … and the grid is padded to 50 rows.
QList<EditorRow> rowsOf(const QStringList& rows) {
  // Fields are split on single spaces, so a cell can never hold a space; a row with fewer than six
  // fields leaves the later cells empty, because value() returns an empty string past the end.
  QList<EditorRow> out;
  for (const QString& text : rows) {
    QStringList f = text.split(QLatin1Char(' '));
    for (QString& s : f)
      if (s == QLatin1String("-")) s.clear();
    EditorRow r;
    r.jd = f.value(0);
    r.kjdm = f.value(1);
    r.jd2 = f.value(2);
    r.kjdm2 = f.value(3);
    r.itemName = f.value(4);
    r.je2Calc = f.value(5);
    out << r;
  }
  while (out.size() < 50) out << EditorRow{};
  // Labels are set after padding, so padded rows are numbered too: a three-row input gives labels
  // "1" to "50".
  for (int i = 0; i < out.size(); ++i) out[i].label = QString::number(i + 1);
  return out;
}

// Expected for two strict cases: only one row has both halves complete, or no row has an amount
// source.
const QString kTwoLines = QStringLiteral(
    "下方表格中，至少需要两行有完整的内容!\n\n注：1)双方分录至少必须有两行\n"
    "　　2)双方分录的方向、会计科目都必须选择，\n　　　其中，预算分录的辅助科目则可以不选。\n"
    "　　3)财务分录的行数可以大于预算分录的行数");

// QueryRows joins each head's columns with "|" in the Columns order. So "5|0|1|False|报销差旅费用|差旅"
// reads as bh 5, xh 0, addMode 1, pause False; a missing zy_yes1 leaves a trailing empty field.
QStringList heads(const QString& db) {
  return QueryRows(db, QStringLiteral("select * from pz2pzMcGL order by bh"),
                   Columns("bh xh addMode pause zy0 zy_yes1"));
}
// Lines come out ordered by rule, then by xh within the rule; fzdm1_2 shows 0 on rows whose itemId
// was never set.
QStringList lines(const QString& db) {
  return QueryRows(db, QStringLiteral("select * from pz2pzDyGL order by bh, xh"),
                   Columns("bh xh jd kjdm jd2 kjdm2 je2Calc fzdm1_2 bz"));
}

}  // namespace

// The installation is built once for the whole class, while the scripted responder is rebuilt for
// each test function so that prompts never leak between tests.
class TstBudgetRules : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  // Records every prompt it was not scripted for; cleanup() fails the test if any were recorded.
  std::unique_ptr<ScriptedResponder> m_responder;

 private Q_SLOTS:
  // Every later test creates its set files under SysDataDir, so the run stops here if the
  // installation is invalid.
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
  }
  void cleanupTestCase() {
    SysDataDir.clear();
    m_install.reset();
  }
  void init() { m_responder = std::make_unique<ScriptedResponder>(); }
  // Any unexpected prompt fails the test, with all of them listed one per line in the failure
  // message.
  void cleanup() {
    QVERIFY2(m_responder->unexpected().isEmpty(),
             qPrintable(m_responder->unexpected().join(QLatin1Char('\n'))));
    m_responder.reset();
  }

  // The strict check (saving) and the lenient one (amount-source picker).
  void checkRule_data() {
    // An empty expected message means the rule passes the check.
    QTest::addColumn<QString>("zy0");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("message");

    // Each good row has a side, an account, a budget side, a budget account, no item, and an
    // amount source equal to its own account.
    const QStringList good{QStringLiteral("借 5001 借 7201 - 5001"),
                           QStringLiteral("贷 1011 贷 8001 - 1011")};
    const QStringList others{QStringLiteral("支付工资"), QStringLiteral("收到财政拨款")};
    const QString empty = QStringLiteral("[预算分录的摘要]不能为空，请输入！");
    const QString twice = QStringLiteral("[预算分录的摘要]内容与现有内容存在重复，请重新输入！");
    const QString gap = QStringLiteral("下方表格中，必须从第一行开始填写，不能出现中间空行！");

    QTest::newRow("good rule") << "报销" << others << good << true << QString();
    QTest::newRow("no entry text") << "" << others << good << true << empty;
    // A summary of only blanks gets the same message as an empty one, even in the lenient check.
    QTest::newRow("blank entry text") << "   " << others << good << false << empty;
    QTest::newRow("another rule's text") << "支付工资" << others << good << true << twice;
    // When modifying, the list of other summaries leaves out the rule's own text, so keeping that
    // text is not a duplicate.
    QTest::newRow("own text when modifying")
        << "支付工资" << QStringList{QStringLiteral("收到财政拨款")} << good << true << QString();
    // A blank row between filled rows is refused in both modes.
    QTest::newRow("rows 1 and 3") << "报销" << others
                                  << QStringList{good[0], QStringLiteral("- - - - - -"), good[1]} << true
                                  << gap;
    QTest::newRow("gap, lenient too")
        << "报销" << others << QStringList{good[0], QStringLiteral("- - - - - -"), good[1]} << false << gap;
    // Under the strict check, a row holding only an item counts as used and so is incomplete.
    // Under the lenient check, a trailing row like that is ignored.
    QTest::newRow("item only, strict: a used row")
        << "报销" << others << QStringList{good[0], QStringLiteral("- - - - 张三 -"), good[1]} << true
        << QStringLiteral("下方表格中，第2行填写不完整，请补充!");
    QTest::newRow("item only, lenient: not counted")
        << "报销" << others << QStringList{good[0], good[1], QStringLiteral("- - - - 张三 -")} << false
        << QString();
    // Budget columns filled without the financial side and account make the row incomplete.
    QTest::newRow("budget part without financial part")
        << "报销" << others << QStringList{good[0], QStringLiteral("- - 贷 8001 - 1011")} << true
        << QStringLiteral("下方表格中，第2行填写不完整，请补充!");
    QTest::newRow("side without account")
        << "报销" << others << QStringList{good[0], QStringLiteral("贷 - - - - -")} << false
        << QStringLiteral("下方表格中，第2行填写不完整，请补充!");
    // The strict check refuses a budget account that has no budget side, with a different message
    // that names row 3. The lenient check lets it through.
    QTest::newRow("budget account without side, strict")
        << "报销" << others << QStringList{good[0], good[1], QStringLiteral("贷 1001 - 8001 - -")} << true
        << QStringLiteral("下方表格中，第3行内容不完整！");
    QTest::newRow("budget account without side, lenient")
        << "报销" << others << QStringList{good[0], good[1], QStringLiteral("贷 1001 - 8001 - -")} << false
        << QString();
    // The second row has only its financial half, so just one complete pair exists.
    QTest::newRow("one complete pair")
        << "报销" << others << QStringList{good[0], QStringLiteral("贷 1011 - - - -")} << true << kTwoLines;
    // A third row with only a financial half is accepted, because the financial lines may
    // outnumber the budget lines.
    QTest::newRow("more financial than budget lines")
        << "报销" << others << QStringList{good[0], good[1], QStringLiteral("贷 1218 - - - -")} << true
        << QString();
    // With no amount source in any row, the strict check treats the grid as having no complete
    // pair; the lenient check accepts it.
    QTest::newRow("no amount sources, strict")
        << "报销" << others
        << QStringList{QStringLiteral("借 5001 借 7201 - -"), QStringLiteral("贷 1011 贷 8001 - -")} << true
        << kTwoLines;
    QTest::newRow("no amount sources, lenient")
        << "报销" << others
        << QStringList{QStringLiteral("借 5001 借 7201 - -"), QStringLiteral("贷 1011 贷 8001 - -")} << false
        << QString();
    QStringList full;
    // Alternating the good rows fills all 50 rows, so the check must also cover the last grid row.
    for (int i = 0; i < 50; ++i) full << good[i % 2];
    QTest::newRow("every row used") << "报销" << others << full << true << QString();
  }
  void checkRule() {
    QFETCH(QString, zy0);
    QFETCH(QStringList, others);
    QFETCH(QStringList, rows);
    QFETCH(bool, strict);
    QFETCH(QString, message);
    QCOMPARE(CheckRule(zy0, others, rowsOf(rows), strict), message);
  }

  // Matching trims the query and ignores case. It looks at the summary text, the py field and the
  // next text field. " CZB " finds only rule 1 through "sdczbk"; "cz" finds rules 1 and 3; "faa"
  // finds rule 2 through its third text field; an empty query returns every head in its given
  // order.
  void filterHeads() {
    const QList<RuleHead> all{
        {1, 0, false, QStringLiteral("收到财政拨款"), QStringLiteral("sdczbk"), {}, {}},
        {2, 0, false, QStringLiteral("支付工资"), QStringLiteral("zfgz"), QStringLiteral("faaw"), {}},
        {3, 1, true, QStringLiteral("Czk 退回"), QStringLiteral("czkth"), {}, {}}};
    auto numbers = [](const QList<RuleHead>& h) {
      QList<int> out;
      for (const RuleHead& r : h) out << r.bh;
      return out;
    };
    QCOMPARE(numbers(FilterRuleHeads(all, QStringLiteral(" CZB "))), (QList<int>{1}));
    QCOMPARE(numbers(FilterRuleHeads(all, QStringLiteral("cz"))), (QList<int>{1, 3}));
    QCOMPARE(numbers(FilterRuleHeads(all, QStringLiteral("faa"))), (QList<int>{2}));
    QCOMPARE(numbers(FilterRuleHeads(all, QStringLiteral("工资"))), (QList<int>{2}));
    QCOMPARE(numbers(FilterRuleHeads(all, QString())), (QList<int>{1, 2, 3}));
  }

  // Added, then only its key text changed, then its lines changed; each read
  // back as the editor and generation read it.
  void saveAndReadBack() {
    // MakeSetFile returns an empty name on failure. The seeded set holds rules 1 to 4 and nine
    // lines.
    const QString db = MakeSetFile(11);
    QVERIFY(!db.isEmpty());
    SaveRequest add;
    // State 1 adds a new rule.
    add.state = 1;
    add.zy0 = QStringLiteral("报销差旅费用");
    add.zyYes1 = QStringLiteral("差旅");
    add.rows = rowsOf({QStringLiteral("借 5001 借 720102 项目甲 5001"),
                       QStringLiteral("贷 1218 贷 800101 - 1218"), QStringLiteral("贷 1001 - - - -")});
    // The item id of the first row is stored as fzdm1_2 (7); the other rows store 0.
    add.rows[0].itemId = 7;
    QString error;
    // The new rule takes the next free number after the seeded 1 to 4. Its addMode records the
    // saving state: 1 here, and 3 after the modifying saves below.
    const int bh = SaveRule(db, add, &error);
    QCOMPARE(error, QString());
    QCOMPARE(bh, 5);
    QCOMPARE(heads(db).last(), QStringLiteral("5|0|1|False|报销差旅费用|差旅"));
    // py holds the lowercase initials of zy0, here "bxclfy".
    QCOMPARE(QueryRows(db, QStringLiteral("select py from pz2pzMcGL where bh=5"), Columns("py")),
             QStringList{QStringLiteral("bxclfy")});
    const QStringList added{QStringLiteral("5|1|借|5001|借|720102|5001|7|-"),
                            QStringLiteral("5|2|贷|1218|贷|800101|1218|0|-"),
                            QStringLiteral("5|3|贷|1001|-|-|-|0|-")};
    // mid(9) skips the nine seeded lines; the third row, filled only on its financial side, keeps
    // empty budget columns.
    QCOMPARE(lines(db).mid(9), added);
    QList<BudgetRuleLine> read;
    QVERIFY(ReadRuleLines(db, 5, &read));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].fzdm1_2, 7);
    // Generation sees the new rule as active, ahead of the template rules.
    const BudgetRuleSet rules = LoadBudgetRules(db);
    QList<int> active;
    for (const BudgetRule& r : rules.rules) active << r.bh;
    // Seeded rule 4 is paused, so generation leaves it out; the new rule 5 comes after rule 3 and
    // before rules 1 and 2.
    QCOMPARE(active, (QList<int>{3, 5, 1, 2}));

    // The line ids are captured to prove that a save touching only the key text leaves the line
    // records in place.
    const QStringList ids =
        QueryRows(db, QStringLiteral("select id from pz2pzDyGL where bh=5 order by xh"), Columns("id"));
    SaveRequest keyOnly;
    keyOnly.state = 3;
    keyOnly.bh = 5;
    keyOnly.zy0 = QStringLiteral("报销差旅费用");
    keyOnly.zyYes1 = QStringLiteral("出差");
    // linesChanged false with an all-empty grid: the lines survive because they are not rewritten.
    keyOnly.linesChanged = false;
    keyOnly.rows = rowsOf({});
    QCOMPARE(SaveRule(db, keyOnly, &error), 5);
    QCOMPARE(heads(db).last(), QStringLiteral("5|0|3|False|报销差旅费用|出差"));
    QCOMPARE(QueryRows(db, QStringLiteral("select id from pz2pzDyGL where bh=5 order by xh"), Columns("id")),
             ids);

    // Rewriting the lines replaces all three of them with two, numbered again from xh 1; the total
    // becomes 9 seeded plus 2.
    SaveRequest relined = keyOnly;
    relined.linesChanged = true;
    relined.rows =
        rowsOf({QStringLiteral("借 5001 借 720101 - 5001"), QStringLiteral("贷 1011 贷 800101 - 1011")});
    QCOMPARE(SaveRule(db, relined, &error), 5);
    QCOMPARE(lines(db).mid(9), (QStringList{QStringLiteral("5|1|借|5001|借|720101|5001|0|-"),
                                            QStringLiteral("5|2|贷|1011|贷|800101|1011|0|-")}));
    QCOMPARE(lines(db).size(), 11);  // the other rules untouched
  }

  // A write failing on the second line leaves the rule as it was: head and
  // lines.
  void saveFailingMidwayChangesNothing() {
    const QString db = MakeSetFile(12);
    QVERIFY(!db.isEmpty());
    const QStringList headsBefore = heads(db), linesBefore = lines(db);
    // The trigger aborts the insert of the second line, after the first may already be written.
    // The head update and any line deletes must roll back with it.
    QVERIFY(RawExec(db, QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON pz2pzDyGL WHEN NEW.xh = 2 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    SaveRequest modify;
    modify.state = 3;
    modify.bh = 2;
    modify.zy0 = QStringLiteral("支付工资和津贴");
    modify.linesChanged = true;
    modify.rows =
        rowsOf({QStringLiteral("借 500101 借 720101 - 500101"), QStringLiteral("贷 1011 贷 800101 - 1011")});
    QString error;
    // A failed save returns 0 and passes the database error text through the error argument.
    QCOMPARE(SaveRule(db, modify, &error), 0);
    QVERIFY(error.contains(QStringLiteral("disk full")));
    QCOMPARE(heads(db), headsBefore);
    QCOMPARE(lines(db), linesBefore);

    // Adding under the same trigger also fails and leaves no head for a new rule behind.
    SaveRequest add = modify;
    add.state = 1;
    add.zy0 = QStringLiteral("新规则");
    QCOMPARE(SaveRule(db, add, &error), 0);
    QCOMPARE(heads(db), headsBefore);
    QCOMPARE(lines(db), linesBefore);
  }

  void deleteAndPause() {
    const QString db = MakeSetFile(13);
    QVERIFY(!db.isEmpty());
    QString error;
    // Rule 1 is paused; seeded rule 4, which starts paused, is resumed.
    QVERIFY(SetRulePaused(db, 1, true, &error));
    QVERIFY(SetRulePaused(db, 4, false, &error));
    QList<RuleHead> read;
    QVERIFY(ReadRuleHeads(db, &read));
    QStringList order;
    // Paused heads are marked, to show they are read back after the active ones.
    for (const RuleHead& h : read) order << h.zy0 + (h.pause ? QStringLiteral("(暂停)") : QString());
    QCOMPARE(order, (QStringList{QStringLiteral("报销差旅费"), QStringLiteral("支付工资"),
                                 QStringLiteral("支付商品和服务"), QStringLiteral("收到财政拨款(暂停)")}));
    // Deleting rule 2 removes its head and every one of its lines.
    QVERIFY(DeleteRule(db, 2, &error));
    QCOMPARE(QueryRows(db, QStringLiteral("select bh from pz2pzMcGL order by bh"), Columns("bh")),
             (QStringList{"1", "3", "4"}));
    QCOMPARE(QueryRows(db, QStringLiteral("select count(*) as n from pz2pzDyGL where bh=2"), Columns("n")),
             QStringList{"0"});
  }

  void checkGroups_data() {
    // Each row is padded to six cells before the check, as in the editor's grid.
    QTest::addColumn<QStringList>("rows");  // codes of a row separated by ",", "" an empty grid row
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("shipped groups") << QStringList{"100101,100201,1021", "1211,1212,1214", ""} << 2
                                    << QString();
    // The third row would clash with the first, but it is never read because reading stops at the
    // empty row; the count is 1.
    QTest::newRow("reading stops at the first empty row")
        << QStringList{"100101,1021", "", "1001,100101"} << 1 << QString();
    // An empty cell inside a row is skipped. 100101 clashes with 1001 because a sub-account counts
    // as its parent. The count still reports the two rows read.
    QTest::newRow("an account and its sub-account")
        << QStringList{"1211,1212", "1001,,100101"} << 2
        << QStringLiteral("对等科目不能有同一个科目（上下级也算同一个）！\n\n请见：第2行的：1001、100101");
    QTest::newRow("the same account twice")
        << QStringList{"1211,1212,1211"} << 1
        << QStringLiteral("对等科目不能有同一个科目（上下级也算同一个）！\n\n请见：第1行的：1211、1211");
  }
  void checkGroups() {
    QFETCH(QStringList, rows);
    QFETCH(int, count);
    QFETCH(QString, message);
    QList<QStringList> grid;
    for (const QString& r : rows) {
      QStringList codes = r.split(QLatin1Char(','));
      while (codes.size() < 6) codes << QString();
      grid << codes;
    }
    // Preset to -1 so that the test proves CheckGroups always writes the count.
    int n = -1;
    QCOMPARE(CheckGroups(grid, &n), message);
    QCOMPARE(n, count);
  }

  void saveGroups() {
    const QString db = MakeSetFile(14);
    QVERIFY(!db.isEmpty());
    const QStringList ids =
        QueryRows(db, QStringLiteral("select id from pz2pzKmGL order by id"), Columns("id"));
    // The seeded set ships three groups.
    QCOMPARE(ids.size(), 3);
    QString error;
    QVERIFY(SaveGroups(db, {{"1011", "100101"}, {"1211", "1212"}}, &error));
    // Saving two groups reuses the first two ids in order and drops the third record. LB is 1 and
    // unused code columns stay empty.
    QCOMPARE(QueryRows(db, QStringLiteral("select * from pz2pzKmGL order by id"),
                       Columns("id LB kjdm1 kjdm2 kjdm3")),
             (QStringList{ids[0] + "|1|1011|100101|", ids[1] + "|1|1211|1212|"}));
    QVERIFY(
        SaveGroups(db, {{"1011", "100101"}, {"1211", "1212"}, {"2301", "2302"}, {"4001", "4101"}}, &error));
    QList<QStringList> read;
    QVERIFY(ReadGroups(db, &read));
    QCOMPARE(read.size(), 4);
    // ReadGroups returns empty strings for the unused code cells of a group.
    QCOMPARE(read[3].mid(0, 3), (QStringList{"4001", "4101", ""}));
  }

  void setFileOfInstallation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // Only a bare name, after trimming, of a file directly in SysDataDir is accepted. Each
    // rejected row differs from "plain" in one respect; "%1" is replaced by SysDataDir to build an
    // absolute path.
    QTest::newRow("plain") << "cw21.mdb" << true;
    QTest::newRow("blanks around") << " cw21.mdb " << true;
    QTest::newRow("another name") << "backup.mdb" << false;
    QTest::newRow("up and back") << "../sysdata/cw21.mdb" << false;
    QTest::newRow("absolute") << "%1cw21.mdb" << false;
    QTest::newRow("missing") << "cw29.mdb" << false;
    QTest::newRow("folder below") << "sub/cw21.mdb" << false;
    QTest::newRow("link") << "cw22.mdb" << false;
  }
  void setFileOfInstallation() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QVERIFY(!MakeSetFile(21).isEmpty());
    // The copy and the link are made on every data row; their results are not checked, so a repeat
    // that fails because the file already exists changes nothing.
    QDir().mkpath(SysDataDir + QStringLiteral("sub"));
    QFile::copy(SysDataDir + QStringLiteral("cw21.mdb"), SysDataDir + QStringLiteral("sub/cw21.mdb"));
    QFile::link(SysDataDir + QStringLiteral("cw21.mdb"), SysDataDir + QStringLiteral("cw22.mdb"));
    QCOMPARE(IsSetFileOfInstallation(name.contains(QLatin1String("%1")) ? name.arg(SysDataDir) : name),
             accepted);
  }

  // Each deletion option, into a set whose own rules number 1 to 4, from a
  // set with two rules.
  void copy_data() {
    // The target is seeded with rules 1 to 4. Rules 3 and 4 have nonzero addMode, and seeded rule
    // 4 has three lines, so the rules kept by option 2 bring 5 lines and all four bring 9.
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("expectedHeads");
    QTest::addColumn<int>("lineCount");
    const QString s1 = QStringLiteral("5|5|0|False|源规则一|"),
                  s2 = QStringLiteral("6|6|1|True|源规则二|差旅");
    QTest::newRow("keep all") << 1
                              << QStringList{"1|1|0|False|收到财政拨款|",
                                             "2|2|0|False|支付工资|",
                                             "3|3|1|False|支付商品和服务|",
                                             "4|4|3|True|报销差旅费|差旅费",
                                             s1,
                                             s2}
                              << 9 + 3;
    QTest::newRow("keep the editor's rules")
        << 2 << QStringList{"3|3|1|False|支付商品和服务|", "4|4|3|True|报销差旅费|差旅费", s1, s2} << 5 + 3;
    QTest::newRow("delete all") << 3 << QStringList{s1, s2} << 3;
  }
  void copy() {
    QFETCH(int, option);
    QFETCH(QStringList, expectedHeads);
    QFETCH(int, lineCount);
    const QString target = MakeSetFile(31);
    // Source heads are given as "bh addMode pause zy0 [zy_yes1]". Source rules 7 and 9 are copied
    // as 5 and 6, in source order, with xh equal to the new bh and with addMode, pause and zy_yes1
    // carried over. They are numbered 5 and 6 even when option 3 has removed rules 1 to 4.
    const QString source = MakeSetFile(
        32, {QStringLiteral("7 0 0 源规则一"), QStringLiteral("9 1 1 源规则二 差旅")},
        {QStringLiteral("7 1 借 1011 借 800101 1011 0 -"), QStringLiteral("7 2 贷 4001 贷 6001 4001 0 -"),
         QStringLiteral("9 1 借 5001 借 7201 5001 0 源")});
    QVERIFY(!target.isEmpty() && !source.isEmpty());
    QList<int> progress;
    // The progress callback reports 0 before the first rule and then once after each copied rule.
    const CopyResult r = CopyRules({target, source, option}, [&](int done, int) { progress << done; });
    QCOMPARE(r.error, QString());
    QVERIFY(r.ok);
    QCOMPARE(r.copied, 2);
    QCOMPARE(progress, (QList<int>{0, 1, 2}));
    QCOMPARE(heads(target), expectedHeads);
    const QStringList l = lines(target);
    QCOMPARE(l.size(), lineCount);
    QCOMPARE(l.mid(l.size() - 3), (QStringList{QStringLiteral("5|1|借|1011|借|800101|1011|0|-"),
                                               QStringLiteral("5|2|贷|4001|贷|6001|4001|0|-"),
                                               QStringLiteral("6|1|借|5001|借|7201|5001|0|源")}));
    // The source is only read.
    QCOMPARE(heads(source).size(), 2);
  }

  // A write failing on the third source rule leaves the target as it was,
  // whichever option deleted first.
  void copyFailingMidwayChangesNothing_data() {
    QTest::addColumn<int>("option");
    QTest::newRow("keep all") << 1;
    QTest::newRow("keep the editor's rules") << 2;
    QTest::newRow("delete all") << 3;
  }
  void copyFailingMidwayChangesNothing() {
    QFETCH(int, option);
    const QString target = MakeSetFile(33);
    const QString source = MakeSetFile(34);
    QVERIFY(!target.isEmpty() && !source.isEmpty());
    QVERIFY(
        RawExec(target, QStringLiteral("CREATE TRIGGER fail_head BEFORE INSERT ON pz2pzMcGL WHEN NEW.bh = 7 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    const QStringList headsBefore = heads(target), linesBefore = lines(target);
    QList<int> progress;
    const CopyResult r = CopyRules({target, source, option}, [&](int done, int) { progress << done; });
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QStringLiteral("disk full")));
    QCOMPARE(progress, (QList<int>{0, 1, 2}));  // two rules were written before
    QCOMPARE(heads(target), headsBefore);
    QCOMPARE(lines(target), linesBefore);
  }

  void copyRefusesFilesOutsideTheInstallation() {
    const QString target = MakeSetFile(35);
    QVERIFY(!target.isEmpty());
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("cw36.mdb"));
    // The copy holds the same rules as a target set but lies outside SysDataDir. The source is
    // refused as a path outside the folder, as a relative path leading out and back, and as a file
    // that does not exist.
    QVERIFY(QFile::copy(SysDataDir + target, outside));
    const QStringList before = heads(target);
    for (const QString& source :
         QStringList{outside, QStringLiteral("../sysdata/") + target, QStringLiteral("cw99.mdb")}) {
      // Option 3 would delete every target rule, so an unchanged target also shows the refusal
      // came before any deletion.
      const CopyResult r = CopyRules({target, source, 3});
      QVERIFY(!r.ok);
      QCOMPARE(heads(target), before);
    }
  }

  void switchIndustry() {
    const QString db = MakeSetFile(41);
    QVERIFY(!db.isEmpty());
    const QStringList before = lines(db);
    int changed = -1;
    QString error;
    // Budget account codes starting with 7101 are moved under 7201; changed reports how many lines
    // were rewritten (3).
    QCOMPARE(SwitchIndustry(db, QStringLiteral("7101"), QStringLiteral("7201"), &changed, &error),
             SwitchResult::Switched);
    QCOMPARE(changed, 3);
    QCOMPARE(lines(db), (QStringList{"1|1|借|1011|借|800101|1011|0|-", "1|2|贷|4001|贷|6001|4001|0|-",
                                     "2|1|借|500101|借|720101|500101|0|7101",
                                     "2|2|贷|1011|贷|800101|1011|0|-", "3|1|借|500102|借|720102|500102|0|旧",
                                     "3|2|贷|1011|贷|800101|1011|0|-", "4|1|借|5001|借|7201|5001|0|7101",
                                     "4|2|贷|1218|贷|8001|1218|0|-", "4|3|贷|1001|-|-|-|0|-"}));
    // Back again: the budget accounts as before, the marks stay.
    QCOMPARE(SwitchIndustry(db, QStringLiteral(" 7201 "), QStringLiteral("7101"), &changed, &error),
             SwitchResult::Switched);
    QStringList kjdm2Before, kjdm2After;
    // Column 5 of each joined line is kjdm2, the budget account.
    for (const QString& l : before) kjdm2Before << l.section(QLatin1Char('|'), 5, 5);
    for (const QString& l : lines(db)) kjdm2After << l.section(QLatin1Char('|'), 5, 5);
    QCOMPARE(kjdm2After, kjdm2Before);

    const QStringList now = lines(db);
    // Both codes must be four characters long, and the two must differ. None of these refusals
    // alters any line.
    QCOMPARE(SwitchIndustry(db, QStringLiteral("71011"), QStringLiteral("7201"), &changed, &error),
             SwitchResult::BadLength);
    QCOMPARE(SwitchIndustry(db, QStringLiteral("7101"), QStringLiteral("72011"), &changed, &error),
             SwitchResult::BadLength);
    QCOMPARE(SwitchIndustry(db, QStringLiteral("7101"), QStringLiteral("7101"), &changed, &error),
             SwitchResult::SameCodes);
    QCOMPARE(lines(db), now);

    // A set with no rules and no lines has nothing to switch.
    const QString empty = MakeSetFile(42, {}, {});
    QCOMPARE(SwitchIndustry(empty, QStringLiteral("7101"), QStringLiteral("7201"), &changed, &error),
             SwitchResult::NoLines);
  }
};

// Runs the slots without a GUI; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TstBudgetRules)
#include "tst_budgetrules.moc"
