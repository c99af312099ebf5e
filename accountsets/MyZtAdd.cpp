#include "accountsets/MyZtAdd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDataDirs.h"
#include "foundation/SetNames.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

const QString kDefaultRule = QStringLiteral("4333");

QLabel* hintPanel(QWidget* parent, const char* name) {
  auto* l = named(new QLabel(parent), name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setWordWrap(true);
  l->setMinimumHeight(48);
  return l;
}

const QString kNameHint =
    QStringLiteral("账套名称用来区分不同的账套；如：用单位的简称作为账套名称；不超过10个汉字；本项必须填写");
const QString kMonthHint =
    QStringLiteral("启用年月指可以开始填制凭证、登记账簿、制作报表的那个月份。本项必须填写");

QString lines(const QStringList& l) { return l.join(QLatin1Char('\n')); }

QString guidanceText() {
  return lines({QString(),
                QStringLiteral("●若不选择系统提供的会计科目，则："),
                QString(),
                QStringLiteral("  在随后的[ 基础设置 ]中需要手工输入会计科目、"),
                QStringLiteral("          设置期末结转凭证、定义会计报表等。"),
                QString(),
                QStringLiteral("●若选择了系统提供的会计科目，则："),
                QString(),
                QStringLiteral("  系统将自动提供上述内容，不需手工输入，"),
                QStringLiteral("          但仍可根据需要自由更改。"),
                QString(),
                QStringLiteral("  所以强烈推荐选择一个会计科目体系！"),
                QStringLiteral("          这样可减少很多初始化的工作量。"),
                QString(),
                QString(),
                QStringLiteral("●选择方法："),
                QString(),
                QStringLiteral("　有专门的制度，就选择专门的制度，"),
                QString(),
                QStringLiteral("　否则，就选择：小企业会计准则（可满足大部分企业）"),
                QStringLiteral("　　　　　　　　　企业会计准则（相对比较大的企业）"),
                QString()});
}

QString ruleHintText() {
  return lines({QString(), QStringLiteral("●关于编码规则的说明"), QString(),
                QStringLiteral("  示例：422表示最多分三级，"),
                QStringLiteral("        总长度为 4 + 2 + 2 = 8 位；"),
                QStringLiteral("        第一级占 4位，第二级和第三级均占 2位。"), QString()});
}

QString noSystemText() {
  return lines({QString(), QString(), QStringLiteral("●不选择系统提供的会计科目，则："), QString(),
                QStringLiteral("  在随后的【基础设置】中，均需手工输入"), QString(),
                QStringLiteral("●强烈建议你选择一个会计科目体系！"), QString(),
                QStringLiteral("  这样可减少很多初始化的工作量。")});
}

// A system whose catalogue holds no accounts: the set starts without any.
QString noChartText() {
  return lines({QString(), QString(), QStringLiteral("●注意：本制度没有提供会计科目！"), QString(),
                QStringLiteral("  用它创建的账套中没有任何会计科目，"),
                QStringLiteral("  须在[基础设置]-[会计科目与辅助科目设置]中"),
                QStringLiteral("  手工逐个增加会计科目。")});
}

QString systemNoteText() {
  return lines({QString(), QString(), QString(), QString(), QStringLiteral("●本处显示的会计科目仅供查看！"),
                QString(), QStringLiteral("  若需增加、删除、修改科目，"),
                QStringLiteral("  可在[基础设置]-[会计科目设置]中进行")});
}

}  // namespace

TfrmZtAdd::TfrmZtAdd(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmZtAdd"));
  setWindowTitle(QStringLiteral("创建新账套"));

  PageControl1 = named(new QTabWidget(this), "PageControl1");
  BuildNamePage();
  BuildUnitPage();
  BuildSystemPage();
  BuildConfirmPage();
  LayOutAndConnect();

  FormCreate();
}

