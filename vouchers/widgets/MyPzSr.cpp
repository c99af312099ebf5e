/*
 * Implements the voucher entry window. It picks an account set from cmbZT, loads one voucher by
 * year, month and number from the set's pzGL table into VoucherLines, and shows it line by line in
 * StringGrid1 with totals underneath. The first show reads settings and selects a set. cmbZTSelect
 * then reads the set's fields and opens the caches that ShowVoucher uses to turn stored codes into
 * names and attributes. EntryState (browse, add, modify) drives ApplyEntryState, which enables
 * controls and grid editing. Filling marks rows being written by code so click handling stays out,
 * and Modified makes done() ask before closing. Zero-width columns past the sixth carry each
 * line's codes, ids and marks.
 */
#include "vouchers/widgets/MyPzSr.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/JetValue.h"
#include "shell/MyCalc.h"
#include "shell/MyHelp.h"
#include "shell/MyMainFrame.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "shell/MyZt_search.h"
#include "vouchers/PzSrNumbers.h"
#include "vouchers/widgets/MyPzSr2.h"
#include "vouchers/widgets/MyPzSr_setQuick.h"
#include "vouchers/widgets/MyZfkjzd_gen.h"
#include "vouchers/widgets/MyZfkjzd_setYSFL.h"
#include "vouchers/widgets/PzSrCellDelegate.h"

using namespace pzsr;

// When true, FormShow does not pick a lone account set by itself.
bool TfrmPzSr::DemoRunning = false;
// Points at the newest window. The destructor clears it only while it still points at that window.
QPointer<TfrmPzSr> frmPzSr;

namespace {

const QColor kPanelGrey(211, 211, 211);
const QColor kGrey(128, 128, 128);

// The designed widths of the six shown columns.
constexpr int kWidths[6] = {28, 225, 235, 193, 141, 141};
// Used for the header row and as every line row's default height.
constexpr int kRowHeight = 40;

// The set's dbname is trimmed, so padding in the stored text cannot end up in the database name.
QString trimmedField(jetdb::Dataset& d, const char* name) {
  return d.fieldByName(QLatin1String(name)).asString().trimmed();
}

// Buttons here never become the default on focus, so Enter, which moves between fields, cannot
// press a focused button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  QPushButton* b = namedButton(parent, name, caption);
  b->setAutoDefault(false);
  return b;
}

QFrame* panel(QWidget* parent, const char* name) {
  auto* f = named(new QFrame(parent), name);
  f->setFrameShape(QFrame::StyledPanel);
  return f;
}

// The 24-pixel minimum height doubles as the row height of the totals in PlaceTotals.
QLabel* captionPanel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align) {
  QLabel* l = namedLabel(parent, name, text);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(align | Qt::AlignVCenter);
  l->setMinimumHeight(24);
  return l;
}

