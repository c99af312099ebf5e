#include "books/print/MyPrintZBSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/print/MyPreviewZB_body.h"
#include "books/print/MyPreviewZB_top.h"
#include "books/print/MyPrintUtils.h"
#include "books/print/MyPrintZB2.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/FormKit.h"
#include "foundation/widgets/MyScreenFit.h"
#include "shell/MyHelp.h"

QString BookPrintDbName;
QString BookPrintUnitName;
int BookPrintSource = 2;
TfrmPrintZBSet* frmPrintZBSet = nullptr;

namespace {

// The help topic of this window.
constexpr int kHelpTopic = 313;

const PrintEditChecks::Range kRanges[] = {
    {"edtLeft", u"左边边距", 0, 100},
    {"edtTop", u"上边边距", 0, 100},
    {"edtLnsPerPg", u"每页行数", 5, 99},
    {"edtM1", u"起始月", 1, 12},
    {"edtM2", u"终止月", 1, 12},
    {"edtColWidth_ZY_ZB", u"[摘要]栏最大可容纳的汉字数", 10, 40},
    {"edtColWidth_SLWB_ZB", u"[数量或单价]栏最大可容纳的数字个数", 10, 20},
    {"edtColWidth_JE_ZB", u"[金额]栏最大可容纳的数字个数", 14, 20},
    {"edtDotSL_ZB", u"[数量或外币]的小数位数", 0, 4},
    {"edtDotDJ_ZB", u"[单价或汇率]的小数位数", 0, 4},
    {"edtRowHeight_enlarge_ZB", u"[行高放大百分比]范围", 0, 100},
};

QLabel* text(QWidget* parent, const QString& t) { return new QLabel(t, parent); }

}  // namespace

