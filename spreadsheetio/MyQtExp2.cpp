#include "spreadsheetio/MyQtExp2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "books/LedgerRows.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/FieldEdits.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "platform/db/Dataset.h"
#include "shell/MyHelp.h"
#include "shell/MyZt_search.h"
#include "spreadsheetio/MyExpFormat2.h"

TfrmQtExp2* frmQtExp2 = nullptr;
bool TfrmQtExp2::DemoRunning = false;
ExportSettings TfrmQtExp2::Settings;

namespace {

const char kPanel[] = "background-color: rgb(211, 211, 211); padding: 2px;";

QLabel* grey(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = namedLabel(parent, name, text);
  l->setStyleSheet(QString::fromLatin1(kPanel));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QSpinBox* arrows(QWidget* parent, const char* name, int low, int high, QLineEdit* edit) {
  auto* s = named(new QSpinBox(parent), name);
  s->setRange(low, high);
  s->setFixedWidth(18);
  s->setFocusPolicy(Qt::NoFocus);
  QObject::connect(s, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
  return s;
}

struct ModeBoxes {
  const char* mx1;
  const char* mx2;  // nullptr: hidden
  const char* mx3;
};
const ModeBoxes kModes[4] = {
    {"明细账----------->会计科目、三栏", "辅助账----------->辅助科目、三栏、数量外币", nullptr},
    {"明细账----------->会计科目、三栏", "辅助账（三栏）--->辅助科目、三栏",
     "辅助账（数外）--->辅助科目、数量外币"},
    {"明细账----------->会计及辅助科目、三栏、数量外币", nullptr, nullptr},
    {"明细账（三栏）--->会计及辅助科目、三栏", "明细账（数外）--->　　　辅助科目、数量外币", nullptr},
};

bool ticked(const QListWidget* list, int row) { return list->item(row)->checkState() == Qt::Checked; }

}  // namespace

TfrmQtExp2::TfrmQtExp2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmQtExp2"));
  setWindowTitle(QStringLiteral("导出全套证账表到 Excel"));

  pnlZT = grey(this, "pnlZT", QStringLiteral("选择账套"));
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setFixedWidth(32);
  pnlZT_filter->setStyleSheet(QString::fromLatin1(kPanel));
  chkLst = named(new QListWidget(this), "chkLst");
  chkLst->setMinimumWidth(170);
  Panel1 = grey(this, "Panel1", QStringLiteral("启用年月"));
  lstYM0 = named(new QListWidget(this), "lstYM0");
  Panel6 = grey(this, "Panel6", QStringLiteral("记账年月"));
  lstYM1 = named(new QListWidget(this), "lstYM1");
  for (QListWidget* l : {lstYM0, lstYM1}) l->setFixedWidth(72);
  btnALLYes = namedButton(this, "btnALLYes", QStringLiteral("全选"));
  btnALLNot = namedButton(this, "btnALLNot", QStringLiteral("全不选"));

  Panel5 = grey(this, "Panel5", QStringLiteral("输入条件"));
  edtY = namedEdit(this, "edtY", 4);
  edtM1 = namedEdit(this, "edtM1", 2);
  edtM2 = namedEdit(this, "edtM2", 2);
  for (QLineEdit* e : {edtY, edtM1, edtM2}) {
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setFixedWidth(e == edtY ? 52 : 30);
  }
  UpDownY = arrows(this, "UpDownY", 1972, 3000, edtY);
  UpDownM1 = arrows(this, "UpDownM1", 1, 12, edtM1);
  UpDownM2 = arrows(this, "UpDownM2", 1, 12, edtM2);
  lblDir = namedLabel(this, "lblDir");
  lblDir->setMinimumWidth(260);
  lblDir->setFrameShape(QFrame::StyledPanel);
  btnDir = namedButton(this, "btnDir", QStringLiteral("..."));

  chkPZ = named(new QCheckBox(QStringLiteral("凭证"), this), "chkPZ");
  chkZZ = named(new QCheckBox(QStringLiteral("总账------------->"), this), "chkZZ");
  chkZZ_YN = named(new QCheckBox(QStringLiteral("只导出月计累计数，不导出明细数据"), this), "chkZZ_YN");
  chkZZ_YN->setChecked(true);
  rdoGrpMode = new RadioGroup(
      this, "rdoGrpMode", {},
      {QStringLiteral("模式1"), QStringLiteral("模式2"), QStringLiteral("模式3"), QStringLiteral("模式4")},
      4);
  chkMX1 = named(new QCheckBox(this), "chkMX1");
  chkMx2 = named(new QCheckBox(this), "chkMx2");
  chkMx3 = named(new QCheckBox(this), "chkMx3");
  chkNotGdzcLjzj = named(new QCheckBox(QStringLiteral("上述明细账、辅助账均不导出固定资产、累计折旧"), this),
                         "chkNotGdzcLjzj");
  chkRjz = named(new QCheckBox(QStringLiteral("日记账"), this), "chkRjz");
  chkBB = named(new QCheckBox(QStringLiteral("报表"), this), "chkBB");
  chkFM = named(new QCheckBox(QStringLiteral("凭证、账簿、报表封面；账簿启用页；等"), this), "chkFM");
  btnSetFormat = namedButton(this, "btnSetFormat", QStringLiteral("设置导出格式"));
  btnMemo = namedButton(this, "btnMemo", QStringLiteral("←使用说明"));
  btnStart = namedButton(this, "btnStart", QStringLiteral("开始"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  lblPrg1 = namedLabel(this, "lblPrg1", QStringLiteral("总进程"));
  lblPrg2 = namedLabel(this, "lblPrg2", QStringLiteral("分项进程"));
  lblPrg3 = namedLabel(this, "lblPrg3", QStringLiteral("细项进程"));
  prgBar1 = named(new QProgressBar(this), "prgBar1");
  prgBar2 = named(new QProgressBar(this), "prgBar2");
  prgBar3 = named(new QProgressBar(this), "prgBar3");
  Panel3 = grey(this, "Panel3", {});

  // Layout: the set column on the left, the conditions and items on the right.
  auto* sets = new QGridLayout;
  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT, 1);
  head->addWidget(pnlZT_filter);
  sets->addLayout(head, 0, 0);
  sets->addWidget(Panel1, 0, 1);
  sets->addWidget(Panel6, 0, 2);
  sets->addWidget(chkLst, 1, 0);
  sets->addWidget(lstYM0, 1, 1);
  sets->addWidget(lstYM1, 1, 2);
  auto* all = new QHBoxLayout;
  all->addWidget(btnALLYes);
  all->addWidget(btnALLNot);
  sets->addLayout(all, 2, 0, 1, 3);

  auto* right = new QVBoxLayout;
  right->addWidget(Panel5);
  right->addLayout(fieldRow(this, {QStringLiteral("年份"), edtY, UpDownY, QStringLiteral("月份从"), edtM1,
                                   UpDownM1, QStringLiteral("至"), edtM2, UpDownM2}));
  right->addLayout(fieldRow(this, {QStringLiteral("导出到"), lblDir, btnDir}));
  right->addWidget(chkPZ);
  right->addLayout(fieldRow(this, {chkZZ, chkZZ_YN}));
  right->addWidget(rdoGrpMode);
  right->addWidget(chkMX1);
  right->addWidget(chkMx2);
  right->addWidget(chkMx3);
  right->addWidget(chkNotGdzcLjzj);
  right->addWidget(chkRjz);
  right->addWidget(chkBB);
  right->addWidget(chkFM);
  right->addWidget(
      new QLabel(QStringLiteral("注：多栏明细账请在[输出－明细账(多栏)]中导出，可选多种格式。"), this));
  right->addWidget(new QLabel(
      QStringLiteral("若已设了固定资产属性，可在[输出－固定资产明细账]中导出资产、折旧2合1明细账"), this));
  right->addLayout(fieldRow(this, {btnSetFormat, btnMemo}));
  auto* progress = new QGridLayout;
  progress->addWidget(lblPrg1, 0, 0);
  progress->addWidget(prgBar1, 0, 1);
  progress->addWidget(lblPrg2, 1, 0);
  progress->addWidget(prgBar2, 1, 1);
  progress->addWidget(lblPrg3, 2, 0);
  progress->addWidget(prgBar3, 2, 1);
  progress->addWidget(Panel3, 3, 0, 1, 2);
  right->addLayout(progress);
  right->addLayout(centredButtonRow(btnStart, btnClose));
  right->addStretch();

  auto* h = new QHBoxLayout(this);
  h->addLayout(sets);
  h->addLayout(right, 1);

  m_fields = new FieldEdits(this);
  m_fields->exempt(btnClose);
  m_fields->watch(edtY, true, [](const QString& t) {
    return CheckTextRange(QStringLiteral("年"), t, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  });
  m_fields->watch(edtM1, false,
                  [](const QString& t) { return CheckFloatRange(QStringLiteral("起始月"), t, 1, 12); });
  m_fields->watch(edtM2, false, [this](const QString& t) {
    return CheckFloatRange(QStringLiteral("终止月"), t, edtM1->text().toDouble(), 12);
  });

  connect(btnALLYes, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < chkLst->count(); ++i) chkLst->item(i)->setCheckState(Qt::Checked);
  });
  connect(btnALLNot, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < chkLst->count(); ++i) chkLst->item(i)->setCheckState(Qt::Unchecked);
  });
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  connect(chkLst, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    if (!m_syncing && it->checkState() == Qt::Checked) chkLstClickCheck(chkLst->row(it));
  });
  for (QListWidget* l : {chkLst, lstYM0, lstYM1})
    connect(l, &QListWidget::currentRowChanged, this, [this](int row) {
      if (m_syncing || row < 0) return;
      m_syncing = true;
      for (QListWidget* other : {chkLst, lstYM0, lstYM1})
        if (row < other->count()) other->setCurrentRow(row);
      m_syncing = false;
    });
  connect(rdoGrpMode, &RadioGroup::clicked, this, [this] { rdoGrpModeClick(); });
  connect(btnDir, &QPushButton::clicked, this, [this] { btnDirClick(); });
  connect(btnSetFormat, &QPushButton::clicked, this, [this] { btnSetFormatClick(); });
  connect(btnMemo, &QPushButton::clicked, this, [this] { btnMemoClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] {
    m_fields->setQuiet(true);
    close();
  });

  // FormCreate.
  Settings = LoadExportSettings(IniFileName());
  ShowProgress(false);
  const int year = QDate::currentDate().year();
  UpDownY->setValue(year);
  edtY->setText(QString::number(year));
  UpDownM1->setValue(1);
  edtM1->setText(QStringLiteral("1"));
  UpDownM2->setValue(12);
  edtM2->setText(QStringLiteral("12"));
  rdoGrpMode->setItemIndex(3);
  rdoGrpModeClick();
  FillAccountSetCheckList(m_sets, chkLst, true);
  pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(chkLst->count()));
  ShowSetPeriods();
  setFormShow(Show::Once);
  FitFormToScreen(this);
}

