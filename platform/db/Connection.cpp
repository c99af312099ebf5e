#include "platform/db/Connection.h"

#include <fcntl.h>
#include <malloc.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/db/ConnectionString.h"
#include "platform/db/JetTypes.h"
#include "platform/db/JetValue.h"
#include "platform/db/LockFile.h"
#include "platform/db/LongWork.h"
#include "platform/db/PasswordHash.h"
#include "platform/db/SqlName.h"
#include "platform/db/SqliteSetup.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/TableFunction.h"
#include "platform/db/Transaction.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"
#include "platform/os/DateText.h"

namespace jetdb {
namespace {

std::atomic<int> g_busyTimeout{10000};

// The saved queries of a file are stored translated. A file whose queries an
// earlier translator wrote has them translated again when it is opened.
const char* const kTranslatorVersion = "6";

// Datasets hold every row in memory and are freed and opened again on every
// refresh. Keeping freed memory in the process (instead of giving the top of
// the heap back at once) spares the page faults of touching it anew, which
// cost more than reading the rows. Setting the trim threshold also fixes the
// threshold above which a block is mapped on its own at its default of
// 128 KiB (the allocator no longer raises it as large blocks are freed), and
// such a block is unmapped when freed: every large row buffer would be
// touched anew. So large blocks come from the heap too, up to the largest
// size the allocator would itself raise the threshold to.
void keepFreedMemory() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return true;
  }();
  Q_UNUSED(done);
}

void initSodium() {
  static const int ok = sodium_init();
  if (ok < 0) throw Error(QStringLiteral("密码库无法初始化。"));
}

QByteArray digest(const QByteArray& data) {
  initSodium();
  QByteArray out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                     reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), nullptr,
                     0);
  return out;
}

QString randomId() {
  initSodium();
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

QString hashPassword(const QString& password) {
  initSodium();
  const QString hash = passwordHash(password);
  if (hash.isEmpty()) throw Error(QStringLiteral("内存不足，无法设置数据库密码。"));
  return hash;
}

// Hashes are slow on purpose; a password once checked against a stored hash
// in this process is not checked again (only a digest of the pair is kept).
bool passwordMatches(const QString& storedHash, const QString& password) {
  static std::mutex mutex;
  static QSet<QByteArray> verified;
  const QByteArray key = digest(storedHash.toLatin1() + '\0' + password.toUtf8());
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (verified.contains(key)) return true;
  }
  if (!passwordHashMatches(storedHash, password)) return false;
  std::lock_guard<std::mutex> lock(mutex);
  verified.insert(key);
  return true;
}

QString wrongPassword() { return QStringLiteral("不是有效的密码。"); }
QString lockedError(const QString& path) {
  return QStringLiteral("文件“%1”已被其他程序锁定，暂时无法使用。").arg(path);
}
QString inUseForCompaction(const QString& path) {
  return QStringLiteral("文件“%1”正在被使用，不能压缩。").arg(path);
}
const QString kCompactTag = QStringLiteral(".compact-");
QString notFound(const QString& path) { return QStringLiteral("找不到文件“%1”。").arg(path); }

// A file name whose letter case differs from the one on disk still finds it.
QString resolveCase(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) return fi.absoluteFilePath();
  const QDir dir = fi.absoluteDir();
  if (!dir.exists()) return fi.absoluteFilePath();
  QString found;
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0) {
      if (!found.isEmpty()) return fi.absoluteFilePath();  // ambiguous
      found = entry;
    }
  }
  return found.isEmpty() ? fi.absoluteFilePath() : dir.absoluteFilePath(found);
}

std::mutex& catalogueMutex() {
  static std::mutex m;
  return m;
}
QHash<QString, std::shared_ptr<Catalogue>>& catalogueCache() {
  static QHash<QString, std::shared_ptr<Catalogue>> c;
  return c;
}

void configure(sqlite3* db, const ParamStore* params) {
  sqlite3_busy_timeout(db, g_busyTimeout.load());
  // "x" is a name, never a text, in the translated SQL.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_extended_result_codes(db, 1);
  // Every commit is a step a crash may end before.
  sqlite3_commit_hook(
      db,
      [](void*) {
        os::crashPoint("commit");
        return 0;
      },
      nullptr);
  watchLongWork(db);
  if (registerJetFunctions(db, params) != SQLITE_OK) throwSqlite(db, sqlite3_errcode(db));
  if (registerTableFunctions(db) != SQLITE_OK) throwSqlite(db, sqlite3_errcode(db));
}

QString metaError(sqlite3* db, int rc, const QString& path) {
  const int primary = rc & 0xFF;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    return QStringLiteral("无法识别的数据库格式“%1”。").arg(path);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return lockedError(path);
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
    return QStringLiteral("无法打开文件“%1”。").arg(path);
  return QString::fromUtf8(sqlite3_errmsg(db));
}

