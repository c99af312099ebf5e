#include "platform/db/JetFunctions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/db/JetTypes.h"
#include "platform/db/JetValue.h"
#include "platform/os/DateText.h"
#include "platform/os/Decimal15.h"
#include "platform/os/Gbk.h"

namespace jetdb {
namespace {

// Key bytes of UTF-8 text in the order of the collation: ASCII folded to lower
// case, other characters as their GBK bytes, characters GBK lacks as '?'.
struct KeyStream {
  const unsigned char* p;
  const unsigned char* e;
  int pending = -1;
  bool unmappable = false;

  int next() {
    if (pending >= 0) {
      const int v = pending;
      pending = -1;
      return v;
    }
    if (p >= e) return -1;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    unsigned cp = 0;
    int extra = 0;
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      ++p;
      unmappable = true;
      return '?';
    }
    ++p;
    for (int k = 0; k < extra; ++k) {
      if (p >= e || (*p & 0xC0) != 0x80) {
        unmappable = true;
        return '?';
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
    }
    if (cp <= 0xFFFF) {
      const quint16 g = gbk::code(QChar(char16_t(cp)));
      if (g >= 0x100) {
        pending = g & 0xFF;
        return g >> 8;
      }
      if (g != 0) return g;
      unmappable = true;
      return '?';
    }
    unmappable = true;  // a surrogate pair: two '?'
    pending = '?';
    return '?';
  }
};

int collate(void*, int la, const void* a, int lb, const void* b) {
  return compareJetText(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

QString textOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
      return QString();
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  }
}

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray u = s.toUtf8();
  sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message) {
  const QByteArray u = message.toUtf8();
  sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// The argument as a number, or false (after setting the type error) when it
// is text that is not one.
bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double* out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      *out = sqlite3_value_double(v);
      return true;
    default:
      if (parseNumber(textOf(v), out)) return true;
      resultError(ctx, QStringLiteral("类型不匹配。"));
      return false;
  }
}

const QString& nullError() {
  static const QString s = QStringLiteral("无效使用 Null。");
  return s;
}

// A parameter's value as the statement reads it.
struct ParamValue {
  int type = SQLITE_NULL;
  qint64 integer = 0;
  double real = 0;
  QByteArray text;
};

ParamValue paramValue(const QVariant& v) {
  ParamValue out;
  if (v.isNull() || !v.isValid()) return out;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
      out.type = SQLITE_INTEGER;
      out.integer = v.toLongLong();
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      out.type = SQLITE_FLOAT;
      out.real = v.toDouble();
      break;
    default:
      out.type = SQLITE_TEXT;
      out.text = v.toString().toUtf8();
  }
  return out;
}

void resultParam(sqlite3_context* ctx, const ParamValue& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      sqlite3_result_int64(ctx, v.integer);
      return;
    case SQLITE_FLOAT:
      sqlite3_result_double(ctx, v.real);
      return;
    case SQLITE_TEXT:
      sqlite3_result_text(ctx, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
      return;
    default:
      sqlite3_result_null(ctx);
  }
}

void fnParam(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The values do not change while a statement runs, and SQLite keeps what a
  // call leaves beside a constant argument until the statement ends: a
  // parameter read once for each row of a join is looked up only once.
  if (const auto* kept = static_cast<const ParamValue*>(sqlite3_get_auxdata(ctx, 0))) {
    resultParam(ctx, *kept);
    return;
  }
  const auto* store = static_cast<const ParamStore*>(sqlite3_user_data(ctx));
  const QString name = textOf(argv[0]).toLower();
  const auto it = store->constFind(name);
  if (it == store->constEnd()) {
    resultError(ctx, QStringLiteral("参数 %1 没有值。").arg(name));
    return;
  }
  auto* value = new ParamValue(paramValue(it.value()));
  resultParam(ctx, *value);
  sqlite3_set_auxdata(ctx, 0, value, [](void* p) { delete static_cast<ParamValue*>(p); });
}

void fnCat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QString out;
  bool any = false;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    any = true;
    out += textOf(argv[i]);
  }
  if (!any) {
    sqlite3_result_null(ctx);
    return;
  }
  resultText(ctx, out);
}

