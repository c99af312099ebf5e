// The calculator: line results and total, rounding of what it sends, its
// typing filter and help lines, and the window driven by keys into each of
// its targets (the voucher grid, the line dialog's two fields, the caller's
// own target and none).

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/AmountText.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/CalcLines.h"
#include "shell/MyCalc.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kSendError = s("输入区的输入有误，导致计算结果有误，无法送数，请检查！");

QWidget* focused() { return QApplication::focusWidget(); }

// Keys as a user types them, each to whatever holds the focus.
void typeText(const QString& text) {
  for (const QChar ch : text) QTest::keyClick(focused(), ch.toLatin1());
}
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(focused(), key, mods);
}

// Lines typed one after the other, each ended by Enter.
void typeLines(const QStringList& lines) {
  for (const QString& line : lines) {
    typeText(line);
    press(Qt::Key_Return);
  }
}

QStringList column(const StringGrid* g, int col) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) out << g->cell(col, r);
  return out;
}

// The voucher entry's line grid as far as the calculator sees it: 25
// columns, two lines, the handler and the changed flag recorded.
struct VoucherGrid {
  QWidget window;
  StringGrid* grid = new StringGrid(&window);
  struct Call {
    int col, row;
    QString value, debitThen, creditThen;
  };
  QList<Call> calls;
  bool modified = false;
  VoucherGrid() {
    grid->setObjectName(s("StringGrid1"));
    grid->setColumnCount(25);
    grid->setRowCount(3);
    for (int r = 1; r <= 2; ++r) {
      grid->setRowTexts(
          r, {QString::number(r), s("摘要"), s("银行存款"), QString(), s("80"), s("50"), s("1002"), s("2"),
              s("0"), s("0"), s("0"), QString(), QString(), s("4"), s("20"), s("2"), s("25")});
    }
    CalcPzSr.StringGrid1 = grid;
    CalcPzSr.SetEditText = [this](int col, int row, const QString& value) {
      calls.append({col, row, value, grid->cell(4, row), grid->cell(5, row)});
    };
    CalcPzSr.SetModified = [this] { modified = true; };
  }
  ~VoucherGrid() { CalcPzSr = {}; }
};

// The line dialog's quantity and amount.
struct LineDialog {
  QWidget window;
  QLineEdit* edtSL = new QLineEdit(s("3"), &window);
  QLineEdit* edtJE = new QLineEdit(s("60"), &window);
  LineDialog() { CalcPzSr2 = {edtSL, edtJE}; }
  ~LineDialog() { CalcPzSr2 = {}; }
};

}  // namespace

class TstCalc : public QObject {
  Q_OBJECT

  ScriptedResponder m_responder;

  // The window that opens the calculator and owns it.
  QWidget m_caller;

  // The calculator made once, shown for a target as its callers do (a fresh
  // start empties its texts; a caller of target 9 clears CalcSent), and
  // active with the focus in row 1. The caller is active before each
  // showing, as it is when the user presses "=".
  TfrmCalc* open(int target, bool fresh = true) {
    if (!frmCalc) frmCalc = new TfrmCalc(&m_caller);
    m_caller.activateWindow();
    if (!QTest::qWaitForWindowActive(&m_caller)) qWarning("caller not active");
    CalcTarget = target;
    CalcSent = false;
    if (fresh) frmCalc->btnClearClick();
    frmCalc->show();
    if (!QTest::qWaitForWindowActive(frmCalc)) qWarning("calculator not active");
    if (!QTest::qWaitFor([] { return frmCalc->StringGrid1->hasFocus(); })) qWarning("grid without focus");
    return frmCalc;
  }

