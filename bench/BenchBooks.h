#pragma once
// Generated books for the benchmarks: an account set of a given number of
// voucher lines made from the installed template, on a trading company's
// chart (40 level-1 accounts with two levels of three below each), with
// opening balances, items and quantities, and the same postings written as a
// journal for the peers. The set also carries plain copies of its lines
// (plainPz, plainYe, plainKm) without collation or index.

#include <sqlite3.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>

// Aborts with SQLite's message unless rc is a success.
void check(int rc, sqlite3* db);

struct Account {
  QString dm;
  int fx = 0;
  int sx = 0;
};

// Level-1 codes of the chart.
extern const char* const kTop[40];

// The normal side of a level-1 code: 1 (credit) for liabilities, equity and
// income.
int normalSide(const QString& top);

struct Books {
  QString path, journal;
  QList<Account> leaves;
  QString ledgerTop = QStringLiteral("1122");         // a busy level-1 account
  QString detailLeaf = QStringLiteral("1122001001");  // one of its leaves
};

// Cents as the journal writes them ("-12.05").
QString money(qint64 cents);

// Lays down an account set of `lines` voucher lines in dir (cw1.mdb, from
// LEDGERLY_IMAGE_DIR's template), and the same postings as a journal.
Books generate(const QString& dir, int lines);

// The set of that many lines in dir: one an earlier run kept in the folder
// keep (bench-<lines>.mdb and .journal) when LEDGERLY_BENCH_REUSE is set, or
// a new one, copied there when keep names a folder.
Books keptOrGenerated(const QTemporaryDir& dir, int lines, const QString& keep);
