// Voucher entry on a busy set: saving a 10-line voucher into a set of
// 200,000 voucher lines, opening a month of 2,000 vouchers, moving to the
// next voucher and a line's balances after the move and after another month
// opens, each driven through the entry window as a user drives it (clicks,
// typed header, Enter), and each against the same writes or reads done by
// hand in SQLite on the same file. The set carries the statistics the
// program itself keeps, nothing more.
//   build/bench/bench_vouchers [lines]     (scripts/bench.sh vouchers builds and runs it)
// Times are processor seconds of this process per action, averaged over
// several actions, so the absolute figures say whether it feels instant and
// the ratios say what the window costs above the bare statements.

#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <memory>

#include "BenchClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

constexpr int kYear = 2026;
constexpr int kBusyMonth = 6;    // the bookkeeping month: saves go here
constexpr int kOtherMonth = 5;   // the month the open alternates with
constexpr int kPerMonth = 2000;  // vouchers in every month
constexpr int kSaveLines = 10;

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QWidget* focus(QWidget* fallback) {
  QWidget* f = QApplication::focusWidget();
  return f ? f : fallback;
}

void key(QWidget* w, Qt::Key k) {
  QTest::keyClick(focus(w), k);
  settle();
}

void type(QWidget* w, const QString& text) {
  QTest::keyClicks(focus(w), text);
  settle();
}

void click(QPushButton* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

// Leaf accounts without items, quantities, foreign amounts or journal data:
// lines on them need no detail dialog.
QStringList plainLeaves(sqlite3* h) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(h, "SELECT dm FROM kjkmGL WHERE mj <> 0 ORDER BY dm", -1, &st, nullptr), h);
  while (sqlite3_step(st) == SQLITE_ROW)
    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

// 2,000 vouchers in every month of the year, 8 or 9 lines each, balanced:
// the lines before the last are debits, the last credits their sum.
int fill(sqlite3* h, const QStringList& leaves, int lines) {
  QRandomGenerator rng(20260601u);
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(
            h,
            "INSERT INTO pzGL (year, month, day, pzh, XhInPzh, zy, kjdm, kjsx, fzdm1, jfJE, dfJE, zdRen) "
            "VALUES (?,?,?,?,?,?,?,0,0,?,?,'x')",
            -1, &st, nullptr),
        h);
  const int vouchers = 12 * kPerMonth;
  int written = 0;
  for (int v = 0; v < vouchers; ++v) {
    const int month = 1 + v / kPerMonth, pzh = 1 + v % kPerMonth;
    // Spread the requested lines evenly over the vouchers (at least 2 each).
    const int n = std::max(2, int(qint64(lines) * (v + 1) / vouchers - qint64(lines) * v / vouchers));
    qint64 sum = 0;
    for (int x = 1; x <= n; ++x) {
      const bool last = x == n;
      const qint64 cents = last ? sum : 100 + qint64(rng.bounded(5000000));
      sum += last ? 0 : cents;
      const QByteArray zy = QStringLiteral("摘要%1").arg(pzh % 97).toUtf8();
      const QByteArray dm = leaves[int(rng.bounded(uint(leaves.size())))].toUtf8();
      sqlite3_bind_int(st, 1, kYear);
      sqlite3_bind_int(st, 2, month);
      sqlite3_bind_int(st, 3, 1 + pzh % 28);
      sqlite3_bind_int(st, 4, pzh);
      sqlite3_bind_int(st, 5, x);
      sqlite3_bind_text(st, 6, zy.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 7, dm.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 8, last ? 0.0 : double(cents) / 100.0);
      sqlite3_bind_double(st, 9, last ? double(cents) / 100.0 : 0.0);
      check(sqlite3_step(st), h);
      sqlite3_reset(st);
      ++written;
    }
  }
  sqlite3_finalize(st);
  return written;
}

// Reads every column of every row a statement gives, as the window's
// dataset would.
int readAll(sqlite3* h, sqlite3_stmt* st) {
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) (void)sqlite3_column_text(st, c);
    ++rows;
  }
  check(rc, h);
  sqlite3_reset(st);
  return rows;
}

void report(const char* action, double window, double limit, int runs) {
  std::printf("%-40s %9.2f ms %9.3f ms %8.1fx  (%d runs)\n", action, window * 1000, limit * 1000,
              window / limit, runs);
}

