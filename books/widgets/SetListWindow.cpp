#include "books/widgets/SetListWindow.h"

#include <QLabel>

SetListWindow::SetListWindow(QWidget* parent, const char* name, const QString& caption)
    : LedgerWindow(parent, name, caption) {
  m_endMonthBackToStart = true;
  m_searchForgetsSet = true;
}

void SetListWindow::makeTitledPeriod(const QString& title) {
  Panel1 = named(new QWidget(this), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, title);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makePeriod(true);
}
