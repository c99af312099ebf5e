#pragma once
// How the windows below this layer reach the imports: the two import
// dialogs join the program's table of windows (shell/TileWindows.h) under
// their class names, and the template and item imports are slots of the
// object "ImportActions" that lives under the application object:
//
//   QObject* a = qApp->findChild<QObject*>("ImportActions");
//   QMetaObject::invokeMethod(a, "ImportAuxItems", Q_RETURN_ARG(bool, ok),
//                             Q_ARG(QString, file), Q_ARG(QString, db));
//
// The program calls InstallImportWindows once when it starts (and tests
// that open the dialogs through the windows below).

#include <QObject>
#include <QString>

class ImportActions : public QObject {
  Q_OBJECT

 public:
  explicit ImportActions(QObject* parent);

  Q_INVOKABLE void OpenTemplate(int code);
  Q_INVOKABLE bool ImportAuxItems(const QString& fileName, const QString& dbName);
  Q_INVOKABLE bool ImportFixedAssets(const QString& fileName, const QString& dbName);
};

void InstallImportWindows();
