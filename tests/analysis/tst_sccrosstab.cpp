// The cross table driven as a user drives it on the books' set: the only set
// chosen and loaded, each class and orientation against the rows worked out
// by hand, a changed month emptying the table until the set is clicked, the
// header's pop-up switching one group, the item ledger behind a pair, the
// messages of a pair without rows and of an empty table, and the export read
// back.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "analysis/MyScCrossTab.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/BeforeStartRows.h"
#include "tests/support/DrawnText.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// The grid's rows from 1 as the expected files write them.
QStringList GridLines(const StringGrid* g) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) out << g->rowTexts(r).join(QLatin1Char(','));
  return out;
}

}  // namespace

class TstScCrossTab : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScCrossTab> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmScCrossTab>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen and this month's goods shown; the period fields
  // keep today's month.
  void opensOnTheOnlySet() {
    QVERIFY(!m_w->pnlZT_filter->isVisible());
    QCOMPARE(m_w->Panel3->text(), QStringLiteral("测试账套(启用年月:2025.4; 记账年月:2025.7)"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("5"));
    QCOMPARE(m_w->LoadState(), 4);
    QVERIFY(!m_w->lblMemo->isVisible());
    QCOMPARE(g()->columnCount(), 5);
    QCOMPARE(g()->rowCount(), 4);
    QCOMPARE(g()->cell(1, 3), QStringLiteral("库存商品"));
    QCOMPARE(g()->cell(4, 3), QStringLiteral("150"));
    QCOMPARE(DrawnText(g(), 3, 3).trimmed(), QStringLiteral("9.68"));
    QCOMPARE(DrawnText(g(), 3, 4), QStringLiteral("      150.00"));
  }

  void classesAndOrientations_data() {
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<int>("figure");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("file");
    QTest::newRow("units") << 4 << 1 << 0 << "cross_units_2025_5.csv";
    QTest::newRow("units by account, credits of the year") << 4 << 5 << 1 << "cross_units_df_2025_5.csv";
    QTest::newRow("holders") << 0 << 1 << 0 << "cross_holders_2025_5.csv";
    QTest::newRow("goods, year opening") << 1 << 0 << 0 << "cross_goods_nc_2025_5.csv";
  }
  void classesAndOrientations() {
    QFETCH(int, classIndex);
    QFETCH(int, figure);
    QFETCH(int, orientation);
    QFETCH(QString, file);
    Click(m_w->rdoGrpSX->button(classIndex));
    Click(m_w->rdoGrpNR->button(figure));
    Click(m_w->rdoGrpKJ_FZ->button(orientation));
    QCOMPARE(GridLines(g()), ExpectedAnalysis(file));
  }

  // A class without items empties the table and points to the help; a
  // changed month shows nothing until the set is clicked again.
  void emptyClassAndChangedMonth() {
    Click(m_w->rdoGrpSX->button(2));
    QCOMPARE(m_w->LoadState(), 2);
    QCOMPARE(g()->rowCount(), 4);
    QVERIFY(g()->cell(1, 3).isEmpty());
    Click(m_w->rdoGrpSX->button(4));  // re-filtered without a new query
    QCOMPARE(m_w->LoadState(), 4);
    TypeInto(m_w->edtM1, QStringLiteral("6"));
    QCOMPARE(m_w->LoadState(), 0);
    QVERIFY(g()->cell(1, 3).isEmpty());
    answers().clear();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("没有内容！"));
    ClickEntry(m_w->lstZT, 0);
    QCOMPARE(m_w->LoadState(), 4);
    // June: 乙公司 paid 150 in May, so the month end is unchanged (its
    // group second: 甲 BCD7 sorts before 乙 D2D2).
    QCOMPARE(g()->cell(7, 3), QStringLiteral("50.25"));
    TypeInto(m_w->edtM1, QStringLiteral("13"));
    QVERIFY(answers().shown().contains(QStringLiteral("[月]越界，应在：[1]与[12]之间！")));
  }

  void beforeTheStart_data() { AddBeforeStartRows(); }
  // The set (started 2025.4) holds nothing of a month before its start: the
  // items would show the year's openings as that month's end.
  void beforeTheStart() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(bool, refused);
    Click(m_w->rdoGrpSX->button(4));
    TypeInto(m_w->edtY1, year);
    TypeInto(m_w->edtM1, month);
    answers().clear();
    ClickEntry(m_w->lstZT, 0);
    if (refused) {
      QCOMPARE(answers().shown(), QStringList{QStringLiteral("时间不要早于启用年月！")});
      QVERIFY(m_w->LoadState() != 4);
      QVERIFY(g()->cell(1, 3).isEmpty());
    } else {
      QVERIFY(answers().shown().isEmpty());
      QCOMPARE(m_w->LoadState(), 4);
      QCOMPARE(g()->cell(1, 3), QStringLiteral("应收账款  单位往来"));
    }
  }

  // The header's pop-up turns one group to another figure; the others keep theirs.
  void headerSwitchesOneGroup() {
    Click(m_w->rdoGrpSX->button(4));
    bool picked = false;
    QTimer::singleShot(0, [&] {
      if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                           2000))
        return;
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("将本组切换为：本月贷方月计数据")) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
          picked = true;
        }
    });
    ClickCell(g(), 1, 6);  // 乙公司's group
    QVERIFY(QTest::qWaitFor([&] { return picked; }, 3000));
    QCoreApplication::processEvents();
    QCOMPARE(g()->cell(7, 2), QStringLiteral("贷方月计金额"));
    QCOMPARE(g()->cell(7, 3), QStringLiteral("150"));  // 乙公司 paid 150 in May
    QCOMPARE(g()->cell(4, 2), QStringLiteral("月末余额金额"));
    QCOMPARE(g()->cell(4, 3), QStringLiteral("1200"));
  }

  // A pair opens its item ledger; a pair without rows says so.
  void drillDown() {
    Click(m_w->rdoGrpSX->button(4));
    ClickCell(g(), 3, 4);
    QCOMPARE(m_w->Panel4->text(), QStringLiteral("应收账款  单位往来－－甲公司－－月末余额金额－－1200"));
    bool shown = false;
    onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* v) {
      shown = true;
      QCOMPARE(v->lblKjFzmc->text(), QStringLiteral("科目：应收账款  单位往来－－甲公司"));
      QVERIFY(!v->chkDspSLWB->isVisible());
      v->close();
    });
    DoubleClickCell(g(), 3, 4);
    QVERIFY(shown);
    QCOMPARE(DspMxKind, 2);
    QCOMPARE(DspMxAccountCode, QStringLiteral("112201"));
    QCOMPARE(DspMxAuxId, QStringLiteral("1"));

    Click(m_w->rdoGrpSX->button(0));
    answers().clear();
    DoubleClickCell(g(), 3, 7);  // 银行存款  工行 － 美元户: no rows
    QCOMPARE(answers().last(), QStringLiteral("银行存款  工行－－美元户\r\r没有发生账簿数据！"));
  }

  // The workbook holds the table as shown; an existing file is replaced only
  // when the user says so.
  void exportReadBack() {
    Click(m_w->rdoGrpSX->button(0));
    QTemporaryDir out;
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    const QString file = out.filePath(QStringLiteral("测试账套_2025年5月_科目交叉查询表.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    KeepForCheck(file);
    {
      sheets::Workbook book;
      QVERIFY(book.open(file));
      const sheets::Worksheet* s = book.activeSheet();
      QCOMPARE(s->valueText(1, 5), QStringLiteral("科目交叉查询表"));
      QCOMPARE(s->valueText(4, 3), QStringLiteral("工行基本户"));
      QCOMPARE(s->valueText(4, 6), QStringLiteral("美元户"));
      QCOMPARE(s->valueText(5, 5), QStringLiteral("月末余额金额"));
      QCOMPARE(s->valueText(6, 2), QStringLiteral("银行存款  工行"));
      QCOMPARE(s->valueText(6, 5), QStringLiteral("2579"));
      QCOMPARE(s->valueText(7, 6), QStringLiteral("110"));
      QCOMPARE(s->valueText(7, 8), QStringLiteral("771"));
    }
    answers().clear();
    answers().answerPath(out.path());
    answers().answerNo();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(answers().shown().join(u'\n').contains(QStringLiteral("文件已经存在")));
    QVERIFY(!answers().shown().contains(QStringLiteral("导出完毕！")));

    answers().clear();
    answers().answerPath(SysDataDir.toUpper());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
  }
};

QTEST_MAIN(TstScCrossTab)
#include "tst_sccrosstab.moc"
