// The voucher list's search on busy sets: an entry-text and amount search
// over a year's lines as the list runs it (conditions bound, the lines read
// from the voucher lines with the chart's names attached, every row's texts),
// against the floor: one SQLite statement on the set's own file and indexes
// that gives the same lines and amounts (the same conditions, the lines of
// accounts in the chart, the list's columns but the names).
//   build/bench/bench_voucherlist [lines ...]   (scripts/bench.sh voucherlist; default 200000 2000000)
// Before timing, every row and column of the list is compared with the same
// search through the line query A5, and the floor's figures with the list's.
// Times are processor seconds of this process; each side runs once unmeasured,
// then three times, the two sides interleaved and taking turns at going
// first, and the median of each is compared. The goal: at most 1.5 times
// the floor.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "books/ScPz2Rows.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/AppStyle.h"
#include "platform/db/JetFunctions.h"
#include "tests/books/VoucherListThroughA5.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

const QString kText = QStringLiteral("摘要12");
const QString kFrom = QStringLiteral("1000");

// Lines listed and their debits and credits in cents.
struct Figures {
  qint64 lines = 0, debit = 0, credit = 0;
  bool operator==(const Figures&) const = default;
};

qint64 cents(double v) { return std::llround(v * 100); }

VoucherListFilter searched() {
  VoucherListFilter f;
  f.zy = kText;
  f.jf1 = kFrom;
  return f;
}

const VoucherListPeriod kYear{2024, 1, 2024, 12};

QList<QStringList> listRows(const QString& db) {
  VoucherListConditions c;
  QList<QStringList> rows;
  if (!ParseVoucherListFilter(searched(), &c) ||
      !ReadVoucherList(db, VoucherListStatements(kYear, c, QStringLiteral("0")), &rows))
    std::abort();
  return rows;
}

Figures listSide(const QString& db) {
  const QList<QStringList> rows = listRows(db);
  Figures out;
  for (const QStringList& r : rows) {
    ++out.lines;
    out.debit += cents(r[VlJfJe].toDouble());
    out.credit += cents(r[VlDfJe].toDouble());
  }
  return out;
}

// The floor: the year's lines whose entry text holds the text and whose
// debit reaches the amount, of accounts in the chart, in the list's order.
Figures floorSide(sqlite3* h) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(
            h,
            "SELECT id, year, month, day, pzh, pzh2, fjs, zy, kjdm, kjsx, fzdm1, fzsx, jfSL, jfDJ, "
            "jfJE, dfSL, dfDJ, dfJE, zdRen, shRen FROM pzGL WHERE year = ?1 AND month >= 1 AND "
            "month <= 12 AND zy LIKE ?2 ESCAPE '\\' AND jfJE >= ?3 AND kjdm IN (SELECT dm FROM "
            "kjkmGL) ORDER BY month, pzh, XhinPzh, id",
            -1, &st, nullptr),
        h);
  const QByteArray text = ContainsPattern(kText).toUtf8();
  sqlite3_bind_int(st, 1, 2024);
  sqlite3_bind_text(st, 2, text.constData(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(st, 3, kFrom.toDouble());
  const int n = sqlite3_column_count(st);
  int jf = -1, df = -1;
  for (int c = 0; c < n; ++c) {
    const QByteArray name = QByteArray(sqlite3_column_name(st, c)).toLower();
    if (name == "jfje") jf = c;
    if (name == "dfje") df = c;
  }
  Figures out;
  qint64 values = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) values += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : 1;
    ++out.lines;
    out.debit += cents(sqlite3_column_double(st, jf));
    out.credit += cents(sqlite3_column_double(st, df));
  }
  sqlite3_finalize(st);
  if (values < 0) std::abort();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallAppStyle();  // as the program paints
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  ScriptedResponder quiet;
  std::printf("%-9s %7s %10s %10s %7s\n", "lines", "listed", "list s", "floor s", "ratio");
  for (int lines : sizes) {
    InstallFixture install(QDate(2024, 12, 31));
    InitExeDir();
    LoadDataRoot();
    InitDataSubDirs();
    install.useAsDataRoot();
    std::fprintf(stderr, "generating %d lines...\n", lines);
    const Books books = generate(QDir::cleanPath(SysDataDir), lines);
    const QString db = QFileInfo(books.path).fileName();
    {
      QList<QStringList> throughA5;
      if (!VoucherListThroughA5(db, kYear, searched(), QStringLiteral("0"), &throughA5)) std::abort();
      const QList<QStringList> listed = listRows(db);
      if (listed != throughA5) {
        std::fprintf(stderr, "the list differs from the line query: %lld/%lld rows\n",
                     qlonglong(listed.size()), qlonglong(throughA5.size()));
        std::abort();
      }
    }
    sqlite3* h = OpenFloorConnection(books.path);

    const Figures listed = listSide(db), floor = floorSide(h);
    if (!(listed == floor)) {
      std::fprintf(stderr, "the sides differ: %lld/%lld lines\n", listed.lines, floor.lines);
      std::abort();
    }
    std::vector<double> a, b;
    for (int run = 0; run < 3; ++run) {
      const auto list = [&] { a.push_back(seconds([&] { listSide(db); }, 1)); };
      const auto bare = [&] { b.push_back(seconds([&] { floorSide(h); }, 1)); };
      if (run % 2 == 0) {
        list();
        bare();
      } else {
        bare();
        list();
      }
    }
    sqlite3_close_v2(h);
    const double ma = median(a), mb = median(b);
    std::printf("%-9d %7lld %10.3f %10.3f %7.2f\n", lines, listed.lines, ma, mb, mb > 0 ? ma / mb : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
