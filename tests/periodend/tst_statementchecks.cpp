// The period end checks the statements it writes: the markers a template
// declares its checked lines with, the comparisons on a small statement
// filled by hand (balance sheet totals, closing cash against the money,
// the result against what the carry-forwards moved), and through the period
// end window on a set of system 51: a definition broken on each statement
// names each difference with its figures worked by hand while the month
// still closes, as does tax paid on a further sub-account the cash-flow
// statement's lists do not name; a formula on a code gone from the chart is named by sheet,
// cell and code; and after December a closing account left with the year's
// result (its year-end carry-forward paused) keeps the month open.

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <optional>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyScreenFit.h"
#include "periodend/StatementChecks.h"
#include "platform/sheets/Workbook.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/periodend/PeriodEndSteps.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace periodsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");

const char kSmall[] = R"(
[statement BS]
title = 资产负债表
numbers = hidden
sides = 资产, 负债和所有者权益
check = assets | 3
check = equities | 6
check = money | 1
line = L | 　　货币资金 | 1 | B1001
line = L | 　　存货 | 2 | B1405
line = L | 资产总计 | 3 | #1 + 2
line = R | 　　短期借款 | 4 | B2001
line = R | 　　实收资本 | 5 | B3001
line = R | 负债和所有者权益总计 | 6 | #4 + 5

[statement PL]
title = 利润表
numbers = hidden
profit = 3103
sides = 项目
check = result | 3
line = 收入 | 1 | I5001
line = 费用 | 2 | E5602
line = 净利润 | 3 | #1 - 2

[statement CF]
title = 现金流量表
numbers = hidden
sides = 项目
check = closingcash | 3
line = 流入 | 1 | CI(5001)
line = 期初现金 | 2 | OM1001
line = 期末现金余额 | 3 | #1 + 2

[workbook small.xlsx]
sheet = 资产负债表 | BS | 期末余额, 年初余额
sheet = 利润表 | PL | 本年累计金额, 本月金额
sheet = 现金流量表 | CF | 本年累计金额, 本月金额
)";

// Writes a figure on the line of that label, in its n-th amount column
// (its report formula replaced as a fill replaces it).
void put(sheets::Worksheet* ws, const QString& label, int n, double value) {
  for (int r = 1; r <= ws->usedRange().bottom; ++r)
    for (int c = 1; c <= ws->usedRange().right; ++c) {
      QString l = ws->valueText(r, c);
      while (l.startsWith(QChar(0x3000))) l.remove(0, 1);
      if (l == label) {
        QVERIFY(ws->setNumber(r, c + n, value));
        return;
      }
    }
  QFAIL(qPrintable(label));
}

// The statements of a small business's month, every check holding: money
// 700, stock 300 against a loan of 400 and capital 600; income 500 less 200
// expenses; 500 received on an opening of 200.
void fillBalanced(sheets::Workbook& book) {
  sheets::Worksheet* bs = book.sheet(s("资产负债表"));
  put(bs, s("货币资金"), 1, 700);
  put(bs, s("存货"), 1, 300);
  put(bs, s("短期借款"), 1, 400);
  put(bs, s("实收资本"), 1, 600);
  for (const char* l : {"货币资金", "存货", "短期借款", "实收资本"}) put(bs, s(l), 2, 0);
  sheets::Worksheet* pl = book.sheet(s("利润表"));
  for (int n : {1, 2}) {
    put(pl, s("收入"), n, 500);
    put(pl, s("费用"), n, 200);
  }
  sheets::Worksheet* cf = book.sheet(s("现金流量表"));
  for (int n : {1, 2}) {
    put(cf, s("流入"), n, 500);
    put(cf, s("期初现金"), n, 200);
  }
}

