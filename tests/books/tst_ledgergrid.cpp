// The ledger grid's cells are drawn as the style draws them: figures,
// entry texts and titles, shaded total rows, selected and current cells,
// texts too long for their column, each compared pixel for pixel with the
// style's own drawing of the same cell, under the program's style.

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include "books/widgets/LedgerWindow.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/StringGrid.h"

namespace {

// The program's style, counting the cells it was asked to draw.
class CountingStyle : public AppStyle {
 public:
  using AppStyle::AppStyle;
  mutable int cells = 0;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ItemViewItem) ++cells;
    AppStyle::drawControl(element, option, painter, widget);
  }
};

// Reaches the view's protected option set-up through its base class.
struct ViewProbe : QTableView {
  using QTableView::initViewItemOption;
};

QImage drawn(const StringGrid* grid, const LedgerGridDelegate* d, const QModelIndex& index,
             QStyle::State extra, bool styleOnly) {
  QStyleOptionViewItem option;
  void (QTableView::*init)(QStyleOptionViewItem*) const = &ViewProbe::initViewItemOption;
  (grid->*init)(&option);
  option.rect = QRect(4, 3, grid->columnWidth(index.column()), grid->rowHeight(index.row()) - 1);
  option.state |= extra;
  QImage image(option.rect.width() + 8, option.rect.height() + 6, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  if (styleOnly)
    d->QStyledItemDelegate::paint(&painter, option, index);
  else
    d->paint(&painter, option, index);
  painter.end();
  return image;
}

}  // namespace

class TstLedgerGrid : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cellsAsTheStyleDrawsThem_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("itself");  // the delegate draws the cell without the style's item drawing
    const int none = 0, selected = int(QStyle::State_Selected),
              current = int(QStyle::State_Selected | QStyle::State_HasFocus);
    QTest::newRow("figure") << 1 << 7 << QStringLiteral("1234567.5") << 100 << none << true;
    QTest::newRow("negative figure") << 1 << 9 << QStringLiteral("-0.05") << 100 << none << true;
    QTest::newRow("entry text") << 1 << 6 << QStringLiteral("收到货款 abc") << 185 << none << true;
    QTest::newRow("centred") << 1 << 1 << QStringLiteral("2024") << 40 << none << true;
    QTest::newRow("empty") << 1 << 8 << QString() << 100 << none << true;
    QTest::newRow("too long, elided")
        << 1 << 6 << QStringLiteral("一段很长很长的摘要文字一段很长很长的摘要文字") << 60 << none << false;
    QTest::newRow("figure too wide") << 1 << 7 << QStringLiteral("123456789012.34") << 30 << none << false;
    QTest::newRow("title") << 0 << 7 << QStringLiteral("借方") << 100 << none << true;
    QTest::newRow("row number") << 1 << 0 << QStringLiteral("12") << 28 << none << true;
    QTest::newRow("month total") << 2 << 7 << QStringLiteral("300") << 100 << none << true;
    QTest::newRow("month total entry") << 2 << 6 << QStringLiteral("月    计") << 185 << none << true;
    QTest::newRow("selected") << 1 << 7 << QStringLiteral("88") << 100 << selected << true;
    QTest::newRow("current") << 1 << 7 << QStringLiteral("88") << 100 << current << false;
  }
  void cellsAsTheStyleDrawsThem() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, state);
    QFETCH(bool, itself);
    CountingStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    StringGrid grid(3, 10);
    grid.setStyle(&style);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.verticalHeader()->setDefaultSectionSize(35);
    auto* d = new LedgerGridDelegate(&grid);
    d->setFigureColumns(7, 9, 2, 12);
    grid.setItemDelegate(d);
    grid.setCell(6, 2, QStringLiteral("月    计"));
    grid.setCell(col, row, text);
    grid.setColWidth(col, width);
    grid.resize(900, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QModelIndex index = grid.model()->index(row, col);
    style.cells = 0;
    const QImage own = drawn(&grid, d, index, QStyle::State(state), false);
    QCOMPARE(style.cells == 0, itself);
    const QImage common = drawn(&grid, d, index, QStyle::State(state), true);
    QCOMPARE(own, common);
    // The cell shows something: the comparison is not between two blanks.
    if (!text.isEmpty()) {
      QImage blank(own.size(), own.format());
      blank.fill(Qt::white);
      QVERIFY(own != blank);
    }
  }
};

QTEST_MAIN(TstLedgerGrid)
#include "tst_ledgergrid.moc"
