// The fixed-asset ledger driven as a user drives it on the assets' set
// (tests/fixtures/accountsets/gdzc.sql): the asset list with the two printers
// of one name, each printer's own ledger and the sold copier's against the
// hand-worked files, the rows read again after a spinner changes the period,
// the voucher behind a row, and the workbook of the ticked assets read back
// (a sheet per asset, the index sheet first), an existing file replaced only
// when the user agrees, and the refusals.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "books/widgets/MyScGdzc_mx.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/sheets/Workbook.h"
#include "platform/sheets/Worksheet.h"
#include "shell/MyDspPz.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/books/LedgerBooksFixture.h"
#include "tests/support/OnModal.h"

class TstScGdzcMx : public TemplateSetTest {
  Q_OBJECT

  std::unique_ptr<TfrmScGdzc_mx> m_w;
  StringGrid* g() { return m_w->StringGrid1; }

  int rowOf(qint64 id) {
    for (int r = 0; r < m_w->chkLstGdzc->count(); ++r)
      if (m_w->EntryId(r) == id) return r;
    return -1;
  }
  // The data rows, columns 0 to 15, as the lines of an expected file.
  QStringList shown(const QString& file) {
    QStringList out{ExpectedLedger(file).value(0)};
    for (int r = 2; r < g()->rowCount(); ++r) out << g()->rowTexts(r).mid(0, 16).join(QLatin1Char(','));
    return out;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(makeSet({"gdzc.sql"}));
    QVERIFY(AddLedgerBooksSet());
    SetToday(QDate(2026, 3, 1));
    m_w = std::make_unique<TfrmScGdzc_mx>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
  }
  void cleanup() {
    m_w.reset();
    SetToday(QDate());
    dropSet();
  }

  void assetList() {
    QCOMPARE(m_w->edtY1->text(), QStringLiteral("2025"));
    QCOMPARE(m_w->lblBeginYM->text(), QStringLiteral("启用年月:2025.4;记账年月:2025.7"));
    QStringList names;
    QList<qint64> ids;
    for (int r = 0; r < m_w->chkLstGdzc->count(); ++r) {
      names << m_w->chkLstGdzc->entryText(r);
      ids << m_w->EntryId(r);
    }
    QCOMPARE(names, (QStringList{"打印机", "打印机", "电脑", "复印机", "货车"}));
    QVERIFY(ids.contains(21) && ids.contains(22));
  }

