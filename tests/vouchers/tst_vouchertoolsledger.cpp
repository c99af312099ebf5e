// The voucher tools of the shortcut menu 其他快捷, each picked from the menu
// of the entry window as a user picks it, on a set of four January
// vouchers (销售n: 1122 on 甲公司 debit 100 × n, 5001 credit): the vouchers
// each leaves in pzGL, and the month's trial balance unchanged wherever the
// tool moves no amount.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/vouchers/VoucherToolsFixture.h"
#include "vouchers/PzSrMenu.h"
#include "vouchers/widgets/GenRevaluationTool.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzModel.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_CopyReverse.h"
#include "vouchers/widgets/MyPzSr_DelSome.h"
#include "vouchers/widgets/MyPzSr_FrmOther.h"
#include "vouchers/widgets/MyPzSr_SortPzh.h"
#include "vouchers/widgets/MyPzSr_modiPzh.h"
#include "vouchers/widgets/MyPzSr_modiZD.h"

using namespace tools;
using namespace pzsr;

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void click(QWidget* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
}

void clickRadio(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  settle();
}

void typeInto(QLineEdit* e, const QString& text) {
  QTest::mouseClick(e, Qt::LeftButton);
  e->setFocus();
  QTest::keyClick(e, Qt::Key_End);
  while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  if (!text.isEmpty() && text.at(0).unicode() >= 0x80) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(e, &commit);
  } else {
    QTest::keyClicks(e, text);
  }
  QTest::keyClick(e, Qt::Key_Tab);
  settle();
}

void typeHeader(QLineEdit* e, const QString& text) {
  e->setFocus();
  settle();
  QTest::keyClick(e, Qt::Key_End);
  while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
  settle();
}

// Source year, month, numbers; target year and month.
void fillRange(TfrmPzSr_FrmOther* f, const QStringList& v) {
  QLineEdit* edits[6] = {f->edtY_frm, f->edtM_frm, f->edtPzh1_frm, f->edtPzh2_frm, f->edtY_to, f->edtM_to};
  for (int i = 0; i < 6; ++i) typeInto(edits[i], v[i]);
}

void closeIfOpen(QDialog* d) {
  if (d->isVisible()) d->reject();
}

// Opens 其他快捷 and picks the item with the arrow keys and Enter.
void pickFromOther(TfrmPzSr& w, int item) {
  bool picked = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer.stop();
    int downs = 0;
    bool found = false;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ++downs;
      if (a->data().toInt() == item) {
        found = true;
        break;
      }
    }
    if (!found) {
      menu->close();
      return;
    }
    picked = true;
    for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  timer.start();
  QTest::mouseClick(w.btnOther, Qt::LeftButton);
  settle();
  QVERIFY(picked);
}

// 新增一笔 after the month's last voucher, dated the 28th.
void startNew(TfrmPzSr& w) {
  typeHeader(w.edtPzh, QStringLiteral("4"));
  click(w.btnAdd1);
  QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
  typeInto(w.edtD, QStringLiteral("28"));
}

void save(TfrmPzSr& w) { click(w.btnSave); }

using Drive = std::function<void(TfrmPzSr&, ScriptedResponder&)>;

struct ToolCase {
  const char* name;
  QStringList setup;     // statements on the set before the window opens
  Drive drive;           // from the entry window showing voucher 4
  QStringList shown;     // every message, in order
  QStringList vouchers;  // month|pzh|first entry text of the month afterwards
  bool sameBalance;      // the trial balance as before
  int checked;           // the voucher whose lines are compared (0: none)
  QStringList lines;     // kjdm|fzdm1|jfJE|dfJE
};

const QStringList kFour{u("1|1|销售1"), u("1|2|销售2"), u("1|3|销售3"), u("1|4|销售4")};

QStringList four(const QStringList& more) { return kFour + more; }

