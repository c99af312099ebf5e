#include "ledgersetup/MyJcKjFzFilt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "ledgersetup/MyJcKjFz.h"
#include "ledgersetup/ReservedItems.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

TfrmJcKjFzFilt* frmJcKjFzFilt = nullptr;
QString ReservedItemsAccount;
int ReservedItemsAttribute = 0;
bool ReservedItemsSaved = false;
int ReservedItemsChanged = 0;

TfrmJcKjFzFilt::TfrmJcKjFzFilt(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcKjFzFilt"));
  setWindowTitle(QStringLiteral("设置、或解除某些辅助科目只能被一个会计科目专用"));
  Label1 = namedLabel(this, "Label1", QStringLiteral("选择一个会计科目，然后勾选需要被其专用的辅助科目，"));
  Label2 = namedLabel(this, "Label2", QStringLiteral("保存后即可被其专用；不勾选，并保存，即解除专用。"));
  for (QLabel* l : {Label1, Label2}) l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));
  cmbKjkm = named(new QComboBox(this), "cmbKjkm");
  cmbKjkm->setEditable(false);
  cmbKjkm->setMinimumWidth(300);
  cmbKjkm->setMaxVisibleItems(20);
  QFont mono = cmbKjkm->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  cmbKjkm->setFont(mono);
  lblFzLB = namedLabel(this, "lblFzLB");
  lblFzLB->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
  lblFzLB->setMinimumWidth(100);
  chkLstFzkm = named(new QListWidget(this), "chkLstFzkm");
  chkLstFzkm->setMinimumHeight(300);
  btnAll = namedButton(this, "btnAll", QStringLiteral("全选"));
  btnNone = namedButton(this, "btnNone", QStringLiteral("全不选"));
  btnInvert = namedButton(this, "btnInvert", QStringLiteral("反选"));
  btnYES = namedButton(this, "btnYES", QStringLiteral("保存"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));

  auto* account = new QHBoxLayout;
  account->addWidget(new QLabel(QStringLiteral("科目："), this));
  account->addWidget(cmbKjkm, 1);
  account->addWidget(lblFzLB);
  auto* side = new QVBoxLayout;
  side->addWidget(btnAll);
  side->addWidget(btnNone);
  side->addWidget(btnInvert);
  side->addStretch();
  side->addWidget(btnYES);
  side->addWidget(btnClose);
  auto* body = new QHBoxLayout;
  body->addWidget(chkLstFzkm, 1);
  body->addLayout(side);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Label1);
  v->addWidget(Label2);
  v->addLayout(account);
  v->addLayout(body, 1);

  connect(cmbKjkm, &QComboBox::activated, this, [this] { cmbKjkmSelect(); });
  connect(btnAll, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnAllClick);
  connect(btnNone, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnNoneClick);
  connect(btnInvert, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnInvertClick);
  connect(btnYES, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnYESClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmJcKjFzFilt::btnCloseClick);
  resize(560, 520);
  FitFormToScreen(this);
}

TfrmJcKjFzFilt::~TfrmJcKjFzFilt() {
  FormClose();
  if (frmJcKjFzFilt == this) frmJcKjFzFilt = nullptr;
}

void TfrmJcKjFzFilt::FormClose() { CloseQuery(m_items, true); }

void TfrmJcKjFzFilt::AddAccount(const QString& code, const QString& name, int attribute) {
  cmbKjkm->addItem(ReservedAccountEntry(code, name), attribute);
}

void TfrmJcKjFzFilt::ClearAccounts() {
  cmbKjkm->clear();
  cmbKjkm->setCurrentIndex(-1);
  ReservedItemsAccount.clear();
  ReservedItemsAttribute = 0;
  lblFzLB->clear();
}

void TfrmJcKjFzFilt::ClearItems() { chkLstFzkm->clear(); }

void TfrmJcKjFzFilt::cmbKjkmSelect() {
  const int i = cmbKjkm->currentIndex();
  if (i < 0) return;
  ReservedItemsAccount = ReservedAccountCode(cmbKjkm->itemText(i));
  ReservedItemsAttribute = cmbKjkm->itemData(i).toInt();
  m_attribute = ReservedItemsAttribute;
  lblFzLB->setText(AttributeName(m_attribute, true));
  chkLstFzkm->clear();
  if (!OpenQuery(m_items, JcKjFzDbName, ReservedItemsSql(m_attribute, ReservedItemsAccount))) return;
  try {
    for (const ReservationLine& line : ReservationLines(*m_items, ReservedItemsAccount))
      AddCheckListItem(chkLstFzkm, line.name)->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
  }
}

void TfrmJcKjFzFilt::btnAllClick() {
  for (int i = 0; i < chkLstFzkm->count(); ++i) chkLstFzkm->item(i)->setCheckState(Qt::Checked);
}

void TfrmJcKjFzFilt::btnNoneClick() {
  for (int i = 0; i < chkLstFzkm->count(); ++i) chkLstFzkm->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmJcKjFzFilt::btnInvertClick() {
  for (int i = 0; i < chkLstFzkm->count(); ++i) {
    QListWidgetItem* item = chkLstFzkm->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

void TfrmJcKjFzFilt::btnYESClick() {
  if (ReservedItemsAccount.isEmpty() || cmbKjkm->currentIndex() < 0 || !m_items || !m_items->isOpen()) return;
  QList<ReservationLine> lines;
  for (int i = 0; i < chkLstFzkm->count(); ++i)
    lines.append({chkLstFzkm->item(i)->text(), chkLstFzkm->item(i)->checkState() == Qt::Checked});
  ReservedItemsChanged = 0;
  try {
    ReservedItemsChanged = SaveReservations(*m_items, ReservedItemsAccount, lines);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(JcKjFzDbName));
    return;
  }
  ReservedItemsSaved = true;
  close();
}

void TfrmJcKjFzFilt::btnCloseClick() {
  ReservedItemsSaved = false;
  ReservedItemsChanged = 0;
  close();
}
