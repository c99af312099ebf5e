#include "foundation/MyZtUtils.h"

#include <QFileInfo>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace {

QString noSetMessage(bool IncludePaused) {
  if (IncludePaused)
    return QStringLiteral(
        "系统中没有账套，你可以：\r\r１、在【账套管理－－创建新账套】处创建一个账套；或\r\r"
        "２、点击左下【看演示、学操作】，先学习如何操作本软件。");
  return QStringLiteral(
      "系统中没有账套  或 \n\n账套被暂停而无法更改其中的数据！\n\n"
      "注：可在[账套管理]-[创建账套]中增加账套；\n"
      "　　可在[账套管理]-[删除或暂停账套]中恢复被暂停的账套。");
}

}  // namespace

QString AccountSetListSql(bool IncludePaused) {
  if (IncludePaused) return QStringLiteral("select * from ztGL where (not IsSelect) order by xh,id");
  return QStringLiteral("select * from ztGL where (not IsSelect) and (not pause) order by xh,id");
}

bool OpenAccountSets(DbQuery& SetsDataSet, bool IncludePaused, QStringList& Names) {
  Names.clear();
  // A fresh query: a kept one would miss sets another window added meanwhile.
  if (OpenQuery(SetsDataSet, SystemDbFile, AccountSetListSql(IncludePaused), false, {}, {}, {}, {}, true)) {
    for (SetsDataSet->first(); !SetsDataSet->eof(); SetsDataSet->next())
      Names.append(SetsDataSet->fieldByName(QStringLiteral("mc")).asString());
    SetsDataSet->first();
  }
  if (!Names.isEmpty()) return true;
  ShowMessage(noSetMessage(IncludePaused));
  return false;
}

int DefaultAccountSetIndex(DbQuery& SetsDataSet, const QStringList& Items) {
  if (!SetsDataSet || !SetsDataSet->isOpen()) return -1;
  int index = -1;
  SetsDataSet->setFiltered(false);
  SetsDataSet->setFilter(QStringLiteral("(fax like %default%)"));
  SetsDataSet->setFiltered(true);
  if (!SetsDataSet->isEmpty()) {
    SetsDataSet->first();
    index = int(Items.indexOf(SetsDataSet->fieldByName(QStringLiteral("mc")).asString()));
  }
  SetsDataSet->setFiltered(false);
  return index;
}

bool LocateAccountSet(DbQuery& SetsDataSet, const QString& Name) {
  if (!SetsDataSet || !SetsDataSet->isOpen()) return false;
  for (SetsDataSet->first(); !SetsDataSet->eof(); SetsDataSet->next())
    if (SetsDataSet->fieldByName(QStringLiteral("mc")).asString() == Name) return true;
  return false;
}

QList<int> FilterAccountSetNames(const QStringList& Names, const QString& FilterText) {
  const QString t = FilterText.trimmed();
  QList<int> found;
  for (int i = 0; i < Names.size(); ++i)
    if (t.isEmpty() || Names.at(i).contains(t, Qt::CaseInsensitive)) found.append(i);
  return found;
}

bool AccountSetDbExists(const QString& DbName, bool ShowMessage) {
  const QString path = DbName.startsWith(QLatin1Char('/')) ? DbName : SysDataDir + DbName;
  if (QFileInfo(jetdb::Connection::resolvePath(path)).isFile()) return true;
  if (ShowMessage)
    ::ShowMessage(QStringLiteral("账套所对应的数据库不存在!\n\n文件夹：") + SysDataDir +
                  QStringLiteral("  下的:") + DbName + QStringLiteral("  丢失！") + QStringLiteral("\n\n") +
                  QStringLiteral("很可能是你在移动软件位置时遗漏了该文件，") + QStringLiteral("\n") +
                  QStringLiteral("去源位置找到该文件并复制到本文件夹下即可。"));
  return false;
}

QList<QPair<int, QString>> AccountSetFilesById(const jetdb::ConnectionPtr& Sys) {
  QList<QPair<int, QString>> sets;
  jetdb::Dataset q;
  q.setConnection(Sys);
  q.setSql(QStringLiteral("select id, dbname from ztGL order by id"));
  q.open();
  for (q.first(); !q.eof(); q.next())
    sets.append({int(q.fieldByName(QStringLiteral("id")).asInteger()),
                 q.fieldByName(QStringLiteral("dbname")).asString().trimmed()});
  return sets;
}

QList<QPair<int, QString>> AccountSetFilesById() {
  return AccountSetFilesById(jetdb::Connection::open(DbFilePath(SystemDbFile), SystemDbPassword()));
}
