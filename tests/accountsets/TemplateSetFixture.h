#pragma once
// An account set made from the installed template cwWrk.mdb and filled with
// fixture rows kept as SQL text in tests/fixtures/accountsets/, and the rows
// of a query as text for comparison with tables of expected rows.

#include <sqlite3.h>

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

class TemplateSetFixture {
 public:
  // Copies the template to cw1.mdb and runs the fixture files (names in
  // tests/fixtures/accountsets/) on it in one batch.
  explicit TemplateSetFixture(const QStringList& fixtures) {
    if (!m_install.isValid()) return;
    SysDataDir = m_install.dir() + QStringLiteral("/sysdata/");
    if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + dbName())) return;
    QStringList statements;
    for (const QString& name : fixtures) {
      QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/accountsets/") + name);
      if (!f.open(QIODevice::ReadOnly)) return;
      QList<SourceStep> steps;
      if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &m_error)) return;
      for (const SourceStep& s : steps)
        if (s.kind == SourceStep::Statement) statements << s.sql;
    }
    m_valid =
        statements.isEmpty() || ExecSqlBatch(dbName(), statements, {}, QStringLiteral("fixture failed"));
  }
  ~TemplateSetFixture() { SysDataDir.clear(); }

  bool isValid() const { return m_valid; }
  QString dbName() const { return QStringLiteral("cw1.mdb"); }
  const InstallFixture& install() const { return m_install; }
  ScriptedResponder& responder() { return m_responder; }

 private:
  InstallFixture m_install;
  ScriptedResponder m_responder;
  bool m_valid = false;
  QString m_error;
};

// A test class whose cases read one set made from its fixture files.
class TemplateSetTest : public QObject {
 protected:
  // Makes the set (from initTestCase); false when it could not be made.
  bool makeSet(const QStringList& fixtures) {
    m_set = std::make_unique<TemplateSetFixture>(fixtures);
    return m_set->isValid();
  }
  void dropSet() { m_set.reset(); }
  QString db() const { return m_set->dbName(); }

  std::unique_ptr<TemplateSetFixture> m_set;
};

// A field as the tables of expected rows write it: NULL as "-", numbers in
// the program's FloatToStr form, Booleans "True"/"False", text as it is.
inline QString FieldText(jetdb::Field f) { return f.isNull() ? QStringLiteral("-") : f.asString(); }

// The rows of a statement, each as its columns' texts joined by "|", in the
// order the statement gives them. The statement failing yields one row
// "error: …".
inline QStringList QueryRows(const QString& db, const QString& sql, const QStringList& columns,
                             const QStringList& params = {}) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, sql, false, params.value(0), params.value(1), params.value(2), params.value(3)))
    return {QStringLiteral("error: cannot open")};
  try {
    for (q->first(); !q->eof(); q->next()) {
      QStringList row;
      for (const QString& c : columns) row << FieldText(q->fieldByName(c));
      out << row.join(QLatin1Char('|'));
    }
  } catch (const jetdb::Error& e) {
    out = QStringList{QStringLiteral("error: ") + e.message()};
  }
  CloseQuery(q, true);
  return out;
}

// Runs SQLite's own SQL on the file (a trigger that refuses a write, say),
// past the Jet translation; true when it ran.
inline bool ExecNativeSql(const QString& db, const QString& sql) {
  DbConnection c;
  if (!OpenDbConnection(c, db)) return false;
  const bool ok = sqlite3_exec(c->handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  CloseDbConnection(c, true);
  return ok;
}

// Splits "a b c" into the column list of a table of expected rows.
inline QStringList Columns(const char* names) {
  return QString::fromUtf8(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
