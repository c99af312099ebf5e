#include "foundation/MyDBUtils.h"

#include <QFileInfo>
#include <cmath>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/JetTokens.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqlName.h"
#include "platform/db/Transaction.h"

void ShowDbError(const QString& text, const QString& name) {
  ShowMessage(QStringLiteral("●错误信息：\n\n") + text + QStringLiteral("\n") + QStringLiteral("\n") +
              QStringLiteral("●财务数据所在位置：") + QStringLiteral("\n") + QStringLiteral("\n") + name);
}

const QString ConnectionStringTemplate = QStringLiteral("data source=%1;database password=%2;");
QString DbPassword;

namespace {

const QString kShippedSystemPassword = QStringLiteral("5864047793");
const QString kShippedTemplatesPassword = QStringLiteral("9471586042");
const QString kShippedAccountSetPassword = QStringLiteral("4759604726");
QString g_systemPassword = kShippedSystemPassword;
QString g_templatesPassword = kShippedTemplatesPassword;
QString g_accountSetPassword = kShippedAccountSetPassword;

bool SameParameters(const jetdb::Dataset& q, int count, const QString& P1, const QString& P2,
                    const QString& P3, const QString& P4) {
  const QStringList& v = q.parameterValues();
  switch (count) {
    case 0:
      return P1.isEmpty() && P2.isEmpty() && P3.isEmpty();
    case 1:
      return v.value(0) == P1 && P2.isEmpty() && P3.isEmpty();
    case 2:
      return v.value(0) == P1 && v.value(1) == P2 && P3.isEmpty();
    case 3:
      return v.value(0) == P1 && v.value(1) == P2 && v.value(2) == P3;
    case 4:
      return v.value(0) == P1 && v.value(1) == P2 && v.value(2) == P3 && v.value(3) == P4;
    default:
      return false;
  }
}

bool HasName(const QStringList& names, const QString& name) {
  const QString wanted = name.trimmed().toUpper();
  for (const QString& n : names)
    if (n.toUpper() == wanted) return true;
  return false;
}

bool TableOrQueryExists(const jetdb::Connection& c, const QString& TableName) {
  return HasName(c.tableNames(true), TableName) || HasName(c.plainQueryNames(), TableName);
}

}  // namespace

void SetDbRolePasswords(const QString& SystemPassword, const QString& TemplatesPassword,
                        const QString& AccountSetPassword) {
  g_systemPassword = SystemPassword;
  g_templatesPassword = TemplatesPassword;
  g_accountSetPassword = AccountSetPassword;
}

void LoadDbRolePasswords() {
  const QString ini = IniFileName();
  const QString section = QStringLiteral("DB");
  SetDbRolePasswords(IniReadString(ini, section, QStringLiteral("SysPassword"), kShippedSystemPassword),
                     IniReadString(ini, section, QStringLiteral("FrmPassword"), kShippedTemplatesPassword),
                     IniReadString(ini, section, QStringLiteral("SetPassword"), kShippedAccountSetPassword));
}

QString SystemDbPassword() { return g_systemPassword; }
QString TemplatesDbPassword() { return g_templatesPassword; }
QString AccountSetDbPassword() { return g_accountSetPassword; }

QString DbFilePath(const QString& FileName, int Mode) {
  if (Mode == 1) return FileName;
  const bool absolute = FileName.startsWith(QLatin1Char('/'));
  const bool inSysData = !SysDataDir.isEmpty() && FileName.contains(SysDataDir, Qt::CaseInsensitive);
  if (absolute || inSysData) return FileName;
  return SysDataDir + FileName;
}

void SelectDbPassword(const QString& FileName) {
  const QString name = FileName.trimmed().toLower();
  DbPassword = g_accountSetPassword;
  if (name.contains(QLatin1String("cwsys.mdb"))) DbPassword = g_systemPassword;
  if (name.contains(QLatin1String("cwfrm.mdb"))) DbPassword = g_templatesPassword;
}

QString DbConnectionString(const QString& Name, const QString& Password) {
  return ConnectionStringTemplate.arg(jetdb::quoteConnectionValue(Name),
                                      jetdb::quoteConnectionValue(Password));
}

bool OpenDbConnection(DbConnection& Connection, const QString& FileName) {
  const QString name = DbFilePath(FileName, 0);
  SelectDbPassword(name);
  CloseDbConnection(Connection, true);
  try {
    Connection = jetdb::Connection::open(name, DbPassword);
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    return false;
  }
}

void CloseDbConnection(DbConnection& Connection, bool FreeIt) {
  if (Connection) Connection->close();
  if (FreeIt) Connection.reset();
}

bool OpenQuery(DbQuery& DataSet, const QString& FileName, const QString& SQL, bool BatchLock,
               const QString& P1, const QString& P2, const QString& P3, const QString& P4, bool FreeFirst) {
  Q_UNUSED(BatchLock);
  const QString name = DbFilePath(FileName, 0);
  SelectDbPassword(name);
  const QString connection = DbConnectionString(name, DbPassword);
  if (FreeFirst) CloseQuery(DataSet, true);
  if (DataSet) {
    if (DataSet->sql().compare(SQL, Qt::CaseInsensitive) != 0 ||
        DataSet->connectionString().compare(connection, Qt::CaseInsensitive) != 0) {
      DataSet->close();
    } else if (DataSet->isOpen()) {
      int count = -1;
      try {
        count = DataSet->parameterCount();
      } catch (const jetdb::Error&) {
      }
      if (SameParameters(*DataSet, count, P1, P2, P3, P4)) return true;
    }
  } else {
    DataSet = std::make_unique<jetdb::Dataset>();
  }
  try {
    DataSet->close();
    DataSet->setConnectionString(connection);
    DataSet->setSql(SQL);
    const int count = DataSet->parameterCount();
    const QStringList all{P1, P2, P3, P4};
    DataSet->setParameterValues(count >= 1 && count <= 4 ? all.mid(0, count) : QStringList());
    DataSet->open();
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    return false;
  }
}

