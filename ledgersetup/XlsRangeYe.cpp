#include "ledgersetup/XlsRangeYe.h"

#include <cmath>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "platform/os/Decimal15.h"

namespace {

const QString kNl = QStringLiteral("\n");
// fzkmGL.mc
constexpr int kItemNameWidth = 50;

void OpenOn(jetdb::Dataset& ds, const DbConnection& conn, const QString& sql) {
  ds.setConnection(conn);
  ds.setSql(sql);
  ds.open();
}

DbConnection Connect(const QString& dbName) {
  SelectDbPassword(dbName);
  return jetdb::Connection::open(DbFilePath(dbName), DbPassword);
}

// "C7", or the grid's row and column when the workbook's address is unknown.
QString cellName(const RangeYeRow& row, int index) {
  const QString a = row.addresses.value(index);
  if (!a.isEmpty()) return a;
  return QStringLiteral("第%1行第%2列").arg(row.gridRow).arg(index + 1);
}

struct Stored {
  qlonglong id = 0;
  QString kjdm;
  qlonglong fzdm1 = 0;
};

}  // namespace

bool RangeYeFigure(const QString& text, int decimals, double* value) {
  QString plain, rounded;
  if (!CleanAmountText(text, &plain) || !RoundNumberText(plain, decimals, &rounded)) return false;
  double v = 0;
  if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String("+")) {
    *value = 0;
    return true;
  }
  if (!decimal15::readNumber(rounded.toLatin1(), &v) || !std::isfinite(v)) return false;
  *value = v == 0 ? 0.0 : v;
  return true;
}

QString RangeYeMarkText(RangeYeMark mark) {
  switch (mark) {
    case RangeYeMark::Missing:
      return QStringLiteral("*");
    case RangeYeMark::Grey:
      return QStringLiteral("**");
    case RangeYeMark::None:
      break;
  }
  return {};
}

QString RangeYeKeyCaption(int mode) {
  return mode == 2 ? QStringLiteral("辅助科目名称") : QStringLiteral("会计科目代码");
}

bool RangeYeLookup::load(const RangeYeParams& params) {
  m_mode = params.mode;
  m_accounts.clear();
  m_items.clear();
  try {
    DbConnection db = Connect(params.dbName);
    jetdb::Dataset ds;
    if (params.mode == 2) {
      OpenOn(ds, db,
             QStringLiteral("select id,bh,mc,sx,py,wb from fzkmGL where ") +
                 AuxClassFilter(AuxClassOfAttribute(params.accountAttr)) + QStringLiteral(" order by id"));
      for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.fieldByName(QStringLiteral("mc")).asString();
        if (m_items.contains(name)) continue;
        m_items.insert(name, Item{ds.fieldByName(QStringLiteral("id")).asInteger(),
                                  int(ds.fieldByName(QStringLiteral("sx")).asInteger())});
      }
    } else {
      OpenOn(ds, db, QStringLiteral("select dm,mj,sx from kjkmGL order by dm"));
      for (ds.first(); !ds.eof(); ds.next()) {
        const bool plain = ds.fieldByName(QStringLiteral("mj")).asBoolean() &&
                           ds.fieldByName(QStringLiteral("sx")).asInteger() == 0;
        m_accounts.insert(ds.fieldByName(QStringLiteral("dm")).asString().trimmed(),
                          plain ? RangeYeMark::None : RangeYeMark::Grey);
      }
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), params.dbName);
    return false;
  }
  return true;
}

RangeYeMark RangeYeLookup::markOf(const QString& text) const {
  const QString key = text.trimmed();
  if (key.isEmpty()) return RangeYeMark::Missing;
  if (m_mode == 2) return m_items.contains(key) ? RangeYeMark::None : RangeYeMark::Missing;
  return m_accounts.value(key, RangeYeMark::Missing);
}

qlonglong RangeYeLookup::itemId(const QString& name, int* sx) const {
  const auto it = m_items.constFind(name.trimmed());
  if (it == m_items.constEnd()) return 0;
  if (sx) *sx = it->sx;
  return it->id;
}

