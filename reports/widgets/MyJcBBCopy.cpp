#include "reports/widgets/MyJcBBCopy.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyPassword.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/JetError.h"
#include "reports/ReportFiles.h"
#include "reports/ReportWorkbook.h"

namespace {

QStringList memoLines() {
  return {QString(),
          QStringLiteral("●什么是[报表定义/设计表]？"),
          QStringLiteral("　在创建账套时，系统都会为每个账套配上一个报表定义表，"),
          QStringLiteral("　每次期末处理时，都会根据这个定义表来生成实际的报表，"),
          QStringLiteral("　如果没有报表定义表，就无法生成实际的报表，"),
          QStringLiteral("　如果报表定义表空白，生成实际的报表也会是空白的。"),
          QString(),
          QStringLiteral("●什么时候适合使用该功能？"),
          QStringLiteral("　当你发现某个账套生成的报表空白等情况时，可以使用，"),
          QStringLiteral("　这个功能会为账套补充、或替换一个新的报表定义表。"),
          QString(),
          QStringLiteral("●这里的所谓导入是什么？"),
          QStringLiteral("　会用你选择的[会计制度]或[指定账套]所对应的报表定义表"),
          QStringLiteral("　来替换当前账套的报表定义表，"),
          QString(),
          QStringLiteral("　本账套创建时用什么会计制度建立的，就要选择对应的，"),
          QStringLiteral("　这样以后生成的报表才会正确。"),
          QString(),
          QStringLiteral("●这里可以重复导入"),
          QStringLiteral("　当导入一个，发现不对时，可以换一个制度再次导入，"),
          QStringLiteral("　一直到正确的为止。"),
          QString(),
          QStringLiteral("●导入后有什么影响？"),
          QStringLiteral("　如果账套已经有报表定义表，导入后就被新的覆盖了，"),
          QStringLiteral("　如果你对该账套作了自己的设计，也会被覆盖。")};
}

}  // namespace

