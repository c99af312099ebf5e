#include "books/widgets/LedgerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/AmountText.h"
#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyCheckInput.h"
#include "foundation/MyKmUtils.h"
#include "foundation/MyZtUtils.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/MyGridUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/RadioGroup.h"
#include "foundation/widgets/StringGrid.h"
#include "foundation/widgets/UpDown.h"
#include "platform/sheets/Workbook.h"
#include "shell/MyCalc.h"
#include "shell/MyDspPz.h"
#include "shell/MyZt_search.h"

namespace {

const QColor kMonthGrey(220, 220, 220);
const QColor kCumulativeGrey(192, 192, 192);
const QString kMonthTotal = QStringLiteral("月    计");
const QString kCumulative = QStringLiteral("累    计");

// The attribute's icon in the account lists: its colour and first character.
QIcon attributeIcon(int attribute) {
  static QHash<int, QIcon> icons;
  if (icons.contains(attribute)) return icons.value(attribute);
  static const QColor colours[] = {{0, 128, 128}, {0, 0, 160}, {128, 64, 0}, {160, 96, 0}, {0, 128, 0},
                                   {128, 0, 128}, {160, 0, 0}, {96, 96, 96}, {0, 96, 160}, {64, 64, 0}};
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[attribute % 10]);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont f = p.font();
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, AttributeName(attribute, true).left(1));
  p.end();
  const QIcon icon(pixmap);
  icons.insert(attribute, icon);
  return icon;
}

// Whether a text is measured rightly by adding its characters' advances:
// codes, figures, punctuation and Chinese or Japanese characters. Letters
// of alphabets kern; marks, surrogates, tabs, other control and format
// characters and scripts whose letters join or reorder need shaping.
bool addsUp(const QString& text) {
  for (const QChar c : text) {
    if (c.isSurrogate() || c.isMark()) return false;
    switch (c.category()) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return false;
      default:
        break;
    }
    switch (c.script()) {
      case QChar::Script_Common:
      case QChar::Script_Han:
      case QChar::Script_Hiragana:
      case QChar::Script_Katakana:
      case QChar::Script_Bopomofo:
        break;
      default:
        return false;
    }
  }
  return true;
}

// The entries of an account or item list: at least minHeight tall, and as
// wide as their text plus what the style puts around it (box, icon,
// margins), measured once per font and kind of entry. Shaping every entry's
// text to size a long list costs more than reading the list, so a text that
// adds up is measured as the sum of its characters' advances (kept per
// font), rounded up, and a pixel more; any other entry is sized by the style.
class LedgerListDelegate : public QStyledItemDelegate {
 public:
  LedgerListDelegate(QObject* parent, int minHeight) : QStyledItemDelegate(parent), m_minHeight(minHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!m_metrics || opt.font != m_font) {
      m_font = opt.font;
      m_metrics.emplace(opt.font);
      m_frames[0].reset();
      m_frames[1].reset();
      m_advances.clear();
    }
    if (!addsUp(opt.text)) {
      const QSize full = QStyledItemDelegate::sizeHint(option, index);
      return {full.width(), std::max(full.height(), m_minHeight)};
    }
    const int text = textWidth(opt.text);
    const bool icon = opt.features & QStyleOptionViewItem::HasDecoration;
    std::optional<QSize>& frame = m_frames[icon ? 1 : 0];
    if (!frame) {
      const QSize full = QStyledItemDelegate::sizeHint(option, index);
      frame = QSize(full.width() - text, full.height());
    }
    return {frame->width() + text + 1, std::max(frame->height(), m_minHeight)};
  }

 private:
  // The width of a text that adds up, rounded up.
  int textWidth(const QString& text) const {
    qreal width = 0;
    for (const QChar c : text) {
      auto a = m_advances.constFind(c.unicode());
      if (a == m_advances.constEnd()) a = m_advances.insert(c.unicode(), m_metrics->horizontalAdvance(c));
      width += *a;
    }
    return int(std::ceil(width));
  }

  int m_minHeight;
  mutable QFont m_font;
  mutable std::optional<QFontMetricsF> m_metrics;
  mutable std::optional<QSize> m_frames[2];   // width around the text, and the height: without, with icon
  mutable QHash<char16_t, qreal> m_advances;  // each character's advance in m_font
};

}  // namespace

bool leavingField(const QEvent* event) {
  const Qt::FocusReason why = static_cast<const QFocusEvent*>(event)->reason();
  return why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason ||
         why == Qt::ShortcutFocusReason || why == Qt::OtherFocusReason;
}

// ---------------------------------------------------------------- the lists

