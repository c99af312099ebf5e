/*
 * Runs the data check over the ticked account sets for one year and a range of months, and writes
 * the report into the memo. The constructor builds the controls, lays them out and wires them,
 * then fills them in FormCreate; the global frmPzJc points at the live window. Start gathers the
 * ticked sets, refuses several sets when clean-up is on, and checks the user's rights. Then, for
 * each set, it reads the set's row from m_sets and hands RunDataCheckSet a DataCheckRun whose
 * callbacks write memo lines and move the two progress bars. Double-clicking the form copies the
 * report to the clipboard.
 */
#include "periodend/widgets/MyPzJc.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/UpDown.h"
#include "periodend/DataCheckParams.h"
#include "periodend/DataCheckRunSet.h"
#include "periodend/widgets/MyPzJc_params.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "shell/MyCalc.h"

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so destroying an older window leaves a newer window's pointer in place.
TfrmPzJc* frmPzJc = nullptr;
// When true, Start skips its focus moves and its pending-event pass before each set. The flag also
// goes into each run and into ShowSetList.
bool PzJcDemoRunning = false;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The order matters: ConnectEvents and FormCreate use widgets that BuildControls creates.
TfrmPzJc::TfrmPzJc(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  frmPzJc = this;
  setObjectName(QStringLiteral("frmPzJc"));
  setWindowTitle(u("数据检查"));
  BuildControls();
  LayOutControls();
  ConnectEvents();
  FormCreate();
}

TfrmPzJc::~TfrmPzJc() {
  FormClose();
  if (frmPzJc == this) frmPzJc = nullptr;
}

void TfrmPzJc::BuildControls() {
  lblTitle = namedLabel(this, "lblTitle", u("数据检查"));
  QFont title = lblTitle->font();
  title.setPointSize(title.pointSize() + 8);
  title.setBold(true);
  lblTitle->setFont(title);
  lblTitle->setAlignment(Qt::AlignCenter);
  BuildSetMonthsColumn(this);

  Panel2 = CaptionPanel(this, "Panel2", u("请输入要检查的年、月"));
  edtY = namedEdit(this, "edtY", 4);
  edtM1 = namedEdit(this, "edtM1", 2);
  edtM2 = namedEdit(this, "edtM2", 2);
  edtY->setFixedWidth(56);
  for (QLineEdit* e : {edtM1, edtM2}) e->setFixedWidth(36);
  // The arrows keep the year within 1972 to 3000 and each month within 1 to 12, and they step the
  // associated edit.
  UpDownY = new UpDown(this, "UpDownY", 1972, 3000);
  UpDownM1 = new UpDown(this, "UpDownM1", 1, 12);
  UpDownM2 = new UpDown(this, "UpDownM2", 1, 12);
  UpDownY->setAssociate(edtY);
  UpDownM1->setAssociate(edtM1);
  UpDownM2->setAssociate(edtM2);
  chkSortPzh = named(new QCheckBox(u("若有空号凭证，则后续的凭证自动前移"), this), "chkSortPzh");
  btnSet = namedButton(this, "btnSet", u("设置、查看检查内容"));
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  // Its report's lines are longer than the memo is wide on a small screen.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Panel4 = CaptionPanel(this, "Panel4", QString());
  lblPrg1 = namedLabel(Panel4, "lblPrg1", u("总进程"));
  prgBar1 = named(new QProgressBar(Panel4), "prgBar1");
  lblPrg2 = namedLabel(Panel4, "lblPrg2", u("分进程"));
  prgBar2 = named(new QProgressBar(Panel4), "prgBar2");
  for (QProgressBar* b : {prgBar1, prgBar2}) b->setTextVisible(false);
  lblPrg2->setMinimumWidth(90);
  btnStart = namedButton(this, "btnStart", u("开始"));
  btnClose = namedButton(this, "btnClose", u("退出&Z"));
  // With auto-default off, none of these buttons becomes the dialog's default, so Enter in a date
  // field is not turned into a click and the event filter's focus moves handle it instead.
  for (QPushButton* b : {btnSet, btnStart, btnClose}) b->setAutoDefault(false);
}

