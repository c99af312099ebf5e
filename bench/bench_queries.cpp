// The balance, trial-balance and ledger queries of the account-set template
// on generated books of 20,000 to 2,000,000 voucher lines, each against its
// floor: the tightest statement on the set's own file and indexes that gives
// the same figures (and, for the balances, a plain pass in C over the index),
// every figure compared with the engine's, each floor warm on a connection of
// its own; beside it the older yardstick (one plain aggregate over plain
// copies of the lines, rows and totals compared), and the month balances against hledger and ledger on the
// same postings written as a journal. The set carries only the statistics the program keeps itself.
//   build/bench/bench_queries [lines ...]     (scripts/bench.sh builds and runs it)
// LEDGERLY_BENCH_KEEP=folder keeps a copy of each generated set (and its
// journal) there; with LEDGERLY_BENCH_REUSE set, a set kept there is used
// instead of a new one.
// LEDGERLY_BENCH_ONLY=text runs only the rows whose name holds text (for a
// profiler), ten times over; LEDGERLY_BENCH_PLAN set prints, for each row
// run, the statement the engine hands SQLite and SQLite's plan of it.
// Each side runs three times, the sides one after another; the figures are
// the medians of processor seconds (user and system, this process and its
// finished children) and of wall seconds. The peers' times are the best of
// their runs (one at 2,000,000 lines).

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
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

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

// ---- the floor: the same figures by the tightest statements on the set's own
// file and indexes, and by a plain pass in C over the covering index

// The month's balances: the year's lines to the month grouped by account and
// item straight from the index (one pass gives the month's and the
// cumulative sums), beside the opening rows, the chart's attributes added.
const char* const kFloorBalances =
    "WITH p AS (SELECT kjdm, fzdm1, round(sum(CASE WHEN month=?2 THEN jfSL END),4) AS jfslYJ, "
    "round(sum(CASE WHEN month=?2 THEN jfJE END),2) AS jfjeYJ, round(sum(CASE WHEN month=?2 THEN dfSL "
    "END),4) "
    "AS dfslYJ, round(sum(CASE WHEN month=?2 THEN dfJE END),2) AS dfjeYJ, sum(jfSL) AS jfsl, sum(jfJE) AS "
    "jfje, sum(dfSL) AS dfsl, sum(dfJE) AS dfje FROM pzGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z' AND "
    "month<=?2 GROUP BY kjdm, fzdm1), "
    "y AS (SELECT kjdm, fzdm1, ncSL, ncJE, SL, JE, iif(month<=?2, jfslLJ, NULL) AS jfsl, iif(month<=?2, "
    "jfjeLJ, NULL) AS jfje, iif(month<=?2, dfslLJ, NULL) AS dfsl, iif(month<=?2, dfjeLJ, NULL) AS dfje FROM "
    "yeGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z'), "
    "k AS (SELECT kjdm, fzdm1 FROM p UNION SELECT kjdm, fzdm1 FROM y), "
    "r AS (SELECT k.kjdm, k.fzdm1, y.ncSL, y.ncJE, y.SL, y.JE, p.jfslYJ, p.jfjeYJ, p.dfslYJ, p.dfjeYJ, "
    "iif(p.jfsl IS NULL AND y.jfsl IS NULL, NULL, round(coalesce(p.jfsl,0)+coalesce(y.jfsl,0),4)) AS jfslLJ, "
    "iif(p.jfje IS NULL AND y.jfje IS NULL, NULL, round(coalesce(p.jfje,0)+coalesce(y.jfje,0),2)) AS jfjeLJ, "
    "iif(p.dfsl IS NULL AND y.dfsl IS NULL, NULL, round(coalesce(p.dfsl,0)+coalesce(y.dfsl,0),4)) AS dfslLJ, "
    "iif(p.dfje IS NULL AND y.dfje IS NULL, NULL, round(coalesce(p.dfje,0)+coalesce(y.dfje,0),2)) AS dfjeLJ, "
    "c.lb AS kjlb, c.fx AS kjfx, c.sx AS kjsx, c.hb AS kjhb FROM k LEFT JOIN p ON p.kjdm=k.kjdm AND "
    "p.fzdm1=k.fzdm1 LEFT JOIN y ON y.kjdm=k.kjdm AND y.fzdm1=k.fzdm1 LEFT JOIN kjkmGL AS c ON c.dm=k.kjdm) "
    "SELECT ?1, ?2, r.*, iif(kjfx=0, round(coalesce(ncSL,0)+coalesce(jfslLJ,0)-coalesce(dfslLJ,0),4), "
    "round(coalesce(ncSL,0)-coalesce(jfslLJ,0)+coalesce(dfslLJ,0),4)), iif(kjfx=0, "
    "round(coalesce(ncJE,0)+coalesce(jfjeLJ,0)-coalesce(dfjeLJ,0),2), "
    "round(coalesce(ncJE,0)-coalesce(jfjeLJ,0)+coalesce(dfjeLJ,0),2)) FROM r ORDER BY kjdm, fzdm1";

