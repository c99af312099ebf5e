// The wizard's generation on a set: the three fixture sheets booked as
// worked out by hand, a second run replacing the first, refusals that
// change nothing, the stored settings read back, pairings with a quantity
// factor, and amounts rounded to the cent per row.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "spreadsheetio/ImportXlsRun.h"
#include "tests/spreadsheetio/WizardFixture.h"

using namespace importxls;
using namespace importtest;
using namespace wizardtest;

namespace {

// Holds what the wizard's first three steps produce for one sheet: the setup, the data rows read
// under the header, and the counterpart and goods pairing lists built from those rows.
struct Booking {
  Setup setup;
  QList<Row> rows;
  QList<Pairing> counterparts, goods;
};

// Maps each field caption to the sheet title given in titles, then reads the rows under headerRow
// and builds the pairing lists from them. Goods pairings are built only for invoice categories. If
// the sheet cannot be read, a default Booking with no rows comes back, and the calling test then
// fails on its counts or on generation.
Booking Book(const QString& path, int category, int headerRow, const QHash<QString, QString>& titles) {
  Booking b;
  SheetCopy sheet;
  QString error;
  if (!sheet.read(path, &error)) return b;
  b.setup.category = category;
  b.setup.workbookRead = true;
  b.setup.headerRowText = QString::number(headerRow);
  b.setup.mapping = EmptyMapping(category);
  MapTitles(sheet, headerRow, b.setup.mapping, titles);
  b.setup.entryTemplate = FindCategory(category)->defaultEntry;
  b.rows = RowsFromSheet(sheet, headerRow, b.setup.mapping);
  b.counterparts = CounterpartList(b.rows);
  b.goods = IsInvoiceCategory(category) ? GoodsList(b.rows) : QList<Pairing>();
  return b;
}

// Matches the pairings against the items already in the database by name, so existing buyers,
// sellers and goods get their itemId before generation. LoadItems' result is not checked here.
void Resolve(Booking& b, const QString& db) {
  Items items;
  LoadItems(db, &items);
  ResolvePairingIds(b.counterparts, items.byName);
  ResolvePairingIds(b.goods, items.byName);
}

// Category 11 with its header on sheet row 3. The second member of a slot is the item number its
// lines use: receivable 1122 books against items under 7, which is where the buyers land in
// salesTwiceWithDeletion. genMode 2 with group1 on the buyer column gives one voucher per buyer.
Booking Sales(const QString& path) {
  Booking b = Book(path, 11, 3,
                   {{u("开票日期"), u("开票日期")},
                    {u("购方名称"), u("购方名称")},
                    {u("不含税金额"), u("金额")},
                    {u("税额"), u("税额")},
                    {u("商品名称"), u("商品名称")},
                    {u("规格"), u("规格型号")},
                    {u("计量单位"), u("单位")},
                    {u("数量"), u("数量")},
                    {u("备用"), u("备注")}});
  b.setup.receivable = {u("1122"), 7};
  b.setup.revenue = {u("5001"), 0};
  b.setup.outputVat = {u("2221001007"), 0};
  b.setup.genMode = 2;
  b.setup.group1 = u("购方名称");
  return b;
}

// Category 21 with its header on row 1. Every row's debit account is set to 1405, and payable 2202
// books against items under 7.
Booking Purchases(const QString& path) {
  Booking b = Book(path, 21, 1,
                   {{u("开票日期"), u("开票日期")},
                    {u("销方名称"), u("销方名称")},
                    {u("不含税金额"), u("金额")},
                    {u("税额"), u("税额")},
                    {u("商品名称"), u("货物名称")},
                    {u("规格"), u("规格")},
                    {u("计量单位"), u("单位")},
                    {u("数量"), u("数量")}});
  b.setup.inputVat = {u("2221001001"), 0};
  b.setup.payable = {u("2202"), 7};
  b.setup.genMode = 1;
  for (Row& r : b.rows) r.account = u("1405");
  return b;
}

// Category 31. Rows with an income amount in je1 book to 1122 and the others book to 5602006. The
// bank slot 1002 uses the item that init() inserts under 1, named by bankItemName. With genMode 0,
// each row becomes its own voucher.
Booking Bank(const QString& path) {
  Booking b = Book(path, 31, 1,
                   {{u("日期"), u("交易日期")},
                    {u("对方名称"), u("对方户名")},
                    {u("收入金额"), u("收入金额")},
                    {u("支出金额"), u("支出金额")},
                    {u("摘要"), u("摘要")}});
  b.setup.bank = {u("1002"), 2};
  b.setup.bankItemListShown = true;
  b.setup.bankItemName = u("工行城南支行");
  b.setup.genMode = 0;
  for (Row& r : b.rows) r.account = r.value(u("je1")).isEmpty() ? u("5602006") : u("1122");
  return b;
}

// Books into 2026.1 from voucher number 1 with one attachment, and the set's start and book month
// are also 2026.1. deleteEarlier decides whether the month's earlier imported lines are removed
// first.
GenerateParams Params(const QString& db, const Booking& b, bool deleteEarlier = false) {
  GenerateParams p;
  p.dbName = db;
  p.setup = b.setup;
  p.rows = b.rows;
  p.counterparts = b.counterparts;
  p.goods = b.goods;
  p.yearText = u("2026");
  p.monthText = u("1");
  p.firstNumberText = u("1");
  p.attachmentsText = u("1");
  p.deleteEarlier = deleteEarlier;
  p.startYear = 2026;
  p.startMonth = 1;
  p.bookYear = 2026;
  p.bookMonth = 1;
  return p;
}

// Everything a refused run must leave as it was.
QStringList State(const QString& db) {
  // Gathers every voucher line, the row count of each table the run writes, and the stored main
  // settings for each category. Equal snapshots before and after a refused run show that it wrote
  // nothing.
  QStringList s = VoucherLines(db);
  for (const char* t :
       {"fzkmGL", "import_mainGL", "import_col2fldGL", "import_FL_GL", "import_row2kmGL", "import_fz_1to1GL"})
    s << QString::fromLatin1(t) + QLatin1Char('=') + QString::number(Count(db, QString::fromLatin1(t)));
  s << Rows(db, QStringLiteral("select LB, header_row, zy_str from import_mainGL order by LB"));
  return s;
}

}  // namespace

