#include "spreadsheetio/ExportRun.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "books/LedgerRows.h"
#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/JetError.h"
#include "platform/os/AtomicFile.h"
#include "platform/sheets/Workbook.h"
#include "reports/ReportFiles.h"
#include "spreadsheetio/ExportSheets.h"

namespace {

void report(const std::function<void(const QString&)>& f, const QString& text) {
  if (f) f(text);
}

struct Account {
  QString dm, mc;
  int fx = 0, sx = 0;
};
struct Item {
  qint64 id = 0;
  int bh = 0, sx = 0;
  QString mc, dwmc;
};

// The rows of a statement on the set's file; nullopt after the error was shown.
std::optional<QList<LedgerQueryRow>> ledgerRows(const QString& db, const QString& sql, const QString& p1,
                                                const QString& p2, const QString& p3) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, p1, p2, p3, {}, true)) return std::nullopt;
  QList<LedgerQueryRow> rows = ReadBookRows(*q);
  CloseQuery(q, true);
  return rows;
}

// The rows of an item ledger query of one account, by item, each item's rows
// in the query's order.
using ItemRows = QHash<qint64, QList<LedgerQueryRow>>;
std::optional<ItemRows> itemRows(const QString& db, const QString& sql, const QString& code,
                                 const QString& year) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, code, code, year, {}, true)) return std::nullopt;
  const QList<LedgerQueryRow> rows = ReadBookRows(*q);
  const int at = q->fieldIndex(QStringLiteral("fzdm1"));
  ItemRows out;
  int i = 0;
  for (q->first(); !q->eof() && i < rows.size(); q->next(), ++i)
    out[at < 0 ? 0 : q->field(at).asInteger()].append(rows[i]);
  CloseQuery(q, true);
  return out;
}

std::optional<QList<Account>> accounts(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, {}, {}, {}, {}, true)) return std::nullopt;
  QList<Account> out;
  const int dm = q->fieldIndex(QStringLiteral("dm")), mc = q->fieldIndex(QStringLiteral("mc")),
            fx = q->fieldIndex(QStringLiteral("fx")), sx = q->fieldIndex(QStringLiteral("sx"));
  for (q->first(); !q->eof(); q->next())
    out.append({q->field(dm).asString().trimmed(), q->field(mc).asString().trimmed(),
                fx < 0 ? 1 : AccountSideOf(q->field(fx)), int(q->field(sx).asInteger())});
  CloseQuery(q, true);
  return out;
}

std::optional<QList<Item>> items(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, {}, {}, {}, {}, true)) return std::nullopt;
  QList<Item> out;
  const int id = q->fieldIndex(QStringLiteral("id")), bh = q->fieldIndex(QStringLiteral("bh")),
            sx = q->fieldIndex(QStringLiteral("sx")), mc = q->fieldIndex(QStringLiteral("mc")),
            dw = q->fieldIndex(QStringLiteral("dwmc"));
  for (q->first(); !q->eof(); q->next())
    out.append({q->field(id).asInteger(), int(q->field(bh).asInteger()), int(q->field(sx).asInteger()),
                q->field(mc).asString().trimmed(), dw < 0 ? QString() : q->field(dw).asString().trimmed()});
  CloseQuery(q, true);
  return out;
}

// Notes the account line of a sheet just written, while it is in memory.
void noteTitle(SheetTitles& titles, const sheets::Worksheet* ws) { titles.insert(ws, ws->valueText(3, 2)); }

// A new ledger workbook as a spreadsheet program starts one: one blank sheet.
std::unique_ptr<sheets::Workbook> newBook() { return std::make_unique<sheets::Workbook>(1); }

}  // namespace

// ---------------------------------------------------------------- names

QString ExportFileName(int mode, int kind) {
  switch (mode * 10 + kind) {
    case 11:
    case 21:
    case 31:
      return QStringLiteral("明细账");
    case 12:
      return QStringLiteral("辅助账");
    case 22:
      return QStringLiteral("辅助账（三栏）");
    case 23:
      return QStringLiteral("辅助账（数量外币）");
    case 41:
      return QStringLiteral("明细账（三栏）");
    case 42:
      return QStringLiteral("明细账（数量外币）");
    default:
      return {};
  }
}

