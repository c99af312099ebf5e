// Build tool: makes the shipped report workbooks from their sources in
// data/reports: the report-definition templates (bbdy_zd<n>.xlsx) into the
// system-data folder, the quick-report workbooks (快捷表_….xlsx) into the
// quick-report folder of the installation image.
//
//   MakeReportTemplates <image folder> <source.txt> ...

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "platform/sheets/Workbook.h"
#include "reports/ReportTemplates.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: MakeReportTemplates <image folder> <source.txt> ...\n");
    return 2;
  }
  TemplateSource source;
  for (const QString& file : args.mid(2)) {
    QFile f(file);
    QString error;
    if (!f.open(QIODevice::ReadOnly) ||
        !ParseTemplateSource(QString::fromUtf8(f.readAll()), source, &error)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(file),
                   qPrintable(error.isEmpty() ? f.errorString() : error));
      return 1;
    }
  }
  const QDir image(args[1]);
  for (const TemplateWorkbook& wb : source.workbooks) {
    const QString folder = wb.file.startsWith(QStringLiteral("快捷表_")) ? QStringLiteral("快捷报表")
                                                                         : QStringLiteral("sysdata");
    if (!image.mkpath(folder)) {
      std::fprintf(stderr, "cannot make %s\n", qPrintable(image.filePath(folder)));
      return 1;
    }
    sheets::Workbook book(1);
    QString error;
    if (!BuildTemplateWorkbook(source, wb, book, &error) ||
        !book.saveAs(image.filePath(folder + u'/' + wb.file))) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(wb.file),
                   qPrintable(error.isEmpty() ? book.errorString() : error));
      return 1;
    }
  }
  return 0;
}
