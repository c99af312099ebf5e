// The chart-of-accounts and auxiliary-items screen driven through its
// controls on a set made from the chart of system 51: listing, search,
// colouring, the item classes of a clicked account, deletions with their
// refusals and re-keyings, the menus with their rights, and reservations.

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/MyJcFz2FrmQtZT.h"
#include "ledgersetup/MyJcFz2S.h"
#include "ledgersetup/MyJcFz2S_set_dtyt.h"
#include "ledgersetup/MyJcFz2S_set_gdzc.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKjFzFilt.h"
#include "ledgersetup/MyJcKjFzHow.h"
#include "ledgersetup/MyJcKm2S.h"
#include "ledgersetup/MyJcKm2S_set_sx.h"
#include "platform/db/Connection.h"
#include "shell/MyMainFrame.h"
#include "shell/MySelectKm2.h"
#include "shell/MyZt_search.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDb = QStringLiteral("cw1.mdb");

QStringList rows(const QString& sql, const QString& column) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, kDb, sql)) return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(column).asString().trimmed();
  CloseQuery(q, true);
  return out;
}

int number(const QString& sql) {
  const QStringList r = rows(sql, QStringLiteral("n"));
  return r.isEmpty() ? -1 : r.first().toInt();
}

void exec(const QString& sql) { QVERIFY(ExecSql(kDb, sql)); }

// The rights string with one right taken away.
QString rightsWithout(int id) {
  InitRightsCatalogue();
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  for (int i = 0; i < RightsCatalogue().size(); ++i)
    if (RightsCatalogue().at(i).id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

int gridRowOf(StringGrid* grid, int column, const QString& text) {
  for (int r = 1; r < grid->rowCount(); ++r)
    if (grid->cell(column, r).trimmed() == text) return r;
  return -1;
}

QPoint cellCentre(StringGrid* grid, int row, int col) {
  grid->scrollToCell(row, col);
  return grid->visualCellRect(row, col).center();
}

// What a real double click delivers: press, release, double click.
void doubleClickCell(StringGrid* grid, int row, int col) {
  const QPoint at = cellCentre(grid, row, col);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void clickCell(StringGrid* grid, int row, int col = 1) {
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, col));
}

void rightClickCell(StringGrid* grid, int row, int col = 1) {
  const QPoint pos = cellCentre(grid, row, col);
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, grid->viewport()->mapToGlobal(pos));
  QApplication::sendEvent(grid->viewport(), &event);
}

void clickMenu(QMenu* menu, const char* actionName) {
  QAction* a = menu->findChild<QAction*>(QLatin1String(actionName));
  QVERIFY2(a, actionName);
  QTRY_VERIFY(menu->isVisible());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

// The painted background of a cell; none for an empty cell.
QColor paint(StringGrid* grid, int row, int col) {
  const QBrush back = grid->cellBackground(col, row);
  if (back.style() == Qt::NoBrush) return {};
  return back.color();
}

// Chinese comes from the input method.
void commitText(QWidget* edit, const QString& text) {
  edit->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(edit, &commit);
}

// A radio button takes clicks on its circle and caption only.
void clickRadio(QWidget* w, const char* name) {
  auto* r = child<QRadioButton>(w, name);
  QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
}

QStringList columnTexts(StringGrid* grid, int column) {
  QStringList out;
  for (int r = 1; r < grid->rowCount(); ++r)
    if (!grid->cell(column, r).isEmpty()) out << grid->cell(column, r).trimmed();
  return out;
}

}  // namespace

