#include "periodend/PzQmRun.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyPassword.h"
#include "foundation/MyPzhRenumber.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/SystemErrorText.h"
#include "periodend/AutoVouchers.h"
#include "periodend/ClosingAccountCheck.h"
#include "periodend/NextYearOpening.h"
#include "periodend/OpenProfitAndLoss.h"
#include "periodend/SetReportTemplate.h"
#include "periodend/StatementChecks.h"
#include "periodend/WaitingReports.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"
#include "platform/sheets/Workbook.h"
#include "reports/FormulaContext.h"
#include "reports/FormulaLedger.h"
#include "reports/ReportWorkbook.h"
#include "vouchers/BudgetEntries.h"

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

void lines(const MemoSink& memo, std::initializer_list<const char*> texts) {
  for (const char* t : texts) memo(u(t));
}

}  // namespace

bool RefreshLineStatistics(jetdb::Connection& db) {
  sqlite3* h = db.handle();
  if (!h || !sqlite3_get_autocommit(h)) return false;
  auto integer = [h](const char* sql, sqlite3_int64* value) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_type(st, 0) != SQLITE_NULL) {
      *value = sqlite3_column_int64(st, 0);
      found = true;
    }
    sqlite3_finalize(st);
    return found;
  };
  sqlite3_int64 lines = 0;
  if (!integer("SELECT count(*) FROM pzGL", &lines) || lines == 0) return false;
  // The smallest count of the table's indexes: a sampled analysis estimates
  // it, mostly above the truth.
  sqlite3_int64 counted = 0;
  const bool analysed = integer(
      "SELECT min(CAST(stat AS INTEGER)) FROM sqlite_stat1 WHERE tbl='pzGL' COLLATE NOCASE", &counted);
  if (analysed && counted > 0 && lines < 2 * counted) return false;
  return sqlite3_exec(h, "PRAGMA analysis_limit=2000; ANALYZE pzGL", nullptr, nullptr, nullptr) == SQLITE_OK;
}

QList<YearMonth> PeriodEndMonths(const PeriodEndRange& r) {
  QList<YearMonth> months;
  if (ComparePeriods(r.y1, r.m1, r.y2, r.m2, false) < 0) return months;
  if (r.y1 == r.y2) {
    for (int m = r.m1; m <= r.m2; ++m) months.append({r.y1, m});
    return months;
  }
  for (int y = r.y1; y <= r.y2; ++y) {
    const int from = y == r.y1 ? r.m1 : 1;
    const int to = y == r.y2 ? r.m2 : 12;
    for (int m = from; m <= to; ++m) months.append({y, m});
  }
  return months;
}

QList<int> PeriodEndRightItems(int jzYear, int jzMonth, int y1, int m1) {
  const int d = ComparePeriods(jzYear, jzMonth, y1, m1, true);
  if (d < -1) return {68, 67};
  if (d == -1) return {67};
  return {66};
}

bool PeriodEndAsksPassword(int jzYear, int jzMonth, int y1, int m1) {
  return y1 < jzYear && !(jzMonth < 6 && m1 > 6);
}

PeriodEndContext PeriodEndSetFromRow(jetdb::Dataset& sets, int* jzYear, int* jzMonth) {
  PeriodEndContext pe;
  const auto text = [&sets](const char* f) { return sets.fieldByName(QString::fromLatin1(f)).asString(); };
  const auto number = [&sets](const char* f) {
    return int(sets.fieldByName(QString::fromLatin1(f)).asInteger());
  };
  // An old list without the column reads as a set of the ordinary rules.
  const jetdb::Field lx = sets.findField(QStringLiteral("zdLX"));
  pe.zdLX = lx.isValid() ? int(lx.asInteger()) : 0;
  const jetdb::Field eMail = sets.findField(QStringLiteral("eMail"));
  pe.zdbh = eMail.isValid() ? SetSystemNumber(eMail.asString()) : 0;
  pe.dbName = text("dbname").trimmed();
  pe.setName = text("mc");
  pe.dwmc = text("dwmc");
  pe.TID = text("TID");
  pe.dwzg = text("dwzg");
  pe.dwkj = text("dwkj");
  pe.dwjz = text("dwjz");
  pe.dwsh = text("dwsh");
  pe.setId = number("id");
  pe.beginYear = number("beginYear");
  pe.beginMonth = number("beginMonth");
  if (jzYear) *jzYear = number("jzYear");
  if (jzMonth) *jzMonth = number("jzMonth");
  pe.operatorName = OperatorName;
  return pe;
}

