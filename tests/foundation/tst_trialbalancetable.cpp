// The trial balance table in a program that links the shared routines alone
// and opens its connection straight from the engine, as the period end and
// the report fill do: the table is there, with its figures rounded per
// account and item before they are rolled up.

#include <QTemporaryDir>
#include <QTest>

#include "foundation/TrialBalanceTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

class TstTrialBalanceTable : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void carriedByEveryConnection() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cw1.mdb"));
    jetdb::Connection::create(path, QStringLiteral("pw"));
    auto db = jetdb::Connection::open(path, QStringLiteral("pw"));
    for (
        const char* sql :
        {"create table kjkmGL (ID counter, dm string(20), mc string(50), jc byte default 0, fx byte default "
         "0)",
         "create table yeGL (ID counter, [year] short, [month] short, kjdm string(20), fzdm1 long default 0, "
         "ncJE double, JE double, jfjeLJ double, dfjeLJ double)",
         "create table pzGL (ID counter, [year] short, [month] short, kjdm string(20), fzdm1 long default 0, "
         "jfJE double, dfJE double)",
         "insert into kjkmGL (dm, mc, jc, fx) values ('1002', '银行存款', 1, 0)",
         "insert into kjkmGL (dm, mc, jc, fx) values ('100201', '工行', 2, 0)",
         "insert into kjkmGL (dm, mc, jc, fx) values ('2202', '应付账款', 1, 1)",
         "insert into yeGL ([year], [month], kjdm, fzdm1, ncJE, JE) values (2024, 1, '100201', 0, 100, 100)",
         "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE) values (2024, 3, '100201', 0, 0.125)",
         "insert into pzGL ([year], [month], kjdm, fzdm1, jfJE) values (2024, 3, '100201', 1, 0.125)",
         "insert into pzGL ([year], [month], kjdm, fzdm1, dfJE) values (2024, 3, '2202', 0, 50)"})
      db->execute(QString::fromUtf8(sql));
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(
        QStringLiteral("SELECT kjdm, mc, kjfx, ncYE0, jfYJ, dfYJ, YE, ncYE1 FROM trialBalanceYM WHERE "
                       "qKjdm1='0' AND qKjdm2='z' AND qYear=2024 AND qMonth=3"));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
      QStringList cells;
      for (int i = 0; i < q.fieldCount(); ++i)
        cells << (q.field(i).isNull() ? QStringLiteral("~") : q.field(i).asString());
      rows << cells.join(QLatin1Char('|'));
    }
    // 0.125 on each of two items is 0.12 each, 0.24 for 1002 (0.25 unrounded).
    QCOMPARE(rows, QStringList({QStringLiteral("1002|银行存款|0|100|0.24|~|100.24|100"),
                                QStringLiteral("2202|应付账款|1|~|~|50|50|~")}));
  }
};

QTEST_GUILESS_MAIN(TstTrialBalanceTable)
#include "tst_trialbalancetable.moc"
