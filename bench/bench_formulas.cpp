// The report formulas of a full balance sheet and income statement (the
// general enterprise formats of 企业会计准则, 会企01表 and 会企02表 as the
// Ministry of Finance published them in 财会〔2019〕6号, each line from the
// accounts the 企业会计准则 chart of accounts assigns to it), about 150
// cells, evaluated through the formula engine on generated books, against
// one SQLite statement on the set's own file and indexes that computes the
// same figures. Every figure is compared to the cent; the runs interleave.
//   build/bench/bench_formulas [lines ...]     (default 200000 2000000)
// Times are processor seconds of this process (user and system), the
// median of three runs of each side, with wall seconds beside them.
// LEDGERLY_BENCH_KEEP and LEDGERLY_BENCH_REUSE keep and reuse the generated
// sets as bench_queries does (the same folder serves both).

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/JetFunctions.h"
#include "reports/MyFuns_Calc.h"

namespace {

// One line of a statement: its accounts, each added or subtracted.
struct Line {
  const char* name;
  const char* accounts;  // "1001+1002-1231"
};

const Line kBalanceSheet[] = {
    {"货币资金", "1001+1002+1012"},
    {"交易性金融资产", "1101"},
    {"衍生金融资产", "3101"},
    {"应收票据", "1121"},
    {"应收账款", "1122-1231"},
    {"预付款项", "1123"},
    {"其他应收款", "1221+1131+1132"},
    {"存货", "1401+1402+1403+1404+1405+1406+1408+1411-1471+5001+5101"},
    {"持有待售资产", "1481"},
    {"债权投资", "1501"},
    {"其他债权投资", "1503"},
    {"长期应收款", "1531-1532"},
    {"长期股权投资", "1511-1512"},
    {"投资性房地产", "1521"},
    {"固定资产", "1601-1602-1603+1606"},
    {"在建工程", "1604+1605"},
    {"生产性生物资产", "1621-1622"},
    {"油气资产", "1631-1632"},
    {"无形资产", "1701-1702-1703"},
    {"开发支出", "5301"},
    {"商誉", "1711"},
    {"长期待摊费用", "1801"},
    {"递延所得税资产", "1811"},
    {"短期借款", "2001"},
    {"交易性金融负债", "2101"},
    {"应付票据", "2201"},
    {"应付账款", "2202"},
    {"预收款项", "2203"},
    {"应付职工薪酬", "2211"},
    {"应交税费", "2221"},
    {"其他应付款", "2231+2232+2241"},
    {"持有待售负债", "2245"},
    {"长期借款", "2501"},
    {"应付债券", "2502"},
    {"长期应付款", "2701-2702+2711"},
    {"预计负债", "2801"},
    {"递延收益", "2401"},
    {"递延所得税负债", "2901"},
    {"实收资本", "4001"},
    {"资本公积", "4002"},
    {"减：库存股", "4201"},
    {"专项储备", "4301"},
    {"盈余公积", "4101"},
    {"未分配利润", "4103+4104"},
};

// Income lines read the credits, expense lines the debits; a line of gains
// reads credits less debits.
struct IncomeLine {
  const char* name;
  const char* account;
  enum { Credit, Debit, Net } side;
};

const IncomeLine kIncomeStatement[] = {
    {"营业收入", "6001+6051", IncomeLine::Credit}, {"营业成本", "6401+6402", IncomeLine::Debit},
    {"税金及附加", "6403", IncomeLine::Debit},     {"销售费用", "6601", IncomeLine::Debit},
    {"管理费用", "6602", IncomeLine::Debit},       {"财务费用", "6603", IncomeLine::Debit},
    {"其他收益", "6117", IncomeLine::Credit},      {"投资收益", "6111", IncomeLine::Net},
    {"公允价值变动收益", "6101", IncomeLine::Net}, {"信用减值损失", "6702", IncomeLine::Debit},
    {"资产减值损失", "6701", IncomeLine::Debit},   {"资产处置收益", "6115", IncomeLine::Net},
    {"营业外收入", "6301", IncomeLine::Credit},    {"营业外支出", "6711", IncomeLine::Debit},
    {"所得税费用", "6801", IncomeLine::Debit},
};

// A cell: its formula, and the figure as terms over the floor's accounts.
struct Term {
  QString code;
  int sign;    // +1 or -1
  int figure;  // a fetch code: 1, 2, 3, 4, 5, 6, 10, 11
};
struct Cell {
  QString formula;
  std::vector<Term> terms;
};

std::vector<std::pair<QString, int>> Signed(const char* accounts) {
  std::vector<std::pair<QString, int>> out;
  const QString s = QString::fromUtf8(accounts) + QLatin1Char('+');
  int sign = 1;
  QString code;
  for (QChar c : s) {
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
      if (!code.isEmpty()) out.emplace_back(code, sign);
      code.clear();
      sign = c == QLatin1Char('-') ? -1 : 1;
    } else {
      code += c;
    }
  }
  return out;
}

