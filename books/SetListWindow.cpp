#include "books/SetListWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/widgets/MyZtBoxes.h"
#include "shell/MyZt_search.h"

SetListWindow::SetListWindow(QWidget* parent, const char* name, const QString& caption)
    : LedgerWindow(parent, name, caption) {
  m_endMonthBackToStart = true;
}

void SetListWindow::makeTitledPeriod(const QString& title) {
  Panel1 = named(new QWidget(this), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, title);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makePeriod(true);
}

void SetListWindow::makeSetList() {
  pnlZT = namedLabel(this, "pnlZT", QStringLiteral("选择账套"));
  pnlZT->setAlignment(Qt::AlignCenter);
  paintGrey(pnlZT);
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  pnlZT_filter->setFixedWidth(pnlZT_filter->fontMetrics().horizontalAdvance(QStringLiteral("搜")) + 16);
  pnlZT_filter->hide();
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setFixedWidth(200);
  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
  connect(lstZT, &QListWidget::itemActivated, this, [this] { lstZTClick(); });
  FillAccountSetList(m_sets, lstZT, true);
  pnlZT->setText(QStringLiteral("选择账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
}

QVBoxLayout* SetListWindow::setListColumn() {
  auto* left = new QVBoxLayout;
  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT, 1);
  head->addWidget(pnlZT_filter);
  left->addLayout(head);
  left->addWidget(lstZT, 1);
  return left;
}

QString SetListWindow::ChosenSetName() const {
  const QListWidgetItem* item = lstZT ? lstZT->currentItem() : nullptr;
  return item && item->isSelected() ? item->text() : QString();
}

void SetListWindow::FormShow() {
  pnlZT_filter->setVisible(lstZT->count() > 4);
  const int d = lstZT->count() == 1 ? 0 : DefaultAccountSetIndexList(m_sets, lstZT);
  if (d < 0) return;
  lstZT->setCurrentRow(d);
  lstZTClick();
}

void SetListWindow::pnlZT_filterClick() {
  m_set = LedgerSet();
  FillAccountSetList(m_sets, lstZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  lstZT->setFocus();
}
