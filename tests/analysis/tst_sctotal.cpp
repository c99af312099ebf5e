// The universal summary driven as a user drives it on the books' set: the
// set label and year, ticks and their order, the refusals, three choices
// against the grids worked out by hand, the crossed layout, the value
// column boxes, the column-hiding dialog and the export read back.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MyScGridColHide.h"
#include "analysis/MyScTotal.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

}  // namespace

class TstScTotal : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScTotal> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }
  QStringList shown() {
    QStringList out;
    for (int r = 0; r < g()->rowCount(); ++r) out << g()->rowTexts(r).join(QLatin1Char(','));
    return out;
  }
  void tick(const QList<int>& items) {
    for (int i : items) Click(m_w->chkItem[i]);
  }
  void confirm(const QString& m1, const QString& m2) {
    TypeInto(m_w->edtM1, m1);
    TypeInto(m_w->edtM2, m2);
    Click(m_w->btnConfirm);
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmScTotal>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen; the year comes from its bookkeeping year and
  // the months stay as created.
  void opensOnTheOnlySet() {
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("测试账套"));
    QCOMPARE(m_w->lblBeginYM->objectName(), QStringLiteral("lblJzYM"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.4;记账年月:2025.7]"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("1"));
    QCOMPARE(m_w->edtM2->text(), QStringLiteral("5"));
    QCOMPARE(m_w->chkItem[7]->text(), QStringLiteral("借方金额区间"));
  }

  // The order labels follow the ticks; a band choice renames item 7;
  // 条件清空 resets the conditions only.
  void tickOrderAndClear() {
    tick({5, 1, 7});
    QCOMPARE(m_w->lblOrder[5]->text(), QStringLiteral("1"));
    QCOMPARE(m_w->lblOrder[1]->text(), QStringLiteral("2"));
    QCOMPARE(m_w->lblOrder[7]->text(), QStringLiteral("3"));
    Click(m_w->chkItem[5]);
    QCOMPARE(m_w->lblOrder[5]->text(), QString());
    QCOMPARE(m_w->lblOrder[1]->text(), QStringLiteral("1"));
    QCOMPARE(m_w->lblOrder[7]->text(), QStringLiteral("2"));
    Click(m_w->rdoGrpNum->button(5));
    QCOMPARE(m_w->chkItem[7]->text(), QStringLiteral("贷方金额区间"));
    TypeInto(m_w->edtDJ[3], QStringLiteral("9"));
    Click(m_w->btnClear);
    QCOMPARE(m_w->chkItem[7]->text(), QStringLiteral("借方金额区间"));
    QVERIFY(!m_w->chkItem[1]->isChecked() && m_w->lblOrder[1]->text().isEmpty());
    QCOMPARE(m_w->edtDJ[1]->text(), QStringLiteral("5000"));
    QCOMPARE(m_w->edtDJ[3]->text(), QString());
  }

  // A refusal runs nothing and keeps the last result.
  void refusals() {
    confirm(QStringLiteral("4"), QStringLiteral("6"));
    const QStringList before = shown();
    tick({1, 2, 3, 4, 5, 6});
    answers().clear();
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("勾选项目不能超过 5 个！"));
    QCOMPARE(shown(), before);
    Click(m_w->chkItem[6]);
    Click(m_w->chkItem[2]);
    Click(m_w->chkItem[7]);
    TypeInto(m_w->edtDJ[2], QStringLiteral("0"));
    TypeInto(m_w->edtDJ[3], QStringLiteral("100"));
    Click(m_w->btnConfirm);
    QCOMPARE(answers().last(), QStringLiteral("数值区间有误：应从小到大、中间不能为空！"));
    // Letters never reach a bound.
    TypeInto(m_w->edtDJ[4], QStringLiteral("1a"));
    QCOMPARE(m_w->edtDJ[4]->text(), QStringLiteral("1"));
    // A span without lines.
    Click(m_w->btnClear);
    Click(m_w->chkItem[1]);
    confirm(QStringLiteral("1"), QStringLiteral("3"));
    QCOMPARE(answers().last(), QStringLiteral("2025年1月～3月没有数据"));
    QCOMPARE(g()->rowCount(), 2);
  }

  void plainGrids_data() {
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<bool>("level1");
    QTest::addColumn<QString>("m1");
    QTest::addColumn<QString>("m2");
    QTest::addColumn<QString>("file");
    QTest::newRow("all lines") << QList<int>{} << true << "4"
                               << "6"
                               << "all_2025_4_6.csv";
    QTest::newRow("month and level-1 account") << QList<int>{1, 5} << true << "4"
                                               << "5"
                                               << "month_account1_2025_4_5.csv";
    QTest::newRow("debit amount bands and item") << QList<int>{7, 6} << false << "4"
                                                 << "6"
                                                 << "band_item_2025_4_6.csv";
  }
  void plainGrids() {
    QFETCH(QList<int>, items);
    QFETCH(bool, level1);
    QFETCH(QString, m1);
    QFETCH(QString, m2);
    QFETCH(QString, file);
    tick(items);
    if (!level1) Click(m_w->chkItem5_1j);
    TypeInto(m_w->edtDJ[1], QStringLiteral("20"));
    TypeInto(m_w->edtDJ[2], QStringLiteral("100"));
    confirm(m1, m2);
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCOMPARE(shown(), ExpectedAnalysis(QStringLiteral("summary/") + file));
  }

  // Months as column groups; 借方单价 hides the price columns of every
  // group, and comes back at 120.
  void crossed() {
    tick({5, 1});
    Click(m_w->chkLastAsCol);
    confirm(QStringLiteral("4"), QStringLiteral("6"));
    QVERIFY(m_w->Crossed());
    QCOMPARE(m_w->FirstValueCol(), 3);
    QCOMPARE(shown(), ExpectedAnalysis(QStringLiteral("summary/cross_account1_month_2025_4_6.csv")));
    QCOMPARE(g()->fixedRows(), 3);
    Click(m_w->chkJfDJ);
    for (int s = 0; s < 4; ++s) QVERIFY(g()->colWidth(3 + 6 * s + 1) <= 0);
    Click(m_w->chkJfDJ);
    QCOMPARE(g()->colWidth(4), 120);
    Click(m_w->chkLockLeft);
    QCOMPARE(g()->fixedCols(), 3);
    // No drill-down behind a row.
    answers().clear();
    DoubleClickCell(g(), 4, 5);
    QVERIFY(answers().shown().isEmpty());
  }

  // The dialog hides the ticked columns; a hidden column stays hidden when
  // its entry is left unticked; the export leaves hidden columns out.
  void hiddenColumnsAndExport() {
    tick({1, 5});
    confirm(QStringLiteral("4"), QStringLiteral("5"));
    Click(m_w->chkJfDJ);  // 借方平均单价, column 7
    QVERIFY(g()->colWidth(7) <= 0);
    onModal<TfrmScGridColHide>(this, [](TfrmScGridColHide* d) {
      QCOMPARE(d->chkLstColNO->count(), 10);
      QCOMPARE(d->chkLstColNO->item(6)->text(), QStringLiteral("第7列 (已隐藏，不会导出)"));
      d->chkLstColNO->item(1)->setCheckState(Qt::Checked);  // 科目代码
      Click(d->btnConfirm);
    });
    Click(m_w->btnGridColHide);
    QVERIFY(g()->colWidth(2) <= 0);
    QVERIFY(g()->colWidth(7) <= 0);

    QTemporaryDir out;
    answers().answerPath(out.path());
    Click(m_w->btnToXLS);
    const QString file = out.filePath(QStringLiteral("测试账套_凭证万能汇总统计表.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(answers().shown().join(u'\n')));
    KeepForCheck(file);
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* ws = book.activeSheet();
    // Grid row r in sheet row r + 1; the shown columns from sheet column 2.
    QCOMPARE(ws->valueText(1, 3), QStringLiteral("月"));
    QCOMPARE(ws->valueText(1, 4), QStringLiteral("会计科目"));
    QCOMPARE(ws->valueText(1, 7), QStringLiteral("借方金额"));
    QCOMPARE(ws->valueText(11, 4), QStringLiteral("银行存款"));
    QCOMPARE(ws->valueText(11, 7), QStringLiteral("221"));
    QCOMPARE(ws->valueText(13, 3), QStringLiteral("合计"));
    QCOMPARE(ws->valueText(13, 7), QStringLiteral("1036.5"));
    QCOMPARE(ws->valueText(13, 10), QStringLiteral("691"));
  }

  // A set whose file is missing is named so, and 确定 then does nothing.
  void missingDatabase() {
    m_w.reset();
    QVERIFY(
        AddLedgerBooksSet(QStringLiteral("丢失账套"), QStringLiteral("cw99.mdb"), QStringLiteral("default")));
    answers().clear();
    m_w = std::make_unique<TfrmScTotal>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("丢失账套"));
    QCOMPARE(answers().last(), QStringLiteral("账套所对应的数据库不存在!"));
    answers().clear();
    Click(m_w->btnConfirm);
    QVERIFY(answers().shown().isEmpty());
  }
};

QTEST_MAIN(TstScTotal)
#include "tst_sctotal.moc"
