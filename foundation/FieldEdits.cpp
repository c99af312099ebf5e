#include "foundation/FieldEdits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "foundation/MyCheckInput.h"

void FieldEdits::watch(QLineEdit* edit, bool yearKey, std::function<bool(const QString&)> check) {
  m_edits.append({edit, yearKey, std::move(check)});
  edit->installEventFilter(this);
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
