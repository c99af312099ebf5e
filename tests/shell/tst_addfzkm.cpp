/*
 * Drives the TfrmPzSr_addFzkm window through its widgets and checks both the screen and the fzkmGL
 * rows. Each test gets a fresh ItemSetFixture database, seeded in init with four items of class 7
 * and one of class 6. open() must set the globals AddItemDbName, AddItemClassText and AddItemState
 * before the window is constructed. A ScriptedResponder records every message the window shows,
 * and cleanup fails a test that met an unexpected one. Rights come from the global OperatorRights,
 * which is empty around each test and is set by rightsWithout where a test needs a refusal.
 */
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "foundation/AppTitle.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyPzSr_addFzkm.h"
#include "tests/shell/ItemSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// A rights string that refuses one right of the catalogue.
QString rightsWithout(int id) {
  // Positions follow the catalogue's order, not the ids. Every entry whose id matches is set to
  // '0'; if the id is at index 4, s[4] becomes '0'. An id absent from the catalogue leaves every
  // right granted.
  QString s(StoredRightsLength, QLatin1Char('1'));
  const auto& catalogue = RightsCatalogue();
  for (int i = 0; i < catalogue.size(); ++i)
    if (catalogue.at(i).id == id) s[i] = QLatin1Char('0');
  return s;
}

// Rows of the class as "mc|bz|dwmc|sx|wbmc|py".
QStringList itemRows(const QString& db, int bh) {
  // Returns {"error"} when the query cannot open, so any comparison fails visibly. Ordering by id
  // puts a newly added item last.
  QStringList rows;
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from fzkmGL where bh=%1 order by id").arg(bh)))
    return {"error"};
  for (q->first(); !q->eof(); q->next()) {
    QStringList f;
    // For example "广州公司|备||1|美元|gzgs": name, remark, unit, currency flag, currency name, pinyin.
    for (const char* name : {"mc", "bz", "dwmc", "sx", "wbmc", "py"})
      f << q->fieldByName(QLatin1String(name)).asString();
    rows << f.join(u'|');
  }
  return rows;
}

const QString kSaved = QStringLiteral("保存完毕！");

}  // namespace

class TstAddFzkm : public QObject {
  Q_OBJECT

  std::unique_ptr<ItemSetFixture> m_fx;
  // Created after the fixture in init and released in cleanup; shown() lists the messages shown so
  // far.
  std::unique_ptr<ScriptedResponder> m_said;
  // Declared last, so it is destroyed before the responder and the fixture; cleanup resets the
  // three in that same order.
  std::unique_ptr<TfrmPzSr_addFzkm> m_w;

