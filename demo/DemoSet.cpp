#include "demo/DemoSet.h"

#include "demo/DemoData.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/Dataset.h"
#include "platform/os/CrashPoint.h"

namespace {

const QString kSection = QStringLiteral("Demo");
const QString kKey = QStringLiteral("SetId");

struct SetRow {
  int id = 0;
  QString name;
};

QList<SetRow> readRows(const QString& sql) {
  QList<SetRow> rows;
  DbQuery q;
  if (OpenQuery(q, SystemDbFile, sql)) {
    for (q->first(); !q->eof(); q->next())
      rows.append({int(q->fieldByName(QStringLiteral("id")).asInteger()),
                   q->fieldByName(QStringLiteral("mc")).asString()});
  }
  CloseQuery(q, true);
  return rows;
}

}  // namespace

int RecordedDemoSetId() {
  bool ok = false;
  const int id = IniReadString(IniFileName(), kSection, kKey, QStringLiteral("0")).trimmed().toInt(&ok);
  return ok && id > 0 ? id : 0;
}

bool RecordDemoSetId(int id) {
  os::crashPoint("demo.record");
  return IniWriteString(IniFileName(), kSection, kKey, QString::number(id));
}

QList<int> AccountSetIds() {
  QList<int> ids;
  for (const SetRow& r : readRows(QStringLiteral("select id, mc from ztGL"))) ids.append(r.id);
  return ids;
}

int NewDemoSetId(const QList<int>& before) {
  int found = 0;
  for (const SetRow& r : readRows(QStringLiteral("select id, mc from ztGL"))) {
    if (before.contains(r.id) || r.name != DemoSetName()) continue;
    if (found) return 0;
    found = r.id;
  }
  return found;
}

DemoSetInfo ReadDemoSet(int id) {
  DemoSetInfo info;
  if (id <= 0) return info;
  DbQuery q;
  if (OpenQuery(q, SystemDbFile, QStringLiteral("select * from ztGL where id=") + QString::number(id)) &&
      !q->eof()) {
    info.Found = true;
    info.Id = id;
    info.DbName = q->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    info.UnitName = q->fieldByName(QStringLiteral("dwmc")).asString();
    info.BeginYear = int(q->fieldByName(QStringLiteral("beginYear")).asInteger());
    info.BeginMonth = int(q->fieldByName(QStringLiteral("beginMonth")).asInteger());
    info.BookMonth = int(q->fieldByName(QStringLiteral("JzMonth")).asInteger());
  }
  CloseQuery(q, true);
  return info;
}

bool DemoSetHasVouchers(const DemoSetInfo& set) {
  if (!set.Found || set.DbName.isEmpty()) return false;
  return QueryRecordCount(set.DbName, QStringLiteral("select top 1 id from pzGL where (year=") +
                                          QString::number(set.BeginYear) + QStringLiteral(") and (month=") +
                                          QString::number(set.BeginMonth) + QStringLiteral(")")) > 0;
}

int DemoSetListIndex(const QStringList& listed, int id) {
  if (id <= 0) return -1;
  for (const bool withPaused : {true, false}) {
    const QList<SetRow> rows = readRows(AccountSetListSql(withPaused));
    if (rows.size() != listed.size()) continue;
    bool same = true;
    for (int i = 0; i < rows.size() && same; ++i) same = rows.at(i).name == listed.at(i);
    if (!same) continue;
    for (int i = 0; i < rows.size(); ++i)
      if (rows.at(i).id == id) return i;
  }
  return -1;
}
