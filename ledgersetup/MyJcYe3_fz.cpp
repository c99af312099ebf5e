#include "ledgersetup/MyJcYe3_fz.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/AmountText.h"
#include "foundation/Decimal15.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyStrUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyToXls.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "ledgersetup/MyXlsToGrd2YE.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"
#include "platform/db/JetValue.h"
#include "shell/MyCalc.h"

TfrmJcYe3_fz* frmJcYe3_fz = nullptr;
QString JcYe3FzDbName;
QString JcYe3FzSetName;
int JcYe3FzYear = 0;
int JcYe3FzMonth = 0;
QString JcYe3FzAccountCode;
QString JcYe3FzAccountName;
QString JcYe3FzSide;
QString JcYe3FzAttrName;
QString JcYe3FzAttrText;
int JcYe3FzAttr = 0;
bool JcYe3FzSaved = false;

namespace {

constexpr int kCols = 15;
constexpr int kFirstItemRow = 3;
constexpr int kTotalRow = 2;
constexpr int kDiffCol = 11;
constexpr int kMarkCol = 12;
constexpr int kIdCol = 13;
constexpr int kSxCol = 14;
constexpr int kRowHeight = 30;
const QString kMark = QStringLiteral("*");
const QString kNoForeign = QStringLiteral("该行无外币，不能在外币列录入！");
const QColor kOlive(128, 128, 0);

bool quantityCol(int col) { return col == 3 || col == 5 || col == 7 || col == 9; }
bool figureCol(int col) { return col >= 3 && col <= 10; }

// "%12.Nn": thousands separators and N decimals; other text as it is.
QString shownNumber(const QString& text, int decimals) { return FormatAmountText(text, decimals); }

QString numberText(double v) { return jetdb::numberText(v); }

}  // namespace

// Paints the cells as the window shows them and gives the figure cells an
// editor whose keys the window filters and whose text reaches the cell at
// each keystroke.
class JcYe3FzDelegate : public QStyledItemDelegate {
 public:
  explicit JcYe3FzDelegate(TfrmJcYe3_fz* form) : QStyledItemDelegate(form), m_form(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setObjectName(QStringLiteral("StringGrid1_editor"));
    const int col = index.column(), row = index.row();
    TfrmJcYe3_fz* form = m_form;
    QObject::connect(editor, &QLineEdit::textEdited, form, [form, editor, col, row](const QString& text) {
      // Pasted text is read as the figure it means; text that is none, or a
      // figure that would not be kept, stays out of the cell.
      QString figure = text;
      if (figureCol(col) && !AcceptFigureText(text, quantityCol(col) ? 4 : 2, true, &figure)) {
        editor->setText(form->StringGrid1->cell(col, row));
        return;
      }
      form->StringGrid1->setCell(col, row, figure);
      form->StringGrid1SetEditText(col, row);
    });
    m_editor = editor;
    return editor;
  }
  QLineEdit* editor() const { return m_editor.data(); }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (e->text() != text) e->setText(text);
  }
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && m_form->GridKeyPress(static_cast<QKeyEvent*>(event)))
      return true;
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column(), row = index.row();
    StringGrid* g = m_form->StringGrid1;
    const QPalette& pal = g->palette();
    const QString text = g->cell(col, row);
    if (row >= kTotalRow && figureCol(col)) option->text = shownNumber(text, quantityCol(col) ? 4 : 2);
    if (row >= kTotalRow && col == kDiffCol) option->text = JcYe3FzShownDifference(text);
    option->displayAlignment =
        (col == 1 && row >= kTotalRow) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    if (row == 0 && m_form->m_mode != JcYe3FzMode::AmountOnly && figureCol(col))
      option->displayAlignment = (quantityCol(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (row < kFirstItemRow || !figureCol(col)) {
      option->backgroundBrush = pal.button();
      option->palette.setColor(QPalette::Text,
                               row == kTotalRow ? QColor(Qt::blue) : pal.color(QPalette::ButtonText));
    } else {
      option->backgroundBrush = kLightBlue;
      if (m_form->m_mode != JcYe3FzMode::Quantity && quantityCol(col)) {
        const bool foreign = g->cell(kSxCol, row).trimmed() != QStringLiteral("0");
        option->backgroundBrush = foreign ? QBrush(Qt::white) : pal.button();
        option->palette.setColor(QPalette::Text, foreign ? QColor(Qt::black) : pal.color(QPalette::Button));
      }
    }
    if (row >= kTotalRow && col == kDiffCol && !text.isEmpty())
      option->palette.setColor(QPalette::Text, Qt::red);
    const QString search = m_form->edtSearch->text().trimmed();
    if (row >= kTotalRow && col >= 1 && col <= 10 && !search.isEmpty() &&
        QString(option->text).remove(QLatin1Char(',')).contains(search, Qt::CaseInsensitive))
      option->backgroundBrush = kMoneyGreen;
    option->state &= ~QStyle::State_HasFocus;
  }

 private:
  TfrmJcYe3_fz* m_form;
  mutable QPointer<QLineEdit> m_editor;
};

