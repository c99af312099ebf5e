#include "ledgersetup/KmLevels.h"

#include "foundation/MyDBUtils.h"
#include "platform/db/JetError.h"

namespace {

QString CodeAt(jetdb::Dataset& Accounts) {
  return Accounts.fieldByName(QStringLiteral("dm")).asString().trimmed();
}

// Walks every row, whatever filter is on; the filter comes back afterwards
// unless Keep is set.
class AllRows {
 public:
  explicit AllRows(jetdb::Dataset& Accounts) : m_d(Accounts), m_was(Accounts.filtered()) {
    if (m_was) m_d.setFiltered(false);
  }
  ~AllRows() {
    if (m_was && !m_keep) m_d.setFiltered(true);
  }
  void keep() { m_keep = true; }

 private:
  jetdb::Dataset& m_d;
  bool m_was;
  bool m_keep = false;
};

bool TableHasRow(jetdb::Connection& Db, const QString& Table, const QString& Where) {
  jetdb::Dataset q;
  q.setConnection(jetdb::ConnectionPtr(&Db, [](jetdb::Connection*) {}));
  q.setSql(QStringLiteral("select top 1 kjdm from ") + Table + QStringLiteral(" where ") + Where);
  q.open();
  return q.recordCount() > 0;
}

}  // namespace

KmLevelTable BuildLevelTable(const QString& CodeRule) {
  KmLevelTable t;
  int end = 0;
  for (const QChar c : CodeRule.trimmed()) {
    if (!c.isDigit() || t.Lengths.size() >= 8) break;
    const int len = c.digitValue();
    end += len;
    t.Lengths << len;
    t.Ends << end;
  }
  return t;
}

int CodeLevelOf(const KmLevelTable& Levels, const QString& Code) {
  const int len = int(Code.trimmed().size());
  for (int k = 2; k <= Levels.Ends.size() && k <= 8; ++k)
    if (Levels.Ends[k - 1] == len) return k;
  return 1;
}

QString ParentCode(const KmLevelTable& Levels, const QString& Code, bool LevelOne) {
  const QString code = Code.trimmed();
  if (LevelOne) return code.left(Levels.End(1));
  const int level = CodeLevelOf(Levels, code);
  if (level < 2) return code;
  return code.left(Levels.End(level - 1));
}

bool AccountExists(jetdb::Dataset& Accounts, const KmLevelTable& Levels, const QString& Code, int Mode) {
  const QString code = Code.trimmed();
  const QString wanted = Mode == 1 ? ParentCode(Levels, code) : code;
  AllRows all(Accounts);
  for (Accounts.first(); !Accounts.eof(); Accounts.next()) {
    const QString dm = CodeAt(Accounts);
    if (Mode == -1) {
      if (dm.size() > wanted.size() && dm.startsWith(wanted)) return true;
    } else if (dm == wanted) {
      return true;
    }
  }
  return false;
}

bool AccountUsed(jetdb::Connection& Db, const KmLevelTable& Levels, const QString& Code, int Mode) {
  const QString code = Code.trimmed();
  QString where;
  if (Mode == 0 || Mode == 1) {
    where = QStringLiteral("kjdm=") + SqlQuoted(Mode == 1 ? ParentCode(Levels, code) : code);
  } else {
    const QString n = QString::number(code.size());
    where = QStringLiteral("Left(kjdm,") + n + QStringLiteral(")=") + SqlQuoted(code);
    if (Mode == -1) where += QStringLiteral(" and Len(kjdm)>") + n;
  }
  return TableHasRow(Db, QStringLiteral("pzGL"), where) || TableHasRow(Db, QStringLiteral("yeGL"), where);
}

bool AccountUsed(const QString& DbName, const KmLevelTable& Levels, const QString& Code, int Mode) {
  DbConnection db;
  if (!OpenDbConnection(db, DbName)) return false;
  try {
    return AccountUsed(*db, Levels, Code, Mode);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(DbName));
    return false;
  }
}

bool LocateAccount(jetdb::Dataset& Accounts, const QString& Code) {
  const QString code = Code.trimmed();
  AllRows all(Accounts);
  for (Accounts.first(); !Accounts.eof(); Accounts.next()) {
    if (CodeAt(Accounts) == code) {
      all.keep();
      return true;
    }
  }
  return false;
}

void UpdateLeafFlag(jetdb::Dataset& Accounts, const QString& Code) {
  const QString code = Code.trimmed();
  if (code.isEmpty()) return;
  AllRows all(Accounts);
  bool found = false;
  bool leaf = true;
  int row = 0;
  for (Accounts.first(); !Accounts.eof(); Accounts.next()) {
    const QString dm = CodeAt(Accounts);
    if (dm == code) {
      found = true;
      row = Accounts.recNo();
    } else if (dm.size() > code.size() && dm.startsWith(code)) {
      leaf = false;
    }
  }
  if (!found) return;
  Accounts.setRecNo(row);
  jetdb::Field mj = Accounts.fieldByName(QStringLiteral("mj"));
  if (!mj.isNull() && mj.asBoolean() == leaf) return;
  Accounts.edit();
  Accounts.fieldByName(QStringLiteral("mj")).setAsBoolean(leaf);
  Accounts.post();
}

void RefreshLeafFlags(jetdb::Dataset& Accounts, const QString& Prefix) {
  const QString prefix = Prefix.trimmed();
  QStringList codes;
  {
    AllRows all(Accounts);
    for (Accounts.first(); !Accounts.eof(); Accounts.next()) {
      const QString dm = CodeAt(Accounts);
      if (dm.startsWith(prefix)) codes << dm;
    }
  }
  for (const QString& c : codes) UpdateLeafFlag(Accounts, c);
}
