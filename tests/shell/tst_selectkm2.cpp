// The account picker, driven as a user does on a set made from system 51:
// typing narrows the list by code, pinyin, Wubi or name (each typed
// character standing for itself), the keys and a double click confirm or
// cancel, the chosen account reaches the caller, a second showing keeps the
// search, the first-use help is written once, and 增加、设置 opens the
// chart-of-accounts window through the tile table.

#include <QDialog>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyMainFrame.h"
#include "shell/MySelectKm2.h"
#include "shell/TileWindows.h"
#include "tests/support/Checked.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kSetName = s("澄川商贸");

// A leaf account of level 1 or 2 with its search codes as the editor writes them.
QString insertAccount(const QString& dm, const QString& name, int jc, int lb, int sx) {
  return QStringLiteral("insert into kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb) values (") +
         SqlQuoted(dm) + QStringLiteral(", ") + SqlQuoted(name) + QStringLiteral(", ") +
         SqlQuoted(PinyinInitialsMid(name, 1, 30)) + QStringLiteral(", ") +
         SqlQuoted(WubiCodesMid(name, 1, 30)) +
         QStringLiteral(", %1, True, %2, 0, %3, False)").arg(jc).arg(lb).arg(sx);
}

struct Account {
  QString dm, py, wb, mc;
};

QList<Account> leafAccounts(const QString& db) {
  QList<Account> out;
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select dm, py, wb, mc from kjkmEndALL order by dm"))) return out;
  for (q->first(); !q->eof(); q->next())
    out.append(
        {q->fieldByName(QStringLiteral("dm")).asString(), q->fieldByName(QStringLiteral("py")).asString(),
         q->fieldByName(QStringLiteral("wb")).asString(), q->fieldByName(QStringLiteral("mc")).asString()});
  CloseQuery(q, true);
  return out;
}

QStringList codes(const QString& db, const QString& sql) {
  QStringList out;
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("dm")).asString();
  CloseQuery(q, true);
  return out;
}

// The codes the grid lists, in its order.
QStringList gridCodes(const TfrmSelectKm2& f) {
  QStringList out;
  for (int r = 1; r < f.StringGrid1->rowCount(); ++r)
    if (!f.StringGrid1->cell(1, r).isEmpty()) out << f.StringGrid1->cell(1, r);
  return out;
}

// Latin letters come from the keyboard, Chinese characters from the input method.
void typeText(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  for (const QChar ch : text) {
    if (ch.unicode() < 128) {
      QTest::keyClick(edit, ch.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(ch));
      QCoreApplication::sendEvent(edit, &commit);
    }
  }
}

