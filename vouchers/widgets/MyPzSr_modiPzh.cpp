/*
 * Lets the user choose what to change (voucher number, day or attachment count) and loads one
 * month of the set in ModiPzhDb into a grid, where a new value is typed per voucher in the 改为
 * column. The radio choice sets m_mode. No loading happens until it is set, and the mode is passed
 * to modipzh::LoadMonth, Validate and Write. On 确定 the grid is read back into rows. Validate may
 * fill in new values and merge marks, and these are shown before any refusal. Only rows it accepts
 * are written, after which ModiPzhChanged becomes 1. Typing in the grid goes through the event
 * filter: digits append, Backspace trims and Delete clears.
 */
#include "vouchers/widgets/MyPzSr_modiPzh.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/widgets/MyPzSr.h"

QString ModiPzhDb;
// ModiPzhBookYear and ModiPzhBookMonth go to Validate together with the year and month typed in
// the dialog.
int ModiPzhStartYear = 0, ModiPzhStartMonth = 0, ModiPzhBookYear = 0, ModiPzhBookMonth = 0;
int ModiPzhChanged = 0;
QPointer<TfrmPzSr_modiPzh> frmPzSr_modiPzh;

namespace {

// Column indexes of StringGrid1. ColMerged holds the merge mark from Validate and has width 0, so
// it is never visible.
enum { ColNo, ColY, ColM, ColPzh, ColOld, ColNew, ColZy, ColZd, ColMerged, ColCount };
// Marker text in the number columns for a break in numbering. Such cells are painted grey, and a
// row carrying it in ColPzh is read back as a gap.
const QString kGap = QStringLiteral("断号");

}  // namespace

TfrmPzSr_modiPzh::TfrmPzSr_modiPzh(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_modiPzh"));
  setWindowTitle(QStringLiteral("修改凭证号、日、附件数"));
  m_edits = new FieldEdits(this);
  lblZTmc = namedLabel(this, "lblZTmc");
  lblJzYM = namedLabel(this, "lblJzYM");
  rdoGrpModiWhat = new RadioGroup(this, "rdoGrpModiWhat", QStringLiteral("要修改什么？"), 3);
  Panel1 = named(new QFrame(this), "Panel1");
  edtY = namedEdit(Panel1, "edtY", 4);
  edtY->setFixedWidth(60);
  UpDownY = new UpDown(Panel1, "UpDownY", 1972, 3000);
  UpDownY->setAssociate(edtY);
  edtM = namedEdit(Panel1, "edtM", 2);
  edtM->setFixedWidth(40);
  UpDownM = new UpDown(Panel1, "UpDownM", 1, 12);
  UpDownM->setAssociate(edtM);
  {
    auto* l = new QHBoxLayout(Panel1);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("年月："), Panel1));
    l->addWidget(edtY);
    l->addWidget(UpDownY);
    l->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    l->addWidget(edtM);
    l->addWidget(UpDownM);
    l->addWidget(new QLabel(QStringLiteral("月"), Panel1));
    l->addStretch();
  }
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  Panel2 = named(new QFrame(this), "Panel2");
  btnYES = namedButton(Panel2, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(Panel2, "btnNO", QStringLiteral("取消&Z"));
  Panel2->setLayout(centredButtonRow(btnYES, btnNO));
  auto* top = new QHBoxLayout;
  top->addWidget(lblZTmc);
  top->addSpacing(20);
  top->addWidget(lblJzYM);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(rdoGrpModiWhat);
  layout->addWidget(Panel1);
  layout->addWidget(StringGrid1, 1);
  layout->addWidget(Panel2);

  m_edits->watch(edtY, true, [](const QString& t) { return CheckYearText(QStringLiteral("年"), t); });
  m_edits->watch(edtM, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("月"), t, 1, 12); });
  edtY->installEventFilter(this);
  edtM->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  connect(rdoGrpModiWhat, &RadioGroup::clicked, this, [this] { rdoGrpModiWhatClick(); });
  // Reloads only once a mode is chosen. The year reloads only when more than three characters are
  // present, so a partly typed year such as 202 does not start a query.
  connect(edtY, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (m_mode >= 0 && t.trimmed().size() > 3) LoadModiPzhMonth();
  });
  connect(edtM, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (m_mode >= 0 && !t.isEmpty()) LoadModiPzhMonth();
  });
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col, int, int) {
    // Moving to another cell ends digit entry there, so the first digit typed in the next cell
    // replaces its text instead of appending.
    m_typingRow = -1;
    // Only the column of the new values takes the cursor.
    if (row >= 1 && col != ColNew) StringGrid1->setCurrentCell(row, ColNew);
  });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  m_edits->exempt(btnNO);
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  FormCreate();
}

