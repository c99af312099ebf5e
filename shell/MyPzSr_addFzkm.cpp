#include "shell/MyPzSr_addFzkm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetError.h"
#include "shell/AddFzkmSave.h"

QString AddItemDbName;
QString AddItemClassText;
int AddItemState = 0;
int AddItemClass = 0;
QString AddItemClassName;

namespace {

enum Column { ColNo, ColName, ColRemark, ColUnit, ColForeign, ColCurrency, ColId, ColBh, ColumnCount = 10 };
constexpr int kRowHeight = 35;
constexpr int kListHeight = 330;

// Rights of 基础设置: adding and changing auxiliary items.
constexpr int kRightsGroup = 30;
constexpr int kAddRight = 35;
constexpr int kModifyRight = 37;

}  // namespace

TfrmPzSr_addFzkm::TfrmPzSr_addFzkm(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_addFzkm"));

  btnExit = namedButton(this, "btnExit", QStringLiteral("退出&Z"));
  btnMore = namedButton(this, "btnMore", QStringLiteral("↓  显示更多功能"));
  lblTitle = namedLabel(this, "lblTitle");
  lblTitle->setStyleSheet(QStringLiteral("color: blue"));

  pnlInput = named(new QGroupBox(this), "pnlInput");
  edtMC = namedEdit(pnlInput, "edtMC", 50);
  edtBZ = namedEdit(pnlInput, "edtBZ", 20);
  lblUnit = namedLabel(pnlInput, "lblUnit", QStringLiteral("计量单位："));
  edtUnit = namedEdit(pnlInput, "edtUnit", 50);
  rdoGrpIsWB = named(new QGroupBox(QStringLiteral("是否外币："), pnlInput), "rdoGrpIsWB");
  rdoNo = named(new QRadioButton(QStringLiteral("否"), rdoGrpIsWB), "rdoGrpIsWB_No");
  rdoYes = named(new QRadioButton(QStringLiteral("是"), rdoGrpIsWB), "rdoGrpIsWB_Yes");
  rdoNo->setChecked(true);
  rdoGrpIsWB->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  lblWBMC = namedLabel(pnlInput, "lblWBMC", QStringLiteral("外币名称："));
  edtWBMC = namedEdit(pnlInput, "edtWBMC", 20);
  btnYES = namedButton(pnlInput, "btnYES", QStringLiteral("保存&S"));
  btnNO = namedButton(pnlInput, "btnNO", QStringLiteral("不保存"));
  {
    auto* radios = new QHBoxLayout(rdoGrpIsWB);
    radios->addWidget(rdoNo);
    radios->addWidget(rdoYes);
    radios->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("名称："), pnlInput), 0, 0);
    grid->addWidget(edtMC, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注："), pnlInput), 1, 0);
    grid->addWidget(edtBZ, 1, 1);
    grid->addWidget(lblUnit, 2, 0);
    grid->addWidget(edtUnit, 2, 1);
    grid->addWidget(rdoGrpIsWB, 3, 0, 1, 2);
    grid->addWidget(lblWBMC, 4, 0);
    grid->addWidget(edtWBMC, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto* v = new QVBoxLayout(pnlInput);
    v->addLayout(grid);
    v->addLayout(buttons);
  }

  pnlList = named(new QWidget(this), "pnlList");
  StringGrid1 = named(new StringGrid(pnlList), "StringGrid1");
  btnAdd = namedButton(pnlList, "btnAdd", QStringLiteral("增加"));
  btnModi = namedButton(pnlList, "btnModi", QStringLiteral("修改"));
  btnDel = namedButton(pnlList, "btnDel", QStringLiteral("删除"));
  btnDel->hide();  // items are not deleted here
  edtFilter = namedEdit(pnlList, "edtFilter", 40);
  btnFilter = namedButton(pnlList, "btnFilter", QStringLiteral("↑  过滤"));
  {
    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnModi);
    side->addWidget(btnDel);
    side->addStretch();
    side->addWidget(edtFilter);
    side->addWidget(btnFilter);
    auto* h = new QHBoxLayout(pnlList);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(StringGrid1, 1);
    h->addLayout(side);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(lblTitle, 1);
  top->addWidget(btnMore);
  top->addWidget(btnExit);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(pnlInput);
  v->addWidget(pnlList, 1);
  v->setSizeConstraint(QLayout::SetDefaultConstraint);

  for (QPushButton* b : {btnExit, btnMore, btnYES, btnNO, btnAdd, btnModi, btnDel, btnFilter})
    b->setAutoDefault(false);
  btnYES->setDefault(true);

  StringGrid1->setColumnCount(ColumnCount);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedCols(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // The focused cell on money green.
  QPalette colours = StringGrid1->palette();
  colours.setColor(QPalette::Highlight, kMoneyGreen);
  colours.setColor(QPalette::HighlightedText, Qt::black);
  StringGrid1->setPalette(colours);
  // 行号 takes a little more than its designed 28 pixels to be read whole.
  const int widths[ColumnCount] = {36, 280, 140, 50, 40, 60, 0, 0, 0, 0};
  int gridWidth = 2 * StringGrid1->frameWidth() + 20;
  for (int c = 0; c < ColumnCount; ++c) {
    StringGrid1->setColWidth(c, widths[c]);
    gridWidth += widths[c];
  }
  StringGrid1->setMinimumSize(gridWidth, kListHeight);
  edtFilter->setMaximumWidth(btnFilter->sizeHint().width() + 20);

  // Wide enough for the list; the height follows what shows.
  resize(sizeHint());

  edtMC->installEventFilter(this);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnMore, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnMoreClick);
  connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnYESClick);
  connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnNOClick);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnAddClick);
  connect(btnModi, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnModiClick);
  connect(btnFilter, &QPushButton::clicked, this, &TfrmPzSr_addFzkm::btnFilterClick);
  connect(edtFilter, &QLineEdit::textChanged, this, &TfrmPzSr_addFzkm::btnFilterClick);
  connect(rdoYes, &QRadioButton::toggled, this, &TfrmPzSr_addFzkm::rdoGrpIsWBClick);

  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
}

