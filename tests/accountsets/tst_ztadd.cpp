// The account-set creation wizard driven through its controls: its pages,
// hints and keys, every refusal, the sets it makes with and without an
// accounting system, and the failures that must leave nothing behind.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "accountsets/MyZtAdd.h"
#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetError.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

const QString kDone = QStringLiteral("创建完成！请按照系统的说明进行后续的建账工作。");
const QString kFailed = QStringLiteral("创建失败！请检查。");
const QString kDuplicate = QStringLiteral("系统中已存在同名账套！\r\r请另起一个账套名称。");
const QString kSetColumns = QStringLiteral(
    "mc py wb beginYear beginMonth jzYear jzMonth dwmc dwzg dwkj dwsh dwjz TID kjgs zdLX eMail "
    "bbMode dbname bbXls IsSelect pause fax xh");

int count(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return -1;
  const int n = int(q->fieldByName(QStringLiteral("n")).asInteger());
  CloseQuery(q, true);
  return n;
}

int setCount() {
  return count(QStringLiteral("cwSys.mdb"), QStringLiteral("select count(*) as n from ztGL"));
}

// The files of account sets in the system-data folder.
QStringList sysdataFiles() {
  const QRegularExpression setFile(QStringLiteral("^(cw[0-9]+\\.mdb|报表定义_帐套.*)$"));
  return QDir(SysDataDir).entryList(QDir::Files, QDir::Name).filter(setFile);
}

// Chinese comes from the input method: the text it commits into the field.
void typeChinese(QWidget* field, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(field, &commit);
}

int rowOfSystem(QListWidget* list, int zdbh) {
  for (int i = 1; i < list->count(); ++i)
    if (SystemNumberOfEntry(list->item(i)->text()) == zdbh) return i;
  return -1;
}

}  // namespace