QStringList ReportDefinitionWarning(const QString& fileName, bool blank) {
  QStringList l{
      u("　▲错误："), u("　　报表定义表：") + SysDataDir + fileName,
      blank ? u("　　内容空白！所以本月生成的报表也将是空白的。") : u("　　不存在！所以本月报表没有生成。")};
  for (const char* t : {"", "　　说明：", "　　在创建账套时，系统都会为每个账套配上一个报表定义表，",
                        "　　每次期末处理时，都会根据报表定义表来生成实际的报表，",
                        "　　如果没有报表定义表，就无法生成实际的报表，",
                        "　　如果报表定义表空白，生成实际的报表也会是空白的。", "", "　　错误产生原因："})
    l << u(t);
  l << u("　　手工拷贝软件到另一个位置时漏掉了：") + fileName;
  for (const char* t : {"　　或其他原因导致这个文件丢失。", "", "　　处理方法：",
                        "　　进入[基础设置－报表设计]、点击[从别处导入]，", "　　这样即可恢复它。", ""})
    l << u(t);
  return l;
}

QStringList PeriodEndInstructions() {
  QStringList l;
  for (const char* t : {"",
                        "●在这里，系统将自动按顺序完成以下流程：",
                        "",
                        "　1)删除上次处理时自动产生的凭证及报表[若有]；",
                        "　2)根据[基础设置]-[期末凭证设置]中的设置自动产生凭证；",
                        "　　如果不想让系统自动运行之，则可在[期末凭证设置]中暂停之；",
                        "　3)如果是12月份，则自动产生下一年度初始余额；",
                        "　4)根据[基础设置]-[报表设计]中的设置自动产生报表；",
                        "　5)如果成功，则[记账年月]变成下一个月份。",
                        "",
                        "●说明：",
                        "",
                        "1)左边账套名称后面的[记账年月]是指输入凭证时的默认年月；",
                        "　　　只是让你看，不用去管它！",
                        "　右边的年、月是指你现在要处理的年月；需要手工输入；",
                        "",
                        "2)每次[期末处理]完一个月份，[记账年月]就往后挪一个月，即：",
                        "　处理完5月份，[记账年月]就变成了6月份，",
                        "　处理完6月份，[记账年月]就变成了7月份，",
                        "　、、、、、、以此类推；",
                        "　如果再去处理了5月份，则[记账年月]就又变成了6月份。",
                        "",
                        "　处理完毕后，这个[记账年月]就会显示在左边账套名称后面的",
                        "　　　　　　　[记账年月]里(取代当前的)。",
                        "",
                        "3)[记账年月]的作用就是：",
                        "　当进入[凭证输入]时，[记账年月]自动作为凭证的年月，",
                        "　这样就不需要每次输入凭证的年月(当然还可以更改为别的年月)。",
                        "",
                        "4)右边年、月可以小于、或等于左边账套名称后面的[记账年月]，",
                        "　　　但不能大于左边账套名称后面的[记账年月]。",
                        "　如果要处理的年月大于左边账套名称后面的[记账年月]，",
                        "　　　那么可以从这个[记账年月]逐月处理到现在的年月。",
                        "",
                        "5)本处期末处理后，如果你又增、删、改了以前月份的凭证，那么：",
                        "　只要从那个月份开始，逐月进行“期末处理”即可。",
                        "　　　　(处理前不必手工清除那些系统自动产生的凭证)，",
                        "　　　　(系统会自动先删除、再重新生成那些自动凭证)。",
                        "",
                        "6)处理完毕，即可在[输出：基本-会计报表]中查询打印报表。",
                        ""})
    l << u(t);
  return l;
}

