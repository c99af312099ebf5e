// An account whose side is not set (a stored NULL) counts credit-side in
// every reader that shows or sums a side, as the balance and ledger queries
// count it, and shares the credit-side leaves' row wherever a book rolls
// leaves up by side. One set (sideless.sql: 222102 without a side beside the
// credit-side 222101 under 2221, opening 100, 30 paid and 50.25 credited in
// April) goes through the trial balance window and its export, the general
// ledger, the look-up's general ledger and the full export's 总账 as a user
// works them, then through the other readers of the side, each asked what
// it shows for that account.

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "accountsets/ShippedQueries.h"
#include "analysis/MyScAllMxz.h"
#include "books/LedgerRows.h"
#include "books/TrialBalanceRows.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScJdy2Set.h"
#include "books/widgets/MyScZz2.h"
#include "foundation/widgets/RadioGroup.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/OpeningBalances.h"
#include "ledgersetup/ScNcYe2Summary.h"
#include "platform/db/Connection.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ExportRun.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/spreadsheetio/ExportFixture.h"
#include "tests/support/OnModal.h"
#include "vouchers/PzSrFillAids.h"

namespace {

// 2221's general ledger of April worked by hand: one opening row, 30 paid
// from the sideless leaf and 50.25 credited to 222101 on the one running
// balance, one 月计 and one 累计.
const QString kLedger = QStringLiteral("zz2_2221_sideless.csv");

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

