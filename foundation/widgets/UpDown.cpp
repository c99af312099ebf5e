#include "foundation/widgets/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDown::UpDown(QWidget* parent, const char* name, int min, int max)
    : QWidget(parent), m_min(min), m_max(max), m_pos(min) {
  setObjectName(QLatin1String(name));
  m_up = new QToolButton(this);
  m_down = new QToolButton(this);
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {m_up, m_down}) {
    b->setFixedSize(16, 11);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  m_up->setObjectName(QLatin1String(name) + QStringLiteral("_up"));
  m_down->setObjectName(QLatin1String(name) + QStringLiteral("_down"));
  setFixedSize(16, 22);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(m_up);
  v->addWidget(m_down);
  connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
  connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
  connect(m_up, &QToolButton::released, this, &UpDown::released);
  connect(m_down, &QToolButton::released, this, &UpDown::released);
}

int UpDown::position() const { return m_pos; }

void UpDown::setPosition(int value) { m_pos = std::clamp(value, m_min, m_max); }

void UpDown::step(int delta) {
  Q_EMIT changing();
  bool ok = false;
  const int typed = m_edit ? m_edit->text().trimmed().toInt(&ok) : 0;
  if (ok) m_pos = std::clamp(typed, m_min, m_max);
  m_pos = std::clamp(m_pos + delta, m_min, m_max);
  if (m_edit) m_edit->setText(QString::number(m_pos));
  Q_EMIT clicked();
}
