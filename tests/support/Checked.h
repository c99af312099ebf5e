#pragma once
// A step of a fixture whose failure must fail the running test where QVERIFY
// cannot return (a constructor, a helper that returns a value): the check is
// recorded as QVERIFY records it, and the code goes on.

#include <QTest>

#define CHECKED(expression) QTest::qVerify(static_cast<bool>(expression), #expression, "", __FILE__, __LINE__)
