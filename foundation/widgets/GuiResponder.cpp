#include "foundation/widgets/GuiResponder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>

namespace {

// A short message makes a narrow box whose title bar cuts the program's
// name; the box keeps at least the width its title needs.
QMessageBox::StandardButton runBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return QMessageBox::StandardButton(box.exec());
}

QString askText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                const QString& value, bool* ok) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setTextEchoMode(mode);
  dialog.setTextValue(value);
  // The dialog takes its layout's size: the field carries the width.
  if (auto* field = dialog.findChild<QLineEdit*>()) field->setMinimumWidth(TitleBarWidth(title));
  *ok = dialog.exec() == QDialog::Accepted;
  return *ok ? dialog.textValue() : QString();
}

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
        runBox(QMessageBox::Information, parent, r.title, r.text, QMessageBox::Ok, QMessageBox::Ok);
        return {};
      case PromptKind::Warning:
        runBox(QMessageBox::Warning, parent, r.title, r.text, QMessageBox::Ok, QMessageBox::Ok);
        return {};
      case PromptKind::Error:
        runBox(QMessageBox::Critical, parent, r.title, r.text, QMessageBox::Ok, QMessageBox::Ok);
        return {};
      case PromptKind::YesNo: {
        const auto b = runBox(QMessageBox::Question, parent, r.title, r.text,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return {b == QMessageBox::Yes ? PromptButton::Yes : PromptButton::No, {}};
      }
      case PromptKind::YesNoCancel: {
        const auto b = runBox(QMessageBox::Question, parent, r.title, r.text,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        return {b == QMessageBox::Yes  ? PromptButton::Yes
                : b == QMessageBox::No ? PromptButton::No
                                       : PromptButton::Cancel,
                {}};
      }
      case PromptKind::Password:
      case PromptKind::Text: {
        bool ok = false;
        const QString t = askText(parent, r.title, r.text,
                                  r.kind == PromptKind::Password ? QLineEdit::Password : QLineEdit::Normal,
                                  r.kind == PromptKind::Password ? QString() : r.value, &ok);
        return {ok ? PromptButton::Ok : PromptButton::Cancel, ok ? t : QString()};
      }
      case PromptKind::OpenFile:
        return path(QFileDialog::getOpenFileName(parent, r.text, r.value, r.filter));
      case PromptKind::SaveFile:
        // The caller asks about an existing file itself, once, as tests see it.
        return path(QFileDialog::getSaveFileName(parent, r.text, r.value, r.filter, nullptr,
                                                 QFileDialog::DontConfirmOverwrite));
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

int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  // Desktops draw titles a little larger than the program's own text.
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.25);
  else
    font.setPixelSize(font.pixelSize() * 5 / 4);
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // The icon and three buttons, each as wide as the bar is high, and margins.
  return QFontMetrics(font).horizontalAdvance(title) + 4 * bar + 24;
}

MessageResponder* GuiMessageResponder() {
  static GuiResponder r;
  return &r;
}
