#pragma once
// The ledger windows' set (tests/fixtures/accountsets/ledgerbooks.sql, kept
// in ztGL as 测试账套), the expected ledgers worked out by hand
// (tests/fixtures/books/*.csv), and what the window tests do as a user: a
// click on an entry's text or on its box, the grid read back as the rows of
// such a file, the balances the vouchers and opening balances give.
// A test that includes this also includes tests/accountsets/TemplateSetFixture.h.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <cmath>

#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPrintUtils.h"
#include "books/print/MyPrintZB2.h"
#include "books/print/MyPrintZBSet.h"
#include "foundation/AppClock.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/StringGrid.h"
#include "tests/accountsets/TemplateSetFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/PdfText.h"

// The set's row in cwSys.mdb: started in April 2025, kept up to July.
inline bool AddLedgerBooksSet(const QString& name = QStringLiteral("测试账套"),
                              const QString& dbName = QStringLiteral("cw1.mdb"), const QString& fax = {}) {
  return ExecSql(
      QStringLiteral("cwSys.mdb"),
      QStringLiteral("insert into ztGL (mc, xh, dbname, kjgs, beginYear, beginMonth, jzYear, jzMonth, "
                     "IsSelect, pause, dwmc, fax) values (") +
          SqlQuoted(name) + QStringLiteral(", '1', ") + SqlQuoted(dbName) +
          QStringLiteral(", '422', 2025, 4, 2025, 7, False, False, '澄川市测试公司', ") + SqlQuoted(fax) +
          QStringLiteral(")"));
}

// The lines of an expected ledger: a title line, then one line per row.
inline QStringList ExpectedLedger(const QString& file) {
  QFile f(QStringLiteral(LEDGERLY_SOURCE_DIR "/tests/fixtures/books/") + file);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + file};
  QStringList out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) out << line;
  return out;
}

// The grid as the lines of an expected ledger with the given title line:
// each title picks the shown column of that title.
inline QStringList GridLedger(const StringGrid* g, const QString& titleLine) {
  const QStringList titles = titleLine.split(QLatin1Char(','));
  QList<int> cols;
  for (const QString& t : titles) {
    int found = -1;
    for (int c = 0; c < g->columnCount() && found < 0; ++c)
      if (g->cell(c, 0) == t && g->colWidth(c) > 0) found = c;
    cols << found;
  }
  QStringList out{titleLine};
  for (int r = 1; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c : cols) cells << (c < 0 ? QStringLiteral("?") : g->cell(c, r));
    if (r == 1 && g->rowCount() == 2 && cells.join(QString()).isEmpty()) break;
    out << cells.join(QLatin1Char(','));
  }
  return out;
}

// The data rows of a grid from column 1 on, the shown columns' cells joined
// by "|"; rows without a year (column 1) are left out.
inline QStringList ShownRows(const StringGrid* g) {
  QStringList out;
  for (int r = 1; r < g->rowCount(); ++r) {
    if (g->cell(1, r).isEmpty()) continue;
    QStringList cells;
    for (int c = 1; c < g->columnCount(); ++c)
      if (g->colWidth(c) > 0) cells << g->cell(c, r);
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// The row of the first entry that begins with text; -1 when none does.
inline int EntryRow(const QListWidget* list, const QString& text) {
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->text().startsWith(text)) return r;
  return -1;
}

// A click on an entry's text: its ledger.
inline void ClickEntry(QListWidget* list, int row) {
  QListWidgetItem* it = list->item(row);
  QVERIFY(it);
  list->scrollToItem(it);
  const QRect r = list->visualItemRect(it);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + r.width() / 2, r.center().y()));
  QCoreApplication::processEvents();
}

// A click on the text of the entry that starts with head and a blank.
inline void ClickEntryOf(QListWidget* list, const QString& head) {
  const int row = EntryRow(list, head + QLatin1Char(' '));
  QVERIFY2(row >= 0, qPrintable(head));
  ClickEntry(list, row);
}

// A click on an entry's box: it is ticked or unticked, nothing more.
inline void ClickEntryBox(QListWidget* list, int row) {
  QListWidgetItem* it = list->item(row);
  QVERIFY(it);
  list->scrollToItem(it);
  QStyleOptionViewItem opt;
  opt.initFrom(list->viewport());
  opt.rect = list->visualItemRect(it);
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  opt.text = it->text();
  if (!it->icon().isNull()) opt.features |= QStyleOptionViewItem::HasDecoration;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  QCoreApplication::processEvents();
}

// Text typed into a field as a user types it (Chinese as an input method
// commits it), replacing what it held, then Tab.
inline void TypeInto(QLineEdit* e, const QString& text) {
  e->setFocus();
  QCoreApplication::processEvents();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(e, c.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(e, &commit);
    }
  }
  QTest::keyClick(e, Qt::Key_Tab);
  QCoreApplication::processEvents();
}