QStringList ExportItemWords(const ExportRequest& r) {
  QStringList out;
  if (r.vouchers) out << QStringLiteral("凭证");
  if (r.generalLedger) out << QStringLiteral("总账");
  for (int k = 1; k <= 3; ++k)
    if (r.detail[k - 1] && !ExportFileName(r.mode, k).isEmpty()) out << ExportFileName(r.mode, k);
  if (r.journals) out << QStringLiteral("日记账");
  return out;
}

QString ExportFilePath(const QString& folder, const QString& setName, const QString& year,
                       const QString& word) {
  return folder +
         SafeFileName(setName.trimmed() + QLatin1Char('_') + year + QLatin1Char('_') + word.trimmed()) +
         QStringLiteral(".xlsx");
}

QString FirstOldExportFile(const ExportRequest& r, const QStringList& setNames) {
  const QStringList words = ExportItemWords(r);
  for (const QString& set : setNames)
    for (const QString& w : words) {
      const QString path = ExportFilePath(r.folder, set, r.year, w);
      if (QFileInfo::exists(path)) return path;
    }
  return {};
}

QString CollidingSetsMessage(const ExportRequest& r, const QStringList& setNames) {
  QHash<QString, QString> owner;  // file → the set it was named for
  for (const QString& set : setNames)
    for (const QString& w : ExportItemWords(r)) {
      const QString path = ExportFilePath(r.folder, set, r.year, w);
      const auto it = owner.constFind(path);
      if (it == owner.constEnd()) {
        owner.insert(path, set);
        continue;
      }
      return QStringLiteral("账套“") + *it + QStringLiteral("”和账套“") + set +
             QStringLiteral("”导出的文件名相同：\n\n") + QDir::toNativeSeparators(path) +
             QStringLiteral("\n\n文件名中不能有的字符都换成了“_”。请先修改其中一个账套的名称，然后再导出！");
    }
  return {};
}

QString OldExportFileMessage(const QString& path) {
  return QStringLiteral("存在一个旧的同名文件：\n\n") + QDir::toNativeSeparators(path) +
         QStringLiteral("\n\n请先把该旧文件移开或删除，然后再导出！");
}