// The trial balance: the lines grouped by leaf account straight from the
// index, the leaves rolled up to their level-1 account (code length ?3).
const char* const kFloorTrial =
    "WITH g AS (SELECT kjdm, sum(CASE WHEN month=?2 THEN jfJE END) AS yj, sum(CASE WHEN month=?2 THEN dfJE "
    "END) AS yd, sum(jfJE) AS lj, sum(dfJE) AS ld FROM pzGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z' AND "
    "month<=?2 GROUP BY kjdm), "
    "y AS (SELECT kjdm, sum(ncJE) AS nc, sum(iif(month<=?2, jfjeLJ, NULL)) AS lj, sum(iif(month<=?2, dfjeLJ, "
    "NULL)) AS ld FROM yeGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z' GROUP BY kjdm), "
    "k AS (SELECT kjdm FROM g UNION SELECT kjdm FROM y), "
    "l AS (SELECT k.kjdm, c.fx, y.nc, g.yj, g.yd, iif(g.lj IS NULL AND y.lj IS NULL, NULL, "
    "coalesce(g.lj,0)+coalesce(y.lj,0)) AS lj, iif(g.ld IS NULL AND y.ld IS NULL, NULL, "
    "coalesce(g.ld,0)+coalesce(y.ld,0)) AS ld FROM k LEFT JOIN g ON g.kjdm=k.kjdm LEFT JOIN y ON "
    "y.kjdm=k.kjdm LEFT JOIN kjkmGL AS c ON c.dm=k.kjdm) "
    "SELECT ?1, t.dm, t.mc, l.fx, round(sum(l.nc),2), round(sum(l.yj),2), round(sum(l.yd),2), "
    "round(sum(l.lj),2), round(sum(l.ld),2), round(sum(iif(l.fx=0, "
    "coalesce(l.nc,0)+coalesce(l.lj,0)-coalesce(l.ld,0), "
    "coalesce(l.nc,0)-coalesce(l.lj,0)+coalesce(l.ld,0))),"
    "2) FROM l JOIN kjkmGL AS t ON t.jc=1 AND t.dm=substr(l.kjdm,1,?3) GROUP BY t.dm, t.mc, l.fx ORDER BY "
    "t.dm";

// The trial balance as tight as one statement gets at the saved queries'
// grain: the lines grouped by account and item beside the opening rows, each
// such row's balance rounded to the cent before the roll-up, as the balance
// query rounds it. What lies between this and the floor is the grain the
// query's text asks for; what lies between the engine and this is the
// engine's.
const char* const kGrainTrial =
    "WITH u AS (SELECT kjdm, fzdm1, NULL AS nc, sum(CASE WHEN month=?2 THEN jfJE END) AS yj, sum(CASE WHEN "
    "month=?2 THEN dfJE END) AS yd, sum(jfJE) AS lj, sum(dfJE) AS ld FROM pzGL WHERE year=?1 AND kjdm>='0' "
    "AND kjdm<='z' AND month<=?2 GROUP BY kjdm, fzdm1 "
    "UNION ALL SELECT kjdm, fzdm1, ncJE, NULL, NULL, iif(month<=?2, jfjeLJ, NULL), iif(month<=?2, dfjeLJ, "
    "NULL) FROM yeGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z'), "
    "l AS (SELECT kjdm, sum(nc) AS nc, sum(yj) AS yj, sum(yd) AS yd, sum(lj) AS lj, sum(ld) AS ld FROM u "
    "GROUP BY kjdm, fzdm1), "
    "m AS (SELECT l.*, c.fx FROM l LEFT JOIN kjkmGL AS c ON c.dm=l.kjdm) "
    "SELECT ?1, t.dm, t.mc, m.fx, round(sum(m.nc),2), round(sum(m.yj),2), round(sum(m.yd),2), "
    "round(sum(m.lj),2), round(sum(m.ld),2), round(sum(round(iif(m.fx=0, "
    "coalesce(m.nc,0)+coalesce(m.lj,0)-coalesce(m.ld,0), coalesce(m.nc,0)-coalesce(m.lj,0)+coalesce(m.ld,0)),"
    "2)),2) FROM m JOIN kjkmGL AS t ON t.jc=1 AND t.dm=substr(m.kjdm,1,?3) GROUP BY t.dm, t.mc, m.fx "
    "ORDER BY t.dm";

