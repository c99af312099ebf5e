// The opening-balance summary driven through its window: the three views
// of a set started in April 2024 (a level-1 account with sub-accounts on
// both sides, rows by item), the start-month columns, the column totals,
// the year check and a set whose file is missing.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "foundation/AppClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyScNcYe2.h"
#include "shell/MyCalc.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {
void click(QWidget* w, const char* button) {
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}
}  // namespace

class TestScNcYe2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScNcYe2> m_w;
  StringGrid* g() { return child<StringGrid>(m_w.get(), "StringGrid1"); }

  void openWindow() {
    m_w = std::make_unique<TfrmScNcYe2>();
    m_w->show();
    QCoreApplication::processEvents();
  }
  void clickSet(const QString& name) {
    QListWidget* list = m_w->lstZT;
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QCoreApplication::processEvents();
  }
  // Columns 2 to 6 of every row, or the given columns.
  QStringList rows(const QList<int>& cols = {2, 3, 4, 5, 6}) {
    QStringList out;
    for (int r = 1; r < g()->rowCount(); ++r) {
      if (g()->cell(1, r).isEmpty()) continue;
      QStringList cells;
      for (int c : cols) cells << g()->cell(c, r);
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }
  void clickCell(int row, int col) {
    const QModelIndex cell = g()->model()->index(row, col);
    g()->scrollTo(cell);
    QTest::mouseClick(g()->viewport(), Qt::LeftButton, {}, g()->visualRect(cell).center());
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet(QStringList{"chart.sql", "balances.sql"}));
    SetToday(QDate(2024, 6, 1));
    QVERIFY(ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                       "IsSelect, pause) values ('测试账套', '1', 'cw1.mdb', '42222222', 2024, 4, 2024, 5, "
                       "False, False)")));
    QVERIFY(ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                       "IsSelect, pause) values ('缺文件', '2', 'cw8.mdb', '42222222', 2024, 1, 2024, 1, "
                       "False, True)")));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void views_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("level-1 accounts, one row per side")
        << "rdoZZ"
        << QStringList{"1001|库存现金||借方|1000", "1002|银行存款||借方|5000", "1122|应收账款||借方|1000.25",
                       "1122|应收账款||贷方|150",  "1405|库存商品||借方|100",  "2202|应付账款||贷方|600"};
    // 9999 is not in the chart: without a side, it counts credit-side.
    QTest::newRow("leaf accounts, a missing one without name")
        << "rdoMX"
        << QStringList{"1001|库存现金||借方|1000",
                       "100201|银行存款  工行||借方|5000",
                       "11220101|应收账款    甲公司||借方|1000.25",
                       "112202|应收账款  预收冲抵||贷方|150",
                       "1405|库存商品||借方|100",
                       "2202|应付账款||贷方|600",
                       "9999|||贷方|10"};
    QTest::newRow("items, rows without an item too")
        << "rdoFZ"
        << QStringList{"1001|库存现金||借方|1000",
                       "100201|银行存款  工行||借方|5000",
                       "11220101|应收账款    甲公司|甲公司|借方|800",
                       "11220101|应收账款    甲公司|乙公司|借方|200.25",
                       "112202|应收账款  预收冲抵||贷方|150",
                       "1405|库存商品|商品A|借方|100",
                       "2202|应付账款||贷方|600",
                       "9999|||贷方|10"};
  }
  void views() {
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    openWindow();
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2024"));
    QTest::mouseClick(child<QRadioButton>(m_w.get(), button.toLatin1().constData()), Qt::LeftButton);
    clickSet(QStringLiteral("测试账套"));
    QCOMPARE(rows(), expected);
    QCOMPARE(g()->colWidth(4) > 0, button == QLatin1String("rdoFZ"));
    QCOMPARE(child<QGroupBox>(m_w.get(), "Panel3")->title(),
             QStringLiteral("测试账套(启用年月：2024.4；记账年月：2024.5)"));
  }

  // The start-month columns, and the totals of a clicked column.
  void startMonthColumnsAndTotals() {
    openWindow();
    clickSet(QStringLiteral("测试账套"));
    auto* all = child<QCheckBox>(m_w.get(), "chkDspALL");
    QVERIFY(all->isVisible());
    QCOMPARE(g()->colWidth(8), 0);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    QVERIFY(g()->colWidth(8) > 0 && g()->colWidth(10) > 0);
    QCOMPARE(g()->colWidth(11), 0);
    QCOMPARE(rows({2, 8, 9, 10}).first(), QStringLiteral("1001|300|100|1200"));
    // 1002 has no cumulative figures: empty, not 0.
    QCOMPARE(rows({2, 8}).at(1), QStringLiteral("1002|"));
    auto* sum = child<QLabel>(m_w.get(), "lblSum");
    clickCell(1, 6);
    QCOMPARE(sum->text(), QStringLiteral("本列借方合计=7100.25\n本列贷方合计=750"));
    clickCell(1, 9);
    QCOMPARE(sum->text(), QStringLiteral("本列合计=2150"));
    clickCell(1, 10);
    QCOMPARE(sum->text(), QStringLiteral("本列借方合计=5550.25\n本列贷方合计=650"));
    clickCell(1, 5);
    QCOMPARE(sum->text(), QString());
  }

  // Another year hides the start-month box; the 2025 row is January's.
  void otherYear() {
    openWindow();
    clickSet(QStringLiteral("测试账套"));
    m_w->edtY1->setFocus();
    m_w->edtY1->selectAll();
    QTest::keyClicks(m_w->edtY1, QStringLiteral("2025"));
    m_w->lstZT->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(rows(), QStringList());
    QVERIFY(!child<QCheckBox>(m_w.get(), "chkDspALL")->isVisible());
    clickSet(QStringLiteral("测试账套"));
    QCOMPARE(rows({1, 2, 6}), QStringList{"2025|1001|999"});
  }

  // A short year is refused and keeps the focus; letters never get in.
  void yearChecked() {
    ScriptedResponder& r = m_set->responder();
    openWindow();
    m_w->activateWindow();
    m_w->edtY1->setFocus();
    m_w->edtY1->selectAll();
    QTest::keyClicks(m_w->edtY1, QStringLiteral("2x02"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("202"));
    m_w->lstZT->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(r.last(), QStringLiteral("年太短,请检查!"));
  }

  // Export with a set chosen; "=" brings the calculator, a right click on
  // a figure adds it there.
  void exportAndCalculator() {
    QTemporaryDir out;
    openWindow();
    click(m_w.get(), "btnToXLS");
    QCOMPARE(m_set->responder().shown(), QStringList());
    clickSet(QStringLiteral("测试账套"));
    m_set->responder().answerPath(out.path());
    click(m_w.get(), "btnToXLS");
    QVERIFY(QFile::exists(out.path() + QStringLiteral("/测试账套_初始余额表.xlsx")));
    QTest::keyClicks(g(), QStringLiteral("="));
    QVERIFY(frmCalc && frmCalc->isVisible());
    const QModelIndex cell = g()->model()->index(1, 6);
    QTest::mouseClick(g()->viewport(), Qt::RightButton, {}, g()->visualRect(cell).center());
    QCOMPARE(frmCalc->StringGrid1->cell(1, 1), QStringLiteral("1000"));
    delete frmCalc.data();
  }

  void missingFile() {
    openWindow();
    clickSet(QStringLiteral("缺文件"));
    QCOMPARE(m_set->responder().shown().size(), 1);
    QCOMPARE(m_w->DbName(), QString());
    QCOMPARE(rows(), QStringList());
  }
};

QTEST_MAIN(TestScNcYe2)
#include "tst_scncye2.moc"
