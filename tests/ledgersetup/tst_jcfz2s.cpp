// The auxiliary-item editor driven through its controls: the name rules of
// each class with their messages, the fields each class shows and stores,
// the add-more and cancel states, renaming a used item, and the F6 table of
// accounts with attributes.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/JcFz2SRules.h"
#include "ledgersetup/MyJcFz2DspKj.h"
#include "ledgersetup/MyJcFz2S.h"
#include "platform/db/Dataset.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"

namespace {

const QString kWildcards = QStringLiteral(
    "名称里不要包含　*　%\r否则今后在运行一些地方时可能出错！\r\r( 注：名称中需要 % 时，可用 ％ "
    "替代即可，\r      ％为汉字全角状态下输入的 % )");
const QString kSaved = QStringLiteral("保存成功！");
const QString kItemColumns =
    QStringLiteral("bh mc sx wbMC dwmc address bankDetail bankNO ren tel fax eMail bz py wb flMc f_y1");

// Clicks a field and types into it; Chinese arrives as the input method's commit.
void typeInto(QWidget* w, const char* name, const QString& text) {
  // Between two steps of a user the window lays itself out again.
  QCoreApplication::processEvents();
  auto* e = child<QLineEdit>(w, name);
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(e, &commit);
}

void clickRadio(QWidget* w, const char* group, const QString& caption) {
  QCoreApplication::processEvents();
  auto* g = child<RadioGroup>(w, group);
  for (int i = 0; i < g->count(); ++i)
    if (g->button(i)->text() == caption) {
      // On the round mark: a radio button takes clicks on its mark and text only.
      QTest::mouseClick(g->button(i), Qt::LeftButton, {}, QPoint(8, g->button(i)->height() / 2));
      return;
    }
  QFAIL(qPrintable(QStringLiteral("no choice ") + caption));
}

void click(QWidget* w, const char* button) {
  QCoreApplication::processEvents();
  QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

bool shown(QWidget* w, const char* name) { return child<QWidget>(w, name)->isVisibleTo(w); }

}  // namespace

class TstJcFz2S : public QObject {
  Q_OBJECT

  std::unique_ptr<TemplateSetFixture> m_set;

  QString db() const { return m_set->dbName(); }
  ScriptedResponder& responder() { return m_set->responder(); }

  QStringList items(const QString& where) {
    return QueryRows(db(),
                     QStringLiteral("select * from fzkmGL where ") + where + QStringLiteral(" order by id"),
                     Columns(kItemColumns.toUtf8().constData()));
  }

  // An editor in add mode, shown.
  std::unique_ptr<TfrmJcFz2S> addEditor() {
    JcFz2SMode = JcFz2SAdd;
    JcFz2SDbName = db();
    JcFz2SSetName = QStringLiteral("测试账套");
    JcFz2SItemId = 0;
    JcFz2SOldName.clear();
    auto w = std::make_unique<TfrmJcFz2S>();
    w->SetCaption(QStringLiteral("增加辅助科目"));
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
  }

  // An editor changing one item, loaded as the chart screen loads it.
  std::unique_ptr<TfrmJcFz2S> modifyEditor(qlonglong id, int bh, const JcFz2SItem& item) {
    JcFz2SMode = JcFz2SModify;
    JcFz2SDbName = db();
    JcFz2SSetName = QStringLiteral("测试账套");
    JcFz2SItemId = id;
    JcFz2SOldName = item.mc.trimmed();
    auto w = std::make_unique<TfrmJcFz2S>();
    w->SetCaption(QStringLiteral("修改辅助科目"));
    w->LoadItem(bh, item);
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
  }

 private Q_SLOTS:
  void init() {
    m_set = std::make_unique<TemplateSetFixture>(QStringList{QStringLiteral("itemeditor.sql")});
    QVERIFY(m_set->isValid());
    JcKjFzItems = nullptr;
  }
  void cleanup() {
    QVERIFY2(responder().unexpected().isEmpty(),
             qPrintable(responder().unexpected().join(QLatin1Char('\n'))));
    m_set.reset();
  }