// A ledger of the accounts ?2 to ?3 (?4 the code it shows): their lines read
// through the index and grouped per voucher and text, the opening row, the
// running balance as one window, each month's total and the cumulative
// totals. The general ledger rounds its entry sums, the detail ledger keeps
// the line's attribute.
QByteArray floorLedger(bool detail) {
  const QString sx = detail ? QStringLiteral("p.kjsx AS sx, ") : QString();
  const QString ysx = detail ? QStringLiteral("y.kjsx AS sx, ") : QString();
  const QString col = detail ? QStringLiteral("sx, ") : QString();
  const QString kcol = detail ? QStringLiteral("k.sx, ") : QString();
  const QString gsx = detail ? QStringLiteral(", p.kjsx") : QString();
  const QString ygsx = detail ? QStringLiteral(", y.kjsx") : QString();
  const QString entry = detail ? QStringLiteral("sum(p.jfJE) AS jf, sum(p.dfJE) AS df")
                               : QStringLiteral("round(sum(p.jfJE),2) AS jf, round(sum(p.dfJE),2) AS df");
  const QString cum = detail ? QStringLiteral(
                                   "(SELECT sum(jf) FROM u WHERE u.m<=k.m), (SELECT sum(df) FROM u "
                                   "WHERE u.m<=k.m)")
                             : QStringLiteral(
                                   "round((SELECT sum(jf) FROM u WHERE u.m<=k.m),2), round((SELECT "
                                   "sum(df) FROM u WHERE u.m<=k.m),2)");
  return QStringLiteral(
             "WITH l AS (SELECT c.fx AS fx, %1p.month AS m, p.day AS d, p.pzh AS pzh, p.fjs AS fjs, p.zy AS "
             "zy, "
             "%2 FROM pzGL AS p LEFT JOIN kjkmGL AS c ON c.dm=p.kjdm WHERE p.year=?1 AND p.kjdm>=?2 AND "
             "p.kjdm<=?3 GROUP BY c.fx%3, p.month, p.day, p.pzh, p.fjs, p.zy), "
             "o AS (SELECT c.fx AS fx, %4y.month AS m, round(sum(iif(c.fx=0, y.JE, 0)),2) AS jf, "
             "round(sum(iif(c.fx=0, 0, y.JE)),2) AS df, sum(y.jfjeLJ) AS ljf, sum(y.dfjeLJ) AS ldf FROM yeGL "
             "AS "
             "y LEFT JOIN kjkmGL AS c ON c.dm=y.kjdm WHERE y.year=?1 AND y.kjdm>=?2 AND y.kjdm<=?3 GROUP BY "
             "c.fx%5, y.month), "
             "r AS (SELECT fx, %6m, iif(m=1,0,1) AS flag, 0 AS d, 0 AS pzh, 0 AS fjs, "
             "iif(m=1,'上年结转','上月结转') AS zy, jf, df FROM o UNION ALL SELECT fx, %6m, 3, d, pzh, fjs, "
             "zy, "
             "jf, df FROM l), "
             "b AS (SELECT fx, %6m, flag, d, pzh, fjs, zy, jf, df, round(iif(fx=0, sum(jf) OVER w - sum(df) "
             "OVER w, sum(df) OVER w - sum(jf) OVER w), 2) AS ye FROM r WINDOW w AS (ORDER BY m, pzh, zy "
             "COLLATE "
             "JETGBK)), "
             "t AS (SELECT fx, %6m, round(sum(jf),2) AS jf, round(sum(df),2) AS df FROM l GROUP BY fx, %6m), "
             "u AS (SELECT m, sum(jf) AS jf, sum(df) AS df FROM (SELECT m, jf, df FROM t UNION ALL SELECT m, "
             "ljf, "
             "ldf FROM o) GROUP BY m), "
             "k AS (SELECT fx, %6m FROM t UNION SELECT fx, %6m FROM o) "
             "SELECT ?4, flag, fx, %6?1, m, d, pzh, fjs, zy, iif(flag=3, jf, 0), iif(flag=3, df, 0), ye FROM "
             "b "
             "UNION ALL SELECT ?4, 8, fx, %6?1, m, 0, 0, 0, '月    计', jf, df, 0 FROM t "
             "UNION ALL SELECT ?4, 9, k.fx, %7?1, k.m, 0, 0, 0, '累    计', %8, 0 FROM k "
             "ORDER BY m, flag, pzh, zy COLLATE JETGBK")
      .arg(sx, entry, gsx, ysx, ygsx, col, kcol, cum)
      .toUtf8();
}