// The fixture set and the three workbooks are built once. Each test then starts from the restored
// database.
class TstImportXlsRun : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  // Paths of the sales, purchases and bank workbooks written from the CSV fixtures in
  // initTestCase.
  QString m_sales, m_purchases, m_bank;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_sales = m_fx->file(QStringLiteral("sales.xlsx"));
    m_purchases = m_fx->file(QStringLiteral("purchases.xlsx"));
    m_bank = m_fx->file(QStringLiteral("bank.xlsx"));
    QVERIFY(WriteFixtureSheet(QStringLiteral("sales_sheet.csv"), m_sales));
    QVERIFY(WriteFixtureSheet(QStringLiteral("purchases_sheet.csv"), m_purchases));
    QVERIFY(WriteFixtureSheet(QStringLiteral("bank_sheet.csv"), m_bank));
  }
  // Restoring before each test undoes the previous test's vouchers, items and settings. The bank
  // item inserted here, number 1 with sx 0, is the one Bank() names; foreignBankItem changes its
  // sx.
  void init() {
    QVERIFY(m_fx->restore());
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx) values (1, '工行城南支行', 0)")));
  }
  void cleanupTestCase() { m_fx.reset(); }

  // The sales sheet has four data rows for two buyers, so genMode 2 gives two vouchers. Both
  // buyers are created as new items under 7.
  void salesTwiceWithDeletion() {
    ScriptedResponder r;
    Booking b = Sales(m_sales);
    QCOMPARE(b.rows.size(), 4);  // the blank row ends the data before the total
    Resolve(b, m_fx->db);
    GenerateOutcome out = GenerateVouchers(Params(m_fx->db, b));
    QVERIFY2(out.done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(out.vouchers, 2);
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("sales_expected.csv"))));
    QCOMPARE(Rows(m_fx->db, u("select mc from fzkmGL where bh = 7 order by mc")),
             (QStringList{u("澄川市宏达商贸有限公司"), u("澄川市永兴超市")}));

    // Again, deleting the earlier run's lines: the same vouchers, not twice as many.
    Booking again = Sales(m_sales);
    // A fresh booking is resolved again so the buyers created by the first run are found rather
    // than created a second time; the item count staying at 2 checks this.
    Resolve(again, m_fx->db);
    out = GenerateVouchers(Params(m_fx->db, again, true));
    QVERIFY2(out.done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("sales_expected.csv"))));
    QCOMPARE(Count(m_fx->db, u("fzkmGL where bh = 7")), 2);
    // The staged rows are replaced by the second run, so there are still four, one per data row.
    QCOMPARE(Count(m_fx->db, u("import_row2kmGL")), 4);

    // Without the deletion the numbers are taken: refused, nothing changes,
    // not even the stored entry text.
    const QStringList before = State(m_fx->db);
    // The changed template must not reach import_mainGL, because the run is refused before
    // anything is saved.
    again.setup.entryTemplate = u("改过的{{日期}}");
    r.clear();
    out = GenerateVouchers(Params(m_fx->db, again));
    QVERIFY(!out.done);
    // The refusal shows exactly one message. The voucher range 1 to 2 is given as taken, with
    // number 1 as the example.
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.last(), u("本次将生成 2 笔凭证\r\r从 1 号到 2 号\r\r但该范围的凭证号有存在的，如：1 "
                         "号\r\r请重新录入 [开始凭证号] ！"));
    QCOMPARE(State(m_fx->db), before);
  }

  // The lines must equal the hand-worked purchases fixture, with every debit on 1405 as
  // Purchases() sets.
  void purchases() {
    ScriptedResponder r;
    Booking b = Purchases(m_purchases);
    Resolve(b, m_fx->db);
    const GenerateOutcome out = GenerateVouchers(Params(m_fx->db, b));
    QVERIFY2(out.done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("purchases_expected.csv"))));
  }

  // One voucher per statement row. The staged rows record bank_io 1 with je1 for income and 0 with
  // je2 for expenses.
  void bankStatement() {
    ScriptedResponder r;
    Booking b = Bank(m_bank);
    Resolve(b, m_fx->db);
    GenerateOutcome out = GenerateVouchers(Params(m_fx->db, b));
    QVERIFY2(out.done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(out.vouchers, 4);
    QCOMPARE(VoucherLines(m_fx->db), Lines(FixturePath(u("bank_expected.csv"))));
    QCOMPARE(Rows(m_fx->db, u("select bank_io, je1, je2 from import_row2kmGL order by ID")),
             (QStringList{u("1|1977.5|0"), u("1|3955|0"), u("0|0|300.4"), u("0|0|1234.56")}));

    // All in one voucher per direction: income first.
    b.setup.genMode = 1;
    b.setup.entryTemplate = u("银行{{摘要}}");
    out = GenerateVouchers(Params(m_fx->db, b, true));
    QVERIFY2(out.done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(out.vouchers, 2);
    QCOMPARE(Rows(m_fx->db, u("select pzh, XhinPzh, kjdm, jfJE, dfJE, zy from pzGL order by pzh, XhinPzh")),
             (QStringList{u("1|1|1002|5932.5|0|银行"), u("1|2|1122|0|1977.5|银行收货款"),
                          u("1|3|1122|0|3955|银行收货款"), u("2|1|5602006|300.4|0|银行付水费"),
                          u("2|2|5602006|1234.56|0|银行付电费"), u("2|3|1002|0|1534.96|银行")}));
  }

  void foreignBankItem() {
    // A foreign-currency bank item: quantity is the foreign total, price its rate.
    QVERIFY(ExecSql(m_fx->db, u("update fzkmGL set sx = 1 where mc = '工行城南支行'")));
    ScriptedResponder r;
    Booking b = Bank(m_bank);
    b.rows = b.rows.mid(0, 1);
    b.rows[0].values[u("je1")] = u("712.34");
    b.rows[0].values[u("WB")] = u("100");
    // The foreign amount is used only when field 5 is mapped, so a column is set here by hand
    // because the bank sheet has no such column.
    b.setup.mapping[5].column = 9;  // 外币, as if mapped
    b.setup.mapping[5].title = u("外币");
    Resolve(b, m_fx->db);
    QVERIFY2(GenerateVouchers(Params(m_fx->db, b)).done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(Rows(m_fx->db, u("select kjdm, fzsx, jfSL, jfDJ, jfJE from pzGL where XhinPzh = 1")),
             (QStringList{u("1002|1|100|7.1234|712.34")}));
  }

  // what is a key with an optional row index after a colon. Messages count rows from 1, so row 0
  // is reported as 第1行. je2:0 puts an expense on the first row, which already has income, and
  // je1:0 clears that row's only amount. The SQL-like texts are refused as invalid numbers or
  // unknown accounts. Category 12 reuses the sales booking.
  void refusals_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("statement row with both amounts")
        << 31 << "je2:0" << u("5.00")
        << u("[第二步]表格第1行的[收入金额]与[支出金额]"
             "都有金额，无法确定收支方向！\r\r每行必须有且只有一个金额。");
    QTest::newRow("statement row with neither amount")
        << 31 << "je1:0" << QString()
        << u("[第二步]表格第1行的[收入金额]与[支出金额]"
             "都没有金额，无法确定收支方向！\r\r每行必须有且只有一个金额。");
    QTest::newRow("month 13") << 11 << "month" << u("13") << u("[第四步]的凭证月份必须是 1 到 12！");
    QTest::newRow("typed month with SQL")
        << 11 << "month" << u("1) or (1=1") << u("[第四步]的凭证月份必须是 1 到 12！");
    QTest::newRow("typed year with SQL")
        << 31 << "year" << u("2026 or 1=1") << u("[第四步]的凭证年份不正确！");
    QTest::newRow("first number no number") << 11 << "first" << u("一") << u("[第四步]的开始凭证号不正确！");
    QTest::newRow("month before the set's start")
        << 11 << "year" << u("2025") << u("凭证年月 2025.1 早于账套的启用年月 2026.1，无法生成凭证！");
    QTest::newRow("typed account code with SQL")
        << 31 << "account:0" << u("1122' or '1'='1")
        << u("[第二步]的下方表格中对应的会计科目不存在！\r\r请见第1行");
    QTest::newRow("row account not a leaf")
        << 21 << "account:1" << u("1403x") << u("[第二步]的下方表格中对应的会计科目不存在！\r\r请见第2行");
    QTest::newRow("amount no number")
        << 11 << "je1:2" << u("一千") << u("[第二步]表格第3行的[不含税金额] 不是数字：一千");
    QTest::newRow("empty entry text") << 11 << "template" << u("  ") << u("[第四步]的摘要不能为空！");
    QTest::newRow("spare text too long")
        << 11 << "bz:0" << QString(21, QLatin1Char('x'))
        << u("[第二步]表格第1行的[备用] 的内容超过了 20 个字符，无法保存：\r\r") +
               QString(21, QLatin1Char('x'));
    QTest::newRow("no revenue account")
        << 12 << "revenue" << QString() << u("[第二步]的分录模型必须选择完整！");
    QTest::newRow("grouping column missing")
        << 11 << "group1" << QString() << u("[第二步]的凭证生成方式的相关列必须选择！");
    QTest::newRow("bank item not chosen")
        << 31 << "bankItem" << QString() << u("[第二步]的银行存款的辅助科目必须选择！");
    QTest::newRow("two fields on one column")
        << 11 << "map:4" << QString()
        << u("[第一步]的列配比表中，\r\r不同的行不能配比到同一个电子表中的列标题！\r\r不含税金额 和 商品名称 "
             "都配比到了电子表的 金额");
  }
  // The category is set after choosing the booking so that 12 runs on the sales sheet. The map
  // case copies field 2's column and title onto the given field, so two fields share one sheet
  // column.
  void refusals() {
    QFETCH(int, category);
    QFETCH(QString, what);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Booking b = category == 31 ? Bank(m_bank) : category == 21 ? Purchases(m_purchases) : Sales(m_sales);
    b.setup.category = category;
    Resolve(b, m_fx->db);
    GenerateParams p = Params(m_fx->db, b, true);
    const QString key = what.section(QLatin1Char(':'), 0, 0);
    const int row = what.section(QLatin1Char(':'), 1).toInt();
    if (key == u("month")) p.monthText = value;
    if (key == u("year")) p.yearText = value;
    if (key == u("first")) p.firstNumberText = value;
    if (key == u("template")) p.setup.entryTemplate = value;
    if (key == u("revenue")) p.setup.revenue = {};
    if (key == u("group1")) p.setup.group1.clear();
    if (key == u("bankItem")) p.setup.bankItemName.clear();
    if (key == u("account")) p.rows[row].account = value;
    if (key == u("je1") || key == u("je2") || key == u("bz")) p.rows[row].values[key] = value;
    if (key == u("map")) {
      p.setup.mapping[row].column = p.setup.mapping.at(2).column;
      p.setup.mapping[row].title = p.setup.mapping.at(2).title;
    }
    // Earlier imported lines of the month stay when the run is refused.
    QVERIFY(
        ExecSql(m_fx->db, u("insert into pzGL ([year], [month], [day], pzh, XhinPzh, kjdm, jfJE, bz) values "
                            "(2026, 1, 31, 7, 1, '1001', 5, 'import_") +
                              QString::number(category) + u("')")));
    const QStringList before = State(m_fx->db);
    ScriptedResponder r;
    QVERIFY(!GenerateVouchers(p).done);
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(r.last(), message);
    QCOMPARE(State(m_fx->db), before);
  }

  // A cell holding an error value in any column the wizard reads (names,
  // dates, texts, figures) refuses the run by its cell: no item, no line,
  // no setting is written.
  void errorValues_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // ErrorCellRefusal takes the cell, the error code, the data row and the field caption. The
    // data row is the sheet row minus the header row: D5 under sales header row 3 is row 2, and B2
    // under bank header row 1 is row 1.
    QTest::newRow("buyer") << 11 << 5 << 4 << u("#N/A")
                           << ErrorCellRefusal(u("D5"), u("#N/A"), 2, u("购方名称"));
    QTest::newRow("goods") << 11 << 4 << 5 << u("#N/A")
                           << ErrorCellRefusal(u("E4"), u("#N/A"), 1, u("商品名称"));
    QTest::newRow("date") << 11 << 6 << 3 << u("#VALUE!")
                          << ErrorCellRefusal(u("C6"), u("#VALUE!"), 3, u("开票日期"));
    QTest::newRow("model") << 11 << 7 << 6 << u("#REF!")
                           << ErrorCellRefusal(u("F7"), u("#REF!"), 4, u("规格"));
    QTest::newRow("unit") << 11 << 4 << 7 << u("#NAME?")
                          << ErrorCellRefusal(u("G4"), u("#NAME?"), 1, u("计量单位"));
    QTest::newRow("quantity") << 11 << 5 << 8 << u("#NUM!")
                              << ErrorCellRefusal(u("H5"), u("#NUM!"), 2, u("数量"));
    QTest::newRow("amount") << 11 << 4 << 9 << u("#DIV/0!")
                            << ErrorCellRefusal(u("I4"), u("#DIV/0!"), 1, u("不含税金额"));
    QTest::newRow("spare") << 11 << 6 << 11 << u("#N/A")
                           << ErrorCellRefusal(u("K6"), u("#N/A"), 3, u("备用"));
    QTest::newRow("seller") << 21 << 3 << 2 << u("#N/A")
                            << ErrorCellRefusal(u("B3"), u("#N/A"), 2, u("销方名称"));
    QTest::newRow("counterpart") << 31 << 2 << 2 << u("#N/A")
                                 << ErrorCellRefusal(u("B2"), u("#N/A"), 1, u("对方名称"));
    QTest::newRow("summary") << 31 << 5 << 5 << u("#VALUE!")
                             << ErrorCellRefusal(u("E5"), u("#VALUE!"), 4, u("摘要"));
    QTest::newRow("statement date") << 31 << 3 << 1 << u("#N/A")
                                    << ErrorCellRefusal(u("A3"), u("#N/A"), 2, u("日期"));
  }
  // The error cell does not stop the rows from being read, since the counts stay 2 or 4, so the
  // refusal comes from generation itself.
  void errorValues() {
    QFETCH(int, category);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QString fixture = category == 31   ? u("bank_sheet.csv")
                            : category == 21 ? u("purchases_sheet.csv")
                                             : u("sales_sheet.csv");
    const QString path = m_fx->file(u("error.xlsx"));
    QVERIFY(WriteFixtureWithError(fixture, path, row, column, code));
    Booking b = category == 31 ? Bank(path) : category == 21 ? Purchases(path) : Sales(path);
    QCOMPARE(b.rows.size(), category == 21 ? 2 : 4);
    Resolve(b, m_fx->db);
    const QStringList before = State(m_fx->db);
    ScriptedResponder r;
    QVERIFY(!GenerateVouchers(Params(m_fx->db, b)).done);
    QCOMPARE(r.shown(), QStringList{message});
    QCOMPARE(State(m_fx->db), before);
    // Saving the settings alone is refused by the same check first.
    Chart chart;
    QVERIFY(LoadChart(m_fx->db, &chart));
    r.clear();
    // CheckBeforeGenerate called with 2 returns 1 and shows the same single message as the refused
    // run.
    QCOMPARE(CheckBeforeGenerate(2, b.setup, b.rows, chart), 1);
    QCOMPARE(r.shown(), QStringList{message});
  }

  // Purchases row 1 gets 1403, but the rows are cut to one before the final save, so only 1405 is
  // stored.
  void settingsRoundTrip() {
    ScriptedResponder r;
    Booking b = Purchases(m_purchases);
    b.rows[1].account = u("1403");
    b.setup.genMode = 3;
    b.setup.group1 = u("销方名称");
    b.setup.group2 = u("开票日期");
    b.setup.entryTemplate = u("{{备用(4)}}购{{商品名称}}");
    b.goods[0].itemName = u("A4打印纸");
    b.goods[0].itemId = 77;
    b.goods[0].factor = u("0.5");
    Items items;
    QVERIFY(LoadItems(m_fx->db, &items));
    QVERIFY(SaveSettings(m_fx->db, b.setup, b.rows, b.counterparts, b.goods, items));
    // Another category's staged rows stay when this one saves again.
    Booking bank = Bank(m_bank);
    QVERIFY(LoadItems(m_fx->db, &items));
    QVERIFY(SaveSettings(m_fx->db, bank.setup, bank.rows, bank.counterparts, bank.goods, items));
    b.rows = b.rows.mid(0, 1);
    QVERIFY(SaveSettings(m_fx->db, b.setup, b.rows, b.counterparts, b.goods, items));
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(Count(m_fx->db, u("import_row2kmGL where LB = 21")), 1);
    QCOMPARE(Count(m_fx->db, u("import_row2kmGL where LB = 31")), 4);

    Stored s;
    QVERIFY(LoadSettings(m_fx->db, 21, &s));
    QVERIFY(s.found);
    QCOMPARE(s.headerRow, 1);
    QCOMPARE(s.genMode, 3);
    QCOMPARE(s.group1, u("销方名称"));
    QCOMPARE(s.group2, u("开票日期"));
    QCOMPARE(s.entryTemplate, u("{{备用(4)}}购{{商品名称}}"));
    QCOMPARE(s.slots.value(u("LB2x_JF_JX")).code, u("2221001001"));
    QCOMPARE(s.slots.value(u("LB2x_DF_YF")).sx, 7);
    QCOMPARE(s.rowAccounts.size(), 1);
    QCOMPARE(s.rowAccounts.at(0).code, u("1405"));
    QStringList mapped;
    // Each stored mapping reads back as caption=column followed by title, in field order.
    for (const Mapping& m : s.mapping)
      mapped << m.caption + QLatin1Char('=') + QString::number(m.column) + m.title;
    QCOMPARE(mapped, (QStringList{u("开票日期=1开票日期"), u("销方名称=2销方名称"), u("不含税金额=3金额"),
                                  u("税额=4税额"), u("商品名称=5货物名称"), u("规格=6规格"),
                                  u("计量单位=7单位"), u("数量=8数量")}));
    // The unmapped spare field stays unmapped; a field unmapped later is reset.
    b.setup.mapping[5].column = 0;
    b.setup.mapping[5].title.clear();
    QVERIFY(SaveSettings(m_fx->db, b.setup, b.rows, b.counterparts, b.goods, items));
    QCOMPARE(Rows(m_fx->db,
                  u("select xls_colno, db_fld from import_col2fldGL where LB = 21 and db_fldmc = '规格'")),
             QStringList{u("0|")});
    // Goods pairings carry no category: a sales import finds this one.
    Booking sales = Sales(m_sales);
    // No settings are stored for 11, so found stays false. The goods pairing saved from the
    // purchases booking is still applied by its spec, with item name, id and factor.
    Stored forSales;
    QVERIFY(LoadSettings(m_fx->db, 11, &forSales));
    QVERIFY(!forSales.found);
    QList<Pairing> goods = sales.goods;
    ApplyStoredPairings(goods, forSales);
    const auto paper =
        std::find_if(goods.cbegin(), goods.cend(), [](const Pairing& p) { return p.spec == u("A4*70g"); });
    QVERIFY(paper != goods.cend());
    QCOMPARE(paper->itemName, u("A4打印纸"));
    QCOMPARE(paper->itemId, 77);
    QCOMPARE(paper->factor, u("0.5"));
    // Stored rows give back their accounts by date and counterpart.
    Booking fresh = Purchases(m_purchases);
    for (Row& row : fresh.rows) row.account.clear();
    Chart chart;
    QVERIFY(LoadChart(m_fx->db, &chart));
    Stored again;
    QVERIFY(LoadSettings(m_fx->db, 21, &again));
    // The first row gets back 1405 together with its chart name. The second stays empty because
    // the last save kept only one row.
    ApplyStoredAccounts(fresh.rows, again, chart);
    QCOMPARE(fresh.rows.at(0).account, u("1405"));
    QCOMPARE(fresh.rows.at(0).accountName, u("库存商品"));
    QVERIFY(fresh.rows.at(1).account.isEmpty());
  }

  void pairedGoodsWithFactor() {
    // The paired goods item is under 3 with unit 包, and the seller is under 7.
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx, dwmc) values (3, 'A4打印纸', 0, '包')")));
    QVERIFY(ExecSql(m_fx->db, u("insert into fzkmGL (bh, mc, sx) values (7, '纸业公司', 0)")));
    ScriptedResponder r;
    Booking b = Purchases(m_purchases);
    Resolve(b, m_fx->db);
    const QStringList paper = Rows(m_fx->db, u("select id from fzkmGL where mc = 'A4打印纸'"));
    const QStringList seller = Rows(m_fx->db, u("select id from fzkmGL where mc = '纸业公司'"));
    b.goods[0].itemName = u("A4打印纸");
    b.goods[0].itemId = paper.value(0).toLongLong();
    b.goods[0].factor = u("5");  // a box holds five packs
    b.counterparts[0].itemName = u("纸业公司");
    b.counterparts[0].itemId = seller.value(0).toLongLong();
    QVERIFY2(GenerateVouchers(Params(m_fx->db, b)).done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(
        Rows(m_fx->db,
             u("select p.XhinPzh, f.mc, p.jfSL, p.jfDJ, p.jfJE, p.dfJE from pzGL p left join fzkmGL f on "
               "f.id = p.fzdm1 where p.XhinPzh in (1, 4) order by p.XhinPzh")),
        (QStringList{u("1|A4打印纸|80|10|800|0"), u("4|纸业公司|0|0|0|904")}));
    QCOMPARE(
        Rows(m_fx->db, u("select xls_SL_multiply, fzkmmc, parse_mc from import_fz_1to1GL where fzBH = 3")),
        QStringList{u("5|A4打印纸|打印纸_A4x70g")});
    // A paired item deleted since is refused, not booked without an item.
    QVERIFY(ExecSql(m_fx->db, u("delete from fzkmGL where mc = 'A4打印纸'")));
    r.clear();
    QVERIFY(!GenerateVouchers(Params(m_fx->db, b, true)).done);
    QCOMPARE(r.last(), u("[第三步]中 [*纸制品*打印纸] 对应的辅助科目已不存在，请重新配对！"));
  }

  void centsPerRow() {
    // Each row rounds to the cent before any sum: split lines and the total
    // line agree, and the voucher balances.
    ScriptedResponder r;
    Booking b = Sales(m_sales);
    // Traced: 100.005 rounds to 100.01 and 0.004 to 0, while 200.004 rounds to 200.00 and 0.005 to
    // 0.01. The receivable lines are therefore 100.01 and 200.01, revenue is 300.01 and tax is
    // 0.01. Both sides total 300.02. genMode 1 with no group column puts both rows in one voucher.
    b.rows = b.rows.mid(0, 2);
    b.rows[0].values[u("je1")] = u("100.005");
    b.rows[0].values[u("je2")] = u("0.004");
    b.rows[1].values[u("je1")] = u("200.004");
    b.rows[1].values[u("je2")] = u("0.005");
    b.setup.genMode = 1;
    b.setup.group1.clear();
    Resolve(b, m_fx->db);
    QVERIFY2(GenerateVouchers(Params(m_fx->db, b)).done, qPrintable(r.shown().join(u(" | "))));
    QCOMPARE(
        Rows(m_fx->db, u("select kjdm, jfJE, dfJE from pzGL order by XhinPzh")),
        (QStringList{u("1122|100.01|0"), u("1122|200.01|0"), u("5001|0|300.01"), u("2221001007|0|0.01")}));
  }
};

QTEST_MAIN(TstImportXlsRun)
#include "tst_importxls_run.moc"