TfrmJcYe3_fz::TfrmJcYe3_fz(QWidget* parent) : FormDialog(parent) {
  setFormShow(Show::Once);
  setObjectName(QStringLiteral("frmJcYe3_fz"));
  setWindowTitle(QStringLiteral("录入辅助科目的初始余额"));
  lblTitle = namedLabel(this, "lblTitle", QStringLiteral("录入辅助科目的初始余额"));
  lblZT = namedLabel(this, "lblZT");
  lblYM = namedLabel(this, "lblYM");
  lblMemo1 = namedLabel(this, "lblMemo1", QStringLiteral("△以下只有白色区域才可以录入"));
  lblMemo1->hide();
  lblCalc = namedLabel(this, "lblCalc", QStringLiteral("△在单元格里按等号键可调出计算器"));
  edtSearch = namedEdit(this, "edtSearch", 40);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] { edtSearchChange(); });
  edtSearch->installEventFilter(this);
  chkLockToMC = named(new QCheckBox(QStringLiteral("锁定名称列不滚动"), this), "chkLockToMC");
  chkLockToMC->setChecked(true);
  connect(chkLockToMC, &QCheckBox::toggled, this,
          [this](bool on) { StringGrid1->setFixedCols(on ? kFirstItemRow : 1); });
  rdoGrpDspSLJE =
      new RadioGroup(this, "rdoGrpDspSLJE", QStringLiteral("[显示]"),
                     {QStringLiteral("数量外币列"), QStringLiteral("金额列"), QStringLiteral("都显示")}, 3);
  rdoGrpDspSLJE->setItemIndex(2);
  connect(rdoGrpDspSLJE, &RadioGroup::clicked, this, [this] { ApplyItemColumnChoice(); });

  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  m_delegate = new JcYe3FzDelegate(this);
  StringGrid1->setItemDelegate(m_delegate);
  StringGrid1->installEventFilter(this);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  connect(StringGrid1, &StringGrid::cellClicked, this, [this](int row, int col) {
    if (row < kFirstItemRow || col < 3) return;
    m_editing = true;
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    if (CellSelectable(col, row)) OpenEditor(col, row);
  });
  connect(StringGrid1, &StringGrid::currentCellChanged, this,
          [this](int row, int col, int prevRow, int prevCol) {
            if (m_reverting || m_filling || row < 0) return;
            if (!CellSelectable(col, row) && prevRow >= 0 && CellSelectable(prevCol, prevRow)) {
              m_reverting = true;
              StringGrid1->setCurrentCell(prevRow, prevCol);
              m_reverting = false;
              return;
            }
            if (m_editing && CellSelectable(col, row)) OpenEditor(col, row);
          });

  btnFetchFrmXLS = namedButton(this, "btnFetchFrmXLS", QStringLiteral("取 Excel 局部数"));
  btnToXLS = namedButton(this, "btnToXLS", QStringLiteral("导出到Excel"));
  btnCheck = namedButton(this, "btnCheck", QStringLiteral("全面检测"));
  btnSave = namedButton(this, "btnSave", QStringLiteral("保存&S"));
  btnClose = namedButton(this, "btnClose", QStringLiteral("退出&Z"));
  for (QPushButton* b : {btnFetchFrmXLS, btnToXLS, btnCheck, btnSave, btnClose}) b->setAutoDefault(false);
  connect(btnFetchFrmXLS, &QPushButton::clicked, this, [this] { btnFetchFrmXLSClick(); });
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  for (QWidget* w : QList<QWidget*>{lblTitle, lblZT, lblYM, lblMemo1, lblCalc, chkLockToMC, rdoGrpDspSLJE}) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, kOlive);
    w->setPalette(p);
  }
  QPalette sp = edtSearch->palette();
  sp.setColor(QPalette::Text, Qt::red);
  sp.setColor(QPalette::Base, face.color(QPalette::Button));
  edtSearch->setPalette(sp);

  auto* top = new QHBoxLayout;
  top->addWidget(lblZT);
  top->addWidget(lblYM);
  top->addStretch();
  top->addWidget(lblTitle);
  auto* mid = new QHBoxLayout;
  mid->addWidget(chkLockToMC);
  mid->addWidget(rdoGrpDspSLJE);
  mid->addStretch();
  mid->addWidget(new QLabel(QStringLiteral("查找内容："), this));
  mid->addWidget(edtSearch);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblMemo1);
  bottom->addWidget(lblCalc);
  bottom->addStretch();
  for (QPushButton* b : {btnFetchFrmXLS, btnToXLS, btnCheck, btnSave, btnClose}) bottom->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(mid);
  v->addWidget(StringGrid1, 1);
  v->addLayout(bottom);
  resize(1000, 600);
  FitFormToScreen(this);
}

