#include "demo/MyDemo.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <tuple>

#include "demo/DemoData.h"
#include "demo/DemoRunner.h"
#include "demo/DemoScripts.h"
#include "demo/DemoTiming.h"
#include "demo/MyDemoMemo.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDBUtils.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyScreenFit.h"
#include "periodend/widgets/MyPzJc.h"
#include "periodend/widgets/MyPzQm.h"
#include "shell/MyMain.h"
#include "shell/MySelect2.h"
#include "shell/MySelectKm2.h"
#include "spreadsheetio/MyQtExp2.h"
#include "vouchers/widgets/MyPzSr.h"

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kTeal(0, 128, 128);

const char* const kNotices[] = {
    "●注意：演示过程中，眼观手不动！乱动将中断！　　ESC 键可暂停、继续。",
    "●演示过程中将真正产生一个名为[澄川财务自演示账套]的账套。",
    "●该演示账套既可以保留，也可到[账套管理]中删除它。",
    "●后面依赖前面，例：没演示凭证输入，则无法演示凭证的修改。",
    "●每一步都可以多次重复演示。",
    "●若演示经常有错，可以先去删除演示账套后再演示。",
    "●演示后，可以到[数据输出]那里，看生成的各种凭证、账簿等。",
    "●这些演示只是一些基本的功能，还有一些需要你去探索！",
    "●本软件不限制账套数量，故可以自己随意创建账套进行练习。",
};

QPushButton* itemButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setFlat(true);
  b->setStyleSheet(
      QStringLiteral("QPushButton { text-align: left; color: rgb(0, 0, 160); border: none; }"
                     "QPushButton:hover { color: red; }"
                     "QPushButton:disabled { color: gray; }"));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QLabel* heading(QWidget* parent, const char* name, const char* text) {
  QLabel* l = namedLabel(parent, name, QString::fromUtf8(text));
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, kTeal);
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
  return l;
}

}  // namespace

int TfrmDemo::TickIntervalOverride = 0;

TfrmDemo::TfrmDemo(QPoint home, QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmDemo"));
  setWindowTitle(QStringLiteral("看演示、学操作"));
  QFont f(QStringLiteral("宋体"), 10);
  setFont(f);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, kSkyBlue);
  setPalette(p);

  // What a run of a process that ended early left.
  RecoverInterruptedDemo();
  m_bubble = new TfrmDemoMemo;
  m_bubble->hide();
  m_runner = new DemoRunner(m_bubble, this);
  m_runner->onFinished = [this] { FinishDemo(); };
  m_runner->onAborted = [this](const QString& reason) { AbortDemo(reason); };
  m_bubble->onEscape = [this] { m_runner->togglePause(); };
  // A step fills fields and rows without a window moving: the shrunk window
  // looks again before each step (what the last one set off is done by
  // then) and right after it.
  connect(m_runner->timer(), &QTimer::timeout, this, [this] {
    placeStrip();
    QMetaObject::invokeMethod(
        this, [this] { placeStrip(); }, Qt::QueuedConnection);
  });

  if (frmMain) {
    if (auto* shape = frmMain->findChild<QWidget*>(QStringLiteral("Shape1"))) {
      m_shape1Hint = shape->toolTip();
      shape->setToolTip({});
    }
  }
  buildControls();
  TrackBar1Change();
  setFormShow(Show::Once);
  move(home);
  FitFormToScreen(this);
  m_savedBounds = QRect(pos(), size());
}

TfrmDemo::~TfrmDemo() {
  FormClose();
  delete m_bubble;
}

