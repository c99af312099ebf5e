// The auxiliary-item and fixed-asset imports: template 11's or 12's sheet
// into fzkmGL, three check passes over every row, then one transaction that
// adds or updates an item per row.

#include <QHash>
#include <vector>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "spreadsheetio/ImportChecks.h"
#include "spreadsheetio/MyToXls2.h"

using namespace importrun;

namespace {

enum class Kind { Text, Whole, Decimal };
struct Field {
  const char* heading;  // one or two spellings, "|" between
  const char* column;   // in fzkmGL
  Kind kind;
  int width;  // of a text column
};

// Auxiliary items; the classes each optional field is written for follow.
const Field kAuxFields[] = {
    {"核算属性", "sx", Kind::Text, 0},
    {"计量单位", "dwmc", Kind::Text, 50},
    {"地址", "address", Kind::Text, 50},
    {"开户行", "bankDetail", Kind::Text, 30},
    {"账号|帐号", "bankNO", Kind::Text, 30},
    {"联系人", "ren", Kind::Text, 8},
    {"电话", "tel", Kind::Text, 20},
    {"传真", "fax", Kind::Text, 20},
    {"EMail|电子邮件", "email", Kind::Text, 20},
    {"备注", "bz", Kind::Text, 20},
};
const Field kAssetFields[] = {
    {"计量单位", "dwmc", Kind::Text, 50},        {"开始折旧年", "f_y1", Kind::Whole, 0},
    {"开始折旧月", "f_m1", Kind::Whole, 0},      {"最后折旧年", "f_y2", Kind::Whole, 0},
    {"最后折旧月", "f_m2", Kind::Whole, 0},      {"预计残值", "f_resi_v", Kind::Decimal, 0},
    {"月折旧额", "f_per_per", Kind::Decimal, 0}, {"资产编号", "f_no", Kind::Text, 20},
    {"资产类别", "f_lb", Kind::Text, 20},        {"生产厂家", "f_firm", Kind::Text, 40},
    {"购买年", "f_buy_y", Kind::Whole, 0},       {"购买月", "f_buy_m", Kind::Whole, 0},
    {"预计使用年限", "f_use_y", Kind::Whole, 0}, {"备注", "bz", Kind::Text, 20},
};

int ClassOfWord(const QString& w) {
  static const QHash<QString, int> classes{
      {QStringLiteral("户头"), 1}, {QStringLiteral("日记账"), 1},     {QStringLiteral("日记帐"), 1},
      {QStringLiteral("实物"), 3}, {QStringLiteral("实物加数量"), 3}, {QStringLiteral("项目"), 5},
      {QStringLiteral("部门"), 6}, {QStringLiteral("单位"), 7},       {QStringLiteral("摊销或预提"), 9}};
  return classes.value(w, 0);
}

// Whether an auxiliary item of the class word takes the field.
bool AuxTakes(const QString& column, const QString& word) {
  const auto is = [&](std::initializer_list<const char*> words) {
    for (const char* x : words)
      if (word == QString::fromUtf8(x)) return true;
    return false;
  };
  if (column == QLatin1String("sx")) return word != QStringLiteral("实物");
  if (column == QLatin1String("dwmc")) return word == QStringLiteral("实物");
  if (column == QLatin1String("address")) return word == QStringLiteral("单位");
  if (column == QLatin1String("bankDetail") || column == QLatin1String("bankNO")) return is({"单位", "户头"});
  if (column == QLatin1String("ren") || column == QLatin1String("tel") || column == QLatin1String("fax") ||
      column == QLatin1String("email"))
    return is({"单位", "项目"});
  return true;  // bz
}

struct Value {
  int field = 0;
  QVariant value;
};
struct Item {
  int row = 0, bh = 0;
  QString name;
  std::vector<Value> values;
};

bool ImportItems(const QString& fileName, const QString& dbName, bool assets) {
  const QString path = fileName.trimmed();
  if (!CheckWorkbookFile(path)) return false;
  importsheet::Sheet sheet;
  if (!OpenSheet(sheet, path)) return false;
  const int rows = sheet.rowCount();
  if (rows < 2)
    return Fail(QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于2行]太少，不予导入！"));
  sheet.findHeadings(true);
  const int lbCol = sheet.column(QStringLiteral("类别")), mcCol = sheet.column(QStringLiteral("名称"));
  if (!lbCol || !mcCol)
    return Fail(QStringLiteral("要导入的 Excel 文件的第一行必须存在以下２列：类别、名称"));
  const Field* fields = assets ? kAssetFields : kAuxFields;
  const int fieldCount = assets ? int(std::size(kAssetFields)) : int(std::size(kAuxFields));
  std::vector<int> fieldCol(size_t(fieldCount), 0);
  for (int f = 0; f < fieldCount; ++f) {
    // The e-mail column of template 11 is headed "Email": headings match
    // without letter case.
    for (const QString& h : QString::fromUtf8(fields[f].heading).split(QLatin1Char('|'))) {
      const int c = sheet.column(h);
      if (c > fieldCol[size_t(f)]) fieldCol[size_t(f)] = c;
    }
  }

  // Pass 1: 类别 and 名称 not empty, column by column from the left.
  for (int c : {std::min(lbCol, mcCol), std::max(lbCol, mcCol)})
    for (int r = 2; r <= rows; ++r)
      if (const QString e = sheet.errorNote(r, c); !e.isEmpty())
        return Fail(e + QStringLiteral("\n\n问题出现在：第 ") + QString::number(r) + QStringLiteral(" 行"));
      else if (sheet.text(r, c).isEmpty())
        return Fail(QStringLiteral("以下２列的内容不能为空：类别、名称\n\n问题出现在：第 ") +
                    QString::number(r) + QStringLiteral(" 行\n\n注：系统检测出总行数＝") +
                    QString::number(rows));
  // Pass 2: the class word.
  for (int r = 2; r <= rows; ++r) {
    const QString lb = sheet.text(r, lbCol);
    if (assets ? lb != QStringLiteral("固定资产") : ClassOfWord(lb) == 0)
      return Fail((assets ? QStringLiteral("【类别】的内容只能是：固定资产")
                          : QStringLiteral(
                                "【类别】的内容只能是以下之一：户头、实物、项目、部门、单位、摊销或预提")) +
                  QStringLiteral("\n\n问题出现在：第 ") + QString::number(r) + QStringLiteral(" 行"));
  }
  // Pass 3: no row repeats the one above it.
  QString lastLb, lastMc;
  for (int r = 2; r <= rows; ++r) {
    const QString lb = sheet.text(r, lbCol), mc = sheet.text(r, mcCol);
    if (lb == lastLb && mc == lastMc)
      return Fail((assets ? QStringLiteral("名称　不能有重复的多行！")
                          : QStringLiteral("类别、名称　不能有重复的多行！")) +
                  QStringLiteral("\n\n问题出现在：第 ") + QString::number(r - 1) +
                  QStringLiteral(" 行 和 第 ") + QString::number(r) + QStringLiteral(" 行"));
    lastLb = lb;
    lastMc = mc;
  }
  // The values, read and checked before anything is written.
  std::vector<Item> list;
  for (int r = 2; r <= rows; ++r) {
    Item it;
    it.row = r;
    const QString lb = sheet.text(r, lbCol);
    it.bh = assets ? 13 : ClassOfWord(lb);
    it.name = sheet.text(r, mcCol);
    if (!CheckUndamaged(sheet, r, mcCol) || !CheckTextLength(r, QStringLiteral("名称"), it.name, 50))
      return false;
    for (int f = 0; f < fieldCount; ++f) {
      const int c = fieldCol[size_t(f)];
      if (!c) continue;
      const QString column = QString::fromUtf8(fields[f].column);
      if (!assets && !AuxTakes(column, lb)) continue;
      if (const QString e = sheet.errorNote(r, c); !e.isEmpty())
        return Fail(e + QStringLiteral("\n\n问题出现在：第 ") + QString::number(r) + QStringLiteral(" 行"));
      if (!CheckUndamaged(sheet, r, c)) return false;
      const QString t = sheet.text(r, c);
      const QString heading = QString::fromUtf8(fields[f].heading).section(QLatin1Char('|'), 0, 0);
      QVariant v;
      if (column == QLatin1String("sx")) {
        v = qlonglong(t == QStringLiteral("外币") ? 1 : 0);
      } else if (fields[f].kind == Kind::Text) {
        if (!CheckTextLength(r, heading, t, fields[f].width)) return false;
        v = t;
      } else if (fields[f].kind == Kind::Whole) {
        v = qlonglong(importsheet::LeadingWhole(t));
        // A month given is one of the twelve.
        const bool month = column == QLatin1String("f_m1") || column == QLatin1String("f_m2") ||
                           column == QLatin1String("f_buy_m");
        if (month && !t.isEmpty() && (v.toLongLong() < 1 || v.toLongLong() > 12))
          return Fail(QStringLiteral("【") + heading + QStringLiteral("】的内容[") + t +
                      QStringLiteral("]不是 1 到 12 的月份！") + RowNote(r));
      } else {
        TextFigure fig;
        if (!ReadFigureText(t, 2, &fig))
          return Fail(QStringLiteral("【") + heading + QStringLiteral("】的内容[") + t +
                      QStringLiteral("]不是可以接收的数字！") + RowNote(r));
        v = fig.value;
      }
      it.values.push_back({f, v});
    }
    list.push_back(std::move(it));
  }

  try {
    const jetdb::ConnectionPtr db = OpenSetDb(dbName);
    jetdb::Transaction tx(*db);
    jetdb::Dataset q;
    q.setConnection(db);
    q.setSql(QStringLiteral("select * from fzkmGL order by id"));
    q.open();
    QHash<QString, int> byKey;  // class and name → record number
    for (q.first(); !q.eof(); q.next()) {
      const QString key = ItemKey(int(q.fieldByName(QStringLiteral("bh")).asInteger()),
                                  q.fieldByName(QStringLiteral("mc")).asString());
      if (!byKey.contains(key)) byKey.insert(key, q.recNo());
    }
    for (const Item& it : list) {
      const QString key = ItemKey(it.bh, it.name);
      const auto found = byKey.constFind(key);
      if (found != byKey.constEnd()) {
        q.setRecNo(*found);
        q.edit();
      } else {
        q.append();
        q.fieldByName(QStringLiteral("bh")).setAsInteger(it.bh);
        q.fieldByName(QStringLiteral("mc")).setAsString(it.name);
        q.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(it.name, 1, 40));
        q.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(it.name, 1, 40));
        if (assets) q.fieldByName(QStringLiteral("sx")).setAsInteger(0);
      }
      for (const Value& v : it.values)
        q.fieldByName(QString::fromUtf8(fields[v.field].column)).setValue(v.value);
      q.post();
      if (found == byKey.constEnd()) byKey.insert(key, q.recNo());
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), dbName);
    return false;
  }
  ShowMessage(QStringLiteral("导入完毕！可以点击界面上的各个类别查看数据。"));
  return true;
}

}  // namespace

bool ImportAuxItemsFromExcel(const QString& fileName, const QString& dbName) {
  return ImportItems(fileName, dbName, false);
}

bool ImportFixedAssetsFromExcel(const QString& fileName, const QString& dbName) {
  return ImportItems(fileName, dbName, true);
}
