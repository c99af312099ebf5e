// A further sub-account added in the chart window under a parent whose
// sub-accounts the statements, the carry-forwards or the fetch lists name
// one by one: the editor asks which sibling it is like, proposing the one a
// bookkeeper would expect, and the new account goes where that sibling
// goes, on exactly one line of each statement. A month booked on it and
// closed in the period-end window gives statements that add up. Deleting an
// account the statements name takes it out of their formulas.

#include <QTest>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountPlaces.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

using namespace chartsteps;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kAdded = s("增加成功！");
const QString kDeleted = s("删除成功！");
const QString kChecked = s("数据已检查完毕，请看界面上的说明。");

// One voucher of January: amount debited to one account, credited to the
// other.
void book(const QString& db, const QString& debit, const QString& credit, const QString& amount) {
  const int pzh =
      column(db, s("select max(pzh) as v from pzGL where [year]=2026 and [month]=1")).value(0).toInt() + 1;
  QStringList sql;
  int xh = 0;
  for (const auto& [account, jf, df] :
       {std::tuple<QString, QString, QString>{debit, amount, QStringLiteral("0")},
        std::tuple<QString, QString, QString>{credit, QStringLiteral("0"), amount}}) {
    const QString sx = column(db, s("select sx as v from kjkmGL where dm='%1'").arg(account)).value(0);
    sql << s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
             "(2026,1,10,%1,%2,'业务','%3',%4,%5,%6,False,'张会计')")
               .arg(pzh)
               .arg(++xh)
               .arg(account, sx.isEmpty() ? QStringLiteral("0") : sx, jf, df);
  }
  QVERIFY(ExecSqlBatch(db, sql, {}, s("fixture failed")));
}

// The rows of each sheet of the definition whose formulas name code, as
// "sheet!row"; and the cells that name code beside a code at or above it.
struct Landing {
  QSet<QString> rows;
  QStringList twice;
};
Landing Landed(const QString& file, const QString& code, const QString& besides = {}) {
  Landing out;
  sheets::Workbook book;
  if (!book.open(file)) return {{QStringLiteral("unreadable")}, {}};
  for (int i = 0; i < book.sheetCount(); ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    if (!ws->isWorksheet()) continue;
    ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
      QString formula;
      if (!ReportCellFormula(ws->value(r, c).textValue(), &formula)) return;
      const QStringList codes = AccountCodesInFormula(formula);
      if (!codes.contains(code)) return;
      // A cell that reads `besides` (the new code) whole does not count for
      // the sibling: the new code is read there already.
      if (!besides.isEmpty() && std::any_of(codes.begin(), codes.end(), [&](const QString& o) {
            return o != besides && besides.startsWith(o);
          }))
        return;
      out.rows.insert(ws->name() + u'!' + QString::number(r));
      for (const QString& other : codes)
        if (other != code && code.startsWith(other)) out.twice << sheets::cellName(r, c);
    });
  }
  return out;
}

}  // namespace

