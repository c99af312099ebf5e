/*
 * Keeps the set's chart-change steps in table kmChangeGL and replays them on a workbook.
 * RecordAccountListChange appends one row per step and creates the table on first use.
 * AccountListChangesOf and ReadAccountListChanges read the rows back in id order and drop any row
 * with an unknown step or an empty code. FollowAccountListChanges puts every text cell of the
 * chosen sheets through each step in turn. Formulas go to the formula rewrites of AccountPlaces
 * and every other text goes to the marker rewrites. NewAccountsReadNowhere looks for added
 * sub-accounts that the formulas skip even though they list their siblings.
 */
#include "reports/AccountListChanges.h"

#include <algorithm>

#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/sheets/CellRange.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "reports/AccountPlaces.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportWorkbook.h"

namespace {

const QString kChangeTable = QStringLiteral("kmChangeGL");

// The Chinese literals in this file are UTF-8; this turns each one into a QString.
QString Al(const char* utf8) { return QString::fromUtf8(utf8); }

// A negative count means every sheet. A count above sheetCount is cut down to it, so callers can
// loop up to the result without further checks.
int SheetsOf(const sheets::Workbook& book, int sheets) {
  return sheets < 0 ? book.sheetCount() : std::min(sheets, book.sheetCount());
}

}  // namespace

AccountListChange AccountListChange::renamed(const QString& oldCode, const QString& newCode,
                                             const QString& name) {
  // Codes and name are trimmed, so the rewrites compare bare codes with the digit runs they find.
  return {AccountListStep::Renamed, oldCode.trimmed(), newCode.trimmed(), name.trimmed()};
}

AccountListChange AccountListChange::besideSibling(const QString& newCode, const QString& sibling,
                                                   const QString& name) {
  return {AccountListStep::BesideSibling, newCode.trimmed(), sibling.trimmed(), name.trimmed()};
}

AccountListChange AccountListChange::removed(const QString& code, const QString& parent,
                                             const QString& name) {
  return {AccountListStep::Removed, code.trimmed(), parent.trimmed(), name.trimmed()};
}

void RecordAccountListChange(jetdb::Connection& db, const AccountListChange& change) {
  // A step without a code would rewrite nothing, so it is not stored.
  if (change.code.isEmpty()) return;
  // The table is created inside the caller's transaction the first time a step is recorded; lb
  // holds the AccountListStep value, 1 to 3.
  if (!db.hasTable(kChangeTable))
    db.execute(
        QStringLiteral("CREATE TABLE kmChangeGL (id counter primary key, lb short, kjdm text(50), "
                       "kjdm2 text(50), mc text(100))"));
  // Parameters keep codes and names out of the SQL text. The name is cut to 100 characters to fit
  // column mc.
  db.execute(QStringLiteral("PARAMETERS pLb Short, pDm Text, pDm2 Text, pMc Text; "
                            "INSERT INTO kmChangeGL (lb, kjdm, kjdm2, mc) VALUES (pLb, pDm, pDm2, pMc)"),
             {QString::number(int(change.step)), change.code, change.other, change.name.left(100)});
}

QList<AccountListChange> AccountListChangesOf(jetdb::Connection& db) {
  QList<AccountListChange> out;
  // A set whose chart never changed has no table, and so it has no steps.
  if (!db.hasTable(kChangeTable)) return out;
  jetdb::Dataset q;
  // The connection is borrowed: the no-op deleter keeps the dataset from deleting db, which the
  // caller owns.
  q.setConnection(jetdb::ConnectionPtr(&db, [](jetdb::Connection*) {}));
  q.setSql(QStringLiteral("select lb, kjdm, kjdm2, mc from kmChangeGL order by id"));
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    const int lb = int(q.fieldByName(QStringLiteral("lb")).asInteger());
    // A row whose step value lies outside Renamed to Removed, or whose code is empty, is skipped
    // instead of failing the read.
    if (lb < int(AccountListStep::Renamed) || lb > int(AccountListStep::Removed)) continue;
    const QString code = q.fieldByName(QStringLiteral("kjdm")).asString().trimmed();
    if (code.isEmpty()) continue;
    out.append({AccountListStep(lb), code, q.fieldByName(QStringLiteral("kjdm2")).asString().trimmed(),
                q.fieldByName(QStringLiteral("mc")).asString().trimmed()});
  }
  return out;
}

