#include "ledgersetup/MyJcFz2S_set_gdzc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/AmountDelegate.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/GdzcSettings.h"
#include "ledgersetup/ItemSettingsWindow.h"
#include "ledgersetup/MyJcFz2S_dsp_gdzc.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"

QString SetGdzcSetName;

namespace {

constexpr int kFirstRow = 2;
const QString kNoSet = QStringLiteral("请先选择一个账套！");

bool isIntColumn(int c) {
  return c == GdzcCol::Y1 || c == GdzcCol::M1 || c == GdzcCol::BuyY || c == GdzcCol::BuyM ||
         c == GdzcCol::UseY;
}

// The width of the fzkmGL column a text cell is stored in; 0 for others.
int textColumnWidth(int c) {
  switch (c) {
    case GdzcCol::Unit:
      return 50;  // dwmc
    case GdzcCol::Firm:
      return 40;         // f_firm
    case GdzcCol::Note:  // bz
    case GdzcCol::No:
    case GdzcCol::Lb:
    case GdzcCol::Depart:
    case GdzcCol::Status:
      return 20;
    default:
      return 0;
  }
}

// Digits only in the year, month and years-of-use columns; a signed number
// with at most 2 decimals in the two money columns; texts no longer than
// their columns.
void prepareAssetEditor(QWidget* editor, int c) {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return;
  if (isIntColumn(c))
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
  else if (c == GdzcCol::Resi || c == GdzcCol::PerPer)
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?\\d*(\\.\\d{0,2})?")), edit));
  else if (const int width = textColumnWidth(c); width > 0)
    edit->setMaxLength(width);
}

}  // namespace

