// Checks the shipped seed tables (data/seed): the catalogue of accounting systems, the chart of
// accounts of every system and the auxiliary items. A new account set copies these rows as they
// stand, so a bad code, a missing parent or a wrong side would reach every set made from them.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "SeedCsv.h"

namespace {

using seedcsv::namesSource;
using seedcsv::parseCsv;
using seedcsv::readCsv;
using seedcsv::Table;

const QString kSeedDir = QStringLiteral(LEDGERLY_SEED_DIR);

const QStringList kChartHeader = {"dm", "mc", "jc", "mj", "lb", "fx", "sx", "hb", "bz"};
const QStringList kItemHeader = {"bh", "mc", "sx", "xh", "dwmc", "bz"};

struct Account {
  QString dm, mc, bz;
  int jc = 0, mj = 0, lb = 0, fx = 0, sx = 0, hb = 0;
};

bool toInt(const QString& s, int& out) {
  bool ok = false;
  out = s.toInt(&ok);
  return ok && !s.isEmpty() && !s.startsWith(u'+') && !s.startsWith(u' ');
}

// Cumulative code lengths of a coding rule ("433333" gives 4, 7, 10, ...); empty when the rule is bad.
QList<int> levelEnds(const QString& rule) {
  QList<int> ends;
  if (rule.size() < 2 || rule.size() > 8) return {};
  int sum = 0;
  for (QChar c : rule) {
    if (c < u'1' || c > u'9') return {};
    sum += c.digitValue();
    ends << sum;
  }
  if (sum > 20) return {};
  return ends;
}

// Every fault of one chart; empty when the chart is sound.
QStringList chartFaults(const QString& rule, bool government, const QList<QStringList>& records) {
  QStringList faults;
  const QList<int> ends = levelEnds(rule);
  if (ends.isEmpty()) return {QStringLiteral("bad coding rule ") + rule};
  static const QSet<int> categories = {0, 1, 2, 3, 4, 5, 12, 13, 15};
  static const QSet<int> attributes = {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, 14};
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));

  QHash<QString, Account> byCode;
  QList<Account> accounts;
  for (const QStringList& r : records) {
    Account a;
    a.dm = r.value(0), a.mc = r.value(1), a.bz = r.value(8);
    const QString at = QStringLiteral("[%1] ").arg(a.dm);
    if (!toInt(r.value(2), a.jc) || !toInt(r.value(3), a.mj) || !toInt(r.value(4), a.lb) ||
        !toInt(r.value(5), a.fx) || !toInt(r.value(6), a.sx) || !toInt(r.value(7), a.hb)) {
      faults << at + "non-numeric field";
      continue;
    }
    if (!digits.match(a.dm).hasMatch()) faults << at + "code is not all digits";
    if (!ends.contains(int(a.dm.size()))) faults << at + "code length not allowed by " + rule;
    if (byCode.contains(a.dm)) faults << at + "code repeats";
    if (a.mc.trimmed().isEmpty()) faults << at + "empty name";
    if (a.mc != a.mc.trimmed()) faults << at + "name has outer blanks";
    if (a.mc.size() > 30) faults << at + "name longer than 30";
    if (a.bz.size() > 20) faults << at + "remark longer than 20";
    if (a.mj != 0 && a.mj != 1) faults << at + "leaf flag not 0 or 1";
    if (a.hb != 0 && a.hb != 1) faults << at + "money flag not 0 or 1";
    if (!categories.contains(a.lb)) faults << at + "bad category";
    if (a.lb >= 12 && !government) faults << at + "budget category outside the government rules";
    if (a.fx != 0 && a.fx != 1) faults << at + "bad side";
    if ((a.lb == 2 || a.lb == 3) && a.fx != 1) faults << at + "equity or income on the debit side";
    if ((a.lb == 4 || a.lb == 5) && a.fx != 0) faults << at + "cost or expense on the credit side";
    if (!attributes.contains(a.sx)) faults << at + "bad attribute";
    byCode.insert(a.dm, a);
    accounts << a;
  }

  int depreciation = 0;
  for (const Account& a : accounts) {
    const QString at = QStringLiteral("[%1] ").arg(a.dm);
    const int level = int(ends.indexOf(int(a.dm.size()))) + 1;
    if (level >= 1 && a.jc != level) faults << at + "level disagrees with the code";
    if (level >= 2) {
      const QString parent = a.dm.left(ends[level - 2]);
      if (!byCode.contains(parent)) faults << at + "parent missing";
      const Account top = byCode.value(a.dm.left(ends[0]));
      if (byCode.contains(top.dm) && (top.lb != a.lb || top.fx != a.fx || top.hb != a.hb))
        faults << at + "category, side or money flag differs from its level-1 account";
    }
    bool hasChild = false;
    for (const Account& b : accounts)
      if (b.dm.size() > a.dm.size() && b.dm.startsWith(a.dm)) hasChild = true;
    if (a.mj != (hasChild ? 0 : 1)) faults << at + "leaf flag disagrees with the codes";
    if (a.sx == 13) ++depreciation;
  }
  if (depreciation > 1) faults << QStringLiteral("more than one depreciation account");
  return faults;
}

