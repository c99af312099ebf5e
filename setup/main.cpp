#include <QApplication>
#include <QMainWindow>

#include "platform/os/QtTranslations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  qttranslations::install(app);
  QMainWindow w;
  w.setObjectName(QStringLiteral("frmSetup"));
  w.setWindowTitle(QStringLiteral("SetUp"));
  w.show();
  return app.exec();
}
