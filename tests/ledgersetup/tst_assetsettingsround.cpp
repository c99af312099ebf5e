// The fixed-asset and amortisation settings on a set made from system 51 as
// the creation wizard makes it, bookkeeping in March 2026: what is entered
// through each window is stored and shows again in the next window, and the
// popups show the figures of the trial balance's saved queries.

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "foundation/AmountText.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/DtytSettings.h"
#include "ledgersetup/GdzcSettings.h"
#include "ledgersetup/MyJcFz2S_dsp_gdzc.h"
#include "ledgersetup/MyJcFz2S_set_dtyt.h"
#include "ledgersetup/MyJcFz2S_set_gdzc.h"
#include "shell/MyDspYE.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void clickCell(StringGrid* grid, int row, int col) {
  settle();
  const QModelIndex cell = grid->model()->index(row, col);
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  settle();
}

QLineEdit* cellEditor(StringGrid* grid) {
  settle();
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

// Clicks the cell and types into its editor (Chinese as the input method's
// commit), then Enter.
void typeCell(StringGrid* grid, int row, int col, const QString& text) {
  clickCell(grid, row, col);
  QLineEdit* e = cellEditor(grid);
  QVERIFY2(e, qPrintable(QStringLiteral("no editor in column %1").arg(col)));
  e->selectAll();
  if (text.at(0).unicode() < 0x80) {
    QTest::keyClicks(e, text);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(e, &commit);
  }
  QTest::keyClick(e, Qt::Key_Return);
  settle();
}

// F5 on the cell with the account picker answered by the typed code.
void pickAccount(QWidget* owner, StringGrid* grid, int row, int col, const QString& code) {
  clickCell(grid, row, col);
  onModal<TfrmSelectKm2>(owner, [code](TfrmSelectKm2* picker) {
    picker->txtInput->setFocus();
    QTest::keyClicks(picker->txtInput, code);
    QTest::mouseClick(picker->btnConfirm, Qt::LeftButton);
  });
  QTest::keyClick(grid, Qt::Key_F5);
  settle();
}

int rowOf(StringGrid* grid, int nameCol, const QString& name) {
  for (int r = 2; r < grid->rowCount(); ++r)
    if (grid->cell(nameCol, r) == name) return r;
  return -1;
}

QStringList cells(StringGrid* grid, int row, const QList<int>& cols) {
  QStringList out;
  for (int c : cols) out << grid->cell(c, row);
  return out;
}

QStringList trialParams() {
  return {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QStringLiteral("3")};
}

}  // namespace

