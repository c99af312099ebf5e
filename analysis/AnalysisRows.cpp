#include "analysis/AnalysisRows.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <cmath>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyUtils.h"
#include "foundation/widgets/MyToXls.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetTranslator.h"
#include "platform/db/JetValue.h"
#include "platform/db/SqliteStatement.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/Worksheet.h"

// ---------------------------------------------------------------- figures

Units AmountUnits(double value) { return std::isfinite(value) ? Units(std::llround(value * 100)) : 0; }
Units QuantityUnits(double value) { return std::isfinite(value) ? Units(std::llround(value * 10000)) : 0; }

namespace {

QString unitsText(Units v, int places) {
  const bool negative = v < 0;
  const quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
  quint64 scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  QString text = QString::number(a / scale);
  QString fraction = QString::number(a % scale).rightJustified(places, QLatin1Char('0'));
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  if (!fraction.isEmpty()) text += QLatin1Char('.') + fraction;
  return negative && a != 0 ? QLatin1Char('-') + text : text;
}

}  // namespace

QString AmountUnitsText(Units cents) { return unitsText(cents, 2); }
QString QuantityUnitsText(Units units) { return unitsText(units, 4); }

QString PriceText(Units cents, Units quantity, int places) {
  if (quantity == 0) return QStringLiteral("0");
  return RoundedText((double(cents) / 100.0) / (double(quantity) / 10000.0), places);
}

QList<BalanceRow> ReadBalanceRows(jetdb::Dataset& rows) {
  enum Col {
    Kjdm,
    Fzdm1,
    Kjfx,
    Kjsx,
    Kjkmmc,
    Fzkmmc,
    Fzkmbh,
    NcSL,
    NcJE,
    SL,
    JE,
    JfslYJ,
    JfjeYJ,
    DfslYJ,
    DfjeYJ,
    JfslLJ,
    JfjeLJ,
    DfslLJ,
    DfjeLJ,
    SlYE,
    JeYE,
    Cols
  };
  static const char* const names[Cols] = {
      "kjdm",   "fzdm1",  "kjfx",   "kjsx",   "kjkmmc", "fzkmmc", "fzkmbh", "ncSL",   "ncJE", "SL",  "JE",
      "jfslYJ", "jfjeYJ", "dfslYJ", "dfjeYJ", "jfslLJ", "jfjeLJ", "dfslLJ", "dfjeLJ", "slYE", "jeYE"};
  int at[Cols];
  for (int c = 0; c < Cols; ++c) at[c] = rows.fieldIndex(QLatin1String(names[c]));
  auto text = [&](int c) {
    if (at[c] < 0) return QString();
    const jetdb::Field f = rows.field(at[c]);
    return f.isNull() ? QString() : f.asString();
  };
  auto number = [&](int c) {
    if (at[c] < 0) return 0.0;
    const jetdb::Field f = rows.field(at[c]);
    return f.isNull() ? 0.0 : f.asFloat();
  };
  QList<BalanceRow> out;
  out.reserve(rows.recordCount());
  for (rows.first(); !rows.eof(); rows.next()) {
    BalanceRow r;
    r.kjdm = text(Kjdm).trimmed();
    r.fzdm1 = text(Fzdm1).trimmed();
    if (r.fzdm1.isEmpty()) r.fzdm1 = QStringLiteral("0");
    // No side (a stored NULL, or an account not in the chart) is -1; its
    // balance comes credit-side.
    r.kjfx = at[Kjfx] < 0 || rows.field(at[Kjfx]).isNull() ? -1 : int(number(Kjfx));
    r.kjsx = int(number(Kjsx));
    r.kjkmmc = text(Kjkmmc);
    r.fzkmmc = text(Fzkmmc);
    r.fzkmbh = int(number(Fzkmbh));
    r.ncSL = QuantityUnits(number(NcSL));
    r.ncJE = AmountUnits(number(NcJE));
    r.SL = QuantityUnits(number(SL));
    r.JE = AmountUnits(number(JE));
    r.jfslYJ = QuantityUnits(number(JfslYJ));
    r.jfjeYJ = AmountUnits(number(JfjeYJ));
    r.dfslYJ = QuantityUnits(number(DfslYJ));
    r.dfjeYJ = AmountUnits(number(DfjeYJ));
    r.jfslLJ = QuantityUnits(number(JfslLJ));
    r.jfjeLJ = AmountUnits(number(JfjeLJ));
    r.dfslLJ = QuantityUnits(number(DfslLJ));
    r.dfjeLJ = AmountUnits(number(DfjeLJ));
    r.slYE = QuantityUnits(number(SlYE));
    r.jeYE = AmountUnits(number(JeYE));
    out << r;
  }
  return out;
}

QString CrossSetText(const LedgerSet& set) {
  return set.name + QStringLiteral("(启用年月:") + set.beginYear + QStringLiteral(".") + set.beginMonth +
         QStringLiteral(";") + QStringLiteral(" 记账年月:") + set.jzYear + QStringLiteral(".") + set.jzMonth +
         QStringLiteral(")");
}

// ---------------------------------------------------------------- cross table

namespace {

struct FigurePair {
  Units amount = 0, quantity = 0;
};

FigurePair figureOf(const BalanceRow& r, int figure) {
  switch (CrossFigure(figure)) {
    case CrossFigure::YearOpening:
      return {r.ncJE, r.ncSL};
    case CrossFigure::MonthEnd:
      return {r.jeYE, r.slYE};
    case CrossFigure::MonthDebit:
      return {r.jfjeYJ, r.jfslYJ};
    case CrossFigure::MonthCredit:
      return {r.dfjeYJ, r.dfslYJ};
    case CrossFigure::YearDebit:
      return {r.jfjeLJ, r.jfslLJ};
    case CrossFigure::YearCredit:
      return {r.dfjeLJ, r.dfslLJ};
  }
  return {};
}

// A quantity as the cross table shows it: rounded to 2 decimals.
QString quantity2Text(Units q) { return RoundedText(double(q) / 10000.0, 2); }

}  // namespace

QString CrossFigureCaption(int figure) {
  static const char* const captions[6] = {"年初余额", "月末余额", "借方月计",
                                          "贷方月计", "借方累计", "贷方累计"};
  return figure >= 0 && figure < 6 ? QString::fromUtf8(captions[figure]) : QString();
}

QString CrossFigureMenuText(int figure) {
  static const char* const items[6] = {"将本组切换为：年初余额数据",     "将本组切换为：月末余额数据",
                                       "将本组切换为：本月借方月计数据", "将本组切换为：本月贷方月计数据",
                                       "将本组切换为：本月借方累计数据", "将本组切换为：本月贷方累计数据"};
  return figure >= 0 && figure < 6 ? QString::fromUtf8(items[figure]) : QString();
}

QStringList CrossClassCaptions() {
  return {QStringLiteral("户头"), QStringLiteral("实物"), QStringLiteral("项目"),
          QStringLiteral("部门"), QStringLiteral("单位"), QStringLiteral("摊销或预提")};
}

bool InCrossClass(int classIndex, int bh) {
  switch (classIndex) {
    case 0:
      return bh == 1 || bh == 2;
    case 1:
      return bh == 3 || bh == 4;
    case 2:
      return bh == 5;
    case 3:
      return bh == 6;
    case 4:
      return bh == 7;
    case 5:
      return bh == 9;
  }
  return false;
}

CrossTable BuildCrossTable(const QList<BalanceRow>& all, int classIndex) {
  CrossTable t;
  if (all.isEmpty()) {
    t.state = 1;
    return t;
  }
  for (const BalanceRow& r : all)
    if (InCrossClass(classIndex, r.fzkmbh)) t.rows << r;
  if (t.rows.isEmpty()) {
    t.state = 2;
    return t;
  }
  // The query's order: account code, then item name.
  std::stable_sort(t.rows.begin(), t.rows.end(), [](const BalanceRow& a, const BalanceRow& b) {
    if (a.kjdm != b.kjdm) return a.kjdm < b.kjdm;
    return a.fzkmmc < b.fzkmmc;
  });
  t.state = 4;  // every row of a class carries an item
  QSet<QString> accountsSeen, itemsSeen;
  for (const BalanceRow& r : t.rows) {
    if (!accountsSeen.contains(r.kjkmmc.toLower())) {
      accountsSeen.insert(r.kjkmmc.toLower());
      t.accounts << r.kjkmmc;
    }
    if (!itemsSeen.contains(r.fzkmmc.toLower())) {
      itemsSeen.insert(r.fzkmmc.toLower());
      t.items << r.fzkmmc;
    }
  }
  // The system's sort: byte-wise in its code page (饼干 before 毛巾).
  SortStrings(t.items);
  return t;
}

