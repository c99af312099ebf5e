#include "shell/AddFzkmSave.h"

#include "foundation/MyDBUtils.h"
#include "foundation/MyHzUtils.h"
#include "foundation/MyKmUtils.h"

bool FzkmClassHasUnit(int cls) { return cls == 3 || cls == 13; }

bool FzkmClassHasCurrency(int cls) { return cls == 1 || cls == 5 || cls == 6 || cls == 7; }

QString FzkmItemsSql(int cls) {
  return QStringLiteral("select * from fzkmGL where (bh=%1) order by mc").arg(cls);
}

QString FzkmListFilter(const QString& typed) {
  const QString t = typed.trimmed().toLower();
  if (t.isEmpty()) return {};
  const QString pattern = SqlQuoted(u'%' + LikeLiteral(t) + u'%');
  return QStringLiteral(" (mc like ") + pattern + QStringLiteral(") or (py like ") + pattern +
         QStringLiteral(") or (wb like ") + pattern + QStringLiteral(")");
}

FzkmProblem CheckFzkmItem(const QString& dbName, const FzkmItem& item) {
  const QString name = item.name.trimmed();
  if (name.isEmpty()) return FzkmProblem::NoName;
  QString sql = QStringLiteral("select id from fzkmGL where (bh=%1) and (mc=").arg(item.cls) +
                SqlQuoted(name) + QStringLiteral(")");
  if (item.id > 0) sql += QStringLiteral(" and (id<>%1)").arg(item.id);
  DbQuery same;
  if (!OpenQuery(same, dbName, sql, false, {}, {}, {}, {}, true)) return FzkmProblem::ReadFailed;
  const bool taken = !same->isEmpty();
  CloseQuery(same, true);
  if (taken) return FzkmProblem::NameTaken;
  if (FzkmClassHasCurrency(item.cls) && item.foreign && item.currency.trimmed().isEmpty())
    return FzkmProblem::NoCurrency;
  return FzkmProblem::None;
}

QString FzkmProblemMessage(FzkmProblem problem, const FzkmItem& item) {
  switch (problem) {
    case FzkmProblem::NoName:
      return QStringLiteral("[名称]不能为空，请输入！");
    case FzkmProblem::NameTaken:
      return item.name.trimmed() + QStringLiteral(" 该名称已经存在，不能再增加同名的！");
    case FzkmProblem::NoCurrency:
      return QStringLiteral("你对[是否外币]选择了[是]，就必须填写[外币名称]");
    case FzkmProblem::None:
    case FzkmProblem::ReadFailed:
      break;
  }
  return {};
}

QString FzkmSaveSql(const FzkmItem& item) {
  const QString name = item.name.trimmed();
  QStringList columns{QStringLiteral("bh"), QStringLiteral("mc"), QStringLiteral("py"), QStringLiteral("wb"),
                      QStringLiteral("bz")};
  QStringList values{QString::number(item.cls), SqlQuoted(name), SqlQuoted(PinyinInitialsMid(name, 1, 40)),
                     SqlQuoted(WubiCodesMid(name, 1, 40)), SqlQuoted(item.remark)};
  if (FzkmClassHasUnit(item.cls)) {
    columns << QStringLiteral("dwmc");
    values << SqlQuoted(item.unit);
  }
  if (FzkmClassHasCurrency(item.cls)) {
    columns << QStringLiteral("sx") << QStringLiteral("wbmc");
    values << (item.foreign ? QStringLiteral("1") : QStringLiteral("0"))
           << SqlQuoted(item.foreign ? item.currency.trimmed() : QString());
  }
  if (item.id <= 0)
    return QStringLiteral("insert into fzkmGL (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
  QStringList sets;
  for (int i = 0; i < columns.size(); ++i) sets << columns.at(i) + QStringLiteral("=") + values.at(i);
  return QStringLiteral("update fzkmGL set ") + sets.join(QStringLiteral(", ")) +
         QStringLiteral(" where id=%1").arg(item.id);
}

bool SaveFzkmItem(const QString& dbName, const FzkmItem& item) { return ExecSql(dbName, FzkmSaveSql(item)); }
