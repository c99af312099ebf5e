// An account given a new code in the chart window, as a bookkeeper does it:
// the editor names the places that still use the old code and, on 是,
// carries the new one into all of them (the report definition's formulas
// included), so the month's statement shows what is booked on it; on 否 the
// places stay and the data check names each of them.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKm2S.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "platform/os/FileFaults.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/ChartWindowSteps.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");
const QString kChecked = s("数据已检查完毕，请看界面上的说明。");
const QString kRecodeAsked = s("5602008 业务招待费\n\n这个代码被修改，意味着：该代码将被删除，确认吗？");

using periodsteps::dataCheck;
using periodsteps::showActive;

// The period end of one month of 2026 with its report workbook.
QStringList periodEnd(int month) { return periodsteps::periodEnd(month, month, true); }

QString column(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return QStringLiteral("error");
  QStringList out;
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("v")).asString().trimmed();
  CloseQuery(q, true);
  return out.join(u' ');
}

// 300 of entertainment paid in cash in January.
void bookEntertainment(const QString& db, const QString& account) {
  QVERIFY(ExecSqlBatch(
      db,
      {s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,1,10,1,1,'招待客户','%1',0,300,0,False,'张会计')")
           .arg(account),
       s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) VALUES "
         "(2026,1,10,1,2,'招待客户','1001',0,0,300,False,'张会计')")},
      {}, s("fixture failed")));
}

// The income statement's figures of the line whose label holds `label`:
// 本年累计金额 and 本月金额 as shown.
QString statementLine(const QString& file, const QString& label) {
  sheets::Workbook book;
  if (!book.open(file)) return QStringLiteral("unreadable");
  for (int i = 0; i < book.sheetCount(); ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    if (ws->name() != s("利润表")) continue;
    for (int r = 1; r <= ws->usedRange().bottom; ++r)
      if (ws->value(r, 1).textValue().trimmed() == label)
        return ws->displayText(r, 3).trimmed() + u'|' + ws->displayText(r, 4).trimmed();
  }
  return QStringLiteral("no line");
}

}  // namespace

