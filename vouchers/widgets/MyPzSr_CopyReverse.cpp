/*
 * Lets the user pick a voucher from any account set and year, then copies its lines, unchanged or
 * reversed, into the voucher entry window held in CopyRevEntry. RunCopyReverseVoucher creates the
 * dialog only when frmPzSr_CopyReverse is null, seeds the CopyRev globals and the year from the
 * entry window, and runs it modally. On each show, cmbZTSelect reads the chosen set's database and
 * periods from SetList, LoadList opens VoucherList for the year, and btnFilterClick fills
 * StringGrid1 through FillGrid. CopyReverseVoucher reads the picked row's lines, maps them to the
 * entry's accounts when the source file differs, and appends them to the entry grid.
 */
#include "vouchers/widgets/MyPzSr_CopyReverse.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "vouchers/PzCopyReverse.h"
#include "vouchers/widgets/MyPzSr.h"
#include "vouchers/widgets/PzSrToolFill.h"

QString CopyRevDb;
int CopyRevStartYear = 0, CopyRevStartMonth = 0, CopyRevBookYear = 0, CopyRevBookMonth = 0;
QPointer<TfrmPzSr> CopyRevEntry;
QPointer<TfrmPzSr_CopyReverse> frmPzSr_CopyReverse;

namespace {

// The current cell money green; the text column left, the others centred.
class ListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Row 0 holds the titles, so both the left alignment of column 4 and the green current cell
  // apply only from row 1 on.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment =
        index.column() == 4 && index.row() > 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    const QAbstractItemView* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (view && view->currentIndex() == index && index.row() > 0) {
      option->backgroundBrush = kMoneyGreen;
      // Clearing the selected state keeps the style's selection colour from painting over the
      // green.
      option->state &= ~QStyle::State_Selected;
    }
  }
};

}  // namespace

TfrmPzSr_CopyReverse::TfrmPzSr_CopyReverse(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzSr_CopyReverse"));
  setWindowTitle(QStringLiteral("复制、或冲销一笔凭证"));

  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(220);
  cmbZT->setStyleSheet(QStringLiteral("QComboBox { background: palette(button); }"));
  lblJzYM = namedLabel(this, "lblJzYM");
  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(60);
  UpDownY = new UpDown(this, "UpDownY", 1972, 3000);
  UpDownY->setAssociate(edtY);
  edtFilter = namedEdit(this, "edtFilter", 60);
  btnFilter = namedButton(this, "btnFilter", QStringLiteral("查找摘要"));
  btnFilter->setToolTip(QStringLiteral("清空后点击 [查找摘要] 即显示全部"));
  rdoGrp1 = new RadioGroup(this, "rdoGrp1", QString(), 2);
  rdoGrp1->setItems({QStringLiteral("复制当前选中的凭证"), QStringLiteral("冲销当前选中的凭证")});
  rdoGrp1->setItemIndex(0);
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定&S"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("取消&Z"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("账套："), this));
  top->addWidget(cmbZT);
  top->addWidget(lblJzYM);
  top->addStretch();
  auto* find = new QHBoxLayout;
  find->addWidget(edtY);
  find->addWidget(UpDownY);
  find->addWidget(new QLabel(QStringLiteral("年"), this));
  find->addSpacing(12);
  find->addWidget(edtFilter, 1);
  find->addWidget(btnFilter);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(rdoGrp1);
  bottom->addWidget(new QLabel(QStringLiteral("光标处在某行时，回车、或双击均为 [确定]"), this));
  bottom->addStretch();
  bottom->addWidget(btnYES);
  bottom->addWidget(btnNO);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(find);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(bottom);

  // activated is emitted only on a user pick, not on setCurrentIndex, so the selection made by
  // FillSets does not reload anything; showEvent does that instead.
  connect(cmbZT, qOverload<int>(&QComboBox::activated), this, [this] { cmbZTSelect(); });
  // textChanged fires on every keystroke; edtYChange ignores it until the year is four characters
  // long.
  connect(edtY, &QLineEdit::textChanged, this, [this] { edtYChange(); });
  connect(btnFilter, &QPushButton::clicked, this, [this] { btnFilterClick(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  // Double-clicking the title row does nothing.
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row) {
    if (row > 0) btnYESClick();
  });
  // These four controls send their keys through eventFilter, which moves focus between them and
  // catches Enter.
  for (QWidget* w : {static_cast<QWidget*>(edtY), static_cast<QWidget*>(edtFilter),
                     static_cast<QWidget*>(btnFilter), static_cast<QWidget*>(StringGrid1)})
    w->installEventFilter(this);
  FormCreate();
}

// The destructor calls FormClose so both queries are closed when the dialog object is destroyed.
TfrmPzSr_CopyReverse::~TfrmPzSr_CopyReverse() { FormClose(); }

void TfrmPzSr_CopyReverse::FormCreate() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(6);
  // The title row plus one empty data row, the same minimum that FillGrid resets to.
  g->setRowCount(2);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setItemDelegate(new ListDelegate(g));
  const QStringList titles = {QStringLiteral("行号"),
                              QStringLiteral("年"),
                              QStringLiteral("月"),
                              QStringLiteral("凭证号"),
                              QStringLiteral("凭证第一行的摘要"),
                              QStringLiteral("制单人")};
  const int widths[] = {58, 85, 85, 85, 280, 105};
  for (int c = 0; c < 6; ++c) {
    // StringGrid's setCell and cell take the column first, then the row.
    g->setCell(c, 0, titles[c]);
    g->setColWidth(c, widths[c]);
  }
  g->verticalHeader()->setDefaultSectionSize(38);
  g->setRowHeight(0, 38);
  resize(760, 520);
  FitFormToScreen(this);
  FitGridToScreen(g);
}

