// The dynamic T-accounts driven as a user drives them on the books' set:
// the set label and month, a month without data, the T-accounts of a month
// against cells worked out by hand, the content boxes, the layout settings,
// the marking, the voucher behind a number and the export read back.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <memory>

#include "analysis/MyScT_show.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/BeforeStartRows.h"
#include "tests/support/OnModal.h"

namespace {

void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// Voucher cells begin with "#", so only "# " starts a comment.
QStringList ExpectedTAccounts(const QString& file) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/analysis/") + file);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + file};
  QStringList out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("# "))) out << line;
  return out;
}

}  // namespace

class TstScTShow : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScT_show> m_w;
  ScriptedResponder& answers() { return m_set->responder(); }
  QStringList shown() {
    QStringList out;
    for (StringGrid* g : m_w->TAccounts())
      for (int r = 0; r < g->rowCount(); ++r) out << g->rowTexts(r).join(QLatin1Char(','));
    return out;
  }
  void build(const QString& month) {
    TypeInto(m_w->edtM1, month);
    Click(m_w->btnOK);
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmScT_show>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void opensOnTheOnlySet() {
    QCOMPARE(m_w->cmbZT->currentText(), QStringLiteral("测试账套"));
    QCOMPARE(m_w->lblBeginYM->objectName(), QStringLiteral("lblYM"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("启用年月:2025.4;记账年月:2025.7"));
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("7"));
    QVERIFY(!m_w->edtKMs->isEnabled());
    QCOMPARE(m_w->edtZoom->text(), QStringLiteral("100"));
  }

  // A year after the start without rows: the message, no T-accounts,
  // nothing to export.
  void monthWithoutData() {
    TypeInto(m_w->edtY1, QStringLiteral("2026"));
    answers().clear();
    build(QStringLiteral("5"));
    QCOMPARE(answers().last(), QStringLiteral("账套：测试账套\r\r本年月没有数据！请重选！"));
    QVERIFY(m_w->TAccounts().isEmpty());
    Click(m_w->btnToXLS);
    QCOMPARE(answers().last(), QStringLiteral("没有数据，无法导出！"));
  }

  void beforeTheStart_data() { AddBeforeStartRows(); }
  // The set (started 2025.4) holds nothing of a month before its start: the
  // T-accounts would show the year's openings as that month's.
  void beforeTheStart() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(bool, refused);
    TypeInto(m_w->edtY1, year);
    answers().clear();
    build(month);
    if (refused) {
      QCOMPARE(answers().shown(), QStringList{QStringLiteral("时间不要早于启用年月！")});
      QVERIFY(m_w->TAccounts().isEmpty());
    } else {
      QVERIFY(answers().shown().isEmpty());
      QVERIFY(!m_w->TAccounts().isEmpty());
    }
  }

  void monthsShown_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("file");
    QTest::newRow("May") << "5"
                         << "taccounts/2025_5.csv";
    QTest::newRow("June") << "6"
                          << "taccounts/2025_6.csv";
  }
  void monthsShown() {
    QFETCH(QString, month);
    QFETCH(QString, file);
    build(month);
    QCOMPARE(shown(), ExpectedTAccounts(file));
    QCOMPARE(m_w->TAccounts().first()->objectName(), QStringLiteral("gaStrGrd0"));
  }

  // The boxes rebuild from the loaded month: all unticked leaves the headers.
  void contentBoxes() {
    build(QStringLiteral("5"));
    for (QCheckBox* b : {m_w->chkYC, m_w->chkPZ, m_w->chkYJ, m_w->chkYM}) Click(b);
    for (StringGrid* g : m_w->TAccounts()) QCOMPARE(g->rowCount(), 1);
    Click(m_w->chkLJ);
    StringGrid* cash = m_w->TAccounts().first();
    QCOMPARE(cash->rowTexts(1).join(u','), QStringLiteral("累计,820,175.5,"));
    Click(m_w->chkNC);
    QCOMPARE(cash->rowTexts(1).join(u','), QStringLiteral("年初,1000,,"));
  }

  // Building again after the boxes rebuilt, and closing after a build, free
  // the T-accounts while their events still come (the suite runs with
  // freed memory overwritten, so a grid used after it is gone crashes).
  void buildAgainAndClose() {
    build(QStringLiteral("5"));
    Click(m_w->chkNC);
    Click(m_w->chkLJ);
    m_w->TAccounts().first()->setFocus();
    Click(m_w->btnOK);
    QCOMPARE(m_w->TAccounts().size(), 7);
    QCOMPARE(m_w->TAccounts().first()->rowTexts(1).join(u','), QStringLiteral("年初,1000,,"));
    m_w->TAccounts().last()->setFocus();
    m_w->close();
    QVERIFY(m_w->TAccounts().isEmpty());
    m_w.reset();
    m_w = std::make_unique<TfrmScT_show>();
    m_w->show();
    build(QStringLiteral("6"));
    m_w.reset();  // destroyed without closing first
  }

  // Two per row, packed; aligned rows; half size.
  void layoutSettings() {
    build(QStringLiteral("5"));
    Click(m_w->chkKms2Scr);
    QVERIFY(m_w->edtKMs->isEnabled());
    TypeInto(m_w->edtKMs, QStringLiteral("2"));
    QCOMPARE(m_w->PerRow(), 2);
    // Heights 5, 6, 5, 5 … rows of 20: the third goes under the first.
    const QList<TPlace> packed = m_w->Places();
    QCOMPARE(packed[2], (TPlace{10, 110 + 100 + 20}));
    QCOMPARE(packed[3], (TPlace{313, 110 + 120 + 20}));
    Click(m_w->chkKmHSame);
    QCOMPARE(m_w->Places()[3], (TPlace{313, 110 + 120 + 20}));
    QCOMPARE(m_w->Places()[2], (TPlace{10, 110 + 120 + 20}));
    TypeInto(m_w->edtZoom, QStringLiteral("50"));
    QCOMPARE(m_w->TAccounts().first()->width(), 143);
    QCOMPARE(m_w->Places()[1], (TPlace{10 + 143 + 10, 110}));
  }

  // A voucher's number in red, amounts in the range in blue.
  void marking() {
    build(QStringLiteral("5"));
    // The defaults (voucher 0, the range 1 to 0) mark nothing.
    for (StringGrid* g : m_w->TAccounts())
      for (int r = 1; r < g->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
          QVERIFY(!m_w->VoucherMarked(g->cell(c, r)));
          QVERIFY(!m_w->AmountMarked(g->cell(c, r)));
        }
    TypeInto(m_w->edtPzh, QStringLiteral("2"));
    QVERIFY(m_w->VoucherMarked(QStringLiteral("#2")));
    QVERIFY(!m_w->VoucherMarked(QStringLiteral("#21")));
    TypeInto(m_w->edtJE1, QStringLiteral("71"));
    TypeInto(m_w->edtJE2, QStringLiteral("71"));
    QVERIFY(m_w->AmountMarked(QStringLiteral("71.00")));
    QVERIFY(!m_w->AmountMarked(QStringLiteral("1,624.50")));
    TypeInto(m_w->edtJE2, QStringLiteral("2000"));
    QVERIFY(m_w->AmountMarked(QStringLiteral("1,624.50")));
    // A bound left empty becomes -1.
    TypeInto(m_w->edtJE1, QString());
    m_w->edtZoom->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(m_w->edtJE1->text(), QStringLiteral("-1"));
  }

  // A double click on a voucher number shows that voucher.
  void voucherBehindANumber() {
    build(QStringLiteral("5"));
    StringGrid* bank = m_w->TAccounts()[1];
    bool opened = false;
    onModal<TfrmDspPz>(this, [&](TfrmDspPz* v) {
      opened = true;
      QCOMPARE(v->lblZtmc->text(), QStringLiteral("账套名称：测试账套"));
      v->close();
    });
    DoubleClickCell(bank, 3, 0);  // "#3"
    QVERIFY(opened);
    QCOMPARE(DspPzVoucherNo, QStringLiteral("3"));
    QCOMPARE(DspPzMonth, QStringLiteral("5"));
    QCOMPARE(DspPzYear, QStringLiteral("2025"));
  }

  // The workbook keeps each T-account at its place; the folder is
  // remembered; the system folder is refused; cancelling writes nothing.
  void exportReadBack() {
    build(QStringLiteral("5"));
    Click(m_w->chkKms2Scr);
    TypeInto(m_w->edtKMs, QStringLiteral("3"));
    QTemporaryDir out;
    answers().clear();
    answers().answerPath(out.path());
    Click(m_w->btnToXLS);
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    QCOMPARE(answers().requests().first().text, QStringLiteral("请选择要导出到的文件夹"));
    const QString file = out.filePath(QStringLiteral("测试账套2025年5月_丁字账.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    KeepForCheck(file);
    {
      sheets::Workbook book;
      QVERIFY(book.open(file));
      const sheets::Worksheet* ws = book.activeSheet();
      // Three per row, packed.
      QCOMPARE(ws->valueText(3, 3), QStringLiteral("( 1 ) 1001"));
      QCOMPARE(ws->valueText(3, 4), QStringLiteral("库存现金"));
      QCOMPARE(ws->valueText(7, 3), QStringLiteral("1644.5"));
      QCOMPARE(ws->valueText(3, 8), QStringLiteral("( 2 ) 1002"));
      QCOMPARE(ws->valueText(5, 10), QStringLiteral("#2"));
      QCOMPARE(ws->valueText(3, 13), QStringLiteral("( 3 ) 1122"));
      // The fourth goes under the first (5 rows) at row 3 + 5 + 1.
      QCOMPARE(ws->valueText(9, 3), QStringLiteral("( 4 ) 1405"));
    }
    answers().clear();
    answers().answerPath(SysDataDir);
    Click(m_w->btnToXLS);
    QCOMPARE(answers().requests().first().value, out.path());
    QCOMPARE(answers().last(), QStringLiteral("请不要将数据导到本系统所在的文件夹！"));
    answers().clear();
    answers().answerCancel();
    QFile::remove(file);
    Click(m_w->btnToXLS);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!answers().shown().contains(QStringLiteral("导出完毕！")));
  }
};

QTEST_MAIN(TstScTShow)
#include "tst_sct_show.moc"
