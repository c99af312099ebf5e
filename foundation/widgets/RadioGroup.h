#pragma once
// A framed group of radio buttons laid out in columns and chosen by index,
// -1 for none: the choice groups of the settings windows. No entry is chosen
// until the user or the form picks one.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(QWidget* parent, const char* name, const QString& caption, int columns);
  RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
             int columns);

  // Replaces the buttons (named <group>_<index>); none is chosen afterwards.
  void setItems(const QStringList& items);
  QStringList items() const { return m_items; }
  int count() const { return int(m_items.size()); }
  int itemIndex() const;
  // -1 clears the choice. Emits nothing.
  void setItemIndex(int index);
  void setItemText(int index, const QString& text);
  QRadioButton* button(int index) const;

 Q_SIGNALS:
  // The user chose an entry (a click or a key).
  void clicked(int index);

 private:
  QButtonGroup* m_group;
  QStringList m_items;
  int m_columns;
};
