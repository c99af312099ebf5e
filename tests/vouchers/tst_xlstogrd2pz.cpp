// Voucher lines from a block of a workbook: the checks and figures of a fill
// on a set made from system 51's chart (units 甲公司, 乙公司, 丙公司 on
// 1122 应收账款, the stock item 钢材 on 1405 库存商品), where the lines go in
// the entry grid, and the window opened from the entry window's shortcut
// menu with workbooks written by the workbook engine.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/AmountText.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "platform/sheets/Workbook.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/XlsToGrd2PZ.h"
#include "vouchers/widgets/MyXlsToGrd2PZ.h"
#include "vouchers/widgets/PzSrToolFill.h"

using namespace pzsr;
using namespace tooltest;

namespace {

const QString kDone = s("填入成功！\n\n你可以继续操作以便填入，或者退出。");
const QString kNoAttribute = s("必须先选择一个有属性的会计科目，并让光标处在该行，才能使用本功能！");
const QString kBelow = s("所选科目下方的行不能有数据，否则其数据将被冲掉！");

QList<RangePzRow> rowsOf(const QList<QStringList>& cells) {
  QList<RangePzRow> out;
  // In the workbook the block begins at A2.
  for (int i = 0; i < cells.size(); ++i) {
    QStringList addresses;
    for (int c = 0; c < cells[i].size(); ++c) addresses << QChar(u'A' + c) + QString::number(i + 2);
    out << RangePzRow{i + 2, cells[i], addresses, {}};
  }
  return out;
}

// Item, debit, credit, debit quantity and price, credit quantity and price, item id.
QString figures(const Line& l) {
  return QStringList{l[ColFzMc], l[ColJfJe], l[ColDfJe], l[ColJfSl],
                     l[ColJfDj], l[ColDfSl], l[ColDfDj], l[ColFzdm1]}
      .join(QLatin1Char('|'));
}

Line accountLine(const QString& zy, const QString& dm, const QString& mc, const QString& sx) {
  Line l;
  PadLine(l);
  PutAccount(l, dm, sx, QStringLiteral("0"), QStringLiteral("0"), mc);
  l[ColZy] = zy;
  return l;
}

// Entry text, account, item, debit, credit, code, item id, change mark.
QStringList gridLines(StringGrid* g) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r)
    out << QStringList({g->cell(ColNo, r), g->cell(ColZy, r), g->cell(ColKmMc, r), g->cell(ColFzMc, r),
                        g->cell(ColJfJe, r), g->cell(ColDfJe, r), g->cell(ColKjdm, r), g->cell(ColFzdm1, r),
                        g->cell(ColMark, r)})
               .join(QLatin1Char('|'));
  return out;
}

void clickCell(StringGrid* g, int row, int col) {
  QWidget* window = g->window();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
  }
  const QModelIndex index = g->model()->index(row, col);
  g->scrollTo(index);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
  settle();
}

// Opens 其他快捷 and picks the item with the arrow keys and Enter.
void pickFromOther(TfrmPzSr& w, int item) {
  bool picked = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer.stop();
    picked = true;
    int downs = 0;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ++downs;
      if (a->data().toInt() == item) break;
    }
    for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  timer.start();
  QTest::mouseClick(w.btnOther, Qt::LeftButton);
  settle();
  QVERIFY(picked);
}

// A drag over the sheet grid from one cell to another, as the mouse does it.
void drag(SheetRangeGrid* grid, int top, int left, int bottom, int right) {
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(top, left));
  QTest::mouseMove(grid->viewport(), grid->cellCentre(bottom, right));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(bottom, right));
  settle();
}

// Drags the heading of the shown column from onto the left part of column to.
void dragColumn(SheetRangeGrid* grid, int from, int to) {
  QHeaderView* h = grid->horizontalHeader();
  const int a = h->logicalIndex(from - 1), b = h->logicalIndex(to - 1);
  const QPoint start(h->sectionViewportPosition(a) + h->sectionSize(a) / 2, h->height() / 2);
  const QPoint end(h->sectionViewportPosition(b) + 3, h->height() / 2);
  QTest::mousePress(h->viewport(), Qt::LeftButton, {}, start);
  QTest::mouseMove(h->viewport(), start - QPoint(10, 0));
  QTest::mouseMove(h->viewport(), end);
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, end);
  settle();
}

}  // namespace

class TstXlsToGrd2PZ : public QObject {
  Q_OBJECT

  SetFixture m_set;

