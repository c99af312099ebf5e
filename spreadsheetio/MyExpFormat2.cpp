/*
 * Builds and runs the export format dialog: a grid with five book columns whose rows come from
 * kRows, where each non-null key gets a control chosen by its ExportKey kind, plus three book-wide
 * check boxes. Every control is kept in m_controls under its key name. valueOf and setValue are
 * the only bridge between controls and text values, and DefaultSettings, LoadSettings,
 * SaveSettings and Settings all go through them. The constructor fills in the defaults, and
 * FormShow then loads the [ExpALL] values of the ini file over them. Number edits pass through
 * eventFilter, which filters keystrokes and checks the range when focus leaves.
 */
#include "spreadsheetio/MyExpFormat2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyIniFile.h"
#include "foundation/widgets/MyScreenFit.h"

TfrmExpFormat2* frmExpFormat2 = nullptr;

namespace {

// One grid row: its caption and the key shown in each of the five book columns; a null key leaves
// that cell empty.
struct GridRow {
  const char* label;
  const char* keys[5];  // 凭证, 总账, 明细账[三栏], 明细账[数量], 日记账
};

// Twenty-three rows, placed on grid rows 1 to 23 in this order. The note, memo and wide check
// boxes below are put at fixed grid rows that depend on this order.
const GridRow kRows[] = {
    {"纸张类型", {"Paper_PZ", "Paper_ZZ", "Paper_MX_3L", "Paper_MX_SL", "Paper_RJZ"}},
    {"纸张横向打印[不选则：纵向]",
     {"PageOrient_PZ", "PageOrient_ZZ", "PageOrient_MX_3L", "PageOrient_MX_SL", "PageOrient_RJZ"}},
    {"页面水平居中",
     {"PageCenterH_PZ", "PageCenterH_ZZ", "PageCenterH_MX_3L", "PageCenterH_MX_SL", "PageCenterH_RJZ"}},
    {"页面垂直居中",
     {"PageCenterV_PZ", "PageCenterV_ZZ", "PageCenterV_MX_3L", "PageCenterV_MX_SL", "PageCenterV_RJZ"}},
    {"每页凭证左边距[Excel单位]", {"LeftMargin_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"每页凭证上边距[Excel单位]", {"TopHeightPerSht_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"字体名称", {"FontName_PZ", "FontName_ZZ", "FontName_MX_3L", "FontName_MX_SL", "FontName_RJZ"}},
    {"字体大小", {"FontSize_PZ", "FontSize_ZZ", "FontSize_MX_3L", "FontSize_MX_SL", "FontSize_RJZ"}},
    {"每行行高[Excel单位]",
     {"RowHeight_PZ", "RowHeight_ZZ", "RowHeight_MX_3L", "RowHeight_MX_SL", "RowHeight_RJZ"}},
    {"[摘要]栏宽[Excel单位]",
     {"ColWidth_ZY_PZ", "ColWidth_ZY_ZZ", "ColWidth_ZY_MX_3L", "ColWidth_ZY_MX_SL", "ColWidth_ZY_rjz"}},
    {"[会计科目名称]栏宽[Excel单位]", {"ColWidth_kjmc_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"[数量]栏宽[Excel单位]", {"ColWidth_SL_PZ", nullptr, nullptr, "ColWidth_SL_MX_SL", nullptr}},
    {"[单价]栏宽[Excel单位]", {nullptr, nullptr, nullptr, "ColWidth_DJ_MX_SL", nullptr}},
    {"[借贷余的金额]栏宽[Excel单位]", {nullptr, "ColWidth_JE_ZZnMX", nullptr, "ColWidth_JE_MX_SL", nullptr}},
    {"是否导出【单价[汇率]】栏", {nullptr, nullptr, nullptr, "DJCol_MX_SL", nullptr}},
    {"数量[外币]的小数位数", {"DotSL_PZ", nullptr, nullptr, "DotSL_MX_SL", nullptr}},
    {"单价[汇率]的小数位数", {nullptr, nullptr, nullptr, "DotDJ_MX_SL", nullptr}},
    {"每张纸张容纳几页凭证", {"ShtsPerPg_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"每张凭证几行", {"LnsPerSht_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"导出科目代码栏", {"CodeCol_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"导出辅助科目栏", {"FzCol_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"导出数量外币栏", {"SLCol_PZ", nullptr, nullptr, nullptr, nullptr}},
    {"会计科目与摘要相同的合并一行", {"Merge_PZ", nullptr, nullptr, nullptr, nullptr}},
};

}  // namespace

TfrmExpFormat2::TfrmExpFormat2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmExpFormat2"));
  setWindowTitle(QStringLiteral("导出格式设置"));
  m_iniFile = IniFileName();

  auto* grid = new QGridLayout;
  const QStringList heads{QStringLiteral("凭证"), QStringLiteral("总账"), QStringLiteral("明细账[三栏]"),
                          QStringLiteral("明细账[数量]"), QStringLiteral("日记账")};
  // Column 0 holds the captions, so book column c sits at grid column c + 1.
  for (int c = 0; c < heads.size(); ++c)
    grid->addWidget(new QLabel(heads[c], this), 0, c + 1, Qt::AlignCenter);
  const QStringList fonts = QFontDatabase::families();
  int row = 1;
  for (const GridRow& r : kRows) {
    grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
    for (int c = 0; c < 5; ++c) {
      if (!r.keys[c]) continue;
      // Every name in kRows must be a known export key, because the result is used without a null
      // check.
      const ExportKey* key = FindExportKey(QLatin1String(r.keys[c]));
      QWidget* w = nullptr;
      // The key's kind picks the control: text keys get an editable list, booleans a check box,
      // and every other kind a line edit.
      if (key->kind == ExportKey::Text) {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        // Sized by a short name, not the longest font family: five columns
        // of them must fit a 1024-pixel screen.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        // Paper keys list paper names, with a shorter list in the voucher column (c == 0); every
        // other text key lists the installed font families.
        if (key->name.startsWith(QLatin1String("Paper")))
          box->addItems(c == 0 ? QStringList{"A4", "凭证纸", "[不设置]"}
                               : QStringList{"A4", "A3", "A5", "B4", "B5", "[不设置]"});
        else
          box->addItems(fonts);
        w = box;
      } else if (key->kind == ExportKey::Bool) {
        w = new QCheckBox(QStringLiteral("是"), this);
      } else {
        auto* edit = new QLineEdit(this);
        // Numbers are at most eight characters; the filter installed next limits which keys they
        // take and checks their range.
        edit->setMaxLength(8);
        edit->installEventFilter(this);
        w = edit;
      }
      // The control's object name comes from the key, and eventFilter recovers the key from this
      // name.
      w->setObjectName(key->control);
      // Keyed by the key's name, which valueOf, setValue, control() and ShowMergeMemo look up.
      m_controls.insert(key->name, w);
      grid->addWidget(w, row, c + 1);
    }
    ++row;
  }
  // The voucher notes and the book-wide options beside the voucher rows.
  auto* pageNote =
      new QLabel(QStringLiteral("←注：该处设为 1，则每一页凭证独立一张纸，可适于任意纸张"), this);
  // Grid row 18 is the ShtsPerPg_PZ row, which fills only the voucher column, so the note spans
  // the four ledger columns beside it.
  grid->addWidget(pageNote, 18, 2, 1, 4);
  lblMergeMemo =
      namedLabel(this, "lblMergeMemo",
                 QStringLiteral("←注：最后这个选项如果和【导出辅助科目栏】同时选【是】，那么导出来的凭证的"
                                "【辅助科目】栏将不会显示内容（因为会计科目被合并了）。"));
  lblMergeMemo->setWordWrap(true);
  // Row 23 is Merge_PZ, the last row of kRows, so the memo sits beside the option it warns about.
  grid->addWidget(lblMergeMemo, 23, 2, 1, 4);
  const std::pair<const char*, const char*> wide[] = {
      {"AddTo12LJ", "账簿的数据不足12个月时，补足累计行至12个月"},
      {"NO_Fjs", "不导出 [附件数] 列"},
      {"Pzh2", "凭证上打印预算号（仅针对政府会计制度）"}};
  // Rows 20 to 22 (CodeCol_PZ, FzCol_PZ, SLCol_PZ) use only the voucher column, so these three
  // check boxes take the free span beside them, one per row.
  int at = 20;
  for (const auto& [name, caption] : wide) {
    const ExportKey* key = FindExportKey(QLatin1String(name));
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(key->control);
    m_controls.insert(key->name, box);
    grid->addWidget(box, at++, 2, 1, 4);
  }

  btnSavePara = namedButton(this, "btnSavePara", QStringLiteral("保存设置"));
  btnDefault = namedButton(this, "btnDefault", QStringLiteral("恢复默认"));
  btnYES = namedButton(this, "btnYES", QStringLiteral("确定"));
  btnNO = namedButton(this, "btnNO", QStringLiteral("退出&Z"));
  btnYES->hide();  // lies beneath 恢复默认
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {btnSavePara, btnDefault, btnYES, btnNO}) buttons->addWidget(b);
  buttons->addStretch();
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addStretch(1);  // a window grown to the screen keeps its rows together
  v->addLayout(buttons);

  connect(btnSavePara, &QPushButton::clicked, this, [this] { btnSaveParaClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
  connect(btnNO, &QPushButton::clicked, this, [this] { close(); });
  // The memo depends on both boxes, so either one toggling re-evaluates it; the casts rely on both
  // keys having been built as check boxes.
  for (const char* name : {"Merge_PZ", "FzCol_PZ"})
    connect(static_cast<QCheckBox*>(m_controls.value(QLatin1String(name))), &QCheckBox::toggled, this,
            [this] { ShowMergeMemo(); });

  // Defaults come first, so the controls hold a value even when no ini file exists; FormShow loads
  // the stored values over them.
  DefaultSettings();
  setFormShow(Show::Once);
  FitFormToScreen(this);
}

// Reads a control back as text: a list's current (possibly typed) text, a check box as "1" or "0",
// an edit's text; a key with no control gives an empty string.
QString TfrmExpFormat2::valueOf(const ExportKey& key) const {
  QWidget* w = m_controls.value(key.name);
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
  if (auto* chk = qobject_cast<QCheckBox*>(w))
    return chk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return {};
}

// The inverse of valueOf. A check box is ticked only by exactly "1", so any other stored text
// clears it.
void TfrmExpFormat2::setValue(const ExportKey& key, const QString& value) {
  QWidget* w = m_controls.value(key.name);
  if (auto* box = qobject_cast<QComboBox*>(w)) box->setEditText(value);
  if (auto* chk = qobject_cast<QCheckBox*>(w)) chk->setChecked(value == QLatin1String("1"));
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(value);
}

// Each key takes its restore default, not the dialogDefault that LoadSettings falls back on.
void TfrmExpFormat2::DefaultSettings() {
  for (const ExportKey& k : ExportKeys()) setValue(k, ExportKeyRestoreDefault(k));
  ShowMergeMemo();
}

// Without the ini file the controls keep what they show; a key missing from [ExpALL] takes its
// dialogDefault.
void TfrmExpFormat2::LoadSettings() {
  if (!IniFileExists(false)) return;
  for (const ExportKey& k : ExportKeys())
    setValue(k, IniReadString(m_iniFile, QStringLiteral("ExpALL"), k.name, k.dialogDefault));
  ShowMergeMemo();
}

bool TfrmExpFormat2::SaveSettings() {
  if (!IniFileExists(false)) return false;
  QStringList values;
  // Values are gathered in ExportKeys() order, so SaveExportValues receives them by position.
  for (const ExportKey& k : ExportKeys()) values << valueOf(k);
  if (!SaveExportValues(m_iniFile, values)) {
    ShowIniWriteFailed(m_iniFile);
    return false;
  }
  ShowMessage(QStringLiteral("保存完毕！"));
  return true;
}

ExportSettings TfrmExpFormat2::Settings() const {
  ExportSettings s;
  // A value that SetExportValue cannot take is ignored and that field keeps its default.
  // BlockRows_PZ is derived, not stored: with LnsPerSht_PZ at 5 it becomes 13.
  for (const ExportKey& k : ExportKeys()) (void)SetExportValue(s, k, valueOf(k));
  s.BlockRows_PZ = s.LnsPerSht_PZ + 8;
  return s;
}

// Loads the stored values over the defaults set by the constructor.
void TfrmExpFormat2::FormShow() { LoadSettings(); }

void TfrmExpFormat2::btnYESClick() {
  // Without cw.ini nothing is written and nothing said; a failed write keeps the dialog open.
  if (!IniFileExists(false) || SaveSettings()) close();
}

// The result is dropped; the dialog stays open either way.
void TfrmExpFormat2::btnSaveParaClick() { (void)SaveSettings(); }

// Only the controls change; the ini file keeps its values until 保存设置 is pressed.
void TfrmExpFormat2::btnDefaultClick() {
  DefaultSettings();
  ShowMessage(QStringLiteral("已经恢复到默认设置了。\n\n若需要生效，需再点击[保存设置]！"));
}

// The memo is shown only while both 导出辅助科目栏 and the merge option are ticked, the case its text
// warns about.
void TfrmExpFormat2::ShowMergeMemo() {
  auto* fz = static_cast<QCheckBox*>(m_controls.value(QStringLiteral("FzCol_PZ")));
  auto* merge = static_cast<QCheckBox*>(m_controls.value(QStringLiteral("Merge_PZ")));
  lblMergeMemo->setVisible(fz->isChecked() && merge->isChecked());
}

// Handles only line edits whose object name, with its first three characters dropped, is an export
// key; anything else goes to the base filter.
bool TfrmExpFormat2::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  const ExportKey* key = edit ? FindExportKey(edit->objectName().mid(3)) : nullptr;
  if (!key) return FormDialog::eventFilter(watched, event);
  // Int keys are filtered as whole numbers; the other kinds pass different limits to
  // FilterNumberKey.
  const bool whole = key->kind == ExportKey::Int;
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const QString typed = k->text();
    // Only a single printable character is filtered; editing keys such as Backspace pass straight
    // on.
    if (typed.size() == 1 && typed[0].isPrint()) {
      QChar c = typed[0];
      // FilterNumberKey sees the text, the caret and the selection length, and may clear c; a
      // cleared character means the press is swallowed.
      FilterNumberKey(edit->text(), edit->cursorPosition(), int(edit->selectedText().size()), c,
                      whole ? 1 : 3, whole ? 0 : 2);
      if (c.isNull()) return true;
    }
  } else if (event->type() == QEvent::FocusOut && !m_checking) {
    // Leaving for 退出 or 恢复默认 checks nothing.
    QWidget* next = QApplication::focusWidget();
    // Returning false here skips the base filter and lets focus leave for these buttons, or while
    // the dialog is hidden, with no range check.
    if (next == btnNO || next == btnDefault || !isVisible()) return false;
    // On a value outside [low, high], focus is put back on the edit. m_checking suppresses the
    // focus-out this raises in another watched edit, so two edits cannot pass the focus back and
    // forth.
    if (!CheckFloatRange(key->caption, edit->text(), key->low, key->high)) {
      m_checking = true;
      edit->setFocus();
      m_checking = false;
    }
  }
  return FormDialog::eventFilter(watched, event);
}
