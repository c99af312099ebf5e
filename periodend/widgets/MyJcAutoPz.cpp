#include "periodend/widgets/MyJcAutoPz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/AutoPzShared.h"
#include "periodend/AutoVoucherStore.h"
#include "periodend/widgets/MyJcAutoPz_copy.h"
#include "periodend/widgets/MyJcAutoPz_set.h"
#include "platform/db/JetError.h"
#include "shell/MyZt_search.h"

using namespace autovoucherstore;

QPointer<TfrmJcAutoPz> frmJcAutoPz;

namespace {

// The rights of changing the definitions, and of deleting one.
constexpr int kRightGroup = 40;
constexpr int kRightEdit = 41;
constexpr int kRightDelete = 42;

const QColor kOlive(128, 128, 0);

// The current cell money green; rows of paused definitions, or of ones whose
// interval leaves out the bookkeeping month, silver; copied summaries red.
class ListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = index.row(), col = index.column();
    option->displayAlignment =
        row > 0 && (col == ColClass || col == ColZy) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    option->features &= ~QStyleOptionViewItem::WrapText;
    if (row == 0) return;
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (view && view->currentIndex() == index) {
      option->backgroundBrush = kMoneyGreen;
      option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
      option->state &= ~QStyle::State_Selected;
    } else if (col >= 1 && (index.sibling(row, ColWhen).data().toString() == QStringLiteral("暂停") ||
                            index.sibling(row, ColInBookMonth).data().toString() == QLatin1String("F"))) {
      option->backgroundBrush = kSilver;
    }
    if (col == ColZy && option->text.contains(QStringLiteral("复制_")))
      option->palette.setColor(QPalette::Text, Qt::red);
  }
};

}  // namespace

TfrmJcAutoPz::TfrmJcAutoPz(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcAutoPz"));
  setWindowTitle(QStringLiteral("期末自动生成凭证的设置"));
  BuildControls();
  LayOutControls();
  ConnectEvents();
  // FormCreate: the normal buttons, the grid, no set yet, the sets listed.
  SetSortMode(false);
  SetUpGrid();
  AutoPzDbName.clear();
  FillAccountSetCombo(m_sets, cmbZT, false);
  m_heads.clear();
  resize(1000, 700);
  FitFormToScreen(this);
}

TfrmJcAutoPz::~TfrmJcAutoPz() { FormClose(); }

void TfrmJcAutoPz::BuildControls() {
  Label1 = namedLabel(this, "Label1", QStringLiteral("期末自动生成凭证的设置"));
  QFont title = Label1->font();
  title.setPointSize(title.pointSize() + 6);
  title.setBold(true);
  Label1->setFont(title);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  QPalette olive = Memo1->palette();
  olive.setColor(QPalette::Text, kOlive);
  Memo1->setPalette(olive);
  Memo1->setPlainText(QStringList{
      QStringLiteral("△说明："), QString(),
      QStringLiteral(
          "　①凡在这里设置好的，将在结账[即：基础设置－－期末处理]时自动生成这些凭证，这些凭证就不需要手"
          "工录入了。"),
      QString(), QStringLiteral("　②在这里，可以增加以下类别的自动生成的凭证："),
      QStringLiteral("　  1)各种结转的凭证，如：收支转本年利润、本年利润转利润分配、......等等；"),
      QStringLiteral("　　2)计算各类税费的凭证，如：计算营业税、所得税、城建税、教育费附加、......等等；"),
      QStringLiteral("　　3)结转商品销售成本的凭证，如：借：主营业务成本　　贷：库存商品；"),
      QStringLiteral("　　  ......等等")}
                          .join(QLatin1Char('\n')));
  Memo1->setFixedHeight(185);
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(260);
  cmbZT->setStyleSheet(QStringLiteral("QComboBox { background: palette(button); }"));
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(28);
  pnlZT_filter->hide();
  lblBegYM = namedLabel(this, "lblBegYM");
  chkGenIfNoData =
      named(new QCheckBox(QStringLiteral("期末处理时，若无手工凭证，则以下自动凭证均不生成"), this),
            "chkGenIfNoData");
  lblMemo = namedLabel(this, "lblMemo", QStringLiteral("□ 表中整行灰色则表示暂停、或记账年月不在有效区间内"));
  StrGrd_mc = named(new StringGrid(2, ListColumnCount, this), "StrGrd_mc");
  btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除"));
  btnModi = namedButton(this, "btnModi", QStringLiteral("查看、修改"));
  btnCopy = namedButton(this, "btnCopy", QStringLiteral("从某制度或某账套复制"));
  btnSort = namedButton(this, "btnSort", QStringLiteral("排序"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnSort_save = namedButton(this, "btnSort_save", QStringLiteral("保存排序"));
  btnSort_cancel = namedButton(this, "btnSort_cancel", QStringLiteral("取消排序"));
  for (QPushButton* b : {btnAdd, btnDel, btnModi, btnCopy, btnSort, btnClose, btnSort_save, btnSort_cancel})
    b->setAutoDefault(false);
}

void TfrmJcAutoPz::LayOutControls() {
  auto* set = fieldRow(this, {QStringLiteral("选择账套："), cmbZT, pnlZT_filter, lblBegYM});
  set->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnDel, btnModi, btnCopy, btnSort, btnSort_save, btnSort_cancel})
    buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Label1, 0, Qt::AlignHCenter);
  v->addWidget(Memo1);
  v->addLayout(set);
  v->addWidget(chkGenIfNoData);
  v->addWidget(lblMemo);
  v->addWidget(StrGrd_mc, 1);
  v->addLayout(buttons);
}

