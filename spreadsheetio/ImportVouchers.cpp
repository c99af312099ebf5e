// The voucher import: template 31's sheet into pzGL, every check over every
// row first, then one transaction.

#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"
#include "spreadsheetio/ImportChecks.h"
#include "spreadsheetio/MyToXls2.h"
#include "vouchers/PzSrSave.h"

using namespace importrun;

namespace {

enum Col { Y, M, D, Pzh, Fjs, Zy, Code, Item, JfSL, JfDJ, JfJE, DfSL, DfDJ, DfJE, Zd, ColCount };
const char* const kHeadings[ColCount] = {"年",       "月",           "日",           "凭证号",   "附件数",
                                         "摘要",     "会计科目代码", "辅助科目名称", "借方数量", "借方单价",
                                         "借方金额", "贷方数量",     "贷方单价",     "贷方金额", "制单人"};

struct Line {
  int row = 0;
  int year = 0, month = 0, day = 1, pzh = 0, fjs = 0;
  QString zy, code, item;
  TextFigure fig[6];  // jfSL jfDJ jfJE dfSL dfDJ dfJE
  int kjsx = 0;
  bool inPeriod = false;
};

qint64 Key(int y, int m, int pzh) { return (qint64(y) * 100 + m) * 100000 + pzh; }

QString H(Col c) { return QString::fromUtf8(kHeadings[c]); }

QString MissingHeadingsMessage() {
  return QStringLiteral(
      "要导入的 Excel "
      "文件的第一行必须存在以下列名：\n\n年、月、日、凭证号、附件数、摘要、\n会计科目代码、辅助科目名称、"
      "      \n借方数量、借方单价、借方金额、    \n贷方数量、贷方单价、贷方金额、    "
      "\n制单人\n\n列名要完全一致，如："
      "【科目代码】与【会计科目代码】是不同的列名！\n\n此外，1)"
      "即使每行都没有内容，这些列名也必须存在；\n　　　2)"
      "允许有其他名称的多余的列名。");
}

QString Ymp(int y, int m, int pzh) {
  return QString::number(y) + QLatin1Char('.') + QString::number(m) + QLatin1Char('#') + QString::number(pzh);
}

QString Money(qint64 cents) {
  const bool neg = cents < 0;
  const qint64 a = neg ? -cents : cents;
  return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Pass 1: the required cells, column by column from the left.
bool IvRequiredFilled(const importsheet::Sheet& sheet, int rows, const int* col) {
  std::vector<int> required{col[Y], col[M], col[Pzh], col[Code]};
  std::sort(required.begin(), required.end());
  for (int c : required) {
    for (int r = 2; r <= rows; ++r) {
      if (!sheet.isBlank(r, c)) continue;
      return Fail(QStringLiteral("以下几列的内容不能为空：年、月、凭证号、会计科目代码") + RowNote(r) +
                  QStringLiteral("\n\n请注意：如果该行确实无数据，可将其整行删除，再导入！ \n\n"
                                 "对于导入 Excel 文件的格式要求请看右侧的说明。\n\n注：系统检测出总行数＝") +
                  QString::number(rows));
    }
  }
  return true;
}

// Pass 2 for one row: the numbers, the day, the texts.
bool IvReadRow(const importsheet::Sheet& sheet, int r, const int* col, Line* out) {
  static const int decimals[6] = {4, 4, 2, 4, 4, 2};
  // A cell holding an error value is refused, never read as empty.
  for (int c = 0; c < ColCount; ++c)
    if (const QString e = sheet.errorNote(r, col[c]); !e.isEmpty()) return Fail(e + RowNote(r));
  // Only text can be damaged; a damaged figure or number is no number.
  for (Col c : {Zy, Code, Item})
    if (!CheckUndamaged(sheet, r, col[c])) return false;
  Line& l = *out;
  l.row = r;
  l.year = sheet.whole(r, col[Y]);
  l.month = sheet.whole(r, col[M]);
  l.pzh = sheet.whole(r, col[Pzh]);
  l.fjs = sheet.whole(r, col[Fjs]);
  if (l.year == 0 || l.month == 0 || l.pzh == 0)
    return Fail(QStringLiteral("以下几列的内容不能为 0：年、月、凭证号！") + RowNote(r));
  if (l.month < 1 || l.month > 12) return Fail(QStringLiteral("月份非法[不在 1--12 之间]！") + RowNote(r));
  if (l.year < ImportBeginYear || (l.year == ImportBeginYear && l.month < ImportBeginMonth))
    return Fail(QStringLiteral("要导入的年月不能早于账套的启用年月！") + RowNote(r));
  // A voucher number is a 16-bit column; the attachments likewise.
  if (l.pzh < 0 || l.pzh > 32767 || l.year > 9999)
    return Fail(QStringLiteral("年或凭证号超出了允许的范围！") + RowNote(r));
  if (l.fjs < 0 || l.fjs > 32767) return Fail(QStringLiteral("附件数超出了允许的范围！") + RowNote(r));
  const QString dayText = sheet.text(r, col[D]);
  if (!dayText.isEmpty()) {
    l.day = sheet.whole(r, col[D]);
    if (!QDate(l.year, l.month, l.day).isValid())
      return Fail(QStringLiteral("日期不存在：") + QString::number(l.year) + QLatin1Char('.') +
                  QString::number(l.month) + QLatin1Char('.') + dayText + RowNote(r));
  }
  static const Col figureCols[6] = {JfSL, JfDJ, JfJE, DfSL, DfDJ, DfJE};
  for (int i = 0; i < 6; ++i) {
    const QString t = sheet.text(r, col[figureCols[i]]);
    if (!ReadFigureText(t, decimals[i], &l.fig[i]))
      return Fail(QStringLiteral("【") + H(figureCols[i]) + QStringLiteral("】的内容[") + t +
                  QStringLiteral("]不是可以接收的数字！") + RowNote(r));
  }
  if (l.fig[2].scaled == 0 && l.fig[5].scaled == 0)
    return Fail(QStringLiteral("借贷方金额不能都是0或空！") + RowNote(r));
  l.zy = sheet.text(r, col[Zy]);
  l.code = sheet.text(r, col[Code]);
  l.item = sheet.text(r, col[Item]);
  if (!CheckTextLength(r, H(Zy), l.zy, 120)) return false;
  l.inPeriod = l.year == ImportYear && l.month >= ImportMonthFrom && l.month <= ImportMonthTo;
  return true;
}

// Pass 4: leaf accounts, their attribute taken into the line.
bool IvLeafAccounts(const jetdb::ConnectionPtr& db, std::vector<Line>& lines) {
  const QHash<QString, int> leaves = LeafAccounts(db);
  for (Line& l : lines) {
    const auto it = leaves.constFind(l.code);
    if (it == leaves.constEnd())
      return Fail(
          QStringLiteral("请检查电子表中的：第 ") + QString::number(l.row) + QStringLiteral(" 行：\n\n") +
          QStringLiteral("会计科目代码 [") + l.code + QStringLiteral("]\n\n") +
          QStringLiteral("账套中不存在末级为该代码的会计科目，故无法导入。\n请先确保账套中存在末级为该代码的"
                         "会计科目，      \n不能直接导入不存在的或非末级的会计科目。"));
    l.kjsx = *it;
  }
  return true;
}

// Pass 6: numbers taken in the period.
bool IvNumbersFree(const jetdb::ConnectionPtr& db, const std::vector<Line>& lines) {
  QSet<qint64> taken;
  {
    jetdb::SqliteStatement q(
        db->handle(), QStringLiteral("SELECT DISTINCT [year], [month], pzh FROM pzGL WHERE [year] = ?1 AND "
                                     "[month] >= ?2 AND [month] <= ?3"));
    q.bind(1, ImportYear);
    q.bind(2, ImportMonthFrom);
    q.bind(3, ImportMonthTo);
    while (q.step()) taken.insert(Key(int(q.integer(0)), int(q.integer(1)), int(q.integer(2))));
  }
  for (const Line& l : lines)
    if (l.inPeriod && taken.contains(Key(l.year, l.month, l.pzh)))
      return Fail(QStringLiteral("要导入的凭证号已经存在：") + Ymp(l.year, l.month, l.pzh) + RowNote(l.row) +
                  QStringLiteral("\n\n请改号后再导入！"));
  return true;
}

struct IvSum {
  qint64 debit = 0, credit = 0;
  QList<int> rows;
};

// Pass 7: every voucher of the period balances to the cent.
bool IvBalanced(const QMap<qint64, IvSum>& sums) {
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
    if (it->debit == it->credit) continue;
    const qint64 k = it.key();
    QStringList rowTexts;
    for (int r : it->rows) rowTexts << QString::number(r);
    return Fail(QStringLiteral("借贷方不平衡：") +
                Ymp(int(k / 10000000), int(k / 100000 % 100), int(k % 100000)) +
                QStringLiteral("\n\n借方合计 ") + Money(it->debit) + QStringLiteral("，贷方合计 ") +
                Money(it->credit) + QStringLiteral("\n\n请检查：第 ") + rowTexts.join(QStringLiteral("、")) +
                QStringLiteral(" 行"));
  }
  return true;
}

// Rights and closed months, as voucher entry asks them.
bool IvMayWrite(const QMap<qint64, IvSum>& sums) {
  bool anyOpen = false, anyClosed = false;
  QStringList closedMonths;
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
    const int y = int(it.key() / 10000000), m = int(it.key() / 100000 % 100);
    if (pzsr::IsClosedMonth(ImportBookYear, ImportBookMonth, y, m)) {
      anyClosed = true;
      const QString ym = QString::number(y) + QLatin1Char('.') + QString::number(m);
      if (!closedMonths.contains(ym)) closedMonths << ym;
    } else {
      anyOpen = true;
    }
  }
  if (anyOpen && !pzsr::CheckVoucherRight(pzsr::VoucherAction::Add, true, false)) return false;
  if (anyClosed && !pzsr::CheckVoucherRight(pzsr::VoucherAction::Add, true, true)) return false;
  if (anyClosed &&
      !AskYesNo(QStringLiteral("要导入的凭证中有已经结账(即【期末处理】)过的月份：") +
                closedMonths.join(QStringLiteral("、")) +
                QStringLiteral(
                    "，导入吗？\n\n    对已结账(即[期末处理])过的月份的凭证再变动，\n    在全部完成后，"
                    "还应再去运行[期末处理]，以确保正确。\n   (从变动的月份开始，一直运行到最近的月份)。")))
    return false;
  return true;
}

