/*
 * Implements the voucher-template dialog. It is driven by globals that RunVoucherTemplates sets
 * before each exec: PzModelDb names the set's database, PzModelCallOut picks the mode, and
 * PzModelEntry is the entry window whose lines are read or written. Each show rereads the
 * templates into m_templates and fills lstMC from that copy. The filter narrows the copy without
 * another read. Selecting an entry previews its stored lines in StringGrid1. btnGetClick copies
 * the preview rows into the entry window, and btnAddClick stores the entry window's VoucherLines
 * records under the typed name. PzModelDone tells the caller whether either of them finished.
 */
#include "vouchers/widgets/MyPzModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/PzSrToolFill.h"

using namespace pzsr;

// Database of the current account set, copied from the entry window's SetDbName on every run.
QString PzModelDb;
int PzModelCallOut = 0;
// A QPointer turns null once the entry window is destroyed, so the checks before each use see a
// closed window as absent.
QPointer<TfrmPzSr> PzModelEntry;
int PzModelDone = 0;
// The single dialog instance. It becomes null after the delete in call-out mode, so the next run
// builds a new one.
QPointer<TfrmPzModel> frmPzModel;

namespace {

// Amounts as "%12.2n" on the right; budget lines shaded.
class PreviewDelegate : public QStyledItemDelegate {
 public:
  // The delegate is parented to the grid, so it dies with the grid. m_grid lets each cell look at
  // its whole row to decide the shading.
  PreviewDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  // Runs for every painted cell. The header row and the line-number column are only centred, and
  // are never reformatted or shaded.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    if (row == 0 || col == 0) {
      option->displayAlignment = Qt::AlignCenter;
      return;
    }
    // Only the displayed text of the two amount columns is reformatted. The cell text that
    // btnGetClick reads back stays as stored.
    if (col == ColJfJe || col == ColDfJe) {
      option->text = AmountDisplayText(option->text);
      option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    } else {
      option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    // The row is padded before BudgetLine and the ColBz index, the same order LineAt follows in
    // the entry window.
    Line l = m_grid->rowTexts(row);
    PadLine(l);
    if (BudgetLine(l)) {
      // Budget lines whose ColBz is exactly "ys_auto" get kMoneyGreen, and other budget lines get
      // kSkyBlue. Non-budget lines keep the default background.
      option->backgroundBrush = l[ColBz] == QLatin1String("ys_auto") ? kMoneyGreen : kSkyBlue;
    }
  }

 private:
  StringGrid* m_grid;
};

}  // namespace

