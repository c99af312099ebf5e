#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "foundation/AppClock.h"
#include "foundation/AppTitle.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/SharedPickers.h"
#include "platform/os/JpegImage.h"
#include "shell/MyMain.h"
#include "shell/MyMainFrame.h"
#include "shell/MyMainLayout.h"
#include "shell/MyMainTiles.h"
#include "shell/TileWindows.h"
#include "tests/support/InstallFixture.h"
#include "tests/support/ScriptedResponder.h"

namespace {

QColor textColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

void hover(QWidget* w) {
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(w, &e);
}

// The lines a word-wrapped label draws its text in.
QStringList drawnLines(const QLabel* l) {
  QString text = l->text();
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, l->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(l->contentsRect().width() - 2 * l->margin());
    lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
  }
  layout.endLayout();
  return lines;
}

// Where an arrow picture points: along its length, towards the end whose
// pixels spread widest across it (the head).
QPointF pointing(const QImage& picture) {
  QList<QPointF> px;
  QPointF mean;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) > 128) {
        px << QPointF(x, y);
        mean += QPointF(x, y);
      }
  if (px.isEmpty()) return {};
  mean /= px.size();
  double sxx = 0, syy = 0, sxy = 0;
  for (const QPointF& p : px) {
    const QPointF d = p - mean;
    sxx += d.x() * d.x();
    syy += d.y() * d.y();
    sxy += d.x() * d.y();
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const QPointF along(std::cos(angle), std::sin(angle));
  double widthAhead = 0, widthBehind = 0;
  for (const QPointF& p : px) {
    const QPointF d = p - mean;
    const double t = d.x() * along.x() + d.y() * along.y();
    const double across = std::abs(-d.x() * along.y() + d.y() * along.x());
    (t > 0 ? widthAhead : widthBehind) = std::max(t > 0 ? widthAhead : widthBehind, across);
  }
  return widthAhead >= widthBehind ? along : -along;
}

// Whether the line from the middle of an arrow along its pointing meets the
// tile's picture ahead of it.
bool pointsAt(const QLabel* arrow, const QLabel* tile) {
  const QPointF dir = pointing(arrow->pixmap().toImage().scaled(arrow->size()));
  const QPointF from = QRectF(arrow->geometry()).center();
  const QPointF to = QRectF(tile->geometry()).center() - from;
  const double ahead = to.x() * dir.x() + to.y() * dir.y();
  const double off = std::abs(-to.x() * dir.y() + to.y() * dir.x());
  return ahead > 0 && off < tile->height() / 2.0;
}

void leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(w, &e);
}

QString rightsWithZeroAt(int position) {
  QString r(RightsCatalogueSize, QLatin1Char('1'));
  r[position - 1] = QLatin1Char('0');
  return r;
}

bool writeJpeg(const QString& path) {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(QColor(10, 120, 200));
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(jpeg::encode(img)) > 0;
}

