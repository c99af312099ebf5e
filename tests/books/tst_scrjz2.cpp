// The journal driven as a user drives it, on the books' set: a bank account
// kept as a journal (counterpart, bill type and number) and a dollar holder
// (foreign amounts and rates on request), against the rows worked out by
// hand; the month-end balances against the vouchers; an item never used with
// the account; the drill-down; the export read back; the refusals.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "books/widgets/MyScRjz2.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/KeepWorkbook.h"
#include "tests/support/OnModal.h"

class TstScRjz2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScRjz2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void showAccount(const QString& code) { ClickEntryOf(m_w->lstKjdm, code); }
  void showItem(const QString& name) { ClickEntryOf(m_w->chkLstFzdm, name); }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScRjz2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The journal accounts; every holder item of the set under each.
  void lists() {
    QStringList accounts;
    for (int r = 0; r < m_w->lstKjdm->count(); ++r) accounts << m_w->lstKjdm->item(r)->text();
    QCOMPARE(accounts, (QStringList{"100201  银行存款  工行", "100202  银行存款  中行美元户"}));
    showAccount(QStringLiteral("100202"));
    QStringList items;
    for (int r = 0; r < m_w->chkLstFzdm->count(); ++r) items << m_w->chkLstFzdm->item(r)->text().simplified();
    QCOMPARE(items, (QStringList{"工行基本户 11", "美元户 5"}));
  }

  void journals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("foreign");  // tick 显示外币信息
    QTest::addColumn<QString>("expected");
    QTest::newRow("bank account with bills") << "100201"
                                             << "工行基本户" << false << "rjz_100201_11.csv";
    QTest::newRow("dollar holder") << "100202"
                                   << "美元户" << true << "rjz_100202_5.csv";
  }
  void journals() {
    QFETCH(QString, code);
    QFETCH(QString, item);
    QFETCH(bool, foreign);
    QFETCH(QString, expected);
    showAccount(code);
    showItem(item);
    QCOMPARE(m_w->chkDspALL->isVisible(), foreign);
    QVERIFY(!m_w->chkDspALL->isChecked());
    for (int c = 13; c < 19; ++c) QCOMPARE(g()->colWidth(c), 0);
    if (foreign) {
      QTest::mouseClick(m_w->chkDspALL, Qt::LeftButton, {}, QPoint(8, m_w->chkDspALL->height() / 2));
      QVERIFY(g()->colWidth(13) > 0);
    }
    const QStringList want = ExpectedLedger(expected);
    QCOMPARE(GridLedger(g(), want.first()), want);
    // Bill columns only for an account kept as a journal.
    QCOMPARE(g()->colWidth(7) > 0, code == QStringLiteral("100201"));
    const QMap<int, qint64> shown = ShownMonthEnds(g(), 12);
    QVERIFY(!shown.isEmpty());
    for (auto it = shown.begin(); it != shown.end(); ++it)
      QCOMPARE(it.value(),
               BookedBalance(db(), code, code, 2025, it.key(), 0, item == QStringLiteral("美元户") ? 5 : 11));
  }

  void itemNeverUsed() {
    showAccount(QStringLiteral("100202"));
    showItem(QStringLiteral("工行基本户"));
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(m_w->lblNOData->isVisible());
  }

  // A line's voucher opens on a double click; a total's does nothing.
  void drillDown() {
    showAccount(QStringLiteral("100201"));
    showItem(QStringLiteral("工行基本户"));
    QString number;
    onModal<TfrmDspPz>(m_w.get(), [&](TfrmDspPz* v) {
      number = DspPzMonth + QLatin1Char('/') + DspPzVoucherNo;
      v->close();
    });
    DoubleClickCell(g(), 6, 6);
    QCOMPARE(number, QStringLiteral("5/3"));
    m_set->responder().clear();
    DoubleClickCell(g(), 7, 6);
    QVERIFY(m_set->responder().shown().isEmpty());
  }

  void exportReadBack() {
    showAccount(QStringLiteral("100201"));
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请点击 [不是勾选] 左侧下方的科目才可以显示、导出。"));
    showItem(QStringLiteral("工行基本户"));
    QTemporaryDir out;
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")));
    const QString file = out.filePath(QStringLiteral("测试账套_日记账_100201银行存款工行_工行基本户11.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    QVERIFY(KeepWorkbookForCheck(file, QStringLiteral("ledger_journal.xlsx")));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    sheets::Worksheet* s = book.activeSheet();
    // A plain table: titles in row 1, every column but the last from B.
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c = 0; c < g()->columnCount() - 1; ++c) QCOMPARE(s->valueText(r + 1, c + 2), g()->cell(c, r));
  }

  // The ticked items of the shown account print as journals.
  void prints() {
    showAccount(QStringLiteral("100201"));
    ClickEntryBox(m_w->chkLstFzdm, 0);
    QTemporaryDir out;
    const PrintedBooks p =
        PrintThroughEngine(m_w.get(), m_w->btnPrint, out.filePath(QStringLiteral("rjz.pdf")));
    QCOMPARE(p.source, 4);
    QCOMPARE(p.codes, QStringList{"100201"});
    QCOMPARE(p.attrs, QList<int>{2});
    QCOMPARE(p.itemIds, QStringList{"11"});
    QCOMPARE(p.itemNames, QStringList{"工行基本户"});
    QCOMPARE(p.itemUnits, QStringList{QString()});
    QCOMPARE(p.pages.size(), 1);
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("日记账「Ⅱ式」"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("乙公司"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("现金支票"))));
    QVERIFY(p.pages[0].contains(FlatText(QStringLiteral("150.00"))));
  }

  void printRefusals() {
    m_set->responder().clear();
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请先选择一个会计科目!"));
    showAccount(QStringLiteral("100201"));
    showItem(QStringLiteral("工行基本户"));
    QTest::mouseClick(m_w->btnPrint, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
    ClickEntryBox(m_w->chkLstFzdm, 0);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(m_set->responder().last().startsWith(QStringLiteral("提示：")));
  }
};

QTEST_MAIN(TstScRjz2)
#include "tst_scrjz2.moc"