// Builds two framed panels. Panel0 holds the new template's name with save and cancel. Panel1
// holds the list, the filter, the preview grid and the call-out controls. FormShow later shows
// only the set that fits the mode.
TfrmPzModel::TfrmPzModel(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzModel"));
  setWindowTitle(QStringLiteral("凭证模板"));

  Panel0 = named(new QFrame(this), "Panel0");
  Panel0->setFrameShape(QFrame::StyledPanel);
  edtMC = namedEdit(Panel0, "edtMC", 20);
  btnAdd = namedButton(Panel0, "btnAdd", QStringLiteral("保存&S"));
  btnCancel0 = namedButton(Panel0, "btnCancel0", QStringLiteral("放弃&Z"));
  auto* row0 = new QHBoxLayout(Panel0);
  row0->addWidget(new QLabel(QStringLiteral("新模板的名称："), Panel0));
  row0->addWidget(edtMC, 1);
  row0->addWidget(btnAdd);
  row0->addWidget(btnCancel0);

  Panel1 = named(new QFrame(this), "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  lstMC = named(new QListWidget(Panel1), "lstMC");
  lstMC->setMinimumWidth(160);
  lstMC->setMaximumWidth(180);
  edtFilter = namedEdit(Panel1, "edtFilter", 40);
  edtFilter->setMinimumWidth(80);
  edtFilter->setMaximumWidth(130);
  btnGet = namedButton(Panel1, "btnGet", QStringLiteral("调出&D"));
  btnDel = namedButton(Panel1, "btnDel", QStringLiteral("删除&E"));
  btnCancel1 = namedButton(Panel1, "btnCancel1", QStringLiteral("放弃&Z"));
  chkCallOut_ZY = named(new QCheckBox(QStringLiteral("调出摘要"), Panel1), "chkCallOut_ZY");
  chkCallOut_JE = named(new QCheckBox(QStringLiteral("调出金额"), Panel1), "chkCallOut_JE");
  chkCallOut_ZY->setChecked(true);
  chkCallOut_JE->setChecked(true);
  StringGrid1 = named(new StringGrid(Panel1), "StringGrid1");

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("目前已有模板："), Panel1));
  left->addWidget(lstMC, 1);
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("过滤："), Panel1));
  filter->addWidget(edtFilter, 1);
  left->addLayout(filter);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkCallOut_ZY);
  buttons->addWidget(chkCallOut_JE);
  buttons->addStretch();
  buttons->addWidget(btnGet);
  buttons->addWidget(btnDel);
  buttons->addWidget(btnCancel1);
  auto* right = new QVBoxLayout;
  right->addWidget(StringGrid1, 1);
  right->addLayout(buttons);
  auto* row1 = new QHBoxLayout(Panel1);
  row1->addLayout(left);
  row1->addLayout(right, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 1);
  layout->addWidget(Panel0);
  layout->addWidget(Panel1, 1);

  // Both a click and a row change preview the entry. This covers keyboard moves and clicks on the
  // already-current item. FillList blocks these signals while it refills.
  connect(lstMC, &QListWidget::itemClicked, this, [this] { lstMCClick(); });
  connect(lstMC, &QListWidget::currentRowChanged, this, [this] { lstMCClick(); });
  connect(lstMC, &QListWidget::itemDoubleClicked, this, [this] { lstMCDblClick(); });
  // TemplateGridLine takes both check boxes' states, so toggling one redraws the preview with or
  // without those parts.
  connect(chkCallOut_ZY, &QCheckBox::clicked, this, [this] { ShowTemplateLines(); });
  connect(chkCallOut_JE, &QCheckBox::clicked, this, [this] { ShowTemplateLines(); });
  connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnCancel0, &QPushButton::clicked, this, [this] { btnCancel0Click(); });
  connect(btnCancel1, &QPushButton::clicked, this, [this] { btnCancel1Click(); });
  connect(edtFilter, &QLineEdit::textChanged, this, [this] { edtFilterChange(); });
  // Lets eventFilter switch the keyboard layout when the filter box gains focus.
  edtFilter->installEventFilter(this);
  // Runs last, because BuildPreviewGrid works on the grid created above.
  FormCreate();
}

TfrmPzModel::~TfrmPzModel() = default;

void TfrmPzModel::FormCreate() {
  BuildPreviewGrid();
  resize(1000, 520);
  FitFormToScreen(this);
}

void TfrmPzModel::BuildPreviewGrid() {
  StringGrid* g = StringGrid1;
  // The grid starts as a header row plus one empty preview row. Columns past the sixth are hidden
  // but still carry each line's data, which btnGetClick copies out.
  g->setColumnCount(ColCount);
  g->setRowCount(2);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setItemDelegate(new PreviewDelegate(g));
  const QStringList titles = {QStringLiteral("行号"),     QStringLiteral("摘要"),
                              QStringLiteral("会计科目"), QStringLiteral("辅助科目"),
                              QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
  // The line-number column is wide enough for its title.
  const int widths[] = {40, 180, 180, 120, 120, 120};
  for (int c = 0; c < ColCount; ++c) {
    // Only the six shown columns have a title and width. Both arrays hold six entries, so indexing
    // with c stays in range.
    if (c < 6) {
      g->setCell(c, 0, titles[c]);
      g->setColWidth(c, widths[c]);
    } else {
      g->setColumnHidden(c, true);
    }
  }
  g->verticalHeader()->setDefaultSectionSize(35);
  g->setRowHeight(0, 35);
  FitGridToScreen(g);
}

// Fires on every exec, so each run rereads the templates for the current database and mode.
void TfrmPzModel::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  FormShow();
}

