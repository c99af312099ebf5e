#include "books/ScMx3Rows.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "foundation/Decimal15.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyStrUtils.h"
#include "platform/os/Gbk.h"
#include "platform/sheets/Worksheet.h"

namespace {

const QString kMonthTotal = QStringLiteral("月    计");
const QString kCumulative = QStringLiteral("累    计");

// Figures as whole cents: what a cell shows, rounded once.
qint64 centsOf(double value) {
  // Most figures are already the double nearest a whole number of cents,
  // which rounding on the decimal digits keeps as it is.
  if (std::fabs(value) < 1e12) {
    const qint64 cents = std::llround(value * 100.0);
    if (double(cents) / 100.0 == value) return cents;
  }
  return std::llround(RoundToDecimals(value, 2) * 100.0);
}

// The cents of a cell's text as centsText writes it ("-1234.5"), read
// without going through a double; false for any other form.
bool plainCents(const QString& text, qint64* out) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  const bool negative = n > 0 && text[0] == QLatin1Char('-');
  if (negative) ++i;
  qint64 whole = 0;
  int digits = 0;
  for (; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
    whole = whole * 10 + (text[i].unicode() - u'0');
  if (digits == 0 || digits > 12) return false;
  qint64 fraction = 0;
  int places = 0;
  if (i < n && text[i] == QLatin1Char('.')) {
    for (++i; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i, ++places)
      fraction = fraction * 10 + (text[i].unicode() - u'0');
    if (places == 0 || places > 2) return false;
  }
  if (i != n) return false;
  const qint64 cents = whole * 100 + (places == 1 ? fraction * 10 : fraction);
  *out = negative ? -cents : cents;
  return true;
}

qint64 cellCents(const QString& text) {
  qint64 cents = 0;
  if (plainCents(text, &cents)) return cents;
  double v = 0;
  if (!decimal15::readNumber(text.trimmed().toLatin1(), &v)) return 0;
  return centsOf(v);
}

// Plain digits as a cell keeps them: "1234.5", "0", "-0.05".
QString centsText(qint64 cents) {
  const bool negative = cents < 0;
  const qint64 a = negative ? -cents : cents;
  QString t = QString::number(a / 100);
  const qint64 frac = a % 100;
  if (frac != 0) {
    t += QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('0'))) t.chop(1);
  }
  return negative ? QLatin1Char('-') + t : t;
}

QString frameKey(const QString& year, const QString& month, const QString& flag, const QString& pzh,
                 const QString& zy) {
  return year + QChar(1) + month + QChar(1) + flag + QChar(1) + pzh + QChar(1) + zy;
}

bool isTotalRow(const QString& zy) { return zy.contains(kMonthTotal) || zy.contains(kCumulative); }

}  // namespace

QList<Mx3Column> Mx3Columns(const QStringList& codes, const QList<Mx3Account>& accounts, bool byName) {
  QHash<QString, QString> names;
  for (const Mx3Account& a : accounts) names.insert(a.code, a.name);
  QList<Mx3Column> out;
  for (const QString& code : codes) out << Mx3Column{code, names.value(code), 0, 0};
  if (byName)
    std::stable_sort(out.begin(), out.end(), [](const Mx3Column& a, const Mx3Column& b) {
      return gbk::compare(a.name, b.name, false) < 0;
    });
  const int n = int(out.size());
  for (int p = 1; p <= n; ++p) {
    out[p - 1].debitCol = 9 + p;
    out[p - 1].creditCol = 9 + n + p;
  }
  return out;
}

QStringList Mx3Titles(const QList<Mx3Column>& columns, int direction) {
  QStringList t{QStringLiteral("行号"), QStringLiteral("年"),     QStringLiteral("月"),
                QStringLiteral("日"),   QStringLiteral("凭证号"), QStringLiteral("附件数"),
                QStringLiteral("摘要"), QStringLiteral("借方"),   QStringLiteral("贷方"),
                QStringLiteral("余额")};
  for (const Mx3Column& c : columns) t << (direction == 0 ? c.name : c.name + QStringLiteral("_j"));
  for (const Mx3Column& c : columns) t << (direction == 1 ? c.name : c.name + QStringLiteral("_d"));
  return t;
}