TfrmJcFz2S_set_gdzc::TfrmJcFz2S_set_gdzc(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcFz2S_set_gdzc"));
  setWindowTitle(QStringLiteral("录入固定资产信息"));

  auto* title = titleLabel(this, QStringLiteral("录入固定资产信息"));
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  lblYM = namedLabel(this, "lblYM");
  chkLockToMC = named(new QCheckBox(QStringLiteral("锁定名称列不滚动"), this), "chkLockToMC");
  chkLockToMC->setChecked(true);
  chkDspNoUse = named(new QCheckBox(QStringLiteral("显示不需要的列"), this), "chkDspNoUse");
  connect(chkLockToMC, &QCheckBox::toggled, this, [this] { ApplyOptionalAssetColumns(); });
  connect(chkDspNoUse, &QCheckBox::toggled, this, [this] { ApplyOptionalAssetColumns(); });
  edtSearch = namedEdit(this, "edtSearch", 40);
  edtSearch->setMaximumWidth(160);
  edtSearch->installEventFilter(this);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    PaintCells();
  });
  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到 Excel"));
  Label1 = namedLabel(this, "Label1");
  Label1->setText(QStringLiteral("▲先在[辅助科目设置－固定资产类]里增加固定资产的名称，才会出现在本表"));
  lblF5 = namedLabel(this, "lblF5");
  lblF5->setText(QStringLiteral("▲按 F5 或双击可以选择：折旧费计入的会计科目、辅助科目"));
  lblF5->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  lblHint = namedLabel(this, "lblHint");
  lblHint->setText(QStringLiteral("▲按 F6 可以显示当前行固定资产数量等信息"));

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setToolTip(QStringLiteral("▲按 F6 可以显示当前行固定资产数量等信息"));
  auto* whole = new ItemCellDelegate(StringGrid1, false, prepareAssetEditor);
  for (int c : {GdzcCol::Y1, GdzcCol::M1, GdzcCol::BuyY, GdzcCol::BuyM, GdzcCol::UseY, GdzcCol::Unit,
                GdzcCol::Note, GdzcCol::No, GdzcCol::Lb, GdzcCol::Firm, GdzcCol::Depart, GdzcCol::Status})
    StringGrid1->setItemDelegateForColumn(c, whole);
  auto* figures = new ItemCellDelegate(StringGrid1, true, prepareAssetEditor);
  for (int c : {GdzcCol::Resi, GdzcCol::PerPer}) StringGrid1->setItemDelegateForColumn(c, figures);
  StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);
  // The editor is always open, so leaving a cell commits it: only a changed
  // text marks the row.
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col) {
    m_cellBefore = StringGrid1->cell(col, row);
    // The name is never current: the keys step over it to the unit.
    if (col == GdzcCol::Name && row >= kFirstRow)
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (StringGrid1->currentColumn() == GdzcCol::Name)
              StringGrid1->setCurrentCell(StringGrid1->currentRow(), GdzcCol::Unit);
          },
          Qt::QueuedConnection);
  });
  connect(StringGrid1, &StringGrid::cellEdited, this, [this](int, int row, const QString& text) {
    if (text != m_cellBefore) Mark(row);
    m_cellBefore = text;
  });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row, int col) {
    if (col == GdzcCol::Account)
      PickAccount(row);
    else if (col == GdzcCol::Item)
      PickItem(row, false);
  });

  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
  Memo1->setFixedHeight(96);

  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnToXLS, btnSave, btnCancel}) b->setAutoDefault(false);
  connect(btnToXLS, &QPushButton::clicked, this, [this] {
    if (!m_dbName.isEmpty())
      ExportGridToExcel(StringGrid1, cmbZT->currentText() + QStringLiteral("_固定资产信息表.xlsx"), QString(),
                        0, QString(), QString(), QString());
  });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  auto* top = new QHBoxLayout;
  top->addWidget(title);
  top->addSpacing(16);
  top->addWidget(new QLabel(QStringLiteral("选择账套："), this));
  top->addWidget(cmbZT);
  top->addWidget(lblYM);
  top->addStretch();
  top->addWidget(chkLockToMC);
  top->addWidget(chkDspNoUse);
  top->addWidget(new QLabel(QStringLiteral("查找："), this));
  top->addWidget(edtSearch);
  auto* hints = new QHBoxLayout;
  hints->addWidget(Label1);
  hints->addWidget(lblF5);
  hints->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnToXLS);
  bottom->addWidget(lblHint);
  bottom->addStretch();
  bottom->addWidget(btnSave);
  bottom->addWidget(btnCancel);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(hints);
  v->addWidget(StringGrid1, 1);
  v->addWidget(Memo1);
  v->addLayout(bottom);
  v->addSpacing(18);
  resize(1000, 640);
}

TfrmJcFz2S_set_gdzc::~TfrmJcFz2S_set_gdzc() { FormClose(); }

void TfrmJcFz2S_set_gdzc::FormShow() {
  FitFormToScreen(this);
  setMinimumSize(size());
  Memo1->setPlainText(QStringLiteral(
      "●若需自动折旧，则：开始折旧年月、月折旧额、折旧费计入科目，这三项信息必须录入完整；"
      "　　◆◆◆◆◆其他的列都可以不填。\n"
      "●若不想让某个资产计提折旧，月折旧额录入为 0、或折旧费计入科目不选择即可。\n"
      "●按以下规则自动生成凭证：从开始年月起，对每台设备，按其月折旧额，提取到 (原值 - 累计折旧 - "
      "残值)为0止\n"
      "●资产的数量、单价、金额(即：原值)：在 [初始余额录入] 或平时的 [凭证输入] 中录入。"));
  m_dbName.clear();
  FillAccountSetCombo(m_sets, cmbZT, false);
  LayoutAssetGrid();
  ClearAssetGrid();
  PresetChosenSet(cmbZT, SetGdzcSetName, [this] { cmbZTSelect(); });
}

