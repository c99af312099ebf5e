#include "ledgersetup/MyXlsToGrd2YE.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/SheetRangeGrid.h"

TfrmXlsToGrd2YE* frmXlsToGrd2YE = nullptr;
QString XlsToGrd2YEDbName;
int XlsToGrd2YEYear = 0;
int XlsToGrd2YEMonth = 0;
int XlsToGrd2YEMode = 1;
bool XlsToGrd2YEJanuary = false;
bool XlsToGrd2YEQuantityAllowed = false;
QString XlsToGrd2YEAccountCode;
int XlsToGrd2YEAccountAttr = 0;
bool XlsToGrd2YEWritten = false;

namespace {

const QColor kRed(Qt::red);
const QColor kGrey(Qt::lightGray);
const QColor kGreen(0, 192, 0);

}  // namespace

TfrmXlsToGrd2YE::TfrmXlsToGrd2YE(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmXlsToGrd2YE"));
  setWindowTitle(QStringLiteral("选取电子表的局部数据填入余额表"));

  btnOpenXLS = namedButton(this, "btnOpenXLS", QStringLiteral("选择一个Excel文件"));
  btnReLoad = namedButton(this, "btnReLoad", QStringLiteral("→重取 XLS"));
  btnReLoad->hide();
  lblXLS = namedLabel(this, "lblXLS");
  StringGrid1 = named(new SheetRangeGrid(this), "StringGrid1");
  lblSelect = namedLabel(this, "lblSelect");
  lblHint = namedLabel(this, "lblHint");
  lblHint->hide();

  grpItems = named(new QGroupBox(QStringLiteral("勾选要填入的项→"), this), "grpItems");
  chkKj_Fz = named(new QCheckBox(grpItems), "chkKj_Fz");
  chkKj_Fz->setChecked(true);
  chkNC = named(new QCheckBox(QStringLiteral("年初余额"), grpItems), "chkNC");
  chkNC->setChecked(true);
  chkJF = named(new QCheckBox(QStringLiteral("月初借方累计"), grpItems), "chkJF");
  chkDF = named(new QCheckBox(QStringLiteral("月初贷方累计"), grpItems), "chkDF");
  chkYC = named(new QCheckBox(QStringLiteral("月初余额"), grpItems), "chkYC");
  auto* boxes = new QHBoxLayout(grpItems);
  for (QCheckBox* c : {chkKj_Fz, chkNC, chkJF, chkDF, chkYC}) boxes->addWidget(c);
  boxes->addStretch();

  rdoGrpSL = new RadioGroup(this, "rdoGrpSL", QString(), {QStringLiteral("金额"), QStringLiteral("数量")}, 2);
  rdoGrpSL->setItemIndex(0);
  chkAutoAddFz = named(new QCheckBox(QStringLiteral("若辅助科目不存在则自动增加"), this), "chkAutoAddFz");
  Memo1 = named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(70);
  btnFill = namedButton(this, "btnFill", QStringLiteral("填入余额表"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnOpenXLS, btnReLoad, btnFill, btnClose}) b->setAutoDefault(false);

  connect(btnOpenXLS, &QPushButton::clicked, this, [this] { btnOpenXLSClick(); });
  connect(btnReLoad, &QPushButton::clicked, this, [this] { btnReLoadClick(); });
  connect(btnFill, &QPushButton::clicked, this, [this] { btnFillClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(chkKj_Fz, &QCheckBox::clicked, this, [this] { chkKj_FzClick(); });
  StringGrid1->onSelection(this, lblSelect, [this] { markSelection(); });

  auto* top = new QHBoxLayout;
  top->addWidget(btnOpenXLS);
  top->addWidget(btnReLoad);
  top->addWidget(lblXLS, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(grpItems);
  options->addWidget(rdoGrpSL);
  options->addWidget(chkAutoAddFz);
  options->addStretch();
  auto* under = new QHBoxLayout;
  under->addWidget(lblSelect);
  under->addWidget(lblHint, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnFill);
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Memo1);
  v->addLayout(options);
  v->addLayout(top);
  v->addWidget(StringGrid1, 1);
  v->addLayout(under);
  v->addLayout(buttons);
  resize(960, 640);
}

TfrmXlsToGrd2YE::~TfrmXlsToGrd2YE() {
  FormClose();
  if (frmXlsToGrd2YE == this) frmXlsToGrd2YE = nullptr;
}

RangeYeParams TfrmXlsToGrd2YE::params() const {
  RangeYeParams p;
  p.dbName = XlsToGrd2YEDbName;
  p.year = XlsToGrd2YEYear;
  p.month = XlsToGrd2YEJanuary ? 1 : XlsToGrd2YEMonth;
  p.mode = XlsToGrd2YEMode == 2 ? 2 : 1;
  p.quantityAllowed = p.mode == 2 && XlsToGrd2YEQuantityAllowed;
  p.accountCode = XlsToGrd2YEAccountCode;
  p.accountAttr = XlsToGrd2YEAccountAttr;
  return p;
}

void TfrmXlsToGrd2YE::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  XlsToGrd2YEWritten = false;
  const RangeYeParams p = params();
  const bool items = p.mode == 2;
  const QString caption = RangeYeKeyCaption(p.mode);
  chkKj_Fz->setText(caption);
  grpItems->setVisible(!XlsToGrd2YEJanuary);
  rdoGrpSL->setVisible(items && p.quantityAllowed);
  chkAutoAddFz->setVisible(items);
  QString help = QStringLiteral("　①　操作步骤：选择一个_Excel文件　→　鼠标按住列头，把") + caption +
                 QStringLiteral("列和若干列数据拖到一起　→　鼠标选取若干列区域　→　填入余额表");
  if (items || !XlsToGrd2YEJanuary)
    help += QStringLiteral("\n　②　操作前可以先选择好界面上的各个选项，以便按所选规则填入。");
  Memo1->setPlainText(help);
  lblHint->setText(
      items ? QStringLiteral("所选第一列：\n红色：表示该辅助科目不存在；\n绿色：表示该辅助科目存在")
            : QStringLiteral("所选第一列：\n红色：表示该代码不存在；\n灰色：表示该代码存在，但有属性；\n"
                             "绿色：表示该代码存在，且无属性；"));
  if (!m_fitted) FitFormToScreen(this);
  m_fitted = true;
  m_lookup.load(p);
}

void TfrmXlsToGrd2YE::FormClose() {
  // The workbook is read into the grid; nothing stays open.
}

void TfrmXlsToGrd2YE::chkKj_FzClick() {
  if (chkKj_Fz->isChecked()) return;
  ShowMessage(chkKj_Fz->text() + QStringLiteral(" 必须勾选！才能知道要填入的是哪个科目！"));
  chkKj_Fz->setChecked(true);
}

void TfrmXlsToGrd2YE::loadFile(const QString& path) {
  if (!StringGrid1->openFile(path)) return;
  lblXLS->setText(path);
  lblSelect->clear();
  lblHint->hide();
  btnReLoad->show();
}

void TfrmXlsToGrd2YE::btnOpenXLSClick() {
  const QString path =
      ChooseOpenFile(QString(), QString(), QStringLiteral("Excel 文件(*.xls *.xlsx *.XLS *.XLSX)"));
  if (!path.isEmpty()) loadFile(path);
}

void TfrmXlsToGrd2YE::btnReLoadClick() {
  if (!StringGrid1->hasSheet()) {
    ShowMessage(
        QStringLiteral("只有当上次已经选择过一个Excel文件后，才可以使用[重取]\n\n"
                       "否则请点击 [选择一个Excel文件]"));
    return;
  }
  loadFile(StringGrid1->fileName());
}

void TfrmXlsToGrd2YE::markSelection() {
  const SheetGridRange r = StringGrid1->restartMarking(lblSelect);
  if (!r.isValid()) return;
  for (int row = r.top; row <= r.bottom; ++row) {
    const RangeYeMark mark = m_lookup.markOf(StringGrid1->text(row, r.left));
    StringGrid1->setMarker(row, RangeYeMarkText(mark));
    StringGrid1->paintCell(row, r.left,
                           mark == RangeYeMark::Missing ? kRed
                           : mark == RangeYeMark::Grey  ? kGrey
                                                        : kGreen);
  }
  lblHint->show();
}

void TfrmXlsToGrd2YE::btnFillClick() {
  const RangeYeParams p = params();
  RangeYeOptions o;
  o.nc = chkNC->isChecked();
  o.jf = chkJF->isChecked();
  o.df = chkDF->isChecked();
  o.yc = chkYC->isChecked();
  o.quantity = rdoGrpSL->itemIndex() == 1;
  o.autoAdd = chkAutoAddFz->isChecked();
  const SheetGridRange r = StringGrid1->selectedRange();
  const RangeYeOutcome out = FillOpeningFromRange(p, o, StringGrid1->selectedRows(), r.columnCount(),
                                                  StringGrid1->hasSheet(), m_lookup);
  chkNC->setChecked(o.nc);
  chkJF->setChecked(o.jf);
  chkDF->setChecked(o.df);
  chkYC->setChecked(o.yc);
  if (out.wrote) XlsToGrd2YEWritten = true;
  if (out.addedItems) markSelection();
}
