// The period-end window driven as a user drives it: the sets and their
// months, ticks, the months typed, 开始, the rights, the password box and
// the refusals, the bookkeeping month written afterwards, the report
// workbook left out, and a range of months over a year end.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "periodend/widgets/MyPzQm.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("期末处理已经完成，请看界面上的说明。");

// The closing message after a run that left months of the sets unclosed.
QString notDone(const QStringList& sets) {
  return s("期末处理没有全部完成：\r\r") + sets.join(QLatin1Char('\r')) + s("\r\r请看界面上的说明。");
}

void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

// Ticks or unticks a set as a user does: its row clicked, then Space.
void toggle(QListWidget* list, const QString& name) {
  clickItem(list, name);
  QTest::keyClick(list->viewport(), Qt::Key_Space);
}

bool ticked(QListWidget* list, const QString& name) {
  const auto found = list->findItems(name, Qt::MatchExactly);
  return found.size() == 1 && found.first()->checkState() == Qt::Checked;
}

// The months to process typed as a user types them: year, Enter, month.
void typeMonth(TfrmPzQm& w, int year, int month) {
  typeInto(w.edtY, QString::number(year));
  QTest::keyClick(w.edtY, Qt::Key_Return);
  QVERIFY(w.edtM->hasFocus());
  typeInto(w.edtM, QString::number(month));
}

void typeEnd(TfrmPzQm& w, int year, int month) {
  typeInto(w.edtY2, QString::number(year));
  QTest::keyClick(w.edtY2, Qt::Key_Return);
  typeInto(w.edtM2, QString::number(month));
}

