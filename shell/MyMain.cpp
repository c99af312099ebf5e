#include "shell/MyMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "foundation/AppClock.h"
#include "foundation/AppTitle.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/SharedPickers.h"
#include "platform/os/Drives.h"
#include "platform/os/NetState.h"
#include "shell/MyHelp.h"
#include "shell/MyMainLayout.h"
#include "shell/MyMainPictures.h"
#include "shell/MyMainTiles.h"
#include "shell/TileWindows.h"

TfrmMain* frmMain = nullptr;
bool TfrmMain::DemoRunning = false;
std::function<bool(const QString&)> TfrmMain::RemovableDriveProbe;

namespace {

// Design size of the client area; FitFormToScreen scales from here.
constexpr int kDesignWidth = 980;
constexpr int kDesignHeight = 700;
constexpr int kHeaderHeight = 78;
constexpr int kTimerInterval = 500;

const QColor kFormColour(18, 50, 82);
const QColor kFrameColour(95, 158, 160);
const QColor kPaneColour(47, 79, 79);
const QColor kGroupColour(Qt::white);
const QColor kGroupHover(0, 255, 255);
const QColor kCaptionHover(0, 80, 255);
const QColor kCaptionColour(Qt::black);  // the window-text colour of the work area
const QColor kLinkColour(72, 209, 204);
const QColor kDemoColour(0, 250, 154);
const QColor kLinkHoverRed(250, 0, 0);
const QColor kLinkHoverIndigo(75, 0, 130);
const QColor kHeaderYellow(255, 255, 0);
const QColor kHeaderBlue(0, 0, 255);

QFont face(const char* family, int points, bool bold = false) {
  QFont f(QString::fromUtf8(family));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QFrame* frame(QWidget* parent, const QString& name, const QColor& fill, const QColor& border) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, fill);
  p.setColor(QPalette::WindowText, border);
  f->setPalette(p);
  if (border.isValid()) {
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Plain);
    f->setLineWidth(1);
  }
  return f;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  frmMain = this;
  setObjectName(QStringLiteral("frmMain"));
  buildControls();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  if (frmMain == this) frmMain = nullptr;
}

// ---------------------------------------------------------------------------
// Controls