TfrmJcYe3_fz::~TfrmJcYe3_fz() {
  FormClose();
  if (frmJcYe3_fz == this) frmJcYe3_fz = nullptr;
}

void TfrmJcYe3_fz::FormShow() {
  lblTitle->setText(JcYe3FzAccountCode + QStringLiteral(" ") + JcYe3FzAccountName +
                    QStringLiteral("（属性＝") + JcYe3FzAttrName + QStringLiteral("；余额方向＝") +
                    JcYe3FzSide + QStringLiteral(")"));
  OpenItemOpeningQueries();
  bool anyForeign = false;
  if (m_items) {
    try {
      for (m_items->first(); !m_items->eof(); m_items->next())
        anyForeign = anyForeign || m_items->fieldByName(QStringLiteral("sx")).asInteger() != 0;
    } catch (const jetdb::Error& e) {
      ShowDbError(e.message(), JcYe3FzDbName);
    }
  }
  m_mode = JcYe3FzModeOf(JcYe3FzAttr, anyForeign);
  ClearItemOpeningGrid();
  LayoutItemOpeningGrid();
  ClearItemOpeningGrid();
  FillItemOpeningGrid();
}

void TfrmJcYe3_fz::FormClose() {
  CloseQuery(m_items, true);
  CloseQuery(m_rows, true);
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
}

bool TfrmJcYe3_fz::OpenItemOpeningQueries() {
  CloseQuery(m_items, true);
  CloseQuery(m_rows, true);
  if (!OpenQuery(m_items, JcYe3FzDbName, JcYe3FzItemsSql(JcYe3FzAttr))) return false;
  return OpenQuery(m_rows, JcYe3FzDbName, JcYe3FzRowsSql(JcYe3FzYear, JcYe3FzMonth, JcYe3FzAccountCode));
}

void TfrmJcYe3_fz::LayoutItemOpeningGrid() {
  StringGrid* g = StringGrid1;
  g->setColumnCount(kCols);
  if (g->rowCount() < 4) g->setRowCount(4);
  g->setFixedRows(kFirstItemRow);
  g->setFixedRowsFrozen(true);
  g->setFixedCols(chkLockToMC->isChecked() ? kFirstItemRow : 1);
  const QString word = JcYe3FzWord(m_mode);
  const QString y = QString::number(JcYe3FzYear) + QStringLiteral("年 ");
  const QString ym = y + QString::number(JcYe3FzMonth) + QStringLiteral("月 ");
  g->setCell(0, 0, QStringLiteral("行号"));
  g->setCell(1, 0, QStringLiteral("辅助科目"));
  g->setCell(1, 1, QStringLiteral("名称"));
  g->setCell(2, 0, m_mode == JcYe3FzMode::Quantity ? QStringLiteral("计量") : QStringLiteral("外币"));
  g->setCell(2, 1, m_mode == JcYe3FzMode::Quantity ? QStringLiteral("单位") : QStringLiteral("名称"));
  const QStringList second{QStringLiteral("年初余额"), QStringLiteral("月初借方累计"),
                           QStringLiteral("月初贷方累计"), QStringLiteral("月初余额")};
  const bool amountOnly = m_mode == JcYe3FzMode::AmountOnly;
  for (int i = 0; i < 4; ++i) {
    g->setCell(3 + 2 * i, 0, i == 0 ? y : ym);
    g->setCell(3 + 2 * i, 1, second[i]);
    // Without the quantity or foreign column beside it, an amount column
    // carries the period and the name of its figure itself.
    g->setCell(4 + 2 * i, 0, amountOnly ? (i == 0 ? y : ym) : word);
    g->setCell(4 + 2 * i, 1, amountOnly ? second[i] : QStringLiteral("总金额"));
  }
  g->setCell(kDiffCol, 0, QStringLiteral("差额"));
  g->setCell(kMarkCol, 0, QStringLiteral("修改标记"));
  g->setCell(kIdCol, 0, QStringLiteral("fzID"));
  g->setCell(kSxCol, 0, QStringLiteral("fzsx"));
  g->setCell(1, kTotalRow, QStringLiteral("合计"));
  g->setCell(2, kTotalRow, QStringLiteral("→"));
  g->setColWidth(0, 35);
  g->setColWidth(1, 155);
  g->setColWidth(2, m_mode == JcYe3FzMode::AmountOnly ? 0 : 35);
  g->setColWidth(kDiffCol, JcYe3FzMonth == 1 ? 0 : 85);
  for (int c = kMarkCol; c <= kSxCol; ++c) g->setColWidth(c, 0);
  for (int c = 3; c <= 10; ++c)
    g->setColWidth(c, m_mode != JcYe3FzMode::AmountOnly ? 120 : (quantityCol(c) ? 0 : 170));
  if (JcYe3FzMonth == 1) {
    for (int c = 5; c <= 10; ++c) g->setColWidth(c, 0);
    g->setColWidth(3, m_mode == JcYe3FzMode::AmountOnly ? 0 : 170);
    g->setColWidth(4, 170);
  }
  rdoGrpDspSLJE->setVisible(JcYe3FzMonth != 1 && m_mode != JcYe3FzMode::AmountOnly);
  ApplyItemColumnChoice();
}

