#include "setup/Unit1.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "setup/MySetupUtils.h"
#include "setup/SetupPrompts.h"
#include "setup/SetupRun.h"

namespace setup {

namespace {

// There is no web site: the maker's pages are the help the installation
// carries, a file of the installation folder.
const QString kHelpFile = QStringLiteral("help/index.html");
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

void colour(QWidget* w, const QColor& back, const QColor& text = Qt::black) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, back);
  p.setColor(QPalette::Base, back);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Text, text);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QStringList generalText() {
  return {QStringLiteral("说明："),
          QStringLiteral("1、这是一款适用于个人兼职会计、代理记账公司、或中小单位的财务软件。"),
          QStringLiteral("2、可安装在电脑、Ｕ盘、移动硬盘上，均可使用。"),
          QStringLiteral("3、可安装在任意电脑、每台电脑可安装任意多的位置、每个位置可具有任意多的账套。"),
          QStringLiteral("4、适用于各种行业、各种会计制度或会计准则。"),
          QStringLiteral("5、多账套使用时，结账、报表等可多账套一次性完成，极大提高效率。"),
          QStringLiteral("6、可将所有账套的所有凭证、账簿、报表按格式导出到 Excel。"),
          QStringLiteral("7、任何月份的凭证有错，均可容易修改。"),
          QStringLiteral("8、凭证一经输入或修改，账簿同步产生。"),
          QStringLiteral("9、系统自动提供常用的报表格式。"),
          QStringLiteral("10、使用说明在安装文件夹的 ") + kHelpFile + QStringLiteral(" 中，"),
          QStringLiteral("   重复安装或升级安装都不会覆盖已有账套的数据。")};
}

QStringList installText() {
  return {QStringLiteral("安装方法的说明："),
          QString(),
          QStringLiteral("一、你可以安装在你想要的任何位置；"),
          QString(),
          QStringLiteral("二、软件默认安装位置是：") + DefaultInstallFolder(),
          QString(),
          QStringLiteral("三、如果你改变了默认的安装位置，应记住它，以后升级时有用；"),
          QStringLiteral("　　这个位置可以在软件安装后的主界面下方看到。")};
}

QStringList upgradeText() {
  return {
      QStringLiteral("升级方法的说明："),
      QString(),
      QStringLiteral("１、先找到你要升级的澄川财务软件所在的文件夹，具体方法为："),
      QStringLiteral("　1)进入你的澄川财务软件；"),
      QStringLiteral("　2)进入 [其他功能－－数据备份与恢复] ；"),
      QStringLiteral("　3)该界面所示的 [澄川财务系统目前所处文件夹为：]"),
      QStringLiteral("　　如：") + DefaultInstallFolder() + QStringLiteral("　　　　←你的可能不一样，记住它"),
      QStringLiteral("　4)退出澄川财务软件。"),
      QString(),
      QStringLiteral("２、在安装、升级界面(就是你现在看到的界面)，"),
      QStringLiteral("　　点击 [我要升级－－选择原有的、、、] 按钮，"),
      QStringLiteral("　　选中上述第２步所示的那个文件夹，点击 [开始] 即可。"),
      QStringLiteral("　　注意："),
      QStringLiteral("　　") + DefaultInstallFolder() +
          QStringLiteral("　　　　　　←要选这个顶层文件夹（你的可能不一样）！"),
      QStringLiteral("　　　　┣━sysdata　　　　←不是选下面这些子文件夹！"),
      QStringLiteral("　　　　┣━报表"),
      QStringLiteral("　　　　┣━快捷报表"),
      QStringLiteral("　　　　┗━其他"),
      QString(),
      QStringLiteral("３、如果你在上一步里选错了文件夹，那么升级后将看不到原来的数据，"),
      QStringLiteral("　　这时，你只要按照上述方法再操作一次，选对那个文件夹就可以了。")};
}

template <typename W>
W* placed(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, width, height);
  return w;
}

}  // namespace

QString SetupTitle() { return QStringLiteral("澄川财务安装、升级"); }

