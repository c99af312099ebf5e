#include "reports/FormulaLedger.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "foundation/AccountSide.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/JetTranslator.h"
#include "platform/db/SqliteStatement.h"

namespace {

// The columns of a statement's rows by name, looked up once.
class Columns {
 public:
  Columns(jetdb::Dataset& q, std::initializer_list<const char*> names) : m_q(q) {
    for (const char* n : names) {
      const int i = q.fieldIndex(QString::fromLatin1(n));
      if (i < 0) (void)q.fieldByName(QString::fromLatin1(n));  // throws the engine's message
      m_index.push_back(i);
    }
  }
  double number(int k) const { return m_q.field(m_index[size_t(k)]).asFloat(); }
  bool isNull(int k) const { return m_q.field(m_index[size_t(k)]).isNull(); }
  qlonglong integer(int k) const { return m_q.field(m_index[size_t(k)]).asInteger(); }
  QString text(int k) const { return m_q.field(m_index[size_t(k)]).asString(); }
  bool boolean(int k) const { return m_q.field(m_index[size_t(k)]).asBoolean(); }

 private:
  jetdb::Dataset& m_q;
  std::vector<int> m_index;
};

// A connection for a few statements stepped straight from SQLite: the
// caller's (which sees what it wrote in its open transaction) or one of the
// pool, given back at the end.
class SteppedReads {
 public:
  SteppedReads(const QString& db, jetdb::ConnectionPtr given)
      : m_given(given), m_conn(std::move(given)), m_name(m_conn ? m_conn->path() : DbFilePath(db, 0)) {}
  ~SteppedReads() {
    if (!m_given && m_conn) jetdb::Connection::recycle(m_conn);
  }
  SteppedReads(const SteppedReads&) = delete;
  SteppedReads& operator=(const SteppedReads&) = delete;

  // Hands every row of the statement to perRow; false after showing the
  // data layer's message when the statement fails.
  bool step(const QString& jetSql, const std::function<void(sqlite3_stmt*)>& perRow) {
    try {
      if (!m_conn) {
        SelectDbPassword(m_name);
        m_conn = jetdb::Connection::openPooled(DbConnectionString(m_name, DbPassword));
      }
      const QString sql = m_conn->translateStatement(jetSql).sql;
      jetdb::SqliteStatement st;
      m_conn->prepareQuery(st, sql);
      while (st.step()) perRow(st.handle());
      st.reset();
      m_conn->keepStatement(st, sql);
      return true;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), m_name);
      return false;
    }
  }

 private:
  const jetdb::ConnectionPtr m_given;
  jetdb::ConnectionPtr m_conn;
  QString m_name;
};

// A text column, shared with the row before when its bytes are the same
// (rows come grouped by code, so a code is mostly the one before).
class RepeatedCodeText {
 public:
  const QString& at(sqlite3_stmt* h, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(h, column));
    const int length = sqlite3_column_bytes(h, column);
    if (!m_any || QByteArrayView(text, length) != QByteArrayView(m_bytes)) {
      m_any = true;
      m_bytes = QByteArray(text, length);
      m_text = QString::fromUtf8(m_bytes);
    }
    return m_text;
  }

 private:
  bool m_any = false;
  QByteArray m_bytes;
  QString m_text;
};

bool LedgerColumnIsNull(sqlite3_stmt* h, int column) { return sqlite3_column_type(h, column) == SQLITE_NULL; }

// The month, account and item of a row of a year's ledger, from its first
// three columns.
void ReadLedgerRowKey(sqlite3_stmt* h, RepeatedCodeText& code, LedgerRowKey& r) {
  r.monthNull = LedgerColumnIsNull(h, 0);
  r.month = sqlite3_column_int(h, 0);
  r.kjdmNull = LedgerColumnIsNull(h, 1);
  r.kjdm = code.at(h, 1);
  r.fzdm1Null = LedgerColumnIsNull(h, 2);
  r.fzdm1 = sqlite3_column_int64(h, 2);
}