TfrmQtExp2::~TfrmQtExp2() { FormClose(); }

void TfrmQtExp2::FormClose() {
  CloseQuery(m_sets, true);
  delete frmExpFormat2;
  frmExpFormat2 = nullptr;
}

bool TfrmQtExp2::HasAccountSets() const { return m_sets && m_sets->isOpen() && m_sets->recordCount() > 0; }

void TfrmQtExp2::ShowSetPeriods() {
  lstYM0->clear();
  lstYM1->clear();
  if (!HasAccountSets()) return;
  for (m_sets->first(); !m_sets->eof(); m_sets->next()) {
    auto text = [&](const char* a, const char* b) -> QString {
      return m_sets->fieldByName(QLatin1String(a)).asString() + QLatin1Char('.') +
             m_sets->fieldByName(QLatin1String(b)).asString();
    };
    lstYM0->addItem(text("BeginYear", "BeginMonth"));
    lstYM1->addItem(text("JzYear", "JzMonth"));
  }
}

void TfrmQtExp2::FormShow() {
  pnlZT_filter->setVisible(chkLst->count() > 4);
  if (chkLst->count() == 1) {
    chkLst->setCurrentRow(0);
    chkLst->item(0)->setCheckState(Qt::Checked);
  }
}

void TfrmQtExp2::chkLstClickCheck(int row) {
  if (row < 0 || row >= lstYM1->count()) return;
  const QString year = lstYM1->item(row)->text().section(QLatin1Char('.'), 0, 0);
  edtY->setText(year);
  if (const int y = year.toInt()) UpDownY->setValue(y);
}