// Writing: the items the sheet names, then every line of the period, in
// one transaction. Returns the count of vouchers written.
int IvWriteLines(const jetdb::ConnectionPtr& db, SetItems& items, const std::vector<Line>& lines, int rows) {
  jetdb::Transaction tx(*db);
  items.addPending(db);
  jetdb::SqliteStatement ins(
      db->handle(),
      QStringLiteral(
          "INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, "
          "jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, zdRen, IsAuto, pzh2) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, 0, "
          "0)"));
  const QString preparer = OperatorName.left(8);
  int count = 0;
  qint64 previous = 0;
  // The line order is the sheet row, a 16-bit column: a longer sheet
  // numbers each voucher's lines from 1 in sheet order instead.
  const bool rowOrder = rows <= 32767;
  QHash<qint64, int> lineNo;
  int done = 0;
  for (const Line& l : lines) {
    if (++done % 1024 == 0) Rows(done, int(lines.size()));
    const qint64 key = Key(l.year, l.month, l.pzh);
    if (!l.inPeriod) {
      previous = key;
      continue;
    }
    if (key != previous) ++count;
    previous = key;
    ItemRef item;
    if (l.kjsx != 0) item = items.find(AuxClassOfAttribute(l.kjsx), l.item);
    ins.bind(1, l.year);
    ins.bind(2, l.month);
    ins.bind(3, l.day);
    ins.bind(4, l.pzh);
    ins.bind(5, rowOrder ? l.row : ++lineNo[key]);
    ins.bind(6, l.fjs);
    ins.bindText(7, l.zy);
    ins.bindText(8, l.code);
    ins.bind(9, l.kjsx);
    ins.bind(10, item.id);
    ins.bind(11, item.sx);
    for (int i = 0; i < 6; ++i) ins.bind(12 + i, l.fig[i].value);
    ins.bindText(18, preparer);
    ins.step();
    ins.reset();
  }
  tx.commit();
  return count;
}

}  // namespace