QVariant convertParameter(const QString& name, const QString& value, ParamType type) {
  auto mismatch = [&]() -> Error {
    return Error(QStringLiteral("标准表达式中数据类型不匹配（参数 %1 的值“%2”）。").arg(name, value));
  };
  switch (type) {
    case ParamType::Text:
    case ParamType::Memo:
    case ParamType::Guid:
    case ParamType::Binary:
      return QVariant(value);
    case ParamType::Byte:
    case ParamType::Short:
    case ParamType::Long:
    case ParamType::Counter: {
      double d;
      if (!parseNumber(value, &d)) throw mismatch();
      const double r = roundHalfEven(d, 0);
      if (!integerRange(type)->contains(r))
        throw Error(QStringLiteral("溢出（参数 %1 的值“%2”）。").arg(name, value));
      return QVariant(qlonglong(r));
    }
    case ParamType::Single:
    case ParamType::Double:
    case ParamType::Currency: {
      double d;
      if (!parseNumber(value, &d)) throw mismatch();
      return QVariant(d);
    }
    case ParamType::Boolean: {
      const QString v = value.trimmed().toLower();
      if (v == QLatin1String("true") || v == QLatin1String("yes")) return QVariant(qlonglong(-1));
      if (v == QLatin1String("false") || v == QLatin1String("no")) return QVariant(qlonglong(0));
      double d;
      if (!parseNumber(v, &d)) throw mismatch();
      return QVariant(qlonglong(d != 0 ? -1 : 0));
    }
    case ParamType::DateTime: {
      const QDateTime dt = datetext::parse(value);
      if (!dt.isValid()) throw mismatch();
      return QVariant(datetext::storedText(dt));
    }
  }
  return QVariant(value);
}

bool validQueryName(const QString& name) { return isValidName(name) && name == name.trimmed(); }

// Parses the column definitions of an SQLite CREATE TABLE text.
QStringList columnDefinitions(const QString& ddl, QStringList* names) {
  const sql::Tokens t = sql::tokenize(ddl, true);
  int open = -1;
  for (int i = 0; i < int(t.size()); ++i)
    if (t[size_t(i)].kind == sql::Tk::LParen) {
      open = i;
      break;
    }
  if (open < 0) throw Error(QStringLiteral("无法读取表的定义。"));
  QStringList defs;
  int depth = 0, start = open + 1;
  for (int i = open + 1; i < int(t.size()); ++i) {
    const sql::Tk k = t[size_t(i)].kind;
    if (k == sql::Tk::LParen) {
      ++depth;
    } else if ((k == sql::Tk::Comma && depth == 0) || (k == sql::Tk::RParen && depth-- == 0)) {
      const int from = t[size_t(start)].start;
      const int to = t[size_t(i)].start;
      defs << ddl.mid(from, to - from).trimmed();
      if (names) names->append(t[size_t(start)].isName() ? t[size_t(start)].text : QString());
      start = i + 1;
      if (k == sql::Tk::RParen) break;
    }
  }
  return defs;
}

// What tells a file from its successor: a compaction or an upgrade renames a
// new file over the old one, a copy rewrites it; SQLite's own writes are
// seen by SQLite itself.
QByteArray fileStamp(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  const qint64 v[] = {qint64(st.st_dev),         qint64(st.st_ino),          qint64(st.st_size),
                      qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
                      qint64(st.st_ctim.tv_nsec)};
  return QByteArray(reinterpret_cast<const char*>(v), sizeof v);
}

// The password hash, catalogue and translator stamps of a file, as one text.
QString metaStamp(sqlite3* db) {
  QString out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM jet_meta ORDER BY key", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return {};
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + QLatin1Char('=') +
           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + QLatin1Char('\n');
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? out : QString();
}

// Idle connections of datasets, the most recently used first.
constexpr int kIdleConnections = 4;
constexpr qint64 kIdleMilliseconds = 60000;
// Never destroyed: a connection closing at the process's end would need what
// other statics hold (the file layer's patterns, the in-use marks), which may
// be gone by then. The program closes the pool before it ends (closePool).
std::mutex& idleMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::shared_ptr<Connection>>& idleConnections() {
  static auto* v = new std::vector<std::shared_ptr<Connection>>;
  return *v;
}
std::atomic<bool> g_poolClosed{false};

std::pair<QString, QString> sourceAndPassword(const QString& connectionString) {
  QString path, password;
  for (const auto& [key, value] : parseConnectionString(connectionString)) {
    if (key == QLatin1String("data source"))
      path = value;
    else if (key.endsWith(QLatin1String("database password")) || key == QLatin1String("pwd") ||
             key == QLatin1String("password"))
      password = value;
  }
  return {path, password};
}

}  // namespace

void Connection::setBusyTimeout(int milliseconds) { g_busyTimeout = milliseconds; }

QString Connection::resolvePath(const QString& path) { return resolveCase(path); }

bool Connection::isInUse(const QString& path) {
  closeIdle(path);  // nobody uses an idle connection; it need not hold the file open
  return isDatabaseInUse(resolveCase(path));
}

std::shared_ptr<Connection> Connection::openPooled(const QString& connectionString) {
  const auto [path, password] = sourceAndPassword(connectionString);
  const QString resolved = resolveCase(path);
  const QByteArray key = digest(password.toUtf8());
  std::shared_ptr<Connection> idle;
  {
    std::lock_guard<std::mutex> lock(idleMutex());
    auto& v = idleConnections();
    const auto it = std::find_if(v.begin(), v.end(), [&](const std::shared_ptr<Connection>& c) {
      return c->m_path == resolved && c->m_passwordKey == key;
    });
    if (it != v.end()) {
      idle = std::move(*it);
      v.erase(it);
    }
  }
  if (!idle || !QFileInfo(resolved).isFile()) return open(path, password);
  if (!acquireInUseMark(resolved, g_busyTimeout.load())) throw Error(lockedError(resolved));
  // Still the file it had open, with the same password and saved queries.
  if (fileStamp(resolved) != idle->m_idleStamp || metaStamp(idle->m_db) != idle->m_idleMeta) {
    releaseInUseMark(resolved);
    idle.reset();
    return open(path, password);
  }
  idle->m_marked = true;
  return idle;
}

