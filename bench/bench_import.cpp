// The voucher import of a workbook of 100,000 lines (two-line vouchers over
// the twelve months of 2026, a quarter of them on customer items) against its
// floor: the same rows inserted into pzGL with one prepared statement in one
// transaction, from memory. The import's side includes reading the workbook
// and every check. Goal: the import within 3× the floor. Memory: the peak
// resident size the import adds, beside the size of the workbook file; the
// import keeps the sheet and one small record per line, so it grows with the
// sheet and nothing else.
//   build/bench/bench_import [lines ...]     (default 100000)
// Times are processor seconds of this process, the median of three
// interleaved runs of each side after one unmeasured run of each, with wall
// seconds beside them.
// Measured on the shared development machine: 100,000 lines, import 1.62 s
// against 0.64 s (2.5x), reading the workbook 0.29 s of it; 24 MB added for a
// 3.2 MB sheet.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <vector>

#include "BenchClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFunctions.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyToXls2.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

struct Line {
  int month, day, pzh, row;
  QString zy, code, item;
  double debit, credit;
};

std::vector<Line> Lines(int count) {
  static const char* const units[] = {"甲公司", "乙公司", "丙商行", "丁实业"};
  std::vector<Line> out;
  const int perMonth = (count + 11) / 12;
  int row = 2;
  for (int i = 0; i + 1 < count + 1 && int(out.size()) < count; i += 2) {
    const int month = 1 + i / perMonth;
    const int pzh = 1 + (i % perMonth) / 2;
    const double amount = 100 + (i % 9973) + (i % 100) / 100.0;
    const bool onItem = (i / 2) % 4 == 0;
    const QString zy = QStringLiteral("销售%1").arg(i / 2 % 500);
    out.push_back({month, 1 + pzh % 28, pzh, row++, zy,
                   onItem ? QStringLiteral("1122") : QStringLiteral("1131"),
                   onItem ? QString::fromUtf8(units[(i / 8) % 4]) : QString(), amount, 0});
    if (int(out.size()) < count)
      out.push_back({month, 1 + pzh % 28, pzh, row++, zy, QStringLiteral("5001"), QString(), 0, amount});
  }
  return out;
}

