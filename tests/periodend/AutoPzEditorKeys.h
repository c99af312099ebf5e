#pragma once
// Keys and clicks of a user in the automatic-voucher definition editor, for
// the tests that drive it.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoVoucherEdit.h"
#include "periodend/widgets/MyJcAutoPz_set.h"

inline void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Latin text as keys, other text as an input method's commit.
inline void typeText(QWidget* w, const QString& text) {
  QString run;
  bool latin = true;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    if (latin) {
      QTest::keyClicks(w, run);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(run);
      QApplication::sendEvent(w, &commit);
    }
    run.clear();
  };
  for (const QChar c : text) {
    const bool l = c.unicode() < 0x80;
    if (l != latin) {
      flush();
      latin = l;
    }
    run += c;
  }
  flush();
  settle();
}

// A line edit's text replaced as a user does it: click, End, Backspace
// over the old text (numeric fields refuse Ctrl+A's letter), type.
inline void retype(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  QTest::keyClick(e, Qt::Key_End);
  for (qsizetype i = e->text().size(); i > 0; --i) QTest::keyClick(e, Qt::Key_Backspace);
  typeText(e, text);
}

// On its indicator: a wide button takes clicks on its indicator and text only.
inline QPoint cellCentre(StringGrid* g, int row, int column) {
  const QModelIndex index = g->model()->index(row, column);
  g->scrollTo(index);
  return g->visualRect(index).center();
}

inline void clickCell(StringGrid* g, int row, int column) {
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, column));
  settle();
}

// Clicks an account or item cell of the custom grid; its list drops down,
// the arrow keys go to the entry, Enter takes it and Tab leaves the list.
inline bool pickInCell(TfrmJcAutoPz_set& w, int row, int column,
                       const std::function<bool(const QString&)>& match) {
  clickCell(w.StrGrd_0_dy, row, column);
  QComboBox* list = column == 2 ? w.cmbKjkm : w.cmbFzkm;
  if (!QTest::qWaitFor([list] { return list->view()->isVisible(); }, 2000)) return false;
  int target = -1;
  for (int i = 0; i < list->count() && target < 0; ++i)
    if (match(list->itemText(i))) target = i;
  if (target < 0) return false;
  QTest::keyClick(list->view(), Qt::Key_Home);
  for (int i = 0; i < target; ++i) QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  if (!QTest::qWaitFor([list] { return !list->view()->isVisible(); }, 2000)) return false;
  QTest::keyClick(list, Qt::Key_Tab);
  settle();
  return !list->isVisible();
}

inline bool pickAccount(TfrmJcAutoPz_set& w, int row, const QString& code) {
  return pickInCell(w, row, 2,
                    [&](const QString& t) { return AutoPzPickerCode(t, AutoPzCodeWidth) == code; });
}

inline bool pickItem(TfrmJcAutoPz_set& w, int row, const QString& name) {
  return pickInCell(w, row, 3, [&](const QString& t) { return t == name; });
}

// Types into a cell of the custom grid: F2 opens its editor, Enter ends it.
inline void typeCell(TfrmJcAutoPz_set& w, int row, int column, const QString& text) {
  clickCell(w.StrGrd_0_dy, row, column);
  QTest::keyClick(w.StrGrd_0_dy, Qt::Key_F2);
  settle();
  QWidget* editor = QApplication::focusWidget();
  typeText(editor ? editor : w.StrGrd_0_dy, text);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
}