void TfrmJcYe3_fz::ApplyItemColumnChoice() {
  if (!rdoGrpDspSLJE->isVisibleTo(this)) return;
  StringGrid* g = StringGrid1;
  const QString blanks(12, QLatin1Char(' '));
  const QStringList captions{QStringLiteral("年初余额"), QStringLiteral("月初借方累计"),
                             QStringLiteral("月初贷方累计"), QStringLiteral("月初余额")};
  const QString y = QString::number(JcYe3FzYear) + QStringLiteral("年 ");
  const QString ym = y + QString::number(JcYe3FzMonth) + QStringLiteral("月 ");
  const QString word = JcYe3FzWord(m_mode);
  switch (rdoGrpDspSLJE->itemIndex()) {
    case 0:
      for (int i = 0; i < 4; ++i) {
        g->setColWidth(3 + 2 * i, 120);
        g->setColWidth(4 + 2 * i, 0);
        g->setCell(3 + 2 * i, 0, captions[i] + blanks);
      }
      break;
    case 1:
      for (int i = 0; i < 4; ++i) {
        g->setColWidth(4 + 2 * i, 120);
        g->setColWidth(3 + 2 * i, 0);
        g->setCell(4 + 2 * i, 0, blanks + captions[i]);
      }
      break;
    default:
      for (int i = 0; i < 4; ++i) {
        g->setColWidth(3 + 2 * i, 120);
        g->setColWidth(4 + 2 * i, 120);
        g->setCell(3 + 2 * i, 0, i == 0 ? y : ym);
        g->setCell(4 + 2 * i, 0, word);
      }
  }
}

void TfrmJcYe3_fz::ClearItemOpeningGrid() {
  StringGrid* g = StringGrid1;
  g->setRowCount(qMax(g->rowCount(), 4));
  for (int r = kFirstItemRow; r < g->rowCount(); ++r)
    for (int c = 1; c < g->columnCount(); ++c) g->setCell(c, r, QString());
  g->setRowCount(4);
  if (!edtSearch->text().isEmpty()) edtSearch->clear();
}

