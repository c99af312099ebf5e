#include "accountsets/ZtCreate.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/LockFile.h"
#include "platform/db/Transaction.h"
#include "platform/os/CrashPoint.h"

const QString SystemCatalogueSql = QStringLiteral("select * from zdGL0 order by xh,zdbh");

namespace {

const QString kSetsSql = QStringLiteral("select * from ztGL");

QString text(jetdb::Dataset& q, const char* field) { return q.fieldByName(QLatin1String(field)).asString(); }

// The file in the system-data folder as it is on disk (letter case ignored).
QString sysDataFile(const QString& name) { return jetdb::Connection::resolvePath(SysDataDir + name); }

bool fileExists(const QString& name) { return QFileInfo(sysDataFile(name)).isFile(); }

// A query on a file of the system-data folder; errors throw, so that the
// creation reports them with its own message only.
void openOn(jetdb::Dataset& q, const QString& file, const QString& sql) {
  const QString path = DbFilePath(file);
  SelectDbPassword(path);
  q.setConnectionString(DbConnectionString(path, DbPassword));
  q.setSql(sql);
  q.open();
}

void openOn(jetdb::Dataset& q, const jetdb::ConnectionPtr& connection, const QString& sql) {
  q.setConnection(connection);
  q.setSql(sql);
  q.open();
}

// One seed table of the chosen system into the new set's table.
void seedTable(const jetdb::ConnectionPtr& target, const QString& sourceSql, const QString& targetSql) {
  jetdb::Dataset source;
  openOn(source, TemplatesDbFile, sourceSql);
  jetdb::Dataset rows;
  openOn(rows, target, targetSql);
  CopyTemplateRows(source, rows);
}

// Removes the set's row, silently: the creation's own failure message
// follows, and a row still holding "tmp.mdb" is removed at the next start.
void deleteSetRow(int id) {
  try {
    SelectDbPassword(SystemDbFile);
    jetdb::Connection::open(DbFilePath(SystemDbFile), DbPassword)
        ->execute(QStringLiteral("delete * from ztGL where id=") + QString::number(id));
  } catch (const jetdb::Error&) {
  }
}

}  // namespace

QList<AccountingSystem> ReadSystemCatalogue(jetdb::Dataset& catalogue) {
  QList<AccountingSystem> systems;
  for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
    AccountingSystem s;
    s.zdbh = int(catalogue.fieldByName(QStringLiteral("zdbh")).asInteger());
    s.mc = text(catalogue, "mc");
    s.zdLX = int(catalogue.fieldByName(QStringLiteral("zdLX")).asInteger());
    s.xh = text(catalogue, "xh");
    s.kjgs = text(catalogue, "kjgs");
    s.bbXls = text(catalogue, "bbXls");
    s.memo = text(catalogue, "memo");
    systems.append(s);
  }
  return systems;
}

const AccountingSystem* FindSystem(const QList<AccountingSystem>& catalogue, int zdbh) {
  for (const AccountingSystem& s : catalogue)
    if (s.zdbh == zdbh) return &s;
  return nullptr;
}

QString NoSystemEntry() { return QStringLiteral("     ( 不选择 )"); }

QString SystemListEntry(const AccountingSystem& system) {
  return QString::number(system.zdbh) + QStringLiteral("    ") + system.mc;
}

QStringList SystemListEntries(const QList<AccountingSystem>& catalogue, bool showAll) {
  QStringList entries{NoSystemEntry()};
  for (const AccountingSystem& s : catalogue) {
    if (!showAll && s.xh.startsWith(QLatin1Char('9'))) continue;
    entries.append(SystemListEntry(s));
  }
  return entries;
}

int SystemNumberOfEntry(const QString& entry, int chars) { return entry.left(chars).trimmed().toInt(); }

QString SystemTemplateFile(const AccountingSystem& system) {
  QString file = system.bbXls.trimmed();
  if (file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) file += QLatin1Char('x');
  return file;
}

