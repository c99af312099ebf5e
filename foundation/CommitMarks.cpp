#include "foundation/CommitMarks.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/db/Connection.h"
#include "platform/db/JetError.h"

namespace {

struct Field {
  int shift;
  quint32 mask;  // of the value, before the shift
};

// Bit 31 stays clear, so that user_version reads as a positive number.
Field FieldOf(CommitMarkKind kind) {
  switch (kind) {
    case CommitMarkKind::MonthReport:
      return {0, 0xffffu};
    case CommitMarkKind::Definition:
      return {16, 0x7fffu};
  }
  return {0, 0};
}

quint32 UserVersion(jetdb::Connection& db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    throw jetdb::Error(QStringLiteral("数据库无法读取：") + db.path());
  }
  const int rc = sqlite3_step(st);
  const quint32 value = rc == SQLITE_ROW ? quint32(sqlite3_column_int(st, 0)) : 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) throw jetdb::Error(QStringLiteral("数据库无法读取：") + db.path());
  return value;
}

}  // namespace

int ReadCommitMark(jetdb::Connection& db, CommitMarkKind kind) {
  const Field f = FieldOf(kind);
  return int((UserVersion(db) >> f.shift) & f.mask);
}

int ReadWholeCommitMarks(jetdb::Connection& db) { return int(UserVersion(db)); }

int WriteCommitMark(jetdb::Connection& db, CommitMarkKind kind, const QList<int>& taken) {
  const Field f = FieldOf(kind);
  const quint32 whole = UserVersion(db);
  const int before = int((whole >> f.shift) & f.mask);
  int token = before;
  while (token == before || taken.contains(token))
    token = int(QRandomGenerator::global()->bounded(1u, f.mask + 1));
  const quint32 next = (whole & ~(f.mask << f.shift)) | (quint32(token) << f.shift);
  const QByteArray sql = "PRAGMA user_version=" + QByteArray::number(qint32(next));
  if (sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw jetdb::Error(QStringLiteral("数据库无法写入：") + db.path());
  return token;
}

QString WaitingFilePath(const QString& target, int token, const QString& tag) {
  const QFileInfo t(target);
  return t.absolutePath() + QStringLiteral("/.") + t.fileName() + QLatin1Char('.') + QString::number(token) +
         QLatin1Char('.') + tag;
}

QList<WaitingFile> WaitingFilesOf(const QString& target, const QString& tag) {
  QList<WaitingFile> out;
  const QFileInfo t(target);
  const QRegularExpression name(QStringLiteral("^\\.") + QRegularExpression::escape(t.fileName()) +
                                QStringLiteral("\\.([0-9]{1,10})\\.") + QRegularExpression::escape(tag) +
                                QLatin1Char('$'));
  const QDir folder = t.absoluteDir();
  for (const QString& n : folder.entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(n);
    if (m.hasMatch()) out.append({folder.filePath(n), int(m.captured(1).toLongLong())});
  }
  return out;
}

QList<int> WaitingTokens(const QString& target, const QString& tag) {
  QList<int> out;
  for (const WaitingFile& w : WaitingFilesOf(target, tag)) out << w.token;
  return out;
}
