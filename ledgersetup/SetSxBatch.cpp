#include "ledgersetup/SetSxBatch.h"

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"

namespace {
const int kAttributes[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 9};
}

const QStringList& SetSxTickCaptions() {
  static const QStringList captions{
      QStringLiteral("（无）"), QStringLiteral("户头"), QStringLiteral("日记账"), QStringLiteral("实物"),
      QStringLiteral("数量"),   QStringLiteral("项目"), QStringLiteral("部门"),   QStringLiteral("单位"),
      QStringLiteral("折旧"),   QStringLiteral("原值"), QStringLiteral("摊提")};
  return captions;
}

int SetSxAttributeOfColumn(int col) {
  if (col < SetSxFirstTickColumn || col > SetSxLastTickColumn) return -1;
  return kAttributes[col - SetSxFirstTickColumn];
}

int SetSxColumnOfAttribute(int sx) {
  for (int i = 0; i < int(std::size(kAttributes)); ++i)
    if (kAttributes[i] == sx) return SetSxFirstTickColumn + i;
  return -1;
}

bool SetSxCodeUsed(const QString& code, const QStringList& usedCodes) {
  const QString c = code.trimmed();
  if (c.isEmpty()) return false;
  for (const QString& u : usedCodes)
    if (u.trimmed().startsWith(c)) return true;
  return false;
}

QString SetSxDepreciationMessage() {
  return QStringLiteral(
      "只能有一个科目[一般是累计折旧科目]的属性是 [折旧] ！\r\r注：而且累计折旧科目一般不能有下级科目\r"
      "　　若固定资产科目有下级，则系统将自动与之配对以生成账簿。");
}

bool SaveBatchAttributes(const QString& dbName, const QList<SetSxChange>& changes) {
  if (changes.isEmpty()) return false;
  bool givesDepreciation = false;
  for (const SetSxChange& c : changes) givesDepreciation = givesDepreciation || c.sx == 13;
  try {
    SelectDbPassword(dbName);
    DbConnection db = jetdb::Connection::open(DbFilePath(dbName), DbPassword);
    jetdb::Transaction tx(*db);
    for (const SetSxChange& c : changes)
      db->execute(QStringLiteral("UPDATE kjkmGL SET sx = ") + QString::number(c.sx) +
                  QStringLiteral(" WHERE dm = ") + SqlQuoted(c.code.trimmed()));
    if (givesDepreciation) {
      jetdb::Dataset count;
      count.setConnection(db);
      count.setSql(QStringLiteral("SELECT count([sx]) AS sx13 FROM kjkmGL WHERE (sx=13)"));
      count.open();
      if (count.fieldByName(QStringLiteral("sx13")).asInteger() > 1) {
        tx.rollback();
        ShowMessage(SetSxDepreciationMessage());
        return false;
      }
    }
    tx.commit();
  } catch (const jetdb::Error& e) {
    ShowMessage(QStringLiteral("更新失败！原因如下：\r\r") + e.message());
    return false;
  }
  return true;
}