QString SystemDescription(const AccountingSystem& system) {
  QString memo = system.memo.trimmed();
  memo.replace(QLatin1String("[\\]"), QLatin1String("\n"));
  return QStringLiteral("\n\n") + memo;
}

int PreviewTemplateNumber(int zdbh) {
  switch (zdbh) {
    case 2:
      return 1;
    case 4:
      return 3;
    case 52:
      return 51;
    default:
      return zdbh;
  }
}

QString CodingRuleError(const QString& rule) {
  if (rule.contains(QLatin1Char('0'))) return QStringLiteral("编码规则中不能包含 0");
  if (rule.size() < 2 || rule.size() > 8) return QStringLiteral("编码长度应为 2 至 8 位！");
  int sum = 0;
  for (QChar c : rule) sum += c.isDigit() ? c.digitValue() : 0;
  if (sum > 20) return QStringLiteral("编码中各位总和不能超过 20 ！");
  return {};
}

QString PreviewAccountsSql(int zdbh) {
  return QStringLiteral("select * from kjkmGL0 where zdbh=") + QString::number(zdbh) +
         QStringLiteral(" order by dm");
}

QList<PreviewAccount> ReadPreviewAccounts(jetdb::Dataset& accounts) {
  QList<PreviewAccount> rows;
  for (accounts.first(); !accounts.eof(); accounts.next()) {
    const int level = int(accounts.fieldByName(QStringLiteral("jc")).asInteger());
    const QString indent(4 * qMax(0, level - 1), QLatin1Char(' '));
    rows.append({text(accounts, "dm"), indent + text(accounts, "mc")});
  }
  return rows;
}

void CopyTemplateRows(jetdb::Dataset& source, jetdb::Dataset& target) {
  const QStringList fields = source.fieldNames();
  for (source.first(); !source.eof(); source.next()) {
    target.append();
    for (int i = 0; i < fields.size(); ++i) {
      const QString lower = fields.at(i).toLower();
      if (lower == QLatin1String("id") || lower == QLatin1String("zdbh")) continue;
      const QString value = source.field(i).asString();
      if (!value.isEmpty()) target.fieldByName(fields.at(i)).setAsString(value);
    }
    target.post();
  }
}

bool SameSetName(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  return jetdb::compareJetText(x.constData(), int(x.size()), y.constData(), int(y.size())) == 0;
}

QString CreateCannotOpenMessage() { return QStringLiteral("无法创建！请检查。"); }
QString CreateFailedMessage() { return QStringLiteral("创建失败！请检查。"); }
QString CreateDoneMessage() { return QStringLiteral("创建完成！请按照系统的说明进行后续的建账工作。"); }
QString CreateFileExistsMessage(const QString& dbname) {
  return QStringLiteral("系统要产生的文件 ") + dbname +
         QStringLiteral(" 已经同名文件存在，无法创建！请先将该文件删除或移出当前文件夹。");
}

