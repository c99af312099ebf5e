// The multi-year look-up's rows worked out in the program from one read of
// the lines are the rows of the ledger queries stepped year by year, text
// for text, on fixture sets: every account of a year, each level-1 account,
// each leaf, each leaf with each of its items, whole years, a span of
// months and spans across years.

#include <QTest>

#include "analysis/LookupRows.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/analysis/AnalysisFixture.h"

namespace {

struct LookUp {
  int type = 1;
  QString from, to;
  qint64 item = -1;
  QList<AllMxzYear> years;
  QString what() const {
    QString span;
    for (const AllMxzYear& y : years)
      span += QStringLiteral(" %1:%2-%3").arg(y.year).arg(y.firstMonth).arg(y.lastMonth);
    return QStringLiteral("type %1, %2..%3, item %4,%5").arg(type).arg(from, to).arg(item).arg(span);
  }
};

// The first row where the two differ, or empty.
QString FirstDifference(const QList<QStringList>& built, const QList<QStringList>& queried) {
  for (qsizetype i = 0; i < std::max(built.size(), queried.size()); ++i) {
    const QString b = built.value(i).join(QLatin1Char('|')), q = queried.value(i).join(QLatin1Char('|'));
    if (b != q) return QStringLiteral("row %1\n built:   %2\n queried: %3").arg(i + 1).arg(b, q);
  }
  return {};
}

}  // namespace

class TstAnalysisRowsLookUp : public TemplateSetTest {
  Q_OBJECT

  QHash<QString, QString> m_accounts, m_level1, m_items;

  QList<QStringList> queried(const LookUp& l) {
    QList<QStringList> texts;
    for (const AllMxzYear& y : l.years)
      if (!StreamAllMxzTexts(db(), AllMxzSql(l.type, y, l.item), {l.from, l.to, QString::number(y.year)},
                             l.type, texts, l.type == 0 ? &m_level1 : &m_accounts, &m_items))
        texts << QStringList{QStringLiteral("failed")};
    return texts;
  }
  QList<QStringList> built(const LookUp& l) {
    QList<QStringList> texts;
    if (!BuildAllMxzTexts(db(), l.type, l.from, l.to, l.item, l.years, texts,
                          l.type == 0 ? &m_level1 : &m_accounts, &m_items))
      texts << QStringList{QStringLiteral("failed")};
    return texts;
  }

 private Q_SLOTS:
  void cleanup() { dropSet(); }

