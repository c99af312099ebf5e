#include "books/print/PrintCanvas.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include "books/print/MyPrintUtils.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyStrUtils.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/FileFaults.h"

namespace {

QFont fontOf(const QString& name, int size) {
  QFont f(name);
  f.setPointSize(std::max(size, 1));
  return f;
}

PrinterCanvas*& activeRun() {
  static PrinterCanvas* run = nullptr;
  return run;
}

}  // namespace

PainterCanvas::PainterCanvas(QPaintDevice* device, int width, int height, int dpi)
    : m_painter(std::make_unique<QPainter>(device)),
      m_device(device),
      m_width(width),
      m_height(height),
      m_dpi(dpi > 0 ? dpi : 96) {}

PainterCanvas::~PainterCanvas() {
  if (m_painter && m_painter->isActive()) m_painter->end();
}

int PainterCanvas::mmToPixels(double mm, bool) const { return int(mm * m_dpi / 25.4); }

void PainterCanvas::setFontName(const QString& name) { m_fontName = name; }

int PainterCanvas::textWidth(const QString& text, int size) {
  return QFontMetrics(fontOf(m_fontName, size), m_device).horizontalAdvance(text);
}

int PainterCanvas::textHeight(int size) { return QFontMetrics(fontOf(m_fontName, size), m_device).height(); }

void PainterCanvas::drawText(int x, int y, const QString& text, int size) {
  if (!m_painter->isActive()) return;
  const QFont f = fontOf(m_fontName, size);
  m_painter->setFont(f);
  m_painter->drawText(x, y + QFontMetrics(f, m_device).ascent(), text);
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2) {
  if (m_painter->isActive()) m_painter->drawLine(x1, y1, x2, y2);
}

void PainterCanvas::setPen(Pen pen, int width) {
  if (!m_painter->isActive()) return;
  if (pen == Pen::Guide)
    m_painter->setPen(QPen(Qt::green, width, Qt::DashDotLine));
  else
    m_painter->setPen(QPen(Qt::black, width, Qt::SolidLine));
}

void PainterCanvas::fillWhite(const QRect& rect) {
  if (m_painter->isActive()) m_painter->fillRect(rect, Qt::white);
}

PrinterCanvas::PrinterCanvas() {
  QPrinter& printer = CurrentPrinter();
  m_device = &printer;
  m_painter = std::make_unique<QPainter>();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  m_width = page.width();
  m_height = page.height();
  m_dpi = PrinterDpi(false);
  m_oneFile = printer.outputFormat() == QPrinter::PdfFormat;
  if (m_oneFile && !printer.outputFileName().isEmpty()) {
    m_target = printer.outputFileName();
    m_temporary = atomicfile::temporaryPath(m_target);
    if (!os::filefaults::newFilesDenied(QFileInfo(m_temporary).absolutePath()))
      m_lock =
          ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_lock < 0) {
      m_cannotWrite = true;
      m_temporary.clear();
      return;
    }
    ::flock(m_lock, LOCK_EX | LOCK_NB);
    printer.setOutputFileName(m_temporary);
  }
}

PrinterCanvas::~PrinterCanvas() {
  bool written = !m_failed;
  if (m_open) written = m_painter->end() && written;
  finishFile(written);
}

void PrinterCanvas::finishFile(bool written) {
  QString error;
  if (!m_temporary.isEmpty()) {
    CurrentPrinter().setOutputFileName(m_target);
    // A run that drew no page has nothing to put in the file's place.
    if (m_open && written)
      written = atomicfile::replace(m_temporary, m_target, &error);
    else
      QFile::remove(m_temporary);
    ::close(m_lock);
  }
  if (m_failed || (m_open && !written))
    ShowMessage(QStringLiteral("打印到文件失败：\n") + QDir::toNativeSeparators(m_target) +
                (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
}

int PrinterCanvas::mmToPixels(double mm, bool vertical) const { return MmToPixels(vertical, mm); }

bool PrinterCanvas::beginPage() {
  QPrinter& printer = CurrentPrinter();
  if (m_failed) return false;
  if (m_oneFile && m_open) {
    m_failed = !printer.newPage();
    return !m_failed;
  }
  if (m_cannotWrite || !m_painter->begin(&printer)) {
    m_failed = m_oneFile;
    return false;
  }
  m_open = true;
  return true;
}

void PrinterCanvas::endPage() {
  // A file ends with the run; a printer takes each page as a job of its own.
  if (m_oneFile || !m_open) return;
  m_painter->end();
  m_open = false;
}

PrinterRun::PrinterRun() {
  if (activeRun()) return;
  activeRun() = new PrinterCanvas;
  m_owner = true;
}

PrinterRun::~PrinterRun() {
  if (!m_owner) return;
  delete activeRun();
  activeRun() = nullptr;
}

PrintCanvas& PrinterRun::canvas() { return *activeRun(); }

int SmallFontSize(int size) { return size > 11 ? size - 3 : size - 2; }

FittedText FitText(const QString& text, int width, int size, PrintAlign align,
                   const std::function<int(const QString&, int)>& widthAt) {
  FittedText f;
  f.size = size;
  const QString head = Left(text, 500);
  if (widthAt(head, size) <= width) return f;
  f.size = SmallFontSize(size);
  if (align != AlignLeft || widthAt(head, f.size) <= width) return f;
  for (int i = 1; i <= head.size(); ++i) {
    const int w = widthAt(head.left(i), f.size);
    if (w == width) {
      f.splitAt = i;
      break;
    }
    if (w > width) {
      f.splitAt = i - 1;
      break;
    }
  }
  return f;
}

void DrawFittedText(PrintCanvas& canvas, int width, int x, int y, int size, const QString& text,
                    PrintAlign align) {
  if (text.isEmpty()) return;
  auto widthAt = [&canvas](const QString& t, int s) { return canvas.textWidth(t, s); };
  const FittedText fit = FitText(text, width, size, align, widthAt);
  if (fit.splitAt > 0) {
    const int w = canvas.textWidth(QStringLiteral("汉"), size);
    const int ws = canvas.textWidth(QStringLiteral("汉"), fit.size);
    canvas.drawText(x, y + w / 2 - ws - 2, text.left(fit.splitAt), fit.size);
    canvas.drawText(x, y + w / 2 + 2, text.mid(fit.splitAt), fit.size);
    return;
  }
  const int tw = canvas.textWidth(text, fit.size);
  int tx = x;
  if (align == AlignRight) tx = x + width - tw;
  if (align == AlignCentre) tx = x + int(width / 2.0 - tw / 2.0);
  canvas.drawText(tx, y, text, fit.size);
}

void DrawPageTitle(PrintCanvas& canvas, int x, int width, int y, int size, int height, const QString& text) {
  if (text.isEmpty()) return;
  int left = std::max(x, 0);
  int right = std::min(x + width, canvas.width());
  if (right <= left) {
    left = 0;
    right = canvas.width();
  }
  const int room = right - left;
  int s = size;
  while (s > 1 && (canvas.textWidth(text, s) > room || canvas.textHeight(s) > height)) --s;
  canvas.drawText(left + (room - canvas.textWidth(text, s)) / 2, std::max(y, 0), text, s);
}

void PauseBetweenSheets() {
  ShowMessage(QStringLiteral(
      "页间暂停！\r\r点击 [OK] 继续打印\r\r（若不需该提示，可在设置界面不勾选 [每次打印完一张纸后暂停]）"));
}
