#include "ledgersetup/MyJcYe3_fz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/StringGrid.h"

TfrmJcYe3_fz* frmJcYe3_fz = nullptr;
QString JcYe3FzDbName;
QString JcYe3FzSetName;
int JcYe3FzYear = 0;
int JcYe3FzMonth = 0;
QString JcYe3FzAccountCode;
QString JcYe3FzAccountName;
QString JcYe3FzSide;
QString JcYe3FzAttrName;
QString JcYe3FzAttrText;
int JcYe3FzAttr = 0;
bool JcYe3FzSaved = false;

TfrmJcYe3_fz::TfrmJcYe3_fz(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcYe3_fz"));
  setWindowTitle(QStringLiteral("录入辅助科目的初始余额"));
  lblTitle = namedLabel(this, "lblTitle", QStringLiteral("录入辅助科目的初始余额"));
  lblZT = namedLabel(this, "lblZT");
  lblYM = namedLabel(this, "lblYM");
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnSave);
  bottom->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle);
  v->addWidget(StringGrid1, 1);
  v->addLayout(bottom);
}

TfrmJcYe3_fz::~TfrmJcYe3_fz() {
  FormClose();
  if (frmJcYe3_fz == this) frmJcYe3_fz = nullptr;
}

void TfrmJcYe3_fz::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FormShow();
}

void TfrmJcYe3_fz::FormShow() {
  lblTitle->setText(JcYe3FzAccountCode + QStringLiteral(" ") + JcYe3FzAccountName +
                    QStringLiteral("（属性＝") + JcYe3FzAttrName + QStringLiteral("；余额方向＝") +
                    JcYe3FzSide + QStringLiteral(")"));
}

void TfrmJcYe3_fz::FormClose() {}