QList<QStringList> CrossGridTexts(const CrossTable& t, int figure, bool itemsAsColumns, bool amountOnly) {
  const QStringList& cols = itemsAsColumns ? t.items : t.accounts;
  const QStringList& rowNames = itemsAsColumns ? t.accounts : t.items;
  const int nCols = 3 * int(cols.size()) + 2, nRows = int(rowNames.size()) + 3;
  QList<QStringList> g(nRows, QStringList(nCols));
  for (int c = 1; c < nCols; ++c) g[0][c] = QString::number(c);
  for (int r = 1; r < nRows; ++r) g[r][0] = QString::number(r);
  const QString label = CrossFigureCaption(figure) + QStringLiteral("金额");
  for (int k = 0; k < cols.size(); ++k) {
    g[1][3 * k + 3] = cols[k];
    if (amountOnly) g[1][3 * k + 4] = cols[k];
    g[2][3 * k + 2] = QStringLiteral("数量");
    g[2][3 * k + 3] = QStringLiteral("单价");
    g[2][3 * k + 4] = label;
  }
  for (int i = 0; i < rowNames.size(); ++i) g[i + 3][1] = rowNames[i];
  QHash<QString, int> accountAt, itemAt;
  for (int i = 0; i < t.accounts.size(); ++i) accountAt.insert(t.accounts[i], i);
  for (int i = 0; i < t.items.size(); ++i) itemAt.insert(t.items[i], i);
  for (const BalanceRow& r : t.rows) {
    // Only names that match a listed form byte for byte are filled.
    const auto a = accountAt.constFind(r.kjkmmc);
    const auto i = itemAt.constFind(r.fzkmmc);
    if (a == accountAt.constEnd() || i == itemAt.constEnd()) continue;
    const int row = (itemsAsColumns ? *a : *i) + 3;
    const int col = 3 * (itemsAsColumns ? *i : *a) + 2;
    const FigurePair f = figureOf(r, figure);
    const bool priced = f.amount != 0 && f.quantity != 0;
    g[row][col] = f.quantity != 0 ? quantity2Text(f.quantity) : QString();
    g[row][col + 1] = priced ? PriceText(f.amount, f.quantity, 2) : QString();
    g[row][col + 2] = f.amount != 0 ? AmountUnitsText(f.amount) : QString();
  }
  return g;
}

int CrossAmountColumn(int col) {
  if (col % 3 == 0) return col + 1;
  if (col % 3 == 2) return col + 2;
  return col;
}

QString CrossGroupName(const QList<QStringList>& grid, int col) {
  if (grid.size() < 2) return {};
  const int a = CrossAmountColumn(col);
  const QString name = grid[1].value(a);
  return name.isEmpty() ? grid[1].value(a - 1) : name;
}

void SwitchCrossGroup(const CrossTable& t, QList<QStringList>* grid, int col, int figure,
                      bool itemsAsColumns) {
  if (grid->size() < 3 || col < 2) return;
  const int a = CrossAmountColumn(col);
  if (a >= (*grid)[2].size()) return;
  (*grid)[2][a] = CrossFigureCaption(figure) + QStringLiteral("金额");
  const QString group = CrossGroupName(*grid, col);
  const QStringList& rowNames = itemsAsColumns ? t.accounts : t.items;
  for (int i = 0; i < rowNames.size(); ++i) {
    for (const BalanceRow& r : t.rows) {
      const bool pair = itemsAsColumns ? (r.kjkmmc == rowNames[i] && r.fzkmmc == group)
                                       : (r.kjkmmc == group && r.fzkmmc == rowNames[i]);
      if (!pair) continue;
      const FigurePair f = figureOf(r, figure);
      QStringList& row = (*grid)[i + 3];
      row[a - 2] = quantity2Text(f.quantity);
      row[a - 1] =
          f.amount != 0 && f.quantity != 0 ? PriceText(f.amount, f.quantity, 2) : QStringLiteral("0");
      row[a] = AmountUnitsText(f.amount);
    }
  }
}

const BalanceRow* FindCrossPair(const CrossTable& t, const QString& account, const QString& item) {
  for (const BalanceRow& r : t.rows)
    if (r.kjkmmc == account && r.fzkmmc == item) return &r;
  return nullptr;
}

bool WriteCrossSheet(sheets::Worksheet* ws, const QList<QStringList>& grid, bool amountOnly,
                     const QString& setName, const QString& year, const QString& month) {
  if (!ws || grid.size() < 3) return false;
  using sheets::CellRange;
  using sheets::HAlign;
  const int cols = int(grid[0].size());
  const int last = cols;  // grid column c goes to sheet column c + 1
  const int n = int(grid.size()) + 2;
  ws->setColumnWidth(1, 1.5);
  ws->setColumnWidth(2, 30);
  if (last >= 3) ws->setColumnWidth(3, last, 11.5);
  if (amountOnly)
    for (int c = 3; c < last; ++c)
      if (c % 3 == 0 || c % 3 == 1) ws->setColumnWidth(c, 0);
  ws->setRowHeight(1, n, 20.15);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 8);
  const CellRange all(1, 1, n, last);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, HAlign::Center);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  const sheets::BorderLine thin{sheets::LineStyle::Thin, {}};
  ws->setBorder(CellRange(4, 2, n, last),
                sheets::BorderLeft | sheets::BorderRight | sheets::BorderTop | sheets::BorderBottom, thin);
  if (last >= 3) {
    ws->setHorizontalAlignment(CellRange(6, 3, n, last), HAlign::Right);
    ws->setNumberFormat(CellRange(6, 3, n, last), QStringLiteral("#,##0.00"));
  }
  ws->setWrapText(CellRange(6, 2, n, 2), true);
  bool ok = true;
  // Row 4: each group's name across its three cells.
  for (int k = 0; 3 * k + 4 < cols && ok; ++k) {
    const int priceCol = 3 * k + 3;
    QString name = grid[1].value(priceCol);
    if (name.isEmpty()) name = grid[1].value(priceCol + 1);
    ok = ws->setValue(4, priceCol, sheets::Value::text(name)) &&
         ws->merge(CellRange(4, priceCol, 4, priceCol + 2));
  }
  // Row 5: the labels; rows 6 on: the names and figures.
  for (int c = 1; c < cols && ok; ++c)
    if (!grid[2][c].isEmpty()) ok = ws->setValue(5, c + 1, sheets::Value::text(grid[2][c]));
  for (int r = 3; r < grid.size() && ok; ++r) {
    for (int c = 1; c < cols && ok; ++c) {
      const QString& text = grid[r][c];
      if (text.isEmpty()) continue;
      ok = c >= 2 ? ws->setNumber(r + 3, c + 1, text.toDouble())
                  : ws->setValue(r + 3, c + 1, sheets::Value::text(text));
    }
  }
  ok = ok && ws->setValue(1, 5, sheets::Value::text(QStringLiteral("科目交叉查询表")));
  ws->setFontSize(CellRange(1, 5), 16);
  ws->setBold(CellRange(1, 5), true);
  ok = ok && ws->setValue(3, 2, sheets::Value::text(QStringLiteral("账套名称：") + setName));
  ok = ok &&
       ws->setValue(3, 5, sheets::Value::text(year + QStringLiteral("年") + month + QStringLiteral("月.")));
  // The page setup may fail without harm.
  (void)ws->setPrintTitleRows(1, 5);
  ws->setCenterHorizontally(true);
  ws->setOrientation(sheets::Orientation::Landscape);
  (void)ws->setZoom(100);
  return ok;
}

QString CrossExportName(const QString& setName, const QString& year, const QString& month) {
  return setName + QStringLiteral("_") + year + QStringLiteral("年") + month +
         QStringLiteral("月_科目交叉查询表.xlsx");
}

// ---------------------------------------------------------------- twelve months

QList<YearMonth> TwelvePeriods(int year, int month, bool backwards) {
  QList<YearMonth> p(13);
  if (year < 1972 || month < 1) return p;
  for (int k = 0; k <= 12; ++k) {
    if (!backwards) {
      p[k] = k == 0 ? YearMonth{year - 1, 12} : YearMonth{year, k};
    } else {
      const int m = month + k - 12;
      p[k] = m >= 1 ? YearMonth{year, m} : YearMonth{year - 1, month + k};
    }
  }
  return p;
}

namespace {

int periodKey(YearMonth p) { return p.year * 12 + p.month; }

}  // namespace

QList<int> TwelveBlockColumns(const QList<YearMonth>& periods, YearMonth begin, YearMonth query) {
  QList<int> s(13, 0);
  for (int b = 1; b <= 12 && b < periods.size(); ++b) {
    const YearMonth p = periods[b];
    if (p.year == 0) continue;
    if (periodKey(p) >= periodKey(begin) && periodKey(p) <= periodKey(query)) s[b] = 12 * b - 8;
  }
  return s;
}

