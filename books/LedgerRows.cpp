#include "books/LedgerRows.h"

#include <cmath>

#include "foundation/AccountSide.h"
#include "foundation/Decimal15.h"
#include "foundation/MyStrUtils.h"
#include "platform/db/Dataset.h"

// ---------------------------------------------------------------- the set

LedgerSet ReadLedgerSet(jetdb::Dataset& sets) {
  auto text = [&](const char* name) {
    const jetdb::Field f = sets.findField(QLatin1String(name));
    return f.isValid() ? f.asString() : QString();
  };
  LedgerSet s;
  s.dbName = text("dbname").trimmed();
  s.name = text("mc");
  s.unitName = text("dwmc");
  s.codeRule = text("kjgs").trimmed();
  s.beginYear = text("beginYear");
  s.beginMonth = text("beginMonth").trimmed();
  s.jzYear = text("jzYear");
  s.jzMonth = text("jzMonth");
  const jetdb::Field lx = sets.findField(QStringLiteral("zdLX"));
  s.zdLX = lx.isValid() ? int(lx.asInteger()) : 0;
  return s;
}

QString BeginYMText(const LedgerSet& set) {
  return QStringLiteral("[启用年月:") + set.beginYear + QStringLiteral(".") + set.beginMonth +
         QStringLiteral(";") + QStringLiteral("记账年月:") + set.jzYear + QStringLiteral(".") + set.jzMonth +
         QStringLiteral("]");
}

QList<LedgerAccount> ReadAccounts(jetdb::Dataset& accounts) {
  enum Col { Dm, Mc, Py, Wb, Jc, Fx, Sx, Mj, Cols };
  static const char* const names[Cols] = {"dm", "mc", "py", "wb", "jc", "fx", "sx", "mj"};
  int at[Cols];
  for (int c = 0; c < Cols; ++c) at[c] = accounts.fieldIndex(QLatin1String(names[c]));
  auto text = [&](int c) { return at[c] < 0 ? QString() : accounts.field(at[c]).asString(); };
  auto number = [&](int c) { return at[c] < 0 ? 0 : int(accounts.field(at[c]).asInteger()); };
  QList<LedgerAccount> out;
  for (accounts.first(); !accounts.eof(); accounts.next()) {
    LedgerAccount a;
    a.dm = text(Dm).trimmed();
    a.mc = text(Mc).trimmed();
    a.py = text(Py);
    a.wb = text(Wb);
    a.jc = number(Jc);
    a.fx = at[Fx] < 0 ? 0 : AccountSideOf(accounts.field(at[Fx]));
    a.sx = number(Sx);
    a.leaf = at[Mj] < 0 || accounts.field(at[Mj]).asBoolean();
    out << a;
  }
  return out;
}

const LedgerAccount* FindAccount(const QList<LedgerAccount>& accounts, const QString& code) {
  for (const LedgerAccount& a : accounts)
    if (a.dm == code) return &a;
  return nullptr;
}

// ---------------------------------------------------------------- period

namespace {

// Digits only, at most max of them; the number they give.
bool digitsNumber(const QString& text, int maxDigits, int* out) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > maxDigits) return false;
  int v = 0;
  for (const QChar c : t) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    v = v * 10 + c.digitValue();
  }
  *out = v;
  return true;
}

}  // namespace

bool ParseYear(const QString& text, int* year) {
  int v = 0;
  if (!digitsNumber(text, 4, &v) || v < 1) return false;
  *year = v;
  return true;
}

bool ParseMonth(const QString& text, int* month) {
  int v = 0;
  if (!digitsNumber(text, 2, &v) || v < 1 || v > 12) return false;
  *month = v;
  return true;
}

QString MonthCondition(int firstMonth, int lastMonth) {
  return QStringLiteral("(month >= %1) and (month <= %2)").arg(firstMonth).arg(lastMonth);
}

// ---------------------------------------------------------------- list entries

QString AccountEntry(const QString& code, const QString& name, int width, int level) {
  return code.leftJustified(width, QLatin1Char(' '), true) + QString(2 * level, QLatin1Char(' ')) + name;
}

QString EntryCode(const QString& entry, int width) { return entry.left(width).trimmed(); }

QString EntryName(const QString& entry, int width) { return entry.mid(width, 100).trimmed(); }

QString ItemEntry(const QString& name, const QString& id, int gap) {
  return name + QString(gap, QLatin1Char(' ')) + id;
}

QString ItemEntryId(const QString& entry) { return entry.right(15).trimmed(); }