// A click into a grid cell, and a double click as a user gives it.
inline void ClickCell(StringGrid* g, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
  const QModelIndex cell = g->model()->index(row, col);
  g->scrollTo(cell);
  QTest::mouseClick(g->viewport(), button, {}, g->visualRect(cell).center());
  QCoreApplication::processEvents();
}
inline void DoubleClickCell(StringGrid* g, int row, int col) {
  ClickCell(g, row, col);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
  QCoreApplication::processEvents();
}

// The balance at the end of a month that the opening balances and the
// vouchers give, in cents, on the given side: accounts between from and to
// (every leaf on its own normal side; a code missing from the chart counts
// as credit-side) and, with an item, only that item's rows.
inline qint64 BookedBalance(const QString& db, const QString& from, const QString& to, int year, int month,
                            int side, int item = -1) {
  QHash<QString, int> sides;
  for (const QString& r : QueryRows(db, QStringLiteral("select dm, fx from kjkmGL"), Columns("dm fx")))
    sides.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1).toInt());
  const QString range = QStringLiteral(" where kjdm >= ") + SqlQuoted(from) +
                        QStringLiteral(" and kjdm <= ") + SqlQuoted(to) +
                        QStringLiteral(" and [year] = %1").arg(year) +
                        (item >= 0 ? QStringLiteral(" and fzdm1 = %1").arg(item) : QString());
  auto cents = [](const QString& t) { return qint64(std::llround(t.toDouble() * 100)); };
  qint64 debit = 0;
  for (const QString& r :
       QueryRows(db, QStringLiteral("select kjdm, JE from yeGL") + range, Columns("kjdm JE"))) {
    const QString code = r.section(QLatin1Char('|'), 0, 0);
    const qint64 je = cents(r.section(QLatin1Char('|'), 1, 1));
    debit += sides.value(code, 1) == 0 ? je : -je;
  }
  for (const QString& r : QueryRows(db,
                                    QStringLiteral("select jfJE, dfJE from pzGL") + range +
                                        QStringLiteral(" and [month] <= %1").arg(month),
                                    Columns("jfJE dfJE")))
    debit += cents(r.section(QLatin1Char('|'), 0, 0)) - cents(r.section(QLatin1Char('|'), 1, 1));
  return side == 0 ? debit : -debit;
}

// The balance a grid shows at the end of each month: that of the last row
// before each month total, by month.
inline QMap<int, qint64> ShownMonthEnds(const StringGrid* g, int balanceCol) {
  QMap<int, qint64> out;
  for (int r = 2; r < g->rowCount(); ++r)
    if (g->cell(6, r) == QStringLiteral("月    计"))
      out.insert(g->cell(2, r).toInt(), qint64(std::llround(g->cell(balanceCol, r - 1).toDouble() * 100)));
  return out;
}

// What a print button handed to book printing, and the books printed from
// there: the settings window's preview, then every book to a PDF file.
struct PrintedBooks {
  int source = 0;
  QString dbName, unitName, year, firstMonth, lastMonth;
  QStringList codes, names, itemIds, itemNames, itemUnits;
  QList<int> attrs, itemFlags;
  QStringList pages;  // the PDF's pages, flattened
};

inline PrintedBooks PrintThroughEngine(QWidget* window, QAbstractButton* printButton, const QString& pdf) {
  PrintedBooks out;
  SetPrinterListSource([] { return QStringList{QStringLiteral("PDF")}; });
  CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
  CurrentPrinter().setOutputFileName(pdf);
  onModal<TfrmPrintZBSet>(window, [&](TfrmPrintZBSet* w) {
    out.source = BookPrintSource;
    out.dbName = BookPrintDbName;
    out.unitName = BookPrintUnitName;
    out.year = w->edtY->text();
    out.firstMonth = w->edtM1->text();
    out.lastMonth = w->edtM2->text();
    out.codes = BookPrintCodes;
    out.names = BookPrintNames;
    out.attrs = BookPrintAttrs;
    out.itemIds = BookPrintItemIds;
    out.itemNames = BookPrintItemNames;
    out.itemFlags = BookPrintItemFlags;
    out.itemUnits = BookPrintItemUnits;
    if (w->chkPause->isChecked())
      QTest::mouseClick(w->chkPause, Qt::LeftButton, {}, QPoint(8, w->chkPause->height() / 2));
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    // The print asks where the PDF goes.
    if (auto* r = dynamic_cast<ScriptedResponder*>(CurrentMessageResponder())) r->answerPath(pdf);
    if (frmPreviewZB_top) QTest::mouseClick(frmPreviewZB_top->btnPrn_Kms, Qt::LeftButton);
    QTest::mouseClick(w->btnClose, Qt::LeftButton);
  });
  QTest::mouseClick(printButton, Qt::LeftButton);
  QCoreApplication::processEvents();
  out.pages = PdfPages(pdf);
  SetPrinterListSource(nullptr);
  return out;
}