void AddCell(std::vector<Cell>& cells, const std::vector<std::pair<QString, int>>& accounts,
             const std::vector<std::pair<int, int>>& figures) {
  Cell cell;
  for (const auto& [code, sign] : accounts) {
    for (const auto& [figure, figureSign] : figures) {
      const int s = sign * figureSign;
      if (!cell.formula.isEmpty() || s < 0) cell.formula += s < 0 ? QLatin1Char('-') : QLatin1Char('+');
      cell.formula += QStringLiteral("cw(%1,%2)").arg(code).arg(figure);
      cell.terms.push_back({code, s, figure});
    }
  }
  cells.push_back(std::move(cell));
}

std::vector<Cell> StatementCells() {
  std::vector<Cell> cells;
  for (const Line& l : kBalanceSheet) {
    AddCell(cells, Signed(l.accounts), {{6, 1}});  // 期末余额
    AddCell(cells, Signed(l.accounts), {{1, 1}});  // 上年年末余额
  }
  for (const IncomeLine& l : kIncomeStatement) {
    // 本月数, 本年累计数, 上年同期本月数, 上年同期累计数
    for (const auto& [debit, credit] :
         {std::pair{2, 3}, std::pair{4, 5}, std::pair{8, 9}, std::pair{10, 11}}) {
      std::vector<std::pair<int, int>> figures;
      if (l.side == IncomeLine::Credit) figures = {{credit, 1}};
      if (l.side == IncomeLine::Debit) figures = {{debit, 1}};
      if (l.side == IncomeLine::Net) figures = {{credit, 1}, {debit, -1}};
      AddCell(cells, Signed(l.account), figures);
    }
  }
  return cells;
}

// The floor's figures of one leaf account: this year's and last year's.
struct Leaf {
  int fx = 1;  // a code missing from the chart counts on the credit side
  double nc = 0, monthDebit = 0, monthCredit = 0, debit = 0, credit = 0;  // this year
  double lastMonthDebit = 0, lastMonthCredit = 0;                         // last year's month
  double lastDebit = 0, lastCredit = 0;                                   // last year to the month
  std::optional<double> balance;                                          // the balance as a query gave it
};

// One statement over the set's own tables and indexes: the voucher lines
// grouped per year and leaf code as the covering index hands them over (the
// month's and the cumulative debits and credits to the month), the opening
// rows likewise (the year opening, the debits and credits before the set's
// start), each with the account's normal side.
QByteArray FloorSql(int year, int month) {
  return QStringLiteral(
             "SELECT l.y, l.kjdm, k.fx, l.nc, l.mj, l.md, l.j, l.d FROM ("
             "SELECT [year] AS y, kjdm, 0 AS nc, sum(CASE WHEN [month]=%2 THEN jfJE END) AS mj, "
             "sum(CASE WHEN [month]=%2 THEN dfJE END) AS md, sum(jfJE) AS j, sum(dfJE) AS d FROM pzGL "
             "WHERE [year] IN (%3,%1) AND [month]<=%2 GROUP BY [year], kjdm "
             "UNION ALL SELECT [year], kjdm, sum(ncJE), 0, 0, sum(CASE WHEN [month]<=%2 THEN jfjeLJ END), "
             "sum(CASE WHEN [month]<=%2 THEN dfjeLJ END) FROM yeGL WHERE [year] IN (%3,%1) GROUP BY [year], "
             "kjdm"
             ") AS l LEFT JOIN kjkmGL AS k ON k.dm=l.kjdm")
      .arg(year)
      .arg(month)
      .arg(year - 1)
      .toUtf8();
}

