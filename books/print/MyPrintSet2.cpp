#include "books/print/MyPrintSet2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "books/print/MyPreview_body.h"
#include "books/print/MyPreview_top.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyHelp.h"

int VoucherPrintSetKind = 0;
QString VoucherPrintDbName;
QString VoucherPrintUnitName;
QString VoucherPrintSetName;
int VoucherPrintAction = 0;
TfrmPrintSet2* frmPrintSet2 = nullptr;

namespace {

const QString kNoPrinter = QStringLiteral("电脑未安装打印机，无法打印！");
const QString kBadRange = QStringLiteral("请正确输入要打印的范围（年、月、起止凭证号）！");

struct RangeCheck {
  const char* edit;
  const char16_t* caption;
  double low, high;
};
const RangeCheck kRanges[] = {
    {"edtLeft", u"左边边距", 0, 100},
    {"edtTop", u"上边边距", 0, 300},
    {"edtShtsPerPg", u"每张纸打印的凭证张数", 1, 5},
    {"edtLnsPerSht", u"每页凭证的打印行数", 2, 50},
    {"edtM", u"月", 1, 12},
    {"edtColWidth_ZY_PZ", u"[摘要]栏最大可容纳的汉字数", 10, 40},
    {"edtColWidth_kjmc_PZ", u"[会计科目名称]栏最大可容纳的汉字数", 10, 80},
    {"edtColWidth_fzmc_PZ", u"[辅助科目名称]栏最大可容纳的汉字数", 10, 50},
    {"edtColWidth_kjdm_PZ", u"[会计科目代码]栏最大可容纳的数字个数", 8, 20},
    {"edtColWidth_SLWB_PZ", u"[数量或外币]栏最大可容纳的数字个数", 10, 20},
    {"edtColWidth_JE_PZ", u"[金额]栏最大可容纳的数字个数", 10, 20},
    {"edtDotSL_PZ", u"[数量或外币]的小数位数", 0, 4},
    {"edtRowHeight_enlarge_PZ", u"[行高放大百分比]范围", 0, 100},
};

QLabel* text(QWidget* parent, const QString& t) { return new QLabel(t, parent); }

}  // namespace

TfrmPrintSet2::TfrmPrintSet2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPrintSet2"));
  setWindowTitle(QStringLiteral("凭证打印设置"));
  CreateFields();
  CreateButtons();
  QGroupBox* range = BuildRangeBox();
  BuildPaperBox();
  QGroupBox* options = BuildOptionsBox();
  QGroupBox* columns = BuildColumnsBox();
  // The range's fields join their box last, after the other boxes took theirs.
  for (QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2, edtShtsPerPg, edtLnsPerSht}) e->setParent(range);
  LayOutBoxes(range, options, columns);
  PutValues(DefaultPrintPZValues());
  FitFormToScreen(this);
}