bool YearBalances::read(const QString& dbName, int year) {
  m_keys.clear();
  m_openings.clear();
  m_moves.clear();
  m_chart.clear();
  m_year = year;
  QSet<QString> seen;
  auto keyOf = [](const QString& kjdm, const QString& fzdm1) -> QString {
    return kjdm + QLatin1Char('|') + fzdm1;
  };
  auto addKey = [&](const QString& kjdm, const QString& fzdm1) {
    const QString k = keyOf(kjdm, fzdm1);
    if (seen.contains(k)) return k;
    seen.insert(k);
    m_keys << Key{kjdm, fzdm1};
    return k;
  };
  auto text = [](jetdb::Dataset& q, int c) {
    const jetdb::Field f = q.field(c);
    return f.isNull() ? QString() : f.asString().trimmed();
  };
  auto number = [](jetdb::Dataset& q, int c) {
    const jetdb::Field f = q.field(c);
    return f.isNull() ? 0.0 : f.asFloat();
  };
  const QString y = QString::number(year);
  DbQuery q;
  try {
    if (!OpenQuery(q, dbName, QStringLiteral("select dm, fx, sx from kjkmGL"), false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next())
      // A side not set is -1: the balance query counts it credit-side.
      m_chart.insert(text(*q, 0), {q->field(1).isNull() ? -1 : int(number(*q, 1)), int(number(*q, 2))});
    CloseQuery(q, true);
    if (!OpenQuery(
            q, dbName,
            QStringLiteral("select kjdm, fzdm1, [month], ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
                           "from yeGL where [year] = ") +
                y,
            false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next()) {
      QString fz = text(*q, 1);
      if (fz.isEmpty()) fz = QStringLiteral("0");
      Opening o;
      o.month = int(number(*q, 2));
      o.ncSL = QuantityUnits(number(*q, 3));
      o.ncJE = AmountUnits(number(*q, 4));
      o.SL = QuantityUnits(number(*q, 5));
      o.JE = AmountUnits(number(*q, 6));
      o.cumulative = {QuantityUnits(number(*q, 7)), AmountUnits(number(*q, 8)), QuantityUnits(number(*q, 9)),
                      AmountUnits(number(*q, 10))};
      m_openings[addKey(text(*q, 0), fz)] << o;
    }
    CloseQuery(q, true);
    if (!OpenQuery(q, dbName,
                   QStringLiteral(
                       "select kjdm, fzdm1, [month], sum(jfSL), sum(jfJE), sum(dfSL), sum(dfJE) from pzGL "
                       "where [year] = ") +
                       y + QStringLiteral(" group by kjdm, fzdm1, [month]"),
                   false, {}, {}, {}, {}, true))
      return false;
    for (q->first(); !q->eof(); q->next()) {
      QString fz = text(*q, 1);
      if (fz.isEmpty()) fz = QStringLiteral("0");
      const Moves m{QuantityUnits(number(*q, 3)), AmountUnits(number(*q, 4)), QuantityUnits(number(*q, 5)),
                    AmountUnits(number(*q, 6))};
      m_moves[addKey(text(*q, 0), fz)] << qMakePair(int(number(*q, 2)), m);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(dbName));
    CloseQuery(q, true);
    return false;
  }
  CloseQuery(q, true);
  std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) {
    if (a.kjdm != b.kjdm) return a.kjdm < b.kjdm;
    return a.fzdm1.toLongLong() < b.fzdm1.toLongLong();
  });
  return true;
}

QList<BalanceRow> YearBalances::month(int month) const {
  QList<BalanceRow> out;
  for (const Key& k : m_keys) {
    const QString key = k.kjdm + QLatin1Char('|') + k.fzdm1;
    const QList<Opening> openings = m_openings.value(key);
    const QList<QPair<int, Moves>> moves = m_moves.value(key);
    // A key without an opening row shows once it has lines up to the month.
    bool shown = !openings.isEmpty();
    for (const auto& [m, sums] : moves) shown = shown || m <= month;
    if (!shown) continue;
    BalanceRow r;
    r.kjdm = k.kjdm;
    r.fzdm1 = k.fzdm1;
    // A code missing from the chart, or without a side, counts as
    // credit-normal; the row's side is -1 then, as read from the query.
    const auto chart = m_chart.constFind(k.kjdm);
    const int side = chart == m_chart.constEnd() ? -1 : chart->first;
    r.kjfx = side;
    r.kjsx = chart == m_chart.constEnd() ? 0 : chart->second;
    for (const Opening& o : openings) {
      r.ncSL += o.ncSL;
      r.ncJE += o.ncJE;
      r.SL += o.SL;
      r.JE += o.JE;
      if (o.month > month) continue;
      r.jfslLJ += o.cumulative.jfsl;
      r.jfjeLJ += o.cumulative.jfje;
      r.dfslLJ += o.cumulative.dfsl;
      r.dfjeLJ += o.cumulative.dfje;
    }
    for (const auto& [m, sums] : moves) {
      if (m > month) continue;
      r.jfslLJ += sums.jfsl;
      r.jfjeLJ += sums.jfje;
      r.dfslLJ += sums.dfsl;
      r.dfjeLJ += sums.dfje;
      if (m != month) continue;
      r.jfslYJ += sums.jfsl;
      r.jfjeYJ += sums.jfje;
      r.dfslYJ += sums.dfsl;
      r.dfjeYJ += sums.dfje;
    }
    const int sign = side == 0 ? 1 : -1;
    r.slYE = r.ncSL + sign * (r.jfslLJ - r.dfslLJ);
    r.jeYE = r.ncJE + sign * (r.jfjeLJ - r.dfjeLJ);
    out << r;
  }
  return out;
}

QList<QStringList> TwelveHeader(const QList<YearMonth>& periods, bool monthly, bool priceShown,
                                bool amountShown) {
  QList<QStringList> h(4, QStringList(TwelveColumns));
  for (int c = 1; c < TwelveColumns; ++c) h[0][c] = QString::number(c);
  for (int r = 1; r < 4; ++r) h[r][0] = QString::number(r);
  const char* const yearly[4] = {"年初余额", "借方累计", "贷方累计", "月末余额"};
  const char* const monthlyLabels[4] = {"月初余额", "借方月计", "贷方月计", "月末余额"};
  const int at = priceShown ? 1 : (amountShown ? 2 : 0);
  for (int b = 1; b <= 12; ++b) {
    const int s = 12 * b - 8;
    const YearMonth p = periods.value(b);
    const QString period =
        QString::number(p.year) + QStringLiteral("年") + QString::number(p.month) + QStringLiteral("月");
    for (int c = s; c < s + 12; ++c) h[1][c] = period;
    for (int g = 0; g < 4; ++g) {
      h[2][s + 3 * g + at] = QString::fromUtf8(monthly ? monthlyLabels[g] : yearly[g]);
      h[3][s + 3 * g] = QStringLiteral("数量");
      h[3][s + 3 * g + 1] = QStringLiteral("单价");
      h[3][s + 3 * g + 2] = QStringLiteral("金额");
    }
  }
  h[2][1] = QStringLiteral("科目名称");
  h[3][3] = QStringLiteral("计量单位");
  return h;
}