QString ItemEntryName(const QString& entry, int gap) { return entry.left(gap).trimmed(); }

bool MatchesFilter(const QStringList& fields, const QString& filter) {
  const QString f = filter.trimmed();
  if (f.isEmpty()) return true;
  for (const QString& field : fields)
    if (field.contains(f, Qt::CaseInsensitive)) return true;
  return false;
}

// ---------------------------------------------------------------- rows

QList<LedgerQueryRow> ReadBookRows(jetdb::Dataset& rows) {
  enum Col {
    Flag,
    Kjfx,
    Year,
    Month,
    Day,
    Pzh,
    Fjs,
    Zy,
    Jfje,
    Dfje,
    Yeje,
    Jfsl,
    Jfdj,
    Dfsl,
    Dfdj,
    Yesl,
    Yedj,
    Fzkmmc2,
    Qtxx1,
    Qtxx2,
    Cols
  };
  static const char* const names[Cols] = {"flag", "kjfx", "year", "month",   "day",   "pzh",  "fjs",
                                          "zy",   "jfje", "dfje", "yeje",    "jfsl",  "jfdj", "dfsl",
                                          "dfdj", "yesl", "yedj", "fzkmmc2", "qtxx1", "qtxx2"};
  int at[Cols];
  for (int c = 0; c < Cols; ++c) at[c] = rows.fieldIndex(QLatin1String(names[c]));
  auto text = [&](int c) {
    if (at[c] < 0) return QString();
    const jetdb::Field f = rows.field(at[c]);
    return f.isNull() ? QString() : f.asString();
  };
  auto number = [&](int c) { return at[c] < 0 ? 0.0 : rows.field(at[c]).asFloat(); };
  QList<LedgerQueryRow> out;
  out.reserve(rows.recordCount());
  for (rows.first(); !rows.eof(); rows.next()) {
    LedgerQueryRow r;
    r.flag = at[Flag] < 0 ? 0 : int(rows.field(at[Flag]).asInteger());
    if (at[Kjfx] >= 0) r.kjfx = AccountSideOf(rows.field(at[Kjfx]));
    r.year = text(Year);
    r.month = text(Month);
    r.day = text(Day);
    r.pzh = text(Pzh);
    r.fjs = text(Fjs);
    r.zy = text(Zy);
    r.jfje = number(Jfje);
    r.dfje = number(Dfje);
    r.yeje = number(Yeje);
    r.jfsl = number(Jfsl);
    r.jfdj = number(Jfdj);
    r.dfsl = number(Dfsl);
    r.dfdj = number(Dfdj);
    r.yesl = number(Yesl);
    r.yedj = number(Yedj);
    r.fzkmmc2 = text(Fzkmmc2).trimmed();
    r.qtxx1 = text(Qtxx1).trimmed();
    r.qtxx2 = text(Qtxx2).trimmed();
    out << r;
  }
  return out;
}

namespace {

// The text of a figure that is already the double nearest a number of at
// most places decimals (most amounts of a ledger are whole cents): written
// from the integer count of units, as the decimal routines would write it.
// False when the figure has further decimals or is too large.
bool shortFigureText(double value, int places, QString* text) {
  static constexpr double kScale[5] = {1, 10, 100, 1000, 10000};
  if (places < 0 || places > 4 || !(std::fabs(value) < 1e12)) return false;
  const qint64 units = std::llround(value * kScale[places]);
  if (double(units) / kScale[places] != value) return false;
  if (units == 0) {
    *text = QStringLiteral("0");
    return true;
  }
  const quint64 magnitude = units < 0 ? quint64(-units) : quint64(units);
  const quint64 scale = quint64(kScale[places]);
  QString out = QString::number(magnitude / scale);
  quint64 fraction = magnitude % scale;
  if (fraction != 0) {
    int digits = places;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    out += QLatin1Char('.') + QString::number(fraction).rightJustified(digits, QLatin1Char('0'));
  }
  *text = units < 0 ? QLatin1Char('-') + out : out;
  return true;
}

}  // namespace

QString RoundedText(double value, int places) {
  QString text;
  if (shortFigureText(value, places, &text)) return text;
  // Rounded on the decimal digits and written from them: the same figure as
  // RoundToDecimals gives, without reading it back into a double first.
  if (!std::isfinite(value)) return decimal15::plainText(RoundToDecimals(value, places));
  return decimal15::plainText(
      decimal15::rounded(decimal15::fromDouble(value), places, decimal15::Halves::AwayFromZero));
}