// What the measurements share: the entry window on the busy set, the
// yardstick's connection to the same file and its statement reading a
// voucher.
struct Bench {
  ScriptedResponder* responder = nullptr;
  TfrmPzSr* w = nullptr;
  sqlite3* h = nullptr;
  QStringList leaves;
  sqlite3_stmt* voucher = nullptr;
  double lookLimit = 0;  // by hand: a line's balances

  int readVoucher(int month, int pzh) {
    sqlite3_bind_int(voucher, 1, kYear);
    sqlite3_bind_int(voucher, 2, month);
    sqlite3_bind_int(voucher, 3, pzh);
    return readAll(h, voucher);
  }
};

// Saving a 10-line voucher: only the click on 保存 is timed.
bool measureSave(Bench& b) {
  const int saves = 10;
  double saveWindow = 0;
  for (int s = 0; s < saves; ++s) {
    click(b.w->btnAdd1);
    // Enter from the header to the grid's first line.
    for (int i = 0; i < 6 && QApplication::focusWidget() != b.w->StringGrid1 &&
                    !b.w->StringGrid1->isAncestorOf(QApplication::focusWidget());
         ++i)
      key(b.w, Qt::Key_Return);
    for (int x = 1; x <= kSaveLines; ++x) {
      const bool last = x == kSaveLines;
      type(b.w->StringGrid1, QStringLiteral("bench%1").arg(x));
      key(b.w->StringGrid1, Qt::Key_Return);
      type(b.w->StringGrid1, b.leaves[(s * kSaveLines + x) % b.leaves.size()]);
      key(b.w->StringGrid1, Qt::Key_Return);
      key(b.w->StringGrid1, Qt::Key_Return);
      if (!last) type(b.w->StringGrid1, QStringLiteral("100.25"));
      key(b.w->StringGrid1, Qt::Key_Return);
      if (last) type(b.w->StringGrid1, QStringLiteral("902.25"));
      key(b.w->StringGrid1, Qt::Key_Return);
    }
    b.responder->clear();
    const double start = processorSeconds();
    click(b.w->btnSave);
    saveWindow += processorSeconds() - start;
    if (b.responder->shown() != QStringList{QStringLiteral("保存成功！")}) {
      std::fprintf(stderr, "save %d: %s\n", s + 1, qPrintable(b.responder->shown().join(QLatin1Char('/'))));
      return false;
    }
  }
  saveWindow /= saves;

  // By hand: the next number, ten inserts, one commit.
  double saveLimit = 0;
  {
    sqlite3_stmt *max = nullptr, *ins = nullptr;
    check(
        sqlite3_prepare_v2(b.h, "SELECT max(pzh) FROM pzGL WHERE year = ? AND month = ?", -1, &max, nullptr),
        b.h);
    check(sqlite3_prepare_v2(
              b.h,
              "INSERT INTO pzGL (year, month, day, pzh, XhInPzh, zy, kjdm, kjsx, fzdm1, jfJE, dfJE, zdRen) "
              "VALUES (?,?,20,?,?,?,?,0,0,?,?,'x')",
              -1, &ins, nullptr),
          b.h);
    const double start = processorSeconds();
    for (int s = 0; s < saves; ++s) {
      check(sqlite3_exec(b.h, "BEGIN", nullptr, nullptr, nullptr), b.h);
      sqlite3_bind_int(max, 1, kYear);
      sqlite3_bind_int(max, 2, kBusyMonth);
      check(sqlite3_step(max), b.h);
      const int pzh = sqlite3_column_int(max, 0) + 1;
      sqlite3_reset(max);
      for (int x = 1; x <= kSaveLines; ++x) {
        const QByteArray zy = QStringLiteral("bench%1").arg(x).toUtf8();
        const QByteArray dm = b.leaves[(s * kSaveLines + x) % b.leaves.size()].toUtf8();
        sqlite3_bind_int(ins, 1, kYear);
        sqlite3_bind_int(ins, 2, kBusyMonth);
        sqlite3_bind_int(ins, 3, pzh);
        sqlite3_bind_int(ins, 4, x);
        sqlite3_bind_text(ins, 5, zy.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 6, dm.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 7, x == kSaveLines ? 0.0 : 100.25);
        sqlite3_bind_double(ins, 8, x == kSaveLines ? 902.25 : 0.0);
        check(sqlite3_step(ins), b.h);
        sqlite3_reset(ins);
      }
      check(sqlite3_exec(b.h, "COMMIT", nullptr, nullptr, nullptr), b.h);
    }
    saveLimit = (processorSeconds() - start) / saves;
    sqlite3_finalize(max);
    sqlite3_finalize(ins);
  }
  report("save a 10-line voucher", saveWindow, saveLimit, saves);
  return true;
}

