// The shipped quick reports are every set's and list sub-accounts one by
// one; filled for a set in the quick-report window they are read as that
// set's chart has it after changes made in the chart window (a further
// sub-account beside its sibling, a new code, a deletion and the freed code
// given to another account), so that they equal the period end's statements
// line for line. What the window cannot follow, and a statement that does not
// add up, is told with a ▲ before anything is filed. Vouchers are typed into
// the voucher window, the month closed in the period-end window.

#include <QTest>
#include <functional>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportWorkbook.h"
#include "reports/widgets/MyQtBB.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/EntryGridKeys.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kAdded = s("增加成功！");
const QString kMoney = QStringLiteral("1012001");  // 银行汇票: a money account without items

// One voucher typed into the voucher window: amount debited to account,
// credited to the money account.
void pay(ScriptedResponder& r, const QString& account, const QString& amount) {
  using namespace entrygrid;
  using namespace pzsr;
  TfrmPzSr w;
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  click(w.btnAdd1);
  toGrid(w);
  StringGrid* g = w.StringGrid1;
  enterCell(g, 1, ColZy, s("付款"));
  enterCell(g, 1, ColKmMc, account);
  enterCell(g, 1, ColJfJe, amount);
  if (w.LineRows() < 2) click(w.btnAdd2);
  enterCell(g, 2, ColKmMc, kMoney);
  enterCell(g, 2, ColDfJe, amount);
  r.clear();
  click(w.btnSave);
  QCOMPARE(r.shown(), QStringList{s("保存成功！")});
}

QString SheetName(const QString& file) {
  sheets::Workbook book;
  return book.open(file) && book.sheetCount() > 0 ? book.sheet(0)->name() : QString();
}

// The quick-report window: the workbook chosen, the set, January 2026,
// 生成并查看. The texts shown; the filled copy in the report folder.
QStringList fillQuick(const QString& workbook, const QString& set, QString* memo = nullptr) {
  ScriptedResponder r;
  TfrmQtBB w;
  w.show();
  clickItem(w.lstBB, workbook);
  chooseIn(w.cmbZT, set);
  periodsteps::typeInto(w.edtY, QStringLiteral("2026"));
  periodsteps::typeInto(w.edtM, QStringLiteral("1"));
  click(&w, "btnRun");
  if (memo) *memo = w.Memo1->toPlainText();
  return r.shown();
}

// Every line of the quick report's statement equals the period end's of the
// same sheet: the columns both have, a quarter's column against the month's
// (January is the quarter so far). The number of figures compared.
int CompareWithMonthReport(const QString& quick, const QString& report) {
  const QString sheet = SheetName(quick);
  const QMap<QString, double> mine = templatesheets::StatementAmounts(quick),
                              theirs = templatesheets::StatementAmounts(report, sheet);
  int compared = 0;
  for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
    QString key = it.key();
    key.replace(s("|本季金额"), s("|本月金额"));
    if (!theirs.contains(key)) continue;
    if (std::llround(it.value() * 100) != std::llround(theirs.value(key) * 100)) {
      qWarning("%s %s: %.2f, period end %.2f", qPrintable(sheet), qPrintable(it.key()), it.value(),
               theirs.value(key));
      return -1;
    }
    ++compared;
  }
  return compared;
}

}  // namespace