// Every value of a result, in order: what each side of a row computed.
struct Cell {
  bool null = true;
  bool number = false;
  double value = 0;
  QString text;
};
using Rows = std::vector<std::vector<Cell>>;

Rows runStatement(sqlite3* h, const QByteArray& sql, const QVariantList& params) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), h);
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    if (v.typeId() == QMetaType::QString) {
      const QByteArray u = v.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(st, i + 1, v.toLongLong());
    }
  }
  Rows rows;
  const int n = sqlite3_column_count(st);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<Cell> row(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
      Cell& cell = row[size_t(c)];
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
          break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
          cell.null = false;
          cell.number = true;
          cell.value = sqlite3_column_double(st, c);
          break;
        default:
          cell.null = false;
          cell.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                        sqlite3_column_bytes(st, c));
      }
    }
    rows.push_back(std::move(row));
  }
  check(rc, h);
  sqlite3_finalize(st);
  return rows;
}

Rows rowsOf(jetdb::Dataset& q) {
  Rows rows;
  for (q.first(); !q.eof(); q.next()) {
    std::vector<Cell> row;
    for (int c = 0; c < q.fieldCount(); ++c) {
      const QVariant v = q.field(c).value();
      Cell cell;
      cell.null = v.isNull();
      if (!cell.null) {
        if (v.typeId() == QMetaType::QString) {
          cell.text = v.toString();
        } else {
          cell.number = true;
          cell.value = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toDouble();
        }
      }
      row.push_back(cell);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every value equal, numbers to the ten-thousandth (amounts are rounded to
// the cent, quantities to four places), in the same order; else the first
// difference.
QString compareRows(const Rows& engine, const Rows& floor) {
  if (engine.size() != floor.size())
    return QStringLiteral("DIFFER: %1 rows against %2").arg(engine.size()).arg(floor.size());
  for (size_t r = 0; r < engine.size(); ++r) {
    if (engine[r].size() != floor[r].size())
      return QStringLiteral("DIFFER: row %1 has %2 columns against %3")
          .arg(r + 1)
          .arg(engine[r].size())
          .arg(floor[r].size());
    for (size_t c = 0; c < engine[r].size(); ++c) {
      const Cell &a = engine[r][c], &b = floor[r][c];
      bool same = a.null == b.null;
      if (same && !a.null) {
        if (a.number && b.number)
          same = std::llround(a.value * 10000) == std::llround(b.value * 10000);
        else if (!a.number && !b.number)
          same = a.text == b.text;
        else
          same = (a.number ? QString::number(a.value) : a.text) ==
                 (b.number ? QString::number(b.value) : b.text);
      }
      if (!same) {
        auto show = [](const Cell& x) {
          return x.null ? QStringLiteral("NULL") : x.number ? QString::number(x.value, 'f', 6) : x.text;
        };
        return QStringLiteral("DIFFER: row %1 column %2: %3 against %4")
            .arg(r + 1)
            .arg(c + 1)
            .arg(show(a), show(b));
      }
    }
  }
  return QStringLiteral("%1 rows, every figure equal").arg(engine.size());
}

// The balances by a plain pass in C: the year's lines up to the month
// through the covering index, which hands them over grouped by account and
// item; the opening rows and the chart beside them.
Rows cPassBalances(sqlite3* h, int year, int month) {
  struct Sums {
    int lines = 0, monthLines = 0;
    double m[4] = {0, 0, 0, 0};  // the month's jfSL, jfJE, dfSL, dfJE
    double y[4] = {0, 0, 0, 0};  // to the month
  };
  struct Opening {
    double nc[2] = {0, 0};    // ncSL, ncJE
    double open[2] = {0, 0};  // SL, JE
    double lj[4] = {0, 0, 0, 0};
    bool ljCounts = false;  // the row's month is within the months asked for
  };
  struct Key {
    QByteArray code;
    qint64 item = 0;
    bool operator<(const Key& o) const {
      const int c =
          jetdb::compareJetText(code.constData(), int(code.size()), o.code.constData(), int(o.code.size()));
      return c != 0 ? c < 0 : item < o.item;
    }
  };
  std::vector<std::pair<Key, Sums>> lines;
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h,
                             "SELECT kjdm, fzdm1, month, jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE year=?1 AND "
                             "kjdm>='0' AND kjdm<='z' AND month<=?2",
                             -1, &st, nullptr),
          h);
    sqlite3_bind_int(st, 1, year);
    sqlite3_bind_int(st, 2, month);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const int len = sqlite3_column_bytes(st, 0);
      const qint64 item = sqlite3_column_int64(st, 1);
      if (lines.empty() || lines.back().first.item != item ||
          jetdb::compareJetText(code, len, lines.back().first.code.constData(),
                                int(lines.back().first.code.size())) != 0)
        lines.push_back({Key{QByteArray(code, len), item}, Sums{}});
      Sums& s = lines.back().second;
      const bool inMonth = sqlite3_column_int(st, 2) == month;
      ++s.lines;
      if (inMonth) ++s.monthLines;
      for (int k = 0; k < 4; ++k) {
        const double v = sqlite3_column_double(st, 3 + k);
        s.y[k] += v;
        if (inMonth) s.m[k] += v;
      }
    }
    sqlite3_finalize(st);
  }
  std::vector<std::pair<Key, Opening>> openings;
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(
              h,
              "SELECT kjdm, fzdm1, month, ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ FROM "
              "yeGL WHERE year=?1 AND kjdm>='0' AND kjdm<='z'",
              -1, &st, nullptr),
          h);
    sqlite3_bind_int(st, 1, year);
    while (sqlite3_step(st) == SQLITE_ROW) {
      Opening o;
      o.nc[0] = sqlite3_column_double(st, 3);
      o.nc[1] = sqlite3_column_double(st, 4);
      o.open[0] = sqlite3_column_double(st, 5);
      o.open[1] = sqlite3_column_double(st, 6);
      for (int k = 0; k < 4; ++k) o.lj[k] = sqlite3_column_double(st, 7 + k);
      o.ljCounts = sqlite3_column_int(st, 2) <= month;
      openings.push_back({Key{QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                         sqlite3_column_bytes(st, 0)),
                              sqlite3_column_int64(st, 1)},
                          o});
    }
    sqlite3_finalize(st);
    std::stable_sort(openings.begin(), openings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  struct Chart {
    qint64 lb, fx, sx, hb;
  };
  QHash<QByteArray, Chart> chart;
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT dm, lb, fx, sx, hb FROM kjkmGL", -1, &st, nullptr), h);
    while (sqlite3_step(st) == SQLITE_ROW)
      chart.insert(
          QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)),
          {sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3),
           sqlite3_column_int64(st, 4)});
    sqlite3_finalize(st);
  }

  auto number = [](double v) {
    Cell c;
    c.null = false;
    c.number = true;
    c.value = v;
    return c;
  };
  Rows rows;
  size_t a = 0, b = 0;
  while (a < lines.size() || b < openings.size()) {
    const bool takeLine = a < lines.size() && (b >= openings.size() || !(openings[b].first < lines[a].first));
    const bool takeOpening =
        b < openings.size() && (a >= lines.size() || !(lines[a].first < openings[b].first));
    const Key key = takeLine ? lines[a].first : openings[b].first;
    const Sums* s = takeLine ? &lines[a].second : nullptr;
    const Opening* o = takeOpening ? &openings[b].second : nullptr;
    std::vector<Cell> row(22);
    row[0] = number(year);
    row[1] = number(month);
    row[2].null = false;
    row[2].text = QString::fromUtf8(key.code);
    row[3] = number(double(key.item));
    if (o) {
      row[4] = number(o->nc[0]);
      row[5] = number(o->nc[1]);
      row[6] = number(o->open[0]);
      row[7] = number(o->open[1]);
    }
    if (s && s->monthLines)
      for (int k = 0; k < 4; ++k) row[size_t(8 + k)] = number(jetdb::roundHalfEven(s->m[k], k % 2 ? 2 : 4));
    if ((s && s->lines) || (o && o->ljCounts))
      for (int k = 0; k < 4; ++k)
        row[size_t(12 + k)] = number(
            jetdb::roundHalfEven((s ? s->y[k] : 0) + (o && o->ljCounts ? o->lj[k] : 0), k % 2 ? 2 : 4));
    const auto c = chart.constFind(key.code);
    if (c != chart.constEnd()) {
      row[16] = number(double(c->lb));
      row[17] = number(double(c->fx));
      row[18] = number(double(c->sx));
      row[19] = number(double(c->hb));
    }
    const bool debit = c != chart.constEnd() && c->fx == 0;
    for (int q = 0; q < 2; ++q) {  // quantity, amount
      const double nc = o ? o->nc[q] : 0;
      const double jf = row[size_t(12 + q)].value, df = row[size_t(14 + q)].value;
      row[size_t(20 + q)] = number(jetdb::roundHalfEven(debit ? nc + jf - df : nc - jf + df, q ? 2 : 4));
    }
    rows.push_back(std::move(row));
    if (takeLine) ++a;
    if (takeOpening) ++b;
  }
  return rows;
}

