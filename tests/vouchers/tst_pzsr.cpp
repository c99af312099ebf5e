// The voucher entry window driven through its header, grid and buttons on a
// set made from system 51's seed chart with a few vouchers and items: the
// set choice, browsing, showing a stored voucher, and line entry (typed
// accounts, pickers, automatic balancing, the space bar, the Enter movement,
// adding and deleting lines).

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyCalc.h"
#include "shell/MyMainFrame.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"
#include "vouchers/widgets/PzSrCellDelegate.h"

using namespace pzsr;
using namespace entrygrid;

class TstPzSr : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("商贸账套"));
    QVERIFY(!m_db.isEmpty());
    QVERIFY(RunFixtureFile(m_db, QStringLiteral("pzsr.sql")));
    m_backup = SysDataDir + QStringLiteral("pzsr.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
  }

  void init() {
    // The one-time tips were seen already.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                           QStringLiteral("0")));
    for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                            "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(
          IniWriteString(IniFileName(), QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")));
    FreeSharedPickers();
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    setIni("AutoBalance", "0");
    setIni("PZOrder", "0");
    TfrmPzSr::DemoRunning = false;
    // The grid edits its cells without the item view's complaints.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("editing failed|does not belong to this view")));
  }

  void cleanup() { FreeSharedPickers(); }

  void cleanupTestCase() { m_install.reset(); }

  // The only set opens on the bookkeeping month's last voucher.
  void openingShowsLastVoucherOfMonth() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.cmbZT->currentText(), s("商贸账套"));
    QCOMPARE(w.lblJzYM->text(), s("[启用年月:2026.1;记账年月:2026.1]"));
    QCOMPARE(w.lblLLastPzh->text(), s("[ 本账套最后凭证号: 2026.3 #7]"));
    QCOMPARE(w.edtY->text(), QStringLiteral("2026"));
    QCOMPARE(w.edtM->text(), QStringLiteral("1"));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("3"));
    QCOMPARE(w.edtD->text(), QStringLiteral("31"));
    // Made by the period end wins over the import mark.
    QCOMPARE(w.lblIsAuto->text(), s("【本笔由系统自动生成】"));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QVERIFY(w.btnAdd1->isEnabled());
    QVERIFY(!w.btnSave->isEnabled());
    QVERIFY(!w.edtD->isEnabled());
    QVERIFY(w.cmbZT->isEnabled());
    QVERIFY(r.shown().isEmpty());
  }

  // With the demonstration running the only set is chosen only as the default set.
  void demonstrationLeavesTheSetUnchosen() {
    ScriptedResponder r;
    TfrmPzSr::DemoRunning = true;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    TfrmPzSr::DemoRunning = false;
    QVERIFY(w.SetDbName.isEmpty());
    QCOMPARE(w.cmbZT->currentIndex(), -1);
    clickCell(w.StringGrid1, 1, ColZy);
    QCOMPARE(r.shown(), QStringList{s("请先选择一个账套！")});
  }

  void browsing_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shownNumber");
    QTest::addColumn<QString>("message");
    QTest::newRow("first") << "1"
                           << "3"
                           << "btnFirst"
                           << "1"
                           << "";
    QTest::newRow("previous") << "1"
                              << "3"
                              << "btnPre"
                              << "2"
                              << "";
    QTest::newRow("previous at 1") << "1"
                                   << "1"
                                   << "btnPre"
                                   << "1"
                                   << "";
    QTest::newRow("next") << "1"
                          << "1"
                          << "btnNext"
                          << "2"
                          << "";
    QTest::newRow("next at the highest") << "1"
                                         << "3"
                                         << "btnNext"
                                         << "3" << s("3# 已经是2026年1月的最大凭证号！");
    QTest::newRow("next beyond the highest") << "1"
                                             << "5"
                                             << "btnNext"
                                             << "6"
                                             << "";
    QTest::newRow("last") << "1"
                          << "1"
                          << "btnLast"
                          << "3"
                          << "";
    QTest::newRow("next in an empty month") << "2"
                                            << "1"
                                            << "btnNext"
                                            << "1" << s("2026年2月没有凭证！");
    QTest::newRow("last in an empty month") << "2"
                                            << "1"
                                            << "btnLast"
                                            << "1" << s("2026年2月没有凭证！");
    QTest::newRow("last of March") << "3"
                                   << "1"
                                   << "btnLast"
                                   << "7"
                                   << "";
  }
  void browsing() {
    QFETCH(QString, month);
    QFETCH(QString, number);
    QFETCH(QString, button);
    QFETCH(QString, shownNumber);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtM, month);
    typeHeader(w.edtPzh, number);
    QVERIFY(r.shown().isEmpty());
    QTest::mouseClick(child<QPushButton>(&w, button.toLatin1().constData()), Qt::LeftButton);
    settle();
    QCOMPARE(w.edtPzh->text(), shownNumber);
    QCOMPARE(r.shown(), message.isEmpty() ? QStringList() : QStringList{message});
  }

  // Typing year, month and number with Enter shows the voucher: every
  // column from the lines, amounts drawn with separators, the totals.
  void typedKeyShowsVoucher() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtY, QStringLiteral("2026"));
    typeHeader(w.edtM, QStringLiteral("1"));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    StringGrid* g = w.StringGrid1;
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(w.edtD->text(), QStringLiteral("5"));
    QCOMPARE(w.edtFjs->text(), QStringLiteral("2"));
    QCOMPARE(g->cell(ColNo, 2), QStringLiteral("2"));
    QCOMPARE(g->cell(ColZy, 1), s("收利息"));
    QCOMPARE(g->cell(ColKmMc, 1), s("应收股利"));
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("5001"));
    QCOMPARE(g->cell(ColLb, 2), QStringLiteral("3"));
    QCOMPARE(g->cell(ColFx, 2), QStringLiteral("1"));
    QCOMPARE(g->cell(ColFzsx, 1), QStringLiteral("0"));
    QCOMPARE(g->cell(ColFzMc, 1), QString());
    QCOMPARE(g->cell(ColMark, 1), QString());
    QVERIFY(!g->cell(ColId, 1).isEmpty());
    // The cell keeps the stored figure; the drawing and the totals separate thousands.
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("1234.5"));
    QCOMPARE(AmountDisplayText(g->cell(ColJfJe, 1)), QStringLiteral("1,234.50"));
    QCOMPARE(w.Panel3->text(), QStringLiteral("1,234.50"));
    QCOMPARE(w.Panel4->text(), QStringLiteral("1,234.50"));
    QCOMPARE(w.Panel9->text(), QString());
    QCOMPARE(w.lblZD->text(), s("制单：张三"));
    QCOMPARE(w.lblSH->text(), s("审核：李四"));
    QCOMPARE(w.lblJZ->text(), s("记账：王五"));
    QCOMPARE(w.lblZG->text(), s("主管：赵六"));
    QCOMPARE(w.lblModiZD->text(), s("『←修改本行』"));
    QCOMPARE(w.lblIsAuto->text(), QString());
    QVERIFY(r.shown().isEmpty());

    // A bad month keeps the focus in the field.
    typeHeader(w.edtM, QStringLiteral("13"));
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(QApplication::focusWidget(), w.edtM);
  }

  // Enter and Down walk the header (past the disabled day), Up walks back to the set.
  void headerMovement() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.edtY->setFocus();
    settle();
    QCOMPARE(w.Panel6->text(), s("回车移动到下一编辑框"));
    const QList<std::pair<int, QWidget*>> steps{{Qt::Key_Return, w.edtM},
                                                {Qt::Key_Down, w.edtPzh},
                                                {Qt::Key_Up, w.edtM},
                                                {Qt::Key_Up, w.edtY},
                                                {Qt::Key_Up, w.cmbZT}};
    for (const auto& [key, next] : steps) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
      settle();
      QCOMPARE(QApplication::focusWidget(), next);
    }
    w.edtPzh->setFocus();
    QTest::keyClick(w.edtPzh, Qt::Key_Return);
    settle();
    QCOMPARE(QApplication::focusWidget(), w.StringGrid1);
    QCOMPARE(w.StringGrid1->currentRow(), 1);
    QCOMPARE(w.StringGrid1->currentColumn(), int(ColZy));
    QVERIFY(r.shown().isEmpty());
  }

  // A deleted item keeps its id with an empty name; an account that is no
  // longer a leaf shows no name; the import mark; stored line order.
  void staleAccountAndItem() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("2"));
    StringGrid* g = w.StringGrid1;
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(w.lblIsAuto->text(), s("【本笔由税票、流水等生成】"));
    QCOMPARE(g->cell(ColKjdm, 1), QStringLiteral("1122"));
    QCOMPARE(g->cell(ColKmMc, 1), s("应收账款"));
    QCOMPARE(g->cell(ColFzdm1, 1), QStringLiteral("99"));
    QCOMPARE(g->cell(ColFzMc, 1), QString());
    QCOMPARE(g->cell(ColKjsxRead, 1), QStringLiteral("7"));
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("1012"));
    QCOMPARE(g->cell(ColKmMc, 2), QString());
    QVERIFY(CellWarning(ColKmMc, w.LineAt(2), w.LineRows()));
    QVERIFY(!CellWarning(ColKmMc, w.LineAt(1), w.LineRows()));
    // Browse state with lines: a click answers nothing.
    clickCell(g, 1, ColZy);
    QVERIFY(r.shown().isEmpty());
  }

  // A click into the grid of an empty voucher in browse state explains how to start.
  void browseClickOnEmptyVoucher() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("9"));
    QCOMPARE(w.LineRows(), 1);
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QString());
    clickCell(w.StringGrid1, 1, ColKmMc);
    QCOMPARE(r.shown(), QStringList{BrowseUsageMessage()});
  }

  // "1001" and Enter fills the line from the account and, with automatic
  // balancing on, writes the difference into the free side.
  void typedAccountFillsAndBalances() {
    setIni("AutoBalance", "1");
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    QCOMPARE(g->cell(ColKmMc, 1), s("应收股利"));
    QCOMPARE(g->currentColumn(), int(ColFzMc));
    enterCell(g, 1, ColJfJe, QStringLiteral("300"));
    QCOMPARE(w.Panel3->text(), QStringLiteral("300.00"));
    QCOMPARE(w.Panel9->text(), s("借贷差＝300.00"));
    press(g, Qt::Key_Return);  // credit cell, on the last line: a line is added
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(g->currentRow(), 2);
    QCOMPARE(g->currentColumn(), int(ColZy));
    enterCell(g, 2, ColKmMc, QStringLiteral("1001"));
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("1001"));
    QCOMPARE(g->cell(ColKmMc, 2), s("库存现金"));
    QCOMPARE(g->cell(ColKjsx, 2), QStringLiteral("2"));
    QCOMPARE(g->cell(ColKjsxRead, 2), QStringLiteral("2"));
    QCOMPARE(g->cell(ColFx, 2), QStringLiteral("0"));
    QCOMPARE(g->cell(ColJfJe, 2), QStringLiteral("0"));
    QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("300"));
    QCOMPARE(g->cell(ColMark, 2), QStringLiteral("*"));
    QCOMPARE(w.Panel9->text(), QString());
    QVERIFY(w.Modified);
    // Pinyin initials find the account too, letter case ignored.
    enterCell(g, 2, ColKmMc, QStringLiteral("YSLX"));
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("1132"));
    QVERIFY(r.shown().isEmpty());
  }

  // A Chinese name and Enter opens the account picker; cancelling it leaves the line.
  void chineseNameOpensPicker() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    bool opened = false;
    onModal<TfrmSelectKm2>(&w, [&](TfrmSelectKm2* p) {
      opened = true;
      p->btnCancel->click();
    });
    enterCell(g, 1, ColKmMc, s("现金"));
    QVERIFY(opened);
    QCOMPARE(g->cell(ColKjdm, 1), QString());
    QCOMPARE(g->currentColumn(), int(ColKmMc));
    // A code that matches nothing empties the cell and opens the picker, where a pick fills the line.
    onModal<TfrmSelectKm2>(&w, [&](TfrmSelectKm2* p) {
      p->txtInput->selectAll();
      QTest::keyClicks(p->txtInput, QStringLiteral("1131"));
      QTest::keyClick(p->txtInput, Qt::Key_Return);
    });
    enterCell(g, 1, ColKmMc, QStringLiteral("9999"));
    QCOMPARE(g->cell(ColKjdm, 1), QStringLiteral("1131"));
    QCOMPARE(g->cell(ColKmMc, 1), s("应收股利"));
    QVERIFY(r.shown().isEmpty());
  }

  void incomeAndExpenseBalancing_data() {
    QTest::addColumn<QString>("firstAccount");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<QString>("secondAccount");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::newRow("income, credits exceed") << "2001" << int(ColDfJe) << "5001"
                                            << "0"
                                            << "-100";
    QTest::newRow("income, debits exceed") << "1131" << int(ColJfJe) << "5001"
                                           << "0"
                                           << "100";
    QTest::newRow("expense, debits exceed") << "1131" << int(ColJfJe) << "5401"
                                            << "-100"
                                            << "0";
    QTest::newRow("expense, credits exceed") << "2001" << int(ColDfJe) << "5401"
                                             << "100"
                                             << "0";
    QTest::newRow("other, credits exceed") << "2001" << int(ColDfJe) << "1131"
                                           << "100"
                                           << "0";
  }
  void incomeAndExpenseBalancing() {
    QFETCH(QString, firstAccount);
    QFETCH(int, firstCol);
    QFETCH(QString, secondAccount);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    setIni("AutoBalance", "1");
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, firstAccount);
    clickCell(g, 1, firstCol);
    type(g, QStringLiteral("100"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 2, ColKmMc, secondAccount);
    QCOMPARE(g->cell(ColJfJe, 2), debit);
    QCOMPARE(g->cell(ColDfJe, 2), credit);
    QVERIFY(r.shown().isEmpty());
  }

  // Text typed on a cell whose editor is closed (Escape closed it, and the
  // typing comes before the grid reopened it) opens the editor and keeps
  // every character, keys and an input method's commit alike.
  void typingIntoClosedCell_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::newRow("entry text, keys") << int(ColZy) << QStringLiteral("abc");
    QTest::newRow("entry text, input method") << int(ColZy) << s("收到货款");
    QTest::newRow("account, keys") << int(ColKmMc) << QStringLiteral("1131");
    QTest::newRow("debit, keys") << int(ColJfJe) << QStringLiteral("125.5");
  }
  void typingIntoClosedCell() {
    QFETCH(int, col);
    QFETCH(QString, text);
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    clickCell(g, 1, col);
    QTest::keyClick(focus(g), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g));
    type(g, text);
    QCOMPARE(g->cell(col, 1), text);
    QCOMPARE(g->cell(ColMark, 1), QStringLiteral("*"));
    QVERIFY(r.shown().isEmpty());
  }

  // Keys typed faster than the window takes them wait in the event queue.
  // The first, on a cell that is not yet editing (Escape closed it, or a
  // click waiting in the queue moves the entry there), opens the cell's
  // editor; every later one reaches that editor, in order, once: whether the
  // window system hands each to the focus as it comes or they were all aimed
  // at the grid. Chinese text comes as input-method commits to the grid.
  void fastTypingKeepsEveryKey_data() {
    QTest::addColumn<QString>("start");
    QTest::newRow("after Escape, through the window") << "escape-window";
    QTest::newRow("after Escape, aimed at the grid") << "escape-grid";
    QTest::newRow("a click queued before the keys") << "click";
  }
  void fastTypingKeepsEveryKey() {
    QFETCH(QString, start);
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    QWindow* window = w.windowHandle();
    struct Typing {
      int row;
      int col;
      QStringList parts;  // Latin parts as keys (\b a Backspace), Chinese ones as commits
    };
    // No cell twice in a row: a click on the cell being edited only places the cursor.
    const QList<Typing> table{
        {1, ColZy, {QStringLiteral("abc12")}},
        {1, ColKmMc, {QStringLiteral("1131")}},
        {1, ColJfJe, {QStringLiteral("125.5")}},
        {2, ColZy, {s("收到"), s("货款")}},
        {1, ColZy, {QStringLiteral("pay"), s("货款"), QStringLiteral("x9")}},
        {2, ColKmMc, {QStringLiteral("2001")}},
        {2, ColZy, {QStringLiteral("abx\bc")}},
        {2, ColDfJe, {QStringLiteral("3000.08")}},
        {1, ColDfJe, {QStringLiteral("79\b")}},
    };
    const auto postKey = [](QObject* to, int key, const QString& text) {
      QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    enterLine(w.btnAdd2, g, 1, QStringLiteral("1131"), ColJfJe, QStringLiteral("100"));
    enterLine(w.btnAdd2, g, 2, QStringLiteral("2001"), ColDfJe, QStringLiteral("100"));
    QCOMPARE(w.LineRows(), 2);
    focus(g);
    for (int round = 0; round < 200; ++round) {
      const Typing& t = table.at(round % table.size());
      if (start == QLatin1String("click")) {
        QWidget* port = g->viewport();
        const QPoint at = g->visualRect(g->model()->index(t.row, t.col)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
          QCoreApplication::postEvent(
              port, new QMouseEvent(type, at, port->mapToGlobal(at), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {}));
      } else {
        clickCell(g, t.row, t.col);
        if (start == QLatin1String("escape-window")) {
          postKey(window, Qt::Key_Escape, {});
        } else {
          QTest::keyClick(focus(g), Qt::Key_Escape);
          QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g));
        }
      }
      QObject* keysTo = start == QLatin1String("escape-grid") ? static_cast<QObject*>(g) : window;
      for (const QString& part : t.parts) {
        if (part.at(0).unicode() >= 0x80) {
          auto* commit = new QInputMethodEvent;
          commit->setCommitString(part);
          QCoreApplication::postEvent(g, commit);
          continue;
        }
        for (QChar c : part) {
          const int key = c.isDigit()  ? Qt::Key_0 + c.digitValue()
                          : c == u'.'  ? int(Qt::Key_Period)
                          : c == u'\b' ? int(Qt::Key_Backspace)
                                       : Qt::Key_A + (c.unicode() - u'a');
          postKey(keysTo, key, QString(c));
        }
      }
      settle();
      QVERIFY2(g->currentRow() == t.row && g->currentColumn() == t.col,
               qPrintable(QStringLiteral("round %1 at %2,%3 %4")
                              .arg(round)
                              .arg(g->currentRow())
                              .arg(g->currentColumn())
                              .arg(g->cell(t.col, t.row))));
      QString typed;
      for (QChar c : t.parts.join(QString())) {
        if (c == u'\b')
          typed.chop(1);
        else
          typed.append(c);
      }
      QVERIFY2(g->cell(t.col, t.row) == typed,
               qPrintable(QStringLiteral("round %1: %2").arg(round).arg(g->cell(t.col, t.row))));
      QVERIFY2(r.shown().isEmpty(), qPrintable(QString::number(round) + r.shown().join(u'|')));
    }
  }

  // A click on another cell while one is being edited, or while none is,
  // moves the entry there: that cell becomes current and its editor takes
  // the keys that follow; the cell left keeps what was typed into it.
  void clickMovesTheEntry_data() {
    QTest::addColumn<int>("fromCol");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toCol");
    QTest::newRow("text to amount") << int(ColZy) << false << 1 << int(ColJfJe);
    QTest::newRow("amount to text") << int(ColDfJe) << false << 1 << int(ColZy);
    QTest::newRow("to the next line") << int(ColZy) << false << 2 << int(ColKmMc);
    QTest::newRow("up a line") << int(ColJfJe) << false << 1 << int(ColKmMc);
    QTest::newRow("from a closed cell") << int(ColZy) << true << 2 << int(ColDfJe);
    QTest::newRow("from the item cell") << int(ColFzMc) << false << 2 << int(ColZy);
    QTest::newRow("from an account typed without Enter") << int(ColKmMc) << false << 2 << int(ColJfJe);
  }
  void clickMovesTheEntry() {
    QFETCH(int, fromCol);
    QFETCH(bool, closed);
    QFETCH(int, toRow);
    QFETCH(int, toCol);
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterLine(w.btnAdd2, g, 1, QStringLiteral("1131"), ColJfJe, QStringLiteral("100"));
    enterLine(w.btnAdd2, g, 2, QStringLiteral("2001"), ColDfJe, QStringLiteral("100"));
    QCOMPARE(w.LineRows(), 2);
    const int fromRow = toRow == 1 && fromCol == ColJfJe ? 2 : 1;
    const bool amountFrom = fromCol == ColJfJe || fromCol == ColDfJe;
    const bool amountTo = toCol == ColJfJe || toCol == ColDfJe;
    const QString first = amountFrom           ? QStringLiteral("12")
                          : fromCol == ColFzMc ? QString()
                          : fromCol == ColKmMc ? QStringLiteral("2001")
                                               : QStringLiteral("abc");
    const QString second = amountTo ? QStringLiteral("34") : QStringLiteral("xyz");
    clickCell(g, fromRow, fromCol);
    type(g, first);
    if (closed) press(g, Qt::Key_Escape);
    // As the window system brings a click: to the window, which finds the cell.
    const QModelIndex to = g->model()->index(toRow, toCol);
    g->scrollTo(to);
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                      g->viewport()->mapTo(&w, g->visualRect(to).center()));
    settle();
    QCOMPARE(g->currentRow(), toRow);
    QCOMPARE(g->currentColumn(), toCol);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("StringGrid1_editor"));
    QVERIFY(editor->geometry().contains(g->visualRect(g->model()->index(toRow, toCol)).center()));
    type(g, second);
    QCOMPARE(g->cell(toCol, toRow), second);
    QCOMPARE(g->cell(fromCol, fromRow), first);
    QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join(u'|')));
  }

  // A mnemonic several accounts share (办公费 of 制造费用 and of 管理费用)
  // opens the picker filtered by it; ↓ and Enter take its second row.
  void sharedMnemonicOpensFilteredPicker() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    QStringList listed;
    QString typedInPicker;
    onModal<TfrmSelectKm2>(&w, [&](TfrmSelectKm2* p) {
      typedInPicker = p->txtInput->text();
      for (int row = 1; row < p->StringGrid1->rowCount(); ++row) listed << p->StringGrid1->cell(1, row);
      QCOMPARE(p->StringGrid1->currentRow(), 1);
      QTest::keyClick(p->txtInput, Qt::Key_Down);
      QTest::keyClick(p->StringGrid1, Qt::Key_Return);
    });
    enterCell(g, 1, ColKmMc, QStringLiteral("bgf"));
    QCOMPARE(typedInPicker, QStringLiteral("bgf"));
    QVERIFY(listed.contains(QStringLiteral("4101004")));
    QVERIFY(listed.contains(QStringLiteral("5602005")));
    QCOMPARE(g->cell(ColKjdm, 1), listed.value(1));
    QVERIFY(r.shown().isEmpty());
  }

  // Enter on an empty account cell starts the picker on the whole list at
  // its first row, not on the row an earlier search was left on.
  void emptyCellStartsThePickerAfresh() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    onModal<TfrmSelectKm2>(&w, [](TfrmSelectKm2* p) {
      p->txtInput->selectAll();
      QTest::keyClicks(p->txtInput, QStringLiteral("5602"));
      QTest::keyClick(p->txtInput, Qt::Key_Down);
      QTest::keyClick(p->StringGrid1, Qt::Key_Return);
    });
    clickCell(g, 1, ColKmMc);
    press(g, Qt::Key_Return);
    QVERIFY(g->cell(ColKjdm, 1).startsWith(QStringLiteral("5602")));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    QString input;
    int row = 0;
    QString first;
    onModal<TfrmSelectKm2>(&w, [&](TfrmSelectKm2* p) {
      input = p->txtInput->text();
      row = p->StringGrid1->currentRow();
      first = p->StringGrid1->cell(1, 1);
      QTest::keyClick(p->txtInput, Qt::Key_Return);
    });
    clickCell(g, 2, ColKmMc);
    press(g, Qt::Key_Return);
    QCOMPARE(input, QString());
    QCOMPARE(row, 1);
    QCOMPARE(g->cell(ColKjdm, 2), first);
    QCOMPARE(first, QStringLiteral("1001"));
  }

  // Another account for a line takes its amounts away: 合计 and 借贷差 follow.
  void repickedAccountTotals_data() {
    QTest::addColumn<bool>("byPicker");
    QTest::newRow("typed code") << false;
    QTest::newRow("picker") << true;
  }
  void repickedAccountTotals() {
    QFETCH(bool, byPicker);
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterLine(w.btnAdd2, g, 1, QStringLiteral("1131"), ColJfJe, QStringLiteral("300"));
    QCOMPARE(w.Panel3->text(), QStringLiteral("300.00"));
    QCOMPARE(w.Panel9->text(), s("借贷差＝300.00"));
    if (byPicker) {
      onModal<TfrmSelectKm2>(&w, [](TfrmSelectKm2* p) {
        p->txtInput->selectAll();
        QTest::keyClicks(p->txtInput, QStringLiteral("dqjk"));
        QTest::keyClick(p->txtInput, Qt::Key_Return);
      });
      clickCell(g, 1, ColKmMc);
      press(g, Qt::Key_F5);
    } else {
      enterCell(g, 1, ColKmMc, QStringLiteral("2001"));
    }
    QCOMPARE(g->cell(ColKjdm, 1), QStringLiteral("2001"));
    QCOMPARE(CellNumber(g->cell(ColJfJe, 1)), 0.0);
    QCOMPARE(w.Panel3->text(), QStringLiteral("0.00"));
    QCOMPARE(w.Panel9->text(), QString());
    QVERIFY(r.shown().isEmpty());
  }

  // Amounts are drawn with separators, and a zero amount blank: a new line
  // shows empty amount cells once the window has checked it, a stored line
  // its one side.
  void zeroAmountsDrawBlank() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    auto* painter = qobject_cast<PzSrCellDelegate*>(g->itemDelegate());
    QVERIFY(painter);
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    clickCell(g, 1, ColZy);
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("0"));
    QCOMPARE(painter->cellText(1, ColJfJe), QString());
    QCOMPARE(painter->cellText(1, ColDfJe), QString());
    enterCell(g, 1, ColJfJe, QStringLiteral("1234.5"));
    QCOMPARE(painter->cellText(1, ColJfJe), QStringLiteral("1,234.50"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    QCOMPARE(painter->cellText(2, ColJfJe), QString());
    QCOMPARE(painter->cellText(2, ColDfJe), QString());
    r.answerYes();
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    typeHeader(w.edtPzh, QStringLiteral("1"));
    QCOMPARE(g->cell(ColJfJe, 2).toDouble(), 0.0);
    QCOMPARE(painter->cellText(2, ColJfJe), QString());
    QCOMPARE(painter->cellText(2, ColDfJe), QStringLiteral("1,234.50"));
  }

  // The mark of the set's last voucher follows a save and a deletion.
  void lastVoucherMark() {
    QVERIFY(ExecSql(m_db, QStringLiteral("DELETE FROM pzGL")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.lblLLastPzh->text(), s("[ 本账套暂无凭证 ]"));
    QTest::mouseClick(w.btnAdd1, Qt::LeftButton);
    settle();
    StringGrid* g = w.StringGrid1;
    enterLine(w.btnAdd2, g, 1, QStringLiteral("1131"), ColJfJe, QStringLiteral("100"));
    enterLine(w.btnAdd2, g, 2, QStringLiteral("2001"), ColDfJe, QStringLiteral("100"));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(w.lblLLastPzh->text(), s("[ 本账套最后凭证号: 2026.1 #1]"));
    r.answerYes();
    QTest::mouseClick(w.btnDel1, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown().last(), s("删除完毕！"));
    QCOMPARE(w.lblLLastPzh->text(), s("[ 本账套暂无凭证 ]"));
  }

  // With balancing off (or the demonstration running) a new line stays empty.
  void balancingOff() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    enterCell(g, 1, ColJfJe, QStringLiteral("100"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 2, ColKmMc, QStringLiteral("5001"));
    QCOMPARE(g->cell(ColJfJe, 2), QStringLiteral("0"));
    QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("0"));
    QCOMPARE(w.Panel9->text(), s("借贷差＝100.00"));
  }

  // Space moves a debit with its quantity and price to the credit side, and
  // on an empty line writes the balancing amount.
  void spaceBar() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    clickCell(g, 1, ColJfJe);
    type(g, QStringLiteral("50"));
    g->setCell(ColJfSl, 1, QStringLiteral("5"));
    g->setCell(ColJfDj, 1, QStringLiteral("10"));
    press(g, Qt::Key_Space);
    QCOMPARE(g->cell(ColDfJe, 1), QStringLiteral("50"));
    QCOMPARE(g->cell(ColDfSl, 1), QStringLiteral("5"));
    QCOMPARE(g->cell(ColDfDj, 1), QStringLiteral("10"));
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("0"));
    QCOMPARE(g->cell(ColJfSl, 1), QStringLiteral("0"));
    QCOMPARE(g->currentColumn(), int(ColDfJe));
    press(g, Qt::Key_Space);  // and back
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("50"));
    QCOMPARE(g->cell(ColDfJe, 1), QStringLiteral("0"));
    QCOMPARE(g->currentColumn(), int(ColJfJe));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 2, ColKmMc, QStringLiteral("2001"));
    clickCell(g, 2, ColJfJe);
    press(g, Qt::Key_Space);  // debit := credits − debits
    QCOMPARE(g->cell(ColJfJe, 2), QStringLiteral("-50"));
    g->setCell(ColJfJe, 2, QStringLiteral("0"));
    clickCell(g, 2, ColDfJe);
    press(g, Qt::Key_Space);
    QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("50"));
    QCOMPARE(w.Panel9->text(), QString());
    QCOMPARE(g->cell(ColMark, 2), QStringLiteral("*"));
  }

  // Digits typed in one amount empty the other side; the key filter keeps
  // two decimals; a lone "-" becomes 0.00 when Enter tests the cell.
  void amountTyping() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    g->setCell(ColDfJe, 1, QStringLiteral("70"));
    clickCell(g, 1, ColJfJe);
    type(g, QStringLiteral("12.345x"));
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("12.34"));
    QCOMPARE(g->cell(ColDfJe, 1), QString());
    clickCell(g, 1, ColDfJe);
    type(g, QStringLiteral("-"));
    press(g, Qt::Key_Return);
    QCOMPARE(g->cell(ColDfJe, 1), QStringLiteral("0.00"));
    QVERIFY(r.shown().isEmpty());
  }

  // "=" in an amount cell opens the calculator for the grid; its total lands in the cell.
  void calculatorKey() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    clickCell(g, 1, ColJfJe);
    bool opened = false;
    onModal<TfrmCalc>(&w, [&](TfrmCalc* c) {
      opened = true;
      QCOMPARE(CalcTarget, 0);
      QCOMPARE(CalcPzSr.StringGrid1.data(), g);
      c->reject();
    });
    type(g, QStringLiteral("="));
    QVERIFY(opened);
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("0"));
    QVERIFY(r.shown().isEmpty());
  }

  // Picking three units at once on the last line gives three lines that
  // share the entry text, account and amounts and differ in the unit.
  void multipleItemPick() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColZy, s("销货"));
    enterCell(g, 1, ColKmMc, QStringLiteral("1122"));
    enterCell(g, 1, ColJfJe, QStringLiteral("80"));
    QStringList picked;
    onModal<TfrmSelect2>(&w, [&](TfrmSelect2* p) {
      auto* list = child<StringGrid>(p, "StringGrid1");
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualCellRect(1, 4).center());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        list->visualCellRect(3, 4).center());
      for (int row = 1; row <= 3; ++row) picked << list->cell(4, row);
      p->btnConfirmClick();
    });
    clickCell(g, 1, ColFzMc);
    press(g, Qt::Key_F5);
    QCOMPARE(picked.size(), 3);
    QCOMPARE(w.LineRows(), 3);
    QStringList names;
    for (int row = 1; row <= 3; ++row) {
      names << g->cell(ColFzMc, row);
      QCOMPARE(g->cell(ColZy, row), s("销货"));
      QCOMPARE(g->cell(ColKjdm, row), QStringLiteral("1122"));
      QCOMPARE(g->cell(ColJfJe, row), QStringLiteral("80"));
      QCOMPARE(g->cell(ColNo, row), QString::number(row));
      QCOMPARE(g->cell(ColMark, row), QStringLiteral("*"));
      QVERIFY(g->cell(ColFzdm1, row).toInt() >= 1);
    }
    QCOMPARE(names, picked);
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->currentColumn(), int(ColJfJe));
    QCOMPARE(w.Panel3->text(), QStringLiteral("240.00"));
  }

  // F5 in the item column explains why there is nothing to choose.
  void itemColumnMessages_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("no account") << "" << s("请先在会计科目栏选择一个会计科目，才能选择辅助科目。");
    QTest::newRow("no attribute") << "1131" << NoAttributeMessage();
  }
  void itemColumnMessages() {
    QFETCH(QString, account);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    if (!account.isEmpty()) enterCell(g, 1, ColKmMc, account);
    clickCell(g, 1, ColFzMc);
    press(g, Qt::Key_F5);
    QCOMPARE(r.shown(), QStringList{message});
    QVERIFY(!frmSelect2);
  }

  // On a quantity line without amounts, Enter on the debit moves to the
  // credit, and Enter on the credit asks for the line's detail.
  void quantityLineEnterMovement() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    onModal<TfrmSelect2>(&w, [](TfrmSelect2* p) { p->btnConfirmClick(); });
    enterCell(g, 1, ColKmMc, QStringLiteral("1405"));
    QCOMPARE(g->currentColumn(), int(ColFzMc));
    press(g, Qt::Key_Return);  // no item yet: the picker
    QCOMPARE(g->cell(ColFzMc, 1), s("钢材"));
    QCOMPARE(g->currentColumn(), int(ColJfJe));
    QVERIFY(w.LineNeedsDetail(1));
    QCOMPARE(w.LineUnitName(1), s("[吨]"));
    press(g, Qt::Key_Return);
    QCOMPARE(g->currentColumn(), int(ColDfJe));
    QVERIFY(r.shown().isEmpty());
    bool shown = false;
    onModal<TfrmPzSr2>(&w, [&](TfrmPzSr2* d) {
      shown = true;
      QVERIFY(LineDetailIsCredit);
      QCOMPARE(LineDetailAttribute, QStringLiteral("4"));
      QCOMPARE(LineDetailAccountCode, QStringLiteral("1405"));
      QCOMPARE(LineDetailItemId, QStringLiteral("4"));
      QCOMPARE(LineDetailRow, 1);
      QCOMPARE(d->lblKjmcFzmc->text(), s("库存商品 钢材"));
      for (auto [edit, text] :
           {std::pair{d->edtSL, "3"}, std::pair{d->edtDJ, "10"}, std::pair{d->edtJE, "30"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
      }
      d->btnSave->click();
    });
    press(g, Qt::Key_Return);
    QVERIFY(shown);
    QCOMPARE(g->cell(ColDfSl, 1), QStringLiteral("3"));
    QCOMPARE(g->cell(ColDfDj, 1), QStringLiteral("10"));
    QCOMPARE(g->cell(ColDfJe, 1), QStringLiteral("30"));
    QCOMPARE(g->cell(ColJfJe, 1), QStringLiteral("0"));
    QCOMPARE(g->cell(ColBz, 1), QString());
    QCOMPARE(w.Panel4->text(), QStringLiteral("30.00"));
    // The current-line panel follows the cursor.
    clickCell(g, 1, ColZy);
    QVERIFY(w.lblKjdm->isVisible());
    QCOMPARE(w.lblKjdm->text(), s("会计代码：1405"));
    QCOMPARE(w.lblKjsx->text(), s("科目属性：实物加数量 [吨]"));
    QCOMPARE(w.lblDfsl->text(), s("贷方数量：3"));
    QCOMPARE(w.lblDfdj->text(), s("贷方单价：10"));
    QVERIFY(!w.lblRjz1->isVisible());
    QCOMPARE(w.Panel6->text(), s("直接输入或按 F5 调出选择摘要的界面"));
    QVERIFY(w.IsCellValid(ColDfJe, 1));
    QVERIFY(r.shown().isEmpty());
  }

  // 删当前行 on the only line empties it unmarked; on several lines removes it.
  void deletingLines() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    QTest::mouseClick(w.btnDel2, Qt::LeftButton);
    settle();
    QCOMPARE(w.LineRows(), 1);
    QCOMPARE(g->cell(ColKjdm, 1), QString());
    QCOMPARE(g->cell(ColMark, 1), QString());
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 2, ColKmMc, QStringLiteral("5001"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 3, ColKmMc, QStringLiteral("2001"));
    clickCell(g, 2, ColZy);
    QTest::mouseClick(w.btnDel2, Qt::LeftButton);
    settle();
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("2001"));
    QCOMPARE(g->cell(ColNo, 2), QStringLiteral("2"));
    QCOMPARE(g->currentRow(), 2);
    QCOMPARE(g->currentColumn(), int(ColKmMc));
  }

  // 新增一行 refuses while a line has no account.
  void addLineRefusals() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    QCOMPARE(
        r.shown(),
        QStringList{s("第1行非法！\n\n该行的会计科目为空！\n\n如果不需要，请删除该空行；否则请完整输入。")});
    QCOMPARE(w.LineRows(), 1);
    clickCell(g, 1, ColKmMc);
    type(g, s("银行"));  // a name, never looked up: no code
    clickCell(g, 1, ColZy);
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown().last(),
             s("第1行非法！\n\n输入会计科目代码(或拼音码/五笔码)后请回车，\n\n这样会计科目名称才能出现！"));
    QCOMPARE(w.LineRows(), 1);
    QCOMPARE(g->currentColumn(), int(ColZy));
    // A complete line: the new line takes the current entry text.
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    enterCell(g, 1, ColZy, s("付款"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(g->cell(ColZy, 2), s("付款"));
    QCOMPARE(g->currentRow(), 2);
    QCOMPARE(w.Panel6->text(), s("若需对各行排序，可用鼠标按住行号并拖动到需要的位置即可。"));
  }

  // 放弃 after Yes returns to browse over an emptied grid, its totals and
  // their difference gone with the lines.
  void cancelEntry() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 1, ColKmMc, QStringLiteral("1131"));
    enterCell(g, 1, ColJfJe, QStringLiteral("100"));
    QVERIFY2(w.Panel9->text().startsWith(s("借贷差＝")), qPrintable(w.Panel9->text()));
    r.answerNo();
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QVERIFY(!w.Panel9->text().isEmpty());
    r.answerYes();
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    QCOMPARE(r.shown(), (QStringList{s("确实要放弃吗？"), s("确实要放弃吗？")}));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QVERIFY(!w.Modified);
    QCOMPARE(g->cell(ColKjdm, 1), QString());
    for (QLabel* l : {w.Panel3, w.Panel4, w.Panel9})
      QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
    QVERIFY(w.btnAdd1->isEnabled());
  }

  // In modify state only the line typed in is marked for writing.
  void modifyMarksTheChangedLine() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    QTest::mouseClick(w.btnModi, Qt::LeftButton);
    settle();
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    QVERIFY(!w.Modified);
    StringGrid* g = w.StringGrid1;
    enterCell(g, 2, ColDfJe, QStringLiteral("1234.56"));
    QCOMPARE(g->cell(ColMark, 2), QStringLiteral("*"));
    QCOMPARE(g->cell(ColMark, 1), QString());
    QCOMPARE(w.WatchedRow, 2);
    QVERIFY(w.Modified);
    QCOMPARE(w.Panel9->text(), s("借贷差＝-0.06"));
    QVERIFY(r.shown().isEmpty());
  }

  // Closing with something typed asks; Yes keeps the window open for saving.
  void closingWithChanges() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    enterCell(w.StringGrid1, 1, ColKmMc, QStringLiteral("1131"));
    QVERIFY(w.Modified);
    r.answerYes();
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    QVERIFY(w.isVisible());
    r.answerNo();
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(r.shown(), (QStringList{s("你可能修改了数据,要保存吗?"), s("你可能修改了数据,要保存吗?")}));
  }

  // A set whose file is gone is reported and the window closes.
  void missingSetFile() {
    QVERIFY(QFile::rename(SysDataDir + m_db, SysDataDir + QStringLiteral("moved.mdb")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    settle();
    QVERIFY(QFile::rename(SysDataDir + QStringLiteral("moved.mdb"), SysDataDir + m_db));
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(w.SetDbName.isEmpty());
    QVERIFY(!w.isVisible());
  }

  // After a tool changed the chart, reloading the caches lets a typed code find the new account.
  void reloadingCaches() {
    ScriptedResponder r;
    TfrmPzSr w;
    startAdd(w);
    QVERIFY(ExecSql(m_db, s("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                            "('1133', '应收补贴', 'ysbt', 'ynpp', 1, -1, 0, 0, 0)")));
    onModal<TfrmSelectKm2>(&w, [](TfrmSelectKm2* p) { p->btnCancel->click(); });
    enterCell(w.StringGrid1, 1, ColKmMc, QStringLiteral("ysbt"));
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QString());
    w.ReloadEntryCaches(true, false, false, false, false);
    enterCell(w.StringGrid1, 1, ColKmMc, QStringLiteral("ysbt"));
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QStringLiteral("1133"));
  }

  // Dragging a line by its number moves it and marks every line.
  void rowDragging() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    StringGrid* g = w.StringGrid1;
    const QPoint from = g->visualCellRect(1, ColNo).center();
    const QPoint to = g->visualCellRect(2, ColNo).center();
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
    settle();
    QCOMPARE(g->cell(ColKjdm, 1), QStringLiteral("5001"));
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("1131"));
    QCOMPARE(g->cell(ColNo, 1), QStringLiteral("1"));
    QCOMPARE(g->cell(ColMark, 1), QStringLiteral("*"));
    QCOMPARE(g->cell(ColMark, 2), QStringLiteral("*"));
    QCOMPARE(r.shown(), QStringList{RowDragMessage()});
  }

 private:
  void setIni(const char* key, const char* value) {
    QVERIFY(
        IniWriteString(IniFileName(), QStringLiteral("RunParams"), QLatin1String(key), QLatin1String(value)));
  }

  // Shows the window on the set (on January's last voucher, 3) and starts a
  // new voucher with 新增一笔.
  void startAdd(TfrmPzSr& w) {
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.btnAdd1, Qt::LeftButton);
    settle();
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
  }

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstPzSr)
#include "tst_pzsr.moc"