// Page 1: the set's name and start month.
void TfrmZtAdd::BuildNamePage() {
  auto* page1 = named(new QWidget, "TabSheet1");
  EditA1 = namedEdit(page1, "EditA1", 40);
  EditA2 = namedEdit(page1, "EditA2", 4);
  EditA3 = namedEdit(page1, "EditA3", 2);
  lblAHint = hintPanel(page1, "lblAHint");
  ButtonA1 = namedButton(page1, "ButtonA1", QStringLiteral("下一步"));
  {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("账套名称"), page1), 0, 0);
    grid->addWidget(EditA1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("启用年"), page1), 1, 0);
    grid->addWidget(EditA2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("启用月"), page1), 2, 0);
    grid->addWidget(EditA3, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonA1);
    auto* v = new QVBoxLayout(page1);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(lblAHint);
    v->addLayout(buttons);
  }
  PageControl1->addTab(page1, QStringLiteral("第一步 设定账套名称与启用年月"));
}

// Page 2: the unit's details.
void TfrmZtAdd::BuildUnitPage() {
  auto* page2 = named(new QWidget, "TabSheet2");
  lblBMemo = named(new QLabel(page2), "lblBMemo");
  lblBMemo->setWordWrap(true);
  EditB1 = namedEdit(page2, "EditB1", 50);
  EditB2 = namedEdit(page2, "EditB2", 8);
  EditB3 = namedEdit(page2, "EditB3", 8);
  EditB4 = namedEdit(page2, "EditB4", 8);
  EditB5 = namedEdit(page2, "EditB5", 8);
  EditB6 = namedEdit(page2, "EditB6", 50);
  lblBHint = hintPanel(page2, "lblBHint");
  ButtonB1 = namedButton(page2, "ButtonB1", QStringLiteral("上一步"));
  ButtonB2 = namedButton(page2, "ButtonB2", QStringLiteral("下一步"));
  {
    auto* grid = new QGridLayout;
    const QStringList captions{QStringLiteral("单位名称"), QStringLiteral("单位主管"),
                               QStringLiteral("会计主管"), QStringLiteral("审核人"),
                               QStringLiteral("记帐人"),   QStringLiteral("纳税人识别号")};
    const QList<QLineEdit*> edits{EditB1, EditB2, EditB3, EditB4, EditB5, EditB6};
    for (int i = 0; i < edits.size(); ++i) {
      grid->addWidget(new QLabel(captions.at(i), page2), i, 0);
      grid->addWidget(edits.at(i), i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonB1);
    buttons->addWidget(ButtonB2);
    auto* v = new QVBoxLayout(page2);
    v->addWidget(lblBMemo);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(lblBHint);
    v->addLayout(buttons);
  }
  PageControl1->addTab(page2, QStringLiteral("第二步 输入单位信息"));
}

// Page 3: the accounting system and its coding rule.
void TfrmZtAdd::BuildSystemPage() {
  auto* page3 = named(new QWidget, "TabSheet3");
  lstZD = named(new QListWidget(page3), "lstZD");
  EditC1 = namedEdit(page3, "EditC1", 8);
  chkPause_zd = named(new QCheckBox(QStringLiteral("显示全部的会计制度"), page3), "chkPause_zd");
  StringGrid1 = named(new StringGrid(page3), "StringGrid1");
  MemoC1 = named(new QPlainTextEdit(page3), "MemoC1");
  MemoC1->setReadOnly(true);
  lblC3Memo = named(new QLabel(page3), "lblC3Memo");
  ButtonC1 = namedButton(page3, "ButtonC1", QStringLiteral("上一步"));
  ButtonC2 = namedButton(page3, "ButtonC2", QStringLiteral("下一步"));
  {
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("科目体系"), page3));
    left->addWidget(lstZD, 1);
    left->addWidget(chkPause_zd);
    auto* rule = new QHBoxLayout;
    rule->addWidget(new QLabel(QStringLiteral("编码规则："), page3));
    rule->addWidget(EditC1);
    left->addLayout(rule);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("科目预览"), page3));
    middle->addWidget(StringGrid1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(lblC3Memo);
    right->addWidget(MemoC1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(middle, 3);
    body->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonC1);
    buttons->addWidget(ButtonC2);
    auto* v = new QVBoxLayout(page3);
    v->addLayout(body, 1);
    v->addLayout(buttons);
  }
  PageControl1->addTab(page3, QStringLiteral("第三步 选择一套会计科目体系"));
}