// Receives what the program opens with the desktop's default handler.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// The main window: groups, tiles, dispatch, header, links and closing.
class TstMainWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallFixture> m_fx;

  // settings: "section/key=value" lines written into the installation's cw.ini.
  void setUpInstallation(const QStringList& settings = {}) {
    m_fx.reset();  // its end resets the program folder
    m_fx = std::make_unique<InstallFixture>();
    QVERIFY(m_fx->isValid());
    for (const QString& s : settings) {
      const qsizetype slash = s.indexOf('/');
      const qsizetype eq = s.indexOf('=');
      QVERIFY(IniWriteString(m_fx->path(QStringLiteral("cw.ini")), s.left(slash),
                             s.mid(slash + 1, eq - slash - 1), s.mid(eq + 1)));
    }
    InitExeDir();
    LoadDataRoot();
    InitDataSubDirs();
  }

  template <typename T = QLabel>
  static T* child(TfrmMain& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c) qWarning("no control %s", qPrintable(name));
    return c;
  }

  // A function window that runs check while it is shown modally, then closes.
  static TileWindow modalWindow(std::function<void(QDialog*)> check, int* created = nullptr) {
    TileWindow t;
    t.create = [check, created] {
      if (created) ++*created;
      auto* d = new QDialog;
      d->setObjectName(QStringLiteral("functionWindow"));
      QTimer::singleShot(0, d, [d, check] {
        check(d);
        d->accept();
      });
      return d;
    };
    return t;
  }

 private Q_SLOTS:
  void initTestCase() {
    InitRightsCatalogue();
    SetApplicationTitle(DefaultApplicationTitle());
  }

  void init() {
    setUpInstallation();
    OperatorName = QStringLiteral("张会计");
    OperatorRights.clear();
    ClearTileWindows();
    TfrmMain::DemoRunning = false;
    TfrmMain::RemovableDriveProbe = [](const QString&) { return false; };
  }

  void cleanup() {
    FreeSharedPickers();
    TfrmMain::RemovableDriveProbe = nullptr;
    m_fx.reset();
  }

  void createdState() {
    TfrmMain w;
    QCOMPARE(frmMain, &w);
    QCOMPARE(w.CurrentGroup(), 0);
    for (int i = 1; i <= 14; ++i) {
      QVERIFY(child(w, QStringLiteral("Image%1").arg(i))->isHidden());
      QCOMPARE(child(w, QStringLiteral("Image%1").arg(i))->size(), QSize(50, 50));
      QVERIFY(child(w, QStringLiteral("Label%1").arg(i))->isHidden());
      QCOMPARE(child(w, QStringLiteral("Label%1").arg(i))->size(), QSize(73, 45));
    }
    for (int i = 1; i <= 4; ++i) QVERIFY(child(w, QStringLiteral("ImgArrow%1").arg(i))->isHidden());
    QVERIFY(child<QPlainTextEdit>(w, QStringLiteral("Memo1"))->isHidden());
    auto* timer = child<QTimer>(w, QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    const QStringList captions{" 账 套 管 理", " 基 础 设 置", "日 常 业 务",
                               "输出：基本",   "输出：增强",   "其他功能"};
    for (int g = 0; g < 6; ++g) {
      QLabel* l = child(w, QStringLiteral("Label") + QChar('A' + g));
      QCOMPARE(l->text(), captions.at(g));
      QCOMPARE(textColour(l), QColor(Qt::white));
    }
    QCOMPARE(child(w, "lblHeader1")->text(), QStringLiteral("澄川财务"));
    QCOMPARE(textColour(child(w, "lblHeader1")), QColor(255, 255, 0));
    QCOMPARE(child(w, "lblHeader1_back")->geometry(), child(w, "lblHeader1")->geometry().translated(2, 2));
    QCOMPARE(textColour(child(w, "lblDemo")), QColor(0, 250, 154));
    QCOMPARE(textColour(child(w, "lblOnlineHelp")), QColor(72, 209, 204));
    for (const char* b :
         {"bvlOnlineHelp", "bvlOnlineMessage", "bvlOnlinePurchase", "bvlDemo", "bvlDataRootDir"})
      QVERIFY(child<QFrame>(w, QString::fromLatin1(b))->isHidden());
    QCOMPARE(child(w, "ImgMain")->geometry(), BuiltInPictureRect(child<QFrame>(w, "Shape1")->geometry()));
    QVERIFY(!child(w, "ImgMain")->pixmap().isNull());
    QCOMPARE(child<QFrame>(w, "Shape1Back")->geometry(),
             child<QFrame>(w, "Shape1")->geometry().translated(5, 5));
    QCOMPARE(w.windowTitle(), QStringLiteral("澄川财务系统 V3.96.4"));
    // A screen at most 800 pixels wide maximises the window.
    QCOMPARE(w.windowState().testFlag(Qt::WindowMaximized), w.screen()->size().width() <= 800);
  }

  void hoverSwitchesGroups_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QPoint>("firstImage");
    QTest::addColumn<QPoint>("lastImage");
    QTest::addColumn<int>("arrows");
    QTest::newRow("账套管理") << 1
                              << QStringList{"创建新账套", "复制与接收账套", "删除或暂停账套",
                                             "修改账套启用年月", "修改账套信息"}
                              << QPoint(252, 210) << QPoint(412, 335) << 0;
    QTest::newRow("基础设置") << 2
                              << QStringList{"会计科目与辅助科目设置", "初始余额录入",
                                             "期末自动生成凭证的设置", "报表设计"}
                              << QPoint(257, 210) << QPoint(462, 335) << 3;
    QTest::newRow("日常业务") << 3 << QStringList{"凭证输入", "凭证检查", "期末处理"} << QPoint(252, 290)
                              << QPoint(572, 290) << 3;
    QTest::newRow("输出：基本") << 4
                                << QStringList{"凭证一览表",       "凭证相关信息", "科目汇总表",
                                               "科目借贷余一览表", "总账",         "明细账(三栏、数量等)",
                                               "明细账(多栏)",     "日记账",       "固定资产盘存表",
                                               "固定资产明细账",   "会计报表",     "导出全套凭证账簿报表"}
                                << QPoint(225, 170) << QPoint(624, 432) << 0;
    QTest::newRow("输出：增强") << 5 << QStringList{"科目12个月数据表", "科目借贷余交叉表", "万能汇总统计",
                                                    "动态丁字账",       "库存表、进销存表", "一次查多年账",
                                                    "快捷会计报表",     "账龄分析"}
                                << QPoint(252, 170) << QPoint(412, 432) << 0;
    QTest::newRow("其他功能") << 6 << QStringList{"账套状态",       "运行参数设置", "数据备份与恢复",
                                                  "实用财务小助手", "环境检测",     "数据清理"}
                              << QPoint(252, 210) << QPoint(572, 335) << 0;
  }
  void hoverSwitchesGroups() {
    QFETCH(int, group);
    QFETCH(QStringList, captions);
    QFETCH(QPoint, firstImage);
    QFETCH(QPoint, lastImage);
    QFETCH(int, arrows);
    TfrmMain w;
    // Another group first, so that the switch has something to undo.
    hover(child(w, group == 4 ? "LabelA" : "LabelD"));
    hover(child(w, QStringLiteral("Label") + QChar('A' + group - 1)));
    QCOMPARE(w.CurrentGroup(), group);
    for (int i = 1; i <= 12; ++i) {
      QLabel* img = child(w, QStringLiteral("Image%1").arg(i));
      QLabel* cap = child(w, QStringLiteral("Label%1").arg(i));
      QCOMPARE(!img->isHidden(), i <= captions.size());
      QCOMPARE(!cap->isHidden(), i <= captions.size());
      if (i <= captions.size()) {
        QCOMPARE(cap->text().remove(QLatin1Char('\n')), captions.at(i - 1));
        // A caption that wraps never leaves one character alone on a line.
        const QStringList lines = drawnLines(cap);
        for (const QString& line : lines)
          QVERIFY2(lines.size() == 1 || line.size() > 1, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(textColour(cap), QColor(Qt::black));
        QVERIFY(!img->pixmap().isNull());
        QCOMPARE(cap->geometry().topLeft(), img->geometry().topLeft() + QPoint(-10, 50));
      }
    }
    QCOMPARE(child(w, "Image1")->geometry().topLeft(), firstImage);
    QCOMPARE(child(w, QStringLiteral("Image%1").arg(captions.size()))->geometry().topLeft(), lastImage);
    for (int i = 1; i <= 4; ++i)
      QCOMPARE(!child(w, QStringLiteral("ImgArrow%1").arg(i))->isHidden(), i <= arrows);
    for (int g = 1; g <= 6; ++g)
      QCOMPARE(textColour(child(w, QStringLiteral("Label") + QChar('A' + g - 1))),
               g == group ? QColor(0, 255, 255) : QColor(Qt::white));
    QVERIFY(child(w, "ImgMain")->isHidden());
    auto* memo = child<QPlainTextEdit>(w, "Memo1");
    QVERIFY(!memo->isHidden());
    QCOMPARE(memo->toPlainText(), FindMainGroup(group)->description.join('\n'));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }

  // Each arrow points at the tile that comes next in the work; in 基础设置
  // the second one leads down to the first tile of the second row.
  void arrowsPointAtTheirTiles_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("tiles");  // the tile each of ImgArrow1..3 points at
    QTest::newRow("基础设置") << 2 << QList<int>{2, 3, 4};
    QTest::newRow("日常业务") << 3 << QList<int>{2, 3, 2};
  }
  void arrowsPointAtTheirTiles() {
    QFETCH(int, group);
    QFETCH(QList<int>, tiles);
    TfrmMain w;
    // The other group first: its pictures must not stay behind.
    hover(child(w, group == 2 ? "LabelC" : "LabelB"));
    hover(child(w, QStringLiteral("Label") + QChar('A' + group - 1)));
    for (int i = 0; i < 3; ++i) {
      QLabel* arrow = child(w, QStringLiteral("ImgArrow%1").arg(i + 1));
      QVERIFY(!arrow->isHidden());
      QVERIFY2(pointsAt(arrow, child(w, QStringLiteral("Image%1").arg(tiles.at(i)))),
               qPrintable(QStringLiteral("ImgArrow%1").arg(i + 1)));
    }
  }

  void tileDescriptionAndHighlight() {
    TfrmMain w;
    hover(child(w, "LabelD"));
    hover(child(w, "Label9"));
    QCOMPARE(textColour(child(w, "Label9")), QColor(0, 80, 255));
    QVERIFY(child<QPlainTextEdit>(w, "Memo1")
                ->toPlainText()
                .startsWith(QStringLiteral("●在这里可以查询固定资产盘存表，其前提是：")));
    w.Shape1MouseMove();
    for (int i = 1; i <= 14; ++i)
      QCOMPARE(textColour(child(w, QStringLiteral("Label%1").arg(i))), QColor(Qt::black));
    w.ImageMouseMove(3);
    QCOMPARE(textColour(child(w, "Label3")), QColor(0, 80, 255));
    // Tile 8 has a description only in group 4.
    hover(child(w, "LabelE"));
    hover(child(w, "Label8"));
    QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QString());
  }

  void refusedRightOpensNothing_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("position");  // of the refused right in the catalogue
    QTest::addColumn<QString>("name");
    QTest::newRow("凭证输入") << 3 << 1 << 27 << "【日常业务--凭证输入】";
    QTest::newRow("the group 账套管理") << 1 << 1 << 1 << "【账套管理】";
    QTest::newRow("总账") << 4 << 5 << 50 << "【输出：基本--总账】";
    QTest::newRow("数据清理") << 6 << 6 << 73 << "【其他功能--数据清理】";
  }
  void refusedRightOpensNothing() {
    QFETCH(int, group);
    QFETCH(int, tile);
    QFETCH(int, position);
    QFETCH(QString, name);
    int created = 0;
    const MainTile* t = FindMainTile(group, tile);
    SetTileWindow(t->window, modalWindow([](QDialog*) {}, &created));
    OperatorRights = rightsWithZeroAt(position);
    ScriptedResponder r;
    TfrmMain w;
    hover(child(w, QStringLiteral("Label") + QChar('A' + group - 1)));
    QTest::mouseClick(child(w, QStringLiteral("Image%1").arg(tile)), Qt::LeftButton);
    QCOMPARE(created, 0);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY(r.last().startsWith(QStringLiteral("对不起！你没有") + name + QStringLiteral("的权限！")));
    QVERIFY(child<QTimer>(w, "Timer1")->isActive());
  }

  void windowNotThereYet() {
    ScriptedResponder r;
    TfrmMain w;
    hover(child(w, "LabelC"));
    QTest::mouseClick(child(w, "Label1"), Qt::LeftButton);  // the caption clicks like its image
    QCOMPARE(r.shown(), QStringList{QStringLiteral("【凭证输入】的功能还没有完成，暂时不能使用。")});
    QVERIFY(child<QTimer>(w, "Timer1")->isActive());
  }

  // The timer stands still while the window is open, also when the
  // application is activated meanwhile; afterwards the window and the two
  // shared pickers are gone and the timer runs again.
  void tileWindowIsModalAndFreed() {
    TfrmMain w;
    QTimer* timer = child<QTimer>(w, "Timer1");
    bool timerRanDuringWindow = true;
    bool modal = false;
    QPointer<QDialog> shown;
    SetTileWindow(QStringLiteral("TfrmPzSr"), modalWindow([&](QDialog* d) {
                    shown = d;
                    modal = d->isModal();
                    w.FormActivate();
                    timerRanDuringWindow = timer->isActive();
                    frmSelectKm2 = new QDialog;
                    frmSelect2 = new QDialog;
                  }));
    hover(child(w, "LabelC"));
    w.ImageClick(1);
    QVERIFY(modal);
    QVERIFY(!timerRanDuringWindow);
    QVERIFY(shown.isNull());
    QVERIFY(frmSelectKm2.isNull());
    QVERIFY(frmSelect2.isNull());
    QVERIFY(timer->isActive());
  }

  void windowWithoutAccountSet_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("tile");
    QTest::addColumn<bool>("shown");
    QTest::newRow("凭证输入 needs one") << 3 << 1 << false;
    QTest::newRow("一次查多年账 opens anyway") << 5 << 6 << true;
    QTest::newRow("初始余额录入 opens anyway") << 2 << 2 << true;
    QTest::newRow("创建新账套 opens anyway") << 1 << 1 << true;
  }
  void windowWithoutAccountSet() {
    QFETCH(int, group);
    QFETCH(int, tile);
    QFETCH(bool, shown);
    TfrmMain w;
    bool wasShown = false;
    QPointer<QDialog> created;
    TileWindow entry = modalWindow([&](QDialog*) { wasShown = true; });
    const auto create = entry.create;
    entry.create = [&created, create] { return (created = create()).data(); };
    entry.hasAccountSet = [](QDialog*) { return false; };
    SetTileWindow(FindMainTile(group, tile)->window, entry);
    frmSelect2 = new QDialog;
    hover(child(w, QStringLiteral("Label") + QChar('A' + group - 1)));
    w.ImageClick(tile);
    QCOMPARE(wasShown, shown);
    QVERIFY(created.isNull());
    // The pickers go only after a window that was shown.
    QCOMPARE(frmSelect2.isNull(), shown);
    QVERIFY(child<QTimer>(w, "Timer1")->isActive());
  }

  void generalLedgerGetsItsTitle() {
    TfrmMain w;
    QString title;
    bool prepared = false;
    TileWindow entry = modalWindow([&](QDialog* d) { title = d->findChild<QLabel*>("lblTitle")->text(); });
    const auto create = entry.create;
    entry.create = [create] {
      QDialog* d = create();
      new QLabel(QStringLiteral("明细账"), d);
      d->findChild<QLabel*>()->setObjectName(QStringLiteral("lblTitle"));
      return d;
    };
    entry.prepare = [&](QDialog*) { prepared = true; };
    SetTileWindow(QStringLiteral("TfrmScZz2"), entry);
    hover(child(w, "LabelD"));
    w.ImageClick(5);
    QVERIFY(prepared);
    QCOMPARE(title, QStringLiteral("总分类账"));
  }

  void resizeHidesTheTwelfthTile() {
    TfrmMain w;
    hover(child(w, "LabelD"));
    QVERIFY(!child(w, "Image12")->isHidden());
    w.resize(w.width() + 20, w.height());
    QResizeEvent e(w.size(), w.size() - QSize(20, 0));
    QCoreApplication::sendEvent(&w, &e);
    QVERIFY(child(w, "Image12")->isHidden());
    QVERIFY(child(w, "Label12")->isHidden());
    QVERIFY(!child(w, "Image11")->isHidden());
    hover(child(w, "LabelD"));
    QVERIFY(!child(w, "Image12")->isHidden());
  }

  void runningText() {
    setUpInstallation({QStringLiteral("Agent/ag0=张三"), QStringLiteral("Agent/ag1=")});
    TfrmMain w;
    QCOMPARE(w.MarqueeText(), QStringLiteral("使用者：张三"));
    QLabel* header4 = child(w, "lblHeader4");
    QStringList shown;
    QList<bool> bold;
    for (int step = 1; step <= 55; ++step) {
      w.Timer1Timer();
      shown << header4->text();
      bold << header4->font().bold();
    }
    QCOMPARE(shown.at(0), QString());
    QCOMPARE(shown.at(1), QStringLiteral("使"));
    QCOMPARE(shown.at(2), QStringLiteral("使"));
    QCOMPARE(shown.at(11), QStringLiteral("使用者：张三"));
    QVERIFY(!bold.at(23));
    QVERIFY(bold.at(24));               // step 25
    QVERIFY(!bold.at(25));              // step 26
    QCOMPARE(shown.at(54), QString());  // step 55 starts again at 1
    QCOMPARE(w.MarqueeStep(), 2);
    // Each round's colour reads on the header.
    const ColourRange header = PictureColourRange(child(w, "ImgHeader")->pixmap().toImage());
    for (int round = 0; round < 40; ++round) {
      for (int step = 0; step < 54; ++step) w.Timer1Timer();
      const QColor c = textColour(header4);
      QVERIFY(ContrastRatio(c, header.lightest) >= 4.5 && ContrastRatio(c, header.darkest) >= 4.5);
    }
  }

  void pointerOnRunningTextStopsTheTimer() {
    TfrmMain w;
    QTimer* timer = child<QTimer>(w, "Timer1");
    hover(child(w, "lblHeader4"));
    QVERIFY(!timer->isActive());
    QCOMPARE(textColour(child(w, "lblHeader4")), QColor(255, 0, 0));
    leave(child(w, "lblHeader4"));
    QVERIFY(timer->isActive());
    w.FormDeactivate();
    QVERIFY(!timer->isActive());
    w.FormActivate();
    QVERIFY(timer->isActive());
  }

  void rebranding_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebranded");
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("Yes") << "Yes" << false;
  }
  void rebranding() {
    QFETCH(QString, change);
    QFETCH(bool, rebranded);
    setUpInstallation({QStringLiteral("AppChange/change=") + change,
                       QStringLiteral("AppChange/caption=某某财务"), QStringLiteral("AppChange/title1=某某"),
                       QStringLiteral("AppChange/title2=好用")});
    TfrmMain w;
    QCOMPARE(w.windowTitle(), rebranded ? QStringLiteral("澄川财务系统 V3.96.4  之：某某财务")
                                        : QStringLiteral("澄川财务系统 V3.96.4"));
    QCOMPARE(child(w, "lblHeader1")->text(), rebranded ? QStringLiteral("某某") : QStringLiteral("澄川财务"));
    QCOMPARE(child(w, "lblHeader1_back")->text(), child(w, "lblHeader1")->text());
    QCOMPARE(child(w, "lblHeader2")->text(),
             rebranded ? QStringLiteral("好用") : QStringLiteral("代理记账、中小单位的首选软件"));
    for (const char* name :
         {"lblHeader3", "lblHeader4", "lblOnlineHelp", "lblOnlineMessage", "lblOnlinePurchase"})
      QCOMPARE(child(w, QString::fromLatin1(name))->isHidden(), rebranded);
    QVERIFY(!child(w, "lblDemo")->isHidden());
  }

  void customBackground_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("picture present") << true;
    QTest::newRow("picture missing") << false;
  }
  void customBackground() {
    QFETCH(bool, fileExists);
    InstallFixture probe;  // only for a folder that outlives the window
    const QString picture = probe.path(QStringLiteral("bg.jpg"));
    if (fileExists) QVERIFY(writeJpeg(picture));
    setUpInstallation({QStringLiteral("AppChange/image=") + picture});
    TfrmMain w;
    QLabel* img = child(w, "ImgMain");
    if (fileExists) {
      QCOMPARE(img->geometry(), QRect(1, child<QFrame>(w, "Bevel1")->y() + 1, w.width(),
                                      w.height() - child<QFrame>(w, "Bevel1")->y()));
      QVERIFY(child<QPlainTextEdit>(w, "Memo1")->isHidden());
      QCOMPARE(img->pixmap().size(), QSize(40, 30));
    } else {
      QCOMPARE(img->geometry(), BuiltInPictureRect(child<QFrame>(w, "Shape1")->geometry()));
      QCOMPARE(img->pixmap().width() * 223, img->pixmap().height() * 313);
    }
  }

  void doubleClickChoosesABackground_data() {
    QTest::addColumn<bool>("readable");
    QTest::newRow("a JPEG") << true;
    QTest::newRow("not a picture") << false;
  }
  void doubleClickChoosesABackground() {
    QFETCH(bool, readable);
    const QString picture = m_fx->path(QStringLiteral("other.jpg"));
    if (readable) {
      QVERIFY(writeJpeg(picture));
    } else {
      QFile f(picture);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("\xFF\xD8\xFF but then nothing");
    }
    ScriptedResponder r;
    r.answerPath(picture);
    TfrmMain w;
    const QSize before = child(w, "ImgMain")->pixmap().size();
    w.FormDblClick();
    QCOMPARE(IniReadString(IniFileName(), "AppChange", "image", {}), picture);
    QCOMPARE(child(w, "ImgMain")->pixmap().size(), readable ? QSize(40, 30) : before);
    QCOMPARE(r.unexpected(), QStringList());
  }

  void linkMessages_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("操作手册 without the manual")
        << "lblOnlineHelp"
        << "帮助文件不存在！\r\r操作手册是安装文件夹中的 help/manual.html，"
        << "或将该文件拷贝为  <ExeDir>help/manual.html 即可。";
    QTest::newRow("U盘使用") << "lblOnlineMessage"
                             << "本软件可直接在 U盘中使用，"
                             << "【其他功能－数据备份与恢复】，有详细说明。";
    QTest::newRow("网上留言") << "lblOnlinePurchase"
                              << "欢迎你对本软件提出意见和建议！"
                              << "澄川财务感谢您的信任！";
    QTest::newRow("看演示 while there is no demonstration") << "lblDemo"
                                                            << "【看演示、学操作】"
                                                            << "暂时不能使用。";
  }
  void linkMessages() {
    QFETCH(QString, link);
    QFETCH(QString, start);
    QFETCH(QString, end);
    end.replace(QStringLiteral("<ExeDir>"), ExeDir);
    QFile::remove(ExeDir + QStringLiteral("help/manual.html"));
    ScriptedResponder r;
    TfrmMain w;
    QLabel* l = child(w, link);
    hover(l);
    QVERIFY(!w.findChild<QFrame*>(QStringLiteral("bvl") + link.mid(3))->isHidden());
    QTest::mouseClick(l, Qt::LeftButton);
    QCOMPARE(r.shown().size(), 1);
    QVERIFY2(r.last().startsWith(start), qPrintable(r.last()));
    QVERIFY2(r.last().endsWith(end), qPrintable(r.last()));
    leave(l);
    QVERIFY(w.findChild<QFrame*>(QStringLiteral("bvl") + link.mid(3))->isHidden());
  }

  // The manual and the help page are the installation's own pages; they open
  // whatever the network.
  void helpPagesOpen_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    QTest::newRow("操作手册") << "lblOnlineHelp"
                              << "help/manual.html";
    QTest::newRow("running text") << "lblHeader4"
                                  << "help/index.html";
    QTest::newRow("contact lines") << "lblHeader3"
                                   << "help/index.html";
  }
  void helpPagesOpen() {
    QFETCH(QString, link);
    QFETCH(QString, page);
    QVERIFY(QFile::exists(ExeDir + page));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    ScriptedResponder r;
    TfrmMain w;
    QTest::mouseClick(child(w, link), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(ExeDir + page)});
  }

  // A desktop with no program for the page: the built-in help window shows
  // the page's text.
  void helpPagesWithoutALauncher_data() { helpPagesOpen_data(); }
  void helpPagesWithoutALauncher() {
    QFETCH(QString, link);
    QFETCH(QString, page);
    ScriptedResponder r;
    TfrmMain w;
    QString text;
    QTimer::singleShot(0, qApp, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      QCOMPARE(d->objectName(), QStringLiteral("frmHelp"));
      QCOMPARE(d->windowTitle(), ApplicationTitle());
      text = d->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
      d->reject();
    });
    QTest::mouseClick(child(w, link), Qt::LeftButton);
    QCOMPARE(r.shown(), QStringList());
    QVERIFY2(text.contains(page.endsWith(QLatin1String("manual.html"))
                               ? QStringLiteral("第三步 选择一套会计科目体系")
                               : QStringLiteral("使用流程")),
             qPrintable(text));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("<[A-Za-z/!]"))));  // no markup
  }

  void headerClickIsOffWithA1() {
    setUpInstallation({QStringLiteral("Agent/a1=")});
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    TfrmMain w;
    QTest::mouseClick(child(w, "lblHeader3"), Qt::LeftButton);
    QTest::mouseClick(child(w, "lblHeader4"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>());
  }

  void demonstration() {
    QPoint home;
    QPointer<QWidget> demo;
    SetDemoWindowFactory([&](QPoint at) {
      home = at;
      demo = new QWidget;
      return demo.data();
    });
    TfrmMain w;
    QTimer* timer = child<QTimer>(w, "Timer1");
    QTest::mouseClick(child(w, "lblDemo"), Qt::LeftButton);
    QVERIFY(demo);
    QCOMPARE(home, QPoint(w.x() + child(w, "LabelA")->x(), w.y() + child<QFrame>(w, "Shape1")->y()));
    QVERIFY(TfrmMain::DemoRunning);
    QVERIFY(demo->isVisible());
    w.FormDeactivate();
    w.FormActivate();
    QVERIFY(!timer->isActive());
    demo->close();
    QVERIFY(!TfrmMain::DemoRunning);
    w.FormActivate();
    QVERIFY(timer->isActive());
    delete demo.data();
  }

  void showSetsTheStatusLine() {
    TfrmMain w;
    w.show();
    QCOMPARE(child(w, "lblDataRootDir")->text(),
             QStringLiteral("操作员：张会计；财务数据所在文件夹：") + DataRoot);
    // A click on the bare background hides the pane; one on a group label does not.
    hover(child(w, "LabelB"));
    QTest::mouseClick(child(w, "LabelB"), Qt::LeftButton);
    QVERIFY(!child<QPlainTextEdit>(w, "Memo1")->isHidden());
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(10, 600));
    QVERIFY(child<QPlainTextEdit>(w, "Memo1")->isHidden());
  }

  void closingReminder_data() {
    QTest::addColumn<bool>("removable");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("ending");
    QTest::newRow("removable on a Monday") << true << QDate(2026, 12, 7) << "（每周一提示）";
    QTest::newRow("fixed on the 1st") << false << QDate(2026, 12, 1) << "（每月一日提示）";
    QTest::newRow("fixed on another day") << false << QDate(2026, 12, 7) << QString();
  }
  void closingReminder() {
    QFETCH(bool, removable);
    QFETCH(QDate, today);
    QFETCH(QString, ending);
    SetToday(today);
    QString askedFor;
    TfrmMain::RemovableDriveProbe = [&](const QString& root) {
      askedFor = root;
      return removable;
    };
    ScriptedResponder r;
    TfrmMain w;
    w.show();
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(askedFor, DataRoot);
    if (ending.isEmpty()) {
      QCOMPARE(r.shown(), QStringList());
    } else {
      QCOMPARE(r.shown().size(), 1);
      QVERIFY(r.last().endsWith(ending));
    }
  }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
