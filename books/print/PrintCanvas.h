#pragma once
// Where the voucher and book print engines draw: the printer, a PDF file, the
// preview surface, or a recording in the tests. Both engines lay pages out in
// character cells of the width of "汉" and ask the canvas for that width; all
// positions are whole pixels of the target, a text's y is its top.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;

// Alignment of a text in its box.
enum PrintAlign { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

class PrintCanvas {
 public:
  enum class Pen { Solid, Guide };  // Guide: the preview's green cut line

  virtual ~PrintCanvas() = default;

  // The page in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // A margin in millimetres as pixels of the target.
  virtual int mmToPixels(double mm, bool vertical) const = 0;
  // True on the printer and in a PDF file.
  virtual bool isPrinter() const = 0;

  virtual void setFontName(const QString& name) = 0;
  virtual int textWidth(const QString& text, int size) = 0;
  // The height of a line of text at the size.
  virtual int textHeight(int size) = 0;
  virtual void drawText(int x, int y, const QString& text, int size) = 0;
  virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void setPen(Pen pen, int width) = 0;
  virtual void fillWhite(const QRect& rect) = 0;

  // A page begins and ends: on the printer one print job per page. False
  // when the target cannot take the page.
  virtual bool beginPage() { return true; }
  virtual void endPage() {}
};

// A canvas over a painter's device: the preview surface, or a page the
// caller opened.
class PainterCanvas : public PrintCanvas {
 public:
  // dpi: pixels per inch of the device, for the margins.
  PainterCanvas(QPaintDevice* device, int width, int height, int dpi);
  ~PainterCanvas() override;

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  int mmToPixels(double mm, bool vertical) const override;
  bool isPrinter() const override { return false; }
  void setFontName(const QString& name) override;
  int textWidth(const QString& text, int size) override;
  int textHeight(int size) override;
  void drawText(int x, int y, const QString& text, int size) override;
  void drawLine(int x1, int y1, int x2, int y2) override;
  void setPen(Pen pen, int width) override;
  void fillWhite(const QRect& rect) override;

 protected:
  PainterCanvas() = default;
  std::unique_ptr<QPainter> m_painter;
  QPaintDevice* m_device = nullptr;
  int m_width = 0, m_height = 0, m_dpi = 96;
  QString m_fontName;
};

// The process printer (MyPrintUtils.h) for one run of pages: on a printer each
// page is its own print job; a PDF file holds every page of the run. The PDF
// is written beside its file under a temporary name and takes the file's
// place only when the run ends whole; a run that printed nothing or failed
// leaves the file as it was and nothing else (a failure is told).
class PrinterCanvas : public PainterCanvas {
 public:
  PrinterCanvas();
  ~PrinterCanvas() override;

  int mmToPixels(double mm, bool vertical) const override;
  bool isPrinter() const override { return true; }
  bool beginPage() override;
  void endPage() override;

 private:
  void finishFile(bool written);

  bool m_oneFile = false;
  bool m_open = false;
  bool m_failed = false;       // a PDF page could not be begun
  bool m_cannotWrite = false;  // no temporary file beside the PDF's
  QString m_target, m_temporary;
  int m_lock = -1;  // holds the temporary against a leftover sweep
};

// Holds the printer canvas of a run: the outermost holder makes it, a run
// inside another (one book inside all books) draws on the same one.
class PrinterRun {
 public:
  PrinterRun();
  ~PrinterRun();
  PrinterRun(const PrinterRun&) = delete;
  PrinterRun& operator=(const PrinterRun&) = delete;
  PrintCanvas& canvas();

 private:
  bool m_owner = false;
};

// How a text fits a box: the size used and, for a left-aligned text too wide
// even at the small size, the characters of its first line (0: one line).
struct FittedText {
  int size = 0;
  int splitAt = 0;
};
// The small size: two below, three below above 11.
int SmallFontSize(int size);
// widthAt(text, size): the text's width in pixels at a font size.
FittedText FitText(const QString& text, int width, int size, PrintAlign align,
                   const std::function<int(const QString&, int)>& widthAt);
// Draws text fitted into a box of width at (x, y): the reduced size when it
// does not fit, and a left-aligned text too long even then on two lines.
void DrawFittedText(PrintCanvas& canvas, int width, int x, int y, int size, const QString& text,
                    PrintAlign align);

// Draws a page's title centred over the box from x, width wide, with its
// top at y, and keeps the whole of it on the page: the box is cut to the
// page's width, the top is not above the page, and the size goes down from
// size until the title fits the box's width and is no taller than height.
void DrawPageTitle(PrintCanvas& canvas, int x, int width, int y, int size, int height, const QString& text);

// The pause between printed sheets; returns when the user confirmed.
void PauseBetweenSheets();