class TstAssetSettingsRound : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db, m_backup;
  const QString m_name = s("资产账套");

  QString trialRow(const QString& code, int item, const char* columns) {
    const QStringList rows = QueryRows(
        m_db, QStringLiteral("select * from JDY_YM_Kmfz6 where kjdm='%1' and fzdm1=%2").arg(code).arg(item),
        Columns(columns), trialParams());
    return rows.size() == 1 ? rows.first() : QStringLiteral("rows: ") + rows.join(QLatin1Char(';'));
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    m_install = std::make_unique<InstallFixture>(QDate(2026, 3, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(m_name);
    QVERIFY(!m_db.isEmpty());
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("update ztGL set jzMonth=3")}, {}, {}));
    // A computer: two at the start (6000, 600 depreciated), one more bought
    // in February for 3500, February's depreciation 200. A printer without
    // figures. A fitting-out cost of 1200 to amortise.
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("insert into fzkmGL (ID, bh, mc, sx, py, wb, dwmc) values (901, 13, '电脑', 0, 'dn', 'jy', '台')"),
         s("insert into fzkmGL (ID, bh, mc, sx, py, wb, dwmc) values (902, 13, '打印机', 0, 'dyj', 'rq', "
           "'台')"),
         s("insert into fzkmGL (ID, bh, mc, sx, py, wb, f_lb) values (911, 9, '装修费', 0, 'zxf', 'uxx', "
           "'摊销类')"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
                        "(2026,1,'1601',901,14,6000,6000,2,2)"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                        "(2026,1,'1602',901,13,600,600)"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                        "(2026,1,'1801',911,9,1200,1200)"),
         QStringLiteral(
             "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,jfSL,"
             "zdRen) values (2026,2,5,1,1,'buy','1601',14,901,3500,0,1,'x')"),
         QStringLiteral(
             "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
             "values (2026,2,5,1,2,'buy','2001',0,0,0,3500,'x')"),
         QStringLiteral(
             "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
             "values (2026,2,28,2,1,'dep','5602003',0,0,200,0,'x')"),
         QStringLiteral(
             "insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
             "values (2026,2,28,2,2,'dep','1602',13,901,0,200,'x')")},
        {}, QStringLiteral("fixture failed")));
    m_backup = SysDataDir + QStringLiteral("assets.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
  }

  void init() {
    FreeSharedPickers();
    OperatorRights.clear();
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_install.reset(); }

  // The computer's settings typed in, saved, and shown by the next window.
  void assetSettingsReadBack() {
    ScriptedResponder r;
    SetGdzcSetName = m_name;
    const QList<int> shown{GdzcCol::Account, GdzcCol::Y1, GdzcCol::M1,    GdzcCol::Resi,
                           GdzcCol::PerPer,  GdzcCol::No, GdzcCol::Depart};
    QStringList entered;
    {
      TfrmJcFz2S_set_gdzc w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      QCOMPARE(w.DbName(), m_db);
      auto* grid = child<StringGrid>(&w, "StringGrid1");
      const int pc = rowOf(grid, GdzcCol::Name, s("电脑"));
      QVERIFY(pc >= 2);
      QTest::mouseClick(child<QCheckBox>(&w, "chkDspNoUse"), Qt::LeftButton);
      pickAccount(&w, grid, pc, GdzcCol::Account, QStringLiteral("5602003"));
      QVERIFY(grid->cell(GdzcCol::Account, pc).startsWith(QStringLiteral("5602003  ")));
      typeCell(grid, pc, GdzcCol::Y1, QStringLiteral("2026"));
      typeCell(grid, pc, GdzcCol::M1, QStringLiteral("2"));
      typeCell(grid, pc, GdzcCol::Resi, QStringLiteral("10"));
      typeCell(grid, pc, GdzcCol::PerPer, QStringLiteral("100.5"));
      typeCell(grid, pc, GdzcCol::No, QStringLiteral("GD-01"));
      typeCell(grid, pc, GdzcCol::Depart, s("行政部"));
      entered = cells(grid, pc, shown);
      r.clear();
      QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
      settle();
      QCOMPARE(r.shown().size(), 1);
      QVERIFY2(r.shown().first().startsWith(s("保存完毕！")), qPrintable(r.shown().first()));
      QTest::mouseClick(child<QPushButton>(&w, "btnCancel"), Qt::LeftButton);
      settle();
      QVERIFY(!w.isVisible());
    }
    QCOMPARE(QueryRows(m_db, QStringLiteral("select * from fzkmGL where id=901"),
                       Columns("f_kjdm f_fzdm1 f_y1 f_m1 f_resi_v f_per_per f_no f_depart")),
             QStringList{s("5602003|0|2026|2|10|100.5|GD-01|行政部")});
    TfrmJcFz2S_set_gdzc again;
    again.show();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    auto* grid = child<StringGrid>(&again, "StringGrid1");
    const int pc = rowOf(grid, GdzcCol::Name, s("电脑"));
    QStringList shownAgain = cells(grid, pc, shown);
    // Figures come back as the table holds them.
    QCOMPARE(shownAgain[3].toDouble(), entered[3].toDouble());
    QCOMPARE(shownAgain[4].toDouble(), entered[4].toDouble());
    shownAgain[3] = entered[3];
    shownAgain[4] = entered[4];
    QCOMPARE(shownAgain, entered);
    QVERIFY(r.unexpected().isEmpty());
  }

  // F6 on the computer: quantity, unit price, cost, accumulated depreciation
  // and net value as the trial balance gives them for its two accounts.
  void assetPopupMatchesTheLedger() {
    ScriptedResponder r;
    SetGdzcSetName = m_name;
    TfrmJcFz2S_set_gdzc w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    const QStringList cost = trialRow(QStringLiteral("1601"), 901, "slYE jeYE").split(QLatin1Char('|'));
    const QString depreciated = trialRow(QStringLiteral("1602"), 901, "jeYE");
    QCOMPARE(cost, QStringList({"3", "9500"}));
    QCOMPARE(depreciated, QStringLiteral("800"));
    const double quantity = cost[0].toDouble(), value = cost[1].toDouble(), acc = depreciated.toDouble();
    const QStringList expected{s("● 数　　量 ＝") + FormatAmount(quantity, 2, 12),
                               QString(),
                               s("● 单　　价 ＝") + FormatAmount(value / quantity, 2, 12),
                               QString(),
                               s("● 总　原值 ＝") + FormatAmount(value, 2, 12),
                               QString(),
                               s("● 累计折旧 ＝") + FormatAmount(acc, 2, 12),
                               QString(),
                               s("● 净　　值 ＝") + FormatAmount(value - acc, 2, 12)};
    QString label, memo;
    onModal<TfrmJcFz2S_dsp_gdzc>(&w, [&](TfrmJcFz2S_dsp_gdzc* d) {
      label = child<QLabel>(d, "lblGdzc_mc_ym")->text();
      memo = child<QPlainTextEdit>(d, "Memo1")->toPlainText();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    clickCell(grid, rowOf(grid, GdzcCol::Name, s("电脑")), GdzcCol::Unit);
    QTest::keyClick(grid, Qt::Key_F6);
    settle();
    QCOMPARE(label, s("截至2026年3月，[ 电脑 ]的信息如下："));
    QCOMPARE(memo.split(QLatin1Char('\n')), expected);
    w.close();
  }

  // 装修费: its value account, debit and credit accounts, start and monthly
  // amount entered, saved and shown again; F6 then shows its balance as the
  // trial balance does.
  void amortisationReadBackAndBalance() {
    ScriptedResponder r;
    SetDtytSetName = m_name;
    const QList<int> shown{DtytValueShown,     DtytCategory,    DtytYear,
                           DtytMonth,          DtytMonthly,     DtytDebitShown,
                           DtytDebitItemShown, DtytCreditShown, DtytCreditItemShown};
    QStringList entered;
    {
      TfrmJcFz2S_set_dtyt w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      auto* grid = child<StringGrid>(&w, "StringGrid1");
      const int row = rowOf(grid, DtytName, s("装修费"));
      QVERIFY(row >= 2);
      pickAccount(&w, grid, row, DtytValueShown, QStringLiteral("1801"));
      pickAccount(&w, grid, row, DtytDebitShown, QStringLiteral("5602011"));
      pickAccount(&w, grid, row, DtytCreditShown, QStringLiteral("1801"));
      QCOMPARE(grid->cell(DtytCreditItemShown, row), s("装修费"));  // the row's own item
      typeCell(grid, row, DtytYear, QStringLiteral("2026"));
      typeCell(grid, row, DtytMonth, QStringLiteral("2"));
      typeCell(grid, row, DtytMonthly, QStringLiteral("300"));
      entered = cells(grid, row, shown);
      r.clear();
      QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
      settle();
      QCOMPARE(r.shown(), QStringList{s("保存完毕！")});
      QTest::mouseClick(child<QPushButton>(&w, "btnCancel"), Qt::LeftButton);
      settle();
    }
    QCOMPARE(QueryRows(m_db, QStringLiteral("select * from fzkmGL where id=911"),
                       Columns("f_no f_lb f_y1 f_m1 f_per_per f_kjdm f_fzdm1 f_tmp f_fzdm0")),
             QStringList{s("1801|摊销类|2026|2|300|5602011|0|1801|911")});

    TfrmJcFz2S_set_dtyt w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* grid = child<StringGrid>(&w, "StringGrid1");
    const int row = rowOf(grid, DtytName, s("装修费"));
    QStringList shownAgain = cells(grid, row, shown);
    QCOMPARE(shownAgain[4].toDouble(), entered[4].toDouble());
    shownAgain[4] = entered[4];
    QCOMPARE(shownAgain, entered);

    QStringList figures;
    onModal<TfrmDspYE>(&w, [&figures](TfrmDspYE* p) {
      for (QLabel* l : {p->lblNCJE, p->lblJFJEYJ, p->lblDFJEYJ, p->lblJFJELJ, p->lblDFJELJ, p->lblBYJEYE})
        figures << l->text();
      QTest::keyClick(p, Qt::Key_Escape);
    });
    clickCell(grid, row, DtytYear);
    QTest::keyClick(cellEditor(grid), Qt::Key_F6);
    settle();
    QStringList expected;
    for (const QString& v : trialRow(QStringLiteral("1801"), 911, "ncJE jfjeYJ dfjeYJ jfjeLJ dfjeLJ jeYE")
                                .split(QLatin1Char('|')))
      expected << FormatAmount(v == QLatin1String("-") ? 0.0 : v.toDouble(), 2, 12);
    QCOMPARE(figures, expected);
    QCOMPARE(expected.last().trimmed(), QStringLiteral("1,200.00"));
    w.close();
  }
};

QTEST_MAIN(TstAssetSettingsRound)
#include "tst_assetsettingsround.moc"