struct System {
  int zdbh = 0;
  QString name, rule;
  bool government = false;
};

}  // namespace

class TstSeedCharts : public QObject {
  Q_OBJECT
  QList<System> systems_;

 private Q_SLOTS:
  void initTestCase() {
    const Table t = readCsv(kSeedDir + "/zdGL0.csv");
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    QCOMPARE(t.header, QStringList({"zdbh", "mc", "zdLX", "xh", "kjgs", "bbXls", "bz", "memo"}));
    for (const QStringList& r : t.rows) {
      System s;
      s.zdbh = r[0].toInt(), s.name = r[1], s.rule = r[4], s.government = r[2] == "1";
      systems_ << s;
    }
  }

  void catalogue() {
    const Table t = readCsv(kSeedDir + "/zdGL0.csv");
    QCOMPARE(t.rows.size(), 25);
    QSet<int> ids;
    QString lastOrder;
    for (const QStringList& r : t.rows) {
      const int zdbh = r[0].toInt();
      QVERIFY2(zdbh > 0 && zdbh < 256, qPrintable(r[0]));
      QVERIFY2(!ids.contains(zdbh), qPrintable(r[0]));
      ids << zdbh;
      QVERIFY2(r[2] == "0" || r[2] == "1", qPrintable(r[0]));
      QVERIFY2(!levelEnds(r[4]).isEmpty(), qPrintable(r[0] + " " + r[4]));
      QCOMPARE(r[5], QStringLiteral("bbdy_zd%1.xlsx").arg(zdbh));
      QVERIFY2(r[3] >= lastOrder, qPrintable(r[3]));  // listed in display order
      lastOrder = r[3];
      QVERIFY(r[1].size() <= 50 && r[6].size() <= 20 && r[7].size() <= 200);
    }
    // The names that the creation list shows indented keep their leading blanks.
    QCOMPARE(t.rows[1][1], QStringLiteral("   企业会计准则(小规模、一般)"));
    QCOMPARE(t.rows[4][1], QStringLiteral(" 民间非盈利组织"));
    // Only the government accounting rules carry budget entries.
    for (const System& s : systems_) QCOMPARE(s.government, s.zdbh == 41);
  }