namespace {

// The selection fits the ticked boxes: two to five columns, the key first,
// as many as boxes are ticked; quantities only for goods and fixed assets.
bool SelectionFits(const RangeYeParams& params, const RangeYeOptions& options, int selectedColumns) {
  const QString caption = RangeYeKeyCaption(params.mode);
  const bool items = params.mode == 2;
  const int c = selectedColumns;
  const int k = 1 + options.ticked();
  if (k < 2) {
    ShowMessage(QStringLiteral("至少应该勾选两项，其中：[") + caption + QStringLiteral("] 为必勾项！"));
    return false;
  }
  if (params.startJanuary() && c != 2) {
    ShowMessage(QStringLiteral("应该划选两列，第一列是") + caption +
                QStringLiteral("，第二列是数据，才能填入。"));
    return false;
  }
  if (c < 2) {
    ShowMessage(QStringLiteral("至少应该划选两列，第一列必须是") + caption +
                QStringLiteral("，后面的列是数据，才能填入。"));
    return false;
  }
  if (c > 5) {
    ShowMessage(QStringLiteral("最多只能划选五列，第一列必须是") + caption +
                QStringLiteral("，后面的列是数据，才能填入。"));
    return false;
  }
  if (c != k) {
    ShowMessage(QStringLiteral("划选的列数必须等于勾选的项目数，例如：") + kNl + kNl +
                QStringLiteral("如果在上方勾选的是：") + caption +
                QStringLiteral("、年初余额、月初余额，这三项，") + kNl +
                QStringLiteral("那么，在表格里就必须划选三列，来对应这三项。") + kNl + kNl +
                QStringLiteral("以此类推。"));
    return false;
  }
  if (options.quantity && !(items && params.quantityAllowed)) {
    ShowMessage(QStringLiteral("本会计科目不是[实物]或[固定资产]，故不能选择 [数量] 选项"));
    return false;
  }
  return true;
}

// The keys of the selection can be filled in (items that are missing only
// when they are to be added) and none comes twice; marks gets each row's
// mark. False after telling why not.
bool KeysUsable(const RangeYeParams& params, const RangeYeOptions& options, const QList<RangeYeRow>& rows,
                const RangeYeLookup& lookup, QList<RangeYeMark>& marks) {
  const QString caption = RangeYeKeyCaption(params.mode);
  const bool items = params.mode == 2;
  bool anyKey = false, allMarked = true, someNamedMarked = false;
  for (const RangeYeRow& r : rows) {
    const QString key = r.cells.value(0).trimmed();
    const RangeYeMark m = lookup.markOf(key);
    marks << m;
    anyKey = anyKey || !key.isEmpty();
    allMarked = allMarked && m != RangeYeMark::None;
    someNamedMarked = someNamedMarked || (m != RangeYeMark::None && !key.isEmpty());
  }
  if (!anyKey) {
    ShowMessage(QStringLiteral("所选区域的") + caption + QStringLiteral("均为空（见红色标记）！无法填入！") +
                kNl + QStringLiteral("请见界面上方的说明！"));
    return false;
  }
  if (!items && allMarked) {
    ShowMessage(QStringLiteral("所选区域的科目均不存在（红色）") + QStringLiteral("、或非末级、或有属性") +
                QStringLiteral("（灰色）！"));
    return false;
  }
  if (items && !options.autoAdd) {
    if (allMarked) {
      ShowMessage(
          QStringLiteral("所选区域的科目均不存在（见红色标记）！") + kNl +
          QStringLiteral("如果想自动增加，请勾选 [若辅助科目不存在则自动增加] 后再点击 [填入余额表]"));
      return false;
    }
    if (someNamedMarked &&
        AskYesNo(
            QStringLiteral("所选区域中有些科目目前不存在（见红色标记）！") + kNl +
            QStringLiteral("是否自动增加（须先勾选 [若辅助科目不存在则自动增加] 后再点击 [填入余额表]）？")))
      return false;
  }
  for (int i = 0; i < rows.size(); ++i) {
    const QString a = rows[i].cells.value(0).trimmed();
    if (a.isEmpty()) continue;
    for (int j = i + 1; j < rows.size(); ++j) {
      if (rows[j].cells.value(0).trimmed() != a) continue;
      ShowMessage(QStringLiteral("所选区域的名称有重名！请检查：") + kNl + kNl + QStringLiteral("第") +
                  QString::number(rows[i].gridRow) + QStringLiteral("行与第") +
                  QString::number(rows[j].gridRow) + QStringLiteral("行均为：") + a);
      return false;
    }
  }
  return true;
}

// Cells holding an error value ("#N/A", "#DIV/0!"), or a formula without a
// result, are no empty cells: they are named (the first ten) and nothing is
// filled.
void ShowErrorCells(const QStringList& notes) {
  QStringList shown = notes.mid(0, 10);
  if (notes.size() > shown.size()) shown << QStringLiteral("　……（共 %1 个）").arg(notes.size());
  ShowMessage(QStringLiteral("以下单元格无法读取，没有填入！") + kNl + kNl + shown.join(kNl) + kNl + kNl +
              QStringLiteral("请改正电子表后点击 [→重取 XLS]，再填入。"));
}

// No code or name of the selection holds an error value; false after
// naming those that do.
bool KeysReadable(const QList<RangeYeRow>& rows) {
  QStringList notes;
  for (const RangeYeRow& r : rows)
    if (r.firstError(1) == 0) notes << QStringLiteral("　") + r.errorNote(0);
  if (notes.isEmpty()) return true;
  ShowErrorCells(notes);
  return false;
}

// Every figure that would be written is a number the program keeps, and an
// item to be added from a name holds it whole; one that is not stops the
// fill before anything is written. False after telling why.
bool FiguresUsable(const RangeYeParams& params, const RangeYeOptions& options, const QList<RangeYeRow>& rows,
                   const QList<RangeYeMark>& marks, int selectedColumns) {
  const QString caption = RangeYeKeyCaption(params.mode);
  const bool items = params.mode == 2;
  const int c = selectedColumns;
  const int figureDecimals = items && options.quantity ? 4 : 2;
  QStringList bad, errors;
  int badCount = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const QString key = rows[i].cells.value(0).trimmed();
    if (key.isEmpty() || (!items && marks[i] != RangeYeMark::None) ||
        (items && marks[i] != RangeYeMark::None && !options.autoAdd))
      continue;
    for (int f = 1; f < c; ++f) {
      if (!rows[i].errors.value(f).isEmpty()) {
        errors << QStringLiteral("　") + rows[i].errorNote(f);
        continue;
      }
      double v = 0;
      const QString text = rows[i].cells.value(f).trimmed();
      if (RangeYeFigure(text, figureDecimals, &v)) continue;
      if (++badCount <= 10)
        bad << QStringLiteral("　") + cellName(rows[i], f) + QStringLiteral("：") + text.left(40);
    }
  }
  if (!errors.isEmpty()) {
    ShowErrorCells(errors);
    return false;
  }
  // An item added from a name holds it whole, or is not added.
  for (int i = 0; items && options.autoAdd && bad.isEmpty() && i < rows.size(); ++i) {
    const QString name = rows[i].cells.value(0).trimmed();
    if (marks[i] == RangeYeMark::None || name.size() <= kItemNameWidth) continue;
    ShowMessage(QStringLiteral("单元格 ") + cellName(rows[i], 0) + QStringLiteral(" 的") + caption +
                QStringLiteral("太长（最多 %1 个字），无法自动增加！").arg(kItemNameWidth) + kNl + kNl +
                name.left(60));
    return false;
  }
  if (!bad.isEmpty()) {
    if (badCount > bad.size()) bad << QStringLiteral("　……（共 %1 个）").arg(badCount);
    ShowMessage(QStringLiteral("以下单元格不是有效的数值，无法填入！") + kNl + kNl + bad.join(kNl) + kNl +
                kNl + QStringLiteral("（数值中可以有千分位逗号、空格和全角数字；") +
                (figureDecimals == 2 ? AmountLimitNote() : AmountLimitNote(4)) + QStringLiteral("）") + kNl +
                QStringLiteral("请改正电子表后点击 [→重取 XLS]，再填入。"));
    return false;
  }
  return true;
}

