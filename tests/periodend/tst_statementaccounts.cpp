// The accounts a statement names follow the chart, as a bookkeeper filing
// it expects, through the windows: a further sub-account beside a sibling
// that a line takes away from its parent (管理费用 = 6602 − 6602014 + 6604)
// lands on the sibling's line alone; the accounts a result is checked
// against (本年利润, 事业结余 …) follow a new code carried with 是, so the
// check still runs and holds, and with 否 it says it cannot be made
// instead of falling silent or naming right formulas as wrong. The
// vouchers are typed into the voucher window, the months closed in the
// period-end window, the figures read from the filled statement.

#include <QTest>
#include <tuple>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kAdded = s("增加成功！");

// One voucher typed into the voucher window of January: amount debited to
// one account, credited to the other.
void typeVoucher(ScriptedResponder& r, const QString& debit, const QString& credit, const QString& amount) {
  using namespace pzsr;
  TfrmPzSr w;
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  entrygrid::click(w.btnAdd1);
  entrygrid::toGrid(w);
  StringGrid* g = w.StringGrid1;
  entrygrid::enterCell(g, 1, ColZy, s("业务"));
  entrygrid::enterLine(w.btnAdd2, g, 1, debit, ColJfJe, amount);
  if (w.LineRows() < 2) entrygrid::click(w.btnAdd2);
  entrygrid::enterCell(g, 2, ColKmMc, credit);
  entrygrid::enterCell(g, 2, ColDfJe, amount);
  r.clear();
  entrygrid::click(w.btnSave);
  QCOMPARE(r.shown(), QStringList{s("保存成功！")});
}

// The check markers of a workbook's sheet, as they read.
QStringList Markers(const QString& file, const QString& sheet) {
  sheets::Workbook book;
  if (!book.open(file) || !book.sheet(sheet)) return {QStringLiteral("unreadable")};
  const sheets::Worksheet* ws = book.sheet(sheet);
  QStringList out;
  ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
    const QString t = ws->valueText(r, c);
    if (t.startsWith(QString::fromUtf8(kStatementMarkerPrefix))) out << t;
  });
  return out;
}

// The memo lines after the one that opens a block, up to its empty line.
QStringList Block(const QStringList& memo, const QString& heading) {
  const qsizetype at = memo.indexOf(heading);
  if (at < 0) return {};
  QStringList out;
  for (qsizetype i = at + 1; i < memo.size() && !memo.at(i).isEmpty(); ++i) out << memo.at(i);
  return out;
}

const QString kFaults = s("　▲错误：本月报表中以下数字对不上，报送前请查明：");
const QString kGone = s("　▲错误：本月报表中以下数字的核对所列的结转科目在会计科目表中已不存在，无法核对：");
const QString kNetProfit = s("四、净利润（净亏损以“-”号填列）");

}  // namespace

