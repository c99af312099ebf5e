#pragma once
// Driving the voucher windows as a user does, for their tests: clicks on
// buttons and grid cells, keys sent to the widget that has the focus (the
// window taking the keys again once a picker it opened has gone), typed text
// (Latin text as keys, Chinese text as an input method's commit), header
// edits retyped, each step followed by the events it queued. And the fixture
// files their sets start from.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"

namespace entrygrid {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

inline void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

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

inline void press(QWidget* w, int key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(focus(w), Qt::Key(key), mods);
  settle();
}

inline void click(QWidget* b) {
  QTest::mouseClick(b, Qt::LeftButton);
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

// Into whatever has the window's focus.
inline void type(QWidget* w, const QString& text) { typeInto(focus(w), text); }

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

// Replaces an edit's text as a user does: click, select all, type.
inline void retype(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClicks(e, text);
  settle();
}

// Types into a header edit over what it held and leaves it with Enter.
inline void typeHeader(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  settle();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
}

// Enter moves from the header edits on to the grid's first line.
inline void toGrid(TfrmPzSr& w) {
  for (int i = 0; i < 6 && QApplication::focusWidget() != w.StringGrid1 &&
                  !w.StringGrid1->isAncestorOf(QApplication::focusWidget());
       ++i)
    press(&w, Qt::Key_Return);
}

// Runs the statements of tests/fixtures/accountsets/<name> on db; false when
// the file cannot be read or parsed or a statement fails.
inline bool RunFixtureFile(const QString& db, const QString& name) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/accountsets/") + name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QList<SourceStep> steps;
  QString error;
  if (!ParseSqlSource(QString::fromUtf8(f.readAll()), &steps, &error)) return false;
  QStringList statements;
  for (const SourceStep& st : steps)
    if (st.kind == SourceStep::Statement) statements << st.sql;
  return ExecSqlBatch(db, statements, {}, QStringLiteral("fixture failed"));
}

}  // namespace entrygrid
