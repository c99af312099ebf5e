// The shipped report workbooks: each is laid down by the build, every
// formula in it parses and names only accounts of its system's chart, a
// cash-flow statement's lines share out every account (so the lines add up
// to the change of the money accounts), and each template fills on a set of
// its system without a failed formula. On the January of a small trading
// company (system 51) the statements are those worked out by hand: the
// balance sheet balances at the start and the end of the month, the income
// statement nets an income booked on the expense side, its net profit is
// what the carry-forward moves into 本年利润, every line is the ledger's
// figure for its accounts, and a carry-forward (in either shape the period
// end writes it, by hand many to many, netted, or one voucher per account)
// changes none of them. A set started in March with January and February in
// its openings shows them in the year-to-date and quarter columns, and its
// cash-flow statement ends on the balance sheet's money in every column.
// Every statement sheet prints one page wide.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/sheets/Workbook.h"
#include "reports/FormulaContext.h"
#include "reports/MyFuns_Calc.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"
#include "tests/data/SeedCsv.h"
#include "tests/reports/TemplateSheets.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

using namespace templatesheets;

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

struct ChartRow {
  QString dm;
  bool leaf = false;
  bool money = false;
  QString sx;           // the account's kind, as the ledger rows carry it
  bool credit = false;  // a credit-side account
};