LedgerList::LedgerList(QWidget* parent, const char* name) : QListWidget(parent) {
  setObjectName(QLatin1String(name));
  setSelectionMode(SingleSelection);
  setIconSize(QSize(16, 16));
  setToolTip(QStringLiteral("点击且不打勾，才会显示账簿内容。"));
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (m_filling) return;
    m_ticked = item;
    Q_EMIT entryTicked(row(item), item->checkState() == Qt::Checked);
  });
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // A click on the box ticks; only a click on the text asks for the ledger.
    if (m_ticked == item) {
      m_ticked = nullptr;
      return;
    }
    Q_EMIT entryClicked(row(item));
  });
}

QListWidgetItem* LedgerList::addEntry(const QString& text, int attribute) {
  m_filling = true;
  auto* item = new QListWidgetItem(text, this);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  if (attribute > 0) item->setIcon(attributeIcon(attribute));
  m_filling = false;
  return item;
}

bool LedgerList::isTicked(int r) const {
  const QListWidgetItem* it = item(r);
  return it && it->checkState() == Qt::Checked;
}

void LedgerList::setTicked(int r, bool ticked) {
  if (QListWidgetItem* it = item(r)) {
    m_filling = true;
    it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
  }
}

int LedgerList::tickedCount() const { return int(tickedRows().size()); }

QList<int> LedgerList::tickedRows() const {
  QList<int> out;
  for (int r = 0; r < count(); ++r)
    if (isTicked(r)) out << r;
  return out;
}

void LedgerList::tickAll(bool ticked) {
  for (int r = 0; r < count(); ++r) setTicked(r, ticked);
}

QString LedgerList::entryText(int r) const {
  const QListWidgetItem* it = item(r);
  return it ? it->text() : QString();
}

void LedgerList::mousePressEvent(QMouseEvent* event) {
  m_ticked = nullptr;
  QListWidget::mousePressEvent(event);
}

