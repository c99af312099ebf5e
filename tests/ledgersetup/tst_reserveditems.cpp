// Items reserved to one account: the dialog's account entries, the items it
// lists for an account, and what its ticks write, seen through the items
// query that the pickers read for each account.

#include <QTest>

#include "foundation/MyDBUtils.h"
#include "ledgersetup/ReservedItems.h"
#include "platform/db/Dataset.h"
#include "tests/accountsets/TemplateSetFixture.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Class 7 (单位): 甲 free, 乙 reserved to 1122, 丙 to 1123, 丁 blank, 戊
// NULL, and two items 庚; class 5: 己; fixed assets 辛 (13) and 壬 (14).
const char* const kItems[] = {
    "insert into fzkmGL (bh, mc, flMC) values (7, '甲', '')",
    "insert into fzkmGL (bh, mc, flMC) values (7, '乙', '1122')",
    "insert into fzkmGL (bh, mc, flMC) values (7, '丙', '1123')",
    "insert into fzkmGL (bh, mc, flMC) values (7, '丁', '  ')",
    "insert into fzkmGL (bh, mc) values (7, '戊')",
    "insert into fzkmGL (bh, mc, flMC) values (7, '庚', '')",
    "insert into fzkmGL (bh, mc, flMC) values (7, '庚', '')",
    "insert into fzkmGL (bh, mc, flMC) values (5, '己', '')",
    "insert into fzkmGL (bh, mc, flMC) values (13, '辛', '')",
    "insert into fzkmGL (bh, mc, flMC) values (14, '壬', '1601')",
};

}  // namespace

class TstReservedItems : public TemplateSetTest {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({}));
    for (const char* sql : kItems) QVERIFY(ExecSql(db(), s(sql)));
  }
  void cleanup() { dropSet(); }

  void accountEntries_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::newRow("level 1") << "1122" << s("应收账款")
                             << QStringLiteral("1122") + QString(16, u' ') + s("应收账款");
    QTest::newRow("long code") << "1122001001001001" << s("甲")
                               << QStringLiteral("1122001001001001    ") + s("甲");
  }
  void accountEntries() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QCOMPARE(ReservedAccountEntry(code, name), entry);
    QCOMPARE(ReservedAccountCode(entry), code);
  }

  // The account's class, free items and its own; another account's stay out.
  void listedItems_data() {
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("1122") << 7 << "1122"
                          << QStringList({s("丁"), s("庚"), s("庚"), s("甲"), s("戊"), s("乙")})
                          << QStringList({s("乙")});
    QTest::newRow("1123") << 7 << "1123"
                          << QStringList({s("丙"), s("丁"), s("庚"), s("庚"), s("甲"), s("戊")})
                          << QStringList({s("丙")});
    QTest::newRow("原值 lists the fixed assets")
        << 14 << "1601" << QStringList({s("壬"), s("辛")}) << QStringList({s("壬")});
    QTest::newRow("项目") << 5 << "5001" << QStringList({s("己")}) << QStringList();
  }
  void listedItems() {
    QFETCH(int, attribute);
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ticked);
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), ReservedItemsSql(attribute, code)));
    QStringList gotNames, gotTicked;
    for (const ReservationLine& l : ReservationLines(*q, code)) {
      gotNames << l.name;
      if (l.ticked) gotTicked << l.name;
    }
    CloseQuery(q, true);
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTicked, ticked);
  }

  // The ticks are written back; the items query of each account then offers
  // the account its own and the free items only.
  void savedTicks_data() {
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QStringList>("for1122");
    QTest::addColumn<QStringList>("for1121");
    QTest::newRow("reserve two, free one")
        << QStringList({s("甲"), s("丁")}) << 3
        << QStringList({s("丁"), s("庚"), s("庚"), s("甲"), s("戊"), s("乙")})
        << QStringList({s("庚"), s("庚"), s("戊"), s("乙")});
    // The items query offers an item whose flMC is blanks to no account
    // (its length is not 0); the dialog lists it as free.
    QTest::newRow("same name together")
        << QStringList({s("乙"), s("庚")}) << 2 << QStringList({s("庚"), s("庚"), s("甲"), s("戊"), s("乙")})
        << QStringList({s("甲"), s("戊")});
    QTest::newRow("nothing changed") << QStringList({s("乙")}) << 0
                                     << QStringList({s("庚"), s("庚"), s("甲"), s("戊"), s("乙")})
                                     << QStringList({s("庚"), s("庚"), s("甲"), s("戊")});
  }
  void savedTicks() {
    QFETCH(QStringList, tick);
    QFETCH(int, changed);
    QFETCH(QStringList, for1122);
    QFETCH(QStringList, for1121);
    DbQuery q;
    QVERIFY(OpenQuery(q, db(), ReservedItemsSql(7, QStringLiteral("1122"))));
    QList<ReservationLine> lines = ReservationLines(*q, QStringLiteral("1122"));
    for (ReservationLine& l : lines) l.ticked = tick.contains(l.name);
    QCOMPARE(SaveReservations(*q, QStringLiteral("1122"), lines), changed);
    CloseQuery(q, true);
    const QString query = QStringLiteral("select mc from fzkmGL_sx_1bh1kj");
    QCOMPARE(QueryRows(db(), query, {QStringLiteral("mc")}, {QStringLiteral("7"), QStringLiteral("1122")}),
             for1122);
    QCOMPARE(QueryRows(db(), query, {QStringLiteral("mc")}, {QStringLiteral("7"), QStringLiteral("1121")}),
             for1121);
    // Another account's reservation is never touched.
    QCOMPARE(QueryRows(db(), s("select flMC from fzkmGL where mc='丙'"), {QStringLiteral("flMC")}),
             QStringList({QStringLiteral("1123")}));
  }
};

QTEST_MAIN(TstReservedItems)
#include "tst_reserveditems.moc"
