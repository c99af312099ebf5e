#include "analysis/SummaryRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/AnalysisRows.h"
#include "books/LedgerRows.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyUtils.h"
#include "platform/db/Dataset.h"

namespace {

const char* const kBandFields[6] = {"jfSL", "jfDJ", "jfJE", "dfSL", "dfDJ", "dfJE"};

int clampBand(int choice) { return std::clamp(choice, 0, 5); }

// A bound as typed: empty is 0; false for text that is no number.
bool boundValue(const QString& text, double* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *value = 0;
    return true;
  }
  bool ok = false;
  *value = t.toDouble(&ok);
  return ok && std::isfinite(*value);
}

const QString kBandRefusal = QStringLiteral("数值区间有误：应从小到大、中间不能为空！");

// Items 1 to 6 from the fixed list. The lines are grouped by codes first
// (key, in the lines' own columns); names are attached to those groups after
// (select and group, over the grouped rows g, which carry their item's name,
// and the accounts k or b), so a year's lines are never named one by one.
struct SummaryItemSql {
  const char* key;
  const char* select;  // the name part, when there is one, last
  const char* group;
};

SummaryItemSql itemSql(int item, bool level1) {
  switch (item) {
    case 1:
      return {"month", "g.month", "g.month"};
    case 2:
      return {"day", "g.day", "g.day"};
    case 3:
      return {"pzh", "g.pzh", "g.pzh"};
    case 4:
      return {"zy", "g.zy", "g.zy"};
    case 5:
      // The level-1 code as the line's code begins: the same text a
      // line-by-line roll-up gives.
      return level1 ? SummaryItemSql{"kjdm", "left(g.kjdm,len(b.dm)) as kjdm_1j,b.mc",
                                     "left(g.kjdm,len(b.dm)),b.mc"}
                    : SummaryItemSql{"kjdm", "g.kjdm as kjdm,k.mc", "g.kjdm,k.mc"};
    case 6:
      return {"fzdm1", "g.fzkmmc1", "g.fzkmmc1"};
  }
  return {"", "", ""};
}

// The figures of the grouped lines, summed again over their named groups.
const QString kLineSums =
    QStringLiteral("count(*) as n, sum(jfSL) as jsl, sum(jfJE) as jje, sum(dfSL) as dsl, sum(dfJE) as dje");
QString groupSums(bool countAlways) {
  return (countAlways ? QStringLiteral(" nz(sum(g.n),0) as 记录条数,")
                      : QStringLiteral(" sum(g.n) as 记录条数,")) +
         QStringLiteral(
             " sum(g.jsl) AS 借方数量,sum(g.jje) AS 借方金额,"
             "round(iif(借方数量<>0,借方金额/借方数量,0),2) as 借方平均单价, sum(g.dsl) AS "
             "贷方数量,sum(g.dje) AS "
             "贷方金额,round(iif(贷方数量<>0,贷方金额/贷方数量,0),2) as 贷方平均单价 ");
}

// The leaves' full names, as the set's own kjkmEndALL gives them (the names
// of a leaf's level-1 to level-8 accounts, those whose codes its code begins
// with, joined by two blanks and trimmed), but each level looked up by code
// instead of tried against every account of the level. It holds one name per
// leaf only while no leaf's code begins with two codes of one level.
QString leafNamesTable() {
  QStringList levels;
  for (int k = 1; k <= 8; ++k) levels << QStringLiteral("max(iif(b.jc=%1,b.mc,null))").arg(k);
  // Trimmed outside, as the set's query does: the name then compares as
  // that query's does (by character codes, not the text collation).
  return QStringLiteral("(select n.dm, trim(n.mc8) as mc from (select a.dm, ") +
         levels.join(QStringLiteral(" & '  ' & ")) +
         QStringLiteral(
             " as mc8 from kjkmGL as a, kjkmGL as b where a.mj=true and left(a.dm,len(b.dm))=b.dm "
             "group by a.dm) as n)");
}
const QString kLeafNamesJoin = QStringLiteral(" left join kjkmEndALL as k on ");