// Templates, copies and moves of whole vouchers.
QList<ToolCase> copyCases() {
  return {
      {"templates",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         typeHeader(w.edtPzh, QStringLiteral("1"));
         onModal<TfrmPzModel>(&w, [](TfrmPzModel* d) {
           typeInto(d->edtMC, u("销售模板"));
           click(d->btnAdd);
           closeIfOpen(d);
         });
         pickFromOther(w, ItemSaveTemplate);
         startNew(w);
         onModal<TfrmPzModel>(&w, [](TfrmPzModel* d) {
           const QRect r = d->lstMC->visualItemRect(d->lstMC->item(0));
           QTest::mouseClick(d->lstMC->viewport(), Qt::LeftButton, {}, r.center());
           click(d->btnGet);
           closeIfOpen(d);
         });
         pickFromOther(w, ItemLoadTemplate);
         save(w);
       },
       {u("增加成功！"), u("调出成功！"), u("保存成功！")},
       four({u("1|5|销售1")}),
       false,
       5,
       {"1122|1|100|0", "5001|0|0|100"}},
      {"copy within the set, then delete the copies",
       {},
       [](TfrmPzSr& w, ScriptedResponder& r) {
         onModal<TfrmPzSr_FrmOther>(&w, [](TfrmPzSr_FrmOther* f) {
           fillRange(f, {"2026", "1", "2", "3", "2026", "1"});
           clickRadio(f->rdoGrpEqu->button(2));
           click(f->btnYES);
           if (f->isVisible()) click(f->btnNO);
         });
         pickFromOther(w, ItemCopyOther3);
         r.answerYes();
         onModal<TfrmPzSr_DelSome>(&w, [](TfrmPzSr_DelSome* f) {
           typeInto(f->edtY, QStringLiteral("2026"));
           typeInto(f->edtM, QStringLiteral("1"));
           typeInto(f->edtPzh1, QStringLiteral("5"));
           typeInto(f->edtPzh2, QStringLiteral("6"));
           click(f->btnYES);
           if (f->isVisible()) click(f->btnNO);
         });
         pickFromOther(w, ItemDelSome);
       },
       {u("复制完毕！共复制【2】份凭证。"), u("将删除【2】份凭证。\n\n删除后不可恢复！\n\n确实要删除吗？"),
        u("开始删除！"), u("删除完成！")},
       kFour,
       true,
       0,
       {}},
      {"move to the end of the month",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         onModal<TfrmPzSr_FrmOther>(&w, [](TfrmPzSr_FrmOther* f) {
           fillRange(f, {"2026", "1", "2", "3", "2026", "1"});
           clickRadio(f->rdoGrpEqu->button(2));
           QTest::mouseClick(f->chkDelOld, Qt::LeftButton, {}, QPoint(6, f->chkDelOld->height() / 2));
           click(f->btnYES);
           if (f->isVisible()) click(f->btnNO);
         });
         pickFromOther(w, ItemCopyOther3);
       },
       {u("复制完毕！共复制【2】份凭证。")},
       {u("1|1|销售1"), u("1|4|销售4"), u("1|5|销售2"), u("1|6|销售3")},
       true,
       0,
       {}},
      {"copy from another set",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         onModal<TfrmPzSr_FrmOther>(&w, [](TfrmPzSr_FrmOther* f) {
           f->cmbZT_frm->setFocus();
           for (int i = 0; i <= f->cmbZT_frm->count() && f->cmbZT_frm->currentText() != u("乙账套"); ++i)
             QTest::keyClick(f->cmbZT_frm, Qt::Key_Down);
           fillRange(f, {"2026", "3", "1", "1", "2026", "1"});
           clickRadio(f->rdoGrpEqu->button(2));
           click(f->btnYES);
           if (f->isVisible()) click(f->btnNO);
         });
         pickFromOther(w, ItemCopyOther2);
       },
       {u("复制完毕！共复制【1】份凭证。")},
       four({u("1|5|销售1")}),
       false,
       5,
       {"1122|2|100|0", "5001|0|0|100"}},
  };
}

