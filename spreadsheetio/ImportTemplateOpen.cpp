// Shows an import template to the user once it is written.

#include <QApplication>

#include "foundation/AppClock.h"
#include "foundation/MessageFacade.h"
#include "foundation/MyDataDirs.h"
#include "foundation/widgets/MyToXls.h"
#include "spreadsheetio/MyToXls2.h"

void OpenImportTemplate(int code) {
  const QString path = ReportDir + ImportTemplateFileName(code);
  QString error;
  if (!WriteImportTemplate(code, path, Today(), &error)) {
    ShowMessage(QStringLiteral("创建导入格式表失败！") + QStringLiteral("\n\n") + error);
    return;
  }
  SpreadsheetApp app;
  sheets::Workbook* book = app.openWorkbook(path);
  if (!book) {
    ShowMessage(QStringLiteral("创建导入格式表失败！") + QStringLiteral("\n\n") + app.errorString());
    return;
  }
  app.show(book, QApplication::activeWindow());
}
