#include "shell/MySelectKm2.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageFacade.h"
#include "foundation/MyIniFile.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/SharedPickers.h"
#include "foundation/widgets/StringGrid.h"
#include "shell/MyMainFrame.h"
#include "shell/MyMainTiles.h"
#include "shell/SelectKm2List.h"
#include "shell/TileWindows.h"

QString SelectKm2DbName;
QString SelectKm2SetName;
QString SelectKm2Where;
bool SelectKm2Reload = false;
int SelectKm2MaxLevel = 4;
std::optional<QString> SelectKm2StartText;
bool SelectKm2Picked = false;
DbQuery SelectKm2DataSet;
QString SelectKm2SetupSetName;
bool SelectKm2SetupUsed = false;
bool SelectKm2RefreshPending = false;
int SelectKm2LastTopRow = 1;
int SelectKm2LastRow = 1;
QString SelectKm2LastInput;

bool TfrmSelectKm2::DemoRunning = false;

namespace {

const int kColumnWidths[] = {30, 60, 60, 60, 360, 80};
constexpr int kColumns = 6;
constexpr int kHeaderHeight = 25;

int scaledHeight(int height) {
  return ScreenSettings.fit2Screen && ScreenFactorY > 1 ? int(height * ScreenFactorY) : height;
}

QString fieldText(const DbQuery& q, const char* name) {
  const int i = q->fieldIndex(QLatin1String(name));
  return i < 0 ? QString() : q->field(i).asString();
}

}  // namespace

TfrmSelectKm2::TfrmSelectKm2(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmSelectKm2"));
  setWindowTitle(QStringLiteral("科目选择"));

  Label1 = namedLabel(this, "Label1", QStringLiteral("请输入："));
  txtInput = named(new QLineEdit(this), "txtInput");
  txtInput->setMinimumWidth(150);
  Label2 =
      namedLabel(this, "Label2",
                 QStringLiteral("←在此输入拼音码、或五笔码、或代码、或名称之一部分；回车确认，ESC 取消"));

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setColumnCount(kColumns);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedCols(1);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  int gridWidth = 0;
  for (int c = 0; c < kColumns; ++c) {
    StringGrid1->setColWidth(c, kColumnWidths[c]);
    gridWidth += kColumnWidths[c];
  }
  StringGrid1->setRowTexts(0, {QStringLiteral("行号"), QStringLiteral("代码"), QStringLiteral("拼音"),
                               QStringLiteral("五笔"), QStringLiteral("名称"), QStringLiteral("属性")});
  for (int c = 0; c < kColumns; ++c) StringGrid1->setCellAlignment(c, 0, Qt::AlignCenter);
  StringGrid1->setRowHeight(0, kHeaderHeight);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kHeaderHeight);
  StringGrid1->setRowHeight(1, kHeaderHeight);
  StringGrid1->setMinimumSize(
      gridWidth + StringGrid1->verticalScrollBar()->sizeHint().width() + 2 * StringGrid1->frameWidth() + 2,
      380);

  btnConfirm = namedButton(this, "btnConfirm", QStringLiteral("确认&S"));
  btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消&Z"));
  btnSet = namedButton(this, "btnSet", QStringLiteral("增加、设置"));
  btnHelp = namedButton(this, "btnHelp", QStringLiteral("操作说明"));
  for (QPushButton* b : {btnConfirm, btnCancel, btnSet, btnHelp}) b->setAutoDefault(false);

  lblMemo = namedLabel(this, "lblMemo",
                       QStringLiteral(" ● 你可以在输入框中输入与[名称]栏对应的拼音码、五笔码、代码。\n"
                                      "    系统将自动过滤，以便快速选择。                  \n"
                                      " ● 拼音码由[名称]中每个汉字的拼音的第一个字符组成，\n"
                                      "    如：北京的拼音码为 BJ。五笔码亦类似。\n"
                                      " ● 可以使用 ↑、↓、PgUp、PgDn键来移动。\n"
                                      " ● 回车即确认，Esc即取消。"));

  auto* input = new QHBoxLayout;
  input->addWidget(Label1);
  input->addWidget(txtInput);
  input->addWidget(Label2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {btnConfirm, btnCancel, btnSet, btnHelp}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(input);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(buttons);
  layout->addWidget(lblMemo);

  txtInput->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  // Every change by the user's hand refilters: keys, the input method, pasting.
  connect(txtInput, &QLineEdit::textEdited, this, [this] { txtInputChange(); });
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this](int row, int) {
    if (row >= StringGrid1->fixedRows()) btnConfirmClick();
  });
  connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

  // Creation: the settings read once, the help text hidden, fitted.
  m_imeSelectKJ = IniReadString(IniFileName(), QStringLiteral("RunParams"), QStringLiteral("IME_SelectKJ"),
                                QStringLiteral("0"));
  m_firstKeyExisted =
      IniValueExists(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_kj"));
  lblMemo->hide();
  resize(layout->sizeHint());
  FitFormToScreen(this);
  FitGridToScreen(StringGrid1);
  for (int c = 0; c < kColumns; ++c) m_designWidths[c] = StringGrid1->colWidth(c);
  FitColumnsToCodes();
}

