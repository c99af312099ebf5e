// The line detail dialog, shown by an entry window as voucher entry shows it
// and driven by keys: the sections by the line's attributes, the moves of
// Enter, Down and Up, the typed-key filters, the recalculation when a field
// is left, the balance note, the price keys, the explanation, the
// counterpart picker, the calculator, and what saving or leaving writes back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyCalc.h"
#include "shell/MySelect2.h"
#include "tests/shell/ItemSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "vouchers/widgets/MyPzSr2.h"

namespace {

// Drives the line detail dialog through keys and clicks as an entry window would, and checks what
// it shows and what it writes back to the LineDetail globals. Each test fills those globals
// through setLine. showDialog then opens the dialog modally with exec() and queues a script with a
// zero-time timer, so the script runs inside the dialog's own event loop and must close the dialog
// itself. init builds a fresh item fixture and resets the remembered unit price and rate. cleanup
// frees the dialog, the shared pickers and the calculator, and fails if the scripted responder
// holds any shown entry.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The line as the entry window hands it over.
struct Line {
  // The default "4" gives the goods layout: only the quantity, price and amount section, with
  // focus starting in edtSL. The data rows also use "14" as goods, "1" for a foreign line and "2"
  // for a journal line.
  QString attribute = QStringLiteral("4");
  // An item attribute of "1" switches the labels and the adjustment caption to the foreign
  // wording. Paired with attribute "2", it also shows the amounts section above the journal
  // section.
  QString itemAttribute = QStringLiteral("0");
  bool credit = false;
  double quantity = 0;
  double price = 0;
  double amount = 0;
  // Goes into the fourth slot of LineDetailBalances and appears in lblBYSLYE with four decimals,
  // so the default 3 reads as 3.0000.
  double before = 3;  // quantity before this voucher
  // 0 is used for a debit-side account and 1 for a credit-side one, as the balanceAfterTheLine
  // rows name them.
  int normalSide = 0;
  // Checks chkQmth when the dialog opens. While it is checked, leaving a field does not
  // recalculate the line.
  bool adjust = false;
};

QWidget* focused() { return QApplication::focusWidget(); }
// Returns "(none)" when nothing has focus, so a failed comparison shows a readable name instead of
// dereferencing null.
QString focusedName() { return focused() ? focused()->objectName() : QStringLiteral("(none)"); }

// If QVERIFY fails, it returns only from press. The calling script carries on, but the test is
// already marked failed.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = focused();
  QVERIFY(w);
  QTest::keyClick(w, key, mods);
}

// The focused widget is read again for every character, so a character that moves the focus sends
// the rest of the text to the new field. Characters are sent as Latin-1 keys, and the tests type
// only ASCII.
void type(const QString& text) {
  for (const QChar c : text) {
    QWidget* w = focused();
    QVERIFY(w);
    QTest::keyClick(w, c.toLatin1());
  }
}

// After a modal window on top closed, the keys go to the dialog again.
void backTo(QWidget* w) {
  // Activating the dialog and waiting until it is really the active window keeps the next key from
  // landing in the closed window or the entry window.
  w->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), w);
}

// The dialog marks a negative balance by the label's WindowText palette colour, so that is the
// colour read here.
QColor textColor(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

}  // namespace

// Each private slot is one test, wrapped by init and cleanup. The dialog lives in the global
// frmPzSr2: it is created by the first showDialog of a test and deleted in cleanup. A single test
// can therefore show the same instance twice.
class TstPzSr2 : public QObject {
  Q_OBJECT

  std::unique_ptr<ItemSetFixture> m_fx;
  // Created in init and required to be empty in cleanup.
  std::unique_ptr<ScriptedResponder> m_said;
  // Parent of the dialog. It is shown once in initTestCase and kept for the whole run, so focus
  // has a window to return to.
  std::unique_ptr<QWidget> m_entry;  // stands for the voucher entry window

  // Sets every LineDetail input the dialog reads: a fixed account, item, period, voucher 5 and row
  // 1. The counterpart and bill fields are cleared so a previous test's results cannot leak in.
  // From the balances list, F5 fetches 2.5 (second value) and F6 fetches 2.75 (fifth), as
  // priceKeys shows.
  void setLine(const Line& l) {
    LineDetailDbName = m_fx->db();
    LineDetailAccountCode = QStringLiteral("1405");
    LineDetailItemId = QStringLiteral("3");
    LineDetailAttribute = l.attribute;
    LineDetailItemAttribute = l.itemAttribute;
    LineDetailCategory = QStringLiteral("1");
    LineDetailNormalSide = l.normalSide;
    LineDetailStartYear = 2026;
    LineDetailStartMonth = 1;
    LineDetailYear = QStringLiteral("2026");
    LineDetailMonth = QStringLiteral("3");
    LineDetailVoucherNo = QStringLiteral("5");
    LineDetailRow = 1;
    LineDetailIsCredit = l.credit;
    LineDetailBalances = {10, 2.5, 25, l.before, 2.75, 8.25};
    LineDetailQuantity = l.quantity;
    LineDetailPrice = l.price;
    LineDetailAmount = l.amount;
    LineDetailAdjust = l.adjust;
    LineDetailCounterpartId = 0;
    LineDetailCounterpartName.clear();
    LineDetailBillType.clear();
    LineDetailBillNo.clear();
  }

