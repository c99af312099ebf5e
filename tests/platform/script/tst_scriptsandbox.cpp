// The script sandbox: what it evaluates, what it refuses before anything
// runs, that no evaluation sees another's state, and the time limit.

#include <QTest>

#include "platform/script/ScriptSandbox.h"

using script::ResultKind;
using script::SandboxLimits;

class TstScriptSandbox : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void evaluates_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("arithmetic") << "(100-(-50))*0.1" << int(ResultKind::Number) << "15";
    QTest::newRow("fractions as doubles") << "0.1+0.2" << int(ResultKind::Number) << "0.30000000000000004";
    QTest::newRow("comparison") << "3>=3" << int(ResultKind::Boolean) << "true";
    QTest::newRow("inequality") << "3!=3" << int(ResultKind::Boolean) << "false";
    QTest::newRow("logical") << "1<2&&2<1" << int(ResultKind::Boolean) << "false";
    QTest::newRow("division by zero") << "1/0" << int(ResultKind::Number) << "Infinity";
  }
  void evaluates() {
    QFETCH(QString, expression);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const script::SandboxResult r = script::evaluateSandboxed(expression);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.text, text);
  }

  void refuses_data() {
    QTest::addColumn<QString>("expression");
    QTest::newRow("a name") << "this";
    QTest::newRow("a loop") << "while(1){}";
    QTest::newRow("a string") << "'a'";
    QTest::newRow("an exponent") << "1e5";
    QTest::newRow("the exponent operator") << "2**3";
    QTest::newRow("the exponent operator in brackets") << "(2)**(3)";
    QTest::newRow("octal in strict mode") << "010";
    QTest::newRow("syntax") << "1+";
    QTest::newRow("decrement of a literal") << "5--3";
    QTest::newRow("empty") << "  ";
    QTest::newRow("a line break") << "1\n+2";
  }
  void refuses() {
    QFETCH(QString, expression);
    const script::SandboxResult r = script::evaluateSandboxed(expression);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
  }

  void refusesWhatIsTooLong() {
    SandboxLimits limits;
    limits.maxLength = 10;
    QVERIFY(script::evaluateSandboxed(QStringLiteral("1+2+3+4+5"), limits).ok);
    QVERIFY(!script::evaluateSandboxed(QStringLiteral("1+2+3+4+5+6"), limits).ok);
    // Nesting deeper than the parser takes is an error, not a crash.
    QVERIFY(!script::evaluateSandboxed(QString(5000, QLatin1Char('(')) + QLatin1Char('1') +
                                       QString(5000, QLatin1Char(')')))
                 .ok);
  }

  // With names allowed (not the program's list), one evaluation's globals
  // are gone in the next, and a loop ends at the time limit.
  void freshStateAndTimeLimit() {
    SandboxLimits open;
    open.allowedCharacters.clear();
    for (char16_t c = 0x20; c < 0x7F; ++c) open.allowedCharacters.append(QChar(c));
    open.timeLimitMs = 300;
    QVERIFY(script::evaluateSandboxed(QStringLiteral("var leaked = 7; Math.max = null; leaked"), open).ok);
    const script::SandboxResult later =
        script::evaluateSandboxed(QStringLiteral("typeof leaked + ' ' + typeof Math.max"), open);
    QVERIFY2(later.ok, qPrintable(later.error));
    QCOMPARE(later.text, QStringLiteral("undefined function"));

    QVERIFY(!script::evaluateSandboxed(QStringLiteral("throw 1"), open).ok);

    const script::SandboxResult loop = script::evaluateSandboxed(QStringLiteral("for(;;){}"), open);
    QVERIFY(!loop.ok);
    QVERIFY2(loop.error.contains(QLatin1String("time limit")), qPrintable(loop.error));
  }
};

QTEST_GUILESS_MAIN(TstScriptSandbox)
#include "tst_scriptsandbox.moc"