// Opening a month: month typed in the header, Enter, voucher 1 shown.
bool measureOpen(Bench& b) {
  b.w->edtPzh->setText(QStringLiteral("1"));
  const int opens = 20;
  double openWindow = 0;
  for (int i = 0; i < opens; ++i) {
    const int month = i % 2 ? kBusyMonth : kOtherMonth;
    QTest::mouseClick(b.w->edtM, Qt::LeftButton);
    b.w->edtM->selectAll();
    settle();
    const double start = processorSeconds();
    QTest::keyClicks(b.w->edtM, QString::number(month));
    key(b.w->edtM, Qt::Key_Return);
    openWindow += processorSeconds() - start;
    if (b.w->edtM->text() != QString::number(month) || b.w->StringGrid1->cell(pzsr::ColZy, 1).isEmpty()) {
      std::fprintf(stderr, "month %d did not open on voucher 1\n", month);
      return false;
    }
  }
  openWindow /= opens;

  double openLimit = 0;
  {
    const double start = processorSeconds();
    for (int i = 0; i < opens * 10; ++i)
      if (b.readVoucher(i % 2 ? kBusyMonth : kOtherMonth, 1) == 0) std::abort();
    openLimit = (processorSeconds() - start) / (opens * 10);
  }
  report("open a month of 2,000 vouchers", openWindow, openLimit, opens);
  return true;
}

bool measureMove(Bench& b) {
  const int moves = 50;
  double moveWindow = 0;
  for (int i = 0; i < moves; ++i) {
    const QString before = b.w->edtPzh->text();
    const double start = processorSeconds();
    click(b.w->btnNext);
    moveWindow += processorSeconds() - start;
    if (b.w->edtPzh->text().toInt() != before.toInt() + 1) {
      std::fprintf(stderr, "next from %s gave %s\n", qPrintable(before), qPrintable(b.w->edtPzh->text()));
      return false;
    }
  }
  moveWindow /= moves;

  // By hand: the month's largest number, then the next voucher's lines.
  double moveLimit = 0;
  {
    sqlite3_stmt* max = nullptr;
    check(
        sqlite3_prepare_v2(b.h, "SELECT max(pzh) FROM pzGL WHERE year = ? AND month = ?", -1, &max, nullptr),
        b.h);
    const double start = processorSeconds();
    for (int i = 0; i < moves * 10; ++i) {
      sqlite3_bind_int(max, 1, kYear);
      sqlite3_bind_int(max, 2, kBusyMonth);
      check(sqlite3_step(max), b.h);
      sqlite3_reset(max);
      if (b.readVoucher(kBusyMonth, 2 + i % (kPerMonth - 1)) == 0) std::abort();
    }
    moveLimit = (processorSeconds() - start) / (moves * 10);
    sqlite3_finalize(max);
  }
  report("move to the next voucher", moveWindow, moveLimit, moves);
  return true;
}