TfrmPrintZBSet::TfrmPrintZBSet(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPrintZBSet"));
  setWindowTitle(QStringLiteral("账簿打印设置"));
  setFormShow(Show::Every);

  auto* range = new QGroupBox(QStringLiteral("打印范围"), this);
  edtY = PrintDigitsEdit(range, "edtY", 4);
  edtM1 = PrintDigitsEdit(range, "edtM1", 2);
  edtM2 = PrintDigitsEdit(range, "edtM2", 2);
  edtLnsPerPg = PrintDigitsEdit(range, "edtLnsPerPg", 2);

  static_cast<PaperControls&>(*this) = BuildPaperControls(this);

  auto* options = new QGroupBox(QStringLiteral("打印选项"), this);
  chkAddTo12LJ = named(new QCheckBox(QStringLiteral("账簿数据不足12个月时，补足累计行至12个月"), options),
                       "chkAddTo12LJ");
  chkZZHz =
      named(new QCheckBox(QStringLiteral("对总帐：只打印汇总数据，不打印明细数据"), options), "chkZZHz");
  chkPause = named(new QCheckBox(QStringLiteral("每次打印完一张纸后暂停"), options), "chkPause");

  auto* columns = new QGroupBox(QStringLiteral("栏宽与字体"), this);
  cmbFontName_ZB = PrintFontCombo(columns, "cmbFontName_ZB");
  edtColWidth_ZY_ZB = PrintDigitsEdit(columns, "edtColWidth_ZY_ZB", 2);
  edtColWidth_SLWB_ZB = PrintDigitsEdit(columns, "edtColWidth_SLWB_ZB", 2);
  edtColWidth_JE_ZB = PrintDigitsEdit(columns, "edtColWidth_JE_ZB", 2);
  edtDotSL_ZB = PrintDigitsEdit(columns, "edtDotSL_ZB", 1);
  edtDotDJ_ZB = PrintDigitsEdit(columns, "edtDotDJ_ZB", 1);
  cmbZoom = PrintZoomCombo(columns);
  edtRowHeight_enlarge_ZB = PrintDigitsEdit(columns, "edtRowHeight_enlarge_ZB", 3);
  lblMemo = namedLabel(this, "lblMemo");
  lblMemo->setWordWrap(true);

  btnOK = namedButton(this, "btnOK", QStringLiteral("预览及打印"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  btnSavePara = namedButton(this, "btnSavePara", QStringLiteral("保存当前的设置"));
  btnDefault = namedButton(this, "btnDefault", QStringLiteral("恢复默认设置"));
  for (QPushButton* b : {btnOK, btnClose, btnHelp, btnSavePara, btnDefault}) b->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnSavePara, &QPushButton::clicked, this, [this] { btnSaveParaClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnPrnAttr, &QPushButton::clicked, this, [this] { RunPrinterSetup(this, *this); });

  // The range.
  auto* rg = new QGridLayout(range);
  rg->addWidget(text(range, QStringLiteral("时间范围：")), 0, 0);
  rg->addLayout(fieldRow(range, {edtY, QStringLiteral("年"), edtM1, QStringLiteral("月至"), edtM2,
                                 QStringLiteral("月")}),
                0, 1);
  rg->addWidget(text(range, QStringLiteral("每页行数：")), 1, 0);
  rg->addLayout(fieldRow(range, {edtLnsPerPg, QStringLiteral("行")}), 1, 1);

  auto* og = new QVBoxLayout(options);
  for (QCheckBox* c : {chkAddTo12LJ, chkZZHz, chkPause}) og->addWidget(c);

  auto* cg = new QGridLayout(columns);
  cg->addWidget(text(columns, QStringLiteral("账簿标题及内容的[字体]：")), 0, 0);
  cg->addWidget(cmbFontName_ZB, 0, 1, 1, 2);
  int r = AddCaptionedEdits(
      cg,
      {
          {QStringLiteral("[　摘　　要　]栏可容纳："), edtColWidth_ZY_ZB, QStringLiteral("个汉字")},
          {QStringLiteral("[数量或单价]栏可容纳："), edtColWidth_SLWB_ZB, QStringLiteral("个数字")},
          {QStringLiteral("[　金　　额　]栏可容纳："), edtColWidth_JE_ZB, QStringLiteral("个数字")},
          {QStringLiteral("[数量或外币]的小数位数："), edtDotSL_ZB, QStringLiteral("位")},
          {QStringLiteral("[单价或汇率]的小数位数："), edtDotDJ_ZB, QStringLiteral("位")},
      },
      1);
  cg->addWidget(text(columns, QStringLiteral("页面缩放百分比：")), r, 0);
  cg->addWidget(cmbZoom, r, 1);
  AddCaptionedEdits(cg, {{QStringLiteral("行高放大百分比："), edtRowHeight_enlarge_ZB, QStringLiteral("％")}},
                    r + 1);

  m_checks = new PrintEditChecks(this, {std::begin(kRanges), std::end(kRanges)});
  m_checks->setYearEdit(edtY);
  for (QLineEdit* e :
       {edtY, edtM1, edtM2, edtLnsPerPg, edtLeft, edtTop, edtColWidth_ZY_ZB, edtColWidth_SLWB_ZB,
        edtColWidth_JE_ZB, edtDotSL_ZB, edtDotDJ_ZB, edtRowHeight_enlarge_ZB})
    m_checks->watch(e);

  LayOutPrintSettings(this, {range, Panel1}, {options, columns}, lblMemo, {btnHelp, btnDefault, btnSavePara},
                      {btnOK, btnClose});

  PutValues(StartPrintZBValues());
  // The notes take their room before the window is fitted to the screen.
  ShowNotes();
  FitFormToScreen(this);
}

TfrmPrintZBSet::~TfrmPrintZBSet() {
  FormClose();
  if (frmPrintZBSet == this) frmPrintZBSet = nullptr;
}

void TfrmPrintZBSet::FormClose() {
  CloseBookPrintQueries();
  FreeBookPreviewWindows();
}

void TfrmPrintZBSet::FormShow() {
  PrintZBValues v = CurrentValues();
  ApplyStartPrintZBValues(v);
  ReadSavedPaper(v, [](const QString& ini, PrintZBValues& values) { return ReadPrintZB(ini, values); });
  PutValues(v);
  ShowNotes();
}

void TfrmPrintZBSet::ShowNotes() {
  lblPrnAttr->setText(
      QStringLiteral("提示：可以在此设置纸张类型(A4/A3等)，打印方向(纵向/横向)，\n      "
                     "对某些打印机，还可选择单面/双面打印。\n"
                     "      一般地，对总帐/明细帐/没有数量外币的辅助帐，可选择 A4，\n"
                     "      而对日记帐/数量外币的辅助帐则应选择大一些的纸张类型。"));
  lblPrnAttr->hide();
  lblMemo->setText(
      QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，\n"
                     "　　一次性导出总账、明细账等等，然后还可以一次性快速打印。"));
}

void TfrmPrintZBSet::PutValues(const PrintZBValues& v) {
  PutPaperValues(*this, v);
  edtLnsPerPg->setText(v.lnsPerPg);
  chkAddTo12LJ->setChecked(v.addTo12LJ);
  chkZZHz->setChecked(v.zzHz);
  chkPause->setChecked(v.pause);
  cmbZoom->setCurrentIndex(v.zoomIndex);
  cmbFontName_ZB->setCurrentText(v.fontName);
  edtColWidth_ZY_ZB->setText(v.colZY);
  edtColWidth_SLWB_ZB->setText(v.colSLWB);
  edtColWidth_JE_ZB->setText(v.colJE);
  edtDotSL_ZB->setText(v.dotSL);
  edtDotDJ_ZB->setText(v.dotDJ);
  edtRowHeight_enlarge_ZB->setText(v.rowHeightEnlarge);
}

PrintZBValues TfrmPrintZBSet::CurrentValues() const {
  PrintZBValues v;
  TakePaperValues(*this, v);
  v.lnsPerPg = edtLnsPerPg->text();
  v.addTo12LJ = chkAddTo12LJ->isChecked();
  v.zzHz = chkZZHz->isChecked();
  v.pause = chkPause->isChecked();
  v.zoomIndex = std::max(cmbZoom->currentIndex(), 0);
  v.fontName = cmbFontName_ZB->currentText();
  v.colZY = edtColWidth_ZY_ZB->text();
  v.colSLWB = edtColWidth_SLWB_ZB->text();
  v.colJE = edtColWidth_JE_ZB->text();
  v.dotSL = edtDotSL_ZB->text();
  v.dotDJ = edtDotDJ_ZB->text();
  v.rowHeightEnlarge = edtRowHeight_enlarge_ZB->text();
  return v;
}

void TfrmPrintZBSet::ApplyBookPrintSettings(int Mode) {
  BookPrintConfig c = BookPrintConfigOf(CurrentValues(), edtY->text(), edtM1->text(), edtM2->text());
  c.dbName = BookPrintDbName;
  c.unitName = BookPrintUnitName;
  c.source = BookPrintSource;
  BookPrint = c;
  BookPrintMode = 0;
  CloseBookPrintQueries();
  if (Mode != 1) return;
  StartPreviewWindows(this, frmPreviewZB_body, frmPreviewZB_top);
}

void TfrmPrintZBSet::btnOKClick() {
  for (const QLineEdit* e : {edtY, edtM1, edtM2, edtLnsPerPg})
    if (e->text().trimmed().isEmpty()) {
      ShowMessage(QStringLiteral("请正确设置要打印的范围！"));
      return;
    }
  ApplyBookPrintSettings(1);
  frmPreviewZB_body->ShowBookPreviewPage(false, 1, 1);
  BookPreviewCurrentBook = 1;
  BookPreviewBookCount = CountBookAccounts();
  BookPreviewCurrentPage = 1;
  BookPreviewPageCount = BookPrintPageCount();
  frmPreviewZB_top->ShowBookLabel();
  frmPreviewZB_top->ShowBookPageLabel();
}

void TfrmPrintZBSet::btnSaveParaClick() {
  if (!IniFileExists(false)) return;
  if (!WritePrintZB(IniFileName(), CurrentValues())) {
    ShowIniWriteFailed(IniFileName());
    return;
  }
  ShowMessage(QStringLiteral("保存完毕！"));
}

void TfrmPrintZBSet::btnDefaultClick() {
  SetPaper(QStringLiteral("A4"), 1, 100, 100);
  PutValues(DefaultPrintZBValues());
}

void TfrmPrintZBSet::btnHelpClick() { ShowHelp(kHelpTopic); }