// Numbers, deletions, reversals and signatures.
QList<ToolCase> numberCases() {
  const QString reversed = u("冲销2026年1月1号凭证");
  return {
      {"number editing",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         onModal<TfrmPzSr_modiPzh>(&w, [](TfrmPzSr_modiPzh* f) {
           clickRadio(f->rdoGrpModiWhat->button(0));
           QTest::keyClick(f->edtM, Qt::Key_Return);
           QTest::keyClick(f->StringGrid1, Qt::Key_Return);  // 1 stays
           QTest::keyClicks(f->StringGrid1, QStringLiteral("3"));
           QTest::keyClick(f->StringGrid1, Qt::Key_Return);
           QTest::keyClicks(f->StringGrid1, QStringLiteral("2"));
           QTest::keyClick(f->StringGrid1, Qt::Key_Return);
           click(f->btnYES);
           closeIfOpen(f);
         });
         pickFromOther(w, ItemModiPzh);
       },
       {u("修改完毕！")},
       {u("1|1|销售1"), u("1|2|销售3"), u("1|3|销售2"), u("1|4|销售4")},
       true,
       0,
       {}},
      {"renumbering by date",
       {QStringLiteral("update pzGL set [day]=20 where pzh=1")},
       [](TfrmPzSr& w, ScriptedResponder&) {
         onModal<TfrmPzSr_SortPzh>(&w, [](TfrmPzSr_SortPzh* f) {
           click(f->btnYes);
           closeIfOpen(f);
         });
         pickFromOther(w, ItemSortPzh);
       },
       {u("2026年1月份的凭证号已经重排。")},
       {u("1|1|销售2"), u("1|2|销售3"), u("1|3|销售4"), u("1|4|销售1")},
       true,
       0,
       {}},
      {"batch delete",
       {},
       [](TfrmPzSr& w, ScriptedResponder& r) {
         r.answerYes();
         onModal<TfrmPzSr_DelSome>(&w, [](TfrmPzSr_DelSome* f) {
           typeInto(f->edtY, QStringLiteral("2026"));
           typeInto(f->edtM, QStringLiteral("1"));
           typeInto(f->edtPzh1, QStringLiteral("2"));
           typeInto(f->edtPzh2, QStringLiteral("3"));
           click(f->btnYES);
           if (f->isVisible()) click(f->btnNO);
         });
         pickFromOther(w, ItemDelSome);
       },
       {u("将删除【2】份凭证。\n\n删除后不可恢复！\n\n确实要删除吗？"), u("开始删除！"), u("删除完成！")},
       {u("1|1|销售1"), u("1|4|销售4")},
       false,
       0,
       {}},
      {"copy or reverse",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         startNew(w);
         onModal<TfrmPzSr_CopyReverse>(&w, [](TfrmPzSr_CopyReverse* d) {
           clickRadio(d->rdoGrp1->button(1));
           StringGrid* g = d->StringGrid1;
           for (int row = 1; row < g->rowCount(); ++row)
             if (g->cell(2, row) == QLatin1String("1") && g->cell(3, row) == QLatin1String("1")) {
               const QModelIndex index = g->model()->index(row, 2);
               g->scrollTo(index);
               QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
               settle();
             }
           QTest::keyClick(g, Qt::Key_Return);
           settle();
           closeIfOpen(d);
         });
         pickFromOther(w, ItemCopyReverse);
         save(w);
       },
       {u("冲销成功！"), u("保存成功！")},
       four({u("1|5|") + reversed}),
       false,
       5,
       {"1122|1|-100|0", "5001|0|0|-100"}},
      {"copy as a new voucher, then delete it",
       {},
       [](TfrmPzSr& w, ScriptedResponder& r) {
         typeHeader(w.edtPzh, QStringLiteral("2"));
         r.answerYes();
         pickFromOther(w, ItemCopyAsNew);
         typeInto(w.edtD, QStringLiteral("28"));
         save(w);
         QCOMPARE(w.edtPzh->text(), QStringLiteral("5"));
         r.answerYes();
         click(w.btnDel1);
       },
       {u("是否复制当前凭证（2026.1#2）？"), u("保存成功！"), u("确实要删除本笔凭证吗？"), u("删除完毕！")},
       kFour,
       true,
       0,
       {}},
      {"signature names",
       {},
       [](TfrmPzSr& w, ScriptedResponder&) {
         typeHeader(w.edtPzh, QStringLiteral("1"));
         onModal<TfrmPzSr_modiZD>(&w, [](TfrmPzSr_modiZD* d) {
           click(d->btnYES);
           closeIfOpen(d);
         });
         QTest::mouseClick(w.lblModiZD, Qt::LeftButton);
         settle();
         click(w.btnModi);
         save(w);
       },
       {u("保存成功！")},
       kFour,
       true,
       0,
       {}},
      // 100 dollars booked at 700 and revalued at 7.2: a gain of 20, a
      // negative debit on the expense account.
  };
}

