#pragma once
// What the tests of the voucher tools share: a fresh installation with a set
// made from system 51's seed chart and the entry window's fixture vouchers
// (tests/fixtures/accountsets/pzsr.sql), restored before each case; the
// entry window shown on a voucher or in add state; rows read back.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "accountsets/SystemDbSource.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/widgets/MyPzSr.h"

namespace tooltest {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

inline void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

class SetFixture {
 public:
  bool make() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 12, 12));
    if (!m_install->isValid()) return false;
    StartOnInstallation(*m_install);
    db = MakeSeedSet(s("商贸账套"));
    if (db.isEmpty()) return false;
    if (!entrygrid::RunFixtureFile(db, QStringLiteral("pzsr.sql"))) return false;
    m_backup = SysDataDir + QStringLiteral("tools.bak");
    return QFile::copy(SysDataDir + db, m_backup);
  }
  bool restore() {
    FreeSharedPickers();
    QFile::remove(SysDataDir + db);
    if (!QFile::copy(m_backup, SysDataDir + db)) return false;
    QFile(SysDataDir + db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
  }
  void release() { m_install.reset(); }

  QString db;

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_backup;
};

// The rows of a query as texts, one list per row.
inline QList<QStringList> rows(const QString& db, const QString& sql) {
  QList<QStringList> out;
  DbQuery q;
  if (!OpenQuery(q, db, sql)) return out;
  for (q->first(); !q->eof(); q->next()) {
    QStringList r;
    for (int i = 0; i < q->fieldCount(); ++i) r << q->field(i).asString();
    out << r;
  }
  return out;
}

inline void typeText(QWidget* w, const QString& text) {
  w->setFocus();
  settle();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  entrygrid::typeInto(w, text);
}

inline void typeHeader(QLineEdit* edit, const QString& text) {
  typeText(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
}

inline void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton);
  settle();
}

// A click on a radio button's indicator.
inline void clickRadio(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  settle();
}

inline void clickListItem(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  settle();
}

inline void clickGridRow(StringGrid* g, int row, int col) {
  const QModelIndex index = g->model()->index(row, col);
  g->scrollTo(index);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
  settle();
}

// Chooses the named item of a combo box by the arrow keys.
inline bool chooseByKeys(QComboBox* combo, const QString& text) {
  const int target = combo->findText(text);
  if (target < 0) return false;
  combo->setFocus();
  while (combo->currentIndex() != target) {
    const int was = combo->currentIndex();
    QTest::keyClick(combo, was < target ? Qt::Key_Down : Qt::Key_Up);
    settle();
    if (combo->currentIndex() == was) return false;
  }
  return true;
}

// The entry window shown on voucher month#number of 2026.
inline bool showVoucher(TfrmPzSr& w, const QString& month, const QString& number) {
  if (!w.isVisible()) {
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) return false;
  }
  typeHeader(w.edtM, month);
  typeHeader(w.edtPzh, number);
  return w.edtPzh->text() == number;
}

// The window in add state on an empty voucher, as 新增一笔 leaves it.
inline bool startAdd(TfrmPzSr& w) {
  w.show();
  if (!QTest::qWaitForWindowActive(&w)) return false;
  w.EntryState = TfrmPzSr::StateAdd;
  w.Modified = false;
  w.ApplyEntryState();
  w.edtFjs->setText(QStringLiteral("0"));
  w.ClearVoucherGrid();
  w.RecalcVoucherTotals();
  return true;
}

// Puts n typed-looking lines into the grid of an entry window in add state.
inline void fillLines(TfrmPzSr& w, int n) {
  if (w.StringGrid1->rowCount() < n + 1) w.StringGrid1->setRowCount(n + 1);
  for (int r = 1; r <= n; ++r) {
    pzsr::Line l;
    pzsr::PadLine(l);
    l[pzsr::ColZy] = s("原有") + QString::number(r);
    l[pzsr::ColKjdm] = QStringLiteral("1001");
    l[pzsr::ColJfJe] = QString::number(r);
    l[pzsr::ColMark] = QStringLiteral("*");
    w.SetLine(r, l);
  }
  w.RenumberLines();
}

}  // namespace tooltest
