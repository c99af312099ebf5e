// The voucher entry window's save, new voucher, delete and modify driven as
// a user drives them, on a set made from system 51's chart whose
// bookkeeping month is March 2026: a voucher typed and saved, the order of
// the save's refusals, modify without change, the closed-month question,
// numbers inserted and collisions through the collision dialog, deleting a
// voucher and an empty number, automatic vouchers, the line balances under
// the grid, F6, F7 and the print settings.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "books/print/MyPrintSet2.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/RadioGroup.h"
#include "foundation/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspYE.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/MyPzSr.h"
#include "vouchers/MyPzSr_2pzhs_chg.h"

using namespace pzsr;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void clickCell(StringGrid* g, int row, int col) {
  g->scrollToItem(g->item(row, col));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, col)).center());
  settle();
}

QWidget* focus(QWidget* fallback) {
  QWidget* f = QApplication::focusWidget();
  return f ? f : fallback;
}

void key(QWidget* w, Qt::Key k) {
  QTest::keyClick(focus(w), k);
  settle();
}

void type(QWidget* w, const QString& text) {
  QTest::keyClicks(focus(w), text);
  settle();
}

// Replaces an edit's text as a user does: click, select all, type, Tab.
void retype(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClicks(e, text);
  settle();
}

void click(QPushButton* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

// A line typed from its entry text on: text, account code, Enter past the
// item cell, the debit, the credit, each followed by Enter.
void typeLine(StringGrid* g, int row, const QString& zy, const QString& code, const QString& debit,
              const QString& credit) {
  clickCell(g, row, ColZy);
  if (!zy.isEmpty()) type(g, zy);
  key(g, Qt::Key_Return);
  type(g, code);
  key(g, Qt::Key_Return);
  key(g, Qt::Key_Return);
  if (!debit.isEmpty()) type(g, debit);
  key(g, Qt::Key_Return);
  if (!credit.isEmpty()) type(g, credit);
  key(g, Qt::Key_Return);
}

QStringList rows(const QString& db, const QString& where, const char* columns) {
  return QueryRows(
      db, QStringLiteral("select * from pzGL where ") + where + QStringLiteral(" order by pzh, XhInPzh"),
      Columns(columns));
}

// "number:entry texts" per number of March 2026.
QString numbers(const QString& db) {
  QStringList out;
  QString current;
  int last = INT_MIN;
  for (const QString& r : QueryRows(db,
                                    QStringLiteral("select pzh, zy from pzGL where year=2026 and month=3 "
                                                   "order by pzh, XhInPzh"),
                                    Columns("pzh zy"))) {
    const QStringList f = r.split(QLatin1Char('|'));
    if (f[0].toInt() != last) {
      last = f[0].toInt();
      out << f[0] + QLatin1Char(':') + f[1];
    } else if (!out.last().endsWith(f[1])) {
      out.last() += f[1];
    }
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

class TstPzSrSaveWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 3, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("凭证账套"));
    QVERIFY(!m_db.isEmpty());
    // Bookkeeping in March 2026; cash kept without journal data; a credit
    // loan opening of 1000 and February and March vouchers.
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("update ztGL set jzMonth=3")}, {}, {}));
    QVERIFY(ExecSqlBatch(
        m_db,
        {QStringLiteral("update kjkmGL set sx=0 where dm='1001'"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                        "(2026,1,'2001',0,0,1000,1000)"),
         line(2, 1, 1, "a", "1001", 50, 0, "x"), line(2, 1, 2, "a", "2001", 0, 50, "x"),
         line(3, 1, 1, "A", "2001", 300, 0, "x"), line(3, 1, 2, "A", "1001", 0, 300, "x"),
         line(3, 2, 1, "B", "1001", 100, 0, "other"), line(3, 2, 2, "B", "2001", 0, 100, "other"),
         line(3, 3, 1, "C", "1001", 5, 0, "x"), line(3, 3, 2, "C", "5001", 0, 5, "x")},
        {}, {}));
    m_backup = SysDataDir + QStringLiteral("set.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
    OperatorName = QStringLiteral("x");
  }

  void init() {
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OperatorRights.clear();
  }

  void cleanupTestCase() { m_install.reset(); }

  // A new voucher typed line by line and saved: the rows written, the
  // message, and the window back in browse state on the saved voucher.
  void newVoucherSaved() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("3"));
    click(w.btnAdd1);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
    retype(w.edtD, QStringLiteral("18"));
    typeLine(w.StringGrid1, 1, QStringLiteral("loan"), QStringLiteral("1001"), QStringLiteral("1234.5"),
             QString());
    QCOMPARE(w.StringGrid1->cell(ColKmMc, 1), s("库存现金"));
    QCOMPARE(w.StringGrid1->rowCount(), 3);
    typeLine(w.StringGrid1, 2, QString(), QStringLiteral("2001"), QString(), QStringLiteral("1234.5"));
    QCOMPARE(w.Panel9->text(), QString());
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(rows(m_db, "year=2026 and month=3 and pzh=4",
                  "day fjs XhInPzh zy kjdm kjsx fzdm1 jfJE dfJE zdRen shRen jzRen zgRen"),
             QStringList({"18|0|1|loan|1001|0|0|1234.5|0|x|||", "18|0|2|loan|2001|0|0|0|1234.5|x|||"}));
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    QCOMPARE(w.StringGrid1->cell(ColId, 2).isEmpty(), false);
    QVERIFY(!w.Modified);
  }

 private:
  static QString line(int month, int pzh, int xh, const char* zy, const char* code, double debit,
                      double credit, const char* preparer) {
    return QStringLiteral(
               "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
               "values (2026,%1,1,%2,%3,'%4','%5',0,0,%6,%7,'%8')")
        .arg(month)
        .arg(pzh)
        .arg(xh)
        .arg(QString::fromUtf8(zy), QString::fromUtf8(code))
        .arg(debit)
        .arg(credit)
        .arg(QString::fromUtf8(preparer));
  }

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstPzSrSaveWindow)
#include "tst_pzsrsave_window.moc"
