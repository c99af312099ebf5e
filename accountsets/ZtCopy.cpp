#include "accountsets/ZtCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "accountsets/MyUpgrade.h"
#include "accountsets/ZtCreate.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyStrUtils.h"
#include "foundation/SetFileCheck.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/LockFile.h"
#include "platform/db/Transaction.h"
#include "platform/os/CrashPoint.h"

namespace {

QString num(qlonglong v) { return QString::number(v); }
QString dbNameOf(int id) { return QStringLiteral("cw") + num(id) + QStringLiteral(".mdb"); }
QString workbookNameOf(int id) { return QStringLiteral("报表定义_帐套") + num(id) + QStringLiteral(".xlsx"); }
QString reportPrefix(int id) { return QStringLiteral("报表_帐套") + num(id) + QLatin1Char('_'); }

QString resolved(const QString& path) { return jetdb::Connection::resolvePath(path); }
bool exists(const QString& path) { return QFileInfo::exists(resolved(path)); }
// A file taken from elsewhere: a regular file, not a link to one.
bool plainFile(const QString& path) {
  const QFileInfo fi(path);
  return fi.isFile() && !fi.isSymLink();
}

void removeTemp(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

// The files of new sets while they are made: the creation marks of their
// ids and their temporary names with the names they take. Unless kept, the
// temporary files go when this does.
class NewFiles {
 public:
  NewFiles() = default;
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;
  ~NewFiles() {
    if (!m_kept)
      for (const auto& f : m_files) removeTemp(f.first);
    for (int id : m_marks) jetdb::releaseInUseMark(CreationMarkPath(id));
  }
  void mark(int id) {
    jetdb::acquireInUseMark(CreationMarkPath(id), 5000);
    m_marks << id;
  }
  QString add(const QString& finalPath) {
    const QString temp = CreationTempName(finalPath);
    removeTemp(temp);
    m_files.append({temp, finalPath});
    return temp;
  }
  bool sync() const {
    for (const auto& f : m_files)
      if (QFileInfo::exists(f.first) && !SyncPath(f.first)) return false;
    return true;
  }
  // After the rows are committed. A move cut short is finished by start-up.
  // False when a database could not take its name.
  bool moveIntoPlace() {
    m_kept = true;
    bool ok = true;
    for (const auto& f : m_files) {
      if (!QFileInfo::exists(f.first)) continue;
      if (MoveIntoPlace(f.first, f.second)) continue;
      if (f.second.endsWith(QLatin1String(".mdb")))
        ok = false;
      else
        removeTemp(f.first);  // a workbook of that name came meanwhile: it stays
    }
    return ok;
  }
  void discard() {
    for (const auto& f : m_files) removeTemp(f.first);
    m_kept = true;
  }

 private:
  QList<int> m_marks;
  QList<QPair<QString, QString>> m_files;
  bool m_kept = false;
};

DbConnection openSystemDb() { return jetdb::Connection::open(DbFilePath(SystemDbFile), SystemDbPassword()); }

// A set's database opened as one, which also proves it is one; throws
// jetdb::Error otherwise.
DbConnection openSetFile(const QString& path) {
  return jetdb::Connection::open(path, AccountSetDbPassword());
}

// One source row of a partial copy's opening balances.
struct OpeningRow {
  QString kjdm;
  qlonglong fzdm1 = 0;
  qlonglong kjsx = 0, fzsx = 0;
  double ncJE = 0, ncSL = 0, jeYE = 0, slYE = 0, jfjeLJ = 0, jfslLJ = 0, dfjeLJ = 0, dfslLJ = 0;
};

QStringList balanceParams(int year, int month) {
  return {QStringLiteral("0"), QStringLiteral("z"), num(year), num(month)};
}

QList<OpeningRow> readOpeningRows(const DbConnection& source, const OpeningFetch& fetch,
                                  const AccountSetRow& row) {
  jetdb::Dataset q;
  q.setConnection(source);
  q.setSql(OpeningRowsSql(fetch, row));
  if (!fetch.ownOpening) q.setParameterValues(balanceParams(fetch.year, fetch.month));
  q.open();
  const auto amount = [&q](const char* f) {
    return RoundToDecimals(q.fieldByName(QLatin1String(f)).asFloat(), 2);
  };
  const auto quantity = [&q](const char* f) {
    return RoundToDecimals(q.fieldByName(QLatin1String(f)).asFloat(), 4);
  };
  QList<OpeningRow> rows;
  for (q.first(); !q.eof(); q.next()) {
    OpeningRow r;
    r.kjdm = q.fieldByName(QStringLiteral("kjdm")).asString();
    r.fzdm1 = q.fieldByName(QStringLiteral("fzdm1")).asInteger();
    r.kjsx = q.fieldByName(QStringLiteral("kjsx")).asInteger();
    r.fzsx = q.fieldByName(QStringLiteral("fzsx")).asInteger();
    r.ncJE = amount("ncJE");
    r.ncSL = quantity("ncSL");
    r.jeYE = amount("jeYE");
    r.slYE = quantity("slYE");
    r.jfjeLJ = amount("jfjeLJ");
    r.jfslLJ = quantity("jfslLJ");
    r.dfjeLJ = amount("dfjeLJ");
    r.dfslLJ = quantity("dfslLJ");
    rows.append(r);
  }
  return rows;
}

// The items that have a row in the source's balances of its bookkeeping month.
QSet<qlonglong> itemsWithRows(const DbConnection& source, int year, int month) {
  jetdb::Dataset q;
  q.setConnection(source);
  q.setSql(QStringLiteral("SELECT [kjdm],[fzdm1] FROM jdy_ym_kmfz5 ORDER BY [fzdm1]"));
  q.setParameterValues(balanceParams(year, month));
  q.open();
  QSet<qlonglong> ids;
  for (q.first(); !q.eof(); q.next()) ids.insert(q.fieldByName(QStringLiteral("fzdm1")).asInteger());
  return ids;
}

void writeOpeningRows(const DbConnection& target, const QList<OpeningRow>& rows, int year, int month,
                      bool newYear, const CopyProgress& progress) {
  jetdb::Dataset ye;
  ye.setConnection(target);
  ye.setSql(QStringLiteral("select * from yeGL"));
  ye.open();
  const int maximum = qMax(100, int(rows.size()));
  if (progress.rows) progress.rows(0, maximum);
  const auto set = [&ye](const char* f, double v) { ye.fieldByName(QLatin1String(f)).setAsFloat(v); };
  for (int i = 0; i < rows.size(); ++i) {
    const OpeningRow& r = rows.at(i);
    ye.append();
    ye.fieldByName(QStringLiteral("year")).setAsInteger(year);
    ye.fieldByName(QStringLiteral("month")).setAsInteger(month);
    ye.fieldByName(QStringLiteral("kjdm")).setAsString(r.kjdm);
    ye.fieldByName(QStringLiteral("fzdm1")).setAsInteger(r.fzdm1);
    ye.fieldByName(QStringLiteral("kjsx")).setAsInteger(r.kjsx);
    ye.fieldByName(QStringLiteral("fzsx")).setAsInteger(r.fzsx);
    if (newYear) {
      // A later year opens with what the source's year closed with.
      set("ncJE", r.jeYE);
      set("ncSL", r.slYE);
      set("JE", r.jeYE);
      set("SL", r.slYE);
      for (const char* f : {"jfjeLJ", "jfslLJ", "dfjeLJ", "dfslLJ"}) set(f, 0);
    } else if (month == 1) {
      set("ncJE", r.ncJE);
      set("ncSL", r.ncSL);
      set("JE", r.ncJE);
      set("SL", r.ncSL);
      for (const char* f : {"jfjeLJ", "jfslLJ", "dfjeLJ", "dfslLJ"}) set(f, 0);
    } else {
      set("ncJE", r.ncJE);
      set("ncSL", r.ncSL);
      set("JE", r.jeYE);
      set("SL", r.slYE);
      set("jfjeLJ", r.jfjeLJ);
      set("jfslLJ", r.jfslLJ);
      set("dfjeLJ", r.dfjeLJ);
      set("dfslLJ", r.dfslLJ);
    }
    ye.post();
    if (progress.rows) progress.rows(i + 1, maximum);
  }
}

void dropItemsWithout(const DbConnection& target, const QSet<qlonglong>& keep) {
  jetdb::Dataset items;
  items.setConnection(target);
  items.setSql(QStringLiteral("SELECT [id], [bh], [mc] FROM fzkmGL ORDER BY [id]"));
  items.open();
  QList<qlonglong> gone;
  for (items.first(); !items.eof(); items.next()) {
    const qlonglong id = items.fieldByName(QStringLiteral("id")).asInteger();
    if (!keep.contains(id)) gone << id;
  }
  items.close();
  for (qlonglong id : gone) target->execute(QStringLiteral("delete * from fzkmGL where id=") + num(id));
}

// Files of a folder whose names start with prefix and end with one of the
// suffixes, letter case ignored.
QStringList filesLike(const QString& folder, const QString& prefix, const QStringList& suffixes) {
  QStringList out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    for (const QString& s : suffixes)
      if (name.endsWith(s, Qt::CaseInsensitive)) {
        out << name;
        break;
      }
  }
  return out;
}

// The set's report outputs under the new id's prefix, never overwriting;
// failures are left unreported, as the outputs can be made again.
void copyReportOutputs(const QString& fromFolder, int fromId, int toId, const QStringList& suffixes) {
  const QString from = reportPrefix(fromId);
  for (const QString& name : filesLike(fromFolder, from, suffixes)) {
    QString target = reportPrefix(toId) + name.mid(from.size());
    if (target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) target += QLatin1Char('x');
    if (!plainFile(fromFolder + name) || exists(ReportDir + target)) continue;
    QFile::copy(fromFolder + name, ReportDir + target);
  }
}

QString receiveBadFileMessage(const QString& name) {
  return QStringLiteral("所要接收的账套：【") + name + QStringLiteral("】的数据库文件名不正确，无法接收！");
}

// A set file taken from elsewhere must be a set of this program: a cut-short
// backup or copy leaves files of 0 bytes or without tables, which would be
// received as sets without accounts.
QString receiveBadDatabaseMessage(const QString& name, const QString& dbname, const QString& reason) {
  return QStringLiteral("所要接收的账套：【") + name + QStringLiteral("】的数据库文件（") + dbname +
         QStringLiteral("）") + reason + QStringLiteral("，无法接收！");
}

QString receiveNewerVersionMessage(const QString& name, int version) {
  return QStringLiteral("所要接收的账套：【") + name + QStringLiteral("】的数据版本（") + num(version) +
         QStringLiteral("）比本软件的数据版本（") + num(CurrentDataVersion) +
         QStringLiteral("）新，无法接收！") + QStringLiteral("\n\n") +
         QStringLiteral("请先将本软件升级到最新版本，再接收。");
}

// Why the set cannot come, or empty: its data version and its file, when it has one.
QString receiveRefusal(const OtherInstallation& other, const OtherSet& s) {
  const QString name = s.name().trimmed();
  bool numeric = false;
  const int version = s.fields.value(QStringLiteral("bbmode")).trimmed().toInt(&numeric);
  if (numeric && version > CurrentDataVersion) return receiveNewerVersionMessage(name, version);
  const QString from = resolved(other.sysData + s.dbname());
  if (!plainFile(from)) return {};
  if (const QString fault = AccountSetFileFault(from); !fault.isEmpty())
    return receiveBadDatabaseMessage(name, s.dbname(), fault);
  try {
    openSetFile(from)->close();
  } catch (const jetdb::Error& e) {
    return receiveBadDatabaseMessage(
        name, s.dbname(), QStringLiteral("不是本软件的账套数据（") + e.message() + QStringLiteral("）"));
  }
  return {};
}

QString receiveFailedMessage(const QString& reason) {
  return QStringLiteral("接收失败！没有接收任何账套。") + QStringLiteral("\n\n") + reason;
}

}  // namespace