bool countArg(sqlite3_context* ctx, sqlite3_value* v, qlonglong* n) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER && sqlite3_value_int64(v) >= 0) {
    *n = sqlite3_value_int64(v);
    return true;
  }
  double d;
  if (sqlite3_value_type(v) == SQLITE_NULL) {
    resultError(ctx, nullError());
    return false;
  }
  if (!numberArg(ctx, v, &d)) return false;
  if (d < 0) {
    resultError(ctx, QStringLiteral("无效的过程调用或参数。"));
    return false;
  }
  *n = qlonglong(roundHalfEven(d, 0));
  return true;
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  qlonglong n;
  if (!countArg(ctx, argv[1], &n)) return;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    // The first n characters of UTF-8 text in place, as long as none lies
    // outside the 16-bit range (a pair of units to Jet).
    const unsigned char* p = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    int i = 0;
    qlonglong chars = 0;
    bool simple = true;
    for (; i < bytes; ++i) {
      if ((p[i] & 0xC0) == 0x80) continue;
      if (p[i] >= 0xF0) simple = false;
      if (chars == n) break;
      ++chars;
    }
    if (simple) {
      sqlite3_result_text(ctx, reinterpret_cast<const char*>(p), i, SQLITE_TRANSIENT);
      return;
    }
  }
  resultText(ctx, textOf(argv[0]).left(qsizetype(n)));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  qlonglong n;
  if (!countArg(ctx, argv[1], &n)) return;
  resultText(ctx, textOf(argv[0]).right(qsizetype(n)));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type == SQLITE_TEXT) {
    // characters of UTF-8 text without building a QString
    const unsigned char* p = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    qlonglong n = 0;
    for (int i = 0; i < bytes; ++i)
      if ((p[i] & 0xC0) != 0x80) ++n;
    sqlite3_result_int64(ctx, n);
    return;
  }
  sqlite3_result_int64(ctx, textOf(argv[0]).size());
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  qlonglong start, len = -1;
  if (!countArg(ctx, argv[1], &start)) return;
  if (start < 1) return resultError(ctx, QStringLiteral("无效的过程调用或参数。"));
  if (argc > 2 && !countArg(ctx, argv[2], &len)) return;
  resultText(ctx, textOf(argv[0]).mid(qsizetype(start - 1), len < 0 ? -1 : qsizetype(len)));
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  int k = 0;
  qlonglong start = 1;
  if (argc >= 3) {
    if (!countArg(ctx, argv[0], &start)) return;
    if (start < 1) return resultError(ctx, QStringLiteral("无效的过程调用或参数。"));
    k = 1;
  }
  if (sqlite3_value_type(argv[k]) == SQLITE_NULL || sqlite3_value_type(argv[k + 1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  Qt::CaseSensitivity cs = Qt::CaseInsensitive;
  if (argc == 4 && sqlite3_value_int(argv[3]) == 0) cs = Qt::CaseSensitive;
  const QString a = textOf(argv[k]), b = textOf(argv[k + 1]);
  if (start > a.size() + 1) return sqlite3_result_int64(ctx, 0);
  const qsizetype at = a.indexOf(b, qsizetype(start - 1), cs);
  sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
  sqlite3_result_double(ctx, leadingNumber(textOf(argv[0])));
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString fmt = argc > 1 ? textOf(argv[1]) : QString();
  resultText(ctx, formatValue(variantOf(argv[0]), fmt));
}

void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_NULL) return sqlite3_result_value(ctx, argv[0]);
  if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  double d;
  if (!numberArg(ctx, argv[0], &d)) return;
  const double f = std::floor(d);
  if (std::fabs(f) < 9e15) return sqlite3_result_int64(ctx, qlonglong(f));
  sqlite3_result_double(ctx, f);
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return resultError(ctx, nullError());
  resultText(ctx, textOf(argv[0]));
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return resultError(ctx, nullError());
  double d;
  if (!numberArg(ctx, argv[0], &d)) return;
  sqlite3_result_double(ctx, d);
}

void integerConversion(sqlite3_context* ctx, sqlite3_value* v, JetType type) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return resultError(ctx, nullError());
  double d;
  if (!numberArg(ctx, v, &d)) return;
  const double r = roundHalfEven(d, 0);
  if (!integerRange(type)->contains(r)) return resultError(ctx, QStringLiteral("溢出。"));
  sqlite3_result_int64(ctx, qlonglong(r));
}

void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  integerConversion(ctx, argv[0], JetType::Short);
}
void fnCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
  integerConversion(ctx, argv[0], JetType::Long);
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(argv[0]).toLower());
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  int decimals = 0;
  if (argc > 1) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    decimals = sqlite3_value_int(argv[1]);
    if (decimals < 0) return resultError(ctx, QStringLiteral("无效的过程调用或参数。"));
  }
  if (type == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  double d;
  if (!numberArg(ctx, argv[0], &d)) return;
  sqlite3_result_double(ctx, roundHalfEven(d, decimals));
}

QDateTime dateArg(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
    return datetext::fromSerial(sqlite3_value_double(v));
  }
  return datetext::parse(textOf(v));
}