// Without auto-fill, the Window colour set in the palette would not be painted behind the widget.
void colourBackground(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

// ---------------------------------------------------------------- creation

TfrmPzSr::TfrmPzSr(QWidget* parent) : FormDialog(parent, Escape::Ignored) {
  setObjectName(QStringLiteral("frmPzSr"));
  setWindowTitle(QStringLiteral("凭证输入"));
  frmPzSr = this;

  Panel1 = panel(this, "Panel1");
  lblTitle = titleLabel(Panel1, QStringLiteral("记  账  凭  证"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  cmbZT = named(new QComboBox(Panel1), "cmbZT");
  cmbZT->setMinimumWidth(220);
  pnlZT_filter = button(Panel1, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(28);
  edtY = namedEdit(Panel1, "edtY", 4);
  edtM = namedEdit(Panel1, "edtM", 2);
  edtD = namedEdit(Panel1, "edtD", 2);
  edtPzh = namedEdit(Panel1, "edtPzh", 6);
  edtFjs = namedEdit(Panel1, "edtFjs", 4);
  edtY->setFixedWidth(48);
  for (QLineEdit* e : {edtM, edtD, edtFjs}) e->setFixedWidth(32);
  edtPzh->setFixedWidth(56);
  // The spinners cover years 1972 to 3000 and months 1 to 12, and write their position into the
  // associated edit.
  UpDownY = new UpDown(Panel1, "UpDownY", 1972, 3000);
  UpDownM = new UpDown(Panel1, "UpDownM", 1, 12);
  UpDownY->setAssociate(edtY);
  UpDownM->setAssociate(edtM);
  lblJzYM = namedLabel(Panel1, "lblJzYM");
  lblLLastPzh = namedLabel(Panel1, "lblLLastPzh");
  lblIsAuto = namedLabel(Panel1, "lblIsAuto");
  btnFirst = button(Panel1, "btnFirst", QStringLiteral("首笔"));
  btnPre = button(Panel1, "btnPre", QStringLiteral("上笔"));
  btnNext = button(Panel1, "btnNext", QStringLiteral("下笔"));
  btnLast = button(Panel1, "btnLast", QStringLiteral("末笔"));
  pnl_zfkjzd = panel(Panel1, "pnl_zfkjzd");
  lblPzh2 = namedLabel(pnl_zfkjzd, "lblPzh2");
  btnGenPzh2 = button(pnl_zfkjzd, "btnGenPzh2", QStringLiteral("生成"));
  btnGenYsFL = button(pnl_zfkjzd, "btnGenYsFL", QStringLiteral("生成"));
  btnSetYsFL = button(pnl_zfkjzd, "btnSetYsFL", QStringLiteral("设置规则"));

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  m_delegate = new PzSrCellDelegate(this);
  StringGrid1->setItemDelegate(m_delegate);
  StringGrid1->setFixedCols(1);

  // The totals lie under the grid's columns, placed by FillGridWidth.
  m_totals = new QWidget(this);
  Panel2 = captionPanel(m_totals, "Panel2", QStringLiteral("合                    计"), Qt::AlignCenter);
  // The difference label is a child of its caption, so it sits inside 合计.
  Panel9 = captionPanel(Panel2, "Panel9", {}, Qt::AlignCenter);
  Panel3 = captionPanel(m_totals, "Panel3", {}, Qt::AlignRight);
  Panel4 = captionPanel(m_totals, "Panel4", {}, Qt::AlignRight);
  Panel2_ys =
      captionPanel(m_totals, "Panel2_ys", QStringLiteral("预      算      合      计"), Qt::AlignCenter);
  Panel9_ys = captionPanel(Panel2_ys, "Panel9_ys", {}, Qt::AlignCenter);
  Panel3_ys = captionPanel(m_totals, "Panel3_ys", {}, Qt::AlignRight);
  Panel4_ys = captionPanel(m_totals, "Panel4_ys", {}, Qt::AlignRight);

  Panel8 = panel(this, "Panel8");
  lblZG = namedLabel(Panel8, "lblZG");
  lblJZ = namedLabel(Panel8, "lblJZ");
  lblSH = namedLabel(Panel8, "lblSH");
  lblZD = namedLabel(Panel8, "lblZD");
  lblModiZD = namedLabel(Panel8, "lblModiZD");

  Panel5 = panel(this, "Panel5");
  CreateLineInfoLabels(Panel5, QStringLiteral("当前行信息："));
  lblYE1 = namedLabel(Panel5, "lblYE1");
  lblYE2 = namedLabel(Panel5, "lblYE2");
  lblYE3 = namedLabel(Panel5, "lblYE3");

  Panel6 = captionPanel(this, "Panel6", {}, Qt::AlignLeft);
  btnOther = button(Panel6, "btnOther", QStringLiteral("其他快捷&K"));
  btnPrint = button(Panel6, "btnPrint", QStringLiteral("打印凭证&D"));

  Panel7 = panel(this, "Panel7");
  btnAdd1 = button(Panel7, "btnAdd1", QStringLiteral("新增一笔&A"));
  btnDel1 = button(Panel7, "btnDel1", QStringLiteral("删除本笔&E"));
  btnModi = button(Panel7, "btnModi", QStringLiteral("修改本笔&M"));
  btnAdd2 = button(Panel7, "btnAdd2", QStringLiteral("新增一行&1"));
  btnDel2 = button(Panel7, "btnDel2", QStringLiteral("删当前行&X"));
  btnSave = button(Panel7, "btnSave", QStringLiteral("保存&S"));
  btnCancel = button(Panel7, "btnCancel", QStringLiteral("放弃&Q"));
  btnHelp = button(Panel7, "btnHelp", QStringLiteral("操作说明"));
  btnClose = button(Panel7, "btnClose", QStringLiteral("退出&Z"));

  pnl_custom = named(new QFrame(this), "pnl_custom");
  // Pointers to the six members let one loop create btn1 to btn6. Each stays hidden until
  // BuildQuickButtons gives it a use.
  QPushButton** quick[6] = {&btn1, &btn2, &btn3, &btn4, &btn5, &btn6};
  for (int i = 0; i < 6; ++i) {
    const QByteArray name = "btn" + QByteArray::number(i + 1);
    *quick[i] = button(pnl_custom, name.constData(), {});
    (*quick[i])->hide();
  }

  pnl_dspOther = namedLabel(this, "pnl_dspOther", QStringLiteral("<"));
  pnl_dspOther->setAlignment(Qt::AlignCenter);

  // The order matters: signals are wired once the widgets exist. FormCreate measures column
  // widths, so it runs after layout.
  LayoutControls();
  WireEvents();
  FormCreate();
}

TfrmPzSr::~TfrmPzSr() {
  // The delegate is detached and the grid's signals are cut before teardown, so nothing raised
  // while closing reaches a half-destroyed window.
  m_delegate->detach();
  StringGrid1->disconnect(this);
  FormClose();
  // A newer window may already own the global, so only this window's entry is cleared.
  if (frmPzSr == this) frmPzSr = nullptr;
}

void TfrmPzSr::LayoutControls() {
  auto* setRow = new QHBoxLayout;
  setRow->addWidget(new QLabel(QStringLiteral("账套："), Panel1));
  setRow->addWidget(cmbZT);
  setRow->addWidget(pnlZT_filter);
  setRow->addStretch(1);
  setRow->addWidget(lblTitle);
  setRow->addStretch(1);
  auto* marks = new QVBoxLayout;
  marks->addWidget(lblJzYM);
  marks->addWidget(lblLLastPzh);
  setRow->addLayout(marks);

  auto* keyRow = new QHBoxLayout;
  // Adds a caption label and its edit, plus the spinner when one is given.
  auto addEdit = [&](const QString& caption, QWidget* edit, QWidget* updown) {
    keyRow->addWidget(new QLabel(caption, Panel1));
    keyRow->addWidget(edit);
    if (updown) keyRow->addWidget(updown);
  };
  addEdit(QStringLiteral("年"), edtY, UpDownY);
  addEdit(QStringLiteral("月"), edtM, UpDownM);
  addEdit(QStringLiteral("日"), edtD, nullptr);
  addEdit(QStringLiteral("凭证 号"), edtPzh, nullptr);
  addEdit(QStringLiteral("附件 数"), edtFjs, nullptr);
  keyRow->addSpacing(8);
  keyRow->addWidget(lblIsAuto, 1);
  auto* gov = new QHBoxLayout(pnl_zfkjzd);
  gov->setContentsMargins(4, 2, 4, 2);
  gov->addWidget(new QLabel(QStringLiteral("预算号："), pnl_zfkjzd));
  gov->addWidget(lblPzh2);
  gov->addWidget(btnGenPzh2);
  gov->addWidget(new QLabel(QStringLiteral("平行分录："), pnl_zfkjzd));
  gov->addWidget(btnGenYsFL);
  gov->addWidget(btnSetYsFL);
  gov->addStretch(1);
  for (QPushButton* b : {btnFirst, btnPre, btnNext, btnLast}) keyRow->addWidget(b);
  // The government rules' bar takes a row of its own (empty, and so no row,
  // for other sets): beside the key fields it would widen the window past
  // a 1024-pixel screen.
  auto* govRow = new QHBoxLayout;
  govRow->addWidget(pnl_zfkjzd, 1);
  auto* head = new QVBoxLayout(Panel1);
  head->setContentsMargins(6, 4, 6, 4);
  head->addLayout(setRow);
  head->addLayout(keyRow);
  head->addLayout(govRow);

  // The difference shows inside 合计 (and inside 预算合计).
  for (auto [caption, difference] : {std::pair{Panel2, Panel9}, std::pair{Panel2_ys, Panel9_ys}}) {
    difference->setFrameShape(QFrame::NoFrame);
    auto* inTotal = new QHBoxLayout(caption);
    inTotal->setContentsMargins(2, 0, 2, 0);
    inTotal->addStretch(1);
    inTotal->addWidget(difference);
  }

  auto* sign = new QHBoxLayout(Panel8);
  sign->setContentsMargins(6, 2, 6, 2);
  for (QLabel* l : {lblZG, lblJZ, lblSH, lblZD}) sign->addWidget(l, 1);
  sign->addWidget(lblModiZD);

  // Three rows of five equally stretched columns, with the three balance labels in the last
  // column.
  auto* cur = new QGridLayout(Panel5);
  cur->setContentsMargins(6, 2, 6, 2);
  cur->setVerticalSpacing(1);
  cur->addWidget(lblCurLn, 0, 0);
  cur->addWidget(lblKjdm, 0, 1);
  cur->addWidget(lblKjsx, 0, 2, 1, 2);
  cur->addWidget(lblYE1, 0, 4);
  cur->addWidget(lblJfsl, 1, 0);
  cur->addWidget(lblJfdj, 1, 1);
  cur->addWidget(lblDfsl, 1, 2);
  cur->addWidget(lblDfdj, 1, 3);
  cur->addWidget(lblYE2, 1, 4);
  cur->addWidget(lblRjz0, 2, 0);
  cur->addWidget(lblRjz1, 2, 1);
  cur->addWidget(lblRjz2, 2, 2);
  cur->addWidget(lblRjz3, 2, 3);
  cur->addWidget(lblYE3, 2, 4);
  // Equal stretch keeps the line-detail columns aligned whatever their texts hold.
  for (int c = 0; c < 5; ++c) cur->setColumnStretch(c, 1);

  auto* hint = new QHBoxLayout(Panel6);
  hint->setContentsMargins(0, 0, 2, 0);
  hint->addStretch(1);
  hint->addWidget(btnOther);
  hint->addWidget(btnPrint);
  // Indents Panel6's own hint text, which shares the panel with the two buttons.
  Panel6->setIndent(6);

  auto* quick = new QHBoxLayout(pnl_custom);
  quick->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {btn1, btn2, btn3, btn4, btn5, btn6}) quick->addWidget(b);

  // The quick buttons, when there are any, take a row above the window's
  // own: six long names beside the nine buttons pass a 1024-pixel screen.
  auto* quickRow = new QHBoxLayout;
  quickRow->addWidget(pnl_custom);
  quickRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {btnAdd1, btnDel1, btnModi, btnAdd2, btnDel2, btnSave, btnCancel, btnHelp, btnClose})
    buttons->addWidget(b);
  auto* bottom = new QVBoxLayout(Panel7);
  bottom->setContentsMargins(4, 2, 4, 2);
  bottom->setSpacing(2);
  bottom->addLayout(quickRow);
  bottom->addLayout(buttons);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(2);
  v->addWidget(Panel1);
  v->addWidget(StringGrid1, 1);
  v->addWidget(m_totals);
  v->addWidget(Panel8);
  v->addWidget(Panel5);
  v->addWidget(Panel6);
  v->addWidget(Panel7);
  resize(1000, 720);
}

void TfrmPzSr::WireEvents() {
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(btnFirst, &QPushButton::clicked, this, [this] { btnFirstClick(); });
  connect(btnPre, &QPushButton::clicked, this, [this] { btnPreClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnLast, &QPushButton::clicked, this, [this] { btnLastClick(); });
  connect(btnAdd1, &QPushButton::clicked, this, [this] { btnAdd1Click(); });
  connect(btnDel1, &QPushButton::clicked, this, [this] { btnDel1Click(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnAdd2, &QPushButton::clicked, this, [this] { btnAdd2Click(); });
  connect(btnDel2, &QPushButton::clicked, this, [this] { btnDel2Click(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnOther, &QPushButton::clicked, this, [this] { btnOtherClick(); });
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
  connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
  connect(btn4, &QPushButton::clicked, this, [this] { btn4Click(); });
  connect(btn5, &QPushButton::clicked, this, [this] { btn5Click(); });
  connect(btn6, &QPushButton::clicked, this, [this] { btn6Click(); });
  connect(btnGenPzh2, &QPushButton::clicked, this, [this] { btnGenPzh2Click(); });
  connect(btnGenYsFL, &QPushButton::clicked, this, [this] { btnGenYsFLClick(); });
  connect(btnSetYsFL, &QPushButton::clicked, this, [this] { btnSetYsFLClick(); });
  // The year spinner reacts on release and the month spinner on click. Both reload the voucher
  // only in browse state, so entry is never overwritten.
  connect(UpDownY, &UpDown::released, this, [this] {
    if (EntryState == StateBrowse) LoadAndShowHeader();
  });
  connect(UpDownM, &UpDown::clicked, this, [this] {
    if (EntryState == StateBrowse) LoadAndShowHeader();
  });
  // Routes the header edits' events to this window's eventFilter, for entering, leaving and key
  // handling.
  for (QLineEdit* e : {edtY, edtM, edtD, edtPzh, edtFjs}) e->installEventFilter(this);
  pnl_dspOther->installEventFilter(this);
  lblModiZD->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  StringGrid1->viewport()->installEventFilter(this);
  // Mouse tracking delivers move events without a held button.
  setMouseTracking(true);
  installEventFilter(this);
  // The grid's click: a press on the current cell, or the cursor moving to
  // another cell by mouse or keyboard.
  connect(StringGrid1, &StringGrid::cellPressed, this, [this](int row, int col) {
    // A press on another cell is left to currentCellChanged below, so one click runs
    // StringGrid1Click once.
    if (row == CurRow() && col == CurCol()) StringGrid1Click();
  });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  // Horizontal scrolling shifts the amount columns, so the totals are placed again.
  connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceTotals(); });
  connect(StringGrid1, &StringGrid::currentCellChanged, this, [this](int row, int col, int, int) {
    // Moves into the header row or the line-number column are ignored.
    if (row < 1 || col < 1) return;
    SelectCellLayout(col);
    // While rows are written by code, cursor moves do not count as clicks.
    if (!Filling) StringGrid1Click();
    // Typing replaces what the cell held.
    if (QLineEdit* e = EditCurrentCell()) e->selectAll();
  });
}

void TfrmPzSr::SetTextColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

void TfrmPzSr::FormCreate() {
  // A blank VoucherTitle keeps the built-in title.
  if (!VoucherTitle.trimmed().isEmpty()) lblTitle->setText(VoucherTitle);
  SetTextColour(lblJzYM, kGrey);
  SetTextColour(lblLLastPzh, kGrey);
  const QString ymHint = QStringLiteral("此处年、月的变化规律，请见 [基础设置－－期末处理] 界面上的说明");
  edtY->setToolTip(ymHint);
  edtM->setToolTip(ymHint);
  for (QPushButton* b : {btnOther, btnPrint}) {
    b->setFont(Panel6->font());
    b->setPalette(btnClose->palette());
  }
  lblIsAuto->clear();
  lblIsAuto->show();

  EntryState = StateBrowse;
  Modified = false;
  // Screens 800 pixels wide or less start maximized.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() <= 800)
    setWindowState(windowState() | Qt::WindowMaximized);

  for (QWidget* w : QList<QWidget*>{Panel1, Panel5, pnl_custom}) colourBackground(w, kPanelGrey);
  pnl_custom->setFrameShape(QFrame::NoFrame);

  // The spinners start on today's date, while the edits stay empty until a set is chosen.
  const QDate today = Today();
  UpDownY->setPosition(today.year());
  UpDownM->setPosition(today.month());
  for (QLineEdit* e : {edtY, edtM, edtD, edtPzh, edtFjs}) e->clear();
  for (QLabel* l : {lblZG, lblJZ, lblSH, lblZD, lblYE1, lblYE2, lblYE3}) l->clear();
  BalanceCacheKey.clear();

  colourBackground(pnl_dspOther, QColor(192, 192, 192));
  SetTextColour(pnl_dspOther, Qt::black);
  pnl_dspOther->setFixedWidth(17);
  pnl_zfkjzd->hide();
  colourBackground(pnl_zfkjzd, kPanelGrey);
  colourBackground(lblPzh2, palette().color(QPalette::Button));
  SetTextColour(Panel9, Qt::red);
  SetTextColour(Panel9_ys, Qt::red);
  // The budget totals in the budget lines' colour; shown for government-rules sets.
  for (QLabel* l : {Panel2_ys, Panel3_ys, Panel4_ys}) colourBackground(l, kSkyBlue);

  // With SetDbName empty, ApplyEntryState disables all set-dependent controls, and
  // RecalcVoucherTotals clears the totals.
  SetDbName.clear();
  FillAccountSetCombo(SetList, cmbZT, false);

  // Builds the grid before any state, totals or hints are shown for it.
  LayoutVoucherGrid();
  ApplyEntryState();
  RecalcVoucherTotals();
  ShowCurrentLineInfo();
  ShowCellHint();
  FitFormToScreen(this);
  // The budget number shows whole: room for five digits.
  lblPzh2->setMinimumWidth(lblPzh2->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
  lblPzh2->setAlignment(Qt::AlignCenter);
  // Records the widths after FitGridToScreen. These are the designed widths that FillGridWidth
  // spreads extra room over.
  for (int c = ColNo; c <= ColDfJe; ++c) m_columnWidths[c] = StringGrid1->colWidth(c);
  // The window holds the whole grid where the screen allows it.
  int gridWidth = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
  for (int w : m_columnWidths) gridWidth += w;
  const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Assumes 1024 pixels when there is no primary screen.
  const int available = screen ? screen->availableGeometry().width() : 1024;
  // Only widens the window, and never past the screen's available width.
  if (width() < gridWidth + margins) resize(std::min(gridWidth + margins, available), height());
  FillGridWidth();
  PlaceSideTab(false);
}

// The shown columns share the grid's width as designed, the line number
// keeping its own; the totals follow the amount columns.
void TfrmPzSr::FillGridWidth() {
  // Extra room is shared in proportion to each column's designed width, leaving out the line
  // number. For example, designed 963 with line number 28 in a 1063-pixel viewport gives extra 100
  // and shared 935. A 225-wide column then gets 100*225/935 = 24.
  int designed = 0;
  for (int w : m_columnWidths) designed += w;
  const int room = StringGrid1->viewport()->width();
  const int extra = std::max(room - designed, 0);
  const int shared = designed - m_columnWidths[ColNo];
  int given = 0;
  for (int c = ColZy; c <= ColDfJe; ++c) {
    // ColDfJe takes whatever extra is left, so integer rounding leaves no gap. With shared at 0 or
    // below, the first column takes all of the extra and the rest take none.
    const int more = c == ColDfJe || shared <= 0 ? extra - given : extra * m_columnWidths[c] / shared;
    given += more;
    // Columns are resized only when their width differs.
    if (StringGrid1->colWidth(c) != m_columnWidths[c] + more)
      StringGrid1->setColWidth(c, m_columnWidths[c] + more);
  }
  PlaceTotals();
}

// 合计 under the text columns, the totals under the amount columns; the
// budget row below it for a government-rules set.
void TfrmPzSr::PlaceTotals() {
  // The row height is the larger of the caption's minimum and its size hint, so at least 24.
  const int h = std::max(Panel2->minimumHeight(), Panel2->sizeHint().height());
  // The budget row appears only for kind-1 sets once a set is open.
  const bool budget = SetKind == 1 && !SetDbName.isEmpty();
  m_totals->setFixedHeight(budget ? 2 * h : h);
  // Under the columns as they show: a grid wider than the window scrolls sideways.
  const int frame = StringGrid1->frameWidth();
  // A debit column scrolled left of the viewport has a negative position, so the caption width is
  // clamped at 0.
  const int head = std::max(frame + StringGrid1->columnViewportPosition(ColJfJe), 0);
  const int creditAt = frame + StringGrid1->columnViewportPosition(ColDfJe);
  const int debit = StringGrid1->colWidth(ColJfJe), credit = StringGrid1->colWidth(ColDfJe);
  const QList<QList<QLabel*>> rows{{Panel2, Panel3, Panel4}, {Panel2_ys, Panel3_ys, Panel4_ys}};
  for (int r = 0; r < rows.size(); ++r) {
    rows[r][0]->setGeometry(0, r * h, head, h);
    rows[r][1]->setGeometry(head, r * h, debit, h);
    rows[r][2]->setGeometry(creditAt, r * h, credit, h);
    // The second row's labels are hidden unless budget totals apply.
    for (QLabel* l : rows[r]) l->setVisible(r == 0 || budget);
  }
}

// The side tab lies beyond the right edge until the pointer comes near it.
void TfrmPzSr::PlaceSideTab(bool in) {
  // Hidden, the tab's x equals the window width, which puts it just beyond the right edge. Shown,
  // it overlaps the right edge for the grid's full height.
  pnl_dspOther->setGeometry(in ? width() - pnl_dspOther->width() : width(), StringGrid1->y(), 17,
                            StringGrid1->height());
  pnl_dspOther->setVisible(in);
  if (in) pnl_dspOther->raise();
}

bool TfrmPzSr::HasAccountSets() const { return cmbZT->count() > 0; }

void TfrmPzSr::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // FormShow runs on the first show only.
  if (m_shown) return;
  m_shown = true;
  FormShow();
}

void TfrmPzSr::FormShow() {
  m_gridFontColour = StringGrid1->palette().color(QPalette::Text);
  ReadEntrySettings();
  BuildShortcutMenu();
  BuildQuickButtons();
  // The search button appears only when more than four sets are listed.
  pnlZT_filter->setVisible(cmbZT->count() > 4);
  int index = -1;
  // A lone set is chosen by itself unless a demo runs. Otherwise DefaultAccountSetIndexCombo
  // decides, and a negative index leaves no set chosen.
  if (!DemoRunning && cmbZT->count() == 1)
    index = 0;
  else
    index = DefaultAccountSetIndexCombo(SetList, cmbZT);
  if (index >= 0) {
    cmbZT->setCurrentIndex(index);
    cmbZTSelect();
  } else {
    cmbZT->setCurrentIndex(-1);
  }
}

void TfrmPzSr::ReadEntrySettings() {
  const QString ini = IniFileName();
  const QString section = QStringLiteral("RunParams");
  // Each RunParams value is trimmed, and falls back to the given default when absent.
  auto read = [&](const char* key, const char* def) {
    return IniReadString(ini, section, QLatin1String(key), QLatin1String(def)).trimmed();
  };
  QuickCustom = IniReadString(ini, QStringLiteral("PzSr"), QStringLiteral("custom"), QStringLiteral("0"));
  // The flags hold only for the exact text "1". Any other value is false.
  AutoBalance = read("AutoBalance", "0") == QLatin1String("1");
  PZOrder = read("PZOrder", "0");
  AutoAddPZ = read("AutoAddPZ", "0") == QLatin1String("1");
  ShowMultiJD = read("ShowMultiJD", "0");
  // True when the IME_chn key is absent altogether, whatever value it might have had.
  ImeChnMissing = !IniValueExists(ini, section, QStringLiteral("IME_chn"));
  // FirstShown lists which of these keys exist in the First section.
  FirstShown.clear();
  for (const char* key :
       {"First_pz_use_calc", "First_pz_Add_zy", "First_pz_Add_kj", "First_pz_Add_fz", "First_pz_Add_je",
        "First_pz_Modi_zy", "First_pz_Modi_kj", "First_pz_Modi_fz", "First_pz_Modi_je"})
    if (IniValueExists(ini, QStringLiteral("First"), QLatin1String(key))) FirstShown << QLatin1String(key);
}

void TfrmPzSr::resizeEvent(QResizeEvent* event) {
  FormDialog::resizeEvent(event);
  // The side tab is pushed back out on every resize. The check covers resizes that arrive while
  // widgets are still being built.
  if (pnl_dspOther && StringGrid1) PlaceSideTab(false);
}

void TfrmPzSr::done(int result) {
  // Answering No closes with the changes unsaved. m_closing keeps later passes, such as the reject
  // from cmbZTSelect, from asking again.
  if (Modified && !m_closing) {
    // Yes keeps the window open so the user can save.
    if (AskYesNo(QStringLiteral("你可能修改了数据,要保存吗?"))) return;
  }
  m_closing = true;
  FormDialog::done(result);
}

void TfrmPzSr::FormClose() {
  // Each query is closed with the same flag as elsewhere before the cached accounts are dropped.
  for (DbQuery* q : {&SetList, &VoucherLines, &AccountCache, &ItemCache, &MonthSummary, &NumberList,
                     &BalanceOpening, &BalanceEarlier})
    CloseQuery(*q, true);
  Accounts.clear();
  // The pickers and dialogs this window opened go with it.
  delete frmPzSr2.data();
  // The quick-settings and calculator windows are deleted only when this window owns them.
  if (frmPzSr_setQuick && frmPzSr_setQuick->parent() == this) delete frmPzSr_setQuick.data();
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
  FreeSharedPickers();
}

// ---------------------------------------------------------------- set choice

void TfrmPzSr::cmbZTSelect() {
  // Resets state and LoadedKey, so the voucher load below is never skipped as already loaded.
  EntryState = StateBrowse;
  Modified = false;
  LoadedKey = {};
  // Without a chosen entry or an open set list, the previous SetDbName stays.
  if (cmbZT->currentIndex() < 0 || !SetList || !SetList->isOpen()) return;
  try {
    if (!LocateAccountSet(SetList, cmbZT->currentText().trimmed())) return;
    jetdb::Dataset& s = *SetList;
    SetDbName = trimmedField(s, "dbname");
    SetSupervisor = s.fieldByName(QStringLiteral("dwzg")).asString();
    SetPoster = s.fieldByName(QStringLiteral("dwjz")).asString();
    SetReviewer = s.fieldByName(QStringLiteral("dwsh")).asString();
    StartYear = s.fieldByName(QStringLiteral("beginYear")).asInteger();
    StartMonth = s.fieldByName(QStringLiteral("beginMonth")).asInteger();
    JzYear = s.fieldByName(QStringLiteral("jzYear")).asInteger();
    JzMonth = s.fieldByName(QStringLiteral("jzMonth")).asInteger();
    SetUnitName = s.fieldByName(QStringLiteral("dwmc")).asString();
    SetKind = 0;
    // zdLX is optional. Sets without it count as kind 0.
    const jetdb::Field kind = s.findField(QStringLiteral("zdLX"));
    if (kind.isValid()) SetKind = kind.asInteger();
  } catch (const jetdb::Error& e) {
    // On a read error, SetDbName is cleared, so the window acts as if no set were open.
    ShowDbError(e.message(), QStringLiteral("cwSys.mdb"));
    SetDbName.clear();
    return;
  }
  pnl_zfkjzd->setVisible(SetKind == 1);
  PlaceTotals();
  // A missing set database closes the whole window. m_closing skips the save question.
  if (!AccountSetDbExists(SetDbName, true)) {
    SetDbName.clear();
    m_closing = true;
    reject();
    return;
  }
  lblJzYM->setText(QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
                       .arg(StartYear)
                       .arg(StartMonth)
                       .arg(JzYear)
                       .arg(JzMonth));
  ShowLastVoucherNumber();
  edtY->setText(QString::number(JzYear));
  edtM->setText(QString::number(JzMonth));
  UpDownY->setPosition(JzYear);
  UpDownM->setPosition(JzMonth);
  // Day and number start at 1. The number is then replaced by the month's pzhMax when that month
  // has vouchers.
  edtD->setText(QStringLiteral("1"));
  edtPzh->setText(QStringLiteral("1"));
  SelectKm2Reload = true;
  SelectKm2DbName = SetDbName;

  QString number = QStringLiteral("1");
  if (OpenMonthSummary() && !MonthSummary->isEmpty())
    number = MonthSummary->fieldByName(QStringLiteral("pzhMax")).asString().trimmed();
  edtPzh->setText(number);
  LoadVoucherRows(edtY->text(), edtM->text(), number, false);

  if (!OpenAccountCache()) return;
  // SelectKm2MaxLevel becomes 5 as soon as any cached account's jc is above 4. Otherwise it stays
  // 4.
  int maxLevel = 4;
  for (const CachedAccount& a : Accounts)
    if (a.jc.toInt() > 4) maxLevel = 5;
  SelectKm2MaxLevel = maxLevel;
  if (!OpenItemCache()) return;
  // A picker list still open from earlier is refreshed for the new set.
  if (Select2DataSet && Select2DataSet->isOpen()) {
    try {
      Select2DataSet->requery();
    } catch (const jetdb::Error&) {
      // A picker list of another set is reopened by the picker itself.
    }
  }
  ShowVoucher();
  ApplyEntryState();
  ShowCurrentLineInfo();
  edtY->setFocus();
}

void TfrmPzSr::ShowLastVoucherNumber() {
  // A throwaway query that is closed after use. When it fails to open, the label keeps its old
  // text.
  DbQuery last;
  if (OpenQuery(last, SetDbName,
                // TOP 1 with ORDER BY keeps ties and so ranks every line of the set on each save.
                pzsr::SetLastNumberSql())) {
    if (last->isEmpty())
      lblLLastPzh->setText(QStringLiteral("[ 本账套暂无凭证 ]"));
    else
      lblLLastPzh->setText(QStringLiteral("[ 本账套最后凭证号: %1.%2 #%3]")
                               .arg(last->fieldByName(QStringLiteral("year")).asString(),
                                    last->fieldByName(QStringLiteral("month")).asString(),
                                    last->fieldByName(QStringLiteral("pzh")).asString()));
  }
  CloseQuery(last, true);
}

void TfrmPzSr::pnlZT_filterClick() {
  // Refills the combo with the filtering flag before the search popup, then takes whatever entry
  // ends up chosen.
  FillAccountSetCombo(SetList, cmbZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}

// ---------------------------------------------------------------- datasets

bool TfrmPzSr::OpenMonthSummary() {
  if (SetDbName.isEmpty()) return false;
  // Non-numeric year or month text becomes 0.
  const int y = edtY->text().trimmed().toInt(), m = edtM->text().trimmed().toInt();
  return OpenQuery(MonthSummary, SetDbName, pzsr::MonthLastNumberSql(y, m), false, {}, {}, {}, {}, true);
}

bool TfrmPzSr::OpenNumberList() {
  if (SetDbName.isEmpty()) return false;
  const int y = edtY->text().trimmed().toInt(), m = edtM->text().trimmed().toInt();
  return OpenQuery(
      NumberList, SetDbName,
      QStringLiteral("select id,pzh from pzGL where year = %1 and month = %2 order by pzh").arg(y).arg(m),
      false, {}, {}, {}, {}, true);
}

bool TfrmPzSr::OpenAccountCache() {
  // Accounts is rebuilt from AccountCache record by record, and the cursor is returned to the
  // first record.
  Accounts.clear();
  if (!OpenQuery(AccountCache, SetDbName, QStringLiteral("select dm,py,wb,mc,lb,fx,sx,jc,hb from kjkmEndALL"),
                 false, {}, {}, {}, {}, true))
    return false;
  try {
    jetdb::Dataset& a = *AccountCache;
    for (a.first(); !a.eof(); a.next()) {
      CachedAccount c;
      c.dm = a.fieldByName(QStringLiteral("dm")).asString();
      c.py = a.fieldByName(QStringLiteral("py")).asString();
      c.wb = a.fieldByName(QStringLiteral("wb")).asString();
      c.mc = a.fieldByName(QStringLiteral("mc")).asString();
      c.lb = a.fieldByName(QStringLiteral("lb")).asString();
      c.fx = a.fieldByName(QStringLiteral("fx")).asString();
      c.sx = a.fieldByName(QStringLiteral("sx")).asString();
      c.jc = a.fieldByName(QStringLiteral("jc")).asString();
      c.hb = a.fieldByName(QStringLiteral("hb")).asBoolean();
      Accounts.append(c);
    }
    a.first();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SetDbName);
    return false;
  }
  return true;
}

bool TfrmPzSr::OpenItemCache() {
  return OpenQuery(ItemCache, SetDbName, QStringLiteral("select id,mc,sx,dwmc,wbMC from fzkmGL "), false, {},
                   {}, {}, {}, true);
}

void TfrmPzSr::LoadVoucherRows(const QString& Year, const QString& Month, const QString& VoucherNo,
                               bool Force) {
  if (SetDbName.isEmpty()) return;
  // Unless Force is set, the same key as LoadedKey skips the reload. The texts compare untrimmed,
  // so " 3" and "3" count as different keys.
  if (!Force && Year == LoadedKey.year && Month == LoadedKey.month && VoucherNo == LoadedKey.pzh) return;
  // Typed texts never reach the statement: only the integers they hold.
  const int y = Year.trimmed().toInt(), m = Month.trimmed().toInt(), n = VoucherNo.trimmed().toInt();
  QString sql =
      QStringLiteral("select * from pzGL where year = %1 and month = %2 and pzh = %3").arg(y).arg(m).arg(n);
  // A PZOrder of "0" keeps the stored line order. Any other value sorts by amounts.
  sql += PZOrder == QLatin1String("0") ? QStringLiteral(" order by XhInPzh,id")
                                       : QStringLiteral(" order by dfje,jfje,id");
  // Closed first, so a failed open leaves no stale voucher behind.
  CloseQuery(VoucherLines, true);
  // A failure has shown its error; the closed query shows no voucher.
  if (!OpenQuery(VoucherLines, SetDbName, sql, true)) return;
}

void TfrmPzSr::ReloadEntryCaches(bool accounts, bool items, bool monthSummary, bool numberList,
                                 bool voucher) {
  // Each flag reloads one cache, so a caller names only what its tool may have changed.
  if (accounts) OpenAccountCache();
  if (items) OpenItemCache();
  if (monthSummary) {
    // The tools that change a month's vouchers may have changed the set's last one.
    OpenMonthSummary();
    ShowLastVoucherNumber();
  }
  if (numberList) OpenNumberList();
  if (voucher) {
    LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
    ShowVoucher();
    StringGrid1->setFocus();
  }
}

// ---------------------------------------------------------------- browsing

void TfrmPzSr::LoadAndShowHeader() {
  // The load may be skipped for an unchanged key, but the grid is still cleared and shown again.
  LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), false);
  ClearVoucherGrid();
  ShowVoucher();
}

void TfrmPzSr::btnFirstClick() {
  edtPzh->setText(QStringLiteral("1"));
  LoadAndShowHeader();
  StringGrid1->setFocus();
  btnFirst->setFocus();
}

void TfrmPzSr::btnPreClick() {
  const int n = edtPzh->text().trimmed().toInt();
  // On number 1 nothing moves.
  if (n != 1) {
    edtPzh->setText(QString::number(n - 1));
    LoadAndShowHeader();
  }
  StringGrid1->setFocus();
  btnPre->setFocus();
}

void TfrmPzSr::btnNextClick() {
  if (OpenMonthSummary()) {
    const QString y = edtY->text().trimmed(), m = edtM->text().trimmed(), n = edtPzh->text().trimmed();
    if (MonthSummary->isEmpty()) {
      ShowMessage(y + QStringLiteral("年") + m + QStringLiteral("月没有凭证！"));
    } else if (n == MonthSummary->fieldByName(QStringLiteral("pzhMax")).asString().trimmed()) {
      ShowMessage(n + QStringLiteral("# 已经是") + y + QStringLiteral("年") + m +
                  QStringLiteral("月的最大凭证号！"));
    } else {
      edtPzh->setText(QString::number(n.toInt() + 1));
      LoadAndShowHeader();
    }
  }
  StringGrid1->setFocus();
  btnNext->setFocus();
}

void TfrmPzSr::btnLastClick() {
  if (OpenMonthSummary()) {
    const QString y = edtY->text().trimmed(), m = edtM->text().trimmed(), n = edtPzh->text().trimmed();
    const QString max = MonthSummary->isEmpty()
                            ? QString()
                            : MonthSummary->fieldByName(QStringLiteral("pzhMax")).asString().trimmed();
    if (MonthSummary->isEmpty()) {
      ShowMessage(y + QStringLiteral("年") + m + QStringLiteral("月没有凭证！"));
    } else if (n == max) {
      ShowMessage(n + QStringLiteral("# 已经是") + y + QStringLiteral("年") + m +
                  QStringLiteral("月的最大凭证号！"));
    } else {
      edtPzh->setText(max);
      LoadAndShowHeader();
    }
  }
  StringGrid1->setFocus();
  btnLast->setFocus();
}

void TfrmPzSr::btnHelpClick() { ShowHelp(5); }

void TfrmPzSr::btnCloseClick() { close(); }

void TfrmPzSr::pnl_dspOtherClick() { btnOtherClick(); }

void TfrmPzSr::btnGenPzh2Click() {
  // Budget numbering works only on a saved voucher, so it is refused during add or modify.
  if (EntryState != StateBrowse) {
    ShowMessage(QStringLiteral("增加、修改凭证时不能操作该项！凭证保存后再操作。"));
    return;
  }
  if (SetDbName.isEmpty()) return;
  if (!RunBudgetNumberDialog(this, {SetDbName, edtY->text(), edtM->text(), edtPzh->text(), JzYear, JzMonth}))
    return;
  // Forced reload, so the number just written shows even though the key is unchanged.
  LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
  if (VoucherLines && VoucherLines->isOpen() && !VoucherLines->isEmpty()) {
    VoucherLines->first();
    lblPzh2->setText(VoucherLines->fieldByName(QStringLiteral("pzh2")).asString());
  }
}

void TfrmPzSr::btnGenYsFLClick() {
  if (EntryState != StateBrowse) {
    ShowMessage(QStringLiteral("增加、修改凭证时不能操作该项！凭证保存后再操作。"));
    return;
  }
  if (SetDbName.isEmpty()) return;
  if (!RunBudgetLineDialog(this, {SetDbName, edtY->text(), edtM->text(), edtPzh->text(), JzYear, JzMonth}))
    return;
  LoadVoucherRows(edtY->text(), edtM->text(), edtPzh->text(), true);
  ShowVoucher();
}

void TfrmPzSr::btnSetYsFLClick() {
  if (EntryState != StateBrowse) {
    ShowMessage(QStringLiteral("增加、修改凭证时不能操作该项！凭证保存后再操作。"));
    return;
  }
  // HasRight gates the rules dialog. The dialog is created, shown modally and deleted each time.
  if (SetDbName.isEmpty() || !HasRight(50, 63)) return;
  ZfkjzdSetDbName = SetDbName;
  frmZfkjzd_setYSFL = new TfrmZfkjzd_setYSFL(this);
  frmZfkjzd_setYSFL->exec();
  delete frmZfkjzd_setYSFL.data();
  // The rules' pickers may have listed other accounts.
  SelectKm2Reload = true;
}

// Header edits: entering selects, leaving checks and (in browse state) loads,
// Enter and the arrows move between them.
void TfrmPzSr::HeaderEditEnter(QLineEdit* edit) {
  // Header fields are typed on the first keyboard layout. Selecting everything lets typing replace
  // the value.
  ActivateFirstKeyboardLayout();
  edit->selectAll();
  Panel6->setText(QStringLiteral("回车移动到下一编辑框"));
}

bool TfrmPzSr::HeaderEditExit(QLineEdit* edit) {
  const QString t = edit->text();
  if (edit == edtY) {
    if (!CheckTextRange(QStringLiteral("年"), t, 4, 4, QStringLiteral("-1"), QStringLiteral("-1")))
      return false;
  } else if (edit == edtM) {
    if (!CheckFloatRange(QStringLiteral("月"), t, 1, 12)) return false;
  } else if (edit == edtPzh) {
    if (!CheckFloatRange(QStringLiteral("凭证号"), t, 0, -1)) return false;
  } else if (edit == edtD) {
    // Day and attachment count are checked only. They do not identify the voucher, so leaving them
    // never reloads.
    return CheckFloatRange(QStringLiteral("日"), t, 1, 31);
  } else if (edit == edtFjs) {
    return CheckFloatRange(QStringLiteral("附件数"), t, 0, -1);
  }
  // Year, month and number identify the voucher, so a valid change reloads it in browse state.
  if (EntryState == StateBrowse) LoadAndShowHeader();
  return true;
}

bool TfrmPzSr::HeaderEditKeyPress(QLineEdit* edit, QChar& key) {
  // The year takes text keys and the others take number keys. A rejected key comes back null,
  // which the return reports as handled.
  if (edit == edtY)
    FilterTextKey(edit->text(), edit->cursorPosition(), edit->selectedText().size(), key, 3);
  else
    FilterNumberKey(edit->text(), edit->cursorPosition(), edit->selectedText().size(), key, 1, 0);
  return key.isNull();
}

void TfrmPzSr::HeaderEditKeyUp(QLineEdit* edit, int key) {
  QWidget* next = nullptr;
  if (isEnterKey(key) || key == Qt::Key_Down) {
    // Enter and Down move forward, and Up moves back. Disabled day or attachment fields are
    // stepped over.
    if (edit == edtY)
      next = edtM;
    else if (edit == edtM)
      next = edtD->isEnabled() ? edtD : edtPzh;
    else if (edit == edtD)
      next = edtPzh;
    else if (edit == edtPzh)
      next = edtFjs->isEnabled() ? static_cast<QWidget*>(edtFjs) : StringGrid1;
    else if (edit == edtFjs)
      next = StringGrid1;
  } else if (key == Qt::Key_Up) {
    if (edit == edtFjs)
      next = edtPzh;
    else if (edit == edtPzh)
      next = edtD->isEnabled() ? edtD : edtM;
    else if (edit == edtD)
      next = edtM;
    else if (edit == edtM)
      next = edtY;
    else if (edit == edtY && cmbZT->isEnabled())
      next = cmbZT;
  }
  if (!next) return;
  if (next == StringGrid1) {
    StringGrid1->setFocus();
    GoToCell(1, ColZy);
    return;
  }
  next->setFocus();
}

// ---------------------------------------------------------------- states

void TfrmPzSr::ApplyEntryState() {
  // With no set every flag is false, so only cmbZT stays enabled. In browse the navigation, add
  // and modify buttons work. In entry the line buttons, save and cancel work, and the set choice
  // is locked.
  const bool set = !SetDbName.isEmpty();
  const bool browse = set && EntryState == StateBrowse;
  const bool entry = set && (EntryState == StateAdd || EntryState == StateModify);
  cmbZT->setEnabled(!entry);
  for (QLineEdit* e : {edtY, edtM, edtPzh}) e->setEnabled(set);
  for (QLineEdit* e : {edtD, edtFjs}) e->setEnabled(entry);
  UpDownY->setEnabled(set);
  UpDownM->setEnabled(set);
  SetEditingOptions(entry);
  for (QPushButton* b : {btnFirst, btnPre, btnNext, btnLast, btnAdd1, btnModi}) b->setEnabled(browse);
  btnDel1->setEnabled(set);
  for (QPushButton* b : {btnAdd2, btnDel2, btnSave, btnCancel}) b->setEnabled(entry);
}

void TfrmPzSr::SetEditingOptions(bool on) {
  m_editable = on;
  if (!on) {
    // An open cell editor is closed before editing is switched off, so no edit remains open in a
    // read-only grid.
    if (QLineEdit* e = m_delegate->editor()) Q_EMIT m_delegate->closeEditor(e);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return;
  }
  // Without the start delayed for a double click: keys typed meanwhile
  // would find no editor to take them.
  StringGrid1->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

bool TfrmPzSr::GridEditable() const { return m_editable; }

// Entry texts are typed with the Chinese layout, everything else on the Latin keyboard.
void TfrmPzSr::SelectCellLayout(int col) {
  if (col == ColZy)
    ActivateKeyboardLayoutAt(ImeChineseIndex);
  else
    ActivateFirstKeyboardLayout();
  // With ImeForce set, the grid's input method is turned on for ColZy and off elsewhere.
  if (ImeForce) SetImeMode(StringGrid1, col == ColZy);
}

// ---------------------------------------------------------------- the grid

void TfrmPzSr::LayoutVoucherGrid() {
  // The previous Filling value is saved and restored, so a call nested inside another fill keeps
  // the outer value.
  const bool filling = Filling;
  Filling = true;
  StringGrid* g = StringGrid1;
  g->setColumnCount(ColCount);
  g->setRowCount(2);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setRowTexts(0, {QStringLiteral("行号"), QStringLiteral("摘要"), QStringLiteral("会计科目"),
                     QStringLiteral("辅助科目"), QStringLiteral("借方金额"), QStringLiteral("贷方金额")});
  g->verticalHeader()->setDefaultSectionSize(kRowHeight);
  g->setRowHeight(0, kRowHeight);
  // Columns past the sixth get width 0, so their data stays in the rows unseen.
  for (int c = 0; c < ColCount; ++c) g->setColWidth(c, c < 6 ? kWidths[c] : 0);
  RenumberLines();
  FitGridToScreen(g);
  Filling = filling;
}

void TfrmPzSr::RenumberLines() {
  for (int r = 1; r < StringGrid1->rowCount(); ++r) StringGrid1->setCell(ColNo, r, QString::number(r));
}

// Excludes the header row.
int TfrmPzSr::LineRows() const { return StringGrid1->rowCount() - 1; }

Line TfrmPzSr::LineAt(int Row) const {
  Line l = StringGrid1->rowTexts(Row);
  PadLine(l);
  return l;
}

void TfrmPzSr::SetLine(int Row, const Line& line) {
  // Starts at column 1, keeping the grid's own line number. Cells are written only where they
  // differ.
  for (int c = 1; c < ColCount && c < line.size(); ++c)
    if (StringGrid1->cell(c, Row) != line[c]) StringGrid1->setCell(c, Row, line[c]);
  m_delegate->refreshEditor();
}

int TfrmPzSr::PutLines(int FirstRow, const QList<Line>& lines, int SpareRows) {
  const bool filling = Filling;
  Filling = true;
  // The grid grows to FirstRow, plus the lines, plus SpareRows. For example, FirstRow 3 with two
  // lines and one spare needs 6 rows and returns 5, the row after the last one written.
  const int needed = FirstRow + int(lines.size()) + SpareRows;
  if (StringGrid1->rowCount() < needed) StringGrid1->setRowCount(needed);
  int row = FirstRow;
  for (const Line& l : lines) SetLine(row++, l);
  RenumberLines();
  Filling = filling;
  Modified = true;
  RecalcVoucherTotals();
  return row;
}

int TfrmPzSr::CurRow() const { return StringGrid1->currentRow(); }

int TfrmPzSr::CurCol() const { return StringGrid1->currentColumn(); }

void TfrmPzSr::MarkLine(int Row) {
  // Rows outside 1 to rowCount-1 are ignored.
  if (Row < 1 || Row >= StringGrid1->rowCount()) return;
  StringGrid1->setCell(ColMark, Row, QStringLiteral("*"));
  Modified = true;
}

void TfrmPzSr::NormalizeLineCells(int Row) {
  if (Row < 1 || Row >= StringGrid1->rowCount()) return;
  Line l = LineAt(Row);
  pzsr::NormalizeLineCells(l);
  SetLine(Row, l);
}

void TfrmPzSr::ClearVoucherGrid() {
  const bool filling = Filling;
  Filling = true;
  lblIsAuto->clear();
  StringGrid1->setRowCount(2);
  for (int c = 1; c < ColCount; ++c) StringGrid1->setCell(c, 1, QString());
  RenumberLines();
  m_delegate->refreshEditor();
  // In add state a typed attachment count is kept. Otherwise it resets to 0.
  if (EntryState != StateAdd) edtFjs->setText(QStringLiteral("0"));
  // The difference goes with the totals: an emptied grid has none.
  for (QLabel* l : {Panel3, Panel4, Panel9, Panel3_ys, Panel4_ys, Panel9_ys, Panel6, lblZG, lblJZ, lblSH,
                    lblZD, lblModiZD})
    l->clear();
  lblCurLn->hide();
  for (QLabel* l : LineDetailLabels()) l->hide();
  for (QLabel* l : {lblYE1, lblYE2, lblYE3}) l->clear();
  Filling = filling;
}

void TfrmPzSr::ShowVoucher() {
  EntryState = StateBrowse;
  Modified = false;
  ApplyEntryState();
  // LoadedKey takes the edits' texts before the record texts replace them. LoadVoucherRows
  // compares against this key.
  LoadedKey.year = edtY->text();
  LoadedKey.month = edtM->text();
  LoadedKey.pzh = edtPzh->text();
  ClearVoucherGrid();
  if (VoucherLines && VoucherLines->isOpen() && !VoucherLines->isEmpty()) {
    try {
      jetdb::Dataset& p = *VoucherLines;
      p.first();
      auto text = [&p](const char* name) { return p.fieldByName(QLatin1String(name)).asString(); };
      edtY->setText(text("year"));
      edtM->setText(text("month"));
      edtD->setText(text("day"));
      edtPzh->setText(text("pzh"));
      edtFjs->setText(text("fjs"));
      if (SetKind == 1) lblPzh2->setText(text("pzh2"));
      lblZG->setText(QStringLiteral("主管：") + text("zgRen"));
      lblJZ->setText(QStringLiteral("记账：") + text("jzRen"));
      lblSH->setText(QStringLiteral("审核：") + text("shRen"));
      lblZD->setText(QStringLiteral("制单：") + text("zdRen"));
      lblModiZD->setText(QStringLiteral("『←修改本行』"));
      lblIsAuto->clear();
      // An IsAuto record overrides the import caption, because it is written second.
      if (text("bz").startsWith(QLatin1String("import_"), Qt::CaseInsensitive)) {
        lblIsAuto->setText(QStringLiteral("【本笔由税票、流水等生成】"));
        SetTextColour(lblIsAuto, QColor(0, 0, 225));
      }
      if (p.fieldByName(QStringLiteral("IsAuto")).asBoolean()) {
        lblIsAuto->setText(QStringLiteral("【本笔由系统自动生成】"));
        SetTextColour(lblIsAuto, QColor(0, 128, 0));
      }

      Filling = true;
      int recNo = 0;
      for (p.first(); !p.eof(); p.next()) {
        ++recNo;
        // Grows one row per record, with record n in row n.
        if (recNo >= StringGrid1->rowCount()) StringGrid1->setRowCount(recNo + 1);
        Line l;
        PadLine(l);
        l[ColNo] = QString::number(recNo);
        l[ColZy] = text("zy");
        const QString kjdm = text("kjdm");
        if (AccountCache && AccountCache->isOpen()) {
          // The code is quoted for the filter expression, so any text in kjdm stays one value.
          AccountCache->setFilter(QStringLiteral("(dm=") + SqlQuoted(kjdm) + QStringLiteral(")"));
          AccountCache->setFiltered(true);
          if (!AccountCache->isEmpty()) {
            l[ColKmMc] = AccountCache->fieldByName(QStringLiteral("mc")).asString();
            l[ColKjsx] = AccountCache->fieldByName(QStringLiteral("sx")).asString();
            l[ColLb] = AccountCache->fieldByName(QStringLiteral("lb")).asString();
            l[ColFx] = AccountCache->fieldByName(QStringLiteral("fx")).asString();
          }
        }
        auto itemField = [this](const QString& id, const char* name) -> QString {
          if (!ItemCache || !ItemCache->isOpen()) return {};
          // Only the id's integer reaches the filter, and a non-numeric id becomes 0.
          ItemCache->setFilter(QStringLiteral("(id=") + QString::number(id.toLongLong()) +
                               QStringLiteral(")"));
          ItemCache->setFiltered(true);
          return ItemCache->isEmpty() ? QString() : ItemCache->fieldByName(QLatin1String(name)).asString();
        };
        const QString fz1 = text("fzdm1"), fz2 = text("fzdm2");
        // An item code whose leading number is below 1 means no item. ColFzsx is then "0".
        if (jetdb::leadingNumber(fz1) < 1) {
          l[ColFzMc].clear();
          l[ColFzsx] = QStringLiteral("0");
        } else {
          l[ColFzMc] = itemField(fz1, "mc");
          l[ColFzsx] = itemField(fz1, "sx");
        }
        l[ColFzdm2Mc] = jetdb::leadingNumber(fz2) < 1 ? QString() : itemField(fz2, "mc");
        l[ColJfJe] = text("jfje");
        l[ColDfJe] = text("dfje");
        l[ColKjdm] = kjdm;
        l[ColFzdm1] = fz1;
        l[ColFzdm2] = fz2;
        l[ColQtxx1] = text("qtxx1");
        l[ColQtxx2] = text("qtxx2");
        l[ColJfSl] = text("jfsl");
        l[ColJfDj] = text("jfdj");
        l[ColDfSl] = text("dfsl");
        l[ColDfDj] = text("dfdj");
        l[ColBz] = text("bz");
        l[ColId] = text("id");
        l[ColMark].clear();
        l[ColKjsxRead] = text("kjsx");
        l[ColFzsxRead] = text("fzsx");
        StringGrid1->setRowTexts(recNo, l);
      }
      // Filters are lifted, so later lookups see the whole caches again.
      if (AccountCache && AccountCache->isOpen()) AccountCache->setFiltered(false);
      if (ItemCache && ItemCache->isOpen()) ItemCache->setFiltered(false);
      p.first();
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), SetDbName);
    }
    Filling = false;
    m_delegate->refreshEditor();
  }
  RecalcVoucherTotals();
}

void TfrmPzSr::RecalcVoucherTotals() {
  if (SetDbName.isEmpty()) {
    ClearVoucherTotals();
    return;
  }
  QList<Line> lines;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) lines.append(LineAt(r));
  // The budget flag asks for budget totals only for kind-1 sets. The sums are kept for
  // TotalsOfLine.
  const VoucherTotals t = SumVoucherLines(lines, SetKind == 1);
  DebitTotal = t.financial.debit;
  CreditTotal = t.financial.credit;
  BudgetDebitTotal = t.budget.debit;
  BudgetCreditTotal = t.budget.credit;
  Panel3->setText(AmountDisplayText(NumberCellText(t.financial.debit)));
  Panel4->setText(AmountDisplayText(NumberCellText(t.financial.credit)));
  Panel9->setText(DifferenceText(t.financial));
  Panel3_ys->setText(AmountDisplayText(NumberCellText(t.budget.debit)));
  Panel4_ys->setText(AmountDisplayText(NumberCellText(t.budget.credit)));
  Panel9_ys->setText(DifferenceText(t.budget));
}

void TfrmPzSr::ClearVoucherTotals() {
  DebitTotal = CreditTotal = BudgetDebitTotal = BudgetCreditTotal = 0;
  for (QLabel* l : {Panel3, Panel4, Panel9, Panel3_ys, Panel4_ys, Panel9_ys}) l->clear();
}

Totals TfrmPzSr::TotalsOfLine(int Row) const {
  // In a kind-1 set a budget line is balanced against the budget totals. Every other line uses the
  // financial totals.
  if (SetKind == 1 && Row >= 1 && Row < StringGrid1->rowCount() && BudgetLine(LineAt(Row)))
    return {BudgetDebitTotal, BudgetCreditTotal};
  return {DebitTotal, CreditTotal};
}

// ---------------------------------------------------------------- current line

void TfrmPzSr::ShowCurrentLineInfo() {
  const int row = CurRow();
  lblCurLn->hide();
  for (QLabel* l : LineDetailLabels()) l->hide();
  // Details stay hidden for rows outside the grid, with no set open, or on a line without an
  // account code.
  if (row < 1 || row >= StringGrid1->rowCount()) return;
  if (SetDbName.isEmpty() || StringGrid1->cell(ColKjdm, row).trimmed().isEmpty()) return;
  lblCurLn->show();
  NormalizeLineCells(row);
  const Line l = LineAt(row);
  ShowLineInfo({l[ColKjdm],
                l[ColKjsx],
                l[ColFzsx],
                QStringLiteral(" ") + LineUnitName(row),
                {l[ColJfSl], l[ColJfDj], l[ColDfSl], l[ColDfDj]},
                l[ColFzdm2Mc],
                l[ColQtxx1],
                l[ColQtxx2]});
}

QString TfrmPzSr::LineUnitName(int Row) {
  const Line l = LineAt(Row);
  const QString id = l[ColFzdm1].trimmed(), sx = l[ColKjsx].trimmed();
  // An item unit is shown only when the line names an item and either ColKjsx is "4" or "14"
  // (dwmc) or ColFzsx is "1" (wbmc). For example, ColKjsx "14" with item 7 whose dwmc is "kg"
  // gives "[kg]".
  const bool quantity = sx == QLatin1String("4") || sx == QLatin1String("14");
  const bool foreign = l[ColFzsx].trimmed() == QLatin1String("1");
  if (id.isEmpty() || id == QLatin1String("0") || !(quantity || foreign)) return {};
  if (!ItemCache || !ItemCache->isOpen()) return {};
  QString name;
  try {
    ItemCache->setFilter(QStringLiteral("(id=") + QString::number(id.toLongLong()) + QStringLiteral(")"));
    ItemCache->setFiltered(true);
    if (!ItemCache->isEmpty())
      name = ItemCache->fieldByName(quantity ? QStringLiteral("dwmc") : QStringLiteral("wbmc"))
                 .asString()
                 .trimmed();
    ItemCache->setFiltered(false);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SetDbName);
  }
  // A blank or missing name gives an empty string, not "[]".
  return name.isEmpty() ? QString() : QStringLiteral("[") + name + QStringLiteral("]");
}