// The statement with the leaves' names looked up by code; the set's own
// query kept for a chart that needs it.
void lookUpLeafNames(ScTotalStatement* out) {
  out->nestedSql.clear();
  if (!out->sql.contains(kLeafNamesJoin)) return;
  out->nestedSql = out->sql;
  out->sql.replace(kLeafNamesJoin,
                   QStringLiteral(" left join ") + leafNamesTable() + QStringLiteral(" as k on "));
}

// A leaf whose code begins with two codes of one level (the set's own query
// then gives it a name for each).
const QString kNestedLevelCodes = QStringLiteral(
    "select top 1 a.dm from kjkmGL as a, kjkmGL as b where a.mj=true and b.jc between 1 and 8 and "
    "left(a.dm,len(b.dm))=b.dm group by a.dm, b.jc having count(*)>1");

// The period condition with the year and months bound. The months are
// tested on each line (month+0), not sought in the month index: the year's
// range of the index in the grouping's own order then serves the grouping,
// which otherwise sorts every line of the period.
const QString kPeriod = QStringLiteral(" (year=myYear) and ((month+0>=cint(pM1)) and (month+0<=cint(pM2)))");

// One select of the statement: the year's lines of the period (and of a
// band's condition) grouped by the codes of the ticked items, then named and
// grouped again by the items' own expressions. The account code is always a
// key: the level-1 roll-up keeps only lines under a level-1 account, and the
// leaf names are joined as each line's would be.
QString namedSelect(const QList<int>& items, bool level1, const QString& bandLabel, const QString& condition,
                    bool allLines) {
  QStringList keys, selects, groups;
  if (items.isEmpty()) selects << bandLabel;
  for (int item : items) {
    if (item > 6) {
      selects << bandLabel;
      continue;
    }
    const SummaryItemSql sql = itemSql(item, level1);
    const QString key = QLatin1String(sql.key);
    if (!keys.contains(key)) keys << key;
    selects << QLatin1String(sql.select) + QStringLiteral(" as ") + SummaryItemCaption(item, 0) + u',';
    groups << QLatin1String(sql.group);
  }
  if (!keys.contains(QLatin1String("kjdm"))) keys << QStringLiteral("kjdm");
  const QString keyList = keys.join(u',');
  const QString where =
      condition.isEmpty() ? QString(QStringLiteral(" where") + kPeriod)
                          : QString(QStringLiteral(" where ") + condition + QStringLiteral(" and") + kPeriod);
  QString from = QStringLiteral("(select ") + keyList + QStringLiteral(", ") + kLineSums +
                 QStringLiteral(" from pzGL") + where + QStringLiteral(" group by ") + keyList + u')';
  // The item names join the grouped lines inside, so that the accounts'
  // roll-up below stays a plain list of tables.
  if (items.contains(6)) {
    QStringList columns;
    for (const QString& k : keys) columns << QStringLiteral("l.") + k + QStringLiteral(" as ") + k;
    from = QStringLiteral("(select ") + columns.join(u',') +
           QStringLiteral(", l.n, l.jsl, l.jje, l.dsl, l.dje, f.mc as fzkmmc1 from ") + from +
           QStringLiteral(" as l left join fzkmGL as f on l.fzdm1=f.id)");
  }
  from += QStringLiteral(" as g");
  // The accounts' range, tested on the groups: each holds lines of one code.
  QString join = QStringLiteral(" where (g.kjdm>=myKjdm1) and (g.kjdm<=myKjdm2)");
  if (level1) {
    join += QStringLiteral(" and b.jc=1 and left(g.kjdm,len(b.dm))=b.dm");
    from += QStringLiteral(", kjkmGL as b");
  } else {
    from += kLeafNamesJoin + QStringLiteral("g.kjdm=k.dm");
  }
  return QStringLiteral(" select ") + selects.join(QString()) + groupSums(allLines) + u'\n' +
         QStringLiteral(" from ") + from + u'\n' + join + u'\n' +
         (groups.isEmpty() ? QString() : QStringLiteral(" group by ") + groups.join(u',')) + u'\n';
}

bool wholeNumber(const QString& text, int low, int high) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok && v >= low && v <= high;
}

