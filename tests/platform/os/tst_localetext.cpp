// Numbers and dates in text must not follow the process locale. Qt applies the
// environment's locale at start-up, so every case runs under the C locale and
// under a decimal-comma locale (de_DE.UTF-8, which scripts/deps.sh installs).

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetValue.h"
#include "platform/os/DateText.h"
#include "platform/os/Decimal15.h"
#include "platform/sheets/NumberFormat.h"
#include "platform/sheets/Workbook.h"

namespace {

const char* const kLocales[] = {"C", "de_DE.UTF-8"};

// Sets the whole C locale for one case, as Qt would from the environment.
class LocaleScope {
 public:
  explicit LocaleScope(const QByteArray& name) : m_old(std::setlocale(LC_ALL, nullptr)) {
    m_ok = std::setlocale(LC_ALL, name.constData()) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, m_old.constData()); }
  bool ok() const { return m_ok; }

 private:
  QByteArray m_old;
  bool m_ok = false;
};

#define ENTER_LOCALE()                                                                                     \
  QFETCH(QByteArray, locale);                                                                              \
  LocaleScope scope(locale);                                                                               \
  QVERIFY2(scope.ok(), QByteArray("no locale " + locale + " (scripts/deps.sh generates it)").constData()); \
  QCOMPARE(std::localeconv()->decimal_point[0], locale == "C" ? '.' : ',')

// The rows that addRow adds, once for each locale (the first column).
template <typename AddRow>
void forEachLocale(AddRow addRow) {
  for (const char* l : kLocales) addRow(QByteArray(l));
}

QString dateTimeText(const QDateTime& dt) {
  return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("invalid");
}

}  // namespace