// Vouchers the tools generate.
QList<ToolCase> generatedCases() {
  return {
      {"exchange revaluation",
       {QStringLiteral("update kjkmGL set sx=1 where dm='1002'"),
        QStringLiteral("insert into fzkmGL (ID, bh, mc, sx, wbMC) values (921, 1, '") + u("美元户") +
            QStringLiteral("', 1, '") + u("美元") + QStringLiteral("')"),
        QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
                       "(2026,1,'1002',921,1,700,700,100,100)")},
       [](TfrmPzSr& w, ScriptedResponder&) {
         startNew(w);
         onModal<TfrmPzSr_hdsy>(&w, [](TfrmPzSr_hdsy* d) {
           // The gain or loss account and the foreign-currency account.
           clickRadio(d->rdoGrp_step->button(1));
           int gain = -1;
           for (int i = 0; i < d->cmb_1_hdsy->count(); ++i)
             if (d->cmb_1_hdsy->itemText(i).startsWith(QStringLiteral("5603002 "))) gain = i;
           d->cmb_1_hdsy->setFocus();
           QTest::keyClick(d->cmb_1_hdsy, Qt::Key_Home);
           for (int i = 0; i < gain; ++i) QTest::keyClick(d->cmb_1_hdsy, Qt::Key_Down);
           QListWidget* list = d->chkLst_1_wbkm;
           for (int i = 0; i < list->count(); ++i)
             if (list->item(i)->text().startsWith(QStringLiteral("1002 "))) {
               QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                 list->visualItemRect(list->item(i)).center());
               QTest::keyClick(list, Qt::Key_Space);
             }
           click(d->btnSave);
           // January's rate of the dollar.
           clickRadio(d->rdoGrp_step->button(2));
           StringGrid* g = d->StringGrid1;
           for (int row = 1; row < g->rowCount(); ++row)
             if (g->cell(2, row) == u("美元")) {
               const QModelIndex index = g->model()->index(row, 3);
               QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
               settle();
               for (QChar c : QStringLiteral("7.2")) {
                 QTest::keyClicks(QApplication::focusWidget(), QString(c));
                 settle();
               }
               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
               settle();
             }
           click(d->btnSave);
           clickRadio(d->rdoGrp_step->button(3));
           click(d->btnSave);
           closeIfOpen(d);
         });
         pickFromOther(w, ItemExchange);
         save(w);
       },
       {u("保存完毕"), u("保存完毕"), u("保存成功！")},
       four({u("1|5|期末自动调汇")}),
       false,
       5,
       {"1002|921|20|0", "5603002|0|-20|0"}},
      {"depreciation",
       {QStringLiteral("insert into fzkmGL (ID, bh, mc, sx, dwmc, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm) "
                       "values (901, 13, '") +
            u("电脑") + QStringLiteral("', 0, '") + u("台") +
            QStringLiteral("', 2026, 1, 100, 0, '5602003')"),
        QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE,ncSL,SL) values "
                       "(2026,1,'1601',901,14,6000,6000,2,2)")},
       [](TfrmPzSr& w, ScriptedResponder&) {
         startNew(w);
         onModal<TfrmPzSr_zj>(&w, [](TfrmPzSr_zj* d) {
           click(d->btnYES);
           closeIfOpen(d);
         });
         pickFromOther(w, ItemDepreciation);
         save(w);
       },
       {u("保存成功！")},
       four({u("1|5|自动计提折旧")}),
       false,
       5,
       {"5602003|0|200|0", "1602|901|0|200"}},
      {"amortisation",
       {QStringLiteral(
            "insert into fzkmGL (ID, bh, mc, sx, f_no, f_lb, f_y1, f_m1, f_per_per, f_resi_v, f_kjdm, "
            "f_fzdm1, f_tmp, f_fzdm0) values (911, 9, '") +
            u("装修费") + QStringLiteral("', 0, '1801', '") + u("摊销类") +
            QStringLiteral("', 2026, 1, 300, 0, '5602011', 0, '1801', 911)"),
        QStringLiteral("insert into yeGL ([year],[month],kjdm,fzdm1,kjsx,ncJE,JE) values "
                       "(2026,1,'1801',911,9,200,200)")},
       [](TfrmPzSr& w, ScriptedResponder&) {
         onModal<TfrmPzSr_dtyt>(&w, [](TfrmPzSr_dtyt* d) {
           typeInto(d->edtPzh1, QStringLiteral("5"));
           click(d->btnYES);
           closeIfOpen(d);
         });
         pickFromOther(w, ItemAmortisation);
       },
       {},
       four({u("1|5|期末自动摊销长期待摊费用项目")}),
       false,
       5,
       {"5602011|0|200|0", "1801|911|0|200"}},
  };
}