  // Shows the dialog as the entry window does and runs the script while it
  // is up; the script closes it.
  int showDialog(const Line& l, const std::function<void(TfrmPzSr2&)>& script) {
    setLine(l);
    // Reuses the instance if it is still alive within the same test, which shownAgain relies on.
    if (!frmPzSr2) frmPzSr2 = new TfrmPzSr2(m_entry.get());
    TfrmPzSr2* f = frmPzSr2;
    f->lblKjmcFzmc->setText(s("库存商品 甲材料"));
    // The zero-time timer only fires once exec() below is running its loop. The script can
    // therefore drive the modal dialog.
    QTimer::singleShot(0, f, [f, script] {
      f->activateWindow();
      QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f));
      script(*f);
      // A script that forgets to close the dialog fails the test. It then rejects the dialog so
      // exec() returns and the run does not hang.
      if (f->isVisible()) {
        QTest::qFail("the dialog is still open", __FILE__, __LINE__);
        f->reject();
      }
    });
    // Returns QDialog::Accepted or QDialog::Rejected, which the writing-back tests compare.
    return f->exec();
  }

 private Q_SLOTS:
  void initTestCase() {
    m_entry = std::make_unique<QWidget>();
    m_entry->resize(800, 600);
    m_entry->show();
    // The entry window must be active before any dialog is shown over it.
    QVERIFY(QTest::qWaitForWindowActive(m_entry.get()));
  }
  void init() {
    // A new fixture per test: class 7 gets two items and class 6 gets one. The counterpart picker
    // must list only the two class-7 names.
    m_fx = std::make_unique<ItemSetFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->addItems(7, {s("北京公司"), s("上海商行")}));
    QVERIFY(m_fx->addItems(6, {s("上海分部")}));
    m_said = std::make_unique<ScriptedResponder>();
    TfrmSelect2::DemoRunning = true;
    // These are the values F7 fetches. save checks which one saving overwrites, and
    // leaveWithoutSaving checks that cancelling keeps 6.9.
    LastUnitPrice = 3.1;
    LastRate = 6.9;
  }
  void cleanup() {
    // Deleting here makes the next test's showDialog build a new dialog.
    delete frmPzSr2.data();
    FreeSharedPickers();
    delete frmCalc.data();
    // Clears the calculator's remembered use so a tape cannot carry over into the next test.
    CalcLastEntryUse = {};
    // Any entry the responder shows is unexpected. The failure message lists the entries joined by
    // "|".
    if (m_said) QVERIFY2(m_said->shown().isEmpty(), qPrintable(m_said->shown().join(u'|')));
    m_said.reset();
    m_fx.reset();
  }

  // --- what is shown -------------------------------------------------

  void sections_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("itemAttribute");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<bool>("amounts");  // Panel1
    QTest::addColumn<bool>("journal");  // Panel2
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("adjustCaption");  // empty: hidden
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("focus");
    // Goods on the debit side: debit labels, the adjustment caption, the quantity-balance note,
    // and focus in edtSL.
    QTest::newRow("goods, debit") << "4"
                                  << "0" << false << true << false
                                  << QStringList{s("借方数量"), s("借方单价"), s("借方金额")}
                                  << s("这是调账处理，允许数量或单价为0　　→　→")
                                  << s("【本笔凭证之前的数量余额为：3.0000】") << "edtSL";
    QTest::newRow("goods 14, credit")
        << "14"
        << "0" << true << true << false << QStringList{s("贷方数量"), s("贷方单价"), s("贷方金额")}
        << s("这是调账处理，允许数量或单价为0　　→　→") << s("【本笔凭证之前的数量余额为：3.0000】")
        << "edtSL";
    QTest::newRow("goods with a foreign item")
        << "4"
        << "1" << false << true << false << QStringList{s("借方数量"), s("借方单价"), s("借方金额")}
        << s("这是调账处理，允许数量或单价为0　　→　→") << s("【本笔凭证之前的数量余额为：3.0000】")
        << "edtSL";
    QTest::newRow("foreign, credit") << "1"
                                     << "1" << true << true << false
                                     << QStringList{s("贷方外币"), s("贷方汇率"), s("贷方金额")}
                                     << s("这是调汇处理，允许外币或汇率为0　　→　→")
                                     << s("【本笔凭证之前的外币余额为：3.0000】") << "edtSL";
    // A plain journal line hides the amounts section and the adjustment box, shows no balance
    // note, and starts focus in the counterpart field edtFzmc2.
    QTest::newRow("journal") << "2"
                             << "0" << false << false << true << QStringList{} << QString() << QString()
                             << "edtFzmc2";
    // A journal line with a foreign item shows both sections, and focus starts in the amounts
    // section.
    QTest::newRow("journal, foreign")
        << "2"
        << "1" << false << true << true << QStringList{s("借方外币"), s("借方汇率"), s("借方金额")}
        << s("这是调汇处理，允许外币或汇率为0　　→　→") << s("【本笔凭证之前的外币余额为：3.0000】")
        << "edtSL";
  }
  void sections() {
    QFETCH(QString, attribute);
    QFETCH(QString, itemAttribute);
    QFETCH(bool, credit);
    QFETCH(bool, amounts);
    QFETCH(bool, journal);
    QFETCH(QStringList, labels);
    QFETCH(QString, adjustCaption);
    QFETCH(QString, balance);
    QFETCH(QString, focus);
    Line l;
    l.attribute = attribute;
    l.itemAttribute = itemAttribute;
    l.credit = credit;
    // An adjustment line, so chkQmth must be checked whenever it is visible.
    l.adjust = true;
    showDialog(l, [&](TfrmPzSr2& f) {
      QCOMPARE(f.windowTitle().endsWith(s("输入凭证的辅助信息")), true);
      QCOMPARE(f.Panel1->isVisible(), amounts);
      QCOMPARE(f.Panel2->isVisible(), journal);
      if (amounts) {
        QCOMPARE((QStringList{f.lblSL->text(), f.lblDJ->text(), f.lblJE->text()}), labels);
        // The price explanation label must hold exactly six lines.
        QCOMPARE(f.lblDJSM->text().count(u'\n'), 5);
      }
      QCOMPARE(f.chkQmth->isVisible(), !adjustCaption.isEmpty());
      if (!adjustCaption.isEmpty()) QCOMPARE(f.chkQmth->text(), adjustCaption);
      QCOMPARE(f.chkQmth->isChecked(), !adjustCaption.isEmpty());  // the line is an adjustment line
      QCOMPARE(f.lblBYSLYE->text(), balance);
      // The balance of 3 is positive, so the note stays black.
      QCOMPARE(textColor(f.lblBYSLYE), QColor(Qt::black));
      QCOMPARE(focusedName(), focus);
      // The buttons follow the last section shown, the journal one below the
      // amounts; the client area ends 10 pixels below the buttons.
      const QWidget* last = journal ? static_cast<QWidget*>(f.Panel2) : f.Panel1;
      QVERIFY(f.Panel3->geometry().top() > last->geometry().bottom());
      if (amounts && journal) QVERIFY(f.Panel2->geometry().top() > f.Panel1->geometry().bottom());
      QCOMPARE(f.height(), f.Panel3->geometry().bottom() + 1 + 10);
      press(Qt::Key_Escape);
    });
  }

  void heightsFollowTheSections() {
    QMap<QString, int> heights;
    // Keys are attribute plus item attribute: "40" is goods, "20" is journal only, "21" is journal
    // with both sections.
    for (const auto& [attribute, item] : {std::pair{"4", "0"}, {"2", "0"}, {"2", "1"}}) {
      Line l;
      l.attribute = QString::fromLatin1(attribute);
      l.itemAttribute = QString::fromLatin1(item);
      showDialog(l, [&](TfrmPzSr2& f) {
        heights[l.attribute + l.itemAttribute] = f.height();
        press(Qt::Key_Escape);
      });
    }
    // Journal only is the shortest, and journal plus amounts is the tallest, since it stacks both
    // panels.
    QVERIFY(heights.value("20") < heights.value("40"));
    QVERIFY(heights.value("40") < heights.value("21"));
  }

  void negativeBalanceShownRed() {
    Line l;
    // With 3 changed to −1.5, the note is already red when the dialog opens, before any field is
    // left.
    l.before = -1.5;
    showDialog(l, [&](TfrmPzSr2& f) {
      QCOMPARE(f.lblBYSLYE->text(), s("【本笔凭证之前的数量余额为：-1.5000】"));
      QCOMPARE(textColor(f.lblBYSLYE), QColor(Qt::red));
      press(Qt::Key_Escape);
    });
  }

  // Selling 5 of 3 in stock turns the note red when the quantity is left;
  // a correction to 3 turns it black again.
  void balanceAfterTheLine_data() {
    QTest::addColumn<int>("normalSide");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("red");
    // A debit-side account credited 5 from 3 gives 3 − 5 = −2, which is red. Crediting 3 in the
    // next row leaves 0, which stays black, so zero is not shown red.
    QTest::newRow("debit account, credit 5") << 0 << true << "5" << true;
    QTest::newRow("debit account, credit 3") << 0 << true << "3" << false;
    QTest::newRow("debit account, debit 5") << 0 << false << "5" << false;
    // On a credit-side account the debit side reduces the balance: 3 − 5 = −2, so it is red. A
    // credit of 5 raises it to 8.
    QTest::newRow("credit account, debit 5") << 1 << false << "5" << true;
    QTest::newRow("credit account, credit 5") << 1 << true << "5" << false;
  }
  void balanceAfterTheLine() {
    QFETCH(int, normalSide);
    QFETCH(bool, credit);
    QFETCH(QString, quantity);
    QFETCH(bool, red);
    Line l;
    l.normalSide = normalSide;
    l.credit = credit;
    showDialog(l, [&](TfrmPzSr2& f) {
      type(quantity);
      // Typing alone does not recalculate the note; only leaving the field does.
      QCOMPARE(textColor(f.lblBYSLYE), QColor(Qt::black));
      press(Qt::Key_Return);
      QCOMPARE(textColor(f.lblBYSLYE), red ? QColor(Qt::red) : QColor(Qt::black));
      // Back in edtSL, the typed 1 is expected to replace the 5. Leaving by Down then gives 3 − 1
      // = 2 on the reducing side, which is black.
      press(Qt::Key_Up);
      type(QStringLiteral("1"));
      press(Qt::Key_Down);
      QCOMPARE(textColor(f.lblBYSLYE), QColor(Qt::black));
      press(Qt::Key_Escape);
    });
  }

  // --- keys ----------------------------------------------------------

  void movement_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("itemAttribute");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("path");  // the focus after each key
    const int enter = Qt::Key_Return, down = Qt::Key_Down, up = Qt::Key_Up;
    // On goods, Enter walks quantity, then price, then amount, and then the save button.
    QTest::newRow("goods, Enter") << "4"
                                  << "0" << QList<int>{enter, enter, enter}
                                  << QStringList{"edtDJ", "edtJE", "btnSave"};
    // Up from the first field stays on edtSL.
    QTest::newRow("goods, Down and Up") << "4"
                                        << "0" << QList<int>{down, down, up, up, up}
                                        << QStringList{"edtDJ", "edtJE", "edtDJ", "edtSL", "edtSL"};
    // On a journal line: counterpart, then bill type combo, then bill number, then save.
    QTest::newRow("journal") << "2"
                             << "0" << QList<int>{enter, enter, enter}
                             << QStringList{"cmbQtxx1", "edtQtxx2", "btnSave"};
    // Enter walks the amounts section first and then the journal section.
    QTest::newRow("journal, foreign")
        << "2"
        << "1" << QList<int>{enter, enter, enter, enter, enter, enter}
        << QStringList{"edtDJ", "edtJE", "edtFzmc2", "cmbQtxx1", "edtQtxx2", "btnSave"};
  }
  void movement() {
    QFETCH(QString, attribute);
    QFETCH(QString, itemAttribute);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, path);
    Line l;
    l.attribute = attribute;
    l.itemAttribute = itemAttribute;
    showDialog(l, [&](TfrmPzSr2& f) {
      QStringList went;
      for (const int k : keys) {
        press(Qt::Key(k));
        went << focusedName();
      }
      QCOMPARE(went, path);
      // Enter only moves focus onto btnSave; it does not press it, so the dialog is still open.
      QVERIFY(f.isVisible());
      press(Qt::Key_Escape);
    });
  }

  void typedKeys_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The letter is dropped, the leading minus is kept, and digits past two decimals are refused:
    // "-1a2.3456" keeps "-12.34".
    QTest::newRow("amount: 2 decimals") << "4"
                                        << "edtJE"
                                        << "-1a2.3456"
                                        << "-12.34";
    QTest::newRow("goods quantity: 4 decimals") << "4"
                                                << "edtSL"
                                                << "1.234567"
                                                << "1.2345";
    // A foreign line's edtSL holds a currency amount, so it takes two decimals, not the four of a
    // goods quantity.
    QTest::newRow("foreign amount: 2 decimals") << "1"
                                                << "edtSL"
                                                << "x1.234"
                                                << "1.23";
    QTest::newRow("price: 4 decimals") << "1"
                                       << "edtDJ"
                                       << "6.912345"
                                       << "6.9123";
    // A second point is refused, so "1.2.5" keeps "1.25".
    QTest::newRow("one point") << "4"
                               << "edtDJ"
                               << "1.2.5"
                               << "1.25";
  }
  void typedKeys() {
    QFETCH(QString, attribute);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Line l;
    l.attribute = attribute;
    // A foreign attribute is paired with a foreign item, matching how the entry window hands such
    // a line over.
    l.itemAttribute = attribute == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    showDialog(l, [&](TfrmPzSr2& f) {
      while (focusedName() != field) press(Qt::Key_Down);
      type(typed);
      QCOMPARE(child<QLineEdit>(&f, qPrintable(field))->text(), kept);
      press(Qt::Key_Escape);
    });
  }

  // Leaving a field works the line out again (the arithmetic itself is
  // tested on its own); the adjustment box stops it.
  void leaving_data() {
    QTest::addColumn<QString>("itemAttribute");
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<QStringList>("start");  // amount, quantity, price
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    // Amount, quantity and price as the fields show them. Leaving the price 2.5 with quantity 3
    // gives the amount 3 × 2.5 = 7.5.
    QTest::newRow("3 x 2.5") << "0" << false << QStringList{"0", "3", "0"} << "edtDJ"
                             << "2.5" << QStringList{"7.5", "3", "2.5"};
    // Leaving the quantity 3 with amount 100 gives the price 100 / 3 = 33.3333, cut to four
    // decimals.
    QTest::newRow("100 / 3") << "0" << false << QStringList{"100", "0", "0"} << "edtSL"
                             << "3" << QStringList{"100", "3", "33.3333"};
    // A typed price of 33.34 leaves the quantity 3 and the amount 100 as they are. A price of 40
    // in the next row recomputes the quantity as 100 / 40 = 2.5.
    QTest::newRow("33.34 kept") << "0" << false << QStringList{"100", "3", "33.3333"} << "edtDJ"
                                << "33.34" << QStringList{"100", "3", "33.34"};
    QTest::newRow("price 40") << "0" << false << QStringList{"100", "3", "33.3333"} << "edtDJ"
                              << "40" << QStringList{"100", "2.5", "40"};
    // Leaving an amount of 100 with quantity 4 gives the price 100 / 4 = 25.
    QTest::newRow("amount left") << "0" << false << QStringList{"0", "4", "0"} << "edtJE"
                                 << "100" << QStringList{"100", "4", "25"};
    // On a foreign line, a rate of 7 on an amount of 700 gives the foreign amount 700 / 7 = 100.
    QTest::newRow("rate 7 on 700") << "1" << false << QStringList{"700", "0", "0"} << "edtDJ"
                                   << "7" << QStringList{"700", "100", "7"};
    // With adjustment on, leaving the quantity 3 keeps price 0 instead of working out 100 / 3.
    QTest::newRow("adjustment") << "0" << true << QStringList{"100", "3", "0"} << "edtSL"
                                << "3" << QStringList{"100", "3", "0"};
  }
  void leaving() {
    QFETCH(QString, itemAttribute);
    QFETCH(bool, adjust);
    QFETCH(QStringList, start);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    Line l;
    l.attribute = itemAttribute == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("4");
    l.itemAttribute = itemAttribute;
    l.amount = start.at(0).toDouble();
    l.quantity = start.at(1).toDouble();
    l.price = start.at(2).toDouble();
    l.adjust = adjust;
    showDialog(l, [&](TfrmPzSr2& f) {
      // Whole numbers are shown without decimals, for example "0" and "100".
      QCOMPARE((QStringList{f.edtJE->text(), f.edtSL->text(), f.edtDJ->text()}), start);
      while (focusedName() != field) press(Qt::Key_Down);
      type(typed);
      // Leaving by Up keeps the other fields as they are until they are left.
      press(field == QLatin1String("edtSL") ? Qt::Key_Down : Qt::Key_Up);
      QCOMPARE((QStringList{f.edtJE->text(), f.edtSL->text(), f.edtDJ->text()}), after);
      press(Qt::Key_Escape);
    });
  }

  void priceKeys_data() {
    QTest::addColumn<QString>("itemAttribute");
    QTest::addColumn<QString>("how");  // a key in the price field or a button
    QTest::addColumn<QString>("price");
    // F5 and F6 fetch balance figures. F7 fetches LastUnitPrice on a goods line and LastRate on a
    // foreign line.
    QTest::newRow("F5") << "0"
                        << "F5"
                        << "2.5";
    QTest::newRow("F6") << "0"
                        << "F6"
                        << "2.75";
    QTest::newRow("F7 unit price") << "0"
                                   << "F7"
                                   << "3.1";
    QTest::newRow("F7 rate") << "1"
                             << "F7"
                             << "6.9";
    QTest::newRow("btnF5") << "0"
                           << "btnF5"
                           << "2.5";
    QTest::newRow("btnF6") << "0"
                           << "btnF6"
                           << "2.75";
    QTest::newRow("btnF7 rate") << "1"
                                << "btnF7"
                                << "6.9";
  }
  void priceKeys() {
    QFETCH(QString, itemAttribute);
    QFETCH(QString, how);
    QFETCH(QString, price);
    Line l;
    l.attribute = itemAttribute == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("4");
    l.itemAttribute = itemAttribute;
    showDialog(l, [&](TfrmPzSr2& f) {
      if (how.startsWith(QLatin1String("btn"))) {
        // The buttons work from the quantity field and leave focus on edtDJ. The keys need focus
        // moved into the price field first.
        QTest::mouseClick(child<QPushButton>(&f, qPrintable(how)), Qt::LeftButton);
      } else {
        press(Qt::Key_Return);
        const Qt::Key key = how == QLatin1String("F5")   ? Qt::Key_F5
                            : how == QLatin1String("F6") ? Qt::Key_F6
                                                         : Qt::Key_F7;
        press(key);
      }
      QCOMPARE(f.edtDJ->text(), price);
      QCOMPARE(focusedName(), QStringLiteral("edtDJ"));
      // The function keys fetch only in the price field.
      f.edtSL->setText(QStringLiteral("4"));
      press(Qt::Key_Up);
      press(Qt::Key_F6);
      QCOMPARE(f.edtSL->text(), QStringLiteral("4"));
      press(Qt::Key_Escape);
    });
  }

  void explanation() {
    Line l;
    showDialog(l, [&](TfrmPzSr2& f) {
      QVERIFY(!f.Memo1->isVisible());
      QCOMPARE(f.btnMemo->text(), s("说明"));
      // The closed height is kept so that closing the explanation can be shown to restore it
      // exactly.
      const int closed = f.height();
      QTest::mouseClick(f.btnMemo, Qt::LeftButton);
      QVERIFY(f.Memo1->isVisible());
      QCOMPARE(f.btnMemo->text(), s("收起"));
      QVERIFY(f.Memo1->toPlainText().contains(s("本处不能打勾！！！否则无效！")));
      QTRY_VERIFY(!f.Memo1->verticalScrollBar()->isVisible());  // every line shows
      QVERIFY(f.height() > closed);
      // The same rule as in sections: the client area still ends 10 pixels below the buttons once
      // the memo is open.
      QCOMPARE(f.height(), f.Panel3->geometry().bottom() + 1 + 10);
      QTest::mouseClick(f.btnMemo, Qt::LeftButton);
      QVERIFY(!f.Memo1->isVisible());
      QCOMPARE(f.btnMemo->text(), s("说明"));
      QCOMPARE(f.height(), closed);
      press(Qt::Key_Escape);
    });
  }

  // --- writing back --------------------------------------------------

  void save_data() {
    QTest::addColumn<QString>("itemAttribute");
    QTest::addColumn<bool>("tickAdjust");
    QTest::newRow("goods") << "0" << false;
    QTest::newRow("goods, adjustment") << "0" << true;
    QTest::newRow("foreign") << "1" << false;
  }
  void save() {
    QFETCH(QString, itemAttribute);
    QFETCH(bool, tickAdjust);
    Line l;
    l.attribute = itemAttribute == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("4");
    l.itemAttribute = itemAttribute;
    const int result = showDialog(l, [&](TfrmPzSr2& f) {
      // Clicks 8 pixels from the left at mid-height, so the click lands at the start of the box
      // and not on its long caption.
      if (tickAdjust) QTest::mouseClick(f.chkQmth, Qt::LeftButton, {}, QPoint(8, f.chkQmth->height() / 2));
      // Focus and selection are set so the typed 3 replaces the field's text.
      f.edtSL->setFocus();
      f.edtSL->selectAll();
      type(QStringLiteral("3"));
      // Enter moves to the price, where 2.5 is typed. The next Enter leaves the price for the
      // amount, and the third reaches the save button.
      press(Qt::Key_Return);
      type(QStringLiteral("2.5"));
      press(Qt::Key_Return);
      press(Qt::Key_Return);
      QCOMPARE(focusedName(), QStringLiteral("btnSave"));
      // Enter on btnSave accepts the dialog.
      press(Qt::Key_Return);
      QVERIFY(!f.isVisible());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(LineDetailAdjust, tickAdjust);
    QCOMPARE(LineDetailQuantity, 3.0);
    QCOMPARE(LineDetailPrice, 2.5);
    // With adjustment ticked, nothing recalculates, so the amount the line started with, 0, is
    // written. Otherwise 3 × 2.5 = 7.5 is written.
    QCOMPARE(LineDetailAmount, tickAdjust ? 0.0 : 7.5);
    // The price is remembered for F7: as the rate of a foreign line.
    QCOMPARE(LastRate, itemAttribute == QLatin1String("1") ? 2.5 : 6.9);
    // A goods line overwrites the unit price with 2.5. A foreign line leaves it at 3.1.
    QCOMPARE(LastUnitPrice, itemAttribute == QLatin1String("1") ? 3.1 : 2.5);
  }

  void leaveWithoutSaving_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("放弃") << "button";
    QTest::newRow("Alt+Z") << "alt";
    QTest::newRow("Escape") << "escape";
  }
  void leaveWithoutSaving() {
    QFETCH(QString, how);
    // A foreign journal line: quantity 10 × price 7 = 70.
    Line l;
    l.attribute = QStringLiteral("2");
    l.itemAttribute = QStringLiteral("1");
    l.quantity = 10;
    l.price = 7;
    l.amount = 70;
    const int result = showDialog(l, [&](TfrmPzSr2& f) {
      // Changes every kind of field before leaving: quantity, rate by F7, counterpart text "x",
      // bill type by Down in the combo, and bill number "123".
      type(QStringLiteral("20"));
      press(Qt::Key_Return);
      press(Qt::Key_F7);
      press(Qt::Key_Return);
      press(Qt::Key_Return);
      type(QStringLiteral("x"));
      press(Qt::Key_Return);
      press(Qt::Key_Down);
      press(Qt::Key_Return);
      type(QStringLiteral("123"));
      if (how == QLatin1String("button")) QTest::mouseClick(f.btnCancel, Qt::LeftButton);
      if (how == QLatin1String("alt")) {
        press(Qt::Key_Z, Qt::AltModifier);
        // Waits for the dialog to close after Alt+Z before the script returns.
        QTRY_VERIFY(!f.isVisible());
      }
      if (how == QLatin1String("escape")) press(Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // None of the changes are written back. LastRate stays 6.9 even though F7 fetched it during
    // the edit.
    QCOMPARE(LineDetailQuantity, 10.0);
    QCOMPARE(LineDetailPrice, 7.0);
    QCOMPARE(LineDetailAmount, 70.0);
    QCOMPARE(LineDetailCounterpartName, QString());
    QCOMPARE(LineDetailBillType, QString());
    QCOMPARE(LineDetailBillNo, QString());
    QCOMPARE(LastRate, 6.9);
  }

  // The same dialog shown again shows the new line, not what was typed.
  void shownAgain() {
    Line l;
    showDialog(l, [&](TfrmPzSr2&) {
      type(QStringLiteral("9"));
      press(Qt::Key_Escape);
    });
    l.quantity = 2;
    l.amount = 5;
    // The fields show the new line: quantity 2, amount 5 and price 0. Opening does not recalculate
    // the price, which would be 5 / 2 = 2.5.
    showDialog(l, [&](TfrmPzSr2& f) {
      QCOMPARE(f.edtSL->text(), QStringLiteral("2"));
      QCOMPARE(f.edtJE->text(), QStringLiteral("5"));
      QCOMPARE(f.edtDJ->text(), QStringLiteral("0"));
      press(Qt::Key_Escape);
    });
  }

  // Counterpart unit by F5 from the class-7 items, bill type from the list,
  // bill number cut at 8 characters; all written back on saving.
  void journalLine() {
    Line l;
    l.attribute = QStringLiteral("2");
    const int result = showDialog(l, [&](TfrmPzSr2& f) {
      QStringList bills;
      for (int i = 0; i < f.cmbQtxx1->count(); ++i) bills << f.cmbQtxx1->itemText(i);
      // The bill type combo offers eleven entries.
      QCOMPARE(bills.size(), 11);
      QVERIFY(bills.contains(s("转帐支票")));
      QString listed;
      // The handler runs on the next TfrmSelect2 shown over the dialog, which the F5 press below
      // opens.
      onModal<TfrmSelect2>(&f, [&](TfrmSelect2* picker) {
        // If a check fails early, the picker is rejected so the F5 press returns and the test
        // cannot hang.
        const auto hideOnReturn = qScopeGuard([picker] {
          if (picker->isVisible()) picker->reject();
        });
        QCOMPARE(Select2Mode, QStringLiteral("pzsr_rjz"));
        auto* grid = child<StringGrid>(picker, "StringGrid1");
        // Collects column 4 from row 1 onwards. Only the two class-7 names may appear.
        for (int r = 1; r < grid->rowCount(); ++r) listed += grid->cell(4, r) + u' ';
        auto* input = child<QLineEdit>(picker, "txtInput");
        // Typing "sh" and Return chooses the entry compared below, which also sets a positive
        // counterpart id.
        QTest::keyClick(input, 's');
        QTest::keyClick(input, 'h');
        QTest::keyClick(input, Qt::Key_Return);
      });
      press(Qt::Key_F5);
      backTo(&f);
      QCOMPARE(f.edtFzmc2->text(), s("上海商行"));
      QCOMPARE(listed.trimmed().split(u' '), (QStringList{s("北京公司"), s("上海商行")}));
      QVERIFY(LineDetailCounterpartId > 0);
      press(Qt::Key_Return);
      QCOMPARE(focusedName(), QStringLiteral("cmbQtxx1"));
      // The combo accepts free text, so "Z" becomes the bill type even though it is not one of the
      // listed entries.
      type(QStringLiteral("Z"));
      QCOMPARE(f.cmbQtxx1->currentText(), QStringLiteral("Z"));
      press(Qt::Key_Return);
      // The bill number field takes at most 8 characters: "No123456789" keeps "No123456".
      type(QStringLiteral("No123456789"));
      QCOMPARE(f.edtQtxx2->text(), QStringLiteral("No123456"));
      // The first Enter moves to btnSave and the second saves.
      press(Qt::Key_Return);
      press(Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(LineDetailCounterpartName, s("上海商行"));
    QCOMPARE(LineDetailBillType, QStringLiteral("Z"));
    QCOMPARE(LineDetailBillNo, QStringLiteral("No123456"));
    QCOMPARE(LineDetailAdjust, false);
    QVERIFY(!frmSelect2);  // freed with the dialog's closing
  }

  void counterpartPickerCancelled() {
    Line l;
    l.attribute = QStringLiteral("2");
    setLine(l);
    showDialog(l, [&](TfrmPzSr2& f) {
      // An earlier counterpart is set inside the script, after showDialog has cleared it. Escape
      // in the picker must leave both the id and the field text untouched.
      LineDetailCounterpartId = 4;
      LineDetailCounterpartName = s("旧单位");
      f.edtFzmc2->setText(s("旧单位"));
      onModal<TfrmSelect2>(&f, [&](TfrmSelect2* picker) {
        QTest::keyClick(child<QLineEdit>(picker, "txtInput"), Qt::Key_Escape);
        if (picker->isVisible()) {
          QTest::qFail("Escape left the picker open", __FILE__, __LINE__);
          picker->reject();
        }
      });
      press(Qt::Key_F5);
      backTo(&f);
      QCOMPARE(f.edtFzmc2->text(), s("旧单位"));
      QCOMPARE(LineDetailCounterpartId, 4);
      press(Qt::Key_Escape);
    });
  }

  // "=" opens the calculator for the field; its tape stays for the same
  // voucher, row and target and is emptied for another target.
  void calculator() {
    Line l;
    showDialog(l, [&](TfrmPzSr2& f) {
      QStringList tapes;
      // Registers the calculator handler and then types "=" in the focused field, which opens the
      // calculator for that field. backTo returns the keys to the dialog afterwards.
      const auto useCalc = [&](const QStringList& lines) {
        onModal<TfrmCalc>(&f, [&, lines](TfrmCalc* calc) {
          // A failed step must not leave the test waiting on the calculator.
          const auto hideOnReturn = qScopeGuard([calc] {
            if (calc->isVisible()) calc->reject();
          });
          calc->activateWindow();
          QTRY_VERIFY(calc->StringGrid1->hasFocus() && QApplication::activeWindow() == calc);
          // Records the first tape line before anything is typed, so the three uses can be
          // compared at the end.
          tapes << calc->StringGrid1->cell(1, 1);
          if (!tapes.last().isEmpty()) press(Qt::Key_Down);  // below the kept line
          for (const QString& line : lines) {
            type(line);
            press(Qt::Key_Return);
          }
          // Alt+S closes the calculator and puts its result into the target field, as the checks
          // after each use show.
          press(Qt::Key_S, Qt::AltModifier);
          QTRY_VERIFY(!calc->isVisible());
        });
        type(QStringLiteral("="));
        backTo(&f);
      };
      // Two Downs move from edtSL to edtJE.
      press(Qt::Key_Down);
      press(Qt::Key_Down);
      useCalc({QStringLiteral("2*3")});
      // The amount field is target 2 and the quantity field is target 1.
      QCOMPARE(CalcTarget, 2);
      QCOMPARE(f.edtJE->text(), QStringLiteral("6"));
      QCOMPARE(focusedName(), QStringLiteral("edtJE"));
      useCalc({QStringLiteral("4")});  // the tape kept: 6 + 4
      QCOMPARE(f.edtJE->text(), QStringLiteral("10"));
      press(Qt::Key_Up);
      press(Qt::Key_Up);
      // The quantity field is another target, so its tape starts empty.
      useCalc({QStringLiteral("2.5")});
      QCOMPARE(CalcTarget, 1);
      QCOMPARE(f.edtSL->text(), QStringLiteral("2.5"));
      // The amount stays 10 while the quantity is still being edited, because nothing recalculates
      // until the quantity is left.
      QCOMPARE(f.edtJE->text(), QStringLiteral("10"));
      QCOMPARE(tapes, (QStringList{QString(), QStringLiteral("2*3"), QString()}));
      QVERIFY(frmCalc);
      // Leaving the quantity 2.5 with the amount 10 gives the price 10 / 2.5 = 4.
      press(Qt::Key_Down);
      QCOMPARE(f.edtDJ->text(), QStringLiteral("4"));
      press(Qt::Key_Escape);
    });
    QVERIFY(!frmCalc);  // freed with the dialog's closing
  }
};

// Creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TstPzSr2)
#include "tst_pzsr2.moc"
