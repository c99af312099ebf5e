// The database engine against hand-written SQLite on a generated account set
// (500 accounts, 200,000 voucher lines): the balance chain opened with its
// four parameters, a filter over 100,000 rows, a 10,000-statement batch.
// Build with -DLEDGERLY_BENCH=ON; run build/bench/bench_db.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/Transaction.h"

namespace {

struct Data {
  QTemporaryDir dir;
  QString path;
  sqlite3* raw = nullptr;  // the hand-written side, same file
  QStringList jetBatch, sqliteBatch;
};

Data* g_data = nullptr;

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void generate(Data& d) {
  // LEDGERLY_BENCH_DIR keeps the generated file for a look at it afterwards.
  const QString keep = qEnvironmentVariable("LEDGERLY_BENCH_DIR");
  d.path = keep.isEmpty() ? d.dir.filePath(QStringLiteral("cw1.mdb")) : keep + QStringLiteral("/cw1.mdb");
  QFile::remove(d.path);
  // The shipped template with its tables, indexes and saved queries.
  if (!QFile::copy(QStringLiteral(LEDGERLY_IMAGE_DIR "/sysdata/cwWrk.mdb"), d.path)) {
    std::fprintf(stderr, "no template in %s; build the image first\n", LEDGERLY_IMAGE_DIR);
    std::abort();
  }
  QFile(d.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  SelectDbPassword(d.path);
  auto db = jetdb::Connection::open(d.path, DbPassword);
  db->execute(
      QStringLiteral("create table batchGL (ID counter, [year] short, [month] short, kjdm string(20), zy "
                     "string(120), jfJE double default 0, IsAuto yesno)"));
  sqlite3* h = db->handle();
  QRandomGenerator rng(20240601);
  jetdb::Transaction fill(*db);
  // 50 level-1 accounts with 9 leaves each: 500 accounts, 450 leaves.
  QStringList leaves;
  sqlite3_stmt* acc = nullptr;
  check(sqlite3_prepare_v2(h, "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES (?,?,?,?,?,?,?,?)",
                           -1, &acc, nullptr),
        h);
  for (int a = 0; a < 50; ++a) {
    const QString top = QString::number(1001 + a);
    const int lb = a % 6, fx = (lb == 1 || lb == 2 || lb == 3) ? 1 : 0;
    for (int l = 0; l <= 9; ++l) {
      const QString dm = l == 0 ? top : top + QStringLiteral("%1").arg(l, 2, 10, QLatin1Char('0'));
      const QByteArray u = dm.toUtf8(), mc = QStringLiteral("科目%1").arg(dm).toUtf8();
      sqlite3_bind_text(acc, 1, u.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(acc, 2, mc.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(acc, 3, l == 0 ? 1 : 2);
      sqlite3_bind_int(acc, 4, l == 0 ? 0 : -1);
      sqlite3_bind_int(acc, 5, lb);
      sqlite3_bind_int(acc, 6, fx);
      sqlite3_bind_int(acc, 7, l == 1 ? 7 : 0);
      sqlite3_bind_int(acc, 8, a < 2 ? -1 : 0);
      check(sqlite3_step(acc), h);
      sqlite3_reset(acc);
      if (l) leaves << dm;
    }
  }
  sqlite3_finalize(acc);
  sqlite3_stmt* item = nullptr;
  check(sqlite3_prepare_v2(h, "INSERT INTO fzkmGL (bh, mc) VALUES (7, ?)", -1, &item, nullptr), h);
  for (int i = 1; i <= 200; ++i) {
    const QByteArray mc = QStringLiteral("单位%1").arg(i).toUtf8();
    sqlite3_bind_text(item, 1, mc.constData(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(item), h);
    sqlite3_reset(item);
  }
  sqlite3_finalize(item);
  // Opening balances: one row per leaf (items for the item accounts).
  sqlite3_stmt* ye = nullptr;
  check(sqlite3_prepare_v2(
            h, "INSERT INTO yeGL (year, month, kjdm, fzdm1, ncJE, JE, ncSL, SL) VALUES (2024,1,?,?,?,?,0,0)",
            -1, &ye, nullptr),
        h);
  for (const QString& dm : leaves) {
    const bool items = dm.endsWith(QLatin1String("01"));
    for (int f = 0; f < (items ? 20 : 1); ++f) {
      const QByteArray u = dm.toUtf8();
      const double je = double(rng.bounded(1000000)) / 100.0;
      sqlite3_bind_text(ye, 1, u.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ye, 2, items ? f + 1 : 0);
      sqlite3_bind_double(ye, 3, je);
      sqlite3_bind_double(ye, 4, je);
      check(sqlite3_step(ye), h);
      sqlite3_reset(ye);
    }
  }
  sqlite3_finalize(ye);
  // 200,000 voucher lines over the year, two lines a voucher.
  sqlite3_stmt* pz = nullptr;
  check(sqlite3_prepare_v2(
            h,
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) "
            "VALUES (2024,?,?,?,?,?,?,?,?,?,?,?)",
            -1, &pz, nullptr),
        h);
  for (int i = 0; i < 200000; ++i) {
    const int month = 1 + i * 12 / 200000;
    const QString dm = leaves[int(rng.bounded(leaves.size()))];
    const bool items = dm.endsWith(QLatin1String("01"));
    const double je = double(rng.bounded(10000000)) / 100.0;
    const bool debit = i % 2 == 0;
    const QByteArray u = dm.toUtf8(), zy = QStringLiteral("摘要%1").arg(i % 997).toUtf8();
    sqlite3_bind_int(pz, 1, month);
    sqlite3_bind_int(pz, 2, 1 + i % 28);
    sqlite3_bind_int(pz, 3, 1 + (i / 2) % 1000);
    sqlite3_bind_int(pz, 4, i % 2);
    sqlite3_bind_text(pz, 5, zy.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(pz, 6, u.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(pz, 7, items ? 1 + int(rng.bounded(20)) : 0);
    sqlite3_bind_double(pz, 8, debit ? double(rng.bounded(100)) : 0);
    sqlite3_bind_double(pz, 9, debit ? je : 0);
    sqlite3_bind_double(pz, 10, debit ? 0 : double(rng.bounded(100)));
    sqlite3_bind_double(pz, 11, debit ? 0 : je);
    check(sqlite3_step(pz), h);
    sqlite3_reset(pz);
  }
  sqlite3_finalize(pz);
  fill.commit();
  for (int i = 0; i < 10000; ++i) {
    const QString dm = leaves[i % leaves.size()];
    d.jetBatch << QStringLiteral(
                      "INSERT INTO batchGL ([year], [month], kjdm, zy, jfJE, IsAuto) VALUES (2024, %1, '%2', "
                      "'批量%3', %4, True)")
                      .arg(1 + i % 12)
                      .arg(dm)
                      .arg(i)
                      .arg(double(i) / 4.0);
    d.sqliteBatch
        << QStringLiteral(
               "INSERT INTO \"batchGL\" (\"year\", \"month\", \"kjdm\", \"zy\", \"jfJE\", \"IsAuto\") "
               "VALUES (2024, %1, '%2', '批量%3', %4, -1)")
               .arg(1 + i % 12)
               .arg(dm)
               .arg(i)
               .arg(double(i) / 4.0);
  }
  db.reset();
  check(sqlite3_open_v2(QFile::encodeName(d.path).constData(), &d.raw, SQLITE_OPEN_READWRITE, nullptr),
        d.raw);
  // The hand-written side needs the collation of the text columns; the
  // comparison is the same code.
  check(jetdb::registerJetFunctions(d.raw, nullptr), d.raw);
}

// The balance of every account and item, written directly for SQLite.
const char* kHandBalance =
    "WITH p AS (SELECT kjdm, fzdm1, month, jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE kjdm >= ?1 AND kjdm <= ?2 "
    "AND "
    "year = ?3), y AS (SELECT * FROM yeGL WHERE kjdm >= ?1 AND kjdm <= ?2 AND year = ?3), m AS (SELECT kjdm, "
    "fzdm1, "
    "round(sum(jfSL),4) AS jfslYJ, round(sum(jfJE),2) AS jfjeYJ, round(sum(dfSL),4) AS dfslYJ, "
    "round(sum(dfJE),2) AS "
    "dfjeYJ FROM p WHERE month = ?4 GROUP BY kjdm, fzdm1), c AS (SELECT kjdm, fzdm1, round(sum(jfSL),4) AS "
    "jfslLJ, "
    "round(sum(jfJE),2) AS jfjeLJ, round(sum(dfSL),4) AS dfslLJ, round(sum(dfJE),2) AS dfjeLJ FROM (SELECT "
    "kjdm, "
    "fzdm1, jfSL, jfJE, dfSL, dfJE FROM p WHERE month <= ?4 UNION ALL SELECT kjdm, fzdm1, jfslLJ, jfjeLJ, "
    "dfslLJ, "
    "dfjeLJ FROM y WHERE month <= ?4) GROUP BY kjdm, fzdm1), k AS (SELECT kjdm, fzdm1 FROM y UNION SELECT "
    "kjdm, "
    "fzdm1 FROM m UNION SELECT kjdm, fzdm1 FROM c) SELECT ?3 AS year, ?4 AS month, k.kjdm, k.fzdm1, y.ncSL, "
    "y.ncJE, "
    "y.SL, y.JE, m.jfslYJ, m.jfjeYJ, m.dfslYJ, m.dfjeYJ, c.jfslLJ, c.jfjeLJ, c.dfslLJ, c.dfjeLJ, a.lb AS "
    "kjlb, a.fx "
    "AS kjfx, a.sx AS kjsx, a.hb AS kjhb, CASE WHEN a.fx = 0 THEN round(coalesce(y.ncSL,0) + "
    "coalesce(c.jfslLJ,0) - "
    "coalesce(c.dfslLJ,0),4) ELSE round(coalesce(y.ncSL,0) - coalesce(c.jfslLJ,0) + coalesce(c.dfslLJ,0),4) "
    "END AS "
    "slYE, CASE WHEN a.fx = 0 THEN round(coalesce(y.ncJE,0) + coalesce(c.jfjeLJ,0) - coalesce(c.dfjeLJ,0),2) "
    "ELSE "
    "round(coalesce(y.ncJE,0) - coalesce(c.jfjeLJ,0) + coalesce(c.dfjeLJ,0),2) END AS jeYE FROM k LEFT JOIN "
    "y ON "
    "y.kjdm = k.kjdm AND y.fzdm1 = k.fzdm1 LEFT JOIN m ON m.kjdm = k.kjdm AND m.fzdm1 = k.fzdm1 LEFT JOIN c "
    "ON "
    "c.kjdm = k.kjdm AND c.fzdm1 = k.fzdm1 LEFT JOIN kjkmGL AS a ON a.dm = k.kjdm";

struct Row {
  std::vector<double> numbers;
  std::string code;
};

// Steps a statement to its end, keeping every value as a plain C++ value.
size_t readAll(sqlite3_stmt* st, double* total, int totalColumn) {
  std::vector<Row> rows;
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row r;
    r.numbers.reserve(size_t(n));
    for (int c = 0; c < n; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
        r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        r.numbers.push_back(0);
      } else {
        r.numbers.push_back(sqlite3_column_double(st, c));
      }
    }
    if (totalColumn >= 0) *total += r.numbers[size_t(totalColumn)];
    rows.push_back(std::move(r));
  }
  return rows.size();
}

void BM_BalanceChain_Engine(benchmark::State& state) {
  DbQuery q;
  double total = 0;
  for (auto _ : state) {
    if (!OpenQuery(q, g_data->path, QStringLiteral("SELECT * FROM JDY_YM_Kmfz5 "), false, QStringLiteral("0"),
                   QStringLiteral("z"), QStringLiteral("2024"), QStringLiteral("6"), true))
      std::abort();
    total = 0;
    for (q->first(); !q->eof(); q->next()) total += q->fieldByName(QStringLiteral("jeYE")).asFloat();
    benchmark::DoNotOptimize(total);
  }
  state.counters["rows"] = q->recordCount();
  state.counters["jeYE"] = total;
}

void BM_BalanceChain_HandSqlite(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(g_data->raw, kHandBalance, -1, &st, nullptr), g_data->raw);
  size_t n = 0;
  double total = 0;
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "z", -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, 2024);
    sqlite3_bind_int(st, 4, 6);
    total = 0;
    n = readAll(st, &total, 21);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(st);
  state.counters["rows"] = double(n);
  state.counters["jeYE"] = total;
}

const QString kFilterSql = QStringLiteral("select * from pzGL where month <= 6");
const QString kFilter = QStringLiteral("(fzdm1=7) and (jfJE>50000)");

void BM_Filter100k_Engine(benchmark::State& state) {
  DbQuery q;
  if (!OpenQuery(q, g_data->path, kFilterSql)) std::abort();
  size_t n = 0;
  for (auto _ : state) {
    q->setFiltered(false);
    q->setFilter(kFilter);
    q->setFiltered(true);
    n = 0;
    for (q->first(); !q->eof(); q->next()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["scanned"] = 0;
  q->setFiltered(false);
  state.counters["scanned"] = q->recordCount();
  state.counters["rows"] = double(n);
}

// Reads every row of one statement by hand, the yardstick the engine's figures are set against.
void handScan(benchmark::State& state, const char* sqlText) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(g_data->raw, sqlText, -1, &st, nullptr), g_data->raw);
  size_t n = 0;
  for (auto _ : state) {
    sqlite3_reset(st);
    double t = 0;
    n = readAll(st, &t, -1);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(st);
  state.counters["rows"] = double(n);
}

void BM_Filter100k_HandSqlite(benchmark::State& state) {
  handScan(state, "SELECT * FROM pzGL WHERE month <= 6 AND fzdm1 = 7 AND jfJE > 50000");
}

// Opening the 100,000 rows the filter runs over: the snapshot against
// reading the same rows by hand.
void BM_Open100k_Engine(benchmark::State& state) {
  DbQuery q;
  for (auto _ : state) {
    if (!OpenQuery(q, g_data->path, kFilterSql, false, {}, {}, {}, {}, true)) std::abort();
    benchmark::DoNotOptimize(q->recordCount());
  }
  state.counters["rows"] = q->recordCount();
}

void BM_Open100k_HandSqlite(benchmark::State& state) {
  handScan(state, "SELECT * FROM pzGL WHERE month <= 6");
}

void clearBatchTable() { sqlite3_exec(g_data->raw, "DELETE FROM batchGL", nullptr, nullptr, nullptr); }

void BM_Batch10000_Engine(benchmark::State& state) {
  for (auto _ : state) {
    const bool ok = ExecSqlBatch(g_data->path, g_data->jetBatch, QString(), QStringLiteral("failed"));
    if (!ok) state.SkipWithError("batch failed");
    state.PauseTiming();
    clearBatchTable();
    state.ResumeTiming();
  }
}

void BM_Batch10000_HandSqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3_exec(g_data->raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QString& s : g_data->sqliteBatch) {
      if (sqlite3_exec(g_data->raw, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(g_data->raw));
    }
    sqlite3_exec(g_data->raw, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    clearBatchTable();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BalanceChain_Engine)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BalanceChain_HandSqlite)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Filter100k_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter100k_HandSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100k_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100k_HandSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch10000_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch10000_HandSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Data data;
  g_data = &data;
  std::fprintf(stderr, "generating the account set...\n");
  generate(data);
  SysDataDir = QFileInfo(data.path).absolutePath() + QLatin1Char('/');
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sqlite3_close_v2(data.raw);
  return 0;
}
