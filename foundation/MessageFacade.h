#pragma once
// Every message box, question, password prompt and file or folder choice of
// the program goes through here. The default responder shows Qt dialogs;
// tests install a scripted responder that records and answers.

#include <QString>

enum class PromptKind {
  Information,  // plain message box, one OK button
  Warning,
  Error,
  YesNo,  // question; proceeds only on Yes
  YesNoCancel,
  Password,  // masked text entry
  Text,      // plain text entry
  OpenFile,
  SaveFile,
  Folder,
};

struct PromptRequest {
  PromptKind kind = PromptKind::Information;
  QString title;
  QString text;    // the message or the prompt
  QString value;   // default text, or the starting folder or file
  QString filter;  // file-type filter of file choices
};

enum class PromptButton { Ok, Yes, No, Cancel };

struct PromptAnswer {
  PromptButton button = PromptButton::Ok;
  QString text;  // the typed text or the chosen path; empty when cancelled
};

class MessageResponder {
 public:
  virtual ~MessageResponder() = default;
  virtual PromptAnswer respond(const PromptRequest& request) = 0;
};

// nullptr restores the default.
void SetMessageResponder(MessageResponder* responder);
// The default: the console responder (the text goes to stderr and every
// question is answered No or Cancel) until the program installs the Qt dialogs
// of foundation/widgets/GuiResponder.h; nullptr restores the console one.
void SetDefaultMessageResponder(MessageResponder* responder);
MessageResponder* ConsoleMessageResponder();
MessageResponder* CurrentMessageResponder();

// The caption of message boxes; the application title once start-up set it.
QString MessageTitle();
void SetMessageTitle(const QString& title);

PromptAnswer Prompt(const PromptRequest& request);
// Messages break lines with "\r" as well as "\n"; a label or a console breaks
// only at "\n".
QString PromptLines(const QString& text);

void ShowMessage(const QString& text);
void ShowInformation(const QString& text, const QString& title = {});
void ShowWarning(const QString& text, const QString& title = {});
void ShowError(const QString& text, const QString& title = {});
// True only on Yes.
bool AskYesNo(const QString& text, const QString& title = {});
PromptButton AskYesNoCancel(const QString& text, const QString& title = {});
// False when the user cancels; the typed text goes to value.
bool AskPassword(const QString& prompt, QString& value, const QString& title = {});
bool AskText(const QString& prompt, QString& value, const QString& title = {});
// An empty result means the user cancelled.
QString ChooseOpenFile(const QString& caption, const QString& start = {}, const QString& filter = {});
QString ChooseSaveFile(const QString& caption, const QString& start = {}, const QString& filter = {});
QString ChooseFolder(const QString& caption, const QString& start = {});
