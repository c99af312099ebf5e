#include "accountsets/MyUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProgressBar>
#include <QSet>
#include <memory>

#include "accountsets/ShippedQueries.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/SetFileCheck.h"
#include "foundation/ZtCreateFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/Transaction.h"
#include "platform/os/AtomicFile.h"
#include "shell/MyProgress.h"

namespace {

const QString kGeneral = QStringLiteral("general");

QString dataRootIni() { return DataRoot + QStringLiteral("cw.ini"); }

// The run's switch: "9" takes every set through the passes.
QString g_upgradeSwitch = QStringLiteral("0");
// Sets whose upgrade failed in a pass of this run.
QSet<int> g_failedSets;

// The progress window for a pass, made when there is none; the pass that
// made it frees it.
class PassProgress {
 public:
  explicit PassProgress(int sets) {
    if (!frmProgress) {
      m_own.reset(new TfrmProgress);
      frmProgress = m_own.get();
    }
    frmProgress->pBar1->setRange(1, sets + 1);
    frmProgress->pBar1->setValue(1);
    frmProgress->show();
  }
  ~PassProgress() {
    if (frmProgress) frmProgress->pBar1->setValue(frmProgress->pBar1->maximum());
    if (m_own) {
      m_own.reset();
      frmProgress = nullptr;
    }
  }
  void step() {
    if (frmProgress) frmProgress->StepIt(frmProgress->pBar1);
  }

 private:
  std::unique_ptr<TfrmProgress> m_own;
};

void innerBar(int maximum) {
  if (!frmProgress) return;
  frmProgress->pBar2->setRange(1, maximum);
  frmProgress->pBar2->setValue(1);
}

void innerStep() {
  if (frmProgress) frmProgress->StepIt(frmProgress->pBar2);
}

void innerEnd() {
  if (frmProgress) frmProgress->pBar2->setValue(frmProgress->pBar2->maximum());
}

DbConnection openFile(const QString& path) {
  SelectDbPassword(path);
  return jetdb::Connection::open(path, DbPassword);
}

// Adds a column when the table lacks it. An error of the statement counts
// only when the column is not there afterwards (another run may have added
// it meanwhile); then it throws.
void addMissingColumn(const DbConnection& db, const QString& table, const QString& column) {
  const QString name = column.section(QLatin1Char(' '), 0, 0);
  const auto present = [&] { return db->fieldNames(table).contains(name, Qt::CaseInsensitive); };
  if (present()) return;
  QString error;
  try {
    db->execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column);
  } catch (const jetdb::Error& e) {
    error = e.message();
  }
  if (!present())
    throw jetdb::Error(error.isEmpty()
                           ? QStringLiteral("无法在表 ") + table + QStringLiteral(" 中增加字段 ") + name
                           : error);
}

// Records in cwSys.mdb that the set has the current data version; false
// when the row does not say so afterwards.
bool markUpgraded(int id) {
  DbConnection sys = openFile(DbFilePath(SystemDbFile));
  const QString where = QStringLiteral(" WHERE id = ") + QString::number(id);
  sys->execute(QStringLiteral("UPDATE ztGL SET bbMode = ") + QString::number(CurrentDataVersion) + where);
  jetdb::Dataset q;
  q.setConnection(sys);
  q.setSql(QStringLiteral("select bbMode from ztGL") + where);
  q.open();
  return !q.isEmpty() && q.fieldByName(QStringLiteral("bbMode")).asInteger() == CurrentDataVersion;
}

struct SetRow {
  int id = 0;
  QString mc, dbname, kjgs;
  int bbMode = 0;
};

QList<SetRow> readSets() {
  QList<SetRow> rows;
  DbConnection sys = openFile(DbFilePath(SystemDbFile));
  jetdb::Dataset q;
  q.setConnection(sys);
  q.setSql(QStringLiteral("select id,mc,dbname,bbMode,kjGS from ztGL"));
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    SetRow r;
    r.id = int(q.fieldByName(QStringLiteral("id")).asInteger());
    r.mc = q.fieldByName(QStringLiteral("mc")).asString();
    r.dbname = q.fieldByName(QStringLiteral("dbname")).asString().trimmed();
    r.bbMode = int(q.fieldByName(QStringLiteral("bbMode")).asInteger());
    r.kjgs = q.fieldByName(QStringLiteral("kjGS")).asString();
    rows << r;
  }
  return rows;
}