// ---- today's yardstick: one plain aggregate over plain copies of the lines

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

// One way of getting a query's figures: its run is timed, what it leaves is
// checked against the engine's rows afterwards.
struct Side {
  QString name;
  std::function<void()> run;
  std::function<QString(const Rows& engine)> check;
  std::vector<double> cpu, wall;
};

struct Figure {
  int lines;
  QString query;
  double engineCpu, engineWall, floorCpu, floorWall, goal;
};

// The engine's balances per account code, debit positive.
QMap<QString, qint64> engineBalances(const QString& path, const QStringList& all) {
  QMap<QString, qint64> mine;
  {
    DbQuery q;
    if (!OpenQuery(q, path, QStringLiteral("SELECT kjdm, kjfx, jeYE FROM JDY_YM_Kmfz5"), false, all[0],
                   all[1], all[2], all[3], true))
      std::abort();
    for (q->first(); !q->eof(); q->next()) {
      const qint64 c = std::llround(q->fieldByName(QStringLiteral("jeYE")).asFloat() * 100.0);
      mine[q->fieldByName(QStringLiteral("kjdm")).asString()] +=
          q->fieldByName(QStringLiteral("kjfx")).asInteger() == 0 ? c : -c;
    }
    CloseQuery(q, true);
    for (auto it = mine.begin(); it != mine.end();) it = it.value() == 0 ? mine.erase(it) : std::next(it);
  }
  return mine;
}

