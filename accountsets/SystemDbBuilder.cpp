#include "accountsets/SystemDbBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyPassword.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/os/AtomicFile.h"

QString ChartPinyinCodes(const QString& name) {
  if (MidChars(name, 1, 2) == QStringLiteral("银行"))
    return QStringLiteral("yh") + PinyinInitialsMid(name, 3, 4);
  return PinyinInitialsMid(name, 1, 30);
}

QString ChartWubiCodes(const QString& name) { return WubiCodesMid(name, 1, 30); }

namespace {

struct BuildError {
  int line;
  QString reason;
};

QString ReadText(const QString& path, int line) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw BuildError{line, QStringLiteral("cannot read ") + path};
  return QString::fromUtf8(f.readAll());
}

// A checked CSV value as an SQL literal: NULL, a number, or quoted text.
QString Literal(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("NULL");
  if (v.typeId() == QMetaType::QString) return SqlQuoted(v.toString());
  if (v.typeId() == QMetaType::Double) return SqlNumber(v.toDouble());
  return QString::number(v.toLongLong());
}

class Builder {
 public:
  Builder(jetdb::ConnectionPtr db, QString sourceDir, QString dataDir)
      : m_db(db), m_sourceDir(std::move(sourceDir)), m_dataDir(std::move(dataDir)) {}

  void run(const SourceStep& step) {
    switch (step.kind) {
      case SourceStep::Statement:
        statement(step);
        break;
      case SourceStep::Codes:
        codes(step, false);
        break;
      case SourceStep::ChartCodes:
        codes(step, true);
        break;
      case SourceStep::Hash:
        hash(step);
        break;
      case SourceStep::Csv:
        csv(step);
        break;
      case SourceStep::Queries:
        queries(step);
        break;
    }
  }

 private:
  const SourceTable& table(const QString& name, int line) const {
    const auto it = m_tables.constFind(name.toLower());
    if (it == m_tables.cend())
      throw BuildError{line, QStringLiteral("no table ") + name + QStringLiteral(" above")};
    return *it;
  }

  void execute(const QString& sql, int line) {
    try {
      m_db->execute(sql);
    } catch (const jetdb::Error& e) {
      throw BuildError{line, e.message()};
    }
  }

  void statement(const SourceStep& step) {
    execute(step.sql, step.line);
    SourceTable t;
    if (ParseCreateTable(step.sql, &t)) m_tables.insert(t.name.toLower(), t);
  }

  // Every row of a table, on the build's connection, to be edited in place.
  void forEachRow(const SourceTable& t, int line, const std::function<void(jetdb::Dataset&)>& visit) {
    try {
      jetdb::Dataset q;
      q.setConnection(m_db);
      q.setSql(QStringLiteral("SELECT * FROM ") + SqlName(t.name));
      q.open();
      for (q.first(); !q.eof(); q.next()) visit(q);
    } catch (const jetdb::Error& e) {
      throw BuildError{line, t.name + QStringLiteral(": ") + e.message()};
    }
  }

  // Fills the empty py and wb of every row from its mc.
  void codes(const SourceStep& step, bool chart) {
    const SourceTable& t = table(step.args[0], step.line);
    int count = 30;
    if (!chart) {
      bool ok = false;
      count = step.args[1].toInt(&ok);
      if (!ok || count < 1)
        throw BuildError{step.line, QStringLiteral("not a character count: ") + step.args[1]};
    }
    for (const char* c : {"mc", "py", "wb"})
      if (t.indexOf(QLatin1String(c)) < 0)
        throw BuildError{step.line, t.name + QStringLiteral(" has no column ") + QLatin1String(c)};
    forEachRow(t, step.line, [&](jetdb::Dataset& q) {
      const QString mc = q.fieldByName(QStringLiteral("mc")).asString();
      const bool fillPy = q.fieldByName(QStringLiteral("py")).asString().isEmpty();
      const bool fillWb = q.fieldByName(QStringLiteral("wb")).asString().isEmpty();
      if (!fillPy && !fillWb) return;
      q.edit();
      if (fillPy)
        q.fieldByName(QStringLiteral("py"))
            .setAsString(chart ? ChartPinyinCodes(mc) : PinyinInitialsMid(mc, 1, count));
      if (fillWb)
        q.fieldByName(QStringLiteral("wb"))
            .setAsString(chart ? ChartWubiCodes(mc) : WubiCodesMid(mc, 1, count));
      q.post();
    });
  }

  // Replaces each plain password with its hash, made as login checks it.
  void hash(const SourceStep& step) {
    const SourceTable& t = table(step.args[0], step.line);
    const QString column = step.args[1];
    if (t.indexOf(column) < 0)
      throw BuildError{step.line, t.name + QStringLiteral(" has no column ") + column};
    forEachRow(t, step.line, [&](jetdb::Dataset& q) {
      QString h;
      try {
        h = HashPassword(q.fieldByName(column).asString());
      } catch (const std::runtime_error&) {
        throw BuildError{step.line, QStringLiteral("the password hash failed")};
      }
      q.edit();
      q.fieldByName(column).setAsString(h);
      q.post();
    });
  }