QString SetupCaption(const VersionNumbers& v) {
  return SetupTitle() + QStringLiteral(" v") + QString::number(v.major) + QLatin1Char('.') +
         QString::number(v.minor) + QLatin1Char('.') + QString::number(v.release) + QLatin1Char('.') +
         QString::number(v.build);
}

StaticTextButton::StaticTextButton(const QString& name, const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setObjectName(name);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setCursor(Qt::PointingHandCursor);
}

void StaticTextButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) setFrameShadow(QFrame::Sunken);
}

void StaticTextButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFrameShadow(QFrame::Raised);
  if (rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

TForm1::TForm1(const Payload& payload, QWidget* parent) : QWidget(parent), m_payload(payload) {
  setObjectName(QStringLiteral("Form1"));
  // No close box: the window is left through 退出.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  setFixedSize(537, 462);
  setWindowTitle(SetupCaption(payload.version));
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(13);
  setFont(f);
  colour(this, kSkyBlue);

  Image1 = placed(new QLabel(this), "Image1", 0, 0, 537, 73);
  Image1->setStyleSheet(
      QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1d4f91, stop:1 #5fa3e0);"));
  lblTitle = placed(new QLabel(SetupTitle(), this), "lblTitle", 16, 16, 497, 41);
  QFont tf(QStringLiteral("方正舒体"));
  tf.setPixelSize(33);
  tf.setBold(true);
  lblTitle->setFont(tf);
  lblTitle->setAlignment(Qt::AlignCenter);
  lblTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  Memo1 = placed(new QPlainTextEdit(this), "Memo1", 0, 72, 537, 185);
  Memo1->setReadOnly(true);
  colour(Memo1, kSkyBlue);
  lblMemo = placed(new QLabel(this), "lblMemo", 8, 260, 521, 21);
  lblMemo->setAlignment(Qt::AlignCenter);
  lblMemo->setText(QStringLiteral("关于软件的使用，请看安装后文件夹中的使用说明 ") + kHelpFile);
  colour(lblMemo, kSkyBlue, QColor(0, 128, 128));
  lblSetUpOrUpgrade = placed(new QLabel(this), "lblSetUpOrUpgrade", 8, 292, 521, 25);
  lblSetUpOrUpgrade->setAlignment(Qt::AlignCenter);
  QFont mf = font();
  mf.setPixelSize(16);
  lblSetUpOrUpgrade->setFont(mf);
  rdoGrp1 = placed(new QGroupBox(this), "rdoGrp1", 8, 312, 521, 57);
  auto* row = new QHBoxLayout(rdoGrp1);
  rdoInstall = new QRadioButton(QStringLiteral("我要安装"), rdoGrp1);
  rdoInstall->setObjectName(QStringLiteral("rdoGrp1_0"));
  rdoUpgrade = new QRadioButton(QStringLiteral("我要升级【不会影响原有的财务数据】"), rdoGrp1);
  rdoUpgrade->setObjectName(QStringLiteral("rdoGrp1_1"));
  row->addWidget(rdoInstall);
  row->addWidget(rdoUpgrade);
  sTxtSelectDir = placed(new StaticTextButton(QStringLiteral("sTxtSelectDir"), QString(), this),
                         "sTxtSelectDir", 8, 328, 361, 25);
  sTxtMemo =
      placed(new StaticTextButton(QStringLiteral("sTxtMemo"), QStringLiteral("不明白？点击这里"), this),
             "sTxtMemo", 400, 328, 129, 25);
  Edit1 = placed(new QLineEdit(this), "Edit1", 8, 376, 521, 25);
  Edit1->setFrame(false);
  QFont ef = font();
  ef.setPixelSize(15);
  Edit1->setFont(ef);
  sTxtStart = placed(new StaticTextButton(QStringLiteral("sTxtStart"), QStringLiteral("开始"), this),
                     "sTxtStart", 8, 424, 361, 25);
  sTxtExit = placed(new StaticTextButton(QStringLiteral("sTxtExit"), QStringLiteral("退出"), this),
                    "sTxtExit", 400, 424, 129, 25);

  connect(rdoInstall, &QRadioButton::clicked, this, [this] { rdoGrp1Click(0); });
  connect(rdoUpgrade, &QRadioButton::clicked, this, [this] { rdoGrp1Click(1); });
  connect(sTxtSelectDir, &StaticTextButton::clicked, this, [this] { sTxtSelectDirClick(); });
  connect(sTxtMemo, &StaticTextButton::clicked, this, [this] { ShowModeHelp(); });
  connect(sTxtStart, &StaticTextButton::clicked, this, [this] { sTxtStartClick(); });
  connect(sTxtExit, &StaticTextButton::clicked, this, [this] { close(); });
  FormCreate();
}

void TForm1::FormCreate() {
  ShowModeHelp();
  Edit1->setText(DefaultInstallFolder());
  QPalette p = sTxtSelectDir->palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  sTxtSelectDir->setPalette(p);
  for (QWidget* w :
       std::initializer_list<QWidget*>{lblSetUpOrUpgrade, sTxtSelectDir, sTxtMemo, Edit1, sTxtStart})
    w->hide();
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Memo1->moveCursor(QTextCursor::Start);
  Memo1->setFocus();
}

void TForm1::ShowModeHelp() {
  QStringList lines = m_mode == SetupMode::Install   ? installText()
                      : m_mode == SetupMode::Upgrade ? upgradeText()
                                                     : generalText();
  Memo1->setVerticalScrollBarPolicy(m_mode == SetupMode::Upgrade ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1->moveCursor(QTextCursor::Start);
}

void TForm1::rdoGrp1Click(int index) {
  if (m_mode != SetupMode::None) return;
  rdoGrp1->hide();
  m_mode = index == 1 ? SetupMode::Upgrade : SetupMode::Install;
  if (m_mode == SetupMode::Upgrade) {
    lblSetUpOrUpgrade->setText(QStringLiteral("『 升级 』"));
    sTxtSelectDir->setText(QStringLiteral("点击这里选择原有的澄川财务软件所在的文件夹"));
    Edit1->setEnabled(false);
    colour(Edit1, kMoneyGreen);
    const QList<os::ProcessInfo> running = processes();
    QString warning;
    if (FindProc(QStringLiteral("360Tray.exe"), running))
      warning = QStringLiteral("升级前请先退出[360]，以免造成干扰无法升级！（先退出本软件）");
    if (FindProc(QStringLiteral("QQPCTray.exe"), running))
      warning = QStringLiteral("升级前请先退出[电脑管家]，以免造成干扰无法升级！（先退出本软件）");
    if (!warning.isEmpty()) {
      lblMemo->setText(warning);
      colour(lblMemo, Qt::red, Qt::white);
    }
  } else {
    lblSetUpOrUpgrade->setText(QStringLiteral("『 安装 』"));
    sTxtSelectDir->setText(QStringLiteral("点击这里选择一个文件夹、或者在下方输入文件夹名称"));
    Edit1->setEnabled(true);
    colour(Edit1, Qt::white);
  }
  for (QWidget* w :
       std::initializer_list<QWidget*>{lblSetUpOrUpgrade, sTxtSelectDir, sTxtMemo, Edit1, sTxtStart})
    w->show();
}

void TForm1::sTxtSelectDirClick() {
  const QString chosen = prompts().chooseFolder(QStringLiteral("请您选择一个文件夹："));
  if (!chosen.isEmpty()) Edit1->setText(chosen);
}

void TForm1::sTxtStartClick() {
  if (m_mode == SetupMode::None) return;
  StartRequest request;
  request.mode = m_mode;
  request.folderText = Edit1->text();
  request.processes = processes();
  request.now = now();
  const StartOutcome outcome = RunStart(m_payload, request);
  Edit1->setText(request.folderText);
  if (outcome.end == StartEnd::Finished) {
    Q_EMIT finished();
    close();
  }
}

}  // namespace setup