void TfrmMain::buildControls() {
  resize(kDesignWidth, kDesignHeight);
  setFont(face("宋体", 9));
  m_client = new QWidget(this);
  m_client->setObjectName(QStringLiteral("frmMainClient"));
  m_client->setAutoFillBackground(true);
  QPalette pal = m_client->palette();
  pal.setColor(QPalette::Window, kFormColour);
  m_client->setPalette(pal);
  setCentralWidget(m_client);
  m_client->installEventFilter(this);

  m_imgHeader = label(m_client, "ImgHeader");
  m_imgHeader->setScaledContents(true);
  m_imgHeader->setGeometry(0, 0, kDesignWidth, kHeaderHeight);
  const QImage header = HeaderPicture({kDesignWidth, kHeaderHeight});
  m_imgHeader->setPixmap(QPixmap::fromImage(header));
  m_headerColours = PictureColourRange(header);

  m_header1Back = label(m_client, "lblHeader1_back", QStringLiteral("澄川财务"));
  m_header1 = label(m_client, "lblHeader1", QStringLiteral("澄川财务"));
  for (QLabel* l : {m_header1Back, m_header1}) l->setFont(face("黑体", 24, true));
  m_header1->move(22, 6);
  m_header2 = label(m_client, "lblHeader2", QStringLiteral("代理记账、中小单位的首选软件"));
  m_header2->setFont(face("宋体", 10, true));
  m_header2->move(26, 52);
  m_header4 = label(m_client, "lblHeader4");
  m_header4->setFont(face("宋体", 11));
  // Tall enough for the bold steps of the running text in a CJK face.
  m_header4->setGeometry(280, 28, 430, 26);
  m_header3 = label(m_client, "lblHeader3");
  m_header3->setFont(face("宋体", 9));
  m_header3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_header3->move(0, 10);
  m_header1->installEventFilter(this);
  for (QLabel* l : {m_header3, m_header4}) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }

  m_bevel1 = new QFrame(m_client);
  m_bevel1->setObjectName(QStringLiteral("Bevel1"));
  m_bevel1->setFrameShape(QFrame::HLine);
  m_bevel1->setFrameShadow(QFrame::Sunken);
  m_bevel1->setGeometry(0, kHeaderHeight + 2, kDesignWidth, 2);

  const QColor shadow(6, 24, 42);
  m_shape1Back = frame(m_client, QStringLiteral("Shape1Back"), shadow, QColor());
  m_shape1 = frame(m_client, QStringLiteral("Shape1"), Qt::white, kFrameColour);
  m_shape1->setGeometry(190, 100, 540, 480);
  m_shape1Back->setGeometry(m_shape1->geometry().translated(5, 5));
  m_shape1->setMouseTracking(true);
  m_shape1->installEventFilter(this);
  m_shape2Back = frame(m_client, QStringLiteral("Shape2Back"), shadow, QColor());
  m_shape2 = frame(m_client, QStringLiteral("Shape2"), QColor(250, 252, 252), kFrameColour);
  m_shape2->setGeometry(750, 100, 210, 480);
  m_shape2Back->setGeometry(m_shape2->geometry().translated(5, 5));

  m_memo = new QPlainTextEdit(m_client);
  m_memo->setObjectName(QStringLiteral("Memo1"));
  m_memo->setReadOnly(true);
  m_memo->setFrameShape(QFrame::NoFrame);
  m_memo->setGeometry(m_shape2->geometry().adjusted(5, 5, -5, -5));
  m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette mp = m_memo->palette();
  mp.setColor(QPalette::Base, QColor(250, 252, 252));
  mp.setColor(QPalette::Text, kPaneColour);
  m_memo->setPalette(mp);

  static const char* const groupNames[MainGroupCount] = {"LabelA", "LabelB", "LabelC",
                                                         "LabelD", "LabelE", "LabelF"};
  for (int g = 0; g < MainGroupCount; ++g) {
    QLabel* l = label(m_client, groupNames[g], MainGroups().at(g).label);
    l->setFont(face("黑体", 15, true));
    l->setGeometry(24, 112 + g * 74, 150, 36);
    l->installEventFilter(this);
    m_groupLabels[g] = l;
  }

  for (int i = 0; i < MainTileControls; ++i) {
    QLabel* img = label(m_client, QStringLiteral("Image%1").arg(i + 1).toLatin1().constData());
    img->setScaledContents(true);
    img->setMouseTracking(true);
    img->setCursor(Qt::PointingHandCursor);
    img->installEventFilter(this);
    QLabel* cap = label(m_client, QStringLiteral("Label%1").arg(i + 1).toLatin1().constData());
    cap->setWordWrap(true);
    cap->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cap->setCursor(Qt::PointingHandCursor);
    cap->installEventFilter(this);
    m_images[i] = img;
    m_captions[i] = cap;
  }
  for (int i = 0; i < MainArrowControls; ++i) {
    QLabel* a = label(m_client, QStringLiteral("ImgArrow%1").arg(i + 1).toLatin1().constData());
    a->setScaledContents(true);
    a->resize(ArrowPictureSize);
    m_arrows[i] = a;
  }
  for (int i : {0, 1, 3}) m_arrows[i]->setPixmap(QPixmap::fromImage(ArrowRightPicture()));
  m_imageList1 = GroupTilePictures();
  m_imageList2 = ThirdArrowPictures();

  m_imgMain = label(m_client, "ImgMain");
  m_imgMain->setScaledContents(true);

  struct LinkSpec {
    QLabel** target;
    const char* name;
    const char* bevel;
    const char* text;
    int left;
  };
  const LinkSpec links[] = {
      {&m_lblOnlineHelp, "lblOnlineHelp", "bvlOnlineHelp", "操作手册", 30},
      {&m_lblOnlineMessage, "lblOnlineMessage", "bvlOnlineMessage", "U盘使用", 130},
      {&m_lblOnlinePurchase, "lblOnlinePurchase", "bvlOnlinePurchase", "网上留言", 230},
      {&m_lblDemo, "lblDemo", "bvlDemo", "看演示、学操作", 330},
      {&m_lblDataRootDir, "lblDataRootDir", "bvlDataRootDir", "", 30},
  };
  for (const LinkSpec& s : links) {
    auto* bevel = new QFrame(m_client);
    bevel->setObjectName(QString::fromLatin1(s.bevel));
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setLineWidth(1);
    QLabel* l = label(m_client, s.name, QString::fromUtf8(s.text));
    l->setFont(face("宋体", 10));
    l->installEventFilter(this);
    if (s.target != &m_lblDataRootDir) {
      l->setCursor(Qt::PointingHandCursor);
      l->adjustSize();
      l->move(s.left, 606);
    } else {
      l->setGeometry(s.left, 646, 920, 20);
    }
    bevel->setGeometry(l->geometry().translated(0, -3));
    bevel->hide();
    *s.target = l;
    m_links.append(l);
    m_linkBevels.append(bevel);
  }

  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  connect(m_timer, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
}

