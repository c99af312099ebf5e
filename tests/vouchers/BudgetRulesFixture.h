#pragma once
// Government-rules account sets for the budget-rule tests: set files made
// from the installed template with a small chart (financial accounts and
// budget accounts of categories 12, 13 and 15), a few rules, and their rows
// in ztGL. Rules and lines are given as text:
//   head "bh addMode pause zy0 [zy_yes1]"
//   line "bh xh jd kjdm jd2 kjdm2 je2Calc fzdm1_2 bz" ("-" for an empty field)

#include <sqlite3.h>

#include <QFile>
#include <QStringList>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"

namespace budgetfixture {

// "dm lb sx jc leaf mc"
inline const QStringList kChart{
    QStringLiteral("1001 0 0 1 1 库存现金"),         QStringLiteral("1011 0 0 1 1 零余额账户用款额度"),
    QStringLiteral("1218 0 0 1 1 其他应收款"),       QStringLiteral("4001 3 0 1 1 财政拨款收入"),
    QStringLiteral("5001 4 0 1 0 业务活动费用"),     QStringLiteral("500101 4 0 2 1 工资福利费用"),
    QStringLiteral("500102 4 0 2 1 商品和服务费用"), QStringLiteral("6001 13 0 1 1 财政拨款预算收入"),
    QStringLiteral("7101 15 0 1 0 行政支出"),        QStringLiteral("710101 15 0 2 1 基本支出"),
    QStringLiteral("710102 15 0 2 1 项目支出"),      QStringLiteral("7201 15 0 1 0 事业支出"),
    QStringLiteral("720101 15 0 2 1 基本支出"),      QStringLiteral("720102 15 5 2 1 项目支出"),
    QStringLiteral("8001 12 0 1 0 资金结存"),        QStringLiteral("800101 12 0 2 1 零余额账户用款额度")};

inline const QStringList kHeads{QStringLiteral("1 0 0 收到财政拨款"), QStringLiteral("2 0 0 支付工资"),
                                QStringLiteral("3 1 0 支付商品和服务"),
                                QStringLiteral("4 3 1 报销差旅费 差旅费")};
inline const QStringList kLines{QStringLiteral("1 1 借 1011 借 800101 1011 0 -"),
                                QStringLiteral("1 2 贷 4001 贷 6001 4001 0 -"),
                                QStringLiteral("2 1 借 500101 借 710101 500101 0 -"),
                                QStringLiteral("2 2 贷 1011 贷 800101 1011 0 -"),
                                QStringLiteral("3 1 借 500102 借 710102 500102 0 旧"),
                                QStringLiteral("3 2 贷 1011 贷 800101 1011 0 -"),
                                QStringLiteral("4 1 借 5001 借 7101 5001 0 -"),
                                QStringLiteral("4 2 贷 1218 贷 8001 1218 0 -"),
                                QStringLiteral("4 3 贷 1001 - - - 0 -")};

inline QString Sql(const QString& v) {
  return v == QLatin1String("-") ? QStringLiteral("NULL") : SqlQuoted(v);
}

// Makes cw<id>.mdb (replacing one left by an earlier case); empty on failure.
inline QString MakeSetFile(int id, const QStringList& heads = kHeads, const QStringList& lines = kLines) {
  const QString name = QStringLiteral("cw%1.mdb").arg(id);
  QFile::remove(SysDataDir + name);
  if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + name)) return {};
  QStringList s;
  for (const QString& a : kChart) {
    const QStringList f = a.split(QLatin1Char(' '));
    s << QStringLiteral(
             "insert into kjkmGL (dm, mc, lb, sx, jc, mj, py, wb) values ('%1', '%6', %2, %3, %4, %5, "
             "'', '')")
             .arg(f[0], f[1], f[2], f[3],
                  f[4] == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false"), f[5]);
  }
  for (const QString& h : heads) {
    const QStringList f = h.split(QLatin1Char(' '));
    s << QStringLiteral(
             "insert into pz2pzMcGL (bh, xh, addMode, pause, zy0, py, zy_yes1) values (%1, %1, %2, %3, "
             "%4, 'x', %5)")
             .arg(f[0], f[1], f[2] == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false"),
                  SqlQuoted(f[3]), f.size() > 4 ? SqlQuoted(f[4]) : QStringLiteral("''"));
  }
  for (const QString& l : lines) {
    const QStringList f = l.split(QLatin1Char(' '));
    s << QStringLiteral(
             "insert into pz2pzDyGL (bh, xh, jd, kjdm, jd2, kjdm2, je2Calc, fzdm1_2, bz) values (%1, %2, "
             "%3, %4, %5, %6, %7, %8, %9)")
             .arg(f[0], f[1], Sql(f[2]), Sql(f[3]), Sql(f[4]), Sql(f[5]), Sql(f[6]), f[7], Sql(f[8]));
  }
  if (!ExecSqlBatch(name, s, {}, QStringLiteral("fixture failed"))) return {};
  return name;
}

// Its row in ztGL of the installation.
inline bool AddSetRow(int id, const QString& name, int zdLX,
                      const QString& eMail = QStringLiteral("政府会计制度")) {
  return ExecSql(
      QStringLiteral("cwSys.mdb"),
      QStringLiteral("insert into ztGL (id, mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                     "IsSelect, pause, zdLX, eMail) values (%1, %2, '%1', 'cw%1.mdb', '4222', 2024, 1, 2024, "
                     "6, False, False, %3, %4)")
          .arg(id)
          .arg(SqlQuoted(name))
          .arg(zdLX)
          .arg(SqlQuoted(eMail)));
}

// Runs SQL on the file's engine directly (triggers that make a write fail).
inline bool RawExec(const QString& db, const QString& sql) {
  auto c = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
  char* error = nullptr;
  if (sqlite3_exec(c->handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    qWarning("%s", error);
    sqlite3_free(error);
    return false;
  }
  return true;
}

}  // namespace budgetfixture