void TfrmJcYe3_fz::FillItemOpeningGrid() {
  if (!m_items) return;
  StringGrid* g = StringGrid1;
  g->hide();
  m_filling = true;
  g->setRowCount(4);
  for (int c = 0; c < kCols; ++c) g->setCell(c, kFirstItemRow, QString());
  try {
    int n = 0;
    for (m_items->first(); !m_items->eof(); m_items->next()) {
      ++n;
      const int row = n + 2;
      if (row >= g->rowCount()) g->setRowCount(row + 1);
      g->setCell(0, row, QString::number(n));
      g->setCell(1, row, m_items->fieldByName(QStringLiteral("mc")).asString());
      const bool unit = JcYe3FzAttr == 3 || JcYe3FzAttr == 4 || JcYe3FzAttr == 13 || JcYe3FzAttr == 14;
      g->setCell(2, row,
                 m_items->fieldByName(unit ? QStringLiteral("dwmc") : QStringLiteral("wbMC")).asString());
      g->setCell(kDiffCol, row, QString());
      g->setCell(kMarkCol, row, QString());
      g->setCell(kIdCol, row, m_items->fieldByName(QStringLiteral("ID")).asString());
      g->setCell(kSxCol, row, m_items->fieldByName(QStringLiteral("sx")).asString());
    }
    if (m_rows) {
      const QStringList fields{"ncSL", "ncJE", "jfslLJ", "jfjeLJ", "dfslLJ", "dfjeLJ", "SL", "JE"};
      for (m_rows->first(); !m_rows->eof(); m_rows->next()) {
        const QString id = m_rows->fieldByName(QStringLiteral("fzdm1")).asString();
        JcYe3FzFigures v{};
        for (int i = 0; i < 8; ++i)
          v[size_t(i)] = RoundToDecimals(m_rows->fieldByName(fields[i]).asFloat(), i % 2 == 0 ? 4 : 2);
        for (int r = kFirstItemRow; r <= lastItemRow(); ++r) {
          if (g->cell(kIdCol, r) != id) continue;
          for (int i = 0; i < 8; ++i) g->setCell(3 + i, r, numberText(v[size_t(i)]));
          g->setCell(kDiffCol, r,
                     JcYe3FzDifferenceText(JcYe3FzCounted(v, m_mode, g->cell(kSxCol, r).toInt()), JcYe3FzSide,
                                           JcYe3FzMonth, m_mode));
        }
      }
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), JcYe3FzDbName);
  }
  m_filling = false;
  RefreshItemTotals(0);
  g->show();
  if (lastItemRow() >= kFirstItemRow) {
    m_reverting = true;
    g->setCurrentCell(kFirstItemRow, g->colWidth(3) > 0 ? 3 : 4);
    m_reverting = false;
  }
  g->viewport()->update();
}

int TfrmJcYe3_fz::lastItemRow() const {
  int last = kFirstItemRow - 1;
  for (int r = kFirstItemRow; r < StringGrid1->rowCount(); ++r)
    if (!StringGrid1->cell(kIdCol, r).isEmpty()) last = r;
  return last;
}

JcYe3FzFigures TfrmJcYe3_fz::rowFigures(int row) const {
  JcYe3FzFigures v{};
  for (int i = 0; i < 8; ++i) v[size_t(i)] = JcYe3FzReadCell(StringGrid1->cell(3 + i, row), i);
  return v;
}

double TfrmJcYe3_fz::ItemRowDifference(int row, bool& quantity) {
  quantity = false;
  for (int c = 3; c <= 10; ++c) {
    QString t = StringGrid1->cell(c, row);
    if (JcYe3FzCleanCell(t)) {
      StringGrid1->setCell(c, row, t);
      StringGrid1->setCell(kDiffCol, row, kMark);
    }
  }
  if (JcYe3FzMonth <= 1 || row <= 1) return 0;
  JcYe3FzFigures v = rowFigures(row);
  if (row >= kFirstItemRow) v = JcYe3FzCounted(v, m_mode, StringGrid1->cell(kSxCol, row).toInt());
  return JcYe3FzDifference(v, JcYe3FzSide, JcYe3FzMonth, quantity);
}

void TfrmJcYe3_fz::SumItemColumn(int col) {
  double sum = 0;
  for (int r = kFirstItemRow; r <= lastItemRow(); ++r) {
    if (quantityCol(col) && !JcYe3FzQuantitiesCount(m_mode, StringGrid1->cell(kSxCol, r).toInt())) continue;
    double v = 0;
    if (!jetdb::parseNumber(StringGrid1->cell(col, r).trimmed(), &v)) v = 0;
    sum = RoundToDecimals(sum + v, 4);
  }
  StringGrid1->setCell(col, kTotalRow, numberText(sum));
}

void TfrmJcYe3_fz::RefreshItemTotals(int col) {
  if (col == 0)
    for (int c = 3; c <= 10; ++c) SumItemColumn(c);
  else
    SumItemColumn(col);
  if (JcYe3FzMonth != 1) {
    bool quantity = false;
    const double d = ItemRowDifference(kTotalRow, quantity);
    StringGrid1->setCell(kDiffCol, kTotalRow,
                         d == 0 ? QString() : numberText(d) + JcYe3FzSuffix(quantity, m_mode));
  }
}

void TfrmJcYe3_fz::StringGrid1SetEditText(int col, int row) {
  if (m_filling || row < kFirstItemRow || !figureCol(col)) return;
  RefreshItemTotals(col);
  if (JcYe3FzMonth != 1) {
    bool quantity = false;
    const double d = ItemRowDifference(row, quantity);
    StringGrid1->setCell(kDiffCol, row, d == 0 ? QString() : numberText(d) + JcYe3FzSuffix(quantity, m_mode));
  }
  StringGrid1->viewport()->update();
}

