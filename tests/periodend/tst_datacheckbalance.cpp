// The data check's attribute clean-up and opening-balance stages: planted
// faults, the memo lines and repairs they give, and every other balance row
// and voucher line as it was.

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "foundation/MyIniFile.h"
#include "periodend/DataCheckStages.h"
#include "platform/os/FileFaults.h"
#include "tests/periodend/DataCheckStageRun.h"
#include "tests/periodend/PeriodEndSet.h"

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QString Ye(int id, int year, int month, const char* kjdm, int fzdm1, int kjsx, int fzsx, double nc, double jf,
           double df, double je, double ncSL = 0, double jfSL = 0, double dfSL = 0, double sl = 0) {
  return s("insert into yeGL "
           "(ID,[year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,jfjeLJ,dfjeLJ,JE,ncSL,jfslLJ,dfslLJ,SL) "
           "values (%1,%2,%3,'%4',%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15)")
      .arg(id)
      .arg(year)
      .arg(month)
      .arg(s(kjdm))
      .arg(fzdm1)
      .arg(kjsx)
      .arg(fzsx)
      .arg(nc)
      .arg(jf)
      .arg(df)
      .arg(je)
      .arg(ncSL)
      .arg(jfSL)
      .arg(dfSL)
      .arg(sl);
}
QString Pz(int pzh, int line, const char* kjdm, int fzdm1, int kjsx, double jfJE, double dfJE) {
  return s("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) "
           "values (2026,1,5,%1,%2,'摘要','%3',%4,%5,%6,%7)")
      .arg(pzh)
      .arg(line)
      .arg(s(kjdm))
      .arg(kjsx)
      .arg(fzdm1)
      .arg(jfJE)
      .arg(dfJE);
}
QString Item(int id, int bh, const char* mc, int sx = 0) {
  return s("insert into fzkmGL (ID,bh,mc,sx) values (%1,%2,'%3',%4)").arg(id).arg(bh).arg(s(mc)).arg(sx);
}

const QStringList kItems = {Item(9701, 7, "甲公司"), Item(9702, 7, "乙公司"), Item(9301, 3, "商品A"),
                            Item(9601, 6, "销售部"), Item(9101, 1, "美元户", 1)};

// Balance rows and voucher lines whose attributes agree with the chart and
// the items: units on 1122 and 2202, goods with quantities on 1405, a
// foreign-currency holder on the bank account.
QStringList CleanAttributes() {
  return QStringList{s("delete * from yeGL"), s("delete * from pzGL")} + kItems +
         QStringList{Ye(5001, 2026, 1, "1122", 9701, 7, 0, 1000, 0, 0, 1000),
                     Ye(5002, 2026, 1, "1405", 9301, 4, 0, 500, 0, 0, 500, 10, 0, 0, 10),
                     Ye(5003, 2026, 1, "2001", 0, 0, 0, 800, 0, 0, 800),
                     Ye(5004, 2026, 1, "1002", 9101, 2, 1, 700, 0, 0, 700, 100, 0, 0, 100),
                     Pz(1, 1, "1122", 9701, 7, 200, 0),
                     Pz(1, 2, "5001", 0, 0, 0, 200),
                     Pz(2, 1, "1405", 9301, 4, 100, 0),
                     Pz(2, 2, "2202", 9702, 7, 0, 100),
                     s("update pzGL set jfSL=2, jfDJ=50 where kjdm='1405'")};
}
QStringList Plus(QStringList a, const QStringList& b) { return a + b; }

const QString kYeRows =
    s("select [year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,jfjeLJ,dfjeLJ,JE,ncSL,jfslLJ,dfslLJ,SL from yeGL "
      "order by [year],[month],kjdm,fzdm1,kjsx,ncJE");
const QString kYeRowsById =
    s("select ID,[year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,jfjeLJ,dfjeLJ,JE,ncSL,jfslLJ,dfslLJ,SL from yeGL "
      "order by ID");
const QString kPzRows =
    s("select pzh,XhinPzh,kjdm,fzdm1,kjsx,fzsx,jfSL,jfDJ,jfJE,dfSL,dfDJ,dfJE from pzGL order by pzh,XhinPzh");

