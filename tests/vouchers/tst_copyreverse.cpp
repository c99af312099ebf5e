// Copying or reversing a found voucher into the entry grid: the negation and
// the account checks, the window's list, filter and year, copy and reverse in
// add and modify state, and copying from another account set with its items
// mapped by class and name.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/widgets/RadioGroup.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/PzCopyReverse.h"
#include "vouchers/widgets/MyPzSr_CopyReverse.h"

using namespace pzsr;
using namespace tooltest;

namespace {

QStringList listedVouchers(TfrmPzSr_CopyReverse* d) {
  QStringList out;
  for (int r = 1; r < d->StringGrid1->rowCount(); ++r)
    if (!d->StringGrid1->cell(3, r).isEmpty())
      out << d->StringGrid1->cell(2, r) + QLatin1Char('#') + d->StringGrid1->cell(3, r);
  return out;
}

int rowOf(TfrmPzSr_CopyReverse* d, const QString& month, const QString& number) {
  for (int r = 1; r < d->StringGrid1->rowCount(); ++r)
    if (d->StringGrid1->cell(2, r) == month && d->StringGrid1->cell(3, r) == number) return r;
  return -1;
}

void closeIfOpen(QDialog* d) {
  if (d->isVisible()) d->reject();
}

}  // namespace

