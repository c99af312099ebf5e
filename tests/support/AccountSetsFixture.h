#pragma once
// A system database of the test's own: an installation folder whose
// sysdata/cwSys.mdb holds ztGL with the rows a test adds, and SysDataDir
// pointed at that folder. Independent of the shipped cwSys.mdb.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "platform/db/Connection.h"
#include "tests/support/InstallFixture.h"

struct AccountSetRow {
  QString mc;
  bool hidden = false;  // IsSelect
  bool paused = false;  // pause
  QString fax;
  QString xh;
};

// A row as tests write it: name, then the hidden and paused flags, the fax field and the order key.
inline AccountSetRow set(const char* name, bool hidden = false, bool paused = false, const char* fax = "",
                         const char* xh = "") {
  return AccountSetRow{QString::fromUtf8(name), hidden, paused, QString::fromUtf8(fax),
                       QString::fromUtf8(xh)};
}

// What the account-set lists say when they have nothing to offer.
inline const char* const kNoSets =
    "系统中没有账套，你可以：\r\r１、在【账套管理－－创建新账套】处创建一个账套；或\r\r"
    "２、点击左下【看演示、学操作】，先学习如何操作本软件。";
inline const char* const kNoChangeableSets =
    "系统中没有账套  或 \n\n账套被暂停而无法更改其中的数据！\n\n"
    "注：可在[账套管理]-[创建账套]中增加账套；\n"
    "　　可在[账套管理]-[删除或暂停账套]中恢复被暂停的账套。";

class AccountSetsFixture {
 public:
  AccountSetsFixture() {
    m_valid = m_install.isValid();
    SysDataDir = m_install.path(QStringLiteral("sysdata")) + QLatin1Char('/');
    m_valid = m_valid && QDir().mkpath(SysDataDir);
    QFile::remove(SysDataDir + QStringLiteral("cwSys.mdb"));
    // A copy of one file made per process: a new file's password hash is
    // slow to make and to check the first time.
    m_valid = m_valid && QFile::copy(masterFile(), SysDataDir + QStringLiteral("cwSys.mdb"));
  }

  bool isValid() const { return m_valid; }
  QString sysDataDir() const { return SysDataDir; }

  // Adds the rows in order: ids 1, 2, … and database files cw1.mdb, cw2.mdb, …
  // for a fresh fixture.
  void add(const QList<AccountSetRow>& rows) {
    if (rows.isEmpty()) return;
    // One connection for all rows: opening a file checks its password, which takes a while.
    auto db = jetdb::Connection::open(SysDataDir + QStringLiteral("cwSys.mdb"), SystemDbPassword());
    for (const AccountSetRow& r : rows) {
      ++m_count;
      const QString dbName = QStringLiteral("cw%1.mdb").arg(m_count);
      db->execute(QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, "
                                 "jzMonth, IsSelect, pause, fax) values (") +
                  SqlQuoted(r.mc) + QStringLiteral(", ") + SqlQuoted(r.xh) + QStringLiteral(", ") +
                  SqlQuoted(dbName) +
                  QStringLiteral(", '4222', 2024, %1, 2024, %2, %3, %4, ")
                      .arg(m_count)
                      .arg(m_count + 1)
                      .arg(r.hidden ? QStringLiteral("True") : QStringLiteral("False"))
                      .arg(r.paused ? QStringLiteral("True") : QStringLiteral("False")) +
                  SqlQuoted(r.fax) + QStringLiteral(")"));
    }
  }

 private:
  static QString masterFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
      const QString file = dir.filePath(QStringLiteral("cwSys.mdb"));
      jetdb::Connection::create(file, SystemDbPassword());
      auto db = jetdb::Connection::open(file, SystemDbPassword());
      db->execute(
          QStringLiteral("create table ztGL (ID counter, mc string(40), zdLX short default 0, xh string(8), "
                         "py string(40), wb string(40), dbname string(20), kjgs string(8), beginYear short, "
                         "beginMonth short, jzYear short, jzMonth short, IsSelect bit, pause bit, "
                         "dwmc string(50), fax string(20), bbMode byte, TID string(50), bz string(20))"));
      db->execute(QStringLiteral("create unique index ztGL_mc on ztGL (mc)"));
      return file;
    }();
    return path;
  }

  InstallFixture m_install;
  bool m_valid = false;
  int m_count = 0;
};
