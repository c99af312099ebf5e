// The account allocation: shares by the targets' size, equal shares and a
// typed basis, each landing the rounding rest on the last target so that
// every source is allocated to the cent; the window opened from voucher
// entry's menu, whose lines go after the lines already typed.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/widgets/RadioGroup.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/FillAidFixture.h"
#include "vouchers/PzSrFillAids.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/widgets/MyPzSr_kmfp.h"

using namespace fillaids;
using namespace fillaidtest;
using Kmfp = TfrmPzSr_kmfp;

namespace {

void clickRadio(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  settle();
}

int sourceRow(Kmfp* d, const char* code) {
  return rowOf(d->StringGrid1, Kmfp::ColKjdm, QString::fromLatin1(code));
}
int targetRow(Kmfp* d, const char* code) {
  return rowOf(d->StringGrid2, Kmfp::ColKjdm, QString::fromLatin1(code));
}

QStringList allocated(Kmfp* d, const QList<const char*>& codes) {
  QStringList out;
  for (const char* c : codes) out << d->StringGrid2->cell(Kmfp::ColJe2, targetRow(d, c));
  return out;
}

const QString kDone =
    QString::fromUtf8("分配完毕！请见下方表格的[分配后金额]列\r\r如果没错，可点击 [填入凭证]");

}  // namespace

class TstKmfp : public QObject {
  Q_OBJECT

  LedgerFixture m_fx;

 private Q_SLOTS:
  void initTestCase() {
    ScriptedResponder r;
    QVERIFY(m_fx.make());
    OperatorName = QStringLiteral("x");
  }
  void init() {
    QVERIFY(m_fx.restore());
    OperatorRights.clear();
  }
  void cleanupTestCase() { m_fx.release(); }

  // ---------------------------------------------------------- widget-free

  void allocation_data() {
    QTest::addColumn<QList<double>>("sources");
    QTest::addColumn<QList<double>>("bases");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("shares");
    const int size = int(AllocMethod::BySize), equal = int(AllocMethod::Equal),
              manual = int(AllocMethod::Manual);
    QTest::newRow("by size thirds") << QList<double>{100} << QList<double>{1, 1, 1} << size << true
                                    << QStringList{"33.33", "33.33", "33.34"};
    QTest::newRow("by uneven size") << QList<double>{1000} << QList<double>{300, 200, 100} << size << true
                                    << QStringList{"500", "333.33", "166.67"};
    QTest::newRow("equal thirds") << QList<double>{100} << QList<double>{5, 7, 9} << equal << true
                                  << QStringList{"33.33", "33.33", "33.34"};
    QTest::newRow("equal one target")
        << QList<double>{100} << QList<double>{0} << equal << true << QStringList{"100"};
    QTest::newRow("equal sevenths") << QList<double>{10} << QList<double>(7, 0) << equal << true
                                    << QStringList{"1.43", "1.43", "1.43", "1.43", "1.43", "1.43", "1.42"};
    QTest::newRow("typed basis") << QList<double>{100} << QList<double>{2, 1} << manual << true
                                 << QStringList{"66.67", "33.33"};
    QTest::newRow("two sources add") << QList<double>{100, 50} << QList<double>{1, 1, 1} << size << true
                                     << QStringList{"50", "50", "50"};
    QTest::newRow("negative source") << QList<double>{-100} << QList<double>{1, 1, 1} << size << true
                                     << QStringList{"-33.33", "-33.33", "-33.34"};
    QTest::newRow("cents") << QList<double>{0.1} << QList<double>{1, 1, 1} << size << true
                           << QStringList{"0.03", "0.03", "0.04"};
    QTest::newRow("large amounts") << QList<double>{9876543.21} << QList<double>{3, 3, 3} << size << true
                                   << QStringList{"3292181.07", "3292181.07", "3292181.07"};
    QTest::newRow("bases cancel") << QList<double>{100} << QList<double>{5, -5} << size << false
                                  << QStringList{"0", "0"};
    QTest::newRow("typed basis all zero")
        << QList<double>{100} << QList<double>{0, 0} << manual << false << QStringList{"0", "0"};
    QTest::newRow("zero source skipped")
        << QList<double>{0} << QList<double>{0, 0} << size << true << QStringList{"0", "0"};
  }
  void allocation() {
    QFETCH(QList<double>, sources);
    QFETCH(QList<double>, bases);
    QFETCH(int, method);
    QFETCH(bool, ok);
    QFETCH(QStringList, shares);
    QList<qlonglong> cents;
    QCOMPARE(Allocate(sources, bases, AllocMethod(method), &cents), ok);
    QStringList texts;
    qlonglong total = 0;
    for (qlonglong c : cents) texts << CentsText(c), total += c;
    QCOMPARE(texts, shares);
    if (ok) {
      qlonglong expected = 0;
      for (double src : sources) expected += qRound64(src * 100);
      QCOMPARE(total, expected);
    }
  }