// The frame the three passes share.
template <typename Routine>
bool runPass(Routine routine, bool markSet) {
  QList<SetRow> sets;
  try {
    sets = readSets();
  } catch (const jetdb::Error&) {
    return false;
  }
  bool ok = true;
  PassProgress progress(int(sets.size()));
  for (const SetRow& set : sets) {
    progress.step();
    if (g_upgradeSwitch != QLatin1String("9") && set.bbMode >= CurrentDataVersion) continue;
    // A set an earlier pass failed on is left as that pass left it.
    if (g_failedSets.contains(set.id)) {
      ok = false;
      continue;
    }
    try {
      if (!routine(set.dbname)) {
        ShowMessage(QStringLiteral("账套【") + set.mc + QStringLiteral("】升级失败！"));
        g_failedSets.insert(set.id);
        ok = false;
        continue;
      }
      // A set whose mark did not take is not upgraded, and the run not complete.
      if (markSet && !g_failedSets.contains(set.id) && !markUpgraded(set.id)) {
        g_failedSets.insert(set.id);
        ok = false;
      }
    } catch (const jetdb::Error&) {
      g_failedSets.insert(set.id);
      ok = false;
    }
  }
  return ok;
}

const QList<QPair<QString, QString>>& missingTableStatements() {
  static const QList<QPair<QString, QString>> statements{
      {QStringLiteral("pzautoMcGL2"),
       QStringLiteral(
           "create table pzautoMcGL2 (id          counter,        xh          short default 0,bh          "
           "short default 0,LB          string(20),     zy0         string(120),    fjs         short "
           "default 0,iWhere      short default 0,iWhen       short default 0,beginY      short default "
           "0,beginM      short default 0,endY        short default 0,endM        short default 0,km_sp      "
           " string(20) ,km_sr       string(20) ,km_cb       string(20) ,km_cb_Fzdm1 Long  default 0,km_dj   "
           "    short default 0,toKjdm      string(20) ,toKjfx      short default 0,toFzdm1     Long  "
           "default 0,toUseYe     short default 0,bz          string(20)) ")},
      {QStringLiteral("pzautoDyGL2"),
       QStringLiteral(
           "create table pzautoDyGL2 (id          counter,    bh          short default 0,zdy_XhInBH  short "
           "default 0,zdy_zy1     string(120), zdy_Kjdm    string(20), zdy_Fzdm1   Long  default 0,zdy_jfje  "
           "  string(200),zdy_dfje    string(200),zdy_jfsl    string(200),zdy_dfsl    string(200),fromKjdm   "
           " string(20) ,fromKjfx    short default 0,fromFzdm1   Long  default 0,bz          string(20)) ")},
      {QStringLiteral("pzautoMcGL2_1"),
       QStringLiteral(
           "create table pzautoMcGL2_1 (id counter,bh short default 0,xh short default 0,zy1 "
           "string(120),condi_if short default 0,condi_kjdmStr string(250),condi_op "
           "string(50),condi_fetchMode short default 0,condi_calcMode short default 0,condi_p1 double "
           "default 0,condi_p2 double default 0,condi_p3 double default 0,condi_r1 double default 0,condi_r2 "
           "double default 0,condi_r3 double default 0,num_kjdmStr string(250),num_op "
           "string(50),num_fetchMode short default 0,num_neg_is_0 short default 0,num_calcMode short default "
           "0,num_p1 double default 0,num_p2 double default 0,num_p3 double default 0,num_p4 double default "
           "0,num_p5 double default 0,num_r1 double default 0,num_r2 double default 0,num_r3 double default "
           "0,num_r4 double default 0,num_r5 double default 0,num_roundTo short default 0,jf_Kjdm "
           "string(20),jf_Kjsx short default 0,jf_Fzdm1 Long default 0,df_Kjdm string(20),df_Kjsx short "
           "default 0,df_Fzdm1 Long default 0,f1 string(20),f2 string(20),f3 string(20),bz string(20))")},
      {QStringLiteral("pzCheckGL"),
       QStringLiteral(
           "create table pzCheckGL   (id            counter,        xh            short default 0,mode       "
           "   short default 0,kjdm          string(20) ,kjsx          short default 0,fzdm1         Long  "
           "default 0,op_limitMode  short default 0,op_p1         double default 0,op_p2         double "
           "default 0,op_memo       string(80),bz            string(20)) ")},
      {QStringLiteral("import_mainGL"),
       QStringLiteral(
           "create table import_mainGL (ID counter,LB short default 0,header_row short default "
           "0,content_rows short default 0,kjdm_yh string(20),kjsx_yh short default 0,fzdm1_yh Long default "
           "0,fzsx_yh short default 0,pz1_genMode short default 0,pz1_fld1 string(30),pz1_fld2 "
           "string(30),zy_str string(120),rq_genMode short default 0,fjs short default 0,bz string(20))")},
      {QStringLiteral("import_col2fldGL"),
       QStringLiteral(
           "create table import_col2fldGL (ID counter,LB short default 0,db_fld string(20),db_fldmc "
           "string(30),xls_colno short default 0,xls_colmc string(50),memo1 string(30))")},
      {QStringLiteral("import_FL_GL"),
       QStringLiteral(
           "create table import_FL_GL (ID counter,LB short default 0,fx short default 0,kmlb string(20),kjdm "
           "string(20),kjsx short default 0,je_memo string(20),je_fetchMode short default 0,je_col1 "
           "string(20),je_col2 string(20),je_op_1 string(4),je_op_2 string(4),je_num1 double default "
           "0,je_num2 double default 0,je_num3 double default 0,bz string(20))")},
      {QStringLiteral("import_fz_1to1GL"),
       QStringLiteral("create table import_fz_1to1GL (ID counter,fzBH short default 0,xls_fld1 "
                      "string(50),xls_fld2 string(50),xls_sp_unit string(20),parse_mc string(50),fzkmmc "
                      "string(50),fzdm1 Long default 0,xls_SL_multiply double default 0,bz string(20))")},
      {QStringLiteral("import_row2kmGL"),
       QStringLiteral(
           "create table import_row2kmGL (ID counter,LB short default 0,rq string(30),dfmc string(50),je1 "
           "double default 0,je2 double default 0,sp_mc string(50),sp_gg string(30),sp_unit string(20),SL "
           "double default 0,WB double default 0,HL double default 0,zy string(120),bank_io short default "
           "0,fzdm1_dfmc Long default 0,fzdm1_sp Long default 0,to_kjdm string(20),to_kjsx short default "
           "0,to_fzdm1 Long default 0,to_fzkmmc string(50),to_kjdm2 string(20),to_kjsx2 short default "
           "0,to_kjdm3 string(20),to_kjsx3 short default 0,bz string(20))")},
  };
  return statements;
}

