#include "ledgersetup/MyJcFz2S.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "ledgersetup/ChartScreen.h"
#include "ledgersetup/MyJcFz2DspKj.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

TfrmJcFz2S* frmJcFz2S = nullptr;
int JcFz2SMode = JcFz2SAdd;
QString JcFz2SDbName;
QString JcFz2SSetName;
qlonglong JcFz2SItemId = 0;
QString JcFz2SOldName;
jetdb::Dataset* JcKjFzItems = nullptr;
bool JcFz2SSaved = false;

namespace {

const QString kImeHint = QStringLiteral("可在 [其他功能－－运行参数设置]处选择一种输入法");

// Captions and widths of the fields, in JcFz2SFieldNames() order.
struct FieldLook {
  const char* name;
  const char* caption;
  int maxLength;
};
const FieldLook kFields[] = {
    {"edtDwmc", "计量单位", 50},   {"edtAddress", "地址", 50},   {"edtBankDetail", "开户  行", 30},
    {"edtBankNO", "银行帐号", 30}, {"edtRen", "联系人", 8},      {"edtTel", "电话", 20},
    {"edtFax", "传真", 20},        {"edtEMail", "电子邮件", 20}, {"edtBZ", "备注", 20},
};

QString lines(const QStringList& l) { return l.join(QLatin1Char('\n')); }

QString classTableText() {
  return lines({QStringLiteral("●会计科目属性与辅助科目的对应关系"), QString(),
                QStringLiteral("　会计科目属性　　　需要的辅助科目类别"),
                QStringLiteral("　户头　　　　　　　户头"), QStringLiteral("　日记账　　　　　　户头、单位"),
                QStringLiteral("　实物　　　　　　　实物"), QStringLiteral("　实物加数量　　　　实物"),
                QStringLiteral("　项目　　　　　　　项目"), QStringLiteral("　部门　　　　　　　部门"),
                QStringLiteral("　单位　　　　　　　单位"), QStringLiteral("　固定资产　　　　　固定资产"),
                QString(),
                QStringLiteral("●只有你在[会计科目]中设置了相应的属性后，才需要在此处输入辅助科目。"),
                QString(), QStringLiteral("●F6 键可查看【会计科目－核算属性对照表】")});
}

QString classText(int index) {
  switch (index) {
    case 0:
      return QStringLiteral("●【户头】指银行账户、现金等，如：工行、建行、美元户");
    case 1:
      return QStringLiteral("●【实物】指材料、商品等，如：钢材、甲商品");
    case 2:
      return QStringLiteral("●【项目】指工程、课题等，如：一号工程、甲课题");
    case 3:
      return QStringLiteral("●【部门】指单位内部的部门，如：办公室、销售部");
    case 4:
      return QStringLiteral("●【单位】指客户、供应商或个人，如：甲公司、张三");
    case 5:
      return QStringLiteral("●【固定资产】指单项固定资产，如：办公楼、小轿车");
    case 6:
      return QStringLiteral("●【摊销或预提】指需要按月摊销或预提的项目，如：房租、借款利息");
    default:
      return {};
  }
}

QString nameText(bool add) {
  QStringList l;
  if (add) {
    l << QStringLiteral("●只有【名称】是必须填写的，其他都可以只根据需要填写。") << QString()
      << QStringLiteral("●不同类别里的名称可以相同，如【项目】和【单位】里都可以有“其它”。");
  } else {
    l << QStringLiteral("●更改已经用过的辅助科目名称的说明") << QString()
      << QStringLiteral("　辅助科目是按编号识别的，改名后，以前所有用过该辅助科目的地方，")
      << QStringLiteral("　都将显示为新的名称。");
  }
  l << QString() << QStringLiteral("●F6 键可查看【会计科目－核算属性对照表】");
  return lines(l);
}

QString currencyText() {
  return lines({QStringLiteral("●以外币核算的辅助科目，名称中最好注明币种，"),
                QStringLiteral("　如：中国银行(美元)、甲公司(港币)，"),
                QStringLiteral("　并选择【外币核算】为“是”，输入外币名称。")});
}

}  // namespace

