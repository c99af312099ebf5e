// The depreciation and amortisation tools driven from the voucher entry
// window, on a set made from system 51's chart in March 2026: a computer in
// its first month, a printer in its last, a van fully depreciated; an
// amortisation account with an item in its last month and one with more to
// go, and an accrual that reaches its total.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "vouchers/widgets/GenRevaluationTool.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace pzsr;

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void click(QPushButton* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

// Opens the depreciation tool from the voucher window, presses 确定 and
// closes the tool; 确定 must have been disabled, and memo gets the
// window's explanation.
void refusedDepreciation(TfrmPzSr& w, QString& memo) {
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  click(w.btnAdd1);
  bool disabled = false;
  onModal<TfrmPzSr_zj>(&w, [&](TfrmPzSr_zj* d) {
    click(d->btnYES);
    disabled = !d->btnYES->isEnabled();
    memo = d->Memo1->toPlainText();
    click(d->btnNO);
  });
  RunDepreciationVoucher(&w);
  QVERIFY(disabled);
}

void retype(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->selectAll();
  QTest::keyClicks(e, text);
  settle();
}

// Runs the amortisation and accrual vouchers from number 12 as a user does:
// types the number and confirms, leaving the dialog when it stays open (a
// refused number); returns the plan the dialog showed.
QString amortiseFrom12(TfrmPzSr& w) {
  QString plan;
  onModal<TfrmPzSr_dtyt>(&w, [&](TfrmPzSr_dtyt* d) {
    retype(d->edtPzh1, QStringLiteral("12"));
    plan = d->mem_pzh->toPlainText();
    click(d->btnYES);
    if (d->isVisible()) click(d->btnNO);
  });
  RunAmortisationVouchers(&w);
  return plan;
}

QStringList gridLines(StringGrid* g) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r)
    out << QStringList({g->cell(ColNo, r), g->cell(ColZy, r), g->cell(ColKmMc, r), g->cell(ColFzMc, r),
                        g->cell(ColJfJe, r), g->cell(ColDfJe, r), g->cell(ColKjdm, r)})
               .join(QLatin1Char('|'));
  return out;
}

}  // namespace