TfrmPzSr_modiPzh::~TfrmPzSr_modiPzh() = default;

void TfrmPzSr_modiPzh::FormCreate() {
  rdoGrpModiWhat->setItems(
      {QStringLiteral("修改“凭证号”"), QStringLiteral("修改“日”"), QStringLiteral("修改“附件数”")});
  // No mode yet: m_mode stays -1, and the panels and grid stay hidden until rdoGrpModiWhatClick.
  rdoGrpModiWhat->setItemIndex(-1);
  Panel1->hide();
  Panel2->hide();
  StringGrid1->hide();
  StringGrid1->setColumnCount(ColCount);
  // A header row plus one blank data row. LoadModiPzhMonth also keeps at least two rows.
  StringGrid1->setRowCount(2);
  StringGrid1->verticalHeader()->setDefaultSectionSize(38);
  StringGrid1->setRowTexts(
      0, {QStringLiteral("行号"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("凭证号"),
          QStringLiteral("原凭证号"), QStringLiteral("改为："), QStringLiteral("凭证第一行的摘要"),
          QStringLiteral("制单人"), QStringLiteral("二合一")});
  const int widths[ColCount] = {48, 75, 75, 85, 85, 85, 280, 95, 0};
  for (int c = 0; c < ColCount; ++c) StringGrid1->setColWidth(c, widths[c]);
  StringGrid1->setCellBackground(ColOld, 0, QBrush(Qt::red));
  StringGrid1->setCellForeground(ColNew, 0, QBrush(Qt::red));
  resize(900, 600);
  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
}

void TfrmPzSr_modiPzh::rdoGrpModiWhatClick() {
  m_mode = rdoGrpModiWhat->itemIndex();
  if (m_mode < 0) return;
  Panel1->show();
  Panel2->show();
  StringGrid1->show();
  // The choice is locked after the first click and nothing shown re-enables it, so one dialog
  // works in one mode.
  rdoGrpModiWhat->setEnabled(false);
  edtM->setFocus();
  static const char* titles[] = {"原凭证号", "原凭证“日”", "原附件数"};
  StringGrid1->setCell(ColOld, 0, QString::fromUtf8(titles[m_mode]));
  // The separate voucher-number column is hidden in Numbers mode and shown at 85 pixels otherwise.
  StringGrid1->setColWidth(ColPzh, m_mode == modipzh::Numbers ? 0 : 85);
  LoadModiPzhMonth();
}

void TfrmPzSr_modiPzh::LoadModiPzhMonth() {
  // Clears first, so a failed query leaves an empty grid instead of rows from the previous month.
  StringGrid1->clearRows();
  QList<modipzh::Row> rows;
  try {
    // Year or month text that is not a number becomes 0 through toInt.
    rows = modipzh::LoadMonth(ModiPzhDb, edtY->text().trimmed().toInt(), edtM->text().trimmed().toInt(),
                              modipzh::Mode(m_mode));
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), ModiPzhDb);
    return;
  }
  // One header row plus one row per voucher, with a minimum of 2. For example, 0 vouchers give 2
  // rows and 5 vouchers give 6. The new-value column starts empty.
  StringGrid1->setRowCount(std::max(2, int(rows.size()) + 1));
  for (int i = 0; i < rows.size(); ++i) {
    const modipzh::Row& r = rows[i];
    StringGrid1->setRowTexts(i + 1, {QString::number(i + 1), r.year, r.month, r.number, r.present, QString(),
                                     r.zy, r.zdRen, QString()});
    paintRow(i + 1);
  }
  m_typingRow = -1;
}

// Makes every cell read-only, so values change only through the event filter. Every column but the
// summary is centred. Gap markers get black on light grey, a filled new value gets white on blue,
// and all other cells are reset to default brushes.
void TfrmPzSr_modiPzh::paintRow(int row) {
  for (int c = 0; c < ColCount; ++c) {
    StringGrid* g = StringGrid1;
    g->setCellFlags(c, row, g->cellFlags(c, row) & ~Qt::ItemIsEditable);
    if (c != ColZy) g->setCellAlignment(c, row, Qt::AlignCenter);
    const QString text = g->cell(c, row);
    const bool gap = (c == ColPzh || c == ColOld) && text == kGap;
    const bool filled = c == ColNew && !text.isEmpty();
    g->setCellBackground(c, row, gap ? QBrush(Qt::lightGray) : filled ? QBrush(Qt::blue) : QBrush());
    g->setCellForeground(c, row, gap ? QBrush(Qt::black) : filled ? QBrush(Qt::white) : QBrush());
  }
}

