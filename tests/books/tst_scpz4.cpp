// The voucher statistics driven as a user drives them, on a set spanning a
// year end: each statistic chosen by its button after the year is typed and
// the set clicked, the budget columns of a set under other rules hidden, the
// voucher behind a row, the message of an empty statistic, the refused end
// month, and a statistic exported and read back.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "books/widgets/MyScPz4.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

// Each test slot starts from a freshly built set and a new statistics window made in init. Cleanup
// destroys the window before dropping the set and unpins the date.
class TstScPz4 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScPz4> m_w;
  // Row 0 holds the column titles. Columns 3 and on hold what the chosen statistic shows, and
  // hidden ones are at zero width.
  StringGrid* g() { return m_w->StringGrid1; }

  // The shown columns of the data rows from the year on, joined by "|".
  void clickSet() { ClickEntry(m_w->lstZT, 0); }
  // Statistics are numbered from 1, and rdoXM is indexed from 0. The click lands eight pixels in
  // from the left at mid height, on the indicator, because a radio button accepts clicks only on
  // its indicator and label.
  void choose(int stat) {
    QRadioButton* b = m_w->rdoXM[stat - 1];
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    // Lets the statistic be rebuilt before the grid is read.
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"voucherlists.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScPz4>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen at the start, for the current year: no vouchers.
  void startsOnTheOnlySet() {
    QCOMPARE(m_w->lstZT->currentRow(), 0);
    QVERIFY(m_w->Panel3->text().startsWith(QStringLiteral("测试账套(启用年月：2025.4；记账年月：2025.7)")));
    QCOMPARE(m_w->Panel4->text(), QStringLiteral("没有满足条件的记录！"));
  }

  void statistics_data() {
    QTest::addColumn<int>("stat");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("m1");
    QTest::addColumn<QString>("m2");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows");
    // Counts per month, as maximum number then number of vouchers. December 2024 has numbers 1, 2
    // and 5, so its maximum of 5 exceeds its count of 3.
    QTest::newRow("counts") << 1 << "2024"
                            << "11"
                            << "12" << QStringList{"最大凭证号", "凭证总张数"}
                            << QStringList{"2024|11|2|2", "2024|12|5|3"};
    QTest::newRow("numbers") << 2 << "2024"
                             << "12"
                             << "12" << QStringList{"凭证号", "分录行数"}
                             << QStringList{"2024|12|1|2", "2024|12|2|2", "2024|12|5|2"};
    // The two rows match the two lines of voucher 0 in January 2025.
    QTest::newRow("illegal numbers") << 3 << "2025"
                                     << "1"
                                     << "2" << QStringList{"凭证号"} << QStringList{"2025|1|0", "2025|1|0"};
    QTest::newRow("month sums") << 4 << "2025"
                                << "1"
                                << "2" << QStringList{"借方总计", "贷方总计"}
                                << QStringList{"2025|1|355.5|355.49", "2025|2|500|500"};
    // January debits 355.5 against credits 355.49, so only January is unbalanced; February's 500
    // against 500 is dropped.
    QTest::newRow("unbalanced months")
        << 5 << "2025"
        << "1"
        << "2" << QStringList{"借方总计", "贷方总计"} << QStringList{"2025|1|355.5|355.49"};
    QTest::newRow("voucher sums") << 6 << "2025"
                                  << "1"
                                  << "1" << QStringList{"凭证号", "借方总计", "贷方总计"}
                                  << QStringList{"2025|1|0|10|10", "2025|1|1|45.5|45.5",
                                                 "2025|1|2|300|299.99"};
    // Voucher 2 debits 300 against 299.99 credits and is the only unbalanced one. Vouchers 0 and 1
    // balance.
    QTest::newRow("unbalanced vouchers")
        << 7 << "2025"
        << "1"
        << "2" << QStringList{"凭证号", "借方总计", "贷方总计"} << QStringList{"2025|1|2|300|299.99"};
  }
  void statistics() {
    QFETCH(int, stat);
    QFETCH(QString, year);
    QFETCH(QString, m1);
    QFETCH(QString, m2);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    TypeInto(m_w->edtY1, year);
    TypeInto(m_w->edtM1, m1);
    TypeInto(m_w->edtM2, m2);
    clickSet();
    choose(stat);
    QStringList shownTitles;
    // Titles are read from row 0 for the columns with a nonzero width only.
    for (int c = 3; c < g()->columnCount(); ++c)
      if (g()->colWidth(c) > 0) shownTitles << g()->cell(c, 0);
    QCOMPARE(shownTitles, titles);
    QCOMPARE(ShownRows(g()), rows);
    QVERIFY(m_w->Panel4->text().isEmpty());
  }

  void noRecords() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    clickSet();
    // No month of 2024 is unbalanced, so the grid is empty and the no-records message shows.
    choose(5);
    QCOMPARE(ShownRows(g()), QStringList());
    QCOMPARE(m_w->Panel4->text(), QStringLiteral("没有满足条件的记录！"));
  }

  void voucherOfARow() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    clickSet();
    choose(2);
    QString shown;
    onModal<TfrmDspPz>(m_w.get(), [&](TfrmDspPz* v) {
      shown = DspPzYear + QLatin1Char('/') + DspPzMonth + QLatin1Char('/') + DspPzVoucherNo;
      v->close();
    });
    // For 2024 the numbers statistic has five rows: 11.1, 11.2, 12.1, 12.2 and 12.5. Row 5
    // therefore opens voucher 2024/12/5.
    DoubleClickCell(g(), 5, 3);
    QCOMPARE(shown, QStringLiteral("2024/12/5"));
    // The counts name no voucher.
    choose(1);
    m_set->responder().clear();
    DoubleClickCell(g(), 1, 3);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  // The shown statistic goes out as the grid holds it, under a name without
  // blanks; a statistic of one row does not.
  void exportReadBack() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    clickSet();
    choose(2);
    QTemporaryDir out;
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")));
    sheets::Workbook book;
    // The name is built from the set name and the year, with months 1 to 12.
    QVERIFY(book.open(out.filePath(QStringLiteral("测试账套_凭证相关信息_2024年1月至12月.xlsx"))));
    const sheets::Worksheet* s = book.activeSheet();
    // Six rows: the title row and five voucher rows.
    QCOMPARE(g()->rowCount(), 6);
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c = 0; c < g()->columnCount(); ++c) QCOMPARE(s->valueText(r + 1, c + 2), g()->cell(c, r));
    // Sheet row 6, column 5 is grid cell (3, 5), the number of the last voucher.
    QCOMPARE(s->valueText(6, 5), QStringLiteral("5"));

    TypeInto(m_w->edtY1, QStringLiteral("2025"));
    clickSet();
    choose(5);
    // One unbalanced month gives a single row. Unlike the voucher list, its export writes no file
    // and shows no message.
    QCOMPARE(ShownRows(g()).size(), 1);
    QTemporaryDir other;
    m_set->responder().clear();
    m_set->responder().answerPath(other.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().shown(), QStringList());
    QVERIFY(QDir(other.path()).isEmpty());
  }

  void endMonthBelowStart() {
    TypeInto(m_w->edtM1, QStringLiteral("6"));
    m_set->responder().clear();
    TypeInto(m_w->edtM2, QStringLiteral("3"));
    // An end month of 3 below the start month of 6 is refused as soon as it is typed. The message
    // names the allowed range of 6 to 12, and focus goes to the start month field.
    QCOMPARE(m_set->responder().shown(), QStringList{QStringLiteral("[终止月]越界，应在：[6]与[12]之间！")});
    QCOMPARE(QApplication::focusWidget(), m_w->edtM1);
  }
};

QTEST_MAIN(TstScPz4)
#include "tst_scpz4.moc"
