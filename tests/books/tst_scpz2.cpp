// The voucher list driven as a user drives it, on a set spanning a year end:
// months typed across the year end, typed text found as it stands, a refused
// amount, reversed months, the voucher and the ledger behind a line (the
// ledger at the line's own month), a failed query leaving an empty list
// rather than the last one, the print settings preset from the fields, the
// account and item pickers filling their fields, and the list exported and
// read back.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "books/ScPz2Rows.h"
#include "books/print/MyPrintSet2.h"
#include "books/widgets/MyScPz2.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspPz.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

// Each test slot starts from a freshly built set and a new window made in init, and cleanup
// destroys the window before the set is dropped, so no test sees another's data, date or window
// state.
class TstScPz2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScPz2> m_w;
  // Row 0 of this grid holds the column titles: the export check finds 行号 in the sheet cell that
  // grid cell (0,0) lands on. That is why listed starts from row 1.
  StringGrid* g() { return m_w->StringGrid1; }

  // "year.month.pzh kjdm" of the listed lines.
  QStringList listed() {
    QStringList out;
    for (int r = 1; r < g()->rowCount(); ++r) {
      // Rows with no year are skipped. The blank row left under the titles after a failed query is
      // one of these (two rows in the grid, nothing listed).
      if (g()->cell(VlYear, r).isEmpty()) continue;
      out << g()->cell(VlYear, r) + QLatin1Char('.') + g()->cell(VlMonth, r) + QLatin1Char('.') +
                 g()->cell(VlPzh, r) + QLatin1Char(' ') + g()->cell(VlKjdm, r);
    }
    return out;
  }
  // The end fields are typed after the start ones. Typing a start year or month copies it into the
  // matching end field (see acrossTheYearEnd), so typing in the other order would let the copy
  // overwrite the typed end.
  void period(const char* y1, const char* m1, const char* y2, const char* m2) {
    TypeInto(m_w->edtY1, QString::fromLatin1(y1));
    TypeInto(m_w->edtM1, QString::fromLatin1(m1));
    TypeInto(m_w->edtY2, QString::fromLatin1(y2));
    TypeInto(m_w->edtM2, QString::fromLatin1(m2));
  }
  void query() {
    // Cleared before the click, so that shown() and last() afterwards hold only what this query
    // said.
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnQuery, Qt::LeftButton);
    // Lets the work posted by the click run before the test reads the grid or the tabs.
    QCoreApplication::processEvents();
  }
  // Keys into a picker's search box, without leaving it.
  static void keys(QLineEdit* e, const QString& text) {
    for (const QChar c : text) {
      // Only characters below 0x80 can go as key clicks. Others, such as Chinese, are delivered as
      // an input method commit, the way an input method would enter them.
      if (c.unicode() < 0x80) {
        QTest::keyClick(e, c.toLatin1());
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(e, &commit);
      }
    }
  }
  // Opens a picker with its button and answers it: typed, then Enter, or
  // Escape when typed is empty.
  template <typename Picker>
  void pick(QPushButton* button, const QString& typed) {
    // Set only by the handler, so the QVERIFY at the end fails if the picker never opened as a
    // modal window.
    bool shown = false;
    // The handler is registered before the click, because the modal picker is expected to appear
    // while the click is still being handled.
    onModal<Picker>(m_w.get(), [&](Picker* p) {
      shown = true;
      // The template keyword is needed because the type of p depends on Picker.
      auto* input = p->template findChild<QLineEdit*>(QStringLiteral("txtInput"));
      QVERIFY(input);
      if (typed.isEmpty()) {
        // Escape cancels the picker; the pickers test expects this to empty the field.
        QTest::keyClick(input, Qt::Key_Escape);
        return;
      }
      keys(input, typed);
      QTest::keyClick(input, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(shown);
  }

 private Q_SLOTS:
  // The date is pinned so that nothing the window derives from today depends on when the test
  // runs. Cleanup undoes it with a null date.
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

  // The window opens on the only set with both years at 2025, although the pinned date is in 2026.
  // The second voucher-number column is at zero width, and the conditions tab is current.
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
    // Typed after the copy has happened, these give the period 2024.12 to 2025.1.
    TypeInto(m_w->edtY2, QStringLiteral("2025"));
    TypeInto(m_w->edtM2, QStringLiteral("1"));
    query();
    // An empty message list means the query ran; it then brings the list tab into view.
    QCOMPARE(m_set->responder().shown(), QStringList());
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet2);
    // Lines come ordered by year, month and voucher number, across the year end. January's voucher
    // 0 is listed too.
    QCOMPARE(listed(), (QStringList{"2024.12.1 1405", "2024.12.1 2202", "2024.12.2 660202", "2024.12.2 1001",
                                    "2024.12.5 1122", "2024.12.5 6001", "2025.1.0 6001", "2025.1.0 1001",
                                    "2025.1.1 660201", "2025.1.1 1001", "2025.1.2 1122", "2025.1.2 6001"}));
    // Column 0 carries the line number: row 12 is the last of the twelve lines and shows 12.
    QCOMPARE(g()->cell(0, 12), QStringLiteral("12"));
    QVERIFY(g()->isVisible());
    QVERIFY(m_w->Panel4->text().isEmpty());
  }

  void typedConditions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The percent sign is matched as a character, not as a wildcard: only the one line whose entry
    // text holds it (报销差旅费_50%折扣) is found. The single quote below is likewise taken as text.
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
    // A credit-from amount keeps the lines whose credit is at least 1000.
    QTest::newRow("credit from") << "edtDF1"
                                 << "1000" << QStringList{"2024.11.2 1122", "2024.12.5 6001"};
  }
  void typedConditions() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    period("2024", "11", "2025", "2");
    // The data row names the field by its object name.
    TypeInto(m_w->findChild<QLineEdit*>(field), text);
    query();
    QCOMPARE(m_set->responder().shown(), QStringList());
    QCOMPARE(listed(), lines);
  }

  void refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A lone minus, and a sign followed by a point, are refused as amounts. The matching message
    // is shown, and the conditions tab stays current.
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
    // Six presses of Enter from the start year reach the entry text.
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
    // An end month before the start month is refused before anything is listed.
    period("2025", "2", "2024", "12");
    query();
    QCOMPARE(m_set->responder().shown(), QStringList{QStringLiteral("输入的终止年月不能早于起始年月！")});
    QCOMPARE(m_w->PageControl1->currentWidget(), m_w->TabSheet1);
  }

  // A query that cannot run leaves an empty list in sight, not the last one.
  void failedQueryEmptiesTheList() {
    // The single month 2024.11 holds four lines.
    period("2024", "11", "2024", "11");
    query();
    QCOMPARE(listed().size(), 4);
    {
      // Dropping the table in its own scope closes the connection before the next query. That
      // query then cannot run.
      DbConnection c;
      QVERIFY(OpenDbConnection(c, db()));
      c->execute(QStringLiteral("DROP TABLE fzkmGL"));
      CloseDbConnection(c, true);
    }
    // The conditions tab is made current again, as a user would leave it before querying.
    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    query();
    QCOMPARE(m_set->responder().shown().size(), 1);
    QCOMPARE(listed(), QStringList());
    // Two rows remain: the title row and one empty row.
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
    // The second display option makes a double-click open the ledger instead of the voucher.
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
    // Only one line is listed, and double-clicking it opens nothing and shows no message.
    QCOMPARE(listed().size(), 1);
    DoubleClickCell(g(), 1, VlZy);
    QCOMPARE(m_set->responder().shown(), QStringList());
  }

  // The pickers put the chosen name into their field, and the list finds
  // the lines by it; a cancelled picker empties its field.
  void pickers_data() {
    QTest::addColumn<bool>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("lines");
    const QStringList all{"2024.11.1 1001", "2024.11.1 100201", "2024.11.2 100201", "2024.11.2 1122"};
    QTest::newRow("account by its code")
        << false << "100201"
        << "银行存款  工行" << QStringList{"2024.11.1 100201", "2024.11.2 100201"};
    QTest::newRow("account cancelled") << false << ""
                                       << "" << all;
    QTest::newRow("item by its name") << true << "甲"
                                      << "甲公司" << QStringList{"2024.11.2 1122"};
    QTest::newRow("item cancelled") << true << ""
                                    << "" << all;
  }
  void pickers() {
    QFETCH(bool, item);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QStringList, lines);
    period("2024", "11", "2024", "11");
    QLineEdit* edit = item ? m_w->edtFZ : m_w->edtKM;
    // Filling the field with 旧 first makes visible whether a cancelled picker empties it or leaves
    // the old text.
    TypeInto(edit, QStringLiteral("旧"));
    // The item picker is TfrmSelect2, the account picker TfrmSelectKm2.
    if (item)
      pick<TfrmSelect2>(m_w->btnFZ, typed);
    else
      pick<TfrmSelectKm2>(m_w->btnKM, typed);
    QCOMPARE(edit->text(), field);
    query();
    QCOMPARE(m_set->responder().shown(), QStringList());
    QCOMPARE(listed(), lines);
  }

  // The exported workbook holds the list's cells as the grid shows them;
  // a list of one line is not exported.
  void exportReadBack() {
    // Two months, ten lines, plus the title row make the eleven rows checked below.
    period("2024", "11", "2024", "12");
    query();
    QTemporaryDir out;
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")));
    const QString file =
        out.filePath(VoucherListExportName(QStringLiteral("测试账套"), "2024", "11", "2024", "12"));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    const sheets::Worksheet* s = book.activeSheet();
    QCOMPARE(s->valueText(1, 2), QStringLiteral("行号"));
    QCOMPARE(g()->rowCount(), 11);
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c = 0; c < g()->columnCount(); ++c) QCOMPARE(s->valueText(r + 1, c + 2), g()->cell(c, r));
    // Sheet row 8 is grid row 7, whose entry text keeps its percent sign as typed.
    QCOMPARE(s->valueText(8, 2 + VlZy), QStringLiteral("报销差旅费_50%折扣"));
    QCOMPARE(s->valueText(7, 2 + VlKjkmMc), QStringLiteral("应付账款"));

    m_w->PageControl1->setCurrentWidget(m_w->TabSheet1);
    // The percent filter leaves one line. The export is refused with a message, and nothing is
    // written to the chosen folder.
    TypeInto(m_w->edtZY, QStringLiteral("%"));
    query();
    QCOMPARE(listed().size(), 1);
    QTemporaryDir other;
    m_set->responder().answerPath(other.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(),
             QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！"));
    QVERIFY(QDir(other.path()).isEmpty());
  }

  void printSettingsPreset() {
    period("2024", "12", "2024", "12");
    // The print settings open preset with the start year and month and the typed voucher range, 2
    // to 5.
    TypeInto(m_w->edtPzh1, QStringLiteral("2"));
    TypeInto(m_w->edtPzh2, QStringLiteral("5"));
    QStringList fields;
    onModal<TfrmPrintSet2>(m_w.get(), [&](TfrmPrintSet2* s) {
      fields << s->edtY->text() << s->edtM->text() << s->edtPzh1->text() << s->edtPzh2->text();
      s->close();
    });
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(fields, (QStringList{"2024", "12", "2", "5"}));
    // The click also leaves the set's unit name in VoucherPrintUnitName.
    QCOMPARE(VoucherPrintUnitName, QStringLiteral("澄川市测试公司"));
  }
};

QTEST_MAIN(TstScPz2)
#include "tst_scpz2.moc"
