#include "platform/sheets/widgets/WorkbookViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/sheets/Formula.h"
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
  // an editor offers room to write beyond what is there
  const int rows = std::min(kMaxRows, std::max({used.isValid() ? used.bottom + 30 : 30,
                                                m_cursor ? m_row + 30 : 0, m_cursor ? 100 : 0}));
  const int cols = std::min(kMaxColumns, std::max({used.isValid() ? used.right + 8 : 8,
                                                   m_cursor ? m_column + 8 : 0, m_cursor ? 26 : 0}));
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

void SheetView::refresh() {
  layoutSheet();
  viewport()->update();
}

void SheetView::setCursorShown(bool on) {
  m_cursor = on;
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  refresh();
}

void SheetView::setCurrentCell(int row, int column) {
  row = std::clamp(row, 1, kMaxRows);
  column = std::clamp(column, 1, kMaxColumns);
  // a merged range is one cell: its corner holds the content
  const CellRange merged = m_sheet->mergedRangeAt(row, column);
  if (merged.isValid()) {
    row = merged.top;
    column = merged.left;
  }
  const bool moved = row != m_row || column != m_column;
  m_row = row;
  m_column = column;
  if (m_row + 5 > rowCount() || m_column + 3 > columnCount()) layoutSheet();
  ensureVisible(m_row, m_column);
  viewport()->update();
  if (moved) Q_EMIT currentCellChanged(m_row, m_column);
}

QRect SheetView::cellRect(int row, int column) const {
  CellRange area(row, column);
  const CellRange merged = m_sheet->mergedRangeAt(row, column);
  if (merged.isValid()) area = merged;
  if (area.bottom > rowCount() || area.right > columnCount()) return {};
  const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
  return QRectF(QPointF(m_colX[size_t(area.left - 1)] - dx + kRowHeaderWidth,
                        m_rowY[size_t(area.top - 1)] - dy + kColumnHeaderHeight),
                QPointF(m_colX[size_t(area.right)] - dx + kRowHeaderWidth,
                        m_rowY[size_t(area.bottom)] - dy + kColumnHeaderHeight))
      .toAlignedRect();
}

void SheetView::ensureVisible(int row, int column) {
  const QSize vp = viewport()->size();
  const double x0 = m_colX[size_t(column - 1)], x1 = m_colX[size_t(column)];
  const double y0 = m_rowY[size_t(row - 1)], y1 = m_rowY[size_t(row)];
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  if (x0 < h->value())
    h->setValue(int(x0));
  else if (x1 + kRowHeaderWidth > h->value() + vp.width())
    h->setValue(int(x1) + kRowHeaderWidth - vp.width());
  if (y0 < v->value())
    v->setValue(int(y0));
  else if (y1 + kColumnHeaderHeight > v->value() + vp.height())
    v->setValue(int(y1) + kColumnHeaderHeight - vp.height());
}

bool SheetView::cellAt(const QPoint& pos, int& row, int& column) const {
  const double x = pos.x() + horizontalScrollBar()->value() - kRowHeaderWidth;
  const double y = pos.y() + verticalScrollBar()->value() - kColumnHeaderHeight;
  if (pos.x() < kRowHeaderWidth || pos.y() < kColumnHeaderHeight || x >= m_colX.back() || y >= m_rowY.back())
    return false;
  column = int(std::upper_bound(m_colX.begin(), m_colX.end(), x) - m_colX.begin());
  row = int(std::upper_bound(m_rowY.begin(), m_rowY.end(), y) - m_rowY.begin());
  return row >= 1 && column >= 1;
}

