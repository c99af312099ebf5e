#include "setup/GuiPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace setup {

namespace {

// The texts break lines with "\r" as the boxes of the original did.
QString lines(const QString& text) { return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

}  // namespace

void GuiPrompts::message(const QString& title, const QString& text) {
  QMessageBox::information(QApplication::activeWindow(), title, lines(text));
}

bool GuiPrompts::askYesNo(const QString& title, const QString& text) {
  return QMessageBox::question(QApplication::activeWindow(), title, lines(text),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString GuiPrompts::chooseFolder(const QString& title) {
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, QString(),
                                           QFileDialog::ShowDirsOnly);
}

}  // namespace setup
