#include "reports/widgets/MyScBb.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "platform/db/JetError.h"
#include "reports/ReportFiles.h"
#include "shell/MyCalc.h"
#include "shell/MyHelp.h"
#include "shell/MyZt_search.h"

namespace {

const char kChooseReport[] = "请先选择一个账套与具体的报表。";
const QString kDirSection = QStringLiteral("Dir");
const QString kExportKey = QStringLiteral("ExpBBDir");

QString WithSlash(QString folder) {
  folder = QDir::fromNativeSeparators(folder.trimmed());
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

TfrmScBb::TfrmScBb(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmScBb"));
  setWindowTitle(QStringLiteral("报表输出"));
  lblTitle = titleLabel(this, QStringLiteral("报表输出"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);

  pnlZT = namedLabel(this, "pnlZT");
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(32);
  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setMinimumWidth(200);
  ListBox1 = named(new QListWidget(this), "ListBox1");
  ListBox1->setToolTip(QStringLiteral("双击所选的报表名称即可直接打开该报表"));
  chkOrder = named(new QCheckBox(QStringLiteral("倒序排序"), this), "chkOrder");
  chkOrder->setChecked(true);
  Panel2 = namedLabel(this, "Panel2");
  Panel3 = namedLabel(this, "Panel3");
  Panel3->setWordWrap(true);
  btnQuery = namedButton(this, "btnQuery", QStringLiteral("确定"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除选中的报表"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("报表的各种问题的处理方法"));
  lblExport = namedLabel(this, "lblExport", QStringLiteral("将选中的表导出到外部"));
  lblToDir = namedLabel(this, "lblToDir");
  lblToDir->setMinimumWidth(160);
  btnSelDir = namedButton(this, "btnSelDir", QStringLiteral("选择导出路径"));
  btnToDir = namedButton(this, "btnToDir", QStringLiteral("导出"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  for (QPushButton* b : {pnlZT_filter, btnQuery, btnDel, btnHelp, btnSelDir, btnToDir, btnClose})
    b->setAutoDefault(false);

  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT, 1);
  head->addWidget(pnlZT_filter);
  auto* left = new QVBoxLayout;
  left->addLayout(head);
  left->addWidget(lstZT, 1);
  auto* order = new QHBoxLayout;
  order->addWidget(Panel2, 1);
  order->addWidget(chkOrder);
  auto* actions = new QHBoxLayout;
  actions->addWidget(btnQuery);
  actions->addWidget(btnDel);
  actions->addStretch();
  actions->addWidget(btnHelp);
  auto* exportRow = new QHBoxLayout;
  exportRow->addWidget(lblExport);
  exportRow->addWidget(lblToDir, 1);
  exportRow->addWidget(btnSelDir);
  exportRow->addWidget(btnToDir);
  auto* right = new QVBoxLayout;
  right->addLayout(order);
  right->addWidget(ListBox1, 1);
  right->addLayout(actions);
  right->addLayout(exportRow);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(right, 5);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Panel3, 1);
  bottom->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle);
  v->addLayout(body, 1);
  v->addLayout(bottom);
  resize(860, 560);

  connect(lstZT, &QListWidget::itemClicked, this, [this] { lstZTClick(); });
  connect(lstZT, &QListWidget::currentRowChanged, this, [this] { lstZTClick(); });
  connect(chkOrder, &QCheckBox::toggled, this, [this] { chkOrderClick(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { btnQueryClick(); });
  connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(411); });
  connect(btnSelDir, &QPushButton::clicked, this, [this] { btnSelDirClick(); });
  connect(btnToDir, &QPushButton::clicked, this, [this] { btnToDirClick(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

TfrmScBb::~TfrmScBb() { FormClose(); }

void TfrmScBb::FormCreate() {
  lblToDir->setText(IniReadString(IniFileName(), kDirSection, kExportKey, QString()).trimmed());
  setToolTip(QStringLiteral("[无汉字输入法时]按等号调出计算器"));
  m_hasSets = FillAccountSetList(m_sets, lstZT, true);
  pnlZT->setText(QStringLiteral("选择账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
  Panel3->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0);"));
  Panel3->setText(
      QStringLiteral("①[日常业务－期末处理]时会生成报表，生成后的报表出现在这里；"
                     "②关于报表的生成原理，请见[基础设置－报表设计]界面上的说明"));
  FitFormToScreen(this);
}

void TfrmScBb::FormShow() {
  pnlZT_filter->setVisible(lstZT->count() > 4);
  int row = -1;
  if (lstZT->count() == 1)
    row = 0;
  else if (m_sets)
    row = DefaultAccountSetIndexList(m_sets, lstZT);
  if (row >= 0) {
    QSignalBlocker block(lstZT);
    lstZT->setCurrentRow(row);
    lstZTClick();
  }
  lstZT->setFocus();
}

void TfrmScBb::FormClose() {
  CloseQuery(m_sets, true);
  QuitSpreadsheetApp(m_app);
}

void TfrmScBb::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Equal) {
    ShowCalculator(this);
    return;
  }
  FormDialog::keyPressEvent(event);
}

void TfrmScBb::lstZTClick() {
  const QListWidgetItem* item = lstZT->currentItem();
  if (!item || !m_sets) return;
  m_id = 0;
  m_found.clear();
  ListBox1->clear();
  Panel2->clear();
  if (!LocateAccountSet(m_sets, item->text().trimmed())) return;
  try {
    auto number = [this](const char* f) {
      return int(m_sets->fieldByName(QString::fromLatin1(f)).asInteger());
    };
    m_id = number("id");
    m_beginYear = number("beginYear");
    m_beginMonth = number("beginMonth");
    m_jzYear = number("jzYear");
    m_jzMonth = number("jzMonth");
    m_unitName = m_sets->fieldByName(QStringLiteral("dwmc")).asString();
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QString(SystemDbFile)));
    m_id = 0;
    return;
  }
  m_found = MonthReportFiles(ReportDir, m_id, false);
  FillReports();
  Panel2->setText(QStringLiteral("(共 %1 个表文件；账套启用年月：%2.%3；记账年月：%4.%5)")
                      .arg(m_found.size())
                      .arg(m_beginYear)
                      .arg(m_beginMonth)
                      .arg(m_jzYear)
                      .arg(m_jzMonth));
}

void TfrmScBb::FillReports() {
  ListBox1->clear();
  if (chkOrder->isChecked())
    for (auto it = m_found.crbegin(); it != m_found.crend(); ++it) ListBox1->addItem(*it);
  else
    ListBox1->addItems(m_found);
}

void TfrmScBb::chkOrderClick() { FillReports(); }

QString TfrmScBb::ChosenReport() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return m_id > 0 && item && item->isSelected() ? item->text() : QString();
}

void TfrmScBb::btnQueryClick() {
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QString::fromUtf8(kChooseReport));
    return;
  }
  StartSpreadsheetApp(m_app, true, true, false);
  sheets::Workbook* book = m_app->openWorkbook(ReportDir + name);
  if (!book) {
    ShowMessage(QStringLiteral("打开失败！\r\r") + m_app->errorString());
    return;
  }
  m_app->show(book, this);
}

void TfrmScBb::btnDelClick() {
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QString::fromUtf8(kChooseReport));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除当前所选中的报表吗？"))) return;
  // A workbook this window opened is let go first.
  QuitSpreadsheetApp(m_app);
  if (!DeleteMonthReport(ReportDir, name)) {
    ShowMessage(QStringLiteral("删除失败！"));
    return;
  }
  m_found.removeAll(name);
  delete ListBox1->currentItem();
  ListBox1->setCurrentItem(nullptr);
  ShowMessage(QStringLiteral("删除成功！"));
}

void TfrmScBb::btnSelDirClick() {
  const QString chosen = ChooseFolder(QStringLiteral("请选择一个文件夹"), lblToDir->text());
  if (chosen.trimmed().isEmpty()) return;
  lblToDir->setText(WithSlash(chosen));
  IniNote(IniFileName(), kDirSection, kExportKey, lblToDir->text());
}

void TfrmScBb::btnToDirClick() {
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套、与具体的报表。"));
    return;
  }
  const QString folder = WithSlash(lblToDir->text());
  const QString refusal = ReportExportRefusal(folder, DataRoot);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  ReportCopyResult r = ExportMonthReport(ReportDir, name, folder, m_unitName, false);
  if (r.outcome == ReportCopyResult::Outcome::TargetExists) {
    if (!AskYesNo(QDir::toNativeSeparators(r.targetPath) + QStringLiteral("\r\r该文件已存在，要覆盖吗？")))
      return;
    r = ExportMonthReport(ReportDir, name, folder, m_unitName, true);
  }
  switch (r.outcome) {
    case ReportCopyResult::Outcome::Done:
      IniNote(IniFileName(), kDirSection, kExportKey, folder);
      ShowMessage(QStringLiteral("导出完毕！"));
      return;
    case ReportCopyResult::Outcome::TargetInUse:
      ShowMessage(QStringLiteral("导出失败！\r\r请先关闭正在打开的：") +
                  QDir::toNativeSeparators(r.targetPath));
      return;
    case ReportCopyResult::Outcome::TargetExists:
      return;
    case ReportCopyResult::Outcome::SourceMissing:
    case ReportCopyResult::Outcome::Failed:
      ShowMessage(QStringLiteral("导出失败！"));
      return;
  }
}

void TfrmScBb::pnlZT_filterClick() {
  // The refilled list has lost the chosen set: its workbooks go with it,
  // so nothing listed belongs to a set the list no longer shows.
  {
    const QSignalBlocker quiet(lstZT);
    FillAccountSetList(m_sets, lstZT, true);
  }
  m_id = 0;
  m_found.clear();
  ListBox1->clear();
  Panel2->clear();
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (lstZT->currentRow() >= 0) lstZTClick();
  lstZT->setFocus();
}
