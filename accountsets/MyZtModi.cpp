#include "accountsets/MyZtModi.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "accountsets/ZtMaint.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "foundation/SetNames.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MyZt_search.h"

bool CreationOrderAscending = true;

namespace {

struct FieldSpec {
  const char* name;
  const char* label;
  int width;
  const char* hint;
};

// Edit0 .. Edit13 in order; the widths are those of the ztGL columns.
const FieldSpec kFields[] = {
    {"Edit0", "账套名称", 40, "账套名称不能与其他账套的名称重复；不能超过10个汉字；本项必须填写"},
    {"Edit1", "单位名称", 50, "单位名称将被用于凭证/账簿/报表的某些地方；不能超过25个汉字；本项必须填写"},
    {"Edit2", "单位主管", 8, "不能超过四个汉字；在制作报表时，你可能需要该信息；本项可以不填"},
    {"Edit3", "会计主管", 8, "不能超过四个汉字；在制作报表时，你可能需要该信息；本项可以不填"},
    {"Edit4", "审核人", 8, "[ 审核人 ] 将被作为凭证的审核人自动写入凭证；不能超过四个汉字；本项可以不填"},
    {"Edit5", "记帐人", 8, "不能超过四个汉字；本项可以不填"},
    {"Edit6", "单位地址", 50, "不能超过25个汉字；本项可以不填"},
    {"Edit7", "邮编", 10, "不能超过 6个数字；本项可以不填"},
    {"Edit8", "电话", 20, "不能超过20个数字或符号；本项可以不填"},
    {"Edit9", "传真", 20, "不能超过20个数字或符号；本项可以不填"},
    {"Edit10", "纳税人识别号", 50, ""},
    {"Edit11", "开户行", 30, "不能超过15个汉字；本项可以不填"},
    {"Edit12", "银行账号", 30, "不能超过30个数字或符号；本项可以不填"},
    {"Edit13", "备注", 20, "不能超过10个汉字；本项可以不填"},
};

// The list takes drags from itself only and hands each drop to the window.
class ZtOrderList : public QListWidget {
 public:
  ZtOrderList(QWidget* parent, std::function<void(int)> dropped) : QListWidget(parent), m_dropped(dropped) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->source() == this)
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (e->source() == this)
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    if (e->source() != this) return e->ignore();
    const QModelIndex at = indexAt(e->position().toPoint());
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    m_dropped(at.isValid() ? at.row() : -1);
  }

 private:
  std::function<void(int)> m_dropped;
};

}  // namespace

TfrmZtModi::TfrmZtModi(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmZtModi"));
  setWindowTitle(QStringLiteral("修改账套信息"));
  pnlZT = namedLabel(this, "pnlZT");
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  lstZT = named(new ZtOrderList(this, [this](int row) { lstZTDragDrop(row); }), "lstZT");
  lstZT->setToolTip(QStringLiteral("可以拖动排序账套；\n\n排序后保存后，\n\n今后各个地方均按此顺序显示账套"));
  lstZT->setMaximumWidth(220);
  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });

  auto* grid = new QGridLayout;
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const FieldSpec& f = kFields[i];
    QLineEdit* e = namedEdit(this, f.name, f.width);
    e->setProperty("hint", QString::fromUtf8(f.hint));
    e->installEventFilter(this);
    Edits << e;
    auto* label = new QLabel(QString::fromUtf8(f.label), this);
    if (i == 9) {
      label->hide();
      e->hide();
      e->setReadOnly(true);
      continue;
    }
    const int row = i < 9 ? i : i - 1;
    grid->addWidget(label, row, 0);
    grid->addWidget(e, row, 1);
  }
  chkSetDefault = named(new QCheckBox(QStringLiteral("将本账套设为默认账套（在每个地方默认选中）"), this),
                        "chkSetDefault");
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnOrder1 = namedButton(this, "btnOrder1", QStringLiteral("按账套创建时间排序"));
  btnOrder2 = namedButton(this, "btnOrder2", QStringLiteral("按账套名称拼音排序"));
  for (QPushButton* b : {btnSave, btnClose, btnOrder1, btnOrder2}) b->setAutoDefault(false);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnOrder1, &QPushButton::clicked, this, [this] { SortAccountSetsClick(1); });
  connect(btnOrder2, &QPushButton::clicked, this, [this] { SortAccountSetsClick(2); });
  Panel6 = namedLabel(this, "Panel6");
  Panel6->setWordWrap(true);
  Panel6->setFrameShape(QFrame::Panel);
  Panel6->setFrameShadow(QFrame::Sunken);
  Panel6->setMinimumHeight(40);

  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT);
  head->addStretch();
  head->addWidget(pnlZT_filter);
  auto* left = new QVBoxLayout;
  left->addLayout(head);
  left->addWidget(lstZT, 1);
  left->addWidget(btnOrder1);
  left->addWidget(btnOrder2);
  auto* right = new QVBoxLayout;
  right->addLayout(grid);
  right->addWidget(chkSetDefault);
  right->addWidget(Panel6);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnClose);
  right->addLayout(buttons);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left);
  h->addLayout(right, 1);
  resize(760, 560);

  FillList(false);
  FitFormToScreen(this);
}

TfrmZtModi::~TfrmZtModi() { FormClose(); }

bool TfrmZtModi::HasAccountSets() const { return lstZT->count() > 0; }

void TfrmZtModi::FormClose() { CloseQuery(m_sets, true); }

