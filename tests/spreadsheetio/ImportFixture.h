#pragma once
// An installation with one account set made from system 51's seed chart
// (coding rule 433333) for the import tests, the import state set as the
// dialogs set it, and workbooks written from rows of texts as a user types
// them.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "platform/sheets/Workbook.h"
#include "spreadsheetio/MyToXls2.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace importtest {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

inline QStringList VoucherHeadings() {
  return {u("年"),           u("月"),       u("日"),           u("凭证号"),
          u("附件数"),       u("摘要"),     u("会计科目代码"), u("会计科目名称"),
          u("辅助科目名称"), u("借方数量"), u("借方单价"),     u("借方金额"),
          u("贷方数量"),     u("贷方单价"), u("贷方金额"),     u("制单人")};
}

// Rows typed into the first sheet from A1 (a cell starting with "'" stays
// text); saved as path.
inline bool WriteSheet(const QString& path, const QList<QStringList>& rows) {
  sheets::Workbook book(1);
  sheets::Worksheet* s = book.sheet(0);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty() && !s->setText(r + 1, c + 1, rows[r][c])) return false;
  return book.saveAs(path);
}

// As WriteSheet, except that a cell starting with "=" is a formula and one
// starting with "#" ("#N/A", "#VALUE!") holds that error value.
inline bool WriteSheetValues(const QString& path, const QList<QStringList>& rows) {
  sheets::Workbook book(1);
  sheets::Worksheet* s = book.sheet(0);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      const QString& t = rows[r][c];
      const bool ok = t.isEmpty()                      ? true
                      : t.startsWith(QLatin1Char('=')) ? s->setFormula(r + 1, c + 1, t)
                      : t.startsWith(QLatin1Char('#')) ? s->setValue(r + 1, c + 1, sheets::Value::error(t))
                                                       : s->setText(r + 1, c + 1, t);
      if (!ok) return false;
    }
  return book.saveAs(path);
}

// Rows of a select joined by "|", numbers as the dataset gives them.
inline QStringList Rows(const QString& db, const QString& sql) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, sql)) return {u("<query failed>")};
  for (q->first(); !q->eof(); q->next()) {
    QStringList cells;
    for (int i = 0; i < q->fieldCount(); ++i) cells << q->field(i).asString();
    out << cells.join(QLatin1Char('|'));
  }
  CloseQuery(q, true);
  return out;
}

inline int Count(const QString& db, const QString& table) {
  const QStringList r = Rows(db, QStringLiteral("select count(*) from ") + table);
  return r.isEmpty() ? -1 : r.first().toInt();
}

class ImportFixture {
 public:
  explicit ImportFixture(int beginMonth = 1) {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid()) return;
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    db = MakeSeedSet(u("导入账套"), QStringLiteral("433333"), beginMonth);
    if (db.isEmpty()) return;
    const QString path = DbFilePath(db);
    m_pristine = path + QStringLiteral(".pristine");
    if (!QFile::copy(path, m_pristine)) return;
    m_valid = true;
  }
  bool isValid() const { return m_valid; }
  // The set as made, the import state as the dialogs set it, every right.
  bool restore(int beginMonth = 1) {
    jetdb::Connection::closeIdle();
    m_install->useAsDataRoot();
    const QString path = DbFilePath(db);
    QFile::remove(path);
    if (!QFile::copy(m_pristine, path)) return false;
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetImportCodeRule(QStringLiteral("433333"));
    ImportBeginYear = 2026;
    ImportBeginMonth = beginMonth;
    ImportBookYear = 2026;
    ImportBookMonth = 1;
    ImportYear = 2026;
    ImportMonthFrom = 1;
    ImportMonthTo = 12;
    OperatorName = u("王会计");
    OperatorRights.clear();
    return true;
  }
  QString file(const QString& name) const { return m_install->path(name); }
  QString dir() const { return m_install->dir(); }

  QString db;

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_pristine;
  bool m_valid = false;
};

}  // namespace importtest