  void ledgerOfEachAsset_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("file");
    QTest::newRow("printer of class 13") << qint64(21) << "gdzc_ledger_21.csv";
    QTest::newRow("printer of class 14") << qint64(22) << "gdzc_ledger_22.csv";
    QTest::newRow("sold copier") << qint64(24) << "gdzc_ledger_24.csv";
  }
  void ledgerOfEachAsset() {
    QFETCH(qint64, id);
    QFETCH(QString, file);
    ClickEntry(m_w->chkLstGdzc, rowOf(id));
    QCOMPARE(shown(file), ExpectedLedger(file));
    QCOMPARE(g()->cell(9, 0), QStringLiteral("原值"));
    QCOMPARE(g()->cell(12, 0), QStringLiteral("折旧"));
    QCOMPARE(g()->cell(14, 1), QStringLiteral("余额"));
  }

  // A spinner changes the months without leaving a field: the next click
  // reads the rows of the new period, and June still shows the cost bought
  // before it.
  void spinnerReadsAgain() {
    ClickEntry(m_w->chkLstGdzc, rowOf(21));
    QCOMPARE(g()->rowCount(), 12);
    // The start month from 1 to 6 by its up arrow.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(m_w->UpDownM1->upButton(), Qt::LeftButton);
    QCOMPARE(m_w->edtM1->text(), QStringLiteral("6"));
    QCOMPARE(g()->rowCount(), 3);
    ClickEntry(m_w->chkLstGdzc, rowOf(21));
    QCOMPARE(g()->cell(2, 2), QStringLiteral("6"));
    QCOMPARE(g()->rowCount(), 5);
    QCOMPARE(g()->cell(15, 4), QStringLiteral("2100"));
  }

  void voucherBehindARow() {
    ClickEntry(m_w->chkLstGdzc, rowOf(24));
    QString opened;
    onModal<TfrmDspPz>(m_w.get(), [&](TfrmDspPz* v) {
      opened = DspPzYear + '/' + DspPzMonth + '/' + DspPzVoucherNo;
      v->close();
    });
    DoubleClickCell(g(), 10, 6);
    QCOMPARE(opened, QStringLiteral("2025/6/1"));
    m_set->responder().clear();
    DoubleClickCell(g(), 11, 6);
    QCOMPARE(m_set->responder().last(), QStringLiteral("双击有凭证号的行，才能显示对应的凭证！"));
  }

  void exportedAndReadBack() {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("测试账套_2025年_固定资产明细账.xlsx"));
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请在左侧勾选要导出的资产名称。"));
    m_set->responder().clear();
    for (qint64 id : {22, 21, 24}) ClickEntryBox(m_w->chkLstGdzc, rowOf(id));
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出完毕！"));

    sheets::Workbook book;
    QVERIFY(book.open(file));
    // The index first, then the asset sheets (each added before the last),
    // then the three sheets a new workbook has.
    QCOMPARE(book.sheetCount(), 7);
    const sheets::Worksheet* index = book.sheet(0);
    QCOMPARE(index->valueText(2, 3), QStringLiteral("本表导出的资产清单"));
    QCOMPARE(index->valueText(4, 2), QStringLiteral("账套：测试账套"));
    QStringList listed;
    for (int r = 6; r < 9; ++r)
      listed << index->valueText(r, 2) + '|' + index->valueText(r, 3) + '|' + index->valueText(r, 4);
    QCOMPARE(listed, (QStringList{"1|打印机|Sheet4", "2|打印机|Sheet5", "3|复印机|Sheet6"}));
    QVERIFY(index->valueText(9, 2).isEmpty());
    QCOMPARE(index->valueText(12, 3), QStringLiteral("▲设置纸张类型、并全部打印的方法："));

    // Exported in the list's order; each sheet named in the index holds that
    // asset's ledger.
    QList<int> rows;
    for (qint64 id : {21, 22, 24}) rows << rowOf(id);
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < 3; ++i) {
      const qint64 id = m_w->EntryId(rows[i]);
      const QString ledger = QStringLiteral("gdzc_ledger_%1.csv").arg(id);
      const sheets::Worksheet* s = book.sheet(listed[i].section('|', 2, 2));
      QVERIFY(s);
      QCOMPARE(s->valueText(1, 9), QStringLiteral("固定资产明细账"));
      QCOMPARE(s->valueText(3, 2), QStringLiteral("资产名称：") + m_w->chkLstGdzc->entryText(rows[i]));
      QCOMPARE(s->valueText(3, 9), QStringLiteral("日期：2025年1至12月"));
      QCOMPARE(s->valueText(4, 2), QStringLiteral("行号"));
      QCOMPARE(s->valueText(4, 11), QStringLiteral("原值"));
      QCOMPARE(s->valueText(4, 14), QStringLiteral("折旧"));
      QCOMPARE(s->valueText(5, 11), QStringLiteral("借方"));
      const QStringList expected = ExpectedLedger(ledger);
      QStringList got{expected.value(0)};
      for (int r = 6; r < 6 + expected.size() - 1; ++r) {
        QStringList cells;
        for (int c = 2; c <= 17; ++c) cells << s->valueText(r, c);
        got << cells.join(QLatin1Char(','));
      }
      QCOMPARE(got, expected);
      QVERIFY(s->valueText(6 + int(expected.size()) - 1, 2).isEmpty());
    }
    QVERIFY(!book.sheet(QStringLiteral("Sheet1"))->hasValues());
  }

  void existingFileReplacedOnlyWhenAgreed() {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("测试账套_2025年_固定资产明细账.xlsx"));
    {
      QFile old(file);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    ClickEntryBox(m_w->chkLstGdzc, rowOf(21));
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    m_set->responder().answerNo();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    kept.close();
    QVERIFY(!m_set->responder().shown().contains(QStringLiteral("导出完毕！")));

    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    m_set->responder().answerYes();
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出完毕！"));
    sheets::Workbook book;
    QVERIFY(book.open(file));
    QCOMPARE(book.sheet(1)->valueText(3, 2), QStringLiteral("资产名称：打印机"));
    // Nothing else was left in the folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void systemFolderRefused() {
    ClickEntryBox(m_w->chkLstGdzc, rowOf(21));
    m_set->responder().clear();
    m_set->responder().answerPath(SysDataDir);
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("请不要将数据导到系统所在文件夹！"));
    QVERIFY(!QFileInfo::exists(SysDataDir + QStringLiteral("测试账套_2025年_固定资产明细账.xlsx")));
  }

  // A set name with characters a file name may not hold stays in the folder.
  void setNameMadeSafe() {
    QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("update ztGL set mc='../测试:账套'")));
    m_w.reset();
    m_w = std::make_unique<TfrmScGdzc_mx>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    ClickEntryBox(m_w->chkLstGdzc, rowOf(21));
    QTemporaryDir out;
    m_set->responder().clear();
    m_set->responder().answerPath(out.path());
    QTest::mouseClick(m_w->btnToXLS, Qt::LeftButton);
    QCOMPARE(m_set->responder().last(), QStringLiteral("导出完毕！"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral(".._测试_账套_2025年_固定资产明细账.xlsx")});
  }
};

QTEST_MAIN(TstScGdzcMx)
#include "tst_scgdzc_mx.moc"
