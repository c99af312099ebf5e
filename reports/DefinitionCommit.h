#pragma once
// A report definition rewritten by a chart change goes in with the chart's
// transaction or not at all (foundation/CommitMarks.h): staged inside the
// transaction (a new mark of its own, the rewritten workbook saved beside
// the definition under a waiting name), put in place after the commit. A
// kill at any point leaves either the old chart and definition or, once the
// next start or chart change has settled it, the new ones.
//
//   SettleDefinitionOn(db, file);              // before the definition is read
//   read and rewrite the workbook
//   jetdb::Transaction tx(db);  … the chart's writes …
//   DefinitionCommit staged;
//   if (!staged.stage(db, book, file, &error)) → roll back, say why
//   tx.commit();
//   if (!staged.finish(&error)) → said: the definition was not rewritten
//
// One staging per definition and transaction.

#include <QString>

namespace jetdb {
class Connection;
}
namespace sheets {
class Workbook;
}

class DefinitionCommit {
 public:
  DefinitionCommit() = default;
  // A staging neither finished nor abandoned is abandoned.
  ~DefinitionCommit();
  DefinitionCommit(const DefinitionCommit&) = delete;
  DefinitionCommit& operator=(const DefinitionCommit&) = delete;

  // Inside the open transaction on db: writes the definitions' new mark and
  // saves book under the waiting name beside file. False with error when
  // either cannot be done (nothing then waits); the caller rolls back. db
  // stays open until the staging is finished or abandoned.
  bool stage(jetdb::Connection& db, sheets::Workbook& book, const QString& file, QString* error);
  // After the commit: the waiting workbook takes the definition's place.
  // False with error when it could not; the waiting workbook is then
  // removed, the definition as it was.
  bool finish(QString* error);
  // The transaction did not commit (or it is not known whether it did): the
  // waiting workbook goes in place when the database holds its mark, and is
  // removed otherwise.
  void abandon();
  bool isStaged() const { return !m_waiting.isEmpty(); }

 private:
  jetdb::Connection* m_db = nullptr;
  QString m_file;
  QString m_waiting;
  int m_token = 0;
};

// ".报表定义_帐套1.xlsx.<token>.chartchange" beside file.
QString WaitingDefinitionPath(const QString& file, int token);

// What a killed chart change left waiting beside the definition file is
// settled: put in place when db holds its mark, removed otherwise. It holds
// the set's write lock meanwhile, so that no change of another process is
// between its mark and its commit; db is outside a transaction. Silent; a
// failure (the lock not had in time) leaves it for the next time.
void SettleDefinitionOn(jetdb::Connection& db, const QString& file);
// The same for one set (its database file name and id), or for every set of
// ztGL (start-up).
void SettleDefinition(const QString& dbName, int setId);
// The same for the set whose database is dbName and definition file.
void SettleDefinitionFile(const QString& dbName, const QString& file);
void SettleInterruptedDefinitions();
