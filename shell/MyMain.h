#pragma once
// TfrmMain: the main window. Six group labels at the left switch the function
// tiles of the work area; a tile click checks the operator's rights and opens
// its function window modally. Around them: the header with the product name
// and a running text, the links at the bottom, the status line and a
// background picture.

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "shell/MyMainFrame.h"
#include "shell/MyMainTiles.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Set while the guided demonstration runs; activation then leaves the
  // header timer stopped. The demonstration clears it when it closes.
  static bool DemoRunning;
  // Tells whether the data root lies on a removable drive; tests replace it.
  static std::function<bool(const QString& dataRoot)> RemovableDriveProbe;
  // The system's Internet connection state; with showMessage a missing
  // connection is reported.
  static bool IsInternetConnected(bool showMessage);

  int CurrentGroup() const { return m_currentGroup; }
  QString MarqueeText() const { return m_settings.marqueeText; }
  int MarqueeStep() const { return m_marqueeStep; }

  // The handlers, also driven by the guided demonstration.
  void GroupLabelMouseEnter(int group);  // LabelAMouseEnter … LabelFMouseEnter
  void LayoutTiles(int count, int columns);
  void ImageClick(int tile);       // Image1Click … Image12Click
  void LabelClick(int tile);       // Label1Click … Label14Click
  void LabelMouseEnter(int tile);  // Label1MouseEnter … Label12MouseEnter
  void ImageMouseMove(int tile);   // Image1MouseMove … Image12MouseMove
  void Shape1MouseMove();
  void FormClick();
  void FormDblClick();
  void FormActivate();
  void FormDeactivate();
  void Timer1Timer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  void FormCreate();
  void FormResize();
  void setPane(const QStringList& lines, bool scrollBars = true);
  void setTextColour(QWidget* w, const QColor& colour);
  bool loadBackground(const QString& fileName);
  void placeBackground();
  void startTimerUnlessBlocked();
  void openMakerSite();
  void linkEnter(QLabel* link);
  void linkLeave(QLabel* link);
  void linkClick(QLabel* link);
  void startDemo();

  QWidget* m_client = nullptr;
  QLabel* m_groupLabels[MainGroupCount] = {};
  QFrame* m_shape1 = nullptr;
  QFrame* m_shape1Back = nullptr;
  QFrame* m_shape2 = nullptr;
  QFrame* m_shape2Back = nullptr;
  QLabel* m_images[MainTileControls] = {};
  QLabel* m_captions[MainTileControls] = {};
  QLabel* m_arrows[MainArrowControls] = {};
  QPlainTextEdit* m_memo = nullptr;
  QLabel* m_imgHeader = nullptr;
  QFrame* m_bevel1 = nullptr;
  QLabel* m_header1 = nullptr;
  QLabel* m_header1Back = nullptr;
  QLabel* m_header2 = nullptr;
  QLabel* m_header3 = nullptr;
  QLabel* m_header4 = nullptr;
  QLabel* m_lblOnlineHelp = nullptr;
  QLabel* m_lblOnlineMessage = nullptr;
  QLabel* m_lblOnlinePurchase = nullptr;
  QLabel* m_lblDemo = nullptr;
  QLabel* m_lblDataRootDir = nullptr;
  QList<QLabel*> m_links;
  QList<QFrame*> m_linkBevels;
  QLabel* m_imgMain = nullptr;
  QTimer* m_timer = nullptr;

  QList<QImage> m_imageList1;
  QList<QImage> m_imageList2;
  MainIniSettings m_settings;
  ColourRange m_headerColours;  // of the header picture, for the running text
  QString m_iniFile;
  int m_currentGroup = 0;
  int m_marqueeStep = 1;
  bool m_customBackground = false;
  bool m_tileWindowOpen = false;
  QPointer<QWidget> m_demo;
};

// The main window while it exists.
extern TfrmMain* frmMain;