void TfrmPzSr_CopyReverse::FormClose() {
  CloseQuery(SetList, true);
  CloseQuery(VoucherList, true);
}

void TfrmPzSr_CopyReverse::FillSets(const QString& current) {
  if (!FillAccountSetCombo(SetList, cmbZT, false)) return;
  // findText returns -1 when the entry window's set name is not in the list, which leaves no
  // current item; cmbZTSelect then returns at once.
  cmbZT->setCurrentIndex(cmbZT->findText(current));
}

void TfrmPzSr_CopyReverse::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // The dialog is reused across runs, so each show reloads the set's periods and vouchers for the
  // current set and year.
  cmbZTSelect();
  edtFilter->setFocus();
}

void TfrmPzSr_CopyReverse::cmbZTSelect() {
  if (cmbZT->currentIndex() < 0) return;
  m_setName = cmbZT->currentText().trimmed();
  // The field reads below take their values from the SetList row that LocateAccountSet has
  // positioned on.
  if (!LocateAccountSet(SetList, m_setName)) return;
  try {
    jetdb::Dataset& s = *SetList;
    CopyRevDb = s.fieldByName(QStringLiteral("dbname")).asString().trimmed();
    CopyRevStartYear = int(s.fieldByName(QStringLiteral("beginYear")).asInteger());
    CopyRevStartMonth = int(s.fieldByName(QStringLiteral("beginMonth")).asInteger());
    CopyRevBookYear = int(s.fieldByName(QStringLiteral("jzYear")).asInteger());
    CopyRevBookMonth = int(s.fieldByName(QStringLiteral("jzMonth")).asInteger());
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), QStringLiteral("cwSys.mdb"));
    return;
  }
  // When the set's database file is missing, CopyRevDb is cleared, so LoadList and
  // CopyReverseVoucher do nothing, and the dialog closes.
  if (!AccountSetDbExists(CopyRevDb, true)) {
    CopyRevDb.clear();
    reject();
    return;
  }
  // The months are written with QString::number, so they carry no zero padding.
  lblJzYM->setText(QStringLiteral("[启用年月:") + QString::number(CopyRevStartYear) + QStringLiteral(".") +
                   QString::number(CopyRevStartMonth) + QStringLiteral(";") + QStringLiteral("记账年月:") +
                   QString::number(CopyRevBookYear) + QStringLiteral(".") +
                   QString::number(CopyRevBookMonth) + QStringLiteral("]"));
  LoadList();
  btnFilterClick();
}

