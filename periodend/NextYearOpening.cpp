#include "periodend/NextYearOpening.h"

#include <QStringList>
#include <exception>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

namespace {

// The December step's saved queries, each after those it reads.
const char* const kYearEndQueries[] = {"yeGLy", "NC1", "NC2", "NC3",   "NC4_1",
                                       "NC4_2", "NC4", "NC5", "NC6_1", "NC6"};

}  // namespace

void AddMissingYearEndQueries(const jetdb::ConnectionPtr& db) {
  QStringList missing;
  for (const char* name : kYearEndQueries)
    if (!db->hasQuery(QLatin1String(name))) missing << QLatin1String(name);
  if (missing.isEmpty()) return;
  const QString file = DbFilePath(QString(WorkTemplateDbFile));
  SelectDbPassword(file);
  const jetdb::ConnectionPtr model = jetdb::Connection::open(file, DbPassword);
  for (const QString& name : missing) db->createQuery(name, model->queryText(name));
}

bool BuildNextYearOpening(const jetdb::ConnectionPtr& db, int year,
                          const std::function<void(const QString&)>& memo,
                          const std::function<void()>& fault) {
  const QString next = QString::number(year + 1);
  try {
    jetdb::Transaction step(*db);
    AddMissingYearEndQueries(db);
    db->execute(QStringLiteral("DELETE * FROM yeGL WHERE year=") + next);
    if (fault) fault();
    jetdb::Dataset closing;
    closing.setConnection(db);
    closing.setSql(QStringLiteral("select * from Nc6"));
    closing.setParameterValues({QString::number(year)});
    closing.open();
    jetdb::Dataset opening;
    opening.setConnection(db);
    opening.setSql(QStringLiteral("select * from yeGL where year=") + next);
    opening.open();
    for (closing.first(); !closing.eof(); closing.next()) {
      const double ncJE = RoundToDecimals(closing.fieldByName(QStringLiteral("ncJE")).asFloat(), 2);
      const double JE = RoundToDecimals(closing.fieldByName(QStringLiteral("JE")).asFloat(), 2);
      const double ncSL = RoundToDecimals(closing.fieldByName(QStringLiteral("ncSL")).asFloat(), 4);
      const double SL = RoundToDecimals(closing.fieldByName(QStringLiteral("SL")).asFloat(), 4);
      if (ncJE == 0 && JE == 0 && ncSL == 0 && SL == 0) continue;
      opening.append();
      opening.fieldByName(QStringLiteral("year")).setAsInteger(year + 1);
      opening.fieldByName(QStringLiteral("month")).setAsInteger(1);
      opening.fieldByName(QStringLiteral("kjdm"))
          .setAsString(closing.fieldByName(QStringLiteral("kjdm")).asString());
      opening.fieldByName(QStringLiteral("fzdm1"))
          .setAsInteger(closing.fieldByName(QStringLiteral("fzdm1")).asInteger());
      opening.fieldByName(QStringLiteral("kjsx"))
          .setAsInteger(closing.fieldByName(QStringLiteral("kjsx")).asInteger());
      opening.fieldByName(QStringLiteral("fzsx"))
          .setAsInteger(closing.fieldByName(QStringLiteral("fzsx")).asInteger());
      opening.fieldByName(QStringLiteral("ncJE")).setAsFloat(ncJE);
      opening.fieldByName(QStringLiteral("JE")).setAsFloat(JE);
      opening.fieldByName(QStringLiteral("ncSL")).setAsFloat(ncSL);
      opening.fieldByName(QStringLiteral("SL")).setAsFloat(SL);
      opening.post();
      if (fault) fault();
    }
    step.commit();
    return true;
  } catch (const std::exception&) {
    for (const char* line :
         {"　▲错误：新一年度的数据没有生成。", "", "　　处理方法：",
          "　　请检查是否有他人打开了数据或同时运行该功能，", "　　请其退出，然后再运行此处功能。"})
      memo(QString::fromUtf8(line));
    return false;
  }
}
