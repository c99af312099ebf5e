// The ledger drill-down on a small set: the general, detail and item
// ledgers with their carried-forward rows, lines, month and cumulative
// totals and running balance; the month's row selected; the totals alone
// with the month balances; the quantity columns; a change of year by typing
// and a refused short year; a double click on a total and on a line; the
// export.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/OnModal.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Columns 1 to 9 of each row (year to balance), joined by "|".
QStringList gridRows(StringGrid* g, int lastCol = 9) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c = 1; c <= lastCol; ++c) cells << g->cell(c, r);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// What a real double click delivers: press, release, double click.
void doubleClickCell(StringGrid* g, int row, int col) {
  g->scrollTo(g->model()->index(row, col));
  const QPoint centre = g->visualRect(g->model()->index(row, col)).center();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

class TstDspMxAndFz : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"chart.sql", "budget.sql", "drilldown.sql"})); }
  void cleanupTestCase() { dropSet(); }

  // Rows in the query's order with the running balance on carried-forward
  // rows and lines; the first row of the asked month is the current cell,
  // in the entry text's column, and shows.
  void ledgers_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::newRow("general ledger of an account and its sub-accounts")
        << 0 << "1002"
        << "3" << 9 << QStringList{s("2025|1||||上年结转|||2700"),    s("2025|1|6|1|1|提现||100|2600"),
                                   s("2025|1||||月    计||100|"),     s("2025|1||||累    计||100|"),
                                   s("2025|3|1|1|0|购汇|71|71|2600"), s("2025|3||||月    计|71|71|"),
                                   s("2025|3||||累    计|71|171|"),   s("2025|4|2|1|0|发票||10|2590"),
                                   s("2025|4|3|2|0|流水||5|2585"),    s("2025|4||||月    计||15|"),
                                   s("2025|4||||累    计|71|186|")}
        << 5;
    QTest::newRow("detail ledger")
        << 1 << "1001"
        << "2" << 9 << QStringList{s("2025|1||||上年结转|||500"),      s("2025|1|6|1|1|提现|100||600"),
                                   s("2025|1||||月    计|100||"),      s("2025|1||||累    计|100||"),
                                   s("2025|2|15|2|0|收款|40||640"),    s("2025|2||||月    计|40||"),
                                   s("2025|2||||累    计|140||"),      s("2025|3|20|2|0|销售|20||660"),
                                   s("2025|3||||月    计|20||"),       s("2025|3||||累    计|160||"),
                                   s("2025|4|2|1|0|发票|10||670"),     s("2025|4|3|2|0|流水|5||675"),
                                   s("2025|4|8|3|3|拨款|20.005||695"), s("2025|4||||月    计|35||"),
                                   s("2025|4||||累    计|195||")}
        << 5;
    // Quantities and prices beside the amounts, each on its side.
    QTest::newRow("item ledger with quantities")
        << 2 << "1405"
        << "3" << 15 << QStringList{s("2025|1||||上年结转|||100|||||10|10"),
                                    s("2025|1||||累    计|||||||||"),
                                    s("2025|2|3|1|2|购商品|30||130|3|10|||13|10"),
                                    s("2025|2||||月    计|30|||3|10||||"),
                                    s("2025|2||||累    计|30|||3|10||||"),
                                    s("2025|3|20|2|0|销售||20|110|||1.5|13.3333|11.5|9.5652"),
                                    s("2025|3||||月    计||20||||1.5|13.3333||"),
                                    s("2025|3||||累    计|30|20||3|10|1.5|13.3333||")}
        << 6;
  }
  void ledgers() {
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, month);
    QFETCH(int, lastCol);
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    drill(kind, code, month, [&](TfrmDspMxAndFz* w) {
      StringGrid* g = w->StringGrid1;
      QCOMPARE(gridRows(g, lastCol), rows);
      QCOMPARE(g->cell(0, rows.size()), QString::number(rows.size()));
      QCOMPARE(g->currentRow(), selected);
      QCOMPARE(g->currentColumn(), 6);
      QVERIFY(g->viewport()->rect().contains(g->visualRect(g->model()->index(selected, 6))));
      QCOMPARE(w->edtY->text(), QStringLiteral("2025"));
    });
  }

  // Only the totals: the lines go and each month total shows the balance
  // the month ended with; unticked, the lines come back.
  void totalsOnly() {
    drill(1, QStringLiteral("1001"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      StringGrid* g = w->StringGrid1;
      const QStringList all = gridRows(g);
      QTest::mouseClick(w->chkDspYJLJ, Qt::LeftButton, {}, w->chkDspYJLJ->rect().center());
      QVERIFY(w->chkDspYJLJ->isChecked());
      QCOMPARE(gridRows(g), (QStringList{s("2025|1||||上年结转|||500"), s("2025|1||||月    计|100||600"),
                                         s("2025|1||||累    计|100||"), s("2025|2||||月    计|40||640"),
                                         s("2025|2||||累    计|140||"), s("2025|3||||月    计|20||660"),
                                         s("2025|3||||累    计|160||"), s("2025|4||||月    计|35||695"),
                                         s("2025|4||||累    计|195||")}));
      QCOMPARE(g->cell(0, 2), QStringLiteral("2"));
      QTest::mouseClick(w->chkDspYJLJ, Qt::LeftButton, {}, w->chkDspYJLJ->rect().center());
      QCOMPARE(gridRows(g), all);
    });
    // An item ledger filters the same way; its totals keep an empty balance.
    drill(2, QStringLiteral("1405"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      QTest::mouseClick(w->chkDspYJLJ, Qt::LeftButton, {}, w->chkDspYJLJ->rect().center());
      QCOMPARE(gridRows(w->StringGrid1).size(), 6);
      QCOMPARE(w->StringGrid1->cell(9, 3), QString());
      QCOMPARE(w->StringGrid1->cell(6, 3), s("月    计"));
    });
  }

  void quantityColumns() {
    drill(2, QStringLiteral("1405"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      StringGrid* g = w->StringGrid1;
      for (int c = 10; c < 16; ++c) QCOMPARE(g->colWidth(c), 0);
      QCOMPARE(g->cell(10, 0), s("借方数量"));
      QCOMPARE(g->cell(15, 0), s("余额单价"));
      QTest::mouseClick(w->chkDspSLWB, Qt::LeftButton, {}, w->chkDspSLWB->rect().center());
      for (int c = 10; c < 16; ++c) QVERIFY(g->colWidth(c) >= 100);
      QTest::mouseClick(w->chkDspSLWB, Qt::LeftButton, {}, w->chkDspSLWB->rect().center());
      QCOMPARE(g->colWidth(12), 0);
    });
  }

  // Typing a year reloads at once; letters do not get in; an empty year
  // empties the grid and export does nothing with so few rows.
  void yearChange() {
    drill(1, QStringLiteral("1001"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      QTest::mouseClick(w->edtY, Qt::LeftButton);
      QTest::keyClick(w->edtY, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w->edtY, QStringLiteral("20a30"));
      QCOMPARE(w->edtY->text(), QStringLiteral("2030"));
      QCOMPARE(DspMxYear, QStringLiteral("2030"));
      QCOMPARE(w->StringGrid1->rowCount(), 2);
      QCOMPARE(gridRows(w->StringGrid1), QStringList{QStringLiteral("||||||||")});
      m_set->responder().clear();
      QTest::mouseClick(w->btnToExcel, Qt::LeftButton);
      QVERIFY(m_set->responder().requests().isEmpty());
      QTest::keyClick(w->edtY, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w->edtY, QStringLiteral("2025"));
      QCOMPARE(w->StringGrid1->rowCount(), 16);
      // The up-down steps the year and reloads as typing does.
      auto* up = w->findChild<QToolButton*>(QStringLiteral("UpDown1Up"));
      auto* down = w->findChild<QToolButton*>(QStringLiteral("UpDown1Down"));
      QVERIFY(up && down);
      QTest::mouseClick(up, Qt::LeftButton);
      QCOMPARE(w->edtY->text(), QStringLiteral("2026"));
      QCOMPARE(w->StringGrid1->rowCount(), 2);
      QTest::mouseClick(down, Qt::LeftButton);
      QCOMPARE(DspMxYear, QStringLiteral("2025"));
      QCOMPARE(w->StringGrid1->rowCount(), 16);
    });
  }

  // A year of three digits is refused when the edit is left, and the
  // caret stays in it.
  void shortYearRefused() {
    drill(1, QStringLiteral("1001"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      m_set->responder().clear();
      QTest::mouseClick(w->edtY, Qt::LeftButton);
      QTest::keyClick(w->edtY, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w->edtY, QStringLiteral("203"));
      QTest::keyClick(w->edtY, Qt::Key_Tab);
      QCOMPARE(m_set->responder().shown(), QStringList{s("年太短,请检查!")});
      QVERIFY(w->edtY->hasFocus());
    });
  }

  // A double click on a total names the rows that open a voucher; on a line
  // it opens the line's voucher.
  void doubleClick() {
    drill(1, QStringLiteral("1001"), QStringLiteral("2"), [&](TfrmDspMxAndFz* w) {
      StringGrid* g = w->StringGrid1;
      m_set->responder().clear();
      doubleClickCell(g, 3, 6);
      QCOMPARE(m_set->responder().shown(), QStringList{s("双击有凭证号的行，才能显示对应的凭证！")});
      QString set, number, first;
      int lines = 0;
      onModal<TfrmDspPz>(this, [&](TfrmDspPz* v) {
        set = v->lblZtmc->text();
        number = v->lblPzh->text() + v->lblY->text() + v->lblM->text();
        first = v->StringGrid1->cell(1, 1) + v->StringGrid1->cell(2, 1);
        lines = v->StringGrid1->rowCount() - 1;
        QTest::keyClick(v, Qt::Key_Escape);
      });
      doubleClickCell(g, 5, 6);
      QCOMPARE(set, s("账套名称：演示"));
      QCOMPARE(number, s("凭证号：22025年2月"));
      QCOMPARE(first, s("收款库存现金"));
      QCOMPARE(lines, 2);
      QCOMPARE(m_set->responder().shown().size(), 1);
    });
  }

  // The grid goes to a workbook named after the heading and the year,
  // blanks removed, in the folder the user picks.
  void exportGrid() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    drill(1, QStringLiteral("1001"), QStringLiteral("1"), [&](TfrmDspMxAndFz* w) {
      m_set->responder().answerPath(out.path());
      QTest::mouseClick(w->btnToExcel, Qt::LeftButton);
    });
    QVERIFY(QFile::exists(out.filePath(s("1001科目_2025年.xlsx"))));
  }

 private:
  void drill(int kind, const QString& code, const QString& month,
             const std::function<void(TfrmDspMxAndFz*)>& check) {
    DspMxReady = false;
    TfrmDspMxAndFz w;
    w.lblZtmc->setText(s("账套：演示"));
    w.lblKjFzmc->setText(code + s(" 科目"));
    DspMxDbName = db();
    DspMxSetName = s("演示");
    DspMxYear = QStringLiteral("2025");
    DspMxMonth = month;
    DspMxAccountCode = code;
    DspMxAccountName = s("科目");
    DspMxAuxId = kind == 2 ? QStringLiteral("6") : QString();
    DspMxKind = kind;
    DspMxAttribute = kind == 2 ? 4 : 0;
    DspMxCurrencyFlag = 0;
    if (kind == 2) w.chkDspSLWB->show();
    DspMxReady = true;
    bool ran = false;
    onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* shown) {
      shown->activateWindow();
      if (!QTest::qWaitForWindowActive(shown)) qWarning("the ledger is not active");
      check(shown);
      ran = true;
      QTest::keyClick(shown, Qt::Key_Escape);
    });
    w.exec();
    QVERIFY(ran);
  }
};

QTEST_MAIN(TstDspMxAndFz)
#include "tst_dspmxandfz.moc"
