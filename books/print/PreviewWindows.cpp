#include "books/print/PreviewWindows.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "books/print/MyPrintUtils.h"
#include "books/print/PrintCanvas.h"
#include "foundation/widgets/MyScreenFit.h"

PreviewSurface::PreviewSurface(QWidget* parent, const char* name) : QWidget(parent, Qt::Window) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(ScrollBox1);
  resize(1000, 700);
}

int PreviewSurface::SurfaceDpi() const { return logicalDpiY() > 0 ? logicalDpiY() : 96; }

void PreviewSurface::CreateSurface(const QString& fontName, int baseSize) {
  QFont font(fontName);
  font.setPointSize(std::max(baseSize, 1));
  // The page of the printer, or of the PDF file that stands for it.
  QPrinter& printer = CurrentPrinter();
  const QFontMetrics pm(font, &printer);
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  const int a = page.width() / std::max(pm.horizontalAdvance(QStringLiteral("汉")), 1);
  const int b = page.height() / std::max(pm.height(), 1);
  m_surface = QImage(1, 1, QImage::Format_RGB32);
  const int dpm = int(SurfaceDpi() / 0.0254);
  m_surface.setDotsPerMeterX(dpm);
  m_surface.setDotsPerMeterY(dpm);
  const QFontMetrics sm(font, &m_surface);
  const int w = std::clamp((a + 1) * sm.horizontalAdvance(QStringLiteral("汉")), 100, 8000);
  const int h = std::clamp((b + 1) * sm.height(), 100, 12000);
  m_surface = QImage(w, h, QImage::Format_RGB32);
  m_surface.setDotsPerMeterX(dpm);
  m_surface.setDotsPerMeterY(dpm);
  m_surface.fill(Qt::white);
  Image1->setFixedSize(w, h);
  Image1->setPixmap(QPixmap::fromImage(m_surface));
}

void PreviewSurface::DrawSurface(const std::function<void(PrintCanvas&)>& draw) {
  m_surface.fill(Qt::white);
  {
    PainterCanvas canvas(&m_surface, m_surface.width(), m_surface.height(), SurfaceDpi());
    draw(canvas);
  }
  Image1->setPixmap(QPixmap::fromImage(m_surface));
}

void PreviewSurface::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewSurface::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  EndPreview();
}

PreviewToolbar::PreviewToolbar(QWidget* parent, const char* name)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QStringLiteral("打印预览"));
}

void PreviewToolbar::PlaceOnScreen() {
  adjustSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->availableGeometry();
  move(s.x() + s.width() - frameGeometry().width(), s.y() + s.height() / 3);
}

void PreviewToolbar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewToolbar::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  EndPreview();
}
