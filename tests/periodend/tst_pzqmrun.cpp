// The period-end run without its window: the months of a range, the rights
// and password it needs, the set's refusals, next year's openings after a
// December against a table worked by hand (again on a second run, and over a
// three-year range), and a month that is interrupted, which stays as it was.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <tuple>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "foundation/ZtCreateFiles.h"
#include "periodend/NextYearOpening.h"
#include "periodend/PzQmRun.h"
#include "periodend/WaitingReports.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "platform/os/FileFaults.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/FormulaContext.h"
#include "reports/MyFuns_Calc.h"
#include "reports/ReportWorkbook.h"
#include "tests/periodend/PeriodEndSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QString fixturePath(const QString& name) {
  return QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/periodend/") + name;
}

// The statements of a fixture file: comment lines dropped, split at ";".
QStringList fixtureStatements(const QString& name) {
  QFile f(fixturePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().startsWith(QLatin1String("--"))) text += line + QLatin1Char('\n');
  QStringList statements;
  for (const QString& st : text.split(QLatin1Char(';')))
    if (!st.trimmed().isEmpty()) statements << st.trimmed();
  return statements;
}

// The data rows of an expected CSV (comment lines and the header dropped).
QStringList expectedRows(const QString& name) {
  QFile f(fixturePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(missing)")};
  QStringList rows;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) rows << line.trimmed();
  rows.removeFirst();
  return rows;
}

QString numberText(double v) { return QString::number(v, 'f', 4).remove(QRegularExpression("\\.?0+$")); }

// The rows of a statement, columns joined by ",".
QStringList rowsOf(const QString& db, const QString& sql) {
  QStringList rows;
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, {}, {}, {}, {}, true)) return {QStringLiteral("(failed)")};
  for (q->first(); !q->eof(); q->next()) {
    QStringList cells;
    for (int i = 0; i < q->fieldCount(); ++i) {
      const jetdb::Field f = q->field(i);
      cells << (f.value().typeId() == QMetaType::Double ? numberText(f.asFloat()) : f.asString());
    }
    rows << cells.join(QLatin1Char(','));
  }
  CloseQuery(q, true);
  return rows;
}

QStringList openingsOf(const QString& db, int year) {
  return rowsOf(db, QStringLiteral("select [year],[month],kjdm,fzdm1,kjsx,fzsx,ncJE,JE,ncSL,SL from yeGL "
                                   "where [year]=%1 order by kjdm,fzdm1")
                        .arg(year));
}

QStringList linesOf(const QString& db, int year, int month) {
  return rowsOf(db,
                QStringLiteral("select pzh,pzh2,XhinPzh,kjdm,jfJE,dfJE,iif(IsAuto=True,'auto','') from pzGL "
                               "where [year]=%1 and [month]=%2 order by pzh,XhinPzh,id")
                    .arg(year)
                    .arg(month));
}

PeriodEndContext setOf(const QString& db) {
  DbQuery q;
  PeriodEndContext pe;
  if (!OpenQuery(q, SystemDbFile, s("select * from ztGL where dbname=") + SqlQuoted(db))) return pe;
  pe = PeriodEndSetFromRow(*q, nullptr, nullptr);
  CloseQuery(q, true);
  return pe;
}

