/*
 * Runs a modal dialog that spreads the amounts of marked source accounts over marked target
 * accounts and appends the result as voucher lines to the entry form. RunAccountAllocation copies
 * the book, year, month and set name from the entry form into file-level globals, and FormShow
 * reads them to load the rows into m_rows. Both grids are rebuilt from m_rows by FillGrid.
 * Double-clicking a row marks it with "*" in the mark column, and Selected collects the marked
 * rows. btnFpClick writes the allocated cents into the target grid, and btnWrite2PZClick turns
 * both grids into debit and credit lines, so it needs a prior allocation.
 */
#include "vouchers/widgets/MyPzSr_kmfp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/os/Decimal15.h"
#include "shell/MyHelp.h"
#include "vouchers/widgets/GenVoucherTools.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/MyPzSr_FetchData.h"

using namespace fillaids;

// Written only by RunAccountAllocation and read by FormShow, so they must be set before the dialog
// is shown.
QString KmfpDb, KmfpYear, KmfpMonth, KmfpSetName;

namespace {

// Indexes 5 through 9 are the header columns for quantity, amount, input, allocated quantity and
// allocated amount. The result is passed to SortFillAidGrid as its third argument when a header
// cell is clicked.
bool IsFigureColumn(int col) { return col >= 5 && col <= 9; }

}  // namespace

