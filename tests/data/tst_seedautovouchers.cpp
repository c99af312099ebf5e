// Checks the template automatic-voucher definitions (data/seed/pzauto*_0.csv)
// against the charts they book on: every account a definition names exists
// and is a leaf of its system's chart, codes fit the coding rule, each class
// has what its generator reads, the carry-forwards take every income and
// expense leaf of a system with lines that come out positive, and a set made
// from systems 51 and 1 receives the definitions.
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "tests/data/SeedCsv.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

using seedcsv::namesSource;
using seedcsv::readCsv;
using seedcsv::Table;

const QString kSeedDir = QStringLiteral(LEDGERLY_SEED_DIR);

struct Account {
  int lb = 0;
  int fx = 0;
  int sx = 0;
  bool leaf = false;
};

struct System {
  QString kjgs;
  QHash<QString, Account> chart;  // empty: the system has no chart file
};

// A seed table read into rows keyed by column name.
struct Rows {
  QList<QHash<QString, QString>> rows;
  QStringList header;
  QString error;
};

Rows readRows(const QString& file) {
  const Table t = readCsv(kSeedDir + QLatin1Char('/') + file);
  Rows out;
  out.header = t.header;
  out.error = t.error;
  for (const QStringList& r : t.rows) {
    QHash<QString, QString> row;
    for (int i = 0; i < t.header.size(); ++i) row.insert(t.header[i], r.value(i));
    out.rows << row;
  }
  return out;
}