// Steps through the voucher sums straight from SQLite: they are the largest
// rows a report reads, and a snapshot of them would cost more than the
// statement. Columns: year, month, pzh, kjdm, jfje1, dfje1. False after
// showing the data layer's message when the statement fails.
bool StreamVoucherSums(const QString& db, const jetdb::ConnectionPtr& given, const QString& jetSql,
                       VoucherSumSink& sink) {
  SteppedReads reads(db, given);
  RepeatedCodeText code;
  return reads.step(jetSql, [&](sqlite3_stmt* h) {
    sink.add(sqlite3_column_int(h, 0), sqlite3_column_int(h, 1), sqlite3_column_int(h, 2), code.at(h, 3),
             sqlite3_column_double(h, 4), sqlite3_column_double(h, 5));
  });
}

// Keeps the rows handed over.
class KeptVoucherSums final : public VoucherSumSink {
 public:
  explicit KeptVoucherSums(std::vector<VoucherAccountSum>& rows) : m_rows(rows) {
    // Room for a busy year's rows at once: growing copies every row into
    // fresh pages each time, while pages reserved and never written cost
    // nothing.
    m_rows.reserve(std::max(m_rows.capacity(), size_t(1) << 16));
  }
  void add(int year, int month, int pzh, const QString& kjdm, double jfje1, double dfje1) override {
    m_rows.push_back({year, month, pzh, kjdm, jfje1, dfje1});
  }

 private:
  std::vector<VoucherAccountSum>& m_rows;
};

// Opens the statement and hands every row to perRow; false after showing the
// data layer's message when the statement or a column fails.
bool ReadRows(const QString& db, const jetdb::ConnectionPtr& conn, const QString& sql,
              const QStringList& params, const std::function<void(jetdb::Dataset&)>& perRow) {
  if (conn) {
    // Through the caller's connection, so that rows it wrote in its open
    // transaction are seen.
    try {
      jetdb::Dataset q;
      q.setConnection(conn);
      q.setSql(sql);
      q.setParameterValues(params);
      q.open();
      for (q.first(); !q.eof(); q.next()) perRow(q);
      return true;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), conn->path());
      return false;
    }
  }
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, params.value(0), params.value(1), params.value(2), params.value(3), true))
    return false;
  bool ok = true;
  try {
    for (q->first(); !q->eof(); q->next()) perRow(*q);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(db));
    ok = false;
  }
  CloseQuery(q, true);
  return ok;
}

QStringList WholeChart(int year, int month) {
  return {QStringLiteral("0"), QStringLiteral("z"), QString::number(year), QString::number(month)};
}

}  // namespace

