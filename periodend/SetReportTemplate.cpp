#include "periodend/SetReportTemplate.h"

#include <QFileInfo>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

int SetSystemNumber(const QString& eMail) {
  const QString system = eMail.trimmed();
  if (!system.startsWith(QStringLiteral("ZD="))) return 0;
  return system.mid(3).section(u' ', 0, 0).toInt();
}

bool SystemShipsReportTemplate(int zdbh) {
  if (zdbh <= 0) return true;
  try {
    jetdb::Dataset q;
    q.setConnection(jetdb::Connection::open(DbFilePath(QStringLiteral("cwFrm.mdb")), TemplatesDbPassword()));
    q.setSql(QStringLiteral("PARAMETERS pZ Long; select bbXls from zdGL0 where zdbh=pZ"));
    q.setParameterValues({QString::number(zdbh)});
    q.open();
    if (q.eof()) return true;
    QString file = q.fieldByName(QStringLiteral("bbXls")).asString().trimmed();
    if (file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) file += u'x';
    return !file.isEmpty() && QFileInfo::exists(jetdb::Connection::resolvePath(SysDataDir + file));
  } catch (const jetdb::Error&) {
    return true;
  }
}

QStringList NoReportTemplateHint() {
  return {QStringLiteral("　△提示："),
          QStringLiteral("　　报表未定义：本账套所用的会计制度没有附带报表模板，每个月的报表无法生成。"),
          QString(),
          QStringLiteral("　　处理方法："),
          QStringLiteral("　　如需要报表，请进入 [基础设置－－报表设计] 自行设计，"),
          QStringLiteral("　　或点击 [从别处导入]，导入其他账套的报表定义。")};
}