void TfrmDemo::buildControls() {
  resize(913, 529);
  int y = 2;
  sTxtStop = itemButton(this, QStringLiteral("sTxtStop"), QStringLiteral("\n停止演示"));
  sTxtStop->setGeometry(2, y, 289, 50);
  sTxtStop->setStyleSheet(
      QStringLiteral("QPushButton { color: red; font-weight: bold; border: 1px solid gray; }"));
  connect(sTxtStop, &QPushButton::clicked, this, [this] { sTxtStopClick(); });
  y += 52;

  auto* Panel1 = named(new QFrame(this), "Panel1");
  Panel1->setGeometry(292, y, 120, 17 * 27);
  const auto place = [&](QWidget* w) {
    w->setGeometry(2, y, 289, 26);
    y += 27;
  };
  place(heading(this, "sTxt_Total", "以下两步是总体流程："));
  for (const DemoProgram& program : DemoPrograms()) {
    if (program.number == 11) place(heading(this, "sTxt_Step", "以下几步是总流程中的各分步："));
    if (program.number == 31) place(heading(this, "sTxt_subject", "以下是专题演示："));
    QPushButton* item = itemButton(this, program.item, program.caption);
    item->setEnabled(DemoProgramAvailable(program));
    place(item);
    const int number = program.number;
    connect(item, &QPushButton::clicked, this, [this, number] { StartDemo(number); });
    QLabel* label = namedLabel(Panel1, program.label.toLatin1().constData());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, item->y() - Panel1->y(), 110, 26);
    m_durationLabels.append(label);
  }

  auto* Panel2 = named(new QFrame(this), "Panel2");
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel2->setGeometry(420, 4, 488, 300);
  for (int i = 0; i < 9; ++i) {
    QLabel* l = namedLabel(Panel2, QStringLiteral("Label%1").arg(i + 1).toLatin1().constData(),
                           QString::fromUtf8(kNotices[i]));
    l->setWordWrap(true);
    l->setGeometry(8, 6 + i * 32, 472, 30);
  }

  auto* Panel3 = named(new QFrame(this), "Panel3");
  Panel3->setFrameShape(QFrame::StyledPanel);
  Panel3->setGeometry(420, 310, 488, 214);
  namedLabel(Panel3, "lblSpeed", QStringLiteral("演示速度"))->setGeometry(200, 6, 100, 20);
  TrackBar1 = named(new QSlider(Qt::Horizontal, Panel3), "TrackBar1");
  TrackBar1->setRange(DemoSpeedMin, DemoSpeedMax);
  TrackBar1->setPageStep(1);
  TrackBar1->setTickPosition(QSlider::TicksAbove);
  TrackBar1->setValue(DemoSpeedDefault);
  TrackBar1->setGeometry(20, 28, 448, 30);
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  namedLabel(Panel3, "lblSpeed1", QStringLiteral("快"))->setGeometry(20, 58, 30, 20);
  namedLabel(Panel3, "lblSpeed3", QStringLiteral("中"))->setGeometry(236, 58, 30, 20);
  namedLabel(Panel3, "lblSpeed2", QStringLiteral("慢"))->setGeometry(450, 58, 30, 20);
  lblSpeedTooFast =
      namedLabel(Panel3, "lblSpeedTooFast",
                 QStringLiteral("注意：速度调得太快时，若电脑的配置无法支持，则演示容易出错。"));
  lblSpeedTooFast->setWordWrap(true);
  lblSpeedTooFast->setStyleSheet(QStringLiteral("color: red;"));
  lblSpeedTooFast->setGeometry(20, 80, 448, 36);
  lblSpeedTooFast->hide();
  chkDspWords = named(new QCheckBox(QStringLiteral("演示时显示字幕"), Panel3), "chkDspWords");
  chkDspWords->setChecked(true);
  chkDspWords->setGeometry(20, 120, 448, 24);
  connect(chkDspWords, &QCheckBox::clicked, this, [this] { chkDspWordsClick(); });
  chkDelPZ = named(
      new QCheckBox(QStringLiteral("在[演示凭证输入]前，若发现有以前演示遗留的凭证，则先删除它；"), Panel3),
      "chkDelPZ");
  chkDelPZ->setChecked(true);
  chkDelPZ->setGeometry(20, 148, 460, 24);
  namedLabel(Panel3, "lblDelPZ", QStringLiteral("以免多次重复演示，凭证太多。"))
      ->setGeometry(40, 174, 440, 22);
}

// ---------------------------------------------------------------------------
// Speed and durations

void TfrmDemo::ShowDuration(QLabel* label, int factorN) {
  label->setText(DemoDurationText(factorN, TrackBar1->value()));
}

void TfrmDemo::TrackBar1Change() {
  lblSpeedTooFast->setVisible(DemoSpeedTooFast(TrackBar1->value()));
  const QList<DemoProgram>& programs = DemoPrograms();
  for (int i = 0; i < programs.size() && i < m_durationLabels.size(); ++i)
    ShowDuration(m_durationLabels.at(i), programs.at(i).factorN);
}

void TfrmDemo::chkDspWordsClick() {
  m_runner->setSubtitlesOn(chkDspWords->isChecked());
  TrackBar1->setValue(chkDspWords->isChecked() ? DemoSpeedDefault : DemoSpeedNoSubtitles);
}

// ---------------------------------------------------------------------------
// A run