class TstStatementAccounts : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_name;

  bool makeSet(int system, const QString& codeRule) {
    m_install = std::make_unique<InstallFixture>();
    if (!m_install->isValid()) return false;
    m_name = s("单位");
    m_db = MakeSystemSet(*m_install, m_name, system, codeRule);
    return MarkVoucherTipsSeen() && !m_db.isEmpty();
  }
  QString definition() const { return SysDataDir + ReportDefinitionFileName(setId(m_name)); }
  QString report() const { return ReportDir + MonthReportFileName(setId(m_name), 2026, 1); }

  // The 研发费用 line's cells (one call on 研究费用) read 开办费 instead, as a
  // user's edit would; the number of cells changed.
  int editResearchLine() const {
    sheets::Workbook def;
    if (!def.open(definition())) return -1;
    int changed = 0;
    for (int i = 0; i < def.sheetCount(); ++i) {
      sheets::Worksheet* ws = def.sheet(i);
      for (int r = 1; r <= ws->usedRange().bottom; ++r)
        for (int c = 1; c <= ws->usedRange().right; ++c) {
          QString t = ws->valueText(r, c);
          if (!t.startsWith(u'?') || !t.contains(QStringLiteral("6602014")) || t.count(s("损益净额")) != 1)
            continue;
          t.replace(QStringLiteral("6602014"), QStringLiteral("6602001"));
          ws->setValue(r, c, sheets::Value::text(t));
          ++changed;
        }
    }
    return def.save() ? changed : -1;
  }

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
    FreeSharedPickers();
  }
  void cleanup() {
    FreeSharedPickers();
    m_install.reset();
  }

  // 增加下级 under 管理费用 beside 研究费用, which 研发费用 reads and 管理费用
  // takes away from the whole: 78.00 on the new account and 100.00 of
  // 开办费 give 管理费用 100.00 (178.00 less the 78.00 of research), 研发费用
  // 78.00 and a net loss of 178.00, what the carry-forwards moved into 本年利润.
  void researchBesideResearch_data() {
    QTest::addColumn<int>("system");
    for (int system : {1, 14, 16, 18, 19}) QTest::newRow(qPrintable(QString::number(system))) << system;
  }
  void researchBesideResearch() {
    QFETCH(int, system);
    QVERIFY(makeSet(system, QStringLiteral("433333")));
    ScriptedResponder r;
    SiblingAsked asked;
    QCOMPARE(addChild(QStringLiteral("6602"), s("研究费用二"), QStringLiteral("6602014"), &asked),
             QStringLiteral("6602018"));
    QCOMPARE(r.shown(), QStringList{kAdded});
    QVERIFY2(asked.choices.contains(s("6602014 研究费用")), qPrintable(asked.choices.join(u'\n')));

    typeVoucher(r, QStringLiteral("6602018"), QStringLiteral("1012001"), QStringLiteral("78.00"));
    typeVoucher(r, QStringLiteral("6602001"), QStringLiteral("1012001"), QStringLiteral("100.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));

    const QMap<QString, double> pl = templatesheets::StatementAmounts(report(), s("利润表"));
    QCOMPARE(pl.value(s("管理费用|本期金额"), -1), 100.00);
    QCOMPARE(pl.value(s("研发费用|本期金额"), -1), 78.00);
    QCOMPARE(pl.value(kNetProfit + s("|本期金额"), -1), -178.00);
    QCOMPARE(column(m_db, s("select sum(jfJE)-sum(dfJE) as v from pzGL where kjdm='4103' and IsAuto=True"))
                 .value(0)
                 .toDouble(),
             178.00);
  }

  // 修改科目 事业结余 3402 → 3999 with 是 in a unit (system 25): the income
  // and expenditure statement's check takes the new code with the formulas,
  // and January's 30,000.00 of 事业收入 less 2,000.00 of 其他支出, carried
  // into 3999, leave a result of 28,000.00 that the check finds right.
  void unitSurplusRecoded() {
    QVERIFY(makeSet(25, QStringLiteral("42222222")));
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    recodeAccount(QStringLiteral("3402"), QStringLiteral("3999"));
    QCOMPARE(r.shown().value(2), s("修改成功！"));
    const QStringList markers = Markers(definition(), s("收入支出表"));
    QVERIFY(!markers.isEmpty());
    for (const QString& m : markers) {
      QVERIFY2(m.contains(QStringLiteral("3301,3401,3999,3403")) || !m.contains(QStringLiteral("result")),
               qPrintable(m));
      QVERIFY2(!m.contains(QStringLiteral("3402")), qPrintable(m));
    }

    typeVoucher(r, QStringLiteral("1101"), QStringLiteral("4101"), QStringLiteral("30000.00"));
    typeVoucher(r, QStringLiteral("5401"), QStringLiteral("1101"), QStringLiteral("2000.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));
    const QMap<QString, double> pl = templatesheets::StatementAmounts(report(), s("收入支出表"));
    QCOMPARE(pl.value(s("二、本期事业结转结余|本月数"), -1), 28000.00);
    QCOMPARE(column(m_db, s("select sum(dfJE)-sum(jfJE) as v from pzGL where kjdm='3999' and IsAuto=True"))
                 .value(0)
                 .toDouble(),
             28000.00);
  }

  // 本年利润 4103 → 4999 with 是 in system 1: the result check runs on 4999.
  // 研发费用 edited by hand to read 开办费, which 管理费用 reads too: its
  // 100.00 is on two lines, a net loss of 200.00 against the 100.00 carried,
  // and the check names the difference.
  void profitRecodedStillChecked() {
    QVERIFY(makeSet(1, QStringLiteral("433333")));
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    recodeAccount(QStringLiteral("4103"), QStringLiteral("4999"));
    QCOMPARE(r.shown().value(2), s("修改成功！"));
    QCOMPARE(editResearchLine(), 2);
    typeVoucher(r, QStringLiteral("6602001"), QStringLiteral("1012001"), QStringLiteral("100.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QCOMPARE(Block(memo, kFaults).mid(0, 1),
             QStringList{s("　　【利润表】") + kNetProfit +
                         s("（本年累计金额）-200.00，本年1至1月结转入 4999 的是 -100.00，相差 -100.00")});
    QVERIFY2(!memo.contains(kGone), qPrintable(memo.join(u'\n')));
  }

  // 本年利润 4103 → 4999 with 否: the statement's check still names 4103,
  // which the chart no longer has; the period end says the check cannot be
  // made rather than passing over it.
  void profitRecodedNotCarriedTold() {
    QVERIFY(makeSet(1, QStringLiteral("433333")));
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    recodeAccount(QStringLiteral("4103"), QStringLiteral("4999"));
    QCOMPARE(r.shown().value(2), s("修改成功！"));
    typeVoucher(r, QStringLiteral("6602001"), QStringLiteral("1012001"), QStringLiteral("100.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QCOMPARE(Block(memo, kGone).mid(0, 1), QStringList{s("　　【利润表】") + kNetProfit + s("：4103")});
  }

  // The carry-forwards pointed by hand at a new account 4999 while the
  // statement still checks 4103: January's 100.00 of 开办费 is carried, but
  // not where the check looks (the statement, which leaves out only what
  // goes to 4103, nets it to 0.00), and the period end says it cannot check
  // rather than passing over it.
  void carriedElsewhereTold() {
    QVERIFY(makeSet(1, QStringLiteral("433333")));
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("INSERT INTO kjkmGL (dm,mc,jc,mj,lb,fx,sx,hb) VALUES ('4999','本年损益',1,True,2,1,0,False)"),
         s("UPDATE pzAutoMcGL2 SET toKjdm='4999' WHERE toKjdm='4103'")},
        {}, s("fixture failed")));
    ScriptedResponder r;
    typeVoucher(r, QStringLiteral("6602001"), QStringLiteral("1012001"), QStringLiteral("100.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    // (The balance sheet, which does not read 4999, is told apart.)
    const QStringList block = Block(memo, kFaults);
    QVERIFY2(block.contains(s("　　【利润表】") + kNetProfit +
                            s("（本年累计金额）0.00，本年1至1月的损益已结转，但没有转入 4103，无法核对")),
             qPrintable(block.join(u'\n')));
    QVERIFY2(block.contains(s("　　　　　　结转损益的凭证转入的科目不是报表核对所列的结转科目。")),
             qPrintable(block.join(u'\n')));
  }
};

QTEST_MAIN(TstStatementAccounts)
#include "tst_statementaccounts.moc"
