#include "foundation/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(QWidget* parent, const char* name, const QString& caption, int columns)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_columns(columns < 1 ? 1 : columns) {
  setObjectName(QLatin1String(name));
  m_group->setExclusive(true);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

RadioGroup::RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                       int columns)
    : RadioGroup(parent, name, caption, columns) {
  setItems(items);
}

void RadioGroup::setItems(const QStringList& items) {
  for (QAbstractButton* b : m_group->buttons()) {
    m_group->removeButton(b);
    delete b;
  }
  m_items = items;
  auto* grid = static_cast<QGridLayout*>(layout());
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(objectName() + QLatin1Char('_') + QString::number(i));
    m_group->addButton(b, i);
    grid->addWidget(b, i / m_columns, i % m_columns);
  }
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index) {
  if (index >= 0 && index < count()) {
    m_group->button(index)->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; lift that to clear it.
  if (QAbstractButton* b = m_group->checkedButton()) {
    m_group->setExclusive(false);
    b->setChecked(false);
    m_group->setExclusive(true);
  }
}

void RadioGroup::setItemText(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  m_items[index] = text;
  m_group->button(index)->setText(text);
}

QRadioButton* RadioGroup::button(int index) const {
  return qobject_cast<QRadioButton*>(m_group->button(index));
}
