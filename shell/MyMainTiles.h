#pragma once
// The main window's six groups and their function tiles: captions, the
// window each tile opens, the rights it checks and the descriptions the
// window shows. Widget-free.

#include <QList>
#include <QString>
#include <QStringList>

struct MainTile {
  QString caption;
  QString window;  // class name of the function window, e.g. "TfrmPzSr"
  int groupRight = 0;
  int itemRight = 0;
  bool needsAccountSet = false;
  QStringList description;  // the pane's lines, blank lines included
};

struct MainGroup {
  QString label;  // caption of the group label, blanks included
  int right = 0;
  int columns = 0;
  bool arrows = false;
  QStringList description;
  QList<MainTile> tiles;
};

inline constexpr int MainGroupCount = 6;
inline constexpr int MainTileSlots = 12;
// The work area's tile controls Image1..Image14 with their captions
// Label1..Label14 (the last ones stay hidden), and its arrows ImgArrow1..4.
inline constexpr int MainTileControls = 14;
inline constexpr int MainArrowControls = 4;

// Groups 1 to 6 at index 0 to 5.
const QList<MainGroup>& MainGroups();
// Group g (1 to 6); nullptr outside.
const MainGroup* FindMainGroup(int group);
// Tile n (1-based) of group g; nullptr where the group has no such tile.
const MainTile* FindMainTile(int group, int tile);

// Bullet lines with a blank line between consecutive bullets; lines that do
// not start a bullet continue the one above.
QStringList PaneLines(const QStringList& paragraphs);
// The pane gets scroll bars from this many lines on.
inline constexpr int PaneScrollLines = 9;

// Texts of the header and the links.
QStringList ProgramDescription();    // pointer over the product name
QStringList WorkflowDescription();   // the pane's text at start
QStringList MakerSiteDescription();  // pointer over the contact lines
QStringList ManualLinkDescription();
QStringList PortableLinkDescription();
QStringList FeedbackLinkDescription();
QStringList DemoLinkDescription();