QStringList ExportReportFiles(const QString& reportFolder, int setId, const QString& year, int firstMonth,
                              int lastMonth) {
  QStringList out;
  const QString head = QStringLiteral("报表_帐套%1_").arg(setId) + year;
  for (const QString& name : MonthReportFiles(reportFolder, setId, false)) {
    if (!name.startsWith(head, Qt::CaseInsensitive) ||
        !name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
      continue;
    for (int m = firstMonth; m <= lastMonth; ++m)
      if (name.contains(QStringLiteral("_%1%2.xlsx").arg(year).arg(m, 2, 10, QLatin1Char('0')),
                        Qt::CaseInsensitive)) {
        out << name;
        break;
      }
  }
  return out;
}

QStringList ExistingReportCopies(const ExportRequest& r, const QList<ExportSetInfo>& sets,
                                 const QString& reportFolder) {
  QStringList out;
  if (!r.reports || reportFolder.isEmpty()) return out;
  for (const ExportSetInfo& s : sets)
    for (const QString& name : ExportReportFiles(reportFolder, s.id, r.year, r.firstMonth, r.lastMonth))
      if (QFileInfo::exists(r.folder + name) && !out.contains(r.folder + name)) out << r.folder + name;
  return out;
}

QList<std::pair<QString, QString>> ExportCovers() {
  return {{QStringLiteral("cover_bb1.xlsx"), QStringLiteral("_报表_封面.xlsx")},
          {QStringLiteral("cover_pz1.xlsx"), QStringLiteral("_凭证_封面.xlsx")},
          {QStringLiteral("cover_pz2.xlsx"), QStringLiteral("_凭证_封底.xlsx")},
          {QStringLiteral("cover_zb1.xlsx"), QStringLiteral("_账簿_封面.xlsx")},
          {QStringLiteral("cover_zb2.xlsx"), QStringLiteral("_账簿_启用页.xlsx")}};
}

QStringList CopyExportCovers(const QString& templateFolder, const QString& folder) {
  QStringList problems;
  for (const auto& [from, to] : ExportCovers()) {
    const QString source = templateFolder + from, target = folder + to;
    if (QFileInfo::exists(target)) continue;
    if (!QFileInfo(source).isFile()) {
      problems << to + QStringLiteral("：找不到封面模板 ") + QDir::toNativeSeparators(source);
      continue;
    }
    QString error;
    if (!atomicfile::copy(source, target, &error)) problems << to + QStringLiteral("：") + error;
  }
  return problems;
}

QString CoversDoneMessage(const QStringList& problems) {
  if (problems.isEmpty()) return QStringLiteral("封面导出完毕！");
  return QStringLiteral("以下封面没有导出：\n\n") + problems.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- used accounts

bool UsedSubjects::hasPair(const QString& code, qint64 item) const {
  return pairs.contains(code + QLatin1Char('|') + QString::number(item));
}

bool UsedSubjects::hasPrefix(const QString& code) const {
  return std::any_of(accounts.cbegin(), accounts.cend(),
                     [&](const QString& a) { return a.startsWith(code); });
}

UsedSubjects CountUsedSubjects(const QList<UsedSubject>& rows) {
  UsedSubjects u;
  u.rows = rows;
  QString previous;
  bool first = true;
  for (const UsedSubject& r : rows) {
    ++u.rowCount;
    if (first || r.kjdm != previous) ++u.accountCount;
    first = false;
    previous = r.kjdm;
    if (r.kjsx != 0) ++u.auxRowCount;
    if (r.kjsx == 4 || r.fzsx == 1) ++u.qtyForeignRowCount;
    if (r.kjsx == 1 || r.kjsx == 2) ++u.journalRowCount;
    u.accounts.insert(r.kjdm);
    u.pairs.insert(r.kjdm + QLatin1Char('|') + QString::number(r.fzdm1));
  }
  return u;
}

// ---------------------------------------------------------------- the run

ExportRun::ExportRun(const ExportRequest& request, const ExportSettings& settings, ExportProgress progress)
    : m_request(request), m_settings(settings), m_progress(std::move(progress)) {
  m_voucherTitle = VoucherTitle.isEmpty() ? QStringLiteral("记  账  凭  证") : VoucherTitle;
  m_reportFolder = ReportDir;
  m_templateFolder = SysDataDir;
}

QString ExportRun::filePath(const QString& word) const {
  return ExportFilePath(m_request.folder, m_set.name, m_request.year, word);
}

QString ExportRun::monthFilter() const { return MonthCondition(m_request.firstMonth, m_request.lastMonth); }

void ExportRun::addFailure(const QString& set, const QString& what) {
  m_failures << set + QStringLiteral("：") + what;
}

bool ExportRun::fail(const QString& word, const QString& reason) {
  addFailure(m_set.name, word + QStringLiteral("（") + reason + QStringLiteral("）"));
  return false;
}

bool ExportRun::loadUsedSubjects() {
  const QString y = QString::number(m_request.year.toInt());
  const QString sql = QStringLiteral("select kjdm,fzdm1,kjsx,fzsx from yeGL WHERE (year=") + y +
                      QStringLiteral(") and ") + monthFilter() +
                      QStringLiteral(" UNION select kjdm,fzdm1,kjsx,fzsx from pzGL WHERE (year=") + y +
                      QStringLiteral(") and ") + monthFilter() + QStringLiteral(" ORDER BY kjdm");
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, sql, false, {}, {}, {}, {}, true)) return false;
  QList<UsedSubject> rows;
  for (q->first(); !q->eof(); q->next())
    rows.append({q->fieldByName(QStringLiteral("kjdm")).asString().trimmed(),
                 q->fieldByName(QStringLiteral("fzdm1")).asInteger(),
                 int(q->fieldByName(QStringLiteral("kjsx")).asInteger()),
                 int(q->fieldByName(QStringLiteral("fzsx")).asInteger())});
  CloseQuery(q, true);
  m_used = CountUsedSubjects(rows);
  return true;
}

bool ExportRun::saveBook(sheets::Workbook& book, const QString& word) {
  const QString path = filePath(word);
  // The check before the run found no file; one that came since is not replaced.
  if (QFileInfo::exists(path))
    return fail(word, QStringLiteral("文件已存在：") + QDir::toNativeSeparators(path));
  if (!book.saveAs(path)) return fail(word, QStringLiteral("文件写入失败：") + book.errorString());
  m_written << path;
  return true;
}