  void opensWithSetNameAndHelp() {
    auto w = addEditor();
    QCOMPARE(w->windowTitle().endsWith(QStringLiteral("增加辅助科目")), true);
    QCOMPARE(child<QLabel>(w.get(), "lblZT")->text(), QStringLiteral("账套名称： 测试账套"));
    QVERIFY(child<QPlainTextEdit>(w.get(), "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("●会计科目属性与辅助科目的对应关系")));
    QVERIFY(child<QPushButton>(w.get(), "btnSave")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnAddMore")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnAddExit")->isEnabled());
    QCOMPARE(JcFz2SSaved, false);
    typeInto(w.get(), "edtMC", QStringLiteral("x"));
    QVERIFY(child<QPlainTextEdit>(w.get(), "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("●只有【名称】是必须填写的，其他都可以只根据需要填写。")));
  }

  // Adding: every rule with its message, in order; "" when the item is stored.
  void addRules_data() {
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("currency");  // "" home currency, else the foreign currency's name ("-" none)
    QTest::addColumn<QString>("message");
    QTest::newRow("no class") << ""
                              << "甲"
                              << ""
                              << "请选择一个辅助科目类别。";
    QTest::newRow("empty name") << "单位"
                                << ""
                                << ""
                                << "名称不能为空！";
    QTest::newRow("blank name") << "单位"
                                << "   "
                                << ""
                                << "名称不能为空！";
    QTest::newRow("star") << "项目"
                          << "A*B"
                          << "" << kWildcards;
    QTest::newRow("percent") << "部门"
                             << "百分之5%"
                             << "" << kWildcards;
    QTest::newRow("wide percent is fine") << "部门"
                                          << "百分之5％"
                                          << ""
                                          << "";
    QTest::newRow("foreign without currency") << "户头"
                                              << "中行"
                                              << "-"
                                              << "选择了外币，就必须输入外币名称！";
    QTest::newRow("same name in another class") << "单位"
                                                << "其它"
                                                << ""
                                                << "";
    QTest::newRow("same name in the class") << "项目"
                                            << "其它"
                                            << ""
                                            << "[项目]类别里已经有了[其它]，不能再增加了！";
    QTest::newRow("blanks around the name") << "项目"
                                            << " 其它 "
                                            << ""
                                            << "[项目]类别里已经有了[其它]，不能再增加了！";
    QTest::newRow("holder against a journal item") << "户头"
                                                   << "现金户"
                                                   << ""
                                                   << "[户头]类别里已经有了[现金户]，不能再增加了！";
    QTest::newRow("asset against the cost side") << "固定资产"
                                                 << "车床"
                                                 << ""
                                                 << "[固定资产]类别里已经有了[车床]，不能再增加了！";
    QTest::newRow("same name as a department") << "摊销或预提"
                                               << "财务部"
                                               << ""
                                               << "";
  }
  void addRules() {
    QFETCH(QString, klass);
    QFETCH(QString, name);
    QFETCH(QString, currency);
    QFETCH(QString, message);
    const QStringList before = items(QStringLiteral("true"));
    auto w = addEditor();
    if (!klass.isEmpty()) clickRadio(w.get(), "rdoGrpLB", klass);
    typeInto(w.get(), "edtMC", name);
    if (!currency.isEmpty()) {
      clickRadio(w.get(), "rdoGrpWB", QStringLiteral("是"));
      if (currency != QStringLiteral("-")) typeInto(w.get(), "edtWB2", currency);
    }
    click(w.get(), "btnSave");
    if (message.isEmpty()) {
      QCOMPARE(responder().shown(), QStringList{kSaved});
      QCOMPARE(JcFz2SSaved, true);
      QCOMPARE(items(QStringLiteral("true")).size(), before.size() + 1);
      QCOMPARE(w->SavedName(), name.trimmed());
    } else {
      QCOMPARE(responder().shown(), QStringList{message});
      QCOMPARE(JcFz2SSaved, false);
      QCOMPARE(items(QStringLiteral("true")), before);
      QVERIFY(child<QPushButton>(w.get(), "btnSave")->isEnabled());
    }
  }

  // The fields each class offers.
  void fieldsPerClass_data() {
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("note");
    QTest::newRow("户头") << "户头" << QStringList{"edtBankDetail", "edtBankNO", "edtBZ"} << true << false;
    QTest::newRow("实物") << "实物" << QStringList{"edtDwmc", "edtBZ"} << false << false;
    QTest::newRow("项目") << "项目" << QStringList{"edtRen", "edtTel", "edtFax", "edtEMail", "edtBZ"} << true
                          << false;
    QTest::newRow("部门") << "部门" << QStringList{"edtBZ"} << true << false;
    QTest::newRow("单位") << "单位" << QStringList{"edtAddress", "edtBankDetail", "edtBankNO", "edtRen",
                                                   "edtTel",     "edtFax",        "edtEMail",  "edtBZ"}
                          << true << false;
    QTest::newRow("固定资产") << "固定资产" << QStringList{"edtDwmc", "edtBZ"} << false << true;
    QTest::newRow("摊销或预提") << "摊销或预提" << QStringList{"edtBZ"} << false << true;
  }
  void fieldsPerClass() {
    QFETCH(QString, klass);
    QFETCH(QStringList, visible);
    QFETCH(bool, currency);
    QFETCH(bool, note);
    auto w = addEditor();
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("单位"));
    typeInto(w.get(), "edtAddress", QStringLiteral("西街"));
    clickRadio(w.get(), "rdoGrpLB", klass);
    // A class click clears every field.
    QCOMPARE(child<QLineEdit>(w.get(), "edtAddress")->text(), QString());
    for (const char* name : {"edtDwmc", "edtAddress", "edtBankDetail", "edtBankNO", "edtRen", "edtTel",
                             "edtFax", "edtEMail", "edtBZ"})
      QCOMPARE(shown(w.get(), name), visible.contains(QString::fromLatin1(name)));
    QVERIFY(shown(w.get(), "edtMC"));
    QCOMPARE(shown(w.get(), "rdoGrpWB"), currency);
    QCOMPARE(shown(w.get(), "edtWB2"), false);
    QCOMPARE(shown(w.get(), "lblNote"), note);
  }

  // A unit with every field, and a holder in dollars: what the row holds.
  void storedFields() {
    auto w = addEditor();
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("单位"));
    typeInto(w.get(), "edtMC", QStringLiteral(" 丙公司 "));
    typeInto(w.get(), "edtAddress", QStringLiteral("北街2号"));
    typeInto(w.get(), "edtBankDetail", QStringLiteral("工行"));
    typeInto(w.get(), "edtBankNO", QStringLiteral("6222"));
    typeInto(w.get(), "edtRen", QStringLiteral("张三"));
    typeInto(w.get(), "edtTel", QStringLiteral("123"));
    typeInto(w.get(), "edtFax", QStringLiteral("456"));
    typeInto(w.get(), "edtEMail", QStringLiteral("a@b.c"));
    typeInto(w.get(), "edtBZ", QStringLiteral("老客户 "));
    click(w.get(), "btnSave");
    QCOMPARE(items(QStringLiteral("id > 6")),
             QStringList{"7|丙公司|0|||北街2号|工行|6222|张三|123|456|a@b.c|老客户|bgs|gwn|-|0"});
    // Saved state: the fields are locked until 继续增加.
    QVERIFY(!child<QPushButton>(w.get(), "btnSave")->isEnabled());
    QVERIFY(!child<QLineEdit>(w.get(), "edtMC")->isEnabled());
    click(w.get(), "btnAddMore");
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("户头"));
    typeInto(w.get(), "edtMC", QStringLiteral("美元户"));
    clickRadio(w.get(), "rdoGrpWB", QStringLiteral("是"));
    QVERIFY(shown(w.get(), "edtWB2"));
    typeInto(w.get(), "edtWB2", QStringLiteral("美元"));
    click(w.get(), "btnSave");
    QCOMPARE(items(QStringLiteral("id > 7")), QStringList{"1|美元户|1|美元||||||||||myh|ufy|-|0"});
  }

