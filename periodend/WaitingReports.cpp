#include "periodend/WaitingReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>

#include "foundation/CommitMarks.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/LockFile.h"
#include "platform/os/AtomicFile.h"
#include "reports/DefinitionCommit.h"
#include "reports/ReportWorkbook.h"

namespace {

// ".报表_帐套1_202606.xlsx.123.periodend": the workbook's name and the token.
const QRegularExpression& WaitingReportName() {
  static const QRegularExpression name(QStringLiteral("^\\.(.+)\\.([0-9]{1,10})\\.periodend$"));
  return name;
}

}  // namespace

QString WaitingReportPath(const QString& target, int token) {
  return WaitingFilePath(target, token, QStringLiteral("periodend"));
}

int MarkMonthCommit(jetdb::Connection& db) {
  // A token no workbook still waiting carries, whichever set it is of.
  QList<int> taken;
  if (!ReportDir.isEmpty())
    for (const QString& n : QDir(ReportDir).entryList(QDir::Files | QDir::Hidden))
      if (const QRegularExpressionMatch m = WaitingReportName().match(n); m.hasMatch())
        taken << int(m.captured(2).toLongLong());
  return WriteCommitMark(db, CommitMarkKind::MonthReport, taken);
}

void SettleMonthReports(const QString& dbName, int setId) {
  // The definition the month's fill reads, as a chart change left it.
  SettleDefinition(dbName, setId);
  const QString prefix =
      MonthReportFileName(setId, 2000, 1).section(QLatin1Char('_'), 0, 1) + QLatin1Char('_');
  QList<QRegularExpressionMatch> waiting;
  for (const QString& n : QDir(ReportDir).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = WaitingReportName().match(n);
    if (m.hasMatch() && m.captured(1).startsWith(prefix)) waiting << m;
  }
  if (waiting.isEmpty() || dbName.trimmed().isEmpty()) return;
  // A run of another process (it holds the set open) settles its own.
  const QString path = DbFilePath(dbName);
  if (!QFileInfo::exists(path) || jetdb::isDatabaseInUse(path)) return;
  int committed = 0;
  int whole = 0;
  try {
    SelectDbPassword(path);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
    committed = ReadCommitMark(*db, CommitMarkKind::MonthReport);
    whole = ReadWholeCommitMarks(*db);
  } catch (const jetdb::Error&) {
    return;  // left for the next start
  }
  for (const QRegularExpressionMatch& m : waiting) {
    const QString file = ReportDir + m.captured(0);
    // The token in the set's database: the month was committed, its
    // workbook only not yet put in place (an earlier version of the program
    // wrote its token over the whole user_version).
    const qint64 token = m.captured(2).toLongLong();
    if (token == committed || token == whole)
      static_cast<void>(atomicfile::replace(file, ReportDir + m.captured(1)));
    else
      QFile::remove(file);
  }
}

void SettleInterruptedMonthReports() {
  if (ReportDir.isEmpty() || !QDir(ReportDir).exists()) return;
  bool any = false;
  for (const QString& n : QDir(ReportDir).entryList(QDir::Files | QDir::Hidden))
    any = any || WaitingReportName().match(n).hasMatch();
  if (!any) return;
  QList<QPair<int, QString>> sets;
  try {
    sets = AccountSetFilesById();
  } catch (const jetdb::Error&) {
    return;
  }
  for (const auto& [id, dbName] : sets) SettleMonthReports(dbName, id);
}