// Clicks an entry of a choice group on its round button.
void choose(RadioGroup* group, int index) {
  QRadioButton* b = group->button(index);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void showActive(TfrmPzQm& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

QStringList memoLines(const TfrmPzQm& w) { return w.Memo1->toPlainText().split(QLatin1Char('\n')); }

}  // namespace

class TstPzQm : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    // With the small-enterprise report definition, as the wizard gives it.
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    QVERIFY(ExecSqlBatch(m_db,
                         {s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE) "
                            "VALUES (2026,3,10,1,1,'销售','1002',2,1130,0)"),
                          s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE) "
                            "VALUES (2026,3,10,1,2,'销售','5001',0,0,1130)")},
                         {}, s("fixture failed")));
    OperatorName = s("张会计");
    OperatorPassword.clear();
    OperatorRights.clear();
    PzQmDemoRunning = false;
  }
  void cleanup() {
    OperatorRights.clear();
    m_install.reset();
  }

  // A lone set is ticked for the user and its bookkeeping month offered.
  void opens() {
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QCOMPARE(w.windowTitle().endsWith(s("期末处理")), true);
    QCOMPARE(items(w.chkLst), QStringList{s("商贸")});
    QCOMPARE(items(w.lstYM0), QStringList{s("2026.1")});
    QCOMPARE(items(w.lstYM1), QStringList{s("2026.3")});
    QCOMPARE(w.pnlZT->text(), s("选择账套( 共 1 个)"));
    QVERIFY(!w.pnlZT_filter->isVisible());
    QVERIFY(!w.pnl_toYM2->isVisible());
    QVERIFY(ticked(w.chkLst, s("商贸")));
    QCOMPARE(w.edtY->text(), s("2026"));
    QCOMPARE(w.edtM->text(), s("3"));
    QCOMPARE(w.rdoGrpYM->items(), (QStringList{s("处理完毕自动转入下月"), s("处理完毕仍停留在本月")}));
    QCOMPARE(w.rdoGrpYM->itemIndex(), 0);
    QVERIFY(!w.PrgBar1->isVisible());
    QVERIFY(memoLines(w).contains(s("●在这里，系统将自动按顺序完成以下流程：")));
    QVERIFY(r.shown().isEmpty());
  }

  // March processed; item 0 moves the bookkeeping month to April, item 1
  // keeps March.
  void oneMonth_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("after");
    QTest::newRow("move on") << 0 << s("2026.4");
    QTest::newRow("stay") << 1 << s("2026.3");
  }
  void oneMonth() {
    QFETCH(int, item);
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    typeMonth(w, 2026, 3);
    choose(w.rdoGrpYM, item);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.last(), kDone);
    QTEST(bookMonth(s("商贸")), "after");
    QTEST(items(w.lstYM1).value(0), "after");
    QVERIFY(!ticked(w.chkLst, s("商贸")));
    QCOMPARE(w.rdoGrpYM->itemIndex(), 0);
    const QStringList memo = memoLines(w);
    QVERIFY(memo.contains(s("●账套之：商贸")));
    QVERIFY(!memo.contains(s("----------2026年3月")));
    QVERIFY(memo.last().startsWith(s("---------- 本次处理共耗时：")));
    QVERIFY(QFile::exists(ReportDir + MonthReportFileName(setId(s("商贸")), 2026, 3)));
    QCOMPARE(w.PrgBar1->value(), w.PrgBar1->maximum());
  }

  // The rights a range needs, asked before any set is touched: two sets,
  // the second's month needing a right the operator lacks refuses both.
  void rights_data() {
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<int>(
        "month");  // of 2026; the first set's bookkeeping month is April, the second's March
    QTest::addColumn<QString>("refusal");  // the last text shown; empty: both processed
    QTest::addColumn<QString>("after");    // both sets' bookkeeping months afterwards
    QTest::newRow("the second lacks 66")
        << QList<int>{66} << 3 << s("商贸乙\r\r该账套的操作权限超出！") << s("2026.4 2026.3");
    QTest::newRow("67 missing one month back")
        << QList<int>{67} << 3 << s("商贸\r\r该账套的操作权限超出！") << s("2026.4 2026.3");
    QTest::newRow("68 missing two months back")
        << QList<int>{68} << 2 << s("商贸\r\r该账套的操作权限超出！") << s("2026.4 2026.3");
    QTest::newRow("closed months need no 66") << QList<int>{66} << 2 << QString() << s("2026.3 2026.3");
    QTest::newRow("every right") << QList<int>{} << 3 << QString() << s("2026.4 2026.4");
  }
  void rights() {
    QFETCH(QList<int>, missing);
    QFETCH(int, month);
    QFETCH(QString, refusal);
    QVERIFY(!MakeSeedSet(s("商贸乙")).isEmpty());
    QVERIFY(setBookMonth(s("商贸"), 2026, 4));
    QVERIFY(setBookMonth(s("商贸乙"), 2026, 3));
    OperatorRights = rightsWithout(missing);
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QVERIFY(!ticked(w.chkLst, s("商贸")));
    toggle(w.chkLst, s("商贸"));
    toggle(w.chkLst, s("商贸乙"));
    QVERIFY(ticked(w.chkLst, s("商贸")) && ticked(w.chkLst, s("商贸乙")));
    w.chkNotGenBB->click();
    choose(w.rdoGrpYM, 0);
    typeMonth(w, 2026, month);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QTEST(QString(bookMonth(s("商贸")) + QLatin1Char(' ') + bookMonth(s("商贸乙"))), "after");
    if (refusal.isEmpty()) {
      QCOMPARE(r.last(), kDone);
      return;
    }
    // The rights check's own refusal, then the set it was for; nothing run.
    QCOMPARE(r.shown().size(), 2);
    QCOMPARE(r.last(), refusal);
    QVERIFY(memoLines(w).contains(s("●在这里，系统将自动按顺序完成以下流程：")));
  }

  // A start in a year before the bookkeeping year asks the password again in
  // a masked box; cancelled or wrong leaves the set as it was.
  void password_data() {
    QTest::addColumn<int>("booked");      // the month of 2027
    QTest::addColumn<int>("startMonth");  // of 2026
    QTest::addColumn<QString>("answer");  // "-": cancelled
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("after");
    QTest::newRow("March: July of last year not asked") << 3 << 7 << QString() << false << s("2026.8");
    QTest::newRow("March: May asked, right") << 3 << 5 << s("Geheim") << true << s("2026.6");
    QTest::newRow("August: July asked, wrong") << 8 << 7 << s("falsch") << true << s("2027.8");
    QTest::newRow("August: July asked, cancelled") << 8 << 7 << s("-") << true << s("2027.8");
  }
  void password() {
    QFETCH(int, booked);
    QFETCH(int, startMonth);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QVERIFY(setBookMonth(s("商贸"), 2027, booked));
    OperatorPassword = HashPassword(s("geheim"));
    ScriptedResponder r;
    if (answer == QLatin1String("-"))
      r.answerCancel();
    else if (asked)
      r.answerPassword(answer);
    TfrmPzQm w;
    showActive(w);
    w.chkNotGenBB->click();
    choose(w.rdoGrpYM, 0);
    typeMonth(w, 2026, startMonth);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.unexpected(), QStringList());
    QCOMPARE(r.pendingAnswers(), 0);
    bool prompted = false;
    for (const PromptRequest& q : r.requests())
      if (q.kind == PromptKind::Password) {
        prompted = true;
        QCOMPARE(q.title, s("请再次确认！"));
        QVERIFY(q.value.isEmpty());
      }
    QCOMPARE(prompted, asked);
    QTEST(bookMonth(s("商贸")), "after");
    QCOMPARE(r.last(),
             asked && answer != QLatin1String("Geheim") ? notDone({s("商贸：本次没有处理。")}) : kDone);
    QVERIFY(!r.shown().contains(kDone) || r.last() == kDone);
    if (answer == QLatin1String("falsch")) QVERIFY(r.shown().contains(s("密码不符，没有处理！")));
  }

  // The set's own refusals land in the memo and leave it unprocessed.
  void refusals_data() {
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("range");  // y1, m1, y2, m2 (the end only with multi)
    QTest::addColumn<QString>("line");
    QTest::newRow("over three years")
        << true << QList<int>{2026, 1, 2030, 1} << s("　　一次性处理最多不能超过 3 年！");
    QTest::newRow("end before start")
        << true << QList<int>{2026, 3, 2026, 2} << s("　　你所输入的终止年月不能早于起始年月！");
    QTest::newRow("before the start month")
        << false << QList<int>{2025, 12, 0, 0} << s("　　你所输入的年月不能早于该账套的启用年月！");
    QTest::newRow("after the bookkeeping month")
        << false << QList<int>{2026, 6, 0, 0} << s("　　输入的年月不能晚于本账套的记账年月，即：2026年5月");
  }
  void refusals() {
    QFETCH(bool, multi);
    QFETCH(QList<int>, range);
    QFETCH(QString, line);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           multi ? QStringLiteral("1") : QStringLiteral("0")));
    QVERIFY(setBookMonth(s("商贸"), 2026, 5));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QCOMPARE(w.pnl_toYM2->isVisible(), multi);
    typeMonth(w, range[0], range[1]);
    if (multi) typeEnd(w, range[2], range[3]);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{notDone({s("商贸：本次没有处理。")})});
    QVERIFY2(memoLines(w).contains(line), qPrintable(w.Memo1->toPlainText()));
    QCOMPARE(bookMonth(s("商贸")), s("2026.5"));
  }

  // A bookkeeping month before the start month is put back to the start
  // month before anything is checked.
  void bookMonthBeforeStart() {
    QVERIFY(setBookMonth(s("商贸"), 2025, 10));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QCOMPARE(items(w.lstYM1), QStringList{s("2025.10")});
    typeMonth(w, 2026, 3);  // after the start month: refused
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{notDone({s("商贸：本次没有处理。")})});
    QCOMPARE(bookMonth(s("商贸")), s("2026.1"));
    QVERIFY(memoLines(w).contains(s("　　输入的年月不能晚于本账套的记账年月，即：2026年1月")));
  }

  // No report this time: the box moves the choice to staying, the month's
  // old workbook is deleted, and afterwards both are put back.
  void withoutReports() {
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    const QString old = ReportDir + MonthReportFileName(setId(s("商贸")), 2026, 3);
    {
      QFile f(old);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    w.chkNotGenBB->click();
    QCOMPARE(w.rdoGrpYM->itemIndex(), 1);
    w.chkCloseExXlsWPS->click();  // ends no program
    typeMonth(w, 2026, 3);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.last(), kDone);
    QVERIFY(!QFile::exists(old));
    QCOMPARE(bookMonth(s("商贸")), s("2026.3"));
    QVERIFY(!w.chkNotGenBB->isChecked());
    QCOMPARE(w.rdoGrpYM->itemIndex(), 0);
  }

  // A set without its report definition: an error when its system ships a
  // template (the definition was lost), the data check's hint when the
  // system ships none, whichever systems those are. The month closes.
  void withoutDefinition_data() {
    QTest::addColumn<bool>("templateShipped");
    QTest::newRow("definition lost") << true;
    QTest::newRow("system without a template") << false;
  }
  void withoutDefinition() {
    QFETCH(bool, templateShipped);
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    QVERIFY(QFile::remove(SysDataDir + ReportDefinitionFileName(setId(s("商贸")))));
    if (!templateShipped) QVERIFY(QFile::remove(SysDataDir + s("bbdy_zd51.xlsx")));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    typeMonth(w, 2026, 3);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.last(), kDone);
    QCOMPARE(bookMonth(s("商贸")), s("2026.4"));
    const QStringList memo = memoLines(w);
    const QString hint = s("　　报表未定义：本账套所用的会计制度没有附带报表模板，每个月的报表无法生成。");
    if (templateShipped) {
      QVERIFY(memo.contains(s("　　不存在！所以本月报表没有生成。")));
      QVERIFY(!memo.contains(hint));
    } else {
      const qsizetype at = memo.indexOf(hint);
      QVERIFY(at > 0);
      QCOMPARE(memo.at(at - 1), s("　△提示："));
      QVERIFY2(memo.filter(s("▲")).isEmpty(), qPrintable(memo.filter(s("▲")).join(u'|')));
    }
  }

  // December to February in one run: the months in order, next year's
  // openings after December, the bookkeeping month after February.
  void overTheYearEnd() {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    QVERIFY(setBookMonth(s("商贸"), 2026, 12));
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    QVERIFY(w.rdoGrpYM->items().value(0).endsWith(s(" (指终止年月的下月)")));
    w.chkNotGenBB->click();
    choose(w.rdoGrpYM, 0);
    typeMonth(w, 2026, 12);
    QCOMPARE(w.edtY2->text(), s("2026"));
    typeEnd(w, 2027, 2);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.last(), kDone);
    const QStringList memo = memoLines(w);
    const qsizetype dec = memo.indexOf(s("----------2026年12月")),
                    jan = memo.indexOf(s("----------2027年1月")),
                    feb = memo.indexOf(s("----------2027年2月"));
    QVERIFY(dec > 0 && dec < jan && jan < feb);
    QCOMPARE(bookMonth(s("商贸")), s("2027.3"));
    QCOMPARE(QueryRecordCount(m_db, s("select * from yeGL where [year]=2027 and kjdm='1002'")), 1);
    QVERIFY(!memo.contains(s("　　　　处理完第12月份后，如果没有错误，")));
  }

  // A month that is not closed keeps the bookkeeping month from passing it
  // and the run from going on to later months, and the closing message says
  // so: definitions that cannot be read leave the month as it was; a
  // definition booking on a parent account is refused while the others are
  // written. March to May, the failure from the month given on.
  void unclosedMonthStays_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("from");      // the first month that fails
    QTest::addColumn<QString>("line");  // the memo line of the failure
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("autoLines");  // the automatic lines of March afterwards
    QTest::newRow("definitions unreadable")
        << s("unreadable") << 3 << s("　▲错误：期末结转数据没有正确生成。") << s("2026.3") << 0;
    QTest::newRow("a definition on a parent, March")
        << s("parent") << 3 << s("　　科目 5603 不是末级科目，不能在其上记账；") << s("2026.3") << 2;
    QTest::newRow("a definition on a parent from April")
        << s("parent") << 4 << s("　　科目 5603 不是末级科目，不能在其上记账；") << s("2026.4") << 2;
  }
  void unclosedMonthStays() {
    QFETCH(QString, fault);
    QFETCH(int, from);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                           QStringLiteral("1")));
    QVERIFY(setBookMonth(s("商贸"), 2026, 3));
    if (fault == QLatin1String("unreadable")) {
      QVERIFY(ExecSql(m_db, s("DROP TABLE pzAutoDyGL2")));
    } else {
      QVERIFY(ExecSqlBatch(
          m_db,
          {s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, beginY, beginM) VALUES (99, 99, '0', '计提利息', "
             "2026, %1)")
               .arg(from),
           s("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, zdy_jfje) VALUES (99, 1, '5603', '10')"),
           s("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, zdy_dfje) VALUES (99, 2, '2231', "
             "'平衡数')")},
          {}, s("fixture failed")));
    }
    ScriptedResponder r;
    TfrmPzQm w;
    showActive(w);
    w.chkNotGenBB->click();
    choose(w.rdoGrpYM, 0);
    typeMonth(w, 2026, 3);
    typeEnd(w, 2026, 5);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    const QString month = QStringLiteral("2026年%1月").arg(from);
    QCOMPARE(r.shown(), QStringList{notDone({s("商贸：") + month + s("没有处理完毕。")})});
    QTEST(bookMonth(s("商贸")), "after");
    const QStringList memo = memoLines(w);
    QFETCH(QString, line);
    QVERIFY2(memo.contains(line), qPrintable(w.Memo1->toPlainText()));
    QVERIFY(memo.contains(s("　▲") + month + s("没有处理完毕，其后的月份本次没有处理；")));
    // The later months were not run.
    QVERIFY(memo.contains(QStringLiteral("----------2026年%1月").arg(from)));
    QVERIFY(!memo.contains(QStringLiteral("----------2026年%1月").arg(from + 1)));
    // Nothing is booked on the parent; March keeps the generated income
    // carry-forward only when it was written.
    QCOMPARE(QueryRecordCount(m_db, s("select * from pzGL where kjdm='5603'")), 0);
    QTEST(int(QueryRecordCount(m_db, s("select * from pzGL where [month]=3 and IsAuto=True"))), "autoLines");
  }
};

QTEST_MAIN(TstPzQm)
#include "tst_pzqm.moc"
