// Voucher templates: numbering and list texts, saving the shown voucher as a
// template, calling a template out into the entry grid, filtering and
// deleting, driven through the window on the fixture set.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/support/InstallFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/vouchers/VoucherToolFixture.h"
#include "vouchers/PzModel.h"
#include "vouchers/widgets/MyPzModel.h"

using namespace pzsr;
using namespace tooltest;

namespace {

// Builds one insert per number, naming each template "T" followed by its number, so a test can
// occupy exactly the numbers it lists; the list 1, 2, 4 gives rows named T1, T2 and T4.
QStringList numberedTemplates(const QList<int>& numbers) {
  QStringList sql;
  for (int n : numbers) sql << QStringLiteral("INSERT INTO pzModelMcGL (bh, mc) VALUES (%1, 'T%1')").arg(n);
  return sql;
}

// Template 5 "利息模板": two lines on the interest accounts, one on a unit
// of the receivables with a bill type, one on an account the chart lacks.
QStringList interestTemplate() {
  // The two debit amounts are 1234.5 on 1131 and 100 on the unit line, so calling out with amounts
  // adds 1334.5 to the debit total, the figure callOut expects.
  return {
      s("INSERT INTO pzModelMcGL (bh, mc) VALUES (5, '利息模板')"),
      s("INSERT INTO pzModelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES (5, "
        "'收利息', "
        "'1131', 0, '', 0, 0, 1234.5, 0, 0, 0)"),
      s("INSERT INTO pzModelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES (5, "
        "'收利息', "
        "'5001', 0, '', 0, 0, 0, 0, 0, 1234.5)"),
      s("INSERT INTO pzModelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES (5, "
        "'应收', "
        "'1122', 1, '发票', 2, 50, 100, 0, 0, 0)"),
      s("INSERT INTO pzModelDyGL (bh, zy, kjdm, fzdm1, qtxx1, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES (5, "
        "'旧科目', "
        "'9999', 0, '', 0, 0, 0, 0, 0, 100)"),
  };
}

// Rejects only a window still shown, so each script can end with it whether or not its last click
// already closed the window.
void closeIfOpen(QDialog* d) {
  if (d->isVisible()) d->reject();
}

// Looks the code up in the window's cached chart and returns an empty string when the chart lacks
// it, as it lacks 9999.
QString accountName(const TfrmPzSr& w, const QString& dm) {
  for (const CachedAccount& a : w.Accounts)
    if (a.dm == dm) return a.mc;
  return {};
}

}  // namespace

