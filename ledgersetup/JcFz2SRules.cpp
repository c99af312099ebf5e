#include "ledgersetup/JcFz2SRules.h"

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "platform/db/Dataset.h"

const QList<JcFz2SClass>& JcFz2SClasses() {
  static const QList<JcFz2SClass> classes{
      {1, QStringLiteral("户头"), QStringLiteral(" ((bh = 1) or (bh = 2)) ")},
      {3, QStringLiteral("实物"), QStringLiteral(" ((bh = 3) or (bh = 4)) ")},
      {5, QStringLiteral("项目"), QStringLiteral("  (bh = 5) ")},
      {6, QStringLiteral("部门"), QStringLiteral("  (bh = 6) ")},
      {7, QStringLiteral("单位"), QStringLiteral("  (bh = 7) ")},
      {13, QStringLiteral("固定资产"), QStringLiteral(" ((bh =13) or (bh =14)) ")},
      {9, QStringLiteral("摊销或预提"), QStringLiteral("  (bh = 9) ")},
  };
  return classes;
}

const QStringList& JcFz2SFieldNames() {
  static const QStringList names{
      QStringLiteral("dwmc"),   QStringLiteral("address"), QStringLiteral("bankDetail"),
      QStringLiteral("bankNO"), QStringLiteral("ren"),     QStringLiteral("tel"),
      QStringLiteral("fax"),    QStringLiteral("eMail"),   QStringLiteral("bz"),
  };
  return names;
}

QStringList JcFz2SFieldsOfClass(int classIndex) {
  switch (classIndex) {
    case 0:
      return {QStringLiteral("bankDetail"), QStringLiteral("bankNO"), QStringLiteral("bz")};
    case 1:
    case 5:
      return {QStringLiteral("dwmc"), QStringLiteral("bz")};
    case 2:
      return {QStringLiteral("ren"), QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("eMail"),
              QStringLiteral("bz")};
    case 3:
    case 6:
      return {QStringLiteral("bz")};
    case 4:
      return {QStringLiteral("address"), QStringLiteral("bankDetail"), QStringLiteral("bankNO"),
              QStringLiteral("ren"),     QStringLiteral("tel"),        QStringLiteral("fax"),
              QStringLiteral("eMail"),   QStringLiteral("bz")};
    default:
      return {};
  }
}

bool JcFz2SClassHasCurrency(int classIndex) {
  return classIndex == 0 || classIndex == 2 || classIndex == 3 || classIndex == 4;
}

QString JcFz2SItem::field(const QString& name) const {
  return fields.value(JcFz2SFieldNames().indexOf(name));
}

void JcFz2SItem::setField(const QString& name, const QString& text) {
  const int i = JcFz2SFieldNames().indexOf(name);
  if (i < 0) return;
  while (fields.size() <= i) fields << QString();
  fields[i] = text;
}

QString JcFz2SDuplicateSql(const QString& name, int classIndex) {
  return QStringLiteral("select id,mc from fzkmGL where (Trim(mc) = ") + SqlQuoted(name) +
         QStringLiteral(") and ") + JcFz2SClasses().value(classIndex).condition;
}

namespace {

bool ItemUsed(const QString& dbName, qlonglong itemId) {
  const QString id = QString::number(itemId);
  return QueryRecordCount(dbName, QStringLiteral("select fzdm1 from pzGL where fzdm1 = ") + id) > 0 ||
         QueryRecordCount(dbName, QStringLiteral("select fzdm1 from yeGL where fzdm1 = ") + id) > 0;
}

}  // namespace

bool CheckItemFields(const QString& dbName, int mode, int classIndex, qlonglong itemId,
                     const QString& oldName, JcFz2SItem& item) {
  item.mc = item.mc.trimmed();
  item.wbMC = item.wbMC.trimmed();
  for (QString& f : item.fields) f = f.trimmed();
  if (mode == JcFz2SAdd && (classIndex < 0 || classIndex >= JcFz2SClasses().size())) {
    ShowMessage(QStringLiteral("请选择一个辅助科目类别。"));
    return false;
  }
  if (item.mc.isEmpty()) {
    ShowMessage(QStringLiteral("名称不能为空！"));
    return false;
  }
  if (item.mc.contains(QLatin1Char('*')) || item.mc.contains(QLatin1Char('%'))) {
    ShowMessage(QStringLiteral(
        "名称里不要包含　*　%\r否则今后在运行一些地方时可能出错！\r\r( 注：名称中需要 % 时，可用 ％ "
        "替代即可，\r      ％为汉字全角状态下输入的 % )"));
    return false;
  }
  if (!item.foreign) {
    item.wbMC.clear();
  } else if (item.wbMC.isEmpty()) {
    ShowMessage(QStringLiteral("选择了外币，就必须输入外币名称！"));
    return false;
  }
  const bool renamed = mode == JcFz2SModify && item.mc != oldName.trimmed();
  if (renamed && ItemUsed(dbName, itemId) &&
      !AskYesNo(QStringLiteral("将【") + oldName + QStringLiteral("】改为【") + item.mc +
                QStringLiteral("】") +
                QStringLiteral("\n\n以前用过的这个旧名称也将全部变成改后的名称，确定吗？"))) {
    return false;
  }
  if (classIndex >= 0 && classIndex < JcFz2SClasses().size() && (mode == JcFz2SAdd || renamed) &&
      QueryRecordCount(dbName, JcFz2SDuplicateSql(item.mc, classIndex)) > 0) {
    const QString head = QStringLiteral("[") + JcFz2SClasses()[classIndex].caption +
                         QStringLiteral("]类别里已经有了[") + item.mc;
    ShowMessage(head + (mode == JcFz2SAdd ? QStringLiteral("]，不能再增加了！")
                                          : QStringLiteral("]，不能再改成与其同名的了！")));
    return false;
  }
  return true;
}

void WriteItemFields(jetdb::Dataset& items, bool add, int bh, const JcFz2SItem& item) {
  if (add) items.fieldByName(QStringLiteral("bh")).setAsInteger(bh);
  const QString mc = item.mc.trimmed();
  items.fieldByName(QStringLiteral("mc")).setAsString(mc);
  items.fieldByName(QStringLiteral("sx")).setAsInteger(item.foreign ? 1 : 0);
  items.fieldByName(QStringLiteral("wbMC")).setAsString(item.foreign ? item.wbMC.trimmed() : QString());
  for (const QString& name : JcFz2SFieldNames())
    items.fieldByName(name).setAsString(item.field(name).trimmed());
  items.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(mc, 1, 40));
  items.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(mc, 1, 40));
}

QString JcFz2SSavedMessage(bool addMore) {
  QString text = QStringLiteral("保存成功！");
  if (addMore)
    text +=
        QStringLiteral("\r\r如果需要录入的数据较多，\r可以通过上一界面的 [其他快捷－－从外部Excel文件导入]");
  return text;
}