namespace {

struct RowKey {
  QString code, itemId, itemName;
  bool itemRow = false;  // kind 2, and kind 3 rows of an item
};

// The figures of one group: quantity and amount.
struct Pair {
  Units q = 0, a = 0;
  Pair& operator+=(const Pair& o) {
    q += o.q;
    a += o.a;
    return *this;
  }
};

struct RowSums {
  Pair opening, debit, credit, closing, stored;
};

const TwelveAccount* accountOf(const TwelveInput& in, const QString& code) {
  for (const TwelveAccount& a : in.accounts)
    if (a.dm == code) return &a;
  return nullptr;
}

bool hasRowUnder(const QList<BalanceRow>& rows, const QString& code) {
  for (const BalanceRow& r : rows)
    if (r.kjdm.startsWith(code)) return true;
  return false;
}

// The rows a run shows, in the list's order.
QList<RowKey> rowKeys(const TwelveInput& in, const QList<QList<BalanceRow>>& keyResults) {
  QList<RowKey> keys;
  QSet<QString> seen;
  auto add = [&](const RowKey& k) {
    const QString id = k.code + QLatin1Char('\x1f') + k.itemName + QLatin1Char('\x1f') + k.itemId;
    if (seen.contains(id)) return;
    seen.insert(id);
    keys << k;
  };
  for (const QList<BalanceRow>& result : keyResults) {
    if (in.kind == 1) {
      for (const TwelveAccount& a : in.accounts)
        if (a.jc <= in.level && hasRowUnder(result, a.dm)) add({a.dm, {}, {}, false});
    } else if (in.kind == 2) {
      for (const BalanceRow& r : result)
        if (in.ticked.contains(r.kjdm)) add({{}, r.fzdm1, in.itemNames.value(r.fzdm1), true});
    } else {
      for (const TwelveAccount& a : in.accounts) {
        if (a.jc > in.level || !hasRowUnder(result, a.dm)) continue;
        add({a.dm, QStringLiteral("0"), {}, false});
        if (!a.leaf && a.jc != in.level) continue;
        for (const BalanceRow& r : result)
          if (r.kjdm.startsWith(a.dm) && r.fzdm1 != QLatin1String("0"))
            add({a.dm, r.fzdm1, in.itemNames.value(r.fzdm1), true});
      }
    }
  }
  // The list's sort: code, then item name (in the system's code page,
  // letter case ignored), then id.
  std::stable_sort(keys.begin(), keys.end(), [](const RowKey& x, const RowKey& y) {
    if (x.code != y.code) return x.code < y.code;
    const int byName = gbk::compare(x.itemName, y.itemName, true);
    if (byName != 0) return byName < 0;
    if (x.itemRow != y.itemRow) return !x.itemRow;
    return x.itemId.toLongLong() < y.itemId.toLongLong();
  });
  return keys;
}

// A month's rows by account code (a code's rows and its children's follow
// each other) and by item.
struct MonthIndex {
  QList<BalanceRow> byCode;
  QHash<QString, QList<int>> byItem;  // positions in byCode
  explicit MonthIndex(QList<BalanceRow> rows) : byCode(std::move(rows)) {
    std::stable_sort(byCode.begin(), byCode.end(),
                     [](const BalanceRow& a, const BalanceRow& b) { return a.kjdm < b.kjdm; });
    for (int i = 0; i < byCode.size(); ++i) byItem[byCode[i].fzdm1] << i;
  }
};

// The sums of one row's ledger rows in a month's result. Balances under an
// account are taken on that account's side.
RowSums sumsOf(const TwelveInput& in, const RowKey& key, const MonthIndex& month) {
  RowSums s;
  const TwelveAccount* account = key.code.isEmpty() ? nullptr : accountOf(in, key.code);
  const bool amountsOnly = in.kind == 1 || (in.kind == 3 && !key.itemRow);
  auto add = [&](const BalanceRow& r) {
    // Only side 0 is debit; a side not set counts credit, as in the query.
    const int sign = account && (account->fx == 0) != (r.kjfx == 0) ? -1 : 1;
    auto q = [&](Units v) { return amountsOnly ? Units(0) : v; };
    s.opening += Pair{q(r.ncSL) * sign, r.ncJE * sign};
    s.closing += Pair{q(r.slYE) * sign, r.jeYE * sign};
    s.stored += Pair{q(r.SL) * sign, r.JE * sign};
    if (in.monthly) {
      s.debit += Pair{q(r.jfslYJ), r.jfjeYJ};
      s.credit += Pair{q(r.dfslYJ), r.dfjeYJ};
    } else {
      s.debit += Pair{q(r.jfslLJ), r.jfjeLJ};
      s.credit += Pair{q(r.dfslLJ), r.dfjeLJ};
    }
  };
  if (in.kind == 2) {
    for (int i : month.byItem.value(key.itemId)) add(month.byCode[i]);
    return s;
  }
  const auto first = std::lower_bound(month.byCode.begin(), month.byCode.end(), key.code,
                                      [](const BalanceRow& r, const QString& code) { return r.kjdm < code; });
  for (auto r = first; r != month.byCode.end() && r->kjdm.startsWith(key.code); ++r)
    if (!key.itemRow || r->fzdm1 == key.itemId) add(*r);
  return s;
}

// A group's three cells: zeros empty (the amount written even when 0 with keepZero).
void putGroup(QStringList& row, int col, const Pair& p, bool keepZeroAmount = false) {
  row[col] = p.q != 0 ? QuantityUnitsText(p.q) : QString();
  row[col + 1] = p.q != 0 && p.a != 0 ? PriceText(p.a, p.q, 8) : QString();
  row[col + 2] = p.a != 0 || keepZeroAmount ? AmountUnitsText(p.a) : QString();
}

}  // namespace

QList<QStringList> TwelveRows(const TwelveInput& in, const BalanceFetch& fetch) {
  const YearMonth query = in.query;
  // Keys from the query month and the December before it.
  QList<QList<BalanceRow>> keyResults;
  QList<BalanceRow> rows;
  if (fetch(query.year, query.month, &rows)) keyResults << rows;
  if (query.month < 12) {
    rows.clear();
    if (fetch(query.year - 1, 12, &rows)) keyResults << rows;
  }
  const QList<RowKey> keys = rowKeys(in, keyResults);
  QList<QStringList> out;
  for (int i = 0; i < keys.size(); ++i) {
    QStringList row(TwelveColumns);
    const RowKey& k = keys[i];
    row[0] = QString::number(i + 4);
    row[TwelveCodeCol] = k.code;
    row[TwelveItemIdCol] = in.kind == 1 ? QString() : k.itemId;
    row[TwelveItemNameCol] = k.itemName;
    const TwelveAccount* a = k.code.isEmpty() ? nullptr : accountOf(in, k.code);
    const QString accountText = k.code + QStringLiteral("  ") + (a ? a->mc : QString());
    if (in.kind == 1)
      row[1] = accountText;
    else if (in.kind == 2)
      row[1] = k.itemName;
    else
      row[1] = accountText + QStringLiteral("  ") + k.itemName;
    out << row;
  }

  const QList<YearMonth> periods = TwelvePeriods(query.year, query.month, in.backwards);
  const QList<int> s = TwelveBlockColumns(periods, in.begin, query);
  for (int b = 1; b <= 12; ++b) {
    if (s[b] == 0) continue;
    QList<BalanceRow> read;
    if (!fetch(periods[b].year, periods[b].month, &read)) continue;
    const MonthIndex month(std::move(read));
    for (int i = 0; i < keys.size(); ++i) {
      const RowSums sums = sumsOf(in, keys[i], month);
      QStringList& row = out[i];
      putGroup(row, s[b] + 9, sums.closing);
      if (!in.monthly) putGroup(row, s[b], sums.opening);
      putGroup(row, s[b] + 3, sums.debit);
      putGroup(row, s[b] + 6, sums.credit);
      // The monthly table carries the closing into the next block's opening.
      if (in.monthly && b < 12 && s[b + 1] != 0) putGroup(row, s[b + 1], sums.closing, in.kind == 1);
    }
  }
  // The monthly table's first block opens on the stored start opening or
  // on the month before's closing.
  int f = 0;
  for (int b = 1; b <= 12 && f == 0; ++b)
    if (s[b] != 0) f = b;
  if (in.monthly && f != 0) {
    const YearMonth p = periods[f];
    const bool start = p == in.begin;
    QList<BalanceRow> read;
    if (fetch(p.year, start ? p.month : p.month - 1, &read)) {
      const MonthIndex before(std::move(read));
      for (int i = 0; i < keys.size(); ++i) {
        const RowSums sums = sumsOf(in, keys[i], before);
        putGroup(out[i], s[f], start ? sums.stored : sums.closing);
      }
    }
  }

  // The total row: every data row counted, prices from the totals.
  QStringList total(TwelveColumns);
  total[0] = QString::number(keys.size() + 4);
  total[1] = QStringLiteral("合计");
  for (int c = 4; c <= 147; c += 3) {
    Units q = 0, am = 0;
    for (const QStringList& row : out) {
      q += QuantityUnits(row[c].toDouble());
      am += AmountUnits(row[c + 2].toDouble());
    }
    total[c] = QuantityUnitsText(q);
    total[c + 1] = PriceText(am, q, 8);
    total[c + 2] = AmountUnitsText(am);
  }
  out << total;
  return out;
}

QString TwelveExportName(const QString& setName, const QString& year) {
  return setName + QStringLiteral("_") + year + QStringLiteral("_科目12个月数据表.xlsx");
}

// ---------------------------------------------------------------- multi-year look-up

QList<AllMxzYear> AllMxzYears(int y1, int m1, int y2, int m2) {
  QList<AllMxzYear> out;
  auto cond = [](int first, int last, bool withFirst, bool withLast) {
    QString c;
    if (withFirst) c += QStringLiteral("(month >= %1) ").arg(first);
    if (withFirst && withLast) c += QStringLiteral("and ");
    if (withLast) c += QStringLiteral("(month <= %1) ").arg(last);
    return c;
  };
  if (y1 == y2) {
    out << AllMxzYear{y1, m1, m2, cond(m1, m2, true, true)};
    return out;
  }
  for (int y = y1; y <= y2; ++y) {
    if (y == y1)
      out << AllMxzYear{y, m1, 12, cond(m1, 12, true, false)};
    else if (y == y2)
      out << AllMxzYear{y, 1, m2, cond(1, m2, false, true)};
    else
      out << AllMxzYear{y, 1, 12, cond(1, 12, true, true)};
  }
  return out;
}

QString AllMxzQuery(int ledgerType) {
  if (ledgerType == 1) return QStringLiteral("zbmxA13");
  if (ledgerType == 2) return QStringLiteral("zbmf14");
  return QStringLiteral("zbzz13");
}

QString AllMxzSql(int ledgerType, const AllMxzYear& year, qint64 itemId) {
  // Months and the item id go in as numbers, never as typed text.
  // Only the columns the grid shows, so that the rest is not worked out.
  QString columns =
      QStringLiteral("kjdm, flag, kjfx, [year], [month], [day], pzh, fjs, zy, jfje, dfje, yeje");
  if (ledgerType == 2) columns += QStringLiteral(", fzdm1, jfsl, jfdj, dfsl, dfdj, yesl, yedj");
  return QStringLiteral("select ") + columns + QStringLiteral(" from ") + AllMxzQuery(ledgerType) +
         QStringLiteral(" where ") +
         QStringLiteral("(month >= %1) and (month <= %2) ").arg(year.firstMonth).arg(year.lastMonth) +
         (itemId >= 0 ? QStringLiteral("  and (fzdm1 = %1)").arg(itemId) : QString());
}