  void sameRowsAsTheLedgerQueries_data() {
    QTest::addColumn<QStringList>("fixtures");
    // Started in April, items of several classes, quantities, a receivable
    // whose leaves have different sides.
    QTest::newRow("the books' set") << QStringList{"ledgerbooks.sql"};
    QTest::newRow("two years, texts in one voucher, a line without text")
        << QStringList{"../analysis/lookup/lookupyears.sql"};
    QTest::newRow("printed books") << QStringList{"chart.sql", "bookprint.sql"};
    QTest::newRow("drill-down set") << QStringList{"chart.sql", "budget.sql", "drilldown.sql"};
    QTest::newRow("fixed assets") << QStringList{"gdzc.sql"};
    QTest::newRow("vouchers of two years, no openings") << QStringList{"vouchers.sql"};
  }
  void sameRowsAsTheLedgerQueries() {
    QFETCH(QStringList, fixtures);
    QVERIFY(makeSet(fixtures));
    m_accounts.clear();
    m_level1.clear();
    m_items.clear();
    QStringList level1, leaves;
    for (const QString& r : QueryRows(db(), QStringLiteral("select dm, mc, jc, mj from kjkmGL order by dm"),
                                      Columns("dm mc jc mj"))) {
      const QStringList f = r.split(QLatin1Char('|'));
      m_accounts.insert(f[0], f[1]);
      if (f[2] == QLatin1String("1")) {
        level1 << f[0];
        m_level1.insert(f[0], f[1]);
      }
      if (f[3] == QLatin1String("True") || f[3] == QLatin1String("-1")) leaves << f[0];
    }
    for (const QString& r : QueryRows(db(), QStringLiteral("select id, mc from fzkmGL"), Columns("id mc")))
      m_items.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
    QList<int> years;
    for (const QString& r : QueryRows(
             db(), QStringLiteral("select distinct [year] from pzGL union select distinct [year] from yeGL"),
             Columns("year")))
      years << r.toInt();
    std::sort(years.begin(), years.end());
    QVERIFY(!years.isEmpty());
    const int first = years.first(), last = years.last();

    QList<LookUp> cases;
    for (int type = 0; type <= 2; ++type) {
      // Every account, each year, whole and from May to June.
      for (int y : years) {
        cases << LookUp{type, QStringLiteral("0"), QStringLiteral("z"), -1, AllMxzYears(y, 1, y, 12)};
        cases << LookUp{type, QStringLiteral("0"), QStringLiteral("z"), -1, AllMxzYears(y, 5, y, 6)};
      }
    }
    // One account over the span from March of the first year, and the year before.
    const QList<AllMxzYear> span = AllMxzYears(first - 1, 3, last, 12);
    for (const QString& code : level1) cases << LookUp{0, code, code + QLatin1Char('z'), -1, span};
    for (const QString& code : leaves) {
      cases << LookUp{1, code, code, -1, span};
      cases << LookUp{2, code, code, 0, span};
      for (const QString& item :
           QueryRows(db(),
                     QStringLiteral("select distinct fzdm1 from pzGL where kjdm = '%1' union "
                                    "select distinct fzdm1 from yeGL where kjdm = '%1'")
                         .arg(code),
                     Columns("fzdm1")))
        if (item != QLatin1String("0")) cases << LookUp{2, code, code, item.toLongLong(), span};
    }
    int rows = 0;
    for (const LookUp& l : cases) {
      const QList<QStringList> q = queried(l), b = built(l);
      QVERIFY2(b == q, qPrintable(l.what() + QLatin1Char('\n') + FirstDifference(b, q)));
      rows += int(q.size());
    }
    QVERIFY(rows > 0);
  }

  // Cash in April of the books' set (started then): names filled in, rows
  // numbered on from the rows already there.
  void rowsFollowTheRowsBefore() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QHash<QString, QString> names{{QStringLiteral("1001"), QStringLiteral("库存现金")}};
    QList<QStringList> texts{QStringList{QStringLiteral("earlier")}};
    QVERIFY(BuildAllMxzTexts(db(), 1, QStringLiteral("1001"), QStringLiteral("1001"), -1,
                             AllMxzYears(2025, 4, 2025, 4), texts, &names));
    QCOMPARE(texts.size(), 6);  // the opening, two lines, the month's and the year's totals
    QCOMPARE(texts[1].mid(0, 3), (QStringList{"2", "1001", "库存现金"}));
    QCOMPARE(texts[1][9], QStringLiteral("上月结转"));
    QCOMPARE(texts[1][12], QStringLiteral("1200"));
    QCOMPARE(texts[2][12], QStringLiteral("1700"));
    QCOMPARE(texts[3][11], QStringLiteral("75.5"));
    QCOMPARE(texts[3][12], QStringLiteral("1624.5"));
    QCOMPARE(texts[4][9], QStringLiteral("月    计"));
    QCOMPARE(texts[4][12], QString());
    QCOMPARE(texts[5][9], QStringLiteral("累    计"));
    QCOMPARE(texts[5][10], QStringLiteral("800"));
    QCOMPARE(texts[5][11], QStringLiteral("175.5"));
    QCOMPARE(texts[5][0], QStringLiteral("6"));
  }

  // A set whose file cannot be read adds nothing and says why.
  void failureSaysSo() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    m_set->responder().clear();
    QList<QStringList> texts{QStringList{QStringLiteral("earlier")}};
    QVERIFY(!BuildAllMxzTexts(QStringLiteral("noSuchSet.mdb"), 1, QStringLiteral("0"), QStringLiteral("z"),
                              -1, AllMxzYears(2025, 1, 2025, 12), texts));
    QCOMPARE(texts.size(), 1);
    QVERIFY(!m_set->responder().shown().isEmpty());
  }
};

QTEST_MAIN(TstAnalysisRowsLookUp)
#include "tst_analysisrows_lookup.moc"
