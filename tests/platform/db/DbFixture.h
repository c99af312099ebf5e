#pragma once
// Test databases: the account-set tables the engine's tests read (a subset of
// the real columns), the balance chain of saved queries, and helpers to make
// fresh copies and read rows as text. One file is made per test program
// (password hashing is slow on purpose); every case works on a copy of it.

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace dbfixture {

inline const QString kPassword = QStringLiteral("4759604726");

// The lines of SQLite's plan of sql on db (the detail column), in order;
// empty when the statement does not prepare.
inline QStringList queryPlan(jetdb::Connection& db, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  QStringList plan;
  if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(st);
    return plan;
  }
  while (sqlite3_step(st) == SQLITE_ROW)
    plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return plan;
}

inline QStringList tableStatements() {
  return {
      QStringLiteral(
          "create table pzGL (ID counter, [year] short default 0, [month] short default 0, [day] short "
          "default 0, pzh short default 0, pzh2 short default 0, XhinPzh short default 0, fjs short "
          "default 0, zy string(120), kjdm string(20), kjsx byte default 0, fzdm1 long default 0, fzdm2 "
          "long default 0, fzsx byte default 0, jfSL double default 0, jfDJ double default 0, jfJE double "
          "default 0, dfSL double default 0, dfDJ double default 0, dfJE double default 0, IsAuto yesno, "
          "zdRen string(8), bz string(20))"),
      QStringLiteral("create index kjdm on pzGL (kjdm)"),
      QStringLiteral(
          "create table kjkmGL (ID counter, dm string(20), mc string(50), py string(30), wb string(30), "
          "jc byte default 0, mj yesno, lb byte default 0, fx byte default 0, sx byte default 0, flMc "
          "string(20), hb yesno, dj byte default 0, bz string(20))"),
      QStringLiteral("create unique index dm on kjkmGL (dm)"),
      QStringLiteral(
          "create table fzkmGL (ID counter, bh byte default 0, mc string(50), sx byte default 0, flMC "
          "string(20), pause yesno, dwmc string(50), bz string(20))"),
      QStringLiteral(
          "create table yeGL (ID counter, [year] short default 0, [month] short default 0, kjdm "
          "string(20), fzdm1 long default 0, kjsx byte default 0, fzsx byte default 0, ncJE double "
          "default 0, jfjeLJ double default 0, dfjeLJ double default 0, JE double default 0, ncSL double "
          "default 0, jfslLJ double default 0, dfslLJ double default 0, SL double default 0)"),
      QStringLiteral("create index kjdm on yeGL (kjdm)"),
      QStringLiteral("create table ztGL (ID counter, xh string(8), mc string(40), dbname string(50), kjgs "
                     "string(6), fax string(20), pause yesno, IsSelect yesno, CreateTime datetime)"),
      QStringLiteral("create unique index mc on ztGL (mc)"),
  };
}