void TfrmPzModel::FormShow() {
  const bool callOut = PzModelCallOut == 1;
  lstMC->setToolTip(callOut ? QStringLiteral("双击即马上调出！") : QString());
  pzmodel::ReadTemplates(PzModelDb, &m_templates);
  ClearPreview();
  FillList(m_templates);
  // Reset on every show. Only a finished save or call-out sets it back to 1.
  PzModelDone = 0;
  Panel0->setVisible(!callOut);
  btnGet->setVisible(callOut);
  btnCancel1->setVisible(callOut);
  chkCallOut_ZY->setVisible(callOut);
  chkCallOut_JE->setVisible(callOut);
  if (!callOut)
    edtMC->setFocus();
  else
    edtFilter->setFocus();
}

void TfrmPzModel::FillList(const QList<pzmodel::Template>& templates) {
  // Blocking lstMC's signals keeps clear and addItem from firing currentRowChanged and so starting
  // a preview.
  const QSignalBlocker block(lstMC);
  lstMC->clear();
  for (const pzmodel::Template& t : templates) lstMC->addItem(pzmodel::ListItemText(t));
}

void TfrmPzModel::ClearPreview() {
  // Blanks every column of row 1, hidden ones included. The empty-row test in btnGetClick then
  // skips this row.
  StringGrid1->setRowCount(2);
  for (int c = 0; c < ColCount; ++c) StringGrid1->setCell(c, 1, QString());
}

// Yields 0 when there is no current item or the current item is not selected. Otherwise it yields
// the template number parsed from the item text. Callers treat 0 as "nothing chosen".
int TfrmPzModel::SelectedNumber() const {
  const QListWidgetItem* item = lstMC->currentItem();
  return item && item->isSelected() ? pzmodel::NumberOfListItem(item->text()) : 0;
}

void TfrmPzModel::ShowTemplateLines() {
  const int bh = SelectedNumber();
  // With no selection, or a failed read, the previous preview stays as it was. The grid is cleared
  // only after the lines were read.
  if (bh == 0) return;
  QList<pztools::StoredLine> lines;
  if (!pzmodel::ReadTemplateLines(PzModelDb, bh, &lines)) return;
  ClearPreview();
  pztools::AccountMap accounts;
  pztools::ItemMap items;
  // The names come from the entry window's maps while it exists. Otherwise empty maps are passed
  // on.
  if (PzModelEntry) {
    accounts = EntryAccounts(PzModelEntry);
    items = EntryItems(PzModelEntry);
  }
  int n = 0;
  for (const pztools::StoredLine& t : lines) {
    ++n;
    // Grows one row per stored line, with row n holding line n. For example, three stored lines
    // leave rowCount at 4.
    if (n >= StringGrid1->rowCount()) StringGrid1->setRowCount(n + 1);
    Line l =
        pztools::TemplateGridLine(t, accounts, items, chkCallOut_ZY->isChecked(), chkCallOut_JE->isChecked());
    // Numbering follows the reading order, whatever the stored line carried in ColNo.
    l[ColNo] = QString::number(n);
    StringGrid1->setRowTexts(n, l);
  }
  edtFilter->setFocus();
}

void TfrmPzModel::lstMCClick() { ShowTemplateLines(); }

void TfrmPzModel::lstMCDblClick() {
  if (PzModelCallOut == 1) btnGetClick();
}

void TfrmPzModel::btnGetClick() {
  // The copy is taken from the preview rows, so a template must be selected, and was previewed on
  // selection.
  if (SelectedNumber() == 0) {
    ShowMessage(QStringLiteral("请在列表中选择一个模板"));
    return;
  }
  if (!PzModelEntry) return;
  QList<Line> lines;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) {
    Line l = StringGrid1->rowTexts(r);
    PadLine(l);
    // Skips rows where both ColNo and ColKjdm are empty, such as the blank row 1 after
    // ClearPreview.
    if (l[ColNo].isEmpty() && l[ColKjdm].isEmpty()) continue;
    // The copied lines carry no stored record id, and each gets the "*" mark that MarkLine sets in
    // the entry window.
    l[ColId].clear();
    l[ColMark] = QStringLiteral("*");
    lines.append(l);
  }
  // With nothing to copy the dialog stays open and shows no message.
  if (lines.isEmpty()) return;
  PutLinesIntoEntryGrid(PzModelEntry, lines);
  PzModelDone = 1;
  ShowMessage(QStringLiteral("调出成功！"));
  accept();
}