bool hasTableNamed(const DbConnection& db, const QString& name) {
  for (const QString& t : db->tableNames())
    if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

int rowCount(const DbConnection& db, const QString& table) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select count(*) as n from ") + SqlName(table));
  q.open();
  return int(q.fieldByName(QStringLiteral("n")).asInteger());
}

bool migrateTransfers(const DbConnection& db);

int wholeNumber(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

const QStringList& UpgradeTables() {
  static const QStringList tables{QStringLiteral("kjkmGL"),
                                  QStringLiteral("fzkmGL"),
                                  QStringLiteral("yeGL"),
                                  QStringLiteral("pzGL"),
                                  QStringLiteral("pzmodelMcGL"),
                                  QStringLiteral("pzmodelDyGL"),
                                  QStringLiteral("pzjzMcGL"),
                                  QStringLiteral("pzjzDyGL"),
                                  QStringLiteral("pzautoMcGL2"),
                                  QStringLiteral("pzautoDyGL2"),
                                  QStringLiteral("flGL"),
                                  QStringLiteral("pzautoMcGL"),
                                  QStringLiteral("pzautoDyGL"),
                                  QStringLiteral("bbmcGL"),
                                  QStringLiteral("bbdyGL"),
                                  QStringLiteral("bbnrGL"),
                                  QStringLiteral("pz2pzMcGL"),
                                  QStringLiteral("pz2pzDyGL"),
                                  QStringLiteral("pz2pzKmGL"),
                                  QStringLiteral("pzautoMcGL2_1"),
                                  QStringLiteral("pzCheckGL"),
                                  QStringLiteral("import_mainGL"),
                                  QStringLiteral("import_col2fldGL"),
                                  QStringLiteral("import_FL_GL"),
                                  QStringLiteral("import_fz_1to1GL"),
                                  QStringLiteral("import_row2kmGL")};
  return tables;
}

QString WidenedCodingRule(const QString& rule) {
  const QString r = rule.trimmed();
  if (r == QLatin1String("4222") || r == QLatin1String("42222")) return QStringLiteral("42222222");
  if (r == QLatin1String("4333")) return QStringLiteral("433333");
  if (r == QLatin1String("32222")) return QStringLiteral("32222222");
  if (r == QLatin1String("33333")) return QStringLiteral("333333");
  return rule;
}

bool MdbHasTable(const QString& FileName, const QString& Name, int Kind) {
  try {
    DbConnection db = openFile(DbFilePath(FileName));
    QStringList names;
    if (Kind == 0 || Kind == 2) names << db->tableNames();
    if (Kind == 1 || Kind == 2) names << db->queryNames();
    for (const QString& n : names)
      if (n.compare(Name, Qt::CaseInsensitive) == 0) return true;
  } catch (const jetdb::Error&) {
  }
  return false;
}

bool UpgradeData() {
  const QString ini = dataRootIni();
  g_upgradeSwitch = IniReadString(ini, kGeneral, QStringLiteral("upgrade"), QStringLiteral("0")).trimmed();
  const QString ver = IniReadString(ini, kGeneral, QStringLiteral("ver"), QStringLiteral("0")).trimmed();
  if (g_upgradeSwitch == QLatin1String("0") && ver == QString::number(CurrentDataVersion)) {
    RefreshShippedQueriesOfSets();
    return true;
  }
  if (!MdbHasTable(WorkTemplateDbFile, QStringLiteral("import_row2kmGL"), 0)) {
    ShowMessage(
        QStringLiteral("您的系统数据[cwWrk.mdb]"
                       "不正确（可能是由不正确的升级导致的），\r\r处理方法：\r\r先用新版本再次升级（将自动解"
                       "决该问题）。\r然后再运行财务软件。"));
    return false;
  }
  int sets = 0;
  try {
    DbConnection sys = openFile(DbFilePath(SystemDbFile));
    addMissingColumn(sys, QStringLiteral("ztGL"), QStringLiteral("zdLX short default 0"));
    addMissingColumn(sys, QStringLiteral("ztGL"), QStringLiteral("TID string(50)"));
    jetdb::Dataset q;
    q.setConnection(sys);
    q.setSql(QStringLiteral("select id,dbname,bbMode from ztGL"));
    q.open();
    sets = q.recordCount();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(SystemDbFile));
    return false;
  }
  // A switch that cannot be deleted, or a version that cannot be written,
  // makes the next start run the passes again; they skip the sets already
  // upgraded.
  if (sets == 0) {
    static_cast<void>(IniDeleteKey(ini, kGeneral, QStringLiteral("upgrade")));
    return true;
  }
  g_failedSets.clear();
  const bool rebuilt = RebuildAccountSets();
  const bool completed = UpgradeAccountSetTables();
  const bool widened = WidenAccountSetColumns();
  static_cast<void>(IniDeleteKey(ini, kGeneral, QStringLiteral("upgrade")));
  const bool ok = rebuilt && completed && widened;
  // Sets the passes skipped (already at this data version) may still hold
  // the queries of an earlier template.
  RefreshShippedQueriesOfSets();
  if (ok) IniNote(ini, kGeneral, QStringLiteral("ver"), QString::number(CurrentDataVersion));
  return ok;
}