void LedgerList::keyPressEvent(QKeyEvent* event) {
  if (isEnterKey(event->key()) && currentRow() >= 0) {
    Q_EMIT entryClicked(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- drawing

LedgerGridDelegate::LedgerGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void LedgerGridDelegate::setFigureColumns(int first, int last, int decimals, int width) {
  for (int c = first; c <= last; ++c) m_formats.insert(c, Format{decimals, width});
}

void LedgerGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const int col = index.column(), row = index.row();
  const bool dataRow = row >= m_grid->fixedRows();
  option->displayAlignment = col == m_zyCol && dataRow ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
  option->features &= ~QStyleOptionViewItem::WrapText;
  option->textElideMode = Qt::ElideRight;
  if (m_grid->isFixedCell(col, row)) {
    option->backgroundBrush = m_grid->palette().button();
    option->palette.setColor(QPalette::Text, m_grid->palette().color(QPalette::ButtonText));
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  }
  if (!dataRow) return;
  const QString stored = option->text.trimmed();
  const auto f = m_formats.constFind(col);
  if (f != m_formats.constEnd() && !stored.isEmpty())
    option->text = FormatAmountText(stored, f->decimals, f->width);
  if (col < 1) return;
  const QString zy = m_grid->cell(m_zyCol, row);
  if (zy.contains(kMonthTotal)) option->backgroundBrush = kMonthGrey;
  if (zy.contains(kCumulative)) option->backgroundBrush = kCumulativeGrey;
  if (m_shade) {
    const QBrush own = m_shade(col, row);
    if (own.style() != Qt::NoBrush) option->backgroundBrush = own;
  }
  if (m_search) {
    const QString wanted = m_search->text().trimmed();
    QString shown = option->text.trimmed();
    if (f != m_formats.constEnd()) shown.remove(QLatin1Char(','));
    if (!wanted.isEmpty() && shown.contains(wanted, Qt::CaseInsensitive))
      option->backgroundBrush = m_searchBrush.style() == Qt::NoBrush ? QBrush(kMoneyGreen) : m_searchBrush;
  }
  if (row == m_grid->currentRow() && col == m_grid->currentColumn()) {
    option->backgroundBrush = kMoneyGreen;
    option->state &= ~QStyle::State_Selected;
  }
}

namespace {

// The styles whose item-view cells are drawn by the common style's rules
// (panel, then the text laid out in the cell less its margins).
bool drawsCellsCommonly(const QStyle* style) {
  const char* name = DrawingStyle(style)->metaObject()->className();
  return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0 ||
         qstrcmp(name, "QCommonStyle") == 0;
}

}  // namespace

void LedgerGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  constexpr auto kOwnDrawing = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                               QStyleOptionViewItem::WrapText;
  if (!drawsCellsCommonly(style) || (opt.features & kOwnDrawing) ||
      (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || !opt.showDecorationSelected ||
      opt.text.contains(QLatin1Char('\n')) || opt.text.contains(QChar::LineSeparator)) {
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    return;
  }
  QTextLayout layout;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
  if (!opt.text.isEmpty()) {
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    layout.setText(opt.text);
    layout.setFont(opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.naturalTextWidth() > textRect.width()) {
      // Elided text: the style's way.
      style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
      return;
    }
  }
  painter->save();
  painter->setClipRect(opt.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
  if (!opt.text.isEmpty()) {
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->setPen(opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
  }
  painter->restore();
}

// ---------------------------------------------------------------- the window

LedgerWindow::LedgerWindow(QWidget* parent, const char* name, const QString& caption) : FormDialog(parent) {
  setObjectName(QLatin1String(name));
  setWindowTitle(caption);
  setFormShow(Show::Once);
  setToolTip(
      QStringLiteral("[无汉字输入法时]按等号调出计算器；\r\r右击表格中的数字可自动进入计算器进行合计"));
  // "=" anywhere in the window but in a text field shows the calculator.
  auto* calc = new QShortcut(QKeySequence(Qt::Key_Equal), this);
  calc->setContext(Qt::WindowShortcut);
  connect(calc, &QShortcut::activated, this, [this] { ShowCalculator(this); });
}

LedgerWindow::~LedgerWindow() = default;

void LedgerWindow::paintGrey(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, kLightGrey);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void LedgerWindow::makeSetChoice() {
  if (!Panel1) {
    Panel1 = named(new QWidget(this), "Panel1");
    paintGrey(Panel1);
  }
  cmbZT = named(new QComboBox(Panel1), "cmbZT");
  cmbZT->setMinimumWidth(200);
  cmbZT->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  pnlZT_filter = namedButton(Panel1, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  pnlZT_filter->setFixedWidth(pnlZT_filter->fontMetrics().horizontalAdvance(QStringLiteral("搜")) + 16);
  paintGrey(pnlZT_filter);
  pnlZT_filter->hide();
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  lblBeginYM = namedLabel(Panel1, "lblBeginYM");
}

void LedgerWindow::makeSetList() {
  pnlZT = namedLabel(this, "pnlZT", QStringLiteral("选择账套"));
  pnlZT->setAlignment(Qt::AlignCenter);
  paintGrey(pnlZT);
  pnlZT_filter = namedButton(this, "pnlZT_filter", QStringLiteral("搜"));
  pnlZT_filter->setAutoDefault(false);
  pnlZT_filter->setFixedWidth(pnlZT_filter->fontMetrics().horizontalAdvance(QStringLiteral("搜")) + 16);
  pnlZT_filter->hide();
  connect(pnlZT_filter, &QPushButton::clicked, this, [this] { pnlZT_filterClick(); });
  lstZT = named(new QListWidget(this), "lstZT");
  lstZT->setFixedWidth(200);
  connect(lstZT, &QListWidget::itemClicked, this, [this] { cmbZTSelect(); });
  connect(lstZT, &QListWidget::itemActivated, this, [this] { cmbZTSelect(); });
  lblBeginYM = namedLabel(this, "lblBeginYM");
  lblBeginYM->hide();
}

QVBoxLayout* LedgerWindow::setListColumn() {
  auto* left = new QVBoxLayout;
  auto* head = new QHBoxLayout;
  head->addWidget(pnlZT, 1);
  head->addWidget(pnlZT_filter);
  left->addLayout(head);
  left->addWidget(lstZT, 1);
  return left;
}

int LedgerWindow::ChosenSetIndex() const {
  if (lstZT) return lstZT->currentItem() && lstZT->currentItem()->isSelected() ? lstZT->currentRow() : -1;
  return cmbZT ? cmbZT->currentIndex() : -1;
}

QString LedgerWindow::ChosenSetName() const {
  if (ChosenSetIndex() < 0) return {};
  return lstZT ? lstZT->currentItem()->text() : cmbZT->currentText();
}

void LedgerWindow::makePeriod(bool months) {
  if (!Panel1) {
    Panel1 = named(new QWidget(this), "Panel1");
    paintGrey(Panel1);
  }
  const int year = Today().year();
  auto field = [this](const char* name, int length) {
    QLineEdit* e = namedEdit(Panel1, name, length);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(length + 2, QLatin1Char('0'))) + 8);
    e->installEventFilter(this);
    return e;
  };
  edtY1 = field("edtY1", 4);
  edtY1->setText(QString::number(year));
  UpDownY1 = new UpDown(Panel1, "UpDownY1", 1972, 3000);
  UpDownY1->setAssociate(edtY1);
  UpDownY1->setPosition(year);
  connect(UpDownY1, &UpDown::changing, this, [this] { UpDownY1Changing(); });
  connect(UpDownY1, &UpDown::released, this, [this] { edtY1Exit(); });
  if (!months) return;
  edtM1 = field("edtM1", 2);
  edtM1->setText(QStringLiteral("1"));
  UpDownM1 = new UpDown(Panel1, "UpDownM1", 1, 12);
  UpDownM1->setAssociate(edtM1);
  UpDownM1->setPosition(1);
  edtM2 = field("edtM2", 2);
  edtM2->setText(QStringLiteral("12"));
  UpDownM2 = new UpDown(Panel1, "UpDownM2", 1, 12);
  UpDownM2->setAssociate(edtM2);
  UpDownM2->setPosition(12);
}

void LedgerWindow::makeGrid(int columns, const QString& loading) {
  StringGrid1 = named(new StringGrid(this), "StringGrid1");
  StringGrid1->setToolTip(QStringLiteral("双击显示相关凭证；\r\r右击某格子可将该格子内容复制到粘贴板"));
  StringGrid1->setColumnCount(columns);
  StringGrid1->setRowCount(2);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(35);
  StringGrid1->verticalHeader()->setMinimumSectionSize(10);
  StringGrid1->setWordWrap(false);
  StringGrid1->setFixedRowsFrozen(true);
  StringGrid1->setColumnsResizable(true);
  m_delegate = new LedgerGridDelegate(StringGrid1);
  StringGrid1->setItemDelegate(m_delegate);
  StringGrid1->viewport()->installEventFilter(this);
  connect(StringGrid1, &StringGrid::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
  connect(StringGrid1, &StringGrid::currentCellChanged, StringGrid1->viewport(),
          qOverload<>(&QWidget::update));
  lblLoading = namedLabel(this, "lblLoading", loading);
  lblLoading->hide();
  lblNOData =
      namedLabel(this, "lblNOData",
                 QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击[ 不能勾选 ]科目！"));
  lblNOData->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  lblNOData->hide();
  Panel3 = namedLabel(this, "Panel3", QStringLiteral("当前科目"));
  Panel3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
  lblYeFx = namedLabel(this, "lblYeFx");
}

void LedgerWindow::useGridDelegate(LedgerGridDelegate* delegate) {
  StringGrid1->setItemDelegate(delegate);
  delete m_delegate;
  m_delegate = delegate;
}

void LedgerWindow::makeButtons(const QString& print, const QString& toXls) {
  btnPrint = namedButton(this, "btnPrint", print);
  btnToXLS = namedButton(this, "btnToXLS", toXls);
  btnClose = namedButton(this, "btnClose", QStringLiteral("退　出&Z"));
  for (QPushButton* b : {btnPrint, btnToXLS, btnClose}) b->setAutoDefault(false);
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnToXLS, &QPushButton::clicked, this, [this] { btnToXLSClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

void LedgerWindow::makeTopBar(const QString& title, bool months) {
  Panel1 = named(new QWidget(this), "Panel1");
  paintGrey(Panel1);
  lblTitle = titleLabel(Panel1, title);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setAlignment(Qt::AlignCenter);
  makeSetChoice();
  makePeriod(months);
}

void LedgerWindow::layOutTopBar(const QList<QWidget*>& extra) {
  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(8, 4, 8, 4);
  top->addWidget(lblTitle);
  top->addLayout(setChoiceRow());
  QHBoxLayout* period = periodRow();
  period->addSpacing(16);
  for (QWidget* w : extra) period->addWidget(w);
  period->addStretch(1);
  top->addLayout(period);
}

QVBoxLayout* LedgerWindow::accountColumn(int listStretch) {
  auto* left = new QVBoxLayout;
  left->addWidget(Panel2);
  auto* filter = new QHBoxLayout;
  filter->addWidget(edtFilter_Kjkm, 1);
  filter->addWidget(btnFilter_Kjkm);
  left->addLayout(filter);
  left->addWidget(rdoGrpKjkmUse);
  left->addWidget(chkLstKjdm, listStretch);
  return left;
}

QVBoxLayout* LedgerWindow::gridColumn(const QList<QWidget*>& beside, bool sideShown) {
  auto* right = new QVBoxLayout;
  auto* account = new QHBoxLayout;
  account->addWidget(Panel3, 1);
  for (QWidget* w : beside) account->addWidget(w);
  if (sideShown) {
    if (!beside.isEmpty()) account->addSpacing(12);
    account->addWidget(lblYeFx);
  } else {
    lblYeFx->hide();
  }
  right->addLayout(account);
  right->addWidget(StringGrid1, 1);
  auto* status = new QHBoxLayout;
  // The loading note and the no-data note share one place that keeps its
  // size while they come and go: showing the note before a load then
  // repaints the note alone, not the grid resized under it and back.
  auto* notes = new QGridLayout;
  notes->setContentsMargins(0, 0, 0, 0);
  for (QLabel* note : {lblLoading, lblNOData}) {
    QSizePolicy policy = note->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    note->setSizePolicy(policy);
    notes->addWidget(note, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  }
  status->addLayout(notes);
  status->addStretch(1);
  if (edtSearch) {
    status->addWidget(lblSearch);
    status->addWidget(edtSearch);
  }
  right->addLayout(status);
  return right;
}

QHBoxLayout* LedgerWindow::tickButtons() {
  btnALLYes = namedButton(this, "btnALLYes", QStringLiteral("全选"));
  btnALLNO = namedButton(this, "btnALLNO", QStringLiteral("全不选"));
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {btnALLYes, btnALLNO}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  return row;
}

void LedgerWindow::layOutWindow(QLayout* left, QLayout* right, QLayout* buttons) {
  auto* body = new QHBoxLayout;
  body->addLayout(left, 0);
  body->addLayout(right, 1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  v->addWidget(Panel1);
  v->addLayout(body, 1);
  v->addLayout(buttons);
}

QHBoxLayout* LedgerWindow::setChoiceRow() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("账套："), Panel1));
  row->addWidget(cmbZT);
  row->addWidget(pnlZT_filter);
  row->addSpacing(8);
  row->addWidget(lblBeginYM);
  row->addStretch(1);
  return row;
}

QHBoxLayout* LedgerWindow::periodRow() {
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addWidget(new QLabel(QStringLiteral("年份："), Panel1));
  row->addWidget(edtY1);
  row->addWidget(UpDownY1);
  row->addWidget(new QLabel(QStringLiteral("年"), Panel1));
  if (edtM1) {
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("月份："), Panel1));
    row->addWidget(edtM1);
    row->addWidget(UpDownM1);
    row->addWidget(new QLabel(QStringLiteral("至"), Panel1));
    row->addWidget(edtM2);
    row->addWidget(UpDownM2);
    row->addWidget(new QLabel(QStringLiteral("月"), Panel1));
  }
  return row;
}

QHBoxLayout* LedgerWindow::buttonRow(QLabel* note, const QList<QWidget*>& extra) {
  auto* row = new QHBoxLayout;
  if (note)
    row->addWidget(note, 1);
  else
    row->addStretch(1);
  for (QWidget* w : extra) row->addWidget(w);
  row->addWidget(btnPrint);
  row->addWidget(btnToXLS);
  row->addWidget(btnClose);
  return row;
}

void LedgerWindow::makeAccountList(const QString& caption) {
  Panel2 = namedLabel(this, "Panel2", caption);
  Panel2->setAlignment(Qt::AlignCenter);
  paintGrey(Panel2);
  edtFilter_Kjkm = namedEdit(this, "edtFilter_Kjkm", 40);
  edtFilter_Kjkm->installEventFilter(this);
  btnFilter_Kjkm = namedButton(this, "btnFilter_Kjkm", QStringLiteral("过滤"));
  btnFilter_Kjkm->setAutoDefault(false);
  connect(btnFilter_Kjkm, &QPushButton::clicked, this, [this] { btnFilter_KjkmClick(); });
  rdoGrpKjkmUse =
      new RadioGroup(this, "rdoGrpKjkmUse", QString(),
                     {QStringLiteral("全部"), QStringLiteral("曾经用过"), QStringLiteral("本年用过")}, 3);
  rdoGrpKjkmUse->setItemIndex(0);
  connect(rdoGrpKjkmUse, &RadioGroup::clicked, this, [this](int choice) { rdoGrpKjkmUseClick(choice); });
  chkLstKjdm = makeList(this, "chkLstKjdm");
  connect(chkLstKjdm, &LedgerList::entryClicked, this, [this](int row) { chkLstKjdmClick(row); });
  connect(chkLstKjdm, &LedgerList::entryTicked, this,
          [this](int row, bool ticked) { chkLstKjdmClickCheck(row, ticked); });
}

void LedgerWindow::makeSearch() {
  lblSearch = namedLabel(this, "lblSearch", QStringLiteral("查找："));
  edtSearch = namedEdit(this, "edtSearch", 40);
  m_delegate->setSearch(edtSearch);
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    StringGrid1->clearSelection();
    StringGrid1->viewport()->update();
    StringGrid1->horizontalHeader()->viewport()->update();
  });
}

bool LedgerWindow::ReadCodes(const QString& sql, const QString& field, QSet<QString>* codes) {
  DbQuery q;
  if (!OpenQuery(q, m_set.dbName, sql, false, {}, {}, {}, {}, true)) return false;
  for (q->first(); !q->eof(); q->next()) codes->insert(q->fieldByName(field).asString().trimmed());
  CloseQuery(q, true);
  return true;
}

bool LedgerWindow::ReadUsedCodes(int choice, QSet<QString>* codes, int cut) {
  int year = 0;
  if (choice == 2 && !ParseYear(edtY1->text(), &year)) return false;
  const QString where = choice == 2 ? QStringLiteral(" WHERE (year=%1)").arg(year) : QString();
  const QString sql =
      cut > 0 ? QStringLiteral(
                    "SELECT DISTINCT left(dm1,%1) AS dm FROM (SELECT DISTINCT kjdm AS dm1 FROM yeGL%2 "
                    "UNION SELECT DISTINCT kjdm AS dm1 FROM pzGL%2)")
                    .arg(cut)
                    .arg(where)
              : QStringLiteral(
                    "SELECT DISTINCT kjdm AS dm FROM yeGL%1 UNION SELECT DISTINCT kjdm AS dm FROM pzGL%1")
                    .arg(where);
  return ReadCodes(sql, QStringLiteral("dm"), codes);
}

LedgerList* LedgerWindow::makeList(QWidget* parent, const char* name) {
  auto* list = new LedgerList(parent ? parent : this, name);
  // Taller entries than the standard ones: the text's height, its size and 3.
  const int h = list->fontMetrics().height() + qMax(0, list->font().pointSize()) + 3;
  list->setItemDelegate(new LedgerListDelegate(list, h));
  list->installEventFilter(this);
  return list;
}

bool LedgerWindow::HasAccountSets() const {
  return (cmbZT && cmbZT->count() > 0) || (lstZT && lstZT->count() > 0);
}

// ---------------------------------------------------------------- the set

bool LedgerWindow::FillSets() {
  if (!lstZT) return FillAccountSetCombo(m_sets, cmbZT, true);
  const bool filled = FillAccountSetList(m_sets, lstZT, true);
  pnlZT->setText(QStringLiteral("选择账套( 共 ") + QString::number(lstZT->count()) + QStringLiteral(" 个)"));
  return filled;
}

void LedgerWindow::FormShow() { ChooseStartSet(); }

void LedgerWindow::ChooseStartSet() {
  if (lstZT) {
    pnlZT_filter->setVisible(lstZT->count() > 4);
    const int d = lstZT->count() == 1 ? 0 : DefaultAccountSetIndexList(m_sets, lstZT);
    if (d < 0) return;
    lstZT->setCurrentRow(d);
    cmbZTSelect();
    return;
  }
  pnlZT_filter->setVisible(cmbZT->count() > 4);
  if (cmbZT->count() == 1) {
    cmbZT->setCurrentIndex(0);
  } else {
    const int d = DefaultAccountSetIndexCombo(m_sets, cmbZT);
    cmbZT->setCurrentIndex(d);
  }
  cmbZTSelect();
}

bool LedgerWindow::ReadChosenSet() {
  m_set = LedgerSet();
  const QString name = ChosenSetName().trimmed();
  if (name.isEmpty() || !m_sets) return false;
  try {
    if (!LocateAccountSet(m_sets, name)) return false;
    m_set = ReadLedgerSet(*m_sets);
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(QStringLiteral("cwSys.mdb")));
    m_set = LedgerSet();
    return false;
  }
  if (!AccountSetDbExists(m_set.dbName, true)) m_set.dbName.clear();
  if (lblBeginYM) lblBeginYM->setText(BeginYMText(m_set));
  return true;
}

void LedgerWindow::pnlZT_filterClick() {
  if (lstZT) {
    if (m_searchForgetsSet) ForgetSet();
    FillSets();
    ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
    lstZT->setFocus();
    return;
  }
  FillAccountSetCombo(m_sets, cmbZT, true);
  ShowZtSearch(this, pnlZT_filter->mapToGlobal(QPoint(0, pnlZT_filter->height())));
  if (cmbZT->count() > 0 && cmbZT->currentIndex() >= 0) cmbZTSelect();
  cmbZT->setFocus();
}

// ---------------------------------------------------------------- the period

void LedgerWindow::RememberPeriod() {
  m_year = edtY1->text();
  if (edtM1) m_firstMonth = edtM1->text();
  if (edtM2) m_lastMonth = edtM2->text();
}

bool LedgerWindow::RefusedBeforeStart(int year, int month) {
  if (ComparePeriods(m_set.beginYear.trimmed().toInt(), m_set.beginMonth.trimmed().toInt(), year, month,
                     false) >= 0)
    return false;
  ShowMessage(QStringLiteral("时间不要早于启用年月！"));
  return true;
}

bool LedgerWindow::Period(int* year, int* firstMonth, int* lastMonth) const {
  if (!ParseYear(edtY1->text(), year)) return false;
  if (!edtM1) {
    *firstMonth = 1;
    *lastMonth = 12;
    return true;
  }
  return ParseMonth(edtM1->text(), firstMonth) && ParseMonth(edtM2->text(), lastMonth) &&
         *firstMonth <= *lastMonth;
}

void LedgerWindow::edtY1Exit() {
  const QString text = edtY1->text();
  const bool ok =
      CheckTextRange(QStringLiteral("年"), text, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
  if (text != m_year) {
    ClearGrid();
    m_year = text;
    lblNOData->show();
  }
  if (!ok) edtY1->setFocus();
}

void LedgerWindow::edtM1Exit() {
  const QString text = edtM1->text();
  const bool ok = CheckFloatRange(QStringLiteral("起始月"), text, 1, 12);
  if (text != m_firstMonth) {
    ClearGrid();
    m_firstMonth = text;
  }
  if (!ok) edtM1->setFocus();
}

void LedgerWindow::edtM2Exit() {
  const QString text = edtM2->text();
  int low = 1;
  if (!ParseMonth(edtM1->text(), &low)) low = 1;
  const bool ok = CheckFloatRange(QStringLiteral("终止月"), text, low, 12);
  if (text != m_lastMonth) {
    ClearGrid();
    m_lastMonth = text;
  }
  if (!ok) (m_endMonthBackToStart ? edtM1 : edtM2)->setFocus();
}

QWidget* LedgerWindow::nextPeriodField(QWidget* field, bool forward) const {
  if (field == edtY1) return forward ? static_cast<QWidget*>(edtM1) : nullptr;
  if (field == edtM1) return forward ? edtM2 : edtY1;
  if (field == edtM2) return forward ? nullptr : edtM1;
  return nullptr;
}

void LedgerWindow::UpDownY1Changing() {
  ClearGrid();
  m_year = edtY1->text();
  lblNOData->show();
}

void LedgerWindow::periodKey(QLineEdit* field, QKeyEvent* key, bool* swallow) {
  *swallow = false;
  if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || isEnterKey(key->key())) {
    if (QWidget* next = nextPeriodField(field, key->key() != Qt::Key_Up)) next->setFocus(Qt::TabFocusReason);
    *swallow = true;
    return;
  }
  const QString t = key->text();
  // Shortcuts such as Ctrl+A are no typing.
  const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (shortcut || t.isEmpty() || !t.at(0).isPrint()) return;
  if (t == QStringLiteral("=")) {
    ShowCalculator(this);
    *swallow = true;
    return;
  }
  QChar ch = t.at(0);
  if (field == edtY1)
    FilterTextKey(field->text(), field->cursorPosition(), int(field->selectedText().size()), ch, 3);
  else
    FilterNumberKey(field->text(), field->cursorPosition(), int(field->selectedText().size()), ch, 1, 0);
  *swallow = ch.isNull();
}

// ---------------------------------------------------------------- the grid

int LedgerWindow::Fitted(int designWidth) {
  return ScreenSettings.fit2Screen && ScreenFactorX > 1 ? int(designWidth * ScreenFactorX) : designWidth;
}

void LedgerWindow::FitGrid() {
  StringGrid* g = StringGrid1;
  // Heights from their design, so that fitting again does not grow them.
  g->verticalHeader()->setDefaultSectionSize(35);
  g->setRowHeight(0, 35);
  FitGridToScreen(g);
  WidenToTitles();
}

void LedgerWindow::WidenToTitles() {
  StringGrid* g = StringGrid1;
  const QFontMetrics fm(g->font());
  const int rows = g->rowCount();
  for (int c = 0; c < g->columnCount(); ++c) {
    if (g->colWidth(c) <= 0) continue;
    int need = fm.horizontalAdvance(g->cell(c, 0));
    // The short columns before the entry text (row number, date, voucher
    // number, attachments) also fit what they hold: the first rows and the
    // last, whose row number is the longest.
    // They hold digits, so the longest text is the widest.
    if (c < 6) {
      QString longest = g->cell(c, rows - 1);
      for (int r = 1; r < std::min(rows, 300); ++r) {
        const QString text = g->cell(c, r);
        if (text.size() > longest.size()) longest = text;
      }
      need = std::max(need, fm.horizontalAdvance(longest));
    }
    need += 14;
    if (g->colWidth(c) < need) g->setColWidth(c, need);
  }
}

void LedgerWindow::ShowLoadingNote() {
  lblLoading->show();
  m_loadWatch.emplace(LoadingNoteAfterMs, [this] { lblLoading->repaint(); });
}

void LedgerWindow::HideLoadingNote() {
  m_loadWatch.reset();
  lblLoading->hide();
}

void LedgerWindow::ClearGrid() {
  StringGrid* g = StringGrid1;
  g->setRowCount(2);
  for (int c = 1; c < g->columnCount(); ++c) g->setCell(c, 1, QString());
  g->setCell(0, 1, QStringLiteral("1"));
}

void LedgerWindow::FillGrid(const QList<QStringList>& rows) {
  StringGrid* g = StringGrid1;
  g->setUpdatesEnabled(false);
  g->setRowCount(qMax(2, int(rows.size()) + 1));
  g->setRowsTexts(1, rows);
  if (rows.isEmpty()) {
    for (int c = 1; c < g->columnCount(); ++c) g->setCell(c, 1, QString());
    g->setCell(0, 1, QStringLiteral("1"));
  }
  WidenToTitles();
  g->setUpdatesEnabled(true);
}

void LedgerWindow::RefillGrid(const QList<QStringList>& rows) {
  StringGrid* g = StringGrid1;
  // What emptying the grid does to the current cell: one on a row that goes
  // moves up to the first data row, and loses its selection.
  const QModelIndex current = g->currentIndex();
  if (current.isValid() && current.row() >= 2) {
    QItemSelectionModel* selection = g->selectionModel();
    const QAbstractItemModel* model = g->model();
    selection->select(
        QItemSelection(model->index(2, 0), model->index(g->rowCount() - 1, g->columnCount() - 1)),
        QItemSelectionModel::Deselect);
    selection->setCurrentIndex(model->index(1, current.column()), QItemSelectionModel::NoUpdate);
  }
  FillGrid(rows);
}

bool LedgerWindow::GridEmpty() const {
  return StringGrid1->rowCount() <= 2 && StringGrid1->cell(1, 1).isEmpty() &&
         StringGrid1->cell(6, 1).isEmpty();
}

void LedgerWindow::LockToEntryText(bool locked, int dayWidth, int attachmentsWidth) {
  StringGrid1->setFixedCols(locked ? 7 : 1);
  StringGrid1->setFixedColsFrozen(locked);
  StringGrid1->setColWidth(3, locked ? 0 : Fitted(dayWidth));
  StringGrid1->setColWidth(5, locked ? 0 : Fitted(attachmentsWidth));
  WidenToTitles();
}

void LedgerWindow::StringGrid1DblClick() {
  const int row = StringGrid1->currentRow();
  const QString year = StringGrid1->cell(1, row).trimmed(), month = StringGrid1->cell(2, row).trimmed(),
                number = StringGrid1->cell(m_voucherCol, row).trimmed();
  if (m_set.dbName.isEmpty() || row < 1 || year.isEmpty() || month.isEmpty() || number.isEmpty()) {
    if (!m_quietDrillDown) ShowMessage(QStringLiteral("双击有凭证号的行，才能显示对应的凭证！"));
    return;
  }
  if (!m_voucherView) m_voucherView = new TfrmDspPz(this);
  m_voucherView->lblZtmc->setText(QStringLiteral("账套名称：") + ChosenSetName());
  DspPzDbName = m_set.dbName;
  DspPzYear = year;
  DspPzMonth = month;
  DspPzVoucherNo = number;
  m_voucherView->exec();
  delete m_voucherView;
}

void LedgerWindow::gridRightClick(const QPoint& pos) {
  const QModelIndex at = StringGrid1->indexAt(pos);
  if (!at.isValid() || StringGrid1->isFixedCell(at.column(), at.row())) return;
  StringGrid1->setCurrentCell(at.row(), at.column());
  const QString text = StringGrid1->cell(at.column(), at.row()).trimmed();
  if (text.isEmpty()) return;
  if (!AppendToCalcTape(text)) CopyToClipboard(text, true);
}

// ---------------------------------------------------------------- workbooks

void LedgerWindow::FinishWorkbook(SpreadsheetAppPtr& app, sheets::Workbook* book, bool preview,
                                  const QString& path, SpreadsheetAppPtr& keep) {
  if (preview) {
    QuitSpreadsheetApp(keep);
    keep = std::move(app);
    lblLoading->hide();
    keep->printPreview(book, this);
    book->setSaved();
    return;
  }
  // The new file replaces an existing one only once it is complete.
  const bool saved = book->saveAs(path);
  QuitSpreadsheetApp(app);
  lblLoading->hide();
  ShowMessage(saved ? QStringLiteral("导出完毕！") : QStringLiteral("导出失败！"));
}

// ---------------------------------------------------------------- events

bool LedgerWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  const bool period = field && (field == edtY1 || field == edtM1 || field == edtM2);
  if (period && event->type() == QEvent::KeyPress) {
    bool swallow = false;
    periodKey(field, static_cast<QKeyEvent*>(event), &swallow);
    if (swallow) return true;
  }
  if (period && event->type() == QEvent::FocusOut && leavingField(event) && isVisible() && !m_checking) {
    m_checking = true;
    if (field == edtY1) edtY1Exit();
    if (field == edtM1) edtM1Exit();
    if (field == edtM2) edtM2Exit();
    m_checking = false;
  }
  if (edtFilter_Kjkm && watched == edtFilter_Kjkm && isEnterPress(event)) {
    btnFilter_Kjkm->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (StringGrid1 && watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    gridRightClick(static_cast<QMouseEvent*>(event)->position().toPoint());
  return FormDialog::eventFilter(watched, event);
}

void LedgerWindow::keyPressEvent(QKeyEvent* event) {
  if (event->text() == QStringLiteral("=")) {
    ShowCalculator(this);
    return;
  }
  FormDialog::keyPressEvent(event);
}

void LedgerWindow::FormClose() {
  CloseQuery(m_sets, true);
  delete m_voucherView;
  if (frmCalc && frmCalc->parent() == this) delete frmCalc.data();
}