  void chart_data() {
    QTest::addColumn<int>("zdbh");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("government");
    for (const System& s : systems_)
      QTest::newRow(qPrintable(QString::number(s.zdbh))) << s.zdbh << s.rule << s.government;
  }
  void chart() {
    QFETCH(int, zdbh);
    QFETCH(QString, rule);
    QFETCH(bool, government);
    const QString path = QStringLiteral("%1/kjkm/%2.csv").arg(kSeedDir).arg(zdbh);
    // A system whose chart is not written yet seeds no accounts; say so instead of passing silently.
    if (!QFile::exists(path)) QSKIP(qPrintable(QStringLiteral("no chart for system %1 yet").arg(zdbh)));
    const Table t = readCsv(path);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    QCOMPARE(t.header, kChartHeader);
    QVERIFY2(namesSource(path), "the chart does not name its published source");
    QVERIFY(!t.rows.isEmpty());
    const QStringList faults = chartFaults(rule, government, t.rows);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join('\n')));
  }

  // Every file under kjkm/ and fzkm/ belongs to a system of the catalogue.
  void noStrayFiles() {
    QSet<QString> known;
    for (const System& s : systems_) known << QString::number(s.zdbh) + ".csv";
    for (const char* sub : {"kjkm", "fzkm"}) {
      const QStringList files = QDir(kSeedDir + "/" + sub).entryList(QDir::Files);
      for (const QString& f : files) QVERIFY2(known.contains(f), qPrintable(QString(sub) + "/" + f));
    }
  }

  void items_data() {
    QTest::addColumn<QString>("file");
    for (const QString& f : QDir(kSeedDir + "/fzkm").entryList({"*.csv"}, QDir::Files))
      QTest::newRow(qPrintable(f)) << f;
  }
  void items() {
    if (!QTest::currentDataTag()) QSKIP("no item files");
    QFETCH(QString, file);
    const Table t = readCsv(kSeedDir + "/fzkm/" + file);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    QCOMPARE(t.header, kItemHeader);
    QVERIFY2(namesSource(kSeedDir + "/fzkm/" + file), "the item file does not name its published source");
    static const QSet<int> classes = {1, 3, 5, 6, 7, 9, 13};
    QSet<QString> seen;
    for (const QStringList& r : t.rows) {
      int bh = -1;
      QVERIFY2(toInt(r[0], bh) && classes.contains(bh), qPrintable(r.join(',')));
      QVERIFY2(r[2] == "0" || r[2] == "1", qPrintable(r.join(',')));
      QVERIFY2(!r[1].trimmed().isEmpty() && r[1].size() <= 50, qPrintable(r.join(',')));
      QVERIFY2(r[3].size() <= 8 && r[4].size() <= 50 && r[5].size() <= 20, qPrintable(r.join(',')));
      const QString key = r[0] + "|" + r[1];
      QVERIFY2(!seen.contains(key), qPrintable("repeated item " + r.join(',')));
      seen << key;
    }
  }

  // The chart check itself finds each kind of fault.
  void chartFaultsFound_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("government");
    QTest::addColumn<QString>("fault");
    const QString base = "1001,库存现金,1,1,0,0,2,1,\n";
    QTest::newRow("sound") << base + "2221,应交税费,1,0,1,1,0,0,\n2221001,应交增值税,2,1,1,1,0,0,\n"
                           << false << QString();
    QTest::newRow("length") << base + "10011,x,2,1,0,0,0,1,\n" << false << "code length not allowed";
    QTest::newRow("parent") << "1001001,x,2,1,0,0,0,1,\n" << false << "parent missing";
    QTest::newRow("repeat") << base + base << false << "code repeats";
    QTest::newRow("level") << "1001,x,2,1,0,0,0,1,\n" << false << "level disagrees";
    QTest::newRow("leaf") << "1001,x,1,1,0,0,0,1,\n1001001,y,2,1,0,0,0,1,\n"
                          << false << "leaf flag disagrees";
    QTest::newRow("not leaf") << "1001,x,1,0,0,0,0,1,\n" << false << "leaf flag disagrees";
    QTest::newRow("side") << "5602,x,1,1,5,1,0,0,\n" << false << "on the credit side";
    QTest::newRow("income side") << "5001,x,1,1,3,0,0,0,\n" << false << "on the debit side";
    QTest::newRow("sub side") << "2221,x,1,0,1,1,0,0,\n2221001,y,2,1,1,0,0,0,\n"
                              << false << "differs from its level-1";
    QTest::newRow("category") << "1001,x,1,1,7,0,0,0,\n" << false << "bad category";
    QTest::newRow("budget") << "8001,x,1,1,12,0,0,0,\n" << false << "budget category";
    QTest::newRow("budget ok") << "8001,x,1,1,12,0,0,0,\n" << true << QString();
    QTest::newRow("attribute") << "1001,x,1,1,0,0,8,0,\n" << false << "bad attribute";
    QTest::newRow("two depreciation") << "1602,x,1,1,0,1,13,0,\n1702,y,1,1,0,1,13,0,\n"
                                      << false << "more than one depreciation";
    QTest::newRow("name blanks") << "1001, x,1,1,0,0,0,0,\n" << false << "outer blanks";
  }
  void chartFaultsFound() {
    QFETCH(QString, rows);
    QFETCH(bool, government);
    QFETCH(QString, fault);
    const Table t = parseCsv(kChartHeader.join(',') + "\n" + rows);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    const QStringList faults = chartFaults(QStringLiteral("433333"), government, t.rows);
    if (fault.isEmpty())
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    else
      QVERIFY2(faults.join('\n').contains(fault), qPrintable(faults.join('\n')));
  }

  void csvQuotesAndComments() {
    const Table t = parseCsv("# note, with comma\na,b\n\" x\",\"y \"\"z\"\"\"\n");
    QVERIFY(t.error.isEmpty());
    QCOMPARE(t.header, QStringList({"a", "b"}));
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(t.rows[0], QStringList({" x", "y \"z\""}));
  }
};

QTEST_GUILESS_MAIN(TstSeedCharts)
#include "tst_seedcharts.moc"
