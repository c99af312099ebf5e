#pragma once
// A titled group of radio buttons laid out in columns, as the settings
// windows of accounts and items show their choices. No entry is chosen
// until the user or the form picks one; itemIndex() is then its position.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class JcFzRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  JcFzRadioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                 int columns);

  // -1 while nothing is chosen.
  int itemIndex() const;
  // -1 clears the choice. Emits nothing.
  void setItemIndex(int index);
  QRadioButton* button(int index) const;
  int count() const;

 Q_SIGNALS:
  // The user chose an entry (a click or a key).
  void clicked(int index);

 private:
  QButtonGroup* m_group;
};
