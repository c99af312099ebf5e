#include "books/ScPz2Rows.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "books/LedgerRows.h"
#include "foundation/AmountText.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"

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

// The columns of a listed line, as the line query gives them.
const char* const kLineColumns =
    "select id, [year], [month], [day], pzh, pzh2, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, jfSL, jfDJ, "
    "jfJE, dfSL, dfDJ, dfJE, zdRen, shRen";

// Codes found as the database compares them (letter case aside, in GBK
// order), so that a line's code meets the chart entry the line query joins.
class CodeIndex {
 public:
  void add(const QString& code, int at) { m_keys.push_back({code.toUtf8(), at}); }
  void sort() {
    std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return less(a.utf8, b.utf8); });
  }
  // The entry of code, or -1.
  int find(const QByteArray& code) const {
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), code,
                                     [](const Key& k, const QByteArray& c) { return less(k.utf8, c); });
    if (it == m_keys.end() || less(code, it->utf8)) return -1;
    return it->at;
  }

 private:
  struct Key {
    QByteArray utf8;
    int at;
  };
  static bool less(const QByteArray& a, const QByteArray& b) {
    return jetdb::compareJetText(a.constData(), int(a.size()), b.constData(), int(b.size())) < 0;
  }
  std::vector<Key> m_keys;
};

// What a line's account gives the list: whether the line is listed at all
// (its account is in the chart within the code range, and meets the name and
// category conditions), and the account's full name.
struct LineAccount {
  bool kept = false;
  QString name;
};

// Text found in a name as the database's like finds it: letters of the
// ASCII range without regard to case, every other character as it is.
QString likeFolded(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
  return out;
}

bool numeric(const QVariant& v, double* out) {
  if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int && v.typeId() != QMetaType::Double)
    return false;
  *out = v.toDouble();
  return true;
}

