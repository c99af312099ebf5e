// The aging analysis of the busiest receivable account (1122 with its nine
// leaves, a tenth of them kept per unit) and of 1221 with its lines spread
// over 10,000 units (an opening each) at December: the window's load of
// every counterpart's balance with the lines that explain it, and its table
// by band, against a floor: one SQLite statement on the set's own file and
// indexes giving the same figures (each counterpart's balance, its listed
// lines summed into the bands, the unexplained part in the oldest). The
// goal: at most twice the floor. The figures of both sides are compared
// before any time is taken. The wall-clock seconds a user waits are shown
// beside.
//   build/bench/bench_aging [lines ...]   (default 200000 2000000)
// Times are processor seconds of this process; each side runs once
// unmeasured, then three times, the sides interleaved, and the medians are
// compared.
// Measured on the shared development machine (load 1 to 2; processor seconds,
// ratio to the floor, wall seconds a user waits; neither side's comparison
// texts timed):
//   200,000 lines: 195 counterparts, 5,224 write-off rows: 0.030 (1.11x,
//   0.03 s).
//   2,000,000 lines: 208 counterparts, 50,355 write-off rows: 0.50 (0.75x,
//   0.49 s).
//   1221's 10,000 units: 14,356 parts at 200,000 lines 0.074 (1.12x, 0.07 s);
//   44,315 parts at 2,000,000 lines 0.77 (0.80x, 0.75 s).

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchWindows.h"
#include "analysis/MyScZlfx.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024, kMonth = 12;
// The window's processor time at most this many times the floor's.
constexpr double kGoal = 2.0;

// Each counterpart's balance on its leaf's side, its lines newest first with
// the running sum of their effects, listed up to the first line after which
// the balance is explained; the listed lines summed per band and the rest of
// the balance in the oldest band. ?1, ?2 the codes, ?3, ?4 year and month,
// ?5 … ?14 the bands' newest and oldest month indexes.
const char* const kFloor =
    "with bal as (select kjdm, fzdm1, sum(c) as b from ("
    "  select y.kjdm, y.fzdm1, cast(round(y.ncJE * 100) as integer) as c from yeGL y"
    "  where y.kjdm >= ?1 and y.kjdm <= ?2 and y.year = ?3"
    "  union all select p.kjdm, p.fzdm1, (case when k.fx = 0 then 1 else -1 end) *"
    "   (cast(round(p.jfJE * 100) as integer) - cast(round(p.dfJE * 100) as integer)) from pzGL p"
    "  join kjkmGL k on k.dm = p.kjdm where p.kjdm >= ?1 and p.kjdm <= ?2 and p.year = ?3 and p.month <= ?4)"
    " group by kjdm, fzdm1 having sum(c) <> 0),"
    " l as (select p.kjdm, p.fzdm1, p.year * 12 + p.month - 1 as ym,"
    "  (case when k.fx = 0 then 1 else -1 end) * (cast(round(p.jfJE * 100) as integer) -"
    "   cast(round(p.dfJE * 100) as integer)) as e,"
    "  row_number() over w as rn,"
    "  sum((case when k.fx = 0 then 1 else -1 end) * (cast(round(p.jfJE * 100) as integer) -"
    "   cast(round(p.dfJE * 100) as integer))) over w as cum"
    "  from pzGL p join kjkmGL k on k.dm = p.kjdm"
    "  where p.kjdm >= ?1 and p.kjdm <= ?2 and (p.year < ?3 or (p.year = ?3 and p.month <= ?4))"
    "  window w as (partition by p.kjdm, p.fzdm1 order by p.year desc, p.month desc, p.pzh desc,"
    "   p.XhInPzh desc rows unbounded preceding)),"
    " stop as (select l.kjdm, l.fzdm1, min(l.rn) as last from l join bal b on b.kjdm = l.kjdm and"
    "  b.fzdm1 = l.fzdm1 where l.cum = b.b group by l.kjdm, l.fzdm1)"
    " select b.kjdm, b.fzdm1, b.b,"
    "  sum(case when l.ym <= ?5 and l.ym >= ?6 then l.e end),"
    "  sum(case when l.ym <= ?7 and l.ym >= ?8 then l.e end),"
    "  sum(case when l.ym <= ?9 and l.ym >= ?10 then l.e end),"
    "  sum(case when l.ym <= ?11 and l.ym >= ?12 then l.e end),"
    "  sum(case when l.ym <= ?13 and l.ym >= ?14 then l.e end),"
    "  sum(case when l.ym <= ?15 then l.e end),"
    "  b.b - coalesce(sum(l.e), 0)"
    " from bal b left join stop s on s.kjdm = b.kjdm and s.fzdm1 = b.fzdm1"
    " left join l on l.kjdm = b.kjdm and l.fzdm1 = b.fzdm1 and (s.last is null or l.rn <= s.last)"
    " group by b.kjdm, b.fzdm1, b.b";

