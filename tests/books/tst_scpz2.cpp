// The voucher list driven as a user drives it, on a set spanning a year end:
// months typed across the year end, typed text found as it stands, a refused
// amount, reversed months, the voucher and the ledger behind a line (the
// ledger at the line's own month), a failed query leaving an empty list
// rather than the last one, and the print settings preset from the fields.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "books/MyScPz2.h"
#include "books/ScPz2Rows.h"
#include "books/print/MyPrintSet2.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

class TstScPz2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScPz2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  // "year.month.pzh kjdm" of the listed lines.
  QStringList listed() {
    QStringList out;
    for (int r = 1; r < g()->rowCount(); ++r) {
      if (g()->cell(VlYear, r).isEmpty()) continue;
      out << g()->cell(VlYear, r) + QLatin1Char('.') + g()->cell(VlMonth, r) + QLatin1Char('.') +
                 g()->cell(VlPzh, r) + QLatin1Char(' ') + g()->cell(VlKjdm, r);
    }
    return out;
  }
  void period(const char* y1, const char* m1, const char* y2, const char* m2) {
    TypeInto(m_w->edtY1, QString::fromLatin1(y1));
    TypeInto(m_w->edtM1, QString::fromLatin1(m1));
    TypeInto(m_w->edtY2, QString::fromLatin1(y2));
    TypeInto(m_w->edtM2, QString::fromLatin1(m2));
  }
  void query() {
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnQuery, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"voucherlists.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScPz2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void chosenSet() {
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("测试账套"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtY2->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.4;记账年月:2025.7]"));
    QVERIFY(!m_w->rdoGrpZfkjzd->isVisible());
    QCOMPARE(g()->colWidth(VlPzh2), 0);
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
  }

  // The start year and month are copied into the end fields as they are typed.
  void acrossTheYearEnd() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    QCOMPARE(m_w->edtY2->text(), QStringLiteral("2024"));
    TypeInto(m_w->edtM1, QStringLiteral("12"));
    QCOMPARE(m_w->edtM2->text(), QStringLiteral("12"));
    TypeInto(m_w->edtY2, QStringLiteral("2025"));
    TypeInto(m_w->edtM2, QStringLiteral("1"));
    query();
    QCOMPARE(m_set->responder().shown(), QStringList());
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    QCOMPARE(listed(), (QStringList{"2024.12.1 1405", "2024.12.1 2202", "2024.12.2 660202", "2024.12.2 1001",
                                    "2024.12.5 1122", "2024.12.5 6001", "2025.1.0 6001", "2025.1.0 1001",
                                    "2025.1.1 660201", "2025.1.1 1001", "2025.1.2 1122", "2025.1.2 6001"}));
    QCOMPARE(g()->cell(0, 12), QStringLiteral("12"));
    QVERIFY(g()->isVisible());
    QVERIFY(m_w->Panel4->text().isEmpty());
  }

  void typedConditions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("percent sign") << "edtZY"
                                  << "%" << QStringList{"2024.12.2 660202"};
    QTest::newRow("single quote") << "edtZY"
                                  << "王'" << QStringList{"2025.1.1 660201"};
    QTest::newRow("account name") << "edtKM"
                                  << "工行"
                                  << QStringList{"2024.11.1 100201", "2024.11.2 100201", "2025.2.1 100201"};
    QTest::newRow("item name") << "edtFZ"
                               << "乙公司" << QStringList{"2024.12.5 1122"};
    QTest::newRow("first voucher number") << "edtPzh1"
                                          << "5" << QStringList{"2024.12.5 1122", "2024.12.5 6001"};
    QTest::newRow("credit from") << "edtDF1"
                                 << "1000" << QStringList{"2024.11.2 1122", "2024.12.5 6001"};
  }
  void typedConditions() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    period("2024", "11", "2025", "2");
    TypeInto(m_w->findChild<QLineEdit*>(field), text);
    query();
    QCOMPARE(m_set->responder().shown(), QStringList());
    QCOMPARE(listed(), lines);
  }

  void refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("lone minus as a debit") << "edtJF1"
                                           << "-"
                                           << "起止借方金额为非法数值,请检查!";
    QTest::newRow("sign and point as a credit") << "edtDF2"
                                                << "-."
                                                << "起止贷方金额为非法数值,请检查!";
  }
  void refusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    period("2024", "11", "2025", "2");
    TypeInto(m_w->findChild<QLineEdit*>(field), text);
    query();
    QCOMPARE(m_set->responder().shown(), QStringList{message});
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
  }

  // Enter walks the period and number fields down to the entry text, Up
  // walks back; the amounts have a chain of their own that Up leaves for the
  // entry text.
  void enterChains() {
    m_w->edtY1->setFocus();
    QCoreApplication::processEvents();
    QStringList walked;
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"edtM1", "edtY2", "edtM2", "edtPzh1", "edtPzh2", "edtZY"}));
    m_w->edtDF2->setFocus();
    QCoreApplication::processEvents();
    walked.clear();
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"edtDF1", "edtJF2", "edtJF1", "edtZY"}));
  }

  void reversedMonths() {
    period("2025", "2", "2024", "12");
    query();
    QCOMPARE(m_set->responder().shown(), QStringList{QStringLiteral("输入的终止年月不能早于起始年月！")});
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
  }

  // A query that cannot run leaves an empty list in sight, not the last one.
  void failedQueryEmptiesTheList() {
    period("2024", "11", "2024", "11");
    query();
    QCOMPARE(listed().size(), 4);
    {
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      c->dropQuery(QStringLiteral("A5"));
      CloseDbConnection(c, true);
    }
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    query();
    QCOMPARE(m_set->responder().shown().size(), 1);
    QCOMPARE(listed(), QStringList());
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(g()->isVisible());
    QVERIFY(m_w->Panel4->text().isEmpty());
  }

  void voucherBehindALine() {
    period("2024", "12", "2025", "1");
    query();
    QString shown;
    onModal<TfrmDspPz>(m_w.get(), [&](TfrmDspPz* v) {
      shown = DspPzYear + QLatin1Char('/') + DspPzMonth + QLatin1Char('/') + DspPzVoucherNo;
      v->close();
    });
    DoubleClickCell(g(), 9, VlZy);
    QCOMPARE(shown, QStringLiteral("2025/1/1"));
  }

  // The ledger opens at the line's own year and month, not the query's start.
  void ledgerAtTheLinesMonth() {
    period("2024", "12", "2025", "1");
    query();
    QTest::mouseClick(m_w->rdoGrpDsp->button(1), Qt::LeftButton);
    QString shown;
    onModal<TfrmDspMxAndFz>(m_w.get(), [&](TfrmDspMxAndFz* v) {
      shown = DspMxYear + QLatin1Char('/') + DspMxMonth + QLatin1Char('/') + DspMxAccountCode +
              QLatin1Char('/') + QString::number(DspMxKind) + QLatin1Char('/') + DspMxAuxId;
      v->close();
    });
    DoubleClickCell(g(), 11, VlKjkmMc);
    QCOMPARE(shown, QStringLiteral("2025/1/1122/2/1"));
  }

  void singleLineOpensNothing() {
    TypeInto(m_w->edtZY, QStringLiteral("%"));
    period("2024", "11", "2025", "2");
    query();
    QCOMPARE(listed().size(), 1);
    DoubleClickCell(g(), 1, VlZy);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  void printSettingsPreset() {
    period("2024", "12", "2024", "12");
    TypeInto(m_w->edtPzh1, QStringLiteral("2"));
    TypeInto(m_w->edtPzh2, QStringLiteral("5"));
    QStringList fields;
    onModal<TfrmPrintSet2>(m_w.get(), [&](TfrmPrintSet2* s) {
      fields << s->edtY->text() << s->edtM->text() << s->edtPzh1->text() << s->edtPzh2->text();
      s->close();
    });
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(fields, (QStringList{"2024", "12", "2", "5"}));
    QCOMPARE(VoucherPrintUnitName, QStringLiteral("澄川市测试公司"));
  }
};

QTEST_MAIN(TstScPz2)
#include "tst_scpz2.moc"
