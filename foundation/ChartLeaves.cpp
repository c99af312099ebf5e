#include "foundation/ChartLeaves.h"

#include "platform/db/Dataset.h"

namespace {
QString Key(const QString& code) { return code.trimmed().toUpper(); }
}  // namespace

ChartLeaves::ChartLeaves(const jetdb::ConnectionPtr& db) {
  jetdb::Dataset q;
  q.setConnection(db);
  q.setSql(QStringLiteral("select dm,mc,mj from kjkmGL"));
  q.open();
  for (q.first(); !q.eof(); q.next())
    add(q.fieldByName(QStringLiteral("dm")).asString(), q.fieldByName(QStringLiteral("mc")).asString(),
        q.fieldByName(QStringLiteral("mj")).asBoolean());
}

void ChartLeaves::add(const QString& code, const QString& name, bool leaf) {
  const QString key = Key(code);
  if (key.isEmpty() || m_accounts.contains(key)) return;
  m_accounts.insert(key, Entry{name.trimmed(), leaf});
}

ChartLeaves::Fit ChartLeaves::fit(const QString& code) const {
  const auto it = m_accounts.constFind(Key(code));
  if (it == m_accounts.constEnd()) return Fit::Missing;
  return it->leaf ? Fit::Leaf : Fit::NotLeaf;
}

QString ChartLeaves::name(const QString& code) const { return m_accounts.value(Key(code)).name; }

QString ChartLeaves::fault(const QString& code) const {
  const QString c = code.trimmed();
  switch (fit(c)) {
    case Fit::Leaf:
      return {};
    case Fit::NotLeaf:
      return QStringLiteral("科目 ") + c + QStringLiteral(" 不是末级科目");
    case Fit::Missing:
      break;
  }
  return QStringLiteral("科目 ") + (c.isEmpty() ? QStringLiteral("(空)") : c) +
         QStringLiteral(" 在会计科目中不存在");
}
