#include "accountsets/MyScZt.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountsets/ZtMaint.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"
#include "shell/MyZt_search.h"

TfrmScZt::TfrmScZt(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmScZt"));
  setWindowTitle(QStringLiteral("账套状态与信息"));
  pnlZT = namedLabel(this, "pnlZT");
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  pnlZT_filter->hide();
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setMaximumWidth(220);
  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
  Panel2 = namedLabel(this, "Panel2", QStringLiteral("所选账套的状态与信息"));
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnClose->setAutoDefault(false);
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT);
  head->addStretch();
  head->addWidget(pnlZT_filter);
  auto* left = new QVBoxLayout;
  left->addLayout(head);
  left->addWidget(lstZT, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(Panel2);
  right->addWidget(Memo1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnClose);
  right->addLayout(bottom);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left);
  h->addLayout(right, 1);
  resize(760, 560);

  FillList();
  Memo1->clear();
  FitFormToScreen(this);
}

TfrmScZt::~TfrmScZt() { FormClose(); }

bool TfrmScZt::HasAccountSets() const { return lstZT->count() > 0; }

void TfrmScZt::FormClose() { CloseQuery(m_sets, true); }

void TfrmScZt::FillList() {
  FillAccountSetList(m_sets, lstZT, true);
  pnlZT->setText(QStringLiteral("现有账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
  pnlZT_filter->setVisible(lstZT->count() > 4);
}

void TfrmScZt::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FormShow();
}

void TfrmScZt::FormShow() {
  const int d = DefaultAccountSetIndexList(m_sets, lstZT);
  if (d < 0) return;
  lstZT->setCurrentRow(d);
  lstZTClick();
}

void TfrmScZt::lstZTClick() {
  QListWidgetItem* item = lstZT->currentItem();
  if (!item || !m_sets || !LocateAccountSet(m_sets, item->text())) return;
  Memo1->hide();
  const AccountSetRow row = ReadAccountSetRow(*m_sets);
  const bool fileExists = AccountSetDbExists(row.dbname, true);
  const bool bbdyExists = QFileInfo(SysDataDir + QStringLiteral("报表定义_帐套") + QString::number(row.id) +
                                    QStringLiteral(".xlsx"))
                              .isFile();
  Memo1->setPlainText(StatusMemoLines(row, fileExists, bbdyExists).join(QLatin1Char('\n')));
  Memo1->show();
}

void TfrmScZt::pnlZT_filterClick() {
  FillList();
  Memo1->clear();
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  lstZT->setFocus();
}
