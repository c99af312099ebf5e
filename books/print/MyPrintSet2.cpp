#include "books/print/MyPrintSet2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/print/MyPreview_body.h"
#include "books/print/MyPreview_top.h"
#include "books/print/PrintSettings.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyHelp.h"

int VoucherPrintSetKind = 0;
QString VoucherPrintDbName;
QString VoucherPrintUnitName;
QString VoucherPrintSetName;
int VoucherPrintAction = 0;
TfrmPrintSet2* frmPrintSet2 = nullptr;

namespace {

const QString kBadRange = QStringLiteral("请正确输入要打印的范围（年、月、起止凭证号）！");

const PrintEditChecks::Range kRanges[] = {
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

  auto digits = [this](const char* name, int maxLength) { return PrintDigitsEdit(this, name, maxLength); };
  edtY = digits("edtY", 4);
  edtM = digits("edtM", 2);
  edtPzh1 = digits("edtPzh1", 6);
  edtPzh2 = digits("edtPzh2", 6);
  edtShtsPerPg = digits("edtShtsPerPg", 2);
  edtLnsPerSht = digits("edtLnsPerSht", 3);

  static_cast<PaperControls&>(*this) = BuildPaperControls(this);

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
  cmbFontName_PZ = PrintFontCombo(this, "cmbFontName_PZ");
  cmbZoom = PrintZoomCombo(this);
  lblMemo = namedLabel(this, "lblMemo");
  lblMemo->setWordWrap(true);

  btnPrint = namedButton(this, "btnPrint", QStringLiteral("打印&D"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  btnSavePara = namedButton(this, "btnSavePara", QStringLiteral("保存当前的设置"));
  btnDefault = namedButton(this, "btnDefault", QStringLiteral("恢复默认设置"));
  btnPreview = namedButton(this, "btnPreview", QStringLiteral("打印预览"));
  btnHow2Set = namedButton(this, "btnHow2Set", QStringLiteral("如何设置？"));
  for (QPushButton* b : {btnPrint, btnNO, btnSavePara, btnDefault, btnPreview, btnHow2Set})
    b->setAutoDefault(false);
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { btnNOClick(); });
  connect(btnSavePara, &QPushButton::clicked, this, [this] { btnSaveParaClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
  connect(btnHow2Set, &QPushButton::clicked, this, [this] { btnHow2SetClick(); });
  connect(btnPrnAttr, &QPushButton::clicked, this, [this] { btnPrnAttrClick(); });
  connect(chkFzkm, &QCheckBox::clicked, this, [this] { UpdateCheckMemo(); });
  connect(chkMerge, &QCheckBox::clicked, this, [this] { UpdateCheckMemo(); });

  // The range.
  auto* range = new QGroupBox(QStringLiteral("打印范围"), this);
  auto* rg = new QGridLayout(range);
  rg->addWidget(text(range, QStringLiteral("时间范围：")), 0, 0);
  rg->addLayout(fieldRow(range, {edtY, QStringLiteral("年"), edtM, QStringLiteral("月")}), 0, 1);
  rg->addWidget(text(range, QStringLiteral("凭证范围：")), 1, 0);
  rg->addLayout(fieldRow(range, {edtPzh1, QStringLiteral("至"), edtPzh2, QStringLiteral("号")}), 1, 1);
  rg->addWidget(text(range, QStringLiteral("每张纸张打印几页凭证：")), 2, 0);
  rg->addWidget(edtShtsPerPg, 2, 1);
  rg->addWidget(text(range, QStringLiteral("每页凭证打印几行内容：")), 3, 0);
  rg->addWidget(edtLnsPerSht, 3, 1);

  // Options.
  auto* options = new QGroupBox(QStringLiteral("打印选项"), this);
  auto* og = new QVBoxLayout(options);
  for (QWidget* w : std::initializer_list<QWidget*>{chkPause, chkFzkm, chkMerge, chkKjdm, chkSLWB,
                                                    chkGridLine, chkPzh2, lblCheckMemo}) {
    w->setParent(options);
    og->addWidget(w);
  }

  // Columns and font.
  auto* columns = new QGroupBox(QStringLiteral("栏宽与字体"), this);
  auto* cg = new QGridLayout(columns);
  int r = AddCaptionedEdits(
      cg, {
              {QStringLiteral("[　摘　　要　]栏可容纳："), edtColWidth_ZY_PZ, QStringLiteral("个汉字")},
              {QStringLiteral("[会计科目名称]栏可容纳："), edtColWidth_kjmc_PZ, QStringLiteral("个汉字")},
              {QStringLiteral("[辅助科目名称]栏可容纳："), edtColWidth_fzmc_PZ, QStringLiteral("个汉字")},
              {QStringLiteral("[会计科目代码]栏可容纳："), edtColWidth_kjdm_PZ, QStringLiteral("个数字")},
              {QStringLiteral("[数量或外币]栏可容纳："), edtColWidth_SLWB_PZ, QStringLiteral("个数字")},
              {QStringLiteral("[　金　　额　]栏可容纳："), edtColWidth_JE_PZ, QStringLiteral("个数字")},
              {QStringLiteral("[数量或外币]的小数位数："), edtDotSL_PZ, QStringLiteral("位")},
          });
  cg->addWidget(text(columns, QStringLiteral("凭证标题及内容的[字体]：")), r, 0);
  cmbFontName_PZ->setParent(columns);
  cg->addWidget(cmbFontName_PZ, r, 1, 1, 2);
  ++r;
  cg->addWidget(text(columns, QStringLiteral("页面缩放百分比：")), r, 0);
  cmbZoom->setParent(columns);
  cg->addWidget(cmbZoom, r, 1);
  ++r;
  AddCaptionedEdits(cg, {{QStringLiteral("行高放大百分比："), edtRowHeight_enlarge_PZ, QStringLiteral("％")}},
                    r);

  for (QLineEdit* e : {edtY, edtM, edtPzh1, edtPzh2, edtShtsPerPg, edtLnsPerSht}) e->setParent(range);
  m_checks = new PrintEditChecks(this, {std::begin(kRanges), std::end(kRanges)});
  m_checks->setYearEdit(edtY);
  for (QLineEdit* e : {edtY, edtPzh1, edtPzh2}) m_checks->watch(e, true);
  for (QLineEdit* e : {edtM, edtShtsPerPg, edtLnsPerSht, edtLeft, edtTop, edtColWidth_ZY_PZ,
                       edtColWidth_kjmc_PZ, edtColWidth_fzmc_PZ, edtColWidth_kjdm_PZ, edtColWidth_SLWB_PZ,
                       edtColWidth_JE_PZ, edtDotSL_PZ, edtRowHeight_enlarge_PZ})
    m_checks->watch(e);

  LayOutPrintSettings(this, {range, Panel1}, {options, columns}, lblMemo,
                      {btnHow2Set, btnDefault, btnSavePara}, {btnPreview, btnPrint, btnNO});

  PutValues(DefaultPrintPZValues());
  FitFormToScreen(this);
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
  ReadSavedPaper(v, [](const QString& ini, PrintPZValues& values) { return ReadPrintPZ(ini, values); });
  PutValues(v);

  lblPrnAttr->setText(QStringLiteral(
      "提示：可以在此设置纸张类型(如A4或自定义纸张)，\n\n　　　程序将自动适应纸张大小(主要指纸张高度)。"));
  lblPrnAttr->hide();
  lblMemo->setText(
      QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，导出后灵活打印。"));
}

void TfrmPrintSet2::PutValues(const PrintPZValues& v) {
  PutPaperValues(*this, v);
  edtShtsPerPg->setText(v.shtsPerPg);
  edtLnsPerSht->setText(v.lnsPerSht);
  edtRowHeight_enlarge_PZ->setText(v.rowHeightEnlarge);
  cmbZoom->setCurrentIndex(v.zoomIndex);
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
  TakePaperValues(*this, v);
  v.shtsPerPg = edtShtsPerPg->text();
  v.lnsPerSht = edtLnsPerSht->text();
  v.rowHeightEnlarge = edtRowHeight_enlarge_PZ->text();
  v.zoomIndex = std::max(cmbZoom->currentIndex(), 0);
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
  StartPreviewWindows(this, frmPreview_body, frmPreview_top);
}

void TfrmPrintSet2::btnPrintClick() {
  if (!RangeOk() || !ReadyToPrint()) return;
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

void TfrmPrintSet2::btnPrnAttrClick() { RunPrinterSetup(this, *this); }

void TfrmPrintSet2::btnHow2SetClick() {
  if (!frmHelp) frmHelp = new TfrmHelp(nullptr);
  HelpTopic = 312;
  frmHelp->exec();
}

void TfrmPrintSet2::UpdateCheckMemo() {
  lblCheckMemo->setVisible(chkFzkm->isChecked() && chkMerge->isChecked());
}
