#pragma once
// An installation with a few account sets made as the wizard makes them,
// and a way back to that state before each case: the system-data and report
// folders are put back from a copy taken once.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"
#include "foundation/MyRights.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

class MaintFixture {
 public:
  // The sets are made in the order of names; set i gets id i + 1.
  explicit MaintFixture(const QStringList& names) {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid() || names.isEmpty()) return;
    ScriptedResponder r;
    for (const QString& folder : DataSubFolderNames()) QDir(m_install->dir()).mkpath(folder);
    StartOnInstallation(*m_install);
    if (ReportDir == DataRoot) {
      qWarning("no report folder");
      return;
    }
    const QString first = MakeSeedSet(names.first());
    if (first.isEmpty()) {
      qWarning("no set: %s", qPrintable(r.shown().join(QLatin1Char('|'))));
      return;
    }
    m_dbs << first;
    // The others are copies of the first, which is quicker than the wizard.
    for (int i = 1; i < names.size(); ++i) {
      const QString id = QString::number(i + 1);
      const QString db = QStringLiteral("cw") + id + QStringLiteral(".mdb");
      if (!QFile::copy(SysDataDir + first, SysDataDir + db)) return;
      QFile::copy(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"),
                  SysDataDir + QStringLiteral("报表定义_帐套") + id + QStringLiteral(".xlsx"));
      if (!ExecSql(
              SystemDbFile,
              QStringLiteral("INSERT INTO ztGL (mc,py,wb,zdLX,xh,dbname,kjgs,beginYear,beginMonth,jzYear,"
                             "jzMonth,IsSelect,pause,dwmc,eMail,bbMode,bbXls,fax) SELECT ") +
                  SqlQuoted(names.at(i)) + QStringLiteral(",py,wb,zdLX,xh,") + SqlQuoted(db) +
                  QStringLiteral(",kjgs,beginYear,beginMonth,jzYear,jzMonth,IsSelect,pause,dwmc,eMail,bbMode,"
                                 "bbXls,'_' FROM ztGL WHERE id=1")))
        return;
      m_dbs << db;
    }
    // Outside the installation, where it would count as a second one.
    m_backup = m_backupDir.path();
    m_valid = CopyTree(SysDataDir, m_backup + QStringLiteral("/sysdata")) &&
              CopyTree(ReportDir, m_backup + QStringLiteral("/report"));
    if (!m_valid) qWarning("backup failed");
  }

  bool isValid() const { return m_valid; }
  const QStringList& dbs() const { return m_dbs; }

  // Puts the folders back and logs in an administrator whose password is "abcdefghij".
  bool restore() const {
    for (const auto& [dir, saved] : {std::pair{SysDataDir, QStringLiteral("/sysdata")},
                                     std::pair{ReportDir, QStringLiteral("/report")}}) {
      QDir(dir).removeRecursively();
      if (!CopyTree(m_backup + saved, dir)) return false;
    }
    OperatorName = QStringLiteral("管理员");
    OperatorIsAdmin = true;
    OperatorRights.clear();
    OperatorPassword = HashPassword(QStringLiteral("abcdefghij"));
    return true;
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
  QTemporaryDir m_backupDir;
  QStringList m_dbs;
  QString m_backup;
  bool m_valid = false;
};

// A rights string with every right but the items listed.
inline QString RightsWithout(const QList<int>& items) {
  InitRightsCatalogue();
  QString flags(RightsCatalogueSize, QLatin1Char('1'));
  const auto& c = RightsCatalogue();
  for (int i = 0; i < c.size(); ++i)
    if (items.contains(c.at(i).id)) flags[i] = QLatin1Char('0');
  return PackRights(flags);
}

// One value of a query's first row, as text; "<none>" when there is no row.
inline QString FirstValue(const QString& db, const QString& sql) {
  DbQuery q;
  if (!OpenQuery(q, db, sql, false, {}, {}, {}, {}, true)) return QStringLiteral("<error>");
  const QString v = q->isEmpty() ? QStringLiteral("<none>") : q->field(0).asString();
  CloseQuery(q, true);
  return v;
}
