#include "shell/StartUp.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <memory>

#include "foundation/AppTitle.h"
#include "foundation/FontSubstitutes.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/MyRights.h"
#include "foundation/widgets/AppStyle.h"
#include "foundation/widgets/GuiResponder.h"
#include "foundation/widgets/MyIme.h"
#include "foundation/widgets/MyScreenFit.h"
#include "platform/db/Connection.h"
#include "platform/os/QtTranslations.h"

namespace {

QMainWindow* plainMainWindow() {
  auto* w = new QMainWindow;
  w->setObjectName(QStringLiteral("frmMain"));
  w->resize(980, 700);
  FitFormToScreen(w);
  return w;
}

}  // namespace

int RunLedgerly(QApplication& app, const StartUpHooks& hooks, const StartUpWindows& windows) {
  // Whichever way the program ends, the idle connections close while
  // everything they need stands, after the main window let its datasets go.
  struct ClosePoolAtEnd {
    ~ClosePoolAtEnd() { jetdb::Connection::closePool(); }
  } closePoolAtEnd;
  SetDefaultMessageResponder(GuiMessageResponder());
  InstallAppStyle();
  // What the module initialisations did before the program block ran.
  qttranslations::install(app);
  InstallFontSubstitutions();
  LoadScreenFitSettings();
  ListKeyboardLayouts();

  SetApplicationTitle(DefaultApplicationTitle());
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!RunStartUpChecks(hooks, screen ? screen->size() : QSize(1024, 768))) return 1;

  std::unique_ptr<QMainWindow> main(windows.createMainWindow ? windows.createMainWindow()
                                                             : plainMainWindow());
  if (windows.login) {
    windows.login();
    if (OperatorName.isEmpty()) return 0;  // login cancelled
  }
  main->show();
  if (CountAccountSetDatabases(SysDataDir) == 0) ShowMessage(NoAccountSetNotice());
  return app.exec();
}
