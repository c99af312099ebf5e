// The trial balance driven as a user drives it, on the books' set: each
// category's rows of a month against the rows worked out by hand, the column
// sums on a click, the text filter, the attribute tables with their 小计 rows
// and the pick list from the 往来余额表 menu, the ledger behind a row, and the
// export through the format dialog read back.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "books/widgets/MyKjkmFilt.h"
#include "books/widgets/MyScJdy2.h"
#include "books/widgets/MyScJdy2Set.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/BeforeStartRows.h"
#include "tests/support/DrawnText.h"
#include "tests/support/OnModal.h"

namespace {

// A click on a radio button or check box as a user gives it.
void Click(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QCoreApplication::processEvents();
}

// Picks the entry of the menu the button pops up, by a click on it.
void PickFromMenu(QPushButton* button, const QString& entry) {
  bool picked = false;
  QTimer::singleShot(0, [&] {
    auto* menu = static_cast<QMenu*>(nullptr);
    if (QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                        2000))
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) {
      if (a->text() != entry) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      picked = true;
      return;
    }
    menu->close();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  const bool closed = QTest::qWaitFor([&] { return picked || !QApplication::activePopupWidget(); }, 2000);
  Q_UNUSED(closed);  // picked says what matters
  QCoreApplication::processEvents();
  QVERIFY2(picked, qPrintable(entry));
}

}  // namespace