bool PlainSetFileName(const QString& name) {
  static const QRegularExpression plain(
      QRegularExpression::anchoredPattern(QStringLiteral("cw[0-9]{1,9}\\.mdb")),
      QRegularExpression::CaseInsensitiveOption);
  return plain.match(name).hasMatch();
}

CopySource ReadCopySource(jetdb::Dataset& sets) {
  CopySource s;
  s.row = ReadAccountSetRow(sets);
  const jetdb::Field kind = sets.findField(QStringLiteral("zdLX"));
  s.zdLX = kind.isValid() ? int(kind.asInteger()) : 0;
  return s;
}

OpeningFetch OpeningFetchFor(int newYear, int newMonth, const AccountSetRow& source) {
  OpeningFetch f;
  const int start = newYear * 12 + newMonth;
  if (start <= source.beginYear * 12 + source.beginMonth) {
    f.ownOpening = true;
    f.year = source.beginYear;
    f.month = source.beginMonth;
  } else if (newYear > source.jzYear) {
    f.newYear = true;
    f.year = source.jzYear;
    f.month = 12;
  } else if (start > source.jzYear * 12 + source.jzMonth) {
    f.year = source.jzYear;
    f.month = source.jzMonth;
  } else {
    f.year = newYear;
    f.month = newMonth == 1 ? 1 : newMonth - 1;
  }
  return f;
}