void TfrmMain::setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

void TfrmMain::setPane(const QStringList& lines, bool scrollBars) {
  m_memo->setPlainText(lines.join(QLatin1Char('\n')));
  m_memo->setVerticalScrollBarPolicy(scrollBars && lines.size() >= PaneScrollLines ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
}

// ---------------------------------------------------------------------------
// Creation, showing, resizing

void TfrmMain::FormCreate() {
  setWindowTitle(ApplicationTitle());
  m_iniFile = IniFileName();
  m_settings = ReadMainIniSettings(m_iniFile);

  if (!m_settings.image.isEmpty() && QFileInfo::exists(m_settings.image)) loadBackground(m_settings.image);

  if (m_settings.rebrand) {
    setWindowTitle(m_settings.caption);
    m_header1->setText(m_settings.title1);
    m_header1Back->setText(m_settings.title1);
    m_header2->setText(m_settings.title2);
    for (QWidget* w : {static_cast<QWidget*>(m_header3), static_cast<QWidget*>(m_header4),
                       static_cast<QWidget*>(m_lblOnlineHelp), static_cast<QWidget*>(m_lblOnlineMessage),
                       static_cast<QWidget*>(m_lblOnlinePurchase)})
      w->hide();
  }

  m_header3->setText(m_settings.header3);

  setTextColour(m_header1, kHeaderYellow);
  setTextColour(m_header1Back, kHeaderBlue);
  m_header1->adjustSize();
  m_header1Back->setGeometry(m_header1->geometry().translated(2, 2));
  m_header1->raise();
  for (QLabel* l : {m_header2, m_header3, m_header4}) setTextColour(l, kFrameColour);
  m_header2->adjustSize();
  m_header3->adjustSize();
  for (QLabel* l : m_links) setTextColour(l, l == m_lblDemo ? kDemoColour : kLinkColour);
  for (QLabel* l : m_groupLabels) setTextColour(l, kGroupColour);

  if (const QScreen* s = screen(); s && s->size().width() <= 800)
    setWindowState(windowState() | Qt::WindowMaximized);

  if (!m_customBackground) {
    const QImage picture = BuiltInMainPicture();
    if (!picture.isNull()) m_imgMain->setPixmap(QPixmap::fromImage(picture));
    m_imgMain->setGeometry(BuiltInPictureRect(m_shape1->geometry()));
    m_imgMain->raise();
  }

  for (int i = 0; i < MainTileControls; ++i) {
    m_images[i]->resize(50, 50);
    m_captions[i]->resize(73, 45);
    m_images[i]->hide();
    m_captions[i]->hide();
  }
  for (QLabel* a : m_arrows) a->hide();

  setPane(WorkflowDescription());
  m_memo->hide();

  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
      startTimerUnlessBlocked();
    else
      m_timer->stop();
  });
  m_timer->setInterval(kTimerInterval);
  m_timer->start();

  FitFormToScreen(this);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  m_lblDataRootDir->setText(StatusLine(OperatorName, DataRoot));
  FitLabelToText(m_lblDataRootDir);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmMain::FormResize() {
  for (int i : {11, 12, 13}) {
    m_images[i]->hide();
    m_captions[i]->hide();
  }
  // The client area is the whole window: it has no menu, tool or status bar.
  const int width = this->width();
  m_imgHeader->resize(width, m_imgHeader->height());
  m_bevel1->resize(width, m_bevel1->height());
  m_header3->move(m_imgHeader->x() + m_imgHeader->width() - 10 - m_header3->width(), m_header3->y());
  if (m_customBackground) placeBackground();
}

// ---------------------------------------------------------------------------
// Background picture

bool TfrmMain::loadBackground(const QString& fileName) {
  const QImage picture = LoadPictureFile(fileName);
  if (picture.isNull()) return false;
  m_imgMain->setPixmap(QPixmap::fromImage(picture));
  m_customBackground = true;
  placeBackground();
  m_imgMain->raise();
  m_memo->hide();
  for (QLabel* l : m_groupLabels) l->raise();
  return true;
}

