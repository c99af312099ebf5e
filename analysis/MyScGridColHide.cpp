#include "analysis/MyScGridColHide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"

QPointer<StringGrid> ColHideGrid;
TfrmScGridColHide* frmScGridColHide = nullptr;

TfrmScGridColHide::TfrmScGridColHide(QWidget* parent) : FormDialog(parent, Escape::Closes, Qt::Tool) {
  setObjectName(QStringLiteral("frmScGridColHide"));
  setWindowTitle(QStringLiteral("不导出某些列"));
  setFormShow(Show::Every);
  frmScGridColHide = this;
  auto* heading = namedLabel(this, "Panel1", QStringLiteral("勾选不需要导出的列："));
  chkLstColNO = named(new QListWidget(this), "chkLstColNO");
  btnALLYes = namedButton(this, "btnALLYes", QStringLiteral("全选"));
  btnALLNot = namedButton(this, "btnALLNot", QStringLiteral("全不选"));
  btnALLReverse = namedButton(this, "btnALLReverse", QStringLiteral("反选"));
  btnConfirm = namedButton(this, "btnConfirm", QStringLiteral("确定"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消&Z"));
  for (QPushButton* b : {btnALLYes, btnALLNot, btnALLReverse, btnConfirm, btnCancel})
    b->setAutoDefault(false);
  connect(btnALLYes, &QPushButton::clicked, this, [this] { tickAll(1); });
  connect(btnALLNot, &QPushButton::clicked, this, [this] { tickAll(0); });
  connect(btnALLReverse, &QPushButton::clicked, this, [this] { tickAll(-1); });
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* all = new QVBoxLayout(this);
  all->addWidget(heading);
  all->addWidget(chkLstColNO, 1);
  auto* ticks = new QHBoxLayout;
  for (QPushButton* b : {btnALLYes, btnALLNot, btnALLReverse}) ticks->addWidget(b);
  all->addLayout(ticks);
  all->addLayout(centredButtonRow(btnConfirm, btnCancel));
  resize(210, 466);
  FitFormToScreen(this);
}

TfrmScGridColHide::~TfrmScGridColHide() {
  if (frmScGridColHide == this) frmScGridColHide = nullptr;
}

void TfrmScGridColHide::FormShow() {
  chkLstColNO->clear();
  if (!ColHideGrid) return;
  for (int c = 1; c < ColHideGrid->columnCount(); ++c) {
    QString text = QStringLiteral("第") + QString::number(c) + QStringLiteral("列");
    if (ColHideGrid->colWidth(c) < 1) text += QStringLiteral(" (已隐藏，不会导出)");
    auto* it = new QListWidgetItem(text, chkLstColNO);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
}

void TfrmScGridColHide::tickAll(int how) {
  for (int i = 0; i < chkLstColNO->count(); ++i) {
    QListWidgetItem* it = chkLstColNO->item(i);
    const bool ticked = how < 0 ? it->checkState() != Qt::Checked : how == 1;
    it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmScGridColHide::btnConfirmClick() {
  if (ColHideGrid) {
    for (int i = 0; i < chkLstColNO->count(); ++i) {
      const QListWidgetItem* it = chkLstColNO->item(i);
      const int col = i + 1;
      if (col >= ColHideGrid->columnCount()) break;
      if (it->checkState() == Qt::Checked)
        ColHideGrid->setColWidth(col, -1);
      else if (!it->text().contains(QStringLiteral("隐藏")))
        ColHideGrid->setColWidth(col, 120);
    }
  }
  accept();
}
