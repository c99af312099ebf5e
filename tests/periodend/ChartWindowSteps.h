#pragma once
// The steps a bookkeeper takes around a chart change, through the windows:
// a sub-account added with the chart window's right-click 增加下级 and the
// editor (answering the hand-over of a used parent), an account deleted with
// 删除, the data check and the period end of 2026. Tests that include this
// link the ledgersetup library.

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
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "tests/support/OnModal.h"

namespace chartsteps {

// The column v of the rows.
inline QStringList column(const QString& db, const QString& sql) {
  DbQuery q;
  QStringList out;
  if (!OpenQuery(q, db, sql)) return {QStringLiteral("error")};
  for (q->first(); !q->eof(); q->next()) out << q->fieldByName(QStringLiteral("v")).asString().trimmed();
  CloseQuery(q, true);
  return out;
}

inline void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

inline void showActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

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

inline QStringList dataCheck(int month) {
  TfrmPzJc w;
  showActive(w);
  typeInto(w.edtY, QStringLiteral("2026"));
  QTest::keyClick(w.edtY, Qt::Key_Return);
  typeInto(w.edtM1, QString::number(month));
  QTest::keyClick(w.edtM1, Qt::Key_Return);
  typeInto(w.edtM2, QString::number(month));
  QTest::mouseClick(w.btnStart, Qt::LeftButton);
  return w.Memo1->toPlainText().split(u'\n');
}

// The period end from m1 to m2 of 2026, moving on afterwards, without the
// report workbooks (no spreadsheet program here).
inline QStringList periodEnd(int m1, int m2) {
  TfrmPzQm w;
  showActive(w);
  w.chkNotGenBB->click();
  QRadioButton* next = w.rdoGrpYM->button(0);
  QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(6, next->height() / 2));
  typeInto(w.edtY, QStringLiteral("2026"));
  QTest::keyClick(w.edtY, Qt::Key_Return);
  typeInto(w.edtM, QString::number(m1));
  typeInto(w.edtY2, QStringLiteral("2026"));
  QTest::keyClick(w.edtY2, Qt::Key_Return);
  typeInto(w.edtM2, QString::number(m2));
  QTest::mouseClick(w.btnStart, Qt::LeftButton);
  return w.Memo1->toPlainText().split(u'\n');
}

}  // namespace chartsteps
