#include "foundation/SetFileCheck.h"

#include "platform/db/DatabaseFiles.h"

namespace {

const QString kNoTables = QStringLiteral("数据库里没有任何数据表，可能是备份或复制没有完成");

// Why the file is no database of the program, or empty; the tables it
// lacks of those asked for go to missing.
QString probeFault(const QString& path, const QStringList& tables, QStringList* missing) {
  const jetdb::DatabaseProbe p = jetdb::probeDatabase(path);
  if (!p.exists) return QStringLiteral("文件不存在");
  if (p.size == 0) return QStringLiteral("文件是空的（0 字节），可能是备份或复制没有完成");
  if (!p.readable) return QStringLiteral("不是数据库文件，或文件已经损坏");
  if (p.tables.isEmpty()) return kNoTables;
  if (!p.engineFile) return QStringLiteral("不是本软件的数据文件");
  for (const QString& t : tables)
    if (!p.hasTable(t)) *missing << t;
  return {};
}

QString missingText(const QStringList& missing) {
  return QStringLiteral("缺少数据表：") + missing.join(QStringLiteral("、"));
}

}  // namespace

const QStringList& AccountSetCoreTables() {
  static const QStringList tables{QStringLiteral("kjkmGL"), QStringLiteral("fzkmGL"), QStringLiteral("yeGL"),
                                  QStringLiteral("pzGL")};
  return tables;
}

QString DatabaseFileFault(const QString& path, const QStringList& tables) {
  QStringList missing;
  const QString fault = probeFault(path, tables, &missing);
  if (!fault.isEmpty()) return fault;
  return missing.isEmpty() ? QString() : missingText(missing);
}

QString AccountSetFileFault(const QString& path) {
  QStringList missing;
  const QString fault = probeFault(path, AccountSetCoreTables(), &missing);
  if (!fault.isEmpty()) return fault;
  // None of a set's tables: a database of the program, but no set.
  if (missing.size() == AccountSetCoreTables().size()) return QStringLiteral("不是本软件的账套数据");
  return missing.isEmpty() ? QString() : missingText(missing);
}