void TfrmDemo::StartDemo(int number) {
  const DemoProgram* program = FindDemoProgram(number);
  if (!program || !DemoProgramAvailable(*program) || m_runner->state() == DemoRunner::State::Running) return;

  // cw.ini as it is now, in the journal before anything changes: what the
  // run changes goes back when the window closes, or at the next start.
  if (!m_runner->settings().beginRun()) {
    ShowIniWriteFailed(DemoSettingsKeeper::JournalFile());
    return;
  }
  const QString ini = IniFileName();
  if (IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("0")) ==
      QLatin1String("0"))
    IniNote(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), QStringLiteral("1"));
  DemoSetInfo set = ReadDemoSet(RecordedDemoSetId());
  if (number > 16 && number != 39) set.HasVouchers = DemoSetHasVouchers(set);
  m_runner->setDemoSet(set);

  const bool missing =
      program->needs != DemoNeeds::Nothing &&
      (!set.Found || (program->needs == DemoNeeds::SetAndVouchersInStart && !set.HasVouchers));
  if (missing) {
    ShowMessage(DemoNeedsMessage(program->needs, set.Found));
    m_runner->settings().endRun();
    return;
  }
  // Only the recorded demonstration set's vouchers, never another set's.
  if (set.Found && (number == 2 || number == 14) && chkDelPZ->isChecked()) {
    if (!ExecSql(set.DbName, QStringLiteral("delete * from pzGL where true"))) {
      m_runner->settings().endRun();
      return;
    }
  }
  if (number == 1 && frmMain && !m_handCursor) {
    m_handCursor = true;
    m_mainHadCursor = frmMain->testAttribute(Qt::WA_SetCursor);
    m_mainCursor = frmMain->cursor().shape();
    frmMain->setCursor(Qt::PointingHandCursor);
  }

  ShrinkToStopButton();
  m_runner->setSubtitlesOn(chkDspWords->isChecked());
  m_runner->start(*program,
                  TickIntervalOverride > 0 ? TickIntervalOverride : DemoTickInterval(TrackBar1->value()));
  m_runner->subtitle(7, 15, StartNotice());
  if (frmMain && frmMain->findChild<QWidget*>(QStringLiteral("lblHeader2"))) {
    // The pointer goes to the header; the bubble beside it.
    m_runner->pointerTo(QStringLiteral("TfrmMain"), QStringLiteral("lblHeader2"));
  }
}

