#pragma once
// Paints the voucher lines as the entry window shows them (amounts with
// thousands separators, budget and warning colours, wrapped long names) and
// gives the cells an editor whose keys the window sees first and whose text
// reaches the cell at each keystroke.

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class TfrmPzSr;

class PzSrCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit PzSrCellDelegate(TfrmPzSr* form);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The text a line cell is drawn with.
  QString cellText(int row, int col) const;

  // The open editor, if any (one the grid has let go of is none).
  QLineEdit* editor() const { return m_editor.data(); }
  // Whether the open editor is the one of that cell.
  bool edits(int row, int col) const { return m_editor && m_editorRow == row && m_editorCol == col; }
  // The editor shows its cell's text again after the window changed it.
  void refreshEditor();
  // The window is going: its editor's events stay with the editor.
  void detach() { m_form = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmPzSr* m_form;
  mutable QPointer<QLineEdit> m_editor;
  mutable int m_editorRow = -1;
  mutable int m_editorCol = -1;
};
