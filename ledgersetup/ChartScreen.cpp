#include "ledgersetup/ChartScreen.h"

#include <algorithm>

#include "foundation/AccountSide.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyKmUtils.h"
#include "ledgersetup/KmEditChecks.h"
#include "ledgersetup/KmMigrate.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "reports/AccountListChanges.h"
#include "reports/AccountPlaces.h"
#include "shell/MyMainFrame.h"

const QString ChartAccountsSql = QStringLiteral("select * from kjkmGL order by dm ");
const QString UsedAccountCodesSql =
    QStringLiteral("       SELECT distinct kjdm from yeGL  UNION SELECT distinct kjdm from pzGL ");
const QString UsedItemIdsSql = QStringLiteral(
    "       SELECT distinct fzdm1 as fzid from yeGL WHERE fzdm1>0  UNION SELECT distinct fzdm1 as fzid from "
    "pzGL WHERE fzdm1>0  UNION SELECT distinct fzdm2 as fzid from pzGL WHERE fzdm2>0 ");

QString ChartItemsSql(int classIndex) {
  const QString condition = ItemClassCondition(classIndex);
  if (condition.isEmpty()) return QStringLiteral("select * from fzkmGL order by mc");
  return QStringLiteral("select * from fzkmGL where ") + condition + QStringLiteral(" order by mc");
}

QStringList ItemClassCaptions() {
  return {QStringLiteral("户头"),      QStringLiteral("实物"), QStringLiteral("项目"),
          QStringLiteral("部门"),      QStringLiteral("单位"), QStringLiteral("固定资产"),
          QStringLiteral("摊销或预提")};
}

QString ItemClassCondition(int classIndex) {
  switch (classIndex) {
    case 0:
      return QStringLiteral(" ((bh = 1) or (bh = 2)) ");
    case 1:
      return QStringLiteral(" ((bh = 3) or (bh = 4)) ");
    case 2:
      return QStringLiteral(" (bh = 5) ");
    case 3:
      return QStringLiteral(" (bh = 6) ");
    case 4:
      return QStringLiteral(" (bh = 7) ");
    case 5:
      return QStringLiteral(" ((bh =13) or (bh =14)) ");
    case 6:
      return QStringLiteral(" (bh = 9) ");
    default:
      return {};
  }
}

int ItemClassOfAttribute(int attribute) {
  switch (attribute) {
    case 1:
    case 2:
      return 0;
    case 3:
    case 4:
      return 1;
    case 5:
      return 2;
    case 6:
      return 3;
    case 7:
      return 4;
    case 13:
    case 14:
      return 5;
    case 9:
      return 6;
    default:
      return -1;
  }
}

int ItemClassOfBh(int bh) {
  const int c = ItemClassOfAttribute(bh);
  return c < 0 ? 0 : c;
}

ChartGridAccount ReadChartAccount(jetdb::Dataset& accounts) {
  ChartGridAccount a;
  a.dm = accounts.fieldByName(QStringLiteral("dm")).asString().trimmed();
  a.mc = accounts.fieldByName(QStringLiteral("mc")).asString();
  a.jc = int(accounts.fieldByName(QStringLiteral("jc")).asInteger());
  a.lb = int(accounts.fieldByName(QStringLiteral("lb")).asInteger());
  a.fx = AccountSideOf(accounts.fieldByName(QStringLiteral("fx")));
  a.sx = int(accounts.fieldByName(QStringLiteral("sx")).asInteger());
  a.hb = accounts.fieldByName(QStringLiteral("hb")).asBoolean();
  a.mj = accounts.fieldByName(QStringLiteral("mj")).asBoolean();
  a.bz = accounts.fieldByName(QStringLiteral("bz")).asString();
  return a;
}

QStringList AccountGridHeaders() {
  return {QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
          QStringLiteral("属性"), QStringLiteral("类别"),     QStringLiteral("方向"),
          QStringLiteral("货币"), QStringLiteral("末级"),     QStringLiteral("备注")};
}

QStringList AccountRowTexts(int row, const ChartGridAccount& a) {
  const QString indent(4 * std::max(0, a.jc - 1), QLatin1Char(' '));
  return {QString::number(row),
          a.dm,
          indent + a.mc,
          AttributeName(a.sx, true),
          CategoryName(a.lb),
          a.fx == 0 ? QStringLiteral("借方") : QStringLiteral("贷方"),
          a.hb ? QStringLiteral("是") : QString(),
          a.mj ? QStringLiteral("是") : QString(),
          a.bz};
}

