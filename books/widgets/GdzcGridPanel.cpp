#include "books/widgets/GdzcGridPanel.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "books/GdzcRows.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/StringGrid.h"

QWidget* MakeGdzcGridPanel(QWidget* parent, StringGrid* grid, QPlainTextEdit*& memo) {
  auto* panel = named(new QWidget(parent), "pnl_grid");
  grid->setParent(panel);
  memo = named(new QPlainTextEdit(panel), "mem_no_gdzc");
  memo->setReadOnly(true);
  memo->setPlainText(GdzcNoAssetText());
  memo->hide();
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(grid);
  box->addWidget(memo);
  return panel;
}