void TfrmQtExp2::pnlZT_filterClick() {
  FillAccountSetCheckList(m_sets, chkLst, true);
  ShowSetPeriods();
  ShowZtSearch(this, mapToGlobal(QPoint(pnlZT_filter->x(), pnlZT->y() + pnlZT->height())));
  chkLst->setFocus();
}

void TfrmQtExp2::rdoGrpModeClick() {
  const int mode = rdoGrpMode->itemIndex();
  if (mode < 0 || mode > 3) return;
  const ModeBoxes& m = kModes[mode];
  chkMx2->show();
  chkMx3->show();
  chkMX1->setText(QString::fromUtf8(m.mx1));
  auto apply = [](QCheckBox* box, const char* caption) {
    if (caption) {
      box->setText(QString::fromUtf8(caption));
      box->show();
    } else {
      box->setChecked(false);
      box->hide();
    }
  };
  apply(chkMx2, m.mx2);
  apply(chkMx3, m.mx3);
}

void TfrmQtExp2::btnDirClick() {
  QString dir = ChooseFolder(QStringLiteral("请选择一个文件夹"));
  if (dir.isEmpty()) return;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (QDir::cleanPath(dir).compare(QDir::cleanPath(SysDataDir), Qt::CaseInsensitive) == 0) {
    ShowMessage(QStringLiteral("请不要将数据导出到系统文件夹！"));
    return;
  }
  lblDir->setText(dir);
}

