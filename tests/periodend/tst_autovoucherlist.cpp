// The automatic-voucher list driven as a user does: the rows it shows and
// how it draws them, deleting a definition with its lines or entries, the
// order dragged, saved or given up (and a failed save leaving the old one),
// the copy from a system's templates and from another set with its refusals,
// and the rights each action asks.

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>
#include <memory>

#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoPzShared.h"
#include "periodend/AutoVoucherStore.h"
#include "periodend/widgets/MyJcAutoPz.h"
#include "periodend/widgets/MyJcAutoPz_copy.h"
#include "periodend/widgets/MyJcAutoPz_set.h"
#include "platform/os/FileFaults.h"
#include "shell/MyZt_search.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/periodend/AutoPzEditorKeys.h"
#include "tests/periodend/AutoVoucherFixture.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ListClicks.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

using namespace autovoucherstore;

namespace {

// Converts UTF-8 literals so that the Chinese texts compare as QStrings.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Grants every right except the catalogue entry with this id. Flags are indexed by catalogue
// position, not by id, so the position is looked up first. An id that is not in the catalogue
// leaves every right granted.
QString rightsWithout(int id) {
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (cat[i].id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

// The month's automatic lines with their summaries: "2|结转收入|5001 D100.00".
QStringList generated(const QString& db) {
  // AutoLines gives lines such as "4/0 5001 D12345.67", and the summaries come from a separate
  // query. The two are paired by position, so both must list the lines in the same order. That
  // line becomes "4|结转一月收入|5001 D12345.67".
  const QStringList amounts = autofix::AutoLines(db, 2026, 1);
  const QStringList zy =
      QueryRows(db,
                QStringLiteral("select * from pzGL where (IsAuto = True) and (year = 2026) "
                               "and (month = 1) order by pzh, XhInPzh, id"),
                Columns("zy"));
  QStringList out;
  for (int i = 0; i < amounts.size(); ++i) {
    const int slash = int(amounts[i].indexOf(QLatin1Char('/')));
    const int blank = int(amounts[i].indexOf(QLatin1Char(' ')));
    out << amounts[i].left(slash) + QLatin1Char('|') + zy.value(i) + QLatin1Char('|') +
               amounts[i].mid(blank + 1);
  }
  return out;
}

// How the grid's delegate draws a cell.
struct Probe : QStyledItemDelegate {
  using QStyledItemDelegate::initStyleOption;
};
// initStyleOption is protected, so Probe re-exports it. A member pointer taken through Probe then
// calls it on the grid's own delegate. This yields the brush, palette and alignment the delegate
// sets for the cell, without painting it.
QStyleOptionViewItem drawn(StringGrid* g, int row, int col) {
  const QModelIndex index = g->model()->index(row, col);
  auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForIndex(index));
  QStyleOptionViewItem option;
  option.widget = g;
  void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const =
      &Probe::initStyleOption;
  (d->*init)(&option, index);
  return option;
}

// Three definitions beside the seeded ones: a paused custom one with two
// lines, an offset pair ended before the bookkeeping month, and a tax
// definition with two entries starting after it.
const QStringList kFixture{
    "insert into pzAutoMcGL2 (xh,bh,LB,zy0,iWhen) values (12,20,'0','计提工资',3)",
    "insert into pzAutoDyGL2 (bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_jfje) values "
    "(20,1,'计提工资','5602001','1200')",
    "insert into pzAutoDyGL2 (bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_dfje) values "
    "(20,2,'计提工资','2211001','平衡数')",
    "insert into pzAutoMcGL2 (xh,bh,LB,zy0,km_sp,toKjdm,toKjfx,endY,endM) "
    "values (13,21,'4','应收预收对冲','1122','2203',2,2025,0)",
    "insert into pzAutoMcGL2 (xh,bh,LB,zy0,beginY,beginM,bz) values (14,22,'6','计提所得税',2026,3,'')",
    "insert into pzAutoMcGL2_1 (bh,xh,zy1,num_kjdmStr,num_fetchMode,num_calcMode,num_r1,jf_Kjdm,df_Kjdm) "
    "values (22,1,'计提所得税','3103,',0,0,25,'5801','2221006')",
    "insert into pzAutoMcGL2_1 (bh,xh,zy1,num_kjdmStr,num_fetchMode,num_calcMode,num_r1,jf_Kjdm,df_Kjdm) "
    "values (22,2,'补提所得税','3103,',0,0,5,'5801','2221006')",
};

}  // namespace

// Drives TfrmJcAutoPz with mouse and keys against two seeded sets. The ScriptedResponder records
// every message box and answers Yes or No as it is told.
class TstAutoVoucherList : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  // Every message box goes through m_r. An unexpected message fails the case in cleanup.
  std::unique_ptr<ScriptedResponder> m_r;
  std::unique_ptr<TfrmJcAutoPz> m_w;
  QString m_one, m_two;  // the sets 商贸一 and 商贸二

  StringGrid* grid() { return m_w->StrGrd_mc; }

