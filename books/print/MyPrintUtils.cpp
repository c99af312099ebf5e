#include "books/print/MyPrintUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"

namespace {

PrinterListSource& listSource() {
  static PrinterListSource source;
  return source;
}

struct PaperEntry {
  const char16_t* name;
  int code;
  QPageSize::PageSizeId id;
};

const PaperEntry kPapers[] = {
    {u"A3", 8, QPageSize::A3},  {u"A4", 9, QPageSize::A4},  {u"A5", 11, QPageSize::A5},
    {u"B4", 12, QPageSize::B4}, {u"B5", 13, QPageSize::B5},
};
constexpr int kCustomCode = 256;
const QString kCustomName = QStringLiteral("自定义");

}  // namespace

QPrinter& CurrentPrinter() {
  static std::unique_ptr<QPrinter> printer;
  if (!printer) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Drawing starts at the printable area, as on the printer's own canvas:
    // no margins beyond what the printer cannot reach.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  }
  return *printer;
}

void SetPrinterListSource(PrinterListSource source) { listSource() = std::move(source); }

QStringList InstalledPrinters() {
  if (listSource()) return listSource()();
  return QPrinterInfo::availablePrinterNames();
}

bool PrinterInstalled(bool ShowMessage) {
  if (!InstalledPrinters().isEmpty()) return true;
  if (ShowMessage) ::ShowMessage(QStringLiteral("您的系统未安装打印机！"));
  return false;
}

bool ReadyToPrint() {
  QPrinter& printer = CurrentPrinter();
  if (printer.outputFormat() == QPrinter::NativeFormat && PrinterInstalled(false)) return true;
  // Every print to a file asks where, so an earlier PDF is never written
  // over unnoticed; the last file is offered.
  const QString last = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  const QString start =
      !last.isEmpty() ? last
                      : (OtherDir.isEmpty() ? QDir::homePath() : OtherDir) + QStringLiteral("/打印.pdf");
  QString file = ChooseSaveFile(QStringLiteral("打印到文件(PDF)"), start, QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return false;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
  if (QFileInfo::exists(file) &&
      !AskYesNo(QStringLiteral("文件已经存在：\n") + QDir::toNativeSeparators(file) +
                QStringLiteral("\n\n要替换它吗？")))
    return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  return true;
}

int PaperCodeOfName(const QString& PaperName) {
  for (const PaperEntry& p : kPapers)
    if (PaperName == QString::fromUtf16(p.name)) return p.code;
  if (PaperName == kCustomName) return kCustomCode;
  return -1;
}

QString PaperNameOfCode(int PaperCode) {
  for (const PaperEntry& p : kPapers)
    if (PaperCode == p.code) return QString::fromUtf16(p.name);
  if (PaperCode == kCustomCode) return kCustomName;
  return QStringLiteral("其他");
}

int CurrentPaperCode() {
  const QPageSize size = CurrentPrinter().pageLayout().pageSize();
  for (const PaperEntry& p : kPapers)
    if (size.id() == p.id) return p.code;
  if (size.id() == QPageSize::Custom) return kCustomCode;
  if (size.id() == QPageSize::Letter) return 1;
  return 0;
}

QString GetPaperName() { return PaperNameOfCode(CurrentPaperCode()); }

int PrinterOrientation() {
  return CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape ? 0 : 1;
}

bool SetPaper(const QString& PaperName, int Orientation, short CustomLength, short CustomWidth) {
  QPrinter& printer = CurrentPrinter();
  const int code = PaperCodeOfName(PaperName);
  if (code == kCustomCode) {
    // Tenths of a millimetre; a size of nothing is no paper.
    const double w = std::max<int>(CustomWidth, 1) / 10.0;
    const double l = std::max<int>(CustomLength, 1) / 10.0;
    printer.setPageSize(QPageSize(QSizeF(w, l), QPageSize::Millimeter, kCustomName, QPageSize::ExactMatch));
  } else {
    for (const PaperEntry& p : kPapers)
      if (p.code == code) printer.setPageSize(QPageSize(p.id));
  }
  if (Orientation == 0) printer.setPageOrientation(QPageLayout::Landscape);
  if (Orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
  return true;
}

int PrinterDpi(bool Vertical) {
  QPrinter& printer = CurrentPrinter();
  const int dpi = Vertical ? printer.logicalDpiY() : printer.logicalDpiX();
  return dpi > 0 ? dpi : printer.resolution();
}

double PixelsToMm(int Pixels, bool Vertical) { return Pixels * 25.4 / PrinterDpi(Vertical); }

int MmToPixels(bool Vertical, double Millimetres) {
  return int(std::nearbyint(Millimetres * PrinterDpi(Vertical) / 25.4));
}

double PhysicalPageSize(int Unit, bool Vertical) {
  const QRectF paper = CurrentPrinter().paperRect(QPrinter::DevicePixel);
  const int pixels = int(Vertical ? paper.height() : paper.width());
  if (Unit == 0) return pixels;
  if (Unit == 1) return PixelsToMm(pixels * 10, Vertical);
  return PixelsToMm(pixels, Vertical);
}
