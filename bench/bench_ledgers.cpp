// The ledger windows on busy sets: each window opened as a user opens it
// (created, the only set chosen, its list filled) and shown on the busiest
// account, and then on every account of its list in turn (a click on each
// entry, the first screen drawn each time), against the bare queries the
// window runs for the same ledgers (the same statements through the same
// data layer, every value of every row read).
//   build/bench/bench_ledgers [lines ...]   (scripts/bench.sh ledgers; default 200000 2000000)
// Times are processor seconds of this process; each side runs once unmeasured,
// then three times (nine when the two together took under half a second),
// the two sides interleaved and taking turns at going first, and the median
// of each is compared. The goal:
// the window's own work (lists, filling, drawing) adds at most 30% to its
// queries. The last columns split a row: the opening alone (the window
// created, its set and lists read, shown and drawn before any click) and
// the part of it that is not its queries, which does not grow with the set;
// and the rest, the clicks, as the same ratio (the rest of the window's
// time to the rest of the queries).
// LEDGERLY_BENCH_ONLY=text runs only the rows whose name holds it.

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchBooks.h"
#include "BenchClock.h"
#include "BenchFloor.h"
#include "BenchWindows.h"
#include "books/ScMx3Rows.h"
#include "books/widgets/MyScMx3.h"
#include "books/widgets/MyScMxAndFz.h"
#include "books/widgets/MyScRjz2.h"
#include "books/widgets/MyScZz2.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetFunctions.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

constexpr int kYear = 2024;
const QString kYearText = QStringLiteral("2024");
const QString kAllMonths = QStringLiteral("(month >= 1) and (month <= 12)");

// A click on an entry's text, and the ledger's first screen drawn (the
// window's pending paint, as the event loop delivers it).
void clickEntry(QListWidget* list, int row) {
  QListWidgetItem* it = list->item(row);
  list->scrollToItem(it);
  const QRect r = list->visualItemRect(it);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + r.width() / 2, r.center().y()));
}
template <typename W>
void draw(W*) {
  QCoreApplication::processEvents();
}

int rowOf(QListWidget* list, const QString& code) {
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->text().startsWith(code + QLatin1Char(' '))) return r;
  std::fprintf(stderr, "no entry %s\n", qPrintable(code));
  std::abort();
}

struct Scenario {
  const char* name;
  std::function<void()> window;
  std::function<QList<Statement>()> statements;
  // The window opened and drawn as above, and closed, before any click, and
  // how many of the statements (the first ones) it runs (reported).
  std::function<void()> opening;
  int openingStatements = 0;
  int grid = 0;  // rows the window's grid shows at the end (reported)
};

sqlite3* openNative(const QString& path) { return OpenFloorConnection(path); }