// The yeGL columns the figure columns fill: the ticked boxes in their fixed
// order take the figure columns in turn.
struct FigureColumns {
  QStringList fields;
  int decimals = 2;
  QString sameAsOpening;  // a January start: the month's opening is the year's
};

FigureColumns FigureColumnsOf(const RangeYeParams& params, const RangeYeOptions& options) {
  const bool quantity = params.mode == 2 && options.quantity;
  FigureColumns fc;
  const bool ticks[4] = {options.nc, options.jf, options.df, options.yc};
  const char* const amountFields[4] = {"ncJE", "jfjeLJ", "dfjeLJ", "JE"};
  const char* const quantityFields[4] = {"ncSL", "jfslLJ", "dfslLJ", "SL"};
  for (int i = 0; i < 4; ++i)
    if (ticks[i]) fc.fields << QString::fromLatin1(quantity ? quantityFields[i] : amountFields[i]);
  fc.decimals = quantity ? 4 : 2;
  fc.sameAsOpening =
      params.startJanuary() ? (quantity ? QStringLiteral("SL") : QStringLiteral("JE")) : QString();
  return fc;
}

// The items of the selection that are missing, added; true when any was.
bool AddMissingItems(const DbConnection& db, const QList<RangeYeRow>& rows, const QList<RangeYeMark>& marks,
                     int classNo) {
  bool added = false;
  for (int i = 0; i < rows.size(); ++i) {
    const QString name = rows[i].cells.value(0).trimmed();
    if (marks[i] == RangeYeMark::None || name.isEmpty()) continue;
    db->execute(QStringLiteral("insert into fzkmGL (bh,mc,sx,py,wb) values (") + QString::number(classNo) +
                QStringLiteral(",") + SqlQuoted(name) + QStringLiteral(",0,") +
                SqlQuoted(PinyinInitialsMid(name, 1, 40)) + QStringLiteral(",") +
                SqlQuoted(WubiCodesMid(name, 1, 40)) + QStringLiteral(")"));
    added = true;
  }
  return added;
}

