#include "foundation/GuiResponder.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

class GuiResponder final : public MessageResponder {
 public:
  PromptAnswer respond(const PromptRequest& request) override {
    PromptRequest r = request;
    r.text = PromptLines(r.text);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      return ConsoleMessageResponder()->respond(r);
    QWidget* parent = QApplication::activeWindow();
    switch (r.kind) {
      case PromptKind::Information:
        QMessageBox::information(parent, r.title, r.text);
        return {};
      case PromptKind::Warning:
        QMessageBox::warning(parent, r.title, r.text);
        return {};
      case PromptKind::Error:
        QMessageBox::critical(parent, r.title, r.text);
        return {};
      case PromptKind::YesNo: {
        const auto b = QMessageBox::question(parent, r.title, r.text, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
        return {b == QMessageBox::Yes ? PromptButton::Yes : PromptButton::No, {}};
      }
      case PromptKind::YesNoCancel: {
        const auto b = QMessageBox::question(parent, r.title, r.text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        return {b == QMessageBox::Yes  ? PromptButton::Yes
                : b == QMessageBox::No ? PromptButton::No
                                       : PromptButton::Cancel,
                {}};
      }
      case PromptKind::Password:
      case PromptKind::Text: {
        bool ok = false;
        const QString t = QInputDialog::getText(
            parent, r.title, r.text, r.kind == PromptKind::Password ? QLineEdit::Password : QLineEdit::Normal,
            r.kind == PromptKind::Password ? QString() : r.value, &ok);
        return {ok ? PromptButton::Ok : PromptButton::Cancel, ok ? t : QString()};
      }
      case PromptKind::OpenFile:
        return path(QFileDialog::getOpenFileName(parent, r.text, r.value, r.filter));
      case PromptKind::SaveFile:
        return path(QFileDialog::getSaveFileName(parent, r.text, r.value, r.filter));
      case PromptKind::Folder:
        return path(QFileDialog::getExistingDirectory(parent, r.text, r.value));
    }
    return {PromptButton::Cancel, {}};
  }

 private:
  static PromptAnswer path(const QString& p) {
    return {p.isEmpty() ? PromptButton::Cancel : PromptButton::Ok, p};
  }
};

}  // namespace

MessageResponder* GuiMessageResponder() {
  static GuiResponder r;
  return &r;
}