QString scalar(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
  QString out;
  if (sqlite3_step(st) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

// The accounts the rows are shown on, picked from the written books.
struct Picks {
  QString db;              // the set's file name
  QString leaf;            // the busiest leaf
  bool leafItems = false;  // whether it keeps items (the window then lists them too)
  QString top;             // the busiest level-1 account
  QString itemLeaf;        // the busiest leaf with items
  QString item;            // its busiest item
  QString bankLeaf;        // the journal's leaf
  QString holder;          // the journal's holder
  QStringList tops, parents, leaves;
};

// Keeps the bank's leaves as journals, their lines and openings on one
// holder and picks the accounts.
Picks prepareSet(const Books& books) {
  Picks p;
  p.db = QFileInfo(books.path).fileName();
  {
    sqlite3* h = openNative(books.path);
    check(sqlite3_exec(h,
                       "UPDATE kjkmGL SET sx=2 WHERE dm LIKE '1002%' AND mj<>0;"
                       "INSERT INTO fzkmGL (bh, mc, py) VALUES (2, '基本户', 'jbh');",
                       nullptr, nullptr, nullptr),
          h);
    const QString holder = scalar(h, "SELECT max(id) FROM fzkmGL WHERE bh=2");
    check(sqlite3_exec(h,
                       QStringLiteral("UPDATE pzGL SET kjsx=2, fzdm1=%1 WHERE kjdm LIKE '1002%';"
                                      "UPDATE yeGL SET kjsx=2, fzdm1=%1 WHERE kjdm LIKE '1002%';")
                           .arg(holder)
                           .toUtf8()
                           .constData(),
                       nullptr, nullptr, nullptr),
          h);
    sqlite3_close_v2(h);
  }
  sqlite3* h = openNative(books.path);
  p.leaf = scalar(h, "SELECT kjdm FROM pzGL GROUP BY kjdm ORDER BY count(*) DESC, kjdm LIMIT 1");
  p.leafItems =
      scalar(h, QStringLiteral("SELECT sx FROM kjkmGL WHERE dm='%1'").arg(p.leaf).toUtf8().constData())
          .toInt() > 0;
  p.top = scalar(h, "SELECT substr(kjdm,1,4) AS t FROM pzGL GROUP BY t ORDER BY count(*) DESC, t LIMIT 1");
  p.itemLeaf = scalar(
      h,
      "SELECT kjdm FROM pzGL WHERE fzdm1<>0 AND kjsx=7 GROUP BY kjdm ORDER BY count(*) DESC, kjdm LIMIT 1");
  p.item = scalar(h, QStringLiteral("SELECT fzdm1 FROM pzGL WHERE kjdm='%1' GROUP BY fzdm1 ORDER BY "
                                    "count(*) DESC, fzdm1 LIMIT 1")
                         .arg(p.itemLeaf)
                         .toUtf8()
                         .constData());
  p.bankLeaf =
      scalar(h, "SELECT kjdm FROM pzGL WHERE kjdm LIKE '1002%' GROUP BY kjdm ORDER BY count(*) DESC LIMIT 1");
  p.holder = scalar(h, "SELECT max(id) FROM fzkmGL WHERE bh=2");
  {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT dm, jc, mj FROM kjkmGL ORDER BY dm", -1, &st, nullptr), h);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString dm = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      if (sqlite3_column_int(st, 1) == 1) p.tops << dm;
      if (sqlite3_column_int(st, 2) == 0)
        p.parents << dm;
      else
        p.leaves << dm;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(h);
  return p;
}

// The statements the windows run.
Statement setList() {
  return {QStringLiteral("cwSys.mdb"),
          QStringLiteral("select * from ztGL where (not IsSelect) order by xh,id"),
          {}};
}
Statement codeWidth(const QString& db) {
  return {db, QStringLiteral("SELECT max(len([dm])) AS maxLen FROM kjkmGL"), {}};
}
Statement generalOf(const QString& db, const QString& code) {
  return {db,
          QStringLiteral("select * from [zbzz13] where ") + kAllMonths,
          {code, code + QStringLiteral("z"), kYearText}};
}
Statement detailOf(const QString& db, const QString& code) {
  return {db, QStringLiteral("select * from zbmxA13 where ") + kAllMonths, {code, code, kYearText}};
}
Statement itemsOf(const QString& db, const QString& code) {
  const QString c = SqlQuoted(code);
  return {db,
          QStringLiteral("SELECT a.* FROM (select distinct fzdm1 from pzGL WHERE (kjdm=") + c +
              QStringLiteral(") UNION  select distinct fzdm1 from yeGL WHERE (kjdm=") + c +
              QStringLiteral(")) AS d LEFT JOIN (SELECT py,wb,mc,id,sx,dwmc FROM fzkmGL) AS a ON "
                             "a.id=d.fzdm1 ORDER BY a.py "),
          {}};
}
QList<Statement> multiOf(const QString& db, const QString& code) {
  const int k = int(code.size()), n = k + 3;
  const QStringList p{code, code + QStringLiteral("z"), kYearText};
  return {{db, Mx3AnalysisCodesSql(code, k, n), p},
          {db, Mx3FrameSql(code, k), p},
          {db, Mx3AmountsSql(code, k, n), p}};
}

template <typename W>
std::unique_ptr<W> openShown() {
  auto w = std::make_unique<W>();
  w->show();
  QCoreApplication::processEvents();
  return w;
}

// General ledger.
void addGeneralScenarios(QList<Scenario>& scenarios, const Picks& p) {
  auto openZz2 = [] {
    auto w = std::make_unique<TfrmScZz2>();
    ScZz2QueryName = QStringLiteral("zbzz13");
    ScZz2AccountTable = QStringLiteral("kjkmGL");
    w->show();
    QCoreApplication::processEvents();
    return w;
  };
  const Statement levelOne{p.db, QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"), {}};
  QList<Scenario>* list = &scenarios;
  const int busiest = int(scenarios.size());
  scenarios << Scenario{"general ledger, busiest",
                        [=] {
                          auto w = openZz2();
                          clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, p.top));
                          draw(w.get());
                          (*list)[busiest].grid = w->StringGrid1->rowCount() - 1;
                        },
                        [=] {
                          return QList<Statement>{setList(), levelOne, generalOf(p.db, p.top)};
                        },
                        openZz2, 2};
  scenarios << Scenario{"general ledger, all accounts",
                        [=] {
                          auto w = openZz2();
                          for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
                            clickEntry(w->chkLstKjdm, r);
                            draw(w.get());
                          }
                        },
                        [=] {
                          QList<Statement> s{setList(), levelOne};
                          for (const QString& t : p.tops) s << generalOf(p.db, t);
                          return s;
                        },
                        openZz2, 2};
}

// Detail and item ledgers.
void addDetailScenarios(QList<Scenario>& scenarios, const Picks& p, const Books& books) {
  const Statement endAll{p.db, QStringLiteral("select * from kjkmEndALL order by dm"), {}};
  QList<Scenario>* list = &scenarios;
  const int detailBusiest = int(scenarios.size());
  scenarios << Scenario{"detail ledger, busiest",
                        [=] {
                          auto w = openShown<TfrmScMxAndFz>();
                          clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, p.leaf));
                          draw(w.get());
                          (*list)[detailBusiest].grid = w->StringGrid1->rowCount() - 1;
                        },
                        [=] {
                          QList<Statement> s{setList(), codeWidth(p.db), endAll, detailOf(p.db, p.leaf)};
                          if (p.leafItems) s << itemsOf(p.db, p.leaf);
                          return s;
                        },
                        openShown<TfrmScMxAndFz>, 3};
  const int itemBusiest = int(scenarios.size());
  scenarios << Scenario{"item ledger, busiest",
                        [=] {
                          auto w = openShown<TfrmScMxAndFz>();
                          clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, p.itemLeaf));
                          clickEntry(w->chkLstFzdm, [&] {
                            for (int r = 0; r < w->chkLstFzdm->count(); ++r)
                              if (w->chkLstFzdm->item(r)->text().endsWith(QLatin1Char(' ') + p.item))
                                return r;
                            std::abort();
                          }());
                          draw(w.get());
                          (*list)[itemBusiest].grid = w->StringGrid1->rowCount() - 1;
                        },
                        [=] {
                          return QList<Statement>{
                              setList(),
                              codeWidth(p.db),
                              endAll,
                              detailOf(p.db, p.itemLeaf),
                              itemsOf(p.db, p.itemLeaf),
                              {p.db,
                               QStringLiteral("select * from zbmf14 where ") + kAllMonths +
                                   QStringLiteral(" and  (fzdm1 = ") + p.item + QStringLiteral(")"),
                               {p.itemLeaf, p.itemLeaf, kYearText}}};
                        },
                        openShown<TfrmScMxAndFz>, 3};
  const QList<Account> leaves = books.leaves;
  scenarios << Scenario{"detail ledger, all accounts",
                        [=] {
                          auto w = openShown<TfrmScMxAndFz>();
                          for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
                            clickEntry(w->chkLstKjdm, r);
                            draw(w.get());
                          }
                        },
                        [=] {
                          QList<Statement> s{setList(), codeWidth(p.db), endAll};
                          for (const Account& a : leaves) {
                            s << detailOf(p.db, a.dm);
                            if (a.sx > 0) s << itemsOf(p.db, a.dm);
                          }
                          return s;
                        },
                        openShown<TfrmScMxAndFz>, 3};
}

