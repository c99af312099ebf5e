#pragma once
// An installation whose system-data folder holds cw1.mdb, a copy of the
// account-set template, with the auxiliary items and accounts a test adds.

#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyHzUtils.h"
#include "tests/support/InstallFixture.h"

class ItemSetFixture {
 public:
  ItemSetFixture() {
    m_install.useAsDataRoot();
    m_valid = m_install.isValid() &&
              QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + QStringLiteral("cw1.mdb"));
  }
  ~ItemSetFixture() {
    DataRoot.clear();
    SysDataDir.clear();
  }

  bool isValid() const { return m_valid; }
  QString db() const { return QStringLiteral("cw1.mdb"); }
  const InstallFixture& install() const { return m_install; }

  // Items of one class, each with its codes.
  bool addItems(int bh, const QStringList& names) {
    QStringList statements;
    for (const QString& n : names)
      statements << QStringLiteral("insert into fzkmGL (bh, mc, py, wb) values (%1, ").arg(bh) +
                        SqlQuoted(n) + QStringLiteral(", ") + SqlQuoted(PinyinInitialsMid(n, 1, 40)) +
                        QStringLiteral(", ") + SqlQuoted(WubiCodesMid(n, 1, 40)) + QStringLiteral(")");
    return ExecSqlBatch(db(), statements, {}, QStringLiteral("fixture failed"));
  }
  // Accounts as "code name".
  bool addAccounts(const QStringList& accounts) {
    QStringList statements;
    for (const QString& a : accounts) {
      const QString dm = a.section(u' ', 0, 0), mc = a.section(u' ', 1);
      statements << QStringLiteral("insert into kjkmGL (dm, mc, py, wb) values (") + SqlQuoted(dm) +
                        QStringLiteral(", ") + SqlQuoted(mc) + QStringLiteral(", ") +
                        SqlQuoted(PinyinInitialsMid(mc, 1, 40)) + QStringLiteral(", ") +
                        SqlQuoted(WubiCodesMid(mc, 1, 40)) + QStringLiteral(")");
    }
    return ExecSqlBatch(db(), statements, {}, QStringLiteral("fixture failed"));
  }

 private:
  InstallFixture m_install;
  bool m_valid = false;
};

// Types as a user does: Latin characters as keys, Chinese ones as the input
// method commits them.
inline void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(w, char(c.unicode()));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QCoreApplication::sendEvent(w, &commit);
    }
  }
}