QList<AllMxzRow> ReadAllMxzRows(jetdb::Dataset& rows) {
  QList<LedgerQueryRow> ledger = ReadBookRows(rows);
  const int kjdm = rows.fieldIndex(QStringLiteral("kjdm")), fzdm1 = rows.fieldIndex(QStringLiteral("fzdm1"));
  QList<AllMxzRow> out;
  out.reserve(ledger.size());
  int i = 0;
  for (rows.first(); !rows.eof() && i < ledger.size(); rows.next(), ++i) {
    AllMxzRow r;
    r.kjdm = kjdm < 0 ? QString() : rows.field(kjdm).asString().trimmed();
    r.fzdm1 = fzdm1 < 0 || rows.field(fzdm1).isNull() ? QString() : rows.field(fzdm1).asString().trimmed();
    r.row = std::move(ledger[i]);
    out << std::move(r);
  }
  return out;
}

namespace {

// A stepped row's columns read as the data layer's fields read them (asString,
// asFloat, asInteger), with the texts of small whole numbers shared.
class StepColumns {
 public:
  explicit StepColumns(sqlite3_stmt* h) : m_h(h), m_small(kSmall) {}
  int index(const char* name) const {
    for (int c = 0, n = sqlite3_column_count(m_h); c < n; ++c)
      if (qstricmp(sqlite3_column_name(m_h, c), name) == 0) return c;
    return -1;
  }
  bool isNull(int c) const { return c < 0 || sqlite3_column_type(m_h, c) == SQLITE_NULL; }
  QString text(int c) {
    if (c < 0) return {};
    switch (sqlite3_column_type(m_h, c)) {
      case SQLITE_NULL:
        return {};
      case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_h, c);
        if (v < 0 || v >= kSmall) return QString::number(v);
        QString& s = m_small[size_t(v)];
        if (s.isNull()) s = QString::number(v);
        return s;
      }
      case SQLITE_FLOAT:
        return jetdb::numberText(sqlite3_column_double(m_h, c));
      default:
        return raw(c);
    }
  }
  double number(int c) const {
    if (c < 0) return 0;
    switch (sqlite3_column_type(m_h, c)) {
      case SQLITE_NULL:
        return 0;
      case SQLITE_INTEGER:
        return double(sqlite3_column_int64(m_h, c));
      case SQLITE_FLOAT:
        return sqlite3_column_double(m_h, c);
      default: {
        double d = 0;
        if (!jetdb::toNumber(QVariant(raw(c)), &d))
          throw jetdb::Error(QStringLiteral("“%1”不是有效的浮点数值。").arg(raw(c)));
        return d;
      }
    }
  }
  qint64 integer(int c) const {
    if (c < 0 || sqlite3_column_type(m_h, c) == SQLITE_NULL) return 0;
    if (sqlite3_column_type(m_h, c) == SQLITE_INTEGER) return sqlite3_column_int64(m_h, c);
    if (sqlite3_column_type(m_h, c) == SQLITE_FLOAT)
      return qint64(jetdb::roundHalfEven(sqlite3_column_double(m_h, c), 0));
    double d = 0;
    if (!jetdb::toNumber(QVariant(raw(c)), &d))
      throw jetdb::Error(QStringLiteral("“%1”不是有效的整数值。").arg(raw(c)));
    return qint64(jetdb::roundHalfEven(d, 0));
  }

 private:
  static constexpr qint64 kSmall = 10000;
  QString raw(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_h, c));
    return QString::fromUtf8(t, sqlite3_column_bytes(m_h, c));
  }
  sqlite3_stmt* m_h;
  std::vector<QString> m_small;
};

}  // namespace

bool StreamAllMxzTexts(const QString& dbName, const QString& sql, const QStringList& params, int ledgerType,
                       QList<QStringList>& texts, const QHash<QString, QString>* accountNames,
                       const QHash<QString, QString>* itemNames) {
  const QString name = DbFilePath(dbName, 0);
  jetdb::ConnectionPtr conn;
  bool ok = true;
  try {
    SelectDbPassword(name);
    conn = jetdb::Connection::openPooled(DbConnectionString(name, DbPassword));
    const jetdb::Translation t = conn->translateStatement(sql);
    if (t.kind != jetdb::StatementKind::Select)
      throw jetdb::Error(QStringLiteral("该语句不返回记录，不能作为查询打开。"));
    struct Clear {
      jetdb::Connection* c;
      ~Clear() { c->clearParameters(); }
    } clear{conn.get()};
    const int count = int(t.params.size());
    conn->setParameters(t.params, count >= 1 && count <= 4 ? params.mid(0, count) : QStringList());
    jetdb::SqliteStatement st;
    conn->prepareQuery(st, t.sql);
    StepColumns col(st.handle());
    const int kjdm = col.index("kjdm"), fzdm1 = col.index("fzdm1"), flag = col.index("flag"),
              year = col.index("year"), month = col.index("month"), day = col.index("day"),
              pzh = col.index("pzh"), fjs = col.index("fjs"), zy = col.index("zy"), jfje = col.index("jfje"),
              dfje = col.index("dfje"), yeje = col.index("yeje"), jfsl = col.index("jfsl"),
              jfdj = col.index("jfdj"), dfsl = col.index("dfsl"), dfdj = col.index("dfdj"),
              yesl = col.index("yesl"), yedj = col.index("yedj");
    AllMxzRow r;
    QString lastCode, lastName;
    bool first = true;
    while (st.step()) {
      // Consecutive rows mostly share their account: its texts are shared too.
      const QString code = col.text(kjdm).trimmed();
      if (first || code != lastCode) {
        lastCode = code;
        if (accountNames) lastName = accountNames->value(code);
        first = false;
      }
      r.kjdm = lastCode;
      r.fzdm1 = col.isNull(fzdm1) ? QString() : col.text(fzdm1).trimmed();
      LedgerQueryRow& l = r.row;
      l.flag = int(col.integer(flag));
      l.year = col.text(year);
      l.month = col.text(month);
      l.day = col.text(day);
      l.pzh = col.text(pzh);
      l.fjs = col.text(fjs);
      l.zy = col.text(zy);
      l.jfje = col.number(jfje);
      l.dfje = col.number(dfje);
      l.yeje = col.number(yeje);
      l.jfsl = col.number(jfsl);
      l.jfdj = col.number(jfdj);
      l.dfsl = col.number(dfsl);
      l.dfdj = col.number(dfdj);
      l.yesl = col.number(yesl);
      l.yedj = col.number(yedj);
      QStringList cells = AllMxzRowTexts(r, int(texts.size()) + 1, ledgerType);
      if (accountNames) cells[2] = lastName;
      if (itemNames && ledgerType == 2 && !cells[19].isEmpty())
        cells[3] = itemNames->value(cells[19], cells[3]);
      texts << std::move(cells);
    }
    st.reset();
    conn->keepStatement(st, t.sql);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    ok = false;
  }
  if (conn) jetdb::Connection::recycle(conn);
  return ok;
}

QStringList AllMxzTitles() {
  return {QStringLiteral("行号"),     QStringLiteral("科目代码"), QStringLiteral("会计科目"),
          QStringLiteral("辅助科目"), QStringLiteral("年"),       QStringLiteral("月"),
          QStringLiteral("日"),       QStringLiteral("凭证号"),   QStringLiteral("附件数"),
          QStringLiteral("摘要"),     QStringLiteral("借方"),     QStringLiteral("贷方"),
          QStringLiteral("余额"),     QStringLiteral("借方数量"), QStringLiteral("借方单价"),
          QStringLiteral("贷方数量"), QStringLiteral("贷方单价"), QStringLiteral("余额数量"),
          QStringLiteral("余额单价"), QStringLiteral("fzdm1"),    QString()};
}

QStringList AllMxzRowTexts(const AllMxzRow& r, int rowNo, int ledgerType) {
  QStringList t(AllMxzColumns);
  const LedgerQueryRow& l = r.row;
  const bool line = l.flag == LedgerQueryRow::Line;
  t[0] = QString::number(rowNo);
  t[1] = r.kjdm;
  t[4] = l.year;
  t[5] = l.month;
  if (line) {
    t[6] = l.day;
    t[7] = l.pzh;
    t[8] = l.fjs;
  }
  t[9] = l.zy;
  auto nonZero = [](double v, int places) {
    const QString s = RoundedText(v, places);
    return s == QLatin1String("0") ? QString() : s;
  };
  t[10] = nonZero(l.jfje, 2);
  t[11] = nonZero(l.dfje, 2);
  if (l.flag < LedgerQueryRow::MonthTotal) t[12] = RoundedText(l.yeje, 2);
  if (ledgerType == 2) {
    t[13] = nonZero(l.jfsl, 4);
    t[14] = nonZero(l.jfdj, 4);
    t[15] = nonZero(l.dfsl, 4);
    t[16] = nonZero(l.dfdj, 4);
    t[17] = nonZero(l.yesl, 4);
    t[18] = nonZero(l.yedj, 4);
    t[19] = r.fzdm1;
  }
  return t;
}

