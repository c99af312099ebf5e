#include "accountsets/MyQtChk.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountsets/EnvCheck.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmQtChk* frmQtChk = nullptr;

TfrmQtChk::TfrmQtChk(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmQtChk"));
  setWindowTitle(QStringLiteral("运行环境检测"));
  resize(640, 460);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 8);
  btnStart = namedButton(this, "btnStart", QStringLiteral("检测"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(Memo1, 1);
  v->addWidget(ProgressBar1);
  auto* h = new QHBoxLayout;
  h->addStretch();
  h->addWidget(btnStart);
  h->addWidget(btnClose);
  v->addLayout(h);
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  ProgressBar1->hide();
  Memo1->setPlainText(
      QStringList{QString(), QStringLiteral("　本处将检测你的机器是否满足本软件的要求。"), QString(),
                  QString(), QStringLiteral("  检测过程中只读取本机的设置，不会改动本软件以外的任何内容，"),
                  QString(), QString(), QStringLiteral("　也不会关闭你已经打开的电子表格等其他程序。")}
          .join(QLatin1Char('\n')));
}

void TfrmQtChk::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FitFormToScreen(this);
}

void TfrmQtChk::btnStartClick() {
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  Memo1->setPlainText(QStringLiteral("\n"));
  const EnvFindings findings = CheckEnvironment([this] {
    ProgressBar1->setValue(std::min(ProgressBar1->maximum(), ProgressBar1->value() + 1));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  for (const QString& line : EnvironmentReportLines(findings)) Memo1->appendPlainText(line);
  ProgressBar1->setValue(ProgressBar1->maximum());
}