bool Mx3ColumnShown(int col, int analysisCount, int direction) {
  if (col < 10) return true;
  const bool debit = col < 10 + analysisCount;
  return direction == 2 || (direction == 0 && debit) || (direction == 1 && !debit);
}

QList<QStringList> Mx3GridRows(const Mx3Input& in) {
  const int n = int(in.columns.size());
  const int width = 10 + 2 * n;
  QHash<QString, int> columnOf;  // sub-account code -> position in the table
  for (int p = 0; p < n; ++p) columnOf.insert(in.columns[p].code, p);

  QList<QStringList> rows;
  QList<QList<qint64>> cents;  // the analysis figures added up per row
  rows.reserve(in.frame.size());
  QHash<QString, int> rowOf;
  for (int r = 0; r < in.frame.size(); ++r) {
    const Mx3FrameRow& f = in.frame[r];
    QStringList t;
    for (int c = 0; c < width; ++c) t << QString();
    t[0] = QString::number(r + 1);
    t[1] = f.year;
    t[2] = f.month;
    if (f.flag == QLatin1String("3")) t[4] = f.pzh;
    t[6] = f.zy;
    t[7] = centsText(centsOf(f.jf));
    t[8] = centsText(centsOf(f.df));
    t[9] = centsText(centsOf(f.ye));
    rows << t;
    cents << QList<qint64>(2 * n, 0);
    rowOf.insert(frameKey(f.year, f.month, f.flag, f.pzh, f.zy), r);
  }
  if (rows.isEmpty()) return rows;

  if (in.firstYear && in.openings.size() == 1) {
    rows[0][7] = centsText(centsOf(in.openings[0].jf));
    rows[0][8] = centsText(centsOf(in.openings[0].df));
  }
  // The sub-accounts' figures of each row; a sub-account whose leaves differ
  // in normal side has several. The first row's balance on the account's side.
  QList<bool> touched(2 * n * int(rows.size()), false);
  qint64 opening = 0;
  bool openingFound = false;
  for (const Mx3AmountRow& a : in.amounts) {
    const auto r = rowOf.constFind(frameKey(a.year, a.month, a.flag, a.pzh, a.zy));
    if (r == rowOf.constEnd()) continue;
    QStringList& t = rows[*r];
    // The day and attachments, as the voucher number, only on entry rows.
    if (a.flag == QLatin1String("3")) {
      t[3] = a.day;
      t[5] = a.fjs;
    }
    const auto p = columnOf.constFind(a.dm);
    if (p != columnOf.constEnd()) {
      cents[*r][*p] += centsOf(a.jf);
      cents[*r][n + *p] += centsOf(a.df);
      touched[*r * 2 * n + *p] = true;
      touched[*r * 2 * n + n + *p] = true;
    }
    if (*r == 0) {
      opening += a.kjfx == in.side ? centsOf(a.ye) : -centsOf(a.ye);
      openingFound = true;
    }
  }
  for (int r = 0; r < rows.size(); ++r)
    for (int i = 0; i < 2 * n; ++i)
      if (touched[r * 2 * n + i]) rows[r][10 + i] = centsText(cents[r][i]);
  if (in.firstYear) {
    for (const Mx3Opening& o : in.subOpenings) {
      const auto p = columnOf.constFind(o.dm);
      if (p == columnOf.constEnd()) continue;
      rows[0][in.columns[*p].debitCol] = centsText(centsOf(o.jf));
      rows[0][in.columns[*p].creditCol] = centsText(centsOf(o.df));
    }
  }

  // The balance, from the first row's on the account's side.
  qint64 s = openingFound ? opening : cellCents(rows[0][9]);
  rows[0][9] = centsText(s);
  for (int r = 1; r < rows.size(); ++r) {
    if (isTotalRow(rows[r][6])) continue;
    const qint64 d = cellCents(rows[r][7]), c = cellCents(rows[r][8]);
    s += in.side == 0 ? d - c : c - d;
    rows[r][9] = centsText(s);
  }

  // The cumulative rows: the month totals added up, from the debits and
  // credits before the start month in a first year.
  const bool fromOpening = in.firstYear && rows[0][6] == QStringLiteral("上月结转");
  for (int c = 7; c < width; ++c) {
    if (c == 9) continue;
    qint64 total = fromOpening ? cellCents(rows[0][c]) : 0;
    for (int r = 0; r < rows.size(); ++r) {
      if (!rows[r][6].contains(kMonthTotal)) continue;
      total += cellCents(rows[r][c]);
      if (r + 1 < rows.size()) rows[r + 1][c] = centsText(total);
    }
  }
  for (QStringList& t : rows)
    if (isTotalRow(t[6]))
      for (int c : {3, 4, 5, 9}) t[c].clear();
  return rows;
}

