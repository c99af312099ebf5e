// Amortisation and accrual item settings: the rows read from a set, the checks
// before a save (attribute by item class, the accrual total), the fields a
// save writes, and the rights needed to change them.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/AmountDelegate.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/DtytSettings.h"
#include "ledgersetup/MyJcFz2S_set_dtyt.h"
#include "shell/MyDspYE.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/OnModal.h"

namespace {

// An item row with every column empty but name and id.
DtytRow itemRow(const QString& name = QStringLiteral("房租摊销"), const QString& id = QStringLiteral("8")) {
  DtytRow r;
  for (int c = 0; c < DtytColumnCount; ++c) r << QString();
  r[DtytName] = name;
  r[DtytId] = id;
  r[DtytCategory] = DtytAmortisation();
  return r;
}

const QString kMismatchDebit = QStringLiteral(
    "会计科目与辅助科目不匹配！\r\r第 1 行的借方会计科目：6603  财务费用\r\r有属性，必须选择对应的辅助科目");
const QString kMismatchCredit = QStringLiteral(
    "会计科目与辅助科目不匹配！\r\r第 1 行的贷方会计科目：6603  财务费用\r\r有属性，必须选择对应的辅助科目");
QString wrongSide(int n) {
  return QStringLiteral(
             "借贷方科目有错！\r\r其属性不能是：户头、日记账、实物(或加数量)、固定资产\r\r请见：第 ") +
         QString::number(n) + QStringLiteral(" 行");
}
QString accrualOver(int n) {
  return QStringLiteral("预提类项目，其每月提取额不能大于预提总额！\r\r请见：第 ") + QString::number(n) +
         QStringLiteral(" 行");
}

QString rightsWithout(int id) {
  InitRightsCatalogue();
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& cat = RightsCatalogue();
  for (int i = 0; i < cat.size(); ++i)
    if (cat[i].id == id) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

void clickCell(StringGrid* grid, int row, int col) {
  QCoreApplication::processEvents();
  const QModelIndex cell = grid->model()->index(row, col);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

void typeKeys(QWidget* w, const QString& text) {
  for (const QChar ch : text) QTest::keyClick(w, ch.toLatin1());
}

// The editor the grid opened on its current cell.
QLineEdit* cellEditor(StringGrid* grid) {
  QCoreApplication::processEvents();
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

// Picks the account typed into the account picker when it shows.
void pickAccount(QObject* owner, const QString& code) {
  onModal<TfrmSelectKm2>(owner, [code](TfrmSelectKm2* picker) {
    picker->txtInput->setFocus();
    typeKeys(picker->txtInput, code);
    QTest::mouseClick(picker->btnConfirm, Qt::LeftButton);
  });
}

}  // namespace

class TstSetDtyt : public TemplateSetTest {
  Q_OBJECT

  ScriptedResponder& responder() { return m_set->responder(); }
  QStringList stored() {
    return QueryRows(db(), QStringLiteral("select * from fzkmGL where bh=9 order by id"),
                     Columns("id mc bz f_no f_lb f_y1 f_m1 f_per_per f_resi_v f_kjdm f_fzdm1 f_tmp f_fzdm0"));
  }

 private Q_SLOTS:
  void init() {
    // Enter moves on only after the cell editor has committed and closed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    QVERIFY(makeSet(QStringList{"chart.sql", "dtyt.sql"}));
    QVERIFY(ExecSql(
        QStringLiteral("cwSys.mdb"),
        QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                       "IsSelect, pause) values ('测试账套', '1', 'cw1.mdb', '42222222', 2024, 4, 2024, 5, "
                       "False, False)")));
  }
  void cleanup() {
    // The main window frees the shared pickers after each function window.
    FreeSharedPickers();
    dropSet();
    OperatorRights.clear();
  }

  void loadsRowsInOrder() {
    QList<DtytRow> rows;
    QVERIFY(LoadDtytRows(db(), &rows));
    QCOMPARE(rows.size(), 3);
    // f_no, then mc: the item without a value account first.
    QCOMPARE(rows[0][DtytName], QStringLiteral("房租摊销"));
    QCOMPARE(rows[0][DtytCategory], DtytAmortisation());
    QCOMPARE(rows[0][DtytValueSx], QStringLiteral("0"));
    QCOMPARE(rows[1][DtytName], QStringLiteral("装修费"));
    QCOMPARE(rows[1][DtytCategory], DtytAmortisation());  // empty category
    QCOMPARE(rows[1][DtytValueShown], QStringLiteral("1801  长期待摊费用"));
    QCOMPARE(rows[1][DtytValueSx], QStringLiteral("9"));
    // A code not in the chart shows alone; an item id that is gone shows nothing.
    QCOMPARE(rows[1][DtytDebitShown], QStringLiteral("9999"));
    QCOMPARE(rows[1][DtytDebitSx], QStringLiteral("0"));
    QCOMPARE(rows[1][DtytDebitItem], QStringLiteral("77"));
    QCOMPARE(rows[1][DtytDebitItemShown], QString());
    const DtytRow& a = rows[2];
    QCOMPARE(a[DtytName], QStringLiteral("借款利息"));
    QCOMPARE(a[DtytCategory], DtytAccrual());
    QCOMPARE(a[DtytNote], QStringLiteral("银行"));
    QCOMPARE(QStringList({a[DtytYear], a[DtytMonth], a[DtytMonthly], a[DtytTotal]}),
             QStringList({"2024", "4", "100", "1200"}));
    QCOMPARE(a[DtytDebitShown], QStringLiteral("6603  财务费用"));
    QCOMPARE(QStringList({a[DtytDebitCode], a[DtytDebitSx], a[DtytDebitItem], a[DtytDebitItemShown]}),
             QStringList({"6603", "5", "9", "工程一"}));
    QCOMPARE(QStringList({a[DtytCreditCode], a[DtytCreditSx], a[DtytCreditItem], a[DtytCreditItemShown]}),
             QStringList({"2241", "9", "20", "借款利息"}));
    QCOMPARE(a[DtytId], QStringLiteral("20"));
    QCOMPARE(a[DtytMark], QString());
  }

  void normalises() {
    QList<DtytRow> rows{itemRow()};
    rows[0][DtytDebitCode] = QStringLiteral("0");
    rows[0][DtytValueCode] = QStringLiteral("0");
    NormaliseDtytRows(rows);
    for (int c : {DtytYear, DtytMonth, DtytMonthly, DtytTotal, DtytValueSx, DtytDebitSx, DtytCreditSx,
                  DtytDebitItem, DtytCreditItem})
      QCOMPARE(rows[0][c], QStringLiteral("0"));
    QCOMPARE(rows[0][DtytDebitCode], QString());
    QCOMPARE(rows[0][DtytValueCode], QString());
    QCOMPARE(rows[0][DtytCreditCode], QString());
  }

  // The attribute of the debit or credit account against whether an item
  // was chosen for it.
  void checkSides_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("sx");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    const QString ok;
    for (bool credit : {false, true}) {
      const char* side = credit ? "credit" : "debit";
      const QString mismatch = credit ? kMismatchCredit : kMismatchDebit;
      QTest::addRow("%s none, no item", side) << credit << "0"
                                              << "0" << ok;
      QTest::addRow("%s empty attribute", side) << credit << ""
                                                << "" << ok;
      QTest::addRow("%s 项目 without item", side) << credit << "5"
                                                  << "0" << mismatch;
      QTest::addRow("%s 项目 empty item", side) << credit << "5"
                                                << "" << mismatch;
      QTest::addRow("%s 项目 with item", side) << credit << "5"
                                               << "9" << ok;
      QTest::addRow("%s 部门 with item", side) << credit << "6"
                                               << "10" << ok;
      QTest::addRow("%s 单位 with item", side) << credit << "7"
                                               << "1" << ok;
      QTest::addRow("%s 摊提 with item", side) << credit << "9"
                                               << "8" << ok;
      QTest::addRow("%s 摊提 without item", side) << credit << "9"
                                                  << "0" << mismatch;
      for (const char* bad : {"1", "2", "3", "4", "13", "14"}) {
        QTest::addRow("%s attribute %s with item", side, bad) << credit << bad << "5" << wrongSide(1);
        QTest::addRow("%s attribute %s without item", side, bad) << credit << bad << "0" << mismatch;
      }
    }
  }
  void checkSides() {
    QFETCH(bool, credit);
    QFETCH(QString, sx);
    QFETCH(QString, item);
    QFETCH(QString, message);
    QList<DtytRow> rows{itemRow()};
    DtytRow& r = rows[0];
    r[credit ? DtytCreditShown : DtytDebitShown] = QStringLiteral("6603  财务费用");
    r[credit ? DtytCreditCode : DtytDebitCode] = QStringLiteral("6603");
    r[credit ? DtytCreditSx : DtytDebitSx] = sx;
    r[credit ? DtytCreditItem : DtytDebitItem] = item;
    NormaliseDtytRows(rows);
    QCOMPARE(DtytCheckMessage(rows), message);
  }

  void checkOrderAndAccrual_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("message");
    QTest::newRow("accrual over total") << DtytAccrual() << "500"
                                        << "300" << accrualOver(2);
    QTest::newRow("accrual total 0") << DtytAccrual() << "500"
                                     << "0" << accrualOver(2);
    QTest::newRow("accrual empty total") << DtytAccrual() << "500"
                                         << "" << accrualOver(2);
    QTest::newRow("accrual equal") << DtytAccrual() << "300"
                                   << "300" << QString();
    QTest::newRow("accrual cent over after rounding") << DtytAccrual() << "300.006"
                                                      << "300" << accrualOver(2);
    QTest::newRow("accrual below") << DtytAccrual() << "299.99"
                                   << "300" << QString();
    QTest::newRow("amortisation ignores total") << DtytAmortisation() << "500"
                                                << "300" << QString();
  }
  void checkOrderAndAccrual() {
    QFETCH(QString, category);
    QFETCH(QString, monthly);
    QFETCH(QString, total);
    QFETCH(QString, message);
    QList<DtytRow> rows{itemRow(), itemRow(QStringLiteral("借款利息"), QStringLiteral("20"))};
    rows[1][DtytCategory] = category;
    rows[1][DtytMonthly] = monthly;
    rows[1][DtytTotal] = total;
    NormaliseDtytRows(rows);
    QCOMPARE(DtytCheckMessage(rows), message);
    // A side refused on a later row comes before the accrual rule of an earlier one.
    rows.append(itemRow(QStringLiteral("装修费"), QStringLiteral("21")));
    rows[2][DtytCreditSx] = QStringLiteral("1");
    rows[2][DtytCreditItem] = QStringLiteral("5");
    QCOMPARE(DtytCheckMessage(rows), wrongSide(3));
  }