// The rows of a select, their values joined by "|".
QStringList Compact(StageRun& r, const QString& sql) {
  QStringList out;
  jetdb::Dataset q;
  q.setConnection(r.run.db);
  q.setSql(sql);
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    QStringList v;
    for (int i = 0; i < q.fieldCount(); ++i) v << q.field(i).asString();
    out << v.join(u'|');
  }
  return out;
}

// Each given row of the list replaced: "old=>new".
QStringList Changed(QStringList rows, const QStringList& changes) {
  for (const QString& c : changes) {
    const QStringList parts = c.split(s("=>"));
    const qsizetype at = rows.indexOf(parts.at(0));
    if (at < 0) {
      rows << s("(no row %1)").arg(parts.at(0));
      continue;
    }
    if (parts.at(1).isEmpty())
      rows.removeAt(at);
    else
      rows[at] = parts.at(1);
  }
  return rows;
}

// expected memo: "|" separates lines; "@COPY" stands for the two lines of the
// copy, "@R<id>" for the removed balance row as it was before the stage, and
// "@R<id>/old>new/…" for it with texts of it changed by the stage first.
QStringList ExpectedMemo(const QString& expected, const QStringList& balancesBefore, const QString& backup) {
  QStringList want;
  for (const QString& line : MemoLines(expected)) {
    if (line == s("@COPY")) {
      want << QString() << s("　☆修复前已将账套数据库备份为：") + backup;
    } else if (line.startsWith(s("@R"))) {
      const QStringList parts = line.mid(2).split(u'/');
      QString row = s("(no row %1)").arg(parts.at(0));
      for (const QString& b : balancesBefore)
        if (b.startsWith(s("ID=") + parts.at(0) + s("，"))) row = b;
      for (const QString& change : parts.mid(1))
        row.replace(change.section(u'>', 0, 0), change.section(u'>', 1));
      want << s("　☆已删除：yeGL：") + row;
    } else {
      want << line;
    }
  }
  return want;
}

bool SetCleanOption(const QString& value) {
  if (value.isNull()) return IniDeleteKey(IniFileName(), s("RunParams"), s("Check_Clean"));
  return IniWriteString(IniFileName(), s("RunParams"), s("Check_Clean"), value);
}

bool Refuse(StageRun& r, const char* trigger) {
  char* error = nullptr;
  if (sqlite3_exec(r.run.db->handle(), trigger, nullptr, nullptr, &error) != SQLITE_OK) {
    qWarning("%s", error);
    sqlite3_free(error);
    return false;
  }
  return true;
}

// Opening balances that agree: two debit and two credit accounts, 1500 each
// side, for the start month January 2026.
QStringList CleanOpenings() {
  return {s("delete * from yeGL"),
          s("delete * from pzGL"),
          Item(9301, 3, "商品A"),
          Ye(8001, 2026, 1, "1131", 0, 0, 0, 1000, 0, 0, 1000),
          Ye(8002, 2026, 1, "1401", 0, 0, 0, 500, 0, 0, 500),
          Ye(8003, 2026, 1, "2001", 0, 0, 0, 700, 0, 0, 700),
          Ye(8004, 2026, 1, "3001", 0, 0, 0, 800, 0, 0, 800)};
}
// The same set started in April: debits and credits before it.
QStringList AprilOpenings() {
  return {s("delete * from yeGL"),
          s("delete * from pzGL"),
          Item(9301, 3, "商品A"),
          Ye(8201, 2026, 4, "1131", 0, 0, 0, 1000, 300, 100, 1200),
          Ye(8202, 2026, 4, "1401", 0, 0, 0, 500, 0, 0, 500),
          Ye(8203, 2026, 4, "2001", 0, 0, 0, 700, 0, 200, 900),
          Ye(8204, 2026, 4, "3001", 0, 0, 0, 800, 0, 0, 800)};
}
// Two years: 2025 from January, 2026's openings carried over.
QStringList TwoYears(const QStringList& year2026) {
  return QStringList{s("delete * from yeGL"), s("delete * from pzGL"),
                     Ye(8301, 2025, 1, "1131", 0, 0, 0, 1000, 0, 0, 1000),
                     Ye(8302, 2025, 1, "2001", 0, 0, 0, 1000, 0, 0, 1000)} +
         year2026;
}