void TfrmPzJc::LayOutControls() {
  QVBoxLayout* left = LayOutSetMonthsColumn();

  auto* ym = new QHBoxLayout;
  ym->addStretch();
  ym->addWidget(edtY);
  ym->addWidget(UpDownY);
  ym->addWidget(new QLabel(u("年"), this));
  ym->addSpacing(12);
  ym->addWidget(edtM1);
  ym->addWidget(UpDownM1);
  ym->addWidget(new QLabel(u("月　至"), this));
  ym->addWidget(edtM2);
  ym->addWidget(UpDownM2);
  ym->addWidget(new QLabel(u("月"), this));
  ym->addStretch();
  auto* options = new QHBoxLayout;
  options->addWidget(chkSortPzh, 1);
  options->addWidget(btnSet);
  auto* bars = new QGridLayout(Panel4);
  bars->setContentsMargins(4, 4, 4, 4);
  bars->addWidget(lblPrg1, 0, 0);
  bars->addWidget(prgBar1, 0, 1);
  bars->addWidget(lblPrg2, 1, 0);
  bars->addWidget(prgBar2, 1, 1);
  bars->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addSpacing(24);
  buttons->addWidget(btnClose);
  buttons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Panel2);
  right->addLayout(ym);
  right->addLayout(options);
  right->addWidget(Memo1, 1);
  right->addWidget(Panel4);
  right->addLayout(buttons);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(right, 5);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(lblTitle);
  outer->addLayout(body, 1);
  resize(960, 640);
}