QStringList ItemGridHeaders(int classIndex) {
  if (classIndex == ItemClassFixedAssets)
    return {QStringLiteral("行号"),
            QStringLiteral("名称"),
            QStringLiteral("计量单位"),
            QStringLiteral("开始折旧年月"),
            QStringLiteral("预计残值"),
            QStringLiteral("月折旧额"),
            QStringLiteral("折旧费计入会计科目"),
            QStringLiteral("折旧费计入辅助科目"),
            QStringLiteral("购买年月"),
            QStringLiteral("生产厂商"),
            QStringLiteral("预计使用年限"),
            QStringLiteral("使用部门"),
            QStringLiteral("备注"),
            QStringLiteral("id")};
  if (classIndex == ItemClassAmortisation)
    return {QStringLiteral("行号"),
            QStringLiteral("名称"),
            QStringLiteral("摊提类别"),
            QStringLiteral("开始摊提年月"),
            QStringLiteral("月摊提额"),
            QStringLiteral("提取总值"),
            QStringLiteral("记录原值的会计科目"),
            QStringLiteral("借方会计科目"),
            QStringLiteral("贷方会计科目"),
            QString(),
            QString(),
            QString(),
            QStringLiteral("备注"),
            QStringLiteral("id")};
  return {QStringLiteral("行号"),   QStringLiteral("名称"),     QStringLiteral("是否被专用"),
          QStringLiteral("币种"),   QStringLiteral("计量单位"), QStringLiteral("地址"),
          QStringLiteral("开户行"), QStringLiteral("账号"),     QStringLiteral("联系人"),
          QStringLiteral("电话"),   QStringLiteral("传真"),     QStringLiteral("eMAIL"),
          QStringLiteral("备注"),   QStringLiteral("id")};
}

QList<bool> ItemColumnsShown(int classIndex) {
  // 0 行号 1 名称 2 专用 3 币种 4 计量单位 5 地址 6 开户行 7 账号 8 联系人
  // 9 电话 10 传真 11 eMAIL 12 备注 13 id
  QList<bool> shown(ItemGridColumns, false);
  shown[0] = shown[1] = shown[12] = true;
  switch (classIndex) {
    case ItemClassFixedAssets:
      for (int c = 2; c <= 11; ++c) shown[c] = true;
      break;
    case ItemClassAmortisation:
      for (int c = 2; c <= 8; ++c) shown[c] = true;
      break;
    case 0:  // 户头
      shown[2] = shown[3] = shown[6] = shown[7] = true;
      break;
    case 1:  // 实物
      shown[2] = shown[4] = true;
      break;
    case 2:  // 项目
      shown[2] = shown[3] = true;
      for (int c = 8; c <= 11; ++c) shown[c] = true;
      break;
    case 3:  // 部门
      shown[2] = shown[3] = true;
      break;
    case ItemClassUnits:
      shown[2] = shown[3] = true;
      for (int c = 5; c <= 11; ++c) shown[c] = true;
      break;
    default:  // every item
      for (int c = 2; c <= 11; ++c) shown[c] = true;
      break;
  }
  return shown;
}

namespace {

QString text(jetdb::Dataset& d, const char* field) {
  return d.fieldByName(QLatin1String(field)).asString().trimmed();
}

QString period(jetdb::Dataset& d, const char* year, const char* month) {
  return text(d, year) + QLatin1Char('.') + text(d, month);
}

}  // namespace

QStringList ItemRowTexts(int classIndex, int row, jetdb::Dataset& items) {
  QStringList t(ItemGridColumns);
  t[0] = QString::number(row);
  t[1] = text(items, "mc");
  t[12] = text(items, "bz");
  t[ItemIdColumn] = text(items, "id");
  if (classIndex == ItemClassFixedAssets) {
    t[2] = text(items, "dwmc");
    t[3] = period(items, "f_y1", "f_m1");
    t[4] = text(items, "f_resi_v");
    t[5] = text(items, "f_per_per");
    t[6] = text(items, "f_kjdm");
    t[7] = text(items, "f_fzdm1");
    t[8] = period(items, "f_buy_y", "f_buy_m");
    t[9] = text(items, "f_firm");
    t[10] = text(items, "f_use_y");
    t[11] = text(items, "f_depart");
    return t;
  }
  if (classIndex == ItemClassAmortisation) {
    t[2] = text(items, "f_lb");
    t[3] = period(items, "f_y1", "f_m1");
    t[4] = text(items, "f_per_per");
    if (t[2] == QStringLiteral("预提类")) t[5] = text(items, "f_resi_v");
    t[6] = text(items, "f_no");
    t[7] = text(items, "f_kjdm");
    t[8] = text(items, "f_tmp");
    return t;
  }
  const QString reserved = text(items, "flMC");
  if (!reserved.isEmpty()) t[2] = QStringLiteral("已被[") + reserved + QStringLiteral("]专用");
  if (items.fieldByName(QStringLiteral("sx")).asInteger() == 1) {
    const QString currency = text(items, "wbMC");
    t[3] = currency.isEmpty() ? QStringLiteral("(缺外币名称)") : currency;
  }
  t[4] = text(items, "dwmc");
  t[5] = text(items, "address");
  t[6] = text(items, "bankDetail");
  t[7] = text(items, "bankNO");
  t[8] = text(items, "ren");
  t[9] = text(items, "tel");
  t[10] = text(items, "fax");
  t[11] = text(items, "eMail");
  return t;
}