bool RebuildAccountSets() { return runPass(RebuildAccountSetDatabase, false); }

bool UpgradeAccountSetTables() {
  bool ok = runPass(CreateMissingTables, false);
  try {
    DbConnection sys = openFile(DbFilePath(SystemDbFile));
    jetdb::Transaction tx(*sys);
    if (hasTableNamed(sys, QStringLiteral("wbGL"))) sys->execute(QStringLiteral("drop table wbGL"));
    if (!hasTableNamed(sys, QStringLiteral("wbGL2"))) {
      sys->execute(QStringLiteral(
          "create table wbGL2 (id     counter,        mc     string(20),     [year] short  default 0,m1     "
          "double default 0.0,m2     double default 0.0,m3     double default 0.0,m4     double default "
          "0.0,m5     double default 0.0,m6     double default 0.0,m7     double default 0.0,m8     double "
          "default 0.0,m9     double default 0.0,m10    double default 0.0,m11    double default 0.0,m12    "
          "double default 0.0,bz     string(20)) "));
    }
    tx.commit();
  } catch (const jetdb::Error&) {
    ok = false;
  }
  return ok;
}

bool WidenAccountSetColumns() {
  bool ok = runPass(WidenColumns, true);
  try {
    DbConnection sys = openFile(DbFilePath(SystemDbFile));
    {
      jetdb::Dataset q;
      q.setConnection(sys);
      q.setSql(QStringLiteral("select id,mc,dbname,bbMode,kjGS from ztGL"));
      q.open();
      const jetdb::Field f = q.findField(QStringLiteral("kjgs"));
      const bool narrow = !f.isValid() || f.size() < 8;
      q.close();
      if (narrow) sys->execute(QStringLiteral("ALTER TABLE ztGL ALTER COLUMN kjgs string(8)"));
    }
    jetdb::Transaction tx(*sys);
    jetdb::Dataset q;
    q.setConnection(sys);
    q.setSql(QStringLiteral("select id,kjgs from ztGL"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString rule = q.fieldByName(QStringLiteral("kjgs")).asString();
      const QString wide = WidenedCodingRule(rule);
      if (wide == rule) continue;
      q.edit();
      q.fieldByName(QStringLiteral("kjgs")).setAsString(wide);
      q.post();
    }
    q.close();
    tx.commit();
  } catch (const jetdb::Error&) {
    ok = false;
  }
  return ok;
}

bool RebuildAccountSetDatabase(const QString& DbName) {
  innerBar(27);
  const QString file = jetdb::Connection::resolvePath(DbFilePath(DbName));
  if (!QFileInfo(file).isFile()) {
    innerEnd();
    return true;
  }
  const QString scratch = UpgradeScratchPath();
  const auto fail = [&scratch] {
    RemoveUpgradeScratch();
    innerEnd();
    return false;
  };
  try {
    // A file some connection holds must not change under it; one that is no
    // set's database (cut short by a copy) is not made into an empty set.
    if (jetdb::Connection::isInUse(file) || !AccountSetFileFault(file).isEmpty()) return fail();
    if (!RemoveUpgradeScratch()) return fail();
    if (!QFile::copy(SysDataDir + WorkTemplateDbFile, scratch)) return fail();
    QFile(scratch).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Only a table the old file lacks is left out of the carrying; any other
    // error stops.
    QStringList carried;
    {
      DbConnection old = openFile(file);
      for (const QString& t : UpgradeTables())
        if (hasTableNamed(old, t)) carried << t;
    }
    {
      // A table the old file lacks keeps the template's, so the set has every
      // table of today; only those the next pass creates when missing go, as
      // their absence tells it that old transfer definitions still need moving.
      const auto createdLater = [](const QString& t) {
        for (const auto& [table, sql] : missingTableStatements())
          if (table.compare(t, Qt::CaseInsensitive) == 0) return true;
        return false;
      };
      DbConnection tmp = openFile(scratch);
      for (const QString& t : UpgradeTables()) {
        if (hasTableNamed(tmp, t) && (carried.contains(t) || createdLater(t)))
          tmp->execute(QStringLiteral("drop table ") + t);
        innerStep();
      }
    }
    if (frmProgress) frmProgress->pBar2->setValue(1);
    {
      DbConnection old = openFile(file);
      for (const QString& t : UpgradeTables()) {
        if (carried.contains(t))
          old->execute(QStringLiteral("select * into [;database=") + scratch + QStringLiteral(";pwd=") +
                       AccountSetDbPassword() + QStringLiteral("].") + t + QStringLiteral(" from ") + t);
        innerStep();
      }
    }
    // The old file stays as it is until the new one holds every row.
    {
      DbConnection old = openFile(file);
      DbConnection tmp = openFile(scratch);
      for (const QString& t : carried)
        if (rowCount(old, t) != rowCount(tmp, t)) return fail();
    }
    if (jetdb::Connection::isInUse(file) || !atomicfile::replace(scratch, file)) return fail();
  } catch (const jetdb::Error&) {
    return fail();
  }
  innerEnd();
  return true;
}

bool CreateMissingTables(const QString& DbName) {
  innerBar(6);
  const QString file = jetdb::Connection::resolvePath(DbFilePath(DbName));
  if (!QFileInfo(file).isFile()) return true;
  try {
    DbConnection db = openFile(file);
    jetdb::Transaction tx(*db);
    const auto has = [&db](const char* t) { return hasTableNamed(db, QLatin1String(t)); };
    const bool hadMc2 = has("pzautoMcGL2"), hadDy2 = has("pzautoDyGL2");
    const bool hadJzMc = has("pzjzMcGL"), hadJzDy = has("pzjzDyGL");
    if (has("pzautoMcGL")) db->execute(QStringLiteral("drop table pzautoMcGL"));
    if (has("pzautoDyGL")) db->execute(QStringLiteral("drop table pzautoDyGL"));
    innerStep();
    for (const auto& [table, sql] : missingTableStatements())
      if (!hasTableNamed(db, table)) db->execute(sql);
    innerStep();
    innerStep();
    bool moved = true;
    if (hadJzMc && hadJzDy && !hadMc2 && !hadDy2) moved = migrateTransfers(db);
    innerStep();
    if (moved) {
      if (hadJzMc) db->execute(QStringLiteral("drop table pzjzMcGL"));
      if (hadJzDy) db->execute(QStringLiteral("drop table pzjzDyGL"));
    }
    innerStep();
    if (!moved) return false;
    tx.commit();
  } catch (const jetdb::Error&) {
    return false;
  }
  return true;
}

bool MigrateTransferDefinitions(const QString& FileName) {
  try {
    return migrateTransfers(openFile(jetdb::Connection::resolvePath(DbFilePath(FileName))));
  } catch (const jetdb::Error&) {
    return false;
  }
}

namespace {

bool migrateTransfers(const DbConnection& db) {
  try {
    jetdb::Transaction tx(*db);
    jetdb::Dataset src;
    src.setConnection(db);
    src.setSql(QStringLiteral("select * from pzjzMcGL"));
    src.open();
    for (src.first(); !src.eof(); src.next()) {
      const auto text = [&src](const char* f) { return src.fieldByName(QLatin1String(f)).asString(); };
      db->execute(
          QStringLiteral("INSERT INTO pzAutoMcGL2 (xh,bh,LB,zy0,fjs,iWhere,iWhen,beginY,beginM,endY,endM,"
                         "toKjdm,toKjfx,toFzdm1,toUseYe) VALUES (%1,%2,'2',%3,0,0,%4,0,0,0,0,%5,%6,0,0)")
              .arg(src.fieldByName(QStringLiteral("xh")).asInteger())
              .arg(src.fieldByName(QStringLiteral("bh")).asInteger())
              .arg(SqlQuoted(text("zy")))
              .arg(wholeNumber(text("bz")))
              .arg(SqlQuoted(text("toDM")))
              .arg(wholeNumber(text("toFX"))));
    }
    src.close();
    src.setSql(QStringLiteral("select * from pzjzDyGL"));
    src.open();
    for (src.first(); !src.eof(); src.next()) {
      db->execute(
          QStringLiteral("INSERT INTO pzAutoDyGL2 (bh,fromKjdm,fromKjfx,fromFzdm1) VALUES (%1,%2,%3,0)")
              .arg(src.fieldByName(QStringLiteral("bh")).asInteger())
              .arg(SqlQuoted(src.fieldByName(QStringLiteral("fromDM")).asString()))
              .arg(wholeNumber(src.fieldByName(QStringLiteral("fromFX")).asString())));
    }
    src.close();
    tx.commit();
  } catch (const jetdb::Error&) {
    return false;
  }
  return true;
}

}  // namespace

bool WidenColumns(const QString& DbName) {
  innerBar(5);
  const QString file = jetdb::Connection::resolvePath(DbFilePath(DbName));
  if (!QFileInfo(file).isFile()) return true;
  try {
    DbConnection db = openFile(file);
    const QStringList alters{QStringLiteral("ALTER TABLE kjkmGL      ALTER COLUMN   dm string(20)"),
                             QStringLiteral("ALTER TABLE pzmodelDyGL ALTER COLUMN kjdm string(20)"),
                             QStringLiteral("ALTER TABLE pzmodelDyGL ALTER COLUMN  zy  string(120)"),
                             QStringLiteral("ALTER TABLE pzGL        ALTER COLUMN kjdm string(20)"),
                             QStringLiteral("ALTER TABLE pzGL        ALTER COLUMN  zy  string(120)"),
                             QStringLiteral("ALTER TABLE yeGL        ALTER COLUMN kjdm string(20)")};
    for (int i = 0; i < alters.size(); ++i) {
      db->execute(alters.at(i));
      if (i == 0 || i == 2 || i == 4 || i == 5) innerStep();
    }
    const auto hasField = [&db](const char* table, const char* field) {
      return db->fieldNames(QLatin1String(table)).contains(QLatin1String(field), Qt::CaseInsensitive);
    };
    jetdb::Transaction tx(*db);
    addMissingColumn(db, QStringLiteral("fzkmGL"), QStringLiteral("wbMC       string(20)"));
    if (!hasField("fzkmGL", "f_y1")) {
      const QStringList added{
          QStringLiteral("f_m1 short default 0"),     QStringLiteral("f_y2 short default 0"),
          QStringLiteral("f_m2 short default 0"),     QStringLiteral("f_per_per float default 0"),
          QStringLiteral("f_kjdm string(20)"),        QStringLiteral("f_fzdm1 Long default 0"),
          QStringLiteral("f_no string(20)"),          QStringLiteral("f_lb string(20)"),
          QStringLiteral("f_firm string(40)"),        QStringLiteral("f_buy_y short default 0"),
          QStringLiteral("f_buy_m short default 0"),  QStringLiteral("f_use_y short default 0"),
          QStringLiteral("f_resi_v float default 0"), QStringLiteral("f_fzdm0 Long default 0"),
          QStringLiteral("f_depart string(20)"),      QStringLiteral("f_deprmode string(20)"),
          QStringLiteral("f_addmode string(20)"),     QStringLiteral("f_status string(20)"),
          QStringLiteral("f_tmp string(20)"),         QStringLiteral("f_y1 short default 0")};
      for (const QString& column : added) addMissingColumn(db, QStringLiteral("fzkmGL"), column);
    }
    addMissingColumn(db, QStringLiteral("pzGL"), QStringLiteral("pzh2 short default 0"));
    tx.commit();
  } catch (const jetdb::Error&) {
    return false;
  }
  innerStep();
  return true;
}
