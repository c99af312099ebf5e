/*
 * Fills voucher lines of the entry window from a block of a workbook, for the account on the entry
 * grid's current line. RunXlsRangeIntoVoucher checks that line. It then copies the set, entry
 * text, account code, account name and attribute into the XlsToGrd2PZ globals, and shows a new
 * dialog modally before freeing it. On each showing the dialog captures the seed row and the tail
 * columns of that line, and loads the items for the set and attribute. markSelection paints
 * unknown item names red. btnFillClick passes the selection, the options and params() to
 * FillVoucherFromRange, and putLines writes the resulting lines into the entry grid.
 * XlsToGrd2PZAddedItems tells the runner afterwards whether to reload the entry caches.
 */
#include "vouchers/widgets/MyXlsToGrd2PZ.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyKmUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SheetRangeGrid.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace pzsr;

// Points at the dialog while it exists; the destructor sets it back to null when it frees the
// window this points at.
TfrmXlsToGrd2PZ* frmXlsToGrd2PZ = nullptr;
QString XlsToGrd2PZDbName;
QString XlsToGrd2PZEntryText;
QString XlsToGrd2PZAccountCode;
QString XlsToGrd2PZAccountName;
int XlsToGrd2PZAttribute = 0;
// Reset by the runner before each showing; only btnFillClick sets it, when a fill reported added
// items.
bool XlsToGrd2PZAddedItems = false;

void RunXlsRangeIntoVoucher(TfrmPzSr* entry) {
  if (!entry || entry->SetDbName.isEmpty()) return;
  // Commits an open cell editor first, so the lines read below include text still being typed.
  entry->StringGrid1->commitEditor();
  QList<Line> lines;
  // Entry grid rows count from 1, so row r ends up in lines[r - 1].
  for (int r = 1; r <= entry->LineRows(); ++r) lines << entry->LineAt(r);
  const int row = entry->CurRow();
  // A non-empty refusal is shown and the dialog is not opened at all.
  const QString refusal = XlsRangeEntryRefusal(lines, row);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  const Line& current = lines[row - 1];
  XlsToGrd2PZDbName = entry->SetDbName;
  XlsToGrd2PZEntryText = current[ColZy];
  XlsToGrd2PZAccountCode = current[ColKjdm].trimmed();
  XlsToGrd2PZAccountName = current[ColKmMc];
  XlsToGrd2PZAttribute = current[ColKjsx].trimmed().toInt();
  XlsToGrd2PZAddedItems = false;
  // Frees any window left over from an earlier run before making a new one; deleting a null
  // pointer does nothing.
  delete frmXlsToGrd2PZ;
  frmXlsToGrd2PZ = new TfrmXlsToGrd2PZ(entry, entry);
  frmXlsToGrd2PZ->exec();
  // The destructor sets frmXlsToGrd2PZ back to null, so the global does not keep pointing at the
  // freed window.
  delete frmXlsToGrd2PZ;
  // The entry caches are reloaded only when some fill in this showing added items.
  if (XlsToGrd2PZAddedItems) entry->ReloadEntryCaches(false, true, false, false, false);
  entry->StringGrid1->setFocus();
  entry->ShowCurrentLineInfo();
}