class TstPzModel : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A responder is in place while the set is made, as in every test below that may show a message.
  void initTestCase() {
    ScriptedResponder r;
    QVERIFY(m_set.make());
  }
  // Each test starts from the restored set, so templates inserted by one test do not reach the
  // next.
  void init() { QVERIFY(m_set.restore()); }
  // frmPzModel is deleted after every test because a refused save leaves it alive; when a call-out
  // has already freed it and left it null, the delete does nothing.
  void cleanup() { delete frmPzModel; }
  void cleanupTestCase() { m_set.release(); }

  void nextNumber_data() {
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("next");
    QList<int> all, allButLast;
    // 125 is the most numbers the list can hold: with all of 1 to 125 used, NextTemplateNumber
    // returns 0, the "full" row.
    for (int n = 1; n <= 125; ++n) all << n;
    allButLast = all;
    allButLast.removeLast();
    QTest::newRow("none") << QList<int>{} << 1;
    QTest::newRow("gap") << QList<int>{1, 2, 4} << 3;
    QTest::newRow("first free") << QList<int>{2, 3} << 1;
    // Numbers above 125, such as 126 and 300, are not counted, so with 1 to 124 used the answer is
    // 125.
    QTest::newRow("fetch schemes do not count") << (allButLast + QList<int>{126, 300}) << 125;
    QTest::newRow("full") << all << 0;
  }
  void nextNumber() {
    QFETCH(QList<int>, used);
    QFETCH(int, next);
    // Expects the smallest unused number from 1 to 125, or 0 when none is free.
    QCOMPARE(pzmodel::NextTemplateNumber(used), next);
  }

  void listItem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << s("利息模板") << 3;
    QTest::newRow("name ending in digits") << s("工资2024") << 125;
    QTest::newRow("empty name") << QString() << 7;
  }
  void listItem() {
    QFETCH(QString, name);
    QFETCH(int, number);
    // The item text is the name followed by exactly 100 more characters, from which
    // NumberOfListItem reads the number back; a name ending in digits, such as 工资2024, must still
    // give 125, and an empty name must still give 7.
    const QString item = pzmodel::ListItemText({number, name});
    QCOMPARE(item.length(), name.length() + 100);
    QVERIFY(item.startsWith(name));
    QCOMPARE(pzmodel::NumberOfListItem(item), number);
  }

  // The shown voucher is stored with the next free number, its lines in the
  // order the entry window loaded them; a full list refuses.
  void saveNumbering_data() {
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("expected");  // 0: refused
    QList<int> all;
    for (int n = 1; n <= 125; ++n) all << n;
    QTest::newRow("first") << QList<int>{} << 1;
    QTest::newRow("1 2 4 gives 3") << QList<int>{1, 2, 4} << 3;
    QTest::newRow("126th refused") << all << 0;
  }
  void saveNumbering() {
    QFETCH(QList<int>, existing);
    QFETCH(int, expected);
    // Occupies the listed numbers before the window opens; an empty list leaves the name table
    // empty.
    if (!existing.isEmpty()) QVERIFY(ExecSqlBatch(m_set.db, numberedTemplates(existing), {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("1")));
    QString preset;
    bool panels = false;
    // The script runs while the template window is modal; it records the name preset from the
    // voucher's summary, and whether save mode shows only the save panel, without the call-out
    // button or the amounts check.
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      preset = d->edtMC->text();
      panels = d->Panel0->isVisible() && !d->btnGet->isVisible() && !d->chkCallOut_JE->isVisible();
      typeText(d->edtMC, s("利息模板"));
      click(d->btnAdd);
      closeIfOpen(d);
    });
    // Mode 0 opens the window for saving; the call-out tests pass 1.
    RunVoucherTemplates(&w, 0);
    QCOMPARE(preset, s("收利息"));
    QVERIFY(panels);
    const QList<QStringList> named = rows(m_set.db, s("select bh from pzModelMcGL where mc = '利息模板'"));
    if (expected == 0) {
      // With all 125 numbers taken, only the refusal is shown, no name row is stored and
      // PzModelDone stays 0.
      QCOMPARE(r.shown(), QStringList{s("现有模板已经达到 125 个了！无法再增加了！")});
      QVERIFY(named.isEmpty());
      QCOMPARE(PzModelDone, 0);
      return;
    }
    QCOMPARE(r.shown(), QStringList{s("增加成功！")});
    QCOMPARE(PzModelDone, 1);
    QCOMPARE(named, (QList<QStringList>{{QString::number(expected)}}));
    // Read back by id, the stored lines must follow the grid order, with the debit line on 1131
    // first.
    const QList<QStringList> lines = rows(
        m_set.db, QStringLiteral("select zy, kjdm, jfJE, dfJE from pzModelDyGL where bh = %1 order by id")
                      .arg(expected));
    QCOMPARE(lines,
             (QList<QStringList>{
                 {s("收利息"), QStringLiteral("1131"), QStringLiteral("1234.5"), QStringLiteral("0")},
                 {s("收利息"), QStringLiteral("5001"), QStringLiteral("0"), QStringLiteral("1234.5")}}));
  }

  // Voucher 2 is stored in reverse line order: the template keeps the order
  // the entry window shows; unsaved edits of the grid are not taken.
  void saveTakesTheLoadedVoucher() {
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), QStringLiteral("2")));
    // Changes the first line's summary in the grid only; the stored template must still carry 旧账.
    w.StringGrid1->setCell(ColZy, 1, s("改过未存"));
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      click(d->btnAdd);
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 0);
    QCOMPARE(r.shown(), QStringList{s("增加成功！")});
    // With no other template the number is 1; the first line is 1122 with unit 99, then 1012 with
    // unit 0.
    QCOMPARE(
        rows(m_set.db, QStringLiteral("select zy, kjdm, fzdm1 from pzModelDyGL where bh = 1 order by id")),
        (QList<QStringList>{{s("旧账"), QStringLiteral("1122"), QStringLiteral("99")},
                            {s("旧账"), QStringLiteral("1012"), QStringLiteral("0")}}));
  }

  void saveRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("messages");
    // A name made only of spaces counts as blank.
    QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("1")
                                << QStringList{s("模板名称不能为空！")};
    // An empty voucher number: nothing loaded, nothing happens.
    QTest::newRow("no voucher loaded") << s("空") << QStringLiteral("9") << QStringList{};
  }
  void saveRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QStringList, messages);
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(showVoucher(w, QStringLiteral("1"), number));
    // Messages from loading the voucher are cleared, so only those from the save attempt are
    // compared.
    r.clear();
    bool stayed = false;
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      typeText(d->edtMC, name);
      click(d->btnAdd);
      // Recorded right after the add click: each refusal leaves the window open, and the cancel
      // button then closes it.
      stayed = d->isVisible();
      click(d->btnCancel0);
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 0);
    QVERIFY(stayed);
    QCOMPARE(r.shown(), messages);
    QCOMPARE(PzModelDone, 0);
    // Neither refusal stores a name row.
    QVERIFY(rows(m_set.db, QStringLiteral("select bh from pzModelMcGL")).isEmpty());
    // The save window stays with the entry window.
    QVERIFY(frmPzModel);
  }

  // A template called out replaces a grid of one line or follows the lines
  // there; its lines are new lines to be written.
  void callOut_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("withAmounts");
    QTest::newRow("empty voucher") << 0 << true << true;
    QTest::newRow("one line replaced") << 1 << true << true;
    QTest::newRow("after three lines") << 3 << true << true;
    QTest::newRow("without amounts") << 0 << true << false;
    QTest::newRow("without texts") << 0 << false << true;
  }
  void callOut() {
    QFETCH(int, existing);
    QFETCH(bool, withText);
    QFETCH(bool, withAmounts);
    // The interest template is the only one, so the list holds a single item.
    QVERIFY(ExecSqlBatch(m_set.db, interestTemplate(), {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startAdd(w));
    fillLines(w, existing);
    // Modified is cleared after filling, so the check below shows that the call-out itself marks
    // the voucher changed.
    w.Modified = false;
    QString hint;
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      hint = d->lstMC->toolTip();
      QCOMPARE(d->lstMC->count(), 1);
      clickListItem(d->lstMC, 0);
      if (!withText) click(d->chkCallOut_ZY);
      if (!withAmounts) click(d->chkCallOut_JE);
      click(d->btnGet);
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 1);
    QCOMPARE(hint, s("双击即马上调出！"));
    QCOMPARE(r.shown(), QStringList{s("调出成功！")});
    QCOMPARE(PzModelDone, 1);
    QVERIFY(!frmPzModel);  // freed after a call-out
    QVERIFY(w.Modified);
    // A grid of at most one line is overwritten, so the template starts at row 1; otherwise it
    // follows the lines already there. Three existing lines put its first line at row 4, and its
    // four lines end at row first + 3 = 7.
    const int first = existing <= 1 ? 1 : existing + 1;
    QCOMPARE(w.LineRows(), first + 3);
    // ColNo is renumbered from 1 across the old and new lines alike.
    for (int r2 = 1; r2 <= w.LineRows(); ++r2) QCOMPARE(w.StringGrid1->cell(ColNo, r2), QString::number(r2));
    if (existing == 3) QCOMPARE(w.LineAt(3)[ColZy], s("原有3"));
    // Rows first, first + 2 and first + 3 hold the 1131 line, the receivables unit line and the
    // 9999 line the chart lacks.
    const Line a = w.LineAt(first), unit = w.LineAt(first + 2), gone = w.LineAt(first + 3);
    QCOMPARE(a[ColZy], withText ? s("收利息") : QString());
    QCOMPARE(a[ColKjdm], QStringLiteral("1131"));
    // The account name is taken from the window's cached chart, not from the template.
    QCOMPARE(a[ColKmMc], accountName(w, QStringLiteral("1131")));
    QVERIFY(!a[ColKmMc].isEmpty());
    QCOMPARE(a[ColJfJe], withAmounts ? QStringLiteral("1234.5") : QString());
    QCOMPARE(unit[ColFzMc], s("甲公司"));
    QCOMPARE(unit[ColFzdm1], QStringLiteral("1"));
    QCOMPARE(unit[ColQtxx1], s("发票"));
    QCOMPARE(unit[ColKjsx], QStringLiteral("7"));
    QCOMPARE(unit[ColJfSl], withAmounts ? QStringLiteral("2") : QString());
    QCOMPARE(unit[ColJfDj], withAmounts ? QStringLiteral("50") : QString());
    QCOMPARE(gone[ColKjdm], QStringLiteral("9999"));
    QVERIFY(gone[ColKmMc].isEmpty());
    // Checked only from row first onward, so lines kept from before are not required to be new.
    for (int r2 = first; r2 <= w.LineRows(); ++r2) {
      QVERIFY(w.LineAt(r2)[ColId].isEmpty());
      QCOMPARE(w.LineAt(r2)[ColMark], QStringLiteral("*"));
    }
    // Three existing lines contribute a debit of 6, and a replaced line or an empty voucher
    // contributes 0; the template adds 1334.5 only with amounts, so three lines with amounts give
    // 1340.5.
    const double before = existing == 3 ? 6 : (existing == 1 ? 0 : 0);
    QCOMPARE(w.DebitTotal, withAmounts ? before + 1334.5 : before);
  }

  void callOutNothingSelected() {
    QVERIFY(ExecSqlBatch(m_set.db, interestTemplate(), {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startAdd(w));
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      // The call-out and delete buttons are both clicked with nothing selected; each shows the
      // same prompt and changes nothing, and btnCancel1 then closes the window.
      click(d->btnGet);
      click(d->btnDel);
      click(d->btnCancel1);
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 1);
    QCOMPARE(r.shown(), (QStringList{s("请在列表中选择一个模板"), s("请在列表中选择一个模板")}));
    QCOMPARE(PzModelDone, 0);
    // The new voucher keeps its single empty line.
    QCOMPARE(w.LineRows(), 1);
    QVERIFY(w.LineAt(1)[ColKjdm].isEmpty());
  }

  // A double click calls out at once; the preview showed the lines first.
  void doubleClickCallsOut() {
    QVERIFY(ExecSqlBatch(m_set.db, interestTemplate(), {}, {}));
    ScriptedResponder r;
    TfrmPzSr w;
    QVERIFY(startAdd(w));
    int previewRows = 0;
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      clickListItem(d->lstMC, 0);
      // The preview grid has a header row, so the template's four lines give a rowCount of 5.
      previewRows = d->StringGrid1->rowCount() - 1;
      const QRect rect = d->lstMC->visualItemRect(d->lstMC->item(0));
      // The double click is sent to the viewport at the item's centre, where the list receives its
      // mouse events.
      QTest::mouseDClick(d->lstMC->viewport(), Qt::LeftButton, {}, rect.center());
      settle();
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 1);
    QCOMPARE(previewRows, 4);
    QCOMPARE(r.shown(), QStringList{s("调出成功！")});
    // The empty voucher's single line is replaced, leaving exactly the four template lines.
    QCOMPARE(w.LineRows(), 4);
  }

  void filterAndDelete_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
  }
  void filterAndDelete() {
    QFETCH(bool, confirm);
    // Besides template 5, this adds 工资模板 as number 2 and 取数方案 as number 126, above the range of
    // template numbers.
    QVERIFY(ExecSqlBatch(
        m_set.db,
        interestTemplate() + QStringList{s("INSERT INTO pzModelMcGL (bh, mc) VALUES (2, '工资模板')"),
                                         s("INSERT INTO pzModelMcGL (bh, mc) VALUES (126, '取数方案')")},
        {}, {}));
    ScriptedResponder r;
    // The scripted answer decides the outcome of the delete confirmation.
    if (confirm)
      r.answerYes();
    else
      r.answerNo();
    TfrmPzSr w;
    QVERIFY(startAdd(w));
    QStringList listed, filtered;
    int afterDelete = -1;
    onModal<TfrmPzModel>(&w, [&](TfrmPzModel* d) {
      for (int i = 0; i < d->lstMC->count(); ++i) listed << d->lstMC->item(i)->text().trimmed();
      // Typing into the filter narrows the list to names containing 利息.
      typeText(d->edtFilter, s("利息"));
      for (int i = 0; i < d->lstMC->count(); ++i) filtered << d->lstMC->item(i)->text().trimmed();
      clickListItem(d->lstMC, 0);
      click(d->btnDel);
      // Counted right after the delete: a confirmed delete removes the only item the filter left.
      afterDelete = d->lstMC->count();
      click(d->btnCancel1);
      closeIfOpen(d);
    });
    RunVoucherTemplates(&w, 1);
    // Sorted by name in the set's collation; the fetch scheme is not listed.
    QCOMPARE(listed.size(), 2);
    QVERIFY(!listed.join(QString()).contains(s("取数方案")));
    QCOMPARE(filtered.size(), 1);
    QVERIFY(filtered.first().startsWith(s("利息模板")));
    QCOMPARE(r.shown(), QStringList{s("确实要删除所选模板吗？")});
    QCOMPARE(afterDelete, confirm ? 0 : 1);
    // Template 5's four lines are removed only when the delete is confirmed.
    QCOMPARE(rows(m_set.db, QStringLiteral("select bh from pzModelDyGL where bh = 5")).size(),
             confirm ? 0 : 4);
    // A confirmed delete leaves the name rows for 2 and 126, out of three.
    QCOMPARE(rows(m_set.db, QStringLiteral("select bh from pzModelMcGL order by bh")).size(),
             confirm ? 2 : 3);
    // A delete is not a call-out, so PzModelDone stays 0.
    QCOMPARE(PzModelDone, 0);
  }

 private:
  SetFixture m_set;
};

QTEST_MAIN(TstPzModel)
#include "tst_pzmodel.moc"