  // 月初余额 takes the month's movements back from the month-end balance.
  void monthOpening() {
    const QStringList kinds = FigureKindCaptions(true);
    QCOMPARE(kinds.size(), 11);
    QCOMPARE(kinds.last(), s("月初余额"));
    FigureRow credit;
    credit.kjfx = QStringLiteral("1");
    credit.jeYE = 500;
    credit.jfjeYJ = 100;
    credit.dfjeYJ = 300;
    QCOMPARE(FigureOf(credit, 10).amount, 300.0);
    FigureRow debit = credit;
    debit.kjfx = QStringLiteral("0");
    QCOMPARE(FigureOf(debit, 10).amount, 700.0);
  }

  void names() {
    QCOMPARE(FirstNamePart(s("销售费用 职工薪酬")), s("销售费用 "));
    QCOMPARE(FirstNamePart(s("库存现金")), s("库存现金"));
    QCOMPARE(AllocationEntryText(s("管理费用 工资"), s("库存现金")), s("科目分配(管理费用 →库存现金)"));
    QVERIFY(RowMatchesSearch(QStringLiteral("5601001"), s("销售费用"), QString(), QStringLiteral(" 5601 ")));
    QVERIFY(RowMatchesSearch(QStringLiteral("1122"), s("应收账款"), s("甲公司"), s("甲")));
    QVERIFY(
        RowMatchesSearch(QStringLiteral("1122"), QStringLiteral("Bank"), QString(), QStringLiteral("bANK")));
    QVERIFY(!RowMatchesSearch(QStringLiteral("1122"), s("应收账款"), s("甲公司"), s("乙")));
    QVERIFY(RowMatchesSearch(QStringLiteral("1122"), s("应收账款"), s("甲公司"), QStringLiteral("  ")));
    for (QChar c : QStringLiteral("0123456789-.")) QVERIFY(BasisKeyAllowed(c));
    for (QChar c : QStringLiteral("A+*/ e")) QVERIFY(!BasisKeyAllowed(c));
  }

  // ---------------------------------------------------------- the window