bool ImportVouchersFromExcel(const QString& fileName, const QString& dbName) {
  ImportSucceeded = false;
  Stage(0);
  const QString path = fileName.trimmed();
  if (!CheckWorkbookFile(path)) return false;
  Stage(1);
  importsheet::Sheet sheet;
  if (!OpenSheet(sheet, path)) return false;
  Stage(2);
  const int rows = sheet.rowCount();
  if (rows < 3)
    return Fail(QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于3行]太少，不予导入！"));
  sheet.findHeadings();
  int col[ColCount];
  for (int c = 0; c < ColCount; ++c) {
    col[c] = sheet.column(H(Col(c)));
    if (!col[c]) return Fail(MissingHeadingsMessage());
  }
  Stage(3);

  if (!IvRequiredFilled(sheet, rows, col)) return false;
  Stage(4);

  std::vector<Line> lines;
  lines.reserve(size_t(rows - 1));
  for (int r = 2; r <= rows; ++r) {
    if (r % 1024 == 0) Rows(r, rows);
    Line l;
    if (!IvReadRow(sheet, r, col, &l)) return false;
    lines.push_back(std::move(l));
  }
  Stage(5);

  // Pass 3: code lengths.
  for (const Line& l : lines)
    if (!CheckAccountCodeLength(l.code))
      return Fail(QStringLiteral("会计科目代码[") + l.code + QStringLiteral("]不符合编码规则(长度不对)！") +
                  RowNote(l.row));
  Stage(6);

  try {
    const jetdb::ConnectionPtr db = OpenSetDb(dbName);
    if (!IvLeafAccounts(db, lines)) return false;
    Stage(7);
    // Pass 5: attribute and item.
    SetItems items(db);
    for (const Line& l : lines)
      if (!CheckAccountItem(l.row, l.code, l.kjsx, l.item, items)) return false;
    Stage(8);

    if (!IvNumbersFree(db, lines)) return false;
    Stage(9);

    QMap<qint64, IvSum> sums;
    int outside = 0;
    for (const Line& l : lines) {
      if (!l.inPeriod) {
        ++outside;
        continue;
      }
      IvSum& s = sums[Key(l.year, l.month, l.pzh)];
      s.debit += l.fig[2].scaled;
      s.credit += l.fig[5].scaled;
      s.rows << l.row;
    }
    if (!IvBalanced(sums)) return false;
    Stage(10);

    if (!IvMayWrite(sums)) return false;
    Stage(11);

    const int count = IvWriteLines(db, items, lines, rows);
    // Every row written: the rows' bar ends full.
    Rows(int(lines.size()), int(lines.size()));
    Stage(20);
    ImportSucceeded = true;
    QString done_ = QStringLiteral("导入完毕！共导入【") + QString::number(count) +
                    QStringLiteral("】份凭证") +
                    QStringLiteral("\n　　注：如果一张凭证分散在多个地方，则该统计数不准确。");
    if (outside > 0)
      done_ += QStringLiteral("\n\n另有【") + QString::number(outside) +
               QStringLiteral("】行不在要导入的年月范围内，没有导入。");
    ShowMessage(done_ + QStringLiteral("\n\n请马上去运行【日常业务－－凭证检查】，以保证数据的正确性。"));
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
}