  QStringList heads(const QString& db) {
    return QueryRows(db, QStringLiteral("select * from pzAutoMcGL2 order by bh"), Columns("bh xh LB zy0"));
  }
  QStringList lines(const QString& db) {
    return QueryRows(db, QStringLiteral("select * from pzAutoDyGL2 order by bh,zdy_XhInBH,fromKjdm"),
                     Columns("bh zdy_XhInBH zdy_Kjdm zdy_jfje zdy_dfje fromKjdm"));
  }
  QStringList taxes(const QString& db) {
    return QueryRows(db, QStringLiteral("select * from pzAutoMcGL2_1 order by bh,xh"),
                     Columns("bh xh zy1 num_kjdmStr num_r1 jf_Kjdm df_Kjdm"));
  }
  // The bh of each grid row, top down.
  QStringList shownOrder() {
    QStringList out;
    // Row 0 is skipped because it holds no definition. A set without definitions still shows one
    // blank row, so the result is {""}.
    for (int r = 1; r < grid()->rowCount(); ++r) out << grid()->cell(ColBh, r);
    return out;
  }
  // Returns -1 when no row has this bh, as after a delete.
  int rowOf(int bh) {
    for (int r = 1; r < grid()->rowCount(); ++r)
      if (grid()->cell(ColBh, r) == QString::number(bh)) return r;
    return -1;
  }
  // The cell is scrolled into view first, so its visual rectangle lies inside the viewport and the
  // click lands on it.
  QPoint at(int row, int col) {
    grid()->scrollToCell(row, col);
    return grid()->visualRect(grid()->model()->index(row, col)).center();
  }
  void clickRow(int bh) {
    const int row = rowOf(bh);
    QVERIFY(row > 0);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at(row, ColZy));
    settle();
    // The clicked row must become current, because 查看、修改 and 删除 act on the current row.
    QCOMPARE(grid()->currentRow(), row);
  }
  // Drags a row by its 生成顺序 cell onto another row.
  void drag(int fromRow, int toRow) {
    // The press is made on the 生成顺序 cell, the column the sort prompt names as the one to drag by.
    const QPoint from = at(fromRow, ColXh);
    QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, from);
    const QPoint to = at(toRow, ColXh);
    QTest::mouseMove(grid()->viewport(), to);
    QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, to);
    settle();
  }
  void press(QPushButton* b) {
    // A hidden button fails the case rather than taking a click that does nothing.
    QVERIFY(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }
  void openList() {
    m_w = std::make_unique<TfrmJcAutoPz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
    // Init's two sets have no default, so 商贸一 is chosen by hand and must become the window's
    // database.
    chooseIn(m_w->cmbZT, QStringLiteral("商贸一"));
    settle();
    QCOMPARE(AutoPzDbName, m_one);
  }
  // Ticks the entries of these source bhs in the copy window's list.
  static void tick(TfrmJcAutoPz_copy* c, const QList<int>& bhs) {
    // List items are matched by the bh parsed from their text. A click makes an item current, and
    // Space toggles its check.
    QListWidget* list = c->chkLstAutoMc_frm;
    for (int i = 0; i < list->count(); ++i) {
      if (!bhs.contains(SourceItemBh(list->item(i)->text()))) continue;
      list->scrollToItem(list->item(i));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
      QTest::keyClick(list, Qt::Key_Space);
    }
  }

 private Q_SLOTS:
  void initTestCase() { InitRightsCatalogue(); }
  void cleanupTestCase() {
    // SysDataDir is cleared before the installation it points into is dropped.
    SysDataDir.clear();
    m_install.reset();
  }
  // Two fresh sets of system 51 per case, the first with the fixture rows.
  void init() {
    // Every case starts on a fresh installation with 商贸一 (plus the fixture rows) and 商贸二,
    // OperatorRights emptied and the list open on 商贸一. The responder is cleared last, so messages
    // from opening are not counted.
    m_r = std::make_unique<ScriptedResponder>();
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    StartOnInstallation(*m_install);
    m_one = MakeSeedSet(QStringLiteral("商贸一"));
    m_two = MakeSeedSet(QStringLiteral("商贸二"));
    QVERIFY(!m_one.isEmpty() && !m_two.isEmpty());
    QVERIFY(ExecSqlBatch(m_one, kFixture, {}, QStringLiteral("fixture failed")));
    OperatorRights.clear();
    openList();
    m_r->clear();
  }
  void cleanup() {
    m_w.reset();
    // Unexpected message boxes fail the case before the responder is dropped.
    QVERIFY2(m_r->unexpected().isEmpty(), qPrintable(m_r->unexpected().join(" / ")));
    m_r.reset();
    OperatorRights.clear();
  }

  // The texts of a row by class, timing and interval; the bookkeeping
  // month is January 2026.
  void rowTexts_data() {
    QTest::addColumn<QString>("lb");
    QTest::addColumn<QList<int>>("values");  // iWhen beginY beginM endY endM toUseYe toKjfx
    QTest::addColumn<QString>("bz");
    QTest::addColumn<QStringList>("expected");  // class interval timing content way in-month
    auto row = [](const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
      return QStringList{u(a), u(b), u(c), u(d), u(e), u(f)};
    };
    // toKjfx 1 gives the credit side of 3103. With no begin and end the interval shows as 永久, and
    // the row counts for January (T).
    QTest::newRow("carry-forward, always")
        << "2" << QList<int>{0, 0, 0, 0, 0, 0, 1} << "1"
        << row("通用结转类", "永久", "每月末", "余额(大于0时)", "转到 3103 的贷方", "T");
    QTest::newRow("movements, quarter ends")
        << "2" << QList<int>{1, 0, 0, 2026, 6, 1, 0} << "0"
        << row("通用结转类", "开始→2026年6月", "每季度末", "发生额", "转到 3103 的借方", "T");
    // endY 2025 with endM 0 shows as 2025年12月. Ended before January 2026, the row shows F.
    QTest::newRow("last month below zero, ended")
        << "2" << QList<int>{2, 0, 0, 2025, 0, 2, 1} << "2"
        << row("通用结转类", "开始→2025年12月", "年末", "上月余额(小于0时)", "转到 3103 的贷方", "F");
    // A begin of February 2026 lies after the bookkeeping month, so the row shows F.
    QTest::newRow("offset, starts later")
        << "4" << QList<int>{0, 2026, 2, 0, 0, 0, 3} << ""
        << row("科目余额对冲类", "2026年2月→永久", "每月末", "1122, 2203", "1122 的余额转到 2203", "F");
    // iWhen 3 shows 暂停. For the offset class toKjfx 1 moves out the side with the smaller balance.
    // January lies inside the interval, so the row shows T.
    QTest::newRow("offset of the smaller, paused")
        << "4" << QList<int>{3, 2025, 12, 2026, 1, 0, 1} << ""
        << row("科目余额对冲类", "2025年12月→2026年1月", "暂停", "1122, 2203", "余额小的的一方转出", "T");
    // endY 9999 shows as 永久, the same as no end.
    QTest::newRow("negative side of a pair")
        << "4" << QList<int>{0, 0, 0, 9999, 0, 0, 2} << ""
        << row("科目余额对冲类", "永久", "每月末", "1122, 2203", "1122 的负数余额转到 2203", "T");
    QTest::newRow("tax, no contents")
        << "6" << QList<int>{0, 0, 0, 0, 0, 0, 0} << "" << row("计提税费类", "永久", "每月末", "", "", "T");
  }
  void rowTexts() {
    QFETCH(QString, lb);
    QFETCH(QList<int>, values);
    QFETCH(QString, bz);
    QFETCH(QStringList, expected);
    // The head is built in memory and ListRowTexts formats it without a database. toKjdm is 2203
    // for the offset class and 3103 otherwise.
    AutoVoucherHead h;
    h.xh = 7;
    h.bh = 9;
    h.LB = lb;
    h.zy0 = QStringLiteral("某定义");
    h.iWhen = values[0];
    h.beginY = values[1];
    h.beginM = values[2];
    h.endY = values[3];
    h.endM = values[4];
    h.toUseYe = values[5];
    h.toKjfx = values[6];
    h.bz = bz;
    h.km_sp = QStringLiteral("1122");
    h.toKjdm = lb == QLatin1String("4") ? QStringLiteral("2203") : QStringLiteral("3103");
    const QStringList t = ListRowTexts(h, 2026, 1);
    // Every row has ListColumnCount texts, with xh and bh always in their own columns.
    QCOMPARE(t.size(), int(ListColumnCount));
    QCOMPARE(
        (QStringList{t[ColClass], t[ColInterval], t[ColWhen], t[ColContent], t[ColWay], t[ColInBookMonth]}),
        expected);
    QCOMPARE(t[ColXh], QStringLiteral("7"));
    QCOMPARE(t[ColBh], QStringLiteral("9"));
  }

  // The seeded and the fixture definitions in generation order; paused and
  // out-of-interval rows silver, the current cell money green.
  void showsDefinitions() {
    QCOMPARE(m_w->lblBegYM->text(), QStringLiteral("[启用年月:2026.1;记账年月:2026.1]"));
    // bh 3 is not among the seeded definitions, and the fixture's 20, 21 and 22 follow with xh 12
    // to 14.
    QCOMPARE(shownOrder(),
             (QStringList{"1", "2", "4", "5", "6", "7", "8", "9", "10", "11", "20", "21", "22"}));
    // Only the columns before ColBh are joined, so xh comes first and bh is left out.
    auto texts = [this](int bh) {
      QStringList t = grid()->rowTexts(rowOf(bh));
      return t.mid(0, ColBh).join(QLatin1Char('|'));
    };
    QCOMPARE(texts(1), u("1|商品销售成本结转类|期末自动结转销售成本|永久|暂停||"));
    QCOMPARE(texts(4), u("4|通用结转类|结转本期收入|永久|每月末|余额(大于0时)|转到 3103 的贷方"));
    QCOMPARE(texts(9), u("9|通用结转类|年末结转本年亏损|永久|年末|余额(小于0时)|转到 3104005 的借方"));
    // bh 20 shows its xh, 12, and iWhen 3 shows as 暂停 with empty content and way.
    QCOMPARE(texts(20), u("12|自定义类|计提工资|永久|暂停||"));
    // bh 21 ended in 2025 (endM 0 shows as 12月), and toKjfx 2 gives the negative-balance way.
    QCOMPARE(texts(21),
             u("13|科目余额对冲类|应收预收对冲|开始→2025年12月|每月末|1122, 2203|1122 的负数余额转到 2203"));
    QCOMPARE(texts(22), u("14|计提税费类|计提所得税|2026年3月→永久|每月末||"));

    // Making row 4 current gives its summary cell the money-green brush checked below.
    clickRow(4);
    for (int bh : {20, 21, 22}) {
      const int row = rowOf(bh);
      QCOMPARE(drawn(grid(), row, ColXh).backgroundBrush.style(), Qt::NoBrush);  // column 0 keeps its colour
      QCOMPARE(drawn(grid(), row, ColClass).backgroundBrush.color(), kSilver);
      QCOMPARE(drawn(grid(), row, ColWay).backgroundBrush.color(), kSilver);
    }
    // Row 5 is neither current, paused nor out of its interval, so it has no brush.
    QCOMPARE(drawn(grid(), rowOf(5), ColZy).backgroundBrush.style(), Qt::NoBrush);
    QCOMPARE(drawn(grid(), rowOf(4), ColZy).backgroundBrush.color(), kMoneyGreen);
    QCOMPARE(drawn(grid(), rowOf(4), ColZy).displayAlignment, Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(drawn(grid(), rowOf(4), ColInterval).displayAlignment, Qt::Alignment(Qt::AlignCenter));
  }

  // The option is written at once, whether or not a set is chosen.
  void optionWrittenAtOnce() {
    const QString ini = IniFileName();
    QVERIFY(!m_w->chkGenIfNoData->isChecked());
    // The click at x 6 lands on the check box itself, not its label.
    QTest::mouseClick(m_w->chkGenIfNoData, Qt::LeftButton, {}, QPoint(6, m_w->chkGenIfNoData->height() / 2));
    QCOMPARE(IniReadString(ini, QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"), {}),
             QStringLiteral("1"));
    m_w.reset();
    // A new window reads the ini again, which proves the tick was written when clicked.
    m_w = std::make_unique<TfrmJcAutoPz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
    QVERIFY(m_w->chkGenIfNoData->isChecked());
    QTest::mouseClick(m_w->chkGenIfNoData, Qt::LeftButton, {}, QPoint(6, m_w->chkGenIfNoData->height() / 2));
    QCOMPARE(IniReadString(ini, QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"), {}),
             QStringLiteral("0"));

    // A cw.ini that cannot be read is not written, and the tick goes back.
    os::filefaults::denyReading(ini);
    m_r->clear();
    QTest::mouseClick(m_w->chkGenIfNoData, Qt::LeftButton, {}, QPoint(6, m_w->chkGenIfNoData->height() / 2));
    os::filefaults::clear();
    // Exactly one message reports the failed write.
    QCOMPARE(m_r->shown().size(), 1);
    QVERIFY(!m_w->chkGenIfNoData->isChecked());
    QCOMPARE(IniReadString(ini, QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"), {}),
             QStringLiteral("0"));
  }

  // A definition goes with its detail lines or tax entries, after a Yes.
  void deleteDefinition_data() {
    QTest::addColumn<int>("bh");
    QTest::addColumn<QStringList>("linesAfter");
    QTest::addColumn<QStringList>("taxesAfter");
    const QStringList taxRows{u("22|1|计提所得税|3103,|25|5801|2221006"),
                              u("22|2|补提所得税|3103,|5|5801|2221006")};
    // Deleting 20 takes its two pzAutoDyGL2 lines and leaves 22's two tax entries.
    QTest::newRow("custom with its lines") << 20 << QStringList{} << taxRows;
    // Deleting 22 takes both its tax entries and leaves 20's two lines.
    QTest::newRow("tax with its entries")
        << 22 << QStringList{"20|1|5602001|1200|-|-", u("20|2|2211001|-|平衡数|-")} << QStringList{};
  }
  void deleteDefinition() {
    QFETCH(int, bh);
    QFETCH(QStringList, linesAfter);
    QFETCH(QStringList, taxesAfter);
    const QStringList before = heads(m_one);
    // The pattern keeps the lines of seeded bh 1 to 11, which the delete must not touch.
    const QStringList seededLines =
        lines(m_one).filter(QRegularExpression(QStringLiteral("^([1-9]|1[01])\\|")));

    clickRow(bh);
    // A No answer still shows the confirmation, but nothing is deleted.
    m_r->answerNo();
    press(m_w->btnDel);
    QVERIFY(m_r->last().startsWith(QStringLiteral("确实要删除该项吗？\r\n\r\n【")));
    QCOMPARE(heads(m_one), before);

    m_r->answerYes();
    press(m_w->btnDel);
    QCOMPARE(m_r->last(), QStringLiteral("删除成功！"));
    QStringList expected = before;
    // Only the deleted head goes, and the rest keep their xh.
    expected.removeIf(
        [bh](const QString& r) { return r.startsWith(QString::number(bh) + QLatin1Char('|')); });
    QCOMPARE(heads(m_one), expected);
    QCOMPARE(lines(m_one), seededLines + linesAfter);
    QCOMPARE(taxes(m_one), taxesAfter);
    QCOMPARE(rowOf(bh), -1);
  }

  // 排序, a drag by the 生成顺序 cell, 保存排序: xh 1..n in the shown order.
  // A drag alone enters sort mode; 取消排序 brings the stored order back.
  void sortSavedAndCancelled() {
    press(m_w->btnSort);
    QCOMPARE(m_r->last(), u("鼠标按住[生成顺序]列的某行，\r\n并将其拖到适当位置即可排序。"));
    QVERIFY(m_w->Sorting());
    QVERIFY(!m_w->btnAdd->isVisible() && !m_w->cmbZT->isVisible() && m_w->btnSort_save->isVisible());

    // Dragging 22 onto row 1 puts it on top. Dropping 4 onto 6's row then places 4 after 6.
    drag(rowOf(22), 1);
    drag(rowOf(4), rowOf(6));
    const QStringList order{"22", "1", "2", "5", "6", "4", "7", "8", "9", "10", "11", "20", "21"};
    QCOMPARE(shownOrder(), order);
    press(m_w->btnSort_save);
    QCOMPARE(m_r->last(), u("新的排序已生效。"));
    QVERIFY(!m_w->Sorting() && m_w->btnAdd->isVisible() && !m_w->btnSort_save->isVisible());
    QCOMPARE(shownOrder(), order);
    // The save writes xh 1 to 13 in the shown order, which this query reads back by xh.
    QStringList stored =
        QueryRows(m_one, QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh"), Columns("xh bh"));
    QStringList expected;
    for (int i = 0; i < order.size(); ++i) expected << QString::number(i + 1) + QLatin1Char('|') + order[i];
    QCOMPARE(stored, expected);

    const QStringList before = heads(m_one);
    m_r->clear();
    // A drag without 排序 enters sort mode silently.
    drag(rowOf(21), 1);
    QVERIFY(m_w->Sorting());
    QVERIFY(m_r->shown().isEmpty());  // no message for a drag
    QCOMPARE(shownOrder().first(), QStringLiteral("21"));
    // Cancel restores the last saved order, not the seeded one, and writes nothing.
    press(m_w->btnSort_cancel);
    QCOMPARE(m_r->last(), u("排序已取消，恢复到了原来状态。"));
    QVERIFY(!m_w->Sorting());
    QCOMPARE(shownOrder(), order);
    QCOMPARE(heads(m_one), before);
  }

  // A save that fails part way leaves every stored order as it was and the
  // window sorting, so the order shown can be saved again or given up.
  void failedSortSaveKeepsOldOrder() {
    // Any reorder changes bh 21's xh, so this trigger fails the save. The unchanged heads show
    // that no other row keeps a new xh either.
    QVERIFY(
        ExecNativeSql(m_one, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF xh ON pzAutoMcGL2 "
                                            "WHEN OLD.bh = 21 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QStringList before = heads(m_one);
    drag(rowOf(22), 1);
    QVERIFY(m_w->Sorting());
    press(m_w->btnSort_save);
    QVERIFY(m_r->last().contains(QStringLiteral("refused")));
    QVERIFY(!m_r->shown().contains(u("新的排序已生效。")));
    QCOMPARE(heads(m_one), before);
    QVERIFY(m_w->Sorting());
    // The dragged order stays on screen, so it can be saved again or cancelled.
    QCOMPARE(shownOrder().first(), QStringLiteral("22"));
  }

  // The copy window: from a system's templates or another set, its refusals
  // and the check of the accounts against the set's chart.
  void copy_data() {
    QTest::addColumn<int>("from");  // 0 a system, 1 a set
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("prepare");  // on 商贸一 or, for "@two", 商贸二
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("copied");  // heads, lines and entries of bh 23 and later

    const QString system51 = u("小企业会计准则(小规模、一般)");
    // 3 is ticked before 1, yet the copies come out in template order. bh 23 is the sales-cost
    // copy and bh 24 the tax copy with its three entries.
    QTest::newRow("sales cost and surcharges from the templates")
        << 0 << system51 << QList<int>{3, 1} << QStringList{} << u("复制完毕！")
        << QStringList{
               u("head 23|0|1|复制_期末自动结转销售成本"),
               u("head 24|0|6|复制_计提城市维护建设税及教育费附加"),
               u("tax 24|1|计提城市维护建设税|2221001001,2221001002,2221001005,2221001006,2221001007,"
                 "2221001008,2221001009,|100|5403002|2221015"),
               u("tax 24|2|计提教育费附加|2221001001,2221001002,2221001005,2221001006,2221001007,2221001008,"
                 "2221001009,|100|5403009|2221020"),
               u("tax 24|3|计提地方教育附加|2221001001,2221001002,2221001005,2221001006,2221001007,"
                 "2221001008,2221001009,|100|5403010|2221021")};
    // The copy keeps the formula text, the 平衡数 line, fjs, iWhen and the end of June 2027, as the
    // span row bh|fjs|iWhen|beginY|beginM|endY|endM shows.
    QTest::newRow("a custom definition of another set")
        << 1 << u("商贸二") << QList<int>{30}
        << QStringList{u("@two insert into pzAutoMcGL2 (xh,bh,LB,zy0,fjs,iWhen,endY,endM) "
                         "values (15,30,'0','预提房租',2,1,2027,6)"),
                       u("@two insert into pzAutoDyGL2 (bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_jfje) "
                         "values (30,1,'预提房租','5602001','?cw(\"5602001\",\"jf\")*2')"),
                       u("@two insert into pzAutoDyGL2 (bh,zdy_XhInBH,zdy_zy1,zdy_Kjdm,zdy_dfje) "
                         "values (30,2,'预提房租','2211001','平衡数')")}
        << u("复制完毕！")
        << QStringList{u("head 23|0|0|复制_预提房租"), u("line 23|1|5602001|?cw(\"5602001\",\"jf\")*2|-|-"),
                       u("line 23|2|2211001|-|平衡数|-"), u("span 23|2|1|0|0|2027|6")};
    // A set may copy from itself. The copy's carried lines are compared in the method rather than
    // listed here.
    QTest::newRow("a carry-forward of the set itself")
        << 1 << u("商贸一") << QList<int>{6} << QStringList{} << u("复制完毕！")
        << QStringList{u("head 23|0|2|复制_结转本期成本费用")};
    // A system with another coding rule is refused before anything is checked or written.
    QTest::newRow("another coding rule") << 0 << u("政府会计制度") << QList<int>{1} << QStringList{}
                                         << u("会计编码规则不同、无法复制！") << QStringList{};
    QTest::newRow("nothing ticked") << 0 << system51 << QList<int>{} << QStringList{}
                                    << u("请勾选要复制的项目！") << QStringList{};
    // Without 2221021 the tax template is refused, and the message names the account and the
    // definition that uses it. Definition 1 is not copied either, although its accounts exist.
    QTest::newRow("an account the chart lacks")
        << 0 << system51 << QList<int>{1, 3} << QStringList{u("delete * from kjkmGL where dm='2221021'")}
        << u("以下会计科目在本账套中不存在，无法复制：\r\n\r\n2221021　（计提城市维护建设税及教育费附加）\r\n"
             "\r\n"
             "请先增加这些科目，或不勾选用到它们的项目。")
        << QStringList{};
    // Both a missing line account of the source's bh 30 and the missing 5001 of seeded bh 4 are
    // listed, in code order.
    QTest::newRow("a line's account the chart lacks")
        << 1 << u("商贸二") << QList<int>{30, 4}
        << QStringList{u("@two insert into pzAutoMcGL2 (xh,bh,LB,zy0) values (15,30,'0','预提利息')"),
                       u("@two insert into pzAutoDyGL2 (bh,zdy_XhInBH,zdy_Kjdm,zdy_jfje) values "
                         "(30,1,'5603001','1')"),
                       u("delete * from kjkmGL where dm='5603001' or dm='5001'")}
        << u("以下会计科目在本账套中不存在，无法复制：\r\n\r\n5001　（结转本期收入）\r\n5603001　（预提利息）"
             "\r\n\r\n"
             "请先增加这些科目，或不勾选用到它们的项目。")
        << QStringList{};
  }
  void copy() {
    QFETCH(int, from);
    QFETCH(QString, source);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, prepare);
    QFETCH(QString, message);
    QFETCH(QStringList, copied);
    for (const QString& p : prepare) {
      // A "@two " prefix sends the row to 商贸二, and its five characters are stripped.
      const bool two = p.startsWith(QStringLiteral("@two "));
      QVERIFY2(ExecSqlBatch(two ? m_two : m_one, {two ? p.mid(5) : p}, {}, QStringLiteral("prepare failed")),
               qPrintable(p));
    }
    const QStringList before = heads(m_one) + lines(m_one) + taxes(m_one);

    bool shownTarget = false;
    // onModal runs when the copy window opens modally from 复制. If a refusal leaves the window
    // open, 取消 closes it so that press returns.
    onModal<TfrmJcAutoPz_copy>(m_w.get(), [&](TfrmJcAutoPz_copy* c) {
      // The target labels must show 商贸一, its kjgs code 433333 and its system.
      shownTarget = c->lblZT_to->text() == u("商贸一") && c->lblKjgs_to->text() == QStringLiteral("433333") &&
                    !AutoPzSetSystem.isEmpty() && c->lblKjzd_to->text() == AutoPzSetSystem;
      QRadioButton* choice = c->rdoGrpFrm->button(from);
      QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
      chooseIn(c->cmbZT_frm, source);
      settle();
      tick(c, ticked);
      QTest::mouseClick(c->btnYES, Qt::LeftButton);
      settle();
      if (c->isVisible()) QTest::mouseClick(c->btnNO, Qt::LeftButton);
    });
    press(m_w->btnCopy);
    QVERIFY(shownTarget);
    QCOMPARE(m_r->last(), message);
    // 复制完毕 may appear only when it is the expected outcome.
    QVERIFY(!m_r->shown().contains(u("复制完毕！")) || message == u("复制完毕！"));

    QStringList got;
    for (const QString& h :
         QueryRows(m_one, QStringLiteral("select * from pzAutoMcGL2 where bh>22 order by bh"),
                   Columns("bh xh LB zy0")))
      got << QStringLiteral("head ") + h;
    for (const QString& l : QueryRows(
             m_one, QStringLiteral("select * from pzAutoDyGL2 where bh>22 order by bh,zdy_XhInBH,fromKjdm"),
             Columns("bh zdy_XhInBH zdy_Kjdm zdy_jfje zdy_dfje fromKjdm")))
      got << QStringLiteral("line ") + l;
    for (const QString& t :
         QueryRows(m_one, QStringLiteral("select * from pzAutoMcGL2_1 where bh>22 order by bh,xh"),
                   Columns("bh xh zy1 num_kjdmStr num_r1 jf_Kjdm df_Kjdm")))
      got << QStringLiteral("tax ") + t;
    if (source == u("商贸二"))
      for (const QString& s :
           QueryRows(m_one, QStringLiteral("select * from pzAutoMcGL2 where bh>22 order by bh"),
                     Columns("bh fjs iWhen beginY beginM endY endM")))
        got << QStringLiteral("span ") + s;
    if (source == u("商贸一")) {
      // The carried accounts come along: the copy's lines are the source's.
      const QString sql = QStringLiteral("select * from pzAutoDyGL2 where bh=%1 order by fromKjdm");
      // The new definition's carried accounts must equal those of source bh 6, more than five of
      // them. They are then dropped from got, so copied lists only the head.
      const QStringList copiedLines = QueryRows(m_one, sql.arg(23), Columns("fromKjdm fromFzdm1"));
      QVERIFY(copiedLines.size() > 5);
      QCOMPARE(copiedLines, QueryRows(m_one, sql.arg(6), Columns("fromKjdm fromFzdm1")));
      got.removeIf([](const QString& g) { return g.startsWith(QStringLiteral("line ")); });
    }
    QCOMPARE(got, copied);

    if (copied.isEmpty()) {
      // A refused copy leaves every head, line and entry as it was.
      QCOMPARE(heads(m_one) + lines(m_one) + taxes(m_one), before);
      return;
    }
    // Copied definitions stand at the top of the list, their summaries red.
    QCOMPARE(grid()->cell(ColXh, 1), QStringLiteral("0"));
    QVERIFY(grid()->cell(ColZy, 1).startsWith(QStringLiteral("复制_")));
    QCOMPARE(drawn(grid(), 1, ColZy).palette.color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(drawn(grid(), rowOf(4), ColZy).palette.color(QPalette::Text) == QColor(Qt::red), false);
  }

  // A set without definitions of its own: the templates copied, the income
  // carry-forward renamed through 查看、修改, a custom accrual added through
  // 增加 with a formula line, then January's period end. By hand: income
  // 12,345.67 and overheads 1,500.50; the accrual is 3% of the month's
  // credits on 5001, 370.3701, so 370.37.
  void copiedChangedAndAddedDefinitionsGenerate() {
    // All definitions are cleared. Income of 12345.67 is booked to 5001 in voucher 1, and 1500.50
    // to 5602001 in voucher 2.
    QVERIFY(ExecSqlBatch(
        m_one,
        {QStringLiteral("delete * from pzAutoMcGL2"), QStringLiteral("delete * from pzAutoDyGL2"),
         QStringLiteral("delete * from pzAutoMcGL2_1"),
         QStringLiteral("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, "
                        "jfJE, dfJE) values (2026, 1, 8, 1, 1, '销售', '1002', 12345.67, 0)"),
         QStringLiteral("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, "
                        "jfJE, dfJE) values (2026, 1, 8, 1, 2, '销售', '5001', 0, 12345.67)"),
         QStringLiteral("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, "
                        "jfJE, dfJE) values (2026, 1, 20, 2, 1, '办公费', '5602001', 1500.5, 0)"),
         QStringLiteral("insert into pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, "
                        "jfJE, dfJE) values (2026, 1, 20, 2, 2, '办公费', '1001', 0, 1500.5)")},
        {}, QStringLiteral("fixture failed")));
    m_w.reset();
    // Reopening shows the emptied set, which has one blank row.
    openList();
    QCOMPARE(shownOrder(), QStringList{QString()});

    // Every template of system 51.
    onModal<TfrmJcAutoPz_copy>(m_w.get(), [](TfrmJcAutoPz_copy* c) {
      QRadioButton* system = c->rdoGrpFrm->button(0);
      QTest::mouseClick(system, Qt::LeftButton, {}, QPoint(6, system->height() / 2));
      chooseIn(c->cmbZT_frm, u("小企业会计准则(小规模、一般)"));
      settle();
      // Every listed bh is collected so that all templates are ticked.
      QList<int> all;
      for (int i = 0; i < c->chkLstAutoMc_frm->count(); ++i)
        all << SourceItemBh(c->chkLstAutoMc_frm->item(i)->text());
      tick(c, all);
      QTest::mouseClick(c->btnYES, Qt::LeftButton);
      settle();
      if (c->isVisible()) QTest::mouseClick(c->btnNO, Qt::LeftButton);
    });
    press(m_w->btnCopy);
    QCOMPARE(m_r->last(), u("复制完毕！"));
    // The next bh values in template order, all at the top (xh 0).
    QCOMPARE(heads(m_one),
             (QStringList{u("1|0|1|复制_期末自动结转销售成本"), u("2|0|3|复制_期末自动计提固定资产折旧"),
                          u("3|0|6|复制_计提城市维护建设税及教育费附加"), u("4|0|2|复制_结转本期收入"),
                          u("5|0|2|复制_结转本期收入（借方余额）"), u("6|0|2|复制_结转本期成本费用"),
                          u("7|0|2|复制_结转本期成本费用（贷方余额）"), u("8|0|2|复制_年末结转本年利润"),
                          u("9|0|2|复制_年末结转本年亏损"), u("10|0|2|复制_年末结转利润分配明细科目"),
                          u("11|0|2|复制_年末结转利润分配明细科目（贷方余额）")}));
    const int income = 4;

    // The income carry-forward renamed.
    clickRow(income);
    bool opened = false;
    onModal<TfrmJcAutoPz_set>(m_w.get(), [&opened](TfrmJcAutoPz_set* w) {
      // Opening a definition for change disables the class choice and shows the copied name.
      opened = !w->rdoGrpLB->isEnabled() && w->edtZY0->text() == u("复制_结转本期收入");
      retype(w->edtZY0, u("结转一月收入"));
      QTest::mouseClick(w->btnSave, Qt::LeftButton);
      settle();
      if (w->isVisible()) QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    press(m_w->btnModi);
    QVERIFY(opened);
    QCOMPARE(m_r->last(), u("保存成功！"));
    QCOMPARE(grid()->cell(ColZy, grid()->currentRow()), u("结转一月收入"));
    // Once renamed, the copy's summary is no longer red.
    QCOMPARE(drawn(grid(), rowOf(income), ColZy).palette.color(QPalette::Text) == QColor(Qt::red), false);

    // A custom accrual: the formula on the debit, the balance on the credit.
    bool drove = false;
    onModal<TfrmJcAutoPz_set>(m_w.get(), [&drove](TfrmJcAutoPz_set* w) {
      // Button 0 of the class group is the custom class.
      QRadioButton* custom = w->rdoGrpLB->button(0);
      QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(8, custom->height() / 2));
      settle();
      retype(w->edtZY0, u("计提附加费"));
      drove = pickAccount(*w, 1, QStringLiteral("5403002"));
      // Row 1, column 4 takes the debit formula, and row 2, column 5 takes 平衡数 on the credit.
      // 12345.67 × 0.03 = 370.3701, which books as 370.37.
      typeCell(*w, 1, 4, QStringLiteral("?CW(5001,3)*0.03"));
      drove = pickAccount(*w, 2, QStringLiteral("2221015")) && drove;
      typeCell(*w, 2, 5, u("平衡数"));
      QTest::mouseClick(w->btnSave, Qt::LeftButton);
      settle();
      if (w->isVisible()) QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    press(m_w->btnAdd);
    QVERIFY(drove);
    QCOMPARE(m_r->last(), u("保存成功！"));
    // The new definition's bh is read from the grid, since it is given on save.
    const int accrual = grid()->cell(ColBh, grid()->currentRow()).toInt();
    QCOMPARE(grid()->cell(ColZy, grid()->currentRow()), u("计提附加费"));
    QCOMPARE(grid()->cell(ColClass, grid()->currentRow()), u("自定义类"));
    QCOMPARE(lines(m_one).filter(QRegularExpression(QStringLiteral("^%1\\|").arg(accrual))),
             (QStringList{QStringLiteral("%1|1|5403002|?CW(5001,3)*0.03|-|-").arg(accrual),
                          u("%1|2|2221015|-|平衡数|-").arg(accrual)}));

    autofix::SetFixture run;
    // The SetFixture is pointed at 商贸一 instead of being made, so runMonth works on the edited set.
    run.db = m_one;
    const autofix::MonthResult month = run.runMonth(2026, 1);
    // The hand vouchers take pzh 1 and 2, so the automatic vouchers start at 3.
    QVERIFY2(month.ok, qPrintable(month.memo.join(QLatin1Char('\n'))));
    // The custom class comes first among the copies (xh 0, then class); the
    // expense carry-forward then also takes the accrual: 1,500.50 + 370.37.
    QCOMPARE(
        generated(m_one),
        (QStringList{u("3|计提附加费|5403002 D370.37"), u("3|计提附加费|2221015 C370.37"),
                     u("4|结转一月收入|5001 D12345.67"), u("4|结转一月收入|3103 C12345.67"),
                     u("5|复制_结转本期成本费用|3103 D1870.87"), u("5|复制_结转本期成本费用|5403002 C370.37"),
                     u("5|复制_结转本期成本费用|5602001 C1500.50")}));
  }

  // Which accounts of a definition are checked: those its class uses, and
  // a tax entry's condition codes only when the condition is on.
  void accountsChecked_data() {
    QTest::addColumn<QStringList>("definition");  // rows on 商贸二, bh 30
    QTest::addColumn<QStringList>("missing");
    // Only km_sp and toKjdm are checked for the offset class, so 9999 in km_sr is not reported and
    // 2299 is.
    QTest::newRow("offset pair") << QStringList{u("insert into pzAutoMcGL2 (bh,LB,zy0,km_sp,toKjdm,km_sr) "
                                                  "values (30,'4','对冲','1122','2299','9999')")}
                                 << QStringList{u("2299　（对冲）")};
    // km_sp, km_sr and km_cb are checked for sales cost, so 5009 is reported and 9999 in toKjdm is
    // not.
    QTest::newRow("sales cost") << QStringList{u(
                                       "insert into pzAutoMcGL2 (bh,LB,zy0,km_sp,km_sr,km_cb,toKjdm) "
                                       "values (30,'1','成本','1405','5009','5401','9999')")}
                                << QStringList{u("5009　（成本）")};
    const QString tax =
        u("insert into pzAutoMcGL2_1 (bh,xh,condi_if,condi_kjdmStr,num_kjdmStr,jf_Kjdm,df_Kjdm) "
          "values (30,1,%1,'1001,9001,','5001,5009,','5801','2221006')");
    // With the condition on, its codes 1001 and 9001 are checked along with the amount codes, so
    // both 9001 and 5009 are missing.
    QTest::newRow("condition on")
        << QStringList{u("insert into pzAutoMcGL2 (bh,LB,zy0) values (30,'6','税')"), tax.arg(1)}
        << QStringList{u("5009　（税）"), u("9001　（税）")};
    // With the condition off, 9001 is not checked and only 5009 remains.
    QTest::newRow("condition off")
        << QStringList{u("insert into pzAutoMcGL2 (bh,LB,zy0) values (30,'6','税')"), tax.arg(0)}
        << QStringList{u("5009　（税）")};
  }
  void accountsChecked() {
    QFETCH(QStringList, definition);
    QFETCH(QStringList, missing);
    QVERIFY(ExecSqlBatch(m_two, definition, {}, QStringLiteral("fixture failed")));
    const QStringList before = heads(m_one) + lines(m_one) + taxes(m_one);
    CopyRequest request;
    request.source.fromTemplate = false;
    request.source.setDb = m_two;
    request.targetDb = m_one;
    request.bhs = {30};
    const CopyResult result = CopyDefinitions(request);
    QCOMPARE(int(result.outcome), int(CopyResult::Outcome::MissingAccounts));
    QCOMPARE(result.missing, missing);
    QCOMPARE(heads(m_one) + lines(m_one) + taxes(m_one), before);
  }

  // A copy that fails part way writes nothing.
  void failedCopyWritesNothing() {
    // Template bh 3 has three tax entries, so its third entry hits this trigger. The copy of 4 and
    // 3 fails, and neither head nor the first two entries remain.
    QVERIFY(
        ExecNativeSql(m_one, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pzAutoMcGL2_1 "
                                            "WHEN NEW.xh = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QStringList before = heads(m_one) + lines(m_one) + taxes(m_one);
    CopyRequest request;
    request.source.fromTemplate = true;
    request.source.zdbh = 51;
    request.targetDb = m_one;
    request.bhs = {4, 3};
    const CopyResult result = CopyDefinitions(request);
    QCOMPARE(int(result.outcome), int(CopyResult::Outcome::Failed));
    QVERIFY(result.error.contains(QStringLiteral("refused")));
    QCOMPARE(heads(m_one) + lines(m_one) + taxes(m_one), before);
  }

  // Two sets and no default: none is chosen, the grid is empty and every
  // button that acts on a set refuses.
  void refusesWithoutSet() {
    // This window replaces the one init opened. With two sets and no default, nothing is chosen.
    m_w = std::make_unique<TfrmJcAutoPz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
    QCOMPARE(m_w->cmbZT->currentIndex(), -1);
    QVERIFY(AutoPzDbName.isEmpty());
    QCOMPARE(shownOrder(), QStringList{QString()});
    for (QPushButton* b : {m_w->btnAdd, m_w->btnModi, m_w->btnDel, m_w->btnCopy, m_w->btnSort}) {
      m_r->clear();
      press(b);
      // Each button gives exactly this one message and nothing else.
      QCOMPARE(m_r->shown(), QStringList{QStringLiteral("请先选择一个账套！")});
    }
    QVERIFY(!m_w->Sorting());
  }

  // The only set listed (a paused one is not), or else the default set, is
  // chosen on opening.
  void choosesOnOpening_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("listed");
    // A paused set is not listed, which leaves one set, and that one is chosen.
    QTest::newRow("the other paused")
        << u("update ztGL set pause=True where mc='商贸二'") << u("商贸一") << 1;
    // fax 'default' marks 商贸二 as the default, so it is chosen although both are listed.
    QTest::newRow("the other the default")
        << u("update ztGL set fax='default' where mc='商贸二'") << u("商贸二") << 2;
  }
  void choosesOnOpening() {
    QFETCH(QString, change);
    QFETCH(QString, chosen);
    QFETCH(int, listed);
    // The set list lives in the system database cwSys.mdb, not in a set.
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {change}, {}, QStringLiteral("change failed")));
    m_w = std::make_unique<TfrmJcAutoPz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
    QCOMPARE(m_w->cmbZT->count(), listed);
    QCOMPARE(m_w->cmbZT->currentText(), chosen);
    QCOMPARE(AutoPzSetName, chosen);
    QVERIFY(grid()->rowCount() > 10);
  }

  // More than four sets bring 搜; a paused set is not found through it.
  void search_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a listed set") << u("二") << u("商贸二");
    QTest::newRow("a paused set") << u("停业") << QString();
  }
  void search() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QStringList rows;
    // Four extra sets share 商贸一's database. The paused one is not listed, so five sets are shown,
    // and more than four shows the 搜 panel.
    for (const char* name : {"商贸三", "商贸四", "商贸五", "停业商贸"})
      rows << u("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, IsSelect, "
                "pause, fax) values ('%1', '9', '%2', '433333', 2026, 1, 2026, 1, False, %3, '')")
                  .arg(u(name), m_one, qstrcmp(name, "停业商贸") == 0 ? u("True") : u("False"));
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), rows, {}, QStringLiteral("fixture failed")));
    m_w = std::make_unique<TfrmJcAutoPz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    settle();
    QCOMPARE(m_w->cmbZT->count(), 5);
    QVERIFY(m_w->pnlZT_filter->isVisible());
    onModal<TfrmZt_search>(m_w.get(), [typed](TfrmZt_search* p) {
      // Chinese text arrives as the input method's commit.
      p->edtZT_filter->setFocus();
      // Chinese text cannot be typed with key clicks, so it arrives as an input-method commit, and
      // Return then accepts the search.
      QInputMethodEvent commit;
      commit.setCommitString(typed);
      QApplication::sendEvent(p->edtZT_filter, &commit);
      QTest::keyClick(p->edtZT_filter, Qt::Key_Return);
    });
    press(m_w->pnlZT_filter);
    // The search dialog must close before the choice is checked.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    settle();
    QCOMPARE(AutoPzDbName.isEmpty(), chosen.isEmpty());
    QCOMPARE(m_w->cmbZT->currentText(), chosen);
    if (chosen.isEmpty()) {
      QCOMPARE(shownOrder(), QStringList{QString()});
    } else {
      QCOMPARE(AutoPzDbName, m_two);
      // 商贸二 holds only the ten seeded definitions.
      QCOMPARE(shownOrder().size(), 10);  // the seeded definitions only
    }
  }

  // Each action asks its right and does nothing else when refused.
  void rights_data() {
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("action");
    // Copy, sort and drag all ask right 41, and delete asks 42. Refusing 40 also refuses delete.
    QTest::newRow("copy") << 41 << "copy";
    QTest::newRow("sort") << 41 << "sort";
    QTest::newRow("drag") << 41 << "drag";
    QTest::newRow("delete") << 42 << "delete";
    QTest::newRow("whole group, delete") << 40 << "delete";
  }
  void rights() {
    QFETCH(int, refused);
    QFETCH(QString, action);
    const QStringList before = heads(m_one) + lines(m_one) + taxes(m_one);
    const QStringList order = shownOrder();
    // Only the right under test is withheld, so any refusal comes from that right.
    OperatorRights = rightsWithout(refused);
    if (action == QLatin1String("copy")) press(m_w->btnCopy);
    if (action == QLatin1String("sort")) press(m_w->btnSort);
    if (action == QLatin1String("drag")) drag(rowOf(22), 1);
    if (action == QLatin1String("delete")) {
      clickRow(20);
      press(m_w->btnDel);
    }
    QCOMPARE(m_r->shown().size(), 1);
    QVERIFY(m_r->last().startsWith(QStringLiteral("对不起！你没有")));
    // The copy window was never created.
    QVERIFY(!frmJcAutoPz_copy);
    QVERIFY(!m_w->Sorting());
    // The shown order, the sort mode and the stored data all stay as they were.
    QCOMPARE(shownOrder(), order);
    QCOMPARE(heads(m_one) + lines(m_one) + taxes(m_one), before);
  }
};

QTEST_MAIN(TstAutoVoucherList)
#include "tst_autovoucherlist.moc"
