/*
 * Drives the shared picker TfrmSelect2 through Qt Test the way a user would. It covers filtering
 * by code, name, pinyin and Wubi keys; choosing by keyboard, mouse and buttons; the arrow keys
 * between the input box and the grid; the remembered search; the first-use help; the controls each
 * list gets; Ctrl+Delete; adding items; input methods; and a failing query. Each test first sets
 * the process-wide Select2* globals through one of the use* helpers. It then shows the picker with
 * showPicker, or queues an onNextModal action and calls exec(). init builds a fresh fixture and
 * resets the remembered state, and cleanup checks the scripted prompts and frees the shared
 * pickers.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "foundation/AppTitle.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyPzSr_addFzkm.h"
#include "shell/MySelect2.h"
#include "tests/shell/ItemSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Queues action for the next event-loop pass, which runs inside the modal loop that exec() starts,
// so activeModalWidget() finds the picker. Call it before the blocking exec(), which returns only
// once the dialog closes.
void onNextModal(std::function<void(QDialog*)> action) {
  QTimer::singleShot(0, qApp, [action] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // A failed QVERIFY or QCOMPARE inside action returns only from action, so control still
    // reaches the reject below.
    action(d);
    // A failed check must not leave the test waiting on the window.
    if (d->isVisible()) d->reject();
  });
}

// Entry texts ordered by py, the pinyin field set in init.
const QString kEntryTexts = QStringLiteral("select py,wb,mc from zyGL order by py");

// The accounts list: a code column, no attribute or class.
void useAccounts() {
  // Every Select2* global is set or cleared because they outlive each test and would otherwise
  // carry a previous list's parameters into this one.
  Select2DbName = QStringLiteral("cw1.mdb");
  Select2Sql = QStringLiteral("select dm, py, wb, mc from kjkmGL order by dm");
  Select2Param1.clear();
  Select2Param2.clear();
  Select2CodeField = QStringLiteral("dm");
  Select2AttrField.clear();
  Select2ClassField.clear();
  // controlsPerList expects the code column (grid column 1) to show only in this mode.
  Select2Mode = QStringLiteral("km");
}

// The items of one class for an account, as voucher entry asks for them.
void useItems(const QString& cls, const QString& db = QStringLiteral("cw1.mdb")) {
  // db defaults to cw1.mdb; remembering passes cw2.mdb to show that the remembered search is tied
  // to the data set.
  Select2DbName = db;
  Select2Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
  Select2Param1 = cls;
  // 1122 is one of the accounts init adds.
  Select2Param2 = QStringLiteral("1122");
  Select2CodeField.clear();
  Select2AttrField.clear();
  Select2ClassField = QStringLiteral("bh1");
  Select2Mode = QStringLiteral("pzsr_fz");
}

// The entry-text list, the only one where controlsPerList and ctrlDelete expect the Ctrl+Delete
// hint and deletion.
void useEntryTexts() {
  Select2DbName = QStringLiteral("cwSys.mdb");
  Select2Sql = kEntryTexts;
  Select2Param1.clear();
  Select2Param2.clear();
  Select2CodeField.clear();
  Select2AttrField.clear();
  Select2ClassField.clear();
  Select2Mode = QStringLiteral("pzsr_zy");
}

}  // namespace

// Qt Test runs each private slot with init before it and cleanup after it. m_fx owns the test
// database and m_said records and answers message prompts; both are rebuilt for every test, while
// frmSelect2 and the Select2* globals are shared.
class TstSelect2 : public QObject {
  Q_OBJECT

  std::unique_ptr<ItemSetFixture> m_fx;
  std::unique_ptr<ScriptedResponder> m_said;

  // Builds frmSelect2 only when none exists, so after FreeSharedPickers the next call makes a new
  // picker that reads the first-use key afresh.
  static TfrmSelect2* picker() {
    if (!frmSelect2) frmSelect2 = new TfrmSelect2;
    return static_cast<TfrmSelect2*>(frmSelect2.data());
  }
  // Shows the picker as its callers do, without waiting for it.
  static TfrmSelect2* showPicker() {
    TfrmSelect2* w = picker();
    // Cleared so a test can tell whether this showing made a choice; failingListKeepsTheGrid
    // relies on it staying false.
    Select2Picked = false;
    w->show();
    w->activateWindow();
    // A window that fails to activate only warns, so the test goes on and fails at its own checks.
    if (!QTest::qWaitForWindowActive(w)) qWarning("the picker is not active");
    // Lets events posted while showing and activating run before the grid is read.
    QCoreApplication::processEvents();
    return w;
  }
  static QLineEdit* input() { return child<QLineEdit>(picker(), "txtInput"); }
  static StringGrid* grid() { return child<StringGrid>(picker(), "StringGrid1"); }
  // Row 0 is the header, so data starts at row 1; column 4 holds the names. Blank name cells are
  // left out of the result.
  static QStringList names() {
    QStringList out;
    for (int r = 1; r < grid()->rowCount(); ++r)
      if (!grid()->cell(4, r).isEmpty()) out << grid()->cell(4, r);
    return out;
  }
  // Focus comes first so the keystrokes reach e. Text is added to what the box holds: in choosing,
  // "部" then "c" matches nothing, and one Backspace removes the "c".
  static void typeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    TypeText(e, text);
  }
  static void clearInput() {
    input()->setFocus();
    // Selecting everything first lets a single Backspace empty the box in one edit.
    input()->selectAll();
    QTest::keyClick(input(), Qt::Key_Backspace);
  }
  static QString chosen() {
    // "-" stands for no data set, so a compare fails with a readable value instead of reading
    // through a null pointer.
    return Select2DataSet ? Select2DataSet->fieldByName(Select2NameField).asString() : "-";
  }
  static bool firstKeyWritten() {
    // Checks only that the key exists, since firstUseHelp later overwrites its value with "x".
    return IniValueExists(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_fz"));
  }
  // Marks the first-use help as seen before the picker is made.
  static void helpSeen() {
    // Every test but firstUseHelp calls this, so the help neither shows nor writes the key during
    // them.
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_fz"),
                           QStringLiteral("1")));
  }

 private Q_SLOTS:
  void initTestCase() { SetApplicationTitle(DefaultApplicationTitle()); }

  // A fresh fixture gives seven accounts, five items in class 6 and two in class 7. The quote and
  // percent sign in two account names serve the filtering rows about literal characters.
  void init() {
    m_fx = std::make_unique<ItemSetFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->addAccounts({"1001 库存现金", "1002 银行存款", "100201 银行存款工行", "1122 应收账款",
                               "2202 O'Brien公司", "2241 100%达标", "6602 管理费用"}));
    QVERIFY(m_fx->addItems(6, {"销售部", "财务部", "生产部", "采购部", "仓储部"}));
    QVERIFY(m_fx->addItems(7, {"北京公司", "上海商行"}));
    m_said = std::make_unique<ScriptedResponder>();
    OperatorRights.clear();
    // Demo mode off; firstUseHelp turns it on for one row.
    TfrmSelect2::DemoRunning = false;
    Select2PinyinField = QStringLiteral("py");
    Select2WubiField = QStringLiteral("wb");
    Select2NameField = QStringLiteral("mc");
    Select2ItemsEdited = false;
    Select2LastDbName.clear();
    Select2LastMode.clear();
    Select2LastClass.clear();
    Select2LastInput.clear();
    // Remembered rows start at 1, the first data row, as on a first showing.
    Select2LastTopRow = 1;
    Select2LastRow = 1;
  }
  void cleanup() {
    // Checked before anything is freed, with the unexpected prompts joined by ';' into the failure
    // text.
    if (m_said) QVERIFY2(m_said->unexpected().isEmpty(), qPrintable(m_said->unexpected().join(u';')));
    // Freeing frmSelect2 makes the next test build a new picker; resetting Select2DataSet makes
    // chosen() return "-" until a choice is made.
    FreeSharedPickers();
    Select2DataSet.reset();
    m_said.reset();
    m_fx.reset();
  }

  // Expected names are in dm order. "1002" matches 1002 and 100201 by code prefix, while "220"
  // matches only 2202. "YHCK" finds the lowercase py keys. "*", "_" and "[" appear in no entry, so
  // matching them literally gives an empty list rather than all seven. A search of blanks acts as
  // empty.
  void filtering_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"库存现金",    "银行存款", "银行存款工行", "应收账款",
                          "O'Brien公司", "100%达标", "管理费用"};
    QTest::newRow("code prefix") << "1002" << QStringList{"银行存款", "银行存款工行"};
    QTest::newRow("code inside") << "220" << QStringList{"O'Brien公司"};
    QTest::newRow("name part") << "存款" << QStringList{"银行存款", "银行存款工行"};
    QTest::newRow("pinyin initials") << "yhck" << QStringList{"银行存款", "银行存款工行"};
    QTest::newRow("pinyin in capitals") << "YHCK" << QStringList{"银行存款", "银行存款工行"};
    QTest::newRow("wubi keys") << WubiCodes(QStringLiteral("管理费用")) << QStringList{"管理费用"};
    QTest::newRow("a quote is itself") << "O'B" << QStringList{"O'Brien公司"};
    QTest::newRow("a % is itself") << "%" << QStringList{"100%达标"};
    QTest::newRow("a * is itself") << "*" << QStringList{};
    QTest::newRow("an underscore is itself") << "_" << QStringList{};
    QTest::newRow("a bracket is itself") << "[" << QStringList{};
    QTest::newRow("blanks show all") << "  " << all;
  }
  void filtering() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    helpSeen();
    useAccounts();
    showPicker();
    QCOMPARE(names().size(), 7);
    typeInto(input(), typed);
    QCOMPARE(names(), expected);
    // Odd characters in the search must raise no message box.
    QVERIFY2(m_said->shown().isEmpty(), qPrintable(m_said->shown().join(u';')));
    clearInput();
    QCOMPARE(names().size(), 7);
  }

  void choosing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("picked");
    QTest::newRow("Enter in the input box") << "enter-input" << true;
    QTest::newRow("Enter in the grid") << "enter-grid" << true;
    QTest::newRow("double click") << "double-click" << true;
    QTest::newRow("确认") << "confirm" << true;
    QTest::newRow("Escape in the grid") << "escape" << false;
    QTest::newRow("取消") << "cancel" << false;
  }
  // Typing "部" matches all five items of class 6.
  void choosing() {
    QFETCH(QString, how);
    QFETCH(bool, picked);
    helpSeen();
    useItems(QStringLiteral("6"));
    // As callers do: shown modally, the result read after it closes.
    onNextModal([how](QDialog* d) {
      QCOMPARE(d, frmSelect2.data());
      typeInto(input(), QStringLiteral("部"));
      // The items in GBK order: 财务部, 采购部, 仓储部, 生产部, 销售部; the third is chosen.
      if (how == QLatin1String("enter-input")) {
        typeInto(input(), QStringLiteral("c"));
        // "部c" matches nothing, leaving names() empty.
        QCOMPARE(names().size(), 0);
        QTest::keyClick(input(), Qt::Key_Backspace);
        // The first ↓ goes on from row 1, drawn chosen while typing, to row 2.
        QTest::keyClick(input(), Qt::Key_Down);
        QCOMPARE(grid()->currentRow(), 2);
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Up);
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Left);  // back to the input box
        QCOMPARE(QApplication::focusWidget(), input());
        // Row 2, ↓ to 3, ↑ to 2, ↓ to 3, so Return in the box chooses row 3, 仓储部.
        QTest::keyClick(input(), Qt::Key_Return);
        return;
      }
      // The first ↓ moves focus into the grid on row 2; the extra ↓ below reaches row 3, while a
      // double click targets row 3 directly.
      QTest::keyClick(input(), Qt::Key_Down);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
      if (how != QLatin1String("double-click")) QTest::keyClick(grid(), Qt::Key_Down);
      if (how == QLatin1String("enter-grid")) {
        QTest::keyPress(grid(), Qt::Key_Return);
        QVERIFY(d->isVisible());  // it confirms when the key is let go
        QTest::keyRelease(grid(), Qt::Key_Return);
      } else if (how == QLatin1String("double-click")) {
        // Model row 3 column 4 is the name cell of 仓储部, since row 0 is the header.
        const QRect cell = grid()->visualRect(grid()->model()->index(3, 4));
        // A double click as the window system gives it: a click, then the second press.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
      } else if (how == QLatin1String("confirm")) {
        QTest::mouseClick(child<QPushButton>(d, "btnConfirm"), Qt::LeftButton);
      } else if (how == QLatin1String("escape")) {
        QTest::keyClick(grid(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
      }
    });
    // Preset to the opposite of the expected value, so the compare below proves the picker wrote
    // it.
    Select2Picked = !picked;
    // Blocks until the queued action closes the dialog.
    picker()->exec();
    QVERIFY(!picker()->isVisible());
    QCOMPARE(Select2Picked, picked);
    if (picked) {
      QCOMPARE(chosen(), QStringLiteral("仓储部"));
      // bh holds the class, 6.
      QCOMPARE(Select2DataSet->fieldByName("bh").asInteger(), 6);
      // A choice records the search and the row for the next showing.
      QCOMPARE(Select2LastInput, QStringLiteral("部"));
      QCOMPARE(Select2LastRow, 3);
    }
    QVERIFY(frmSelect2);  // hidden, not freed
  }

  // A key that takes the focus from the input box into the grid also moves
  // as it would in the grid, from the row drawn chosen.
  void arrowsFromTheInputBox_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    // ↑ from 4 gives 3. ↑ on row 1 stays on 1 because the header is never current. ↓ on the last
    // row, 5, stays on 5. → enters the grid without moving.
    QTest::newRow("↑") << 4 << int(Qt::Key_Up) << 3;
    QTest::newRow("↑ on the first row") << 1 << int(Qt::Key_Up) << 1;
    QTest::newRow("↓") << 4 << int(Qt::Key_Down) << 5;
    QTest::newRow("↓ on the last row") << 5 << int(Qt::Key_Down) << 5;
    QTest::newRow("→") << 4 << int(Qt::Key_Right) << 4;
  }
  void arrowsFromTheInputBox() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, row);
    helpSeen();
    useItems(QStringLiteral("6"));
    showPicker();
    if (start > 1) {
      // ↓ from the box lands on row 2, and start-2 more ↓ reach start; for start 4 that is rows 2,
      // 3, 4. ← then returns focus to the box with the row kept.
      QTest::keyClick(input(), Qt::Key_Down);
      for (int r = 2; r < start; ++r) QTest::keyClick(grid(), Qt::Key_Down);
      QCOMPARE(grid()->currentRow(), start);
      QTest::keyClick(grid(), Qt::Key_Left);
      QCOMPARE(QApplication::focusWidget(), input());
    }
    QTest::keyClick(input(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
    QCOMPARE(grid()->currentRow(), row);
    // Entering the grid always lands in column 2.
    QCOMPARE(grid()->currentColumn(), 2);
  }

  void sameNameResolvesToTheFirst() {
    // A second 财务部 in class 6. The newer row, found by max(id), is marked bz='second'.
    QVERIFY(m_fx->addItems(6, {"财务部"}));
    QVERIFY(ExecSql(m_fx->db(), "update fzkmGL set bz='second' where id=(select max(id) from fzkmGL)"));
    helpSeen();
    useItems(QStringLiteral("6"));
    // Ordering by mc, then id, puts the older 财务部 on row 1 and the marked one on row 2.
    Select2Sql = QStringLiteral("select * from fzkmGL where bh=6 order by mc, id");
    Select2Param1 = QStringLiteral("6");
    showPicker();
    typeInto(input(), QStringLiteral("cwb"));
    QCOMPARE(names(), QStringList({"财务部", "财务部"}));
    QTest::keyClick(input(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Down);
    // Row 2 is chosen, yet the test expects the record with empty bz, the first of the two equal
    // names.
    QTest::keyClick(grid(), Qt::Key_Return);
    QVERIFY(Select2Picked);
    QCOMPARE(Select2DataSet->fieldByName("bz").asString(), QString());
  }

  // The search is expected back only when class, mode and data set all match the last choice.
  void remembering_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("db");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same class") << "6"
                                << "pzsr_fz"
                                << "cw1.mdb" << true;
    QTest::newRow("another class") << "7"
                                   << "pzsr_fz"
                                   << "cw1.mdb" << false;
    QTest::newRow("another mode") << "6"
                                  << "other"
                                  << "cw1.mdb" << false;
    QTest::newRow("another set") << "6"
                                 << "pzsr_fz"
                                 << "cw2.mdb" << false;
  }
  void remembering() {
    QFETCH(QString, cls);
    QFETCH(QString, mode);
    QFETCH(QString, db);
    QFETCH(bool, kept);
    // A second data set with the same lists, for the "another set" row.
    QVERIFY(QFile::copy(SysDataDir + "cw1.mdb", SysDataDir + "cw2.mdb"));
    helpSeen();
    useItems(QStringLiteral("6"));
    showPicker();
    // "b" matches all five items, whose pinyin keys contain it; two ↓ then choose row 3.
    typeInto(input(), QStringLiteral("b"));
    QTest::keyClick(input(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Return);
    QVERIFY(Select2Picked);

    useItems(cls, db);
    Select2Mode = mode;
    showPicker();
    QCOMPARE(input()->text(), kept ? QStringLiteral("b") : QString());
    // The restored text is fully selected, so typing replaces it.
    QCOMPARE(input()->selectedText(), input()->text());
    QCOMPARE(grid()->currentRow(), kept ? 3 : 1);
    QCOMPARE(grid()->currentColumn(), 2);
    QCOMPARE(QApplication::focusWidget(), input());
    picker()->hide();

    // Back to the first list: a showing that started afresh forgot the search.
    useItems(QStringLiteral("6"));
    // A showing that did not restore the search replaced the memory, so class 6 also comes back
    // empty on row 1.
    showPicker();
    QCOMPARE(input()->text(), kept ? QStringLiteral("b") : QString());
    QCOMPARE(grid()->currentRow(), kept ? 3 : 1);
  }

  void rememberedTopRow() {
    QStringList many;
    // Names 项目00 to 项目39; grid row r shows item r-1.
    for (int i = 0; i < 40; ++i) many << QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0'));
    QVERIFY(m_fx->addItems(5, many));
    helpSeen();
    useItems(QStringLiteral("5"));
    TfrmSelect2* w = showPicker();
    QTest::keyClick(input(), Qt::Key_Down);
    // ↓ from the box gives row 2, and 29 more give row 31, which shows 项目30.
    for (int i = 0; i < 29; ++i) QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(grid()->currentRow(), 31);
    const int top = grid()->rowAt(0);
    // Row 31 is below the first screen, so the grid has scrolled.
    QVERIFY(top > 1);
    QTest::mouseClick(child<QPushButton>(w, "btnConfirm"), Qt::LeftButton);
    QCOMPARE(chosen(), QStringLiteral("项目30"));
    showPicker();
    QCOMPARE(grid()->currentRow(), 31);
    // Both the current row and the first visible row are restored.
    QCOMPARE(grid()->rowAt(0), top);
  }

  void firstUseHelp_data() {
    QTest::addColumn<bool>("demo");
    QTest::newRow("first use") << false;
    QTest::newRow("while the demonstration runs") << true;
  }
  // No helpSeen here, so the key must be absent at the start.
  void firstUseHelp() {
    QFETCH(bool, demo);
    TfrmSelect2::DemoRunning = demo;
    QVERIFY(!firstKeyWritten());
    useEntryTexts();
    TfrmSelect2* w = showPicker();
    const int withHelp = picker()->height();
    auto* memo = child<QLabel>(w, "lblMemo");
    QCOMPARE(memo->isVisible(), !demo);
    QCOMPARE(firstKeyWritten(), !demo);
    if (demo) {
      // In demo mode the key stays unwritten, and the read falls back to the default "none".
      QCOMPARE(IniReadString(IniFileName(), "First", "First_select_fz", "none"), QStringLiteral("none"));
      return;
    }
    QCOMPARE(IniReadString(IniFileName(), "First", "First_select_fz", ""), QStringLiteral("1"));
    // The key is written once; within the run the help keeps showing.
    QVERIFY(IniWriteString(IniFileName(), "First", "First_select_fz", "x"));
    w->hide();
    showPicker();
    // The help still shows and "x" is not overwritten: the key is written once per picker, not on
    // each showing.
    QVERIFY(memo->isVisible());
    QCOMPARE(IniReadString(IniFileName(), "First", "First_select_fz", ""), QStringLiteral("x"));
    // 操作说明 folds it away and back.
    QTest::mouseClick(child<QPushButton>(w, "btnHelp"), Qt::LeftButton);
    QVERIFY(!memo->isVisible());
    QVERIFY(picker()->height() < withHelp);
    // A picker made once the key exists shows no help.
    FreeSharedPickers();
    // The new picker finds the key and hides the help.
    w = showPicker();
    QVERIFY(!child<QLabel>(w, "lblMemo")->isVisible());
  }

  void controlsPerList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("ctrlDel");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("code");
    QTest::newRow("entry texts") << "zy" << true << false << false;
    QTest::newRow("items") << "fz" << false << true << false;
    QTest::newRow("accounts") << "km" << false << false << true;
  }
  // Expected: lblCtrlDel only for entry texts, btnSet only for items, code column 1 only for
  // accounts, column 6 only for items, and column 5 always hidden.
  void controlsPerList() {
    QFETCH(QString, list);
    QFETCH(bool, ctrlDel);
    QFETCH(bool, add);
    QFETCH(bool, code);
    helpSeen();
    // An account with a long name has long pinyin and Wubi keys.
    QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                    QStringLiteral("insert into kjkmGL (dm, mc, py, wb) values ('1999', '长名称科目', "
                                   "'qthbzjyhhpzqjy', 'awwtuwgkjsdfty')")));
    if (list == QLatin1String("zy"))
      useEntryTexts();
    else if (list == QLatin1String("fz"))
      useItems(QStringLiteral("6"));
    else
      useAccounts();
    TfrmSelect2* w = showPicker();
    QCOMPARE(child<QLabel>(w, "lblCtrlDel")->isVisible(), ctrlDel);
    QCOMPARE(child<QPushButton>(w, "btnSet")->isVisible(), add);
    QCOMPARE(!grid()->isColumnHidden(1), code);
    QCOMPARE(!grid()->isColumnHidden(6), list == QLatin1String("fz"));
    QVERIFY(grid()->isColumnHidden(5));
    // Codes and their pinyin and Wubi keys show whole.
    const QFontMetrics metrics(grid()->font());
    // Columns 1 to 3 hold the code, pinyin and Wubi keys; each visible one must be wider than its
    // widest cell, including account 1999's 14-letter keys.
    for (int c : {1, 2, 3}) {
      if (grid()->isColumnHidden(c)) continue;
      for (int r = 1; r < grid()->rowCount(); ++r)
        QVERIFY2(grid()->colWidth(c) > metrics.horizontalAdvance(grid()->cell(c, r)),
                 qPrintable(grid()->cell(c, r)));
    }
  }

  void ctrlDelete_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the text") << "水电费"
                                       << "水电" << false;
    QTest::newRow("Yes deletes it") << "水电费"
                                    << "水电" << true;
    QTest::newRow("a text with a quote") << "O'Neil运费"
                                         << "o'n" << true;
  }
  // The text is added only if missing, with keys from PinyinInitials and WubiCodes, and is quoted
  // by SqlQuoted so "O'Neil运费" works; "o'n" finds it case-blind.
  void ctrlDelete() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, yes);
    helpSeen();
    useEntryTexts();
    const QString sql = QStringLiteral("select * from zyGL where mc=") + SqlQuoted(text);
    if (QueryRecordCount("cwSys.mdb", sql) == 0)
      QVERIFY(ExecSql("cwSys.mdb", QStringLiteral("insert into zyGL (mc, py, wb) values (") +
                                       SqlQuoted(text) + ", " + SqlQuoted(PinyinInitials(text)) + ", " +
                                       SqlQuoted(WubiCodes(text)) + ")"));
    const int before = QueryRecordCount("cwSys.mdb", "select * from zyGL");
    QCOMPARE(QueryRecordCount("cwSys.mdb", sql), 1);
    TfrmSelect2* w = showPicker();
    typeInto(input(), typed);
    QCOMPARE(names(), QStringList{text});
    QTest::keyClick(input(), Qt::Key_Down);
    // The answer is queued before Ctrl+Delete, so the single YesNo prompt takes it.
    if (yes)
      m_said->answerYes();
    else
      m_said->answerNo();
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(m_said->requests().size(), 1);
    QCOMPARE(m_said->requests().first().kind, PromptKind::YesNo);
    QVERIFY(m_said->last().contains(text));
    QCOMPARE(QueryRecordCount("cwSys.mdb", sql), yes ? 0 : 1);
    QCOMPARE(QueryRecordCount("cwSys.mdb", "select * from zyGL"), yes ? before - 1 : before);
    QVERIFY(w->isVisible());
    if (yes) {
      QCOMPARE(input()->text(), QString());
      // After a deletion the search is cleared and every remaining text is listed, with focus kept
      // in the grid.
      QCOMPARE(names().size(), before - 1);
      QVERIFY(!names().contains(text));
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
    } else {
      QCOMPARE(names(), QStringList{text});
    }
    // Other lists do not delete.
    useItems(QStringLiteral("6"));
    w->hide();
    showPicker();
    QTest::keyClick(input(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    // On the items list Ctrl+Delete raises no new prompt and all five items remain.
    QCOMPARE(m_said->requests().size(), 1);
    QCOMPARE(names().size(), 5);
  }

  void addWithoutClass() {
    helpSeen();
    useItems(QString());
    // No class and the all-classes source, so btnSet shows a single message and changes nothing.
    Select2Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_all");
    TfrmSelect2* w = showPicker();
    QTest::mouseClick(child<QPushButton>(w, "btnSet"), Qt::LeftButton);
    QCOMPARE(m_said->shown(), QStringList{QStringLiteral("本处不允许增加辅助科目！")});
    QVERIFY(!Select2ItemsEdited);
  }

  void addOpensTheItemWindow() {
    helpSeen();
    useItems(QStringLiteral("6"));
    TfrmSelect2* w = showPicker();
    QCOMPARE(names().size(), 5);
    // btnSet opens frmPzSr_addFzkm modally in state 1 on cw1.mdb, titled with the class name.
    // btnYES saves the typed name and btnExit closes the window.
    onNextModal([](QDialog* d) {
      QCOMPARE(d->objectName(), QStringLiteral("frmPzSr_addFzkm"));
      QCOMPARE(AddItemState, 1);
      QCOMPARE(AddItemDbName, QStringLiteral("cw1.mdb"));
      QCOMPARE(child<QLabel>(d, "lblTitle")->text(), QStringLiteral("请输入要 增加 的 [部门] 信息："));
      typeInto(child<QLineEdit>(d, "edtMC"), QStringLiteral("质检部"));
      QTest::mouseClick(child<QPushButton>(d, "btnYES"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(d, "btnExit"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "btnSet"), Qt::LeftButton);
    QCOMPARE(m_said->shown(), QStringList{QStringLiteral("保存完毕！")});
    // After the save the picker stays open, lists 质检部, and returns focus to the box.
    QVERIFY(Select2ItemsEdited);
    QVERIFY(w->isVisible());
    QVERIFY(names().contains(QStringLiteral("质检部")));
    QCOMPARE(w->focusWidget(), input());
  }

  void inputMethods_data() {
    QTest::addColumn<QString>("setting");  // [RunParams] IME_SelectFZ
    QTest::addColumn<int>("layout");
    QTest::newRow("Chinese in the input box") << "1" << 1;
    QTest::newRow("Latin in the input box") << "0" << 0;
  }
  void inputMethods() {
    QFETCH(QString, setting);
    QFETCH(int, layout);
    // Two layouts, with the Chinese one at index 1.
    ListKeyboardLayoutsFrom({{"latin", {}, false}, {"fcitx", "中文 - 拼音", true}});
    ImeChineseIndex = 1;
    ImeForce = true;
    // "1" switches the box to the Chinese layout and enables input methods on it; "0" stays on
    // layout 0.
    QVERIFY(IniWriteString(IniFileName(), "RunParams", "IME_SelectFZ", setting));
    helpSeen();
    useItems(QStringLiteral("6"));
    TfrmSelect2* w = showPicker();
    QCOMPARE(ActiveKeyboardLayout(), layout);
    QCOMPARE(input()->testAttribute(Qt::WA_InputMethodEnabled), layout == 1);
    // Escape closes the picker, restores layout 0 and "latin", and turns input methods off on the
    // box.
    QTest::keyClick(input(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(ActiveKeyboardLayout(), 0);
    QCOMPARE(SavedKeyboardLayout, QStringLiteral("latin"));
    QVERIFY(!input()->testAttribute(Qt::WA_InputMethodEnabled));
    ImeChineseIndex = 0;
    ImeForce = false;
  }

  void failingListKeepsTheGrid() {
    helpSeen();
    useItems(QStringLiteral("6"));
    // The first showing fills the grid with five items.
    TfrmSelect2* w = showPicker();
    w->hide();
    Select2Sql = QStringLiteral("select * from noSuchTable");
    showPicker();
    // The failing query raises one message and leaves the five rows in place.
    QCOMPARE(m_said->shown().size(), 1);
    QCOMPARE(names().size(), 5);
    // Confirming shows nothing more and picks nothing.
    QTest::mouseClick(child<QPushButton>(w, "btnConfirm"), Qt::LeftButton);
    // Confirming picks nothing, so Select2Picked stays false from showPicker.
    QVERIFY(!Select2Picked);
  }
};

QTEST_MAIN(TstSelect2)
#include "tst_select2.moc"