// The seed chart of a system.
QList<ChartRow> Chart(int system) {
  const seedcsv::Table t =
      seedcsv::parseCsv(readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/kjkm/%1.csv").arg(system)));
  QList<ChartRow> out;
  const qsizetype dm = t.header.indexOf(QStringLiteral("dm")), mj = t.header.indexOf(QStringLiteral("mj")),
                  hb = t.header.indexOf(QStringLiteral("hb")), sx = t.header.indexOf(QStringLiteral("sx")),
                  fx = t.header.indexOf(QStringLiteral("fx"));
  for (const QStringList& r : t.rows)
    out.append({r[dm], r[mj] == QLatin1String("1"), r[hb] == QLatin1String("1"), r[sx],
                r[fx] == QLatin1String("1")});
  return out;
}

// The folder of the installation a shipped workbook lies in.
QString Folder(const QString& file) { return file.startsWith(s("快捷表_")) ? s("快捷报表") : s("sysdata"); }

// The account codes a formula names: in the account, flow, net movement and
// name functions.
QStringList NamedCodes(const QString& formula) {
  QStringList codes;
  const QString f = NormalizeFormula(formula);
  for (const FormulaCall& c : ScanFormulaCalls(f)) {
    const QString call = f.mid(c.start, c.length);
    const qsizetype open = call.indexOf(QLatin1Char('('));
    if (open < 0) continue;
    const QString name = call.left(open).toUpper();
    const QStringList args = call.mid(open + 1).chopped(1).split(QLatin1Char(','));
    if (name == QLatin1String("CW") || name == QLatin1String("KM")) {
      for (const QString& code : args.value(0).split(s("或"))) codes << code;
    } else if (name.endsWith(s("科目流动"))) {
      codes << args.value(0) << args.value(1);
    } else if (name.endsWith(s("损益净额"))) {
      codes << args.value(0).split(s("或")) << args.value(1);
    } else if (name.endsWith(s("现金流入")) || name.endsWith(s("现金流出"))) {
      codes << args;
    }
  }
  codes.removeAll(QString());
  return codes;
}

// Where the lines of a statement sheet lie: line number → row, and the
// columns of each amount header on the side of that line.
class StatementSheet {
 public:
  explicit StatementSheet(sheets::Worksheet* ws) : m_ws(ws) {}
  // The value of the line's amount column; NaN when the line or column is missing.
  double value(const QString& line, const QString& column) const {
    const sheets::CellRange used = m_ws->usedRange();
    for (int c = 1; c <= used.right; ++c) {
      if (m_ws->valueText(4, c) != s("行次")) continue;
      for (int r = 5; r <= used.bottom; ++r) {
        if (m_ws->valueText(r, c) != line) continue;
        for (int a = c + 1; a <= used.right && m_ws->valueText(4, a) != s("行次"); ++a)
          if (m_ws->valueText(4, a) == column) return m_ws->value(r, a).toNumber();
      }
    }
    return std::nan("");
  }
  // Every line's amounts: line|column → value.
  QMap<QString, double> all() const {
    QMap<QString, double> out;
    const sheets::CellRange used = m_ws->usedRange();
    for (int c = 1; c <= used.right; ++c) {
      if (m_ws->valueText(4, c) != s("行次")) continue;
      for (int r = 5; r <= used.bottom; ++r) {
        const QString line = m_ws->valueText(r, c);
        if (line.isEmpty()) continue;
        for (int a = c + 1; a <= used.right && m_ws->valueText(4, a) != s("行次"); ++a)
          out[line + u'|' + m_ws->valueText(4, a)] = m_ws->value(r, a).toNumber();
      }
    }
    return out;
  }

 private:
  sheets::Worksheet* m_ws;
};

// Shares out the movement of the money accounts as the cash-flow functions
// do: every non-money leaf is matched by exactly one counter-account entry
// of exactly one line.
QStringList SharingFaults(const TemplateStatement& st, const QList<ChartRow>& chart, const QString& kind) {
  QList<QStringList> lines;
  static const QRegularExpression call(QStringLiteral("(CI|CO)\\(([^)]*)\\)"));
  for (const TemplateLine& l : st.lines) {
    QStringList entries;
    for (auto it = call.globalMatch(l.figure); it.hasNext();) {
      const auto m = it.next();
      if (m.captured(1) == kind) entries << m.captured(2).split(QLatin1Char(','));
    }
    lines << entries;
  }
  QStringList faults;
  for (const ChartRow& a : chart) {
    if (!a.leaf || a.money) continue;
    int hits = 0;
    for (const QStringList& entries : lines)
      for (const QString& e : entries)
        if (a.dm.startsWith(e.trimmed())) ++hits;
    if (hits != 1) faults << QStringLiteral("%1 %2×").arg(a.dm).arg(hits);
  }
  return faults;
}

QString ZdEntry(int system) {
  const seedcsv::Table t =
      seedcsv::parseCsv(readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/data/seed/zdGL0.csv")));
  for (const QStringList& r : t.rows)
    if (r[0].toInt() == system) return r[4];  // kjgs
  return {};
}

// A set of the system, made as the wizard makes it, with its report template.
QString MakeSystemSet(const QString& name, int system) {
  NewAccountSet input = SeedSetInput(name, ZdEntry(system));
  input.zdbh = system;
  input.zdLX = system == 41 ? 1 : 0;
  input.systemEntry = QString::number(system);
  input.templateFile = QStringLiteral("bbdy_zd%1.xlsx").arg(system);
  const CreateResult r = CreateAccountSet(input);
  return r.outcome == CreateOutcome::Created ? r.dbname : QString();
}

FormulaSettings Month(const QString& db, int year, int month) {
  FormulaSettings st;
  st.dbName = db;
  st.year = year;
  st.month = month;
  st.rangeTo = month;
  st.beginYear = 2026;
  st.beginMonth = 1;
  st.unitName = s("澄川市第一商贸有限公司");
  return st;
}

// Whether the set of the database keeps the government rules (ztGL.zdLX 1).
bool GovernmentSet(const QString& db) {
  DbQuery q;
  if (!OpenQuery(q, SystemDbFile, QStringLiteral("select zdLX from ztGL where dbname=") + SqlQuoted(db)))
    return false;
  const bool government = !q->isEmpty() && q->field(0).asInteger() == 1;
  CloseQuery(q, true);
  return government;
}

// Fills a workbook of the installation for the set and month (of a set
// that started in beginMonth of 2026), as the program does: with the
// government rules where the set keeps them.
ReportFillResult Fill(const QString& db, int year, int month, const QString& source, const QString& target,
                      int beginMonth = 1) {
  FormulaContext ctx;
  FormulaSettings st = Month(db, year, month);
  st.beginMonth = beginMonth;
  st.government = GovernmentSet(db);
  ctx.SetContext(st);
  ctx.OpenCwCache();
  ctx.OpenAuxItemCache();
  ctx.OpenCashFlowCache();
  return FillReportWorkbook(ctx, source, target, ReportSheets::All);
}

// Runs a fixture on the set, each account code quoted in it ('5001')
// replaced as codes says.
bool RunFixture(const QString& db, const QString& file, const QMap<QString, QString>& codes = {}) {
  QList<SourceStep> steps;
  QString error;
  if (!ParseSqlSource(readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/accountsets/") + file),
                      &steps, &error))
    return false;
  QStringList statements;
  for (const SourceStep& st : steps) {
    if (st.kind != SourceStep::Statement) continue;
    QString sql = st.sql;
    for (auto it = codes.begin(); it != codes.end(); ++it)
      sql.replace(u'\'' + it.key() + u'\'', u'\'' + it.value() + u'\'');
    statements << sql;
  }
  return ExecSqlBatch(db, statements, {}, s("fixture failed"));
}

// The trading company's accounts on the general enterprise chart (the fine
// becomes a loss booked to 营业外支出—非常损失, for which that chart has no fine).
const QMap<QString, QString> kEnterpriseCodes = {
    {QStringLiteral("5001"), QStringLiteral("6001")},
    {QStringLiteral("5401"), QStringLiteral("6401")},
    {QStringLiteral("5403008"), QStringLiteral("6403008")},
    {QStringLiteral("5602005"), QStringLiteral("6602005")},
    {QStringLiteral("5603001"), QStringLiteral("6603001")},
    {QStringLiteral("5603003"), QStringLiteral("6603003")},
    {QStringLiteral("5602002"), QStringLiteral("6602002")},
    {QStringLiteral("5601001"), QStringLiteral("6601001")},
    {QStringLiteral("5602003"), QStringLiteral("6602015")},
    {QStringLiteral("5711009"), QStringLiteral("6711005")},
    {QStringLiteral("3001"), QStringLiteral("4001")},
    {QStringLiteral("3104005"), QStringLiteral("4104006")},
};

// A set of the system made as the wizard makes it under the name set, with
// a fixture of tests/fixtures/accountsets/ run on it (its account codes
// mapped as codes says); without a fixture, the set as made.
struct FixtureMonth {
  QString set;
  int system = 0;
  QString fixture = {};
  QMap<QString, QString> codes = {};
};

// The months worked out by hand: a small trading company's January on its
// own chart and on two others, a small association's and a public
// institution's.
const FixtureMonth kTrading51{s("商贸"), 51, s("trading51.sql"), {}};
const FixtureMonth kTrading55{s("商贸"),
                              55,
                              s("trading51.sql"),
                              {{s("2221001001"), s("2221001")},
                               {s("2221001007"), s("2221001")},
                               {s("3104005"), s("3104")},
                               {s("5403008"), s("5403")},
                               {s("5601001"), s("5601")},
                               {s("5602002"), s("5602")},
                               {s("5602003"), s("5602")},
                               {s("5602005"), s("5602")},
                               {s("5603001"), s("5603")},
                               {s("5603003"), s("5603")},
                               {s("5711009"), s("5711")}}};
const FixtureMonth kTrading1{s("商贸"), 1, s("trading51.sql"), kEnterpriseCodes};
const FixtureMonth kNonProfit6{s("协会"), 6, s("nonprofit6.sql"), {}};
// The same association on the 2026 non-profit chart, which keeps the old
// codes but no sub-accounts of 管理费用.
const FixtureMonth kNonProfit26{
    s("协会"), 26, s("nonprofit6.sql"), {{s("520110"), s("5201")}, {s("520115"), s("5201")}}};
// A township health centre's January on the primary-care chart.
const FixtureMonth kClinic22{s("卫生院"), 22, s("clinic22.sql"), {}};
// A primary school's January on the school chart.
const FixtureMonth kSchool28{s("学校"), 28, s("school28.sql"), {}};
// A farmers' cooperative's January on the 2023 cooperative chart.
const FixtureMonth kCoop32{s("合作社"), 32, s("coop32.sql"), {}};
// A village collective's January on the 2024 village chart.
const FixtureMonth kVillage72{s("村集体"), 72, s("village72.sql"), {}};
// A property developer's January on the 1993 real-estate chart.
const FixtureMonth kRealEstate10{s("房地产"), 10, s("realestate10.sql"), {}};
// A restaurant's January on the tourism and catering chart.
const FixtureMonth kRestaurant12{s("餐馆"), 12, s("restaurant12.sql"), {}};

// The month worked out by hand on the chart of a system (of those above
// that a test table names by its system).
const FixtureMonth& HandWorked(int system) {
  static const FixtureMonth* const months[] = {&kNonProfit6, &kNonProfit26, &kClinic22,     &kSchool28,
                                               &kCoop32,     &kVillage72,   &kRealEstate10, &kRestaurant12};
  for (const FixtureMonth* m : months)
    if (m->system == system) return *m;
  static const FixtureMonth none{};
  return none;
}
const FixtureMonth kUnit41{s("事业单位"), 41, s("unit41.sql"), {}};

// A fresh installation the program has started on, the messages it shows
// recorded, with the set of a fixture month.
class MonthOnInstallation {
 public:
  explicit MonthOnInstallation(const FixtureMonth& month) {
    if (!install.isValid()) return;
    StartOnInstallation(install);
    m_responder = std::make_unique<ScriptedResponder>();
    db = MakeSystemSet(month.set, month.system);
    if (!db.isEmpty() && !month.fixture.isEmpty() && !RunFixture(db, month.fixture, month.codes)) db.clear();
  }
  // The installation is laid down and the set made with its month.
  bool isValid() const { return !db.isEmpty(); }
  QString path(const QString& name) const { return install.path(name); }
  // The set's report definition.
  static QString definition() { return SysDataDir + ReportDefinitionFileName(1); }
  // Fills source into the installation's file name for the month (of a set
  // started in beginMonth of 2026) and opens the result into book when one
  // is given: what went wrong, empty when it filled without a failed
  // formula.
  QString fill(const QString& source, const QString& name, sheets::Workbook* book = nullptr, int year = 2026,
               int month = 1, int beginMonth = 1) {
    filled = Fill(db, year, month, source, path(name), beginMonth);
    if (!filled.filled()) return name + QStringLiteral(" not filled: ") + filled.error;
    if (filled.counts.failed) return name + QStringLiteral(": %1 failed formulas").arg(filled.counts.failed);
    if (book && !book->open(path(name))) return name + QStringLiteral(" does not open");
    return {};
  }
  // Every text shown or asked.
  QStringList shown() const { return m_responder ? m_responder->shown() : QStringList(); }

  InstallFixture install;
  QString db;
  ReportFillResult filled;  // the last fill's

 private:
  std::unique_ptr<ScriptedResponder> m_responder;
};

bool Cents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

// Voucher lines "voucher|account|debit|credit" (an item and the account's
// kind may follow: "|item|kind") written on the day of the month of 2026 in
// their order, as automatic lines or a user's.
bool InsertLines(const QString& db, int month, int day, const QStringList& lines, const QString& summary,
                 bool automatic) {
  if (lines.isEmpty()) return true;
  QStringList sql;
  int order = 0;
  for (const QString& line : lines) {
    const QStringList f = line.split(u'|');
    sql << QStringLiteral(
               "INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,IsAuto) "
               "VALUES (2026,%1,%2,%3,%4,'%5','%6',%7,%8,%9,%10,%11)")
               .arg(month)
               .arg(day)
               .arg(f[0])
               .arg(++order)
               .arg(summary, f[1], f.value(5, s("0")), f.value(4, s("0")), f[2], f[3],
                    automatic ? s("-1") : s("0"));
  }
  return ExecSqlBatch(db, sql, {}, s("voucher failed"));
}

// Posts voucher lines (as InsertLines) on the 28th of the month.
bool PostLines(const QString& db, int month, const QStringList& lines, const QString& summary) {
  return InsertLines(db, month, 28, lines, summary, false);
}

// The lines of a statement sheet as numbers: line|column → value.
QMap<QString, double> Lines(const QString& file, const QString& sheetName) {
  sheets::Workbook book;
  if (!book.open(file) || !book.sheet(sheetName)) return {};
  return StatementSheet(book.sheet(sheetName)).all();
}

// Where the lines differ from "line|column|value" figures worked out by hand.
QStringList LineFaults(const QMap<QString, double>& got, const QStringList& want, const QString& where) {
  QStringList faults;
  for (const QString& w : want) {
    const QStringList f = w.split(u'|');
    const QString key = f[0] + u'|' + f[1];
    if (!got.contains(key))
      faults << where + u' ' + key + QStringLiteral(" missing");
    else if (!Cents(got.value(key), f[2].toDouble()))
      faults << where + u' ' + key +
                    QStringLiteral(" got %1, not %2").arg(got.value(key), 0, 'f', 2).arg(f[2]);
  }
  return faults;
}

// One number from the set's database.
double Sum(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return std::nan("");
  const double v = q->isEmpty() ? 0 : q->field(0).asFloat();
  CloseQuery(q, true);
  return v;
}

// Where a filled workbook of forms without line numbers differs from an
// expected CSV of tests/fixtures/reports: each listed line as worked out,
// every other line empty or 0; sheets pairs a sheet with its statement. The
// CSV lists more than minListed lines, each sheet shows more than minAmounts.
QStringList LabelledFaults(sheets::Workbook& book, const QString& csv,
                           const QList<QPair<QString, QString>>& sheets, int minListed, int minAmounts) {
  const TemplateSource source = Sources();
  const seedcsv::Table expected =
      seedcsv::parseCsv(readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/reports/") + csv));
  QStringList faults;
  if (expected.rows.size() <= minListed) return {csv + QStringLiteral(" lists too few lines")};
  for (const auto& [sheetName, statement] : sheets) {
    if (!book.sheet(sheetName)) return {sheetName + QStringLiteral(" missing")};
    const QMap<QString, double> got =
        LabelledAmounts(book.sheet(sheetName), source.statements[statement].sides);
    if (got.size() <= minAmounts) faults << sheetName + QStringLiteral(" shows too few amounts");
    QMap<QString, double> want;
    for (const QStringList& e : expected.rows)
      if (e[0] == sheetName) want[e[1] + u'|' + e[2]] = e[3].toDouble();
    for (auto it = want.begin(); it != want.end(); ++it)
      if (!got.contains(it.key())) faults << it.key() + QStringLiteral(" missing");
    for (auto it = got.begin(); it != got.end(); ++it)
      if (!Cents(it.value(), want.value(it.key())))
        faults << it.key() + QStringLiteral(" got %1").arg(it.value(), 0, 'f', 2);
  }
  return faults;
}

// Where a balance sheet's two sides differ: the totals (the last numbered
// line of each side, found by label) in each of the columns ("header" or
// "header:kind"), which must be there and not 0.
QStringList UnbalancedColumns(sheets::Worksheet* ws, const TemplateStatement& st,
                              const QStringList& columns) {
  if (!ws) return {QStringLiteral("no sheet")};
  QString totals[2];
  for (const TemplateLine& l : st.lines)
    if (!l.number.isEmpty()) totals[l.side] = l.label.trimmed();
  for (QString& label : totals)
    while (label.startsWith(QChar(0x3000))) label.remove(0, 1);
  const QMap<QString, double> got = LabelledAmounts(ws, st.sides);
  QStringList faults;
  for (const QString& column : columns) {
    const QString header = column.section(u':', 0, 0).trimmed();
    const double left = got.value(totals[0] + u'|' + header, std::nan(""));
    const double right = got.value(totals[1] + u'|' + header, std::nan(""));
    if (std::isnan(left) || std::isnan(right))
      faults << totals[0] + u' ' + totals[1] + u' ' + header + QStringLiteral(" missing");
    else if (left == 0)
      faults << header + QStringLiteral(" totals 0");
    else if (!Cents(left, right))
      faults << header + QStringLiteral(" %1 against %2").arg(left, 0, 'f', 2).arg(right, 0, 'f', 2);
  }
  return faults;
}

// Carry-forward lines "voucher|account|debit|credit" booked on 31 January
// 2026 in their order, as the period end writes them.
bool BookCarryForward(const QString& db, const QString& zy, const QStringList& lines) {
  return InsertLines(db, 1, 31, lines, zy, true);
}

// With LEDGERLY_KEEP_FILLED naming a folder, a filled workbook is also copied
// there, for scripts/check_libreoffice.sh to open in another program.
void KeepFilled(const QString& path, const QString& name) {
  const QString folder = qEnvironmentVariable("LEDGERLY_KEEP_FILLED");
  if (folder.isEmpty()) return;
  QFile::remove(folder + u'/' + name);
  QFile::copy(path, folder + u'/' + name);
}

}  // namespace

class TstReportTemplates : public QObject {
  Q_OBJECT

  TemplateSource m_source = Sources();

 private Q_SLOTS:
  void sourcesRead() {
    QVERIFY(!m_source.workbooks.isEmpty());
    QStringList names;
    for (const TemplateWorkbook& wb : m_source.workbooks) names << wb.file;
    for (const char* f : {"bbdy_zd51.xlsx",
                          "bbdy_zd1.xlsx",
                          "bbdy_zd41.xlsx",
                          "bbdy_zd22.xlsx",
                          "bbdy_zd26.xlsx",
                          "bbdy_zd28.xlsx",
                          "快捷表_小企业准则_负债表.xlsx",
                          "快捷表_小企业准则_利润表_月报.xlsx",
                          "快捷表_小企业准则_利润表_季报.xlsx",
                          "快捷表_小企业准则_利润表_年报.xlsx",
                          "快捷表_小企业准则_流量表_月报.xlsx",
                          "快捷表_小企业准则_流量表_季报.xlsx",
                          "快捷表_小企业准则_流量表_年报.xlsx",
                          "快捷表_各级会计科目数据表.xlsx",
                          "快捷表_各账套通用测试表.xlsx",
                          "快捷表_（政府会计制度）支出明细账.xlsx",
                          "bbdy_zd10.xlsx",
                          "bbdy_zd12.xlsx",
                          "bbdy_zd29.xlsx",
                          "bbdy_zd32.xlsx",
                          "bbdy_zd39.xlsx",
                          "bbdy_zd72.xlsx"})
      QVERIFY2(names.contains(s(f)), f);
  }

  // What the build laid down: every formula parses, every account it names
  // is in the chart of its system.
  void formulasAndAccounts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("system");
    for (const TemplateWorkbook& wb : m_source.workbooks)
      QTest::newRow(qPrintable(wb.file)) << wb.file << wb.system;
  }
  void formulasAndAccounts() {
    QFETCH(QString, file);
    QFETCH(int, system);
    InstallFixture install;
    QVERIFY(install.isValid());
    sheets::Workbook book;
    QVERIFY2(book.open(install.path(Folder(file) + QLatin1Char('/') + file)), qPrintable(book.errorString()));
    QStringList codes;
    for (const ChartRow& a : system ? Chart(system) : QList<ChartRow>{}) codes << a.dm;
    int formulas = 0;
    for (int i = 0; i < book.sheetCount(); ++i) {
      sheets::Worksheet* ws = book.sheet(i);
      const sheets::CellRange used = ws->usedRange();
      for (int r = 1; r <= used.bottom; ++r)
        for (int c = 1; c <= used.right; ++c) {
          QString formula;
          if (!ReportCellFormula(ws->valueText(r, c), &formula)) continue;
          ++formulas;
          QString error;
          QVERIFY2(CheckFormulaSyntax(NormalizeFormula(formula), error), qPrintable(formula + u' ' + error));
          if (!system) continue;
          for (const QString& code : NamedCodes(formula))
            QVERIFY2(codes.contains(code), qPrintable(ws->name() + u' ' + code + u' ' + formula));
        }
    }
    QVERIFY(formulas > 0);
  }

  // Every statement sheet prints one page wide, as many pages tall as its
  // lines need.
  void statementsPrintOnePageWide() {
    InstallFixture install;
    QVERIFY(install.isValid());
    int sheetsSeen = 0;
    for (const TemplateWorkbook& wb : m_source.workbooks) {
      sheets::Workbook book;
      QVERIFY2(book.open(install.path(Folder(wb.file) + QLatin1Char('/') + wb.file)), qPrintable(wb.file));
      for (const TemplateSheetRef& ref : wb.sheets) {
        if (!m_source.statements.contains(ref.statement)) continue;
        QVERIFY2(book.sheet(ref.name), qPrintable(wb.file + u' ' + ref.name));
        const sheets::PageSetup page = book.sheet(ref.name)->pageSetup();
        QVERIFY2(page.fitToPage && page.fitToWidth == 1 && page.fitToHeight == 0,
                 qPrintable(wb.file + u' ' + ref.name));
        ++sheetsSeen;
      }
    }
    QVERIFY(sheetsSeen > 20);
  }

  void cashFlowSharesEveryAccount_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("system");
    for (const TemplateWorkbook& wb : m_source.workbooks)
      for (const TemplateSheetRef& ref : wb.sheets)
        if (m_source.statements.contains(ref.statement) && m_source.statements[ref.statement].lines.size() &&
            std::any_of(m_source.statements[ref.statement].lines.begin(),
                        m_source.statements[ref.statement].lines.end(),
                        [](const TemplateLine& l) { return l.figure.startsWith(QLatin1String("CI")); }))
          QTest::newRow(qPrintable(wb.file + u' ' + ref.statement)) << ref.statement << wb.system;
  }
  void cashFlowSharesEveryAccount() {
    QFETCH(QString, statement);
    QFETCH(int, system);
    const QList<ChartRow> chart = Chart(system);
    QCOMPARE(SharingFaults(m_source.statements[statement], chart, s("CI")), QStringList());
    QCOMPARE(SharingFaults(m_source.statements[statement], chart, s("CO")), QStringList());
  }

  // Each template: a new set of its system gets it as its report definition,
  // and it fills without a failed formula.
  void templatesFill_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("system");
    for (const TemplateWorkbook& wb : m_source.workbooks)
      if (wb.file.startsWith(QLatin1String("bbdy_zd")))
        QTest::newRow(qPrintable(wb.file)) << wb.file << wb.system;
  }
  void templatesFill() {
    QFETCH(QString, file);
    QFETCH(int, system);
    MonthOnInstallation m({s("模板"), system});
    QVERIFY(m.isValid());
    QVERIFY(QFileInfo::exists(m.definition()));
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx")), QString());
    QVERIFY(!m.filled.blank);
    QCOMPARE(m.shown(), QStringList());
  }

  // Each template's balance sheet balances at the start and the end of a
  // month in which every account of the chart holds an opening balance and
  // moves against the money, the month's incomes and expenses not carried
  // forward: an account left out of the sheet, or put on the wrong side,
  // shows as a difference. Accounts of the budget side (their own balanced
  // books) move only among themselves and reach no line.
  void balanceSheetBalances_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("columns");
    for (const TemplateWorkbook& wb : m_source.workbooks) {
      if (!wb.file.startsWith(QLatin1String("bbdy_zd"))) continue;
      for (const TemplateSheetRef& ref : wb.sheets)
        if (m_source.statements.value(ref.statement).title == s("资产负债表"))
          QTest::newRow(qPrintable(wb.file + u' ' + ref.name))
              << wb.system << ref.name << ref.statement << ref.columns;
    }
  }
  void balanceSheetBalances() {
    QFETCH(int, system);
    QFETCH(QString, sheet);
    QFETCH(QString, statement);
    QFETCH(QStringList, columns);
    // The budget side's accounts, by the first digits of their codes.
    static const QMap<int, QStringList> budgetSide = {{41, {s("6"), s("7"), s("8")}}};
    const QStringList budget = budgetSide.value(system);
    auto onBudgetSide = [&](const QString& dm) {
      return std::any_of(budget.begin(), budget.end(), [&](const QString& p) { return dm.startsWith(p); });
    };
    MonthOnInstallation m({s("平衡"), system});
    QVERIFY(m.isValid());

    const QList<ChartRow> chart = Chart(system);
    const auto money =
        std::find_if(chart.begin(), chart.end(), [](const ChartRow& a) { return a.leaf && a.money; });
    QVERIFY(money != chart.end());
    const QString opening =
        s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'%1',0,%2,%3,%3)");
    const QString entry =
        s("INSERT INTO pzGL ([year],[month],[day],pzh,XhinPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) "
          "VALUES (2026,1,15,%1,%2,'试算','%3',%4,0,%5,%6)");
    QStringList sql;
    QString firstBudget, firstBudgetSx;
    double moneyOpening = 0;
    int n = 0, voucher = 0;
    for (const ChartRow& a : chart) {
      if (!a.leaf || a.money) continue;
      const QString sx = a.sx.isEmpty() ? s("0") : a.sx;
      ++n;
      const QString amount = QString::number(1000 + n * 37.13, 'f', 2);
      const QString moved = QString::number(500 + n * 11.07, 'f', 2);
      if (onBudgetSide(a.dm)) {
        if (firstBudget.isEmpty()) {
          firstBudget = a.dm;
          firstBudgetSx = sx;
          continue;
        }
        ++voucher;
        sql << entry.arg(voucher).arg(1).arg(a.dm, sx, moved, s("0"));
        sql << entry.arg(voucher).arg(2).arg(firstBudget, firstBudgetSx, s("0"), moved);
        continue;
      }
      sql << opening.arg(a.dm, sx, amount);
      moneyOpening += a.credit ? amount.toDouble() : -amount.toDouble();
      ++voucher;
      const bool debit = n % 2 == 0;
      sql << entry.arg(voucher).arg(1).arg(a.dm, sx, debit ? moved : s("0"), debit ? s("0") : moved);
      sql << entry.arg(voucher).arg(2).arg(money->dm, money->sx, debit ? s("0") : moved,
                                           debit ? moved : s("0"));
    }
    sql << opening.arg(money->dm, money->sx, QString::number(moneyOpening, 'f', 2));
    QVERIFY(ExecSqlBatch(m.db, sql, {}, s("fixture failed")));

    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    KeepFilled(m.path(s("报表_帐套1_202601.xlsx")), QStringLiteral("balance%1.xlsx").arg(system));
    QVERIFY(book.sheet(sheet));
    const QStringList faults = UnbalancedColumns(book.sheet(sheet), m_source.statements[statement], columns);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(m.shown(), QStringList());
  }

  // Months on charts whose balance sheet shows no line numbers, worked out
  // by hand: every line by its label, the totals of both sides equal at the
  // start and the end of the month.
  void labelledBalanceSheets_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("csv");
    QTest::newRow("system 22") << 22 << s("clinic22_202601.csv");
    QTest::newRow("system 10") << 10 << s("realestate10_202601.csv");
  }
  void labelledBalanceSheets() {
    QFETCH(int, system);
    QFETCH(QString, csv);
    MonthOnInstallation m(HandWorked(system));
    QVERIFY(m.isValid());
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    const QString statement = QStringLiteral("BS%1").arg(system);
    QStringList faults = LabelledFaults(book, csv, {{s("资产负债表"), statement}}, 30, 40);
    // The columns as the system's workbook heads them (年初数 or 年初余额).
    QStringList columns;
    for (const TemplateWorkbook& wb : m_source.workbooks)
      for (const TemplateSheetRef& ref : wb.sheets)
        if (wb.system == system && ref.statement == statement) columns = ref.columns;
    QVERIFY(!columns.isEmpty());
    faults << UnbalancedColumns(book.sheet(s("资产负债表")), m_source.statements[statement], columns);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(m.shown(), QStringList());
  }

  // 结余分配 of the hospital and clinic charts on the balance sheet: a debit
  // balance (a loss not yet made good) is 未弥补亏损, shown with "-"; a
  // credit balance (a surplus not yet distributed) is no loss and stands with
  // 本期结余. Openings against the bank and 事业基金; the sheet balances.
  void surplusAllocation_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QStringList>("openings");  // account|balance on its normal side
    QTest::addColumn<QStringList>("want");      // line|column|value, an absent line 0
    const QStringList credit20 = {s("3501|1200"), s("1002|1200")};
    const QStringList debit20 = {s("3501|-800"), s("3001|1800"), s("1002|1000")};
    QTest::newRow("system 20, credit balance")
        << 20 << credit20
        << QStringList{s("未弥补亏损|期末余额|0"), s("未弥补亏损|年初余额|0"), s("本期结余|期末余额|1200"),
                       s("本期结余|年初余额|1200"), s("净资产合计|期末余额|1200")};
    QTest::newRow("system 20, debit balance")
        << 20 << debit20
        << QStringList{s("未弥补亏损|期末余额|-800"), s("未弥补亏损|年初余额|-800"), s("本期结余|期末余额|0"),
                       s("事业基金|期末余额|1800"), s("净资产合计|期末余额|1000")};
    QTest::newRow("system 22, credit balance")
        << 22 << QStringList{s("308|1200"), s("102|1200")}
        << QStringList{s("未弥补亏损|期末余额|0"), s("未弥补亏损|年初余额|0"), s("本期结余|期末余额|1200"),
                       s("本期结余|年初余额|1200"), s("净资产合计|期末余额|1200")};
    QTest::newRow("system 22, debit balance")
        << 22 << QStringList{s("308|-800"), s("302|1800"), s("102|1000")}
        << QStringList{s("未弥补亏损|期末余额|-800"), s("未弥补亏损|年初余额|-800"), s("本期结余|期末余额|0"),
                       s("事业基金|期末余额|1800"), s("净资产合计|期末余额|1000")};
  }
  void surplusAllocation() {
    QFETCH(int, system);
    QFETCH(QStringList, openings);
    QFETCH(QStringList, want);
    MonthOnInstallation m({s("结余"), system});
    QVERIFY(m.isValid());
    QStringList sql;
    for (const QString& o : openings) {
      const QStringList f = o.split(u'|');
      sql << s("INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) VALUES (2026,1,'%1',0,0,%2,%2)")
                 .arg(f[0], f[1]);
    }
    QVERIFY(ExecSqlBatch(m.db, sql, {}, s("fixture failed")));
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    const QString statement = QStringLiteral("BS%1").arg(system);
    QVERIFY(book.sheet(s("资产负债表")));
    const QMap<QString, double> got =
        LabelledAmounts(book.sheet(s("资产负债表")), m_source.statements[statement].sides);
    QStringList faults;
    for (const QString& w : want) {
      const QStringList f = w.split(u'|');
      const double value = got.value(f[0] + u'|' + f[1]);
      if (!Cents(value, f[2].toDouble())) faults << w + QStringLiteral(" got %1").arg(value, 0, 'f', 2);
    }
    QStringList columns;
    for (const TemplateWorkbook& wb : m_source.workbooks)
      for (const TemplateSheetRef& ref : wb.sheets)
        if (wb.system == system && ref.statement == statement) columns = ref.columns;
    faults << UnbalancedColumns(book.sheet(s("资产负债表")), m_source.statements[statement], columns);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(m.shown(), QStringList());
  }

  // The shipped quick reports of their own, filled on a fixture month: the
  // account lists run over the set's chart (all of it, or its first level,
  // or the budget expenditures of a government set), each account with its
  // figures as worked out by hand. 1002 of the trading company: 200,000 at
  // the start, 20,150 in, 18,080 out. 7201 of the institution: 8,000 and
  // 1,200 paid, 300 refunded.
  void quickReports_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("checks");  // sheet|code|header|value
    QTest::newRow("各级会计科目数据表")
        << s("快捷表_各级会计科目数据表.xlsx") << 51 << s("trading51.sql")
        << QStringList{s("一级科目|1002|年初余额|200000"),    s("一级科目|1002|本月借方|20150"),
                       s("一级科目|1002|本月贷方|18080"),     s("一级科目|1002|本年借方累计|20150"),
                       s("一级科目|1002|本年贷方累计|18080"), s("一级科目|1002|期末余额|202070"),
                       s("各级科目|1002|期末余额|202070"),    s("各级科目|2221002|年初余额|3000"),
                       s("各级科目|2221002|期末余额|0")};
    QTest::newRow("各账套通用测试表")
        << s("快捷表_各账套通用测试表.xlsx") << 51 << s("trading51.sql")
        << QStringList{s("通用测试|1002|年初余额|200000"), s("通用测试|1002|期末余额|202070")};
    QTest::newRow("支出明细账") << s("快捷表_（政府会计制度）支出明细账.xlsx") << 41 << s("unit41.sql")
                                << QStringList{
                                       s("支出明细|7201|本月借方|9200"),  s("支出明细|7201|本月贷方|300"),
                                       s("支出明细|7201|期末余额|8900"),  s("支出明细|720103|本月借方|1200"),
                                       s("支出明细|720103|本月贷方|300"), s("分月支出|7201|1月|9200"),
                                       s("分月支出|7201|2月|0"),          s("分月支出|720101|1月|8000")};
  }
  void quickReports() {
    QFETCH(QString, file);
    QFETCH(int, system);
    QFETCH(QString, fixture);
    QFETCH(QStringList, checks);
    MonthOnInstallation m({s("快捷"), system, fixture});
    QVERIFY(m.isValid());
    sheets::Workbook book;
    QCOMPARE(m.fill(m.path(Folder(file) + u'/' + file), s("填.xlsx"), &book), QString());
    // Each account list has the chart's accounts of its kind, in order.
    QStringList all, first, budget;
    for (const ChartRow& a : Chart(system)) {
      all << a.dm;
      if (a.dm.size() == Chart(system).first().dm.size()) first << a.dm;
      if (a.dm.startsWith(u'7')) budget << a.dm;
    }
    const QMap<QString, QStringList> lists = {{s("各级科目"), all},
                                              {s("一级科目"), first},
                                              {s("通用测试"), first},
                                              {s("支出明细"), budget},
                                              {s("分月支出"), budget}};
    for (int i = 0; i < book.sheetCount(); ++i) {
      sheets::Worksheet* ws = book.sheet(i);
      const int header = ws->name() == s("通用测试") ? 10 : 3;
      QStringList listed;
      for (int row = header + 1; row <= ws->usedRange().bottom; ++row)
        if (!ws->valueText(row, 1).isEmpty()) listed << ws->valueText(row, 1);
      QCOMPARE(listed, lists.value(ws->name()));
    }
    for (const QString& check : checks) {
      const QStringList f = check.split(u'|');
      sheets::Worksheet* ws = book.sheet(f[0]);
      QVERIFY2(ws, qPrintable(check));
      const int header = f[0] == s("通用测试") ? 10 : 3;
      int column = 0, row = 0;
      for (int c = 1; c <= ws->usedRange().right; ++c)
        if (ws->valueText(header, c) == f[2]) column = c;
      for (int rr = header + 1; rr <= ws->usedRange().bottom; ++rr)
        if (ws->valueText(rr, 1) == f[1]) row = rr;
      QVERIFY2(column && row, qPrintable(check));
      QVERIFY2(
          Cents(ws->value(row, column).toNumber(), f[3].toDouble()),
          qPrintable(check + QStringLiteral(" got %1").arg(ws->value(row, column).toNumber(), 0, 'f', 2)));
    }
    if (file == s("快捷表_各账套通用测试表.xlsx")) {
      QCOMPARE(book.sheet(s("通用测试"))->valueText(3, 2), s("澄川市第一商贸有限公司"));
      QCOMPARE(book.sheet(s("通用测试"))->valueText(4, 2), s("2026年1月."));
    }
    QCOMPARE(m.shown(), QStringList());
  }

  // The trading company's January, by hand.
  void tradingMonth() {
    MonthOnInstallation m(kTrading51);
    QVERIFY(m.isValid());
    const QString& db = m.db;
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    KeepFilled(m.path(s("报表_帐套1_202601.xlsx")), s("trading51_202601.xlsx"));

    const seedcsv::Table expected = seedcsv::parseCsv(
        readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/reports/trading51_202601.csv")));
    QVERIFY(expected.rows.size() > 50);
    QMap<QString, double> listed;
    for (const QStringList& e : expected.rows) {
      StatementSheet sheet(book.sheet(e[0]));
      const double v = sheet.value(e[1], e[2]);
      QVERIFY2(Cents(v, e[3].toDouble()),
               qPrintable(e.join(u' ') + QStringLiteral(" got %1").arg(v, 0, 'f', 2)));
      listed[e.mid(0, 3).join(u'|')] = v;
    }
    // Every other line is empty.
    for (const char* sheetName : {"资产负债表", "利润表", "现金流量表"}) {
      sheets::Worksheet* ws = book.sheet(s(sheetName));
      QVERIFY(ws);
      for (int row = 5; row <= ws->usedRange().bottom; ++row)
        for (int c = 1; c <= ws->usedRange().right; ++c) {
          const sheets::Value v = ws->value(row, c);
          QVERIFY2(!v.isText() || !v.textValue().contains(s("公式错误")), sheetName);
        }
    }

    // The balance sheet balances at the start and at the end of the month.
    StatementSheet bs(book.sheet(s("资产负债表")));
    for (const char* column : {"期末余额", "年初余额"})
      QVERIFY(Cents(bs.value(s("30"), s(column)), bs.value(s("53"), s(column))));

    // Net profit: what a carry-forward moves into 本年利润, from the ledger.
    const double netFromLedger =
        Sum(db, s("select sum(dfJE)-sum(jfJE) from pzGL where [year]=2026 and [month]=1 and "
                  "(left(kjdm,1)='5')"));
    StatementSheet pl(book.sheet(s("利润表")));
    QVERIFY(Cents(pl.value(s("32"), s("本月金额")), netFromLedger));
    // Each income statement line is its accounts' net movement in the ledger.
    const struct {
      const char* line;
      const char* accounts;  // account prefixes, credit side positive
      int sign;
    } lines[] = {{"1", "5001|5051", 1}, {"2", "5401|5402", -1}, {"3", "5403", -1},     {"11", "5601", -1},
                 {"14", "5602", -1},    {"18", "5603", -1},     {"19", "5603001", -1}, {"20", "5111", 1},
                 {"22", "5301", 1},     {"24", "5711", -1},     {"31", "5801", -1}};
    for (const auto& l : lines) {
      QStringList terms;
      for (const QString& a : s(l.accounts).split(u'|')) terms << QStringLiteral("kjdm like '%1%'").arg(a);
      const double ledger =
          l.sign * Sum(db, s("select sum(dfJE)-sum(jfJE) from pzGL where [year]=2026 and [month]=1 and (") +
                               terms.join(s(" or ")) + u')');
      QVERIFY2(Cents(pl.value(s(l.line), s("本月金额")), ledger), l.line);
    }
    // The cash-flow statement ends on the money accounts' balance.
    StatementSheet cf(book.sheet(s("现金流量表")));
    QVERIFY(Cents(cf.value(s("22"), s("本月金额")), bs.value(s("1"), s("期末余额"))));
    QCOMPARE(m.shown(), QStringList());
  }

  // A sequence in a quick report lists the set's accounts with their
  // figures through the formula language's own expanders.
  void sequencesOnTheSet() {
    MonthOnInstallation m(kTrading51);
    QVERIFY(m.isValid());
    const QString source = m.path(s("序列.xlsx")), target = m.path(s("序列_填.xlsx"));
    {
      sheets::Workbook book;
      book.sheet(0)->setText(1, 1, s("?会计科目代码序列(过滤科目=2221001)"));
      book.sheet(0)->setText(1, 2, s("?会计科目金额序列(过滤科目=2221001)"));
      QVERIFY(book.saveAs(source));
    }
    FormulaContext ctx;
    ctx.SetContext(Month(m.db, 2026, 1));
    ctx.OpenCwCache();
    ctx.OpenAuxItemCache();
    const ReportFillResult filled = FillReportWorkbook(ctx, source, target, ReportSheets::First);
    QVERIFY2(filled.filled(), qPrintable(filled.error));
    QCOMPARE(filled.counts.failed, 0);
    sheets::Workbook book;
    QVERIFY(book.open(target));
    sheets::Worksheet* ws = book.sheet(0);
    for (int i = 1; i <= 10; ++i)
      QCOMPARE(ws->valueText(i, 1), QStringLiteral("2221001%1").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(ws->valueText(11, 1).isEmpty());
    // 进项税额 2,600 in debit, 销项税额 1,560 in credit, on a credit account
    QCOMPARE(ws->value(1, 2).toNumber(), -2600.0);
    QCOMPARE(ws->value(7, 2).toNumber(), 1560.0);
    QCOMPARE(m.shown(), QStringList());
  }

  // The same month on the individual business chart, whose statements take
  // the small-enterprise formats: every figure is the small-enterprise one,
  // but for the detail lines its chart keeps no sub-accounts for (left empty).
  void individualBusinessMonth() {
    MonthOnInstallation m(kTrading55);
    QVERIFY(m.isValid());
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    const seedcsv::Table expected = seedcsv::parseCsv(
        readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/reports/trading51_202601.csv")));
    const QStringList details = s("4 5 6 7 8 9 10 12 13 15 16 17 19 23 25 26 27 28 29").split(u' ');
    QMap<QString, double> want;
    for (const QStringList& e : expected.rows)
      if (e[0] != s("利润表") || !details.contains(e[1])) want[e.mid(0, 3).join(u'|')] = e[3].toDouble();
    int shown = 0;
    for (const char* sheetName : {"资产负债表", "利润表", "现金流量表"}) {
      QVERIFY(book.sheet(s(sheetName)));
      const QMap<QString, double> got = StatementSheet(book.sheet(s(sheetName))).all();
      for (auto it = got.begin(); it != got.end(); ++it) {
        const QString key = s(sheetName) + u'|' + it.key();
        QVERIFY2(Cents(it.value(), want.value(key)),
                 qPrintable(key + QStringLiteral(" got %1").arg(it.value(), 0, 'f', 2)));
        if (want.contains(key)) ++shown;
      }
    }
    QCOMPARE(shown, int(want.size()));
    QCOMPARE(m.shown(), QStringList());
  }

  // The same month on the general enterprise chart: the forms without line
  // numbers, by label.
  void enterpriseMonth() {
    MonthOnInstallation m(kTrading1);
    QVERIFY(m.isValid());
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    KeepFilled(m.path(s("报表_帐套1_202601.xlsx")), s("trading1_202601.xlsx"));
    const QStringList faults = LabelledFaults(book, s("trading1_202601.csv"),
                                              {{s("资产负债表"), s("BS1")}, {s("利润表"), s("PL1")}}, 40, 60);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // The cash-flow statement ends on the money accounts' balance.
    QVERIFY(book.sheet(s("现金流量表")));
    const QMap<QString, double> cf =
        LabelledAmounts(book.sheet(s("现金流量表")), m_source.statements[s("CF1")].sides);
    const QMap<QString, double> bs =
        LabelledAmounts(book.sheet(s("资产负债表")), m_source.statements[s("BS1")].sides);
    QVERIFY(
        Cents(cf.value(s("六、期末现金及现金等价物余额|本期金额"), -1), bs.value(s("货币资金|期末余额"))));
    QVERIFY(Cents(cf.value(s("加：期初现金及现金等价物余额|本期金额"), -1),
                  bs.value(s("货币资金|上年年末余额"))));
    QCOMPARE(m.shown(), QStringList());
  }

  // A small association's January on the non-profit charts (the 2026 one
  // takes the same forms), by hand: every line of the balance sheet, which
  // balances at the start and the end of the month with the month's incomes
  // and expenses not yet carried forward.
  void nonProfitMonth_data() {
    QTest::addColumn<int>("system");
    QTest::newRow("system 6") << 6;
    QTest::newRow("system 26") << 26;
  }
  void nonProfitMonth() {
    QFETCH(int, system);
    MonthOnInstallation m(HandWorked(system));
    QVERIFY(m.isValid());
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("报表_帐套1_202601.xlsx"), &book), QString());
    QVERIFY(book.sheet(s("资产负债表")));
    const QMap<QString, double> got = StatementSheet(book.sheet(s("资产负债表"))).all();
    QVERIFY(got.size() > 60);
    const seedcsv::Table expected = seedcsv::parseCsv(
        readText(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/reports/nonprofit6_202601.csv")));
    QVERIFY(expected.rows.size() > 20);
    QMap<QString, double> want;
    for (const QStringList& e : expected.rows) want[e[1] + u'|' + e[2]] = e[3].toDouble();
    for (auto it = want.begin(); it != want.end(); ++it)
      QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
    for (auto it = got.begin(); it != got.end(); ++it)
      QVERIFY2(Cents(it.value(), want.value(it.key())),
               qPrintable(it.key() + QStringLiteral(" got %1").arg(it.value(), 0, 'f', 2)));
    QCOMPARE(m.shown(), QStringList());
  }

  // The same association's 业务活动表 and 现金流量表, by hand: incomes split
  // into their restricted and unrestricted columns, a release of restricted
  // net assets in both, and neither the release nor the carry-forward of
  // the incomes and expenses (into two net-asset accounts) lost or counted
  // twice. The 2026 chart ships no 现金流量表: its 管理费用 keeps no
  // sub-accounts for the staff costs the statement sets apart.
  void nonProfitActivities_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("system 6") << 6 << QStringList{s("业务活动表"), s("现金流量表")};
    QTest::newRow("system 26") << 26 << QStringList{s("业务活动表")};
  }
  void nonProfitActivities() {
    QFETCH(int, system);
    QFETCH(QStringList, sheets);
    const FixtureMonth& month = HandWorked(system);
    MonthOnInstallation m(month);
    QVERIFY(m.isValid());
    const seedcsv::Table expected = seedcsv::parseCsv(readText(
        QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/reports/nonprofit6_activities_202601.csv")));
    QVERIFY(expected.rows.size() > 30);
    auto post = [&](int voucher, const QStringList& lines) {
      QStringList numbered;
      for (const QString& line : lines) {
        const QString code = line.section(u'|', 0, 0);
        numbered << QString::number(voucher) + u'|' + month.codes.value(code, code) + u'|' +
                        line.section(u'|', 1);
      }
      return PostLines(m.db, 1, numbered, s("期末"));
    };
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      QCOMPARE(m.fill(m.definition(), name, &book), QString());
      QCOMPARE(book.sheet(s("现金流量表")) != nullptr, sheets.contains(s("现金流量表")));
      for (const QString& sheetName : sheets) {
        QVERIFY(book.sheet(sheetName));
        const QMap<QString, double> got = StatementSheet(book.sheet(sheetName)).all();
        QVERIFY(got.size() > 30);
        QMap<QString, double> want;
        for (const QStringList& e : expected.rows)
          if (e[0] == sheetName) want[e[1] + u'|' + e[2]] = e[3].toDouble();
        for (auto it = want.begin(); it != want.end(); ++it)
          QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
        for (auto it = got.begin(); it != got.end(); ++it)
          QVERIFY2(Cents(it.value(), want.value(it.key())),
                   qPrintable(name + u' ' + sheetName + u' ' + it.key() +
                              QStringLiteral(" got %1").arg(it.value(), 0, 'f', 2)));
      }
    };
    QVERIFY(post(6, {s("3102|2000|0"), s("3101|0|2000")}));
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(post(7, {s("410101|10000|0"), s("3102|0|10000"), s("420102|3000|0"), s("3101|0|3000")}));
    QVERIFY(post(8, {s("3101|7300|0"), s("5101|0|6000"), s("520110|0|800"), s("520115|0|500")}));
    check(s("后.xlsx"));
    QCOMPARE(m.shown(), QStringList());
  }

  // A public institution's January on the government chart, by hand: the
  // balance sheet balances at the start and the end of the month, the
  // budget lines reach neither statement, a refund credited to an expense
  // nets into its line, and the month's carry-forward into 本期盈余 changes
  // no figure.
  void unitMonth() {
    MonthOnInstallation m(kUnit41);
    QVERIFY(m.isValid());
    const QList<QPair<QString, QString>> sheets = {{s("资产负债表"), s("BS41")},
                                                   {s("收入费用表"), s("PL41")}};
    // What a carry-forward moves into 本期盈余, from the ledger.
    const double surplus =
        Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where [year]=2026 and [month]=1 and "
                    "(left(kjdm,1)='4' or left(kjdm,1)='5')"));
    QVERIFY(Cents(surplus, 3750));
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      QCOMPARE(m.fill(m.definition(), name, &book), QString());
      const QStringList faults = LabelledFaults(book, s("unit41_202601.csv"), sheets, 40, 20);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
      const QMap<QString, double> bs =
          LabelledAmounts(book.sheet(s("资产负债表")), m_source.statements[s("BS41")].sides);
      for (const char* column : {"期末余额", "年初余额"})
        QVERIFY(Cents(bs.value(s("资产总计|") + s(column)), bs.value(s("负债和净资产总计|") + s(column))));
      const QMap<QString, double> pl =
          LabelledAmounts(book.sheet(s("收入费用表")), m_source.statements[s("PL41")].sides);
      QVERIFY(Cents(pl.value(s("三、本期盈余|本月数")), surplus));
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    KeepFilled(m.path(s("前.xlsx")), s("unit41_202601.xlsx"));
    // Incomes in one voucher, expenses in another, as the period end writes them.
    QVERIFY(BookCarryForward(
        m.db, s("结转本期盈余"),
        QStringList{"8|400101|8000|0", "8|4101|5000|0", "8|4604|150|0", "8|3301|0|13150", "9|3301|9400|0",
                    "9|500101|0|8000", "9|510102|0|900", "9|510105|0|500"}));
    QVERIFY(Cents(
        Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='4' or left(kjdm,1)='5'")), 0));
    check(s("后.xlsx"));
    QCOMPARE(m.shown(), QStringList());
  }

  // A primary school's January on the school chart, by hand: the balance
  // sheet balances at the start and the end of the month with the incomes
  // and expenditures not yet carried forward, and the three results of the
  // 收入支出表 add up to what the carry-forward moves into the balance
  // accounts (财政补助结转 by its two sub-accounts, 事业结余, 经营结余), which
  // changes no figure.
  // Fills the month's workbook name into book and lists where it departs from
  // the hand-worked csv (see LabelledFaults) or where the balance sheet, the
  // first of sheets, does not balance in columns.
  QStringList monthFaults(MonthOnInstallation& m, const QString& name, sheets::Workbook& book,
                          const QString& csv, const QList<QPair<QString, QString>>& sheets, int minListed,
                          int minAmounts, const QStringList& columns) {
    const QString error = m.fill(m.definition(), name, &book);
    if (!error.isEmpty()) return {error};
    QStringList faults = LabelledFaults(book, csv, sheets, minListed, minAmounts);
    faults << UnbalancedColumns(book.sheet(s("资产负债表")), m_source.statements[sheets.first().second],
                                columns);
    return faults;
  }

  void schoolMonth() {
    MonthOnInstallation m(HandWorked(28));
    QVERIFY(m.isValid());
    const QList<QPair<QString, QString>> sheets = {{s("资产负债表"), s("BS28")},
                                                   {s("收入支出表"), s("PL28")}};
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      const QStringList faults = monthFaults(m, name, book, s("school28_202601.csv"), sheets, 60, 20,
                                             {s("期末余额"), s("年初余额")});
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(BookCarryForward(
        m.db, s("结转结余"),
        QStringList{"12|400101|80000|0", "12|400102|20000|0", "12|330101|0|80000", "12|330102|0|20000",
                    "13|330101|60000|0", "13|330102|20000|0", "13|50010101|0|60000", "13|50010201|0|20000",
                    "14|4101|12000|0", "14|4501|300|0", "14|3402|0|12300", "15|3402|2500|0",
                    "15|50010102|0|1500", "15|5101|0|1000", "16|4401|2000|0", "16|3403|0|2000",
                    "17|3403|800|0", "17|5301|0|800"}));
    QVERIFY(Cents(
        Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='4' or left(kjdm,1)='5'")), 0));
    const double moved =
        Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where left(kjdm,2)='33' or left(kjdm,2)='34'"));
    sheets::Workbook book;
    QCOMPARE(m.fill(m.definition(), s("后.xlsx"), &book), QString());
    const QMap<QString, double> pl =
        LabelledAmounts(book.sheet(s("收入支出表")), m_source.statements[s("PL28")].sides);
    for (const char* column : {"本月数", "本年累计数"})
      QVERIFY(Cents(pl.value(s("一、本期财政补助结转结余|") + s(column)) +
                        pl.value(s("二、本期事业结转结余|") + s(column)) +
                        pl.value(s("三、本期经营结余|") + s(column)),
                    moved));
    QVERIFY(Cents(moved, 31000));
    check(s("后.xlsx"));
    QCOMPARE(m.shown(), QStringList());
  }

  // Months by hand on charts whose income statement closes into one profit
  // account: every line of the balance sheet and the income statement as
  // worked out, the balance sheet balancing at the start and the end of the
  // month; then the carry-forward as the shipped period-end definitions write
  // it (incomes, expenses, and an expense with a credit balance, each in a
  // voucher of its own) leaves the profit-and-loss accounts at 0, changes no
  // figure, and the statement's result in each column is what the profit
  // account received.
  void closedMonth_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("income");         // the income statement's sheet
    QTest::addColumn<QString>("result");         // its result line
    QTest::addColumn<QString>("profitAndLoss");  // the first digit of those accounts
    QTest::addColumn<QStringList>("closing");    // voucher|account|debit|credit
    QTest::addColumn<double>("moved");           // what the profit account receives
    QTest::newRow("system 12") << 12 << s("restaurant12_202601.csv") << s("损益表") << s("四、利润总额")
                               << s("5")
                               << QStringList{s("16|501|68000|0"), s("16|531|300|0"),   s("16|321|0|68300"),
                                              s("17|321|57140|0"), s("17|502|0|27200"), s("17|503|0|20900"),
                                              s("17|504|0|3740"),  s("17|511|0|4800"),  s("17|532|0|500"),
                                              s("18|512|90|0"),    s("18|321|0|90")}
                               << 11250.0;
  }
  void closedMonth() {
    QFETCH(int, system);
    QFETCH(QString, csv);
    QFETCH(QString, income);
    QFETCH(QString, result);
    QFETCH(QString, profitAndLoss);
    QFETCH(QStringList, closing);
    QFETCH(double, moved);
    MonthOnInstallation m(HandWorked(system));
    QVERIFY(m.isValid());
    const QString balance = QStringLiteral("BS%1").arg(system),
                  statement = QStringLiteral("PL%1").arg(system);
    QStringList balanceColumns, incomeColumns;
    for (const TemplateWorkbook& wb : m_source.workbooks)
      if (wb.system == system && wb.file.startsWith(QLatin1String("bbdy_zd")))
        for (const TemplateSheetRef& ref : wb.sheets) {
          if (ref.statement == balance) balanceColumns = ref.columns;
          if (ref.statement == statement) incomeColumns = ref.columns;
        }
    QVERIFY(!balanceColumns.isEmpty() && !incomeColumns.isEmpty());
    const QString profit = m_source.statements[statement].profit;
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      QStringList faults = monthFaults(m, name, book, csv, {{s("资产负债表"), balance}, {income, statement}},
                                       40, 10, balanceColumns);
      const QMap<QString, double> pl =
          LabelledAmounts(book.sheet(income), m_source.statements[statement].sides);
      for (const QString& column : incomeColumns) {
        const QString key = result + u'|' + column.section(u':', 0, 0).trimmed();
        if (!Cents(pl.value(key), moved)) faults << key + QStringLiteral(" not %1").arg(moved, 0, 'f', 2);
      }
      QVERIFY2(faults.isEmpty(), qPrintable(name + u' ' + faults.join(QStringLiteral("; "))));
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(BookCarryForward(m.db, s("结转损益"), closing));
    QVERIFY(Cents(Sum(m.db, QStringLiteral("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='%1'")
                                .arg(profitAndLoss)),
                  0));
    QVERIFY(
        Cents(Sum(m.db, QStringLiteral("select sum(dfJE)-sum(jfJE) from pzGL where kjdm='%1'").arg(profit)),
              moved));
    check(s("后.xlsx"));
    QCOMPARE(m.shown(), QStringList());
  }

  // The same institution's 预算收入支出表, by hand: the budget incomes and
  // expenditures of the year, a refund netted into its line, and the
  // carry-forward into several balance accounts (as the period end writes
  // it: incomes in one voucher, expenditures in another) changing nothing,
  // though the set keeps the government rules, under which the cash flows
  // leave the budget lines out.
  void unitBudgetStatement() {
    MonthOnInstallation m(kUnit41);
    QVERIFY(m.isValid());
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      QCOMPARE(m.fill(m.definition(), name, &book), QString());
      const QStringList faults =
          LabelledFaults(book, s("unit41_budget_2026.csv"), {{s("预算收入支出表"), s("BUD41")}}, 5, 40);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(BookCarryForward(m.db, s("预算结转"),
                             QStringList{"8|60010101|8000|0", "8|810106|0|8000", "8|610102|5000|0",
                                         "8|6604|150|0", "8|8501|0|5150", "9|810106|8000|0",
                                         "9|720101010101|0|8000", "9|8501|900|0", "9|720103010201|0|900"}));
    QVERIFY(Cents(
        Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='6' or left(kjdm,1)='7'")), 0));
    check(s("后.xlsx"));
    QCOMPARE(m.shown(), QStringList());
  }

  // A carry-forward into 本年利润 changes no statement line: in one voucher
  // over incomes and expenses, or in one voucher each.
  void carryForward_data() {
    QTest::addColumn<QStringList>("vouchers");
    const QString combined =
        s("16|5001|12000|0;16|5401|-7200|0;16|5403008|-30|0;16|5601001|-5000|0;16|5602002|-8000|0;"
          "16|5602003|-1000|0;16|5602005|-800|0;16|5603001|150|0;16|5603003|-50|0;16|5711009|-200|0;"
          "16|3103|0|-10130");
    const QString split =
        s("16|5001|12000|0;16|3103|0|12000;"
          "17|5401|0|7200;17|5403008|0|30;17|5601001|0|5000;17|5602002|0|8000;17|5602003|0|1000;"
          "17|5602005|0|800;17|5603001|0|-150;17|5603003|0|50;17|5711009|0|200;17|3103|22130|0");
    QTest::newRow("one voucher") << combined.split(u';');
    QTest::newRow("incomes and expenses apart") << split.split(u';');
  }
  void carryForward() {
    QFETCH(QStringList, vouchers);
    MonthOnInstallation m(kTrading51);
    QVERIFY(m.isValid());
    sheets::Workbook a, b;
    QCOMPARE(m.fill(m.definition(), s("前.xlsx"), &a), QString());
    QVERIFY(BookCarryForward(m.db, s("结转损益"), vouchers));
    // The profit and loss accounts stand at 0, 本年利润 holds the month's result.
    QVERIFY(Cents(Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='5'")), 0));
    QCOMPARE(m.fill(m.definition(), s("后.xlsx"), &b), QString());
    for (const char* sheetName : {"资产负债表", "利润表", "现金流量表"}) {
      sheets::Worksheet* x = a.sheet(s(sheetName));
      sheets::Worksheet* y = b.sheet(s(sheetName));
      const sheets::CellRange used = x->usedRange();
      for (int row = 5; row <= used.bottom; ++row)
        for (int c = 1; c <= used.right; ++c)
          QVERIFY2(Cents(x->value(row, c).toNumber(), y->value(row, c).toNumber()),
                   qPrintable(QStringLiteral("%1 %2").arg(s(sheetName), sheets::cellName(row, c))));
    }
  }

  // The income statement's lines however the month is closed: by the
  // period end (one voucher, or incomes and expenses apart), by hand in a
  // voucher with two lines on the profit side, netted into one line of
  // 本年利润, one voucher per account, or not yet. The trading company's
  // January with a sale of 500 turned back in red ink and one of 300 returned
  // on the debit side: net credits 5001 11,200; 5401 -7,200; 5403008 -30;
  // 5601001 -5,000; 5602002 -8,000; 5602003 -1,000; 5602005 -800; 5603001
  // 150 (interest income); 5603003 -50; 5711009 -200; net loss 10,930.
  void closingShapes_data() {
    QTest::addColumn<QStringList>("closing");
    const QString expenses =
        s("5401|0|7200;5403008|0|30;5601001|0|5000;5602002|0|8000;5602003|0|1000;"
          "5602005|0|800;5603003|0|50;5711009|0|200");
    auto voucher = [](int n, const QString& lines) {
      QStringList out;
      for (const QString& l : lines.split(u';')) out << QString::number(n) + u'|' + l;
      return out;
    };
    QTest::newRow("not yet") << QStringList();
    QTest::newRow("the period end, one voucher")
        << voucher(18, s("5001|11200|0;5401|-7200|0;5403008|-30|0;5601001|-5000|0;5602002|-8000|0;"
                         "5602003|-1000|0;5602005|-800|0;5603001|150|0;5603003|-50|0;5711009|-200|0;"
                         "3103|0|-10930"));
    QTest::newRow("the period end, incomes and expenses apart")
        << voucher(18, s("5001|11200|0;3103|0|11200")) +
               voucher(19, s("5401|0|7200;5403008|0|30;5601001|0|5000;5602002|0|8000;5602003|0|1000;"
                             "5602005|0|800;5603001|0|-150;5603003|0|50;5711009|0|200;3103|22130|0"));
    // As the shipped definitions write it: incomes, expenses, and the
    // expense with a credit balance each in a voucher of its own.
    QTest::newRow("the shipped definitions") << voucher(18, s("5001|11200|0;3103|0|11200")) +
                                                    voucher(19, s("3103|22280|0;") + expenses) +
                                                    voucher(20, s("5603001|150|0;3103|0|150"));
    QTest::newRow("by hand, many to many") << voucher(18, s("5001|11200|0;3103|0|11200")) +
                                                  voucher(19, s("3103|22130|0;5603001|150|0;") + expenses);
    QTest::newRow("netted") << voucher(18, s("5001|11200|0;5603001|150|0;3103|10930|0;") + expenses);
    QStringList apart =
        voucher(18, s("5001|11200|0;3103|0|11200")) + voucher(19, s("5603001|150|0;3103|0|150"));
    int n = 20;
    for (const QString& e : expenses.split(u';')) {
      const QStringList f = e.split(u'|');
      apart << voucher(n++, f[0] + s("|0|") + f[2] + s(";3103|") + f[2] + s("|0"));
    }
    QTest::newRow("one voucher per account") << apart;
  }
  void closingShapes() {
    QFETCH(QStringList, closing);
    MonthOnInstallation m(kTrading51);
    QVERIFY(m.isValid());
    QVERIFY(PostLines(m.db, 1,
                      {s("16|1122|-565|0|1|7"), s("16|5001|0|-500"), s("16|2221001007|0|-65"),
                       s("17|5001|300|0"), s("17|2221001007|39|0"), s("17|1122|0|339|1|7")},
                      s("退货")));
    QVERIFY(PostLines(m.db, 1, closing, s("结转损益")));
    const QString target = m.path(s("报表.xlsx"));
    QCOMPARE(m.fill(m.definition(), s("报表.xlsx")), QString());
    QStringList want;
    for (const char* column : {"本月金额", "本年累计金额"})
      for (const char* line : {"1|11200", "2|7200", "3|30", "9|30", "10|0", "11|5000", "14|9800", "18|-100",
                               "19|-150", "21|-10730", "24|200", "29|0", "30|-10930", "32|-10930"}) {
        const QStringList f = s(line).split(u'|');
        want << f[0] + u'|' + s(column) + u'|' + f[1];
      }
    QStringList faults = LineFaults(Lines(target, s("利润表")), want, s("利润表"));
    // The cash-flow statement ends on the balance sheet's money.
    const double money = Lines(target, s("资产负债表")).value(s("1|期末余额"));
    QVERIFY(Cents(money, 208330));
    faults << LineFaults(Lines(target, s("现金流量表")),
                         {s("22|本月金额|208330"), s("22|本年累计金额|208330")}, s("现金流量表"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QCOMPARE(m.shown(), QStringList());
  }

  // A set started in March 2026 whose openings hold January and February
  // as cumulative debits and credits: sales 25,000, 管理费用 4,800 and bank
  // charges 200 carried into 本年利润 (20,000), the bank 100,000 at the start
  // of the year and 120,000 at the start of March. In March: sales 10,000
  // with 500 turned back in red ink and 300 returned on the debit side
  // (9,200), costs 6,000, 管理费用 3,000, interest income 150 credited to
  // 利息费用, charges 50; the bank gains 1,496. Q1 and the year to March are
  // the same months: 营业收入 34,200, 管理费用 7,800, 财务费用 100, net profit
  // 20,300; March alone 9,200, 3,000, -100, 300. interest: bank interest
  // credited to 利息费用 in January and February and carried, entered apart as
  // the opening-balance check asks (a negative amount on the debit side, the
  // carry-forward in red ink on the credit side): 财务费用 and the bank move
  // by it, and the net profit.
  void midYearStart_data() {
    QTest::addColumn<QStringList>("closing");
    QTest::addColumn<int>("interest");
    QTest::newRow("not yet") << QStringList() << 0;
    QTest::newRow("not yet, interest before the start entered apart") << QStringList() << 200;
    QTest::newRow("the shipped definitions")
        << QStringList{s("8|5001|9200|0"),    s("8|3103|0|9200"),  s("9|3103|9050|0"),    s("9|5401|0|6000"),
                       s("9|5602002|0|3000"), s("9|5603003|0|50"), s("10|5603001|150|0"), s("10|3103|0|150")}
        << 0;
    QTest::newRow("the period end, one voucher")
        << QStringList{s("8|5001|9200|0"),   s("8|5401|-6000|0"),  s("8|5602002|-3000|0"),
                       s("8|5603001|150|0"), s("8|5603003|-50|0"), s("8|3103|0|300")}
        << 0;
    QTest::newRow("by hand, many to many")
        << QStringList{s("8|5001|9200|0"), s("8|3103|0|9200"),    s("9|3103|8900|0"), s("9|5603001|150|0"),
                       s("9|5401|0|6000"), s("9|5602002|0|3000"), s("9|5603003|0|50")}
        << 0;
    QTest::newRow("netted") << QStringList{s("8|5001|9200|0"),    s("8|5603001|150|0"), s("8|5401|0|6000"),
                                           s("8|5602002|0|3000"), s("8|5603003|0|50"),  s("8|3103|0|300")}
                            << 0;
  }
  void midYearStart() {
    QFETCH(QStringList, closing);
    QFETCH(int, interest);
    const auto plus = [interest](int amount) { return QString::number(amount + interest); };
    MonthOnInstallation m({s("年中"), 51});
    QVERIFY(m.isValid());
    const QString& db = m.db;
    QStringList openings;
    QStringList rows = {s("1002,2,100000,") + plus(120000) + u',' + plus(25000) + s(",5000"),
                        s("3001,0,100000,100000,0,0"),
                        s("3103,0,0,") + plus(20000) + s(",5000,") + plus(25000),
                        s("5001,0,0,0,25000,25000"),
                        s("5602002,0,0,0,4800,4800"),
                        s("5603003,0,0,0,200,200")};
    if (interest != 0)
      rows << s("5603001,0,0,0,") + QString::number(-interest) + u',' + QString::number(-interest);
    for (const QString& row : rows) {
      const QStringList f = row.split(u',');
      openings << QStringLiteral(
                      "INSERT INTO yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,jfjeLJ,dfjeLJ) "
                      "VALUES (2026,3,'%1',0,%2,%3,%4,%5,%6)")
                      .arg(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    QVERIFY(ExecSqlBatch(db, openings, {}, s("openings failed")));
    QVERIFY(PostLines(
        db, 3,
        {s("1|1002|11300|0"), s("1|5001|0|10000"), s("1|2221001007|0|1300"), s("2|1002|-565|0"),
         s("2|5001|0|-500"), s("2|2221001007|0|-65"), s("3|5001|300|0"), s("3|2221001007|39|0"),
         s("3|1002|0|339"), s("4|5602002|3000|0"), s("4|1002|0|3000"), s("5|1002|150|0"),
         s("5|5603001|0|150"), s("6|5603003|50|0"), s("6|1002|0|50"), s("7|5401|6000|0"), s("7|1002|0|6000")},
        s("业务")));
    QVERIFY(PostLines(db, 3, closing, s("结转损益")));

    QStringList faults;
    auto fill = [&](const QString& source, const QString& name) {
      const QString fault = m.fill(source, name, nullptr, 2026, 3, 3);
      if (!fault.isEmpty()) faults << fault;
      return m.path(name);
    };
    const QString statements = fill(m.definition(), s("报表.xlsx"));
    const QString quarter = fill(m.path(s("快捷报表/快捷表_小企业准则_利润表_季报.xlsx")), s("季报.xlsx"));
    const QString quarterCash =
        fill(m.path(s("快捷报表/快捷表_小企业准则_流量表_季报.xlsx")), s("流量.xlsx"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    const QStringList month = {s("1|9200"),  s("2|6000"), s("14|3000"), s("18|-100"),
                               s("19|-150"), s("21|300"), s("32|300")};
    const QStringList year = {s("1|34200"),
                              s("2|6000"),
                              s("14|7800"),
                              s("18|") + QString::number(100 - interest),
                              s("19|") + QString::number(-150 - interest),
                              s("21|") + plus(20300),
                              s("32|") + plus(20300)};
    auto in = [](const QStringList& lines, const char* column) {
      QStringList out;
      for (const QString& l : lines)
        out << l.section(u'|', 0, 0) + u'|' + s(column) + u'|' + l.section(u'|', 1);
      return out;
    };
    faults << LineFaults(Lines(statements, s("利润表")), in(month, "本月金额") + in(year, "本年累计金额"),
                         s("利润表"));
    faults << LineFaults(Lines(quarter, s("利润表")), in(year, "本季金额"), s("季报"));
    faults << LineFaults(Lines(statements, s("资产负债表")),
                         {s("1|期末余额|") + plus(121496), s("1|年初余额|100000")}, s("资产负债表"));
    // The cash flows start from March's opening in every column.
    faults << LineFaults(Lines(statements, s("现金流量表")),
                         {s("20|本月金额|1496"), s("21|本月金额|") + plus(120000),
                          s("22|本月金额|") + plus(121496), s("20|本年累计金额|1496"),
                          s("21|本年累计金额|") + plus(120000), s("22|本年累计金额|") + plus(121496)},
                         s("现金流量表"));
    faults << LineFaults(Lines(quarterCash, s("现金流量表")),
                         {s("21|本季金额|") + plus(120000), s("22|本季金额|") + plus(121496)}, s("流量季报"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

    // A year later the last-year figures hold the openings as well.
    FormulaContext ctx;
    FormulaSettings next = Month(db, 2027, 3);
    next.beginMonth = 3;
    ctx.SetContext(next);
    ctx.OpenCwCache();
    ctx.OpenAuxItemCache();
    ctx.OpenCashFlowCache();
    for (const QString& row :
         QStringList{s("上年全年损益净额(3103,5001)|34200"), s("上年一月至本月损益净额(3103,5602)|-7800"),
                     s("上年本月损益净额(3103,5001)|9200"), s("cw(1002,19)|") + plus(120000)}) {
      const QStringList f = row.split(u'|');
      QString value, error;
      QVERIFY2(EvaluateFormula(ctx, f[0], value, error), qPrintable(f[0] + u' ' + error));
      QVERIFY2(value == f[1], qPrintable(f[0] + u' ' + value));
    }
    QCOMPARE(m.shown(), QStringList());
  }

  // A basic-level trade union's January on the basic-level chart and on the
  // county-level one (whose further lines stay empty), by hand: the balance
  // sheet balances at the start and the end of the month with the incomes
  // and expenditures not yet carried forward, and the carry-forward as the
  // basic-level period end writes it (the 专项 grant into 工会资金结转, the
  // other incomes and every expenditure into 工会资金结余) changes no figure;
  // the 本期收支差额 is what the two accounts received.
  void unionMonth_data() {
    QTest::addColumn<int>("system");
    QTest::newRow("system 29") << 29;
    QTest::newRow("system 39") << 39;
  }
  void unionMonth() {
    QFETCH(int, system);
    MonthOnInstallation m({s("工会"), system, s("union29.sql")});
    QVERIFY(m.isValid());
    const QString bs = QStringLiteral("BS%1").arg(system), pl = QStringLiteral("PL%1").arg(system);
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      const QStringList faults =
          monthFaults(m, name, book, s("union29_202601.csv"), {{s("资产负债表"), bs}, {s("收入支出表"), pl}},
                      40, 20, {s("年初数"), s("期末数")});
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(BookCarryForward(
        m.db, s("结转本期收支"),
        QStringList{"11|401|3200|0", "11|402|12000|0", "11|408|35.60|0", "11|32203|0|15235.60",
                    "12|40302|5000|0", "12|32103|0|5000", "13|32203|14500|0", "13|50101|0|1200",
                    "13|50102|0|6800", "13|50405|0|2000", "13|50702|0|4500"}));
    QVERIFY(Cents(
        Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='4' or left(kjdm,1)='5'")), 0));
    const double moved = Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where left(kjdm,2)='32'"));
    QVERIFY(Cents(moved, 5735.60));
    check(s("后.xlsx"));
    if (QTest::currentTestFailed()) return;
    sheets::Workbook book;
    QVERIFY(book.open(m.path(s("后.xlsx"))));
    const QMap<QString, double> got =
        LabelledAmounts(book.sheet(s("收入支出表")), m_source.statements[pl].sides);
    for (const char* column : {"本月数", "本年累计数"})
      QVERIFY(Cents(got.value(s("三、本期收支差额|") + s(column)), moved));
    QCOMPARE(m.shown(), QStringList());
  }

  // A farmers' cooperative's January on the 2023 cooperative chart, by
  // hand: the balance sheet balances at the start and the end of the month
  // with the incomes and expenses not yet carried forward and 成员往来 split
  // by the side of each member's balance; the carry-forward into 本年盈余 and
  // on into 未分配盈余 changes no figure, 四、本年盈余 being what 本年盈余
  // received; the surplus shared out through 盈余分配 shows in the
  // distribution lines and the liabilities, and 六、年末未分配盈余 is the
  // ledger's 未分配盈余.
  void coopMonth() {
    MonthOnInstallation m(HandWorked(32));
    QVERIFY(m.isValid());
    const QList<QPair<QString, QString>> sheets = {{s("资产负债表"), s("BS32")},
                                                   {s("盈余及盈余分配表"), s("PL32")}};
    auto check = [&](const QString& name, const QString& csv, sheets::Workbook& book) {
      const QStringList faults =
          monthFaults(m, name, book, csv, sheets, 60, 20, {s("期末余额"), s("年初余额")});
      QVERIFY2(faults.isEmpty(), qPrintable(name + u' ' + faults.join(QStringLiteral("; "))));
    };
    auto amounts = [&](sheets::Workbook& book, const char* sheet, const char* statement) {
      return LabelledAmounts(book.sheet(s(sheet)), m_source.statements[s(statement)].sides);
    };
    sheets::Workbook before, carried, closed;
    check(s("前.xlsx"), s("coop32_202601.csv"), before);
    if (QTest::currentTestFailed()) return;
    QVERIFY(
        BookCarryForward(m.db, s("结转本年盈余"),
                         QStringList{"28|501|48000|0", "28|511|1800|0", "28|502|500|0", "28|331|0|50300",
                                     "29|331|40718.60|0", "29|521|0|35000", "29|522|0|120", "29|523|0|4100",
                                     "29|524|0|448.60", "29|529|0|800", "29|531|0|250"}));
    QVERIFY(Cents(Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='5'")), 0));
    const double surplus = Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where kjdm='331'"));
    QVERIFY(Cents(surplus, 9581.40));
    // 本年盈余 on into 未分配盈余, still the same figures.
    QVERIFY(InsertLines(m.db, 1, 31, {s("30|331|9581.40|0"), s("30|33202|0|9581.40")}, s("结转未分配盈余"),
                        false));
    check(s("结转.xlsx"), s("coop32_202601.csv"), carried);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Cents(amounts(carried, "盈余及盈余分配表", "PL32").value(s("四、本年盈余|本年金额")), surplus));
    // 盈余公积 a tenth, 盈余返还 by trade and 剩余盈余 by shares to 张三 (1)
    // and 李四 (2), 各项分配 closed into 未分配盈余.
    QVERIFY(InsertLines(
        m.db, 1, 31,
        {s("31|33201|8958.14|0"), s("31|322|0|958.14"), s("31|221|0|3600|1|1"), s("31|221|0|2400|2|1"),
         s("31|222|0|1200|1|1"), s("31|222|0|800|2|1"), s("32|33202|8958.14|0"), s("32|33201|0|8958.14")},
        s("盈余分配"), false));
    check(s("后.xlsx"), s("coop32_202601_closed.csv"), closed);
    if (QTest::currentTestFailed()) return;
    const double undistributed = Sum(m.db, s("select sum(JE) from yeGL where kjdm='33202'")) +
                                 Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where kjdm='33202'"));
    QVERIFY(Cents(undistributed, 35223.26));
    QVERIFY(Cents(amounts(closed, "盈余及盈余分配表", "PL32").value(s("六、年末未分配盈余|本年金额")),
                  undistributed));
    QVERIFY(Cents(amounts(closed, "资产负债表", "BS32").value(s("未分配盈余|期末余额")), undistributed));
    QCOMPARE(m.shown(), QStringList());
  }

  // A village collective's January on the 2024 chart, by hand: the balance
  // sheet balances at the start and the end of the month with the incomes
  // and expenses not yet carried forward, 内部往来 split by its households'
  // sides; the 收益及收益分配表's 本年收益 is what the carry-forward (incomes
  // in one voucher, expenses in another) moves into 本年收益, which changes no
  // figure, and its 年末未分配收益 is the balance sheet's 未分配收益.
  void villageMonth() {
    MonthOnInstallation m(HandWorked(72));
    QVERIFY(m.isValid());
    const QList<QPair<QString, QString>> sheets = {{s("资产负债表"), s("BS72")},
                                                   {s("收益及收益分配表"), s("PL72")}};
    QMap<QString, double> bs, pl;
    auto check = [&](const QString& name) {
      sheets::Workbook book;
      const QStringList faults = monthFaults(m, name, book, s("village72_202601.csv"), sheets, 60, 20,
                                             {s("期末余额"), s("年初余额")});
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
      bs = LabelledAmounts(book.sheet(s("资产负债表")), m_source.statements[s("BS72")].sides);
      pl = LabelledAmounts(book.sheet(s("收益及收益分配表")), m_source.statements[s("PL72")].sides);
    };
    check(s("前.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(Cents(pl.value(s("七、年末未分配收益|本年金额")), bs.value(s("未分配收益|期末余额"))));
    QVERIFY(
        BookCarryForward(m.db, s("结转本期收益"),
                         QStringList{"21|501|43000|0", "21|502|3000|0", "21|503|20000|0", "21|504|150|0",
                                     "21|321|0|66150", "22|321|23150|0", "22|511|0|5500", "22|512|0|600",
                                     "22|513|0|10750", "22|514|0|4800", "22|515|0|300", "22|521|0|1200"}));
    QVERIFY(Cents(Sum(m.db, s("select sum(jfJE)-sum(dfJE) from pzGL where left(kjdm,1)='5'")), 0));
    const double moved = Sum(m.db, s("select sum(dfJE)-sum(jfJE) from pzGL where kjdm='321'"));
    QVERIFY(Cents(moved, 43000));
    check(s("后.xlsx"));
    if (QTest::currentTestFailed()) return;
    QVERIFY(Cents(pl.value(s("四、本年收益|本年金额")), moved));
    QCOMPARE(m.shown(), QStringList());
  }
};

QTEST_MAIN(TstReportTemplates)
#include "tst_reporttemplates.moc"
