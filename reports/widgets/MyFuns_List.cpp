#include "reports/widgets/MyFuns_List.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/StringGrid.h"
#include "reports/FunsListRows.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRowHeight = 30;
const int kWidths[kColumns] = {40, 450, 250, 380, 40, 800};

// Each cell on one line, trimmed and vertically centred: data cells of
// columns 1 to 5 from the left, the header row and the row numbers centred.
class FunsListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = option->text.trimmed();
    option->features &= ~QStyleOptionViewItem::WrapText;
    const bool centred = index.row() == 0 || index.column() == 0;
    option->displayAlignment = Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft);
  }
};

}  // namespace

TfrmFuns_List::TfrmFuns_List(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmFuns_List"));
  setWindowTitle(QStringLiteral("财务公式一览表"));
  lblTitle = namedLabel(this, "lblTitle", QStringLiteral("财务公式一览表"));
  QFont title(QStringLiteral("楷体_GB2312"));
  title.setPixelSize(24);
  title.setBold(true);
  lblTitle->setFont(title);
  lblSort = namedLabel(this, "lblSort", QStringLiteral("（可点击各列列头排序）"));
  lblSort->setStyleSheet(QStringLiteral("color: red;"));
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setItemDelegate(new FunsListDelegate(StringGrid1));
  StringGrid1->viewport()->installEventFilter(this);
  toXLS = namedButton(this, "toXLS", QStringLiteral("导出到 Excel"));
  toXLS->setAutoDefault(false);
  connect(toXLS, &QPushButton::clicked, this, [this] { toXLSClick(); });

  auto* head = new QHBoxLayout;
  head->addStretch();
  head->addWidget(lblTitle);
  head->addSpacing(12);
  head->addWidget(lblSort);
  head->addStretch();
  head->addWidget(toXLS);
  auto* v = new QVBoxLayout(this);
  v->addLayout(head);
  // The grid follows the window as it is resized.
  v->addWidget(StringGrid1, 1);
  resize(1000, 700);
  setWindowState(Qt::WindowMaximized);
  FormCreate();
}

void TfrmFuns_List::FormCreate() {
  SetupGrid();
  ClearGrid();
  FillFormulaRows();
  FitFormToScreen(this);
}

void TfrmFuns_List::SetupGrid() {
  StringGrid1->setColumnCount(kColumns);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(0);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  StringGrid1->setWordWrap(false);
  const QStringList headers = {QStringLiteral("行号"),     QStringLiteral("公式名称"),
                               QStringLiteral("提取时间"), QStringLiteral("提取内容"),
                               QStringLiteral("常用"),     QStringLiteral("备注")};
  for (int c = 0; c < kColumns; ++c) {
    StringGrid1->setColWidth(c, kWidths[c]);
    StringGrid1->setCell(c, 0, headers[c]);
  }
}

void TfrmFuns_List::ClearGrid() { StringGrid1->clearRows(); }

void TfrmFuns_List::FillFormulaRows() {
  const QList<FunsListRow>& rows = FormulaReferenceRows();
  StringGrid1->hide();
  StringGrid1->setRowCount(int(rows.size()) + 1);
  for (int i = 0; i < rows.size(); ++i) {
    const FunsListRow& r = rows[i];
    const int row = i + 1;
    StringGrid1->setCell(0, row, QString(QStringLiteral("000") + QString::number(row)).right(3));
    StringGrid1->setCell(1, row, r.formula);
    StringGrid1->setCell(2, row, r.period);
    StringGrid1->setCell(3, row, r.content);
    StringGrid1->setCell(4, row, r.common ? QStringLiteral("常用") : QString());
    StringGrid1->setCell(5, row, r.note);
  }
  StringGrid1->show();
}

bool TfrmFuns_List::eventFilter(QObject* watched, QEvent* event) {
  // The right button does not choose a cell: it copies the one chosen.
  if (watched == StringGrid1->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return true;
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    StringGrid1MouseUp(m->button(), m->position().toPoint());
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmFuns_List::StringGrid1MouseUp(Qt::MouseButton button, const QPoint& at) {
  const QModelIndex under = StringGrid1->indexAt(at);
  if (under.isValid() && under.row() == 0) SortGridByColumn(StringGrid1, under.column(), false);
  // The right button copies the current cell: the one last chosen with the
  // left button, wherever the pointer is.
  if (button == Qt::RightButton && StringGrid1->currentRow() >= 0 && StringGrid1->currentColumn() >= 0)
    CopyToClipboard(StringGrid1->cell(StringGrid1->currentColumn(), StringGrid1->currentRow()), true);
}

void TfrmFuns_List::toXLSClick() {
  ExportGridToExcel(StringGrid1, QStringLiteral("财务公式一览表.xlsx"), QStringLiteral("财务公式一览表"), 0,
                    QString(), QString(), QString());
}