  RangePzParams units() const {
    RangePzParams p;
    p.dbName = m_set.db;
    p.entryText = s("收货款");
    p.accountCode = QStringLiteral("1122");
    p.accountName = s("应收账款");
    p.attribute = 7;
    p.lineTail = {QString(), QString(), QStringLiteral("0"), QStringLiteral("0")};
    return p;
  }
  QStringList items(int bh) const {
    QStringList out;
    for (const QStringList& r :
         rows(m_set.db, QStringLiteral("select mc, py, wb from fzkmGL where bh=%1 order by id").arg(bh)))
      out << r.join(QLatin1Char('|'));
    return out;
  }
  QString writeBook(const QString& name, const QList<QStringList>& cells) {
    sheets::Workbook book(1);
    for (int r = 0; r < cells.size(); ++r)
      for (int c = 0; c < cells[r].size(); ++c)
        if (!cells[r][c].isEmpty()) book.sheet(0)->setText(r + 1, c + 1, cells[r][c]);
    const QString path = SysDataDir + name;
    if (!book.saveAs(path)) return {};
    return path;
  }

  // A workbook of one row whose cells are given as "=formula", "#ERROR"
  // (an error value) or a number; other texts as typed.
  QString writeCells(const QString& name, const QStringList& cells) {
    sheets::Workbook book(1);
    sheets::Worksheet* ws = book.sheet(0);
    for (int c = 0; c < cells.size(); ++c) {
      const QString& t = cells[c];
      bool number = false;
      const double v = t.toDouble(&number);
      if (t.startsWith(u'='))
        ws->setFormula(1, c + 1, t);
      else if (t.startsWith(u'#'))
        ws->setValue(1, c + 1, sheets::Value::error(t));
      else if (number)
        ws->setNumber(1, c + 1, v);
      else
        ws->setText(1, c + 1, t);
    }
    const QString path = SysDataDir + name;
    return book.saveAs(path) ? path : QString();
  }