bool TfrmJcYe3_fz::CellSelectable(int col, int row) const {
  if (row < kFirstItemRow || row > lastItemRow() || !figureCol(col)) return false;
  if (JcYe3FzMonth == 1 && col > 4) return false;
  if (m_mode == JcYe3FzMode::AmountOnly && quantityCol(col)) return false;
  return StringGrid1->colWidth(col) > 0;
}

void TfrmJcYe3_fz::MarkRow(int row) {
  if (row >= kFirstItemRow) StringGrid1->setCell(kMarkCol, row, kMark);
}

bool TfrmJcYe3_fz::AnyMarked() const {
  for (int r = kFirstItemRow; r <= lastItemRow(); ++r)
    if (StringGrid1->cell(kMarkCol, r) == kMark) return true;
  return false;
}

bool TfrmJcYe3_fz::ForeignRefused(int col, int row) {
  if (m_mode != JcYe3FzMode::Foreign || !quantityCol(col) || StringGrid1->cell(kSxCol, row).trimmed() != "0")
    return false;
  ShowMessage(kNoForeign);
  return true;
}

void TfrmJcYe3_fz::moveTo(int col, int row) {
  if (row < kFirstItemRow || row > lastItemRow() || !CellSelectable(col, row)) return;
  StringGrid1->setCurrentCell(row, col);
}

bool TfrmJcYe3_fz::GridKeyPress(QKeyEvent* event) {
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (row < kFirstItemRow) return false;
  const int key = event->key();
  QLineEdit* editor = m_delegate->editor();
  if (key == Qt::Key_Delete) {
    if (!figureCol(col)) return true;
    if (ForeignRefused(col, row)) {
      Navigate(Qt::Key_Return);
      return true;
    }
    MarkRow(row);
    return false;
  }
  if (isEnterKey(key) || key == Qt::Key_Tab) {
    Navigate(key);
    return true;
  }
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    // Inside the text the caret moves; at its edge the cell changes.
    if (editor && !editor->hasSelectedText()) {
      const int at = editor->cursorPosition();
      if ((key == Qt::Key_Left && at > 0) || (key == Qt::Key_Right && at < editor->text().size()))
        return false;
    }
    Navigate(key);
    return true;
  }
  const QString text = event->text();
  if (text.isEmpty()) return false;
  QChar ch = text.at(0);
  const bool backspace = key == Qt::Key_Backspace;
  const bool numeric =
      ch == QLatin1Char('-') || ch == QLatin1Char('.') || ch.isDigit() || ch == QLatin1Char('=');
  if (!figureCol(col) || !(backspace || numeric || ch.unicode() == 127)) return true;
  if ((backspace || numeric) && ForeignRefused(col, row)) return true;
  if (ch == QLatin1Char('=')) {
    OpenCalculator();
    return true;
  }
  MarkRow(row);
  if (backspace || ch.unicode() == 127) return false;
  const QString cellText = editor ? editor->text() : StringGrid1->cell(col, row);
  const int selStart =
      editor ? (editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition()) : 0;
  const int selLength = editor ? int(editor->selectedText().size()) : int(cellText.size());
  FilterNumberKey(cellText, selStart, selLength, ch, 3, quantityCol(col) ? 4 : 2);
  RefuseFigureKey(cellText, selStart, selLength, ch, quantityCol(col) ? 4 : 2);
  return ch.isNull();
}

