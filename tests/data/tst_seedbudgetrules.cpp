// Checks the template rules of the budget lines (data/seed/pz2pz*.csv): every
// rule is whole, its sides are valid, and every account it names exists in the
// chart of each system it applies to, the budget accounts as budget leaves, so
// a new government-rules set never gets a rule that books on a missing code.
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

#include "SeedCsv.h"

namespace {

using seedcsv::namesSource;
using seedcsv::readCsv;
using seedcsv::Table;

const QString kSeedDir = QStringLiteral(LEDGERLY_SEED_DIR);

struct Account {
  int lb = 0;
  bool leaf = false;
};

// The chart of one system by code; empty when the file is missing or bad.
QHash<QString, Account> chartOf(int zdbh) {
  const Table t = readCsv(kSeedDir + QStringLiteral("/kjkm/%1.csv").arg(zdbh));
  QHash<QString, Account> out;
  if (!t.error.isEmpty()) return out;
  const int dm = t.header.indexOf(QStringLiteral("dm")), lb = t.header.indexOf(QStringLiteral("lb")),
            mj = t.header.indexOf(QStringLiteral("mj"));
  for (const QStringList& r : t.rows) out.insert(r[dm], Account{r[lb].toInt(), r[mj] == QLatin1String("1")});
  return out;
}

}  // namespace

class TstSeedBudgetRules : public QObject {
  Q_OBJECT

  Table m_heads, m_lines;
  QList<int> m_government;  // the systems of type 1

 private Q_SLOTS:
  void initTestCase() {
    m_heads = readCsv(kSeedDir + QStringLiteral("/pz2pzMcGL0.csv"));
    m_lines = readCsv(kSeedDir + QStringLiteral("/pz2pzDyGL0.csv"));
    QVERIFY2(m_heads.error.isEmpty(), qPrintable(m_heads.error));
    QVERIFY2(m_lines.error.isEmpty(), qPrintable(m_lines.error));
    const Table systems = readCsv(kSeedDir + QStringLiteral("/zdGL0.csv"));
    QVERIFY2(systems.error.isEmpty(), qPrintable(systems.error));
    const int zdbh = systems.header.indexOf(QStringLiteral("zdbh")),
              type = systems.header.indexOf(QStringLiteral("zdLX"));
    for (const QStringList& r : systems.rows)
      if (r[type] == QLatin1String("1")) m_government << r[zdbh].toInt();
    QVERIFY(!m_government.isEmpty());
  }

  void namesSources() {
    QVERIFY(namesSource(kSeedDir + QStringLiteral("/pz2pzMcGL0.csv")));
    QVERIFY(namesSource(kSeedDir + QStringLiteral("/pz2pzDyGL0.csv")));
    QCOMPARE(m_heads.header, (QStringList{"zdbh", "bh", "xh", "addMode", "pause", "zy0", "zy_yes1"}));
    QCOMPARE(m_lines.header, (QStringList{"zdbh", "bh", "xh", "jd", "kjdm", "jd2", "kjdm2", "je2Calc"}));
  }

  // Rules are numbered uniquely with unique names, active and from the templates.
  void heads() {
    QSet<QString> numbers, names;
    for (const QStringList& r : m_heads.rows) {
      const QString at = r[1] + QLatin1Char(' ') + r[5];
      QVERIFY2(r[0] == QLatin1String("0") || m_government.contains(r[0].toInt()), qPrintable(at));
      QVERIFY2(r[1].toInt() > 0 && !numbers.contains(r[0] + QLatin1Char('/') + r[1]), qPrintable(at));
      QVERIFY2(!r[5].trimmed().isEmpty() && r[5].size() <= 120 && !names.contains(r[0] + r[5]),
               qPrintable(at));
      QVERIFY2(r[3] == QLatin1String("0") && r[4] == QLatin1String("0"), qPrintable(at));
      QVERIFY2(r[6].size() <= 10, qPrintable(at));
      numbers << r[0] + QLatin1Char('/') + r[1];
      names << r[0] + r[5];
    }
  }

  // Each rule's lines run 1..n, name a financial account on a valid side,
  // and give at least one debit and one credit budget line, filled from the
  // top, each with an amount source (a line without one is written with a
  // zero amount); every code exists in the chart of each system the rule
  // applies to.
  void lines() {
    QHash<QString, QList<QStringList>> byRule;
    for (const QStringList& r : m_lines.rows) byRule[r[0] + QLatin1Char('/') + r[1]] << r;
    const QSet<QString> sides{QStringLiteral("借"), QStringLiteral("贷"), QStringLiteral("借或贷")};
    for (const QStringList& h : m_heads.rows) {
      const QString key = h[0] + QLatin1Char('/') + h[1];
      const QString at = key + QLatin1Char(' ') + h[5];
      const QList<QStringList> lines = byRule.take(key);
      QVERIFY2(lines.size() >= 2, qPrintable(at));
      const QList<int> systems = h[0] == QLatin1String("0") ? m_government : QList<int>{h[0].toInt()};
      bool debit = false, credit = false, gap = false;
      for (int i = 0; i < lines.size(); ++i) {
        const QStringList& l = lines[i];
        QVERIFY2(l[2].toInt() == i + 1, qPrintable(at));
        QVERIFY2(sides.contains(l[3]) && !l[4].isEmpty(), qPrintable(at));
        if (l[6].isEmpty()) {
          gap = true;
          QVERIFY2(l[5].isEmpty() && l[7].isEmpty(), qPrintable(at));
          continue;
        }
        QVERIFY2(!gap, qPrintable(at));
        QVERIFY2(l[5] == QStringLiteral("借") || l[5] == QStringLiteral("贷"), qPrintable(at));
        QVERIFY2(!l[7].trimmed().isEmpty(),
                 qPrintable(at + QStringLiteral(" line %1 has no amount source").arg(i + 1)));
        (l[5] == QStringLiteral("借") ? debit : credit) = true;
        for (int zdbh : systems) {
          const QHash<QString, Account> chart = chartOf(zdbh);
          QVERIFY2(!chart.isEmpty(), qPrintable(QStringLiteral("no chart for system %1").arg(zdbh)));
          const QString where = at + QStringLiteral(" system %1 line %2").arg(zdbh).arg(i + 1);
          QVERIFY2(chart.contains(l[4]) && chart[l[4]].lb <= 5,
                   qPrintable(where + QStringLiteral(" kjdm ") + l[4]));
          QVERIFY2(chart.contains(l[6]) && chart[l[6]].lb > 6 && chart[l[6]].leaf,
                   qPrintable(where + QStringLiteral(" kjdm2 ") + l[6]));
          for (const QString& source : l[7].split(QLatin1Char(','), Qt::SkipEmptyParts))
            QVERIFY2(chart.contains(source.trimmed()),
                     qPrintable(where + QStringLiteral(" je2Calc ") + source));
        }
      }
      QVERIFY2(debit && credit, qPrintable(at));
    }
    QVERIFY2(byRule.isEmpty(),
             qPrintable(QStringLiteral("lines without a rule: ") + byRule.keys().join(u' ')));
  }
};

QTEST_MAIN(TstSeedBudgetRules)
#include "tst_seedbudgetrules.moc"
