#include "foundation/widgets/FormKit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text) {
  return named(new QLabel(text, parent), name);
}

QLabel* titleLabel(QWidget* parent, const QString& text) {
  auto* title = new QLabel(text, parent);
  QFont font = title->font();
  font.setPointSize(font.pointSize() + 4);
  font.setBold(true);
  title->setFont(font);
  return title;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
  return named(new QPushButton(caption, parent), name);
}

QHBoxLayout* fieldRow(QWidget* parent, std::initializer_list<std::variant<QWidget*, QString>> parts) {
  auto* row = new QHBoxLayout;
  for (const auto& part : parts) {
    if (const auto* w = std::get_if<QWidget*>(&part))
      row->addWidget(*w);
    else
      row->addWidget(new QLabel(std::get<QString>(part), parent));
  }
  row->addStretch();
  return row;
}

QHBoxLayout* centredButtonRow(QPushButton* first, QPushButton* second) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(first);
  row->addSpacing(30);
  row->addWidget(second);
  row->addStretch();
  return row;
}

QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength, bool password) {
  auto* e = named(new QLineEdit(parent), name);
  e->setMaxLength(maxLength);
  if (password) e->setEchoMode(QLineEdit::Password);
  return e;
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isEnterPress(const QEvent* event) {
  return event->type() == QEvent::KeyPress && isEnterKey(static_cast<const QKeyEvent*>(event)->key());
}

FormDialog::FormDialog(QWidget* parent, Escape escape, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_escape(escape) {}

void FormDialog::done(int result) {
  FormClose();
  QDialog::done(result);
}

void FormDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || m_show == Show::Never || (m_show == Show::Once && m_formShown)) return;
  m_formShown = true;
  FormShow();
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
  if (m_escape == Escape::Ignored && event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
