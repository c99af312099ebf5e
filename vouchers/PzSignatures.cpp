#include "vouchers/PzSignatures.h"

#include "foundation/MyDBUtils.h"

namespace pzsign {

QString NamesLine(const QString& supervisor, const QString& poster, const QString& reviewer,
                  const QString& preparer) {
  auto shown = [](const QString& name) { return name.trimmed().isEmpty() ? QStringLiteral("（无）") : name; };
  return shown(supervisor) + QStringLiteral("、") + shown(poster) + QStringLiteral("、") + shown(reviewer) +
         QStringLiteral("；　　当前操作员为：〖") + preparer + QStringLiteral("〗");
}

QString RangeUpdateSql(const QString& supervisor, const QString& poster, const QString& reviewer,
                       const QString& year, const QString& month, const QString& first, const QString& last) {
  QString y, m, p1, p2;
  if (!SqlNumberText(year.trimmed(), y) || !SqlNumberText(month.trimmed(), m) ||
      !SqlNumberText(first.trimmed(), p1) || !SqlNumberText(last.trimmed(), p2))
    return {};
  return QStringLiteral(" UPDATE pzGL SET [zgRen] = ") + SqlQuoted(supervisor) +
         QStringLiteral(", [jzRen] = ") + SqlQuoted(poster) + QStringLiteral(", [shRen] = ") +
         SqlQuoted(reviewer) + QStringLiteral(" WHERE  ([year] =") + y + QStringLiteral(") and ") +
         QStringLiteral(" ([month]=") + m + QStringLiteral(") and ") + QStringLiteral(" ([pzh] >=") + p1 +
         QStringLiteral(") and ") + QStringLiteral(" ([pzh] <=") + p2 + QStringLiteral(")");
}

bool RewriteRange(const QString& db, const QString& supervisor, const QString& poster,
                  const QString& reviewer, const QString& year, const QString& month, const QString& first,
                  const QString& last) {
  const QString sql = RangeUpdateSql(supervisor, poster, reviewer, year, month, first, last);
  if (sql.isEmpty()) return false;
  return ExecSqlBatch(db, {sql}, {}, {});
}

}  // namespace pzsign