TfrmJcFz2S::TfrmJcFz2S(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcFz2S"));
  setWindowTitle(QStringLiteral("增加辅助科目"));

  lblZT = namedLabel(this, "lblZT");
  lblLB = namedLabel(this, "lblLB", QStringLiteral("辅助类别："));
  QStringList captions;
  for (const JcFz2SClass& c : JcFz2SClasses()) captions << c.caption;
  rdoGrpLB = new RadioGroup(this, "rdoGrpLB", QString(), captions, 4);
  connect(rdoGrpLB, &RadioGroup::clicked, this, [this] { rdoGrpLBClick(); });

  auto* fields = new QGridLayout;
  lblMC = namedLabel(this, "lblMC", QStringLiteral("名称："));
  // The column holds 50 characters; a longer name could not be stored.
  edtMC = namedEdit(this, "edtMC", 50);
  edtMC->setToolTip(kImeHint);
  edtMC->installEventFilter(this);
  fields->addWidget(lblMC, 0, 0);
  fields->addWidget(edtMC, 0, 1);
  int row = 1;
  for (const FieldLook& f : kFields) {
    auto* label = new QLabel(QString::fromUtf8(f.caption) + QStringLiteral("："), this);
    auto* edit = namedEdit(this, f.name, f.maxLength);
    m_fieldLabels << label;
    m_fieldEdits << edit;
    fields->addWidget(label, row, 0);
    fields->addWidget(edit, row, 1);
    ++row;
  }
  rdoGrpWB = new RadioGroup(this, "rdoGrpWB", QStringLiteral("外币核算："),
                            {QStringLiteral("是"), QStringLiteral("否")}, 2);
  rdoGrpWB->setItemIndex(1);
  rdoGrpWB->installEventFilter(this);
  for (int i = 0; i < rdoGrpWB->count(); ++i) rdoGrpWB->button(i)->installEventFilter(this);
  connect(rdoGrpWB, &RadioGroup::clicked, this, [this] { ShowCurrencyName(); });
  fields->addWidget(rdoGrpWB, row++, 0, 1, 2);
  lblWB2 = namedLabel(this, "lblWB2", QStringLiteral("外币名称："));
  edtWB2 = namedEdit(this, "edtWB2", 20);
  fields->addWidget(lblWB2, row, 0);
  fields->addWidget(edtWB2, row++, 1);
  lblNote = namedLabel(this, "lblNote",
                       QStringLiteral("此处只要录入简单的信息，如：名称，即可，\n其他信息可在上一界面的"
                                      " [其他快捷]－[批量录入基本信息]\n中录入。"));
  lblNote->setStyleSheet(QStringLiteral("color: green"));
  lblNote->setWordWrap(true);
  fields->addWidget(lblNote, row++, 0, 1, 2);
  fields->setRowStretch(row, 1);

  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMinimumWidth(330);

  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("放弃&C"));
  btnAddMore = namedButton(this, "btnAddMore", QStringLiteral("继续增加&A"));
  btnAddExit = namedButton(this, "btnAddExit", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnSave, btnCancel, btnAddMore, btnAddExit}) b->setAutoDefault(false);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnAddMore, &QPushButton::clicked, this, [this] { btnAddMoreClick(); });
  connect(btnAddExit, &QPushButton::clicked, this, [this] { btnAddExitClick(); });

  auto* left = new QVBoxLayout;
  left->addWidget(lblZT);
  left->addWidget(lblLB);
  left->addWidget(rdoGrpLB);
  left->addLayout(fields, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnSave, btnCancel, btnAddMore, btnAddExit}) buttons->addWidget(b);
  left->addLayout(buttons);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("说明"), this));
  right->addWidget(Memo1, 1);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 3);
  main->addLayout(right, 2);
  resize(760, 560);

  LayFields(true);
}

