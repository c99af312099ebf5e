#include "periodend/WaitingReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>

#include "foundation/CommitMarks.h"
#include "foundation/MessageFacade.h"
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

QStringList SettleMonthReports(const QString& dbName, int setId) {
  QStringList left;
  // The definition the month's fill reads, as a chart change left it.
  if (QString error; !SettleDefinition(dbName, setId, &error))
    left << QStringLiteral("报表定义文件 [") + SysDataDir + ReportDefinitionFileName(setId) +
                QStringLiteral("]：") + error;
  const QString prefix =
      MonthReportFileName(setId, 2000, 1).section(QLatin1Char('_'), 0, 1) + QLatin1Char('_');
  QList<QRegularExpressionMatch> waiting;
  for (const QString& n : QDir(ReportDir).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = WaitingReportName().match(n);
    if (m.hasMatch() && m.captured(1).startsWith(prefix)) waiting << m;
  }
  if (waiting.isEmpty() || dbName.trimmed().isEmpty()) return left;
  // A run of another process (it holds the set open) settles its own.
  const QString path = DbFilePath(dbName);
  if (!QFileInfo::exists(path) || jetdb::isDatabaseInUse(path)) return left;
  int committed = 0;
  int whole = 0;
  try {
    SelectDbPassword(path);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
    committed = ReadCommitMark(*db, CommitMarkKind::MonthReport);
    whole = ReadWholeCommitMarks(*db);
  } catch (const jetdb::Error&) {
    return left;  // left for the next start
  }
  for (const QRegularExpressionMatch& m : waiting) {
    const QString file = ReportDir + m.captured(0);
    // The token in the set's database: the month was committed, its
    // workbook only not yet put in place (an earlier version of the program
    // wrote its token over the whole user_version). It is the month's only
    // copy: it stays until it is in place.
    const qint64 token = m.captured(2).toLongLong();
    QString error;
    if (token != committed && token != whole)
      QFile::remove(file);
    else if (!atomicfile::putInPlace(file, ReportDir + m.captured(1), &error))
      left << QStringLiteral("月报表文件 [") + ReportDir + m.captured(1) + QStringLiteral("]：") + error;
  }
  return left;
}

QStringList SettleInterruptedMonthReports() {
  if (ReportDir.isEmpty() || !QDir(ReportDir).exists()) return {};
  bool any = false;
  for (const QString& n : QDir(ReportDir).entryList(QDir::Files | QDir::Hidden))
    any = any || WaitingReportName().match(n).hasMatch();
  if (!any) return {};
  QList<QPair<int, QString>> sets;
  try {
    sets = AccountSetFilesById();
  } catch (const jetdb::Error&) {
    return {};
  }
  QStringList left;
  for (const auto& [id, dbName] : sets)
    for (const QString& line : SettleMonthReports(dbName, id))
      if (!left.contains(line)) left << line;
  return left;
}

void SettleInterruptedChanges() {
  QStringList left = SettleInterruptedDefinitions();
  for (const QString& line : SettleInterruptedMonthReports())
    if (!left.contains(line)) left << line;
  if (!left.isEmpty()) ShowMessage(WaitingFilesLeftMessage(left));
}

QString WaitingFilesLeftMessage(const QStringList& left) {
  return QStringLiteral("上次已完成的改动中，以下文件的新内容没能放到位：\n\n") + left.join(u'\n') +
         QStringLiteral(
             "\n\n新内容已保留，下次启动或做期末处理时会再放一次；在此之前，这些文件仍是改动前的样子。\n"
             "请检查这些文件所在的文件夹是否可以写入、磁盘是否已满，然后重新启动本程序。");
}
