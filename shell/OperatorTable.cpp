#include "shell/OperatorTable.h"

#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"

QString OperatorsFile() { return SystemDbFile; }

void EnsureOperatorPasswordColumn() {
  // Quiet: a file that cannot be opened is reported by the query that follows.
  try {
    auto db = jetdb::Connection::open(DbFilePath(OperatorsFile()), SystemDbPassword());
    db->execute(QStringLiteral("ALTER TABLE urGL ALTER COLUMN mm text(%1)").arg(PasswordHashWidth));
  } catch (const jetdb::Error&) {
  }
}

OperatorRow ReadOperatorRow(jetdb::Dataset& q) {
  OperatorRow row;
  row.code = q.fieldByName(QStringLiteral("bh")).asString().trimmed().toLower();
  row.name = q.fieldByName(QStringLiteral("mc")).asString().trimmed();
  row.password = q.fieldByName(QStringLiteral("mm")).asString().trimmed();
  row.isAdmin = q.fieldByName(QStringLiteral("IsAdmin")).asBoolean();
  const jetdb::Field rights = q.findField(QStringLiteral("qx"));
  if (rights.isValid()) row.rights = rights.asString();
  return row;
}

bool LocateOperatorCode(jetdb::Dataset& q, const QString& code) {
  for (q.first(); !q.eof(); q.next()) {
    if (q.fieldByName(QStringLiteral("bh")).asString().trimmed().toLower() == code) return true;
  }
  return false;
}

bool LocateOperatorName(jetdb::Dataset& q, const QString& name) {
  for (q.first(); !q.eof(); q.next()) {
    if (q.fieldByName(QStringLiteral("mc")).asString() == name) return true;
  }
  return false;
}

void WriteOperatorPassword(jetdb::Dataset& q, const QString& typed) {
  QString hash;
  try {
    hash = HashPassword(typed);
  } catch (const std::exception& e) {
    throw jetdb::Error(QString::fromLocal8Bit(e.what()));
  }
  q.edit();
  try {
    q.fieldByName(QStringLiteral("mm")).setAsString(hash);
    q.post();
  } catch (const jetdb::Error&) {
    q.cancel();
    throw;
  }
}

QString LoginCheckMessage(LoginCheck check) {
  switch (check) {
    case LoginCheck::Passed:
      return {};
    case LoginCheck::NoOperators:
      return QStringLiteral("系统中没有操作员，请点击[操作员管理]增加。");
    case LoginCheck::NoCode:
      return QStringLiteral("请输入操作员代号。");
    case LoginCheck::NoSuchOperator:
      return QStringLiteral("没有该操作员！");
    case LoginCheck::WrongPassword:
      return QStringLiteral("密码错误！");
  }
  return {};
}

QString OperatorsListMessage(jetdb::Dataset& q) {
  QString text = QStringLiteral("\r系统中所有操作员如下：\r\r") +
                 QStringLiteral("代号　　名称　　是否管理员身份") + QStringLiteral("\r");
  for (q.first(); !q.eof(); q.next()) {
    text += q.fieldByName(QStringLiteral("bh")).asString().trimmed().leftJustified(8, QLatin1Char(' '));
    text += q.fieldByName(QStringLiteral("mc")).asString().trimmed().leftJustified(8, QLatin1Char(' '));
    text += q.fieldByName(QStringLiteral("IsAdmin")).asBoolean() ? QStringLiteral("　是")
                                                                 : QStringLiteral("不是");
    text += QStringLiteral("\r");
  }
  return text;
}

namespace {

// Restores the current row when the walk is done.
class KeepRow {
 public:
  explicit KeepRow(jetdb::Dataset& q) : m_q(q), m_recNo(q.recNo()) {}
  ~KeepRow() {
    if (m_recNo > 0) m_q.setRecNo(m_recNo);
  }
  KeepRow(const KeepRow&) = delete;
  KeepRow& operator=(const KeepRow&) = delete;

 private:
  jetdb::Dataset& m_q;
  int m_recNo;
};

}  // namespace

OperatorCheck ValidateOperator(jetdb::Dataset& q, const OperatorInput& input, bool adding,
                               int modifiedRecNo) {
  if (input.code.isEmpty() || input.name.isEmpty()) return OperatorCheck::Blank;
  if (adding && input.password1 != input.password2) return OperatorCheck::PasswordsDiffer;
  KeepRow keep(q);
  for (q.first(); !q.eof(); q.next()) {
    if (!adding && q.recNo() == modifiedRecNo) continue;
    const QString code = q.fieldByName(QStringLiteral("bh")).asString().trimmed().toLower();
    const QString name = q.fieldByName(QStringLiteral("mc")).asString().trimmed().toLower();
    if (code == input.code || name == input.name) return OperatorCheck::Duplicate;
  }
  return OperatorCheck::Passed;
}

QString OperatorCheckMessage(OperatorCheck check) {
  switch (check) {
    case OperatorCheck::Passed:
      return {};
    case OperatorCheck::Blank:
      return QStringLiteral("代号与名称必须输入");
    case OperatorCheck::PasswordsDiffer:
      return QStringLiteral("两次密码不符");
    case OperatorCheck::Duplicate:
      return QStringLiteral("代号和名称不能与现有操作员重复！");
  }
  return {};
}

AdministratorCount CountAdministrators(jetdb::Dataset& q) {
  AdministratorCount result;
  KeepRow keep(q);
  for (q.first(); !q.eof(); q.next()) {
    if (!q.fieldByName(QStringLiteral("IsAdmin")).asBoolean()) continue;
    ++result.count;
    result.lastName = q.fieldByName(QStringLiteral("mc")).asString();
  }
  return result;
}