int columnOf(const QStringList& columns, const QString& name) {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool isZeroText(const QString& t) { return t == QLatin1String("0") || t == QLatin1String("0.00"); }

// A figure as the data layer writes it (plain or exponent form); the grid
// reads thousands of them, so plain ASCII is parsed without QString's locale
// machinery.
double number(const QString& t) {
  char buf[64];
  int n = 0;
  for (QChar c : t) {
    if (c.isSpace() && n == 0) continue;
    if (c.unicode() >= 0x80 || n == int(sizeof buf)) return t.trimmed().toDouble();
    buf[n++] = char(c.unicode());
  }
  while (n > 0 && (buf[n - 1] == ' ' || buf[n - 1] == '\t')) --n;
  if (n == 0) return 0;
  double v = 0;
  const auto [end, ec] = std::from_chars(buf, buf + n, v);
  return ec == std::errc() && end == buf + n ? v : t.trimmed().toDouble();
}

}  // namespace

QStringList SummaryBandChoices() {
  return {QStringLiteral("借方数量"), QStringLiteral("借方单价"), QStringLiteral("借方金额"),
          QStringLiteral("贷方数量"), QStringLiteral("贷方单价"), QStringLiteral("贷方金额")};
}

QString SummaryBandField(int choice) { return QLatin1String(kBandFields[clampBand(choice)]); }

QString SummaryBandCaption(int choice) {
  return SummaryBandChoices()[clampBand(choice)] + QStringLiteral("区间");
}

QString SummaryItemCaption(int item, int bandChoice) {
  switch (item) {
    case 1:
      return QStringLiteral("月");
    case 2:
      return QStringLiteral("日");
    case 3:
      return QStringLiteral("凭证号");
    case 4:
      return QStringLiteral("摘要");
    case 5:
      return QStringLiteral("会计科目");
    case 6:
      return QStringLiteral("辅助科目");
    case 7:
      return SummaryBandCaption(bandChoice);
  }
  return {};
}

QString SummaryItemBoxCaption(int item, int bandChoice) { return SummaryItemCaption(item, bandChoice); }

void SummaryTickOrder(QList<int>* order, int item, bool ticked) {
  while (order->size() < SummaryItemCount) order->append(0);
  const int i = item - 1;
  if (i < 0 || i >= SummaryItemCount) return;
  if (ticked) {
    if ((*order)[i] > 0) return;
    (*order)[i] = *std::max_element(order->begin(), order->end()) + 1;
    return;
  }
  const int old = (*order)[i];
  if (old == 0) return;
  (*order)[i] = 0;
  for (int& o : *order)
    if (o > old) --o;
}

QList<int> SummaryTickedItems(const QList<int>& order) {
  QList<int> items;
  for (int place = 1; place <= SummaryItemCount; ++place)
    for (int i = 0; i < order.size(); ++i)
      if (order[i] == place) items << i + 1;
  return items;
}

int CheckSummaryChoice(const SummaryChoice& choice, QString* message) {
  const int ticked = int(choice.items.size());
  if (ticked == 0 && choice.cross) {
    *message = QStringLiteral("如果都没有勾选任何项目，就不能勾选[最后一个勾选项目作为列名]！");
    return 0;
  }
  if (ticked == 0) return 9;
  if (ticked > SummaryMaxItems) {
    *message =
        QStringLiteral("勾选项目不能超过 ") + QString::number(SummaryMaxItems) + QStringLiteral(" 个！");
    return 0;
  }
  if (choice.cross && ticked < 2) {
    *message = QStringLiteral("勾选了[最后一个勾选项目作为列名]，那么上述的勾选个数就不能少于2个！");
    return 0;
  }
  if (choice.items.contains(7)) {
    double v[4];
    for (int k = 0; k < 4; ++k) {
      if (!boundValue(choice.bounds[k], &v[k])) {
        *message = kBandRefusal;
        return 0;
      }
    }
    if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) {
      *message = QStringLiteral("勾选了数值项目，就必须输入数值区段！");
      return 0;
    }
    const double a = v[0], b = v[1], c = v[2], d = v[3];
    bool wrong =
        (d != 0 && !(a < b && b < c && c < d)) || (c != 0 && !(a < b && b < c)) || (b != 0 && !(a < b));
    // An empty bound before a given one would leave a band without its end.
    for (int k = 0; k < 3 && !wrong; ++k)
      if (choice.bounds[k].trimmed().isEmpty())
        for (int j = k + 1; j < 4; ++j)
          if (!choice.bounds[j].trimmed().isEmpty()) wrong = true;
    if (wrong) {
      *message = kBandRefusal;
      return 0;
    }
  }
  return 1;
}

