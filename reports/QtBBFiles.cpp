#include "reports/QtBBFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "foundation/AmountText.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/JetError.h"
#include "platform/sheets/Workbook.h"
#include "reports/AccountListChanges.h"
#include "reports/AccountPlaces.h"
#include "reports/FormulaContext.h"
#include "reports/MyFuns_Calc.h"
#include "reports/ReportWorkbook.h"
#include "reports/StatementChecks.h"

namespace {

const QString& Prefix() {
  static const QString p = QString::fromUtf8(kQuickReportPrefix);
  return p;
}

}  // namespace

QStringList QuickReportNames(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.xls*")});
  dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  QStringList out;
  for (const QString& name : dir.entryList())
    if (name.contains(Prefix())) out << name;
  return out;
}

QString QuickReportFileName(const QString& entered) {
  QString name = entered.trimmed().toLower();
  if (!name.endsWith(QStringLiteral(".xls")) && !name.endsWith(QStringLiteral(".xlsx")))
    name += QStringLiteral(".xlsx");
  return name;
}

QString QuickReportNameRefusal(const QString& name, const QStringList& listed, const QString& folder) {
  if (!name.startsWith(Prefix(), Qt::CaseInsensitive))
    return QStringLiteral("你所起的文件名字不符合要求！\r\r文件名必须以    快捷表_    几个字开头！");
  // A name is a file of the quick-report folder, nothing else.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QStringLiteral("..")))
    return QStringLiteral("你所起的文件名字不符合要求！\r\r文件名中不能含有  /  \\  ..  等字符！");
  const QString trimmed = name.trimmed();
  for (const QString& l : listed)
    if (l.trimmed() == trimmed) return QStringLiteral("文件夹中已经存在同名文件，不能重名！\r请另起文件名！");
  if (QuickReportFileExists(folder, trimmed))
    return QStringLiteral("文件夹中已经存在同名文件，不能重名！\r请另起文件名！");
  return {};
}

QString AddedQuickReportName(const QString& chosenPath) {
  const QString name = QFileInfo(chosenPath).fileName().toLower();
  return name.startsWith(Prefix(), Qt::CaseInsensitive) ? name : Prefix() + name;
}

bool QuickReportFileExists(const QString& folder, const QString& name) {
  for (const QString& f : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool HasMoneyAccounts(const QString& dbName) {
  return QueryRecordCount(dbName, QStringLiteral("select * from kjkmGL where hb ")) > 0;
}

bool CellsNamingGoneCodes(const QString& file, bool firstSheetOnly, const QSet<QString>& chart,
                          QList<GoneCodeCell>* out, QString* error) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return true;
  sheets::Workbook book;
  if (!book.open(file)) {
    if (error) *error = book.errorString();
    return false;
  }
  CellsNamingGoneCodes(book, firstSheetOnly, chart, out);
  return true;
}

void CellsNamingGoneCodes(const sheets::Workbook& book, bool firstSheetOnly, const QSet<QString>& chart,
                          QList<GoneCodeCell>* out) {
  QSet<int> lengths;
  QSet<QString> parents;
  for (const QString& code : chart) {
    lengths.insert(int(code.size()));
    for (int n = 1; n < code.size(); ++n)
      if (chart.contains(code.left(n))) parents.insert(code.left(n));
  }
  // Told unless the longest account above it in the chart has no sub-account.
  auto gone = [&](const QString& code) {
    if (chart.contains(code) || !lengths.contains(int(code.size()))) return false;
    QString above;
    for (int n = int(code.size()) - 1; n > 0 && above.isEmpty(); --n)
      if (chart.contains(code.left(n))) above = code.left(n);
    return above.isEmpty() || parents.contains(above);
  };
  const int sheets = firstSheetOnly ? std::min(1, book.sheetCount()) : book.sheetCount();
  for (int i = 0; i < sheets; ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    if (!ws->isWorksheet()) continue;
    QList<GoneCodeCell> found;
    ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
      const sheets::Value v = ws->value(r, c);
      QString formula;
      if (!v.isText() || !ReportCellFormula(v.textValue(), &formula)) return;
      for (const QString& code : AccountCodesInFormula(formula))
        if (gone(code)) found.append({ws->name(), sheets::cellName(r, c), code});
    });
    out->append(found);
  }
}

bool ChartCodes(const QString& dbName, QSet<QString>* codes) {
  DbQuery q;
  if (!OpenQuery(q, dbName, QStringLiteral("select dm from kjkmGL"))) return false;
  try {
    for (q->first(); !q->eof(); q->next())
      codes->insert(q->fieldByName(QStringLiteral("dm")).asString().trimmed());
  } catch (const jetdb::Error&) {
    CloseQuery(q, true);
    return false;
  }
  CloseQuery(q, true);
  return true;
}