void TfrmPzModel::btnAddClick() {
  TfrmPzSr* entry = PzModelEntry;
  // Needs a live entry window whose VoucherLines query is open and holds records. Otherwise it
  // returns silently.
  if (!entry || !entry->VoucherLines || !entry->VoucherLines->isOpen() || entry->VoucherLines->isEmpty())
    return;
  if (edtMC->text().trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("模板名称不能为空！"));
    edtMC->setFocus();
    return;
  }
  QList<pztools::StoredLine> lines;
  try {
    jetdb::Dataset& p = *entry->VoucherLines;
    for (p.first(); !p.eof(); p.next()) {
      lines.append(pztools::ReadStoredLine(p, pztools::LineFields::Template));
    }
    // Leaves the dataset's cursor on its first record, where ShowVoucher also leaves it.
    p.first();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), PzModelDb);
    return;
  }
  QString error;
  // EmptyName returns silently, because the trimmed-name check above has already told the user. A
  // Failed result with no error text shows nothing.
  switch (pzmodel::SaveTemplate(PzModelDb, edtMC->text(), lines, nullptr, &error)) {
    case pzmodel::SaveResult::EmptyName:
      return;
    case pzmodel::SaveResult::Full:
      ShowMessage(QStringLiteral("现有模板已经达到 125 个了！无法再增加了！"));
      return;
    case pzmodel::SaveResult::Failed:
      if (!error.isEmpty()) ShowDbError(error, PzModelDb);
      return;
    case pzmodel::SaveResult::Saved:
      break;
  }
  PzModelDone = 1;
  ShowMessage(QStringLiteral("增加成功！"));
  accept();
}

void TfrmPzModel::btnDelClick() {
  const int bh = SelectedNumber();
  if (bh == 0) {
    ShowMessage(QStringLiteral("请在列表中选择一个模板"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除所选模板吗？"))) return;
  if (!pzmodel::DeleteTemplate(PzModelDb, bh)) return;
  // After a delete the whole list is reread. It is then refiltered with the current filter text,
  // so the shown entries still match it.
  pzmodel::ReadTemplates(PzModelDb, &m_templates);
  FillList(pzmodel::FilterTemplates(m_templates, edtFilter->text()));
  ClearPreview();
}

void TfrmPzModel::edtFilterChange() {
  // Filters the cached m_templates, so typing does not touch the database.
  ClearPreview();
  FillList(pzmodel::FilterTemplates(m_templates, edtFilter->text()));
}

void TfrmPzModel::btnCancel0Click() {
  PzModelDone = 0;
  reject();
}

void TfrmPzModel::btnCancel1Click() {
  PzModelDone = 0;
  reject();
}

bool TfrmPzModel::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering edtFilter switches to the layout at ImeChineseIndex. The event itself is always
  // passed on.
  if (watched == edtFilter && event->type() == QEvent::FocusIn) ActivateKeyboardLayoutAt(ImeChineseIndex);
  return FormDialog::eventFilter(watched, event);
}

void RunVoucherTemplates(TfrmPzSr* entry, int mode) {
  // Does nothing for a null entry window.
  if (!entry) return;
  // Created once, parented to the entry window, and reused across save-mode runs.
  if (!frmPzModel) frmPzModel = new TfrmPzModel(entry);
  PzModelDb = entry->SetDbName;
  // Any mode other than 1 counts as save mode.
  PzModelCallOut = mode == 1 ? 1 : 0;
  PzModelEntry = entry;
  if (PzModelCallOut == 0)
    frmPzModel->edtMC->setText(entry->LineRows() >= 1 ? entry->LineAt(1)[ColZy] : QString());
  frmPzModel->exec();
  // Deleting turns frmPzModel null, so the next call-out builds a fresh dialog.
  if (PzModelCallOut == 1) delete frmPzModel;
}
