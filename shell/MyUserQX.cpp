#include "shell/MyUserQX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/OperatorTable.h"

TfrmUserQX::TfrmUserQX(QWidget* owner) : FormDialog(owner) {
  setObjectName(QStringLiteral("frmUserQX"));
  setWindowTitle(QStringLiteral("操作员权限设置"));

  auto* label1 = named(new QLabel(QStringLiteral("现有操作员如下："), this), "Label1");
  lstUser = named(new QListWidget(this), "lstUser");
  QFont mono = lstUser->font();
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  lstUser->setFont(mono);
  lblQX = named(new QLabel(QStringLiteral("请设置："), this), "lblQX");
  chkLstQX = named(new QListWidget(this), "chkLstQX");
  btnSave = named(new QPushButton(QStringLiteral("保存"), this), "btnSave");
  btnClose = named(new QPushButton(QStringLiteral("退出&Z"), this), "btnClose");

  auto* left = new QVBoxLayout;
  left->addWidget(label1);
  left->addWidget(lstUser);
  auto* right = new QVBoxLayout;
  right->addWidget(lblQX);
  right->addWidget(chkLstQX);
  auto* lists = new QHBoxLayout;
  lists->addLayout(left, 1);
  lists->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  // An operator counts as chosen once selected: the list makes its first row
  // current by itself when it takes the focus.
  connect(lstUser, &QListWidget::itemSelectionChanged, this, [this] {
    if (!lstUser->selectedItems().isEmpty()) lstUserClick();
  });
  connect(chkLstQX, &QListWidget::itemChanged, this, [this] {
    if (!m_filling) chkLstQXClickCheck();
  });
  connect(btnSave, &QPushButton::clicked, this, &TfrmUserQX::btnSaveClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmUserQX::btnCloseClick);

  FormCreate();
}

TfrmUserQX::~TfrmUserQX() { FormClose(); }

void TfrmUserQX::FormCreate() {
  if (OpenQuery(m_query, OperatorsFile(), QStringLiteral("select * from urGL order by mc"), false, {}, {}, {},
                {}, true)) {
    for (m_query->first(); !m_query->eof(); m_query->next()) {
      lstUser->addItem(
          m_query->fieldByName(QStringLiteral("bh")).asString().leftJustified(6, QLatin1Char(' ')) +
          m_query->fieldByName(QStringLiteral("mc")).asString());
    }
  }
  m_filling = true;
  for (const RightsCatalogueEntry& entry : RightsCatalogue()) {
    auto* item = new QListWidgetItem(entry.caption, chkLstQX);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  m_filling = false;
  btnSave->setEnabled(false);
  resize(560, 520);
  FitFormToScreen(this);
}

void TfrmUserQX::FormClose() { CloseQuery(m_query, true); }

void TfrmUserQX::lstUserClick() {
  const QList<QListWidgetItem*> selected = lstUser->selectedItems();
  const QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
  if (!item || !m_query || !m_query->isOpen()) return;
  lblQX->setText(QStringLiteral("请设置：") + item->text());
  m_selectedRecNo = 0;
  const QString code = item->text().left(4).trimmed().toLower();
  if (!LocateOperatorCode(*m_query, code)) return;
  m_selectedRecNo = m_query->recNo();
  const QString flags = ExpandRights(m_query->fieldByName(QStringLiteral("qx")).asString());
  m_filling = true;
  for (int i = 0; i < chkLstQX->count() && i < flags.size(); ++i)
    chkLstQX->item(i)->setCheckState(flags.at(i) == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
  m_filling = false;
  btnSave->setEnabled(false);
}

void TfrmUserQX::chkLstQXClickCheck() {
  if (m_selectedRecNo > 0) btnSave->setEnabled(true);
}

void TfrmUserQX::btnSaveClick() {
  if (m_selectedRecNo <= 0 || !m_query || !m_query->isOpen()) return;
  QString flags;
  for (int i = 0; i < chkLstQX->count(); ++i)
    flags += chkLstQX->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
  try {
    m_query->setRecNo(m_selectedRecNo);
    m_query->edit();
    m_query->fieldByName(QStringLiteral("qx")).setAsString(PackRights(flags));
    m_query->post();
  } catch (const jetdb::Error& e) {
    m_query->cancel();
    ShowDbError(e.message(), DbFilePath(OperatorsFile()));
    return;
  }
  btnSave->setEnabled(false);
  ShowMessage(QStringLiteral("保存完毕！"));
}

void TfrmUserQX::btnCloseClick() { close(); }
