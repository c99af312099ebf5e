// Voucher entry on account sets just made from the seed charts of systems 51
// and 41, which hold no auxiliary items yet: a cash withdrawal and a bank
// payment are typed and saved without leaving the window, what the cash and
// bank lines need (a 户头 item, a counterpart unit) added from the pickers
// that ask for it. Under the government rules 合计 totals the financial lines
// and the budget lines have totals of their own.

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyPzSr_addFzkm.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "tests/support/FindControl.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SeedSet.h"
#include "tests/vouchers/EntryGridKeys.h"
#include "vouchers/PzSrLines.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr2.h"

using namespace pzsr;
using namespace entrygrid;

namespace {

QStringList listedNames(TfrmSelect2* p) {
  QStringList names;
  auto* list = child<StringGrid>(p, "StringGrid1");
  for (int r = 1; r < list->rowCount(); ++r) names << list->cell(4, r);
  return names;
}

// In the item picker now up: the item of that name is chosen, added first
// through 增加 when the whole list does not hold it.
void chooseOrAdd(TfrmSelect2* p, const QString& name) {
  auto* input = child<QLineEdit>(p, "txtInput");
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  if (!listedNames(p).contains(name)) {
    onModal<TfrmPzSr_addFzkm>(p, [name](TfrmPzSr_addFzkm* items) {
      auto* edit = child<QLineEdit>(items, "edtMC");
      edit->setFocus();
      typeInto(edit, name);
      QTest::mouseClick(child<QPushButton>(items, "btnYES"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(items, "btnExit"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(p, "btnSet"), Qt::LeftButton);
    settle();
  }
  input->setFocus();
  input->selectAll();
  typeInto(input, name);
  // A failed step closes the picker, so that the test goes on to report it.
  const QString first = listedNames(p).value(0);
  if (first == name)
    QTest::keyClick(input, Qt::Key_Return);
  else
    p->reject();
  QCOMPARE(first, name);
}

struct Account {
  const char* code;
  double debit;
  double credit;
  const char* holder;       // 户头 item of a journal line
  const char* counterpart;  // its counterpart unit
};

}  // namespace

class TstPzSrNewSet : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_install;
  QString m_db;

  bool makeSet(int system) {
    m_install = std::make_unique<InstallFixture>(QDate(2026, 1, 20));
    if (!m_install->isValid()) return false;
    StartOnInstallation(*m_install);
    m_db = system == 41 ? MakeGovSeedSet(s("新事业单位")) : MakeSeedSet(s("新商贸账套"));
    // The one-time tips were seen already.
    if (!IniWriteString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_chn"),
                        QStringLiteral("0")))
      return false;
    for (const char* key : {"First_pz_use_calc", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
                            "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
      if (!IniWriteString(IniFileName(), QStringLiteral("First"), QLatin1String(key), QStringLiteral("1")))
        return false;
    return !m_db.isEmpty();
  }

  // Types one line into the grid's row: the account, for a journal line its
  // 户头 item, then the amount, and for a journal line its counterpart unit
  // in the line's detail dialog that the amount asks for.
  void typeLine(TfrmPzSr& w, int row, const Account& a) {
    StringGrid* g = w.StringGrid1;
    enterCell(g, row, ColKmMc, QString::fromLatin1(a.code));
    QCOMPARE(g->cell(ColKjdm, row), QString::fromLatin1(a.code));
    const bool journal = g->cell(ColKjsx, row) == QLatin1String("2");
    QCOMPARE(journal, a.holder != nullptr);
    if (journal) {
      QCOMPARE(g->currentColumn(), int(ColFzMc));
      onModal<TfrmSelect2>(&w, [&](TfrmSelect2* p) { chooseOrAdd(p, s(a.holder)); });
      press(g, Qt::Key_Return);
      QCOMPARE(g->cell(ColFzMc, row), s(a.holder));
    }
    const int col = a.debit != 0 ? ColJfJe : ColDfJe;
    bool detail = false;
    if (journal)
      onModal<TfrmPzSr2>(&w, [&](TfrmPzSr2* d) {
        detail = true;
        QVERIFY(d->edtFzmc2->isVisible());
        onModal<TfrmSelect2>(d, [&](TfrmSelect2* p) { chooseOrAdd(p, s(a.counterpart)); });
        QTest::keyClick(d->edtFzmc2, Qt::Key_F5);
        const QString chosen = d->edtFzmc2->text();
        QTest::mouseClick(d->btnSave, Qt::LeftButton);
        QCOMPARE(chosen, s(a.counterpart));
      });
    enterCell(g, row, col, QString::number(a.debit != 0 ? a.debit : a.credit));
    QCOMPARE(detail, journal);
    if (journal) QCOMPARE(g->cell(ColFzdm2Mc, row), s(a.counterpart));
  }

  // 新增一笔, the lines, 保存.
  void enterVoucher(TfrmPzSr& w, const QList<Account>& lines) {
    QTest::mouseClick(w.btnAdd1, Qt::LeftButton);
    settle();
    QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
        settle();
      }
      typeLine(w, i + 1, lines[i]);
      if (QTest::currentTestFailed()) return;
    }
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    settle();
  }

  // The stored lines of a voucher: code, debit, credit, whether the item and
  // the counterpart are set.
  QStringList stored(int number) {
    QStringList out;
    DbQuery q;
    if (!OpenQuery(
            q, m_db,
            QStringLiteral("select kjdm, jfje, dfje, fzdm1, fzdm2 from pzGL where year=2026 and month=1 "
                           "and pzh=%1 order by XhInPzh")
                .arg(number)))
      return {QStringLiteral("error")};
    for (q->first(); !q->eof(); q->next())
      out << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(q->fieldByName(QStringLiteral("kjdm")).asString())
                 .arg(q->fieldByName(QStringLiteral("jfje")).asFloat())
                 .arg(q->fieldByName(QStringLiteral("dfje")).asFloat())
                 .arg(q->fieldByName(QStringLiteral("fzdm1")).asInteger() > 0 ? QStringLiteral("item")
                                                                              : QStringLiteral("-"))
                 .arg(q->fieldByName(QStringLiteral("fzdm2")).asInteger() > 0 ? QStringLiteral("unit")
                                                                              : QStringLiteral("-"));
    CloseQuery(q, true);
    return out;
  }

 private Q_SLOTS:
  void init() {
    FreeSharedPickers();
    // The grid edits its cells without the item view's complaints.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("editing failed|does not belong to this view")));
  }
  void cleanup() {
    FreeSharedPickers();
    m_install.reset();
  }

  void cashAndBankInANewSet_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("expense");  // a leaf expense account of the chart
    QTest::newRow("小企业会计准则") << 51 << QStringLiteral("5602005");
    QTest::newRow("政府会计制度") << 41 << QStringLiteral("500102");
  }
  void cashAndBankInANewSet() {
    QFETCH(int, system);
    QFETCH(QString, expense);
    QVERIFY(makeSet(system));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QByteArray expenseCode = expense.toLatin1();

    // 提现: cash from the bank.
    enterVoucher(w, {{"1001", 1000, 0, "库存现金", "本单位"}, {"1002", 0, 1000, "基本存款户", "本单位"}});
    QCOMPARE(r.shown(), (QStringList{s("保存完毕！"), s("保存完毕！"), s("保存完毕！"), s("保存成功！")}));
    QCOMPARE(stored(1),
             (QStringList{QStringLiteral("1001 1000 0 item unit"), QStringLiteral("1002 0 1000 item unit")}));
    QCOMPARE(w.lblLLastPzh->text(), s("[ 本账套最后凭证号: 2026.1 #1]"));

    // A payment from the bank: the bank account is listed now, the supplier is new.
    r.clear();
    enterVoucher(
        w, {{expenseCode.constData(), 300, 0, nullptr, nullptr}, {"1002", 0, 300, "基本存款户", "文具店"}});
    QCOMPARE(r.shown(), (QStringList{s("保存完毕！"), s("保存成功！")}));
    QCOMPARE(stored(2),
             (QStringList{expense + QStringLiteral(" 300 0 - -"), QStringLiteral("1002 0 300 item unit")}));
    QCOMPARE(w.StringGrid1->cell(ColFzMc, 2), s("基本存款户"));
  }

  // A budget line is summed apart: 合计 and its difference follow the
  // financial lines, the budget row its own; the space bar balances a budget
  // line against the budget lines.
  void budgetLinesTotalApart() {
    QVERIFY(makeSet(41));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.Panel2_ys->isVisible());
    QTest::mouseClick(w.btnAdd1, Qt::LeftButton);
    settle();
    StringGrid* g = w.StringGrid1;
    // 应收利息 against 利息收入, then 资金结存——货币资金 against 投资预算收益.
    enterLine(w.btnAdd2, g, 1, QStringLiteral("1216"), ColJfJe, QStringLiteral("50"));
    enterLine(w.btnAdd2, g, 2, QStringLiteral("4604"), ColDfJe, QStringLiteral("50"));
    enterLine(w.btnAdd2, g, 3, QStringLiteral("800102"), ColJfJe, QStringLiteral("50"));
    QCOMPARE(w.Panel3->text(), QStringLiteral("50.00"));
    QCOMPARE(w.Panel4->text(), QStringLiteral("50.00"));
    QCOMPARE(w.Panel9->text(), QString());
    QCOMPARE(w.Panel3_ys->text(), QStringLiteral("50.00"));
    QCOMPARE(w.Panel4_ys->text(), QStringLiteral("0.00"));
    QCOMPARE(w.Panel9_ys->text(), s("借贷差＝50.00"));
    QTest::mouseClick(w.btnAdd2, Qt::LeftButton);
    settle();
    enterCell(g, 4, ColKmMc, QStringLiteral("6602"));
    clickCell(g, 4, ColDfJe);
    press(g, Qt::Key_Space);
    QCOMPARE(g->cell(ColDfJe, 4), QStringLiteral("50"));
    QCOMPARE(w.Panel4_ys->text(), QStringLiteral("50.00"));
    QCOMPARE(w.Panel9_ys->text(), QString());
    QCOMPARE(w.Panel3->text(), QStringLiteral("50.00"));
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    settle();
    QCOMPARE(r.shown(), QStringList{s("保存成功！")});
    QCOMPARE(w.Panel3->text(), QStringLiteral("50.00"));
    QCOMPARE(w.Panel3_ys->text(), QStringLiteral("50.00"));
  }

  // Other sets have no budget row.
  void noBudgetRowElsewhere() {
    QVERIFY(makeSet(51));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.Panel2_ys->isVisible());
    QVERIFY(!w.pnl_zfkjzd->isVisible());
  }
};

QTEST_MAIN(TstPzSrNewSet)
#include "tst_pzsrnewset.moc"
