#pragma once
// SetUp's one window: the mode choice, the folder and 开始. What 开始 checks
// and writes is setup/SetupRun.h.

#include <QDateTime>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "setup/Payload.h"
#include "setup/SetupFolder.h"

class QLineEdit;
class QPlainTextEdit;
class QGroupBox;
class QRadioButton;

namespace setup {

// A static text that acts as a button: raised, sunk while pressed.
class StaticTextButton final : public QLabel {
  Q_OBJECT
 public:
  explicit StaticTextButton(const QString& name, const QString& text, QWidget* parent);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TForm1 final : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(const Payload& payload, QWidget* parent = nullptr);

  SetupMode mode() const { return m_mode; }
  // The clock and the process list the checks read; tests set their own.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  std::function<QList<os::ProcessInfo>()> processes = [] { return os::runningProcesses(); };

  void ShowModeHelp();

 Q_SIGNALS:
  void finished();  // the lay-down ran: the program ends

 protected:
  void showEvent(QShowEvent* e) override;  // FormShow

 private:
  void FormCreate();
  void rdoGrp1Click(int index);
  void sTxtSelectDirClick();
  void sTxtStartClick();

  const Payload& m_payload;
  SetupMode m_mode = SetupMode::None;
  QLabel* Image1 = nullptr;
  QLabel* lblTitle = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblMemo = nullptr;
  QLabel* lblSetUpOrUpgrade = nullptr;
  QGroupBox* rdoGrp1 = nullptr;
  QRadioButton* rdoInstall = nullptr;
  QRadioButton* rdoUpgrade = nullptr;
  StaticTextButton* sTxtSelectDir = nullptr;
  StaticTextButton* sTxtMemo = nullptr;
  QLineEdit* Edit1 = nullptr;
  StaticTextButton* sTxtStart = nullptr;
  StaticTextButton* sTxtExit = nullptr;
};

// The window's caption and the application title.
QString SetupTitle();
QString SetupCaption(const VersionNumbers& version);

}  // namespace setup
