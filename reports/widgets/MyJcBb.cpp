#include "reports/widgets/MyJcBb.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/JetError.h"
#include "reports/ReportWorkbook.h"
#include "reports/widgets/MyJcBBCopy.h"
#include "shell/MyHelpTexts.h"
#include "shell/MyZt_search.h"

namespace {

// The design right guards the import too: it replaces what is designed here.
constexpr int kRightsGroup = 30;
constexpr int kDesignRight = 43;
// The help topics of the labels, in their order.
constexpr int kFirstTopic = 4121;

struct TopicLabel {
  const char* label;
  const char* bevel;
  const char* text;
};
const TopicLabel kTopics[] = {
    {"lblTotal", "bvlTotal", "　报表生成概述"},   {"lblStep", "bvlStep", "　报表生成步骤"},
    {"lblUse1", "bvlUse1", "　公式使用举例(一)"}, {"lblUse2", "bvlUse2", "　公式使用举例(二)"},
    {"lblUse3", "bvlUse3", "　公式使用举例(三)"}, {"lblUse4", "bvlUse4", "　公式使用举例(四)"},
    {"lblUse5", "bvlUse5", "　公式使用举例(五)"}, {"lblTest", "bvlTest", "　公式测试、练习"},
    {"lblOther", "bvlOther", "　几个概念的说明"},
};

const QString kHint = QStringLiteral("\n\n　←鼠标指向各个项目时，有具体说明。");

}  // namespace