QString OpeningRowsSql(const OpeningFetch& fetch, const AccountSetRow& source) {
  if (fetch.ownOpening)
    return QStringLiteral(
               " SELECT kjdm,fzdm1,kjsx,fzsx,je as jeye,sl as slye, ncje,ncsl,jfjelj,jfsllj,dfjelj,dfsllj "
               "from yeGL  WHERE year = ") +
           num(source.beginYear) + QStringLiteral(" and month = ") + num(source.beginMonth);
  return QStringLiteral(
      " SELECT c.*, d.sx AS fzsx FROM (select * FROM JDY_YM_Kmfz5 ) AS c  LEFT JOIN fzkmGL AS d ON "
      "c.fzdm1=d.id");
}

QString CopyNameTakenMessage() { return QStringLiteral("已存在同名账套!\r\r请另起一个账套名称。"); }
QString CopySourceMissingMessage() { return QStringLiteral("源账套所对应的数据库不存在，无法复制！"); }
QString CopyFailedMessage() { return QStringLiteral("复制失败！"); }
QString CopyDoneMessage() { return QStringLiteral("复制完毕！"); }
QString CopyFileExistsMessage(const QString& dbname) {
  return QStringLiteral("系统要产生的文件：") + dbname + QStringLiteral("已存在同名文件，无法创建！");
}