// The chart as the list needs it, read once per list: the accounts within
// the code range with their category, the leaves' full names (the names of
// every level whose account begins the code, joined by two blanks, as the
// chart's leaf list gives them) and the items' names.
class ListChart {
 public:
  // False after the database error was shown.
  bool read(const QString& dbName, const VoucherListConditions& c) {
    m_conditions = c;
    m_accountText = likeFolded(c.accountText);
    const QString itemText = likeFolded(c.itemText);
    std::unique_ptr<jetdb::Dataset> q;
    struct Account {
      QString dm, mc;
      double jc = 0;
      bool leveled = false, leaf = false;
    };
    std::vector<Account> chart;
    try {
      if (!OpenBoundQuery(q, dbName, QStringLiteral("select dm, mc, jc, mj, lb from kjkmGL"), {}))
        return false;
      for (q->first(); !q->eof(); q->next()) {
        const QVariant dm = q->field(0).value();
        if (dm.isNull()) continue;
        Account a;
        a.dm = dm.toString();
        a.mc = q->field(1).asString();
        a.leveled = numeric(q->field(2).value(), &a.jc);
        // A leaf flag is set when it is neither missing nor 0.
        const QVariant mj = q->field(3).value();
        double flag = 0;
        a.leaf = !mj.isNull() && (!numeric(mj, &flag) || flag != 0);
        const QByteArray code = a.dm.toUtf8();
        // The code range the line query reads: "0" to "z".
        if (jetdb::compareJetText(code.constData(), int(code.size()), "0", 1) >= 0 &&
            jetdb::compareJetText(code.constData(), int(code.size()), "z", 1) <= 0) {
          m_accounts.add(a.dm, int(m_categories.size()));
          m_categories.push_back(q->field(4).value());
        }
        chart.push_back(a);
      }
      if (!OpenBoundQuery(q, dbName, QStringLiteral("select id, mc from fzkmGL"), {})) return false;
      for (q->first(); !q->eof(); q->next()) {
        const QString mc = q->field(1).asString();
        const bool hit = itemText.isEmpty() || (!q->field(1).isNull() && likeFolded(mc).contains(itemText));
        m_items.insert(q->field(0).asInteger(), {mc.trimmed(), hit});
      }
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(dbName, 0));
      return false;
    }
    // Each level's codes by their length: a leaf takes the name of the
    // account of each level whose code begins its own. Where a chart breaking
    // its coding rule offers more than one, the longest code gives the name
    // and the line is still listed once (the chart's leaf list would name it
    // once for each).
    struct Level {
      QList<int> lengths;
      QHash<int, CodeIndex> byLength;
    };
    Level levels[8];
    for (int i = 0; i < int(chart.size()); ++i) {
      const Account& a = chart[size_t(i)];
      if (!a.leveled || a.jc < 1 || a.jc > 8 || a.jc != std::floor(a.jc)) continue;
      Level& l = levels[int(a.jc) - 1];
      const int length = int(a.dm.toUcs4().size());
      if (!l.byLength.contains(length)) l.lengths << length;
      l.byLength[length].add(a.dm, i);
    }
    for (Level& l : levels) {
      std::sort(l.lengths.begin(), l.lengths.end(), std::greater<int>());
      for (CodeIndex& index : l.byLength) index.sort();
    }
    for (const Account& a : chart) {
      if (!a.leaf) continue;
      QStringList parts;
      for (const Level& l : levels) {
        QString part;
        for (int length : l.lengths) {
          const int at = l.byLength.constFind(length)->find(a.dm.left(length).toUtf8());
          if (at >= 0) {
            part = chart[size_t(at)].mc;
            break;
          }
        }
        parts << part;
      }
      const QString full = parts.join(QStringLiteral("  "));
      m_names.add(a.dm, int(m_fullNames.size()));
      m_fullNames.push_back(
          {full.trimmed(), m_accountText.isEmpty() || likeFolded(full).contains(m_accountText)});
    }
    m_accounts.sort();
    m_names.sort();
    return true;
  }

  // The line's account by its code (each code looked up once).
  const LineAccount& account(const QVariant& code) {
    const QString text = code.isNull() ? QString() : code.toString();
    auto it = m_seen.find(text);
    if (it != m_seen.end()) return *it;
    LineAccount a;
    const QByteArray key = text.toUtf8();
    const int at = code.isNull() ? -1 : m_accounts.find(key);
    if (at >= 0) {
      const QVariant& lb = m_categories[size_t(at)];
      double category = 0;
      const bool known = numeric(lb, &category);
      a.kept =
          m_conditions.entries == 0 || (known && (m_conditions.entries == 1 ? category <= 6 : category > 6));
      const int named = m_names.find(key);
      if (named >= 0) a.name = m_fullNames[size_t(named)].name;
      if (named < 0 || !m_fullNames[size_t(named)].hit) a.kept = a.kept && m_accountText.isEmpty();
    }
    return *m_seen.insert(text, a);
  }

  // The name of the line's item (empty when there is none); hit when it
  // meets the item condition.
  QString item(const QVariant& id, bool* hit) const {
    *hit = false;
    qlonglong key = 0;
    if (id.isNull()) return {};
    if (id.typeId() == QMetaType::Double) {
      const double d = id.toDouble();
      if (d != std::floor(d)) return {};
      key = qlonglong(d);
    } else if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) {
      key = id.toLongLong();
    } else {
      return {};
    }
    const auto it = m_items.constFind(key);
    if (it == m_items.cend()) return {};
    *hit = it->hit;
    return it->name;
  }

 private:
  struct Named {
    QString name;
    bool hit = false;
  };
  VoucherListConditions m_conditions;
  QString m_accountText;
  CodeIndex m_accounts, m_names;
  std::vector<QVariant> m_categories;
  std::vector<Named> m_fullNames;
  QHash<qlonglong, Named> m_items;
  QHash<QString, LineAccount> m_seen;
};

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
      {filter.pzh1, "起止凭证号", "pPzh1", "pzh >= cdbl(pPzh1)", true},
      {filter.pzh2, "起止凭证号", "pPzh2", "pzh <= cdbl(pPzh2)", true},
  };
  for (const Number& n : numbers) {
    if (n.text.trimmed().isEmpty()) continue;
    QString v;
    if (!numberOf(QString::fromUtf8(n.caption), n.text, n.whole, &v)) return false;
    b.add(QLatin1String(n.name), QStringLiteral("Long"), QLatin1String(n.condition), v);
  }
  const Number amounts[] = {
      {filter.jf1, "起止借方金额", "pJf1", "jfje >= cdbl(pJf1)", false},
      {filter.jf2, "起止借方金额", "pJf2", "jfje <= cdbl(pJf2)", false},
      {filter.df1, "起止贷方金额", "pDf1", "dfje >= cdbl(pDf1)", false},
      {filter.df2, "起止贷方金额", "pDf2", "dfje <= cdbl(pDf2)", false},
  };
  for (const Number& n : amounts) {
    if (n.text.trimmed().isEmpty()) continue;
    QString v;
    if (!numberOf(QString::fromUtf8(n.caption), n.text, n.whole, &v)) return false;
    b.add(QLatin1String(n.name), QStringLiteral("Double"), QLatin1String(n.condition), v);
  }
  // Contained text, found as it is typed: no character of it is a wildcard.
  const QString zy = filter.zy.trimmed();
  if (!zy.isEmpty())
    b.add(QStringLiteral("pZy"), QStringLiteral("Text"), QStringLiteral("zy like pZy escape '\\'"),
          ContainsPattern(zy));
  out->accountText = filter.km.trimmed();
  out->itemText = filter.fz.trimmed();
  if (filter.government && (filter.entries == 1 || filter.entries == 2)) out->entries = filter.entries;
  return true;
}

