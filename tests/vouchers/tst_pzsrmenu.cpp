// The shortcut menu 其他快捷 of the voucher entry window, its quick buttons and
// entry aids: the rights and state rules of the 29 items, buttons laid out
// from cw.ini, the quick-button settings, saving an entry text, a voucher
// copied or reversed as a new one, and the one-time tips.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyMainFrame.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_FetchData.h"
#include "vouchers/widgets/MyPzSr_kmfp.h"
#include "vouchers/widgets/MyPzSr_setQuick.h"

using namespace pzsr;
using namespace entrygrid;

namespace {

// Opens the menu with open() and picks item with the arrow keys and Enter, or
// with a click on it.
void pick(const std::function<void()>& open, int item, bool keys) {
  bool picked = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer.stop();
    picked = true;
    QAction* target = nullptr;
    int downs = 0;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ++downs;
      if (a->data().toInt() == item) {
        target = a;
        break;
      }
    }
    if (!target) {
      menu->close();
      return;
    }
    if (keys) {
      for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    }
  });
  timer.start();
  open();
  settle();
  QVERIFY(picked);
}

void pickFromOther(TfrmPzSr& w, int item, bool keys = true) {
  pick([&w] { QTest::mouseClick(w.btnOther, Qt::LeftButton); }, item, keys);
}

QString rightsWithout(const QList<int>& ids) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (ids.contains(cat[i].id)) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

const QString kAddOnly =
    s("在增加凭证时，才能使用该功能(修改或查询时不能使用)！\n\n请先点击[新增一笔]"
      "，并输入年、月、凭证号，\n\n再使用本功能！");
const QString kEditing = s("在增加、修改凭证时，才能使用该功能！\n\n（当前处于查询状态）");
const QString kBrowse = s("在录入、修改凭证时，无法进行该操作！\n\n（保存后、处于查询状态时方可）");

}  // namespace

class TstPzSrMenu : public QObject {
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
    m_backup = SysDataDir + QStringLiteral("pzsrmenu.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
  }