void TfrmDemo::restoreCursors() {
  if (frmMain && m_handCursor) {
    if (m_mainHadCursor)
      frmMain->setCursor(m_mainCursor);
    else
      frmMain->unsetCursor();
  }
  m_handCursor = false;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TfrmDemo::FinishDemo() {
  m_runner->timer()->stop();
  restoreCursors();
  m_runner->settings().endRun();
  RestoreWindow();
}

QStringList TfrmDemo::StartNotice() {
  return {QString(), QString(),
          QString(), QStringLiteral("　　　即将开始自动演示！"),
          QString(), QStringLiteral("　　　请不要动键盘、鼠标")};
}

QString TfrmDemo::MishapMessage(const QString& reason) {
  QString text = QStringLiteral(
      "演示过程中出现意外！\r\r提示：在演示过程中：\r\r1)请不要随意移动鼠标、敲打键盘；\r2)"
      "任何时候均可重复、多次观看演示；\r3)如果仍经常出现意外，可在[账套管理－暂停或删除账套]中，\r　"
      "删除演示账套后，再看演示。");
  if (!reason.isEmpty()) text += QStringLiteral("\r\r（") + reason + QStringLiteral("）");
  return text;
}

void TfrmDemo::AbortDemo(const QString& reason) {
  m_runner->timer()->stop();
  restoreCursors();
  m_runner->settings().endRun();
  m_bubble->hide();
  ShowMessage(MishapMessage(reason));
}

void TfrmDemo::ShrinkToStopButton() {
  // The list comes back where the user left it.
  if (width() >= m_savedBounds.width()) m_savedBounds.moveTopLeft(pos());
  // Above the main window and the windows a run opens, so that the stop
  // button stays in sight.
  setStaysOnTop(true);
  resize(sTxtStop->width() + 5, sTxtStop->height() + 30);
  const bool fresh = !m_shrunk;
  if (fresh) {
    m_shrunk = true;
    // Each window the run opens, moves or closes, and each move of the
    // bubble, may uncover or cover what the subtitle explains.
    qApp->installEventFilter(this);
  }
  placeStrip(fresh);
  if (frmMain) frmMain->activateWindow();
}

namespace {

bool InScrollArea(const QWidget* c, const QWidget* window) {
  for (const QWidget* p = c->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

bool HoldsShownControl(const QWidget* c) {
  for (const QObject* o : c->children()) {
    const auto* k = qobject_cast<const QWidget*>(o);
    if (k && !k->isWindow() && k->isVisible()) return true;
  }
  return false;
}

// A control in screen coordinates; a grid or list down to its last row
// (the empty space below its rows holds nothing to read).
QRect ControlRect(const QWidget* c) {
  QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
  const auto* view = qobject_cast<const QAbstractItemView*>(c);
  if (!view || !view->model()) return r;
  const QAbstractItemModel* model = view->model();
  int last = model->rowCount(view->rootIndex()) - 1;
  int bottom = -1;  // in the viewport
  if (const auto* table = qobject_cast<const QTableView*>(view)) {
    while (last >= 0 && (table->isRowHidden(last) || table->rowHeight(last) == 0)) --last;
    if (last >= 0) bottom = table->rowViewportPosition(last) + table->rowHeight(last);
  } else if (last >= 0) {
    const QRect cell = view->visualRect(model->index(last, 0, view->rootIndex()));
    bottom = cell.isValid() ? cell.bottom() + 1 : view->viewport()->height();
  }
  const int below = view->viewport()->mapToGlobal(QPoint(0, qMax(0, bottom))).y();
  if (below <= r.bottom()) r.setBottom(below);
  return r;
}

// The shown controls of a window that hold no shown control themselves, a
// grid or list whole, as much of each as lies inside the window (screen
// coordinates).
void AddControls(const QWidget* window, QList<QRect>& out) {
  const QRect inside = window->geometry();
  for (const QWidget* c : window->findChildren<QWidget*>()) {
    if (c->isWindow() || !c->isVisible() || InScrollArea(c, window)) continue;
    if (!qobject_cast<const QAbstractScrollArea*>(c) && HoldsShownControl(c)) continue;
    const QRect r = ControlRect(c) & inside;
    if (!r.isEmpty()) out << r;
  }
}

qint64 Overlap(const QRect& r, const QList<QRect>& rects) {
  qint64 area = 0;
  for (const QRect& x : rects) {
    const QRect i = r & x;
    if (!i.isEmpty()) area += qint64(i.width()) * i.height();
  }
  return area;
}

bool Meets(const QRect& r, const QList<QRect>& rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const QRect& x) { return r.intersects(x); });
}

}  // namespace

QPoint TfrmDemo::StripPlace(QSize frame, const QRect& screen, QPoint preferred, QPoint current,
                            const StripObstacles& o) {
  const int maxX = qMax(screen.left(), screen.right() + 1 - frame.width());
  const int maxY = qMax(screen.top(), screen.bottom() + 1 - frame.height());
  const auto clampX = [&](int x) { return qBound(screen.left(), x, maxX); };
  const auto clampY = [&](int y) { return qBound(screen.top(), y, maxY); };
  // Whole on the screen, its edges against the screen's or an obstacle's.
  QList<int> xs{screen.left(), maxX, clampX(preferred.x()), clampX(current.x())};
  QList<int> ys{screen.top(), maxY, clampY(preferred.y()), clampY(current.y())};
  const auto addEdges = [&](const QRect& r) {
    xs << clampX(r.left() - frame.width()) << clampX(r.right() + 1);
    ys << clampY(r.top() - frame.height()) << clampY(r.bottom() + 1);
  };
  for (const QList<QRect>* list : {&o.driven, &o.behind})
    for (const QRect& r : *list) addEdges(r);
  if (o.bubble.isValid()) addEdges(o.bubble);

  struct Score {
    bool overBubble = true;
    int tier = 4;  // 0 clear of every window, 1 of the driven ones, 2 of their controls, 3 over some
    qint64 overlap = 0;
    bool moves = true;
    int distance = 0;
    auto key() const { return std::tuple(overBubble, tier, overlap, moves, distance); }
  };
  Score best;
  QPoint bestAt = QPoint(clampX(current.x()), clampY(current.y()));
  const auto tryAll = [&](bool controls) {
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (const int y : ys) {
      for (const int x : xs) {
        const QRect r(QPoint(x, y), frame);
        Score s;
        s.overBubble = o.bubble.isValid() && r.intersects(o.bubble);
        s.moves = QPoint(x, y) != current;
        s.distance = (QPoint(x, y) - preferred).manhattanLength();
        if (!Meets(r, o.driven))
          s.tier = Meets(r, o.behind) ? 1 : 0;
        else if (!controls)
          continue;
        else {
          s.overlap = Overlap(r, o.controls);
          s.tier = s.overlap == 0 ? 2 : 3;
        }
        if (s.key() < best.key()) {
          best = s;
          bestAt = QPoint(x, y);
        }
      }
    }
  };
  tryAll(false);
  if (best.overBubble || best.tier > 1) {
    // Over a driven window: beside its controls.
    for (const QRect& r : o.controls) addEdges(r);
    tryAll(true);
  }
  return bestAt;
}

void TfrmDemo::placeStrip(bool fresh) {
  if (!m_shrunk) return;
  // The frame around the client area (title bar and borders), as the window has it now.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
  const QSize outer = size() + frame;
  QRect screen(QPoint(0, 0), outer);
  if (QScreen* s = frmMain ? frmMain->screen() : this->screen()) screen = s->availableGeometry();
  // Without anything to keep clear of: over the main window's top left corner.
  const QPoint preferred =
      frmMain ? QPoint(frmMain->frameGeometry().left(), frmMain->frameGeometry().top() - outer.height())
              : pos();
  StripObstacles o;
  const QWidget* modal = QApplication::activeModalWidget();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == this || w == m_bubble || !w->isVisible() || w->isMinimized()) continue;
    if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
    // The main window waits behind the modal window the run drives.
    if (modal && w == frmMain) {
      o.behind << w->frameGeometry();
      continue;
    }
    o.driven << w->frameGeometry();
    AddControls(w, o.controls);
  }
  if (m_bubble && m_bubble->isVisible()) o.bubble = m_bubble->frameGeometry();
  const QPoint at = StripPlace(outer, screen, preferred, fresh ? preferred : pos(), o);
  if (at != pos()) move(at);
  // On top of a window just opened also where the desktop does not keep it there.
  if (m_raise) {
    m_raise = false;
    raise();
  }
}