class TstQuickFollow : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  const QString m_name = s("单位");

  void makeSet() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    NewAccountSet input = SeedSetInput(m_name, QStringLiteral("433333"));
    m_db = MakePeriodEndSetFrom(*m_install, input);
    QVERIFY(!m_db.isEmpty());
    QuickReportDir = m_install->path(s("快捷报表")) + QLatin1Char('/');
    QVERIFY(QFileInfo::exists(QuickReportDir + s("快捷表_小企业准则_流量表_月报.xlsx")));
    QVERIFY(ExecSqlBatch(m_db,
                         {s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'1012001',0,0,200000,200000)"),
                          s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'3001',0,0,200000,200000)")},
                         {}, s("fixture failed")));
  }
  QString report() const { return ReportDir + MonthReportFileName(setId(m_name), 2026, 1); }
  void closeJanuary() {
    ScriptedResponder r;
    const QStringList memo = periodsteps::periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));
  }

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
  }
  void cleanup() { m_install.reset(); }

  // 应交税费 and 财务费用 get a further sub-account each, beside the
  // proposed sibling; 400 of tax and 500 of charges are paid on them beside
  // 3,150.00 of income tax and 1,392.88 of office costs, out of 200,000.00.
  // The quick cash flows (month, quarter, year) show every payment on its
  // line, close on the balance sheet's money, equal the period end's
  // statement and tell nothing.
  void cashFlowsFollowFurtherSubAccounts() {
    makeSet();
    ScriptedResponder r;
    SiblingAsked tax, charges;
    QCOMPARE(addChild(QStringLiteral("2221"), s("应交其他税费"), {}, &tax), QStringLiteral("2221025"));
    QCOMPARE(tax.proposed, QStringLiteral("2221024"));
    QCOMPARE(addChild(QStringLiteral("5603"), s("其他"), {}, &charges), QStringLiteral("5603005"));
    QCOMPARE(charges.proposed, QStringLiteral("5603004"));
    QCOMPARE(r.shown(), (QStringList{kAdded, kAdded}));
    pay(r, QStringLiteral("2221013"), QStringLiteral("3150.00"));
    pay(r, QStringLiteral("5602005"), QStringLiteral("1392.88"));
    pay(r, QStringLiteral("2221025"), QStringLiteral("400.00"));
    pay(r, QStringLiteral("5603005"), QStringLiteral("500.00"));
    closeJanuary();
    const QMap<QString, double> balance = templatesheets::StatementAmounts(report(), s("资产负债表"));
    QCOMPARE(balance.value(s("货币资金|期末余额")), 194557.12);

    const QStringList columns{s("本月金额"), s("本季金额"), s("本年累计金额")};
    for (const char* name : {"快捷表_小企业准则_流量表_月报.xlsx", "快捷表_小企业准则_流量表_季报.xlsx",
                             "快捷表_小企业准则_流量表_年报.xlsx"}) {
      QString memo;
      const QStringList shown = fillQuick(s(name), m_name, &memo);
      QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
      const QMap<QString, double> flows = templatesheets::StatementAmounts(ReportDir + s(name));
      int seen = 0;
      for (const QString& c : columns) {
        if (!flows.contains(s("支付的税费|") + c)) continue;
        ++seen;
        QCOMPARE(flows.value(s("支付的税费|") + c), 3550.00);
        QCOMPARE(flows.value(s("支付其他与经营活动有关的现金|") + c), 1892.88);
        QCOMPARE(flows.value(s("五、期末现金余额|") + c), 194557.12);
      }
      QVERIFY2(seen > 0, name);
      QVERIFY2(memo.contains(s("2221025 应交其他税费：列入 2221024 所在的各行")), qPrintable(memo));
      QVERIFY(CompareWithMonthReport(ReportDir + s(name), report()) > 20);
    }
  }

  // 5602016 客户招待费 added beside 5602008 业务招待费, 1,268.00 and 300.00
  // spent on them: the quick income statement's 其中：业务招待费 is 1,568.00,
  // as the period end's.
  void incomeStatementFollowsTheChosenSibling() {
    makeSet();
    ScriptedResponder r;
    SiblingAsked asked;
    QCOMPARE(addChild(QStringLiteral("5602"), s("客户招待费"), QStringLiteral("5602008"), &asked),
             QStringLiteral("5602016"));
    QVERIFY(asked.choices.contains(s("5602008 业务招待费")));
    pay(r, QStringLiteral("5602008"), QStringLiteral("1268.00"));
    pay(r, QStringLiteral("5602016"), QStringLiteral("300.00"));
    closeJanuary();
    const QString quick = s("快捷表_小企业准则_利润表_月报.xlsx");
    const QStringList shown = fillQuick(quick, m_name);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    const QMap<QString, double> pl = templatesheets::StatementAmounts(ReportDir + quick);
    QCOMPARE(pl.value(s("业务招待费|本月金额")), 1568.00);
    QCOMPARE(pl.value(s("管理费用|本月金额")), 1568.00);
    QCOMPARE(pl.value(s("四、净利润（净亏损以“-”号填列）|本月金额")), -1568.00);
    QVERIFY(CompareWithMonthReport(ReportDir + quick, report()) > 20);
  }

  // 税收滞纳金 deleted; the editor gives its freed code 5711007 to a new
  // account 违约赔偿, which goes beside 罚金 (on no line of its own). Its
  // 500.00 is never read as 税收滞纳金: the quick income statement shows it
  // in 营业外支出 only, as the period end's does.
  void freedCodeIsNotTheDeletedAccount() {
    makeSet();
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5711007"));
    QCOMPARE(r.shown().size(), 3);
    SiblingAsked asked;
    r.clear();
    QCOMPARE(addChild(QStringLiteral("5711"), s("违约赔偿"), QStringLiteral("5711008"), &asked),
             QStringLiteral("5711007"));
    QCOMPARE(r.shown(), QStringList{kAdded});
    QVERIFY(asked.choices.contains(s("5711008 罚金")));
    pay(r, QStringLiteral("5711007"), QStringLiteral("500.00"));
    closeJanuary();
    const QString quick = s("快捷表_小企业准则_利润表_月报.xlsx");
    const QStringList shown = fillQuick(quick, m_name);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    const QMap<QString, double> pl = templatesheets::StatementAmounts(ReportDir + quick);
    QCOMPARE(pl.value(s("税收滞纳金|本月金额"), -1), 0.0);
    QCOMPARE(pl.value(s("减：营业外支出|本月金额")), 500.00);
    QCOMPARE(pl.value(s("三、利润总额（亏损总额以“-”号填列）|本月金额")), -500.00);
    QVERIFY(CompareWithMonthReport(ReportDir + quick, report()) > 20);
  }

  // Every shipped quick report of the system, after a further sub-account
  // and a new code carried into the set's places, filled for the closed
  // month: each line equals the period end's statement, nothing is told.
  void everyShippedQuickReportEqualsTheMonthReport() {
    makeSet();
    ScriptedResponder r;
    QCOMPARE(addChild(QStringLiteral("2221"), s("应交其他税费")), QStringLiteral("2221025"));
    r.clear();
    r.answerYes();  // the code is changed, the old one goes
    r.answerYes();  // carried into the places that name it
    recodeAccount(QStringLiteral("5602008"), QStringLiteral("5602016"));
    QCOMPARE(r.shown().last(), s("修改成功！"));
    pay(r, QStringLiteral("2221025"), QStringLiteral("400.00"));
    pay(r, QStringLiteral("5602016"), QStringLiteral("268.50"));
    pay(r, QStringLiteral("1701"), QStringLiteral("10000.00"));
    closeJanuary();
    const TemplateSource source = templatesheets::Sources();
    int workbooks = 0;
    for (const TemplateWorkbook& wb : source.workbooks) {
      if (wb.system != 51 || !wb.file.startsWith(s("快捷表_"))) continue;
      ++workbooks;
      const QStringList shown = fillQuick(wb.file, m_name);
      QVERIFY2(shown.isEmpty(), qPrintable(wb.file + u'\n' + shown.join(u'\n')));
      QVERIFY2(CompareWithMonthReport(ReportDir + wb.file, report()) > 20, qPrintable(wb.file));
    }
    QCOMPARE(workbooks, 7);
    const QMap<QString, double> pl =
        templatesheets::StatementAmounts(ReportDir + s("快捷表_小企业准则_利润表_月报.xlsx"));
    QCOMPARE(pl.value(s("业务招待费|本月金额")), 268.50);
    const QMap<QString, double> flows =
        templatesheets::StatementAmounts(ReportDir + s("快捷表_小企业准则_流量表_月报.xlsx"));
    QCOMPARE(flows.value(s("支付的税费|本月金额")), 400.00);
    QCOMPARE(flows.value(s("五、期末现金余额|本月金额")), 189331.50);
  }

  // A sub-account added outside the chart window (nothing recorded): the
  // quick cash flow cannot follow it, and its closing cash is told against
  // the money accounts' balance with the difference, before the copy is
  // shown.
  void unrecordedSubAccountIsTold() {
    makeSet();
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("INSERT INTO kjkmGL (dm,mc,jc,mj,lb,fx,sx,hb) VALUES "
           "('2221025','应交其他税费',2,True,1,1,0,False)"),
         s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
           "(2026,1,10,1,1,'交税','2221025',0,400,0,False,'张会计')"),
         s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
           "(2026,1,10,1,2,'交税','1012001',0,0,400,False,'张会计')")},
        {}, s("fixture failed")));
    const QStringList shown = fillQuick(s("快捷表_小企业准则_流量表_月报.xlsx"), m_name);
    QCOMPARE(shown.size(), 1);
    const QStringList lines = shown.first().split(u'\r');
    QCOMPARE(lines.first(), s("▲错误：本表中以下数字对不上，报送前请查明："));
    QVERIFY2(lines.contains(
                 s("　　【现金流量表】五、期末现金余额（本月金额）200,000.00，货币资金（1001、1002、1012 "
                   "的期末余额）199,600.00，相差 400.00")),
             qPrintable(shown.first()));
  }

  // A further sub-account whose siblings the set's definition does not name
  // (the definition was removed) is added without a sibling: the quick cash
  // flow lists its siblings one by one, so it is named as read on no line.
  void subAccountWithoutSiblingIsNamed() {
    makeSet();
    QVERIFY(QFile::remove(SysDataDir + ReportDefinitionFileName(setId(m_name))));
    ScriptedResponder r;
    QCOMPARE(addChild(QStringLiteral("2221"), s("应交其他税费")), QStringLiteral("2221025"));
    QCOMPARE(r.shown(), QStringList{kAdded});
    const QStringList shown = fillQuick(s("快捷表_小企业准则_流量表_月报.xlsx"), m_name);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(s(
                 "▲注意：本表逐个列出了以下科目的同级科目，却没有把它们列入任何一行，它们的金额不在本表中：\r"
                 "　　2221025 应交其他税费\r")),
             qPrintable(shown.first()));
  }
};

QTEST_MAIN(TstQuickFollow)
#include "tst_quickfollow.moc"