void TfrmPzSr::ShowCellHint() {
  if (SetDbName.isEmpty()) {
    Panel6->clear();
    return;
  }
  // Hints appear only while the grid is editable.
  if (!GridEditable()) {
    Panel6->clear();
    return;
  }
  const int row = CurRow(), col = CurCol();
  NormalizeLineCells(row);
  QString hint;
  switch (col) {
    case ColZy:
      hint = QStringLiteral("直接输入或按 F5 调出选择摘要的界面");
      break;
    case ColKmMc:
      hint =
          QStringLiteral("直接输入代码/拼音码/五笔码，或 回车 或 F5 调出会计科目选择界面(回车仅新增时有效)");
      break;
    case ColFzMc:
      // This is a text comparison, so "1" gets the hint while "0" and an empty ColKjsx do not.
      if (StringGrid1->cell(ColKjsx, row).trimmed() > QLatin1String("0"))
        hint = QStringLiteral("按回车 或 F5 调出辅助科目选择界面(回车仅新增时有效)");
      break;
    case ColJfJe:
    case ColDfJe:
      hint = LineNeedsDetail(row) ? QStringLiteral("按回车 或 F5 调出辅助账输入界面(回车仅有金额时有效)")
                                  : QStringLiteral("按等号键 = 调出计算器；按空格键自动借贷平衡");
      break;
    default:
      break;
  }
  Panel6->setText(hint);
}