  // The trial balance of April: the account's one row on the credit side,
  // its figures (year opening, month debits and credits, cumulative debits
  // and credits, month end) and the column sums of balanced books equal.
  void trialBalance_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("figures");
    QTest::newRow("level-1 accounts") << "rdoZZ"
                                      << "2221"
                                      << "100|30|50.25|30|50.25|120.25";
    QTest::newRow("leaves") << "rdoMX"
                            << "222102"
                            << "100|30||30||70";
    QTest::newRow("items") << "rdoFZ"
                           << "222102"
                           << "100|30||30||70";
  }
  void trialBalance() {
    QFETCH(QString, category);
    QFETCH(QString, code);
    QFETCH(QString, figures);
    m_w = std::make_unique<TfrmScJdy2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    Click(m_w->findChild<QRadioButton*>(category));
    TypeInto(m_w->edtM1, QStringLiteral("4"));
    ClickEntry(m_w->lstZT, 0);
    const int row = rowOf(code);
    QVERIFY2(row > 0, qPrintable(code));
    int rows = 0;
    for (int r = 1; r < g()->rowCount(); ++r) rows += g()->cell(TrialCode, r) == code ? 1 : 0;
    QCOMPARE(rows, 1);
    QCOMPARE(g()->cell(TrialSide, row), QStringLiteral("贷"));
    QStringList shown;
    for (int c = TrialAmountFrom; c <= TrialAmountFrom + 5; ++c) shown << g()->cell(c, row);
    QCOMPARE(shown.join(u'|'), figures);
    ClickCell(g(), 1, TrialAmountFrom);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列借方合计=1000\n本列贷方合计=1000"));
    ClickCell(g(), 1, TrialAmountFrom + 5);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列借方合计=1020.25\n本列贷方合计=1020.25"));
  }

  // The general ledger of 2221: the rows worked by hand, credit-side.
  void generalLedger() {
    auto w = std::make_unique<TfrmScZz2>();
    w->lblTitle->setText(QStringLiteral("总分类账"));
    ScZz2QueryName = QStringLiteral("zbzz13");
    ScZz2AccountTable = QStringLiteral("kjkmGL");
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ClickEntryOf(w->chkLstKjdm, QStringLiteral("2221"));
    const QStringList want = ExpectedLedger(kLedger);
    QCOMPARE(GridLedger(w->StringGrid1, want.first()), want);
    QCOMPARE(w->lblYeFx->text(), QStringLiteral("余额方向：贷方"));
  }

  // The multi-year look-up's general ledger of 2221 gives the same rows.
  void lookUpGeneralLedger() {
    auto w = std::make_unique<TfrmScAllMxz>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TypeInto(w->edtM1, QStringLiteral("4"));
    TypeInto(w->edtM2, QStringLiteral("4"));
    Click(w->rdoGrpAll_One->button(1));
    Click(w->rdoGrpZbLb->button(0));
    QComboBox* list = w->cmbZzkm;
    int at = -1;
    for (int i = 0; i < list->count() && at < 0; ++i)
      if (list->itemText(i).startsWith(QStringLiteral("2221 "))) at = i;
    QVERIFY(at >= 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    if (list->currentIndex() < 0) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() < at) QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(w->btnConfirm, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QStringList want = ExpectedLedger(kLedger);
    QCOMPARE(GridLedger(w->StringGrid1, want.first()), want);
  }

  // The full export's 总账 sheet of 2221 gives the same rows; the sheet
  // keeps the query's zeros in day, voucher and attachments of rows that
  // are no voucher line, which the window leaves blank.
  void fullExportGeneralLedger() {
    QTemporaryDir out;
    ExportRequest r;
    r.folder = out.path() + QLatin1Char('/');
    r.year = QStringLiteral("2025");
    r.generalLedger = true;
    r.totalsOnly = false;
    ExportSettings settings;
    settings.AddTo12LJ = false;
    ExportRun run(r, settings);
    run.exportSet(LedgerBooksExportSet());
    QCOMPARE(run.failures(), QStringList());
    sheets::Workbook book;
    QVERIFY(book.open(ExportFilePath(r.folder, QStringLiteral("测试账套"), r.year, QStringLiteral("总账"))));
    const sheets::Worksheet* ws = SheetOf(book, QStringLiteral("会计科目：2221 "));
    QVERIFY(ws);
    const QStringList want = ExpectedLedger(kLedger);
    QStringList got{want.first()};
    for (int row = 5; !ws->valueText(row, 2).isEmpty(); ++row) {
      QStringList cells;
      for (int c = 2; c <= 10; ++c) cells << ws->valueText(row, c);
      if (want.value(got.size()).section(u',', 2, 2).isEmpty()) cells[2] = cells[3] = cells[4] = QString();
      got << cells.join(u',');
    }
    QCOMPARE(got, want);
  }

  // A set made before holds the general ledger's and the opening summary's
  // groupings by the side as stored: at a start they take today's texts, and
  // its general ledger has one row per side again.
  void earlierLedgerQueriesUpgraded() {
    const char* const earlier[][2] = {
        {"YE_NC_Kmzz1",
         "SELECT a.year, a.month, left(a.kjdm,len(b.dm)) AS dm, b.mc, a.kjfx, round(sum(a.ncje),2) AS ncje1, "
         "round(sum(a.jfjelj),2) AS jfjelj1, round(sum(a.dfjelj),2) AS dfjelj1, round(sum(a.je),2) AS je1 "
         "FROM "
         "_1km1yx_yeGL AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY a.year, "
         "a.month, left(a.kjdm,len(b.dm)), b.mc, kjfx ORDER BY a.year, a.month, left(a.kjdm,len(b.dm))"},
        {"Zbzz2",
         "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], round(sum(a.jfje),2) AS jfhj, "
         "round(sum(a.dfje),2) AS dfhj FROM yeGL4y AS a, kjkmGL AS b WHERE b.jc=1 and "
         "left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), a.kjfx, a.[year], a.[month]"},
        {"Zbzz4",
         "SELECT left(a.kjdm,len(b.dm)) AS kjdm, 3 AS flag, a.kjfx, a.[year], a.[month], a.[day], a.pzh, "
         "a.fjs, a.zy, round(sum(a.jfje),2) AS jfjehj, round(sum(a.dfje),2) AS dfjehj FROM _1km1yx_pzGL AS "
         "a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), "
         "a.kjfx, a.[year], a.[month], a.[day], a.pzh, a.fjs, a.zy"},
        {"Zbzz8",
         "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], round(sum(a.jfje),2) AS "
         "jfjeHJ, round(sum(a.dfje),2) AS dfjeHJ FROM _1km1yx_pzGL AS a, kjkmGL AS b WHERE b.jc=1 and "
         "left(a.kjdm,len(b.dm))=b.dm GROUP BY left(a.kjdm,len(b.dm)), a.kjfx, a.[year], a.[month]"},
        {"Zbzz9_1",
         "SELECT left(a.kjdm,len(b.dm)) AS kjdm, a.kjfx, a.[year], a.[month], a.jfjelj AS jfje, a.dfjelj AS "
         "dfje FROM _1km1yx_yeGL AS a, kjkmGL AS b WHERE b.jc=1 and left(a.kjdm,len(b.dm))=b.dm\r\nUNION ALL "
         "SELECT kjdm, kjfx, [year], [month], jfjeHJ, dfjeHJ FROM Zbzz8"},
    };
    const QString setFile = SysDataDir + db();
    QStringList names;
    {
      auto set = jetdb::Connection::open(setFile, AccountSetDbPassword());
      for (const auto& q : earlier) {
        set->createQuery(QString::fromLatin1(q[0]), QString::fromUtf8(q[1]));
        names << QString::fromLatin1(q[0]);
      }
      const auto templ =
          jetdb::Connection::open(SysDataDir + QStringLiteral("cwWrk.mdb"), AccountSetDbPassword());
      QStringList replaced = RefreshShippedQueries(*set, *templ);
      replaced.sort();
      QCOMPARE(replaced, names);
    }
    jetdb::Connection::closeIdle();
    QStringList totals;
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), QStringLiteral("select * from zbzz13 where flag >= 8"), false,
                      QStringLiteral("2221"), QStringLiteral("2221z"), QStringLiteral("2025")));
    for (q->first(); !q->eof(); q->next())
      totals << q->fieldByName(QStringLiteral("kjfx")).asString() + QLatin1Char('|') +
                    q->fieldByName(QStringLiteral("zy")).asString();
    CloseQuery(q, false);
    QCOMPARE(totals, (QStringList{QStringLiteral("1|月    计"), QStringLiteral("1|累    计")}));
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
    QVERIFY(s->valueText(row + 1, 4) != QStringLiteral("2221"));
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
