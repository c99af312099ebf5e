/*
 * Turns cell values into display text under spreadsheet number-format codes, and converts between
 * dates and day serials. formatValue splits a code at unquoted, unbracketed semicolons with
 * splitSections and parses each part into a Section of tokens with parseSection. It then picks the
 * section that applies by sign, zero or [condition] and hands it to formatNumberSection,
 * formatDateSection, formatTextSection or generalText. Date sections read the serial through
 * serialToDateTime and so share its 1900/1904 handling. Number sections round through
 * roundedParts, which does the rounding on decimal15 digits rather than on binary doubles;
 * sections are parsed anew on each formatValue call.
 */
#include "platform/sheets/NumberFormat.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <vector>

#include "platform/os/DateText.h"
#include "platform/os/Decimal15.h"

namespace sheets {

// Looks up the code text for a built-in format number. Ids missing from the table, such as 23 to
// 26 or 41 to 44, give an empty QString, which formatValue treats as General.
QString builtinNumberFormat(int id) {
  // Built on first use and kept for the rest of the program.
  static const QHash<int, QString> codes = {
      {0, QStringLiteral("General")},
      {1, QStringLiteral("0")},
      {2, QStringLiteral("0.00")},
      {3, QStringLiteral("#,##0")},
      {4, QStringLiteral("#,##0.00")},
      {5, QStringLiteral("¥#,##0;¥-#,##0")},
      {6, QStringLiteral("¥#,##0;[Red]¥-#,##0")},
      {7, QStringLiteral("¥#,##0.00;¥-#,##0.00")},
      {8, QStringLiteral("¥#,##0.00;[Red]¥-#,##0.00")},
      {9, QStringLiteral("0%")},
      {10, QStringLiteral("0.00%")},
      {11, QStringLiteral("0.00E+00")},
      {12, QStringLiteral("# ?/?")},
      {13, QStringLiteral("# ?\?/??")},
      {14, QStringLiteral("yyyy/m/d")},
      {15, QStringLiteral("d-mmm-yy")},
      {16, QStringLiteral("d-mmm")},
      {17, QStringLiteral("mmm-yy")},
      {18, QStringLiteral("h:mm AM/PM")},
      {19, QStringLiteral("h:mm:ss AM/PM")},
      {20, QStringLiteral("h:mm")},
      {21, QStringLiteral("h:mm:ss")},
      {22, QStringLiteral("yyyy/m/d h:mm")},
      {27, QStringLiteral("yyyy\"年\"m\"月\"")},
      {28, QStringLiteral("m\"月\"d\"日\"")},
      {29, QStringLiteral("m\"月\"d\"日\"")},
      {30, QStringLiteral("m-d-yy")},
      {31, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
      {32, QStringLiteral("h\"时\"mm\"分\"")},
      {33, QStringLiteral("h\"时\"mm\"分\"ss\"秒\"")},
      {34, QStringLiteral("上午/下午h\"时\"mm\"分\"")},
      {35, QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"")},
      {36, QStringLiteral("yyyy\"年\"m\"月\"")},
      {37, QStringLiteral("#,##0 ;(#,##0)")},
      {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
      {39, QStringLiteral("#,##0.00;(#,##0.00)")},
      {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
      {45, QStringLiteral("mm:ss")},
      {46, QStringLiteral("[h]:mm:ss")},
      {47, QStringLiteral("mm:ss.0")},
      {48, QStringLiteral("##0.0E+0")},
      {49, QStringLiteral("@")},
      {50, QStringLiteral("yyyy\"年\"m\"月\"")},
      {51, QStringLiteral("m\"月\"d\"日\"")},
      {52, QStringLiteral("yyyy\"年\"m\"月\"")},
      {53, QStringLiteral("m\"月\"d\"日\"")},
      {54, QStringLiteral("m\"月\"d\"日\"")},
      {55, QStringLiteral("上午/下午h\"时\"mm\"分\"")},
      {56, QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"")},
      {57, QStringLiteral("yyyy\"年\"m\"月\"")},
      {58, QStringLiteral("m\"月\"d\"日\"")},
  };
  return codes.value(id);
}

// ---------------------------------------------------------------- numbers

QString numberText(double v) {
  // Inf and nan never reach the digit code; they show as the error text.
  if (!std::isfinite(v)) return QStringLiteral("#NUM!");
  // -0.0 compares equal to 0 and so also gives "0".
  if (v == 0) return QStringLiteral("0");
  // A whole number of at most 15 digits is its own text.
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(qint64(v));
  // d.exponent is the power of ten of the first digit, so 0.00001234 (exponent -5) takes E
  // notation while 0.0001234 (exponent -4) stays plain.
  const decimal15::Digits d = decimal15::fromDouble(v);
  // 1E+20 and 1E-05 beyond, the way spreadsheets write such numbers
  if (d.exponent < -4 || d.exponent >= 15) return decimal15::exponentText(d, true, 2);
  return decimal15::plainText(d);
}

namespace {

// The decimal text of |v| rounded (halves away from zero) to decimals places:
// integer digits (at least "0") and exactly decimals fraction digits.
void roundedParts(double v, int decimals, QString& intPart, QString& fracPart) {
  // Starts as zero with the digit text "0", so zero, inf and nan all take the fixed text of zero,
  // padded to decimals places.
  decimal15::Digits d;  // zero
  d.digits = QByteArrayLiteral("0");
  // Only the magnitude is rounded; every caller adds the minus sign itself.
  if (v != 0 && std::isfinite(v))
    d = decimal15::rounded(decimal15::fromDouble(std::fabs(v)), decimals, decimal15::Halves::AwayFromZero);
  const QString text = decimal15::fixedText(d, decimals);
  // With decimals 0 there is no point, so fracPart stays empty: 1.5 gives "2" and "".
  const qsizetype point = text.indexOf(u'.');
  intPart = point < 0 ? text : text.left(point);
  fracPart = point < 0 ? QString() : text.mid(point + 1);
}

}  // namespace

// Rounds v to decimals places, halves away from zero, on the decimal digits of the magnitude, and
// puts the sign back at the end.
double roundDecimal(double v, int decimals) {
  // Zero, inf and nan come back unchanged.
  if (!std::isfinite(v) || v == 0) return v;
  // More than 15 places count as 15. Below -308 every finite double rounds to 0, and pow(10, 309)
  // would be inf.
  if (decimals > 15) decimals = 15;
  if (decimals < -308) return 0;
  const auto away = decimal15::Halves::AwayFromZero;
  decimal15::Digits d;
  if (decimals >= 0) {
    d = decimal15::rounded(decimal15::fromDouble(std::fabs(v)), decimals, away);
  } else {
    // Negative decimals divide by ten to the -decimals, round to a whole number and shift the
    // exponent back: 1250 with -2 gives 12.5, then 13, then 1300.
    d = decimal15::rounded(decimal15::fromDouble(std::fabs(v) / std::pow(10.0, -decimals)), 0, away);
    // A result of zero keeps its plain "0" unshifted.
    if (d.digits != "0") d.exponent -= decimals;
  }
  const double r = decimal15::toDouble(d);
  return v < 0 ? -r : r;
}

// ---------------------------------------------------------------- dates

double dateToSerial(const QDate& date, bool date1904) {
  // NaN marks a date with no serial; callers test it with isnan.
  if (!date.isValid()) return NAN;
  // In the 1904 system 1 January 1904 is serial 0, and earlier dates have no serial.
  if (date1904) {
    const qint64 d = QDate(1904, 1, 1).daysTo(date);
    return d < 0 ? NAN : double(d);
  }
  // 1900 was taken as a leap year: serials before 1 March 1900 count one less.
  const qint64 d = datetext::kEpoch.daysTo(date) - (date < QDate(1900, 3, 1) ? 1 : 0);
  // Results below 1 have no serial in the 1900 system and give NaN.
  return d < 1 ? NAN : double(d);
}

// The time of day adds as a fraction of 86,400,000 ms: 18:00 adds 0.75.
double dateTimeToSerial(const QDateTime& dt, bool date1904) {
  const double d = dateToSerial(dt.date(), date1904);
  if (std::isnan(d)) return d;
  return d + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime serialToDateTime(double serial, bool date1904) {
  // Negative serials, inf, nan and serials at or past the upper bound return an invalid QDateTime,
  // which formatDateSection shows as "#".
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return {};
  qint64 days = qint64(std::floor(serial));
  // The fraction is rounded to whole seconds. A fraction that rounds to 86400 rolls into the next
  // day, so 0.9999999 (86399.99 s) gives the next midnight.
  qint64 secs = qint64(std::llround((serial - double(days)) * 86400.0));
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  QDate d;
  if (date1904) {
    d = QDate(1904, 1, 1).addDays(days);
  } else if (days >= 61) {
    d = datetext::kEpoch.addDays(days);
  } else if (days == 60) {
    d = QDate(1900, 2, 28);  // the day that never was
  } else {
    d = datetext::kEpoch.addDays(days + 1);
  }
  // secs is below 86400 here, so addSecs stays within the day.
  return QDateTime(d, QTime(0, 0).addSecs(int(secs)));
}

// ---------------------------------------------------------------- format codes

namespace {

// Token kinds of a parsed section: digit placeholders, number punctuation, text and General
// markers, and date or time parts whose suffix counts the letters, as Month3 for mmm. The Elapsed
// kinds stand for [h], [m] and [s].
enum class Tok {
  Literal,
  Zero,
  Hash,
  Question,
  Point,
  Comma,
  Percent,
  Exp,
  At,
  General,
  Year2,
  Year4,
  Month,
  Month2,
  Month3,
  Month4,
  Month5,
  Day,
  Day2,
  Day3,
  Day4,
  Weekday3,  // aaa: 一
  Weekday4,  // aaaa: 星期一
  Hour,
  Hour2,
  Minute,
  Minute2,
  Second,
  Second2,
  AmPm,    // AM/PM
  AP,      // A/P
  AmPmCn,  // 上午/下午
  ElapsedH,
  ElapsedM,
  ElapsedS,
};

// lower is set for an AM/PM or A/P written with a lowercase first "a", and prints the marker in
// lowercase.
struct Token {
  Tok kind;
  QString text;  // literal text; the exponent sign for Exp
  bool lower = false;
};

struct Section {
  std::vector<Token> toks;
  QColor color;
  bool hasColor = false;
  bool isDate = false;
  bool hasNumber = false;
  bool hasAt = false;
  bool isGeneral = false;
  // condition such as [<0]; op empty when none
  QString condOp;
  double condValue = 0;
};

// Only these eight names give a colour. Any other name returns an invalid QColor, and parseSection
// then ignores that bracket.
QColor namedColor(const QString& name) {
  const QString n = name.toLower();
  if (n == u"red") return QColor(255, 0, 0);
  if (n == u"blue") return QColor(0, 0, 255);
  if (n == u"green") return QColor(0, 128, 0);
  if (n == u"black") return QColor(0, 0, 0);
  if (n == u"white") return QColor(255, 255, 255);
  if (n == u"cyan") return QColor(0, 255, 255);
  if (n == u"magenta") return QColor(255, 0, 255);
  if (n == u"yellow") return QColor(255, 255, 0);
  return {};
}

// Splits at semicolons outside quotes, brackets and backslash escapes, and keeps those characters
// in the parts for parseSection. It returns at least one part, so front() and secs[0] exist. "0;;"
// gives three parts, the last two empty.
std::vector<QString> splitSections(const QString& code) {
  std::vector<QString> out;
  QString cur;
  bool quote = false;
  bool bracket = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (quote) {
      cur += c;
      if (c == u'"') quote = false;
      continue;
    }
    // A backslash and the character after it stay together, so \; is not a separator.
    if (c == u'\\' && i + 1 < code.size()) {
      cur += c;
      cur += code[++i];
      continue;
    }
    if (c == u'"') quote = true;
    if (c == u'[') bracket = true;
    if (c == u']') bracket = false;
    if (c == u';' && !bracket) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return out;
}

// Reads one section left to right into tokens and merges neighbouring literal text into one
// Literal token. The first rule that matches wins, so quotes, escapes and brackets are taken
// before any letter is read as a date part.
Section parseSection(const QString& s) {
  Section sec;
  auto lit = [&](const QString& t) {
    if (!sec.toks.empty() && sec.toks.back().kind == Tok::Literal)
      sec.toks.back().text += t;
    else
      sec.toks.push_back({Tok::Literal, t});
  };
  auto startsWithCI = [&](qsizetype i, QStringView w) {
    return s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0;
  };
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = s[i];
    const char16_t u = c.unicode();
    if (u == u'"') {
      // An unclosed quote takes the rest of the section as literal text.
      const qsizetype end = s.indexOf(u'"', i + 1);
      lit(s.mid(i + 1, (end < 0 ? n : end) - i - 1));
      i = end < 0 ? n : end + 1;
      continue;
    }
    if (u == u'\\') {
      if (i + 1 < n) lit(QString(s[i + 1]));
      i += 2;
      continue;
    }
    // "_" and the character after it become one space.
    if (u == u'_') {
      lit(QStringLiteral(" "));
      i += 2;
      continue;
    }
    // "*" and its fill character are dropped; no fill is done.
    if (u == u'*') {
      i += 2;
      continue;
    }
    if (u == u'[') {
      const qsizetype end = s.indexOf(u']', i + 1);
      const QString inner = s.mid(i + 1, (end < 0 ? n : end) - i - 1);
      i = end < 0 ? n : end + 1;
      const QString low = inner.toLower();
      // Bracket contents, in this order: [$text-x] gives the literal up to the dash ("[$abc-1]"
      // gives "abc"), then elapsed [h], [m] or [s], then a condition, then a colour name. Anything
      // else is dropped.
      if (low.startsWith(u'$')) {
        const qsizetype dash = inner.indexOf(u'-');
        lit(inner.mid(1, dash < 0 ? -1 : dash - 1));
      } else if (low == u"h" || low == u"hh") {
        sec.toks.push_back({Tok::ElapsedH, {}});
        sec.isDate = true;
      } else if (low == u"m" || low == u"mm") {
        sec.toks.push_back({Tok::ElapsedM, {}});
        sec.isDate = true;
      } else if (low == u"s" || low == u"ss") {
        sec.toks.push_back({Tok::ElapsedS, {}});
        sec.isDate = true;
      } else if (!inner.isEmpty() && (inner[0] == u'<' || inner[0] == u'>' || inner[0] == u'=')) {
        // The leading run of < > = is the operator and the rest is the number, so [<=100] gives
        // "<=" and 100. An unreadable number reads as 0.
        qsizetype k = 0;
        while (k < inner.size() && (inner[k] == u'<' || inner[k] == u'>' || inner[k] == u'=')) ++k;
        sec.condOp = inner.left(k);
        sec.condValue = inner.mid(k).toDouble();
      } else {
        const QColor col = namedColor(inner);
        if (col.isValid()) {
          sec.color = col;
          sec.hasColor = true;
        }
      }
      continue;
    }
    // General is matched before single letters so that its "e" and "a" are not read as date parts.
    if (startsWithCI(i, u"General")) {
      sec.toks.push_back({Tok::General, {}});
      sec.isGeneral = true;
      i += 7;
      continue;
    }
    // AM/PM and A/P are matched before the run of "a" letters. Only the case of the first letter
    // sets lower.
    if (startsWithCI(i, u"AM/PM")) {
      sec.toks.push_back({Tok::AmPm, {}, u == u'a'});
      sec.isDate = true;
      i += 5;
      continue;
    }
    if (startsWithCI(i, u"A/P")) {
      sec.toks.push_back({Tok::AP, {}, u == u'a'});
      sec.isDate = true;
      i += 3;
      continue;
    }
    if (s.mid(i, 5) == u"上午/下午") {
      sec.toks.push_back({Tok::AmPmCn, {}});
      sec.isDate = true;
      i += 5;
      continue;
    }
    switch (u) {
      case u'0':
        sec.toks.push_back({Tok::Zero, {}});
        sec.hasNumber = true;
        ++i;
        continue;
      case u'#':
        sec.toks.push_back({Tok::Hash, {}});
        sec.hasNumber = true;
        ++i;
        continue;
      case u'?':
        sec.toks.push_back({Tok::Question, {}});
        sec.hasNumber = true;
        ++i;
        continue;
      case u'.':
        sec.toks.push_back({Tok::Point, {}});
        ++i;
        continue;
      case u',':
        sec.toks.push_back({Tok::Comma, {}});
        ++i;
        continue;
      case u'%':
        sec.toks.push_back({Tok::Percent, {}});
        ++i;
        continue;
      case u'@':
        sec.toks.push_back({Tok::At, {}});
        sec.hasAt = true;
        ++i;
        continue;
      default:
        break;
    }
    // E+ or E- starts the exponent. An E with no sign falls through to the letter rules below,
    // where e is a year.
    if ((u == u'E' || u == u'e') && i + 1 < n && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
      sec.toks.push_back({Tok::Exp, QString(s[i + 1])});
      i += 2;
      continue;
    }
    const char16_t lc = QChar(u).toLower().unicode();
    // A run of one date letter, in any case, becomes one token whose length picks the kind: y and
    // yy give Year2, longer y runs and every e run give Year4, m to mmmmm give Month to Month5, d
    // to dddd give Day to Day4.
    if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u's' || lc == u'a' || lc == u'e') {
      qsizetype j = i;
      while (j < n && s[j].toLower().unicode() == lc) ++j;
      const int len = int(j - i);
      i = j;
      // A run of one or two "a" is plain text; three or more give the weekday tokens.
      if (lc == u'a') {
        if (len >= 3) {
          sec.toks.push_back({len >= 4 ? Tok::Weekday4 : Tok::Weekday3, {}});
          sec.isDate = true;
        } else {
          lit(QString(len, QChar(u)));
        }
        continue;
      }
      // A run of m is first taken as a month; the pass below turns it into minutes where the
      // neighbours call for it.
      sec.isDate = true;
      Tok k = Tok::Literal;
      if (lc == u'y' || lc == u'e') k = (len <= 2 && lc == u'y') ? Tok::Year2 : Tok::Year4;
      if (lc == u'm')
        k = len == 1   ? Tok::Month
            : len == 2 ? Tok::Month2
            : len == 3 ? Tok::Month3
            : len == 4 ? Tok::Month4
                       : Tok::Month5;
      if (lc == u'd') k = len == 1 ? Tok::Day : len == 2 ? Tok::Day2 : len == 3 ? Tok::Day3 : Tok::Day4;
      if (lc == u'h') k = len == 1 ? Tok::Hour : Tok::Hour2;
      if (lc == u's') k = len == 1 ? Tok::Second : Tok::Second2;
      sec.toks.push_back({k, {}});
      continue;
    }
    lit(QString(c));
    ++i;
  }
  if (sec.isDate) {
    // "m" right after an hour or right before a second means minutes.
    for (size_t t = 0; t < sec.toks.size(); ++t) {
      Tok& k = sec.toks[t].kind;
      if (k != Tok::Month && k != Tok::Month2) continue;
      bool minute = false;
      // Looking back, literals are skipped and the first other token decides. In h:mm the mm
      // follows Hour across the ":" literal and becomes Minute2; in yyyy-mm-dd it meets Year4 and
      // stays Month2.
      for (size_t b = t; b-- > 0;) {
        const Tok pk = sec.toks[b].kind;
        if (pk == Tok::Literal) continue;
        minute = pk == Tok::Hour || pk == Tok::Hour2 || pk == Tok::ElapsedH;
        break;
      }
      for (size_t f = t + 1; !minute && f < sec.toks.size(); ++f) {
        const Tok fk = sec.toks[f].kind;
        if (fk == Tok::Literal) continue;
        minute = fk == Tok::Second || fk == Tok::Second2 || fk == Tok::ElapsedS;
        break;
      }
      if (minute) k = (k == Tok::Month) ? Tok::Minute : Tok::Minute2;
    }
    // In a date section digits and points are literal (fractions of seconds aside).
    for (Token& t : sec.toks) {
      if (t.kind == Tok::Zero)
        t = {Tok::Literal, QStringLiteral("0")};
      else if (t.kind == Tok::Point)
        t = {Tok::Literal, QStringLiteral(".")};
      else if (t.kind == Tok::Comma)
        t = {Tok::Literal, QStringLiteral(",")};
      else if (t.kind == Tok::Hash)
        t = {Tok::Literal, QStringLiteral("#")};
    }
    // Cleared so that a date section is never taken for a number section.
    sec.hasNumber = false;
  }
  return sec;
}

bool isDigitTok(Tok k) { return k == Tok::Zero || k == Tok::Hash || k == Tok::Question; }

// Puts a comma before each group of three digits counted from the right: "1234567" gives
// "1,234,567".
QString groupThousands(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

// Text of |v| under General. Magnitudes at or above 1e11 or below 1e-9 take E notation with six
// significant digits; the rest take plain text of at most 11 characters without the sign.
QString generalText(double v) {
  if (v == 0) return QStringLiteral("0");
  const double a = std::fabs(v);
  if (a >= 1e11 || a < 1e-9) {
    // six significant digits, trailing zeros dropped: 1.23457E+11, 1.2E-10
    const decimal15::Digits d = decimal15::fromDouble(v);
    return decimal15::exponentText(decimal15::rounded(d, 5 - d.exponent, decimal15::Halves::AwayFromZero),
                                   true, 2);
  }
  // Example: 0.000123456789012 has intDigits 1, so dec is 9 and the text is "0.000123457", 11
  // characters, which is returned at once.
  for (int sig = 10; sig >= 1; --sig) {
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    const int dec = std::max(0, sig - intDigits);
    QString ip, fp;
    roundedParts(v, dec, ip, fp);
    while (fp.endsWith(u'0')) fp.chop(1);
    QString s = ip;
    if (!fp.isEmpty()) s += u'.' + fp;
    // The sign is added after the length test, and never to a result that rounded to "0".
    if (s.size() <= 11 || dec == 0) return v < 0 && s != u"0" ? u'-' + s : s;
  }
  return numberText(v);
}

// Writes |v| into the placeholders of one number section, with literals in place. "-" is prepended
// only when autoMinus is set and the shown digits are not all zero.
QString formatNumberSection(double v, const Section& sec, bool autoMinus) {
  const auto& toks = sec.toks;
  // Layout of the number part: integer placeholders, point, fraction placeholders, exponent.
  int pointAt = -1, expAt = -1;
  int firstDigit = -1, lastDigit = -1;
  int percents = 0;
  // The first pass finds the first and last digit placeholders, the first point before any
  // exponent, the exponent, and the number of % signs.
  for (int i = 0; i < int(toks.size()); ++i) {
    const Tok k = toks[i].kind;
    if (k == Tok::Percent) ++percents;
    if (isDigitTok(k)) {
      if (firstDigit < 0) firstDigit = i;
      lastDigit = i;
    }
    if (k == Tok::Point && pointAt < 0 && expAt < 0) pointAt = i;
    if (k == Tok::Exp && expAt < 0) expAt = i;
  }
  double a = std::fabs(v);
  // Each % multiplies by 100: 0.125 under 0.0% shows 12.5%.
  for (int p = 0; p < percents; ++p) a *= 100;
  // A number the format scales past any double fills the cell with "#".
  if (!std::isfinite(a)) return QString(11, u'#');
  // Commas right after the last integer or fraction placeholder scale by 1000 each.
  int scaleCommas = 0;
  {
    // Example: #,##0, has one comma after the last 0, so 1234567 is divided by 1000. The comma
    // inside the placeholders sets thousands, and the result shows 1,235.
    const int endNum = expAt >= 0 ? expAt : int(toks.size());
    int i = (lastDigit >= 0 ? lastDigit : -1);
    if (i >= 0 && i < endNum) {
      for (int j = i + 1; j < endNum && toks[j].kind == Tok::Comma; ++j) ++scaleCommas;
    }
  }
  for (int p = 0; p < scaleCommas; ++p) a /= 1000;
  bool thousands = false;
  for (int i = firstDigit; i >= 0 && i < lastDigit && (pointAt < 0 || i < pointAt); ++i)
    if (toks[i].kind == Tok::Comma) thousands = true;

  // Placeholders before the point, or before E, or all of them when neither exists, are integer
  // slots. Those after the point are fraction slots. Those after E only set the exponent's minimum
  // width.
  const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : lastDigit + 1);
  std::vector<int> intSlots, fracSlots, expSlots;
  for (int i = 0; i < int(toks.size()); ++i) {
    if (!isDigitTok(toks[i].kind)) continue;
    if (expAt >= 0 && i > expAt)
      expSlots.push_back(i);
    else if (i < intEnd)
      intSlots.push_back(i);
    else
      fracSlots.push_back(i);
  }
  const int decimals = int(fracSlots.size());
  int exponent = 0;
  // Under 0.00E+00 one integer slot gives 12345 the exponent 4 and mantissa 1.2345. Under ##0.0E+0
  // three integer slots hold the exponent at a multiple of 3, so 12345 gives exponent 3 and
  // 12.345.
  if (expAt >= 0 && a != 0) {
    const int intCount = std::max<int>(1, int(intSlots.size()));
    exponent = int(std::floor(std::log10(a))) - (intCount - 1);
    // engineering-style codes (##0.0E+0) keep exponents at multiples of the integer width
    if (intSlots.size() > 1 && toks[intSlots.front()].kind == Tok::Hash) {
      const int step = int(intSlots.size());
      exponent = int(std::floor(std::log10(a)));
      exponent -= ((exponent % step) + step) % step;
    }
    a /= std::pow(10.0, exponent);
    // rounding may carry into another digit
    QString ip, fp;
    roundedParts(a, decimals, ip, fp);
    // With one integer slot, 9.996 at two places rounds to "10.00". The mantissa is divided by ten
    // and the exponent raised, so the final rounding gives 1.00.
    if (intSlots.size() <= 1 && ip.size() > 1) {
      a /= 10;
      ++exponent;
    }
  }
  QString ip, fp;
  roundedParts(a, decimals, ip, fp);
  // A zero integer part is dropped unless a 0 placeholder asks for it, so #.00 shows 0.5 as .50.
  if (ip == u"0") {
    bool anyZero = false;
    for (int s : intSlots) anyZero |= toks[s].kind == Tok::Zero;
    if (!anyZero) ip.clear();
  }
  // True when every shown digit is zero, so -0.001 under 0.00 shows 0.00 with no minus.
  const bool isZero = std::all_of(ip.begin(), ip.end(), [](QChar c) { return c == u'0'; }) &&
                      std::all_of(fp.begin(), fp.end(), [](QChar c) { return c == u'0'; });

  // Integer digits into their slots, right to left; surplus digits go to the first slot.
  std::vector<QString> slotText(toks.size());
  {
    qsizetype di = ip.size();
    for (int s = int(intSlots.size()) - 1; s >= 0; --s) {
      const int t = intSlots[s];
      QString out;
      if (di > 0) {
        if (s == 0) {
          out = ip.left(di);
          di = 0;
        } else {
          out = ip[--di];
        }
      } else {
        // A slot with no digit left shows "0" under 0, a space under ? and nothing under #.
        out = toks[t].kind == Tok::Zero       ? QStringLiteral("0")
              : toks[t].kind == Tok::Question ? QStringLiteral(" ")
                                              : QString();
      }
      slotText[t] = out;
    }
    if (intSlots.empty() && !ip.isEmpty() && ip != u"0") {
      // no integer placeholder: digits go before the point
      if (pointAt >= 0) slotText[pointAt] = ip;
    }
  }
  // Fraction digits left to right; trailing zeros vanish under "#" and become blanks under "?".
  {
    int lastSignificant = -1;
    for (int i = 0; i < int(fp.size()); ++i)
      if (fp[i] != u'0') lastSignificant = i;
    for (int s = 0; s < int(fracSlots.size()); ++s) {
      const int t = fracSlots[s];
      const Tok k = toks[t].kind;
      // Example: fraction digits "50" show as "5" under 0#, as "50" under 00 and as "5 " under 0?.
      if (s <= lastSignificant || k == Tok::Zero)
        slotText[t] = fp[s];
      else
        slotText[t] = k == Tok::Question ? QStringLiteral(" ") : QString();
    }
  }
  // Non-digits at the front of the joined text, such as the space of a ? slot, stay before the
  // grouped digits. The whole result goes into the first slot and the other slots are emptied.
  if (thousands && !intSlots.empty()) {
    // Group the integer text that sits in the slots (before the point).
    QString digits;
    for (int s : intSlots) digits += slotText[s];
    QString lead;
    qsizetype k = 0;
    while (k < digits.size() && !digits[k].isDigit()) lead += digits[k++];
    const QString grouped = lead + groupThousands(digits.mid(k));
    for (size_t s = 0; s < intSlots.size(); ++s) slotText[intSlots[s]] = s == 0 ? grouped : QString();
  }
  QString out;
  // The second pass writes tokens in order. Commas are never written, because they only set
  // grouping or scaling.
  for (int i = 0; i < int(toks.size()); ++i) {
    const Token& t = toks[i];
    switch (t.kind) {
      case Tok::Literal:
        out += t.text;
        break;
      case Tok::Zero:
      case Tok::Hash:
      case Tok::Question:
        if (expAt >= 0 && i > expAt) break;  // written with the exponent
        out += slotText[i];
        break;
      case Tok::Point:
        if (i == pointAt) {
          out += slotText[i];  // integer digits of a code without integer slots
          if (!fracSlots.empty() || true) out += u'.';
        } else {
          out += u'.';
        }
        break;
      case Tok::Comma:
        break;
      case Tok::Percent:
        out += u'%';
        break;
      // E, then "-" for a negative exponent or "+" only when the code has E+, then the digits
      // padded to the number of 0 slots after E: 12345 under 0.00E+00 gives 1.23E+04.
      case Tok::Exp: {
        out += u'E';
        if (exponent < 0)
          out += u'-';
        else if (t.text == u"+")
          out += u'+';
        QString e = QString::number(std::abs(exponent));
        int minDigits = 0;
        for (int s : expSlots) minDigits += toks[s].kind == Tok::Zero ? 1 : 0;
        while (e.size() < minDigits) e.prepend(u'0');
        out += e;
        break;
      }
      case Tok::At:
        break;
      case Tok::General:
        // General inside a number section writes unsigned text; the sign comes from autoMinus.
        out += generalText(std::fabs(v));
        break;
      default:
        break;
    }
  }
  if (pointAt >= 0 && fracSlots.empty() && out.endsWith(u'.') && toks.back().kind != Tok::Point) {
    // "0." keeps its point only where the code ends with it
  }
  if (autoMinus && v < 0 && !isZero) out.prepend(u'-');
  return out;
}

// Writes each token of a date or time section from the date and time that serialToDateTime gives
// for v. Month and weekday names are the English ones in the tables; aaa and aaaa take their
// characters from cnDays.
QString formatDateSection(double v, const Section& sec, bool date1904) {
  const QDateTime dt = serialToDateTime(v, date1904);
  // A serial with no date fills the text with 11 "#".
  if (!dt.isValid()) return QString(11, u'#');
  const QDate d = dt.date();
  const QTime tm = dt.time();
  bool twelve = false;
  for (const Token& t : sec.toks)
    if (t.kind == Tok::AmPm || t.kind == Tok::AP || t.kind == Tok::AmPmCn) twelve = true;
  static const char* const monthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const monthsLong[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
  static const char* const daysShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const daysLong[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
  static const char16_t cnDays[] = u"一二三四五六日";
  auto two = [](int x) { return QStringLiteral("%1").arg(x, 2, 10, QChar(u'0')); };
  int hour = tm.hour();
  // When the section has any AM/PM marker, hours run from 1 to 12: 0 shows as 12 and 13 as 1.
  if (twelve) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  // Elapsed tokens count the whole serial rounded to seconds, not the time of day: 1.5 gives 36
  // under [h] and 2160 under [m]. An mm after [h] has become Minute2 and shows the minute within
  // the hour.
  const double totalSeconds = std::round(v * 86400.0);
  QString out;
  for (const Token& t : sec.toks) {
    switch (t.kind) {
      case Tok::Literal:
        out += t.text;
        break;
      case Tok::Year2:
        out += two(d.year() % 100);
        break;
      case Tok::Year4:
        out += QString::number(d.year());
        break;
      case Tok::Month:
        out += QString::number(d.month());
        break;
      case Tok::Month2:
        out += two(d.month());
        break;
      case Tok::Month3:
        out += QLatin1String(monthsShort[d.month() - 1]);
        break;
      case Tok::Month4:
        out += QLatin1String(monthsLong[d.month() - 1]);
        break;
      case Tok::Month5:
        out += QChar(monthsShort[d.month() - 1][0]);
        break;
      case Tok::Day:
        out += QString::number(d.day());
        break;
      case Tok::Day2:
        out += two(d.day());
        break;
      case Tok::Day3:
        out += QLatin1String(daysShort[d.dayOfWeek() - 1]);
        break;
      case Tok::Day4:
        out += QLatin1String(daysLong[d.dayOfWeek() - 1]);
        break;
      case Tok::Weekday3:
        out += QChar(cnDays[d.dayOfWeek() - 1]);
        break;
      case Tok::Weekday4:
        out += QStringLiteral("星期") + QChar(cnDays[d.dayOfWeek() - 1]);
        break;
      case Tok::Hour:
        out += QString::number(hour);
        break;
      case Tok::Hour2:
        out += two(hour);
        break;
      case Tok::Minute:
        out += QString::number(tm.minute());
        break;
      case Tok::Minute2:
        out += two(tm.minute());
        break;
      case Tok::Second:
        out += QString::number(tm.second());
        break;
      case Tok::Second2:
        out += two(tm.second());
        break;
      case Tok::AmPm:
        // The marker reads the 24-hour clock, before the conversion to 12-hour time.
        out += tm.hour() < 12 ? (t.lower ? u"am" : u"AM") : (t.lower ? u"pm" : u"PM");
        break;
      case Tok::AP:
        out += tm.hour() < 12 ? (t.lower ? u"a" : u"A") : (t.lower ? u"p" : u"P");
        break;
      case Tok::AmPmCn:
        out += tm.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
        break;
      case Tok::ElapsedH:
        out += QString::number(qint64(totalSeconds) / 3600);
        break;
      case Tok::ElapsedM:
        out += QString::number(qint64(totalSeconds) / 60);
        break;
      case Tok::ElapsedS:
        out += QString::number(qint64(totalSeconds));
        break;
      default:
        break;
    }
  }
  return out;
}

bool conditionHolds(const Section& s, double v) {
  const QString& op = s.condOp;
  const double c = s.condValue;
  if (op == u"<") return v < c;
  if (op == u"<=") return v <= c;
  if (op == u">") return v > c;
  if (op == u">=") return v >= c;
  if (op == u"=") return v == c;
  if (op == u"<>") return v != c;
  // An empty or unknown operator counts as holding.
  return true;
}

// Writes only literals and @, which stands for the text; every other token is skipped.
QString formatTextSection(const QString& text, const Section& sec) {
  QString out;
  for (const Token& t : sec.toks) {
    if (t.kind == Tok::Literal)
      out += t.text;
    else if (t.kind == Tok::At)
      out += text;
  }
  return out;
}

}  // namespace

// Only the first section decides, so [h]:mm counts as well. An empty code is not a date format.
bool isDateTimeFormat(const QString& code) {
  if (code.isEmpty()) return false;
  const auto parts = splitSections(code);
  return parseSection(parts.front()).isDate;
}

// True only when the first section has a calendar part; a time alone such as h:mm or mm:ss gives
// false.
bool hasDatePart(const QString& code) {
  if (code.isEmpty()) return false;
  const Section s = parseSection(splitSections(code).front());
  for (const Token& t : s.toks) {
    switch (t.kind) {
      case Tok::Year2:
      case Tok::Year4:
      case Tok::Month:
      case Tok::Month2:
      case Tok::Month3:
      case Tok::Month4:
      case Tok::Month5:
      case Tok::Day:
      case Tok::Day2:
      case Tok::Day3:
      case Tok::Day4:
      case Tok::Weekday3:
      case Tok::Weekday4:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Whatever the code, Empty gives empty text, logical values give TRUE or FALSE and errors give
// their own text. color is written only when it is non-null and the chosen section names a colour;
// otherwise it keeps what the caller put there.
QString formatValue(const Value& value, const QString& codeIn, bool date1904, QColor* color) {
  const QString code = codeIn.isEmpty() ? QStringLiteral("General") : codeIn;
  switch (value.type()) {
    case Value::Type::Empty:
      return {};
    case Value::Type::Boolean:
      return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Type::Error:
      return value.textValue();
    case Value::Type::Text: {
      // Text takes the first section that holds @.
      const auto parts = splitSections(code);
      for (const QString& p : parts) {
        const Section s = parseSection(p);
        if (s.hasAt) {
          if (color && s.hasColor) *color = s.color;
          return formatTextSection(value.textValue(), s);
        }
      }
      // Without any @, a fourth section, when present, writes its literals before the text and
      // sets its colour.
      if (parts.size() >= 4) {
        const Section s = parseSection(parts[3]);
        if (color && s.hasColor) *color = s.color;
        return formatTextSection(value.textValue(), s) + value.textValue();
      }
      return value.textValue();
    }
    case Value::Type::Number:
      break;
  }
  const double v = value.toNumber();
  // inf and nan are no spreadsheet numbers: they show as the error the
  // engine stores for them, whatever the format.
  if (!std::isfinite(v)) return QStringLiteral("#NUM!");
  const auto parts = splitSections(code);
  std::vector<Section> secs;
  for (const QString& p : parts) secs.push_back(parseSection(p));
  // The section that applies, and whether the number keeps its own minus sign.
  const Section* sec = &secs[0];
  bool autoMinus = true;
  const bool conditional = !secs[0].condOp.isEmpty();
  if (conditional) {
    // [condition] sections: the first whose condition holds; numbers keep their sign
    if (secs.size() > 1 && !conditionHolds(secs[0], v)) {
      sec = (secs[1].condOp.isEmpty() || conditionHolds(secs[1], v) || secs.size() < 3) ? &secs[1] : &secs[2];
    }
  } else if (v < 0 && secs.size() >= 2 && !secs[1].toks.empty()) {
    sec = &secs[1];
    autoMinus = false;
  } else if (v < 0 && secs.size() >= 2) {
    return {};
  } else if (v == 0 && secs.size() >= 3) {
    sec = &secs[2];
  }
  if (color && sec->hasColor) *color = sec->color;
  // A plain General section gets the General text, with the minus added back when autoMinus is set
  // and the text is not "0".
  if (sec->isGeneral && sec->toks.size() == 1) {
    const QString g = generalText(std::fabs(v));
    return autoMinus && v < 0 && g != u"0" ? u'-' + g : g;
  }
  if (sec->isDate) {
    // Negative numbers have no date and fill the text with "#".
    if (v < 0) return QString(11, u'#');
    return formatDateSection(v, *sec, date1904);
  }
  if (!sec->hasNumber) {
    // Only literals (and perhaps General or @): the literal text, a minus for negatives.
    QString out;
    for (const Token& t : sec->toks) {
      if (t.kind == Tok::Literal)
        out += t.text;
      else if (t.kind == Tok::General || t.kind == Tok::At)
        out += generalText(std::fabs(v));
      else if (t.kind == Tok::Percent)
        out += u'%';
    }
    if (autoMinus && v < 0) out.prepend(u'-');
    return out;
  }
  return formatNumberSection(v, *sec, autoMinus);
}

}  // namespace sheets