bool WriteWorkbook(const QString& path, const std::vector<Line>& lines) {
  sheets::Workbook book(1);
  sheets::Worksheet* s = book.sheet(0);
  const char* const heads[] = {"年",       "月",           "日",           "凭证号",   "附件数",
                               "摘要",     "会计科目代码", "辅助科目名称", "借方数量", "借方单价",
                               "借方金额", "贷方数量",     "贷方单价",     "贷方金额", "制单人"};
  for (int c = 0; c < 15; ++c) s->setValue(1, c + 1, sheets::Value::text(QString::fromUtf8(heads[c])));
  for (const Line& l : lines) {
    s->setNumber(l.row, 1, 2026);
    s->setNumber(l.row, 2, l.month);
    s->setNumber(l.row, 3, l.day);
    s->setNumber(l.row, 4, l.pzh);
    s->setNumber(l.row, 5, 1);
    s->setValue(l.row, 6, sheets::Value::text(l.zy));
    s->setValue(l.row, 7, sheets::Value::text(l.code));
    if (!l.item.isEmpty()) s->setValue(l.row, 8, sheets::Value::text(l.item));
    if (l.debit != 0) s->setNumber(l.row, 11, l.debit);
    if (l.credit != 0) s->setNumber(l.row, 14, l.credit);
  }
  return book.saveAs(path);
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The floor: the same rows, one prepared statement, one transaction.
void Floor(const QString& path, const std::vector<Line>& lines, const std::vector<qint64>& itemIds) {
  sqlite3* h = nullptr;
  check(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
  check(jetdb::registerJetFunctions(h, nullptr), h);
  check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(
            h,
            "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
            "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, zdRen, IsAuto, pzh2) VALUES (2026, ?, ?, ?, ?, "
            "1, ?, ?, ?, ?, 0, 0, 0, ?, 0, 0, ?, ?, 0, 0)",
            -1, &st, nullptr),
        h);
  const QByteArray who = QStringLiteral("王会计").toUtf8();
  // Each voucher's lines numbered from 1, as the import numbers a sheet this long.
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const int order = i > 0 && lines[i - 1].pzh == l.pzh && lines[i - 1].month == l.month ? 2 : 1;
    const QByteArray zy = l.zy.toUtf8(), code = l.code.toUtf8();
    sqlite3_bind_int(st, 1, l.month);
    sqlite3_bind_int(st, 2, l.day);
    sqlite3_bind_int(st, 3, l.pzh);
    sqlite3_bind_int(st, 4, order);
    sqlite3_bind_text(st, 5, zy.constData(), int(zy.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 7, l.item.isEmpty() ? 0 : 7);
    sqlite3_bind_int64(st, 8, itemIds[i]);
    sqlite3_bind_double(st, 9, l.debit);
    sqlite3_bind_double(st, 10, l.credit);
    sqlite3_bind_text(st, 11, who.constData(), int(who.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(st), h);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
  sqlite3_close(h);
}

// kB of the process's resident set ("VmRSS") or its peak ("VmHWM").
long StatusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Starts a new peak at the present resident size (Linux: clear_refs 5).
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScriptedResponder responder;
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {100000};
  std::printf("voucher import against one prepared insert; medians of three interleaved runs; goal <= 3x\n");
  std::printf("%-8s %-8s %9s %9s %8s %12s %12s\n", "lines", "side", "cpu s", "wall s", "x floor", "sheet MB",
              "peak +MB");
  for (int count : sizes) {
    InstallFixture install;
    if (!install.isValid()) return 1;
    StartOnInstallation(install);
    const QString db = MakeSeedSet(QStringLiteral("基准"));
    if (db.isEmpty()) return 1;
    const QString path = DbFilePath(db);
    const QString pristine = path + QStringLiteral(".pristine");
    // The customers exist, so both sides write the same rows.
    for (const char* u : {"甲公司", "乙公司", "丙商行", "丁实业"})
      if (!ExecSql(db, QStringLiteral("INSERT INTO fzkmGL (bh, mc, sx) VALUES (7, %1, 0)")
                           .arg(SqlQuoted(QString::fromUtf8(u)))))
        return 1;
    jetdb::Connection::closeIdle();
    QFile::copy(path, pristine);
    const std::vector<Line> lines = Lines(count);
    std::vector<qint64> itemIds;
    for (const Line& l : lines) {
      static const QStringList names{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                                     QStringLiteral("丙商行"), QStringLiteral("丁实业")};
      itemIds.push_back(l.item.isEmpty() ? 0 : names.indexOf(l.item) + 1);
    }
    const QString sheet = install.path(QStringLiteral("凭证.xlsx"));
    std::fprintf(stderr, "writing %d lines...\n", count);
    if (!WriteWorkbook(sheet, lines)) return 1;
    auto restore = [&] {
      jetdb::Connection::closeIdle();
      QFile::remove(path);
      QFile::copy(pristine, path);
      QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    };
    SetImportCodeRule(QStringLiteral("433333"));
    ImportBeginYear = ImportYear = ImportBookYear = 2026;
    ImportBeginMonth = ImportMonthFrom = ImportBookMonth = 1;
    ImportMonthTo = 12;
    OperatorName = QStringLiteral("王会计");
    // Each side once unmeasured, so that both run warm.
    restore();
    Floor(path, lines, itemIds);
    restore();
    if (!ImportVouchersFromExcel(sheet, db)) {
      std::fprintf(stderr, "import refused: %s\n", qPrintable(responder.last()));
      return 1;
    }
    std::vector<double> floorCpu, floorWall, importCpu, importWall;
    long peakAdded = 0;
    for (int run = 0; run < 3; ++run) {
      restore();
      const Spent f = spent([&] { Floor(path, lines, itemIds); });
      floorCpu.push_back(f.cpu);
      floorWall.push_back(f.wall);
      restore();
      ResetPeak();
      const long before = StatusKb("VmRSS:");
      bool ok = false;
      const Spent e = spent([&] { ok = ImportVouchersFromExcel(sheet, db); });
      if (!ok) {
        std::fprintf(stderr, "import refused: %s\n", qPrintable(responder.last()));
        return 1;
      }
      if (run == 0) peakAdded = StatusKb("VmHWM:") - before;
      importCpu.push_back(e.cpu);
      importWall.push_back(e.wall);
    }
    // What reading the workbook alone takes, as part of the import's time.
    const Spent read = spent([&] {
      sheets::Workbook b;
      b.open(sheet);
    });
    const double fc = median(floorCpu), ic = median(importCpu);
    const double mb = double(QFileInfo(sheet).size()) / 1e6;
    std::printf("%-8d %-8s %9.3f %9.3f %8s %12s %12s\n", count, "floor", fc, median(floorWall), "1.00", "",
                "");
    std::printf("%-8d %-8s %9.3f %9.3f %8.2f %12.1f %12.1f\n", count, "import", ic, median(importWall),
                fc > 0 ? ic / fc : 0.0, mb, double(peakAdded) / 1024.0);
    std::printf("%-8d %-8s %9.3f %9.3f\n", count, "reading", read.cpu, read.wall);
  }
  return 0;
}
