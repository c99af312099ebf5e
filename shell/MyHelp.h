#pragma once
// The built-in help window: one numbered help text in a read-only pane.
// Callers create it into frmHelp (owner the application), set HelpTopic,
// show it modally and delete it; ShowHelp does exactly that.

#include <QDialog>

class QPlainTextEdit;

class TfrmHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHelp(QWidget* parent = nullptr);
  ~TfrmHelp() override;

  QPlainTextEdit* Memo1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
};

// The topic the next showing displays.
extern int HelpTopic;
extern TfrmHelp* frmHelp;

// Shows topic Topic modally in frmHelp (created when there is none) and
// deletes the window afterwards.
void ShowHelp(int Topic);

// A help page of the installation (an HTML file): when set, the next showing
// shows the page's text instead of a topic.
extern QString HelpPageFile;
// Shows the page's text modally in frmHelp, as ShowHelp does a topic.
void ShowHelpPage(const QString& file);
// Opens the page with the desktop's program for it; where the desktop has
// none, shows it in the built-in help window.
void OpenHelpPage(const QString& file);
