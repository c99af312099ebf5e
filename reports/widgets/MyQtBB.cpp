#include "reports/widgets/MyQtBB.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/UpDown.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/sheets/Workbook.h"
#include "reports/AccountListChanges.h"
#include "reports/FormulaContext.h"
#include "reports/QtBBFiles.h"
#include "reports/ReportWorkbook.h"
#include "reports/StatementChecks.h"
#include "reports/widgets/MyFuns_List.h"
#include "shell/MyZt_search.h"

TfrmQtBB* frmQtBB = nullptr;

namespace {

const char kNoTable[] = "目前没有任何可设计的表，请先点击【新增一张表】增加表。";
const char kCloseSpreadsheets[] = "▲产生错误！\r\r  请先手工关闭所有的 Excel 文件再运行这里。";
const char kFillFailed[] = "▲错误：生成报表时产生错。";
// As the query windows refuse a month before the set's start.
const char kBeforeStart[] = "时间不要早于启用年月！";

QStringList memoLines() {
  return {QStringLiteral(" 说明："),
          QStringLiteral(" 1) 操作顺序为：点击[设计]，然后利用财务公式设计任意的表，"),
          QStringLiteral("    设计后，即可随时点击[生成并查看]随时生成、查看结果。"),
          QStringLiteral(" 2) 为了加快处理速度，对每个表只会处理第一张sheet。"),
          QStringLiteral(" 3) 每一张表都可以对不同的账套进行生成，"),
          QStringLiteral("    但因为不同账套科目代码可能是不同的，将影响生成的结果。"),
          QStringLiteral(" 4) 在这里设计并生成的表，和利用[基础设置－－报表设计]来设计，"),
          QStringLiteral("    并通过[期末处理]生成的表，两者结果完全一样，区别在于："),
          QStringLiteral("    这里的表生成时不会先进行结转、结账等，也不影响任何其他地方。"),
          QStringLiteral("    所以，可以在这里练习财务公式的使用，也可设计并生成任意的表。")};
}

}  // namespace