void TfrmMain::placeBackground() { m_imgMain->setGeometry(BackgroundRect(size(), m_bevel1->y())); }

void TfrmMain::FormDblClick() {
  const QString file = ChooseOpenFile(QString(), QString(),
                                      QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png);;所有文件 (*)"));
  if (file.isEmpty()) return;
  IniNote(m_iniFile, QStringLiteral("AppChange"), QStringLiteral("image"), file);
  if (!loadBackground(file)) return;
  m_imgMain->show();
  update();
}

void TfrmMain::FormClick() { m_memo->hide(); }

// ---------------------------------------------------------------------------
// Groups and tiles

void TfrmMain::GroupLabelMouseEnter(int group) {
  const MainGroup* g = FindMainGroup(group);
  if (!g) return;
  m_memo->show();
  for (int i = 0; i < MainGroupCount; ++i)
    setTextColour(m_groupLabels[i], i + 1 == group ? kGroupHover : kGroupColour);
  m_imgMain->hide();
  m_currentGroup = group;

  LayoutTiles(int(g->tiles.size()), g->columns);

  for (int i = 0; i < g->tiles.size(); ++i) {
    QLabel* cap = m_captions[i];
    const QFontMetrics metrics(cap->font());
    cap->setText(BalancedCaption(g->tiles.at(i).caption, cap->contentsRect().width() - 2 * cap->margin(),
                                 [&metrics](const QString& t) { return metrics.horizontalAdvance(t); }));
    FitLabelToText(cap);
    m_images[i]->setPixmap(QPixmap::fromImage(m_imageList1.value(group - 1)));
  }

  if (group == 2 || group == 3) {
    m_arrows[2]->setPixmap(QPixmap::fromImage(m_imageList2.value(group - 2)));
    QList<QRect> images;
    for (int i = 0; i < 3; ++i) images.append(m_images[i]->geometry());
    const QList<QPoint> at = ArrowPositions(group, images);
    // In group 2 the second arrow leads from the end of the first row to the
    // first tile of the second row, so it points at that tile.
    const QSize designed = m_arrows[0]->size();
    if (group == 2) {
      const QSize box(designed.width(), designed.width());
      m_arrows[1]->resize(box);
      m_arrows[1]->setPixmap(QPixmap::fromImage(
          ArrowPictureTowards(box, QRectF(images[2]).center() - QRectF(at.at(1), box).center())));
    } else {
      m_arrows[1]->resize(designed);
      m_arrows[1]->setPixmap(QPixmap::fromImage(ArrowRightPicture()));
    }
    for (int i = 0; i < 3; ++i) {
      m_arrows[i]->move(at.at(i));
      m_arrows[i]->show();
      m_arrows[i]->raise();
    }
  }

  setPane(g->description, false);
}

void TfrmMain::LayoutTiles(int count, int columns) {
  for (int i = 0; i < MainTileSlots; ++i) {
    m_images[i]->hide();
    m_captions[i]->hide();
  }
  for (QLabel* a : m_arrows) a->hide();
  const int arrowWidth = m_currentGroup == 2 ? m_arrows[0]->width() : 0;
  // A caption grows to hold a long text; Label13, which never holds one,
  // keeps the fitted size every caption starts from.
  const QList<TileRects> rects = ::LayoutTiles(count, columns, m_shape1->geometry(), m_images[0]->size(),
                                               m_captions[MainTileSlots]->size(), arrowWidth);
  for (int i = 0; i < rects.size() && i < MainTileSlots; ++i) {
    m_images[i]->setGeometry(rects.at(i).image);
    m_captions[i]->setGeometry(rects.at(i).caption);
  }
  for (int i = 0; i < MainTileSlots; ++i) {
    m_images[i]->clear();
    setTextColour(m_captions[i], kCaptionColour);
  }
  m_arrows[2]->clear();
  for (int i = 0; i < count && i < MainTileSlots; ++i) {
    m_images[i]->show();
    m_images[i]->raise();
    m_captions[i]->show();
    m_captions[i]->raise();
  }
}