TfrmPzSr_addFzkm::~TfrmPzSr_addFzkm() { FormClose(); }

void TfrmPzSr_addFzkm::setVisible(bool visible) {
  // The fields and the size are settled before the window appears, so it
  // opens at its size.
  if (visible && !m_shown) {
    m_shown = true;
    FormShow();
  }
  FormDialog::setVisible(visible);
}

void TfrmPzSr_addFzkm::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!m_placed && !event->spontaneous()) {
    m_placed = true;
    m_openedAt = pos();
  }
}

void TfrmPzSr_addFzkm::FormShow() {
  AddItemClass = AuxClassOfAttribute(AddItemClassText.trimmed().toInt());
  AddItemClassName = AuxClassName(AddItemClass, false);

  const bool unit = FzkmClassHasUnit(AddItemClass);
  const bool currency = FzkmClassHasCurrency(AddItemClass);
  lblUnit->setVisible(unit);
  edtUnit->setVisible(unit);
  rdoGrpIsWB->setVisible(currency);
  rdoGrpIsWBClick();
  StringGrid1->setColumnHidden(ColUnit, !unit);
  StringGrid1->setColumnHidden(ColForeign, !currency);
  StringGrid1->setColumnHidden(ColCurrency, !currency);
  for (int c : {int(ColId), int(ColBh), 8, 9}) StringGrid1->setColumnHidden(c, true);
  StringGrid1->setRowTexts(0, {QStringLiteral("行号"), AddItemClassName + QStringLiteral("名称"),
                               QStringLiteral("备注"), QStringLiteral("计量单位"), QStringLiteral("外币"),
                               QStringLiteral("外币币名"), QStringLiteral("FzID"), QStringLiteral("BH")});
  for (int c = 0; c < ColumnCount; ++c) StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);

  LoadItems();
  SetState(AddItemState);

  // Opens with only the input panel; 显示更多功能 shows the list.
  m_grown = false;
  pnlList->hide();
  btnMore->show();
  FitHeight();
  if (AddItemState != 0) edtMC->setFocus();
}

void TfrmPzSr_addFzkm::FitHeight() {
  // Hidden panels and fields count at once, not after the next layout pass.
  layout()->invalidate();
  layout()->activate();
  resize(width(), sizeHint().height());
}

void TfrmPzSr_addFzkm::FormClose() { CloseQuery(m_items, true); }

bool TfrmPzSr_addFzkm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtMC && event->type() == QEvent::FocusIn) ActivateKeyboardLayoutAt(ImeChineseIndex);
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzSr_addFzkm::SetState(int state) {
  AddItemState = state;
  const bool editing = state == 1 || state == 3;
  pnlInput->setVisible(editing);
  for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnModi, edtFilter, btnFilter, StringGrid1})
    w->setEnabled(!editing);
  if (state == 1)
    lblTitle->setText(QStringLiteral("请输入要 增加 的 [") + AddItemClassName + QStringLiteral("] 信息："));
  else if (state == 3)
    lblTitle->setText(QStringLiteral("请输入要 修改 的 [") + AddItemClassName + QStringLiteral("] 信息："));
  else
    lblTitle->clear();
}

void TfrmPzSr_addFzkm::ClearInput() {
  for (QLineEdit* e : {edtMC, edtBZ, edtUnit, edtWBMC}) e->clear();
  rdoNo->setChecked(true);
  m_id = 0;
}

void TfrmPzSr_addFzkm::rdoGrpIsWBClick() {
  const bool show = FzkmClassHasCurrency(AddItemClass) && rdoYes->isChecked();
  lblWBMC->setVisible(show);
  edtWBMC->setVisible(show);
}

void TfrmPzSr_addFzkm::LoadItems(const QString& selectName) {
  if (!OpenQuery(m_items, AddItemDbName, FzkmItemsSql(AddItemClass), false, {}, {}, {}, {}, true)) {
    StringGrid1->clearRows();
    return;
  }
  btnFilterClick();
  if (!selectName.isEmpty()) FillGrid(selectName);
}

