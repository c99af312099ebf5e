#pragma once
// The main window's frame without widgets: the texts that cw.ini puts into
// the header, the running text, the messages of the links and the backup
// reminder on closing.

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <QUrl>

class QRandomGenerator;

// The maker's site is the program's own help page in the program folder.
QString MakerSiteAddress();  // as written in texts, relative to the program folder
QString MakerSiteName();     // how texts name it
QUrl MakerSiteUrl();         // the page itself
// The manual the link 操作手册 opens: a page of the installation.
QString ManualPageAddress();  // relative to the program folder
QString ManualPagePath();

// What cw.ini [AppChange] and [Agent] make of the header.
struct MainIniSettings {
  QString image;               // [AppChange] image
  bool rebrand = false;        // [AppChange] change is "yes", letter case included
  QString caption;             // [AppChange] caption
  QString title1;              // [AppChange] title1
  QString title2;              // [AppChange] title2
  QString marqueeText;         // the running text
  QString header3;             // the user lines, or the designed contact lines
  bool siteClicksOff = false;  // [Agent] a1 present
};
MainIniSettings ReadMainIniSettings(const QString& iniFile);
// The contact lines of the header when cw.ini names no user.
QString DesignedHeader3();

// The running text shows the first step bytes (GBK) of the text; a
// double-byte character cut in half is left out.
inline constexpr int MarqueeSteps = 54;
QString MarqueeShown(const QString& text, int step);

// The running text's colour is random but always readable on the header:
// its contrast ratio (as WCAG defines it, 1 to 21) with every colour of the
// header picture is at least MarqueeMinContrast.
inline constexpr double MarqueeMinContrast = 4.5;
double ContrastRatio(const QColor& a, const QColor& b);
// The darkest and the lightest colour of a picture.
struct ColourRange {
  QColor darkest;
  QColor lightest;
};
ColourRange PictureColourRange(const QImage& picture);
// Red, green and blue each random in 0 to 254, drawn again until the colour
// reads on every colour of the range.
QColor ReadableRandomColour(QRandomGenerator& rng, const ColourRange& background);

// The backup reminder shown on closing; empty when none is due.
QString ClosingReminder(bool removableDrive, const QDate& today);

// Messages of the links.
QString ManualMissingMessage(const QString& manualPath);
QString PortableUseMessage();
QString FeedbackMessage();
QString NoInternetMessage();
// The status line under the links.
QString StatusLine(const QString& operatorName, const QString& dataRoot);
// What a tile shows while its window is not part of the program yet.
QString WindowNotReadyMessage(const QString& caption);
