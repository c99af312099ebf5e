#pragma once
// What the period-end and data-check windows share: the column of ticked
// account sets with their start and bookkeeping months side by side, the
// 全选/全不选 buttons and 搜, and the grey caption panels of both windows.

#include "foundation/MyDBUtils.h"

class QLabel;
class QListWidget;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// A grey caption panel named name.
QLabel* CaptionPanel(QWidget* parent, const char* name, const QString& text);

class SetMonthsColumn {
 public:
  QLabel* pnlZT = nullptr;
  QPushButton* pnlZT_filter = nullptr;
  QListWidget* chkLst = nullptr;
  QLabel* Panel1 = nullptr;
  QListWidget* lstYM0 = nullptr;
  QLabel* Panel6 = nullptr;
  QListWidget* lstYM1 = nullptr;
  QPushButton* btnALLYes = nullptr;
  QPushButton* btnALLNot = nullptr;

  bool HasAccountSets() const { return m_hasSets; }
  void btnALLYesClick();
  void btnALLNotClick();
  // 搜: the list afresh, and the search box under the column's head.
  void pnlZT_filterClick();

 protected:
  // Makes the controls, owned by window.
  void BuildSetMonthsColumn(QWidget* window);
  // The column laid out: the three lists side by side, the buttons below.
  QVBoxLayout* LayOutSetMonthsColumn() const;
  // The month lists follow the set list's top row; then row is selected.
  void FollowSetList(int row);
  // The same row current in the three lists.
  void SelectRow(int row);
  // The sets not paused, their months and the count in the head.
  void FillSetList();
  // As the window shows: 搜 for longer lists, the default set ticked.
  void ShowSetList(bool demoRunning);

  DbQuery m_sets;  // the listed sets' rows
  bool m_hasSets = false;
  bool m_syncing = false;

 private:
  QWidget* m_window = nullptr;
};