const char* const kStartYearUnbalanced =
    "|　▲错误：年初余额借贷方不相等！|　　　　　请在 [基础设置－－初始余额录入] 中检查。"
    "|　　　　　另： [会计科目与辅助科目设置] 中余额方向如果设置不正确|　　　　　　　　　 "
    "也会导致借贷不相等。";
const char* const kLaterYearUnbalanced =
    "|　▲错误：年初余额借贷方不相等！|　　　　　应从上年度查起，并重做上年12月份的期末处理。"
    "|　　　　　另：[会计科目与辅助科目设置]中余额方向如果设置不正确|　　　　　　　　　 也会导致借贷不相等。";
const char* const kAccumulatedUnbalanced =
    "|　▲错误：启用月初借贷方累计不相等！|　　　　　请在 [基础设置－－初始余额录入] 中检查。";
const char* const kMonthOpeningUnbalanced =
    "|　▲错误：启用月初余额借贷方不相等！|　　　　　请在 [基础设置－－初始余额录入] 中检查。";
const char* const kRowWrong =
    "|　▲错误：初始余额错误！|　　　　　请在 [基础设置－－初始余额录入] 中检查有红色的行。";

}  // namespace

class TstDataCheckBalance : public QObject {
  Q_OBJECT
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
  }
  void cleanup() { m_install.reset(); }

  // Stage 5 with the clean-up ticked. balancesAfter and linesAfter give the
  // rows that change ("old=>new", "old=>" for one that goes).
  void cleanUp_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("balancesAfter");
    QTest::addColumn<QStringList>("linesAfter");

    QTest::newRow("clean") << CleanAttributes() << QString() << QStringList() << QStringList();
    QTest::newRow("voucher line with another attribute than its account")
        << Plus(CleanAttributes(), {Pz(3, 1, "2001", 9701, 1, 50, 0), Pz(3, 2, "5001", 0, 0, 0, 50)})
        << s("@COPY|　☆已修复：凭证中科目 2001 的属性改为 0：科目 2001 的 id=5（原 kjsx=1）（1行）"
             "|　☆已修复：凭证中无属性科目的辅助科目清为 0：科目 2001 的 id=5（1行）")
        << QStringList() << QStringList{s("3|1|2001|9701|1|0|0|0|50|0|0|0=>3|1|2001|0|0|0|0|0|50|0|0|0")};
    QTest::newRow("account code holding a quote")
        << Plus(CleanAttributes(),
                {s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values ('2241''9','其他',1,True,1,1,0)"),
                 s("insert into pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
                   "(2026,1,5,3,1,'摘要','2241''9',7,0,50,0)")})
        << s("@COPY|　☆已修复：凭证中科目 2241'9 的属性改为 0：科目 2241'9 的 id=5（原 kjsx=7）（1行）")
        << QStringList() << QStringList{s("3|1|2241'9|0|7|0|0|0|50|0|0|0=>3|1|2241'9|0|0|0|0|0|50|0|0|0")};
    QTest::newRow("item of another class: every year of it goes")
        << Plus(CleanAttributes(), {Ye(5005, 2026, 1, "1604", 9601, 5, 0, 300, 0, 0, 300),
                                    Ye(5006, 2027, 1, "1604", 9601, 5, 0, 310, 0, 0, 310)})
        << s("@COPY|@R5005|@R5006")
        << QStringList{s("2026|1|1604|9601|5|0|300|0|0|300|0|0|0|0=>"),
                       s("2027|1|1604|9601|5|0|310|0|0|310|0|0|0|0=>")}
        << QStringList();
    QTest::newRow("quantities where none belong")
        << Plus(CleanAttributes(), {s("update yeGL set ncSL=5, SL=5 where ID=5003"),
                                    s("update pzGL set dfSL=3, dfDJ=2 where kjdm='5001'")})
        << s("@COPY|　☆已修复：余额表中不带数量的行，数量清为 0：科目 2001 的 id=5003（1行）"
             "|　☆已修复：凭证中不带数量的行，数量、单价清为 0：科目 5001 的 id=2（1行）")
        << QStringList{s("2026|1|2001|0|0|0|800|0|0|800|5|0|0|5=>2026|1|2001|0|0|0|800|0|0|800|0|0|0|0")}
        << QStringList{s("1|2|5001|0|0|0|0|0|0|3|2|200=>1|2|5001|0|0|0|0|0|0|0|0|200")};
    QTest::newRow("attribute without an item")
        << Plus(CleanAttributes(), {Ye(5007, 2026, 1, "1122", 0, 7, 0, 50, 0, 0, 50)}) << s("@COPY|@R5007")
        << QStringList{s("2026|1|1122|0|7|0|50|0|0|50|0|0|0|0=>")} << QStringList();
    QTest::newRow("item turned foreign-currency holder")
        << Plus(CleanAttributes(), {s("update fzkmGL set sx=1 where ID=9701")})
        << s("@COPY|　☆已修复：余额表中辅助科目 9701 的外币标志改为 1（1行）|　☆已修复：凭证中辅助科目 9701 "
             "的外币标志改为 1（1行）")
        << QStringList{s(
               "2026|1|1122|9701|7|0|1000|0|0|1000|0|0|0|0=>2026|1|1122|9701|7|1|1000|0|0|1000|0|0|0|0")}
        << QStringList{s("1|1|1122|9701|7|0|0|0|200|0|0|0=>1|1|1122|9701|7|1|0|0|200|0|0|0")};
    QTest::newRow("two rows of one account and item merge")
        << Plus(CleanAttributes(), {Ye(5008, 2026, 1, "1122", 9701, 7, 0, 234.56, 10, 0.01, 244.55)})
        << s("@COPY|　☆已修复：余额表中 2026年1月 科目 1122 辅助科目 9701 的 2 行已合并为一行|@R5001|@R5008")
        << QStringList{s("2026|1|1122|9701|7|0|234.56|10|0.01|244.55|0|0|0|0=>"),
                       s("2026|1|1122|9701|7|0|1000|0|0|1000|0|0|0|0=>2026|1|1122|9701|7|0|1234.56|10|0.01|"
                         "1244.55|0|0|0|0")}
        << QStringList();
    // Units become departments: the attribute follows the chart, and the
    // unit on the balance row no longer fits it.
    QTest::newRow("account's attribute changed in the chart")
        << Plus(CleanAttributes(), {s("update kjkmGL set sx=6 where dm='1122'")})
        << s("@COPY|　☆已修复：余额表中科目 1122 的属性改为 6：科目 1122 的 id=5001（原 kjsx=7）（1行）"
             "|　☆已修复：凭证中科目 1122 的属性改为 6：科目 1122 的 id=1（原 kjsx=7）（1行）"
             "|@R5001/kjsx=7>kjsx=6")
        << QStringList{s("2026|1|1122|9701|7|0|1000|0|0|1000|0|0|0|0=>")}
        << QStringList{s("1|1|1122|9701|7|0|0|0|200|0|0|0=>1|1|1122|9701|6|0|0|0|200|0|0|0")};
    // Units no longer kept: the rows of the two units lose their items and
    // merge into one.
    QTest::newRow("account's attribute set to none")
        << Plus(CleanAttributes(), {Ye(5009, 2026, 1, "1122", 9702, 7, 0, 500, 0, 0, 500),
                                    s("update kjkmGL set sx=0 where dm='1122'")})
        << s("@COPY|　☆已修复：余额表中科目 1122 的属性改为 0：科目 1122 的 id=5001（原 kjsx=7）、5009（原 "
             "kjsx=7）（2行）"
             "|　☆已修复：凭证中科目 1122 的属性改为 0：科目 1122 的 id=1（原 kjsx=7）（1行）"
             "|　☆已修复：余额表中无属性科目的辅助科目清为 0：科目 1122 的 id=5001、5009（2行）"
             "|　☆已修复：凭证中无属性科目的辅助科目清为 0：科目 1122 的 id=1（1行）"
             "|　☆已修复：余额表中 2026年1月 科目 1122 辅助科目 0 的 2 行已合并为一行"
             "|@R5001/fzdm1=9701>fzdm1=0/kjsx=7>kjsx=0|@R5009/fzdm1=9702>fzdm1=0/kjsx=7>kjsx=0")
        << QStringList{s("2026|1|1122|9702|7|0|500|0|0|500|0|0|0|0=>"),
                       s("2026|1|1122|9701|7|0|1000|0|0|1000|0|0|0|0=>2026|1|1122|0|0|0|1500|0|0|1500|0|0|0|"
                         "0")}
        << QStringList{s("1|1|1122|9701|7|0|0|0|200|0|0|0=>1|1|1122|0|0|0|0|0|200|0|0|0")};
  }

  void cleanUp() {
    QFETCH(QStringList, plants);
    QFETCH(QString, expected);
    QFETCH(QStringList, balancesAfter);
    QFETCH(QStringList, linesAfter);
    QVERIFY(SetCleanOption(s("0")));
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    const QStringList before = r.rows(s("select * from yeGL order by ID"));
    const QStringList balances = Compact(r, kYeRows), lines = Compact(r, kPzRows);
    const QStringList ids = Compact(r, s("select ID from yeGL"));

    const QStringList memo = r.stage(DataCheckStage5);

    QCOMPARE(memo, ExpectedMemo(expected, before, r.run.backupPath()));
    QStringList wantBalances = Changed(balances, balancesAfter);
    wantBalances.sort();
    QStringList balancesNow = Compact(r, kYeRows);
    balancesNow.sort();
    QCOMPARE(balancesNow, wantBalances);
    QCOMPARE(Compact(r, kPzRows), Changed(lines, linesAfter));
    // Without duplicates no row is written anew: the rows keep their ids.
    if (!expected.contains(s("合并为一行")))
      for (const QString& id : Compact(r, s("select ID from yeGL")))
        QVERIFY2(ids.contains(id), qPrintable(id));
    QCOMPARE(IniReadString(IniFileName(), s("RunParams"), s("Check_Clean"), QString()), s("1"));
    // The copy holds the rows as they were.
    if (!r.run.backupPath().isEmpty()) {
      StageRun copy(m_db);
      copy.run.db = jetdb::Connection::open(r.run.backupPath(), DbPassword);
      QCOMPARE(copy.rows(s("select * from yeGL order by ID")), before);
    }
  }

  // A repair of many rows names the first ten of each account and counts the
  // rest, so that the memo line stays short.
  void manyRowsNamed() {
    QVERIFY(SetCleanOption(s("0")));
    StageRun r(m_db);
    QStringList plants = CleanAttributes();
    for (int line = 3; line <= 14; ++line) plants << Pz(1, line, "2001", 9701, 0, 1, 0);
    plants << Pz(1, 15, "5001", 9701, 0, 0, 12);
    QVERIFY(r.plant(plants));
    QStringList ids;
    for (const QString& row : r.rows(s("select id from pzGL where kjdm='2001' order by id")))
      ids << row.mid(3);
    QCOMPARE(ids.size(), 12);
    const QString last = r.rows(s("select id from pzGL where kjdm='5001' and fzdm1=9701")).value(0).mid(3);
    const QStringList memo = r.stage(DataCheckStage5);
    QCOMPARE(
        memo.filter(s("辅助科目清为")),
        QStringList{s("　☆已修复：凭证中无属性科目的辅助科目清为 0：科目 2001 的 id=") +
                    ids.mid(0, 10).join(u'、') + s(" 等 12 行；科目 5001 的 id=") + last + s("（13行）")});
  }

  // The option is one-shot: whatever it was, it reads "1" afterwards, and the
  // clean-up ran only when it was not "1".
  void oneShotOption_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("runs");
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("1") << s("1") << false;
    QTest::newRow("0") << s("0") << true;
    QTest::newRow("2") << s("2") << true;
  }
  void oneShotOption() {
    QFETCH(QString, value);
    QFETCH(bool, runs);
    QVERIFY(SetCleanOption(value));
    StageRun r(m_db);
    QVERIFY(r.plant(Plus(CleanAttributes(), {Ye(5007, 2026, 1, "1122", 0, 7, 0, 50, 0, 0, 50)})));
    const QStringList balances = Compact(r, kYeRowsById);
    const QStringList memo = r.stage(DataCheckStage5);
    QCOMPARE(memo.isEmpty(), !runs);
    QCOMPARE(Compact(r, kYeRowsById).size(), balances.size() - (runs ? 1 : 0));
    QCOMPARE(IniReadString(IniFileName(), s("RunParams"), s("Check_Clean"), QString()), s("1"));
  }

  // When cw.ini cannot be read or written the clean-up does not run (the
  // option reads as its default) and the memo says the option was not set back.
  void optionThatCannotBeSetBack() {
    QVERIFY(SetCleanOption(s("0")));
    StageRun r(m_db);
    QVERIFY(r.plant(Plus(CleanAttributes(), {Ye(5007, 2026, 1, "1122", 0, 7, 0, 50, 0, 0, 50)})));
    const QStringList balances = Compact(r, kYeRowsById);
    os::filefaults::denyReading(IniFileName());
    const QStringList memo = r.stage(DataCheckStage5);
    os::filefaults::clear();
    QCOMPARE(memo,
             (QStringList{QString(), s("　▲错误：无法写入配置文件：") + IniFileName(),
                          s("　　请到 [设置、查看检查内容] 中查看 [清理因改变科目属性引起的数据不一致问题] "
                            "是否已取消勾选。")}));
    QCOMPARE(Compact(r, kYeRowsById), balances);
    QVERIFY(r.run.backupPath().isEmpty());
    QCOMPARE(IniReadString(IniFileName(), s("RunParams"), s("Check_Clean"), QString()), s("0"));
  }

  // A merge that fails half way leaves every balance row as it was, ids
  // included, and is not reported as made.
  void failedMergeChangesNothing() {
    QVERIFY(SetCleanOption(s("0")));
    StageRun r(m_db);
    QVERIFY(r.plant(Plus(CleanAttributes(), {Ye(5008, 2026, 1, "1122", 9701, 7, 0, 234.56, 0, 0, 234.56)})));
    QVERIFY(
        Refuse(r, "CREATE TRIGGER refuse BEFORE INSERT ON yeGL BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList balances = Compact(r, kYeRowsById);
    const QStringList memo = r.stage(DataCheckStage5);
    QCOMPARE(Compact(r, kYeRowsById), balances);
    QCOMPARE(memo.size(), 4);
    QCOMPARE(memo.mid(0, 3),
             (QStringList{QString(), s("　☆修复前已将账套数据库备份为：") + r.run.backupPath(), QString()}));
    QVERIFY2(memo.at(3).startsWith(s("　▲错误：合并余额表中重复的行失败，未做改动：")),
             qPrintable(memo.at(3)));
  }

  // Stage 8: the set starts in beginYear.beginMonth and year Y is checked.
  // changed: balance rows (with their ids) that the stage edits, "old=>new".
  void openings_data() {
    QTest::addColumn<QStringList>("plants");
    QTest::addColumn<int>("beginYear");
    QTest::addColumn<int>("beginMonth");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("changed");

    QTest::newRow("clean") << CleanOpenings() << 2026 << 1 << 2026 << QString() << QStringList();
    QTest::newRow("rows of accounts and items that are gone")
        << Plus(CleanOpenings(), {Ye(8101, 2026, 1, "1999", 0, 0, 0, 5, 0, 0, 5),
                                  Ye(8102, 2026, 1, "1012", 0, 0, 0, 5, 0, 0, 5),
                                  Ye(8103, 2026, 1, "1122", 9999, 7, 0, 5, 0, 0, 5)})
        << 2026 << 1 << 2026 << s("@COPY|@R8101|@R8102|@R8103") << QStringList();
    QTest::newRow("second row of a year: the larger id stays")
        << Plus(CleanOpenings(), {Ye(8010, 2026, 1, "1131", 0, 0, 0, 1000, 0, 0, 1000)}) << 2026 << 1 << 2026
        << s("@COPY|@R8001") << QStringList();
    QTest::newRow("rows of nothing but zeros")
        << Plus(CleanOpenings(), {Ye(8105, 2026, 1, "1132", 0, 0, 0, 0, 0, 0, 0)}) << 2026 << 1 << 2026
        << s("@COPY|@R8105") << QStringList();
    QTest::newRow("January opens the year")
        << Plus(CleanOpenings(), {s("update yeGL set jfjeLJ=5, JE=1005 where ID=8001"),
                                  s("update yeGL set SL=3 where ID=8002")})
        << 2026 << 1 << 2026
        << s("@COPY|　☆已修复：余额表中 2026 年 1 月的月初金额改为年初金额：科目 1131 的 id=8001（原 "
             "JE=1005）（1行）"
             "|　☆已修复：余额表中 2026 年 1 月的月初数量改为年初数量：科目 1401 的 id=8002（原 SL=3）（1行）"
             "|　☆已修复：余额表中 2026 年 1 月以前的借贷方累计清为 0：科目 1131 的 id=8001（原 "
             "jfjeLJ=5，dfjeLJ=0，jfslLJ=0，dfslLJ=0）（1行）")
        << QStringList{
               s("8001|2026|1|1131|0|0|0|1000|5|0|1005|0|0|0|0=>8001|2026|1|1131|0|0|0|1000|0|0|1000|0|0|0|"
                 "0"),
               s("8002|2026|1|1401|0|0|0|500|0|0|500|0|0|0|3=>8002|2026|1|1401|0|0|0|500|0|0|500|0|0|0|0")};
    QTest::newRow("start in April, clean")
        << AprilOpenings() << 2026 << 4 << 2026 << QString() << QStringList();
    QTest::newRow("start in April, a row that does not add up")
        << Plus(AprilOpenings(), {s("update yeGL set JE=1201 where ID=8201")}) << 2026 << 4 << 2026
        << s(kRowWrong) + u'|' + s(kMonthOpeningUnbalanced) << QStringList();
    QTest::newRow("start in April, debits and credits before it differ")
        << Plus(AprilOpenings(), {s("update yeGL set jfjeLJ=400, JE=1300 where ID=8201")}) << 2026 << 4
        << 2026 << s(kAccumulatedUnbalanced) + u'|' + s(kMonthOpeningUnbalanced) << QStringList();
    QTest::newRow("year opening unbalanced in the start year")
        << Plus(CleanOpenings(), {s("update yeGL set ncJE=900, JE=900 where ID=8004")}) << 2026 << 1 << 2026
        << s(kStartYearUnbalanced) + u'|' + s(kMonthOpeningUnbalanced) << QStringList();
    QTest::newRow("year opening unbalanced in a later year")
        << Plus(CleanOpenings(), {s("update yeGL set ncJE=900, JE=900 where ID=8004")}) << 2025 << 1 << 2026
        << s(kLaterYearUnbalanced) << QStringList();
    QTest::newRow("quantities that add up")
        << Plus(AprilOpenings(), {Ye(8205, 2026, 4, "1405", 9301, 4, 0, 0, 0, 0, 0, 10, 5, 2, 13)}) << 2026
        << 4 << 2026 << QString() << QStringList();
    QTest::newRow("quantities of a debit account")
        << Plus(AprilOpenings(), {Ye(8205, 2026, 4, "1405", 9301, 4, 0, 0, 0, 0, 0, 10, 5, 2, 12)}) << 2026
        << 4 << 2026
        << s("|　▲错误：2026年初数量（或外币）借贷余不符！|　　　　　会计代码及辅助科目名称：1405 商品A"
             "|　　　　　年初＋借方累计－贷方累计<>月初：|　　　　　10＋5－2<>12")
        << QStringList();
    QTest::newRow("quantities of a credit account")
        << Plus(AprilOpenings(), {s("update kjkmGL set fx=1 where dm='1405'"),
                                  Ye(8205, 2026, 4, "1405", 9301, 4, 0, 0, 0, 0, 0, 10.5, 2, 5, 12)})
        << 2026 << 4 << 2026
        << s("|　▲错误：2026年初数量（或外币）借贷余不符！|　　　　　会计代码及辅助科目名称：1405 商品A"
             "|　　　　　年初－借方累计＋贷方累计<>月初：|　　　　　10.5－2＋5<>12")
        << QStringList();
    QTest::newRow("last year's closing carried over")
        << TwoYears({Ye(8303, 2026, 1, "1131", 0, 0, 0, 1000, 0, 0, 1000),
                     Ye(8304, 2026, 1, "2001", 0, 0, 0, 1000, 0, 0, 1000)})
        << 2025 << 1 << 2026 << QString() << QStringList();
    QTest::newRow("last year's closing missing from this year")
        << TwoYears({Ye(8303, 2026, 1, "1401", 0, 0, 0, 1000, 0, 0, 1000),
                     Ye(8304, 2026, 1, "2001", 0, 0, 0, 1000, 0, 0, 1000)})
        << 2025 << 1 << 2026
        << s("|　▲错误：|　　1131 应收股利|　　上年末余额(1000)不等于本年初余额(0)"
             "|　　产生原因：更改了上年凭证却没有再次期末处理上年12月份|"
             "　　处理方法：再去做2025年12月份的期末处理")
        << QStringList();
    QTest::newRow("the checked year is the start year: no comparison with the year before")
        << TwoYears({Ye(8303, 2026, 1, "1401", 0, 0, 0, 1000, 0, 0, 1000),
                     Ye(8304, 2026, 1, "2001", 0, 0, 0, 1000, 0, 0, 1000)})
        << 2026 << 1 << 2026 << QString() << QStringList();
    // A level-1 account with leaves on both sides has a row per side; each
    // side is compared with its own side.
    const QStringList bothSides = {s("insert into kjkmGL (dm,mc,jc,mj,lb,fx,sx) values "
                                     "('2211099','预付职工款',2,True,1,0,0)"),
                                   Ye(8311, 2025, 1, "2211001", 0, 0, 0, 300, 0, 0, 300),
                                   Ye(8312, 2025, 1, "2211099", 0, 0, 0, 100, 0, 0, 100),
                                   Ye(8313, 2025, 1, "1401", 0, 0, 0, 200, 0, 0, 200),
                                   Ye(8303, 2026, 1, "1131", 0, 0, 0, 1000, 0, 0, 1000),
                                   Ye(8304, 2026, 1, "2001", 0, 0, 0, 1000, 0, 0, 1000),
                                   Ye(8321, 2026, 1, "2211001", 0, 0, 0, 300, 0, 0, 300),
                                   Ye(8322, 2026, 1, "2211099", 0, 0, 0, 100, 0, 0, 100),
                                   Ye(8323, 2026, 1, "1401", 0, 0, 0, 200, 0, 0, 200)};
    QTest::newRow("one account on both sides")
        << TwoYears(bothSides) << 2025 << 1 << 2026 << QString() << QStringList();
  }

  void openings() {
    QFETCH(QStringList, plants);
    QFETCH(int, beginYear);
    QFETCH(int, beginMonth);
    QFETCH(int, year);
    QFETCH(QString, expected);
    QFETCH(QStringList, changed);
    StageRun r(m_db);
    QVERIFY(r.plant(plants));
    r.run.set.beginYear = beginYear;
    r.run.set.beginMonth = beginMonth;
    r.run.Y = year;
    const QStringList before = r.rows(s("select * from yeGL order by ID"));
    const QStringList balances = Compact(r, kYeRowsById), lines = Compact(r, kPzRows);

    const QStringList memo = r.stage(DataCheckStage8);

    QCOMPARE(memo, ExpectedMemo(expected, before, r.run.backupPath()));
    QStringList want = Changed(balances, changed);
    for (const QString& line : MemoLines(expected))
      if (line.startsWith(s("@R")))
        want.removeIf([&](const QString& row) { return row.startsWith(line.mid(2) + u'|'); });
    QCOMPARE(Compact(r, kYeRowsById), want);
    QCOMPARE(Compact(r, kPzRows), lines);
    if (!r.run.backupPath().isEmpty()) {
      StageRun copy(m_db);
      copy.run.db = jetdb::Connection::open(r.run.backupPath(), DbPassword);
      QCOMPARE(copy.rows(s("select * from yeGL order by ID")), before);
    }
  }

  // Rows of one deletion go together or not at all.
  void refusedDeletionKeepsTheRows() {
    StageRun r(m_db);
    QVERIFY(r.plant(Plus(CleanOpenings(), {Ye(8101, 2026, 1, "1999", 0, 0, 0, 5, 0, 0, 5),
                                           Ye(8106, 2026, 1, "1998", 0, 0, 0, 5, 0, 0, 5)})));
    QVERIFY(Refuse(r,
                   "CREATE TRIGGER refuse BEFORE DELETE ON yeGL WHEN OLD.ID = 8106 BEGIN "
                   "SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList balances = Compact(r, kYeRowsById);
    const QStringList memo = r.stage(DataCheckStage8);
    QCOMPARE(Compact(r, kYeRowsById), balances);
    QVERIFY(memo.filter(s("☆已删除")).isEmpty());
    QCOMPARE(memo.filter(QRegularExpression(s("^　▲错误：删除yeGL中的行失败，未做改动："))).size(), 1);
  }
};

QTEST_MAIN(TstDataCheckBalance)
#include "tst_datacheckbalance.moc"
