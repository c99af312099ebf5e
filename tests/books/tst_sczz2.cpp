// The general ledger driven as a user drives it, on the books' set: the
// ledgers of level-1 accounts (one leaf, two leaves, leaves of both sides)
// against the rows worked out by hand, the totals alone, the month-end
// balances against the vouchers, the list choices and the filter, the year
// and months, the drill-down, the calculator and clipboard, the search and
// the export read back.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "books/widgets/MyScZz2.h"
#include "foundation/AmountText.h"
#include "foundation/MyDataDirs.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyCalc.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/DrawnText.h"
#include "tests/support/KeepWorkbook.h"
#include "tests/support/OnModal.h"

class TstScZz2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScZz2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void open() {
    m_w = std::make_unique<TfrmScZz2>();
    m_w->lblTitle->setText(QStringLiteral("总分类账"));
    ScZz2QueryName = QStringLiteral("zbzz13");
    ScZz2AccountTable = QStringLiteral("kjkmGL");
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void showAccount(const QString& code) { ClickEntryOf(m_w->chkLstKjdm, code); }
  QStringList entries() {
    QStringList out;
    for (int r = 0; r < m_w->chkLstKjdm->count(); ++r)
      out << m_w->chkLstKjdm->item(r)->text().left(10).trimmed();
    return out;
  }
  void typeInto(QLineEdit* e, const QString& text) { TypeInto(e, text); }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    open();
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen at once, with its bookkeeping year and the
  // level-1 accounts.
  void opensOnTheOnlySet() {
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("测试账套"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("[启用年月:2025.4;记账年月:2025.7]"));
    QCOMPARE(entries(), (QStringList{"1001", "1002", "1122", "1405", "2202", "6001", "6602"}));
    QVERIFY(!m_w->pnlZT_filter->isVisible());
  }