TfrmJcBBCopy::TfrmJcBBCopy(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmJcBBCopy"));
  setWindowTitle(QStringLiteral("导入报表设计[定义]表"));
  lblToZT = namedLabel(this, "lblToZT", QStringLiteral("从下面的何处导入到："));
  lblToZTMC = namedLabel(this, "lblToZTMC");
  lblKjzd = namedLabel(this, "lblKjzd");
  rdoFrmZD = named(new QRadioButton(QStringLiteral("从某一会计制度中导入："), this), "rdoFrmZD");
  rdoFrmZT = named(new QRadioButton(QStringLiteral("从某个账套中导入："), this), "rdoFrmZT");
  cmbFrmZD = named(new QComboBox(this), "cmbFrmZD");
  cmbFrmZT = named(new QComboBox(this), "cmbFrmZT");
  for (QComboBox* c : {cmbFrmZD, cmbFrmZT}) c->setMinimumWidth(260);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  btnYES->setAutoDefault(false);
  btnNO->setAutoDefault(false);

  auto* to = new QHBoxLayout;
  to->addWidget(lblToZT);
  to->addWidget(lblToZTMC, 1);
  auto* from = new QGridLayout;
  from->addWidget(rdoFrmZD, 0, 0);
  from->addWidget(cmbFrmZD, 0, 1);
  from->addWidget(rdoFrmZT, 1, 0);
  from->addWidget(cmbFrmZT, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnYES);
  buttons->addWidget(btnNO);
  auto* v = new QVBoxLayout(this);
  v->addLayout(to);
  v->addWidget(lblKjzd);
  v->addLayout(from);
  v->addWidget(Memo1, 1);
  v->addLayout(buttons);
  resize(620, 560);

  connect(rdoFrmZD, &QRadioButton::clicked, this, [this] { rdoClick(); });
  connect(rdoFrmZT, &QRadioButton::clicked, this, [this] { rdoClick(); });
  connect(cmbFrmZD, &QComboBox::activated, this, [this] { cmbFrmZDSelect(); });
  connect(cmbFrmZT, &QComboBox::activated, this, [this] { cmbFrmZTSelect(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

TfrmJcBBCopy::~TfrmJcBBCopy() { FormClose(); }

void TfrmJcBBCopy::FormCreate() {
  rdoFrmZD->setChecked(true);
  if (OpenQuery(m_systems, DbFilePath(QString(TemplatesDbFile)),
                QStringLiteral("select * from zdGL0 order by xh "))) {
    try {
      for (m_systems->first(); !m_systems->eof(); m_systems->next())
        cmbFrmZD->addItem(m_systems->fieldByName(QStringLiteral("zdbh")).asString() + QLatin1Char(' ') +
                          m_systems->fieldByName(QStringLiteral("mc")).asString());
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(QString(TemplatesDbFile)));
    }
  }
  cmbFrmZD->setCurrentIndex(-1);
  FillAccountSetCombo(m_sets, cmbFrmZT, false);
  cmbFrmZT->setCurrentIndex(-1);
  Memo1->setPlainText(memoLines().join(QLatin1Char('\n')));
  rdoClick();
  FitFormToScreen(this);
}

void TfrmJcBBCopy::FormClose() {
  CloseQuery(m_systems, true);
  CloseQuery(m_sets, true);
}

void TfrmJcBBCopy::rdoClick() {
  cmbFrmZD->setVisible(rdoFrmZD->isChecked());
  cmbFrmZT->setVisible(rdoFrmZT->isChecked());
}

void TfrmJcBBCopy::cmbFrmZDSelect() {
  m_zdRule.clear();
  m_zdFile.clear();
  const QString item = cmbFrmZD->currentText().trimmed();
  if (item.isEmpty() || !m_systems) return;
  try {
    for (m_systems->first(); !m_systems->eof(); m_systems->next()) {
      const QString text = QString(m_systems->fieldByName(QStringLiteral("zdbh")).asString() +
                                   QLatin1Char(' ') + m_systems->fieldByName(QStringLiteral("mc")).asString())
                               .trimmed();
      if (text != item) continue;
      m_zdRule = m_systems->fieldByName(QStringLiteral("kjgs")).asString().trimmed();
      m_zdFile = m_systems->fieldByName(QStringLiteral("bbXls")).asString().trimmed();
      return;
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QString(TemplatesDbFile)));
  }
}

void TfrmJcBBCopy::cmbFrmZTSelect() {
  m_ztRule.clear();
  m_ztFile.clear();
  const QString name = cmbFrmZT->currentText().trimmed();
  if (name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  try {
    m_ztRule = m_sets->fieldByName(QStringLiteral("kjgs")).asString().trimmed();
    m_ztFile = ReportDefinitionFileName(int(m_sets->fieldByName(QStringLiteral("id")).asInteger()));
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QString(SystemDbFile)));
    m_ztRule.clear();
    m_ztFile.clear();
  }
}

void TfrmJcBBCopy::btnYESClick() {
  const bool fromSystem = rdoFrmZD->isChecked();
  ReportDefSource source;
  source.fromSystem = fromSystem;
  QComboBox* combo = fromSystem ? cmbFrmZD : cmbFrmZT;
  source.comboText = combo->currentIndex() >= 0 ? combo->currentText() : QString();
  source.setName = cmbFrmZT->currentText().trimmed();
  source.fileName = fromSystem ? m_zdFile : m_ztFile;
  source.codingRule = fromSystem ? m_zdRule : m_ztRule;
  const QString target = lblToZTMC->text();
  QString refusal = ReportDefSourceRefusal(source, target, SysDataDir);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要导入，并覆盖吗？"))) return;
  QString typed;
  if (!AskPassword(QStringLiteral("请输入你的密码(即进入本软件时【操作员登录】界面的密码)  "), typed,
                   QStringLiteral("密码确认")))
    return;
  if (!ReenteredPasswordMatches(typed)) {
    ShowMessage(QStringLiteral("密码不符，不能修改！"));
    return;
  }
  refusal = ReportDefRuleRefusal(source.codingRule, ReportDefTargetRule, target);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  const ReportCopyResult r =
      ReplaceReportDefinition(SysDataDir + source.fileName.trimmed(), SysDataDir, ReportDefTargetFile, Now());
  ShowMessage(r.done() ? QStringLiteral("导入成功！") : QStringLiteral("导入失败！"));
}
