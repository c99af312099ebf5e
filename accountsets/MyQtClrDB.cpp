#include "accountsets/MyQtClrDB.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountsets/ClrDbRun.h"
#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"

TfrmQtClrDB* frmQtClrDB = nullptr;

TfrmQtClrDB::TfrmQtClrDB(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmQtClrDB"));
  setWindowTitle(QStringLiteral("清理数据"));
  resize(420, 460);

  Panel1 = namedLabel(this, "Panel1", QStringLiteral("系统中现有账套："));
  CheckListBox1 = named(new QListWidget(this), "CheckListBox1");
  btnALLYes = namedButton(this, "btnALLYes", QStringLiteral("全选"));
  btnALLNot = namedButton(this, "btnALLNot", QStringLiteral("全不选"));
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  btnStart = namedButton(this, "btnStart", QStringLiteral("开始清理"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));

  auto* v = new QVBoxLayout(this);
  v->addWidget(Panel1);
  auto* h = new QHBoxLayout;
  h->addWidget(CheckListBox1, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(btnALLYes);
  side->addWidget(btnALLNot);
  side->addStretch();
  h->addLayout(side);
  v->addLayout(h, 1);
  v->addWidget(ProgressBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addWidget(btnClose);
  v->addLayout(buttons);

  connect(btnALLYes, &QPushButton::clicked, this, [this] { btnALLYesClick(); });
  connect(btnALLNot, &QPushButton::clicked, this, [this] { btnALLNotClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

TfrmQtClrDB::~TfrmQtClrDB() { FormClose(); }

void TfrmQtClrDB::FormCreate() {
  FillAccountSetCheckList(m_sets, CheckListBox1, true);
  ProgressBar1->hide();
}

void TfrmQtClrDB::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FitFormToScreen(this);
}

void TfrmQtClrDB::FormClose() { CloseQuery(m_sets, true); }

bool TfrmQtClrDB::HasAccountSets() const { return m_sets && m_sets->isOpen() && m_sets->recordCount() > 0; }

void TfrmQtClrDB::btnALLYesClick() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void TfrmQtClrDB::btnALLNotClick() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmQtClrDB::btnStartClick() {
  QStringList names;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked) names << CheckListBox1->item(i)->text();
  if (names.isEmpty()) return;
  ProgressBar1->setRange(0, int(names.size()));
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  const ClrDbOutcome outcome = CompactAccountSets(m_sets, names, [this] {
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  ShowMessage(ClrDbDoneMessage(outcome));
  ProgressBar1->hide();
}