template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QDateTime dt = dateArg(argv[0]);
  if (!dt.isValid()) return resultError(ctx, QStringLiteral("类型不匹配。"));
  const QDate d = dt.date();
  sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, datetext::storedText(QDateTime::currentDateTime()));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, datetext::storedText(QDate::currentDate()));
}

// Digits of a number pattern such as "#,##0.00" or "0.0%".
QString formatNumber(double v, const QString& pattern) {
  QString p = pattern;
  bool percent = p.contains(QLatin1Char('%'));
  if (percent) v *= 100;
  const int dot = int(p.indexOf(QLatin1Char('.')));
  const QString intPart = dot >= 0 ? p.left(dot) : p;
  const QString fracPart = dot >= 0 ? p.mid(dot + 1) : QString();
  int minFrac = 0, maxFrac = 0;
  for (QChar c : fracPart) {
    if (c == QLatin1Char('0')) {
      ++minFrac;
      ++maxFrac;
    } else if (c == QLatin1Char('#')) {
      ++maxFrac;
    }
  }
  int minInt = 0;
  for (QChar c : intPart)
    if (c == QLatin1Char('0')) ++minInt;
  const bool grouping = intPart.contains(QLatin1Char(','));
  const double r = roundHalfEven(std::fabs(v), maxFrac);
  const QString digits = decimal15::fixedText(decimal15::fromDouble(r), maxFrac);
  QString ip = digits.section(QLatin1Char('.'), 0, 0);
  QString fp = maxFrac ? digits.section(QLatin1Char('.'), 1, 1) : QString();
  while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
  if (ip == QLatin1String("0") && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
  if (grouping) {
    for (int k = int(ip.size()) - 3; k > 0; k -= 3) ip.insert(k, QLatin1Char(','));
  }
  QString out = ip;
  if (!fp.isEmpty())
    out += QLatin1Char('.') + fp;
  else if (dot >= 0 && minFrac > 0)
    out += QLatin1Char('.');
  if (v < 0 && r != 0) out.prepend(QLatin1Char('-'));
  if (percent) out += QLatin1Char('%');
  return out;
}

}  // namespace

int compareJetText(const char* a, int la, const char* b, int lb) {
  const auto* ua = reinterpret_cast<const unsigned char*>(a);
  const auto* ub = reinterpret_cast<const unsigned char*>(b);
  // Equal texts are most of what groupings and look-ups compare (a name
  // beside the same name): equal bytes are equal keys, whatever the script.
  if (la == lb && std::memcmp(a, b, size_t(la)) == 0) return 0;
  // ASCII runs (codes, numbers, most keys) without the GBK table.
  const int n = la < lb ? la : lb;
  int i = 0;
  // Eight equal ASCII bytes at a time: codes of one account share long
  // beginnings, and sorting compares neighbours.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, ua + i, 8);
    std::memcpy(&y, ub + i, 8);
    if (x != y || (x & 0x8080808080808080ULL)) break;
  }
  for (; i < n; ++i) {
    unsigned cx = ua[i], cy = ub[i];
    if ((cx | cy) & 0x80) break;
    if (cx == cy) continue;
    if (cx - 'A' < 26u) cx += 32;
    if (cy - 'A' < 26u) cy += 32;
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (i == n) {
    if (la == lb) return 0;
    // one is a prefix of the other; a following character GBK lacks still sorts after nothing
    return la < lb ? -1 : 1;
  }
  KeyStream x{ua + i, ua + la};
  KeyStream y{ub + i, ub + lb};
  for (;;) {
    const int cx = x.next();
    const int cy = y.next();
    if (cx != cy) {
      if (cx < 0) return -1;
      if (cy < 0) return 1;
      return cx < cy ? -1 : 1;
    }
    if (cx < 0) break;
  }
  if (!x.unmappable && !y.unmappable) return 0;
  // Texts that differ only in characters GBK lacks.
  return gbk::compare(QString::fromUtf8(a, la), QString::fromUtf8(b, lb));
}

QVariant variantOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
      return QVariant(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
  }
}

