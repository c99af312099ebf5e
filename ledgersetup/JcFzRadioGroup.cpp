#include "ledgersetup/JcFzRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

JcFzRadioGroup::JcFzRadioGroup(QWidget* parent, const char* name, const QString& title,
                               const QStringList& items, int columns)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)) {
  setObjectName(QLatin1String(name));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  const int cols = columns < 1 ? 1 : columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(objectName() + QLatin1Char('_') + QString::number(i));
    m_group->addButton(b, i);
    grid->addWidget(b, i / cols, i % cols);
  }
  connect(m_group, &QButtonGroup::idClicked, this, &JcFzRadioGroup::clicked);
}

int JcFzRadioGroup::itemIndex() const { return m_group->checkedId(); }

void JcFzRadioGroup::setItemIndex(int index) {
  if (index < 0 || index >= count()) {
    QAbstractButton* checked = m_group->checkedButton();
    if (!checked) return;
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
    return;
  }
  m_group->button(index)->setChecked(true);
}

QRadioButton* JcFzRadioGroup::button(int index) const {
  return qobject_cast<QRadioButton*>(m_group->button(index));
}

int JcFzRadioGroup::count() const { return int(m_group->buttons().size()); }