void Connection::recycle(std::shared_ptr<Connection>& connection) {
  std::shared_ptr<Connection> c = std::move(connection);
  if (!c || c.use_count() != 1 || !c->m_db || !c->m_marked || !c->m_attached.isEmpty() ||
      c->inTransaction() || g_poolClosed)
    return;
  c->m_params.clear();
  c->m_idleMeta = metaStamp(c->m_db);
  c->m_idleStamp = fileStamp(c->m_path);
  if (c->m_idleMeta.isEmpty() || c->m_idleStamp.isEmpty()) return;
  // An idle connection does not mark the file in use: compacting, upgrading
  // or deleting it goes ahead, and the stamps above then keep it from use.
  releaseInUseMark(c->m_path);
  c->m_marked = false;
  c->m_idleSince = QDateTime::currentMSecsSinceEpoch();
  std::vector<std::shared_ptr<Connection>> closing;
  {
    std::lock_guard<std::mutex> lock(idleMutex());
    auto& v = idleConnections();
    v.insert(v.begin(), std::move(c));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = v.begin(); it != v.end();) {
      if (it - v.begin() >= kIdleConnections || now - (*it)->m_idleSince > kIdleMilliseconds) {
        closing.push_back(std::move(*it));
        it = v.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void Connection::closeIdle(const QString& path) {
  const QString resolved = path.isEmpty() ? QString() : resolveCase(path);
  std::vector<std::shared_ptr<Connection>> closing;
  std::lock_guard<std::mutex> lock(idleMutex());
  auto& v = idleConnections();
  for (auto it = v.begin(); it != v.end();) {
    if (resolved.isEmpty() || (*it)->m_path == resolved) {
      closing.push_back(std::move(*it));
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

void Connection::closePool() {
  g_poolClosed = true;
  closeIdle();
}

std::shared_ptr<Connection> Connection::openConnectionString(const QString& connectionString) {
  const auto [path, password] = sourceAndPassword(connectionString);
  return open(path, password);
}

std::shared_ptr<Connection> Connection::open(const QString& path, const QString& password) {
  keepFreedMemory();
  const QString resolved = resolveCase(path);
  if (path.trimmed().isEmpty() || !QFileInfo(resolved).isFile()) throw Error(notFound(path));
  // The mark comes first: a compaction holding the file alone is waited for,
  // and none can begin while this connection has the file open.
  if (!acquireInUseMark(resolved, g_busyTimeout.load())) throw Error(lockedError(resolved));
  try {
    auto c = openUnmarked(resolved, password);
    c->m_marked = true;
    return c;
  } catch (...) {
    releaseInUseMark(resolved);
    throw;
  }
}

std::shared_ptr<Connection> Connection::openUnmarked(const QString& resolved, const QString& password) {
  if (!QFileInfo(resolved).isFile()) throw Error(notFound(resolved));
  configureSqlite();
  std::shared_ptr<Connection> c(new Connection);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(QFile::encodeName(resolved).constData(), &c->m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = metaError(c->m_db, rc, resolved);
    sqlite3_close_v2(c->m_db);
    c->m_db = nullptr;
    throw Error(message);
  }
  try {
    configure(c->m_db, &c->m_params);
    // The file's password hash and catalogue; a file the engine did not make has neither.
    QString storedHash, catalogueId, translator;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(c->m_db, "SELECT key, value FROM jet_meta", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (key == QLatin1String("password"))
          storedHash = value;
        else if (key == QLatin1String("catalogue"))
          catalogueId = value;
        else if (key == QLatin1String("translator"))
          translator = value;
      }
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) throw Error(metaError(c->m_db, rc, resolved));
    } else {
      const int primary = rc & 0xFF;
      sqlite3_finalize(st);
      if (primary != SQLITE_ERROR) throw Error(metaError(c->m_db, rc, resolved));
      // no such table: check that it is a database at all
      SqliteStatement probe(c->m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
      try {
        probe.step();
      } catch (const Error&) {
        throw Error(metaError(c->m_db, sqlite3_errcode(c->m_db), resolved));
      }
    }
    if (!storedHash.isEmpty() && !passwordMatches(storedHash, password)) throw Error(wrongPassword());
    // One file, no write-ahead log: templates, backups and copies take the file
    // alone; every write reaches the disk before it counts.
    try {
      execSqlite(c->m_db,
                 QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA "
                                "temp_store=MEMORY; PRAGMA cache_size=-16000; PRAGMA foreign_keys=OFF; "
                                "PRAGMA case_sensitive_like=OFF"));
    } catch (const Error&) {
      throw Error(metaError(c->m_db, sqlite3_extended_errcode(c->m_db), resolved));
    }
    c->m_path = resolved;
    c->m_passwordKey = digest(password.toUtf8());
    c->loadCatalogue(catalogueId);
    if (translator != QLatin1String(kTranslatorVersion) && !c->m_catalogue->queries().isEmpty())
      c->retranslateQueries();
  } catch (...) {
    sqlite3_close_v2(c->m_db);
    c->m_db = nullptr;
    throw;
  }
  return c;
}

void Connection::create(const QString& path, const QString& password) {
  const QString abs = QFileInfo(path).absoluteFilePath();
  if (QFileInfo::exists(abs)) throw Error(QStringLiteral("文件“%1”已存在。").arg(path));
  configureSqlite();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(abs).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) {
    const QString message =
        QStringLiteral("无法创建文件“%1”：%2").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    throw Error(message);
  }
  try {
    execSqlite(db,
               QStringLiteral(
                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; "
                   "CREATE TABLE jet_meta (key TEXT PRIMARY KEY, value TEXT); "
                   "CREATE TABLE jet_queries (name TEXT PRIMARY KEY COLLATE NOCASE, jet_sql TEXT NOT NULL, "
                   "order_cols TEXT NOT NULL DEFAULT '', seq INTEGER NOT NULL)"));
    SqliteStatement st(
        db, QStringLiteral("INSERT INTO jet_meta (key, value) VALUES ('password', ?), ('catalogue', ?), "
                           "('translator', ?)"));
    st.bindText(1, hashPassword(password));
    st.bindText(2, randomId());
    st.bindText(3, QString::fromLatin1(kTranslatorVersion));
    st.step();
    st.finalize();
    execSqlite(db, QStringLiteral("COMMIT"));
  } catch (...) {
    sqlite3_close_v2(db);
    QFile::remove(abs);
    throw;
  }
  sqlite3_close_v2(db);
}

bool Connection::compact(const QString& path, const QString& password) {
  const QString resolved = resolveCase(path);
  if (!QFileInfo(resolved).isFile()) throw Error(notFound(path));
  // The file is ours alone from the check to the rename: a connection opened
  // meanwhile would write into the file the copy then replaces.
  closeIdle(resolved);
  if (!acquireExclusiveMark(resolved)) throw Error(inUseForCompaction(path));
  struct Release {
    QString path;
    ~Release() { releaseInUseMark(path); }
  } release{resolved};
  removeCompactCopiesOf(resolved);
  auto c = openUnmarked(resolved, password);
  const QString tmp = resolved + kCompactTag + randomId().left(8);
  try {
    c->analyze();
    os::crashPoint("compact.copy");
    SqliteStatement st(c->m_db, QStringLiteral("VACUUM INTO ?"));
    st.bindText(1, tmp);
    st.step();
    st.finalize();
    c->close();
    // The compacted copy takes the original's permissions (a shared folder's
    // group rights must survive).
    os::crashPoint("compact.rename");
    if (!atomicfile::replace(tmp, resolved)) return false;
  } catch (...) {
    QFile::remove(tmp);
    throw;
  }
  return true;
}

void Connection::removeCompactCopiesOf(const QString& resolved) {
  const QFileInfo fi(resolved);
  const QString prefix = fi.fileName() + kCompactTag;
  const QDir dir = fi.absoluteDir();
  for (const QString& entry : dir.entryList({QStringLiteral("*") + kCompactTag + QStringLiteral("*")},
                                            QDir::Files | QDir::Hidden | QDir::System)) {
    if (!entry.startsWith(prefix)) continue;
    os::crashPoint("compact.leftover");
    QFile::remove(dir.absoluteFilePath(entry));
  }
}

void Connection::removeCompactLeftovers(const QString& folder) {
  const QDir dir(folder);
  for (const QString& entry : dir.entryList({QStringLiteral("*") + kCompactTag + QStringLiteral("*")},
                                            QDir::Files | QDir::Hidden | QDir::System)) {
    const QString database = dir.absoluteFilePath(entry.left(entry.lastIndexOf(kCompactTag)));
    // A copy is a leftover only while no compaction of its file runs.
    if (!acquireExclusiveMark(database)) continue;
    removeCompactCopiesOf(database);
    releaseInUseMark(database);
  }
}

Connection::~Connection() { close(); }

// The file's schema version as it is on disk now.
qint64 Connection::schemaVersion() {
  if (!m_schemaVersion &&
      sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &m_schemaVersion, nullptr) != SQLITE_OK) {
    sqlite3_finalize(m_schemaVersion);
    m_schemaVersion = nullptr;
    return -1;
  }
  const qint64 v =
      sqlite3_step(m_schemaVersion) == SQLITE_ROW ? sqlite3_column_int64(m_schemaVersion, 0) : -1;
  sqlite3_reset(m_schemaVersion);
  return v;
}

void Connection::prepareQuery(SqliteStatement& st, const QString& sql) {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  // SQLite sees another connection's change of the tables only when a
  // statement runs, while a dataset names its columns before: the schema is
  // read again first, and what was prepared under the old one goes.
  const qint64 version = schemaVersion();
  if (version < 0 || version != m_knownSchema) {
    for (const KeptStatement& kept : m_statements) sqlite3_finalize(kept.statement);
    m_statements.clear();
    sqlite3_exec(m_db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    m_knownSchema = version;
  }
  const auto it = std::find_if(m_statements.begin(), m_statements.end(),
                               [&](const KeptStatement& kept) { return kept.sql == sql; });
  if (it == m_statements.end()) return st.prepare(m_db, sql);
  st.adopt(m_db, it->statement);
  m_statements.erase(it);
}

void Connection::keepStatement(SqliteStatement& st, const QString& sql) {
  constexpr size_t kKept = 8;
  if (!m_db || !st.handle()) return;
  sqlite3_reset(st.handle());
  m_statements.insert(m_statements.begin(), {sql, st.release()});
  while (m_statements.size() > kKept) {
    sqlite3_finalize(m_statements.back().statement);
    m_statements.pop_back();
  }
}

void Connection::close() {
  if (!m_db) return;
  for (const KeptStatement& kept : m_statements) sqlite3_finalize(kept.statement);
  m_statements.clear();
  sqlite3_finalize(m_schemaVersion);
  m_schemaVersion = nullptr;
  // A connection that changed rows leaves the planner's statistics current,
  // as SQLite recommends before closing: a table its queries read is
  // analysed when it has none or has grown 25-fold since. The analysis reads
  // a bounded sample; a file another process is using is left as it is.
  if (sqlite3_total_changes64(m_db) > 0 && sqlite3_get_autocommit(m_db)) {
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_exec(m_db, "PRAGMA analysis_limit=2000; PRAGMA optimize", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  for (const QString& attached : std::as_const(m_attached)) releaseInUseMark(attached);
  m_attached.clear();
  if (m_marked) releaseInUseMark(m_path);
  m_marked = false;
}

void Connection::analyze() {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  execSqlite(m_db, QStringLiteral("PRAGMA analysis_limit=2000; ANALYZE"));
}

void Connection::copyTo(const QString& target) {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  if (inTransaction()) throw Error(QStringLiteral("事务中不能复制数据库。"));
  if (QFileInfo::exists(target)) throw Error(QStringLiteral("文件已存在：") + target);
  try {
    SqliteStatement st(m_db, QStringLiteral("VACUUM INTO ?"));
    st.bindText(1, target);
    st.step();
    st.finalize();
  } catch (...) {
    QFile::remove(target);
    throw;
  }
}

bool Connection::openedWith(const QString& path, const QString& password) const {
  if (!m_db) return false;
  const QString other = resolveCase(path);
  return other.compare(m_path, Qt::CaseInsensitive) == 0 && digest(password.toUtf8()) == m_passwordKey;
}

void Connection::loadCatalogue(const QString& id) {
  std::lock_guard<std::mutex> lock(catalogueMutex());
  auto& cache = catalogueCache();
  if (!id.isEmpty()) {
    const auto it = cache.constFind(id);
    if (it != cache.constEnd()) {
      m_catalogue = it.value();
      return;
    }
  }
  QList<SavedQuery> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT name, jet_sql, order_cols FROM jet_queries ORDER BY seq", -1, &st,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      SavedQuery q;
      q.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      q.jetSql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      const QString order = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
      if (!order.isEmpty()) q.orderCols = order.split(QLatin1Char('\n'));
      rows.append(q);
    }
  }
  sqlite3_finalize(st);
  m_catalogue = Catalogue::build(id, rows);
  if (!id.isEmpty()) {
    if (cache.size() > 64) cache.clear();
    cache.insert(id, m_catalogue);
  }
}

Translation Connection::translateStatement(const QString& jetSql) const {
  return withSavedQueries(jetSql, m_catalogue.get());
}

QStringList Connection::parameterNames(const QString& jetSql) const {
  return translateStatement(jetSql).params;
}

void Connection::setParameters(const QStringList& names, const QStringList& values) {
  m_params.clear();
  if (values.size() < names.size())
    throw Error(QStringLiteral("至少一个参数没有被指定值（%1）。")
                    .arg(names.mid(int(values.size())).join(QStringLiteral(", "))));
  for (int i = 0; i < names.size() && i < values.size(); ++i) {
    const ParamDecl* d = m_catalogue ? m_catalogue->parameter(names[i]) : nullptr;
    m_params.insert(names[i],
                    convertParameter(d ? d->name : names[i], values[i], d ? d->type : ParamType::Text));
  }
}

int Connection::execute(const QString& jetSql, const QStringList& params) {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  const Translation t = translateStatement(jetSql);
  switch (t.kind) {
    case StatementKind::Nothing:
      return 0;
    case StatementKind::CreateQuery:
      createQuery(t.queryName, t.queryJetSql);
      return 0;
    case StatementKind::DropQuery:
      dropQuery(t.queryName);
      return 0;
    case StatementKind::AlterColumn:
      alterColumn(t);
      return 0;
    case StatementKind::SelectInto: {
      const int before = sqlite3_total_changes(m_db);
      selectInto(t, params);
      return sqlite3_total_changes(m_db) - before;
    }
    default:
      break;
  }
  struct Clear {
    Connection* c;
    ~Clear() { c->clearParameters(); }
  } clear{this};
  setParameters(t.params, params);
  SqliteStatement st(m_db, t.sql);
  while (st.step()) {
  }
  return t.kind == StatementKind::Select ? 0 : sqlite3_changes(m_db);
}

void Connection::beginTransaction() {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  if (inTransaction()) throw Error(QStringLiteral("事务已经开始。"));
  execSqlite(m_db, QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit() {
  if (!inTransaction()) throw Error(QStringLiteral("没有活动的事务。"));
  execSqlite(m_db, QStringLiteral("COMMIT"));
}

void Connection::rollback() {
  if (!inTransaction()) throw Error(QStringLiteral("没有活动的事务。"));
  execSqlite(m_db, QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

QStringList Connection::queryNames() const {
  QStringList out;
  if (m_catalogue)
    for (const SavedQuery& q : m_catalogue->queries()) out << q.name;
  return out;
}

bool Connection::hasQuery(const QString& name) const {
  return m_catalogue && m_catalogue->find(name.trimmed()) != nullptr;
}

QString Connection::queryText(const QString& name) const {
  const SavedQuery* q = m_catalogue ? m_catalogue->find(name.trimmed()) : nullptr;
  return q ? q->jetSql : QString();
}

QStringList Connection::tableNames(bool includeSystem) const {
  QStringList out;
  if (includeSystem) out << QStringLiteral("sqlite_master");
  SqliteStatement st(
      m_db,
      includeSystem
          ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name COLLATE JETGBK")
          : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' AND name NOT IN ('jet_meta','jet_queries') "
                           "ORDER BY name COLLATE JETGBK"));
  while (st.step()) out << st.text(0);
  return out;
}

QStringList Connection::plainQueryNames() const {
  QStringList out;
  if (m_catalogue)
    for (const SavedQuery& q : m_catalogue->queries())
      if (q.params.isEmpty()) out << q.name;
  return out;
}

bool Connection::hasTable(const QString& name) const {
  SqliteStatement st(
      m_db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
  st.bindText(1, name.trimmed());
  return st.step();
}

QStringList Connection::fieldNames(const QString& tableOrQuery) const {
  QStringList out;
  SqliteStatement st(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  st.bindText(1, tableOrQuery.trimmed());
  while (st.step()) out << st.text(0);
  return out;
}

QStringList Connection::indexDefinitions(const QString& schema, const QString& table,
                                         const QString& targetSchema, const QString& targetTable) const {
  QStringList out;
  SqliteStatement list(
      m_db, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?, ?) WHERE origin='c'"));
  list.bindText(1, table);
  list.bindText(2, schema);
  while (list.step()) {
    const QString index = list.text(0);
    const bool unique = list.integer(1) != 0;
    SqliteStatement cols(m_db, QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?, ?) "
                                              "WHERE key=1 ORDER BY seqno"));
    cols.bindText(1, index);
    cols.bindText(2, schema);
    QStringList parts;
    while (cols.step()) {
      if (cols.value(0).isNull()) throw Error(QStringLiteral("无法复制索引 ") + index);
      parts << sql::quoteName(cols.text(0)) + QStringLiteral(" COLLATE ") + cols.text(2) +
                   (cols.integer(1) ? QStringLiteral(" DESC") : QString());
    }
    QString name = index;
    if (targetTable.compare(table, Qt::CaseInsensitive) != 0) {
      name = index.startsWith(table + QLatin1Char('_'), Qt::CaseInsensitive)
                 ? QString(targetTable + index.mid(table.size()))
                 : QString(targetTable + QLatin1Char('_') + index);
    }
    out << QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
               QStringLiteral("INDEX ") + sql::quoteName(targetSchema) + QLatin1Char('.') +
               sql::quoteName(name) + QStringLiteral(" ON ") + sql::quoteName(targetTable) +
               QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return out;
}

namespace {

// The password of a file attached under schema must be its own, as opening
// it would require.
void checkAttachedPassword(sqlite3* db, const QString& schema, const QString& target,
                           const QString& password) {
  sqlite3_stmt* st = nullptr;
  const QByteArray sql =
      QStringLiteral("SELECT value FROM %1.jet_meta WHERE key='password'").arg(schema).toUtf8();
  int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  QString storedHash;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
      storedHash = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw Error(metaError(db, rc, target));
  } else {
    sqlite3_finalize(st);
    if ((rc & 0xFF) != SQLITE_ERROR) throw Error(metaError(db, rc, target));
    SqliteStatement probe(db, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema));
    try {
      probe.step();
    } catch (const Error&) {
      throw Error(metaError(db, sqlite3_errcode(db), target));
    }
  }
  if (!storedHash.isEmpty() && !passwordMatches(storedHash, password)) throw Error(wrongPassword());
}

}  // namespace

void Connection::attach(const QString& path, const QString& password, const QString& schema) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!plain.match(schema).hasMatch() || m_attached.contains(schema.toLower()))
    throw Error(QStringLiteral("无效的数据库别名“%1”。").arg(schema));
  if (inTransaction()) throw Error(QStringLiteral("事务中不能连接其他数据库。"));
  const QString target = resolveCase(path);
  if (path.trimmed().isEmpty() || !QFileInfo(target).isFile()) throw Error(notFound(path));
  if (!acquireInUseMark(target, g_busyTimeout.load())) throw Error(lockedError(target));
  bool attached = false;
  try {
    SqliteStatement at(m_db, QStringLiteral("ATTACH DATABASE ? AS ") + schema);
    at.bindText(1, target);
    at.step();
    at.finalize();
    attached = true;
    checkAttachedPassword(m_db, schema, target, password);
  } catch (...) {
    if (attached)
      sqlite3_exec(m_db, QByteArray("DETACH DATABASE " + schema.toUtf8()).constData(), nullptr, nullptr,
                   nullptr);
    releaseInUseMark(target);
    throw;
  }
  m_attached.insert(schema.toLower(), target);
}

void Connection::detach(const QString& schema) {
  const auto it = m_attached.constFind(schema.toLower());
  if (it == m_attached.constEnd()) return;
  if (m_db)
    sqlite3_exec(m_db, QByteArray("DETACH DATABASE " + schema.toUtf8()).constData(), nullptr, nullptr,
                 nullptr);
  releaseInUseMark(it.value());
  m_attached.erase(it);
}

void Connection::selectInto(const Translation& t, const QStringList& params) {
  QString schema = QStringLiteral("main");
  QString target;
  bool attached = false;
  bool marked = false;
  struct Cleanup {
    Connection* c;
    bool* attached;
    bool* marked;
    QString* target;
    ~Cleanup() {
      if (*attached) sqlite3_exec(c->m_db, "DETACH DATABASE jet_into", nullptr, nullptr, nullptr);
      if (*marked) releaseInUseMark(*target);
      c->clearParameters();
    }
  } cleanup{this, &attached, &marked, &target};
  if (t.intoOtherDatabase) {
    target = resolveCase(t.intoDatabase);
    if (!QFileInfo(target).isFile()) throw Error(notFound(t.intoDatabase));
    if (inTransaction()) throw Error(QStringLiteral("事务中不能写入其他数据库。"));
    if (!acquireInUseMark(target, g_busyTimeout.load())) throw Error(lockedError(target));
    marked = true;
    SqliteStatement at(m_db, QStringLiteral("ATTACH DATABASE ? AS jet_into"));
    at.bindText(1, target);
    at.step();
    at.finalize();
    attached = true;
    schema = QStringLiteral("jet_into");
    checkAttachedPassword(m_db, schema, target, t.intoPassword);
  }
  {
    SqliteStatement exists(m_db, QStringLiteral("SELECT 1 FROM ") + sql::quoteName(schema) +
                                     QStringLiteral(".sqlite_master WHERE name=? COLLATE NOCASE AND type IN "
                                                    "('table','view')"));
    exists.bindText(1, t.intoTable);
    if (exists.step()) throw Error(QStringLiteral("表“%1”已存在。").arg(t.intoTable));
  }
  Transaction copying(*this);
  {  // the statements end before the transaction does
    setParameters(t.params, params);
    const QString into = sql::quoteName(schema) + QLatin1Char('.') + sql::quoteName(t.intoTable);
    if (!t.intoSourceTable.isEmpty() && hasTable(t.intoSourceTable)) {
      // The table as it is defined: key, counter, widths, checks and indexes.
      SqliteStatement ddl(m_db,
                          QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type='table' AND "
                                         "name=? COLLATE NOCASE"));
      ddl.bindText(1, t.intoSourceTable);
      ddl.step();
      const QString source = ddl.text(0);
      const QString text = ddl.text(1);
      ddl.finalize();
      const int open = int(text.indexOf(QLatin1Char('(')));
      execSqlite(m_db, QStringLiteral("CREATE TABLE ") + into + QLatin1Char(' ') + text.mid(open));
      for (const QString& idx : indexDefinitions(QStringLiteral("main"), source, schema, t.intoTable))
        execSqlite(m_db, idx);
      SqliteStatement copy(m_db,
                           QStringLiteral("INSERT INTO ") + into + QStringLiteral(" SELECT * FROM main.") +
                               sql::quoteName(source) +
                               (t.intoWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.intoWhere));
      copy.step();
    } else {
      SqliteStatement make(m_db, QStringLiteral("CREATE TABLE ") + into + QStringLiteral(" AS ") + t.sql);
      make.step();
    }
  }
  copying.commit();
}

void Connection::alterColumn(const Translation& t) {
  if (!hasTable(t.table)) throw Error(QStringLiteral("找不到表“%1”。").arg(t.table));
  QString current;
  {
    SqliteStatement cols(m_db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    cols.bindText(1, t.table);
    bool found = false;
    while (cols.step()) {
      if (cols.text(0).compare(t.column, Qt::CaseInsensitive) == 0) {
        current = cols.text(1);
        found = true;
      }
    }
    if (!found) throw Error(QStringLiteral("表“%1”中没有字段“%2”。").arg(t.table, t.column));
  }
  // Tables are made at today's widths; only a text column that is really
  // narrower is widened (by rebuilding the table).
  int width = 0;
  jetTypeFromDeclaration(current, &width);
  if (t.textWidth <= 0 || width <= 0 || t.textWidth <= width) return;

  SqliteStatement ddlSt(
      m_db,
      QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
  ddlSt.bindText(1, t.table);
  ddlSt.step();
  const QString table = ddlSt.text(0);
  const QString ddl = ddlSt.text(1);
  ddlSt.finalize();
  QStringList names;
  QStringList defs = columnDefinitions(ddl, &names);
  const QString quotedNew = sql::quoteName(t.column);
  for (int i = 0; i < defs.size(); ++i) {
    if (names[i].compare(t.column, Qt::CaseInsensitive) == 0)
      defs[i] = sql::quoteName(names[i]) + t.columnDef.mid(quotedNew.size());
  }
  const QStringList indexes = indexDefinitions(QStringLiteral("main"), table, QStringLiteral("main"), table);
  qlonglong seq = -1;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT seq FROM sqlite_sequence WHERE name=?", -1, &st, nullptr) ==
        SQLITE_OK) {
      const QByteArray u = table.toUtf8();
      sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) seq = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  execSqlite(m_db, QStringLiteral("PRAGMA legacy_alter_table=ON"));
  try {
    Transaction rebuild(*this);
    execSqlite(m_db, QStringLiteral("CREATE TABLE \"jet_rebuild\" (") + defs.join(QStringLiteral(", ")) +
                         QLatin1Char(')'));
    execSqlite(m_db, QStringLiteral("INSERT INTO \"jet_rebuild\" SELECT * FROM ") + sql::quoteName(table));
    execSqlite(m_db, QStringLiteral("DROP TABLE ") + sql::quoteName(table));
    execSqlite(m_db, QStringLiteral("ALTER TABLE \"jet_rebuild\" RENAME TO ") + sql::quoteName(table));
    for (const QString& idx : indexes) execSqlite(m_db, idx);
    if (seq >= 0) {
      SqliteStatement up(m_db, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"));
      up.bind(1, QVariant(seq));
      up.bindText(2, table);
      up.step();
    }
    rebuild.commit();
  } catch (...) {
    sqlite3_exec(m_db, "PRAGMA legacy_alter_table=OFF", nullptr, nullptr, nullptr);
    throw;
  }
  execSqlite(m_db, QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

void Connection::rebuildQueries(const QStringList& names) {
  QList<SavedQuery> rows;
  {
    SqliteStatement st(m_db,
                       QStringLiteral("SELECT name, jet_sql, order_cols FROM jet_queries ORDER BY seq"));
    while (st.step()) {
      SavedQuery q;
      q.name = st.text(0);
      q.jetSql = st.text(1);
      const QString order = st.text(2);
      if (!order.isEmpty()) q.orderCols = order.split(QLatin1Char('\n'));
      rows.append(q);
    }
  }
  auto cat = Catalogue::build(QString(), rows);
  QStringList todo;
  for (const QString& n : names) {
    if (!todo.contains(n.toLower())) todo << n.toLower();
    for (const QString& d : cat->dependents(n))
      if (!todo.contains(d)) todo << d;
  }
  // Queries a query reads come before it.
  QStringList order;
  QSet<QString> visiting;
  std::function<void(const QString&)> visit = [&](const QString& n) {
    if (order.contains(n) || visiting.contains(n)) return;
    visiting.insert(n);
    if (const SavedQuery* q = cat->find(n))
      for (const QString& r : q->refs)
        if (todo.contains(r)) visit(r);
    visiting.remove(n);
    order << n;
  };
  for (const QString& n : todo) visit(n);
  for (const QString& n : order) {
    const SavedQuery* q = cat->find(n);
    if (!q) continue;
    const Translation tr = translate(q->jetSql, cat.get());
    if (tr.kind != StatementKind::Select)
      throw Error(QStringLiteral("查询“%1”不是 SELECT 查询。").arg(q->name));
    execSqlite(m_db, QStringLiteral("DROP VIEW IF EXISTS ") + sql::quoteName(q->name));
    execSqlite(m_db,
               QStringLiteral("CREATE VIEW ") + sql::quoteName(q->name) + QStringLiteral(" AS ") + tr.sql);
    cat->setOrder(q->name, tr.orderCols);
    SqliteStatement up(m_db, QStringLiteral("UPDATE jet_queries SET order_cols=? WHERE name=?"));
    up.bindText(1, tr.orderCols.join(QLatin1Char('\n')));
    up.bindText(2, q->name);
    up.step();
  }
}

// Ends a change of the saved queries inside the jet_catalogue savepoint: a new catalogue id tells
// other connections to reload, and this one reloads at once.
void Connection::commitCatalogue(Savepoint& change, bool stampTranslator) {
  const QString id = randomId();
  SqliteStatement meta(m_db, stampTranslator
                                 ? QStringLiteral("INSERT OR REPLACE INTO jet_meta (key, value) VALUES "
                                                  "('catalogue', ?), ('translator', ?)")
                                 : QStringLiteral("INSERT OR REPLACE INTO jet_meta (key, value) VALUES "
                                                  "('catalogue', ?)"));
  meta.bindText(1, id);
  if (stampTranslator) meta.bindText(2, QString::fromLatin1(kTranslatorVersion));
  meta.step();
  meta.finalize();
  change.release();
  loadCatalogue(id);
}

void Connection::retranslateQueries() {
  // A file that cannot be written keeps the queries it has.
  try {
    Savepoint change(*this, QStringLiteral("jet_catalogue"));
    rebuildQueries(queryNames());
    commitCatalogue(change, true);
  } catch (const Error&) {
  }
}

void Connection::createQuery(const QString& name, const QString& jetSql) {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  if (!validQueryName(name)) throw Error(QStringLiteral("无效的查询名“%1”。").arg(name));
  if (hasTable(name)) throw Error(QStringLiteral("已存在名为“%1”的表。").arg(name));
  {
    // The text must be a query with well-formed declarations.
    QList<ParamDecl> decls;
    const sql::Tokens tokens = sql::tokenize(jetSql);
    const int body = sql::parametersClause(tokens, &decls);
    if (body >= int(tokens.size()) ||
        !(tokens[size_t(body)].is(sql::Kw::Select) || tokens[size_t(body)].kind == sql::Tk::LParen))
      throw Error(QStringLiteral("查询“%1”不是 SELECT 查询。").arg(name));
  }
  Savepoint change(*this, QStringLiteral("jet_catalogue"));
  {  // the statements end before the savepoint does
    execSqlite(
        m_db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS jet_meta (key TEXT PRIMARY KEY, value TEXT); "
                       "CREATE TABLE IF NOT EXISTS jet_queries (name TEXT PRIMARY KEY COLLATE NOCASE, "
                       "jet_sql TEXT NOT NULL, order_cols TEXT NOT NULL DEFAULT '', seq INTEGER NOT NULL)"));
    SqliteStatement up(
        m_db, QStringLiteral("UPDATE jet_queries SET name=?1, jet_sql=?2, order_cols='' WHERE name=?1"));
    up.bindText(1, name);
    up.bindText(2, jetSql);
    up.step();
    up.finalize();
    if (sqlite3_changes(m_db) == 0) {
      SqliteStatement ins(m_db,
                          QStringLiteral("INSERT INTO jet_queries (name, jet_sql, order_cols, seq) "
                                         "SELECT ?1, ?2, '', coalesce(max(seq), 0) + 1 FROM jet_queries"));
      ins.bindText(1, name);
      ins.bindText(2, jetSql);
      ins.step();
    }
    rebuildQueries({name});
  }
  commitCatalogue(change, false);
}

void Connection::dropQuery(const QString& name) {
  if (!m_db) throw Error(QStringLiteral("连接已关闭。"));
  if (!hasQuery(name)) throw Error(QStringLiteral("找不到查询“%1”。").arg(name));
  Savepoint change(*this, QStringLiteral("jet_catalogue"));
  {  // the statements end before the savepoint does
    SqliteStatement del(m_db, QStringLiteral("DELETE FROM jet_queries WHERE name=?"));
    del.bindText(1, name.trimmed());
    del.step();
    del.finalize();
    execSqlite(m_db, QStringLiteral("DROP VIEW IF EXISTS ") + sql::quoteName(name.trimmed()));
  }
  commitCatalogue(change, false);
}

}  // namespace jetdb