void TfrmPzSr_CopyReverse::LoadList() {
  QString year;
  // On an empty database name or a year that SqlNumberText rejects, VoucherList is left as it was.
  if (CopyRevDb.isEmpty() || !SqlNumberText(edtY->text().trimmed(), year)) return;
  // A failure has shown its error; the closed list shows no voucher.
  if (!OpenQuery(VoucherList, CopyRevDb, pzcopyrev::VoucherListSql(year), false, {}, {}, {}, {}, true))
    return;
}

void TfrmPzSr_CopyReverse::edtYChange() {
  // Four or more characters reload the list; a partial year such as 202 is ignored.
  if (edtY->text().trimmed().length() <= 3) return;
  LoadList();
  btnFilterClick();
}

bool TfrmPzSr_CopyReverse::edtYExit() {
  // Requires exactly four characters. eventFilter discards the result, so focus still leaves the
  // edit on a bad year.
  return CheckTextRange(QStringLiteral("年"), edtY->text(), 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
}

void TfrmPzSr_CopyReverse::FillGrid() {
  StringGrid* g = StringGrid1;
  // The grid first shrinks to the title row plus one blank row, so a closed or empty list shows a
  // single empty line.
  g->setRowCount(2);
  for (int c = 0; c < 6; ++c) g->setCell(c, 1, QString());
  if (!VoucherList || !VoucherList->isOpen()) return;
  try {
    jetdb::Dataset& q = *VoucherList;
    int r = 0;
    // Rows are numbered from 1 in query order and the grid grows one row at a time: three vouchers
    // fill rows 1 to 3 and leave rowCount at 4.
    for (q.first(); !q.eof(); q.next()) {
      ++r;
      if (r >= g->rowCount()) g->setRowCount(r + 1);
      auto f = [&q](const char* name) { return q.fieldByName(QLatin1String(name)).asString(); };
      // CopyReverseVoucher reads year, month and number back from columns 1 to 3 of the current
      // row.
      g->setRowTexts(r, {QString::number(r), f("year"), f("month"), f("pzh"), f("zy"), f("zdRen")});
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), CopyRevDb);
  }
}

void TfrmPzSr_CopyReverse::btnFilterClick() {
  if (!VoucherList || !VoucherList->isOpen()) return;
  // Only the zy field is searched, using the text of edtFilter. When the built filter is empty, no
  // filter is set and every voucher of the year is listed.
  const QString filter =
      BuildSearchFilter(QString(), QString(), QString(), QStringLiteral("zy"), edtFilter->text());
  try {
    if (!filter.isEmpty()) {
      VoucherList->setFilter(filter);
      VoucherList->setFiltered(true);
    }
    FillGrid();
    // The filter is switched off right after filling, so VoucherList stays unfiltered between
    // searches while the grid keeps only the matches.
    VoucherList->setFiltered(false);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), CopyRevDb);
  }
}

void TfrmPzSr_CopyReverse::btnYESClick() { CopyReverseVoucher(); }

void TfrmPzSr_CopyReverse::btnNOClick() { reject(); }

void TfrmPzSr_CopyReverse::CopyReverseVoucher() {
  // The QPointer gives null once the entry window is gone, and nothing is copied then.
  TfrmPzSr* entry = CopyRevEntry;
  if (CopyRevDb.isEmpty() || !entry) return;
  const int row = StringGrid1->currentRow();
  // Row 0 is the title row; a current row below 1 means no voucher is picked.
  if (row < 1) return;
  const QString y = StringGrid1->cell(1, row).trimmed(), m = StringGrid1->cell(2, row).trimmed(),
                n = StringGrid1->cell(3, row).trimmed();
  if (y.isEmpty() || m.isEmpty() || n.isEmpty()) return;
  QList<pztools::StoredLine> stored;
  // Stops when reading fails or the voucher has no stored lines.
  if (!pzcopyrev::ReadVoucherLines(CopyRevDb, y, m, n, &stored) || stored.isEmpty()) return;
  // When the voucher comes from another set's file, its lines are first mapped onto the entry
  // set's accounts. If the mapping reports additions, the entry window reloads its caches before
  // EntryAccounts is read below, so the account map includes them.
  if (!pzcopyrev::SameSetFile(CopyRevDb, entry->SetDbName)) {
    bool added = false;
    if (!pzcopyrev::MapLinesToTarget(CopyRevDb, entry->SetDbName, entry->cmbZT->currentText().trimmed(),
                                     EntryAccounts(entry), &stored, &added))
      return;
    if (added) entry->ReloadEntryCaches(false, true, false, false, false);
  }
  // Index 1 of rdoGrp1 is the reverse option; index 0, the default, copies the lines as they are.
  const bool reverse = rdoGrp1->itemIndex() == 1;
  const pztools::AccountMap accounts = EntryAccounts(entry);
  const pztools::ItemMap items = EntryItems(entry);
  QList<pzsr::Line> lines;
  for (const pztools::StoredLine& s : stored)
    lines.append(pztools::CopiedGridLine(s, accounts, items, reverse, y, m, n));
  PutLinesIntoEntryGrid(entry, lines);
  ShowMessage(reverse ? QStringLiteral("冲销成功！") : QStringLiteral("复制成功！"));
  // The dialog closes only after a successful copy; every early return above leaves it open.
  accept();
}