// The column names of a table as data/db/cwFrm.sql creates it.
QStringList tableColumns(const QString& table) {
  QFile f(kSeedDir + QStringLiteral("/../db/cwFrm.sql"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString sql = QString::fromUtf8(f.readAll());
  const qsizetype at = sql.indexOf(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ("));
  if (at < 0) return {};
  const qsizetype open = sql.indexOf(QLatin1Char('('), at), close = sql.indexOf(QStringLiteral(");"), at);
  QStringList names;
  for (const QString& line : sql.mid(open + 1, close - open - 1).split(QLatin1Char('\n'))) {
    const QString name = line.trimmed().section(QLatin1Char(' '), 0, 0);
    if (!name.isEmpty()) names << name;
  }
  return names;
}

// Whether a code's length is the length of some level of the coding rule.
bool fitsRule(const QString& code, const QString& kjgs) {
  int length = 0;
  for (const QChar c : kjgs) {
    length += c.digitValue();
    if (code.size() == length) return true;
  }
  return false;
}

int count(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return -1;
  const int n = int(q->fieldByName(QStringLiteral("n")).asInteger());
  CloseQuery(q, true);
  return n;
}

// The rows of a statement, each as the named columns' texts joined by "|".
QStringList queryRows(const QString& db, const QString& sql, const QStringList& columns) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return {QStringLiteral("error")};
  QStringList out;
  for (q->first(); !q->eof(); q->next()) {
    QStringList row;
    for (const QString& c : columns) row << q->fieldByName(c).asString();
    out << row.join(QLatin1Char('|'));
  }
  CloseQuery(q, true);
  return out;
}

}  // namespace

class TstSeedAutoVouchers : public QObject {
  Q_OBJECT

  Rows m_heads, m_lines, m_taxes;
  QHash<int, System> m_systems;                     // every system of the catalogue
  QHash<QString, QHash<QString, QString>> m_byKey;  // heads by "zdbh/bh"

  static QString key(const QHash<QString, QString>& r) {
    return r[QStringLiteral("zdbh")] + u'/' + r[QStringLiteral("bh")];
  }

 private Q_SLOTS:
  void initTestCase() {
    m_heads = readRows(QStringLiteral("pzautoMcGL2_0.csv"));
    m_lines = readRows(QStringLiteral("pzautoDyGL2_0.csv"));
    m_taxes = readRows(QStringLiteral("pzautoMcGL2_1_0.csv"));
    for (const Rows* t : {&m_heads, &m_lines, &m_taxes}) QVERIFY2(t->error.isEmpty(), qPrintable(t->error));
    const Table catalogue = readCsv(kSeedDir + QStringLiteral("/zdGL0.csv"));
    QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
    const int zdbh = catalogue.header.indexOf(QStringLiteral("zdbh")),
              kjgs = catalogue.header.indexOf(QStringLiteral("kjgs"));
    for (const QStringList& r : catalogue.rows) {
      System s;
      s.kjgs = r[kjgs];
      const Table t = readCsv(kSeedDir + QStringLiteral("/kjkm/%1.csv").arg(r[zdbh]));
      if (t.error.isEmpty()) {
        const auto col = [&](const char* n) { return t.header.indexOf(QLatin1String(n)); };
        for (const QStringList& a : t.rows)
          s.chart.insert(a[col("dm")], Account{a[col("lb")].toInt(), a[col("fx")].toInt(),
                                               a[col("sx")].toInt(), a[col("mj")] == QLatin1String("1")});
      }
      m_systems.insert(r[zdbh].toInt(), s);
    }
    for (const auto& h : m_heads.rows) m_byKey.insert(key(h), h);
  }

  // Each file names its source, and its columns are the table's, in order.
  void filesMatchTheirTables_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::newRow("heads") << "pzautoMcGL2_0.csv"
                           << "pzautoMcGL2_0";
    QTest::newRow("lines") << "pzautoDyGL2_0.csv"
                           << "pzautoDyGL2_0";
    QTest::newRow("tax entries") << "pzautoMcGL2_1_0.csv"
                                 << "pzautoMcGL2_1_0";
  }
  void filesMatchTheirTables() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QVERIFY(namesSource(kSeedDir + QLatin1Char('/') + file));
    const QStringList columns = tableColumns(table);
    QVERIFY(!columns.isEmpty());
    QCOMPARE(readRows(file).header, columns);
  }

  // Heads: a known system with a chart, numbered uniquely with unique names,
  // a valid class and timing, and what the class's generator reads.
  void heads() {
    QSet<QString> names;
    QHash<QString, int> perClass;  // "zdbh/LB" -> count
    for (const auto& h : m_heads.rows) {
      const QString at = key(h) + u' ' + h[QStringLiteral("zy0")];
      const int zdbh = h[QStringLiteral("zdbh")].toInt();
      QVERIFY2(m_systems.contains(zdbh) && !m_systems[zdbh].chart.isEmpty(), qPrintable(at));
      const QHash<QString, Account>& chart = m_systems[zdbh].chart;
      const QString zy0 = h[QStringLiteral("zy0")];
      QVERIFY2(h[QStringLiteral("bh")].toInt() > 0 && h[QStringLiteral("xh")].toInt() > 0, qPrintable(at));
      QVERIFY2(!zy0.trimmed().isEmpty() && zy0 == zy0.trimmed() && zy0.size() <= 120, qPrintable(at));
      QVERIFY2(!names.contains(h[QStringLiteral("zdbh")] + u'/' + zy0),
               qPrintable(at + QStringLiteral(" twice")));
      names << h[QStringLiteral("zdbh")] + u'/' + zy0;
      QCOMPARE(h[QStringLiteral("iWhere")], QStringLiteral("0"));
      QVERIFY2(QStringList({"0", "1", "2", "3"}).contains(h[QStringLiteral("iWhen")]), qPrintable(at));
      const QString lb = h[QStringLiteral("LB")];
      QVERIFY2(lb.size() == 1 && lb >= QStringLiteral("0") && lb <= QStringLiteral("6"), qPrintable(at));
      ++perClass[h[QStringLiteral("zdbh")] + u'/' + lb];
      // Sales cost and depreciation start paused: a set that books them by
      // hand is not booked twice.
      if (lb == QLatin1String("1") || lb == QLatin1String("3"))
        QVERIFY2(h[QStringLiteral("iWhen")] == QLatin1String("3"),
                 qPrintable(at + QStringLiteral(" not paused")));
      const auto leaf = [&](const QString& column) {
        const QString code = h[column];
        return chart.contains(code) && chart[code].leaf && fitsRule(code, m_systems[zdbh].kjgs);
      };
      if (lb == QLatin1String("1")) {
        QVERIFY2(leaf(QStringLiteral("km_sp")) && chart[h[QStringLiteral("km_sp")]].sx == 4, qPrintable(at));
        QVERIFY2(leaf(QStringLiteral("km_sr")) && chart[h[QStringLiteral("km_sr")]].lb == 3, qPrintable(at));
        QVERIFY2(leaf(QStringLiteral("km_cb")) &&
                     QList<int>({0, 3, 4}).contains(chart[h[QStringLiteral("km_cb")]].sx),
                 qPrintable(at));
        QVERIFY2(QStringList({"0", "1"}).contains(h[QStringLiteral("km_dj")]), qPrintable(at));
      } else if (lb == QLatin1String("2")) {
        QVERIFY2(leaf(QStringLiteral("toKjdm")),
                 qPrintable(at + QStringLiteral(" toKjdm ") + h[QStringLiteral("toKjdm")]));
        QVERIFY2(QStringList({"0", "1"}).contains(h[QStringLiteral("toKjfx")]), qPrintable(at));
        QVERIFY2(QStringList({"0", "1", "2"}).contains(h[QStringLiteral("toUseYe")]), qPrintable(at));
        QVERIFY2(QStringList({"0", "1", "2"}).contains(h[QStringLiteral("bz")]), qPrintable(at));
        QCOMPARE(h[QStringLiteral("toFzdm1")], QStringLiteral("0"));
      } else if (lb == QLatin1String("3")) {
        bool depreciation = false;
        for (const Account& a : chart) depreciation = depreciation || (a.leaf && a.sx == 13);
        QVERIFY2(depreciation, qPrintable(at + QStringLiteral(": no depreciation account")));
      } else if (lb == QLatin1String("6")) {
        QVERIFY2(h[QStringLiteral("bz")].isEmpty(), qPrintable(at));
      }
    }
    for (auto it = perClass.cbegin(); it != perClass.cend(); ++it)
      if (it.key().endsWith(QLatin1String("/3")) || it.key().endsWith(QLatin1String("/5")))
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" more than once")));
  }

  // Carry-forward lines: each names a leaf of the chart once per definition,
  // never the receiving account, and sits on the side that gives a positive
  // amount for the balances its definition takes; every such definition has
  // lines and no other class has any.
  void carryForwardLines() {
    QHash<QString, QSet<QString>> perHead;
    for (const auto& l : m_lines.rows) {
      const QString k = key(l), code = l[QStringLiteral("fromKjdm")];
      const QString at = k + QStringLiteral(" line ") + code;
      QVERIFY2(m_byKey.contains(k) && m_byKey[k][QStringLiteral("LB")] == QLatin1String("2"), qPrintable(at));
      const QHash<QString, QString>& h = m_byKey[k];
      const System& s = m_systems[h[QStringLiteral("zdbh")].toInt()];
      QVERIFY2(s.chart.contains(code) && s.chart[code].leaf && fitsRule(code, s.kjgs), qPrintable(at));
      QVERIFY2(code != h[QStringLiteral("toKjdm")], qPrintable(at));
      QVERIFY2(!perHead[k].contains(code), qPrintable(at + QStringLiteral(" twice")));
      perHead[k] << code;
      QCOMPARE(l[QStringLiteral("fromKjfx")], QStringLiteral("0"));
      QCOMPARE(l[QStringLiteral("fromFzdm1")], QStringLiteral("0"));
      const bool sameSide = QString::number(s.chart[code].fx) == h[QStringLiteral("toKjfx")];
      const QString sign = h[QStringLiteral("bz")];
      QVERIFY2(sign != QLatin1String("0"), qPrintable(at + QStringLiteral(": takes both signs")));
      QVERIFY2(sameSide == (sign == QLatin1String("1")), qPrintable(at + QStringLiteral(": negative lines")));
    }
    for (const auto& h : m_heads.rows)
      if (h[QStringLiteral("LB")] == QLatin1String("2"))
        QVERIFY2(perHead.contains(key(h)), qPrintable(key(h) + QStringLiteral(" has no lines")));
  }

  // Every income and expense leaf of a system with carry-forwards is carried
  // forward monthly, both when its balance is on its normal side and when it
  // is not: a leaf left out keeps a balance after the close.
  void everyIncomeAndExpenseIsCarried() {
    QHash<int, QSet<QString>> positive, negative;
    QSet<int> defined;
    for (const auto& h : m_heads.rows)
      if (h[QStringLiteral("LB")] == QLatin1String("2")) defined << h[QStringLiteral("zdbh")].toInt();
    QVERIFY(defined.contains(51) && defined.contains(1) && defined.contains(41) && defined.contains(6));
    for (const auto& l : m_lines.rows) {
      const QHash<QString, QString>& h = m_byKey[key(l)];
      if (h[QStringLiteral("iWhen")] != QLatin1String("0")) continue;
      (h[QStringLiteral("bz")] == QLatin1String("1") ? positive : negative)[h[QStringLiteral("zdbh")].toInt()]
          << l[QStringLiteral("fromKjdm")];
    }
    for (int zdbh : defined) {
      for (auto it = m_systems[zdbh].chart.cbegin(); it != m_systems[zdbh].chart.cend(); ++it) {
        if (!it->leaf || (it->lb != 3 && it->lb != 5)) continue;
        const QString at = QStringLiteral("system %1 account %2").arg(zdbh).arg(it.key());
        QVERIFY2(positive[zdbh].contains(it.key()),
                 qPrintable(at + QStringLiteral(" is not carried forward")));
        QVERIFY2(negative[zdbh].contains(it.key()),
                 qPrintable(at + QStringLiteral(" is not carried when reversed")));
      }
    }
  }

  // An account that one carry-forward fills and another empties (本年利润,
  // 其他结余, 本年收支结转 ...) is emptied after it is filled: the definitions
  // run in the order of xh, and the other order would leave the balance where
  // it was put.
  void accountsFilledBeforeEmptied() {
    QHash<QString, int> filledAt;  // "zdbh/account" -> the latest xh that fills it
    for (const auto& h : m_heads.rows)
      if (h[QStringLiteral("LB")] == QLatin1String("2")) {
        const QString k = h[QStringLiteral("zdbh")] + u'/' + h[QStringLiteral("toKjdm")];
        filledAt[k] = qMax(filledAt.value(k), h[QStringLiteral("xh")].toInt());
      }
    for (const auto& l : m_lines.rows) {
      const QHash<QString, QString>& h = m_byKey[key(l)];
      const QString k = l[QStringLiteral("zdbh")] + u'/' + l[QStringLiteral("fromKjdm")];
      if (filledAt.contains(k))
        QVERIFY2(filledAt[k] < h[QStringLiteral("xh")].toInt(),
                 qPrintable(key(l) + QStringLiteral(" empties ") + l[QStringLiteral("fromKjdm")] +
                            QStringLiteral(" before it is filled")));
    }
  }

  // Tax entries: under a tax definition, numbered 1..n, booking between two
  // leaves, with an account list of the stored form and modes the editor offers.
  void taxEntries() {
    QHash<QString, int> entries;
    const QRegularExpression list(QStringLiteral("^([0-9]+,){1,30}$"));
    for (const auto& t : m_taxes.rows) {
      const QString k = key(t);
      const QString at = k + u' ' + t[QStringLiteral("zy1")];
      QVERIFY2(m_byKey.contains(k) && m_byKey[k][QStringLiteral("LB")] == QLatin1String("6"), qPrintable(at));
      const System& s = m_systems[t[QStringLiteral("zdbh")].toInt()];
      QCOMPARE(t[QStringLiteral("xh")].toInt(), ++entries[k]);
      QVERIFY2(!t[QStringLiteral("zy1")].isEmpty(), qPrintable(at));
      for (const char* side : {"jf_Kjdm", "df_Kjdm"}) {
        const QString code = t[QString::fromLatin1(side)];
        QVERIFY2(s.chart.contains(code) && s.chart[code].leaf && fitsRule(code, s.kjgs),
                 qPrintable(at + u' ' + code));
      }
      QVERIFY2(t[QStringLiteral("jf_Kjdm")] != t[QStringLiteral("df_Kjdm")], qPrintable(at));
      for (const char* which : {"num", "condi"}) {
        const QString codes = t[QString::fromLatin1(which) + QStringLiteral("_kjdmStr")];
        if (QLatin1String(which) == QLatin1String("condi") &&
            t[QStringLiteral("condi_if")] == QLatin1String("0")) {
          QVERIFY2(codes.isEmpty(), qPrintable(at));
          continue;
        }
        QVERIFY2(list.match(codes).hasMatch() && codes.size() <= 250, qPrintable(at + u' ' + codes));
        for (const QString& code : codes.split(u',', Qt::SkipEmptyParts))
          QVERIFY2(s.chart.contains(code) && fitsRule(code, s.kjgs), qPrintable(at + u' ' + code));
        const int fetch = t[QString::fromLatin1(which) + QStringLiteral("_fetchMode")].toInt();
        QVERIFY2(fetch >= 0 && fetch <= 20 && fetch != 16, qPrintable(at));
      }
      const int calc = t[QStringLiteral("num_calcMode")].toInt();
      QVERIFY2(calc >= 0 && calc <= 12 && (calc < 8 || calc > 10), qPrintable(at));
      QVERIFY2(t[QStringLiteral("num_r1")].toDouble() != 0, qPrintable(at));
      const int roundTo = t[QStringLiteral("num_roundTo")].toInt();
      QVERIFY2(roundTo >= -3 && roundTo <= 2, qPrintable(at));
      QVERIFY2(QStringList({"0", "1", "2"}).contains(t[QStringLiteral("num_neg_is_0")]), qPrintable(at));
    }
    for (const auto& h : m_heads.rows)
      if (h[QStringLiteral("LB")] == QLatin1String("6"))
        QVERIFY2(entries.contains(key(h)), qPrintable(key(h) + QStringLiteral(" has no tax entries")));
  }

  // A set made from systems 51 and 1 receives their definitions other than
  // the tax ones, with the carry-forward lines.
  void newSetReceivesTheDefinitions_data() {
    QTest::addColumn<int>("zdbh");
    QTest::newRow("51") << 51;
    QTest::newRow("1") << 1;
  }
  void newSetReceivesTheDefinitions() {
    QFETCH(int, zdbh);
    InstallFixture install(QDate(2026, 12, 12));
    QVERIFY(install.isValid());
    ScriptedResponder r;
    StartOnInstallation(install);
    NewAccountSet input = SeedSetInput(QStringLiteral("期末模板"));
    input.zdbh = zdbh;
    input.systemEntry = QString::number(zdbh);
    const CreateResult created = CreateAccountSet(input);
    QVERIFY2(created.outcome == CreateOutcome::Created, qPrintable(created.message));

    QStringList heads, lines;
    QSet<QString> copied;
    for (const auto& h : m_heads.rows) {
      if (h[QStringLiteral("zdbh")].toInt() != zdbh || h[QStringLiteral("LB")] == QLatin1String("6"))
        continue;
      copied << h[QStringLiteral("bh")];
      heads << QStringList({h[QStringLiteral("xh")], h[QStringLiteral("bh")], h[QStringLiteral("LB")],
                            h[QStringLiteral("zy0")], h[QStringLiteral("iWhen")], h[QStringLiteral("toKjdm")],
                            h[QStringLiteral("km_sp")]})
                   .join(u'|');
    }
    for (const auto& l : m_lines.rows)
      if (l[QStringLiteral("zdbh")].toInt() == zdbh && copied.contains(l[QStringLiteral("bh")]))
        lines << l[QStringLiteral("bh")] + u'|' + l[QStringLiteral("fromKjdm")];
    QVERIFY(heads.size() >= 4);
    QCOMPARE(queryRows(created.dbname, QStringLiteral("select * from pzAutoMcGL2 order by xh"),
                       {"xh", "bh", "LB", "zy0", "iWhen", "toKjdm", "km_sp"}),
             heads);
    QStringList got =
        queryRows(created.dbname, QStringLiteral("select * from pzAutoDyGL2"), {"bh", "fromKjdm"});
    std::sort(got.begin(), got.end());
    std::sort(lines.begin(), lines.end());
    QCOMPARE(got, lines);
    QCOMPARE(count(created.dbname, QStringLiteral("select count(*) as n from pzAutoMcGL2_1")), 0);
  }
};

QTEST_MAIN(TstSeedAutoVouchers)
#include "tst_seedautovouchers.moc"