class TstZtAdd : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;

  // Fills the three fields every set needs and picks the list entry.
  static void fill(TfrmZtAdd& w, const QString& name, const QString& unit, int row) {
    child<QLineEdit>(&w, "EditA1")->setText(name);
    child<QLineEdit>(&w, "EditB1")->setText(unit);
    child<QListWidget>(&w, "lstZD")->setCurrentRow(row);
  }

  static void fillSystem(TfrmZtAdd& w, const QString& name, int zdbh) {
    auto* list = child<QListWidget>(&w, "lstZD");
    if (zdbh > 0 && rowOfSystem(list, zdbh) < 0) child<QCheckBox>(&w, "chkPause_zd")->click();
    fill(w, name, QStringLiteral("澄川市第一商贸有限公司"), zdbh > 0 ? rowOfSystem(list, zdbh) : 0);
  }

  static void addSet(const QString& name) {
    QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("insert into ztGL (mc, dbname) values (") +
                                                     SqlQuoted(name) + QStringLiteral(", 'x.mdb')")));
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    QVERIFY(m_install->isValid());
    m_install->useAsDataRoot();
  }
  void cleanup() {
    m_install.reset();
    SysDataDir.clear();
    DataRoot.clear();
  }

  void opensOnPageOneWithDefaults() {
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    QCOMPARE(w.windowTitle().right(5), QStringLiteral("创建新账套"));
    auto* pages = child<QTabWidget>(&w, "PageControl1");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(3), QStringLiteral("第四步 确认或放弃？"));
    QCOMPARE(child<QLineEdit>(&w, "EditA2")->text(), QStringLiteral("2026"));
    QCOMPARE(child<QLineEdit>(&w, "EditA3")->text(), QStringLiteral("12"));
    QCOMPARE(child<QLineEdit>(&w, "EditC1")->text(), QStringLiteral("4333"));
    QCOMPARE(
        child<QLabel>(&w, "lblBMemo")->text(),
        QStringLiteral("说明：本页除 [单位名称 ] 外，其他可以暂时不填；以后在 [账套管理－－修改账套信息 ] "
                       "里补充或修改！"));
    QVERIFY(child<QPlainTextEdit>(&w, "MemoC1")
                ->toPlainText()
                .startsWith(QStringLiteral("\n●若不选择系统提供的会计科目，则：\n\n")));
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    QCOMPARE(grid->rowTexts(0),
             (QStringList{QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称")}));
    QCOMPARE(grid->colWidth(1), 70);
    QCOMPARE(r.shown(), QStringList());
  }

  // 17 systems, or all 25 behind the check box, always after "( 不选择 )".
  void systemList() {
    ScriptedResponder r;
    TfrmZtAdd w;
    auto* list = child<QListWidget>(&w, "lstZD");
    QCOMPARE(list->count(), 18);
    QCOMPARE(list->item(0)->text(), QStringLiteral("     ( 不选择 )"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("51    小企业会计准则(小规模、一般)"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("1       企业会计准则(小规模、一般)"));
    QCOMPARE(list->currentRow(), -1);
    QCOMPARE(rowOfSystem(list, 24), -1);
    child<QCheckBox>(&w, "chkPause_zd")->click();
    QCOMPARE(list->count(), 26);
    QCOMPARE(list->item(0)->text(), QStringLiteral("     ( 不选择 )"));
    QCOMPARE(list->item(18)->text(), QStringLiteral("24    行政单位（2014年起启用）"));
    QCOMPARE(list->currentRow(), -1);
  }

  void choosingASystemShowsItsChartAndLocksTheRule() {
    ScriptedResponder r;
    TfrmZtAdd w;
    auto* list = child<QListWidget>(&w, "lstZD");
    auto* rule = child<QLineEdit>(&w, "EditC1");
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    auto* memo = child<QPlainTextEdit>(&w, "MemoC1");
    list->setCurrentRow(1);
    QCOMPARE(child<QLabel>(&w, "lblC3Memo")->text(), list->item(1)->text());
    QCOMPARE(rule->text(), QStringLiteral("433333"));
    QVERIFY(!rule->isEnabled());
    QCOMPARE(w.ZtAddTemplateFile(), QStringLiteral("bbdy_zd51.xlsx"));
    QVERIFY(
        memo->toPlainText().startsWith(QStringLiteral("\n\n●适用于：\n\n  小企业、小规模或一般纳税人。\n")));
    QVERIFY(memo->toPlainText().endsWith(
        QStringLiteral("\n\n\n\n●本处显示的会计科目仅供查看！\n\n  若需增加、删除、修改科目，\n"
                       "  可在[基础设置]-[会计科目设置]中进行")));
    const int accounts =
        count(QStringLiteral("cwFrm.mdb"), QStringLiteral("select count(*) as n from kjkmGL0 where zdbh=51"));
    QVERIFY(accounts > 0);
    QCOMPARE(grid->rowCount(), accounts + 1);
    QCOMPARE(grid->rowTexts(1),
             (QStringList{QStringLiteral("1"), QStringLiteral("1001"), QStringLiteral("库存现金")}));
    QCOMPARE(grid->rowTexts(4),
             (QStringList{QStringLiteral("4"), QStringLiteral("1012001"), QStringLiteral("    银行汇票")}));

    list->setCurrentRow(0);
    QCOMPARE(rule->text(), QStringLiteral("4333"));
    QVERIFY(rule->isEnabled());
    QVERIFY(w.ZtAddTemplateFile().isEmpty());
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->cell(1, 1), QString());
    QVERIFY(memo->toPlainText().startsWith(QStringLiteral("\n\n●不选择系统提供的会计科目，则：")));
    QCOMPARE(r.shown(), QStringList());
  }

  // A system that brings no accounts says so when it is picked, before the
  // set is made; one with a chart does not.
  void systemWithoutAChartSaysSo() {
    const int none =
        count(QStringLiteral("cwFrm.mdb"), QStringLiteral("select count(*) as n from kjkmGL0 where zdbh=27"));
    QCOMPARE(none, 0);
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::mouseClick(child<QPushButton>(&w, "ButtonA1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "ButtonB2"), Qt::LeftButton);
    auto* list = child<QListWidget>(&w, "lstZD");
    auto* memo = child<QPlainTextEdit>(&w, "MemoC1");
    const QString note = QStringLiteral("●注意：本制度没有提供会计科目！");
    for (const int zdbh : {27, 51}) {
      QListWidgetItem* entry = list->item(rowOfSystem(list, zdbh));
      QVERIFY(entry);
      list->scrollToItem(entry);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
      QCOMPARE(child<QLabel>(&w, "lblC3Memo")->text(), entry->text());
      QCOMPARE(memo->toPlainText().contains(note), zdbh == 27);
      QCOMPARE(memo->toPlainText().contains(QStringLiteral("●本处显示的会计科目仅供查看！")), zdbh != 27);
    }
    QCOMPARE(r.shown(), QStringList());
  }

  // The report template is shown from the chart's last row; a missing one
  // is told after the notice.
  void templatePreview() {
    ScriptedResponder r;
    TfrmZtAdd w;
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    child<QListWidget>(&w, "lstZD")->setCurrentRow(0);
    grid->setCurrentCell(grid->rowCount() - 1, 1);
    w.StringGrid1DblClick();
    QCOMPARE(r.shown(), QStringList());

    child<QListWidget>(&w, "lstZD")->setCurrentRow(1);
    grid->setCurrentCell(1, 1);
    w.StringGrid1DblClick();
    QCOMPARE(r.shown(), QStringList());
    grid->setCurrentCell(grid->rowCount() - 1, 1);
    w.StringGrid1DblClick();
    const QString notice = QStringLiteral("即将打开该制度对应的报表模板，\r\r但仅供观看，绝不能做任何修改！");
    QCOMPARE(r.shown(), QStringList{notice});  // the shipped template opens

    // 食堂 ships no template.
    auto* systems = child<QListWidget>(&w, "lstZD");
    systems->setCurrentRow(rowOfSystem(systems, 27));
    grid->setCurrentCell(grid->rowCount() - 1, 1);
    w.StringGrid1DblClick();
    QCOMPARE(r.shown(), (QStringList{notice, notice,
                                     QStringLiteral("无法打开报表模板：\n") + DataRoot +
                                         QStringLiteral("sysdata/bbdy_zd27.xlsx")}));
  }

  void keysHintsAndPages() {
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* a1 = child<QLineEdit>(&w, "EditA1");
    auto* a2 = child<QLineEdit>(&w, "EditA2");
    auto* a3 = child<QLineEdit>(&w, "EditA3");
    auto* hint = child<QLabel>(&w, "lblAHint");
    QCOMPARE(QApplication::focusWidget(), a1);
    QCOMPARE(hint->text(),
             QStringLiteral(
                 "账套名称用来区分不同的账套；如：用单位的简称作为账套名称；不超过10个汉字；本项必须填写"));
    QTest::keyClick(a1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), a2);
    QCOMPARE(hint->text(),
             QStringLiteral("启用年月指可以开始填制凭证、登记账簿、制作报表的那个月份。本项必须填写"));
    QTest::keyClick(a2, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), a3);
    QTest::keyClick(a3, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), a2);
    // Digits only.
    a2->selectAll();
    QTest::keyClicks(a2, QStringLiteral("2x0-2.5"));
    QCOMPARE(a2->text(), QStringLiteral("2025"));
    QTest::keyClick(a2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), a3);
    a2->setFocus();
    QTest::keyClick(a2, Qt::Key_Down);
    QTest::keyClick(a3, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&w, "ButtonA1"));

    auto* pages = child<QTabWidget>(&w, "PageControl1");
    child<QPushButton>(&w, "ButtonA1")->click();
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "EditB1"));
    QCOMPARE(child<QLabel>(&w, "lblBHint")->text(),
             QStringLiteral("单位名称将被用于凭证/账簿/报表的某些地方；不能超过25个汉字；本项必须填写"));
    const char* order[] = {"EditB1", "EditB2", "EditB3", "EditB4", "EditB5", "EditB6"};
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(child<QLineEdit>(&w, order[i]), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, order[i + 1]));
    }
    QCOMPARE(child<QLabel>(&w, "lblBHint")->text(), QStringLiteral("本项可以不填"));
    QTest::keyClick(child<QLineEdit>(&w, "EditB6"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&w, "ButtonB2"));
    child<QPushButton>(&w, "ButtonB2")->click();
    QCOMPARE(pages->currentIndex(), 2);
    auto* list = child<QListWidget>(&w, "lstZD");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&w, "ButtonC2"));
    child<QLineEdit>(&w, "EditC1")->setFocus();
    QVERIFY(child<QPlainTextEdit>(&w, "MemoC1")
                ->toPlainText()
                .contains(QStringLiteral("  示例：422表示最多分三级，")));
    child<QPushButton>(&w, "ButtonC2")->click();
    QCOMPARE(pages->currentIndex(), 3);
    child<QPushButton>(&w, "ButtonD1")->click();
    QCOMPARE(pages->currentIndex(), 2);
    child<QPushButton>(&w, "ButtonC1")->click();
    QCOMPARE(pages->currentIndex(), 1);
    child<QPushButton>(&w, "ButtonB1")->click();
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(r.shown(), QStringList());
    child<QPushButton>(&w, "ButtonD3")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(setCount(), 0);
  }

  void fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");  // empty: passes
    const QString year = QStringLiteral("[启用年]越界，应在：[1926]与[2126]之间！");
    const QString month = QStringLiteral("[启用月]越界，应在：[1]与[12]之间！");
    QTest::newRow("year empty") << "EditA2"
                                << "" << QStringLiteral("启用年为非法数值,请检查!");
    QTest::newRow("year too early") << "EditA2"
                                    << "1925" << year;
    QTest::newRow("year earliest") << "EditA2"
                                   << "1926"
                                   << "";
    QTest::newRow("year latest") << "EditA2"
                                 << "2126"
                                 << "";
    QTest::newRow("year too late") << "EditA2"
                                   << "2127" << year;
    QTest::newRow("month 0") << "EditA3"
                             << "0" << month;
    QTest::newRow("month 1") << "EditA3"
                             << "1"
                             << "";
    QTest::newRow("month 13") << "EditA3"
                              << "13" << month;
    QTest::newRow("rule with 0") << "EditC1"
                                 << "4030" << QStringLiteral("编码规则中不能包含 0");
    QTest::newRow("rule 0 before length") << "EditC1"
                                          << "0" << QStringLiteral("编码规则中不能包含 0");
    QTest::newRow("rule too short") << "EditC1"
                                    << "4" << QStringLiteral("编码长度应为 2 至 8 位！");
    QTest::newRow("rule empty") << "EditC1"
                                << "  " << QStringLiteral("编码长度应为 2 至 8 位！");
    QTest::newRow("rule sum 21") << "EditC1"
                                 << "99111" << QStringLiteral("编码中各位总和不能超过 20 ！");
    QTest::newRow("rule sum 20, 8 levels") << "EditC1"
                                           << "53222222"
                                           << "";
    QTest::newRow("rule 2 levels") << "EditC1"
                                   << "42"
                                   << "";
  }
  void fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScriptedResponder r;
    TfrmZtAdd w;
    auto* e = child<QLineEdit>(&w, field.toLatin1().constData());
    e->setText(text);
    const bool ok = field == QLatin1String("EditA2")   ? w.EditA2Exit()
                    : field == QLatin1String("EditA3") ? w.EditA3Exit()
                                                       : w.EditC1Exit();
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(r.shown(), message.isEmpty() ? QStringList() : QStringList{message});

    // Nothing is created while the field is wrong.
    if (message.isEmpty()) return;
    r.clear();
    fill(w, QStringLiteral("澄川商贸"), QStringLiteral("澄川市第一商贸有限公司"), 0);
    e->setText(text);
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), field == QLatin1String("EditC1") ? 2 : 0);
    QCOMPARE(setCount(), 0);
  }

  // Leaving a field that fails its check brings the focus back to it.
  void leavingAWrongFieldReturnsToIt() {
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* a2 = child<QLineEdit>(&w, "EditA2");
    a2->setFocus();
    a2->setText(QStringLiteral("3000"));
    QTest::keyClick(a2, Qt::Key_Down);
    QCOMPARE(r.shown(), QStringList{QStringLiteral("[启用年]越界，应在：[1926]与[2126]之间！")});
    QCOMPARE(QApplication::focusWidget(), a2);

    a2->setText(QStringLiteral("2026"));
    r.clear();
    child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(2);
    auto* rule = child<QLineEdit>(&w, "EditC1");
    rule->setFocus();
    rule->setText(QStringLiteral("42220"));
    child<QListWidget>(&w, "lstZD")->setFocus();
    QCOMPARE(r.shown(), QStringList{QStringLiteral("编码规则中不能包含 0")});
    QCOMPARE(QApplication::focusWidget(), rule);
  }

  void codingRuleLongerThanTheField() {
    QCOMPARE(CodingRuleError(QStringLiteral("111111111")), QStringLiteral("编码长度应为 2 至 8 位！"));
  }

  void refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    const QString unit = QStringLiteral("澄川市第一商贸有限公司");
    QTest::newRow("no name") << "   " << unit << 0 << QStringLiteral("账套名称太短,请检查!") << 0;
    QTest::newRow("1 byte") << "A" << unit << 0 << QStringLiteral("账套名称太短,请检查!") << 0;
    QTest::newRow("11 characters") << QStringLiteral("一二三四五六七八九十一") << unit << 0
                                   << QStringLiteral("账套名称太长,请检查!") << 0;
    // The data check reports a set whose name holds one of these: the
    // wizard takes none.
    const QString odd = QStringLiteral(
        "账套名称包含非法字符：　%1\r\r账套名称不能包含以下字符：\r~#@$%^&*()+-/\\=,`\";!?[]<>{}|:'\r\r"
        "请另起一个账套名称。");
    QTest::newRow("bracket") << QStringLiteral("商贸(一)") << unit << 0 << odd.arg(QStringLiteral("(")) << 0;
    QTest::newRow("hyphen") << QStringLiteral("商贸-二") << unit << 0 << odd.arg(QStringLiteral("-")) << 0;
    QTest::newRow("same name") << QStringLiteral("已有账套") << unit << 0 << kDuplicate << 0;
    QTest::newRow("same name, blanks around") << QStringLiteral(" 已有账套 ") << unit << 0 << kDuplicate << 0;
    QTest::newRow("same name, Latin") << QStringLiteral("Ab公司") << unit << 0 << kDuplicate << 0;
    QTest::newRow("same name, other letter case") << QStringLiteral("aB公司") << unit << 0 << kDuplicate << 0;
    QTest::newRow("unit of 3 characters") << QStringLiteral("新账套") << QStringLiteral("三个字") << 0
                                          << QStringLiteral("单位名称太短,请检查!") << 1;
    QTest::newRow("unit too long") << QStringLiteral("新账套") << QString(26, QChar(0x5546)) << 0
                                   << QStringLiteral("单位名称太长,请检查!") << 1;
    QTest::newRow("no system") << QStringLiteral("新账套") << unit << -1
                               << QStringLiteral("请选择一个会计科目体系！") << 2;
  }
  void refusals() {
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(int, page);
    addSet(QStringLiteral("已有账套"));
    addSet(QStringLiteral("Ab公司"));
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fill(w, name, unit, row);
    child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(3);
    child<QPushButton>(&w, "ButtonD2")->click();
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), page);
    QVERIFY(w.isVisible());
    QCOMPARE(setCount(), 2);
    QCOMPARE(sysdataFiles(), QStringList());
  }

  // A user on the way to page 3 — by 下一步, by Tab, by clicking the page's
  // tab — moves the focus into the system list, which makes its first row
  // current; only an entry the user picks counts as chosen.
  void reachingPageThreeLikeAUser_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("pick");  // the entry clicked on page 3; -1: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("eMail");  // of the set made; empty: none made
    const QString refused = QStringLiteral("请选择一个会计科目体系！");
    QTest::newRow("下一步 only") << "next" << -1 << refused << "";
    QTest::newRow("Tab through page 3") << "tab" << -1 << refused << "";
    QTest::newRow("click on the page's tab") << "tabbar" << -1 << refused << "";
    QTest::newRow("all systems shown again") << "showall" << -1 << refused << "";
    QTest::newRow("( 不选择 ) clicked") << "next" << 0 << kDone << "ZD=( 不选择 )";
    QTest::newRow("a system clicked") << "tab" << 1 << kDone << "ZD=51    小企业会计准则(小规模、一般)";
  }
  void reachingPageThreeLikeAUser() {
    QFETCH(QString, how);
    QFETCH(int, pick);
    QFETCH(QString, message);
    QFETCH(QString, eMail);
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* pages = child<QTabWidget>(&w, "PageControl1");
    auto* list = child<QListWidget>(&w, "lstZD");
    typeChinese(child<QLineEdit>(&w, "EditA1"), QStringLiteral("澄川商贸"));
    QTest::mouseClick(child<QPushButton>(&w, "ButtonA1"), Qt::LeftButton);
    typeChinese(QApplication::focusWidget(), QStringLiteral("澄川市第一商贸有限公司"));
    QCOMPARE(child<QLineEdit>(&w, "EditB1")->text(), QStringLiteral("澄川市第一商贸有限公司"));
    if (how == QLatin1String("tabbar")) {
      QTabBar* bar = pages->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    } else {
      QTest::mouseClick(child<QPushButton>(&w, "ButtonB2"), Qt::LeftButton);
    }
    QCOMPARE(pages->currentIndex(), 2);
    if (how != QLatin1String("next")) {
      // Round the page with Tab, through the list and the rule.
      for (int i = 0; i < 12; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    }
    if (how == QLatin1String("showall")) {
      list->setFocus(Qt::TabFocusReason);
      QTest::mouseClick(child<QCheckBox>(&w, "chkPause_zd"), Qt::LeftButton);
      list->setFocus(Qt::TabFocusReason);
    }
    // The list had the focus, so its first row is current, yet nothing is chosen.
    QVERIFY(list->currentRow() >= 0);
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(child<QLabel>(&w, "lblC3Memo")->text(), QString());
    if (pick >= 0) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(list->item(pick)).center());
      QCOMPARE(child<QLabel>(&w, "lblC3Memo")->text(), list->item(pick)->text());
    }
    QTest::mouseClick(child<QPushButton>(&w, "ButtonC2"), Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 3);
    QTest::mouseClick(child<QPushButton>(&w, "ButtonD2"), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList{message});
    if (eMail.isEmpty()) {
      QCOMPARE(pages->currentIndex(), 2);
      QVERIFY(w.isVisible());
      QCOMPARE(setCount(), 0);
      QCOMPARE(sysdataFiles(), QStringList());
      return;
    }
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                       {QStringLiteral("mc"), QStringLiteral("eMail")}),
             QStringList{QStringLiteral("澄川商贸|") + eMail});
  }

  // The name check ignores letter case as the set list's unique index does,
  // and no more: a full-width letter is another name to both, and the set is
  // made.
  void nameCheckAgreesWithTheDatabase() {
    addSet(QStringLiteral("Ab公司"));
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fillSystem(w, QStringLiteral("Ａb公司"), 51);
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(setCount(), 2);
  }

  void createsASetWithoutASystem() {
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fill(w, QStringLiteral(" 澄川商贸 "), QStringLiteral(" 澄川市第一商贸有限公司 "), 0);
    child<QLineEdit>(&w, "EditA2")->setText(QStringLiteral("2025"));
    child<QLineEdit>(&w, "EditA3")->setText(QStringLiteral("7"));
    child<QLineEdit>(&w, "EditB2")->setText(QStringLiteral("张三"));
    child<QLineEdit>(&w, "EditB3")->setText(QStringLiteral("李四"));
    child<QLineEdit>(&w, "EditB4")->setText(QStringLiteral("王五"));
    child<QLineEdit>(&w, "EditB5")->setText(QStringLiteral("赵六"));
    child<QLineEdit>(&w, "EditB6")->setText(QStringLiteral("91330100MA2"));
    child<QLineEdit>(&w, "EditC1")->setText(QStringLiteral("42222"));
    child<QPushButton>(&w, "ButtonD2")->click();
    QCOMPARE(r.shown(), QStringList{kDone});
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(child<QProgressBar>(&w, "prgBar1")->value(), 100);

    const QString name = QStringLiteral("澄川商贸");
    const QStringList expected{
        name + QLatin1Char('|') + PinyinInitials(name) + QLatin1Char('|') + WubiCodes(name) +
        QStringLiteral("|2025|7|2025|7|澄川市第一商贸有限公司|张三|李四|王五|赵六|91330100MA2|"
                       "42222|0|ZD=( 不选择 )|82|cw1.mdb|报表定义_帐套1.xlsx|False|False|-|-")};
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                       kSetColumns.split(QLatin1Char(' '))),
             expected);
    // A set no list leaves out.
    QCOMPARE(
        QueryRows(QStringLiteral("cwSys.mdb"),
                  QStringLiteral("select * from ztGL where (not IsSelect) and (not pause) order by xh,id"),
                  {QStringLiteral("mc")}),
        QStringList{name});
    QCOMPARE(sysdataFiles(), QStringList{QStringLiteral("cw1.mdb")});
    QCOMPARE(count(QStringLiteral("cw1.mdb"), QStringLiteral("select count(*) as n from kjkmGL")), 0);
    QCOMPARE(count(QStringLiteral("cw1.mdb"), QStringLiteral("select count(*) as n from pz2pzKmGL")), 3);
  }

  void createsASetFromASystem_data() {
    QTest::addColumn<int>("zdbh");
    QTest::addColumn<int>("zdLX");
    QTest::addColumn<QString>("rule");
    QTest::newRow("51") << 51 << 0 << "433333";
    QTest::newRow("41, government rules") << 41 << 1 << "42222222";
    QTest::newRow("24, hidden") << 24 << 0 << "42222222";
  }
  void createsASetFromASystem() {
    QFETCH(int, zdbh);
    QFETCH(int, zdLX);
    QFETCH(QString, rule);
    // The system's report template, where one lies in the system-data folder.
    const QString workbook = QStringLiteral("bbdy_zd") + QString::number(zdbh) + QStringLiteral(".xlsx");
    {
      QFile f(SysDataDir + workbook);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("template");
    }
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fillSystem(w, QStringLiteral("澄川商贸"), zdbh);
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(w.result(), int(QDialog::Accepted));

    DbQuery catalogue;
    QVERIFY(OpenQuery(catalogue, QStringLiteral("cwFrm.mdb"), SystemCatalogueSql));
    const QList<AccountingSystem> systems = ReadSystemCatalogue(*catalogue);
    const QString entry = SystemListEntry(*FindSystem(systems, zdbh));
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                       Columns("zdLX kjgs eMail dbname bbXls bbMode IsSelect pause fax")),
             QStringList{QString::number(zdLX) + QLatin1Char('|') + rule + QStringLiteral("|ZD=") + entry +
                         QStringLiteral("|cw1.mdb|报表定义_帐套1.xlsx|82|False|False|-")});
    QCOMPARE(sysdataFiles(), (QStringList{QStringLiteral("cw1.mdb"), QStringLiteral("报表定义_帐套1.xlsx")}));
    QFile copied(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("template"));

    // The system's chart and items, field by field.
    const QString n = QString::number(zdbh);
    const QStringList accountColumns = Columns("dm mc py wb jc mj lb fx sx hb bz");
    const QStringList seeded =
        QueryRows(QStringLiteral("cwFrm.mdb"),
                  QStringLiteral("select * from kjkmGL0 where zdbh=") + n + QStringLiteral(" order by dm"),
                  accountColumns);
    QVERIFY(!seeded.isEmpty());
    QCOMPARE(QueryRows(QStringLiteral("cw1.mdb"), QStringLiteral("select * from kjkmGL order by dm"),
                       accountColumns),
             seeded);
    const QStringList itemColumns = Columns("bh mc py wb sx dwmc bz");
    QCOMPARE(
        QueryRows(QStringLiteral("cw1.mdb"), QStringLiteral("select * from fzkmGL order by bh,mc"),
                  itemColumns),
        QueryRows(QStringLiteral("cwFrm.mdb"),
                  QStringLiteral("select * from fzkmGL0 where zdbh=") + n + QStringLiteral(" order by bh,mc"),
                  itemColumns));
    QCOMPARE(
        count(QStringLiteral("cw1.mdb"), QStringLiteral("select count(*) as n from pzautoMcGL2")),
        count(QStringLiteral("cwFrm.mdb"), QStringLiteral("select count(*) as n from pzautoMcGL2_0 where "
                                                          "zdbh=") +
                                               n + QStringLiteral(" and LB<>'6'")));
    QCOMPARE(count(QStringLiteral("cw1.mdb"), QStringLiteral("select count(*) as n from pz2pzMcGL")),
             zdLX == 1
                 ? count(QStringLiteral("cwFrm.mdb"),
                         QStringLiteral("select count(*) as n from pz2pzMcGL0 where zdbh=0 or zdbh=") + n)
                 : 0);

    // A second set of the same name is refused.
    r.clear();
    TfrmZtAdd again;
    again.show();
    fillSystem(again, QStringLiteral("澄川商贸"), zdbh);
    again.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{kDuplicate});
    QCOMPARE(setCount(), 1);
  }

  // A file of the name the set would take stays as it is, and no set is made;
  // the next attempt takes the next number.
  void existingFileIsLeftAlone() {
    {
      QFile f(SysDataDir + QStringLiteral("cw1.mdb"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("someone's file");
    }
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fillSystem(w, QStringLiteral("澄川商贸"), 51);
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{QStringLiteral(
                            "系统要产生的文件 cw1.mdb 已经同名文件存在，无法创建！请先将该文件删除或"
                            "移出当前文件夹。")});
    QVERIFY(w.isVisible());
    QCOMPARE(setCount(), 0);
    QFile f(SysDataDir + QStringLiteral("cw1.mdb"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("someone's file"));

    r.clear();
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{kDone});
    QCOMPARE(
        QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"), Columns("id dbname")),
        QStringList{QStringLiteral("2|cw2.mdb")});
  }

  // A failure after the row was written takes the row, the database and the
  // copied template away again; the wizard stays open for another attempt.
  void failureLeavesNothingBehind_data() {
    QTest::addColumn<QString>("breakage");
    QTest::newRow("template database missing") << "template";
    QTest::newRow("seeding fails after the chart") << "seeding";
  }
  void failureLeavesNothingBehind() {
    QFETCH(QString, breakage);
    addSet(QStringLiteral("已有账套"));
    {
      QFile f(SysDataDir + QStringLiteral("bbdy_zd51.xlsx"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("template");
    }
    if (breakage == QLatin1String("template")) {
      QVERIFY(
          QFile::rename(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + QStringLiteral("cwWrk.bak")));
    } else {
      // The items' table is seeded after the chart: drop it from the template.
      QVERIFY(ExecSql(QStringLiteral("cwWrk.mdb"), QStringLiteral("drop table fzkmGL")));
    }
    const QStringList before = QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                                         kSetColumns.split(QLatin1Char(' ')));
    ScriptedResponder r;
    TfrmZtAdd w;
    w.show();
    fillSystem(w, QStringLiteral("澄川商贸"), 51);
    w.ButtonD2Click();
    QCOMPARE(r.shown(), QStringList{kFailed});
    QVERIFY(w.isVisible());
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL"),
                       kSetColumns.split(QLatin1Char(' '))),
             before);
    QCOMPARE(sysdataFiles(), QStringList());
    QVERIFY(QFile::exists(SysDataDir + QStringLiteral("bbdy_zd51.xlsx")));
  }
};

QTEST_MAIN(TstZtAdd)
#include "tst_ztadd.moc"
