/*
 * A batch dialog for setting the attribute (sx) of leaf accounts that no balance or voucher row
 * uses yet. FormShow fills the set combo and may preselect and lock SetSxSetName; cmbZTSelect
 * reads that set's row, and FillGrid loads its chart (kjkmGL) and its used codes into a grid with
 * three hidden columns. A double-click moves a row's tick and marks the row, and 保存 turns the
 * marked rows into SetSxChange entries for SaveBatchAttributes, then reloads. An empty m_dbName is
 * the shared "no set" state that every action checks first.
 */
#include "ledgersetup/MyJcKm2S_set_sx.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/AccountSide.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/SetSxBatch.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

TfrmJcKm2S_set_sx* frmJcKm2S_set_sx = nullptr;
// When not empty and found in the combo, FormShow selects this set and disables the combo, so the
// dialog works on that one set.
QString SetSxSetName;

namespace {

constexpr int kColumns = 19;
// Columns 16 to 18 are hidden (width 0): the row's change mark, its stored sx and "*" when the
// code is used.
constexpr int kMarkCol = 16;
constexpr int kStoredCol = 17;
constexpr int kUsedCol = 18;
const QString kTick = QStringLiteral("√");
const QString kNoSet = QStringLiteral("请先选择一个账套！");

}  // namespace

TfrmJcKm2S_set_sx::TfrmJcKm2S_set_sx(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcKm2S_set_sx"));
  setWindowTitle(QStringLiteral("批量设置会计科目属性"));

  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  // activated fires only on a user's choice, so FormShow calls cmbZTSelect itself after
  // setCurrentIndex.
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  lblBegin = namedLabel(this, "lblBegin");
  edtSearch = namedEdit(this, "edtSearch", 20);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] { edtSearchChange(); });

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this,
          [this](int row, int col) { StringGrid1DblClick(col, row); });

  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  // Without auto-default, Enter in the search box does not press 保存 or 退出.
  for (QPushButton* b : {btnSave, btnClose}) b->setAutoDefault(false);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("账套："), this));
  top->addWidget(cmbZT);
  top->addWidget(lblBegin);
  top->addStretch();
  top->addWidget(new QLabel(QStringLiteral("查找内容："), this));
  top->addWidget(edtSearch);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(
      new QLabel(QStringLiteral("△双击末级科目的属性格即可设置；用过的科目（灰色）不能在此设置。"), this));
  bottom->addStretch();
  bottom->addWidget(btnSave);
  bottom->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(StringGrid1, 1);
  v->addLayout(bottom);
  resize(980, 620);
  LayGrid();
}

TfrmJcKm2S_set_sx::~TfrmJcKm2S_set_sx() {
  // Closes the datasets also when the dialog is destroyed without a normal close.
  FormClose();
  if (frmJcKm2S_set_sx == this) frmJcKm2S_set_sx = nullptr;
}

void TfrmJcKm2S_set_sx::FormShow() {
  FitFormToScreen(this);
  // The grid and panels follow the window but never shrink below this size.
  setMinimumSize(size());
  // Drops the previous set's state and queries before the combo is refilled.
  ClearSet();
  FillAccountSetCombo(m_sets, cmbZT, false);
  LayGrid();
  const int preset = SetSxSetName.isEmpty() ? -1 : cmbZT->findText(SetSxSetName);
  if (preset >= 0) {
    cmbZT->setCurrentIndex(preset);
    cmbZTSelect();
    cmbZT->setEnabled(false);
  }
}

void TfrmJcKm2S_set_sx::ClearSet() {
  m_dbName.clear();
  m_codeRule.clear();
  m_setName.clear();
  // Resetting m_dbName here is what makes the grid, double-click and 保存 treat the dialog as having
  // no set until cmbZTSelect succeeds.
  m_beginYear = m_beginMonth = m_jzYear = m_jzMonth = 0;
  lblBegin->clear();
  CloseQuery(m_accounts, true);
  CloseQuery(m_used, true);
}

void TfrmJcKm2S_set_sx::cmbZTSelect() {
  ClearSet();
  if (!m_sets || !LocateAccountSet(m_sets, cmbZT->currentText())) {
    LayGrid();
    return;
  }
  try {
    const QString db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    m_codeRule = m_sets->fieldByName(QStringLiteral("kjgs")).asString().trimmed();
    m_setName = m_sets->fieldByName(QStringLiteral("mc")).asString();
    m_beginYear = int(m_sets->fieldByName(QStringLiteral("beginYear")).asInteger());
    m_beginMonth = int(m_sets->fieldByName(QStringLiteral("beginMonth")).asInteger());
    m_jzYear = int(m_sets->fieldByName(QStringLiteral("jzYear")).asInteger());
    m_jzMonth = int(m_sets->fieldByName(QStringLiteral("jzMonth")).asInteger());
    // m_dbName is only set when the set's file exists; on a read error it stays empty and the grid
    // is left with titles only.
    if (AccountSetDbExists(db, true)) m_dbName = db;
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
  }
  if (m_dbName.isEmpty()) {
    LayGrid();
    return;
  }
  lblBegin->setText(QStringLiteral("△启用年月：") + QString::number(m_beginYear) + QStringLiteral("年") +
                    QString::number(m_beginMonth) + QStringLiteral("月"));
  FillGrid();
}