void TfrmPzSr_addFzkm::btnFilterClick() {
  if (!m_items || !m_items->isOpen()) return;
  const QString filter = FzkmListFilter(edtFilter->text());
  try {
    m_items->setFiltered(false);
    if (!filter.isEmpty()) {
      m_items->setFilter(filter);
      m_items->setFiltered(true);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(AddItemDbName));
  }
  FillGrid({});
}

void TfrmPzSr_addFzkm::FillGrid(const QString& selectName) {
  StringGrid1->setUpdatesEnabled(false);
  StringGrid1->clearRows();
  int selected = 1;
  if (m_items && m_items->isOpen()) {
    StringGrid1->setRowCount(std::max(m_items->recordCount(), 1) + 1);
    int row = 1;
    for (m_items->first(); !m_items->eof(); m_items->next(), ++row) {
      auto text = [this](const char* field) { return m_items->fieldByName(QLatin1String(field)).asString(); };
      const QString name = text("mc");
      StringGrid1->setRowTexts(
          row, {QString::number(row), name, text("bz"), text("dwmc"),
                m_items->fieldByName(QStringLiteral("sx")).asInteger() == 1 ? QStringLiteral("是")
                                                                            : QStringLiteral("否"),
                text("wbmc"), text("id"), text("bh")});
      for (int c : {ColUnit, ColForeign}) StringGrid1->setCellAlignment(c, row, Qt::AlignCenter);
      if (!selectName.isEmpty() && name == selectName) selected = row;
    }
    m_items->first();
  }
  StringGrid1->setUpdatesEnabled(true);
  StringGrid1->setCurrentCell(selected, ColName);
}

void TfrmPzSr_addFzkm::ShowList(int above) {
  m_grown = true;
  btnMore->hide();
  pnlList->show();
  FitHeight();
  move(m_openedAt.x(), m_openedAt.y() - above);
}

void TfrmPzSr_addFzkm::btnMoreClick() {
  if (AddItemState == 1 || AddItemState == 3) {
    ShowMessage(QStringLiteral("目前处在[") +
                (AddItemState == 1 ? QStringLiteral("增加") : QStringLiteral("修改")) +
                QStringLiteral("]状态，须点击 [不保存] 才能显示更多功能！"));
    return;
  }
  ShowList(50);
}

void TfrmPzSr_addFzkm::btnAddClick() {
  if (AddItemState != 0 || !HasRight(kRightsGroup, kAddRight)) return;
  edtMC->clear();
  edtBZ->clear();
  m_id = 0;
  SetState(1);
  edtMC->setFocus();
}

void TfrmPzSr_addFzkm::btnModiClick() {
  if (AddItemState != 0) return;
  const int row = StringGrid1->currentRow();
  const int id = row >= 1 ? StringGrid1->cell(ColId, row).toInt() : 0;
  if (id <= 0) {
    ShowMessage(QStringLiteral("请先点击表格中要修改的项目！"));
    return;
  }
  if (!HasRight(kRightsGroup, kModifyRight)) return;
  edtMC->setText(StringGrid1->cell(ColName, row));
  edtBZ->setText(StringGrid1->cell(ColRemark, row));
  edtUnit->setText(StringGrid1->cell(ColUnit, row));
  (StringGrid1->cell(ColForeign, row) == QStringLiteral("是") ? rdoYes : rdoNo)->setChecked(true);
  edtWBMC->setText(StringGrid1->cell(ColCurrency, row));
  m_id = id;
  SetState(3);
  edtMC->setFocus();
}

void TfrmPzSr_addFzkm::btnNOClick() {
  ClearInput();
  SetState(0);
  ShowList(30);
}

void TfrmPzSr_addFzkm::btnYESClick() {
  if (AddItemState != 1 && AddItemState != 3) return;
  const bool adding = AddItemState == 1;
  if (!HasRight(kRightsGroup, adding ? kAddRight : kModifyRight)) return;

  FzkmItem item;
  item.id = adding ? 0 : m_id;
  item.cls = AddItemClass;
  item.name = edtMC->text().trimmed();
  item.remark = edtBZ->text();
  item.unit = edtUnit->text();
  item.foreign = FzkmClassHasCurrency(AddItemClass) && rdoYes->isChecked();
  item.currency = edtWBMC->text();
  const FzkmProblem problem = CheckFzkmItem(AddItemDbName, item);
  if (problem == FzkmProblem::ReadFailed) return;
  if (problem != FzkmProblem::None) {
    ShowMessage(FzkmProblemMessage(problem, item));
    (problem == FzkmProblem::NoCurrency ? edtWBMC : edtMC)->setFocus();
    return;
  }
  if (!SaveFzkmItem(AddItemDbName, item)) return;

  ShowMessage(QStringLiteral("保存完毕！"));
  ClearInput();
  SetState(0);
  {
    // The whole class shows, so the saved item can be selected.
    const QSignalBlocker quiet(edtFilter);
    edtFilter->clear();
  }
  LoadItems(item.name);
  if (!m_grown) ShowList(30);
  StringGrid1->setFocus();
}
