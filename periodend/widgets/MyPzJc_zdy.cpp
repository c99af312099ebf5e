/*
 * An editor for a chosen account set's voucher-check rules, laid out as a grid of kRuleRows rows
 * with account, limit and message columns. Choosing a set locates it in m_sets, keeps its database
 * name only if the file exists, and LoadRules then fills the account list from kjkmGL and the grid
 * from the stored rules. The account and limit cells are never typed into. Moving to one lays
 * cmbKjkm or cmbLimit over it and opens the pop-up, and a choice, or leaving the list, writes the
 * text back into the cell. The event filter also clears a row on Ctrl+Delete and moves a row
 * dragged by its number, and Save converts the grid, then stores and reloads only when nothing is
 * refused.
 */
#include "periodend/widgets/MyPzJc_zdy.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyZtUtils.h"
#include "foundation/widgets/MyScreenFit.h"
#include "foundation/widgets/MyZtBoxes.h"
#include "foundation/widgets/StringGrid.h"
#include "periodend/PzCheckRules.h"
#include "platform/db/Dataset.h"
#include "platform/db/JetError.h"

namespace {

// Column 0 holds the row numbers and row 0 the titles, so rule data lives in columns 1 to 3, rows
// 1 to kRuleRows.
constexpr int kAccountCol = 1;
constexpr int kLimitCol = 2;
constexpr int kMemoCol = 3;

// The account and limit cells are chosen from the lists, never typed.
class RulesGrid : public StringGrid {
 public:
  using StringGrid::StringGrid;

 protected:
  // Refusing the editor here leaves the message column as the only one that can be typed into,
  // because column 0 is fixed.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    if (index.column() == kAccountCol || index.column() == kLimitCol) return false;
    return StringGrid::edit(index, trigger, event);
  }
};

}  // namespace

TfrmPzJc_zdy::TfrmPzJc_zdy(QWidget* parent) : FormDialog(parent) {
  setObjectName(QStringLiteral("frmPzJc_zdy"));
  setWindowTitle(QStringLiteral("自定义检查"));
  lblTitle = titleLabel(this, QStringLiteral("自定义检查"));
  lblTitle->setAlignment(Qt::AlignCenter);
  QFont title = lblTitle->font();
  title.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), title.family()});
  title.setPointSize(24);
  title.setBold(true);
  lblTitle->setFont(title);
  cmbZT = named(new QComboBox(this), "cmbZT");
  cmbZT->setMinimumWidth(260);
  StringGrid1 = named(new RulesGrid(this), "StringGrid1");
  // The lists are children of the viewport, so SelectCell can place them directly at a cell's
  // visualRect coordinates.
  cmbKjkm = named(new QComboBox(StringGrid1->viewport()), "cmbKjkm");
  cmbLimit = named(new QComboBox(StringGrid1->viewport()), "cmbLimit");
  btnYes = namedButton(this, "btnYes", QStringLiteral("保存"));
  btnNo = namedButton(this, "btnNo", QStringLiteral("退出&Z"));
  auto* note = new QLabel(QStringLiteral("注：1) 选择上级科目，即表示所有的下级科目均遵循该规则  2) "
                                         "在最后一列时按 Ctrl + Delete 即删除当前行"),
                          this);
  note->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(fieldRow(this, {QStringLiteral("选择账套："), cmbZT}));
  layout->addWidget(StringGrid1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(note, 1);
  bottom->addWidget(btnYes);
  bottom->addWidget(btnNo);
  layout->addLayout(bottom);
  resize(941, 455);

  // The activated signal fires only on the user's choice. Since FormCreate sets the index to -1,
  // no set is loaded until one is picked.
  connect(cmbZT, &QComboBox::activated, this, [this] { cmbZTSelect(); });
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNo, &QPushButton::clicked, this, [this] { close(); });
  FormCreate();
}

// Closing here as well releases m_sets even when the dialog only runs through exec on the stack.
TfrmPzJc_zdy::~TfrmPzJc_zdy() { FormClose(); }