class TstFurtherChild : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_name;

  bool makeSet(int system, const QString& codeRule) {
    m_install = std::make_unique<InstallFixture>();
    if (!m_install->isValid()) return false;
    m_name = s("单位");
    m_db = MakeSystemSet(*m_install, m_name, system, codeRule);
    return !m_db.isEmpty();
  }
  QString definition() const { return SysDataDir + ReportDefinitionFileName(setId(m_name)); }
  QString report() const { return ReportDir + MonthReportFileName(setId(m_name), 2026, 1); }

 private Q_SLOTS:
  void init() {
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
  }
  void cleanup() { m_install.reset(); }

  // System 51: 应交税费 and 财务费用 each get a further sub-account, the
  // proposed sibling taken; January pays 400 of tax and 500 of charges on
  // them beside 3,150.00 of other tax and 1,392.88 of office costs. The cash
  // flow shows every payment on its line and closes on the balance sheet's
  // cash.
  void taxAndChargesOnTheirCashFlowLines() {
    QVERIFY(makeSet(51, QStringLiteral("433333")));
    ScriptedResponder r;
    SiblingAsked tax, charges;
    QCOMPARE(addChild(QStringLiteral("2221"), s("应交其他税费"), {}, &tax), QStringLiteral("2221025"));
    QCOMPARE(tax.proposed, QStringLiteral("2221024"));
    QVERIFY(!tax.choices.contains(s("2221001 应交增值税")));
    QCOMPARE(addChild(QStringLiteral("5603"), s("其他"), {}, &charges), QStringLiteral("5603005"));
    QCOMPARE(charges.proposed, QStringLiteral("5603004"));
    QCOMPARE(r.shown(), (QStringList{kAdded, kAdded}));

    QVERIFY(ExecSql(m_db, s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'1002',0,0,200000,200000)")));
    QVERIFY(ExecSql(m_db, s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'3001',0,0,200000,200000)")));
    book(m_db, QStringLiteral("2221013"), QStringLiteral("1002"), QStringLiteral("3150.00"));
    book(m_db, QStringLiteral("5602005"), QStringLiteral("1002"), QStringLiteral("1392.88"));
    book(m_db, QStringLiteral("2221025"), QStringLiteral("1002"), QStringLiteral("400.00"));
    book(m_db, QStringLiteral("5603005"), QStringLiteral("1002"), QStringLiteral("500.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));

    const QMap<QString, double> flows = templatesheets::StatementAmounts(report(), s("现金流量表"));
    QCOMPARE(flows.value(s("支付的税费|本月金额")), 3550.00);
    QCOMPARE(flows.value(s("支付其他与经营活动有关的现金|本月金额")), 1892.88);
    QCOMPARE(flows.value(s("五、期末现金余额|本月金额")), 194557.12);
    QCOMPARE(templatesheets::StatementAmounts(report(), s("资产负债表")).value(s("货币资金|期末余额")),
             194557.12);
  }

  // Each system whose statements list a parent's sub-accounts one by one:
  // the new sub-account, beside the proposed sibling, lands on every line
  // (and only those) that names that sibling, never beside a code that
  // reads it already; the carry-forwards listing it are the sibling's; a
  // month booked on it closes with a balance sheet that balances.
  void landsWhereItsSiblingIs_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("codeRule");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expected");  // the code the editor proposes
    QTest::addColumn<QString>("cash");      // the cash flow's closing cell, when it has one
    const QString rule = QStringLiteral("433333"), gov = QStringLiteral("42222222");
    const QString closing = s("五、期末现金余额|本年累计金额"),
                  closing2 = s("六、期末现金及现金等价物余额|本期金额");
    QTest::newRow("51 财务费用") << 51 << rule << "5603"
                                 << "5603005" << closing;
    QTest::newRow("55 应交税费") << 55 << rule << "2221"
                                 << "2221013" << closing;
    QTest::newRow("1 应交税费") << 1 << rule << "2221"
                                << "2221024" << closing2;
    QTest::newRow("14 应交税费") << 14 << rule << "2221"
                                 << "2221023" << closing2;
    QTest::newRow("16 应交税费") << 16 << rule << "2221"
                                 << "2221023" << closing2;
    QTest::newRow("18 应交税费") << 18 << rule << "2221"
                                 << "2221023" << closing2;
    QTest::newRow("19 应交税费") << 19 << rule << "2221"
                                 << "2221023" << closing2;
    QTest::newRow("6 管理费用") << 6 << gov << "5201"
                                << "520126" << QString();
    QTest::newRow("25 项目支出") << 25 << gov << "500102"
                                 << "50010204" << QString();
    QTest::newRow("28 项目支出") << 28 << gov << "500102"
                                 << "50010204" << QString();
    QTest::newRow("41 坏账准备") << 41 << gov << "1219"
                                 << "121903" << QString();
    QTest::newRow("24 累计折旧") << 24 << gov << "1502"
                                 << "150203" << QString();
  }
  void landsWhereItsSiblingIs() {
    QFETCH(int, system);
    QFETCH(QString, codeRule);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    QFETCH(QString, cash);
    QVERIFY(makeSet(system, codeRule));
    ScriptedResponder r;
    SiblingAsked asked;
    QCOMPARE(addChild(parent, s("其他"), {}, &asked), expected);
    QCOMPARE(r.shown(), QStringList{kAdded});
    const QString sibling = asked.proposed;
    QVERIFY2(!sibling.isEmpty(), "no sibling asked");

    const Landing mine = Landed(definition(), expected);
    QVERIFY(!mine.rows.isEmpty());
    QCOMPARE(mine.rows, Landed(definition(), sibling, expected).rows);
    QCOMPARE(mine.twice, QStringList());
    const QString carried = s("select distinct bh as v from pzAutoDyGL2 where fromKjdm='%1' order by bh");
    QCOMPARE(column(m_db, carried.arg(expected)), column(m_db, carried.arg(sibling)));

    book(m_db, expected, QStringLiteral("1002"), QStringLiteral("100.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    // The balance sheet's two totals: the last numbered line of each side.
    const TemplateSource source = templatesheets::Sources();
    QString totals[2], closingHeader;
    for (const TemplateWorkbook& wb : source.workbooks) {
      if (wb.system != system || !wb.file.startsWith(QLatin1String("bbdy_zd"))) continue;
      for (const TemplateSheetRef& ref : wb.sheets) {
        const TemplateStatement& st = source.statements[ref.statement];
        if (st.title != s("资产负债表")) continue;
        for (const TemplateLine& l : st.lines)
          if (!l.number.isEmpty()) totals[l.side] = l.label.trimmed();
        for (const QString& c : ref.columns)
          if ((c.contains(u':') ? c.section(u':', 1, 1) : c).trimmed() == s("期末余额"))
            closingHeader = u'|' + c.section(u':', 0, 0).trimmed();
      }
    }
    for (QString& label : totals)
      while (label.startsWith(QChar(0x3000))) label.remove(0, 1);
    QVERIFY(!totals[0].isEmpty() && !totals[1].isEmpty());
    const QMap<QString, double> sheet = templatesheets::StatementAmounts(report(), s("资产负债表"));
    const double left = sheet.value(totals[0] + closingHeader, std::nan(""));
    const double right = sheet.value(totals[1] + closingHeader, std::nan(""));
    QVERIFY2(
        !std::isnan(left) && std::llround(left * 100) == std::llround(right * 100),
        qPrintable(QStringLiteral("%1 %2 against %3 %4").arg(totals[0]).arg(left).arg(totals[1]).arg(right)));
    if (!cash.isEmpty())
      QCOMPARE(templatesheets::StatementAmounts(report(), s("现金流量表")).value(cash, -1),
               sheet.value(s("货币资金") + closingHeader));
  }

  // System 51: 办公费 (or 业务招待费, which the income statement names on a
  // line of its own) given the code 5603005 (是 to carrying it), under
  // 财务费用, whose sub-accounts the cash flow lists one by one: the editor
  // asks which of them it is like, proposing 5603004, and it joins that
  // list. January pays 500.00 on it from the bank (opening 200,000.00): the
  // cash flow shows the 500.00 among the other operating payments and
  // closes on 199,500.00, the balance sheet's cash; the carry-forwards take
  // it once, and no line of 管理费用 reads it any more.
  void newCodeUnderAnotherParentJoinsASibling_data() {
    QTest::addColumn<QString>("old");
    QTest::newRow("办公费") << QStringLiteral("5602005");
    QTest::newRow("业务招待费") << QStringLiteral("5602008");
  }
  void newCodeUnderAnotherParentJoinsASibling() {
    QFETCH(QString, old);
    QVERIFY(makeSet(51, QStringLiteral("433333")));
    ScriptedResponder r;
    r.answerYes();  // the old code goes
    r.answerYes();  // the places naming it take the new one
    SiblingAsked asked;
    recodeAccount(old, QStringLiteral("5603005"), {}, &asked);
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(r.shown().at(1).contains(s("是否将这些地方一并改为新代码 5603005")),
             qPrintable(r.shown().at(1)));
    QCOMPARE(r.shown().at(2), s("修改成功！"));
    QCOMPARE(asked.proposed, QStringLiteral("5603004"));
    QVERIFY2(asked.places.contains(s("【现金流量表】")), qPrintable(asked.places));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm in ('%1','5603005')").arg(old)),
             QStringList{"5603005"});
    const Landing mine = Landed(definition(), QStringLiteral("5603005"));
    QCOMPARE(mine.rows, Landed(definition(), QStringLiteral("5603004"), QStringLiteral("5603005")).rows);
    QCOMPARE(mine.twice, QStringList());
    const QString carried = s("select bh as v from pzAutoDyGL2 where fromKjdm='%1' order by bh");
    QCOMPARE(column(m_db, carried.arg(QStringLiteral("5603005"))),
             column(m_db, carried.arg(QStringLiteral("5603004"))));

    QVERIFY(ExecSql(m_db, s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'1002',0,0,200000,200000)")));
    QVERIFY(ExecSql(m_db, s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES "
                            "(2026,1,'3001',0,0,200000,200000)")));
    book(m_db, QStringLiteral("5603005"), QStringLiteral("1002"), QStringLiteral("500.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.join(u'\n')));
    const QMap<QString, double> flows = templatesheets::StatementAmounts(report(), s("现金流量表"));
    QCOMPARE(flows.value(s("支付其他与经营活动有关的现金|本月金额")), 500.00);
    QCOMPARE(flows.value(s("五、期末现金余额|本月金额")), 199500.00);
    QCOMPARE(templatesheets::StatementAmounts(report(), s("资产负债表")).value(s("货币资金|期末余额")),
             199500.00);
    const QMap<QString, double> income = templatesheets::StatementAmounts(report(), s("利润表"));
    QCOMPARE(income.value(s("财务费用|本月金额")), 500.00);
    QCOMPARE(income.value(s("业务招待费|本月金额")), 0.00);
    QCOMPARE(income.value(s("管理费用|本月金额")), 0.00);
  }

  // 放弃 at the question adds nothing.
  void givingUpAddsNothing() {
    QVERIFY(makeSet(51, QStringLiteral("433333")));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
      e->edtKmmc->setFocus();
      QInputMethodEvent commit;
      commit.setCommitString(s("其他"));
      QCoreApplication::sendEvent(e->edtKmmc, &commit);
      onModal<TfrmJcKm2S_sibling>(
          e, [](TfrmJcKm2S_sibling* d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
      QTest::mouseClick(e->btnSave, Qt::LeftButton);
      if (e->isVisible()) e->close();
    });
    const QPoint at = cellCentre(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, QStringLiteral("5603")));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.StrGrd_kj->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.StrGrd_kj->viewport(), &menu);
    QAction* child = w.PopupMenuKj->findChild<QAction*>(QStringLiteral("mnuKjChild"));
    QVERIFY(child);
    QVERIFY(QTest::qWaitFor([&] { return w.PopupMenuKj->isVisible(); }, 5000));
    QTest::mouseClick(w.PopupMenuKj, Qt::LeftButton, {}, w.PopupMenuKj->actionGeometry(child).center());
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    QCOMPARE(r.shown(), QStringList{s("没有增加！")});
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5603005'")), QStringList());
    QCOMPARE(Landed(definition(), QStringLiteral("5603005")).rows, QSet<QString>());
  }

  // Deleting the unused 税收滞纳金 of a fresh set names the income
  // statement's cells and the carry-forwards; 是 takes the code out of the
  // cells and the carry-forwards' lines, the statement still fills, and the
  // data check has nothing left to name.
  void deletionTakesTheCodeOutOfTheStatements() {
    QVERIFY(makeSet(51, QStringLiteral("433333")));
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    deleteAccount(QStringLiteral("5711007"));
    QCOMPARE(r.shown().size(), 3);
    QCOMPARE(r.shown().at(1), s("5711007 税收滞纳金\n\n"
                                "[基础设置－－期末自动生成凭证设置] 中以下结转项列有该科目：\n\n"
                                "【结转本期成本费用】\n【结转本期成本费用（贷方余额）】\n\n"
                                "[基础设置－－报表设计] 中以下报表单元格用到了该科目：\n\n"
                                "【利润表】C33\n【利润表】D33\n\n"
                                "删除后，以上结转项中列有该科目的行将一并删除，其余各行照常结转。\n"
                                "报表公式中的该科目将被去掉。\n\n确实要删除吗？"));
    QCOMPARE(r.shown().at(2), kDeleted);
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5711007'")), QStringList());
    QCOMPARE(Landed(definition(), QStringLiteral("5711007")).rows, QSet<QString>());
    r.clear();
    const QStringList check = dataCheck(1);
    QCOMPARE(r.shown(), QStringList{kChecked});
    // Neither a report cell nor a carry-forward's line is left naming it.
    QVERIFY2(check.filter(QStringLiteral("5711007")).isEmpty(), qPrintable(check.join(u'\n')));
    QVERIFY2(check.filter(s("报表定义")).isEmpty(), qPrintable(check.join(u'\n')));
    QVERIFY2(!check.contains(s("　　以下地方用到的会计科目代码在会计科目表中已不存在：")),
             qPrintable(check.join(u'\n')));
    book(m_db, QStringLiteral("5711006"), QStringLiteral("1002"), QStringLiteral("80.00"));
    r.clear();
    const QStringList memo = periodEnd(1, 1, true);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable((r.shown() + memo).join(u'\n')));
    const QMap<QString, double> pl = templatesheets::StatementAmounts(report(), s("利润表"));
    QCOMPARE(pl.value(s("税收滞纳金|本月金额"), -1), 0.0);
    QCOMPARE(pl.value(s("减：营业外支出|本月金额")), 80.0);
  }

  // 否 at the deletion's question keeps the account, the formulas and the
  // carry-forwards' lines.
  void deletionRefusedKeepsTheFormulas() {
    QVERIFY(makeSet(51, QStringLiteral("433333")));
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    deleteAccount(QStringLiteral("5711007"));
    QCOMPARE(r.shown().size(), 2);
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5711007'")), QStringList{"5711007"});
    QCOMPARE(Landed(definition(), QStringLiteral("5711007")).rows.size(), 1);
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='5711007'")),
             QStringList{"2"});
  }
};

QTEST_MAIN(TstFurtherChild)
#include "tst_furtherchild.moc"