QList<Stored> StoredBalances(const DbConnection& db, const QString& y, const QString& m) {
  QList<Stored> stored;
  jetdb::Dataset ds;
  OpenOn(ds, db,
         QStringLiteral("select id,kjdm,fzdm1 from yeGL where (year=") + y + QStringLiteral(") and (month=") +
             m + QStringLiteral(") order by id"));
  for (ds.first(); !ds.eof(); ds.next())
    stored << Stored{ds.fieldByName(QStringLiteral("id")).asInteger(),
                     ds.fieldByName(QStringLiteral("kjdm")).asString().trimmed(),
                     ds.fieldByName(QStringLiteral("fzdm1")).asInteger()};
  return stored;
}

// One row of the selection into yeGL: the balance row of its account (and
// item) updated, or a new one when there is none and a figure is not 0.
// False when nothing was written.
bool WriteBalanceRow(const DbConnection& db, const RangeYeParams& params, const FigureColumns& fc,
                     const RangeYeRow& row, const QString& key, qlonglong itemId, int itemSx,
                     const QList<Stored>& stored) {
  const bool items = params.mode == 2;
  const QString y = QString::number(params.year), m = QString::number(params.month);
  QStringList values;
  bool nonZero = false;
  for (int f = 0; f < fc.fields.size(); ++f) {
    double v = 0;
    RangeYeFigure(row.cells.value(f + 1).trimmed(), fc.decimals, &v);
    nonZero = nonZero || v != 0;
    values << SqlNumber(v);
  }
  const QString code = items ? params.accountCode.trimmed() : key;
  QList<qlonglong> matches;
  for (const Stored& s : stored)
    if (s.kjdm == code && (!items || s.fzdm1 == itemId)) matches << s.id;
  if (matches.isEmpty() && !nonZero) return false;

  QStringList assign;
  for (int f = 0; f < fc.fields.size(); ++f) assign << fc.fields[f] + QStringLiteral("=") + values[f];
  if (!fc.sameAsOpening.isEmpty()) assign << fc.sameAsOpening + QStringLiteral("=") + values[0];
  const QString kjsx = items ? QString::number(params.accountAttr) : QStringLiteral("0");
  const QString fzsx = QString::number(itemSx);
  if (matches.isEmpty()) {
    QStringList names{QStringLiteral("[year]"), QStringLiteral("[month]"), QStringLiteral("kjdm"),
                      QStringLiteral("fzdm1"),  QStringLiteral("kjsx"),    QStringLiteral("fzsx")};
    QStringList vals{y, m, SqlQuoted(code), QString::number(itemId), kjsx, fzsx};
    for (const QString& a : assign) {
      names << a.section(QLatin1Char('='), 0, 0);
      vals << a.section(QLatin1Char('='), 1);
    }
    db->execute(QStringLiteral("insert into yeGL (") + names.join(QLatin1Char(',')) +
                QStringLiteral(") values (") + vals.join(QLatin1Char(',')) + QStringLiteral(")"));
    return true;
  }
  db->execute(QStringLiteral("update yeGL set ") + assign.join(QLatin1Char(',')) + QStringLiteral(",fzdm1=") +
              QString::number(itemId) + QStringLiteral(",kjsx=") + kjsx + QStringLiteral(",fzsx=") + fzsx +
              QStringLiteral(" where id=") + QString::number(matches.first()));
  // An account matched by code alone may hold further rows; the grid shows
  // their sum, so their filled columns go to 0.
  QStringList zero;
  for (const QString& a : assign) zero << a.section(QLatin1Char('='), 0, 0) + QStringLiteral("=0");
  for (int x = 1; x < matches.size(); ++x)
    db->execute(QStringLiteral("update yeGL set ") + zero.join(QLatin1Char(',')) +
                QStringLiteral(" where id=") + QString::number(matches[x]));
  return true;
}

}  // namespace