class TstJcKjFz : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    QCOMPARE(MakeSeedSet(s("澄川商贸")), kDb);
    m_backup = SysDataDir + QStringLiteral("seed.bak");
    QVERIFY(QFile::copy(SysDataDir + kDb, m_backup));
    m_sysBackup = SysDataDir + QStringLiteral("sys.bak");
    QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cwSys.mdb"), m_sysBackup));
  }

  void init() {
    OperatorRights.clear();
    QFile::remove(SysDataDir + kDb);
    QVERIFY(QFile::copy(m_backup, SysDataDir + kDb));
    QFile(SysDataDir + kDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(SysDataDir + QStringLiteral("cwSys.mdb"));
    QVERIFY(QFile::copy(m_sysBackup, SysDataDir + QStringLiteral("cwSys.mdb")));
    QFile(SysDataDir + QStringLiteral("cwSys.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }

  void cleanup() { OperatorRights.clear(); }

  void cleanupTestCase() { m_install.reset(); }

  // The one set is chosen at once and its whole chart listed in code order.
  void listsTheSeededChart() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QVERIFY(w.HasAccountSets());
    QVERIFY(!w.btnZtSearch->isVisibleTo(&w));
    QCOMPARE(JcKjFzDbName, kDb);
    QCOMPARE(child<QLabel>(&w, "lblKjgs")->text(), s("( 编码规则：433333 )"));
    StringGrid* g = w.StrGrd_kj;
    const QStringList codes = rows(QStringLiteral("select dm from kjkmGL order by dm"), QStringLiteral("dm"));
    QVERIFY(codes.size() > 100);
    QCOMPARE(columnTexts(g, 1), codes);
    QCOMPARE(g->rowTexts(1), QStringList({"1", "1001", s("库存现金"), s("日记账"), s("资产"), s("借方"),
                                          s("是"), s("是"), QString()}));
    const int r1012 = gridRowOf(g, 1, QStringLiteral("1012"));
    QCOMPARE(g->cell(7, r1012), QString());
    QCOMPARE(g->cell(2, r1012 + 1), s("    银行汇票"));
    QCOMPARE(g->cell(2, gridRowOf(g, 1, QStringLiteral("2221"))).trimmed(), s("应交税费"));
    QCOMPARE(g->cell(5, gridRowOf(g, 1, QStringLiteral("2202"))), s("贷方"));
    QCOMPARE(g->cell(3, gridRowOf(g, 1, QStringLiteral("1122"))), s("单位"));
    QCOMPARE(w.ShownItemClass(), -1);
    QCOMPARE(child<QLabel>(&w, "lblFzCount")->text(), s(" 共 0 条记录"));
    QVERIFY(r.shown().isEmpty());
  }

  // The display group and the search edit filter the accounts; typing sets
  // the display back to 显示全部, and Enter moves on to 过滤.
  void displayAndSearch() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    clickRadio(&w, "rdoDspSx");
    QCOMPARE(columnTexts(w.StrGrd_kj, 1),
             rows(QStringLiteral("select dm from kjkmGL where sx<>0 order by dm"), QStringLiteral("dm")));
    clickRadio(&w, "rdoDspNoSx");
    QCOMPARE(columnTexts(w.StrGrd_kj, 1),
             rows(QStringLiteral("select dm from kjkmGL where sx=0 order by dm"), QStringLiteral("dm")));

    w.edtKjSearch->setFocus();
    QTest::keyClicks(w.edtKjSearch, QStringLiteral("1012"));
    QVERIFY(child<QRadioButton>(&w, "rdoDspAll")->isChecked());
    const QStringList found = columnTexts(w.StrGrd_kj, 1);
    QCOMPARE(found, rows(QStringLiteral("select dm from kjkmGL where dm like '%1012%' order by dm"),
                         QStringLiteral("dm")));
    QVERIFY(found.contains(QStringLiteral("1012005")));
    QTest::keyClick(w.edtKjSearch, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.btnKjFilter);
    // A wildcard is the character itself.
    w.edtKjSearch->clear();
    w.edtKjSearch->setFocus();
    QTest::keyClicks(w.edtKjSearch, QStringLiteral("%"));
    QCOMPARE(columnTexts(w.StrGrd_kj, 1), QStringList());
    clickRadio(&w, "rdoDspSx");
    QCOMPARE(w.edtKjSearch->text(), QString());
    clickRadio(&w, "rdoDspAll");
    QCOMPARE(w.edtKjSearch->text(), QString());
    QCOMPARE(columnTexts(w.StrGrd_kj, 1).size(), number(QStringLiteral("select count(*) as n from kjkmGL")));
    QVERIFY(r.shown().isEmpty());
  }

  // A clicked account shows the items of its class; the hints name them.
  void clickedAccountShowsItsItems_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("itemClass");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("hint1");
    QTest::addColumn<QString>("hint2");
    QTest::newRow("单位") << "1122" << 4 << QStringList({s("甲公司"), s("乙公司")})
                          << s("△[1122 应收账款]的属性为：【单位】")
                          << s("　　　　故可以使用以下【单位】中的所有名称");
    QTest::newRow("日记账 uses 户头")
        << "1001" << 0 << QStringList({s("现金户")}) << s("△[1001 库存现金]的属性为：【日记账】")
        << s("　　　　故可以使用以下【户头】中的所有名称");
    QTest::newRow("none") << "1012" << 7 << QStringList() << s("△[1012 其他货币资金]未设置任何属性，")
                          << s("　　　　故不能使用以下任何的辅助科目");
  }
  void clickedAccountShowsItsItems() {
    QFETCH(QString, code);
    QFETCH(int, itemClass);
    QFETCH(QStringList, items);
    QFETCH(QString, hint1);
    QFETCH(QString, hint2);
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '乙公司', 0)"));
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '甲公司', 0)"));
    exec(s("insert into fzkmGL (bh, mc, sx) values (1, '现金户', 0)"));
    exec(s("insert into fzkmGL (bh, mc, sx) values (5, '工程', 0)"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QCOMPARE(columnTexts(w.StrGrd_fz, 1).size(), 4);
    clickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, code), 2);
    QCOMPARE(w.ShownItemClass(), itemClass);
    QCOMPARE(columnTexts(w.StrGrd_fz, 1), items);
    QCOMPARE(w.lblFzHint1->text(), hint1);
    QCOMPARE(w.lblFzHint2->text(), hint2);
    QVERIFY(!w.rdoGrpFzLB->isEnabled());
    QCOMPARE(w.lblArrow->isVisibleTo(&w), itemClass != 7);
    if (itemClass < 7) QVERIFY(w.grpFzLB->button(itemClass)->isChecked());
    QVERIFY(r.shown().isEmpty());
  }

  // 用过的科目着色 paints the accounts with vouchers or balances at or below them.
  void usedAccountsAreColoured() {
    exec(
        QStringLiteral("insert into pzGL (year, month, day, pzh, kjdm, fzdm1, fzdm2, jfJE) "
                       "values (2026, 1, 5, 1, '1012001', 0, 0, 10)"));
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '甲公司', 0)"));
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '乙公司', 0)"));
    const QString used = rows(s("select id from fzkmGL where mc='乙公司'"), QStringLiteral("id")).value(0);
    exec(QStringLiteral("insert into pzGL (year, month, day, pzh, kjdm, fzdm1, fzdm2, dfJE) "
                        "values (2026, 1, 5, 1, '1001', 0, ") +
         used + QStringLiteral(", 10)"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    StringGrid* g = w.StrGrd_kj;
    QTest::mouseClick(w.chkKjColor, Qt::LeftButton);
    QTest::mouseClick(w.chkFzColor, Qt::LeftButton);
    const QColor blue(173, 216, 230);
    for (const char* code : {"1012", "1012001", "1001"}) {
      const int row = gridRowOf(g, 1, QLatin1String(code));
      QCOMPARE(paint(g, row, 1), blue);
      QCOMPARE(paint(g, row, 2), blue);
      QCOMPARE(paint(g, row, 4), QColor());
    }
    QCOMPARE(paint(g, gridRowOf(g, 1, QStringLiteral("1012002")), 1), QColor());
    QCOMPARE(paint(w.StrGrd_fz, gridRowOf(w.StrGrd_fz, 1, s("乙公司")), 1), blue);
    QCOMPARE(paint(w.StrGrd_fz, gridRowOf(w.StrGrd_fz, 1, s("甲公司")), 1), QColor());
    QTest::mouseClick(w.chkKjColor, Qt::LeftButton);
    QCOMPARE(paint(g, gridRowOf(g, 1, QStringLiteral("1001")), 1), QColor());
    QVERIFY(r.shown().isEmpty());
  }

  // A used account is not deleted unless it is its parent's only child; the
  // refusal names the first voucher and the opening balance.
  void usedAccountDeletionRefused_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("usedCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("level 1")
        << "1122"
        << "1122"
        << s("非法：[1122 应收账款] 或其下级已经使用过，不能删除！\r\r如：2026年3月5号凭证\r2026年初余额");
    QTest::newRow("leaf with siblings")
        << "1012001"
        << "1012001"
        << s("非法：[1012001 银行汇票] 或其下级已经使用过，不能删除！\r\r如：2026年"
             "3月5号凭证\r2026年初余额");
    QTest::newRow("parent of a used leaf")
        << "1012"
        << "1012003"
        << s("非法：[1012 其他货币资金] 或其下级已经使用过，不能删除！\r\r如：2026年"
             "3月5号凭证\r2026年初余额");
  }
  void usedAccountDeletionRefused() {
    QFETCH(QString, code);
    QFETCH(QString, usedCode);
    QFETCH(QString, message);
    exec(QStringLiteral("insert into pzGL (year, month, day, pzh, kjdm, jfJE) values (2026, 3, 9, 5, '") +
         usedCode + QStringLiteral("', 10)"));
    exec(QStringLiteral("insert into yeGL (year, month, kjdm, ncJE, JE) values (2026, 1, '") + usedCode +
         QStringLiteral("', 5, 5)"));
    const int before = number(QStringLiteral("select count(*) as n from kjkmGL"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    rightClickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, code));
    r.answerYes();
    clickMenu(w.PopupMenuKj, "mnuKjDel");
    QCOMPARE(r.last(), message);
    QCOMPARE(number(QStringLiteral("select count(*) as n from kjkmGL")), before);
    QCOMPARE(number(QStringLiteral("select count(*) as n from pzGL where kjdm='") + usedCode +
                    QStringLiteral("'")),
             1);
  }

  // Deleting an account deletes what lies below it; a used only child hands
  // its rows to its parent, which becomes a leaf again.
  void deletion_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("unused parent") << "1012" << false
                                   << s("1012 其他货币资金\n\n删除上级科目，其下级也将被一并删除，确认吗？")
                                   << QStringList(
                                          {"1012", "1012001", "1012002", "1012003", "1012004", "1012005"});
    QTest::newRow("unused only child")
        << "1131001" << false << s("1131001 甲\n\n确实要删除该科目吗？") << QStringList({"1131001"});
    QTest::newRow("used only child") << "1131001" << true << s("1131001 甲\n\n确实要删除该科目吗？")
                                     << QStringList({"1131001"});
  }
  void deletion() {
    QFETCH(QString, code);
    QFETCH(bool, used);
    QFETCH(QString, question);
    QFETCH(QStringList, gone);
    exec(
        s("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values ('1131001', '甲', 2, True, 0, 0, 0, "
          "False)"));
    exec(QStringLiteral("update kjkmGL set mj = False where dm = '1131'"));
    if (used) {
      exec(QStringLiteral(
          "insert into pzGL (year, month, day, pzh, kjdm, jfJE) values (2026, 2, 1, 1, '1131001', 7)"));
      exec(
          QStringLiteral("insert into yeGL (year, month, kjdm, ncJE, JE) values (2026, 1, '1131001', 3, 3)"));
    }
    const int before = number(QStringLiteral("select count(*) as n from kjkmGL"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    const int row = gridRowOf(w.StrGrd_kj, 1, code);
    clickCell(w.StrGrd_kj, row);
    r.answerYes();
    QTest::mouseClick(w.btnKjDel, Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList({question, s("删除成功！")}));
    QCOMPARE(number(QStringLiteral("select count(*) as n from kjkmGL")), before - gone.size());
    for (const QString& c : gone) QCOMPARE(gridRowOf(w.StrGrd_kj, 1, c), -1);
    QCOMPARE(w.StrGrd_kj->currentRow(), row);
    if (code == QStringLiteral("1131001")) {
      QCOMPARE(rows(QStringLiteral("select mj from kjkmGL where dm='1131'"), QStringLiteral("mj")),
               QStringList({"True"}));
      QCOMPARE(w.StrGrd_kj->cell(7, gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1131"))), s("是"));
    }
    if (used) {
      QCOMPARE(rows(QStringLiteral("select kjdm from pzGL"), QStringLiteral("kjdm")), QStringList({"1131"}));
      QCOMPARE(rows(QStringLiteral("select kjdm from yeGL"), QStringLiteral("kjdm")), QStringList({"1131"}));
    }
  }

  // The re-keyings and the deletion are one change: a failing deletion
  // leaves the rows with the child and the child in the chart.
  void failedOnlyChildDeletionChangesNothing() {
    exec(
        s("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values ('1131001', '甲', 2, True, 0, 0, 0, "
          "False)"));
    exec(QStringLiteral("update kjkmGL set mj = False where dm = '1131'"));
    exec(QStringLiteral(
        "insert into pzGL (year, month, day, pzh, kjdm, jfJE) values (2026, 2, 1, 1, '1131001', 7)"));
    exec(QStringLiteral("insert into yeGL (year, month, kjdm, ncJE, JE) values (2026, 1, '1131001', 3, 3)"));
    {
      auto db = jetdb::Connection::open(DbFilePath(kDb), AccountSetDbPassword());
      char* error = nullptr;
      QCOMPARE(sqlite3_exec(db->handle(),
                            "CREATE TRIGGER refuse_delete BEFORE DELETE ON kjkmGL "
                            "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END",
                            nullptr, nullptr, &error),
               SQLITE_OK);
    }
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    clickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1131001")));
    r.answerYes();
    QTest::mouseClick(w.btnKjDel, Qt::LeftButton);
    QVERIFY2(r.last().startsWith(s("更新失败！原因如下：\n\n")), qPrintable(r.last()));
    QVERIFY(r.last().contains(QStringLiteral("deletion refused")));
    QCOMPARE(rows(QStringLiteral("select kjdm from pzGL"), QStringLiteral("kjdm")), QStringList({"1131001"}));
    QCOMPARE(rows(QStringLiteral("select kjdm from yeGL"), QStringLiteral("kjdm")), QStringList({"1131001"}));
    QCOMPARE(rows(QStringLiteral("select mj from kjkmGL where dm='1131'"), QStringLiteral("mj")),
             QStringList({"False"}));
    QVERIFY(gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1131001")) > 0);
  }

  // An item used in fzdm1 stays; one used only as a counterpart goes; one
  // the database refuses to delete stays, with the database error and no
  // word of success.
  void itemDeletion_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("messages");  // "●错误信息" stands for the database error
    QTest::addColumn<int>("left");
    QTest::newRow("fzdm1") << "fzdm1" << false
                           << QStringList(
                                  {s("甲公司\n\n确实要删除该辅助科目吗？"),
                                   s("非法：[甲公司] 已经使用过，不能删除！\r\r如：2026年4月2号凭证")})
                           << 1;
    QTest::newRow("fzdm2 only") << "fzdm2" << false
                                << QStringList({s("甲公司\n\n确实要删除该辅助科目吗？"), s("删除成功！")})
                                << 0;
    QTest::newRow("refused by the database")
        << "fzdm2" << true << QStringList({s("甲公司\n\n确实要删除该辅助科目吗？"), s("●错误信息")}) << 1;
  }
  void itemDeletion() {
    QFETCH(QString, column);
    QFETCH(bool, refused);
    QFETCH(QStringList, messages);
    QFETCH(int, left);
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '甲公司', 0)"));
    const QString id = rows(QStringLiteral("select id from fzkmGL"), QStringLiteral("id")).value(0);
    exec(QStringLiteral("insert into pzGL (year, month, day, pzh, kjdm, ") + column +
         QStringLiteral(", jfJE) values (2026, 4, 1, 2, '1122', ") + id + QStringLiteral(", 7)"));
    if (refused) {
      auto db = jetdb::Connection::open(DbFilePath(kDb), AccountSetDbPassword());
      QCOMPARE(sqlite3_exec(db->handle(),
                            "CREATE TRIGGER refuse_delete BEFORE DELETE ON fzkmGL "
                            "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
    }
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    rightClickCell(w.StrGrd_fz, 1);
    QCOMPARE(w.PopupMenuFz->findChild<QAction*>(QStringLiteral("mnuFzDel"))->text(), s("删除 [甲公司]"));
    r.answerYes();
    clickMenu(w.PopupMenuFz, "mnuFzDel");
    QStringList shown = r.shown();
    if (refused && shown.size() == 2 && shown.at(1).contains(QStringLiteral("deletion refused")))
      shown[1] = shown.at(1).left(5);
    QCOMPARE(shown, messages);
    QCOMPARE(number(QStringLiteral("select count(*) as n from fzkmGL")), left);
    QCOMPARE(columnTexts(w.StrGrd_fz, 1).size(), left);
  }

  // Every change asks the right of its kind first; a refusal changes nothing.
  void rightsRefusals_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("control");
    QTest::newRow("33 delete account") << 33 << "btnKjDel";
    QTest::newRow("32 add account") << 32 << "btnKjAdd";
    QTest::newRow("34 modify account") << 34 << "btnKjModi";
    QTest::newRow("35 add item") << 35 << "btnFzAdd";
    QTest::newRow("36 delete item") << 36 << "btnFzDel";
    QTest::newRow("37 modify item") << 37 << "btnFzModi";
    QTest::newRow("35 copy items") << 35 << "mnuOther3";
    QTest::newRow("35 import items") << 35 << "mnuOther4";
    QTest::newRow("34 batch attributes") << 34 << "mnuOther13";
    QTest::newRow("37 reservations") << 37 << "mnuOther14";
    QTest::newRow("35 asset settings") << 35 << "mnuOther10";
    QTest::newRow("37 asset settings") << 37 << "mnuOther10";
    QTest::newRow("35 amortisation settings") << 35 << "mnuOther11";
    QTest::newRow("37 amortisation settings") << 37 << "mnuOther11";
  }
  void rightsRefusals() {
    QFETCH(int, right);
    QFETCH(QString, control);
    exec(s("insert into fzkmGL (bh, mc, sx) values (7, '甲公司', 0)"));
    OperatorRights = rightsWithout(right);
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    clickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1012001")));
    clickCell(w.StrGrd_fz, 1);
    if (control.startsWith(QStringLiteral("mnu"))) {
      QTest::mouseClick(w.btnOther, Qt::LeftButton);
      clickMenu(w.PopupMenuOther, control.toLatin1().constData());
    } else {
      QTest::mouseClick(w.findChild<QPushButton*>(control), Qt::LeftButton);
    }
    QCOMPARE(r.shown(), QStringList({RightsRefusalMessage(OperatorRights, 30, right)}));
    QVERIFY(r.last().startsWith(s("对不起！你没有")));
    QCOMPARE(number(QStringLiteral("select count(*) as n from fzkmGL")), 1);
    QVERIFY(number(QStringLiteral("select count(*) as n from kjkmGL where dm='1012001'")) == 1);
    QVERIFY(!frmJcKjFzFilt || !frmJcKjFzFilt->isVisible());
  }

  // Menu items whose windows are not part of the program say so.
  void menuItemsNotReady_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::newRow("import items") << "mnuOther4" << s("从外部 Excel 文件导入辅助科目");
    QTest::newRow("items format") << "mnuOther5" << s("从外部 Excel 文件导入辅助科目的格式说明");
    QTest::newRow("import assets") << "mnuOther6" << s("从外部 Excel 文件导入固定资产");
    QTest::newRow("range") << "mnuOther8" << s("从外部 Excel 选取局部数据填入辅助科目");
  }
  void menuItemsNotReady() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, action.toLatin1().constData());
    QCOMPARE(r.shown(), QStringList({WindowNotReadyMessage(caption)}));
  }

  // The batch entry of fixed-asset settings opens on the screen's set.
  void assetSettingsOpen() {
    exec(s("insert into fzkmGL (bh, mc, sx, dwmc) values (13, '车床', 0, '台')"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString db;
    QStringList assets;
    onModal<TfrmJcFz2S_set_gdzc>(&w, [&](TfrmJcFz2S_set_gdzc* d) {
      db = d->DbName();
      auto* grid = d->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
      for (int row = 2; row < grid->rowCount(); ++row) assets << grid->cell(7, row);
      d->close();
    });
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, "mnuOther10");
    QVERIFY(!db.isEmpty());
    QCOMPARE(assets, QStringList({s("车床")}));
    QVERIFY(r.shown().isEmpty());
  }

  // The amortisation settings open on the screen's set.
  void amortisationSettingsOpen() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString setName;
    onModal<TfrmJcFz2S_set_dtyt>(&w, [&setName](TfrmJcFz2S_set_dtyt* d) {
      setName = d->findChild<QComboBox*>(QStringLiteral("cmbZT"))->currentText();
      d->close();
    });
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, "mnuOther11");
    QCOMPARE(setName, SetDtytSetName);
    QVERIFY(!setName.isEmpty());
    QVERIFY(r.shown().isEmpty());
  }

  // Typing in the rows of fixed assets points to the batch entry of their settings.
  void fixedAssetRowsAskForTheBatchEntry() {
    exec(s("insert into fzkmGL (bh, mc, sx, dwmc, f_y1, f_m1) values (13, '车床', 0, '台', 2026, 3)"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    clickRadio(&w, "rdoFzLB5");
    QCOMPARE(w.ShownItemClass(), ItemClassFixedAssets);
    QCOMPARE(w.StrGrd_fz->rowTexts(0).mid(1, 3), QStringList({s("名称"), s("计量单位"), s("开始折旧年月")}));
    QCOMPARE(w.StrGrd_fz->rowTexts(1).mid(1, 3), QStringList({s("车床"), s("台"), s("2026.3")}));
    clickCell(w.StrGrd_fz, 1);
    QTest::keyClick(w.StrGrd_fz, Qt::Key_A);
    QCOMPARE(r.shown(),
             QStringList({s("请在本界面下方的 [其他快捷－－批量录入固定资产信息] 里\r补充录入重要资料，"
                            "以便能够自动折旧")}));
  }

  // The pointer between the two button rows opens the menu too; its export
  // item is greyed while fewer than two accounts show.
  void otherMenuByPointer() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    commitText(w.edtKjSearch, s("库存现金"));
    QCOMPARE(columnTexts(w.StrGrd_kj, 1), QStringList({"1001"}));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w.pnlOtherHover, &enter);
    QTRY_VERIFY(w.PopupMenuOther->isVisible());
    QVERIFY(!w.PopupMenuOther->findChild<QAction*>(QStringLiteral("mnuOther0"))->isEnabled());
    QVERIFY(w.PopupMenuOther->findChild<QAction*>(QStringLiteral("mnuOther1"))->isEnabled());
    w.PopupMenuOther->close();
    QVERIFY(r.shown().isEmpty());
  }

  // The account grid goes to a workbook named after the set.
  void exportAccounts() {
    QTemporaryDir out;
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    r.answerPath(out.path());
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    QVERIFY(w.PopupMenuOther->findChild<QAction*>(QStringLiteral("mnuOther0"))->isEnabled());
    clickMenu(w.PopupMenuOther, "mnuOther0");
    QVERIFY(QFile::exists(out.filePath(s("澄川商贸_会计科目.xlsx"))));
    QVERIFY(r.last().startsWith(s("导出完毕！")));
  }

  // With more than four sets 搜 shows; the popup's choice, a paused set
  // included, becomes the window's set. The default set is chosen at once.
  void manySets_data() {
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no default") << ""
                                << "";
    QTest::newRow("default") << "B2"
                             << "B2";
  }
  void manySets() {
    QFETCH(QString, fax);
    QFETCH(QString, chosen);
    for (const char* name : {"B1", "B2", "B3", "B4", "B5"})
      QVERIFY(ExecSql(
          QStringLiteral("cwSys.mdb"),
          QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                         "IsSelect, pause, fax) values ('") +
              QLatin1String(name) + QStringLiteral("', '9', 'cw1.mdb', '433333', 2026, 1, 2026, 1, False, ") +
              (QLatin1String(name) == QLatin1String("B5") ? QStringLiteral("True")
                                                          : QStringLiteral("False")) +
              QStringLiteral(", '") + (fax == QLatin1String(name) ? QStringLiteral("default") : QString()) +
              QStringLiteral("')")));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QCOMPARE(w.cmbZT->count(), 5);
    QVERIFY(w.btnZtSearch->isVisibleTo(&w));
    QCOMPARE(JcKjFzSetName, chosen);
    QCOMPARE(columnTexts(w.StrGrd_kj, 1).isEmpty(), chosen.isEmpty());
    onModal<TfrmZt_search>(&w, [&](TfrmZt_search* p) {
      QTest::keyClicks(p->edtZT_filter, QStringLiteral("B5"));
      QTest::keyClick(p->edtZT_filter, Qt::Key_Return);
    });
    QTest::mouseClick(w.btnZtSearch, Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(JcKjFzSetName, QStringLiteral("B5"));
    QCOMPARE(JcKjFzDbName, kDb);
    QVERIFY(!columnTexts(w.StrGrd_kj, 1).isEmpty());
    QVERIFY(r.shown().isEmpty());
  }

  // The account picker's 增加、设置 opens the screen on its own set: chosen,
  // the list locked, and the request used up.
  void pickerPresetsTheSet() {
    for (const char* name : {"B1", "B2", "B3"})
      QVERIFY(
          ExecSql(QStringLiteral("cwSys.mdb"),
                  QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, "
                                 "jzMonth, IsSelect, pause, fax) values ('") +
                      QLatin1String(name) +
                      QStringLiteral("', '9', 'cw1.mdb', '433333', 2026, 1, 2026, 1, False, False, '')")));
    ScriptedResponder r;
    SelectKm2SetupSetName = QStringLiteral("B2");
    {
      TfrmJcKjFz w;
      w.show();
      QCOMPARE(JcKjFzSetName, QStringLiteral("B2"));
      QCOMPARE(w.cmbZT->currentText(), QStringLiteral("B2"));
      QVERIFY(!w.cmbZT->isEnabled());
      QVERIFY(SelectKm2SetupSetName.isEmpty());
    }
    TfrmJcKjFz again;
    again.show();
    QVERIFY(again.cmbZT->isEnabled());
    QCOMPARE(JcKjFzSetName, QString());
  }

  // A set whose database is missing: its message, then every action asks for a set.
  void missingDatabase() {
    QVERIFY(QFile::remove(SysDataDir + kDb));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(s("账套所对应的数据库不存在!")));
    QCOMPARE(JcKjFzDbName, QString());
    QTest::mouseClick(w.btnKjAdd, Qt::LeftButton);
    QCOMPARE(r.last(), s("请先选择一个账套！"));
    QTest::mouseClick(w.btnFzAdd, Qt::LeftButton);
    QCOMPARE(r.last(), s("请先选择一个有效账套！"));
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    QCOMPARE(r.last(), s("请先选择一个账套！"));
    QVERIFY(!w.PopupMenuOther->isVisible());
  }

  // Reserving two of five 单位 items to 1122 through the dialog: the items
  // query offers 1122 all five and another 单位 account the three free ones.
  void reserveItemsThroughTheDialog() {
    for (const char* name : {"甲", "乙", "丙", "丁", "戊"})
      exec(QStringLiteral("insert into fzkmGL (bh, mc, sx) values (7, '") + QString::fromUtf8(name) +
           QStringLiteral("', 0)"));
    exec(s("insert into fzkmGL (bh, mc, sx, flMC) values (7, '己', 0, '1123')"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString entry, caption;
    QStringList names;
    QList<bool> ticked;
    onModal<TfrmJcKjFzFilt>(&w, [&](TfrmJcKjFzFilt* d) {
      const int i = d->cmbKjkm->findText(QStringLiteral("1122"), Qt::MatchStartsWith);
      entry = d->cmbKjkm->itemText(i);
      d->cmbKjkm->setFocus();
      d->cmbKjkm->setCurrentIndex(0);
      while (i >= 0 && d->cmbKjkm->currentIndex() < i) QTest::keyClick(d->cmbKjkm, Qt::Key_Down);
      caption = d->lblFzLB->text();
      for (int k = 0; k < d->chkLstFzkm->count(); ++k) names << d->chkLstFzkm->item(k)->text();
      for (const char* tick : {"甲", "丙"}) {
        QListWidgetItem* item = d->chkLstFzkm->findItems(s(tick), Qt::MatchExactly).value(0);
        if (!item) continue;
        d->chkLstFzkm->scrollToItem(item);
        const QRect box = d->chkLstFzkm->visualItemRect(item);
        QTest::mouseClick(d->chkLstFzkm->viewport(), Qt::LeftButton, {},
                          QPoint(box.left() + 10, box.center().y()));
        ticked << (item->checkState() == Qt::Checked);
      }
      QTest::mouseClick(d->btnYES, Qt::LeftButton);
      d->close();
    });
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, "mnuOther14");
    QTRY_VERIFY(!frmJcKjFzFilt);
    QCOMPARE(entry, QStringLiteral("1122") + QString(16, QLatin1Char(' ')) + s("应收账款"));
    QCOMPARE(caption, s("单位"));
    // In the order of the names' GBK bytes; 己 is reserved to another account.
    QCOMPARE(names, QStringList({s("丙"), s("丁"), s("甲"), s("戊"), s("乙")}));
    QCOMPARE(ticked, QList<bool>({true, true}));
    const QString query = QStringLiteral("select mc from fzkmGL_sx_1bh1kj");
    DbQuery q;
    QStringList for1122, for1121;
    QVERIFY(OpenQuery(q, kDb, query, false, QStringLiteral("7"), QStringLiteral("1122")));
    for (q->first(); !q->eof(); q->next()) for1122 << q->fieldByName(QStringLiteral("mc")).asString();
    QVERIFY(OpenQuery(q, kDb, query, false, QStringLiteral("7"), QStringLiteral("1121")));
    for (q->first(); !q->eof(); q->next()) for1121 << q->fieldByName(QStringLiteral("mc")).asString();
    CloseQuery(q, true);
    QCOMPARE(for1122.size(), 5);
    QCOMPARE(for1121, QStringList({s("丁"), s("戊"), s("乙")}));
    // The screen shows the 单位 items with the two marked.
    QCOMPARE(w.ShownItemClass(), ItemClassUnits);
    QCOMPARE(w.StrGrd_fz->cell(2, gridRowOf(w.StrGrd_fz, 1, s("甲"))), s("已被[1122]专用"));
    QCOMPARE(w.StrGrd_fz->cell(2, gridRowOf(w.StrGrd_fz, 1, s("己"))), s("已被[1123]专用"));
    QCOMPARE(w.StrGrd_fz->cell(2, gridRowOf(w.StrGrd_fz, 1, s("乙"))), QString());
    QVERIFY(r.shown().isEmpty());
  }

  // A new sub-account gets the first free code of its level, and the
  // clicked account's category, side, money flag and attribute.
  void proposedCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("child") << "1012001"
                           << "mnuKjChild"
                           << ""
                           << "1012001001";
    QTest::newRow("child, 001 taken") << "1012001"
                                      << "mnuKjChild"
                                      << "1012001001"
                                      << "1012001002";
    QTest::newRow("sibling") << "1012001"
                             << "mnuKjSibling"
                             << ""
                             << "1012006";
    QTest::newRow("child of level 1") << "1122"
                                      << "mnuKjChild"
                                      << ""
                                      << "1122001";
    QTest::newRow("sibling of level 1") << "1122"
                                        << "mnuKjSibling"
                                        << ""
                                        << "";
  }
  void proposedCodes() {
    QFETCH(QString, code);
    QFETCH(QString, action);
    QFETCH(QString, existing);
    QFETCH(QString, proposed);
    if (!existing.isEmpty())
      exec(QStringLiteral("insert into kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) values ('") + existing +
           s("', '甲', 3, True, 0, 0, 0, True)"));
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString shown, title;
    onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
      shown = e->edtKjdm->text();
      title = e->windowTitle();
      QTest::mouseClick(e->btnCancel, Qt::LeftButton);
      e->close();
    });
    rightClickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, code));
    clickMenu(w.PopupMenuKj, action.toLatin1().constData());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(shown, proposed);
    QVERIFY(title.contains(s("增加会计科目")));
    QVERIFY(r.shown().isEmpty());
  }

  // A child added through the editor is listed and selected.
  void addedChildIsSelected() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
      commitText(e->edtKmmc, s("甲银行"));
      QTest::mouseClick(e->btnSave, Qt::LeftButton);
      if (e->isVisible()) e->close();
    });
    rightClickCell(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1012001")));
    clickMenu(w.PopupMenuKj, "mnuKjChild");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(r.shown(), QStringList({s("增加成功！")}));
    const int row = gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1012001001"));
    QVERIFY(row > 0);
    QCOMPARE(w.StrGrd_kj->currentRow(), row);
    QCOMPARE(w.StrGrd_kj->cell(2, row), s("        甲银行"));
    QCOMPARE(w.StrGrd_kj->cell(6, row), s("是"));
    QCOMPARE(rows(QStringLiteral("select lb from kjkmGL where dm='1012001001'"), QStringLiteral("lb")),
             QStringList({"0"}));
  }

  // A double click opens the stored account in the editor; the changed row stays selected.
  void doubleClickModifies() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString code, title;
    onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
      code = e->edtKjdm->text();
      title = e->windowTitle();
      e->edtKmmc->selectAll();
      commitText(e->edtKmmc, s("应收款项"));
      QTest::mouseClick(e->btnSave, Qt::LeftButton);
      if (e->isVisible()) e->close();
    });
    const int row = gridRowOf(w.StrGrd_kj, 1, QStringLiteral("1122"));
    doubleClickCell(w.StrGrd_kj, row, 2);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(code, QStringLiteral("1122"));
    QVERIFY(title.contains(s("修改会计科目")));
    QCOMPARE(r.shown(), QStringList({s("修改成功！")}));
    QCOMPARE(w.StrGrd_kj->currentRow(), row);
    QCOMPARE(w.StrGrd_kj->cell(2, row), s("应收款项"));
  }

  // An item added through the editor shows in its class and is selected;
  // a double click opens it for a change.
  void itemEditor() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    onModal<TfrmJcFz2S>(&w, [&](TfrmJcFz2S* e) {
      clickRadio(e, "rdoGrpLB_4");
      commitText(e->findChild<QLineEdit*>(QStringLiteral("edtMC")), s("丙公司"));
      QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
      QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("btnAddExit")), Qt::LeftButton);
      if (e->isVisible()) e->close();
    });
    QTest::mouseClick(w.btnFzAdd, Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(r.shown(), QStringList({s("保存成功！")}));
    QCOMPARE(w.ShownItemClass(), ItemClassUnits);
    QVERIFY(w.grpFzLB->button(ItemClassUnits)->isChecked());
    const int row = gridRowOf(w.StrGrd_fz, 1, s("丙公司"));
    QVERIFY(row > 0);
    QCOMPARE(w.StrGrd_fz->currentRow(), row);
    QCOMPARE(rows(s("select bh from fzkmGL where mc='丙公司'"), QStringLiteral("bh")), QStringList({"7"}));

    QString name, title;
    onModal<TfrmJcFz2S>(&w, [&](TfrmJcFz2S* e) {
      auto* edit = e->findChild<QLineEdit*>(QStringLiteral("edtMC"));
      name = edit->text();
      title = e->windowTitle();
      edit->selectAll();
      commitText(edit, s("丁公司"));
      QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
      if (e->isVisible()) e->close();
    });
    const QString id = w.StrGrd_fz->cell(ItemIdColumn, row);
    doubleClickCell(w.StrGrd_fz, row, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(name, s("丙公司"));
    QVERIFY(title.contains(s("修改辅助科目")));
    QCOMPARE(rows(QStringLiteral("select mc from fzkmGL where id=") + id, QStringLiteral("mc")),
             QStringList({s("丁公司")}));
    QCOMPARE(w.StrGrd_fz->cell(1, w.StrGrd_fz->currentRow()), s("丁公司"));
    QCOMPARE(number(QStringLiteral("select count(*) as n from fzkmGL")), 1);
  }

  // The batch-attribute and item-copy windows open on this set.
  void otherWindowsOpenOnThisSet() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    QString preset;
    bool listEnabled = true;
    onModal<TfrmJcKm2S_set_sx>(&w, [&](TfrmJcKm2S_set_sx* d) {
      auto* list = d->findChild<QComboBox*>(QStringLiteral("cmbZT"));
      preset = list->currentText();
      listEnabled = list->isEnabled();
      d->close();
    });
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, "mnuOther13");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(preset, s("澄川商贸"));
    QVERIFY(!listEnabled);
    QCOMPARE(w.ShownItemClass(), 7);

    QString target;
    onModal<TfrmJcFz2FrmQtZT>(&w, [&](TfrmJcFz2FrmQtZT* d) {
      target = d->findChild<QLabel*>(QStringLiteral("lblToZTMC"))->text();
      d->close();
    });
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    clickMenu(w.PopupMenuOther, "mnuOther3");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(target.contains(s("澄川商贸")));
    QCOMPARE(CopyItemsTargetDbName, kDb);
  }

  // The help link places the page on the screen's lower left corner.
  void detailAccountHelp() {
    ScriptedResponder r;
    TfrmJcKjFz w;
    w.show();
    bool seen = false;
    onModal<TfrmJcKjFzHow>(&w, [&](TfrmJcKjFzHow* h) {
      seen = true;
      QCOMPARE(h->frameGeometry().left(), w.frameGeometry().left());
      QVERIFY(h->findChild<QLabel*>(QStringLiteral("lblTitle1"))
                  ->text()
                  .startsWith(s("● 增加明细科目的方法有２种")));
      h->close();
    });
    QTest::mouseClick(w.lnkHow, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(!frmJcKjFzHow);
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_backup;
  QString m_sysBackup;
};

QTEST_MAIN(TstJcKjFz)
#include "tst_jckjfz.moc"
