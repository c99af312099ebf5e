#include "reports/DefinitionCommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "foundation/CommitMarks.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CrashPoint.h"
#include "platform/sheets/Workbook.h"
#include "reports/ReportWorkbook.h"

namespace {

const QString kTag = QStringLiteral("chartchange");

}  // namespace

QString WaitingDefinitionPath(const QString& file, int token) { return WaitingFilePath(file, token, kTag); }

DefinitionCommit::~DefinitionCommit() { abandon(); }

bool DefinitionCommit::stage(jetdb::Connection& db, sheets::Workbook& book, const QString& file,
                             QString* error) {
  abandon();
  if (sheets::Workbook::isOpenElsewhere(file)) {
    if (error) *error = QStringLiteral("该文件正被其他程序打开");
    return false;
  }
  int token = 0;
  try {
    token = WriteCommitMark(db, CommitMarkKind::Definition, WaitingTokens(file, kTag));
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return false;
  }
  const QString waiting = WaitingDefinitionPath(file, token);
  if (!book.saveAs(waiting)) {
    if (error) *error = book.errorString();
    QFile::remove(waiting);
    return false;
  }
  m_database = db.path();
  m_file = file;
  m_waiting = waiting;
  m_token = token;
  return true;
}

bool DefinitionCommit::finish(QString* error) {
  if (m_waiting.isEmpty()) return true;
  const QString waiting = m_waiting;
  m_waiting.clear();
  os::crashPoint("definition.install");
  // On failure replace() removes the waiting workbook: what was not put in
  // place now is not put in place later, over what the user then does by hand.
  return atomicfile::replace(waiting, m_file, error);
}

void DefinitionCommit::abandon() {
  if (m_waiting.isEmpty()) return;
  const QString waiting = m_waiting;
  m_waiting.clear();
  int committed = 0;
  try {
    // Not through the staging's connection: a failed commit may have ended
    // the scope that held it.
    SelectDbPassword(m_database);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(m_database, DbPassword);
    committed = ReadCommitMark(*db, CommitMarkKind::Definition);
  } catch (const jetdb::Error&) {
    // Not known: left for settling, which reads the mark again.
    return;
  }
  if (committed == m_token)
    static_cast<void>(atomicfile::putInPlace(waiting, m_file));
  else
    QFile::remove(waiting);
}

bool SettleDefinitionOn(jetdb::Connection& db, const QString& file, QString* error) {
  if (file.isEmpty()) return true;
  const QList<WaitingFile> waiting = WaitingFilesOf(file, kTag);
  if (waiting.isEmpty() || !db.isOpen() || db.inTransaction()) return true;
  bool placed = true;
  try {
    // With the write lock held, every waiting workbook's change has either
    // committed (its mark is the database's) or ended without committing.
    jetdb::Transaction hold(db);
    const int committed = ReadCommitMark(db, CommitMarkKind::Definition);
    for (const WaitingFile& w : waiting)
      if (w.token != committed) QFile::remove(w.path);
    // A committed one is the only copy of its change: it stays until it is
    // in place.
    for (const WaitingFile& w : waiting)
      if (w.token == committed && !atomicfile::putInPlace(w.path, file, error)) placed = false;
  } catch (const jetdb::Error&) {
    // left for the next time
  }
  return placed;
}

bool SettleDefinition(const QString& dbName, int setId, QString* error) {
  if (SysDataDir.isEmpty()) return true;
  return SettleDefinitionFile(dbName, SysDataDir + ReportDefinitionFileName(setId), error);
}

bool SettleDefinitionFile(const QString& dbName, const QString& file, QString* error) {
  if (file.isEmpty() || WaitingFilesOf(file, kTag).isEmpty() || dbName.trimmed().isEmpty()) return true;
  const QString path = DbFilePath(dbName.trimmed());
  if (!QFileInfo::exists(path)) return true;
  try {
    SelectDbPassword(path);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
    return SettleDefinitionOn(*db, file, error);
  } catch (const jetdb::Error&) {
    // left for the next start
  }
  return true;
}

QStringList SettleInterruptedDefinitions() {
  if (SysDataDir.isEmpty() || !QDir(SysDataDir).exists()) return {};
  const QRegularExpression name(QStringLiteral("^\\.(.+)\\.[0-9]{1,10}\\.") + kTag + QLatin1Char('$'));
  QSet<QString> waitingFor;
  for (const QString& n : QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(n);
    if (m.hasMatch()) waitingFor.insert(m.captured(1));
  }
  if (waitingFor.isEmpty()) return {};
  QList<QPair<int, QString>> sets;
  try {
    sets = AccountSetFilesById();
  } catch (const jetdb::Error&) {
    return {};
  }
  QStringList left;
  for (const auto& [id, dbName] : sets) {
    if (!waitingFor.contains(ReportDefinitionFileName(id))) continue;
    QString error;
    if (!SettleDefinition(dbName, id, &error))
      left << QStringLiteral("报表定义文件 [") + SysDataDir + ReportDefinitionFileName(id) +
                  QStringLiteral("]：") + error;
  }
  return left;
}

QString DefinitionNotInPlaceMessage(const QString& file, const QString& error, const QString& notDone) {
  return QStringLiteral("报表定义文件 [") + file + QStringLiteral("] 上次改动后的新内容没能放到位：\n\n") +
         error + QStringLiteral("\n\n") + notDone +
         QStringLiteral(
             "。新内容已保留，下次会再放一次。\n请检查该文件夹是否可以写入、磁盘是否已满，然后再做一次。");
}