void TfrmJcFz2S_set_gdzc::cmbZTSelect() {
  m_dbName.clear();
  ChosenSet set;
  if (!ReadChosenSet(m_sets, cmbZT->currentText().trimmed(), set)) return;
  m_setName = set.name;
  m_jzYear = set.jzYear;
  m_jzMonth = set.jzMonth;
  if (AccountSetDbExists(set.dbname, true)) m_dbName = set.dbname;
  lblYM->setText(set.periodText());
  ClearAssetGrid();
  FillAssetGrid();
  SelectKm2Reload = true;
}

void TfrmJcFz2S_set_gdzc::LayoutAssetGrid() {
  StringGrid1->setColumnCount(GdzcCol::Count);
  StringGrid1->setFixedRows(2);
  if (StringGrid1->rowCount() < 3) StringGrid1->setRowCount(3);
  const QStringList top{"行号",        "ID",          "修改标记",   "new_kjdm",     "new_fdzm1", "kjsx",
                        "fzsx",        "资产名称",    "计量",       "备注",         "开始折 ",   "旧时间",
                        "每计量单位 ", "[即1台设备]", "折旧费计入", "的科目",       "资产编号",  "资产类别",
                        "生产厂家",    "购买年",      "月",         "预计使用年限", "使用部门",  "使用状态"};
  QStringList second(GdzcCol::Count);
  second[GdzcCol::Unit] = QStringLiteral("单位");
  second[GdzcCol::Y1] = QStringLiteral("年");
  second[GdzcCol::M1] = QStringLiteral("月");
  second[GdzcCol::Resi] = QStringLiteral("残值");
  second[GdzcCol::PerPer] = QStringLiteral("月折旧额");
  second[GdzcCol::Account] = QStringLiteral("会计科目");
  second[GdzcCol::Item] = QStringLiteral("辅助科目");
  StringGrid1->setRowTexts(0, top);
  StringGrid1->setRowTexts(1, second);
  // Pairs of captions read across their two columns.
  for (int c = 0; c < GdzcCol::Count; ++c)
    for (int r = 0; r < 2; ++r) {
      Qt::Alignment a = Qt::AlignHCenter;
      if (r == 0 && (c == GdzcCol::Y1 || c == GdzcCol::Resi || c == GdzcCol::Account)) a = Qt::AlignRight;
      if (r == 0 && (c == GdzcCol::M1 || c == GdzcCol::PerPer || c == GdzcCol::Item)) a = Qt::AlignLeft;
      StringGrid1->setCellAlignment(c, r, a | Qt::AlignVCenter);
    }
  const int widths[GdzcCol::Count] = {35, 0, 0, 0, 0, 0, 0, 180, 35, 80, 45, 45, 85, 85, 200, 160};
  for (int c = 0; c < 16; ++c) StringGrid1->setColWidth(c, widths[c]);
  ApplyOptionalAssetColumns();
  FitGridToScreen(StringGrid1);
}

void TfrmJcFz2S_set_gdzc::ApplyOptionalAssetColumns() {
  for (int c = GdzcCol::No; c < GdzcCol::Count; ++c)
    StringGrid1->setColWidth(c, chkDspNoUse->isChecked() ? 80 : 0);
  StringGrid1->setFixedCols(chkLockToMC->isChecked() ? 8 : 7);
}

void TfrmJcFz2S_set_gdzc::ClearAssetGrid() {
  StringGrid1->clearRows();
  StringGrid1->setRowCount(3);
}