QHash<QString, Leaf> RunFloor(sqlite3* h, int year, int month) {
  static const QByteArray sql = FloorSql(year, month);
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), h);
  QHash<QString, Leaf> leaves;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    Leaf& leaf = leaves[code];
    if (sqlite3_column_type(st, 2) != SQLITE_NULL) leaf.fx = sqlite3_column_int(st, 2);
    if (sqlite3_column_int(st, 0) == year) {
      leaf.nc += sqlite3_column_double(st, 3);
      leaf.monthDebit += sqlite3_column_double(st, 4);
      leaf.monthCredit += sqlite3_column_double(st, 5);
      leaf.debit += sqlite3_column_double(st, 6);
      leaf.credit += sqlite3_column_double(st, 7);
    } else {
      leaf.lastMonthDebit += sqlite3_column_double(st, 4);
      leaf.lastMonthCredit += sqlite3_column_double(st, 5);
      leaf.lastDebit += sqlite3_column_double(st, 6);
      leaf.lastCredit += sqlite3_column_double(st, 7);
    }
  }
  sqlite3_finalize(st);
  return leaves;
}

double Figure(const Leaf& l, int figure) {
  switch (figure) {
    case 1:
      return l.nc;
    case 2:
      return l.monthDebit;
    case 3:
      return l.monthCredit;
    case 4:
      return l.debit;
    case 5:
      return l.credit;
    case 6:
      if (l.balance) return *l.balance;
      return l.fx == 0 ? l.nc + l.debit - l.credit : l.nc - l.debit + l.credit;
    case 8:
      return l.lastMonthDebit;
    case 9:
      return l.lastMonthCredit;
    case 10:
      return l.lastDebit;
    default:
      return l.lastCredit;
  }
}

// The cells' figures from the floor's leaves, in cents: each leaf's figures
// added to its level-1 code once, then the cells' terms.
std::vector<qint64> FloorCells(const std::vector<Cell>& cells, const QHash<QString, Leaf>& leaves) {
  static const int kFigures[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
  QHash<QString, std::array<long double, 12>> top;
  for (auto it = leaves.begin(); it != leaves.end(); ++it) {
    auto& sums = top[it.key().left(4)];
    for (int f : kFigures) sums[size_t(f)] += Figure(it.value(), f);
  }
  std::vector<qint64> out;
  for (const Cell& c : cells) {
    long double sum = 0;
    for (const Term& t : c.terms) {
      const auto it = top.constFind(t.code);
      if (it != top.constEnd()) sum += t.sign * (*it)[size_t(t.figure)];
    }
    out.push_back(std::llround(double(sum) * 100));
  }
  return out;
}

// The engine's cells; *caches gets the processor seconds of opening the
// caches (the context month's balances).
std::vector<qint64> EngineCells(const std::vector<Cell>& cells, int year, int month, double* caches) {
  FormulaSettings s;
  s.dbName = QStringLiteral("cw1.mdb");
  s.year = year;
  s.month = month;
  s.rangeFrom = 1;
  s.rangeTo = month;
  s.beginYear = year;
  s.beginMonth = 1;
  FormulaContext ctx;
  const double start = processorSeconds();
  ctx.SetContext(s);
  ctx.OpenCwCache();
  ctx.OpenAuxItemCache();
  *caches = processorSeconds() - start;
  std::vector<qint64> out;
  for (const Cell& c : cells) {
    QString value, error;
    if (!EvaluateFormula(ctx, c.formula, value, error)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(c.formula), qPrintable(error));
      std::abort();
    }
    out.push_back(std::llround(value.toDouble() * 100));
  }
  ctx.CloseAuxItemCache();
  ctx.CloseCwCache();
  return out;
}

