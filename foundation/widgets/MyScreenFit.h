#pragma once
// Screen fitting. Windows are designed for 1024 x 768; with [Screen]
// Fit2Screen on they are enlarged for bigger screens. Every window calls
// FitFormToScreen as the last step of its creation: it puts the application
// title in front of the caption and applies the size and font settings.

#include <QSize>
#include <QString>

class QLabel;
class QTableView;
class QWidget;

// cw.ini [Screen] as read.
struct ScreenFitSettings {
  bool fit2Screen = false;                    // Fit2Screen
  bool whichMode = false;                     // WhichMode: keep a 4:3 shape
  int times = 300;                            // Times: enlargement in percent above 1024 x 768
  bool fontBold = false;                      // FontBold
  bool fontAdd1 = false;                      // FontAdd1
  QString fontName = QStringLiteral("默认");  // FontName; "默认" keeps the designed faces
  int fontColor = 0;  // FontColor, a Windows colour value (0x00BBGGRR); 0 keeps the designed colours
};

// What the settings give on one screen.
struct ScreenFit {
  int fitWidth = 1024;
  int fitHeight = 768;
  double factorX = 1;
  double factorY = 1;
  double factorFont = 1;
};

extern ScreenFitSettings ScreenSettings;
extern int FitWidth;
extern int FitHeight;
extern double ScreenFactorX;
extern double ScreenFactorY;
extern double ScreenFactorFont;

// The settings of [Screen] in the given cw.ini, defaults where missing.
ScreenFitSettings ReadScreenFitSettings(const QString& iniFile);
// The fitted size and the factors for a screen of the given size.
ScreenFit ComputeScreenFit(const ScreenFitSettings& settings, QSize screen);
// Reads the program's cw.ini and sets the globals above for the primary
// screen (1024 x 768 without a GUI).
void LoadScreenFitSettings();
bool FontNameSet();
bool FontColorSet();

// Caption, size, position and fonts of one window. Font sizes scale by
// ScreenFactorFont exactly (in fractions of a point), as the boxes do.
void FitFormToScreen(QWidget* form);
// A label placed by hand (not by a layout) whose box is too small for its
// text in its font grows until the text fits, keeping its place on the side
// its text is aligned to; a word-wrapping label grows only in height.
// FitFormToScreen does this for every such label; a window that sets a text
// later calls it after.
void FitLabelToText(QLabel* label);
// The size a label's text needs in its font, with its frame and margin; for a
// word-wrapping label, at the given width.
QSize LabelTextSize(const QLabel* label, int width);

// Column widths and row heights of a grid; after FitFormToScreen.
void FitGridToScreen(QTableView* grid);
// Re-lays the main window after the run parameters changed [Screen]; the
// arguments are the design size and the settings and factors before the change.
void RefitMainForm(QWidget* mainWindow, int designWidth, int designHeight, bool oldFit2Screen,
                   bool oldFontBold, bool oldFontAdd1, double oldFactorX, double oldFactorY);

// One coordinate or font size moved from the old fitting to the new one.
int RefitValue(int value, bool fittedBefore, bool fittedNow, double oldFactor, double newFactor);