QList<ToolCase> cases() { return copyCases() + numberCases() + generatedCases(); }

}  // namespace

class TstVoucherToolsLedger : public QObject {
  Q_OBJECT

  std::unique_ptr<VoucherToolsFixture> m_fx;
  QList<ToolCase> m_cases;

  QStringList vouchers() const {
    return QueryRowsOf(m_fx->target,
                       QStringLiteral("select month, pzh, zy from pzGL where XhInPzh=1 order by month, pzh"),
                       "month pzh zy");
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    m_fx = std::make_unique<VoucherToolsFixture>();
    QVERIFY(m_fx->isValid());
    m_cases = cases();
  }
  void init() {
    QVERIFY(m_fx->restore());
    FreeSharedPickers();
    OperatorRights.clear();
    OperatorName = u("张三");
    const QString ini = IniFileName();
    QVERIFY(
        IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("AutoBalance"), QStringLiteral("0")));
    QVERIFY(IniWriteString(ini, QStringLiteral("RunParams"), QStringLiteral("IME_chn"), QStringLiteral("0")));
    for (const char* k : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                          "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      QVERIFY(IniWriteString(ini, QStringLiteral("First"), QLatin1String(k), QStringLiteral("1")));
    // The unit carries no currency: its lines' item attribute is 0.
    QVERIFY(ExecSqlBatch(m_fx->target, Vouchers(2026, 1, 1, 4, 1, 0) + QStringList{"update pzGL set fzsx=0"},
                         {}, {}));
    QVERIFY(ExecSqlBatch(m_fx->source, Voucher(2026, 3, 10, 1, 5, 0), {}, {}));
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"), {QStringLiteral("delete from wbGL2")}, {}, {}));
    QVERIFY(ExecSqlBatch(QStringLiteral("cwSys.mdb"),
                         {u("UPDATE ztGL SET dwzg = '赵主', dwjz = '孙记', dwsh = '周审' WHERE dbname = ") +
                          SqlQuoted(m_fx->target)},
                         {}, {}));
  }
  void cleanup() { FreeSharedPickers(); }
  void cleanupTestCase() { m_fx.reset(); }

  void tools_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_cases.size(); ++i) QTest::newRow(m_cases[i].name) << i;
  }
  void tools() {
    QFETCH(int, index);
    const ToolCase& c = m_cases[index];
    if (!c.setup.isEmpty()) QVERIFY(ExecSqlBatch(m_fx->target, c.setup, {}, {}));
    const QStringList before = TrialBalance(m_fx->target, 2026, 1);
    QCOMPARE(vouchers(), kFour);
    ScriptedResponder r;
    {
      TfrmPzSr w;
      w.show();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
      c.drive(w, r);
      QVERIFY2(r.shown().size() == c.shown.size(), qPrintable(r.shown().join(QLatin1Char('|'))));
      for (int i = 0; i < c.shown.size(); ++i)
        QVERIFY2(r.shown()[i].startsWith(c.shown[i]), qPrintable(r.shown()[i]));
      QVERIFY(r.unexpected().isEmpty());
      w.Modified = false;
    }
    QCOMPARE(vouchers(), c.vouchers);
    const QStringList after = TrialBalance(m_fx->target, 2026, 1);
    QVERIFY(!after.isEmpty());
    if (c.sameBalance)
      QCOMPARE(after, before);
    else
      QVERIFY(after != before);
    if (c.checked)
      QCOMPARE(QueryRowsOf(m_fx->target,
                           QStringLiteral("select * from pzGL where [year]=2026 and [month]=1 and pzh=%1 "
                                          "order by XhInPzh")
                               .arg(c.checked),
                           "kjdm fzdm1 jfJE dfJE"),
               c.lines);
    if (QLatin1String(c.name) == QLatin1String("signature names"))
      QCOMPARE(QueryRowsOf(m_fx->target, QStringLiteral("select * from pzGL where pzh=1 order by XhInPzh"),
                           "zgRen jzRen shRen zdRen"),
               QStringList({u("赵主|孙记|周审|张三"), u("赵主|孙记|周审|张三")}));
  }
};

QTEST_MAIN(TstVoucherToolsLedger)
#include "tst_vouchertoolsledger.moc"
