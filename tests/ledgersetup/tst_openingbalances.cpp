// The opening-balance rows without widgets: the identity of a row, the text
// clean-up, parent and side totals, the full check, and the save into yeGL
// of a set made from system 51's chart, read back through JDY_YM_Kmfz5.

#include <sqlite3.h>

#include <QTest>
#include <memory>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "ledgersetup/OpeningBalances.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

using namespace opening;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct Account {
  const char* code;
  const char* side;
  bool leaf;
  const char* attr;
};

// A small grid: the header and total rows, then the accounts.
Table grid(const QList<Account>& accounts) {
  Table g;
  g.setRowCount(FirstAccountRow + int(accounts.size()));
  int n = 0;
  for (const Account& a : accounts) {
    const int r = FirstAccountRow + n++;
    g.setCell(0, r, QString::number(n));
    g.setCell(ColCode, r, QString::fromUtf8(a.code));
    g.setCell(ColName, r, QStringLiteral("n") + QString::fromUtf8(a.code));
    g.setCell(ColSide, r, s(a.side));
    g.setCell(ColNonLeaf, r, a.leaf ? QString() : s("否"));
    g.setCell(ColAttr, r, s(a.attr));
    g.setCell(ColAttrCode, r,
              QString::fromUtf8(a.attr).isEmpty() ? QStringLiteral("0") : QStringLiteral("7"));
  }
  return g;
}

void setRow(Table& g, int row, const QStringList& four) {
  for (int i = 0; i < 4; ++i) g.setCell(ColYear + i, row, four.value(i));
}

// The grid of leaf rows "code|side|debit|credit" (cumulative amounts, no
// opening), the month's balance worked from them; codes of 5 are income
// or expense by their side, the rest equities.
Table gridOfRows(const QStringList& rows) {
  QList<Account> accounts;
  QList<QByteArray> keep;
  for (const QString& row : rows) {
    const QStringList f = row.split(u'|');
    keep << f.at(0).toUtf8() << f.at(1).toUtf8();
    accounts << Account{keep.at(keep.size() - 2).constData(), keep.last().constData(), true, ""};
  }
  Table g = grid(accounts);
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList f = rows.at(i).split(u'|');
    const bool credit = f.at(1) == s("贷");
    const double month =
        credit ? f.at(3).toDouble() - f.at(2).toDouble() : f.at(2).toDouble() - f.at(3).toDouble();
    setRow(g, FirstAccountRow + i, {"0", f.at(2), f.at(3), QString::number(month)});
    g.setCell(ColCategory, FirstAccountRow + i,
              f.at(0).startsWith(u'5') ? (credit ? QStringLiteral("3") : QStringLiteral("5"))
                                       : QStringLiteral("2"));
  }
  return g;
}

}  // namespace