// One voucher: lines "account|debit|credit".
bool book(const QString& db, int month, int pzh, const QStringList& lines) {
  QStringList sql;
  int order = 0;
  for (const QString& line : lines) {
    const QStringList f = line.split(u'|');
    sql << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
             "(2026,%1,10,%2,%3,'业务','%4',0,%5,%6,False,'张会计')")
               .arg(month)
               .arg(pzh)
               .arg(++order)
               .arg(f[0], f[1], f[2]);
  }
  return ExecSqlBatch(db, sql, {}, s("fixture failed"));
}

// Every formula cell of the set's definition holding `from` takes `to`
// instead, as a user's edit would; the number of cells changed.
int editDefinition(int setId, const QString& from, const QString& to) {
  sheets::Workbook def;
  const QString file = SysDataDir + ReportDefinitionFileName(setId);
  if (!def.open(file)) return -1;
  int changed = 0;
  for (int i = 0; i < def.sheetCount(); ++i) {
    sheets::Worksheet* ws = def.sheet(i);
    for (int r = 1; r <= ws->usedRange().bottom; ++r)
      for (int c = 1; c <= ws->usedRange().right; ++c) {
        QString t = ws->valueText(r, c);
        if (!t.startsWith(u'?') || !t.contains(from)) continue;
        t.replace(from, to);
        ws->setValue(r, c, sheets::Value::text(t));
        ++changed;
      }
  }
  return def.save() ? changed : -1;
}

// The cells of the set's definition whose formula holds the text.
QStringList definitionCells(int setId, const QString& text) {
  sheets::Workbook def;
  QStringList out;
  if (!def.open(SysDataDir + ReportDefinitionFileName(setId))) return {s("unreadable")};
  for (int i = 0; i < def.sheetCount(); ++i) {
    sheets::Worksheet* ws = def.sheet(i);
    for (int r = 1; r <= ws->usedRange().bottom; ++r)
      for (int c = 1; c <= ws->usedRange().right; ++c)
        if (ws->valueText(r, c).startsWith(u'?') && ws->valueText(r, c).contains(text))
          out << s("　　【") + ws->name() + s("】") + sheets::cellName(r, c);
  }
  return out;
}

// A January of a small trading company: capital 10,000 into the bank, goods
// bought for 2,000, sales of 5,000, an office cost of 300 and wages of 1,000
// paid from the bank. Its net profit is 4,700 and its money 11,700.
void january(const QString& db) {
  QVERIFY(book(db, 1, 1, {s("1002|10000|0"), s("3001|0|10000")}));
  QVERIFY(book(db, 1, 2, {s("1405|2000|0"), s("1002|0|2000")}));
  QVERIFY(book(db, 1, 3, {s("1002|5000|0"), s("5001|0|5000")}));
  QVERIFY(book(db, 1, 4, {s("5602001|300|0"), s("1002|0|300")}));
  QVERIFY(book(db, 1, 5, {s("2211|1000|0"), s("1002|0|1000")}));
}

}  // namespace