VoucherListQuery VoucherListStatements(const VoucherListPeriod& period,
                                       const VoucherListConditions& conditions, const QString& pzOrder) {
  const QString order = pzOrder == QLatin1String("0")
                            ? QStringLiteral(" order by [year],[month],pzh,XhInPzh,id")
                            : QStringLiteral(" order by [year],[month],pzh,dfje,jfje,id");
  const QString head =
      QStringLiteral("PARAMETERS ") +
      (conditions.declarations + QStringList{QStringLiteral("pYear Short")}).join(QStringLiteral(", ")) +
      QStringLiteral("; ");
  VoucherListQuery out;
  out.conditions = conditions;
  for (int y = period.y1; y <= period.y2; ++y) {
    const int first = y == period.y1 ? period.m1 : 1;
    const int last = y == period.y2 ? period.m2 : 12;
    VoucherListStatement s;
    s.year = y;
    s.sql = head + QLatin1String(kLineColumns) + QStringLiteral(" from pzGL where ([year] = pYear) and ") +
            MonthCondition(first, last) + conditions.where + order;
    s.values = conditions.values;
    s.values << QString::number(y);
    out.statements << s;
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

bool ReadVoucherList(const QString& dbName, const VoucherListQuery& query, QList<QStringList>* rows) {
  rows->clear();
  ListChart chart;
  if (!chart.read(dbName, query.conditions)) return false;
  for (const VoucherListStatement& s : query.statements) {
    std::unique_ptr<jetdb::Dataset> q;
    if (!OpenBoundQuery(q, dbName, s.sql, s.values)) {
      rows->clear();
      return false;
    }
    try {
      const char* names[] = {"year", "month", "day",  "pzh",   "pzh2",  "fjs",  "zy",
                             "kjdm", "jfJE",  "dfJE", "zdRen", "shRen", "jfSL", "jfDJ",
                             "dfSL", "dfDJ",  "kjsx", "fzdm1", "fzsx"};
      QList<int> at;
      for (const char* n : names) at << q->fieldIndex(QLatin1String(n));
      for (q->first(); !q->eof(); q->next()) {
        const LineAccount& account = chart.account(q->field(at[7]).value());
        if (!account.kept) continue;
        bool itemHit = false;
        const QString item = chart.item(q->field(at[17]).value(), &itemHit);
        if (!query.conditions.itemText.isEmpty() && !itemHit) continue;
        QStringList r(kVoucherListColumns);
        r[VlRowNo] = QString::number(rows->size() + 1);
        const auto text = [&](int i) { return q->field(at[i]).asString().trimmed(); };
        for (int i = 0; i <= 7; ++i) r[VlYear + i] = text(i);
        r[VlKjkmMc] = account.name;
        r[VlFzMc] = item;
        r[VlJfJe] = figure(*q, at[8], 2);
        r[VlDfJe] = figure(*q, at[9], 2);
        r[VlZdRen] = text(10);
        r[VlShRen] = text(11);
        for (int i = 0; i < 4; ++i) r[VlJfSl + i] = figure(*q, at[12 + i], 4);
        r[VlKjsx] = text(16);
        r[VlFzdm1] = text(17);
        r[VlFzsx] = text(18);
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
