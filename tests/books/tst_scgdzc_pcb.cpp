// The fixed-asset inventory driven as a user drives it on the assets' set
// (tests/fixtures/accountsets/gdzc.sql): June's table on opening, each view
// by its button against the hand-worked files, the assets without value
// hidden by the check box, another month typed and the set clicked, the
// ledger behind a row of one of the two same-named printers, the guidance of
// a set without a depreciation account, the message of an empty grid and
// the plain workbook exported and read back.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "books/widgets/MyScGdzc_pcb.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspMxAndFz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/DrawnText.h"
#include "tests/support/OnModal.h"

class TstScGdzcPcb : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScGdzc_pcb> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QCoreApplication::processEvents();
  }
  void view(int i) { click(m_w->rdoGrpLX->button(i)); }
  // The grid as the lines of an expected file, its titles as the file's:
  // each title picks its column, shown or not.
  QStringList shown(const QString& file) {
    const QString titles = ExpectedLedger(file).value(0);
    QList<int> cols;
    for (const QString& t : titles.split(QLatin1Char(','))) {
      int found = -1;
      for (int c = 0; c < g()->columnCount() && found < 0; ++c)
        if (g()->cell(c, 0) == t) found = c;
      cols << found;
    }
    QStringList out{titles};
    for (int r = 1; r < g()->rowCount(); ++r) {
      QStringList cells;
      for (int c : cols) cells << (c < 0 ? QStringLiteral("?") : g()->cell(c, r));
      out << cells.join(QLatin1Char(','));
    }
    return out;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"gdzc.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2025, 6, 30));
    m_w = std::make_unique<TfrmScGdzc_pcb>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void opensOnJuneByAsset() {
    QCOMPARE(m_w->edtM1->objectName(), QStringLiteral("edtM"));
    QCOMPARE(m_w->lblZtInfo->text(), QStringLiteral("测试账套（启用年月：2025.4；记账年月：2025.7）"));
    QCOMPARE(shown("gdzc_mx_2025_6.csv"), ExpectedLedger("gdzc_mx_2025_6.csv"));
    // 明细 hides the accounts; 类别＋明细 shows them without reading again.
    QCOMPARE(g()->colWidth(1), 0);
    view(2);
    QVERIFY(g()->colWidth(1) > 0 && g()->colWidth(2) > 0);
    QCOMPARE(shown("gdzc_mx_2025_6.csv"), ExpectedLedger("gdzc_mx_2025_6.csv"));
    click(m_w->chkLockToMc);
    QCOMPARE(g()->fixedCols(), 3);
  }

  void categoryView() {
    view(0);
    QCOMPARE(g()->columnCount(), kGdzcCategoryColumns);
    QCOMPARE(shown("gdzc_lb_2025_6.csv"), ExpectedLedger("gdzc_lb_2025_6.csv"));
    view(1);
    QCOMPARE(shown("gdzc_mx_2025_6.csv"), ExpectedLedger("gdzc_mx_2025_6.csv"));
  }

  void zeroValuesHidden() {
    click(m_w->chkDspZero);
    QStringList names;
    for (int r = 1; r < g()->rowCount(); ++r) names << g()->cell(3, r);
    QCOMPARE(names, (QStringList{"━━━【合计】━━━", "打印机", "打印机", "电脑", "货车"}));
    QCOMPARE(g()->cell(13, 1), QStringLiteral("380"));
  }

  void anotherMonth() {
    TypeInto(m_w->edtM1, QStringLiteral("5"));
    QVERIFY(g()->cell(3, 1).isEmpty());
    ClickEntry(m_w->lstZT, 0);
    QCOMPARE(g()->cell(12, 0), QStringLiteral("2025年5月折旧额"));
    QCOMPARE(g()->cell(13, 0), QStringLiteral("2025年1至5月折旧额"));
    const int row = int(m_w->RowIds().indexOf(21)) + 1;
    QCOMPARE(g()->rowTexts(row).mid(7, 7),
             (QStringList{"3000", "850", "2150", "2000", "财务室", "50", "250"}));
  }

  // 净值-残值 of 0 on grey, a negative figure on light red, a found text money
  // green.
  void cellColours() {
    auto background = [this](int row, int col) {
      const QModelIndex index = g()->model()->index(row, col);
      auto* d = qobject_cast<QStyledItemDelegate*>(g()->itemDelegateForIndex(index));
      QStyleOptionViewItem option;
      void (QStyledItemDelegate::*prepare)(QStyleOptionViewItem*, const QModelIndex&) const =
          &drawn_text_detail::Probe::initStyleOption;
      (d->*prepare)(&option, index);
      return option.backgroundBrush.color();
    };
    const int truck = int(m_w->RowIds().indexOf(23)) + 1;
    QCOMPARE(DrawnText(g(), truck, 10).trimmed(), QStringLiteral("0.00"));
    QCOMPARE(background(truck, 10), QColor(192, 192, 192));
    QVERIFY(ExecSql(db(), QStringLiteral("update fzkmGL set f_resi_v=6000 where id=23")));
    ClickEntry(m_w->lstZT, 0);
    QCOMPARE(g()->cell(10, truck), QStringLiteral("-1000"));
    QCOMPARE(background(truck, 10), QColor(240, 128, 128));
    QVERIFY(background(truck, 9) != QColor(240, 128, 128));
    // The search marks the cells holding its text.
    TypeInto(m_w->edtSearch, QStringLiteral("货"));
    QCOMPARE(background(truck, 3), QColor(192, 220, 192));
    QVERIFY(background(truck - 1, 3) != QColor(192, 220, 192));
  }

  void ledgerBehindARow_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("opened");
    QTest::newRow("cost") << 7 << "2025/6/160101/2/22/14";
    QTest::newRow("accumulated depreciation") << 8 << "2025/6/1602/2/22/13";
  }
  void ledgerBehindARow() {
    QFETCH(int, col);
    QFETCH(QString, opened);
    // The class-14 printer: the second of the two rows of that name.
    const int row = int(m_w->RowIds().indexOf(22)) + 1;
    QCOMPARE(g()->cell(3, row), QStringLiteral("打印机"));
    QString got, heading;
    onModal<TfrmDspMxAndFz>(m_w.get(), [&](TfrmDspMxAndFz* v) {
      got = DspMxYear + '/' + DspMxMonth + '/' + DspMxAccountCode + '/' + QString::number(DspMxKind) + '/' +
            DspMxAuxId + '/' + QString::number(DspMxAttribute);
      heading = v->lblKjFzmc->text();
      v->close();
    });
    DoubleClickCell(g(), row, col);
    QCOMPARE(got, opened);
    QVERIFY2(heading.endsWith(QStringLiteral("－－打印机")), qPrintable(heading));
  }

  void setWithoutDepreciationAccount() {
    QVERIFY(ExecSql(db(), QStringLiteral("update kjkmGL set sx=0 where dm='1602'")));
    ClickEntry(m_w->lstZT, 0);
    QVERIFY(!g()->isVisible());
    QVERIFY(m_w->mem_no_gdzc->isVisible());
    QVERIFY(m_w->mem_no_gdzc->toPlainText().startsWith(QStringLiteral("▲该账套未设置固定资产属性")));
  }

  void emptyGridClicked() {
    TypeInto(m_w->edtY1, QStringLiteral("2024"));
    m_set->responder().clear();
    ClickCell(g(), 1, 3);
    QCOMPARE(m_set->responder().last(), QStringLiteral("录入年月、然后点击一个账套名称才能显示数据！"));
  }

  void exported() {
    QTemporaryDir out;
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QVERIFY2(m_set->responder().last().startsWith(QStringLiteral("导出完毕！")),
             qPrintable(m_set->responder().last()));
    sheets::Workbook book;
    QVERIFY(book.open(out.filePath(QStringLiteral("测试账套_固定资产盘存表（明细）_2025_6.xlsx"))));
    const sheets::Worksheet* s = book.activeSheet();
    for (int r = 0; r < g()->rowCount(); ++r)
      for (int c : {0, 1, 3, 7, 9, 13}) QCOMPARE(s->valueText(r + 1, c + 2), g()->cell(c, r));
  }
};

QTEST_MAIN(TstScGdzcPcb)
#include "tst_scgdzc_pcb.moc"
