/*
 * Builds two seed account sets for the voucher-tool tests and reads results back from them as
 * string lists. Voucher and Vouchers only produce INSERT statements for pzGL, which a test runs
 * itself. The fixture's constructor makes the installation, both sets, their unit items and a .bak
 * copy of each. Tests check isValid and then call restore before each case to start again from
 * those copies. The readers return the single item "error" when their query cannot open, so a
 * comparison with an expected list fails visibly.
 */
#pragma once
// Two account sets made from system 51's seed chart for the voucher tools:
// 甲账套 (the target, bookkeeping month January 2026) with units 甲公司 and
// 乙公司, and 乙账套 with units 乙公司, 丙公司 and 丁公司 under other ids.
// Vouchers are added per test; each test starts from fresh copies.

#include <QFile>
#include <QStringList>
#include <QTest>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace tools {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// One voucher of two lines: 1122 on unit item1 (counterpart item2) debit, 5001
// credit, 100 × number; preparer as given.
inline QStringList Voucher(int year, int month, int day, int number, int item1, int item2,
                           const QString& preparer = QStringLiteral("张三"), bool automatic = false) {
  // Each .arg fills the lowest-numbered marker left, so the calls below must follow %1 to %16 in
  // order; the two-digit markers %10 to %16 are filled as whole numbers.
  const QString sql = QStringLiteral(
      "INSERT INTO pzGL "
      "([year],[month],[day],pzh,XhInPzh,fjs,zy,kjdm,kjsx,fzdm1,fzdm2,fzsx,jfJE,dfJE,zdRen,shRen,"
      "IsAuto,pzh2,bz) VALUES (%1,%2,%3,%4,%5,2,%6,%7,%8,%9,%10,%11,%12,%13,%14,'李四',%15,%16,'x')");
  const QString zy = SqlQuoted(QStringLiteral("销售") + QString::number(number));
  const QString amount = QString::number(100 * number);
  const QString who = SqlQuoted(preparer);
  // Automatic vouchers get IsAuto -1, all others 0.
  const QString isAuto = automatic ? QStringLiteral("-1") : QStringLiteral("0");
  auto line = [&](int xh, const char* kjdm, int kjsx, int fz1, int fz2, int fzsx, const QString& jf,
                  const QString& df) {
    // Order: year, month, day, number as pzh, xh, zy and kjdm (%6, %7), kjsx, fz1, fz2, fzsx, then
    // debit, credit, preparer, IsAuto, and number again as pzh2.
    return sql.arg(year)
        .arg(month)
        .arg(day)
        .arg(number)
        .arg(xh)
        .arg(zy, SqlQuoted(QLatin1String(kjdm)))
        .arg(kjsx)
        .arg(fz1)
        .arg(fz2)
        .arg(fzsx)
        .arg(jf, df, who, isAuto)
        .arg(number);
  };
  // Both lines carry the same amount, so each voucher balances: number 3 gives debit 300 on 1122
  // and credit 300 on 5001, with entry text 销售3.
  return {line(1, "1122", 7, item1, item2, 7, amount, QStringLiteral("0")),
          line(2, "5001", 0, 0, 0, 0, QStringLiteral("0"), amount)};
}

inline QStringList Vouchers(int year, int month, int first, int last, int item1, int item2) {
  QStringList out;
  // Voucher n falls on day 10 + n: Vouchers(2026, 1, 1, 3, 1, 2) gives vouchers 1 to 3 on days 11
  // to 13, six statements in all.
  for (int n = first; n <= last; ++n) out << Voucher(year, month, 10 + n, n, item1, item2);
  return out;
}

