#pragma once
// SetUp's dialogs: Qt message boxes and the folder picker.

#include "setup/SetupPrompts.h"

namespace setup {

class GuiPrompts final : public Prompts {
 public:
  void message(const QString& title, const QString& text) override;
  bool askYesNo(const QString& title, const QString& text) override;
  QString chooseFolder(const QString& title) override;
};

}  // namespace setup
