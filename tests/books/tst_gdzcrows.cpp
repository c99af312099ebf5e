// The fixed-asset inventory and ledger rows on tests/fixtures/accountsets/
// gdzc.sql, against the hand-worked files of tests/fixtures/books/: the two
// views of June 2025, each asset's figures against the asset settings'
// query and the totals against the trial balance, the year's depreciation of
// an earlier month, the assets left out without zero values, and the ledger
// of the two same-named printers and of the sold copier.

#include <QHash>
#include <cmath>

#include "books/GdzcRows.h"
#include "foundation/MyDBUtils.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"

class TstGdzcRows : public TemplateSetTest {
  Q_OBJECT

  struct Loaded {
    QList<GdzcAsset> assets;
    QList<GdzcCategory> categories;
    QHash<qint64, qint64> month, year;
  };

  Loaded load(int year, int month, bool showZero) {
    Loaded out;
    const QString y = QString::number(year), m = QString::number(month);
    DbQuery q;
    if (!OpenQuery(q, db(), GdzcAssetSql(GdzcView::Detail, showZero), false, "0", "z", y, m)) return out;
    out.assets = ReadGdzcAssets(*q);
    if (!OpenQuery(q, db(), GdzcAssetSql(GdzcView::Category, true), false, "0", "z", y, m, true)) return out;
    out.categories = ReadGdzcCategories(*q);
    if (!OpenQuery(q, db(), GdzcMonthDepreciationSql(year, month), false, {}, {}, {}, {}, true)) return out;
    out.month = ReadDepreciationByItem(*q);
    if (!OpenQuery(q, db(), GdzcYearDepreciationSql(year, month), false, {}, {}, {}, {}, true)) return out;
    out.year = ReadDepreciationByItem(*q);
    CloseQuery(q, true);
    return out;
  }

  static QStringList csv(const QStringList& titles, const QList<QStringList>& rows) {
    QStringList out{titles.join(QLatin1Char(','))};
    for (const QStringList& r : rows) out << r.join(QLatin1Char(','));
    return out;
  }

  QList<GdzcLedgerRow> ledgerRows() {
    DbQuery q;
    QList<GdzcLedgerRow> rows;
    if (OpenQuery(q, db(), GdzcLedgerSql(1, 12), false, "160101", "1602z", "2025"))
      rows = ReadGdzcLedgerRows(*q);
    CloseQuery(q, true);
    return rows;
  }