// Where the timed floor leaves what it kept, so that it is not left out.
volatile size_t keptFigures = 0;

// The floor's rows: per counterpart "code|item|balance|band cents…" with the
// rest of the balance added to the oldest band, made into texts only for the
// comparison; timed, the figures are only stepped and kept.
void runFloor(sqlite3* h, const QByteArray& code, const QList<AgingBand>& bands, QStringList* out = nullptr) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, kFloor, -1, &st, nullptr), h);
  const QByteArray last = code + "z";
  sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 3, kYear);
  sqlite3_bind_int(st, 4, kMonth);
  for (int b = 0; b < 5; ++b) {
    sqlite3_bind_int(st, 5 + 2 * b, bands[b].start);
    sqlite3_bind_int(st, 6 + 2 * b, bands[b].end);
  }
  sqlite3_bind_int(st, 15, bands[5].start);
  std::vector<qint64> kept;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!out) {
      for (int c = 2; c < 10; ++c) kept.push_back(sqlite3_column_int64(st, c));
      continue;
    }
    QStringList cells{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                      QString::number(sqlite3_column_int64(st, 1)),
                      QString::number(sqlite3_column_int64(st, 2))};
    for (int b = 0; b < 6; ++b) {
      qint64 v = sqlite3_column_int64(st, 3 + b);
      bool held = sqlite3_column_type(st, 3 + b) != SQLITE_NULL;
      if (b == 5 && sqlite3_column_int64(st, 9) != 0) {
        v += sqlite3_column_int64(st, 9);
        held = true;
      }
      cells << (held ? QString::number(v) : QString());
    }
    *out << cells.join(QLatin1Char('|'));
  }
  sqlite3_finalize(st);
  keptFigures = kept.size();
}

