// The balance, trial-balance and ledger queries of the account-set template
// on generated books of 20,000 to 2,000,000 voucher lines, each set against
// its limit (the same figures by one plain aggregate over a plain copy of the
// lines in SQLite), and the month balances against hledger and ledger on the
// same postings written as a journal.
//   build/bench/bench_queries [lines ...]     (scripts/bench.sh builds and runs it)
// LEDGERLY_BENCH_KEEP=folder keeps a copy of each generated set there.
// LEDGERLY_BENCH_ONLY=text runs only the rows whose name holds text (for a
// profiler), ten times over.
// Times are processor seconds (user and system) of this process and of the
// peers it runs, best of several runs: on a shared machine, waiting for a
// processor that other work holds would otherwise count against whichever
// side ran at that moment.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFunctions.h"

namespace {

// The limits: the same figures by one aggregate over the plain copies.
const char* const kLimitBalances =
    "SELECT l.kjdm, l.fzdm1, sum(l.ncSL), sum(l.ncJE), sum(CASE WHEN l.m=6 THEN l.jfSL END), "
    "sum(CASE WHEN l.m=6 THEN l.jfJE END), sum(CASE WHEN l.m=6 THEN l.dfSL END), sum(CASE WHEN l.m=6 THEN "
    "l.dfJE END), sum(l.jfSL), sum(l.jfJE), sum(l.dfSL), sum(l.dfJE), c.fx, round(CASE WHEN c.fx=0 THEN "
    "sum(l.ncJE)+sum(l.jfJE)-sum(l.dfJE) ELSE sum(l.ncJE)-sum(l.jfJE)+sum(l.dfJE) END, 2) AS jeYE "
    "FROM (SELECT kjdm, fzdm1, [month] AS m, jfSL, jfJE, dfSL, dfJE, 0 AS ncSL, 0 AS ncJE FROM plainPz WHERE "
    "[month]<=6 UNION ALL SELECT kjdm, fzdm1, 0, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ, ncSL, ncJE FROM plainYe) AS "
    "l "
    "LEFT JOIN plainKm AS c ON c.dm=l.kjdm GROUP BY l.kjdm, l.fzdm1 ORDER BY l.kjdm, l.fzdm1";

const char* const kLimitTrial =
    "SELECT substr(l.kjdm,1,4) AS k, c.mc, c.fx, sum(l.ncJE), sum(CASE WHEN l.m=6 THEN l.jfJE END), sum(CASE "
    "WHEN "
    "l.m=6 THEN l.dfJE END), sum(l.jfJE), sum(l.dfJE), round(CASE WHEN c.fx=0 THEN "
    "sum(l.ncJE)+sum(l.jfJE)-sum(l.dfJE) ELSE sum(l.ncJE)-sum(l.jfJE)+sum(l.dfJE) END, 2) AS YE "
    "FROM (SELECT kjdm, [month] AS m, jfJE, dfJE, 0 AS ncJE FROM plainPz WHERE [month]<=6 UNION ALL SELECT "
    "kjdm, 0, jfjeLJ, dfjeLJ, ncJE FROM plainYe) AS l LEFT JOIN plainKm AS c ON c.dm=substr(l.kjdm,1,4) "
    "GROUP BY k ORDER BY k";

// A ledger: the year's opening row, one row per voucher and entry text with
// the running balance, and each month's total and cumulative rows.
QByteArray limitLedger(const QString& from, const QString& to, bool detail) {
  const QString w = QStringLiteral("kjdm>='%1' AND kjdm<='%2'").arg(from, to);
  const QString o = QStringLiteral("(SELECT sum(ncJE) FROM plainYe WHERE %1)").arg(w);
  const QString ljf = QStringLiteral("(SELECT coalesce(sum(jfjeLJ),0) FROM plainYe WHERE %1)").arg(w);
  const QString ldf = QStringLiteral("(SELECT coalesce(sum(dfjeLJ),0) FROM plainYe WHERE %1)").arg(w);
  return QStringLiteral(
             "WITH r AS (SELECT [month] AS m, [day] AS d, pzh, zy, %3 sum(jfJE) AS jf, sum(dfJE) AS df FROM "
             "plainPz WHERE %1 GROUP BY m, d, pzh, zy %4) "
             "SELECT 1, 0, 0, '上年结转', 0, 0, round(%2, 2) "
             "UNION ALL SELECT m, d, pzh, zy, jf, df, round(%2 + sum(jf-df) OVER (ORDER BY m, pzh, zy), 2) "
             "FROM r "
             "UNION ALL SELECT m, 0, 0, '月计', sum(jf), sum(df), 0 FROM r GROUP BY m "
             "UNION ALL SELECT m, 0, 0, '累计', %5 + sum(sum(jf)) OVER (ORDER BY m), %6 + sum(sum(df)) OVER "
             "(ORDER BY m), 0 FROM r GROUP BY m "
             "ORDER BY 1, 3, 4")
      .arg(w, o, detail ? QStringLiteral("kjdm,") : QString(), detail ? QStringLiteral(", kjdm") : QString(),
           ljf, ldf)
      .toUtf8();
}

struct Result {
  int rows = 0;
  double total = 0;
};

Result runLimit(sqlite3* h, const QByteArray& sql, int totalColumn) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), h);
  Result r;
  const int n = sqlite3_column_count(st);
  std::vector<std::vector<double>> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) v[size_t(c)] = sqlite3_column_double(st, c);
    if (totalColumn >= 0) r.total += v[size_t(totalColumn)];
    rows.push_back(std::move(v));
    ++r.rows;
  }
  sqlite3_finalize(st);
  return r;
}

