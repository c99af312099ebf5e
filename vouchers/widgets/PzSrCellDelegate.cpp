/*
 * Draws every cell of the entry window's grid and provides a QLineEdit editor for it. Each
 * keystroke goes straight into the grid through the form, so setModelData has nothing left to do.
 * The delegate keeps a guarded pointer to the open editor and remembers its cell; edits() and
 * refreshEditor() rely on that. The window sees editor events first through eventFilter, and
 * detach() cuts that link when the window goes. paint() draws the whole cell itself and never
 * calls the base painter.
 */
#include "vouchers/widgets/PzSrCellDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "foundation/MessageFacade.h"
#include "foundation/NamedColours.h"
#include "foundation/widgets/StringGrid.h"
#include "platform/os/Gbk.h"
#include "vouchers/PzSrSave.h"
#include "vouchers/widgets/MyPzSr.h"

using namespace pzsr;

namespace {

// This is the background for cells that CellWarning flags while the window is browsing.
const QColor kWarning(255, 228, 225);

}  // namespace

PzSrCellDelegate::PzSrCellDelegate(TfrmPzSr* form) : QStyledItemDelegate(form), m_form(form) {}

QWidget* PzSrCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setObjectName(QStringLiteral("StringGrid1_editor"));
  const int col = index.column(), row = index.row();
  if (col == ColJfJe || col == ColDfJe) editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (col == ColZy) editor->setMaxLength(120);  // the width of pzGL.zy
  TfrmPzSr* form = m_form;
  // The lambda captures col and row by value, so the editor stays bound to the cell it was opened
  // on. textEdited fires only for user edits, not for setText, so the restore below does not
  // re-enter this handler.
  QObject::connect(editor, &QLineEdit::textEdited, form, [form, editor, col, row](const QString& text) {
    // Pasted text that is no amount the program keeps to the cent stays out
    // of the cell; the cell still holds what it held.
    if (col == ColJfJe || col == ColDfJe) {
      // An empty refusal means the text is accepted.
      if (const QString refusal = AmountCellRefusal(text, row, col, true); !refusal.isEmpty()) {
        // The grid cell holds the last accepted text, because each accepted keystroke was written
        // there.
        editor->setText(form->StringGrid1->cell(col, row));
        ShowMessage(refusal);
        return;
      }
    }
    // The cell is written before the form's edit handler runs.
    form->StringGrid1->setCell(col, row, text);
    form->StringGrid1SetEditText(col, row, text);
  });
  // These members are mutable because createEditor is const; they record the open editor and its
  // cell.
  m_editor = editor;
  m_editorRow = row;
  m_editorCol = col;
  return editor;
}

void PzSrCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = static_cast<QLineEdit*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  // setText would move the cursor to the end and clear undo, so it is skipped when the text
  // already matches what was typed.
  if (e->text() != text) e->setText(text);
}

// The text already reached the cell with each keystroke.
void PzSrCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void PzSrCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The grid let go of it: closing it again would be closing a stranger.
  if (editor == m_editor) m_editor = nullptr;
  // The base implementation only schedules deletion. Clearing m_editor above makes editor() report
  // none at once, before the deletion happens.
  QStyledItemDelegate::destroyEditor(editor, index);
}

void PzSrCellDelegate::refreshEditor() {
  // Nothing happens with no open editor or after detach().
  if (!m_editor || !m_form) return;
  const QString text = m_form->StringGrid1->cell(m_editorCol, m_editorRow);
  if (m_editor->text() != text) m_editor->setText(text);
}

bool PzSrCellDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (!m_form) return QStyledItemDelegate::eventFilter(watched, event);
  // The window gets first look at the editor's events; when its filter returns true, the event is
  // consumed.
  if (watched == m_editor && m_form->eventFilter(watched, event)) return true;
  // A picker, the calculator or a message taking the focus leaves the cell
  // open: the user comes back to the same cell, and the key being released
  // still reaches it.
  if (watched == m_editor && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Returning false here skips the base handler, which on focus-out would commit the data and
    // close the editor.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

QString PzSrCellDelegate::cellText(int row, int col) const {
  const QString text = m_form->StringGrid1->cell(col, row).trimmed();
  // Row 0 is the heading row, so only line rows have their debit and credit amounts reformatted.
  if (row >= 1 && (col == ColJfJe || col == ColDfJe)) return LineAmountText(text);
  return text;
}

// Both paths save the painter on entry and restore it before returning.
void PzSrCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  StringGrid* g = m_form->StringGrid1;
  const int row = index.row(), col = index.column();
  const QRect r = option.rect;
  painter->save();
  const QString text = cellText(row, col);
  // Row 0 and column 0 are headings: centred text on the button colour.
  const bool heading = row == 0 || col == 0;
  if (heading) {
    painter->fillRect(r, g->palette().button());
    painter->setPen(g->palette().color(QPalette::ButtonText));
    painter->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->setPen(g->palette().color(QPalette::Mid));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
    return;
  }
  const Line line = m_form->LineAt(row);
  // Budget lines are green when their ColBz value is ys_auto and sky blue otherwise. The warning
  // check comes after, so in browse state a warning colour overrides both.
  QColor background = Qt::white;
  if (BudgetLine(line))
    background = line[ColBz].trimmed() == QLatin1String("ys_auto") ? kMoneyGreen : kSkyBlue;
  if (m_form->EntryState == TfrmPzSr::StateBrowse && CellWarning(col, line, m_form->LineRows()))
    background = kWarning;
  painter->fillRect(r, background);
  // The selection tint is drawn only while the grid has focus. Its alpha of 60 lets the budget or
  // warning colour show through.
  if (option.state & QStyle::State_Selected && g->hasFocus()) {
    QColor sel = option.palette.color(QPalette::Highlight);
    sel.setAlpha(60);
    painter->fillRect(r, sel);
  }
  // The form's grid font colour is used when valid, else the palette's text colour.
  QColor pen =
      m_form->m_gridFontColour.isValid() ? m_form->m_gridFontColour : g->palette().color(QPalette::Text);
  painter->setPen(pen);
  const QRect tr = r.adjusted(3, 1, -3, -1);
  if (col == ColJfJe || col == ColDfJe) {
    painter->drawText(tr, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
  } else if (gbk::byteLength(text) < 33) {
    painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  } else {
    painter->drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
  }
  // Only the right and bottom edges are drawn, so neighbouring cells share one line.
  painter->setPen(g->palette().color(QPalette::Midlight));
  painter->drawLine(r.topRight(), r.bottomRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->restore();
}