void TfrmMain::ImageClick(int tile) {
  m_timer->stop();
  const MainTile* t = FindMainTile(m_currentGroup, tile);
  if (t) {
    if (!HasRight(t->groupRight, t->itemRight)) {
      m_timer->start();
      return;
    }
    const TileWindow* entry = FindTileWindow(t->window);
    if (!entry) {
      ShowMessage(WindowNotReadyMessage(t->caption));
    } else {
      QPointer<QDialog> window = entry->create();
      if (window) {
        if (t->caption == QStringLiteral("总账")) {
          if (auto* title = window->findChild<QLabel*>(QStringLiteral("lblTitle")))
            title->setText(QStringLiteral("总分类账"));
        }
        if (entry->prepare) entry->prepare(window);
        if (t->needsAccountSet && entry->hasAccountSet && !entry->hasAccountSet(window)) {
          delete window.data();
          m_timer->start();
          return;
        }
        m_tileWindowOpen = true;
        window->exec();
        m_tileWindowOpen = false;
        delete window.data();
      }
    }
  }
  FreeSharedPickers();
  m_timer->start();
}

void TfrmMain::LabelClick(int tile) {
  if (tile >= 1 && tile <= MainTileSlots) ImageClick(tile);
}

void TfrmMain::LabelMouseEnter(int tile) {
  if (tile < 1 || tile > MainTileSlots) return;
  setTextColour(m_captions[tile - 1], kCaptionHover);
  const MainTile* t = FindMainTile(m_currentGroup, tile);
  setPane(t ? t->description : QStringList());
}

void TfrmMain::ImageMouseMove(int tile) {
  if (tile >= 1 && tile <= MainTileSlots) setTextColour(m_captions[tile - 1], kCaptionHover);
}

void TfrmMain::Shape1MouseMove() {
  for (QLabel* c : m_captions) setTextColour(c, kCaptionColour);
}

// ---------------------------------------------------------------------------
// Header timer and activation

void TfrmMain::Timer1Timer() {
  if (m_marqueeStep > MarqueeSteps) m_marqueeStep = 1;
  if (m_marqueeStep == 1) {
    setTextColour(m_header4, ReadableRandomColour(*QRandomGenerator::global(), m_headerColours));
  }
  if (m_marqueeStep == 25 || m_marqueeStep == 26) {
    QFont f = m_header4->font();
    f.setBold(m_marqueeStep == 25);
    m_header4->setFont(f);
  }
  m_header4->setText(MarqueeShown(m_settings.marqueeText, m_marqueeStep));
  ++m_marqueeStep;
}

void TfrmMain::startTimerUnlessBlocked() {
  // A tile's window or the demonstration keeps the running text still.
  if (DemoRunning || m_tileWindowOpen) return;
  m_timer->start();
}

void TfrmMain::FormActivate() { startTimerUnlessBlocked(); }

void TfrmMain::FormDeactivate() { m_timer->stop(); }

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow())
      FormActivate();
    else
      FormDeactivate();
  }
}

bool TfrmMain::IsInternetConnected(bool showMessage) {
  if (netstate::connected()) return true;
  if (showMessage) ShowMessage(NoInternetMessage());
  return false;
}

// ---------------------------------------------------------------------------
// Header labels and links

void TfrmMain::openMakerSite() {
  if (IniValueExists(m_iniFile, QStringLiteral("Agent"), QStringLiteral("a1"))) return;
  // The site is the installation's own page: no network is needed.
  OpenHelpPage(MakerSiteUrl().toLocalFile());
}

void TfrmMain::linkEnter(QLabel* link) {
  const qsizetype i = m_links.indexOf(link);
  if (i >= 0) {
    // The label may have grown to hold its text since the bevel was placed.
    m_linkBevels.at(i)->setGeometry(link->geometry().translated(0, -3));
    m_linkBevels.at(i)->show();
  }
  link->raise();
  const bool red = link == m_lblOnlineHelp || link == m_lblDemo || link == m_lblDataRootDir;
  setTextColour(link, red ? kLinkHoverRed : kLinkHoverIndigo);
  if (link == m_lblOnlineHelp) setPane(ManualLinkDescription());
  if (link == m_lblOnlineMessage) setPane(PortableLinkDescription());
  if (link == m_lblOnlinePurchase) setPane(FeedbackLinkDescription());
  if (link == m_lblDemo) setPane(DemoLinkDescription());
}

void TfrmMain::linkLeave(QLabel* link) {
  const qsizetype i = m_links.indexOf(link);
  if (i >= 0) m_linkBevels.at(i)->hide();
  setTextColour(link, link == m_lblDemo ? kDemoColour : kLinkColour);
}