// Page 4: confirm or give up.
void TfrmZtAdd::BuildConfirmPage() {
  auto* page4 = named(new QWidget, "TabSheet4");
  prgBar1 = named(new QProgressBar(page4), "prgBar1");
  ButtonD1 = namedButton(page4, "ButtonD1", QStringLiteral("上一步"));
  ButtonD2 = namedButton(page4, "ButtonD2", QStringLiteral("确定"));
  ButtonD3 = namedButton(page4, "ButtonD3", QStringLiteral("放弃&Z"));
  {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonD1);
    buttons->addWidget(ButtonD2);
    buttons->addWidget(ButtonD3);
    auto* v = new QVBoxLayout(page4);
    v->addStretch();
    v->addWidget(prgBar1);
    v->addStretch();
    v->addLayout(buttons);
  }
  PageControl1->addTab(page4, QStringLiteral("第四步 确认或放弃？"));
}

void TfrmZtAdd::LayOutAndConnect() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);

  // Digits only, also when text is pasted; the key filter below refuses the
  // keystroke itself.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  for (QLineEdit* e : {EditA2, EditA3, EditC1}) e->setValidator(digits);
  for (QLineEdit* e : {EditA1, EditA2, EditA3, EditB1, EditB2, EditB3, EditB4, EditB5, EditB6, EditC1})
    e->installEventFilter(this);
  lstZD->installEventFilter(this);

  connect(ButtonA1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonA1Click);
  connect(ButtonB1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonB1Click);
  connect(ButtonB2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonB2Click);
  connect(ButtonC1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonC1Click);
  connect(ButtonC2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonC2Click);
  connect(ButtonD1, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD1Click);
  connect(ButtonD2, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD2Click);
  connect(ButtonD3, &QPushButton::clicked, this, &TfrmZtAdd::ButtonD3Click);
  // The entry the user picked is the selected one, not the current one: a
  // list that takes the focus makes its first row current by itself.
  connect(lstZD, &QListWidget::itemSelectionChanged, this, [this] {
    if (SelectedSystemRow() >= 0) lstZDClick();
  });
  connect(chkPause_zd, &QCheckBox::clicked, this, &TfrmZtAdd::chkPause_zdClick);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
}

TfrmZtAdd::~TfrmZtAdd() { FormClose(); }

void TfrmZtAdd::FormCreate() {
  PageControl1->setCurrentIndex(0);
  lblBMemo->setText(QStringLiteral(
      "说明：本页除 [单位名称 ] 外，其他可以暂时不填；以后在 [账套管理－－修改账套信息 ] 里补充或修改！"));
  StringGrid1->setColumnCount(3);
  StringGrid1->setRowCount(3);
  StringGrid1->setFixedCols(1);
  StringGrid1->setColWidth(0, 30);
  StringGrid1->setColWidth(1, 70);
  StringGrid1->setColWidth(2, 180);
  StringGrid1->setRowTexts(0,
                           {QStringLiteral("行号"), QStringLiteral("科目代码"), QStringLiteral("科目名称")});
  for (int c = 0; c < 3; ++c) StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);
  EditA2->setText(QString::number(Today().year()));
  EditA3->setText(QString::number(Today().month()));
  EditC1->setText(kDefaultRule);
  m_templateFile.clear();
  if (OpenQuery(m_catalogue, TemplatesDbFile, SystemCatalogueSql)) {
    try {
      m_systems = ReadSystemCatalogue(*m_catalogue);
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), DbFilePath(TemplatesDbFile));
    }
  }
  FillSystemList();
}