bool DatabaseLedgerSource::accountBalances(int year, int month, std::vector<AccountBalance>& rows) {
  rows.clear();
  std::unique_ptr<Columns> c;
  const bool ok =
      ReadRows(m_dbName, m_connection, QStringLiteral("select * from JDY_YM_Kmmx1 "), WholeChart(year, month),
               [&](jetdb::Dataset& q) {
                 if (!c)
                   c.reset(new Columns(q, {"kjdm", "ncYE0", "jfYJ", "dfYJ", "jfLJ", "dfLJ", "YE", "ncYE1"}));
                 rows.push_back({c->text(0), c->number(1), c->number(2), c->number(3), c->number(4),
                                 c->number(5), c->number(6), c->number(7)});
               });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::accountMonthSums(int afterYear, int toYear, std::vector<AccountMonthSum>& rows) {
  rows.clear();
  const QString sql = QStringLiteral(
                          " SELECT year, month, kjdm, round(sum(jfje),2) AS jfjeHJ, round(sum(dfje),2) AS "
                          "dfjeHJ  FROM  pzGL  WHERE year >  %1 AND   year <= %2 GROUP BY year, month, kjdm  "
                          "ORDER BY year, month, kjdm ")
                          .arg(afterYear)
                          .arg(toYear);
  std::unique_ptr<Columns> c;
  const bool ok = ReadRows(m_dbName, m_connection, sql, {}, [&](jetdb::Dataset& q) {
    if (!c) c.reset(new Columns(q, {"year", "month", "kjdm", "jfjeHJ", "dfjeHJ"}));
    rows.push_back({int(c->integer(0)), int(c->integer(1)), c->text(2), c->number(3), c->number(4)});
  });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::itemBalances(int year, int month, std::vector<ItemBalance>& rows) {
  rows.clear();
  std::unique_ptr<Columns> c;
  const bool ok = ReadRows(
      m_dbName, m_connection,
      QStringLiteral(
          " SELECT c.*, d.mc AS fzkmmc  FROM JDY_YM_Kmfz5 AS c LEFT JOIN fzkmGL AS d ON c.fzdm1=d.id "),
      WholeChart(year, month), [&](jetdb::Dataset& q) {
        if (!c)
          c.reset(new Columns(
              q, {"kjdm", "fzdm1", "fzkmmc", "ncSL", "ncJE", "SL", "JE", "jfslYJ", "jfjeYJ", "dfslYJ",
                  "dfjeYJ", "jfslLJ", "jfjeLJ", "dfslLJ", "dfjeLJ", "slYE", "jeYE", "kjfx", "kjsx"}));
        ItemBalance r;
        r.kjdm = c->text(0);
        r.fzdm1 = c->integer(1);
        r.fzkmmc = c->text(2);
        r.ncSL = c->number(3);
        r.ncJE = c->number(4);
        r.SL = c->number(5);
        r.JE = c->number(6);
        r.jfslYJ = c->number(7);
        r.jfjeYJ = c->number(8);
        r.dfslYJ = c->number(9);
        r.dfjeYJ = c->number(10);
        r.jfslLJ = c->number(11);
        r.jfjeLJ = c->number(12);
        r.dfslLJ = c->number(13);
        r.dfjeLJ = c->number(14);
        r.slYE = c->number(15);
        r.jeYE = c->number(16);
        r.kjfxNull = c->isNull(17);
        r.kjfx = int(c->integer(17));
        r.kjsx = int(c->integer(18));
        rows.push_back(std::move(r));
      });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::itemMonthSums(int afterYear, int toYear, std::vector<ItemMonthSum>& rows) {
  rows.clear();
  const QString sql =
      QStringLiteral(
          " SELECT c.*, d.mc AS fzkmmc FROM (SELECT [year], [month], [kjdm], [fzdm1], round(sum([jfsl]),4) "
          "AS "
          "jfslHJ, round(sum([dfsl]),4) AS dfslHJ, round(sum([jfje]),2) AS jfjeHJ, round(sum([dfje]),2) AS "
          "dfjeHJ  FROM pzGL  WHERE (year >  %1) AND   (year <= %2) AND   (kjsx>0)  GROUP BY [year], "
          "[month], [kjdm], [fzdm1]    ORDER BY [year], [month], [kjdm], [fzdm1]  ) AS c LEFT JOIN fzkmGL AS "
          "d ON c.fzdm1=d.id")
          .arg(afterYear)
          .arg(toYear);
  std::unique_ptr<Columns> c;
  const bool ok = ReadRows(m_dbName, m_connection, sql, {}, [&](jetdb::Dataset& q) {
    if (!c)
      c.reset(new Columns(
          q, {"year", "month", "kjdm", "fzdm1", "fzkmmc", "jfslHJ", "dfslHJ", "jfjeHJ", "dfjeHJ"}));
    rows.push_back({int(c->integer(0)), int(c->integer(1)), c->text(2), c->integer(3), c->text(4),
                    c->number(5), c->number(6), c->number(7), c->number(8)});
  });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::chart(std::vector<ChartAccount>& rows) {
  rows.clear();
  std::unique_ptr<Columns> c;
  const bool ok =
      ReadRows(m_dbName, m_connection, QStringLiteral("select dm,mc,jc,fx,mj,sx from kjkmGL order by dm"), {},
               [&](jetdb::Dataset& q) {
                 if (!c) c.reset(new Columns(q, {"dm", "mc", "jc", "fx", "mj", "sx"}));
                 rows.push_back({c->text(0), c->text(1), int(c->integer(2)),
                                 AccountSideOf(q.fieldByName(QStringLiteral("fx"))), c->boolean(4),
                                 int(c->integer(5))});
               });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::moneyAccounts(QStringList& codes) {
  codes.clear();
  const bool ok =
      ReadRows(m_dbName, m_connection, QStringLiteral("select dm from kjkmGL where hb"), {},
               [&](jetdb::Dataset& q) { codes << q.fieldByName(QStringLiteral("dm")).asString(); });
  if (!ok) codes.clear();
  return ok;
}

bool LedgerSource::voucherAccountSumsWith(int year, int throughMonth, bool withoutBudget,
                                          const QStringList& accounts, std::vector<VoucherAccountSum>& rows) {
  rows.clear();
  if (accounts.isEmpty()) return true;
  std::vector<VoucherAccountSum> all;
  if (!voucherAccountSums(year, throughMonth, withoutBudget, all)) return false;
  std::set<std::tuple<int, int, int>> kept;
  for (const VoucherAccountSum& r : all) {
    const QString key = r.kjdm.toCaseFolded();
    if (accounts.contains(key)) kept.insert({r.year, r.month, r.pzh});
  }
  for (VoucherAccountSum& r : all)
    if (kept.count({r.year, r.month, r.pzh})) rows.push_back(std::move(r));
  return true;
}

namespace {

// The voucher sums of the year's months up to throughMonth (0: all), of the
// vouchers a condition keeps when one is given; withoutBudget as in
// LedgerSource.
QString VoucherSumsSql(int year, int throughMonth, bool withoutBudget, const QString& vouchers) {
  // The grouping follows the (year, month, kjdm, fzdm1, pzh, ...) index,
  // which holds every column read, so no line is looked up in the table and
  // nothing is sorted; the context puts the rows of each voucher together
  // itself and adds up an account's rows of several items.
  QString where = QStringLiteral("([year] = %1)").arg(year);
  if (throughMonth > 0) where += QStringLiteral(" and ([month] <= %1)").arg(throughMonth);
  if (!vouchers.isEmpty()) where += QStringLiteral(" and (") + vouchers + u')';
  const QString sums =
      QStringLiteral(
          "SELECT [year], [month], [pzh], [kjdm], sum([jfje]) AS jfje1, sum([dfje]) AS dfje1 "
          "FROM pzGL WHERE %1 GROUP BY [year], [month], [kjdm], [fzdm1], [pzh]")
          .arg(where);
  return withoutBudget
             ? QStringLiteral(
                   "SELECT s.*, b.lb FROM (%1) AS s LEFT JOIN kjkmGL AS b ON s.kjdm=b.dm WHERE b.lb<=6")
                   .arg(sums)
             : sums;
}

}  // namespace

bool LedgerSource::eachVoucherAccountSum(int year, int throughMonth, bool withoutBudget,
                                         const QStringList* accounts, VoucherSumSink& sink) {
  std::vector<VoucherAccountSum> rows;
  const bool ok = accounts ? voucherAccountSumsWith(year, throughMonth, withoutBudget, *accounts, rows)
                           : voucherAccountSums(year, throughMonth, withoutBudget, rows);
  if (!ok) return false;
  for (const VoucherAccountSum& r : rows) sink.add(r.year, r.month, r.pzh, r.kjdm, r.jfje1, r.dfje1);
  return true;
}

bool DatabaseLedgerSource::voucherAccountSums(int year, int throughMonth, bool withoutBudget,
                                              std::vector<VoucherAccountSum>& rows) {
  rows.clear();
  KeptVoucherSums kept(rows);
  const bool ok = eachVoucherAccountSum(year, throughMonth, withoutBudget, nullptr, kept);
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::voucherAccountSumsWith(int year, int throughMonth, bool withoutBudget,
                                                  const QStringList& accounts,
                                                  std::vector<VoucherAccountSum>& rows) {
  rows.clear();
  KeptVoucherSums kept(rows);
  const bool ok = eachVoucherAccountSum(year, throughMonth, withoutBudget, &accounts, kept);
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::eachVoucherAccountSum(int year, int throughMonth, bool withoutBudget,
                                                 const QStringList* accounts, VoucherSumSink& sink) {
  if (!accounts)
    return StreamVoucherSums(m_dbName, m_connection,
                             VoucherSumsSql(year, throughMonth, withoutBudget, QString()), sink);
  if (accounts->isEmpty()) return true;
  // The vouchers first, from their lines of those accounts (codes of the set
  // itself, never a formula's, quoted all the same); a voucher of the year
  // is one number (its month and a short number), looked up once per line.
  QStringList quoted;
  for (const QString& a : *accounts) quoted << SqlQuoted(a);
  const QString which = QStringLiteral("[kjdm] IN (%1)").arg(quoted.join(u','));
  QString where = QStringLiteral("([year] = %1)").arg(year);
  if (throughMonth > 0) where += QStringLiteral(" and ([month] <= %1)").arg(throughMonth);
  const QString vouchers =
      QStringLiteral("[month]*100000+[pzh] IN (SELECT [month]*100000+[pzh] FROM pzGL WHERE %1 and (%2))")
          .arg(where, which);
  return StreamVoucherSums(m_dbName, m_connection,
                           VoucherSumsSql(year, throughMonth, withoutBudget, vouchers), sink);
}

LedgerSource::Offer DatabaseLedgerSource::yearLedger(int year, YearLedger& ledger) {
  return readYearLedger(year, kEveryMonth, ledger);
}

LedgerSource::Offer DatabaseLedgerSource::yearLedgerThrough(int year, int throughMonth, YearLedger& ledger) {
  return readYearLedger(year, throughMonth, ledger);
}

namespace {

// The year's voucher lines of the months the condition keeps, summed per
// month, account and item.
bool ReadLedgerLines(SteppedReads& reads, RepeatedCodeText& code, int year, const QString& months,
                     std::vector<LedgerLineSum>& lines) {
  // The grouping follows the (year, month, kjdm, fzdm1, pzh, ...) index,
  // which holds every column read: nothing is looked up or sorted.
  return reads.step(QStringLiteral("SELECT [month], [kjdm], [fzdm1], sum([jfSL]), sum([jfJE]), sum([dfSL]), "
                                   "sum([dfJE]) FROM pzGL WHERE [year] = %1%2 GROUP BY [year], [month], "
                                   "[kjdm], [fzdm1]")
                        .arg(year)
                        .arg(months),
                    [&](sqlite3_stmt* h) {
                      LedgerLineSum r;
                      ReadLedgerRowKey(h, code, r);
                      r.jfSL = sqlite3_column_double(h, 3);
                      r.jfJE = sqlite3_column_double(h, 4);
                      r.dfSL = sqlite3_column_double(h, 5);
                      r.dfJE = sqlite3_column_double(h, 6);
                      lines.push_back(std::move(r));
                    });
}

}  // namespace

LedgerSource::Offer DatabaseLedgerSource::monthLedgerLines(int year, int month,
                                                           std::vector<LedgerLineSum>& lines) {
  lines.clear();
  SteppedReads reads(m_dbName, m_connection);
  RepeatedCodeText code;
  if (ReadLedgerLines(reads, code, year, QStringLiteral(" AND [month] = %1").arg(month), lines))
    return Offer::Read;
  lines.clear();
  return Offer::Failed;
}

LedgerSource::Offer DatabaseLedgerSource::readYearLedger(int year, int throughMonth, YearLedger& ledger) {
  ledger = YearLedger();
  ledger.year = year;
  ledger.throughMonth = throughMonth;
  SteppedReads reads(m_dbName, m_connection);
  RepeatedCodeText lineCode, openingCode;
  auto lines = [&](const QString& months) {
    return ReadLedgerLines(reads, lineCode, year, months, ledger.lines);
  };
  // Part of the year: two ranges of the index, the missing months (which
  // the month sums count) and those up to the month.
  const bool linesRead = throughMonth == kEveryMonth
                             ? lines(QString())
                             : lines(QStringLiteral(" AND [month] IS NULL")) &&
                                   lines(QStringLiteral(" AND [month] <= %1").arg(throughMonth));
  const bool ok =
      linesRead &&
      reads.step(QStringLiteral("SELECT [month], [kjdm], [fzdm1], [ncSL], [ncJE], [SL], [JE], [jfslLJ], "
                                "[jfjeLJ], [dfslLJ], [dfjeLJ] FROM yeGL WHERE [year] = %1")
                     .arg(year),
                 [&](sqlite3_stmt* h) {
                   LedgerOpening r;
                   ReadLedgerRowKey(h, openingCode, r);
                   r.ncSL = sqlite3_column_double(h, 3);
                   r.ncJE = sqlite3_column_double(h, 4);
                   r.SL = sqlite3_column_double(h, 5);
                   r.JE = sqlite3_column_double(h, 6);
                   r.jfslLJ = sqlite3_column_double(h, 7);
                   r.jfjeLJ = sqlite3_column_double(h, 8);
                   r.dfslLJ = sqlite3_column_double(h, 9);
                   r.dfjeLJ = sqlite3_column_double(h, 10);
                   ledger.openings.push_back(std::move(r));
                 }) &&
      reads.step(QStringLiteral("SELECT [dm], [fx], [sx] FROM kjkmGL"), [&](sqlite3_stmt* h) {
        if (LedgerColumnIsNull(h, 0)) return;  // joins no line
        ledger.sides.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(h, 0)),
                                                  sqlite3_column_bytes(h, 0)),
                                sqlite3_column_int(h, 1), LedgerColumnIsNull(h, 1),
                                sqlite3_column_int(h, 2)});
      });
  if (!ok) {
    ledger = YearLedger();
    ledger.year = year;
    return Offer::Failed;
  }
  return Offer::Read;
}

bool DatabaseLedgerSource::auxItems(std::vector<AuxItem>& rows) {
  rows.clear();
  std::unique_ptr<Columns> c;
  const bool ok = ReadRows(
      m_dbName, m_connection, QStringLiteral("select id,bh,mc,bz,dwmc,py from fzkmGL order by bh,py,id"), {},
      [&](jetdb::Dataset& q) {
        if (!c) c.reset(new Columns(q, {"id", "bh", "mc", "bz", "dwmc", "py"}));
        rows.push_back({c->integer(0), int(c->integer(1)), c->text(2), c->text(3), c->text(4), c->text(5)});
      });
  if (!ok) rows.clear();
  return ok;
}

bool DatabaseLedgerSource::itemUses(int afterYear, int toYear, std::vector<ItemUse>& rows) {
  rows.clear();
  const QString sql = QStringLiteral(
                          "SELECT DISTINCT kjdm, fzdm1 FROM yeGL WHERE (year > %1) AND (year <= %2) AND "
                          "(fzdm1>0) UNION SELECT DISTINCT kjdm, fzdm1 FROM pzGL WHERE (year > %1) AND "
                          "(year <= %2) AND (fzdm1>0)")
                          .arg(afterYear)
                          .arg(toYear);
  std::unique_ptr<Columns> c;
  const bool ok = ReadRows(m_dbName, m_connection, sql, {}, [&](jetdb::Dataset& q) {
    if (!c) c.reset(new Columns(q, {"kjdm", "fzdm1"}));
    rows.push_back({c->text(0), c->integer(1)});
  });
  if (!ok) rows.clear();
  return ok;
}
