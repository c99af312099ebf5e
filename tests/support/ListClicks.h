#pragma once
// Lists and buttons of a window clicked as a user clicks them.

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/support/FindControl.h"

// The texts of a list's rows, in order.
inline QStringList items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Clicks the one row of the list that shows text.
inline void clickItem(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Clicks the window's button of that name.
inline void click(QWidget* w, const char* name) {
  QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Chooses the entry of the combo box as a user does: Home, then Down until it shows.
inline void chooseIn(QComboBox* combo, const QString& text) {
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < combo->count() + 1 && combo->currentText() != text; ++i)
    QTest::keyClick(combo, Qt::Key_Down);
  QCOMPARE(combo->currentText(), text);
}
