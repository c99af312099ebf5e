#include "periodend/DataCheck.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/AppClock.h"
#include "foundation/SystemErrorText.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"

void DataCheckLevels::build(const QString& codeRule) {
  *this = DataCheckLevels{};
  const QString rule = codeRule.trimmed();
  for (int i = 0; i < rule.size() && i < 8; ++i) {
    // A character that is no digit counts as a level of length 0.
    const int d = rule.at(i).isDigit() ? rule.at(i).digitValue() : 0;
    L[i + 1] = d;
    total += d;
    C[i + 1] = total;
    count = i + 1;
  }
}

int DataCheckLevels::levelOf(int n) const {
  for (int k = 2; k <= 8; ++k)
    if (k <= count && C[k] > 0 && n == C[k]) return k;
  return 1;
}

int DataCheckLevels::parentLevelOf(int n) const {
  const int k = levelOf(n);
  if (k == 1 && n > C[1]) return 2;
  return k;
}

QString DataCheckLevels::parentOf(const QString& code) const {
  if (code.size() <= C[1]) return QString();
  const int k = parentLevelOf(int(code.size()));
  return code.left(C[k - 1]);
}

bool DataCheckLevels::isLevelLength(int n) const {
  for (int k = 1; k <= count; ++k)
    if (C[k] == n && L[k] > 0) return true;
  return false;
}

void DataCheckRun::Memo(const QString& line) const {
  // SQLite's and the file routines' words, as the stages caught them, in Chinese.
  if (memo) memo(SystemErrorText(line));
}

void DataCheckRun::Memo(const QStringList& lines) const {
  for (const QString& l : lines) Memo(l);
}

void DataCheckRun::Step() const {
  if (step) step();
}

void DataCheckRun::LetPending() const {
  if (!demoRunning && letPending) letPending();
}

QString DataCheckRun::periodWhere(const QString& alias) {
  const QString p = alias.isEmpty() ? QString() : alias + u'.';
  return QStringLiteral("((") + p + QStringLiteral("year = pY) and (") + p +
         QStringLiteral("month >= pM1) and (") + p + QStringLiteral("month <= pM2))");
}

QStringList DataCheckRun::periodParams() const {
  return {QString::number(Y), QString::number(M1), QString::number(M2)};
}

bool DataCheckRun::BeforeRepair() {
  if (!m_backup.isEmpty()) return true;
  if (m_backupFailed || !db) return false;
  const QString file = db->path();
  QString target = file + QStringLiteral(".检查前") + Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int i = 2; QFileInfo::exists(target); ++i)
    target = file + QStringLiteral(".检查前") + Now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' +
             QString::number(i);
  // The copy is written under a temporary name and takes the backup's name
  // only when whole: a kill while copying leaves a temporary, which the next
  // start clears, never a partial file that looks like the backup.
  const QString temp = atomicfile::temporaryPath(target);
  QString why;
  try {
    os::crashPoint("datacheck.backup.copy");
    db->copyTo(temp);
    os::crashPoint("datacheck.backup.rename");
    if (!atomicfile::replace(temp, target, &why)) throw jetdb::Error(why);
  } catch (const jetdb::Error& e) {
    QFile::remove(temp);
    m_backupFailed = true;
    Memo(QString());
    Memo(QStringLiteral("　▲错误：修复前无法备份账套数据库，本次未做任何修复！"));
    Memo(QStringLiteral("　　") + e.message());
    return false;
  }
  m_backup = target;
  Memo(QString());
  Memo(QStringLiteral("　☆修复前已将账套数据库备份为：") + target);
  return true;
}

int DataCheckRun::Repair(const QString& what, const QString& jetSql, const QStringList& params) {
  if (!BeforeRepair()) return -1;
  int n = -1;
  try {
    n = db->execute(jetSql, params);
  } catch (const jetdb::Error&) {
    return -1;  // a failing repair is skipped; the next one runs
  }
  if (n > 0 && !what.isEmpty())
    Repaired(what + QStringLiteral("（") + QString::number(n) + QStringLiteral("行）"));
  return n;
}

void DataCheckRun::Repaired(const QString& what) {
  ++m_repairs;
  Memo(QStringLiteral("　☆已修复：") + what);
}

void DataCheckRun::Removed(const QString& table, const QStringList& rowContents) {
  for (const QString& row : rowContents) {
    ++m_repairs;
    Memo(QStringLiteral("　☆已删除：") + table + QStringLiteral("：") + row);
  }
}

QString DataCheckRowText(jetdb::Dataset& row) {
  QStringList parts;
  for (int i = 0; i < row.fieldCount(); ++i) {
    jetdb::Field f = row.field(i);
    parts << f.name() + u'=' + (f.isNull() ? QStringLiteral("(空)") : f.asString());
  }
  return parts.join(QStringLiteral("，"));
}

QString DataCheckRowsNamed(jetdb::Dataset& rows, const QString& label, const QString& keyColumn,
                           const QStringList& oldColumns) {
  constexpr int kIdsNamed = 10;
  QStringList groups;
  QString key;
  QStringList ids;
  int more = 0;
  auto close = [&] {
    if (ids.isEmpty()) return;
    groups << label + u' ' + key + QStringLiteral(" 的 id=") + ids.join(u'、') +
                  (more > 0
                       ? QStringLiteral(" 等 ") + QString::number(ids.size() + more) + QStringLiteral(" 行")
                       : QString());
    ids.clear();
    more = 0;
  };
  for (rows.first(); !rows.eof(); rows.next()) {
    jetdb::Field k = rows.fieldByName(keyColumn);
    const QString value = k.isNull() ? QStringLiteral("(空)") : k.asString();
    if (ids.isEmpty() || value != key) {
      close();
      key = value;
    }
    if (ids.size() >= kIdsNamed) {
      ++more;
      continue;
    }
    QString id = rows.fieldByName(QStringLiteral("id")).asString();
    if (!oldColumns.isEmpty()) {
      QStringList old;
      for (const QString& c : oldColumns) {
        jetdb::Field f = rows.fieldByName(c);
        old << c + u'=' + (f.isNull() ? QStringLiteral("(空)") : f.asString());
      }
      id += QStringLiteral("（原 ") + old.join(QStringLiteral("，")) + QStringLiteral("）");
    }
    ids << id;
  }
  close();
  return groups.join(QStringLiteral("；"));
}