TfrmSelectKm2::~TfrmSelectKm2() {
  // The list's query goes with the picker: a new picker loads its own, and
  // the set's file is not held open by a picker that is gone.
  CloseQuery(SelectKm2DataSet, true);
}

TfrmSelectKm2* SelectKm2Form() {
  auto* form = qobject_cast<TfrmSelectKm2*>(frmSelectKm2.data());
  if (!form) {
    delete frmSelectKm2.data();
    form = new TfrmSelectKm2;
    frmSelectKm2 = form;
  }
  return form;
}

int TfrmSelectKm2::exec() {
  int result = Rejected;
  m_inExec = true;
  for (;;) {
    m_setupPending = false;
    result = FormDialog::exec();
    if (!m_setupPending) break;
    // 增加、设置 hid the picker; it shows again afterwards.
    RunAccountSetup();
  }
  m_inExec = false;
  return result;
}

void TfrmSelectKm2::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmSelectKm2::FormShow() {
  // A picker without a list (a new one) loads it as a reload would.
  if (SelectKm2Reload || !SelectKm2DataSet || !SelectKm2DataSet->isOpen()) {
    if (!OpenQuery(SelectKm2DataSet, SelectKm2DbName, SelectKm2ListSql(SelectKm2Where), false, {}, {}, {}, {},
                   true))
      return;
    FillGrid();
    SelectKm2Reload = false;
    txtInput->clear();
    // A position in the list that was reloaded names another account.
    SelectKm2LastTopRow = SelectKm2LastRow = 1;
    SelectKm2LastInput.clear();
  }
  const bool fresh = SelectKm2StartText.has_value();
  if (fresh) {
    txtInput->setText(*SelectKm2StartText);
    SelectKm2StartText.reset();
    txtInputChange();
  }
  ApplyRowHeights();

  txtInput->setFocus();
  txtInput->selectAll();
  StringGrid1->setCurrentCell(1, 1);
  SetTopRow(1);
  // The last choice's row comes back only on the list it was made on.
  const int rows = StringGrid1->rowCount();
  if (!fresh && txtInput->text() == SelectKm2LastInput) {
    if (SelectKm2LastRow >= 1 && SelectKm2LastRow < rows) StringGrid1->setCurrentCell(SelectKm2LastRow, 1);
    if (SelectKm2LastTopRow >= 1 && SelectKm2LastTopRow < rows) SetTopRow(SelectKm2LastTopRow);
  }

  // First use: the help shows, unless the demonstration runs.
  if (!DemoRunning && !m_firstKeyExisted) {
    QPalette red = lblMemo->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMemo->setPalette(red);
    setHelpShown(true);
    if (!IniValueExists(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_kj")))
      IniNote(IniFileName(), QStringLiteral("First"), QStringLiteral("First_select_kj"), QStringLiteral("1"));
  }
}

void TfrmSelectKm2::FillGrid() {
  StringGrid1->clearRows();
  const bool open = SelectKm2DataSet && SelectKm2DataSet->isOpen();
  const int n = open ? SelectKm2DataSet->recordCount() : 0;
  StringGrid1->setRowCount(std::max(n, 1) + 1);
  if (open) {
    int row = 1;
    for (SelectKm2DataSet->first(); !SelectKm2DataSet->eof(); SelectKm2DataSet->next(), ++row) {
      StringGrid1->setRowTexts(row, {QString::number(row), fieldText(SelectKm2DataSet, "dm"),
                                     fieldText(SelectKm2DataSet, "py"), fieldText(SelectKm2DataSet, "wb"),
                                     fieldText(SelectKm2DataSet, "mc"), fieldText(SelectKm2DataSet, "sx1")});
      for (int c = 0; c < kColumns; ++c)
        StringGrid1->setCellAlignment(c, row, c == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    SelectKm2DataSet->first();
  }
  ApplyRowHeights();
  FitColumnsToCodes();
  StringGrid1->setCurrentCell(1, 1);
  SetTopRow(1);
}

void TfrmSelectKm2::FitColumnsToCodes() {
  // Row numbers, codes and their pinyin and Wubi keys are never cut; the
  // name column gives way.
  FitColumnsToTexts(StringGrid1, {0, 1, 2, 3},
                    QList<int>(std::begin(m_designWidths), std::end(m_designWidths)), 4,
                    {{1, QStringLiteral("0000000")}});
}

void TfrmSelectKm2::ApplyRowHeights() {
  // Names of five levels and more wrap onto a second line.
  const bool deep = SelectKm2MaxLevel > 4;
  StringGrid1->setWordWrap(deep);
  const int height = scaledHeight(deep ? 30 : 25);
  StringGrid1->verticalHeader()->setDefaultSectionSize(height);
  for (int r = 1; r < StringGrid1->rowCount(); ++r) StringGrid1->setRowHeight(r, height);
  StringGrid1->setRowHeight(0, scaledHeight(kHeaderHeight));
}

int TfrmSelectKm2::TopRow() const { return std::max(StringGrid1->rowAt(0), 1); }

void TfrmSelectKm2::SetTopRow(int row) {
  if (row <= 1) {
    StringGrid1->scrollToTop();
    return;
  }
  StringGrid1->scrollTo(StringGrid1->model()->index(row, 1), QAbstractItemView::PositionAtTop);
}

void TfrmSelectKm2::txtInputChange() {
  if (!SelectKm2DataSet || !SelectKm2DataSet->isOpen()) return;
  try {
    SelectKm2DataSet->setFilter(SelectKm2Filter(txtInput->text()));
    SelectKm2DataSet->setFiltered(true);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), SelectKm2DbName);
    return;
  }
  FillGrid();
}

void TfrmSelectKm2::InputToGrid(int key) {
  StringGrid1->setFocus();
  const int row = std::max(StringGrid1->currentRow(), 1);
  // ↓ goes on from the row drawn chosen, as it does in the grid.
  const int next = key == Qt::Key_Down ? std::min(row + 1, StringGrid1->rowCount() - 1) : row;
  StringGrid1->setCurrentCell(next, 1);
}

void TfrmSelectKm2::GridToInput() {
  txtInput->setFocus();
  txtInput->selectAll();
}

bool TfrmSelectKm2::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == txtInput) {
    if (type == QEvent::FocusIn) {
      // Codes go on the Latin layout unless the operator chose Chinese here.
      if (m_imeSelectKJ != QStringLiteral("0")) {
        ActivateKeyboardLayoutAt(ImeChineseIndex);
        if (ImeForce) SetImeMode(txtInput, true);
      } else {
        ActivateFirstKeyboardLayout();
        SaveKeyboardLayout(0);
        SetImeMode(txtInput, false);
      }
    } else if (type == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (isEnterKey(key)) {
        btnConfirmClick();
        return true;
      }
      if (key == Qt::Key_Escape) {
        btnCancelClick();
        return true;
      }
      if (key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        InputToGrid(key);
        return true;
      }
    }
  } else if (watched == StringGrid1) {
    if (type == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      const int key = k->key();
      if (isEnterKey(key) || key == Qt::Key_Escape) {
        // Acted on at the release, and only for a press seen here.
        if (!k->isAutoRepeat()) m_gridKeyDown = isEnterKey(key) ? Qt::Key_Return : Qt::Key_Escape;
        return true;
      }
      const int row = StringGrid1->currentRow();
      if (((key == Qt::Key_Up || key == Qt::Key_PageUp) && row <= 1) ||
          (key == Qt::Key_Left && StringGrid1->currentColumn() <= 1)) {
        GridToInput();
        return true;
      }
    } else if (type == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(event);
      const int key = k->key();
      if (!k->isAutoRepeat() && (isEnterKey(key) || key == Qt::Key_Escape)) {
        const int down = m_gridKeyDown;
        m_gridKeyDown = 0;
        if (down == Qt::Key_Return && isEnterKey(key)) btnConfirmClick();
        if (down == Qt::Key_Escape && key == Qt::Key_Escape) btnCancelClick();
        return true;
      }
    } else if (type == QEvent::FocusOut) {
      m_gridKeyDown = 0;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmSelectKm2::btnConfirmClick() {
  const int row = StringGrid1->currentRow();
  const QString code = StringGrid1->cell(1, row);
  // An empty list or an empty row chooses nothing: the caller would read
  // whatever row the list happened to stand on.
  if (row < 1 || code.isEmpty() || !SelectKm2DataSet || !SelectKm2DataSet->isOpen()) return;
  bool found = false;
  for (SelectKm2DataSet->first(); !SelectKm2DataSet->eof(); SelectKm2DataSet->next()) {
    if (fieldText(SelectKm2DataSet, "dm") == code) {
      found = true;
      break;
    }
  }
  if (!found) {
    SelectKm2DataSet->first();
    return;
  }
  SelectKm2LastTopRow = TopRow();
  SelectKm2LastRow = row;
  SelectKm2LastInput = txtInput->text();
  SelectKm2Picked = true;
  accept();
}

void TfrmSelectKm2::btnCancelClick() {
  SelectKm2Picked = false;
  reject();
}

void TfrmSelectKm2::FormClose() {
  ActivateFirstKeyboardLayout();
  SaveKeyboardLayout(0);
  if (ImeForce) SetImeMode(txtInput, false);
}

void TfrmSelectKm2::btnHelpClick() { setHelpShown(!m_helpShown); }

void TfrmSelectKm2::setHelpShown(bool shown) {
  if (shown == m_helpShown) return;
  m_helpShown = shown;
  const int before = height();
  const int extra = lblMemo->sizeHint().height() + layout()->spacing();
  lblMemo->setVisible(shown);
  // The minimum height follows the label now, not at the next layout pass
  // (showing it may already have grown the window to that minimum).
  layout()->activate();
  resize(width(), shown ? before + extra : std::max(before - extra, minimumHeight()));
}

void TfrmSelectKm2::btnSetClick() {
  const MainTile* tile = AccountSetupTile();
  if (tile && !HasRight(tile->groupRight, tile->itemRight)) {
    GridToInput();
    return;
  }
  if (!FindTileWindow(QLatin1String(AccountSetupWindow))) {
    ShowMessage(WindowNotReadyMessage(tile ? tile->caption : QStringLiteral("会计科目与辅助科目设置")));
    GridToInput();
    return;
  }
  if (m_inExec) {
    // Hiding ends the modal showing; exec() opens the chart and shows again.
    m_setupPending = true;
    hide();
    return;
  }
  hide();
  RunAccountSetup();
  show();
}

void TfrmSelectKm2::RunAccountSetup() {
  const TileWindow* entry = FindTileWindow(QLatin1String(AccountSetupWindow));
  if (!entry) return;
  SelectKm2SetupSetName = SelectKm2SetName;
  QPointer<QDialog> window = entry->create();
  if (!window) {
    SelectKm2SetupSetName.clear();
    return;
  }
  if (entry->prepare) entry->prepare(window);
  if (entry->hasAccountSet && !entry->hasAccountSet(window)) {
    // No set to show: the picker comes back as it was. The preset name must
    // not reach the next chart window opened from elsewhere.
    delete window.data();
    SelectKm2SetupSetName.clear();
    return;
  }
  window->exec();
  SelectKm2SetupSetName.clear();
  delete window.data();
  SelectKm2SetupUsed = true;
  SelectKm2RefreshPending = true;
  SelectKm2Reload = true;
}
