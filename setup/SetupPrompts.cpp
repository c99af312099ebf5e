#include "setup/SetupPrompts.h"

#include <cstdio>

namespace setup {

namespace {

// Without a window: the texts go to standard error and every question is
// answered No, so that nothing is written on a guess.
class ConsolePrompts final : public Prompts {
 public:
  void message(const QString& title, const QString& text) override {
    std::fprintf(stderr, "%s\n%s\n", qPrintable(title),
                 qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
  }
  bool askYesNo(const QString& title, const QString& text) override {
    message(title, text);
    return false;
  }
  QString chooseFolder(const QString&) override { return {}; }
};

ConsolePrompts g_console;
Prompts* g_current = &g_console;

}  // namespace

Prompts& prompts() { return *g_current; }

Prompts* setPrompts(Prompts* p) {
  Prompts* old = g_current == &g_console ? nullptr : g_current;
  g_current = p ? p : &g_console;
  return old;
}

}  // namespace setup