// The same figures from the balance query the engine reads, read once per
// period through the data layer and summed in a plain pass: the least the
// engine can do with that query.
std::vector<qint64> SavedCells(const std::vector<Cell>& cells, int year, int month) {
  QHash<QString, Leaf> leaves;
  for (int y : {year, year - 1}) {
    DbQuery q;
    if (!OpenQuery(q, QStringLiteral("cw1.mdb"), QStringLiteral("select * from JDY_YM_Kmmx1 "), false,
                   QStringLiteral("0"), QStringLiteral("z"), QString::number(y), QString::number(month),
                   true))
      std::abort();
    const int kjdm = q->fieldIndex(QStringLiteral("kjdm")), nc = q->fieldIndex(QStringLiteral("ncYE0")),
              jfYJ = q->fieldIndex(QStringLiteral("jfYJ")), dfYJ = q->fieldIndex(QStringLiteral("dfYJ")),
              jfLJ = q->fieldIndex(QStringLiteral("jfLJ")), dfLJ = q->fieldIndex(QStringLiteral("dfLJ")),
              ye = q->fieldIndex(QStringLiteral("YE"));
    for (q->first(); !q->eof(); q->next()) {
      Leaf& l = leaves[q->field(kjdm).asString()];
      if (y == year) {
        l.nc = q->field(nc).asFloat();
        l.monthDebit = q->field(jfYJ).asFloat();
        l.monthCredit = q->field(dfYJ).asFloat();
        l.debit = q->field(jfLJ).asFloat();
        l.credit = q->field(dfLJ).asFloat();
        l.balance = q->field(ye).asFloat();
      } else {
        l.lastMonthDebit = q->field(jfYJ).asFloat();
        l.lastMonthCredit = q->field(dfYJ).asFloat();
        l.lastDebit = q->field(jfLJ).asFloat();
        l.lastCredit = q->field(dfLJ).asFloat();
      }
    }
    CloseQuery(q, true);
  }
  return FloorCells(cells, leaves);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  const int year = 2024, month = 6;
  const std::vector<Cell> cells = StatementCells();
  std::printf("%zu cells; month %d-%02d; medians of three interleaved runs\n", cells.size(), year, month);
  std::printf("%-9s %-32s %9s %9s %8s  %s\n", "lines", "side", "cpu s", "wall s", "÷ floor", "figures");
  for (int lines : sizes) {
    QTemporaryDir dir;
    const Books b = keptOrGenerated(dir, lines, qEnvironmentVariable("LEDGERLY_BENCH_KEEP"));
    SysDataDir = QFileInfo(b.path).absolutePath() + QLatin1Char('/');
    sqlite3* h = OpenFloorConnection(b.path);

    struct Side {
      const char* name;
      std::function<std::vector<qint64>()> run;
      std::vector<double> cpu, wall;
      std::vector<qint64> figures;
    };
    double caches = 0;
    std::vector<double> cachesCpu;
    Side sides[] = {
        {"floor: one statement", [&] { return FloorCells(cells, RunFloor(h, year, month)); }, {}, {}, {}},
        {"balance query once, plain sums", [&] { return SavedCells(cells, year, month); }, {}, {}, {}},
        {"engine: the formulas", [&] { return EngineCells(cells, year, month, &caches); }, {}, {}, {}},
    };
    for (int run = 0; run < 3; ++run) {
      for (Side& side : sides) {
        const Spent t = spent([&] { side.figures = side.run(); });
        side.cpu.push_back(t.cpu);
        side.wall.push_back(t.wall);
      }
      cachesCpu.push_back(caches);
    }
    const double floorCpu = median(sides[0].cpu);
    for (const Side& side : sides) {
      int differ = 0;
      for (size_t i = 0; i < cells.size(); ++i) {
        if (side.figures[i] == sides[0].figures[i]) continue;
        ++differ;
        std::fprintf(stderr, "%s, %s: %lld, floor %lld cents\n", side.name, qPrintable(cells[i].formula),
                     static_cast<long long>(side.figures[i]), static_cast<long long>(sides[0].figures[i]));
      }
      std::printf("%-9d %-32s %9.3f %9.3f %7.2fx  %s\n", lines, side.name, median(side.cpu),
                  median(side.wall), median(side.cpu) / floorCpu,
                  differ == 0 ? "every figure equal to the floor's" : "DIFFER");
    }
    std::printf("%-9s engine ÷ balance query once: %.2fx; of the engine's time %.3f s opened the caches\n",
                "", median(sides[2].cpu) / median(sides[1].cpu), median(cachesCpu));
    std::fflush(stdout);
    sqlite3_close_v2(h);
  }
  return 0;
}