void TfrmDemo::placeStripLater() {
  if (m_placePending) return;
  m_placePending = true;
  QTimer::singleShot(0, this, [this] {
    m_placePending = false;
    placeStrip();
  });
}

bool TfrmDemo::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (m_shrunk && watched != this && watched->isWidgetType()) {
        const bool window = static_cast<QWidget*>(watched)->isWindow();
        if (window && event->type() == QEvent::Show) m_raise = true;
        if (window || event->type() == QEvent::Show || event->type() == QEvent::Hide) placeStripLater();
      }
      break;
    default:
      break;
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmDemo::RestoreWindow() {
  if (m_shrunk) {
    m_shrunk = false;
    qApp->removeEventFilter(this);
  }
  setStaysOnTop(false);
  // The frame back where it was (move places the frame, resize the client area).
  resize(m_savedBounds.size());
  move(m_savedBounds.topLeft());
  activateWindow();
}

void TfrmDemo::setStaysOnTop(bool on) {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // A change of the flags hides the window.
  if (shown) show();
}

void TfrmDemo::sTxtStopClick() {
  m_runner->stop();
  m_bubble->hide();
  if (width() < m_savedBounds.width()) {
    restoreCursors();
    m_runner->settings().endRun();
    RestoreWindow();
  } else {
    TfrmMain::DemoRunning = false;
    close();
  }
}

// ---------------------------------------------------------------------------
// Showing and closing

void TfrmDemo::setDemoRunningFlags(bool on) {
  TfrmPzSr::DemoRunning = on;
  PzJcDemoRunning = on;
  PzQmDemoRunning = on;
  TfrmSelect2::DemoRunning = on;
  TfrmSelectKm2::DemoRunning = on;
  TfrmQtExp2::DemoRunning = on;
}

void TfrmDemo::FormShow() { setDemoRunningFlags(true); }

void TfrmDemo::FormClose() {
  if (m_closed) return;
  m_closed = true;
  if (m_shrunk) {
    m_shrunk = false;
    qApp->removeEventFilter(this);
  }
  m_runner->stop();
  setDemoRunningFlags(false);
  if (frmMain) {
    if (auto* shape = frmMain->findChild<QWidget*>(QStringLiteral("Shape1"))) shape->setToolTip(m_shape1Hint);
  }
  TfrmMain::DemoRunning = false;
  restoreCursors();
  m_bubble->hide();
  if (!m_runner->settings().restore()) ShowIniWriteFailed(IniFileName());
}
