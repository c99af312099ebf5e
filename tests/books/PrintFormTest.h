#pragma once
// What the tests of the print settings windows share: clicking and typing
// as a user does, and ending a preview each way a user can.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "tests/support/ScriptedResponder.h"

// On the button's left part: a check box's box and caption may not reach
// the middle of its row.
inline void click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
  QCoreApplication::processEvents();
}

// Replaces an edit's text as a user does: focus, select all, type.
inline void retype(QLineEdit* e, const QString& text) {
  e->setFocus(Qt::TabFocusReason);
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

// The ways a preview ends, as the rows of a test's data (column "how").
inline void PreviewEndRows() {
  QTest::addColumn<int>("how");
  QTest::newRow("Escape on the surface") << 0;
  QTest::newRow("Escape on the toolbar") << 1;
  QTest::newRow("surface closed") << 2;
  QTest::newRow("toolbar closed") << 3;
}
// Ends the preview the row's way: Escape in the surface's page or on a
// toolbar button, or one of the two windows closed.
inline void EndPreview(int how, QWidget* surface, QWidget* page, QWidget* toolbar, QWidget* toolbarButton) {
  switch (how) {
    case 0:
      QTest::keyClick(page, Qt::Key_Escape);
      break;
    case 1:
      QTest::keyClick(toolbarButton, Qt::Key_Escape);
      break;
    case 2:
      surface->close();
      break;
    default:
      toolbar->close();
  }
  QCoreApplication::processEvents();
}

// Types text into the edit and leaves it with Tab: without a message the
// focus moves on; with one, the only message shown begins with it and the
// focus stays.
inline void CheckLeaving(QLineEdit* e, const QString& text, const QString& message,
                         const ScriptedResponder& r) {
  QVERIFY(e);
  retype(e, text);
  QCOMPARE(e->text(), text);
  QTest::keyClick(e, Qt::Key_Tab);
  QCoreApplication::processEvents();
  if (message.isEmpty()) {
    QVERIFY(r.shown().isEmpty());
    QVERIFY(QApplication::focusWidget() != e);
  } else {
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.shown().first().startsWith(message), qPrintable(r.shown().first()));
    QCOMPARE(QApplication::focusWidget(), e);
  }
}