// Reads every data row back. A row is a gap when its number is the marker or its year is empty,
// which also covers the blank placeholder row of an empty month.
QList<modipzh::Row> TfrmPzSr_modiPzh::gridRows() const {
  QList<modipzh::Row> rows;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) {
    modipzh::Row row;
    row.year = StringGrid1->cell(ColY, r);
    row.month = StringGrid1->cell(ColM, r);
    row.number = StringGrid1->cell(ColPzh, r);
    row.present = StringGrid1->cell(ColOld, r);
    row.newValue = StringGrid1->cell(ColNew, r);
    row.gap = row.number == kGap || row.year.isEmpty();
    rows << row;
  }
  return rows;
}

void TfrmPzSr_modiPzh::btnYESClick() {
  if (m_mode < 0) return;
  const int y = edtY->text().trimmed().toInt(), m = edtM->text().trimmed().toInt();
  QList<modipzh::Row> rows = gridRows();
  // Validate may rewrite newValue and merged in rows. Both are copied to the grid and repainted
  // before the refusal check, so the user sees the derived values even when the write is refused.
  const QString refusal =
      modipzh::Validate(modipzh::Mode(m_mode), y, m, ModiPzhBookYear, ModiPzhBookMonth, rows);
  for (int i = 0; i < rows.size(); ++i) {
    StringGrid1->setCell(ColNew, i + 1, rows[i].newValue);
    StringGrid1->setCell(ColMerged, i + 1, rows[i].merged);
    paintRow(i + 1);
  }
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  // Reached only with no refusal. A database error keeps the dialog open, and ModiPzhChanged is
  // left as it was.
  try {
    modipzh::Write(ModiPzhDb, y, m, modipzh::Mode(m_mode), rows);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), ModiPzhDb);
    return;
  }
  ShowMessage(QStringLiteral("修改完毕！"));
  ModiPzhChanged = 1;
  accept();
}

void TfrmPzSr_modiPzh::btnNOClick() {
  m_edits->setQuiet(true);
  ModiPzhChanged = 0;
  reject();
}

bool TfrmPzSr_modiPzh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    // Key path: Enter or Down in the year moves to the month, and Up in the month moves back.
    // Enter in the month enters the grid at row 1's new-value cell.
    if (watched == edtY && (isEnterKey(key) || key == Qt::Key_Down)) {
      edtM->setFocus();
      return true;
    }
    if (watched == edtM) {
      if (key == Qt::Key_Up) {
        edtY->setFocus();
        return true;
      }
      if (isEnterKey(key)) {
        StringGrid1->setFocus();
        if (StringGrid1->rowCount() > 1) StringGrid1->setCurrentCell(1, ColNew);
        return true;
      }
    }
    if (watched == StringGrid1) {
      const int row = StringGrid1->currentRow();
      if (isEnterKey(key)) {
        // Enter moves one row down and stops at the last row.
        if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, ColNew);
        return true;
      }
      if (row >= 1 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        QString t = StringGrid1->cell(ColNew, row);
        t.chop(1);
        // Backspace removes the last character; Delete empties the cell.
        StringGrid1->setCell(ColNew, row, key == Qt::Key_Delete ? QString() : t);
        paintRow(row);
        return true;
      }
      const QString text = ke->text();
      // Every other printable key is swallowed, and only digits on a data row are kept. For
      // example, on row 3, typing 1 then 2 gives 12. After moving away and back, typing 5 gives 5.
      if (text.size() == 1 && text.at(0).isPrint()) {
        // Digits only; the first digit typed into a cell replaces its text.
        if (row >= 1 && text.at(0).isDigit()) {
          const QString old = m_typingRow == row ? StringGrid1->cell(ColNew, row) : QString();
          StringGrid1->setCell(ColNew, row, old + text);
          m_typingRow = row;
          paintRow(row);
        }
        return true;
      }
    }
  } else if (event->type() == QEvent::FocusIn && watched == StringGrid1) {
    // Selects the first keyboard layout each time the grid gains focus.
    ActivateFirstKeyboardLayout();
  }
  return FormDialog::eventFilter(watched, event);
}