TfrmJcBb::TfrmJcBb(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcBb"));
  setWindowTitle(QStringLiteral("报表设计"));
  lblTitle = titleLabel(this, QStringLiteral("报表设计"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(240);
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(32);
  btnDesign = namedButton(this, "btnDesign", QStringLiteral("开始设计"));
  btnCopy = namedButton(this, "btnCopy", QStringLiteral("从别处导入"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnFormulaTable = namedButton(this, "btnFormulaTable", QStringLiteral("财务公式一览表"));
  for (QPushButton* b : {pnlZT_filter, btnDesign, btnCopy, btnClose, btnFormulaTable})
    b->setAutoDefault(false);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* topics = new QGridLayout;
  int row = 0;
  for (const TopicLabel& t : kTopics) {
    QLabel* label = namedLabel(this, t.label, QString::fromUtf8(t.text));
    label->setMinimumHeight(28);
    label->setAttribute(Qt::WA_Hover);
    label->installEventFilter(this);
    auto* bevel = named(new QFrame(this), t.bevel);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->hide();
    // The bevel lies under its label, 3 pixels higher.
    topics->addWidget(bevel, row, 0);
    topics->addWidget(label, row, 0);
    topicLabels << label;
    topicBevels << bevel;
    ++row;
  }
  topics->setRowStretch(row, 1);
  topics->addWidget(btnFormulaTable, row + 1, 0);

  auto* set = new QHBoxLayout;
  set->addWidget(new QLabel(QStringLiteral("选择账套："), this));
  set->addWidget(cmbZT, 1);
  set->addWidget(pnlZT_filter);
  set->addWidget(btnDesign);
  set->addWidget(btnCopy);
  set->addWidget(btnClose);
  auto* body = new QHBoxLayout;
  body->addLayout(topics);
  body->addWidget(Memo1, 1);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle);
  v->addLayout(set);
  v->addLayout(body, 1);
  resize(900, 620);

  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(btnDesign, &QPushButton::clicked, this, [this] { btnDesignClick(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(btnFormulaTable, &QPushButton::clicked, this, [this] { btnFormulaTableClick(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

TfrmJcBb::~TfrmJcBb() {
  FormClose();
  delete m_formulas.data();
}

void TfrmJcBb::FormCreate() {
  m_hasSets = FillAccountSetCombo(m_sets, cmbZT, false);
  cmbZT->setCurrentIndex(-1);
  Memo1->setPlainText(kHint);
  FitFormToScreen(this);
}

void TfrmJcBb::FormShow() {
  pnlZT_filter->setVisible(cmbZT->count() > 4);
  if (cmbZT->count() == 1)
    cmbZT->setCurrentIndex(0);
  else if (m_sets)
    cmbZT->setCurrentIndex(DefaultAccountSetIndexCombo(m_sets, cmbZT));
  cmbZTSelect();
}

void TfrmJcBb::FormClose() {
  CloseQuery(m_sets, true);
  QuitSpreadsheetApp(m_app);
}

bool TfrmJcBb::eventFilter(QObject* watched, QEvent* event) {
  const int index = topicLabels.indexOf(qobject_cast<QLabel*>(watched));
  if (index >= 0 && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
    ShowTopic(index, event->type() == QEvent::Enter);
  return FormDialog::eventFilter(watched, event);
}

void TfrmJcBb::ShowTopic(int index, bool entered) {
  QLabel* label = topicLabels.at(index);
  label->setStyleSheet(entered ? QStringLiteral("color: rgb(250, 0, 0);") : QString());
  topicBevels.at(index)->setVisible(entered);
  if (!entered) return;
  label->raise();
  Memo1->setPlainText(HelpTopicLines(kFirstTopic + index).join(QLatin1Char('\n')));
}

void TfrmJcBb::cmbZTSelect() {
  m_id = 0;
  m_dbName.clear();
  m_setName.clear();
  m_eMail.clear();
  m_rule.clear();
  m_fileName.clear();
  const QString name = cmbZT->currentText().trimmed();
  if (cmbZT->currentIndex() < 0 || name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  QString db;
  try {
    m_id = int(m_sets->fieldByName(QStringLiteral("id")).asInteger());
    db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
    m_eMail = m_sets->fieldByName(QStringLiteral("eMail")).asString();
    m_rule = m_sets->fieldByName(QStringLiteral("kjgs")).asString().trimmed();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QString(SystemDbFile)));
    m_id = 0;
    return;
  }
  m_setName = name;
  m_fileName = ReportDefinitionFileName(m_id);
  if (AccountSetDbExists(db, true)) m_dbName = db;
}

QString TfrmJcBb::DefinitionPath() const {
  return m_fileName.isEmpty() ? QString() : SysDataDir + m_fileName;
}

void TfrmJcBb::btnDesignClick() {
  if (cmbZT->currentIndex() < 0 || m_fileName.isEmpty()) {
    ShowMessage(QStringLiteral("请选择一个账套！"));
    return;
  }
  const QString path = DefinitionPath();
  if (!QFileInfo::exists(path)) {
    StartSpreadsheetApp(m_app, true, true, false);
    sheets::Workbook* book = m_app->addWorkbook();
    if (!book || !SaveWorkbookAs(book, path)) {
      QuitSpreadsheetApp(m_app);
      ShowMessage(QStringLiteral("创建报表定义表失败！\r\r") + QDir::toNativeSeparators(path));
      return;
    }
    QuitSpreadsheetApp(m_app);
  }
  EditWorkbookFile(m_app, path, this);
}

void TfrmJcBb::btnFormulaTableClick() {
  if (!m_formulas) m_formulas = new TfrmFuns_List(nullptr);
  m_formulas->show();
  m_formulas->raise();
}

void TfrmJcBb::btnCopyClick() {
  if (!HasRight(kRightsGroup, kDesignRight)) return;
  if (m_dbName.isEmpty() || cmbZT->currentIndex() < 0) {
    ShowMessage(QStringLiteral("请先选择一个账套！"));
    return;
  }
  TfrmJcBBCopy copy(this);
  copy.lblToZTMC->setText(m_setName);
  copy.ReportDefTargetFile = m_fileName;
  copy.ReportDefTargetRule = m_rule;
  copy.lblKjzd->setText(m_eMail.startsWith(QStringLiteral("ZD="))
                            ? QStringLiteral("【原来所用制度：") + m_eMail.mid(3, 50) + QStringLiteral("】")
                            : QStringLiteral("【原来所用制度：未知】"));
  copy.exec();
}

void TfrmJcBb::pnlZT_filterClick() {
  m_dbName.clear();
  FillAccountSetCombo(m_sets, cmbZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}