CopyResult CopyAccountSet(const CopySource& source, const QString& name, const CopyOptions& o,
                          const CopyProgress& progress) {
  CopyResult result;
  int position = 0;
  const auto advance = [&] {
    position = qMin(100, position + 10);
    if (progress.step) progress.step(position);
  };
  const auto fail = [&result](CopyOutcome outcome, const QString& message) {
    result.outcome = outcome;
    result.message = message;
    return result;
  };
  const AccountSetRow& src = source.row;
  const QString srcName = src.dbname.trimmed();
  const QString srcPath = resolved(SysDataDir + srcName);
  if (!PlainSetFileName(srcName) || !plainFile(srcPath))
    return fail(CopyOutcome::SourceMissing, CopySourceMissingMessage());
  if (const QString fault = AccountSetFileFault(srcPath); !fault.isEmpty())
    return fail(CopyOutcome::Failed, QStringLiteral("源账套的数据库文件（") + srcName + QStringLiteral("）") +
                                         fault + QStringLiteral("，无法复制！"));
  const QString newName = name.trimmed();
  const int beginYear = o.full ? src.beginYear : o.beginYear;
  const int beginMonth = o.full ? src.beginMonth : o.beginMonth;
  const int jzYear = o.full ? src.jzYear : o.beginYear;
  const int jzMonth = o.full ? src.jzMonth : o.beginMonth;
  if (progress.step) progress.step(0);
  advance();

  try {
    DbConnection sys = openSystemDb();
    jetdb::Transaction rows(*sys);
    jetdb::Dataset sets;
    sets.setConnection(sys);
    sets.setSql(QStringLiteral("select * from ztGL"));
    sets.open();
    sets.append();
    const auto text = [&sets](const char* f, const QString& v) {
      sets.fieldByName(QLatin1String(f)).setAsString(v);
    };
    text("dbname", QStringLiteral("tmp.mdb"));
    text("mc", newName);
    text("py", PinyinInitialsMid(newName, 1, 40));
    text("wb", WubiCodesMid(newName, 1, 40));
    text("dwmc", QStringLiteral("(单位名称)"));
    sets.fieldByName(QStringLiteral("zdLX")).setAsInteger(source.zdLX);
    text("kjgs", src.kjgs);
    sets.fieldByName(QStringLiteral("bbMode")).setAsInteger(src.bbMode);
    text("eMail", src.eMail);
    sets.fieldByName(QStringLiteral("beginYear")).setAsInteger(beginYear);
    sets.fieldByName(QStringLiteral("beginMonth")).setAsInteger(beginMonth);
    sets.fieldByName(QStringLiteral("jzYear")).setAsInteger(jzYear);
    sets.fieldByName(QStringLiteral("jzMonth")).setAsInteger(jzMonth);
    if (o.full || o.base) {
      text("dwmc", src.dwmc);
      text("dwzg", src.dwzg);
      text("dwkj", src.dwkj);
      text("dwsh", src.dwsh);
      text("dwjz", src.dwjz);
    }
    sets.post();
    const int id = int(sets.fieldByName(QStringLiteral("ID")).asInteger());
    sets.close();
    advance();

    result.id = id;
    result.dbname = dbNameOf(id);
    sys->execute(QStringLiteral("update ztGL set dbname=") + SqlQuoted(result.dbname) +
                 QStringLiteral(", bbXls=") + SqlQuoted(workbookNameOf(id)) + QStringLiteral(" where id=") +
                 num(id));
    advance();
    const QString dbPath = SysDataDir + result.dbname;
    if (exists(dbPath)) return fail(CopyOutcome::FileExists, CopyFileExistsMessage(result.dbname));

    NewFiles files;
    files.mark(id);
    const QString dbTemp = files.add(dbPath);
    QList<OpeningRow> openings;
    OpeningFetch fetch;
    QSet<qlonglong> keptItems;
    const bool dropItems = !o.full && o.items && o.dropItemsWithoutBalance;
    {
      DbConnection from = openSetFile(srcPath);
      jetdb::Transaction reading(*from);  // one state of the source for every read
      if (!o.full && o.openings) {
        fetch = OpeningFetchFor(o.beginYear, o.beginMonth, src);
        openings = readOpeningRows(from, fetch, src);
      }
      if (dropItems) {
        keptItems = itemsWithRows(from, src.jzYear, src.jzMonth);
        // An item the new opening names stays, whatever month it was read at.
        for (const OpeningRow& r : openings) keptItems.insert(r.fzdm1);
      }
    }
    os::crashPoint("copy.file");
    if (!QFile::copy(srcPath, dbTemp)) return fail(CopyOutcome::Failed, CopyFailedMessage());
    advance();

    if (!o.full) {
      DbConnection target = openSetFile(dbTemp);
      {
        jetdb::Transaction edits(*target);
        if (!o.items) target->execute(QStringLiteral("delete * from fzkmGL where true "));
        target->execute(QStringLiteral("delete * from yeGL where true "));
        advance();
        if (o.openings)
          writeOpeningRows(target, openings, o.beginYear, o.beginMonth, fetch.newYear, progress);
        if (dropItems) dropItemsWithout(target, keptItems);
        advance();
        if (!o.autoVouchers) {
          target->execute(QStringLiteral("delete * from pzAutoMcGL2   where true "));
          target->execute(QStringLiteral("delete * from pzAutoDyGL2   where true "));
          target->execute(QStringLiteral("delete * from pzAutoMcGL2_1 where true "));
        }
        advance();
        target->execute(QStringLiteral("delete * from pzGL where true "));
        edits.commit();
      }
      target->analyze();  // the planner's statistics of what the copy kept
      target->close();
    }

    if (o.full || o.reportDesign) {
      const QString from = resolved(SysDataDir + workbookNameOf(src.id));
      const QString to = SysDataDir + workbookNameOf(id);
      if (plainFile(from) && !exists(to)) {
        const QString temp = files.add(to);
        if (!QFile::copy(from, temp)) QFile::remove(temp);
      }
    }
    advance();
    if (!files.sync()) return fail(CopyOutcome::Failed, CopyFailedMessage());
    rows.commit();

    if (!files.moveIntoPlace()) {
      sys->execute(QStringLiteral("delete * from ztGL where id=") + num(id));
      files.discard();
      return fail(CopyOutcome::Failed, CopyFailedMessage());
    }
  } catch (const jetdb::Error&) {
    return fail(CopyOutcome::Failed, CopyFailedMessage());
  }

  if (o.full && ReportDir != DataRoot)
    copyReportOutputs(ReportDir, src.id, result.id, {QStringLiteral(".xlsx")});
  if (progress.step) progress.step(100);
  result.outcome = CopyOutcome::Copied;
  result.message = CopyDoneMessage();
  return result;
}