class TstGenVoucherWindow : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 3, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("生成账套"));
    QVERIFY(!m_db.isEmpty());
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("update ztGL set jzMonth=3")}, {}, {}));
    const QStringList rows = {
        "insert into fzkmGL (ID, bh, mc, sx, dwmc, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm) values (901, 13, "
        "'电脑', 0, "
        "'台', 2026, 3, 100, 0, '5602003')",
        "insert into fzkmGL (ID, bh, mc, sx, dwmc, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm) values (902, 13, "
        "'打印机', 0, "
        "'台', 2025, 1, 40, 0, '5602003')",
        "insert into fzkmGL (ID, bh, mc, sx, dwmc, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm) values (903, 13, "
        "'货车', 0, "
        "'辆', 2024, 1, 10, 0, '5602003')",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1601',901,14,6000,6000,2,2)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1601',902,14,1000,1000,1,1)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1602',902,13,990,990)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1601',903,14,500,500,1,1)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1602',903,13,500,500)",
        "insert into fzkmGL (ID, bh, mc, sx, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, f_fzdm1, "
        "f_tmp, "
        "f_fzdm0) values (911, 9, '装修费', 0, '1801', '摊销类', 2026, 1, 300, 0, '5602011', 0, '1801', 911)",
        "insert into fzkmGL (ID, bh, mc, sx, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, f_fzdm1, "
        "f_tmp, "
        "f_fzdm0) values (912, 9, '保险费', 0, '1801', '摊销类', 2026, 1, 300, 0, '5602011', 0, '1801', 912)",
        "insert into fzkmGL (ID, bh, mc, sx, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, f_fzdm1, "
        "f_tmp, "
        "f_fzdm0) values (913, 9, '借款利息', 0, '2241', '预提类', 2026, 1, 100, 1000, '5603001', 0, '2241', "
        "913)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1801',911,9,200,200)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'1801',912,9,1000,1000)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values (2026,1,'2241',913,7,950,950)",
        "update kjkmGL set sx=1 where dm='1002'",
        "insert into fzkmGL (ID, bh, mc, sx, wbMC) values (921, 1, '美元户', 1, '美元')",
        "insert into fzkmGL (ID, bh, mc, sx, wbMC) values (922, 1, '欧元户', 1, '欧元')",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1002',921,1,700,700,100,100)",
        "insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
        "(2026,1,'1002',922,1,78,78,10,10)"};
    QVERIFY(ExecSqlBatch(m_db, rows, {}, {}));
    m_backup = SysDataDir + QStringLiteral("gen.bak");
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

  // The month's depreciation appended after a line already typed, which
  // stays as it was; the printer charged only its rest, the van nothing.
  void depreciationAppended() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    Line typed;
    PadLine(typed);
    typed[ColZy] = QStringLiteral("typed");
    typed[ColKjdm] = QStringLiteral("1001");
    typed[ColKmMc] = s("库存现金");
    typed[ColJfJe] = QStringLiteral("5");
    w.SetLine(1, typed);
    QString memo, ym;
    onModal<TfrmPzSr_zj>(&w, [&](TfrmPzSr_zj* d) {
      memo = d->Memo1->toPlainText();
      ym = d->lblYM->text();
      click(d->btnYES);
    });
    RunDepreciationVoucher(&w);
    QVERIFY(memo.startsWith(s("　说明：")));
    QCOMPARE(ym, s("生成期间：2026年3月"));
    QCOMPARE(gridLines(w.StringGrid1), QStringList({s("1|typed|库存现金||5||1001"),
                                                    s("2|自动计提折旧|管理费用  折旧费||210|0.00|5602003"),
                                                    s("3|自动计提折旧|累计折旧|打印机|0.00|10|1602"),
                                                    s("4|自动计提折旧|累计折旧|电脑|0.00|200|1602")}));
    QVERIFY(w.Modified);
    QCOMPARE(w.StringGrid1->cell(ColMark, 4), QStringLiteral("*"));
    w.Modified = false;
    w.close();
  }

  // Without an accumulated-depreciation account the window explains and
  // 确定 is disabled; the grid is left alone.
  void depreciationWithoutAccount() {
    QVERIFY(ExecSqlBatch(m_db, {QStringLiteral("update kjkmGL set sx=0 where sx=13")}, {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QString memo;
    refusedDepreciation(w, memo);
    if (QTest::currentTestFailed()) return;
    QVERIFY(memo.contains(s("故无法自动生成折旧凭证！")));
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QString());
    w.close();
  }

  // Assets charged to a parent or to a code gone from the chart: the window
  // names each account with its assets, 确定 is disabled and the grid is
  // left alone.
  void depreciationOnUnfitAccounts() {
    QVERIFY(ExecSqlBatch(m_db,
                         {QStringLiteral("update fzkmGL set f_kjdm='5602' where ID=901"),
                          QStringLiteral("update fzkmGL set f_kjdm='5602099' where ID=902")},
                         {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QString memo;
    refusedDepreciation(w, memo);
    if (QTest::currentTestFailed()) return;
    const QStringList lines = memo.split(u'\n');
    QVERIFY2(lines.contains(s("　科目 5602 不是末级科目（固定资产 电脑 的折旧费科目）")), qPrintable(memo));
    QVERIFY2(lines.contains(s("　科目 5602099 在会计科目中不存在（固定资产 打印机 的折旧费科目）")),
             qPrintable(memo));
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QString());
    w.close();
  }

  // An amortisation item charged to a parent: the message names the account
  // and the item, and no voucher is written.
  void amortisationOnAParentWritesNothing() {
    QVERIFY(ExecSqlBatch(m_db, {QStringLiteral("update fzkmGL set f_kjdm='5602' where ID=912")}, {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    amortiseFrom12(w);
    QCOMPARE(r.shown(),
             QStringList{s("以下科目不能记账，没有生成任何摊销、预提凭证：\n\n"
                           "科目 5602 不是末级科目（摊销或预提项目 1801 长期待摊费用（摊销类））\n\n"
                           "请在[录入摊销或预提基本信息]中把这些项目所记的科目改为末级科目后再生成。")});
    QCOMPARE(QueryRows(m_db, QStringLiteral("select count(*) as n from pzGL"), Columns("n")),
             QStringList{"0"});
    w.close();
  }

  // Two vouchers from number 12: the amortisation (one item in its last
  // month) and the accrual up to its total; the entry window then shows 12.
  void amortisationWritten() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString plan = amortiseFrom12(w);
    QCOMPARE(plan, s("本期可以摊销或预提的凭证数有：2 份\n将占用凭证号：2026年3月12～13号"));
    QCOMPARE(QueryRows(m_db,
                       QStringLiteral("select * from pzGL where year=2026 and month=3 order by pzh, XhInPzh"),
                       Columns("day pzh XhInPzh zy kjdm fzdm1 jfJE dfJE zdRen IsAuto")),
             QStringList({s("1|12|1|期末自动摊销长期待摊费用项目|5602011|0|500|0|x|False"),
                          s("1|12|2|期末自动摊销长期待摊费用项目|1801|911|0|200|x|False"),
                          s("1|12|3|期末自动摊销长期待摊费用项目|1801|912|0|300|x|False"),
                          s("1|13|1|期末自动预提其他应付款项目|5603001|0|50|0|x|False"),
                          s("1|13|2|期末自动预提其他应付款项目|2241|913|0|50|x|False")}));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("12"));
    QCOMPARE(w.StringGrid1->cell(ColKjdm, 1), QStringLiteral("5602011"));
    w.close();
  }

  // A planned number already taken: the message names it, nothing is written.
  void amortisationNumberTaken() {
    QVERIFY(ExecSqlBatch(
        m_db,
        {QStringLiteral("insert into pzGL ([year],[month],[day],pzh,XhInPzh,zy,kjdm,jfJE) values "
                        "(2026,3,2,13,1,'t','1001',1)")},
        {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    amortiseFrom12(w);
    QVERIFY(r.shown().contains(s("2026年3月13号凭证已经被占用，无法生成！\r\r请重新输入起始凭证号")));
    QCOMPARE(QueryRows(m_db, QStringLiteral("select count(*) as n from pzGL"), Columns("n")),
             QStringList{"1"});
    w.close();
  }

  // A line the database refuses in the second voucher undoes the first one
  // too, and the message says that nothing was written.
  void amortisationFailureWritesNothing() {
    QVERIFY(
        ExecNativeSql(m_db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pzGL WHEN NEW.pzh = 13 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    amortiseFrom12(w);
    QVERIFY(ExecNativeSql(m_db, QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY2(r.shown().join('|').contains(s("生成摊销、预提凭证失败，没有写入任何凭证。")),
             qPrintable(r.shown().join('|')));
    QCOMPARE(QueryRows(m_db, QStringLiteral("select count(*) as n from pzGL"), Columns("n")),
             QStringList{"0"});
    w.close();
  }

  // The three steps as a user takes them: the accounts, the March rate of
  // the dollar (last year's March rate stays apart), then the voucher: the
  // dollar balance revalued to the cent after the typed line, the euro
  // without a rate named and left alone.
  // The rates grid's keys: a month cell takes a signed rate of at most four
  // decimals, Delete marks the row, Ctrl+Delete takes the currency's rates
  // of this year away at once (other years stay) and its row from the grid;
  // an empty grid refuses every key.
  void ratesGridKeys() {
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                         {QStringLiteral("delete from wbGL2"),
                          QStringLiteral("insert into wbGL2 (mc, [year], m3) values ('美元', 2025, 9)")},
                         {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    QString typedRate, euroMark;
    QStringList afterDelete;
    onModal<TfrmPzSr_hdsy>(&w, [&](TfrmPzSr_hdsy* d) {
      QTest::mouseClick(d->rdoGrp_step->button(2), Qt::LeftButton);
      settle();
      StringGrid* g = d->StringGrid1;
      const auto rowOf = [g](const QString& mc) {
        for (int row = 1; row < g->rowCount(); ++row)
          if (g->cell(2, row) == mc) return row;
        return -1;
      };
      const auto cellCenter = [g](int row, int col) { return g->visualCellRect(row, col).center(); };
      const int dollar = rowOf(s("美元"));
      QVERIFY(dollar >= 1);
      QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCenter(dollar, 5));
      settle();
      for (QChar c : QStringLiteral("x-7.123456")) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        settle();
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      settle();
      typedRate = g->cell(5, dollar);
      const int euro = rowOf(s("欧元"));
      QVERIFY(euro >= 1);
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(euro, 4));
      QTest::keyClick(g, Qt::Key_Delete);
      euroMark = g->cell(1, euro);
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(rowOf(s("美元")), 4));
      QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
      settle();
      for (int row = 1; row < g->rowCount(); ++row) afterDelete << g->cell(0, row) + g->cell(2, row);
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(1, 4));
      QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
      settle();
      QTest::keyClick(g, Qt::Key_5);
      click(d->btnCancel);
    });
    RunExchangeRevaluation(&w);
    QCOMPARE(typedRate, QStringLiteral("-7.1234"));
    QCOMPARE(euroMark, QStringLiteral("*"));
    QCOMPARE(afterDelete, QStringList{s("1欧元")});
    QCOMPARE(r.shown(), QStringList{s("没有外币，请点击[说明]查看")});
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from wbGL2 order by [year], mc"),
                       Columns("mc year m3")),
             QStringList{s("美元|2025|9")});
  }

  void exchangeRevaluation() {
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                         {QStringLiteral("delete from wbGL2"),
                          QStringLiteral("insert into wbGL2 (mc, [year], m3) values ('美元', 2025, 9)")},
                         {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    click(w.btnAdd1);
    Line typed;
    PadLine(typed);
    typed[ColZy] = QStringLiteral("typed");
    typed[ColKjdm] = QStringLiteral("1001");
    typed[ColJfJe] = QStringLiteral("5");
    w.SetLine(1, typed);
    QStringList gridBefore, gridAfter;
    onModal<TfrmPzSr_hdsy>(&w, [&](TfrmPzSr_hdsy* d) {
      QTest::mouseClick(d->rdoGrp_step->button(1), Qt::LeftButton);
      settle();
      QVERIFY(d->pnl_1->isVisible());
      QCOMPARE(d->btnSave->text(), s("保存"));
      int gain = -1;
      for (int i = 0; i < d->cmb_1_hdsy->count(); ++i)
        if (d->cmb_1_hdsy->itemText(i).startsWith(QStringLiteral("5603002 "))) gain = i;
      QVERIFY(gain >= 0);
      d->cmb_1_hdsy->setFocus();
      QTest::keyClick(d->cmb_1_hdsy, Qt::Key_Home);
      for (int i = 0; i < gain; ++i) QTest::keyClick(d->cmb_1_hdsy, Qt::Key_Down);
      QListWidget* list = d->chkLst_1_wbkm;
      int bank = -1;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QStringLiteral("1002 "))) bank = i;
      QVERIFY(bank >= 0);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(list->item(bank)).center());
      QTest::keyClick(list, Qt::Key_Space);
      click(d->btnSave);
      QTest::mouseClick(d->rdoGrp_step->button(2), Qt::LeftButton);
      settle();
      StringGrid* g = d->StringGrid1;
      for (int row = 1; row < g->rowCount(); ++row) gridBefore << g->cell(2, row);
      int dollar = 1;
      for (int row = 1; row < g->rowCount(); ++row)
        if (g->cell(2, row) == s("美元")) dollar = row;
      const QRect cell = g->visualCellRect(dollar, 5);
      QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
      settle();
      for (QChar c : QStringLiteral("6.8512")) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
        settle();
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      settle();
      click(d->btnSave);
      for (int row = 1; row < g->rowCount(); ++row)
        gridAfter << g->cell(2, row) + QLatin1Char('|') + g->cell(5, row);
      QTest::mouseClick(d->rdoGrp_step->button(3), Qt::LeftButton);
      settle();
      QCOMPARE(d->btnSave->text(), s("确定"));
      click(d->btnSave);
    });
    RunExchangeRevaluation(&w);
    QCOMPARE(gridBefore, QStringList({s("美元"), s("欧元")}));
    QCOMPARE(gridAfter, QStringList({s("美元|6.8512"), s("欧元|")}));
    QCOMPARE(r.shown(), QStringList({s("保存完毕"), s("保存完毕"),
                                     s("以下外币没有输入3月的期末汇率，没有对其生成调汇分录：\n欧元")}));
    QCOMPARE(QueryRows(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from wbGL2 order by [year], mc"),
                       Columns("mc year m3")),
             QStringList({s("美元|2025|9"), s("美元|2026|6.8512"), s("欧元|2026|0")}));
    QCOMPARE(QueryRows(m_db, QStringLiteral("select dm, dj from kjkmGL where dj<>0 order by dm"),
                       Columns("dm dj")),
             QStringList({"1002|2", "5603002|1"}));
    QCOMPARE(gridLines(w.StringGrid1),
             QStringList({s("1|typed|||5||1001"), s("2|期末自动调汇|银行存款|美元户|0|14.88|1002"),
                          s("3|期末自动调汇|汇兑损失||14.88|0.00|5603002")}));
    w.Modified = false;
    w.close();
  }

 private:
  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstGenVoucherWindow)
#include "tst_genvoucher_window.moc"
