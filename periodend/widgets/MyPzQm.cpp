/*
 * Runs period-end processing from a dialog. The user ticks account sets in the shared set column
 * and picks one month or a range of months. btnStartClick then processes each month in order
 * through PeriodEndRun and writes each set's new bookkeeping month back through m_sets. The
 * constructor builds, lays out and connects the controls before FormCreate reads the multi-month
 * setting and fills the set list, so every handler finds its widgets in place. Progress and
 * messages from the run come back through the PeriodEndSinks callbacks into Memo1 and the two
 * progress bars.
 */
#include "periodend/widgets/MyPzQm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/UpDown.h"
#include "periodend/PzQmRun.h"
#include "platform/db/Dataset.h"

// Global pointer to the open window; the destructor clears it only while it still points at this
// instance.
TfrmPzQm* frmPzQm = nullptr;
bool PzQmDemoRunning = false;

namespace {

// Shorthand for turning this file's UTF-8 literals into QString.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Grey text style that FormCreate applies to the option controls.
const char kGrey[] = "color: rgb(128, 128, 128);";

}  // namespace

TfrmPzQm::TfrmPzQm(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmPzQm"));
  setWindowTitle(u("期末处理"));
  BuildControls();
  LayOutControls();
  ConnectEvents();
  FormCreate();
}

// FormClose runs here too, so CloseQuery on m_sets happens however the window goes away.
TfrmPzQm::~TfrmPzQm() {
  FormClose();
  if (frmPzQm == this) frmPzQm = nullptr;
}

void TfrmPzQm::BuildControls() {
  BuildSetMonthsColumn(this);

  Panel2 = CaptionPanel(this, "Panel2", u("请输入要处理的年、月"));
  Panel4 = CaptionPanel(this, "Panel4", QString());
  Panel4->setFixedHeight(4);
  pnl_YM = named(new QWidget(this), "pnl_YM");
  pnl_frmYM = named(new QWidget(pnl_YM), "pnl_frmYM");
  pnl_toYM2 = named(new QWidget(pnl_YM), "pnl_toYM2");
  edtY = namedEdit(pnl_frmYM, "edtY", 4);
  edtM = namedEdit(pnl_frmYM, "edtM", 2);
  edtY2 = namedEdit(pnl_toYM2, "edtY2", 4);
  edtM2 = namedEdit(pnl_toYM2, "edtM2", 2);
  for (QLineEdit* e : {edtY, edtY2}) e->setFixedWidth(56);
  for (QLineEdit* e : {edtM, edtM2}) e->setFixedWidth(36);
  // Year spinners take 1972 to 3000 and month spinners 1 to 12; setAssociate ties each one to its
  // edit.
  UpDownY = new UpDown(pnl_frmYM, "UpDownY", 1972, 3000);
  UpDownM = new UpDown(pnl_frmYM, "UpDownM", 1, 12);
  UpDownY2 = new UpDown(pnl_toYM2, "UpDownY2", 1972, 3000);
  UpDownM2 = new UpDown(pnl_toYM2, "UpDownM2", 1, 12);
  UpDownY->setAssociate(edtY);
  UpDownM->setAssociate(edtM);
  UpDownY2->setAssociate(edtY2);
  UpDownM2->setAssociate(edtM2);
  lblYMMemo = namedLabel(this, "lblYMMemo", u("若起止年月相同则一次处理一个月；否则，一次处理多月。"));
  lblYMMemo->setWordWrap(true);
  rdoGrpYM = new RadioGroup(this, "rdoGrpYM", QString(), 2);
  chkSortPzh =
      named(new QCheckBox(u("若有空号凭证，则先将后续的凭证前移，再进行期末处理"), this), "chkSortPzh");
  chkCloseExXlsWPS = named(
      new QCheckBox(u("处理前自动关闭外部打开的电子表（注：外部打开电子表时可能导致无法生成报表）"), this),
      "chkCloseExXlsWPS");
  chkNotGenBB = named(new QCheckBox(u("本次处理暂不生成报表（但会自动删除旧报表）"), this), "chkNotGenBB");
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  // The report's lines (a path, a remedy) are longer than the memo is wide
  // on a small screen: they wrap, anywhere when a path has no break.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  lblPrg1 = namedLabel(this, "lblPrg1", u("总进程："));
  PrgBar1 = named(new QProgressBar(this), "PrgBar1");
  lblPrg2 = namedLabel(this, "lblPrg2", u("分进程："));
  PrgBar2 = named(new QProgressBar(this), "PrgBar2");
  for (QProgressBar* b : {PrgBar1, PrgBar2}) b->setTextVisible(false);
  btnStart = namedButton(this, "btnStart", u("开始"));
  btnClose = namedButton(this, "btnClose", u("退出&Z"));
  // With autoDefault off, a focused button does not become the dialog's default, and eventFilter
  // moves focus instead.
  for (QPushButton* b : {btnStart, btnClose}) b->setAutoDefault(false);
}