TfrmXlsToGrd2PZ::TfrmXlsToGrd2PZ(TfrmPzSr* entry, QWidget* parent) : FormDialog(parent), m_entry(entry) {
  setObjectName(QStringLiteral("frmXlsToGrd2PZ"));
  setWindowTitle(QStringLiteral("选取电子表的局部数据填入凭证"));
  setFormShow(Show::Every);

  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(96);
  Memo1->setPlainText(
      QStringList(
          {QStringLiteral("　①　操作步骤：选择一个Excel文件　→　鼠标选取一个区域　→　填入凭证"),
           QStringLiteral("　②　可以用鼠标按住列头，把辅助科目名称列和数据列拖到一起"),
           QStringLiteral("　③　至少应该选择两列，其中第一列是辅助科目名称；红色表示该辅助科目不存在"),
           QStringLiteral("　④　选择两列时：辅助科目名称、金额；"
                          "选择三列时：辅助科目名称、数量、金额（或单价）")})
          .join(QLatin1Char('\n')));
  rdoGrpFX = new RadioGroup(this, "rdoGrpFX", QString(),
                            {QStringLiteral("作为借方"), QStringLiteral("作为贷方")}, 2);
  rdoGrpFX->setItemIndex(0);
  chkAutoAddFz = named(new QCheckBox(QStringLiteral("若辅助科目不存在则自动增加"), this), "chkAutoAddFz");
  chkSLDJ = named(new QCheckBox(QStringLiteral("有三列时为数量单价（不勾则数量金额）"), this), "chkSLDJ");
  btnOpenXLS = namedButton(this, "btnOpenXLS", QStringLiteral("选择一个Excel文件"));
  lblXLS = namedLabel(this, "lblXLS");
  StringGrid1 = named(new SheetRangeGrid(this), "StringGrid1");
  lblSelect = namedLabel(this, "lblSelect");
  btnFill = namedButton(this, "btnFill", QStringLiteral("填入凭证"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  // With auto-default off, Enter pressed in the grid or the options does not click one of these
  // buttons.
  for (QPushButton* b : {btnOpenXLS, btnFill, btnClose}) b->setAutoDefault(false);

  connect(btnOpenXLS, &QPushButton::clicked, this, [this] { btnOpenXLSClick(); });
  connect(btnFill, &QPushButton::clicked, this, [this] { btnFillClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(chkAutoAddFz, &QCheckBox::clicked, this, [this] { chkAutoAddFzClick(); });
  // Every change of the grid selection reruns markSelection, with lblSelect handed to the grid
  // along with it.
  StringGrid1->onSelection(this, lblSelect, [this] { markSelection(); });

  auto* options = new QHBoxLayout;
  options->addWidget(rdoGrpFX);
  options->addWidget(chkAutoAddFz);
  options->addWidget(chkSLDJ);
  options->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(btnOpenXLS);
  top->addWidget(lblXLS, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblSelect, 1);
  buttons->addWidget(btnFill);
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Memo1);
  v->addLayout(options);
  v->addLayout(top);
  v->addWidget(StringGrid1, 1);
  v->addLayout(buttons);
  resize(960, 640);
}

TfrmXlsToGrd2PZ::~TfrmXlsToGrd2PZ() {
  if (frmXlsToGrd2PZ == this) frmXlsToGrd2PZ = nullptr;
}

void TfrmXlsToGrd2PZ::FormShow() {
  // Fits to the screen only on the first showing, so a size the user sets later is kept across
  // showings.
  if (!m_fitted) FitFormToScreen(this);
  m_fitted = true;
  m_seedRow = 0;
  m_lineTail.clear();
  // Only a current row inside the entry lines seeds the fill; otherwise m_seedRow stays 0 and
  // m_lineTail stays empty.
  if (m_entry && m_entry->CurRow() >= 1 && m_entry->CurRow() <= m_entry->LineRows()) {
    m_seedRow = m_entry->CurRow();
    const Line l = m_entry->LineAt(m_seedRow);
    // QList::value gives an empty string for a column the line does not have, so the tail always
    // gets one entry per column in the span.
    for (int c = ColKjsxRead; c <= ColFx; ++c) m_lineTail << l.value(c);
  }
  // The items are reloaded on every showing, for the set and attribute the runner stored just
  // before.
  m_items.load(XlsToGrd2PZDbName, XlsToGrd2PZAttribute);
  // Re-marks any selection still in the grid against the freshly loaded items.
  markSelection();
}

void TfrmXlsToGrd2PZ::FormClose() {
  // The workbook was read into the grid; nothing of it stays open.
}

RangePzParams TfrmXlsToGrd2PZ::params() const {
  RangePzParams p;
  p.dbName = XlsToGrd2PZDbName;
  p.entryText = XlsToGrd2PZEntryText;
  p.accountCode = XlsToGrd2PZAccountCode;
  p.accountName = XlsToGrd2PZAccountName;
  p.attribute = XlsToGrd2PZAttribute;
  p.lineTail = m_lineTail;
  return p;
}

void TfrmXlsToGrd2PZ::btnOpenXLSClick() {
  const QString path = ChooseOpenFile(QStringLiteral("选择一个Excel文件"), QString(),
                                      QStringLiteral("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (path.isEmpty() || !StringGrid1->openFile(path)) return;
  lblXLS->setText(path);
  lblSelect->clear();
}

void TfrmXlsToGrd2PZ::chkAutoAddFzClick() {
  if (!chkAutoAddFz->isChecked()) return;
  ShowMessage(QStringLiteral("勾选了本项，则：所选区域中的红色部分（即：现有辅助科目中不存在）") +
              QStringLiteral("\n") + QStringLiteral("将自动被增加到辅助科目的 [") +
              AuxClassName(AuxClassOfAttribute(XlsToGrd2PZAttribute), false) + QStringLiteral("] 类中去。"));
}

void TfrmXlsToGrd2PZ::markSelection() {
  const SheetGridRange r = StringGrid1->restartMarking(lblSelect);
  // An invalid range leaves nothing to mark.
  if (!r.isValid()) return;
  // Only the first selected column is tested: a row whose name there is empty or not among the
  // items gets a "*" marker and a red cell.
  for (int row = r.top; row <= r.bottom; ++row) {
    const QString name = StringGrid1->text(row, r.left);
    if (!name.isEmpty() && m_items.contains(name)) continue;
    StringGrid1->setMarker(row, QStringLiteral("*"));
    StringGrid1->paintCell(row, r.left, Qt::red);
  }
}

void TfrmXlsToGrd2PZ::btnFillClick() {
  RangePzOptions o;
  // Index 1 of rdoGrpFX is the credit side and index 0 the debit side.
  o.credit = rdoGrpFX->itemIndex() == 1;
  o.autoAdd = chkAutoAddFz->isChecked();
  o.quantityPrice = chkSLDJ->isChecked();
  const SheetGridRange r = StringGrid1->selectedRange();
  // Figures beyond the third column are never read.
  const QList<RangePzRow> rows = StringGrid1->selectedRows(3);
  // FillVoucherFromRange gets the column count of the whole selection as well as the rows cut to
  // three figures, whether a sheet is open, and the item list.
  const RangePzOutcome out =
      FillVoucherFromRange(params(), o, rows, r.columnCount(), StringGrid1->hasSheet(), m_items);
  // Added items are recorded even when the fill itself fails, so the runner still reloads its
  // caches; re-marking then repaints the selection against the item list.
  if (!out.addedItems.isEmpty()) {
    XlsToGrd2PZAddedItems = true;
    markSelection();
  }
  // When nothing was filled, no lines are written and no success message is shown.
  if (!out.filled) return;
  putLines(out.lines);
  ShowMessage(RangePzSuccessMessage(out.addedItems, m_items.itemClass()));
}

void TfrmXlsToGrd2PZ::putLines(const QList<Line>& lines) {
  // A missing entry window or an empty result writes nothing.
  if (!m_entry || lines.isEmpty()) return;
  StringGrid* g = m_entry->StringGrid1;
  QList<Line> now;
  for (int row = 1; row <= m_entry->LineRows(); ++row) now << m_entry->LineAt(row);
  // One empty row stays after the new lines, for the line that balances them.
  const int row = m_entry->PutLines(RangePzFirstRow(now, m_seedRow, params()), lines, 1);
  g->setCurrentCell(row, ColZy);
  g->scrollToCell(row, ColZy);
  // The next fill starts from that row, so consecutive fills follow one another down the entry
  // grid.
  m_seedRow = row;
}