QString NormalisedFolder(const QString& folder) {
  QString f = folder.trimmed();
  if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

bool IsThisInstallation(const QString& folder) {
  if (NormalisedFolder(folder).compare(DataRoot, Qt::CaseInsensitive) == 0) return true;
  const QString a = QDir(folder).canonicalPath();
  const QString b = QDir(DataRoot).canonicalPath();
  return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool LocateOtherInstallation(const QString& folder, OtherInstallation& other) {
  const QString sys = QStringLiteral("cwSys.mdb");
  const bool here = plainFile(resolved(folder + sys));
  const bool below = plainFile(resolved(folder + QStringLiteral("sysdata/") + sys));
  if (!here && !below) return false;
  if (here) {
    other.sysData = folder;
    other.root =
        folder.endsWith(QLatin1String("/sysdata/"), Qt::CaseInsensitive) ? folder.chopped(8) : folder;
  }
  if (below) {
    other.root = folder;
    other.sysData = folder + QStringLiteral("sysdata/");
  }
  return true;
}

QString OtherFolderWrongMessage(const QString& folder) {
  const QString r = QStringLiteral("\r");
  return QStringLiteral("你所选择的另一澄川系统的文件夹：") + folder + r + r +
         QStringLiteral("　不正确，无法接收！原因可能有：") + r + r +
         QStringLiteral("●该文件夹里根本没有澄川财务软件；") + r + r +
         QStringLiteral("●该文件夹只是澄川财务软件的子文件夹，") + r + r +
         QStringLiteral("　注：必须选择最上层的那个文件夹，如：D:\\澄川财务　") + r +
         QStringLiteral("　　　类似　D:\\澄川财务\\sysdata") + r +
         QStringLiteral("　　　　　　D:\\澄川财务\\报表") + r +
         QStringLiteral("　　　　　　D:\\澄川财务\\其他") + r +
         QStringLiteral("　　　　　　等等，都是无效的！");
}

QList<OtherSet> ReadOtherSets(const OtherInstallation& other) {
  DbConnection sys =
      jetdb::Connection::open(resolved(other.sysData + QStringLiteral("cwSys.mdb")), SystemDbPassword());
  jetdb::Dataset q;
  q.setConnection(sys);
  q.setSql(QStringLiteral("select * from ztGL order by mc,id"));
  q.open();
  const QStringList fields = q.fieldNames();
  QList<OtherSet> sets;
  for (q.first(); !q.eof(); q.next()) {
    OtherSet s;
    for (int i = 0; i < fields.size(); ++i) s.fields.insert(fields.at(i).toLower(), q.field(i).asString());
    sets.append(s);
  }
  return sets;
}

QString ReceiveNameTakenMessage(const QString& name) {
  return QStringLiteral("所要接收的账套：【") + name + QStringLiteral("】与目前系统中重名。") +
         QStringLiteral("\n\n") + QStringLiteral("请先更改其中一方的该账套名称。");
}

ReceiveResult ReceiveAccountSets(const OtherInstallation& other, const QList<OtherSet>& chosen) {
  ReceiveResult result;
  const auto fail = [&result](ReceiveOutcome outcome, const QString& message) {
    result.outcome = outcome;
    result.ids.clear();
    result.message = message;
    return result;
  };
  QList<QPair<int, int>> received;  // source id, new id
  try {
    DbConnection sys = openSystemDb();
    {
      // Every set here counts, hidden ones too: the names are unique.
      jetdb::Dataset here;
      here.setConnection(sys);
      here.setSql(QStringLiteral("select id,mc from ztGL"));
      here.open();
      QStringList names;
      for (here.first(); !here.eof(); here.next())
        names << here.fieldByName(QStringLiteral("mc")).asString().trimmed();
      for (const OtherSet& s : chosen) {
        const QString name = s.name().trimmed();
        for (const QString& n : names)
          if (SameSetName(n, name))
            return fail(ReceiveOutcome::NameTaken, ReceiveNameTakenMessage(name.toLower()));
        names << name;
      }
    }
    // The other installation's rows name the files; only a plain name in its
    // system-data folder is taken.
    for (const OtherSet& s : chosen)
      if (!PlainSetFileName(s.dbname()) || s.id() <= 0)
        return fail(ReceiveOutcome::BadFile, receiveBadFileMessage(s.name().trimmed()));
    for (const OtherSet& s : chosen)
      if (const QString refusal = receiveRefusal(other, s); !refusal.isEmpty())
        return fail(ReceiveOutcome::BadFile, refusal);

    jetdb::Transaction rows(*sys);
    jetdb::Dataset sets;
    sets.setConnection(sys);
    sets.setSql(QStringLiteral("select * from ztGL"));
    sets.open();
    const QStringList fields = sets.fieldNames();
    NewFiles files;
    for (const OtherSet& s : chosen) {
      sets.append();
      for (const QString& f : fields) {
        const QString lower = f.toLower();
        if (lower == QLatin1String("id")) continue;
        const QString value = s.fields.value(lower);
        if (!value.isEmpty())
          sets.fieldByName(f).setAsString(value);
        else if (lower == QLatin1String("tid"))
          sets.fieldByName(f).setAsString(QStringLiteral("0"));
      }
      sets.fieldByName(QStringLiteral("dbname")).setAsString(QStringLiteral("tmp.mdb"));
      sets.post();
      const int id = int(sets.fieldByName(QStringLiteral("ID")).asInteger());
      const QString dbname = dbNameOf(id);
      sys->execute(QStringLiteral("update ztGL set dbname=") + SqlQuoted(dbname) +
                   QStringLiteral(", bbXls=") + SqlQuoted(workbookNameOf(id)) + QStringLiteral(" where id=") +
                   num(id));
      files.mark(id);
      const QString dbPath = SysDataDir + dbname;
      if (exists(dbPath)) return fail(ReceiveOutcome::FileExists, CopyFileExistsMessage(dbname));
      // A set whose file is missing there comes without one, as it was.
      const QString from = resolved(other.sysData + s.dbname());
      if (plainFile(from)) {
        const QString temp = files.add(dbPath);
        os::crashPoint("receive.file");
        if (!QFile::copy(from, temp))
          return fail(ReceiveOutcome::Failed, receiveFailedMessage(QStringLiteral("无法复制文件：") + from));
      }
      const QString workbook = SysDataDir + workbookNameOf(id);
      if (!exists(workbook)) {
        // An old ".xls" definition wins over a ".xlsx" one.
        for (const QString& ext : {QStringLiteral(".xls"), QStringLiteral(".xlsx")}) {
          const QString wb = resolved(other.sysData + QStringLiteral("报表定义_帐套") + num(s.id()) + ext);
          if (!plainFile(wb)) continue;
          const QString temp = files.add(workbook);
          if (!QFile::copy(wb, temp)) QFile::remove(temp);
          break;
        }
      }
      received.append({s.id(), id});
    }
    sets.close();
    if (!files.sync()) return fail(ReceiveOutcome::Failed, receiveFailedMessage(QString()));
    rows.commit();
    files.moveIntoPlace();
  } catch (const jetdb::Error& e) {
    return fail(ReceiveOutcome::Failed, receiveFailedMessage(e.message()));
  }

  // Outputs that can be made again: copied when they can be, never over a file.
  QString outputs = other.root + QStringLiteral("报表/");
  if (!QFileInfo(outputs).isDir()) outputs = other.root;
  for (const auto& [fromId, toId] : received) {
    result.ids << toId;
    copyReportOutputs(outputs, fromId, toId, {QStringLiteral(".xls"), QStringLiteral(".xlsx")});
  }
  const QString quick = other.root + QStringLiteral("快捷报表/");
  for (const QString& name : filesLike(quick, QStringLiteral("快捷表_"), {QStringLiteral(".xlsx")})) {
    if (!plainFile(quick + name) || exists(QuickReportDir + name)) continue;
    QFile::copy(quick + name, QuickReportDir + name);
  }
  result.outcome = ReceiveOutcome::Received;
  return result;
}

bool UpgradeReceivedSets() {
  const QString ini = DataRoot + QStringLiteral("cw.ini");
  // Without the markers the upgrade would find nothing to do.
  if (!IniWriteString(ini, QStringLiteral("general"), QStringLiteral("upgrade"), QStringLiteral("0")) ||
      !IniWriteString(ini, QStringLiteral("general"), QStringLiteral("ver"), QStringLiteral("0"))) {
    ShowIniWriteFailed(ini);
    return false;
  }
  return UpgradeData();
}