void TfrmJcYe3_fz::Navigate(int key) {
  if (!m_editing) return;
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  const bool amountOnly = m_mode == JcYe3FzMode::AmountOnly;
  const bool first = JcYe3FzMonth == 1;
  const bool enter = isEnterKey(key);
  const bool right = key == Qt::Key_Right || key == Qt::Key_Tab;
  const int firstCol = amountOnly ? 4 : 3;
  const int choice = rdoGrpDspSLJE->isVisibleTo(this) ? rdoGrpDspSLJE->itemIndex() : 2;
  if (choice == 0) {
    if (enter && (col == 3 || col == 5 || col == 7)) moveTo(col + 2, row);
    if (right && (col == 4 || col == 6 || col == 8)) moveTo(col + 1, row);
    if (right && col == 10) moveTo(9, row);
    if (key == Qt::Key_Left) moveTo(col == 5 || col == 7 || col == 9 ? col - 2 : 3, row);
    return;
  }
  if (choice == 1) {
    if (enter && (col == 4 || col == 6 || col == 8)) moveTo(col + 2, row);
    if (right && quantityCol(col)) moveTo(col + 1, row);
    if (key == Qt::Key_Left) moveTo(col == 6 || col == 8 || col == 10 ? col - 2 : 4, row);
    return;
  }
  // Both: the next visible row below for Enter at the row's end.
  auto nextRow = [this](int r) {
    for (int n = r + 1; n <= lastItemRow(); ++n)
      if (StringGrid1->rowHeight(n) > 0) return n;
    return -1;
  };
  if (enter) {
    if (!first && col < 10) {
      moveTo(qMin(col + (amountOnly ? 2 : 1), 10), row);
    } else if (const int n = nextRow(row); n > 0) {
      moveTo(firstCol, n);
    }
    return;
  }
  if (amountOnly) {
    if (key == Qt::Key_Left) {
      if (first)
        moveTo(4, row);
      else if (col >= 6)
        moveTo(col - 2, row);
    } else if (right) {
      moveTo(first ? 4 : qMin(col + 2, 10), row);
    }
    return;
  }
  if (right) {
    if (first) {
      moveTo(4, row);
    } else if (col == 3) {
      moveTo(4, row);
      StringGrid1->horizontalScrollBar()->setValue(0);
    } else {
      moveTo(qMin(col + 1, 10), row);
    }
  } else if (key == Qt::Key_Left) {
    moveTo(qMax(col - 1, 3), row);
  }
}

void TfrmJcYe3_fz::OpenEditor(int col, int row) {
  const QModelIndex index = StringGrid1->model()->index(row, col);
  if (!StringGrid1->indexWidget(index)) static_cast<QAbstractItemView*>(StringGrid1)->edit(index);
  if (QLineEdit* e = m_delegate->editor()) e->selectAll();
}

void TfrmJcYe3_fz::OpenCalculator() {
  const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
  if (!frmCalc || m_calcRow != row) {
    delete frmCalc.data();
    frmCalc = new TfrmCalc(this);
  }
  if (CalcTarget != 9 || m_calcRow != row) {
    CalcResultText.clear();
    CalcErrorText.clear();
    frmCalc->edtJG->clear();
  }
  m_calcRow = row;
  CalcTarget = 9;
  CalcSent = false;
  frmCalc->exec();
  if (!CalcSent || !frmCalc) return;
  double v = 0;
  if (!jetdb::parseNumber(frmCalc->edtJG->text().trimmed(), &v)) return;
  StringGrid1->setCell(col, row, numberText(RoundToDecimals(v, quantityCol(col) ? 4 : 2)));
  MarkRow(row);
  StringGrid1SetEditText(col, row);
}

void TfrmJcYe3_fz::edtSearchChange() {
  const QString s = edtSearch->text().trimmed();
  for (int r = kFirstItemRow; r <= lastItemRow(); ++r)
    StringGrid1->setRowHeight(
        r, !s.isEmpty() && !StringGrid1->cell(1, r).contains(s, Qt::CaseInsensitive) ? 0 : kRowHeight);
  StringGrid1->viewport()->update();
}

bool TfrmJcYe3_fz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtSearch && event->type() == QEvent::FocusIn) {
    m_editing = false;
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  if (watched == StringGrid1) {
    if (event->type() == QEvent::FocusIn) ActivateFirstKeyboardLayout();
    if (m_editing && event->type() == QEvent::KeyPress && GridKeyPress(static_cast<QKeyEvent*>(event)))
      return true;
  }
  return FormDialog::eventFilter(watched, event);
}

bool TfrmJcYe3_fz::CheckItemOpeningBalances() {
  if (!m_items || m_items->recordCount() == 0) {
    ShowMessage(QStringLiteral("没有任何数据！不必检测、视同正确！"));
    return false;
  }
  if (JcYe3FzMonth > 1) {
    for (int r = kFirstItemRow; r <= lastItemRow(); ++r) {
      if (StringGrid1->cell(kDiffCol, r).isEmpty()) continue;
      ShowMessage(QStringLiteral("第 ") + StringGrid1->cell(0, r).trimmed() + QStringLiteral(" 行的科目：") +
                  StringGrid1->cell(1, r).trimmed() + QStringLiteral(" ") +
                  StringGrid1->cell(2, r).trimmed() + QStringLiteral(" 不平！"));
      return false;
    }
    if (!StringGrid1->cell(kDiffCol, kTotalRow).isEmpty()) {
      ShowMessage(QStringLiteral("所有辅助科目合计数不平衡！请见第一行！"));
      return false;
    }
  }
  if (!AnyMarked() && (!m_rows || m_rows->recordCount() == 0))
    ShowMessage(QStringLiteral("注：\r如果所有辅助科目均无余额，则可以都不输入。"));
  return true;
}

