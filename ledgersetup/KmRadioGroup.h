#pragma once
// A framed group of radio buttons laid out in columns, chosen by index (-1
// for none), as the editors' choice groups are.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class KmRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  KmRadioGroup(QWidget* parent, const char* name, const QString& caption, int columns);

  // Replaces the buttons; none is chosen afterwards.
  void setItems(const QStringList& items);
  QStringList items() const { return m_items; }
  int itemIndex() const;
  // -1 clears the choice.
  void setItemIndex(int index);
  void setItemText(int index, const QString& text);
  QRadioButton* button(int index) const;

 Q_SIGNALS:
  // A button was clicked (by the pointer or the keyboard).
  void clicked(int index);

 private:
  QButtonGroup* m_group;
  QStringList m_items;
  int m_columns;
};