int AllMxzExportFormat(int mode, int ledgerType, bool foreignItem, int attribute) {
  if (mode == 0) return 1;
  if (ledgerType == 2 && foreignItem) return 24;
  if (attribute == 4 || attribute == 14) return 23;
  return 21;
}

QString AllMxzExportName(const QString& setName, const QString& y1, const QString& m1, const QString& y2,
                         const QString& m2) {
  return setName + y1 + QStringLiteral("年") + m1 + QStringLiteral("月至") + y2 + QStringLiteral("年") + m2 +
         QStringLiteral("月_账.xlsx");
}

// ---------------------------------------------------------------- the look-up worked out in the program

namespace {

// A figure of the ledger queries: Jet's round, half to even.
double lkRound(double v, int places) { return jetdb::roundHalfEven(v, places); }

// A whole number that may be missing (NULL), as the ledger queries order
// it: a missing one first.
struct LkNumber {
  qint64 v = 0;
  bool null = false;
};
int lkCompare(const LkNumber& a, const LkNumber& b) {
  if (a.null || b.null) return int(b.null) - int(a.null);
  return a.v < b.v ? -1 : (a.v > b.v ? 1 : 0);
}

// An entry text as the set's file orders and groups it (ASCII letters
// without regard to case, then GBK order); a missing one first.
int lkCompareText(const QString& a, bool aNull, const QString& b, bool bNull) {
  if (aNull || bNull) return int(bNull) - int(aNull);
  if (a == b) return 0;
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return jetdb::compareJetText(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

// One voucher line or opening row of a year as the statement gives it.
struct LkLine {
  int month = 0;
  int kjfx = -1;  // -1: the account is not in the chart (counts as credit-side)
  int kjsx = 0;
  LkNumber day, pzh, xh, fjs;
  QString zy;
  bool zyNull = false;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
};
// An opening row of yeGL: the balance and the year's amounts before its month.
struct LkOpening {
  int month = 0;
  int kjfx = -1, kjsx = 0;
  double sl = 0, je = 0, jfslLJ = 0, jfjeLJ = 0, dfslLJ = 0, dfjeLJ = 0;
};

// The rows of one account (and item) of one year.
struct LkGroup {
  int year = 0;
  QString code, item;
  std::vector<LkOpening> openings;
  std::vector<LkLine> lines;
};

// A row of the ledger query before its texts.
struct LkRow {
  int flag = 3, month = 0, kjfx = -1, kjsx = 0;
  LkNumber day, pzh, z, fjs;  // z: the line's number in its voucher (item ledger)
  QString zy;
  bool zyNull = false;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0, yesl = 0, yeje = 0;
  bool kept = true;
};

// The running balance's order within a month and voucher: the entry text
// (general and detail ledger) or the line's number (item ledger).
int lkCompareZ(const LkRow& a, const LkRow& b, bool byNumber) {
  return byNumber ? lkCompare(a.z, b.z) : lkCompareText(a.zy, a.zyNull, b.zy, b.zyNull);
}
bool lkZNull(const LkRow& r, bool byNumber) { return byNumber ? r.z.null : r.zyNull; }

// A balance on the row's own side: debits less credits for a debit-side
// account, else the other way round.
double lkSide(int kjfx, double debit, double credit) { return kjfx == 0 ? debit - credit : credit - debit; }

// Each row's balance after it: every row of the group before it in
// (month, voucher, text or line number) order and the rows alike with it.
// A missing voucher number or text leaves the levels it takes part in out;
// a row that then follows no row at all (not even itself) is dropped, as
// the query's join drops it.
void lkRunningBalances(std::vector<LkRow>& rows, bool byNumber, std::vector<int>& order) {
  order.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const LkRow &a = rows[size_t(x)], &b = rows[size_t(y)];
    if (a.month != b.month) return a.month < b.month;
    if (const int c = lkCompare(a.pzh, b.pzh)) return c < 0;
    return lkCompareZ(a, b, byNumber) < 0;
  });
  struct Sums {
    double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
    qint64 n = 0;
    void add(const LkRow& r) {
      jfsl += r.jfsl;
      jfje += r.jfje;
      dfsl += r.dfsl;
      dfje += r.dfje;
      ++n;
    }
  };
  auto settle = [&](LkRow& r, const Sums& s) {
    if (s.n == 0) {
      r.kept = false;
      return;
    }
    r.yesl = lkRound(lkSide(r.kjfx, s.jfsl, s.dfsl), 4);
    r.yeje = lkRound(lkSide(r.kjfx, s.jfje, s.dfje), 2);
  };
  Sums beforeMonth;  // every row of the months before
  size_t i = 0;
  while (i < order.size()) {
    const int month = rows[size_t(order[i])].month;
    size_t monthEnd = i;
    while (monthEnd < order.size() && rows[size_t(order[monthEnd])].month == month) ++monthEnd;
    Sums beforeVoucher = beforeMonth;  // and the month's vouchers before, with a number
    size_t j = i;
    while (j < monthEnd) {
      const LkRow& first = rows[size_t(order[j])];
      size_t voucherEnd = j;
      while (voucherEnd < monthEnd && lkCompare(rows[size_t(order[voucherEnd])].pzh, first.pzh) == 0)
        ++voucherEnd;
      if (first.pzh.null) {
        for (size_t k = j; k < voucherEnd; ++k) settle(rows[size_t(order[k])], beforeMonth);
      } else {
        Sums upTo = beforeVoucher;
        size_t k = j;
        while (k < voucherEnd) {
          LkRow& r = rows[size_t(order[k])];
          size_t tieEnd = k;
          while (tieEnd < voucherEnd && lkCompareZ(rows[size_t(order[tieEnd])], r, byNumber) == 0) ++tieEnd;
          if (lkZNull(r, byNumber)) {
            for (size_t t = k; t < tieEnd; ++t) settle(rows[size_t(order[t])], beforeVoucher);
          } else {
            for (size_t t = k; t < tieEnd; ++t) upTo.add(rows[size_t(order[t])]);
            for (size_t t = k; t < tieEnd; ++t) settle(rows[size_t(order[t])], upTo);
          }
          k = tieEnd;
        }
        for (size_t t = j; t < voucherEnd; ++t) beforeVoucher.add(rows[size_t(order[t])]);
      }
      j = voucherEnd;
    }
    for (size_t t = i; t < monthEnd; ++t) beforeMonth.add(rows[size_t(order[t])]);
    i = monthEnd;
  }
}

// What the rows of one group are worked out in, kept from group to group
// so that their memory is taken once.
struct LkScratch {
  std::vector<LkRow> rows;
  std::vector<int> shown, balanceOrder, lineOrder;
};

// What the opening and total rows are summed by: side, attribute (none in
// the general ledger) and month.
struct LkSumKey {
  int kjfx, kjsx, month;
  bool operator==(const LkSumKey&) const = default;
};

// Openings: the year's opening rows summed per side, attribute and month
// (the general ledger without attribute); the balance on the debit side
// for a debit-side account, else on the credit side.
void lkAddOpeningRows(const LkGroup& g, bool items, bool general, std::vector<LkRow>& rows) {
  std::vector<std::pair<LkSumKey, LkRow>> sums;
  for (const LkOpening& o : g.openings) {
    const LkSumKey k{o.kjfx, general ? 0 : o.kjsx, o.month};
    auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& e) { return e.first == k; });
    if (it == sums.end()) {
      LkRow r;
      r.kjfx = o.kjfx;
      r.kjsx = k.kjsx;
      r.month = o.month;
      r.flag = o.month == 1 ? LedgerQueryRow::FromLastYear : LedgerQueryRow::FromLastMonth;
      r.zy = o.month == 1 ? QStringLiteral("上年结转") : QStringLiteral("上月结转");
      r.day = r.pzh = r.z = r.fjs = LkNumber{};
      sums.emplace_back(k, r);
      it = sums.end() - 1;
    }
    LkRow& r = it->second;
    if (o.kjfx == 0) {
      r.jfsl += o.sl;
      r.jfje += o.je;
    } else {
      r.dfsl += o.sl;
      r.dfje += o.je;
    }
  }
  for (auto& [k, r] : sums) {
    if (!items) {
      r.jfje = lkRound(r.jfje, 2);
      r.dfje = lkRound(r.dfje, 2);
      r.jfsl = r.dfsl = 0;
    }
    rows.push_back(std::move(r));
  }
}

// The item ledger's lines: one row each.
void lkAddItemLineRows(const LkGroup& g, std::vector<LkRow>& rows) {
  for (const LkLine& l : g.lines) {
    LkRow r;
    r.flag = LedgerQueryRow::Line;
    r.month = l.month;
    r.kjfx = l.kjfx;
    r.kjsx = l.kjsx;
    r.day = l.day;
    r.pzh = l.pzh;
    r.z = l.xh;
    r.fjs = l.fjs;
    r.zy = l.zy;
    r.zyNull = l.zyNull;
    r.jfsl = l.jfsl;
    r.jfje = l.jfje;
    r.dfsl = l.dfsl;
    r.dfje = l.dfje;
    rows.push_back(std::move(r));
  }
}

