#include "foundation/MessageFacade.h"

#include <cstdio>

#include "foundation/SystemErrorText.h"

namespace {

class ConsoleResponder final : public MessageResponder {
 public:
  PromptAnswer respond(const PromptRequest& request) override {
    std::fprintf(stderr, "%s\n", qPrintable(PromptLines(request.text)));
    switch (request.kind) {
      case PromptKind::Information:
      case PromptKind::Warning:
      case PromptKind::Error:
        return {};
      case PromptKind::YesNo:
        return {PromptButton::No, {}};
      default:
        return {PromptButton::Cancel, {}};
    }
  }
};

ConsoleResponder g_console;
MessageResponder* g_default = &g_console;
MessageResponder* g_responder = nullptr;
QString g_title;

}  // namespace

QString PromptLines(const QString& text) {
  QString t = text;
  return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

MessageResponder* ConsoleMessageResponder() { return &g_console; }

void SetDefaultMessageResponder(MessageResponder* responder) {
  g_default = responder ? responder : &g_console;
}

void SetMessageResponder(MessageResponder* responder) { g_responder = responder; }

MessageResponder* CurrentMessageResponder() { return g_responder ? g_responder : g_default; }

QString MessageTitle() { return g_title; }

void SetMessageTitle(const QString& title) { g_title = title; }

PromptAnswer Prompt(const PromptRequest& request) {
  PromptRequest r = request;
  if (r.title.isEmpty()) r.title = g_title;
  // A system error inside a message is said in the user's language.
  r.text = SystemErrorText(r.text);
  return CurrentMessageResponder()->respond(r);
}

static void show(PromptKind kind, const QString& text, const QString& title) {
  Prompt({kind, title, text, {}, {}});
}

void ShowMessage(const QString& text) { show(PromptKind::Information, text, {}); }
void ShowInformation(const QString& text, const QString& title) {
  show(PromptKind::Information, text, title);
}
void ShowWarning(const QString& text, const QString& title) { show(PromptKind::Warning, text, title); }
void ShowError(const QString& text, const QString& title) { show(PromptKind::Error, text, title); }

bool AskYesNo(const QString& text, const QString& title) {
  return Prompt({PromptKind::YesNo, title, text, {}, {}}).button == PromptButton::Yes;
}

PromptButton AskYesNoCancel(const QString& text, const QString& title) {
  return Prompt({PromptKind::YesNoCancel, title, text, {}, {}}).button;
}

static bool askLine(PromptKind kind, const QString& prompt, QString& value, const QString& title) {
  const PromptAnswer a = Prompt({kind, title, prompt, value, {}});
  if (a.button != PromptButton::Ok) return false;
  value = a.text;
  return true;
}

bool AskPassword(const QString& prompt, QString& value, const QString& title) {
  return askLine(PromptKind::Password, prompt, value, title);
}
bool AskText(const QString& prompt, QString& value, const QString& title) {
  return askLine(PromptKind::Text, prompt, value, title);
}

static QString choose(PromptKind kind, const QString& caption, const QString& start, const QString& filter) {
  const PromptAnswer a = Prompt({kind, {}, caption, start, filter});
  return a.button == PromptButton::Ok ? a.text : QString();
}

QString ChooseOpenFile(const QString& caption, const QString& start, const QString& filter) {
  return choose(PromptKind::OpenFile, caption, start, filter);
}
QString ChooseSaveFile(const QString& caption, const QString& start, const QString& filter) {
  return choose(PromptKind::SaveFile, caption, start, filter);
}
QString ChooseFolder(const QString& caption, const QString& start) {
  return choose(PromptKind::Folder, caption, start, {});
}
