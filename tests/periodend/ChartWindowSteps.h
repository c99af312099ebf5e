#pragma once
// The steps a bookkeeper takes around a chart change, through the windows:
// a sub-account added with the chart window's right-click 增加下级 and the
// editor (answering the hand-over of a used parent), an account deleted with
// 删除 (the data check and the period end from PeriodEndSteps.h). Tests that
// include this link the ledgersetup library.

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/MyJcKm2S.h"
#include "tests/periodend/PeriodEndSteps.h"
#include "tests/support/OnModal.h"

namespace chartsteps {

using namespace periodsteps;

inline int gridRowOf(StringGrid* grid, const QString& code) {
  for (int r = 1; r < grid->rowCount(); ++r)
    if (grid->cell(1, r).trimmed() == code) return r;
  return -1;
}

inline QPoint cellCentre(StringGrid* grid, int row) {
  grid->scrollToCell(row, 1);
  return grid->visualCellRect(row, 1).center();
}

// Deletes an account with 删除, the questions answered from the queue.
inline void deleteAccount(const QString& code) {
  TfrmJcKjFz w;
  w.show();
  const int row = gridRowOf(w.StrGrd_kj, code);
  QVERIFY(row > 0);
  QTest::mouseClick(w.StrGrd_kj->viewport(), Qt::LeftButton, {}, cellCentre(w.StrGrd_kj, row));
  QTest::mouseClick(w.btnKjDel, Qt::LeftButton);
}

// Adds a sub-account through the right-click menu's 增加下级 and the editor,
// under the code the editor proposes, confirming the hand-over when the
// parent is used; returns that code.
inline QString addChild(const QString& parent, const QString& name) {
  TfrmJcKjFz w;
  w.show();
  QString code;
  onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
    code = e->edtKjdm->text();
    e->edtKmmc->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(name);
    QCoreApplication::sendEvent(e->edtKmmc, &commit);
    onModal<TfrmJcKm2S_addNextKjdm>(
        e, [](TfrmJcKm2S_addNextKjdm* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); });
    QTest::mouseClick(e->btnSave, Qt::LeftButton);
    if (e->isVisible()) e->close();
  });
  const QPoint at = cellCentre(w.StrGrd_kj, gridRowOf(w.StrGrd_kj, parent));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.StrGrd_kj->viewport()->mapToGlobal(at));
  QApplication::sendEvent(w.StrGrd_kj->viewport(), &menu);
  QAction* child = w.PopupMenuKj->findChild<QAction*>(QStringLiteral("mnuKjChild"));
  if (!child) return {};
  if (!QTest::qWaitFor([&] { return w.PopupMenuKj->isVisible(); }, 5000)) return {};
  QTest::mouseClick(w.PopupMenuKj, Qt::LeftButton, {}, w.PopupMenuKj->actionGeometry(child).center());
  if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000)) return {};
  return code;
}

}  // namespace chartsteps