bool BuildSummaryStatement(const SummaryChoice& choice, int kind, ScTotalStatement* out, QString* message) {
  const QString year = choice.year.trimmed(), m1 = choice.firstMonth.trimmed(),
                m2 = choice.lastMonth.trimmed();
  if (year.size() != 4 || !wholeNumber(year, 0, 9999)) {
    *message = QStringLiteral("年为非法数值,请检查!");
    return false;
  }
  if (!wholeNumber(m1, 1, 12)) {
    *message = QStringLiteral("起始月为非法数值,请检查!");
    return false;
  }
  if (!wholeNumber(m2, 1, 12)) {
    *message = QStringLiteral("终止月为非法数值,请检查!");
    return false;
  }
  out->values.clear();
  out->values.insert(QStringLiteral("mykjdm1"), QStringLiteral("0"));
  out->values.insert(QStringLiteral("mykjdm2"), QStringLiteral("z"));
  out->values.insert(QStringLiteral("myyear"), year);
  out->values.insert(QStringLiteral("pm1"), m1);
  out->values.insert(QStringLiteral("pm2"), m2);
  const QString span = year + QStringLiteral("年") + m1 + QStringLiteral("月～") + m2 + QStringLiteral("月");

  if (kind == 9) {
    out->sql =
        QStringLiteral(
            "PARAMETERS myKjdm1 Text ( 255 ), myKjdm2 Text ( 255 ), myYear Short, pM1 Short, pM2 Short; ") +
        namedSelect({}, choice.level1,
                    SqlQuoted(span + QStringLiteral("全部凭证")) + QStringLiteral(" as 统计项目,"), QString(),
                    true);
    lookUpLeafNames(out);
    return true;
  }

  const int band = clampBand(choice.bandChoice);
  const QString field = SummaryBandField(band), caption = SummaryBandCaption(band);
  QStringList orders;
  for (int item : choice.items) orders << SummaryItemCaption(item, band);
  const QString ordering = QStringLiteral(" order by ") + orders.join(u',');

  struct Band {
    QString label, condition;
  };
  QList<Band> bands;
  if (choice.items.contains(7)) {
    QString b[4];
    for (int k = 0; k < 4; ++k) {
      double v = 0;
      if (!boundValue(choice.bounds[k], &v)) {
        *message = kBandRefusal;
        return false;
      }
      b[k] = choice.bounds[k].trimmed();
      out->values.insert(QStringLiteral("pb") + QString::number(k + 1),
                         b[k].isEmpty() ? QStringLiteral("0") : b[k]);
    }
    auto zero = [&](int k) { return b[k].isEmpty() || b[k].toDouble() == 0; };
    auto above = [&](int k) -> QString {
      return QStringLiteral("(") + field + QStringLiteral(">cdbl(pB%1))").arg(k + 1);
    };
    auto upTo = [&](int k) -> QString {
      return QStringLiteral("(") + field + QStringLiteral("<=cdbl(pB%1))").arg(k + 1);
    };
    auto between = [&](int k) -> QString {
      return QStringLiteral("(") + above(k) + QStringLiteral(" and ") + upTo(k + 1) + u')';
    };
    bands << Band{QStringLiteral("1) 小于 ") + b[0], upTo(0)};
    int k = 1;
    for (; k < 4 && !zero(k); ++k)
      bands << Band{QString::number(k + 1) + QStringLiteral(") ") + b[k - 1] + QStringLiteral(" 至 ") + b[k],
                    between(k - 1)};
    bands << Band{QString::number(k + 1) + QStringLiteral(") 大于 ") + b[k - 1], above(k - 1)};
  } else {
    bands << Band{};
  }

  // The statement's own parameters, declared in the order they are bound.
  QStringList declared{QStringLiteral("myKjdm1 Text ( 255 )"), QStringLiteral("myKjdm2 Text ( 255 )"),
                       QStringLiteral("myYear Short"), QStringLiteral("pM1 Short"),
                       QStringLiteral("pM2 Short")};
  for (int k = 1; k <= 4; ++k)
    if (out->values.contains(QStringLiteral("pb") + QString::number(k)))
      declared << QStringLiteral("pB%1 Double").arg(k);
  // Bands are united under one ordering; a single select orders itself.
  const bool united = bands.size() > 1;
  QString sql = QStringLiteral("PARAMETERS ") + declared.join(QStringLiteral(", ")) + QStringLiteral("; ") +
                (united ? QStringLiteral("select * from ( \n") : QString());
  for (int i = 0; i < bands.size(); ++i) {
    const QString label = bands[i].label.isEmpty()
                              ? QString()
                              : SqlQuoted(bands[i].label) + QStringLiteral(" as ") + caption + u',';
    sql += namedSelect(choice.items, choice.level1, label, bands[i].condition, false);
    if (i + 1 < bands.size()) sql += QStringLiteral(" union all ");
    sql += u'\n';
  }
  sql += (united ? QStringLiteral(" ) as d") : QString()) + ordering;
  out->sql = sql;
  lookUpLeafNames(out);
  return true;
}