// The order the detail and general ledgers group lines in: month, voucher,
// text, day, attachment count, side and (detail ledger) attribute.
int lkCompareLineGroup(const LkLine& a, const LkLine& b, bool general) {
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (const int c = lkCompare(a.pzh, b.pzh)) return c;
  if (const int c = lkCompareText(a.zy, a.zyNull, b.zy, b.zyNull)) return c;
  if (const int c = lkCompare(a.day, b.day)) return c;
  if (const int c = lkCompare(a.fjs, b.fjs)) return c;
  if (a.kjfx != b.kjfx) return a.kjfx < b.kjfx ? -1 : 1;
  if (!general && a.kjsx != b.kjsx) return a.kjsx < b.kjsx ? -1 : 1;
  return 0;
}

// The detail and general ledgers' lines: one row per voucher, day,
// attachment count and text (and side, attribute) with its sums.
void lkAddGroupedLineRows(const LkGroup& g, bool general, std::vector<int>& order, std::vector<LkRow>& rows) {
  order.resize(g.lines.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return lkCompareLineGroup(g.lines[size_t(x)], g.lines[size_t(y)], general) < 0;
  });
  size_t i = 0;
  while (i < order.size()) {
    const LkLine& l = g.lines[size_t(order[i])];
    LkRow r;
    r.flag = LedgerQueryRow::Line;
    r.month = l.month;
    r.kjfx = l.kjfx;
    r.kjsx = general ? 0 : l.kjsx;
    r.day = l.day;
    r.pzh = l.pzh;
    r.fjs = l.fjs;
    r.zy = l.zy;
    r.zyNull = l.zyNull;
    size_t j = i;
    for (; j < order.size() && lkCompareLineGroup(g.lines[size_t(order[j])], l, general) == 0; ++j) {
      r.jfje += g.lines[size_t(order[j])].jfje;
      r.dfje += g.lines[size_t(order[j])].dfje;
    }
    if (general) {
      r.jfje = lkRound(r.jfje, 2);
      r.dfje = lkRound(r.dfje, 2);
    }
    rows.push_back(std::move(r));
    i = j;
  }
}

// Amounts summed under one key.
struct LkKeyTotal {
  LkSumKey key;
  double jfsl = 0, jfje = 0, dfsl = 0, dfje = 0;
};

// Adds the amounts to the key's total, which is made on first use.
void lkAddToTotal(std::vector<LkKeyTotal>& totals, const LkSumKey& k, double jfsl, double jfje, double dfsl,
                  double dfje) {
  auto it = std::find_if(totals.begin(), totals.end(), [&](const LkKeyTotal& t) { return t.key == k; });
  if (it == totals.end()) {
    totals.push_back({k});
    it = totals.end() - 1;
  }
  it->jfsl += jfsl;
  it->jfje += jfje;
  it->dfsl += dfsl;
  it->dfje += dfje;
}

// The month totals of the lines per side and attribute, rounded.
std::vector<LkKeyTotal> lkMonthTotals(const LkGroup& g, bool general) {
  std::vector<LkKeyTotal> months;
  for (const LkLine& l : g.lines)
    lkAddToTotal(months, {l.kjfx, general ? 0 : l.kjsx, l.month}, l.jfsl, l.jfje, l.dfsl, l.dfje);
  for (LkKeyTotal& t : months) {
    t.jfsl = lkRound(t.jfsl, 4);
    t.jfje = lkRound(t.jfje, 2);
    t.dfsl = lkRound(t.dfsl, 4);
    t.dfje = lkRound(t.dfje, 2);
  }
  return months;
}

// What each month adds to the totals from the year's start: the year's
// amounts before an opening's month, and the month's own totals.
std::vector<LkKeyTotal> lkCumulativeParts(const LkGroup& g, bool general,
                                          const std::vector<LkKeyTotal>& months) {
  std::vector<LkKeyTotal> parts;
  for (const LkOpening& o : g.openings)
    lkAddToTotal(parts, {o.kjfx, general ? 0 : o.kjsx, o.month}, o.jfslLJ, o.jfjeLJ, o.dfslLJ, o.dfjeLJ);
  for (const LkKeyTotal& t : months) lkAddToTotal(parts, t.key, t.jfsl, t.jfje, t.dfsl, t.dfje);
  return parts;
}

// The total from the year's start up to the key's month: every part of a
// month not after it.
LkKeyTotal lkYearToDate(const LkSumKey& key, const std::vector<LkKeyTotal>& parts, bool items, bool general) {
  LkKeyTotal sum{key};
  for (const LkKeyTotal& b : parts)
    if (b.key.month <= key.month) {
      sum.jfsl += b.jfsl;
      sum.jfje += b.jfje;
      sum.dfsl += b.dfsl;
      sum.dfje += b.dfje;
    }
  if (items) {
    sum.jfsl = lkRound(sum.jfsl, 4);
    sum.dfsl = lkRound(sum.dfsl, 4);
  }
  if (items || general) {
    sum.jfje = lkRound(sum.jfje, 2);
    sum.dfje = lkRound(sum.dfje, 2);
  }
  return sum;
}

// A month-total or cumulative row; quantities only in the item ledger.
LkRow lkTotalRow(const LkKeyTotal& t, int flag, bool items) {
  LkRow r;
  r.flag = flag;
  r.month = t.key.month;
  r.kjfx = t.key.kjfx;
  r.kjsx = t.key.kjsx;
  r.zy = flag == LedgerQueryRow::MonthTotal ? QStringLiteral("月    计") : QStringLiteral("累    计");
  r.jfsl = items ? t.jfsl : 0;
  r.jfje = t.jfje;
  r.dfsl = items ? t.dfsl : 0;
  r.dfje = t.dfje;
  return r;
}

// Month totals per side and attribute, and the totals from the year's start.
void lkAddTotalRows(const LkGroup& g, bool items, bool general, std::vector<LkRow>& rows) {
  const std::vector<LkKeyTotal> months = lkMonthTotals(g, general);
  const std::vector<LkKeyTotal> parts = lkCumulativeParts(g, general, months);
  for (const LkKeyTotal& t : months) rows.push_back(lkTotalRow(t, LedgerQueryRow::MonthTotal, items));
  for (const LkKeyTotal& a : parts)
    rows.push_back(lkTotalRow(lkYearToDate(a.key, parts, items, general), LedgerQueryRow::Cumulative, items));
}

// The rows of the months asked for, in the query's order.
void lkShownRows(const std::vector<LkRow>& rows, bool items, int firstMonth, int lastMonth,
                 std::vector<int>& shown) {
  shown.clear();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kept && rows[i].month >= firstMonth && rows[i].month <= lastMonth) shown.push_back(int(i));
  std::stable_sort(shown.begin(), shown.end(), [&](int x, int y) {
    const LkRow &a = rows[size_t(x)], &b = rows[size_t(y)];
    if (a.month != b.month) return a.month < b.month;
    if (a.flag != b.flag) return a.flag < b.flag;
    if (const int c = lkCompare(a.pzh, b.pzh)) return c < 0;
    if (const int c = lkCompareZ(a, b, items)) return c < 0;
    return a.kjfx < b.kjfx;
  });
}

// The ledger rows of one group, as the ledger query of the type gives them
// for its year: s.rows, and in s.shown those of the months first to last in
// the query's order.
void lkLedgerRows(const LkGroup& g, int type, int firstMonth, int lastMonth, LkScratch& s) {
  std::vector<LkRow>& rows = s.rows;
  rows.clear();
  const bool items = type == 2, general = type == 0;
  lkAddOpeningRows(g, items, general, rows);
  const size_t openingCount = rows.size();
  if (items)
    lkAddItemLineRows(g, rows);
  else
    lkAddGroupedLineRows(g, general, s.lineOrder, rows);
  lkRunningBalances(rows, items, s.balanceOrder);
  // The opening rows show their balance only.
  for (size_t i = 0; i < openingCount; ++i) rows[i].jfsl = rows[i].jfje = rows[i].dfsl = rows[i].dfje = 0;
  lkAddTotalRows(g, items, general, rows);
  lkShownRows(rows, items, firstMonth, lastMonth, s.shown);
}

