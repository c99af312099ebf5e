// The data check window driven as a user drives it: the sets and their
// months, ticks, the year and months typed, 开始, the memo read back; the
// refusals before anything runs (no set, several sets with the clean-up,
// missing rights), the gate, the bookkeeping month mended, and the small
// stages: the report definition, the user-defined checks, the renumbering
// with chkSortPzh and the last voucher.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "periodend/DataCheckRunSet.h"
#include "periodend/DataCheckStages.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzJc_params.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDone = s("数据已检查完毕，请看界面上的说明。");
const QString kNoneTicked = s("请勾选账套，可以多选。");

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

// Year, Enter, first month, Enter, last month, as a user types them.
void typePeriod(TfrmPzJc& w, int year, int m1, int m2) {
  typeInto(w.edtY, QString::number(year));
  QTest::keyClick(w.edtY, Qt::Key_Return);
  QVERIFY(w.edtM1->hasFocus());
  typeInto(w.edtM1, QString::number(m1));
  QTest::keyClick(w.edtM1, Qt::Key_Return);
  QVERIFY(w.edtM2->hasFocus());
  typeInto(w.edtM2, QString::number(m2));
}

void showActive(TfrmPzJc& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

QStringList memoLines(const TfrmPzJc& w) { return w.Memo1->toPlainText().split(QLatin1Char('\n')); }

// Whether lines holds want as consecutive lines.
bool holdsBlock(const QStringList& lines, const QStringList& want) {
  for (int i = 0; i + want.size() <= lines.size(); ++i)
    if (lines.mid(i, want.size()) == want) return true;
  return false;
}

// A voucher line "month.pzh" with its amounts; balanced pairs keep the
// vouchers sound for every other stage.
QString Line(int month, int pzh, int xh, const char* kjdm, const char* jf, const char* df,
             const char* zy = "销售", bool automatic = false) {
  return s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE,IsAuto,zdRen) "
           "VALUES (2026,%1,10,%2,%3,'%4','%5',%9,%6,%7,%8,'张会计')")
      .arg(month)
      .arg(pzh)
      .arg(xh)
      .arg(s(zy), s(kjdm), s(jf), s(df), automatic ? s("True") : s("False"))
      // the attribute of the account in the seed chart: cash and bank keep journals
      .arg(QByteArray(kjdm).startsWith("100") ? 2 : 0);
}
QStringList Voucher(int month, int pzh) {
  return {Line(month, pzh, 1, "1002", "100", "0"), Line(month, pzh, 2, "5001", "0", "100")};
}

// The lines as "month.pzh" in id order.
QString Numbers(const QString& db) {
  DbQuery q;
  if (!OpenQuery(q, db, s("select [month],pzh from pzGL order by id"))) return {};
  QStringList out;
  for (q->first(); !q->eof(); q->next())
    out << q->fieldByName(QStringLiteral("month")).asString() + u'.' +
               q->fieldByName(QStringLiteral("pzh")).asString();
  CloseQuery(q, true);
  return out.join(u' ');
}

// Every column of the lines but the voucher number.
QStringList LinesBesideNumbers(const QString& db) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db,
                 s("select id,[year],[month],[day],XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,pzh2,IsAuto,zdRen "
                   "from pzGL order by id")))
    return out;
  for (q->first(); !q->eof(); q->next()) out << DataCheckRowText(*q);
  CloseQuery(q, true);
  return out;
}

QString BackupOf(const QStringList& memo) {
  const QString head = s("　☆修复前已将账套数据库备份为：");
  for (const QString& l : memo)
    if (l.startsWith(head)) return l.mid(head.size());
  return {};
}

}  // namespace