void TfrmJcYe3_fz::btnCheckClick() {
  if (CheckItemOpeningBalances()) ShowMessage(QStringLiteral("数据正确！"));
}

void TfrmJcYe3_fz::btnFetchFrmXLSClick() {
  // The range writes the stored balances and the grid is reloaded from them
  // afterwards: figures typed here and not saved would be lost unasked.
  if (AnyMarked() && AskYesNo(QStringLiteral("你已经录入了数据，是否先保存？"))) return;
  XlsToGrd2YEDbName = JcYe3FzDbName;
  XlsToGrd2YEYear = JcYe3FzYear;
  XlsToGrd2YEMonth = JcYe3FzMonth;
  XlsToGrd2YEMode = 2;
  XlsToGrd2YEJanuary = JcYe3FzMonth == 1;
  XlsToGrd2YEQuantityAllowed = JcYe3FzAttr == 4 || JcYe3FzAttr == 14;
  XlsToGrd2YEAccountCode = JcYe3FzAccountCode;
  XlsToGrd2YEAccountAttr = JcYe3FzAttr;
  XlsToGrd2YEWritten = false;
  {
    TfrmXlsToGrd2YE window;
    window.exec();
  }
  if (!XlsToGrd2YEWritten) return;
  // The opening-balance window reloads this account's row when this one closes.
  JcYe3FzSaved = true;
  OpenItemOpeningQueries();
  ClearItemOpeningGrid();
  FillItemOpeningGrid();
}

void TfrmJcYe3_fz::btnToXLSClick() {
  ExportGridToExcel(StringGrid1, lblZT->text() + QStringLiteral("_初始余额表.xlsx"), QString(), 0, QString(),
                    QString(), QString());
}

void TfrmJcYe3_fz::btnSaveClick() {
  if (!m_items || m_items->recordCount() == 0) {
    ShowMessage(QStringLiteral("没有任何辅助科目，无法保存！"));
    return;
  }
  if (!AnyMarked()) {
    ShowMessage(QStringLiteral("没有修改，不必保存！"));
    return;
  }
  for (int r = kFirstItemRow; r <= lastItemRow(); ++r) {
    if (StringGrid1->cell(kDiffCol, r).isEmpty()) continue;
    if (!AskYesNo(QStringLiteral("第 ") + StringGrid1->cell(0, r).trimmed() + QStringLiteral(" 行的科目：") +
                  StringGrid1->cell(1, r).trimmed() + QStringLiteral(" ") +
                  StringGrid1->cell(2, r).trimmed() + QStringLiteral(" 不平！　必须满足以下等式：") +
                  QStringLiteral("\r\r") + JcYe3FzIdentityText(JcYe3FzSide, JcYe3FzMonth) +
                  QStringLiteral("\r\r\r") + QStringLiteral("仍然先保存吗？")))
      return;
    break;
  }
  QList<JcYe3FzItemRow> rows;
  for (int r = kFirstItemRow; r <= lastItemRow(); ++r) {
    if (StringGrid1->cell(kMarkCol, r) != kMark) continue;
    if (JcYe3FzMonth == 1) {
      StringGrid1->setCell(9, r, StringGrid1->cell(3, r));
      StringGrid1->setCell(10, r, StringGrid1->cell(4, r));
    }
    JcYe3FzItemRow item;
    item.itemId = StringGrid1->cell(kIdCol, r).toInt();
    item.itemSx = StringGrid1->cell(kSxCol, r).toInt();
    item.figures = rowFigures(r);
    rows << item;
  }
  JcYe3FzTarget t;
  t.dbName = JcYe3FzDbName;
  t.year = JcYe3FzYear;
  t.month = JcYe3FzMonth;
  t.code = JcYe3FzAccountCode;
  t.attrText = JcYe3FzAttrText;
  t.mode = m_mode;
  if (!JcYe3FzSaveItems(t, rows)) return;
  OpenItemOpeningQueries();
  ClearItemOpeningGrid();
  FillItemOpeningGrid();
  JcYe3FzSaved = true;
  ShowMessage(QStringLiteral("保存完毕"));
}

bool TfrmJcYe3_fz::FormCloseQuery() {
  if (!AnyMarked()) return true;
  return !AskYesNo(QStringLiteral("你已经录入了数据，是否先保存？"));
}

void TfrmJcYe3_fz::done(int result) {
  if (!FormCloseQuery()) return;
  FormDialog::done(result);
}
