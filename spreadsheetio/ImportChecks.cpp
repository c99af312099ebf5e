/*
 * Holds the state and checks shared by the spreadsheet imports. SetImportCodeRule fills the
 * code-rule globals that CheckAccountCodeLength reads, and the start-period and result globals are
 * read and set by the importers. Progress goes through callbacks reached via a registered pointer,
 * and each check shows its message and returns false on refusal. SetItems caches fzkmGL items by
 * class number and name, collects missing ones during the checks, and inserts them all in
 * addPending, which the importer calls before writing its rows.
 */
#include "spreadsheetio/ImportChecks.h"

#include <QFileInfo>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/Dataset.h"
#include "platform/sheets/CellRange.h"
#include "spreadsheetio/MyToXls2.h"

QString ImportCodeRule;
int ImportMaxCodeLength = 0;
int ImportLevelLengths[8] = {};
int ImportCodeLengths[8] = {};
int ImportBeginYear = 0, ImportBeginMonth = 0;
int ImportBookYear = 0, ImportBookMonth = 0;
int ImportYear = 0, ImportMonthFrom = 0, ImportMonthTo = 0;
bool ImportSucceeded = false;

namespace {
const ImportProgress* g_progress = nullptr;
}

void SetImportProgress(const ImportProgress* progress) { g_progress = progress; }

// Each of the first 8 characters gives one level's digit count, and a non-digit counts as 0. With
// "4222" the levels are 4, 2, 2, 2, the cumulative lengths 4, 6, 8, 10, and the maximum 10.
void SetImportCodeRule(const QString& rule) {
  ImportCodeRule = rule;
  ImportMaxCodeLength = 0;
  for (int i = 0; i < 8; ++i) ImportLevelLengths[i] = ImportCodeLengths[i] = 0;
  for (int i = 0; i < rule.size() && i < 8; ++i) {
    const int d = rule.at(i).isDigit() ? rule.at(i).digitValue() : 0;
    ImportMaxCodeLength += d;
    ImportLevelLengths[i] = d;
    ImportCodeLengths[i] = ImportMaxCodeLength;
  }
}

// A code passes only if its length equals one of the cumulative lengths. With "4222", lengths 4,
// 6, 8 and 10 pass and 5 fails. An empty code is refused first, so unused zero entries never
// match.
bool CheckAccountCodeLength(const QString& code) {
  const int n = int(code.size());
  if (n == 0 || n > ImportMaxCodeLength) return false;
  for (int len : ImportCodeLengths)
    if (len == n) return true;
  return false;
}

namespace importrun {

// Fail returns false so that callers can write return Fail(...).
bool Fail(const QString& message) {
  ShowMessage(message);
  return false;
}

bool CheckWorkbookFile(const QString& path) {
  if (!importsheet::IsWorkbookName(path)) {
    ShowMessage(path + QStringLiteral("不是 Excel 文件，无法接收！"));
    return false;
  }
  if (!QFileInfo(path).isFile()) {
    ShowMessage(QStringLiteral("该 Excel 文件：") + path + QStringLiteral("不存在，无法接收！"));
    return false;
  }
  return true;
}

bool OpenSheet(importsheet::Sheet& sheet, const QString& path) {
  if (sheet.open(path)) return true;
  ShowMessage(QStringLiteral("无法读取该 Excel 文件：") + path + QStringLiteral("\n\n") +
              sheet.errorString());
  return false;
}

// SelectDbPassword runs before the open, which uses DbPassword.
jetdb::ConnectionPtr OpenSetDb(const QString& dbName) {
  const QString path = DbFilePath(dbName);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

// Maps each leaf account's code to its attribute sx. If a code appears twice, the later row's
// value replaces the earlier one.
QHash<QString, int> LeafAccounts(const jetdb::ConnectionPtr& db) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select id,dm,mj,sx from kjkmGL where mj=true"));
  q.open();
  QHash<QString, int> out;
  for (q.first(); !q.eof(); q.next())
    out.insert(q.fieldByName(QStringLiteral("dm")).asString(),
               int(q.fieldByName(QStringLiteral("sx")).asInteger()));
  return out;
}

// The \x01 separator keeps the class number apart from the name.
QString ItemKey(int bh, const QString& mc) { return QString::number(bh) + QLatin1Char('\x01') + mc; }

SetItems::SetItems(const jetdb::ConnectionPtr& db) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select id,bh,mc,sx from fzkmGL order by id"));
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    const QString key = ItemKey(int(q.fieldByName(QStringLiteral("bh")).asInteger()),
                                q.fieldByName(QStringLiteral("mc")).asString());
    // Because rows are read in id order, the lowest id wins when a class holds a name twice.
    if (!m_items.contains(key))
      m_items.insert(key, ItemRef{q.fieldByName(QStringLiteral("id")).asInteger(),
                                  int(q.fieldByName(QStringLiteral("sx")).asInteger())});
  }
}