namespace {

QString Qr(const char* utf8) { return QString::fromUtf8(utf8); }

const char kSharedAdvice[] =
    "快捷报表为各账套共用，请按本账套的科目代码另存一张表，或在[设计]中改用现有的代码。";

}  // namespace

QStringList QuickReportFollowFaults(const sheets::Workbook& followed, const QSet<QString>& chart,
                                    const QList<AccountListChange>& changes) {
  QStringList out;
  if (chart.isEmpty()) return out;
  constexpr int kListed = 30;
  QList<GoneCodeCell> gone;
  CellsNamingGoneCodes(followed, true, chart, &gone);
  if (!gone.isEmpty()) {
    out << Qr("▲注意：以下单元格的公式用到了本账套会计科目表中没有的科目代码，取数为零：");
    for (qsizetype i = 0; i < gone.size() && i < kListed; ++i)
      out << Qr("　　【") + gone[i].sheet + Qr("】") + gone[i].cell + Qr("：") + gone[i].code;
    if (gone.size() > kListed) out << Qr("　　……共 %1 处").arg(gone.size());
    out << Qr(kSharedAdvice);
  }
  // A result checked against accounts the chart lacks is said, as the
  // period end says it, rather than compared with nothing.
  const QStringList goneChecks = StatementCheckGoneAccounts(followed, chart);
  if (!goneChecks.isEmpty()) {
    out << Qr("▲错误：本表中以下数字的核对所列的结转科目在本账套会计科目表中已不存在，无法核对：");
    out << goneChecks;
    out << Qr(kSharedAdvice);
  }
  const QList<AccountListChange> nowhere = NewAccountsReadNowhere(followed, 1, changes, chart);
  if (!nowhere.isEmpty()) {
    out << Qr("▲注意：本表逐个列出了以下科目的同级科目，却没有把它们列入任何一行，它们的金额不在本表中：");
    for (qsizetype i = 0; i < nowhere.size() && i < kListed; ++i)
      out << Qr("　　") + nowhere[i].code + u' ' + nowhere[i].name;
    if (nowhere.size() > kListed) out << Qr("　　……共 %1 个").arg(nowhere.size());
    out << Qr("快捷报表为各账套共用，请按本账套的科目另存一张表，在[设计]中把它们加入应列的行。");
  }
  return out;
}

bool QuickReportMoney(FormulaContext& ctx, StatementMoney* money) {
  // The money accounts that no other money account stands above.
  QStringList top;
  const QStringList& all = ctx.moneyAccounts();
  for (const QString& code : all)
    if (!code.isEmpty() && std::none_of(all.begin(), all.end(), [&](const QString& o) {
          return o != code && !o.isEmpty() && code.startsWith(o);
        }))
      top << code;
  if (top.isEmpty() || top.size() > kMaxFormulaCalls) return false;
  QStringList calls;
  for (const QString& code : std::as_const(top))
    calls << QStringLiteral("cw(") + code + QStringLiteral(",6)");
  QString value, error;
  if (!EvaluateFormula(ctx, calls.join(u'+'), value, error)) return false;
  TextFigure figure;
  if (!ReadFigureText(value, 2, &figure)) return false;
  money->value = figure.value;
  money->named = Qr("货币资金（") + top.join(Qr("、")) + Qr(" 的期末余额）");
  return true;
}

QStringList QuickReportStatementFaults(const QString& filled, const QString& dbName, int year, int month,
                                       int beginYear, int beginMonth, const StatementMoney* money,
                                       FormulaContext* fill) {
  QStringList faults;
  try {
    sheets::Workbook book;
    if (!book.open(filled)) throw jetdb::Error(book.errorString());
    const QString path = DbFilePath(dbName, 0);
    SelectDbPassword(path);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
    faults =
        StatementCheckFaults(book, month, CarriedFromLedgerOn(db, year, month, beginYear, beginMonth, fill),
                             money ? std::optional<StatementMoney>(*money) : std::nullopt);
  } catch (const jetdb::Error& e) {
    return {Qr("▲错误：无法核对本表：") + e.message()};
  }
  if (faults.isEmpty()) return {};
  QStringList out{Qr("▲错误：本表中以下数字对不上，报送前请查明：")};
  out << faults;
  out << Qr("　　可能原因：有的科目没有列入报表的任何一行（如新增的下级科目），或列入了两行。");
  out << Qr("　　处理方法：快捷报表为各账套共用，请按本账套的科目另存一张表，在[设计]中检查这些行的公式。");
  return out;
}
