#pragma once
// A system-51 set in a fresh installation, fixture files run on it, and one
// month of automatic vouchers generated as the period-end run does it: in
// one transaction on the set's connection, with a formula context that
// reads through that connection. The lines written come back as short texts
// to compare with hand-worked vouchers.

#include <QFile>
#include <QStringList>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "periodend/AutoVouchers.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "reports/FormulaContext.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"

namespace autofix {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs the statements of a fixture file (tests/fixtures/<folder>/<name>).
inline bool RunFixture(const QString& db, const QString& folder, const QString& name) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/") + folder + QLatin1Char('/') + name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QList<SourceStep> steps;
  QString error;
  if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &error)) return false;
  QStringList statements;
  for (const SourceStep& st : steps)
    if (st.kind == SourceStep::Statement) statements << st.sql;
  return ExecSqlBatch(db, statements, {}, QStringLiteral("fixture failed"));
}

inline bool Exec(const QString& db, const QString& sql) {
  return ExecSqlBatch(db, {sql}, {}, QStringLiteral("failed"));
}

// The rows of a statement as texts joined by "|".
inline QStringList Rows(const QString& db, const QString& sql, const QStringList& params = {}) {
  QStringList out;
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, params.value(0), params.value(1), params.value(2), params.value(3), true))
    return {QStringLiteral("(query failed)")};
  for (q->first(); !q->eof(); q->next()) {
    QStringList r;
    for (int i = 0; i < q->fieldCount(); ++i) r << q->field(i).asString();
    out << r.join(QLatin1Char('|'));
  }
  CloseQuery(q, true);
  return out;
}

inline QString Amount(double v) { return QString::number(v, 'f', 2); }
inline QString Figure(double v) { return QString::number(v, 'g', 12); }

// The month's automatic lines, by number and line: "16/1 5001 D12000.00",
// with "#item", "C" for a credit, "q…@…" for a quantity and its price and
// " adj" for the amount-only mark.
inline QStringList AutoLines(const QString& db, int year, int month) {
  QStringList out;
  DbQuery q;
  if (!OpenQuery(q, db,
                 QStringLiteral("select * from pzGL where (IsAuto = True) and (year = ") +
                     QString::number(year) + QStringLiteral(") and (month = ") + QString::number(month) +
                     QStringLiteral(") order by pzh, XhInPzh, id"),
                 false, {}, {}, {}, {}, true))
    return {QStringLiteral("(query failed)")};
  for (q->first(); !q->eof(); q->next()) {
    auto n = [&q](const char* f) { return q->fieldByName(QLatin1String(f)).asFloat(); };
    QString t = q->fieldByName(QStringLiteral("pzh")).asString() + QLatin1Char('/') +
                q->fieldByName(QStringLiteral("XhInPzh")).asString() + QLatin1Char(' ') +
                q->fieldByName(QStringLiteral("kjdm")).asString();
    const qlonglong item = q->fieldByName(QStringLiteral("fzdm1")).asInteger();
    if (item) t += QLatin1Char('#') + QString::number(item);
    if (n("jfJE") != 0 || n("jfSL") != 0) {
      t += QStringLiteral(" D") + Amount(n("jfJE"));
      if (n("jfSL") != 0)
        t += QStringLiteral(" q") + Figure(n("jfSL")) + QLatin1Char('@') + Figure(n("jfDJ"));
    }
    if (n("dfJE") != 0 || n("dfSL") != 0) {
      t += QStringLiteral(" C") + Amount(n("dfJE"));
      if (n("dfSL") != 0)
        t += QStringLiteral(" q") + Figure(n("dfSL")) + QLatin1Char('@') + Figure(n("dfDJ"));
    }
    if (q->fieldByName(QStringLiteral("bz")).asString() == QLatin1String("1")) t += QStringLiteral(" adj");
    out << t;
  }
  CloseQuery(q, true);
  return out;
}

struct MonthResult {
  bool ok = false;
  int problems = 0;  // definitions refused or not generated
  QStringList memo;
};

class SetFixture {
 public:
  // keepShipped keeps the definitions the set was seeded with.
  bool make(int startMonth = 1, bool keepShipped = false) {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid()) return false;
    StartOnInstallation(*m_install);
    db = MakeSeedSet(s("期末账套"), QStringLiteral("433333"), startMonth);
    beginYear = 2026;
    beginMonth = startMonth;
    if (db.isEmpty()) return false;
    if (keepShipped) return true;
    // The set's own definitions only: each test writes those it needs.
    return Exec(db, QStringLiteral("DELETE * FROM pzAutoMcGL2")) &&
           Exec(db, QStringLiteral("DELETE * FROM pzAutoDyGL2")) &&
           Exec(db, QStringLiteral("DELETE * FROM pzAutoMcGL2_1"));
  }

  // One month as the run does it; commit keeps what was written.
  MonthResult runMonth(int year, int month, bool commit = true) {
    MonthResult r;
    try {
      const QString path = DbFilePath(db);
      SelectDbPassword(path);
      jetdb::ConnectionPtr conn = jetdb::Connection::open(path, DbPassword);
      jetdb::Transaction tx(*conn);
      PeriodEndContext pe;
      pe.db = conn;
      pe.dbName = db;
      pe.setName = s("期末账套");
      pe.dwsh = s("审核");
      pe.dwjz = s("记账");
      pe.dwzg = s("主管");
      pe.beginYear = beginYear;
      pe.beginMonth = beginMonth;
      pe.year = year;
      pe.month = month;
      pe.operatorName = s("制单");
      pe.memo = [&r](const QString& line) { r.memo << line; };
      FormulaContext formulas(std::make_unique<DatabaseLedgerSource>(db, conn));
      FormulaSettings settings;
      settings.dbName = db;
      settings.year = year;
      settings.month = month;
      settings.rangeTo = month;
      settings.beginYear = beginYear;
      settings.beginMonth = beginMonth;
      formulas.SetContext(settings);
      formulas.OpenCwCache();
      formulas.OpenAuxItemCache();
      formulas.OpenCashFlowCache();
      pe.formulas = &formulas;
      // As the run reopens them: only the month's lines are read again.
      pe.reopenFormulaContext = [&formulas, year, month] { formulas.ReopenAfterMonthChanged(year, month); };
      r.ok = GenerateAutoVouchers(pe);
      r.problems = pe.monthProblems;
      if (commit) tx.commit();
    } catch (const jetdb::Error& e) {
      r.memo << QStringLiteral("(error) ") + e.message();
    }
    return r;
  }

  QString db;
  int beginYear = 2026;
  int beginMonth = 1;

 private:
  std::unique_ptr<InstallFixture> m_install;
};

}  // namespace autofix