QString Mx3AnalysisCodesSql(const QString& code, int codeLength, int subLength) {
  return QStringLiteral(
             "SELECT DISTINCT left( kjdm,%1) AS dm FROM ZbmxA13 WHERE left( kjdm,%2) = %3 ORDER BY "
             "left(kjdm,%1)")
      .arg(subLength)
      .arg(codeLength)
      .arg(SqlQuoted(code));
}

QString Mx3FrameSql(const QString& code, int codeLength) {
  return QStringLiteral(
             " SELECT flag, year, month, pzh, zy, sum(jfje) AS jf, sum(dfje) AS df, sum(yeje) AS ye  "
             "FROM ZbmxA13 WHERE left(kjdm,%1) = %2 GROUP BY year, month, flag, pzh, zy ORDER BY year, "
             "month, flag, pzh, zy")
      .arg(codeLength)
      .arg(SqlQuoted(code));
}

QString Mx3AmountsSql(const QString& code, int codeLength, int subLength) {
  return QStringLiteral(
             "SELECT left(kjdm,%1) AS dm, flag, kjfx, year, month, day, pzh, fjs, zy, sum(jfje) AS jf, "
             "sum(dfje) AS df, sum(yeje) AS ye  FROM ZbmxA13  WHERE left( kjdm,%2) = %3 GROUP BY year, "
             "month, flag, pzh, zy, left(kjdm,%1), day, fjs, kjfx  ORDER BY year, month, flag, pzh, zy, "
             "left(kjdm,%1)")
      .arg(subLength)
      .arg(codeLength)
      .arg(SqlQuoted(code));
}

QString Mx3OpeningSql(const QString& code, int codeLength, int startYear) {
  return QStringLiteral(
             "SELECT year, month, sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(je) AS ye  FROM yeGL  WHERE "
             "left(kjdm,%1) = %2 AND year = %3 GROUP BY year, month")
      .arg(codeLength)
      .arg(SqlQuoted(code))
      .arg(startYear);
}

QString Mx3SubOpeningSql(const QString& code, int codeLength, int subLength, int startYear) {
  return QStringLiteral(
             "SELECT left(kjdm,%1) AS dm, year, month,  sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(je) AS "
             "ye  FROM yeGL  WHERE left( kjdm,%2) = %3 AND year = %4 GROUP BY year, month, left(kjdm,%1) "
             "ORDER BY year, month, left(kjdm,%1)")
      .arg(subLength)
      .arg(codeLength)
      .arg(SqlQuoted(code))
      .arg(startYear);
}