void TfrmJcFz2S_set_gdzc::FillAssetGrid() {
  if (m_dbName.isEmpty()) return;
  m_filling = true;
  const QList<GdzcRow> rows = LoadGdzcRows(m_dbName);
  StringGrid1->setRowCount(std::max(3, int(rows.size()) + kFirstRow));
  for (int i = 0; i < rows.size(); ++i) {
    GdzcRow r = rows.at(i);
    r[0] = QString::number(i + 1);
    StringGrid1->setRowTexts(kFirstRow + i, r);
    StringGrid1->setRowHeight(kFirstRow + i, 35);
    for (int c = 0; c < GdzcCol::Count; ++c) {
      StringGrid* g = StringGrid1;
      const int row = kFirstRow + i;
      if (c == GdzcCol::Name || c == GdzcCol::Account || c == GdzcCol::Item)
        g->setCellFlags(c, row, g->cellFlags(c, row) & ~Qt::ItemIsEditable);
      if (c == GdzcCol::Name) g->setCellFlags(c, row, g->cellFlags(c, row) & ~Qt::ItemIsSelectable);
      if (c >= GdzcCol::Y1 && c <= GdzcCol::PerPer) g->setCellAlignment(c, row, Qt::AlignCenter);
    }
  }
  m_filling = false;
  PaintCells();
}

void TfrmJcFz2S_set_gdzc::PaintCells() {
  const QString search = edtSearch->text().trimmed();
  for (int r = 1; r < StringGrid1->rowCount(); ++r)
    for (int c = 1; c < GdzcCol::Count; ++c)
      if (!StringGrid1->isFixedCell(c, r) || c == GdzcCol::Name)
        StringGrid1->setCellBackground(
            c, r,
            !search.isEmpty() && StringGrid1->cell(c, r).contains(search) ? QBrush(kMoneyGreen) : QBrush());
}

bool TfrmJcFz2S_set_gdzc::IsAssetRow(int row) const {
  return row >= kFirstRow && !StringGrid1->cell(GdzcCol::Id, row).isEmpty();
}

void TfrmJcFz2S_set_gdzc::Mark(int row) {
  if (m_filling || !IsAssetRow(row)) return;
  StringGrid1->setCell(GdzcCol::Mark, row, QStringLiteral("*"));
}

void TfrmJcFz2S_set_gdzc::ClearChoice(int col, int row) {
  if (!IsAssetRow(row)) return;
  Mark(row);
  if (col == GdzcCol::Account) {
    StringGrid1->setCell(GdzcCol::Kjdm, row, QString());
    for (int c : {GdzcCol::Fzdm, GdzcCol::Kjsx, GdzcCol::Fzsx})
      StringGrid1->setCell(c, row, QStringLiteral("0"));
    StringGrid1->setCell(GdzcCol::Account, row, QString());
    StringGrid1->setCell(GdzcCol::Item, row, QString());
  } else if (col == GdzcCol::Item) {
    for (int c : {GdzcCol::Fzdm, GdzcCol::Fzsx}) StringGrid1->setCell(c, row, QStringLiteral("0"));
    StringGrid1->setCell(GdzcCol::Item, row, QString());
  }
}