// What a real double click delivers: press, release, double click.
void doubleClick(StringGrid* grid, int col, int row) {
  const QPoint centre = grid->visualRect(grid->model()->index(row, col)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// Shows the picker as its callers do and runs the script while it is up; a
// picker the script left open is cancelled so that a failed step ends.
int showPicker(const std::function<void(TfrmSelectKm2&)>& script) {
  TfrmSelectKm2* f = SelectKm2Form();
  QTimer::singleShot(0, f, [f, script] {
    script(*f);
    if (f->isVisible() && !QTest::currentTestFailed()) return;
    if (f->isVisible()) f->reject();
  });
  return f->exec();
}

// The steps above with the picker closed by the test itself.
void showAndClose(const std::function<void(TfrmSelectKm2&)>& script) {
  showPicker([script](TfrmSelectKm2& f) {
    script(f);
    if (f.isVisible()) f.reject();
  });
}

}  // namespace

class TstSelectKm2 : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  std::unique_ptr<ScriptedResponder> m_responder;
  QString m_db;
  QList<Account> m_leaves;

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_install->useAsDataRoot();
    m_responder = std::make_unique<ScriptedResponder>();
    InitRightsCatalogue();
    m_db = MakeSeedSet(kSetName);
    QVERIFY(!m_db.isEmpty());
    // The seed's 银行存款 is a leaf; as the chart-of-accounts window does,
    // its first sub-accounts make it a parent. Names with the characters
    // that mean something in a filter test that typed text stays literal.
    QVERIFY(ExecSqlBatch(m_db,
                         {QStringLiteral("update kjkmGL set mj=False where dm='1002'"),
                          insertAccount(QStringLiteral("1002001"), s("工商银行"), 2, 0, 2),
                          insertAccount(QStringLiteral("1002002"), s("建设银行"), 2, 0, 2),
                          insertAccount(QStringLiteral("9001"), s("50%定金"), 1, 0, 0),
                          insertAccount(QStringLiteral("9002"), s("a_b往来"), 1, 0, 0),
                          insertAccount(QStringLiteral("9003"), s("O'Brien往来"), 1, 0, 0),
                          insertAccount(QStringLiteral("9004"), s("星*号"), 1, 0, 0),
                          insertAccount(QStringLiteral("9005"), s("[甲]往来"), 1, 0, 0)},
                         {}, QStringLiteral("fixture failed")));
    m_leaves = leafAccounts(m_db);
    QVERIFY(m_leaves.size() > 100);
  }

  void cleanupTestCase() {
    m_responder.reset();
    m_install.reset();
  }

  void init() {
    SelectKm2DbName = m_db;
    SelectKm2SetName = kSetName;
    SelectKm2Where.clear();
    SelectKm2Reload = true;
    SelectKm2Picked = false;
    SelectKm2MaxLevel = 4;
    SelectKm2SetupSetName.clear();
    SelectKm2SetupUsed = false;
    SelectKm2RefreshPending = false;
    SelectKm2LastTopRow = 1;
    SelectKm2LastRow = 1;
    SelectKm2LastInput.clear();
    SelectKm2StartText.reset();
    OperatorRights.clear();
    // Only the first-use cases want the help.
    TfrmSelectKm2::DemoRunning = true;
    m_responder->clear();
  }

  void cleanup() {
    FreeSharedPickers();
    ClearTileWindows();
    QVERIFY2(m_responder->unexpected().isEmpty(), qPrintable(m_responder->unexpected().join(u'|')));
  }

  void designed() {
    showAndClose([this](TfrmSelectKm2& f) {
      QVERIFY(f.windowTitle().endsWith(s("  之：科目选择")));
      QCOMPARE(f.Label1->text(), s("请输入："));
      QCOMPARE(f.Label2->text(), s("←在此输入拼音码、或五笔码、或代码、或名称之一部分；回车确认，ESC 取消"));
      QCOMPARE(f.btnConfirm->text(), s("确认&S"));
      QCOMPARE(f.btnCancel->text(), s("取消&Z"));
      QCOMPARE(f.btnSet->text(), s("增加、设置"));
      QCOMPARE(f.btnHelp->text(), s("操作说明"));
      QVERIFY(!f.lblMemo->isVisible());
      QCOMPARE(f.StringGrid1->rowTexts(0),
               QStringList({s("行号"), s("代码"), s("拼音"), s("五笔"), s("名称"), s("属性")}));
      // The designed widths; row numbers, codes and their pinyin and Wubi
      // keys never cut, the name column giving way.
      QCOMPARE(f.StringGrid1->colWidth(5), 80);
      const QFontMetrics metrics(f.StringGrid1->font());
      QVERIFY(f.StringGrid1->colWidth(0) > metrics.horizontalAdvance(s("行号")));
      for (int c : {1, 2, 3}) {
        QVERIFY(f.StringGrid1->colWidth(c) >= 60);
        for (int r = 1; r < f.StringGrid1->rowCount(); ++r)
          QVERIFY2(f.StringGrid1->colWidth(c) > metrics.horizontalAdvance(f.StringGrid1->cell(c, r)),
                   qPrintable(f.StringGrid1->cell(c, r)));
      }
      int total = 0;
      for (int c = 0; c < 5; ++c) total += f.StringGrid1->colWidth(c);
      QVERIFY(total == 570 || f.StringGrid1->colWidth(4) == 180);
      QCOMPARE(f.StringGrid1->rowHeight(1), 25);
      // Every leaf account, numbered, with its full name and attribute.
      QCOMPARE(f.StringGrid1->rowCount(), int(m_leavesCount()) + 1);
      const int bank = int(gridCodes(f).indexOf(QStringLiteral("1002001"))) + 1;
      QCOMPARE(
          f.StringGrid1->rowTexts(bank),
          QStringList({QString::number(bank), QStringLiteral("1002001"),
                       s("yhck") + PinyinInitialsMid(s("工商银行"), 1, 30),
                       WubiCodesMid(s("银行存款工商银行"), 1, 30), s("银行存款  工商银行"), s("日记账")}));
      QCOMPARE(f.focusWidget(), f.txtInput);
    });
  }

  void deepChartsWrap() {
    SelectKm2MaxLevel = 5;
    showAndClose([](TfrmSelectKm2& f) {
      QCOMPARE(f.StringGrid1->rowHeight(0), 25);
      QCOMPARE(f.StringGrid1->rowHeight(1), 30);
      QVERIFY(f.StringGrid1->wordWrap());
    });
  }

  void search_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("among");
    QTest::addColumn<QStringList>("notAmong");
    QTest::newRow("pinyin of the bank account")
        << s("yhck") << QStringList{s("1002001"), s("1002002")} << QStringList{s("1002"), s("1001")};
    QTest::newRow("letter case ignored")
        << s("YHCK") << QStringList{s("1002001"), s("1002002")} << QStringList{};
    QTest::newRow("code prefix") << s("5602") << QStringList{s("5602001"), s("5602015")}
                                 << QStringList{s("5602"), s("5601001")};
    QTest::newRow("part of a name") << s("差旅") << QStringList{s("5602007")} << QStringList{};
    QTest::newRow("blank text") << s("   ") << QStringList{s("1001"), s("9005")} << QStringList{};
    QTest::newRow("percent sign") << s("%") << QStringList{s("9001")} << QStringList{s("1001")};
    QTest::newRow("underscore") << s("_") << QStringList{s("9002")} << QStringList{s("1001")};
    QTest::newRow("quote") << s("'") << QStringList{s("9003")} << QStringList{s("1001")};
    QTest::newRow("asterisk") << s("*") << QStringList{s("9004")} << QStringList{s("1001")};
    QTest::newRow("bracket") << s("[") << QStringList{s("9005")} << QStringList{s("1001")};
    QTest::newRow("nothing matches") << s("qqqzzz") << QStringList{} << QStringList{s("1001")};
  }
  void search() {
    QFETCH(QString, typed);
    QFETCH(QStringList, among);
    QFETCH(QStringList, notAmong);
    // What a search means: the text in the code, pinyin, Wubi or name.
    QStringList expected;
    const QString t = typed.trimmed();
    for (const Account& a : m_leaves)
      if (t.isEmpty() || a.dm.contains(t, Qt::CaseInsensitive) || a.py.contains(t, Qt::CaseInsensitive) ||
          a.wb.contains(t, Qt::CaseInsensitive) || a.mc.contains(t, Qt::CaseInsensitive))
        expected << a.dm;
    showAndClose([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, typed);
      QCOMPARE(gridCodes(f), expected);
      for (const QString& dm : among) QVERIFY2(expected.contains(dm), qPrintable(dm));
      for (const QString& dm : notAmong) QVERIFY2(!expected.contains(dm), qPrintable(dm));
      if (expected.isEmpty()) QCOMPARE(f.StringGrid1->rowCount(), 2);
      // Row numbers follow the filtered list.
      for (int r = 1; r <= expected.size(); ++r) QCOMPARE(f.StringGrid1->cell(0, r), QString::number(r));
    });
  }

  void codePrefixOffersTheLeavesBelow() {
    const QStringList leaves =
        codes(m_db, QStringLiteral("select dm from kjkmGL where mj=True and dm like '5602%' order by dm"));
    QVERIFY(leaves.size() > 10);
    showAndClose([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      QCOMPARE(gridCodes(f), leaves);
      // Back to an empty box: every account again.
      typeText(f.txtInput, QString());
      QCOMPARE(f.StringGrid1->rowCount(), int(m_leavesCount()) + 1);
    });
  }

  void choose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");  // 0: nothing chosen
    QTest::newRow("Enter in the input box") << s("enter") << 1;
    QTest::newRow("confirm button") << s("button") << 1;
    QTest::newRow("Down, Enter in the grid") << s("grid enter") << 2;
    QTest::newRow("Down twice, Enter in the grid") << s("grid enter twice") << 3;
    QTest::newRow("double click") << s("double click") << 3;
    QTest::newRow("Escape in the input box") << s("escape") << 0;
    QTest::newRow("Escape in the grid") << s("grid escape") << 0;
    QTest::newRow("cancel button") << s("cancel") << 0;
  }
  void choose() {
    QFETCH(QString, how);
    QFETCH(int, row);
    QString shownCode, shownName;
    const int result = showPicker([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      const int target = std::max(row, 1);
      shownCode = f.StringGrid1->cell(1, target);
      shownName = f.StringGrid1->cell(4, target);
      if (how == s("enter")) {
        QTest::keyClick(f.txtInput, Qt::Key_Return);
      } else if (how == s("button")) {
        QTest::mouseClick(f.btnConfirm, Qt::LeftButton);
      } else if (how.startsWith(s("grid enter"))) {
        // The first ↓ leaves row 1, drawn chosen while typing, for row 2.
        QTest::keyClick(f.txtInput, Qt::Key_Down);
        QCOMPARE(f.focusWidget(), f.StringGrid1);
        QCOMPARE(f.StringGrid1->currentRow(), 2);
        if (how == s("grid enter twice")) QTest::keyClick(f.StringGrid1, Qt::Key_Down);
        QTest::keyClick(f.StringGrid1, Qt::Key_Return);
      } else if (how == s("double click")) {
        doubleClick(f.StringGrid1, 4, 3);
      } else if (how == s("escape")) {
        QTest::keyClick(f.txtInput, Qt::Key_Escape);
      } else if (how == s("grid escape")) {
        QTest::keyClick(f.txtInput, Qt::Key_PageDown);
        QTest::keyClick(f.StringGrid1, Qt::Key_Escape);
      } else {
        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
      }
      QVERIFY(!f.isVisible());
    });
    QCOMPARE(SelectKm2Picked, row > 0);
    QCOMPARE(result, row > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (row == 0) return;
    QVERIFY(shownCode.startsWith(QStringLiteral("5602")));
    QCOMPARE(SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString(), shownCode);
    QCOMPARE(SelectKm2DataSet->fieldByName(QStringLiteral("mc")).asString(), shownName);
    QVERIFY(shownName.startsWith(s("管理费用  ")));
    QCOMPARE(SelectKm2DataSet->fieldByName(QStringLiteral("lb")).asInteger(), 5);
    QCOMPARE(SelectKm2LastRow, row);
  }

  void emptyListChoosesNothing() {
    showPicker([](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("qqqzzz"));
      QTest::keyClick(f.txtInput, Qt::Key_Return);
      QVERIFY(f.isVisible());
      QVERIFY(!SelectKm2Picked);
      doubleClick(f.StringGrid1, 2, 1);
      QVERIFY(f.isVisible());
      QTest::keyClick(f.txtInput, Qt::Key_Escape);
    });
    QVERIFY(!SelectKm2Picked);
  }

  void keysBetweenBoxAndGrid_data() {
    QTest::addColumn<QList<int>>("keys");  // the first goes to the input box, the rest to the grid
    QTest::addColumn<bool>("backInBox");
    QTest::addColumn<int>("row");
    QTest::newRow("Down: row 2, Up: row 1") << QList<int>{Qt::Key_Down, Qt::Key_Up} << false << 1;
    QTest::newRow("Down, Up, Up on row 1") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << true << 1;
    QTest::newRow("Page Down, Page Up on row 1") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << true << 1;
    QTest::newRow("Right, Left in column 1") << QList<int>{Qt::Key_Right, Qt::Key_Left} << true << 1;
    QTest::newRow("Up, Down, Up: row 2 goes to row 1")
        << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Up} << false << 1;
    QTest::newRow("Down, Down, Up, Up, Up on row 1 after rows 3 and 2")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << true << 1;
    QTest::newRow("Down, Right: column 2 then Left stays in the grid")
        << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left} << false << 2;
  }
  void keysBetweenBoxAndGrid() {
    QFETCH(QList<int>, keys);
    QFETCH(bool, backInBox);
    QFETCH(int, row);
    showAndClose([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      QTest::keyClick(f.txtInput, Qt::Key(keys.first()));
      QCOMPARE(f.focusWidget(), f.StringGrid1);
      QCOMPARE(f.StringGrid1->currentColumn(), 1);
      for (int i = 1; i < keys.size(); ++i) QTest::keyClick(f.StringGrid1, Qt::Key(keys.at(i)));
      QCOMPARE(f.focusWidget() == f.txtInput, backInBox);
      QCOMPARE(f.StringGrid1->currentRow(), row);
      // The way back changes neither the text nor the list.
      QCOMPARE(f.txtInput->text(), QStringLiteral("5602"));
      QVERIFY(gridCodes(f).size() > 10);
    });
  }

  void secondShowingKeepsTheSearch() {
    QString chosen;
    showPicker([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      QTest::keyClick(f.txtInput, Qt::Key_Down);
      QTest::keyClick(f.StringGrid1, Qt::Key_Down);
      chosen = f.StringGrid1->cell(1, 3);
      QTest::keyClick(f.StringGrid1, Qt::Key_Return);
    });
    QVERIFY(SelectKm2Picked);
    QCOMPARE(SelectKm2LastRow, 3);
    QStringList listed;
    SelectKm2Picked = false;
    showPicker([&](TfrmSelectKm2& f) {
      QCOMPARE(f.txtInput->text(), QStringLiteral("5602"));
      QCOMPARE(f.txtInput->selectedText(), QStringLiteral("5602"));
      QCOMPARE(f.focusWidget(), f.txtInput);
      QCOMPARE(f.StringGrid1->currentRow(), 3);
      listed = gridCodes(f);
      QTest::keyClick(f.txtInput, Qt::Key_Return);
    });
    QVERIFY(SelectKm2Picked);
    QCOMPARE(SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString(), chosen);
    QCOMPARE(listed, codes(m_db, QStringLiteral("select dm from kjkmGL where mj=True and dm like '5602%' "
                                                "order by dm")));
    // A reload starts over: empty box, every account, the first row (the
    // remembered one would name another account on this list).
    SelectKm2Reload = true;
    showAndClose([&](TfrmSelectKm2& f) {
      QVERIFY(f.txtInput->text().isEmpty());
      QCOMPARE(f.StringGrid1->rowCount(), int(m_leavesCount()) + 1);
      QCOMPARE(f.StringGrid1->currentRow(), 1);
    });
    QVERIFY(!SelectKm2Reload);
    QCOMPARE(SelectKm2LastRow, 1);
  }

  // A caller's start text filters the list from its first row; the row
  // remembered under another text does not come back.
  void startText() {
    showPicker([](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      QTest::keyClick(f.txtInput, Qt::Key_Down);
      QTest::keyClick(f.StringGrid1, Qt::Key_Return);
    });
    QCOMPARE(SelectKm2LastRow, 2);
    SelectKm2StartText = s("xxse");
    QString second;
    showPicker([&](TfrmSelectKm2& f) {
      QCOMPARE(f.txtInput->text(), s("xxse"));
      QCOMPARE(f.txtInput->selectedText(), s("xxse"));
      QVERIFY(gridCodes(f).size() >= 2);
      QCOMPARE(f.StringGrid1->currentRow(), 1);
      second = f.StringGrid1->cell(1, 2);
      QTest::keyClick(f.txtInput, Qt::Key_Down);
      QTest::keyClick(f.StringGrid1, Qt::Key_Return);
    });
    QVERIFY(!SelectKm2StartText);
    QVERIFY(SelectKm2Picked);
    QCOMPARE(SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString(), second);
    // Shown again with the same text kept: the choice's row again.
    showAndClose([](TfrmSelectKm2& f) {
      QCOMPARE(f.txtInput->text(), s("xxse"));
      QCOMPARE(f.StringGrid1->currentRow(), 2);
    });
    // An empty start text: the whole list from its first row, whatever was chosen before.
    SelectKm2StartText = QString();
    showAndClose([this](TfrmSelectKm2& f) {
      QVERIFY(f.txtInput->text().isEmpty());
      QCOMPARE(f.StringGrid1->rowCount(), int(m_leavesCount()) + 1);
      QCOMPARE(f.StringGrid1->currentRow(), 1);
    });
  }

  void conditionNarrowsTheList() {
    SelectKm2Where = QStringLiteral(" Where (sx=9)");
    const QStringList expected =
        codes(m_db, QStringLiteral("select dm from kjkmGL where mj=True and sx=9 order by dm"));
    QCOMPARE(expected, QStringList{QStringLiteral("1801")});
    showAndClose([&](TfrmSelectKm2& f) {
      QCOMPARE(gridCodes(f), expected);
      QCOMPARE(f.StringGrid1->cell(5, 1), s("摊销或预提"));
    });
    // Without the condition and a reload the list is whole again.
    SelectKm2Where.clear();
    SelectKm2Reload = true;
    showAndClose([&](TfrmSelectKm2& f) { QCOMPARE(f.StringGrid1->rowCount(), int(m_leavesCount()) + 1); });
  }

  void firstUseHelp_data() {
    QTest::addColumn<bool>("demo");
    QTest::newRow("first use") << false;
    QTest::newRow("while the demonstration runs") << true;
  }
  void firstUseHelp() {
    QFETCH(bool, demo);
    const QString ini = IniFileName();
    const QString section = QStringLiteral("First"), key = QStringLiteral("First_select_kj");
    QVERIFY(IniDeleteKey(ini, section, key));
    TfrmSelectKm2::DemoRunning = demo;
    int smallHeight = 0;
    for (int showing = 0; showing < 2; ++showing) {
      showAndClose([&](TfrmSelectKm2& f) {
        if (smallHeight == 0) smallHeight = demo ? f.height() : f.height() - f.lblMemo->height();
        QCOMPARE(f.lblMemo->isVisible(), !demo);
        QCOMPARE(f.height() > smallHeight, !demo);
      });
      QCOMPARE(IniValueExists(ini, section, key), !demo);
    }
    if (!demo) QCOMPARE(IniReadString(ini, section, key, {}), QStringLiteral("1"));
    // A picker made once the key is there shows no help; 操作说明 toggles it.
    FreeSharedPickers();
    TfrmSelectKm2::DemoRunning = false;
    SelectKm2Reload = true;
    showAndClose([&](TfrmSelectKm2& f) {
      QCOMPARE(f.lblMemo->isVisible(), demo);
      const int before = f.height();
      QTest::mouseClick(f.btnHelp, Qt::LeftButton);
      QCOMPARE(f.lblMemo->isVisible(), !demo);
      QTest::mouseClick(f.btnHelp, Qt::LeftButton);
      QCOMPARE(f.lblMemo->isVisible(), demo);
      QCOMPARE(f.height(), before);
    });
    CHECKED(IniDeleteKey(ini, section, key));
  }

  void inputMethods_data() {
    QTest::addColumn<QString>("setting");  // [RunParams] IME_SelectKJ
    QTest::newRow("Latin keyboard") << s("0");
    QTest::newRow("Chinese input method") << s("1");
  }
  void inputMethods() {
    QFETCH(QString, setting);
    QVERIFY(
        IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_SelectKJ"), setting));
    QList<os::KeyboardLayout> layouts{{QStringLiteral("latin"), QString(), false},
                                      {QStringLiteral("fcitx"), s("中文(简体)"), true}};
    ListKeyboardLayoutsFrom(layouts);
    ImeChineseIndex = 1;
    ImeForce = true;
    const bool chinese = setting != s("0");
    showPicker([&](TfrmSelectKm2& f) {
      QCOMPARE(f.focusWidget(), f.txtInput);
      QCOMPARE(ActiveKeyboardLayout(), chinese ? 1 : 0);
      QCOMPARE(f.txtInput->testAttribute(Qt::WA_InputMethodEnabled), chinese);
      QTest::keyClick(f.txtInput, Qt::Key_Escape);
    });
    // Closing goes back to the Latin keyboard.
    QCOMPARE(ActiveKeyboardLayout(), 0);
    QVERIFY(!SelectKm2Form()->txtInput->testAttribute(Qt::WA_InputMethodEnabled));
    ImeForce = false;
    CHECKED(IniDeleteKey(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_SelectKJ")));
  }

  void accountSetup_data() {
    QTest::addColumn<QString>("registry");
    QTest::newRow("window not there yet") << s("none");
    QTest::newRow("no account set to show") << s("no set");
    QTest::newRow("chart used") << s("used");
    QTest::newRow("right refused") << s("refused");
  }
  void accountSetup() {
    QFETCH(QString, registry);
    int created = 0;
    bool pickerHidden = false;
    QString presetName;
    QPointer<QDialog> standIn;
    QStringList after;
    QString textAfter;
    bool focusInBox = false;
    const std::function<void()> lookBack = [&] {
      auto* f = qobject_cast<TfrmSelectKm2*>(frmSelectKm2.data());
      after = gridCodes(*f);
      textAfter = f->txtInput->text();
      focusInBox = f->focusWidget() == f->txtInput;
      f->reject();
    };
    if (registry != s("none")) {
      SetTileWindow(QStringLiteral("TfrmJcKjFz"),
                    TileWindow{[&]() -> QDialog* {
                                 ++created;
                                 standIn = new QDialog;
                                 presetName = SelectKm2SetupSetName;
                                 QTimer::singleShot(0, standIn, [&] {
                                   pickerHidden = !frmSelectKm2->isVisible();
                                   // The user adds an account, as the chart window does.
                                   CHECKED(ExecSql(
                                       m_db, insertAccount(QStringLiteral("9100"), s("新增科目"), 1, 0, 0)));
                                   standIn->accept();
                                   // Looked at once the picker shows again.
                                   QTimer::singleShot(0, frmSelectKm2, lookBack);
                                 });
                                 return standIn;
                               },
                               {},
                               [&](QDialog*) { return registry != s("no set"); }});
    }
    if (registry == s("refused")) {
      int position = 0;
      for (int i = 0; i < RightsCatalogue().size(); ++i)
        if (RightsCatalogue().at(i).id == 31) position = i + 1;
      QVERIFY(position > 0);
      OperatorRights = QString(RightsCatalogueSize, QLatin1Char('1'));
      OperatorRights[position - 1] = QLatin1Char('0');
    }
    showPicker([&](TfrmSelectKm2& f) {
      typeText(f.txtInput, QStringLiteral("5602"));
      QTest::mouseClick(f.btnSet, Qt::LeftButton);
      if (registry == s("used")) return;
      // Without the chart window the picker never went away; without a set
      // to show it is back before anything else happens.
      QCOMPARE(f.isVisible(), registry != s("no set"));
      QTimer::singleShot(0, &f, lookBack);
    });
    QVERIFY(standIn.isNull());
    const bool used = registry == s("used");
    QCOMPARE(created, (used || registry == s("no set")) ? 1 : 0);
    QCOMPARE(SelectKm2SetupUsed, used);
    QCOMPARE(SelectKm2RefreshPending, used);
    QVERIFY(!SelectKm2Reload);
    QVERIFY(SelectKm2SetupSetName.isEmpty());
    QVERIFY(focusInBox);
    if (created) {
      QVERIFY(pickerHidden || registry == s("no set"));
      QCOMPARE(presetName, kSetName);
    }
    if (used) {
      // Reloaded: the new account is listed and the box starts empty.
      QVERIFY(after.contains(QStringLiteral("9100")));
      QVERIFY(textAfter.isEmpty());
      QVERIFY(ExecSql(m_db, QStringLiteral("delete from kjkmGL where dm='9100'")));
    } else {
      QCOMPARE(textAfter, QStringLiteral("5602"));
      QVERIFY(after.size() > 10 && after.first().startsWith(QStringLiteral("5602")));
    }
    if (registry == s("none"))
      QCOMPARE(m_responder->shown(), QStringList{WindowNotReadyMessage(s("会计科目与辅助科目设置"))});
    else if (registry == s("refused"))
      QCOMPARE(m_responder->shown(), QStringList{RightsRefusalMessage(OperatorRights, 30, 31)});
    else
      QVERIFY(m_responder->shown().isEmpty());
  }

 private:
  qsizetype m_leavesCount() const { return m_leaves.size(); }
};

QTEST_MAIN(TstSelectKm2)
#include "tst_selectkm2.moc"