bool CheckPeriodEndRange(const PeriodEndContext& set, int jzYear, int jzMonth, const PeriodEndRange& r,
                         const MemoSink& memo) {
  const QString word = r.multiMonth ? u("年月(指开始年月)") : u("年月");
  if (set.dbName.isEmpty()) {
    lines(memo, {"", "　▲严重错误：账套没有对应的数据库！", "　　处理方法：（严重！无法处理）！"});
    return false;
  }
  if (!AccountSetDbExists(set.dbName, false)) {
    lines(memo, {"", "　▲严重错误：账套对应的数据库不存在！", "　　处理方法：（严重！无法处理）！"});
    return false;
  }
  if (r.y2 - r.y1 > 3) {
    lines(memo, {"", "　▲错误：", "　　一次性处理最多不能超过 3 年！", "", "　　处理方法：",
                 "　　请重新输入右侧的起止年月，然后再处理。"});
    return false;
  }
  if (ComparePeriods(r.y1, r.m1, r.y2, r.m2, false) < 0) {
    lines(memo, {"", "　▲错误：", "　　你所输入的终止年月不能早于起始年月！", "　　本次没有处理！", "",
                 "　　处理方法：", "　　请重新正确输入右侧的年月，然后再处理。"});
    return false;
  }
  if (ComparePeriods(r.y1, r.m1, set.beginYear, set.beginMonth, false) > 0) {
    lines(memo, {"", "　▲错误："});
    memo(u("　　你所输入的") + word + u("不能早于该账套的启用年月！"));
    lines(memo, {"　　早于启用年月就无法处理，所以本次没有处理！", "", "　　处理方法：",
                 "　　请重新正确输入右侧的年月，然后再处理。"});
    return false;
  }
  if (PeriodEndAsksPassword(jzYear, jzMonth, r.y1, r.m1)) {
    // Typed masked and checked against the operator's stored hash.
    QString answer;
    if (!AskPassword(u("你要处理的月份比较早，为防止误操作，  \r请输入密码，即：                      \r\r"
                       "你登录软件时录什么密码，              \r这里就录什么，                        \r"
                       "如果没密码、直接点击 ok               \r"),
                     answer, u("请再次确认！"))) {
      lines(memo, {"", "　△提示：本次没有处理！", ""});
      return false;
    }
    if (!ReenteredPasswordMatches(answer)) {
      lines(memo, {"", "　△提示：要求确认的密码不符，没有处理！", ""});
      ShowMessage(u("密码不符，没有处理！"));
      return false;
    }
  }
  if (ComparePeriods(r.y1, r.m1, jzYear, jzMonth, false) < 0) {
    const QString jz = QString::number(jzYear) + u("年") + QString::number(jzMonth) + u("月");
    lines(memo, {"", "　▲错误："});
    memo(u("　　你所输入的") + word + u("太大！所以本次没有处理！"));
    lines(memo, {"", "　　请按以下方法操作：", "　1)先勾选账套；", "　2)再输入年、月"});
    memo(u("　　输入的") + word + u("不能晚于本账套的记账年月，即：") + jz);
    memo(u("　　若要处理更晚的年月，必须从：") + jz + u("　开始处理，"));
    memo(u("　　逐月处理到需要的年、月；不能跳月份处理！"));
    return false;
  }
  const QString definition = ReportDefinitionFileName(set.setId);
  // A set of a system that ships no template never had a definition: the
  // data check's hint, not an error every month.
  if (!QFileInfo::exists(SysDataDir + definition)) {
    const QStringList told = SystemShipsReportTemplate(set.zdbh)
                                 ? ReportDefinitionWarning(definition, false)
                                 : QStringList{QString()} + NoReportTemplateHint();
    for (const QString& l : told) memo(l);
  }
  return true;
}

