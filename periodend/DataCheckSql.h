#pragma once
// Reading helpers of the data-check stages: a dataset over the run's
// connection with bound parameters, and a field's value by name.

#include <QString>
#include <QStringList>
#include <memory>

#include "periodend/DataCheck.h"
#include "platform/db/Dataset.h"

namespace datacheck {

inline std::unique_ptr<jetdb::Dataset> OpenSql(const DataCheckRun& run, const QString& sql,
                                               const QStringList& params = {}) {
  auto q = std::make_unique<jetdb::Dataset>();
  q->setConnection(run.db);
  q->setSql(sql);
  q->setParameterValues(params);
  q->open();
  return q;
}

inline QString Text(jetdb::Dataset& q, const char* name) {
  return q.fieldByName(QLatin1String(name)).asString();
}
inline qint64 Int(jetdb::Dataset& q, const char* name) {
  return q.fieldByName(QLatin1String(name)).asInteger();
}
inline double Num(jetdb::Dataset& q, const char* name) {
  return q.fieldByName(QLatin1String(name)).asFloat();
}

}  // namespace datacheck