  void checkNeedsSetAndRows() {
    QList<DtytRow> rows{itemRow()};
    QVERIFY(!CheckDtytSettings(false, rows));
    QCOMPARE(responder().last(), QStringLiteral("请先选择一个账套！"));
    responder().clear();
    QList<DtytRow> none;
    QVERIFY(!CheckDtytSettings(true, none));
    QList<DtytRow> noId{itemRow(QStringLiteral("x"), QString())};
    QVERIFY(!CheckDtytSettings(true, noId));
    QVERIFY(responder().shown().isEmpty());
    QVERIFY(CheckDtytSettings(true, rows));
    QCOMPARE(rows[0][DtytYear], QStringLiteral("0"));
  }

  void savesMarkedRowsOnly() {
    const QStringList before = stored();
    QList<DtytRow> rows;
    QVERIFY(LoadDtytRows(db(), &rows));
    // 装修费: empty category saved as shown, settings entered.
    DtytRow& z = rows[1];
    z[DtytYear] = QStringLiteral("2024");
    z[DtytMonth] = QStringLiteral("5");
    z[DtytMonthly] = QStringLiteral("123.456");
    z[DtytTotal] = QStringLiteral("abc");
    z[DtytDebitShown] = QStringLiteral("6602  管理费用");
    z[DtytDebitCode] = QStringLiteral("6602");
    z[DtytDebitSx] = QStringLiteral("0");
    z[DtytDebitItem] = QStringLiteral("0");
    z[DtytCreditShown] = QStringLiteral("1801  长期待摊费用");
    z[DtytCreditCode] = QStringLiteral("1801");
    z[DtytCreditSx] = QStringLiteral("9");
    z[DtytCreditItem] = QStringLiteral("21");
    z[DtytMark] = QStringLiteral("*");
    // 借款利息 changed in the grid but not marked: nothing of it is written.
    rows[2][DtytMonthly] = QStringLiteral("999");
    QVERIFY(CheckDtytSettings(true, rows));
    // 房租摊销 (row 1) has no accounts: the note names it.
    QCOMPARE(SaveDtytRows(db(), rows), QStringLiteral("保存完毕！\r\r注：\r记录原值的会计科目\r借方会计科目\r"
                                                      "贷方会计科目\r必须选择完整！[请见：第 1 行]"
                                                      "\r\r可以暂时不选择，但这样的项目将不予摊销、或预提"));
    QCOMPARE(rows[1][DtytMark], QString());
    const QStringList after = stored();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[1], before[1]);
    QCOMPARE(after[2], QStringLiteral("21|装修费||1801|摊销类|2024|5|123.46|0|6602|0|1801|21"));
  }

  // A row the database refuses undoes the rows written before it, keeps
  // every mark and says why.
  void failedSaveWritesNothing() {
    const QStringList before = stored();
    QList<DtytRow> rows;
    QVERIFY(LoadDtytRows(db(), &rows));
    QString last;
    for (DtytRow& r : rows)
      if (!r[DtytName].trimmed().isEmpty()) {
        r[DtytMonthly] = QStringLiteral("7");
        r[DtytMark] = QStringLiteral("*");
        last = r[DtytId];
      }
    QVERIFY(!last.isEmpty());
    QVERIFY(
        ExecNativeSql(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON fzkmGL WHEN old.id = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                                .arg(last)));
    ScriptedResponder r;
    QCOMPARE(SaveDtytRows(db(), rows), QString());
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(stored(), before);
    for (const DtytRow& row : rows)
      if (!row[DtytName].trimmed().isEmpty()) QCOMPARE(row[DtytMark], QStringLiteral("*"));
  }

  void saveWithoutNoteAndGoneItem() {
    QList<DtytRow> rows;
    QVERIFY(LoadDtytRows(db(), &rows));
    rows.removeFirst();
    rows[0][DtytDebitCode] = QStringLiteral("6602");
    rows[0][DtytCreditCode] = QStringLiteral("1801");
    rows[0][DtytMark] = QStringLiteral("*");
    // The accrual's item was deleted meanwhile: its mark goes, nothing fails.
    rows[1][DtytMark] = QStringLiteral("*");
    rows[1][DtytId] = QStringLiteral("99");
    QVERIFY(CheckDtytSettings(true, rows));
    QCOMPARE(SaveDtytRows(db(), rows), QStringLiteral("保存完毕！"));
    QCOMPARE(rows[1][DtytMark], QString());
    QCOMPARE(stored().value(1),
             QStringLiteral("20|借款利息|银行|2241|预提类|2024|4|100|1200|6603|9|2241|20"));
    QCOMPARE(stored().value(2), QStringLiteral("21|装修费||1801|摊销类|0|0|0|0|6602|77|1801|0"));
  }

  void windowEntersAndSaves() {
    SetDtytSetName = QStringLiteral("测试账套");
    TfrmJcFz2S_set_dtyt w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    QVERIFY(!w.DbName().isEmpty());
    QCOMPARE(grid->cell(DtytName, 2), QStringLiteral("房租摊销"));
    QCOMPARE(grid->cell(DtytName, 3), QStringLiteral("装修费"));
    QCOMPARE(grid->cell(DtytName, 4), QStringLiteral("借款利息"));
    // Start year and month typed in place: a letter is refused, Enter moves right.
    clickCell(grid, 3, DtytYear);
    QVERIFY(cellEditor(grid));
    typeKeys(cellEditor(grid), QStringLiteral("2x024"));
    QTest::keyClick(cellEditor(grid), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(grid->cell(DtytYear, 3), QStringLiteral("2024"));
    QCOMPARE(grid->currentColumn(), int(DtytMonth));
    QCOMPARE(grid->cell(DtytMark, 3), QStringLiteral("*"));
    typeKeys(cellEditor(grid), QStringLiteral("7"));
    clickCell(grid, 3, DtytMonthly);
    QCOMPARE(grid->cell(DtytMonth, 3), QStringLiteral("7"));
    // A third decimal is refused; the cell keeps the figure as typed.
    typeKeys(cellEditor(grid), QStringLiteral("1250.505"));
    QTest::keyClick(cellEditor(grid), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(grid->cell(DtytMonthly, 3), QStringLiteral("1250.50"));
    auto* figures = dynamic_cast<AmountDelegate*>(grid->itemDelegateForColumn(DtytMonthly));
    QVERIFY(figures);
    QCOMPARE(figures->shownText(grid->cell(DtytMonthly, 3)), QStringLiteral("1,250.50"));
    // The total of an amortisation: reminded, the digit still taken.
    QCOMPARE(grid->currentColumn(), int(DtytTotal));
    const QString total = grid->cell(DtytTotal, 3);
    responder().clear();
    typeKeys(cellEditor(grid), QStringLiteral("0"));
    QVERIFY(responder().shown().isEmpty());
    typeKeys(cellEditor(grid), QStringLiteral("5"));
    QCOMPARE(responder().shown(), QStringList{QStringLiteral(
                                      "对于摊销类项目，[提取总额] 可以不录入，录入也无效！\r\r需要时可以先将"
                                      "类别改为 [预提类]、再录入 [提取总额] ")});
    QCOMPARE(cellEditor(grid)->text(), QStringLiteral("05"));
    QTest::keyClick(cellEditor(grid), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(grid->cell(DtytTotal, 3), total);
    // Searching turns editing off; a click in the grid turns it on again.
    auto* search = child<QLineEdit>(&w, "edtSearch");
    QTest::mouseClick(search, Qt::LeftButton);
    search->setFocus();
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    grid->setFocus();
    grid->setCurrentCell(4, DtytYear);
    QVERIFY(!cellEditor(grid));
    clickCell(grid, 4, DtytMonth);
    QVERIFY(cellEditor(grid));
    // A press on a row without any account hints at F5; the name never becomes current.
    responder().clear();
    clickCell(grid, 2, DtytDebitShown);
    QCOMPARE(responder().shown(), QStringList{QStringLiteral("按 F5 可以弹出子窗口以便选择一个科目。")});
    clickCell(grid, 3, DtytDebitShown);
    clickCell(grid, 3, DtytName);
    QCOMPARE(grid->currentColumn(), int(DtytDebitShown));
    QCOMPARE(responder().shown().size(), 1);
    // An item needs its account first; typing in an account cell only hints.
    clickCell(grid, 3, DtytCreditItemShown);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(responder().last(), QStringLiteral("先选会计科目，才能选择辅助科目。"));
    clickCell(grid, 3, DtytDebitShown);
    QTest::keyClick(grid, Qt::Key_9);
    QCOMPARE(responder().last(), QStringLiteral("按F5 或双击 或回车，均可弹出子窗口以便选择一个科目。"));
    QCOMPARE(grid->cell(DtytDebitShown, 3), QStringLiteral("9999"));
    pickAccount(&w, QStringLiteral("6602"));
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(grid->cell(DtytDebitCode, 3), QStringLiteral("6602"));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(responder().last(), QStringLiteral("对应的会计科目没有属性，所以无法（也不必）选择辅助科目。"));
    // A credit account with attribute 9 takes the row's own item.
    clickCell(grid, 3, DtytCreditShown);
    pickAccount(&w, QStringLiteral("2241"));
    QTest::keyClick(grid, Qt::Key_Return);  // the empty cell opens the picker
    QCOMPARE(grid->cell(DtytCreditShown, 3), QStringLiteral("2241  其他应付款"));
    QCOMPARE(grid->cell(DtytCreditItemShown, 3), QStringLiteral("装修费"));
    QCOMPARE(grid->cell(DtytCreditItem, 3), QStringLiteral("21"));

    // The accrual: monthly amount above the total is refused, nothing written.
    const QStringList before = stored();
    clickCell(grid, 4, DtytMonthly);
    QCOMPARE(cellEditor(grid)->text(), QStringLiteral("100"));
    QTest::keyClick(cellEditor(grid), Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(cellEditor(grid), Qt::Key_Backspace);
    typeKeys(cellEditor(grid), QStringLiteral("1500"));
    responder().clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(responder().shown(), QStringList{accrualOver(3)});
    QCOMPARE(stored(), before);
    // Turned into an amortisation through the category list, it passes.
    QApplication::setActiveWindow(&w);
    clickCell(grid, 4, DtytCategory);
    auto* lb = child<QComboBox>(&w, "cmbLB");
    QVERIFY(lb->isVisible());
    lb->hidePopup();
    // Leaving the list without a choice hides it and changes nothing.
    clickCell(grid, 4, DtytYear);
    QVERIFY(!lb->isVisible());
    QCOMPARE(grid->cell(DtytCategory, 4), DtytAccrual());
    clickCell(grid, 4, DtytCategory);
    QVERIFY(lb->isVisible());
    lb->hidePopup();
    QTest::keyClick(lb, Qt::Key_Up);
    QCOMPARE(grid->cell(DtytCategory, 4), DtytAmortisation());
    responder().clear();
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QVERIFY(responder().last().startsWith(QStringLiteral("保存完毕！\r\r注：")));
    QCOMPARE(stored(), QStringList({before[0], "20|借款利息|银行|2241|摊销类|2024|4|1500|1200|6603|9|2241|20",
                                    "21|装修费||1801|摊销类|2024|7|1250.5|0|6602|0|2241|21"}));
    QCOMPARE(grid->cell(DtytMark, 3), QString());
  }

  // F6 shows the balances of the row's own item on its value account; a row
  // without a value account shows nothing.
  void balancePopup() {
    SetDtytSetName = QStringLiteral("测试账套");
    TfrmJcFz2S_set_dtyt w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    clickCell(grid, 2, DtytYear);
    QTest::keyClick(cellEditor(grid), Qt::Key_F6);
    QVERIFY(!frmDspYE || !frmDspYE->isVisible());
    QStringList shown;
    onModal<TfrmDspYE>(&w, [&shown](TfrmDspYE* p) {
      for (QLabel* l : {p->lblYM, p->lblKM, p->lblFZ, p->lblNCJE, p->lblJFJEYJ, p->lblDFJEYJ, p->lblJFJELJ,
                        p->lblDFJELJ, p->lblBYJEYE})
        shown << l->text().trimmed();
      shown << (p->lblSLTitle->isVisible() ? QStringLiteral("quantities") : QStringLiteral("amounts only"));
      QTest::keyClick(p, Qt::Key_Escape);
    });
    clickCell(grid, 3, DtytYear);
    QTest::keyClick(cellEditor(grid), Qt::Key_F6);  // from the editor of a typed cell
    QCOMPARE(shown, QStringList({"至2024年5月", "会计科目：1801 长期待摊费用", "辅助科目：装修费", "2,400.00",
                                 "0.00", "200.00", "0.00", "200.00", "2,200.00", "amounts only"}));
    w.close();
    QVERIFY(!frmDspYE);
  }

  void rightsToChange_data() {
    QTest::addColumn<int>("missing");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("all rights") << 0 << true;
    QTest::newRow("no add right") << 35 << false;
    QTest::newRow("no modify right") << 37 << false;
    QTest::newRow("no group right") << 30 << false;
  }
  void rightsToChange() {
    QFETCH(int, missing);
    QFETCH(bool, allowed);
    OperatorRights = missing ? rightsWithout(missing) : QString();
    QCOMPARE(MayChangeDtytSettings(), allowed);
    if (allowed)
      QVERIFY(responder().shown().isEmpty());
    else
      QVERIFY(responder().last().startsWith(QStringLiteral("对不起！你没有【")));
  }
};

QTEST_MAIN(TstSetDtyt)
#include "tst_setdtyt.moc"