  void init() {
    FreeSharedPickers();
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("AutoBalance"), QStringLiteral("0")));
    QVERIFY(IniWriteString(ini, QStringLiteral("PzSr"), QStringLiteral("custom"), QStringLiteral("0")));
    // Tips already seen, unless a test says otherwise.
    QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0")));
    for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                            "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(IniWriteString(ini, QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")));
    OperatorRights.clear();
    TfrmPzSr::DemoRunning = false;
  }

  void cleanup() {
    OperatorRights.clear();
    TfrmPzSr::DemoRunning = false;
    FreeSharedPickers();
  }

  void cleanupTestCase() { m_install.reset(); }

  // ---------------------------------------------------------- widget-free

  void items() {
    const QStringList captions = ShortcutCaptions(), names = ShortcutShortNames();
    QCOMPARE(captions.size(), kShortcutCount);
    QCOMPARE(names.size(), kShortcutCount);
    for (int i = 0; i < kShortcutCount; ++i)
      QCOMPARE(captions[i] == QLatin1String("-"), names[i] == QLatin1String("-"));
    QCOMPARE(names[ItemCopyOther3], s("批量复制凭证3"));
    QCOMPARE(captions[ItemAllocate], s("科目分配（一个或多个科目分配到另外多个科目）"));
    QCOMPARE(ShortcutIndexOfShortName(s("改凭证号..等")), int(ItemModiPzh));
    QCOMPARE(ShortcutIndexOfShortName(QStringLiteral("-")), -1);
    QCOMPARE(ShortcutIndexOfShortName(s("保存当前行摘要")), -1);
    QCOMPARE(QuickListItems().size(), 22);
  }

  void stateTable_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("refusal");
    const int b = CodeBrowse, a = CodeAdd, m = CodeModify;
    for (int item : {int(ItemSettings), int(ItemSaveEntryText), int(ItemExportXls), int(ItemCopyReverse)})
      for (int st : {b, a, m}) QTest::addRow("%d any %d", item, st) << item << st << QString();
    for (int item : {4, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 24}) {
      QTest::addRow("%d browse in browse", item) << item << b << QString();
      QTest::addRow("%d browse in add", item) << item << a << kBrowse;
      QTest::addRow("%d browse in modify", item) << item << m << kBrowse;
    }
    for (int item : {5, 26, 27, 28}) {
      QTest::addRow("%d editing in browse", item) << item << b << kEditing;
      QTest::addRow("%d editing in add", item) << item << a << QString();
      QTest::addRow("%d editing in modify", item) << item << m << QString();
    }
    for (int item : {22, 23}) {
      QTest::addRow("%d add in browse", item) << item << b << kAddOnly;
      QTest::addRow("%d add in add", item) << item << a << QString();
      QTest::addRow("%d add in modify", item) << item << m << kAddOnly;
    }
  }
  void stateTable() {
    QFETCH(int, item);
    QFETCH(int, state);
    QFETCH(QString, refusal);
    QCOMPARE(ShortcutStateRefusal(item, state), refusal);
  }

  void rightsTable_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QList<int>>("rights");
    for (int item : {8, 9, 11, 12, 18, 19, 22, 23, 24})
      QTest::addRow("%d", item) << item << QList<int>{52, 53};
    for (int item : {15, 16}) QTest::addRow("%d", item) << item << QList<int>{58, 59, 60, 61};
    QTest::addRow("17") << 17 << QList<int>{52, 53, 54, 55, 56, 57};
    for (int item : {0, 2, 4, 5, 7, 13, 20, 26, 27, 28}) QTest::addRow("%d", item) << item << QList<int>{};
  }
  void rightsTable() {
    QFETCH(int, item);
    QFETCH(QList<int>, rights);
    QCOMPARE(ShortcutItems().at(item).rights, rights);
  }

  void quickCaptions_data() {
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QStringList>("captions");
    const QString e;
    QTest::newRow("three") << s("保存摘要/调出模板/科目分配/")
                           << QStringList{s("保存摘要"), s("调出模板"), s("科目分配"), e, e, e};
    QTest::newRow("zero") << QStringLiteral("0") << QStringList{e, e, e, e, e, e};
    QTest::newRow("two bytes") << QStringLiteral("ab") << QStringList{e, e, e, e, e, e};
    QTest::newRow("no slash") << s("设置") << QStringList{s("设置"), e, e, e, e, e};
    QTest::newRow("gap keeps places")
        << s("设置//批量取数/") << QStringList{s("设置"), e, s("批量取数"), e, e, e};
    QTest::newRow("blanks trimmed") << s(" 设置 / 存为模板/")
                                    << QStringList{s("设置"), s("存为模板"), e, e, e, e};
    QTest::newRow("first six") << s("a1/a2/a3/a4/a5/a6/a7/")
                               << QStringList{"a1", "a2", "a3", "a4", "a5", "a6"};
  }
  void quickCaptions() {
    QFETCH(QString, custom);
    QFETCH(QStringList, captions);
    QCOMPARE(QuickButtonCaptions(custom), captions);
    QCOMPARE(QuickPanelShown(custom), custom.size() > 2 || custom == s("设置"));
  }

  void quickSettingsValues() {
    bool overflow = true;
    QCOMPARE(QuickCustomValue({}, &overflow), QStringLiteral("0"));
    QVERIFY(!overflow);
    QCOMPARE(QuickCustomValue({s("存为模板"), s("调出模板")}, &overflow), s("存为模板/调出模板/"));
    QVERIFY(!overflow);
    const QStringList eight{"a", "b", "c", "d", "e", "f", "g", "h"};
    QCOMPARE(QuickCustomValue(eight, &overflow), QStringLiteral("a/b/c/d/e/f/"));
    QVERIFY(overflow);
    QCOMPARE(QuickTickedNames(s("存为模板/已删除的项/批量取数/")),
             (QStringList{s("存为模板"), s("批量取数")}));
    QCOMPARE(QuickTickedNames(QStringLiteral("0")), QStringList{});
    const QString line = QuickListItem(ItemModiPzh);
    QCOMPARE(line, s("改凭证号..等") + QString(13, QLatin1Char(' ')) + QStringLiteral("    ") +
                       s("任意修改凭证号、日、附件数"));
    QCOMPARE(QuickListShortName(line), s("改凭证号..等"));
  }

  void copiedLines_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QStringList>("cells");  // debit, credit, dQty, dPrice, cQty, cPrice
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("copy") << false << QStringList{"100", "0", "2", "50", "0", "0"}
                          << QStringList{"100", "0", "2", "50", "0", "0"};
    QTest::newRow("reverse debit") << true << QStringList{"100", "0", "2", "50", "0", "0"}
                                   << QStringList{"-100", "0", "-2", "50", "0", "0"};
    QTest::newRow("reverse credit rounded") << true << QStringList{"0", "12.345", "0", "0", "1.23456", "10"}
                                            << QStringList{"0", "-12.35", "0", "0", "-1.2346", "10"};
    QTest::newRow("reverse negative")
        << true << QStringList{"-5", "0", "0", "0", "0", "0"} << QStringList{"5", "0", "0", "0", "0", "0"};
  }
  void copiedLines() {
    QFETCH(bool, reverse);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, expected);
    Line l(ColCount, QString());
    l[ColZy] = s("收货款");
    l[ColBz] = QStringLiteral("1");
    l[ColId] = QStringLiteral("17");
    const int cols[6] = {ColJfJe, ColDfJe, ColJfSl, ColJfDj, ColDfSl, ColDfDj};
    for (int i = 0; i < 6; ++i) l[cols[i]] = cells[i];
    MakeCopiedLine(l, reverse, ReverseEntryText("2020", "3", "5"));
    for (int i = 0; i < 6; ++i) QCOMPARE(l[cols[i]], expected[i]);
    QCOMPARE(l[ColMark], QStringLiteral("*"));
    QVERIFY(l[ColBz].isEmpty());
    QVERIFY(l[ColId].isEmpty());
    QCOMPARE(l[ColZy], reverse ? s("冲销2020年3月5号凭证") : s("收货款"));
  }

  // ---------------------------------------------------------- the window

  // Items refused by the entry state or the rights, picked from the menu.
  void menuRefusals_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("state");  // browse, add, modify
    QTest::addColumn<int>("missingRight");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keys");
    const QString rights = s("对不起！你没有");
    QTest::newRow("22 in modify") << 22 << "modify" << 0 << kAddOnly << true;
    QTest::newRow("23 in browse") << 23 << "browse" << 0 << kAddOnly << false;
    QTest::newRow("26 in browse") << 26 << "browse" << 0 << kEditing << true;
    QTest::newRow("28 in browse") << 28 << "browse" << 0 << kEditing << false;
    QTest::newRow("4 in add") << 4 << "add" << 0 << kBrowse << true;
    QTest::newRow("17 in modify") << 17 << "modify" << 0 << kBrowse << false;
    QTest::newRow("8 without 53") << 8 << "browse" << 53 << rights << true;
    QTest::newRow("15 without 60") << 15 << "browse" << 60 << rights << false;
    QTest::newRow("17 without 57") << 17 << "browse" << 57 << rights << true;
    QTest::newRow("rights before state") << 22 << "browse" << 52 << rights << true;
    QTest::newRow("7 export") << 7 << "modify" << 0
                              << s("请在【数据输出－－凭证一览表】中导出凭证，\r\r其导出后的 "
                                   "Excel文件符合在这里导入的格式。")
                              << true;
  }
  void menuRefusals() {
    QFETCH(int, item);
    QFETCH(QString, state);
    QFETCH(int, missingRight);
    QFETCH(QString, message);
    QFETCH(bool, keys);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (state == QLatin1String("add")) click(w.btnAdd1);
    if (state == QLatin1String("modify")) {
      typeHeader(w.edtPzh, QStringLiteral("1"));
      click(w.btnModi);
    }
    QCOMPARE(w.EntryState, state == QLatin1String("add")      ? int(TfrmPzSr::StateAdd)
                           : state == QLatin1String("modify") ? int(TfrmPzSr::StateModify)
                                                              : int(TfrmPzSr::StateBrowse));
    if (missingRight) OperatorRights = rightsWithout({missingRight});
    r.clear();
    pickFromOther(w, item, keys);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.shown()[0].startsWith(message), qPrintable(r.shown()[0]));
    OperatorRights.clear();
  }

  // The two fill aids open while a voucher is added or modified.
  void fillAidsOpenWhileEditing_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("state");
    QTest::newRow("27 in add") << 27 << "add";
    QTest::newRow("27 in modify") << 27 << "modify";
    QTest::newRow("28 in add") << 28 << "add";
    QTest::newRow("28 in modify") << 28 << "modify";
  }
  void fillAidsOpenWhileEditing() {
    QFETCH(int, item);
    QFETCH(QString, state);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (state == QLatin1String("add")) {
      click(w.btnAdd1);
    } else {
      typeHeader(w.edtPzh, QStringLiteral("1"));
      click(w.btnModi);
    }
    QString opened;
    auto answer = [&opened](QDialog* d) {
      opened = d->objectName();
      QTest::keyClick(d, Qt::Key_Escape);
    };
    if (item == ItemFetchData)
      onModal<TfrmPzSr_FetchData>(&w, answer);
    else
      onModal<TfrmPzSr_kmfp>(&w, answer);
    r.clear();
    pickFromOther(w, item, false);
    QCOMPARE(opened,
             item == ItemFetchData ? QStringLiteral("frmPzSr_FetchData") : QStringLiteral("frmPzSr_kmfp"));
    QCOMPARE(r.shown(), QStringList());
    w.Modified = false;
  }

  void noSetChosen() {
    ScriptedResponder r;
    TfrmPzSr::DemoRunning = true;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    TfrmPzSr::DemoRunning = false;
    QVERIFY(w.SetDbName.isEmpty());
    click(w.btnOther);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(r.shown(), QStringList{s("请先选择一个账套！")});
  }

  // The side tab beyond the right edge comes in under the pointer and opens the menu.
  void sideTab() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.pnl_dspOther->isVisible());
    QTest::mouseMove(&w, QPoint(w.width() - 3, w.height() / 2));
    settle();
    QVERIFY(w.pnl_dspOther->isVisible());
    pick([&w] { QTest::mouseClick(w.pnl_dspOther, Qt::LeftButton); }, ItemExportXls, false);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown()[0].startsWith(s("请在【数据输出－－凭证一览表】")));
  }

  void quickButtonsFromIni() {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"),
                           s("保存摘要/调出模板/科目分配/")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.pnl_custom->isVisible());
    QPushButton* buttons[6] = {w.btn1, w.btn2, w.btn3, w.btn4, w.btn5, w.btn6};
    const QStringList expected{s("保存摘要"), s("调出模板"), s("科目分配")};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(buttons[i]->isVisible(), i < 3);
      if (i < 3) QCOMPARE(buttons[i]->text(), expected[i]);
    }
    // A button runs its item: 调出模板 refuses in browse state.
    click(w.btn2);
    QCOMPARE(r.shown(), QStringList{kEditing});
    // A caption edited to no short name, and one of a single character.
    r.clear();
    w.btn3->setText(s("乱写"));
    click(w.btn3);
    QCOMPARE(r.shown(), QStringList{s("乱写  名称不规范，无法运行！请在[其他快捷——设置]里重新进行设置。 ")});
    r.clear();
    w.btn3->setText(QStringLiteral("X"));
    click(w.btn3);
    QVERIFY(r.shown().isEmpty());
  }

  void noQuickButtons() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.pnl_custom->isVisible());
  }

  // Settings from the menu: ticks shown from the stored value, eight ticked
  // give the first six and the message once, the buttons are rebuilt.
  void quickSettings() {
    QVERIFY(IniWriteString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"),
                           s("存为模板/已删除的项/")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QStringList tickedAtShow;
    onModal<TfrmPzSr_setQuick>(&w, [&](TfrmPzSr_setQuick* d) {
      QListWidget* list = d->chkLst1;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
          tickedAtShow << QuickListShortName(list->item(i)->text());
      // Untick 存为模板 with the space bar, then tick rows 1..8 by keys.
      list->setFocus();
      for (int i = 0; i < list->count(); ++i) {
        list->setCurrentRow(i);
        const bool want = i >= 1 && i <= 8;
        if ((list->item(i)->checkState() == Qt::Checked) != want) QTest::keyClick(list, Qt::Key_Space);
      }
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
    });
    pickFromOther(w, ItemSettings);
    QCOMPARE(tickedAtShow, QStringList{s("存为模板")});
    QCOMPARE(r.shown(), QStringList{s("最多只能勾选6个，超过的部分无效！")});
    const QString stored = IniReadString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"), {});
    QCOMPARE(stored, s("保存摘要/存为模板/调出模板/导到XLS/从XLS导入/从税票等生成/"));
    QVERIFY(w.pnl_custom->isVisible());
    QCOMPARE(w.btn6->text(), s("从税票等生成"));
    QVERIFY(w.btn6->isVisible());

    // Nothing ticked stores "0" and hides the panel; the next show ticks nothing.
    r.clear();
    onModal<TfrmPzSr_setQuick>(&w, [&](TfrmPzSr_setQuick* d) {
      QListWidget* list = d->chkLst1;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
          list->setCurrentRow(i);
          QTest::keyClick(list, Qt::Key_Space);
        }
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
    });
    pickFromOther(w, ItemSettings, false);
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(IniReadString(IniFileName(), QStringLiteral("PzSr"), QStringLiteral("custom"), {}),
             QStringLiteral("0"));
    QVERIFY(!w.pnl_custom->isVisible());
    int ticked = -1;
    onModal<TfrmPzSr_setQuick>(&w, [&](TfrmPzSr_setQuick* d) {
      ticked = 0;
      for (int i = 0; i < d->chkLst1->count(); ++i)
        ticked += d->chkLst1->item(i)->checkState() == Qt::Checked;
      d->close();
    });
    pickFromOther(w, ItemSettings);
    QCOMPARE(ticked, 0);
  }

  void saveEntryText() {
    const QString count = QStringLiteral("select * from zyGL where mc=") + SqlQuoted(s("收利息"));
    QCOMPARE(QueryRecordCount("cwSys.mdb", count), 0);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    clickCell(w.StringGrid1, 2, ColZy);
    r.clear();
    pickFromOther(w, ItemSaveEntryText);
    QCOMPARE(r.shown(), QStringList{s("摘要保存完毕！")});
    QCOMPARE(QueryRecordCount("cwSys.mdb", count + QStringLiteral(" and py='slx'")), 1);
    r.clear();
    pickFromOther(w, ItemSaveEntryText, false);
    QCOMPARE(r.shown(), QStringList{s("摘要库中已经有此摘要：[收利息]")});
    QCOMPARE(QueryRecordCount("cwSys.mdb", count), 1);
    QVERIFY(ExecSql("cwSys.mdb", QStringLiteral("delete from zyGL where mc=") + SqlQuoted(s("收利息"))));
  }

  // March's voucher 7 copied while the bookkeeping month is January (last
  // number 3): a new voucher 2026.1#4 of new lines; the save leaves 7 alone.
  void copyAsNew() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtM, QStringLiteral("3"));
    typeHeader(w.edtPzh, QStringLiteral("7"));
    QCOMPARE(w.LineRows(), 2);
    r.clear();
    r.answerYes();
    pickFromOther(w, ItemCopyAsNew);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown()[0].startsWith(s("是否复制当前凭证（2026.3#7）？\n\n选择 是，系统将复制该凭证")));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QVERIFY(w.Modified);
    QCOMPARE(w.edtY->text(), QStringLiteral("2026"));
    QCOMPARE(w.edtM->text(), QStringLiteral("1"));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
    QCOMPARE(w.edtFjs->text(), QStringLiteral("0"));
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edtY));
    for (int row = 1; row <= 2; ++row) {
      QCOMPARE(w.StringGrid1->cell(ColMark, row), QStringLiteral("*"));
      QVERIFY(w.StringGrid1->cell(ColId, row).isEmpty());
      QCOMPARE(w.StringGrid1->cell(ColZy, row), s("三月"));
    }
    r.clear();
    click(w.btnSave);
    QCOMPARE(r.last(), s("保存成功！"));
    QCOMPARE(QueryRecordCount(m_db, "select * from pzGL where year=2026 and month=1 and pzh=4"), 2);
    QCOMPARE(QueryRecordCount(m_db, "select * from pzGL where year=2026 and month=3 and pzh=7"), 2);
  }

  void copyOrReverseRefused_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("copy empty")
        << int(ItemCopyAsNew) << "9" << false
        << s("当前凭证为空，无法复制！\n\n要复制一笔凭证，可输入年、月、凭证号，\n以便定位到要复制的"
             "凭证，然后即可复制。");
    QTest::newRow("reverse empty")
        << int(ItemReverseAsNew) << "9" << false
        << s("当前凭证为空，无法冲销！\n\n要冲销一笔凭证，可输入年、月、凭证号，\n以便定位到要"
             "冲销的凭证，然后即可冲销。");
    QTest::newRow("reverse declined")
        << int(ItemReverseAsNew) << "1" << true
        << s("是否冲销当前凭证（2026.1#1）？\n\n选择 是，系统将以冲红的数据产生一笔新凭证，"
             "\n然后你只要修改年、月、凭证号并保存即可。");
  }
  void copyOrReverseRefused() {
    QFETCH(int, item);
    QFETCH(QString, number);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, number);
    r.clear();
    if (answer) r.answerNo();
    pickFromOther(w, item);
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.shown()[0], message);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QCOMPARE(w.edtPzh->text(), number);
  }

  void reverseAsNew() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    r.clear();
    r.answerYes();
    pickFromOther(w, ItemReverseAsNew, false);
    QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
    QCOMPARE(w.StringGrid1->cell(ColZy, 1), s("冲销2026年1月1号凭证"));
    QCOMPARE(CellNumber(w.StringGrid1->cell(ColJfJe, 1)), -1234.5);
    QCOMPARE(CellNumber(w.StringGrid1->cell(ColDfJe, 2)), -1234.5);
    QCOMPARE(w.DebitTotal, -1234.5);
  }

  // The tips: each once, its key written; none while the demonstration runs.
  void firstUseTips_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("add entry text") << "add" << int(ColZy) << "RunParams"
                                    << "IME_chn"
                                    << "0" << s("如果需要在摘要处自动出现一种固定的输入法");
    QTest::newRow("add account") << "add" << int(ColKmMc) << "First"
                                 << "First_pz_Add_kj"
                                 << "1" << s("输入会计科目的方法：");
    QTest::newRow("add credit") << "add" << int(ColDfJe) << "First"
                                << "First_pz_use_calc"
                                << "1" << s("在借贷方处，按等号键 = 可以调出计算器");
    QTest::newRow("modify entry text") << "modify" << int(ColZy) << "First"
                                       << "First_pz_Modi_zy"
                                       << "1" << s("如果要保存常用的 [摘要]");
    QTest::newRow("modify account") << "modify" << int(ColKmMc) << "First"
                                    << "First_pz_Modi_kj"
                                    << "1" << s("若要修改会计科目");
  }
  void firstUseTips() {
    QFETCH(QString, state);
    QFETCH(int, col);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QString ini = IniFileName();
    for (bool demo : {true, false}) {
      QVERIFY(IniDeleteKey(ini, section, key));
      TfrmPzSr::DemoRunning = false;
      ScriptedResponder r;
      TfrmPzSr w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      TfrmPzSr::DemoRunning = demo;
      if (state == QLatin1String("modify")) typeHeader(w.edtPzh, QStringLiteral("1"));
      click(state == QLatin1String("add") ? w.btnAdd1 : w.btnModi);
      r.clear();
      clickCell(w.StringGrid1, 1, col);
      if (demo) {
        QVERIFY2(r.shown().isEmpty(), qPrintable(r.shown().join('|')));
        QVERIFY(!IniValueExists(ini, section, key));
        continue;
      }
      QCOMPARE(r.shown().size(), 1);
      QVERIFY2(r.shown()[0].startsWith(message), qPrintable(r.shown()[0]));
      QVERIFY(r.shown()[0].endsWith(s("-------- 本提示只出现这一次 --------")));
      QCOMPARE(IniReadString(ini, section, key, {}), value);
      // Once only: neither this window nor the next shows it again.
      r.clear();
      clickCell(w.StringGrid1, 1, col == ColZy ? ColFzMc : ColZy);
      clickCell(w.StringGrid1, 1, col);
      for (const QString& shown : r.shown()) QVERIFY2(!shown.startsWith(message), qPrintable(shown));
    }
  }

  // The signature link refuses while a voucher is being entered.
  void signatureLink() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeHeader(w.edtPzh, QStringLiteral("1"));
    QVERIFY(!w.lblModiZD->text().isEmpty());
    click(w.btnModi);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    r.clear();
    QTest::mouseClick(w.lblModiZD, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown(), QStringList{s("录入或修改凭证时、请勿使用该功能！")});
    r.answerYes();
    click(w.btnCancel);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    OperatorRights = rightsWithout({61});
    r.clear();
    QTest::mouseClick(w.lblModiZD, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.shown()[0].startsWith(s("对不起！你没有")));
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstPzSrMenu)
#include "tst_pzsrmenu.moc"
