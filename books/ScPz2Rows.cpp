#include "books/ScPz2Rows.h"

#include "books/LedgerRows.h"
#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

// The field's number as a plain text for binding; a message naming the field
// and false for anything that is not one.
bool numberOf(const QString& caption, const QString& typed, bool whole, QString* out) {
  QString cleaned;
  QString plain;
  const bool ok = CleanAmountText(typed, &cleaned) && SqlNumberText(cleaned, plain) &&
                  (!whole || !plain.contains(QLatin1Char('.')));
  if (!ok) {
    ShowMessage(caption + QStringLiteral("为非法数值,请检查!"));
    return false;
  }
  *out = plain;
  return true;
}

struct Bound {
  VoucherListConditions* c;
  void add(const QString& name, const QString& type, const QString& condition, const QString& value) {
    c->declarations << name + QLatin1Char(' ') + type;
    c->where += QStringLiteral(" and (") + condition + QStringLiteral(")");
    c->values << value;
  }
};

QString figure(jetdb::Dataset& q, int field, int places) {
  const QString t = RoundedText(q.field(field).asFloat(), places);
  return t == QLatin1String("0") ? QString() : t;
}

}  // namespace

QString ContainsPattern(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

bool ParseVoucherListFilter(const VoucherListFilter& filter, VoucherListConditions* out) {
  *out = VoucherListConditions();
  Bound b{out};
  struct Number {
    const QString& text;
    const char* caption;
    const char* name;
    const char* condition;
    bool whole;
  };
  const Number numbers[] = {
      {filter.pzh1, "起止凭证号", "pPzh1", "pzh >= pPzh1", true},
      {filter.pzh2, "起止凭证号", "pPzh2", "pzh <= pPzh2", true},
  };
  for (const Number& n : numbers) {
    if (n.text.trimmed().isEmpty()) continue;
    QString v;
    if (!numberOf(QString::fromUtf8(n.caption), n.text, n.whole, &v)) return false;
    b.add(QLatin1String(n.name), QStringLiteral("Long"), QLatin1String(n.condition), v);
  }
  const Number amounts[] = {
      {filter.jf1, "起止借方金额", "pJf1", "jfje >= pJf1", false},
      {filter.jf2, "起止借方金额", "pJf2", "jfje <= pJf2", false},
      {filter.df1, "起止贷方金额", "pDf1", "dfje >= pDf1", false},
      {filter.df2, "起止贷方金额", "pDf2", "dfje <= pDf2", false},
  };
  for (const Number& n : amounts) {
    if (n.text.trimmed().isEmpty()) continue;
    QString v;
    if (!numberOf(QString::fromUtf8(n.caption), n.text, n.whole, &v)) return false;
    b.add(QLatin1String(n.name), QStringLiteral("Double"), QLatin1String(n.condition), v);
  }
  // Contained text, found as it is typed: no character of it is a wildcard.
  // The cheap figures come first, so the text is matched on fewer lines.
  struct Contained {
    const QString& text;
    const char* name;
    const char* field;
  };
  const Contained texts[] = {
      {filter.zy, "pZy", "zy"}, {filter.km, "pKm", "kjkmmc"}, {filter.fz, "pFz", "fzkmmc1"}};
  for (const Contained& t : texts) {
    const QString text = t.text.trimmed();
    if (text.isEmpty()) continue;
    b.add(QLatin1String(t.name), QStringLiteral("Text"),
          QLatin1String(t.field) + QStringLiteral(" like ") + QLatin1String(t.name) +
              QStringLiteral(" escape '\\'"),
          ContainsPattern(text));
  }
  if (filter.government && filter.entries == 1) out->where += QStringLiteral(" and (lb <= 6)");
  if (filter.government && filter.entries == 2) out->where += QStringLiteral(" and (lb > 6)");
  return true;
}

QList<VoucherListStatement> VoucherListStatements(const VoucherListPeriod& period,
                                                  const VoucherListConditions& conditions,
                                                  const QString& pzOrder) {
  const QString order = pzOrder == QLatin1String("0")
                            ? QStringLiteral(" order by year,month,pzh,XhInPzh,id")
                            : QStringLiteral(" order by year,month,pzh,dfje,jfje,id");
  const QString head = conditions.declarations.isEmpty()
                           ? QString()
                           : QStringLiteral("PARAMETERS ") +
                                 conditions.declarations.join(QStringLiteral(", ")) + QStringLiteral("; ");
  QList<VoucherListStatement> out;
  for (int y = period.y1; y <= period.y2; ++y) {
    const int first = y == period.y1 ? period.m1 : 1;
    const int last = y == period.y2 ? period.m2 : 12;
    VoucherListStatement s;
    s.year = y;
    s.sql = head + QStringLiteral("select * from A5 where ") + MonthCondition(first, last) +
            conditions.where + order;
    s.values = conditions.values;
    s.values << QStringLiteral("0") << QStringLiteral("z") << QString::number(y);
    out << s;
  }
  return out;
}

QStringList VoucherListTitles() {
  QStringList t(kVoucherListColumns);
  const char* titles[] = {"行号",         "年",       "月",       "日",           "凭证号",
                          "预算号",       "附件数",   "摘要",     "会计科目代码", "会计科目名称",
                          "辅助科目名称", "借方金额", "贷方金额", "制单人",       "审核人",
                          "借方数量",     "借方单价", "贷方数量", "贷方单价"};
  for (int c = 0; c < int(std::size(titles)); ++c) t[c] = QString::fromUtf8(titles[c]);
  return t;
}

bool OpenBoundQuery(std::unique_ptr<jetdb::Dataset>& q, const QString& dbName, const QString& sql,
                    const QStringList& values) {
  const QString name = DbFilePath(dbName, 0);
  SelectDbPassword(name);
  q = std::make_unique<jetdb::Dataset>();
  try {
    q->setConnectionString(DbConnectionString(name, DbPassword));
    q->setSql(sql);
    q->setParameterValues(values);
    q->open();
    return true;
  } catch (const jetdb::Error& e) {
    q.reset();
    ShowDbError(e.message(), name);
    return false;
  }
}

bool ReadVoucherList(const QString& dbName, const QList<VoucherListStatement>& statements,
                     QList<QStringList>* rows) {
  rows->clear();
  for (const VoucherListStatement& s : statements) {
    std::unique_ptr<jetdb::Dataset> q;
    if (!OpenBoundQuery(q, dbName, s.sql, s.values)) {
      rows->clear();
      return false;
    }
    try {
      const char* names[] = {"year", "month",  "day",     "pzh",  "pzh2", "fjs",   "zy",
                             "kjdm", "kjkmMc", "fzkmmc1", "jfJE", "dfJE", "zdRen", "shRen",
                             "jfSL", "jfDJ",   "dfSL",    "dfDJ", "kjsx", "fzdm1", "fzsx"};
      QList<int> at;
      for (const char* n : names) at << q->fieldIndex(QLatin1String(n));
      for (q->first(); !q->eof(); q->next()) {
        QStringList r(kVoucherListColumns);
        r[VlRowNo] = QString::number(rows->size() + 1);
        const auto text = [&](int i) { return q->field(at[i]).asString().trimmed(); };
        for (int i = 0; i <= 9; ++i) r[VlYear + i] = text(i);
        r[VlJfJe] = figure(*q, at[10], 2);
        r[VlDfJe] = figure(*q, at[11], 2);
        r[VlZdRen] = text(12);
        r[VlShRen] = text(13);
        for (int i = 0; i < 4; ++i) r[VlJfSl + i] = figure(*q, at[14 + i], 4);
        r[VlKjsx] = text(18);
        r[VlFzdm1] = text(19);
        r[VlFzsx] = text(20);
        *rows << r;
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(dbName, 0));
      rows->clear();
      return false;
    }
  }
  return true;
}

QString VoucherListExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                              const QString& m2) {
  return setName + QStringLiteral("_") + y1 + QStringLiteral("年") + m1 + QStringLiteral("月至") + y2 +
         QStringLiteral("年") + m2 + QStringLiteral("月_凭证.xlsx");
}
