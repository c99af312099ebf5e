#include <QApplication>

#include "platform/os/QtTranslations.h"
#include "setup/GuiPrompts.h"
#include "setup/Payload.h"
#include "setup/SetupPrompts.h"
#include "setup/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  qttranslations::install(app);
  QApplication::setApplicationDisplayName(setup::SetupTitle());
  setup::GuiPrompts gui;
  setup::setPrompts(&gui);
  // The payload is checked whole before the window offers anything.
  setup::Payload payload;
  QString error;
  if (!setup::LoadPayload(setup::DefaultPayloadFolder(), &payload, &error)) {
    setup::prompts().message(setup::SetupTitle(), setup::DamagedPayloadMessage(error));
    return 1;
  }
  setup::TForm1 w(payload);
  w.show();
  return app.exec();
}