void TfrmPzJc::ConnectEvents() {
  m_edits = new FieldEdits(this);
  // The end month is checked against the start month's current text each time, so with a start
  // month of 4 only 4 to 12 is accepted.
  m_edits->watch(edtY, true, [](const QString& t) { return CheckYearText(u("年"), t); });
  m_edits->watch(edtM1, false, [](const QString& t) { return CheckNumberRange(u("起始月"), t, 1, 12); });
  m_edits->watch(edtM2, false, [this](const QString& t) {
    return CheckNumberRange(u("终止月"), t, edtM1->text().trimmed().toDouble(), 12);
  });
  m_edits->exempt(btnClose);
  // The form filters the three date fields for focus and key events.
  for (QLineEdit* e : {edtY, edtM1, edtM2}) e->installEventFilter(this);

  connect(chkLst, &QListWidget::currentRowChanged, this, [this](int row) { FollowSetList(row); });
  connect(chkLst, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { chkLstClickCheck(item); });
  connect(lstYM0, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(lstYM1, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(btnALLYes, &QPushButton::clicked, this, [this] { btnALLYesClick(); });
  connect(btnALLNot, &QPushButton::clicked, this, [this] { btnALLNotClick(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  // Releasing the end month's arrows rechecks its range, the same check as leaving the field.
  connect(UpDownM2, &UpDown::released, this, [this] { edtM2Exit(); });
  connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  // The calculator opens on '=' anywhere in this window.
  auto* calc = new QShortcut(QKeySequence(Qt::Key_Equal), this);
  calc->setContext(Qt::WindowShortcut);
  connect(calc, &QShortcut::activated, this, [this] { ShowCalculator(this); });
}

// The progress widgets stay hidden until a check starts. The year and both months default to
// today's, so the first range covers only the current month.
void TfrmPzJc::FormCreate() {
  ActivateFirstKeyboardLayout();
  setToolTip(
      u("[无汉字输入法时]按等号调出计算器\n\n双击本界面标题[数据检查]两侧的空白处，\n    "
        "可将检查结果复制到剪贴板"));
  for (QWidget* w : {static_cast<QWidget*>(prgBar1), static_cast<QWidget*>(prgBar2),
                     static_cast<QWidget*>(lblPrg1), static_cast<QWidget*>(lblPrg2)})
    w->hide();
  // Paused sets are not offered: the check repairs what it finds.
  FillSetList();
  const QDate today = Today();
  edtY->setText(QString::number(today.year()));
  UpDownY->setPosition(today.year());
  for (QLineEdit* m : {edtM1, edtM2}) m->setText(QString::number(today.month()));
  for (UpDown* m : {UpDownM1, UpDownM2}) m->setPosition(today.month());
  Memo1->setPlainText(DataCheckIntroLines().join(QLatin1Char('\n')));
  FitFormToScreen(this);
}

void TfrmPzJc::FormShow() { ShowSetList(PzJcDemoRunning); }

// The calculator window is deleted here only when this form is its parent.
void TfrmPzJc::FormClose() {
  CloseQuery(m_sets, true);
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
}

void TfrmPzJc::mouseDoubleClickEvent(QMouseEvent* event) {
  FormDblClick();
  event->accept();
}

void TfrmPzJc::FormDblClick() {
  SaveKeyboardLayout(1);
  CopyToClipboard(Memo1->toPlainText(), false);
  ShowMessage(u(
      "已将检查结果复制到剪贴板，可粘贴到需要的位置。\r\r若粘贴后为乱码，须先打开汉字输入法，\r再双击本界面标"
      "题[数据检查]两侧的空白处，再次复制！"));
}

// When focus enters a date field, the first keyboard layout is switched on. On key release, Enter
// or Down moves forward from year to start month to end month to Start, and Up moves back. Every
// event still goes on to the base filter.
bool TfrmPzJc::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == edtY || watched == edtM1 || watched == edtM2))
    ActivateFirstKeyboardLayout();
  if (event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool onward = isEnterKey(key) || key == Qt::Key_Down;
    if (watched == edtY && onward) edtM1->setFocus();
    if (watched == edtM1 && onward) edtM2->setFocus();
    if (watched == edtM1 && key == Qt::Key_Up) edtY->setFocus();
    if (watched == edtM2 && key == Qt::Key_Up) edtM1->setFocus();
    if (watched == edtM2 && onward) btnStart->setFocus();
  }
  return FormDialog::eventFilter(watched, event);
}

// A bad end month sends focus back to the field.
void TfrmPzJc::edtM2Exit() {
  if (!CheckNumberRange(u("终止月"), edtM2->text(), edtM1->text().trimmed().toDouble(), 12))
    edtM2->setFocus();
}

// Ticking a set copies the text in the same row of lstYM1 into the range fields, starting at month
// 1. Text with a dot splits into the year before it and the end month after it. Without a dot, the
// whole text becomes the year and the end month is left blank. Unticking, or a change made while
// m_syncing is set, does nothing.
void TfrmPzJc::chkLstClickCheck(QListWidgetItem* item) {
  if (m_syncing || !item || item->checkState() != Qt::Checked) return;
  const int row = chkLst->row(item);
  if (row < 0 || row >= lstYM1->count()) return;
  // The year of the set's bookkeeping month, up to that month.
  const QString ym = lstYM1->item(row)->text();
  const int dot = ym.indexOf(QLatin1Char('.'));
  edtY->setText(dot < 0 ? ym : ym.left(dot));
  edtM1->setText(QStringLiteral("1"));
  edtM2->setText(dot < 0 ? QString() : ym.mid(dot + 1));
}

// The options dialog opens modal and without a parent.
void TfrmPzJc::btnSetClick() {
  TfrmPzJc_params options(nullptr);
  options.exec();
}

void TfrmPzJc::Memo(const QString& line) { Memo1->appendPlainText(line); }

// Collects every right the named sets need for the year and months, keeps each one once, sorts
// them ascending, and passes each to HasRight with 50 as the first argument; all must be held.
// Names not found in m_sets add nothing, and with no rights needed the result is true. A database
// error while reading a set is shown and the result is false.
bool TfrmPzJc::RightsHeld(const QStringList& names, int Y, int M1, int M2) {
  QList<int> needed;
  for (const QString& name : names) {
    if (!LocateAccountSet(m_sets, name)) continue;
    DataCheckSet set;
    try {
      set = DataCheckSetFromRow(*m_sets);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), SystemDbFile);
      return false;
    }
    for (const int item : DataCheckRightItems(set, Y, M1, M2))
      if (!needed.contains(item)) needed << item;
  }
  std::sort(needed.begin(), needed.end());
  for (const int item : needed)
    if (!HasRight(50, item)) return false;
  return true;
}

