/*
 * Builds and drives the column of account sets. chkLst holds the tickable names, and lstYM0 and
 * lstYM1 hold the start and bookkeeping months of the same rows, kept on the same current and top
 * row. BuildSetMonthsColumn must run before the layout and before any handler, since both read the
 * widget pointers it sets. FillSetList loads all three lists from m_sets with m_syncing raised, so
 * row and check handlers ignore the refill.
 */
#include "periodend/widgets/SetMonthsColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "shell/MyZt_search.h"

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

const char kPanel[] = "background-color: rgb(211, 211, 211); padding: 2px;";

}  // namespace

// A centred label in the grey panel style.
QLabel* CaptionPanel(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = namedLabel(parent, name, text);
  l->setStyleSheet(QString::fromLatin1(kPanel));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

void SetMonthsColumn::BuildSetMonthsColumn(QWidget* window) {
  m_window = window;
  pnlZT = CaptionPanel(window, "pnlZT", u("选择账套"));
  pnlZT_filter = namedButton(window, "pnlZT_filter", u("搜"));
  pnlZT_filter->setFixedWidth(32);
  pnlZT_filter->setStyleSheet(QString::fromLatin1(kPanel));
  chkLst = named(new QListWidget(window), "chkLst");
  chkLst->setMinimumWidth(170);  // its header shows the count of sets
  Panel1 = CaptionPanel(window, "Panel1", u("启用年月"));
  lstYM0 = named(new QListWidget(window), "lstYM0");
  Panel6 = CaptionPanel(window, "Panel6", u("记账年月"));
  lstYM1 = named(new QListWidget(window), "lstYM1");
  for (QListWidget* l : {lstYM0, lstYM1}) {
    l->setFixedWidth(84);
    // The month lists have no scroll bar of their own; FollowSetList scrolls them along with
    // chkLst.
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  btnALLYes = namedButton(window, "btnALLYes", u("全选"));
  btnALLNot = namedButton(window, "btnALLNot", u("全不选"));
  for (QPushButton* b : {pnlZT_filter, btnALLYes, btnALLNot}) b->setAutoDefault(false);
}

QVBoxLayout* SetMonthsColumn::LayOutSetMonthsColumn() const {
  auto* head = new QHBoxLayout;
  head->setSpacing(0);
  head->addWidget(pnlZT, 1);
  head->addWidget(pnlZT_filter);
  auto* names = new QVBoxLayout;
  names->addLayout(head);
  names->addWidget(chkLst, 1);
  auto* begun = new QVBoxLayout;
  begun->addWidget(Panel1);
  begun->addWidget(lstYM0, 1);
  auto* booked = new QVBoxLayout;
  booked->addWidget(Panel6);
  booked->addWidget(lstYM1, 1);
  auto* lists = new QHBoxLayout;
  lists->setSpacing(0);
  lists->addLayout(names, 1);
  lists->addLayout(begun);
  lists->addLayout(booked);
  auto* all = new QHBoxLayout;
  all->addStretch();
  all->addWidget(btnALLYes);
  all->addWidget(btnALLNot);
  all->addStretch();
  auto* column = new QVBoxLayout;
  column->addLayout(lists, 1);
  column->addLayout(all);
  return column;
}

void SetMonthsColumn::btnALLYesClick() {
  // Each setCheckState emits itemChanged, so in the period-end window every newly ticked row runs
  // chkLstClickCheck.
  for (int i = 0; i < chkLst->count(); ++i) chkLst->item(i)->setCheckState(Qt::Checked);
}

void SetMonthsColumn::btnALLNotClick() {
  for (int i = 0; i < chkLst->count(); ++i) chkLst->item(i)->setCheckState(Qt::Unchecked);
}

void SetMonthsColumn::FollowSetList(int row) {
  // Returns at once while a refill or a row sync is in progress.
  if (m_syncing) return;
  // The three lists show the same rows side by side.
  const int top = chkLst->indexAt(QPoint(1, 1)).row();
  for (QListWidget* l : {lstYM0, lstYM1})
    if (top >= 0 && top < l->count()) l->scrollToItem(l->item(top), QAbstractItemView::PositionAtTop);
  SelectRow(row);
}

void SetMonthsColumn::SelectRow(int row) {
  // setCurrentRow emits currentRowChanged, which is connected back to SelectRow and FollowSetList;
  // m_syncing stops that echo. A list shorter than row keeps its current row.
  if (m_syncing || row < 0) return;
  m_syncing = true;
  for (QListWidget* l : {chkLst, lstYM0, lstYM1})
    if (row < l->count()) l->setCurrentRow(row);
  m_syncing = false;
}

void SetMonthsColumn::FillSetList() {
  m_syncing = true;
  // The fill's result is kept in m_hasSets for HasAccountSets.
  m_hasSets = FillAccountSetCheckListWithMonths(m_sets, chkLst, lstYM0, lstYM1);
  pnlZT->setText(u("选择账套( 共 ") + QString::number(chkLst->count()) + u(" 个)"));
  m_syncing = false;
}

void SetMonthsColumn::ShowSetList(bool demoRunning) {
  // 搜 is shown only for more than four sets.
  pnlZT_filter->setVisible(chkLst->count() > 4);
  TickDefaultAccountSet(m_sets, chkLst, demoRunning);
}

void SetMonthsColumn::pnlZT_filterClick() {
  FillSetList();
  // The list is refilled first. The search box is then placed at the button's left edge just below
  // pnlZT, with window coordinates mapped to screen coordinates.
  ShowZtSearch(m_window, m_window->mapToGlobal(QPoint(pnlZT_filter->x(), pnlZT->y() + pnlZT->height())));
  chkLst->setFocus();
}