 private Q_SLOTS:
  void initTestCase() {
    m_caller.setObjectName(s("caller"));
    m_caller.resize(800, 600);
    m_caller.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_caller));
  }
  void cleanup() {
    if (frmCalc) frmCalc->hide();
    CalcPzSr = {};
    CalcPzSr2 = {};
    m_responder.clear();
  }

  // --- what it computes -------------------------------------------------

  void lines_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("error");
    QTest::newRow("the help's example") << QStringList{"5", "-2", "-2+1", "(600-10*2)*0.01"}
                                        << QStringList{"5", "-2", "-1", "5.8"} << s("7.8") << false;
    QTest::newRow("trailing operator dropped") << QStringList{"12*"} << QStringList{"12"} << s("12") << false;
    QTest::newRow("trailing minus dropped")
        << QStringList{"3", "4-"} << QStringList{"3", "4"} << s("7") << false;
    QTest::newRow("empty lines left out")
        << QStringList{"", "3", " ", "4"} << QStringList{"", "3", "", "4"} << s("7") << false;
    QTest::newRow("lines rounded to 4 decimals, halves away from zero")
        << QStringList{"1/3", "0.00005", "-0.00005"} << QStringList{"0.3333", "0.0001", "-0.0001"}
        << s("0.3333") << false;
    QTest::newRow("sum without binary tail")
        << QStringList{"0.1", "0.2"} << QStringList{"0.1", "0.2"} << s("0.3") << false;
    QTest::newRow("2*-3 refused") << QStringList{"1", "2*-3"} << QStringList{"1", "2*-3"} << s("1+2*-3")
                                  << true;
    QTest::newRow("division by zero refused") << QStringList{"5/0"} << QStringList{"5/0"} << s("5/0") << true;
    // Each line is refused; joined they would add up.
    QTest::newRow("refused lines that add up")
        << QStringList{"(1", "2)"} << QStringList{"(1", "2)"} << s("3") << true;
    QTest::newRow("no lines") << QStringList{"", ""} << QStringList{"", ""} << QString() << false;
  }
  void lines() {
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, results);
    QFETCH(QString, total);
    QFETCH(bool, error);
    const CalcSheet sheet = CalculateLines(inputs);
    QCOMPARE(sheet.lineResults, results);
    QCOMPARE(sheet.resultText, total);
    QCOMPARE(!sheet.errorText.isEmpty(), error);
  }

  void refusalReasons() {
    QString error;
    QCOMPARE(CalcLineResult(s("2*-3"), &error), s("2*-3"));
    QCOMPARE(error, s("非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  */  /+  /-  /*"));
    QCOMPARE(CalculateLines({s("(1"), s("2)")}).errorText, s("括号不匹配"));
  }

  // Halves go to the even neighbour, on the decimal value the total shows.
  void roundedTotal_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("sent");
    QTest::newRow("12.345 to cents") << s("12.345") << 2 << s("12.34");
    QTest::newRow("12.355 to cents") << s("12.355") << 2 << s("12.36");
    QTest::newRow("1.005 to cents") << s("1.005") << 2 << s("1");
    QTest::newRow("-2.665 to cents") << s("-2.665") << 2 << s("-2.66");
    QTest::newRow("below a half") << s("0.0049") << 2 << s("0");
    QTest::newRow("tiny negative is 0") << s("-0.001") << 2 << s("0");
    QTest::newRow("4 decimals") << s("2.00005") << 4 << s("2");
    QTest::newRow("4 decimals, odd") << s("2.00015") << 4 << s("2.0002");
    QTest::newRow("plain") << s("7.8") << 2 << s("7.8");
  }
  void roundedTotal() {
    QFETCH(QString, total);
    QFETCH(int, decimals);
    QFETCH(QString, sent);
    QString text;
    QVERIFY(CalcRoundedTotal(total, decimals, &text));
    QCOMPARE(text, sent);
  }
  void roundedTotalNotANumber() {
    QString text;
    QVERIFY(!CalcRoundedTotal(s("1.2.3"), 2, &text));
    QVERIFY(!CalcRoundedTotal(s("1+a"), 2, &text));
    QVERIFY(!CalcRoundedTotal(QString(), 2, &text));
  }

  void typedCharacters_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("refused");
    QTest::newRow("input") << 1 << s("0123456789()*+-./&") << s("aZ =,%[]x（＋５　");
    QTest::newRow("result") << 2 << s("&(.") << s("0159)*+-/a ");
    QTest::newRow("row number") << 0 << QString() << s("1(.");
  }
  void typedCharacters() {
    QFETCH(int, column);
    QFETCH(QString, taken);
    QFETCH(QString, refused);
    for (const QChar ch : taken) QVERIFY2(CalcCharAllowed(column, ch), qPrintable(QString(ch)));
    for (const QChar ch : refused) QVERIFY2(!CalcCharAllowed(column, ch), qPrintable(QString(ch)));
  }

  // --- the window -----------------------------------------------------

  void designed() {
    TfrmCalc* f = open(0);
    QCOMPARE(f->objectName(), s("frmCalc"));
    QVERIFY(f->windowFlags().testFlag(Qt::Tool));
    StringGrid* g = f->findChild<StringGrid*>(s("StringGrid1"));
    QCOMPARE(g, f->StringGrid1);
    QCOMPARE(g->columnCount(), 3);
    QCOMPARE(g->rowTexts(0), QStringList({s("行号"), s("输入区"), s("每行结果区")}));
    QCOMPARE(g->fixedCols(), 1);
    // At least 30 pixels, and wide enough for its heading in the font in use.
    QVERIFY(g->colWidth(0) >= 30);
    QVERIFY(g->colWidth(0) > g->fontMetrics().horizontalAdvance(s("行号")));
    QCOMPARE(g->colWidth(1), 210);
    QCOMPARE(g->colWidth(2), 90);
    QCOMPARE(g->rowHeight(1), 30);
    QCOMPARE(f->findChild<QGroupBox*>(s("pnlSm"))->title(), s("说明区"));
    QCOMPARE(f->findChild<QPlainTextEdit*>(s("mem_sm")), f->mem_sm);
    QCOMPARE(f->findChild<QPushButton*>(s("btnClear"))->text(), s("清空&C"));
    QCOMPARE(f->findChild<QPushButton*>(s("btnSend"))->text(), s("送数&S"));
    QCOMPARE(f->findChild<QLabel*>(s("lblJG"))->text(), s("最终结果："));
    QCOMPARE(f->findChild<QLineEdit*>(s("edtJG")), f->edtJG);
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->currentColumn(), 1);
    QTRY_VERIFY(g->hasFocus());
  }

  void helpAndSendButtonPerTarget_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("sends");
    QTest::newRow("voucher grid") << 0 << true;
    QTest::newRow("quantity") << 1 << true;
    QTest::newRow("amount") << 2 << true;
    QTest::newRow("only calculates") << 3 << false;
    QTest::newRow("other value") << 5 << false;
    QTest::newRow("caller's own") << 9 << true;
  }
  void helpAndSendButtonPerTarget() {
    QFETCH(int, target);
    QFETCH(bool, sends);
    TfrmCalc* f = open(target);
    QStringList help{s("1)最左侧每行可以是一个数字"),
                     s("　也可以是一个四则运算式"),
                     s("　回车或 ↓换行或增加一行"),
                     s("　举例（可以这么输入）："),
                     s("　5"),
                     s("　-2"),
                     s("　-2+1"),
                     s("　(600-10*2)*0.01"),
                     QString(),
                     s("2)ESC　隐去计算器，"),
                     s("　=　　再现计算器。")};
    if (sends)
      help << QString() << s("3)Alt+S、 或") << s("　在最后一行为空时回车，")
           << s("　都可以将最终结果送回来处");
    QCOMPARE(f->mem_sm->toPlainText(), help.join(QLatin1Char('\n')));
    QCOMPARE(f->btnSend->isVisible(), sends);
  }

  // The help's example typed line by line: results and total follow each
  // keystroke; every Enter on a filled last line adds a numbered line.
  void typingLines() {
    TfrmCalc* f = open(9);
    StringGrid* g = f->StringGrid1;
    typeText(s("5"));
    QCOMPARE(f->edtJG->text(), s("5"));
    press(Qt::Key_Return);
    typeText(s("-2"));
    QCOMPARE(g->cell(2, 2), s("-2"));
    QCOMPARE(f->edtJG->text(), s("3"));
    press(Qt::Key_Down);  // Down on a filled last line adds one too
    typeLines({s("-2+1"), s("(600-10*2)*0.01")});
    QCOMPARE(column(g, 0), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(column(g, 1), QStringList({"5", "-2", "-2+1", "(600-10*2)*0.01", ""}));
    QCOMPARE(column(g, 2), QStringList({"5", "-2", "-1", "5.8", ""}));
    QCOMPARE(f->edtJG->text(), s("7.8"));
    QCOMPARE(CalcResultText, s("7.8"));
    QVERIFY(CalcErrorText.isEmpty());
    QCOMPARE(g->currentRow(), 5);
    QVERIFY(f->isVisible());
  }

  // Letters, blanks and "=" never reach a cell; the result column takes
  // nothing that changes its result.
  void typingFilter() {
    TfrmCalc* f = open(9);
    StringGrid* g = f->StringGrid1;
    typeText(s("1a2 =b+x3"));
    QCOMPARE(g->cell(1, 1), s("12+3"));
    QCOMPARE(g->cell(2, 1), s("15"));
    press(Qt::Key_Return);
    typeText(s("2*"));
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    QCOMPARE(g->currentColumn(), 2);
    typeText(s("9-"));
    QCOMPARE(g->cell(2, 1), s("15"));
    QCOMPARE(g->cell(2, 2), s("2"));
    QCOMPARE(f->edtJG->text(), s("17"));
  }

  // Enter on a line above the last moves down; at the end two empty lines
  // are enough: Enter and Down there do nothing.
  void enterAndDownAtTheEnd() {
    TfrmCalc* f = open(9);
    StringGrid* g = f->StringGrid1;
    typeLines({s("5"), s("6")});
    QCOMPARE(g->rowCount(), 4);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(g->currentRow(), 1);
    press(Qt::Key_Return);
    QCOMPARE(g->currentRow(), 2);
    press(Qt::Key_F2);
    press(Qt::Key_Backspace);
    QCOMPARE(g->cell(1, 2), QString());
    QCOMPARE(f->edtJG->text(), s("5"));
    press(Qt::Key_Return);
    QCOMPARE(g->currentRow(), 3);
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->currentRow(), 3);
    QVERIFY(f->isVisible());
    QVERIFY(!CalcSent);
    QVERIFY(m_responder.shown().isEmpty());
  }

  // A refused line: its result shows the normalised input and no way of
  // sending gets past the message.
  void refusedLineBlocksSending() {
    LineDialog dialog;
    TfrmCalc* f = open(2);
    StringGrid* g = f->StringGrid1;
    typeLines({s("4"), s("2*-3")});
    QCOMPARE(g->cell(2, 2), s("2*-3"));
    QVERIFY(!CalcErrorText.isEmpty());
    press(Qt::Key_Return);  // Enter on the empty last line
    press(Qt::Key_S, Qt::AltModifier);
    QTest::mouseClick(f->btnSend, Qt::LeftButton);
    // Alt+S clicks the button, which shows its click before it acts.
    QTRY_COMPARE(m_responder.shown(), QStringList({kSendError, kSendError, kSendError}));
    QVERIFY(f->isVisible());
    QVERIFY(!CalcSent);
    QCOMPARE(dialog.edtJE->text(), s("60"));
  }

  // A total that is no number cannot be sent either.
  void totalNotANumberBlocksSending() {
    LineDialog dialog;
    TfrmCalc* f = open(1);
    typeLines({s("1.2.3")});
    QCOMPARE(f->edtJG->text(), s("1.2.3"));
    press(Qt::Key_Return);
    QCOMPARE(m_responder.shown(), QStringList({kSendError}));
    QVERIFY(!CalcSent);
    QCOMPARE(dialog.edtSL->text(), s("3"));
  }

  // A total the program would not keep to its last place (an amount of
  // 10,000,000,000,000 or more, a quantity of 100,000,000,000 or more) is
  // refused and nothing is written.
  void totalBeyondWhatIsKeptBlocksSending_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("decimals");
    QTest::newRow("voucher amount") << 0 << QStringList{"9999999999999.99", "0.01"} << 2;
    QTest::newRow("line quantity") << 1 << QStringList{"99999999999", "1"} << 4;
    QTest::newRow("line amount") << 2 << QStringList{"9999999999999", "1"} << 2;
  }
  void totalBeyondWhatIsKeptBlocksSending() {
    QFETCH(int, target);
    QFETCH(QStringList, lines);
    QFETCH(int, decimals);
    VoucherGrid voucher;
    voucher.grid->setCurrentCell(2, 4);
    const QStringList line = voucher.grid->rowTexts(2);
    LineDialog dialog;
    TfrmCalc* f = open(target);
    typeLines(lines);
    press(Qt::Key_Return);
    QCOMPARE(m_responder.shown(),
             QStringList{s("计算结果为非法数值,请检查!\n\n") + AmountLimitNote(decimals)});
    QVERIFY(f->isVisible());
    QVERIFY(!CalcSent);
    QCOMPARE(voucher.grid->rowTexts(2), line);
    QVERIFY(voucher.calls.isEmpty());
    QCOMPARE(dialog.edtSL->text(), s("3"));
    QCOMPARE(dialog.edtJE->text(), s("60"));
  }

  // Target 0: the current amount cell takes the total to cents, the other
  // side with its quantity and price becomes 0, the line is marked, and the
  // handler runs after all that.
  void sendsToVoucherGrid_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QList<int>>("zeroed");
    QTest::newRow("debit") << 4 << QList<int>{5, 15, 16};
    QTest::newRow("credit") << 5 << QList<int>{4, 13, 14};
  }
  void sendsToVoucherGrid() {
    QFETCH(int, col);
    QFETCH(QList<int>, zeroed);
    VoucherGrid voucher;
    voucher.grid->setCurrentCell(2, col);
    const QStringList otherLine = voucher.grid->rowTexts(1);
    QStringList expected = voucher.grid->rowTexts(2);
    TfrmCalc* f = open(0);
    typeLines({s("12"), s("0.345")});
    press(Qt::Key_Return);  // Enter on the empty last line sends
    QVERIFY(!f->isVisible());
    QVERIFY(CalcSent);
    expected[col] = s("12.34");
    for (const int c : zeroed) expected[c] = s("0");
    expected[19] = s("*");
    QCOMPARE(voucher.grid->rowTexts(2), expected);
    QCOMPARE(voucher.grid->rowTexts(1), otherLine);
    QCOMPARE(voucher.calls.size(), 1);
    QCOMPARE(voucher.calls[0].col, col);
    QCOMPARE(voucher.calls[0].row, 2);
    QCOMPARE(voucher.calls[0].value, s("12.34"));
    QCOMPARE(col == 4 ? voucher.calls[0].creditThen : voucher.calls[0].debitThen, s("0"));
    QVERIFY(voucher.modified);
    QVERIFY(m_responder.shown().isEmpty());
  }

  // Targets 1 and 2: the quantity to 4 decimals, the amount to cents, each
  // into its own field only; Alt+S sends as Enter does.
  void sendsToLineDialog_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("quantity") << 1 << QStringList{"2.5", "0.00005"} << s("2.5001") << s("60");
    QTest::newRow("amount, half to even") << 2 << QStringList{"1", "0.005"} << s("3") << s("1");
    QTest::newRow("amount") << 2 << QStringList{"(600-10*2)*0.01", "2"} << s("3") << s("7.8");
  }
  void sendsToLineDialog() {
    QFETCH(int, target);
    QFETCH(QStringList, lines);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    LineDialog dialog;
    TfrmCalc* f = open(target);
    typeLines(lines);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!f->isVisible());
    QVERIFY(CalcSent);
    QCOMPARE(dialog.edtSL->text(), quantity);
    QCOMPARE(dialog.edtJE->text(), amount);
  }

  // Target 3 has no send button, yet Enter on the empty last line and Alt+S
  // end the calculation without writing anywhere; so does target 9, whose
  // caller copies edtJG itself.
  void endsWithoutWriting_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("altS");
    QTest::newRow("only calculates, Enter") << 3 << false;
    QTest::newRow("only calculates, Alt+S") << 3 << true;
    QTest::newRow("caller's own, Enter") << 9 << false;
    QTest::newRow("caller's own, Alt+S") << 9 << true;
  }
  void endsWithoutWriting() {
    QFETCH(int, target);
    QFETCH(bool, altS);
    VoucherGrid voucher;
    voucher.grid->setCurrentCell(1, 4);
    LineDialog dialog;
    const QStringList before = voucher.grid->rowTexts(1);
    TfrmCalc* f = open(target);
    typeLines({s("2"), s("3*4")});
    if (altS)
      press(Qt::Key_S, Qt::AltModifier);
    else
      press(Qt::Key_Return);
    QTRY_VERIFY(!f->isVisible());
    QVERIFY(CalcSent);
    QCOMPARE(f->edtJG->text(), s("14"));
    QCOMPARE(voucher.grid->rowTexts(1), before);
    QVERIFY(voucher.calls.isEmpty());
    QVERIFY(!voucher.modified);
    QCOMPARE(dialog.edtSL->text(), s("3"));
    QCOMPARE(dialog.edtJE->text(), s("60"));
  }

  // Escape hides without sending; the lines wait for the next use.
  void escapeKeepsLines() {
    VoucherGrid voucher;
    voucher.grid->setCurrentCell(1, 4);
    const QStringList before = voucher.grid->rowTexts(1);
    TfrmCalc* f = open(0);
    typeLines({s("7")});
    typeText(s("8"));  // still being typed
    CalcSent = true;
    press(Qt::Key_Escape);
    QVERIFY(!f->isVisible());
    QVERIFY(!CalcSent);
    QCOMPARE(voucher.grid->rowTexts(1), before);
    QVERIFY(voucher.calls.isEmpty());

    QCOMPARE(open(0, false), f);
    QCOMPARE(column(f->StringGrid1, 1), QStringList({"7", "8"}));
    QCOMPARE(f->edtJG->text(), s("15"));
    QCOMPARE(f->StringGrid1->currentRow(), 1);
  }

  void clearing() {
    TfrmCalc* f = open(9);
    typeLines({s("1"), s("2*-3"), s("4")});
    QTest::keyClick(focused(), Qt::Key_C, Qt::AltModifier);
    StringGrid* g = f->StringGrid1;
    QTRY_COMPARE(g->rowCount(), 2);
    QCOMPARE(g->rowTexts(1), QStringList({"1", "", ""}));
    QVERIFY(f->edtJG->text().isEmpty());
    QVERIFY(CalcResultText.isEmpty());
    QVERIFY(CalcErrorText.isEmpty());
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->currentColumn(), 1);
    QTRY_VERIFY(g->hasFocus());
    typeText(s("6"));
    QCOMPARE(f->edtJG->text(), s("6"));
  }
};

QTEST_MAIN(TstCalc)
#include "tst_calc.moc"
