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
// One staging per definition and transaction. A staging keeps no hold on
// the connection it was staged on: the scope that opened the connection may
// end with a failed commit before the staging does.

#include <QString>
#include <QStringList>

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
  // either cannot be done (nothing then waits); the caller rolls back.
  bool stage(jetdb::Connection& db, sheets::Workbook& book, const QString& file, QString* error);
  // After the commit: the waiting workbook takes the definition's place.
  // False with error when it could not; the waiting workbook is then
  // removed, the definition as it was.
  bool finish(QString* error);
  // The transaction is over without finish() (it did not commit, or it is
  // not known whether it did): the waiting workbook goes in place when the
  // database holds its mark, read through a connection of its own, and is
  // removed otherwise; when the mark cannot be read, or the workbook cannot
  // be put in place, it is left for settling.
  void abandon();
  bool isStaged() const { return !m_waiting.isEmpty(); }

 private:
  QString m_database;  // the file of the connection it was staged on
  QString m_file;
  QString m_waiting;
  int m_token = 0;
};

// ".报表定义_帐套1.xlsx.<token>.chartchange" beside file.
QString WaitingDefinitionPath(const QString& file, int token);

// What a killed chart change left waiting beside the definition file is
// settled: put in place when db holds its mark, removed otherwise. It holds
// the set's write lock meanwhile, so that no change of another process is
// between its mark and its commit; db is outside a transaction. The lock not
// had in time leaves everything for the next time. False with error when a
// committed definition could not be put in place: it stays waiting for the
// next settling, and the definition file is as it was.
bool SettleDefinitionOn(jetdb::Connection& db, const QString& file, QString* error = nullptr);
// The same for one set (its database file name and id), or for the set
// whose database is dbName and definition file.
bool SettleDefinition(const QString& dbName, int setId, QString* error = nullptr);
bool SettleDefinitionFile(const QString& dbName, const QString& file, QString* error = nullptr);
// The same for every set of ztGL (start-up): a line for each definition that
// stays waiting ("报表定义文件 [file]：" and why).
QStringList SettleInterruptedDefinitions();

// A chart change refused because the definition an earlier change left
// waiting could not be put in place; notDone says what did not happen
// ("科目没有删除").
QString DefinitionNotInPlaceMessage(const QString& file, const QString& error, const QString& notDone);