bool AccountCodeUsed(const QString& code, const QStringList& usedCodes) {
  if (code.isEmpty()) return false;
  // The codes beginning with code follow code itself in sorted order.
  const auto it = std::lower_bound(usedCodes.begin(), usedCodes.end(), code);
  return it != usedCodes.end() && it->startsWith(code);
}

QStringList AccountSideHints() {
  return {QStringLiteral("△将一个或多个会计科目的属性设置为【单位】，"),
          QStringLiteral("　则这个或这些科目即可使用右侧【单位】下的所有名称；依此类推。")};
}

QStringList ItemSideHints() {
  return {QStringLiteral("△点击左侧某个会计科目，可显示该科目可用的辅助科目"),
          QStringLiteral("　或者点击下方辅助科目类别，可显示该类别的辅助科目")};
}

QStringList ClickedAccountHints(const QString& code, const QString& name, int attribute) {
  const QString account = code + QLatin1Char(' ') + name;
  if (attribute == 0)
    return {QStringLiteral("△[") + account + QStringLiteral("]未设置任何属性，"),
            QStringLiteral("　　　　故不能使用以下任何的辅助科目")};
  const QString attributeName = AttributeName(attribute, true);
  QString className = attributeName;
  if (attribute == 1 || attribute == 2 || attribute == 3 || attribute == 4 || attribute == 13 ||
      attribute == 14)
    className = AuxClassName(attribute, true);
  return {
      QStringLiteral("△[") + account + QStringLiteral("]的属性为：【") + attributeName + QStringLiteral("】"),
      QStringLiteral("　　　　故可以使用以下【") + className + QStringLiteral("】中的所有名称")};
}

QString ProposeSubCode(const QString& prefix, int partLength,
                       const std::function<bool(const QString&)>& taken) {
  if (partLength <= 0) return prefix;
  QString candidate;
  for (int n = 1; n <= 10000; ++n) {
    const QString digits = QStringLiteral("0000000000") + QString::number(n);
    candidate = prefix + digits.right(std::max(0, partLength));
    if (!taken(candidate)) return candidate;
  }
  return candidate;
}

namespace {

// The first row of a "select top 1" query; false when it has none.
bool firstRow(const jetdb::ConnectionPtr& db, const QString& sql, QString& year, QString& month,
              QString& pzh) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(sql);
  q.open();
  if (q.isEmpty()) return false;
  year = q.fieldByName(QStringLiteral("year")).asString();
  month = q.fieldByName(QStringLiteral("month")).asString();
  if (q.findField(QStringLiteral("pzh")).isValid()) pzh = q.fieldByName(QStringLiteral("pzh")).asString();
  return true;
}

QString useText(const jetdb::ConnectionPtr& db, const QString& voucherSql, const QString& balanceSql) {
  QString out, year, month, pzh;
  if (firstRow(db, voucherSql, year, month, pzh))
    out += year + QStringLiteral("年") + month + QStringLiteral("月") + pzh + QStringLiteral("号凭证");
  if (firstRow(db, balanceSql, year, month, pzh))
    out += QStringLiteral("\r") + year + QStringLiteral("年初余额");
  return out;
}

std::shared_ptr<jetdb::Connection> openSet(const QString& dbName) {
  const QString path = DbFilePath(dbName, 0);
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

}  // namespace