// A click on the first line after each move: its balances under the grid.
bool measureLook(Bench& b) {
  const int looks = 20;
  double lookWindow = 0;
  for (int i = 0; i < looks; ++i) {
    click(b.w->btnNext);
    StringGrid* g = b.w->StringGrid1;
    const QPoint at = g->visualCellRect(1, pzsr::ColZy).center();
    b.w->lblYE1->clear();
    const double start = processorSeconds();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    settle();
    lookWindow += processorSeconds() - start;
    if (b.w->lblYE1->text().isEmpty()) {
      std::fprintf(stderr, "no balances shown for voucher %s\n", qPrintable(b.w->edtPzh->text()));
      return false;
    }
  }
  lookWindow /= looks;

  // By hand: the account's opening and its lines of the year before the
  // voucher, read from the index that holds a year's lines by account.
  double lookLimit = 0;
  {
    sqlite3_stmt* sum = nullptr;
    check(sqlite3_prepare_v2(b.h,
                             "SELECT (SELECT sum(JE) FROM yeGL WHERE kjdm = ?1 AND year = ?2), sum(jfJE), "
                             "sum(dfJE) FROM pzGL INDEXED BY pzGL_pzGL_balance WHERE year = ?2 AND kjdm = ?1 "
                             "AND (month < ?3 OR (month = ?3 AND pzh < ?4))",
                             -1, &sum, nullptr),
          b.h);
    const double start = processorSeconds();
    for (int i = 0; i < looks * 10; ++i) {
      const QByteArray dm = b.leaves[i % b.leaves.size()].toUtf8();
      sqlite3_bind_text(sum, 1, dm.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(sum, 2, kYear);
      sqlite3_bind_int(sum, 3, kBusyMonth);
      sqlite3_bind_int(sum, 4, 1000 + i);
      check(sqlite3_step(sum), b.h);
      sqlite3_reset(sum);
    }
    lookLimit = (processorSeconds() - start) / (looks * 10);
    sqlite3_finalize(sum);
  }
  report("a line's balances after a move", lookWindow, lookLimit, looks);
  b.lookLimit = lookLimit;
  return true;
}

// The first click on a line after another month opens: the month's opening
// balances of the line's account are read anew.
bool measureMonthLook(Bench& b) {
  const int looks = 20;
  double monthLookWindow = 0;
  for (int i = 0; i < looks; ++i) {
    const int month = i % 2 ? kBusyMonth : kOtherMonth;
    QTest::mouseClick(b.w->edtM, Qt::LeftButton);
    b.w->edtM->selectAll();
    settle();
    QTest::keyClicks(b.w->edtM, QString::number(month));
    key(b.w->edtM, Qt::Key_Return);
    StringGrid* g = b.w->StringGrid1;
    const QPoint at = g->visualCellRect(1, pzsr::ColZy).center();
    b.w->lblYE1->clear();
    const double start = processorSeconds();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    settle();
    monthLookWindow += processorSeconds() - start;
    if (b.w->edtM->text() != QString::number(month) || b.w->lblYE1->text().isEmpty()) {
      std::fprintf(stderr, "no balances shown after month %d opened\n", month);
      return false;
    }
  }
  monthLookWindow /= looks;
  report("a line's balances after a month change", monthLookWindow, b.lookLimit, looks);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallAppStyle();  // as the program paints
  const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
  if (lines < 12 * kPerMonth * 2) {
    std::fprintf(stderr, "at least %d lines\n", 12 * kPerMonth * 2);
    return 2;
  }

  ScriptedResponder responder;
  InstallFixture install(QDate(kYear, kBusyMonth, 20));
  if (!install.isValid()) return 1;
  StartOnInstallation(install);
  const QString db = MakeSeedSet(QStringLiteral("基准账套"));
  if (db.isEmpty()) return 1;
  if (!ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                    {QStringLiteral("update ztGL set jzMonth=%1").arg(kBusyMonth)}, {}, {}))
    return 1;
  OperatorName = QStringLiteral("x");
  IniNote(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0"));
  for (const char* k : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                        "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
    IniNote(IniFileName(), QStringLiteral("First"), QLatin1String(k), QStringLiteral("1"));

  // The yardstick's connection to the same file.
  const QString path = SysDataDir + db;
  SelectDbPassword(path);
  auto raw = jetdb::Connection::open(path, DbPassword);
  sqlite3* h = raw->handle();
  // Only accounts whose lines need nothing beyond code and amount.
  check(sqlite3_exec(h, "UPDATE kjkmGL SET sx = 0, wb = NULL", nullptr, nullptr, nullptr), h);
  const QStringList leaves = plainLeaves(h);
  int written = 0;
  {
    jetdb::Transaction t(*raw);
    written = fill(h, leaves, lines);
    t.commit();
  }
  std::printf("%d voucher lines, %d vouchers a month, %d leaf accounts\n\n", written, kPerMonth,
              int(leaves.size()));
  std::printf("%-40s %12s %12s %9s\n", "action", "window", "by hand", "ratio");

  TfrmPzSr w;
  w.show();
  if (!QTest::qWaitForWindowActive(&w)) {
    std::fprintf(stderr, "the entry window did not come up\n");
    return 1;
  }

  Bench b{&responder, &w, h, leaves, nullptr};
  check(sqlite3_prepare_v2(h,
                           "SELECT * FROM pzGL WHERE year = ? AND month = ? AND pzh = ? ORDER BY XhInPzh, id",
                           -1, &b.voucher, nullptr),
        h);
  const bool measured =
      measureSave(b) && measureOpen(b) && measureMove(b) && measureLook(b) && measureMonthLook(b);
  sqlite3_finalize(b.voucher);
  w.close();
  return measured ? 0 : 1;
}