TfrmJcFz2S::~TfrmJcFz2S() {
  FormClose();
  if (frmJcFz2S == this) frmJcFz2S = nullptr;
}

void TfrmJcFz2S::SetCaption(const QString& title) {
  setWindowTitle(title);
  lblZT->setText(QStringLiteral("账套名称： ") + JcFz2SSetName);
}

void TfrmJcFz2S::LoadItem(int bh, const JcFz2SItem& item) {
  rdoGrpLB->setItemIndex(ItemClassOfBh(bh));
  LayFields(true);
  edtMC->setText(item.mc);
  for (int i = 0; i < m_fieldEdits.size(); ++i) m_fieldEdits[i]->setText(item.field(JcFz2SFieldNames()[i]));
  rdoGrpWB->setItemIndex(item.foreign ? 0 : 1);
  edtWB2->setText(item.foreign ? item.wbMC : QString());
  ShowCurrencyName();
}

int TfrmJcFz2S::ChosenClassBh() const {
  const int i = rdoGrpLB->itemIndex();
  return i < 0 ? -1 : JcFz2SClasses()[i].bh;
}

void TfrmJcFz2S::FormShow() {
  JcFz2SSaved = false;
  m_addedMore = false;
  const bool add = JcFz2SMode != JcFz2SModify;
  for (QWidget* w : {static_cast<QWidget*>(btnAddMore), static_cast<QWidget*>(btnAddExit),
                     static_cast<QWidget*>(lblLB), static_cast<QWidget*>(rdoGrpLB)})
    w->setVisible(add);
  FitFormToScreen(this);
  SetEditing(true);
  ShowHelp(classTableText());
  if (!add) edtMC->setFocus();
}

void TfrmJcFz2S::LayFields(bool clear) {
  const int index = rdoGrpLB->itemIndex();
  const QStringList shown = JcFz2SFieldsOfClass(index);
  for (int i = 0; i < m_fieldEdits.size(); ++i) {
    const bool visible = shown.contains(JcFz2SFieldNames()[i]);
    m_fieldLabels[i]->setVisible(visible);
    m_fieldEdits[i]->setVisible(visible);
    if (clear) m_fieldEdits[i]->clear();
  }
  if (clear) {
    edtMC->clear();
    edtWB2->clear();
    rdoGrpWB->setItemIndex(1);
  }
  rdoGrpWB->setVisible(JcFz2SClassHasCurrency(index));
  lblNote->setVisible(index == 5 || index == 6);
  ShowCurrencyName();
}

void TfrmJcFz2S::ShowCurrencyName() {
  const bool foreign = rdoGrpWB->isVisibleTo(this) && rdoGrpWB->itemIndex() == 0;
  lblWB2->setVisible(foreign);
  edtWB2->setVisible(foreign);
}

void TfrmJcFz2S::SetEditing(bool editing) {
  const bool add = JcFz2SMode != JcFz2SModify;
  edtMC->setEnabled(editing || !add);
  for (QLineEdit* e : m_fieldEdits) e->setEnabled(editing || !add);
  edtWB2->setEnabled(editing || !add);
  rdoGrpLB->setEnabled(editing || !add);
  rdoGrpWB->setEnabled(editing || !add);
  btnSave->setEnabled(editing || !add);
  btnCancel->setEnabled(editing || !add);
  btnAddMore->setEnabled(!editing && add);
  btnAddExit->setEnabled(!editing && add);
}

void TfrmJcFz2S::ShowHelp(const QString& text) { Memo1->setPlainText(text); }

void TfrmJcFz2S::rdoGrpLBClick() {
  LayFields(true);
  ShowHelp(classText(rdoGrpLB->itemIndex()));
}