// out is written only on success. On a jetdb::Error, out keeps what it held, and error (when
// given) gets the message.
bool ReadAccountListChanges(const QString& dbName, QList<AccountListChange>* out, QString* error) {
  try {
    const QString path = DbFilePath(dbName, 0);
    SelectDbPassword(path);
    auto db = jetdb::Connection::open(path, DbPassword);
    *out = AccountListChangesOf(*db);
    return true;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

QString FollowAccountListChange(const QString& cellText, const AccountListChange& c) {
  switch (c.step) {
    case AccountListStep::Renamed:
      return RenameAccountInFormula(cellText, c.code, c.other);
    case AccountListStep::BesideSibling:
      // A new sub-account with no chosen sibling joins no list, so the text stays as it was.
      return c.other.isEmpty() ? cellText : JoinSiblingInFormula(cellText, c.other, c.code);
    case AccountListStep::Removed:
      return RemoveAccountFromFormula(cellText, c.code, c.other);
  }
  return cellText;
}

// This is the same dispatch as FollowAccountListChange, sent to the marker rewrites. Each of them
// returns a text that is not a marker unchanged.
QString FollowAccountListChangeInMarker(const QString& markerText, const AccountListChange& c) {
  switch (c.step) {
    case AccountListStep::Renamed:
      return RenameAccountInMarker(markerText, c.code, c.other);
    case AccountListStep::BesideSibling:
      return c.other.isEmpty() ? markerText : JoinSiblingInMarker(markerText, c.other, c.code);
    case AccountListStep::Removed:
      return RemoveAccountFromMarker(markerText, c.code, c.other);
  }
  return markerText;
}

QStringList FollowAccountListChanges(sheets::Workbook& book, int sheets,
                                     const QList<AccountListChange>& changes) {
  QStringList out;
  const int last = SheetsOf(book, sheets);
  // Each step runs over all sheets before the next step starts, so a later step sees the cells as
  // the earlier steps left them. This matters when a deleted code is later given to another
  // account.
  for (const AccountListChange& c : changes) {
    QStringList where;
    for (int i = 0; i < last; ++i) {
      sheets::Worksheet* ws = book.sheet(i);
      if (!ws || !ws->isWorksheet()) continue;
      // Text cells are gathered first and rewritten afterwards, so setValue never runs inside the
      // walk of forEachHeldCell.
      QList<std::pair<int, int>> cells;
      ws->forEachHeldCell(ws->usedRange(), [&](int r, int col) {
        if (ws->value(r, col).isText()) cells.append({r, col});
      });
      for (const auto& [r, col] : std::as_const(cells)) {
        const QString text = ws->value(r, col).textValue();
        // ReportCellFormula decides which rewrite applies: a formula goes through the formula
        // rewrite, and any other text goes through the marker rewrite, which leaves non-markers
        // alone.
        const bool formula = ReportCellFormula(text, nullptr);
        const QString followed =
            formula ? FollowAccountListChange(text, c) : FollowAccountListChangeInMarker(text, c);
        // Unchanged cells, and cells that refuse the new value, are skipped. Only changed formula
        // cells are listed, so a step that changed nothing but markers produces no line.
        if (followed == text || !ws->setValue(r, col, sheets::Value::text(followed))) continue;
        if (formula) where << Al("【") + ws->name() + Al("】") + sheets::cellName(r, col);
      }
    }
    if (where.isEmpty()) continue;
    // The line names the account as the chart now has it: the new code for a rename, otherwise the
    // step's code.
    const QString account = c.step == AccountListStep::Renamed ? c.other : c.code;
    QString what;
    switch (c.step) {
      case AccountListStep::Renamed:
        what = Al("由 ") + c.code + Al(" 改为新代码");
        break;
      case AccountListStep::BesideSibling:
        what = Al("列入 ") + c.other + Al(" 所在的各行");
        break;
      case AccountListStep::Removed:
        what = c.other.isEmpty() ? Al("已删除，从公式中去掉") : Al("已删除，由上级 ") + c.other + Al(" 取代");
        break;
    }
    constexpr int kListed = 8;
    // At most 8 places are listed. With more, one last item gives the total: for example, 11
    // places show 8 of them and then "……共 11 处".
    QStringList shown = where.mid(0, kListed);
    if (where.size() > kListed) shown << Al("……共 %1 处").arg(where.size());
    out << Al("　　") + account + (c.name.isEmpty() ? QString() : u' ' + c.name) + Al("：") + what +
               Al("，") + shown.join(Al("、"));
  }
  return out;
}

QList<AccountListChange> NewAccountsReadNowhere(const sheets::Workbook& book, int sheets,
                                                const QList<AccountListChange>& changes,
                                                const QSet<QString>& chart) {
  // Collects every account code named by any formula of the first sheets. Markers are not read
  // here.
  QSet<QString> named;
  const int last = SheetsOf(book, sheets);
  for (int i = 0; i < last; ++i) {
    const sheets::Worksheet* ws = book.sheet(i);
    if (!ws || !ws->isWorksheet()) continue;
    ws->forEachHeldCell(ws->usedRange(), [&](int r, int c) {
      const sheets::Value v = ws->value(r, c);
      QString formula;
      if (!v.isText() || !ReportCellFormula(v.textValue(), &formula)) return;
      for (const QString& code : AccountCodesInFormula(formula)) named.insert(code);
    });
  }
  QList<AccountListChange> out;
  QSet<QString> told;
  for (const AccountListChange& c : changes) {
    // Only added sub-accounts still in the chart are checked, and each code only once, even when
    // several steps added it.
    if (c.step != AccountListStep::BesideSibling || !chart.contains(c.code) || told.contains(c.code))
      continue;
    QString parent;
    // The parent is the longest proper prefix of the code that the chart holds. With the chart
    // {2221, 2221025}, the code 2221025 tries 222102, then 22210, then 2221, and takes 2221.
    for (qsizetype n = c.code.size() - 1; n > 0 && parent.isEmpty(); --n)
      if (chart.contains(c.code.left(n))) parent = c.code.left(n);
    if (parent.isEmpty()) continue;
    // read is set when a named code is the new code or lies above it, so its figures reach some
    // formula. siblings is set when a named code lies under the parent, is deeper than the parent,
    // and is outside the new code. For example, named {2221024} gives siblings true and read
    // false, so 2221025 is reported; naming 2221 instead would set read and skip it.
    bool read = false, siblings = false;
    for (const QString& code : std::as_const(named)) {
      if (c.code.startsWith(code))
        read = true;
      else if (code.startsWith(parent) && code.size() > parent.size() && !code.startsWith(c.code))
        siblings = true;
    }
    if (read || !siblings) continue;
    told.insert(c.code);
    out << c;
  }
  return out;
}