void TfrmPzJc_zdy::FormCreate() {
  cmbKjkm->hide();
  cmbLimit->hide();
  // The limit texts are fixed for every set, while cmbKjkm is refilled per set in LoadRules.
  cmbLimit->addItems(PzCheckLimitTexts());
  for (QComboBox* list : {cmbKjkm, cmbLimit}) {
    list->installEventFilter(this);
    list->setMaxVisibleItems(20);
    // a choice shows in its cell at once
    connect(list, &QComboBox::activated, this, [this, list] {
      const int row = StringGrid1->currentRow(), column = StringGrid1->currentColumn();
      // The row check skips the title row, and the visibility check ignores an activation from a
      // list that SelectCell or ListExit has already hidden.
      if (row >= 1 && list->isVisible()) StringGrid1->setCell(column, row, list->currentText());
    });
  }
  StringGrid1->setColumnCount(4);
  // The grid has one title row plus kRuleRows rule rows.
  StringGrid1->setRowCount(kRuleRows + 1);
  StringGrid1->setFixedRows(1);
  StringGrid1->setFixedCols(1);
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  const int widths[] = {35, 320, 150, 380};
  const char* titles[] = {"行号", "会计科目", "限制方式", "违反时的提示信息"};
  for (int c = 0; c < 4; ++c) {
    // the number column at least as wide as its title in this font
    const int title =
        c == 0 ? StringGrid1->fontMetrics().horizontalAdvance(QString::fromUtf8(titles[0])) + 12 : 0;
    StringGrid1->setColWidth(c, std::max(widths[c], title));
    StringGrid1->setCell(c, 0, QString::fromUtf8(titles[c]));
  }
  for (int r = 1; r <= kRuleRows; ++r) {
    StringGrid1->setCell(0, r, QString::number(r));
    StringGrid1->setRowHeight(r, 30);
  }
  StringGrid1->installEventFilter(this);
  // The filter watches the grid itself for Ctrl+Delete and its viewport for the presses that drag
  // rows.
  StringGrid1->viewport()->installEventFilter(this);
  // Every move of the current cell goes through SelectCell, which is what brings up a list over an
  // account or limit cell.
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) SelectCell(current.row(), current.column());
          });
  // This fills both m_sets and cmbZT.
  FillAccountSetCombo(m_sets, cmbZT, true);
  cmbZT->setCurrentIndex(-1);
  FitFormToScreen(this);
}

void TfrmPzJc_zdy::FormClose() { CloseQuery(m_sets, true); }

void TfrmPzJc_zdy::cmbZTSelect() {
  // The name is cleared first, so any early return leaves no set chosen and Save refuses. A return
  // on this line skips LoadRules, so the grid keeps its previous rows.
  m_dbName.clear();
  const QString name = cmbZT->currentText().trimmed();
  if (cmbZT->currentIndex() < 0 || name.isEmpty() || !m_sets || !LocateAccountSet(m_sets, name)) return;
  QString db;
  try {
    db = m_sets->fieldByName(QStringLiteral("dbname")).asString().trimmed();
  } catch (const jetdb::Error& e) {
    // The lookup failed in the system database, so that is the file the error names.
    ShowDbError(e.message(), DbFilePath(QString(SystemDbFile)));
    return;
  }
  // LoadRules runs whether or not the file exists. Without it, m_dbName stays empty and LoadRules
  // only blanks the grid.
  if (AccountSetDbExists(db, true)) m_dbName = db;
  LoadRules();
}