class TstLocaleText : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  jetdb::ConnectionPtr m_db;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("t.mdb"));
    jetdb::Connection::create(path, QStringLiteral("pw"));
    m_db = jetdb::Connection::open(path, QStringLiteral("pw"));
  }

  void numberText_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sheet");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, double v, const char* jet, const char* sheet) {
        QTest::newRow(QByteArray(l + ": " + name).constData())
            << l << v << QString::fromLatin1(jet) << QString::fromLatin1(sheet);
      };
      row("fraction", 12.5, "12.5", "12.5");
      row("binary noise", 0.1 + 0.2, "0.3", "0.3");
      row("negative", -1234567.891, "-1234567.891", "-1234567.891");
      row("small", 0.0001, "0.0001", "0.0001");
      row("below 1E-5", 1.5e-6, "1.5E-6", "1.5E-06");
      row("1E-5", 0.00001, "0.00001", "1E-05");
      row("large", 1e20, "1E20", "1E+20");
      row("sixteen digits", 123456789012345678.0, "1.23456789012346E17", "1.23456789012346E+17");
      row("fifteen digits", 0.123456789012345678, "0.123456789012346", "0.123456789012346");
    });
  }
  void numberText() {
    QFETCH(double, value);
    QFETCH(QString, jet);
    QFETCH(QString, sheet);
    ENTER_LOCALE();
    QCOMPARE(jetdb::numberText(value), jet);
    QCOMPARE(jetdb::valueText(QVariant(value)), jet);
    QCOMPARE(sheets::numberText(value), sheet);
  }

  // Val() and the whole-text number check.
  void readingNumbers_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("val");
    QTest::addColumn<bool>("isNumber");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, const char* text, double val, bool isNumber) {
        QTest::newRow(QByteArray(l + ": " + name).constData())
            << l << QString::fromLatin1(text) << val << isNumber;
      };
      row("point", "12.5", 12.5, true);
      row("trailing text", "12.5abc", 12.5, false);
      row("blanks inside", " 1 2.5 ", 12.5, false);
      row("exponent", "1.5e3", 1500, true);
      row("Jet exponent D", "1.5D2x", 150, false);
      row("comma is no point", "1,5", 1, false);
      row("leading point", "-.5", -0.5, true);
      row("hexadecimal", "&H1F", 31, false);
      row("nothing", "abc", 0, false);
    });
  }
  void readingNumbers() {
    QFETCH(QString, text);
    QFETCH(double, val);
    QFETCH(bool, isNumber);
    ENTER_LOCALE();
    QCOMPARE(jetdb::leadingNumber(text), val);
    double parsed = -1;
    QCOMPARE(jetdb::parseNumber(text, &parsed), isNumber);
    if (isNumber) QCOMPARE(parsed, val);
  }

  void rounding_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("jet");    // halves to even
    QTest::addColumn<double>("sheet");  // halves away from zero
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, double v, int decimals, double jet, double sheet) {
        QTest::newRow(QByteArray(l + ": " + name).constData()) << l << v << decimals << jet << sheet;
      };
      row("half", 2.5, 0, 2, 3);
      row("binary below the half", 2.675, 2, 2.68, 2.68);
      row("even below", 0.125, 2, 0.12, 0.13);
      row("negative", -1.005, 2, -1, -1.01);
      row("no fraction left", 12.345, 5, 12.345, 12.345);
    });
  }
  void rounding() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, jet);
    QFETCH(double, sheet);
    ENTER_LOCALE();
    QCOMPARE(jetdb::roundHalfEven(value, decimals), jet);
    QCOMPARE(sheets::roundDecimal(value, decimals), sheet);
  }

  // Numbers written into SQL text and read back by the database's functions.
  void throughTheDatabase_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, const QString& expression, const char* result) {
        QTest::newRow(QByteArray(l + ": " + name).constData())
            << l << expression << QString::fromUtf8(result);
      };
      row("number written into SQL", jetdb::numberText(0.75) + QStringLiteral(" * 2"), "1.5");
      row("val", QStringLiteral("val('12.5abc') + val(' 2.25')"), "14.75");
      row("cstr", QStringLiteral("cstr(2.5)"), "2.5");
      row("format", QStringLiteral("format(1234.5, '#,##0.00')"), "1,234.50");
      row("round", QStringLiteral("round(2.675, 2) & ' ' & round(0.125, 2)"), "2.68 0.12");
      row("date parts", QStringLiteral("year(#3/5/2024#) & '-' & month('2024/3/5') & '-' & day(45356.5)"),
          "2024-3-5");
    });
  }
  void throughTheDatabase() {
    QFETCH(QString, expression);
    QFETCH(QString, result);
    ENTER_LOCALE();
    jetdb::Dataset q;
    q.setConnection(m_db);
    q.setSql(QStringLiteral("select ") + expression + QStringLiteral(" as r"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("r")).asString(), result);
  }

  // Typed entry, formulas and number formats of the workbook engine.
  void throughTheWorkbook_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, const char* typed, const char* format, const char* value,
                     const char* shown) {
        QTest::newRow(QByteArray(l + ": " + name).constData())
            << l << QString::fromUtf8(typed) << QString::fromUtf8(format) << QString::fromUtf8(value)
            << QString::fromUtf8(shown);
      };
      row("typed number", "1234.5", "#,##0.00", "1234.5", "1,234.50");
      row("grouped entry", "1,234.5", "0.0", "1234.5", "1234.5");
      row("comma is text", "1,5", "General", "1,5", "1,5");
      row("formula", "=1.5*2+0.25", "0.00", "3.25", "3.25");
      row("general large", "123456789012", "General", "123456789012", "1.23457E+11");
      row("percent", "0.125", "0.0%", "0.125", "12.5%");
      row("scientific", "0.00012345", "0.00E+00", "0.00012345", "1.23E-04");
    });
  }
  void throughTheWorkbook() {
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    ENTER_LOCALE();
    sheets::Workbook wb;
    sheets::Worksheet* ws = wb.sheet(0);
    if (typed.startsWith(u'='))
      ws->setFormula(1, 1, typed);
    else
      ws->setText(1, 1, typed);
    QCOMPARE(ws->valueText(1, 1), value);
    QCOMPARE(sheets::formatValue(ws->value(1, 1), format), shown);
  }

  // The one date parser: what each form reads as, and what it refuses.
  void dates_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, const char* text, const char* read) {
        QTest::newRow(QByteArray(l + ": " + name).constData())
            << l << QString::fromLatin1(text) << QString::fromLatin1(read);
      };
      row("stored form", "2024-03-05 13:04:05", "2024-03-05 13:04:05.000");
      row("date alone", " 2024-03-05 ", "2024-03-05 00:00:00.000");
      row("slashes, short fields", "2024/3/5 9:05", "2024-03-05 09:05:00.000");
      row("compact", "20240305", "2024-03-05 00:00:00.000");
      row("month first", "3/5/2024 1:04:05 PM", "2024-03-05 13:04:05.000");
      row("midnight AM", "3/5/2024 12:30 am", "2024-03-05 00:30:00.000");
      row("ISO with zone", "2024-03-05T13:04:05.25Z", "2024-03-05 13:04:05.250");
      row("ISO with offset", "2024-03-05T13:04:05+08:00", "2024-03-05 13:04:05.000");
      row("time alone", "13:04", "1899-12-30 13:04:00.000");
      row("no such day", "2024-02-30", "invalid");
      row("mixed separators", "2024-03/05", "invalid");
      row("two-digit year", "3/5/24", "invalid");
      row("trailing text", "2024-03-05x", "invalid");
      row("hour 25", "2024-03-05 25:00", "invalid");
      row("13 PM", "3/5/2024 13:00 PM", "invalid");
      row("empty", "", "invalid");
    });
  }
  void dates() {
    QFETCH(QString, text);
    QFETCH(QString, read);
    ENTER_LOCALE();
    const QDateTime dt = datetext::parse(text);
    QCOMPARE(dateTimeText(dt), read);
    if (dt.isValid()) QCOMPARE(datetext::parse(datetext::storedText(dt)), dt.addMSecs(-dt.time().msec()));
  }

  void serials_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("read");
    forEachLocale([](const QByteArray& l) {
      auto row = [&](const char* name, double serial, const char* read) {
        QTest::newRow(QByteArray(l + ": " + name).constData()) << l << serial << QString::fromLatin1(read);
      };
      row("epoch", 0, "1899-12-30 00:00:00.000");
      row("day one", 1, "1899-12-31 00:00:00.000");
      row("noon", 45356.5, "2024-03-05 12:00:00.000");
      row("rounds up to the next day", 45356.999999999, "2024-03-06 00:00:00.000");
      row("before the epoch", -1.25, "1899-12-28 18:00:00.000");
      row("not finite", qInf(), "invalid");
    });
  }
  void serials() {
    QFETCH(double, serial);
    QFETCH(QString, read);
    ENTER_LOCALE();
    QCOMPARE(dateTimeText(datetext::fromSerial(serial)), read);
    QCOMPARE(datetext::kEpoch, QDate(1899, 12, 30));
    // The workbook's 1900 system agrees from 1 March 1900 on.
    if (serial >= 61 && std::isfinite(serial))
      QCOMPARE(sheets::serialToDateTime(serial).date(), datetext::fromSerial(serial).date());
  }

  // Cell and field texts come from outside: mangled dates and numbers are
  // refused or read, never a crash, and whatever is read reads back alike.
  void hostileText() {
    const QString seeds[] = {QStringLiteral("2024-03-05T13:04:05.250+08:00"),
                             QStringLiteral("3/5/2024 1:04 PM"), QStringLiteral("20240305"),
                             QStringLiteral("-1.5e-300")};
    const QString alphabet = QStringLiteral("0123456789-/:.+eETZ APM\t,");
    QRandomGenerator rng(14);
    for (int round = 0; round < 20000; ++round) {
      QString t = seeds[round % 4];
      for (int k = int(rng.bounded(4)); k >= 0; --k) {
        const int at = int(rng.bounded(qsizetype(t.size()) + 1));
        const QChar c = alphabet[rng.bounded(qsizetype(alphabet.size()))];
        switch (rng.bounded(3)) {
          case 0:
            t.insert(at, c);
            break;
          case 1:
            if (at < t.size()) t.remove(at, 1);
            break;
          default:
            if (at < t.size()) t[at] = c;
        }
      }
      const QDateTime dt = datetext::parse(t);
      if (dt.isValid()) QCOMPARE(datetext::parse(datetext::storedText(dt)), dt.addMSecs(-dt.time().msec()));
      // Where Qt's own C-locale reading takes the text, both read the same number.
      double d = 0;
      bool qtRead = false;
      const double q = t.toLatin1().toDouble(&qtRead);
      if (decimal15::readNumber(t.toLatin1(), &d) && qtRead) QCOMPARE(d, q);
    }
  }
};

QTEST_MAIN(TstLocaleText)
#include "tst_localetext.moc"