void TfrmZtAdd::FormShow() {
  FitFormToScreen(this);
  PageControl1->setCurrentIndex(0);
  EditA1->setFocus();
  lstZD->setCurrentRow(-1);
  lstZD->clearSelection();
  MemoC1->setPlainText(guidanceText());
}

void TfrmZtAdd::FormClose() {
  if (m_closed) return;
  m_closed = true;
  CloseQuery(m_sets, true);
  CloseQuery(m_catalogue, true);
  CloseQuery(m_preview, true);
  QuitSpreadsheetApp(m_app);
}

void TfrmZtAdd::FillSystemList() {
  const QSignalBlocker block(lstZD);
  lstZD->clear();
  lstZD->addItems(SystemListEntries(m_systems, chkPause_zd->isChecked()));
  lstZD->setCurrentRow(-1);
  lstZD->clearSelection();
}

void TfrmZtAdd::GoToPage(int page, QWidget* focus) {
  PageControl1->setCurrentIndex(page);
  if (focus) focus->setFocus();
}

void TfrmZtAdd::ButtonA1Click() { GoToPage(1, EditB1); }
void TfrmZtAdd::ButtonB2Click() { GoToPage(2, lstZD); }
void TfrmZtAdd::ButtonC2Click() { GoToPage(3, ButtonD2); }
void TfrmZtAdd::ButtonB1Click() { GoToPage(0, EditA1); }
void TfrmZtAdd::ButtonC1Click() { GoToPage(1, EditB1); }
void TfrmZtAdd::ButtonD1Click() { GoToPage(2, lstZD); }
void TfrmZtAdd::ButtonD3Click() { close(); }

void TfrmZtAdd::ShowHint(QWidget* field) {
  if (field == EditA1) lblAHint->setText(kNameHint);
  if (field == EditA2 || field == EditA3) lblAHint->setText(kMonthHint);
  if (field == EditB1)
    lblBHint->setText(
        QStringLiteral("单位名称将被用于凭证/账簿/报表的某些地方；不能超过25个汉字；本项必须填写"));
  if (field == EditB2 || field == EditB3)
    lblBHint->setText(QStringLiteral("该项不能超过四个汉字；在制作报表时，你可能需要该信息；本项可以不填"));
  if (field == EditB4)
    lblBHint->setText(
        QStringLiteral("[ 审核人 ] 将被作为凭证的审核人自动写入凭证；不能超过四个汉字；本项可以不填"));
  if (field == EditB5) lblBHint->setText(QStringLiteral("该项不能超过四个汉字；本项可以不填"));
  if (field == EditB6) lblBHint->setText(QStringLiteral("本项可以不填"));
  if (field == EditC1) MemoC1->setPlainText(ruleHintText());
}

bool TfrmZtAdd::FieldNavigation(QWidget* field, int key) {
  const QList<QWidget*> page1{EditA1, EditA2, EditA3, ButtonA1};
  const QList<QWidget*> page2{EditB1, EditB2, EditB3, EditB4, EditB5, EditB6, ButtonB2};
  for (const QList<QWidget*>& order : {page1, page2}) {
    const int i = int(order.indexOf(field));
    if (i < 0) continue;
    if (isEnterKey(key) || key == Qt::Key_Down) {
      order.at(i + 1)->setFocus();
      return true;
    }
    if (key == Qt::Key_Up) {
      if (i > 0) order.at(i - 1)->setFocus();
      return true;
    }
  }
  if (field == lstZD && isEnterKey(key)) {
    ButtonC2->setFocus();
    return true;
  }
  // Enter in the rule field presses no button.
  return field == EditC1 && isEnterKey(key);
}