class VoucherToolsFixture {
 public:
  // Any failed step returns early and leaves m_valid false, so later steps never run on a
  // half-made set.
  VoucherToolsFixture() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid()) return;
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    target = MakeSeedSet(u("甲账套"));
    source = MakeSeedSet(u("乙账套"));
    if (target.isEmpty() || source.isEmpty()) return;
    // The ids are %1 and the names %2; the source's units take ids 5 to 7, so 乙公司 has id 2 in the
    // target but id 5 in the source.
    const QString item =
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb) VALUES (%1, 7, %2, 0, '', '')");
    if (!ExecSqlBatch(target,
                      {item.arg(1).arg(SqlQuoted(u("甲公司"))), item.arg(2).arg(SqlQuoted(u("乙公司")))}, {},
                      QStringLiteral("fixture failed")))
      return;
    if (!ExecSqlBatch(source,
                      {item.arg(5).arg(SqlQuoted(u("乙公司"))), item.arg(6).arg(SqlQuoted(u("丙公司"))),
                       item.arg(7).arg(SqlQuoted(u("丁公司")))},
                      {}, QStringLiteral("fixture failed")))
      return;
    // The entry window opens on the target.
    if (!ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                      {QStringLiteral("UPDATE ztGL SET fax='default' WHERE mc=") + SqlQuoted(u("甲账套"))},
                      {}, QStringLiteral("fixture failed")))
      return;
    // The copies are taken only after every insert above, so restore brings back exactly this
    // state.
    for (const QString& db : {target, source})
      if (!QFile::copy(SysDataDir + db, SysDataDir + db + QStringLiteral(".bak"))) return;
    m_valid = true;
  }

  // Fresh copies of both sets.
  bool restore() const {
    for (const QString& db : {target, source}) {
      QFile::remove(SysDataDir + db);
      // The first failed copy returns false at once; if the source's copy fails, the target has
      // already been replaced.
      if (!QFile::copy(SysDataDir + db + QStringLiteral(".bak"), SysDataDir + db)) return false;
      QFile(SysDataDir + db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
  }

  bool isValid() const { return m_valid; }
  const InstallFixture& install() const { return *m_install; }

  QString target, source;

 private:
  std::unique_ptr<InstallFixture> m_install;
  bool m_valid = false;
};

// The voucher numbers of a month, each with its line count: "3x2".
inline QStringList MonthNumbers(const QString& db, int year, int month) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(
          q, db,
          QStringLiteral("select pzh, count(*) as n from pzGL where (year=%1) and (month=%2) group by pzh "
                         "order by pzh")
              .arg(year)
              .arg(month)))
    return {QStringLiteral("error")};
  // One item per voucher number, counted over its lines: vouchers 1 and 2 of two lines each give
  // "1x2" and "2x2".
  for (q->first(); !q->eof(); q->next())
    out << q->fieldByName(QStringLiteral("pzh")).asString() + QStringLiteral("x") +
               q->fieldByName(QStringLiteral("n")).asString();
  CloseQuery(q, true);
  return out;
}

// Builds the expected list for MonthNumbers: Range(1, 3) gives "1x2", "2x2", "3x2".
inline QStringList Range(int first, int last, int lines = 2) {
  QStringList out;
  for (int n = first; n <= last; ++n) out << QStringLiteral("%1x%2").arg(n).arg(lines);
  return out;
}

// The trial balance of a month (every column of the presentation query).
inline QStringList TrialBalance(const QString& db, int year, int month) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, QStringLiteral("select * from JDY_YM_Kmzz2"), false, QStringLiteral("0"),
                 QStringLiteral("z"), QString::number(year), QString::number(month)))
    return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next()) {
    QStringList row;
    // Every column in the query's own order, joined by "|", one item per row.
    for (int i = 0; i < q->fieldCount(); ++i) row << q->field(i).asString();
    out << row.join(QLatin1Char('|'));
  }
  CloseQuery(q, true);
  return out;
}

}  // namespace tools

namespace tools {

// The rows of a statement, columns joined by "|" (NULL as "-").
inline QStringList QueryRowsOf(const QString& db, const QString& sql, const char* columns) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, sql)) return {QStringLiteral("error")};
  // Names are split on spaces with empty parts dropped, so "a  b" reads two columns, each fetched
  // by name.
  const QStringList cols = QString::fromUtf8(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (q->first(); !q->eof(); q->next()) {
    QStringList row;
    for (const QString& c : cols) {
      const jetdb::Field f = q->fieldByName(c);
      // NULL is shown as "-" so that it differs from an empty string.
      row << (f.isNull() ? QStringLiteral("-") : f.asString());
    }
    out << row.join(QLatin1Char('|'));
  }
  CloseQuery(q, true);
  return out;
}

}  // namespace tools
