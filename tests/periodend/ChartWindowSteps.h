#pragma once
// The steps a bookkeeper takes around a chart change, through the windows:
// a sub-account added with the chart window's right-click 增加下级 and the
// editor (answering the hand-over of a used parent and the sibling a further
// sub-account goes beside), an account's attribute set with 修改 (the rows
// without an item given the first item offered), an account given a new code
// with 修改科目, an account deleted with 删除 (the data check and the period
// end from PeriodEndSteps.h). Tests that
// include this link the ledgersetup library.

#include <QApplication>
#include <QComboBox>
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

// Sets the attribute of index index (核算属性) on an account with 修改 and
// the editor; where rows without an item must take one, the first item the
// dialog offers.
inline void setAttribute(const QString& code, int index) {
  TfrmJcKjFz w;
  w.show();
  const int row = gridRowOf(w.StrGrd_kj, code);
  QVERIFY(row > 0);
  QTest::mouseClick(w.StrGrd_kj->viewport(), Qt::LeftButton, {}, cellCentre(w.StrGrd_kj, row));
  onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
    QRadioButton* b = e->rdoGrpSX->button(index);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    onModal<TfrmJcKm2S_sel1FzID>(e, [](TfrmJcKm2S_sel1FzID* d) {
      d->cmbFz->setFocus();
      QTest::keyClick(d->cmbFz, Qt::Key_Down);
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(e->btnSave, Qt::LeftButton);
    if (e->isVisible()) e->close();
  });
  QTest::mouseClick(w.btnKjModi, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
}

// What the sibling question of a further sub-account showed: the sibling
// proposed and the choices ("code name").
struct SiblingAsked {
  QString proposed;
  QStringList choices;
  QString places;  // what the question showed of the sibling taken
};

// Answers the sibling question as addChild and recodeAccount describe.
inline void answerSibling(TfrmJcKm2S_sibling* d, const QString& sibling, SiblingAsked* asked) {
  if (asked) {
    asked->proposed = d->cmbSibling->currentText().section(u' ', 0, 0);
    for (int i = 0; i < d->cmbSibling->count(); ++i) asked->choices << d->cmbSibling->itemText(i);
  }
  if (!sibling.isEmpty()) {
    d->cmbSibling->setFocus();
    QTest::keyClick(d->cmbSibling, Qt::Key_Home);
    for (int i = 0; i < d->cmbSibling->count() && !d->cmbSibling->currentText().startsWith(sibling + u' ');
         ++i)
      QTest::keyClick(d->cmbSibling, Qt::Key_Down);
  }
  if (asked) asked->places = d->Memo1->toPlainText();
  QTest::mouseClick(d->btnOK, Qt::LeftButton);
}

// 修改科目 in the chart window: the account's row clicked, its code typed
// over in the editor, 保存; the questions are answered from the queue and
// the sibling question, where asked, as addChild answers it.
inline void recodeAccount(const QString& code, const QString& newCode, const QString& sibling = {},
                          SiblingAsked* asked = nullptr) {
  TfrmJcKjFz w;
  w.show();
  const int row = gridRowOf(w.StrGrd_kj, code);
  QVERIFY(row > 0);
  QTest::mouseClick(w.StrGrd_kj->viewport(), Qt::LeftButton, {}, cellCentre(w.StrGrd_kj, row));
  onModal<TfrmJcKm2S>(&w, [&](TfrmJcKm2S* e) {
    typeInto(e->edtKjdm, newCode);
    onModal<TfrmJcKm2S_sibling>(e, [&](TfrmJcKm2S_sibling* d) { answerSibling(d, sibling, asked); });
    QTest::mouseClick(e->btnSave, Qt::LeftButton);
    if (e->isVisible()) e->close();
  });
  QTest::mouseClick(w.btnKjModi, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
}

// Adds a sub-account through the right-click menu's 增加下级 and the editor,
// under the code the editor proposes, confirming the hand-over when the
// parent is used; where the editor asks which sibling the new account goes
// beside, takes the one proposed, or the one whose code is sibling (moved
// to with the arrow keys), and tells what was asked. Returns the code.
inline QString addChild(const QString& parent, const QString& name, const QString& sibling = {},
                        SiblingAsked* asked = nullptr) {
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
    onModal<TfrmJcKm2S_sibling>(e, [&](TfrmJcKm2S_sibling* d) { answerSibling(d, sibling, asked); });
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