  // By size over three equal targets, transferred out on the credit side:
  // the targets come first as debits, after the line already typed.
  void allocateBySizeAndFill() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    typeLine(w, 1, s("原有"), QStringLiteral("1001"), QStringLiteral("5"));
    QStringList shares;
    QString title;
    answerTool<Kmfp>(&w, [&](Kmfp* d) {
      title = d->lblTitle->text();
      QCOMPARE(d->cmbJE_frm->currentText(), s("月末余额"));
      QCOMPARE(d->rdoGrpFX_frm->itemIndex(), 1);
      QCOMPARE(d->rdoGrpMode->itemIndex(), 0);
      doubleClickCell(d->StringGrid1, sourceRow(d, "5602002"), Kmfp::ColKmmc);
      for (const char* c : {"5601001", "5601002", "5601003"})
        doubleClickCell(d->StringGrid2, targetRow(d, c), Kmfp::ColKmmc);
      click(d->btnFp);
      shares = allocated(d, {"5601001", "5601002", "5601003"});
      click(d->btnWrite2PZ);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemAllocate));
    QVERIFY(title.startsWith(s("分配账套(2026.3)　→　●功能：")));
    QCOMPARE(shares, QStringList({"33.33", "33.33", "33.34"}));
    QCOMPARE(r.shown(), QStringList({kDone, s("填入完毕！")}));
    const QString from = FirstNamePart(w.StringGrid1->cell(pzsr::ColKmMc, 5));
    const QString to = FirstNamePart(w.StringGrid1->cell(pzsr::ColKmMc, 2));
    QVERIFY(from.startsWith(s("管理费用")));
    QVERIFY(to.startsWith(s("销售费用")));
    const QString zy = s("科目分配(") + from + s("→") + to + s(")");
    QStringList lines = entryLines(w.StringGrid1);
    for (QString& l : lines)
      l = l.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + l.section(QLatin1Char('|'), 4);
    QCOMPARE(lines,
             QStringList({s("1|原有|5||1001"), "2|" + zy + "|33.33||5601001", "3|" + zy + "|33.33||5601002",
                          "4|" + zy + "|33.34||5601003", "5|" + zy + "|0|100|5602002"}));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColDfDj, 5), QStringLiteral("0"));
    QVERIFY(w.StringGrid1->cell(pzsr::ColJfDj, 2).isEmpty());
    QCOMPARE(w.StringGrid1->cell(pzsr::ColMark, 4), QStringLiteral("*"));
    QCOMPARE(w.StringGrid1->cell(pzsr::ColLb, 4), QStringLiteral("5"));
    QVERIFY(w.Modified);
    QCOMPARE(w.StringGrid1->currentRow(), w.StringGrid1->rowCount() - 1);
    w.Modified = false;
    w.close();
  }

  // Equal shares with the sources transferred out on the debit side: the
  // sources first as debits; two sources add up in each target.
  void equalSharesDebitOut() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QStringList shares;
    answerTool<Kmfp>(&w, [&](Kmfp* d) {
      clickRadio(d->rdoGrpMode->button(1));
      QVERIFY(!d->cmbJE_to->isVisible());
      clickRadio(d->rdoGrpFX_frm->button(0));
      doubleClickCell(d->StringGrid1, sourceRow(d, "5602002"), Kmfp::ColKmmc);
      doubleClickCell(d->StringGrid1, sourceRow(d, "2001"), Kmfp::ColKmmc);
      for (const char* c : {"5601001", "5601002", "5601003"})
        doubleClickCell(d->StringGrid2, targetRow(d, c), Kmfp::ColKmmc);
      click(d->btnFp);
      shares = allocated(d, {"5601001", "5601002", "5601003"});
      click(d->btnWrite2PZ);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemAllocate));
    QCOMPARE(shares, QStringList({"400", "400", "400"}));
    QStringList lines = entryLines(w.StringGrid1);
    for (QString& l : lines) l = l.section(QLatin1Char('|'), 4);
    QCOMPARE(lines,
             QStringList({"1100||2001", "100||5602002", "|400|5601001", "|400|5601002", "0|400|5601003"}));
    w.Modified = false;
    w.close();
  }

  // The typed basis: refused on a row not picked, missing on a picked one,
  // then 2 : 1.
  void typedBasis() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QStringList shares;
    QString label;
    answerTool<Kmfp>(&w, [&](Kmfp* d) {
      clickRadio(d->rdoGrpMode->button(2));
      QVERIFY(d->lblManual->isVisible());
      QCOMPARE(d->StringGrid2->colWidth(Kmfp::ColBasis), 100);
      StringGrid* g = d->StringGrid2;
      const int a = targetRow(d, "5601001"), b = targetRow(d, "5601002");
      label = g->cell(Kmfp::ColNo, b);
      typeIntoCell(g, a, Kmfp::ColBasis, QStringLiteral("2"));
      QVERIFY(g->cell(Kmfp::ColBasis, a).isEmpty());
      doubleClickCell(d->StringGrid1, sourceRow(d, "5602002"), Kmfp::ColKmmc);
      doubleClickCell(g, a, Kmfp::ColKmmc);
      doubleClickCell(g, b, Kmfp::ColKmmc);
      typeIntoCell(g, a, Kmfp::ColBasis, QStringLiteral("2x.0"));
      click(d->btnFp);
      typeIntoCell(g, b, Kmfp::ColBasis, QStringLiteral("1"));
      click(d->btnFp);
      shares = allocated(d, {"5601001", "5601002"});
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemAllocate));
    QCOMPARE(shares, QStringList({"66.67", "33.33"}));
    QCOMPARE(r.shown(),
             QStringList({s("请先选中该行[双击该行]，才能录入！"),
                          s("你选择了手工录入分配依据，就应该在下方表格的[录入]列录入！\r\r请见：第行号为") +
                              label + s("的行"),
                          kDone}));
    w.close();
  }

  // The checks in order, and targets whose amounts of the chosen kind add up
  // to 0.
  void refusals() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QString afterZero;
    answerTool<Kmfp>(&w, [&](Kmfp* d) {
      click(d->btnFp);
      doubleClickCell(d->StringGrid1, sourceRow(d, "5602002"), Kmfp::ColKmmc);
      click(d->btnFp);
      QVERIFY(chooseByKeys(d->cmbJE_to, s("本月借方")));
      doubleClickCell(d->StringGrid2, targetRow(d, "2001"), Kmfp::ColKmmc);
      click(d->btnWrite2PZ);
      click(d->btnFp);
      afterZero = d->StringGrid2->cell(Kmfp::ColJe2, targetRow(d, "2001"));
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemAllocate));
    QCOMPARE(r.shown(),
             QStringList(
                 {s("没有选中任何待分配科目！\r\r注：可以对上方表格进行双击，以选中待分配的科目"),
                  s("没有选中任何目标科目！\r\r注：可以对下方表格进行双击，以选中要分配到哪些科目去"),
                  s("下方表格中，已选中的行，其 [分配后金额] 列均为空！\r\r请先点击 [分配] 按钮进行分配。"),
                  s("目标科目合计为0，无法分配！")}));
    QCOMPARE(afterZero, QStringLiteral("0"));
    QCOMPARE(entryLines(w.StringGrid1), QStringList({"1||||0|0|"}));
    w.close();
  }

  // The search box filters both grids; a figure title sorts by value.
  void searchAndSort() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QStringList shown1, shown2, sorted;
    answerTool<Kmfp>(&w, [&](Kmfp* d) {
      d->edtSearch->setFocus();
      QTest::keyClicks(d->edtSearch, QStringLiteral("5601"));
      settle();
      for (int row = 1; row < d->StringGrid1->rowCount(); ++row) {
        if (!d->StringGrid1->isRowHidden(row)) shown1 << d->StringGrid1->cell(Kmfp::ColKjdm, row);
        if (!d->StringGrid2->isRowHidden(row)) shown2 << d->StringGrid2->cell(Kmfp::ColKjdm, row);
      }
      d->edtSearch->clear();
      settle();
      clickCell(d->StringGrid1, 0, Kmfp::ColJe);
      for (int row = 1; row < d->StringGrid1->rowCount(); ++row)
        sorted << d->StringGrid1->cell(Kmfp::ColJe, row);
      click(d->btnClose);
    });
    QVERIFY(pickShortcut(w, pzsr::ItemAllocate));
    QCOMPARE(shown1, QStringList({"5601001", "5601002", "5601003"}));
    QCOMPARE(shown2, shown1);
    QCOMPARE(sorted, QStringList({"-200", "1", "1", "1", "42", "100", "400", "1100", "1290"}));
    w.close();
  }
};

QTEST_MAIN(TstKmfp)
#include "tst_kmfp.moc"
