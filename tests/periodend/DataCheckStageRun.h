#pragma once
// One data-check stage run by itself on a period-end set: the set's file
// opened as the run opens it, faults planted with plain SQL, the memo
// gathered line by line, and tables read as row texts to compare before and
// after.

#include <QStringList>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "periodend/DataCheck.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

class StageRun {
 public:
  explicit StageRun(const QString& dbName) {
    const QString path = DbFilePath(dbName);
    SelectDbPassword(path);
    run.db = jetdb::Connection::open(path, DbPassword);
    run.set.dbName = dbName;
    run.set.kjgs = QStringLiteral("433333");
    run.levels.build(run.set.kjgs);
    run.set.beginYear = 2026;
    run.set.beginMonth = 1;
    run.set.jzYear = 2026;
    run.set.jzMonth = 1;
    run.Y = 2026;
    run.M1 = 1;
    run.M2 = 12;
    run.memo = [this](const QString& line) { memo << line; };
  }

  // Runs each statement; false (with a warning naming it) at the first that fails.
  [[nodiscard]] bool plant(const QStringList& statements) {
    for (const QString& sql : statements) {
      try {
        run.db->execute(sql);
      } catch (const jetdb::Error& e) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.message()));
        return false;
      }
    }
    return true;
  }

  // The rows of a select as DataCheckRowText gives them.
  QStringList rows(const QString& sql) {
    QStringList out;
    jetdb::Dataset q;
    q.setConnection(run.db);
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) out << DataCheckRowText(q);
    return out;
  }

  // The tables the stages read, as rows, to show nothing changed.
  QStringList everything() {
    QStringList all;
    for (const char* t : {"kjkmGL", "fzkmGL", "yeGL", "pzGL"})
      all << rows(QStringLiteral("select * from ") + QString::fromLatin1(t) + QStringLiteral(" order by id"));
    return all;
  }

  QStringList stage(void (*s)(DataCheckRun&)) {
    memo.clear();
    s(run);
    return memo;
  }

  DataCheckRun run;
  QStringList memo;
};

// Memo lines written as one text: "|" separates the lines.
inline QStringList MemoLines(const QString& text) {
  return text.isEmpty() ? QStringList() : text.split(u'|');
}
