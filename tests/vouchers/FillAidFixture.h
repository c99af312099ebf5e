#pragma once
// What the tests of the two fill aids share: a set made from system 51's
// seed chart, bookkeeping month March 2026, with a small ledger whose
// figures of March are known:
//
//   account / item        opening   Feb          March                     month-end
//   1001 cash             1000      debit 300    debit 100, credit 7+103   1290
//   1122 receivables/甲    500                   credit 100                400
//   1122 receivables/乙   -200                                             -200
//   1405 goods/钢材        35 (10)               debit 7 (2)               42 (12)
//   2001 loans (credit)   800       credit 300                             1100
//   5602002 admin wages                          debit 100                 100
//   5601001..5601003                             debit 1 each              1 each
//
// The entry window is driven from its shortcut menu like a user does.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"

namespace fillaidtest {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

inline void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton);
  settle();
}

// A click on a check box's or radio button's indicator.
inline void clickBox(QWidget* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  settle();
}

class LedgerFixture {
 public:
  bool make() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 3, 20));
    if (!m_install->isValid()) return false;
    StartOnInstallation(*m_install);
    db = MakeSeedSet(s("分配账套"));
    if (db.isEmpty()) return false;
    if (!ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("update ztGL set jzMonth=3")}, {}, {}))
      return false;
    const char* rows[] = {
        "insert into fzkmGL (ID, bh, mc, sx) values (1, 7, '甲公司', 0)",
        "insert into fzkmGL (ID, bh, mc, sx) values (2, 7, '乙公司', 0)",
        "insert into fzkmGL (ID, bh, mc, sx, dwmc) values (4, 3, '钢材', 0, '吨')",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1001',0,2,1000,1000)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1122',1,7,500,500)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1122',2,7,-200,-200)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1405',4,4,35,35,10,10)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'2001',0,0,800,800)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,2,1,1,1,'借款','1001',2,0,300,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,2,1,1,2,'借款','2001',0,0,0,300)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,2,1,1,'收款','1001',2,0,100,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,2,1,2,'收款','1122',7,1,0,100)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfSL,jfJE,dfJE) values "
        "(2026,3,3,2,1,'进货','1405',4,4,2,7,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,3,2,2,'进货','1001',2,0,0,7)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,4,3,1,'费用','5602002',0,0,100,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,4,3,2,'费用','5601001',0,0,1,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,4,3,3,'费用','5601002',0,0,1,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,4,3,4,'费用','5601003',0,0,1,0)",
        "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE) values "
        "(2026,3,4,3,5,'费用','1001',2,0,0,103)"};
    QStringList statements;
    for (const char* r : rows) statements << s(r);
    if (!ExecSqlBatch(db, statements, {}, QStringLiteral("fixture failed"))) return false;
    m_backup = SysDataDir + QStringLiteral("fillaids.bak");
    return QFile::copy(SysDataDir + db, m_backup);
  }
  bool restore() {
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

// Answers the next tool window with f; a window f left open (a check that
// failed inside f) is closed, so that the test goes on to its report.
template <typename T>
void answerTool(QObject* owner, std::function<void(T*)> f) {
  onModal<T>(owner, [f](T* d) {
    f(d);
    if (d->isVisible()) d->reject();
  });
}

// Opens 其他快捷 and picks the item, both by keys: a mouse button held on
// 其他快捷 would keep the mouse from the tool window that opens.
inline bool pickShortcut(TfrmPzSr& w, int item) {
  bool picked = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer.stop();
    int downs = 0;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ++downs;
      if (a->data().toInt() != item) continue;
      picked = true;
      for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
    menu->close();
  });
  timer.start();
  w.btnOther->setFocus();
  QTest::keyClick(w.btnOther, Qt::Key_Space);
  settle();
  return picked;
}

// The first data row whose column col holds text; -1 when none.
inline int rowOf(StringGrid* g, int col, const QString& text, int col2 = -1, const QString& text2 = {}) {
  for (int r = 1; r < g->rowCount(); ++r)
    if (g->cell(col, r) == text && (col2 < 0 || g->cell(col2, r) == text2)) return r;
  return -1;
}

inline void doubleClickCell(StringGrid* g, int row, int col) {
  const QModelIndex index = g->model()->index(row, col);
  g->scrollTo(index);
  settle();
  const QPoint at = g->visualRect(index).center();
  // As a mouse sends it: press, release, double click, release.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
  settle();
}

inline void clickCell(StringGrid* g, int row, int col) {
  const QModelIndex index = g->model()->index(row, col);
  g->scrollTo(index);
  settle();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
  settle();
}

// Types into the cell as a user does: the first key opens the editor, the
// rest goes to it, Enter ends the entry.
inline void typeIntoCell(StringGrid* g, int row, int col, const QString& text) {
  clickCell(g, row, col);
  for (QChar c : text) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : g;
    QTest::keyClicks(target, QString(c));
    settle();
  }
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : g;
  QTest::keyClick(target, Qt::Key_Return);
  settle();
}

using tooltest::chooseByKeys;

// The entry grid's lines: number, entry text, account, item, debit, credit, code.
inline QStringList entryLines(StringGrid* g) {
  using namespace pzsr;
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r)
    out << QStringList({g->cell(ColNo, r), g->cell(ColZy, r), g->cell(ColKmMc, r), g->cell(ColFzMc, r),
                        g->cell(ColJfJe, r), g->cell(ColDfJe, r), g->cell(ColKjdm, r)})
               .join(QLatin1Char('|'));
  return out;
}

// A line typed before the tool runs.
inline void typeLine(TfrmPzSr& w, int row, const QString& zy, const QString& code, const QString& debit) {
  pzsr::Line typed;
  pzsr::PadLine(typed);
  typed[pzsr::ColZy] = zy;
  typed[pzsr::ColKjdm] = code;
  typed[pzsr::ColJfJe] = debit;
  typed[pzsr::ColMark] = QStringLiteral("*");
  if (w.StringGrid1->rowCount() <= row) w.StringGrid1->setRowCount(row + 1);
  w.SetLine(row, typed);
}

}  // namespace fillaidtest