  // The entry window adding a voucher: a typed cash line, then the line of
  // 1122 the tool is opened on (current), with credit typed in it when given.
  bool entryWithSeed(TfrmPzSr& w, const QString& seedCredit = {}) {
    return entryWithSeed(w, seedCredit, QStringLiteral("1122"), s("应收账款"), QStringLiteral("7"));
  }
  bool entryWithSeed(TfrmPzSr& w, const QString& seedCredit, const QString& code, const QString& name,
                     const QString& attribute) {
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) return false;
    click(w.btnAdd1);
    if (w.EntryState != TfrmPzSr::StateAdd) return false;
    Line typed =
        accountLine(QStringLiteral("typed"), QStringLiteral("1001"), s("库存现金"), QStringLiteral("0"));
    typed[ColJfJe] = QStringLiteral("5");
    typed[ColMark] = QStringLiteral("*");
    Line seed = accountLine(s("收货款"), code, name, attribute);
    seed[ColDfJe] = seedCredit;
    if (w.StringGrid1->rowCount() < 3) w.StringGrid1->setRowCount(3);
    w.SetLine(1, typed);
    w.SetLine(2, seed);
    w.RenumberLines();
    clickCell(w.StringGrid1, 2, ColFzMc);
    return w.CurRow() == 2;
  }

 private Q_SLOTS:
  void initTestCase() {
    ScriptedResponder r;
    QVERIFY(m_set.make());
    const QString ini = IniFileName();
    QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0")));
    for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                            "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(IniWriteString(ini, QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")));
  }
  void init() { QVERIFY(m_set.restore()); }
  void cleanupTestCase() { m_set.release(); }

  // ---------------------------------------------------------- widget-free

  // The checks, questions and figures of one fill, in the order the user
  // meets them.
  void fill_data() {
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("options");  // c credit, a auto add, q quantity and price, n no workbook
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("lines");
    const QString someMissing =
        s("所选区域中有些科目目前不存在（见红色标记）！\n是否自动增加（须先勾选 [若辅助科目不存在则自动增加] "
          "后再点击 [填入凭证]）？");
    const QString twoOnly =
        s("实物加数量属性、或固定资产原值属性需要数量、金额（或单价），\n"
          "所以需要选择三列，但你只选择了两列、故只有金额，\n是否仍然填入凭证？");
    const QString threeOnUnits =
        s("单位 "
          "属性只需要选择两列，\n但你选择了不止两列、所选的第二列将被当作金额，\n是否按照此规则填入凭证？");
    const QStringList none;
    QTest::newRow("name and amount") << 7 << QList<QStringList>{{s("甲公司"), "1200"}} << 2 << "" << none
                                     << none << QStringList{s("甲公司|1200|0|0|0|0|0|1")};
    QTest::newRow("as credit") << 7 << QList<QStringList>{{s(" 乙公司 "), "1200.005"}} << 2 << "c" << none
                               << none << QStringList{s("乙公司|0|1200.01|0|0|0|0|2")};
    QTest::newRow("quantity and price") << 4 << QList<QStringList>{{s("钢材"), "10", "25.5"}} << 3 << "q"
                                        << none << none << QStringList{s("钢材|255|0|10|25.5|0|0|4")};
    QTest::newRow("quantity and amount") << 4 << QList<QStringList>{{s("钢材"), "10", "25.5"}} << 3 << ""
                                         << none << none << QStringList{s("钢材|25.5|0|10|2.55|0|0|4")};
    QTest::newRow("credit quantity, no quantity")
        << 4 << QList<QStringList>{{s("钢材"), "0", "30"}, {s("钢材"), "1.23456", ""}} << 3 << "c" << none
        << QStringList{s(
               "所选区域的名称有重名！请检查：\n\n第2行与第3行均为：钢材\n\n(仍允许导入、本提示仅为提醒！)")}
        << QStringList{s("钢材|0|30|0|0|0|0|4"), s("钢材|0|0|0|0|1.2346|0|4")};
    QTest::newRow("figures as the imports read them")
        << 7
        << QList<QStringList>{{s("甲公司"), "1,234.56"},
                              {"", "x"},
                              {s("乙公司"), s("１２３")},
                              {s("丙公司"), "12 000"},
                              {s("甲公司"), " "}}
        << 2 << "" << none
        << QStringList{s(
               "所选区域的名称有重名！请检查：\n\n第2行与第6行均为：甲公司\n\n(仍允许导入、本提示仅为"
               "提醒！)")}
        << QStringList{s("甲公司|1234.56|0|0|0|0|0|1"), s("乙公司|123|0|0|0|0|0|2"),
                       s("丙公司|12000|0|0|0|0|0|3"), s("甲公司|0|0|0|0|0|0|1")};
    const QString notFilled = s("\n\n没有填入凭证，也没有增加任何辅助科目。");
    QTest::newRow("a text figure is named")
        << 7 << QList<QStringList>{{s("甲公司"), "12.345"}, {s("乙公司"), s("一百")}} << 2 << "" << none
        << QStringList{s("第3行（单元格 B3）的金额“一百”不是数字，无法读取！") + notFilled} << none;
    QTest::newRow("a price that is no number")
        << 4 << QList<QStringList>{{s("钢材"), "2", "abc"}} << 3 << "q" << none
        << QStringList{s("第2行（单元格 C2）的单价“abc”不是数字，无法读取！") + notFilled} << none;
    QTest::newRow("a quantity that is no number, nothing added")
        << 4 << QList<QStringList>{{s("螺纹钢"), "2吨", "10"}} << 3 << "a" << none
        << QStringList{s("第2行（单元格 B2）的数量“2吨”不是数字，无法读取！") + notFilled} << none;
    QTest::newRow("an amount beyond what is kept")
        << 7 << QList<QStringList>{{s("甲公司"), "12,345,678,901,234.56"}} << 2 << "" << none
        << QStringList{s("第2行（单元格 B2）的金额“12,345,678,901,234.56”太大，无法精确保存！\n") +
                       AmountLimitNote(2) + notFilled}
        << none;
    QTest::newRow("same name twice")
        << 7 << QList<QStringList>{{s("甲公司"), "1"}, {s("乙公司"), "2"}, {s("甲公司"), "3"}} << 2 << ""
        << none
        << QStringList{s("所选区域的名称有重名！请检查：\n\n第2行与第4行均为：甲公司\n\n("
                         "仍允许导入、本提示仅为提醒！)")}
        << QStringList{s("甲公司|1|0|0|0|0|0|1"), s("乙公司|2|0|0|0|0|0|2"), s("甲公司|3|0|0|0|0|0|1")};
    QTest::newRow("no workbook") << 7 << QList<QStringList>{} << 0 << "n" << none
                                 << QStringList{s("请先选择一个外部的 Excel文件！")} << none;
    QTest::newRow("one column") << 7 << QList<QStringList>{{s("甲公司")}} << 1 << "" << none
                                << QStringList{s(
                                       "至少应该选择两列，才能填入凭证。具体含义请见界面上方的说明！")}
                                << none;
    QTest::newRow("none exists")
        << 7 << QList<QStringList>{{s("丁公司"), "1"}, {"", "2"}} << 2 << "" << none
        << QStringList{s(
               "所选区域的科目均不存在（见红色标记）！\n如果想自动增加，请勾选 [若辅助科目不存在则自动增加] "
               "后再点击 [填入凭证]")}
        << none;
    QTest::newRow("all names empty")
        << 7 << QList<QStringList>{{" ", "1"}, {"", "2"}} << 2 << "a" << none
        << QStringList{s("所选区域的科目均为空（见红色标记）！无法填入凭证！\n请见界面上方的说明！")} << none;
    QTest::newRow("some missing, Yes stops")
        << 7 << QList<QStringList>{{s("甲公司"), "1"}, {s("丁公司"), "2"}} << 2 << "" << QStringList{"yes"}
        << QStringList{someMissing} << none;
    QTest::newRow("some missing, No goes on")
        << 7 << QList<QStringList>{{s("甲公司"), "1"}, {s("丁公司"), "2"}} << 2 << "" << QStringList{"no"}
        << QStringList{someMissing} << QStringList{s("甲公司|1|0|0|0|0|0|1")};
    QTest::newRow("quantities from two columns, No") << 4 << QList<QStringList>{{s("钢材"), "5"}} << 2 << ""
                                                     << QStringList{"no"} << QStringList{twoOnly} << none;
    QTest::newRow("quantities from two columns, Yes")
        << 4 << QList<QStringList>{{s("钢材"), "5"}} << 2 << "" << QStringList{"yes"} << QStringList{twoOnly}
        << QStringList{s("钢材|5|0|0|0|0|0|4")};
    QTest::newRow("units from three columns, No")
        << 7 << QList<QStringList>{{s("甲公司"), "7", "100"}} << 3 << "" << QStringList{"no"}
        << QStringList{threeOnUnits} << none;
    // As the question says: the second column is the amount.
    QTest::newRow("units from three columns, Yes")
        << 7 << QList<QStringList>{{s("甲公司"), "7", "100"}} << 3 << "q" << QStringList{"yes"}
        << QStringList{threeOnUnits} << QStringList{s("甲公司|7|0|0|0|0|0|1")};
  }
  void fill() {
    QFETCH(int, attribute);
    QFETCH(QList<QStringList>, cells);
    QFETCH(int, columns);
    QFETCH(QString, options);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, lines);
    ScriptedResponder r;
    for (const QString& a : answers) a == QLatin1String("yes") ? r.answerYes() : r.answerNo();
    RangePzParams p = units();
    if (attribute == 4) {
      p.accountCode = QStringLiteral("1405");
      p.accountName = s("库存商品");
    }
    p.attribute = attribute;
    RangePzOptions o;
    o.credit = options.contains(QLatin1Char('c'));
    o.autoAdd = options.contains(QLatin1Char('a'));
    o.quantityPrice = options.contains(QLatin1Char('q'));
    RangePzItems lookup;
    QVERIFY(lookup.load(p.dbName, attribute));
    const QStringList before = items(attribute == 4 ? 3 : 7);
    const RangePzOutcome out =
        FillVoucherFromRange(p, o, rowsOf(cells), columns, !options.contains(QLatin1Char('n')), lookup);
    QCOMPARE(r.shown(), shown);
    QVERIFY(r.unexpected().isEmpty());
    QStringList got;
    for (const Line& l : out.lines) {
      got << figures(l);
      QCOMPARE(l.size(), ColCount);
      QCOMPARE(l[ColZy], p.entryText);
      QCOMPARE(l[ColKmMc], p.accountName);
      QCOMPARE(l[ColKjdm], p.accountCode);
      QCOMPARE(l[ColKjsx], QString::number(attribute));
      QCOMPARE(l[ColFzsx], QStringLiteral("0"));
      QCOMPARE(l[ColMark], QStringLiteral("*"));
      QCOMPARE(l.mid(ColKjsxRead, 4), p.lineTail);
      QVERIFY(l[ColId].isEmpty());
    }
    QCOMPARE(got, lines);
    QCOMPARE(out.filled, !lines.isEmpty());
    QVERIFY(out.addedItems.isEmpty());
    QCOMPARE(items(attribute == 4 ? 3 : 7), before);
  }

  // Missing names become items of the class, each once, a name that reads
  // like SQL as it is; the confirmation names them.
  void itemsAdded() {
    ScriptedResponder r;
    const QString odd = s("O'Neil'); delete from fzkmGL; --");
    RangePzOptions o;
    o.autoAdd = true;
    RangePzItems lookup;
    QVERIFY(lookup.load(m_set.db, 7));
    const RangePzOutcome out = FillVoucherFromRange(
        units(), o,
        rowsOf({{s("甲公司"), "1"}, {s("新华厂"), "2"}, {"", "3"}, {s("新华厂"), "4"}, {odd, "5"}}), 2, true,
        lookup);
    QCOMPARE(
        r.shown(),
        QStringList{s(
            "所选区域的名称有重名！请检查：\n\n第3行与第5行均为：新华厂\n\n(仍允许导入、本提示仅为提醒！)")});
    QCOMPARE(out.addedItems, (QStringList{s("新华厂"), odd}));
    QCOMPARE(items(7), (QStringList{s("甲公司|jgs|lgn"), s("乙公司|ygs|nwn"), s("丙公司|bgs|gwn"),
                                    s("新华厂|") + PinyinInitialsMid(s("新华厂"), 1, 40) + QLatin1Char('|') +
                                        WubiCodesMid(s("新华厂"), 1, 40),
                                    odd + QLatin1Char('|') + PinyinInitialsMid(odd, 1, 40) +
                                        QLatin1Char('|') + WubiCodesMid(odd, 1, 40)}));
    const QString added = rows(m_set.db, s("select id from fzkmGL where mc='新华厂'")).value(0).value(0);
    const QString oddId = rows(m_set.db, QStringLiteral("select max(id) from fzkmGL")).value(0).value(0);
    QStringList got;
    for (const Line& l : out.lines) got << figures(l);
    QCOMPARE(got,
             (QStringList{s("甲公司|1|0|0|0|0|0|1"), s("新华厂|2|0|0|0|0|0|") + added,
                          s("新华厂|4|0|0|0|0|0|") + added, odd + QStringLiteral("|5|0|0|0|0|0|") + oddId}));
    QVERIFY(lookup.contains(s("新华厂")));
    QCOMPARE(RangePzSuccessMessage(out.addedItems, lookup.itemClass()),
             s("填入成功！\n\n以下辅助科目已自动增加到 [单位] "
               "类中（即使不保存本凭证，它们也会保留）：\n新华厂、") +
                 odd + s("\n\n你可以继续操作以便填入，或者退出。"));
    QCOMPARE(RangePzSuccessMessage({}, 7), kDone);
    QStringList many;
    for (int i = 1; i <= 31; ++i) many << QString::number(i);
    QVERIFY(RangePzSuccessMessage(many, 7).contains(QStringLiteral("、29、30……") + s("等，共 31 个")));
  }

  // A name too long for an item stops the fill before anything is added.
  void nameTooLong() {
    ScriptedResponder r;
    const QString longName = QString(51, QChar(0x5382));
    RangePzOptions o;
    o.autoAdd = true;
    RangePzItems lookup;
    QVERIFY(lookup.load(m_set.db, 7));
    const RangePzOutcome out =
        FillVoucherFromRange(units(), o, rowsOf({{s("新华厂"), "1"}, {longName, "2"}}), 2, true, lookup);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.shown()[0].startsWith(s("第3行的名称太长（超过 50 个字）！无法作为辅助科目增加：")),
             qPrintable(r.shown()[0]));
    QVERIFY(r.shown()[0].endsWith(s("没有填入凭证，也没有增加任何辅助科目。")));
    QVERIFY(out.lines.isEmpty());
    QVERIFY(!out.filled);
    QCOMPARE(items(7).size(), 3);
  }

  // A selection longer than a fill reads: the first rows only, and a message.
  void rowsCapped() {
    ScriptedResponder r;
    QList<QStringList> cells;
    for (int i = 0; i < kMaxRangePzRows + 5; ++i)
      cells << QStringList{i % 2 ? s("乙公司") : s("甲公司"), "1"};
    RangePzItems lookup;
    QVERIFY(lookup.load(m_set.db, 7));
    const RangePzOutcome out = FillVoucherFromRange(units(), {}, rowsOf(cells), 2, true, lookup);
    QVERIFY(out.capped);
    QCOMPARE(out.lines.size(), kMaxRangePzRows);
    QCOMPARE(r.shown().value(0),
             s("所选区域共有 1005 行，一次最多只能读取 1000 行，\n"
               "所以只读取前 1000 行（第 2 行至第 1001 行），其余的行请另外选取后再填入。"));
  }

  // Where the first new line goes: a bare line of the account is taken,
  // anything typed stays and the lines go after it.
  void firstRow_data() {
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("first");
    const Line cash = accountLine(QStringLiteral("typed"), QStringLiteral("1001"), s("库存现金"), "0");
    const Line seed = accountLine(s("收货款"), QStringLiteral("1122"), s("应收账款"), "7");
    Line empty;
    PadLine(empty);
    Line normalised = empty;
    NormalizeLineCells(normalised);
    Line seedAmount = seed, seedItem = seed, seedStored = seed, textOnly = empty, otherText = seed;
    seedAmount[ColDfJe] = QStringLiteral("50");
    seedItem[ColFzdm1] = QStringLiteral("1");
    seedItem[ColFzMc] = s("甲公司");
    seedStored[ColId] = QStringLiteral("17");
    textOnly[ColZy] = s("备注");
    otherText[ColZy] = s("另一摘要");
    Line seedZeros = seed;
    NormalizeLineCells(seedZeros);
    QTest::newRow("only the account line") << QList<Line>{seed} << 1 << 1;
    QTest::newRow("account line after a typed one") << QList<Line>{cash, seed} << 2 << 2;
    QTest::newRow("account line with zeros") << QList<Line>{cash, seedZeros, normalised} << 2 << 2;
    QTest::newRow("with an amount typed") << QList<Line>{cash, seedAmount} << 2 << 3;
    QTest::newRow("with an item") << QList<Line>{seedItem, empty} << 1 << 2;
    QTest::newRow("a stored line") << QList<Line>{seedStored} << 1 << 2;
    QTest::newRow("another entry text") << QList<Line>{otherText} << 1 << 2;
    QTest::newRow("text typed below") << QList<Line>{seed, empty, textOnly, empty} << 1 << 4;
    QTest::newRow("next fill from the empty row") << QList<Line>{cash, seedItem, empty} << 3 << 3;
    QTest::newRow("empty grid") << QList<Line>{empty} << 1 << 1;
  }
  void firstRow() {
    QFETCH(QList<Line>, lines);
    QFETCH(int, current);
    QFETCH(int, first);
    QCOMPARE(RangePzFirstRow(lines, current, units()), first);
  }

  void entryRefusal_data() {
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("refusal");
    const Line cash = accountLine(QStringLiteral("t"), QStringLiteral("1001"), s("库存现金"), "0");
    const Line seed = accountLine(s("收货款"), QStringLiteral("1122"), s("应收账款"), "7");
    Line empty, textOnly;
    PadLine(empty);
    PadLine(textOnly);
    textOnly[ColZy] = QStringLiteral("x");
    QTest::newRow("no attribute") << QList<Line>{cash, seed} << 1 << kNoAttribute;
    QTest::newRow("no account") << QList<Line>{seed, empty} << 2 << kNoAttribute;
    QTest::newRow("no current line") << QList<Line>{seed} << -1 << kNoAttribute;
    QTest::newRow("an account below") << QList<Line>{seed, empty, cash} << 1 << kBelow;
    QTest::newRow("text below") << QList<Line>{cash, seed, textOnly} << 2 << QString();
    QTest::newRow("last line") << QList<Line>{cash, seed} << 2 << QString();
  }
  void entryRefusal() {
    QFETCH(QList<Line>, lines);
    QFETCH(int, current);
    QFETCH(QString, refusal);
    QCOMPARE(XlsRangeEntryRefusal(lines, current), refusal);
  }

  // ---------------------------------------------------------- the window

  // From the menu of a voucher being added: a debit range over the line of
  // 1122, then in the same showing the credit column dragged beside the
  // names, a range with a blank row and a new unit added. The typed line
  // stays; the lines follow one another with one empty row after them.
  void windowFromMenu() {
    const QString book =
        writeBook(QStringLiteral("units.xlsx"), {{s("编号"), s("名称"), s("借方"), s("贷方")},
                                                 {"K01", s("甲公司"), "1200", ""},
                                                 {"K02", s("乙公司"), "800", ""},
                                                 {},
                                                 {"K03", s("丙公司"), "", "450.5"},
                                                 {"K04", s("新华厂"), "", "300"}});
    QVERIFY(!book.isEmpty());
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(entryWithSeed(w));
    QStringList messages;
    QString title, firstSelection;
    bool reds = false, cleared = false, debitPreset = false;
    QString moved, shownBook;
    onModal<TfrmXlsToGrd2PZ>(&w, [&](TfrmXlsToGrd2PZ* d) {
      title = d->windowTitle();
      debitPreset = d->rdoGrpFX->button(0)->isChecked();
      r.answerPath(book);
      click(d->btnOpenXLS);
      shownBook = d->lblXLS->text();
      SheetRangeGrid* g = d->StringGrid1;
      drag(g, 2, 2, 3, 3);
      firstSelection = d->lblSelect->text();
      click(d->btnFill);
      messages << r.last();

      dragColumn(g, 4, 3);
      moved = g->text(5, 3);
      drag(g, 4, 2, 6, 3);
      reds =
          g->marker(4) == QLatin1String("*") && g->marker(6) == QLatin1String("*") && g->marker(5).isEmpty();
      clickRadio(d->rdoGrpFX->button(1));
      click(d->chkAutoAddFz);
      messages << r.last();
      click(d->btnFill);
      messages << r.last();
      cleared = g->marker(6).isEmpty();
      click(d->btnClose);
    });
    pickFromOther(w, ItemXlsRange);
    QVERIFY(title.endsWith(s("选取电子表的局部数据填入凭证")));
    QVERIFY(debitPreset);
    QCOMPARE(shownBook, book);
    QCOMPARE(moved, QStringLiteral("450.5"));
    QCOMPARE(firstSelection, QStringLiteral("(2,2),(3,3)"));
    QVERIFY(reds);
    QVERIFY(cleared);
    QCOMPARE(
        messages,
        (QStringList{
            kDone,
            s("勾选了本项，则：所选区域中的红色部分（即：现有辅助科目中不存在）\n将自动被增加到辅助科目的 "
              "[单位] 类中去。"),
            s("填入成功！\n\n以下辅助科目已自动增加到 [单位] 类中（即使不保存本凭证，它们也会保留）："
              "\n新华厂\n\n你可以继续操作以便填入，或者退出。")}));
    QVERIFY(r.unexpected().isEmpty());
    const QString added =
        rows(m_set.db, s("select id from fzkmGL where bh=7 and mc='新华厂'")).value(0).value(0);
    QVERIFY(!added.isEmpty());
    QCOMPARE(gridLines(w.StringGrid1),
             (QStringList{s("1|typed|库存现金||5||1001||*"), s("2|收货款|应收账款|甲公司|1200|0|1122|1|*"),
                          s("3|收货款|应收账款|乙公司|800|0|1122|2|*"),
                          s("4|收货款|应收账款|丙公司|0|450.5|1122|3|*"),
                          s("5|收货款|应收账款|新华厂|0|300|1122|") + added + QStringLiteral("|*"),
                          QStringLiteral("6||||0|0||0|")}));
    QCOMPARE(w.CurRow(), 6);
    QVERIFY(w.Modified);
    QCOMPARE(w.Panel3->text().trimmed(), QStringLiteral("2,005.00"));
    QCOMPARE(w.Panel4->text().trimmed(), QStringLiteral("750.50"));
    // The entry window knows the new unit at once.
    QCOMPARE(EntryItems(&w).value(added.toLongLong()).mc, s("新华厂"));
    QVERIFY(!frmXlsToGrd2PZ);
    w.Modified = false;
    w.close();
  }

  // A cell holding an error value is one the fill cannot read: it shows its
  // code and the fill names it, filling nothing. A number however small is
  // the number it is, rounded as its column rounds.
  void cellsAsTheyAre_data() {
    QTest::addColumn<QStringList>("cells");  // the sheet's row 1, selected whole
    QTest::addColumn<QString>("shown");      // what the grid shows of the second cell
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");      // the voucher's line 2 afterwards
    QTest::addColumn<QString>("quantity");  // its debit quantity, when filled
    const QString refused = s("\n\n请改正电子表后再选取。\n\n没有填入凭证，也没有增加任何辅助科目。");
    const QString untouched = s("2|收货款|应收账款||0|0|1122|0|");
    QTest::newRow("not available") << QStringList{s("甲公司"), "#N/A"} << "#N/A"
                                   << s("第1行的单元格 B1 是错误值“#N/A”，无法读取！") + refused << untouched
                                   << "0";
    QTest::newRow("division by zero")
        << QStringList{s("甲公司"), "=1/0"} << "#DIV/0!"
        << s("第1行的单元格 B1 是错误值“#DIV/0!”，无法读取！") + refused << untouched << "0";
    QTest::newRow("an error as the name")
        << QStringList{"#VALUE!", "100"} << "100"
        << s("第1行的单元格 A1 是错误值“#VALUE!”，无法读取！") + refused << untouched << "0";
    QTest::newRow("a formula's residue")
        << QStringList{s("甲公司"), "=0.1+0.2-0.3"} << "0.00000000000000005551" << kDone
        << s("2|收货款|应收账款|甲公司|0|0|1122|1|*") << "0";
    QTest::newRow("a tiny amount") << QStringList{s("乙公司"), "0.00004"} << "0.00004" << kDone
                                   << s("2|收货款|应收账款|乙公司|0|0|1122|2|*") << "0";
    QTest::newRow("a tiny amount rounding up") << QStringList{s("乙公司"), "-0.005"} << "-0.005" << kDone
                                               << s("2|收货款|应收账款|乙公司|-0.01|0|1122|2|*") << "0";
    QTest::newRow("near the limit") << QStringList{s("丙公司"), "9999999999999.99"} << "9999999999999.99"
                                    << kDone << s("2|收货款|应收账款|丙公司|9999999999999.99|0|1122|3|*")
                                    << "0";
    QTest::newRow("a tiny quantity") << QStringList{s("钢材"), "0.00005", "10"} << "0.00005" << kDone
                                     << s("2|收货款|库存商品|钢材|10|0|1405|4|*") << "0.0001";
  }
  void cellsAsTheyAre() {
    QFETCH(QStringList, cells);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QString, line);
    QFETCH(QString, quantity);
    const QString book = writeCells(QStringLiteral("cells.xlsx"), cells);
    QVERIFY(!book.isEmpty());
    const bool stock = cells.size() == 3;
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(stock ? entryWithSeed(w, {}, QStringLiteral("1405"), s("库存商品"), QStringLiteral("4"))
                  : entryWithSeed(w));
    QString inGrid;
    onModal<TfrmXlsToGrd2PZ>(&w, [&](TfrmXlsToGrd2PZ* d) {
      r.answerPath(book);
      click(d->btnOpenXLS);
      inGrid = d->StringGrid1->text(1, 2);
      drag(d->StringGrid1, 1, 1, 1, int(cells.size()));
      click(d->btnFill);
      click(d->btnClose);
    });
    pickFromOther(w, ItemXlsRange);
    QCOMPARE(inGrid, shown);
    QCOMPARE(r.last(), message);
    QVERIFY(r.unexpected().isEmpty());
    QCOMPARE(gridLines(w.StringGrid1).value(1), line);
    if (message == kDone) QCOMPARE(w.StringGrid1->cell(ColJfSl, 2), quantity);
    QCOMPARE(items(7).size(), 3);
    w.Modified = false;
    w.close();
  }

  // A line of the account with an amount typed keeps it: the range goes
  // after it.
  void typedLineKept() {
    const QString book = writeBook(QStringLiteral("two.xlsx"), {{s("甲公司"), "10"}, {s("乙公司"), "20"}});
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(entryWithSeed(w, QStringLiteral("50")));
    onModal<TfrmXlsToGrd2PZ>(&w, [&](TfrmXlsToGrd2PZ* d) {
      r.answerPath(book);
      click(d->btnOpenXLS);
      drag(d->StringGrid1, 1, 1, 2, 2);
      click(d->btnFill);
      click(d->btnClose);
    });
    pickFromOther(w, ItemXlsRange);
    QCOMPARE(r.last(), kDone);
    QCOMPARE(gridLines(w.StringGrid1),
             (QStringList{s("1|typed|库存现金||5||1001||*"), s("2|收货款|应收账款||0|50|1122|0|"),
                          s("3|收货款|应收账款|甲公司|10|0|1122|1|*"),
                          s("4|收货款|应收账款|乙公司|20|0|1122|2|*"), QStringLiteral("5||||0|0||0|")}));
    w.Modified = false;
    w.close();
  }

  // A damaged workbook: a clear message, then nothing to fill from; the
  // voucher and the items as they were.
  void damagedWorkbook() {
    const QString bad = SysDataDir + QStringLiteral("bad.xlsx");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("PK\x03\x04", 4) + QByteArray("garbage that is no zip at all"));
    f.close();
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(entryWithSeed(w));
    const QStringList before = gridLines(w.StringGrid1);
    QStringList messages;
    bool empty = false;
    onModal<TfrmXlsToGrd2PZ>(&w, [&](TfrmXlsToGrd2PZ* d) {
      r.answerPath(bad);
      click(d->btnOpenXLS);
      messages << r.last();
      empty = !d->StringGrid1->hasSheet() && d->lblXLS->text().isEmpty();
      click(d->btnFill);
      messages << r.last();
      click(d->btnClose);
    });
    pickFromOther(w, ItemXlsRange);
    QVERIFY(empty);
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].startsWith(s("无法读取这个Excel文件：") + bad + QStringLiteral("\n\n")),
             qPrintable(messages[0]));
    QVERIFY(messages[0].size() > (s("无法读取这个Excel文件：") + bad + QStringLiteral("\n\n")).size());
    QCOMPARE(messages[1], s("请先选择一个外部的 Excel文件！"));
    QCOMPARE(gridLines(w.StringGrid1), before);
    QCOMPARE(items(7).size(), 3);
    w.Modified = false;
    w.close();
  }

  // The menu item on a line without an attribute opens nothing.
  void refusedFromMenu() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(entryWithSeed(w));
    clickCell(w.StringGrid1, 1, ColKmMc);
    r.clear();
    pickFromOther(w, ItemXlsRange);
    QCOMPARE(r.shown(), QStringList{kNoAttribute});
    QVERIFY(!frmXlsToGrd2PZ);
    w.Modified = false;
    w.close();
  }
};

QTEST_MAIN(TstXlsToGrd2PZ)
#include "tst_xlstogrd2pz.moc"