void TfrmQtExp2::btnSetFormatClick() {
  frmExpFormat2 = new TfrmExpFormat2(this);
  frmExpFormat2->exec();
  Settings = frmExpFormat2->Settings();
  delete frmExpFormat2;
  frmExpFormat2 = nullptr;
}

void TfrmQtExp2::btnMemoClick() { ShowHelp(52); }

void TfrmQtExp2::ShowProgress(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblPrg1, prgBar1, lblPrg2, prgBar2, lblPrg3, prgBar3})
    w->setVisible(shown);
}

ExportRequest TfrmQtExp2::Request() const {
  ExportRequest r;
  r.folder = lblDir->text();
  r.year = edtY->text().trimmed();
  r.firstMonth = edtM1->text().toInt();
  r.lastMonth = edtM2->text().toInt();
  r.vouchers = chkPZ->isChecked();
  r.generalLedger = chkZZ->isChecked();
  r.totalsOnly = chkZZ_YN->isChecked();
  r.mode = rdoGrpMode->itemIndex() + 1;
  r.detail[0] = chkMX1->isChecked();
  r.detail[1] = chkMx2->isChecked() && !chkMx2->isHidden();
  r.detail[2] = chkMx3->isChecked() && !chkMx3->isHidden();
  r.noFixedAssets = chkNotGdzcLjzj->isChecked();
  r.journals = chkRjz->isChecked();
  r.reports = chkBB->isChecked();
  r.covers = chkFM->isChecked();
  return r;
}