CreateResult CreateAccountSet(const NewAccountSet& input, const std::function<void(int)>& progress) {
  CreateResult result;
  int position = 0;
  auto advance = [&](int steps = 1) {
    position = qMin(100, position + 10 * steps);
    if (progress) progress(position);
  };
  auto toEnd = [&] {
    position = 100;
    if (progress) progress(position);
  };
  auto fail = [&](CreateOutcome outcome, const QString& message) {
    result.outcome = outcome;
    result.message = message;
    return result;
  };

  jetdb::Dataset sets;
  try {
    openOn(sets, SystemDbFile, kSetsSql);
  } catch (const jetdb::Error&) {
    return fail(CreateOutcome::CannotOpen, CreateCannotOpenMessage());
  }
  if (progress) progress(0);
  advance();

  // The row first: the database gives the id that names the set's files.
  // Until the files are complete it names none ("tmp.mdb"), which start-up
  // takes for an interrupted creation.
  const QString name = input.name.trimmed();
  try {
    sets.append();
    sets.fieldByName(QStringLiteral("mc")).setAsString(name);
    sets.fieldByName(QStringLiteral("zdLX")).setAsInteger(input.zdLX);
    sets.fieldByName(QStringLiteral("py")).setAsString(PinyinInitialsMid(name, 1, 40));
    sets.fieldByName(QStringLiteral("wb")).setAsString(WubiCodesMid(name, 1, 40));
    sets.fieldByName(QStringLiteral("beginYear")).setAsString(input.beginYear);
    sets.fieldByName(QStringLiteral("jzYear")).setAsString(input.beginYear);
    sets.fieldByName(QStringLiteral("beginMonth")).setAsString(input.beginMonth);
    sets.fieldByName(QStringLiteral("jzMonth")).setAsString(input.beginMonth);
    sets.fieldByName(QStringLiteral("dwmc")).setAsString(input.dwmc.trimmed());
    sets.fieldByName(QStringLiteral("dwzg")).setAsString(input.dwzg);
    sets.fieldByName(QStringLiteral("dwkj")).setAsString(input.dwkj);
    sets.fieldByName(QStringLiteral("dwsh")).setAsString(input.dwsh);
    sets.fieldByName(QStringLiteral("dwjz")).setAsString(input.dwjz);
    sets.fieldByName(QStringLiteral("TID")).setAsString(input.tid);
    sets.fieldByName(QStringLiteral("kjgs")).setAsString(input.kjgs);
    sets.fieldByName(QStringLiteral("eMail"))
        .setAsString(QStringLiteral("ZD=") + input.systemEntry.trimmed());
    sets.fieldByName(QStringLiteral("bbMode")).setAsInteger(NewAccountSetDataVersion);
    sets.fieldByName(QStringLiteral("dbname")).setAsString(QStringLiteral("tmp.mdb"));
    sets.post();
  } catch (const jetdb::Error&) {
    if (sets.state() != jetdb::DatasetState::Browse && sets.isOpen()) sets.cancel();
    return fail(CreateOutcome::Failed, CreateFailedMessage());
  }
  advance();

  const int id = int(sets.fieldByName(QStringLiteral("ID")).asInteger());
  sets.close();
  result.id = id;
  result.dbname = QStringLiteral("cw") + QString::number(id) + QStringLiteral(".mdb");
  result.bbXls = QStringLiteral("报表定义_帐套") + QString::number(id) + QStringLiteral(".xlsx");
  // Start-up leaves a creation alone while its mark is held.
  jetdb::acquireInUseMark(CreationMarkPath(id), 5000);
  struct Mark {
    QString path;
    ~Mark() { jetdb::releaseInUseMark(path); }
  } mark{CreationMarkPath(id)};
  advance();

  if (fileExists(result.dbname)) {
    deleteSetRow(id);
    return fail(CreateOutcome::FileExists, CreateFileExistsMessage(result.dbname));
  }
  const QString dbPath = SysDataDir + result.dbname;
  const QString dbTemp = CreationTempName(dbPath);
  const QString workbookTemp = CreationTempName(SysDataDir + result.bbXls);
  // What a failure takes away again: the row and the temporary files.
  auto failed = [&] {
    deleteSetRow(id);
    QFile::remove(dbTemp);
    QFile::remove(dbTemp + QStringLiteral("-journal"));
    QFile::remove(workbookTemp);
    return fail(CreateOutcome::Failed, CreateFailedMessage());
  };
  QFile::remove(dbTemp);
  QFile::remove(dbTemp + QStringLiteral("-journal"));
  os::crashPoint("create.copy");
  if (!QFile::copy(sysDataFile(WorkTemplateDbFile), dbTemp)) return failed();
  advance();

  if (input.zdbh != 0) {
    const QString n = QString::number(input.zdbh);
    jetdb::ConnectionPtr target;
    try {
      if (!input.templateFile.isEmpty() && fileExists(input.templateFile) &&
          !QFileInfo::exists(jetdb::Connection::resolvePath(SysDataDir + result.bbXls))) {
        QFile::remove(workbookTemp);
        os::crashPoint("create.workbook");
        if (!QFile::copy(sysDataFile(input.templateFile), workbookTemp) || !SyncPath(workbookTemp))
          QFile::remove(workbookTemp);
      }
      advance();

      SelectDbPassword(dbPath);
      target = jetdb::Connection::open(dbTemp, DbPassword);
      // The seed rows arrive together or not at all.
      {
        jetdb::Transaction seeding(*target);
        seedTable(target,
                  QStringLiteral("select dm,mc,py,wb,jc,mj,lb,fx,sx,hb,bz from kjkmGL0 where zdbh=") + n +
                      QStringLiteral(" order by dm"),
                  QStringLiteral("select * from kjkmGL"));
        advance();
        seedTable(target,
                  QStringLiteral("select bh,mc,py,wb,sx,dwmc,bz from fzkmGL0 where zdbh=") + n +
                      QStringLiteral(" order by bh,mc"),
                  QStringLiteral("select * from fzkmGL"));
        advance();
        seedTable(target,
                  QStringLiteral("select * from pzAutoMcGL2_0 where (zdbh=") + n +
                      QStringLiteral(") and (LB<>") + SqlQuoted(QStringLiteral("6")) +
                      QStringLiteral(") order by xh"),
                  QStringLiteral("select * from pzAutoMcGL2"));
        advance();
        seedTable(target,
                  QStringLiteral("select * from pzAutoDyGL2_0 where zdbh=") + n +
                      QStringLiteral(" order by bh,fromKjdm"),
                  QStringLiteral("select * from pzAutoDyGL2"));
        advance();
        if (input.zdLX == 1) {
          seedTable(target,
                    QStringLiteral("select * from pz2pzMcGL0 where (zdbh=0) or (zdbh=") + n +
                        QStringLiteral(") order by bh,xh"),
                    QStringLiteral("select * from pz2pzMcGL"));
          advance();
          seedTable(target,
                    QStringLiteral("select * from pz2pzDyGL0 where (zdbh=0) or (zdbh=") + n +
                        QStringLiteral(") order by bh,xh"),
                    QStringLiteral("select * from pz2pzDyGL"));
          advance();
        }
        seeding.commit();
      }
      target->analyze();  // the planner's statistics of the seeded chart
      target->close();
      target.reset();
    } catch (const jetdb::Error&) {
      if (target) {
        target->close();
        target.reset();
      }
      return failed();
    }
  }
  if (!SyncPath(dbTemp)) return failed();

  // The row names its files: from here on the set exists, and start-up
  // finishes the moves below if they are cut short.
  try {
    SelectDbPassword(SystemDbFile);
    auto sys = jetdb::Connection::open(DbFilePath(SystemDbFile), DbPassword);
    const int named =
        sys->execute(QStringLiteral("update ztGL set dbname=") + SqlQuoted(result.dbname) +
                     QStringLiteral(", bbXls=") + SqlQuoted(result.bbXls) + QStringLiteral(" where (id=") +
                     QString::number(id) + QStringLiteral(") and (dbname='tmp.mdb')"));
    if (named != 1) return failed();
  } catch (const jetdb::Error&) {
    return failed();
  }
  if (!MoveIntoPlace(dbTemp, dbPath)) return failed();
  if (QFileInfo::exists(workbookTemp) && !MoveIntoPlace(workbookTemp, SysDataDir + result.bbXls))
    QFile::remove(workbookTemp);  // a workbook of that name came meanwhile: it stays

  if (input.zdbh != 0) advance(2);
  toEnd();
  result.outcome = CreateOutcome::Created;
  result.message = CreateDoneMessage();
  return result;
}