void TfrmJcKm2S_set_sx::LayGrid() {
  StringGrid1->clearRows();
  StringGrid1->setColumnCount(kColumns);
  // Title row 0 plus one blank data row.
  StringGrid1->setRowCount(2);
  QStringList titles{QStringLiteral("行号"), QStringLiteral("会计代码"), QStringLiteral("科目名称"),
                     QStringLiteral("方向"), QStringLiteral("末级")};
  // The tick captions fill the columns from 5 on, so the three trailing titles must land on
  // columns 16, 17 and 18.
  titles << SetSxTickCaptions() << QStringLiteral("修改标记") << QStringLiteral("kjsx0")
         << QStringLiteral("是否用过");
  StringGrid1->setRowTexts(0, titles);
  const int widths[kColumns] = {40, 110, 220, 36, 36, 44, 40, 48, 40, 40, 40, 40, 40, 40, 40, 40, 0, 0, 0};
  for (int c = 0; c < kColumns; ++c) StringGrid1->setColWidth(c, widths[c]);
  StringGrid1->setRowHeight(0, 36);
  for (int c = 0; c < kColumns; ++c) StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);
}

void TfrmJcKm2S_set_sx::FillGrid() {
  LayGrid();
  if (m_dbName.isEmpty()) return;
  // The union gives each code found in balance rows (yeGL) or voucher rows (pzGL) once; such codes
  // are marked used.
  if (!OpenQuery(m_accounts, m_dbName, QStringLiteral("select * from kjkmGL order by dm ")) ||
      !OpenQuery(
          m_used, m_dbName,
          QStringLiteral("       SELECT distinct kjdm from yeGL  UNION SELECT distinct kjdm from pzGL ")))
    return;
  try {
    QStringList used;
    for (m_used->first(); !m_used->eof(); m_used->next())
      used << m_used->fieldByName(QStringLiteral("kjdm")).asString();
    // At least one data row stays even for an empty chart.
    StringGrid1->setRowCount(std::max(2, m_accounts->recordCount() + 1));
    int row = 0;
    for (m_accounts->first(); !m_accounts->eof(); m_accounts->next()) {
      ++row;
      const QString code = m_accounts->fieldByName(QStringLiteral("dm")).asString().trimmed();
      const int level = int(m_accounts->fieldByName(QStringLiteral("jc")).asInteger());
      const bool leaf = m_accounts->fieldByName(QStringLiteral("mj")).asBoolean();
      const int sx = int(m_accounts->fieldByName(QStringLiteral("sx")).asInteger());
      QStringList texts{QString::number(row), code,
                        QString(4 * std::max(0, level - 1), QLatin1Char(' ')) +
                            m_accounts->fieldByName(QStringLiteral("mc")).asString(),
                        IsDebitSide(m_accounts->fieldByName(QStringLiteral("fx"))) ? QStringLiteral("借")
                                                                                   : QStringLiteral("贷"),
                        leaf ? QString() : QStringLiteral("否")};
      while (texts.size() < kColumns) texts << QString();
      const int tick = SetSxColumnOfAttribute(sx);
      // A tick shows only on leaves, and only when the attribute has a tick column (a non-negative
      // result); the stored value goes to column 17 either way.
      if (leaf && tick >= 0) texts[tick] = kTick;
      texts[kStoredCol] = QString::number(sx);
      texts[kUsedCol] = SetSxCodeUsed(code, used) ? QStringLiteral("*") : QString();
      StringGrid1->setRowTexts(row, texts);
      StringGrid1->setRowHeight(row, 35);
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
  }
  // Runs after a read error too, so the rows already filled are coloured.
  PaintAll();
}

void TfrmJcKm2S_set_sx::PaintRow(int row) {
  const QString search = edtSearch->text();
  const bool used = StringGrid1->cell(kUsedCol, row) == QStringLiteral("*");
  // The search only matches the code column, as a case-insensitive substring; an empty search
  // matches nothing.
  const bool found = !search.isEmpty() && !StringGrid1->cell(1, row).isEmpty() &&
                     StringGrid1->cell(1, row).contains(search, Qt::CaseInsensitive);
  for (int c = 0; c < kColumns; ++c) {
    StringGrid* g = StringGrid1;
    g->setCellAlignment(c, row, c == 1 || c == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    QBrush back;
    QBrush fore;
    if (c >= SetSxFirstTickColumn && c <= SetSxLastTickColumn && g->cell(c, row) == kTick) {
      back = QBrush(kSkyBlue);
      fore = QBrush(Qt::black);
    } else if (c == 1 || c == 2) {
      if (found)
        back = QBrush(kMoneyGreen);
      else if (used)
        back = QBrush(kSilver);
    }
    // A default brush clears colours set earlier, so a row loses its old search highlight when the
    // search text changes.
    g->setCellBackground(c, row, back);
    g->setCellForeground(c, row, fore);
  }
}

void TfrmJcKm2S_set_sx::PaintAll() {
  for (int r = 1; r < StringGrid1->rowCount(); ++r) PaintRow(r);
}

bool TfrmJcKm2S_set_sx::HasChanges() const {
  for (int r = 1; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->cell(kMarkCol, r) == QStringLiteral("*")) return true;
  return false;
}

void TfrmJcKm2S_set_sx::StringGrid1DblClick(int col, int row) {
  // Only tick columns of data rows react.
  if (col < SetSxFirstTickColumn || col > SetSxLastTickColumn || row < 1) return;
  if (m_dbName.isEmpty()) {
    ShowMessage(kNoSet);
    return;
  }
  // Blank padding rows have no code.
  if (StringGrid1->cell(1, row).isEmpty()) return;
  if (StringGrid1->cell(4, row) == QStringLiteral("否")) {
    ShowMessage(QStringLiteral("只能对末级科目设置属性！"));
    return;
  }
  if (StringGrid1->cell(kUsedCol, row) == QStringLiteral("*")) {
    ShowMessage(QStringLiteral("已经用过的科目不能使用批量设置，可按正常途径设置！"));
    return;
  }
  // Clearing all tick columns first keeps one tick per row; double-clicking the ticked cell only
  // marks the row again.
  for (int c = SetSxFirstTickColumn; c <= SetSxLastTickColumn; ++c) StringGrid1->setCell(c, row, QString());
  StringGrid1->setCell(col, row, kTick);
  StringGrid1->setCell(kMarkCol, row, QStringLiteral("*"));
  PaintRow(row);
}

void TfrmJcKm2S_set_sx::btnSaveClick() {
  if (m_dbName.isEmpty()) {
    ShowMessage(kNoSet);
    return;
  }
  if (!HasChanges()) {
    ShowMessage(QStringLiteral("没有修改，不必保存！"));
    return;
  }
  // When HasRight refuses, nothing is written and the marks stay.
  if (!HasRight(30, 34)) return;
  QList<SetSxChange> changes;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) {
    if (StringGrid1->cell(kMarkCol, r) != QStringLiteral("*")) continue;
    // Non-leaf and used rows are skipped again, even if marked.
    if (StringGrid1->cell(4, r) == QStringLiteral("否") ||
        StringGrid1->cell(kUsedCol, r) == QStringLiteral("*"))
      continue;
    int sx = 0;
    for (int c = SetSxFirstTickColumn; c <= SetSxLastTickColumn; ++c)
      if (StringGrid1->cell(c, r) == kTick) {
        sx = SetSxAttributeOfColumn(c);
        break;
      }
    changes.append({StringGrid1->cell(1, r), sx});
  }
  // On failure the marks stay for another try; on success FillGrid rebuilds the grid, which drops
  // the marks and reads the used codes again.
  if (changes.isEmpty() || !SaveBatchAttributes(m_dbName, changes)) return;
  FillGrid();
}

void TfrmJcKm2S_set_sx::btnCloseClick() { close(); }

void TfrmJcKm2S_set_sx::edtSearchChange() {
  StringGrid1->clearSelection();
  // Every row is repainted so the highlight follows each keystroke.
  PaintAll();
}

bool TfrmJcKm2S_set_sx::FormCloseQuery() {
  if (!HasChanges()) return true;
  // Yes (save first) returns false and keeps the dialog open for 保存; No lets it close and drops
  // the marks.
  return !AskYesNo(QStringLiteral("你已经更改了属性，是否先保存？"));
}

void TfrmJcKm2S_set_sx::done(int result) {
  // 退出, Esc and the title-bar button all reach done through reject, so each of them asks about
  // unsaved marks.
  if (!FormCloseQuery()) return;
  FormDialog::done(result);
}

void TfrmJcKm2S_set_sx::FormClose() {
  CloseQuery(m_accounts, true);
  CloseQuery(m_used, true);
  CloseQuery(m_sets, true);
}