  void ledgers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("side");
    QTest::newRow("one leaf") << "1001"
                              << "zz2_1001.csv"
                              << "余额方向：借方";
    QTest::newRow("two leaves, one voucher on both") << "1002"
                                                     << "zz2_1002.csv"
                                                     << "余额方向：借方";
    QTest::newRow("leaves of both sides") << "1122"
                                          << "zz2_1122.csv"
                                          << "余额方向：借方";
  }
  void ledgers() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(QString, side);
    showAccount(code);
    const QStringList want = ExpectedLedger(expected);
    QCOMPARE(GridLedger(g(), want.first()), want);
    QVERIFY(m_w->Panel3->text().startsWith(code));
    QCOMPARE(m_w->lblYeFx->text(), side);
    QVERIFY(!m_w->lblNOData->isVisible());
    // Figures show with separators and two decimals; the cell keeps digits.
    QCOMPARE(DrawnText(g(), 1, 9).trimmed(), FormatAmountText(g()->cell(9, 1), 2).trimmed());
  }

  // The balance each month ends with is the opening balance and the lines;
  // with the totals alone each month total shows it.
  void monthEndBalancesAgreeWithTheVouchers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("side");
    for (const char* c : {"1001", "1002", "1405", "2202", "6001", "6602"})
      QTest::newRow(c) << QString::fromLatin1(c)
                       << (QByteArray(c).startsWith('2') || QByteArray(c) == "6001" ? 1 : 0);
  }
  void monthEndBalancesAgreeWithTheVouchers() {
    QFETCH(QString, code);
    QFETCH(int, side);
    showAccount(code);
    const QMap<int, qint64> shown = ShownMonthEnds(g(), 9);
    QVERIFY(!shown.isEmpty());
    for (auto it = shown.begin(); it != shown.end(); ++it)
      QCOMPARE(it.value(), BookedBalance(db(), code, code + QStringLiteral("z"), 2025, it.key(), side));
    QTest::mouseClick(m_w->chkDspYJLJ, Qt::LeftButton, {}, QPoint(8, m_w->chkDspYJLJ->height() / 2));
    QVERIFY(m_w->chkDspYJLJ->isChecked());
    for (int r = 1; r < g()->rowCount(); ++r)
      if (g()->cell(6, r) == QStringLiteral("月    计"))
        QCOMPARE(qint64(std::llround(g()->cell(9, r).toDouble() * 100)),
                 shown.value(g()->cell(2, r).toInt()));
  }

  void totalsOnly() {
    showAccount(QStringLiteral("1001"));
    QTest::mouseClick(m_w->chkDspYJLJ, Qt::LeftButton, {}, QPoint(8, m_w->chkDspYJLJ->height() / 2));
    const QStringList totals = ExpectedLedger(QStringLiteral("zz2_1001_totals.csv"));
    QCOMPARE(GridLedger(g(), totals.first()), totals);
    QCOMPARE(g()->cell(0, 2), QStringLiteral("2"));
    QTest::mouseClick(m_w->chkDspYJLJ, Qt::LeftButton, {}, QPoint(8, m_w->chkDspYJLJ->height() / 2));
    const QStringList all = ExpectedLedger(QStringLiteral("zz2_1001.csv"));
    QCOMPARE(GridLedger(g(), all.first()), all);
  }

  // The shown months; the balances still count the whole year.
  void monthRange() {
    typeInto(m_w->edtM1, QStringLiteral("5"));
    typeInto(m_w->edtM2, QStringLiteral("5"));
    showAccount(QStringLiteral("1001"));
    QCOMPARE(GridLedger(g(), QStringLiteral("月,摘要,借方,余额")),
             (QStringList{"月,摘要,借方,余额", "5,销售,20,1644.5", "5,月    计,20,", "5,累    计,820,"}));
  }

  // A new year empties the grid until an account is clicked again; a short
  // year is refused and keeps the focus.
  void yearChange() {
    showAccount(QStringLiteral("1001"));
    QVERIFY(g()->rowCount() > 2);
    typeInto(m_w->edtY1, QStringLiteral("2026"));
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(m_w->lblNOData->isVisible());
    showAccount(QStringLiteral("1001"));
    QCOMPARE(g()->cell(6, 1), QString());
    QVERIFY(m_w->lblNOData->isVisible());
    typeInto(m_w->edtY1, QStringLiteral("2025"));
    showAccount(QStringLiteral("1001"));
    QCOMPARE(g()->cell(6, 1), QStringLiteral("上月结转"));

    m_set->responder().clear();
    typeInto(m_w->edtY1, QStringLiteral("202"));
    QCOMPARE(m_set->responder().last(), QStringLiteral("年太短,请检查!"));
    QVERIFY(m_w->edtY1->hasFocus());
    // Letters never reach the field; an unchecked year loads nothing.
    QTest::keyClicks(m_w->edtY1, QStringLiteral("x"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("202"));
    showAccount(QStringLiteral("1001"));
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(m_w->lblNOData->isVisible());
  }

  // 曾经用过 and 本年用过 list only accounts booked under; the filter text is
  // taken literally.
  void listChoices_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("used, all years") << 1 << "2025"
                                     << ""
                                     << QStringList{"1001", "1002", "1122", "1405", "2202", "6001", "6602"};
    QTest::newRow("used this year, none") << 2 << "2026"
                                          << "" << QStringList{};
    QTest::newRow("pinyin") << 0 << "2025"
                            << "YH" << QStringList{"1002"};
    QTest::newRow("name") << 0 << "2025"
                          << "费用" << QStringList{"6602"};
    QTest::newRow("a percent sign is no wildcard") << 0 << "2025"
                                                   << "%" << QStringList{};
    QTest::newRow("an underscore is no wildcard") << 0 << "2025"
                                                  << "1_0" << QStringList{};
    QTest::newRow("a bracket is no pattern") << 0 << "2025"
                                             << "[1]" << QStringList{};
  }
  void listChoices() {
    QFETCH(int, choice);
    QFETCH(QString, year);
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    typeInto(m_w->edtY1, year);
    if (choice != 0) QTest::mouseClick(m_w->rdoGrpKjkmUse->button(choice), Qt::LeftButton);
    if (!filter.isEmpty()) {
      typeInto(m_w->edtFilter_Kjkm, filter);
      QTest::mouseClick(m_w->btnFilter_Kjkm, Qt::LeftButton);
    }
    QCOMPARE(entries(), codes);
  }

  // A tick marks for printing only; a ticked entry's click loads nothing.
  void ticksDoNotLoad() {
    const int row = EntryRow(m_w->chkLstKjdm, QStringLiteral("1001 "));
    ClickEntryBox(m_w->chkLstKjdm, row);
    QVERIFY(m_w->chkLstKjdm->isTicked(row));
    QCOMPARE(g()->rowCount(), 2);
    ClickEntry(m_w->chkLstKjdm, row);
    QCOMPARE(g()->rowCount(), 2);
    QCOMPARE(m_w->Panel3->text(), QStringLiteral("当前科目"));
    QTest::mouseClick(m_w->btnALLYes, Qt::LeftButton);
    QCOMPARE(m_w->chkLstKjdm->tickedCount(), m_w->chkLstKjdm->count());
    QTest::mouseClick(m_w->btnALLNO, Qt::LeftButton);
    QCOMPARE(m_w->chkLstKjdm->tickedCount(), 0);
  }

  // A line's voucher opens on a double click; a total has none.
  void drillDown() {
    showAccount(QStringLiteral("1001"));
    QString year, month, number, firstLine;
    onModal<TfrmDspPz>(m_w.get(), [&](TfrmDspPz* v) {
      year = DspPzYear;
      month = DspPzMonth;
      number = DspPzVoucherNo;
      firstLine = v->findChild<StringGrid*>(QStringLiteral("StringGrid1"))->cell(1, 1);
      v->close();
    });
    DoubleClickCell(g(), 3, 6);
    QCOMPARE(year, QStringLiteral("2025"));
    QCOMPARE(month, QStringLiteral("4"));
    QCOMPARE(number, QStringLiteral("4"));
    QCOMPARE(firstLine, QStringLiteral("办公用品"));
    m_set->responder().clear();
    DoubleClickCell(g(), 4, 6);
    QCOMPARE(m_set->responder().last(), QStringLiteral("双击有凭证号的行，才能显示对应的凭证！"));
  }

  // A right click copies a cell; with the calculator open ("=") the figure
  // goes onto its tape instead.
  void clipboardAndCalculator() {
    showAccount(QStringLiteral("1001"));
    m_set->responder().clear();
    ClickCell(g(), 2, 7, Qt::RightButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("500"));
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("已将当前格子的内容：500")));
    QTest::keyClick(g(), Qt::Key_Equal);
    QVERIFY(frmCalc && frmCalc->isVisible());
    ClickCell(g(), 3, 8, Qt::RightButton);
    QCOMPARE(frmCalc->StringGrid1->cell(1, 1), QStringLiteral("75.5"));
    QCOMPARE(frmCalc->StringGrid1->rowCount(), 3);
    frmCalc->hide();
  }

  // The cells holding the search text, as they show, are marked.
  void search() {
    showAccount(QStringLiteral("1001"));
    QTest::keyClicks(m_w->edtSearch, QStringLiteral("1,704"));
    QStyleOptionViewItem opt;
    auto background = [&](int row, int col) {
      struct Probe : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
      };
      auto* d = static_cast<QStyledItemDelegate*>(g()->itemDelegate());
      QStyleOptionViewItem o;
      (d->*(&Probe::initStyleOption))(&o, g()->model()->index(row, col));
      return o.backgroundBrush.color();
    };
    // "1,704" is not in "1704.50" once the separators are gone.
    QVERIFY(background(9, 9) != kMoneyGreen);
    m_w->edtSearch->setText(QStringLiteral("1704.5"));
    QCOMPARE(background(9, 9), kMoneyGreen);
    QVERIFY(background(8, 9) != kMoneyGreen);
    QCOMPARE(background(4, 3), QColor(220, 220, 220));
    QCOMPARE(background(5, 3), QColor(192, 192, 192));
  }

  void exportReadBack() {
    showAccount(QStringLiteral("1001"));
    QTemporaryDir out;
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")));
    const QString file = out.filePath(QStringLiteral("测试账套_总分类账_2025_1～12_1001库存现金.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    QVERIFY(KeepWorkbookForCheck(file, QStringLiteral("ledger_general.xlsx")));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    sheets::Worksheet* s = book.activeSheet();
    QCOMPARE(s->valueText(1, 6), QStringLiteral("总分类账"));
    QCOMPARE(s->valueText(2, 2), QStringLiteral("单位名称：测试账套"));
    QCOMPARE(s->valueText(3, 2), QStringLiteral("会计科目：1001      库存现金"));
    QCOMPARE(s->valueText(3, 9), QStringLiteral("余额方向：借方"));
    QCOMPARE(s->valueText(4, 7), QStringLiteral("摘要"));
    // Every grid cell of columns 1 to 9 lands at its place, figures as numbers.
    for (int r = 1; r < g()->rowCount(); ++r)
      for (int c = 1; c <= 9; ++c) QCOMPARE(s->valueText(4 + r, 1 + c), g()->cell(c, r));
    QCOMPARE(s->displayText(6, 8), QStringLiteral("500.00"));

    // The same name again: asked; No leaves the file as it is.
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    m_set->responder().answerNo();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().shown().join(u'\n').contains(QStringLiteral("文件已经存在")));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
  }

  void exportRefusals() {
    showAccount(QStringLiteral("1001"));
    m_set->responder().clear();
    ClickEntryBox(m_w->chkLstKjdm, 1);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("提示：\r\r你勾选了科目")));
    ClickEntryBox(m_w->chkLstKjdm, 2);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("你勾选了多个科目")));
    QTest::mouseClick(m_w->btnALLNO, Qt::LeftButton);
    // Not into the system-data folder, in whatever letter case it is named.
    m_set->responder().answerPath(SysDataDir.toUpper());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
    // A folder that is not there: nothing is written and the user is told.
    QTemporaryDir out;
    m_set->responder().answerPath(out.filePath(QStringLiteral("gone")));
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出失败！"));
    QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }

  // The ticked accounts print through the book engine, one book each.
  void prints() {
    ClickEntryBox(m_w->chkLstKjdm, EntryRow(m_w->chkLstKjdm, QStringLiteral("1001 ")));
    ClickEntryBox(m_w->chkLstKjdm, EntryRow(m_w->chkLstKjdm, QStringLiteral("1122 ")));
    TypeInto(m_w->edtM2, QStringLiteral("6"));
    QTemporaryDir out;
    const PrintedBooks p =
        PrintThroughEngine(m_w.get(), m_w->btnPrint, out.filePath(QStringLiteral("gl.pdf")));
    QCOMPARE(p.source, 1);
    QCOMPARE(p.dbName, QStringLiteral("cw1.mdb"));
    QCOMPARE(p.unitName, QStringLiteral("澄川市测试公司"));
    QCOMPARE(p.year + QLatin1Char('/') + p.firstMonth + QLatin1Char('/') + p.lastMonth,
             QStringLiteral("2025/1/6"));
    QCOMPARE(p.codes, (QStringList{"1001", "1122"}));
    QCOMPARE(p.names, (QStringList{"库存现金", "应收账款"}));
    QCOMPARE(p.attrs, (QList<int>{0, 0}));
    QCOMPARE(p.itemIds, QStringList{QString()});
    QCOMPARE(p.pages.size(), 2);
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("总分类账"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("科目：1001库存现金"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("1,624.50"))));
    QVERIFY(p.pages[1].contains(FlatText(QStringLiteral("科目：1122应收账款"))));
    // Printing leaves the shown ledger as it was.
    QCOMPARE(g()->rowCount(), 2);
  }

  void printRefusals() {
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
  }
};

QTEST_MAIN(TstScZz2)
#include "tst_sczz2.moc"