bool ExportRun::exportVouchers() {
  const QString word = QStringLiteral("凭证");
  const QString y = QString::number(m_request.year.toInt());
  const QString m1 = QString::number(m_request.firstMonth), m2 = QString::number(m_request.lastMonth);
  DbQuery q;
  if (!OpenQuery(
          q, m_set.dbName,
          QStringLiteral("SELECT year, month, pzh, count(pzh) AS zsPzh, sum(jfje) AS jfHJ, sum(dfje) AS dfHJ "
                         " FROM pzGL  WHERE (year = ") +
              y + QStringLiteral(") and (month >= ") + m1 + QStringLiteral(") and (month <= ") + m2 +
              QStringLiteral(")  GROUP BY year, month, pzh ORDER BY year, month, pzh"),
          false, {}, {}, {}, {}, true))
    return fail(word, QStringLiteral("数据读取失败"));
  QList<ExportVoucher> vouchers;
  QHash<QString, int> at;
  auto key = [](const QString& yy, const QString& mm, const QString& pzh) -> QString {
    return yy.trimmed() + QLatin1Char('.') + mm.trimmed() + QLatin1Char('#') + pzh.trimmed();
  };
  for (q->first(); !q->eof(); q->next()) {
    ExportVoucher v;
    v.year = q->fieldByName(QStringLiteral("year")).asString();
    v.month = q->fieldByName(QStringLiteral("month")).asString();
    v.pzh = q->fieldByName(QStringLiteral("pzh")).asString();
    v.jfHJ = q->fieldByName(QStringLiteral("jfHJ")).asFloat();
    v.dfHJ = q->fieldByName(QStringLiteral("dfHJ")).asFloat();
    at.insert(key(v.year, v.month, v.pzh), int(vouchers.size()));
    vouchers << v;
  }
  CloseQuery(q, true);
  if (vouchers.isEmpty()) {
    ShowMessage(QStringLiteral("【") + m_request.year + QStringLiteral(" 年 ") + m1 + QStringLiteral(" 至 ") +
                m2 + QStringLiteral(" 月】没有凭证数据，没有导出！"));
    return true;
  }
  const QString order = m_pzOrder.trimmed() == QLatin1String("0") || m_pzOrder.trimmed().isEmpty()
                            ? QStringLiteral(" order by year, month, pzh, XhInPzh, id ")
                            : QStringLiteral(" order by year, month, pzh, dfje, jfje, id ");
  if (!OpenQuery(q, m_set.dbName, QStringLiteral("select * from A4 where ") + monthFilter() + order, false,
                 QStringLiteral("0"), QStringLiteral("z"), y, {}, true))
    return fail(word, QStringLiteral("数据读取失败"));
  // Each column's place, looked up on the first row (a missing one throws there).
  QHash<const char*, int> columns;
  auto field = [&](const char* name) {
    auto it = columns.constFind(name);
    if (it == columns.constEnd()) {
      int i = q->fieldIndex(QLatin1String(name));
      if (i < 0) (void)q->fieldByName(QLatin1String(name));
      it = columns.insert(name, i);
    }
    return q->field(*it);
  };
  auto text = [&](const char* name) {
    const jetdb::Field f = field(name);
    return f.isNull() ? QString() : f.asString();
  };
  for (q->first(); !q->eof(); q->next()) {
    ExportVoucherLine l;
    l.year = text("year");
    l.month = text("month");
    l.day = text("day");
    l.pzh = text("pzh");
    l.pzh2 = text("pzh2");
    l.fjs = text("fjs");
    l.zgRen = text("zgRen");
    l.jzRen = text("jzRen");
    l.shRen = text("shRen");
    l.zdRen = text("zdRen");
    l.zy = text("zy");
    l.kjdm = text("kjdm");
    l.kjkmmc = text("kjkmmc");
    l.fzkmmc = text("fzkmmc1");
    l.jfsl = field("jfsl").asFloat();
    l.dfsl = field("dfsl").asFloat();
    l.jfje = field("jfje").asFloat();
    l.dfje = field("dfje").asFloat();
    const auto it = at.constFind(key(l.year, l.month, l.pzh));
    if (it != at.constEnd()) vouchers[*it].lines << l;
  }
  CloseQuery(q, true);
  if (m_settings.Merge_PZ)
    for (ExportVoucher& v : vouchers) v.lines = MergeVoucherLines(v.lines);

  if (m_progress.itemRange) m_progress.itemRange(int(vouchers.size()));
  sheets::Workbook book(3);
  WriteVoucherSheet(book.sheet(0), vouchers, {m_set.unitName, m_voucherTitle, m_set.zdLX}, m_settings);
  book.setActiveSheet(0);
  return saveBook(book, word);
}