TfrmQtBB::TfrmQtBB(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmQtBB"));
  setWindowTitle(QStringLiteral("快捷会计报表"));
  lblTitle = titleLabel(this, QStringLiteral("快捷会计报表"));
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);

  pnlBB = namedLabel(this, "pnlBB", QStringLiteral("现有表"));
  pnlBB->setAlignment(Qt::AlignCenter);
  lstBB = named(new QListWidget(this), "lstBB");
  btnCreate = namedButton(this, "btnCreate", QStringLiteral("新建表"));
  btnDel = namedButton(this, "btnDel", QStringLiteral("删除表"));
  btnRename = namedButton(this, "btnRename", QStringLiteral("更改表名"));
  btnAdd = namedButton(this, "btnAdd", QStringLiteral("从外部加入表"));
  btnDesign = namedButton(this, "btnDesign", QStringLiteral("设计"));
  btnRun = namedButton(this, "btnRun", QStringLiteral("生成并查看"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  btnFormula = namedButton(this, "btnFormula", QStringLiteral("财务公式一览表"));
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(32);
  for (QPushButton* b :
       {btnCreate, btnDel, btnRename, btnAdd, btnDesign, btnRun, btnClose, btnFormula, pnlZT_filter})
    b->setAutoDefault(false);

  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(240);
  lblBeginYM = namedLabel(this, "lblBeginYM");
  lblJzYM = namedLabel(this, "lblJzYM");
  edtY = namedEdit(this, "edtY", 4);
  edtY->setFixedWidth(56);
  UpDownY = new UpDown(this, "UpDownY", 1972, 3000);
  UpDownY->setAssociate(edtY);
  edtM = namedEdit(this, "edtM", 2);
  edtM->setFixedWidth(36);
  UpDownM = new UpDown(this, "UpDownM", 1, 12);
  UpDownM->setAssociate(edtM);

  prgBar1 = named(new QProgressBar(this), "prgBar1");
  prgBar2 = named(new QProgressBar(this), "prgBar2");
  for (QProgressBar* b : {prgBar1, prgBar2}) b->setTextVisible(false);
  lblPrgBar2 = namedLabel(this, "lblPrgBar2");
  memDesign = named(new QPlainTextEdit(this), "memDesign");
  memDesign->setReadOnly(true);
  memDesign->setMaximumHeight(56);
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  lblDir = namedLabel(this, "lblDir");
  memDir = namedEdit(this, "memDir", 32767);
  memDir->setReadOnly(true);

  // Left: the library and its upkeep.
  auto* left = new QVBoxLayout;
  left->addWidget(pnlBB);
  left->addWidget(lstBB, 1);
  auto* upkeep = new QGridLayout;
  upkeep->addWidget(btnCreate, 0, 0);
  upkeep->addWidget(btnDel, 0, 1);
  upkeep->addWidget(btnRename, 1, 0);
  upkeep->addWidget(btnAdd, 1, 1);
  left->addLayout(upkeep);

  // Right: what to fill from, and the fill.
  auto* set = new QHBoxLayout;
  set->addWidget(new QLabel(QStringLiteral("选择账套："), this));
  set->addWidget(cmbZT, 1);
  set->addWidget(pnlZT_filter);
  auto* months = new QHBoxLayout;
  months->addWidget(lblBeginYM);
  months->addWidget(lblJzYM);
  months->addStretch();
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel(QStringLiteral("生成年月："), this));
  period->addWidget(edtY);
  period->addWidget(UpDownY);
  period->addWidget(new QLabel(QStringLiteral("年"), this));
  period->addWidget(edtM);
  period->addWidget(UpDownM);
  period->addWidget(new QLabel(QStringLiteral("月"), this));
  period->addStretch();
  period->addWidget(btnDesign);
  period->addWidget(btnRun);
  auto* design = new QHBoxLayout;
  design->addWidget(memDesign, 1);
  design->addWidget(btnFormula);
  auto* dir = new QHBoxLayout;
  dir->addWidget(lblDir);
  dir->addWidget(memDir, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(set);
  right->addLayout(months);
  right->addLayout(period);
  right->addWidget(prgBar1);
  right->addWidget(prgBar2);
  right->addWidget(lblPrgBar2);
  right->addLayout(design);
  right->addWidget(Memo1, 1);
  right->addLayout(dir);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(right, 5);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lblTitle);
  v->addLayout(body, 1);
  v->addLayout(bottom);
  resize(900, 600);

  m_edits = new FieldEdits(this);
  m_edits->watch(edtY, true, [](const QString& t) { return CheckYearText(QStringLiteral("年"), t); });
  m_edits->watch(edtM, false,
                 [](const QString& t) { return CheckNumberRange(QStringLiteral("月"), t, 1, 12); });
  m_edits->exempt(btnClose);
  edtY->installEventFilter(this);
  edtM->installEventFilter(this);

  connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDesign, &QPushButton::clicked, this, [this] { btnDesignClick(); });
  connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
  connect(btnFormula, &QPushButton::clicked, this, [this] { btnFormulaClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(UpDownY, &UpDown::released, this, [this] { CheckYear(); });
  connect(UpDownM, &UpDown::released, this, [this] { CheckMonth(); });
  FormCreate();
}

TfrmQtBB::~TfrmQtBB() {
  FormClose();
  delete m_formulas.data();
  if (frmQtBB == this) frmQtBB = nullptr;
}

void TfrmQtBB::FormCreate() {
  lblDir->setText(QStringLiteral("本处报表所在路径："));
  memDir->setText(QDir::toNativeSeparators(DataRoot + QStringLiteral("快捷报表/")));
  prgBar2->hide();
  memDesign->setPlainText(QStringLiteral("\n  设计时可以使用本系统提供的任何财务公式："));
  Memo1->setPlainText(memoLines().join(QLatin1Char('\n')));
  const QDate today = Today();
  edtY->setText(QString::number(today.year()));
  edtM->setText(QString::number(today.month()));
  UpDownY->setPosition(today.year());
  UpDownM->setPosition(today.month());
  // Paused sets too: a quick report only reads. No set is chosen yet.
  m_hasSets = FillAccountSetCombo(m_sets, cmbZT, true);
  cmbZT->setCurrentIndex(-1);
  FitFormToScreen(this);
}

bool TfrmQtBB::HasAccountSets() const { return m_hasSets; }

void TfrmQtBB::FormShow() {
  lstBB->clear();
  lstBB->addItems(QuickReportNames(QuickReportDir));
  ShowCount(true);
  pnlZT_filter->setVisible(cmbZT->count() > 4);
}

void TfrmQtBB::FormClose() {
  CloseQuery(m_sets, true);
  // A filled quick report still shown goes with the window.
  QuitSpreadsheetApp(m_app);
}

void TfrmQtBB::ShowCount(bool shown) {
  const QString n = QString::number(lstBB->count());
  pnlBB->setText(shown ? QStringLiteral("现有表( 共 ") + n + QStringLiteral(" 张 )")
                       : QStringLiteral("现有表( 共 ") + n + QStringLiteral(" 张)"));
}

QString TfrmQtBB::ChosenReport() const {
  const QListWidgetItem* item = lstBB->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

bool TfrmQtBB::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edtY && (isEnterKey(key) || key == Qt::Key_Down)) edtM->setFocus();
    if (watched == edtM && key == Qt::Key_Up) edtY->setFocus();
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmQtBB::CheckYear() { return CheckYearText(QStringLiteral("年"), edtY->text()); }

bool TfrmQtBB::CheckMonth() { return CheckNumberRange(QStringLiteral("月"), edtM->text(), 1, 12); }

void TfrmQtBB::ForgetSet() {
  m_id = 0;
  m_dbName.clear();
  m_setName.clear();
}

void TfrmQtBB::cmbZTSelect() {
  lblBeginYM->clear();
  lblJzYM->clear();
  ForgetSet();
  const QString name = cmbZT->currentText().trimmed();
  if (name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  QString db;
  try {
    auto text = [this](const char* f) { return m_sets->fieldByName(QString::fromLatin1(f)).asString(); };
    auto number = [this](const char* f) {
      return int(m_sets->fieldByName(QString::fromLatin1(f)).asInteger());
    };
    m_id = number("id");
    db = text("dbname").trimmed();
    m_unitName = text("dwmc");
    m_taxNumber = text("TID");
    m_unitHead = text("dwzg");
    m_unitAccountant = text("dwkj");
    m_beginYear = number("beginYear");
    m_beginMonth = number("beginMonth");
    m_jzYear = number("jzYear");
    m_jzMonth = number("jzMonth");
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    ForgetSet();
    return;
  }
  m_zdLX = 0;
  try {
    m_zdLX = int(m_sets->fieldByName(QStringLiteral("zdLX")).asInteger());
  } catch (const jetdb::Error&) {
    m_zdLX = 0;  // not readable: 0, as the set list of an old system database gives
  }
  lblBeginYM->setText(QStringLiteral("启用年月：%1.%2；").arg(m_beginYear).arg(m_beginMonth));
  lblJzYM->setText(QStringLiteral("记账年月：%1.%2").arg(m_jzYear).arg(m_jzMonth));
  if (!AccountSetDbExists(db, true)) return;
  m_dbName = db;
  m_setName = name;
}

void TfrmQtBB::pnlZT_filterClick() {
  ForgetSet();
  FillAccountSetCombo(m_sets, cmbZT, true);
  ShowZtSearch(this, cmbZT->mapToGlobal(QPoint(0, cmbZT->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}

void TfrmQtBB::btnCreateClick() {
  QString answer = QString::fromUtf8(kQuickReportPrefix);
  if (!AskText(QString(), answer, QStringLiteral("请输入文件名　"))) return;
  if (answer.trimmed().isEmpty() || answer.trimmed() == QString::fromUtf8(kQuickReportPrefix)) return;
  const QString name = QuickReportFileName(answer);
  QStringList listed;
  for (int i = 0; i < lstBB->count(); ++i) listed << lstBB->item(i)->text();
  const QString refusal = QuickReportNameRefusal(name, listed, QuickReportDir);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  StartSpreadsheetApp(m_app, true, true, false);
  sheets::Workbook* book = m_app->addWorkbook();
  // The old binary format is never written: a name ending in ".xls" is
  // saved as ".xlsx", which the user is told.
  if (!book || QuickReportFileExists(QuickReportDir, sheets::Workbook::writableFileName(name)) ||
      !SaveWorkbookAs(book, QuickReportDir + name)) {
    QuitSpreadsheetApp(m_app);
    ShowMessage(QStringLiteral("创建失败！\r\r请使用[从外部加入表]来增加新表。"));
    return;
  }
  const QString saved = QFileInfo(book->fileName()).fileName();
  QuitSpreadsheetApp(m_app);
  lstBB->addItem(saved);
  ShowCount(false);
}

void TfrmQtBB::btnAddClick() {
  const QString chosen =
      ChooseOpenFile(QString(), QString(), QStringLiteral("Excel 文件(*.xls;*.xlsx)|*.XLS;*.XLSX"));
  if (chosen.isEmpty()) return;
  const QFileInfo file(chosen);
  if (QDir::cleanPath(file.absolutePath()).compare(QDir::cleanPath(QuickReportDir), Qt::CaseInsensitive) ==
      0) {
    ShowMessage(QStringLiteral("不能从本处选择！"));
    return;
  }
  const QString target = AddedQuickReportName(chosen);
  if (QuickReportFileExists(QuickReportDir, target)) {
    ShowMessage(QStringLiteral("本系统中已存在同名文件，无法加入！"));
    return;
  }
  // Never over a file of that name: copy refuses an existing target.
  if (!QFile::copy(file.filePath(), QuickReportDir + target)) {
    ShowMessage(QStringLiteral("加入失败！"));
    return;
  }
  lstBB->addItem(target);
  ShowCount(false);
  ShowMessage(QStringLiteral("加入完毕！"));
}

void TfrmQtBB::btnDelClick() {
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张要删除的报表。"));
    return;
  }
  if (!AskYesNo(QStringLiteral("确实要删除当前所选中的表吗？"))) return;
  QuitSpreadsheetApp(m_app);
  for (const QString& path : QStringList{QuickReportDir + name, ReportDir + name}) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
      ShowMessage(QStringLiteral("删除失败！"));
      return;
    }
  }
  delete lstBB->currentItem();
  lstBB->setCurrentItem(nullptr);
  ShowCount(false);
  ShowMessage(QStringLiteral("删除成功！"));
}

void TfrmQtBB::btnRenameClick() {
  const QString old = ChosenReport();
  if (old.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张要更名的表。"));
    return;
  }
  QString answer = old;
  if (!AskText(QStringLiteral("请输入新文件名："), answer, QStringLiteral("请输入新文件名　"))) return;
  if (answer.trimmed().isEmpty()) return;
  const QString name = QuickReportFileName(answer);
  // The same name in another letter case is the same name.
  if (name.compare(old.trimmed(), Qt::CaseInsensitive) == 0) return;
  QStringList listed;
  for (int i = 0; i < lstBB->count(); ++i) listed << lstBB->item(i)->text();
  const QString refusal = QuickReportNameRefusal(name, listed, QuickReportDir);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  QuitSpreadsheetApp(m_app);
  // Both files move or neither: a filled copy of the new name already in the
  // report folder is never replaced.
  const bool hasCopy = QFileInfo::exists(ReportDir + old);
  if (hasCopy && QuickReportFileExists(ReportDir, name)) {
    ShowMessage(QStringLiteral("更名失败！"));
    return;
  }
  if (QFileInfo::exists(QuickReportDir + old) &&
      !QFile::rename(QuickReportDir + old, QuickReportDir + name)) {
    ShowMessage(QStringLiteral("更名失败！"));
    return;
  }
  if (hasCopy && !QFile::rename(ReportDir + old, ReportDir + name)) {
    QFile::rename(QuickReportDir + name, QuickReportDir + old);
    ShowMessage(QStringLiteral("更名失败！"));
    return;
  }
  delete lstBB->currentItem();
  lstBB->addItem(name);
  ShowMessage(QStringLiteral("更名成功！"));
}

void TfrmQtBB::btnDesignClick() {
  if (lstBB->count() == 0) {
    ShowMessage(QString::fromUtf8(kNoTable));
    return;
  }
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张表以便设计它。"));
    return;
  }
  EditWorkbookFile(m_app, QuickReportDir + name, this);
}

void TfrmQtBB::btnFormulaClick() {
  if (!m_formulas) m_formulas = new TfrmFuns_List(nullptr);
  m_formulas->show();
  m_formulas->raise();
}

void TfrmQtBB::btnRunClick() {
  if (lstBB->count() == 0) {
    ShowMessage(QString::fromUtf8(kNoTable));
    return;
  }
  const QString name = ChosenReport();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一张表以便生成它。"));
    return;
  }
  if (m_dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请先选择一个账套，以便从中取数。"));
    return;
  }
  if (!CheckYear() || !CheckMonth()) return;
  // The set holds nothing of a month before its start: its statements would
  // read the year's openings as that month's end.
  if (ComparePeriods(m_beginYear, m_beginMonth, edtY->text().trimmed().toInt(),
                     edtM->text().trimmed().toInt(), false) < 0) {
    ShowMessage(QString::fromUtf8(kBeforeStart));
    return;
  }
  const QString source = QuickReportDir + name, target = ReportDir + name;
  if (sheets::Workbook::isOpenElsewhere(sheets::Workbook::writableFileName(target))) {
    ShowMessage(QString::fromUtf8(kCloseSpreadsheets));
    return;
  }
  QuitSpreadsheetApp(m_app);
  // The workbook is every set's: it is read as this set's chart has it.
  QList<AccountListChange> changes;
  QSet<QString> chart;
  QString error;
  if (!ReadAccountListChanges(m_dbName, &changes, &error) || !ChartCodes(m_dbName, &chart)) {
    ShowMessage(QString::fromUtf8(kFillFailed) + QStringLiteral("\r\r") +
                (error.isEmpty() ? QStringLiteral("无法读取账套的会计科目表") : error));
    return;
  }
  QStringList followed, told;
  const ReportSourceFollow follow = [&](sheets::Workbook& book) {
    followed = FollowAccountListChanges(book, 1, changes);
    told = QuickReportFollowFaults(book, chart, changes);
  };

  FormulaSettings s;
  s.dbName = m_dbName;
  s.year = edtY->text().trimmed().toInt();
  s.month = edtM->text().trimmed().toInt();
  s.rangeFrom = 1;
  s.rangeTo = s.month;
  s.beginYear = m_beginYear;
  s.beginMonth = m_beginMonth;
  s.unitName = m_unitName;
  s.taxNumber = m_taxNumber;
  s.unitHead = m_unitHead;
  s.unitAccountant = m_unitAccountant;
  s.government = m_zdLX == 1;
  FormulaContext ctx;
  ctx.SetContext(s);
  ctx.OpenCwCache();
  ctx.OpenAuxItemCache();
  ctx.OpenCashFlowCache();
  if (!HasMoneyAccounts(m_dbName))
    ShowMessage(QStringLiteral(
        "产生错误！\r\r在[基础设置]－[会计科目设置]中，\r将现金、银行存款等科目的货币属性设为：是。"));

  ReportFillProgress progress;
  progress.sheetStarted = [this](int, qint64 cells) {
    prgBar1->setRange(0, int(std::min<qint64>(cells, INT_MAX)));
    prgBar1->setValue(0);
    prgBar2->setRange(0, 100);
  };
  progress.advanced = [this](qint64 passed) {
    prgBar1->setValue(int(std::min<qint64>(passed, prgBar1->maximum())));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  const ReportFillResult r = FillReportWorkbook(ctx, source, target, ReportSheets::First, follow, progress);
  StatementMoney money;
  const bool hasMoney = r.filled() && QuickReportMoney(ctx, &money);
  // The statements' differences from what the fill read, before its caches go.
  const QStringList statementFaults =
      r.filled() ? QuickReportStatementFaults(r.savedPath, m_dbName, s.year, s.month, m_beginYear,
                                              m_beginMonth, hasMoney ? &money : nullptr, &ctx)
                 : QStringList();
  ctx.CloseCwCache();
  ctx.CloseAccountSequenceCache();
  ctx.CloseAuxItemCache();
  ctx.CloseAuxSequenceCache();
  ctx.CloseAuxSequence2Cache();
  ctx.CloseCashFlowCache();
  prgBar1->setValue(prgBar1->maximum());
  prgBar2->setValue(0);
  prgBar2->hide();
  lblPrgBar2->clear();

  switch (r.outcome) {
    case ReportFillResult::Outcome::Filled:
      break;
    case ReportFillResult::Outcome::TargetInUse:
      ShowMessage(QString::fromUtf8(kCloseSpreadsheets));
      return;
    case ReportFillResult::Outcome::SameFile:
      // The report folder is missing and the quick-report folder stands in
      // for it: the workbook itself would be overwritten.
      ShowMessage(QString::fromUtf8(kFillFailed) + QStringLiteral("\r\r报表文件夹不存在：") +
                  QDir::toNativeSeparators(ReportDir));
      return;
    case ReportFillResult::Outcome::SourceUnreadable:
    case ReportFillResult::Outcome::SaveFailed:
      ShowMessage(QString::fromUtf8(kFillFailed) + QStringLiteral("\r\r") + r.error);
      return;
  }
  // The copy is shown all the same, so that the failed cells can be found.
  const QStringList failures = ReportFillFailureLines(r);
  if (!failures.isEmpty()) ShowMessage(failures.join(QLatin1Char('\r')));
  // What could not be followed, and the statements' differences, before
  // anything is filed; the cells read as the set's chart has them, in the memo.
  told << statementFaults;
  QStringList memo = told;
  if (!followed.isEmpty())
    memo << QStringLiteral("△提示：本表已按本账套会计科目的变动改读以下单元格，与[期末处理]生成的报表一致：")
         << followed;
  Memo1->setPlainText((memo.isEmpty() ? memoLines() : memo).join(QLatin1Char('\n')));
  if (!told.isEmpty()) ShowMessage(told.join(QLatin1Char('\r')));
  StartSpreadsheetApp(m_app, true, false, false);
  if (sheets::Workbook* book = m_app->openWorkbook(r.savedPath)) m_app->show(book, this);
}
