#include "platform/db/DatabaseFiles.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/db/LockFile.h"
#include "platform/db/SqliteSetup.h"
#include "platform/os/CrashPoint.h"

namespace jetdb {

namespace {

// SQLite names a multi-file journal "<main file>-mj" + six hex digits, "9"
// and two hex digits. Checked without any static object: a connection may
// close, and delete its journal, while the process's statics are torn down.
bool isSuperJournalName(const char* name) {
  const std::size_t n = name ? std::strlen(name) : 0;
  if (n < 12) return false;
  const char* tail = name + n - 12;
  if (std::strncmp(tail, "-mj", 3) != 0 || tail[9] != '9') return false;
  for (int i = 3; i < 12; ++i)
    if (i != 9 && !((tail[i] >= '0' && tail[i] <= '9') || (tail[i] >= 'A' && tail[i] <= 'F'))) return false;
  return true;
}
bool isSuperJournalName(const QString& name) {
  return isSuperJournalName(QFile::encodeName(name).constData());
}

const QString kJournal = QStringLiteral("-journal");

// The file layer: the system's own, with two steps of a commit over several
// files marked. Between the two lies the window in which a process ending
// leaves a multi-file journal behind.
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_SUPER_JOURNAL)) os::crashPoint("journal.super");
  return rc;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
  // Removing the multi-file journal is what commits the files together.
  if (isSuperJournalName(name)) os::crashPoint("journal.commit");
  return g_base->xDelete(g_base, name, syncDir);
}

struct Handle {
  sqlite3* db = nullptr;
  ~Handle() {
    if (db) sqlite3_close_v2(db);
  }
};

// Opens the file and reads its catalogue, which settles a journal left
// beside it: a hot one is played back, a stale one removed.
bool touch(const QString& path, Handle& h) {
  configureSqlite();
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr) != SQLITE_OK)
    return false;
  sqlite3_busy_timeout(h.db, 2000);
  return sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool touch(const QString& path) {
  Handle h;
  return touch(path, h);
}

// A journal whose first byte is 0 is no longer hot (SQLite's own rule).
bool staleJournal(const QString& journal) {
  QFile f(journal);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray first = f.read(1);
  return first.isEmpty() || first.at(0) == '\0';
}

// The files whose in-use marks this holds alone; released when it goes.
class Marks {
 public:
  ~Marks() {
    for (const QString& p : m_paths) releaseInUseMark(p);
  }
  bool take(const QString& path) {
    if (m_paths.contains(path)) return true;
    if (!acquireExclusiveMark(path)) return false;
    m_paths << path;
    return true;
  }

 private:
  QStringList m_paths;
};

// The journal of a file nobody has open: played back or dropped by opening
// the file; one SQLite leaves as no longer hot, or whose file is gone (a
// file of that name made later must not take it for its own), removed.
void settleFile(const QString& journal) {
  const QString db = journal.chopped(kJournal.size());
  if (QFileInfo(db).isFile()) touch(db);
  if (QFileInfo::exists(journal) && (!QFileInfo(db).isFile() || staleJournal(journal)))
    QFile::remove(journal);
}

void settleJournal(const QString& journal) {
  Marks marks;
  if (marks.take(journal.chopped(kJournal.size()))) settleFile(journal);
}

void settleSuperJournal(const QString& super) {
  QFile f(super);
  if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20)) return;
  const QByteArray names = f.readAll();
  f.close();
  QStringList journals;
  for (const QByteArray& n : names.split('\0'))
    if (!n.isEmpty()) journals << QFile::decodeName(n);
  Marks marks;
  for (const QString& j : std::as_const(journals)) {
    // Nothing but the journals of database files is named there.
    if (!j.endsWith(kJournal)) return;
    if (!marks.take(j.chopped(kJournal.size()))) return;
  }
  // Each file's journal is played back (or dropped) before the multi-file
  // journal goes: without it they would count as committed.
  for (const QString& j : std::as_const(journals))
    if (QFileInfo::exists(j)) settleFile(j);
  for (const QString& j : std::as_const(journals))
    if (QFileInfo::exists(j)) return;
  QFile::remove(super);
}

}  // namespace

// SQLite's memory statistics take a global mutex on every allocation, some
// 7% of a ledger query; nothing here reads them. Set before SQLite starts.
void configureSqlite() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    g_base = sqlite3_vfs_find(nullptr);
    if (g_base) {
      g_vfs = *g_base;
      g_vfs.zName = "ledgerly";
      g_vfs.pNext = nullptr;
      g_vfs.xOpen = &openFile;
      g_vfs.xDelete = &deleteFile;
      sqlite3_vfs_register(&g_vfs, 1);
    }
    return true;
  }();
  Q_UNUSED(done);
}

DatabaseProbe probeDatabase(const QString& path) {
  DatabaseProbe p;
  const QFileInfo info(path);
  if (!info.isFile()) return p;
  p.exists = true;
  p.size = info.size();
  Handle h;
  if (!touch(path, h)) return p;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr) !=
      SQLITE_OK)
    return p;
  bool meta = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (name == QLatin1String("jet_meta"))
      meta = true;
    else if (!name.startsWith(QLatin1String("sqlite_")) && name != QLatin1String("jet_queries"))
      p.tables << name;
  }
  sqlite3_finalize(st);
  p.readable = true;
  if (meta && sqlite3_prepare_v2(h.db, "SELECT value FROM jet_meta WHERE key='password'", -1, &st, nullptr) ==
                  SQLITE_OK) {
    p.engineFile = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_bytes(st, 0) > 0;
    sqlite3_finalize(st);
  }
  return p;
}

void settleJournals(const QString& folder) {
  const QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return;
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (isSuperJournalName(e)) settleSuperJournal(dir.absoluteFilePath(e));
  for (const QString& e : entries)
    if (e.endsWith(kJournal) && QFileInfo::exists(dir.absoluteFilePath(e)))
      settleJournal(dir.absoluteFilePath(e));
}

}  // namespace jetdb