bool ExportRun::exportGeneralLedger() {
  const QString word = QStringLiteral("总账");
  const auto accs =
      accounts(m_set.dbName, QStringLiteral("select * from kjkmGL where jc=1 order by dm DESC"));
  if (!accs) return fail(word, QStringLiteral("数据读取失败"));
  if (accs->isEmpty() || m_used.rows.isEmpty()) return true;
  if (m_progress.itemRange) m_progress.itemRange(int(accs->size()));
  auto book = newBook();
  SheetTitles titles;
  const int len = int(accs->first().dm.size());
  const QString y = QString::number(m_request.year.toInt());
  for (const Account& a : *accs) {
    report(m_progress.detail, QStringLiteral("→") + a.dm + QLatin1Char(' ') + a.mc);
    if (m_used.hasPrefix(a.dm.left(len))) {
      const auto rows =
          ledgerRows(m_set.dbName, QStringLiteral("select * from zbzz13 where ") + monthFilter(), a.dm,
                     a.dm + QStringLiteral("z"), y);
      if (!rows) return fail(word, QStringLiteral("数据读取失败"));
      const LedgerSheetHead head{m_set.unitName, a.dm, a.mc, a.fx, {}, {}, m_set.zdLX};
      sheets::Worksheet* ws = book->addSheet();
      if (m_request.totalsOnly)
        WriteMonthlyLedgerSheet(ws, *rows, head, m_settings);
      else
        WriteThreeColumnSheet(ws, *rows, head, 0, m_settings);
      noteTitle(titles, ws);
    }
    if (m_progress.itemStep) m_progress.itemStep();
  }
  AddSubjectIndexSheet(book.get(), titles);
  return saveBook(*book, word);
}