void TfrmPzQm::LayOutControls() {
  // Left: the sets with their start and bookkeeping months.
  QVBoxLayout* left = LayOutSetMonthsColumn();

  // Right: the months, the choices, the report of the run.
  auto* from = new QHBoxLayout(pnl_frmYM);
  from->setContentsMargins(0, 0, 0, 0);
  from->addWidget(edtY);
  from->addWidget(UpDownY);
  from->addWidget(new QLabel(u("年"), pnl_frmYM));
  from->addWidget(edtM);
  from->addWidget(UpDownM);
  from->addWidget(new QLabel(u("月"), pnl_frmYM));
  auto* to = new QHBoxLayout(pnl_toYM2);
  to->setContentsMargins(0, 0, 0, 0);
  to->addWidget(new QLabel(u("至"), pnl_toYM2));
  to->addWidget(edtY2);
  to->addWidget(UpDownY2);
  to->addWidget(new QLabel(u("年"), pnl_toYM2));
  to->addWidget(edtM2);
  to->addWidget(UpDownM2);
  to->addWidget(new QLabel(u("月"), pnl_toYM2));
  auto* ym = new QHBoxLayout(pnl_YM);
  ym->setContentsMargins(0, 4, 0, 4);
  ym->addStretch();
  ym->addWidget(pnl_frmYM);
  ym->addSpacing(16);
  ym->addWidget(pnl_toYM2);
  ym->addStretch();
  auto* bars = new QGridLayout;
  bars->addWidget(lblPrg1, 0, 0);
  bars->addWidget(PrgBar1, 0, 1);
  bars->addWidget(lblPrg2, 1, 0);
  bars->addWidget(PrgBar2, 1, 1);
  bars->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addSpacing(24);
  buttons->addWidget(btnClose);
  buttons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Panel2);
  right->addWidget(pnl_YM);
  right->addWidget(lblYMMemo);
  right->addWidget(rdoGrpYM);
  right->addWidget(chkSortPzh);
  right->addWidget(chkCloseExXlsWPS);
  right->addWidget(chkNotGenBB);
  right->addWidget(Panel4);
  right->addWidget(Memo1, 1);
  right->addLayout(bars);
  right->addLayout(buttons);

  // Stretch factors 2 and 5 give the set column about two sevenths of the width.
  auto* body = new QHBoxLayout(this);
  body->addLayout(left, 2);
  body->addLayout(right, 5);
  resize(960, 640);
}

