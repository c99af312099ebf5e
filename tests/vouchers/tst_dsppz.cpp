// The voucher view on a small set: its lines in entry order or debit lines
// first, the header texts, the two origin marks, the budget number and the
// colours of budget lines, the totals rounded halves to even, the line
// details a click shows, and a voucher that does not exist.

#include <QLabel>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/OnModal.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Columns 1 to 5 of each line.
QStringList gridLines(StringGrid* g) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c = 1; c <= 5; ++c) cells << g->cell(c, r);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

QColor cellColour(StringGrid* g, int row, int col) {
  const QImage image = g->viewport()->grab().toImage();
  const QRect r = g->visualRect(g->model()->index(row, col));
  return image.pixelColor(r.right() - 3, r.top() + 3);
}

void clickRow(StringGrid* g, int row) {
  const QRect r = g->visualRect(g->model()->index(row, 2));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class TstDspPz : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"chart.sql", "budget.sql", "drilldown.sql"})); }
  void cleanupTestCase() { dropSet(); }
  void cleanup() {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"), "0"));
  }

  void lineOrder_data() {
    QTest::addColumn<QString>("pzOrder");
    QTest::addColumn<QStringList>("lines");
    const QString a = s("赊购|应付账款||0|45.5"), b = s("应收甲|应收账款    甲公司|甲公司|50|0"),
                  c = s("赊购|应付账款||0|30"), d = s("应收乙|应收账款    甲公司|乙公司|25.5|0");
    QTest::newRow("as entered") << "0" << QStringList{a, b, c, d};
    QTest::newRow("debit lines first, by amount") << "1" << QStringList{d, b, c, a};
  }
  void lineOrder() {
    QFETCH(QString, pzOrder);
    QFETCH(QStringList, lines);
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"), pzOrder));
    view("1", "2", [&](TfrmDspPz* w) {
      QCOMPARE(gridLines(w->StringGrid1), lines);
      QCOMPARE(w->StringGrid1->cell(0, 1), QStringLiteral("1"));
      QCOMPARE(w->lblZtmc->text(), s("账套名称：演示"));
      QCOMPARE(w->lblY->text(), s("2025年"));
      QCOMPARE(w->lblM->text(), s("1月"));
      QCOMPARE(w->lblD->text(), s("9日"));
      QCOMPARE(w->lblPzh->text(), s("凭证号：2"));
      QCOMPARE(w->lblPzh2->text(), QString());
      QCOMPARE(w->lblFjs->text(), s("附件数：0"));
      QCOMPARE(w->lblIsAuto->text(), QString());
      QCOMPARE(w->pnlJfHj->text(), QStringLiteral("       75.50"));
      QCOMPARE(w->pnlDfHj->text(), QStringLiteral("       75.50"));
    });
  }

  void origin_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("colour");
    QTest::newRow("imported") << "1" << s("【本笔由税票、流水等生成】") << "color: rgb(0, 0, 225);";
    QTest::newRow("imported and generated") << "2" << s("【本笔由系统自动生成】") << "color: rgb(0, 128, 0);";
    QTest::newRow("typed") << "3" << QString() << QString();
  }
  void origin() {
    QFETCH(QString, number);
    QFETCH(QString, mark);
    QFETCH(QString, colour);
    view("4", number, [&](TfrmDspPz* w) {
      QCOMPARE(w->lblIsAuto->text(), mark);
      if (!mark.isEmpty()) QCOMPARE(w->lblIsAuto->styleSheet(), colour);
    });
  }

  // Budget number 7; the typed budget line on sky blue, the generated one on
  // money green; each running total rounded, 20.005 to 20.00.
  void budgetVoucher() {
    view("4", "3", [&](TfrmDspPz* w) {
      StringGrid* g = w->StringGrid1;
      QCOMPARE(w->lblPzh2->text(), s("[预算号：7]"));
      QCOMPARE(w->lblFjs->text(), s("附件数：3"));
      QCOMPARE(g->cell(2, 3), s("行政支出"));
      QCOMPARE(cellColour(g, 3, 3), QColor(166, 202, 240));
      QCOMPARE(cellColour(g, 4, 3), QColor(192, 220, 192));
      QVERIFY(cellColour(g, 1, 3) != QColor(166, 202, 240) && cellColour(g, 1, 3) != QColor(192, 220, 192));
      QCOMPARE(w->pnlJfHj->text(), QStringLiteral("       40.00"));
      QCOMPARE(w->pnlDfHj->text(), QStringLiteral("       40.00"));
    });
  }

  void lineDetails_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kjdm");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QStringList>("amounts");  // the four quantity labels; empty: hidden
    QTest::addColumn<QStringList>("journal");  // the three journal labels; empty: hidden
    QTest::newRow("goods with quantity")
        << "2"
        << "1" << 1 << "1405" << 4
        << QStringList{s("借方数量：3"), s("借方单价：10"), s("贷方数量：0"), s("贷方单价：0")}
        << QStringList();
    QTest::newRow("foreign-currency item")
        << "3"
        << "1" << 1 << "100202" << 1
        << QStringList{s("借方外币：10"), s("借方汇率：7.1"), s("贷方外币：0"), s("贷方汇率：0")}
        << QStringList();
    QTest::newRow("journal") << "1"
                             << "1" << 1 << "1001" << 2 << QStringList()
                             << QStringList{s("对方单位：丙公司"), s("票据类型：支票"), s("票据号码：0001")};
    QTest::newRow("plain") << "1"
                           << "2" << 1 << "2202" << 0 << QStringList() << QStringList();
  }
  void lineDetails() {
    QFETCH(QString, month);
    QFETCH(QString, number);
    QFETCH(int, row);
    QFETCH(QString, kjdm);
    QFETCH(int, attribute);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, journal);
    view(month, number, [&](TfrmDspPz* w) {
      QVERIFY(w->lblKjdm->isHidden());
      clickRow(w->StringGrid1, row);
      QCOMPARE(w->lblKjdm->text(), s("会计代码：") + kjdm);
      QCOMPARE(w->lblKjsx->text(), s("科目属性：") + AttributeName(attribute, false));
      QVERIFY(!w->lblKjdm->isHidden() && !w->lblKjsx->isHidden());
      QLabel* q[4] = {w->lblJfsl, w->lblJfdj, w->lblDfsl, w->lblDfdj};
      for (int i = 0; i < 4; ++i) {
        QCOMPARE(q[i]->isHidden(), amounts.isEmpty());
        if (!amounts.isEmpty()) QCOMPARE(q[i]->text(), amounts[i]);
      }
      QLabel* j[3] = {w->lblRjz1, w->lblRjz2, w->lblRjz3};
      QCOMPARE(w->lblRjz0->isHidden(), journal.isEmpty());
      for (int i = 0; i < 3; ++i) {
        QCOMPARE(j[i]->isHidden(), journal.isEmpty());
        if (!journal.isEmpty()) QCOMPARE(j[i]->text(), journal[i]);
      }
    });
  }

  void unknownVoucher() {
    view("1", "9", [&](TfrmDspPz* w) {
      QCOMPARE(w->StringGrid1->rowCount(), 2);
      QCOMPARE(gridLines(w->StringGrid1), QStringList{QStringLiteral("||||")});
      // A click on the empty row shows no details.
      clickRow(w->StringGrid1, 1);
      QVERIFY(w->lblKjdm->isHidden());
      QCOMPARE(w->pnlJfHj->text(), QStringLiteral("        0.00"));
      QCOMPARE(w->pnlDfHj->text(), QStringLiteral("        0.00"));
      QCOMPARE(w->lblIsAuto->text(), QString());
    });
  }

 private:
  void view(const QString& month, const QString& number, const std::function<void(TfrmDspPz*)>& check) {
    TfrmDspPz w;
    w.lblZtmc->setText(s("账套名称：演示"));
    DspPzDbName = db();
    DspPzYear = QStringLiteral("2025");
    DspPzMonth = month;
    DspPzVoucherNo = number;
    bool ran = false;
    onModal<TfrmDspPz>(this, [&](TfrmDspPz* shown) {
      check(shown);
      ran = true;
      QTest::keyClick(shown, Qt::Key_Escape);
    });
    w.exec();
    QVERIFY(ran);
  }
};

QTEST_MAIN(TstDspPz)
#include "tst_dsppz.moc"