SummaryResult ReadSummary(jetdb::Dataset& rows) {
  SummaryResult r;
  const int n = rows.fieldCount();
  for (int c = 0; c < n; ++c) r.columns << rows.field(c).name();
  for (rows.first(); !rows.eof(); rows.next()) {
    QStringList texts;
    texts.reserve(n);
    for (int c = 0; c < n; ++c) texts << rows.field(c).asString();
    r.rows << texts;
  }
  return r;
}

bool OpenSummary(const QString& dbName, const ScTotalStatement& st, SummaryResult* out) {
  const QString name = DbFilePath(dbName, 0);
  SelectDbPassword(name);
  try {
    bool nested = false;
    if (!st.nestedSql.isEmpty()) {
      jetdb::Dataset check;
      check.setConnectionString(DbConnectionString(name, DbPassword));
      check.setSql(kNestedLevelCodes);
      check.open();
      nested = !check.isEmpty();
      check.close();
    }
    jetdb::Dataset q;
    q.setConnectionString(DbConnectionString(name, DbPassword));
    q.setSql(nested ? st.nestedSql : st.sql);
    QStringList values;
    for (const QString& p : q.parameterNames()) values << st.values.value(p.toLower());
    q.setParameterValues(values);
    q.open();
    *out = ReadSummary(q);
    q.close();
    return true;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    return false;
  }
}

int SummaryFirstValueCol(const QList<int>& items, bool cross) {
  const int ticked = int(items.size());
  const bool account = items.contains(5);
  if (!cross) return ticked + 1 + (account ? 1 : 0);
  return ticked + (account && items.last() != 5 ? 1 : 0);
}

QList<QStringList> SummaryPlainGrid(const SummaryResult& r) {
  QList<QStringList> g;
  QStringList head{QStringLiteral("行号")};
  for (const QString& c : r.columns)
    head << (c.compare(QLatin1String("kjdm"), Qt::CaseInsensitive) == 0 ||
                     c.compare(QLatin1String("kjdm_1j"), Qt::CaseInsensitive) == 0
                 ? QStringLiteral("科目代码")
                 : c);
  g << head;
  const int n = int(r.columns.size());
  Units count = 0, jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
  for (int i = 0; i < r.rows.size(); ++i) {
    const QStringList& row = r.rows[i];
    QStringList line{QString::number(i + 1)};
    for (const QString& t : row) line << (isZeroText(t) ? QString() : t);
    g << line;
    if (n >= 7) {
      count += Units(std::llround(number(row[n - 7])));
      jfsl += QuantityUnits(number(row[n - 6]));
      jfje += AmountUnits(number(row[n - 5]));
      dfsl += QuantityUnits(number(row[n - 3]));
      dfje += AmountUnits(number(row[n - 2]));
    }
  }
  // Quantities are totalled to 2 decimals, as the amounts are.
  auto q2 = [](Units q) { return Units(std::llround(double(q) / 100.0)); };
  auto price = [](Units cents, Units qty2) -> QString {
    return qty2 == 0 ? QStringLiteral("0") : RoundedText((double(cents) / 100.0) / (double(qty2) / 100.0), 2);
  };
  QStringList total(n + 1);
  total[0] = QString::number(r.rows.size() + 1);
  if (n >= 1) total[1] = QStringLiteral("合计");
  if (n >= 7) {
    total[n - 6] = QString::number(count);
    total[n - 5] = AmountUnitsText(q2(jfsl));
    total[n - 4] = AmountUnitsText(jfje);
    total[n - 3] = price(jfje, q2(jfsl));
    total[n - 2] = AmountUnitsText(q2(dfsl));
    total[n - 1] = AmountUnitsText(dfje);
    total[n] = price(dfje, q2(dfsl));
  }
  g << total;
  return g;
}