class TstStatementChecks : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  void prepareSet() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
  }

 private Q_SLOTS:
  void cleanup() {
    m_install.reset();
    ScreenSettings = ScreenFitSettings();
    LoadScreenFitSettings();
  }

  // A marker reads back as written; a text that is no marker, or a marker
  // edited out of shape, declares nothing.
  void markerTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::newRow("written") << s("#核对 assets + A C:期末余额,D:年初余额;equities + E G:期末余额") << true;
    QTest::newRow("a result") << s("#核对 result - A C:本月金额 3103,3104") << true;
    QTest::newRow("no marker") << s("资产总计") << false;
    QTest::newRow("unknown role") << s("#核对 total + A C:期末余额") << false;
    QTest::newRow("unknown column") << s("#核对 assets + A C:本日金额") << false;
    QTest::newRow("a result without profit accounts") << s("#核对 result + A C:本月金额") << false;
    QTest::newRow("a profit account no code") << s("#核对 result + A C:本月金额 3103;") << false;
    QTest::newRow("cut short") << s("#核对 assets + A") << false;
  }
  void markerTexts() {
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QList<StatementMarkerEntry> entries;
    QCOMPARE(ReadStatementMarker(text, &entries), reads);
    if (reads) QCOMPARE(StatementMarkerText(entries), text);
  }

  // A check that names no line of its statement, or a line twice in one
  // role that takes one, does not build.
  void badChecksRefused_data() {
    QTest::addColumn<QString>("check");
    QTest::newRow("no such line") << s("check = assets | 9");
    QTest::newRow("two lines for a total") << s("check = assets | 1 + 2");
    QTest::newRow("a range") << s("check = result | 1~2");
    QTest::newRow("unknown role") << s("check = total | 1");
  }
  void badChecksRefused() {
    QFETCH(QString, check);
    TemplateSource source;
    QString error;
    const QString text =
        s("[statement X]\ntitle = 表\nprofit = 3103\nsides = 项目\n") + check +
        s("\nline = 甲 | 1 | B1001\nline = 乙 | 2 | B1002\n[workbook x.xlsx]\nsheet = 表 | X | 期末余额\n");
    if (!ParseTemplateSource(text, source, &error)) return;  // refused when read
    sheets::Workbook book(1);
    QVERIFY(!BuildTemplateWorkbook(source, source.workbooks.first(), book, &error));
  }

  // The small statements filled by hand: each broken figure gives its line,
  // naming both sides and the difference; a check that cannot be told (the
  // carry-forwards did not run) or whose marker was edited away is silent,
  // one whose period was carried into other accounts says so.
  void comparisons_data() {
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("every check holds") << QString() << QStringList();
    QTest::newRow("stock left off the balance sheet")
        << s("stock")
        << QStringList{s("　　【资产负债表】资产总计（期末余额）700.00，负债和所有者权益总计（期末余额）"
                         "1,000.00，相差 -300.00")};
    QTest::newRow("an outflow left off the cash flow")
        << s("cash")
        << QStringList{
               s("　　【现金流量表】期末现金余额（本年累计金额）700.00，【资产负债表】货币资金（期末余额）"
                 "600.00，相差 100.00"),
               s("　　【现金流量表】期末现金余额（本月金额）700.00，【资产负债表】货币资金（期末余额）"
                 "600.00，相差 100.00")};
    QTest::newRow("an expense left off the income statement")
        << s("result")
        << QStringList{s("　　【利润表】净利润（本年累计金额）500.00，本年1至1月结转入 3103 的是 300.00，"
                         "相差 200.00"),
                       s("　　【利润表】净利润（本月金额）500.00，本月结转入 3103 的是 300.00，相差 200.00")};
    QTest::newRow("carried elsewhere: told that it cannot be checked")
        << s("elsewhere")
        << QStringList{
               s("　　【利润表】净利润（本年累计金额）300.00，本年1至1月的损益已结转，但没有转入 3103，"
                 "无法核对"),
               s("　　【利润表】净利润（本月金额）300.00，本月的损益已结转，但没有转入 3103，无法核对")};
    QTest::newRow("carry-forwards not run: not told") << s("not run") << QStringList();
    QTest::newRow("marker edited away: not checked") << s("unmarked") << QStringList();
    QTest::newRow("a failed total: not checked") << s("failed") << QStringList();
  }
  void comparisons() {
    QFETCH(QString, breakage);
    QFETCH(QStringList, faults);
    TemplateSource source;
    QString error;
    QVERIFY2(ParseTemplateSource(QString::fromUtf8(kSmall), source, &error), qPrintable(error));
    sheets::Workbook filled(1);
    QVERIFY2(BuildTemplateWorkbook(source, source.workbooks.first(), filled, &error), qPrintable(error));
    fillBalanced(filled);
    QStringList asked;
    CarriedIntoProfit carried = [&](const QStringList& profit, int first, int last) -> std::optional<double> {
      asked << profit.join(u',') + QStringLiteral(" %1-%2").arg(first).arg(last);
      if (breakage == s("not run")) return std::nullopt;
      if (breakage == s("elsewhere")) return CarriedElsewhere();
      return 300.0;
    };
    if (breakage == s("stock") || breakage == s("unmarked"))
      put(filled.sheet(s("资产负债表")), s("存货"), 1, 0);
    if (breakage == s("cash")) put(filled.sheet(s("资产负债表")), s("货币资金"), 1, 600);
    if (breakage == s("cash")) put(filled.sheet(s("资产负债表")), s("实收资本"), 1, 500);
    if (breakage == s("result") || breakage == s("not run") || breakage == s("failed"))
      for (int n : {1, 2}) put(filled.sheet(s("利润表")), s("费用"), n, 0);
    if (breakage == s("failed")) {
      sheets::Worksheet* pl = filled.sheet(s("利润表"));
      for (int r = 1; r <= pl->usedRange().bottom; ++r)
        if (pl->valueText(r, 1) == s("费用")) {
          pl->setFailedText(r, 2, s("函数计算出错！"));
          pl->setFailedText(r, 3, s("函数计算出错！"));
        }
    }
    if (breakage == s("unmarked")) {
      sheets::Worksheet* bs = filled.sheet(s("资产负债表"));
      for (int r = 1; r <= bs->usedRange().bottom; ++r)
        for (int c = 1; c <= bs->usedRange().right; ++c)
          if (bs->valueText(r, c).startsWith(s("#核对"))) bs->setText(r, c, s("核对"));
    }
    QCOMPARE(StatementCheckFaults(filled, 1, carried), faults);
    if (breakage.isEmpty()) QCOMPARE(asked, (QStringList{s("3103 1-1"), s("3103 1-1")}));
  }

  // The built sheet keeps its markers in a hidden column right of the
  // table, which the fill leaves as it is and no print shows.
  void markersHidden() {
    TemplateSource source;
    QString error;
    QVERIFY(ParseTemplateSource(QString::fromUtf8(kSmall), source, &error));
    sheets::Workbook filled(1);
    QVERIFY(BuildTemplateWorkbook(source, source.workbooks.first(), filled, &error));
    sheets::Worksheet* bs = filled.sheet(s("资产负债表"));
    // Two sides of label, amount, amount: the marker column is G.
    QVERIFY(bs->isColumnHidden(7));
    QCOMPARE(bs->valueText(5, 7), s("#核对 money + A B:期末余额,C:年初余额"));
    QCOMPARE(bs->valueText(7, 7),
             s("#核对 assets + A B:期末余额,C:年初余额;equities + D E:期末余额,F:年初余额"));
  }

  // A definition broken on each statement: January's period end names each
  // difference with its figures and still closes the month.
  void brokenDefinitionTold() {
    prepareSet();
    const int id = setId(s("商贸"));
    january(m_db);
    // 存货 without 库存商品, 支付的职工薪酬 on another account, 管理费用 on 财务费用.
    QCOMPARE(editDefinition(id, s("+cw(1405,6)"), QString()), 1);
    QCOMPARE(editDefinition(id, s("现金流出(2211)"), s("现金流出(2232)")), 2);
    QCOMPARE(editDefinition(id, s("损益净额(3103,5602)"), s("损益净额(3103,5603)")), 2);
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1, true);
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(bookMonth(s("商贸")), s("2026.2"));
    const qsizetype at = memo.indexOf(s("　▲错误：本月报表中以下数字对不上，报送前请查明："));
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(
        memo.mid(at + 1, 5),
        (QStringList{
            s("　　【资产负债表】资产总计（期末余额）11,700."
              "00，负债和所有者权益（或股东权益）总计（期末余额）"
              "13,700.00，相差 -2,000.00"),
            s("　　【利润表】四、净利润（净亏损以“-”号填列）（本年累计金额）5,000.00，本年1至1月结转入 3103 "
              "的是 "
              "4,700.00，相差 300.00"),
            s("　　【利润表】四、净利润（净亏损以“-”号填列）（本月金额）5,000.00，本月结转入 3103 的是 "
              "4,700.00，"
              "相差 300.00"),
            s("　　【现金流量表】五、期末现金余额（本年累计金额）12,700."
              "00，【资产负债表】货币资金（期末余额）"
              "11,700.00，相差 1,000.00"),
            s("　　【现金流量表】五、期末现金余额（本月金额）12,700.00，【资产负债表】货币资金（期末余额）"
              "11,700.00，相差 1,000.00")}));
  }

  // On a 1024 x 768 screen the ▲ lines of figures wrap inside the memo:
  // each shows whole, its second figure and the difference included, and
  // nothing runs past the memo's right edge.
  void memoWrapsAt1024() {
    prepareSet();
    january(m_db);
    QCOMPARE(editDefinition(setId(s("商贸")), s("+cw(1405,6)"), QString()), 1);
    ScreenSettings = ReadScreenFitSettings(IniFileName());
    const ScreenFit fit = ComputeScreenFit(ScreenSettings, QSize(1024, 768));
    FitWidth = fit.fitWidth;
    FitHeight = fit.fitHeight;
    ScreenFactorX = fit.factorX;
    ScreenFactorY = fit.factorY;
    ScreenFactorFont = fit.factorFont;
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QVERIFY(w.width() <= 1024 && w.height() <= 768);
    typeInto(w.edtY, QStringLiteral("2026"));
    QTest::keyClick(w.edtY, Qt::Key_Return);
    typeInto(w.edtM, QStringLiteral("1"));
    typeInto(w.edtY2, QStringLiteral("2026"));
    QTest::keyClick(w.edtY2, Qt::Key_Return);
    typeInto(w.edtM2, QStringLiteral("1"));
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{s("期末处理已经完成，请看界面上的说明。")});
    const int width = w.Memo1->viewport()->width();
    const QFontMetrics fm(w.Memo1->font());
    QAbstractTextDocumentLayout* layout = w.Memo1->document()->documentLayout();
    QStringList wrapped;
    for (QTextBlock b = w.Memo1->document()->begin(); b.isValid(); b = b.next()) {
      layout->blockBoundingRect(b);  // laid out now
      if (fm.horizontalAdvance(b.text()) <= width) continue;
      wrapped << b.text();
      QVERIFY2(b.layout()->lineCount() > 1, qPrintable(b.text()));
      for (int i = 0; i < b.layout()->lineCount(); ++i)
        QVERIFY2(b.layout()->lineAt(i).naturalTextWidth() <= width, qPrintable(b.text()));
    }
    // The balance sheet's difference is among the lines longer than the memo.
    QVERIFY2(!wrapped.filter(s("相差 -2,000.00")).isEmpty(), qPrintable(wrapped.join(u'|')));
    QCOMPARE(w.Memo1->horizontalScrollBar()->maximum(), 0);
  }

  // A further sub-account the cash-flow statement's sibling lists do not
  // name (made here without the chart window, whose follow-up is not under
  // test): tax paid on it is on no line, and the closing cash is told
  // against the money although the balance sheet balances.
  void siblingLeftOffCashFlow() {
    prepareSet();
    january(m_db);
    QVERIFY(ExecSql(m_db, s("INSERT INTO kjkmGL (dm,mc,jc,mj,lb,fx,sx,hb) "
                            "VALUES ('2221025','其他税费',2,True,1,1,0,False)")));
    QVERIFY(book(m_db, 1, 6, {s("2221025|400|0"), s("1002|0|400")}));
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1, true);
    QCOMPARE(r.shown(), QStringList{kDone});
    const qsizetype at = memo.indexOf(s("　▲错误：本月报表中以下数字对不上，报送前请查明："));
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(
        memo.mid(at + 1, 3),
        (QStringList{
            s("　　【现金流量表】五、期末现金余额（本年累计金额）11,700."
              "00，【资产负债表】货币资金（期末余额）"
              "11,300.00，相差 400.00"),
            s("　　【现金流量表】五、期末现金余额（本月金额）11,700.00，【资产负债表】货币资金（期末余额）"
              "11,300.00，相差 400.00"),
            s("　　可能原因：有的科目没有列入报表的任何一行（如新增的下级科目），或列入了两行。")}));
  }

  // The same month on the definition as shipped: nothing to tell.
  void shippedDefinitionSilent() {
    prepareSet();
    january(m_db);
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1, true);
    QCOMPARE(r.shown(), QStringList{kDone});
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));
  }

  // A definition left on a code the chart does not have (as after a new code
  // it did not follow): the period end names its cells, and closes.
  void goneCodeNamed() {
    prepareSet();
    const int id = setId(s("商贸"));
    january(m_db);
    // 业务招待费 on a code its parent, which has sub-accounts, does not hold.
    QCOMPARE(editDefinition(id, s("损益净额(3103,5602008)"), s("损益净额(3103,5602099)")), 2);
    const QStringList cells = definitionCells(id, s("5602099"));
    QCOMPARE(cells.size(), 2);
    ScriptedResponder r;
    const QStringList memo = periodEnd(1, 1, true);
    QCOMPARE(r.shown(), QStringList{kDone});
    const qsizetype at =
        memo.indexOf(s("　▲错误：报表定义中以下公式用到的会计科目代码在会计科目表中已不存在，取数为零："));
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.mid(at + 1, 2), (QStringList{cells[0] + s("：5602099"), cells[1] + s("：5602099")}));
  }

  // After December's closings the year's profit must have left 本年利润: a
  // paused or expired year-end carry-forward leaves it there, named with the
  // reason, and December is not called closed; running, it is emptied.
  void closingAccountAfterDecember_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("told");
    QTest::newRow("year-end carry-forwards run") << QString() << QString();
    QTest::newRow("paused as the data check pauses them")
        << s("UPDATE pzAutoMcGL2 SET iWhen=3, km_dj=3 WHERE xh>=8")
        << s("　　3103 本年利润　余额 4,700.00（结转它的定义[年末结转本年利润]已暂停）");
    QTest::newRow("their interval over")
        << s("UPDATE pzAutoMcGL2 SET endY=2025, endM=12 WHERE xh>=8")
        << s("　　3103 本年利润　余额 4,700.00（结转它的定义[年末结转本年利润]的有效区间不含本月）");
  }
  void closingAccountAfterDecember() {
    QFETCH(QString, sql);
    QFETCH(QString, told);
    prepareSet();
    january(m_db);
    QVERIFY(ExecSql(m_db, s("UPDATE pzGL SET [month]=12")));
    if (!sql.isEmpty()) QVERIFY(ExecSql(m_db, sql));
    QVERIFY(setBookMonth(s("商贸"), 2026, 12));
    ScriptedResponder r;
    const QStringList memo = periodEnd(12, 12);
    const qsizetype at =
        memo.indexOf(s("　▲错误：以下结转科目2026年末仍有余额，本年的结果没有转到应去的科目："));
    if (told.isEmpty()) {
      QVERIFY2(at < 0, qPrintable(memo.join(u'\n')));
      QCOMPARE(r.shown(), QStringList{kDone});
      QCOMPARE(bookMonth(s("商贸")), s("2027.1"));
      QCOMPARE(column(m_db, s("select sum(JE) as v from yeGL where [year]=2027 and kjdm='3103'"))
                   .value(0)
                   .toDouble(),
               0.0);
      return;
    }
    QVERIFY2(at >= 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.value(at + 1), told);
    QCOMPARE(memo.value(at + 2), QString());
    QVERIFY(r.shown().value(0).startsWith(s("期末处理没有全部完成")));
    QCOMPARE(bookMonth(s("商贸")), s("2026.12"));
  }
};

QTEST_MAIN(TstStatementChecks)
#include "tst_statementchecks.moc"
