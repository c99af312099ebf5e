#include "foundation/widgets/FieldEdits.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/MyCheckInput.h"
#include "foundation/widgets/FormKit.h"

void FieldEdits::watch(QLineEdit* edit, bool yearKey, std::function<bool(const QString&)> check) {
  m_edits.append({edit, yearKey, std::move(check)});
  edit->installEventFilter(this);
}

void FieldEdits::layOutMonthWindow(QDialog* window, QLabel* setName, QLabel* bookMonth,
                                   const QString& caption, const QList<EditWord>& row, QPushButton* yes,
                                   QPushButton* no, const std::function<void()>& confirm,
                                   const std::function<void()>& cancel) {
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setVerticalSpacing(12);
  grid->addWidget(new QLabel(QStringLiteral("当前账套："), window), 0, 0);
  grid->addWidget(setName, 0, 1);
  grid->addWidget(bookMonth, 1, 1);
  grid->addWidget(new QLabel(caption, window), 2, 0);
  auto* edits = new QHBoxLayout;
  for (const EditWord& e : row) {
    edits->addWidget(e.edit);
    edits->addWidget(new QLabel(e.word, window));
  }
  edits->addStretch();
  grid->addLayout(edits, 2, 1);
  grid->addLayout(centredButtonRow(yes, no), 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  QObject::connect(yes, &QPushButton::clicked, window, confirm);
  exempt(no);
  QObject::connect(no, &QPushButton::clicked, window, cancel);
}

void FieldEdits::finish(QDialog* window, bool accepted) {
  setQuiet(true);
  if (accepted)
    window->accept();
  else
    window->reject();
}

bool FieldEdits::eventFilter(QObject* watched, QEvent* event) {
  for (const Watched& w : m_edits) {
    if (w.edit != watched) continue;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->text().size() == 1 && key->text().at(0).isPrint()) {
        QChar c = key->text().at(0);
        const int start = w.edit->selectionStart() >= 0 ? w.edit->selectionStart() : w.edit->cursorPosition();
        const int length = int(w.edit->selectedText().size());
        if (w.yearKey)
          FilterTextKey(w.edit->text(), start, length, c, 3);
        else
          FilterNumberKey(w.edit->text(), start, length, c, 1, 0);
        if (c.isNull()) return true;
      }
    } else if (event->type() == QEvent::FocusOut && !m_quiet && !m_checking) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A message or popup taking the focus is no leaving of the field.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      if (!w.edit->isVisible() || w.edit->text().trimmed().isEmpty()) break;
      if (m_exempt.contains(QApplication::focusWidget())) break;
      m_checking = true;
      const bool ok = w.check(w.edit->text());
      m_checking = false;
      if (!ok) {
        QLineEdit* e = w.edit;
        QTimer::singleShot(0, e, [e] { e->setFocus(); });
      }
    }
    break;
  }
  return QObject::eventFilter(watched, event);
}

bool CheckYearText(const QString& caption, const QString& text) {
  return CheckTextRange(caption, text, 4, 4, QStringLiteral("-1"), QStringLiteral("-1"));
}

bool CheckNumberRange(const QString& caption, const QString& text, double low, double high) {
  return CheckFloatRange(caption, text, low, high);
}