void TfrmMain::linkClick(QLabel* link) {
  if (link == m_lblOnlineHelp) {
    const QString manual = ManualPagePath();
    if (QFileInfo::exists(manual))
      OpenHelpPage(manual);
    else
      ShowMessage(ManualMissingMessage(manual));
  } else if (link == m_lblOnlineMessage) {
    ShowMessage(PortableUseMessage());
  } else if (link == m_lblOnlinePurchase) {
    ShowMessage(FeedbackMessage());
  } else if (link == m_lblDemo) {
    startDemo();
  }
}

void TfrmMain::startDemo() {
  const DemoWindowFactory& factory = DemoWindow();
  if (!factory) {
    ShowMessage(WindowNotReadyMessage(m_lblDemo->text()));
    return;
  }
  const QPoint home(x() + m_groupLabels[0]->x(), y() + m_shape1->y());
  QWidget* demo = factory(home);
  if (!demo) return;
  m_demo = demo;
  demo->installEventFilter(this);
  connect(demo, &QObject::destroyed, this, [] { DemoRunning = false; });
  DemoRunning = true;
  demo->show();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const auto released = [event](QWidget* w) {
    auto* me = static_cast<QMouseEvent*>(event);
    return me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint());
  };

  if (watched == m_demo && type == QEvent::Close) {
    DemoRunning = false;
    return false;
  }
  if (watched == m_client) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
      auto* me = static_cast<QMouseEvent*>(event);
      // Only the bare background counts, not a control that let the click through.
      if (m_client->childAt(me->position().toPoint())) return false;
      if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) FormClick();
      if (type == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) FormDblClick();
      return type != QEvent::MouseButtonRelease;
    }
    return false;
  }
  if (watched == m_shape1) {
    if (type == QEvent::MouseMove) Shape1MouseMove();
    return false;
  }
  for (int g = 0; g < MainGroupCount; ++g) {
    if (watched == m_groupLabels[g]) {
      if (type == QEvent::Enter) GroupLabelMouseEnter(g + 1);
      return false;
    }
  }
  for (int i = 0; i < MainTileControls; ++i) {
    if (watched == m_images[i]) {
      if (type == QEvent::MouseMove) ImageMouseMove(i + 1);
      if (type == QEvent::MouseButtonPress) return true;
      if (type == QEvent::MouseButtonRelease && released(m_images[i]) && i < MainTileSlots) ImageClick(i + 1);
      return type == QEvent::MouseButtonRelease;
    }
    if (watched == m_captions[i]) {
      if (type == QEvent::Enter) LabelMouseEnter(i + 1);
      if (type == QEvent::MouseButtonPress) return true;
      if (type == QEvent::MouseButtonRelease && released(m_captions[i])) LabelClick(i + 1);
      return type == QEvent::MouseButtonRelease;
    }
  }
  if (watched == m_header1) {
    if (type == QEvent::Enter) setPane(ProgramDescription());
    return false;
  }
  if (watched == m_header3 || watched == m_header4) {
    auto* l = static_cast<QLabel*>(watched);
    if (type == QEvent::Enter) {
      if (l == m_header3) {
        setTextColour(l, kHeaderYellow);
        setPane(MakerSiteDescription());
      } else {
        setTextColour(l, QColor(255, 0, 0));
        m_timer->stop();
      }
    } else if (type == QEvent::Leave) {
      if (l == m_header3)
        setTextColour(l, kFrameColour);
      else
        startTimerUnlessBlocked();
    } else if (type == QEvent::MouseButtonPress) {
      return true;
    } else if (type == QEvent::MouseButtonRelease && released(l)) {
      openMakerSite();
      return true;
    }
    return false;
  }
  for (QLabel* link : m_links) {
    if (watched == link) {
      if (type == QEvent::Enter) linkEnter(link);
      if (type == QEvent::Leave) linkLeave(link);
      if (type == QEvent::MouseButtonPress) return true;
      if (type == QEvent::MouseButtonRelease && released(link)) {
        linkClick(link);
        return true;
      }
      return false;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Closing

void TfrmMain::closeEvent(QCloseEvent* event) {
  const bool removable = RemovableDriveProbe ? RemovableDriveProbe(DataRoot)
                                             : drives::driveType(DataRoot) == drives::DriveType::Removable;
  m_timer->stop();
  hide();
  const QString reminder = ClosingReminder(removable, Today());
  if (!reminder.isEmpty()) ShowMessage(reminder);
  if (m_demo) m_demo->close();
  event->accept();
}