class TstScJdy2 : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScJdy2> m_w;
  StringGrid* g() { return m_w->StringGrid1; }
  ScriptedResponder& answers() { return m_set->responder(); }
  QStringList grid(const QString& file) { return GridLedger(g(), ExpectedLedger(file).value(0)); }
  void chooseSet() { ClickEntry(m_w->lstZT, 0); }
  // Row texts from column 1 to 10.
  QStringList shownRows() {
    QStringList out;
    for (int r = 1; r < g()->rowCount(); ++r) {
      QStringList cells;
      for (int c = 1; c <= 10; ++c) cells << g()->cell(c, r);
      out << cells.join(QLatin1Char(','));
    }
    return out;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"ledgerbooks.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 5, 20));
    m_w = std::make_unique<TfrmScJdy2>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  // The only set is chosen and loaded at once, for this month, by item with
  // quantities.
  void opensOnTheOnlySet() {
    QCOMPARE(m_w->pnlZT->text(), QStringLiteral("选择账套( 共 1 个)"));
    QVERIFY(!m_w->pnlZT_filter->isVisible());
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("5"));
    QVERIFY(m_w->rdoFZ->isChecked());
    QVERIFY(m_w->chkDspALL->isVisible() && m_w->chkSort->isVisible());
    QCOMPARE(m_w->Panel3->text(), QStringLiteral("测试账套(启用年月：2025.4；记账年月：2025.7)"));
    QCOMPARE(grid("jdy_fz_2025_5.csv"), ExpectedLedger("jdy_fz_2025_5.csv"));
    // Figures drawn with separators: amounts to 2 places, quantities to 4.
    QCOMPARE(DrawnText(g(), 2, 5).trimmed(), QStringLiteral("5,000.00"));
    QCOMPARE(DrawnText(g(), 3, 11).trimmed(), QStringLiteral("100.0000"));
    QCOMPARE(DrawnText(g(), 3, 7).trimmed(), QString());
  }

  void categories_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("file");
    QTest::newRow("level-1") << "rdoZZ"
                             << "5"
                             << "jdy_zz_2025_5.csv";
    QTest::newRow("level-1, a code on both sides") << "rdoZZ"
                                                   << "6"
                                                   << "jdy_zz_2025_6.csv";
    QTest::newRow("leaves") << "rdoMX"
                            << "5"
                            << "jdy_mx_2025_5.csv";
  }
  // A category or month takes effect when the set is clicked again.
  void categories() {
    QFETCH(QString, button);
    QFETCH(QString, month);
    QFETCH(QString, file);
    Click(m_w->findChild<QRadioButton*>(button));
    QVERIFY(!m_w->chkDspALL->isVisible());
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(g()->cell(1, 1).isEmpty());
    TypeInto(m_w->edtM1, month);
    chooseSet();
    QCOMPARE(grid(file), ExpectedLedger(file));
    QCOMPARE(g()->colWidth(TrialItem), 0);
    QCOMPARE(g()->colWidth(TrialQuantityFrom), 0);
  }

  // A changed month empties the grid and says what to do.
  void monthClears() {
    TypeInto(m_w->edtM1, QStringLiteral("6"));
    QCOMPARE(g()->rowCount(), 2);
    QVERIFY(m_w->lblNOData->isVisible());
    TypeInto(m_w->edtM1, QStringLiteral("13"));
    QVERIFY(answers().last().contains(QStringLiteral("月")));
    QCOMPARE(QApplication::focusWidget(), m_w->edtM1);
  }

  void beforeTheStart_data() { AddBeforeStartRows(); }
  // The set (started 2025.4) holds nothing of a month before its start: the
  // level-1 rows would show the year's openings as that month's end.
  void beforeTheStart() {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(bool, refused);
    Click(m_w->rdoZZ);
    TypeInto(m_w->edtY1, year);
    TypeInto(m_w->edtM1, month);
    const qsizetype before = answers().shown().size();
    chooseSet();
    if (refused) {
      QCOMPARE(answers().shown().size(), before + 1);
      QCOMPARE(answers().last(), QStringLiteral("时间不要早于启用年月！"));
      QCOMPARE(g()->rowCount(), 2);
      QVERIFY(g()->cell(TrialCode, 1).isEmpty());
      QVERIFY(m_w->lblNOData->isVisible());
    } else {
      QCOMPARE(answers().shown().size(), before);
      QCOMPARE(g()->cell(TrialCode, 1), QStringLiteral("1001"));
    }
  }

  void columnSums_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("year-opening") << 5 << "本列借方合计=7800.25\n本列贷方合计=600";
    QTest::newRow("month debits") << 6 << "本列合计=241";
    QTest::newRow("cumulative credits") << 9 << "本列合计=3296.5";
    QTest::newRow("month-end") << 10 << "本列借方合计=6470.25\n本列贷方合计=770";
    QTest::newRow("the name: nothing") << 2 << "";
  }
  void columnSums() {
    QFETCH(int, column);
    QFETCH(QString, text);
    ClickCell(g(), 1, 5);
    ClickCell(g(), 2, column);
    QCOMPARE(m_w->lblSum->text(), text);
  }

  // Text filter, attribute table, pick list: each shows its rows and sums
  // them, and the next one starts from every row again.
  void filterCycle() {
    TypeInto(m_w->edtFilter, QStringLiteral("甲"));
    QCOMPARE(shownRows(), QStringList{"112201,应收账款  单位往来,甲公司,借,800,,,400,,1200"});
    QCOMPARE(g()->cell(0, 1), QStringLiteral("1"));
    ClickCell(g(), 1, 10);
    QCOMPARE(m_w->lblSum->text(), QStringLiteral("本列借方合计=1200\n本列贷方合计=0"));
    TypeInto(m_w->edtFilter, QString());
    QCOMPARE(g()->rowCount(), 11);

    PickFromMenu(m_w->btnFilt, QStringLiteral("1.往来余额表"));
    QCOMPARE(shownRows(), (QStringList{"112201,应收账款  单位往来,甲公司,借,800,,,400,,1200",
                                       "112201,应收账款  单位往来,乙公司,借,200.25,,150,,150,50.25",
                                       ",小计,,借,1000.25,0,150,400,150,1250.25"}));
    answers().clear();
    PickFromMenu(m_w->btnFilt, QStringLiteral("6.固定资产表"));
    QVERIFY(answers().last().contains(QStringLiteral("没有对某些会计科目设置 [固定资产] 属性")));

    onModal<TfrmKjkmFilt>(this, [](TfrmKjkmFilt* d) {
      QCOMPARE(d->ChkLstKjkm->count(), 9);
      ClickEntryBox(d->ChkLstKjkm, EntryRow(d->ChkLstKjkm, QStringLiteral("112201 ")));
      ClickEntryBox(d->ChkLstKjkm, EntryRow(d->ChkLstKjkm, QStringLiteral("1405 ")));
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
    });
    PickFromMenu(m_w->btnFilt, QStringLiteral("自选科目表"));
    QCOMPARE(g()->rowCount(), 4);
    QCOMPARE(g()->cell(1, 3), QStringLiteral("1405"));
    // The picked accounts limit the next pick list; 放弃 changes nothing.
    onModal<TfrmKjkmFilt>(this, [](TfrmKjkmFilt* d) {
      QCOMPARE(d->ChkLstKjkm->count(), 2);
      QTest::mouseClick(d->btnNo, Qt::LeftButton);
    });
    PickFromMenu(m_w->btnFilt, QStringLiteral("自选科目表"));
    QCOMPARE(g()->rowCount(), 4);

    chooseSet();
    QCOMPARE(g()->rowCount(), 11);
    // Attribute tables only by item.
    Click(m_w->rdoMX);
    chooseSet();
    answers().clear();
    PickFromMenu(m_w->btnFilt, QStringLiteral("1.往来余额表"));
    QVERIFY(answers().last().startsWith(QStringLiteral("请先选择上方的[辅助科目]")));
  }

  void drillDown_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::newRow("the item") << 3 << 2 << "科目：应收账款  单位往来－－甲公司";
    QTest::newRow("the name: the account") << 2 << 1 << "科目：应收账款  单位往来";
  }
  void drillDown() {
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QString shown;
    onModal<TfrmDspMxAndFz>(this, [&](TfrmDspMxAndFz* v) {
      shown = v->lblKjFzmc->text();
      v->close();
    });
    DoubleClickCell(g(), 4, column);
    QTRY_COMPARE(shown, heading);
    QCOMPARE(DspMxKind, kind);
    QCOMPARE(DspMxAccountCode, QStringLiteral("112201"));
    QCOMPARE(DspMxAuxId, kind == 2 ? QStringLiteral("1") : QString());
  }

  // The export: the format dialog, the folder, the file read back; asked
  // before a file is replaced; refused without rows.
  void exportReadBack() {
    QTemporaryDir out;
    onModal<TfrmScJdy2Set>(this, [](TfrmScJdy2Set* d) {
      QCOMPARE(d->rdoGrpGS->count(), 10);
      QCOMPARE(d->rdoGrpGS->itemIndex(), 8);
      QVERIFY(d->Panel1->isVisible());
      Click(d->rdoGrpGS->button(2));
      QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("│年初余额│月初余额│借方月计│")));
      QTest::mouseClick(d->btnYes, Qt::LeftButton);
    });
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("导出完毕！"));
    const QString file = out.filePath(QStringLiteral("测试账套_2025年5月_借贷余一览表.xlsx"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(QDir(out.path()).entryList().join(u' ')));
    {
      sheets::Workbook book;
      QVERIFY(book.open(file));
      const sheets::Worksheet* s = book.activeSheet();
      QCOMPARE(s->valueText(1, 8), QStringLiteral("借贷余一览表"));
      QCOMPARE(s->valueText(3, 2), QStringLiteral("单位名称：澄川市测试公司"));
      QCOMPARE(s->valueText(6, 4), QStringLiteral("1001"));
      QCOMPARE(s->valueText(6, 9), QStringLiteral("1624.5"));  // month opening
      QCOMPARE(s->valueText(16, 10), QStringLiteral("241"));
      QCOMPARE(s->valueText(16, 11), QStringLiteral("241"));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    answers().clear();
    onModal<TfrmScJdy2Set>(this, [](TfrmScJdy2Set* d) { QTest::mouseClick(d->btnYes, Qt::LeftButton); });
    answers().answerPath(out.path());
    answers().answerNo();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(answers().shown().join(u'\n').contains(QStringLiteral("文件已经存在")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();

    answers().clear();
    onModal<TfrmScJdy2Set>(this, [](TfrmScJdy2Set* d) { QTest::mouseClick(d->btnYes, Qt::LeftButton); });
    answers().answerPath(SysDataDir.toUpper());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(answers().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));

    Click(m_w->rdoMX);  // the grid empties until the set is clicked again
    answers().clear();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(answers().last().startsWith(QStringLiteral("没有内容、或者内容太少")));
  }

  // 退出 in the format dialog writes nothing.
  void exportCancelled() {
    QTemporaryDir out;
    onModal<TfrmScJdy2Set>(this, [](TfrmScJdy2Set* d) { QTest::mouseClick(d->btnNO, Qt::LeftButton); });
    answers().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }
};

QTEST_MAIN(TstScJdy2)
#include "tst_scjdy2.moc"