  static qint64 cents(const QString& t) { return std::llround(t.toDouble() * 100); }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(makeSet({"gdzc.sql"})); }
  void cleanupTestCase() { dropSet(); }

  void detailAndCategoryViews() {
    const Loaded l = load(2025, 6, true);
    QStringList titles = GdzcDetailTitles();
    titles[12] = GdzcMonthTitle(2025, 6);
    titles[13] = GdzcYearTitle(2025, 6);
    const GdzcTable detail = GdzcDetailTable(l.assets, l.month, l.year);
    QCOMPARE(csv(titles, detail.rows), ExpectedLedger("gdzc_mx_2025_6.csv"));
    // Each row carries its own asset: the two printers keep their ids.
    QCOMPARE(detail.ids, (QList<qint64>{0, 21, 22, 25, 24, 23}));

    QStringList catTitles = GdzcCategoryTitles();
    catTitles[6] = GdzcYearTitle(2025, 6);
    QCOMPARE(csv(catTitles, GdzcCategoryTable(l.categories, l.assets, l.year).rows),
             ExpectedLedger("gdzc_lb_2025_6.csv"));
  }

  // The figures of the asset settings (gdzc_pcb) and of the trial balance.
  void agreesWithSettingsAndTrialBalance() {
    const Loaded l = load(2025, 6, true);
    const QStringList pcb = QueryRows(db(), QStringLiteral("select * from gdzc_pcb"),
                                      Columns("id gdzcJE ljzjJE netValue"), {"2025", "6", "0"});
    QHash<qint64, QStringList> settings;
    for (const QString& r : pcb) settings.insert(r.section('|', 0, 0).toLongLong(), r.split('|'));
    for (const GdzcAsset& a : l.assets) {
      if (!settings.contains(a.id)) {
        // The sold copier has nothing left, so the settings leave it out.
        QCOMPARE(a.id, qint64(24));
        QCOMPARE(std::llround(a.jeYE * 100) + std::llround(a.jeYE13 * 100), qint64(0));
        continue;
      }
      const QStringList s = settings.value(a.id);
      QCOMPARE(std::llround(a.jeYE * 100), cents(s[1]));
      QCOMPARE(std::llround(a.jeYE13 * 100), cents(s[2]));
      QCOMPARE(std::llround(a.jeYE_netV * 100), cents(s[3]));
    }
    const GdzcTable cat = GdzcCategoryTable(l.categories, l.assets, l.year);
    const QStringList tb = QueryRows(db(), QStringLiteral("select * from JDY_YM_Kmmx1 order by kjdm"),
                                     Columns("kjdm YE dfLJ"), {"0", "z", "2025", "6"});
    QHash<QString, QStringList> trial;
    for (const QString& r : tb) trial.insert(r.section('|', 0, 0), r.split('|'));
    QCOMPARE(cents(cat.rows[1][3]), cents(trial.value("160101").value(1)));
    QCOMPARE(cents(cat.rows[2][3]), cents(trial.value("160102").value(1)));
    QCOMPARE(cents(cat.rows[0][4]), cents(trial.value("1602").value(1)));
    // The year's depreciation: the credits of 1602 since January, those
    // before the set's start included.
    QCOMPARE(cents(cat.rows[0][6]), cents(trial.value("1602").value(2)));
  }

  void yearDepreciationStopsAtTheMonth_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("monthCol");  // by asset: 21, 22, 25, 24, 23
    QTest::addColumn<QStringList>("yearCol");
    QTest::newRow("May") << 5 << QStringList{"50", "", "", "100", ""}
                         << QStringList{"250", "0", "0", "500", "0"};
    // Before the set's start only the year's opening figures are known.
    QTest::newRow("March, before the start")
        << 3 << QStringList{"", "", "", "", ""} << QStringList{"0", "", "", "0", "0"};
  }
  void yearDepreciationStopsAtTheMonth() {
    QFETCH(int, month);
    QFETCH(QStringList, monthCol);
    QFETCH(QStringList, yearCol);
    const Loaded l = load(2025, month, true);
    const GdzcTable t = GdzcDetailTable(l.assets, l.month, l.year);
    QStringList m, y;
    for (qint64 id : {21, 22, 25, 24, 23}) {
      const int i = int(t.ids.indexOf(id));
      m << (i < 0 ? QString() : t.rows[i][12]);
      y << (i < 0 ? QString() : t.rows[i][13]);
    }
    QCOMPARE(m, monthCol);
    QCOMPARE(y, yearCol);
  }

  // Without zero values the sold copier goes; the computer, which has no
  // depreciation row, stays with its cost as net value.
  void zeroValuesLeftOut() {
    const Loaded l = load(2025, 6, false);
    QList<qint64> ids;
    for (const GdzcAsset& a : l.assets) ids << a.id;
    QCOMPARE(ids, (QList<qint64>{21, 22, 25, 23}));
    const GdzcTable t = GdzcDetailTable(l.assets, l.month, l.year);
    QCOMPARE(t.rows[3].mid(7, 3), (QStringList{"5000", "0", "5000"}));
  }

  // An asset depreciated on two accounts keeps one row: its depreciation
  // rows add up and its cost is counted once.
  void depreciationOnTwoAccounts() {
    QVERIFY(ExecSqlBatch(
        db(),
        {"INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES ('1603', '累计折旧二', 1, -1, 0, 1, 13)",
         "INSERT INTO yeGL ([year], [month], kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2025, 4, '1603', 21, "
         "13, 100, 100)"},
        {}, {}));
    const Loaded l = load(2025, 6, true);
    QVERIFY(ExecSqlBatch(db(), {"DELETE FROM yeGL WHERE kjdm='1603'", "DELETE FROM kjkmGL WHERE dm='1603'"},
                         {}, {}));
    const GdzcTable t = GdzcDetailTable(l.assets, l.month, l.year);
    QCOMPARE(t.ids.count(21), 1);
    const int row = int(t.ids.indexOf(21));
    QCOMPARE(t.rows[row].mid(7, 3), (QStringList{"3000", "1000", "2000"}));
    QCOMPARE(t.rows[0].mid(7, 3), (QStringList{"110400", "96080", "14320"}));
  }

  void singleAssetHasNoTotalRow() {
    const Loaded l = load(2025, 6, true);
    const GdzcTable t = GdzcDetailTable(l.assets.mid(0, 1), l.month, l.year);
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(t.rows[0][3], QStringLiteral("打印机"));
    QCOMPARE(t.rows[0][12], QStringLiteral("50"));
    QCOMPARE(GdzcCategoryTable(l.categories.mid(0, 1), l.assets, l.year).rows.size(), 2);
  }

  void ledgerOfEachAsset_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("file");
    QTest::newRow("printer of class 13") << qint64(21) << "gdzc_ledger_21.csv";
    QTest::newRow("printer of class 14") << qint64(22) << "gdzc_ledger_22.csv";
    QTest::newRow("sold copier") << qint64(24) << "gdzc_ledger_24.csv";
  }
  void ledgerOfEachAsset() {
    QFETCH(qint64, id);
    QFETCH(QString, file);
    const QList<QStringList> grid = GdzcLedgerGrid(GdzcLedgerRowsOf(ledgerRows(), id));
    QStringList got{ExpectedLedger(file).value(0)};
    for (const QStringList& r : grid) got << r.mid(0, 16).join(QLatin1Char(','));
    QCOMPARE(got, ExpectedLedger(file));
    // The ledger ends on the inventory's net value.
    const Loaded l = load(2025, 6, true);
    for (const GdzcAsset& a : l.assets)
      if (a.id == id) QCOMPARE(cents(grid.last()[15]), std::llround(a.jeYE_netV * 100));
  }

  void ledgerTitles() {
    const QList<QStringList> t = GdzcLedgerTitles();
    QCOMPARE(t[0].mid(9, 7), (QStringList{"", "原值", "", "", "折旧", "", "净值"}));
    QCOMPARE(t[1].mid(9, 6), (QStringList{"借方", "贷方", "余额", "借方", "贷方", "余额"}));
  }

  void exportNames() {
    QCOMPARE(GdzcInventoryExportName(" 测试账套 ", GdzcView::Detail, "2025", "05"),
             QStringLiteral("测试账套_固定资产盘存表（明细）_2025_05.xlsx"));
    QCOMPARE(GdzcInventoryExportName("测试账套", GdzcView::CategoryDetail, "2025", "5"),
             QStringLiteral("测试账套_固定资产盘存表（类别加明细）_2025_5.xlsx"));
    QCOMPARE(GdzcLedgerExportName("测试账套", "2025"), QStringLiteral("测试账套_2025年_固定资产明细账.xlsx"));
  }
};

QTEST_MAIN(TstGdzcRows)
#include "tst_gdzcrows.moc"
