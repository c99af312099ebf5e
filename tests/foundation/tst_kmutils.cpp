#include <QTemporaryDir>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/AdoFilter.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The filter the account picker builds for the text 10.
const char* const kPickerFilter10 =
    "( dm >= '10' and dm <= '10做') or ( dm like '%10%') or "
    "( py >= '10' and py <= '10做') or ( py like '%10%') or "
    "( wb >= '10' and wb <= '10做') or ( wb like '%10%') or "
    "( mc >= '10' and mc <= '10做') or ( mc like '%10%')    ";

}  // namespace

class TstKmUtils : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  int m_set = 0;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    SysDataDir = m_dir.path() + QStringLiteral("/sysdata/");
    QVERIFY(QDir().mkpath(SysDataDir));
  }

  // The longest code of an account set's chart, from its database file.
  void maxAccountCodeLength_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("expected");
    QTest::newRow("three levels") << QStringList{s("1001"), s("100101"), s("10010101"), s("2202")} << 8;
    QTest::newRow("one level") << QStringList{s("1001"), s("1002")} << 4;
    QTest::newRow("characters, not bytes") << QStringList{s("1001"), s("10甲乙")} << 4;
    QTest::newRow("longest possible") << QStringList{s("12345678901234567890")} << 20;
    QTest::newRow("empty chart gives the default") << QStringList{} << 7;
    QTest::newRow("only empty codes give the default") << QStringList{QString()} << 7;
  }
  void maxAccountCodeLength() {
    QFETCH(QStringList, codes);
    QFETCH(int, expected);
    const QString name = QStringLiteral("cw%1.mdb").arg(++m_set);
    jetdb::Connection::create(SysDataDir + name, AccountSetDbPassword());
    QVERIFY(ExecSql(name, s("create table kjkmGL (ID counter, dm string(20), mc string(100))")));
    for (const QString& code : codes)
      QVERIFY(ExecSql(name, s("insert into kjkmGL (dm, mc) values (") + SqlQuoted(code) + s(", 'x')")));
    ScriptedResponder responder;
    QCOMPARE(MaxAccountCodeLength(name, 7), expected);
    QVERIFY(responder.shown().isEmpty());
  }

  // A file that cannot be read reports why and leaves the default.
  void maxAccountCodeLengthMissingFile() {
    ScriptedResponder responder;
    QCOMPARE(MaxAccountCodeLength(s("cw999.mdb"), 3), 3);
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.shown().first().startsWith(s("●错误信息：")));
  }

  void quarterEndMonth_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("expected");
    QTest::newRow("1") << 1 << 3;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("4") << 4 << 6;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("7") << 7 << 9;
    QTest::newRow("9") << 9 << 9;
    QTest::newRow("10") << 10 << 12;
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("0 gives default") << 0 << 7;
    QTest::newRow("13 gives default") << 13 << 7;
    QTest::newRow("negative gives default") << -3 << 7;
  }
  void quarterEndMonth() {
    QFETCH(int, month);
    QFETCH(int, expected);
    QCOMPARE(QuarterEndMonth(month, 7), expected);
  }

  // One row per value: attribute name, class name, class, class filter.
  void attributes_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("attributeName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("auxClass");
    QTest::addColumn<QString>("filter");
    const QString f12 = s(" ((bh = 1) or (bh = 2)) ");
    const QString f34 = s(" ((bh = 3) or (bh = 4)) ");
    const QString f1314 = s(" ((bh =13) or (bh =14)) ");
    const QString f0 = s("  (bh = 0) ");
    QTest::newRow("0") << 0 << s("(无)") << s("(无)") << 0 << f0;
    QTest::newRow("1") << 1 << s("户头") << s("户头") << 1 << f12;
    QTest::newRow("2") << 2 << s("日记账") << s("户头") << 1 << f12;
    QTest::newRow("3") << 3 << s("实物") << s("实物") << 3 << f34;
    QTest::newRow("4") << 4 << s("实物加数量") << s("实物") << 3 << f34;
    QTest::newRow("5") << 5 << s("项目") << s("项目") << 5 << s("  (bh = 5) ");
    QTest::newRow("6") << 6 << s("部门") << s("部门") << 6 << s("  (bh = 6) ");
    QTest::newRow("7") << 7 << s("单位") << s("单位") << 7 << s("  (bh = 7) ");
    QTest::newRow("8") << 8 << s("(非法)") << s("(非法)") << 8 << f0;
    QTest::newRow("9") << 9 << s("摊销或预提") << s("摊销或预提") << 9 << s("  (bh = 9) ");
    QTest::newRow("10") << 10 << s("(非法)") << s("(非法)") << 10 << f0;
    QTest::newRow("13") << 13 << s("固定资产折旧") << s("固定资产") << 13 << f1314;
    QTest::newRow("14") << 14 << s("固定资产原值") << s("固定资产") << 13 << f1314;
    QTest::newRow("15") << 15 << s("(非法)") << s("(非法)") << 15 << f0;
    QTest::newRow("-1") << -1 << s("(非法)") << s("(非法)") << -1 << f0;
  }
  void attributes() {
    QFETCH(int, value);
    QFETCH(QString, attributeName);
    QFETCH(QString, className);
    QFETCH(int, auxClass);
    QFETCH(QString, filter);
    QCOMPARE(AttributeName(value, false), attributeName);
    QCOMPARE(AuxClassName(value, false), className);
    // Only "none" turns blank.
    QCOMPARE(AttributeName(value, true), value == 0 ? QString() : attributeName);
    QCOMPARE(AuxClassName(value, true), value == 0 ? QString() : className);
    QCOMPARE(AuxClassOfAttribute(value), auxClass);
    QCOMPARE(AuxClassFilter(value), filter);
  }

  void attributesCompatible_data() {
    QTest::addColumn<int>("attr1");
    QTest::addColumn<int>("attr2");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("expected");
    QTest::newRow("mode 0 equal") << 4 << 4 << 0 << true;
    QTest::newRow("mode 0 same class") << 2 << 1 << 0 << false;
    QTest::newRow("mode 0 none") << 0 << 7 << 0 << false;
    QTest::newRow("mode 1 journal, holder") << 2 << 1 << 1 << true;
    QTest::newRow("mode 1 holder, journal") << 1 << 2 << 1 << true;
    QTest::newRow("mode 1 cost, depreciation") << 14 << 13 << 1 << true;
    QTest::newRow("mode 1 goods both ways") << 4 << 3 << 1 << true;
    QTest::newRow("mode 1 other classes") << 5 << 6 << 1 << false;
    QTest::newRow("mode 1 none") << 0 << 7 << 1 << false;
    QTest::newRow("mode 2 goods, with quantity") << 3 << 4 << 2 << true;
    QTest::newRow("mode 2 with quantity, goods") << 4 << 3 << 2 << false;
    QTest::newRow("mode 2 none first") << 0 << 7 << 2 << true;
    QTest::newRow("mode 2 none second") << 7 << 0 << 2 << false;
    QTest::newRow("mode 2 holder, journal") << 1 << 2 << 2 << true;
    QTest::newRow("mode 2 journal, holder") << 2 << 1 << 2 << true;
    QTest::newRow("mode 2 fixed assets") << 13 << 14 << 2 << false;
    QTest::newRow("mode 2 equal") << 9 << 9 << 2 << true;
    QTest::newRow("mode 5 acts as mode 2") << 3 << 4 << 5 << true;
  }
  void attributesCompatible() {
    QFETCH(int, attr1);
    QFETCH(int, attr2);
    QFETCH(int, mode);
    QFETCH(bool, expected);
    QCOMPARE(AttributesCompatible(attr1, attr2, mode), expected);
  }

  void buildSearchFilter_data() {
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QStringList picker = {s("dm"), s("py"), s("wb"), s("mc")};
    QTest::newRow("four columns") << picker << s("10") << s(kPickerFilter10);
    QTest::newRow("text trimmed") << picker << s("  10 ") << s(kPickerFilter10);
    QTest::newRow("blank text") << picker << s("   ") << QString();
    QTest::newRow("quote doubled") << QStringList{QString(), QString(), QString(), s("mc")} << s("O'B")
                                   << s("( mc >= 'O''B' and mc <= 'O''B做') or ( mc like '%O''B%')    ");
    QTest::newRow("blank columns left out") << QStringList{s("dm"), s(" "), QString(), s("mc")} << s("现")
                                            << s("( dm >= '现' and dm <= '现做') or ( dm like '%现%') or ( "
                                                 "mc >= '现' and mc <= '现做') or ( mc like "
                                                 "'%现%')    ");
    QTest::newRow("no name column") << QStringList{s("dm"), QString(), QString(), QString()} << s("1")
                                    << s("( dm >= '1' and dm <= '1做') or ( dm like '%1%')");
    QTest::newRow("no columns") << QStringList{QString(), QString(), QString(), QString()} << s("1")
                                << QString();
  }
  void buildSearchFilter() {
    QFETCH(QStringList, columns);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(BuildSearchFilter(columns[0], columns[1], columns[2], columns[3], text), expected);
  }

  // What the filter finds in a dataset: values that begin with the text or
  // contain it, in any column, letter case ignored.
  void searchFilterFinds_data() {
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    const QStringList picker = {s("dm"), s("py"), s("wb"), s("mc")};
    QTest::newRow("code prefix and containment") << picker << s("10") << s("1 2 3 5");
    QTest::newRow("code prefix") << picker << s("1001") << s("1 2");
    QTest::newRow("pinyin, any case") << picker << s("YH") << s("3");
    QTest::newRow("wubi") << picker << s("gq") << s("1");
    QTest::newRow("name contains") << picker << s("存款") << s("3");
    QTest::newRow("name with a quote") << picker << s("o'b") << s("4");
    // Typed wildcards are literal: % finds the names holding one, not all.
    QTest::newRow("typed %") << picker << s("%") << s("6");
    QTest::newRow("typed *") << picker << s("*") << s("6");
    QTest::newRow("typed _") << picker << s("_") << QString();
    QTest::newRow("typed %折") << picker << s("%折") << s("6");
    QTest::newRow("nothing") << picker << s("zzz") << QString();
    QTest::newRow("name column only")
        << QStringList{QString(), QString(), QString(), s("mc")} << s("10") << QString();
    QTest::newRow("code column only")
        << QStringList{s("dm"), QString(), QString(), QString()} << s("2") << s("3 4 5");
  }
  void searchFilterFinds() {
    QFETCH(QStringList, columns);
    QFETCH(QString, text);
    QFETCH(QString, ids);
    const QStringList names = {s("id"), s("dm"), s("mc"), s("py"), s("wb")};
    const QList<QVariantList> rows = {
        {1, s("1001"), s("现金"), s("xj"), s("gq")},
        {2, s("100101"), s("人民币"), s("rmb"), s("wnt")},
        {3, s("1002"), s("银行存款"), s("yhck"), s("qgdp")},
        {4, s("2202"), s("O'Brien"), s("ob"), s("ob")},
        {5, s("210"), s("应付工资"), s("yfgz"), s("yw")},
        {6, s("3001"), s("5%折扣*"), s("5zk"), s("5rr")},
    };
    jetdb::AdoFilter filter;
    QString error;
    QVERIFY2(filter.parse(BuildSearchFilter(columns[0], columns[1], columns[2], columns[3], text), &error),
             qPrintable(error));
    QVERIFY2(filter.bind(names, &error), qPrintable(error));
    QStringList found;
    for (const QVariantList& row : rows)
      if (filter.matches(row)) found << row.front().toString();
    QCOMPARE(found.join(u' '), ids);
  }

  void codeLevel_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::newRow("4 characters") << s("4333") << s("1001") << 1;
    QTest::newRow("7 characters") << s("4333") << s("1001001") << 2;
    QTest::newRow("10 characters") << s("4333") << s("1001001001") << 3;
    QTest::newRow("13 characters") << s("4333") << s("1001001001001") << 4;
    QTest::newRow("6 characters") << s("4333") << s("100101") << 0;
    QTest::newRow("longer than the rule") << s("4333") << s("10010010010011") << 0;
    QTest::newRow("empty code") << s("4333") << QString() << 0;
    QTest::newRow("blank code") << s("4333") << s("   ") << 0;
    QTest::newRow("code trimmed") << s("4333") << s(" 1001 ") << 1;
    QTest::newRow("empty rule") << QString() << s("1001") << 0;
    QTest::newRow("rule trimmed") << s(" 42 ") << s("100101") << 2;
    QTest::newRow("rule 422") << s("422") << s("100101") << 2;
    QTest::newRow("eight levels") << s("42222222") << s("100101010101010101") << 8;
  }
  void codeLevel() {
    QFETCH(QString, rule);
    QFETCH(QString, code);
    QFETCH(int, level);
    QCOMPARE(CodeLevel(rule, code), level);
  }

  void childCodeLength_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("length");
    QTest::newRow("level 1") << s("4333") << 1 << 7;
    QTest::newRow("level 2") << s("4333") << 2 << 10;
    QTest::newRow("level 3") << s("4333") << 3 << 13;
    QTest::newRow("last level") << s("4333") << 4 << 0;
    QTest::newRow("beyond the rule") << s("4333") << 9 << 0;
    QTest::newRow("level 0") << s("4333") << 0 << 0;
    QTest::newRow("negative level") << s("4333") << -1 << 0;
    QTest::newRow("empty rule") << QString() << 1 << 0;
    QTest::newRow("blank rule") << s("  ") << 1 << 0;
    QTest::newRow("rule trimmed") << s(" 42 ") << 1 << 6;
  }
  void childCodeLength() {
    QFETCH(QString, rule);
    QFETCH(int, level);
    QFETCH(int, length);
    QCOMPARE(ChildCodeLength(rule, level), length);
  }

  void previousPeriod_data() {
    QTest::addColumn<QList<int>>("floor");
    QTest::addColumn<QList<int>>("period");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("january") << QList<int>{2000, 1} << QList<int>{2024, 1} << false << QList<int>{2023, 12};
    QTest::newRow("mid-year") << QList<int>{2000, 1} << QList<int>{2024, 7} << false << QList<int>{2024, 6};
    QTest::newRow("december") << QList<int>{2000, 1} << QList<int>{2024, 12} << false << QList<int>{2024, 11};
    QTest::newRow("month 0 as january")
        << QList<int>{2000, 1} << QList<int>{2024, 0} << false << QList<int>{2023, 12};
    QTest::newRow("clamped at the floor")
        << QList<int>{2024, 1} << QList<int>{2024, 1} << true << QList<int>{2024, 1};
    QTest::newRow("floor without clamp")
        << QList<int>{2024, 1} << QList<int>{2024, 1} << false << QList<int>{2023, 12};
    QTest::newRow("clamp not reached")
        << QList<int>{2024, 1} << QList<int>{2024, 3} << true << QList<int>{2024, 2};
    QTest::newRow("clamp lands on the floor")
        << QList<int>{2024, 2} << QList<int>{2024, 3} << true << QList<int>{2024, 2};
    QTest::newRow("clamp in the year before")
        << QList<int>{2023, 12} << QList<int>{2024, 1} << true << QList<int>{2023, 12};
    QTest::newRow("period before the floor")
        << QList<int>{2024, 6} << QList<int>{2023, 3} << true << QList<int>{2024, 6};
  }
  void previousPeriod() {
    QFETCH(QList<int>, floor);
    QFETCH(QList<int>, period);
    QFETCH(bool, clamp);
    QFETCH(QList<int>, expected);
    int year = -1, month = -1;
    PreviousPeriod(floor[0], floor[1], period[0], period[1], year, month, clamp);
    QCOMPARE((QList<int>{year, month}), expected);
  }

  void comparePeriods_data() {
    QTest::addColumn<QList<int>>("periods");  // year1, month1, year2, month2
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("difference");
    QTest::newRow("across a year end") << QList<int>{2023, 11, 2024, 2} << 1 << 3;
    QTest::newRow("reversed") << QList<int>{2024, 2, 2023, 11} << -1 << -3;
    QTest::newRow("equal") << QList<int>{2024, 5, 2024, 5} << 0 << 0;
    QTest::newRow("same year") << QList<int>{2024, 1, 2024, 12} << 1 << 11;
    QTest::newRow("year wins over month") << QList<int>{2023, 12, 2024, 1} << 1 << 1;
    QTest::newRow("later year, earlier month") << QList<int>{2025, 1, 2024, 12} << -1 << -1;
    QTest::newRow("years apart") << QList<int>{2020, 6, 2024, 6} << 1 << 48;
  }
  void comparePeriods() {
    QFETCH(QList<int>, periods);
    QFETCH(int, order);
    QFETCH(int, difference);
    QCOMPARE(ComparePeriods(periods[0], periods[1], periods[2], periods[3], false), order);
    QCOMPARE(ComparePeriods(periods[0], periods[1], periods[2], periods[3], true), difference);
  }

  void spanStart_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("startYear");
    QTest::addColumn<int>("startMonth");
    QTest::newRow("6 from may") << 2024 << 5 << 6 << 2023 << 12;
    QTest::newRow("5 from may") << 2024 << 5 << 5 << 2024 << 1;
    QTest::newRow("1 from may") << 2024 << 5 << 1 << 2024 << 5;
    QTest::newRow("12 from may") << 2024 << 5 << 12 << 2023 << 6;
    QTest::newRow("13 from may") << 2024 << 5 << 13 << 2023 << 5;
    QTest::newRow("17 from may") << 2024 << 5 << 17 << 2023 << 1;
    QTest::newRow("18 from may") << 2024 << 5 << 18 << 2022 << 12;
    QTest::newRow("24 from may") << 2024 << 5 << 24 << 2022 << 6;
    QTest::newRow("24 from december") << 2024 << 12 << 24 << 2023 << 1;
    QTest::newRow("12 from december") << 2024 << 12 << 12 << 2024 << 1;
    QTest::newRow("13 from december") << 2024 << 12 << 13 << 2023 << 12;
    QTest::newRow("2 from january") << 2024 << 1 << 2 << 2023 << 12;
    QTest::newRow("36 from march") << 2024 << 3 << 36 << 2021 << 4;
    QTest::newRow("0 from may is june") << 2024 << 5 << 0 << 2024 << 6;
    // A span of no months ends before it starts: the month after December is
    // the next year's January, never a month 13.
    QTest::newRow("0 from december") << 2024 << 12 << 0 << 2025 << 1;
  }
  void spanStart() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, months);
    QFETCH(int, startYear);
    QFETCH(int, startMonth);
    QCOMPARE(SpanStartYear(year, month, months, -1), startYear);
    QCOMPARE(SpanStartMonth(year, month, months, -1), startMonth);
    // Any other mode gives the period back.
    QCOMPARE(SpanStartYear(year, month, months, 0), year);
    QCOMPARE(SpanStartMonth(year, month, months, 1), month);
  }
};

QTEST_GUILESS_MAIN(TstKmUtils)
#include "tst_kmutils.moc"