class TstOpeningBalances : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("三月账套"), QStringLiteral("433333"), 3);
    QVERIFY(!m_db.isEmpty());
    m_backup = SysDataDir + QStringLiteral("seed.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
  }

  void init() {
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }

  void cleanupTestCase() { m_install.reset(); }

  void rowIdentity_data() {
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("startMonth");
    QTest::addColumn<QStringList>("four");
    QTest::addColumn<double>("difference");
    QTest::newRow("debit balanced") << s("借") << 3 << QStringList{"100", "50", "30", "120"} << 0.0;
    QTest::newRow("debit off by 10") << s("借") << 3 << QStringList{"100", "50", "30", "110"} << 10.0;
    QTest::newRow("credit balanced") << s("贷") << 3 << QStringList{"100", "50", "30", "80"} << 0.0;
    QTest::newRow("credit off") << s("贷") << 3 << QStringList{"100", "50", "30", "120"} << -40.0;
    QTest::newRow("rounded to cents") << s("借") << 2 << QStringList{"0.105", "0", "0", "0.1"} << 0.01;
    QTest::newRow("only month opening") << s("借") << 12 << QStringList{"", "", "", "5"} << -5.0;
    QTest::newRow("start month 1") << s("借") << 1 << QStringList{"100", "50", "30", "110"} << 0.0;
  }
  void rowIdentity() {
    QFETCH(QString, side);
    QFETCH(int, startMonth);
    QFETCH(QStringList, four);
    QFETCH(double, difference);
    Table g = grid({{"1001", "", true, ""}});
    g.setCell(ColSide, FirstAccountRow, side);
    setRow(g, FirstAccountRow, four);
    QCOMPARE(RowDifference(g, FirstAccountRow, startMonth), difference);
    CellEdited(g, ColMonth, FirstAccountRow, startMonth);
    QCOMPARE(g.cell(ColDiff, FirstAccountRow), difference == 0 ? QString() : QString::number(difference));
  }

  // Pasted text loses its line break and leaves the clean-up mark, which
  // the check reports like a difference.
  void textCleanUp() {
    Table g = grid({{"1001", "借", true, ""}});
    setRow(g, FirstAccountRow, {"123.45\r\n", "0", "0", "123.45"});
    QCOMPARE(RowDifference(g, FirstAccountRow, 3), 0.0);
    QCOMPARE(g.cell(ColYear, FirstAccountRow), QStringLiteral("123.45"));
    QCOMPARE(g.cell(ColDiff, FirstAccountRow), QStringLiteral("*"));
    ScriptedResponder r;
    QVERIFY(!CheckRows(g, 3, false));
    QVERIFY(r.last().startsWith(s("第 1 行的科目：1001 n1001 不平！")));
  }

  // Parents show their leaves' sums; side totals count leaves only, once.
  void totalsAndParents() {
    Table g = grid({{"1012", "借", false, ""},
                    {"1012001", "借", true, ""},
                    {"1012002", "借", true, ""},
                    {"1122", "借", true, "单位"},
                    {"2001", "贷", true, ""},
                    {"3001", "贷", true, ""}});
    setRow(g, 6, {"100", "20", "10", "110"});
    setRow(g, 7, {"50.5", "0", "0", "50.5"});
    setRow(g, 8, {"30", "0", "0", "30"});
    setRow(g, 9, {"80", "0", "0", "80"});
    setRow(g, 10, {"100", "0", "0", "100"});
    RefreshTotals(g, 0, 3);
    QCOMPARE(g.cell(ColYear, 5), QStringLiteral("150.5"));
    QCOMPARE(g.cell(ColMonth, 5), QStringLiteral("160.5"));
    QCOMPARE(g.cell(ColYear, 2), QStringLiteral("180.5"));
    QCOMPARE(g.cell(ColYear, 3), QStringLiteral("180"));
    QCOMPARE(g.cell(ColYear, 4), QStringLiteral("0.5"));
    QCOMPARE(g.cell(ColMonth, 2), QStringLiteral("190.5"));
    QCOMPARE(g.cell(ColMonth, 4), QStringLiteral("10.5"));
    QCOMPARE(g.cell(ColDiff, 2), QString());
    QCOMPARE(g.cell(ColDiff, 4), s("不平"));
    setRow(g, 10, {"100.5", "0", "0", "110.5"});
    RefreshTotals(g, 0, 3);
    QCOMPARE(g.cell(ColYear, 4), QString());
    QCOMPARE(g.cell(ColMonth, 4), QString());
    QCOMPARE(g.cell(ColDiff, 3), QStringLiteral("-10"));
    QCOMPARE(g.cell(ColDiff, 4), QString());
    // Start month 1 knows only the year opening.
    RefreshTotals(g, 0, 1);
    QCOMPARE(g.cell(ColDiff, 3), QString());
    setRow(g, 10, {"1", "0", "0", "110.5"});
    RefreshTotals(g, 0, 1);
    QCOMPARE(g.cell(ColDiff, 4), s("不平"));
  }

  void check_data() {
    QTest::addColumn<int>("startMonth");
    QTest::addColumn<QStringList>("debitRow");
    QTest::addColumn<QStringList>("creditRow");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    const QString yearNote =
        s("所有科目的年初借方余额必须等于贷方余额！请见前两行！\r\r举例：\r银行存款属于借方余额的科目，\r"
          "如果只录入银行存款的数据，则肯定不平\r如果再录入贷方余额的科目[如：实收资本]，则可平衡\r\r"
          "请检查所有的科目是否录入完整，或者录入的数据是否准确");
    QString monthNote = yearNote;
    monthNote.replace(s("年初借方"), s("月初借方"));
    QTest::newRow("balanced") << 3 << QStringList{"100", "10", "0", "110"}
                              << QStringList{"100", "0", "10", "110"} << true << QString();
    QTest::newRow("row off")
        << 3 << QStringList{"100", "10", "0", "100"} << QStringList{"100", "0", "0", "100"} << false
        << s("第 1 行的科目：1002 n1002 不平！\r\r注：\r年初、借方、贷方、月初，这四列必须满足勾稽关系，"
             "\r若只填写其中某一列，比如只填[月初]、则肯定不平，\r[年初]、[月初]填写同一数字则可确保平衡。");
    QTest::newRow("year sides differ") << 3 << QStringList{"100", "0", "0", "100"}
                                       << QStringList{"90", "10", "20", "100"} << false << yearNote;
    QTest::newRow("month sides differ") << 3 << QStringList{"100", "0", "0", "100"}
                                        << QStringList{"100", "0", "10", "110"} << false << monthNote;
    QTest::newRow("start month 1, year differs")
        << 1 << QStringList{"100", "", "", ""} << QStringList{"90", "", "", ""} << false << yearNote;
    QTest::newRow("start month 1 skips the identity")
        << 1 << QStringList{"100", "5", "", "7"} << QStringList{"100", "", "", ""} << true << QString();
  }
  void check() {
    QFETCH(int, startMonth);
    QFETCH(QStringList, debitRow);
    QFETCH(QStringList, creditRow);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    Table g = grid({{"1002", "借", true, ""}, {"3001", "贷", true, ""}});
    setRow(g, 5, debitRow);
    setRow(g, 6, creditRow);
    g.setCell(ColMark, 5, QStringLiteral("*"));
    for (int r = 5; r <= 6; ++r) CellEdited(g, ColYear, r, startMonth);
    RefreshTotals(g, 0, startMonth);
    ScriptedResponder rs;
    QCOMPARE(CheckRows(g, startMonth, false), ok);
    QCOMPARE(rs.last(), message);
  }

  // Interest credited to an expense before a March start: told against the
  // profit accounts, not told for a set without any (nothing tells then
  // what was carried).
  void profitBeforeTheStartNeedsProfitAccounts() {
    Table g = grid({{"3103", "贷", true, ""}, {"5001", "贷", true, ""}, {"5603001", "借", true, ""}});
    setRow(g, 5, {"0", "0", "1102.36", "1102.36"});
    setRow(g, 6, {"0", "1000", "1000", "0"});
    setRow(g, 7, {"0", "97.64", "97.64", "0"});
    g.setCell(ColCategory, 5, QStringLiteral("2"));
    g.setCell(ColCategory, 6, QStringLiteral("3"));
    g.setCell(ColCategory, 7, QStringLiteral("5"));
    QVERIFY(PreStartProfitFault(g, 3, {}).isEmpty());
    QVERIFY2(PreStartProfitFault(g, 3, {QStringLiteral("3103")}).contains(s("两者相差 -200.00。")),
             qPrintable(PreStartProfitFault(g, 3, {QStringLiteral("3103")})));
  }

  // The accounts of the side the difference points to come first, those
  // whose other side exceeds their own before them; the entry is worked out
  // for the first one only when the figures single it out. Carried accounts
  // show equal sides, so among them only the candidates and a rule are
  // given. rows: "code|side|debits|credits".
  void profitBeforeTheStartNamesTheSideAtFault_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("entry");
    // Carried monthly; 5603001 kept the interest of 200 on its credit side.
    QTest::newRow("interest left on an expense")
        << QStringList{"3103|贷|480|1000", "5001|贷|1000|1000", "5401|借|450|450", "5603001|借|30|230"}
        << QStringList{"5603001", "5401", "5001"}
        << s("例如这笔金额在 5603001 n5603001 时，请在该科目的\r[3月初借方累计]列录入 -170.00，"
             "[3月初贷方累计]列录入 30.00\r（两列各减 200.00，[年初余额]、[3月初余额]不变），两者即相等。");
    // Returns of 50 debited to 5001 and carried with it: either carried
    // income may hold them.
    const QString share =
        s("一个科目所含的金额，是它另一方向上不是结转的金额，加上它正常方向上的结转金额"
          "（如利息收入结转时记在财务费用借方的金额）。");
    const QString rule =
        s("请先查明不是结转的金额记在哪个科目，再在该科目的[3月初借方累计]、[3月初贷方累计]两列各减 %1\r"
          "（[年初余额]、[3月初余额]"
          "不变），两者即相等。\r若这笔金额分在几个科目，每个科目两列各减它所含的金额，"
          "合计 %1。\r") +
        share;
    const QString spread =
        s("以上没有一个科目的累计数容得下全部 %1，这笔金额分在几个科目。\r请逐一查明每个科目所含的金额，"
          "在该科目的[3月初借方累计]、[3月初贷方累计]两列各减去它，\r各科目所减合计 %1"
          "（[年初余额]、[3月初余额]不变），两者即相等。\r") +
        share;
    QTest::newRow("returns inside a carried income")
        << QStringList{"3103|贷|500|1150", "5001|贷|1000|1000", "5051|贷|200|200", "5401|借|500|500"}
        << QStringList{"5001", "5051"} << rule.arg(s("50.00"));
    // Interest of 100 credited to 5603001 and carried: 5401 looks the same.
    QTest::newRow("interest inside a carried expense")
        << QStringList{"3103|贷|450|1100", "5001|贷|1000|1000", "5401|借|450|450", "5603001|借|100|100"}
        << QStringList{"5401", "5603001"} << rule.arg(s("200.00"));
    // Two expenses whose credits exceed their debits: neither is singled out.
    QTest::newRow("two expenses holding credits")
        << QStringList{"3103|贷|0|1000", "5001|贷|1000|1000", "5602001|借|10|60", "5603001|借|30|230"}
        << QStringList{"5602001", "5603001"} << spread.arg(s("290.00"));
    // A refund of 30 left on an unused expense beside interest of 100
    // credited to 利息费用 and carried: the refund's account stands out but
    // cannot hold 230, and neither can the interest's.
    QTest::newRow("a refund beside carried interest")
        << QStringList{"3103|贷|0|1100", "5001|贷|1000|1000", "5602014|借|0|30", "5603001|借|100|100"}
        << QStringList{"5602014", "5603001"} << spread.arg(s("230.00"));
    // The same with a carried cost that could hold it all: a rule, no figures.
    QTest::newRow("a refund beside carried interest and costs")
        << QStringList{"3103|贷|600|1100", "5001|贷|1000|1000", "5401|借|600|600", "5602014|借|0|30",
                       "5603001|借|100|100"}
        << QStringList{"5602014", "5401", "5603001"} << rule.arg(s("230.00"));
    // The difference points to the expenses, and none has a credit: no entry to give.
    QTest::newRow("no account of that side")
        << QStringList{"3103|贷|0|1200", "5001|贷|1000|1000"} << QStringList{"5001"} << QString();
  }
  void profitBeforeTheStartNamesTheSideAtFault() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, named);
    QFETCH(QString, entry);
    Table g = gridOfRows(rows);
    const QString text = PreStartProfitFault(g, 3, {QStringLiteral("3103")});
    const int list = text.indexOf(s("报表把收入、费用科目另一方向的累计数视为结转"));
    QVERIFY2(list > 0, qPrintable(text));
    const int head = text.indexOf(s("：\r"), list);
    QVERIFY2(head > 0, qPrintable(text));
    QStringList codes;
    for (const QString& line : text.mid(head + 2).section(QStringLiteral("\r\r"), 0, 0).split(u'\r'))
      codes << line.section(u' ', 0, 0);
    QCOMPARE(codes, named);
    if (entry.isEmpty())
      QVERIFY2(!text.contains(s("例如")), qPrintable(text));
    else
      QVERIFY2(text.endsWith(entry), qPrintable(text));
  }

  // Profit moved on from 本年利润 into the account the year end closes it
  // into counts as received, a loss the other way; an account the year end
  // does not close into does not. Where 本年利润 or that account holds
  // enough on the side at fault, the amount may have been booked there
  // straight: the question says so. rows: "code|side|debits|credits".
  void profitClosedOrBookedStraight_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("difference");  // empty: no fault
    QTest::addColumn<QString>("question");    // the accounts the question names, empty: none
    QTest::newRow("profit closed monthly")
        << QStringList{"3103|贷|1000|1000", "3104005|贷|0|400", "5001|贷|1000|1000", "5401|借|600|600"}
        << QString() << QString();
    QTest::newRow("a loss closed monthly")
        << QStringList{"3103|贷|800|800", "3104005|贷|300|0", "5001|贷|500|500", "5401|借|800|800"}
        << QString() << QString();
    QTest::newRow("profit moved to an appropriation")
        << QStringList{"3103|贷|1000|1000", "3104001|贷|0|400", "5001|贷|1000|1000", "5401|借|600|600"}
        << s("400.00") << s("3103 n3103");
    QTest::newRow("costs booked straight to 本年利润")
        << QStringList{"3103|贷|900|1000", "5001|贷|1000|1000", "5401|借|600|600"} << s("300.00")
        << s("3103 n3103");
    QTest::newRow("income booked straight to 未分配利润")
        << QStringList{"3103|贷|600|1000", "3104005|贷|0|50", "5001|贷|1000|1000", "5401|借|600|600"}
        << s("-50.00") << s("3103 n3103、3104005 n3104005");
    QTest::newRow("returns with nothing debited to 本年利润")
        << QStringList{"3103|贷|0|950", "5001|贷|1000|1000"} << s("50.00") << QString();
  }
  void profitClosedOrBookedStraight() {
    QFETCH(QStringList, rows);
    QFETCH(QString, difference);
    QFETCH(QString, question);
    // The bank takes what the other accounts leave, so that the month balances.
    double left = 0;
    for (const QString& row : std::as_const(rows)) {
      const QStringList f = row.split(u'|');
      left += f.at(3).toDouble() - f.at(2).toDouble();
    }
    rows.prepend(QStringLiteral("1002|") + s("借|") + QString::number(left) + QStringLiteral("|0"));
    Table g = gridOfRows(rows);
    const QStringList profits{QStringLiteral("3103")}, closing{QStringLiteral("3104005")};
    const QString fault = PreStartProfitFault(g, 3, profits, closing);
    if (difference.isEmpty()) {
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    } else {
      QVERIFY2(fault.contains(s("两者相差 ") + difference + s("。")), qPrintable(fault));
    }
    const QString asked = PreStartDirectBookingQuestion(g, profits, closing);
    if (question.isEmpty()) {
      QVERIFY2(asked.isEmpty(), qPrintable(asked));
      return;
    }
    QVERIFY2(asked.contains(s("启用月以前直接记入 ") + question +
                            (difference.startsWith(u'-') ? s(" 贷方") : s(" 借方"))),
             qPrintable(asked));
    QVERIFY2(asked.contains(s("如果相差的 ") + QString(difference).remove(u'-') +
                            s(" 全是这样的金额，余额表不必修改，请点[是]")),
             qPrintable(asked));
    // Asked by the check: Yes passes it, No leaves it refused.
    RefreshTotals(g, 0, 3);
    ScriptedResponder r;
    r.answerNo();
    QVERIFY(!CheckRows(g, 3, false, profits, closing));
    QCOMPARE(r.last(), fault + asked);
    r.answerYes();
    QVERIFY(CheckRows(g, 3, false, profits, closing));
    QVERIFY(r.unexpected().isEmpty());
  }

  // Nothing entered and nothing stored: the note, then the check passes.
  void checkEmpty() {
    Table g = grid({{"1002", "借", true, ""}});
    RefreshTotals(g, 0, 3);
    ScriptedResponder r;
    QVERIFY(CheckRows(g, 3, true));
    QCOMPARE(r.last(), s("余额表为空！\r\r注：\r如果所有科目均无余额，则可以都不输入。"));
    r.clear();
    QVERIFY(CheckRows(g, 3, false));
    QVERIFY(r.shown().isEmpty());
    Table none;
    none.setRowCount(FirstAccountRow + 1);
    QVERIFY(!CheckRows(none, 3, true));
    QCOMPARE(r.last(), s("没有任何会计科目！"));
  }

  void shownAmounts_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "1234567.5"
                           << "1,234,567.50";
    QTest::newRow("negative") << "-1000"
                              << "-1,000.00";
    QTest::newRow("small") << "0.105"
                           << "0.11";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("text") << "abc"
                          << "abc";
  }
  void shownAmounts() {
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QCOMPARE(ShownAmount(cell), shown);
  }

  void identityTexts() {
    QCOMPARE(IdentityText(false, 3), s("年初余额列 ＋ 3月初借方累计列 － 3月初贷方累计列 ＝ 3月初余额列"));
    QCOMPARE(IdentityText(true, 11), s("年初余额列 － 11月初借方累计列 ＋ 11月初贷方累计列 ＝ 11月初余额列"));
    QCOMPARE(IdentityText(true, 1), QString());
  }

  // The chart fills the rows; saved balances come back through the balance
  // query for the start month and the month after, and through a reload.
  void saveAndReadBack() {
    ScriptedResponder r;
    Table g;
    load(g);
    const int cash = rowOf(g, "1012001"), loan = rowOf(g, "2001"), capital = rowOf(g, "3001");
    QVERIFY(cash > 0 && loan > 0 && capital > 0);
    QCOMPARE(g.cell(ColNonLeaf, rowOf(g, "1012")), s("否"));
    QCOMPARE(g.cell(ColName, cash), s("    银行汇票"));
    QCOMPARE(g.cell(ColAttr, rowOf(g, "1122")), s("单位"));
    setRow(g, cash, {"1000", "500.255", "200", "1300.26"});
    setRow(g, loan, {"300", "0", "100", "400"});
    setRow(g, capital, {"700", "0", "200.26", "900.26"});
    for (int row : {cash, loan, capital}) g.setCell(ColMark, row, QStringLiteral("*"));
    const QList<SaveRow> rows = MarkedRows(g, 3);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].debits, 500.26);
    SaveRows(m_db, 2026, 3, rows);
    for (int month : {3, 4}) {
      DbQuery q;
      QVERIFY(OpenQuery(q, m_db, QStringLiteral("select * from JDY_YM_Kmfz5 where kjdm='1012001'"), false,
                        QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"),
                        QString::number(month)));
      QCOMPARE(q->recordCount(), 1);
      QCOMPARE(q->fieldByName(QStringLiteral("ncJE")).asFloat(), 1000.0);
      QCOMPARE(q->fieldByName(QStringLiteral("JE")).asFloat(), 1300.26);
      QCOMPARE(q->fieldByName(QStringLiteral("jeYE")).asFloat(), 1300.26);
    }
    Table again;
    load(again);
    QCOMPARE(again.cell(ColDebits, cash), QStringLiteral("500.26"));
    QCOMPARE(again.cell(ColMonth, capital), QStringLiteral("900.26"));
    QCOMPARE(again.cell(ColDiff, cash), QString());
    QCOMPARE(again.cell(ColMonth, 2), again.cell(ColMonth, 3));
    QVERIFY(CheckRows(again, 3, false));
    // All four figures zero: the stored row goes.
    setRow(again, loan, {"0", "", "0", "0"});
    again.setCell(ColMark, loan, QStringLiteral("*"));
    SaveRows(m_db, 2026, 3, MarkedRows(again, 3));
    QCOMPARE(QueryRecordCount(m_db, QStringLiteral("select * from yeGL where kjdm='2001'")), 0);
    QCOMPARE(QueryRecordCount(m_db, QStringLiteral("select * from yeGL")), 2);
  }

  // Two rows without item for one account: the grid shows their sum, and a
  // save leaves exactly the figure shown, in one row.
  void duplicateRowsKeepTheShownFigure() {
    QVERIFY(ExecSql(m_db, QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                                         "(2026,3,'2001',0,0,100,100)")));
    QVERIFY(ExecSql(m_db, QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                                         "(2026,3,'2001',0,0,40,40)")));
    DbQuery dup;
    QVERIFY(OpenQuery(dup, m_db, DuplicateRowsSql(2026)));
    QCOMPARE(dup->fieldByName(QStringLiteral("kjdm")).asString(), QStringLiteral("2001"));
    Table g;
    load(g);
    const int loan = rowOf(g, "2001");
    QCOMPARE(g.cell(ColYear, loan), QStringLiteral("140"));
    setRow(g, loan, {"150", "0", "0", "150"});
    g.setCell(ColMark, loan, QStringLiteral("*"));
    SaveRows(m_db, 2026, 3, MarkedRows(g, 3));
    Table again;
    load(again);
    QCOMPARE(again.cell(ColYear, loan), QStringLiteral("150"));
    QCOMPARE(QueryRecordCount(m_db, QStringLiteral("select * from yeGL where kjdm='2001'")), 1);
  }

  // A refused write undoes the rows written before it.
  void failedSaveLeavesBalances() {
    QVERIFY(ExecSql(m_db, QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                                         "(2026,3,'1012001',0,0,5,5)")));
    {
      auto db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      char* error = nullptr;
      QCOMPARE(sqlite3_exec(db->handle(),
                            "CREATE TRIGGER refuse_capital BEFORE INSERT ON yeGL WHEN NEW.kjdm='3001' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            nullptr, nullptr, &error),
               SQLITE_OK);
    }
    Table g;
    load(g);
    setRow(g, rowOf(g, "1012001"), {"9", "0", "0", "9"});
    setRow(g, rowOf(g, "3001"), {"9", "0", "0", "9"});
    g.setCell(ColMark, rowOf(g, "1012001"), QStringLiteral("*"));
    g.setCell(ColMark, rowOf(g, "3001"), QStringLiteral("*"));
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, SaveRows(m_db, 2026, 3, MarkedRows(g, 3)));
    DbQuery q;
    QVERIFY(OpenQuery(q, m_db, QStringLiteral("select * from yeGL")));
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("ncJE")).asFloat(), 5.0);
  }

 private:
  void load(Table& g) {
    DbQuery accounts, sums;
    QVERIFY(OpenQuery(accounts, m_db, AccountsSql()));
    QVERIFY(OpenQuery(sums, m_db, StartSumsSql(2026, 3)));
    FillRows(g, *accounts, *sums, 3);
  }
  static int rowOf(const Table& g, const char* code) {
    for (int r = FirstAccountRow; r < g.rowCount(); ++r)
      if (g.cell(ColCode, r) == QLatin1String(code)) return r;
    return -1;
  }

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_GUILESS_MAIN(TstOpeningBalances)
#include "tst_openingbalances.moc"
