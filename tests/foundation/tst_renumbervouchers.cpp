// Voucher renumbering on a copy of the installed account-set template: the
// month's numbers become 1 … n by number or by day, only changed lines are
// written, other months and the other columns stay, and a write refused
// halfway leaves the month as it was.

#include <sqlite3.h>

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPzhRenumber.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Lines of other months that every case keeps: May 2024 numbered 3, 5 and
// June 2025 numbered 2 (neither runs from 1).
const QStringList kOtherMonths{QStringLiteral("p 2024 5 1 3"), QStringLiteral("q 2024 5 1 5"),
                               QStringLiteral("r 2025 6 1 2")};

// "label day pzh" lines of June 2024, or "label year month day pzh".
QString insertOf(const QString& line, int order) {
  QStringList f = line.split(QLatin1Char(' '));
  if (f.size() == 3) f = QStringList{f[0], QStringLiteral("2024"), QStringLiteral("6"), f[1], f[2]};
  // Budget number and line order differ per line, so that a change shows.
  return QStringLiteral(
             "insert into pzGL (zy, [year], [month], [day], pzh, pzh2, XhinPzh, kjdm) "
             "values ('%1', %2, %3, %4, %5, %6, %7, '1001')")
      .arg(f[0], f[1], f[2], f[3], f[4])
      .arg(40 + order)
      .arg(order);
}