// The statement of the look-up: the lines and the opening rows of a year and
// the code range (the item ledger of one item: its rows), read once, code by
// code; the detail and general ledgers' columns lie in the lines' balance
// index, which gives them in code order.
QString lkStatement(int type, qint64 itemId) {
  QString where = QStringLiteral(" where ([year] = pYear) and (kjdm >= pFrom) and (kjdm <= pTo)");
  if (itemId >= 0) where += QStringLiteral(" and (fzdm1 = %1)").arg(itemId);
  return QStringLiteral(
             "PARAMETERS pFrom Text ( 255 ), pTo Text ( 255 ), pYear Short; "
             "select 1 as src, [year], kjdm, fzdm1, kjsx, [month], [day], pzh, ") +
         (type == 2 ? QStringLiteral("XhinPzh") : QStringLiteral("0 as XhinPzh")) +
         QStringLiteral(", fjs, zy, jfSL, jfJE, dfSL, dfJE, 0 as a5, 0 as a6 from pzGL") + where +
         QStringLiteral(
             " union all select 0, [year], kjdm, fzdm1, kjsx, [month], 0, 0, 0, 0, null, SL, JE, jfslLJ, "
             "jfjeLJ, dfslLJ, dfjeLJ from yeGL") +
         where + QStringLiteral(" order by kjdm");
}

// Prepares a Jet statement on the connection with its parameters' values.
void lkPrepare(jetdb::Connection& conn, jetdb::SqliteStatement& st, const QString& jetSql,
               const QStringList& values, QString* sql) {
  const jetdb::Translation t = conn.translateStatement(jetSql);
  if (t.kind != jetdb::StatementKind::Select)
    throw jetdb::Error(QStringLiteral("该语句不返回记录，不能作为查询打开。"));
  conn.setParameters(t.params, values.mid(0, int(t.params.size())));
  conn.prepareQuery(st, t.sql);
  *sql = t.sql;
}

}  // namespace

bool BuildAllMxzTexts(const QString& dbName, int ledgerType, const QString& from, const QString& to,
                      qint64 itemId, const QList<AllMxzYear>& years, QList<QStringList>& texts,
                      const QHash<QString, QString>* accountNames, const QHash<QString, QString>* itemNames) {
  if (years.isEmpty()) return true;
  const bool items = ledgerType == 2, general = ledgerType == 0;
  const QString name = DbFilePath(dbName, 0);
  const qsizetype before = texts.size();
  std::vector<QString> small(10000);
  auto numberText = [&](const LkNumber& n) -> QString {
    if (n.null) return {};
    if (n.v < 0 || n.v >= qint64(small.size())) return QString::number(n.v);
    QString& s = small[size_t(n.v)];
    if (s.isNull()) s = QString::number(n.v);
    return s;
  };
  jetdb::ConnectionPtr conn;
  try {
    SelectDbPassword(name);
    conn = jetdb::Connection::openPooled(DbConnectionString(name, DbPassword));
    struct Clear {
      jetdb::Connection* c;
      ~Clear() { c->clearParameters(); }
    } clear{conn.get()};
    // The chart: each code's side, and the level-1 codes.
    QHash<QString, int> sides;
    QStringList level1;
    {
      jetdb::SqliteStatement st;
      QString sql;
      lkPrepare(*conn, st, QStringLiteral("select dm, fx, jc from kjkmGL"), {}, &sql);
      StepColumns col(st.handle());
      while (st.step()) {
        const QString dm = col.text(0);
        if (col.isNull(0)) continue;
        if (!sides.contains(dm)) sides.insert(dm, col.isNull(1) ? -1 : int(col.integer(1)));
        if (!col.isNull(2) && col.integer(2) == 1) level1 << dm;
      }
      st.reset();
      conn->keepStatement(st, sql);
    }
    // The groups a code's rows go to: itself, or in the general ledger each
    // level-1 code it begins with (the beginning as the code writes it).
    QHash<QString, QStringList> targets;
    auto targetsOf = [&](const QString& code) -> const QStringList& {
      auto it = targets.find(code);
      if (it != targets.end()) return *it;
      QStringList into;
      if (!general)
        into << code;
      else
        for (const QString& dm : level1)
          if (code.size() >= dm.size() && lkCompareText(code.left(dm.size()), false, dm, false) == 0)
            into << code.left(dm.size());
      return *targets.insert(code, into);
    };
    // One statement, stepped once for each year of the span. The rows come
    // code by code: a code's rows are worked out once the next code comes
    // (the general ledger's, whose codes gather under level-1 codes, at the
    // end), so that one account's lines are held at a time.
    const QString jetSql = lkStatement(ledgerType, itemId);
    LkScratch scratch;
    std::vector<LkGroup> groups;  // the first used ones held; the rest keep their memory
    size_t used = 0;
    QHash<QString, int> index;
    for (const AllMxzYear& y : years) {
      auto groupOf = [&](const QString& code, const QString& item) -> LkGroup& {
        const QString key = items ? code + QLatin1Char('|') + item : code;
        auto it = index.find(key);
        if (it == index.end()) {
          if (used == groups.size()) groups.emplace_back();
          LkGroup& g = groups[used];
          g.year = y.year;
          g.code = code;
          g.item = item;
          g.lines.clear();
          g.openings.clear();
          it = index.insert(key, int(used++));
        }
        return groups[size_t(*it)];
      };
      const QString yearText = QString::number(y.year);
      // The rows of the groups held, code by code (and item by item), as
      // the queries order them.
      auto flush = [&] {
        std::vector<int> order(used);
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
          const LkGroup &x = groups[size_t(a)], &z = groups[size_t(b)];
          if (const int c = lkCompareText(x.code, false, z.code, false)) return c < 0;
          return x.item.toLongLong() < z.item.toLongLong();
        });
        for (int gi : order) {
          const LkGroup& g = groups[size_t(gi)];
          lkLedgerRows(g, ledgerType, y.firstMonth, y.lastMonth, scratch);
          AllMxzRow r;
          r.kjdm = g.code.trimmed();
          r.fzdm1 = items ? g.item.trimmed() : QString();
          const QString accountName = accountNames ? accountNames->value(r.kjdm) : QString();
          for (int at : scratch.shown) {
            const LkRow& k = scratch.rows[size_t(at)];
            LedgerQueryRow& l = r.row;
            l.flag = k.flag;
            l.year = yearText;
            l.month = numberText(LkNumber{k.month, false});
            l.day = numberText(k.day);
            l.pzh = numberText(k.pzh);
            l.fjs = numberText(k.fjs);
            l.zy = k.zy;
            l.jfje = k.jfje;
            l.dfje = k.dfje;
            l.yeje = k.yeje;
            l.jfsl = k.jfsl;
            l.dfsl = k.dfsl;
            l.yesl = k.yesl;
            l.jfdj = k.jfsl != 0 ? lkRound(k.jfje / k.jfsl, 4) : 0;
            l.dfdj = k.dfsl != 0 ? lkRound(k.dfje / k.dfsl, 4) : 0;
            l.yedj = k.yesl != 0 ? lkRound(k.yeje / k.yesl, 4) : 0;
            QStringList cells = AllMxzRowTexts(r, int(texts.size()) + 1, ledgerType);
            if (accountNames) cells[2] = accountName;
            if (itemNames && items && !cells[19].isEmpty()) cells[3] = itemNames->value(cells[19], cells[3]);
            texts << std::move(cells);
          }
        }
        // The groups' memory serves the next code's lines.
        used = 0;
        index.clear();
      };
      jetdb::SqliteStatement st;
      QString sql;
      lkPrepare(*conn, st, jetSql, {from, to, QString::number(y.year)}, &sql);
      StepColumns col(st.handle());
      QString lastCode;
      int lastFx = -1;
      bool first = true;
      while (st.step()) {
        if (col.isNull(2) || col.isNull(5)) continue;  // no code or month: in no row
        const QString code = col.text(2);
        if (first || code != lastCode) {
          if (!first && !general && lkCompareText(code, false, lastCode, false) != 0) flush();
          lastCode = code;
          lastFx = sides.value(code, -1);
          first = false;
        }
        const QString item = items ? col.text(3) : QString();
        const int month = int(col.integer(5));
        const int kjsx = int(col.integer(4));
        if (col.integer(0) == 0) {
          LkOpening o;
          o.month = month;
          o.kjfx = lastFx;
          o.kjsx = kjsx;
          o.sl = col.number(11);
          o.je = col.number(12);
          o.jfslLJ = col.number(13);
          o.jfjeLJ = col.number(14);
          o.dfslLJ = col.number(15);
          o.dfjeLJ = col.number(16);
          for (const QString& target : targetsOf(code)) groupOf(target, item).openings.push_back(o);
        } else {
          LkLine l;
          l.month = month;
          l.kjfx = lastFx;
          l.kjsx = kjsx;
          auto number = [&](int c) { return LkNumber{col.integer(c), col.isNull(c)}; };
          l.day = number(6);
          l.pzh = number(7);
          l.xh = number(8);
          l.fjs = number(9);
          l.zyNull = col.isNull(10);
          l.zy = col.text(10);
          l.jfsl = col.number(11);
          l.jfje = col.number(12);
          l.dfsl = col.number(13);
          l.dfje = col.number(14);
          for (const QString& target : targetsOf(code)) groupOf(target, item).lines.push_back(l);
        }
      }
      st.reset();
      conn->keepStatement(st, sql);
      flush();
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), name);
    texts.resize(before);
    if (conn) jetdb::Connection::recycle(conn);
    return false;
  }
  if (conn) jetdb::Connection::recycle(conn);
  return true;
}