void TfrmPzJc_zdy::LoadRules() {
  cmbKjkm->hide();
  cmbLimit->hide();
  cmbKjkm->clear();
  for (int r = 1; r <= kRuleRows; ++r)
    for (int c = kAccountCol; c <= kMemoCol; ++c) StringGrid1->setCell(c, r, QString());
  if (m_dbName.isEmpty()) return;
  QList<PzCheckRule> rules;
  QHash<QString, QString> names;
  // The leading empty item lets an account cell be chosen back to blank.
  cmbKjkm->addItem(QString());
  try {
    const QString path = DbFilePath(m_dbName);
    SelectDbPassword(path);
    jetdb::Dataset q;
    q.setConnection(jetdb::Connection::open(path, DbPassword));
    q.setSql(QStringLiteral("select dm, mc from kjkmGL order by dm"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      const QString dm = q.fieldByName(QStringLiteral("dm")).asString().trimmed();
      const QString mc = q.fieldByName(QStringLiteral("mc")).asString();
      // Each account cell is built with the same PzCheckAccountCell text as the list items, so
      // SelectCell's exact findText can match a loaded rule to its item.
      names.insert(dm, mc);
      cmbKjkm->addItem(PzCheckAccountCell(dm, mc));
    }
  } catch (const jetdb::Error& e) {
    ShowDbError(e.message(), DbFilePath(m_dbName));
    return;
  }
  // If the rules fail to load, the list stays filled and the grid stays blank.
  if (!LoadPzCheckRules(m_dbName, rules)) return;
  // Rules beyond kRuleRows are not shown. A limitMode outside the limit texts gives an empty cell,
  // because QList::value returns a default string.
  for (int i = 0; i < rules.size() && i < kRuleRows; ++i) {
    const PzCheckRule& rule = rules.at(i);
    StringGrid1->setCell(kAccountCol, i + 1, PzCheckAccountCell(rule.kjdm, names.value(rule.kjdm)));
    StringGrid1->setCell(kLimitCol, i + 1, PzCheckLimitTexts().value(rule.limitMode));
    StringGrid1->setCell(kMemoCol, i + 1, rule.memo);
  }
  // The cursor starts on row 1's message cell, a typed column, so no pop-up opens on load.
  StringGrid1->setCurrentCell(1, kMemoCol);
}

void TfrmPzJc_zdy::SelectCell(int row, int column) {
  cmbKjkm->hide();
  cmbLimit->hide();
  if (row < 1 || (column != kAccountCol && column != kLimitCol)) return;
  QComboBox* list = column == kAccountCol ? cmbKjkm : cmbLimit;
  const QRect cell = StringGrid1->visualRect(StringGrid1->model()->index(row, column));
  list->setGeometry(cell.left(), cell.top(), cell.width(), list->sizeHint().height());
  // If the cell's text is not in the list, findText gives -1 and the list shows no choice. Leaving
  // it then writes nothing.
  list->setCurrentIndex(list->findText(StringGrid1->cell(column, row), Qt::MatchExactly));
  list->show();
  list->raise();
  list->setFocus(Qt::OtherFocusReason);
  list->showPopup();
}

// Leaving a list writes its choice into the cell it lies over.
void TfrmPzJc_zdy::ListExit(QComboBox* list) {
  if (!list->isVisible()) return;
  list->hide();
  const int row = StringGrid1->currentRow(), column = StringGrid1->currentColumn();
  if (row < 1 || list->currentIndex() < 0) return;
  StringGrid1->setCell(column, row, list->currentText());
  if (list == cmbKjkm && list->currentIndex() == 0) cmbLimit->addItem(QString());
}

// Both rows are counted from 1. For example, MoveRule(5, 2) puts rule 5 in row 2 and shifts the
// old rows 2 to 4 down to rows 3 to 5, while the numbers in column 0 stay put.
void TfrmPzJc_zdy::MoveRule(int from, int to) {
  QList<QStringList> rows;
  for (int r = 1; r <= kRuleRows; ++r)
    rows << QStringList{StringGrid1->cell(kAccountCol, r), StringGrid1->cell(kLimitCol, r),
                        StringGrid1->cell(kMemoCol, r)};
  rows.move(from - 1, to - 1);
  for (int r = 1; r <= kRuleRows; ++r)
    for (int c = kAccountCol; c <= kMemoCol; ++c) StringGrid1->setCell(c, r, rows.at(r - 1).at(c - 1));
}

bool TfrmPzJc_zdy::eventFilter(QObject* watched, QEvent* event) {
  auto* list = qobject_cast<QComboBox*>(watched);
  if ((list == cmbKjkm || list == cmbLimit) && event->type() == QEvent::FocusOut) {
    // the list's own pop-up takes the focus while it is open
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !list->view()->isVisible())
      ListExit(list);
  } else if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the current row's three cells are emptied. Later rows do not close up, and returning
    // true keeps the key from reaching the grid.
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      const int row = StringGrid1->currentRow();
      if (row >= 1)
        for (int c = kAccountCol; c <= kMemoCol; ++c) StringGrid1->setCell(c, row, QString());
      // The cursor is moved to the message column, so no list opens. std::max keeps it on a data
      // row when no row is current.
      StringGrid1->setCurrentCell(std::max(row, 1), kMemoCol);
      return true;
    }
  } else if (watched == StringGrid1->viewport() &&
             (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    // a rule is dragged by its number to another row
    const QModelIndex at = StringGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
      // A drag starts only from the number column, and a press on the title row or anywhere else
      // records 0.
      m_pressedRow = at.isValid() && at.column() == 0 ? at.row() : 0;
    } else {
      // For example, pressing number 7 and releasing on row 3 calls MoveRule(7, 3). Releasing on
      // the same row or on the title row moves nothing.
      if (m_pressedRow >= 1 && at.isValid() && at.row() >= 1 && at.row() != m_pressedRow)
        MoveRule(m_pressedRow, at.row());
      m_pressedRow = 0;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void TfrmPzJc_zdy::btnYesClick() {
  if (m_dbName.isEmpty()) {
    ShowMessage(QStringLiteral("请选择一个账套！"));
    return;
  }
  // Any list still open writes its choice, and the message editor commits its text, before the
  // cells are read. ListExit does nothing for a hidden list.
  ListExit(cmbKjkm);
  ListExit(cmbLimit);
  StringGrid1->commitEditor();
  QList<PzCheckGridRow> rows;
  for (int r = 1; r <= kRuleRows; ++r)
    rows << PzCheckGridRow{StringGrid1->cell(kAccountCol, r), StringGrid1->cell(kLimitCol, r),
                           StringGrid1->cell(kMemoCol, r)};
  QList<PzCheckRule> rules;
  // The grid is refilled from rows whether or not anything was refused, so any change the
  // conversion makes to them shows even when the save is refused.
  const QString refusal = PzCheckRulesFromGrid(rows, rules);
  for (int r = 1; r <= kRuleRows; ++r) {
    const PzCheckGridRow& row = rows.at(r - 1);
    StringGrid1->setCell(kAccountCol, r, row.account);
    StringGrid1->setCell(kLimitCol, r, row.limit);
    StringGrid1->setCell(kMemoCol, r, row.memo);
  }
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return;
  }
  if (!SavePzCheckRules(m_dbName, rules)) return;  // the old rules stand; the error was shown
  ShowMessage(QStringLiteral("保存完毕！"));
  // Reloading shows the rules as they were stored.
  LoadRules();
}