void TfrmJcFz2S::ReadItem(JcFz2SItem& item) const {
  item.mc = edtMC->text();
  for (int i = 0; i < m_fieldEdits.size(); ++i)
    item.setField(JcFz2SFieldNames()[i],
                  m_fieldEdits[i]->isVisibleTo(this) ? m_fieldEdits[i]->text() : QString());
  item.foreign = rdoGrpWB->isVisibleTo(this) && rdoGrpWB->itemIndex() == 0;
  item.wbMC = edtWB2->text();
}

bool TfrmJcFz2S::PostItem(const JcFz2SItem& item, int bh) {
  const bool add = JcFz2SMode != JcFz2SModify;
  jetdb::Dataset* items = JcKjFzItems;
  try {
    // A change goes to the caller's row only when that row is the item.
    if (items && !add &&
        (items->eof() || items->fieldByName(QStringLiteral("id")).asInteger() != JcFz2SItemId))
      items = nullptr;
    if (!items) {
      const QString sql =
          add ? QStringLiteral("select * from fzkmGL where false")
              : QStringLiteral("select * from fzkmGL where id = ") + QString::number(JcFz2SItemId);
      if (!OpenQuery(m_ownItems, JcFz2SDbName, sql, false, {}, {}, {}, {}, true)) return false;
      items = m_ownItems.get();
    }
    if (add) {
      items->append();
    } else {
      if (items->eof()) return false;
      items->edit();
    }
    WriteItemFields(*items, add, bh, item);
    items->post();
  } catch (const jetdb::Error& e) {
    if (items && items->state() != jetdb::DatasetState::Browse && items->isOpen()) items->cancel();
    ShowDbError(e.message(), DbFilePath(JcFz2SDbName));
    return false;
  }
  return true;
}

void TfrmJcFz2S::btnSaveClick() {
  const bool add = JcFz2SMode != JcFz2SModify;
  JcFz2SItem item;
  ReadItem(item);
  const int index = rdoGrpLB->itemIndex();
  if (!CheckItemFields(JcFz2SDbName, JcFz2SMode, index, JcFz2SItemId, JcFz2SOldName, item)) return;
  edtWB2->setText(item.wbMC);
  if (!PostItem(item, index < 0 ? 0 : JcFz2SClasses()[index].bh)) return;
  m_savedName = item.mc;
  ShowMessage(JcFz2SSavedMessage(m_addedMore));
  JcFz2SSaved = true;
  if (!add) {
    close();
    return;
  }
  SetEditing(false);
  btnAddMore->setFocus();
}

void TfrmJcFz2S::btnCancelClick() {
  if (JcFz2SMode == JcFz2SModify) {
    JcFz2SSaved = false;
    close();
    return;
  }
  SetEditing(false);
}

void TfrmJcFz2S::btnAddMoreClick() {
  m_addedMore = true;
  SetEditing(true);
  edtMC->clear();
  edtWB2->clear();
  rdoGrpWB->setItemIndex(1);
  ShowCurrencyName();
  edtMC->setFocus();
}

void TfrmJcFz2S::btnAddExitClick() { close(); }

void TfrmJcFz2S::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F6 && !JcFz2SDbName.isEmpty()) {
    JcFz2DspKjDbName = JcFz2SDbName;
    delete m_table;
    m_table = new TfrmJcFz2DspKj(this);
    frmJcFz2DspKj = m_table;
    m_table->exec();
    delete m_table;
    m_table = nullptr;
    frmJcFz2DspKj = nullptr;
    return;
  }
  FormDialog::keyPressEvent(event);
}

bool TfrmJcFz2S::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == edtMC) {
      ShowHelp(nameText(JcFz2SMode != JcFz2SModify));
      ActivateKeyboardLayoutAt(ImeChineseIndex);
      if (ImeForce) SetImeMode(edtMC, true);
    } else if (watched == rdoGrpWB || watched->parent() == rdoGrpWB) {
      ShowHelp(currencyText());
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmJcFz2S::FormClose() {
  delete m_table;
  m_table = nullptr;
  CloseQuery(m_ownItems, true);
}
