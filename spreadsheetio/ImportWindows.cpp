/*
 * Registers four spreadsheet import dialogs in the shell's window table under their class names,
 * each with a factory that builds a new instance. It also places one ImportActions object under
 * the application object, and its invocable methods forward to the template and Excel import
 * functions.
 */
#include "spreadsheetio/ImportWindows.h"

#include <QCoreApplication>

#include "shell/TileWindows.h"
#include "spreadsheetio/MyImportXLS.h"
#include "spreadsheetio/MyJcYE_FrmXLS.h"
#include "spreadsheetio/MyPzSr_FrmXLS.h"
#include "spreadsheetio/MyToXls2.h"
#include "spreadsheetio/MyXlsToGrd2Fz.h"

ImportActions::ImportActions(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("ImportActions"));
}

void ImportActions::OpenTemplate(int code) { OpenImportTemplate(code); }

bool ImportActions::ImportAuxItems(const QString& fileName, const QString& dbName) {
  return ImportAuxItemsFromExcel(fileName, dbName);
}

bool ImportActions::ImportFixedAssets(const QString& fileName, const QString& dbName) {
  return ImportFixedAssetsFromExcel(fileName, dbName);
}

void InstallImportWindows() {
  SetTileWindow(QStringLiteral("TfrmPzSr_FrmXLS"), TileWindow{[] { return new TfrmPzSr_FrmXLS; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmJcYE_FrmXLS"), TileWindow{[] { return new TfrmJcYE_FrmXLS; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmImportXLS"), TileWindow{[] { return new TfrmImportXLS; }, {}, {}});
  SetTileWindow(QStringLiteral("TfrmXlsToGrd2Fz"), TileWindow{[] { return new TfrmXlsToGrd2Fz; }, {}, {}});
  // The object is found by name among the application's direct children, so a second call adds no
  // duplicate. Without an application object, nothing is created.
  if (QCoreApplication* app = QCoreApplication::instance();
      app && !app->findChild<ImportActions*>(QStringLiteral("ImportActions"), Qt::FindDirectChildrenOnly))
    new ImportActions(app);
}