// Multi-column ledger and journal.
void addMultiAndJournalScenarios(QList<Scenario>& scenarios, const Picks& p) {
  const Statement chart{p.db, QStringLiteral("select * from kjkmGL order by dm"), {}};
  QList<Scenario>* list = &scenarios;
  const int multiBusiest = int(scenarios.size());
  scenarios << Scenario{"multi-column ledger, busiest",
                        [=] {
                          auto w = openShown<TfrmScMx3>();
                          clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, p.top));
                          draw(w.get());
                          (*list)[multiBusiest].grid = w->StringGrid1->rowCount() - 1;
                        },
                        [=] {
                          QList<Statement> s{setList(), chart};
                          s << multiOf(p.db, p.top);
                          return s;
                        },
                        openShown<TfrmScMx3>, 2};
  scenarios << Scenario{"multi-column ledger, all",
                        [=] {
                          auto w = openShown<TfrmScMx3>();
                          for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
                            clickEntry(w->chkLstKjdm, r);
                            draw(w.get());
                          }
                        },
                        [=] {
                          QList<Statement> s{setList(), chart};
                          for (const QString& parent : p.parents) s << multiOf(p.db, parent);
                          return s;
                        },
                        openShown<TfrmScMx3>, 2};
  const int journalBusiest = int(scenarios.size());
  scenarios << Scenario{
      "journal, busiest",
      [=] {
        auto w = openShown<TfrmScRjz2>();
        clickEntry(w->lstKjdm, rowOf(w->lstKjdm, p.bankLeaf));
        clickEntry(w->chkLstFzdm, 0);
        draw(w.get());
        (*list)[journalBusiest].grid = w->StringGrid1->rowCount() - 1;
      },
      [=] {
        return QList<Statement>{
            setList(),
            codeWidth(p.db),
            {p.db, QStringLiteral("select * from kjkmEndALL where ((sx =1) or (sx =2)) order by dm"), {}},
            {p.db,
             QStringLiteral("select py, wb, mc,id,sx from fzkmGL where  ((bh = 1) or (bh = 2))  order by py"),
             {}},
            {p.db,
             QStringLiteral("select * from [zbmf15] where ") + kAllMonths +
                 QStringLiteral(" and  (fzdm1 = ") + p.holder + QStringLiteral(")"),
             {p.bankLeaf, p.bankLeaf, kYearText}}};
      },
      openShown<TfrmScRjz2>, 4};
}