TfrmPzSr_kmfp::TfrmPzSr_kmfp(TfrmPzSr* entry, QWidget* parent) : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmPzSr_kmfp"));
  setWindowTitle(QStringLiteral("科目分配"));
  setFormShow(Show::Once);

  lblTitle = namedLabel(this, "lblTitle");
  lblTitle->setWordWrap(true);
  cmbJE_frm = named(new QComboBox(this), "cmbJE_frm");
  cmbJE_to = named(new QComboBox(this), "cmbJE_to");
  for (QComboBox* c : {cmbJE_frm, cmbJE_to}) {
    c->addItems(FigureKindCaptions(true));
    // Both grids start on the same figure kind. Changing either combo later refills only its own
    // grid.
    c->setCurrentIndex(kMonthEndKind);
  }
  rdoGrpFX_frm = new RadioGroup(this, "rdoGrpFX_frm", QStringLiteral("[ 转出方向 ]"),
                                {QStringLiteral("借方"), QStringLiteral("贷方")}, 2);
  // Index 1 makes the sources go out on the credit side by default, because btnWrite2PZClick
  // treats any index other than 0 as credit.
  rdoGrpFX_frm->setItemIndex(1);
  rdoGrpMode = new RadioGroup(
      this, "rdoGrpMode", QStringLiteral("[ 分配方法 ]"),
      {QStringLiteral("按目标科目的数额大小分摊"), QStringLiteral("每个目标科目分摊同样的数额"),
       QStringLiteral("手工录入分摊依据（如：工作量）")},
      3);
  rdoGrpMode->setItemIndex(0);
  lblManual = namedLabel(this, "lblManual", QStringLiteral("请在右侧下方表格的 [录入] 列录入分配依据→"));
  lblManual->setStyleSheet(QStringLiteral("color: blue"));
  chkShowSL = named(new QCheckBox(QStringLiteral("显示数量列"), this), "chkShowSL");
  chkDspOnlySel = named(new QCheckBox(QStringLiteral("仅显示已选中的科目"), this), "chkDspOnlySel");
  edtSearch = named(new QLineEdit(this), "edtSearch");
  edtSearch->setToolTip(QStringLiteral("同时过滤二表；科目代码、名称含有者"));
  edtSearch->setFixedWidth(160);

  StringGrid1 = MakeGrid("StringGrid1", false);
  StringGrid2 = MakeGrid("StringGrid2", true);

  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  btnFp = namedButton(this, "btnFp", QStringLiteral("分配"));
  btnWrite2PZ = namedButton(this, "btnWrite2PZ", QStringLiteral("填入凭证&Y"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));

  auto* options = new QHBoxLayout;
  options->addWidget(rdoGrpFX_frm);
  options->addWidget(rdoGrpMode, 1);
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("搜"), this));
  filters->addWidget(edtSearch);
  filters->addSpacing(12);
  filters->addWidget(chkDspOnlySel);
  filters->addWidget(chkShowSL);
  filters->addStretch();
  auto* sourceHead = new QHBoxLayout;
  sourceHead->addWidget(new QLabel(QStringLiteral("● 待分配科目"), this));
  sourceHead->addWidget(cmbJE_frm);
  sourceHead->addStretch();
  auto* targetHead = new QHBoxLayout;
  targetHead->addWidget(new QLabel(QStringLiteral("● 目标科目（即分配到哪些科目）"), this));
  targetHead->addWidget(cmbJE_to);
  targetHead->addStretch();
  targetHead->addWidget(lblManual);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnHelp);
  buttons->addWidget(btnFp);
  buttons->addWidget(btnWrite2PZ);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(options);
  layout->addLayout(filters);
  layout->addLayout(sourceHead);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(targetHead);
  layout->addWidget(StringGrid2, 1);
  layout->addLayout(buttons);
  resize(900, 660);

  // Refilling a grid rebuilds every row, so marks, typed bases and allocated amounts in that grid
  // are lost.
  connect(cmbJE_frm, &QComboBox::currentIndexChanged, this,
          [this](int kind) { FillGrid(StringGrid1, kind); });
  connect(cmbJE_to, &QComboBox::currentIndexChanged, this, [this](int kind) { FillGrid(StringGrid2, kind); });
  connect(rdoGrpMode, &RadioGroup::clicked, this, [this](int) { rdoGrpModeClick(); });
  connect(chkShowSL, &QCheckBox::toggled, this, [this] { ApplyColumnWidths(); });
  connect(chkDspOnlySel, &QCheckBox::toggled, this, [this] { ApplyRowFilter(); });
  connect(edtSearch, &QLineEdit::textChanged, this, [this] { ApplyRowFilter(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(525); });
  connect(btnFp, &QPushButton::clicked, this, [this] { btnFpClick(); });
  connect(btnWrite2PZ, &QPushButton::clicked, this, [this] { btnWrite2PZClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
  // Called directly once so the visibility of cmbJE_to and lblManual and the column widths match
  // the initial mode.
  rdoGrpModeClick();
  // Enter belongs to the grids and the search box, never to a button.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  FitFormToScreen(this);
}

TfrmPzSr_kmfp::~TfrmPzSr_kmfp() = default;

// Builds one grid with a header row and at least one data row. The header labels must keep the
// order of the Col constants, because every other method addresses cells by those indexes.
StringGrid* TfrmPzSr_kmfp::MakeGrid(const char* name, bool targets) {
  auto* g = named(new StringGrid(this), name);
  g->setColumnCount(ColCount);
  g->setRowCount(2);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setRowTexts(
      0, {QStringLiteral("行号"), QStringLiteral("会计代码"), QStringLiteral("会计科目"),
          QStringLiteral("辅助科目"), QStringLiteral("方向"), QStringLiteral("数量"), QStringLiteral("金额"),
          QStringLiteral("录入"), QStringLiteral("分配后数量"), QStringLiteral("分配后金额"),
          QStringLiteral("选中标记"), QString(), QStringLiteral("fzdm1"), QStringLiteral("fzkmsx"),
          QStringLiteral("kjsx"), QStringLiteral("kjlb"), QStringLiteral("kjfx"),
          QStringLiteral("分配后数量（过渡）"), QStringLiteral("分配后金额（过渡）")});
  auto* d = new FillAidDelegate(g);
  d->figureDecimals = {{ColSl, 4}, {ColJe, 2}, {ColSl2, 4}, {ColJe2, 2}};
  d->markColumn = ColMark;
  // Only the target grid has an editable column, the basis column used by manual allocation.
  d->editColumn = targets ? ColBasis : -1;
  if (targets) {
    // Returning true refuses the key. A key is refused when BasisKeyAllowed rejects it, or when
    // the row is not yet marked, in which case a message is also shown.
    d->refuseKey = [g](QChar key, int row) {
      if (!BasisKeyAllowed(key)) return true;
      if (g->cell(ColMark, row) != QLatin1String("*")) {
        ShowMessage(QStringLiteral("请先选中该行[双击该行]，才能录入！"));
        return true;
      }
      return false;
    };
    g->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  }
  g->setItemDelegate(d);
  (targets ? m_targetDelegate : m_sourceDelegate) = d;
  // Key presses reach eventFilter first, which hands them to this grid's delegate.
  g->installEventFilter(this);
  connect(g, &StringGrid::cellDoubleClicked, this, [this, g](int row, int) { ToggleMark(g, row); });
  connect(g, &StringGrid::cellClicked, this, [g](int row, int col) {
    // Only clicks on the header row sort; clicks on data rows do nothing here.
    if (row == 0) SortFillAidGrid(g, col, IsFigureColumn(col));
  });
  return g;
}

void TfrmPzSr_kmfp::FormShow() {
  lblTitle->setText(KmfpSetName + QStringLiteral("(") + KmfpYear + QStringLiteral(".") + KmfpMonth +
                    QStringLiteral(")　→　") +
                    QStringLiteral("●功能：将一个或多个科目按规定方法分配到另一些科目中去，并填入凭证；") +
                    QStringLiteral("●见[操作说明]；") + QStringLiteral("●点击列头可排序"));
  // m_rows is loaded once per showing. Both grids are views of the same rows, each through its own
  // figure kind.
  ReadFigureRows(KmfpDb, KmfpYear, KmfpMonth, &m_rows);
  FillGrid(StringGrid1, cmbJE_frm->currentIndex());
  FillGrid(StringGrid2, cmbJE_to->currentIndex());
  StringGrid1->setCurrentCell(1, ColSl);
  StringGrid1->setFocus();
}

// Grid row i+1 holds m_rows[i]; for example, 3 rows give a grid of 4 rows. With no rows there is
// still one blank data row, which ToggleMark refuses to mark because its code cell is empty.
void TfrmPzSr_kmfp::FillGrid(StringGrid* grid, int kind) {
  // All marks in this grid are cleared by the refill, so the selected-only filter is switched off
  // as well.
  chkDspOnlySel->setChecked(false);
  grid->clearRows();
  grid->setRowCount(std::max<int>(2, int(m_rows.size()) + 1));
  for (int i = 0; i < m_rows.size(); ++i) {
    const FigureRow& r = m_rows[i];
    const Figure f = FigureOf(r, kind);
    const int row = i + 1;
    QStringList cells(ColCount, QString());
    cells[ColNo] = RowLabel(row);
    cells[ColKjdm] = r.kjdm;
    cells[ColKmmc] = r.kjkmmc;
    cells[ColFzmc] = r.fzkmmc;
    cells[ColFx] = SideText(r.kjfx);
    cells[ColSl] = FigureText(f.quantity, 4);
    cells[ColJe] = FigureText(f.amount, 2);
    cells[ColFzdm1] = r.fzdm1;
    cells[ColFzsx] = r.fzkmsx;
    cells[ColKjsx] = r.kjsx;
    cells[ColKjlb] = r.kjlb;
    cells[ColKjfx] = r.kjfx;
    grid->setRowTexts(row, cells);
  }
  ApplyColumnWidths();
  ApplyRowFilter();
}

void TfrmPzSr_kmfp::rdoGrpModeClick() {
  const int mode = rdoGrpMode->itemIndex();
  cmbJE_to->setVisible(mode == 0);
  lblManual->setVisible(mode == 2);
  ApplyColumnWidths();
}

// A width of 0 hides a column. Columns from the mark column onward are always hidden, yet they
// still hold the mark and the codes and attributes that btnWrite2PZClick copies into the voucher
// lines.
void TfrmPzSr_kmfp::ApplyColumnWidths() {
  const bool sl = chkShowSL->isChecked();
  const bool manual = rdoGrpMode->itemIndex() == int(AllocMethod::Manual);
  for (StringGrid* g : {StringGrid1, StringGrid2}) {
    const bool targets = g == StringGrid2;
    // Quantity is shown in both grids only when chkShowSL is checked. The basis column appears
    // only in the target grid under manual mode, and the allocated columns appear only in the
    // target grid.
    const int widths[ColCount] = {35,
                                  75,
                                  190,
                                  160,
                                  30,
                                  sl ? 100 : 0,
                                  100,
                                  targets && manual ? 100 : 0,
                                  targets && sl ? 100 : 0,
                                  targets ? 100 : 0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    for (int c = 0; c < ColCount; ++c) g->setColWidth(c, widths[c]);
  }
}

// The search box and the selected-only box filter both grids at once. Hidden rows keep their
// marks, and Selected still returns them.
void TfrmPzSr_kmfp::ApplyRowFilter() {
  const bool only = chkDspOnlySel->isChecked();
  const QString text = edtSearch->text();
  for (StringGrid* g : {StringGrid1, StringGrid2})
    for (int row = 1; row < g->rowCount(); ++row) {
      // A row stays visible only if it matches the search text and, when selected-only is on, also
      // carries the mark.
      const bool shown =
          RowMatchesSearch(g->cell(ColKjdm, row), g->cell(ColKmmc, row), g->cell(ColFzmc, row), text) &&
          (!only || g->cell(ColMark, row) == QLatin1String("*"));
      g->setRowHidden(row, !shown);
    }
}

// Returning true swallows the key press; anything a delegate does not claim goes to the base
// class.
bool TfrmPzSr_kmfp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (watched == StringGrid1 && m_sourceDelegate->filterGridKey(static_cast<QKeyEvent*>(event)))
      return true;
    if (watched == StringGrid2 && m_targetDelegate->filterGridKey(static_cast<QKeyEvent*>(event)))
      return true;
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzSr_kmfp::ToggleMark(StringGrid* grid, int row) {
  // Ignores the header row, rows out of range and blank rows without an account code.
  if (row < 1 || row >= grid->rowCount() || grid->cell(ColKjdm, row).isEmpty()) return;
  const bool picked = grid->cell(ColMark, row) == QLatin1String("*");
  grid->setCell(ColMark, row, picked ? QString() : QStringLiteral("*"));
  grid->viewport()->update();
}

// Returns the marked row numbers in top-to-bottom grid order, including rows hidden by the filter.
QList<int> TfrmPzSr_kmfp::Selected(StringGrid* grid) const {
  QList<int> out;
  for (int row = 1; row < grid->rowCount(); ++row)
    if (grid->cell(ColMark, row) == QLatin1String("*")) out << row;
  return out;
}

bool TfrmPzSr_kmfp::CheckAllocation(bool beforeFilling) {
  // Commits any basis still being typed, so that value is counted in the checks below.
  StringGrid2->commitEditor();
  if (Selected(StringGrid1).isEmpty()) {
    ShowMessage(QStringLiteral("没有选中任何待分配科目！\r\r注：可以对上方表格进行双击，以选中待分配的科目"));
    return false;
  }
  const QList<int> targets = Selected(StringGrid2);
  if (targets.isEmpty()) {
    ShowMessage(
        QStringLiteral("没有选中任何目标科目！\r\r注：可以对下方表格进行双击，以选中要分配到哪些科目去"));
    return false;
  }
  if (rdoGrpMode->itemIndex() == int(AllocMethod::Manual)) {
    for (int row : targets)
      if (StringGrid2->cell(ColBasis, row).trimmed().isEmpty()) {
        ShowMessage(
            QStringLiteral("你选择了手工录入分配依据，就应该在下方表格的[录入]列录入！\r\r请见：第行号为") +
            StringGrid2->cell(ColNo, row) + QStringLiteral("的行"));
        return false;
      }
    // Rewrites each basis as plain number text from CellValue, so the value btnFpClick reads
    // matches what is displayed.
    for (int row : targets)
      StringGrid2->setCell(ColBasis, row, decimal15::plainText(CellValue(StringGrid2->cell(ColBasis, row))));
  }
  // Only the voucher step needs an earlier allocation, and at least one marked target with a
  // nonzero allocated amount is enough.
  if (beforeFilling) {
    bool any = false;
    for (int row : targets) any = any || CellValue(StringGrid2->cell(ColJe2, row)) != 0;
    if (!any) {
      ShowMessage(QStringLiteral(
          "下方表格中，已选中的行，其 [分配后金额] 列均为空！\r\r请先点击 [分配] 按钮进行分配。"));
      return false;
    }
  }
  return true;
}

void TfrmPzSr_kmfp::btnFpClick() {
  if (!CheckAllocation(false)) return;
  const QList<int> targets = Selected(StringGrid2);
  const QList<int> sources = Selected(StringGrid1);
  // A negative item index, meaning no mode is chosen, falls back to mode 0.
  const int method = rdoGrpMode->itemIndex() < 0 ? 0 : rdoGrpMode->itemIndex();
  // Manual mode uses the typed basis. Every other mode uses each target's current amount, and
  // Allocate decides how to use it.
  const int basisColumn = method == int(AllocMethod::Manual) ? ColBasis : ColJe;
  QList<double> bases, amounts;
  for (int row : targets) {
    // The allocated and intermediate columns of every marked target are reset to "0" first, so a
    // failed allocation leaves zeros rather than old results.
    for (int c : {ColSl2, ColJe2, ColWorkSl, ColWorkJe}) StringGrid2->setCell(c, row, QStringLiteral("0"));
    bases << CellValue(StringGrid2->cell(basisColumn, row));
  }
  for (int row : sources) amounts << CellValue(StringGrid1->cell(ColJe, row));
  QList<qlonglong> cents;
  // cents holds one value per target, and cents[i] belongs to targets[i]. A false result is
  // reported as a zero total over the targets.
  if (!Allocate(amounts, bases, AllocMethod(method), &cents)) {
    StringGrid2->viewport()->update();
    ShowMessage(QStringLiteral("目标科目合计为0，无法分配！"));
    return;
  }
  for (int i = 0; i < targets.size(); ++i) StringGrid2->setCell(ColJe2, targets[i], CentsText(cents[i]));
  StringGrid2->viewport()->update();
  ShowMessage(QStringLiteral("分配完毕！请见下方表格的[分配后金额]列\r\r如果没错，可点击 [填入凭证]"));
}

void TfrmPzSr_kmfp::btnWrite2PZClick() {
  if (!CheckAllocation(true)) return;
  const QList<int> sources = Selected(StringGrid1);
  const QList<int> targets = Selected(StringGrid2);
  const QString firstTarget = StringGrid2->cell(ColKmmc, targets.first());
  const QString firstSource = StringGrid1->cell(ColKmmc, sources.first());
  // The source lines take the chosen side and the target lines take the opposite one. For example,
  // with the default index 1, the sources become credit lines and the targets become debit lines.
  const bool outOnCredit = rdoGrpFX_frm->itemIndex() != 0;
  auto fillOf = [](StringGrid* g, int row) {
    EntryFill f;
    f.kmmc = g->cell(ColKmmc, row);
    f.fzmc = g->cell(ColFzmc, row);
    f.kjdm = g->cell(ColKjdm, row);
    f.kjsx = g->cell(ColKjsx, row);
    f.fzdm1 = g->cell(ColFzdm1, row);
    f.fzsx = g->cell(ColFzsx, row);
    f.kjlb = g->cell(ColKjlb, row);
    f.kjfx = g->cell(ColKjfx, row);
    return f;
  };
  QList<QStringList> sourceLines, targetLines;
  for (int row : sources) {
    EntryFill f = fillOf(StringGrid1, row);
    // Each source line's summary uses its own account name with the first target's name. Each
    // target line instead uses the first source's and first target's names.
    f.zy = AllocationEntryText(f.kmmc, firstTarget);
    f.debit = !outOnCredit;
    f.amount = StringGrid1->cell(ColJe, row);
    f.quantity = StringGrid1->cell(ColSl, row);
    // Only source lines carry quantity and unit price; target lines carry just the allocated
    // amount.
    f.price = PriceText(f.amount, f.quantity, f.kjsx, f.fzsx);
    sourceLines << EntryLine(f);
  }
  for (int row : targets) {
    EntryFill f = fillOf(StringGrid2, row);
    f.zy = AllocationEntryText(firstSource, firstTarget);
    f.debit = outOnCredit;
    f.amount = StringGrid2->cell(ColJe2, row);
    targetLines << EntryLine(f);
  }
  // The debit lines come first.
  const QList<QStringList> lines = outOnCredit ? targetLines + sourceLines : sourceLines + targetLines;
  // With no entry form, nothing is appended, but the message still shows and the dialog still
  // closes as accepted.
  if (m_entry) pzsr::AppendLinesToEntry(m_entry, lines);
  ShowMessage(QStringLiteral("填入完毕！"));
  accept();
}

void RunAccountAllocation(TfrmPzSr* entry) {
  // Does nothing without an entry form or a book name, so the globals are only set when the dialog
  // will run.
  if (!entry || entry->SetDbName.isEmpty()) return;
  KmfpDb = entry->SetDbName;
  KmfpYear = entry->edtY->text().trimmed();
  KmfpMonth = entry->edtM->text().trimmed();
  KmfpSetName = entry->cmbZT->currentText();
  {
    // The inner scope destroys the dialog before AfterFillAid runs on the entry form.
    TfrmPzSr_kmfp w(entry, entry);
    w.exec();
  }
  AfterFillAid(entry);
}
