// The full export of one busy set: vouchers, the general ledger, the detail
// and item ledgers (模式3) and the journals, each a saved workbook, against
// the floor: the same ledger statements opened through the same data layer
// with every row read, and as many cells written with the workbook engine
// into as many sheets and saved. The goal: the export takes at most 1.5
// times its floor. Also the peak memory of the export (VmHWM, reset before).
//   build/bench/bench_export [lines ...]   (scripts/bench.sh export; default 200000)
// Times are processor seconds; each side runs once unmeasured, then three
// times, interleaved and taking turns at going first; the medians compare.
// Measured on the shared development machine (load 7 to 12): 200,000 lines
// (5.0 million cells) 17.7 to 21.3 s against 10.6 to 11.9 s (1.66x to 1.79x),
// peak 612 MB: above the goal. Adding a sheet no longer renumbers or scans the
// others, which made the floor faster as well (its one workbook holds all the
// sheets). The borders' blank cells and the formats give the workbooks about
// twice the floor's text to write and compress.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchWindows.h"
#include "books/LedgerRows.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/ExportRun.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;

// The bank accounts become journals of one holder item, so that the
// journals have rows.
void makeJournals(const QString& db) {
  const QStringList sql{QStringLiteral("insert into fzkmGL (bh, mc, py) values (2, '基本户', 'jbh')"),
                        QStringLiteral("update kjkmGL set sx = 2 where dm like '1002%' and jc = 3"),
                        QStringLiteral("update pzGL set kjsx = 2, fzdm1 = (select max(id) from fzkmGL where "
                                       "bh = 2) where kjdm like '1002%'"),
                        QStringLiteral("update yeGL set kjsx = 2, fzdm1 = (select max(id) from fzkmGL where "
                                       "bh = 2) where kjdm like '1002%'")};
  if (!ExecSqlBatch(db, sql, {}, QStringLiteral("journals"))) std::abort();
}

void clearFolder(const QString& folder) {
  for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + f);
}

long long peakKilobytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}
void resetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000};
  ScriptedResponder quiet;
  std::printf("%-9s %-22s %8s %10s %10s %7s %9s\n", "lines", "what", "cells", "export s", "floor s", "ratio",
              "peak MB");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QString db;
    LayDownBenchSet(install, kYear, lines, &db);
    makeJournals(db);
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');

    ExportRequest request;
    request.folder = folder;
    request.year = QString::number(kYear);
    request.vouchers = request.generalLedger = request.journals = true;
    request.totalsOnly = false;
    request.mode = 3;
    request.detail[0] = true;
    ExportSetInfo set;
    set.dbName = db;
    set.name = QStringLiteral("基准账套");
    set.unitName = QStringLiteral("基准单位");
    set.id = 1;
    auto exportAll = [&] {
      clearFolder(folder);
      ExportRun run(request, ExportSettings());
      run.exportSet(set);
      if (!run.failures().isEmpty() || run.written().size() != 4) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(run.failures().join(QLatin1Char(' '))));
        std::abort();
      }
    };

    // What the export wrote: its sheets and cells, and the statements it
    // runs, read back from the set as the export chooses them.
    resetPeak();
    exportAll();
    const long long peak = peakKilobytes();
    QList<int> sheetCells;
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
      sheets::Workbook book;
      if (!book.open(folder + f)) std::abort();
      for (int i = 0; i < book.sheetCount(); ++i) {
        int cells = 0;
        const sheets::Worksheet* ws = book.sheet(i);
        ws->forEachHeldCell(ws->usedRange(),
                            [&](int r, int c) { cells += ws->value(r, c).isEmpty() ? 0 : 1; });
        sheetCells << cells;
      }
    }
    qint64 cellCount = 0;
    for (int c : sheetCells) cellCount += c;

    const QString y = QString::number(kYear);
    const QString months = MonthCondition(1, 12);
    QList<Statement> statements{
        {db,
         QStringLiteral("select kjdm,fzdm1,kjsx,fzsx from yeGL WHERE (year=") + y + QStringLiteral(") and ") +
             months + QStringLiteral(" UNION select kjdm,fzdm1,kjsx,fzsx from pzGL WHERE (year=") + y +
             QStringLiteral(") and ") + months + QStringLiteral(" ORDER BY kjdm"),
         {}},
        {db,
         QStringLiteral("select * from A4 where ") + months +
             QStringLiteral(" order by year, month, pzh, XhInPzh, id"),
         {QStringLiteral("0"), QStringLiteral("z"), y}}};
    {
      DbQuery q;
      if (!OpenQuery(q, db, QStringLiteral("select dm from kjkmGL where jc=1"), false)) std::abort();
      for (q->first(); !q->eof(); q->next()) {
        const QString dm = q->field(0).asString();
        statements.append(
            {db, QStringLiteral("select * from zbzz13 where ") + months, {dm, dm + QStringLiteral("z"), y}});
      }
      // One detail statement per leaf used; the item ledgers and journals
      // read one statement per account and split it by item.
      if (!OpenQuery(q, db,
                     QStringLiteral("select kjdm, kjsx, max(fzdm1) as item from pzGL where [year] = ") + y +
                         QStringLiteral(" group by kjdm, kjsx order by kjdm"),
                     false, {}, {}, {}, {}, true))
        std::abort();
      for (q->first(); !q->eof(); q->next()) {
        const QString dm = q->field(0).asString();
        const int sx = int(q->field(1).asInteger());
        if (sx != 0 && q->field(2).asInteger() == 0) continue;  // no item: no item sheet, no statement
        statements.append({db,
                           (sx == 0 ? QStringLiteral("select * from zbmxA13 where ")
                                    : QStringLiteral("select * from zbmf14 where ")) +
                               months,
                           {dm, dm, y}});
        if (sx == 2)
          statements.append({db, QStringLiteral("select * from zbmf15 where ") + months, {dm, dm, y}});
      }
      CloseQuery(q, true);
    }
    auto floor = [&] {
      clearFolder(folder);
      runBare(statements);
      sheets::Workbook book(1);
      int n = 0;
      for (int cells : sheetCells) {
        sheets::Worksheet* ws = n++ == 0 ? book.sheet(0) : book.addSheet();
        for (int i = 0; i < cells; ++i) ws->setNumber(5 + i / 10, 2 + i % 10, i * 0.25);
      }
      if (!book.saveAs(folder + QStringLiteral("floor.xlsx"))) std::abort();
    };

    exportAll();
    floor();
    std::vector<double> te, tf;
    for (int run = 0; run < 3; ++run) {
      auto e = [&] {
        const double start = processorSeconds();
        exportAll();
        te.push_back(processorSeconds() - start);
      };
      auto f = [&] {
        const double start = processorSeconds();
        floor();
        tf.push_back(processorSeconds() - start);
      };
      if (run % 2 == 0) {
        e();
        f();
      } else {
        f();
        e();
      }
    }
    const double e = median(te), f = median(tf);
    std::printf("%-9d %-22s %8lld %10.3f %10.3f %6.2fx %9.0f\n", lines, "full export", (long long)cellCount,
                e, f, e / f, double(peak) / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
