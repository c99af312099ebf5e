#include "vouchers/PzModel.h"

#include "foundation/MyDBUtils.h"
#include "platform/db/Transaction.h"

namespace pzmodel {

int NextTemplateNumber(const QList<int>& used) {
  for (int n = 1; n <= MaxTemplates; ++n)
    if (!used.contains(n)) return n;
  return 0;
}

QString ListItemText(const Template& t) {
  return t.mc + QString::number(t.bh).rightJustified(100, QLatin1Char(' '));
}

int NumberOfListItem(const QString& item) { return item.right(5).trimmed().toInt(); }

QList<Template> FilterTemplates(const QList<Template>& all, const QString& text) {
  const QString key = text.trimmed();
  if (key.isEmpty()) return all;
  QList<Template> out;
  for (const Template& t : all)
    if (t.mc.contains(key, Qt::CaseInsensitive)) out.append(t);
  return out;
}

bool ReadTemplates(const QString& db, QList<Template>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db, QStringLiteral("select * from pzModelMcGL where (bh<=125) order by mc")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next())
      out->append({int(q->fieldByName(QStringLiteral("bh")).asInteger()),
                   q->fieldByName(QStringLiteral("mc")).asString()});
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

bool ReadTemplateLines(const QString& db, int bh, QList<pztools::StoredLine>* out) {
  out->clear();
  DbQuery q;
  if (!OpenQuery(q, db,
                 QStringLiteral("select * from pzModelDyGL where bh = ") + QString::number(bh) +
                     QStringLiteral(" order by id")))
    return false;
  try {
    for (q->first(); !q->eof(); q->next()) {
      out->append(pztools::ReadStoredLine(*q, pztools::LineFields::Template));
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), db);
    return false;
  }
  return true;
}

namespace {

QString Num(const QString& text) {
  QString out;
  return SqlNumberText(text.trimmed(), out) ? out : QStringLiteral("0");
}

}  // namespace

SaveResult SaveTemplate(const QString& db, const QString& name, const QList<pztools::StoredLine>& lines,
                        int* bh, QString* error) {
  const QString mc = name.trimmed();
  if (mc.isEmpty()) return SaveResult::EmptyName;
  try {
    DbConnection conn;
    if (!OpenDbConnection(conn, db)) return SaveResult::Failed;
    jetdb::Transaction tx(*conn);
    jetdb::Dataset used;
    used.setConnection(conn);
    used.setSql(QStringLiteral("select bh from pzModelMcGL where (bh<=125)"));
    used.open();
    QList<int> numbers;
    for (used.first(); !used.eof(); used.next())
      numbers.append(int(used.fieldByName(QStringLiteral("bh")).asInteger()));
    used.close();
    const int n = NextTemplateNumber(numbers);
    if (n == 0) return SaveResult::Full;
    const QString no = QString::number(n);
    conn->execute(QStringLiteral("INSERT INTO pzModelMcGL (bh, mc) VALUES (") + no + QStringLiteral(", ") +
                  SqlQuoted(mc.left(40)) + QStringLiteral(")"));
    for (const pztools::StoredLine& l : lines)
      conn->execute(
          QStringLiteral("INSERT INTO pzModelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, "
                         "dfDJ, dfJE) VALUES (") +
          no + QStringLiteral(", ") + SqlQuoted(l.zy) + QStringLiteral(", ") + SqlQuoted(l.kjdm) +
          QStringLiteral(", ") + Num(l.fzdm1) + QStringLiteral(", ") + SqlQuoted(l.qtxx1) +
          QStringLiteral(", ") + Num(l.jfSL) + QStringLiteral(", ") + Num(l.jfDJ) + QStringLiteral(", ") +
          Num(l.jfJE) + QStringLiteral(", ") + Num(l.dfSL) + QStringLiteral(", ") + Num(l.dfDJ) +
          QStringLiteral(", ") + Num(l.dfJE) + QStringLiteral(")"));
    tx.commit();
    if (bh) *bh = n;
    return SaveResult::Saved;
  } catch (const jetdb::Error& e) {
    if (error) *error = e.message();
    return SaveResult::Failed;
  }
}

bool DeleteTemplate(const QString& db, int bh) {
  const QString no = QString::number(bh);
  return ExecSqlBatch(db,
                      {QStringLiteral("DELETE * FROM pzModelDyGL WHERE bh = ") + no,
                       QStringLiteral("DELETE * FROM pzModelMcGL WHERE bh = ") + no},
                      {}, QStringLiteral("删除失败！"));
}

}  // namespace pzmodel
