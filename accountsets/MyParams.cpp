#include "accountsets/MyParams.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "accountsets/RunParams.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/RadioGroup.h"
#include "shell/MyMain.h"

TfrmParams* frmParams = nullptr;

namespace {

ColourChooser& chooser() {
  static ColourChooser c;
  return c;
}

const QString kScreen = QStringLiteral("Screen");
const QString kDefaultFont = QStringLiteral("默认");

// Screen settings apply as they are written; one that cannot be written
// leaves the screen as it was.
void writeScreen(const char* key, const QString& value) {
  IniNote(IniFileName(), kScreen, QLatin1String(key), value);
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Names whose first character is not a single-byte one.
bool isChineseFontName(const QString& name) { return !name.isEmpty() && name.at(0).unicode() >= 0x80; }

QSize screenSize() {
  if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size();
  return {1024, 768};
}

}  // namespace

void SetColourChooser(ColourChooser c) { chooser() = std::move(c); }

TfrmParams::TfrmParams(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmParams"));
  setWindowTitle(QStringLiteral("运行参数设置"));
  resize(820, 500);

  // Run parameters.
  rdoXLS = named(new QRadioButton(QStringLiteral("Excel 优先"), this), "rdoXLS");
  rdoWPS = named(new QRadioButton(QStringLiteral("WPS 优先"), this), "rdoWPS");
  chkAutoAddPZ = named(new QCheckBox(QStringLiteral("输入凭证时，增加完一笔凭证后，自动再增加一笔"), this),
                       "chkAutoAddPZ");
  chkAutoBalance =
      named(new QCheckBox(QStringLiteral("输入凭证时，自动以借贷差填充金额 ( 具体详见 [凭证输入－操作"
                                         "说明] 里关于自动平衡的说明 )"),
                          this),
            "chkAutoBalance");
  chkPZOrder = named(new QCheckBox(QStringLiteral("显示、打印、导出凭证时，分录内容的排序方法："), this),
                     "chkPZOrder");
  auto* lblPZOrder =
      new QLabel(QStringLiteral("勾选，则按输入时的原始顺序排序；否则按先借后贷的顺序排序。"), this);
  chkShowMultiJD = named(new QCheckBox(QStringLiteral("输入凭证时提示含有货币科目、且多借多贷的凭证"), this),
                         "chkShowMultiJD");
  lblMultiJD = namedLabel(this, "lblMultiJD");
  lblMultiJD->setWordWrap(true);
  cmbIME = named(new QComboBox(this), "cmbIME");
  rdoGrpKJ_IME = new RadioGroup(this, "rdoGrpKJ_IME", QStringLiteral("选择会计科目的输入法"),
                                {QStringLiteral("英文"), QStringLiteral("汉字")}, 2);
  rdoGrpFZ_IME = new RadioGroup(this, "rdoGrpFZ_IME", QStringLiteral("选择辅助科目的输入法"),
                                {QStringLiteral("英文"), QStringLiteral("汉字")}, 2);
  chkIME_force =
      named(new QCheckBox(QStringLiteral("若上述无法完整显示输入法，勾选本处可强制转为汉字输入法[电脑中只保"
                                         "留一种汉字输入法更佳]；否则不必勾选。"),
                          this),
            "chkIME_force");
  chkQM_multimon =
      named(new QCheckBox(QStringLiteral("期末处理时允许一次性处理多个月份"), this), "chkQM_multimon");

  // Screen.
  lblMemoScr1 = namedLabel(this, "lblMemoScr1");
  chkFit2Screen = named(new QCheckBox(QStringLiteral("各个界面自动适应屏幕"), this), "chkFit2Screen");
  rdoGrpWhichMode =
      new RadioGroup(this, "rdoGrpWhichMode", QString(),
                     {QStringLiteral("按屏幕比例缩放"), QStringLiteral("按界面的原始比例缩放")}, 2);
  SrlBarTimes = named(new QScrollBar(Qt::Horizontal, this), "SrlBarTimes");
  SrlBarTimes->setRange(0, 300);
  lblTimes = namedLabel(this, "lblTimes");
  chkFontBold = named(new QCheckBox(QStringLiteral("字体加粗（一般不需要）"), this), "chkFontBold");
  chkFontAdd1 = named(new QCheckBox(QStringLiteral("字体加大（一般不需要）"), this), "chkFontAdd1");
  cmbFontName = named(new QComboBox(this), "cmbFontName");
  pnlFontColor = namedButton(this, "pnlFontColor", kDefaultFont);
  btnConfirm = namedButton(this, "btnConfirm", QStringLiteral("保存&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("退出&Z"));

  auto* run = new QGroupBox(QStringLiteral("运行参数"), this);
  auto* rv = new QVBoxLayout(run);
  auto* xls = new QHBoxLayout;
  xls->addWidget(rdoXLS);
  xls->addWidget(rdoWPS);
  xls->addStretch();
  rv->addLayout(xls);
  for (QCheckBox* c : {chkAutoAddPZ, chkAutoBalance, chkPZOrder}) rv->addWidget(c);
  rv->addWidget(lblPZOrder);
  rv->addWidget(chkShowMultiJD);
  rv->addWidget(lblMultiJD);
  auto* ime = new QHBoxLayout;
  ime->addWidget(new QLabel(QStringLiteral("汉字输入法："), this));
  ime->addWidget(cmbIME, 1);
  rv->addLayout(ime);
  auto* groups = new QHBoxLayout;
  groups->addWidget(rdoGrpKJ_IME);
  groups->addWidget(rdoGrpFZ_IME);
  rv->addLayout(groups);
  rv->addWidget(chkIME_force);
  rv->addWidget(chkQM_multimon);
  rv->addStretch();

  auto* scr = new QGroupBox(QStringLiteral("屏幕与字体"), this);
  auto* sv = new QVBoxLayout(scr);
  lblMemoScr1->setWordWrap(true);
  sv->addWidget(lblMemoScr1);
  sv->addWidget(chkFit2Screen);
  sv->addWidget(rdoGrpWhichMode);
  sv->addWidget(SrlBarTimes);
  sv->addWidget(lblTimes);
  sv->addWidget(chkFontBold);
  sv->addWidget(chkFontAdd1);
  auto* font = new QHBoxLayout;
  font->addWidget(new QLabel(QStringLiteral("字体："), this));
  font->addWidget(cmbFontName, 1);
  sv->addLayout(font);
  auto* colour = new QHBoxLayout;
  colour->addWidget(new QLabel(QStringLiteral("字体颜色："), this));
  colour->addWidget(pnlFontColor);
  colour->addStretch();
  sv->addLayout(colour);
  sv->addStretch();

  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  h->addWidget(run, 3);
  h->addWidget(scr, 2);
  v->addLayout(h, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnConfirm);
  buttons->addWidget(btnCancel);
  v->addLayout(buttons);
  // Long captions wrap instead of widening the dialog.
  for (QCheckBox* c : {chkAutoBalance, chkIME_force}) {
    c->setText(QString());
    auto* text =
        new QLabel(c == chkAutoBalance ? QStringLiteral("输入凭证时，自动以借贷差填充金额 ( 具体详见 "
                                                        "[凭证输入－操作说明] 里关于自动平衡的说明 )")
                                       : QStringLiteral("若上述无法完整显示输入法，勾选本处可强制转为汉字输入"
                                                        "法[电脑中只保留一种汉字输入法更佳]；否则不必勾选。"),
                   this);
    text->setWordWrap(true);
    text->setBuddy(c);
    const int at = rv->indexOf(c);
    auto* row = new QHBoxLayout;
    rv->removeWidget(c);
    row->addWidget(c, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    rv->insertLayout(at, row);
  }

  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
  connect(chkFit2Screen, &QCheckBox::clicked, this, [this] { chkFit2ScreenClick(); });
  connect(chkFontBold, &QCheckBox::clicked, this, [this] { ApplyScreenSettings(); });
  connect(chkFontAdd1, &QCheckBox::clicked, this, [this] { ApplyScreenSettings(); });
  connect(cmbFontName, &QComboBox::currentIndexChanged, this, [this] { ApplyScreenSettings(); });
  connect(rdoGrpWhichMode, &RadioGroup::clicked, this, [this] { ApplyScreenSettings(); });
  connect(SrlBarTimes, &QScrollBar::valueChanged, this, [this] { SrlBarTimesChange(); });
  connect(pnlFontColor, &QPushButton::clicked, this, [this] { pnlFontColorClick(); });
  FormCreate();
}

void TfrmParams::KeepOldValues() {
  const bool fitted = ScreenSettings.fit2Screen && ScreenSettings.times != 0;
  m_oldFactorX = fitted ? ScreenFactorX : 1.0;
  m_oldFactorY = fitted ? ScreenFactorY : 1.0;
  m_oldFit2Screen = ScreenSettings.fit2Screen;
  m_oldFontBold = ScreenSettings.fontBold;
  m_oldFontAdd1 = ScreenSettings.fontAdd1;
}

void TfrmParams::FormCreate() {
  m_loading = true;
  LoadScreenFitSettings();
  KeepOldValues();
  const QSize screen = screenSize();
  QString memo = QStringLiteral("当前屏幕分辨率为：") + QString::number(screen.width()) +
                 QStringLiteral("×") + QString::number(screen.height());
  memo += screen == QSize(1024, 768) ? QStringLiteral("；已经是最佳分辨率。")
                                     : QStringLiteral("；最佳分辨率为：") + QStringLiteral("1024") +
                                           QStringLiteral("×") + QStringLiteral("768");
  lblMemoScr1->setText(memo);

  chkFit2Screen->setChecked(ScreenSettings.fit2Screen);
  rdoGrpWhichMode->setItemIndex(ScreenSettings.whichMode ? 1 : 0);
  SrlBarTimes->setValue(std::clamp(ScreenSettings.times, 0, 300));
  chkFontBold->setChecked(ScreenSettings.fontBold);
  chkFontAdd1->setChecked(ScreenSettings.fontAdd1);
  rdoGrpWhichMode->setEnabled(chkFit2Screen->isChecked());
  SrlBarTimes->setEnabled(chkFit2Screen->isChecked());
  lblTimes->setText(chkFit2Screen->isChecked() ? QStringLiteral("拖动即可缩放界面-->") : QString());

  cmbFontName->addItem(kDefaultFont);
  for (const QString& family : QFontDatabase::families())
    if (isChineseFontName(family)) cmbFontName->addItem(family);
  const int font = cmbFontName->findText(ScreenSettings.fontName);
  cmbFontName->setCurrentIndex(font < 0 ? 0 : font);
  if (ScreenSettings.fontColor != 0) {
    const int c = ScreenSettings.fontColor;
    pnlFontColor->setText(QStringLiteral("已选色"));
    pnlFontColor->setStyleSheet(
        QStringLiteral("color: %1").arg(QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff).name()));
  }

  ListKeyboardLayouts();
  cmbIME->addItems(KeyboardLayoutNames);
  const RunParams p = ReadRunParams(IniFileName());
  rdoXLS->setChecked(p.xlsFirst);
  rdoWPS->setChecked(!p.xlsFirst);
  chkAutoAddPZ->setChecked(p.autoAddPz);
  chkAutoBalance->setChecked(p.autoBalance);
  chkPZOrder->setChecked(p.pzEntryOrder);
  chkShowMultiJD->setChecked(p.showMultiJD);
  cmbIME->setCurrentIndex(p.imeChn >= 0 && p.imeChn < cmbIME->count() ? p.imeChn : -1);
  rdoGrpKJ_IME->setItemIndex(p.imeSelectKJ ? 1 : 0);
  rdoGrpFZ_IME->setItemIndex(p.imeSelectFZ ? 1 : 0);
  chkIME_force->setChecked(p.imeForce);
  chkQM_multimon->setChecked(p.qmMultiMonth);
  lblMultiJD->setText(
      QStringLiteral("注：在本系统中，为了准确计算现金流量表，含有货币科目的凭证应尽量少用多借多贷。"));
  m_loading = false;
}

void TfrmParams::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  FitFormToScreen(this);
}

void TfrmParams::ApplyScreenSettings() {
  if (m_loading) return;
  writeScreen("Fit2Screen", flag(chkFit2Screen->isChecked()));
  writeScreen("WhichMode", QString::number(std::max(0, rdoGrpWhichMode->itemIndex())));
  writeScreen("Times", QString::number(SrlBarTimes->value()));
  writeScreen("FontBold", flag(chkFontBold->isChecked()));
  writeScreen("FontAdd1", flag(chkFontAdd1->isChecked()));
  const bool defaultFont = cmbFontName->currentText() == kDefaultFont;
  writeScreen("FontName", defaultFont ? QStringLiteral("宋体") : cmbFontName->currentText());
  LoadScreenFitSettings();
  if (frmMain)
    RefitMainForm(frmMain, 980, 700, m_oldFit2Screen, m_oldFontBold, m_oldFontAdd1, m_oldFactorX,
                  m_oldFactorY);
  if (defaultFont) writeScreen("FontName", kDefaultFont);
  LoadScreenFitSettings();
  KeepOldValues();
}

void TfrmParams::chkFit2ScreenClick() {
  const bool on = chkFit2Screen->isChecked();
  rdoGrpWhichMode->setEnabled(on);
  SrlBarTimes->setEnabled(on);
  lblTimes->setText(on ? QStringLiteral("拖动即可缩放界面-->") : QString());
  ApplyScreenSettings();
}

void TfrmParams::SrlBarTimesChange() {
  if (m_loading) return;
  lblTimes->setText(QStringLiteral("放大") + QString::number(SrlBarTimes->value()) + QStringLiteral("％"));
  ApplyScreenSettings();
  const QSize screen = screenSize();
  if (FitWidth >= screen.width() || FitHeight >= screen.height())
    lblTimes->setText(lblTimes->text() + QStringLiteral("；无法放大！"));
}

void TfrmParams::pnlFontColorClick() {
  const std::optional<QColor> chosen = chooser() ? chooser()(pnlFontColor->palette().buttonText().color())
                                                 : [this]() -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(Qt::black, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  }();
  if (chosen) {
    pnlFontColor->setText(QStringLiteral("已选色"));
    pnlFontColor->setStyleSheet(QStringLiteral("color: %1").arg(chosen->name()));
    writeScreen("FontColor",
                QString::number(WindowsColourValue(chosen->red(), chosen->green(), chosen->blue())));
  } else {
    pnlFontColor->setText(kDefaultFont);
    pnlFontColor->setStyleSheet(QStringLiteral("color: black"));
    writeScreen("FontColor", QStringLiteral("0"));
  }
}

void TfrmParams::btnConfirmClick() {
  RunParams p;
  p.xlsFirst = rdoXLS->isChecked();
  p.autoAddPz = chkAutoAddPZ->isChecked();
  p.autoBalance = chkAutoBalance->isChecked();
  p.pzEntryOrder = chkPZOrder->isChecked();
  p.showMultiJD = chkShowMultiJD->isChecked();
  p.imeChn = cmbIME->currentIndex();
  p.imeSelectKJ = rdoGrpKJ_IME->itemIndex() == 1;
  p.imeSelectFZ = rdoGrpFZ_IME->itemIndex() == 1;
  p.imeForce = chkIME_force->isChecked();
  p.qmMultiMonth = chkQM_multimon->isChecked();
  if (!WriteRunParams(IniFileName(), p)) {
    ShowIniWriteFailed(IniFileName());
    return;
  }
  writeScreen("FontName", cmbFontName->currentText());
  LoadScreenFitSettings();
  ImeChineseIndex = p.imeChn;
  ImeForce = p.imeForce;
  accept();
}
