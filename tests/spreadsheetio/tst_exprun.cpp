// The full export's run on the books' set (ledgerbooks.sql): every figure of
// the general, detail, item and journal workbooks equals the rows the ledger
// windows show (tests/fixtures/books/*.csv, worked out by hand), the vouchers'
// totals equal their lines, a set that cannot be read is listed in the closing
// message while the others are written, and every name stays in its folder.

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDataDirs.h"
#include "spreadsheetio/ExportRun.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/spreadsheetio/ExportFixture.h"

namespace {

const QHash<QString, int> kThreeColumn{{"年", 2},   {"月", 3},   {"日", 4},   {"凭证号", 5}, {"附件数", 6},
                                       {"摘要", 7}, {"借方", 8}, {"贷方", 9}, {"余额", 10}};
const QHash<QString, int> kMonthly{{"年", 2}, {"月", 3}, {"摘要", 7}, {"借方", 8}, {"贷方", 9}, {"余额", 10}};
const QHash<QString, int> kQuantity{
    {"年", 2},        {"月", 3},        {"日", 4},        {"凭证号", 5},   {"附件数", 6},   {"摘要", 7},
    {"借方", 10},     {"贷方", 13},     {"余额", 16},     {"借方数量", 8}, {"借方单价", 9}, {"贷方数量", 11},
    {"贷方单价", 12}, {"余额数量", 14}, {"余额单价", 15}, {"借方外币", 8}, {"借方汇率", 9}, {"贷方外币", 11},
    {"贷方汇率", 12}, {"余额外币", 14}, {"余额汇率", 15}};
const QHash<QString, int> kJournal{{"年", 2},        {"月", 3},        {"日", 4},        {"凭证号", 5},
                                   {"附件数", 6},    {"摘要", 7},      {"对方单位", 8},  {"票据类型", 9},
                                   {"票据号码", 10}, {"借方", 13},     {"贷方", 16},     {"余额", 19},
                                   {"借方外币", 11}, {"借方汇率", 12}, {"贷方外币", 14}, {"贷方汇率", 15},
                                   {"余额外币", 17}, {"余额汇率", 18}};

// The window leaves day, voucher and attachments blank on rows that are no
// voucher line, where the sheet keeps the query's figures: those cells are
// compared on lines only.
QStringList LinesOnly(const QStringList& actual, const QStringList& expected) {
  QStringList out = actual;
  const QStringList titles = expected.value(0).split(QLatin1Char(','));
  const QList<int> at{int(titles.indexOf("日")), int(titles.indexOf("凭证号")),
                      int(titles.indexOf("附件数"))};
  for (int i = 1; i < out.size() && i < expected.size(); ++i) {
    QStringList a = out[i].split(QLatin1Char(','));
    const QStringList e = expected[i].split(QLatin1Char(','));
    if (e.value(at[0]).isEmpty())
      for (int c : at)
        if (c >= 0 && c < a.size()) a[c].clear();
    out[i] = a.join(QLatin1Char(','));
  }
  return out;
}

void compareSheet(const sheets::Workbook& book, const QString& head, int first, const QString& expectedFile,
                  const QHash<QString, int>& columns) {
  const sheets::Worksheet* ws = SheetOf(book, head);
  QVERIFY2(ws, qPrintable(head));
  const QStringList expected = FixtureLines(QStringLiteral("books/") + expectedFile);
  QCOMPARE(LinesOnly(SheetLines(ws, first, expected.value(0), columns), expected), expected);
}

// Keeps the written workbooks for scripts/check_libreoffice.sh.
void keep(const QStringList& files) {
  const QString to = qEnvironmentVariable("LEDGERLY_KEEP_LEDGERS");
  if (to.isEmpty()) return;
  for (const QString& f : files)
    QFile::copy(f, to + QStringLiteral("/export_") + QString::number(qHash(f)) + QStringLiteral(".xlsx"));
}

// Puts the workbook sheet bound back when a test that lowered it ends.
struct KeepSheetBound {
  int old = ExportRun::MaxSheets;
  ~KeepSheetBound() { ExportRun::MaxSheets = old; }
};

}  // namespace

class TstExpRun : public TemplateSetTest {
  Q_OBJECT

  QTemporaryDir m_out;

