#pragma once
// One connection to one database file: Jet SQL run on SQLite, the file's
// saved queries, transactions and the file's password.
//
//   auto db = jetdb::Connection::open("/data/sysdata/cw3.mdb", password);
//   db->execute("DELETE * FROM pzGL WHERE (IsAuto = True) AND (year = 2024)");
//   jetdb::Transaction tx(*db); … tx.commit();  (platform/db/Transaction.h)
//
// Rows are read through jetdb::Dataset. Every error arrives as jetdb::Error.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/JetCatalogue.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetTranslator.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jetdb {

class Savepoint;
class SqliteStatement;

class Connection {
 public:
  // Opens an existing database file. Throws Error when the file is missing,
  // is not a database, is locked, or when password is not the file's. While
  // a compaction holds the file it waits, up to the busy timeout.
  static std::shared_ptr<Connection> open(const QString& path, const QString& password);
  // The same from "data source=<path>;database password=<password>;".
  static std::shared_ptr<Connection> openConnectionString(const QString& connectionString);
  // A connection for a dataset: an idle one to the same file with the same
  // password when one is left and the file is still the one it had open (its
  // page cache is warm), else a new one, as openConnectionString.
  static std::shared_ptr<Connection> openPooled(const QString& connectionString);
  // Gives a connection back, leaving connection empty. One that nothing else
  // holds, outside a transaction and without attachments, stays open and idle
  // for openPooled, without marking its file in use; the rest close.
  static void recycle(std::shared_ptr<Connection>& connection);
  // Closes the idle connections of a file, or of every file.
  static void closeIdle(const QString& path = QString());
  // The program's end: closes the idle connections while everything they
  // need to close still stands; a connection given back later closes at once.
  static void closePool();
  // Makes a new, empty database file whose password is password. Throws when
  // the file exists or cannot be written.
  static void create(const QString& path, const QString& password);
  // Compacts a file in place: a fresh copy, renamed over it. Throws when the
  // file is missing, in use, or the password is wrong; false when the copy
  // cannot take the file's place. The file is unchanged in both cases but
  // for the planner's statistics, which it takes along. No connection can
  // open the file meanwhile (it waits); copies an earlier, interrupted
  // compaction left beside the file are removed.
  static bool compact(const QString& path, const QString& password);
  // Removes the copies interrupted compactions left in a folder, except
  // those of a compaction running now.
  static void removeCompactLeftovers(const QString& folder);
  // A file open in any process, by its in-use mark.
  static bool isInUse(const QString& path);
  // How long a statement waits for a file another process is writing, and an
  // opening for a compaction.
  static void setBusyTimeout(int milliseconds);
  // The file's path as it is on disk when only the letter case differs.
  static QString resolvePath(const QString& path);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Closing a connection that changed rows also brings the statistics of
  // the tables it read up to date (SQLite's PRAGMA optimize).
  void close();
  bool isOpen() const { return m_db != nullptr; }
  // Statistics for the query planner from a bounded sample of every table
  // and index: after compaction, and when a new file has been filled.
  void analyze();
  // A consistent copy of the whole database in a new file (which must not
  // exist), as committed now. Throws Error inside a transaction or when the
  // copy cannot be written; a failed copy leaves no file.
  void copyTo(const QString& target);
  const QString& path() const { return m_path; }
  bool openedWith(const QString& path, const QString& password) const;

  // Runs one statement; the rows of a SELECT are read and dropped. Parameters
  // of the saved queries it reads take values in order from params. Returns
  // the number of rows changed.
  int execute(const QString& jetSql, const QStringList& params = {});

  // Another database file of the program under a schema name (letters,
  // digits, _), so that one transaction covers both files: their rollback
  // journals commit them together. Its in-use mark and password are checked
  // as opening it does; not inside a transaction. Statements reach it
  // through handle(), qualified by the schema.
  void attach(const QString& path, const QString& password, const QString& schema);
  void detach(const QString& schema);

  void beginTransaction();
  void commit();
  void rollback();
  bool inTransaction() const;

  // Saved queries. jetSql may begin with "PARAMETERS name type, …;".
  void createQuery(const QString& name, const QString& jetSql);
  void dropQuery(const QString& name);
  QStringList queryNames() const;
  bool hasQuery(const QString& name) const;
  QString queryText(const QString& name) const;

  // Tables of the program, in name order; with includeSystem also the
  // engine's and SQLite's own tables.
  QStringList tableNames(bool includeSystem = false) const;
  // Saved queries that take no parameters (they list as tables do).
  QStringList plainQueryNames() const;
  bool hasTable(const QString& name) const;
  // Names of the fields of a table or saved query; empty when there is none.
  QStringList fieldNames(const QString& tableOrQuery) const;
  // The parameters a statement takes, lower-case, in binding order.
  QStringList parameterNames(const QString& jetSql) const;

  // For datasets.
  Translation translateStatement(const QString& jetSql) const;
  void setParameters(const QStringList& names, const QStringList& values);
  void clearParameters() { m_params.clear(); }
  sqlite3* handle() const { return m_db; }
  // The queries it ran lately stay prepared: a statement for sql, prepared
  // before (reset) or now; give it back with keepStatement when done.
  void prepareQuery(SqliteStatement& st, const QString& sql);
  void keepStatement(SqliteStatement& st, const QString& sql);
  std::shared_ptr<const Catalogue> catalogue() const { return m_catalogue; }

 private:
  Connection() = default;
  // The file is taken as it is named, and not marked in use.
  static std::shared_ptr<Connection> openUnmarked(const QString& resolved, const QString& password);
  static void removeCompactCopiesOf(const QString& resolved);
  void loadCatalogue(const QString& id);
  void commitCatalogue(Savepoint& change, bool stampTranslator);
  void selectInto(const Translation& t, const QStringList& params);
  void alterColumn(const Translation& t);
  QStringList indexDefinitions(const QString& schema, const QString& table, const QString& targetSchema,
                               const QString& targetTable) const;
  void rebuildQueries(const QStringList& names);
  void retranslateQueries();
  qint64 schemaVersion();

  sqlite3* m_db = nullptr;
  QString m_path;
  bool m_marked = false;
  QHash<QString, QString> m_attached;  // schema (lower case) -> attached file
  QByteArray m_passwordKey;            // a digest of the password it was opened with
  ParamStore m_params;
  std::shared_ptr<Catalogue> m_catalogue;
  // While idle: the file's stamps when it was given back, and since when.
  QByteArray m_idleStamp;
  QString m_idleMeta;
  qint64 m_idleSince = 0;
  // Prepared queries, the most recently used first, under the schema
  // version m_knownSchema.
  struct KeptStatement {
    QString sql;
    sqlite3_stmt* statement;
  };
  std::vector<KeptStatement> m_statements;
  sqlite3_stmt* m_schemaVersion = nullptr;
  qint64 m_knownSchema = -1;
};

using ConnectionPtr = std::shared_ptr<Connection>;

}  // namespace jetdb