QString FirstAccountUse(const QString& dbName, const QString& code) {
  auto db = openSet(dbName);
  const QString where = QStringLiteral(" where  Left(kjdm,") + QString::number(code.size()) +
                        QStringLiteral(")=") + SqlQuoted(code);
  return useText(db, QStringLiteral("select top 1 kjdm,year,month,pzh from pzGL ") + where,
                 QStringLiteral("select top 1 kjdm,year,month     from yeGL ") + where);
}

QString FirstItemUse(const QString& dbName, qlonglong id) {
  auto db = openSet(dbName);
  const QString n = QString::number(id);
  return useText(db, QStringLiteral("select top 1 fzdm1,year,month,pzh from pzGL where fzdm1 = ") + n,
                 QStringLiteral("select top 1 fzdm1,year,month     from yeGL where fzdm1 = ") + n);
}

QString DeleteAccountQuestion(const QString& code, const QString& name, bool leaf) {
  return code + QLatin1Char(' ') + name + QStringLiteral("\n\n") +
         (leaf ? QStringLiteral("确实要删除该科目吗？")
               : QStringLiteral("删除上级科目，其下级也将被一并删除，确认吗？"));
}

QList<PlaceNaming> PlacesNamingAccount(const QString& dbName, const QString& code,
                                       bool carryForwardLinesApart) {
  auto db = openSet(dbName);
  return PlacesNamingAccount(*db, code, carryForwardLinesApart);
}

QStringList CarryForwardsListingAccount(const QString& dbName, const QString& code) {
  auto db = openSet(dbName);
  return CarryForwardsListingAccount(*db, code);
}

bool DefinitionCellsNamingAccount(const QString& file, const QString& code, QStringList* cells,
                                  QString* error) {
  QList<CodePlace> places;
  if (!AccountPlacesInDefinition(file, &places, error)) return false;
  for (const CodePlace& p : std::as_const(places))
    if (p.code.startsWith(code) && !cells->contains(p.where)) cells->append(p.where);
  return true;
}

QString DeleteNamedAccountQuestion(const QString& code, const QString& name, const QList<PlaceNaming>& places,
                                   const QStringList& carryForwards, const QStringList& reportCells,
                                   const QString& parentTakingOver) {
  QString text = code + QLatin1Char(' ') + name + QStringLiteral("\n\n");
  QStringList blocks;
  for (const PlaceNaming& p : places) {
    QString block = AccountPlaceCaption(p.place) + QStringLiteral(" 中以下") + AccountPlaceHolders(p.place) +
                    QStringLiteral("用到了该科目：\n\n");
    for (const QString& d : p.holders) block += QStringLiteral("【") + d + QStringLiteral("】\n");
    blocks << block;
  }
  if (!carryForwards.isEmpty()) {
    QString block =
        AccountPlaceCaption(AccountPlace::AutoVouchers) + QStringLiteral(" 中以下结转项列有该科目：\n\n");
    for (const QString& d : carryForwards) block += QStringLiteral("【") + d + QStringLiteral("】\n");
    blocks << block;
  }
  if (!reportCells.isEmpty()) {
    QString block = QStringLiteral("[基础设置－－报表设计] 中以下报表单元格用到了该科目：\n\n");
    const QString prefix = QStringLiteral("报表定义");
    for (const QString& c : reportCells) block += (c.startsWith(prefix) ? c.mid(prefix.size()) : c) + u'\n';
    blocks << block;
  }
  text += blocks.join(u'\n') + QStringLiteral("\n");
  if (!parentTakingOver.isEmpty()) {
    text +=
        QStringLiteral("删除后，这些项中的该科目将改为其上级科目 ") + parentTakingOver + QStringLiteral("。");
  } else {
    QStringList after;
    if (!places.isEmpty())
      after << QStringLiteral("这些项中用到该科目的地方将不再起作用，\n") +
                   (places.size() == 1
                        ? QString(QStringLiteral("须到 ") + AccountPlaceCaption(places.first().place) +
                                  QStringLiteral(" 中改正。"))
                        : QStringLiteral("须到以上各处改正。"));
    // A gone account has nothing left to carry: its lines go, the rest carry on.
    if (!carryForwards.isEmpty())
      after << QStringLiteral("以上结转项中列有该科目的行将一并删除，其余各行照常结转。");
    if (!reportCells.isEmpty()) after << QStringLiteral("报表公式中的该科目将被去掉。");
    text += QStringLiteral("删除后，") + after.join(u'\n');
  }
  return text + QStringLiteral("\n\n确实要删除吗？");
}

