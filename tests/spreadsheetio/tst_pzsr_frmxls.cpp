// The voucher import dialog as a user drives it: opened from the voucher
// entry window's 其他快捷 menu with the set's name and months, the file
// chosen with "...", the period typed, 开始导入 clicked; the refusals of the
// dialog itself and a refused import that leaves the button usable.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/MyIniFile.h"
#include "spreadsheetio/ImportWindows.h"
#include "spreadsheetio/MyPzSr_FrmXLS.h"
#include "tests/spreadsheetio/ImportFixture.h"
#include "tests/support/OnModal.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace importtest;

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QList<QStringList> Sheet() {
  return {
      VoucherHeadings(),
      {"2026", "3", "15", "1", "2", u("销售"), "1122", "", u("甲公司"), "", "", "1234.56", "", "", "", ""},
      {"2026", "3", "15", "1", "2", u("销售"), "5001", "", "", "", "", "", "", "", "1234.56", ""},
      {"2026", "4", "2", "1", "0", u("销售"), "1122", "", u("甲公司"), "", "", "10", "", "", "", ""},
      {"2026", "4", "2", "1", "0", u("销售"), "5001", "", "", "", "", "", "", "", "10", ""}};
}

// Types into an edit as a user does: click, then the keys.
void typeInto(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClicks(e, text);
}

}  // namespace

class TstPzSrFrmXls : public QObject {
  Q_OBJECT

  std::unique_ptr<ImportFixture> m_fx;
  QString m_sheet;

 private Q_SLOTS:
  void initTestCase() {
    m_fx = std::make_unique<ImportFixture>();
    QVERIFY(m_fx->isValid());
    m_sheet = m_fx->file(QStringLiteral("凭证.xlsx"));
    InstallImportWindows();
  }
  void init() {
    QVERIFY(m_fx->restore());
    const QString ini = IniFileName();
    QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0")));
    TfrmPzSr::DemoRunning = false;
  }
  void cleanupTestCase() { m_fx.reset(); }

  void fromEntryMenu() {
    QVERIFY(WriteSheet(m_sheet, Sheet()));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    r.clear();
    r.answerPath(m_sheet);
    bool driven = false;
    QList<int> bars;  // each bar's value and maximum beside the closing message
    onModal<TfrmPzSr_FrmXLS>(&w, [&](TfrmPzSr_FrmXLS* d) {
      driven = true;
      QCOMPARE(d->lblToZtMC->text(), u("导入账套"));
      QCOMPARE(d->lblYM->text(), u("[启用年月:2026.1 记账年月:2026.1]"));
      QVERIFY(d->btnYES->isEnabled());
      QTest::mouseClick(d->btnExcel, Qt::LeftButton);
      QCOMPARE(d->lblXlsFile->text(), m_sheet);
      typeInto(d->edtY, QStringLiteral("2026"));
      QTest::keyClick(d->edtY, Qt::Key_Tab);
      typeInto(d->edtM1, QStringLiteral("3"));
      typeInto(d->edtM2, QStringLiteral("3"));
      QTest::mouseClick(d->btnYES, Qt::LeftButton);
      QVERIFY2(r.last().startsWith(u("导入完毕！共导入【1】份凭证")), qPrintable(r.last()));
      QVERIFY(r.last().contains(u("另有【2】行不在要导入的年月范围内，没有导入。")));
      bars = {d->prgBar1->value(), d->prgBar1->maximum(), d->prgBar2->value(), d->prgBar2->maximum()};
      QVERIFY(!d->btnYES->isEnabled());
      QTest::mouseClick(d->btnNO, Qt::LeftButton);
    });
    // The menu's entry, picked by its place as a user picks it.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      timer.stop();
      for (QAction* a : menu->actions())
        if (a->data().toInt() == pzsr::ItemImportXls) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
          return;
        }
      menu->close();
    });
    timer.start();
    QTest::mouseClick(w.btnOther, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return driven && !QApplication::activeModalWidget(); }, 10000));
    settle();
    // Both bars end full.
    QCOMPARE(bars.size(), 4);
    QCOMPARE(bars.at(0), bars.at(1));
    QCOMPARE(bars.at(2), bars.at(3));
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 2);
    QCOMPARE(Rows(m_fx->db, QStringLiteral("select distinct zdRen from pzGL")), QStringList{u("王会计")});
    QVERIFY(r.unexpected().isEmpty());
  }

  // The dialog's own checks, and a refused import: the message, nothing
  // written, 开始导入 usable again.
  void dialogChecks() {
    ScriptedResponder r;
    VoucherImportDbName = m_fx->db;
    VoucherImportCodeRule = QStringLiteral("433333");
    VoucherImportBeginYear = VoucherImportBookYear = 2026;
    VoucherImportBeginMonth = VoucherImportBookMonth = 1;
    TfrmPzSr_FrmXLS d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    QCOMPARE(r.last(), u("请选择一个 Excel 文件，以便导入。"));
    QList<QStringList> bad = Sheet();
    bad[2][14] = u("1234.55");
    QVERIFY(WriteSheet(m_sheet, bad));
    r.answerPath(m_sheet);
    QTest::mouseClick(d.btnExcel, Qt::LeftButton);
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    QCOMPARE(r.last(), u("请输入合适的年、起止月份。"));
    typeInto(d.edtY, QStringLiteral("2026"));
    typeInto(d.edtM1, QStringLiteral("13"));
    QTest::mouseClick(d.edtM2, Qt::LeftButton);
    QVERIFY2(r.last().contains(u("起始月")), qPrintable(r.last()));
    typeInto(d.edtM1, QStringLiteral("1"));
    typeInto(d.edtM2, QStringLiteral("12"));
    QTest::mouseClick(d.btnYES, Qt::LeftButton);
    QVERIFY2(r.last().startsWith(u("借贷方不平衡：2026.3#1")), qPrintable(r.last()));
    QVERIFY(d.btnYES->isEnabled());
    QVERIFY(!VoucherImportDone);
    QCOMPARE(Count(m_fx->db, QStringLiteral("pzGL")), 0);
    QCOMPARE(Count(m_fx->db, QStringLiteral("fzkmGL")), 0);
    d.close();
  }
};

QTEST_MAIN(TstPzSrFrmXls)
#include "tst_pzsr_frmxls.moc"
