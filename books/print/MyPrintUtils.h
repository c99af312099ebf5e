#pragma once
// The printer the voucher and book printing share: one process-wide QPrinter
// (the selected printer), its paper and orientation, and conversions between
// millimetres and printer pixels. The list of installed printers comes from
// the system unless a test puts its own list in place.
//
// PDF output is always at hand: without an installed printer, or when the
// user chose it in the printer's dialog, the process printer writes a PDF
// file. Its paper and orientation are kept and used either way.

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;

// The selected printer of the process; created on first use.
QPrinter& CurrentPrinter();

// The names of the installed printers. nullptr restores the system's list.
using PrinterListSource = std::function<QStringList()>;
void SetPrinterListSource(PrinterListSource source);
QStringList InstalledPrinters();

// True when at least one printer is installed; otherwise false and, with
// ShowMessage, "您的系统未安装打印机！".
bool PrinterInstalled(bool ShowMessage);

// True when a print can go ahead. It goes to the installed printer, or to a
// PDF file asked for at every print (starting at the last one); an existing
// file is replaced only when the user says so. False when the user cancels
// or keeps the existing file.
bool ReadyToPrint();

// Paper names of the settings windows and their paper codes: "A3" 8, "A4" 9,
// "A5" 11, "B4" 12, "B5" 13, "自定义" 256; "其他" for any other code. -1 for a
// name outside the table.
int PaperCodeOfName(const QString& PaperName);
QString PaperNameOfCode(int PaperCode);

// The current printer's paper code (256 for a custom size).
int CurrentPaperCode();
// The name of the current paper code.
QString GetPaperName();
// 0 landscape, 1 portrait.
int PrinterOrientation();
// Paper by name (a name outside the table keeps the paper; "自定义" takes the
// length and width in tenths of a millimetre), orientation 0 landscape, 1
// portrait, any other value unchanged. Always true: a PDF file takes any
// paper.
bool SetPaper(const QString& PaperName, int Orientation, short CustomLength, short CustomWidth);

int PrinterDpi(bool Vertical);
double PixelsToMm(int Pixels, bool Vertical);
// Rounded to the nearest pixel, halves to even.
int MmToPixels(bool Vertical, double Millimetres);
// The physical page width (Vertical false) or height in device pixels (Unit
// 0), tenths of a millimetre (Unit 1) or millimetres (any other Unit).
double PhysicalPageSize(int Unit, bool Vertical);
