#pragma once
// Driving the voucher entry grid as a user does: clicks on its cells, keys,
// and typed text (Latin text as keys, Chinese text as an input method's
// commit), each step followed by the events it queued.

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include "foundation/StringGrid.h"
#include "vouchers/PzSrLines.h"

namespace entrygrid {

inline void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// The window takes the keys again once a picker it opened has gone.
inline QWidget* focus(QWidget* fallback) {
  QWidget* window = fallback->window();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) qWarning("window not active");
  }
  QWidget* f = QApplication::focusWidget();
  return f ? f : fallback;
}

// Rows added by the window have no cell items yet: go by the model's index.
inline void clickCell(StringGrid* g, int row, int col) {
  focus(g);
  const QModelIndex index = g->model()->index(row, col);
  g->scrollTo(index);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
  settle();
}

inline void press(StringGrid* g, int key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(focus(g), Qt::Key(key), mods);
  settle();
}

// Into the widget: Latin text as keys, Chinese text as the input method's commit.
inline void typeInto(QWidget* w, const QString& text) {
  if (text.isEmpty()) return;
  if (text.at(0).unicode() < 0x80) {
    QTest::keyClicks(w, text);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
  }
  settle();
}

// Into whatever has the grid's focus.
inline void type(StringGrid* g, const QString& text) { typeInto(focus(g), text); }

// Clicks the cell, types the text and presses Enter.
inline void enterCell(StringGrid* g, int row, int col, const QString& text) {
  clickCell(g, row, col);
  type(g, text);
  press(g, Qt::Key_Return);
}

// Line `row` (made through 新增一行 past the first) with its account and
// one amount.
inline void enterLine(QAbstractButton* newLine, StringGrid* g, int row, const QString& account, int amountCol,
                      const QString& amount) {
  if (row > 1) {
    QTest::mouseClick(newLine, Qt::LeftButton);
    settle();
  }
  enterCell(g, row, pzsr::ColKmMc, account);
  enterCell(g, row, amountCol, amount);
}

}  // namespace entrygrid