// The balance chain: per account and item the year opening, the month's and
// the year's debits and credits and the balance, for one year and month.
inline QList<QPair<QString, QString>> balanceChain() {
  return {
      {QStringLiteral("_1km1y_pzGL"),
       QStringLiteral("PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short; SELECT * FROM pzGL WHERE "
                      "(kjdm>=myKjdm1) And (kjdm<=myKjdm2) and (year=myYear)")},
      {QStringLiteral("_1km1y_yeGL"),
       QStringLiteral("PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short; SELECT * FROM yeGL WHERE "
                      "(kjdm>=myKjdm1) And (kjdm<=myKjdm2) and (year=myYear)")},
      {QStringLiteral("JDY_YM_Kmfz1"),
       QStringLiteral(
           "PARAMETERS myYear Short, myMonth Short; SELECT year, kjdm, fzdm1, round(sum(jfSL),4) AS "
           "jfslYJ, round(sum(jfJE),2) AS jfjeYJ, round(sum(dfSL),4) AS dfslYJ, round(sum(dfJE),2) AS "
           "dfjeYJ FROM _1km1y_pzGL WHERE (year=myYear) and (month=myMonth) GROUP BY year, kjdm, fzdm1 "
           "ORDER BY year, kjdm, fzdm1")},
      {QStringLiteral("JDY_YM_Kmfz2_1"),
       QStringLiteral(
           "SELECT year, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE FROM _1km1y_pzGL WHERE (year=myYear) and "
           "(month<=myMonth) UNION ALL SELECT year, kjdm, fzdm1, jfslLJ AS jfsl, jfjeLJ AS jfje, dfslLJ "
           "AS dfsl, dfjeLJ AS dfje FROM _1km1y_yeGL WHERE (year=myYear) and (month<=myMonth)")},
      {QStringLiteral("JDY_YM_Kmfz2"),
       QStringLiteral(
           "PARAMETERS myYear Short, myMonth Short; SELECT year, kjdm, fzdm1, round(sum(jfsl),4) AS "
           "jfslLJ, round(sum(jfje),2) AS jfjeLJ, round(sum(dfsl),4) AS dfslLJ, round(sum(dfje),2) AS "
           "dfjeLJ FROM JDY_YM_Kmfz2_1 GROUP BY year, kjdm, fzdm1 ORDER BY year, kjdm, fzdm1")},
      {QStringLiteral("JDY_YM_Kmfz3_1"),
       QStringLiteral("SELECT kjdm, fzdm1 FROM _1km1y_yeGL UNION SELECT kjdm, fzdm1 FROM JDY_YM_Kmfz1 UNION "
                      "SELECT kjdm, fzdm1 FROM JDY_YM_Kmfz2")},
      {QStringLiteral("JDY_YM_Kmfz3_2"),
       QStringLiteral("SELECT a.kjdm, a.fzdm1, b.ncSL, b.ncJE, b.SL, b.JE FROM JDY_YM_Kmfz3_1 AS a LEFT JOIN "
                      "_1km1y_yeGL AS b ON (a.kjdm=b.kjdm) AND (a.fzdm1=b.fzdm1)")},
      {QStringLiteral("JDY_YM_Kmfz3_3"),
       QStringLiteral("SELECT a.*, b.jfslYJ, b.jfjeYJ, b.dfslYJ, b.dfjeYJ FROM JDY_YM_Kmfz3_2 AS a LEFT JOIN "
                      "JDY_YM_Kmfz1 AS b ON (a.fzdm1=b.fzdm1) AND (a.kjdm=b.kjdm)")},
      {QStringLiteral("JDY_YM_Kmfz3"),
       QStringLiteral(
           "SELECT myYear AS [year], myMonth AS [month], a.*, b.jfslLJ, b.jfjeLJ, b.dfslLJ, b.dfjeLJ "
           "FROM JDY_YM_Kmfz3_3 AS a LEFT JOIN JDY_YM_Kmfz2 AS b ON (a.fzdm1=b.fzdm1) AND "
           "(a.kjdm=b.kjdm)")},
      {QStringLiteral("JDY_YM_Kmfz4"),
       QStringLiteral(
           "SELECT a.*, b.lb AS kjlb, b.fx AS kjfx, b.sx AS kjsx, b.hb AS kjhb FROM JDY_YM_Kmfz3 AS a "
           "LEFT JOIN kjkmGL AS b ON a.kjdm=b.dm")},
      {QStringLiteral("JDY_YM_Kmfz5"),
       QStringLiteral(
           "SELECT *, iif(kjfx=0, round(iif(ncSL is null,0,ncSL)+iif(jfslLJ is null,0,jfslLJ)-iif(dfslLJ "
           "is null,0,dfslLJ),4), round(iif(ncSL is null,0,ncSL)-iif(jfslLJ is null,0,jfslLJ)+iif(dfslLJ "
           "is null,0,dfslLJ),4)) AS slYE, iif(kjfx=0, round(iif(ncJE is null,0,ncJE)+iif(jfjeLJ is "
           "null,0,jfjeLJ)-iif(dfjeLJ is null,0,dfjeLJ),2), round(iif(ncJE is null,0,ncJE)-iif(jfjeLJ is "
           "null,0,jfjeLJ)+iif(dfjeLJ is null,0,dfjeLJ),2)) AS jeYE FROM JDY_YM_Kmfz4")},
      {QStringLiteral("JDY_YM_Kmmx1"),
       QStringLiteral(
           "SELECT year, month, kjdm, kjlb, kjfx, kjsx, round(sum(ncJE),2) AS ncYE0, round(sum(jfjeYJ),2) "
           "AS jfYJ, round(sum(dfjeYJ),2) AS dfYJ, round(sum(jfjeLJ),2) AS jfLJ, round(sum(dfjeLJ),2) AS "
           "dfLJ, round(sum(jeYE),2) AS YE, round(sum(JE),2) AS ncYE1 FROM JDY_YM_Kmfz5 GROUP BY year, "
           "month, kjdm, kjlb, kjfx, kjsx")},
  };
}

// Makes the file with the tables (and, with chain, the balance chain).
inline void makeDatabase(const QString& path, bool chain = true) {
  jetdb::Connection::create(path, kPassword);
  auto db = jetdb::Connection::open(path, kPassword);
  for (const QString& s : tableStatements()) db->execute(s);
  if (chain)
    for (const auto& q : balanceChain()) db->createQuery(q.first, q.second);
}

// A value as the tests compare it: NULL as "~", else the field's text.
inline QString cell(const jetdb::Field& f) { return f.isNull() ? QStringLiteral("~") : f.asString(); }

// Every row of an open dataset from its current position, fields joined by "|".
inline QStringList rows(jetdb::Dataset& q) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) {
    QStringList cells;
    for (int i = 0; i < q.fieldCount(); ++i) cells << cell(q.field(i));
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

inline QStringList query(const jetdb::ConnectionPtr& db, const QString& sql, const QStringList& params = {}) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(sql);
  q.setParameterValues(params);
  q.open();
  return rows(q);
}

// A directory with one made file and fresh copies of it.
class Files {
 public:
  explicit Files(bool chain = true) {
    m_master = m_dir.filePath(QStringLiteral("master.mdb"));
    makeDatabase(m_master, chain);
  }
  QString dir() const { return m_dir.path(); }
  // A fresh copy named name.
  QString copy(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QFile::copy(m_master, path);
    return path;
  }
  jetdb::ConnectionPtr open(const QString& name) { return jetdb::Connection::open(copy(name), kPassword); }
  QString master() const { return m_master; }

 private:
  QTemporaryDir m_dir;
  QString m_master;
};

}  // namespace dbfixture