class TstRecodePlaces : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  QString definition() const { return SysDataDir + ReportDefinitionFileName(setId(s("商贸"))); }
  // The definition's formulas of the entertainment line (C20, D20).
  QString entertainmentFormulas() const {
    sheets::Workbook book;
    if (!book.open(definition())) return QStringLiteral("unreadable");
    const sheets::Worksheet* ws = book.sheet(1);
    return ws->value(20, 3).textValue() + u'|' + ws->value(20, 4).textValue();
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzQmDemoRunning = false;
    PzJcDemoRunning = false;
    // A voucher template and the invoice wizard's payable account on the
    // account to be renumbered.
    QVERIFY(ExecSqlBatch(m_db,
                         {s("INSERT INTO pzmodelMcGL (bh,mc) VALUES (3,'招待')"),
                          s("INSERT INTO pzmodelDyGL (bh,zy,kjdm) VALUES (3,'招待客户','5602008')"),
                          s("INSERT INTO import_FL_GL (LB,kmlb,kjdm) VALUES (21,'LB2x_DF_YF','5602008')")},
                         {}, s("fixture failed")));
    QCOMPARE(entertainmentFormulas(),
             s("?-本年一月至本月损益净额(3103,5602008)|?-本年本月损益净额(3103,5602008)"));
  }
  void cleanup() { m_install.reset(); }

  // 是: every place takes the new code in the same change, and January's
  // statement shows the 300 booked on it on its own line.
  void newCodeCarriedIntoEveryPlace() {
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    chartsteps::recodeAccount(QStringLiteral("5602008"), QStringLiteral("5602016"));
    QCOMPARE(r.shown().size(), 3);
    QCOMPARE(r.shown().at(0), kRecodeAsked);
    QCOMPARE(r.shown().at(1), s("5602008 业务招待费\n\n以下地方用到了该代码：\n\n"
                                "期末自动凭证【结转本期成本费用】\n"
                                "期末自动凭证【结转本期成本费用（贷方余额）】\n"
                                "凭证模板【招待】\n"
                                "发票和对账单导入（类别 21）的分录科目 LB2x_DF_YF\n"
                                "报表定义【利润表】C20\n"
                                "报表定义【利润表】D20\n\n"
                                "是否将这些地方一并改为新代码 5602016 ？\n\n"
                                "（选[否]则这些地方仍用 5602008，数据检查时会逐一指出。）"));
    QCOMPARE(r.shown().at(2), s("修改成功！"));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5602016' or dm='5602008'")),
             QStringLiteral("5602016"));
    QCOMPARE(column(m_db, s("select kjdm as v from pzmodelDyGL where bh=3")), QStringLiteral("5602016"));
    QCOMPARE(column(m_db, s("select kjdm as v from import_FL_GL where LB=21")), QStringLiteral("5602016"));
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='5602008'")),
             QStringLiteral("0"));
    QCOMPARE(entertainmentFormulas(),
             s("?-本年一月至本月损益净额(3103,5602016)|?-本年本月损益净额(3103,5602016)"));

    bookEntertainment(m_db, QStringLiteral("5602016"));
    r.clear();
    const QStringList memo = periodEnd(1);
    QVERIFY2(r.shown() == QStringList{kDone}, qPrintable(memo.join(u'\n')));
    const QString report = ReportDir + MonthReportFileName(setId(s("商贸")), 2026, 1);
    QCOMPARE(statementLine(report, s("业务招待费")), s("300.00|300.00"));
    QCOMPARE(statementLine(report, s("管理费用")), s("300.00|300.00"));
  }

  // 否: the account is renumbered, the places keep the old code, and the
  // data check names each of them with its sheet and cell, template or
  // wizard slot.
  void placesLeftAreNamedByTheDataCheck() {
    ScriptedResponder r;
    r.answerYes();
    r.answerNo();
    chartsteps::recodeAccount(QStringLiteral("5602008"), QStringLiteral("5602016"));
    QCOMPARE(r.shown().size(), 3);
    QCOMPARE(r.shown().at(2), s("修改成功！"));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5602016' or dm='5602008'")),
             QStringLiteral("5602016"));
    QCOMPARE(column(m_db, s("select kjdm as v from pzmodelDyGL where bh=3")), QStringLiteral("5602008"));
    QCOMPARE(entertainmentFormulas(),
             s("?-本年一月至本月损益净额(3103,5602008)|?-本年本月损益净额(3103,5602008)"));

    r.clear();
    const QStringList memo = dataCheck(1);
    QCOMPARE(r.shown(), QStringList{kChecked});
    const int at = int(memo.indexOf(s("　　以下地方用到的会计科目代码在会计科目表中已不存在：")));
    QVERIFY2(at > 0, qPrintable(memo.join(u'\n')));
    QCOMPARE(memo.mid(at + 1, 4),
             (QStringList{s("　　凭证模板【招待】：5602008"),
                          s("　　发票和对账单导入（类别 21）的分录科目 LB2x_DF_YF：5602008"),
                          s("　　报表定义【利润表】C20：5602008"), s("　　报表定义【利润表】D20：5602008")}));
    QCOMPARE(memo.at(at + 5), QString());
  }

  // The definition cannot be written with the code change (its folder takes
  // no new file): the change is undone whole, the message says why, and no
  // success follows it.
  void definitionNotWritten() {
    os::filefaults::denyNewFilesIn(SysDataDir);
    ScriptedResponder r;
    r.answerYes();
    r.answerYes();
    chartsteps::recodeAccount(QStringLiteral("5602008"), QStringLiteral("5602016"));
    os::filefaults::clear();
    QCOMPARE(r.shown().size(), 3);
    QVERIFY2(r.shown().at(2).startsWith(s("报表定义文件 [") + definition() + s("] 无法改写：\n\n")),
             qPrintable(r.shown().at(2)));
    QVERIFY2(r.shown().at(2).endsWith(s("\n\n科目代码没有修改。")), qPrintable(r.shown().at(2)));
    QCOMPARE(column(m_db, s("select dm as v from kjkmGL where dm='5602016' or dm='5602008'")),
             QStringLiteral("5602008"));
    QCOMPARE(column(m_db, s("select kjdm as v from pzmodelDyGL where bh=3")), QStringLiteral("5602008"));
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='5602016'")),
             QStringLiteral("0"));
    QCOMPARE(entertainmentFormulas(),
             s("?-本年一月至本月损益净额(3103,5602008)|?-本年本月损益净额(3103,5602008)"));
  }

  // A new code that would make an account another's first sub-account is
  // refused with the advice to use 增加下级: nothing changes, so the asset
  // charged to 折旧费 and the carry-forwards stay on a leaf.
  void newCodeUnderALeafRefused() {
    ScriptedResponder r;
    r.answerYes();
    chartsteps::recodeAccount(QStringLiteral("5602010"), QStringLiteral("5602003001"));
    QCOMPARE(r.shown().size(), 2);
    QCOMPARE(r.shown().at(1),
             s("5602003001 技术转让费\n\n"
               "非法：修改后的这个代码将是 5602003 的第一个下级科目，不能这样修改！\n\n"
               "请选中 5602003 用 [增加下级] 增加，它在期末自动凭证、固定资产等处的位置会一并"
               "转给新科目；\n再删除 5602010。"));
    QCOMPARE(
        column(m_db,
               s("select dm as v from kjkmGL where dm like '5602010%' or dm like '5602003%' order by dm")),
        s("5602003 5602010"));
    QCOMPARE(column(m_db, s("select count(*) as v from pzAutoDyGL2 where fromKjdm='5602003'")), s("2"));
  }

  // A fresh set names no code its chart lacks.
  void freshSetNamesNothingMissing() {
    ScriptedResponder r;
    const QStringList memo = dataCheck(1);
    QCOMPARE(r.shown(), QStringList{kChecked});
    QVERIFY2(!memo.contains(s("　　以下地方用到的会计科目代码在会计科目表中已不存在：")),
             qPrintable(memo.join(u'\n')));
  }
};

QTEST_MAIN(TstRecodePlaces)
#include "tst_recodeplaces.moc"