void TfrmZtModi::FillList(bool includePaused) {
  FillAccountSetList(m_sets, lstZT, includePaused);
  pnlZT->setText(QStringLiteral("选择账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
  pnlZT_filter->setVisible(lstZT->count() > 4);
  if (!m_sets) return;
  for (int i = 0; i < lstZT->count(); ++i) {
    if (!LocateAccountSet(m_sets, lstZT->item(i)->text())) continue;
    if (m_sets->fieldByName(QStringLiteral("fax")).asString().contains(QStringLiteral("default")))
      lstZT->item(i)->setBackground(QColor(144, 238, 144));
  }
}

void TfrmZtModi::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FormShow();
}

void TfrmZtModi::FormShow() {
  if (lstZT->count() == 1) {
    lstZT->setCurrentRow(0);
    lstZTClick();
  }
  const int d = DefaultAccountSetIndexList(m_sets, lstZT);
  if (d > 0) {
    lstZT->setCurrentRow(d);
    lstZTClick();
  }
}

void TfrmZtModi::lstZTClick() {
  chkSetDefault->setChecked(false);
  QListWidgetItem* item = lstZT->currentItem();
  if (!item || !m_sets) return;
  m_dbName.clear();
  m_id = 0;
  bool found = false;
  for (m_sets->first(); !m_sets->eof(); m_sets->next()) {
    if (m_sets->fieldByName(QStringLiteral("mc")).asString().trimmed() == item->text().trimmed()) {
      found = true;
      break;
    }
  }
  if (!found) return;
  const AccountSetRow r = ReadAccountSetRow(*m_sets);
  if (!AccountSetDbExists(r.dbname.trimmed(), true)) return;
  m_dbName = r.dbname.trimmed();
  m_id = r.id;
  chkSetDefault->setChecked(r.fax.contains(QStringLiteral("default"), Qt::CaseInsensitive));
  const QString values[] = {r.mc,   r.dwmc, r.dwzg, r.dwkj, r.dwsh,       r.dwjz,       r.address,
                            r.post, r.tel,  r.fax,  r.TID,  r.bankDetail, r.bankNumber, r.bz};
  for (int i = 0; i < Edits.size(); ++i) Edits.at(i)->setText(values[i]);
  Panel6->clear();
}

void TfrmZtModi::lstZTDragDrop(int row) {
  const int from = lstZT->currentRow();
  if (from >= 0 && row >= 0) {
    const QString text = lstZT->item(from)->text();
    lstZT->item(from)->setText(lstZT->item(row)->text());
    lstZT->item(row)->setText(text);
    lstZT->setCurrentRow(row);
  }
  m_orderChanged = true;
}

void TfrmZtModi::ChooseEntry(const QString& name) {
  for (int i = 0; i < lstZT->count(); ++i) {
    if (lstZT->item(i)->text().trimmed() == name.trimmed()) {
      lstZT->setCurrentRow(i);
      lstZTClick();
      return;
    }
  }
}

void TfrmZtModi::btnSaveClick() {
  if (!lstZT->currentItem() || lstZT->currentRow() < 0 || m_id == 0) {
    ShowMessage(QStringLiteral("请选择一个账套"));
    return;
  }
  if (m_orderChanged) {
    QStringList names;
    for (int i = 0; i < lstZT->count(); ++i) names << lstZT->item(i)->text();
    try {
      SaveListOrder(names);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(SystemDbFile));
      return;
    }
    m_orderChanged = false;
    lstZT->setCurrentRow(-1);
    m_id = 0;
    m_dbName.clear();
    ShowMessage(QStringLiteral("排序完毕"));
    return;
  }
  Edits.at(0)->setText(Edits.at(0)->text().trimmed());
  Edits.at(1)->setText(Edits.at(1)->text().trimmed());
  const QString noBound = QStringLiteral("-1");
  if (!CheckTextInput(QStringLiteral("账套名称"), Edits.at(0)->text(), 0, 4, -1, noBound, noBound)) return;
  if (const QString refusal = AccountSetNameRefusal(Edits.at(0)->text()); !refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  if (!CheckTextInput(QStringLiteral("单位名称"), Edits.at(1)->text(), 0, 8, -1, noBound, noBound)) return;
  if (OtherSetNamed(m_id, Edits.at(0)->text())) {
    ShowMessage(QStringLiteral("已经存在同名账套！请更换账套名称。"));
    return;
  }
  AccountSetRow r;
  r.id = m_id;
  QString* targets[] = {&r.mc,   &r.dwmc, &r.dwzg, &r.dwkj, &r.dwsh,       &r.dwjz,       &r.address,
                        &r.post, &r.tel,  &r.fax,  &r.TID,  &r.bankDetail, &r.bankNumber, &r.bz};
  for (int i = 0; i < Edits.size(); ++i) *targets[i] = Edits.at(i)->text();
  try {
    SaveAccountSetInfo(r, chkSetDefault->isChecked());
  } catch (const jetdb::Error&) {
    ShowMessage(QStringLiteral("保存失败！"));
    return;
  }
  ShowMessage(QStringLiteral("保存完毕！"));
  FillList(true);
  ChooseEntry(r.mc);
}

void TfrmZtModi::SortAccountSetsClick(int kind) {
  try {
    SortAccountSets(kind, CreationOrderAscending);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(SystemDbFile));
    return;
  }
  m_id = 0;
  m_dbName.clear();
  FillList(true);
  ShowMessage(QStringLiteral("排序完毕！"));
  CreationOrderAscending = !CreationOrderAscending;
}

void TfrmZtModi::pnlZT_filterClick() {
  m_id = 0;
  m_dbName.clear();
  FillList(true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  lstZT->setFocus();
}

bool TfrmZtModi::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && Edits.contains(e))
      Panel6->setText(e->property("hint").toString());
  }
  return FormDialog::eventFilter(watched, event);
}