// Steps run in this order: the ticked sets, the one-set guard, rights, then the run. Any refusal
// returns before the memo or the bars change.
void TfrmPzJc::btnStartClick() {
  if (!PzJcDemoRunning) Memo1->setFocus();
  QElapsedTimer started;
  started.start();
  QStringList names;
  for (int i = 0; i < chkLst->count(); ++i)
    if (chkLst->item(i)->checkState() == Qt::Checked) names << chkLst->item(i)->text();
  if (names.isEmpty()) {
    ShowMessage(u("请勾选账套，可以多选。"));
    return;
  }
  // toInt gives 0 for text that is not a number.
  const int Y = edtY->text().trimmed().toInt();
  const int M1 = edtM1->text().trimmed().toInt();
  const int M2 = edtM2->text().trimmed().toInt();
  // The clean-up runs for any value but "1"; the one-set guard follows it.
  if (names.size() > 1 && DataCheckOptionOn(QStringLiteral("Check_Clean"))) {
    ShowMessage(
        u("为了安全起见，当勾选了右上角 [设置、查看检查内容] 中的 \r[清理因改变科目属性引起的数据不一致问题] "
          "时，每次只能选择一个账套！"));
    return;
  }
  if (!RightsHeld(names, Y, M1, M2)) return;

  Memo1->setPlainText(DataCheckRunHeadLines().join(QLatin1Char('\n')));
  // The overall bar counts sets. The second bar counts steps within a set up to
  // DataCheckProgressMax, and both of its callbacks cap at that maximum.
  prgBar1->setRange(0, int(names.size()));
  prgBar1->setValue(0);
  prgBar2->setRange(0, DataCheckProgressMax);
  prgBar2->setValue(0);
  for (QWidget* w : {static_cast<QWidget*>(prgBar1), static_cast<QWidget*>(prgBar2),
                     static_cast<QWidget*>(lblPrg1), static_cast<QWidget*>(lblPrg2)})
    w->show();

  for (const QString& name : names) {
    // Pending events are processed with user input excluded, so the window repaints between sets
    // while clicks and keys wait.
    if (!PzJcDemoRunning) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (LocateAccountSet(m_sets, name)) {
      DataCheckRun run;
      bool read = true;
      try {
        run.set = DataCheckSetFromRow(*m_sets);
      } catch (const jetdb::Error& e) {
        ShowDbError(e.message(), SystemDbFile);
        read = false;
      }
      if (read) {
        // The result of mending the bookkeeping month is ignored; the run goes on either way.
        static_cast<void>(DataCheckMendBookkeepingMonth(*m_sets, run.set));
        run.Y = Y;
        run.M1 = M1;
        run.M2 = M2;
        run.sortPzh = chkSortPzh->isChecked();
        run.demoRunning = PzJcDemoRunning;
        run.memo = [this](const QString& line) { Memo(line); };
        run.step = [this] { prgBar2->setValue(std::min(prgBar2->value() + 1, prgBar2->maximum())); };
        run.stageLabel = [this](const QString& label) {
          lblPrg2->setText(label);
          lblPrg2->repaint();
          prgBar2->repaint();
        };
        run.letPending = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        RunDataCheckSet(run, [this](int at) { prgBar2->setValue(std::min(at, prgBar2->maximum())); });
      }
    }
    // The overall bar advances for every name, including sets that were not found or could not be
    // read, so it always ends at its maximum.
    prgBar1->setValue(prgBar1->value() + 1);
    repaint();
  }

  Memo(QString());
  Memo(QString());
  Memo(DataCheckElapsedLine(started.elapsed()));
  ShowMessage(u("数据已检查完毕，请看界面上的说明。"));
  if (!PzJcDemoRunning) Memo1->setFocus();
}