QString AccountUsedRefusal(const QString& code, const QString& name, const QString& firstUse) {
  return QStringLiteral("非法：[") + code + QLatin1Char(' ') + name +
         QStringLiteral("] 或其下级已经使用过，不能删除！") + QStringLiteral("\r\r") +
         QStringLiteral("如：") + firstUse;
}

QString DeleteItemQuestion(const QString& name) {
  return name + QStringLiteral("\n") + QStringLiteral("\n") + QStringLiteral("确实要删除该辅助科目吗？");
}

QString ItemUsedRefusal(const QString& name, const QString& firstUse) {
  return QStringLiteral("非法：[") + name + QStringLiteral("] 已经使用过，不能删除！") +
         QStringLiteral("\r\r") + QStringLiteral("如：") + firstUse;
}

void DeleteAccountTree(const QString& dbName, const QString& code, const QString& parentCode,
                       bool moveRowsToParent, DefinitionCarry* definition) {
  auto db = openSet(dbName);
  jetdb::Transaction tx(*db);
  const QString quoted = SqlQuoted(code);
  if (moveRowsToParent && !parentCode.isEmpty()) {
    const QString parent = SqlQuoted(parentCode);
    db->execute(QStringLiteral("UPDATE yeGL SET [kjdm] = ") + parent + QStringLiteral(" WHERE (kjdm = ") +
                quoted + QStringLiteral(")"));
    db->execute(QStringLiteral("UPDATE pzGL SET [kjdm] = ") + parent + QStringLiteral(" WHERE (kjdm = ") +
                quoted + QStringLiteral(")"));
  }
  bool parentTakesOver = false;
  QString name;
  {
    jetdb::Dataset own;
    own.setConnection(db);
    own.setSql(QStringLiteral("select mc from kjkmGL where dm = ") + quoted);
    own.open();
    if (!own.isEmpty()) name = own.fieldByName(QStringLiteral("mc")).asString();
  }
  db->execute(QStringLiteral("DELETE * FROM kjkmGL WHERE Left(dm,") + QString::number(code.size()) +
              QStringLiteral(")=") + quoted);
  if (!parentCode.isEmpty() && parentCode != code) {
    // The parent is a leaf again once nothing lies below it.
    jetdb::Dataset below;
    below.setConnection(db);
    const QString parent = SqlQuoted(parentCode);
    below.setSql(QStringLiteral("select dm from kjkmGL where (Left(dm,") +
                 QString::number(parentCode.size()) + QStringLiteral(")=") + parent +
                 QStringLiteral(") and (len(dm)>") + QString::number(parentCode.size()) +
                 QStringLiteral(")"));
    below.open();
    db->execute(QStringLiteral("UPDATE kjkmGL SET mj = ") +
                (below.isEmpty() ? QStringLiteral("True") : QStringLiteral("False")) +
                QStringLiteral(" WHERE dm = ") + parent);
    if (below.isEmpty()) {
      MoveAccountEverywhere(*db, code, parentCode, AccountMove::BackToParent);
      parentTakesOver = true;
    }
  }
  if (!parentTakesOver) RemoveAccountFromCarryForwards(*db, code);
  // The shared quick reports lose it as the definition does.
  RecordAccountListChange(*db,
                          AccountListChange::removed(code, parentTakesOver ? parentCode : QString(), name));
  // Last: the rewritten definition waits beside the old one and goes in
  // place with the commit.
  QString error;
  if (definition && !definition->stage(*db, &error))
    throw jetdb::Error(QStringLiteral("报表定义文件无法改写：") + error);
  tx.commit();
}

QString ChartChangeFailedMessage(const QString& reason, const QString& notDone) {
  return QStringLiteral("更新失败！原因如下：\n\n") + reason + QStringLiteral("\n\n") + notDone +
         QStringLiteral(
             "，账套的数据和报表定义都保持原样。\n"
             "请关闭正在使用该账套的其他程序，确认磁盘还有剩余空间，然后再做一次。");
}

QString MenuItemNotReadyMessage(const QString& caption) { return WindowNotReadyMessage(caption.trimmed()); }

QString ItemSettingsElsewhereMessage(int classIndex) {
  const bool assets = classIndex == ItemClassFixedAssets;
  return QStringLiteral("请在本界面下方的 [其他快捷－－批量录入") +
         (assets ? QStringLiteral("固定资产") : QStringLiteral("摊销或预提")) + QStringLiteral("信息] 里") +
         QStringLiteral("\r") + QStringLiteral("补充录入重要资料，以便能够自动") +
         (assets ? QStringLiteral("折旧") : QStringLiteral("摊销或预提"));
}