bool ExportRun::exportDetailLedgers(int mode, int kind) {
  const QString word = ExportFileName(mode, kind);
  if (word.isEmpty()) return true;
  int maximum = 0;
  QString accountFilter, itemFilter;
  switch (mode * 10 + kind) {
    case 11:
    case 21:
      maximum = m_used.accountCount;
      itemFilter = QStringLiteral(" WHERE false ");
      break;
    case 12:
      maximum = m_used.auxRowCount;
      accountFilter = QStringLiteral(" WHERE (sx <> 0) ");
      break;
    case 22:
      maximum = m_used.auxRowCount - m_used.qtyForeignRowCount;
      accountFilter = QStringLiteral(" WHERE (sx > 0) and (sx <> 4) ");
      itemFilter = QStringLiteral(" WHERE  (sx <>1) ");
      break;
    case 23:
    case 42:
      maximum = m_used.qtyForeignRowCount;
      accountFilter = QStringLiteral(" WHERE (sx > 0) ");
      itemFilter = QStringLiteral(" WHERE ((sx = 1) or (bh = 3) or (bh = 4)) ");
      break;
    case 31:
      maximum = m_used.rowCount;
      break;
    case 41:
      maximum = m_used.rowCount - m_used.qtyForeignRowCount;
      accountFilter = QStringLiteral(" WHERE (sx <>4) ");
      itemFilter = QStringLiteral(" WHERE  (sx <>1) ");
      break;
    default:
      return true;
  }
  if (maximum <= 0) {
    ShowMessage(m_request.year + QStringLiteral(" 年 没有【") + word + QStringLiteral("】数据，没有导出！"));
    return true;
  }
  if (m_request.noFixedAssets) {
    accountFilter += accountFilter.isEmpty() ? QStringLiteral(" WHERE ((sx<>13) and (sx<>14))")
                                             : QStringLiteral(" and   ((sx<>13) and (sx<>14))");
    itemFilter += itemFilter.isEmpty() ? QStringLiteral(" WHERE ((bh<>13) and (bh<>14))")
                                       : QStringLiteral(" and   ((bh<>13) and (bh<>14))");
  }
  const auto accs = accounts(m_set.dbName, QStringLiteral("select * from kjkmEndALL ") + accountFilter +
                                               QStringLiteral("order by dm DESC"));
  if (!accs) return fail(word, QStringLiteral("数据读取失败"));
  const auto its = items(m_set.dbName, QStringLiteral("select id,bh,mc,sx,dwmc,py from fzkmGL ") +
                                           itemFilter + QStringLiteral("order by py DESC"));
  if (!its) return fail(word, QStringLiteral("数据读取失败"));
  if (accs->isEmpty() || m_used.rows.isEmpty()) return true;
  if (m_progress.itemRange) m_progress.itemRange(maximum);
  auto book = newBook();
  SheetTitles titles;
  int left = 0;  // used item ledgers past MaxSheets
  const QString y = QString::number(m_request.year.toInt());
  for (const Account& a : *accs) {
    const LedgerSheetHead head{m_set.unitName, a.dm, a.mc, a.fx, {}, {}, m_set.zdLX};
    const bool accountSheet = kind == 1 && (mode <= 2 || a.sx == 0);
    const bool itemSheets = (mode == 1 && kind == 2) || (mode == 2 && kind >= 2) || (mode >= 3 && a.sx != 0);
    if (accountSheet) {
      if (m_used.hasAccount(a.dm)) {
        const auto rows = ledgerRows(
            m_set.dbName, QStringLiteral("select * from zbmxA13 where ") + monthFilter(), a.dm, a.dm, y);
        if (!rows) return fail(word, QStringLiteral("数据读取失败"));
        sheets::Worksheet* ws = book->addSheet();
        WriteThreeColumnSheet(ws, *rows, head, 1, m_settings);
        noteTitle(titles, ws);
        if (m_progress.itemStep) m_progress.itemStep();
      }
    } else if (itemSheets) {
      std::optional<ItemRows> byItem;  // read at the account's first used item
      for (const Item& it : *its) {
        if (!m_used.hasPair(a.dm, it.id)) continue;
        const bool goodsWithoutQty = a.sx == 3 && ((mode == 2 && kind == 3) || (mode == 4 && kind == 2));
        if (book->sheetCount() > MaxSheets) {
          if (!goodsWithoutQty) ++left;  // those get no sheet here anyway
          continue;
        }
        report(m_progress.detail, QStringLiteral("→") + it.mc);
        if (!goodsWithoutQty) {
          if (!byItem) {
            byItem = itemRows(m_set.dbName, QStringLiteral("select * from zbmf14 where ") + monthFilter(),
                              a.dm, y);
            if (!byItem) return fail(word, QStringLiteral("数据读取失败"));
          }
          const QList<LedgerQueryRow> rows = byItem->value(it.id);
          LedgerSheetHead itemHead = head;
          itemHead.itemName = it.mc;
          itemHead.itemUnit = it.dwmc;
          sheets::Worksheet* ws = book->addSheet();
          if (a.sx == 4)
            WriteQuantityForeignSheet(ws, rows, itemHead, 1, m_settings);
          else if (it.sx == 1)
            WriteQuantityForeignSheet(ws, rows, itemHead, 2, m_settings);
          else
            WriteThreeColumnSheet(ws, rows, itemHead, 2, m_settings);
          noteTitle(titles, ws);
        }
        if (m_progress.itemStep) m_progress.itemStep();
      }
    }
  }
  AddSubjectIndexSheet(book.get(), titles);
  if (!saveBook(*book, word)) return false;
  if (left > 0)
    m_omitted << m_set.name + QStringLiteral("：") + word + QStringLiteral("（另有 ") +
                     QString::number(left) + QStringLiteral(" 个辅助账没有导出）");
  return true;
}

bool ExportRun::exportJournals() {
  const QString word = QStringLiteral("日记账");
  if (m_used.journalRowCount == 0) {
    ShowMessage(m_request.year + QStringLiteral(" 年 没有日记账数据，没有导出！"));
    return true;
  }
  const auto accs = accounts(
      m_set.dbName, QStringLiteral("select * from kjkmEndALL where (sx = 1) or (sx = 2)  order by dm DESC"));
  if (!accs) return fail(word, QStringLiteral("数据读取失败"));
  const auto its =
      items(m_set.dbName,
            QStringLiteral("select id,bh,mc,sx,dwmc,py from fzkmGL where (bh <= 2) order by py DESC"));
  if (!its) return fail(word, QStringLiteral("数据读取失败"));
  if (accs->isEmpty() || its->isEmpty()) return true;
  if (m_progress.itemRange) m_progress.itemRange(m_used.journalRowCount);
  auto book = newBook();
  SheetTitles titles;
  const QString y = QString::number(m_request.year.toInt());
  for (const Account& a : *accs) {
    std::optional<ItemRows> byItem;  // read at the account's first used item
    for (const Item& it : *its) {
      if (!m_used.hasPair(a.dm, it.id)) continue;
      report(m_progress.detail, QStringLiteral("→") + it.mc);
      if (!byItem) {
        byItem =
            itemRows(m_set.dbName, QStringLiteral("select * from zbmf15 where ") + monthFilter(), a.dm, y);
        if (!byItem) return fail(word, QStringLiteral("数据读取失败"));
      }
      const LedgerSheetHead head{m_set.unitName, a.dm, a.mc, a.fx, it.mc, it.dwmc, m_set.zdLX};
      sheets::Worksheet* ws = book->addSheet();
      WriteJournalSheet(ws, byItem->value(it.id), head, JournalKindOf(a.sx, it.sx), m_settings);
      noteTitle(titles, ws);
      if (m_progress.itemStep) m_progress.itemStep();
    }
  }
  AddSubjectIndexSheet(book.get(), titles);
  return saveBook(*book, word);
}

