#include "ledgersetup/GdzcSettings.h"

#include <cmath>

#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {

QString head(int n, const QString& account) {
  return QStringLiteral("会计科目与辅助科目不匹配！\r\n第 ") + QString::number(n) +
         QStringLiteral(" 行的会计科目：") + account + QStringLiteral("\r\n");
}

QString note() {
  return QStringLiteral(
      "\n\n\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目！");
}

int toInt(const QString& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  return ok ? v : 0;
}

double toMoney(const QString& s) {
  bool ok = false;
  const double v = s.trimmed().toDouble(&ok);
  return ok ? RoundToDecimals(v, 2) : 0.0;
}

}  // namespace

QList<GdzcRow> LoadGdzcRows(const QString& dbName) {
  QList<GdzcRow> rows;
  DbQuery accounts, assets, items;
  if (!OpenQuery(accounts, dbName, QStringLiteral("select * from kjkmEndALL order by dm"))) return rows;
  if (!OpenQuery(items, dbName, QStringLiteral("select id,bh,mc,sx,py from fzkmGL order by py"))) return rows;
  if (!OpenQuery(assets, dbName,
                 QStringLiteral("select * from fzkmGL where (bh=13) or (bh=14) order by bh,py")))
    return rows;
  const QStringList fields{"mc",        "dwmc",    "bz",      "f_y1",     "f_m1",    "f_resi_v",
                           "f_per_per", {},        {},        "f_no",     "f_lb",    "f_firm",
                           "f_buy_y",   "f_buy_m", "f_use_y", "f_depart", "f_status"};
  for (assets->first(); !assets->eof(); assets->next()) {
    GdzcRow row(GdzcCol::Count);
    for (int i = 0; i < fields.size(); ++i)
      if (!fields.at(i).isEmpty()) row[GdzcCol::Name + i] = assets->fieldByName(fields.at(i)).asString();
    const QString kjdm = assets->fieldByName(QStringLiteral("f_kjdm")).asString();
    const qlonglong fzdm = assets->fieldByName(QStringLiteral("f_fzdm1")).asInteger();
    row[GdzcCol::Account] = kjdm;
    row[GdzcCol::Kjsx] = QStringLiteral("0");
    for (accounts->first(); !accounts->eof(); accounts->next())
      if (accounts->fieldByName(QStringLiteral("dm")).asString() == kjdm.left(20) && !kjdm.isEmpty()) {
        row[GdzcCol::Account] =
            kjdm + QStringLiteral("  ") + accounts->fieldByName(QStringLiteral("mc")).asString();
        row[GdzcCol::Kjsx] = accounts->fieldByName(QStringLiteral("sx")).asString();
        break;
      }
    if (fzdm > 0)
      for (items->first(); !items->eof(); items->next())
        if (items->fieldByName(QStringLiteral("id")).asInteger() == fzdm) {
          row[GdzcCol::Item] = items->fieldByName(QStringLiteral("mc")).asString();
          row[GdzcCol::Fzsx] = items->fieldByName(QStringLiteral("sx")).asString();
          break;
        }
    row[GdzcCol::Id] = assets->fieldByName(QStringLiteral("id")).asString();
    row[GdzcCol::Kjdm] = kjdm;
    row[GdzcCol::Fzdm] = QString::number(fzdm);
    rows.append(row);
  }
  return rows;
}

void NormaliseGdzcRow(GdzcRow& row) {
  while (row.size() < GdzcCol::Count) row.append(QString());
  row[GdzcCol::Account] = row[GdzcCol::Account].trimmed();
  if (row[GdzcCol::Account].isEmpty()) {
    row[GdzcCol::Kjdm].clear();
    row[GdzcCol::Fzdm] = row[GdzcCol::Kjsx] = row[GdzcCol::Fzsx] = QStringLiteral("0");
  }
  row[GdzcCol::Item] = row[GdzcCol::Item].trimmed();
  if (row[GdzcCol::Item].isEmpty()) row[GdzcCol::Fzdm] = row[GdzcCol::Fzsx] = QStringLiteral("0");
  if (row[GdzcCol::Kjdm] == QLatin1String("0")) row[GdzcCol::Kjdm].clear();
  for (int c : {GdzcCol::Fzdm, GdzcCol::Kjsx, GdzcCol::Fzsx, GdzcCol::Y1, GdzcCol::M1, GdzcCol::Resi,
                GdzcCol::PerPer})
    if (row[c].isEmpty()) row[c] = QStringLiteral("0");
}