  ExportRequest request(const QString& sub) {
    ExportRequest r;
    r.folder = m_out.path() + QLatin1Char('/') + sub + QLatin1Char('/');
    QDir().mkpath(r.folder);
    r.year = QStringLiteral("2025");
    return r;
  }
  static ExportSettings noFillers() {
    ExportSettings s;
    s.AddTo12LJ = false;
    return s;
  }
  std::unique_ptr<sheets::Workbook> run(const ExportRequest& r, const QString& word,
                                        const ExportSettings& s) {
    ExportRun run(r, s);
    run.exportSet(LedgerBooksExportSet());
    if (!run.failures().isEmpty()) qWarning() << run.failures();
    keep(run.written());
    auto book = std::make_unique<sheets::Workbook>();
    if (!book->open(ExportFilePath(r.folder, QStringLiteral("测试账套"), r.year, word))) return nullptr;
    return book;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_out.isValid());
    QVERIFY(makeSet({QStringLiteral("ledgerbooks.sql")}));
  }
  void cleanupTestCase() { dropSet(); }

  void generalLedgerEqualsTheWindow() {
    ExportRequest r = request(QStringLiteral("zz"));
    r.generalLedger = true;
    r.totalsOnly = false;
    const auto book = run(r, QStringLiteral("总账"), noFillers());
    QVERIFY(book);
    compareSheet(*book, QStringLiteral("会计科目：1001 "), 5, QStringLiteral("zz2_1001.csv"), kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：1002 "), 5, QStringLiteral("zz2_1002.csv"), kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：1122 "), 5, QStringLiteral("zz2_1122.csv"), kThreeColumn);
    // Every first-level account with data, in code order, the index in front
    // and the blank starting sheet last.
    QStringList b3;
    for (int i = 1; i < book->sheetCount() - 1; ++i) b3 << book->sheet(i)->valueText(3, 2).section(' ', 0, 0);
    QCOMPARE(b3, QStringList({"会计科目：1001", "会计科目：1002", "会计科目：1122", "会计科目：1405",
                              "会计科目：2202", "会计科目：6001", "会计科目：6602"}));
    QCOMPARE(book->sheet(0)->valueText(2, 3), QStringLiteral("本表导出的科目清单"));
    QCOMPARE(book->sheet(0)->valueText(11, 3), QStringLiteral("6602 管理费用"));
    QCOMPARE(book->sheet(0)->valueText(11, 4), book->sheet(7)->name());
  }

  // Only the totals: each month's end on the side the general-ledger window
  // shows it. 1122's leaves have both sides: June's line is on the credit
  // leaf, yet the account's balance is 1,190.25 on the debit side.
  void totalsOnlyGeneralLedgerEqualsTheWindow() {
    ExportRequest r = request(QStringLiteral("zzyj"));
    r.generalLedger = true;
    const auto book = run(r, QStringLiteral("总账"), noFillers());
    QVERIFY(book);
    compareSheet(*book, QStringLiteral("会计科目：1001 "), 5, QStringLiteral("zz2_1001_totals_sheet.csv"),
                 kMonthly);
    compareSheet(*book, QStringLiteral("会计科目：1122 "), 5, QStringLiteral("zz2_1122_totals_sheet.csv"),
                 kMonthly);
  }

  void detailLedgersEqualTheWindows() {
    ExportRequest r = request(QStringLiteral("mx3"));
    r.mode = 3;
    r.detail[0] = true;
    const auto book = run(r, QStringLiteral("明细账"), noFillers());
    QVERIFY(book);
    compareSheet(*book, QStringLiteral("会计科目：1001 "), 5, QStringLiteral("mx_1001.csv"), kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：112202 "), 5, QStringLiteral("mx_112202.csv"),
                 kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：112201 应收账款  单位往来－－甲公司"), 5,
                 QStringLiteral("fz_112201_1.csv"), kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：112201 应收账款  单位往来－－乙公司"), 5,
                 QStringLiteral("fz_112201_2.csv"), kThreeColumn);
    compareSheet(*book, QStringLiteral("会计科目：1405 "), 6, QStringLiteral("fz_1405_6.csv"), kQuantity);
    compareSheet(*book, QStringLiteral("会计科目：100202 "), 6, QStringLiteral("fz_100202_5.csv"), kQuantity);
    QCOMPARE(SheetOf(*book, QStringLiteral("会计科目：1405 "))->valueText(1, 10),
             QStringLiteral("数量明细账"));
    QCOMPARE(SheetOf(*book, QStringLiteral("会计科目：1405 "))->valueText(3, 10),
             QStringLiteral("计量单位：件"));
    QCOMPARE(SheetOf(*book, QStringLiteral("会计科目：100202 "))->valueText(1, 10),
             QStringLiteral("外币明细账"));

    // Mode 1: one sheet per leaf account, its items together.
    ExportRequest one = request(QStringLiteral("mx1"));
    one.mode = 1;
    one.detail[0] = true;
    const auto accounts = run(one, QStringLiteral("明细账"), noFillers());
    QVERIFY(accounts);
    compareSheet(*accounts, QStringLiteral("会计科目：112201 "), 5, QStringLiteral("mx_112201.csv"),
                 kThreeColumn);
  }

  // Which sheets each mode and box gives, in order (worked out from the
  // fixture's used accounts and items).
  void detailModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("模式2 辅助账（三栏）")
        << 2 << 2 << QStringList{"100201 工行基本户", "112201 甲公司", "112201 乙公司"};
    QTest::newRow("模式2 辅助账（数量外币）") << 2 << 3 << QStringList{"100202 美元户", "1405 商品A"};
    QTest::newRow("模式4 明细账（三栏）") << 4 << 1 << QStringList{"1001",          "100201 工行基本户",
                                                                   "112201 甲公司", "112201 乙公司",
                                                                   "112202",        "2202",
                                                                   "6001",          "660201",
                                                                   "660202"};
    QTest::newRow("模式4 明细账（数量外币）") << 4 << 2 << QStringList{"100202 美元户", "1405 商品A"};
  }
  void detailModes() {
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QStringList, sheets);
    ExportRequest r = request(QStringLiteral("mode%1%2").arg(mode).arg(kind));
    r.mode = mode;
    r.detail[kind - 1] = true;
    const auto book = run(r, ExportFileName(mode, kind), ExportSettings());
    QVERIFY(book);
    QStringList shown;
    for (int i = 0; i < book->sheetCount(); ++i) {
      const QString b3 = book->sheet(i)->valueText(3, 2);
      if (b3.isEmpty()) continue;
      const QString code = b3.mid(5).section(QLatin1Char(' '), 0, 0);
      const QString item =
          b3.contains(QStringLiteral("－－")) ? b3.section(QStringLiteral("－－"), 1) : QString();
      shown << (item.isEmpty() ? code : code + QLatin1Char(' ') + item);
    }
    QCOMPARE(shown, sheets);
    // The index stands first when the workbook holds more than three sheets.
    QCOMPARE(book->sheet(0)->valueText(2, 3).isEmpty(), sheets.size() + 1 <= 3);
  }

  // A workbook past its sheet bound leaves the rest of an account's item
  // ledgers out: the closing words name the workbook and how many, never
  // "导出完毕！" alone.
  void itemLedgersPastTheBoundAreNamed() {
    const KeepSheetBound keepBound;
    ExportRequest r = request(QStringLiteral("bound"));
    r.mode = 2;
    r.detail[1] = true;
    {
      ExportRun all(r, ExportSettings());
      all.exportSet(LedgerBooksExportSet());
      QVERIFY(all.failures().isEmpty() && all.omitted().isEmpty());
      QCOMPARE(ExportDoneMessage(all.failures(), all.omitted()), QStringLiteral("导出完毕！"));
    }
    ExportRun::MaxSheets = 1;
    r = request(QStringLiteral("bound1"));  // a run never replaces an earlier one's files
    r.mode = 2;
    r.detail[1] = true;
    ExportRun run(r, ExportSettings());
    run.exportSet(LedgerBooksExportSet());
    QVERIFY(run.failures().isEmpty());
    QCOMPARE(run.omitted().size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^测试账套：(.+)（另有 (\\d+) 个辅助账没有导出）$"))
            .match(run.omitted().first());
    QVERIFY2(m.hasMatch(), qPrintable(run.omitted().first()));
    sheets::Workbook book;
    QVERIFY(book.open(ExportFilePath(r.folder, QStringLiteral("测试账套"), r.year, m.captured(1))));
    int shown = 0;
    for (int i = 0; i < book.sheetCount(); ++i)
      if (book.sheet(i)->valueText(3, 2).contains(QStringLiteral("－－"))) ++shown;
    // The fixture's three item ledgers: those written and those named add up.
    QVERIFY(m.captured(2).toInt() >= 1);
    QCOMPARE(shown + m.captured(2).toInt(), 3);
    const QString done = ExportDoneMessage(run.failures(), run.omitted());
    QVERIFY2(!done.startsWith(QStringLiteral("导出完毕")), qPrintable(done));
    QVERIFY(done.contains(run.omitted().first()));
  }

  // Goods kept without quantities get no sheet in the quantity workbook, so
  // past the bound they are no item ledger left out.
  void goodsWithoutQuantitiesAreNotCountedAsLeftOut() {
    const KeepSheetBound keepBound;
    QVERIFY(ExecSql(db(), QStringLiteral("UPDATE kjkmGL SET sx=3 WHERE dm='1405'")));
    const struct Restore {
      QString db;
      ~Restore() { QVERIFY(ExecSql(db, QStringLiteral("UPDATE kjkmGL SET sx=4 WHERE dm='1405'"))); }
    } restore{db()};
    ExportRun::MaxSheets = 0;  // the workbook's first blank sheet is past it
    ExportRequest r = request(QStringLiteral("boundgoods"));
    r.mode = 4;
    r.detail[1] = true;
    ExportRun run(r, ExportSettings());
    run.exportSet(LedgerBooksExportSet());
    QVERIFY(run.failures().isEmpty());
    // 100202 美元户 is left out; 1405 商品A never had a sheet here.
    QCOMPARE(run.omitted(),
             QStringList{QStringLiteral("测试账套：明细账（数量外币）（另有 1 个辅助账没有导出）")});
  }

  void journalsEqualTheWindow() {
    ExportRequest r = request(QStringLiteral("rjz"));
    r.journals = true;
    const auto book = run(r, QStringLiteral("日记账"), noFillers());
    QVERIFY(book);
    compareSheet(*book, QStringLiteral("会计科目：100201 "), 5, QStringLiteral("rjz_100201_11.csv"),
                 kJournal);
    compareSheet(*book, QStringLiteral("会计科目：100202 "), 5, QStringLiteral("rjz_100202_5.csv"), kJournal);
    // A bank account with a local-currency holder: title in I1, the foreign
    // columns hidden; a dollar holder: title in L1, the bill columns hidden.
    const sheets::Worksheet* bank = SheetOf(*book, QStringLiteral("会计科目：100201 "));
    QCOMPARE(bank->valueText(1, 9), QStringLiteral("日记账"));
    QVERIFY(bank->columnWidth(11) == 0 && bank->columnWidth(8) > 0);
    const sheets::Worksheet* dollars = SheetOf(*book, QStringLiteral("会计科目：100202 "));
    QCOMPARE(dollars->valueText(1, 12), QStringLiteral("日记账"));
    QVERIFY(dollars->columnWidth(8) == 0 && dollars->columnWidth(11) > 0);
  }

  void voucherTotalsEqualTheirLines() {
    ExportRequest r = request(QStringLiteral("pz"));
    r.vouchers = true;
    const auto book = run(r, QStringLiteral("凭证"), ExportSettings());
    QVERIFY(book);
    const sheets::Worksheet* ws = book->sheet(0);
    const QStringList sums =
        QueryRows(db(),
                  QStringLiteral("select [month], pzh, sum(jfJE) as j, sum(dfJE) as d from pzGL "
                                 "group by [month], pzh order by [month], pzh"),
                  Columns("month pzh j d"));
    QCOMPARE(sums.size(), 9);
    // Every voucher fits one block of 13 rows: its totals in row r + 10.
    for (int b = 0; b < sums.size(); ++b) {
      const int top = b * 13 + 1;
      const QStringList v = sums[b].split('|');
      QCOMPARE(ws->valueText(top + 2, 8), QStringLiteral("凭证号：") + v[1] + QStringLiteral("(1/1)"));
      QCOMPARE(ws->valueText(top + 10, 2), QStringLiteral("  合        计"));
      QCOMPARE(ws->valueText(top + 10, 7), v[2]);
      QCOMPARE(ws->valueText(top + 10, 8), v[3]);
    }
  }

  void failingSetIsListed() {
    QFile bad(SysDataDir + QStringLiteral("cw2.mdb"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no database");
    bad.close();
    ExportRequest r = request(QStringLiteral("two"));
    r.vouchers = r.generalLedger = true;
    ExportRun run(r, ExportSettings());
    ExportSetInfo broken = LedgerBooksExportSet();
    broken.dbName = QStringLiteral("cw2.mdb");
    broken.name = QStringLiteral("坏账套");
    run.exportSet(broken);
    run.exportSet(LedgerBooksExportSet());
    QCOMPARE(run.failures().size(), 1);
    QVERIFY2(run.failures().first().startsWith(QStringLiteral("坏账套：")),
             qPrintable(run.failures().first()));
    const QString done = ExportDoneMessage(run.failures());
    QVERIFY(!done.contains(QStringLiteral("导出完毕！")));
    QVERIFY(done.contains(QStringLiteral("坏账套")));
    QCOMPARE(QDir(r.folder).entryList(QDir::Files), QStringList({QStringLiteral("测试账套_2025_凭证.xlsx"),
                                                                 QStringLiteral("测试账套_2025_总账.xlsx")}));
    QFile::remove(SysDataDir + QStringLiteral("cw2.mdb"));
  }

  void namesStayInTheFolder_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "测试账套"
                           << "测试账套_2025_凭证.xlsx";
    QTest::newRow("up") << "../../etc/x"
                        << ".._.._etc_x_2025_凭证.xlsx";
    QTest::newRow("blanks") << "  甲:乙 "
                            << "甲_乙_2025_凭证.xlsx";
  }
  void namesStayInTheFolder() {
    QFETCH(QString, set);
    QFETCH(QString, file);
    const QString path =
        ExportFilePath(QStringLiteral("/tmp/out/"), set, QStringLiteral("2025"), QStringLiteral("凭证"));
    QCOMPARE(path, QStringLiteral("/tmp/out/") + file);
    QCOMPARE(QFileInfo(path).absolutePath(), QStringLiteral("/tmp/out"));
  }
};

QTEST_MAIN(TstExpRun)
#include "tst_exprun.moc"
