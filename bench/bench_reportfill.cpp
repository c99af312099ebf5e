// Filling the small-enterprise report definition (balance sheet, income
// statement and cash-flow statement of bbdy_zd51.xlsx) for June on a set of
// system 51 with generated vouchers (BenchReportSet.h), against the formula
// benchmark's yardstick: one SQLite statement on the set's own file and indexes (the
// voucher lines and opening rows grouped per account and item), with the
// lines' figures then summed from the template's terms in a plain pass, and
// one more for the cash flows (the lines of the vouchers with a money line
// grouped per voucher and account, each voucher's money shared out over its
// counter-accounts in a plain pass). Every figure of the three statements is
// compared to the cent, and the cash-flow statement's closing line with the
// balance of the money accounts. The yardstick runs on a connection set up
// as the program's (BenchFloor.h); each side runs once warm, then the runs
// interleave, taking turns at going first.
//   build/bench/bench_reportfill [lines ...]     (default 200000)
// Times are processor seconds of this process, the median of three runs of
// each side, with wall seconds beside them; the fill's line says whether it
// meets its goal (1.5 times the yardstick) and the process's peak memory.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <vector>

#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchReportSet.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/AppStyle.h"
#include "platform/db/JetFunctions.h"
#include "reports/FormulaContext.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

constexpr int kYear = 2026, kMonth = 6;
// The fill's processor time at most this many times the yardstick's.
constexpr double kGoal = 1.5;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallAppStyle();  // as the program paints
  ScriptedResponder responder;
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000};
  TemplateSource source;
  if (!ReadTemplateSource(source)) return 1;

  std::printf("bbdy_zd51.xlsx for %d-%02d; medians of three interleaved runs\n", kYear, kMonth);
  std::printf("%-9s %-36s %9s %9s %8s  %s\n", "lines", "side", "cpu s", "wall s", "÷ floor", "figures");
  for (int lines : sizes) {
    InstallFixture install;
    if (!install.isValid()) return 1;
    StartOnInstallation(install);
    NewAccountSet input = SeedSetInput(QStringLiteral("基准"));
    input.templateFile = QStringLiteral("bbdy_zd51.xlsx");
    const CreateResult created = CreateAccountSet(input);
    if (created.outcome != CreateOutcome::Created) return 1;
    const QString db = created.dbname;
    const QString path = SysDataDir + db;
    std::fprintf(stderr, "generating %d lines...\n", lines);
    Generate(path, lines);
    const QString definition = SysDataDir + ReportDefinitionFileName(1);
    const QString target = install.path(QStringLiteral("报表_帐套1_202606.xlsx"));

    sqlite3* h = OpenFloorConnection(path);
    Rows floorRows;
    CashRows floorCash;
    ReportFillResult filled;
    std::vector<double> floorCpu, floorWall, fillCpu, fillWall;
    auto floorSide = [&] {
      floorRows = RunFloor(h, kYear, kMonth);
      floorCash = RunCashFloor(h, kYear, kMonth);
      FloorStatements(source, floorRows, floorCash);
    };
    auto fillSide = [&] {
      FormulaSettings s;
      s.dbName = db;
      s.year = kYear;
      s.month = kMonth;
      s.rangeFrom = 1;
      s.rangeTo = kMonth;
      s.beginYear = kYear;
      s.beginMonth = 1;
      FormulaContext ctx;
      ctx.SetContext(s);
      ctx.OpenCwCache();
      ctx.OpenAuxItemCache();
      ctx.OpenCashFlowCache();
      filled = FillReportWorkbook(ctx, definition, target, ReportSheets::All);
    };
    std::vector<Spent> floorSpent, fillSpent;
    Interleaved(floorSide, fillSide, &floorSpent, &fillSpent);
    for (const Spent& f : floorSpent) {
      floorCpu.push_back(f.cpu);
      floorWall.push_back(f.wall);
    }
    for (const Spent& e : fillSpent) {
      fillCpu.push_back(e.cpu);
      fillWall.push_back(e.wall);
    }
    sqlite3_close_v2(h);
    if (!filled.filled()) {
      std::fprintf(stderr, "the fill failed: %s\n", qPrintable(filled.error));
      return 1;
    }

    int figures = 0;
    QString cash;
    const bool same = SameFigures(target, source, floorRows, floorCash, true, &figures, &cash);
    const double floor = median(floorCpu);
    std::printf("%-9d %-36s %9.3f %9.3f %7.2fx  %d figures\n", lines, "floor: two statements, plain sums",
                floor, median(floorWall), 1.0, figures);
    const double ratio = median(fillCpu) / floor;
    std::printf("%-9d %-36s %9.3f %9.3f %7.2fx  goal %.1fx %s; %s; cash flow %s; peak %.0f MB\n", lines,
                "fill: year reads and flows", median(fillCpu), median(fillWall), ratio, kGoal,
                goalMet(ratio, kGoal), same ? "every figure equal to the floor's" : "DIFFER",
                qPrintable(cash), peakMegabytes());
    std::fflush(stdout);
  }
  return 0;
}
