#include "accountsets/MyQtXls.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/SystemErrorText.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmQtXls* frmQtXls = nullptr;

QStringList HandyWorkbookNames(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.xls*")});
  dir.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  return dir.entryList();
}

TfrmQtXls::TfrmQtXls(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmQtXls"));
  setWindowTitle(QStringLiteral("实用财务小助手"));
  resize(760, 500);

  Panel1 = namedLabel(this, "Panel1");
  Panel1->setAlignment(Qt::AlignCenter);
  lstXls = named(new QListWidget(this), "lstXls");
  lstXls->setSortingEnabled(true);
  Panel2 = namedLabel(this, "Panel2", QStringLiteral("说明"));
  Panel2->setAlignment(Qt::AlignCenter);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  chkDspSht = named(
      new QCheckBox(QStringLiteral("点击表格时即在右侧显示其所包含的工作表（机器速度若慢则建议不选）"), this),
      "chkDspSht");
  btnAdd = namedButton(this, "btnAdd", QStringLiteral("从外部加入表"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除所选表"));
  btnOpen = namedButton(this, "btnOpen", QStringLiteral("打开所选表"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));

  auto* left = new QVBoxLayout;
  left->addWidget(Panel1);
  left->addWidget(lstXls, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(Panel2);
  right->addWidget(Memo1, 1);
  auto* h = new QHBoxLayout;
  h->addLayout(left, 1);
  h->addLayout(right, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(h, 1);
  v->addWidget(chkDspSht);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnDel, btnOpen}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  v->addLayout(buttons);

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(lstXls, &QListWidget::itemClicked, this, [this] { lstXlsClick(); });
  connect(lstXls, &QListWidget::itemDoubleClicked, this, [this] { btnOpenClick(); });
  FormCreate();
}

TfrmQtXls::~TfrmQtXls() { FormClose(); }

void TfrmQtXls::FormCreate() {
  lstXls->addItems(HandyWorkbookNames(OtherDir));
  Panel1->setText(QStringLiteral("现有表( 共 ") + QString::number(lstXls->count()) + QStringLiteral(" 张 )"));
  Memo1->setPlainText(
      QStringList{QString(), QStringLiteral("●本系统在这里提供一些常用的 Excel表格以供使用。"), QString(),
                  QStringLiteral("●可以点击“加入新表”以便从别的地方加入一些有用的"), QString(),
                  QStringLiteral("  Excel表到本系统中；但请注意："), QString(),
                  QStringLiteral("  与系统默认表格名字有冲突的表，即使加入也无效。"), QString(),
                  QStringLiteral("●也可以点击“删除所选表”以便删除不需要的表格。"), QString(),
                  QStringLiteral("●还可以打开这里的表，修改至符合要求。"), QString(),
                  QStringLiteral("●系统本身不使用这里所列的表格的任何数据。")}
          .join(QLatin1Char('\n')));
}

void TfrmQtXls::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FitFormToScreen(this);
}

void TfrmQtXls::FormClose() { QuitSpreadsheetApp(m_app); }

void TfrmQtXls::ShowCount() {
  Panel1->setText(QStringLiteral("表格列表(共有 ") + QString::number(lstXls->count()) +
                  QStringLiteral(" 张)"));
}

QString TfrmQtXls::ChosenFile() const {
  const QListWidgetItem* item = lstXls->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

void TfrmQtXls::btnAddClick() {
  const QString chosen =
      ChooseOpenFile(QString(), QString(), QStringLiteral("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (chosen.isEmpty()) return;
  const QFileInfo file(chosen);
  const QString folder = QDir::cleanPath(file.absolutePath());
  if (folder.compare(QDir::cleanPath(OtherDir), Qt::CaseInsensitive) == 0) {
    ShowMessage(QStringLiteral("不能从本处选择！"));
    return;
  }
  for (const QString& name : QDir(OtherDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (name.compare(file.fileName(), Qt::CaseInsensitive) == 0) {
      ShowMessage(QStringLiteral("本系统中已存在同名文件，无法加入！"));
      return;
    }
  // Never over a file of that name (copy refuses an existing target).
  if (!QFile::copy(file.filePath(), OtherDir + file.fileName())) {
    ShowMessage(QStringLiteral("加入失败！"));
    return;
  }
  lstXls->addItem(file.fileName());
  ShowCount();
  ShowMessage(QStringLiteral("加入完毕！"));
}

void TfrmQtXls::btnDelClick() {
  const QString name = ChosenFile();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张表。"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除当前所选中的表格吗？"))) return;
  QuitSpreadsheetApp(m_app);
  const QString path = OtherDir + name;
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    ShowMessage(QStringLiteral("删除失败！"));
    return;
  }
  delete lstXls->currentItem();
  lstXls->setCurrentItem(nullptr);
  Memo1->clear();
  ShowCount();
  ShowMessage(QStringLiteral("删除成功！"));
}

void TfrmQtXls::btnOpenClick() {
  const QString name = ChosenFile();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张具体的表。"));
    return;
  }
  StartSpreadsheetApp(m_app, true, true, false);
  sheets::Workbook* book = m_app->openWorkbook(OtherDir + name);
  if (!book) {
    ShowMessage(m_app->errorString());
    return;
  }
  m_app->show(book, this);
}

void TfrmQtXls::lstXlsClick() {
  const QString name = ChosenFile();
  if (name.isEmpty()) return;
  Panel2->setText(name);
  if (!chkDspSht->isChecked()) return;
  StartSpreadsheetApp(m_app, true, false, false);
  sheets::Workbook* book = m_app->openWorkbook(OtherDir + name);
  if (!book) {
    Memo1->setPlainText(SystemErrorText(m_app->errorString()));
    return;
  }
  QStringList lines{QString(), QStringLiteral("该表格中共有如下几个工作表：")};
  for (int i = 0; i < book->sheetCount(); ++i)
    lines << QString() << QStringLiteral("●") + book->sheet(i)->name();
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}
