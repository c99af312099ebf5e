#pragma once
// The program's data access: where a database file lies, which password opens
// it, queries, statements, statement batches in one transaction, table and
// field checks, and compaction. Callers pass a file name (a bare name such as
// "cwSys.mdb" lies in SysDataDir) and Jet SQL.
//
//   DbQuery q;
//   if (!OpenQuery(q, set.dbname, "select * from JDY_YM_Kmfz5", false, "0", "z", "2024", "3")) return;
//   for (q->first(); !q->eof(); q->next()) … q->fieldByName("jeYE").asFloat() …
//   CloseQuery(q, true);
//
// Every helper below has one way to fail: it shows the database error (or
// the message its caller chose) and returns false, 0 or an empty answer. None
// throws; a result that can fail is marked [[nodiscard]] and must be checked.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

// A caller's connection and query variables; freeing clears the variable.
using DbConnection = jetdb::ConnectionPtr;
using DbQuery = std::unique_ptr<jetdb::Dataset>;

// "data source=%1;database password=%2;": a file and its password.
extern const QString ConnectionStringTemplate;
// The password SelectDbPassword chose last.
extern QString DbPassword;

// The passwords of the three kinds of file: the system database, the
// templates database, and every other file (work template, account sets,
// temporary copies). Their defaults are the shipped values; start-up sets
// them from cw.ini.
void SetDbRolePasswords(const QString& SystemPassword, const QString& TemplatesPassword,
                        const QString& AccountSetPassword);
// Reads the three passwords from cw.ini, section [DB], keys SysPassword,
// FrmPassword and SetPassword; a missing key keeps the shipped value.
void LoadDbRolePasswords();
QString SystemDbPassword();
QString TemplatesDbPassword();
QString AccountSetDbPassword();

// The file name; unless Mode is 1, a name that is not absolute (a leading
// "/") and does not contain SysDataDir (letter case ignored) gets SysDataDir
// in front. Letter case is kept; the file is found without regard to it.
QString DbFilePath(const QString& FileName, int Mode = 0);
// DbPassword := the password of the file's role.
void SelectDbPassword(const QString& FileName);
QString DbConnectionString(const QString& Name, const QString& Password);

// The database layer's error message: the error's text and the data file.
void ShowDbError(const QString& text, const QString& name);

// Closes whatever the variable holds and opens a new connection; false after
// showing the error message.
[[nodiscard]] bool OpenDbConnection(DbConnection& Connection, const QString& FileName);
void CloseDbConnection(DbConnection& Connection, bool FreeIt);

// Opens a query, or keeps the open one when the SQL (letter case ignored),
// the file and the parameter values it uses are unchanged (its current record
// stays where it was). P1 to P4 go to the statement's parameters in order,
// as many as it takes (one to four). FreeFirst frees the old query first.
// BatchLock is accepted for its callers; every write goes to the file at once.
[[nodiscard]] bool OpenQuery(DbQuery& DataSet, const QString& FileName, const QString& SQL,
                             bool BatchLock = false, const QString& P1 = {}, const QString& P2 = {},
                             const QString& P3 = {}, const QString& P4 = {}, bool FreeFirst = false);
void CloseQuery(DbQuery& DataSet, bool FreeIt);

// Runs one statement on a connection of its own. False after showing the
// database error, whether the file cannot be opened or the statement fails.
[[nodiscard]] bool ExecSql(const QString& FileName, const QString& SQL);
// The same on a fresh connection left open in the caller's variable (also
// after a statement error; it stays empty when the file cannot be opened).
[[nodiscard]] bool ExecSqlOn(DbConnection& Connection, const QString& FileName, const QString& SQL);
// Every statement (blank ones skipped) in one transaction: all or nothing.
// Shows SuccessMessage or, after the rollback, FailMessage (each when not empty).
[[nodiscard]] bool ExecSqlBatch(const QString& FileName, const QStringList& Statements,
                                const QString& SuccessMessage, const QString& FailMessage);
// CommandKind 0 text, 1 table, 2 saved query; its parameters (one or two)
// take P1 and P2. Any error gives false, without a message.
[[nodiscard]] bool ExecCommand(const QString& FileName, const QString& CommandText, int CommandKind,
                               const QString& P1 = {}, const QString& P2 = {});

// Table names (system tables and saved queries without parameters included),
// compared upper-cased. A file that cannot be read shows the database error
// and answers false.
[[nodiscard]] bool TableExists(const QString& FileName, const QString& TableName);
[[nodiscard]] bool TableExistsOn(DbConnection& Connection, const QString& FileName, const QString& TableName);
[[nodiscard]] bool FieldExists(DbConnection& Connection, const QString& FileName, const QString& TableName,
                               const QString& FieldName);
// The number of rows of the query; 0 when it cannot be opened.
[[nodiscard]] int QueryRecordCount(const QString& FileName, const QString& SQL);
// Compacts the file in place through a fresh copy renamed over it. False,
// with ShowMessages after the failure message, when it did not: a missing
// file (the not-found message first), a failure of the engine (the file in
// use, a wrong password) or a copy that cannot take the file's place. No
// copy is left behind.
[[nodiscard]] bool CompactDatabase(const QString& FileName, bool ShowMessages);

// The one way a value typed by a user enters SQL text: a Jet text literal,
// single quotes doubled.
QString SqlQuoted(const QString& Text);
// A number for SQL text; throws jetdb::Error for a value that is not finite.
QString SqlNumber(double Value);
// Text typed as a number, checked and written back plainly ("2024", "-3.5");
// false when it is not a number.
[[nodiscard]] bool SqlNumberText(const QString& Text, QString& Out);
// A table, query or field name for SQL text, bracketed; throws jetdb::Error
// for a name that could change the statement. Check that it exists first
// (TableExists, FieldExists).
QString SqlName(const QString& Name);