// The fields, check boxes and lists, each under its name.
void TfrmPrintSet2::CreateFields() {
  auto digits = [this](const char* name, int maxLength) {
    QLineEdit* e = namedEdit(this, name, maxLength);
    e->setMaximumWidth(60);
    e->installEventFilter(this);
    return e;
  };
  edtY = digits("edtY", 4);
  edtM = digits("edtM", 2);
  edtPzh1 = digits("edtPzh1", 6);
  edtPzh2 = digits("edtPzh2", 6);
  edtShtsPerPg = digits("edtShtsPerPg", 2);
  edtLnsPerSht = digits("edtLnsPerSht", 3);

  Panel1 = named(new QGroupBox(QStringLiteral("纸张"), this), "Panel1");
  Panel1->setAutoFillBackground(true);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::Window, QColor(211, 211, 211));
  Panel1->setPalette(pal);
  edtPaper = namedEdit(Panel1, "edtPaper", 20);
  edtHeight = namedEdit(Panel1, "edtHeight", 6);
  edtWidth = namedEdit(Panel1, "edtWidth", 6);
  edtOrient = namedEdit(Panel1, "edtOrient", 4);
  for (QLineEdit* e : {edtPaper, edtHeight, edtWidth, edtOrient}) {
    e->setReadOnly(true);
    e->setMaximumWidth(70);
  }
  btnPrnAttr = namedButton(Panel1, "btnPrnAttr", QStringLiteral("打印机属性"));
  lblPrnAttr = namedLabel(Panel1, "lblPrnAttr");
  lblPrnAttr->setWordWrap(true);
  edtLeft = digits("edtLeft", 3);
  edtTop = digits("edtTop", 3);
  chkCenter_W = named(new QCheckBox(QStringLiteral("页面水平居中"), this), "chkCenter_W");
  chkCenter_H = named(new QCheckBox(QStringLiteral("页面垂直居中"), this), "chkCenter_H");

  chkPause = named(new QCheckBox(QStringLiteral("每次打印完一张纸后暂停"), this), "chkPause");
  chkFzkm = named(new QCheckBox(QStringLiteral("打印辅助科目名称栏"), this), "chkFzkm");
  chkMerge = named(new QCheckBox(QStringLiteral("会计科目与摘要均相同的行合并为一行打印"), this), "chkMerge");
  chkKjdm = named(new QCheckBox(QStringLiteral("打印会计科目代码栏"), this), "chkKjdm");
  chkSLWB = named(new QCheckBox(QStringLiteral("打印数量 或 外币栏"), this), "chkSLWB");
  chkGridLine = named(new QCheckBox(QStringLiteral("打印格式、网格线等"), this), "chkGridLine");
  chkPzh2 = named(new QCheckBox(QStringLiteral("打印预算号"), this), "chkPzh2");
  lblCheckMemo = namedLabel(this, "lblCheckMemo");
  lblCheckMemo->setText(QStringLiteral(
      "↑注：最后这个选项如果和【打印辅助科目名称栏】同时勾选，那么打印出来的凭证的【辅助科目】栏将"
      "不会显示内容（因为会计科目被合并了）。"));
  lblCheckMemo->setWordWrap(true);
  lblCheckMemo->setStyleSheet(QStringLiteral("color: red"));

  edtColWidth_ZY_PZ = digits("edtColWidth_ZY_PZ", 2);
  edtColWidth_kjmc_PZ = digits("edtColWidth_kjmc_PZ", 2);
  edtColWidth_fzmc_PZ = digits("edtColWidth_fzmc_PZ", 2);
  edtColWidth_kjdm_PZ = digits("edtColWidth_kjdm_PZ", 2);
  edtColWidth_SLWB_PZ = digits("edtColWidth_SLWB_PZ", 2);
  edtColWidth_JE_PZ = digits("edtColWidth_JE_PZ", 2);
  edtDotSL_PZ = digits("edtDotSL_PZ", 1);
  edtRowHeight_enlarge_PZ = digits("edtRowHeight_enlarge_PZ", 3);
  cmbFontName_PZ = named(new QComboBox(this), "cmbFontName_PZ");
  cmbFontName_PZ->setEditable(true);
  cmbFontName_PZ->addItems(QFontDatabase::families());
  cmbFontName_PZ->setMaximumWidth(200);
  cmbZoom = named(new QComboBox(this), "cmbZoom");
  cmbZoom->addItems(VoucherZoomItems());
  cmbZoom->setCurrentIndex(0);
  lblMemo = namedLabel(this, "lblMemo");
  lblMemo->setWordWrap(true);
}