QList<GdzcItem> LoadGdzcItems(const QString& dbName) {
  QList<GdzcItem> list;
  DbQuery items;
  if (!OpenQuery(items, dbName, QStringLiteral("select id,bh,mc,sx,py from fzkmGL order by py"))) return list;
  for (items->first(); !items->eof(); items->next())
    list.append({items->fieldByName(QStringLiteral("id")).asInteger(),
                 int(items->fieldByName(QStringLiteral("bh")).asInteger()),
                 items->fieldByName(QStringLiteral("mc")).asString(),
                 int(items->fieldByName(QStringLiteral("sx")).asInteger())});
  return list;
}

QString GdzcRowCheckMessage(int n, const GdzcRow& row, const QList<GdzcItem>& items) {
  const QString account = row.value(GdzcCol::Account);
  const QString itemName = row.value(GdzcCol::Item);
  const QString sxText = row.value(GdzcCol::Kjsx).trimmed();
  const int sx = sxText.toInt();
  if (sx == 0) {
    if (!itemName.isEmpty())
      return head(n, account) + QStringLiteral("没有属性，但辅助科目列却有内容！不对！请更改。") + note();
    return {};
  }
  if (itemName.isEmpty())
    return head(n, account) + QStringLiteral("有属性，但辅助科目列却没有内容！不对！请选择。") + note();
  if (sx == 4 || sx == 13 || sx == 14)
    return QStringLiteral("[折旧计入的会计科目]有误！\r\r请见第 ") + QString::number(n) +
           QStringLiteral(" 行的会计科目：") + account +
           QStringLiteral(
               "\r其属性不能是：[实物加数量]或[固定资产(原值或折旧)]！请更改。\r\r"
               "例：一般应选择类似　管理费用－－折旧费　这样的科目。");
  const int cls = AuxClassOfAttribute(sx);
  int bh = 0;
  for (const GdzcItem& it : items)
    if (AuxClassOfAttribute(it.bh) == cls && it.mc == itemName) {
      bh = it.bh;
      break;
    }
  if ((sx == 1 || sx == 2) && bh != 1 && bh != 2)
    return head(n, account) + QStringLiteral("属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。") +
           note();
  if (sx == 3 && bh != 3 && bh != 4)
    return head(n, account) + QStringLiteral("属性为实物，但辅助科目列的内容却不是实物！请更改。") + note();
  if ((sx == 5 || sx == 6 || sx == 7 || sx == 9) && bh != sx)
    return head(n, account) + QStringLiteral("属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。") +
           note();
  return {};
}