PeriodEndRun::PeriodEndRun(PeriodEndContext set, const PeriodEndRange& range, const PeriodEndOptions& options,
                           PeriodEndSinks sinks)
    : m_pe(std::move(set)), m_range(range), m_options(options), m_sinks(std::move(sinks)) {
  m_pe.memo = [this](const QString& line) { Memo(line); };
  m_pe.progressRange = [this](int max) {
    if (m_sinks.progressRange) m_sinks.progressRange(max);
  };
  m_pe.progressStep = [this] {
    if (m_sinks.progressStep) m_sinks.progressStep();
  };
  m_pe.progressLabel = [this](const QString& text) {
    if (m_sinks.progressLabel) m_sinks.progressLabel(text);
  };
  m_pe.reopenFormulaContext = [this] { PrepareFormulaContext(false); };
  m_pe.severalMonths = PeriodEndMonths(m_range).size() > 1;
  generate = [](PeriodEndContext& pe) { return GenerateAutoVouchers(pe); };
}

PeriodEndRun::~PeriodEndRun() = default;

void PeriodEndRun::Memo(const QString& line) const {
  // SQLite's and the file routines' words, as the steps caught them, in Chinese.
  if (m_sinks.memo) m_sinks.memo(SystemErrorText(line));
}

void PeriodEndRun::Repaint() const {
  if (m_sinks.repaint) m_sinks.repaint();
}

void PeriodEndRun::FailPoint(const char* point) const {
  if (fault) fault(point);
}

QString PeriodEndRun::definitionPath() const { return SysDataDir + ReportDefinitionFileName(m_pe.setId); }

QString PeriodEndRun::monthReportPath(int year, int month) const {
  return ReportDir + MonthReportFileName(m_pe.setId, year, month);
}

bool PeriodEndRun::Open() {
  // A committed workbook or definition of an earlier run or chart change
  // that stays waiting: a month run now would fill from, or mark over, what
  // is not in place yet.
  if (const QStringList left = SettleMonthReports(m_pe.dbName, m_pe.setId); !left.isEmpty()) {
    Memo(u("　▲错误：上次已完成的改动中，以下文件的新内容没能放到位，本次不做期末处理："));
    for (const QString& line : left) Memo(u("　　") + line);
    lines(m_pe.memo, {"", "　　处理方法：", "　　新内容已保留，下次会再放一次。",
                      "　　请检查这些文件所在的文件夹是否可以写入、磁盘是否已满，然后再做期末处理。"});
    return false;
  }
  try {
    const QString path = DbFilePath(m_pe.dbName);
    SelectDbPassword(path);
    m_pe.db = jetdb::Connection::open(path, DbPassword);
  } catch (const jetdb::Error& e) {
    Memo(u("　▲错误：") + e.message());
    return false;
  }
  m_formulas = std::make_unique<FormulaContext>(std::make_unique<DatabaseLedgerSource>(m_pe.dbName, m_pe.db));
  m_pe.formulas = m_formulas.get();
  return true;
}

void PeriodEndRun::PrepareFormulaContext(bool full) {
  FormulaContext& f = *m_formulas;
  m_pe.ProgressRange(11);
  if (full) {
    FormulaSettings s;
    s.dbName = m_pe.dbName;
    s.year = m_pe.year;
    s.month = m_pe.month;
    s.rangeFrom = 1;
    s.rangeTo = m_pe.month;
    s.beginYear = m_pe.beginYear;
    s.beginMonth = m_pe.beginMonth;
    s.unitName = m_pe.dwmc;
    s.taxNumber = m_pe.TID;
    s.unitHead = m_pe.dwzg;
    s.unitAccountant = m_pe.dwkj;
    s.government = m_pe.zdLX == 1;
    f.SetContext(s);
    m_pe.ProgressStep();
    f.CloseAccountSequenceCache();
    f.CloseAuxSequenceCache();
    f.CloseAuxSequence2Cache();
    m_pe.ProgressStep();
  }
  if (full) {
    f.OpenCwCache();
    f.OpenAuxItemCache();
    f.OpenCashFlowCache();
  } else {
    // The month's steps write only its own lines (and next year's openings):
    // the years read stay, and only the month is read again.
    f.ReopenAfterMonthChanged(m_pe.year, m_pe.month);
  }
  m_pe.ProgressStep();
  m_pe.ProgressStep();
  m_pe.ProgressStep();
  // Without a workbook to fill this month there is no cash-flow statement to miss.
  const bool reportToFill = !m_options.noReports && QFileInfo::exists(definitionPath());
  if (full && reportToFill && f.moneyAccounts().isEmpty())
    lines(m_pe.memo,
          {"　▲错误：", "　　你没有选择货币性代码(即现金/银行存款等科目)", "　　这样无法生成现金流量报表。",
           "　　若有类似[流入/流出]公式则以零替代。", "", "　　处理方法：",
           "　　在[基础设置]－[会计科目设置]中，", "　　将现金、银行存款等科目的货币属性设为：是。"});
}

