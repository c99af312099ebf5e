#pragma once
// What 开始 does once the mode is chosen: the running program, the folder,
// the installation found there, the version, then the lay-down. Every
// refusal goes through setup::prompts(); nothing is written before the
// checks have passed. Widget-free.

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/os/Processes.h"
#include "setup/Payload.h"
#include "setup/SetupFolder.h"

namespace setup {

struct StartRequest {
  SetupMode mode = SetupMode::Install;
  QString folderText;  // rewritten in place by the folder steps
  QList<os::ProcessInfo> processes;
  QDateTime now;
  bool ask = true;        // the question before installing elsewhere than the default
  bool launchers = true;  // desktop and applications launchers when installing
};

enum class StartEnd {
  Refused,   // a check failed; the window stays for another try
  Finished,  // the lay-down ran (with or without success); the program ends
};

struct StartOutcome {
  StartEnd end = StartEnd::Refused;
  bool succeeded = false;  // every file written
};

StartOutcome RunStart(const Payload& payload, StartRequest& request);

// The refusal of a downgrade, or empty when installed is not newer.
QString DowngradeRefusal(const VersionNumbers& installed, const VersionNumbers& carried, SetupMode mode);

}  // namespace setup