// The statement the engine hands SQLite for sql, and SQLite's plan of it on
// the engine's own connection (which carries the engine's tables).
void printPlan(const QString& path, const QString& sql) {
  auto c = jetdb::Connection::open(path, DbPassword);
  const QByteArray text = c->translateStatement(sql).sql.toUtf8();
  std::printf("\n%s\n", text.constData());
  sqlite3* h = c->handle();
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, QByteArray("EXPLAIN QUERY PLAN " + text).constData(), -1, &st, nullptr), h);
  while (sqlite3_step(st) == SQLITE_ROW)
    std::printf("  %3d %3d %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  std::printf("\n");
}

// The engine against the floor, with the goal of each query.
void printFigures(const std::vector<Figure>& figures, int runs) {
  if (!figures.empty()) {
    std::printf("\nThe engine against the floor (one statement), medians of %d runs:\n", runs);
    std::printf("%-9s %-22s %10s %10s %7s %10s %10s %7s %6s\n", "lines", "query", "engine cpu", "floor cpu",
                "ratio", "engine wall", "floor wall", "ratio", "goal");
    for (const Figure& f : figures)
      std::printf("%-9d %-22s %10.3f %10.3f %6.2fx %10.3f %10.3f %6.2fx %5.1fx %s\n", f.lines,
                  qPrintable(f.query), f.engineCpu, f.floorCpu, f.engineCpu / f.floorCpu, f.engineWall,
                  f.floorWall, f.engineWall / f.floorWall, f.goal,
                  f.engineCpu / f.floorCpu <= f.goal ? "met" : "NOT MET");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {20000, 200000, 2000000};
  const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
  const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
  const QString only = qEnvironmentVariable("LEDGERLY_BENCH_ONLY");
  const QString keep = qEnvironmentVariable("LEDGERLY_BENCH_KEEP");
  const int runs = !only.isEmpty() ? 10 : 3;
  std::printf("Medians of %d interleaved runs; ratio = the engine's time / the side's time.\n", runs);
  std::printf("%-9s %-22s %-26s %9s %9s %8s %8s  %s\n", "lines", "query", "side", "cpu s", "wall s", "cpu",
              "wall", "check");
  std::vector<Figure> figures;
  for (int lines : sizes) {
    QTemporaryDir dir;
    const Books b = keptOrGenerated(dir, lines, keep);
    SysDataDir = QFileInfo(b.path).absolutePath() + QLatin1Char('/');
    SelectDbPassword(b.path);
    // The other sides run with the page cache and temporary store the
    // program's connections have: a floor set up worse would flatter the
    // engine. Each floor has a connection of its own, as the engine has, so
    // that the plain copies' reads never empty its cache between rounds.
    std::vector<sqlite3*> handles;
    auto connect = [&] {
      sqlite3* c = OpenFloorConnection(b.path);
      handles.push_back(c);
      return c;
    };
    sqlite3* h = connect();  // the plain copies' and the plans'

    if (only.isEmpty() || only == QLatin1String("open")) {
      // What a dataset pays before its statement runs: opening the file.
      const double t = seconds(
          [&] {
            for (int i = 0; i < 20; ++i) jetdb::Connection::open(b.path, DbPassword).reset();
          },
          runs);
      std::printf("%-9d %-22s %9.4f s a connection\n", lines, "opening the file", t / 20);
    }

    // A query: the engine and the other sides one after another, again and
    // again; each side's median, and its figures checked against the engine's.
    auto measure = [&](const char* name, const QString& sql, const QStringList& p, std::vector<Side> others,
                       double goal) -> double {
      if (!only.isEmpty() && !QString::fromUtf8(name).contains(only)) return 0.0;
      if (qEnvironmentVariableIsSet("LEDGERLY_BENCH_PLAN")) printPlan(b.path, sql);
      DbQuery q;
      std::vector<double> cpu, wall;
      for (int r = 0; r < runs; ++r) {
        CloseQuery(q, true);  // the last run's rows go before the clock starts
        const Spent t = spent([&] {
          if (!OpenQuery(q, b.path, sql, false, p.value(0), p.value(1), p.value(2), p.value(3), true))
            std::abort();
        });
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
        for (Side& o : others) {
          const Spent s = spent(o.run);
          o.cpu.push_back(s.cpu);
          o.wall.push_back(s.wall);
        }
      }
      const Rows engine = rowsOf(*q);
      CloseQuery(q, true);
      const double ec = median(cpu), ew = median(wall);
      std::printf("%-9d %-22s %-26s %9.3f %9.3f\n", lines, name, "engine", ec, ew);
      for (Side& o : others) {
        const double c = median(o.cpu), w = median(o.wall);
        std::printf("%-9d %-22s %-26s %9.3f %9.3f %7.2fx %7.2fx  %s\n", lines, name, qPrintable(o.name), c, w,
                    ec / c, ew / w, qPrintable(o.check(engine)));
        if (goal > 0 && o.name == QLatin1String("floor: one statement"))
          figures.push_back({lines, QString::fromUtf8(name), ec, ew, c, w, goal});
      }
      std::fflush(stdout);
      return ec;
    };
    // The floor's statement; every figure it gives is compared.
    auto floorSide = [&](const QByteArray& sql, const QVariantList& params,
                         const QString& side = QStringLiteral("floor: one statement")) {
      auto rows = std::make_shared<Rows>();
      sqlite3* own = connect();
      return Side{side,
                  [=] { *rows = runStatement(own, sql, params); },
                  [=](const Rows& engine) -> QString {
                    return compareRows(engine, *rows) + QStringLiteral(" to the cent");
                  },
                  {},
                  {}};
    };
    // Today's yardstick: row counts, and the sum of one column on each side.
    auto plainSide = [&](const QByteArray& sql, int column, int engineColumn) {
      auto result = std::make_shared<Result>();
      return Side{QStringLiteral("yardstick: plain copy"),
                  [=] { *result = runLimit(h, sql, column); },
                  [=](const Rows& engine) -> QString {
                    double total = 0;
                    if (engineColumn >= 0)
                      for (const auto& row : engine) total += row[size_t(engineColumn)].value;
                    const bool same = int(engine.size()) == result->rows &&
                                      std::llround(total * 100) == std::llround(result->total * 100);
                    return engineColumn < 0
                               ? QStringLiteral("rows %1/%2").arg(engine.size()).arg(result->rows)
                               : QStringLiteral("rows %1/%2, total %3/%4 %5")
                                     .arg(engine.size())
                                     .arg(result->rows)
                                     .arg(total, 0, 'f', 2)
                                     .arg(result->total, 0, 'f', 2)
                                     .arg(same ? QStringLiteral("equal") : QStringLiteral("DIFFER"));
                  },
                  {},
                  {}};
    };

    const int year = 2024, month = 6;
    const QStringList all{QStringLiteral("0"), QStringLiteral("z"), QString::number(year),
                          QString::number(month)};
    std::vector<Side> balanceSides{floorSide(kFloorBalances, {year, month})};
    {
      auto rows = std::make_shared<Rows>();
      sqlite3* own = connect();
      balanceSides.push_back(Side{QStringLiteral("floor: C pass over index"),
                                  [=] { *rows = cPassBalances(own, year, month); },
                                  [=](const Rows& engine) -> QString {
                                    return compareRows(engine, *rows) + QStringLiteral(" to the cent");
                                  },
                                  {},
                                  {}});
    }
    balanceSides.push_back(plainSide(kLimitBalances, 13, 21));
    const double tBal = measure("balances JDY_YM_Kmfz5", QStringLiteral("SELECT * FROM JDY_YM_Kmfz5"), all,
                                balanceSides, 1.5);
    measure("trial JDY_YM_Kmzz2", QStringLiteral("SELECT * FROM JDY_YM_Kmzz2"), all,
            {floorSide(kFloorTrial, {year, month, b.ledgerTop.size()}),
             floorSide(kGrainTrial, {year, month, b.ledgerTop.size()}, QStringLiteral("by account and item")),
             plainSide(kLimitTrial, 8, 9)},
            1.5);
    const QString topTo = b.ledgerTop + QStringLiteral("z");
    measure("general ledger Zbzz13", QStringLiteral("SELECT * FROM Zbzz13"),
            {b.ledgerTop, topTo, QString::number(year), QStringLiteral("12")},
            {floorSide(floorLedger(false), {year, b.ledgerTop, topTo, b.ledgerTop}),
             plainSide(limitLedger(b.ledgerTop, topTo, false), -1, -1)},
            2.0);
    measure("detail ledger ZbmxA13", QStringLiteral("SELECT * FROM ZbmxA13"),
            {b.detailLeaf, b.detailLeaf, QString::number(year), QStringLiteral("12")},
            {floorSide(floorLedger(true), {year, b.detailLeaf, b.detailLeaf, b.detailLeaf}),
             plainSide(limitLedger(b.detailLeaf, b.detailLeaf, true), -1, -1)},
            2.0);

    const QMap<QString, qint64> mine = engineBalances(b.path, all);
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
          lines >= 2000000 ? 1 : runs);
      const QMap<QString, qint64> theirs = peerBalances(out);
      qint64 diff = 0;
      for (auto it = mine.begin(); it != mine.end(); ++it)
        diff += std::llabs(it.value() - theirs.value(it.key()));
      for (auto it = theirs.begin(); it != theirs.end(); ++it)
        if (!mine.contains(it.key())) diff += std::llabs(it.value());
      std::printf("%-9d %-22s %-26s %9.3f %9s %7.2fx slower than the engine's balances; %d accounts, %s\n",
                  lines, name, "peer", t, "", tBal > 0 ? t / tBal : 0.0, int(theirs.size()),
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
    for (sqlite3* c : handles) sqlite3_close_v2(c);
  }

  printFigures(figures, runs);
  return 0;
}