class TstDataCheckRun : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    OperatorName = s("张会计");
    OperatorRights.clear();
    PzJcDemoRunning = false;
  }
  void cleanup() {
    OperatorRights.clear();
    m_install.reset();
  }

  // A lone set is ticked at once; its bookkeeping year, January and its
  // bookkeeping month are offered. Unticking leaves the months.
  void opens() {
    QVERIFY(setBookMonth(s("商贸"), 2024, 7));
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    QVERIFY(w.windowTitle().endsWith(s("数据检查")));
    QCOMPARE(w.lblTitle->text(), s("数据检查"));
    QCOMPARE(items(w.chkLst), QStringList{s("商贸")});
    QCOMPARE(items(w.lstYM0), QStringList{s("2026.1")});
    QCOMPARE(items(w.lstYM1), QStringList{s("2024.7")});
    QCOMPARE(w.pnlZT->text(), s("选择账套( 共 1 个)"));
    QVERIFY(!w.pnlZT_filter->isVisible());
    QVERIFY(ticked(w.chkLst, s("商贸")));
    QCOMPARE(w.edtY->text() + u' ' + w.edtM1->text() + u' ' + w.edtM2->text(), s("2024 1 7"));
    QCOMPARE(memoLines(w), DataCheckIntroLines());
    QVERIFY(!w.prgBar1->isVisible() && !w.prgBar2->isVisible() && !w.lblPrg2->isVisible());
    QVERIFY(!w.chkSortPzh->isChecked());
    toggle(w.chkLst, s("商贸"));
    QVERIFY(!ticked(w.chkLst, s("商贸")));
    QCOMPARE(w.edtY->text() + u' ' + w.edtM1->text() + u' ' + w.edtM2->text(), s("2024 1 7"));
    QVERIFY(r.shown().isEmpty());
  }

  // Which set is ticked on showing: a lone set at once unless the
  // demonstration drives the window; otherwise the default set.
  void preselection_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("defaultSet");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("tickedSet");  // empty: none
    QTest::newRow("lone set") << false << QString() << false << s("商贸");
    QTest::newRow("lone set, demonstration") << false << QString() << true << QString();
    QTest::newRow("lone default set, demonstration") << false << s("商贸") << true << s("商贸");
    QTest::newRow("two sets, no default") << true << QString() << false << QString();
    QTest::newRow("two sets, the second default") << true << s("商贸乙") << false << s("商贸乙");
  }
  void preselection() {
    QFETCH(bool, second);
    QFETCH(QString, defaultSet);
    QFETCH(bool, demo);
    QFETCH(QString, tickedSet);
    if (second) QVERIFY(!MakeSeedSet(s("商贸乙")).isEmpty());
    QVERIFY(ExecSql(SystemDbFile, s("UPDATE ztGL SET fax=''")));
    if (!defaultSet.isEmpty())
      QVERIFY(ExecSql(SystemDbFile, s("UPDATE ztGL SET fax='default' WHERE mc=") + SqlQuoted(defaultSet)));
    PzJcDemoRunning = demo;
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    PzJcDemoRunning = false;
    QStringList got;
    for (int i = 0; i < w.chkLst->count(); ++i)
      if (w.chkLst->item(i)->checkState() == Qt::Checked) got << w.chkLst->item(i)->text();
    QCOMPARE(got, tickedSet.isEmpty() ? QStringList{} : QStringList{tickedSet});
    QVERIFY(r.shown().isEmpty());
  }

  // Leaving a month that is out of range (the last month before the first)
  // is refused with the input check's message and the focus comes back.
  void monthLeft_data() {
    QTest::addColumn<QString>("m1");
    QTest::addColumn<QString>("m2");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::newRow("in range") << s("3") << s("5") << QString();
    QTest::newRow("last before first") << s("5") << s("3") << s("[终止月]越界，应在：[5]与[12]之间！");
    QTest::newRow("first past December") << s("13") << QString() << s("[起始月]越界，应在：[1]与[12]之间！");
  }
  void monthLeft() {
    QFETCH(QString, m1);
    QFETCH(QString, m2);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    typeInto(w.edtM1, m1);
    QTest::keyClick(w.edtM1, Qt::Key_Return);
    if (!m2.isEmpty()) {
      typeInto(w.edtM2, m2);
      QTest::keyClick(w.edtM2, Qt::Key_Tab);
    }
    QCOMPARE(r.shown(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) QTRY_VERIFY((m2.isEmpty() ? w.edtM1 : w.edtM2)->hasFocus());
  }

  // A double click beside the title copies the memo and says so; the
  // options button opens the options window.
  void copyAndOptions() {
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    QTest::mouseDClick(w.lblTitle, Qt::LeftButton);
    QCOMPARE(r.shown(),
             QStringList{s("已将检查结果复制到剪贴板，可粘贴到需要的位置。\r\r若粘贴后为乱码，须先打开"
                           "汉字输入法，\r再双击本界面标题[数据检查]两侧的空白处，再次复制！")});
    QCOMPARE(QApplication::clipboard()->text(), w.Memo1->toPlainText().trimmed());
    bool opened = false;
    onModal<TfrmPzJc_params>(&w, [&](TfrmPzJc_params* o) {
      opened = true;
      QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnSet, Qt::LeftButton);
    QVERIFY(opened);
  }

  // Refusals before anything runs: the memo keeps the introduction, no set
  // file is touched.
  void refused_data() {
    QTest::addColumn<QString>("clean");  // Check_Clean in cw.ini, "-" absent
    QTest::addColumn<bool>("both");      // both sets ticked, else none
    QTest::addColumn<QString>("message");
    const QString safety =
        s("为了安全起见，当勾选了右上角 [设置、查看检查内容] 中的 \r[清理因改变科目属性引起的数据不一致问题] "
          "时，每次只能选择一个账套！");
    QTest::newRow("nothing ticked") << s("-") << false << kNoneTicked;
    QTest::newRow("two sets, clean-up ticked") << s("0") << true << safety;
    // The clean-up runs for any value but "1", so the guard holds for it too.
    QTest::newRow("two sets, clean-up on by another value") << s("2") << true << safety;
  }
  void refused() {
    QFETCH(QString, clean);
    QFETCH(bool, both);
    QFETCH(QString, message);
    QVERIFY(!MakeSeedSet(s("商贸乙")).isEmpty());
    if (clean != QLatin1String("-"))
      QVERIFY(
          IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("Check_Clean"), clean));
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    if (both) QTest::mouseClick(w.btnALLYes, Qt::LeftButton);
    QCOMPARE(ticked(w.chkLst, s("商贸")) && ticked(w.chkLst, s("商贸乙")), both);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(memoLines(w), DataCheckIntroLines());
    QVERIFY(!w.prgBar1->isVisible());
    QVERIFY(QDir(SysDataDir).entryList({s("*检查前*")}).isEmpty());
  }

  // The repairs may change any voucher of the months checked: modifying
  // vouchers in open months (58, 60), in closed ones (59, 61). A missing
  // right is refused as the rights check words it and nothing runs.
  void rights_data() {
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<int>("refused");  // 0: the check runs
    // The bookkeeping month is April 2026.
    QTest::newRow("closed months without 61") << QList<int>{61} << 1 << 3 << 61;
    QTest::newRow("closed months without 59") << QList<int>{59} << 2 << 3 << 59;
    QTest::newRow("open months without 61") << QList<int>{61} << 4 << 6 << 0;
    QTest::newRow("open months without 60") << QList<int>{60} << 4 << 6 << 60;
    QTest::newRow("both kinds without 58") << QList<int>{58} << 3 << 4 << 58;
    QTest::newRow("closed months without 60 and 58") << QList<int>{58, 60} << 1 << 3 << 0;
  }
  void rights() {
    QFETCH(QList<int>, missing);
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(int, refused);
    QVERIFY(setBookMonth(s("商贸"), 2026, 4));
    OperatorRights = rightsWithout(missing);
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    typePeriod(w, 2026, m1, m2);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    if (refused == 0) {
      QCOMPARE(r.shown(), QStringList{kDone});
      QVERIFY(memoLines(w).contains(s("●账套之：商贸")));
      return;
    }
    QCOMPARE(r.shown(), QStringList{RightsRefusalMessage(OperatorRights, 50, refused)});
    QCOMPARE(memoLines(w), DataCheckIntroLines());
  }

  // A whole run on one set: the head lines, the set's heading, the stages'
  // findings (a user-defined rule broken, the last voucher), the bars at
  // their ends and the elapsed time last.
  void wholeRun() {
    QVERIFY(setBookMonth(s("商贸"), 2026, 6));
    QVERIFY(ExecSqlBatch(m_db,
                         Voucher(3, 1) + Voucher(5, 2) +
                             QStringList{s("INSERT INTO pzCheckGL (xh,kjdm,op_limitMode,op_memo) "
                                           "VALUES (1,'5001',1,'收入不许记贷方')")},
                         {}, s("fixture failed")));
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    typePeriod(w, 2026, 1, 6);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{kDone});
    const QStringList memo = memoLines(w);
    QCOMPARE(memo.mid(0, DataCheckRunHeadLines().size()), DataCheckRunHeadLines());
    QVERIFY(holdsBlock(memo, {QString(), s("●账套之：商贸"), QString()}));
    QVERIFY(memo.contains(s("　　△自定义检查：2026.3.1 销售 5001 收入不许记贷方")));
    QVERIFY(holdsBlock(memo, {QString(), s("　☆本账套中年、月、凭证号最大的凭证是: 2026.5 #2")}));
    QVERIFY(!memo.contains(s("　　报表未定义！这样每个月的报表就无法生成了！")));
    QVERIFY(memo.last().startsWith(s("---------- 本次检查共耗时：")));
    QVERIFY(memo.last().endsWith(s(" 秒 ----------")));
    QCOMPARE(memo.mid(memo.size() - 3, 2), (QStringList{QString(), QString()}));
    QCOMPARE(w.prgBar1->maximum(), 1);
    QCOMPARE(w.prgBar1->value(), 1);
    QCOMPARE(w.prgBar2->maximum(), DataCheckProgressMax);
    QCOMPARE(w.prgBar2->value(), DataCheckProgressMax);
    QCOMPARE(w.lblPrg2->text(), s("　完成"));
    QVERIFY(w.prgBar2->isVisible());
    QVERIFY(!memo.join(u'|').contains(s("月份的凭证号已经重排。")));
  }

  // The gate: a set without a database name or file shows its heading and
  // the two error lines, its stages are skipped, the next set runs and the
  // overall bar counts both.
  void gate_data() {
    QTest::addColumn<bool>("noName");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no database name")
        << true
        << QStringList{s("　▲严重错误：账套没有对应的数据库！"), s("　　处理方法：（严重！无法处理）！")};
    QTest::newRow("database file missing")
        << false
        << QStringList{s("　▲严重错误：账套对应的数据库不存在！"),
                       s("　　产生原因：可能是手工移动软件时没有完整移动导致丢失。")};
  }
  void gate() {
    QFETCH(bool, noName);
    QFETCH(QStringList, lines);
    const QString other = MakeSeedSet(s("商贸乙"));
    QVERIFY(!other.isEmpty());
    if (noName)
      QVERIFY(ExecSql(SystemDbFile, s("UPDATE ztGL SET dbname='' WHERE mc='商贸乙'")));
    else
      QVERIFY(QFile::remove(DbFilePath(other)));
    QVERIFY(ExecSqlBatch(m_db, Voucher(1, 1), {}, s("fixture failed")));
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    QTest::mouseClick(w.btnALLYes, Qt::LeftButton);
    typePeriod(w, 2026, 1, 1);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{kDone});
    const QStringList memo = memoLines(w);
    QVERIFY(holdsBlock(memo, QStringList{QString(), s("●账套之：商贸乙"), QString()} + lines));
    // Only the set that passed reaches its last stage.
    QCOMPARE(memo.filter(s("　☆本账套中年、月、凭证号最大的凭证是")).size(), 1);
    QCOMPARE(w.prgBar1->value(), 2);
    QCOMPARE(w.prgBar1->maximum(), 2);
  }

  // A bookkeeping month before the start month is set to the start month
  // before the stages run; the list keeps what it showed.
  void bookkeepingMonthBeforeStart() {
    QVERIFY(setBookMonth(s("商贸"), 2025, 5));
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    typePeriod(w, 2026, 1, 1);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(bookMonth(s("商贸")), s("2026.1"));
    QCOMPARE(items(w.lstYM1), QStringList{s("2025.5")});
  }

  // Renumbering with chkSortPzh: each month of the period whose numbers have
  // gaps gets 1..n, in one pass after the set's copy, and says so; months
  // numbered already or outside the period stay; unticked nothing changes.
  // Every other column of the lines stays as it was.
  void renumber_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QString>("after");  // month.pzh of the lines in id order
    QTest::addColumn<QStringList>("said");
    const QStringList gaps = Voucher(3, 1) + Voucher(3, 3) + Voucher(3, 5);
    QTest::newRow("gaps in March") << gaps << true << 4 << s("3.1 3.1 3.2 3.2 3.3 3.3")
                                   << QStringList{s("　☆3月份的凭证号已经重排。")};
    QTest::newRow("unticked") << gaps << false << 4 << s("3.1 3.1 3.3 3.3 3.5 3.5") << QStringList{};
    QTest::newRow("numbered already")
        << Voucher(3, 1) + Voucher(3, 2) << true << 4 << s("3.1 3.1 3.2 3.2") << QStringList{};
    QTest::newRow("two months, the later past the period")
        << Voucher(2, 2) + Voucher(3, 2) + Voucher(3, 4) + Voucher(5, 3) << true << 3
        << s("2.1 2.1 3.1 3.1 3.2 3.2 5.3 5.3")
        << QStringList{s("　☆2月份的凭证号已经重排。"), s("　☆3月份的凭证号已经重排。")};
  }
  void renumber() {
    QFETCH(QStringList, plants);
    QFETCH(bool, sort);
    QFETCH(int, m2);
    QFETCH(QStringList, said);
    QVERIFY(setBookMonth(s("商贸"), 2026, 6));
    QVERIFY(ExecSqlBatch(m_db, plants, {}, s("fixture failed")));
    const QStringList before = LinesBesideNumbers(m_db);
    const QString numbersBefore = Numbers(m_db);
    ScriptedResponder r;
    TfrmPzJc w;
    showActive(w);
    typePeriod(w, 2026, 1, m2);
    if (sort) QTest::mouseClick(w.chkSortPzh, Qt::LeftButton, {}, QPoint(6, w.chkSortPzh->height() / 2));
    QCOMPARE(w.chkSortPzh->isChecked(), sort);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{kDone});
    QTEST(Numbers(m_db), "after");
    QCOMPARE(LinesBesideNumbers(m_db), before);
    const QStringList memo = memoLines(w);
    QCOMPARE(memo.filter(s("月份的凭证号已经重排。")), said);
    const QString copy = BackupOf(memo);
    if (!said.isEmpty()) {
      // The copy made before the first repair holds the lines as they were.
      QVERIFY(!copy.isEmpty() && QFile::exists(copy));
      QCOMPARE(Numbers(copy), numbersBefore);
    }
  }

  // Renumbering a government-rules set also gives the budget vouchers their
  // numbers again; a month whose voucher numbers hold but whose budget
  // numbers do not gets only the budget numbers. Nothing to do: no copy.
  void renumberBudget_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("after");  // pzh/pzh2 of the lines in id order
    QTest::addColumn<QString>("expected");
    auto budget = [](int pzh, int pzh2) {
      return s("INSERT INTO pzGL ([year],[month],[day],pzh,pzh2,XhinPzh,zy,kjdm,jfJE,dfJE) "
               "VALUES (2026,3,10,%1,%2,1,'预算','8101',0,100)")
          .arg(pzh)
          .arg(pzh2);
    };
    QTest::newRow("numbered already")
        << QStringList{Line(3, 1, 1, "1002", "1", "0"), budget(2, 1)} << s("1/0 2/1") << QString();
    QTest::newRow("gaps") << QStringList{Line(3, 1, 1, "1002", "1", "0"), budget(3, 0), budget(5, 7)}
                          << s("1/0 2/1 3/2")
                          << s("@COPY|　☆3月份的凭证号已经重排。|　☆已修复：3月份的预算凭证号已重新编号。");
    QTest::newRow("budget numbers only")
        << QStringList{budget(1, 2), Line(3, 2, 1, "1002", "1", "0"), budget(3, 2)} << s("1/1 2/0 3/2")
        << s("@COPY|　☆已修复：3月份的预算凭证号已重新编号。");
  }
  void renumberBudget() {
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    StageRun st(m_db);
    const QStringList all =
        QStringList{s("INSERT INTO kjkmGL (dm,mc,jc,mj,lb,fx,sx) VALUES ('8101','预算收入',1,True,12,1,0)")} +
        plants;
    QVERIFY(st.plant(all));
    st.run.set.zdLX = 1;
    st.run.sortPzh = true;
    st.run.M1 = 3;
    st.run.M2 = 3;
    const QStringList memo = st.stage(DataCheckStage17);
    const QString copy = BackupOf(memo);
    QString got = memo.join(u'|');
    if (!copy.isEmpty()) got.replace(s("|　☆修复前已将账套数据库备份为：") + copy, s("@COPY"));
    QCOMPARE(got, expected);
    QStringList numbers;
    for (const QString& row : st.rows(s("select pzh, pzh2 from pzGL order by id")))
      numbers << row.section(s("，"), 0, 0).mid(4) + s("/") + row.section(s("，"), 1, 1).mid(5);
    QTEST(numbers.join(u' '), "after");
  }

  // A renumbering the database refuses is told in the user's words, not in
  // SQLite's, and changes nothing.
  void renumberRefusedByTheDatabase() {
    StageRun st(m_db);
    QVERIFY(st.plant(Voucher(3, 1) + Voucher(3, 3)));
    const QStringList before = st.everything();
    QCOMPARE(sqlite3_exec(st.run.db->handle(), "PRAGMA query_only=1", nullptr, nullptr, nullptr), SQLITE_OK);
    st.run.sortPzh = true;
    st.run.M1 = 3;
    st.run.M2 = 3;
    const QStringList memo = st.stage(DataCheckStage17);
    QCOMPARE(memo,
             (QStringList{QString(),
                          s("　▲错误：3月份的凭证号重排失败，未做改动：数据库文件是只读的，无法写入")}));
    QCOMPARE(st.everything(), before);
  }

  // The report definition's stage, by itself: nothing while the workbook
  // exists, the nine-line error when it is gone; a hint when the set's system
  // ships no report template, so that the set never had a definition.
  void reportDefinition_data() {
    QTest::addColumn<bool>("gone");
    QTest::addColumn<int>("zdbh");
    QTest::addColumn<QString>("expected");
    const QString lost =
        s("　▲错误：|　　报表未定义！这样每个月的报表就无法生成了！||　　产生原因：|"
          "　　由于各种原因(如：手工移动软件)导致该账套的报表定义表丢失。||　　处理方法：|"
          "　　进入 [基础设置－－报表设计]、点击 [从别处导入]，|　　这样即可恢复它。");
    QTest::newRow("there") << false << 51 << QString();
    QTest::newRow("gone") << true << 51 << lost;
    QTest::newRow("gone, system unknown") << true << 0 << lost;
    QTest::newRow("system without a template")
        << true << 27
        << s("|　△提示：|　　报表未定义：本账套所用的会计制度没有附带报表模板，每个月的报表无法生成。||"
             "　　处理方法：|　　如需要报表，请进入 [基础设置－－报表设计] 自行设计，|"
             "　　或点击 [从别处导入]，导入其他账套的报表定义。");
  }
  void reportDefinition() {
    QFETCH(bool, gone);
    QFETCH(int, zdbh);
    StageRun st(m_db);
    st.run.set.id = setId(s("商贸"));
    st.run.set.zdbh = zdbh;
    const QString file = SysDataDir + ReportDefinitionFileName(st.run.set.id);
    QVERIFY(QFile::exists(file));
    if (gone) QVERIFY(QFile::remove(file));
    QTEST(st.stage(DataCheckStage10).join(u'|'), "expected");
  }

  // The user-defined checks over the manual lines of the period: the first
  // breaking line per rule, in year, month and number order.
  void userRules_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    auto rule = [](int xh, const char* kjdm, int mode, const char* memo) {
      return s("INSERT INTO pzCheckGL (xh,kjdm,op_limitMode,op_memo) VALUES (%1,'%2',%3,'%4')")
          .arg(xh)
          .arg(s(kjdm))
          .arg(mode)
          .arg(s(memo));
    };
    QTest::newRow("no rules") << Voucher(3, 1) << QString();
    QTest::newRow("debit to a sub-account")
        << QStringList{rule(1, "1001", 0, "现金不许借"), Line(3, 1, 1, "1001001", "50", "0", "收款"),
                       Line(3, 1, 2, "5001", "0", "50")}
        << s("　　△自定义检查：2026.3.1 收款 1001 现金不许借");
    QTest::newRow("debit of 0 breaks nothing")
        << QStringList{rule(1, "1001", 0, "现金不许借"), Line(3, 1, 1, "1001", "0", "50")} << QString();
    QTest::newRow("negative debit only")
        << QStringList{rule(1, "1002", 2, "借方不许为负"), Line(3, 1, 1, "1002", "5", "0", "正数"),
                       Line(4, 1, 1, "1002", "-5", "0", "红字")}
        << s("　　△自定义检查：2026.4.1 红字 1002 借方不许为负");
    QTest::newRow("two breaking lines, one finding")
        << QStringList{rule(1, "5001", 1, "不许贷"), Line(4, 2, 1, "5001", "0", "7", "后"),
                       Line(3, 9, 1, "5001", "0", "8", "先")}
        << s("　　△自定义检查：2026.3.9 先 5001 不许贷");
    QTest::newRow("two rules on one account")
        << QStringList{rule(1, "5001", 1, "不许贷"), rule(2, "5001", 3, "贷方不许为负"),
                       Line(3, 1, 1, "5001", "0", "-8", "冲")}
        << s("　　△自定义检查：2026.3.1 冲 5001 不许贷|　　△自定义检查：2026.3.1 冲 5001 贷方不许为负");
    QTest::newRow("automatic and out-of-period lines are not checked")
        << QStringList{rule(1, "5001", 1, "不许贷"), Line(3, 1, 1, "5001", "0", "8", "自动", true),
                       s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE) "
                         "VALUES (2025,3,1,1,1,'去年','5001',0,8)")}
        << QString();
  }
  void userRules() {
    QFETCH(QStringList, plants);
    StageRun st(m_db);
    QVERIFY(st.plant(plants));
    const QStringList before =
        st.rows(s("select * from pzGL order by id")) + st.rows(s("select * from pzCheckGL"));
    QTEST(st.stage(DataCheckStage15).join(u'|'), "expected");
    QCOMPARE(st.rows(s("select * from pzGL order by id")) + st.rows(s("select * from pzCheckGL")), before);
  }

  // The last voucher by year, month and number; none without vouchers.
  void lastVoucher_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no voucher") << QStringList{} << QString();
    QTest::newRow("latest month wins over a higher number")
        << Voucher(3, 12) + Voucher(11, 2) + Voucher(11, 10) + Voucher(4, 30)
        << s("|　☆本账套中年、月、凭证号最大的凭证是: 2026.11 #10");
  }
  void lastVoucher() {
    QFETCH(QStringList, plants);
    StageRun st(m_db);
    QVERIFY(st.plant(plants));
    QTEST(st.stage(DataCheckStage18).join(u'|'), "expected");
  }
};

QTEST_MAIN(TstDataCheckRun)
#include "tst_datacheckrun.moc"