bool SaveGdzcRows(const QString& dbName, QList<GdzcRow>& rows) {
  try {
    SelectDbPassword(dbName);
    DbConnection db = jetdb::Connection::open(DbFilePath(dbName), DbPassword);
    jetdb::Transaction tx(*db);
    for (const GdzcRow& row : rows) {
      if (row.value(GdzcCol::Mark).isEmpty()) continue;
      bool idOk = false;
      const qlonglong id = row.value(GdzcCol::Id).trimmed().toLongLong(&idOk);
      if (!idOk) continue;
      const QString fzdm = row.value(GdzcCol::Fzdm).trimmed();
      const auto text = [&](int c) { return SqlQuoted(row.value(c)); };
      // A row whose asset is gone updates nothing and is skipped.
      db->execute(QStringLiteral("UPDATE fzkmGL SET f_kjdm = ") + text(GdzcCol::Kjdm) +
                  QStringLiteral(", f_fzdm1 = ") + QString::number(fzdm.isEmpty() ? 0 : fzdm.toLongLong()) +
                  QStringLiteral(", dwmc = ") + text(GdzcCol::Unit) + QStringLiteral(", bz = ") +
                  text(GdzcCol::Note) + QStringLiteral(", f_no = ") + text(GdzcCol::No) +
                  QStringLiteral(", f_lb = ") + text(GdzcCol::Lb) + QStringLiteral(", f_firm = ") +
                  text(GdzcCol::Firm) + QStringLiteral(", f_depart = ") + text(GdzcCol::Depart) +
                  QStringLiteral(", f_status = ") + text(GdzcCol::Status) + QStringLiteral(", f_y1 = ") +
                  QString::number(toInt(row.value(GdzcCol::Y1))) + QStringLiteral(", f_m1 = ") +
                  QString::number(toInt(row.value(GdzcCol::M1))) + QStringLiteral(", f_buy_y = ") +
                  QString::number(toInt(row.value(GdzcCol::BuyY))) + QStringLiteral(", f_buy_m = ") +
                  QString::number(toInt(row.value(GdzcCol::BuyM))) + QStringLiteral(", f_use_y = ") +
                  QString::number(toInt(row.value(GdzcCol::UseY))) + QStringLiteral(", f_resi_v = ") +
                  QString::number(toMoney(row.value(GdzcCol::Resi)), 'f', 2) +
                  QStringLiteral(", f_per_per = ") +
                  QString::number(toMoney(row.value(GdzcCol::PerPer)), 'f', 2) +
                  QStringLiteral(" WHERE (id = ") + QString::number(id) + QStringLiteral(")"));
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowMessage(QStringLiteral("保存失败！原因如下：\r\r") + e.message());
    return false;
  }
  for (GdzcRow& row : rows)
    if (row.size() > GdzcCol::Mark) row[GdzcCol::Mark].clear();
  return true;
}

QString GdzcSavedMessage(const QList<GdzcRow>& rows) {
  QString msg = QStringLiteral("保存完毕！");
  for (int i = 0; i < rows.size(); ++i)
    if (rows.at(i).value(GdzcCol::Account).trimmed().isEmpty()) {
      msg += QStringLiteral("\r\r注：\r折旧计入的科目没有选择！[如：第 ") + QString::number(i + 1) +
             QStringLiteral(" 行]\r可以不选择，但这样的资产将不予折旧");
      break;
    }
  return msg;
}

QString GdzcFigure(double value) { return FormatAmount(value, 2, 12); }

QStringList GdzcPopupLines(const QString& dbName, const QString& year, const QString& month,
                           const QString& assetId) {
  DbQuery q;
  bool found = false;
  double sl = 0, dj = 0, je = 0, zj = 0, net = 0;
  if (OpenQuery(q, dbName, QStringLiteral("select * from gdzc_pcb where (gdzcJE>0) and (netValue>0)"), false,
                year, month, QStringLiteral("0"))) {
    const qlonglong id = assetId.trimmed().toLongLong();
    for (q->first(); !q->eof(); q->next())
      if (q->fieldByName(QStringLiteral("id")).asInteger() == id) {
        found = true;
        sl = q->fieldByName(QStringLiteral("gdzcSL")).asFloat();
        dj = q->fieldByName(QStringLiteral("gdzcDJ")).asFloat();
        je = q->fieldByName(QStringLiteral("gdzcJE")).asFloat();
        zj = q->fieldByName(QStringLiteral("ljzjJE")).asFloat();
        net = q->fieldByName(QStringLiteral("netValue")).asFloat();
        break;
      }
  }
  if (!found)
    return {QStringLiteral(" 该固定资产尚未发生业务、或尚未录入初始余额、或已折旧完毕"),
            QString(),
            QStringLiteral("●账套启用时，初始数量应在[基础设置-初始余额输入]中录入，"),
            QString(),
            QStringLiteral("●平时数量的增减，应在输入凭证时录入，"),
            QString(),
            QStringLiteral("●计提折旧时，折旧额＝"),
            QString(),
            QStringLiteral("　截至计提折旧年月时的盘存数量×每计量单位的月折旧额")};
  return {QStringLiteral("● 数　　量 ＝") + GdzcFigure(sl), QString(),
          QStringLiteral("● 单　　价 ＝") + GdzcFigure(dj), QString(),
          QStringLiteral("● 总　原值 ＝") + GdzcFigure(je), QString(),
          QStringLiteral("● 累计折旧 ＝") + GdzcFigure(zj), QString(),
          QStringLiteral("● 净　　值 ＝") + GdzcFigure(net)};
}