void TfrmJcAutoPz::ConnectEvents() {
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(chkGenIfNoData, &QCheckBox::clicked, this, [this] { chkGenIfNoDataClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(btnSort, &QPushButton::clicked, this, [this] { btnSortClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnSort_save, &QPushButton::clicked, this, [this] { btnSort_saveClick(); });
  connect(btnSort_cancel, &QPushButton::clicked, this, [this] { btnSort_cancelClick(); });
  connect(StrGrd_mc, &StringGrid::cellDoubleClicked, this, [this] {
    if (!m_sorting) btnModiClick();
  });
  StrGrd_mc->viewport()->installEventFilter(this);
}

void TfrmJcAutoPz::SetUpGrid() {
  StrGrd_mc->setItemDelegate(new ListDelegate(StrGrd_mc));
  StrGrd_mc->setFixedRows(1);
  StrGrd_mc->setFixedCols(0);
  StrGrd_mc->setWordWrap(false);
  static const char* const titles[] = {"生成顺序", "类别",     "摘要",
                                       "有效区间", "生成时间", "结转内容",
                                       "结转方式", "bh",       "记账年月是否在有效区间"};
  static const int widths[] = {80, 180, 280, 180, 80, 185, 185, 0, 0};
  for (int c = 0; c < ListColumnCount; ++c) {
    StrGrd_mc->setCell(c, 0, QString::fromUtf8(titles[c]));
    if (widths[c] > 0)
      StrGrd_mc->setColWidth(c, widths[c]);
    else
      StrGrd_mc->setColumnHidden(c, true);
  }
  StrGrd_mc->setRowHeight(0, 30);
  StrGrd_mc->setRowHeight(1, 30);
}

bool TfrmJcAutoPz::HasAccountSets() const { return cmbZT->count() > 0; }

void TfrmJcAutoPz::FormShow() {
  chkGenIfNoData->setChecked(IniReadString(IniFileName(), QStringLiteral("AutoPZ"),
                                           QStringLiteral("GenIfNoData"),
                                           QStringLiteral("0")) == QLatin1String("1"));
  pnlZT_filter->setVisible(cmbZT->count() > 4);
  const int index = cmbZT->count() == 1 ? 0 : DefaultAccountSetIndexCombo(m_sets, cmbZT);
  if (index >= 0) {
    cmbZT->setCurrentIndex(index);
    cmbZTSelect();
  }
}

void TfrmJcAutoPz::FormClose() {
  CloseQuery(m_sets, true);
  m_heads.clear();
}

void TfrmJcAutoPz::cmbZTSelect() {
  AutoPzDbName.clear();
  AutoPzSetName.clear();
  AutoPzSetCodeRule.clear();
  AutoPzSetSystem.clear();
  AutoPzSetStartYear = AutoPzSetStartMonth = AutoPzSetBookYear = AutoPzSetBookMonth = 0;
  lblBegYM->clear();
  if (m_sets && cmbZT->currentIndex() >= 0 && LocateAccountSet(m_sets, cmbZT->currentText().trimmed())) {
    try {
      auto f = [this](const char* name) { return m_sets->fieldByName(QLatin1String(name)); };
      const QString db = f("dbname").asString().trimmed();
      AutoPzSetName = f("mc").asString();
      AutoPzSetCodeRule = f("kjgs").asString().trimmed();
      AutoPzSetSystem = f("eMail").asString();
      AutoPzSetStartYear = int(f("beginYear").asInteger());
      AutoPzSetStartMonth = int(f("beginMonth").asInteger());
      AutoPzSetBookYear = int(f("jzYear").asInteger());
      AutoPzSetBookMonth = int(f("jzMonth").asInteger());
      if (AccountSetDbExists(db, true)) AutoPzDbName = db;
      lblBegYM->setText(QStringLiteral("[启用年月:") + QString::number(AutoPzSetStartYear) +
                        QLatin1Char('.') + QString::number(AutoPzSetStartMonth) + QStringLiteral(";") +
                        QStringLiteral("记账年月:") + QString::number(AutoPzSetBookYear) + QLatin1Char('.') +
                        QString::number(AutoPzSetBookMonth) + QStringLiteral("]"));
    } catch (const jetdb::Error& e) {
      AutoPzDbName.clear();
      ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    }
  }
  ReloadList();
}

// Paused sets stay out here too: their definitions are not to be changed.
void TfrmJcAutoPz::pnlZT_filterClick() {
  AutoPzDbName.clear();
  FillAccountSetCombo(m_sets, cmbZT, false);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0)
    cmbZTSelect();
  else
    ReloadList();
  cmbZT->setFocus();
}

void TfrmJcAutoPz::chkGenIfNoDataClick() {
  const QString ini = IniFileName();
  const bool ticked = chkGenIfNoData->isChecked();
  if (!IniWriteString(ini, QStringLiteral("AutoPZ"), QStringLiteral("GenIfNoData"),
                      ticked ? QStringLiteral("1") : QStringLiteral("0"))) {
    // The tick shows what the period end will read.
    chkGenIfNoData->setChecked(!ticked);
    ShowIniWriteFailed(ini);
  }
}

bool TfrmJcAutoPz::SetChosen() {
  if (!AutoPzDbName.isEmpty() && !AutoPzSetName.isEmpty()) return true;
  ShowMessage(QStringLiteral("请先选择一个账套！"));
  return false;
}

int TfrmJcAutoPz::SelectedDefinitionRow() const {
  const int row = StrGrd_mc->currentRow();
  if (row < 1 || row >= StrGrd_mc->rowCount()) return -1;
  if (StrGrd_mc->cell(ColClass, row).isEmpty() || StrGrd_mc->cell(ColBh, row).isEmpty()) return -1;
  return row;
}

bool TfrmJcAutoPz::ReadAutoPzRecord(int bh) {
  for (const AutoVoucherHead& h : m_heads)
    if (h.bh == bh) {
      AutoPzCurrent = h;
      return true;
    }
  return false;
}

void TfrmJcAutoPz::ReloadList(int selectBh) {
  m_heads.clear();
  if (!AutoPzDbName.isEmpty() && !ReadHeads(AutoPzDbName, &m_heads)) m_heads.clear();
  AutoPzCurrent = AutoVoucherHead{};
  if (m_heads.isEmpty())
    AutoPzCurrent.bz = QStringLiteral("0");
  else
    AutoPzCurrent = m_heads.first();

  StrGrd_mc->hide();
  StrGrd_mc->setRowCount(2);
  for (int c = 0; c < ListColumnCount; ++c) StrGrd_mc->setCell(c, 1, QString());
  QList<QStringList> rows;
  for (const AutoVoucherHead& h : m_heads) rows << ListRowTexts(h, AutoPzSetBookYear, AutoPzSetBookMonth);
  if (rows.size() > 1) StrGrd_mc->setRowCount(int(rows.size()) + 1);
  StrGrd_mc->setRowsTexts(1, rows);
  for (int r = 1; r < StrGrd_mc->rowCount(); ++r) StrGrd_mc->setRowHeight(r, 30);
  StrGrd_mc->show();
  SelectRowOfBh(selectBh);
}

void TfrmJcAutoPz::SelectRowOfBh(int bh) {
  int row = 1;
  for (int r = 1; bh >= 0 && r < StrGrd_mc->rowCount(); ++r)
    if (StrGrd_mc->cell(ColBh, r) == QString::number(bh)) row = r;
  StrGrd_mc->setCurrentCell(row, ColZy);
}

void TfrmJcAutoPz::SetSortMode(bool on) {
  m_sorting = on;
  for (QWidget* w :
       std::initializer_list<QWidget*>{cmbZT, btnAdd, btnDel, btnModi, btnCopy, btnClose, btnSort})
    w->setVisible(!on);
  // The search changes the set as the list does: not while sorting.
  pnlZT_filter->setVisible(!on && cmbZT->count() > 4);
  btnSort_save->setVisible(on);
  btnSort_cancel->setVisible(on);
}

void TfrmJcAutoPz::btnAddClick() {
  if (!HasRight(kRightGroup, kRightEdit) || !SetChosen()) return;
  if (!ShowAutoPzEditor(this, true)) return;
  // A new definition takes the largest bh of the set plus 1.
  ReloadList();
  int newest = -1;
  for (const AutoVoucherHead& h : m_heads) newest = std::max(newest, h.bh);
  SelectRowOfBh(newest);
}

void TfrmJcAutoPz::btnModiClick() {
  if (!HasRight(kRightGroup, kRightEdit) || !SetChosen()) return;
  const int row = SelectedDefinitionRow();
  if (row < 0) return;
  const int bh = StrGrd_mc->cell(ColBh, row).toInt();
  if (!ReadAutoPzRecord(bh)) return;
  if (ShowAutoPzEditor(this, false)) ReloadList(bh);
}

void TfrmJcAutoPz::btnDelClick() {
  if (!HasRight(kRightGroup, kRightDelete) || !SetChosen()) return;
  const int row = SelectedDefinitionRow();
  if (row < 0) return;
  if (!AskYesNo(QStringLiteral("确实要删除该项吗？\r\n\r\n") + QStringLiteral("【") +
                StrGrd_mc->cell(ColZy, row) + QStringLiteral("】")))
    return;
  bool found = false;
  QString error;
  if (!DeleteDefinition(AutoPzDbName, StrGrd_mc->cell(ColBh, row).toInt(), &found, &error)) {
    ShowDbError(error, DbFilePath(AutoPzDbName));
    return;
  }
  ReloadList();
  ShowMessage(QStringLiteral("删除成功！"));
}

void TfrmJcAutoPz::btnCopyClick() {
  if (!HasRight(kRightGroup, kRightEdit) || !SetChosen()) return;
  auto* copy = new TfrmJcAutoPz_copy(this);
  frmJcAutoPz_copy = copy;
  AutoPzCopyTargetDb = AutoPzDbName;
  copy->lblZT_to->setText(AutoPzSetName);
  copy->lblKjgs_to->setText(AutoPzSetCodeRule);
  copy->lblKjzd_to->setText(AutoPzSetSystem);
  copy->exec();
  SetSortMode(false);
  ReloadList();
  delete copy;
}

void TfrmJcAutoPz::btnSortClick() {
  if (!HasRight(kRightGroup, kRightEdit) || !SetChosen()) return;
  SetSortMode(true);
  ShowMessage(QStringLiteral("鼠标按住[生成顺序]列的某行，\r\n并将其拖到适当位置即可排序。"));
}

void TfrmJcAutoPz::StrGrd_mcRowMoved(int FromIndex, int ToIndex) {
  Q_UNUSED(FromIndex);
  Q_UNUSED(ToIndex);
  if (m_sorting) return;
  // Without the right the moved row goes back where it was.
  if (!HasRight(kRightGroup, kRightEdit)) {
    ReloadList();
    return;
  }
  SetSortMode(true);
}

void TfrmJcAutoPz::btnSort_saveClick() {
  if (!HasRight(kRightGroup, kRightEdit) || !SetChosen()) return;
  QList<int> bhs;
  for (int r = 1; r < StrGrd_mc->rowCount(); ++r) {
    bool ok = false;
    const int bh = StrGrd_mc->cell(ColBh, r).toInt(&ok);
    if (ok) bhs << bh;
  }
  QString error;
  if (!SaveOrder(AutoPzDbName, bhs, &error)) {
    // Still sorting: the order shown can be saved again or given up.
    ShowDbError(error, DbFilePath(AutoPzDbName));
    return;
  }
  SetSortMode(false);
  ReloadList();
  ShowMessage(QStringLiteral("新的排序已生效。"));
}

void TfrmJcAutoPz::btnSort_cancelClick() {
  SetSortMode(false);
  ReloadList();
  ShowMessage(QStringLiteral("排序已取消，恢复到了原来状态。"));
}

// A row is dragged by its 生成顺序 cell and dropped on another row.
bool TfrmJcAutoPz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StrGrd_mc->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const QModelIndex at = StrGrd_mc->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      m_dragRow =
          at.isValid() && at.column() == ColXh && at.row() >= 1 && !StrGrd_mc->cell(ColBh, at.row()).isEmpty()
              ? at.row()
              : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 1) {
      const QModelIndex at = StrGrd_mc->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      const int from = m_dragRow;
      m_dragRow = -1;
      if (at.isValid() && at.row() >= 1 && at.row() != from && !StrGrd_mc->cell(ColBh, at.row()).isEmpty()) {
        const int to = at.row();
        std::vector<int> order;
        if (from < to) {
          for (int r = from + 1; r <= to; ++r) order.push_back(r);
          order.push_back(from);
        } else {
          order.push_back(from);
          for (int r = to; r < from; ++r) order.push_back(r);
        }
        StrGrd_mc->reorderRows(std::min(from, to), order);
        StrGrd_mc->setCurrentCell(to, ColXh);
        StrGrd_mcRowMoved(from, to);
        return true;
      }
    }
  }
  return FormDialog::eventFilter(watched, event);
}
