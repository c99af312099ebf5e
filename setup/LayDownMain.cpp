// The lay-down without a window, for the README's run command: the folder
// named by the one argument is installed, or upgraded when it holds account
// sets, with the checks and the routine SetUp's window runs, and without
// launchers. Messages go to standard error; the exit code is 0 only when
// every file was written.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <cstdio>

#include "platform/os/Processes.h"
#include "setup/MySetupUtils.h"
#include "setup/Payload.h"
#include "setup/SetupPrompts.h"
#include "setup/SetupRun.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: SetUpLayDown <installation folder>\n");
    return 2;
  }
  setup::Payload payload;
  QString error;
  if (!setup::LoadPayload(setup::DefaultPayloadFolder(), &payload, &error)) {
    setup::prompts().message(QStringLiteral("SetUp"), setup::DamagedPayloadMessage(error));
    return 1;
  }
  setup::StartRequest request;
  request.folderText = QDir::current().absoluteFilePath(args[1]);
  request.mode = setup::HasAccountSetDatabases(request.folderText) ? setup::SetupMode::Upgrade
                                                                   : setup::SetupMode::Install;
  request.processes = os::runningProcesses();
  request.now = QDateTime::currentDateTime();
  request.ask = false;
  request.launchers = false;
  const setup::StartOutcome out = setup::RunStart(payload, request);
  return out.succeeded ? 0 : 1;
}
