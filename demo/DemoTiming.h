#pragma once
// The figures of the demonstration window and its subtitle bubble: the
// expected duration of a demonstration, the tick interval, the bubble's size
// and where it goes beside the pointer.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

constexpr int DemoSpeedMin = 1;
constexpr int DemoSpeedMax = 25;
constexpr int DemoSpeedDefault = 20;
// The speed with subtitles switched off.
constexpr int DemoSpeedNoSubtitles = 7;

// "49 分 20 秒" for N 148 at speed 20: N × speed seconds.
QString DemoDurationText(int factorN, int speed);
// Milliseconds between two steps: speed × 200.
int DemoTickInterval(int speed);
// The warning shows at the two fastest speeds.
bool DemoSpeedTooFast(int speed);

// What the bubble measures on its canvas.
struct BubbleMetrics {
  int charWidth = 0;        // width of "汉" + 2
  int charHeight = 0;       // height of "汉" + 3
  int designTextWidth = 0;  // the memo's designed client width
};

// The memo's client size for the lines: widthChars and heightLines override
// (0 = none); otherwise the design width, and as many lines as the texts fill
// at two bytes a Chinese character.
QSize BubbleTextSize(const BubbleMetrics& m, int widthChars, int heightLines, const QStringList& lines);
// The bubble's whole size around a memo of that size: the frame 10 wider and
// higher, the window 2 more.
QSize BubbleWindowSize(QSize textSize);

// The bubble's top left beside the pointer point on a screen of that size:
// right and below (30 away) unless that leaves the screen, else left or
// above (10 away).
QPoint BubblePlace(QPoint pointer, QSize bubble, QSize screen);
// The centre of a control of that size, the fractions dropped.
QPoint ControlCentre(QSize size);
// The byte length of a text as the program's code page counts it: two a
// character beyond ASCII.
int GbkByteLength(const QString& text);
