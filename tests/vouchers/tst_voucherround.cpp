// A voucher's whole life in the entry window, on a set made as the creation
// wizard makes it from system 51 with two units and an opening balance on
// 甲公司: typed (an account by pinyin initials it shares with another, chosen
// in the account picker they open, its unit from the item picker, the other
// account from the account picker and balanced by the window),
// saved, shown again in a new window, modified, deleted; refused vouchers
// write nothing; F6 and F7 on a saved line show what the trial balance's
// saved queries show.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "foundation/AmountText.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyDspMxAndFz.h"
#include "shell/MyDspYE.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace pzsr;
using namespace entrygrid;

namespace {

QStringList pzRows(const QString& db) {
  return QueryRows(db, QStringLiteral("select * from pzGL order by [month], pzh, XhInPzh"),
                   Columns("month day pzh XhInPzh zy kjdm kjsx fzdm1 jfJE dfJE zdRen"));
}

// The shown figures of a trial-balance row: opening, month debit and credit,
// year debit and credit, balance, as the balance popup formats them.
QStringList formatted(const QStringList& row) {
  QStringList out;
  for (const QString& v : row) out << FormatAmount(v == QLatin1String("-") ? 0.0 : v.toDouble(), 2, 12);
  return out;
}

QStringList trialParams() {
  return {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026"), QStringLiteral("1")};
}

}  // namespace

class TstVoucherRound : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 1, 20));
    QVERIFY(m_install->isValid());
    ScriptedResponder r;
    StartOnInstallation(*m_install);
    m_db = MakeSeedSet(s("往来账套"));
    QVERIFY(!m_db.isEmpty());
    // Two units of the receivables; 甲公司 owes 1000 at the start and paid
    // 200 in cash on 3 January (voucher 1).
    QVERIFY(ExecSqlBatch(
        m_db,
        {s("insert into fzkmGL (ID, bh, mc, sx, py, wb) values (1, 7, '甲公司', 0, 'jgs', 'lgn')"),
         s("insert into fzkmGL (ID, bh, mc, sx, py, wb) values (2, 7, '乙公司', 0, 'ygs', 'nwn')"),
         QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                        "(2026,1,'1122',1,7,1000,1000)"),
         s("insert into pzGL ([year],[month],[day],pzh,XhInPzh,fjs,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
           "values (2026,1,3,1,1,0,'收回欠款','1001',0,0,200,0,'x')"),
         s("insert into pzGL ([year],[month],[day],pzh,XhInPzh,fjs,zy,kjdm,kjsx,fzdm1,jfJE,dfJE,zdRen) "
           "values (2026,1,3,1,2,0,'收回欠款','1122',7,1,0,200,'x')")},
        {}, QStringLiteral("fixture failed")));
    m_backup = SysDataDir + QStringLiteral("round.bak");
    QVERIFY(QFile::copy(SysDataDir + m_db, m_backup));
    OperatorName = QStringLiteral("x");
  }

  void init() {
    const QString ini = IniFileName();
    QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0")));
    for (const char* k : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                          "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(IniWriteString(ini, QStringLiteral("First"), QLatin1String(k), QStringLiteral("1")));
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("AutoBalance"), QStringLiteral("1")));
    FreeSharedPickers();
    QFile::remove(SysDataDir + m_db);
    QVERIFY(QFile::copy(m_backup, SysDataDir + m_db));
    QFile(SysDataDir + m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }

  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_install.reset(); }

  // Typed, saved, shown again, modified and deleted, each with its message.
  void saveBrowseModifyDelete() {
    const QStringList fixture = pzRows(m_db);
    ScriptedResponder r;
    {
      TfrmPzSr w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      typeVoucher(w);
      if (QTest::currentTestFailed()) return;
      QVERIFY(r.shown().isEmpty());
      click(w.btnSave);
      QCOMPARE(r.shown(), QStringList{s("保存成功！")});
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
    }
    QCOMPARE(pzRows(m_db), fixture + QStringList({s("1|15|2|1|销货|1122|7|1|500|0|x"),
                                                  s("1|15|2|2|销货|5001|0|0|0|500|x")}));
    const QStringList ids =
        QueryRows(m_db, QStringLiteral("select id from pzGL where pzh=2 order by XhInPzh"), Columns("id"));

    // A new window opens on the month's last voucher: the one just saved.
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("2"));
    QCOMPARE(w.edtD->text(), QStringLiteral("15"));
    QCOMPARE(w.LineRows(), 2);
    StringGrid* g = w.StringGrid1;
    QCOMPARE(QStringList({g->cell(ColZy, 1), g->cell(ColKmMc, 1), g->cell(ColFzMc, 1), g->cell(ColJfJe, 1)}),
             QStringList({s("销货"), s("应收账款"), s("甲公司"), QStringLiteral("500")}));
    QCOMPARE(QStringList({g->cell(ColKjdm, 2), g->cell(ColDfJe, 2)}), QStringList({"5001", "500"}));
    QCOMPARE(w.Panel3->text(), QStringLiteral("500.00"));
    QCOMPARE(w.Panel4->text(), QStringLiteral("500.00"));

    // Both amounts typed over: the same two rows rewritten.
    r.clear();
    click(w.btnModi);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    clickCell(g, 1, ColJfJe);
    press(g, Qt::Key_A, Qt::ControlModifier);
    type(g, QStringLiteral("650"));
    press(g, Qt::Key_Return);
    clickCell(g, 2, ColDfJe);
    press(g, Qt::Key_A, Qt::ControlModifier);
    type(g, QStringLiteral("650"));
    press(g, Qt::Key_Return);
    QCOMPARE(w.Panel3->text(), QStringLiteral("650.00"));
    QCOMPARE(w.Panel4->text(), QStringLiteral("650.00"));
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(
        QueryRows(m_db, QStringLiteral("select * from pzGL where pzh=2 order by XhInPzh"),
                  Columns("id kjdm fzdm1 jfJE dfJE")),
        QStringList({ids[0] + QStringLiteral("|1122|1|650|0"), ids[1] + QStringLiteral("|5001|0|0|650")}));

    // Deleted after the question; the earlier voucher stays.
    r.clear();
    r.answerYes();
    click(w.btnDel1);
    QCOMPARE(r.shown(), QStringList({s("确实要删除本笔凭证吗？"), s("删除完毕！")}));
    QCOMPARE(pzRows(m_db), fixture);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateBrowse));
  }

  // A voucher the save refuses leaves pzGL as it was and the window in add
  // state with the lines still there.
  void refusedVouchers_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unbalanced") << "unbalanced" << s("借贷方不平衡 ！");
    QTest::newRow("unit missing") << "unit" << s("第1行非法！");
    QTest::newRow("30 February") << "day" << s("日 大于该月份的最大日期，非法！请修改！");
  }
  void refusedVouchers() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QStringList before = pzRows(m_db);
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (fault == QLatin1String("unit")) {
      click(w.btnAdd1);
      toGrid(w);
      StringGrid* g = w.StringGrid1;
      type(g, s("销货"));
      press(g, Qt::Key_Return);
      type(g, QStringLiteral("1122"));
      press(g, Qt::Key_Return);
      clickCell(g, 1, ColJfJe);
      type(g, QStringLiteral("500"));
      press(g, Qt::Key_Return);
      press(g, Qt::Key_Return);
      clickCell(g, 2, ColKmMc);
      type(g, QStringLiteral("5001"));
      press(g, Qt::Key_Return);
      QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("500"));
      QVERIFY(g->cell(ColFzMc, 1).isEmpty());
    } else {
      typeVoucher(w);
      if (QTest::currentTestFailed()) return;
      if (fault == QLatin1String("unbalanced")) {
        clickCell(w.StringGrid1, 2, ColDfJe);
        press(w.StringGrid1, Qt::Key_A, Qt::ControlModifier);
        type(w.StringGrid1, QStringLiteral("499.99"));
        clickCell(w.StringGrid1, 1, ColZy);
      } else {
        retype(w.edtM, QStringLiteral("2"));
        retype(w.edtD, QStringLiteral("30"));
      }
    }
    r.clear();
    click(w.btnSave);
    QVERIFY(!r.shown().isEmpty());
    QVERIFY2(r.shown().first().startsWith(message), qPrintable(r.shown().join(QLatin1Char('|'))));
    QCOMPARE(r.shown().size(), 1);
    QCOMPARE(pzRows(m_db), before);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QCOMPARE(w.LineRows(), 2);
    w.Modified = false;
  }

  // F6 and F7 on the saved lines: the unit's balance and its ledger, and the
  // income account's, as the trial balance's saved queries give them.
  void popupsMatchTheTrialBalance() {
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeVoucher(w);
    if (QTest::currentTestFailed()) return;
    click(w.btnSave);
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});

    const QStringList unit =
        QueryRows(m_db, QStringLiteral("select * from JDY_YM_Kmfz6 where kjdm='1122' and fzdm1=1"),
                  Columns("ncJE jfjeYJ dfjeYJ jfjeLJ dfjeLJ jeYE"), trialParams());
    QCOMPARE(unit, QStringList{QStringLiteral("1000|500|200|500|200|1300")});
    const QStringList income =
        QueryRows(m_db, QStringLiteral("select * from JDY_YM_Kmmx2 where 科目代码='5001'"),
                  Columns("年初余额 借方月计 贷方月计 借方累计 贷方累计 余额"), trialParams());
    QCOMPARE(income.size(), 1);

    const struct {
      int row;
      QString expected;
    } lines[] = {{1, unit.first()}, {2, income.first()}};
    for (const auto& line : lines) {
      clickCell(w.StringGrid1, line.row, ColZy);
      QStringList shown;
      onModal<TfrmDspYE>(&w, [&shown](TfrmDspYE* d) {
        for (QLabel* l : {d->lblNCJE, d->lblJFJEYJ, d->lblDFJEYJ, d->lblJFJELJ, d->lblDFJELJ, d->lblBYJEYE})
          shown << l->text();
        QTest::keyClick(d, Qt::Key_Escape);
      });
      press(w.StringGrid1, Qt::Key_F6);
      QCOMPARE(shown, formatted(line.expected.split(QLatin1Char('|'))));

      // The ledger: the month's totals and the balance after the last line.
      QStringList totals;
      QString balance;
      onModal<TfrmDspMxAndFz>(&w, [&totals, &balance](TfrmDspMxAndFz* d) {
        StringGrid* g = d->StringGrid1;
        for (int row = 1; row < g->rowCount(); ++row) {
          if (g->cell(6, row).startsWith(s("月"))) totals << g->cell(7, row) << g->cell(8, row);
          if (!g->cell(4, row).trimmed().isEmpty()) balance = g->cell(9, row);
        }
        QTest::keyClick(d, Qt::Key_Escape);
      });
      press(w.StringGrid1, Qt::Key_F7);
      const QStringList f = line.expected.split(QLatin1Char('|'));
      QCOMPARE(totals.size(), 2);
      QCOMPARE(totals[0].toDouble(), f[1].toDouble());
      QCOMPARE(totals[1].toDouble(), f[2].toDouble());
      QCOMPARE(balance.toDouble(), f[5].toDouble());
    }
    QVERIFY(r.shown().size() == 1);
  }

 private:
  // 新增一笔 on the 15th: 销货, 应收账款 by its initials with 甲公司 from the
  // item picker, debit 500; then 主营业务收入 from the account picker, whose
  // credit the window fills. The callers check that it got through.
  static void typeVoucher(TfrmPzSr& w) {
    click(w.btnAdd1);
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    QCOMPARE(w.edtPzh->text(), QStringLiteral("2"));
    retype(w.edtD, QStringLiteral("15"));
    toGrid(w);
    StringGrid* g = w.StringGrid1;
    type(g, s("销货"));
    press(g, Qt::Key_Return);
    type(g, QStringLiteral("yszk"));
    QString listed;
    onModal<TfrmSelect2>(&w, [&listed](TfrmSelect2* p) {
      auto* list = child<StringGrid>(p, "StringGrid1");
      for (int row = 1; row < list->rowCount(); ++row)
        for (int col = 0; col < list->columnCount(); ++col)
          if (list->cell(col, row) == s("甲公司")) listed = list->cell(col, row);
      auto* input = child<QLineEdit>(p, "txtInput");
      input->setFocus();
      input->selectAll();
      QTest::keyClicks(input, QStringLiteral("jgs"));
      QTest::mouseClick(child<QPushButton>(p, "btnConfirm"), Qt::LeftButton);
    });
    // yszk stands for 应收账款 and 预收账款 alike: the account picker lists
    // both, and 应收账款 is chosen there.
    QString filter;
    onModal<TfrmSelectKm2>(&w, [&filter](TfrmSelectKm2* p) {
      filter = p->txtInput->text();
      // ↓ from the input box to the next row, then in the list.
      QWidget* keys = p->txtInput;
      for (int row = 1;
           row < p->StringGrid1->rowCount() && p->StringGrid1->cell(1, row) != QLatin1String("1122"); ++row) {
        QTest::keyClick(keys, Qt::Key_Down);
        keys = p->StringGrid1;
      }
      QTest::keyClick(keys, Qt::Key_Return);
    });
    press(g, Qt::Key_Return);  // the account, then the empty unit cell opens the picker
    QCOMPARE(filter, QStringLiteral("yszk"));
    QCOMPARE(g->cell(ColKjdm, 1), QStringLiteral("1122"));
    if (g->cell(ColFzMc, 1).isEmpty() && g->currentColumn() == ColFzMc) press(g, Qt::Key_Return);
    QCOMPARE(listed, s("甲公司"));
    QCOMPARE(g->cell(ColFzMc, 1), s("甲公司"));
    QCOMPARE(g->cell(ColFzdm1, 1), QStringLiteral("1"));
    clickCell(g, 1, ColJfJe);
    type(g, QStringLiteral("500"));
    press(g, Qt::Key_Return);
    press(g, Qt::Key_Return);  // on to a new line, the voucher being unbalanced
    QCOMPARE(w.LineRows(), 2);
    QCOMPARE(g->currentRow(), 2);
    onModal<TfrmSelectKm2>(&w, [](TfrmSelectKm2* p) {
      p->txtInput->selectAll();
      QTest::keyClicks(p->txtInput, QStringLiteral("zyywsr"));
      QTest::keyClick(p->txtInput, Qt::Key_Return);
    });
    QCOMPARE(g->currentColumn(), int(ColZy));
    press(g, Qt::Key_Return);  // the entry text carried down
    type(g, s("主营"));
    press(g, Qt::Key_Return);
    QCOMPARE(g->cell(ColKjdm, 2), QStringLiteral("5001"));
    QCOMPARE(g->cell(ColKmMc, 2), s("主营业务收入"));
    QCOMPARE(g->cell(ColZy, 2), s("销货"));
    QCOMPARE(g->cell(ColDfJe, 2), QStringLiteral("500"));
    QCOMPARE(w.Panel9->text(), QString());
  }

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;
  QString m_backup;
};

QTEST_MAIN(TstVoucherRound)
#include "tst_voucherround.moc"