// 10,000 counterparts (units) on the leaves of 1221: an opening each, and
// 1221's lines spread over them.
constexpr int kCounterparts = 10000;
constexpr int kFirstCounterpart = 200001;
void addCounterparts(const QString& path) {
  sqlite3* h = OpenFloorConnection(path);
  ExecOrAbort(h, "begin");
  sqlite3_stmt* item = nullptr;
  check(sqlite3_prepare_v2(h, "INSERT INTO fzkmGL (ID, bh, mc) VALUES (?, 7, ?)", -1, &item, nullptr), h);
  for (int i = 0; i < kCounterparts; ++i) {
    const QByteArray mc = QStringLiteral("往来单位%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    sqlite3_bind_int(item, 1, kFirstCounterpart + i);
    sqlite3_bind_text(item, 2, mc.constData(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(item), h);
    sqlite3_reset(item);
  }
  sqlite3_finalize(item);
  ExecOrAbort(h, "update kjkmGL set sx = 7 where dm like '1221%' and mj <> 0");
  ExecOrAbort(
      h,
      "update pzGL set kjsx = 7, fzdm1 = 200001 + ((pzh * 7 + XhinPzh * 13 + month * 31 + day * 101) % 10000)"
      " where kjdm like '1221%'");
  ExecOrAbort(h, "delete from yeGL where kjdm like '1221%'");
  sqlite3_stmt* ye = nullptr;
  check(sqlite3_prepare_v2(
            h, "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, JE) VALUES (2024, 1, ?, ?, 7, ?, ?)",
            -1, &ye, nullptr),
        h);
  for (int i = 0; i < kCounterparts; ++i) {
    const QByteArray leaf = QStringLiteral("1221%1%2")
                                .arg(1 + i % 3, 3, 10, QLatin1Char('0'))
                                .arg(1 + i / 3 % 3, 3, 10, QLatin1Char('0'))
                                .toUtf8();
    const double amount = double(i % 997) * 10 + 0.37;
    sqlite3_bind_text(ye, 1, leaf.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ye, 2, kFirstCounterpart + i);
    sqlite3_bind_double(ye, 3, amount);
    sqlite3_bind_double(ye, 4, amount);
    check(sqlite3_step(ye), h);
    sqlite3_reset(ye);
  }
  sqlite3_finalize(ye);
  ExecOrAbort(h, "commit");
  sqlite3_close_v2(h);
}

// The window's table in the floor's form.
QStringList tableRows(const StringGrid* g) {
  QStringList out;
  for (int r = 1; r + 1 < g->rowCount(); ++r) {
    QStringList cells{g->cell(1, r), g->cell(3, r), QString::number(AmountUnits(g->cell(5, r).toDouble()))};
    for (int c = AgingFirstBandCol; c < AgingFirstBandCol + 6; ++c)
      cells << (g->cell(c, r).isEmpty() ? QString() : QString::number(AmountUnits(g->cell(c, r).toDouble())));
    out << cells.join(QLatin1Char('|'));
  }
  out.sort();
  return out;
}

// The window from its tile to the bands' table; its table's rows in shown
// (read back only for the comparison, which a user does not wait for).
void runWindow(const QString& code, int* rows, QStringList* shown = nullptr) {
  auto w = std::make_unique<TfrmScZlfx>();
  w->show();
  QCoreApplication::processEvents();
  w->cmbKjkm1->setCurrentIndex(w->cmbKjkm1->findText(code + QLatin1Char(' '), Qt::MatchStartsWith));
  w->cmbKjkm1Select();
  w->btnConfirmClick();
  w->btnFenxiClick();
  *rows = w->StrGrd_2_up->rowCount() - 1;
  if (shown) *shown = tableRows(w->StrGrd_3);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallAppStyle();
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  ScriptedResponder quiet;
  std::printf("%-9s %-40s %7s %9s %9s %7s %9s\n", "lines", "what", "rows", "window s", "floor s", "ratio",
              "wait s");

  QList<AgingBand> bands;
  QString message;
  if (!AgingBands(DefaultAgingBands(), kYear, kMonth, QString::number(kYear), QString::number(kMonth), &bands,
                  &message))
    std::abort();

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    addCounterparts(books.path);
    sqlite3* h = OpenFloorConnection(books.path);
    for (const QString& code : {books.ledgerTop, QStringLiteral("1221")}) {
      const QByteArray top = code.toUtf8();

      // Both sides give the same figures before they are timed.
      int listed = 0;
      QStringList floor;
      runFloor(h, top, bands, &floor);
      floor.sort();
      QStringList shown;
      runWindow(code, &listed, &shown);
      if (shown != floor) {
        std::fprintf(stderr, "the window's %lld rows differ from the floor's %lld\n", qlonglong(shown.size()),
                     qlonglong(floor.size()));
        for (int i = 0; i < std::min(shown.size(), floor.size()); ++i)
          if (shown[i] != floor[i]) {
            std::fprintf(stderr, "first: %s / %s\n", qPrintable(shown[i]), qPrintable(floor[i]));
            break;
          }
        std::abort();
      }
      std::fprintf(stderr, "%s: %lld counterparts, %d write-off rows, the same figures\n", qPrintable(code),
                   qlonglong(shown.size()), listed);
      const QByteArray what =
          QStringLiteral("aging of %1 at December, by band (%2 parts)").arg(code).arg(shown.size()).toUtf8();
      const double ratio = CompareWindowWithFloor(
          what.constData(), lines,
          [&] {
            int n = 0;
            runWindow(code, &n);
            return n;
          },
          [&] { runFloor(h, top, bands); });
      std::printf("%-9d %-40s goal %.1fx %s\n", lines, what.constData(), kGoal, goalMet(ratio, kGoal));
      std::fflush(stdout);
    }
    sqlite3_close_v2(h);
  }
  return 0;
}