void TfrmPzQm::ConnectEvents() {
  // Year edits are checked by CheckYearText and month edits by CheckNumberRange over 1 to 12.
  m_edits = new FieldEdits(this);
  for (QLineEdit* y : {edtY, edtY2})
    m_edits->watch(y, true, [](const QString& t) { return CheckYearText(u("年"), t); });
  for (QLineEdit* m : {edtM, edtM2})
    m_edits->watch(m, false, [](const QString& t) { return CheckNumberRange(u("月"), t, 1, 12); });
  m_edits->exempt(btnClose);
  // The filter lets eventFilter switch the input method off on focus and move focus on Enter, Down
  // and Up.
  for (QLineEdit* e : {edtY, edtM, edtY2, edtM2}) e->installEventFilter(this);

  connect(chkLst, &QListWidget::currentRowChanged, this, [this](int row) { FollowSetList(row); });
  connect(chkLst, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { chkLstClickCheck(item); });
  connect(lstYM0, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(lstYM1, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(btnALLYes, &QPushButton::clicked, this, [this] { btnALLYesClick(); });
  connect(btnALLNot, &QPushButton::clicked, this, [this] { btnALLNotClick(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  // Every change to the start year or month is copied into the matching end field, so the range
  // begins as a single month. Edits to edtY2 or edtM2 do not flow back.
  connect(edtY, &QLineEdit::textChanged, this, [this](const QString& t) { edtY2->setText(t); });
  connect(edtM, &QLineEdit::textChanged, this, [this](const QString& t) { edtM2->setText(t); });
  connect(chkCloseExXlsWPS, &QCheckBox::toggled, this, [this] { chkCloseExXlsWPSClick(); });
  connect(chkNotGenBB, &QCheckBox::toggled, this, [this] { chkNotGenBBClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmPzQm::FormCreate() {
  // Multi-month mode is on only when the trimmed RunParams/QM_multiMon entry is exactly "1". A
  // missing entry reads as "0", which leaves the end-month panel hidden.
  m_multiMonth = IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("QM_multiMon"),
                               QStringLiteral("0"))
                     .trimmed() == QLatin1String("1");
  pnl_toYM2->setVisible(m_multiMonth);
  // Start and end both default to today's year and month, in the edits and in the spinners.
  const QDate today = Today();
  for (QLineEdit* y : {edtY, edtY2}) y->setText(QString::number(today.year()));
  for (QLineEdit* m : {edtM, edtM2}) m->setText(QString::number(today.month()));
  for (UpDown* y : {UpDownY, UpDownY2}) y->setPosition(today.year());
  for (UpDown* m : {UpDownM, UpDownM2}) m->setPosition(today.month());
  // The wording depends on the mode. btnStartClick reads index 0 as moving to the month after the
  // processed one and index 1 as staying on it.
  rdoGrpYM->setItems(m_multiMonth ? QStringList{u("处理完毕自动转入下月 (指终止年月的下月)"),
                                                u("处理完毕仍停留在本月 (指终止年月)")}
                                  : QStringList{u("处理完毕自动转入下月"), u("处理完毕仍停留在本月")});
  rdoGrpYM->setItemIndex(0);
  lstYM1->setToolTip(
      u("这个[记账年月]是指输入凭证时的默认年月，\n只是让你看，不用去管它！\n\n请参见本界面上的详细说明！"));
  for (QLineEdit* e : {edtY, edtM, edtY2, edtM2})
    e->setToolTip(u("右边这些年、月是指现在要处理的月份，\n需要手工输入\n\n请参见本界面上的详细说明！"));
  for (QListWidget* l : {lstYM0, lstYM1}) l->setFont(chkLst->font());
  // The progress bars and their labels stay hidden until a run starts.
  for (QWidget* w : {static_cast<QWidget*>(PrgBar1), static_cast<QWidget*>(PrgBar2),
                     static_cast<QWidget*>(lblPrg1), static_cast<QWidget*>(lblPrg2)})
    w->hide();
  for (QWidget* w : {static_cast<QWidget*>(rdoGrpYM), static_cast<QWidget*>(chkSortPzh),
                     static_cast<QWidget*>(chkCloseExXlsWPS), static_cast<QWidget*>(chkNotGenBB)})
    w->setStyleSheet(QString::fromLatin1(kGrey));
  // Sets that are paused take no writing.
  FillSetList();
  Memo1->setPlainText(PeriodEndInstructions().join(QLatin1Char('\n')));
  FitFormToScreen(this);
}

// Shows 搜 when the list is long enough and ticks the default set, passing the demo flag on.
void TfrmPzQm::FormShow() { ShowSetList(PzQmDemoRunning); }

void TfrmPzQm::FormClose() { CloseQuery(m_sets, true); }

bool TfrmPzQm::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering any of the four month edits turns the input method off for that edit.
  if (event->type() == QEvent::FocusIn &&
      (watched == edtY || watched == edtM || watched == edtY2 || watched == edtM2))
    SetImeMode(static_cast<QWidget*>(watched), false);
  // On key release, Enter or Down moves from a year edit to its month edit, and Up moves from a
  // month edit back to its year. Enter or Down in a month edit moves to btnStart. The event is
  // still passed on to FormDialog.
  if (event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool onward = isEnterKey(key) || key == Qt::Key_Down;
    if (watched == edtY && onward) edtM->setFocus();
    if (watched == edtY2 && onward) edtM2->setFocus();
    if ((watched == edtM || watched == edtM2) && key == Qt::Key_Up)
      (watched == edtM ? edtY : edtY2)->setFocus();
    if ((watched == edtM || watched == edtM2) && onward) btnStart->setFocus();
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzQm::chkLstClickCheck(QListWidgetItem* item) {
  // Acts only on a user's tick. Nothing happens while m_syncing is set by a refill, on unticking,
  // or for a row that lstYM1 does not have.
  if (m_syncing || !item || item->checkState() != Qt::Checked) return;
  const int row = chkLst->row(item);
  if (row < 0 || row >= lstYM1->count()) return;
  // The set's bookkeeping month is offered as the month to process.
  const QString ym = lstYM1->item(row)->text();
  // For example, "2024.03" gives year "2024" and month "03", while text without a dot becomes the
  // year with an empty month. Because 全选 ticks every row and each tick lands here, the last ticked
  // row's month ends up in the fields.
  const int dot = ym.indexOf(QLatin1Char('.'));
  const QString y = dot < 0 ? ym : ym.left(dot), m = dot < 0 ? QString() : ym.mid(dot + 1);
  edtY->setText(y);
  edtY2->setText(y);
  edtM->setText(m);
  edtM2->setText(m);
}

void TfrmPzQm::chkCloseExXlsWPSClick() {
  // Other programs are never ended: the program's own spreadsheet engine
  // holds no outside file, so there is nothing of its own to close either.
  if (chkCloseExXlsWPS->isChecked()) KillSpreadsheetProcesses();
}

// Ticking "no reports" selects staying in the month (index 1); unticking selects moving on (index
// 0).
void TfrmPzQm::chkNotGenBBClick() { rdoGrpYM->setItemIndex(chkNotGenBB->isChecked() ? 1 : 0); }

void TfrmPzQm::Memo(const QString& line) { Memo1->appendPlainText(line); }

bool TfrmPzQm::RightsHeld(const QStringList& names) {
  // Each ticked set's bookkeeping month is read from lstYM1 as four year digits and two month
  // digits after the fifth character, so "2024.03" gives 2024 and 3. PeriodEndRightItems then
  // lists the rights needed from there to the start month. The first right that HasRight denies
  // ends the check with false, and the set's name is shown only when more than one set is ticked.
  const int y1 = edtY->text().trimmed().toInt(), m1 = edtM->text().trimmed().toInt();
  for (int i = 0; i < chkLst->count(); ++i) {
    if (chkLst->item(i)->checkState() != Qt::Checked) continue;
    // A set row with no matching lstYM1 row reads as year 0, month 0.
    const QString jz = i < lstYM1->count() ? lstYM1->item(i)->text() : QString();
    const int jzYear = jz.left(4).toInt(), jzMonth = jz.mid(5, 2).toInt();
    for (const int item : PeriodEndRightItems(jzYear, jzMonth, y1, m1)) {
      if (HasRight(50, item)) continue;
      if (names.size() > 1) ShowMessage(chkLst->item(i)->text() + u("\r\r") + u("该账套的操作权限超出！"));
      return false;
    }
  }
  return true;
}

// Writes jzYear and jzMonth into the current row of m_sets, so the caller must first position it
// with LocateAccountSet. On a database error the pending edit is cancelled, the error is shown and
// false is returned.
bool TfrmPzQm::WriteBookkeepingMonth(int year, int month) {
  try {
    m_sets->edit();
    m_sets->fieldByName(QStringLiteral("jzYear")).setAsInteger(year);
    m_sets->fieldByName(QStringLiteral("jzMonth")).setAsInteger(month);
    m_sets->post();
    return true;
  } catch (const jetdb::Error& e) {
    if (m_sets->isOpen()) m_sets->cancel();
    ShowDbError(e.message(), SystemDbFile);
    return false;
  }
}

void TfrmPzQm::btnStartClick() {
  if (!PzQmDemoRunning) Memo1->setFocus();
  QElapsedTimer started;
  started.start();
  QStringList names;
  for (int i = 0; i < chkLst->count(); ++i)
    if (chkLst->item(i)->checkState() == Qt::Checked) names << chkLst->item(i)->text();
  // With no set ticked the click ends after a message.
  if (names.isEmpty()) {
    ShowMessage(u("请勾选账套，可以多选。"));
    return;
  }
  // In single-month mode the hidden end fields are overwritten with the start, so the range always
  // covers one month.
  if (!m_multiMonth) {
    edtY2->setText(edtY->text());
    edtM2->setText(edtM->text());
  }
  PeriodEndRange range;
  range.y1 = edtY->text().trimmed().toInt();
  range.m1 = edtM->text().trimmed().toInt();
  range.y2 = edtY2->text().trimmed().toInt();
  range.m2 = edtM2->text().trimmed().toInt();
  range.multiMonth = m_multiMonth;
  // Rights are checked, and unless reports are skipped so is the spreadsheet application, before
  // any output is cleared. Either failure ends the click with nothing changed.
  if (!RightsHeld(names)) return;
  if (!chkNotGenBB->isChecked() && !CheckSpreadsheetApp(true, false)) return;

  Memo1->clear();
  // The overall bar counts sets. It advances only when a set reaches the end of the loop body, and
  // is filled at the end of the run in any case.
  PrgBar1->setRange(0, int(names.size()));
  PrgBar1->setValue(0);
  for (QWidget* w : {static_cast<QWidget*>(PrgBar1), static_cast<QWidget*>(PrgBar2),
                     static_cast<QWidget*>(lblPrg1), static_cast<QWidget*>(lblPrg2)})
    w->show();
  PeriodEndOptions options;
  options.renumber = chkSortPzh->isChecked();
  options.noReports = chkNotGenBB->isChecked();
  PeriodEndSinks sinks;
  sinks.memo = [this](const QString& line) { Memo(line); };
  sinks.progressRange = [this](int max) {
    PrgBar2->setRange(0, max);
    PrgBar2->setValue(0);
  };
  // Steps clamp at the maximum, so a run reporting more steps than it announced keeps the bar
  // full.
  sinks.progressStep = [this] { PrgBar2->setValue(std::min(PrgBar2->value() + 1, PrgBar2->maximum())); };
  sinks.progressPosition = [this](int at) { PrgBar2->setValue(std::min(at, PrgBar2->maximum())); };
  sinks.progressLabel = [this](const QString& text) { lblPrg2->setText(text); };
  sinks.repaint = [this] { repaint(); };
  // During a long run, pending events other than user input are processed so the window repaints
  // while clicks wait. This is skipped while the demo drives the window.
  sinks.letMessagesThrough = [] {
    if (!PzQmDemoRunning) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };

  // The month list is computed once from range and used for every set.
  const QList<YearMonth> months = PeriodEndMonths(range);
  // Sets whose run did not close every month, each with what was left.
  QStringList unfinished;
  for (const QString& name : names) {
    // A set whose row cannot be found is skipped without an entry in unfinished.
    if (!LocateAccountSet(m_sets, name)) continue;
    int jzYear = 0, jzMonth = 0;
    PeriodEndContext set;
    try {
      set = PeriodEndSetFromRow(*m_sets, &jzYear, &jzMonth);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), SystemDbFile);
      continue;
    }
    // When ComparePeriods gives a positive result for the bookkeeping month against the start
    // month, the row is first rewritten to the start month and the local copies follow. If that
    // write fails, the set is skipped.
    if (ComparePeriods(jzYear, jzMonth, set.beginYear, set.beginMonth, false) > 0) {
      if (!WriteBookkeepingMonth(set.beginYear, set.beginMonth)) continue;
      jzYear = set.beginYear;
      jzMonth = set.beginMonth;
    }
    Memo(QString());
    Memo(u("●账套之：") + name);
    // CheckPeriodEndRange writes its reasons to the memo through sinks.memo. A refusal skips the
    // set and records it as not processed.
    if (!CheckPeriodEndRange(set, jzYear, jzMonth, range, sinks.memo)) {
      unfinished << name + u("：本次没有处理。");
      continue;
    }
    // The months run in order up to the first one that is not closed: a
    // later month would build on it.
    std::optional<YearMonth> failed;
    std::optional<YearMonth> lastClosed;
    {
      // The run exists only inside this block, so it is destroyed before the row is located and
      // written again. If Open fails, the first month is recorded as failed and no month is
      // processed.
      PeriodEndRun run(set, range, options, sinks);
      const bool opened = run.Open();
      for (const YearMonth& ym : months) {
        if (!opened || !run.ProcessPeriodEndMonth(ym.year, ym.month)) {
          failed = ym;
          break;
        }
        lastClosed = ym;
      }
    }
    // A month that is not closed does not move the bookkeeping month past it.
    std::optional<YearMonth> next;
    // last is the final listed month, or the start month when PeriodEndMonths returned none.
    const YearMonth last = months.isEmpty() ? YearMonth{range.y1, range.m1} : months.last();
    // Worked example for range 2023.11–2023.12 at index 0. If both months close, done is 2023.12
    // and next is 2024.1. If December fails after November closed, done is 2023.11 and next is
    // 2023.12. If November fails, nothing closed, next stays empty and the bookkeeping month is
    // left alone. At index 1, next equals done.
    if (!failed || lastClosed) {
      const YearMonth done = failed ? *lastClosed : last;
      next = done;
      if (rdoGrpYM->itemIndex() == 0)
        next = done.month == 12 ? YearMonth{done.year + 1, 1} : YearMonth{done.year, done.month + 1};
    }
    // The row may have moved while the months ran (a refill); find it again.
    bool written = !next;
    // written starts true when there is no month to write, so only a failed write of a real month
    // is reported as not changed.
    if (next && LocateAccountSet(m_sets, name)) written = WriteBookkeepingMonth(next->year, next->month);
    // The memo shows the bookkeeping month the set now has: either next, or the value read before
    // the run (possibly reset to the start month). The note about later months appears only when
    // the failed month was not the last.
    if (failed) {
      const QString ym = QString::number(failed->year) + u("年") + QString::number(failed->month) + u("月");
      const YearMonth jz = next.value_or(YearMonth{jzYear, jzMonth});
      Memo(QString());
      Memo(u("　▲") + ym + u("没有处理完毕") + (*failed == last ? QString() : u("，其后的月份本次没有处理")) +
           u("；"));
      Memo(u("　　[记账年月]") + (next ? u("变成了：") : u("没有变动，仍是：")) + QString::number(jz.year) +
           u("年") + QString::number(jz.month) + u("月。"));
      unfinished << name + u("：") + ym + u("没有处理完毕。");
    } else if (!written) {
      unfinished << name + u("：[记账年月]没有改过来。");
    }
    PrgBar1->setValue(PrgBar1->value() + 1);
    repaint();
  }

  // The filter on m_sets is cleared before the refill so that all sets show again. Unticking
  // chkNotGenBB also fires its toggled handler, and FillSetList reloads the months just written.
  if (m_sets) m_sets->setFiltered(false);
  chkNotGenBB->setChecked(false);
  rdoGrpYM->setItemIndex(0);  // also when the box was not ticked
  FillSetList();

  for (const char* t : {"", "--------------------------", "", "△提示：如果没有提示错误，",
                        "　　　　则可以在[数据输出]-[会计报表]中查看报表了。", "",
                        "　　　　如果再发现以前月份有错，可以再去增/删/改以前的凭证，",
                        "　　　　然后只要再做一下这里的〖期末处理〗即可。",
                        "　　　（从增/删/改的那个月份开始，一直做到现在的月份）", ""})
    Memo(u(t));
  // range.m2 is the end month, which equals the start month in single-month mode.
  if (range.m2 == 12) {
    Memo(u("　　　　处理完第12月份后，如果没有错误，"));
    Memo(u("　　　　就可以直接做下年度的凭证了，而不需要再做其它任何事情了！"));
  }
  PrgBar1->setValue(PrgBar1->maximum());
  PrgBar2->setValue(PrgBar2->maximum());
  Memo(QString());
  // Elapsed milliseconds are divided by 1000 in integers, so 2.9 seconds shows as 2.
  Memo(u("---------- 本次处理共耗时：") + QString::number(started.elapsed() / 1000) + u(" 秒 ----------"));
  if (unfinished.isEmpty())
    ShowMessage(u("期末处理已经完成，请看界面上的说明。"));
  else
    ShowMessage(u("期末处理没有全部完成：\r\r") + unfinished.join(u("\r")) + u("\r\r请看界面上的说明。"));
  if (!PzQmDemoRunning) Memo1->setFocus();
}
