#include "accountsets/MyBackUp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "accountsets/BackUpCopy.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyProcess.h"
#include "foundation/widgets/MyScreenFit.h"
#include "platform/os/DateText.h"

TfrmBackUp* frmBackUp = nullptr;
QString BackUpTarget;

namespace {
QString withSlash(QString folder) {
  folder = QDir::fromNativeSeparators(folder.trimmed());
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
}  // namespace

TfrmBackUp::TfrmBackUp(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmBackUp"));
  setWindowTitle(QStringLiteral("数据备份与恢复"));
  resize(760, 480);

  lblFrom = namedLabel(this, "lblFrom");
  lblFrom->setWordWrap(true);
  btnToDir = namedButton(this, "btnToDir", QStringLiteral("···"));
  lblOldMemo = namedLabel(this, "lblOldMemo", QStringLiteral("上次备份的位置与时间："));
  lblTo = namedLabel(this, "lblTo");
  lblTo->setWordWrap(true);
  lblToTime = namedLabel(this, "lblToTime");
  lbl360 = namedLabel(this, "lbl360");
  lbl360->setStyleSheet(QStringLiteral("color: red"));
  lbl360->setWordWrap(true);
  btnStart = namedButton(this, "btnStart", QStringLiteral("开始备份"));
  btnExit = namedButton(this, "btnExit", QStringLiteral("退出&Z"));
  lblCurFile = namedLabel(this, "lblCurFile");
  prgBar1 = named(new QProgressBar(this), "prgBar1");
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("澄川财务系统目前所处文件夹为："), this));
  left->addWidget(lblFrom);
  left->addSpacing(12);
  auto* pick = new QHBoxLayout;
  pick->addWidget(new QLabel(QStringLiteral("点击右边按钮选择要备份到何处："), this));
  pick->addWidget(btnToDir);
  pick->addStretch();
  left->addLayout(pick);
  left->addWidget(lblOldMemo);
  left->addWidget(lblTo);
  left->addWidget(lblToTime);
  left->addSpacing(12);
  left->addWidget(lbl360);
  left->addStretch();
  left->addWidget(lblCurFile);
  left->addWidget(prgBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnStart);
  buttons->addWidget(btnExit);
  left->addLayout(buttons);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left, 1);
  h->addWidget(Memo1, 1);

  connect(btnToDir, &QPushButton::clicked, this, [this] { btnToDirClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

void TfrmBackUp::FormCreate() {
  lblFrom->setText(DataRoot);
  lbl360->hide();
  lblCurFile->hide();
  lblOldMemo->hide();
  prgBar1->hide();
  BackUpTarget.clear();
  const QString dir = IniReadString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpDir"), {});
  const QString time = IniReadString(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpTime"), {});
  if (!dir.isEmpty()) {
    const QString folder = withSlash(dir);
    lblOldMemo->show();
    lblTo->setText(folder);
    lblToTime->setText(time);
    if (QFileInfo(folder).isDir()) BackUpTarget = folder;
  }
  Memo1->setPlainText(QStringList{
      QString(), QString(), QString(), QStringLiteral("●有两种备份方法："), QStringLiteral("　"),
      QStringLiteral("　１、找到本软件所在文件夹[即左侧上方所示的文件夹]，"),
      QStringLiteral("　　　退出本软件，复制该文件夹，"),
      QStringLiteral("　　　然后粘贴到任何地方[电脑、U盘、移动硬盘均可]，"),
      QStringLiteral("　　　即备份完毕！"), QString(), QStringLiteral("　２、按左侧的方法备份"), QString(),
      QString(), QStringLiteral("●需要使用备份时，"), QString(),
      QStringLiteral("　进入备份的文件夹，双击运行 ") + ProgramFileName() + QStringLiteral(" 即可。"),
      QString(), QString()}
                          .join(QLatin1Char('\n')));
}

void TfrmBackUp::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FitFormToScreen(this);
  const QString tool = FindRunningSecurityTool();
  if (!tool.isEmpty()) {
    lbl360->setText(QStringLiteral("备份前请先退出【") + tool + QStringLiteral("】，以免造成干扰"));
    lbl360->show();
  }
}

void TfrmBackUp::btnToDirClick() {
  const QString chosen = ChooseFolder(QStringLiteral("请选择一个文件夹"), BackUpTarget);
  if (chosen.isEmpty()) return;
  BackUpTarget = withSlash(chosen);
  lblTo->setText(BackUpTarget);
  lblOldMemo->setText(QStringLiteral("本次备份的位置与时间："));
  lblOldMemo->show();
  lblToTime->setText(datetext::storedText(Now()));
}

void TfrmBackUp::btnStartClick() {
  // The folder shown; a last backup folder that has gone is named as missing.
  const QString shownTarget = lblTo->text().trimmed();
  const QString target = shownTarget.isEmpty()    ? QString()
                         : BackUpTarget.isEmpty() ? shownTarget
                                                  : BackUpTarget;
  const QString refusal = CheckBackUpTarget(target, DataRoot, CountProgramProcesses(DataRoot));
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  BackUpTarget = withSlash(target);
  lblCurFile->show();
  prgBar1->show();
  int total = int(BackUpProgramFiles(DataRoot).size());
  for (const QString& folder : DataSubFolderNames()) total += CountFolderEntries(DataRoot + folder);
  prgBar1->setRange(0, total);
  prgBar1->setValue(0);
  const QStringList failed = RunBackUp(DataRoot, BackUpTarget, [this](const QString& name) {
    lblCurFile->setText(name);
    prgBar1->setValue(std::min(prgBar1->maximum(), prgBar1->value() + 1));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  prgBar1->setValue(prgBar1->maximum());
  lblCurFile->hide();
  prgBar1->hide();
  if (!failed.isEmpty()) {
    const int shown = std::min<int>(int(failed.size()), 20);
    QString text =
        QStringLiteral("备份失败！\n\n以下文件未能复制：\n") + failed.mid(0, shown).join(QLatin1Char('\n'));
    if (failed.size() > shown) text += QStringLiteral("\n……");
    ShowMessage(text);
    return;
  }
  ShowMessage(QStringLiteral("备份结束！"));
  const QString time = datetext::storedText(Now());
  IniNote(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpDir"), BackUpTarget);
  IniNote(IniFileName(), QStringLiteral("Dir"), QStringLiteral("BackUpTime"), time);
  lblOldMemo->show();
  lblTo->setText(BackUpTarget);
  lblToTime->setText(time);
}
