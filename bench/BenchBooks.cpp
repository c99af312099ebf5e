#include "BenchBooks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// Level-1 codes of a trading company's chart; two levels of three digits
// below each (4-3-3): 40 + 120 + 360 accounts.
const char* const kTop[40] = {"1001", "1002", "1012", "1101", "1121", "1122", "1123", "1221", "1401", "1403",
                              "1405", "1601", "1602", "1701", "1801", "2001", "2201", "2202", "2203", "2211",
                              "2221", "2231", "2241", "4001", "4002", "4101", "4103", "5001", "5101", "6001",
                              "6051", "6111", "6301", "6401", "6402", "6403", "6601", "6602", "6603", "6711"};

int normalSide(const QString& top) {
  const QChar c = top[0];
  if (c == QLatin1Char('2') || c == QLatin1Char('4')) return 1;
  if (top.startsWith(QLatin1String("60")) || top.startsWith(QLatin1String("61")) ||
      top.startsWith(QLatin1String("63")))
    return 1;
  return 0;
}

QString money(qint64 cents) {
  const qint64 a = cents < 0 ? -cents : cents;
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(a / 100)
      .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Lays down an account set of `lines` voucher lines in dir, and the same
// postings as a journal.
Books generate(const QString& dir, int lines) {
  Books b;
  b.path = dir + QStringLiteral("/cw1.mdb");
  b.journal = dir + QStringLiteral("/books.journal");
  QFile::remove(b.path);
  if (!QFile::copy(QStringLiteral(LEDGERLY_IMAGE_DIR "/sysdata/cwWrk.mdb"), b.path)) {
    std::fprintf(stderr, "no template in %s; build the image first\n", LEDGERLY_IMAGE_DIR);
    std::abort();
  }
  QFile(b.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  SelectDbPassword(b.path);
  auto db = jetdb::Connection::open(b.path, DbPassword);
  sqlite3* h = db->handle();
  QRandomGenerator rng(uint(20240601 + lines));
  jetdb::Transaction fill(*db);

  sqlite3_stmt* acc = nullptr;
  check(sqlite3_prepare_v2(
            h, "INSERT INTO kjkmGL (dm, mc, wb, jc, mj, lb, fx, sx, hb) VALUES (?,?,?,?,?,?,?,?,0)", -1, &acc,
            nullptr),
        h);
  auto addAccount = [&](const QString& dm, int jc, bool leaf, int fx, int sx, bool foreign) {
    const QByteArray u = dm.toUtf8(), mc = QStringLiteral("科目%1").arg(dm).toUtf8();
    sqlite3_bind_text(acc, 1, u.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(acc, 2, mc.constData(), -1, SQLITE_TRANSIENT);
    if (foreign)
      sqlite3_bind_text(acc, 3, "美元", -1, SQLITE_STATIC);
    else
      sqlite3_bind_null(acc, 3);
    sqlite3_bind_int(acc, 4, jc);
    sqlite3_bind_int(acc, 5, leaf ? -1 : 0);
    sqlite3_bind_int(acc, 6, dm[0].digitValue() - 1);
    sqlite3_bind_int(acc, 7, fx);
    sqlite3_bind_int(acc, 8, sx);
    check(sqlite3_step(acc), h);
    sqlite3_reset(acc);
  };
  int n = 0;
  for (const char* top : kTop) {
    const QString t = QString::fromLatin1(top);
    const int fx = normalSide(t);
    addAccount(t, 1, false, fx, 0, false);
    for (int i = 1; i <= 3; ++i) {
      const QString m = t + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
      addAccount(m, 2, false, fx, 0, false);
      for (int j = 1; j <= 3; ++j, ++n) {
        Account a;
        a.dm = m + QStringLiteral("%1").arg(j, 3, 10, QLatin1Char('0'));
        a.fx = fx;
        // a tenth with items (units), some with quantities, some in dollars
        a.sx = n % 10 == 0 ? 7 : (n % 10 == 3 ? 4 : 0);
        addAccount(a.dm, 3, true, fx, a.sx, n % 10 == 5);
        b.leaves << a;
      }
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

  QFile jf(b.journal);
  if (!jf.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  QTextStream j(&jf);
  auto account = [](const Account& a, int itemId) -> QString {
    return QStringLiteral("A") + a.dm + (itemId ? QStringLiteral("/f%1").arg(itemId) : QString());
  };

  // Opening balances on each account's normal side.
  sqlite3_stmt* ye = nullptr;
  check(sqlite3_prepare_v2(
            h, "INSERT INTO yeGL (year, month, kjdm, fzdm1, ncJE, JE, ncSL, SL) VALUES (2024,1,?,?,?,?,?,?)",
            -1, &ye, nullptr),
        h);
  j << "2024-01-01 opening\n";
  for (const Account& a : b.leaves) {
    for (int f = 0; f < (a.sx == 7 ? 5 : 1); ++f) {
      const int itemId = a.sx == 7 ? 1 + f * 7 : 0;
      const qint64 cents = qint64(rng.bounded(100000000));
      const double sl = a.sx == 4 ? double(rng.bounded(1000)) : 0;
      const QByteArray u = a.dm.toUtf8();
      sqlite3_bind_text(ye, 1, u.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ye, 2, itemId);
      sqlite3_bind_double(ye, 3, double(cents) / 100.0);
      sqlite3_bind_double(ye, 4, double(cents) / 100.0);
      sqlite3_bind_double(ye, 5, sl);
      sqlite3_bind_double(ye, 6, sl);
      check(sqlite3_step(ye), h);
      sqlite3_reset(ye);
      j << "    " << account(a, itemId) << "    " << money(a.fx == 0 ? cents : -cents) << "\n";
    }
  }
  j << "    equity\n\n";
  sqlite3_finalize(ye);

  // Balanced vouchers of two to five lines spread over the year.
  sqlite3_stmt* pz = nullptr;
  check(
      sqlite3_prepare_v2(
          h,
          "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfSL, jfJE, dfSL, dfJE) "
          "VALUES (2024,?,?,?,?,?,?,?,?,?,?,?,?)",
          -1, &pz, nullptr),
      h);
  // Voucher numbers are shorts: larger books have longer vouchers.
  const int longest = std::max(5, 2 * lines / 12 / 30000 + 2);
  int written = 0, pzh = 0, lastMonth = 0;
  while (written < lines) {
    const int month = 1 + int(qint64(written) * 12 / lines);
    if (month != lastMonth) {
      pzh = 0;
      lastMonth = month;
    }
    ++pzh;
    const int day = 1 + pzh * 28 / (lines / 12 / 3 + 1) % 28;
    const int count =
        std::min(2 + int(rng.bounded(uint(longest - 1))), lines - written < 2 ? 2 : lines - written);
    const QByteArray zy = QStringLiteral("摘要%1").arg(rng.bounded(500)).toUtf8();
    j << QStringLiteral("2024-%1-%2 凭证%3\n")
             .arg(month, 2, 10, QLatin1Char('0'))
             .arg(day, 2, 10, QLatin1Char('0'))
             .arg(pzh);
    qint64 net = 0;  // debit minus credit so far
    for (int k = 0; k < count; ++k) {
      const Account& a = b.leaves[int(rng.bounded(qsizetype(b.leaves.size())))];
      qint64 cents;
      bool debit;
      if (k + 1 < count) {
        cents = 1 + qint64(rng.bounded(100000000));
        debit = rng.bounded(2) == 0;
      } else {
        debit = net < 0;
        cents = net < 0 ? -net : net;
        if (cents == 0) cents = 0;
      }
      net += debit ? cents : -cents;
      const int itemId = a.sx == 7 ? 1 + int(rng.bounded(200)) : 0;
      const double sl = (a.sx == 4 || a.dm.endsWith(QLatin1String("5"))) ? double(1 + rng.bounded(500)) : 0;
      const QByteArray u = a.dm.toUtf8();
      sqlite3_bind_int(pz, 1, month);
      sqlite3_bind_int(pz, 2, day);
      sqlite3_bind_int(pz, 3, pzh);
      sqlite3_bind_int(pz, 4, k + 1);
      sqlite3_bind_text(pz, 5, zy.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(pz, 6, u.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(pz, 7, a.sx);
      sqlite3_bind_int(pz, 8, itemId);
      sqlite3_bind_double(pz, 9, debit ? sl : 0);
      sqlite3_bind_double(pz, 10, debit ? double(cents) / 100.0 : 0);
      sqlite3_bind_double(pz, 11, debit ? 0 : sl);
      sqlite3_bind_double(pz, 12, debit ? 0 : double(cents) / 100.0);
      check(sqlite3_step(pz), h);
      sqlite3_reset(pz);
      j << "    " << account(a, itemId) << "    " << money(debit ? cents : -cents) << "\n";
      ++written;
    }
    j << "\n";
  }
  sqlite3_finalize(pz);
  fill.commit();
  jf.close();

  // The plain copies the limits read: no collation, no index. The lines keep
  // the order they were entered in; a copy in the order of whatever index the
  // file carries would hand the limit's grouping presorted rows.
  db->execute(
      QStringLiteral("SELECT [month], [day], pzh, zy, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE INTO plainPz FROM "
                     "pzGL WHERE year=2024 ORDER BY ID"));
  db->execute(
      QStringLiteral("SELECT kjdm, fzdm1, ncSL, ncJE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ INTO plainYe FROM yeGL "
                     "WHERE year=2024"));
  db->execute(QStringLiteral("SELECT dm, mc, fx, jc INTO plainKm FROM kjkmGL"));
  return b;
}

Books keptOrGenerated(const QTemporaryDir& dir, int lines, const QString& keep) {
  Books b;
  const QString kept = QStringLiteral("%1/bench-%2").arg(keep).arg(lines);
  if (!keep.isEmpty() && qEnvironmentVariableIsSet("LEDGERLY_BENCH_REUSE") &&
      QFile::exists(kept + QStringLiteral(".mdb")) && QFile::exists(kept + QStringLiteral(".journal"))) {
    // A set an earlier run kept (made with that run's template).
    b.path = dir.filePath(QStringLiteral("cw1.mdb"));
    b.journal = dir.filePath(QStringLiteral("books.journal"));
    QFile::copy(kept + QStringLiteral(".mdb"), b.path);
    QFile::copy(kept + QStringLiteral(".journal"), b.journal);
    QFile(b.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::printf("%-9d %-22s reused %s.mdb\n", lines, "account set", qPrintable(kept));
  } else {
    std::fprintf(stderr, "generating %d lines...\n", lines);
    QElapsedTimer made;
    made.start();
    b = generate(dir.path(), lines);
    std::printf("%-9d %-22s %9.3f s to write, file %.1f MB\n", lines, "account set",
                double(made.elapsed()) / 1000.0, double(QFileInfo(b.path).size()) / 1e6);
    if (!keep.isEmpty()) {
      for (const char* ext : {".mdb", ".journal"}) QFile::remove(kept + QLatin1String(ext));
      QFile::copy(b.path, kept + QStringLiteral(".mdb"));
      QFile::copy(b.journal, kept + QStringLiteral(".journal"));
    }
  }
  return b;
}
