#pragma once
// How SetUp tells the user something and asks: plain message boxes, a
// Yes/No question and the folder picker. SetUp links nothing of the main
// program, so it has this small hook of its own; a test installs a
// responder that records the texts and answers from its own queue.

#include <QString>

namespace setup {

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual void message(const QString& title, const QString& text) = 0;
  virtual bool askYesNo(const QString& title, const QString& text) = 0;
  // The chosen folder, empty when cancelled.
  virtual QString chooseFolder(const QString& title) = 0;
};

// The responder in use; the program installs its dialogs at start.
Prompts& prompts();
// Installs p (not owned) and returns the one it replaces; nullptr restores
// the responder that writes to standard error and answers No.
Prompts* setPrompts(Prompts* p);

}  // namespace setup