QStringList BookRowTexts(const LedgerQueryRow& row, int rowNo, const BookGridColumns& cols,
                         const QString& monthEndBalance) {
  QStringList t;
  t.reserve(cols.count);
  for (int i = 0; i < cols.count; ++i) t << QString();
  t[0] = QString::number(rowNo);
  t[1] = row.year;
  t[2] = row.month;
  if (row.flag == LedgerQueryRow::Line) {
    t[3] = row.day;
    t[4] = row.pzh;
    t[5] = row.fjs;
  }
  t[6] = row.zy;
  if (cols.journal) {
    t[7] = row.fzkmmc2;
    t[8] = row.qtxx1;
    t[9] = row.qtxx2;
  }
  const QString jfText = RoundedText(row.jfje, 2), dfText = RoundedText(row.dfje, 2);
  const bool jf = jfText != QLatin1String("0"), df = dfText != QLatin1String("0");
  const int d = cols.debitCol;
  if (jf) t[d] = jfText;
  if (df) t[d + 1] = dfText;
  if (row.flag < LedgerQueryRow::MonthTotal)
    t[d + 2] = RoundedText(row.yeje, 2);
  else if (row.flag == LedgerQueryRow::MonthTotal)
    t[d + 2] = monthEndBalance;
  if (cols.quantityFrom > 0) {
    const int q = cols.quantityFrom, places = cols.quantityPlaces;
    if (jf) {
      t[q] = RoundedText(row.jfsl, places);
      t[q + 1] = RoundedText(row.jfdj, 4);
    }
    if (df) {
      t[q + 2] = RoundedText(row.dfsl, places);
      t[q + 3] = RoundedText(row.dfdj, 4);
    }
    if (row.flag < LedgerQueryRow::MonthTotal) {
      t[q + 4] = RoundedText(row.yesl, places);
      t[q + 5] = RoundedText(row.yedj, 4);
    }
  }
  return t;
}

QList<QStringList> BookGridTexts(const QList<LedgerQueryRow>& rows, const BookGridColumns& cols,
                                 bool totalsOnly, const MonthEndBalances* balances) {
  QList<QStringList> texts;
  texts.reserve(rows.size());
  for (const LedgerQueryRow& r : rows) {
    if (totalsOnly && r.flag == LedgerQueryRow::Line) continue;
    const QString monthEnd =
        totalsOnly && balances && r.flag == LedgerQueryRow::MonthTotal && !r.month.isEmpty()
            ? balances->of(r.month, r.kjfx)
            : QString();
    texts << BookRowTexts(r, int(texts.size()) + 1, cols, monthEnd);
  }
  return texts;
}

MonthEndBalances::MonthEndBalances(const QList<LedgerQueryRow>& rows) {
  for (const LedgerQueryRow& r : rows)
    if (r.flag < LedgerQueryRow::MonthTotal) m_last.insert(r.month, Last{r.yeje, r.kjfx});
}

QString MonthEndBalances::of(const QString& month, int side) const {
  const auto it = m_last.constFind(month);
  if (it == m_last.constEnd()) return {};
  return RoundedText(it->kjfx == side ? it->yeje : -it->yeje, 2);
}

// ---------------------------------------------------------------- exports

QString BookExportName(const QString& setName, const QString& book, const QString& year,
                       const QString& firstMonth, const QString& lastMonth, const QStringList& entries) {
  QString name = setName + QStringLiteral("_") + book + QStringLiteral("_") + year + QStringLiteral("_") +
                 firstMonth + QStringLiteral("～") + lastMonth;
  for (const QString& e : entries) name += QStringLiteral("_") + e;
  name += QStringLiteral(".xlsx");
  name.remove(QLatin1Char(' '));
  return name;
}

QString TickedExportRefusal(int ticked) {
  if (ticked == 1)
    return QStringLiteral(
        "提示：\r\r你勾选了科目，但只在需要打印时才去勾选科目。\r\r当需要查询、导出时，应点击 [不是勾选] "
        "科目，\r\r右侧表格才会显示所点击的科目的内容，\r\r然后可用于查询、或导出。");
  if (ticked > 1)
    return QStringLiteral(
        "你勾选了多个科目，但本处只导出表格中的内容！\r请去掉所有勾选，只点击 [不是勾选] "
        "要导出的科目即可\r\r注："
        "\r若要一次导出所有科目，可用 [输出:基本－－导出全套证账表]");
  return {};
}