void sqliteExec(const QString& db, const char* sql) {
  auto c = jetdb::Connection::open(DbFilePath(db), AccountSetDbPassword());
  char* error = nullptr;
  if (sqlite3_exec(c->handle(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
    qWarning("%s", error);
    sqlite3_free(error);
  }
}

}  // namespace

class TstRenumberVouchers : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  ScriptedResponder m_responder;
  int m_case = 0;

  // A fresh set with the lines given and those of the other months; every
  // update of a line is logged by its label.
  QString makeSet(const QStringList& lines) {
    const QString name = QStringLiteral("cw%1.mdb").arg(++m_case);
    QFile::remove(SysDataDir + name);
    if (!QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + name)) return {};
    QStringList statements;
    int order = 0;
    for (const QString& line : lines + kOtherMonths) statements << insertOf(line, ++order);
    if (!ExecSqlBatch(name, statements, {}, QStringLiteral("fixture failed"))) return {};
    sqliteExec(
        name,
        "create table updated (zy text);"
        "create trigger log_update after update on pzGL begin insert into updated values (old.zy); end;");
    return name;
  }

  // Every line as "label year month day pzh pzh2 XhinPzh", by label.
  static QStringList rows(const QString& db) {
    QStringList out;
    DbQuery q;
    if (!OpenQuery(q, db, QStringLiteral("select * from pzGL order by zy"))) return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next()) {
      QStringList r;
      for (const char* f : {"zy", "year", "month", "day", "pzh", "pzh2", "XhinPzh"})
        r << q->fieldByName(QLatin1String(f)).asString();
      out << r.join(QLatin1Char(' '));
    }
    return out;
  }

  static QStringList updated(const QString& db) {
    QStringList out;
    DbQuery q;
    if (!OpenQuery(q, db, QStringLiteral("select zy from updated order by zy")))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("zy")).asString();
    return out;
  }

  // rows() with the numbers of the given labels replaced.
  static QStringList withNumbers(QStringList before, const QStringList& changes) {
    for (const QString& change : changes) {
      const QStringList lc = change.split(QLatin1Char('='));
      for (QString& row : before) {
        QStringList f = row.split(QLatin1Char(' '));
        if (f[0] != lc[0]) continue;
        f[4] = lc[1];
        row = f.join(QLatin1Char(' '));
      }
    }
    return before;
  }

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    SysDataDir = m_install->dir() + QStringLiteral("/sysdata/");
  }
  void cleanupTestCase() {
    SysDataDir.clear();
    m_install.reset();
  }

  void renumbers_data() {
    QTest::addColumn<QStringList>("lines");  // June 2024: "label day pzh"
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("changes");  // label=new number
    QTest::addColumn<QStringList>("written");  // labels of the lines written

    const QStringList none;
    QTest::newRow("month without vouchers, by number") << none << false << false << none << none;
    QTest::newRow("month without vouchers, by day") << none << true << false << none << none;

    const QStringList numbered{"a 3 1", "b 3 1", "c 1 2", "d 2 3"};
    QTest::newRow("1-2-3 by number: nothing to do") << numbered << false << false << none << none;

    const QStringList gap{"a 3 1", "b 3 1", "c 1 3", "d 1 3", "e 2 4"};
    QTest::newRow("1-3-4 by number: the gap closes, voucher 1 untouched")
        << gap << false << true << QStringList{"c=2", "d=2", "e=3"} << QStringList{"c", "d", "e"};

    // Voucher 2 of the 5th before voucher 1 of the 9th; 3 ties with 2 on the
    // 5th and stays after it.
    const QStringList dates{"a 9 1", "b 9 1", "c 5 2", "d 5 3", "e 5 3"};
    QTest::newRow("by day, ties in number order")
        << dates << true << true << QStringList{"c=1", "d=2", "e=2", "a=3", "b=3"}
        << QStringList{"a", "b", "c", "d", "e"};

    const QStringList dayOrder{"a 1 1", "b 1 2", "c 1 2", "d 4 3"};
    QTest::newRow("by day, already in day order: the pass writes nothing")
        << dayOrder << true << true << none << none;

    const QStringList gapsByDay{"a 3 2", "b 1 5", "c 3 7"};
    QTest::newRow("by day with gaps")
        << gapsByDay << true << true << QStringList{"b=1", "c=3"} << QStringList{"b", "c"};

    const QStringList zero{"a 1 -1", "b 1 0", "c 1 0", "d 1 2"};
    QTest::newRow("numbers 0 and below") << zero << false << true << QStringList{"a=1", "b=2", "c=2", "d=3"}
                                         << QStringList{"a", "b", "c", "d"};

    const QStringList zeroFirst{"a 1 0", "b 1 1", "c 1 2"};
    QTest::newRow("0, 1, 2 is not numbered")
        << zeroFirst << false << true << QStringList{"a=1", "b=2", "c=3"} << QStringList{"a", "b", "c"};

    // Voucher 1's lines lie on the 5th and the 9th, voucher 2 on the 7th:
    // voucher 1 keeps one number, by its earliest day.
    const QStringList split{"a 5 1", "b 9 1", "c 7 2"};
    QTest::newRow("by day, a voucher over two days stays one") << split << true << true << none << none;
    const QStringList splitLate{"a 9 1", "b 8 1", "c 8 2", "d 9 2"};
    QTest::newRow("by day, earliest days tie") << splitLate << true << true << none << none;
  }
  void renumbers() {
    QFETCH(QStringList, lines);
    QFETCH(bool, byDate);
    QFETCH(bool, result);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, written);
    const QString db = makeSet(lines);
    QVERIFY(!db.isEmpty());
    const QStringList before = rows(db);
    QCOMPARE(RenumberVouchers(db, 2024, 6, byDate), result);
    QCOMPARE(rows(db), withNumbers(before, changes));
    QCOMPARE(updated(db), written);
    QVERIFY(m_responder.shown().isEmpty());
  }

  // The second write is refused: the first is undone with it.
  void failureLeavesTheMonth() {
    const QString db = makeSet({"a 1 1", "b 1 3", "c 1 4", "d 1 5"});
    QVERIFY(!db.isEmpty());
    sqliteExec(db,
               "create trigger refuse before update of pzh on pzGL when old.pzh = 4 "
               "begin select raise(abort, 'refused'); end;");
    const QStringList before = rows(db);
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, RenumberVouchers(db, 2024, 6, false));
    QCOMPARE(rows(db), before);
    QCOMPARE(updated(db), QStringList());
    // Once the cause is gone the month renumbers in full.
    sqliteExec(db, "drop trigger refuse;");
    QVERIFY(RenumberVouchers(db, 2024, 6, false));
    QCOMPARE(rows(db), withNumbers(before, {"b=2", "c=3", "d=4"}));
  }

  void missingFileThrows() {
    QVERIFY_THROWS_EXCEPTION(jetdb::Error, RenumberVouchers(QStringLiteral("cw999.mdb"), 2024, 6, false));
  }
};

QTEST_MAIN(TstRenumberVouchers)
#include "tst_renumbervouchers.moc"