namespace {

// The column item's text of a row as a column value.
QString columnValue(const QString& text, int item, int numberWidth) {
  if (text.trimmed().isEmpty()) return QStringLiteral("（空）");
  if (item == 1 || item == 2) return text.trimmed().rightJustified(2, u' ');
  if (item == 3) return text.trimmed().rightJustified(numberWidth, u' ');
  return text;
}

int numberWidth(const SummaryResult& r, int col) {
  int w = 3;
  for (const QStringList& row : r.rows) w = std::max(w, int(row[col].trimmed().size()));
  return w;
}

// The column of an item's texts; the band's is the one ending in "区间".
int valueColumn(const SummaryResult& r, int item) {
  if (item != 7) return columnOf(r.columns, SummaryItemCaption(item, 0));
  for (int c = 0; c < r.columns.size(); ++c)
    if (r.columns[c].endsWith(QStringLiteral("区间"))) return c;
  return -1;
}

QString unitsOrEmpty(Units v, bool amount) {
  if (v == 0) return {};
  return amount ? AmountUnitsText(v) : QuantityUnitsText(v);
}

}  // namespace

QStringList SummaryColumnValues(const SummaryResult& r, const QList<int>& items) {
  if (items.isEmpty()) return {};
  const int item = items.last();
  const int col = valueColumn(r, item);
  if (col < 0) return {};
  const int width = item == 3 ? numberWidth(r, col) : 3;
  QStringList values;
  for (const QStringList& row : r.rows) {
    const QString v = columnValue(row[col], item, width);
    if (!values.contains(v)) values << v;
  }
  SortStrings(values);  // the system's sort, in its code page
  return values;
}