  void csv(const SourceStep& step) {
    const SourceTable& t = table(step.args[0], step.line);
    const QString pattern = step.args[1];
    const QString nameColumn = step.args.size() > 2 ? step.args[2] : QString();
    if (!nameColumn.isEmpty() && t.indexOf(nameColumn) < 0)
      throw BuildError{step.line, t.name + QStringLiteral(" has no column ") + nameColumn};
    const QFileInfo where(QDir(m_dataDir).filePath(pattern));
    const QStringList files = QDir(where.path()).entryList({where.fileName()}, QDir::Files, QDir::Name);
    for (const QString& fileName : files) {
      const QString path = where.dir().filePath(fileName);
      QList<QStringList> rows;
      QString error;
      if (!ParseCsv(ReadText(path, step.line), &rows, &error))
        throw BuildError{step.line, path + QStringLiteral(": ") + error};
      if (rows.isEmpty()) continue;
      QList<int> columns;
      QStringList names;
      for (const QString& h : rows[0]) {
        const int c = t.indexOf(h.trimmed());
        if (c < 0)
          throw BuildError{step.line,
                           path + QStringLiteral(": ") + t.name + QStringLiteral(" has no column ") + h};
        columns << c;
        names << SqlName(t.columns[c].name);
      }
      QString fixed;
      if (!nameColumn.isEmpty()) {
        QVariant v;
        if (!CsvFieldValue(QFileInfo(fileName).completeBaseName(), t.columns[t.indexOf(nameColumn)], &v,
                           &error))
          throw BuildError{step.line, path + QStringLiteral(": ") + error};
        names << SqlName(t.columns[t.indexOf(nameColumn)].name);
        fixed = Literal(v);
      }
      for (int r = 1; r < rows.size(); ++r) {
        const QStringList& fields = rows[r];
        if (fields.size() != columns.size())
          throw BuildError{step.line, path + QStringLiteral(": row %1 has %2 fields, the header %3")
                                                 .arg(r + 1)
                                                 .arg(fields.size())
                                                 .arg(columns.size())};
        QStringList cols, values;
        for (int i = 0; i < fields.size(); ++i) {
          QVariant v;
          if (!CsvFieldValue(fields[i], t.columns[columns[i]], &v, &error))
            throw BuildError{step.line, path + QStringLiteral(": row %1: ").arg(r + 1) + error};
          if (v.isNull()) continue;  // the column keeps its default
          cols << names[i];
          values << Literal(v);
        }
        if (!fixed.isEmpty()) {
          cols << names.last();
          values << fixed;
        }
        if (cols.isEmpty()) continue;
        const QString sql = QStringLiteral("INSERT INTO ") + SqlName(t.name) + QStringLiteral(" (") +
                            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                            values.join(QStringLiteral(", ")) + QLatin1Char(')');
        try {
          m_db->execute(sql);
        } catch (const jetdb::Error& e) {
          throw BuildError{step.line, path + QStringLiteral(": row %1: ").arg(r + 1) + e.message()};
        }
      }
    }
  }

  void queries(const SourceStep& step) {
    const QString path = QDir(m_sourceDir).filePath(step.args[0]);
    QList<SavedQuerySource> list;
    QString error;
    if (!ParseQuerySource(ReadText(path, step.line), &list, &error))
      throw BuildError{step.line, path + QStringLiteral(": ") + error};
    for (const SavedQuerySource& q : list) {
      QString text = q.sql;
      if (!q.parameters.isEmpty()) {
        QStringList decls;
        for (const QueryParameter& p : q.parameters) decls << p.name + QLatin1Char(' ') + p.type;
        text =
            QStringLiteral("PARAMETERS ") + decls.join(QStringLiteral(", ")) + QStringLiteral(";\n") + text;
      }
      try {
        m_db->createQuery(q.name, text);
      } catch (const jetdb::Error& e) {
        throw BuildError{step.line, path + QStringLiteral(":%1: ").arg(q.line) + q.name +
                                        QStringLiteral(": ") + e.message()};
      }
    }
    // Every query must translate against the finished catalogue.
    for (const SavedQuerySource& q : list) {
      try {
        m_db->translateStatement(QStringLiteral("SELECT * FROM ") + q.name);
      } catch (const jetdb::Error& e) {
        throw BuildError{step.line, path + QStringLiteral(":%1: ").arg(q.line) + q.name +
                                        QStringLiteral(": ") + e.message()};
      }
    }
  }

  jetdb::ConnectionPtr m_db;
  QString m_sourceDir;
  QString m_dataDir;
  QHash<QString, SourceTable> m_tables;  // lower-case name
};

}  // namespace

bool BuildSystemDatabase(const QString& sourcePath, const QString& dataDir, const QString& targetPath,
                         const QString& password, QString* error) {
  const QString building = targetPath + QStringLiteral(".building");
  auto report = [&](int line, const QString& reason) {
    if (error)
      *error = sourcePath + (line > 0 ? QStringLiteral(":%1: ").arg(line) : QStringLiteral(": ")) + reason;
    return false;
  };
  QList<SourceStep> steps;
  try {
    QString parseError;
    if (!ParseSqlSource(ReadText(sourcePath, 0), &steps, &parseError)) return report(0, parseError);
  } catch (const BuildError& e) {
    return report(e.line, e.reason);
  }
  QFile::remove(building);
  bool ok = false;
  try {
    jetdb::Connection::create(building, password);
    auto db = jetdb::Connection::open(building, password);
    {
      jetdb::Transaction build(*db);
      Builder builder(db, QFileInfo(sourcePath).absolutePath(), dataDir);
      for (const SourceStep& step : steps) builder.run(step);
      build.commit();
    }
    db->close();
    if (!atomicfile::replace(building, targetPath))
      throw BuildError{0, QStringLiteral("cannot write ") + targetPath};
    ok = true;
  } catch (const BuildError& e) {
    report(e.line, e.reason);
  } catch (const jetdb::Error& e) {
    report(0, e.message());
  }
  if (!ok) QFile::remove(building);
  return ok;
}