void TfrmQtExp2::btnStartClick() {
  Panel3->clear();
  QElapsedTimer clock;
  clock.start();
  QList<int> rows;
  for (int i = 0; i < chkLst->count(); ++i)
    if (ticked(chkLst, i)) rows << i;
  Settings = LoadExportSettings(IniFileName());
  ExportRequest r = Request();
  if (r.folder.isEmpty()) {
    ShowMessage(QStringLiteral("请选择导出所在的文件夹"));
    return;
  }
  if (r.covers && !r.anyItem()) {
    ShowMessage(CoversDoneMessage(CopyExportCovers(SysDataDir, r.folder)));
    return;
  }
  if (rows.isEmpty()) {
    ShowMessage(QStringLiteral("请选择账套"));
    return;
  }
  if (!r.anyItem()) {
    ShowMessage(QStringLiteral("请选择要导出的项目"));
    return;
  }
  int year = 0, m1 = 0, m2 = 0;
  if (!ParseYear(r.year, &year) || r.year.size() != 4) {
    (void)CheckTextRange(QStringLiteral("年"), r.year, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
    edtY->setFocus();
    return;
  }
  if (!ParseMonth(edtM1->text(), &m1) || !ParseMonth(edtM2->text(), &m2)) {
    (void)CheckFloatRange(QStringLiteral("起始月"), edtM1->text(), 1, 12);
    return;
  }

  // Every check before anything is written.
  QStringList names;
  QList<ExportSetInfo> sets;
  for (int row : rows) {
    const QString name = chkLst->item(row)->text();
    names << name;
    for (m_sets->first(); !m_sets->eof(); m_sets->next())
      if (m_sets->fieldByName(QStringLiteral("mc")).asString() == name) {
        ExportSetInfo s;
        s.dbName = m_sets->fieldByName(QStringLiteral("dbName")).asString().trimmed();
        s.name = name;
        s.unitName = m_sets->fieldByName(QStringLiteral("dwmc")).asString().trimmed();
        s.zdLX = int(m_sets->fieldByName(QStringLiteral("zdLX")).asInteger());
        s.id = int(m_sets->fieldByName(QStringLiteral("id")).asInteger());
        s.beginYear = m_sets->fieldByName(QStringLiteral("beginYear")).asString();
        s.jzYear = m_sets->fieldByName(QStringLiteral("JzYear")).asString();
        sets << s;
        break;
      }
  }
  if (const QString clash = CollidingSetsMessage(r, names); !clash.isEmpty()) {
    ShowMessage(clash);
    return;
  }
  const QString old = FirstOldExportFile(r, names);
  if (!old.isEmpty()) {
    ShowMessage(OldExportFileMessage(old));
    return;
  }
  const QStringList reports = ExistingReportCopies(r, sets, ReportDir);
  if (!reports.isEmpty()) {
    QStringList shown;
    for (const QString& f : reports) shown << QDir::toNativeSeparators(f);
    if (!AskYesNo(QStringLiteral("以下报表文件已经存在：\n\n") + shown.join(QLatin1Char('\n')) +
                  QStringLiteral("\n\n要用本次导出的报表替换它们吗？")))
      return;
    r.replaceReports = true;
  }

  ShowProgress(true);
  prgBar1->setRange(0, int(sets.size()));
  prgBar1->setValue(0);
  ExportProgress progress;
  progress.item = [this](const QString& label) {
    lblPrg2->setText(label);
    repaint();
  };
  progress.itemRange = [this](int max) {
    prgBar2->setRange(0, max);
    prgBar2->setValue(0);
  };
  progress.itemStep = [this] { prgBar2->setValue(prgBar2->value() + 1); };
  progress.detail = [this](const QString& text) { lblPrg3->setText(text); };
  ExportRun run(r, Settings, progress);
  run.setVoucherTitle(VoucherTitle.isEmpty() ? QStringLiteral("记  账  凭  证") : VoucherTitle);
  run.setPzOrder(IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                               QStringLiteral("0")));
  for (const ExportSetInfo& s : sets) {
    if (!DemoRunning) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!AccountSetDbExists(s.dbName, true)) {
      run.addFailure(s.name, QStringLiteral("账套数据库文件不存在"));
    } else {
      lblPrg1->setText(s.name);
      run.exportSet(s);
    }
    prgBar1->setValue(prgBar1->value() + 1);
  }
  Panel3->setText(QStringLiteral("---------- 本次导出共耗时：%1 秒 ----------").arg(clock.elapsed() / 1000));
  ShowMessage(ExportDoneMessage(run.failures(), run.omitted()));
  ShowProgress(false);
}