RangeYeOutcome FillOpeningFromRange(const RangeYeParams& params, RangeYeOptions& options,
                                    const QList<RangeYeRow>& rows, int selectedColumns, bool workbookOpened,
                                    RangeYeLookup& lookup) {
  RangeYeOutcome out;
  const bool items = params.mode == 2;
  if (!workbookOpened) {
    ShowMessage(QStringLiteral("请先选择一个外部的 Excel文件！"));
    return out;
  }
  if (params.startJanuary()) {
    options.nc = true;
    options.jf = options.df = options.yc = false;
  }
  QList<RangeYeMark> marks;
  if (!SelectionFits(params, options, selectedColumns) || !KeysReadable(rows) ||
      !KeysUsable(params, options, rows, lookup, marks) ||
      !FiguresUsable(params, options, rows, marks, selectedColumns))
    return out;
  const FigureColumns fc = FigureColumnsOf(params, options);
  const int classNo = AuxClassOfAttribute(params.accountAttr);
  try {
    DbConnection db = Connect(params.dbName);
    jetdb::Transaction tx(*db);
    if (items && options.autoAdd) out.addedItems = AddMissingItems(db, rows, marks, classNo);
    RangeYeLookup fresh;
    const RangeYeLookup* names = &lookup;
    if (out.addedItems) {
      // The new items are read back inside the transaction.
      fresh.m_mode = 2;
      jetdb::Dataset ds;
      OpenOn(ds, db,
             QStringLiteral("select id,mc,sx from fzkmGL where ") + AuxClassFilter(classNo) +
                 QStringLiteral(" order by id"));
      for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.fieldByName(QStringLiteral("mc")).asString();
        if (!fresh.m_items.contains(name))
          fresh.m_items.insert(name, {ds.fieldByName(QStringLiteral("id")).asInteger(),
                                      int(ds.fieldByName(QStringLiteral("sx")).asInteger())});
      }
      names = &fresh;
    }
    const QList<Stored> stored =
        StoredBalances(db, QString::number(params.year), QString::number(params.month));
    for (int i = 0; i < rows.size(); ++i) {
      const QString key = rows[i].cells.value(0).trimmed();
      if (key.isEmpty()) continue;
      qlonglong itemId = 0;
      int itemSx = 0;
      if (items) {
        itemId = names->itemId(key, &itemSx);
        if (itemId == 0) continue;
      } else if (marks[i] != RangeYeMark::None) {
        continue;
      }
      if (WriteBalanceRow(db, params, fc, rows[i], key, itemId, itemSx, stored)) ++out.balancesWritten;
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    out.error = e.message();
    out.addedItems = false;
    out.balancesWritten = 0;
    ShowDbError(e.message(), params.dbName);
    return out;
  }
  if (out.addedItems) lookup.load(params);
  out.stopped = false;
  out.wrote = out.addedItems || out.balancesWritten > 0;
  if (out.wrote)
    ShowMessage(QStringLiteral("填入成功！") + kNl + kNl +
                QStringLiteral("你可以继续操作以便填入，或者退出。"));
  return out;
}