void TfrmJcFz2S_set_gdzc::PickAccount(int row) {
  if (m_dbName.isEmpty() || !IsAssetRow(row)) return;
  TfrmSelectKm2* picker = SelectKm2Form();
  if (SelectKm2DbName != m_dbName || !SelectKm2Where.isEmpty()) SelectKm2Reload = true;
  SelectKm2DbName = m_dbName;
  SelectKm2SetName = cmbZT->currentText();
  SelectKm2Where.clear();
  SelectKm2Picked = false;
  picker->exec();
  if (!SelectKm2Picked || !SelectKm2DataSet) return;
  try {
    const QString dm = SelectKm2DataSet->fieldByName(QStringLiteral("dm")).asString().trimmed();
    StringGrid1->setCell(GdzcCol::Kjdm, row, dm);
    StringGrid1->setCell(GdzcCol::Kjsx, row, SelectKm2DataSet->fieldByName(QStringLiteral("sx")).asString());
    StringGrid1->setCell(
        GdzcCol::Account, row,
        dm + QStringLiteral("  ") + SelectKm2DataSet->fieldByName(QStringLiteral("mc")).asString());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  StringGrid1->setCell(GdzcCol::Fzdm, row, QStringLiteral("0"));
  StringGrid1->setCell(GdzcCol::Fzsx, row, QStringLiteral("0"));
  StringGrid1->setCell(GdzcCol::Item, row, QString());
  Mark(row);
}

void TfrmJcFz2S_set_gdzc::PickItem(int row, bool byEnter) {
  if (m_dbName.isEmpty() || !IsAssetRow(row)) return;
  const QString kjdm = StringGrid1->cell(GdzcCol::Kjdm, row).trimmed();
  if (kjdm.isEmpty()) {
    if (!byEnter) ShowMessage(QStringLiteral("先选会计科目，才能选择辅助科目。"));
    return;
  }
  const QString sx = StringGrid1->cell(GdzcCol::Kjsx, row).trimmed();
  if (sx.isEmpty() || sx == QLatin1String("0")) {
    if (!byEnter) ShowMessage(QStringLiteral("对应的会计科目没有属性，所以无法（也不必）选择辅助科目。"));
    return;
  }
  if (frmSelect2 && Select2LastDbName != m_dbName) delete frmSelect2.data();
  if (!frmSelect2) frmSelect2 = new TfrmSelect2;
  Select2Request items;
  items.mode = QStringLiteral("fzkm_zj");
  items.setName = cmbZT->currentText();
  items.dbName = m_dbName;
  items.sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
  items.param1 = QString::number(AuxClassOfAttribute(sx.toInt()));
  items.param2 = kjdm;
  items.classField = QStringLiteral("bh1");
  SetSelect2Request(items);
  frmSelect2->exec();
  if (!Select2Picked || !Select2DataSet) return;
  try {
    StringGrid1->setCell(GdzcCol::Fzdm, row, Select2DataSet->fieldByName(QStringLiteral("id")).asString());
    StringGrid1->setCell(GdzcCol::Fzsx, row, Select2DataSet->fieldByName(QStringLiteral("sx")).asString());
    StringGrid1->setCell(GdzcCol::Item, row, Select2DataSet->fieldByName(QStringLiteral("mc")).asString());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  Mark(row);
}

void TfrmJcFz2S_set_gdzc::ShowAsset(int row) {
  if (!IsAssetRow(row)) return;
  if (!m_popup) m_popup = new TfrmJcFz2S_dsp_gdzc(this);
  DspGdzcDbName = m_dbName;
  DspGdzcYear = m_jzYear;
  DspGdzcMonth = m_jzMonth;
  DspGdzcAssetName = StringGrid1->cell(GdzcCol::Name, row);
  DspGdzcAssetId = StringGrid1->cell(GdzcCol::Id, row);
  m_popup->exec();
}

void TfrmJcFz2S_set_gdzc::MoveAfterEnter(int row, int col) {
  int lastCol = GdzcCol::Count - 1;
  while (lastCol > 0 && StringGrid1->colWidth(lastCol) == 0) --lastCol;
  if (col == GdzcCol::Account || col == GdzcCol::Item) {
    if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, col);
  } else if (col < lastCol) {
    int next = col + 1;
    while (next < lastCol && StringGrid1->colWidth(next) == 0) ++next;
    StringGrid1->setCurrentCell(row, next);
  } else if (row + 1 < StringGrid1->rowCount()) {
    StringGrid1->setCurrentCell(row + 1, GdzcCol::Unit);
  }
}

bool TfrmJcFz2S_set_gdzc::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
    if (m_dbName.isEmpty()) {
      ShowMessage(kNoSet);
      return true;
    }
    // The name is never current.
    const QModelIndex at = StringGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (at.column() == GdzcCol::Name && at.row() >= kFirstRow) return true;
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  }
  // Searching turns editing off until the next click in the grid.
  if (watched == edtSearch && event->type() == QEvent::FocusIn)
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (watched != StringGrid1 || event->type() != QEvent::KeyPress || m_dbName.isEmpty())
    return FormDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int row = StringGrid1->currentRow();
  const int col = StringGrid1->currentColumn();
  const bool choiceCol = col == GdzcCol::Account || col == GdzcCol::Item;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  switch (key->key()) {
    case Qt::Key_F5:
      if (col == GdzcCol::Account) PickAccount(row);
      if (col == GdzcCol::Item) PickItem(row, false);
      return true;
    case Qt::Key_F6:
      ShowAsset(row);
      return true;
    case Qt::Key_Delete:
      if (choiceCol) {
        ClearChoice(col, row);
        return true;
      }
      break;
    default:
      break;
  }
  if (enter && row >= kFirstRow) {
    if (col == GdzcCol::Account && StringGrid1->cell(GdzcCol::Account, row).isEmpty()) {
      PickAccount(row);
      return true;
    }
    if (col == GdzcCol::Item && StringGrid1->cell(GdzcCol::Item, row).isEmpty()) {
      PickItem(row, true);
      return true;
    }
    // Moved only after the editor's own Enter has written the cell and closed:
    // a move now would close that editor first and leave its queued commit
    // pointing at an editor the grid no longer knows.
    QMetaObject::invokeMethod(
        this, [this, row, col] { MoveAfterEnter(row, col); }, Qt::QueuedConnection);
    return true;
  }
  if (choiceCol && IsAssetRow(row) && !key->text().isEmpty() && key->text().at(0).isPrint()) {
    Mark(row);
    if (StringGrid1->cell(GdzcCol::Account, row).isEmpty() && StringGrid1->cell(GdzcCol::Item, row).isEmpty())
      ShowMessage(QStringLiteral("按F5 或双击 或回车，均可弹出子窗口以便选择一个科目。"));
    return true;
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmJcFz2S_set_gdzc::CheckAssetSettings() {
  if (m_dbName.isEmpty()) {
    ShowMessage(kNoSet);
    return false;
  }
  if (StringGrid1->cell(GdzcCol::Id, kFirstRow).isEmpty() ||
      StringGrid1->cell(GdzcCol::Name, kFirstRow).isEmpty())
    return false;
  for (int r = kFirstRow; r < StringGrid1->rowCount(); ++r) {
    if (!IsAssetRow(r)) continue;
    GdzcRow row = StringGrid1->rowTexts(r);
    NormaliseGdzcRow(row);
    for (int c = 1; c < GdzcCol::Count; ++c)
      if (StringGrid1->cell(c, r) != row.at(c)) StringGrid1->setCell(c, r, row.at(c));
  }
  const QList<GdzcItem> items = LoadGdzcItems(m_dbName);
  for (int r = kFirstRow; r < StringGrid1->rowCount(); ++r) {
    if (!IsAssetRow(r)) continue;
    const QString message = GdzcRowCheckMessage(r - 1, StringGrid1->rowTexts(r), items);
    if (!message.isEmpty()) {
      ShowMessage(message);
      return false;
    }
  }
  return true;
}

void TfrmJcFz2S_set_gdzc::btnSaveClick() {
  StringGrid1->commitEditor();
  if (!CheckAssetSettings()) return;
  QList<GdzcRow> rows;
  QList<int> gridRows;
  for (int r = kFirstRow; r < StringGrid1->rowCount(); ++r)
    if (IsAssetRow(r)) {
      rows.append(StringGrid1->rowTexts(r));
      gridRows.append(r);
    }
  if (!SaveGdzcRows(m_dbName, rows)) return;
  for (int i = 0; i < gridRows.size(); ++i) StringGrid1->setCell(GdzcCol::Mark, gridRows.at(i), QString());
  ShowMessage(GdzcSavedMessage(rows));
}

void TfrmJcFz2S_set_gdzc::btnCancelClick() {
  if (StayToSave(StringGrid1, GdzcCol::Mark, kFirstRow)) return;
  close();
}

void TfrmJcFz2S_set_gdzc::FormClose() {
  CloseQuery(m_sets, true);
  delete m_popup;
  m_popup = nullptr;
}
