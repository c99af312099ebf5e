#pragma once
// The months a window must refuse on a set started in 2025.4, and the start
// month it must take: the rows of each ledger window's before-the-start test.

#include <QTest>

inline void AddBeforeStartRows() {
  QTest::addColumn<QString>("year");
  QTest::addColumn<QString>("month");
  QTest::addColumn<bool>("refused");
  QTest::newRow("the month before the start") << "2025"
                                              << "3" << true;
  QTest::newRow("the year before") << "2024"
                                   << "12" << true;
  QTest::newRow("the start month") << "2025"
                                   << "4" << false;
}