QList<QStringList> SummaryCrossGrid(const SummaryResult& r, const QList<int>& items,
                                    const QStringList& values) {
  const int first = SummaryFirstValueCol(items, true);
  const int keys = first - 1;
  const int groups = int(values.size()) + 1;
  const int cols = first + 6 * groups;
  const int item = items.last();
  const int valueCol = valueColumn(r, item);
  const int jfslCol = columnOf(r.columns, QStringLiteral("借方数量"));
  const int jfjeCol = columnOf(r.columns, QStringLiteral("借方金额"));
  const int dfslCol = columnOf(r.columns, QStringLiteral("贷方数量"));
  const int dfjeCol = columnOf(r.columns, QStringLiteral("贷方金额"));
  const int width = item == 3 && valueCol >= 0 ? numberWidth(r, valueCol) : 3;

  // The rows: each key combination once, in the summary's order.
  QList<QStringList> keyRows;
  QHash<QStringList, int> firstRowOf;  // a key's first data row
  for (const QStringList& row : r.rows) {
    const QStringList k = row.mid(0, keys);
    if (keyRows.isEmpty() || keyRows.last() != k) {
      if (!firstRowOf.contains(k)) firstRowOf.insert(k, int(keyRows.size()));
      keyRows << k;
    }
  }
  // Sums per row and group: cells 0, 2, 3 and 5 in units.
  struct Cells {
    Units v[6] = {0, 0, 0, 0, 0, 0};
  };
  QList<QList<Cells>> sums(keyRows.size(), QList<Cells>(groups));
  QHash<QString, int> groupOf;
  for (int s = 0; s < values.size(); ++s) groupOf.insert(values[s], s);
  for (const QStringList& row : r.rows) {
    if (valueCol < 0) break;
    const int s = groupOf.value(columnValue(row[valueCol], item, width), -1);
    if (s < 0) continue;
    const int at = firstRowOf.value(row.mid(0, keys), -1);
    if (at < 0) continue;
    Cells& c = sums[at][s];
    if (jfslCol >= 0) c.v[0] += QuantityUnits(number(row[jfslCol]));
    if (jfjeCol >= 0) c.v[2] += AmountUnits(number(row[jfjeCol]));
    if (dfslCol >= 0) c.v[3] += QuantityUnits(number(row[dfslCol]));
    if (dfjeCol >= 0) c.v[5] += AmountUnits(number(row[dfjeCol]));
  }
  // The 合计 group and the total row.
  QList<Cells> totals(groups);
  for (int i = 0; i < keyRows.size(); ++i) {
    Cells& rowTotal = sums[i][groups - 1];
    for (int s = 0; s < groups - 1; ++s)
      for (int k : {0, 2, 3, 5}) rowTotal.v[k] += sums[i][s].v[k];
    for (int s = 0; s < groups; ++s)
      for (int k : {0, 2, 3, 5}) totals[s].v[k] += sums[i][s].v[k];
  }

  QList<QStringList> g;
  const QStringList labels{QStringLiteral("借方数量"), QStringLiteral("借方单价"),
                           QStringLiteral("借方金额"), QStringLiteral("贷方数量"),
                           QStringLiteral("贷方单价"), QStringLiteral("贷方金额")};
  QStringList row0(cols), row1(cols), row2(cols);
  for (int c = 1; c < cols; ++c) row0[c] = QString::number(c);
  row1[0] = QStringLiteral("1");
  row2[0] = QStringLiteral("2");
  for (int c = 0; c < keys; ++c) {
    const QString name = r.columns.value(c);
    row1[c + 1] = name.compare(QLatin1String("kjdm"), Qt::CaseInsensitive) == 0 ||
                          name.compare(QLatin1String("kjdm_1j"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("科目代码")
                      : name;
  }
  const QString suffix = item == 1   ? QStringLiteral("月")
                         : item == 2 ? QStringLiteral("日")
                         : item == 3 ? QStringLiteral("号")
                                     : QString();
  for (int s = 0; s < groups; ++s) {
    const QString head = s < groups - 1 ? values[s] + suffix : QStringLiteral("合计");
    for (int k = 0; k < 6; ++k) {
      row1[first + 6 * s + k] = head;
      row2[first + 6 * s + k] = labels[k];
    }
  }
  g << row0 << row1 << row2;

  auto writeGroup = [&](QStringList& line, int s, const Cells& c, bool always) {
    const int at = first + 6 * s;
    for (int k : {0, 3}) line[at + k] = always ? QuantityUnitsText(c.v[k]) : unitsOrEmpty(c.v[k], false);
    for (int k : {2, 5}) line[at + k] = always ? AmountUnitsText(c.v[k]) : unitsOrEmpty(c.v[k], true);
    // Average prices, unrounded, only when not 0.
    for (int k : {0, 3}) {
      if (c.v[k] == 0) continue;
      const double p = (double(c.v[k + 2]) / 100.0) / (double(c.v[k]) / 10000.0);
      if (p != 0) line[at + k + 1] = QString::number(p, 'g', 15);
    }
  };
  for (int i = 0; i < keyRows.size(); ++i) {
    QStringList line(cols);
    line[0] = QString::number(i + 3);
    for (int c = 0; c < keys; ++c) line[c + 1] = keyRows[i].value(c);
    for (int s = 0; s < groups; ++s) writeGroup(line, s, sums[i][s], s == groups - 1);
    g << line;
  }
  QStringList last(cols);
  last[0] = QString::number(keyRows.size() + 3);
  last[1] = QStringLiteral("合计");
  for (int s = 0; s < groups; ++s) writeGroup(last, s, totals[s], true);
  g << last;
  return g;
}

QString SummaryExportName(const QString& setName) {
  return setName + QStringLiteral("_凭证万能汇总统计表.xlsx");
}