  // The globals are set before construction because the window reads them when it is built; state
  // 1 opens it in the add state.
  TfrmPzSr_addFzkm* open(const QString& cls) {
    AddItemDbName = m_fx->db();
    AddItemClassText = cls;
    AddItemState = 1;
    m_w = std::make_unique<TfrmPzSr_addFzkm>();
    m_w->show();
    return m_w.get();
  }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(m_w.get(), name), Qt::LeftButton); }
  // Selecting all makes the typing replace the old text. Empty text sends a Backspace to clear the
  // selection, since TypeText sends nothing for it.
  void type(const char* name, const QString& text) {
    auto* e = child<QLineEdit>(m_w.get(), name);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    TypeText(e, text);
  }
  // isVisibleTo() asks about the window's own layout, whatever the screen does.
  bool shows(const char* name) { return child<QWidget>(m_w.get(), name)->isVisibleTo(m_w.get()); }
  QString title() { return child<QLabel>(m_w.get(), "lblTitle")->text(); }
  StringGrid* grid() { return child<StringGrid>(m_w.get(), "StringGrid1"); }
  // Row 0 is the header and column 1 holds the names; blank cells are skipped.
  QStringList gridNames() {
    QStringList names;
    for (int r = 1; r < grid()->rowCount(); ++r)
      if (!grid()->cell(1, r).isEmpty()) names << grid()->cell(1, r);
    return names;
  }
  // Clicks the grid row holding the name.
  void clickRow(const QString& name) {
    // Clicks the centre of the name cell, which selects that row as the current one.
    for (int r = 1; r < grid()->rowCount(); ++r) {
      if (grid()->cell(1, r) != name) continue;
      const QRect cell = grid()->visualRect(grid()->model()->index(r, 1));
      QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
      return;
    }
    QFAIL("no such row");
  }
  // To the browse state with the list showing.
  void toList() {
    // With nothing typed, 不保存 leaves the add state for browsing: the title empties and the list
    // shows.
    click("btnNO");
    QCOMPARE(title(), QString());
    QVERIFY(shows("StringGrid1"));
  }

 private Q_SLOTS:
  void initTestCase() { SetApplicationTitle(DefaultApplicationTitle()); }
  // Each test starts with a fresh copy of the template, so one test's rows never reach another.
  void init() {
    m_fx = std::make_unique<ItemSetFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->addItems(7, {QStringLiteral("北京公司"), QStringLiteral("上海商行"),
                               QStringLiteral("ABC公司"), QStringLiteral("5%公司")}));
    QVERIFY(m_fx->addItems(6, {QStringLiteral("销售部")}));
    m_said = std::make_unique<ScriptedResponder>();
    OperatorRights.clear();
  }
  void cleanup() {
    // Joins the unexpected messages so the failure names them.
    if (m_said) QVERIFY2(m_said->unexpected().isEmpty(), qPrintable(m_said->unexpected().join(u';')));
    m_w.reset();
    m_said.reset();
    m_fx.reset();
    OperatorRights.clear();
  }

  // Class codes map to fixed names; 2, 4 and 14 fold into 1, 3 and 13. The grid's unit column is 3
  // and its currency columns are 4 and 5, while 6 and 7 are always hidden.
  void fieldsPerClass_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<bool>("currency");
    QTest::newRow("户头") << "1"
                          << "户头" << false << true;
    QTest::newRow("日记账 folds to 户头") << "2"
                                          << "户头" << false << true;
    QTest::newRow("实物") << "3"
                          << "实物" << true << false;
    QTest::newRow("实物加数量 folds to 实物") << "4"
                                              << "实物" << true << false;
    QTest::newRow("项目") << "5"
                          << "项目" << false << true;
    QTest::newRow("部门") << "6"
                          << "部门" << false << true;
    QTest::newRow("单位") << "7"
                          << "单位" << false << true;
    QTest::newRow("摊销或预提") << "9"
                                << "摊销或预提" << false << false;
    QTest::newRow("固定资产") << "13"
                              << "固定资产" << true << false;
    QTest::newRow("固定资产原值 folds") << "14"
                                        << "固定资产" << true << false;
  }
  void fieldsPerClass() {
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(bool, unit);
    QFETCH(bool, currency);
    open(cls);
    QCOMPARE(title(), QStringLiteral("请输入要 增加 的 [") + name + QStringLiteral("] 信息："));
    QCOMPARE(shows("edtUnit"), unit);
    QCOMPARE(shows("rdoGrpIsWB"), currency);
    // The currency-name field stays hidden until 是 is chosen.
    QVERIFY(!shows("edtWBMC"));
    // Opens with the input panel only; the list waits for 显示更多功能.
    QVERIFY(!shows("StringGrid1"));
    QVERIFY(shows("btnMore"));
    QVERIFY(!shows("btnDel"));
    if (currency) {
      QTest::mouseClick(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_Yes"), Qt::LeftButton);
      QVERIFY(shows("edtWBMC"));
    }
    toList();
    // The header of the name column is the class name followed by 名称.
    QCOMPARE(grid()->cell(1, 0), name + QStringLiteral("名称"));
    QCOMPARE(!grid()->isColumnHidden(3), unit);
    QCOMPARE(!grid()->isColumnHidden(4), currency);
    QCOMPARE(!grid()->isColumnHidden(5), currency);
    QVERIFY(grid()->isColumnHidden(6) && grid()->isColumnHidden(7));
  }

  void addSaves_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("currency");  // empty: 否
    QTest::addColumn<QString>("row");
    // The name is saved trimmed and its pinyin comes from the trimmed text. 是 with a currency
    // stores the flag 1 and the currency name.
    QTest::newRow("单位 in 美元") << "7"
                                  << " 广州公司 "
                                  << ""
                                  << "美元"
                                  << "广州公司|备||1|美元|gzgs";
    QTest::newRow("单位 without currency") << "7"
                                           << "广州公司"
                                           << ""
                                           << ""
                                           << "广州公司|备||0||gzgs";
    QTest::newRow("实物 with its unit") << "3"
                                        << "钢材"
                                        << "吨"
                                        << ""
                                        << "钢材|备|吨|0||gc";
    QTest::newRow("摊销 has neither") << "9"
                                      << "房租"
                                      << ""
                                      << ""
                                      << "房租|备||0||fz";
    // Names need to be unique only within a class: 销售部 exists in class 6 and is accepted in class
    // 5.
    QTest::newRow("a name of another class") << "5"
                                             << "销售部"
                                             << ""
                                             << ""
                                             << "销售部|备||0||xsb";
    // The quote is saved as typed, and the pinyin keeps Latin letters in lower case.
    QTest::newRow("a quote in the name") << "6"
                                         << "O'Neil商行"
                                         << ""
                                         << ""
                                         << "O'Neil商行|备||0||o'neilsh";
  }
  void addSaves() {
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, currency);
    QFETCH(QString, row);
    const int bh = cls.toInt();
    const QStringList before = itemRows(m_fx->db(), bh);
    open(cls);
    type("edtMC", name);
    type("edtBZ", QStringLiteral("备"));
    if (!unit.isEmpty()) type("edtUnit", unit);
    if (!currency.isEmpty()) {
      QTest::mouseClick(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_Yes"), Qt::LeftButton);
      type("edtWBMC", currency);
    }
    click("btnYES");
    QCOMPARE(m_said->shown(), QStringList{kSaved});
    // The new row is appended after the existing rows of the class.
    QCOMPARE(itemRows(m_fx->db(), bh), before + QStringList{row});
    // Browse state, the list showing with the new item selected.
    QCOMPARE(title(), QString());
    QVERIFY(!shows("pnlInput"));
    QVERIFY(shows("StringGrid1"));
    QVERIFY(!shows("btnMore"));
    // After saving, the current grid row is the new item.
    QCOMPARE(grid()->cell(1, grid()->currentRow()), name.trimmed());
    QVERIFY(child<QPushButton>(m_w.get(), "btnAdd")->isEnabled());
  }

  void addRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("currency");  // null: 否; empty: 是 without a name
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << "   " << QString() << "[名称]不能为空，请输入！";
    // Names are compared without regard to letter case, so abc公司 collides with ABC公司.
    QTest::newRow("name taken") << "北京公司" << QString() << "北京公司 该名称已经存在，不能再增加同名的！";
    QTest::newRow("taken in other letter case")
        << "abc公司" << QString() << "abc公司 该名称已经存在，不能再增加同名的！";
    QTest::newRow("是 without currency") << "天津公司"
                                         << ""
                                         << "你对[是否外币]选择了[是]，就必须填写[外币名称]";
    QTest::newRow("是 with blank currency") << "天津公司"
                                            << "  "
                                            << "你对[是否外币]选择了[是]，就必须填写[外币名称]";
  }
  void addRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, currency);
    QFETCH(QString, message);
    const QStringList before = itemRows(m_fx->db(), 7);
    open(QStringLiteral("7"));
    type("edtMC", name);
    // A null currency leaves 否; "" and "  " both choose 是 and then type that text.
    if (!currency.isNull()) {
      QTest::mouseClick(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_Yes"), Qt::LeftButton);
      type("edtWBMC", currency);
    }
    click("btnYES");
    QCOMPARE(m_said->shown(), QStringList{message});
    // No row is written when the save is refused.
    QCOMPARE(itemRows(m_fx->db(), 7), before);
    // The add state and what was typed stay.
    QCOMPARE(title(), QStringLiteral("请输入要 增加 的 [单位] 信息："));
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), name);
    QVERIFY(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_Yes")->isChecked() == !currency.isNull());
  }

  void modify_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::newRow("a fresh name") << "北京总公司"
                                  << "";
    QTest::newRow("its own name") << "北京公司"
                                  << "";
    QTest::newRow("its own name in other letter case") << "ABC公司"
                                                       << "";
    QTest::newRow("another item's name") << "上海商行"
                                         << "上海商行 该名称已经存在，不能再增加同名的！";
    QTest::newRow("another item's name, other case") << "abc公司"
                                                     << "abc公司 该名称已经存在，不能再增加同名的！";
  }
  void modify() {
    QFETCH(QString, newName);
    QFETCH(QString, message);
    // Rows whose new name is ABC公司 in some letter case edit ABC公司 itself when they are accepted.
    // "abc公司", which is refused, edits 北京公司 and so collides with ABC公司.
    const QString original =
        newName.startsWith(QStringLiteral("abc"), Qt::CaseInsensitive) && message.isEmpty()
            ? QStringLiteral("ABC公司")
            : QStringLiteral("北京公司");
    open(QStringLiteral("7"));
    toList();
    clickRow(original);
    click("btnModi");
    QCOMPARE(title(), QStringLiteral("请输入要 修改 的 [单位] 信息："));
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), original);
    const QStringList before = itemRows(m_fx->db(), 7);
    type("edtMC", newName);
    click("btnYES");
    if (!message.isEmpty()) {
      QCOMPARE(m_said->shown(), QStringList{message});
      QCOMPARE(itemRows(m_fx->db(), 7), before);
      QCOMPARE(title(), QStringLiteral("请输入要 修改 的 [单位] 信息："));
      QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), newName);
      return;
    }
    QCOMPARE(m_said->shown(), QStringList{kSaved});
    QStringList after = before;
    const int at =
        int(before.indexOf(QRegularExpression(QLatin1Char('^') + original + QStringLiteral("\\|.*"))));
    QVERIFY(at >= 0);
    // The seeded rows have no remark, unit or currency, so only the name and its recomputed pinyin
    // change.
    after[at] = newName + QStringLiteral("||") + QStringLiteral("|0||") + PinyinInitialsMid(newName, 1, 40);
    QCOMPARE(itemRows(m_fx->db(), 7), after);
    QCOMPARE(grid()->cell(1, grid()->currentRow()), newName);
  }

  void modifyKeepsCurrency() {
    // Gives 上海商行 the currency 港币 directly, so 修改 must load it. Choosing 否 then saves flag 0 with
    // an empty currency name.
    QVERIFY(ExecSql(m_fx->db(), QStringLiteral("update fzkmGL set sx=1, wbmc='港币' where mc='上海商行'")));
    open(QStringLiteral("7"));
    toList();
    clickRow(QStringLiteral("上海商行"));
    click("btnModi");
    QVERIFY(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_Yes")->isChecked());
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtWBMC")->text(), QStringLiteral("港币"));
    QTest::mouseClick(child<QRadioButton>(m_w.get(), "rdoGrpIsWB_No"), Qt::LeftButton);
    click("btnYES");
    QCOMPARE(m_said->shown(), QStringList{kSaved});
    QVERIFY(itemRows(m_fx->db(), 7)
                .contains(QStringLiteral("上海商行|||0||") + PinyinInitials(QStringLiteral("上海商行"))));
  }

  void modifyNeedsARow() {
    // The fixture seeds only classes 6 and 7.
    open(QStringLiteral("5"));  // a class without items
    toList();
    click("btnModi");
    QCOMPARE(m_said->shown(), QStringList{QStringLiteral("请先点击表格中要修改的项目！")});
    QCOMPARE(title(), QString());
  }

  void moreWhileEditing_data() {
    QTest::addColumn<bool>("modifying");
    QTest::addColumn<QString>("message");
    QTest::newRow("adding") << false << "目前处在[增加]状态，须点击 [不保存] 才能显示更多功能！";
    QTest::newRow("modifying") << true << "目前处在[修改]状态，须点击 [不保存] 才能显示更多功能！";
  }
  void moreWhileEditing() {
    QFETCH(bool, modifying);
    QFETCH(QString, message);
    open(QStringLiteral("7"));
    if (modifying) {
      // The list is not showing yet: 修改 is reached after growing it once.
      toList();
      clickRow(QStringLiteral("北京公司"));
      click("btnModi");
    }
    // Clears the earlier messages so that only the reply to 显示更多功能 is checked.
    m_said->clear();
    click("btnMore");
    QCOMPARE(m_said->shown(), QStringList{message});
    QVERIFY(shows("pnlInput"));
  }

  void moreShowsTheList() {
    open(QStringLiteral("7"));
    const QPoint opened = m_w->pos();
    click("btnNO");
    // Showing the list moves the window up by 30 pixels. The grid order is not the insertion order
    // (北京, 上海, ABC, 5%).
    QCOMPARE(m_w->pos(), opened - QPoint(0, 30));
    QCOMPARE(gridNames(), QStringList({"5%公司", "ABC公司", "北京公司", "上海商行"}));
    QVERIFY(!shows("btnMore"));
    click("btnAdd");
    QCOMPARE(title(), QStringLiteral("请输入要 增加 的 [单位] 信息："));
    // In the add state, 修改 is disabled.
    QVERIFY(!child<QPushButton>(m_w.get(), "btnModi")->isEnabled());
  }

  void rights_data() {
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("modifying");
    // Each tag names the right its id stands for; 30 is required for both adding and modifying.
    QTest::newRow("adding without 增加辅助科目") << 35 << false;
    QTest::newRow("modifying without 修改辅助科目") << 37 << true;
    QTest::newRow("adding without 基础设置") << 30 << false;
    QTest::newRow("modifying without 基础设置") << 30 << true;
  }
  void rights() {
    QFETCH(int, refused);
    QFETCH(bool, modifying);
    const QStringList before = itemRows(m_fx->db(), 7);
    open(QStringLiteral("7"));
    // Rights are withdrawn only after opening, so the refusals come from the save and the list
    // buttons.
    OperatorRights = rightsWithout(refused);
    const QString refusal = RightsRefusalMessage(OperatorRights, 30, modifying ? 37 : 35);
    QVERIFY(refusal.startsWith(QStringLiteral("对不起！你没有")));
    if (!modifying) {
      // Opened to add: the save is refused, the typing stays.
      type("edtMC", QStringLiteral("天津公司"));
      click("btnYES");
      QCOMPARE(m_said->shown(), QStringList{refusal});
      QCOMPARE(itemRows(m_fx->db(), 7), before);
      QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), QStringLiteral("天津公司"));
      QCOMPARE(title(), QStringLiteral("请输入要 增加 的 [单位] 信息："));
      // 增加 of the list is refused as well.
      toList();
      m_said->clear();
      // 增加 in the browse state is refused, and the title stays empty.
      click("btnAdd");
    } else {
      toList();
      clickRow(QStringLiteral("北京公司"));
      click("btnModi");
    }
    QCOMPARE(m_said->shown(), QStringList{refusal});
    QCOMPARE(title(), QString());
    QCOMPARE(itemRows(m_fx->db(), 7), before);
  }

  void modifyRefusedAtSave() {
    // The right went while the change was typed.
    open(QStringLiteral("7"));
    toList();
    clickRow(QStringLiteral("北京公司"));
    click("btnModi");
    type("edtMC", QStringLiteral("北京总公司"));
    // Withdrawn after the typing, so the refusal comes at the save and the typed name stays.
    OperatorRights = rightsWithout(37);
    const QStringList before = itemRows(m_fx->db(), 7);
    click("btnYES");
    QCOMPARE(m_said->shown(), QStringList{RightsRefusalMessage(OperatorRights, 30, 37)});
    QCOMPARE(itemRows(m_fx->db(), 7), before);
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), QStringLiteral("北京总公司"));
  }

  void databaseErrorKeepsTheInput() {
    // A unique remark makes the second item with that remark fail in the database.
    QVERIFY(ExecSql(m_fx->db(), QStringLiteral("update fzkmGL set bz='同' where mc='北京公司'")));
    QVERIFY(ExecSql(m_fx->db(), QStringLiteral("CREATE UNIQUE INDEX fz_bz ON fzkmGL (bz)")));
    const QStringList before = itemRows(m_fx->db(), 7);
    open(QStringLiteral("7"));
    type("edtMC", QStringLiteral("天津公司"));
    type("edtBZ", QStringLiteral("同"));
    click("btnYES");
    // Exactly one message comes, it is not the save notice, and it names the installation folder.
    QCOMPARE(m_said->shown().size(), 1);
    QVERIFY(m_said->last() != kSaved);
    QVERIFY(m_said->last().contains(m_fx->install().dir()));
    QCOMPARE(itemRows(m_fx->db(), 7), before);
    QCOMPARE(title(), QStringLiteral("请输入要 增加 的 [单位] 信息："));
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtMC")->text(), QStringLiteral("天津公司"));
    QCOMPARE(child<QLineEdit>(m_w.get(), "edtBZ")->text(), QStringLiteral("同"));
  }

  // A match is on pinyin initials in any letter case, or on part of the name. %, ' and _ match
  // themselves, and ' shows no error.
  void filterBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("pinyin") << "bj" << QStringList{"北京公司"};
    QTest::newRow("pinyin in capitals") << "BJ" << QStringList{"北京公司"};
    QTest::newRow("part of the name") << "公司" << QStringList{"5%公司", "ABC公司", "北京公司"};
    QTest::newRow("a % is itself") << "%" << QStringList{"5%公司"};
    QTest::newRow("a quote is itself") << "'" << QStringList{};
    QTest::newRow("an underscore is itself") << "_" << QStringList{};
    QTest::newRow("blank shows all") << "  " << QStringList{"5%公司", "ABC公司", "北京公司", "上海商行"};
  }
  void filterBox() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    open(QStringLiteral("7"));
    toList();
    type("edtFilter", text);
    QCOMPARE(gridNames(), names);
    QVERIFY(m_said->shown().isEmpty());
    // Clearing the box and pressing 过滤 brings back all four items.
    type("edtFilter", QString());
    click("btnFilter");
    QCOMPARE(gridNames().size(), 4);
  }
};

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TstAddFzkm)
#include "tst_addfzkm.moc"