void WriteMx3Sheet(sheets::Worksheet* ws, const QList<QStringList>& grid, int n, int direction,
                   const QString& unitName, const QString& accountEntry) {
  using sheets::CellRange;
  const int rows = int(grid.size());
  const int last = 2 * n + 11;
  const int bottom = rows + 4;
  const double widths[] = {1, 3, 3.5, 2.75, 2.75, 4.5, 4.5, 22.5};
  for (int c = 1; c <= 8; ++c) ws->setColumnWidth(c, widths[c - 1]);
  if (last >= 9) ws->setColumnWidth(9, last, 11.25);
  ws->setRowHeight(1, bottom, 20.15);
  ws->setRowHeight(1, 25);
  ws->setRowHeight(2, 8);
  const CellRange all(1, 2, bottom, last);
  ws->setFontName(all, QStringLiteral("宋体"));
  ws->setFontSize(all, 9);
  ws->setHorizontalAlignment(all, sheets::HAlign::Center);
  ws->setVerticalAlignment(all, sheets::VAlign::Center);
  ws->setBorder(CellRange(4, 2, bottom, last), sheets::BorderAll, {sheets::LineStyle::Thin, {}});
  if (bottom >= 6) {
    ws->setHorizontalAlignment(CellRange(6, 9, bottom, last), sheets::HAlign::Right);
    ws->setNumberFormat(CellRange(6, 9, bottom, last), QStringLiteral("#,##0.00"));
  }
  const char* const heads[] = {"行号", "年", "月", "日", "凭证号", "附件数", "摘要", "借方", "贷方", "余额"};
  for (int i = 0; i < 10; ++i) {
    ws->setText(4, 2 + i, QString::fromUtf8(heads[i]));
    ws->merge(CellRange(4, 2 + i, 5, 2 + i));
  }
  if (n > 0) {
    ws->setText(4, 12, QStringLiteral("借方分析"));
    ws->merge(CellRange(4, 12, 4, n + 11));
    ws->setText(4, n + 12, QStringLiteral("贷方分析"));
    ws->merge(CellRange(4, n + 12, 4, 2 * n + 11));
    const QStringList titles = grid.isEmpty() ? QStringList() : grid[0];
    for (int c = 10; c < 10 + 2 * n; ++c) {
      QString t = titles.value(c);
      if (t.endsWith(QStringLiteral("_j")) || t.endsWith(QStringLiteral("_d"))) t.chop(2);
      ws->setText(5, c + 2, t);
    }
    ws->setWrapText(CellRange(5, 12, 5, last), true);
  }
  if (bottom >= 6) {
    ws->setWrapText(CellRange(6, 8, bottom, 8), true);
    ws->setHorizontalAlignment(CellRange(6, 8, bottom, 8), sheets::HAlign::Left);
  }
  for (int r = 1; r < rows; ++r) {
    const QStringList& t = grid[r];
    for (int c = 0; c < t.size() && c + 2 <= last; ++c) ws->setText(r + 5, c + 2, t[c]);
    if (isTotalRow(t.value(6)))
      ws->setHorizontalAlignment(CellRange(r + 5, 8, r + 5, 8), sheets::HAlign::Center);
  }
  ws->setText(1, 11, QStringLiteral("多栏明细账"));
  ws->setFontSize(CellRange(1, 11, 1, 11), 16);
  ws->setBold(CellRange(1, 11, 1, 11), true);
  ws->setText(3, 2, QStringLiteral("单位名称：") + unitName);
  ws->setHorizontalAlignment(CellRange(3, 2, 3, 2), sheets::HAlign::Left);
  QString account = accountEntry;
  account.replace(QString(10, QLatin1Char(' ')), QStringLiteral(" "));
  ws->setText(3, 9, QStringLiteral("会计科目：") + account);
  ws->setHorizontalAlignment(CellRange(3, 9, 3, 9), sheets::HAlign::Left);
  if (n > 0 && direction == 1) ws->setColumnWidth(12, n + 11, 0);
  if (n > 0 && direction == 0) ws->setColumnWidth(n + 12, 2 * n + 11, 0);
  // Each page setting on its own; one that fails leaves the others.
  ws->setPrintTitleRows(1, 5);
  ws->setOrientation(sheets::Orientation::Landscape);
  ws->setZoom(100);
}