bool TfrmZtAdd::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::FocusIn:
      ShowHint(w);
      break;
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (m_checking || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      if (w == EditA2) EditA2Exit();
      if (w == EditA3) EditA3Exit();
      if (w == EditC1) EditC1Exit();
      break;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (FieldNavigation(w, key->key())) return true;
      if ((w == EditA2 || w == EditA3 || w == EditC1) && key->text().size() == 1 &&
          key->text().at(0).isPrint()) {
        auto* e = static_cast<QLineEdit*>(w);
        QChar c = key->text().at(0);
        FilterNumberKey(e->text(), e->selectionStart() >= 0 ? e->selectionStart() : e->cursorPosition(),
                        int(e->selectedText().size()), c, 1, 0);
        if (c.isNull()) return true;
      }
      break;
    }
    default:
      break;
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmZtAdd::EditA2Exit() {
  const int year = Today().year();
  if (CheckNumberInput(QStringLiteral("启用年"), EditA2->text(), 1, 0, year - 100, year + 100)) return true;
  m_checking = true;
  EditA2->setFocus();
  m_checking = false;
  return false;
}

bool TfrmZtAdd::EditA3Exit() {
  if (CheckNumberInput(QStringLiteral("启用月"), EditA3->text(), 1, 0, 1, 12)) return true;
  m_checking = true;
  EditA3->setFocus();
  m_checking = false;
  return false;
}

bool TfrmZtAdd::EditC1Exit() {
  EditC1->setText(EditC1->text().trimmed());
  const QString error = CodingRuleError(EditC1->text());
  if (error.isEmpty()) return true;
  m_checking = true;
  ShowMessage(error);
  EditC1->setFocus();
  m_checking = false;
  return false;
}

void TfrmZtAdd::chkPause_zdClick() { FillSystemList(); }

void TfrmZtAdd::ClearPreview(int rows) {
  StringGrid1->clearRows();
  StringGrid1->setRowCount(rows);
}

int TfrmZtAdd::FillPreview(int zdbh) {
  if (!OpenQuery(m_preview, TemplatesDbFile, PreviewAccountsSql(zdbh))) return -1;
  QList<PreviewAccount> accounts;
  try {
    accounts = ReadPreviewAccounts(*m_preview);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(TemplatesDbFile));
  }
  StringGrid1->setUpdatesEnabled(false);
  for (int i = 0; i < accounts.size(); ++i) {
    const int row = i + 1;
    if (row >= StringGrid1->rowCount()) StringGrid1->setRowCount(row + 1);
    StringGrid1->setRowTexts(row, {QString::number(row), accounts.at(i).dm, accounts.at(i).mc});
    for (int c = 0; c < 3; ++c)
      StringGrid1->setCellAlignment(c, row, c == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  }
  StringGrid1->setUpdatesEnabled(true);
  return int(accounts.size());
}

int TfrmZtAdd::SelectedSystemRow() const {
  const QList<QListWidgetItem*> items = lstZD->selectedItems();
  return items.isEmpty() ? -1 : lstZD->row(items.first());
}

void TfrmZtAdd::lstZDClick() {
  const int row = SelectedSystemRow();
  if (row < 0) return;
  const QString entry = lstZD->item(row)->text();
  lblC3Memo->setText(entry);
  EditC1->setText(kDefaultRule);
  m_templateFile.clear();
  QString description;
  const int zdbh = SystemNumberOfEntry(entry);
  if (const AccountingSystem* s = row > 0 ? FindSystem(m_systems, zdbh) : nullptr) {
    EditC1->setText(s->kjgs);
    m_templateFile = SystemTemplateFile(*s);
    description = SystemDescription(*s);
  }
  EditC1->setEnabled(row == 0);
  ClearPreview(2);
  if (row == 0) {
    MemoC1->setPlainText(noSystemText());
    return;
  }
  // A system without a chart says so before anything is created.
  const bool noChart = FillPreview(zdbh) == 0;
  MemoC1->setPlainText(description + QLatin1Char('\n') + (noChart ? noChartText() : systemNoteText()));
}

