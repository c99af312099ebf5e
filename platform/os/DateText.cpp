#include "platform/os/DateText.h"

#include <cmath>

namespace datetext {

namespace {

// A cursor over the text with the small reads the grammar needs.
struct Reader {
  QStringView s;
  qsizetype i = 0;

  bool atEnd() const { return i >= s.size(); }
  char16_t peek(qsizetype ahead = 0) const { return i + ahead < s.size() ? s[i + ahead].unicode() : 0; }
  bool take(char16_t c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  // minDigits to maxDigits ASCII digits; -1 when fewer are there.
  int number(int minDigits, int maxDigits, int* count = nullptr) {
    int value = 0, n = 0;
    while (n < maxDigits && peek() >= u'0' && peek() <= u'9') {
      value = value * 10 + (peek() - u'0');
      ++i;
      ++n;
    }
    if (count) *count = n;
    return n < minDigits ? -1 : value;
  }
  int digitsAhead() const {
    int n = 0;
    while (peek(n) >= u'0' && peek(n) <= u'9') ++n;
    return n;
  }
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// "2024-03-05", "2024/3/5", "20240305" or "3/5/2024".
QDate readDate(Reader& r) {
  const int lead = r.digitsAhead();
  if (lead == 8) {
    const int y = r.number(4, 4), m = r.number(2, 2), d = r.number(2, 2);
    return QDate(y, m, d);
  }
  if (lead == 4) {
    const int y = r.number(4, 4);
    const char16_t sep = r.peek();
    if (sep != u'-' && sep != u'/') return {};
    r.take(sep);
    const int m = r.number(1, 2);
    if (m < 0 || !r.take(sep)) return {};
    const int d = r.number(1, 2);
    return d < 0 ? QDate() : QDate(y, m, d);
  }
  if (lead == 1 || lead == 2) {
    const int m = r.number(1, 2);
    if (!r.take(u'/')) return {};
    const int d = r.number(1, 2);
    if (d < 0 || !r.take(u'/')) return {};
    const int y = r.number(4, 4);
    return y < 0 ? QDate() : QDate(y, m, d);
  }
  return {};
}

// "13:04", "13:04:05.250", "1:04 PM".
QTime readTime(Reader& r) {
  const int h = r.number(1, 2);
  if (h < 0 || !r.take(u':')) return {};
  const int m = r.number(1, 2);
  if (m < 0) return {};
  int sec = 0, ms = 0;
  if (r.take(u':')) {
    sec = r.number(1, 2);
    if (sec < 0) return {};
    if (r.take(u'.')) {
      int count = 0;
      const int fraction = r.number(1, 3, &count);
      if (fraction < 0) return {};
      ms = count == 1 ? fraction * 100 : count == 2 ? fraction * 10 : fraction;
      r.number(0, 1000);  // finer digits are passed over
    }
  }
  qsizetype k = r.i;
  while (isBlank(r.peek(k - r.i))) ++k;
  const QStringView rest = r.s.mid(k, 2);
  const bool am = rest.compare(u"AM", Qt::CaseInsensitive) == 0;
  const bool pm = rest.compare(u"PM", Qt::CaseInsensitive) == 0;
  int hour = h;
  if (am || pm) {
    if (h < 1 || h > 12) return {};
    hour = h % 12 + (pm ? 12 : 0);
    r.i = k + 2;
  }
  return QTime(hour, m, sec, ms);
}

// "Z", "+08:00", "-0500" after an ISO time.
void skipZone(Reader& r) {
  if (r.take(u'Z') || r.take(u'z')) return;
  if (r.peek() != u'+' && r.peek() != u'-') return;
  const qsizetype start = r.i;
  ++r.i;
  if (r.number(2, 2) < 0) {
    r.i = start;
    return;
  }
  r.take(u':');
  r.number(0, 2);
}

}  // namespace

QDateTime parse(QStringView text) {
  Reader r{text.trimmed()};
  if (r.atEnd()) return {};
  const bool timeOnly = r.digitsAhead() <= 2 && r.peek(r.digitsAhead()) == u':';
  QDate date = kEpoch;
  QTime time(0, 0);
  if (!timeOnly) {
    date = readDate(r);
    if (!date.isValid()) return {};
    if (r.atEnd()) return QDateTime(date, time);
    if (!r.take(u'T')) {
      if (!isBlank(r.peek())) return {};
      while (isBlank(r.peek())) ++r.i;
    }
  }
  time = readTime(r);
  if (!time.isValid()) return {};
  if (!timeOnly) skipZone(r);
  if (!r.atEnd()) return {};
  return QDateTime(date, time);
}

QString storedText(const QDateTime& dt) { return dt.toString(QLatin1String(kStoredFormat)); }

QString storedText(const QDate& date) { return storedText(QDateTime(date, QTime(0, 0))); }

QDateTime fromSerial(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 1e9) return {};
  const double day = std::floor(serial);
  qint64 ms = qint64(std::round((serial - day) * 86400000.0));
  qint64 days = qint64(day);
  if (ms >= 86400000) {  // a time that rounds up to midnight is the next day
    ++days;
    ms -= 86400000;
  }
  return QDateTime(kEpoch.addDays(days), QTime(0, 0).addMSecs(int(ms)));
}

}  // namespace datetext
