// The opening-balance window driven through its grid and buttons on a set
// made from system 51's chart with start month 3: typing with Enter moving
// along the row, the totals and differences, the refusals on parent and
// attribute rows, the search, the check, the save read back through the
// balance query, and the question when closing with unsaved rows.

#include <sqlite3.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcYe3.h"
#include "ledgersetup/MyJcYe3_fz.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "ledgersetup/OpeningBalances.h"
#include "platform/db/Connection.h"
#include "reports/FormulaContext.h"
#include "reports/MyFuns_Calc.h"
#include "shell/MyMainFrame.h"
#include "tests/support/DrawnText.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

using namespace opening;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

int rowOf(StringGrid* g, const QString& code) {
  for (int r = FirstAccountRow; r < g->rowCount(); ++r)
    if (g->cell(ColCode, r) == code) return r;
  return -1;
}

void clickCell(StringGrid* g, int row, int col) {
  g->scrollToCell(row, col);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualCellRect(row, col).center());
  QCoreApplication::processEvents();
}

QWidget* focus(StringGrid* g) {
  QWidget* f = QApplication::focusWidget();
  return f ? f : g;
}

void pressEnter(StringGrid* g) {
  QTest::keyClick(focus(g), Qt::Key_Return);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// Clicks the row's first amount cell and types the figures, Enter after each.
void typeRow(StringGrid* g, int row, const QStringList& figures) {
  clickCell(g, row, ColYear);
  for (const QString& f : figures) {
    QTest::keyClicks(focus(g), f);
    pressEnter(g);
  }
}

// Types a figure over what the cell holds, as a user does: a key to start
// editing, Ctrl+A as a keyboard gives it, the figure, Enter.
void retypeCell(StringGrid* g, int row, int col, QString figure) {
  figure.remove(u',');
  clickCell(g, row, col);
  QTest::keyClicks(focus(g), QStringLiteral("0"));
  QTest::sendKeyEvent(QTest::Click, focus(g), Qt::Key_A, QString(QChar(0x01)), Qt::ControlModifier);
  QTest::keyClicks(focus(g), figure);
  pressEnter(g);
}

// Types the rows "code|year|debits|credits|month" into the grid; each must balance.
void typeRows(StringGrid* g, const QStringList& rows) {
  for (const QString& row : rows) {
    const QStringList f = row.split(u'|');
    const int at = rowOf(g, f.first());
    QVERIFY2(at > 0, qPrintable(f.first()));
    typeRow(g, at, f.mid(1));
    QCOMPARE(g->cell(ColDiff, at), QString());
  }
}

// Turns the mouse wheel over the grid: negative steps scroll down.
void wheel(StringGrid* g, int steps) {
  QWidget* v = g->viewport();
  const QPoint at = v->rect().center();
  for (int i = 0; i < std::abs(steps); ++i) {
    QWheelEvent e(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, steps < 0 ? -120 : 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &e);
  }
  QCoreApplication::processEvents();
}

// The grid as it shows from its top down to the end of the total rows.
QImage titlesAndTotals(StringGrid* g) {
  QCoreApplication::processEvents();
  int h = g->frameWidth();
  for (int r = 0; r < FirstAccountRow; ++r) h += g->rowHeight(r);
  return g->grab().toImage().copy(0, 0, g->frameWidth() + g->viewport()->width(), h);
}

int firstRowShown(StringGrid* g) { return g->indexAt(QPoint(g->columnWidth(0) + 5, 2)).row(); }

QString balanceOf(const QString& db, const QString& code, int month, const char* column) {
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from JDY_YM_Kmfz5 where kjdm=") + SqlQuoted(code), false,
                 QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QString::number(month)))
    return QStringLiteral("error");
  if (q->recordCount() != 1) return QStringLiteral("rows %1").arg(q->recordCount());
  return q->fieldByName(QLatin1String(column)).asString();
}

// Runs action on the per-item window once it shows modally (or gives up).
void whenItemWindow(const std::function<void(TfrmJcYe3_fz*)>& action, int tries = 300) {
  QTimer::singleShot(10, [action, tries] {
    if (auto* fz = qobject_cast<TfrmJcYe3_fz*>(QApplication::activeModalWidget()))
      action(fz);
    else if (tries > 0)
      whenItemWindow(action, tries - 1);
  });
}

// What the statements count of each account for January to March 2026 (the
// credits less the debits, carry-forwards to 本年利润 left out), on the set
// of db that started in beginMonth.
QMap<QString, double> StatementFigures(const QString& db, int beginMonth, const QStringList& codes) {
  FormulaContext ctx;
  FormulaSettings st;
  st.dbName = db;
  st.year = 2026;
  st.month = 3;
  st.rangeTo = 3;
  st.beginYear = 2026;
  st.beginMonth = beginMonth;
  ctx.SetContext(st);
  ctx.OpenCwCache();
  ctx.OpenAuxItemCache();
  ctx.OpenCashFlowCache();
  QMap<QString, double> out;
  for (const QString& code : codes) {
    QString value, error;
    if (!EvaluateFormula(ctx, s("本年一月至本月损益净额(3103,") + code + u')', value, error))
      out.insert(code, std::nan(""));
    else
      out.insert(code, value.toDouble());
  }
  return out;
}

