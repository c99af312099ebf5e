// An account whose side is not set (a stored NULL) counts credit-side in
// every reader that shows or sums a side, as the balance and ledger queries
// count it. One set (sideless.sql: 222102 without a side under the
// credit-side 2221, opening 100, 30 paid in April) goes through the trial
// balance window and its export as a user works them, then through the
// other readers of the side, each asked what it shows for that account.

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "books/LedgerRows.h"
#include "books/TrialBalanceRows.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScJdy2Set.h"
#include "foundation/widgets/RadioGroup.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/OpeningBalances.h"
#include "ledgersetup/ScNcYe2Summary.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ExportRun.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/spreadsheetio/ExportFixture.h"
#include "tests/support/OnModal.h"
#include "vouchers/PzSrFillAids.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// The first row of a statement on the set, handed to a reader; "error" when it cannot be opened.
QString ReadOne(const QString& db, const QString& sql, const std::function<QString(jetdb::Dataset&)>& read,
                const QStringList& params = {}) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, params.value(0), params.value(1), params.value(2), params.value(3)))
    return QStringLiteral("error");
  if (q->isEmpty()) return QStringLiteral("no row");
  q->first();
  const QString out = read(*q);
  CloseQuery(q, false);
  return out;
}

}  // namespace

class TstAccountSides : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScJdy2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }
  int rowOf(const QString& code) {
    for (int r = 1; r < g()->rowCount(); ++r)
      if (g()->cell(TrialCode, r) == code) return r;
    return -1;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"sideless.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 4, 20));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The trial balance of April: the account's rows on the credit side and
  // the column sums of balanced books equal.
  void trialBalance_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("code");
    QTest::newRow("level-1 accounts") << "rdoZZ"
                                      << "2221";
    QTest::newRow("leaves") << "rdoMX"
                            << "222102";
    QTest::newRow("items") << "rdoFZ"
                           << "222102";
  }
  void trialBalance() {
    QFETCH(QString, category);
    QFETCH(QString, code);
    m_w = std::make_unique<TfrmScJdy2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    Click(m_w->findChild<QRadioButton*>(category));
    TypeInto(m_w->edtM1, QStringLiteral("4"));
    ClickEntry(m_w->lstZT, 0);
    const int row = rowOf(code);
    QVERIFY2(row > 0, qPrintable(code));
    QCOMPARE(g()->cell(TrialSide, row), QStringLiteral("贷"));
    QCOMPARE(g()->cell(TrialAmountFrom, row), QStringLiteral("100"));
    QCOMPARE(g()->cell(TrialAmountFrom + 1, row), QStringLiteral("30"));
    QCOMPARE(g()->cell(TrialAmountFrom + 5, row), QStringLiteral("70"));
    ClickCell(g(), 1, TrialAmountFrom);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列借方合计=1000\n本列贷方合计=1000"));
    ClickCell(g(), 1, TrialAmountFrom + 5);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列借方合计=970\n本列贷方合计=970"));
  }

  // The export's month opening of the account: its month end less what
  // April took from its credit side.
  void trialBalanceExport() {
    m_w = std::make_unique<TfrmScJdy2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    Click(m_w->rdoZZ);
    TypeInto(m_w->edtM1, QStringLiteral("4"));
    ClickEntry(m_w->lstZT, 0);
    QTemporaryDir out;
    onModal<TfrmScJdy2Set>(this, [](TfrmScJdy2Set* d) {
      Click(d->rdoGrpGS->button(2));
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
    });
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    sheets::Workbook book;
    QVERIFY(book.open(out.filePath(QStringLiteral("测试账套_2025年4月_借贷余一览表.xlsx"))));
    const sheets::Worksheet* s = book.activeSheet();
    int row = -1;
    for (int r = 1; r <= s->usedRange().bottom && row < 0; ++r)
      if (s->valueText(r, 4) == QStringLiteral("2221")) row = r;
    QVERIFY(row > 0);
    QCOMPARE(s->valueText(row, 7), QStringLiteral("贷"));
    QCOMPARE(s->valueText(row, 9), QStringLiteral("100"));  // month opening
  }

  // The full export's detail ledger of the account: its heading names the
  // credit side and its balances stand on that side (100, then 70).
  void fullExportLedger() {
    QTemporaryDir out;
    ExportRequest r;
    r.folder = out.path() + QLatin1Char('/');
    r.year = QStringLiteral("2025");
    r.mode = 3;
    r.detail[0] = true;
    ExportSettings settings;
    settings.AddTo12LJ = false;
    ExportRun run(r, settings);
    run.exportSet(LedgerBooksExportSet());
    QCOMPARE(run.failures(), QStringList());
    sheets::Workbook book;
    QVERIFY(
        book.open(ExportFilePath(r.folder, QStringLiteral("测试账套"), r.year, QStringLiteral("明细账"))));
    const sheets::Worksheet* ws = SheetOf(book, QStringLiteral("会计科目：222102 "));
    QVERIFY(ws);
    QStringList sides, balances;
    const sheets::CellRange used = ws->usedRange();
    for (int row = used.top; row <= used.bottom; ++row)
      for (int col = used.left; col <= used.right; ++col) {
        const QString t = ws->valueText(row, col);
        if (t.startsWith(QStringLiteral("余额方向"))) sides << t;
        if (t == QStringLiteral("70") || t == QStringLiteral("-70") || t == QStringLiteral("100") ||
            t == QStringLiteral("-100"))
          balances << t;
      }
    QCOMPARE(sides, QStringList{QStringLiteral("余额方向：贷方")});
    QVERIFY2(!balances.isEmpty() && !balances.join(u' ').contains(u'-'), qPrintable(balances.join(u' ')));
  }

  // Every other reader of the side, each on the same set: what it shows or
  // reckons for the account without a side.
  void readers_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("shown");
    QTest::newRow("opening balances grid") << "opening"
                                           << "贷";
    QTest::newRow("opening balance summary") << "summary"
                                             << "贷方";
    QTest::newRow("chart window") << "chart"
                                  << "贷方";
    QTest::newRow("ledgers' account list") << "ledgerAccounts"
                                           << "1";
    QTest::newRow("ledger query rows") << "ledgerRows"
                                       << "1";
    QTest::newRow("voucher entry's side column") << "voucherLine"
                                                 << "贷";
  }
  void readers() {
    QFETCH(QString, reader);
    QFETCH(QString, shown);
    const QString code = QStringLiteral("222102");
    const QString account = QStringLiteral("select * from kjkmGL where dm = '222102'");
    QString got;
    if (reader == QLatin1String("opening")) {
      DbQuery accounts, sums;
      QVERIFY(OpenQuery(accounts, db(), opening::AccountsSql(), false));
      QVERIFY(OpenQuery(sums, db(), opening::StartSumsSql(2025, 4), false));
      opening::Table t;
      opening::FillRows(t, *accounts, *sums, 4);
      for (int r = opening::FirstAccountRow; r < t.rowCount(); ++r)
        if (t.cell(opening::ColCode, r) == code) got = t.cell(opening::ColSide, r);
      // Its identity is the credit side's: no difference on a balanced row.
      QCOMPARE(t.cell(opening::ColYear, 3), QStringLiteral("1000"));
      QCOMPARE(t.cell(opening::ColYear, 4), QString());
    } else if (reader == QLatin1String("summary")) {
      got = ReadOne(
          db(),
          QStringLiteral("select * from ") + ScNcYe2QueryName(1) + QStringLiteral(" where dm = '222102'"),
          [](jetdb::Dataset& q) { return ScNcYe2RowCells(q, 1, 1).value(5); },
          {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2025")});
    } else if (reader == QLatin1String("chart")) {
      got = ReadOne(db(), account,
                    [](jetdb::Dataset& q) { return AccountRowTexts(1, ReadChartAccount(q)).value(5); });
    } else if (reader == QLatin1String("ledgerAccounts")) {
      got = ReadOne(db(), account,
                    [](jetdb::Dataset& q) { return QString::number(ReadAccounts(q).value(0).fx); });
    } else if (reader == QLatin1String("ledgerRows")) {
      got = ReadOne(db(), QStringLiteral("select * from zbmxA13 where ") + MonthCondition(4, 4),
                    [](jetdb::Dataset& q) { return QString::number(ReadBookRows(q).value(0).kjfx); },
                    {code, code, QStringLiteral("2025")});
    } else if (reader == QLatin1String("voucherLine")) {
      got = ReadOne(db(), account, [](jetdb::Dataset& q) {
        return fillaids::SideText(q.fieldByName(QStringLiteral("fx")).asString());
      });
    } else {
      QFAIL(qPrintable(reader));
    }
    QCOMPARE(got, shown);
  }
};

QTEST_MAIN(TstAccountSides)
#include "tst_accountsides.moc"