bool PeriodEndRun::ProcessPeriodEndMonth(int year, int month) {
  if (m_sinks.letMessagesThrough) m_sinks.letMessagesThrough();
  m_pe.year = year;
  m_pe.month = month;
  m_pe.monthProblems = 0;
  m_written = false;
  m_waitingReport.clear();
  const QString Y = QString::number(year), M = QString::number(month);
  if (PeriodEndMonths(m_range).size() > 1) {
    Memo(QString());
    Memo(u("----------") + Y + u("年") + M + u("月"));
    Memo(QString());
  }
  if (!m_pe.db && !Open()) return false;
  RefreshLineStatistics(*m_pe.db);
  bool committed = false;
  bool reportFilled = false;
  try {
    jetdb::Transaction tx(*m_pe.db);
    PrepareFormulaContext(true);
    if (!generate(m_pe)) {
      // Its lines so far go with the rest of the month's work.
      lines(m_pe.memo, {"　△提示：本月的数据保持处理前的样子，没有改动。", ""});
      return false;
    }
    // Income or expense left open where the set closes them: not closed.
    if (ReportOpenProfitAndLoss(m_pe) > 0) m_pe.NoteProblem();
    // The year's result left on the account the carry-forwards book into:
    // not closed either, like open income.
    if (ReportClosingAccountsLeft(m_pe) > 0) m_pe.NoteProblem();
    if (m_options.renumber && RenumberVouchersOn(m_pe.db, year, month, false))
      Memo(u("　☆") + Y + u("年") + M + u("月份的凭证号已经重排。"));
    Repaint();
    if (m_pe.zdLX == 1) static_cast<void>(NumberBudgetVouchersMonthOn(m_pe.db, year, month));
    Repaint();
    if (month == 12) {
      // Its own savepoint: a failure keeps next year's rows as they were.
      if (!BuildNextYearOpening(m_pe.db, year, m_pe.memo, [this] { FailPoint("december"); }))
        m_pe.NoteProblem();
      Repaint();
    }
    if (!m_options.noReports && QFileInfo::exists(definitionPath())) {
      PrepareFormulaContext(false);
      reportFilled = GenerateReportWorkbook(year, month);
      // The statements just written checked against each other and the
      // ledger; told before filing, the books close all the same.
      if (reportFilled) static_cast<void>(ReportStatementChecks(m_pe, definitionPath(), m_waitingReport));
      // Kept open for the checks: they read the year the fill read.
      CloseFormulaCaches();
      Repaint();
    }
    FailPoint("commit");
    tx.commit();
    committed = true;
  } catch (const std::exception& e) {
    // The workbook was filled from lines that are now undone.
    const bool reportRemoved = reportFilled && QFile::remove(m_waitingReport);
    lines(m_pe.memo, {"　▲错误：本月的处理没有完成，数据保持处理前的样子。"});
    const auto* db = dynamic_cast<const jetdb::Error*>(&e);
    if (db) Memo(u("　　") + db->message());
    if (reportRemoved) Memo(u("　　本次生成的本月报表已经删除。"));
    lines(m_pe.memo, {"", "　　处理方法：", "　　请检查是否有他人打开了数据或同时运行该功能，",
                      "　　请其退出，然后再运行此处功能。"});
  }
  // The old workbook goes only with a month that was written.
  if (committed && m_options.noReports) static_cast<void>(QFile::remove(monthReportPath(year, month)));
  if (committed && reportFilled) InstallReportWorkbook(year, month);
  m_written = committed;
  if (committed && m_pe.monthProblems > 0)
    Memo(u("　▲错误：") + Y + u("年") + M + u("月的处理有错误(见上面的提示)，本月没有处理完毕。"));
  return committed && m_pe.monthProblems == 0;
}