// A set started in January 2026 with the vouchers "month|pzh|code|debit|credit".
QString JanuaryBooks(const QString& name, const QStringList& lines) {
  const QString db = MakeSeedSet(name, QStringLiteral("433333"), 1);
  if (db.isEmpty()) return {};
  QStringList sql;
  int order = 0;
  for (const QString& line : lines) {
    const QStringList f = line.split(u'|');
    sql << QStringLiteral(
               "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,IsAuto) "
               "VALUES (2026,%1,28,%2,%3,'x','%4',0,0,%5,%6,0)")
               .arg(f[0], f[1])
               .arg(++order)
               .arg(f[2], f[3], f[4]);
  }
  return ExecSqlBatch(db, sql, {}, s("voucher failed")) ? db : QString();
}
}  // namespace

class TstJcYe3 : public QObject {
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
    m_sysBackup = SysDataDir + QStringLiteral("sys.bak");
    QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cwSys.mdb"), m_sysBackup));
  }

  void init() {
    for (const auto& [file, backup] :
         {std::pair{m_db, m_backup}, std::pair{QStringLiteral("cwSys.mdb"), m_sysBackup}}) {
      QFile::remove(SysDataDir + file);
      QVERIFY(QFile::copy(backup, SysDataDir + file));
      QFile(SysDataDir + file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
  }

  void cleanupTestCase() { m_install.reset(); }

  // Balanced figures typed along two rows are checked, saved and read back
  // for the start month and the month after.
  void enterCheckSaveReadBack() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.lblYM->text(), s("△启用年月：2026年3月"));
    StringGrid* g = w.StringGrid1;
    QCOMPARE(g->cell(ColYear, 0), s("2026年"));
    QCOMPARE(g->cell(ColMonth, 0), s("2026年3月"));
    QVERIFY(g->colWidth(ColMonth) > 0);
    const int bank = rowOf(g, QStringLiteral("1012001")), capital = rowOf(g, QStringLiteral("3001"));
    typeRow(g, bank, {"1000", "500.5", "200", "1300"});
    QCOMPARE(g->cell(ColDiff, bank), QStringLiteral("0.5"));
    QCOMPARE(g->currentRow(), bank + 1);
    QCOMPARE(g->currentColumn(), ColYear);
    clickCell(g, bank, ColMonth);
    QTest::keyClick(focus(g), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus(g), QStringLiteral("1300.5"));
    pressEnter(g);
    QCOMPARE(g->cell(ColDiff, bank), QString());
    QCOMPARE(g->cell(ColMark, bank), QStringLiteral("*"));
    typeRow(g, capital, {"1000", "0", "300.5", "1300.5"});
    QCOMPARE(g->cell(ColYear, 2), QStringLiteral("1000"));
    QCOMPARE(g->cell(ColYear, 3), QStringLiteral("1000"));
    QCOMPARE(g->cell(ColDiff, 4), QString());
    QCOMPARE(g->cell(ColYear, rowOf(g, QStringLiteral("1012"))), QStringLiteral("1000"));
    r.clear();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{s("数据正确！")});
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("保存完毕"));
    QCOMPARE(g->cell(ColMark, rowOf(g, QStringLiteral("1012001"))), QString());
    for (int month : {3, 4}) {
      QCOMPARE(balanceOf(m_db, QStringLiteral("1012001"), month, "ncJE"), QStringLiteral("1000"));
      QCOMPARE(balanceOf(m_db, QStringLiteral("1012001"), month, "jeYE"), QStringLiteral("1300.5"));
      QCOMPARE(balanceOf(m_db, QStringLiteral("3001"), month, "jeYE"), QStringLiteral("1300.5"));
    }
    QCOMPARE(balanceOf(m_db, QStringLiteral("3001"), 3, "dfjeLJ"), QStringLiteral("300.5"));
    // Nothing changed since: the save has nothing to do, and the window closes without asking.
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("没有修改，不必保存！"));
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    QVERIFY(!w.isVisible());
  }

  // A start in March: what the statements take as January and February's
  // profit (each income and expense account's normal side) must be what
  // 本年利润 received plus what the accounts still hold. Bank interest of 200
  // credited to 利息费用 beside fees of 97.64 is told, with the accounts
  // whose other side holds an amount (the expense first: interest on an
  // expense's credit side makes the profit too small) and the entry that
  // moves it, until it is entered apart: as a negative amount on the normal
  // side. rows: "code|year|debits|credits|month".
  void profitBeforeTheStart_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    const QString right = s("数据正确！");
    const QString remedy =
        s("\r\r请把其中不是结转的金额（如记入费用贷方的利息收入）从另一方向移出，\r"
          "以负数录入该科目正常方向的累计数，使两者相等。\r例如这笔金额在 5603001 利息费用 时，请在该科目的\r"
          "[3月初借方累计]列录入 -102.36，[3月初贷方累计]列录入 %1\r"
          "（两列各减 200.00，[年初余额]、[3月初余额]不变），两者即相等。");
    const QString listed =
        s("\r\r报表把收入、费用科目另一方向的累计数视为结转，以下科目的另一方向有累计数"
          "（最可能含有不是结转的金额的排在前面）：\r");
    const QString asked = s(
        "\r\r相差的金额也可能不在收入、费用科目：启用月以前直接记入 3103 本年利润 "
        "%1、没有经过收入、费用科目的"
        "金额，利润表本来就不含它。\r如果相差的 %2 全是这样的金额，余额表不必修改，请点[是]；\r否则请点[否]，"
        "按上面的说明修改后再检测（其中只有一部分是这样的金额时，先改好其余部分）。\r\r"
        "相差的金额全是直接记入上述科目的吗？");
    const QStringList base = {s("1012001|10000|1200|97.64|11102.36"), s("3001|10000|0|0|10000")};
    QTest::newRow("carried monthly, no interest")
        << QStringList{s("1012001|10000|1000|97.64|10902.36"), s("3001|10000|0|0|10000"),
                       s("5001|0|1000|1000|0"), s("5603001|0|97.64|97.64|0"), s("3103|0|0|902.36|902.36")}
        << right;
    QTest::newRow("carried monthly, interest on the credit side")
        << base + QStringList{s("5001|0|1000|1000|0"), s("5603001|0|97.64|97.64|0"),
                              s("3103|0|0|1102.36|1102.36")}
        << s("启用月以前各月的损益与本年利润不符！\r\r按收入、费用科目正常方向的累计数，启用月以前的利润为 "
             "902.36；\r本年利润科目累计转入 1,102.36；\r两者相差 -200.00。") +
               s("\r\r报表把收入、费用科目另一方向的累计数视为结转。以下科目的另一方向有累计数，"
                 "但容不下全部 200.00，这笔金额不全在这个科目：\r5603001 利息费用　贷方累计 97.64\r\r"
                 "不是结转的金额（如记入费用贷方的利息收入、费用退回）应从贷方移出，\r以负数录入该科目正常方"
                 "向的累计数。"
                 "以上没有一个科目的累计数容得下全部 "
                 "200.00，这笔金额分在几个科目。\r请逐一查明每个科目所含的金额，"
                 "在该科目的[3月初借方累计]、[3月初贷方累计]两列各减去它，\r各科目所减合计 200.00"
                 "（[年初余额]、[3月初余额]"
                 "不变），两者即相等。\r一个科目所含的金额，是它另一方向上不是结转的金额，"
                 "加上它正常方向上的结转金额（如利息收入结转时记在财务费用借方的金额）。") +
               asked.arg(s("贷方"), s("200.00"));
    QTest::newRow("carried monthly, interest entered apart")
        << base + QStringList{s("5001|0|1000|1000|0"), s("5603001|0|-102.36|-102.36|0"),
                              s("3103|0|0|1102.36|1102.36")}
        << right;
    QTest::newRow("carried at the year end, interest on the credit side")
        << base + QStringList{s("5001|0|0|1000|1000"), s("5603001|0|97.64|200|-102.36")}
        << s("启用月以前各月的损益与本年利润不符！\r\r按收入、费用科目正常方向的累计数，启用月以前的利润为 "
             "902.36；\r本年利润科目累计转入 0.00，收入、费用科目尚未结转 1,102.36，合计 1,102.36；\r"
             "两者相差 -200.00。") +
               listed + s("5603001 利息费用　贷方累计 200.00") + remedy.arg(s("0.00"));
    QTest::newRow("carried at the year end, interest entered apart")
        << base + QStringList{s("5001|0|0|1000|1000"), s("5603001|0|-102.36|0|-102.36")} << right;
  }
  void profitBeforeTheStart() {
    QFETCH(QStringList, rows);
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    typeRows(g, rows);
    if (QTest::currentTestFailed()) return;
    r.clear();
    // Where 本年利润 could hold the difference the check asks: 否.
    r.answerNo();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QTEST(r.shown().join(u'|'), "message");
  }

  // A set carried monthly before a March start, twelve income and expense
  // accounts with carry-forwards on their other side; the carry-forwards
  // took 利息费用's fees of 30 but not the bank interest of 200 credited to
  // it. The check names 利息费用 first, and the entry it gives, typed into
  // the columns it names, passes the check.
  void interestAccountNamedFirstAndItsEntryPasses() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    const QStringList rows = {s("1012001|10000|12200|8480|13720"),
                              s("3001|10000|0|0|10000"),
                              s("3103|0|8480|12000|3520"),
                              s("5001|0|10000|10000|0"),
                              s("5051|0|2000|2000|0"),
                              s("5401|0|6000|6000|0"),
                              s("5601001|0|500|500|0"),
                              s("5602001|0|100|100|0"),
                              s("5602002|0|800|800|0"),
                              s("5602003|0|300|300|0"),
                              s("5602004|0|50|50|0"),
                              s("5602005|0|120|120|0"),
                              s("5602006|0|80|80|0"),
                              s("5603001|0|30|230|-200"),
                              s("5801|0|500|500|0")};
    typeRows(g, rows);
    if (QTest::currentTestFailed()) return;
    r.clear();
    r.answerNo();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.shown().size(), 1);
    const QString message = r.last();
    QVERIFY2(message.contains(s("两者相差 -200.00。")), qPrintable(message));
    const QString listed = s("（最可能含有不是结转的金额的排在前面）：\r");
    QVERIFY2(message.contains(listed), qPrintable(message));
    QVERIFY2(message.mid(message.indexOf(listed) + listed.size())
                 .startsWith(s("5603001 利息费用　贷方累计 230.00")),
             qPrintable(message));
    QVERIFY2(message.contains(s("……等共 12 个科目")), qPrintable(message));

    // The advice as a user reads it: the account, and a figure for each column it names.
    static const QRegularExpression entry(
        s("这笔金额在 (\\S+) .*时，请在该科目的\r\\[3月初借方累计\\]列录入 (\\S+)，\\[3月初贷方累计\\]列录入 "
          "(\\S+)\r"));
    const QRegularExpressionMatch m = entry.match(message);
    QVERIFY2(m.hasMatch(), qPrintable(message));
    QCOMPARE(m.captured(1), QStringLiteral("5603001"));
    const int at = rowOf(g, m.captured(1));
    retypeCell(g, at, ColDebits, m.captured(2));
    retypeCell(g, at, ColCredits, m.captured(3));
    QCOMPARE(g->cell(ColDebits, at).toDouble(), -170.0);
    QCOMPARE(g->cell(ColCredits, at).toDouble(), 30.0);
    QCOMPARE(g->cell(ColMonth, at), QStringLiteral("-200"));
    QCOMPARE(g->cell(ColDiff, at), QString());
    r.clear();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{s("数据正确！")});
  }

  // An amount no carry-forward took, inside an account that was carried:
  // every carried account shows equal sides, so the figures cannot tell
  // which one holds it. The check lists the candidates and gives the entry
  // as a rule, with no figures worked for any one account; applied to the
  // account that holds the amount it passes, and each income and expense
  // account's normal side then holds what the statements show for January
  // and February. rows: "code|year|debits|credits|month"; statement:
  // "code|cumulative on its normal side".
  void carriedAccountsAreNotGuessed_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QStringList>("statement");
    // Sales 1,000, costs 600, bank interest 100 credited to 利息费用.
    QTest::newRow("interest carried")
        << QStringList{s("1012001|10000|1100|600|10500"), s("3001|10000|0|0|10000"), s("3103|0|600|1100|500"),
                       s("5001|0|1000|1000|0"),           s("5401|0|600|600|0"),     s("5603001|0|100|100|0")}
        << QStringList{"5401", "5603001"} << "5603001"
        << QStringList{"5001|1000", "5401|600", "5603001|-100"};
    // Sales 1,000 less a return of 50 debited to 主营业务收入, other income 200.
    QTest::newRow("a return on income carried")
        << QStringList{s("1012001|10000|1150|600|10550"), s("3001|10000|0|0|10000"), s("3103|0|600|1150|550"),
                       s("5001|0|1000|1000|0"),           s("5051|0|200|200|0"),     s("5401|0|600|600|0")}
        << QStringList{"5001", "5051"} << "5001" << QStringList{"5001|950", "5051|200", "5401|600"};
    // Office costs 500 of which 80 came back, credited to the expense.
    QTest::newRow("a refund on an expense carried")
        << QStringList{s("1012001|10000|2080|1100|10980"),
                       s("3001|10000|0|0|10000"),
                       s("3103|0|1020|2000|980"),
                       s("5001|0|2000|2000|0"),
                       s("5401|0|600|600|0"),
                       s("5602001|0|500|500|0")}
        << QStringList{"5401", "5602001"} << "5602001" << QStringList{"5001|2000", "5401|600", "5602001|420"};
  }
  void carriedAccountsAreNotGuessed() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, candidates);
    QFETCH(QString, holder);
    QFETCH(QStringList, statement);
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    typeRows(g, rows);
    if (QTest::currentTestFailed()) return;
    r.clear();
    // 本年利润 holds enough for the amount to have been booked there: asked, and 否.
    r.answerNo();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.shown().size(), 1);
    const QString message = r.last();
    QVERIFY2(message.startsWith(s("启用月以前各月的损益与本年利润不符！")), qPrintable(message));
    QVERIFY2(message.endsWith(s("相差的金额全是直接记入上述科目的吗？")), qPrintable(message));
    // No account is named with figures of its own.
    QVERIFY2(!message.contains(s("列录入")) && !message.contains(s("例如")), qPrintable(message));
    const QString listed = s("从余额表的数字上无法判断是哪一个：\r");
    QVERIFY2(message.contains(listed), qPrintable(message));
    QStringList codes;
    for (const QString& line : message.mid(message.indexOf(listed) + listed.size())
                                   .section(QStringLiteral("\r\r"), 0, 0)
                                   .split(u'\r'))
      codes << line.section(u' ', 0, 0);
    QCOMPARE(codes, candidates);

    // The rule as a user reads it, applied to the account that holds the amount.
    static const QRegularExpression rule(
        s("再在该科目的\\[3月初借方累计\\]、\\[3月初贷方累计\\]两列各减 (\\S+)\r"));
    const QRegularExpressionMatch m = rule.match(message);
    QVERIFY2(m.hasMatch(), qPrintable(message));
    const double less = QString(m.captured(1)).remove(u',').toDouble();
    const int at = rowOf(g, holder);
    const double debits = g->cell(ColDebits, at).toDouble(), credits = g->cell(ColCredits, at).toDouble();
    retypeCell(g, at, ColDebits, QString::number(debits - less));
    retypeCell(g, at, ColCredits, QString::number(credits - less));
    QCOMPARE(g->cell(ColDiff, at), QString());
    r.clear();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{s("数据正确！")});
    for (const QString& line : statement) {
      const int row = rowOf(g, line.section(u'|', 0, 0));
      const int col = g->cell(ColSide, row) == s("借") ? ColDebits : ColCredits;
      QCOMPARE(g->cell(col, row).toDouble(), line.section(u'|', 1).toDouble());
    }
  }

  // Earlier books of a set started in March, each entered as those books
  // show it. Profit closed monthly into 未分配利润 passes at once; interest
  // credited to 利息费用 and carried beside a refund left on an unused
  // expense is told as a rule to be shared out (no account's figures can
  // hold 230, the one standing out only 30); costs booked straight to 本年利润
  // may be what the difference is, and the question says so. The message
  // followed as it reads gives 数据正确！, and the statements of the saved
  // opening are those of the same books kept from January, to the cent.
  void followedMessageGivesTheStatements_data() {
    QTest::addColumn<QStringList>("rows");      // code|year|debits|credits|month
    QTest::addColumn<QStringList>("vouchers");  // month|pzh|code|debit|credit
    QTest::addColumn<QString>("follow");        // empty, "yes", or the shares "code:amount ..."
    QTest::addColumn<QString>("income");        // 营业收入, by hand
    QTest::addColumn<QString>("net");           // 净利润, by hand
    const QStringList sales{s("1|1|1012001|1000|0"), s("1|1|5001|0|1000"), s("1|2|5401|600|0"),
                            s("1|2|1012001|0|600")};
    QTest::newRow("profit closed monthly into 未分配利润")
        << QStringList{s("1012001|10000|1000|600|10400"), s("3001|10000|0|0|10000"), s("3103|0|1000|1000|0"),
                       s("3104005|0|0|400|400"),          s("5001|0|1000|1000|0"),   s("5401|0|600|600|0")}
        << sales + QStringList{s("1|3|5001|1000|0"), s("1|3|3103|0|1000"), s("1|4|3103|600|0"),
                               s("1|4|5401|0|600"),  s("2|1|3103|400|0"),  s("2|1|3104005|0|400")}
        << QString() << "1000"
        << "400";
    QTest::newRow("interest carried, a refund left")
        << QStringList{s("1012001|10000|1130|600|10530"), s("3001|10000|0|0|10000"), s("3103|0|600|1100|500"),
                       s("5001|0|1000|1000|0"),           s("5401|0|600|600|0"),     s("5602014|0|0|30|-30"),
                       s("5603001|0|100|100|0")}
        << sales + QStringList{s("1|3|1012001|100|0"), s("1|3|5603001|0|100"), s("1|4|1012001|30|0"),
                               s("1|4|5602014|0|30"),  s("1|5|5001|1000|0"),   s("1|5|3103|0|1000"),
                               s("1|6|3103|600|0"),    s("1|6|5401|0|600"),    s("1|7|5603001|100|0"),
                               s("1|7|3103|0|100")}
        // 利息费用: the interest 100 on its credit side and its carry-forward
        // 100 on its debit side; 咨询费: the refund 30.
        << "5603001:200 5602014:30"
        << "1000"
        << "530";
    QTest::newRow("costs booked straight to 本年利润")
        << QStringList{s("1012001|10000|1000|900|10100"), s("3001|10000|0|0|10000"), s("3103|0|900|1000|100"),
                       s("5001|0|1000|1000|0"), s("5401|0|600|600|0")}
        << sales + QStringList{s("1|3|3103|300|0"),  s("1|3|1012001|0|300"), s("1|4|5001|1000|0"),
                               s("1|4|3103|0|1000"), s("1|5|3103|600|0"),    s("1|5|5401|0|600")}
        << "yes"
        << "1000"
        << "400";
  }
  void followedMessageGivesTheStatements() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, vouchers);
    QFETCH(QString, follow);
    QFETCH(QString, income);
    QFETCH(QString, net);
    ScriptedResponder r;
    {
      TfrmJcYe3 w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      StringGrid* g = w.StringGrid1;
      typeRows(g, rows);
      if (QTest::currentTestFailed()) return;
      r.clear();
      if (follow == QLatin1String("yes")) {
        r.answerYes();
        QTest::mouseClick(w.btnCheck, Qt::LeftButton);
        QCOMPARE(r.shown().size(), 2);
        const QString asked = r.shown().first();
        QVERIFY2(asked.contains(s("两者相差 300.00。")), qPrintable(asked));
        QVERIFY2(asked.contains(s("启用月以前直接记入 3103 本年利润 借方、没有经过收入、费用科目的金额，"
                                  "利润表本来就不含它。\r如果相差的 300.00 全是这样的金额，余额表不必修改，"
                                  "请点[是]")),
                 qPrintable(asked));
        QCOMPARE(r.last(), s("数据正确！"));
      } else if (!follow.isEmpty()) {
        r.answerNo();
        QTest::mouseClick(w.btnCheck, Qt::LeftButton);
        QCOMPARE(r.shown().size(), 1);
        const QString message = r.last();
        QVERIFY2(message.contains(s("两者相差 -230.00。")), qPrintable(message));
        // No account is given figures of its own: none can hold all of it.
        QVERIFY2(!message.contains(s("列录入")) && !message.contains(s("例如")), qPrintable(message));
        static const QRegularExpression shared(
            s("若这笔金额分在几个科目，每个科目两列各减它所含的金额，合计 (\\S+)。\r一个科目所含的金额，"
              "是它另一方向上不是结转的金额，加上它正常方向上的结转金额"));
        const QRegularExpressionMatch m = shared.match(message);
        QVERIFY2(m.hasMatch(), qPrintable(message));
        double total = 0;
        for (const QString& share : follow.split(u' ')) {
          const QString code = share.section(u':', 0, 0);
          const double less = share.section(u':', 1).toDouble();
          QVERIFY2(message.contains(code + u' '), qPrintable(code));
          total += less;
          const int at = rowOf(g, code);
          const double debits = g->cell(ColDebits, at).toDouble(),
                       credits = g->cell(ColCredits, at).toDouble();
          retypeCell(g, at, ColDebits, QString::number(debits - less));
          retypeCell(g, at, ColCredits, QString::number(credits - less));
          QCOMPARE(g->cell(ColDiff, at), QString());
        }
        QCOMPARE(total, QString(m.captured(1)).remove(u',').toDouble());
        r.clear();
        QTest::mouseClick(w.btnCheck, Qt::LeftButton);
        QCOMPARE(r.shown(), QStringList{s("数据正确！")});
      } else {
        QTest::mouseClick(w.btnCheck, Qt::LeftButton);
        QCOMPARE(r.shown(), QStringList{s("数据正确！")});
      }
      QTest::mouseClick(w.btnSave, Qt::LeftButton);
      QCOMPARE(r.last(), s("保存完毕"));
      w.close();
    }
    QVERIFY(r.unexpected().isEmpty());

    const QString january = JanuaryBooks(s("一月账套"), vouchers);
    QVERIFY(!january.isEmpty());
    const QStringList codes{QStringLiteral("5001"), QStringLiteral("5401"), QStringLiteral("5602"),
                            QStringLiteral("5603")};
    const QMap<QString, double> opened = StatementFigures(m_db, 3, codes);
    const QMap<QString, double> kept = StatementFigures(january, 1, codes);
    QVERIFY(QFile::remove(SysDataDir + january));
    double openedNet = 0, keptNet = 0;
    for (const QString& code : codes) {
      QVERIFY2(
          qRound64(opened.value(code) * 100) == qRound64(kept.value(code) * 100),
          qPrintable(code + QStringLiteral(" %1 against %2").arg(opened.value(code)).arg(kept.value(code))));
      openedNet += opened.value(code);
      keptNet += kept.value(code);
    }
    QCOMPARE(qRound64(opened.value(QStringLiteral("5001")) * 100), qRound64(income.toDouble() * 100));
    QCOMPARE(qRound64(openedNet * 100), qRound64(net.toDouble() * 100));
    QCOMPARE(qRound64(keptNet * 100), qRound64(net.toDouble() * 100));
  }

  // A figure pasted into an amount cell is read as the number it means; text
  // that is none, or a figure beyond what is kept to the cent, is refused and
  // the cell keeps what it held.
  void pastedFigures_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");
    QTest::newRow("separators") << "1,234.5"
                                << "1234.5"
                                << "";
    QTest::newRow("full-width digits") << s("１２．５") << "12.5"
                                       << "";
    QTest::newRow("words") << s("壹佰") << "7" << s("所输入的数值为非法数值,请检查!");
    QTest::newRow("16 digits") << "12345678901234.56"
                               << "7" << s("所输入的数值为非法数值,请检查!\n\n金额最多");
  }
  void pastedFigures() {
    QFETCH(QString, pasted);
    QFETCH(QString, cell);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    const int bank = rowOf(g, QStringLiteral("1012001"));
    typeRow(g, bank, {"7"});
    clickCell(g, bank, ColYear);
    QTest::keyClicks(focus(g), QStringLiteral("8"));
    // Ctrl+A and Ctrl+V as a keyboard gives them: their texts are control characters.
    QTest::sendKeyEvent(QTest::Click, focus(g), Qt::Key_A, QString(QChar(0x01)), Qt::ControlModifier);
    QApplication::clipboard()->setText(pasted);
    QTest::sendKeyEvent(QTest::Click, focus(g), Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    r.clear();
    pressEnter(g);
    QCOMPARE(g->cell(ColYear, bank), cell);
    if (message.isEmpty())
      QCOMPARE(r.shown(), QStringList());
    else
      QVERIFY2(r.shown().size() == 1 && r.last().startsWith(message), qPrintable(r.shown().join('|')));
  }

  // The titles and the three total rows stay at the top while the wheel
  // scrolls the accounts under them; differences show as figures.
  void totalsStayInSightAndDifferencesShowAsFigures() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    const int bank = rowOf(g, QStringLiteral("1012001"));
    typeRow(g, bank, {"100000", "0", "0", "98765.4"});
    QCOMPARE(g->cell(ColDiff, bank), QStringLiteral("1234.6"));
    QCOMPARE(DrawnText(g, bank, ColDiff), QStringLiteral("1,234.60"));
    QCOMPARE(DrawnText(g, 2, ColDiff), QStringLiteral("1,234.60"));
    QCOMPARE(DrawnText(g, 4, ColDiff), s("不平"));

    wheel(g, 100);
    QCOMPARE(firstRowShown(g), FirstAccountRow);
    const QImage top = titlesAndTotals(g);
    wheel(g, -8);
    QVERIFY(firstRowShown(g) > FirstAccountRow + 5);
    QCOMPARE(titlesAndTotals(g), top);
    r.answerNo();
    w.close();
  }

  // Unbalanced entries: the check names the first broken rule, the save asks
  // once and writes nothing on No.
  void unbalancedIsRefused() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    const int bank = rowOf(g, QStringLiteral("1012001"));
    typeRow(g, bank, {"1000", "0", "0", "1000"});
    r.clear();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("所有科目的年初借方余额必须等于贷方余额！请见前两行！")));
    typeRow(g, rowOf(g, QStringLiteral("3001")), {"1000", "0", "0", "900"});
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("第 ") + g->cell(0, rowOf(g, QStringLiteral("3001"))) +
                                s(" 行的科目：3001 实收资本 不平！")));
    r.answerNo();
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(),
             s("第 ") + g->cell(0, rowOf(g, QStringLiteral("3001"))) +
                 s(" 行的科目：3001 实收资本 不平！　必须满足以下等式：\r\r年初余额列 － 3月初借方累计列 ＋ "
                   "3月初贷方累计列 ＝ 3月初余额列\r\r\r仍然先保存吗？"));
    QCOMPARE(QueryRecordCount(m_db, QStringLiteral("select * from yeGL")), 0);
    // Closing with unsaved rows asks; Yes keeps the window open.
    r.answerYes();
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(r.last(), s("你已经录入了数据，是否先保存？"));
    r.answerNo();
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(r.unexpected().isEmpty());
  }

  // Parent and attribute rows refuse typing; F5 explains or asks to save first.
  void refusalsAndSearch() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    const int parent = rowOf(g, QStringLiteral("1012")), receivable = rowOf(g, QStringLiteral("1122"));
    const int bank = rowOf(g, QStringLiteral("1012001"));
    clickCell(g, parent, ColYear);
    QTest::keyClicks(focus(g), QStringLiteral("5"));
    QCOMPARE(r.last(),
             s("本行科目：1012 其他货币资金\r\r不是末级科目，不能录入，系统将自动汇总（但不会显示）！\r\r"
               "只能录入到最后一级科目去！"));
    clickCell(g, receivable, ColYear);
    QTest::keyClicks(focus(g), QStringLiteral("5"));
    QCOMPARE(r.last(),
             s("本行科目：1122 应收账款\r\r有属性，不能直接录入，请按 F5 或 双击，然后在弹出的窗口里录入！"));
    QCOMPARE(g->cell(ColYear, receivable), QString());
    clickCell(g, bank, ColYear);
    QTest::keyClick(focus(g), Qt::Key_F5);
    QVERIFY(r.last().startsWith(s("本行科目：1012001 银行汇票\r\r没有属性，可以直接录入。")));
    QTest::keyClicks(focus(g), QStringLiteral("7x"));
    pressEnter(g);
    QCOMPARE(g->cell(ColYear, bank), QStringLiteral("7"));
    clickCell(g, receivable, ColYear);
    QTest::keyClick(focus(g), Qt::Key_F5);
    QCOMPARE(r.last(),
             s("你已经录入了一些数据，请先保存，\r\r否则下面将调出的子窗口会冲掉目前已经录入的数据！"));
    // The search hides the rows whose code and name both miss the text.
    QTest::keyClicks(w.edtSearch, QStringLiteral("101200"));
    QVERIFY(!g->isRowHidden(bank));
    QVERIFY(g->isRowHidden(parent));
    QTest::keyClicks(w.edtSearch, QStringLiteral("zz"));
    QVERIFY(g->isRowHidden(bank));
    w.edtSearch->clear();
    QVERIFY(!g->isRowHidden(parent));
    r.answerNo();
  }

  // The import buttons say that the import is not there yet, after their checks.
  void importNotThereYet() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.btnFrmGS, Qt::LeftButton);
    QCOMPARE(r.last(), WindowNotReadyMessage(s("查看导入格式")));
    QTest::mouseClick(w.btnFrmXLS, Qt::LeftButton);
    QCOMPARE(r.last(), WindowNotReadyMessage(s("从Excel导入")));
  }

  // F5 on a row with attribute opens the per-item window; what it saves
  // comes back as the row's sum. A class without items is noted first.
  void itemWindowThroughF5() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    QString title;
    clickCell(g, rowOf(g, QStringLiteral("1403")), ColYear);
    whenItemWindow([&title](TfrmJcYe3_fz* fz) {
      title = fz->lblZT->text();
      fz->close();
    });
    QTest::keyClick(focus(g), Qt::Key_F5);
    QVERIFY(r.last().startsWith(s("没有任何的辅助科目！")));
    QCOMPARE(title, s("账套名称：三月账套"));

    QVERIFY(
        ExecSql(m_db, s("insert into fzkmGL (bh, mc, sx, py, wb) values (7, '甲公司', 0, 'jgs', 'lwa')")));
    const int receivable = rowOf(g, QStringLiteral("1122"));
    clickCell(g, receivable, ColYear);
    whenItemWindow([](TfrmJcYe3_fz* fz) {
      auto* fg = child<StringGrid>(fz, "StringGrid1");
      for (const auto& [col, figure] : {std::pair{4, "800"}, std::pair{10, "800"}}) {
        const QModelIndex cell = fg->model()->index(3, col);
        fg->scrollTo(cell);
        QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, fg->visualRect(cell).center());
        QCoreApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(figure));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
      }
      QTest::mouseClick(child<QPushButton>(fz, "btnSave"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(fz, "btnClose"), Qt::LeftButton);
    });
    QTest::keyClick(focus(g), Qt::Key_F5);
    QCOMPARE(r.last(), s("保存完毕"));
    QCOMPARE(g->cell(ColYear, receivable), QStringLiteral("800"));
    QCOMPARE(g->cell(ColMonth, receivable), QStringLiteral("800"));
    QCOMPARE(g->cell(ColYear, 2), QStringLiteral("800"));
    QCOMPARE(g->currentRow(), receivable);
    QVERIFY(r.unexpected().isEmpty());
  }

  // 取 Excel 局部数 hands the range window this set's accounts; closing it
  // without a fill leaves the grid's typed rows alone.
  void rangeWindowForAccounts() {
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    typeRow(g, rowOf(g, QStringLiteral("1012001")), {"10"});
    bool shown = false;
    std::function<void(int)> closeRange = [&](int tries) {
      QTimer::singleShot(10, [&, tries] {
        if (auto* x = qobject_cast<TfrmXlsToGrd2YE*>(QApplication::activeModalWidget())) {
          shown = true;
          x->close();
        } else if (tries > 0) {
          closeRange(tries - 1);
        }
      });
    };
    closeRange(300);
    QTest::mouseClick(w.btnFetchFrmXLS, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(XlsToGrd2YEDbName, m_db);
    QCOMPARE(XlsToGrd2YEMode, 1);
    QCOMPARE(XlsToGrd2YEMonth, 3);
    QVERIFY(!XlsToGrd2YEJanuary);
    QCOMPARE(g->cell(ColYear, rowOf(g, QStringLiteral("1012001"))), QStringLiteral("10"));
    r.answerNo();
  }

  // A save the database refuses is reported; the stored balances and the
  // marks stay as they were.
  void failedSaveIsReported() {
    {
      auto db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      char* error = nullptr;
      QCOMPARE(sqlite3_exec(db->handle(),
                            "CREATE TRIGGER refuse_capital BEFORE INSERT ON yeGL WHEN NEW.kjdm='3001' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            nullptr, nullptr, &error),
               SQLITE_OK);
    }
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    typeRow(g, rowOf(g, QStringLiteral("1012001")), {"10", "0", "0", "10"});
    typeRow(g, rowOf(g, QStringLiteral("3001")), {"10", "0", "0", "10"});
    r.clear();
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().contains(QStringLiteral("refused")));
    QCOMPARE(QueryRecordCount(m_db, QStringLiteral("select * from yeGL")), 0);
    QCOMPARE(g->cell(ColMark, rowOf(g, QStringLiteral("1012001"))), QStringLiteral("*"));
    r.answerNo();
  }

  // Start month 1: one amount column, Enter walks down it, and the save
  // stores the month opening equal to the year opening.
  void startMonthOne() {
    QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("update ztGL set beginMonth=1")));
    ScriptedResponder r;
    TfrmJcYe3 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    StringGrid* g = w.StringGrid1;
    QCOMPARE(g->colWidth(ColDebits), 0);
    QCOMPARE(g->colWidth(ColMonth), 0);
    const int bank = rowOf(g, QStringLiteral("1012001"));
    clickCell(g, bank, ColYear);
    QTest::keyClicks(focus(g), QStringLiteral("500"));
    pressEnter(g);
    QCOMPARE(g->currentRow(), bank + 1);
    QCOMPARE(g->currentColumn(), ColYear);
    QCOMPARE(g->cell(ColDiff, 4), s("不平"));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QCOMPARE(r.last(), s("保存完毕"));
    QVERIFY(r.unexpected().isEmpty());
    DbQuery q;
    QVERIFY(OpenQuery(q, m_db, QStringLiteral("select * from yeGL")));
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("month")).asInteger(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("JE")).asFloat(), 500.0);
    QCOMPARE(q->fieldByName(QStringLiteral("jfjeLJ")).asFloat(), 0.0);
    r.clear();
    QTest::mouseClick(w.btnCheck, Qt::LeftButton);
    QVERIFY(r.last().startsWith(s("所有科目的年初借方余额必须等于贷方余额")));
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
  QString m_sysBackup;
};

QTEST_MAIN(TstJcYe3)
#include "tst_jcye3.moc"
