#include "platform/sheets/widgets/WorkbookViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/sheets/Workbook.h"
#include "platform/sheets/widgets/SheetPrinter.h"

namespace sheets {

namespace {
constexpr int kRowHeaderWidth = 46;
constexpr int kColumnHeaderHeight = 22;
}  // namespace

SheetView::SheetView(const Worksheet* sheet, QWidget* parent) : QAbstractScrollArea(parent), m_sheet(sheet) {
  setObjectName(QStringLiteral("sheetView"));
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  layoutSheet();
}

void SheetView::layoutSheet() {
  m_k = logicalDpiY() / 72.0;
  const CellRange used = m_sheet->printRange();
  const int rows = (used.isValid() ? used.bottom : 0) + 30;
  const int cols = (used.isValid() ? used.right : 0) + 8;
  m_colX.assign(size_t(cols) + 1, 0);
  m_rowY.assign(size_t(rows) + 1, 0);
  for (int c = 1; c <= cols; ++c) m_colX[size_t(c)] = m_colX[size_t(c - 1)] + columnPoints(*m_sheet, c) * m_k;
  for (int r = 1; r <= rows; ++r) m_rowY[size_t(r)] = m_rowY[size_t(r - 1)] + rowPoints(*m_sheet, r) * m_k;
  updateScrollBars();
}

void SheetView::updateScrollBars() {
  const QSize vp = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, int(m_colX.back()) + kRowHeaderWidth - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, int(m_rowY.back()) + kColumnHeaderHeight - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  verticalScrollBar()->setSingleStep(20);
}

void SheetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void SheetView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
  const QSize vp = viewport()->size();
  // visible rows and columns
  QList<int> rows, cols;
  for (size_t c = 1; c < m_colX.size(); ++c) {
    const double x0 = m_colX[c - 1] - dx + kRowHeaderWidth, x1 = m_colX[c] - dx + kRowHeaderWidth;
    if (x1 <= kRowHeaderWidth || x1 == x0) continue;
    if (x0 >= vp.width()) break;
    cols << int(c);
  }
  for (size_t r = 1; r < m_rowY.size(); ++r) {
    const double y0 = m_rowY[r - 1] - dy + kColumnHeaderHeight, y1 = m_rowY[r] - dy + kColumnHeaderHeight;
    if (y1 <= kColumnHeaderHeight || y1 == y0) continue;
    if (y0 >= vp.height()) break;
    rows << int(r);
  }
  if (!rows.isEmpty() && !cols.isEmpty()) {
    p.save();
    p.setClipRect(QRect(kRowHeaderWidth, kColumnHeaderHeight, vp.width(), vp.height()));
    const QPointF origin(m_colX[size_t(cols.first() - 1)] - dx + kRowHeaderWidth,
                         m_rowY[size_t(rows.first() - 1)] - dy + kColumnHeaderHeight);
    paintCells(p, viewport(), *m_sheet, rows, cols, origin, m_k, true);
    p.restore();
  }
  // headers
  const QColor headerFill(240, 240, 240), headerLine(200, 200, 200);
  p.fillRect(QRect(0, 0, vp.width(), kColumnHeaderHeight), headerFill);
  p.fillRect(QRect(0, 0, kRowHeaderWidth, vp.height()), headerFill);
  p.setPen(headerLine);
  p.drawLine(0, kColumnHeaderHeight - 1, vp.width(), kColumnHeaderHeight - 1);
  p.drawLine(kRowHeaderWidth - 1, 0, kRowHeaderWidth - 1, vp.height());
  QFont f = font();
  f.setPointSizeF(9);
  p.setFont(f);
  for (int c : cols) {
    const QRectF r(QPointF(m_colX[size_t(c - 1)] - dx + kRowHeaderWidth, 0),
                   QPointF(m_colX[size_t(c)] - dx + kRowHeaderWidth, kColumnHeaderHeight));
    if (r.right() <= kRowHeaderWidth) continue;
    p.setPen(headerLine);
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, columnName(c));
  }
  for (int rr : rows) {
    const QRectF r(QPointF(0, m_rowY[size_t(rr - 1)] - dy + kColumnHeaderHeight),
                   QPointF(kRowHeaderWidth, m_rowY[size_t(rr)] - dy + kColumnHeaderHeight));
    if (r.bottom() <= kColumnHeaderHeight) continue;
    p.setPen(headerLine);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, QString::number(rr));
  }
  p.fillRect(QRect(0, 0, kRowHeaderWidth - 1, kColumnHeaderHeight - 1), headerFill);
}

// ---------------------------------------------------------------- viewer

WorkbookViewer::WorkbookViewer(std::shared_ptr<Workbook> book, QWidget* parent)
    : QDialog(parent), m_book(std::move(book)) {
  setObjectName(QStringLiteral("WorkbookViewer"));
  const QString file = m_book->fileName();
  setWindowTitle(file.isEmpty() ? QStringLiteral("工作簿") : QFileInfo(file).fileName());
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("tabSheets"));
  m_tabs->setTabPosition(QTabWidget::South);
  for (int i = 0; i < m_book->sheetCount(); ++i) {
    const Worksheet* ws = m_book->sheet(i);
    m_tabs->addTab(new SheetView(ws, m_tabs), ws->name());
  }
  m_tabs->setCurrentIndex(m_book->activeSheetIndex());
  layout->addWidget(m_tabs, 1);
  auto* buttons = new QHBoxLayout;
  auto* btnPreview = new QPushButton(QStringLiteral("打印预览"), this);
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  auto* btnPrint = new QPushButton(QStringLiteral("打印…"), this);
  btnPrint->setObjectName(QStringLiteral("btnPrint"));
  auto* btnOpen = new QPushButton(QStringLiteral("用电子表格程序打开"), this);
  btnOpen->setObjectName(QStringLiteral("btnOpenInProgram"));
  btnOpen->setEnabled(!file.isEmpty());  // the desktop program needs the file
  auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnPreview);
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnOpen);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnPreview, &QPushButton::clicked, this, &WorkbookViewer::preview);
  connect(btnPrint, &QPushButton::clicked, this, &WorkbookViewer::print);
  connect(btnOpen, &QPushButton::clicked, this, &WorkbookViewer::openInProgramRequested);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  resize(900, 600);
}

WorkbookViewer::~WorkbookViewer() = default;

void WorkbookViewer::preview() { previewWorkbook(*m_book, m_tabs->currentIndex(), this); }

void WorkbookViewer::print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("打印"));
  if (dialog.exec() == QDialog::Accepted) printWorkbook(*m_book, printer, m_tabs->currentIndex());
}

}  // namespace sheets