void PeriodEndRun::CloseFormulaCaches() {
  FormulaContext& f = *m_formulas;
  f.CloseCwCache();
  f.CloseAccountSequenceCache();
  f.CloseAuxItemCache();
  f.CloseAuxSequenceCache();
  f.CloseAuxSequence2Cache();
  f.CloseCashFlowCache();
}

bool PeriodEndRun::GenerateReportWorkbook(int year, int month) {
  const QString target = monthReportPath(year, month);
  ReportFillProgress progress;
  progress.sheetStarted = [this](int sheet, qint64 cells) {
    m_pe.ProgressRange(int(std::min<qint64>(cells, 1 << 30)));
    m_pe.ProgressLabel(u("报表") + QString::number(sheet + 1) + u("："));
  };
  progress.advanced = [this](qint64 passed) {
    if (m_sinks.progressPosition) m_sinks.progressPosition(int(std::min<qint64>(passed, 1 << 30)));
  };
  // The new workbook waits under a name of its own until the month is
  // committed (InstallReportWorkbook); the month's earlier one stays.
  ReportFillResult r;
  if (sheets::Workbook::isOpenElsewhere(target)) {
    r.outcome = ReportFillResult::Outcome::TargetInUse;
  } else {
    const int token = MarkMonthCommit(*m_pe.db);
    r = FillReportWorkbook(*m_formulas, definitionPath(), WaitingReportPath(target, token), ReportSheets::All,
                           progress);
    if (r.filled()) m_waitingReport = r.savedPath;
  }
  r.savedPath = target;
  if (r.blank)
    for (const QString& l : ReportDefinitionWarning(ReportDefinitionFileName(m_pe.setId), true)) Memo(l);
  switch (r.outcome) {
    case ReportFillResult::Outcome::Filled:
      // The books are closed either way; the report's failed cells are told.
      for (const QString& l : ReportFillFailureLines(r)) Memo(l);
      return true;
    case ReportFillResult::Outcome::SameFile:
    case ReportFillResult::Outcome::TargetInUse:
      m_pe.NoteProblem();
      Memo(u("　▲错误：报表文件[") + r.savedPath + u("]"));
      lines(m_pe.memo, {"　　处理方法：", "　　请先手工关闭所有的 Excel 文件再运行这里。"});
      return false;
    case ReportFillResult::Outcome::SourceUnreadable:
      m_pe.NoteProblem();
      lines(m_pe.memo, {"　▲错误：生成报表时产生错。"});
      if (!r.error.isEmpty()) Memo(u("　　原因：") + r.error);
      lines(m_pe.memo, {"", "　　处理方法：", "　　请在[基础设置]－[报表设计]中检查报表定义是否正确。"});
      return false;
    case ReportFillResult::Outcome::SaveFailed:
      // The definition is sound: the file could not be written (a full disk, no right to write).
      m_pe.NoteProblem();
      Memo(u("　▲错误：报表文件[") + target + u("]没有写成，本月原有的报表保持不变。"));
      if (!r.error.isEmpty()) Memo(u("　　原因：") + r.error);
      lines(m_pe.memo,
            {"", "　　处理方法：", "　　请检查报表文件夹所在的磁盘是否已满、是否可以写入，然后再处理本月。"});
      return false;
  }
  return false;
}

void PeriodEndRun::InstallReportWorkbook(int year, int month) {
  const QString target = monthReportPath(year, month);
  os::crashPoint("report.install");
  if (atomicfile::replace(m_waitingReport, target)) return;
  m_pe.NoteProblem();
  Memo(u("　▲错误：报表文件[") + target + u("]没有写成，本月原有的报表保持不变。"));
  lines(m_pe.memo, {"　　处理方法：", "　　请检查报表文件夹是否可以写入，然后再处理本月。"});
}