void SheetView::mousePressEvent(QMouseEvent* event) {
  int row = 0, column = 0;
  if (m_cursor && event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), row, column)) {
    setFocus(Qt::MouseFocusReason);
    setCurrentCell(row, column);
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event) {
  int row = 0, column = 0;
  if (m_cursor && event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), row, column)) {
    setCurrentCell(row, column);
    Q_EMIT editRequested(QString());
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void SheetView::keyPressEvent(QKeyEvent* event) {
  if (!m_cursor) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const int page = std::max(1, viewport()->height() / 20);
  switch (event->key()) {
    case Qt::Key_Up:
      setCurrentCell(m_row - 1, m_column);
      return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // past the end of a merged range, not into it
      const CellRange merged = m_sheet->mergedRangeAt(m_row, m_column);
      setCurrentCell((merged.isValid() ? merged.bottom : m_row) + 1, m_column);
      return;
    }
    case Qt::Key_Left:
      setCurrentCell(m_row, m_column - 1);
      return;
    case Qt::Key_Right: {
      const CellRange merged = m_sheet->mergedRangeAt(m_row, m_column);
      setCurrentCell(m_row, (merged.isValid() ? merged.right : m_column) + 1);
      return;
    }
    case Qt::Key_Home:
      setCurrentCell(m_row, 1);
      return;
    case Qt::Key_PageUp:
      setCurrentCell(m_row - page, m_column);
      return;
    case Qt::Key_PageDown:
      setCurrentCell(m_row + page, m_column);
      return;
    case Qt::Key_F2:
      Q_EMIT editRequested(QString());
      return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      Q_EMIT clearRequested();
      return;
    default:
      break;
  }
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!command && !text.isEmpty() && text.at(0).isPrint()) {
    Q_EMIT editRequested(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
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
    if (m_cursor) {
      const QRect cell = cellRect(m_row, m_column);
      if (!cell.isEmpty()) {
        p.setPen(QPen(QColor(0, 120, 215), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(1, 1, -1, -1));
      }
    }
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

WorkbookViewer::WorkbookViewer(std::shared_ptr<Workbook> book, QWidget* parent, Mode mode)
    : QDialog(parent), m_book(std::move(book)), m_mode(mode) {
  setObjectName(QStringLiteral("WorkbookViewer"));
  const QString file = m_book->fileName();
  setWindowTitle(file.isEmpty() ? QStringLiteral("工作簿") : QFileInfo(file).fileName());
  auto* layout = new QVBoxLayout(this);
  if (m_mode == Mode::Edit) {
    auto* bar = new QHBoxLayout;
    m_cellName = new QLabel(this);
    m_cellName->setObjectName(QStringLiteral("lblCell"));
    m_cellName->setMinimumWidth(60);
    m_cellText = new QLineEdit(this);
    m_cellText->setObjectName(QStringLiteral("edtCell"));
    m_cellText->installEventFilter(this);
    bar->addWidget(m_cellName);
    bar->addWidget(m_cellText, 1);
    layout->addLayout(bar);
  }
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("tabSheets"));
  m_tabs->setTabPosition(QTabWidget::South);
  for (int i = 0; i < m_book->sheetCount(); ++i) {
    const Worksheet* ws = m_book->sheet(i);
    auto* view = new SheetView(ws, m_tabs);
    m_tabs->addTab(view, ws->name());
    if (m_mode != Mode::Edit) continue;
    view->setCursorShown(true);
    connect(view, &SheetView::currentCellChanged, this, &WorkbookViewer::showCell);
    connect(view, &SheetView::editRequested, this, [this](const QString& typed) {
      if (!typed.isEmpty()) {
        m_cellText->setText(typed);
        m_cellText->setModified(true);  // typed, though not into the bar itself
      }
      m_cellText->setFocus(Qt::OtherFocusReason);
      m_cellText->deselect();
      m_cellText->end(false);
    });
    connect(view, &SheetView::clearRequested, this, [this, view, i] {
      Worksheet* sheet = m_book->sheet(i);
      const int row = view->currentRow(), column = view->currentColumn();
      if (!sheet->hasValues() && sheet->valueText(row, column).isEmpty()) return;
      if (!sheet->clearContents(CellRange(row, column)))
        Q_EMIT editRefused(columnName(column) + QString::number(row));
      view->refresh();
      showCell();
    });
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
  if (m_mode == Mode::Edit) {
    auto* btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnSave);
    auto save = [this] {
      // what stands in the bar goes in first, as leaving the cell would
      if (!commitEdit()) return;
      Q_EMIT saveRequested();
    };
    connect(btnSave, &QPushButton::clicked, this, save);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, save);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
      commitEdit();  // into the sheet it was typed for
      showCell();
    });
  }
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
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
  if (m_mode == Mode::Edit) {
    showCell();
    if (SheetView* view = currentView()) view->setFocus(Qt::OtherFocusReason);
  }
}

WorkbookViewer::~WorkbookViewer() = default;

SheetView* WorkbookViewer::currentView() const { return qobject_cast<SheetView*>(m_tabs->currentWidget()); }

void WorkbookViewer::showCell() {
  SheetView* view = currentView();
  if (m_mode != Mode::Edit || !view) return;
  m_shownTab = m_tabs->currentIndex();
  const Worksheet* sheet = view->sheet();
  const int row = view->currentRow(), column = view->currentColumn();
  m_cellName->setText(columnName(column) + QString::number(row));
  m_cellText->setText(sheet->hasFormula(row, column) ? sheet->formula(row, column)
                                                     : sheet->valueText(row, column));
  m_cellText->setModified(false);
}

bool WorkbookViewer::commitEdit() {
  auto* view = qobject_cast<SheetView*>(m_tabs->widget(m_shownTab));
  if (m_mode != Mode::Edit || !view || !m_cellText->isModified()) return true;
  Worksheet* sheet = m_book->sheet(m_shownTab);
  const int row = view->currentRow(), column = view->currentColumn();
  const QString text = m_cellText->text();
  // a formula the engine cannot read would make a file spreadsheet programs call damaged
  const bool formula = text.startsWith(u'=') && text.size() > 1;
  const bool ok = formula ? Formula::parse(text.mid(1))->isValid() && sheet->setFormula(row, column, text)
                          : sheet->setText(row, column, text);
  if (!ok) {
    Q_EMIT editRefused(columnName(column) + QString::number(row));
    return false;
  }
  m_cellText->setModified(false);
  view->refresh();
  return true;
}

bool WorkbookViewer::eventFilter(QObject* watched, QEvent* event) {
  // leaving the bar (a click on another cell or a button) writes what it holds
  if (watched == m_cellText && event->type() == QEvent::FocusOut) commitEdit();
  if (watched == m_cellText && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    SheetView* view = currentView();
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
        if (!commitEdit()) return true;
        if (view) {
          view->setFocus(Qt::OtherFocusReason);
          if (key->key() == Qt::Key_Tab)
            view->setCurrentCell(view->currentRow(), view->currentColumn() + 1);
          else
            view->setCurrentCell(view->currentRow() + 1, view->currentColumn());
          showCell();
        }
        return true;
      case Qt::Key_Escape:
        showCell();  // what was typed is dropped
        if (view) view->setFocus(Qt::OtherFocusReason);
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Closing by the button, the title bar or Esc all come here.
void WorkbookViewer::reject() {
  if (m_mode == Mode::Edit && !commitEdit()) return;
  if (m_closeGuard && !m_closeGuard()) return;
  QDialog::reject();
}

void WorkbookViewer::preview() { previewWorkbook(*m_book, m_tabs->currentIndex(), this); }

void WorkbookViewer::print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("打印"));
  if (dialog.exec() == QDialog::Accepted) printWorkbook(*m_book, printer, m_tabs->currentIndex());
}

}  // namespace sheets