ItemRef SetItems::find(int bh, const QString& mc) const { return m_items.value(ItemKey(bh, mc)); }

// Checking both the cache and the pending keys means each missing item is queued only once.
void SetItems::note(int bh, const QString& mc) {
  const QString key = ItemKey(bh, mc);
  if (m_items.contains(key) || m_pendingKeys.contains(key)) return;
  m_pendingKeys.insert(key);
  m_pending.append({bh, mc});
}

void SetItems::addPending(const jetdb::ConnectionPtr& db) {
  if (m_pending.isEmpty()) return;
  jetdb::Dataset q;
  q.setConnection(db);
  // The "where false" query opens an empty dataset, used here only to append rows.
  q.setSql(QStringLiteral("select id,bh,mc,sx,py,wb from fzkmGL where false"));
  q.open();
  for (const auto& [bh, mc] : m_pending) {
    q.append();
    q.fieldByName(QStringLiteral("bh")).setAsInteger(bh);
    q.fieldByName(QStringLiteral("mc")).setAsString(mc);
    q.fieldByName(QStringLiteral("sx")).setAsInteger(0);
    q.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(mc, 1, 40));
    q.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(mc, 1, 40));
    q.post();
    // Each new item is cached with the id read after post and an sx of 0, so a later find returns
    // it.
    m_items.insert(ItemKey(bh, mc), ItemRef{q.fieldByName(QStringLiteral("id")).asInteger(), 0});
  }
  m_pending.clear();
  m_pendingKeys.clear();
}

// An account without an attribute must have an empty item name, and one with an attribute must
// have a name. The name may be at most 50 characters. A name not yet in fzkmGL is noted under the
// class number from AuxClassOfAttribute.
bool CheckAccountItem(int row, const QString& code, int sx, const QString& item, SetItems& items) {
  if (sx == 0 && !item.isEmpty()) {
    ShowMessage(QStringLiteral("代码为：") + code + QStringLiteral("的会计科目并没有设置属性，") +
                QStringLiteral("\n") + QStringLiteral("那么 Excel文件中的【辅助科目名称】就应该为空！") +
                RowNote(row) + QStringLiteral("\n\n") +
                QStringLiteral("　　　　并清除该行【辅助科目名称】的内容。"));
    return false;
  }
  if (sx != 0 && item.isEmpty()) {
    ShowMessage(QStringLiteral("代码为：") + code + QStringLiteral("的会计科目设置了属性，") +
                QStringLiteral("\n") + QStringLiteral("那么 Excel文件中的【辅助科目名称】就不能为空！") +
                RowNote(row) + QStringLiteral("\n\n") +
                QStringLiteral("　　　　并补充该行【辅助科目名称】的内容。"));
    return false;
  }
  if (sx == 0) return true;
  if (!CheckTextLength(row, QStringLiteral("辅助科目名称"), item, 50)) return false;
  const int bh = AuxClassOfAttribute(sx);
  // An id of 0 is how find reports that no item matched.
  if (items.find(bh, item).id == 0) items.note(bh, item);
  return true;
}

bool CheckUndamaged(const importsheet::Sheet& sheet, int row, int column) {
  if (!sheet.isDamaged(row, column)) return true;
  ShowMessage(QStringLiteral("单元格 ") + sheets::cellName(row, column) +
              QStringLiteral(" 的文字已损坏(不是有效的 UTF-8 编码)，无法导入！") + RowNote(row));
  return false;
}

// width is compared with QString::size(), which counts UTF-16 units.
bool CheckTextLength(int row, const QString& heading, const QString& text, int width) {
  if (text.size() <= width) return true;
  ShowMessage(QStringLiteral("【") + heading + QStringLiteral("】的内容太长，最多 ") +
              QString::number(width) + QStringLiteral(" 个字符！") + RowNote(row));
  return false;
}

// These progress calls do nothing when no progress is registered or the callback is empty.
void Stage(int stage) {
  if (g_progress && g_progress->stage) g_progress->stage(stage);
}
void Rows(int done, int total) {
  if (g_progress && g_progress->rows) g_progress->rows(done, total);
}
void Labels(const QString& pass, const QString& row) {
  if (g_progress && g_progress->labels) g_progress->labels(pass, row);
}

QString RowNote(int row) {
  return QStringLiteral("\n\n请检查：第 ") + QString::number(row) + QStringLiteral(" 行");
}

}  // namespace importrun