class TstCopyReverse : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    ScriptedResponder r;
    QVERIFY(m_set.make());
  }
  void init() { QVERIFY(m_set.restore()); }
  void cleanup() { delete frmPzSr_CopyReverse; }
  void cleanupTestCase() { m_set.release(); }

  void negation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("negated");
    QTest::newRow("amount") << QStringLiteral("100") << QStringLiteral("-100");
    QTest::newRow("cents") << QStringLiteral("1234.5") << QStringLiteral("-1234.5");
    QTest::newRow("negative") << QStringLiteral("-2.25") << QStringLiteral("2.25");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
  }
  void negation() {
    QFETCH(QString, text);
    QFETCH(QString, negated);
    QCOMPARE(pztools::NegatedText(text), negated);
  }

  // Reversing keeps sides, prices and bills; copying keeps everything; both
  // give new lines (no line id, marked).
  void copiedLine_data() {
    QTest::addColumn<bool>("reverse");
    QTest::newRow("copy") << false;
    QTest::newRow("reverse") << true;
  }
  void copiedLine() {
    QFETCH(bool, reverse);
    pztools::StoredLine st;
    st.zy = s("进货");
    st.kjdm = QStringLiteral("1405");
    st.kjsx = QStringLiteral("4");
    st.fzdm1 = QStringLiteral("4");
    st.fzsx = QStringLiteral("0");
    st.fzdm2 = QStringLiteral("2");
    st.qtxx1 = s("发票");
    st.qtxx2 = QStringLiteral("0012");
    st.jfSL = QStringLiteral("2");
    st.jfDJ = QStringLiteral("50");
    st.jfJE = QStringLiteral("100");
    st.dfSL = QStringLiteral("0");
    st.dfDJ = QStringLiteral("0");
    st.dfJE = QStringLiteral("0");
    const pztools::AccountMap accounts{
        {QStringLiteral("1405"),
         {s("库存商品"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")}}};
    const pztools::ItemMap items{{4, {s("钢材"), QStringLiteral("0")}},
                                 {2, {s("乙公司"), QStringLiteral("0")}}};
    const Line l = pztools::CopiedGridLine(st, accounts, items, reverse, QStringLiteral("2026"),
                                           QStringLiteral("3"), QStringLiteral("7"));
    QCOMPARE(l[ColZy], reverse ? s("冲销2026年3月7号凭证") : s("进货"));
    QCOMPARE(l[ColJfJe], reverse ? QStringLiteral("-100") : QStringLiteral("100"));
    QCOMPARE(l[ColJfSl], reverse ? QStringLiteral("-2") : QStringLiteral("2"));
    QCOMPARE(l[ColDfJe], QStringLiteral("0"));
    QCOMPARE(l[ColJfDj], QStringLiteral("50"));
    QCOMPARE(l[ColQtxx1], s("发票"));
    QCOMPARE(l[ColQtxx2], QStringLiteral("0012"));
    QCOMPARE(l[ColKmMc], s("库存商品"));
    QCOMPARE(l[ColKjsx], QStringLiteral("4"));
    QCOMPARE(l[ColFzMc], s("钢材"));
    QCOMPARE(l[ColFzdm2Mc], s("乙公司"));
    QCOMPARE(l[ColKjsxRead], QStringLiteral("4"));
    QVERIFY(l[ColId].isEmpty());
    QCOMPARE(l[ColMark], QStringLiteral("*"));
  }

  void accountRefusal_data() {
    QTest::addColumn<QString>("kjdm");
    QTest::addColumn<QString>("kjsx");
    QTest::addColumn<QString>("message");
    QTest::newRow("present") << QStringLiteral("1122") << QStringLiteral("7") << QString();
    QTest::newRow("missing") << QStringLiteral("8888") << QStringLiteral("0")
                             << s("要复制的凭证里面会计科目代码：8888\r在目标账套里面不存在该科目！\r请先在【"
                                  "商贸账套】里面补充该科目后再复制。");
    QTest::newRow("other attribute")
        << QStringLiteral("1122") << QStringLiteral("0")
        << s("要复制的凭证里面会计科目代码：1122 "
             "的属性为：(无)\r但在【商贸账套】里属性为：单位\r两者不一样，无法复制！");
  }
  void accountRefusal() {
    QFETCH(QString, kjdm);
    QFETCH(QString, kjsx);
    QFETCH(QString, message);
    pztools::StoredLine st;
    st.kjdm = kjdm;
    st.kjsx = kjsx;
    const pztools::AccountMap target{
        {QStringLiteral("1122"),
         {s("应收账款"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("0")}}};
    QCOMPARE(pzcopyrev::AccountRefusal(st, target, s("商贸账套")), message);
  }

  // The year's vouchers, found by their first entry text.
  void listAndFilter() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startAdd(w));
    QStringList all, one, wrongYear;
    QString period, preparer;
    onModal<TfrmPzSr_CopyReverse>(&w, [&](TfrmPzSr_CopyReverse* d) {
      period = d->lblJzYM->text();
      all = listedVouchers(d);
      preparer = d->StringGrid1->cell(5, rowOf(d, QStringLiteral("1"), QStringLiteral("1")));
      typeText(d->edtFilter, s("旧"));
      QTest::keyClick(d->edtFilter, Qt::Key_Return);
      one = listedVouchers(d);
      typeText(d->edtY, QStringLiteral("2025"));
      wrongYear = listedVouchers(d);
      click(d->btnNO);
      closeIfOpen(d);
    });
    RunCopyReverseVoucher(&w);
    QCOMPARE(period, s("[启用年月:2026.1;记账年月:2026.1]"));
    QCOMPARE(all, (QStringList{QStringLiteral("1#1"), QStringLiteral("1#2"), QStringLiteral("1#3"),
                               QStringLiteral("3#7")}));
    QCOMPARE(preparer, s("张三"));
    QCOMPARE(one, QStringList{QStringLiteral("1#2")});
    QVERIFY(wrongYear.isEmpty());
    QVERIFY(r.shown().isEmpty());
    QCOMPARE(w.LineRows(), 1);
  }

  void copyReverse_data() {
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("reverse");
    QTest::newRow("add, copy") << false << false;
    QTest::newRow("add, reverse") << false << true;
    QTest::newRow("modify, copy") << true << false;
    QTest::newRow("modify, reverse") << true << true;
  }
  void copyReverse() {
    QFETCH(bool, modify);
    QFETCH(bool, reverse);
    ScriptedResponder r;
    TfrmPzSr w;
    if (modify) {
      // Voucher 3#7 being modified: the found lines follow its two lines.
      QVERIFY(showVoucher(w, QStringLiteral("3"), QStringLiteral("7")));
      click(w.btnModi);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    } else {
      QVERIFY(startAdd(w));
    }
    w.Modified = false;
    const QList<QStringList> before = rows(m_set.db, QStringLiteral("select * from pzGL order by id"));
    onModal<TfrmPzSr_CopyReverse>(&w, [&](TfrmPzSr_CopyReverse* d) {
      typeText(d->edtFilter, s("收利息"));
      QTest::keyClick(d->edtFilter, Qt::Key_Return);
      settle();
      if (reverse) clickRadio(d->rdoGrp1->button(1));
      clickGridRow(d->StringGrid1, rowOf(d, QStringLiteral("1"), QStringLiteral("1")), 2);
      QTest::keyClick(d->StringGrid1, Qt::Key_Return);
      settle();
      closeIfOpen(d);
    });
    RunCopyReverseVoucher(&w);
    QCOMPARE(r.shown(), QStringList{reverse ? s("冲销成功！") : s("复制成功！")});
    const int first = modify ? 3 : 1;
    QCOMPARE(w.LineRows(), first + 1);
    if (modify) {
      QCOMPARE(w.LineAt(1)[ColZy], s("三月"));
      QVERIFY(!w.LineAt(1)[ColId].isEmpty());
    }
    for (int row = 1; row <= w.LineRows(); ++row)
      QCOMPARE(w.StringGrid1->cell(ColNo, row), QString::number(row));
    const Line debit = w.LineAt(first), credit = w.LineAt(first + 1);
    const QString text = reverse ? s("冲销2026年1月1号凭证") : s("收利息");
    QCOMPARE(debit[ColZy], text);
    QCOMPARE(credit[ColZy], text);
    QCOMPARE(debit[ColKjdm], QStringLiteral("1131"));
    QCOMPARE(credit[ColKjdm], QStringLiteral("5001"));
    QVERIFY(!debit[ColKmMc].isEmpty());
    QCOMPARE(debit[ColJfJe], reverse ? QStringLiteral("-1234.5") : QStringLiteral("1234.5"));
    QCOMPARE(debit[ColDfJe], QStringLiteral("0"));
    QCOMPARE(credit[ColDfJe], reverse ? QStringLiteral("-1234.5") : QStringLiteral("1234.5"));
    for (const Line& l : {debit, credit}) {
      QVERIFY(l[ColId].isEmpty());
      QCOMPARE(l[ColMark], QStringLiteral("*"));
    }
    QVERIFY(w.Modified);
    const double sign = reverse ? -1 : 1;
    QCOMPARE(w.DebitTotal, (modify ? 10 : 0) + sign * 1234.5);
    QCOMPARE(w.CreditTotal, (modify ? 10 : 0) + sign * 1234.5);
    // Nothing is written before the entry window saves.
    QCOMPARE(rows(m_set.db, QStringLiteral("select * from pzGL order by id")), before);
  }

  // The found lines are stored by the ordinary save as lines of the voucher
  // being entered; the voucher they came from keeps its lines.
  void savedAsNewLines_data() {
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("reverse");
    QTest::newRow("new voucher, reversed") << false << true;
    QTest::newRow("modified voucher, copied") << true << false;
  }
  void savedAsNewLines() {
    QFETCH(bool, modify);
    QFETCH(bool, reverse);
    const QString source = QStringLiteral(
        "select id, zy, kjdm, jfJE, dfJE from pzGL where [year] = 2026 and [month] = 1 "
        "and pzh = 1 order by id");
    const QList<QStringList> before = rows(m_set.db, source);
    ScriptedResponder r;
    TfrmPzSr w;
    if (modify) {
      QVERIFY(showVoucher(w, QStringLiteral("3"), QStringLiteral("7")));
      click(w.btnModi);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateModify));
    } else {
      QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("3")));
      click(w.btnAdd1);
      QCOMPARE(w.EntryState, int(TfrmPzSr::StateAdd));
      QCOMPARE(w.edtPzh->text(), QStringLiteral("4"));
      typeText(w.edtD, QStringLiteral("18"));
    }
    onModal<TfrmPzSr_CopyReverse>(&w, [&](TfrmPzSr_CopyReverse* d) {
      if (reverse) clickRadio(d->rdoGrp1->button(1));
      clickGridRow(d->StringGrid1, rowOf(d, QStringLiteral("1"), QStringLiteral("1")), 2);
      click(d->btnYES);
      closeIfOpen(d);
    });
    RunCopyReverseVoucher(&w);
    r.clear();
    for (int i = 0; i < 3; ++i) r.answerYes();
    click(w.btnSave);
    QVERIFY(r.shown().contains(s("保存成功！")));
    QCOMPARE(rows(m_set.db, source), before);
    if (modify) {
      QCOMPARE(rows(m_set.db,
                    QStringLiteral("select XhInPzh, zy, kjdm, jfJE, dfJE from pzGL where [year] = 2026 and "
                                   "[month] = 3 and pzh = 7 order by XhInPzh")),
               (QList<QStringList>{{QStringLiteral("1"), s("三月"), QStringLiteral("1131"),
                                    QStringLiteral("10"), QStringLiteral("0")},
                                   {QStringLiteral("2"), s("三月"), QStringLiteral("5001"),
                                    QStringLiteral("0"), QStringLiteral("10")},
                                   {QStringLiteral("3"), s("收利息"), QStringLiteral("1131"),
                                    QStringLiteral("1234.5"), QStringLiteral("0")},
                                   {QStringLiteral("4"), s("收利息"), QStringLiteral("5001"),
                                    QStringLiteral("0"), QStringLiteral("1234.5")}}));
    } else {
      QCOMPARE(rows(m_set.db,
                    QStringLiteral("select XhInPzh, zy, kjdm, jfJE, dfJE from pzGL where [year] = 2026 and "
                                   "[month] = 1 and pzh = 4 order by XhInPzh")),
               (QList<QStringList>{{QStringLiteral("1"), s("冲销2026年1月1号凭证"), QStringLiteral("1131"),
                                    QStringLiteral("-1234.5"), QStringLiteral("0")},
                                   {QStringLiteral("2"), s("冲销2026年1月1号凭证"), QStringLiteral("5001"),
                                    QStringLiteral("0"), QStringLiteral("-1234.5")}}));
    }
  }

  // A found voucher of another set: accounts checked against the entry
  // window's set, items found there by class and name or added to it.
  void fromAnotherSet_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    const QString head =
        s("INSERT INTO pzGL ([year], [month], [day], pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfJE, dfJE, zdRen) "
          "VALUES (2026, 1, 5, 1, ");
    QTest::newRow("items mapped and added")
        << QStringList{head + s("1, '外来', '1122', 7, 11, 30, 0, '钱七')"),
                       head + s("2, '外来', '1122', 7, 12, 20, 0, '钱七')"),
                       head + s("3, '外来', '5001', 0, 0, 0, 50, '钱七')")}
        << s("复制成功！");
    QTest::newRow("attribute differs")
        << QStringList{head + s("1, '外来', '1122', 0, 0, 30, 0, '钱七')"),
                       head + s("2, '外来', '5001', 0, 0, 0, 30, '钱七')")}
        << s("要复制的凭证里面会计科目代码：1122 "
             "的属性为：(无)\r但在【商贸账套】里属性为：单位\r两者不一样，无法复制！");
    QTest::newRow("account missing") << QStringList{head + s("1, '外来', '8888', 0, 0, 30, 0, '钱七')"),
                                                    head + s("2, '外来', '5001', 0, 0, 0, 30, '钱七')")}
                                     << s("要复制的凭证里面会计科目代码：8888\r在目标账套里面不存在该科目！\r"
                                          "请先在【商贸账套】里面补充该科目后再复制。");
  }
  void fromAnotherSet() {
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    if (m_other.isEmpty()) {
      ScriptedResponder r0;
      m_other = MakeSeedSet(s("工业账套"));
      QVERIFY(!m_other.isEmpty());
    }
    QVERIFY(ExecSqlBatch(
        m_other,
        QStringList{QStringLiteral("DELETE * FROM pzGL"), QStringLiteral("DELETE * FROM fzkmGL"),
                    s("INSERT INTO fzkmGL (ID, bh, mc, sx, py) VALUES (11, 7, '丁公司', 0, 'dgs')"),
                    s("INSERT INTO fzkmGL (ID, bh, mc, sx, py) VALUES (12, 7, '甲公司', 0, 'jgs')")} +
            lines,
        {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Two sets and no default: the user chooses the set first.
    QVERIFY(chooseByKeys(w.cmbZT, s("商贸账套")));
    QCOMPARE(w.SetDbName, m_set.db);
    QVERIFY(startAdd(w));
    const int itemsBefore = rows(m_set.db, QStringLiteral("select id from fzkmGL")).size();
    onModal<TfrmPzSr_CopyReverse>(&w, [&](TfrmPzSr_CopyReverse* d) {
      QVERIFY(chooseByKeys(d->cmbZT, s("工业账套")));
      clickGridRow(d->StringGrid1, 1, 2);
      click(d->btnYES);
      closeIfOpen(d);
    });
    RunCopyReverseVoucher(&w);
    QCOMPARE(r.shown(), QStringList{message});
    const QList<QStringList> added = rows(m_set.db, s("select id, bh from fzkmGL where mc = '丁公司'"));
    if (message != s("复制成功！")) {
      QCOMPARE(w.LineRows(), 1);
      QVERIFY(w.LineAt(1)[ColKjdm].isEmpty());
      QVERIFY(added.isEmpty());
      return;
    }
    QCOMPARE(rows(m_set.db, QStringLiteral("select id from fzkmGL")).size(), itemsBefore + 1);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().at(1), QStringLiteral("7"));
    QCOMPARE(w.LineRows(), 3);
    QCOMPARE(w.LineAt(1)[ColFzdm1], added.first().at(0));
    QCOMPARE(w.LineAt(1)[ColFzMc], s("丁公司"));
    QCOMPARE(w.LineAt(2)[ColFzdm1], QStringLiteral("1"));
    QCOMPARE(w.LineAt(2)[ColFzMc], s("甲公司"));
    QCOMPARE(w.LineAt(3)[ColFzdm1], QStringLiteral("0"));
    for (int row = 1; row <= 3; ++row) {
      QVERIFY(w.LineAt(row)[ColId].isEmpty());
      QCOMPARE(w.LineAt(row)[ColMark], QStringLiteral("*"));
    }
  }

 private:
  SetFixture m_set;
  QString m_other;
};

QTEST_MAIN(TstCopyReverse)
#include "tst_copyreverse.moc"