void TfrmZtAdd::StringGrid1DblClick() {
  const int row = SelectedSystemRow();
  if (row <= 0 || StringGrid1->currentRow() != StringGrid1->rowCount() - 1) return;
  if (!StartSpreadsheetApp(m_app, true, true, false)) return;
  ShowMessage(QStringLiteral("即将打开该制度对应的报表模板，\r\r但仅供观看，绝不能做任何修改！"));
  const int number = PreviewTemplateNumber(SystemNumberOfEntry(lstZD->item(row)->text(), 4));
  const QString file =
      DataRoot + QStringLiteral("sysdata/bbdy_zd") + QString::number(number) + QStringLiteral(".xlsx");
  sheets::Workbook* book = m_app->openWorkbook(file);
  if (!book) {
    ShowWarning(QStringLiteral("无法打开报表模板：\n") + file);
    return;
  }
  m_app->show(book, this);
  book->setSaved();
}

bool TfrmZtAdd::CheckWizardInput() {
  EditA1->setText(EditA1->text().trimmed());
  const QString name = EditA1->text();
  if (!CheckTextInput(QStringLiteral("账套名称"), name, 0, 2, 20, QStringLiteral("-1"),
                      QStringLiteral("-1"))) {
    GoToPage(0, EditA1);
    return false;
  }
  if (const QString refusal = AccountSetNameRefusal(name); !refusal.isEmpty()) {
    ShowMessage(refusal);
    GoToPage(0, EditA1);
    return false;
  }
  if (!OpenQuery(m_sets, SystemDbFile, QStringLiteral("select * from ztGL"))) return false;
  try {
    for (m_sets->first(); !m_sets->eof(); m_sets->next()) {
      if (SameSetName(m_sets->fieldByName(QStringLiteral("mc")).asString().trimmed(), name)) {
        ShowMessage(QStringLiteral("系统中已存在同名账套！\r\r请另起一个账套名称。"));
        CloseQuery(m_sets, false);
        GoToPage(0, EditA1);
        return false;
      }
    }
  } catch (const jetdb::Error&) {
    CloseQuery(m_sets, false);
    return false;
  }
  if (!CheckTextInput(QStringLiteral("单位名称"), EditB1->text().trimmed(), 0, 8, 50, QStringLiteral("-1"),
                      QStringLiteral("-1"))) {
    CloseQuery(m_sets, false);
    GoToPage(1, EditB1);
    return false;
  }
  if (SelectedSystemRow() < 0) {
    ShowMessage(QStringLiteral("请选择一个会计科目体系！"));
    CloseQuery(m_sets, false);
    GoToPage(2, lstZD);
    return false;
  }
  CloseQuery(m_sets, false);
  return true;
}

void TfrmZtAdd::ButtonD2Click() {
  // A year, month or rule refused on leaving its field never reaches the set.
  if (!EditA2Exit()) return GoToPage(0, EditA2);
  if (!EditA3Exit()) return GoToPage(0, EditA3);
  if (!EditC1Exit()) return GoToPage(2, EditC1);
  if (!CheckWizardInput()) return;

  NewAccountSet input;
  input.name = EditA1->text();
  input.beginYear = EditA2->text();
  input.beginMonth = EditA3->text();
  input.dwmc = EditB1->text();
  input.dwzg = EditB2->text();
  input.dwkj = EditB3->text();
  input.dwsh = EditB4->text();
  input.dwjz = EditB5->text();
  input.tid = EditB6->text();
  input.kjgs = EditC1->text();
  const int row = SelectedSystemRow();
  input.systemEntry = lstZD->item(row)->text();
  input.zdbh = row > 0 ? SystemNumberOfEntry(input.systemEntry) : 0;
  if (const AccountingSystem* s = input.zdbh > 0 ? FindSystem(m_systems, input.zdbh) : nullptr)
    input.zdLX = s->zdLX;
  input.templateFile = m_templateFile;

  prgBar1->setRange(0, 100);
  prgBar1->setValue(0);
  const CreateResult result = CreateAccountSet(input, [this](int position) {
    prgBar1->setValue(position);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  ShowMessage(result.message);
  if (result.outcome == CreateOutcome::Created) accept();
}