Result runEngine(const QString& path, const QString& sql, const QStringList& p, const QString& totalField) {
  DbQuery q;
  if (!OpenQuery(q, path, sql, false, p.value(0), p.value(1), p.value(2), p.value(3), true)) std::abort();
  Result r;
  r.rows = q->recordCount();
  if (!totalField.isEmpty())
    for (q->first(); !q->eof(); q->next()) r.total += q->fieldByName(totalField).asFloat();
  CloseQuery(q, true);
  return r;
}

// Balance per account code (debit positive) from a peer's output lines of
// "account<TAB>amount".
QMap<QString, qint64> peerBalances(const QByteArray& out) {
  QMap<QString, qint64> m;
  for (QByteArray line : out.split('\n')) {
    if (line.startsWith('"')) line = line.replace("\",\"", "\t").replace("\"", "");  // CSV
    const int tab = int(line.indexOf('\t'));
    if (tab < 0) continue;
    QString acc = QString::fromUtf8(line.left(tab)).trimmed();
    if (!acc.startsWith(QLatin1Char('A'))) continue;
    acc = acc.mid(1).section(QLatin1Char('/'), 0, 0);
    QByteArray amt = line.mid(tab + 1).trimmed();
    amt.replace(",", "");
    if (amt.isEmpty() || amt == "0") continue;
    m[acc] += qint64(std::llround(amt.toDouble() * 100.0));
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {20000, 200000, 2000000};
  const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
  const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
  std::printf("%-9s %-22s %10s %10s %7s  %s\n", "lines", "query", "engine s", "limit s", "ratio", "check");
  double lastLedger = 0;  // seconds the slower ledger took, at lastLines
  int lastLines = 0;
  for (int lines : sizes) {
    QTemporaryDir dir;
    std::fprintf(stderr, "generating %d lines...\n", lines);
    QElapsedTimer made;
    made.start();
    const Books b = generate(dir.path(), lines);
    std::printf("%-9d %-22s %10.3f s to write, file %.1f MB\n", lines, "account set",
                double(made.elapsed()) / 1000.0, double(QFileInfo(b.path).size()) / 1e6);
    SysDataDir = QFileInfo(b.path).absolutePath() + QLatin1Char('/');
    // A copy of the generated set for a closer look (EXPLAIN, a profiler).
    const QString keep = qEnvironmentVariable("LEDGERLY_BENCH_KEEP");
    if (!keep.isEmpty()) QFile::copy(b.path, QStringLiteral("%1/bench-%2.mdb").arg(keep).arg(lines));
    sqlite3* h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(b.path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
    check(jetdb::registerJetFunctions(h, nullptr), h);
    const QString only = qEnvironmentVariable("LEDGERLY_BENCH_ONLY");
    const int runs = !only.isEmpty() ? 10 : lines <= 200000 ? 3 : 1;

    auto row = [&](const char* name, const QString& sql, const QStringList& p, const QString& field,
                   const QByteArray& limit, int limitColumn) {
      if (!only.isEmpty() && !QString::fromUtf8(name).contains(only)) return 0.0;
      Result e, l;
      const double te = seconds([&] { e = runEngine(b.path, sql, p, field); }, runs);
      const double tl = seconds([&] { l = runLimit(h, limit, limitColumn); }, runs);
      if (field.isEmpty()) {
        std::printf("%-9d %-22s %10.3f %10.3f %6.2fx  rows %d/%d\n", lines, name, te, tl, te / tl, e.rows,
                    l.rows);
      } else {
        const bool same = e.rows == l.rows && std::llround(e.total * 100) == std::llround(l.total * 100);
        std::printf("%-9d %-22s %10.3f %10.3f %6.2fx  rows %d/%d total %.2f/%.2f %s\n", lines, name, te, tl,
                    te / tl, e.rows, l.rows, e.total, l.total, same ? "equal" : "DIFFER");
      }
      std::fflush(stdout);
      return te;
    };
    if (only.isEmpty() || only == QLatin1String("open")) {
      // What a dataset pays before its statement runs: opening the file.
      const double t = seconds(
          [&] {
            for (int i = 0; i < 20; ++i) jetdb::Connection::open(b.path, DbPassword).reset();
          },
          runs);
      std::printf("%-9d %-22s %10.4f s a connection\n", lines, "opening the file", t / 20);
    }
    const QStringList all{QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2024"),
                          QStringLiteral("6")};
    const double tBal = row("balances JDY_YM_Kmfz5", QStringLiteral("SELECT * FROM JDY_YM_Kmfz5"), all,
                            QStringLiteral("jeYE"), kLimitBalances, 13);
    row("trial JDY_YM_Kmzz2", QStringLiteral("SELECT * FROM JDY_YM_Kmzz2"), all, QStringLiteral("余额"),
        kLimitTrial, 8);
    // The ledgers' running balances are window sums, so their time grows
    // with the lines; a size where they would take minutes is left out.
    const double ledgerGuess = lastLines ? lastLedger * double(lines) / lastLines : 0;
    if (ledgerGuess < 60 && (only.isEmpty() || only.contains(QLatin1String("ledger")))) {
      const QStringList top{b.ledgerTop, b.ledgerTop + QStringLiteral("z"), QStringLiteral("2024"),
                            QStringLiteral("12")};
      const double t1 = row("general ledger Zbzz13", QStringLiteral("SELECT * FROM Zbzz13"), top, QString(),
                            limitLedger(b.ledgerTop, b.ledgerTop + QStringLiteral("z"), false), -1);
      const QStringList leaf{b.detailLeaf, b.detailLeaf, QStringLiteral("2024"), QStringLiteral("12")};
      const double t2 = row("detail ledger ZbmxA13", QStringLiteral("SELECT * FROM ZbmxA13"), leaf, QString(),
                            limitLedger(b.detailLeaf, b.detailLeaf, true), -1);
      lastLedger = std::max(t1, t2);
      lastLines = lines;
    } else if (only.isEmpty()) {
      std::printf("%-9d %-22s %s\n", lines, "ledgers", "left out (would take minutes)");
    }

    // The engine's balances per account code, debit positive.
    QMap<QString, qint64> mine;
    {
      DbQuery q;
      OpenQuery(q, b.path, QStringLiteral("SELECT kjdm, kjfx, jeYE FROM JDY_YM_Kmfz5"), false, all[0], all[1],
                all[2], all[3], true);
      for (q->first(); !q->eof(); q->next()) {
        const qint64 c = std::llround(q->fieldByName(QStringLiteral("jeYE")).asFloat() * 100.0);
        mine[q->fieldByName(QStringLiteral("kjdm")).asString()] +=
            q->fieldByName(QStringLiteral("kjfx")).asInteger() == 0 ? c : -c;
      }
      CloseQuery(q, true);
      for (auto it = mine.begin(); it != mine.end();) it = it.value() == 0 ? mine.erase(it) : std::next(it);
    }
    auto peer = [&](const char* name, const QString& program, const QStringList& args) {
      if (!only.isEmpty() && !QString::fromUtf8(name).contains(only)) return;
      if (program.isEmpty()) {
        std::printf("%-9d %-22s not installed (scripts/bench.sh installs it)\n", lines, name);
        return;
      }
      QByteArray out;
      const double t = seconds(
          [&] {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(-1);
            out = p.readAllStandardOutput();
          },
          runs);
      const QMap<QString, qint64> theirs = peerBalances(out);
      qint64 diff = 0;
      for (auto it = mine.begin(); it != mine.end(); ++it)
        diff += std::llabs(it.value() - theirs.value(it.key()));
      for (auto it = theirs.begin(); it != theirs.end(); ++it)
        if (!mine.contains(it.key())) diff += std::llabs(it.value());
      std::printf("%-9d %-22s %10.3f %10s %6.2fx  engine faster by this; %d accounts, %s\n", lines, name, t,
                  "", t / tBal, int(theirs.size()),
                  diff == 0 ? "every balance equal to the cent"
                            : qPrintable(QStringLiteral("off by %1").arg(money(diff))));
      std::fflush(stdout);
    };
    peer("hledger balance", hledger,
         {QStringLiteral("-f"), b.journal, QStringLiteral("balance"), QStringLiteral("-e"),
          QStringLiteral("2024-07-01"), QStringLiteral("--flat"), QStringLiteral("-N"), QStringLiteral("-O"),
          QStringLiteral("csv")});
    peer("ledger balance", ledger,
         {QStringLiteral("-f"), b.journal, QStringLiteral("balance"), QStringLiteral("-e"),
          QStringLiteral("2024/07/01"), QStringLiteral("--flat"), QStringLiteral("--no-total"),
          QStringLiteral("--format"), QStringLiteral("%(account)\t%(quantity(display_total))\n")});
    sqlite3_close_v2(h);
  }
  return 0;
}