void TfrmPrintSet2::CreateButtons() {
  btnPrint = namedButton(this, "btnPrint", QStringLiteral("打印&D"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  btnSavePara = namedButton(this, "btnSavePara", QStringLiteral("保存当前的设置"));
  btnDefault = namedButton(this, "btnDefault", QStringLiteral("恢复默认设置"));
  btnPreview = namedButton(this, "btnPreview", QStringLiteral("打印预览"));
  btnHow2Set = namedButton(this, "btnHow2Set", QStringLiteral("如何设置？"));
  for (QPushButton* b : {btnPrint, btnNO, btnSavePara, btnDefault, btnPreview, btnHow2Set, btnPrnAttr})
    b->setAutoDefault(false);
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  connect(btnSavePara, &QPushButton::clicked, this, [this] { btnSaveParaClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
  connect(btnHow2Set, &QPushButton::clicked, this, [this] { btnHow2SetClick(); });
  connect(btnPrnAttr, &QPushButton::clicked, this, [this] { btnPrnAttrClick(); });
  connect(chkCenter_W, &QCheckBox::toggled, this, [this](bool on) { edtLeft->setEnabled(!on); });
  connect(chkCenter_H, &QCheckBox::toggled, this, [this](bool on) { edtTop->setEnabled(!on); });
  connect(chkFzkm, &QCheckBox::clicked, this, [this] { UpdateCheckMemo(); });
  connect(chkMerge, &QCheckBox::clicked, this, [this] { UpdateCheckMemo(); });
}

// The year, month, voucher numbers and amounts per page.
QGroupBox* TfrmPrintSet2::BuildRangeBox() {
  auto* range = new QGroupBox(QStringLiteral("打印范围"), this);
  auto* rg = new QGridLayout(range);
  rg->addWidget(text(range, QStringLiteral("时间范围：")), 0, 0);
  auto* ym = new QHBoxLayout;
  ym->addWidget(edtY);
  ym->addWidget(text(range, QStringLiteral("年")));
  ym->addWidget(edtM);
  ym->addWidget(text(range, QStringLiteral("月")));
  ym->addStretch();
  rg->addLayout(ym, 0, 1);
  rg->addWidget(text(range, QStringLiteral("凭证范围：")), 1, 0);
  auto* nos = new QHBoxLayout;
  nos->addWidget(edtPzh1);
  nos->addWidget(text(range, QStringLiteral("至")));
  nos->addWidget(edtPzh2);
  nos->addWidget(text(range, QStringLiteral("号")));
  nos->addStretch();
  rg->addLayout(nos, 1, 1);
  rg->addWidget(text(range, QStringLiteral("每张纸张打印几页凭证：")), 2, 0);
  rg->addWidget(edtShtsPerPg, 2, 1);
  rg->addWidget(text(range, QStringLiteral("每页凭证打印几行内容：")), 3, 0);
  rg->addWidget(edtLnsPerSht, 3, 1);
  return range;
}

// Paper and margins.
void TfrmPrintSet2::BuildPaperBox() {
  auto* pg = new QGridLayout(Panel1);
  pg->addWidget(text(Panel1, QStringLiteral("纸张类型：")), 0, 0);
  pg->addWidget(edtPaper, 0, 1);
  pg->addWidget(btnPrnAttr, 0, 2, 1, 2);
  pg->addWidget(text(Panel1, QStringLiteral("纸张高宽(毫米)：")), 1, 0);
  auto* hw = new QHBoxLayout;
  hw->addWidget(edtHeight);
  hw->addWidget(edtWidth);
  hw->addStretch();
  pg->addLayout(hw, 1, 1, 1, 3);
  pg->addWidget(text(Panel1, QStringLiteral("打印方向：")), 2, 0);
  pg->addWidget(edtOrient, 2, 1);
  pg->addWidget(lblPrnAttr, 3, 0, 1, 4);
  pg->addWidget(text(Panel1, QStringLiteral("左边边距：")), 4, 0);
  auto* lm = new QHBoxLayout;
  lm->addWidget(edtLeft);
  lm->addWidget(text(Panel1, QStringLiteral("毫米")));
  lm->addWidget(chkCenter_W);
  lm->addStretch();
  pg->addLayout(lm, 4, 1, 1, 3);
  pg->addWidget(text(Panel1, QStringLiteral("上边边距：")), 5, 0);
  auto* tm = new QHBoxLayout;
  tm->addWidget(edtTop);
  tm->addWidget(text(Panel1, QStringLiteral("毫米")));
  tm->addWidget(chkCenter_H);
  tm->addStretch();
  pg->addLayout(tm, 5, 1, 1, 3);
  chkCenter_W->setParent(Panel1);
  chkCenter_H->setParent(Panel1);
  edtLeft->setParent(Panel1);
  edtTop->setParent(Panel1);
}

QGroupBox* TfrmPrintSet2::BuildOptionsBox() {
  auto* options = new QGroupBox(QStringLiteral("打印选项"), this);
  auto* og = new QVBoxLayout(options);
  for (QWidget* w : std::initializer_list<QWidget*>{chkPause, chkFzkm, chkMerge, chkKjdm, chkSLWB,
                                                    chkGridLine, chkPzh2, lblCheckMemo}) {
    w->setParent(options);
    og->addWidget(w);
  }
  return options;
}

// Column widths and font.
QGroupBox* TfrmPrintSet2::BuildColumnsBox() {
  auto* columns = new QGroupBox(QStringLiteral("栏宽与字体"), this);
  auto* cg = new QGridLayout(columns);
  const QList<std::tuple<QString, QLineEdit*, QString>> rows = {
      {QStringLiteral("[　摘　　要　]栏可容纳："), edtColWidth_ZY_PZ, QStringLiteral("个汉字")},
      {QStringLiteral("[会计科目名称]栏可容纳："), edtColWidth_kjmc_PZ, QStringLiteral("个汉字")},
      {QStringLiteral("[辅助科目名称]栏可容纳："), edtColWidth_fzmc_PZ, QStringLiteral("个汉字")},
      {QStringLiteral("[会计科目代码]栏可容纳："), edtColWidth_kjdm_PZ, QStringLiteral("个数字")},
      {QStringLiteral("[数量或外币]栏可容纳："), edtColWidth_SLWB_PZ, QStringLiteral("个数字")},
      {QStringLiteral("[　金　　额　]栏可容纳："), edtColWidth_JE_PZ, QStringLiteral("个数字")},
      {QStringLiteral("[数量或外币]的小数位数："), edtDotSL_PZ, QStringLiteral("位")},
  };
  int r = 0;
  for (const auto& [caption, edit, unit] : rows) {
    edit->setParent(columns);
    cg->addWidget(text(columns, caption), r, 0);
    cg->addWidget(edit, r, 1);
    cg->addWidget(text(columns, unit), r, 2);
    ++r;
  }
  cg->addWidget(text(columns, QStringLiteral("凭证标题及内容的[字体]：")), r, 0);
  cmbFontName_PZ->setParent(columns);
  cg->addWidget(cmbFontName_PZ, r, 1, 1, 2);
  ++r;
  cg->addWidget(text(columns, QStringLiteral("页面缩放百分比：")), r, 0);
  cmbZoom->setParent(columns);
  cg->addWidget(cmbZoom, r, 1);
  ++r;
  cg->addWidget(text(columns, QStringLiteral("行高放大百分比：")), r, 0);
  edtRowHeight_enlarge_PZ->setParent(columns);
  cg->addWidget(edtRowHeight_enlarge_PZ, r, 1);
  cg->addWidget(text(columns, QStringLiteral("％")), r, 2);
  return columns;
}

void TfrmPrintSet2::LayOutBoxes(QGroupBox* range, QGroupBox* options, QGroupBox* columns) {
  auto* left = new QVBoxLayout;
  left->addWidget(range);
  left->addWidget(Panel1);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(options);
  right->addWidget(columns);
  right->addWidget(lblMemo);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnHow2Set);
  buttons->addWidget(btnDefault);
  buttons->addWidget(btnSavePara);
  buttons->addStretch();
  buttons->addWidget(btnPreview);
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnNO);
  auto* v = new QVBoxLayout(this);
  v->addLayout(body);
  v->addLayout(buttons);
}

TfrmPrintSet2::~TfrmPrintSet2() {
  FormClose();
  if (frmPrintSet2 == this) frmPrintSet2 = nullptr;
}

void TfrmPrintSet2::FormClose() {
  FreePreviewWindows();
  if (frmHelp && frmHelp->parent() == nullptr) {
    delete frmHelp;
    frmHelp = nullptr;
  }
}

void TfrmPrintSet2::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  FormShow();
}

void TfrmPrintSet2::FormShow() {
  // Closed by its title bar or Escape, a showing must not print again what
  // an earlier showing chose to print.
  VoucherPrintAction = 0;
  chkPzh2->setVisible(VoucherPrintSetKind == 1);
  chkPzh2->setChecked(VoucherPrintSetKind == 1);
  lblCheckMemo->hide();

  PrintPZValues v = CurrentValues();
  v.paper = QStringLiteral("A4");
  v.height = QStringLiteral("296");
  v.width = QStringLiteral("209");
  v.orient = QStringLiteral("纵向");
  v.left = v.top = QStringLiteral("15");
  v.shtsPerPg = QStringLiteral("1");
  v.lnsPerSht = QStringLiteral("5");
  v.gridLine = v.pause = v.kjdm = true;
  v.fzkm = v.slwb = false;
  if (IniFileExists(false)) {
    const bool printer = PrinterInstalled(false);
    // Measured before the saved paper is applied.
    if (printer) {
      v.height = QString::number(int(PhysicalPageSize(3, true)));
      v.width = QString::number(int(PhysicalPageSize(3, false)));
    }
    const int orientation = ReadPrintPZ(IniFileName(), v);
    if (printer) SetPaper(v.paper, orientation, 100, 100);
  }
  PutValues(v);

  lblPrnAttr->setText(QStringLiteral(
      "提示：可以在此设置纸张类型(如A4或自定义纸张)，\n\n　　　程序将自动适应纸张大小(主要指纸张高度)。"));
  lblPrnAttr->hide();
  lblMemo->setText(
      QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，导出后灵活打印。"));
}

void TfrmPrintSet2::PutValues(const PrintPZValues& v) {
  edtPaper->setText(v.paper);
  edtHeight->setText(v.height);
  edtWidth->setText(v.width);
  edtOrient->setText(v.orient);
  edtLeft->setText(v.left);
  edtTop->setText(v.top);
  edtShtsPerPg->setText(v.shtsPerPg);
  edtLnsPerSht->setText(v.lnsPerSht);
  edtRowHeight_enlarge_PZ->setText(v.rowHeightEnlarge);
  cmbZoom->setCurrentIndex(v.zoomIndex);
  chkCenter_W->setChecked(v.centerW);
  chkCenter_H->setChecked(v.centerH);
  chkGridLine->setChecked(v.gridLine);
  chkPzh2->setChecked(v.pzh2);
  chkPause->setChecked(v.pause);
  chkKjdm->setChecked(v.kjdm);
  chkFzkm->setChecked(v.fzkm);
  chkSLWB->setChecked(v.slwb);
  chkMerge->setChecked(v.merge);
  cmbFontName_PZ->setCurrentText(v.fontName);
  edtColWidth_ZY_PZ->setText(v.colZY);
  edtColWidth_kjmc_PZ->setText(v.colKjmc);
  edtColWidth_fzmc_PZ->setText(v.colFzmc);
  edtColWidth_kjdm_PZ->setText(v.colKjdm);
  edtColWidth_SLWB_PZ->setText(v.colSLWB);
  edtColWidth_JE_PZ->setText(v.colJE);
  edtDotSL_PZ->setText(v.dotSL);
}

PrintPZValues TfrmPrintSet2::CurrentValues() const {
  PrintPZValues v;
  v.paper = edtPaper->text();
  v.height = edtHeight->text();
  v.width = edtWidth->text();
  v.orient = edtOrient->text();
  v.left = edtLeft->text();
  v.top = edtTop->text();
  v.shtsPerPg = edtShtsPerPg->text();
  v.lnsPerSht = edtLnsPerSht->text();
  v.rowHeightEnlarge = edtRowHeight_enlarge_PZ->text();
  v.zoomIndex = std::max(cmbZoom->currentIndex(), 0);
  v.centerW = chkCenter_W->isChecked();
  v.centerH = chkCenter_H->isChecked();
  v.gridLine = chkGridLine->isChecked();
  v.pzh2 = chkPzh2->isChecked();
  v.pause = chkPause->isChecked();
  v.kjdm = chkKjdm->isChecked();
  v.fzkm = chkFzkm->isChecked();
  v.slwb = chkSLWB->isChecked();
  v.merge = chkMerge->isChecked();
  v.fontName = cmbFontName_PZ->currentText();
  v.colZY = edtColWidth_ZY_PZ->text();
  v.colKjmc = edtColWidth_kjmc_PZ->text();
  v.colFzmc = edtColWidth_fzmc_PZ->text();
  v.colKjdm = edtColWidth_kjdm_PZ->text();
  v.colSLWB = edtColWidth_SLWB_PZ->text();
  v.colJE = edtColWidth_JE_PZ->text();
  v.dotSL = edtDotSL_PZ->text();
  return v;
}

bool TfrmPrintSet2::RangeOk() const {
  for (const QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2})
    if (e->text().trimmed().isEmpty()) {
      ShowMessage(kBadRange);
      return false;
    }
  return true;
}

void TfrmPrintSet2::ApplyVoucherPrintSettings(int Mode) {
  VoucherPrintConfig c =
      VoucherPrintConfigOf(CurrentValues(), edtY->text(), edtM->text(), edtPzh1->text(), edtPzh2->text());
  c.setKind = VoucherPrintSetKind;
  c.dbName = VoucherPrintDbName;
  c.unitName = VoucherPrintUnitName;
  VoucherPrint = c;
  VoucherPrintMode = 0;
  CloseVoucherPrintQueries();
  if (Mode != 1) return;
  FreePreviewWindows();
  // Children of this window, so that they take input while it is modal.
  frmPreview_body = new TfrmPreview_body(this);
  frmPreview_top = new TfrmPreview_top(this);
  frmPreview_body->showMaximized();
  frmPreview_top->show();
  frmPreview_top->PlaceOnScreen();
  frmPreview_top->raise();
}

void TfrmPrintSet2::btnPrintClick() {
  if (!PrinterInstalled(false)) {
    ShowMessage(kNoPrinter);
    return;
  }
  if (!RangeOk()) return;
  ApplyVoucherPrintSettings(2);
  VoucherPrintAction = 2;
  accept();
}

void TfrmPrintSet2::btnPreviewClick() {
  if (!RangeOk()) return;
  ApplyVoucherPrintSettings(1);
  PreviewCurrentPage = 1;
  PreviewPageCount = VoucherPrintPageCount();
  frmPreview_body->ShowPreviewPage(false, 1);
  if (frmPreview_top) frmPreview_top->ShowPreviewPageLabel();
  VoucherPrintAction = 1;
}

void TfrmPrintSet2::btnNOClick() {
  VoucherPrintAction = 0;
  reject();
}

void TfrmPrintSet2::btnSaveParaClick() {
  if (!IniFileExists(false)) return;
  if (!WritePrintPZ(IniFileName(), CurrentValues())) {
    ShowIniWriteFailed(IniFileName());
    return;
  }
  ShowMessage(QStringLiteral("保存完毕！"));
}

void TfrmPrintSet2::btnDefaultClick() {
  SetPaper(QStringLiteral("A4"), 1, 100, 100);
  PutValues(DefaultPrintPZValues());
}

void TfrmPrintSet2::ShowPaperOfPrinter() {
  edtPaper->setText(GetPaperName());
  edtHeight->setText(QString::number(int(PhysicalPageSize(3, true))));
  edtWidth->setText(QString::number(int(PhysicalPageSize(3, false))));
  edtOrient->setText(PrinterOrientation() != 0 ? QStringLiteral("纵向") : QStringLiteral("横向"));
}

void TfrmPrintSet2::btnPrnAttrClick() {
  // The system's printer dialog: which printer (or a PDF file), its paper
  // and orientation; the choice holds for the next print job.
  QPrintDialog dialog(&CurrentPrinter(), this);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  dialog.exec();
  ShowPaperOfPrinter();
}

void TfrmPrintSet2::btnHow2SetClick() {
  if (!frmHelp) frmHelp = new TfrmHelp(nullptr);
  HelpTopic = 312;
  frmHelp->exec();
}

void TfrmPrintSet2::UpdateCheckMemo() {
  lblCheckMemo->setVisible(chkFzkm->isChecked() && chkMerge->isChecked());
}

bool TfrmPrintSet2::CheckEdit(QLineEdit* edit) const {
  if (edit == edtY)
    return CheckTextRange(QStringLiteral("年"), edit->text(), 4, 4, QStringLiteral("-1"),
                          QStringLiteral("-1"));
  for (const RangeCheck& r : kRanges)
    if (edit->objectName() == QLatin1String(r.edit))
      return CheckFloatRange(QString::fromUtf16(r.caption), edit->text(), r.low, r.high);
  return true;
}

bool TfrmPrintSet2::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && key->text().size() == 1 && key->text().at(0).isPrint()) {
      QChar c = key->text().at(0);
      const int start = edit->selectionStart() >= 0 ? edit->selectionStart() : edit->cursorPosition();
      if (edit == edtY || edit == edtPzh1 || edit == edtPzh2)
        FilterTextKey(edit->text(), start, int(edit->selectedText().size()), c, 3);
      else
        FilterNumberKey(edit->text(), start, int(edit->selectedText().size()), c, 1, 0);
      if (c.isNull()) return true;
    }
  }
  if (edit && event->type() == QEvent::FocusOut && !m_checking) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !CheckEdit(edit)) {
      m_checking = true;
      edit->setFocus();
      m_checking = false;
    }
  }
  return FormDialog::eventFilter(watched, event);
}