QString formatValue(const QVariant& v, const QString& format) {
  if (v.isNull()) return QString();
  const QString f = format.trimmed();
  double d = 0;
  const bool numeric = toNumber(v, &d) && v.typeId() != QMetaType::QString;
  const QString lf = f.toLower();
  if (f.isEmpty()) return valueText(v);
  if (numeric || (v.typeId() == QMetaType::QString && parseNumber(v.toString(), &d) &&
                  !lf.contains(QLatin1Char('y')) && !lf.contains(QLatin1Char('d')))) {
    if (lf == QLatin1String("general number")) return numberText(d);
    if (lf == QLatin1String("fixed")) return formatNumber(d, QStringLiteral("0.00"));
    if (lf == QLatin1String("standard")) return formatNumber(d, QStringLiteral("#,##0.00"));
    if (lf == QLatin1String("percent")) return formatNumber(d, QStringLiteral("0.00%"));
    if (lf == QLatin1String("currency"))
      return QStringLiteral("￥") + formatNumber(d, QStringLiteral("#,##0.00"));
    if (lf == QLatin1String("yes/no")) return d != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (lf == QLatin1String("true/false")) return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (lf == QLatin1String("on/off")) return d != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    // sections for positive;negative;zero
    const QStringList sections = f.split(QLatin1Char(';'));
    QString pattern = sections.value(0);
    if (d < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
      return formatNumber(-d, sections[1]);
    }
    if (d == 0 && sections.size() > 2 && !sections[2].isEmpty()) pattern = sections[2];
    if (pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#')))
      return formatNumber(d, pattern);
    return pattern;
  }
  // dates
  QDateTime dt;
  if (v.typeId() == QMetaType::QString) dt = datetext::parse(v.toString());
  if (dt.isValid()) {
    if (lf == QLatin1String("short date")) return dt.toString(QStringLiteral("yyyy/M/d"));
    if (lf == QLatin1String("long date")) return dt.toString(QStringLiteral("yyyy年M月d日"));
    if (lf == QLatin1String("general date")) return dt.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
    // Jet: y year, m month, d day, h hour, n minute, s second
    QString out;
    for (int i = 0; i < f.size();) {
      const QChar c = f[i].toLower();
      int run = 1;
      while (i + run < f.size() && f[i + run].toLower() == c) ++run;
      const QString token = f.mid(i, run);
      if (c == QLatin1Char('y'))
        out += dt.toString(run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
      else if (c == QLatin1Char('m'))
        out += dt.toString(run == 1 ? QStringLiteral("M") : QStringLiteral("MM"));
      else if (c == QLatin1Char('d'))
        out += dt.toString(run == 1 ? QStringLiteral("d") : QStringLiteral("dd"));
      else if (c == QLatin1Char('h'))
        out += dt.toString(run == 1 ? QStringLiteral("H") : QStringLiteral("HH"));
      else if (c == QLatin1Char('n'))
        out += dt.toString(run == 1 ? QStringLiteral("m") : QStringLiteral("mm"));
      else if (c == QLatin1Char('s'))
        out += dt.toString(run == 1 ? QStringLiteral("s") : QStringLiteral("ss"));
      else
        out += token;
      i += run;
    }
    return out;
  }
  return valueText(v);
}

int registerJetFunctions(sqlite3* db, const ParamStore* params) {
  int rc = sqlite3_create_collation_v2(db, "JETGBK", SQLITE_UTF8, nullptr, collate, nullptr);
  if (rc != SQLITE_OK) return rc;
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  static const Fn fns[] = {
      {"jet_cat", -1, fnCat, true},
      {"jet_left", 2, fnLeft, true},
      {"jet_right", 2, fnRight, true},
      {"len", 1, fnLen, true},
      {"mid", 2, fnMid, true},
      {"mid", 3, fnMid, true},
      {"instr", 2, fnInstr, true},
      {"instr", 3, fnInstr, true},
      {"instr", 4, fnInstr, true},
      {"val", 1, fnVal, true},
      {"format", 1, fnFormat, true},
      {"format", 2, fnFormat, true},
      {"nz", 1, fnNz, true},
      {"nz", 2, fnNz, true},
      {"int", 1, fnInt, true},
      {"cstr", 1, fnCStr, true},
      {"cdbl", 1, fnCDbl, true},
      {"cint", 1, fnCInt, true},
      {"clng", 1, fnCLng, true},
      {"ucase", 1, fnUCase, true},
      {"lcase", 1, fnLCase, true},
      {"round", 1, fnRound, true},
      {"round", 2, fnRound, true},
      {"year", 1, fnDatePart<0>, true},
      {"month", 1, fnDatePart<1>, true},
      {"day", 1, fnDatePart<2>, true},
      {"now", 0, fnNow, false},
      {"date", 0, fnDate, false},
  };
  for (const Fn& f : fns) {
    rc = sqlite3_create_function_v2(db, f.name, f.args,
                                    f.deterministic ? pure : (SQLITE_UTF8 | SQLITE_INNOCUOUS), nullptr, f.fn,
                                    nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // The parameter values do not change while a statement runs, so SQLite may
  // read each once per statement.
  return sqlite3_create_function_v2(db, "jet_param", 1, pure, const_cast<ParamStore*>(params), fnParam,
                                    nullptr, nullptr, nullptr);
}

}  // namespace jetdb