bool TfrmPzSr_CopyReverse::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the year runs its length check, and the event still passes on.
  if (event->type() == QEvent::FocusOut && watched == edtY) {
    edtYExit();
  } else if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    if (watched == edtY) {
      if (isEnterKey(key)) {
        edtFilter->setFocus();
        return true;
      }
      // ch is printable and non-null before the call, so a null ch afterwards means
      // FilterNumberKey refused the key, and the key is swallowed.
      QChar ch = k->text().isEmpty() ? QChar() : k->text().at(0);
      // Ctrl and Alt combinations skip the number filter so that shortcuts still work.
      if (ch.isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        FilterNumberKey(edtY->text(), edtY->cursorPosition(), edtY->selectedText().length(), ch, 1, 0);
        if (ch.isNull()) return true;
      }
    } else if (watched == edtFilter || watched == btnFilter) {
      if (isEnterKey(key)) {
        btnFilterClick();
        return true;
      }
      // Down enters the list and, when no data row is current, puts the cursor on row 1, column 1.
      if (key == Qt::Key_Down) {
        StringGrid1->setFocus();
        if (StringGrid1->currentRow() < 1) StringGrid1->setCurrentCell(1, 1);
        return true;
      }
      // Up moves back one control: from the filter text to the year, and from the search button to
      // the filter text.
      if (key == Qt::Key_Up) {
        (watched == edtFilter ? static_cast<QWidget*>(edtY) : static_cast<QWidget*>(edtFilter))->setFocus();
        return true;
      }
    } else if (watched == StringGrid1) {
      if (isEnterKey(key)) {
        btnYESClick();
        return true;
      }
      // Column 0 is fixed, so Left at column 1 has nowhere to go in the grid and returns to the
      // filter text.
      if (key == Qt::Key_Left && StringGrid1->currentColumn() == 1) {
        edtFilter->setFocus();
        return true;
      }
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void RunCopyReverseVoucher(TfrmPzSr* entry) {
  if (!entry) return;
  // Created only when no instance exists, with this entry window as parent; later calls reuse that
  // instance.
  if (!frmPzSr_CopyReverse) frmPzSr_CopyReverse = new TfrmPzSr_CopyReverse(entry);
  TfrmPzSr_CopyReverse* w = frmPzSr_CopyReverse;
  CopyRevEntry = entry;
  // These values are a seed; on show, cmbZTSelect overwrites them from the row of the set chosen
  // in the combo.
  CopyRevDb = entry->SetDbName;
  CopyRevStartYear = entry->StartYear;
  CopyRevStartMonth = entry->StartMonth;
  CopyRevBookYear = entry->JzYear;
  CopyRevBookMonth = entry->JzMonth;
  w->FillSets(entry->cmbZT->currentText());
  w->lblJzYM->setText(entry->lblJzYM->text());
  {
    // Blocking signals keeps edtYChange from loading the list here, so showEvent loads it only
    // once.
    const QSignalBlocker block(w->edtY);
    w->edtY->setText(entry->edtY->text());
  }
  w->UpDownY->setPosition(entry->edtY->text().toInt());
  w->exec();
  // Totals are recomputed after every run, whether lines were added or the dialog was cancelled.
  entry->RecalcVoucherTotals();
}