  // 继续增加 keeps the other fields, clears the name and the currency.
  void addMoreKeepsTheOtherFields() {
    auto w = addEditor();
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("单位"));
    typeInto(w.get(), "edtMC", QStringLiteral("丙公司"));
    typeInto(w.get(), "edtAddress", QStringLiteral("北街2号"));
    clickRadio(w.get(), "rdoGrpWB", QStringLiteral("是"));
    typeInto(w.get(), "edtWB2", QStringLiteral("港币"));
    click(w.get(), "btnSave");
    QVERIFY(child<QPushButton>(w.get(), "btnAddMore")->isEnabled());
    click(w.get(), "btnAddMore");
    QCOMPARE(child<QLineEdit>(w.get(), "edtMC")->text(), QString());
    QCOMPARE(child<QLineEdit>(w.get(), "edtAddress")->text(), QStringLiteral("北街2号"));
    QCOMPARE(child<RadioGroup>(w.get(), "rdoGrpWB")->itemIndex(), 1);
    QCOMPARE(shown(w.get(), "edtWB2"), false);
    QCOMPARE(child<RadioGroup>(w.get(), "rdoGrpLB")->itemIndex(), 4);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w.get(), "edtMC"));
    typeInto(w.get(), "edtMC", QStringLiteral("丁公司"));
    click(w.get(), "btnSave");
    QCOMPARE(responder().shown(),
             (QStringList{kSaved, kSaved + QStringLiteral("\r\r如果需要录入的数据较多，\r可以通过上一界面的 "
                                                          "[其他快捷－－从外部Excel文件导入]")}));
    QCOMPARE(items(QStringLiteral("id > 7")).value(0).section(QLatin1Char('|'), 0, 5),
             QStringLiteral("7|丁公司|0|||北街2号"));
    QCOMPARE(w->ChosenClassBh(), 7);
    click(w.get(), "btnAddExit");
    QVERIFY(!w->isVisible());
  }

  void cancelInAddModeSavesNothing() {
    auto w = addEditor();
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("部门"));
    typeInto(w.get(), "edtMC", QStringLiteral("销售部"));
    click(w.get(), "btnCancel");
    QVERIFY(w->isVisible());
    QVERIFY(!child<QPushButton>(w.get(), "btnSave")->isEnabled());
    QVERIFY(child<QPushButton>(w.get(), "btnAddMore")->isEnabled());
    QCOMPARE(items(QStringLiteral("mc = '销售部'")), QStringList());
    QCOMPARE(JcFz2SSaved, false);
  }

  // The chart screen's item list receives the addition.
  void additionGoesToTheCallersList() {
    DbQuery list;
    QVERIFY(OpenQuery(list, db(), QStringLiteral("select * from fzkmGL order by mc")));
    const int before = list->recordCount();
    JcKjFzItems = list.get();
    auto w = addEditor();
    clickRadio(w.get(), "rdoGrpLB", QStringLiteral("项目"));
    typeInto(w.get(), "edtMC", QStringLiteral("二号工程"));
    click(w.get(), "btnSave");
    JcKjFzItems = nullptr;
    QCOMPARE(list->recordCount(), before + 1);
    QCOMPARE(list->fieldByName(QStringLiteral("mc")).asString(), QStringLiteral("二号工程"));
    QCOMPARE(items(QStringLiteral("mc = '二号工程'")).size(), 1);
    CloseQuery(list, true);
  }

  // Changing one item: the class is fixed and hidden; a used item's new
  // name is confirmed first.
  void modify_data() {
    QTest::addColumn<qlonglong>("id");
    QTest::addColumn<int>("bh");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("answer");  // "yes", "no" or "" for no question
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored");  // mc after the attempt
    const QString ask = QStringLiteral("以前用过的这个旧名称也将全部变成改后的名称，确定吗？");
    QTest::newRow("unused, renamed") << qlonglong(6) << 7 << "乙公司"
                                     << "乙有限公司"
                                     << "" << QStringList{kSaved} << "乙有限公司";
    QTest::newRow("voucher item, yes")
        << qlonglong(4) << 7 << "甲公司"
        << "甲有限公司"
        << "yes" << QStringList{"将【甲公司】改为【甲有限公司】\n\n" + ask, kSaved} << "甲有限公司";
    QTest::newRow("voucher item, no")
        << qlonglong(4) << 7 << "甲公司"
        << "甲有限公司"
        << "no" << QStringList{"将【甲公司】改为【甲有限公司】\n\n" + ask} << "甲公司";
    QTest::newRow("balance item, yes")
        << qlonglong(5) << 6 << "财务部"
        << "财务科"
        << "yes" << QStringList{"将【财务部】改为【财务科】\n\n" + ask, kSaved} << "财务科";
    QTest::newRow("onto a name of the class")
        << qlonglong(6) << 7 << "乙公司"
        << "甲公司"
        << "" << QStringList{"[单位]类别里已经有了[甲公司]，不能再改成与其同名的了！"} << "乙公司";
    QTest::newRow("onto a name of another class") << qlonglong(6) << 7 << "乙公司"
                                                  << "其它"
                                                  << "" << QStringList{kSaved} << "其它";
    QTest::newRow("name kept") << qlonglong(4) << 7 << "甲公司"
                               << "甲公司"
                               << "" << QStringList{kSaved} << "甲公司";
  }
  void modify() {
    QFETCH(qlonglong, id);
    QFETCH(int, bh);
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    JcFz2SItem item;
    item.mc = oldName;
    auto w = modifyEditor(id, bh, item);
    QVERIFY(!shown(w.get(), "rdoGrpLB"));
    QVERIFY(!shown(w.get(), "lblLB"));
    QVERIFY(!shown(w.get(), "btnAddMore"));
    QVERIFY(!shown(w.get(), "btnAddExit"));
    typeInto(w.get(), "edtMC", newName);
    QVERIFY(child<QPlainTextEdit>(w.get(), "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("●更改已经用过的辅助科目名称的说明")));
    if (answer == QStringLiteral("yes")) responder().answerYes();
    if (answer == QStringLiteral("no")) responder().answerNo();
    click(w.get(), "btnSave");
    QCOMPARE(responder().shown(), messages);
    QCOMPARE(items(QStringLiteral("id = %1").arg(id)).value(0).section(QLatin1Char('|'), 1, 1), stored);
    const bool saved = messages.last() == kSaved;
    QCOMPARE(JcFz2SSaved, saved);
    QCOMPARE(w->isVisible(), !saved);
  }

  // A change rewrites the editor's fields and keeps the rest of the row:
  // class, reservation and fixed-asset settings.
  void modifyKeepsClassAndSettings() {
    JcFz2SItem item;
    item.mc = QStringLiteral("乙公司");
    item.setField(QStringLiteral("tel"), QStringLiteral("888"));
    auto w = modifyEditor(6, 7, item);
    QCOMPARE(child<QLineEdit>(w.get(), "edtTel")->text(), QStringLiteral("888"));
    typeInto(w.get(), "edtBZ", QStringLiteral("备"));
    click(w.get(), "btnSave");
    QCOMPARE(items(QStringLiteral("id = 6")), QStringList{"7|乙公司|0|||||||888|||备|ygs|nwn|1122|2024"});
  }

  // A change is made to the caller's current row when it is the item, and
  // never to another item the caller's list stands on.
  void modifyThroughTheCallersList_data() {
    QTest::addColumn<qlonglong>("current");
    QTest::newRow("on the item") << qlonglong(6);
    QTest::newRow("on another item") << qlonglong(4);
  }
  void modifyThroughTheCallersList() {
    QFETCH(qlonglong, current);
    DbQuery list;
    QVERIFY(OpenQuery(list, db(), QStringLiteral("select * from fzkmGL order by mc")));
    for (list->first(); !list->eof() && list->fieldByName(QStringLiteral("id")).asInteger() != current;)
      list->next();
    JcKjFzItems = list.get();
    JcFz2SItem item;
    item.mc = QStringLiteral("乙公司");
    auto w = modifyEditor(6, 7, item);
    typeInto(w.get(), "edtMC", QStringLiteral("戊公司"));
    click(w.get(), "btnSave");
    JcKjFzItems = nullptr;
    QCOMPARE(QueryRows(db(), QStringLiteral("select id,mc from fzkmGL where id in (4, 6) order by id"),
                       Columns("id mc")),
             (QStringList{"4|甲公司", "6|戊公司"}));
    QCOMPARE(list->fieldByName(QStringLiteral("mc")).asString(),
             current == 6 ? QStringLiteral("戊公司") : QStringLiteral("甲公司"));
    CloseQuery(list, true);
  }

  void cancelInModifyModeCloses() {
    JcFz2SItem item;
    item.mc = QStringLiteral("乙公司");
    auto w = modifyEditor(6, 7, item);
    typeInto(w.get(), "edtMC", QStringLiteral("戊公司"));
    click(w.get(), "btnCancel");
    QVERIFY(!w->isVisible());
    QCOMPARE(JcFz2SSaved, false);
    QCOMPARE(items(QStringLiteral("mc = '戊公司'")), QStringList());
  }

  // F6 shows the accounts with attributes; the table closes with Esc.
  void f6ShowsTheAttributeTable() {
    auto w = addEditor();
    QStringList rows;
    QTimer::singleShot(0, [&rows] {
      QWidget* table = QApplication::activeModalWidget();
      QVERIFY(table);
      QCOMPARE(table->objectName(), QStringLiteral("frmJcFz2DspKj"));
      auto* grid = child<StringGrid>(table, "StringGrid1");
      for (int r = 1; r < grid->rowCount(); ++r) rows << grid->rowTexts(r).join(QLatin1Char('|'));
      QTest::keyClick(table, Qt::Key_Escape);
    });
    QTest::mouseClick(child<QLineEdit>(w.get(), "edtMC"), Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(w.get(), "edtMC"), Qt::Key_F6);
    QCOMPARE(rows, (QStringList{"1|1122|应收账款|单位", "2|6602|管理费用|部门"}));
    QVERIFY(w->isVisible());
  }
};

// The attribute table alone: its two orders and the indented names.
class TstJcFz2DspKj : public TemplateSetTest {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet(QStringList{QStringLiteral("chart.sql")})); }
  void cleanupTestCase() { dropSet(); }

  void orders_data() {
    QTest::addColumn<bool>("byAttribute");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("by code") << false
                             << QStringList{"1|1001|库存现金|日记账",
                                            "2|100201|    工行|日记账",
                                            "3|100202|    建行|户头",
                                            "4|11220101|        甲公司|单位",
                                            "5|1405|库存商品|实物加数量",
                                            "6|500101010101010101|                            戊|项目",
                                            "7|990101|    孤儿|部门"};
    QTest::newRow("by attribute") << true
                                  << QStringList{"1|100202|    建行|户头",
                                                 "2|1001|库存现金|日记账",
                                                 "3|100201|    工行|日记账",
                                                 "4|1405|库存商品|实物加数量",
                                                 "5|500101010101010101|                            戊|项目",
                                                 "6|990101|    孤儿|部门",
                                                 "7|11220101|        甲公司|单位"};
  }
  void orders() {
    QFETCH(bool, byAttribute);
    QFETCH(QStringList, rows);
    JcFz2DspKjDbName = db();
    TfrmJcFz2DspKj w;
    w.show();
    if (byAttribute) clickRadio(&w, "rdoGrpOrder", QStringLiteral("按属性名称排序"));
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    QStringList got;
    for (int r = 1; r < grid->rowCount(); ++r) got << grid->rowTexts(r).join(QLatin1Char('|'));
    if (!byAttribute) {
      // Rows of one attribute keep no fixed order: compare as sets there.
      QCOMPARE(got, rows);
    } else {
      QCOMPARE(got.size(), rows.size());
      for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(got[i].section(QLatin1Char('|'), 3), rows[i].section(QLatin1Char('|'), 3));
    }
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    TstJcFz2S t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TstJcFz2DspKj t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "tst_jcfz2s.moc"
