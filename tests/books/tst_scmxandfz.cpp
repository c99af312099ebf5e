// The detail and auxiliary ledger driven as a user drives it, on the books'
// set: detail ledgers of leaves (two entries of one voucher, a credit-side
// leaf booked only in June), item ledgers (units, goods with quantities, a
// dollar holder) against the rows worked out by hand; the month-end balances
// against the vouchers; the item list; the quantity columns; the totals
// alone; the columns locked at the entry text; the export read back; the
// refusals of printing and export.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <memory>

#include "books/widgets/MyScMxAndFz.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/KeepWorkbook.h"

class TstScMxAndFz : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScMxAndFz> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void showAccount(const QString& code) { ClickEntryOf(m_w->chkLstKjdm, code); }
  void showItem(const QString& name) { ClickEntryOf(m_w->chkLstFzdm, name); }
  QStringList items() {
    QStringList out;
    for (int r = 0; r < m_w->chkLstFzdm->count(); ++r)
      out << m_w->chkLstFzdm->item(r)->text().left(50).trimmed() + QLatin1Char('#') +
                 m_w->chkLstFzdm->item(r)->text().right(15).trimmed();
    return out;
  }
  void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QCoreApplication::processEvents();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScMxAndFz>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // 曾经用过 lists the leaf accounts booked in openings or vouchers of any
  // year, 本年用过 those of the year typed (the fixture books only 2025).
  void usedAccounts_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("codes");
    const QStringList used{"1001", "100201", "100202", "112201", "112202",
                           "1405", "2202",   "6001",   "660201", "660202"};
    QTest::newRow("used, all years") << 1 << "2026" << used;
    QTest::newRow("used in 2025") << 2 << "2025" << used;
    QTest::newRow("used in 2026: none") << 2 << "2026" << QStringList{};
  }
  void usedAccounts() {
    QFETCH(int, choice);
    QFETCH(QString, year);
    QFETCH(QStringList, codes);
    TypeInto(m_w->edtY1, year);
    click(m_w->rdoGrpKjkmUse->button(choice));
    QStringList shown;
    for (int r = 0; r < m_w->chkLstKjdm->count(); ++r)
      shown << m_w->chkLstKjdm->item(r)->text().trimmed().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(shown, codes);
  }

  void leafLedgers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("items");  // the account has an attribute: its items listed
    QTest::newRow("cash") << "1001"
                          << "mx_1001.csv" << false;
    QTest::newRow("two entries of one voucher") << "112201"
                                                << "mx_112201.csv" << true;
    QTest::newRow("credit side, booked in June only") << "112202"
                                                      << "mx_112202.csv" << false;
  }
  void leafLedgers() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(bool, items);
    showAccount(code);
    const QStringList want = ExpectedLedger(expected);
    QCOMPARE(GridLedger(g(), want.first()), want);
    QCOMPARE(m_w->chkLstFzdm->isVisible(), items);
    QVERIFY(!m_w->AuxiliaryView());
    for (int c = 10; c < 16; ++c) QCOMPARE(g()->colWidth(c), 0);
  }

  void itemLedgers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("caption");
    QTest::newRow("unit 甲, two entries of one voucher") << "112201"
                                                         << "甲公司"
                                                         << "fz_112201_1.csv"
                                                         << "112201  应收账款  单位往来--甲公司";
    QTest::newRow("unit 乙, opened and paid") << "112201"
                                              << "乙公司"
                                              << "fz_112201_2.csv"
                                              << "112201  应收账款  单位往来--乙公司";
    QTest::newRow("goods with quantities") << "1405"
                                           << "商品A"
                                           << "fz_1405_6.csv"
                                           << "1405    库存商品--商品A(计量单位：件)";
    QTest::newRow("dollars") << "100202"
                             << "美元户"
                             << "fz_100202_5.csv"
                             << "100202  银行存款  中行美元户--美元户";
  }
  void itemLedgers() {
    QFETCH(QString, code);
    QFETCH(QString, item);
    QFETCH(QString, expected);
    QFETCH(QString, caption);
    showAccount(code);
    showItem(item);
    QVERIFY(m_w->AuxiliaryView());
    QCOMPARE(m_w->Panel3->text(), caption);
    const QStringList want = ExpectedLedger(expected);
    QCOMPARE(GridLedger(g(), want.first()), want);
  }

  // Quantities and foreign amounts show only while their box is ticked.
  void quantityColumns() {
    showAccount(QStringLiteral("1405"));
    QVERIFY(!m_w->chkDspSLWB->isVisible());
    showItem(QStringLiteral("商品A"));
    QVERIFY(m_w->chkDspSLWB->isVisible());
    QVERIFY(m_w->chkDspSLWB->isChecked());
    QCOMPARE(g()->cell(10, 0), QStringLiteral("借方数量"));
    QVERIFY(g()->colWidth(10) > 0);
    click(m_w->chkDspSLWB);
    for (int c = 10; c < 16; ++c) QCOMPARE(g()->colWidth(c), 0);
    showAccount(QStringLiteral("112201"));
    showItem(QStringLiteral("甲公司"));
    QVERIFY(!m_w->chkDspSLWB->isVisible());
    for (int c = 10; c < 16; ++c) QCOMPARE(g()->colWidth(c), 0);
  }

  // The items of the account's class: used ones (the default) or all, by
  // pinyin; the filter on name, pinyin and Wubi.
  void itemList() {
    showAccount(QStringLiteral("112201"));
    QCOMPARE(items(), (QStringList{"甲公司#1", "乙公司#2"}));
    QCOMPARE(m_w->lblFzkmNum->text(), QStringLiteral("<--2个"));
    QTest::mouseClick(m_w->rdoGrpFzkmUse->button(0), Qt::LeftButton);
    QCOMPARE(items(), (QStringList{"丙公司#3", "甲公司#1", "乙公司#2"}));
    TypeInto(m_w->edtFilter_Fzkm, QStringLiteral("ygs"));
    QTest::mouseClick(m_w->btnFilter_Fzkm, Qt::LeftButton);
    QCOMPARE(items(), (QStringList{"乙公司#2"}));
    QCOMPARE(m_w->lblFzkmNum->text(), QStringLiteral("<--3个"));
    TypeInto(m_w->edtY1, QStringLiteral("2026"));
    QTest::mouseClick(m_w->rdoGrpFzkmUse->button(2), Qt::LeftButton);
    QCOMPARE(items(), QStringList());
  }

  // Each month ends with the opening balance and the month's lines, for a
  // leaf and for an item.
  void monthEndBalancesAgreeWithTheVouchers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("itemId");
    QTest::addColumn<int>("side");
    for (const char* c :
         {"1001", "100201", "100202", "112201", "112202", "1405", "2202", "6001", "660201", "660202"}) {
      const QByteArray code(c);
      QTest::newRow(c) << QString::fromLatin1(c) << QString() << -1
                       << (code == "112202" || code == "2202" || code == "6001" ? 1 : 0);
    }
    QTest::newRow("112201 甲") << "112201"
                               << "甲公司" << 1 << 0;
    QTest::newRow("112201 乙") << "112201"
                               << "乙公司" << 2 << 0;
    QTest::newRow("1405 商品A") << "1405"
                                << "商品A" << 6 << 0;
    QTest::newRow("100201 工行基本户") << "100201"
                                       << "工行基本户" << 11 << 0;
  }
  void monthEndBalancesAgreeWithTheVouchers() {
    QFETCH(QString, code);
    QFETCH(QString, item);
    QFETCH(int, itemId);
    QFETCH(int, side);
    showAccount(code);
    if (!item.isEmpty()) showItem(item);
    const QMap<int, qint64> shown = ShownMonthEnds(g(), 9);
    QVERIFY(!shown.isEmpty());
    for (auto it = shown.begin(); it != shown.end(); ++it)
      QCOMPARE(it.value(), BookedBalance(db(), code, code, 2025, it.key(), side, itemId));
  }

  // The totals alone: the detail ledger's month totals carry the month-end
  // balance, an item ledger's none.
  void totalsOnly() {
    showAccount(QStringLiteral("1001"));
    click(m_w->chkDspYJLJ);
    const QStringList want = ExpectedLedger(QStringLiteral("zz2_1001_totals.csv"));
    QCOMPARE(GridLedger(g(), want.first()), want);
    showAccount(QStringLiteral("112201"));
    showItem(QStringLiteral("甲公司"));
    QCOMPARE(GridLedger(g(), QStringLiteral("月,摘要,借方,余额")),
             (QStringList{"月,摘要,借方,余额", "4,上月结转,,1000", "4,月    计,200,", "4,累    计,400,"}));
  }

  // The loading note is painted from inside a load that outlasts its delay,
  // never for a quicker one, and is gone once the ledger shows.
  void loadingNote_data() {
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("painted");
    QTest::newRow("a load past the delay") << 0 << true;
    QTest::newRow("a quicker load") << 3600 * 1000 << false;
  }
  void loadingNote() {
    QFETCH(int, afterMs);
    QFETCH(bool, painted);
    const int kept = LedgerWindow::LoadingNoteAfterMs;
    const auto restore = qScopeGuard([kept] { LedgerWindow::LoadingNoteAfterMs = kept; });
    LedgerWindow::LoadingNoteAfterMs = afterMs;
    struct PaintCount : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
      }
    } count;
    m_w->lblLoading->installEventFilter(&count);
    showAccount(QStringLiteral("112201"));
    m_w->lblLoading->removeEventFilter(&count);
    QCOMPARE(count.paints > 0, painted);
    QVERIFY(!m_w->lblLoading->isVisible());
    const QStringList want = ExpectedLedger(QStringLiteral("mx_112201.csv"));
    QCOMPARE(GridLedger(g(), want.first()), want);
  }

  // A list entry is as wide as the style makes it (its text laid out):
  // never narrower, so that no entry is cut, and at most two pixels wider,
  // whatever its characters.
  void entryWidths() {
    LedgerList* list = m_w->chkLstKjdm;
    const QList<QPair<QString, int>> entries{
        {QStringLiteral("1001        库存现金"), 0},
        {QStringLiteral("112201      应收账款-甲公司（华东）：、。"), 3},
        {QStringLiteral("AV Wa To Ty fi fl ffi LT Yo"), 0},
        {QStringLiteral("1234567890.,-+()%  12,345,678.90"), 0},
        {QStringLiteral("Ελληνικά Кириллица ÆØÅ ß"), 0},
        {QStringLiteral("cafe\u0301 e\u0308"), 0},
        {QStringLiteral("\U00020000\U0002A6D6 扩展字"), 0},
        {QStringLiteral("عربي हिन्दी ไทย"), 0},
        {QStringLiteral("1001\t库存\t现金"), 0},
        {QStringLiteral("库存\u200b现金\u200d\u00ad"), 0},
        {QString(), 0},
    };
    list->clear();
    for (const auto& [text, attribute] : entries) list->addEntry(text, attribute);
    QList<int> ours;
    for (int r = 0; r < list->count(); ++r)
      ours << list->sizeHintForIndex(list->model()->index(r, 0)).width();
    QStyledItemDelegate plain;
    QAbstractItemDelegate* kept = list->itemDelegate();
    list->setItemDelegate(&plain);
    const auto restore = qScopeGuard([list, kept] { list->setItemDelegate(kept); });
    for (int r = 0; r < list->count(); ++r) {
      const int style = list->sizeHintForIndex(list->model()->index(r, 0)).width();
      QVERIFY2(ours[r] >= style && ours[r] <= style + 2,
               qPrintable(QStringLiteral("%1: %2 for %3").arg(entries[r].first).arg(ours[r]).arg(style)));
    }
  }

  // Locked at the entry text: the first seven columns stay at the left, the
  // day and attachments close; unlocked they come back.
  void lockToEntryText() {
    showAccount(QStringLiteral("1001"));
    click(m_w->chkLockToZY);
    QCOMPARE(g()->fixedCols(), 7);
    QVERIFY(g()->fixedColsFrozen());
    QCOMPARE(g()->colWidth(3), 0);
    QCOMPARE(g()->colWidth(5), 0);
    QCOMPARE(g()->cell(6, 2), QStringLiteral("提取现金"));
    click(m_w->chkLockToZY);
    QCOMPARE(g()->fixedCols(), 1);
    QVERIFY(!g()->fixedColsFrozen());
    QVERIFY(g()->colWidth(3) > 0);
    QVERIFY(g()->colWidth(5) > 0);
  }

  // An item ledger with quantities exports its fifteen columns.
  void exportReadBack() {
    showAccount(QStringLiteral("1405"));
    showItem(QStringLiteral("商品A"));
    QTemporaryDir out;
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")));
    const QString file =
        out.filePath(QStringLiteral("测试账套_明细分类账_2025_1～12_1405库存商品_商品A6.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    QVERIFY(KeepWorkbookForCheck(file, QStringLiteral("ledger_detail.xlsx")));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    sheets::Worksheet* s = book.activeSheet();
    QCOMPARE(s->valueText(1, 9), QStringLiteral("明细账"));
    QCOMPARE(s->valueText(3, 14), QStringLiteral("余额方向：借方"));
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c = 1; c <= 15; ++c) QCOMPARE(s->valueText(4 + r, 1 + c), g()->cell(c, r));
  }

  // Ticked accounts print as detail ledgers; ticked items of the shown
  // account as its item ledgers.
  void prints() {
    ClickEntryBox(m_w->chkLstKjdm, EntryRow(m_w->chkLstKjdm, QStringLiteral("1001 ")));
    QTemporaryDir out;
    PrintedBooks p = PrintThroughEngine(m_w.get(), m_w->btnPrint, out.filePath(QStringLiteral("mx.pdf")));
    QCOMPARE(p.source, 2);
    QCOMPARE(p.codes, QStringList{"1001"});
    QCOMPARE(p.names, QStringList{"库存现金"});
    QCOMPARE(p.pages.size(), 1);
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("明细分类账"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("1,616.50"))));
    QTest::mouseClick(m_w->btnALLNO, Qt::LeftButton);

    showAccount(QStringLiteral("1405"));
    ClickEntryBox(m_w->chkLstFzdm, 0);
    p = PrintThroughEngine(m_w.get(), m_w->btnPrint, out.filePath(QStringLiteral("fz.pdf")));
    QCOMPARE(p.source, 3);
    QCOMPARE(p.codes, QStringList{"1405"});
    QCOMPARE(p.attrs, QList<int>{4});
    QCOMPARE(p.itemIds, QStringList{"6"});
    QCOMPARE(p.itemNames, QStringList{"商品A"});
    QCOMPARE(p.itemUnits, QStringList{"件"});
    QCOMPARE(p.pages.size(), 1);
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("数量明细账"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("15.50"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("13.3333"))));
  }

  void refusals() {
    showAccount(QStringLiteral("112201"));
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("请勾选要打印的科目")));
    ClickEntryBox(m_w->chkLstKjdm, EntryRow(m_w->chkLstKjdm, QStringLiteral("1001 ")));
    ClickEntryBox(m_w->chkLstFzdm, 0);
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("勾选方法不对！")));
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("提示：")));
  }
};

QTEST_MAIN(TstScMxAndFz)
#include "tst_scmxandfz.moc"
