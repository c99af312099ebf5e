#pragma once
// The period-end steps a bookkeeper takes through the windows, shared by the
// period-end tests: the data check of a month and the period end of months
// of 2026, each typed into its window and started with its button.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/MyDBUtils.h"
#include "foundation/widgets/RadioGroup.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"

namespace periodsteps {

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

// The period end from m1 to m2 of 2026, moving on afterwards; without the
// report workbooks unless asked for.
inline QStringList periodEnd(int m1, int m2, bool withReports = false) {
  TfrmPzQm w;
  showActive(w);
  if (!withReports) {
    w.chkNotGenBB->click();  // which also turns moving on off
    QRadioButton* next = w.rdoGrpYM->button(0);
    QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(6, next->height() / 2));
  }
  typeInto(w.edtY, QStringLiteral("2026"));
  QTest::keyClick(w.edtY, Qt::Key_Return);
  typeInto(w.edtM, QString::number(m1));
  typeInto(w.edtY2, QStringLiteral("2026"));
  QTest::keyClick(w.edtY2, Qt::Key_Return);
  typeInto(w.edtM2, QString::number(m2));
  QTest::mouseClick(w.btnStart, Qt::LeftButton);
  return w.Memo1->toPlainText().split(u'\n');
}

}  // namespace periodsteps
