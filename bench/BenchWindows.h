#pragma once
// What the window benchmarks share: a generated set laid down in a fresh
// installation as the only set, and the bare side, the statements a window
// runs, each opened afresh through the data layer and every value of every
// row read.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "tests/support/InstallFixture.h"

// Generates a set of `lines` voucher lines of year in the installation, as
// its data root, listed as 基准账套; *db is its file name.
inline Books LayDownBenchSet(InstallFixture& install, int year, int lines, QString* db) {
  InitExeDir();
  LoadDataRoot();
  InitDataSubDirs();
  install.useAsDataRoot();
  QElapsedTimer made;
  made.start();
  std::fprintf(stderr, "generating %d lines...\n", lines);
  Books books = generate(QDir::cleanPath(SysDataDir), lines);
  *db = QFileInfo(books.path).fileName();
  if (!ExecSql(
          QStringLiteral("cwSys.mdb"),
          QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                         "IsSelect, pause, dwmc) values ('基准账套', '1', ") +
              SqlQuoted(*db) + QStringLiteral(", '433', %1, 1, %1, 12, False, False, '基准单位')").arg(year)))
    std::abort();
  std::fprintf(stderr, "%.1f s to write\n", double(made.elapsed()) / 1000.0);
  return books;
}

struct Statement {
  QString db, sql;
  QStringList params;
};

inline qint64 runBare(const QList<Statement>& statements) {
  qint64 values = 0;
  for (const Statement& s : statements) {
    DbQuery q;
    if (!OpenQuery(q, s.db, s.sql, false, s.params.value(0), s.params.value(1), s.params.value(2),
                   s.params.value(3), true)) {
      std::fprintf(stderr, "cannot open: %s\n", qPrintable(s.sql));
      std::abort();
    }
    const int n = q->fieldCount();
    for (q->first(); !q->eof(); q->next())
      for (int c = 0; c < n; ++c) values += q->field(c).value().isValid() ? 1 : 0;
    CloseQuery(q, true);
  }
  return values;
}

// Times the window and its floor in three interleaved rounds after one warm
// run of each, and prints a row: lines, what, rows, the medians of processor
// seconds, their ratio and the window's median wait. Returns the ratio.
inline double CompareWindowWithFloor(const char* what, int lines, const std::function<int()>& window,
                                     const std::function<void()>& bare) {
  int rows = 0;
  std::vector<Spent> sw, sb;
  Interleaved([&] { rows = window(); }, bare, &sw, &sb);
  std::vector<double> tw, tb, wall;
  for (const Spent& s : sw) {
    tw.push_back(s.cpu);
    wall.push_back(s.wall);
  }
  for (const Spent& s : sb) tb.push_back(s.cpu);
  const double w = median(tw), b = median(tb);
  std::printf("%-9d %-40s %7d %9.3f %9.3f %6.2fx %9.3f\n", lines, what, rows, w, b, w / b, median(wall));
  std::fflush(stdout);
  return w / b;
}