void CloseQuery(DbQuery& DataSet, bool FreeIt) {
  if (DataSet) DataSet->close();
  if (FreeIt) DataSet.reset();
}

bool ExecSql(const QString& FileName, const QString& SQL) {
  DbConnection connection;
  return ExecSqlOn(connection, FileName, SQL);
}

bool ExecSqlOn(DbConnection& Connection, const QString& FileName, const QString& SQL) {
  if (!OpenDbConnection(Connection, FileName)) return false;
  try {
    Connection->execute(SQL);
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(FileName, 0));
    return false;
  }
}

bool ExecSqlBatch(const QString& FileName, const QStringList& Statements, const QString& SuccessMessage,
                  const QString& FailMessage) {
  if (Statements.isEmpty()) return false;
  DbConnection connection;
  if (!OpenDbConnection(connection, FileName)) {
    if (!FailMessage.isEmpty()) ShowMessage(FailMessage);
    return false;
  }
  try {
    jetdb::Transaction batch(*connection);
    for (const QString& statement : Statements) {
      if (statement.trimmed().isEmpty()) continue;
      connection->execute(statement);
    }
    batch.commit();
  } catch (const jetdb::Error&) {
    CloseDbConnection(connection, true);
    if (!FailMessage.isEmpty()) ShowMessage(FailMessage);
    return false;
  }
  CloseDbConnection(connection, true);
  if (!SuccessMessage.isEmpty()) ShowMessage(SuccessMessage);
  return true;
}

bool ExecCommand(const QString& FileName, const QString& CommandText, int CommandKind, const QString& P1,
                 const QString& P2) {
  const QString name = DbFilePath(FileName, 0);
  SelectDbPassword(name);
  try {
    auto connection = jetdb::Connection::open(name, DbPassword);
    QString sql = CommandText;
    if (CommandKind == 1 || CommandKind == 2)
      sql = QStringLiteral("SELECT * FROM ") + SqlName(CommandText.trimmed());
    const int count = int(connection->parameterNames(sql).size());
    QStringList values;
    if (count == 1) values = {P1};
    if (count == 2) values = {P1, P2};
    connection->execute(sql, values);
    return true;
  } catch (const jetdb::Error&) {
    return false;
  }
}

bool TableExists(const QString& FileName, const QString& TableName) {
  DbConnection connection;
  return TableExistsOn(connection, FileName, TableName);
}

bool TableExistsOn(DbConnection& Connection, const QString& FileName, const QString& TableName) {
  if (!OpenDbConnection(Connection, FileName)) return false;
  try {
    return TableOrQueryExists(*Connection, TableName);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(FileName, 0));
    return false;
  }
}

bool FieldExists(DbConnection& Connection, const QString& FileName, const QString& TableName,
                 const QString& FieldName) {
  if (!OpenDbConnection(Connection, FileName)) return false;
  try {
    return HasName(Connection->fieldNames(TableName), FieldName);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(FileName, 0));
    return false;
  }
}

int QueryRecordCount(const QString& FileName, const QString& SQL) {
  DbQuery query;
  if (!OpenQuery(query, FileName, SQL, false, {}, {}, {}, {}, true)) return 0;
  const int n = query->recordCount();
  CloseQuery(query, true);
  return n;
}

bool CompactDatabase(const QString& FileName, bool ShowMessages) {
  const QString name = DbFilePath(FileName, 0);
  SelectDbPassword(name);
  const QString failed = QStringLiteral("数据库<") + name + QStringLiteral(">压缩修复失败！");
  if (!QFileInfo(jetdb::Connection::resolvePath(name)).isFile()) {
    if (ShowMessages) {
      ShowMessage(QStringLiteral("要压缩的文件<") + name + QStringLiteral(">不存在！"));
      ShowMessage(failed);
    }
    return false;
  }
  bool ok = false;
  try {
    ok = jetdb::Connection::compact(name, DbPassword);
  } catch (const jetdb::Error&) {
    ok = false;
  }
  if (ShowMessages)
    ShowMessage(ok ? QStringLiteral("数据库<") + name + QStringLiteral(">压缩修复成功！") : failed);
  return ok;
}

QString SqlQuoted(const QString& Text) {
  QString text = Text;
  text.remove(QChar(u'\0'));  // SQL text ends at a NUL
  return jetdb::sql::quoteText(text);
}

QString SqlNumber(double Value) {
  if (!std::isfinite(Value)) throw jetdb::Error(QStringLiteral("无效的数值。"));
  return jetdb::numberText(Value);
}

bool SqlNumberText(const QString& Text, QString& Out) {
  double value = 0;
  if (!jetdb::parseNumber(Text, &value)) return false;
  Out = jetdb::numberText(value);
  return true;
}

QString SqlName(const QString& Name) {
  const QString name = Name.trimmed();
  if (!jetdb::isValidName(name)) throw jetdb::Error(QStringLiteral("无效的名称“%1”。").arg(Name));
  return QLatin1Char('[') + name + QLatin1Char(']');
}