// One row: each side once unmeasured, so that neither pays alone for
// reading the file into the caches; then three runs, the sides taking
// turns at going first. The opening alone is timed after each pair.
void runScenario(Scenario& s, int lines) {
  const QList<Statement> statements = s.statements();
  const double first = processorSeconds();
  s.window();
  runBare(statements);
  // Short rows take more runs: on a shared machine a few milliseconds of
  // someone else's work would otherwise decide their median.
  const int runs = processorSeconds() - first < 0.5 ? 9 : 3;
  std::vector<double> tw, tb, to, tob;
  auto timed = [](const std::function<void()>& f, std::vector<double>& into) {
    const double start = processorSeconds();
    f();
    into.push_back(processorSeconds() - start);
  };
  const std::function<void()> bare = [&] { runBare(statements); };
  const QList<Statement> openingStatements = statements.mid(0, s.openingStatements);
  const std::function<void()> openingBare = [&] { runBare(openingStatements); };
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) {
      timed(s.window, tw);
      timed(bare, tb);
      timed(s.opening, to);
      timed(openingBare, tob);
    } else {
      timed(bare, tb);
      timed(s.window, tw);
      timed(openingBare, tob);
      timed(s.opening, to);
    }
  }
  const double w = median(tw), b = median(tb), o = median(to), ob = median(tob);
  std::printf("%-9d %-30s %6d %10.3f %10.3f %6.2fx %10.3f %10.3f %6.2fx\n", lines, s.name, s.grid, w, b,
              w / b, o, o - ob, (w - o) / (b - ob));
  std::fflush(stdout);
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
  const QString only = qEnvironmentVariable("LEDGERLY_BENCH_ONLY");
  ScriptedResponder quiet;
  std::printf("%-9s %-30s %6s %10s %10s %7s %10s %10s %7s\n", "lines", "window", "rows", "window s",
              "queries s", "ratio", "opening s", "its own s", "clicks");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QElapsedTimer made;
    made.start();
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    const Picks p = prepareSet(books);
    std::printf("%-9d %-30s %10.1f s to write; busiest leaf %s, level-1 %s, item %s of %s\n", lines,
                "account set", double(made.elapsed()) / 1000.0, qPrintable(p.leaf), qPrintable(p.top),
                qPrintable(p.item), qPrintable(p.itemLeaf));
    std::fflush(stdout);

    QList<Scenario> scenarios;
    addGeneralScenarios(scenarios, p);
    addDetailScenarios(scenarios, p, books);
    addMultiAndJournalScenarios(scenarios, p);
    for (Scenario& s : scenarios) {
      if (!only.isEmpty() && !QString::fromUtf8(s.name).contains(only)) continue;
      // The "all accounts" rows at 2,000,000 lines would take many minutes.
      const bool all = QString::fromUtf8(s.name).contains(QLatin1String("all"));
      if (all && lines > 200000 && only.isEmpty()) {
        std::printf("%-9d %-30s %s\n", lines, s.name, "left out (each ledger is a row above at this size)");
        continue;
      }
      runScenario(s, lines);
    }
  }
  return 0;
}