bool ExportRun::copyReportFiles() {
  if (m_reportFolder.isEmpty()) return true;  // no report folder known: nothing to copy
  const QStringList names =
      ExportReportFiles(m_reportFolder, m_set.id, m_request.year, m_request.firstMonth, m_request.lastMonth);
  if (names.isEmpty()) return true;
  if (m_progress.itemRange) m_progress.itemRange(int(names.size()));
  for (const QString& name : names) {
    const QString target = m_request.folder + name;
    // Replaced only after the user said so before the run.
    if (QFileInfo::exists(target) && !m_request.replaceReports) continue;
    QString error;
    if (!atomicfile::copy(m_reportFolder + name, target, &error))
      return fail(QStringLiteral("报表"), name + QStringLiteral("：") + error);
    m_written << target;
    if (m_progress.itemStep) m_progress.itemStep();
  }
  return true;
}

bool ExportRun::copyCovers() {
  const QStringList problems = CopyExportCovers(m_templateFolder, m_request.folder);
  if (!problems.isEmpty()) return fail(QStringLiteral("封面"), problems.join(QStringLiteral("；")));
  return true;
}

void ExportRun::exportSet(const ExportSetInfo& set) {
  m_set = set;
  m_used = {};
  try {
    if (m_request.anyBook() && !loadUsedSubjects()) {
      fail(QStringLiteral("账簿"), QStringLiteral("数据读取失败"));
      return;
    }
    auto step = [&](const QString& label, const std::function<bool()>& work) {
      report(m_progress.item, label);
      return work();
    };
    if (m_request.vouchers && !step(QStringLiteral("凭证进程"), [&] { return exportVouchers(); })) return;
    if (m_request.generalLedger && !step(QStringLiteral("总账进程"), [&] { return exportGeneralLedger(); }))
      return;
    for (int k = 1; k <= 3; ++k)
      if (m_request.detail[k - 1] && !step(QStringLiteral("明细账%1进程").arg(k),
                                           [&] { return exportDetailLedgers(m_request.mode, k); }))
        return;
    if (m_request.journals && !step(QStringLiteral("日记账进程"), [&] { return exportJournals(); })) return;
    report(m_progress.detail, {});
    if (m_request.reports && !step(QStringLiteral("报表进程"), [&] { return copyReportFiles(); })) return;
    if (m_request.covers && !step(QStringLiteral("封面进程"), [&] { return copyCovers(); })) return;
  } catch (const jetdb::Error& e) {
    fail(QStringLiteral("数据"), e.message());
  } catch (const std::exception& e) {
    fail(QStringLiteral("导出"), QString::fromUtf8(e.what()));
  }
}

QString ExportDoneMessage(const QStringList& failures, const QStringList& omitted) {
  if (failures.isEmpty() && omitted.isEmpty()) return QStringLiteral("导出完毕！");
  QString text;
  if (!failures.isEmpty())
    text = QStringLiteral("导出没有全部完成，以下账套的项目没有导出（其后的项目也未导出）：\n\n") +
           failures.join(QLatin1Char('\n'));
  if (!omitted.isEmpty()) {
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    text += QStringLiteral("以下工作簿的工作表已达 ") + QString::number(ExportRun::MaxSheets) +
            QStringLiteral(" 张，其余辅助账没有导出：\n\n") + omitted.join(QLatin1Char('\n'));
  }
  return text;
}
