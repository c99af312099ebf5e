#include "tests/support/OperatorsFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"
#include "tests/support/Checked.h"

namespace {

const QString kFile = QStringLiteral("cwSys.mdb");

QString literal(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : SqlQuoted(v.toString()); }

// The small system database, made once per test process and copied into
// each installation (a file's password check is then remembered).
QString templateFile() {
  static QTemporaryDir dir;
  static QString file;
  if (!file.isEmpty()) return file;
  const QString path = dir.filePath(kFile);
  jetdb::Connection::create(path, SystemDbPassword());
  auto db = jetdb::Connection::open(path, SystemDbPassword());
  db->execute(
      QStringLiteral("create table urGL (bh text(4), mc text(8), xh text(8), py text(8), "
                     "wb text(8), mm text(10), UseCode byte, IsAdmin bit, qx text(200))"));
  db->execute(QStringLiteral("create unique index bh on urGL (bh)"));
  db->close();
  file = path;
  return file;
}

}  // namespace

OperatorsFixture::OperatorsFixture(bool widePasswords) {
  if (!m_install.isValid() || !QDir().mkpath(m_install.path(QStringLiteral("sysdata")))) return;
  InitExeDir();
  LoadDataRoot();
  InitDataSubDirs();
  const QString path = DbFilePath(kFile);
  try {
    if (!QFile::exists(path) && !QFile::copy(templateFile(), path)) return;
    clear();
    // Hash strings are wider than an older password column.
    if (widePasswords &&
        !ExecSql(kFile, QStringLiteral("ALTER TABLE urGL ALTER COLUMN mm text(%1)").arg(PasswordHashWidth)))
      return;
    m_valid = true;
  } catch (const jetdb::Error& e) {
    qWarning("%s", qPrintable(e.message()));
  }
}

void OperatorsFixture::add(const QString& code, const QString& name, const QString& password, bool admin,
                           const QString& rights) {
  // Hashing is slow on purpose; one hash per password serves every test.
  static QHash<QString, QString> hashes;
  const QString key = NormalisedPassword(password);
  if (!hashes.contains(key)) hashes.insert(key, HashPassword(key));
  addStored(code, name, hashes.value(key), admin, rights);
}

void OperatorsFixture::addStored(const QString& code, const QString& name, const QVariant& storedPassword,
                                 bool admin, const QString& rights) {
  CHECKED(
      ExecSql(kFile, QStringLiteral("insert into urGL (bh, mc, mm, IsAdmin, qx) values (%1, %2, %3, %4, %5)")
                         .arg(SqlQuoted(code), SqlQuoted(name), literal(storedPassword),
                              admin ? QStringLiteral("True") : QStringLiteral("False"),
                              rights.isNull() ? QStringLiteral("null") : SqlQuoted(rights))));
}

void OperatorsFixture::clear() { CHECKED(ExecSql(kFile, QStringLiteral("DELETE * FROM urGL"))); }

int OperatorsFixture::count() const { return QueryRecordCount(kFile, QStringLiteral("select * from urGL")); }

QVariant OperatorsFixture::value(const QString& code, const QString& column) const {
  DbQuery q;
  if (!OpenQuery(q, kFile, QStringLiteral("select * from urGL where bh = ") + SqlQuoted(code))) return {};
  if (q->isEmpty()) return {};
  return q->fieldByName(column).value();
}

QStringList OperatorsFixture::codes() const {
  QStringList out;
  DbQuery q;
  if (!OpenQuery(q, kFile, QStringLiteral("select bh from urGL order by bh"))) return out;
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("bh")).asString();
  return out;
}
