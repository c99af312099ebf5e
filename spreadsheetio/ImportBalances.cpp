// The opening-balance import: template 21's or 22's sheet into the start
// period's rows of yeGL, every check over every row first, then one
// transaction; the rows taken are ticked in the user's workbook afterwards.

#include <QHash>
#include <QMap>
#include <vector>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"
#include "spreadsheetio/ImportChecks.h"
#include "spreadsheetio/MyToXls2.h"

using namespace importrun;

namespace {

// The eight figures in the order of the headings below.
enum Fig { NcJE, NcSL, JfjeLJ, DfjeLJ, JE, JfslLJ, DfslLJ, SL, FigCount };
// Row 1 is searched for these headings by their exact text. The order must follow Fig, since
// figCol, kDecimals and Row::fig are all indexed by it.
const char* const kFigHeadings[FigCount] = {"年初余额",         "年初数量余额", "月初借方累计",
                                            "月初贷方累计",     "月初余额",     "月初借方数量累计",
                                            "月初贷方数量累计", "月初数量余额"};
// The number of decimals passed to ReadFigureText for each figure, in Fig order: 2 for the amounts
// and 4 for the three quantity figures.
const int kDecimals[FigCount] = {2, 4, 2, 2, 2, 4, 4, 4};

// One sheet row to be taken. row is its 1-based sheet row, used in messages and for the tick
// written afterwards. kjsx stays 0 until pass 4 copies the leaf account's attribute into it.
struct Row {
  int row = 0;
  QString code, item;
  double fig[FigCount] = {};
  int kjsx = 0;
};

// A row is left out only when the tick column exists and its cell holds exactly "*" or "否". An
// empty cell or any other text means the row is taken.
bool Excluded(const importsheet::Sheet& sheet, int tickCol, int r) {
  if (!tickCol) return false;
  const QString t = sheet.text(r, tickCol);
  return t == QLatin1String("*") || t == QStringLiteral("否");
}

// These are 1-based column numbers, and 0 means the heading was not found. tick may be 0; the
// caller has already refused a 0 code or item column.
struct KeyColumns {
  int tick = 0, code = 0, item = 0;
};

// Passes 1 and 2 over the sheet: the rows to take with their figures, read
// once; false after the message of the first refusal.
bool ReadRows(const importsheet::Sheet& sheet, const KeyColumns& k, const int (&figCol)[FigCount],
              std::vector<Row>& list) {
  const int rows = sheet.rowCount();
  const int tickCol = k.tick, codeCol = k.code, itemCol = k.item;
  // Data starts at row 2 because row 1 holds the headings. A single refused row ends the whole
  // read, so no row is ever half taken.
  for (int r = 2; r <= rows; ++r) {
    // A cell holding an error value is refused, never read as empty: a
    // tick that cannot be read decides nothing either.
    if (tickCol)
      if (const QString e = sheet.errorNote(r, tickCol); !e.isEmpty()) return Fail(e + RowNote(r));
    if (Excluded(sheet, tickCol, r)) continue;
    for (int c : {codeCol, itemCol})
      if (const QString e = sheet.errorNote(r, c); !e.isEmpty()) return Fail(e + RowNote(r));
    // A damaged code or item cell stops the read at this row, and its message is already shown by
    // CheckUndamaged.
    if (!CheckUndamaged(sheet, r, codeCol) || !CheckUndamaged(sheet, r, itemCol)) return false;
    Row row;
    row.row = r;
    row.code = sheet.text(r, codeCol);
    row.item = sheet.text(r, itemCol);
    // An empty code refuses the whole sheet instead of skipping the row, and the message gives the
    // total row count.
    if (row.code.isEmpty())
      return Fail(QStringLiteral("以下列的内容不能为空：会计科目代码") + RowNote(r) +
                  QStringLiteral("\n\n请注意：如果该行确实无数据，可将其整行删除，再导入！ \n\n"
                                 "对于导入 Excel 文件的格式要求请看右侧的说明。\n\n注：系统检测出总行数＝") +
                  QString::number(rows));
    for (int i = 0; i < FigCount; ++i) {
      // A set starting in January takes only the year's openings.
      if (!figCol[i] || (ImportBeginMonth == 1 && i >= JfjeLJ)) continue;
      if (const QString e = sheet.errorNote(r, figCol[i]); !e.isEmpty()) return Fail(e + RowNote(r));
      const QString t = sheet.text(r, figCol[i]);
      TextFigure f;
      // Text that ReadFigureText refuses is quoted back to the user together with the figure's
      // heading.
      if (!ReadFigureText(t, kDecimals[i], &f))
        return Fail(QStringLiteral("【") + QString::fromUtf8(kFigHeadings[i]) + QStringLiteral("】的内容[") +
                    t + QStringLiteral("]不是可以接收的数字！") + RowNote(r));
      row.fig[i] = f.value;
    }
    list.push_back(row);
  }
  return true;
}

// Writes the rows into the start period in one transaction, each account
// and item once; returns how many rows were written. Throws jetdb::Error.
int WriteRows(const jetdb::ConnectionPtr& db, SetItems& items, const std::vector<Row>& list) {
  int count = 0;
  // Every insert and update below runs inside tx. A jetdb::Error thrown before tx.commit() means
  // commit is never reached.
  jetdb::Transaction tx(*db);
  // Items noted during pass 5 are inserted first, so items.find below returns their new ids.
  items.addPending(db);
  // The period's rows by account and item; a later sheet row for the same
  // pair replaces an earlier one.
  QHash<QString, qlonglong> existing;
  {
    jetdb::SqliteStatement q(
        db->handle(), QStringLiteral("SELECT ID, kjdm, fzdm1 FROM yeGL WHERE [year] = ?1 AND [month] = ?2"));
    q.bind(1, ImportBeginYear);
    q.bind(2, ImportBeginMonth);
    while (q.step()) {
      // The key is the account code and the item id joined by \x01. The same form is rebuilt at
      // 222, so sheet rows and table rows match.
      const QString key = q.text(1) + QLatin1Char('\x01') + QString::number(q.integer(2));
      // If the table already holds several rows for one pair, only the first ID returned is
      // updated.
      if (!existing.contains(key)) existing.insert(key, q.integer(0));
    }
  }
  jetdb::SqliteStatement ins(
      db->handle(),
      QStringLiteral("INSERT INTO yeGL ([year], [month], kjdm, kjsx, fzdm1, fzsx, ncJE, ncSL, JE, SL, "
                     "jfjeLJ, dfjeLJ, jfslLJ, dfslLJ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                     "?11, ?12, ?13, ?14)"));
  jetdb::SqliteStatement upd(
      db->handle(),
      QStringLiteral("UPDATE yeGL SET kjsx = ?4, fzsx = ?6, ncJE = ?7, ncSL = ?8, JE = ?9, SL = ?10, "
                     "jfjeLJ = ?11, dfjeLJ = ?12, jfslLJ = ?13, dfslLJ = ?14 WHERE ID = ?15 AND "
                     "[year] = ?1 AND [month] = ?2 AND kjdm = ?3 AND fzdm1 = ?5"));
  for (const Row& row : list) {
    ItemRef item;
    if (row.kjsx != 0) item = items.find(AuxClassOfAttribute(row.kjsx), row.item);
    double f[FigCount];
    std::copy(std::begin(row.fig), std::end(row.fig), f);
    // In January the month opening equals the year opening and the cumulatives are zeroed. For
    // example, ncJE 500 gives JE 500 and jfjeLJ 0.
    if (ImportBeginMonth == 1) {
      f[JE] = f[NcJE];
      f[SL] = f[NcSL];
      f[JfjeLJ] = f[DfjeLJ] = f[JfslLJ] = f[DfslLJ] = 0;
    }
    // Quantities are kept only for attribute 4 or 14, or for an item whose sx is 1. For kjsx 2
    // with an item of sx 0, all four quantity figures are written as 0.
    const bool quantities = row.kjsx == 4 || row.kjsx == 14 || (row.kjsx != 0 && item.sx == 1);
    if (!quantities) f[NcSL] = f[JfslLJ] = f[DfslLJ] = f[SL] = 0;
    const QString key = row.code + QLatin1Char('\x01') + QString::number(item.id);
    const auto it = existing.constFind(key);
    // The statement is an update when the pair is already in the period, and an insert otherwise.
    // The update checks year, month, code and item as well as the ID.
    jetdb::SqliteStatement& st = it == existing.constEnd() ? ins : upd;
    st.bind(1, ImportBeginYear);
    st.bind(2, ImportBeginMonth);
    st.bindText(3, row.code);
    st.bind(4, row.kjsx);
    st.bind(5, item.id);
    st.bind(6, item.sx);
    st.bind(7, f[NcJE]);
    st.bind(8, f[NcSL]);
    st.bind(9, f[JE]);
    st.bind(10, f[SL]);
    st.bind(11, f[JfjeLJ]);
    st.bind(12, f[DfjeLJ]);
    st.bind(13, f[JfslLJ]);
    st.bind(14, f[DfslLJ]);
    // Only the update has a ?15; the insert takes 14 parameters.
    if (it != existing.constEnd()) st.bind(15, *it);
    st.step();
    st.reset();
    // The new row's ID is recorded so that a later sheet row for the same pair updates it. That is
    // how a later row replaces an earlier one. count still counts each sheet row, duplicates
    // included.
    if (it == existing.constEnd()) existing.insert(key, sqlite3_last_insert_rowid(db->handle()));
    // Progress is reported every 1024 rows, and the caller reports the final total.
    if (++count % 1024 == 0) Rows(count, int(list.size()));
  }
  tx.commit();
  return count;
}

}  // namespace

bool ImportOpeningBalancesFromExcel(const QString& fileName, const QString& dbName) {
  // The flag stays false on every early return and on a database error. It is set only after the
  // rows are committed.
  ImportSucceeded = false;
  Stage(0);
  const QString path = fileName.trimmed();
  if (!CheckWorkbookFile(path)) return false;
  importsheet::Sheet sheet;
  if (!OpenSheet(sheet, path)) return false;
  Stage(2);
  const int rows = sheet.rowCount();
  // A sheet of fewer than 2 rows has no data row under the heading row.
  if (rows < 2)
    return Fail(QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于2行]太少，不予导入！"));
  sheet.findHeadings();
  const int tickCol = sheet.column(QStringLiteral("是否导入"));
  const int codeCol = sheet.column(QStringLiteral("会计科目代码"));
  const int itemCol = sheet.column(QStringLiteral("辅助科目名称"));
  int figCol[FigCount];
  for (int i = 0; i < FigCount; ++i) figCol[i] = sheet.column(QString::fromUtf8(kFigHeadings[i]));
  // The tick column is optional, while code, item and both year-opening columns must exist. The
  // six month columns are required only when the set does not start in January.
  if (!codeCol || !itemCol || !figCol[NcJE] || !figCol[NcSL])
    return Fail(QStringLiteral(
        "要导入的 Excel "
        "文件的第一行必须存在以下列名：\n\n会计科目代码、辅助科目名称、年初余额、年初数量余额\n\n列名要"
        "完全一致，如：【科目代码】与【会计科目代码】是不同的列名！\n\n此外，1)"
        "即使每行都没有内容，这些列名也必须存在；"
        "\n　　　2)允许有其他名称的多余的列名。"));
  if (ImportBeginMonth != 1) {
    for (int i = JfjeLJ; i < FigCount; ++i)
      if (!figCol[i])
        return Fail(QStringLiteral(
            "账套的启用月份不是 1 月份时，\n要导入的 Excel 文件的第一行还必须存在以下列名： "
            "\n\n月初借方累计　　、月初"
            "贷方累计　　、月初余额、  "
            "\n月初借方数量累计、月初贷方数量累计、月初数量余额\n\n即使每行都没有内容，这些列名"
            "也必须存在；\n此外，允许有其他名称的多余的列。"));
  }
  Stage(3);

  // Passes 1 and 2 over the sheet, and the figures read once.
  Labels(QStringLiteral("检查本行是否有空列："), QString());
  std::vector<Row> list;
  // Nothing touches the database until every sheet check has passed.
  if (!ReadRows(sheet, {tickCol, codeCol, itemCol}, figCol, list)) return false;
  Labels(QStringLiteral("检查辅助科目名称不能含有：*、%："), QString());
  // * and % are refused anywhere in an item name.
  for (const Row& row : list)
    if (row.item.contains(QLatin1Char('*')) || row.item.contains(QLatin1Char('%')))
      return Fail(QStringLiteral("辅助科目名称不能含有以下字符：*  % ") + RowNote(row.row));
  Stage(4);
  // Pass 3: code lengths.
  Labels(QStringLiteral("检测本行会计代码是否符合编码规则："), QString());
  // Pass 3 checks lengths against the code rule, which SetImportCodeRule must have set beforehand.
  for (const Row& row : list)
    if (!CheckAccountCodeLength(row.code))
      return Fail(QStringLiteral("会计科目代码[") + row.code + QStringLiteral("]不符合编码规则(长度不对)！") +
                  RowNote(row.row));
  Stage(5);

  int count = 0;
  try {
    const jetdb::ConnectionPtr db = OpenSetDb(dbName);
    // Pass 4: leaf accounts.
    Labels(QStringLiteral("检测本行会计代码是否存在："), QString());
    // Codes that are unknown or not leaves are refused. Each row's kjsx comes from the leaf's
    // attribute.
    const QHash<QString, int> leaves = LeafAccounts(db);
    for (Row& row : list) {
      const auto it = leaves.constFind(row.code);
      if (it == leaves.constEnd())
        return Fail(QStringLiteral("请检查电子表中的：第 ") + QString::number(row.row) +
                    QStringLiteral(" 行：\n\n") + QStringLiteral("会计科目代码 [") + row.code +
                    QStringLiteral("]\n\n") +
                    QStringLiteral(
                        "账套中不存在末级为该代码的会计科目，故无法导入。\n请先确保账套中存在末级为该代码的"
                        "会计科目，      \n不能直接导入不存在的或非末级的会计科目。"));
      row.kjsx = *it;
    }
    Stage(6);
    // Pass 5: attribute and item.
    Labels(QStringLiteral("检测会计科目与辅助科目是否匹配："), QString());
    SetItems items(db);
    // CheckAccountItem notes any item missing from fzkmGL. WriteRows adds those items inside its
    // transaction.
    for (const Row& row : list)
      if (!CheckAccountItem(row.row, row.code, row.kjsx, row.item, items)) return false;
    Stage(7);

    Labels(QStringLiteral("导入余额："), QString());
    // A jetdb::Error thrown while writing is caught below, and the import then reports failure.
    count = WriteRows(db, items, list);
    Rows(count, count);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
  Stage(18);
  ImportSucceeded = true;

  // The rows taken are ticked in the user's file: only those cells change.
  QString marks;
  if (tickCol) {
    // Ticks are written only into an .xlsx source. An .xls name or another source format gets a
    // note instead.
    if (importsheet::IsXlsName(path) || sheet.workbook().sourceFormat() != sheets::FileFormat::Xlsx) {
      marks = QStringLiteral("\n\n注：该文件是 .xls 格式，导入的行没有打勾(√)。");
    } else {
      // Only the tick cells of the taken rows change before the first sheet is saved back.
      sheets::Worksheet* ws = sheet.workbook().sheet(0);
      for (const Row& row : list) ws->setValue(row.row, tickCol, sheets::Value::text(QStringLiteral("√")));
      // A failed save does not undo the committed balances; only the note changes.
      if (!sheet.workbook().save())
        marks = QStringLiteral("\n\n注：余额已经导入，但无法在 Excel 文件中给导入的行打勾(√)：") +
                sheet.workbook().errorString();
    }
  }
  Stage(20);
  Labels(QString(), QString());
  // The count given is the number of sheet rows written, so a pair repeated in the sheet is
  // counted twice.
  ShowMessage(QStringLiteral("导入或更新完毕！共涉及【") + QString::number(count) +
              QStringLiteral("】条记录。") +
              QStringLiteral(
                  "\n\n请马上去运行上一界面的【全面检测】，以及\n　　　　　【日常业务－－凭证检查】，以保证"
                  "数据的正确性。 \n\n允许多次重复导入，而数据不会真正重复导入！") +
              marks);
  return true;
}