// A stand-in for the month's automatic vouchers, written as the generation
// writes them: the month's old automatic lines deleted, then one voucher
// after the last manual one, all through the run's connection.
bool writeAutoVoucher(PeriodEndContext& pe, double amount, const char* debit = "1001",
                      const char* credit = "1002") {
  const QString ym = QStringLiteral("([year]=%1) and ([month]=%2)").arg(pe.year).arg(pe.month);
  pe.db->execute(QStringLiteral("delete * from pzGL where (IsAuto = True) and ") + ym);
  jetdb::Dataset last;
  last.setConnection(pe.db);
  last.setSql(QStringLiteral("select max(pzh) as m from pzGL where (IsAuto = False) and ") + ym);
  last.open();
  const int n = int(last.fieldByName(QStringLiteral("m")).asInteger()) + 1;
  for (const auto& [k, code, jf, df] :
       {std::tuple{1, debit, amount, 0.0}, std::tuple{2, credit, 0.0, amount}})
    pe.db->execute(
        QStringLiteral("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                       "VALUES (%1,%2,28,%3,%4,'自动','%5',%6,%7,True)")
            .arg(pe.year)
            .arg(pe.month)
            .arg(n)
            .arg(k)
            .arg(QString::fromLatin1(code))
            .arg(jf)
            .arg(df));
  return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every file of the report folder, hidden ones too.
QStringList reportFolderFiles() {
  return QDir(ReportDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The texts of every sheet's used cells.
QStringList workbookTexts(const QString& path) {
  sheets::Workbook book;
  if (!book.open(path)) return {QStringLiteral("(unreadable)")};
  QStringList texts;
  for (int i = 0; i < book.sheetCount(); ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    const sheets::CellRange used = ws->usedRange();
    for (int r = used.top; r <= used.bottom; ++r)
      for (int c = used.left; c <= used.right; ++c) texts << ws->valueText(r, c);
  }
  return texts;
}

// In a child process: December 2026 of the set run whole, renumbering
// asked. args: the installation folder, the set's database.
int runDecember(const QStringList& args) {
  DataRoot = args.value(0) + QLatin1Char('/');
  SysDataDir = DataRoot + QStringLiteral("sysdata/");
  ReportDir = DataRoot + s("报表/");
  OperatorName = s("张会计");
  PeriodEndOptions options;
  options.renumber = true;
  PeriodEndRun run(setOf(args.value(1)), {2026, 12, 2026, 12, false}, options, {});
  run.generate = [](PeriodEndContext& pe) { return writeAutoVoucher(pe, 77); };
  return run.Open() && run.ProcessPeriodEndMonth(2026, 12) ? 0 : 1;
}

// The amounts of a statement sheet by label (blanks in front dropped) and
// amount column: label|header → value. An amount column reads its labels
// from the nearest column to its left that is neither an amount nor 行次.
QMap<QString, double> StatementAmounts(const sheets::Worksheet* ws) {
  static const QStringList amounts = {s("期末余额"), s("年初余额"), s("本年累计金额"), s("本月金额")};
  QMap<QString, double> out;
  if (!ws) return out;
  const sheets::CellRange used = ws->usedRange();
  for (int a = 1; a <= used.right; ++a) {
    const QString header = ws->valueText(4, a);
    if (!amounts.contains(header)) continue;
    int l = a - 1;
    while (l > 0 && (amounts.contains(ws->valueText(4, l)) || ws->valueText(4, l) == s("行次"))) --l;
    for (int r = 5; l > 0 && r <= used.bottom; ++r) {
      QString label = ws->valueText(r, l);
      while (label.startsWith(QChar(0x3000))) label.remove(0, 1);
      if (!label.isEmpty()) out[label + u'|' + header] = ws->value(r, a).toNumber();
    }
  }
  return out;
}

}  // namespace

class TstPzQmRun : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QStringList m_memo;

  PeriodEndSinks sinks() {
    PeriodEndSinks k;
    k.memo = [this](const QString& line) { m_memo << line; };
    return k;
  }

  // Runs the months of the range on the set with the given generation.
  bool run(const PeriodEndRange& range, const std::function<bool(PeriodEndContext&)>& generate = {},
           const std::function<void(const char*)>& fault = {}, PeriodEndOptions options = {}) {
    PeriodEndRun r(setOf(m_db), range, options, sinks());
    if (generate) r.generate = generate;
    r.fault = fault;
    if (!r.Open()) return false;
    bool all = true;
    for (const YearMonth& ym : PeriodEndMonths(range))
      all = r.ProcessPeriodEndMonth(ym.year, ym.month) && all;
    return all;
  }

 private Q_SLOTS:
  void init() {
    m_install = std::make_unique<InstallFixture>();
    QVERIFY(m_install->isValid());
    // With the small-enterprise report definition, as the wizard gives it.
    m_db = MakePeriodEndSet(*m_install);
    QVERIFY(!m_db.isEmpty());
    const QStringList fixture = fixtureStatements(QStringLiteral("trading2026.sql"));
    QVERIFY(fixture.size() > 10);
    QVERIFY(ExecSqlBatch(m_db, fixture, {}, s("fixture failed")));
    m_memo.clear();
    OperatorName = s("张会计");
    OperatorPassword.clear();
    OperatorRights.clear();
  }
  void cleanup() { m_install.reset(); }

  void months_data() {
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("y2");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QString>("months");
    QTest::newRow("one month") << 2024 << 3 << 2024 << 3 << "2024.3";
    QTest::newRow("within a year") << 2024 << 10 << 2024 << 12 << "2024.10 2024.11 2024.12";
    QTest::newRow("December to February") << 2023 << 12 << 2024 << 2 << "2023.12 2024.1 2024.2";
    QTest::newRow("end before start") << 2024 << 3 << 2024 << 2 << "";
  }
  void months() {
    QFETCH(int, y1);
    QFETCH(int, m1);
    QFETCH(int, y2);
    QFETCH(int, m2);
    QStringList got;
    for (const YearMonth& ym : PeriodEndMonths({y1, m1, y2, m2, true}))
      got << QStringLiteral("%1.%2").arg(ym.year).arg(ym.month);
    QTEST(got.join(QLatin1Char(' ')), "months");
    // A range over three years spans every month between.
    QCOMPARE(PeriodEndMonths({2021, 1, 2024, 12, true}).size(), 48);
  }

  void rightsAndPassword_data() {
    QTest::addColumn<int>("jzYear");
    QTest::addColumn<int>("jzMonth");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("m1");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("password");
    QTest::newRow("the bookkeeping month") << 2024 << 3 << 2024 << 3 << QList<int>{66} << false;
    QTest::newRow("one month back") << 2024 << 3 << 2024 << 2 << QList<int>{67} << false;
    QTest::newRow("two months back, same year") << 2024 << 3 << 2024 << 1 << QList<int>{68, 67} << false;
    QTest::newRow("a later month") << 2024 << 3 << 2024 << 5 << QList<int>{66} << false;
    QTest::newRow("March: July of last year, no password")
        << 2025 << 3 << 2024 << 7 << QList<int>{68, 67} << false;
    QTest::newRow("March: May of last year asks") << 2025 << 3 << 2024 << 5 << QList<int>{68, 67} << true;
    QTest::newRow("August: July of last year asks") << 2025 << 8 << 2024 << 7 << QList<int>{68, 67} << true;
    QTest::newRow("August: December of last year asks")
        << 2025 << 8 << 2024 << 12 << QList<int>{68, 67} << true;
    QTest::newRow("a start this year never asks") << 2025 << 8 << 2025 << 1 << QList<int>{68, 67} << false;
    QTest::newRow("January: December one month back not asked")
        << 2025 << 1 << 2024 << 12 << QList<int>{67} << false;
  }
  void rightsAndPassword() {
    QFETCH(int, jzYear);
    QFETCH(int, jzMonth);
    QFETCH(int, y1);
    QFETCH(int, m1);
    QTEST(PeriodEndRightItems(jzYear, jzMonth, y1, m1), "rights");
    QTEST(PeriodEndAsksPassword(jzYear, jzMonth, y1, m1), "password");
  }

  // The set's refusals; the bookkeeping month is December 2026, the start
  // January 2026.
  void rangeChecks_data() {
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("y2");
    QTest::addColumn<int>("m2");
    QTest::addColumn<QString>("line");  // the memo line that tells; empty: accepted
    QTest::newRow("the bookkeeping month") << 2026 << 12 << 2026 << 12 << QString();
    QTest::newRow("over three years") << 2022 << 1 << 2026 << 1 << s("　　一次性处理最多不能超过 3 年！");
    QTest::newRow("end before start")
        << 2026 << 5 << 2026 << 4 << s("　　你所输入的终止年月不能早于起始年月！");
    QTest::newRow("before the start month")
        << 2025 << 12 << 2026 << 1 << s("　　你所输入的年月(指开始年月)不能早于该账套的启用年月！");
    QTest::newRow("after the bookkeeping month")
        << 2027 << 1 << 2027 << 1 << s("　　输入的年月(指开始年月)不能晚于本账套的记账年月，即：2026年12月");
    QTest::newRow("from a closed month past the bookkeeping month") << 2026 << 11 << 2027 << 2 << QString();
  }
  void rangeChecks() {
    QFETCH(int, y1);
    QFETCH(int, m1);
    QFETCH(int, y2);
    QFETCH(int, m2);
    QFETCH(QString, line);
    ScriptedResponder r;
    const bool passed = CheckPeriodEndRange(setOf(m_db), 2026, 12, {y1, m1, y2, m2, true},
                                            [this](const QString& l) { m_memo << l; });
    QCOMPARE(passed, line.isEmpty());
    if (!line.isEmpty()) QVERIFY2(m_memo.contains(line), qPrintable(m_memo.join(QLatin1Char('\n'))));
    QVERIFY(r.shown().isEmpty());
  }

  // Asked masked, checked against the stored hash; an empty answer serves an
  // operator without a password.
  void passwordReentry_data() {
    QTest::addColumn<QString>("stored");  // the operator's password
    QTest::addColumn<QString>("answer");  // empty with cancel: cancelled
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("line");
    QTest::newRow("right") << s("abc") << s("ABC") << false << QString();
    QTest::newRow("wrong") << s("abc") << s("abd") << false << s("　△提示：要求确认的密码不符，没有处理！");
    QTest::newRow("the hash itself is no password")
        << s("abc") << QString() << false << s("　△提示：要求确认的密码不符，没有处理！");
    QTest::newRow("no password, empty answer") << QString() << QString() << false << QString();
    QTest::newRow("cancelled") << s("abc") << QString() << true << s("　△提示：本次没有处理！");
  }
  void passwordReentry() {
    QFETCH(QString, stored);
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(QString, line);
    OperatorPassword = stored.isEmpty() ? QString() : HashPassword(stored);
    if (QTest::currentDataTag() == QLatin1String("the hash itself is no password")) answer = OperatorPassword;
    ScriptedResponder r;
    if (cancel)
      r.answerCancel();
    else
      r.answerPassword(answer);
    // Bookkeeping month August 2027, July 2026 to process.
    const bool passed = CheckPeriodEndRange(setOf(m_db), 2027, 8, {2026, 7, 2026, 7, false},
                                            [this](const QString& l) { m_memo << l; });
    QCOMPARE(passed, line.isEmpty());
    QVERIFY(r.requests().size() >= 1);
    QCOMPARE(r.requests()[0].kind, PromptKind::Password);
    QCOMPARE(r.requests()[0].title, s("请再次确认！"));
    QVERIFY(r.requests()[0].value.isEmpty());
    if (!line.isEmpty()) QVERIFY2(m_memo.contains(line), qPrintable(m_memo.join(QLatin1Char('\n'))));
    const bool wrong = line.startsWith(s("　△提示：要求"));
    QCOMPARE(r.requests().size(), wrong ? 2 : 1);
    if (wrong) QCOMPARE(r.last(), s("密码不符，没有处理！"));
  }

  void nextYearOpening() {
    QVERIFY(run({2026, 12, 2026, 12, false}));
    const QStringList expected = expectedRows(QStringLiteral("next_year_opening.csv"));
    QCOMPARE(openingsOf(m_db, 2027), expected);
    // Every profit-and-loss account closed, and the openings balance.
    QCOMPARE(rowsOf(m_db, s("select sum(iif(b.fx=0,a.JE,-a.JE)) from yeGL a inner join kjkmGL b "
                            "on a.kjdm=b.dm where a.[year]=2027")),
             QStringList{QStringLiteral("0")});
    // A second run gives the same rows.
    QVERIFY(run({2026, 12, 2026, 12, false}));
    QCOMPARE(openingsOf(m_db, 2027), expected);
    QVERIFY2(!m_memo.contains(s("　▲错误：新一年度的数据没有生成。")),
             qPrintable(m_memo.join(QLatin1Char('\n'))));
  }

  // A set made from a template older than the December step's saved
  // queries gets them from today's template and opens its next year.
  void nextYearOpeningOfAnOlderSet() {
    {
      const QString path = DbFilePath(m_db);
      SelectDbPassword(path);
      const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
      for (const char* name : {"NC6", "NC6_1", "NC5", "NC4", "NC4_2", "NC4_1", "NC3", "NC2", "NC1", "yeGLy"})
        db->dropQuery(QLatin1String(name));
      QVERIFY(!db->hasQuery(s("NC6")));
    }
    QVERIFY(run({2026, 12, 2026, 12, false}));
    QVERIFY2(!m_memo.contains(s("　▲错误：新一年度的数据没有生成。")),
             qPrintable(m_memo.join(QLatin1Char('\n'))));
    QCOMPARE(openingsOf(m_db, 2027), expectedRows(QStringLiteral("next_year_opening.csv")));
  }

  // Without the bookkeeper's closing entries the month's generated vouchers
  // (the shipped definitions of system 51) close the year the same way:
  // every income and expense account at zero, the lines balanced, and the
  // same openings as the table worked by hand.
  void generatedClosing() {
    QVERIFY(ExecSql(m_db, s("DELETE * FROM pzGL WHERE [year]=2026 AND [month]=12 AND pzh IN (2,3)")));
    QVERIFY(run({2026, 12, 2026, 12, false}));
    QVERIFY2(!m_memo.join(QLatin1Char('\n')).contains(s("▲")), qPrintable(m_memo.join(QLatin1Char('\n'))));
    QCOMPARE(rowsOf(m_db, s("select count(*) from (select distinct kjdm from pzGL where [year]=2026 and "
                            "left(kjdm,1)='5')")),
             QStringList{QStringLiteral("3")});
    QCOMPARE(rowsOf(m_db, s("select kjdm from pzGL where [year]=2026 and left(kjdm,1)='5' group by kjdm "
                            "having round(sum(jfJE)-sum(dfJE),2)<>0")),
             QStringList());
    QCOMPARE(rowsOf(m_db, s("select round(sum(jfJE)-sum(dfJE),2) from pzGL where [year]=2026")),
             QStringList{QStringLiteral("0")});
    QVERIFY(QueryRecordCount(m_db, s("select * from pzGL where [year]=2026 and [month]=12 and IsAuto=True")) >
            0);
    QCOMPARE(openingsOf(m_db, 2027), expectedRows(QStringLiteral("next_year_opening.csv")));
  }

  // Three years in one range: each December opens the next year from the
  // openings the one before wrote.
  void threeYearRange() {
    QVERIFY(ExecSql(m_db, s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE) "
                            "VALUES (2027,5,3,1,1,'存现','1002',2,500,0)")));
    QVERIFY(ExecSql(m_db, s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,jfJE,dfJE) "
                            "VALUES (2027,5,3,1,2,'存现','1001',2,0,500)")));
    QVERIFY(run({2026, 12, 2028, 12, true}));
    QStringList expected = expectedRows(QStringLiteral("next_year_opening.csv"));
    for (QString& row : expected) row.replace(0, 4, QStringLiteral("2029"));
    expected[0] = QStringLiteral("2029,1,1001,0,2,0,2500,2500,0,0");
    expected[1] = QStringLiteral("2029,1,1002,0,2,0,150500,150500,0,0");
    QCOMPARE(openingsOf(m_db, 2029), expected);
    QCOMPARE(openingsOf(m_db, 2028).size(), expected.size());
  }

  // A failure anywhere in the month, or its commit not taking, leaves the
  // month as it was: its old automatic voucher, its numbers, next year's
  // openings.
  void interruptedMonth_data() {
    QTest::addColumn<QString>("point");  // where the run is interrupted
    QTest::newRow("in the automatic vouchers") << "generate";
    QTest::newRow("generation reports a failure") << "generate-false";
    QTest::newRow("before the commit") << "commit";
  }
  void interruptedMonth() {
    QFETCH(QString, point);
    // An automatic voucher of an earlier run, and a numbering gap.
    QVERIFY(ExecSql(m_db, s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                            "VALUES (2026,12,31,9,1,'旧的自动凭证','5001',1,0,True)")));
    QVERIFY(ExecSql(m_db, s("UPDATE pzGL SET pzh=5 WHERE [year]=2026 AND [month]=12 AND pzh=3")));
    const QStringList lines = linesOf(m_db, 2026, 12);
    const QStringList openings = openingsOf(m_db, 2027);
    // The month's workbook of an earlier run.
    const QString report = ReportDir + MonthReportFileName(setOf(m_db).setId, 2026, 12);
    const QByteArray earlier("the month's earlier report");
    QVERIFY(writeBytes(report, earlier));
    const QStringList files = reportFolderFiles();
    PeriodEndOptions options;
    options.renumber = true;
    const bool done = run(
        {2026, 12, 2026, 12, false},
        [&](PeriodEndContext& pe) {
          static_cast<void>(writeAutoVoucher(pe, 77));
          if (point == QLatin1String("generate")) throw jetdb::Error(s("磁盘已满"));
          return point != QLatin1String("generate-false");
        },
        [&](const char* at) {
          if (point == QLatin1String(at)) throw jetdb::Error(s("磁盘已满"));
        },
        options);
    QVERIFY(!done);
    // The earlier workbook stays; nothing with figures of the undone month is left.
    QCOMPARE(FileBytes(report), earlier);
    QCOMPARE(reportFolderFiles(), files);
    QCOMPARE(linesOf(m_db, 2026, 12), lines);
    QCOMPARE(openingsOf(m_db, 2027), openings);
    QVERIFY2(m_memo.contains(point == QLatin1String("generate-false")
                                 ? s("　△提示：本月的数据保持处理前的样子，没有改动。")
                                 : s("　▲错误：本月的处理没有完成，数据保持处理前的样子。")),
             qPrintable(m_memo.join(QLatin1Char('\n'))));
    // Run again without the fault: the month is written whole.
    m_memo.clear();
    QVERIFY(run(
        {2026, 12, 2026, 12, false}, [](PeriodEndContext& pe) { return writeAutoVoucher(pe, 77); }, {},
        options));
    QCOMPARE(linesOf(m_db, 2026, 12).filter(QStringLiteral(",auto")).size(), 2);
    QVERIFY(m_memo.contains(s("　☆2026年12月份的凭证号已经重排。")));
    QCOMPARE(openingsOf(m_db, 2027).size(), 6);
    QVERIFY(workbookTexts(report).contains(s("资产负债表")));
    QCOMPARE(reportFolderFiles(), files);
  }

  // A workbook that cannot be put in place after the commit (a folder of its
  // name stands there) is told, and the month is written but not closed;
  // nothing of it is left waiting.
  void workbookNotPutInPlace() {
    const QString report = ReportDir + MonthReportFileName(setOf(m_db).setId, 2026, 6);
    QVERIFY(QDir().mkpath(report));
    PeriodEndRun r(setOf(m_db), {2026, 6, 2026, 6, false}, {}, sinks());
    QVERIFY(r.Open());
    QVERIFY(!r.ProcessPeriodEndMonth(2026, 6));
    QVERIFY(r.monthWritten());
    const QString memo = m_memo.join(QLatin1Char('\n'));
    QVERIFY2(m_memo.contains(s("　▲错误：报表文件[") + report + s("]没有写成，本月原有的报表保持不变。")),
             qPrintable(memo));
    QCOMPARE(m_memo.last(), s("　▲错误：2026年6月的处理有错误(见上面的提示)，本月没有处理完毕。"));
    QVERIFY(QFileInfo(report).isDir());
    QCOMPARE(reportFolderFiles(), QStringList());
  }

  // A full disk is named as one, in the user's words: SQLite's while the
  // month is written (nothing of the month kept), the file system's when the
  // month's workbook is saved (the month written, not closed, the earlier
  // workbook kept), never as a fault of the report definition.
  void fullDiskInTheMonth() {
    const QStringList lines = linesOf(m_db, 2026, 12);
    QVERIFY(!run({2026, 12, 2026, 12, false}, [](PeriodEndContext& pe) {
      // The file may grow no more: the next page SQLite needs is refused.
      sqlite3_exec(pe.db->handle(), "PRAGMA max_page_count=1", nullptr, nullptr, nullptr);
      for (int i = 0; i < 5000; ++i)
        pe.db->execute(
            QStringLiteral("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,IsAuto) "
                           "VALUES (2026,12,31,900,%1,'%2','5001',1,True)")
                .arg(i + 1)
                .arg(QString(100, u'满')));
      return true;
    }));
    const QString memo = m_memo.join(QLatin1Char('\n'));
    QVERIFY2(m_memo.contains(s("　▲错误：本月的处理没有完成，数据保持处理前的样子。")), qPrintable(memo));
    QVERIFY2(m_memo.contains(s("　　数据库或磁盘已满")), qPrintable(memo));
    QVERIFY2(!memo.contains(QStringLiteral("disk")), qPrintable(memo));
    QCOMPARE(linesOf(m_db, 2026, 12), lines);
  }
  void reportWorkbookOnAFullDisk() {
    const QString report = ReportDir + MonthReportFileName(setOf(m_db).setId, 2026, 6);
    QVERIFY(writeBytes(report, "earlier"));
    os::filefaults::fillDisk(ReportDir);
    PeriodEndRun r(setOf(m_db), {2026, 6, 2026, 6, false}, {}, sinks());
    QVERIFY(r.Open());
    const bool closed = r.ProcessPeriodEndMonth(2026, 6);
    os::filefaults::clear();
    QVERIFY(!closed);
    QVERIFY(r.monthWritten());
    const QString memo = m_memo.join(QLatin1Char('\n'));
    const int at =
        int(m_memo.indexOf(s("　▲错误：报表文件[") + report + s("]没有写成，本月原有的报表保持不变。")));
    QVERIFY2(at >= 0, qPrintable(memo));
    QCOMPARE(m_memo.value(at + 1), s("　　原因：无法在此文件夹中建立临时文件：") +
                                       QFileInfo(report).absolutePath() + s("：磁盘已满"));
    QVERIFY2(!memo.contains(s("报表设计")), qPrintable(memo));
    QCOMPARE(m_memo.last(), s("　▲错误：2026年6月的处理有错误(见上面的提示)，本月没有处理完毕。"));
    QCOMPARE(FileBytes(report), QByteArray("earlier"));
  }

  // A set without money accounts is told it cannot make its cash-flow
  // statement only when the month's workbook is filled; with no workbook
  // to fill (no definition, as a set of a system that ships no template, or
  // reports not made this time) there is no statement to miss.
  void noMoneyAccounts_data() {
    QTest::addColumn<bool>("definition");
    QTest::addColumn<bool>("noReports");
    QTest::addColumn<bool>("told");
    QTest::newRow("the workbook filled") << true << false << true;
    QTest::newRow("no report definition") << false << false << false;
    QTest::newRow("reports not made") << true << true << false;
  }
  void noMoneyAccounts() {
    QFETCH(bool, definition);
    QFETCH(bool, noReports);
    QFETCH(bool, told);
    QVERIFY(ExecSql(m_db, s("UPDATE kjkmGL SET hb=False")));
    if (!definition) QVERIFY(QFile::remove(SysDataDir + ReportDefinitionFileName(setOf(m_db).setId)));
    PeriodEndOptions options;
    options.noReports = noReports;
    static_cast<void>(run({2026, 6, 2026, 6, false}, {}, {}, options));
    const QString memo = m_memo.join(QLatin1Char('\n'));
    QCOMPARE(m_memo.contains(s("　　你没有选择货币性代码(即现金/银行存款等科目)")), told);
    QVERIFY2(!told || m_memo.contains(s("　▲错误：")), qPrintable(memo));
  }

  // What a killed run left waiting is settled when the set is next opened
  // for a period end: the workbook of a committed month goes in place, one
  // of a month that was not committed goes; while the set is open
  // elsewhere, both stay.
  void waitingWorkbookSettled_data() {
    QTest::addColumn<int>("token");   // in the waiting workbook's name
    QTest::addColumn<bool>("inUse");  // the set's database open elsewhere
    QTest::addColumn<QString>("shown");
    QTest::newRow("committed") << 4242 << false << "new";
    QTest::newRow("not committed") << 77 << false << "earlier";
    QTest::newRow("the set in use") << 4242 << true << "earlier";
  }
  void waitingWorkbookSettled() {
    QFETCH(int, token);
    QFETCH(bool, inUse);
    QFETCH(QString, shown);
    {
      auto db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
      QCOMPARE(sqlite3_exec(db->handle(), "PRAGMA user_version=4242", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    jetdb::Connection::closeIdle();
    const PeriodEndContext pe = setOf(m_db);
    const QString name = MonthReportFileName(pe.setId, 2026, 6);
    const QString waiting = QStringLiteral(".%1.%2.periodend").arg(name).arg(token);
    QVERIFY(writeBytes(ReportDir + name, "earlier"));
    QVERIFY(writeBytes(ReportDir + waiting, "new"));
    // Another set's waiting workbook is not this run's to settle.
    const QString other =
        QStringLiteral(".%1.4242.periodend").arg(MonthReportFileName(pe.setId + 10, 2026, 6));
    QVERIFY(writeBytes(ReportDir + other, "other"));
    jetdb::ConnectionPtr elsewhere;
    if (inUse) elsewhere = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
    {
      PeriodEndRun r(pe, {2026, 6, 2026, 6, false}, {}, sinks());
      QVERIFY(r.Open());
    }
    QCOMPARE(QString::fromLatin1(FileBytes(ReportDir + name)), shown);
    QCOMPARE(QFile::exists(ReportDir + waiting), inUse);
    QVERIFY(QFile::exists(ReportDir + other));
    QVERIFY(m_memo.isEmpty());
  }

  // A December step interrupted after deleting the old openings keeps them;
  // the rest of the month is written, but the month is not closed.
  void interruptedDecemberStep() {
    const QStringList openings = openingsOf(m_db, 2027);
    QVERIFY(!run(
        {2026, 12, 2026, 12, false}, [](PeriodEndContext& pe) { return writeAutoVoucher(pe, 5); },
        [](const char* at) {
          if (QLatin1String(at) == QLatin1String("december")) throw jetdb::Error(s("磁盘已满"));
        }));
    QCOMPARE(openingsOf(m_db, 2027), openings);
    QVERIFY(m_memo.contains(s("　▲错误：新一年度的数据没有生成。")));
    QCOMPARE(m_memo.last(), s("　▲错误：2026年12月的处理有错误(见上面的提示)，本月没有处理完毕。"));
    QCOMPARE(linesOf(m_db, 2026, 12).filter(QStringLiteral(",auto")).size(), 2);
  }

  // A definition set to pause is told once in a run, in its first month,
  // not again in every month of the range.
  void pausedDefinitionToldOnce_data() {
    QTest::addColumn<int>("from");  // of 2026, to December
    QTest::addColumn<QString>("line");
    QTest::newRow("one month") << 12 << s("　△提示：自动凭证 [停用的计提]本月没做(因设了暂停)");
    QTest::newRow("three months") << 10
                                  << s("　△提示：自动凭证 [停用的计提]本次处理的各月都没做(因设了暂停)");
  }
  void pausedDefinitionToldOnce() {
    QFETCH(int, from);
    QFETCH(QString, line);
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("INSERT INTO pzAutoMcGL2 (xh, bh, LB, zy0, iWhen) VALUES (99, 99, '0', '停用的计提', 3)"),
         s("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, zdy_jfje) VALUES (99, 1, '5603001', '10')"),
         s("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, zdy_dfje) VALUES (99, 2, '2231', '平衡数')")},
        {}, s("fixture failed")));
    PeriodEndOptions options;
    options.noReports = true;
    QVERIFY2(run({2026, from, 2026, 12, from != 12}, {}, {}, options),
             qPrintable(m_memo.join(QLatin1Char('\n'))));
    QCOMPARE(m_memo.filter(s("停用的计提")), QStringList{line});
    const qsizetype first = from == 12 ? 0 : m_memo.indexOf(QStringLiteral("----------2026年%1月").arg(from));
    QVERIFY(m_memo.indexOf(line) >= first);
    if (from != 12)
      QVERIFY(m_memo.indexOf(line) < m_memo.indexOf(QStringLiteral("----------2026年%1月").arg(from + 1)));
    QCOMPARE(QueryRecordCount(m_db, s("select * from pzGL where kjdm='2231'")), 0);
  }

  // The formulas of the month read through the run's connection: after the
  // generation wrote a line, the reopened caches see it, uncommitted.
  // The lines' statistics are made when missing and again each time the
  // lines have doubled since, not on every run.
  void lineStatistics() {
    auto db = jetdb::Connection::open(DbFilePath(m_db), AccountSetDbPassword());
    const auto lineCount = [&db] {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db->handle(), "SELECT count(*) FROM pzGL", -1, &st, nullptr);
      sqlite3_step(st);
      const qint64 n = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
      return n;
    };
    const qint64 lines = lineCount();
    QVERIFY(lines > 0);
    QVERIFY(RefreshLineStatistics(*db));
    QVERIFY(!RefreshLineStatistics(*db));
    // Copies of the year's lines into later years until there are twice as many.
    const auto copyLines = [&](int toYear) {
      QCOMPARE(
          sqlite3_exec(db->handle(),
                       QStringLiteral("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE) "
                                      "SELECT %1,[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE FROM pzGL "
                                      "WHERE [year]=2026")
                           .arg(toYear)
                           .toUtf8()
                           .constData(),
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
    };
    copyLines(2030);
    copyLines(2031);
    copyLines(2032);
    QVERIFY(lineCount() >= 2 * lines);
    QVERIFY(RefreshLineStatistics(*db));
    QVERIFY(!RefreshLineStatistics(*db));
    // Inside a transaction nothing is analysed.
    copyLines(2033);
    copyLines(2034);
    copyLines(2035);
    copyLines(2036);
    jetdb::Transaction tx(*db);
    QVERIFY(!RefreshLineStatistics(*db));
  }

  void formulasSeeTheMonthsLines() {
    QString before, after;
    QVERIFY(run({2026, 6, 2026, 6, false}, [&](PeriodEndContext& pe) {
      QString error;
      if (!EvaluateFormula(*pe.formulas, QStringLiteral("cw(5001,6)"), before, error)) return false;
      static_cast<void>(writeAutoVoucher(pe, 40, "5001", "3103"));
      pe.ReopenFormulaContext();
      return EvaluateFormula(*pe.formulas, QStringLiteral("cw(5001,6)"), after, error);
    }));
    QCOMPARE(before, QStringLiteral("50000"));
    QCOMPARE(after, QStringLiteral("49960"));
  }

  // The report step: the month's workbook filled from the set's definition
  // within the month; with no reports asked the old workbook goes.
  void monthReportWorkbook() {
    const PeriodEndContext pe = setOf(m_db);
    const QString definition = SysDataDir + ReportDefinitionFileName(pe.setId);
    QVERIFY(QFile::exists(definition));
    const QString month = ReportDir + MonthReportFileName(pe.setId, 2026, 6);
    QVERIFY(run({2026, 6, 2026, 6, false}));
    QVERIFY(QFile::exists(month));
    PeriodEndOptions none;
    none.noReports = true;
    QVERIFY(run({2026, 6, 2026, 6, false}, {}, {}, none));
    QVERIFY(!QFile::exists(month));
  }

  // A report cell that cannot be worked out is told in the memo; the books
  // of the month are closed all the same.
  void monthReportTellsFailedCells() {
    const PeriodEndContext pe = setOf(m_db);
    const QString definition = SysDataDir + ReportDefinitionFileName(pe.setId);
    {
      sheets::Workbook book;
      QVERIFY(book.open(definition));
      book.sheet(0)->setText(60, 1, s("?1÷2"));
      QVERIFY(book.saveAs(definition));
    }
    QVERIFY2(run({2026, 6, 2026, 6, false}), qPrintable(m_memo.join(QLatin1Char('\n'))));
    QVERIFY2(m_memo.contains(s("　▲错误：报表中有 1 个公式未能算出，")),
             qPrintable(m_memo.join(QLatin1Char('\n'))));
  }

  // The program's own carry-forward, January to June: June's report shows
  // each line's own income and expenses, not what was carried to 本年利润,
  // and the cash-flow statement ends on the balance sheet's money.
  void monthReportAfterOwnCarryForward() {
    QVERIFY2(run({2026, 1, 2026, 6, true}), qPrintable(m_memo.join(QLatin1Char('\n'))));
    QVERIFY(QueryRecordCount(m_db, s("select * from pzGL where [month]=1 and kjdm='3103' and dfJE=50000")) >
            0);
    sheets::Workbook book;
    QVERIFY(book.open(ReportDir + MonthReportFileName(setOf(m_db).setId, 2026, 6)));
    const QMap<QString, double> pl = StatementAmounts(book.sheet(s("利润表")));
    const QMap<QString, double> cf = StatementAmounts(book.sheet(s("现金流量表")));
    const QMap<QString, double> bs = StatementAmounts(book.sheet(s("资产负债表")));
    const QList<std::tuple<QMap<QString, double>, const char*, double>> want = {
        {pl, "一、营业收入|本年累计金额", 50000},
        {pl, "一、营业收入|本月金额", 0},
        {pl, "减：营业成本|本年累计金额", 30000},
        {pl, "管理费用|本年累计金额", 2000},
        {pl, "管理费用|本月金额", 2000},
        {pl, "四、净利润（净亏损以“-”号填列）|本年累计金额", 18000},
        {pl, "四、净利润（净亏损以“-”号填列）|本月金额", -2000},
        {bs, "货币资金|期末余额", 153000},
        {cf, "五、期末现金余额|本年累计金额", 153000},
        {cf, "五、期末现金余额|本月金额", 153000},
        {cf, "销售产成品、商品、提供劳务收到的现金|本年累计金额", 50000},
    };
    for (const auto& [sheet, key, value] : want) {
      QVERIFY2(sheet.contains(s(key)), key);
      QVERIFY2(std::llround(sheet.value(s(key)) * 100) == std::llround(value * 100),
               qPrintable(s(key) + QStringLiteral(" = %1").arg(sheet.value(s(key)), 0, 'f', 2)));
    }
  }

  // The month's steps share one read of its balances, so each must see what
  // the carry-forwards before it wrote: the year-end carry-forward after the
  // monthly ones, the check of open income and expense (no ▲) and the
  // report's formulas, which show the carried accounts' balances. In June
  // 本年利润 gets its first line of the year. A second run deletes the
  // month's vouchers and writes the same again.
  void stepsSeeTheCarryForwards_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("balances");  // 5001, 3103, 3104005; a zero is left blank
    QTest::newRow("June") << 6 << "|18000|";
    QTest::newRow("December") << 12 << "||18000";
  }
  void stepsSeeTheCarryForwards() {
    QFETCH(int, month);
    QFETCH(QString, balances);
    // Without the bookkeeper's own closing entries.
    QVERIFY(ExecSql(m_db, s("DELETE * FROM pzGL WHERE [year]=2026 AND [month]=12 AND pzh IN (2,3)")));
    const PeriodEndContext pe = setOf(m_db);
    const QString definition = SysDataDir + ReportDefinitionFileName(pe.setId);
    const QStringList codes = {QStringLiteral("5001"), QStringLiteral("3103"), QStringLiteral("3104005")};
    {
      sheets::Workbook book;
      QVERIFY(book.open(definition));
      for (int i = 0; i < codes.size(); ++i)
        book.sheet(0)->setText(70 + i, 1, QStringLiteral("?cw(%1,6)").arg(codes[i]));
      QVERIFY(book.saveAs(definition));
    }
    QStringList firstLines;
    for (int round = 0; round < 2; ++round) {
      m_memo.clear();
      QVERIFY2(run({2026, month, 2026, month, false}), qPrintable(m_memo.join(QLatin1Char('\n'))));
      QVERIFY2(!m_memo.join(QLatin1Char('\n')).contains(s("▲")), qPrintable(m_memo.join(QLatin1Char('\n'))));
      sheets::Workbook book;
      QVERIFY(book.open(ReportDir + MonthReportFileName(pe.setId, 2026, month)));
      QStringList shown;
      for (int i = 0; i < codes.size(); ++i) shown << book.sheet(0)->valueText(70 + i, 1);
      QCOMPARE(shown.join(u'|'), balances);
      const QStringList lines = linesOf(m_db, 2026, month);
      if (round == 0) firstLines = lines;
      QCOMPARE(lines, firstLines);
    }
  }

  // Killed at every step of a December run (its commit, the report
  // workbook's writing), the set holds the month as it was or as the whole
  // run leaves it, never a part.
  void killedAnywhere() {
    QVERIFY(ExecSql(m_db, s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,jfJE,dfJE,IsAuto) "
                            "VALUES (2026,12,31,9,1,'旧的自动凭证','5001',1,0,True)")));
    QVERIFY(ExecSql(m_db, s("UPDATE pzGL SET pzh=5 WHERE [year]=2026 AND [month]=12 AND pzh=3")));
    jetdb::Connection::closeIdle();
    const QString file = jetdb::Connection::resolvePath(DbFilePath(m_db));
    const QByteArray pristine = FileBytes(file);
    QVERIFY(!pristine.isEmpty());
    const QString report = ReportDir + MonthReportFileName(setOf(m_db).setId, 2026, 12);
    const QByteArray earlier("the month's earlier report");
    const auto reset = [&] {
      jetdb::Connection::closeIdle();
      QFile::remove(file + QStringLiteral("-journal"));
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(f.write(pristine), pristine.size());
      f.close();
      QVERIFY(writeBytes(report, earlier));
    };
    const QStringList before = linesOf(m_db, 2026, 12) + openingsOf(m_db, 2027);
    reset();
    const ChildEnd whole = RunChild(QStringLiteral("december"), {m_install->dir(), m_db});
    QCOMPARE(whole.exitCode, 0);
    const QStringList after = linesOf(m_db, 2026, 12) + openingsOf(m_db, 2027);
    QVERIFY(after != before);
    const QStringList filled = workbookTexts(report);
    QVERIFY(filled.contains(s("资产负债表")));
    const QStringList files = reportFolderFiles();
    // One more run, copying the set's folder and the report folder at each
    // step: each copy is what a kill there would leave.
    const QStringList folders{QFileInfo(file).absolutePath(), ReportDir};
    const QStringList steps = CheckEveryStepFromCopies(
        QStringLiteral("december"), {m_install->dir(), m_db}, folders, 40, reset,
        [&](const ChildEnd&, const QString& where) {
          // What the next start does.
          RemoveInterruptedFileWrites();
          RecoverInterruptedWork();
          SettleInterruptedMonthReports();
          jetdb::Connection::closeIdle();
          const QStringList now = linesOf(m_db, 2026, 12) + openingsOf(m_db, 2027);
          QVERIFY2(now == before || now == after,
                   qPrintable(where + QLatin1Char('\n') + now.join(QLatin1Char('\n'))));
          // The workbook the books support: the earlier one, or the run's.
          if (now == before)
            QVERIFY2(FileBytes(report) == earlier, qPrintable(where));
          else
            QVERIFY2(workbookTexts(report) == filled, qPrintable(where));
          QVERIFY2(reportFolderFiles() == files,
                   qPrintable(where + QLatin1Char('\n') + reportFolderFiles().join(u' ')));
        });
    QVERIFY(!steps.isEmpty());
  }
};

int main(int argc, char** argv) {
  if (const int rc = RunIfChild(argc, argv, {{QStringLiteral("december"), &runDecember}}); rc >= 0) return rc;
  QApplication app(argc, argv);
  TstPzQmRun t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_pzqmrun.moc"
