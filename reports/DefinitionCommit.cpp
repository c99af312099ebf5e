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
  m_db = &db;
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
  bool committed = false;
  try {
    committed = m_db && m_db->isOpen() && !m_db->inTransaction() &&
                ReadCommitMark(*m_db, CommitMarkKind::Definition) == m_token;
  } catch (const jetdb::Error&) {
    // Not known: left for settling, which reads the mark again.
    return;
  }
  if (committed)
    static_cast<void>(atomicfile::replace(waiting, m_file));
  else
    QFile::remove(waiting);
}

void SettleDefinitionOn(jetdb::Connection& db, const QString& file) {
  if (file.isEmpty()) return;
  const QList<WaitingFile> waiting = WaitingFilesOf(file, kTag);
  if (waiting.isEmpty() || !db.isOpen() || db.inTransaction()) return;
  try {
    // With the write lock held, every waiting workbook's change has either
    // committed (its mark is the database's) or ended without committing.
    jetdb::Transaction hold(db);
    const int committed = ReadCommitMark(db, CommitMarkKind::Definition);
    for (const WaitingFile& w : waiting)
      if (w.token != committed) QFile::remove(w.path);
    for (const WaitingFile& w : waiting)
      if (w.token == committed) static_cast<void>(atomicfile::replace(w.path, file));
  } catch (const jetdb::Error&) {
    // left for the next time
  }
}

void SettleDefinition(const QString& dbName, int setId) {
  if (SysDataDir.isEmpty()) return;
  SettleDefinitionFile(dbName, SysDataDir + ReportDefinitionFileName(setId));
}

void SettleDefinitionFile(const QString& dbName, const QString& file) {
  if (file.isEmpty() || WaitingFilesOf(file, kTag).isEmpty() || dbName.trimmed().isEmpty()) return;
  const QString path = DbFilePath(dbName.trimmed());
  if (!QFileInfo::exists(path)) return;
  try {
    SelectDbPassword(path);
    const jetdb::ConnectionPtr db = jetdb::Connection::open(path, DbPassword);
    SettleDefinitionOn(*db, file);
  } catch (const jetdb::Error&) {
    // left for the next start
  }
}

void SettleInterruptedDefinitions() {
  if (SysDataDir.isEmpty() || !QDir(SysDataDir).exists()) return;
  const QRegularExpression name(QStringLiteral("^\\.(.+)\\.[0-9]{1,10}\\.") + kTag + QLatin1Char('$'));
  QSet<QString> waitingFor;
  for (const QString& n : QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(n);
    if (m.hasMatch()) waitingFor.insert(m.captured(1));
  }
  if (waitingFor.isEmpty()) return;
  QList<QPair<int, QString>> sets;
  try {
    sets = AccountSetFilesById();
  } catch (const jetdb::Error&) {
    return;
  }
  for (const auto& [id, dbName] : sets)
    if (waitingFor.contains(ReportDefinitionFileName(id))) SettleDefinition(dbName, id);
}
