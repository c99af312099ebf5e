// The ledger windows on busy sets: each window opened as a user opens it
// (created, the only set chosen, its list filled) and shown on the busiest
// account, and then on every account of its list in turn (a click on each
// entry, the first screen drawn each time), against the bare queries the
// window runs for the same ledgers (the same statements through the same
// data layer, every value of every row read).
//   build/bench/bench_ledgers [lines ...]   (scripts/bench.sh ledgers; default 200000 2000000)
// Times are processor seconds of this process; each side runs once unmeasured,
// then three times, the two sides interleaved and taking turns at going
// first, and the median of each is compared. The goal:
// the window's own work (lists, filling, drawing) adds at most 30% to its
// queries. LEDGERLY_BENCH_ONLY=text runs only the rows whose name holds it.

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
#include "BenchWindows.h"
#include "books/MyScMx3.h"
#include "books/MyScMxAndFz.h"
#include "books/MyScRjz2.h"
#include "books/MyScZz2.h"
#include "books/ScMx3Rows.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/StringGrid.h"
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
  int grid = 0;  // rows the window's grid shows at the end (reported)
};

sqlite3* openNative(const QString& path) {
  sqlite3* h = nullptr;
  check(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
  check(jetdb::registerJetFunctions(h, nullptr), h);
  return h;
}

QString scalar(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), h);
  QString out;
  if (sqlite3_step(st) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {200000, 2000000};
  const QString only = qEnvironmentVariable("LEDGERLY_BENCH_ONLY");
  ScriptedResponder quiet;
  std::printf("%-9s %-30s %6s %10s %10s %7s\n", "lines", "window", "rows", "window s", "queries s", "ratio");

  for (int lines : sizes) {
    InstallFixture install(QDate(kYear, 12, 31));
    QElapsedTimer made;
    made.start();
    QString db;
    const Books books = LayDownBenchSet(install, kYear, lines, &db);
    // A journal: the bank's leaves kept as journals, their lines and
    // openings on one holder.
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
    // The busiest leaf, its level-1 account, the busiest item of a leaf
    // with items, the journal's leaf and holder.
    sqlite3* h = openNative(books.path);
    const QString leaf =
        scalar(h, "SELECT kjdm FROM pzGL GROUP BY kjdm ORDER BY count(*) DESC, kjdm LIMIT 1");
    const QString top =
        scalar(h, "SELECT substr(kjdm,1,4) AS t FROM pzGL GROUP BY t ORDER BY count(*) DESC, t LIMIT 1");
    const QString itemLeaf = scalar(
        h,
        "SELECT kjdm FROM pzGL WHERE fzdm1<>0 AND kjsx=7 GROUP BY kjdm ORDER BY count(*) DESC, kjdm LIMIT 1");
    const QString item =
        scalar(h, QStringLiteral("SELECT fzdm1 FROM pzGL WHERE kjdm='%1' GROUP BY fzdm1 ORDER BY "
                                 "count(*) DESC, fzdm1 LIMIT 1")
                      .arg(itemLeaf)
                      .toUtf8()
                      .constData());
    const QString bankLeaf = scalar(
        h, "SELECT kjdm FROM pzGL WHERE kjdm LIKE '1002%' GROUP BY kjdm ORDER BY count(*) DESC LIMIT 1");
    const QString holder = scalar(h, "SELECT max(id) FROM fzkmGL WHERE bh=2");
    QStringList tops, parents, leaves;
    {
      sqlite3_stmt* st = nullptr;
      check(sqlite3_prepare_v2(h, "SELECT dm, jc, mj FROM kjkmGL ORDER BY dm", -1, &st, nullptr), h);
      while (sqlite3_step(st) == SQLITE_ROW) {
        const QString dm = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (sqlite3_column_int(st, 1) == 1) tops << dm;
        if (sqlite3_column_int(st, 2) == 0)
          parents << dm;
        else
          leaves << dm;
      }
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    std::printf("%-9d %-30s %10.1f s to write; busiest leaf %s, level-1 %s, item %s of %s\n", lines,
                "account set", double(made.elapsed()) / 1000.0, qPrintable(leaf), qPrintable(top),
                qPrintable(item), qPrintable(itemLeaf));
    std::fflush(stdout);

    const Statement setList{QStringLiteral("cwSys.mdb"),
                            QStringLiteral("select * from ztGL where (not IsSelect) order by xh,id"),
                            {}};
    const Statement codeWidth{db, QStringLiteral("SELECT max(len([dm])) AS maxLen FROM kjkmGL"), {}};
    auto general = [&](const QString& code) {
      return Statement{db,
                       QStringLiteral("select * from [zbzz13] where ") + kAllMonths,
                       {code, code + QStringLiteral("z"), kYearText}};
    };
    auto detail = [&](const QString& code) {
      return Statement{
          db, QStringLiteral("select * from zbmxA13 where ") + kAllMonths, {code, code, kYearText}};
    };
    auto itemsOf = [&](const QString& code) {
      const QString c = SqlQuoted(code);
      return Statement{
          db,
          QStringLiteral("SELECT a.* FROM (select distinct fzdm1 from pzGL WHERE (kjdm=") + c +
              QStringLiteral(") UNION  select distinct fzdm1 from yeGL WHERE (kjdm=") + c +
              QStringLiteral(")) AS d LEFT JOIN (SELECT py,wb,mc,id,sx,dwmc FROM fzkmGL) AS a ON "
                             "a.id=d.fzdm1 ORDER BY a.py "),
          {}};
    };
    auto multi = [&](const QString& code) {
      const int k = int(code.size()), n = k + 3;
      const QStringList p{code, code + QStringLiteral("z"), kYearText};
      return QList<Statement>{{db, Mx3AnalysisCodesSql(code, k, n), p},
                              {db, Mx3FrameSql(code, k), p},
                              {db, Mx3AmountsSql(code, k, n), p}};
    };

    QList<Scenario> scenarios;
    // General ledger.
    auto openZz2 = [] {
      auto w = std::make_unique<TfrmScZz2>();
      ScZz2QueryName = QStringLiteral("zbzz13");
      ScZz2AccountTable = QStringLiteral("kjkmGL");
      w->show();
      QCoreApplication::processEvents();
      return w;
    };
    scenarios << Scenario{"general ledger, busiest",
                          [&] {
                            auto w = openZz2();
                            clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, top));
                            draw(w.get());
                            scenarios[0].grid = w->StringGrid1->rowCount() - 1;
                          },
                          [&] {
                            return QList<Statement>{
                                setList,
                                {db, QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"), {}},
                                general(top)};
                          }};
    scenarios << Scenario{"general ledger, all accounts",
                          [&] {
                            auto w = openZz2();
                            for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
                              clickEntry(w->chkLstKjdm, r);
                              draw(w.get());
                            }
                          },
                          [&] {
                            QList<Statement> s{
                                setList,
                                {db, QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"), {}}};
                            for (const QString& t : tops) s << general(t);
                            return s;
                          }};
    // Detail and item ledgers.
    auto openMx = [] {
      auto w = std::make_unique<TfrmScMxAndFz>();
      w->show();
      QCoreApplication::processEvents();
      return w;
    };
    const int detailBusiest = int(scenarios.size());
    scenarios << Scenario{"detail ledger, busiest",
                          [&] {
                            auto w = openMx();
                            clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, leaf));
                            draw(w.get());
                            scenarios[detailBusiest].grid = w->StringGrid1->rowCount() - 1;
                          },
                          [&] {
                            QList<Statement> s{
                                setList,
                                codeWidth,
                                {db, QStringLiteral("select * from kjkmEndALL order by dm"), {}},
                                detail(leaf)};
                            return s;
                          }};
    const int itemBusiest = int(scenarios.size());
    scenarios << Scenario{"item ledger, busiest",
                          [&] {
                            auto w = openMx();
                            clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, itemLeaf));
                            clickEntry(w->chkLstFzdm, [&] {
                              for (int r = 0; r < w->chkLstFzdm->count(); ++r)
                                if (w->chkLstFzdm->item(r)->text().endsWith(QLatin1Char(' ') + item))
                                  return r;
                              std::abort();
                            }());
                            draw(w.get());
                            scenarios[itemBusiest].grid = w->StringGrid1->rowCount() - 1;
                          },
                          [&] {
                            return QList<Statement>{
                                setList,
                                codeWidth,
                                {db, QStringLiteral("select * from kjkmEndALL order by dm"), {}},
                                detail(itemLeaf),
                                itemsOf(itemLeaf),
                                {db,
                                 QStringLiteral("select * from zbmf14 where ") + kAllMonths +
                                     QStringLiteral(" and  (fzdm1 = ") + item + QStringLiteral(")"),
                                 {itemLeaf, itemLeaf, kYearText}}};
                          }};
    scenarios << Scenario{
        "detail ledger, all accounts",
        [&] {
          auto w = openMx();
          for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
            clickEntry(w->chkLstKjdm, r);
            draw(w.get());
          }
        },
        [&] {
          QList<Statement> s{
              setList, codeWidth, {db, QStringLiteral("select * from kjkmEndALL order by dm"), {}}};
          for (const Account& a : books.leaves) {
            s << detail(a.dm);
            if (a.sx > 0) s << itemsOf(a.dm);
          }
          return s;
        }};
    // Multi-column ledger.
    auto openMx3 = [] {
      auto w = std::make_unique<TfrmScMx3>();
      w->show();
      QCoreApplication::processEvents();
      return w;
    };
    const int multiBusiest = int(scenarios.size());
    scenarios << Scenario{
        "multi-column ledger, busiest",
        [&] {
          auto w = openMx3();
          clickEntry(w->chkLstKjdm, rowOf(w->chkLstKjdm, top));
          draw(w.get());
          scenarios[multiBusiest].grid = w->StringGrid1->rowCount() - 1;
        },
        [&] {
          QList<Statement> s{setList, {db, QStringLiteral("select * from kjkmGL order by dm"), {}}};
          s << multi(top);
          return s;
        }};
    scenarios << Scenario{
        "multi-column ledger, all",
        [&] {
          auto w = openMx3();
          for (int r = 0; r < w->chkLstKjdm->count(); ++r) {
            clickEntry(w->chkLstKjdm, r);
            draw(w.get());
          }
        },
        [&] {
          QList<Statement> s{setList, {db, QStringLiteral("select * from kjkmGL order by dm"), {}}};
          for (const QString& p : parents) s << multi(p);
          return s;
        }};
    // Journal.
    const int journalBusiest = int(scenarios.size());
    scenarios << Scenario{
        "journal, busiest",
        [&] {
          auto w = std::make_unique<TfrmScRjz2>();
          w->show();
          QCoreApplication::processEvents();
          clickEntry(w->lstKjdm, rowOf(w->lstKjdm, bankLeaf));
          clickEntry(w->chkLstFzdm, 0);
          draw(w.get());
          scenarios[journalBusiest].grid = w->StringGrid1->rowCount() - 1;
        },
        [&] {
          return QList<Statement>{
              setList,
              codeWidth,
              {db, QStringLiteral("select * from kjkmEndALL where ((sx =1) or (sx =2)) order by dm"), {}},
              {db,
               QStringLiteral("select py, wb, mc,id,sx from fzkmGL where  ((bh = 1) or (bh = 2))  "
                              "order by py"),
               {}},
              {db,
               QStringLiteral("select * from [zbmf15] where ") + kAllMonths +
                   QStringLiteral(" and  (fzdm1 = ") + holder + QStringLiteral(")"),
               {bankLeaf, bankLeaf, kYearText}}};
        }};

    for (Scenario& s : scenarios) {
      if (!only.isEmpty() && !QString::fromUtf8(s.name).contains(only)) continue;
      // The "all accounts" rows at 2,000,000 lines would take many minutes.
      const bool all = QString::fromUtf8(s.name).contains(QLatin1String("all"));
      if (all && lines > 200000 && only.isEmpty()) {
        std::printf("%-9d %-30s %s\n", lines, s.name, "left out (each ledger is a row above at this size)");
        continue;
      }
      const QList<Statement> statements = s.statements();
      // One unmeasured run of each side first, so that neither pays alone
      // for reading the file into the caches; then the sides take turns at
      // going first.
      s.window();
      runBare(statements);
      std::vector<double> tw, tb;
      auto timeWindow = [&] {
        const double start = processorSeconds();
        s.window();
        tw.push_back(processorSeconds() - start);
      };
      auto timeBare = [&] {
        const double start = processorSeconds();
        runBare(statements);
        tb.push_back(processorSeconds() - start);
      };
      for (int run = 0; run < 3; ++run) {
        if (run % 2 == 0) {
          timeWindow();
          timeBare();
        } else {
          timeBare();
          timeWindow();
        }
      }
      const double w = median(tw), b = median(tb);
      std::printf("%-9d %-30s %6d %10.3f %10.3f %6.2fx\n", lines, s.name, s.grid, w, b, w / b);
      std::fflush(stdout);
    }
  }
  return 0;
}
